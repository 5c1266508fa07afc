// The utility sheet's page "入力チェック": one line per finding of the
// input check; a double click asks the main window to show the entry, and
// visited lines are drawn grey.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

class CNoInpList;
struct NOINPCHK_DATA;

// Sent to the thread's main window: wParam the line's NOINPCHK_DATA copy.
#define WM_NOINPCHK_SELECT (WM_USER + 115)

class CNoInpChkPage : public CPropertyPage {
  DECLARE_DYNCREATE(CNoInpChkPage)

 public:
  CNoInpChkPage();
  ~CNoInpChkPage() override;

  // Remembers the list (it stays the caller's) and shows it.
  void ShowNoInpList(CNoInpList* pList);
  // Removes every line.
  void DelNoInpList();

  CListCtrl& GetListCtrl() { return m_ctrlList; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnDblclkNoinpchkList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCustomdraw(NMHDR* pNMHDR, LRESULT* pResult);

 private:
  void SetListStyle();
  void SetColumn();
  void ReSizeCtrl();
  void SetData();
  void FitColumns();
  void InitItemList();

  CNoInpList* m_pNoInpList;
  CListCtrl m_ctrlList;

  DECLARE_MESSAGE_MAP()
};
