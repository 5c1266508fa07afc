// HostAdmin: the server utility of the network edition. It has no main
// window: the start checks run, then the page tree or the one-page sheet of
// the mode named by the first word of the command line.
#include <afxwin.h>

#include "HostAdminUI.h"

class CHostAdminApp : public CWinApp {
public:
    CHostAdminApp() : CWinApp("HostAdmin") {}
    BOOL InitInstance() override
    {
        CHostAdminStart start;
        m_exitCode = start.Run(m_lpCmdLine ? m_lpCmdLine : "");
        return FALSE;
    }
    int ExitInstance() override
    {
        CWinApp::ExitInstance();
        return m_exitCode;
    }

private:
    int m_exitCode = 0;
};

CHostAdminApp theApp;

AFX_IMPLEMENT_MAIN()
