// The utility sheet's page "図面ファイル名の重複チェック": the groups of
// drawings that share a drawing file name, for five drawing lists at once;
// a double click asks the main window to show the drawing.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

class CDrawFallOnList;

// Sent to the thread's main window: wParam the line's drawing node.
#define WM_DRAWFALLON_SELECT (WM_USER + 113)

class CDrawFallOnPage : public CPropertyPage {
  DECLARE_DYNCREATE(CDrawFallOnPage)

 public:
  CDrawFallOnPage();
  ~CDrawFallOnPage() override;

  // The ordered drawings, completed drawings, construction drawings, and the
  // OTHRS folders of the construction and completed drawings; the lists stay
  // the caller's and a null one is skipped.
  void ShowFallOnList(CDrawFallOnList* pDraws, CDrawFallOnList* pDrawf, CDrawFallOnList* pDDraw,
                      CDrawFallOnList* pDDrawOthrs, CDrawFallOnList* pDrawfOthrs);
  // Removes every line.
  void DelFallOnList();

  CListCtrl& GetListCtrl() { return m_ctrlList; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCustomdraw(NMHDR* pNMHDR, LRESULT* pResult);

 private:
  void SetData();
  void InitItemList();
  void ReSizeCtrl();

  CDrawFallOnList* m_pLists[5];
  CListCtrl m_ctrlList;

  DECLARE_MESSAGE_MAP()
};
