#include "MainStatusBar.h"

#include "AlbumState.h"

#include <algorithm>
#include <vector>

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

namespace {
// The pane's place from the panes' widths, the stretching pane taking what
// the others leave.
BOOL PaneRectOf(CWnd* wnd, int pane, CRect& r) {
  CStatusBar* bar = DYNAMIC_DOWNCAST(CStatusBar, wnd);
  if (!bar || pane < 0 || pane >= bar->GetCount()) return FALSE;
  CRect client;
  bar->GetClientRect(&client);
  int fixed = 0, stretch = -1;
  std::vector<int> widths(bar->GetCount());
  for (int i = 0; i < bar->GetCount(); ++i) {
    UINT id, style;
    bar->GetPaneInfo(i, id, style, widths[i]);
    if ((style & SBPS_STRETCH) && stretch < 0)
      stretch = i;
    else
      fixed += widths[i];
  }
  if (stretch >= 0) widths[stretch] = std::max(0, client.Width() - fixed);
  int x = client.left;
  for (int i = 0; i < pane; ++i) x += widths[i];
  r.SetRect(x, client.top, x + widths[pane], client.bottom);
  return !r.IsRectEmpty();
}
}  // namespace

BOOL CStatusProgress::Create(HWND hStatusBar, int pane) {
  CWnd* bar = CWnd::FromHandle(hStatusBar);
  if (!bar || m_bar.GetSafeHwnd()) return m_bar.GetSafeHwnd() != nullptr;
  CRect r;
  if (!PaneRectOf(bar, pane, r)) return FALSE;
  return m_bar.Create(WS_CHILD | WS_VISIBLE, r, bar, 1);
}

void CStatusProgress::Start(int n) {
  if (!m_bar.GetSafeHwnd()) return;
  m_bar.SetRange32(0, n);
  m_bar.SetPos(0);
  m_bar.SetStep(1);
}

void CStatusProgress::StepIt() {
  if (m_bar.GetSafeHwnd()) m_bar.StepIt();
}

int CStatusProgress::GetPos() const {
  return m_bar.GetSafeHwnd() ? const_cast<CProgressCtrl&>(m_bar).GetPos() : 0;
}

BOOL CStatusProgress::Destroy() {
  if (!m_bar.GetSafeHwnd()) return FALSE;
  m_bar.DestroyWindow();
  return TRUE;
}

// The progress of the message pane (pane 1).
BOOL CMainStatusBar::BeginProgress() {
  if (!AfxGetMainWnd()) return FALSE;
  if (!m_progress.Create(GetSafeHwnd(), 1)) return FALSE;
  m_progress.Start(0);
  return TRUE;
}

void CMainStatusBar::SetProgressRange(int n) { m_progress.Start(n); }

void CMainStatusBar::StepProgress() { m_progress.StepIt(); }

void CMainStatusBar::EndProgress() { m_progress.Destroy(); }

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
