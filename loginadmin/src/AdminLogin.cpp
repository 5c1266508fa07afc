#include "AdminLogin.h"
#include "LaneGuards.h"
#include "EntryKey.h"
#include "PasswordHash.h"
#include "win/savefile.h"

#include <dlfcn.h>
#include <errno.h>
#include <grp.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace {

// Any object of this library tells dladdr which file the library is.
const int s_anchor = 0;

std::string ProgramFolder()
{
    Dl_info info;
    if (dladdr(&s_anchor, &info) && info.dli_fname) {
        std::string p = info.dli_fname;
        size_t slash = p.rfind('/');
        if (slash != std::string::npos) return p.substr(0, slash);
    }
    return ".";
}

}  // namespace

bool ReadIni(const std::string& path, const char* section, const char* key, std::string& value)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    char line[1024];
    bool in = false, found = false;
    while (!found && fgets(line, sizeof line, f)) {
        std::string l = line;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r' || l.back() == ' ')) l.pop_back();
        size_t b = l.find_first_not_of(' ');
        if (b == std::string::npos || l[b] == '#' || l[b] == ';') continue;
        l = l.substr(b);
        if (l[0] == '[') {
            in = strcasecmp(l.substr(1, l.find(']') - 1).c_str(), section) == 0;
            continue;
        }
        size_t eq = l.find('=');
        if (in && eq != std::string::npos) {
            std::string k = l.substr(0, eq);
            while (!k.empty() && k.back() == ' ') k.pop_back();
            if (strcasecmp(k.c_str(), key) == 0) {
                value = l.substr(eq + 1);
                size_t vb = value.find_first_not_of(' ');
                value = vb == std::string::npos ? std::string() : value.substr(vb);
                found = true;
            }
        }
    }
    fclose(f);
    return found;
}

namespace {

std::string SystemFolder()
{
    const char* sys = getenv("NX_SYSTEM_CONFIG_DIR");
    return sys && *sys ? sys : "/etc/nxsuite";
}

std::string SecretPath() { return SystemFolder() + "/loginadmin.secret"; }

// The group that may read the administrator password besides its owner
// ([admin] group); none when not set or unknown.
bool SecretGroup(gid_t& gid)
{
    std::string name;
    if (!ReadIni(SystemFolder() + "/loginadmin.ini", "admin", "group", name) || name.empty()) return false;
    struct group* g = getgrnam(name.c_str());
    if (!g) return false;
    gid = g->gr_gid;
    return true;
}

// A file that may keep a secret: a regular file of this user or root that
// others may not read.
bool IsPrivateFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_uid == geteuid() || st.st_uid == 0) &&
           (st.st_mode & 007) == 0;
}

std::string EntryPath() { return SystemFolder() + "/loginadmin.entry"; }

}  // namespace

CString GetLoginSetting(const char* section, const char* key)
{
    std::string value;
    if (ReadIni(SystemFolder() + "/loginadmin.ini", section, key, value)) return value.c_str();
    if (ReadIni(ProgramFolder() + "/loginadmin.ini", section, key, value)) return value.c_str();
    return CString();
}

BOOL GetAdminLogin(CString& user, CString& password)
{
    user = GetLoginSetting("admin", "user");
    password.Empty();
    if (user.IsEmpty()) return FALSE;
    // The password the server set-up made, in a file that only its owner
    // (and the administrators' group) may read; else a password the site
    // put into its own settings file. The installed file holds none.
    std::string value;
    std::string secret = SecretPath();
    if (IsPrivateFile(secret) && ReadIni(secret, "admin", "password", value) && !value.empty()) {
        password = value.c_str();
        return TRUE;
    }
    // A password the site put into its settings file counts only while that
    // file is as private as the password file.
    std::string ini = SystemFolder() + "/loginadmin.ini";
    if (IsPrivateFile(ini) && ReadIni(ini, "admin", "password", value) && !value.empty()) {
        password = value.c_str();
        return TRUE;
    }
    return FALSE;
}

CString AdminLoginSetupText()
{
    return ("管理者ログインのパスワードが見つかりません（" + SecretPath() +
            "）。\nサーバーを管理するアカウントでサーバーユーティリティを起動し、"
            "「データベースの作成」を実行してください。")
        .c_str();
}

namespace {

// Characters of the alphabet drawn without bias from the system's random
// source; empty when the source fails.
CString RandomText(const char* alphabet, int length)
{
    const unsigned n = (unsigned)strlen(alphabet);
    std::string out;
    while ((int)out.size() < length) {
        unsigned char buf[64];
        ssize_t got = getrandom(buf, sizeof buf, 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            return CString();
        }
        for (ssize_t i = 0; i < got && (int)out.size() < length; ++i)
            if (buf[i] < 256 - 256 % n) out += alphabet[buf[i] % n];
    }
    return out.c_str();
}

}  // namespace

CString MakeRandomPassword(int length)
{
    // Letters and digits only.
    return RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", length);
}

CString MakeEntryPassword() { return RandomText("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 24); }

BOOL SetAdminPassword(const CString& password)
{
    if (password.IsEmpty() || password.FindOneOf("\r\n") >= 0) return FALSE;
    gid_t gid;
    unsigned group = 0;
    bool hasGroup = SecretGroup(gid);
    if (hasGroup) group = (unsigned)gid;
    std::string text = "[admin]\npassword=" + std::string((LPCTSTR)password) + "\n";
    return win::WritePrivateFile(SecretPath(), text, hasGroup ? &group : nullptr) ? TRUE : FALSE;
}

int CreateServerTables(CDatabase* db, const char* dataFolder, int userEntry)
{
    if (!db || !db->IsOpen()) return 0;
    dbms::Dialect& d = db->GetDialect();
    try {
        dbms::Stmt st(db->m_hdbc);
        st.TryExec("DROP TABLE USERPASSTABLE");
        st.TryExec("DROP TABLE dbpath");
        st.TryExec("DROP TABLE LOGTABLE");
        st.Exec(dbms::TranslateSql(d.GetEngine(),
                                   "CREATE TABLE USERPASSTABLE ([USER_TYPE] " + d.ColumnType(SQL_VARCHAR, 127) +
                                       ",[USER_NO] " + d.ColumnType(SQL_INTEGER, -1) + ",[USER_NAME] " +
                                       d.ColumnType(SQL_VARCHAR, 127) + ",[予備] " + d.ColumnType(SQL_VARCHAR, 255) +
                                       ",[USER_PASSWD] " + d.ColumnType(SQL_VARCHAR, 255) + ")"));
        st.Exec("CREATE TABLE dbpath (path " + d.ColumnType(SQL_VARCHAR, 256) + ", UserEntryFlg " +
                d.ColumnType(SQL_INTEGER, -1) + ", MaxLogCnt " + d.ColumnType(SQL_INTEGER, -1) + ", LogCnt " +
                d.ColumnType(SQL_INTEGER, -1) + ", RefDate " + d.ColumnType(SQL_VARCHAR, 127) + ")");
        st.Exec(dbms::TranslateSql(d.GetEngine(),
                                   "CREATE TABLE LOGTABLE ([NO] " + d.ColumnType(SQL_INTEGER, -1) + ",[USER_NAME] " +
                                       d.ColumnType(SQL_VARCHAR, 127) + ",[COMMAND] " + d.ColumnType(SQL_VARCHAR, 255) +
                                       ",[予備] " + d.ColumnType(SQL_VARCHAR, 255) + ",[DATE] " +
                                       d.ColumnType(SQL_VARCHAR, 127) + ")"));
        st.Exec("INSERT INTO dbpath (path, UserEntryFlg, MaxLogCnt, LogCnt) VALUES (?, ?, 1000, 0)",
                {dataFolder ? dataFolder : "", userEntry});
    } catch (const dbms::Error&) {
        return 0;
    }
    // The new log table gets its guard.
    return InstallLaneGuards(db);
}

BOOL SetPasswordDigest(CDatabase* db, const char* login, const char* password)
{
    if (!db || !db->IsOpen() || !login) return FALSE;
    CString hash = HashPassword(password ? password : "");
    if (hash.IsEmpty()) return FALSE;
    const char* digest = hash;
    try {
        dbms::Stmt st(db->m_hdbc);
        auto found = dbms::QueryValue(db->m_hdbc, "SELECT USER_NAME FROM USERPASSTABLE WHERE USER_NAME = ?", {login});
        if (found && *found == login) {
            st.Exec("UPDATE USERPASSTABLE SET USER_PASSWD = ? WHERE USER_NAME = ?", {digest, login});
        } else {
            st.Exec(dbms::TranslateSql(db->GetDialect().GetEngine(),
                                       "INSERT INTO USERPASSTABLE (USER_TYPE, USER_NO, USER_NAME, [予備], USER_PASSWD) "
                                       "VALUES ('SQL', 0, ?, NULL, ?)"),
                    {login, digest});
        }
    } catch (const dbms::Error&) {
        return FALSE;
    }
    return TRUE;
}

const char* const kUserLoginComment = "photo database user login";

namespace {

// The entry password given in this process while no file keeps one.
CString s_givenEntryPassword;

}  // namespace

BOOL GetEntryLogin(CString& user, CString& password)
{
    user = GetLoginSetting("entry", "user");
    password.Empty();
    if (user.IsEmpty()) return FALSE;
    std::string value;
    if (ReadIni(EntryPath(), "entry", "password", value) && !value.empty()) {
        password = value.c_str();
        return TRUE;
    }
    password = s_givenEntryPassword;
    return password.IsEmpty() ? FALSE : TRUE;
}

BOOL HasEntryPasswordFile()
{
    struct stat st;
    return stat(EntryPath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void UseEntryPassword(const CString& password) { s_givenEntryPassword = password; }

CString EntryPasswordPath() { return EntryPath().c_str(); }

CString FormatEntryKey(const CString& password)
{
    CString key;
    for (int i = 0; i < password.GetLength(); ++i) {
        char c = password[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return CString();
        if (i && i % 4 == 0) key += '-';
        key += c;
    }
    return key;
}

CString ParseEntryKey(const CString& key)
{
    CString password;
    for (int i = 0; i < key.GetLength(); ++i) {
        char c = key[i];
        if (c == '-' || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return CString();
        password += c;
    }
    return password;
}

BOOL SetEntryPassword(const CString& password)
{
    if (password.IsEmpty() || password.FindOneOf("\r\n") >= 0) return FALSE;
    // The suite's users read it; nobody else.
    std::string name = (LPCTSTR)GetLoginSetting("share", "group");
    struct group* g = name.empty() ? nullptr : getgrnam(name.c_str());
    unsigned gid = g ? (unsigned)g->gr_gid : 0;
    std::string text = "[entry]\npassword=" + std::string((LPCTSTR)password) + "\n";
    return win::WritePrivateFile(EntryPath(), text, g ? &gid : nullptr) ? TRUE : FALSE;
}

CString GetClientGroup() { return GetLoginSetting("entry", "group"); }

namespace {

// The server's registration functions. They run with the rights of their
// owner, the administrator login, so that clients need neither its password
// nor rights on the login table: the entry login may only call the first
// four, and a user login may only replace the stored hash of its own
// password. Every name inside is qualified and the search path is fixed,
// so nothing a caller creates is found instead.
const char* const kFunctions[] = {
    // 0: no such login; 1: a login without a row in the login table; 2: a
    // registered login.
    R"SQL(CREATE OR REPLACE FUNCTION nxlogin.nx_login_state(p_login text) RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    IF p_login IS NULL OR octet_length(p_login) NOT BETWEEN 1 AND 63 THEN RETURN 0; END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = p_login) THEN RETURN 0; END IF;
    IF EXISTS (SELECT 1 FROM public.userpasstable WHERE user_name = p_login) THEN RETURN 2; END IF;
    RETURN 1;
END $f$)SQL",
    // 1 when the server utility allows clients to register new logins.
    R"SQL(CREATE OR REPLACE FUNCTION nxlogin.nx_entry_allowed() RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT CASE WHEN (SELECT userentryflg FROM public.dbpath LIMIT 1) = 1 THEN 1 ELSE 0 END
$f$)SQL",
    // A new user login with the client users' rights, its password hash and
    // a log entry: 1 registered, 0 the name is taken, -3 registration is
    // not allowed. Bad arguments raise an error.
    R"SQL(CREATE OR REPLACE FUNCTION nxlogin.nx_register_user(p_login text, p_password text, p_hash text, p_when text)
RETURNS integer LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    IF nxlogin.nx_entry_allowed() <> 1 THEN RETURN -3; END IF;
    IF p_login IS NULL OR octet_length(p_login) NOT BETWEEN 1 AND 63 OR p_login ~ '[[:cntrl:]"'']'
       OR left(lower(p_login), 3) = 'pg_' THEN
        RAISE EXCEPTION 'invalid login name';
    END IF;
    IF p_password IS NULL OR p_password = '' OR p_password ~ '[[:cntrl:]]' THEN
        RAISE EXCEPTION 'invalid password';
    END IF;
    IF p_hash IS NULL OR p_hash !~ '^[$]argon2id[$]v=19[$]m=[0-9]+,t=[0-9]+,p=[0-9]+[$][A-Za-z0-9+/]+[$][A-Za-z0-9+/]+$' THEN
        RAISE EXCEPTION 'invalid password hash';
    END IF;
    IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = p_login) THEN RETURN 0; END IF;
    EXECUTE pg_catalog.format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT PASSWORD %L',
                              p_login, p_password);
    EXECUTE pg_catalog.format('COMMENT ON ROLE %I IS %L', p_login, @MARK@);
    EXECUTE pg_catalog.format('GRANT %I TO %I', @GROUP@, p_login);
    DELETE FROM public.userpasstable WHERE user_name = p_login;
    INSERT INTO public.userpasstable (user_type, user_no, user_name, user_passwd) VALUES ('SQL', 0, p_login, p_hash);
    INSERT INTO public.logtable ("no", user_name, command, "date")
        VALUES ((SELECT COALESCE(MAX("no"), 0) + 1 FROM public.logtable), p_login,
                p_login || 'のユーザーを追加しました。', left(p_when, 127));
    RETURN 1;
END $f$)SQL",
    // Drops a user login that has no row in the login table (a half-made
    // registration) while registration is allowed; 1 dropped, else 0.
    R"SQL(CREATE OR REPLACE FUNCTION nxlogin.nx_unregister_user(p_login text) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    IF nxlogin.nx_entry_allowed() <> 1 OR nxlogin.nx_login_state(p_login) <> 1 THEN RETURN 0; END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = p_login AND rolcanlogin AND NOT rolsuper
                   AND NOT rolcreaterole AND NOT rolcreatedb AND NOT rolreplication AND NOT rolbypassrls
                   AND pg_catalog.shobj_description(oid, 'pg_authid') = @MARK@) THEN
        RETURN 0;
    END IF;
    BEGIN
        EXECUTE pg_catalog.format('DROP ROLE %I', p_login);
    EXCEPTION WHEN OTHERS THEN
        RETURN 0;
    END;
    RETURN 1;
END $f$)SQL",
    // The calling login's own row: 0 none, 1 an old unsalted digest, 2 a
    // current hash.
    R"SQL(CREATE OR REPLACE FUNCTION nxlogin.nx_own_password_state() RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT COALESCE((SELECT CASE WHEN char_length(user_passwd) = 40 AND user_passwd ~ '^[0-9A-Fa-f]+$' THEN 1 ELSE 2 END
                     FROM public.userpasstable WHERE user_name = session_user LIMIT 1), 0)
$f$)SQL",
    // Replaces the calling login's stored hash (after the server accepted
    // its password); the number of rows changed.
    R"SQL(CREATE OR REPLACE FUNCTION nxlogin.nx_set_own_password_hash(p_hash text) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE n integer;
BEGIN
    IF p_hash IS NULL OR p_hash !~ '^[$]argon2id[$]v=19[$]m=[0-9]+,t=[0-9]+,p=[0-9]+[$][A-Za-z0-9+/]+[$][A-Za-z0-9+/]+$' THEN
        RAISE EXCEPTION 'invalid password hash';
    END IF;
    UPDATE public.userpasstable SET user_passwd = p_hash WHERE user_name = session_user;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END $f$)SQL",
};

const char* const kEntryFunctions[] = {"nxlogin.nx_login_state(text)", "nxlogin.nx_entry_allowed()",
                                       "nxlogin.nx_register_user(text, text, text, text)",
                                       "nxlogin.nx_unregister_user(text)"};
const char* const kOwnFunctions[] = {"nxlogin.nx_own_password_state()", "nxlogin.nx_set_own_password_hash(text)"};

// The tables a client user works on, and the rights the client users'
// group holds on them.
struct GroupRight {
    const char* table;
    int rights;
};
const int kAll = dbms::RightSelect | dbms::RightInsert | dbms::RightUpdate | dbms::RightDelete;
const GroupRight kGroupRights[] = {
    {"CONSTRUCTION", kAll}, {"CABINET", kAll},     {"PICTURE", kAll},   {"ENTERPRISE", kAll}, {"ENTMASTER", kAll},
    {"MASTER", kAll},       {"DRAFT", kAll},       {"DRAFTLINK", kAll}, {"DRAFTCAB", kAll},   {"ALBUM", kAll},
    {"USERTABLE", kAll},    {"COUNTTABLE", kAll},  {"REGTABLE", kAll},  {"INSTITUTION", kAll}, {"WATERROUTE", kAll},
    {"LOGTABLE", dbms::RightSelect | dbms::RightInsert}, {"dbpath", dbms::RightSelect},
};

std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

int InstallServerFunctions(CDatabase* db, CDatabase* adminDb, const char* adminLogin, const char* entryPassword,
                           CString* why)
{
    if (!db || !db->IsOpen() || !adminLogin || !*adminLogin) return 0;
    dbms::Dialect& d = db->GetDialect();
    if (d.GetEngine() != dbms::Engine::PostgreSQL) return 1;
    std::string entry = (LPCTSTR)GetLoginSetting("entry", "user");
    std::string group = (LPCTSTR)GetClientGroup();
    if (!adminDb || !adminDb->IsOpen() || entry.empty() || group.empty() || !entryPassword || !*entryPassword) {
        if (why) *why = "no administrator connection, entry login or client group";
        return 0;
    }
    std::string admin = dbms::Dialect::QuoteExact(adminLogin);
    SQLHDBC step = db->m_hdbc;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Exec("BEGIN");
        // The client users' group: no login, the rights of a client user.
        // The administrator login may hand its membership on.
        if (!d.LoginExists(db->m_hdbc, group)) st.Exec("CREATE ROLE " + dbms::Dialect::QuoteExact(group) + " NOLOGIN");
        for (const auto& r : kGroupRights)
            if (!dbms::QueryValue(db->m_hdbc, "SELECT to_regclass(?)", {d.QuoteIdent(r.table)}).value_or("").empty())
                d.GrantTable(db->m_hdbc, r.table, group, r.rights);
        // The programs count their log entries; whether clients may
        // register stays the server utility's.
        st.Exec("GRANT UPDATE (logcnt) ON dbpath TO " + dbms::Dialect::QuoteExact(group));
        st.Exec("GRANT " + dbms::Dialect::QuoteExact(group) + " TO " + admin + " WITH ADMIN OPTION");
        // The entry login: it may connect and call the registration
        // functions, nothing else.
        std::string pw = d.QuoteLiteral(entryPassword);
        if (!d.LoginExists(db->m_hdbc, entry))
            st.Exec("CREATE ROLE " + dbms::Dialect::QuoteExact(entry) + " LOGIN NOINHERIT PASSWORD " + pw);
        else
            st.Exec("ALTER ROLE " + dbms::Dialect::QuoteExact(entry) + " LOGIN NOINHERIT NOCREATEDB NOCREATEROLE PASSWORD " + pw);
        // It connects through PUBLIC's right, as every login: a right of
        // its own would list it among the database's users.
        // What the functions' owner works on, and the schema that holds
        // them: only the administrator login creates anything there.
        for (const char* t : {"USERPASSTABLE", "LOGTABLE", "dbpath"})
            d.GrantTable(db->m_hdbc, t, adminLogin, kAll);
        st.Exec("CREATE SCHEMA IF NOT EXISTS nxlogin");
        st.Exec("REVOKE ALL ON SCHEMA nxlogin FROM PUBLIC");
        st.Exec("GRANT USAGE ON SCHEMA nxlogin TO PUBLIC");
        st.Exec("GRANT USAGE, CREATE ON SCHEMA nxlogin TO " + admin);
        st.Exec("COMMIT");

        // The functions, made by the administrator login, so that they run
        // with its rights.
        step = adminDb->m_hdbc;
        dbms::Stmt at(adminDb->m_hdbc);
        at.Exec("BEGIN");
        for (const char* f : kFunctions)
            at.Exec(Replace(Replace(f, "@MARK@", d.QuoteLiteral(kUserLoginComment)), "@GROUP@", d.QuoteLiteral(group)));
        for (const char* f : kEntryFunctions) {
            at.Exec(std::string("REVOKE ALL ON FUNCTION ") + f + " FROM PUBLIC");
            at.Exec(std::string("GRANT EXECUTE ON FUNCTION ") + f + " TO " + dbms::Dialect::QuoteExact(entry));
        }
        for (const char* f : kOwnFunctions) {
            at.Exec(std::string("REVOKE ALL ON FUNCTION ") + f + " FROM PUBLIC");
            at.Exec(std::string("GRANT EXECUTE ON FUNCTION ") + f + " TO PUBLIC");
        }
        at.Exec("COMMIT");
    } catch (const dbms::Error& e) {
        if (why) *why = e.what();
        dbms::Stmt(step).TryExec("ROLLBACK");
        return 0;
    }
    // What the server refuses a user's login outside the programs' lanes.
    return InstallLaneGuards(db, why);
}
