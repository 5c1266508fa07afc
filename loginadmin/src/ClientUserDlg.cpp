// The server connection dialog: server, login name and password of the
// client user, with a button that runs the connection checker.
#include <windows.h>

#include <rc/resources.h>
#include <win/argvproc.h>

#include "ClientUser.h"
#include "LoginAdminRes.h"
#include "dbms/dialect.h"
#include "net/net.h"

BEGIN_MESSAGE_MAP(CClientUserDlg, CDialog)
    ON_BN_CLICKED(IDC_CU_NETCHK, OnNetchkBtn)
END_MESSAGE_MAP()

CClientUserDlg::CClientUserDlg(CWnd* pParent) : CDialog(IDD_CLIENTUSER, pParent)
{
    // The template and icon are this library's, whichever module is current.
    m_hResource = rc::ThisModule();
}

CClientUserDlg::~CClientUserDlg()
{
    if (m_header.GetSafeHwnd()) m_header.DestroyWindow();
}

void CClientUserDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CClientUserDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    m_header.SetTitleText("データベースへ接続");
    m_header.SetDescText("接続するサーバー名、ユーザー名、パスワードを入力後、「OK」ボタンをクリックしてください。\n"
                         "サーバーへ接続確認を行うには「接続チェック」ボタンをクリックしてください。");
    m_header.SetHeaderHeight(60);
    m_header.SetIconHandle(::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(IDI_CLIENTUSER)));
    m_header.Init(this);
    m_header.MoveCtrls(this);

    if (GetDsnReg(s_strDsn) == ERROR_SUCCESS) {
        SetDlgItemText(IDC_CU_DSN, s_strDsn);
    } else {
        char dsn[256] = {0};
        ::LoadString(rc::ThisModule(), IDS_DEFAULT_DSN, dsn, sizeof dsn);
        SetDlgItemText(IDC_CU_DSN, dsn);
    }
    SetDlgItemText(IDC_CU_SERVER, GetServerReg(s_strServer) == ERROR_SUCCESS ? (LPCTSTR)s_strServer : "");
    s_strServerAtStart = s_strServer;
    SetDlgItemText(IDC_CU_USER, GetUserReg(s_strUser) == ERROR_SUCCESS ? (LPCTSTR)s_strUser : "");
    if (GetPasswdChkReg() == 1) {
        CheckDlgButton(IDC_CU_SAVEPASSWD, BST_CHECKED);
        SetDlgItemText(IDC_CU_PASSWD, GetPasswdReg(s_strPasswd) == ERROR_SUCCESS ? (LPCTSTR)s_strPasswd : "");
    } else {
        CheckDlgButton(IDC_CU_SAVEPASSWD, BST_UNCHECKED);
        SetDlgItemText(IDC_CU_PASSWD, "");
        s_strPasswd.Empty();
    }
    s_strStoredHash.Empty();

    // The servers of the network, appended in the order found.
    CComboBox* list = (CComboBox*)GetDlgItem(IDC_CU_SERVERLIST);
    for (const std::string& name : net::EnumComputers()) list->InsertString(-1, name.c_str());
    int sel = list->FindString(-1, s_strServer);
    if (sel == CB_ERR) sel = list->InsertString(-1, s_strServer);
    list->SetCurSel(sel);
    return TRUE;
}

void CClientUserDlg::OnOK()
{
    GetDlgItemText(IDC_CU_DSN, s_strDsn);
    GetDlgItemText(IDC_CU_SERVER, s_strServer);
    GetDlgItemText(IDC_CU_USER, s_strUser);
    GetDlgItemText(IDC_CU_PASSWD, s_strPasswd);
    GetDlgItemText(IDC_CU_SERVERLIST, s_strServer);
    SetDlgItemText(IDC_CU_SERVER, s_strServer);
    s_bSavePasswd = IsDlgButtonChecked(IDC_CU_SAVEPASSWD) == BST_CHECKED;

    struct Check {
        BOOL failed;
        const char* text;
        bool errorTitle;   // "エラー" caption, else the application's title
        UINT focus;
    };
    std::string badName;
    const Check checks[] = {
        {s_strDsn.IsEmpty(), "データソース名が入力されていません。", true, IDC_CU_DSN},
        {!dbms::CheckDataSourceName((LPCTSTR)s_strDsn, &badName), badName.c_str(), true, IDC_CU_DSN},
        {s_strServer.IsEmpty(), "サーバー名が入力されていません。", true, IDC_CU_SERVER},
        {s_strUser.IsEmpty(), "ユーザー名が入力されていません。", true, IDC_CU_USER},
        {!UserNameCharChk(s_strUser),
         "ユーザー名に使用できない文字が含まれています。\n"
         "ユーザー名には全角文字、半角英数字や'_'アンダースコアのみ使用可能です。",
         false, IDC_CU_USER},
        {s_strPasswd.IsEmpty(), "パスワードが入力されていません。", true, IDC_CU_PASSWD},
        {!PasswdCharChk(s_strPasswd),
         "パスワードに使用できない文字が含まれています。\n"
         "パスワードには半角英数字と'_'アンダースコアのみ使用可能です。",
         false, IDC_CU_PASSWD},
    };
    for (const Check& c : checks) {
        if (!c.failed) continue;
        if (c.errorTitle)
            MessageBox(c.text, "エラー", MB_OK);
        else
            AfxMessageBox(c.text, MB_OK);
        if (CWnd* field = GetDlgItem(c.focus)) field->SetFocus();
        return;
    }
    CDialog::OnOK();
}

void CClientUserDlg::OnNetchkBtn()
{
    // The server as stored (or as confirmed by the last OK), not the one
    // being typed.
    CString server;
    GetDlgItemText(IDC_CU_SERVER, server);
    CWaitCursor wait;
    STARTUPINFO si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi;
    memset(&pi, 0, sizeof pi);
    // No shell and no command text: the server name, whatever it holds, is
    // the program's one argument; the program is looked for in the program
    // folder.
    std::vector<std::string> args = {"LinkProbe"};
    if (!server.IsEmpty()) args.push_back((LPCTSTR)server);
    if (win::CreateProcessArgs(args, 0, NULL, NULL, &si, &pi)) {
        ShowWindow(SW_HIDE);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        ShowWindow(SW_SHOW);
    } else {
        DWORD error = GetLastError();
        char text[512] = {0};
        if (!FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error,
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, NULL))
            snprintf(text, sizeof text, "%lu", (unsigned long)error);
        AfxMessageBox(text);
    }
}
