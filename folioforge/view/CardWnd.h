// One card of the page the album view shows: a child window that draws its
// card from an off-screen buffer and turns the mouse into edits of the
// card's objects (selection, moving, resizing, trimming, rubber band, new
// ruled lines, objects dragged into another card).
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include <vector>

#include "InchRect.h"

class CCardObject;
class CComDataObject;
class CMemoryDC;
class CQVView;

class CCardWnd : public CWnd {
 public:
  // Mouse modes: pending until the first movement (bit 0x1000).
  enum { MODE_MOVE = 1, MODE_RESIZE = 2, MODE_TRIM = 4, MODE_BAND = 8, MODE_PENDING = 0x1000 };

  CCardWnd();
  ~CCardWnd() override;
  BOOL CreateCard(CQVView* pView, const CRect& rc);

  // Paints the buffer (colour, grid, objects) and the window; with
  // bThumbnail the page manager's thumbnail of the page is refreshed.
  void Redraw(BOOL bThumbnail);
  // The tips over the card's objects (all but ruled lines): their
  // descriptions, built again at every redraw. The tip control keeps one
  // text for the window, which follows the object under the pointer.
  void RebuildTooltips();
  int GetTipCount() const { return (int)m_tipTexts.size(); }
  // The tip of the topmost object at a client point; empty over none.
  CString TipTextAt(CPoint point) const;
  CToolTipCtrl& Tooltips() { return m_tips; }
  enum { IDM_OBJECT_MENU = 157, IDM_CARD_MENU = 231 };
  void DeselectAll(BOOL bKeep);
  // Gives the object's group its selection state and repaints.
  void UpdateSelection(CComDataObject* pObj);
  int GetSelectedCount() const;
  void SetObjectBounds(CComDataObject* pObj);
  BOOL EndEdit();
  // The crop mode: the next band on a photo becomes a cropped copy of it.
  void BeginCrop();
  void EndCrop();
  // Makes the cropped copy for a band; FALSE while the mode goes on.
  BOOL CropToBand(const CInchRect& band);
  void SaveUndo();
  void BeginTemporaryUndo();
  void EndTemporaryUndo(BOOL bRollBack);
  CDC* GetBufferDC();

  int m_column = 0;
  int m_row = 0;
  int m_width = 0;
  int m_height = 0;
  CCardObject* m_pCard = nullptr;
  int m_referenceCommand = 0;
  DWORD m_mouseMode = 0;
  BOOL m_cropMode = FALSE;
  BOOL m_current = FALSE;
  BOOL m_snapshotDirty = TRUE;
  CComDataObject* m_pActive = nullptr;
  int m_handle = 0;
  UINT m_keys = 0;
  CInchPoint m_last;
  // Where the last right click was: a new text from the menu goes there.
  CInchPoint m_contextPoint{0, 0};
  CInchRect m_band;
  CCardWnd* m_pDropTarget = nullptr;
  BOOL m_panning = FALSE;
  CPoint m_panStart;
  CPoint m_downPoint;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void PrepareDrag();
  void ApplyDrag(CInchPoint delta);
  void FinishDrag();
  void EndDrag();
  CInchRect SnappedBand() const;
  void AddRuledLine(const CInchRect& band);
  void DropIntoCard(CCardWnd* pTarget, CPoint screenPoint);
  CQVView* m_pView = nullptr;
  CMemoryDC* m_pBuffer = nullptr;
  CToolTipCtrl m_tips;
  std::vector<CRect> m_tipRects;
  std::vector<CString> m_tipTexts;
  BOOL m_captured = FALSE;
};
