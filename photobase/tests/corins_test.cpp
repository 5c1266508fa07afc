// The code master: its data source in the user's odbc.ini and its lists,
// read from a master written by the sqlite3 program and from the master
// installed in the program folder.
#include "CorinsMst.h"
#include "dbms/dialect.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Tests of CCorinsMst against a small SQLite master and, where there is one, the installed master.
// Each test gets a temporary folder with its own odbc.ini; two of them point SUITE_BIN_DIR at its
// bin folder, where MakeMaster creates the database. The order matters: the constructor registers
// the data source if it finds the master file, Init then makes the lists readable, and the
// destructor removes the data source, so folder and file must be ready before the object is made.
class CorinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs running at the same time out of each other's
        // folder.
        m_dir = std::filesystem::temp_directory_path() / ("nxcorins_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir / "bin");
        // Sends the data source entries to a file in the temporary folder, so the user's own
        // odbc.ini is not changed.
        setenv("ODBCINI", (m_dir / "odbc.ini").c_str(), 1);
        const char* bin = getenv("SUITE_BIN_DIR");
        m_installed = bin ? bin : "";
    }
    void TearDown() override
    {
        if (!m_installed.empty()) setenv("SUITE_BIN_DIR", m_installed.c_str(), 1);
        // With an error code remove_all does not throw, so a leftover file cannot fail the test.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // A master of a few rows, written by the sqlite3 program itself.
    void MakeMaster()
    {
        std::ofstream sql(m_dir / "master.sql");
        // Several rows are stored out of code order, such as '2' before '1', so that the lists can
        // show their sorting. 'A''1' is the SQL spelling of the code A'1.
        sql << u8R"(
CREATE TABLE DaiBunrui (DaiCode TEXT, Name TEXT);
CREATE TABLE DaiBunrui50 (DaiCode TEXT, Name TEXT);
CREATE TABLE ChuBunrui (DaiCode TEXT, ChuCode TEXT, Name TEXT);
CREATE TABLE Kousyu (KouCode TEXT, Name TEXT);
CREATE TABLE KohoKeishiki (KouCode TEXT, KeiCode TEXT, Name TEXT);
CREATE TABLE Sekou (KenCode TEXT, CityCode TEXT, Name TEXT);
CREATE TABLE Harbo (KenCode TEXT, RivCode TEXT, Name TEXT);
INSERT INTO DaiBunrui VALUES ('2', '建築'), ('1', '土木');
INSERT INTO DaiBunrui50 VALUES ('9', '旧版');
INSERT INTO ChuBunrui VALUES ('1', '01', '河川'), ('1', '02', '道路'), ('2', '01', '住宅');
INSERT INTO Kousyu VALUES ('A1', '土工'), ('A''1', '引用符');
INSERT INTO KohoKeishiki VALUES ('A1', 'K2', '掘削'), ('A1', 'K1', '盛土'), ('B1', 'K1', '別の盛土');
INSERT INTO Sekou VALUES ('13', '000', '東京都'), ('13', '101', '千代田区'), ('01', '000', '北海道'), ('13', '102', '中央区');
INSERT INTO Harbo VALUES ('13', '0', '東京都'), ('13', '3', '多摩川');
)";
        // Closing writes out the buffered text; sqlite3 could otherwise read an incomplete script.
        sql.close();
        std::string cmd = "sqlite3 '" + (m_dir / "bin" / "HolloMst.db").string() + "' < '" + (m_dir / "master.sql").string() + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    static std::vector<std::string> Texts(const CStringArray& a)
    {
        std::vector<std::string> v;
        for (int i = 0; i < a.GetSize(); ++i) v.push_back((LPCTSTR)a[i]);
        return v;
    }

    std::filesystem::path m_dir;
    std::string m_installed;
};

TEST_F(CorinsTest, DataSourceFollowsTheMasterFile)
{
    setenv("SUITE_BIN_DIR", (m_dir / "bin").c_str(), 1);
    {
        // No master in the program folder: no data source, nothing to read.
        CCorinsMst mst;
        EXPECT_EQ(dbms::DataSourceAttribute("HOLLOMASTER", "Driver"), "");
        // Init without a data source must not throw; the lists then return 0 and the names are
        // empty.
        mst.Init();
        CStringArray codes, names;
        EXPECT_EQ(mst.GetKenList(codes, names), 0);
        EXPECT_STREQ(mst.GetKouName("A1"), "");
    }
    MakeMaster();
    {
        // A new object is needed, as the master file is looked for on construction.
        CCorinsMst mst;
        EXPECT_EQ(dbms::DataSourceAttribute("HOLLOMASTER", "Database"), (m_dir / "bin" / "HolloMst.db").string());
    }
    // The destructor removes it again.
    EXPECT_EQ(dbms::DataSourceAttribute("HOLLOMASTER", "Driver"), "");
}

TEST_F(CorinsTest, ListsAndNames)
{
    setenv("SUITE_BIN_DIR", (m_dir / "bin").c_str(), 1);
    MakeMaster();
    CCorinsMst mst;
    mst.Init();
    CStringArray codes, names;
    ASSERT_EQ(mst.GetCatList(codes, names), 1);
    EXPECT_EQ(Texts(codes), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"土木", "建築"}));
    // Lists are appended to.
    ASSERT_EQ(mst.GetCatList(codes, names), 1);
    EXPECT_EQ(codes.GetSize(), 4);

    CStringArray c, n;
    // The row with city code 000 is the prefecture itself and is left out here, while GetKenList
    // returns just those rows. For 13 that leaves 101 and 102.
    ASSERT_EQ(mst.GetSikList("13", c, n), 1);
    EXPECT_EQ(Texts(c), (std::vector<std::string>{"101", "102"}));
    EXPECT_EQ(Texts(n), (std::vector<std::string>{"千代田区", "中央区"}));
    c.RemoveAll(), n.RemoveAll();
    ASSERT_EQ(mst.GetKenList(c, n), 1);
    EXPECT_EQ(Texts(n), (std::vector<std::string>{"北海道", "東京都"}));
    c.RemoveAll(), n.RemoveAll();
    // The river row with code 0 carries the prefecture's name and is left out in the same way.
    ASSERT_EQ(mst.GetKwRivList("13", c, n), 1);
    EXPECT_EQ(Texts(n), (std::vector<std::string>{"多摩川"}));
    c.RemoveAll(), n.RemoveAll();
    ASSERT_EQ(mst.GetKeiList("A1", c, n), 1);
    EXPECT_EQ(Texts(c), (std::vector<std::string>{"K1", "K2"}));

    EXPECT_STREQ(mst.GetDaiName("1", "02"), "道路");
    EXPECT_STREQ(mst.GetKeiName("B1", "K1"), "別の盛土");
    // Without a work type code the method code alone decides; K2 occurs once, under A1.
    EXPECT_STREQ(mst.GetKeiName(NULL, "K2"), "掘削");
    // Goes backwards: K2 belongs to A1, whose name is 土工.
    EXPECT_STREQ(mst.GetKouNameFromKeiCode("K2"), "土工");
    EXPECT_STREQ(mst.GetKouNameFromKeiCode("none"), "");
    // Codes are values, never statement text.
    EXPECT_STREQ(mst.GetKouName("A'1"), "引用符");
    EXPECT_STREQ(mst.GetKouName("x' OR '1' = '1"), "");
    // A missing table gives 0.
    EXPECT_EQ(mst.GetGyoList(c, n), 0);

    // The version suffix names the classification tables only.
    mst.SetCorinsVer("50");
    c.RemoveAll(), n.RemoveAll();
    ASSERT_EQ(mst.GetCatList(c, n), 1);
    EXPECT_EQ(Texts(n), (std::vector<std::string>{"旧版"}));
    c.RemoveAll(), n.RemoveAll();
    ASSERT_EQ(mst.GetKouList(c, n), 1);
    EXPECT_EQ(c.GetSize(), 2);
    // A suffix that is no plain version makes the list return 0.
    mst.SetCorinsVer("50; DROP TABLE Kousyu");
    EXPECT_EQ(mst.GetCatList(c, n), 0);
    mst.Exit();
    EXPECT_EQ(mst.GetKouList(c, n), 0);
}

TEST_F(CorinsTest, InstalledMasterHoldsThePrefectures)
{
    if (m_installed.empty() || !std::filesystem::exists(std::filesystem::path(m_installed) / "HolloMst.db"))
        GTEST_SKIP() << "no code master is installed in the program folder";
    CCorinsMst mst;
    mst.Init();
    CStringArray codes, names;
    ASSERT_EQ(mst.GetKenList(codes, names), 1);
    // Japan has 47 prefectures; sorted by code, Hokkaido comes first.
    EXPECT_EQ(codes.GetSize(), 47);
    EXPECT_STREQ(names[0], "北海道");
    CStringArray c, n;
    ASSERT_EQ(mst.GetSikList("13", c, n), 1);
    // A lower bound, since the exact number depends on the installed master. ASSERT stops the test
    // before n[0] is read from an empty list.
    ASSERT_GT(c.GetSize(), 20);
    EXPECT_STREQ(n[0], "千代田区");
}

}  // namespace
