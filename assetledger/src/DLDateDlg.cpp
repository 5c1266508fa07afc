/*
 * Runs a calendar popup from creation to its own deletion. Show creates the window, and
 * OnInitDialog, called during that creation, fits it to the calendar and preselects the day held
 * in m_record, which must therefore be filled beforehand. A pick reaches OnSelect, which reports
 * back and destroys the window; PostNcDestroy then deletes the object, so it must come from new.
 */
#include "DLDateDlg.h"

#include "DLCellEdit.h"
#include "DLItem.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CDLDateDlg, CDialog)
  ON_NOTIFY(MCN_SELECT, IDC_DL_CALENDAR, OnSelect)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CDLDateDlg::CDLDateDlg() {}

BOOL CDLDateDlg::Show(CWnd* pList, int nLeft, int nTop, int nRight, int nBottom) {
  m_pList = pList;
  if (!Create(IDD_DL_DATE, pList)) return FALSE;
  ::SetWindowPos(m_hWnd, HWND_TOP, nLeft, nBottom, 0, 0, SWP_NOSIZE);
  ShowWindow(SW_SHOW);
  return TRUE;
}

// Fields are cut by position: "2024-03-09" gives 2024, 3 and 9. The separators are not compared.
BOOL CDLDateDlg::ParseDate(const CString& str, SYSTEMTIME& st) {
  if (str.GetLength() != 10) return FALSE;
  st = {};
  st.wYear = (WORD)atoi(str.Left(4));
  st.wMonth = (WORD)atoi(str.Mid(5, 2));
  st.wDay = (WORD)atoi(str.Right(2));
  return TRUE;
}

BOOL CDLDateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* pFrame = GetDlgItem(IDC_DL_DATEFRAME)) pFrame->DestroyWindow();
  CRect rcClient;
  GetClientRect(rcClient);
  // This size is provisional, since GetMinReqRect needs an existing control to measure.
  m_calendar.Create(WS_CHILD | WS_VISIBLE, CRect(rcClient.left, rcClient.top, rcClient.left + 10, rcClient.top + 10),
                    this, IDC_DL_CALENDAR);
  CRect rcMin;
  m_calendar.GetMinReqRect(rcMin);
  m_calendar.SetWindowPos(nullptr, rcClient.left, rcClient.top, rcMin.Width(), rcMin.Height(),
                          SWP_NOZORDER | SWP_NOACTIVATE);
  // The window around the calendar: half the frame on each side, plus one.
  CRect rcWnd;
  GetWindowRect(rcWnd);
  const int fx = (rcWnd.Width() - rcClient.Width()) / 2 + 1;
  const int fy = (rcWnd.Height() - rcClient.Height()) / 2 + 1;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, rcMin.Width() + 2 * fx, rcMin.Height() + 2 * fy, SWP_NOMOVE);
  SYSTEMTIME st;
  if (m_record.pItem && ParseDate(m_record.pItem->m_strValue, st)) m_calendar.SetCurSel(&st);
  m_bInitialised = TRUE;
  return TRUE;
}

// The value is stored before the synchronous message, so the list can already read the new text.
// DestroyWindow stays last because it ends in deleting this object.
void CDLDateDlg::OnSelect(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  SYSTEMTIME st = {};
  if (!m_calendar.GetCurSel(&st)) return;
  CString str;
  str.Format("%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
  if (m_record.pItem) m_record.pItem->m_strValue = str;
  if (m_pList) m_pList->SendMessage(WM_DL_DATESELECT, 0, (LPARAM)&m_record);
  DestroyWindow();
}

void CDLDateDlg::OnOK() {}
// The base version calls EndDialog, which would only hide a modeless window.
void CDLDateDlg::OnCancel() { DestroyWindow(); }
void CDLDateDlg::OnClose() { DestroyWindow(); }

void CDLDateDlg::PostNcDestroy() {
  if (m_ppSlot && *m_ppSlot == this) *m_ppSlot = nullptr;
  delete this;
}
