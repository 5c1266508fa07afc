// The album view as the target of photos dragged from the photo management
// program.
#pragma once
#include <afxwin.h>
#include <afxole.h>

class CQVView;

class CViewDropTarget : public COleDropTarget {
 public:
  explicit CViewDropTarget(CQVView* pView) : m_pView(pView) {}
  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pData, DWORD dwKeyState, CPoint point) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pData, DROPEFFECT dropEffect, CPoint point) override;
  void OnDragLeave(CWnd* pWnd) override;

 private:
  CQVView* m_pView;
};
