#include "AdminLogin.h"
#include "ClientUser.h"
#include "dbms_testdb.h"
#include "pg_client.h"

#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <string>

#include "run_program.h"
#include <afxtesthook.h>

TEST(Sha1, DigestsAsUpperCaseHex)
{
    struct Case { std::string text; const char* digest; } cases[] = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const auto& c : cases) {
        char out[41];
        CSha1().GetHexDigest(c.text.c_str(), out);
        EXPECT_STREQ(out, c.digest) << c.text.size();
    }
}

// The administrator password is no setting that ships: the server set-up
// makes a random one and keeps it where only the server's administrators
// read it.
TEST(AdminPassword, MadeBySetUpAndReadOnlyFromAPrivateFile)
{
    auto dir = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxadminpw");
    std::filesystem::create_directories(dir);
    setenv("NX_SYSTEM_CONFIG_DIR", dir.c_str(), 1);
    // Only the installed settings: the name, no password.
    CString user, pw;
    EXPECT_FALSE(GetAdminLogin(user, pw));
    EXPECT_EQ(user, "OstrelAdminUser");
    EXPECT_TRUE(pw.IsEmpty());
    EXPECT_NE(AdminLoginSetupText().Find((dir / "loginadmin.secret").c_str()), -1);

    CString made = MakeRandomPassword(), other = MakeRandomPassword();
    EXPECT_EQ(made.GetLength(), 24);
    EXPECT_NE(made, other);
    for (int i = 0; i < made.GetLength(); ++i) EXPECT_TRUE(isalnum((unsigned char)made[i])) << (LPCTSTR)made;

    ASSERT_TRUE(SetAdminPassword(made));
    auto file = dir / "loginadmin.secret";
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(GetAdminLogin(user, pw));
    EXPECT_EQ(pw, made);
    // Readable by the administrators' group: still trusted; by everyone: not.
    chmod(file.c_str(), 0640);
    EXPECT_TRUE(GetAdminLogin(user, pw));
    chmod(file.c_str(), 0644);
    EXPECT_FALSE(GetAdminLogin(user, pw));
    EXPECT_FALSE(SetAdminPassword("two\nlines"));
    // A password put into the site's settings file counts only while that
    // file is private too: a world-readable one is what clients used to get.
    std::filesystem::remove(file);
    auto ini = dir / "loginadmin.ini";
    std::ofstream(ini) << "[admin]\nuser=OstrelAdminUser\npassword=typed_in\n";
    chmod(ini.c_str(), 0644);
    EXPECT_FALSE(GetAdminLogin(user, pw));
    EXPECT_TRUE(pw.IsEmpty());
    chmod(ini.c_str(), 0600);
    EXPECT_TRUE(GetAdminLogin(user, pw));
    EXPECT_EQ(pw, "typed_in");
    unsetenv("NX_SYSTEM_CONFIG_DIR");
    std::filesystem::remove_all(dir);
}

TEST(LoginChars, PasswordsAndUserNames)
{
    struct Case { const char* text; int passwd; int user; } cases[] = {
        {"", 1, 1},           {"Abc_129", 1, 1},   {"ab c", 0, 0},      {"a-b", 0, 0},
        {"a'b", 0, 0},        {"[x]", 0, 0},       {"山田", 0, 1},      {"山田_01", 0, 1},
        {"ｱｲｳ", 0, 0},        {"表示", 0, 1},      {"\x81", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswdCharChk(c.text), c.passwd) << c.text;
        EXPECT_EQ(UserNameCharChk(c.text), c.user) << c.text;
    }
    EXPECT_EQ(PasswdCharChk(nullptr), 0);
    EXPECT_EQ(UserNameCharChk(nullptr), 0);
}

// Stored passwords are salted Argon2id hashes in the standard encoded form;
// old unsalted SHA-1 digests still match once, marked for rewriting.
TEST(PasswordHash, SaltedSlowHashAndOldDigests)
{
    CString a = HashPassword("Secret_1"), b = HashPassword("Secret_1");
    EXPECT_TRUE(std::regex_match((LPCTSTR)a, std::regex(R"(\$argon2id\$v=19\$m=[0-9]+,t=[0-9]+,p=[0-9]+\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43})")))
        << (LPCTSTR)a;
    EXPECT_NE(a, b);  // a salt of its own each time
    EXPECT_TRUE(IsPasswordHash(a));
    char sha1[41];
    CSha1().GetHexDigest("Secret_1", sha1);
    CString lower = CString(sha1);
    lower.MakeLower();
    struct Case { CString stored; const char* password; PasswordMatch match; } cases[] = {
        {a, "Secret_1", kPasswordRight},  {a, "Secret_2", kPasswordWrong},   {a, "", kPasswordWrong},
        {sha1, "Secret_1", kPasswordLegacy}, {lower, "Secret_1", kPasswordLegacy}, {sha1, "secret_1", kPasswordWrong},
        {"", "", kPasswordWrong},          {"plain", "plain", kPasswordWrong},
        {a.Left(a.GetLength() - 1), "Secret_1", kPasswordWrong},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckPassword(c.stored, c.password), c.match) << (LPCTSTR)c.stored;
}

// The reference implementation's command-line tool makes a hash our check
// must accept (and refuse for another password).
TEST(PasswordHash, AcceptsTheReferenceImplementationsHash)
{
    if (access("/usr/bin/argon2", X_OK) != 0) GTEST_SKIP() << "argon2 (the reference tool) is not installed";
    std::string encoded = dbms_testing::RunProgramText(
        {"/bin/sh", "-c", "printf %s 'Pass_word9' | /usr/bin/argon2 saltsaltsalt -id -t 3 -k 4096 -p 1 -l 32 -e"});
    while (!encoded.empty() && encoded.back() == '\n') encoded.pop_back();
    ASSERT_TRUE(IsPasswordHash(encoded.c_str())) << encoded;
    EXPECT_EQ(CheckPassword(encoded.c_str(), "Pass_word9"), kPasswordRight);
    EXPECT_EQ(CheckPassword(encoded.c_str(), "Pass_word8"), kPasswordWrong);
}

// A server database with the photo tables' login table, reached through a
// user data source. On PostgreSQL the database belongs to the server's
// superuser (as the server utility's set-up makes it), the registration
// functions belong to an administrator login of its own, and the client
// knows only the entry login: no administrator password is in its settings.
class LoginServerTest : public testing::TestWithParam<dbms::Engine> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(GetParam());
        m_db = std::make_unique<dbms_testing::TestDatabase>(GetParam());
        m_home = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxlogin");
        std::filesystem::create_directories(m_home);
        setenv("ODBCINI", (m_home / "odbc.ini").c_str(), 1);
        setenv("NX_SYSTEM_CONFIG_DIR", m_home.c_str(), 1);
        CClientUserDlg::s_aDsnAttributes.RemoveAll();
        CClientUserDlg::s_strUser.Empty();
        CClientUserDlg::s_strPasswd.Empty();
        if (GetParam() == dbms::Engine::PostgreSQL) {
            CClientUserDlg::s_strDriver = "PostgreSQL ANSI";
            CClientUserDlg::s_aDsnAttributes.Add((std::string("Port=") + dbms_testing::Env("SUITE_PG_PORT")).c_str());
            CClientUserDlg::s_aDsnAttributes.Add(("Database=" + m_db->Name()).c_str());
            CClientUserDlg::s_aDsnAttributes.Add("ConnSettings=SET client_encoding TO 'UTF8'");
            CClientUserDlg::s_strServer = dbms_testing::Env("SUITE_PG_HOST");
        } else {
            CClientUserDlg::s_strDriver = "SQLite3";
            CClientUserDlg::s_aDsnAttributes.Add(("Database=" + m_db->Name()).c_str());
            CClientUserDlg::s_strServer = "localhost";
        }
        std::ofstream(m_home / "loginadmin.ini") << "[admin]\nuser=" << m_admin << "\n[entry]\nuser=" << m_entry
                                                 << "\ngroup=" << m_group << "\n";
        CClientUserDlg::s_strDsn = dbms_testing::UniqueName("OstrelDB8").c_str();
        ASSERT_EQ(dlg.SetDSN(), 1);
        ASSERT_EQ(dlg.CheckDSN(), 1);
        CDatabase db;
        db.OpenEx(m_db->Connect().c_str(), CDatabase::noOdbcDialog);
        db.ExecuteSQL("CREATE TABLE PICTURE (PIC_RECNO int)");
        ASSERT_EQ(CreateServerTables(&db, "SERVER\\Photo", 1), 1);
        if (GetParam() == dbms::Engine::PostgreSQL) {
            m_adminPw = MakeRandomPassword();
            db.GetDialect().CreateLogin(db.m_hdbc, m_admin, (LPCTSTR)m_adminPw);
            db.ExecuteSQL(("ALTER ROLE \"" + m_admin + "\" CREATEROLE").c_str());
            db.GetDialect().GrantUser(db.m_hdbc, m_admin);
            m_roles = true;
            m_entryPw = MakeRandomPassword();
            CDatabase admin;
            admin.OpenEx(dbms_testing::PgConnect(m_db->Name(), m_admin, (LPCTSTR)m_adminPw).c_str(),
                         CDatabase::noOdbcDialog);
            CString why;
            ASSERT_EQ(InstallServerFunctions(&db, &admin, m_admin.c_str(), m_entryPw, &why), 1) << (LPCTSTR)why;
            // Installing again (an upgrade) keeps everything working.
            ASSERT_EQ(InstallServerFunctions(&db, &admin, m_admin.c_str(), m_entryPw, &why), 1) << (LPCTSTR)why;
            ASSERT_TRUE(SetEntryPassword(m_entryPw));
        }
    }
    void TearDown() override
    {
        if (m_db) {
            if (GetParam() == dbms::Engine::SQLite)
                dlg.DeleteUser2Server(CClientUserDlg::s_strServer, m_user.c_str(), "");
            dlg.DeleteDSN(CClientUserDlg::s_strServer, CClientUserDlg::s_strDsn);
        }
        m_db.reset();
        if (m_roles) {
            dbms::Connection c;
            c.Open(dbms_testing::PgConnect(dbms_testing::Env("SUITE_PG_DB") ? dbms_testing::Env("SUITE_PG_DB")
                                                                              : "postgres"));
            dbms::Stmt st(c.Handle());
            for (const std::string& r : std::vector<std::string>{m_user, m_entry, m_group, m_admin})
                st.TryExec("DROP ROLE IF EXISTS \"" + r + "\"");
        }
        unsetenv("NX_SYSTEM_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }

    // A session of another login: the rows as psql prints them, nothing
    // when refused.
    std::vector<std::string> PsqlAs(const std::string& user, const CString& pw, const std::string& sql)
    {
        return hostadmin_testing::PgQuery(m_db->Name(), sql, user, (LPCTSTR)pw);
    }
    std::string StoredHash()
    {
        auto rows = dbms_testing::ClientQuery(*m_db, "SELECT user_passwd FROM userpasstable WHERE user_name = '" +
                                                         dbms::ToUtf8(m_user.c_str()) + "'");
        return rows.empty() ? std::string() : rows[0];
    }
    void SetStoredHash(const std::string& hash)
    {
        dbms_testing::ClientQuery(*m_db, "UPDATE userpasstable SET user_passwd = '" + hash + "' WHERE user_name = '" +
                                             dbms::ToUtf8(m_user.c_str()) + "'");
    }

    CClientUserDlg dlg;
    std::unique_ptr<dbms_testing::TestDatabase> m_db;
    std::filesystem::path m_home;
    std::string m_user = dbms_testing::UniqueName("山田");
    std::string m_admin = dbms_testing::UniqueName("nxadm"), m_entry = dbms_testing::UniqueName("nxentry"),
                m_group = dbms_testing::UniqueName("nxclients");
    CString m_adminPw, m_entryPw;
    bool m_roles = false;
};

TEST_P(LoginServerTest, RegistersLoginWithHashAndRights)
{
    CString user = m_user.c_str(), pw = "Secret_1";
    CClientUserDlg::s_strUser = user;
    CClientUserDlg::s_strPasswd = pw;
    CString admin, adminPw;
    EXPECT_FALSE(GetAdminLogin(admin, adminPw));  // the client holds no administrator password
    EXPECT_EQ(dlg.UserEntChk(CClientUserDlg::s_strServer), 1);
    EXPECT_EQ(dlg.UserChk2Server(CClientUserDlg::s_strServer, user, pw), -1);
    ASSERT_EQ(dlg.CreateUser2Server(CClientUserDlg::s_strServer, user, pw), 1);
    EXPECT_EQ(dlg.UserChk2Server(CClientUserDlg::s_strServer, user, pw), 0);
    EXPECT_EQ(dlg.UserPasswdChk2Server(CClientUserDlg::s_strServer, user, pw), 1);
    EXPECT_FALSE(CClientUserDlg::s_strStoredHash.IsEmpty());
    EXPECT_EQ(dlg.UserPasswdChk2Server(CClientUserDlg::s_strServer, user, "wrong"), 0);
    EXPECT_FALSE(CClientUserDlg::s_strStoredHash.IsEmpty());  // "password wrong", not "no row"
    // What the login table holds, read by the engine's own client.
    std::string stored = StoredHash();
    EXPECT_TRUE(IsPasswordHash(stored.c_str())) << stored;
    EXPECT_EQ(CheckPassword(stored.c_str(), "Secret_1"), kPasswordRight);

    CDatabase db;
    db.OpenEx(m_db->Connect().c_str(), CDatabase::noOdbcDialog);
    int rights = db.GetDialect().TableRights(db.m_hdbc, m_user, "PICTURE");
    EXPECT_EQ(rights & 0xF, dbms::RightSelect | dbms::RightInsert | dbms::RightDelete | dbms::RightUpdate);
    if (GetParam() == dbms::Engine::PostgreSQL) {
        // The server itself checks the password of the new login.
        EXPECT_EQ(dlg.ConectChkODBC(user, pw), 1);
        EXPECT_EQ(dlg.ConectChkODBC(user, "wrong"), 0);
        // A name that is taken is not registered again.
        EXPECT_EQ(dlg.CreateUser2Server(CClientUserDlg::s_strServer, m_admin.c_str(), "Other_1"), 0);
    } else {
        EXPECT_EQ(dlg.DeleteUser2Server(CClientUserDlg::s_strServer, user, pw), 1);
        EXPECT_EQ(dlg.UserChk2Server(CClientUserDlg::s_strServer, user, pw), -1);
    }
}

// A row written by an older version (unsalted SHA-1) still logs in once and
// is rewritten as a salted hash; a wrong password changes nothing.
TEST_P(LoginServerTest, OldDigestLogsInAndIsRewritten)
{
    CString user = m_user.c_str(), pw = "Secret_1";
    CClientUserDlg::s_strUser = user;
    CClientUserDlg::s_strPasswd = pw;
    ASSERT_EQ(dlg.CreateUser2Server(CClientUserDlg::s_strServer, user, pw), 1);
    char digest[41];
    CSha1().GetHexDigest("Secret_1", digest);
    SetStoredHash(digest);
    ASSERT_EQ(StoredHash(), digest);

    EXPECT_EQ(dlg.UserPasswdChk2Server(CClientUserDlg::s_strServer, user, "Secret_2"), 0);
    EXPECT_EQ(StoredHash(), digest);
    EXPECT_EQ(dlg.UserPasswdChk2Server(CClientUserDlg::s_strServer, user, pw), 1);
    std::string stored = StoredHash();
    EXPECT_TRUE(IsPasswordHash(stored.c_str())) << stored;
    EXPECT_EQ(CheckPassword(stored.c_str(), "Secret_1"), kPasswordRight);
    // And the next login takes the new hash.
    EXPECT_EQ(dlg.UserPasswdChk2Server(CClientUserDlg::s_strServer, user, pw), 1);
    EXPECT_EQ(StoredHash(), stored);
}

TEST_P(LoginServerTest, ServerMayForbidNewLogins)
{
    CDatabase db;
    db.OpenEx(m_db->Connect().c_str(), CDatabase::noOdbcDialog);
    db.ExecuteSQL("UPDATE dbpath SET UserEntryFlg = 0");
    EXPECT_EQ(dlg.UserEntChk(CClientUserDlg::s_strServer), 0);
    if (GetParam() == dbms::Engine::PostgreSQL) {
        // The server refuses it too, whatever a client asks.
        CClientUserDlg::s_strUser = m_user.c_str();
        EXPECT_EQ(dlg.CreateUser2Server(CClientUserDlg::s_strServer, m_user.c_str(), "Secret_1"), 0);
        EXPECT_TRUE(PsqlAs(m_entry, m_entryPw, "SELECT rolname FROM pg_roles WHERE rolname = '" +
                                                   dbms::ToUtf8(m_user.c_str()) + "'")
                        .empty());
    }
}

// What the logins a client holds may do, tried with psql under each of
// them: the entry login reaches only the registration functions; a
// registered user works on the photo tables but reads no password hash and
// calls no registration function; the functions run as the administrator
// login with a fixed search path.
TEST_P(LoginServerTest, ClientLoginsReadNoHashesAndRegisterOnlyThroughTheServer)
{
    if (GetParam() != dbms::Engine::PostgreSQL) GTEST_SKIP() << "a local file has no logins of its own";
    CString user = m_user.c_str(), pw = "Secret_1";
    CClientUserDlg::s_strUser = user;
    CClientUserDlg::s_strPasswd = pw;
    ASSERT_EQ(dlg.CreateUser2Server(CClientUserDlg::s_strServer, user, pw), 1);
    dbms_testing::ClientQuery(*m_db, "INSERT INTO picture VALUES (1)");
    std::string u8user = dbms::ToUtf8(m_user.c_str());

    struct Case { std::string who; CString pw; std::string sql; bool allowed; } cases[] = {
        {m_entry, m_entryPw, "SELECT count(*) FROM userpasstable", false},
        {m_entry, m_entryPw, "SELECT count(*) FROM picture", false},
        {m_entry, m_entryPw, "WITH d AS (DELETE FROM picture RETURNING 1) SELECT count(*) FROM d", false},
        {m_entry, m_entryPw, "UPDATE dbpath SET userentryflg = 1 RETURNING 1", false},
        {m_entry, m_entryPw, "SELECT nxlogin.nx_login_state('" + u8user + "')", true},
        {m_entry, m_entryPw, "SELECT nxlogin.nx_set_own_password_hash('x')", false},
        {u8user, pw, "SELECT count(*) FROM userpasstable", false},
        {u8user, pw, "SELECT count(*) FROM picture", true},
        {u8user, pw, "UPDATE dbpath SET userentryflg = 1 RETURNING 1", false},
        {u8user, pw, "UPDATE dbpath SET logcnt = logcnt + 1 RETURNING 1", true},
        {u8user, pw, "SELECT nxlogin.nx_register_user('x', 'y', 'z', 'w')", false},
        {u8user, pw, "SELECT nxlogin.nx_own_password_state()", true},
    };
    for (const auto& c : cases) EXPECT_EQ(!PsqlAs(c.who, c.pw, c.sql).empty(), c.allowed) << c.who << ": " << c.sql;
    // Arguments the function refuses, through the entry login.
    for (std::string bad : {"SELECT nxlogin.nx_register_user('pg_x', 'p', '$argon2id$v=19$m=1,t=1,p=1$AAAAAAAAAAA$AAAAAAAAAAA', '')",
                                   "SELECT nxlogin.nx_register_user('abc', 'p', 'DA39A3EE5E6B4B0D3255BFEF95601890AFD80709', '')",
                                   "SELECT nxlogin.nx_register_user('a\"b', 'p', '$argon2id$v=19$m=1,t=1,p=1$AAAAAAAAAAA$AAAAAAAAAAA', '')"})
        EXPECT_TRUE(PsqlAs(m_entry, m_entryPw, bad).empty()) << bad;
    EXPECT_EQ(dbms_testing::ClientQuery(*m_db, "SELECT count(*) FROM pg_roles WHERE rolname IN ('pg_x', 'abc', 'a\"b')"),
              std::vector<std::string>{"0"});
    // The registered login is marked and is a member of the client users'
    // group only; the functions are the administrator's, with their path.
    EXPECT_EQ(dbms_testing::ClientQuery(*m_db, "SELECT rolsuper, rolcreaterole, shobj_description(oid, 'pg_authid'), "
                                               "pg_has_role(oid, '" + m_group + "', 'MEMBER') FROM pg_roles "
                                               "WHERE rolname = '" + u8user + "'"),
              std::vector<std::string>{"f|f|photo database user login|t"});
    EXPECT_EQ(dbms_testing::ClientQuery(*m_db, "SELECT DISTINCT pg_get_userbyid(proowner), prosecdef, "
                                               "array_to_string(proconfig, ',') FROM pg_proc WHERE proname LIKE 'nx\\_%'"),
              std::vector<std::string>{m_admin + "|t|search_path=pg_catalog, pg_temp"});
}

// The whole registration as a client runs it, with the entries the dialog
// would give and no administrator credentials anywhere on the client.
TEST_P(LoginServerTest, ClientRegistersAndLogsInWithoutTheAdministrator)
{
    struct Entered : CClientUserDlg {
        int ShowDialog() override { return IDOK; }
    } entry;
    CClientUserDlg::s_strUser = m_user.c_str();
    CClientUserDlg::s_strPasswd = "Secret_1";
    CClientUserDlg::s_strServerAtStart = CClientUserDlg::s_strServer;
    CClientUserDlg::s_bSavePasswd = 0;
    {
        AfxTestHook hook;
        hook.AnswerMessageBox(IDYES, "新規ユーザー登録しますか");
        EXPECT_EQ(entry.UserEntry(), 1);
        std::string shown;
        for (const auto& r : hook.Shown()) shown += r.text + "|";
        EXPECT_EQ(hook.Shown().size(), 1u) << shown;
    }
    {
        AfxTestHook hook;
        EXPECT_EQ(entry.UserEntry(), 0);  // registered: the same login again
        EXPECT_TRUE(hook.Shown().empty());
    }
    {
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        CClientUserDlg::s_strPasswd = "Secret_2";
        EXPECT_EQ(entry.UserEntry(), -1);
        std::string shown;
        for (const auto& r : hook.Shown()) shown += r.text + "|";
        EXPECT_EQ(shown, "パスワードが違います。|");
    }
    {
        // Registration switched off: another name is refused.
        dbms_testing::ClientQuery(*m_db, "UPDATE dbpath SET userentryflg = 0");
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        CClientUserDlg::s_strUser = (m_user + "x").c_str();
        CClientUserDlg::s_strPasswd = "Secret_1";
        EXPECT_EQ(entry.UserEntry(), -3);
        ASSERT_FALSE(hook.Shown().empty());
        EXPECT_EQ(hook.Shown().back().text, "新規ユーザーの追加は許されていません。");
    }
    // The second name was never made.
    EXPECT_EQ(dbms_testing::ClientQuery(*m_db, "SELECT count(*) FROM userpasstable"), std::vector<std::string>{"1"});
}

INSTANTIATE_ON_BOTH_ENGINES(LoginServerTest);
