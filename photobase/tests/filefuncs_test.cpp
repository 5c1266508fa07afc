#include "FileFuncs.h"
#include "pbtest.h"

#include <filesystem>
#include <fstream>

#ifndef NX_TEST_PG
TEST(FileFuncs, TokensSizesAndTrees)
{
    char text[] = "a,,b";
    EXPECT_STREQ(MbsTok(text, ","), "a");
    EXPECT_STREQ(MbsTok(nullptr, ","), "");
    EXPECT_STREQ(MbsTok(nullptr, ","), "b");
    EXPECT_EQ(MbsTok(nullptr, ","), nullptr);
    char sjis[] = "表\\示";   // the trail byte of the first character is 0x5C
    EXPECT_STREQ(MbsTok(sjis, "\\"), "表");
    EXPECT_STREQ(MbsTok(nullptr, "\\"), "示");

    struct Case { double kb; const char* text; } cases[] = {
        {512, "512 KB"}, {1023, "1023 KB"}, {1024, "1.00 MB"}, {2048, "2.00 MB"}, {1024.0 * 1024 * 3, "3.00 GB"}};
    for (const auto& c : cases) EXPECT_STREQ(FormatKBSize(c.kb), c.text) << c.kb;

    auto dir = std::filesystem::temp_directory_path() / ("nxtree_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "a" / "b");
    std::ofstream(dir / "a" / "b" / "f.txt") << "x";
    std::ofstream(dir / "g.gif") << "GIF89a";
    EXPECT_TRUE(IsGifFile((dir / "g.gif").c_str()));
    EXPECT_FALSE(IsGifFile((dir / "a" / "b" / "f.txt").c_str()));
    EXPECT_EQ(DeleteDirTree(dir.c_str()), 1);
    EXPECT_TRUE(std::filesystem::exists(dir));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_EQ(DeleteDirTree(""), 0);
    std::filesystem::remove_all(dir);
}
#endif

class RightsTest : public PhotoDbTest {};

TEST_P(RightsTest, GrantsOnlyTheChosenRights)
{
    std::string login = dbms_testing::UniqueName("nxright");
    AddSqlLogin(&db, login.c_str(), "pw_1");
    CStringArray logins;
    ListSqlLogins(&db, logins);
    bool found = false;
    for (int i = 0; i < logins.GetSize(); ++i) found = found || logins[i] == login.c_str();
    EXPECT_TRUE(found);
    EXPECT_EQ(GetTablePermissions(&db, "PICTURE", login.c_str()) & 0xF, 0xF);
    EXPECT_EQ(GrantTablePermissions(&db, "PICTURE", login.c_str(), 3), SQL_SUCCESS);
    EXPECT_EQ(GetTablePermissions(&db, "PICTURE", login.c_str()) & 0xF, 3);
    GrantTablePermissions(&db, "PICTURE", login.c_str(), 0x10);   // Execute is never granted
    EXPECT_EQ(GetTablePermissions(&db, "PICTURE", login.c_str()) & 0x1F, 0);
    DropSqlLogin(&db, login.c_str());
    EXPECT_EQ(GetTablePermissions(&db, "PICTURE", login.c_str()) & 0xF, GetParam() == dbms::Engine::SQLite ? 0xF : 0);
}

INSTANTIATE_ON_BOTH_ENGINES(RightsTest);
