#include "LinkChecks.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "AdminLogin.h"
#include "ClientUser.h"
#include "dbms/connect.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "net/net.h"
#include "win/winerror.h"

namespace {

const char kTestDsn[] = "TestConect";
const char kTestLogin[] = "Hollo#90ODBCTestUser";

CString Setting(const char* section, const char* key, const char* fallback)
{
    CString v = GetLoginSetting(section, key);
    return v.IsEmpty() ? CString(fallback) : v;
}

CString IpErrorText(int code)
{
    CString s;
    const char* text = code == 11010 ? "Request timed out." : code == 11050 ? "General failure." : NULL;
    if (text)
        s.Format("%s(%d)", text, code);
    else
        s.Format("エラーNo. %d", code);
    return s;
}

// A database error that the check does not handle itself leaves the check
// as the framework's database exception.
[[noreturn]] void ThrowDb(const dbms::Error& err)
{
    CDBException* e = new CDBException(err.rc);
    e->m_strError = err.diag.message.c_str();
    if (!e->m_strError.IsEmpty() && e->m_strError.Right(1) != "\n") e->m_strError += "\n";
    e->m_strSqlState = err.diag.state.c_str();
    e->m_nNativeError = err.diag.native;
    e->m_strStateNativeOrigin.Format("State:%s,Native:%d,Origin:[unixODBC]\n", err.diag.state.c_str(),
                                     err.diag.native);
    throw e;
}

// The platform's text for a Win32 code, empty when it has none.
CString SystemText(int code)
{
    const char* text = win::SystemMessageText((DWORD)code);
    return text ? text : "";
}

const char kNoLoginText[] =
    "サーバーに接続するログインがこのコンピュータにありません。\n"
    "「サーバー接続情報」でユーザー名とパスワードを登録してください。";

}  // namespace

CLinkChecks::Login CLinkChecks::ChooseLogin()
{
    Login l;
    // The administrator login is present on the server only.
    if (GetAdminLogin(l.user, l.password)) {
        l.kind = Login::Admin;
        return l;
    }
    l.user.Empty();
    l.password.Empty();
    // A workstation: the user's own login as the server connection stored
    // it, with the password the user asked to keep (or typed in this
    // process); else the entry login, which may only ask the server about
    // logins.
    // A login typed in the server connection dialog comes first.
    if (!CClientUserDlg::s_strUser.IsEmpty() && !CClientUserDlg::s_strPasswd.IsEmpty()) {
        l.kind = Login::Own;
        l.user = CClientUserDlg::s_strUser;
        l.password = CClientUserDlg::s_strPasswd;
        return l;
    }
    CClientUserDlg stored;
    CString name = GetClientLoginName(), password;
    if (!name.IsEmpty() && stored.GetPasswdReg(password) == ERROR_SUCCESS && !password.IsEmpty()) {
        l.kind = Login::Own;
        l.user = name;
        l.password = password;
        return l;
    }
    if (GetEntryLogin(l.user, l.password)) {
        l.kind = Login::Entry;
        return l;
    }
    l.user.Empty();
    l.password.Empty();
    return l;
}

void CLinkChecks::TakeHandedLogin()
{
    char user[256] = "", password[256] = "";
    DWORD u = GetEnvironmentVariable("NX_CHECK_USER", user, sizeof user);
    DWORD p = GetEnvironmentVariable("NX_CHECK_PASSWORD", password, sizeof password);
    if (u > 0 && u < sizeof user && p > 0 && p < sizeof password) {
        CClientUserDlg::s_strUser = user;
        CClientUserDlg::s_strPasswd = password;
    }
    memset(password, 0, sizeof password);
    // Nothing this program starts inherits them.
    SetEnvironmentVariable("NX_CHECK_USER", NULL);
    SetEnvironmentVariable("NX_CHECK_PASSWORD", NULL);
}

int CLinkChecks::Ping(const CString& computer, const CString& address, CString& text)
{
    text.Empty();
    std::string target = (LPCTSTR)address;
    if (address.IsEmpty() || address == "0.0.0.0") {
        CString name = computer;
        if (name.Left(3) == " - ") name = name.Mid(3);
        if (!net::ResolveHost((LPCTSTR)name, target)) {
            text = "HOSTの情報が取得できませんでした。";
            return 0;
        }
    } else if (target == "127.0.0.1") {
        // The computer's name was looked up to the loopback address: it
        // has no network.
        text = "ネットワークに接続されていない可能性があります。\nネットワークケーブルの接続状態などを確認してください。";
        return 0;
    }
    Progress(0);
    int rtt = 0, ttl = 0;
    int status = net::Ping(target, 5000, rtt, nullptr, &ttl);
    if (status == 0) {
        text.Format(LINKPROBE_OK_TEXT "\nRTT: %d ms\nTTL: %d", rtt, ttl);
        Progress(100);
        return 1;
    }
    text.Format("エラーが発生しました。\n%s\n", (LPCTSTR)IpErrorText(status));
    return 0;
}

int CLinkChecks::SetTestDsn(const CString& server, const char* dsn)
{
    std::vector<std::string> attrs = {
        std::string("Servername=") + (LPCTSTR)server, std::string("SERVER=") + (LPCTSTR)server,
        std::string("Port=") + (LPCTSTR)Setting("server", "port", "5432"),
        std::string("Database=") + (LPCTSTR)Setting("server", "database", server),
        "ConnSettings=SET client_encoding TO 'UTF8'"};
    // The name of the login that checks: the user's own on a workstation.
    Login login = ChooseLogin();
    CString user = login.kind == Login::Entry ? GetClientLoginName() : login.user;
    if (!user.IsEmpty()) attrs.push_back(std::string("LastUser=") + (LPCTSTR)user);
    Progress(10);
    dbms::RemoveDataSource(dsn);
    Progress(30);
    bool ok = dbms::AddDataSource(dsn, (LPCTSTR)Setting("server", "driver", "PostgreSQL ANSI"), attrs);
    Progress(60);
    return ok ? 1 : 0;
}

int CLinkChecks::RemoveTestDsn(const char* dsn)
{
    return dbms::RemoveDataSource(dsn) ? 1 : 0;
}

int CLinkChecks::TestOdbcConnect(const char* dsn, const CString& user, const CString& password, CString& error)
{
    CString connect = dbms::DataSourceConnect(dsn, (LPCTSTR)user, (LPCTSTR)password).c_str();
    if (connect.IsEmpty()) return 0;
    Progress(70);
    CDatabase db;
    try {
        if (db.OpenEx(connect, CDatabase::noOdbcDialog)) {
            db.Close();
            Progress(90);
            return 1;
        }
    } catch (CDBException* e) {
        error.Format("エラーのためデータベースに接続できませんでした。\n\n[理由]\n%s%s", (LPCTSTR)e->m_strError,
                     (LPCTSTR)e->m_strStateNativeOrigin);
        e->Delete();
    }
    RemoveTestDsn(dsn);
    Progress(80);
    return 0;
}

int CLinkChecks::Odbc(const CString& computer, CString& text)
{
    text.Empty();
    if (computer.IsEmpty()) return 0;
    if (!SetTestDsn(computer, kTestDsn)) {
        text = "ODBC情報が取得できませんでした。";
        return 0;
    }
    CString error;
    Login login = ChooseLogin();
    if (login.kind == Login::None) {
        text = kNoLoginText;
        RemoveTestDsn(kTestDsn);
        return 0;
    }
    if (TestOdbcConnect(kTestDsn, login.user, login.password, error)) {
        if (RemoveTestDsn(kTestDsn)) {
            Progress(100);
            text = LINKPROBE_OK_TEXT;
            return 1;
        }
        text = "ODBC情報を削除できませんでした。";
        return 0;
    }
    if (!error.IsEmpty()) AfxReportErrorText(error, 0x10);
    text = "ODBC接続ができませんでした。\nサーバーのポートが閉じられている または、MSDEのサービスが動作しているかを確認して下さい。";
    RemoveTestDsn(kTestDsn);
    return 0;
}

// A connection of the administrator login that cannot be opened ends the
// check with the driver's error (CDBException).
void CLinkChecks::OpenAdmin(CDatabase& db)
{
    CString user, pw;
    GetAdminLogin(user, pw);
    OpenAs(db, user, pw);
}

// The test data source goes with the connection that failed.
void CLinkChecks::OpenAs(CDatabase& db, const CString& user, const CString& password)
{
    CString connect = dbms::DataSourceConnect(kTestDsn, (LPCTSTR)user, (LPCTSTR)password).c_str();
    try {
        if (db.OpenEx(connect, CDatabase::noOdbcDialog)) return;
    } catch (CDBException*) {
        RemoveTestDsn(kTestDsn);
        throw;
    }
    RemoveTestDsn(kTestDsn);
    AfxThrowDBException(SQL_ERROR, &db, SQL_NULL_HSTMT);
}

// The test login gets what the programs' logins get: the database's table
// rights, no server administration.
int CLinkChecks::CreateTestLogin(const CString& computer, const CString& login, const CString& password, CString& text)
{
    if (!SetTestDsn(computer, kTestDsn)) {
        text = "ODBC情報が取得できませんでした。";
        return 0;
    }
    CDatabase db;
    OpenAdmin(db);
    Progress(10);
    dbms::Dialect& d = db.GetDialect();
    try {
        d.CreateLogin(db.m_hdbc, (LPCTSTR)login, (LPCTSTR)password);
    } catch (const dbms::Error&) {
        text = "sp_addloginできませんでした。";
        db.Close();
        RemoveTestDsn(kTestDsn);
        return 0;
    }
    Progress(50);
    try {
        d.GrantUser(db.m_hdbc, (LPCTSTR)login);
    } catch (const dbms::Error&) {
        text = "データベースアクセス権限が付与できません。\nデータベースが読み取り専用になっていないか確認して下さい。";
        // A failing undo ends the check with its own error.
        try {
            d.DropLogin(db.m_hdbc, (LPCTSTR)login);
        } catch (const dbms::Error& err) {
            ThrowDb(err);
        }
        db.Close();
        RemoveTestDsn(kTestDsn);
        return 0;
    }
    Progress(80);
    db.Close();
    if (!RemoveTestDsn(kTestDsn)) {
        text = "ODBC情報を削除できませんでした。";
        return 0;
    }
    return 1;
}

int CLinkChecks::DropTestLogin(const CString& computer, const CString& login, CString& text)
{
    if (!SetTestDsn(computer, kTestDsn)) {
        text = "ODBC情報が取得できませんでした。";
        return 0;
    }
    CDatabase db;
    OpenAdmin(db);
    Progress(90);
    try {
        db.GetDialect().DropLogin(db.m_hdbc, (LPCTSTR)login);
    } catch (const dbms::Error&) {
        text = "sp_droploginできませんでした。";
        db.Close();
        RemoveTestDsn(kTestDsn);
        return 0;
    }
    db.Close();
    if (!RemoveTestDsn(kTestDsn)) {
        text = "ODBC情報を削除できませんでした。";
        return 0;
    }
    return 1;
}

int CLinkChecks::Sql(const CString& computer, CString& text)
{
    text.Empty();
    if (computer.IsEmpty()) return 0;
    Login checker = ChooseLogin();
    if (checker.kind == Login::None) {
        text = kNoLoginText;
        return 0;
    }
    if (checker.kind != Login::Admin) return SqlAs(computer, checker, text);
    // The server: a test login is made and dropped again.
    CString login = Setting("test", "login", kTestLogin);
    // A password of its own each time: the login lives only for the check.
    CString password = MakeRandomPassword();
    if (password.IsEmpty()) return 0;
    if (!CreateTestLogin(computer, login, password, text)) return 0;
    if (!DropTestLogin(computer, login, text)) return 0;
    Progress(100);
    text = LINKPROBE_OK_TEXT;
    return 1;
}

// A workstation's SQL check: the user's own login runs a statement on the
// photo database's tables it may read; the entry login, which has no table
// rights, calls the server's registration question. Nothing is created.
int CLinkChecks::SqlAs(const CString& computer, const Login& login, CString& text)
{
    if (!SetTestDsn(computer, kTestDsn)) {
        text = "ODBC情報が取得できませんでした。";
        return 0;
    }
    CDatabase db;
    OpenAs(db, login.user, login.password);
    Progress(40);
    try {
        dbms::QueryValue(db.m_hdbc, login.kind == Login::Own ? "SELECT COUNT(*) FROM dbpath"
                                                             : "SELECT nxlogin.nx_entry_allowed()");
    } catch (const dbms::Error& err) {
        text.Format("サーバーでSQL文を実行できませんでした。\n\n[理由]\n%s", err.diag.message.c_str());
        db.Close();
        RemoveTestDsn(kTestDsn);
        return 0;
    }
    Progress(80);
    db.Close();
    if (!RemoveTestDsn(kTestDsn)) {
        text = "ODBC情報を削除できませんでした。";
        return 0;
    }
    Progress(100);
    text = LINKPROBE_OK_TEXT;
    return 1;
}

int CLinkChecks::Share(const CString& computer, CString& text, CString& shareComputer, CString& shareName)
{
    text.Empty();
    shareComputer.Empty();
    shareName.Empty();
    if (computer.IsEmpty()) return 0;
    if (!SetTestDsn(computer, kTestDsn)) {
        text = "ODBC情報が取得できませんでした。";
        return 0;
    }
    // The data folder is looked up and connected with the administrator
    // login on the server, with the user's own login on a workstation.
    Login login = ChooseLogin();
    if (login.kind != Login::Admin && login.kind != Login::Own) {
        text = kNoLoginText;
        RemoveTestDsn(kTestDsn);
        return 0;
    }
    CString path;
    {
        // The connection and the lookup of the data folder end the check
        // with their own error when they fail.
        CDatabase db;
        OpenAs(db, login.user, login.password);
        Progress(10);
        try {
            auto v = dbms::QueryValue(db.m_hdbc, "SELECT path FROM dbpath");
            if (v) path = v->c_str();
        } catch (const dbms::Error& err) {
            db.Close();
            RemoveTestDsn(kTestDsn);
            ThrowDb(err);
        }
        db.Close();
    }
    if (path.IsEmpty()) {
        text = "SQL-SERVERから情報が取得できませんでした。";
        RemoveTestDsn(kTestDsn);
        return 0;
    }
    if (!RemoveTestDsn(kTestDsn)) {
        text = "ODBC情報が取得できませんでした。";
        return 0;
    }
    Progress(20);
    int slash = path.Find('\\');
    shareComputer = slash >= 0 ? path.Left(slash) : path;
    shareName = slash >= 0 ? path.Mid(slash + 1) : CString();
    CString unc = "\\\\" + path;
    Progress(40);
    int rc = net::AddConnection((LPCTSTR)unc, (LPCTSTR)login.user, (LPCTSTR)login.password);
    Progress(50);
    if (rc != 0 && rc != 1219) {
        text.Format("エラーNo. %d\n%s", rc, (LPCTSTR)SystemText(rc));
        return 0;
    }
    Progress(60);
    std::string folder = net::MapUncPath((LPCTSTR)unc);
    std::string file = folder + "/TestFile";
    const char content[] = "Norvix";
    bool ok = true;
    FILE* f = fopen(file.c_str(), "w+b");
    Progress(70);
    if (f) {
        size_t written = fwrite(content, 1, strlen(content), f);
        fclose(f);
        Progress(80);
        char buf[256];
        size_t read = 0;
        if ((f = fopen(file.c_str(), "rb"))) {
            read = fread(buf, 1, 255, f);
            fclose(f);
        }
        if (read != written) {
            text = "共有フォルダでファイルの読み込みに失敗しました";
            ok = false;
        }
        unlink(file.c_str());
        Progress(90);
    } else {
        text = "共有フォルダでファイルのアクセスができません";
        ok = false;
    }
    // The connection ends (forced): anything but "not connected" fails.
    rc = net::CancelConnection((LPCTSTR)unc);
    if (rc != 0 && rc != 2250) {
        text = rc == 2401   ? "開いているファイルがあり、fForce が FALSE です。"
               : rc == 2404 ? "指定したデバイスがアクティブなプロセスによって使用中のため、切断できません。"
               : rc == 1205 ? "恒久的な接続を処理するためのユーザープロファイルを開くことができません。"
               : rc == 1206 ? "ユーザープロファイルの形式が正しくありません。"
               : rc == 1208 ? "ネットワーク固有のエラーが発生しました。"
                            : "";
        ok = false;
    }
    if (!ok) return 0;
    Progress(100);
    text = LINKPROBE_OK_TEXT;
    return 1;
}
