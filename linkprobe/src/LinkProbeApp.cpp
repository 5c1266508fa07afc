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

int main(int argc, char** argv)
{
    AfxSetCommandLineHelp(
        "使い方: LinkProbe [コンピュータ名]\n"
        "データベースのサーバへの接続（名前解決、ping、ODBC、ログイン、共有フォルダ）を確かめる接続チェックツールです。\n"
        "\n"
        "  コンピュータ名  確かめるサーバ。引数の全体を一つの名前として扱います。\n");
    return AfxWinMain(argc, argv);
}
