// The construction, picture and album cursors as another program of the
// suite uses them, on both engines.
#include "Album.h"
#include "Dib.h"
#include "KeyPath.h"
#include "Picture.h"
#include "ExifJpeg.h"
#include "apitest.h"

#include <cstdlib>
#include <fstream>

namespace {

const char kStandard[] = "国土交通省(一般土木)";
const char kBuildingStandard[] = "国土交通省(営繕工事)";   // category 7: no drawing fields

std::string Text(int (*read)(char*, int))
{
    char buf[512] = {0};
    return read(buf, sizeof buf) ? std::string(buf) : std::string("<none>");
}

}  // namespace

class ApiCursorTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddConstruction(5, "工事A", kStandard, 50, 51);
        AddPicture(1, 5, 51, "ごみ");
        AddPicture(2, 5, 50, "写真2");
        AddPicture(3, 5, 50, "写真3", "abc");
        AddPicture(4, 5, 50, "写真4");
        DB3Init();
    }
    std::string Expanded(const char* relative) const
    {
        std::string s = std::string((LPCTSTR)m_data) + (m_data.Right(1) == "\\" ? "" : "\\") + relative;
        return s;
    }
    // Another client of the database, with the process's connection given
    // back to the exported functions afterwards.
    Client& OtherClient()
    {
        CDatabase* api = CDBSystem::m_pdb;
        CString id = CDBSystem::m_connect_id, name = CDBSystem::m_connect_name;
        Client& c = Connect();
        CDBSystem::m_pdb = api;
        CDBSystem::m_connect_id = id;
        CDBSystem::m_connect_name = name;
        return c;
    }
    template <class F>
    void AsClient(Client& c, F f)
    {
        CDatabase* api = CDBSystem::m_pdb;
        CString id = CDBSystem::m_connect_id;
        Use(c);
        f();
        CDBSystem::m_pdb = api;
        CDBSystem::m_connect_id = id;
    }
};

TEST_P(ApiCursorTest, AClientReadsTheConstructionByItsLabels)
{
    ASSERT_EQ(OpenCon(5), 1);
    EXPECT_EQ(IsOpenCon(), 1);
    ASSERT_GT(FieldCountCon(), 0);
    char name[256] = {0};
    ASSERT_EQ(FieldNameCon(0, name, sizeof name), 1);
    EXPECT_EQ(FieldIndexCon(name), 0);
    EXPECT_EQ(Text(GetValueConName), "工事A");
    char small[3] = "xx";
    EXPECT_EQ(GetValueConName(small, sizeof small), 0);
    EXPECT_STREQ(small, "xx");
    // A number that is not there keeps the open construction.
    EXPECT_EQ(OpenCon(99), 0);
    EXPECT_EQ(Text(GetValueConName), "工事A");
    CloseCon();
    EXPECT_EQ(IsOpenCon(), 0);
    EXPECT_EQ(GetValueConName(name, sizeof name), 0);
}

TEST_P(ApiCursorTest, TheIterationSkipsTheTrashAndReadsValuesForDisplay)
{
    std::vector<std::string> titles, dates, paths;
    for (int r = StartPic(5, 0); r > 0 && !IsEOFPic(); r = NextPic()) {
        titles.push_back(Text(GetValueTitle));
        char date[64] = {0};
        GetValuePic("撮影年月日", date, sizeof date);
        dates.push_back(date);
        paths.push_back(Text(GetValueSavePath));
    }
    EndPic();
    EXPECT_EQ(titles, (std::vector<std::string>{"写真2", "写真3", "写真4"}));
    // Dates read with hyphens; a value that is no number stays as it is.
    EXPECT_EQ(dates, (std::vector<std::string>{"2024-01-02", "abc", "2024-01-02"}));
    EXPECT_EQ(paths[0], Expanded("picfld0000\\PIC00002.JPG"));
    // The data folder is read again for the next walk.
    CString key = "Pic", moved = "C:\\moved";
    ASSERT_EQ(SetDirReg(key, moved), 1);
    ASSERT_EQ(StartPic(5, 0), 1);
    EXPECT_EQ(Text(GetValueSavePath), "C:\\moved\\picfld0000\\PIC00002.JPG");
    EndPic();
    EXPECT_EQ(StartPic(-1, 0), 0);
    EXPECT_EQ(StartPic(77, 0), 0);
}

TEST_P(ApiCursorTest, OneOpenPictureIsSharedAndItsThumbnailIsAPackedBitmap)
{
    {
        CPicture pic(2, nullptr, &db);
        pic.Init(1);
        ASSERT_NE(pic.m_pRecset, nullptr);
        // One colour throughout, so that a lossy store keeps it.
        CDib dib;
        ASSERT_TRUE(dib.CreateDIB(CSize(16, 8), 24));
        for (DWORD i = 0; i + 2 < dib.GetSizeImage(); i += 3) {
            dib.m_lpImage[i] = 40;        // blue
            dib.m_lpImage[i + 1] = 120;   // green
            dib.m_lpImage[i + 2] = 220;   // red
        }
        pic.SetThumbNail(dib);
        pic.Exit();
    }
    ASSERT_EQ(OpenPic(2, 5), 1);
    EXPECT_EQ(OpenPic(3, 5), 1);   // the open picture stays current
    EXPECT_EQ(Text(GetValueTitle), "写真2");
    int size = 0, w = 0, h = 0;
    EXPECT_EQ(GetFileInfoPic(size, w, h), 1);
    EXPECT_EQ(size, 200);
    EXPECT_EQ(w, 640);
    int con = 0;
    EXPECT_EQ(GetConstNo(con), 1);
    EXPECT_EQ(con, 5);

    EXPECT_EQ(GetSizeHeaderPic(), 40);
    int image = GetSizeImagePic();
    EXPECT_GT(image, 0);
    BITMAPINFO* thumb = GetThumbPic();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->bmiHeader.biSize, 40u);
    EXPECT_GT(thumb->bmiHeader.biWidth, 0);
    // The pixels follow the header in the same block, the last row included.
    ASSERT_EQ(thumb->bmiHeader.biBitCount, 24);
    const BYTE* pixels = reinterpret_cast<const BYTE*>(thumb) + 40;
    const int stride = ((int)thumb->bmiHeader.biWidth * 3 + 3) & ~3;
    ASSERT_EQ(image, stride * std::abs((int)thumb->bmiHeader.biHeight));
    int off = 0;
    for (int y = 0; y < std::abs((int)thumb->bmiHeader.biHeight); ++y)
        for (int x = 0; x < (int)thumb->bmiHeader.biWidth; ++x) {
            const BYTE* p = pixels + y * stride + x * 3;
            if (std::abs(p[0] - 40) > 8 || std::abs(p[1] - 120) > 8 || std::abs(p[2] - 220) > 8) ++off;
        }
    EXPECT_EQ(off, 0);

    ClosePic();
    EXPECT_NE(GetPhotobaseApp()->m_pOpenPic, nullptr);
    ClosePic();
    EXPECT_EQ(GetPhotobaseApp()->m_pOpenPic, nullptr);
    // A picture in the trash box, or by an identifier nobody has, does not open.
    EXPECT_EQ(OpenPic(1, 5), 0);
    EXPECT_EQ(OpenPic("guid-none"), 0);
    EXPECT_EQ(OpenPic("guid-3"), 1);
    EXPECT_EQ(Text(GetValueTitle), "写真3");
    ClosePic();
}

TEST_P(ApiCursorTest, AReadRunHoldsALocalDatabaseOnlyWhileItLasts)
{
    ASSERT_EQ(BeginPicReads(), 1);
    EXPECT_EQ(BeginPicReads(), 0);   // one run at a time
    for (const char* guid : {"guid-2", "guid-3", "guid-4"}) {
        ASSERT_EQ(OpenPic(guid), 1) << guid;
        ClosePic();
    }
    ASSERT_EQ(OpenPic("guid-3"), 1);
    EXPECT_EQ(Text(GetValueTitle), "写真3");
    ClosePic();
    EndPicReads();
    // Ended, the run holds no lock: another client writes at once, and the
    // next reading sees it.
    Client& other = OtherClient();
    AsClient(other, [&] { other.pdb->ExecuteSQL("UPDATE PICTURE SET [写真タイトル] = '新しい題' WHERE PIC_RECNO = 3"); });
    ASSERT_EQ(OpenPic("guid-3"), 1);
    EXPECT_EQ(Text(GetValueTitle), "新しい題");
    ClosePic();
    // Within a transaction of the process's own, the run reads what the
    // transaction wrote and its end leaves the transaction to its owner.
    CDatabase* api = GetPhotobaseApp()->m_pApiDb;
    ASSERT_NE(api, nullptr);
    ASSERT_TRUE(api->BeginTrans());
    api->ExecuteSQL("UPDATE PICTURE SET [写真タイトル] = '取り消す題' WHERE PIC_RECNO = 3");
    ASSERT_EQ(BeginPicReads(), 1);
    CStringArray guids;
    guids.Add("guid-3");
    ReadAheadPics(guids);
    ASSERT_EQ(OpenPic("guid-3"), 1);
    EXPECT_EQ(Text(GetValueTitle), "取り消す題");
    ClosePic();
    EndPicReads();
    EXPECT_TRUE(api->Rollback());
    ASSERT_EQ(OpenPic("guid-3"), 1);
    EXPECT_EQ(Text(GetValueTitle), "新しい題");
    ClosePic();
}

// A run reads the photos it announced in groups. What other clients did
// before the run shows: a changed title, a deleted photo, a photo moved
// into the trash box; each photo keeps its own drawing links, in their
// order and of its own construction only; a photo opens again within the
// run, and the next run reads the rows anew.
TEST_P(ApiCursorTest, ARunReadingAheadSeesWhatOthersDidBeforeIt)
{
    Exec("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, [参考図タイトル], [参考図GUID]) VALUES (1, 5, '平面図', 'dra-1')");
    Exec("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, [参考図タイトル], [参考図GUID]) VALUES (2, 5, '側面図', 'dra-2')");
    Exec("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, [参考図タイトル], [参考図GUID]) VALUES (3, 6, '別工事', 'dra-9')");
    Exec("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, [写真GUID], [参考図GUID]) VALUES (7, 5, 'guid-3', 'dra-1')");
    Exec("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, [写真GUID], [参考図GUID]) VALUES (3, 5, 'guid-3', 'dra-2')");
    Exec("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, [写真GUID], [参考図GUID]) VALUES (5, 6, 'guid-3', 'dra-9')");
    Exec("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, [写真GUID], [参考図GUID]) VALUES (8, 5, 'guid-5', 'dra-1')");
    AddPicture(5, 5, 50, "写真5");
    Client& other = OtherClient();
    AsClient(other, [&] {
        other.pdb->ExecuteSQL("UPDATE PICTURE SET [写真タイトル] = '他で変更' WHERE PIC_RECNO = 3");
        other.pdb->ExecuteSQL("DELETE FROM PICTURE WHERE PIC_RECNO = 4");
        other.pdb->ExecuteSQL("UPDATE PICTURE SET CAB_RECNO = 51 WHERE PIC_RECNO = 2");
    });
    auto drawings = [] {
        std::vector<std::string> list;
        for (int i = 0; i < GetCountDra(); ++i) {
            CString title, guid;
            EXPECT_EQ(GetGuidDra(i, title, guid), 1);
            list.push_back(std::string((LPCTSTR)title) + "/" + (LPCTSTR)guid);
        }
        return list;
    };
    CStringArray guids;
    for (const char* g : {"guid-1", "guid-2", "guid-3", "guid-4", "guid-none", "guid-5", "guid-3"}) guids.Add(g);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(BeginPicReads(), 1);
        ReadAheadPics(guids);
        for (const char* gone : {"guid-1", "guid-2", "guid-4", "guid-none"}) EXPECT_EQ(OpenPic(gone), 0) << gone;
        for (int again = 0; again < 2; ++again) {
            ASSERT_EQ(OpenPic("guid-3"), 1);
            EXPECT_EQ(Text(GetValueTitle), run ? "次の題" : "他で変更");
            EXPECT_EQ(drawings(), (std::vector<std::string>{"側面図/dra-2", "平面図/dra-1"}));
            ClosePic();
        }
        ASSERT_EQ(OpenPic("guid-5"), 1);
        EXPECT_EQ(Text(GetValueTitle), "写真5");
        EXPECT_EQ(drawings(), (std::vector<std::string>{"平面図/dra-1"}));
        ClosePic();
        EndPicReads();
        AsClient(other, [&] { other.pdb->ExecuteSQL("UPDATE PICTURE SET [写真タイトル] = '次の題' WHERE PIC_RECNO = 3"); });
    }
}

TEST_P(ApiCursorTest, DrawingTitleFieldsStandBeforeThePhotoPlace)
{
    AddConstruction(7, "営繕", kBuildingStandard, 70, 71);
    AddPicture(20, 7, 70, "営繕写真");
    struct Case {
        long picture;
        int extra;
    } cases[] = {{2, 3}, {20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ASSERT_EQ(OpenPic(c.picture, 0), 1);
        CStringArray& labels = GetPhotobaseApp()->m_aryFieldName;
        int place = -1;
        for (int i = 0; i < labels.GetSize(); ++i)
            if (labels[i] == "撮影箇所") place = i;
        ASSERT_GE(place, 0);
        EXPECT_EQ(FieldCountPic(), (int)labels.GetSize() + c.extra);
        EXPECT_EQ(FieldIndexPic("撮影箇所"), place + c.extra);
        char name[64] = {0};
        ASSERT_EQ(FieldNamePic(place + c.extra, name, sizeof name), 1);
        EXPECT_STREQ(name, "撮影箇所");
        if (c.extra) {
            EXPECT_EQ(FieldIndexPic("参考図タイトル2"), place + 1);
            ASSERT_EQ(FieldNamePic(place, name, sizeof name), 1);
            EXPECT_STREQ(name, "参考図タイトル1");
            // No drawing is linked: the title field answers -1.
            char title[64] = "unchanged";
            EXPECT_EQ(GetValuePic("参考図タイトル1", title, sizeof title), -1);
            EXPECT_STREQ(title, "unchanged");
            int n = 0;
            EXPECT_EQ(GetValuePic("参考図タイトル1", n), -1);
        }
        ClosePic();
    }
}

TEST_P(ApiCursorTest, AlbumFlagsFollowTheCallersArrayAndTheExceptionOption)
{
    // Flags by number: picture 4 lies beyond the array given.
    char flags[4] = {0, 0, 1, 1};
    EXPECT_EQ(SetFlagPic(5, flags, sizeof flags), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM PICTURE WHERE [写真整理フラグ] = '1'"), "2");
    EXPECT_EQ(Raw("SELECT [写真整理フラグ] FROM PICTURE WHERE PIC_RECNO = 4"), "<null>");

    // Flags by identifier: with the exception option, pictures whose flag
    // is null stay unmarked.
    Exec("UPDATE PICTURE SET [写真整理フラグ] = NULL");
    Exec("UPDATE PICTURE SET [写真整理フラグ] = '0' WHERE PIC_RECNO = 2");
    HKEY key = NULL;
    DWORD disp = 0, one = 1;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, NULL, 0,
                             KEY_ALL_ACCESS, NULL, &key, &disp),
              ERROR_SUCCESS);
    for (const char* name : {"AUTOALBFLAG", "ALBFLAGMSG", "ALBFLAGEXCEPT"})
        RegSetValueEx(key, name, 0, REG_DWORD, (const BYTE*)&one, sizeof one);
    RegCloseKey(key);
    CStringArray guids;
    guids.Add("guid-2");
    guids.Add("guid-3");
    guids.Add("x' OR '1'='1");
    EXPECT_EQ(SetFlagPic(5, &guids), 1);
    EXPECT_EQ(Raw("SELECT [写真整理フラグ] FROM PICTURE WHERE PIC_RECNO = 2"), "1");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM PICTURE WHERE [写真整理フラグ] = '1'"), "1");
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN");

    // Updates the database refuses leave the pictures unmarked; the call
    // still reports that it ran.
    Exec("UPDATE PICTURE SET [写真整理フラグ] = NULL");
    if (GetParam() == dbms::Engine::SQLite) {
        Exec("CREATE TRIGGER no_flags BEFORE UPDATE ON PICTURE BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        Exec("CREATE FUNCTION no_flags() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql");
        Exec("CREATE TRIGGER no_flags BEFORE UPDATE ON PICTURE FOR EACH ROW EXECUTE FUNCTION no_flags()");
    }
    EXPECT_EQ(SetFlagPic(5, &guids), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM PICTURE WHERE [写真整理フラグ] = '1'"), "0");
}

// Drawings by identifier are read on a connection of the administrator
// login: a client whose own password no longer works still gets them.
TEST_P(ApiCursorTest, DrawingsByIdentifierAreReadUnderTheAdministratorLogin)
{
    if (GetParam() == dbms::Engine::SQLite) GTEST_SKIP() << "a local database has no logins";
    Exec("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, [参考図タイトル], [参考図GUID], DRA_SAVEPATH, DRA_LABEL) "
         "VALUES (1, 5, '平面図', 'dra-1', '%Pic%drafld0000\\DRA00001.JPG', '[1A2B3C4D][2]')");
    ASSERT_EQ(OpenPic(2, 5), 1);
    CString saved = CClientUserDlg::s_strPasswd;
    CClientUserDlg::s_strPasswd = "not-the-password";
    bool refused = false;
    try {
        delete OpenApiDatabase(NULL, NULL);
    } catch (CException* e) {
        e->Delete();
        refused = true;
    }
    CString title, path;
    int read = GetFileDra("dra-1", title, path);
    int type = GetDriveTypeDra("dra-1");
    CClientUserDlg::s_strPasswd = saved;
    ClosePic();
    if (!refused) GTEST_SKIP() << "the test server takes any password";
    EXPECT_GT(read, 0);
    EXPECT_EQ(title, "平面図");
    EXPECT_EQ(std::string((LPCTSTR)path), Expanded("drafld0000\\DRA00001.JPG"));
    EXPECT_EQ(type, 2);
}

TEST_P(ApiCursorTest, AlbumsAreCreatedLockedAndRefusedToOthers)
{
    char path[512] = {0};
    long no = CreateAlb(path, sizeof path, "アルバム", 5, "分類", "作成者");
    ASSERT_GT(no, 0);
    EXPECT_EQ(CreateAlb(nullptr, 0, "アルバム", 5, "分類", "作成者"), -2);
    std::string file = path;
    EXPECT_EQ(file.rfind(Expanded("albfld0000\\ALB"), 0), 0u) << file;
    CString stored;
    stored.Format("SELECT ALB_FILENAME FROM ALBUM WHERE ALB_RECNO = %ld", no);
    EXPECT_EQ(Raw(stored).rfind("%Pic%albfld0000\\ALB", 0), 0u) << Raw(stored);
    char small[8] = {0};
    EXPECT_EQ(CreateAlb(small, sizeof small, "二冊目", 5, "", ""), 0);

    EXPECT_EQ(CountAlb(5), 1);
    EXPECT_EQ(RecordNoAlb(0), no);
    ASSERT_EQ(OpenAlb(no), 1);
    char value[512] = {0};
    ASSERT_EQ(GetValueAlb("ALB_FILENAME", value, sizeof value), 1);
    EXPECT_STREQ(value, path);
    EXPECT_EQ(GetPageCountAlb(), -1);
    EXPECT_GT(SetPageCountAlb(12), 0);
    std::string other = Expanded("albfld0000\\copy.HLX");
    EXPECT_GT(SetValueAlb("ALB_USER", other.c_str()), 0);
    CloseAlb(no);
    EXPECT_EQ(OpenAlb(no), 1);
    EXPECT_EQ(GetPageCountAlb(), 12);
    ASSERT_EQ(GetValueAlb("ALB_USER", value, sizeof value), 1);
    EXPECT_EQ(std::string(value), other);
    stored.Format("SELECT ALB_USER FROM ALBUM WHERE ALB_RECNO = %ld", no);
    EXPECT_EQ(Raw(stored), "%Pic%albfld0000\\copy.HLX");
    CloseAlb(no);
    stored.Format("SELECT DB_CONNECT FROM ALBUM WHERE ALB_RECNO = %ld", no);
    EXPECT_EQ(Raw(stored), "<null>");

    // Another live client holds the album: it opens read-only in effect,
    // nothing is written and it is not deleted.
    Client& other2 = OtherClient();
    AsClient(other2, [&] {
        CAlbum album(no, other2.pdb);
        EXPECT_EQ(album.SetLock(), 1);
    });
    EXPECT_EQ(OpenAlb(no), -1);
    EXPECT_EQ(SetValueAlb("ALB_NAME", "別名"), 0);
    EXPECT_EQ(SetPageCountAlb(3), 0);
    CloseAlb(no);
    EXPECT_EQ(DeleteAlb(no), 0);
    EXPECT_EQ(CountAlb(5), 1);
    AsClient(other2, [&] {
        CAlbum album(no, other2.pdb);
        album.ClearLock();
    });
    EXPECT_EQ(DeleteAlb(no), 1);
    EXPECT_EQ(CountAlb(5), 0);
}

// A converted picture is added to the album box under the construction's
// root box with the installed construction information library; one that
// cannot be read leaves nothing behind.
TEST_P(ApiCursorTest, ConvertedPicturesGoToTheAlbumBoxOrLeaveNothing)
{
    std::filesystem::create_directories(m_home / "src");
    std::filesystem::path good = m_home / "src" / "album.jpg", broken = m_home / "src" / "broken.jpg";
    exifjpeg::Save(good.string(), exifjpeg::Encode(64, 48, 1));
    std::ofstream(broken, std::ios::binary) << std::string("\xFF\xD8\xFF\xE0\x00", 5);
    const std::string before = Raw("SELECT COUNT(*) FROM PICTURE");

    long number = ConvertPic(win::ToWindowsPath(good.string()).c_str(), 5);
    ASSERT_GT(number, 0);
    CString sql;
    sql.Format("SELECT CAB_NAME FROM CABINET WHERE CAB_RECNO = (SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = %ld)",
               number);
    EXPECT_EQ(Raw(sql), "Ver2.0アルバム写真");
    sql.Format("SELECT CAB_PARENT FROM CABINET WHERE CAB_RECNO = (SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = %ld)",
               number);
    EXPECT_EQ(Raw(sql), "50");

    const std::string after = Raw("SELECT COUNT(*) FROM PICTURE");
    EXPECT_EQ(atol(after.c_str()), atol(before.c_str()) + 1);
    EXPECT_EQ(ConvertPic(win::ToWindowsPath(broken.string()).c_str(), 5), 0);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM PICTURE"), after);
    EXPECT_EQ(ConvertPic(win::ToWindowsPath((m_home / "src" / "missing.jpg").string()).c_str(), 5), 0);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM PICTURE"), after);
}

INSTANTIATE_ON_BOTH_ENGINES(ApiCursorTest);
