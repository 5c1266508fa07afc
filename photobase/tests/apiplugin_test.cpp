// The optional libraries bound by name: only from the program folder, and
// each function's own failure result without them.
#include "ApiFuncs.h"
#include "apitest.h"

#include <climits>
#include <unistd.h>

class ApiPluginTest : public ApiTest {
protected:
    // A program folder of the test's own with the construction information
    // library, and the test builds of the optional libraries when asked.
    void UseProgramFolder(const char* name, bool plugins)
    {
        char self[PATH_MAX] = {0};
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::filesystem::path tests = std::filesystem::path(std::string(self, n > 0 ? (size_t)n : 0)).parent_path();
        if (m_oldBin.empty()) m_oldBin = dbms_testing::Env("SUITE_BIN_DIR");
        std::filesystem::path bin = m_oldBin;
        m_program = m_home / name;
        std::filesystem::create_directories(m_program);
        for (const char* f : {"libSiteFields.so", "MastSet"})
            std::filesystem::create_symlink(bin / f, m_program / f);
        if (plugins)
            for (const char* f : {"libplansheet.so", "liblocal.so"})
                std::filesystem::create_symlink(tests / "plugins" / f, m_program / f);
        setenv("SUITE_BIN_DIR", m_program.c_str(), 1);
    }
    void TearDown() override
    {
        if (!m_oldBin.empty()) setenv("SUITE_BIN_DIR", m_oldBin.c_str(), 1);
        ApiTest::TearDown();
    }
    std::filesystem::path m_program;
    std::string m_oldBin;
};

TEST_P(ApiPluginTest, DrawingSelectionAndLocalNameComeFromThePlugins)
{
    AddConstruction(5, "工事", "国土交通省(一般土木)", 50, 51);
    AddPicture(1, 5, 50, "写真");
    Exec("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, [参考図タイトル], [参考図GUID]) VALUES (1, 5, '平面図', 'dra-1')");
    Exec("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, [写真GUID], [参考図GUID]) VALUES (1, 5, 'guid-1', 'dra-1')");
    // The program folder without the drawing and local libraries (the
    // suite's own drawing library would open its sheet).
    UseProgramFolder("bare", false);
    DB3Init();
    ASSERT_EQ(OpenPic(1, 5), 1);
    EXPECT_EQ(GetCountDra(), 1);
    CDWordArray positions;
    CStringArray titles, guids;
    CString name;
    EXPECT_EQ(GetDraNamePic(positions, titles, guids), 0);
    EXPECT_EQ(GetLocalName(&name), 0);

    UseProgramFolder("program", true);
    ASSERT_EQ(GetDraNamePic(positions, titles, guids), 1);
    ASSERT_EQ(titles.GetSize(), 2);
    EXPECT_STREQ(titles[0], "平面図");
    EXPECT_STREQ(guids[1], "dra-2");
    EXPECT_EQ(positions[0], 0u);
    EXPECT_EQ((long)(int)positions[1], -1);
    EXPECT_NE(LoadLocalDLL(), nullptr);
    EXPECT_EQ(GetLocalName(&name), 1);
    EXPECT_STREQ(name, "テスト市");
    ClosePic();
}

INSTANTIATE_ON_BOTH_ENGINES(ApiPluginTest);
