// The connection checker program: one dialog, started with the computer to
// check as its argument.
#include <afxwin.h>

#include "LinkChecks.h"
#include "LinkProbeDlg.h"

class CLinkProbeApp : public CWinApp {
public:
    CLinkProbeApp() : CWinApp("LinkProbe") {}
    BOOL InitInstance() override
    {
        CLinkChecks::TakeHandedLogin();
        CLinkProbeDlg dlg;
        dlg.m_strCommandLine = m_lpCmdLine ? m_lpCmdLine : "";
        dlg.m_strCommandLine.Trim();
        m_pMainWnd = &dlg;
        dlg.DoModal();
        return FALSE;
    }
};

CLinkProbeApp theApp;

AFX_IMPLEMENT_MAIN()
