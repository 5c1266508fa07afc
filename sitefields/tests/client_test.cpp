// The plain functions from a second program: the construction list for the
// document tools with the photo program told of the choice, the
// information editor, and the orderer code bound by name.
#include "dlgenv.h"

#include <stdlib.h>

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

TEST_P(ClientTest, SelectConTellsThePhotoProgramOnlyAfterOk)
{
    dbms_testing::Peer photo(sftest::PeerProgram(), {"window", "現場 - vazuved", "PhotoFrame", "HolloDatabase", "-", "0"});
    ASSERT_EQ("ready", photo.Line());
    auto chosen = Client({"selectcon", "0", "0"});
    EXPECT_TRUE(Has(chosen, "result " + std::to_string(m_con))) << chosen.size();
    EXPECT_EQ("msg 6024 0 " + std::to_string(m_con), photo.Line());

    auto cancelled = Client({"selectcon", std::to_string(m_con), "-1"});
    EXPECT_TRUE(Has(cancelled, "result 0"));
    EXPECT_EQ("", photo.Line(1));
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
