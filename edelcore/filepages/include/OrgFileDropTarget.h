// Drop targets of the original-file pages: they scroll the list near its
// edges, ask the page for the effect and hand the drop to it.
#pragma once

#include <afxole.h>

class COrgFilePageCommon;

class COrgFileDropTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
  void OnDragLeave(CWnd* pWnd) override;

 protected:
  static COrgFilePageCommon* Page(CWnd* pWnd);
};

// The target of the newer family's page; it behaves as the older one's.
class COrgFile16DropTarget : public COrgFileDropTarget {};
