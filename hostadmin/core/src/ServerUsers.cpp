#include "ServerUsers.h"

#include "Sha1.h"
#include "dblink.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace {

const char* const kPhotoTables[] = {"CONSTRUCTION", "CABINET", "PICTURE", nullptr};
const char* const kOtherTables[] = {"ENTERPRISE", "ENTMASTER", "MASTER", "DRAFT",     "DRAFTLINK", "DRAFTCAB",
                                    "ALBUM",      "USERTABLE", "COUNTTABLE", "REGTABLE", "INSTITUTION",
                                    "WATERROUTE", nullptr};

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

// A role name quoted as it is (role names keep their case).
std::string RoleName(const CString& login)
{
    std::string out = "\"";
    for (const char* p = login; *p; ++p) {
        if (*p == '"') out += '"';
        out += *p;
    }
    return out + "\"";
}

CString Digest(const CString& password)
{
    char digest[41];
    CSha1().GetHexDigest(password, digest);
    return digest;
}

}  // namespace

int RightsWord(bool add, bool update, bool remove)
{
    return 0x21 | (add ? 0x02 : 0) | (update ? 0x08 : 0) | (remove ? 0x04 : 0);
}

void RightsMarks(int word, CString& add, CString& update, CString& remove)
{
    auto mark = [word](int bit) { return CString(word & bit ? "  ○  " : "  ×  "); };
    add = mark(0x02);
    update = mark(0x08);
    remove = mark(0x04);
}

int AddAdminLogin(const ServerLogin& sa, const CString& login, const CString& password)
{
    Conn db;
    if (!db.Open(sa)) return 0;
    try {
        if (!db.D().LoginExists(db.c.Handle(), (LPCTSTR)login)) db.D().CreateLogin(db.c.Handle(), (LPCTSTR)login, (LPCTSTR)password);
        else db.D().ChangePassword(db.c.Handle(), (LPCTSTR)login, (LPCTSTR)password);
        dbms::Stmt(db.c.Handle()).Exec("ALTER ROLE " + RoleName(login) + " CREATEROLE");
        db.D().GrantUser(db.c.Handle(), (LPCTSTR)login);
    } catch (const dbms::Error&) {
        return 0;
    }
    return 1;
}

int GrantUserTables(const ServerLogin& sa, const CString& login, int word)
{
    Conn db;
    if (!db.Open(sa)) return 0;
    dbms::Dialect& d = db.D();
    std::string name = (LPCTSTR)login;
    bool ok = true;
    auto grant = [&](const char* table, int rights) {
        try {
            d.GrantTable(db.c.Handle(), table, name, rights);
        } catch (const dbms::Error&) {
            ok = false;
        }
    };
    for (const char* const* t = kPhotoTables; *t; ++t) grant(*t, word);
    // A word of 0 grants nothing at all.
    int other = word ? 63 : 0;
    for (const char* const* t = kOtherTables; *t; ++t) grant(*t, other);
    // The operation log: entries are added and counted by every program.
    grant("LOGTABLE", word ? (dbms::RightSelect | dbms::RightInsert) : 0);
    grant("dbpath", word ? (dbms::RightSelect | dbms::RightUpdate) : 0);
    grant("USERPASSTABLE", 0);
    return ok ? 1 : 0;
}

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
        d.CreateLogin(db.c.Handle(), (LPCTSTR)login, (LPCTSTR)password);
    } catch (const dbms::Error& e) {
        if (message) *message = CString("ユーザーを追加できませんでした。\n") + e.what();
        return 0;
    }
    try {
        dbms::Stmt st(db.c.Handle());
        // Connecting to the database stays with PUBLIC's right; the login
        // gets no server role.
        if (!GrantUserTables(sa, login, word)) throw dbms::Error(SQL_ERROR, dbms::Diag());
        st.Exec("DELETE FROM USERPASSTABLE WHERE USER_NAME = ?", {(LPCTSTR)login});
        st.Exec(dbms::TranslateSql(d.GetEngine(), "INSERT INTO USERPASSTABLE (USER_TYPE, USER_NO, USER_NAME, "
                                                  "USER_PASSWD) VALUES ('SQL', 0, ?, ?)"),
                {(LPCTSTR)login, (LPCTSTR)Digest(password)});
    } catch (const dbms::Error& e) {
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
        if (stored && CString(stored->c_str()).CompareNoCase(Digest(oldPassword)) != 0) {
            if (message) *message = "現在のパスワードが違います。";
            return 0;
        }
        db.D().ChangePassword(db.c.Handle(), (LPCTSTR)login, (LPCTSTR)newPassword);
        dbms::Stmt st(db.c.Handle());
        if (stored)
            st.Exec("UPDATE USERPASSTABLE SET USER_PASSWD = ? WHERE USER_NAME = ?",
                    {(LPCTSTR)Digest(newPassword), (LPCTSTR)login});
        else
            st.Exec("INSERT INTO USERPASSTABLE (USER_TYPE, USER_NO, USER_NAME, USER_PASSWD) VALUES ('SQL', 0, ?, ?)",
                    {(LPCTSTR)login, (LPCTSTR)Digest(newPassword)});
    } catch (const dbms::Error&) {
        if (message) *message = "システムに致命的なエラーが発生しました。\nサーバーのパスワードデータが変更できません。";
        return 0;
    }
    return 1;
}

int DropUserLogin(const ServerLogin& sa, const CString& login)
{
    Conn db;
    if (!db.Open(sa)) return 0;
    try {
        // Only a login the suite registered is removed.
        if (!dbms::QueryValue(db.c.Handle(), "SELECT USER_NAME FROM USERPASSTABLE WHERE USER_NAME = ?",
                              {(LPCTSTR)login}))
            return 0;
        if (db.D().LoginExists(db.c.Handle(), (LPCTSTR)login)) db.D().DropLogin(db.c.Handle(), (LPCTSTR)login);
    } catch (const dbms::Error&) {
        return 0;
    }
    return 1;
}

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
