#include "dbms/connect.h"
#include "dbms/damage.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "dbms/presence.h"

#include <pwd.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <unordered_map>

namespace dbms {

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Lower-cases the single-byte letters of a code page 932 text; the trail
// byte of a double-byte character (0x40 to 0xFC) may look like a letter
// and is left alone.
std::string AsciiLower(std::string s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = (unsigned char)s[i];
        if (IsLeadByte(c)) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') s[i] = (char)(c - 'A' + 'a');
    }
    return s;
}

std::string AsciiUpper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

std::string Now30()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    localtime_r(&ts.tv_sec, &tm);
    char buf[40];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
             tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, (int)(ts.tv_nsec / 1000000));
    return buf;
}

bool ProcessAlive(long pid)
{
    if (pid <= 0) return false;
    return kill((pid_t)pid, 0) == 0 || errno == EPERM;
}

// ---------------------------------------------------------------- SQLite

// The local database has no server: sessions are rows of a table of the
// database file, written by each connection and removed when it closes;
// a row whose process has ended is not live. Logins and the state signals
// live in tables of the file as well.
class SQLiteDialect : public Dialect {
public:
    Engine GetEngine() const override { return Engine::SQLite; }
    const char* Name() const override { return "SQLite"; }

    std::string ColumnType(short sqlType, int length) const override
    {
        switch (sqlType) {
        case SQL_VARCHAR: return length >= 0 ? "varchar(" + std::to_string(length) + ")" : "varchar";
        case SQL_INTEGER: return "int";
        case SQL_SMALLINT: return "smallint";
        case SQL_LONGVARBINARY: return "blob";
        case SQL_LONGVARCHAR: return "text";
        case SQL_DOUBLE: return "float";
        case SQL_BIT: return "bit";
        case SQL_NUMERIC: return "numeric";
        default: return "text";
        }
    }

    void Ensure(SQLHDBC dbc)
    {
        if (StillEnsured(dbc)) {
            ScrubPasswords(dbc);
            return;
        }
        Stmt st(dbc);
        st.Exec("CREATE TABLE IF NOT EXISTS NX_SESSION (SPID INTEGER PRIMARY KEY, LOGIN_TIME VARCHAR(30), "
                "HOSTNAME VARCHAR(64), PROGRAM VARCHAR(64), LOGINAME VARCHAR(127), PID INTEGER)");
        st.Exec("CREATE TABLE IF NOT EXISTS NX_STATE (NAME VARCHAR(64) PRIMARY KEY, VALUE VARCHAR(64))");
        // PASSWD and RIGHTS are columns of older files: no password is
        // kept, rights are kept per table in NX_RIGHT.
        st.Exec("CREATE TABLE IF NOT EXISTS NX_LOGIN (NAME VARCHAR(127) PRIMARY KEY, PASSWD VARCHAR(255), "
                "RIGHTS INTEGER)");
        if (!QueryValue(dbc, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'NX_RIGHT'")) {
            st.Exec("CREATE TABLE IF NOT EXISTS NX_RIGHT (LOGIN VARCHAR(127), TABLE_NAME VARCHAR(127), "
                    "RIGHTS INTEGER, PRIMARY KEY (LOGIN, TABLE_NAME))");
            // An older file held one set of rights per login, for every table.
            st.Exec("INSERT OR IGNORE INTO NX_RIGHT (LOGIN, TABLE_NAME, RIGHTS) SELECT l.NAME, t.name, l.RIGHTS "
                    "FROM NX_LOGIN l, (SELECT name FROM sqlite_master WHERE type = 'table' AND " +
                    std::string(kUserTables) + ") t WHERE l.RIGHTS <> 0");
        }
        ScrubPasswords(dbc);
        RememberEnsured(dbc);
    }

    // Whether the tables above were made on a connection of this program's
    // own session and the file's schema has not changed since: they are
    // then still there.
    bool StillEnsured(SQLHDBC dbc)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_ensured.count(dbc)) return false;
        }
        auto schema = QueryValue(dbc, "PRAGMA schema_version");
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_ensured.find(dbc);
        return schema && it != m_ensured.end() && it->second == *schema;
    }
    void RememberEnsured(SQLHDBC dbc)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_own.count(dbc)) return;
        }
        auto schema = QueryValue(dbc, "PRAGMA schema_version");
        std::lock_guard<std::mutex> g(m_lock);
        if (schema && m_own.count(dbc))
            m_ensured[dbc] = *schema;
        else
            m_ensured.erase(dbc);
    }

    // Passwords of older files are removed, and their bytes with them.
    void ScrubPasswords(SQLHDBC dbc)
    {
        if (!QueryValue(dbc, "SELECT 1 FROM NX_LOGIN WHERE PASSWD IS NOT NULL")) return;
        Stmt st(dbc);
        st.TryExec("PRAGMA secure_delete = ON");
        st.Exec("UPDATE NX_LOGIN SET PASSWD = NULL WHERE PASSWD IS NOT NULL");
        st.TryExec("PRAGMA secure_delete = OFF");
    }

    void OnConnect(SQLHDBC dbc, const std::string& program, const std::string& host,
                   const std::string& login) override
    {
        Ensure(dbc);
        Stmt st(dbc);
        Begin(dbc);
        try {
            long long spid = 1;
            st.Query("SELECT MAX(SPID) FROM NX_SESSION");
            if (st.Fetch()) spid = st.Int(1, 0) + 1;
            st.Exec("INSERT INTO NX_SESSION (SPID, LOGIN_TIME, HOSTNAME, PROGRAM, LOGINAME, PID) "
                    "VALUES (?, ?, ?, ?, ?, ?)",
                    {spid, Now30(), host, program, login, (long long)getpid()});
            Commit(dbc);
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_own[dbc] = (int)spid;
            }
        } catch (...) {
            Rollback(dbc);
            throw;
        }
        RememberEnsured(dbc);
    }

    void OnDisconnect(SQLHDBC dbc) override
    {
        int spid = 0;
        {
            std::lock_guard<std::mutex> g(m_lock);
            auto it = m_own.find(dbc);
            if (it == m_own.end()) return;
            spid = it->second;
            m_own.erase(it);
            m_ensured.erase(dbc);
        }
        try {
            Stmt st(dbc);
            st.TryExec("DELETE FROM NX_SESSION WHERE SPID = ?", {spid});
        } catch (...) {
        }
    }

    Session OwnSession(SQLHDBC dbc) override
    {
        int spid = 0;
        {
            std::lock_guard<std::mutex> g(m_lock);
            auto it = m_own.find(dbc);
            if (it != m_own.end()) spid = it->second;
        }
        Session s;
        if (!spid) return s;
        Stmt st(dbc);
        st.Query("SELECT SPID, LOGIN_TIME, HOSTNAME, PROGRAM, LOGINAME FROM NX_SESSION WHERE SPID = ?", {spid});
        if (st.Fetch()) s = Read(st);
        return s;
    }

    std::vector<Session> Sessions(SQLHDBC dbc) override
    {
        std::vector<Session> out;
        std::vector<int> dead;
        Stmt st(dbc);
        if (!SQL_SUCCEEDED(st.TryExec("SELECT SPID, LOGIN_TIME, HOSTNAME, PROGRAM, LOGINAME, PID "
                                      "FROM NX_SESSION ORDER BY SPID")))
            return out;
        while (st.Fetch()) {
            Session s = Read(st);
            if (ProcessAlive((long)st.Int(6)))
                out.push_back(s);
            else
                dead.push_back(s.spid);
        }
        for (int spid : dead) st.TryExec("DELETE FROM NX_SESSION WHERE SPID = ?", {spid});
        return out;
    }

    // A session of the file runs while its row is there and its process
    // lives (one computer reaches a local file).
    bool Alive(SQLHDBC dbc, int spid, const std::string& loginTime)
    {
        Stmt st(dbc);
        if (!SQL_SUCCEEDED(st.TryExec("SELECT PID FROM NX_SESSION WHERE SPID = ? AND LOGIN_TIME = ?",
                                      {spid, loginTime})))
            return false;   // no session table: no session was ever listed
        return st.Fetch() && ProcessAlive((long)st.Int(1));
    }

    void Begin(SQLHDBC dbc) override
    {
        Stmt st(dbc);
        st.Exec("BEGIN IMMEDIATE");
    }

    // BEGIN IMMEDIATE already holds the database's write lock.
    void LockTable(SQLHDBC, const std::string&) override {}
    std::string LockTableText(const std::string&) override { return std::string(); }

    std::string State(SQLHDBC dbc, const char* name)
    {
        Ensure(dbc);
        auto v = QueryValue(dbc, "SELECT VALUE FROM NX_STATE WHERE NAME = ?", {name});
        return v ? *v : std::string();
    }
    void SetState(SQLHDBC dbc, const char* name, bool on)
    {
        Ensure(dbc);
        Stmt st(dbc);
        st.Exec("DELETE FROM NX_STATE WHERE NAME = ?", {name});
        if (on) st.Exec("INSERT INTO NX_STATE (NAME, VALUE) VALUES (?, 'on')", {name});
    }
    bool IsReadOnly(SQLHDBC dbc) override { return State(dbc, "read only") == "on"; }
    void SetReadOnly(SQLHDBC dbc, bool on) override { SetState(dbc, "read only", on); }
    bool IsMaintenance(SQLHDBC dbc) override { return State(dbc, "maintenance") == "on"; }
    void SetMaintenance(SQLHDBC dbc, bool on) override { SetState(dbc, "maintenance", on); }

    bool LoginExists(SQLHDBC dbc, const std::string& login) override
    {
        Ensure(dbc);
        return QueryValue(dbc, "SELECT NAME FROM NX_LOGIN WHERE NAME = ?", {login}).has_value();
    }
    // A local file checks no passwords: whoever may open the file may use
    // it. Logins are names that rights are granted to; no password is kept.
    void CreateLogin(SQLHDBC dbc, const std::string& login, const std::string&) override
    {
        Ensure(dbc);
        Stmt st(dbc);
        st.Exec("INSERT INTO NX_LOGIN (NAME, RIGHTS) VALUES (?, 0)", {login});
    }
    void ChangePassword(SQLHDBC dbc, const std::string&, const std::string&) override { Ensure(dbc); }
    void DropLogin(SQLHDBC dbc, const std::string& login) override
    {
        Ensure(dbc);
        Stmt st(dbc);
        st.Exec("DELETE FROM NX_RIGHT WHERE LOGIN = ?", {login});
        st.Exec("DELETE FROM NX_LOGIN WHERE NAME = ?", {login});
    }
    // Read and write on every table of the file.
    void GrantUser(SQLHDBC dbc, const std::string& login) override
    {
        Ensure(dbc);
        RequireLogin(dbc, login);
        Stmt st(dbc);
        st.Exec("INSERT OR REPLACE INTO NX_RIGHT (LOGIN, TABLE_NAME, RIGHTS) SELECT ?, name, ? FROM sqlite_master "
                "WHERE type = 'table' AND " + std::string(kUserTables),
                {login, RightSelect | RightInsert | RightDelete | RightUpdate});
    }
    void GrantTable(SQLHDBC dbc, const std::string& table, const std::string& login, int rights) override
    {
        Ensure(dbc);
        RequireLogin(dbc, login);
        std::string name = TableName(dbc, table);
        if (name.empty()) throw Error(SQL_ERROR, Diag{"42S02", 0, "no such table: " + table});
        Stmt st(dbc);
        st.Exec("DELETE FROM NX_RIGHT WHERE LOGIN = ? AND TABLE_NAME = ?", {login, name});
        rights &= RightSelect | RightInsert | RightDelete | RightUpdate | RightReferences;
        if (rights)
            st.Exec("INSERT INTO NX_RIGHT (LOGIN, TABLE_NAME, RIGHTS) VALUES (?, ?, ?)", {login, name, rights});
    }
    // The file's owner and the logins granted rights on it.
    std::vector<std::string> Logins(SQLHDBC dbc) override
    {
        Ensure(dbc);
        std::vector<std::string> out;
        Stmt st(dbc);
        st.Query("SELECT NAME FROM NX_LOGIN ORDER BY NAME");
        while (st.Fetch()) out.push_back(st.Text(1));
        std::string owner = FileOwner(dbc);
        if (!owner.empty() && std::find(out.begin(), out.end(), owner) == out.end()) {
            out.push_back(owner);
            std::sort(out.begin(), out.end());
        }
        return out;
    }
    // The rights granted to a login on one table. The account that owns
    // the database file is its owner and holds every right on every table,
    // as a database's owner does on a server; any other name that is not a
    // login of the file, or a table that does not exist, has none.
    int TableRights(SQLHDBC dbc, const std::string& login, const std::string& table) override
    {
        Ensure(dbc);
        std::string name = TableName(dbc, table);
        if (name.empty() || login.empty()) return 0;
        if (login == FileOwner(dbc)) return RightSelect | RightInsert | RightDelete | RightUpdate | RightReferences;
        auto v = QueryValue(dbc, "SELECT RIGHTS FROM NX_RIGHT WHERE LOGIN = ? AND TABLE_NAME = ?", {login, name});
        return v ? atoi(v->c_str()) : 0;
    }

    bool DatabaseExists(SQLHDBC, const std::string& name) override { return access(name.c_str(), F_OK) == 0; }
    void CreateDatabase(SQLHDBC, const std::string& name) override
    {
        Connection c;
        c.Open(SQLiteConnect(name));
    }
    void DropDatabase(SQLHDBC, const std::string& name) override { unlink(name.c_str()); }
    std::string CurrentDatabase(SQLHDBC dbc) override
    {
        Stmt st(dbc);
        if (!SQL_SUCCEEDED(st.TryExec("PRAGMA database_list"))) return std::string();
        while (st.Fetch())
            if (st.Text(2) == "main") return st.Text(3);
        return std::string();
    }

private:
    // The tables of the photo database, not this layer's own.
    static constexpr const char* kUserTables = "name NOT LIKE 'NX\\_%' ESCAPE '\\' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";

    // The table's name as the file spells it (names compare without
    // regard to case); empty when there is no such table.
    static std::string TableName(SQLHDBC dbc, const std::string& table)
    {
        return QueryValue(dbc, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                          {table})
            .value_or(std::string());
    }
    void RequireLogin(SQLHDBC dbc, const std::string& login)
    {
        if (!LoginExists(dbc, login)) throw Error(SQL_ERROR, Diag{"42000", 0, "no such login: " + login});
    }
    // The account that owns the main database file.
    std::string FileOwner(SQLHDBC dbc)
    {
        std::string file = CurrentDatabase(dbc);
        struct stat st;
        if (file.empty() || stat(file.c_str(), &st) != 0) return std::string();
        struct passwd pw, *found = nullptr;
        char buf[4096];
        if (getpwuid_r(st.st_uid, &pw, buf, sizeof buf, &found) != 0 || !found) return std::string();
        return FromUtf8(found->pw_name);
    }

    static Session Read(Stmt& st)
    {
        Session s;
        s.spid = (int)st.Int(1);
        s.loginTime = st.Text(2);
        s.host = st.Text(3);
        s.program = st.Text(4);
        s.login = st.Text(5);
        return s;
    }
    std::mutex m_lock;
    std::unordered_map<SQLHDBC, int> m_own;
    // Connections of m_own whose tables were made, with the file's schema
    // version at the time.
    std::unordered_map<SQLHDBC, std::string> m_ensured;
};

// ------------------------------------------------------------ PostgreSQL

// This process's secret: random, made when the process first connects (a
// forked child makes its own), kept in memory only and never written
// anywhere but as the bound value of the registration.
std::string ProcessSecret()
{
    static std::mutex lock;
    static pid_t owner = 0;
    static std::string secret;
    std::lock_guard<std::mutex> g(lock);
    if (owner != getpid() || secret.empty()) {
        unsigned char bytes[32];
        size_t got = 0;
        while (got < sizeof bytes) {
            ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw Error(SQL_ERROR, Diag{"HY000", 0, "no random bytes for the process secret"});
            got += (size_t)n;
        }
        static const char kHex[] = "0123456789abcdef";
        secret.clear();
        for (unsigned char b : bytes) {
            secret += kHex[b >> 4];
            secret += kHex[b & 15];
        }
        owner = getpid();
    }
    return secret;
}

// The server's own session list (pg_stat_activity). The application name
// carries the program and the client's computer, "program@host".
class PostgresDialect : public Dialect {
public:
    Engine GetEngine() const override { return Engine::PostgreSQL; }
    const char* Name() const override { return "PostgreSQL"; }

    std::string ColumnType(short sqlType, int length) const override
    {
        switch (sqlType) {
        case SQL_VARCHAR: return length >= 0 ? "varchar(" + std::to_string(length) + ")" : "varchar";
        case SQL_INTEGER: return "integer";
        case SQL_SMALLINT: return "smallint";
        case SQL_LONGVARBINARY: return "bytea";
        case SQL_LONGVARCHAR: return "text";
        case SQL_DOUBLE: return "double precision";
        case SQL_BIT: return "boolean";
        case SQL_NUMERIC: return "numeric";
        default: return "text";
        }
    }

    void OnConnect(SQLHDBC dbc, const std::string& program, const std::string& host,
                   const std::string&) override
    {
        {
            Stmt st(dbc);
            st.Exec("SET application_name = " + QuoteLiteral(program + "@" + host));
        }
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_known.erase(dbc);
        }
        Session s = OwnSession(dbc);
        RegisterProcess(dbc);
        // What a session is never changes while it lasts: it is asked once.
        std::lock_guard<std::mutex> g(m_lock);
        if (s.spid) m_known[dbc] = s;
    }
    // Every connection of a program registers its process, where the
    // database has the registry: the server then tells this program's
    // sessions from other clients of the same login (its guards let only
    // the holding program change a row it holds). A database in read-only
    // state (a backup runs) takes no registration; the program learns that
    // state right after connecting.
    // The secret goes as a value bound to a statement the server prepares:
    // a driver set to prepare statements itself writes bound values into
    // the statement text, which the server shows to every session of the
    // login and logs with a failure. A driver that cannot be told so gets
    // no registration (the session still writes what it holds itself).
    static void RegisterProcess(SQLHDBC dbc)
    {
        if (QueryValue(dbc, "SELECT to_regprocedure('public.lane_register(text)')").value_or("").empty()) return;
        const SQLINTEGER kServerSidePrepare = 65540;   // the PostgreSQL driver's connection attribute
        SQLULEN onServer = 0;
        if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc, kServerSidePrepare, &onServer, 0, nullptr)) ||
            (!onServer && !SQL_SUCCEEDED(SQLSetConnectAttr(dbc, kServerSidePrepare, (SQLPOINTER)1, 0))))
            return;
        try {
            Stmt st(dbc);
            st.Query("SELECT public.lane_register(?)", {ProcessSecret()});
        } catch (const Error& e) {
            if (!onServer) SQLSetConnectAttr(dbc, kServerSidePrepare, (SQLPOINTER)0, 0);
            if (e.diag.state != "25006") throw;
            return;
        }
        if (!onServer) SQLSetConnectAttr(dbc, kServerSidePrepare, (SQLPOINTER)0, 0);
    }
    void OnDisconnect(SQLHDBC dbc) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_held.erase(dbc);
        m_known.erase(dbc);
    }

    // Liveness that every login can see. The session list shows another
    // role's sessions without their start time (and without the backend
    // type) to a login that is not a superuser, so a connection id cannot
    // be matched against it. Instead each session holds, from the moment it
    // knows its own id until it ends, a session-level advisory lock keyed by
    // that id; the lock table is readable by every login, and the server
    // drops the lock with the session however it ends.
    static long long PresenceKey(int spid, const std::string& loginTime)
    {
        // FNV-1a over the id's parts, folded into the signed key type.
        unsigned long long h = 1469598103934665603ULL;
        std::string text = "nx-session/" + std::to_string(spid) + "/" + loginTime;
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ULL;
        }
        return (long long)h;
    }
    void HoldPresence(SQLHDBC dbc, const Session& s)
    {
        if (!s.spid || s.loginTime.empty()) return;
        long long key = PresenceKey(s.spid, s.loginTime);
        {
            std::lock_guard<std::mutex> g(m_lock);
            auto it = m_held.find(dbc);
            if (it != m_held.end() && it->second == key) return;
        }
        // Never waits: the key is this session's own.
        Stmt st(dbc);
        st.Query("SELECT pg_try_advisory_lock(?)", {key});
        std::lock_guard<std::mutex> g(m_lock);
        m_held[dbc] = key;
    }
    bool Alive(SQLHDBC dbc, int spid, const std::string& loginTime)
    {
        Session own = OwnSession(dbc);
        if (own.spid == spid) return own.loginTime == loginTime;
        if (!spid || loginTime.empty()) return false;
        return QueryValue(dbc,
                          "SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 1 "
                          "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                          "AND ((classid::bigint << 32) | objid::bigint) = ?",
                          {PresenceKey(spid, loginTime)})
            .has_value();
    }

    static const char* SessionColumns()
    {
        return "SELECT pid, to_char(backend_start, 'YYYY-MM-DD HH24:MI:SS.MS'), application_name, usename "
               "FROM pg_stat_activity ";
    }
    static Session Read(Stmt& st)
    {
        Session s;
        s.spid = (int)st.Int(1);
        s.loginTime = st.Text(2);
        std::string app = st.Text(3);
        size_t at = app.rfind('@');
        s.program = at == std::string::npos ? app : app.substr(0, at);
        s.host = at == std::string::npos ? std::string() : app.substr(at + 1);
        s.login = st.Text(4);
        return s;
    }

    // Whoever learns its own id may write it as a lock mark: from then on
    // the session holds its presence lock.
    Session OwnSession(SQLHDBC dbc) override
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            auto it = m_known.find(dbc);
            if (it != m_known.end()) return it->second;
        }
        Session s;
        {
            Stmt st(dbc);
            st.Query(std::string(SessionColumns()) + "WHERE pid = pg_backend_pid()");
            if (st.Fetch()) s = Read(st);
        }
        HoldPresence(dbc, s);
        return s;
    }

    std::vector<Session> Sessions(SQLHDBC dbc) override
    {
        std::vector<Session> out;
        Stmt st(dbc);
        if (!SQL_SUCCEEDED(st.TryExec(std::string(SessionColumns()) +
                                      "WHERE (backend_type = 'client backend' OR backend_type IS NULL) "
                                      "AND datname = current_database() "
                                      "ORDER BY backend_start, pid")))
            return out;
        while (st.Fetch()) out.push_back(Read(st));
        return out;
    }

    void Begin(SQLHDBC dbc) override
    {
        Stmt st(dbc);
        st.Exec("BEGIN");
    }
    void LockTable(SQLHDBC dbc, const std::string& table) override
    {
        Stmt st(dbc);
        st.Exec(LockTableText(table));
    }
    std::string LockTableText(const std::string& table) override
    {
        return "LOCK TABLE " + QuoteIdent(table) + " IN EXCLUSIVE MODE";
    }

    // The two signals are settings of the database itself.
    std::string Setting(SQLHDBC dbc, const char* name)
    {
        Stmt st(dbc);
        st.Query("SELECT unnest(setconfig) FROM pg_db_role_setting s JOIN pg_database d "
                 "ON d.oid = s.setdatabase WHERE d.datname = current_database() AND s.setrole = 0");
        std::string prefix = std::string(name) + "=";
        while (st.Fetch()) {
            std::string v = st.Text(1);
            if (v.compare(0, prefix.size(), prefix) == 0) return v.substr(prefix.size());
        }
        return std::string();
    }
    void SetSetting(SQLHDBC dbc, const char* name, bool on)
    {
        std::string db = CurrentDatabase(dbc);
        Stmt st(dbc);
        if (on)
            st.Exec("ALTER DATABASE " + QuoteIdent(db) + " SET " + name + " = 'on'");
        else
            st.Exec("ALTER DATABASE " + QuoteIdent(db) + " RESET " + name);
    }
    bool IsReadOnly(SQLHDBC dbc) override { return Setting(dbc, "default_transaction_read_only") == "on"; }
    void SetReadOnly(SQLHDBC dbc, bool on) override { SetSetting(dbc, "default_transaction_read_only", on); }
    // The maintenance signal is a row of a small state table: custom
    // database settings need a superuser.
    bool IsMaintenance(SQLHDBC dbc) override
    {
        try {
            return QueryValue(dbc, "SELECT value FROM nx_state WHERE name = 'maintenance'").value_or("") == "on";
        } catch (const Error&) {
            return false;   // no state table: never signalled
        }
    }
    void SetMaintenance(SQLHDBC dbc, bool on) override
    {
        Stmt st(dbc);
        st.Exec("CREATE TABLE IF NOT EXISTS nx_state (name varchar(64) PRIMARY KEY, value varchar(64))");
        st.Exec("DELETE FROM nx_state WHERE name = 'maintenance'");
        if (on) st.Exec("INSERT INTO nx_state (name, value) VALUES ('maintenance', 'on')");
    }

    bool LoginExists(SQLHDBC dbc, const std::string& login) override
    {
        return QueryValue(dbc, "SELECT 1 FROM pg_roles WHERE rolname = ?", {login}).has_value();
    }
    // Role statements take no parameters: names and the password pass
    // through the quoting helpers.
    void CreateLogin(SQLHDBC dbc, const std::string& login, const std::string& password) override
    {
        Stmt st(dbc);
        st.Exec("CREATE ROLE " + QuoteExact(login) + " LOGIN PASSWORD " + QuoteLiteral(password));
    }
    void ChangePassword(SQLHDBC dbc, const std::string& login, const std::string& password) override
    {
        Stmt st(dbc);
        st.Exec("ALTER ROLE " + QuoteExact(login) + " PASSWORD " + QuoteLiteral(password));
    }
    void DropLogin(SQLHDBC dbc, const std::string& login) override
    {
        Stmt st(dbc);
        std::string db = CurrentDatabase(dbc);
        st.TryExec("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM " + QuoteExact(login));
        st.TryExec("REVOKE ALL ON SCHEMA public FROM " + QuoteExact(login));
        st.TryExec("REVOKE ALL ON DATABASE " + QuoteIdent(db) + " FROM " + QuoteExact(login));
        st.Exec("DROP ROLE " + QuoteExact(login));
    }
    void GrantUser(SQLHDBC dbc, const std::string& login) override
    {
        Stmt st(dbc);
        std::string db = CurrentDatabase(dbc);
        st.Exec("GRANT CONNECT ON DATABASE " + QuoteIdent(db) + " TO " + QuoteExact(login));
        st.Exec("GRANT USAGE ON SCHEMA public TO " + QuoteExact(login));
        st.Exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + QuoteExact(login));
    }
    void GrantTable(SQLHDBC dbc, const std::string& table, const std::string& login, int rights) override
    {
        Stmt st(dbc);
        st.Exec("REVOKE ALL ON " + QuoteIdent(table) + " FROM " + QuoteExact(login));
        std::string list;
        static const struct { int bit; const char* text; } kRights[] = {
            {RightSelect, " SELECT,"}, {RightInsert, " INSERT,"}, {RightDelete, " DELETE,"},
            {RightUpdate, " UPDATE,"}, {RightReferences, " REFERENCES,"}};
        for (auto& r : kRights)
            if (rights & r.bit) list += r.text;
        if (list.empty()) return;
        list.pop_back();
        st.Exec("GRANT" + list + " ON " + QuoteIdent(table) + " TO " + QuoteExact(login));
    }
    // The logins of this database: its owner and the roles that were
    // granted the connection to it (GrantUser). Every role may connect to
    // every database through PUBLIC, so that right alone says nothing.
    std::vector<std::string> Logins(SQLHDBC dbc) override
    {
        std::vector<std::string> out;
        Stmt st(dbc);
        st.Query("SELECT r.rolname FROM pg_roles r, pg_database d WHERE d.datname = current_database() AND "
                 "r.rolcanlogin AND (r.oid = d.datdba OR r.oid IN (SELECT a.grantee FROM aclexplode(d.datacl) a "
                 "WHERE a.privilege_type = 'CONNECT')) ORDER BY r.rolname");
        while (st.Fetch()) out.push_back(st.Text(1));
        return out;
    }
    int TableRights(SQLHDBC dbc, const std::string& login, const std::string& table) override
    {
        static const struct { const char* priv; int bit; } kRights[] = {
            {"SELECT", RightSelect}, {"INSERT", RightInsert}, {"DELETE", RightDelete},
            {"UPDATE", RightUpdate}, {"REFERENCES", RightReferences}};
        if (!LoginExists(dbc, login)) return 0;
        std::string rel = QuoteIdent(table);
        if (!QueryValue(dbc, "SELECT to_regclass(?)", {rel}).value_or(std::string()).size()) return 0;
        int bits = 0;
        for (auto& r : kRights) {
            auto v = QueryValue(dbc, "SELECT has_table_privilege(?, ?, ?)", {login, rel, r.priv});
            if (v && (*v == "1" || *v == "t" || *v == "true")) bits |= r.bit;
        }
        return bits;
    }

    bool DatabaseExists(SQLHDBC dbc, const std::string& name) override
    {
        return QueryValue(dbc, "SELECT 1 FROM pg_database WHERE datname = ?", {name}).has_value();
    }
    void CreateDatabase(SQLHDBC dbc, const std::string& name) override
    {
        Stmt st(dbc);
        st.Exec("CREATE DATABASE " + QuoteIdent(name) + " ENCODING 'UTF8' TEMPLATE template0");
    }
    void DropDatabase(SQLHDBC dbc, const std::string& name) override
    {
        Stmt st(dbc);
        st.Exec("DROP DATABASE IF EXISTS " + QuoteIdent(name) + " WITH (FORCE)");
    }
    std::string CurrentDatabase(SQLHDBC dbc) override
    {
        return QueryValue(dbc, "SELECT current_database()").value_or(std::string());
    }

private:
    // The presence key each connection of this process holds.
    std::mutex m_lock;
    std::unordered_map<SQLHDBC, long long> m_held;
    // The own session of each connection opened through OnConnect, until
    // OnDisconnect.
    std::unordered_map<SQLHDBC, Session> m_known;
};

std::mutex g_namesLock;
std::unordered_map<std::string, std::string>& Names()
{
    static std::unordered_map<std::string, std::string> names;
    return names;
}

}  // namespace

Dialect& Dialect::Get(Engine engine)
{
    // Never destroyed: a connection closed by a program's global object at
    // exit (after these were first used, so destroyed before it) still ends
    // its session, and its session row does not outlive the program.
    static SQLiteDialect& sqlite = *new SQLiteDialect;
    static PostgresDialect& postgres = *new PostgresDialect;
    return engine == Engine::PostgreSQL ? static_cast<Dialect&>(postgres) : static_cast<Dialect&>(sqlite);
}

Dialect& Dialect::For(SQLHDBC dbc)
{
    char name[256] = {0};
    SQLSMALLINT len = 0;
    SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &len);
    std::string n = AsciiUpper(name);
    return Get(n.find("POSTGRES") != std::string::npos ? Engine::PostgreSQL : Engine::SQLite);
}

bool SessionAlive(SQLHDBC dbc, int spid, const std::string& loginTime)
{
    Dialect& d = Dialect::For(dbc);
    if (d.GetEngine() == Engine::PostgreSQL) return static_cast<PostgresDialect&>(d).Alive(dbc, spid, loginTime);
    return static_cast<SQLiteDialect&>(d).Alive(dbc, spid, loginTime);
}

std::string Dialect::QuoteExact(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string Dialect::QuoteIdent(const std::string& name) const
{
    // PostgreSQL folds unquoted names to lower case; quoting the folded name
    // keeps "[NAME]" and NAME the same column.
    return QuoteExact(GetEngine() == Engine::PostgreSQL ? AsciiLower(name) : name);
}

std::string Dialect::QuoteLiteral(const std::string& text) const
{
    std::string out = "'";
    bool backslash = false;
    for (char c : text) {
        if (c == '\'') out += '\'';
        if (c == '\\') backslash = true;
        if (c == '\0') break;
        out += c;
    }
    out += "'";
    // Literals are standard-conforming on both engines; a backslash is a
    // plain character.
    (void)backslash;
    return out;
}

std::string Dialect::LikeLiteral(const std::string& text, bool prefix, bool suffix) const
{
    std::string p;
    if (prefix) p += '%';
    // Code page 932 trail bytes may be 0x5C ("\") or 0x5F ("_"): skip them.
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && i + 1 < text.size()) {
            p += text[i];
            p += text[++i];
            continue;
        }
        if (c == '%' || c == '_' || c == '\\') p += '\\';
        p += (char)c;
    }
    if (suffix) p += '%';
    return p;
}

void Dialect::Commit(SQLHDBC dbc)
{
    Stmt st(dbc);
    st.Exec("COMMIT");
}

void Dialect::Rollback(SQLHDBC dbc)
{
    Stmt st(dbc);
    st.TryExec("ROLLBACK");
}

std::string TranslateSql(Engine engine, const std::string& sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    for (size_t i = 0; i < sql.size(); ++i) {
        unsigned char c = (unsigned char)sql[i];
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && i + 1 < sql.size()) {
            out += sql[i];
            out += sql[++i];
            continue;
        }
        if (c == '\'') {
            // Copy the literal as it is, doubled quotes included.
            size_t j = i + 1;
            for (; j < sql.size(); ++j) {
                unsigned char d = (unsigned char)sql[j];
                bool l2 = (d >= 0x81 && d <= 0x9F) || (d >= 0xE0 && d <= 0xFC);
                if (l2) { ++j; continue; }
                if (d == '\'') {
                    if (j + 1 < sql.size() && sql[j + 1] == '\'') { ++j; continue; }
                    break;
                }
            }
            out.append(sql, i, j - i + 1);
            i = j;
            continue;
        }
        if (c == '[') {
            size_t j = i + 1;
            for (; j < sql.size(); ++j) {
                unsigned char d = (unsigned char)sql[j];
                bool l2 = (d >= 0x81 && d <= 0x9F) || (d >= 0xE0 && d <= 0xFC);
                if (l2) { ++j; continue; }
                if (d == ']') break;
            }
            if (j < sql.size()) {
                out += Dialect::Get(engine).QuoteIdent(sql.substr(i + 1, j - i - 1));
                i = j;
                continue;
            }
        }
        out += (char)c;
    }
    return out;
}

void RegisterCanonicalName(const char* name)
{
    if (!name) return;
    std::lock_guard<std::mutex> g(g_namesLock);
    Names().emplace(AsciiLower(name), name);
}

std::string CanonicalName(const std::string& name)
{
    std::lock_guard<std::mutex> g(g_namesLock);
    auto it = Names().find(AsciiLower(name));
    return it == Names().end() ? name : it->second;
}

std::string SQLiteConnect(const std::string& path)
{
    // The SQLite driver reads no braces: a path that holds a sign of the
    // connect text goes as a file URI, the signs percent-encoded (other
    // bytes, the path's Japanese letters among them, stay as they are).
    std::string database = path;
    if (path.find_first_of(";{}=%?#") != std::string::npos || path.compare(0, 5, "file:") == 0 ||
        (!path.empty() && (path.front() == ' ' || path.back() == ' '))) {
        static const char hex[] = "0123456789ABCDEF";
        database = "file:";
        for (unsigned char c : path) {
            if (strchr(";{}=%?# ", c)) {
                database += '%';
                database += hex[c >> 4];
                database += hex[c & 15];
            } else {
                database += (char)c;
            }
        }
    }
    // Busy wait of 30 s: clients queue on the database lock instead of failing.
    return "DRIVER={SQLite3};Database=" + database + ";Timeout=30000;SyncPragma=NORMAL";
}

void PrepareConnection(SQLHDBC dbc)
{
    CheckIntact(dbc);
    if (Dialect::For(dbc).GetEngine() != Engine::PostgreSQL) return;
    Stmt st(dbc);
    st.Exec("SET standard_conforming_strings = on");
}

}  // namespace dbms
