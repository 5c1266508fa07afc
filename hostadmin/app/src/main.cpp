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

int main(int argc, char** argv)
{
    AfxSetCommandLineHelp(
        "使い方: HostAdmin [CREATEDB | USEREDIT | CONVDB | INITDB]\n"
        "ネットワーク版のサーバを作り、保守するサーバユーティリティです（管理者が使います）。\n"
        "\n"
        "  CREATEDB    データベースの作成のページだけを開きます。\n"
        "  USEREDIT    ユーザーのページだけを開きます。\n"
        "  CONVDB      旧バージョンのデータベースの変換のページだけを開きます。\n"
        "  INITDB      インストールの確認だけをし、画面は出しません。\n"
        "言葉は大文字と小文字を区別しません。\n");
    return AfxWinMain(argc, argv);
}
