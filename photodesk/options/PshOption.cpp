// The option sheet.
#include "PshOption.h"

#include "QvDBMainApp.h"

IMPLEMENT_DYNAMIC(CPshOption, CPropertySheet)

BEGIN_MESSAGE_MAP(CPshOption, CPropertySheet)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CPshOption::CPshOption(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), m_bViewModeChanged(0) {
  AddPage(&m_pgDisplay);
  AddPage(&m_pgAction);
  AddPage(&m_pgPicture);
  AddPage(&m_pgBack);
  AddPage(&m_pgLabel);
  AddPage(&m_pgCard);
}

int CPshOption::PageOfKey(UINT vk) {
  static const char kKeys[] = "DAPBTC";
  for (int i = 0; kKeys[i]; i++)
    if (vk == (UINT)kKeys[i]) return i;
  return -1;
}

BOOL CPshOption::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(401) : nullptr);
  m_header.Init(this);
  m_header.MoveChildCtrlsWithoutPage(this);
  // The first page was placed before the tab control moved below the band;
  // it goes into the tab control's display area as it stands now, where the
  // sheet places every page it shows later.
  CTabCtrl* tab = GetTabControl();
  CPropertyPage* page = GetActivePage();
  if (tab && tab->GetSafeHwnd() && page && page->GetSafeHwnd()) {
    CRect rc;
    tab->GetWindowRect(&rc);
    ScreenToClient(&rc);
    tab->AdjustRect(FALSE, &rc);
    if (rc.Width() > 0 && rc.Height() > 0) page->MoveWindow(&rc);
  }
  if (CWnd* help = GetDlgItem(9)) help->ShowWindow(SW_HIDE);
  MoveWndTwips(GetDlgItem(IDOK), -2880, -360, -1500, -60);
  MoveWndTwips(GetDlgItem(IDCANCEL), -1440, -360, -60, -60);
  return TRUE;
}

BOOL CPshOption::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    int page = PageOfKey((UINT)pMsg->wParam);
    if (page >= 0 && page != GetActiveIndex()) {
      SetActivePage(page);
      return TRUE;
    }
  }
  return CPropertySheet::PreTranslateMessage(pMsg);
}

// No context menu on the sheet.
void CPshOption::OnContextMenu(CWnd*, CPoint) {}

int ShowOption(int* viewModeChanged) {
  CPshOption sheet("オプション設定", nullptr, 0);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  int result = (int)sheet.DoModal();
  if (viewModeChanged) *viewModeChanged = sheet.m_bViewModeChanged;
  return result;
}
