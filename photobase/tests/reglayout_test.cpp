/*
 * Tests of the registry layout and the file names derived from it, run against the live store of
 * the current user. The fixture makes a data source current and points it at a temporary folder,
 * so the name makers called later put their files there. Record numbers become base 36 codes
 * inside those names. The last test switches the current shared database and registers a data
 * source for it.
 */
#include "RegLayout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

TEST(RecordCode, FiveBase36DigitsOfTheUnsignedNumber)
{
    struct Case { int record; const char* code; } cases[] = {
        {0, "00000"}, {12345, "009IX"}, {35, "0000Z"}, {36, "00010"},
        {60466176, "00000"},   // 36 to the fifth power wraps
        {60466176 + 37, "00011"},
        {-1, "141Z3"},   // 4294967295 is 1Z141Z3 in base 36: its lowest five digits
    };
    for (const auto& c : cases) EXPECT_STREQ(MakeRecordCode(c.record), c.code) << c.record;
}

// The current user's registry store and a data folder of its own.
class RegLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("nxreg_" + std::to_string(getpid()) + "_" +
                                                          std::to_string(rand() % 100000));
        std::filesystem::create_directories(m_dir / "data");
        CString dsn = "TestDsn";
        ASSERT_EQ(RegSetCurDsn(dsn), 0);
        CString folder = (m_dir / "data").c_str();
        ASSERT_EQ(RegSetDataFolder(dsn, folder), 0);
    }
    void TearDown() override
    {
        CString dsn = "TestDsn";
        // The store outlives the fixture, so the entry is taken back before the folder it names is
        // deleted.
        RegSetDataFolder(dsn, NULL);
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir;
};

TEST_F(RegLayoutTest, DataFolderOfTheCurrentDataSource)
{
    CString name = "Picture";
    // The string is both input and output: "Picture" becomes the key "Pic", which RegGetDir then
    // replaces with the folder.
    EXPECT_EQ(RegGetKeys(name), 0);
    EXPECT_STREQ(name, "Pic");
    EXPECT_EQ(RegGetDir(name), 0);
    EXPECT_EQ(std::string(name), (m_dir / "data").string());
    CStringArray dirs;
    EXPECT_EQ(RegEnumDirs(dirs), 0);
    ASSERT_EQ(dirs.GetSize(), 1);
    EXPECT_STREQ(dirs[0], "Pic");

    // The empty data source name addresses the local data folder.
    CString local = "", folder = "/srv/local";
    RegSetDataFolder(local, folder);
    // Passed in empty, so the local folder comes back although TestDsn is still current.
    CString pic;
    EXPECT_EQ(RegGetPicDir(pic), 0);
    EXPECT_STREQ(pic, "/srv/local");
    // TearDown resets TestDsn only, so this entry is undone here.
    RegSetDataFolder(local, NULL);
}

TEST_F(RegLayoutTest, NewPictureNamesPerThousandWithLetterSuffixes)
{
    char ext[8] = ".jpg";
    CString path, folder;
    ASSERT_TRUE(MakePicFileName(path, folder, ext, 12345));
    EXPECT_STREQ(ext, ".JPG");   // upper-cased in the caller's buffer
    std::string base = (m_dir / "data").string() + "\\picfld0012\\PIC009IX";
    EXPECT_EQ(std::string(path), base + ".JPG");
    // The call created this folder; touch depends on that, since an ofstream makes no directories.
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "data" / "picfld0012"));

    // An existing name gets the letter "a", and after "z" "za".
    auto touch = [&](const std::string& name) { std::ofstream(m_dir / "data" / "picfld0012" / name) << "x"; };
    touch("PIC009IX.JPG");
    ASSERT_TRUE(MakePicFileName(path, folder, ext, 12345));
    EXPECT_EQ(std::string(path), base + "a.JPG");
    for (char c = 'a'; c <= 'z'; ++c) touch(std::string("PIC009IX") + c + ".JPG");
    ASSERT_TRUE(MakePicFileName(path, folder, ext, 12345));
    EXPECT_EQ(std::string(path), base + "za.JPG");

    // 999 is 27*36 + 27, hence RR in folder 0000; 1000 ends in RS and opens folder 0001.
    ASSERT_TRUE(MakeAlbFileName(path, folder, ext, 999));
    EXPECT_NE(CString(path).Find("albfld0000\\ALB000RR.JPG"), -1);
    ASSERT_TRUE(MakeDraFileName(path, folder, ext, 1000));
    EXPECT_NE(CString(path).Find("drafld0001\\DRA000RS.JPG"), -1);
}

#include "ShareDB.h"

TEST(ShareDB, CurrentSharedDatabaseAndItsDataSource)
{
    auto dir = std::filesystem::temp_directory_path() / ("nxshare_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Set before any data source is written, so that the entries go to a file in the temporary
    // folder.
    setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
    CString none = "";
    RegSetCurDsn(none);
    EXPECT_EQ(CShareDB::IsCurDBLocal(), 1);
    EXPECT_EQ(CShareDB::IsCurDBExist(), 0);
    EXPECT_EQ(CShareDB::SetCurDBShare("PC2"), 0);
    EXPECT_EQ(CShareDB::IsCurDBLocal(), 0);
    EXPECT_EQ(CShareDB::IsCurDBExist(), 1);

    EXPECT_EQ(CShareDB::CreateDBDsn("PC2", (dir / "missing.db").c_str()), 0);
    // An empty file is enough for the data source to be created.
    std::ofstream(dir / "shared.db") << "";
    EXPECT_EQ(CShareDB::CreateDBDsn("PC2", (dir / "shared.db").c_str()), 1);
    CStringArray names;
    CShareDB::EnumDBShareReg(names);
    ASSERT_EQ(names.GetSize(), 1);
    // Creation takes the bare name, while listing and removal use the one with the underscore.
    EXPECT_STREQ(names[0], "_PC2");
    EXPECT_EQ(CShareDB::RemoveDBDsn("_PC2"), 1);
    CShareDB::SetCurDBShare(nullptr);
    std::filesystem::remove_all(dir);
}
