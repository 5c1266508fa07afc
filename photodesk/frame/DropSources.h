// Drop sources of photo and photo box drags: they show the program's own
// cursors for the effect the target reports.
#pragma once
#include <afxole.h>

#define IDC_DRAG_COPY 226
#define IDC_DRAG_PICMOVE 227
#define IDC_DRAG_CABMOVE 228
#define IDC_DRAG_COPYLINK 237

class CDragCursorSource : public COleDropSource {
 public:
  // The cursor resource shown for the last feedback (0: the default one).
  UINT GetLastCursor() const { return m_nLastCursor; }

 protected:
  SCODE Show(UINT nCursor);
  UINT m_nLastCursor = 0;
};

// Photos: copy shows cursor 226, move or link (a move on the program's
// targets) cursor 227.
class CPicDropSource : public CDragCursorSource {
 public:
  SCODE GiveFeedback(DROPEFFECT dropEffect) override;
};

// Photo boxes: copy 226, move or link 228, copy with link (a right-button
// drag that lets the drop ask) 237.
class CCabDropSource : public CDragCursorSource {
 public:
  SCODE GiveFeedback(DROPEFFECT dropEffect) override;
};

// A window that takes drops: the drop target registered on it hands the
// drag to these.
class CDropHandler {
 public:
  virtual ~CDropHandler() {}
  virtual DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) = 0;
  virtual DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) = 0;
  virtual void OnDragLeave() = 0;
  virtual BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) = 0;
};

class CHandlerDropTarget : public COleDropTarget {
 public:
  explicit CHandlerDropTarget(CDropHandler* handler) : m_pHandler(handler) {}
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* d, DWORD k, CPoint p) override { return m_pHandler->OnDragEnter(d, k, p); }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* d, DWORD k, CPoint p) override { return m_pHandler->OnDragOver(d, k, p); }
  void OnDragLeave(CWnd*) override { m_pHandler->OnDragLeave(); }
  BOOL OnDrop(CWnd*, COleDataObject* d, DROPEFFECT e, CPoint p) override { return m_pHandler->OnDrop(d, e, p); }

 private:
  CDropHandler* m_pHandler;
};
