#include "dblink.h"

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <thread>

#include "dbms/odbc.h"
#include "dbms_testdb.h"

using dbms_testing::ClientQuery;
using dbms_testing::Env;

namespace {

// A settings folder of this test alone: the server's place, the
// administrator login and the data sources.
class SettingsFolder {
public:
    SettingsFolder()
    {
        m_dir = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxdblink");
        std::filesystem::create_directories(m_dir);
        setenv("NX_SYSTEM_CONFIG_DIR", m_dir.c_str(), 1);
        setenv("ODBCINI", (m_dir / "odbc.ini").c_str(), 1);
        if (dbms_testing::PgAvailable()) {
            std::ofstream(m_dir / "hostadmin.ini") << "[server]\nhost=" << Env("SUITE_PG_HOST") << "\nport="
                                                   << Env("SUITE_PG_PORT") << "\n";
            std::ofstream(m_dir / "loginadmin.ini")
                << "[admin]\nuser=" << Env("SUITE_PG_USER") << "\npassword="
                << (Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : "") << "\n";
            chmod((m_dir / "loginadmin.ini").c_str(), 0600);  // a password: private
        }
    }
    ~SettingsFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

// The server-only log tables as the server utility creates them.
void CreateLogTables(const dbms_testing::TestDatabase& db)
{
    dbms::Connection c;
    c.Open(db.Connect());
    dbms::Dialect& d = dbms::Dialect::For(c.Handle());
    dbms::Stmt st(c.Handle());
    st.Exec(dbms::TranslateSql(d.GetEngine(), "CREATE TABLE LOGTABLE ([NO] " + d.ColumnType(SQL_INTEGER, -1) +
                                                  ",[USER_NAME] " + d.ColumnType(SQL_VARCHAR, 127) + ",[COMMAND] " +
                                                  d.ColumnType(SQL_VARCHAR, 255) + ",[予備] " +
                                                  d.ColumnType(SQL_VARCHAR, 255) + ",[DATE] " +
                                                  d.ColumnType(SQL_VARCHAR, 127) + ")"));
    st.Exec("CREATE TABLE dbpath (path " + d.ColumnType(SQL_VARCHAR, 256) + ", UserEntryFlg " +
            d.ColumnType(SQL_INTEGER, -1) + ", MaxLogCnt " + d.ColumnType(SQL_INTEGER, -1) + ", LogCnt " +
            d.ColumnType(SQL_INTEGER, -1) + ", RefDate " + d.ColumnType(SQL_VARCHAR, 127) + ")");
    st.Exec("INSERT INTO dbpath (path, UserEntryFlg, MaxLogCnt, LogCnt) VALUES ('PC\\share', 1, 3, 0)");
}

}  // namespace

class LogTest : public testing::TestWithParam<dbms::Engine> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(GetParam());
        m_db = std::make_unique<dbms_testing::TestDatabase>(GetParam());
    }
    void TearDown() override { Cdblink::SetLogSource("", ""); }
    SettingsFolder m_settings;
    std::unique_ptr<dbms_testing::TestDatabase> m_db;
};

TEST_P(LogTest, EntriesAreNumberedAndCounted)
{
    CreateLogTables(*m_db);
    Cdblink::SetLogSource(m_db->Connect().c_str(), "山田");
    {
        Cdblink link;
        EXPECT_EQ(link.SetLog("現場の写真箱を追加しました。"), 1) << (LPCTSTR)link.GetLastError();
    }
    // The text goes in bound: a quote is stored as it is.
    EXPECT_EQ(Cdblink().SetLog("O'Brien's box"), 1);

    auto rows = ClientQuery(*m_db, "SELECT \"no\", user_name, command FROM logtable ORDER BY 1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], u8"1|山田|現場の写真箱を追加しました。");
    EXPECT_EQ(rows[1], u8"2|山田|O'Brien's box");
    auto count = ClientQuery(*m_db, "SELECT logcnt FROM dbpath");
    EXPECT_EQ(count, std::vector<std::string>{"2"});
}

TEST_P(LogTest, WithoutLogTableNothingIsWrittenAndNothingThrown)
{
    Cdblink::SetLogSource(m_db->Connect().c_str(), "user");
    Cdblink link;
    EXPECT_EQ(link.SetLog("text"), 0);
    EXPECT_FALSE(link.GetLastError().IsEmpty());
}

TEST_P(LogTest, ProgramsLoggingAtOnceGetNumbersOfTheirOwn)
{
    CreateLogTables(*m_db);
    Cdblink::SetLogSource(m_db->Connect().c_str(), "user");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 5; ++i) Cdblink().SetLog("entry");
        });
    for (auto& t : threads) t.join();
    auto rows = ClientQuery(*m_db, "SELECT \"no\" FROM logtable");
    std::set<std::string> numbers(rows.begin(), rows.end());
    EXPECT_EQ(rows.size(), 20u);
    EXPECT_EQ(numbers.size(), rows.size());
}

INSTANTIATE_ON_BOTH_ENGINES(LogTest);

// The server tests run with the PostgreSQL tests (the program's PG_TESTS).

// The server utility's pattern: a data source for the occasion, statements,
// and the log of the server database named after the computer.
TEST(ServerLink, DataSourceStatementsAndServerLog)
{
    SKIP_WITHOUT_ENGINE(dbms::Engine::PostgreSQL);
    SettingsFolder settings;
    dbms_testing::TestDatabase db(dbms::Engine::PostgreSQL);
    CreateLogTables(db);
    std::string user = Env("SUITE_PG_USER"), pw = Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : "";

    Cdblink link;
    EXPECT_EQ(link.DSNCheck("PC", "SVRDNS", user.c_str(), pw.c_str()), 0);
    ASSERT_EQ(link.SetDSN(1, db.Name().c_str(), "SVRDNS", user.c_str(), pw.c_str()), 1);
    EXPECT_NE(link.DSNCheck("PC", "SVRDNS", user.c_str(), pw.c_str()), 0);
    ASSERT_EQ(link.OpenDB("SVRDNS", user.c_str(), pw.c_str()), 0) << (LPCTSTR)link.GetLastError();
    EXPECT_EQ(link.ExecSQL("UPDATE dbpath SET MaxLogCnt = ?", {dbms::Param(2)}), 0);
    EXPECT_EQ(link.ExecSQL("UPDATE no_such_table SET x = 1"), -1);
    ASSERT_EQ(link.SelectSQL("SELECT path, MaxLogCnt FROM dbpath"), 0);
    ASSERT_EQ(link.NextRec(), 0);
    EXPECT_EQ(link.GetValue(1), "PC\\share");
    EXPECT_EQ(link.GetValue(2), "2");
    EXPECT_EQ(link.GetValue(3), "");
    EXPECT_NE(link.NextRec(), 0);
    link.CloseDB();
    link.CloseDB();
    EXPECT_EQ(link.OpenDB("SVRDNS;DATABASE=postgres", user.c_str(), pw.c_str()), -1);
    EXPECT_EQ(link.DeleteDSN("PC", "SVRDNS"), 1);
    EXPECT_EQ(link.DSNCheck("PC", "SVRDNS", user.c_str(), pw.c_str()), 0);

    EXPECT_EQ(link.ChkLog(db.Name().c_str()), 0);
    EXPECT_EQ(link.SetLog(db.Name().c_str(), "HostAdmin", "ユーザーを追加しました。"), 1)
        << (LPCTSTR)link.GetLastError();
    EXPECT_EQ(link.SetLog(db.Name().c_str(), "HostAdmin", "2"), 1);
    EXPECT_EQ(link.ChkLog(db.Name().c_str()), 1);
    EXPECT_EQ(ClientQuery(db, "SELECT user_name || ':' || command FROM logtable ORDER BY \"no\""),
              (std::vector<std::string>{u8"HostAdmin:ユーザーを追加しました。", "HostAdmin:2"}));
}

// Passwords with the signs of a connect text log in, by connect text and by
// data source; an empty data source name is refused.
TEST(ServerLink, PasswordsWithConnectTextSignsLogIn)
{
    SKIP_WITHOUT_ENGINE(dbms::Engine::PostgreSQL);
    SettingsFolder settings;
    dbms_testing::TestDatabase db(dbms::Engine::PostgreSQL);
    std::string login = dbms_testing::UniqueName("nxpw"), pw = "s3cret;x{y}}=z%41+";
    {
        dbms::Connection c;
        c.Open(db.Connect());
        dbms::Dialect::For(c.Handle()).CreateLogin(c.Handle(), login, pw);
    }
    Cdblink link;
    auto whoAmI = [&link]() {
        if (link.SelectSQL("SELECT current_user") != 0 || link.NextRec() != 0) return CString("?");
        return link.GetValue(1);
    };
    ASSERT_EQ(link.OpenConnect(ServerConnect(db.Name().c_str(), login.c_str(), pw.c_str())), 0)
        << (LPCTSTR)link.GetLastError();
    EXPECT_EQ(whoAmI(), login.c_str());
    link.CloseDB();
    ASSERT_EQ(link.SetDSN(1, db.Name().c_str(), "SVRDNS", login.c_str(), pw.c_str()), 1);
    ASSERT_EQ(link.OpenDB("SVRDNS", login.c_str(), pw.c_str()), 0) << (LPCTSTR)link.GetLastError();
    EXPECT_EQ(whoAmI(), login.c_str());
    link.CloseDB();
    EXPECT_EQ(link.OpenDB("SVRDNS", login.c_str(), "s3cret"), -1);
    EXPECT_EQ(link.OpenDB("", login.c_str(), pw.c_str()), -1);
    EXPECT_EQ(link.DeleteDSN("PC", "SVRDNS"), 1);
    dbms::Connection c;
    c.Open(db.Connect());
    dbms::Dialect::For(c.Handle()).DropLogin(c.Handle(), login);
}

TEST(SaPassword, KeptOnlyInAFileOfItsOwner)
{
    SettingsFolder settings;
    CString pw;
    EXPECT_FALSE(GetSaPassword(pw));
    ASSERT_TRUE(SetSaPassword("s3cret;x"));
    auto file = settings.Dir() / "hostadmin.secret";
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(GetSaPassword(pw));
    EXPECT_EQ(pw, "s3cret;x");
    // A store others may read is not trusted.
    chmod(file.c_str(), 0640);
    EXPECT_FALSE(GetSaPassword(pw));
    EXPECT_FALSE(SetSaPassword("two\nlines"));
}
