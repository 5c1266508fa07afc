#include "dbms_testdb.h"
#include "dbms/connect.h"
#include "dbms/presence.h"

#include <gtest/gtest-spi.h>
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using dbms::Dialect;
using dbms::Engine;
using dbms_testing::TestDatabase;

TEST(TranslateSql, BracketsBecomeEngineIdentifiersOutsideLiterals)
{
    struct Case { Engine engine; const char* in; const char* out; } cases[] = {
        {Engine::SQLite, "SELECT [PIC_RECNO] FROM PICTURE", "SELECT \"PIC_RECNO\" FROM PICTURE"},
        {Engine::PostgreSQL, "SELECT [PIC_RECNO],[ExifDate1] FROM PICTURE", "SELECT \"pic_recno\",\"exifdate1\" FROM PICTURE"},
        {Engine::PostgreSQL, "SELECT [写真-大分類] FROM T WHERE X = '[a]'", "SELECT \"写真-大分類\" FROM T WHERE X = '[a]'"},
        // Trail bytes that look like capital letters ("年" is 0x94 0x4E) are not folded.
        {Engine::PostgreSQL, "SELECT [発注年度],[更新ユーザ] FROM T", "SELECT \"発注年度\",\"更新ユーザ\" FROM T"},
        {Engine::PostgreSQL, "UPDATE T SET A = 'it''s [x]' WHERE [B] = 1", "UPDATE T SET A = 'it''s [x]' WHERE \"b\" = 1"},
        // "ソ" is 0x83 0x5C and "ー" 0x81 0x5B: trail bytes are never brackets.
        {Engine::SQLite, "SELECT [ソート] FROM T", "SELECT \"ソート\" FROM T"},
    };
    for (const auto& c : cases) EXPECT_EQ(dbms::TranslateSql(c.engine, c.in), c.out) << c.in;
}

TEST(Quoting, LiteralsAndLikePatternsCannotEscape)
{
    Dialect& d = Dialect::Get(Engine::SQLite);
    EXPECT_EQ(d.QuoteLiteral("O'Brien"), "'O''Brien'");
    EXPECT_EQ(d.QuoteIdent("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(d.LikeLiteral("50%_a\\", true, true), "%50\\%\\_a\\\\%");
    // The trail byte 0x5C of "表" is not escaped.
    EXPECT_EQ(d.LikeLiteral("表", false, true), "表%");
}

TEST(ConnectText, EveryValueStaysOneAttribute)
{
    struct Case {
        const char* value;
        const char* quoted;
    } cases[] = {
        {"plain", "plain"}, {"a;b", "{a;b}"},     {"x}y", "{x}}y}"},   {"{z", "{{z}"},
        {"k=v", "{k=v}"},   {" pad ", "{ pad }"}, {"}};{", "{}}}};{}"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(dbms::QuoteConnectValue(c.value), c.quoted);
        std::string text = dbms::ConnectText({{"DSN", "x"}, {"UID", c.value}, {"PWD", c.value}, {"APP", "p"}});
        auto attrs = dbms::ParseConnectText(text);
        ASSERT_EQ(attrs.size(), 4u) << text;
        EXPECT_EQ(attrs[1], dbms::ConnectAttr("UID", c.value));
        EXPECT_EQ(attrs[2], dbms::ConnectAttr("PWD", c.value));
        EXPECT_EQ(attrs[3], dbms::ConnectAttr("APP", "p"));
        EXPECT_EQ(dbms::ConnectValue(text, "pwd"), c.value);
        EXPECT_EQ(dbms::RemoveConnectValue(text, "app"), text.substr(0, text.rfind(";APP=")));
    }
    // Passwords always in braces: the PostgreSQL driver reads "%41" in a
    // bare one as "A".
    EXPECT_EQ(dbms::ConnectText({{"PWD", "%41"}}), "PWD={%41}");
    // The local database's source (the empty name) is named by its section.
    EXPECT_EQ(dbms::DataSourceConnect("", "u", "p"), std::string("DSN=") + dbms::kLocalDataSourceSection + ";UID=u;PWD={p}");
    EXPECT_EQ(dbms::DataSourceConnect("a;UID=b", "u", "p"), "");
}

TEST(ConnectText, AnEmptyDataSourceNameNeverReachesTheDriverManager)
{
    // With a default source on the SQLite driver, "DSN=" made the driver
    // create a database file named after the whole connect text.
    auto dir = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxdsn");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "odbc.ini") << "[Default]\nDriver=SQLite3\n";
    std::string oldIni = getenv("ODBCINI") ? getenv("ODBCINI") : "";
    setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    dbms::Connection c;
    EXPECT_THROW(c.Open("DSN=;UID=x;PWD=secret"), dbms::Error);
    std::filesystem::current_path(cwd);
    if (oldIni.empty()) unsetenv("ODBCINI");
    else setenv("ODBCINI", oldIni.c_str(), 1);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"odbc.ini"});
    std::filesystem::remove_all(dir);
}

TEST(Text, RoundTripsThroughUtf8)
{
    std::string s = "写真タイトル①ｱｲｳ";
    EXPECT_EQ(dbms::FromUtf8(dbms::ToUtf8(s)), s);
    EXPECT_EQ(dbms::ToUtf8("abc"), "abc");
}

// Text read from the drivers is converted by a table of its own: for every
// character it must give iconv's bytes, amid ASCII and Japanese text, and
// anything it does not cover (invalid or unconvertible sequences) must come
// out as iconv with "?" for each byte it refuses.
TEST(Text, FromUtf8GivesIconvBytesForEveryCharacter)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    ASSERT_NE(cd, (iconv_t)-1);
    auto iconvOf = [&](std::string in) {
        char out[64];
        char* src = &in[0];
        size_t left = in.size();
        char* dst = out;
        size_t room = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        while (left > 0 && iconv(cd, &src, &left, &dst, &room) == (size_t)-1) {
            *dst++ = '?';
            --room;
            ++src;
            --left;
        }
        return std::string(out, (size_t)(dst - out));
    };
    auto check = [&](const std::string& in) {
        std::string expected = iconvOf(in);
        std::string into(in.size(), '\0');
        size_t n = dbms::FromUtf8Into(in.data(), in.size(), &into[0]);
        into.resize(n == (size_t)-1 ? 0 : n);
        return dbms::FromUtf8(in) == expected && into == expected;
    };
    int differing = 0;
    for (uint32_t cp = 1; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000) continue;
        std::string ch;
        if (cp < 0x80) {
            ch = (char)cp;
        } else if (cp < 0x800) {
            ch = {(char)(0xC0 | cp >> 6), (char)(0x80 | (cp & 0x3F))};
        } else {
            ch = {(char)(0xE0 | cp >> 12), (char)(0x80 | (cp >> 6 & 0x3F)), (char)(0x80 | (cp & 0x3F))};
        }
        if (!check("a" + ch + "\xE3\x81\x82") && ++differing <= 5) ADD_FAILURE() << "U+" << std::hex << cp;
    }
    EXPECT_EQ(differing, 0);
    for (const char* bad : {"\xE3\x81", "\xC0\xAF", "\xED\xA0\x80", "\xF0\x9F\x98\x80x", "\xFF",
                            "\xE3\x81\x82\x80\xE3\x81\x84", "\xE2\x82\xAC\xE3\x81\x82"})
        EXPECT_TRUE(check(bad)) << bad;
    iconv_close(cd);
}

TEST(DataSources, AddReadAndRemoveUserDataSource)
{
    auto home = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxhome");
    std::filesystem::create_directories(home);
    // unixODBC's user odbc.ini is named by ODBCINI; keep it out of the real home.
    setenv("ODBCINI", (home / "odbc.ini").c_str(), 1);
    std::string err;
    ASSERT_TRUE(dbms::AddDataSource("OstrelDB8", "SQLite3", {"Database=/tmp/x.db", "SERVER=srv1"}, &err)) << err;
    EXPECT_EQ(dbms::DataSourceAttribute("OstrelDB8", "SERVER"), "srv1");
    auto list = dbms::UserDataSources();
    EXPECT_NE(std::find(list.begin(), list.end(), "OstrelDB8"), list.end());
    EXPECT_TRUE(dbms::RemoveDataSource("OstrelDB8"));
    EXPECT_EQ(dbms::DataSourceAttribute("OstrelDB8", "SERVER"), "");

    // Names that would add attributes to a connect text, or change the
    // section, settings key or file they name, are refused with a message.
    struct Case { const char* name; bool ok; } cases[] = {
        {"OstrelDB8", true},    {"写真ＤＢ 2", true}, {"表示", true},   // "表" ends in the byte "\"
        {"a;DRIVER={x}", false}, {"a]", false},      {"[a", false},    {"x{y}", false},
        {"a(1)", false},         {"a,b", false},      {"a?", false},    {"a*", false},
        {"a=b", false},          {"a!", false},       {"a@b", false},   {"a\\b", false},
        {"a/b", false},          {"..", false},       {"a\tb", false},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(dbms::CheckDataSourceName(c.name, &message), c.ok) << c.name;
        EXPECT_EQ(dbms::AddDataSource(c.name, "SQLite3", {"Database=/tmp/x.db"}, &message), c.ok) << c.name;
        if (c.ok) {
            dbms::RemoveDataSource(c.name);
        } else {
            EXPECT_EQ(message.rfind("データソース名「" + std::string(c.name) + "」には使用できない文字が含まれています。", 0), 0u)
                << message;
        }
    }
    auto left = dbms::UserDataSources();
    EXPECT_TRUE(left.empty()) << left.front();

    // One attribute changes in place; the others stay.
    ASSERT_TRUE(dbms::AddDataSource("PhotoDsn", "SQLite3", {"Database=/tmp/x.db", "LastUser=admin", "SyncPragma=NORMAL"}));
    std::string value = "srv2";
    EXPECT_TRUE(dbms::SetDataSourceAttribute("PhotoDsn", "SERVER", &value));
    EXPECT_TRUE(dbms::SetDataSourceAttribute("PhotoDsn", "LastUser", nullptr));
    EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", "SERVER"), "srv2");
    EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", "LastUser"), "");
    EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", "SyncPragma"), "NORMAL");
    EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", "Database"), "/tmp/x.db");
    EXPECT_FALSE(dbms::SetDataSourceAttribute("NoSuchDsn", "SERVER", &value));
    EXPECT_EQ(dbms::DataSourceAttribute("NoSuchDsn", "SERVER"), "");
    dbms::RemoveDataSource("PhotoDsn");
    std::filesystem::remove_all(home);
}

// Without ODBCINI the user's data sources are kept in $HOME/.odbc.ini, as
// every other setting follows $HOME (the driver manager alone would use the
// password database's home): a first start under another $HOME writes and
// finds its local database there.
TEST(DataSources, UserFileFollowsHome)
{
    auto home = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxhome");
    std::filesystem::create_directories(home);
    std::string oldIni = getenv("ODBCINI") ? getenv("ODBCINI") : "";
    unsetenv("ODBCINI");
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    std::string name = dbms_testing::UniqueName("NxProbe");
    std::string err;
    ASSERT_TRUE(dbms::AddDataSource(name, "SQLite3", {"Database=/tmp/probe.db"}, &err)) << err;
    std::ifstream f(home / ".odbc.ini");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[" + name + "]"), std::string::npos) << text;
    EXPECT_NE(text.find("/tmp/probe.db"), std::string::npos) << text;
    EXPECT_EQ(dbms::DataSourceAttribute(name, "Database"), "/tmp/probe.db");
    auto all = dbms::UserDataSources();
    EXPECT_NE(std::find(all.begin(), all.end(), name), all.end());
    EXPECT_TRUE(dbms::RemoveDataSource(name));
    EXPECT_EQ(dbms::DataSourceAttribute(name, "Database"), "");
    setenv("HOME", oldHome.c_str(), 1);
    if (oldIni.empty()) unsetenv("ODBCINI");
    else setenv("ODBCINI", oldIni.c_str(), 1);
    std::filesystem::remove_all(home);
}

TEST(SQLiteLogins, OlderFilesLoseTheirPasswordsAndKeepTheirRights)
{
    TestDatabase db(Engine::SQLite);
    {
        // A file of the earlier layout: one password and one set of
        // rights per login.
        dbms::Connection c;
        c.Open(db.Connect());
        dbms::Stmt st(c.Handle());
        st.Exec("CREATE TABLE PICTURE (PIC_RECNO int)");
        st.Exec("CREATE TABLE CABINET (CAB_RECNO int)");
        st.Exec("CREATE TABLE NX_LOGIN (NAME VARCHAR(127) PRIMARY KEY, PASSWD VARCHAR(255), RIGHTS INTEGER)");
        st.Exec("INSERT INTO NX_LOGIN VALUES ('tanaka', 'Kept_in_clear_1', 3)");
    }
    dbms::Connection c;
    c.Open(db.Connect());
    Dialect& d = Dialect::For(c.Handle());
    EXPECT_EQ(d.TableRights(c.Handle(), "tanaka", "PICTURE"), 3);
    EXPECT_EQ(d.TableRights(c.Handle(), "tanaka", "CABINET"), 3);
    EXPECT_EQ(d.TableRights(c.Handle(), "tanaka", "NX_LOGIN"), 0);
    d.GrantTable(c.Handle(), "CABINET", "tanaka", 1);
    EXPECT_EQ(d.TableRights(c.Handle(), "tanaka", "PICTURE"), 3);
    c.Close();
    std::ifstream f(db.Name(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("Kept_in_clear_1"), std::string::npos);
}

namespace {

// A connection held by an object of namespace scope, as a program's
// application object holds its database: made before any dialect is first
// used, so destroyed at exit after them.
struct ClosedAtExit {
    dbms::Connection c;
    ~ClosedAtExit()
    {
        if (!c.Handle()) return;
        Dialect::For(c.Handle()).OnDisconnect(c.Handle());
        c.Close();
    }
} g_closedAtExit;

}  // namespace

// A program that ends normally leaves no session row of its own, also when
// its connection is closed by a global object as the program exits: a row
// left would be taken for a live client until its process number is found
// free, and removed by the next program's start in a write of its own.
TEST(SQLiteSessions, AConnectionClosedAtProgramExitEndsItsSession)
{
    TestDatabase db(Engine::SQLite);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        g_closedAtExit.c.Open(db.Connect());
        Dialect::For(g_closedAtExit.c.Handle()).OnConnect(g_closedAtExit.c.Handle(), "Norvix", "HOSTA", "alice");
        exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program did not end normally";
    EXPECT_EQ(dbms_testing::ClientQuery(db, "SELECT COUNT(*) FROM NX_SESSION WHERE PROGRAM = 'Norvix'"),
              std::vector<std::string>{"0"});
}

class DialectTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
        a.Open(db->Connect());
        b.Open(db->Connect());
    }
    Dialect& D() { return Dialect::For(a.Handle()); }
    std::unique_ptr<TestDatabase> db;
    dbms::Connection a, b;
};

TEST_P(DialectTest, DetectsEngineAndCarriesJapaneseText)
{
    EXPECT_EQ(D().GetEngine(), GetParam());
    dbms::Stmt st(a.Handle());
    st.Exec(dbms::TranslateSql(GetParam(), "CREATE TABLE T ([写真-大分類] varchar(16), [B] text)"));
    std::string longText(1000, 'x');
    longText += "終";
    st.Exec(dbms::TranslateSql(GetParam(), "INSERT INTO T ([写真-大分類], [B]) VALUES (?, ?)"), {"施工状況", longText});
    st.Query(dbms::TranslateSql(GetParam(), "SELECT [写真-大分類], B FROM T"));
    ASSERT_TRUE(st.Fetch());
    EXPECT_EQ(st.Text(1), "施工状況");
    EXPECT_EQ(st.Text(2), longText);
}

TEST_P(DialectTest, SessionsListBothClientsAndNameTheirProgram)
{
    D().OnConnect(a.Handle(), "Norvix", "HOSTA", "alice");
    D().OnConnect(b.Handle(), "Norvix", "HOSTB", "alice");
    dbms::Session sa = D().OwnSession(a.Handle());
    dbms::Session sb = D().OwnSession(b.Handle());
    EXPECT_NE(sa.spid, 0);
    EXPECT_NE(sa.spid, sb.spid);
    EXPECT_EQ(sa.program, "Norvix");
    EXPECT_EQ(sb.host, "HOSTB");
    EXPECT_FALSE(sa.loginTime.empty());
    auto all = D().Sessions(a.Handle());
    int found = 0;
    for (auto& s : all)
        if ((s.spid == sa.spid || s.spid == sb.spid) && s.program == "Norvix") ++found;
    EXPECT_EQ(found, 2);

    D().OnDisconnect(b.Handle());
    b.Close();
    // PostgreSQL drops the backend asynchronously: wait briefly.
    bool gone = false;
    for (int i = 0; i < 50 && !gone; ++i) {
        gone = true;
        for (auto& s : D().Sessions(a.Handle()))
            if (s.spid == sb.spid) gone = false;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone);
}

// A handle connected again is a new session, and says so: nothing of the
// session before is kept, whether its end was announced or not.
TEST_P(DialectTest, AHandleConnectedAgainIsANewSession)
{
    const struct {
        const char* program;
        bool endAnnounced;   // of the session before
    } opens[] = {{"ProgramOne", true}, {"ProgramTwo", true}, {"ProgramThree", false}};
    std::vector<dbms::Session> own;
    for (const auto& o : opens) {
        if (!own.empty()) {
            if (o.endAnnounced) D().OnDisconnect(b.Handle());
            b.Close();
            b.Open(db->Connect());
        }
        D().OnConnect(b.Handle(), o.program, "HOSTB", "alice");
        for (int ask = 0; ask < 2; ++ask) {
            dbms::Session s = D().OwnSession(b.Handle());
            EXPECT_EQ(s.program, o.program);
            bool listed = false;
            for (const dbms::Session& l : D().Sessions(a.Handle()))
                listed = listed || (l.spid == s.spid && l.loginTime == s.loginTime && l.program == o.program);
            EXPECT_TRUE(listed) << o.program;
            if (ask == 0) own.push_back(s);
        }
        if (own.size() > 1) {
            const dbms::Session &before = own[own.size() - 2], &now = own.back();
            EXPECT_TRUE(now.spid != before.spid || now.loginTime != before.loginTime) << o.program;
        }
    }
}

TEST_P(DialectTest, TableLockSerialisesTwoClients)
{
    dbms::Stmt st(a.Handle());
    st.Exec("CREATE TABLE COUNTTABLE (TABLE_NAME varchar(127), AUTO_COUNT int)");
    st.Exec("INSERT INTO COUNTTABLE (TABLE_NAME, AUTO_COUNT) VALUES ('PICTURE', 0)");
    D().Begin(a.Handle());
    D().LockTable(a.Handle(), "COUNTTABLE");
    std::atomic<bool> bDone{false};
    std::thread other([&] {
        Dialect& d = Dialect::For(b.Handle());
        d.Begin(b.Handle());
        d.LockTable(b.Handle(), "COUNTTABLE");
        dbms::Stmt s2(b.Handle());
        s2.Exec("UPDATE COUNTTABLE SET AUTO_COUNT = AUTO_COUNT * 10");
        d.Commit(b.Handle());
        bDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(bDone.load());
    st.Exec("UPDATE COUNTTABLE SET AUTO_COUNT = AUTO_COUNT + 1");
    D().Commit(a.Handle());
    other.join();
    // The second client ran after the first: (0 + 1) * 10.
    EXPECT_EQ(dbms::QueryValue(a.Handle(), "SELECT AUTO_COUNT FROM COUNTTABLE").value_or(""), "10");
}

TEST_P(DialectTest, StateSignalsSwitchOnAndOff)
{
    EXPECT_FALSE(D().IsReadOnly(a.Handle()));
    EXPECT_FALSE(D().IsMaintenance(a.Handle()));
    D().SetMaintenance(a.Handle(), true);
    EXPECT_TRUE(D().IsMaintenance(b.Handle()));
    D().SetMaintenance(a.Handle(), false);
    EXPECT_FALSE(D().IsMaintenance(b.Handle()));
    D().SetReadOnly(a.Handle(), true);
    EXPECT_TRUE(D().IsReadOnly(b.Handle()));
    D().SetReadOnly(a.Handle(), false);
    EXPECT_FALSE(D().IsReadOnly(b.Handle()));
}

TEST_P(DialectTest, LoginsGetTableRightsButNoAdministration)
{
    std::string login = dbms_testing::UniqueName("nxuser");
    dbms::Stmt st(a.Handle());
    st.Exec("CREATE TABLE PICTURE (PIC_RECNO int)");
    D().CreateLogin(a.Handle(), login, "pw'with\"quotes");
    EXPECT_TRUE(D().LoginExists(a.Handle(), login));
    D().GrantUser(a.Handle(), login);
    int rights = D().TableRights(a.Handle(), login, "PICTURE");
    EXPECT_EQ(rights & 0xF, dbms::RightSelect | dbms::RightInsert | dbms::RightDelete | dbms::RightUpdate);
    auto logins = D().Logins(a.Handle());
    EXPECT_NE(std::find(logins.begin(), logins.end(), login), logins.end());
    if (GetParam() == Engine::PostgreSQL) {
        // The server checks the password; the login may connect and read,
        // but it is no administrator.
        dbms::Connection c;
        c.Open(dbms_testing::PgConnect(db->Name(), login, "pw'with\"quotes"));
        {
            dbms::Stmt s(c.Handle());
            s.Exec("SELECT COUNT(*) FROM PICTURE");
            EXPECT_FALSE(SQL_SUCCEEDED(s.TryExec("CREATE ROLE nx_should_fail")));
        }
        c.Close();
        dbms::Connection wrong;
        EXPECT_THROW(wrong.Open(dbms_testing::PgConnect(db->Name(), login, "bad")), dbms::Error);
    }
    D().DropLogin(a.Handle(), login);
    EXPECT_FALSE(D().LoginExists(a.Handle(), login));
}

// Two clients under two logins without server rights: each sees the other's
// session listed (program, computer and login) and live while it runs, as
// the server shows such a login another login's session only in part. A
// connection id with another login time is not live, and a session that
// ended is not live either.
TEST_P(DialectTest, AnotherLoginsSessionIsListedAndLiveUntilItEnds)
{
    std::vector<std::string> logins;
    dbms::Connection c1, c2;
    if (GetParam() == Engine::PostgreSQL) {
        for (int i = 0; i < 2; ++i) {
            logins.push_back(dbms_testing::UniqueName("nxlive"));
            D().CreateLogin(a.Handle(), logins.back(), "Pw_live_1");
            D().GrantUser(a.Handle(), logins.back());
        }
        c1.Open(dbms_testing::PgConnect(db->Name(), logins[0], "Pw_live_1"));
        c2.Open(dbms_testing::PgConnect(db->Name(), logins[1], "Pw_live_1"));
    } else {
        c1.Open(db->Connect());
        c2.Open(db->Connect());
    }
    Dialect& d = Dialect::For(c1.Handle());
    d.OnConnect(c1.Handle(), "Norvix", "HOSTA", logins.empty() ? "" : logins[0]);
    d.OnConnect(c2.Handle(), "Norvix", "HOSTB", logins.empty() ? "" : logins[1]);
    dbms::Session s1 = d.OwnSession(c1.Handle()), s2 = d.OwnSession(c2.Handle());
    ASSERT_FALSE(s2.loginTime.empty());

    bool listed = false;
    for (const auto& s : d.Sessions(c1.Handle()))
        if (s.spid == s2.spid) {
            listed = true;
            EXPECT_EQ(s.program, "Norvix");
            EXPECT_EQ(s.host, "HOSTB");
            if (!logins.empty()) EXPECT_EQ(s.login, logins[1]);
        }
    EXPECT_TRUE(listed) << "the other login's session is not listed";
    EXPECT_TRUE(dbms::SessionAlive(c1.Handle(), s2.spid, s2.loginTime));
    EXPECT_TRUE(dbms::SessionAlive(c2.Handle(), s1.spid, s1.loginTime));
    EXPECT_TRUE(dbms::SessionAlive(c1.Handle(), s1.spid, s1.loginTime)) << "its own session";
    EXPECT_FALSE(dbms::SessionAlive(c1.Handle(), s2.spid, "2001-01-01 00:00:00.000")) << "an earlier session of the number";
    EXPECT_FALSE(dbms::SessionAlive(c1.Handle(), s1.spid, "2001-01-01 00:00:00.000"));

    d.OnDisconnect(c2.Handle());
    c2.Close();
    bool alive = true;
    for (int i = 0; i < 100 && alive; ++i) {
        alive = dbms::SessionAlive(c1.Handle(), s2.spid, s2.loginTime);
        if (alive) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(alive) << "an ended session stays live";
    d.OnDisconnect(c1.Handle());
    c1.Close();
    for (const std::string& l : logins) D().DropLogin(a.Handle(), l);
}

TEST_P(DialectTest, ConnectValuesWithSignsReachTheEngineUnchanged)
{
    const std::string signs = "p;{x}}=y%41+ z";
    if (GetParam() == Engine::SQLite) {
        // A database file whose name holds the signs: the file of that very
        // name is made, as the engine's own client sees.
        auto dir = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxsigns");
        std::filesystem::create_directories(dir);
        std::string path = (dir / ("a;b{c}}=d " + signs + ".db")).string();
        {
            dbms::Connection c;
            c.Open(dbms::SQLiteConnect(path));
            dbms::Stmt(c.Handle()).Exec("CREATE TABLE T (A int)");
        }
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().string());
        EXPECT_EQ(files, std::vector<std::string>{path});
        EXPECT_EQ(dbms_testing::RunProgram({"/usr/bin/sqlite3", path, "SELECT name FROM sqlite_master"}),
                  std::vector<std::string>{"T"});
        std::filesystem::remove_all(dir);
        return;
    }
    // A login whose password holds the signs; the server checks it. (The
    // PostgreSQL driver takes braces off passwords only: names in braces
    // keep them, so names with these signs cannot log in, and cannot add
    // attributes either.)
    std::string login = dbms_testing::UniqueName("nxsigns");
    D().CreateLogin(a.Handle(), login, signs);
    auto connect = [&](const std::string& pw) {
        return dbms::ConnectText({{"DRIVER", "PostgreSQL ANSI"},
                                  {"SERVER", dbms_testing::Env("SUITE_PG_HOST")},
                                  {"PORT", dbms_testing::Env("SUITE_PG_PORT") ? dbms_testing::Env("SUITE_PG_PORT") : "5432"},
                                  {"DATABASE", db->Name()},
                                  {"UID", login},
                                  {"PWD", pw}});
    };
    {
        dbms::Connection c;
        c.Open(connect(signs));
        EXPECT_EQ(dbms::QueryValue(c.Handle(), "SELECT current_user").value_or(""), login);
    }
    dbms::Connection wrong;
    EXPECT_THROW(wrong.Open(connect("p")), dbms::Error);
    D().DropLogin(a.Handle(), login);
}

TEST_P(DialectTest, BackslashesInQuotedLiteralsRoundTrip)
{
    // A server (or login) whose literals treat backslashes as escapes
    // (standard_conforming_strings off) still reads the layer's literals as
    // written.
    const std::string text = "C:\\photos\\n'1\\";
    std::string connect = db->Connect();
    if (GetParam() == Engine::PostgreSQL)
        connect = dbms::RemoveConnectValue(connect, "ConnSettings") + ";" +
                  dbms::ConnectText({{"ConnSettings", "SET client_encoding TO 'UTF8';SET standard_conforming_strings TO off"}});
    dbms::Connection c;
    c.Open(connect);
    EXPECT_EQ(dbms::QueryValue(c.Handle(), "SELECT " + D().QuoteLiteral(text)).value_or(""), text);
    dbms::Stmt st(c.Handle());
    st.Exec("CREATE TABLE T (A varchar(64))");
    st.Exec("INSERT INTO T (A) VALUES (" + D().QuoteLiteral(text) + ")");
    EXPECT_EQ(dbms::QueryValue(c.Handle(), "SELECT COUNT(*) FROM T WHERE A = ?", {text}).value_or(""), "1");
}

INSTANTIATE_ON_BOTH_ENGINES(DialectTest);

// Tests that start from the same tables copy them from one template, built
// by the first test that needs it; each test still writes in a database of
// its own.
class TemplateTest : public testing::TestWithParam<Engine> {};

TEST_P(TemplateTest, BuiltOnceAndCopiesKeepTheirRowsApart)
{
    SKIP_WITHOUT_ENGINE(GetParam());
    if (dbms_testing::Env("SUITE_TEST_NO_TEMPLATES")) GTEST_SKIP() << "SUITE_TEST_NO_TEMPLATES is set";
    int builds = 0;
    // A kind of this process alone: the first copy has to build it.
    dbms_testing::Template t{"t" + std::to_string(getpid()),
                             dbms_testing::BuildStamp({dbms_testing::CodeAddress(&dbms::SQLiteConnect)}),
                             [&builds](const std::string& connect) {
                                 ++builds;
                                 dbms::Connection c;
                                 c.Open(connect);
                                 dbms::Stmt(c.Handle()).Exec("CREATE TABLE T (N integer)");
                                 dbms::Stmt(c.Handle()).Exec("INSERT INTO T VALUES (1)");
                                 return true;
                             }};
    ASSERT_FALSE(t.stamp.empty());
    {
        TestDatabase first(GetParam(), t), second(GetParam(), t);
        EXPECT_EQ(builds, 1);
        EXPECT_TRUE(first.FromTemplate());
        EXPECT_TRUE(second.FromTemplate());
        EXPECT_NE(first.Name(), second.Name());
        dbms::Connection a, b;
        a.Open(first.Connect());
        b.Open(second.Connect());
        dbms::Stmt(a.Handle()).Exec("INSERT INTO T VALUES (2)");
        EXPECT_EQ(dbms::QueryValue(a.Handle(), "SELECT count(*) FROM T"), "2");
        EXPECT_EQ(dbms::QueryValue(b.Handle(), "SELECT count(*) FROM T"), "1");
    }
    TestDatabase::RemoveTemplate(GetParam(), t);
}

INSTANTIATE_ON_BOTH_ENGINES(TemplateTest);

// A template's stamp names the library that holds what its build runs, also
// for a variable of the library that a program uses directly (the program
// then holds its own copy of it): every program of one build computes the
// same stamp, and none drops the template another has just made.
TEST(TemplateStamp, NamesTheLibraryOfAVariableTheProgramHoldsACopyOf)
{
    const std::string library = dbms_testing::DefiningObject(dbms_testing::CodeAddress(&dbms::SQLiteConnect));
    ASSERT_FALSE(library.empty());
    EXPECT_EQ(dbms_testing::DefiningObject(dbms::kLocalDataSourceSection), library);
    EXPECT_EQ(dbms_testing::BuildStamp({dbms::kLocalDataSourceSection}),
              dbms_testing::BuildStamp({dbms_testing::CodeAddress(&dbms::SQLiteConnect)}));
}

// ---- dropping test databases -------------------------------------------------------------------

// A drop is tried again while the server is only busy for a moment, and
// gives up at once on any other failure or when its patience is spent.
TEST(TestDatabaseDrop, RetriedOnlyWhileTheServerIsBusy)
{
    using namespace std::chrono_literals;
    const struct {
        std::vector<std::string> states;   // of the failed attempts; then one that succeeds
        std::chrono::milliseconds patience;
        int attempts;
        const char* returned;              // empty: the drop succeeded
    } cases[] = {
        {{"55006", "53300", "55006"}, 10s, 4, ""},
        {{"42809", "55006"}, 10s, 1, "42809"},
        {{"55006", "55006"}, 0ms, 1, "55006"},   // no patience left: given up at once
    };
    for (const auto& c : cases) {
        int attempts = 0;
        auto failed = dbms_testing::RetryWhileBusy(
            [&]() -> std::optional<dbms::Diag> {
                if (attempts++ < (int)c.states.size()) return dbms::Diag{c.states[attempts - 1], 0, "busy"};
                return std::nullopt;
            },
            c.patience);
        EXPECT_EQ(failed ? failed->state : "", c.returned) << c.states.size();
        EXPECT_EQ(attempts, c.attempts) << c.states.size();
    }
}
// Before a drop, the sessions of the test login on the database are ended
// and waited for; a session of another login is neither ended nor taken
// for gone.
TEST(TestDatabaseDrop, EndsTheTestLoginsSessionsAndLeavesOthers)
{
    if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
    dbms::Connection admin;
    admin.Open(dbms_testing::PgConnect(dbms_testing::Env("SUITE_PG_DB") ? dbms_testing::Env("SUITE_PG_DB") : "postgres"));
    const std::string other = dbms_testing::UniqueName("nxother");
    dbms::Stmt(admin.Handle()).Exec("CREATE ROLE \"" + other + "\" LOGIN PASSWORD 'Other_pw1'");
    {
        TestDatabase db(Engine::PostgreSQL);
        dbms::Connection own, foreign;
        own.Open(db.Connect());
        foreign.Open(dbms_testing::PgConnect(db.Name(), other, "Other_pw1"));
        EXPECT_FALSE(dbms_testing::EndOwnPgSessions(db.Name(), std::chrono::milliseconds(200)));
        EXPECT_THROW(dbms::QueryValue(own.Handle(), "SELECT 1"), dbms::Error);
        EXPECT_EQ(dbms::QueryValue(foreign.Handle(), "SELECT 1"), "1");
        foreign.Close();
        EXPECT_TRUE(dbms_testing::EndOwnPgSessions(db.Name()));
        EXPECT_FALSE(dbms::QueryValue(admin.Handle(), "SELECT 1 FROM pg_stat_activity WHERE datname = ?", {db.Name()})
                         .has_value());
    }
    dbms::Stmt(admin.Handle()).TryExec("DROP ROLE IF EXISTS \"" + other + "\"");
}

// A session of another login on a test database (a login the test made,
// whose session is still ending) holds the drop back until it has gone; a
// database the server refuses to drop is reported by the test that made it.
TEST(TestDatabaseDrop, WaitsForAnotherLoginsSessionAndReportsARefusal)
{
    if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
    dbms::Connection admin;
    admin.Open(dbms_testing::PgConnect(dbms_testing::Env("SUITE_PG_DB") ? dbms_testing::Env("SUITE_PG_DB") : "postgres"));
    auto exists = [&](const std::string& name) {
        return dbms::QueryValue(admin.Handle(), "SELECT 1 FROM pg_database WHERE datname = ?", {name}).has_value();
    };
    const std::string other = dbms_testing::UniqueName("nxother");
    dbms::Stmt(admin.Handle()).Exec("CREATE ROLE \"" + other + "\" LOGIN PASSWORD 'Other_pw1'");
    std::string name;
    {
        dbms::Connection session;
        std::thread ending;
        {
            TestDatabase db(Engine::PostgreSQL);
            name = db.Name();
            session.Open(dbms_testing::PgConnect(name, other, "Other_pw1"));
            ending = std::thread([&session] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                session.Close();
            });
        }
        ending.join();
    }
    EXPECT_FALSE(exists(name));
    dbms::Stmt(admin.Handle()).TryExec("DROP ROLE IF EXISTS \"" + other + "\"");

    EXPECT_NONFATAL_FAILURE(
        {
            TestDatabase db(Engine::PostgreSQL);
            name = db.Name();
            dbms::Stmt(admin.Handle()).Exec("ALTER DATABASE \"" + name + "\" WITH IS_TEMPLATE true");
        },
        "was not dropped");
    EXPECT_TRUE(exists(name));
    dbms::Stmt(admin.Handle()).Exec("ALTER DATABASE \"" + name + "\" WITH IS_TEMPLATE false");
    dbms::Stmt(admin.Handle()).Exec("DROP DATABASE \"" + name + "\"");
}
