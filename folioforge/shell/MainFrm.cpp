#include "MainFrm.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

void CMainFrame::OnDestroy() {
  // The photo management program looks for this property to know that an
  // album is open.
  RemoveProp("DorozOdadu");
  CFrameWnd::OnDestroy();
}
