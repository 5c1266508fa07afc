// The machine code master on a master written by the sqlite3 program, with
// its data source in a per-test odbc.ini.
#include "DeviceCodeMst.h"
#include "device_master.h"
#include "test_dir.h"

#include <afxtesthook.h>
#include <dbms/dialect.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the machine code master's lookups against a small database that each test builds in its
// own folder. The fixture redirects the program folder and the ODBC settings through environment
// variables, so these must be set before a CDeviceCodeMst is constructed. Tests then call
// MakeMaster, construct the object, call Init and compare the returned lists, which Texts turns
// into vectors that gtest can compare and print. The last test goes back to the installed master
// and checks that its tables can be read.
std::vector<std::string> Texts(const CStringArray& a)
{
    std::vector<std::string> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back((LPCTSTR)a[i]);
    return v;
}

// SetUp creates only the folder, not the master, because the first test has to start without one.
// Tests that need data call MakeMaster themselves.
class DeviceCodeMstTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* bin = getenv("SUITE_BIN_DIR");
        // Copied into a string before setenv replaces the variable, since the pointer from getenv
        // may not survive that.
        installed_ = bin ? bin : "";
        std::filesystem::create_directories(dir_.Path() + "/bin/MastSet");
        setenv("SUITE_BIN_DIR", (dir_.Path() + "/bin").c_str(), 1);
        setenv("ODBCINI", (dir_.Path() + "/odbc.ini").c_str(), 1);
    }
    void TearDown() override
    {
        if (!installed_.empty()) setenv("SUITE_BIN_DIR", installed_.c_str(), 1);
    }
    std::string MasterPath() const { return dir_.Path() + "/bin/MastSet/DeviceCodeMst.db"; }
    void MakeMaster()
    {
        dir_.Write("master.sql", kDeviceMasterSql);
        // The quotes keep the shell from splitting a path that contains spaces.
        std::string cmd = "sqlite3 '" + MasterPath() + "' < '" + dir_.Path() + "/master.sql'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    TestDir dir_;
    std::string installed_;
};

// The scopes matter here. Without a master, construction registers no data source and Init shows
// one message. With the master in place, construction alone registers it, and the end of the scope
// removes it again, which the last check relies on.
TEST_F(DeviceCodeMstTest, DataSourceLivesWithTheObject)
{
    {
        AfxTestHook hook;
        CDeviceCodeMst mst;
        EXPECT_EQ(dbms::DataSourceAttribute(CDeviceCodeMst::s_szDsn, "Driver"), "");
        mst.Init();
        // An assertion that stops the test, because the next line reads the first entry.
        ASSERT_EQ(hook.Shown().size(), 1u);
        EXPECT_EQ(hook.Shown()[0].text, "DeviceCodeMst.dbが存在しません。");
        CStringArray kinds;
        EXPECT_EQ(mst.GetSetubiList(kinds), 0);
    }
    MakeMaster();
    {
        CDeviceCodeMst mst;
        EXPECT_EQ(dbms::DataSourceAttribute(CDeviceCodeMst::s_szDsn, "Driver"), "SQLite3");
        EXPECT_EQ(dbms::DataSourceAttribute(CDeviceCodeMst::s_szDsn, "Database"), MasterPath());
    }
    EXPECT_EQ(dbms::DataSourceAttribute(CDeviceCodeMst::s_szDsn, "Driver"), "");
}

TEST_F(DeviceCodeMstTest, ListsCascadeFromWorksKind)
{
    MakeMaster();
    CDeviceCodeMst mst;
    mst.Init();
    CStringArray kinds;
    ASSERT_EQ(mst.GetSetubiList(kinds), 1);
    EXPECT_EQ(Texts(kinds), (std::vector<std::string>{"ゲート設備", "ポンプ設備", "水門設備", "表のない設備"}));

    using V = std::vector<std::string>;
    // Each case gives a query, its expected return value and the two parallel lists of names and
    // symbols. The gate table has three rows for 河川用ゲート in a row, but the class is expected once.
    // For the water gate works, "ゲート-電源設備" reads the shared machines through the part after the
    // dash, while plain "電源設備" gets the ordinary ones. A works kind that has no table or is not
    // listed gives 0 and empty lists.
    const struct {
        const char* what;
        std::function<int(CStringArray&, CStringArray&)> query;
        int result;
        V names, symbols;
    } cases[] = {
        {"major classes, repeats of the row before skipped",
         [&](auto& n, auto& s) { return mst.GetShisetuDai("ゲート設備", n, s); }, 1,
         V{"河川用ゲート", "ダム用ゲート", "A'B"}, V{"GA", "GD", "GQ"}},
        {"minor classes", [&](auto& n, auto& s) { return mst.GetSetubiShouList("ゲート設備", n, s); }, 1,
         V{"一般", "特殊"}, V{"01", "02"}},
        {"minor classes of the water gate works", [&](auto& n, auto& s) { return mst.GetSetubiShouList("水門設備", n, s); },
         1, V{"水門"}, V{"W1"}},
        {"machines of a major class", [&](auto& n, auto& s) { return mst.GetDeviceName("ゲート設備", "河川用ゲート", n, s); },
         1, V{"扉体", "開閉装置"}, V{"TB", "KH"}},
        {"a quote in a filter value is bound",
         [&](auto& n, auto& s) { return mst.GetDeviceName("ゲート設備", "A'B", n, s); }, 1, V{"引用符"}, V{"QQ"}},
        {"details of a machine",
         [&](auto& n, auto& s) { return mst.GetSyousai("ゲート設備", "河川用ゲート", "扉体", n, s); }, 1,
         V{"主桁", "スキンプレート"}, V{"MG", "SP"}},
        {"water gate machines", [&](auto& n, auto& s) { return mst.GetDeviceName("水門設備", "ゲート-本体", n, s); }, 1,
         V{"戸当り", "扉体"}, V{"TA", "TB"}},
        {"water gate details", [&](auto& n, auto& s) { return mst.GetSyousai("水門設備", "本体", "戸当り", n, s); }, 1,
         V{"底部戸当り"}, V{"BT"}},
        {"shared machines after the last dash",
         [&](auto& n, auto& s) { return mst.GetDeviceName("水門設備", "ゲート-電源設備", n, s); }, 1, V{"発電機"}, V{"GE"}},
        {"a shared class name without a dash is not shared",
         [&](auto& n, auto& s) { return mst.GetDeviceName("水門設備", "電源設備", n, s); }, 1, V{"戸当り", "扉体"},
         V{"TA", "TB"}},
        {"shared details", [&](auto& n, auto& s) { return mst.GetSyousai("水門設備", "x-電源設備", "発電機", n, s); }, 1,
         V{"原動機", "発電機本体"}, V{"EN", "GB"}},
        {"a listed works kind without its table", [&](auto& n, auto& s) { return mst.GetShisetuDai("表のない設備", n, s); },
         0, V{}, V{}},
        {"a works kind the master does not list",
         [&](auto& n, auto& s) { return mst.GetShisetuDai("ゲート設備\" UNION SELECT 1,2 --", n, s); }, 0, V{}, V{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New arrays for each case, so entries from an earlier query cannot hide a wrong result.
        CStringArray names, symbols;
        EXPECT_EQ(c.query(names, symbols), c.result);
        EXPECT_EQ(Texts(names), c.names);
        EXPECT_EQ(Texts(symbols), c.symbols);
    }
}

// The symbol that starts the code selects the class, and major comes back as symbol, dash and
// name, as in "GD-ダム用ゲート". An unknown or empty code is no failure: the result is 1 with both
// strings empty.
TEST_F(DeviceCodeMstTest, WorksKindAndMajorClassOfACode)
{
    MakeMaster();
    CDeviceCodeMst mst;
    mst.Init();
    const struct {
        const char* code;
        const char* kind;
        const char* major;
    } cases[] = {
        {"GA01010TB01MG01", "ゲート設備", "GA-河川用ゲート"},  // also a pump symbol: the first kind wins
        {"GD01010TB01MG01", "ゲート設備", "GD-ダム用ゲート"},
        {"ZZ01010TB01MG01", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CString kind, major;
        EXPECT_EQ(mst.GetSetubishuruiSetubidai(c.code, kind, major), 1);
        EXPECT_STREQ(kind, c.kind);
        EXPECT_STREQ(major, c.major);
    }
    // After Exit the same lookup must report 0, which sets a closed master apart from a code that
    // was not found.
    mst.Exit();
    CString kind, major;
    EXPECT_EQ(mst.GetSetubishuruiSetubidai("GA", kind, major), 0);
}

// The master the build installs: every table the builder reads is there
// with the columns its queries name, and every listed works kind has its
// class table.
TEST_F(DeviceCodeMstTest, TheInstalledMasterHoldsEveryTableTheBuilderReads)
{
    if (installed_.empty() || !std::filesystem::exists(installed_ + "/MastSet/DeviceCodeMst.db"))
        GTEST_SKIP() << "MastSet/DeviceCodeMst.db is not installed in " << installed_;
    // Has to come before the object is constructed, as the constructor looks for the master in
    // this folder. ODBCINI still names the per-test file, so the data source is not entered in the
    // user's own settings.
    setenv("SUITE_BIN_DIR", installed_.c_str(), 1);
    AfxTestHook hook;
    CDeviceCodeMst mst;
    mst.Init();
    EXPECT_TRUE(hook.Shown().empty());
    CStringArray kinds, names, symbols;
    ASSERT_EQ(mst.GetSetubiList(kinds), 1);
    // Only the return value is checked, since the installed rows may differ from those of the
    // small test master.
    for (INT_PTR i = 0; i < kinds.GetSize(); ++i)
        EXPECT_EQ(mst.GetShisetuDai(kinds[i], names, symbols), 1) << (LPCTSTR)kinds[i];
    // The lambdas share names and symbols by reference and run in the loop below; what they leave
    // in the arrays is not looked at.
    const struct {
        const char* what;
        std::function<int()> query;
    } reads[] = {
        {"minor classes", [&] { return mst.GetSetubiShouList("ポンプ設備", names, symbols); }},
        {"water gate minor classes", [&] { return mst.GetSetubiShouList("水門設備", names, symbols); }},
        {"water gate machines", [&] { return mst.GetDeviceName("水門設備", "GT-水門", names, symbols); }},
        {"water gate details", [&] { return mst.GetSyousai("水門設備", "GT-水門", "扉体", names, symbols); }},
        {"shared machines", [&] { return mst.GetDeviceName("水門設備", "PW-電源設備", names, symbols); }},
        {"shared details", [&] { return mst.GetSyousai("水門設備", "PW-電源設備", "発電機", names, symbols); }},
    };
    for (const auto& r : reads) EXPECT_EQ(r.query(), 1) << r.what;
}

}  // namespace
