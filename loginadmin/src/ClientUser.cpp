#include "ClientUser.h"

#include <windows.h>
#include <netdb.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <rc/resources.h>

#include "EntryKey.h"
#include "LoginAdminRes.h"
#include "dbms/connect.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

CString CClientUserDlg::s_strDsn;
CString CClientUserDlg::s_strServer;
CString CClientUserDlg::s_strServerAtStart;
CString CClientUserDlg::s_strUser;
CString CClientUserDlg::s_strPasswd;
int CClientUserDlg::s_bSavePasswd = 0;
CString CClientUserDlg::s_strStoredHash;
CStringArray CClientUserDlg::s_aDsnAttributes;
CString CClientUserDlg::s_strDriver = "PostgreSQL ANSI";
const char* const CClientUserDlg::s_aGrantTables[] = {
    "CONSTRUCTION", "CABINET", "PICTURE", "ENTERPRISE", "ENTMASTER", "DRAFT",
    "ALBUM",        "USERTABLE", "COUNTTABLE", "REGTABLE", ""};

namespace {

const char kSettingsKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\ODBCINFO";

long ReadValue(const char* name, CString& out)
{
    HKEY h = NULL;
    LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &h);
    if (rc != ERROR_SUCCESS) return rc;
    char buf[1024] = {0};
    DWORD size = sizeof buf - 1, type = 0;
    rc = RegQueryValueEx(h, name, NULL, &type, (LPBYTE)buf, &size);
    if (rc == ERROR_SUCCESS) out = buf;
    RegCloseKey(h);
    return rc;
}

long WriteValue(const char* name, const char* text)
{
    HKEY h = NULL;
    DWORD disp = 0;
    LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, &disp);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueEx(h, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
    RegCloseKey(h);
    return rc;
}

std::string HostName()
{
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    std::string h = host;
    size_t dot = h.find('.');
    if (dot != std::string::npos) h.resize(dot);
    for (char& c : h)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return h;
}

const char kConnectionMessage[] =
    "サーバーに接続できないか、データベースが存在しません。\n\n"
    "サーバーの状態、データベースの確認を行ってから再度実行してください。";

// What s_strStoredHash holds for a row of a server's login table: clients
// may not read the hash itself.
const char kStoredOnServer[] = "*";

bool OnServer(CDatabase& db) { return db.GetDialect().GetEngine() == dbms::Engine::PostgreSQL; }

// One integer answer of a registration function; throws dbms::Error.
long long Call(CDatabase& db, const std::string& sql, const dbms::Params& params = {})
{
    auto v = dbms::QueryValue(db.m_hdbc, sql, params);
    return v ? atoll(v->c_str()) : 0;
}

// The stored password of s_strUser on a local file (which whoever opens it
// may read): compared, and an old unsalted digest rewritten as a hash.
int CheckStoredPassword(CDatabase& db, const CString& user, const CString& passwd, CString& stored)
{
    stored.Empty();
    try {
        auto v = dbms::QueryValue(db.m_hdbc, "SELECT USER_PASSWD FROM USERPASSTABLE WHERE USER_NAME = ?",
                                  {(LPCTSTR)user});
        stored = v ? v->c_str() : "";
    } catch (const dbms::Error&) {
        return 0;
    }
    PasswordMatch m = CheckPassword(stored, passwd);
    if (m == kPasswordLegacy) SetPasswordDigest(&db, user, passwd);
    return m == kPasswordWrong ? 0 : 1;
}

std::string NowText()
{
    time_t t = time(NULL);
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[32];
    strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return buf;
}

// The driver's report of the last connection that failed.
CString s_lastConnectError;

// A refused connection's message with the driver's reason.
CString WithReason(const char* text)
{
    CString out = text;
    if (!s_lastConnectError.IsEmpty()) out += "\n\n[理由]\n" + s_lastConnectError;
    return out;
}

}  // namespace


CString GetClientLoginName()
{
    CString name;
    return ReadValue("USER", name) == ERROR_SUCCESS ? name : CString();
}

long CClientUserDlg::GetDsnReg(CString& s) { return ReadValue("DSN", s); }
long CClientUserDlg::SetDsnReg(CString& s) { return WriteValue("DSN", s); }
long CClientUserDlg::GetServerReg(CString& s) { return ReadValue("SERVER", s); }
long CClientUserDlg::SetServerReg(CString& s) { return WriteValue("SERVER", s); }
long CClientUserDlg::GetUserReg(CString& s) { return ReadValue("USER", s); }
long CClientUserDlg::SetUserReg(CString& s) { return WriteValue("USER", s); }

// The store of the current user is readable by its owner only; the
// password is written there as it is, and only when the user asked.
long CClientUserDlg::GetPasswdReg(CString& s)
{
    long rc = ReadValue("PASSWD", s);
    if (rc != ERROR_SUCCESS && !s_strPasswd.IsEmpty()) {
        s = s_strPasswd;
        return ERROR_SUCCESS;
    }
    return rc;
}

long CClientUserDlg::SetPasswdReg(CString& s) { return WriteValue("PASSWD", s); }

long CClientUserDlg::DeletePasswdReg()
{
    HKEY h = NULL;
    LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &h);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegDeleteValue(h, "PASSWD");
    RegCloseKey(h);
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

int CClientUserDlg::GetPasswdChkReg()
{
    CString v;
    if (ReadValue("PASSWDCHK", v) != ERROR_SUCCESS) return 0;
    return v == "ON" ? 1 : 0;
}

long CClientUserDlg::SetPasswdChkReg(int flag) { return WriteValue("PASSWDCHK", flag ? "ON" : "OFF"); }

int CClientUserDlg::DeleteODBCReg()
{
    HKEY h = NULL;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return 0;
    LONG rc = RegDeleteKey(h, "ODBC");
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int CClientUserDlg::CheckDSN() { return CheckDSN(s_strDsn); }

int CClientUserDlg::CheckDSN(CString dsn)
{
    if (dsn.IsEmpty()) return 0;
    for (const auto& name : dbms::UserDataSources())
        if (dsn.CompareNoCase(name.c_str()) == 0) return 1;
    return 0;
}

int CClientUserDlg::SetDSN() { return SetDSN(s_strServer, s_strDsn); }

int CClientUserDlg::SetDSN(CString server, CString dsn)
{
    std::vector<std::string> attrs;
    attrs.push_back(std::string("Servername=") + (LPCTSTR)server);
    attrs.push_back(std::string("SERVER=") + (LPCTSTR)server);
    for (int i = 0; i < s_aDsnAttributes.GetSize(); ++i) attrs.push_back((LPCTSTR)s_aDsnAttributes[i]);
    attrs.push_back(std::string("LastUser=") + (LPCTSTR)s_strUser);
    dbms::RemoveDataSource((LPCTSTR)dsn);
    return dbms::AddDataSource((LPCTSTR)dsn, (LPCTSTR)s_strDriver, attrs) ? 1 : 0;
}

int CClientUserDlg::DeleteDSN(CString server, CString dsn)
{
    (void)server;
    return dbms::RemoveDataSource((LPCTSTR)dsn) ? 1 : 0;
}

BOOL CClientUserDlg::OpenAs(CDatabase& db, const CString& dsn, const CString& user, const CString& passwd)
{
    s_lastConnectError.Empty();
    CString connect = dbms::DataSourceConnect((LPCTSTR)dsn, (LPCTSTR)user, (LPCTSTR)passwd).c_str();
    if (connect.IsEmpty()) return FALSE;
    try {
        return db.OpenEx(connect, CDatabase::noOdbcDialog);
    } catch (CDBException* e) {
        s_lastConnectError = e->m_strError;
        s_lastConnectError.TrimRight();
        e->Delete();
        return FALSE;
    }
}

// The entry login on a server; a local file takes any connection.
BOOL CClientUserDlg::OpenEntry(CDatabase& db, BOOL report)
{
    CString user, pw;
    GetEntryLogin(user, pw);
    if (OpenAs(db, s_strDsn, user, pw)) return TRUE;
    if (report) AfxReportErrorText(kConnectionMessage, 0x10);
    return FALSE;
}

int CClientUserDlg::ConectChkODBC(CString user, CString passwd)
{
    return ConectChkODBC(s_strServer, s_strDsn, user, passwd);
}

int CClientUserDlg::ConectChkODBC(CString server, CString dsn, CString user, CString passwd)
{
    (void)server;
    CDatabase db;
    if (!OpenAs(db, dsn, user, passwd)) return 0;
    db.Close();
    return 1;
}

int CClientUserDlg::UserChk2Server() { return UserChk2Server(s_strServer, s_strUser, s_strPasswd); }

int CClientUserDlg::UserChk2Server(CString server, CString user, CString passwd)
{
    bool found = false;
    {
        CDatabase db;
        if (OpenAs(db, s_strDsn, user, passwd)) {
            // Engines without their own logins (a local file) answer from
            // their login table.
            try {
                found = db.GetDialect().LoginExists(db.m_hdbc, (LPCTSTR)user);
            } catch (const dbms::Error&) {
                found = false;
            }
        } else {
            // A server tells the entry login whether the name is taken.
            CDatabase entry;
            if (!OpenEntry(entry, TRUE)) return -1;
            try {
                found = OnServer(entry) ? Call(entry, "SELECT nxlogin.nx_login_state(?)", {(LPCTSTR)user}) > 0
                                        : entry.GetDialect().LoginExists(entry.m_hdbc, (LPCTSTR)user);
            } catch (const dbms::Error&) {
                found = false;
            }
        }
    }
    if (!found) return -1;
    return UserLoginChk(user) == 1 ? 1 : 0;
}

int CClientUserDlg::UserLoginChk(CString login)
{
    // A login sees its own sessions on the server.
    CDatabase db;
    if (!OpenAs(db, s_strDsn, login, s_strPasswd)) return 0;
    std::string host = HostName();
    try {
        for (const auto& s : db.GetDialect().Sessions(db.m_hdbc)) {
            if (s.login == (LPCTSTR)login && s.program == "Norvix" && s.host != host) return 1;
        }
    } catch (const dbms::Error&) {
    }
    return 0;
}

int CClientUserDlg::UserPasswdChk2Server() { return UserPasswdChk2Server(s_strServer, s_strUser, s_strPasswd); }

int CClientUserDlg::UserPasswdChk2Server(CString server, CString user, CString passwd)
{
    s_strStoredHash.Empty();
    // A server checks the password itself when the login connects; its
    // login table then only has to hold the login's row, which an old
    // unsalted digest leaves as a hash of the password just proven.
    CDatabase own;
    if (OpenAs(own, s_strDsn, s_strUser, passwd)) {
        if (!OnServer(own)) return CheckStoredPassword(own, s_strUser, passwd, s_strStoredHash);
        try {
            long long state = Call(own, "SELECT nxlogin.nx_own_password_state()");
            if (state == 0) return 0;
            s_strStoredHash = kStoredOnServer;
            if (state == 1) {
                CString hash = HashPassword(passwd);
                if (!hash.IsEmpty()) Call(own, "SELECT nxlogin.nx_set_own_password_hash(?)", {(LPCTSTR)hash});
            }
        } catch (const dbms::Error&) {
            // A database the server utility has not brought up to date
            // yet: the server has accepted the password all the same.
            s_strStoredHash = kStoredOnServer;
        }
        return 1;
    }
    CDatabase entry;
    if (!OpenEntry(entry, TRUE)) return 0;
    if (!OnServer(entry)) return CheckStoredPassword(entry, s_strUser, passwd, s_strStoredHash);
    try {
        if (Call(entry, "SELECT nxlogin.nx_login_state(?)", {(LPCTSTR)s_strUser}) == 2) s_strStoredHash = kStoredOnServer;
    } catch (const dbms::Error&) {
    }
    return 0;
}

int CClientUserDlg::UserEntChk(CString server)
{
    CDatabase db;
    if (!OpenEntry(db, FALSE)) return 0;
    try {
        if (OnServer(db)) return Call(db, "SELECT nxlogin.nx_entry_allowed()") == 1 ? 1 : 0;
        auto v = dbms::QueryValue(db.m_hdbc, "SELECT UserEntryFlg FROM dbpath");
        return v && CString(v->c_str()).CompareNoCase("1") == 0 ? 1 : 0;
    } catch (const dbms::Error&) {
        return 0;
    }
}

int CClientUserDlg::CreateUser2Server(CString server, CString user, CString passwd)
{
    CDatabase db;
    if (!OpenEntry(db, TRUE)) return 0;
    const CString& hashed = s_strPasswd.IsEmpty() ? passwd : s_strPasswd;
    if (OnServer(db)) {
        // The server's registration function makes the login, its rights,
        // its row and the log entry in one transaction.
        CString hash = HashPassword(hashed);
        if (hash.IsEmpty()) return 0;
        try {
            return Call(db, "SELECT nxlogin.nx_register_user(?, ?, ?, ?)",
                        {(LPCTSTR)user, (LPCTSTR)passwd, (LPCTSTR)hash, NowText()}) == 1
                       ? 1
                       : 0;
        } catch (const dbms::Error&) {
            return 0;
        }
    }
    dbms::Dialect& d = db.GetDialect();
    bool created = false;
    try {
        // A login of the database with the rights the programs need on
        // every table; no server administration.
        d.CreateLogin(db.m_hdbc, (LPCTSTR)user, (LPCTSTR)passwd);
        created = true;
        d.GrantUser(db.m_hdbc, (LPCTSTR)user);
        if (!SetPasswordDigest(&db, user, hashed))
            throw dbms::Error(SQL_ERROR, dbms::Diag());
        CString text;
        text.Format("%sのユーザーを追加しました。", (LPCTSTR)user);
        dbms::Stmt st(db.m_hdbc);
        st.TryExec(dbms::TranslateSql(d.GetEngine(),
                                      "INSERT INTO LOGTABLE ([NO], USER_NAME, COMMAND, [DATE]) "
                                      "VALUES ((SELECT COALESCE(MAX([NO]), 0) + 1 FROM LOGTABLE), ?, ?, ?)"),
                   {(LPCTSTR)user, (LPCTSTR)text, NowText()});
    } catch (const dbms::Error&) {
        if (created) {
            try {
                d.DropLogin(db.m_hdbc, (LPCTSTR)user);
            } catch (const dbms::Error&) {
            }
        }
        return 0;
    }
    return 1;
}

int CClientUserDlg::DeleteUser2Server(CString server, CString user, CString passwd)
{
    CDatabase db;
    if (!OpenEntry(db, TRUE)) return 0;
    if (OnServer(db)) {
        // A client may only take apart a login that has no row in the login
        // table (a half-made registration); the server utility removes users.
        try {
            Call(db, "SELECT nxlogin.nx_unregister_user(?)", {(LPCTSTR)user});
        } catch (const dbms::Error&) {
        }
        return 1;
    }
    try {
        if (db.GetDialect().LoginExists(db.m_hdbc, (LPCTSTR)user)) db.GetDialect().DropLogin(db.m_hdbc, (LPCTSTR)user);
    } catch (const dbms::Error&) {
    }
    try {
        dbms::Stmt st(db.m_hdbc);
        st.TryExec("DELETE FROM USERPASSTABLE WHERE USER_NAME = ?", {(LPCTSTR)user});
    } catch (const dbms::Error&) {
    }
    return 1;
}

namespace {

// UserEntry's pass that goes back to its dialog.
const long kAskAgain = 100;

enum { kMB_OK = 0, kMB_YESNO = 4, kMB_ICONSTOP = 0x10, kMB_ICONEXCLAMATION = 0x30, kIDYES = 6, kIDOK = 1,
       kIDCANCEL = 2 };

int Message(const char* text, unsigned type = kMB_OK) { return AfxReportErrorText(text, type); }

bool Resolves(const CString& host)
{
    struct addrinfo* res = NULL;
    if (getaddrinfo(host, NULL, NULL, &res) != 0) return false;
    freeaddrinfo(res);
    return true;
}

}  // namespace

namespace {

// Asks for the server's entry key; the key typed stays in the dialog's
// field only (the field hides it).
class CEntryKeyDlg : public CDialog {
public:
    CEntryKeyDlg() : CDialog(IDD_ENTRYKEY, NULL) { m_hResource = rc::ThisModule(); }
    CString m_key;

protected:
    void OnOK() override
    {
        GetDlgItemText(IDC_EK_KEY, m_key);
        SetDlgItemText(IDC_EK_KEY, "");
        CDialog::OnOK();
    }
};

// A connection of a login through the client's data source; why gets the
// driver's reason when refused.
bool TryLogin(const CString& dsn, const CString& user, const CString& passwd, CString& why)
{
    why.Empty();
    CString connect = dbms::DataSourceConnect((LPCTSTR)dsn, (LPCTSTR)user, (LPCTSTR)passwd).c_str();
    if (connect.IsEmpty()) return false;
    CDatabase db;
    try {
        if (db.OpenEx(connect, CDatabase::noOdbcDialog)) {
            db.Close();
            return true;
        }
    } catch (CDBException* e) {
        why = e->m_strError;
        e->Delete();
    }
    return false;
}

// Whether a refused connection was refused for its login or password (the
// server was reached), not for the server or the network; the server words
// it in English or, with Japanese messages, in Japanese.
bool RefusedLogin(const CString& why)
{
    CString text = why;
    text.MakeLower();
    return text.Find("authentication failed") >= 0 ||
           (text.Find("role \"") >= 0 && text.Find("does not exist") >= 0) ||
           text.Find("no pg_hba.conf entry") >= 0 || why.Find("認証に失敗") >= 0 ||
           (why.Find("ロール") >= 0 && why.Find("存在しません") >= 0);
}

bool ServerDriver()
{
    return CString(CClientUserDlg::s_strDriver).MakeUpper().Find("POSTGRESQL") >= 0;
}

}  // namespace

// A workstation reaches the registration functions with the entry login,
// whose password the server set-up made on the server. When the user's own
// login is refused and this computer keeps no entry password (or one the
// server no longer takes), the server's entry key is asked for, tried on
// the server and kept in the system settings folder for the suite's users.
// The key only serves a registration, and nothing about the server can be
// read before it is taken (the server tells a refused login nothing more):
// the user is asked first whether to register (wantsRegistration), and a
// "no" asks for no key. FALSE when the user declined or cancelled.
static BOOL EnsureEntryKey(const CString& dsn, const CString& user, const CString& passwd,
                           const std::function<bool()>& wantsRegistration)
{
    if (!ServerDriver()) return TRUE;
    CString why, entryUser, entryPw;
    if (TryLogin(dsn, user, passwd, why)) return TRUE;
    if (!RefusedLogin(why)) return TRUE;   // the server is not reached: reported later with its reason
    if (GetEntryLogin(entryUser, entryPw)) {
        if (TryLogin(dsn, entryUser, entryPw, why) || !RefusedLogin(why)) return TRUE;
    }
    if (entryUser.IsEmpty()) return TRUE;
    if (!wantsRegistration()) return FALSE;
    for (;;) {
        CEntryKeyDlg ask;
        if (ask.DoModal() != IDOK) return FALSE;
        CString password = ParseEntryKey(ask.m_key);
        ask.m_key.Empty();
        // Keys made by the server set-up hold capitals only: one typed in
        // small letters is the same key.
        bool taken = !password.IsEmpty() && TryLogin(dsn, entryUser, password, why);
        if (!taken && !password.IsEmpty() && RefusedLogin(why) && CString(password).MakeUpper() != password) {
            password.MakeUpper();
            taken = TryLogin(dsn, entryUser, password, why);
        }
        if (taken) {
            if (!SetEntryPassword(password)) {
                UseEntryPassword(password);
                CString text;
                text.Format("登録キーをこのコンピュータに保存できませんでした（%s）。\n"
                            "今回の登録には使用します。次回のためには、システム設定フォルダに書き込める"
                            "管理者アカウントで再度入力してください。",
                            (LPCTSTR)EntryPasswordPath());
                AfxReportErrorText(text, 0x30);
            }
            return TRUE;
        }
        if (!password.IsEmpty() && !RefusedLogin(why)) return TRUE;
        AfxReportErrorText("登録キーが正しくありません。\n"
                           "サーバーの管理者に、サーバーユーティリティの「ユーザー管理」ページに表示される登録キーを"
                           "確認してください。",
                           0x10);
    }
}

int CClientUserDlg::ShowDialog()
{
    return (int)DoModal();
}

long CClientUserDlg::UserEntry()
{
    // One pass: the dialog, then the server's checks and the registration.
    auto attempt = [&]() -> long {
        s_strStoredHash.Empty();
        if (ShowDialog() != kIDOK) return -1;
        if (!Resolves(s_strServer)) {
            Message("サーバーを見つけられませんでした。サーバー名を確認してください。");
            return -2;
        }
        // The server is reached with the user's own login or, for a name not
        // registered yet, with the entry login; clients hold no administrator
        // credentials.
        auto reachable = [&]() {
            CDatabase db;
            return OpenAs(db, s_strDsn, s_strUser, s_strPasswd) || OpenEntry(db, FALSE);
        };
        const bool existed = CheckDSN() == 1;
        auto undo = [&]() {
            if (existed) {
                GetServerReg(s_strServer);
                SetDSN(s_strServer, s_strDsn);
            } else {
                DeleteDSN(s_strServer, s_strDsn);
            }
        };
        long result = 0;
        bool registerUser = false;
        if (!SetDSN()) {
            Message(existed ? "データソースを設定できませんでした。" : "データソースの設定ができませんでした。");
            return -2;
        }
        CString question;
        question.Format("[%s]でログインできませんでした。新規ユーザー登録しますか？", (LPCTSTR)s_strUser);
        bool asked = false;
        auto wantsRegistration = [&]() {
            asked = true;
            return ::MessageBox(GetSafeHwnd(), question, "新規ユーザー作成", MB_YESNO) == kIDYES;
        };
        if (!EnsureEntryKey(s_strDsn, s_strUser, s_strPasswd, wantsRegistration)) {
            undo();
            return kAskAgain;
        }
        if (!reachable()) {
            Message(WithReason(existed ? "サーバーに接続できませんでした。" : "特定ユーザーでConnectionできませんでした。"));
            undo();
            return -2;
        }
        int check = UserChk2Server();
        if (check == 1) {
            Message("既に同じユーザー名でログインされています。");
            undo();
            return -1;
        } else if (check == 0) {
            if (UserPasswdChk2Server()) {
                result = existed && s_strServer != s_strServerAtStart ? 2 : 0;
            } else if (!s_strStoredHash.IsEmpty()) {
                Message("パスワードが違います。");
                undo();
                return -1;
            } else {
                DeleteUser2Server(s_strServer, s_strUser, s_strPasswd);
                registerUser = true;
            }
        } else {
            registerUser = true;
        }
        if (registerUser) {
            if (UserEntChk(s_strServer) != 1) {
                Message("新規ユーザーの追加は許されていません。");
                undo();
                return -3;
            }
            if (!asked && !wantsRegistration()) {
                undo();
                return kAskAgain;
            }
            if (existed && !reachable()) {
                Message(WithReason("特定ユーザーでConnectionできませんでした。"));
                undo();
                return -2;
            }
            if (!CreateUser2Server(s_strServer, s_strUser, s_strPasswd)) {
                Message(existed ? "ユーザーの作成ができません。" : "ユーザーの作成ができませんでした。");
                undo();
                return -2;
            }
            result = 1;
        }
        if (!SetDSN()) {
            Message("データソースを設定できませんでした。");
            return -2;
        }
        if (SetDsnReg(s_strDsn) != ERROR_SUCCESS) { Message("Dsn名をレジストリへ登録できませんでした。"); return -2; }
        if (SetServerReg(s_strServer) != ERROR_SUCCESS) { Message("Server名をレジストリへ登録できませんでした。"); return -2; }
        if (SetUserReg(s_strUser) != ERROR_SUCCESS) { Message("User名をレジストリへ登録できませんでした。"); return -2; }
        // The password is stored only when the user asked for it.
        long rc = s_bSavePasswd ? SetPasswdReg(s_strPasswd) : DeletePasswdReg();
        if (rc != ERROR_SUCCESS) { Message("パスワードをレジストリへ登録できませんでした。"); return -2; }
        if (SetPasswdChkReg(s_bSavePasswd) != ERROR_SUCCESS) {
            Message("パスワード保存チェックをレジストリへ登録できませんでした。");
            return -2;
        }
        // Server warnings: the log table near its limit.
        CDatabase db;
        if (OpenAs(db, s_strDsn, s_strUser, s_strPasswd)) {
            try {
                dbms::Stmt st(db.m_hdbc);
                st.Query("SELECT MaxLogCnt, LogCnt FROM dbpath");
                // Each column is read once: a driver may not give a column
                // again after a later one was read.
                long long most = 0, count = 0;
                if (st.Fetch()) {
                    most = st.Int(1);
                    count = st.Int(2);
                }
                if (most > 0 && count >= most)
                    Message("サーバーで記録しているログが一杯になりました。\n管理者へログ出力を実施するように連絡して下さい。",
                            kMB_ICONEXCLAMATION);
            } catch (const dbms::Error&) {
            }
        }
        return result;
    };
    // A "no" to the registration question, or a cancelled entry key, brings
    // the dialog back: the user may type another name or password, or end
    // with Cancel.
    for (;;) {
        long r = attempt();
        if (r != kAskAgain) return r;
    }
}
