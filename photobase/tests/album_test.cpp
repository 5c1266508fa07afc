// The record base (through the album record) and the album record: counted
// opening, column sizes, the edit lock between connections, direct column
// access and the copy of an album file into the data folder.
#include "Album.h"
#include "rectest.h"

#include <filesystem>

class AlbumTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("INSERT INTO ALBUM (ALB_RECNO, CON_RECNO, ALB_NAME, SYS_FLAG) VALUES (7, 1, 'アルバム''七', '110000000000000')");
    }
};

TEST_P(AlbumTest, CountedOpeningAndTheColumnList)
{
    CAlbum album(7, &db);
    EXPECT_STREQ(album.Name(), "アルバム'七");
    EXPECT_EQ(album.FieldCount(), 12);
    // Sizes of text columns only; names compare without case here.
    EXPECT_EQ(album.GetFieldSize("alb_name"), 128);
    EXPECT_EQ(album.GetFieldSize("ALB_RECNO"), 0);
    EXPECT_EQ(album.GetFieldSize("NO_SUCH"), 0);
    EXPECT_EQ(album.FieldName(2).CompareNoCase("ALB_NAME"), 0);
    // Records without an image.
    EXPECT_STREQ(album.DraName(), "アルバム'七");
    EXPECT_STREQ(album.JPFName(), "アルバム'七");
    EXPECT_STREQ(album.AddInfo(), "アルバム'七");

    album.Init();
    album.Init();
    EXPECT_EQ(album.GetOpenCount(), 2);
    album.Exit();
    ASSERT_NE(album.GetRecset(), nullptr);
    CString name;
    EXPECT_EQ(album.GetField("ALB_NAME", name), 1);
    EXPECT_STREQ(name, "アルバム'七");
    album.Exit();
    EXPECT_EQ(album.GetRecset(), nullptr);
    EXPECT_FALSE(album.IsInit());
    // An Exit too many closes nothing and counts nothing.
    album.Exit();
    EXPECT_EQ(album.GetOpenCount(), 0);

    CAlbum none(99, &db);
    EXPECT_STREQ(none.Name(), "");
}

TEST_P(AlbumTest, OpeningResetsEveryChangeFlagOfThatAlbumOnly)
{
    Exec("INSERT INTO ALBUM (ALB_RECNO, CON_RECNO, ALB_NAME, SYS_FLAG) VALUES (8, 1, 'b', '111111111111111')");
    Exec("UPDATE ALBUM SET SYS_FLAG = '111111111111111' WHERE ALB_RECNO = 7");
    Exec("INSERT INTO ALBUM (ALB_RECNO, CON_RECNO, ALB_NAME) VALUES (9, 1, 'c')");
    auto flags = [&] {
        return dbms_testing::ClientQuery(*m_test, "SELECT ALB_RECNO, SYS_FLAG FROM ALBUM ORDER BY ALB_RECNO");
    };
    CAlbum seven(7, &db), nine(9, &db);
    // Reading an album changes nothing.
    EXPECT_EQ(flags(), (std::vector<std::string>{"7|111111111111111", "8|111111111111111", "9|"}));
    seven.Init();
    nine.Init();
    EXPECT_EQ(flags(), (std::vector<std::string>{"7|000000000000000", "8|111111111111111", "9|000000000000000"}));
    // A further open of an open album writes nothing.
    Exec("UPDATE ALBUM SET SYS_FLAG = '100000000000000' WHERE ALB_RECNO = 7");
    seven.Init();
    EXPECT_EQ(flags()[0], "7|100000000000000");
    seven.Exit();
    seven.Exit();
    nine.Exit();
}

TEST_P(AlbumTest, DirectColumnAccess)
{
    CAlbum album(7, &db);
    struct Case {
        const char* value;
        const char* stored;
    } cases[] = {
        {"O'Reilly の アルバム", "O'Reilly の アルバム"},
        {"x'); DELETE FROM ALBUM; --", "x'); DELETE FROM ALBUM; --"},
        {"", "<null>"},
    };
    for (const Case& c : cases) {
        CString v = c.value;
        EXPECT_EQ(album.SetFieldData("ALB_GROUP", v), SQL_SUCCESS) << c.value;
        EXPECT_EQ(Raw("SELECT ALB_GROUP FROM ALBUM WHERE ALB_RECNO = 7"), c.stored);
        CString back = "unchanged";
        album.GetFieldData("ALB_GROUP", back);
        EXPECT_STREQ(back, c.value);
    }
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM ALBUM"), "1");
    // Column names are checked against the table.
    CString v = "1";
    EXPECT_EQ(album.SetFieldData("ALB_NAME = 'x', ALB_USER", v), SQL_ERROR);
    EXPECT_EQ(album.GetFieldData("NO_SUCH", v), SQL_ERROR);
    // A missing row reads as no data and leaves the text.
    CAlbum none(99, &db);
    CString keep = "keep";
    EXPECT_EQ(none.GetFieldData("ALB_NAME", keep), SQL_NO_DATA);
    EXPECT_STREQ(keep, "keep");
}

TEST_P(AlbumTest, LockBetweenConnections)
{
    Client& a = Connect();
    Client& b = Connect();
    ASSERT_EQ(a.sys->m_nStatus, 1);
    ASSERT_EQ(b.sys->m_nStatus, 1);
    Use(a);
    CAlbum albumA(7, a.pdb);
    EXPECT_EQ(albumA.IsLock(), 0);
    EXPECT_EQ(albumA.SetLock(), 1);
    EXPECT_EQ(albumA.SetLock(), 1);
    EXPECT_EQ(albumA.IsLock(), 1);
    EXPECT_STREQ(Raw("SELECT DB_CONNECT FROM ALBUM").c_str(), a.id);

    Use(b);
    CAlbum albumB(7, b.pdb);
    EXPECT_EQ(albumB.IsLock(), 2);
    EXPECT_EQ(albumB.SetLock(), 0);
    // Another client's lock stays.
    EXPECT_EQ(albumB.ClearLock(), 1);
    EXPECT_STREQ(Raw("SELECT DB_CONNECT FROM ALBUM").c_str(), a.id);

    // The holder's session ends without releasing: the lock is free again.
    Drop(a);
    Use(b);
    EXPECT_EQ(albumB.IsLock(), 0);
    EXPECT_EQ(albumB.SetLock(), 1);
    EXPECT_STREQ(Raw("SELECT DB_CONNECT FROM ALBUM").c_str(), b.id);
    EXPECT_EQ(albumB.ClearLock(), 1);
    EXPECT_EQ(Raw("SELECT DB_CONNECT FROM ALBUM"), "<null>");
}

TEST_P(AlbumTest, CopiedAlbumFileIsStoredWithTheDataFolderKey)
{
    std::filesystem::path source = m_home / "source" / u8"表紙.alb";
    std::filesystem::create_directories(source.parent_path());
    std::ofstream(source) << "album";
    CString target;
    CDBSystem::m_copyMode = 1;
    ASSERT_TRUE(CAlbum::CopyAlbFile(target, win::ToWindowsPath(source.string()).c_str(), 1000));
    EXPECT_STREQ(target, "%Pic%albfld0001\\ALB000RS.ALB");
    CString path = target;
    std::filesystem::path copied = m_home / "data" / "albfld0001" / "ALB000RS.ALB";
    EXPECT_TRUE(std::filesystem::exists(copied));
    // A second copy for the same number gets a name of its own.
    ASSERT_TRUE(CAlbum::CopyAlbFile(target, win::ToWindowsPath(source.string()).c_str(), 1000));
    EXPECT_STREQ(target, "%Pic%albfld0001\\ALB000RSa.ALB");
    // Without a data folder nothing is copied.
    CString dsn = m_dsn.c_str();
    RegSetDataFolder(dsn, NULL);
    EXPECT_FALSE(CAlbum::CopyAlbFile(target, win::ToWindowsPath(source.string()).c_str(), 1001));
}

INSTANTIATE_ON_BOTH_ENGINES(AlbumTest);
