// Data folder keys and key paths, the size of a file and the optional
// local-government library.
#include "ApiFuncs.h"
#include "FieldInfo.h"
#include "KeyPath.h"
#include "RegLayout.h"
#include "win/pathmap.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include "test_paths.h"

using dbms_testing::TestPath;

namespace {

// Creates the key under HKEY_CURRENT_USER if it is missing. A failed ASSERT here ends only this
// helper, so the calling test runs on with the failure recorded.
void SetString(const char* key, const char* name, const char* value)
{
    HKEY h = NULL;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, &disp), ERROR_SUCCESS);
    // The size of a REG_SZ value counts its terminating zero, hence the added one.
    RegSetValueEx(h, name, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1);
    RegCloseKey(h);
}

class KeyPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        CString dsn = "KeyPathDsn";
        RegSetCurDsn(dsn);
        // Pic's folder has no closing backslash and Doc's has one, so the expansion cases cover
        // both ways of joining a folder and a relative path.
        CString pic = "Pic", share = "\\\\srv\\data", doc = "Doc", docs = "D:\\docs\\";
        RegSetDir(pic, share);
        RegSetDir(doc, docs);
        CString role = "Picture";
        RegSetKeys(role, pic);
    }
    void TearDown() override
    {
        // A NULL folder takes the registration of this data source away again, so the next test
        // starts from what SetUp writes.
        CString dsn = "KeyPathDsn";
        RegSetDataFolder(dsn, NULL);
    }
};

TEST_F(KeyPathTest, KeysOfPaths)
{
    struct Case {
        const char* path;
        const char* key;
    } cases[] = {{"abc", ""}, {"x%k%y", "k"}, {"%%k%%z", "k"}, {"%Pic%a\\b.jpg", "Pic"}, {"%only", ""}, {"", ""}};
    // The key is the text between percent signs wherever it stands, and doubled signs count as
    // one. An opening sign without a closing one, as in "%only", names no key.
    for (const Case& c : cases) EXPECT_STREQ(GetPathKeyName(c.path), c.key) << c.path;
}

TEST_F(KeyPathTest, ExpandingAndCollapsing)
{
    struct Case {
        const char* path;
        // A flag and not a count: the third row replaces two keys and still expects 1. In the
        // second row "pic" finds the folder of Pic, but only that spelling is replaced, so
        // "%Pic%b" stays.
        int replaced;
        const char* result;
    } cases[] = {
        {"%Pic%picfld0001\\PIC00001.JPG", 1, "\\\\srv\\data\\picfld0001\\PIC00001.JPG"},
        {"%pic%a|%Pic%b", 1, "\\\\srv\\data\\a|%Pic%b"},   // the key as the path writes it
        {"%Pic%a|%Pic%b", 1, "\\\\srv\\data\\a|\\\\srv\\data\\b"},
        {"%Doc%x.txt", 1, "D:\\docs\\x.txt"},                // no doubled backslash
        {"%Nokey%x.txt", 0, "%Nokey%x.txt"},
        {"C:\\photo\\x.jpg", 0, "C:\\photo\\x.jpg"},
    };
    for (const Case& c : cases) {
        CString path = c.path;
        EXPECT_EQ(ExpandKeyPath(path), c.replaced) << c.path;
        EXPECT_STREQ(path, c.result) << c.path;
        // Expansion happens in place and makes the text longer, so the buffer needs room beyond
        // the path copied into it. ChgKeyValue must give the same result as ExpandKeyPath for each
        // row.
        char buffer[MAX_PATH] = {0};
        strcpy(buffer, c.path);
        ChgKeyValue(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.result) << c.path;
    }
    CString stored = "\\\\srv\\data\\picfld0001\\PIC00001.JPG";
    // The backslash after the folder goes into the key with it: "\\srv\data\" becomes "%Pic%",
    // with no separator left before "picfld0001".
    EXPECT_EQ(CollapseKeyPath(stored), 1);
    EXPECT_STREQ(stored, "%Pic%picfld0001\\PIC00001.JPG");

    char buffer[MAX_PATH] = {0};
    // The registered folder has no closing backslash, but GetDBPath hands it out with one.
    EXPECT_EQ(GetDBPath(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "\\\\srv\\data\\");
    // A key registered with an empty folder names no data folder.
    CString pic = "Pic", none;
    RegSetDir(pic, none);
    strcpy(buffer, "unchanged");
    EXPECT_EQ(GetDBPath(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "unchanged");
    CString share = "\\\\srv\\data";
    RegSetDir(pic, share);
    // GetPicPath also reads its buffer. An empty one receives the data folder as registered,
    // without a backslash added; one with an unknown key gives 0 and stays as it was.
    buffer[0] = 0;
    EXPECT_EQ(GetPicPath(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "\\\\srv\\data");
    strcpy(buffer, "%Nokey%x");
    EXPECT_EQ(GetPicPath(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "%Nokey%x");
    CStringArray keys;
    // The result only tells success; the number of keys, here Pic and Doc, is the size of the
    // array.
    EXPECT_EQ(GetEnumKeysReg(keys), 1);
    EXPECT_EQ(keys.GetSize(), 2);
    CString role = "Picture";
    // The argument goes in as a role and comes back as the key registered for it.
    EXPECT_EQ(GetKeysReg(role), 1);
    EXPECT_STREQ(role, "Pic");

    // Another application's own layout.
    SetString("Software\\Zelk Arden Inc.\\NorvixV6.0\\ＤＢ\\ODBC", "DSN", "OldDsn");
    SetString("Software\\Zelk Arden Inc.\\NorvixV6.0\\ＤＢ\\OldDsn\\Dirs", "Pic", "E:\\old");
    CString old = "%Pic%p.jpg";
    // The second argument selects the application whose layout is read: its ODBC key names OldDsn,
    // and the Dirs key of OldDsn gives "E:\old".
    EXPECT_EQ(ExpandKeyPath(old, "NorvixV6.0"), 1);
    EXPECT_STREQ(old, "E:\\old\\p.jpg");

    EXPECT_NE(FindStrNumTable("picture"), nullptr);
    EXPECT_EQ(FindStrNumTable("album"), nullptr);
}

TEST_F(KeyPathTest, InitializeFolderRegistersTheDataSourcesFolder)
{
    SetString("Software\\Zelk Arden Inc.\\NxOstrel\\ODBCINFO", "DSN", "NewDsn");
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("nxinit_" + std::to_string(getpid()));
    // Has to be set before InitializeFolder, which creates the new data folder below it. The
    // process number in the path keeps simultaneous runs apart.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    EXPECT_EQ(InitializeFolder(), 1);
    CString cur;
    RegGetCurDsn(cur);
    EXPECT_STREQ(cur, "NewDsn");
    CString pic = "Picture";
    RegGetKeys(pic);
    EXPECT_STREQ(pic, "Pic");
    CString folder = "Pic";
    ASSERT_EQ(RegGetDir(folder), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_directory(data / "Norvix data" / "NewDsn"));
    EXPECT_STREQ(folder, (win::ToWindowsPath((data / "Norvix data" / "NewDsn").string()) + "\\").c_str());
    CString dsn = "NewDsn";
    RegSetDataFolder(dsn, NULL);
    std::filesystem::remove_all(data);
    // With this key gone there is no data source name to take over, and the next call answers 0.
    RegDeleteKey(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\ODBCINFO");
    EXPECT_EQ(InitializeFolder(), 0);
}

TEST(FileSize, ReadsTheSizeOrLeavesIt)
{
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("nxsize_" + std::to_string(getpid()));
    std::ofstream(file) << std::string(1234, 'x');
    // The 7 is a marker: a call that fails must leave it in place, which a start value of 0 could
    // not show as clearly.
    DWORD size = 7;
    EXPECT_EQ(GetFileSizeByName(win::ToWindowsPath(file.string()).c_str(), &size), 0);
    EXPECT_EQ(size, 1234u);
    std::filesystem::remove(file);
    size = 7;
    EXPECT_EQ(GetFileSizeByName(win::ToWindowsPath(file.string()).c_str(), &size), -1);
    EXPECT_EQ(size, 7u);
}

TEST(LocalLibrary, MissingLibraryGivesNothing)
{
    std::filesystem::path empty = std::filesystem::temp_directory_path() / ("nxlocal_" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    // An empty directory makes the library impossible to find. When the next test runs in the same
    // process, its load must still succeed, so a failed load must not be remembered.
    setenv("SUITE_BIN_DIR", empty.c_str(), 1);
    EXPECT_EQ(LoadLocalDLL(), nullptr);
    CString name = "unchanged";
    EXPECT_EQ(GetLocalName(&name), 0);
    EXPECT_STREQ(name, "unchanged");
    std::filesystem::remove_all(empty);
}

TEST(LocalLibrary, TheLibrarysOwnNameIsHandedOn)
{
    setenv("SUITE_BIN_DIR", TestPath("LOCAL_FIXTURE_DIR").c_str(), 1);
    ASSERT_NE(LoadLocalDLL(), nullptr);
    // Repeated loading gives the same handle.
    EXPECT_EQ(LoadLocalDLL(), LoadLocalDLL());
    CString name;
    EXPECT_EQ(GetLocalName(&name), 1);
    EXPECT_STREQ(name, "横浜市");
}

}  // namespace
