#include "ConfigSheet.h"

#include "AlbumApp.h"
#include "AlbumState.h"

namespace {

void SetHeader(CDialogHeader* h, CPropertyPage* page, const char* desc) {
  if (!h) return;
  CString title;
  page->GetWindowText(title);
  h->SetTitleText(title);
  h->SetDescText(desc);
  h->SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(128) : nullptr);
}

}  // namespace

void CGeneralSettingsPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, 1280, m_dropCheckMsg);
  DDX_Check(pDX, 1281, m_showSelectLayout);
  DDX_Check(pDX, 1304, m_alwaysOnTop);
}

BOOL CGeneralSettingsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (CAlbumApp* app = GetAlbumApp()) {
    m_dropCheckMsg = app->m_dropCheckMsg;
    m_showSelectLayout = app->m_showSelectLayout;
    m_alwaysOnTop = app->m_alwaysOnTop;
  }
  UpdateData(FALSE);
  return TRUE;
}

void CGeneralSettingsPage::OnOK() {
  UpdateData(TRUE);
  if (CAlbumApp* app = GetAlbumApp()) {
    app->m_dropCheckMsg = m_dropCheckMsg;
    app->m_showSelectLayout = m_showSelectLayout;
    app->m_alwaysOnTop = m_alwaysOnTop;
  }
  CPropertyPage::OnOK();
}

BOOL CGeneralSettingsPage::OnSetActive() {
  SetHeader(m_pHeader, this,
            "新規アルバム作成時の動作、写真貼り付け時の確認メッセージ、ウインドウの表示方法に関する設定を行います。");
  return CPropertyPage::OnSetActive();
}

BOOL CTplEnvPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CheckRadioButton(1281, 1282, GetAlbumState().tempPosMode ? 1282 : 1281);
  return TRUE;
}

void CTplEnvPage::OnOK() {
  GetAlbumState().tempPosMode = GetCheckedRadioButton(1281, 1282) == 1281 ? 0 : 1;
  CPropertyPage::OnOK();
}

BOOL CTplEnvPage::OnSetActive() {
  SetHeader(m_pHeader, this, "写真の貼り付け位置について設定を行います。");
  return CPropertyPage::OnSetActive();
}

CConfigSheet::CConfigSheet(const char* caption, CWnd* pParent, UINT firstPage)
    : CPropertySheet(caption, pParent, firstPage) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_general);
  AddPage(&m_template);
  m_general.m_pHeader = &m_header;
  m_template.m_pHeader = &m_header;
}

BOOL CConfigSheet::OnInitDialog() {
  BOOL result = CPropertySheet::OnInitDialog();
  m_header.SetTitleText("各種設定");
  m_header.SetDescText("各種設定を行います。");
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(128) : nullptr);
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  SetActivePage(&m_general);
  return result;
}

void ApplyAlwaysOnTop(CWnd* pFrame, BOOL bOnTop) {
  if (!pFrame || !pFrame->GetSafeHwnd()) return;
  ::SetWindowPos(pFrame->GetSafeHwnd(), bOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
