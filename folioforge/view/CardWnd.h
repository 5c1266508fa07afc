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
  // Copies the buffer into the snapshot.
  void TakeSnapshot();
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
  // Ends the crop or reference mode when one is on, asking first; FALSE
  // when the user keeps the mode.
  BOOL EndEdit();
  // The crop mode: the next band on a photo becomes a cropped copy of it.
  void BeginCrop();
  void EndCrop();
  // Asked first when bAsk: No keeps the mode (and drops the band being
  // drawn) and gives FALSE.
  BOOL EndCropMode(BOOL bAsk);
  // The reference mode: the next object clicked is the reference of an
  // arrangement command. The status bar asks for it meanwhile.
  void BeginReference(int code);
  BOOL EndReference(BOOL bAsk);
  // Makes the cropped copy for a band; FALSE while the mode goes on.
  BOOL CropToBand(const CInchRect& band);
  void SaveUndo();
  void BeginTemporaryUndo();
  void EndTemporaryUndo(BOOL bRollBack);
  CDC* GetBufferDC();
  // The cursor over a client point: one of the program's cursor resources,
  // a system cursor (IDC_ ordinal), or 0 for the default one. May set the
  // panning flag in the edit-locked mode.
  int CursorIdAt(CPoint point);
  enum {
    IDC_CARD_TOOL = 194,
    IDC_CARD_CROP = 209,
    IDC_CARD_REFERENCE = 210,
    IDC_CARD_PAN = 256,
    IDC_CARD_PANNING = 257,
    IDC_CARD_ELLIPSE = 272,
    IDC_CARD_RECT = 273,
    IDC_CARD_ROUNDRECT = 274,
    IDC_CARD_DIAGONAL = 275,
    IDC_CARD_LINE = 276,
    IDC_CARD_RECT_FILLED = 277,
    IDC_CARD_ELLIPSE_FILLED = 278,
    IDC_CARD_ROUNDRECT_FILLED = 279,
  };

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
  // What a card that is not current paints: a 24-bit copy of the buffer,
  // taken when the flag above asks for it.
  class DibCon* Snapshot() const { return m_pSnapshot; }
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
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void PrepareDrag();
  void ApplyDrag(CInchPoint delta);
  void FinishDrag();
  void EndDrag();
  CInchRect SnappedBand() const;
  // TRUE while a band draws a ruled line or a crop rather than selecting.
  BOOL BandTool() const;
  void AddRuledLine(const CInchRect& band);
  void DropIntoCard(CCardWnd* pTarget, CPoint screenPoint);
  void HandSelectionToView();
  // Reads the descriptions of the card's photos that have none; a photo
  // whose row the database no longer has loses its data and its texts
  // their link, after an undo snapshot.
  void ForgetDeletedPhotos();
  CQVView* m_pView = nullptr;
  CMemoryDC* m_pBuffer = nullptr;
  class DibCon* m_pSnapshot = nullptr;
  CToolTipCtrl m_tips;
  std::vector<CRect> m_tipRects;
  std::vector<CString> m_tipTexts;
  BOOL m_captured = FALSE;
};
