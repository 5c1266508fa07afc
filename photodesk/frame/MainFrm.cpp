// The main frame of the photo management program.
#include "MainFrm.h"

#include "QvDBMainApp.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_TIMER()
  ON_MESSAGE(WM_PD_CHANGENOTICE, OnChangeNotice)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() {}
CMainFrame::~CMainFrame() {}

int CMainFrame::GetNetUserIndex() { return 0; }
CString CMainFrame::GetNetUserName() { return CString(); }
void CMainFrame::RefillNetUsers() {}
void* CMainFrame::GetChangeView(HWND) { return nullptr; }
int CMainFrame::BroadcastToFrames(UINT message, WPARAM wParam, LPARAM lParam) {
  SendMessage(message, wParam, lParam);
  return 1;
}
void CMainFrame::SetIdleStatusText() {}
void CMainFrame::SetTrackingContextMenu(BOOL) {}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
  if (!QvApp()->OnFrameTimer(nIDEvent)) CFrameWnd::OnTimer(nIDEvent);
}

LRESULT CMainFrame::OnChangeNotice(WPARAM, LPARAM lParam) {
  const void* view = GetChangeView((HWND)lParam);
  if (view) QvApp()->ApplyChangeNotice(view, 4096);
  return 1;
}
