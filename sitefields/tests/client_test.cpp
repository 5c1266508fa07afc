// The plain functions from a second program: the construction list for the
// document tools with the photo program told of the choice, the
// information editor, and the orderer code bound by name.
#include "dlgenv.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include "test_paths.h"

using dbms_testing::TestPath;

namespace {

class ClientTest : public SiteDbTest {
protected:
    void SetUp() override
    {
        SiteDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (GetParam() == dbms::Engine::PostgreSQL) {
            // The login the second program finds stored.
            setenv("SF_CLIENT_USER", dbms_testing::Env("SUITE_PG_USER"), 1);
            setenv("SF_CLIENT_PASSWORD", dbms_testing::Env("SUITE_PG_PASSWORD") ? dbms_testing::Env("SUITE_PG_PASSWORD") : "", 1);
        }
        m_ent = Business("本社");
        m_con = NewConstruction(m_ent, "護岸工事", 0);
    }
    // Runs the second program to its end; its output lines.
    std::vector<std::string> Client(std::vector<std::string> args)
    {
        dbms_testing::Peer client(sftest::ClientProgram(), std::move(args));
        std::vector<std::string> lines;
        for (std::string l; !(l = client.Line(20)).empty();) lines.push_back(l);
        EXPECT_EQ(0, client.Wait());
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        for (auto& l : lines)
            if (l == line) return true;
        return false;
    }
    long m_ent = 0, m_con = 0;
};

}  // namespace

TEST_P(ClientTest, SelectConTellsThePhotoProgramAfterOkAndCancel)
{
    dbms_testing::Peer photo(sftest::PeerProgram(), {"window", "現場 - vazuved", "PhotoFrame", "HolloDatabase", "-", "0"});
    ASSERT_EQ("ready", photo.Line());
    auto chosen = Client({"selectcon", "0", "0"});
    EXPECT_TRUE(Has(chosen, "result " + std::to_string(m_con))) << chosen.size();
    EXPECT_EQ("msg 6024 0 " + std::to_string(m_con), photo.Line());

    auto cancelled = Client({"selectcon", std::to_string(m_con), "-1"});
    EXPECT_TRUE(Has(cancelled, "result 0"));
    // Told also after Cancel, with the number the list left (the last row
    // whose summary could be built, else 0).
    EXPECT_EQ(0u, photo.Line().rfind("msg 6024 0 ", 0)) << "no message after Cancel";
}

TEST_P(ClientTest, InformationConShowsTheEditorOfAKnownConstruction)
{
    auto shown = Client({"information", std::to_string(m_con)});
    EXPECT_TRUE(Has(shown, "result " + std::to_string(m_con)));
    EXPECT_TRUE(Has(shown, u8"shown 工事情報編集"));
    auto none = Client({"information", "9999"});
    EXPECT_TRUE(Has(none, "result 0"));
    EXPECT_EQ(1u, none.size()) << "nothing shown for an unknown construction";
}

TEST_P(ClientTest, OrderCodeByName)
{
    auto fits = Client({"ordercode", "16"});
    EXPECT_TRUE(Has(fits, "result 1"));
    EXPECT_TRUE(Has(fits, "code 10110001"));
    auto small = Client({"ordercode", "4"});
    EXPECT_TRUE(Has(small, "result -1"));
}

TEST_P(ClientTest, FacilityCodeButtonReachesTheCoreLibraryBuilderByName)
{
    if (GetParam() == dbms::Engine::PostgreSQL)
        GTEST_SKIP() << "the editing program has no stored server login; the binding is the same on both engines";
    namespace fs = std::filesystem;
    // The program folder of the second program: the test's folder with the
    // real core library in place of its stand-in, and a copy of the
    // construction library whose definition folder shows the mechanical
    // works' facility identifier as "施設コード" (the editor reads the
    // definitions beside the library it runs from).
    fs::path from = sftest::ProgramFolder();
    fs::path real = fs::read_symlink(from / "libEdelRes.so").parent_path();
    ASSERT_TRUE(fs::exists(real / "libEdelCore.so")) << "the core library is not built in " << real;
    fs::path bin = from.parent_path() / ("facility_bin_" + std::to_string(m_con));
    fs::remove_all(bin);
    fs::create_directories(bin / "MastSet");
    for (auto& e : fs::directory_iterator(from)) {
        std::string name = e.path().filename().string();
        if (name == "MastSet" || name == "libEdelCore.so" || name == "libSiteFields.so") continue;
        fs::create_symlink(e.path(), bin / name);
    }
    fs::create_symlink(real / "libEdelCore.so", bin / "libEdelCore.so");
    fs::copy_file(real / "libSiteFields.so", bin / "libSiteFields.so");
    for (auto& e : fs::directory_iterator(real / "MastSet")) {
        if (e.path().filename() == "mekan16.xml") continue;
        fs::create_symlink(e.path(), bin / "MastSet" / e.path().filename());
    }
    std::ifstream in(real / "MastSet" / "mekan16.xml", std::ios::binary);
    std::string def((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string plain = u8"<値1>施設識別コード</値1><値2></値2>";
    size_t at = def.find(plain);
    ASSERT_NE(at, std::string::npos) << "mekan16.xml lists no facility identifier";
    def.replace(at, plain.size(), u8"<値1>施設識別コード</値1><値2>施設コード</値2>");
    std::ofstream(bin / "MastSet" / "mekan16.xml", std::ios::binary) << def;

    long con = NewConstruction(m_ent, "ゲート設備工事", 10);
    std::string saved = getenv("SUITE_BIN_DIR");
    setenv("SUITE_BIN_DIR", bin.c_str(), 1);
    std::vector<std::string> lines;
    {
        dbms_testing::Peer caller(TestPath("EDIT_CALLER"), {std::to_string(con), "AB12CD34"});
        for (std::string l; !(l = caller.Line(30)).empty();) lines.push_back(l);
        EXPECT_EQ(0, caller.Wait());
    }
    // Without the core library the button does nothing: no code, no message.
    fs::remove(bin / "libEdelCore.so");
    long bare = NewConstruction(m_ent, "水門設備工事", 10);
    std::vector<std::string> without;
    {
        dbms_testing::Peer caller(TestPath("EDIT_CALLER"), {std::to_string(bare), "AB12CD34"});
        for (std::string l; !(l = caller.Line(30)).empty();) without.push_back(l);
        EXPECT_EQ(0, caller.Wait());
    }
    setenv("SUITE_BIN_DIR", saved.c_str(), 1);
    fs::remove_all(bin);
    std::string all;
    for (auto& l : lines) all += l + "\n";
    std::string bareAll;
    for (auto& l : without) bareAll += l + "\n";
    EXPECT_TRUE(Has(without, "cell ") || Has(without, "cell")) << "the code cell stays empty\n" << bareAll;
    EXPECT_TRUE(Has(without, "result " + std::to_string(bare))) << bareAll;
    EXPECT_EQ(std::string::npos, bareAll.find("EdelCore")) << bareAll;
    EXPECT_TRUE(Has(lines, "cell AB12CD3410123P045")) << all;
    EXPECT_TRUE(Has(lines, "result " + std::to_string(con))) << all;
    EXPECT_TRUE(Has(lines, u8"shown 施設コード作成")) << all;
    EXPECT_EQ(std::vector<std::string>{"AB12CD3410123P045"},
              Sql(u8"SELECT \"施設識別コード\" FROM INSTITUTION WHERE CON_RECNO = " + std::to_string(con)));
}

TEST_P(ClientTest, WithoutADatabaseSetUpNothingIsOpened)
{
    std::string saved = getenv("XDG_CONFIG_HOME");
    std::filesystem::path empty = std::filesystem::path(saved).parent_path() / "empty_config";
    std::filesystem::create_directories(empty);
    setenv("XDG_CONFIG_HOME", empty.c_str(), 1);
    auto lines = Client({"selectcon", "0", "0"});
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    EXPECT_TRUE(Has(lines, "result 0"));
    EXPECT_TRUE(Has(lines, u8"shown データベースが初期化されていません。最初にNorvixデータベースを起動してデータベースを初期化してください。"));
}

INSTANTIATE_ON_BOTH_ENGINES(ClientTest);
