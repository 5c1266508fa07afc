// The connection class over the engine layer: statements run through one
// statement handle at a time, texts in code page 932.
#include "dblink.h"
#include "win/savefile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "AdminLogin.h"
#include "ClientUser.h"
#include "dbms/connect.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace {

std::string SystemConfigDir()
{
    const char* sys = getenv("NX_SYSTEM_CONFIG_DIR");
    return sys && *sys ? sys : "/etc/nxsuite";
}

CString NowText()
{
    time_t t = time(nullptr);
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[32];
    strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return buf;
}

std::string s_logConnect;
CString s_logUser;

}  // namespace

struct Cdblink::Impl {
    dbms::Connection conn;
    std::unique_ptr<dbms::Stmt> stmt;
};

std::string ServerSettingsFolder() { return SystemConfigDir(); }

CString GetServerSetting(const char* key, const char* fallback)
{
    std::string value;
    if (ReadIni(SystemConfigDir() + "/hostadmin.ini", "server", key, value)) return value.c_str();
    if (ReadIni(win::ProgramFolder() + "/hostadmin.ini", "server", key, value)) return value.c_str();
    return fallback ? fallback : "";
}

BOOL GetSaPassword(CString& password)
{
    std::string path = SystemConfigDir() + "/hostadmin.secret";
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) return FALSE;
    std::string value;
    if (!ReadIni(path, "sa", "password", value)) return FALSE;
    password = value.c_str();
    return TRUE;
}

BOOL SetSaPassword(const CString& password)
{
    if (password.Find('\n') >= 0 || password.Find('\r') >= 0) return FALSE;
    std::string text = "[sa]\npassword=" + std::string((LPCTSTR)password) + "\n";
    return win::WritePrivateFile(SystemConfigDir() + "/hostadmin.secret", text) ? TRUE : FALSE;
}

CString GetServerComputerName()
{
    CString name = GetServerSetting("computer");
    if (!name.IsEmpty()) return name;
    char buf[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = sizeof buf;
    if (!GetComputerName(buf, &size)) return "LOCALHOST";
    return buf;
}


CString ServerDatabaseName(const CString& name)
{
    // The engine keeps names as the layer quotes them: ASCII in lower case.
    CString out = name;
    for (int i = 0; i < out.GetLength(); ++i) {
        unsigned char c = (unsigned char)out[i];
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') out.SetAt(i, (char)(c - 'A' + 'a'));
    }
    return out;
}

std::string ServerConnect(const CString& database, const CString& login, const CString& passwd)
{
    return dbms::ConnectText({{"DRIVER", (LPCTSTR)GetServerSetting("driver", "PostgreSQL ANSI")},
                              {"SERVER", (LPCTSTR)GetServerSetting("host", "localhost")},
                              {"PORT", (LPCTSTR)GetServerSetting("port", "5432")},
                              {"ConnSettings", "SET client_encoding TO 'UTF8'"},
                              {"DATABASE", (LPCTSTR)ServerDatabaseName(database)},
                              {"UID", (LPCTSTR)login},
                              {"PWD", (LPCTSTR)passwd}});
}

Cdblink::Cdblink() : m_p(new Impl) {}

Cdblink::~Cdblink() { CloseDB(); }

int Cdblink::Fail(const std::string& message)
{
    m_strError = message.c_str();
    return -1;
}

int Cdblink::DSNCheck(CString, CString dsn, CString, CString)
{
    if (!dbms::CheckDataSourceName((LPCTSTR)dsn)) return 0;
    return dbms::DataSourceAttribute((LPCTSTR)dsn, "Driver").empty() ? 0 : 1;
}

int Cdblink::SetDSN(int, CString server, CString dsn, CString login, CString, CString database)
{
    if (database.IsEmpty())
        database = login.CompareNoCase("sa") == 0 ? GetServerSetting("maintenance", "postgres") : server;
    // One line of odbc.ini per attribute.
    if (database.FindOneOf("\r\n") >= 0) return 0;
    std::vector<std::string> attrs = {"Servername=" + std::string((LPCTSTR)GetServerSetting("host", "localhost")),
                                      "Port=" + std::string((LPCTSTR)GetServerSetting("port", "5432")),
                                      "Database=" + std::string((LPCTSTR)ServerDatabaseName(database)),
                                      "ConnSettings=SET client_encoding TO 'UTF8'"};
    std::string error;
    if (!dbms::AddDataSource((LPCTSTR)dsn, (LPCTSTR)GetServerSetting("driver", "PostgreSQL ANSI"), attrs, &error)) {
        m_strError = error.c_str();
        return 0;
    }
    return 1;
}

int Cdblink::DeleteDSN(CString, CString dsn)
{
    if (!dbms::CheckDataSourceName((LPCTSTR)dsn)) return 0;
    return dbms::RemoveDataSource((LPCTSTR)dsn) ? 1 : 0;
}

int Cdblink::OpenDB(CString dsn, CString login, CString passwd)
{
    std::string why;
    // The server utility's sources always have a name; the empty one is
    // the local database's.
    if (dsn.IsEmpty() || !dbms::CheckDataSourceName((LPCTSTR)dsn, &why))
        return Fail(why.empty() ? "データソース名が指定されていません。" : why);
    return OpenConnect(dbms::DataSourceConnect((LPCTSTR)dsn, (LPCTSTR)login, (LPCTSTR)passwd));
}

int Cdblink::OpenConnect(const std::string& connect)
{
    CloseDB();
    try {
        m_p->conn.Open(connect);
        try {
            dbms::Dialect::For(m_p->conn.Handle())
                .OnConnect(m_p->conn.Handle(), "HostAdmin", (LPCTSTR)GetServerComputerName(), "");
        } catch (const dbms::Error&) {
        }
    } catch (const dbms::Error& e) {
        m_p->conn.Close();
        return Fail(e.what());
    }
    return 0;
}

BOOL Cdblink::IsOpen() const { return m_p->conn.IsOpen(); }

void Cdblink::CloseDB()
{
    m_p->stmt.reset();
    if (m_p->conn.IsOpen()) {
        try {
            dbms::Dialect::For(m_p->conn.Handle()).OnDisconnect(m_p->conn.Handle());
        } catch (...) {
        }
        m_p->conn.Close();
    }
}

int Cdblink::SelectSQL(CString sql) { return SelectSQL(sql, {}); }

int Cdblink::SelectSQL(const CString& sql, const std::vector<dbms::Param>& params)
{
    m_p->stmt.reset();
    if (!IsOpen()) return Fail("not connected");
    try {
        auto st = std::make_unique<dbms::Stmt>(m_p->conn.Handle());
        st->Query(dbms::TranslateSql(dbms::Dialect::For(m_p->conn.Handle()).GetEngine(), (LPCTSTR)sql), params);
        m_p->stmt = std::move(st);
    } catch (const dbms::Error& e) {
        return Fail(e.what());
    }
    return 0;
}

int Cdblink::NextRec()
{
    if (!m_p->stmt) return 1;
    try {
        return m_p->stmt->Fetch() ? 0 : 1;
    } catch (const dbms::Error& e) {
        Fail(e.what());
        return 1;
    }
}

CString Cdblink::GetValue(int col)
{
    if (!m_p->stmt || col < 1 || col > m_p->stmt->Columns()) return CString();
    try {
        return m_p->stmt->Text(col).c_str();
    } catch (const dbms::Error&) {
        return CString();
    }
}

int Cdblink::ExecSQL(CString sql) { return ExecSQL(sql, {}); }

int Cdblink::ExecSQL(const CString& sql, const std::vector<dbms::Param>& params)
{
    m_p->stmt.reset();
    if (!IsOpen()) return Fail("not connected");
    try {
        dbms::Stmt st(m_p->conn.Handle());
        st.Exec(dbms::TranslateSql(dbms::Dialect::For(m_p->conn.Handle()).GetEngine(), (LPCTSTR)sql), params);
    } catch (const dbms::Error& e) {
        return Fail(e.what());
    }
    return 0;
}

int Cdblink::EnumLoginName(CString)
{
    m_strList.RemoveAll();
    Cdblink own;
    Cdblink* link = this;
    if (!IsOpen()) {
        CString pw;
        GetSaPassword(pw);
        if (own.OpenConnect(ServerConnect(GetServerSetting("maintenance", "postgres"), "sa", pw)) != 0) return 0;
        link = &own;
    }
    try {
        for (const auto& name : dbms::Dialect::For(link->m_p->conn.Handle()).Logins(link->m_p->conn.Handle()))
            m_strList.Add(name.c_str());
    } catch (const dbms::Error& e) {
        m_strError = e.what();
        return 0;
    }
    return 1;
}

int Cdblink::EnumUserName(CString)
{
    m_strList.RemoveAll();
    if (!IsOpen()) return 0;
    try {
        dbms::Stmt st(m_p->conn.Handle());
        if (dbms::Dialect::For(m_p->conn.Handle()).GetEngine() != dbms::Engine::PostgreSQL) return 1;
        st.Query("SELECT DISTINCT grantee FROM information_schema.role_table_grants "
                 "WHERE table_catalog = current_database() AND table_schema = 'public' "
                 "AND grantee <> current_user AND grantee <> 'PUBLIC' "
                 // Logins only: the client users' group holds rights too.
                 "AND grantee IN (SELECT rolname FROM pg_roles WHERE rolcanlogin) ORDER BY 1");
        while (st.Fetch()) m_strList.Add(st.Text(1).c_str());
    } catch (const dbms::Error& e) {
        m_strError = e.what();
        return 0;
    }
    return 1;
}

int Cdblink::GetUserPermission(CString, CString object, CString user, int& perm)
{
    perm = 0;
    if (!IsOpen()) return 0;
    try {
        perm = dbms::Dialect::For(m_p->conn.Handle()).TableRights(m_p->conn.Handle(), (LPCTSTR)user, (LPCTSTR)object);
    } catch (const dbms::Error& e) {
        m_strError = e.what();
        return 0;
    }
    return 1;
}

void Cdblink::SetLogSource(const CString& connect, const CString& user)
{
    s_logConnect = (LPCTSTR)connect;
    s_logUser = user;
}

int Cdblink::SetLogOn(const std::string& connect, const CString& user, const CString& text)
{
    Cdblink own;
    if (own.OpenConnect(connect) != 0) {
        m_strError = own.m_strError;
        return 0;
    }
    SQLHDBC dbc = own.m_p->conn.Handle();
    dbms::Dialect& d = dbms::Dialect::For(dbc);
    try {
        // The next number is taken under the table's lock, so that programs
        // logging at the same moment get numbers of their own.
        // SQLite takes its write lock at the start of the transaction; on
        // the server an advisory lock needs no right on the table.
        d.Begin(dbc);
        dbms::Stmt st(dbc);
        if (d.GetEngine() == dbms::Engine::PostgreSQL) st.Exec("SELECT pg_advisory_xact_lock(20104)");
        st.Exec(dbms::TranslateSql(d.GetEngine(),
                                   "INSERT INTO LOGTABLE ([NO], USER_NAME, COMMAND, [DATE]) "
                                   "VALUES ((SELECT COALESCE(MAX([NO]), 0) + 1 FROM LOGTABLE), ?, ?, ?)"),
                {(LPCTSTR)user, (LPCTSTR)text, (LPCTSTR)NowText()});
        st.TryExec("UPDATE dbpath SET LogCnt = COALESCE(LogCnt, 0) + 1");
        d.Commit(dbc);
    } catch (const dbms::Error& e) {
        try {
            d.Rollback(dbc);
        } catch (...) {
        }
        m_strError = e.what();
        return 0;
    }
    return 1;
}

int Cdblink::SetLog(CString database, CString program, CString text)
{
    CString user, pw;
    if (!GetAdminLogin(user, pw)) return 0;
    return SetLogOn(ServerConnect(database, user, pw), program, text);
}

int Cdblink::SetLog(CString text)
{
    if (!s_logConnect.empty()) return SetLogOn(s_logConnect, s_logUser, text);
    const CString& dsn = CClientUserDlg::s_strDsn;
    const CString& user = CClientUserDlg::s_strUser;
    const CString& pw = CClientUserDlg::s_strPasswd;
    std::string connect = dbms::DataSourceConnect((LPCTSTR)dsn, (LPCTSTR)user, (LPCTSTR)pw);
    if (connect.empty()) return 0;
    return SetLogOn(connect, user, text);
}

int Cdblink::ChkLog(CString server)
{
    CString user, pw;
    if (!GetAdminLogin(user, pw)) return 0;
    Cdblink own;
    if (own.OpenConnect(ServerConnect(server, user, pw)) != 0) return 0;
    if (own.SelectSQL("SELECT MaxLogCnt, LogCnt FROM dbpath") != 0 || own.NextRec() != 0) return 0;
    long max = atol(own.GetValue(1)), count = atol(own.GetValue(2));
    return max > 0 && count >= max ? 1 : 0;
}

int Cdblink::ChkJobLog(CString)
{
    CString pw;
    GetSaPassword(pw);
    Cdblink own;
    if (own.OpenConnect(ServerConnect(GetServerSetting("admindb", "nxhostagent"), "sa", pw)) != 0) return 0;
    if (own.SelectSQL("SELECT result FROM joblog WHERE job = 'BackUp'") != 0 || own.NextRec() != 0) return 0;
    return own.GetValue(1) == "失敗" ? 1 : 0;
}
