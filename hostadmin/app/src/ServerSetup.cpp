// The first start of the server utility on a new installation: the
// database server and its administrator account, tried before anything is
// kept. The server's address goes to hostadmin.ini of the system settings
// folder, the password to hostadmin.secret beside it (its owner alone reads
// it).
#include <errno.h>
#include <strings.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "HostAdminRes.h"
#include "HostAdminUI.h"
#include "dblink.h"
#include "dbms/connect.h"

namespace hostadmin {

// Merges key and value pairs into the [server] section of an ini file, and runs the dialog that
// collects them. The dialog checks its fields, tries the login on the server, and only then saves;
// a failure at any stage shows a message and leaves the dialog open. Saving rewrites the keys it
// is given and keeps the other lines, with the result put in place by a rename. The password is
// stored separately, after the settings.
BOOL WriteServerSettings(const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string folder = ServerSettingsFolder();
    // Every missing level of the folder, readable by all: it holds no secret
    // but the owner-only files.
    for (size_t at = 1; at != std::string::npos;) {
        // For "/var/x" the search finds the slash at 4 and makes "/var", then finds none, and the
        // npos length makes the whole path before the loop ends.
        at = folder.find('/', at + 1);
        std::string level = folder.substr(0, at);
        if (mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) return FALSE;
    }
    std::string path = folder + "/hostadmin.ini";
    std::vector<std::string> lines;
    {
        // A file that does not exist yet simply gives no lines, and the section is then built from
        // nothing.
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    std::vector<bool> written(values.size(), false);
    // Blanks before the bracket are allowed, and a header without its closing bracket takes the
    // rest of the line as its name.
    auto sectionOf = [](const std::string& l, std::string& name) {
        size_t b = l.find_first_not_of(" \t");
        if (b == std::string::npos || l[b] != '[') return false;
        size_t e = l.find(']', b);
        name = l.substr(b + 1, e == std::string::npos ? std::string::npos : e - b - 1);
        return true;
    };
    // The keys of [server] replaced where they stand, the missing ones added
    // at the section's end (a new section when there is none).
    bool inServer = false;
    // The index where missing keys go, one past the last line seen in [server]; -1 means no such
    // section. With "[server]", "host=a", "[ui]" it ends at 2, just before "[ui]".
    long serverEnd = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (sectionOf(lines[i], name)) {
            inServer = strcasecmp(name.c_str(), "server") == 0;
            if (inServer) serverEnd = (long)i + 1;
            continue;
        }
        if (!inServer) continue;
        serverEnd = (long)i + 1;
        size_t eq = lines[i].find('=');
        if (eq == std::string::npos) continue;
        std::string key = lines[i].substr(0, eq);
        // Blanks around the key are dropped, so "host = a" still matches "host".
        key.erase(0, key.find_first_not_of(" \t"));
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        // The search goes on through repeated keys in the file: each occurrence is rewritten, so
        // no old value remains to be read instead.
        for (size_t v = 0; v < values.size(); ++v)
            if (strcasecmp(key.c_str(), values[v].first.c_str()) == 0) {
                lines[i] = values[v].first + "=" + values[v].second;
                written[v] = true;
            }
    }
    std::vector<std::string> added;
    for (size_t v = 0; v < values.size(); ++v)
        if (!written[v]) added.push_back(values[v].first + "=" + values[v].second);
    if (serverEnd < 0) {
        lines.push_back("[server]");
        // Taken after the header is appended, so the keys land below it.
        serverEnd = (long)lines.size();
    }
    lines.insert(lines.begin() + serverEnd, added.begin(), added.end());
    // The new text is written beside the old file, in the same folder, so the rename replaces it
    // in one step and a failed write leaves the old settings intact.
    std::string tmp = path + ".new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const auto& l : lines) out << l << "\n";
        out.close();
        // Tested after the close, because buffered output may fail only when it is flushed.
        if (!out) return FALSE;
    }
    // Sets the mode whatever the umask was, so that other accounts can read the settings.
    chmod(tmp.c_str(), 0644);
    return rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace hostadmin

using namespace hostadmin;

namespace {

// Whether a login may make the photo database and its roles: 1 yes, 0 no,
// -1 the server could not be reached (why holds the driver's message).
int TryServerLogin(const CString& host, const CString& port, const CString& login, const CString& password,
                   CString& why)
{
    Cdblink link;
    // The driver and the maintenance database come from the settings or their defaults; the rest
    // is what the user typed and is not saved yet.
    std::string connect = dbms::ConnectText({{"DRIVER", (LPCTSTR)GetServerSetting("driver", "PostgreSQL ANSI")},
                                             {"SERVER", (LPCTSTR)host},
                                             {"PORT", (LPCTSTR)port},
                                             {"ConnSettings", "SET client_encoding TO 'UTF8'"},
                                             {"DATABASE", (LPCTSTR)GetServerSetting("maintenance", "postgres")},
                                             {"UID", (LPCTSTR)login},
                                             {"PWD", (LPCTSTR)password}});
    if (link.OpenConnect(connect) != 0) {
        why = link.GetLastError();
        return -1;
    }
    // A superuser passes, as does a role with both rights; only one of them is not enough. A
    // failed query or an empty result counts as 0, not as unreachable.
    if (link.SelectSQL("SELECT CASE WHEN rolsuper OR (rolcreatedb AND rolcreaterole) THEN 1 ELSE 0 END "
                       "FROM pg_roles WHERE rolname = current_user") != 0 ||
        link.NextRec() != 0)
        return 0;
    return link.GetValue(1) == "1" ? 1 : 0;
}

}  // namespace

CServerSetupDlg::CServerSetupDlg(CWnd* parent) : CDialog(IDD_SERVERSETUP, parent) {}

BOOL CServerSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_SS_HOST, GetServerSetting("host", "localhost"));
    SetDlgItemText(IDC_SS_PORT, GetServerSetting("port", "5432"));
    SetDlgItemText(IDC_SS_LOGIN, GetServerSetting("sa", "postgres"));
    CString store;
    store.Format("パスワードはこのアカウントだけが読めるファイル %s/hostadmin.secret に保存されます。",
                 ServerSettingsFolder().c_str());
    SetDlgItemText(IDC_SS_STORE, store);
    if (CWnd* w = GetDlgItem(IDC_SS_PASSWORD)) w->SetFocus();
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it away from
    // the password.
    return FALSE;
}

void CServerSetupDlg::OnOK()
{
    CString host, port, login, password;
    GetDlgItemText(IDC_SS_HOST, host);
    GetDlgItemText(IDC_SS_PORT, port);
    GetDlgItemText(IDC_SS_LOGIN, login);
    GetDlgItemText(IDC_SS_PASSWORD, password);
    // Host, port and login are trimmed before the checks, so blanks alone count as empty. The
    // password is left as typed, since blanks may belong to it.
    host.Trim();
    port.Trim();
    login.Trim();
    // An empty port passes the digits test but gives 0 here and fails the range. "54a2" gives 54,
    // in range, and fails the digits test.
    int portNo = atoi(port);
    struct Check {
        bool failed;
        const char* text;
        UINT focus;
    } checks[] = {
        {host.IsEmpty() || host.FindOneOf(" ;{}=\r\n") >= 0, "サーバー名を入力してください。", IDC_SS_HOST},
        {port.SpanIncluding("0123456789") != port || portNo < 1 || portNo > 65535,
         "ポート番号は1から65535までの数字で入力してください。", IDC_SS_PORT},
        {login.IsEmpty() || login.FindOneOf("\r\n") >= 0, "ログイン名を入力してください。", IDC_SS_LOGIN},
        {password.FindOneOf("\r\n") >= 0, "パスワードに改行は使えません。", IDC_SS_PASSWORD},
    };
    // The conditions were all evaluated when the table was built; the first failure in field order
    // is reported and gets the focus.
    for (const Check& c : checks) {
        if (!c.failed) continue;
        AfxMessageBox(c.text, MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* w = GetDlgItem(c.focus)) w->SetFocus();
        return;
    }
    CString why;
    int tried;
    {
        // The block ends the wait cursor before a message box opens.
        CWaitCursor wait;
        tried = TryServerLogin(host, port, login, password, why);
    }
    if (tried < 0) {
        CString text;
        text.Format("データベースサーバーに接続できませんでした。\n\n[理由]\n%s", (LPCTSTR)why);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return;
    }
    if (tried == 0) {
        CString text;
        text.Format("ログイン「%s」にはデータベースとロールを作成する権限がありません。\n"
                    "サーバーの管理者アカウントを入力してください。",
                    (LPCTSTR)login);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return;
    }
    std::vector<std::pair<std::string, std::string>> values = {
        {"host", (LPCTSTR)host}, {"port", (LPCTSTR)port}, {"sa", (LPCTSTR)login}};
    // The password is stored only once the settings are written, as the second call is skipped
    // when the first fails.
    if (!WriteServerSettings(values) || !SetSaPassword(password)) {
        CString text;
        text.Format("設定を保存できませんでした（%s）。\nこのフォルダに書き込めるアカウントで実行してください。",
                    ServerSettingsFolder().c_str());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return;
    }
    // Reached only after both saves succeed; the start code takes IDOK as the sign to load the
    // logins again.
    CDialog::OnOK();
}
