// The page manager: a scrolling grid of page cells with their thumbnails
// and numbers, in which the user selects pages, drags them to move or copy
// them, and adds, inserts and deletes pages. It changes no page itself: the
// host does the page operations and the document keeps the undo step.
#pragma once
#include <afxwin.h>

#include <vector>

#include "PageHost.h"
#include "PageNumberList.h"

class CPageThumbnail;
class CCardObject;
struct AUTOCARDINFO;

struct PageGridGeometry {
  int columns = 1;
  int visibleRows = 1;
  int fullRows = 1;
};

class CPageManageDlg : public CDialog {
 public:
  enum { IDD = 1556, kRebuildMessage = WM_APP + 4, kThumbnailReady = WM_APP + 7 };
  explicit CPageManageDlg(CPageManagerHost* pHost);
  ~CPageManageDlg() override;
  BOOL CreateIn(CWnd* pParent) { return Create(IDD, pParent); }
  // A message box centred on the page manager, with the program's caption.
  int CenteredMessage(LPCTSTR text, UINT type);

  // Sizes of the cells by size index 0, 1, 2; other values change nothing.
  void ApplyThumbSize(int index);
  void SetThumbSize(int index);
  int GetThumbSizeIndex() const;
  void RefreshPageRange(int from, int to);
  void SyncPageEntries(int after);
  void Refresh();
  void EnsureVisible(int page);
  void FreeEntries();
  void RebuildAll();
  void CreateEntries();
  void Redraw();

  // Geometry of a client area (pixels) for the current cell size.
  static PageGridGeometry Geometry(int width, int height, int cellWidth, int cellHeight);
  // The scroll maximum for pageCount pages in that client.
  static int ScrollMaximum(int pageCount, int width, int height, int cellWidth, int cellHeight);
  CRect CellRect(int page) const;
  int HitTest(CPoint pt) const;
  int GetScrollPos() const { return m_scrollPos; }
  int GetScrollMax() const { return m_scrollMax; }

  // Selection by a click with its modifier.
  void SelectSingle(int page);
  void ToggleSelect(int page);
  void SelectRange(int page);
  // The drop of a drag of the selection onto a page.
  void MovePages(int target);
  void CopyPages(int target);

  // Layout change of the selected pages of one division: an automatic
  // layout (cards chosen per page number by the photo position choice) or
  // a registered template; FALSE when nothing changed.
  void OnAutoLayout();
  void OnTemplateLayout();
  BOOL ApplyAutoLayout(const AUTOCARDINFO& info, int choice, int columns, int rows);
  BOOL ApplyTemplateLayout(const char* path);

  // The context menu's commands.
  void OnNewPage();
  void OnInsertBlankPage();
  void OnDeleteSelectedPages();
  void OnRefreshSelectedThumbnails();
  void OnSelectAll();
  void OnInvertSelection();

  CPageManagerHost* Host() const { return m_pHost; }
  int GetEntryCount() const { return (int)m_entries.size(); }
  CPageThumbnail* GetEntry(int i) const { return m_entries[i]; }

  int m_loading = 0;
  int m_markVisible = 0;
  int m_markX = 0, m_markY = 0;
  int m_markIndex = 0;
  int m_cellWidth = 96, m_cellHeight = 116;
  int m_thumbWidth = 71, m_thumbHeight = 71;
  int m_redrawEnabled = 1;
  int m_pressState = 0;
  CPoint m_dragOffset;
  int m_outlineHidden = 1;
  CRect m_lastOutline;
  int m_anchor = -1;
  CPageNumberList m_selection;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnCmdNewPage() { OnNewPage(); }
  afx_msg void OnCmdInsertBlankPage() { OnInsertBlankPage(); }
  afx_msg void OnCmdDeletePages() { OnDeleteSelectedPages(); }
  afx_msg void OnCmdRefreshThumbnails() { OnRefreshSelectedThumbnails(); }
  afx_msg void OnCmdSelectAll() { OnSelectAll(); }
  afx_msg void OnCmdInvertSelection() { OnInvertSelection(); }
  afx_msg void OnForwardCommand(UINT nID);
  afx_msg void OnUpdateNeedsOne(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedsSelection(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

  void SelectByModifier(int page, UINT nFlags);
  void UpdateScrollRange();
  void DrawMark(CDC* pDC);
  void EraseOutline();
  void StopAndRelease(CPageThumbnail* e);
  // Lays a card per page parity onto every card of the selected pages of
  // a division; the pages changed, in selection order.
  std::vector<int> LayCards(const CCardObject* pOdd, const CCardObject* pEven, int columns, int rows);
  void AfterLayoutChange(const std::vector<int>& changed, int columns, int rows);
  BOOL ChooseDivision(int& columns, int& rows);
  CPageThumbnail* NewEntry(int page);

  CPageManagerHost* m_pHost;
  std::vector<CPageThumbnail*> m_entries;
  int m_scrollPos = 0;
  int m_scrollMax = 0;
  int m_lastTarget = -1;
  UINT m_lastFlags = 0;
};
