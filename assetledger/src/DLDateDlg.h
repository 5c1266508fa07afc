// The small modeless calendar that picks the value of a date cell. It opens
// below the cell, writes the chosen day into the cell's value item as
// "YYYY-MM-DD", tells the list and closes.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

class CDLValueItem;

#define IDD_DL_DATE 1008
#define IDC_DL_DATEFRAME 1020
#define IDC_DL_CALENDAR 1024

struct DL_DATESELECT {
  int nRow;
  int nCol;
  CDLValueItem* pItem;
};

class CDLDateDlg : public CDialog {
 public:
  CDLDateDlg();

  // Opens the dialog below the cell (screen coordinates) over pList.
  BOOL Show(CWnd* pList, int nLeft, int nTop, int nRight, int nBottom);
  // "YYYY-MM-DD" into a date; only a text of exactly 10 characters is read.
  static BOOL ParseDate(const CString& str, SYSTEMTIME& st);
  // Where the list keeps its pointer to the open dialog; cleared when the
  // dialog's window is gone.
  void SetOwnerSlot(CDLDateDlg** ppSlot) { m_ppSlot = ppSlot; }

  CMonthCalCtrl m_calendar;
  BOOL m_bInitialised = FALSE;
  CWnd* m_pList = nullptr;
  DL_DATESELECT m_record = {};

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg void OnSelect(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

  CDLDateDlg** m_ppSlot = nullptr;
};
