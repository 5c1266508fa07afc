// The server connection dialog: server, login name and password of the
// client user, with a button that runs the connection checker.
#include <windows.h>

#include <rc/resources.h>
#include <win/argvproc.h>

#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "ClientUser.h"
#include "LoginAdminRes.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "net/net.h"

namespace {

// The value of a "Key=value" entry of the data source settings the client's
// data source carries besides the server; empty when there is none.
CString Attribute(const char* key)
{
    CString prefix = CString(key) + "=";
    for (int i = 0; i < CClientUserDlg::s_aDsnAttributes.GetSize(); ++i)
        if (CClientUserDlg::s_aDsnAttributes[i].Left(prefix.GetLength()).CompareNoCase(prefix) == 0)
            return CClientUserDlg::s_aDsnAttributes[i].Mid(prefix.GetLength());
    return CString();
}

void SetAttribute(const char* key, const CString& value)
{
    CString prefix = CString(key) + "=";
    for (int i = 0; i < CClientUserDlg::s_aDsnAttributes.GetSize(); ++i)
        if (CClientUserDlg::s_aDsnAttributes[i].Left(prefix.GetLength()).CompareNoCase(prefix) == 0) {
            CClientUserDlg::s_aDsnAttributes.SetAt(i, prefix + value);
            return;
        }
    CClientUserDlg::s_aDsnAttributes.Add(prefix + value);
}

CString Lower(CString text)
{
    // ASCII letters only: the server keeps database names so.
    for (int i = 0; i < text.GetLength(); ++i) {
        unsigned char c = (unsigned char)text[i];
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') text.SetAt(i, (char)(c - 'A' + 'a'));
    }
    return text;
}

CString ShortHostName()
{
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    CString h = host;
    int dot = h.Find('.');
    return dot >= 0 ? h.Left(dot) : h;
}

}  // namespace

void CClientUserDlg::ServerDefaults(const CString& server, CString& port, CString& database)
{
    const char* sys = getenv("NX_SYSTEM_CONFIG_DIR");
    std::string ini = std::string(sys && *sys ? sys : "/etc/nxsuite") + "/hostadmin.ini";
    std::string host, iniPort, computer;
    bool published = ReadIni(ini, "server", "host", host) | ReadIni(ini, "server", "port", iniPort) |
                     ReadIni(ini, "server", "computer", computer);
    CString name = server;
    name.Trim();
    bool local = name.CompareNoCase("localhost") == 0 || name == "127.0.0.1" || name == "::1" ||
                 name.CompareNoCase(ShortHostName()) == 0 || name.CompareNoCase(host.c_str()) == 0 ||
                 (!computer.empty() && name.CompareNoCase(computer.c_str()) == 0);
    if (published && local) {
        port = iniPort.empty() ? "5432" : iniPort.c_str();
        database = Lower(computer.empty() ? ShortHostName() : CString(computer.c_str()));
        return;
    }
    port = "5432";
    bool address = !name.IsEmpty() && name.SpanIncluding("0123456789.:") == name;
    int dot = name.Find('.');
    database = address ? CString() : Lower(dot >= 0 ? name.Left(dot) : name);
}

namespace {

// The server whose defaults the port and database fields show.
CString s_defaultsOf;

}  // namespace

BEGIN_MESSAGE_MAP(CClientUserDlg, CDialog)
    ON_BN_CLICKED(IDC_CU_NETCHK, OnNetchkBtn)
    ON_CBN_EDITCHANGE(IDC_CU_SERVERLIST, OnServerChange)
    ON_CBN_SELCHANGE(IDC_CU_SERVERLIST, OnServerChange)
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
    m_header.SetDescText("接続するサーバー名、ポート番号、データベース名、ユーザー名、パスワードを入力後、"
                         "「OK」ボタンをクリックしてください。\n"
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

    // Port and database: those of the stored data source, else those the
    // server utility publishes for the server, else the usual ones.
    CString port, database;
    ServerDefaults(s_strServer, port, database);
    CString stored = Attribute("Port");
    if (stored.IsEmpty() && !s_strDsn.IsEmpty()) stored = dbms::DataSourceAttribute((LPCTSTR)s_strDsn, "Port").c_str();
    if (!stored.IsEmpty()) port = stored;
    stored = Attribute("Database");
    if (stored.IsEmpty() && !s_strDsn.IsEmpty())
        stored = dbms::DataSourceAttribute((LPCTSTR)s_strDsn, "Database").c_str();
    if (!stored.IsEmpty()) database = stored;
    SetDlgItemText(IDC_CU_PORT, port);
    SetDlgItemText(IDC_CU_DATABASE, database);
    s_defaultsOf = s_strServer;
    return TRUE;
}

void CClientUserDlg::OnServerChange()
{
    CComboBox* list = (CComboBox*)GetDlgItem(IDC_CU_SERVERLIST);
    CString server;
    // A choice from the list is not yet the combo's text when it is told.
    const MSG* msg = GetCurrentMessage();
    int sel = list->GetCurSel();
    if (msg && HIWORD(msg->wParam) == CBN_SELCHANGE && sel >= 0)
        list->GetLBText(sel, server);
    else
        GetDlgItemText(IDC_CU_SERVERLIST, server);
    CString oldPort, oldDatabase, newPort, newDatabase, port, database;
    ServerDefaults(s_defaultsOf, oldPort, oldDatabase);
    ServerDefaults(server, newPort, newDatabase);
    GetDlgItemText(IDC_CU_PORT, port);
    GetDlgItemText(IDC_CU_DATABASE, database);
    if (port.IsEmpty() || port == oldPort) SetDlgItemText(IDC_CU_PORT, newPort);
    if (database.IsEmpty() || database == oldDatabase) SetDlgItemText(IDC_CU_DATABASE, newDatabase);
    s_defaultsOf = server;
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
    CString port, database, defaultPort, defaultDatabase;
    GetDlgItemText(IDC_CU_PORT, port);
    GetDlgItemText(IDC_CU_DATABASE, database);
    port.Trim();
    database.Trim();
    ServerDefaults(s_strServer, defaultPort, defaultDatabase);
    if (port.IsEmpty()) port = defaultPort;
    if (database.IsEmpty()) database = defaultDatabase;
    SetDlgItemText(IDC_CU_PORT, port);
    SetDlgItemText(IDC_CU_DATABASE, database);
    const int portNo = atoi(port);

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
        {port.SpanIncluding("0123456789") != port || portNo < 1 || portNo > 65535,
         "ポート番号は1から65535までの数字で入力してください。", true, IDC_CU_PORT},
        {database.IsEmpty(), "データベース名が入力されていません。", true, IDC_CU_DATABASE},
        {database.FindOneOf(";{}\r\n") >= 0, "データベース名に使用できない文字が含まれています。", true, IDC_CU_DATABASE},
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
    // What the data source carries besides the server.
    SetAttribute("Port", port);
    SetAttribute("Database", database);
    if (CString(s_strDriver).MakeUpper().Find("POSTGRESQL") >= 0 && Attribute("ConnSettings").IsEmpty())
        SetAttribute("ConnSettings", "SET client_encoding TO 'UTF8'");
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
    // The login typed here checks the server: the checker gets it in its
    // environment (never on its command line, which every account of the
    // computer can read), whether or not the password is kept.
    CString user, password;
    GetDlgItemText(IDC_CU_USER, user);
    GetDlgItemText(IDC_CU_PASSWD, password);
    user.Trim();
    if (!user.IsEmpty() && !password.IsEmpty()) {
        SetEnvironmentVariable("NX_CHECK_USER", user);
        SetEnvironmentVariable("NX_CHECK_PASSWORD", password);
    }
    BOOL started = win::CreateProcessArgs(args, 0, NULL, NULL, &si, &pi);
    DWORD error = started ? 0 : GetLastError();
    // Only the checker gets them.
    SetEnvironmentVariable("NX_CHECK_USER", NULL);
    SetEnvironmentVariable("NX_CHECK_PASSWORD", NULL);
    password.Empty();
    if (started) {
        ShowWindow(SW_HIDE);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        ShowWindow(SW_SHOW);
    } else {
        char text[512] = {0};
        if (!FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error,
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, NULL))
            snprintf(text, sizeof text, "%lu", (unsigned long)error);
        AfxMessageBox(text);
    }
}
