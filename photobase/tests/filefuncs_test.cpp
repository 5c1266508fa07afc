/*
 * Checks three groups of helpers: string, size and folder functions, the trusted switch of an ODBC
 * data source, and the rights a login holds on single tables. The first two tests work on
 * temporary folders that they remove at the end. The rights test takes the engine as its parameter
 * and is instantiated for both engines, so its expected values have to hold on SQLite and
 * PostgreSQL alike. Within each test the steps build on one another: later checks read what
 * earlier calls stored.
 */
#include "FileFuncs.h"
#include "RegLayout.h"
#include "pbtest.h"

#include <filesystem>
#include <fstream>

TEST(FileFuncs, TokensSizesAndTrees)
{
    // The nullptr calls go on from where the call before stopped, so their order is fixed. Two
    // commas in a row give an empty token, which strtok would skip, and nullptr comes only after
    // the last token.
    char text[] = "a,,b";
    EXPECT_STREQ(MbsTok(text, ","), "a");
    EXPECT_STREQ(MbsTok(nullptr, ","), "");
    EXPECT_STREQ(MbsTok(nullptr, ","), "b");
    EXPECT_EQ(MbsTok(nullptr, ","), nullptr);
    char sjis[] = "表\\示";   // the trail byte of the first character is 0x5C
    // A search byte by byte would stop inside the first character; the split must come at the real
    // backslash behind it.
    EXPECT_STREQ(MbsTok(sjis, "\\"), "表");
    EXPECT_STREQ(MbsTok(nullptr, "\\"), "示");

    // 1024 is the first value shown in the next unit, with two decimals: 2048 / 1024 gives 2.00
    // MB, while 1023 stays a whole number of KB.
    struct Case { double kb; const char* text; } cases[] = {
        {512, "512 KB"}, {1023, "1023 KB"}, {1024, "1.00 MB"}, {2048, "2.00 MB"}, {1024.0 * 1024 * 3, "3.00 GB"}};
    for (const auto& c : cases) EXPECT_STREQ(FormatKBSize(c.kb), c.text) << c.kb;

    // The process id keeps test runs going on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("nxtree_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "a" / "b");
    std::ofstream(dir / "a" / "b" / "f.txt") << "x";
    std::ofstream(dir / "g.gif") << "GIF89a";
    EXPECT_TRUE(IsGifFile((dir / "g.gif").c_str()));
    EXPECT_FALSE(IsGifFile((dir / "a" / "b" / "f.txt").c_str()));
    // The nested folders and both files go, but the root itself stays, so the test has to remove
    // it afterwards.
    EXPECT_EQ(DeleteDirTree(dir.c_str()), 1);
    EXPECT_TRUE(std::filesystem::exists(dir));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_EQ(DeleteDirTree(""), 0);
    std::filesystem::remove_all(dir);
}

TEST(DataSourceSettings, TrustedSwitchChangesOnlyServerAndAuthentication)
{
    auto home = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxtrust");
    std::filesystem::create_directories(home);
    // Must come before the first data source call: it points the ODBC driver manager at a file in
    // the temporary folder instead of the user's own.
    setenv("ODBCINI", (home / "odbc.ini").c_str(), 1);
    ASSERT_TRUE(dbms::AddDataSource("PhotoDsn", "PostgreSQL ANSI",
                                    {"Servername=srv1", "SERVER=srv1", "Port=5432", "Database=photo",
                                     "LastUser=OstrelAdminUser", "SyncPragma=NORMAL"}));
    // Read before the switches, so the loop below compares with what was really stored.
    const std::string driver = dbms::DataSourceAttribute("PhotoDsn", "Driver");
    CString dsn = "PhotoDsn";
    ASSERT_EQ(RegSetCurDsn(dsn), ERROR_SUCCESS);

    EXPECT_EQ(ConfigDsnTrusted("PhotoDsn", "srv2", 1), 1);
    EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", "TRUSTED_CONNECTION"), "YES");
    EXPECT_EQ(RegIsTrustedDsn(), 1);
    EXPECT_EQ(ConfigDsnTrusted("PhotoDsn", "srv3", 0), 1);
    EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", "TRUSTED_CONNECTION"), "");
    EXPECT_EQ(RegIsTrustedDsn(), 0);
    // Checked after both switches, so the server has gone from srv1 over srv2 to srv3, under both
    // of its spellings.
    struct Case { const char* key; std::string value; } kept[] = {
        {"SERVER", "srv3"}, {"Servername", "srv3"}, {"Port", "5432"}, {"Database", "photo"},
        {"LastUser", "OstrelAdminUser"}, {"SyncPragma", "NORMAL"}, {"Driver", driver}};
    for (const auto& k : kept) EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", k.key), k.value) << k.key;

    // A data source that does not exist is not created; a bad name is refused.
    EXPECT_EQ(ConfigDsnTrusted("NoSuchDsn", "srv", 1), 0);
    EXPECT_EQ(dbms::DataSourceAttribute("NoSuchDsn", "Driver"), "");
    // A semicolon separates attributes in a connection string, so such a name could bring in
    // settings of its own.
    EXPECT_EQ(ConfigDsnTrusted("PhotoDsn;Database=x", "srv", 1), 0);
    CString bad = "Photo;DRIVER={SQLite3}";
    EXPECT_EQ(RegSetCurDsn(bad), ERROR_INVALID_NAME);
    CString cur;
    // The refused name must leave the earlier choice in place.
    RegGetCurDsn(cur);
    EXPECT_STREQ(cur, "PhotoDsn");
    std::filesystem::remove_all(home);
}

class RightsTest : public PhotoDbTest {
protected:
    // The database's owner: the account that created the file, or the
    // server login that created the database.
    std::string Owner() const
    {
        if (GetParam() == dbms::Engine::PostgreSQL) return dbms_testing::Env("SUITE_PG_USER");
        char user[257] = {0};
        DWORD size = sizeof user;
        GetUserName(user, &size);
        return user;
    }
};

TEST_P(RightsTest, RightsArePerTableAndNoneForUnknownNames)
{
    // PostgreSQL logins belong to the whole server, not to one database, so fixed names could
    // clash with those of another run. The second name is never added as a login.
    std::string login = dbms_testing::UniqueName("nxright");
    std::string nobody = dbms_testing::UniqueName("nxnobody");
    std::string other = dbms_testing::UniqueName("nxother");
    AddSqlLogin(&db, login.c_str(), "pw_1");
    // A login of another database of the same server.
    dbms_testing::TestDatabase second(GetParam());
    CDatabase db2;
    ASSERT_TRUE(db2.OpenEx(second.Connect().c_str(), CDatabase::noOdbcDialog));
    AddSqlLogin(&db2, other.c_str(), "pw_2");

    EXPECT_EQ(GrantTablePermissions(&db, "PICTURE", login.c_str(), 3), SQL_SUCCESS);
    // The call succeeds, but 0x11 reads back as 1 in the cases below.
    EXPECT_EQ(GrantTablePermissions(&db, "ALBUM", login.c_str(), 0x10 | 1), SQL_SUCCESS);   // no Execute
    EXPECT_EQ(GrantTablePermissions(&db, "DRAFT", login.c_str(), 0), SQL_SUCCESS);
    EXPECT_EQ(GrantTablePermissions(&db, "REGTABLE", login.c_str(), 0x2F), SQL_SUCCESS);
    EXPECT_NE(GrantTablePermissions(&db, "NOSUCHTABLE", login.c_str(), 1), SQL_SUCCESS);

    // CABINET gets no grant here, so its 0xF shows that the grants on other tables did not spill
    // over. The owner has 0x2F without any grant, yet 0 on an unknown table.
    struct Case { std::string login; const char* table; int rights; } cases[] = {
        {login, "PICTURE", 3},      // changed on this table only
        {login, "picture", 3},
        {login, "CABINET", 0xF},    // what every new login gets
        {login, "ALBUM", 1},
        {login, "DRAFT", 0},
        {login, "REGTABLE", 0x2F},
        {login, "NOSUCHTABLE", 0},
        {nobody, "PICTURE", 0},
        {other, "PICTURE", 0},
        {"", "PICTURE", 0},
        {Owner(), "PICTURE", 0x2F},
        {Owner(), "NOSUCHTABLE", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTablePermissions(&db, c.table, c.login.c_str()), c.rights) << c.login << " " << c.table;

    CStringArray logins;
    ListSqlLogins(&db, logins);
    auto listed = [&](const std::string& name) {
        for (int i = 0; i < logins.GetSize(); ++i)
            if (logins[i] == name.c_str()) return true;
        return false;
    };
    EXPECT_TRUE(listed(login));
    EXPECT_FALSE(listed(other));

    if (GetParam() == dbms::Engine::SQLite) {
        // A local file checks no passwords, so it keeps none.
        EXPECT_EQ(dbms_testing::ClientQuery(*m_test, "SELECT COUNT(*) FROM NX_LOGIN WHERE PASSWD IS NOT NULL"),
                  std::vector<std::string>{"0"});
    }

    // Each login is dropped through the database it was added to; on PostgreSQL it would otherwise
    // outlive the test databases.
    DropSqlLogin(&db, login.c_str());
    DropSqlLogin(&db2, other.c_str());
    EXPECT_EQ(GetTablePermissions(&db, "CABINET", login.c_str()), 0);
    // The lambda holds the array by reference, so names left from the first listing could still be
    // found.
    logins.RemoveAll();
    ListSqlLogins(&db, logins);
    EXPECT_FALSE(listed(login));
}

INSTANTIATE_ON_BOTH_ENGINES(RightsTest);
