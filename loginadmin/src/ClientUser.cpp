#include "ClientUser.h"

#include <windows.h>
#include <netdb.h>
#include <time.h>
#include <unistd.h>

#include <string>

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
    CString admin, pw;
    GetAdminLogin(admin, pw);
    attrs.push_back(std::string("LastUser=") + (LPCTSTR)admin);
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

BOOL CClientUserDlg::OpenAdmin(CDatabase& db, BOOL report)
{
    CString user, pw;
    if (GetAdminLogin(user, pw) && OpenAs(db, s_strDsn, user, pw)) return TRUE;
    if (report)
        AfxReportErrorText("サーバーに接続できないか、データベースが存在しません。\n\n"
                           "サーバーの状態、データベースの確認を行ってから再度実行してください。",
                           0x10);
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
            CDatabase admin;
            if (!OpenAdmin(admin, TRUE)) return -1;
            try {
                found = admin.GetDialect().LoginExists(admin.m_hdbc, (LPCTSTR)user);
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
    CDatabase db;
    if (!OpenAdmin(db, FALSE)) return 0;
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
    CDatabase db;
    if (!OpenAdmin(db, TRUE)) return 0;
    try {
        auto v = dbms::QueryValue(db.m_hdbc, "SELECT USER_PASSWD FROM USERPASSTABLE WHERE USER_NAME = ?",
                                  {(LPCTSTR)s_strUser});
        s_strStoredHash = v ? v->c_str() : "";
    } catch (const dbms::Error&) {
        return 0;
    }
    char digest[41];
    CSha1().GetHexDigest(passwd, digest);
    return s_strStoredHash == digest ? 1 : 0;
}

int CClientUserDlg::UserEntChk(CString server)
{
    CDatabase db;
    if (!OpenAdmin(db, FALSE)) return 0;
    try {
        auto v = dbms::QueryValue(db.m_hdbc, "SELECT UserEntryFlg FROM dbpath");
        return v && CString(v->c_str()).CompareNoCase("1") == 0 ? 1 : 0;
    } catch (const dbms::Error&) {
        return 0;
    }
}

int CClientUserDlg::CreateUser2Server(CString server, CString user, CString passwd)
{
    CString admin, pw;
    if (!GetAdminLogin(admin, pw) || !ConectChkODBC(admin, pw)) {
        AfxReportErrorText("サーバーに接続できないか、データベースが存在しません。\n\n"
                           "サーバーの状態、データベースの確認を行ってから再度実行してください。",
                           0x10);
        return 0;
    }
    CDatabase db;
    if (!OpenAdmin(db, FALSE)) return 0;
    dbms::Dialect& d = db.GetDialect();
    bool created = false;
    try {
        // A login of the database with the rights the programs need on
        // every table; no server administration.
        d.CreateLogin(db.m_hdbc, (LPCTSTR)user, (LPCTSTR)passwd);
        created = true;
        d.GrantUser(db.m_hdbc, (LPCTSTR)user);
        if (!SetPasswordDigest(&db, user, s_strPasswd.IsEmpty() ? (LPCTSTR)passwd : (LPCTSTR)s_strPasswd))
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
    CString admin, pw;
    if (!GetAdminLogin(admin, pw) || !ConectChkODBC(admin, pw)) {
        AfxReportErrorText("サーバーに接続できないか、データベースが存在しません。\n\n"
                           "サーバーの状態、データベースの確認を行ってから再度実行してください。",
                           0x10);
        return 0;
    }
    CDatabase db;
    if (!OpenAdmin(db, FALSE)) return 0;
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

int CClientUserDlg::ShowDialog()
{
    return (int)DoModal();
}

long CClientUserDlg::UserEntry()
{
    s_strStoredHash.Empty();
    if (ShowDialog() != kIDOK) return -1;
    if (!Resolves(s_strServer)) {
        Message("サーバーを見つけられませんでした。サーバー名を確認してください。");
        return -2;
    }
    CString admin, adminPw;
    GetAdminLogin(admin, adminPw);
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
    if (ConectChkODBC(admin, adminPw) != 1) {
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
        CString q;
        q.Format("[%s]でログインできませんでした。新規ユーザー登録しますか？", (LPCTSTR)s_strUser);
        if (Message(q, kMB_YESNO) != kIDYES) {
            Message("キャンセルしました。");
            undo();
            return -1;
        }
        if (existed && ConectChkODBC(admin, adminPw) != 1) {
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
    if (OpenAdmin(db, FALSE)) {
        try {
            dbms::Stmt st(db.m_hdbc);
            st.Query("SELECT MaxLogCnt, LogCnt FROM dbpath");
            if (st.Fetch() && st.Int(1) > 0 && st.Int(2) >= st.Int(1))
                Message("サーバーで記録しているログが一杯になりました。\n管理者へログ出力を実施するように連絡して下さい。",
                        kMB_ICONEXCLAMATION);
        } catch (const dbms::Error&) {
        }
    }
    return result;
}
