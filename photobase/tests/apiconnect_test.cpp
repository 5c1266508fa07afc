// The exported functions' own connection and the temporary data source, on
// both engines.
#include "ApiDataSource.h"
#include "DBSystem.h"
#include "FileFuncs.h"
#include "RegLayout.h"
#include "apitest.h"

#include <unistd.h>

namespace {

// Parent of the ODBC key, which names the current data source, and of one key per data source with
// its Dirs and Keys. The full-width letters belong to the name.
const char kDbKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ";

// Opens the key for reading and never creates it, so asking does not change the answer.
bool KeyExists(const CString& path)
{
    HKEY h = NULL;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

CString CurrentDsn()
{
    CString dsn;
    return RegGetCurDsn(dsn) == ERROR_SUCCESS ? dsn : CString("<none>");
}

}  // namespace

// Adds nothing to ApiTest; the separate name lets these tests be instantiated for the engines as a
// suite of their own.
class ApiConnectTest : public ApiTest {};

TEST_P(ApiConnectTest, ReferencesShareOneConnectionAndGiveBackTheCallers)
{
    CPhotobaseApp* app = GetPhotobaseApp();
    CDatabase callers;
    // This object is never opened; only its address matters. DB3Init puts its own connection in
    // m_pdb, and the last DB3Exit must put this address back.
    CDBSystem::m_pdb = &callers;
    DB3Init();
    CDatabase* api = app->m_pApiDb;
    ASSERT_NE(api, nullptr);
    EXPECT_TRUE(api->IsOpen());
    EXPECT_EQ(CDBSystem::m_pdb, api);
    EXPECT_NE(app->m_hSiteFields, nullptr);
    DB3Init();
    EXPECT_EQ(app->m_pApiDb, api);
    // The count goes 1, 2, 1, 0 over the four calls, and the connection and the site fields go
    // only at 0.
    EXPECT_EQ(app->m_nApiRef, 2);
    DB3Exit();
    EXPECT_EQ(app->m_pApiDb, api);
    DB3Exit();
    EXPECT_EQ(app->m_pApiDb, nullptr);
    EXPECT_EQ(app->m_hSiteFields, nullptr);
    EXPECT_EQ(CDBSystem::m_pdb, &callers);
    // The database object is local to this test, so the shared pointer must not outlive it.
    CDBSystem::m_pdb = nullptr;
}

TEST_P(ApiConnectTest, AFailedOpenRaisesAndTakesNoReference)
{
    CString bad = "NoSuchSource";
    RegSetCurDsn(bad);
    bool raised = false;
    try {
        DB3Init();
    } catch (CDBException* e) {
        raised = true;
        // MFC exceptions caught by pointer are released with Delete. As no reference was taken, no
        // DB3Exit follows.
        e->Delete();
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(GetPhotobaseApp()->m_nApiRef, 0);
    EXPECT_EQ(GetPhotobaseApp()->m_pApiDb, nullptr);
}

TEST_P(ApiConnectTest, TheServerUtilityGetsATemporaryDataSourceThatGoesAgain)
{
    // The temporary data source uses a trusted connection, so the server has to know the account
    // that runs the test.
    if (!LocalAccountLogin()) GTEST_SKIP() << "no login for this account on the server";
    const char* temp = CPhotobaseApp::s_szServerUtilDsn;
    // A mutex with this name makes DB3Init take the temporary data source. It exists only while a
    // handle to it is open, so it must be created before the call.
    HANDLE utility = CreateMutex(NULL, FALSE, "HOSTADMIN");
    ASSERT_NE(utility, nullptr);
    DB3Init();
    EXPECT_STREQ(CurrentDsn(), temp);
    EXPECT_EQ(IsSqlServerDsn(temp), 1);
    EXPECT_EQ(dbms::DataSourceAttribute(temp, "TRUSTED_CONNECTION"), "YES");
    // The same database, reached through the temporary data source.
    EXPECT_EQ(dbms::QueryValue(GetPhotobaseApp()->m_pApiDb->m_hdbc, "SELECT COUNT(*) FROM CONSTRUCTION").value_or("-"),
              "0");
    DB3Exit();
    CloseHandle(utility);
    EXPECT_EQ(IsSqlServerDsn(temp), 0);
    EXPECT_STREQ(CurrentDsn(), m_dsn.c_str());
}

TEST_P(ApiConnectTest, WithoutACurrentDataSourceTheKeysGoButOtherDataSourcesKeepTheirs)
{
    if (!LocalAccountLogin()) GTEST_SKIP() << "no login for this account on the server";
    // The temporary data source reaches the database the login library
    // registered for this workstation.
    HKEY h = NULL;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\ODBCINFO", 0, NULL, 0,
                             KEY_ALL_ACCESS, NULL, &h, &disp),
              ERROR_SUCCESS);
    RegSetValueEx(h, "DSN", 0, REG_SZ, (const BYTE*)m_dsn.c_str(), (DWORD)m_dsn.size() + 1);
    RegCloseKey(h);
    // Removes the current data source name, so DB3Init has none to save and DB3Exit none to give
    // back.
    RegDeleteKey(HKEY_CURRENT_USER, CString(kDbKey) + "\\ODBC");
    ASSERT_STREQ(CurrentDsn(), "<none>");

    DB3Init();
    EXPECT_STREQ(CurrentDsn(), CPhotobaseApp::s_szServerUtilDsn);
    DB3Exit();
    // The temporary name was written under this key, so the whole key has to go for the state
    // before DB3Init to return.
    EXPECT_FALSE(KeyExists(CString(kDbKey) + "\\ODBC"));
    // The test's own data source keeps its folders, so the key above stays.
    EXPECT_TRUE(KeyExists(CString(kDbKey) + "\\" + m_dsn.c_str() + "\\Dirs"));
    EXPECT_TRUE(KeyExists(CString(kDbKey) + "\\" + m_dsn.c_str() + "\\Keys"));
    EXPECT_EQ(IsSqlServerDsn(CPhotobaseApp::s_szServerUtilDsn), 0);
}

TEST_P(ApiConnectTest, RemovingTheTemporaryDataSourceGivesBackTheSavedOne)
{
    const char* temp = CPhotobaseApp::s_szServerUtilDsn;
    // Adding makes the temporary data source current and keeps the former name in m_strSavedDsn,
    // from which removing restores it.
    ASSERT_EQ(AddSqlServerDsn(temp), 1);
    EXPECT_STREQ(CurrentDsn(), temp);
    EXPECT_STREQ(GetPhotobaseApp()->m_strSavedDsn, m_dsn.c_str());
    EXPECT_EQ(RemoveSqlServerDsn(temp), 1);
    EXPECT_STREQ(CurrentDsn(), m_dsn.c_str());
    EXPECT_EQ(IsSqlServerDsn(temp), 0);
    // The application object is shared between tests, so the saved name is cleared here.
    GetPhotobaseApp()->m_strSavedDsn.Empty();
}

// Googletest applies an instantiation to the whole suite, including the test defined below it.
INSTANTIATE_ON_BOTH_ENGINES(ApiConnectTest);

// The connection's login goes into the connect text through its quoting: a
// password with characters the driver would otherwise decode ("+", "%41")
// or take as the end of the value ("=", blanks at its ends) reaches the
// server as it is.
TEST_P(ApiConnectTest, PasswordsReachTheServerAsTheyAre)
{
    if (GetParam() == dbms::Engine::SQLite) GTEST_SKIP() << "a local database has no logins";
    // Logins belong to the whole server, so a fixed name could collide with another run.
    const std::string login = dbms_testing::UniqueName("nxpw");
    // Decoded, the first would arrive as "pw A=x" and the third as "a=b+", and the login would be
    // refused.
    const char* const passwords[] = {"pw+%41=x", " lead and trail ", "a=b%2B"};
    for (const char* pw : passwords) {
        SCOPED_TRACE(pw);
        // Each round uses the same login name, so the login of the round before has to go first.
        DropSqlLogin(&db, login.c_str());
        ASSERT_EQ(AddSqlLogin(&db, login.c_str(), pw), 0);
        // A control attempt: on a server that accepts a wrong password, a successful open below
        // would prove nothing, so the test is skipped.
        bool wrongRefused = false;
        try {
            delete OpenApiDatabase(login.c_str(), "not-the-password");
        } catch (CException* e) {
            e->Delete();
            wrongRefused = true;
        }
        if (!wrongRefused) {
            DropSqlLogin(&db, login.c_str());
            GTEST_SKIP() << "the test server takes any password";
        }
        // Stays null when opening throws, so the failure is reported for this password and the
        // loop goes on to the next; deleting null does nothing.
        CDatabase* opened = nullptr;
        try {
            opened = OpenApiDatabase(login.c_str(), pw);
        } catch (CException* e) {
            e->Delete();
        }
        EXPECT_NE(opened, nullptr) << "the password was not taken as it is";
        delete opened;
    }
    DropSqlLogin(&db, login.c_str());
}
