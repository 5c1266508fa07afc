// The information display (the delivery's sections as a tree beside a grid
// of their items) and the item grid functions the photo panes share.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <ExGridCtrl.h>
#include <widgets/ResizingDialog.h>

class CXmlElementGroup;

class CInfoDispDlg : public edelcore::CSizingDlg {
 public:
  explicit CInfoDispDlg(CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;
  void ShowSection(CXmlElementGroup* group);
  CTreeCtrl m_tree;
  CExGridCtrl m_grid;
  CSize m_sizeMin = CSize(0, 0);
  CSize m_sizeLast = CSize(0, 0);

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// Twips per screen pixel (1440 / the screen's pixels per inch).
int TwipsPerPixelX();
int TwipsPerPixelY();
void FitGridToPage(CWnd* page, CWnd* control);
void WidenLastColumn(CExGridCtrl& grid);
// Three columns (mark, item, value) with their heading row, and a row for
// each of the items.
void SetupGridHeader(CExGridCtrl& grid, int items);
// The grid's rows for the group's items; marks from the photo field tables
// when photoTable is set, else from the header tables.
void SetupItemGrid(CExGridCtrl& grid, CXmlElementGroup& group, BOOL photoTable);
void FillItemGrid(CExGridCtrl& grid, CXmlElementGroup& record);
void ClearItemGrid(CExGridCtrl& grid);
// The item label of repetition k of an item with n repetitions.
CString ItemLabel(LPCTSTR item, int k, int n);
// A window rectangle kept in the profile section "Env" as "%d,%d,%d,%d".
void RestoreWindowRect(CWnd* wnd, LPCTSTR value);
void SaveWindowRect(CWnd* wnd, LPCTSTR value);
