// Photos added to boxes with their files, measured, titled, deleted, moved
// and copied; their locks across connections; drawings and links; and two
// processes adding to one box at once. Both engines.
#include "records_env.h"

#include "Dib.h"
#include "FileFuncs.h"
#include "PictureLookAhead.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <vector>
#include "test_paths.h"

using dbms_testing::TestPath;

extern char** environ;

namespace {

// Runs a program by full path with its arguments; its standard output.
std::string RunOutput(const std::vector<std::string>& args, int& status)
{
    int fds[2];
    if (pipe(fds) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    close(fds[0]);
    status = -1;
    if (rc == 0) waitpid(pid, &status, 0);
    return out;
}

// Width and height of a JPEG as djpeg decodes it.
std::pair<int, int> DjpegSize(const std::string& file)
{
    int status = 0;
    std::string ppm = RunOutput({"/usr/bin/djpeg", "-pnm", file}, status);
    int w = 0, h = 0;
    if (status == 0) sscanf(ppm.c_str(), "P%*d %d %d", &w, &h);
    return {w, h};
}

// A packed 24-bit bitmap of one colour.
std::vector<BYTE> PackedDib(int w, int h)
{
    int stride = (w * 3 + 3) & ~3;
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + stride * h, 0x80);
    BITMAPINFOHEADER* bih = (BITMAPINFOHEADER*)block.data();
    memset(bih, 0, sizeof *bih);
    bih->biSize = sizeof *bih;
    bih->biWidth = w;
    bih->biHeight = h;
    bih->biPlanes = 1;
    bih->biBitCount = 24;
    bih->biSizeImage = stride * h;
    return block;
}

}  // namespace

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class PicturesTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_con = NewConstruction("写真工事");
        ASSERT_NE(m_con, nullptr);
        m_box = m_con->RootCab()->CreateCab("箱A", 0);
        m_other = m_con->RootCab()->CreateCab("箱B", 0);
        ASSERT_TRUE(m_box && m_other);
        m_box->Init(1);
        m_other->Init(1);
    }
    void TearDown() override
    {
        if (m_box) m_box->Exit(), m_other->Exit();
        if (m_con) m_con->Exit();
        RecordsTest::TearDown();
    }
    CString Col(CPicture* pic, const char* column)
    {
        CString v;
        pic->GetFieldData(column, v);
        return v;
    }
    std::string Stored(CPicture* pic) { return Linux(pic->GetPicFileName(0)); }

    CConstruction* m_con = nullptr;
    CCabinet* m_box = nullptr;
    CCabinet* m_other = nullptr;
};

TEST_P(PicturesTest, AddedPhotoIsCopiedMeasuredAndRecorded)
{
    CDBSystem::m_ExifTime = 1;
    std::string src = Photo("IMG_0001.JPG", "2024:05:06 07:08:09", 64, 48);
    CPicture* pic = m_box->AddPicture(src.c_str());
    ASSERT_NE(pic, nullptr);
    const long id = pic->ID();
    EXPECT_EQ(m_box->CountPic(), 1);
    EXPECT_EQ(m_box->FindByIDPic(id), pic);

    // The stored copy: named by the number, the same bytes as the source.
    CString expected;
    expected.Format("%%Pic%%picfld%04ld\\PIC%s.JPG", id / 1000, (LPCTSTR)MakeRecordCode(id));
    EXPECT_EQ(Col(pic, "PIC_SAVEPATH"), expected);
    EXPECT_EQ(exifjpeg::Load(Stored(pic)), exifjpeg::Load(Linux(src.c_str())));
    EXPECT_EQ(m_box->FindFnameByIDPic(id), pic->GetPicFileName(0));
    EXPECT_TRUE(std::regex_match((LPCTSTR)Col(pic, "PIC_LABEL"), std::regex("\\[[0-9A-F]+\\]\\[3\\]")));

    // Measured and dated from the file.
    EXPECT_EQ(Col(pic, "PIC_WIDTH"), "64");
    EXPECT_EQ(Col(pic, "PIC_HEIGHT"), "48");
    EXPECT_EQ(Col(pic, "PIC_COLOR"), "24");
    EXPECT_EQ(atol(Col(pic, "PIC_FILESIZE")), (long)fs::file_size(Linux(src.c_str())));
    EXPECT_EQ(Col(pic, "撮影年月日"), "20240506");
    EXPECT_EQ(Col(pic, "撮影情報予備1"), "07:08:09");
    EXPECT_EQ(Col(pic, "写真ファイル日本語名"), "IMG_0001.JPG");
    EXPECT_EQ(Col(pic, "写真整理フラグ"), "0");
    CString serial;
    serial.Format("%ld", id);
    EXPECT_EQ(Col(pic, "シリアル番号"), serial);
    EXPECT_EQ(Col(pic, "登録ユーザ"), CDBSystem::m_connect_name);
    CString guid = Col(pic, "写真GUID");
    EXPECT_TRUE(std::regex_match((LPCTSTR)guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << guid;

    // The thumbnail is a JPEG stream that an outside decoder reads, at most
    // 128 pixels on its longer side.
    pic->Init(1);
    CByteArray thumb;
    pic->GetField("PIC_IMAGE", thumb);
    ASSERT_GT(thumb.GetSize(), 14);
    std::string thumbFile = (m_root / "thumb.jpg").string();
    exifjpeg::Save(thumbFile, std::string((const char*)thumb.GetData(), thumb.GetSize()));
    auto size = DjpegSize(thumbFile);
    EXPECT_GT(size.first, 0);
    EXPECT_LE(std::max(size.first, size.second), 128);
    CDib* dib = pic->GetThumbNail();
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->GetDimensions().cx, size.first);
    // The computed dates: the Exif date and the stored file's date.
    CString exif, fileDate;
    EXPECT_EQ(pic->GetField("Exif撮影日付", exif), 1);
    EXPECT_EQ(exif, "20240506");
    EXPECT_EQ(pic->GetField("ファイル更新日付", fileDate), 1);
    EXPECT_EQ(fileDate.GetLength(), 8);
    pic->Exit();

    // A second photo has its own number, identifier and file.
    CPicture* second = m_box->AddPicture(Photo("IMG_0002.JPG", NULL).c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(Col(second, "写真GUID"), guid);
    EXPECT_NE(second->GetPicFileName(0), pic->GetPicFileName(0));
    EXPECT_EQ(Col(second, "撮影年月日"), "");   // no Exif date, none taken
    EXPECT_EQ(DataFiles(), 2u);
}

TEST_P(PicturesTest, TitlesOfAddedPhotos)
{
    struct Case {
        int autoTitle, titleUpd;
        const char* file;
        const char* title;
    } cases[] = {
        {0, 0, "現場写真.jpg", ""},
        {0, 2, "現場写真.jpg", "現場写真"},
        {0, 2, "DSC0001.jpg", ""},
        {2, 0, "DSC0002.jpg", ":種別X"},
    };
    m_box->Init(0);
    CString kind = "種別X";
    m_box->SetField("種別", kind);
    m_box->Exit();
    for (const Case& c : cases) {
        CDBSystem::m_AutoTitle = c.autoTitle;
        CDBSystem::m_TitleUpd = c.titleUpd;
        CPicture* pic = m_box->AddPicture(Photo(c.file).c_str());
        ASSERT_NE(pic, nullptr) << c.file;
        EXPECT_EQ(Col(pic, "写真タイトル"), c.title) << c.file << " " << c.autoTitle << "/" << c.titleUpd;
    }
}

// Photos whose names code page 932 cannot hold (an accent; a folder named
// with an emoji) are added, as the add dialog walks a folder and its
// sub-folders, by the short aliases the folder listing gives them; each
// copy in the data folder has the suite's own name and the photo's bytes,
// and each photo keeps its own name as its original name.
TEST_P(PicturesTest, PhotosNamedOutsideTheCodePageAreAdded)
{
    const fs::path trip = m_src / u8"旅行😀";
    fs::create_directories(trip);
    const std::map<fs::path, std::string> photos = {
        {m_src / u8"café.jpg", exifjpeg::WithExif(exifjpeg::Encode(64, 48, 5), "2024:05:06 07:08:09")},
        {trip / u8"naïve.jpg", exifjpeg::Encode(32, 32, 6)},
        {trip / "plain.jpg", exifjpeg::Encode(32, 32, 7)}};
    for (const auto& p : photos) exifjpeg::Save(p.first.string(), p.second);
    std::vector<std::string> names, copies;
    std::function<void(const std::string&)> walk = [&](const std::string& dir) {
        WIN32_FIND_DATA fd;
        HANDLE h = FindFirstFile((dir + "\\*").c_str(), &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << dir;
        do {
            std::string name = fd.cFileName, path = dir + "\\" + name;
            if (name == "." || name == "..") continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                walk(path);
            } else {
                CPicture* pic = m_box->AddPicture(path.c_str());
                EXPECT_NE(pic, nullptr) << path;
                if (!pic) continue;
                // The photo is named as the file is, in the box and its list too.
                EXPECT_EQ(std::string((LPCTSTR)pic->Name()).find('~'), std::string::npos) << path;
                names.push_back((LPCTSTR)Col(pic, "写真ファイル日本語名"));
                copies.push_back(ReadFileBytes(Stored(pic)));
            }
        } while (FindNextFile(h, &fd));
        FindClose(h);
    };
    walk(win::ToWindowsPath(m_src.string()));
    ASSERT_EQ(copies.size(), 3u);
    std::multiset<std::string> want, got(copies.begin(), copies.end());
    for (const auto& p : photos) want.insert(p.second);
    EXPECT_EQ(got, want);
    for (const std::string& name : names) EXPECT_EQ(name.find('?'), std::string::npos) << name;
    // The stored original names are the files' own, as code page 932 holds
    // them best, never the aliases that reached them ("CA36AF~1.JPG").
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()),
              (std::multiset<std::string>{"cafe.jpg", "naive.jpg", "plain.jpg"}));
    EXPECT_EQ(DataFiles(), 3u);

    // A drawing added from such a file keeps its own name as well.
    CDraft* drawing = m_con->CreateDra("位置図");
    ASSERT_NE(drawing, nullptr);
    drawing->Init();
    const std::string cafe = win::ToWindowsPath((m_src / u8"café.jpg").string());
    EXPECT_GT(drawing->AddDraft(cafe.c_str()), 0);
    CString jpn;
    drawing->GetField("参考図ファイル日本語名", jpn);
    drawing->Exit();
    EXPECT_STREQ((LPCTSTR)jpn, "cafe.jpg");
}

TEST_P(PicturesTest, PhotoThatCannotBeReadLeavesNoRowAndNoFile)
{
    std::string good = exifjpeg::WithExif(exifjpeg::Encode(64, 48, 3), "2024:01:02 03:04:05");
    exifjpeg::Save((m_src / "cut.jpg").string(), good.substr(0, good.size() / 2));
    exifjpeg::Save((m_src / "text.jpg").string(), "これは写真ではありません");
    for (const char* name : {"cut.jpg", "text.jpg", "missing.jpg"}) {
        std::string path = win::ToWindowsPath((m_src / name).string());
        EXPECT_EQ(m_box->AddPicture(path.c_str()), nullptr) << name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM PICTURE"), 0) << name;
        EXPECT_EQ(DataFiles(), 0u) << name;
        EXPECT_EQ(m_box->CountPicAll(), 0) << name;
    }
}

TEST_P(PicturesTest, PhotosReadAheadAreRecordedAsPhotosReadInPlace)
{
    // Photos the workers read, one they cannot (not a JPEG) and ones that
    // are no photo at all.
    std::string good = exifjpeg::WithExif(exifjpeg::Encode(64, 48, 3), "2024:01:02 03:04:05");
    exifjpeg::Save((m_src / "cut.jpg").string(), good.substr(0, good.size() / 2));
    std::vector<BYTE> bmp = PackedDib(40, 30);
    BITMAPFILEHEADER head = {};
    head.bfType = 0x4D42;
    head.bfOffBits = sizeof head + sizeof(BITMAPINFOHEADER);
    head.bfSize = head.bfOffBits + (DWORD)(bmp.size() - sizeof(BITMAPINFOHEADER));
    exifjpeg::Save((m_src / "plain.bmp").string(),
                   std::string((const char*)&head, sizeof head) + std::string((const char*)bmp.data(), bmp.size()));
    const std::vector<std::string> files = {
        Photo("wide.jpg", "2024:05:06 07:08:09", 300, 200, 1), Photo("tall.jpg", NULL, 90, 160, 2),
        win::ToWindowsPath((m_src / "plain.bmp").string()), win::ToWindowsPath((m_src / "cut.jpg").string()),
        win::ToWindowsPath((m_src / "missing.jpg").string()), Photo("last.jpg", NULL, 128, 128, 4)};
    const char* const columns[] = {"PIC_WIDTH", "PIC_HEIGHT", "PIC_COLOR", "PIC_FILESIZE", "PIC_IMAGETYPE"};
    auto recorded = [&](CPicture* pic) {
        if (!pic) return std::string("no photo");
        std::string row;
        for (const char* c : columns) row += std::string(c) + "=" + (LPCTSTR)Col(pic, c) + " ";
        pic->Init(1);
        CByteArray thumb;
        pic->GetField("PIC_IMAGE", thumb);
        pic->Exit();
        return row + std::string((const char*)thumb.GetData(), thumb.GetSize());
    };
    std::vector<std::string> inPlace;
    for (const std::string& f : files) inPlace.push_back(recorded(m_box->AddPicture(f.c_str())));
    EXPECT_EQ(inPlace[2].find("no photo"), std::string::npos);
    EXPECT_EQ(inPlace[3], "no photo");
    EXPECT_EQ(inPlace[4], "no photo");

    CPictureLookAhead ahead(2, 3);
    size_t queued = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        for (; queued < files.size() && !ahead.Full(); ++queued) ahead.Add(files[queued].c_str());
        std::unique_ptr<rec::PreparedImage> read = ahead.Take();
        // Only whole JPEG files are read ahead.
        EXPECT_EQ(read != nullptr, i == 0 || i == 1 || i == 5) << files[i];
        CPictureLookAhead::Use use(read.get());
        EXPECT_EQ(recorded(m_other->AddPicture(files[i].c_str())), inPlace[i]) << files[i];
    }
    EXPECT_EQ(ahead.Take(), nullptr);

    // What was read of one file never serves another.
    CPictureLookAhead other(1, 1);
    other.Add(files[0].c_str());
    std::unique_ptr<rec::PreparedImage> wide = other.Take();
    ASSERT_NE(wide, nullptr);
    CPictureLookAhead::Use use(wide.get());
    EXPECT_EQ(recorded(m_other->AddPicture(files[1].c_str())), inPlace[1]);
}

TEST(PictureLookAhead, StopsWithFilesQueuedAndTakesInOrder)
{
    std::vector<CString> paths;
    for (int i = 0; i < 40; ++i) {
        CString p;
        p.Format("/nonexistent/%d.jpg", i);
        paths.push_back(p);
    }
    // Dropped while the workers are busy: nothing is left running.
    {
        CPictureLookAhead ahead(3, 40);
        for (const CString& p : paths) ahead.Add(p);
        EXPECT_TRUE(ahead.Full());
    }
    // Files that cannot be read, and places kept empty, come back in order
    // as nothing read.
    CPictureLookAhead ahead(2, 4);
    ahead.Add(paths[0]);
    ahead.Add("");
    ahead.Add(paths[1]);
    EXPECT_FALSE(ahead.Full());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ahead.Take(), nullptr);
    EXPECT_EQ(ahead.Take(), nullptr);
}

TEST_P(PicturesTest, DeletedPhotoTakesItsLinksAndOnlyItsOwnFile)
{
    CPicture* pic = m_box->AddPicture(Photo("a.jpg").c_str());
    ASSERT_NE(pic, nullptr);
    pic->Init(1);
    CDraft* drawing = pic->CreateDra("平面図");
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(pic->CreateDlk(drawing, NULL), nullptr);
    pic->Exit();
    std::string file = Stored(pic);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DRAFTLINK"), 1);

    m_box->DeletePic(pic);
    EXPECT_EQ(m_box->CountPic(), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PICTURE"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DRAFTLINK"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DRAFT"), 1);
    EXPECT_FALSE(fs::exists(file));
    delete drawing;

    // A photo that names a file outside the data folder never deletes it,
    // whatever its stored path tries.
    std::string outside = Photo("outside.jpg");
    for (CString stored : {CString(outside.c_str()), CString("%Pic%..\\src\\outside.jpg")}) {
        CPicture* ref = m_box->CreatePic("outside.jpg");
        ASSERT_NE(ref, nullptr);
        ref->SetFieldData("PIC_SAVEPATH", stored);
        m_box->DeletePic(ref);
        EXPECT_TRUE(fs::exists(Linux(outside.c_str()))) << stored;
    }
}

TEST_P(PicturesTest, MovedPhotoKeepsItsFileAndCopiesGetTheirOwn)
{
    CPicture* p1 = m_box->AddPicture(Photo("p1.jpg").c_str());
    CPicture* p2 = m_box->AddPicture(Photo("p2.jpg", "2023:01:01 00:00:00").c_str());
    ASSERT_TRUE(p1 && p2);
    const long id1 = p1->ID(), id2 = p2->ID();
    CString file1 = p1->GetPicFileName(0);

    ASSERT_EQ(m_box->MovePic(m_other, p1, NULL, 0), 1);
    EXPECT_EQ(m_box->FindByIDPic(id1), nullptr);
    EXPECT_EQ(m_other->FindByIDPic(id1), p1);
    CString sql;
    sql.Format("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = %ld", id1);
    EXPECT_EQ(Count(sql), m_other->ID());
    EXPECT_EQ(p1->GetPicFileName(0), file1);
    EXPECT_TRUE(fs::exists(Linux(file1)));

    // A copy placed after a target that is the destination's last photo
    // goes to the end; it keeps the information but not the identity.
    p2->Init(1);
    CDraft* drawing = p2->CreateDra("位置図");
    ASSERT_NE(drawing, nullptr);
    p2->CreateDlk(drawing, NULL);
    CString title = "橋梁下部";
    p2->SetField("写真タイトル", title);
    p2->Exit();
    delete drawing;
    CPicture* copy = m_box->Larkspan(m_other, p2, p1, 1, 1);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(m_other->CountPic(), 2);
    EXPECT_EQ(m_other->ItemPic(1), copy);
    EXPECT_EQ(Col(copy, "写真タイトル"), "橋梁下部");
    EXPECT_EQ(Col(copy, "撮影年月日"), "20230101");
    EXPECT_NE(Col(copy, "写真GUID"), Col(p2, "写真GUID"));
    EXPECT_NE(Col(copy, "シリアル番号"), Col(p2, "シリアル番号"));
    EXPECT_NE(copy->GetPicFileName(0), p2->GetPicFileName(0));
    EXPECT_EQ(exifjpeg::Load(Stored(copy)), exifjpeg::Load(Stored(p2)));
    copy->GetItemDlk();
    EXPECT_EQ(copy->CountDlk(), 1);
    // The copy's file is its own: deleting the copy leaves the source's.
    m_other->DeletePic(copy);
    EXPECT_TRUE(fs::exists(Stored(p2)));

    // A source whose file is gone gives no copy, and nothing is left over.
    const long rows = Count("SELECT COUNT(*) FROM PICTURE");
    const size_t files = DataFiles();
    fs::remove(Stored(p2));
    m_hook->Clear();
    EXPECT_EQ(m_box->Larkspan(m_other, p2, NULL, 0, 1), nullptr);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PICTURE"), rows);
    EXPECT_EQ(DataFiles(), files - 1);
    ASSERT_NE(m_hook->Last(), nullptr);
    EXPECT_EQ(m_hook->Last()->text, "指定された写真(" + std::string(p2->GetPicFileName(0)) + ")が見つかりません。");
    EXPECT_EQ(m_hook->Last()->icon, (UINT)MB_ICONSTOP);
    (void)id2;
}

// A move the database refuses (a server rule, a lost link) leaves both boxes
// as they were, in memory as in the database, and keeps the reason; once the
// database takes moves again, the same photo moves.
TEST_P(PicturesTest, MoveTheDatabaseRefusesLeavesBothBoxesAsTheyWere)
{
    CPicture* p1 = m_box->AddPicture(Photo("r1.jpg").c_str());
    CPicture* p2 = m_box->AddPicture(Photo("r2.jpg").c_str());
    ASSERT_TRUE(p1 && p2);
    const long id1 = p1->ID(), id2 = p2->ID();
    if (GetParam() == dbms::Engine::PostgreSQL) {
        Exec("CREATE FUNCTION refuse_move() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
             "IF NEW.cab_recno IS DISTINCT FROM OLD.cab_recno THEN RAISE EXCEPTION 'moves are refused'; END IF; "
             "RETURN NEW; END $f$");
        Exec("CREATE TRIGGER refuse_move BEFORE UPDATE ON picture FOR EACH ROW EXECUTE FUNCTION refuse_move()");
    } else {
        Exec("CREATE TRIGGER refuse_move BEFORE UPDATE OF CAB_RECNO ON PICTURE WHEN NEW.CAB_RECNO <> OLD.CAB_RECNO "
             "BEGIN SELECT RAISE(ABORT, 'moves are refused'); END");
    }
    EXPECT_EQ(m_box->MovePic(m_other, p1, NULL, 0), 0);
    EXPECT_NE(m_box->m_strMoveError.Find("moves are refused"), -1) << (LPCTSTR)m_box->m_strMoveError;
    ASSERT_EQ(m_box->CountPicAll(), 2);
    EXPECT_EQ(m_box->ItemIDPicFromAll(0), id1);
    EXPECT_EQ(m_box->ItemIDPicFromAll(1), id2);
    EXPECT_EQ(m_box->CountPic(), 2);
    EXPECT_EQ(m_box->FindByIDPic(id1), p1);
    EXPECT_EQ(m_other->CountPicAll(), 0);
    EXPECT_EQ(m_other->FindByIDPic(id1), nullptr);
    CString sql;
    sql.Format("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = %ld", id1);
    EXPECT_EQ(Count(sql), m_box->ID());

    Exec(GetParam() == dbms::Engine::PostgreSQL ? "DROP TRIGGER refuse_move ON picture" : "DROP TRIGGER refuse_move");
    ASSERT_EQ(m_box->MovePic(m_other, p1, NULL, 0), 1);
    EXPECT_TRUE(m_box->m_strMoveError.IsEmpty());
    EXPECT_EQ(Count(sql), m_other->ID());
    EXPECT_EQ(m_box->CountPicAll(), 1);
    EXPECT_EQ(m_other->FindByIDPic(id1), p1);
}

TEST_P(PicturesTest, EditedImageComesRightAfterItsSourceWithoutItsExifColumns)
{
    CPicture* a = m_box->AddPicture(Photo("a.jpg").c_str());
    CPicture* b = m_box->AddPicture(Photo("b.jpg").c_str());
    CPicture* c = m_box->AddPicture(Photo("c.jpg").c_str());
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Col(a, "ExifDate1"), "2024/05/06 07:08:09");
    std::vector<BYTE> dib = PackedDib(40, 30);
    CPicture* edited = m_box->EffectCopy((BITMAPINFO*)dib.data(), a, 1, NULL);
    ASSERT_NE(edited, nullptr);
    ASSERT_EQ(m_box->CountPic(), 4);
    EXPECT_EQ(m_box->ItemPic(1), edited);
    EXPECT_EQ(Col(edited, "ExifDate1"), "NOEXIF");   // its own file has no Exif data
    EXPECT_EQ(Col(edited, "撮影年月日"), "20240506");
    EXPECT_EQ(Col(edited, "PIC_WIDTH"), "40");
    EXPECT_EQ(DjpegSize(Stored(edited)), std::make_pair(40, 30));
    CString sql;
    sql.Format("SELECT PIC_SORT FROM PICTURE WHERE PIC_RECNO = %ld", c->ID());
    EXPECT_EQ(Raw(sql), "4");
}

TEST_P(PicturesTest, OrderWithinTheBoxAndClassificationFilter)
{
    m_box->SetPicPart("施工状況写真");
    CPicture* a = m_box->CreatePic("a.jpg");
    m_box->SetPicPart("その他");
    CPicture* b = m_box->CreatePic("b.jpg");
    m_box->SetPicPart("施工状況写真");
    CPicture* c = m_box->CreatePic("c.jpg");
    ASSERT_TRUE(a && b && c);
    long ida = a->ID(), idb = b->ID(), idc = c->ID();
    // Reloaded with the filter, the hidden photo keeps its place when the
    // shown ones change order.
    m_box->Exit();
    m_box->Init(1);
    ASSERT_EQ(m_box->CountPic(), 2);
    ASSERT_EQ(m_box->CountPicAll(), 3);
    long ids[] = {ida};
    m_box->MovePicSameCab(1, ids, -1);
    dbms::Stmt st(db.m_hdbc);
    st.Query("SELECT PIC_RECNO FROM PICTURE ORDER BY PIC_SORT");
    std::vector<long> got;
    while (st.Fetch()) got.push_back((long)st.Int(1));
    EXPECT_EQ(got, (std::vector<long>{idc, idb, ida}));
    EXPECT_EQ(m_box->ItemIDPic(0), idc);
    EXPECT_EQ(m_box->ItemIDPic(1), ida);
    // The catch-all category shows the photos of no other category.
    m_box->Exit();
    m_box->SetPicPart("その他");
    m_box->Init(1);
    ASSERT_EQ(m_box->CountPic(), 1);
    EXPECT_EQ(m_box->ItemIDPic(0), idb);
    m_box->SetPicPart("");
}

TEST_P(PicturesTest, PhotoLockAcrossConnections)
{
    CPicture* pic = m_box->CreatePic("a.jpg");
    CPicture* other = m_box->CreatePic("b.jpg");
    ASSERT_TRUE(pic && other);
    CString free;
    pic->GetOwnerName(free);
    EXPECT_EQ(free, "他のネットワークユーザ");
    EXPECT_EQ(pic->SetLock(), 1);
    EXPECT_EQ(pic->IsLock(1), 1);
    EXPECT_EQ(pic->IsLock(0), 1);

    auto theirs = std::make_unique<CDatabase>();
    OpenClient(*theirs, PB_APP_NAME);
    Become(*theirs);
    CString theirId = CDBSystem::m_connect_id;
    {
        CPicture mine(pic->ID(), NULL, theirs.get());
        EXPECT_EQ(mine.IsLock(1), 2);
        // The lock's transaction has ended: another photo is taken at once.
        auto t0 = std::chrono::steady_clock::now();
        CPicture next(other->ID(), NULL, theirs.get());
        EXPECT_EQ(next.SetLock(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
        EXPECT_EQ(mine.SetLock(), 0);
        EXPECT_EQ(mine.IsLock(0), 2);
        CString owner, login;
        mine.GetOwnerName(owner);
        GetSessionLoginName(theirs.get(), NULL, login);
        // A local database has no logins.
        EXPECT_EQ(owner, login.IsEmpty() ? CString("他のネットワークユーザ") : "ユーザ『" + login + "』さん");
        if (GetParam() == dbms::Engine::PostgreSQL) EXPECT_EQ(login, dbms_testing::Env("SUITE_PG_USER"));
        EXPECT_EQ(mine.ClearLock(), 1);   // not theirs to clear
    }
    Become(db);
    EXPECT_EQ(pic->IsLock(1), 1);
    EXPECT_EQ(other->IsLock(1), 2);
    EXPECT_EQ(other->SetLock(), 0);
    Drop(theirs, theirId);
    EXPECT_EQ(other->IsLock(1), 0);
    EXPECT_EQ(other->SetLock(), 1);
    EXPECT_EQ(pic->ClearLock(), 1);
    EXPECT_EQ(pic->IsLock(1), 0);

    // While another session moves photos into the box, a free photo is not
    // locked and its row stays unwritten; a lock already held stays held.
    CString move;
    move.Format("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, USER_NAME, USER_MESS, USER_FLAG) "
                "VALUES ('[999999][2000-01-01]', 0, 'mover', '%ld', 1)",
                m_box->ID());
    Exec(move);
    ASSERT_NE(m_box->IsMovePic(), 0);
    EXPECT_EQ(pic->SetLock(), 0);
    EXPECT_EQ(pic->IsLock(0), 2);
    EXPECT_EQ(Col(pic, "DB_CONNECT"), "");
    EXPECT_EQ(other->SetLock(), 1);
    Exec("DELETE FROM USERTABLE WHERE USER_NAME = 'mover'");
    EXPECT_EQ(pic->SetLock(), 1);
    EXPECT_EQ(pic->ClearLock(), 1);

    // Without the right to change photos nothing is written.
    CDBSystem::m_pic_perm = 1;
    CPicture third(m_box->CreatePic("c.jpg")->ID(), NULL, &db);
    EXPECT_EQ(third.IsLock(1), 3);
    EXPECT_EQ(third.SetLock(), 1);
    CDBSystem::m_pic_perm = 0xF;
    EXPECT_EQ(Col(&third, "DB_CONNECT"), "");
}

TEST_P(PicturesTest, DrawingsLinksAndReserveRows)
{
    CPicture* a = m_box->AddPicture(Photo("a.jpg").c_str());
    CPicture* b = m_box->AddPicture(Photo("b.jpg").c_str());
    ASSERT_TRUE(a && b);
    a->Init(1);
    b->Init(1);
    EXPECT_EQ(a->GetItemDlk(), 1);
    EXPECT_EQ(a->CountDlk(), 0);
    CDraft* drawing = a->CreateDra("配置図");
    ASSERT_NE(drawing, nullptr);
    std::string plan = Photo("plan.jpg", NULL, 32, 32);
    drawing->Init();
    EXPECT_EQ(drawing->AddDraft(plan.c_str()), 1);
    drawing->Exit();
    EXPECT_EQ(drawing->IsCopyDra(), 1);
    CDraftLink* la = a->CreateDlk(drawing, NULL);
    CDraftLink* lb = b->CreateDlk(drawing, "別名");
    ASSERT_TRUE(la && lb);
    EXPECT_EQ(la->Name(), "配置図");
    EXPECT_EQ(lb->Name(), "別名");
    CString guid;
    drawing->Init();
    drawing->GetField("参考図GUID", guid);
    drawing->Exit();
    EXPECT_EQ(a->CanDeleteDra(guid), 0);

    // A link stands for its drawing: its title, files and lock.
    CString t;
    la->Init();
    la->GetField("参考図タイトル", t);
    EXPECT_EQ(t, "配置図");
    CString renamed = "配置図改";
    la->SetField("参考図タイトル", renamed);
    la->GetField("写真GUID", t);
    EXPECT_EQ(t, Col(a, "写真GUID"));
    EXPECT_EQ(Linux(la->GetDraFileName()), Linux(drawing->GetDraFileName()));
    la->Exit();
    CDraft fresh(drawing->ID(), m_con->ID(), &db);
    EXPECT_EQ(fresh.DraName(), "配置図改");
    CArray<DRAINFO, DRAINFO&> list;
    EXPECT_EQ(b->EnumDra(list), 1);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list[0].strTitle, "配置図改");

    EXPECT_EQ(a->DeleteDlk(guid), 1);
    EXPECT_EQ(a->CountDlk(), 0);
    EXPECT_EQ(a->CanDeleteDra(guid), 0);
    EXPECT_EQ(b->DeleteDlk(0), 1);
    EXPECT_EQ(a->CanDeleteDra(guid), 1);

    // A link whose drawing is gone answers as nothing.
    CDraftLink* orphan = a->CreateDlk(guid, "孤立", "");
    ASSERT_NE(orphan, nullptr);
    std::string file = Linux(drawing->GetDraFileName());
    EXPECT_EQ(a->DeleteDra(guid), 1);
    EXPECT_FALSE(fs::exists(file));
    CDib dib;
    orphan->Init();
    EXPECT_EQ(orphan->DraName(), "");
    EXPECT_EQ(orphan->LoadDib(dib, 128), 0);
    EXPECT_EQ(orphan->IsLock(), 0);
    EXPECT_EQ(orphan->SetLock(), 1);
    orphan->Exit();
    delete drawing;

    // Reserve rows of a photo.
    CReserve* r1 = a->CreateRsv("メモ1");
    CReserve* r2 = a->CreateRsv("メモ2");
    ASSERT_TRUE(r1 && r2);
    CString sql;
    sql.Format("SELECT COUNT(*) FROM RESERVE WHERE [写真GUID] = '%s'", (LPCTSTR)Col(a, "写真GUID"));
    EXPECT_EQ(Count(sql), 2);
    EXPECT_EQ(a->DeleteRsv(r1), 1);
    EXPECT_EQ(Count(sql), 1);
    a->Exit();
    b->Exit();
}

INSTANTIATE_ON_BOTH_ENGINES(PicturesTest);

using pbtest::Spawn;
using pbtest::Wait;

// Two clients add photos to one box at the same moment: every photo gets a
// number, an identifier and a file of its own, and none is lost.
TEST_P(PicturesTest, TwoProcessesAddingAtOnceShareNothing)
{
    const int each = 15;
    std::string src = Photo("multi.jpg", "2024:02:03 04:05:06", 320, 240);
    CString con, box;
    con.Format("%ld", m_con->ID());
    box.Format("%ld", m_box->ID());
    std::vector<std::string> args = {TestPath("RECORDS_ADDER"), m_test->Connect(), (LPCTSTR)con, (LPCTSTR)box,
                                     std::to_string(each), src};
    pid_t a = Spawn(args), b = Spawn(args);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(Wait(a), 0);
    EXPECT_EQ(Wait(b), 0);
    CString sql;
    sql.Format("SELECT COUNT(*) || '/' || COUNT(DISTINCT PIC_RECNO) || '/' || COUNT(DISTINCT [写真GUID]) || '/' || "
               "COUNT(DISTINCT PIC_SAVEPATH) || '/' || COUNT(DISTINCT [シリアル番号]) FROM PICTURE WHERE CAB_RECNO = %ld",
               m_box->ID());
    const std::string n = std::to_string(2 * each);
    EXPECT_EQ(Raw(sql), n + "/" + n + "/" + n + "/" + n + "/" + n);
    EXPECT_EQ(DataFiles(), (size_t)(2 * each));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PICTURE WHERE PIC_IMAGE IS NULL OR PIC_WIDTH <> 320"), 0);
}

// Adds of 31 photos killed at random moments: a kill leaves no row that
// holds nothing but its number, and once the next add has settled what the
// kill left, every file of the photo folder is named by a row and every
// row's file is there. SUITE_KILLS sets the number of kills (20 here; the
// kill bench runs 100).
TEST_P(PicturesTest, KilledAddsLeaveWholePhotosOrNothing)
{
    const char* env = getenv("SUITE_KILLS");
    const int kills = env && atoi(env) > 0 ? atoi(env) : 20;
    std::string src = Photo("kill.jpg", "2024:02:03 04:05:06", 640, 480);
    CString con, box;
    con.Format("%ld", m_con->ID());
    box.Format("%ld", m_box->ID());
    const std::vector<std::string> args = {TestPath("RECORDS_ADDER"), m_test->Connect(), (LPCTSTR)con,
                                           (LPCTSTR)box, "31", src};
    // One whole run sets the span the kills fall into.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Spawn(args)), 0);
    const long span = (long)std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start).count();
    std::mt19937 random((unsigned)GetParam() * 31 + 7);
    CString emptySql;
    emptySql.Format("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = %ld AND PIC_SAVEPATH IS NULL", m_box->ID());
    int emptyAfterKill = 0, loneFilesAfterKill = 0, emptyAfterNext = 0, loneFilesAfterNext = 0, missing = 0;
    // The files of the folder against the rows' stored names.
    auto lone = [&](int& rowsWithoutFile) {
        std::set<std::string> named;
        std::vector<std::string> stored;
        {
            dbms::Stmt st(db.m_hdbc);
            st.Exec("SELECT PIC_SAVEPATH FROM PICTURE WHERE PIC_SAVEPATH IS NOT NULL");
            while (st.Fetch()) stored.push_back(st.Get(1).value_or(""));
        }
        for (const std::string& p : stored) {
            std::string rel = p.substr(p.find('%', 1) + 1);
            std::replace(rel.begin(), rel.end(), '\\', '/');
            while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
            named.insert((m_data / dbms::ToUtf8(rel)).string());
        }
        int files = 0;
        std::set<std::string> seen;
        for (auto& e : fs::recursive_directory_iterator(m_data)) {
            if (!e.is_regular_file()) continue;
            seen.insert(e.path().string());
            files += named.count(e.path().string()) == 0;
        }
        rowsWithoutFile = 0;
        for (const std::string& n : named) rowsWithoutFile += seen.count(n) == 0;
        return files;
    };
    for (int k = 0; k < kills; ++k) {
        pid_t pid = Spawn(args);
        ASSERT_GT(pid, 0);
        usleep(std::uniform_int_distribution<long>(span / 20, span)(random));
        kill(pid, SIGKILL);
        Wait(pid);
        int lost = 0;
        emptyAfterKill += Count(emptySql) > 0;
        loneFilesAfterKill += lone(lost) > 0;
        // The next add into the box settles first what the kill left.
        ClearPhotoLeftovers(&db, m_box->ID());
        emptyAfterNext += Count(emptySql) > 0;
        loneFilesAfterNext += lone(lost) > 0;
        missing += lost > 0;
    }
    RecordProperty("kills", kills);
    RecordProperty("empty_rows_after_kill", emptyAfterKill);
    RecordProperty("lone_files_after_kill", loneFilesAfterKill);
    std::printf("photo add kills: %d; left an empty row: %d; left a file no row names: %d (%d after the next add); "
                "a row without its file: %d\n",
                kills, emptyAfterKill, loneFilesAfterKill, loneFilesAfterNext, missing);
    EXPECT_EQ(emptyAfterKill, 0);
    EXPECT_EQ(emptyAfterNext, 0);
    EXPECT_EQ(loneFilesAfterNext, 0);
    EXPECT_EQ(missing, 0);
}
