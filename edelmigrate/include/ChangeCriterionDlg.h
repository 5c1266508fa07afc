// The change-of-standard preview: for a construction's data tree file and a
// target standard, the data of each binder that the target standard does not
// define (and that a change to it would therefore drop).
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "DialogHeader.h"
#include "widgets/ResizingDialog.h"

class CNodeOb;

// The list of the data to be dropped: shows a note while it is empty, the
// data column in red, and sorts by the clicked column.
class CDelDataListCtrl : public CListCtrl {
 public:
  // Shows the note below the header while the list has no rows, and hides
  // it otherwise; called after the rows change.
  void UpdateNote();
  int m_nSortColumn = 0;
  int m_nSortDirection = 0;  // 0 ascending, 1 descending
  // The control being sorted, for the comparison callback.
  static CDelDataListCtrl* s_pSorting;

  void SortByColumn(int nColumn);

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  static int CALLBACK Compare(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
  std::map<LPARAM, CString> m_sortTexts;
  CStatic m_note;
  BOOL m_bSortNumber = FALSE;
};

class CChangeCriterionDlg : public edelcore::CSizingDlg {
 public:
  CChangeCriterionDlg(CWnd* pParent = nullptr);
  ~CChangeCriterionDlg() override;
  int DoModal() override;

  CString m_strDataPath;
  CString m_strSecond;  // kept as given, not used
  CString m_strTargetCode;
  CString m_strSrcName;
  CString m_strTargetName;
  // Where the standard modules are looked for (this library's folder unless
  // set before the dialog is shown).
  CString m_strModuleFolder;
  CNodeOb* m_pCheckTree = nullptr;
  CNodeOb* m_pDataTree = nullptr;

  // True while the load or a list is still being made.
  bool IsBusy() const { return m_bLoading.load() || m_bListing.load(); }
  bool IsLoading() const { return m_bLoading.load(); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnSelChangeBinders();
  afx_msg LRESULT OnLoaded(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRows(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListEnded(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  struct Row {
    CString path, text;
  };
  void Layout(int cx, int cy);
  void LoadWorker(HWND hWnd);
  void ListWorker(HWND hWnd, CNodeOb* pBinder);
  void StartList();
  void StopList();

  CDialogHeader m_header;
  CDelDataListCtrl m_list;
  CFont m_fontNames;
  CFont m_fontList;
  std::thread m_loadThread;
  std::thread m_listThread;
  std::atomic<bool> m_bLoading{false};
  std::atomic<bool> m_bListing{false};
  std::atomic<int> m_bListFlag{0};
  int m_nPrevSel = -1;
  std::mutex m_mutex;
  CNodeOb* m_pLoadedCheck = nullptr;  // handed over by the load worker
  CNodeOb* m_pLoadedData = nullptr;
  std::deque<Row> m_rows;  // made by the list worker, shown by the dialog
  int m_nRows = 0;
};
