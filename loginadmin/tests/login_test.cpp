#include "AdminLogin.h"
#include "ClientUser.h"
#include "dbms_testdb.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

#ifndef NX_TEST_PG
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
#endif

// A server database with the photo tables' login table, reached through a
// user data source, and the administrator login in the system settings.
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
        std::string adminUser = "admin", adminPw = "x";
        CClientUserDlg::s_aDsnAttributes.RemoveAll();
        if (GetParam() == dbms::Engine::PostgreSQL) {
            adminUser = dbms_testing::Env("SUITE_PG_USER");
            adminPw = dbms_testing::Env("SUITE_PG_PASSWORD") ? dbms_testing::Env("SUITE_PG_PASSWORD") : "";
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
        std::ofstream(m_home / "loginadmin.ini") << "[admin]\nuser=" << adminUser << "\npassword=" << adminPw << "\n";
        CClientUserDlg::s_strDsn = dbms_testing::UniqueName("OstrelDB8").c_str();
        ASSERT_EQ(dlg.SetDSN(), 1);
        ASSERT_EQ(dlg.CheckDSN(), 1);
        CDatabase db;
        db.OpenEx(m_db->Connect().c_str(), CDatabase::noOdbcDialog);
        db.ExecuteSQL("CREATE TABLE PICTURE (PIC_RECNO int)");
        ASSERT_EQ(CreateServerTables(&db, "SERVER\\Photo", 1), 1);
    }
    void TearDown() override
    {
        if (m_db) {
            dlg.DeleteUser2Server(CClientUserDlg::s_strServer, m_user.c_str(), "");
            dlg.DeleteDSN(CClientUserDlg::s_strServer, CClientUserDlg::s_strDsn);
        }
        m_db.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }

    CClientUserDlg dlg;
    std::unique_ptr<dbms_testing::TestDatabase> m_db;
    std::filesystem::path m_home;
    std::string m_user = dbms_testing::UniqueName("山田");
};

TEST_P(LoginServerTest, RegistersLoginWithDigestAndRights)
{
    CString user = m_user.c_str(), pw = "Secret_1";
    CClientUserDlg::s_strUser = user;
    CClientUserDlg::s_strPasswd = pw;
    EXPECT_EQ(dlg.UserEntChk(CClientUserDlg::s_strServer), 1);
    EXPECT_EQ(dlg.UserChk2Server(CClientUserDlg::s_strServer, user, pw), -1);
    ASSERT_EQ(dlg.CreateUser2Server(CClientUserDlg::s_strServer, user, pw), 1);
    EXPECT_EQ(dlg.UserChk2Server(CClientUserDlg::s_strServer, user, pw), 0);
    EXPECT_EQ(dlg.UserPasswdChk2Server(CClientUserDlg::s_strServer, user, pw), 1);
    char digest[41];
    CSha1().GetHexDigest("Secret_1", digest);
    EXPECT_STREQ(CClientUserDlg::s_strStoredHash, digest);
    EXPECT_EQ(dlg.UserPasswdChk2Server(CClientUserDlg::s_strServer, user, "wrong"), 0);

    CDatabase db;
    db.OpenEx(m_db->Connect().c_str(), CDatabase::noOdbcDialog);
    int rights = db.GetDialect().TableRights(db.m_hdbc, m_user, "PICTURE");
    EXPECT_EQ(rights & 0xF, dbms::RightSelect | dbms::RightInsert | dbms::RightDelete | dbms::RightUpdate);
    if (GetParam() == dbms::Engine::PostgreSQL) {
        // The server itself checks the password of the new login.
        EXPECT_EQ(dlg.ConectChkODBC(user, pw), 1);
        EXPECT_EQ(dlg.ConectChkODBC(user, "wrong"), 0);
    }
    EXPECT_EQ(dlg.DeleteUser2Server(CClientUserDlg::s_strServer, user, pw), 1);
    EXPECT_EQ(dlg.UserChk2Server(CClientUserDlg::s_strServer, user, pw), -1);
}

TEST_P(LoginServerTest, ServerMayForbidNewLogins)
{
    CDatabase db;
    db.OpenEx(m_db->Connect().c_str(), CDatabase::noOdbcDialog);
    db.ExecuteSQL("UPDATE dbpath SET UserEntryFlg = 0");
    EXPECT_EQ(dlg.UserEntChk(CClientUserDlg::s_strServer), 0);
}

INSTANTIATE_ON_BOTH_ENGINES(LoginServerTest);
