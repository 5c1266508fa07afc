/*
 * Manages the database logins of the system's users: creating them, setting their table rights and
 * passwords, and removing them with their unfiled photos. A user exists in two places, as a server
 * role and as a row with a password hash in USERPASSTABLE, and the functions here work on both.
 * Each operation opens its own connection from the ServerLogin it is given, and database errors
 * mostly end as a 0 or false result, in some cases with a message for the user. AddUserLogin marks
 * the roles it makes with a comment, and RemoveRestoredUsers relies on that mark to tell them from
 * other roles of the server.
 */
#include "ServerUsers.h"

#include <strings.h>

#include <filesystem>

#include "AdminLogin.h"
#include "dblink.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace {

// Rights on these tables follow the word chosen for the user, while those in kOtherTables get a
// fixed set. Both lists end with nullptr, which stops the loops in GrantUserTables.
const char* const kPhotoTables[] = {"CONSTRUCTION", "CABINET", "PICTURE", nullptr};
const char* const kOtherTables[] = {"ENTERPRISE", "ENTMASTER", "MASTER", "DRAFT",     "DRAFTLINK", "DRAFTCAB",
                                    "ALBUM",      "USERTABLE", "COUNTTABLE", "REGTABLE", "INSTITUTION",
                                    "WATERROUTE", nullptr};

// The comment that marks a role as a login of this system's users; only
// marked roles are ever dropped for names read from a database.
const char* const kUserLoginMark = kUserLoginComment;

// Turns a failed connection into a false result, so callers need no try block for it. D() needs an
// open connection, because it picks the dialect from the handle.
struct Conn {
    dbms::Connection c;
    bool Open(const ServerLogin& login)
    {
        try {
            c.Open(ServerConnect(login.database.c_str(), login.user.c_str(), login.password.c_str()));
            return true;
        } catch (const dbms::Error&) {
            return false;
        }
    }
    dbms::Dialect& D() { return dbms::Dialect::For(c.Handle()); }
};

}  // namespace

// The bits 0x21 are set whatever the arguments. Add and update without remove give 0x21 | 0x02 |
// 0x08 = 0x2B; all three give 0x2F.
int RightsWord(bool add, bool update, bool remove)
{
    return 0x21 | (add ? 0x02 : 0) | (update ? 0x08 : 0) | (remove ? 0x04 : 0);
}

// Reads back the three optional bits of RightsWord: 0x2B shows a circle for add and update and a
// cross for remove.
void RightsMarks(int word, CString& add, CString& update, CString& remove)
{
    auto mark = [word](int bit) { return CString(word & bit ? "  ○  " : "  ×  "); };
    add = mark(0x02);
    update = mark(0x08);
    remove = mark(0x04);
}

// Can be repeated: a login that already exists gets the given password instead of an error.
// CREATEROLE lets it create roles itself, which AddUserLogin needs of the admin it connects as.
int AddAdminLogin(const ServerLogin& sa, const CString& login, const CString& password)
{
    Conn db;
    if (!db.Open(sa)) return 0;
    try {
        if (!db.D().LoginExists(db.c.Handle(), (LPCTSTR)login)) db.D().CreateLogin(db.c.Handle(), (LPCTSTR)login, (LPCTSTR)password);
        else db.D().ChangePassword(db.c.Handle(), (LPCTSTR)login, (LPCTSTR)password);
        dbms::Stmt(db.c.Handle()).Exec("ALTER ROLE " + dbms::Dialect::QuoteExact((LPCTSTR)login) + " CREATEROLE");
        db.D().GrantUser(db.c.Handle(), (LPCTSTR)login);
    } catch (const dbms::Error&) {
        return 0;
    }
    return 1;
}

// Sets the rights on every table the programs use. A word of 0 is passed on as 0 for each of them.
// The result is 1 only if every grant succeeded.
int GrantUserTables(const ServerLogin& sa, const CString& login, int word)
{
    Conn db;
    if (!db.Open(sa)) return 0;
    dbms::Dialect& d = db.D();
    std::string name = (LPCTSTR)login;
    bool ok = true;
    // A failed grant is remembered in ok but does not stop the others.
    auto grant = [&](const char* table, int rights) {
        try {
            d.GrantTable(db.c.Handle(), table, name, rights);
        } catch (const dbms::Error&) {
            ok = false;
        }
    };
    // The rights are this login's own: a client-registered login leaves the
    // client users' group, whose rights would otherwise add to them.
    CString group = GetClientGroup();
    // The group is looked up first because REVOKE fails on a role that does not exist.
    if (!group.IsEmpty() && d.LoginExists(db.c.Handle(), (LPCTSTR)group))
        dbms::Stmt(db.c.Handle()).TryExec("REVOKE " + dbms::Dialect::QuoteExact((LPCTSTR)group) + " FROM " + dbms::Dialect::QuoteExact((LPCTSTR)login));
    for (const char* const* t = kPhotoTables; *t; ++t) grant(*t, word);
    // A word of 0 grants nothing at all.
    int other = word ? 63 : 0;
    for (const char* const* t = kOtherTables; *t; ++t) grant(*t, other);
    // The operation log: entries are added and counted by every program.
    grant("LOGTABLE", word ? (dbms::RightSelect | dbms::RightInsert) : 0);
    // The programs count their log entries in dbpath; the rest of the row
    // (whether clients may register, the data folder) is the server
    // utility's.
    grant("dbpath", word ? dbms::RightSelect : 0);
    if (word)
        try {
            // A column grant: the login can update logcnt, while the other columns of dbpath stay
            // read-only for it.
            dbms::Stmt(db.c.Handle()).Exec("GRANT UPDATE (logcnt) ON dbpath TO " + dbms::Dialect::QuoteExact((LPCTSTR)login));
        } catch (const dbms::Error&) {
            ok = false;
        }
    // The password hashes are not for user logins, whatever the word.
    grant("USERPASSTABLE", 0);
    return ok ? 1 : 0;
}

// Returns 0 only when the connection fails. If the rights cannot be read, word stays 0 and the
// result is still 1.
int GetTablePermission(const ServerLogin& admin, const CString& table, const CString& login, int& word)
{
    word = 0;
    Conn db;
    if (!db.Open(admin)) return 0;
    try {
        word = db.D().TableRights(db.c.Handle(), (LPCTSTR)login, (LPCTSTR)table);
    } catch (const dbms::Error&) {
    }
    return 1;
}

// Creates the role as admin, then marks it, grants its tables as sa and records its hash. A
// failure after the role was made drops it again, so no role is left without its row.
int AddUserLogin(const ServerLogin& admin, const ServerLogin& sa, const CString& login, const CString& password,
                 int word, CString* message)
{
    Conn db;
    if (!db.Open(admin)) {
        if (message) *message = "データベースに接続できません。";
        return 0;
    }
    dbms::Dialect& d = db.D();
    try {
        // This has a try block of its own: when the name is already taken, the existing role must
        // not reach the cleanup below, which would drop it.
        d.CreateLogin(db.c.Handle(), (LPCTSTR)login, (LPCTSTR)password);
    } catch (const dbms::Error& e) {
        if (message) *message = CString("ユーザーを追加できませんでした。\n") + e.what();
        return 0;
    }
    CString hash = HashPassword(password);
    try {
        // An empty hash means hashing failed; throwing sends it through the same cleanup as a
        // database error.
        if (hash.IsEmpty()) throw dbms::Error(SQL_ERROR, dbms::Diag());
        dbms::Stmt st(db.c.Handle());
        // Connecting to the database stays with PUBLIC's right; the login
        // gets no server role.
        st.Exec("COMMENT ON ROLE " + dbms::Dialect::QuoteExact((LPCTSTR)login) + " IS '" + kUserLoginMark + "'");
        if (!GrantUserTables(sa, login, word)) throw dbms::Error(SQL_ERROR, dbms::Diag());
        // A row left from an earlier login of the same name would otherwise stand beside the new
        // one.
        st.Exec("DELETE FROM USERPASSTABLE WHERE USER_NAME = ?", {(LPCTSTR)login});
        st.Exec(dbms::TranslateSql(d.GetEngine(), "INSERT INTO USERPASSTABLE (USER_TYPE, USER_NO, USER_NAME, "
                                                  "USER_PASSWD) VALUES ('SQL', 0, ?, ?)"),
                {(LPCTSTR)login, (LPCTSTR)hash});
    } catch (const dbms::Error& e) {
        // The cleanup connects as sa, and its own errors are swallowed so that the message reports
        // the first failure.
        Conn owner;
        if (owner.Open(sa)) {
            try {
                owner.D().DropLogin(owner.c.Handle(), (LPCTSTR)login);
            } catch (const dbms::Error&) {
            }
        }
        if (message) *message = CString("ユーザーを追加できませんでした。\n") + e.what();
        return 0;
    }
    return 1;
}

// Changes the role's password and the stored hash together. The old password is compared with the
// stored hash, so a login without a row has nothing to compare and gets its row here.
int ChangeUserPassword(const ServerLogin& admin, const CString& login, const CString& oldPassword,
                       const CString& newPassword, CString* message)
{
    Conn db;
    if (!db.Open(admin)) {
        if (message) *message = "システムに致命的なエラーが発生しました。\nパスワードが取得できません。";
        return 0;
    }
    try {
        auto stored = dbms::QueryValue(db.c.Handle(), "SELECT USER_PASSWD FROM USERPASSTABLE WHERE USER_NAME = ?",
                                       {(LPCTSTR)login});
        if (stored && CheckPassword(stored->c_str(), oldPassword) == kPasswordWrong) {
            if (message) *message = "現在のパスワードが違います。";
            return 0;
        }
        // Hashed before anything is changed, so a failure here leaves both the role and the row as
        // they were.
        CString hash = HashPassword(newPassword);
        if (hash.IsEmpty()) throw dbms::Error(SQL_ERROR, dbms::Diag());
        db.D().ChangePassword(db.c.Handle(), (LPCTSTR)login, (LPCTSTR)newPassword);
        dbms::Stmt st(db.c.Handle());
        if (stored)
            st.Exec("UPDATE USERPASSTABLE SET USER_PASSWD = ? WHERE USER_NAME = ?",
                    {(LPCTSTR)hash, (LPCTSTR)login});
        else
            st.Exec("INSERT INTO USERPASSTABLE (USER_TYPE, USER_NO, USER_NAME, USER_PASSWD) VALUES ('SQL', 0, ?, ?)",
                    {(LPCTSTR)login, (LPCTSTR)hash});
    } catch (const dbms::Error&) {
        if (message) *message = "システムに致命的なエラーが発生しました。\nサーバーのパスワードデータが変更できません。";
        return 0;
    }
    return 1;
}

// Returns 0 for a name with no row in USERPASSTABLE. The row itself stays; AddUserLogin deletes it
// if the name is used again.
int DropUserLogin(const ServerLogin& sa, const CString& login)
{
    Conn db;
    if (!db.Open(sa)) return 0;
    try {
        // Only a login the suite registered is removed.
        if (!dbms::QueryValue(db.c.Handle(), "SELECT USER_NAME FROM USERPASSTABLE WHERE USER_NAME = ?",
                              {(LPCTSTR)login}))
            return 0;
        // A role that is already gone counts as success.
        if (db.D().LoginExists(db.c.Handle(), (LPCTSTR)login)) db.D().DropLogin(db.c.Handle(), (LPCTSTR)login);
    } catch (const dbms::Error&) {
        return 0;
    }
    return 1;
}

// Looks for open sessions of the login whose application name has the suite's prefix, so a session
// from another tool does not count. False also covers a failed connection or query.
bool IsUserRunning(const ServerLogin& admin, const CString& login)
{
    Conn db;
    if (!db.Open(admin)) return false;
    try {
        auto n = dbms::QueryValue(db.c.Handle(),
                                  "SELECT count(*) FROM pg_stat_activity WHERE usename = ? AND "
                                  "application_name LIKE 'Norvix%'",
                                  {(LPCTSTR)login});
        return n && atoi(n->c_str()) > 0;
    } catch (const dbms::Error&) {
        return false;
    }
}

namespace {

// Whether a role of the server is a user login this system made: marked,
// able to log in, and holding none of the server's own powers.
bool IsMarkedUserLogin(SQLHDBC dbc, const std::string& role)
{
    // A role without a comment gives NULL from shobj_description, which equals nothing, so it is
    // not counted.
    auto marked = dbms::QueryValue(dbc,
                                   "SELECT count(*) FROM pg_roles WHERE rolname = ? AND rolcanlogin AND NOT rolsuper "
                                   "AND NOT rolcreaterole AND NOT rolcreatedb AND NOT rolreplication AND "
                                   "NOT rolbypassrls AND shobj_description(oid, 'pg_authid') = ?",
                                   {role, kUserLoginMark});
    return marked && atoi(marked->c_str()) > 0;
}

}  // namespace

// Drops the server roles named in USERPASSTABLE, except the administrator, dbo and sa. Names
// skipped by the checks do not count as failures. One failed drop makes the result 0, but the
// remaining names are still tried.
int RemoveRestoredUsers(const ServerLogin& sa, const CString& adminLogin, std::vector<std::string>* dropped)
{
    Conn db;
    if (!db.Open(sa)) return 0;
    std::vector<std::string> names;
    try {
        dbms::Stmt st(db.c.Handle());
        // All names are read before the first role is dropped, so no drop runs while this query is
        // being fetched.
        st.Query("SELECT USER_NAME FROM USERPASSTABLE");
        while (st.Fetch()) names.push_back(st.Text(1));
    } catch (const dbms::Error&) {
        return 0;
    }
    int ok = 1;
    for (const auto& name : names) {
        if (name.empty() || strcasecmp(name.c_str(), adminLogin) == 0 || strcasecmp(name.c_str(), "dbo") == 0 ||
            name == sa.user)
            continue;
        try {
            // A name from the restored database reaches DROP ROLE only when
            // it is a user login of this system; other roles stay.
            if (!IsMarkedUserLogin(db.c.Handle(), name)) continue;
            db.D().DropLogin(db.c.Handle(), name);
            if (dropped) dropped->push_back(name);
        } catch (const dbms::Error&) {
            ok = 0;
        }
    }
    return ok;
}

// Deletes the user's unfiled photos: first the files, then their rows and boxes. The paths are
// stored only in the rows, so they must be read before the rows go. False means a database
// failure; a file that cannot be deleted does not change the result. Without a data folder only
// the rows are removed.
bool DeleteUserPhotos(const ServerLogin& sa, const CString& account, const std::string& dataFolder,
                      int* deletedFiles)
{
    namespace fs = std::filesystem;
    if (deletedFiles) *deletedFiles = 0;
    // The login is the account without this computer's domain.
    CString login = account;
    // "PC1\sato" gives "sato"; an account without a backslash is used whole.
    int slash = login.ReverseFind('\\');
    if (slash >= 0) login = login.Mid(slash + 1);
    Conn db;
    if (!db.Open(sa)) return false;
    std::error_code ec;
    // Resolved like the file paths below, so that the two can be compared. If resolving fails, ec
    // makes the file loop be skipped.
    fs::path root = dataFolder.empty() ? fs::path() : fs::weakly_canonical(fs::path(dataFolder), ec);
    std::vector<std::string> paths;
    std::vector<long long> boxes;
    try {
        dbms::Stmt st(db.c.Handle());
        st.Query("SELECT PIC_SAVEPATH, CAB_RECNO FROM PICTURE WHERE CON_RECNO = -1 AND 登録ユーザ = ?", {(LPCTSTR)login});
        while (st.Fetch()) {
            paths.push_back(st.Text(1));
            boxes.push_back(st.Int(2));
        }
    } catch (const dbms::Error&) {
        return false;
    }
    // Only files inside the data folder are deleted: a stored path must
    // begin with the folder's key, and what it names must lie under the
    // folder after links and ".." are resolved.
    if (!root.empty() && !ec)
        for (const auto& stored : paths) {
            // The key is five characters long and matches in either case; a path with nothing
            // after it names no file.
            if (stored.size() <= 5 || strncasecmp(stored.c_str(), "%Pic%", 5) != 0) continue;
            // With root /data, "%Pic%\2020\a.jpg" becomes "2020/a.jpg" and then /data/2020/a.jpg.
            // Leading slashes have to go because joining an absolute path would replace the root.
            std::string rest = stored.substr(5);
            for (char& c : rest)
                if (c == '\\') c = '/';
            while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
            std::error_code fec;
            fs::path file = fs::weakly_canonical(root / dbms::ToUtf8(rest.c_str()), fec);
            if (fec) continue;
            // "%Pic%\..\x" resolves to /x under root /data, and its relative path "../x" is
            // refused. "." would be the data folder itself.
            auto rel = file.lexically_relative(root);
            if (rel.empty() || *rel.begin() == ".." || rel == ".") continue;
            // Folders are left alone, and only a file actually removed is counted.
            if (fs::is_regular_file(fs::symlink_status(file, fec)) && fs::remove(file, fec) && deletedFiles)
                ++*deletedFiles;
        }
    try {
        dbms::Stmt st(db.c.Handle());
        st.Exec("DELETE FROM PICTURE WHERE CON_RECNO = -1 AND 登録ユーザ = ?", {(LPCTSTR)login});
        // The user's boxes: by their user column where the table has one,
        // else the unfiled boxes this left empty.
        dbms::Stmt byUser(db.c.Handle());
        byUser.TryExec("DELETE FROM CABINET WHERE CON_RECNO = -1 AND 更新ユーザ = ?", {(LPCTSTR)login});
        // The list holds one entry per photo, so a box can come up several times; repeats find
        // nothing to delete. NOT EXISTS keeps a box that still holds photos of other users.
        for (long long box : boxes)
            st.Exec("DELETE FROM CABINET WHERE CON_RECNO = -1 AND CAB_RECNO = ? AND NOT EXISTS "
                    "(SELECT 1 FROM PICTURE WHERE PICTURE.CAB_RECNO = CABINET.CAB_RECNO)",
                    {box});
    } catch (const dbms::Error&) {
        return false;
    }
    return true;
}
