#include "MainStatusBar.h"

#include "AlbumState.h"

const char* const kDropHint = "vazuvedの「サムネイル」または「写真箱」をドラッグ＆ドロップしてください。";

IMPLEMENT_DYNAMIC(CMainStatusBar, CStatusBar)

CMainStatusBar* CMainStatusBar::Find() {
  CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
  if (!frame) return nullptr;
  return DYNAMIC_DOWNCAST(CMainStatusBar, frame->GetMessageBar());
}

BOOL CMainStatusBar::CreateBar(CWnd* pParent) {
  static const UINT panes[] = {ID_PANE_PAGE, 0, ID_PANE_AUTOLAYOUT};
  if (!Create(pParent) || !SetIndicators(panes, 3)) return FALSE;
  SetHintText(nullptr);
  return TRUE;
}

void CMainStatusBar::SetHintText(const char* text) {
  if (m_textLock) return;
  SetPaneText(1, text ? text : kDropHint);
}

BOOL CMainStatusBar::BeginProgress() {
  if (!AfxGetMainWnd()) return FALSE;
  if (!m_progress.GetSafeHwnd()) {
    CRect r(0, 0, 200, 16);
    if (!m_progress.Create(WS_CHILD | WS_VISIBLE, r, this, 1)) return FALSE;
  }
  m_pos = 0;
  m_progress.SetPos(0);
  return TRUE;
}

void CMainStatusBar::SetProgressRange(int n) {
  if (m_progress.GetSafeHwnd()) m_progress.SetRange32(0, n);
}

void CMainStatusBar::StepProgress() {
  ++m_pos;
  if (m_progress.GetSafeHwnd()) m_progress.SetPos(m_pos);
}

void CMainStatusBar::EndProgress() {
  if (m_progress.GetSafeHwnd()) m_progress.DestroyWindow();
}

void CMainStatusBar::UpdateAutoLayoutPane() {
  int index = CommandToIndex(ID_PANE_AUTOLAYOUT);
  if (index < 0) return;
  const AlbumState& st = GetAlbumState();
  CString text;
  if (st.autoLayout.mode) text.Format("自動（%d×%d）", st.autoLayout.columns, st.autoLayout.rows);
  SetPaneText(index, text);
}

CString CMainStatusBar::GetPageText() const {
  CString text;
  if (!m_pageText.IsEmpty() || !m_cardText.IsEmpty())
    text.Format("ページ %s - カード %s", (LPCTSTR)m_pageText, (LPCTSTR)m_cardText);
  return text;
}

void CMainStatusBar::SetPageText(const char* page, const char* cards) {
  m_pageText = page;
  m_cardText = cards;
  int index = CommandToIndex(ID_PANE_PAGE);
  if (index < 0) return;
  SetPaneText(index, GetPageText());
}
