// Backup and export into data set folders, driven as the backup library
// drives them: folders, index files, a byte budget per folder, stops.
#include <win/codepage.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>

#include "CsvTableFile.h"
#include "PhotobaseApp.h"
#include "Recset.h"
#include "xfertest.h"

using namespace xfertest;

namespace {

// The CRC-32 of a file as gzip computes it (the first four bytes of its
// trailer, least significant first); 0 when gzip gave nothing.
unsigned GzipCrc(const fs::path& file)
{
    std::string cmd = "gzip -c < '" + file.string() + "' | tail -c 8";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return 0;
    unsigned char t[8] = {};
    size_t n = fread(t, 1, sizeof t, p);
    pclose(p);
    return n == 8 ? (unsigned)t[0] | (unsigned)t[1] << 8 | (unsigned)t[2] << 16 | (unsigned)t[3] << 24 : 0;
}

// The values of one column of a data set table, in row order.
std::vector<std::string> Column(const fs::path& folder, const char* table, const char* column)
{
    std::vector<std::string> out;
    CCsvTableFile f;
    f.m_nOpenFlags = CFile::modeRead;
    if (!f.Open(Win(folder / table).c_str())) return out;
    for (; !f.IsEOF(); f.MoveNext()) {
        CString v;
        f.GetField(column, v);
        out.push_back((LPCTSTR)v);
    }
    return out;
}

// The section names of a folder's schema.ini.
std::vector<std::string> Sections(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const std::string& line : Lines(folder / "schema.ini"))
        if (!line.empty() && line[0] == '[') out.push_back(line.substr(1, line.size() - 2));
    return out;
}

size_t CountFiles(const fs::path& folder)
{
    size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) ++n;
    return n;
}

}  // namespace

class WriterTest : public XferTest {
protected:
    std::string StoredFile(const char* sql)
    {
        CString stored = Q(sql).c_str();
        ExpandKeyPath(stored, NULL);
        return ReadFile(Lin(stored));
    }
};

// A whole construction: every table in its order, the business of the
// construction only, the box tree with levels, the files copied flat, the
// document folder, the rows marked as backed up while the data set keeps
// the flags they had.
TEST_P(WriterTest, BackupWritesTheWholeConstruction)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (2, '他の事業')");
    CString sql;
    sql.Format("UPDATE PICTURE SET SYS_FLAG = '001000000000000' WHERE CON_RECNO = %ld", f.con->ID());
    Exec(sql);

    Driver d;
    EXPECT_EQ(d.Backup(f.con->RootCab(), m_out), std::vector<int>{1});
    fs::path disk = d.folders[0];
    EXPECT_EQ(Sections(disk), (std::vector<std::string>{"ENTERPRISE", "CONSTRUCTION", "INSTITUTION", "WATERROUTE",
                                                         "CABINET", "DRAFT", "PICTURE", "DRAFTLINK", "DRAFTCAB",
                                                         "ALBUM"}));
    std::vector<std::string> schema = Lines(disk / "schema.ini");
    EXPECT_EQ(std::vector<std::string>(schema.begin(), schema.begin() + 9),
              (std::vector<std::string>{"[ENTERPRISE]", "ColNameHeader=True", "CharacterSet=OEM",
                                        "Format=CSVDelimited", "Col1=ENT_RECNO INTEGER", "Col2=EMS_RECNO INTEGER",
                                        "Col3=ENT_NAME CHAR Width 128", "Col4=ENT_INFO CHAR Width 128",
                                        "Col5=SYS_FLAG CHAR Width 16"}));
    EXPECT_EQ(Lines(disk / "ENTERPRISE")[0], "\"ENT_RECNO\",\"EMS_RECNO\",\"ENT_NAME\",\"ENT_INFO\",\"SYS_FLAG\"");
    EXPECT_EQ(Column(disk, "ENTERPRISE", "ENT_NAME"), std::vector<std::string>{"事業一"});
    EXPECT_EQ(Lines(disk / "INSTITUTION").size(), 1u);   // the header alone
    EXPECT_EQ(Column(disk, "CABINET", "CAB_NAME"), (std::vector<std::string>{"工事一", "箱A", "箱A1", "箱B"}));
    EXPECT_EQ(Column(disk, "CABINET", "BKRS_LEVEL"), (std::vector<std::string>{"0", "1", "2", "1"}));
    EXPECT_EQ(Column(disk, "PICTURE", "SYS_FLAG"), std::vector<std::string>(4, "001000000000000"));
    EXPECT_EQ(Column(disk, "DRAFTLINK", "参考図GUID").size(), 3u);
    EXPECT_EQ(Column(disk, "DRAFT", "DRA_RECNO").size(), 2u);

    // Files beside the tables, byte for byte those of the data folder.
    for (const std::string& stored : Column(disk, "PICTURE", "PIC_SAVEPATH")) {
        CString path = stored.c_str();
        ASSERT_TRUE(ExpandKeyPath(path, NULL));
        EXPECT_EQ(ReadFile(disk / Lin(path).filename()), ReadFile(Lin(path))) << stored;
    }
    CString album = Column(disk, "ALBUM", "ALB_FILENAME")[0].c_str();
    ASSERT_TRUE(ExpandKeyPath(album, NULL));
    EXPECT_EQ(ReadFile(disk / Lin(album).filename()), ReadFile(Lin(album)));
    char dlv[16];
    snprintf(dlv, sizeof dlv, "dlv%05ld", f.con->ID());
    EXPECT_EQ(ReadFile(disk / dlv / "sub" / "a.pdf"), std::string(3000, 'p'));
    EXPECT_EQ(CountFiles(disk / dlv), 3u);

    // Marks in the database.
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND SYS_FLAG = '101000000000000'", f.con->ID());
    EXPECT_EQ(N(sql), 4);
    sql.Format("SELECT SUBSTR(SYS_FLAG, 1, 3) FROM CONSTRUCTION WHERE CON_RECNO = %ld", f.con->ID());
    EXPECT_EQ(Q(sql), "101");
    EXPECT_EQ(Q("SELECT COALESCE(SYS_FLAG, '-') FROM ENTERPRISE WHERE ENT_RECNO = 2"), "-");
    sql.Format("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = %ld AND SYS_FLAG LIKE '1%%'", f.con->ID());
    EXPECT_EQ(N(sql), 4);

    // Progress of the photo table counts in whole percent to 100.
    EXPECT_NE(std::find(d.status.begin(), d.status.end(), "写真情報バックアップ中(4/4)"), d.status.end());
    EXPECT_NE(std::find(d.status.begin(), d.status.end(), "完成図書ファイルバックアップ中"), d.status.end());
}

// A box below the root: its ancestors, itself and what lies below it;
// photos of that subtree only, while the progress counts the whole tree.
TEST_P(WriterTest, BackupOfABoxKeepsItsPlaceInTheTree)
{
    Fixture f = Build("工事二");
    ASSERT_TRUE(f.ok);
    Driver d;
    EXPECT_EQ(d.Backup(f.a, m_out), std::vector<int>{1});
    fs::path disk = d.folders[0];
    EXPECT_EQ(Column(disk, "CABINET", "CAB_NAME"), (std::vector<std::string>{"工事二", "箱A", "箱A1"}));
    EXPECT_EQ(Column(disk, "CABINET", "BKRS_LEVEL"), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Column(disk, "PICTURE", "PIC_RECNO").size(), 3u);
    EXPECT_NE(std::find(d.status.begin(), d.status.end(), "写真情報バックアップ中(3/4)"), d.status.end());
}

// Split by the budget: each folder is a data set of its own with the
// sections written into it, the refused row first in the next one, and
// together they hold every row and file exactly once.
TEST_P(WriterTest, BackupSplitsAndResumes)
{
    m_photoW = 640;
    m_photoH = 480;
    Fixture f = Build("工事三");
    ASSERT_TRUE(f.ok);
    Driver whole;
    ASSERT_EQ(whole.Backup(f.con->RootCab(), m_out / "whole"), std::vector<int>{1});
    Driver d;
    d.budget = whole.total / 2;
    std::vector<int> results = d.Backup(f.con->RootCab(), m_out / "split");
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results.back(), 1);
    for (size_t i = 0; i + 1 < results.size(); ++i) EXPECT_EQ(results[i], 0);
    std::vector<std::string> photos, boxes, files;
    for (const fs::path& disk : d.folders) {
        for (auto& v : Column(disk, "PICTURE", "PIC_RECNO")) photos.push_back(v);
        for (auto& v : Column(disk, "CABINET", "CAB_RECNO")) boxes.push_back(v);
        for (auto& e : fs::recursive_directory_iterator(disk))
            if (e.is_regular_file()) files.push_back(e.path().filename());
    }
    EXPECT_EQ(photos.size(), 4u);
    EXPECT_EQ(boxes.size(), 4u);
    // The split falls among the photos: the next folder goes on with them.
    std::vector<std::string> second = Sections(d.folders[1]);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), "PICTURE");
    EXPECT_EQ(std::find(second.begin(), second.end(), "CABINET"), second.end());
    // Every data file once: four photos, two drawings, the album and the
    // three document files.
    std::sort(files.begin(), files.end());
    std::vector<std::string> data;
    for (const std::string& name : files)
        if (name != "schema.ini" && name != "BACKUP.INF" && name != "TABLES.INF" && !std::all_of(name.begin(), name.end(), [](char c) {
                return isupper((unsigned char)c) || c == '_';
            }))
            data.push_back(name);
    EXPECT_EQ(data.size(), 10u) << ::testing::PrintToString(files);
    EXPECT_EQ(std::adjacent_find(data.begin(), data.end()), data.end());
    // Index files as the readers expect them.
    EXPECT_EQ(Lines(d.folders[0] / "BACKUP.INF")[0], "1,5EED1234,0");
    EXPECT_EQ(Lines(d.folders.back() / "BACKUP.INF")[0].back(), '1');
}

// A folder that cannot take even the first piece: the disk full message,
// and the run ends (-1) instead of asking for folder after folder.
TEST_P(WriterTest, NothingFitsIntoAnEmptyFolder)
{
    Fixture f = Build("工事四");
    ASSERT_TRUE(f.ok);
    Driver d;
    d.budget = 10;
    EXPECT_EQ(d.Backup(f.con->RootCab(), m_out), std::vector<int>{-1});
    ASSERT_FALSE(m_hook->Shown().empty());
    EXPECT_EQ(m_hook->Shown().back().text,
              "ディスクの容量が足りません。\n（ CD 分割の場合は指定サイズを増やして下さい。）");
}

// An earlier data set in the folder: No leaves the folder as it is; Yes
// moves only that data set's entries to the trash.
TEST_P(WriterTest, OverwritingAnEarlierDataSet)
{
    Fixture f = Build("工事五");
    ASSERT_TRUE(f.ok);
    Driver first;
    ASSERT_EQ(first.Backup(f.con->RootCab(), m_out), std::vector<int>{1});
    fs::path disk = first.folders[0];
    WriteFile(disk / "keep.txt", "mine");
    size_t before = CountFiles(disk);

    m_hook->AnswerMessageBox(IDNO, "既にバックアップデータが存在します");
    Driver no;
    EXPECT_EQ(no.Backup(f.con->RootCab(), m_out, 1), std::vector<int>{-1});
    EXPECT_EQ(CountFiles(disk), before);
    EXPECT_EQ(no.pauses, std::vector<int>{0});

    m_hook->AnswerMessageBox(IDYES, "既にバックアップデータが存在します");
    Driver yes;
    EXPECT_EQ(yes.Backup(f.con->RootCab(), m_out, 1), std::vector<int>{1});
    EXPECT_EQ(ReadFile(disk / "keep.txt"), "mine");
    // The earlier data set went to the trash as one folder; nothing of
    // either run is left beside the data set folder.
    fs::path trash = fs::path(getenv("XDG_DATA_HOME")) / "Trash" / "files";
    bool trashed = false;
    for (auto& e : fs::directory_iterator(trash))
        trashed = trashed || (fs::exists(e.path() / "schema.ini") && !fs::exists(e.path() / "keep.txt"));
    EXPECT_TRUE(trashed);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_out), fs::directory_iterator()), 1);
    EXPECT_EQ(yes.pauses, (std::vector<int>{0, 1}));
}

// A photo file that is gone: the file location dialog names it and its
// box; "スキップ" leaves the row out, "参照" takes another file in its
// place, "処理キャンセル" ends the run.
TEST_P(WriterTest, MissingFileAsksWhereItIs)
{
    Fixture f = Build("工事六");
    ASSERT_TRUE(f.ok);
    CString gone = PhotoFile(f.photos[2]);
    fs::remove(Lin(gone));
    std::string other = Photo("other.jpg", 77);

    struct Case {
        UINT button;
        std::vector<int> results;
        size_t rows;
    } cases[] = {{IDC_FILELOC_SKIP, {1}, 3}, {IDC_FILELOC_BROWSE, {1}, 4}, {IDCANCEL, {-1}, 3}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::string text;
        m_hook->AnswerDialog(IDD_FILELOCATION, [&](CDialog* dlg) {
            text = AfxTestHook::GetText(dlg, IDC_FILELOC_TEXT);
            return AfxTestHook::Click(dlg, c.button);
        });
        if (c.button == IDC_FILELOC_BROWSE) {
            AfxFileAnswer pick;
            pick.paths = {other};
            m_hook->AnswerFileDialog(pick);
        }
        Driver d;
        EXPECT_EQ(d.Backup(f.con->RootCab(), m_out / std::to_string(++run)), c.results);
        EXPECT_NE(text.find((LPCTSTR)gone), std::string::npos) << text;
        EXPECT_NE(text.find("写  真  箱  名：\t工事六\\箱A\\箱A1"), std::string::npos) << win::ToUtf8(text.c_str());
        EXPECT_EQ(Column(d.folders[0], "PICTURE", "PIC_RECNO").size(), c.rows);
        if (c.button == IDC_FILELOC_BROWSE) {
            EXPECT_EQ(ReadFile(d.folders[0] / Lin(gone).filename()), ReadFile(Lin(other.c_str())));
        }
    }
}

// Many photos with a file gone among them: files are copied ahead of the
// rows, yet the data set is that of one copy after the other. "スキップ"
// leaves out that row alone, with every other file byte-equal and the rows
// in their order; "処理キャンセル" leaves neither rows, marks nor files of the
// photos after it.
TEST_P(WriterTest, FileGoneAmongManyPhotos)
{
    Fixture f = Build("工事十一");
    ASSERT_TRUE(f.ok);
    f.b->Init(1);
    for (int i = 0; i < 60; ++i) {
        CString n;
        n.Format("追加%02d.JPG", i);
        ASSERT_NE(AddPhoto(f.b, n, 200 + i), nullptr);
    }
    f.b->Exit();
    CString sql;
    sql.Format("SELECT PIC_RECNO FROM PICTURE WHERE CON_RECNO = %ld ORDER BY CAB_RECNO, PIC_SORT", f.con->ID());
    std::vector<std::string> order = Select(db, sql);
    ASSERT_EQ(order.size(), 64u);
    const size_t gone = 9;
    std::map<std::string, fs::path> files;   // photo number -> its file
    for (const std::string& n : order) files[n] = Lin(PhotoFile(atol(n.c_str())));
    fs::remove(files[order[gone]]);

    struct Case {
        UINT button;
        std::vector<int> results;
    } cases[] = {{IDC_FILELOC_SKIP, {1}}, {IDCANCEL, {-1}}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Exec("UPDATE PICTURE SET SYS_FLAG = '000000000000000'");
        int asked = 0;
        m_hook->AnswerDialog(IDD_FILELOCATION, [&](CDialog* dlg) {
            ++asked;
            return AfxTestHook::Click(dlg, c.button);
        });
        Driver d;
        EXPECT_EQ(d.Backup(f.con->RootCab(), m_out / std::to_string(++run)), c.results);
        EXPECT_EQ(asked, 1);
        std::vector<std::string> want;
        for (size_t i = 0; i < order.size(); ++i)
            if (i != gone && (c.button == IDC_FILELOC_SKIP || i < gone)) want.push_back(order[i]);
        EXPECT_EQ(Column(d.folders[0], "PICTURE", "PIC_RECNO"), want);
        std::set<std::string> written(want.begin(), want.end());
        std::vector<std::string> marks = Select(db, "SELECT PIC_RECNO, SYS_FLAG FROM PICTURE");
        for (const std::string& row : marks) {
            std::string number = row.substr(0, row.find('|'));
            if (!files.count(number)) continue;
            fs::path copy = d.folders[0] / files[number].filename();
            if (written.count(number)) {
                EXPECT_EQ(row.substr(row.find('|') + 1, 1), "1") << number;
                EXPECT_EQ(ReadFile(copy), ReadFile(files[number])) << number;
            } else {
                EXPECT_EQ(row.substr(row.find('|') + 1, 1), "0") << number;
                EXPECT_FALSE(fs::exists(copy)) << number;
            }
        }
    }
}

// A document file that cannot be read is named, and the backup fails
// instead of reporting a whole backup.
TEST_P(WriterTest, UnreadableDocumentFailsTheBackup)
{
    Fixture f = Build("工事十");
    ASSERT_TRUE(f.ok);
    CString docs;
    docs.Format("%%pic%%documents\\dlv%05ld", f.con->ID());
    ExpandKeyPath(docs, NULL);
    fs::create_symlink(m_root / "gone.pdf", Lin(docs) / "lost.pdf");
    Driver d;
    EXPECT_EQ(d.Backup(f.con->RootCab(), m_out), std::vector<int>{-1});
    const AfxShownRecord* shown = Shown("完成図書ファイルをコピーできませんでした。");
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->text.find("lost.pdf"), std::string::npos);
}

// Stopped at the n-th continue question: -1, and what was written stays.
TEST_P(WriterTest, StopKeepsWhatWasWritten)
{
    Fixture f = Build("工事七");
    ASSERT_TRUE(f.ok);
    Driver d;
    d.stopAt = 9;   // business, construction, four boxes, two drawings: the first photo stops
    EXPECT_EQ(d.Backup(f.con->RootCab(), m_out), std::vector<int>{-1});
    EXPECT_EQ(Column(d.folders[0], "CABINET", "CAB_RECNO").size(), 4u);
    EXPECT_EQ(Column(d.folders[0], "DRAFT", "DRA_RECNO").size(), 2u);
    EXPECT_EQ(Column(d.folders[0], "PICTURE", "PIC_RECNO").size(), 0u);
    // After Exit there is no engine: Start fails, Exit again does nothing.
    std::string folder = Win(m_out / "again");
    EXPECT_EQ(StartBackUp(&d, folder.c_str(), Driver::Space, Driver::Continue, Driver::Progress, Driver::Status,
                          Driver::Pause),
              -1);
    ExitBackUp();
}

// A file larger than the free space of the target drive is refused before
// it is copied: the library's disk message, then the file dialog with the
// disk-full code; "スキップ" leaves the row out and the backup goes on.
TEST_P(WriterTest, FileLargerThanTheFreeSpaceIsRefused)
{
    m_photoW = 1280;
    m_photoH = 960;
    Fixture f = Build("工事九");
    ASSERT_TRUE(f.ok);
    // The drive takes the tables and the two small drawings, not a photo.
    ASSERT_GT(fs::file_size(Lin(PhotoFile(f.photos[0]))), 48u * 1024);
    fs::path small = m_out / "small";
    fs::create_directories(small);
    SetDrives("R=" + small.string() + ";R.size=64K");
    int asked = 0;
    std::string text;
    for (int i = 0; i < 4; ++i)
        m_hook->AnswerDialog(IDD_FILELOCATION, [&](CDialog* dlg) {
            ++asked;
            text = AfxTestHook::GetText(dlg, IDC_FILELOC_TEXT);
            return AfxTestHook::Click(dlg, IDC_FILELOC_SKIP);
        });
    Driver d;
    d.roots[1] = small;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(d.Backup(f.con->RootCab(), m_out / "elsewhere"), std::vector<int>{1});
    std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find(u8"ディスクの空き容量が不足しているためファイルをコピーできません。"), std::string::npos)
        << reported;
    EXPECT_EQ(asked, 4);
    EXPECT_NE(text.find("(error:112)"), std::string::npos) << text;
    EXPECT_EQ(Column(d.folders[0], "DRAFT", "DRA_RECNO").size(), 2u);
    EXPECT_EQ(Column(d.folders[0], "PICTURE", "PIC_RECNO").size(), 0u);
}

// Marks of a table longer than one group of marks, with flags of every
// form, when the run stops among its rows: each row written carries its
// own flag with '1' first, every row not written keeps its flag.
TEST_P(WriterTest, StoppedRunMarksTheRowsWrittenOnly)
{
    Fixture f = Build("工事八");
    ASSERT_TRUE(f.ok);
    const char* const flags[] = {NULL, "", "001000000000000", "000000000000009", "0"};
    std::map<std::string, std::string> before;
    for (int i = 0; i < 450; ++i) {
        CString sql, flag = flags[i % 5] ? CString("'") + flags[i % 5] + "'" : CString("NULL");
        sql.Format("INSERT INTO PICTURE (PIC_RECNO, CAB_RECNO, CON_RECNO, PIC_SORT, SYS_FLAG) VALUES (%d, %ld, %ld, %d, %s)",
                   5000 + i, f.b->ID(), f.con->ID(), 100 + i, (LPCTSTR)flag);
        Exec(sql);
        before[std::to_string(5000 + i)] = flags[i % 5] ? flags[i % 5] : "";
    }
    Driver d;
    d.stopAt = 8 + 430;   // business, construction, four boxes, two drawings, then photos
    EXPECT_EQ(d.Backup(f.con->RootCab(), m_out), std::vector<int>{-1});
    std::vector<std::string> written = Column(d.folders[0], "PICTURE", "PIC_RECNO");
    ASSERT_EQ(written.size(), 429u);
    std::set<std::string> taken(written.begin(), written.end());
    const char* sql = "SELECT PIC_RECNO, SYS_FLAG FROM PICTURE WHERE PIC_RECNO >= 5000 ORDER BY PIC_RECNO";
    int marked = 0;
    for (const std::string& row : Select(db, sql)) {
        std::string number = row.substr(0, row.find('|')), flag = row.substr(row.find('|') + 1);
        std::string old = before[number];
        if (taken.count(number)) {
            std::string want = old.empty() ? "100000000000000" : "1" + old.substr(1);
            EXPECT_EQ(flag, want) << number;
            ++marked;
        } else {
            EXPECT_EQ(flag, old) << number;
        }
    }
    // More rows than one group of marks were written before the stop.
    long ours = std::count_if(written.begin(), written.end(), [](const std::string& n) { return atol(n.c_str()) >= 5000; });
    EXPECT_GT(ours, 400);
    EXPECT_EQ(marked, ours);
}

// While a Start runs, no other transfer can be set up or ended.
TEST_P(WriterTest, OneTransferAtATime)
{
    Fixture f = Build("工事八");
    ASSERT_TRUE(f.ok);
    struct Probe : Driver {
        CCabinet* box = nullptr;
        int running = -1;
    } probe;
    probe.box = f.a;
    InitBackUp(f.con->RootCab(), 1, 0, 1, 0);
    std::string folder = Win(m_out / "Disk1");
    fs::create_directories(m_out / "Disk1");
    int r = OnWorker([&] {
        return StartBackUp(
            &probe, folder.c_str(), Driver::Space, Driver::Continue, Driver::Progress,
            [](void* ctx, const char*) {
                Probe* p = static_cast<Probe*>(ctx);
                if (p->running >= 0) return;
                p->running = IsTransferRunning();
                InitBackUp(p->box, 1, 0, 1, 0);   // refused: the running engine stays
                ExitBackUp();                     // refused as well
            },
            Driver::Pause);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(probe.running, 1);
    EXPECT_EQ(Column(m_out / "Disk1", "CABINET", "CAB_RECNO").size(), 4u);   // the whole tree, not box A's
    EXPECT_EQ(IsTransferRunning(), 0);
    ExitBackUp();
}

// The export: the chosen box at level 0, its photos, the links of those
// photos and each linked drawing once, without drawing boxes; the rows are
// marked as exported.
TEST_P(WriterTest, ExportOfABoxTree)
{
    Fixture f = Build("工事九");
    ASSERT_TRUE(f.ok);
    // The second drawing is linked only to a photo outside the chosen box.
    Driver d;
    EXPECT_EQ(d.Export(f.a, m_out), std::vector<int>{1});
    fs::path dir = d.folders[0];
    EXPECT_EQ(Sections(dir), (std::vector<std::string>{"CABINET", "PICTURE", "DRAFTLINK", "DRAFT"}));
    EXPECT_EQ(Column(dir, "CABINET", "CAB_NAME"), (std::vector<std::string>{"箱A", "箱A1"}));
    EXPECT_EQ(Column(dir, "CABINET", "BKRS_LEVEL"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Column(dir, "PICTURE", "PIC_RECNO").size(), 3u);
    EXPECT_EQ(Column(dir, "DRAFTLINK", "DLK_RECNO").size(), 2u);
    EXPECT_EQ(Column(dir, "DRAFT", "参考図タイトル"), std::vector<std::string>{"平面図"});
    EXPECT_EQ(Column(dir, "DRAFT", "DCB_RECNO"), std::vector<std::string>{""});
    EXPECT_NE(std::find(d.status.begin(), d.status.end(), "写真情報エクスポート中(3/3)"), d.status.end());
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND SUBSTR(SYS_FLAG, 2, 1) = '1'", f.con->ID());
    EXPECT_EQ(N(sql), 3);

    // Tree only: the box rows and an empty link table, nothing else.
    Driver tree;
    EXPECT_EQ(tree.Export(f.a, m_out / "tree", 1), std::vector<int>{1});
    fs::path t = tree.folders[0];
    EXPECT_EQ(Sections(t), std::vector<std::string>{"CABINET"});
    EXPECT_EQ(fs::file_size(t / "DRAFTLINK"), 0u);
    EXPECT_FALSE(fs::exists(t / "PICTURE"));
}

// Backups and exports killed at random moments while they replace the data
// set of their folder: the folder holds one whole data set after every
// kill, the earlier or the new one, never a mix; the next run clears what
// the killed runs left beside the folder.
TEST_P(WriterTest, KilledRunsLeaveTheOldOrTheNewDataSet)
{
    Fixture one = Build("工事甲"), two = Build("工事乙");
    ASSERT_TRUE(one.ok && two.ok);
    const long ids[2] = {one.con->ID(), two.con->ID()};
    std::mt19937 random((unsigned)GetParam() * 7919 + 46);
    for (bool exporting : {false, true}) {
        SCOPED_TRACE(exporting ? "export" : "backup");
        const fs::path root = m_out / (exporting ? "e" : "b");
        const fs::path folder = root / (exporting ? "Export1" : "Disk1");
        const char* question = exporting ? "既にエクスポートデータが存在します" : "既にバックアップデータが存在します";
        // One run into the folder as the backup library starts it, on the
        // calling thread; the earlier data set is replaced.
        auto run = [&](CConstruction* con) {
            fs::create_directories(folder);
            m_hook->AnswerMessageBox(IDYES, question);
            std::string win = Win(folder);
            Driver d;
            CCabinet* box = exporting ? con->RootCab()->ItemCab(0) : con->RootCab();
            int r;
            if (exporting) {
                InitExport(box, 0);
                r = StartExport(&d, win.c_str(), Driver::Space, Driver::Continue, Driver::Progress, Driver::Status,
                                Driver::Pause);
                ExitExport();
            } else {
                InitBackUp(box, 1, 0, 1, 0);
                r = StartBackUp(&d, win.c_str(), Driver::Space, Driver::Continue, Driver::Progress, Driver::Status,
                                Driver::Pause);
                ExitBackUp();
            }
            return r;
        };
        // The data set of the folder: every file but the index files, the
        // rows of a table in any order (a server may hand them out in
        // another order after their marks changed).
        auto snapshot = [&] {
            std::map<std::string, std::string> files;
            if (!fs::exists(folder)) return files;
            for (auto& e : fs::recursive_directory_iterator(folder)) {
                std::string name = e.path().filename();
                if (!e.is_regular_file() || name == "BACKUP.INF" || name == "Export.INF" || name == "TABLES.INF")
                    continue;
                std::string bytes = ReadFile(e.path());
                if (std::all_of(name.begin(), name.end(), [](char c) { return isupper((unsigned char)c) || c == '_'; })) {
                    std::vector<std::string> lines = Lines(e.path());
                    if (!lines.empty()) std::sort(lines.begin() + 1, lines.end());
                    bytes.clear();
                    for (const std::string& line : lines) bytes += line + "\n";
                }
                files[fs::relative(e.path(), folder)] = bytes;
            }
            return files;
        };
        // The table index names every table of the folder with its rows and
        // size.
        auto indexed = [&] {
            std::vector<std::string> lines = Lines(folder / "TABLES.INF");
            if (lines.empty() || lines.back() != "END," + std::to_string(lines.size() - 1)) return false;
            for (size_t i = 0; i + 1 < lines.size(); ++i) {
                char name[64];
                long rows = 0;
                long long size = 0;
                unsigned crc = 0;
                int at = 0;
                // A photo or document file of the set: its size, checksum and name.
                if (sscanf(lines[i].c_str(), "FILE,%lld,%8X,%n", &size, &crc, &at) == 2 && at > 0) {
                    std::string rel = win::ToUtf8(lines[i].substr(at));
                    std::replace(rel.begin(), rel.end(), '\\', '/');
                    const fs::path file = folder / rel;
                    if (!fs::exists(file) || (long long)fs::file_size(file) != size) return false;
                    // The checksum is the CRC-32 gzip records for the same bytes.
                    if (GzipCrc(file) != crc) return false;
                    continue;
                }
                if (sscanf(lines[i].c_str(), "%63[^,],%ld,%lld,", name, &rows, &size) != 3) return false;
                if (!fs::exists(folder / name) || (long long)fs::file_size(folder / name) != size) return false;
                if (rows >= 0 && (long)Lines(folder / name).size() - 1 != rows && !(rows == 0 && size == 0))
                    return false;
            }
            return lines.size() > 2;
        };
        auto siblings = [&] {
            size_t n = 0;
            for (auto& e : fs::directory_iterator(root)) n += e.path() != folder;
            return n;
        };
        // Each construction twice, so that the rows carry their marks; the
        // shortest of these runs (the least disturbed by other work on the
        // machine) sets the span the kills fall into.
        std::map<std::string, std::string> sets[2];
        std::chrono::steady_clock::duration shortest = std::chrono::hours(1);
        for (int k : {0, 1}) {
            CConstruction* con = k ? two.con : one.con;
            for (int twice = 0; twice < 2; ++twice) {
                const auto start = std::chrono::steady_clock::now();
                ASSERT_EQ(run(con), 1);
                shortest = std::min(shortest, std::chrono::steady_clock::now() - start);
            }
            sets[k] = snapshot();
            ASSERT_TRUE(indexed());
        }
        // A kill falls anywhere in the child's first four runs (each
        // construction twice) or shortly after. On a busy machine the
        // child's runs take longer than the ones timed here: while the kills
        // have not yet found both sets, the span grows.
        long span = 20000 + 4 * (long)std::chrono::duration_cast<std::chrono::microseconds>(shortest).count();
        int mixed = 0, seen[2] = {0, 0}, midRun = 0, kills = 0;
        // A child saves in a loop through a connection of its own. It starts
        // up (connection, records) while the child before it runs and is
        // checked, says when it is ready, and starts its first run when told.
        struct Child {
            pid_t pid = -1;
            int ready = -1, go = -1;
        };
        auto spawn = [&] {
            Child c;
            int ready[2], go[2];
            if (pipe(ready) != 0) return c;
            if (pipe(go) != 0) {
                close(ready[0]);
                close(ready[1]);
                return c;
            }
            c.pid = fork();
            if (c.pid == 0) {
                close(ready[0]);
                close(go[1]);
                CDatabase own;
                OpenClient(own, PB_APP_NAME);
                Become(own);
                CEnterprise ent(1, &own);
                ent.Init(0);
                CConstruction* cons[2] = {ent.FindByID(ids[0]), ent.FindByID(ids[1])};
                if (!cons[0] || !cons[1]) _exit(3);
                for (CConstruction* c : cons) c->Init(1, 1);
                if (write(ready[1], "r", 1) != 1) _exit(4);
                char told = 0;
                ssize_t n;
                while ((n = read(go[0], &told, 1)) < 0 && errno == EINTR) {
                }
                if (n != 1) _exit(0);   // not needed after all
                for (int k = 0;; ++k) run(cons[k % 2]);
            }
            close(ready[1]);
            close(go[0]);
            c.ready = ready[0];
            c.go = go[1];
            return c;
        };
        auto end = [](Child& c) {
            if (c.pid > 0) {
                kill(c.pid, SIGKILL);
                waitpid(c.pid, nullptr, 0);
            }
            if (c.ready >= 0) close(c.ready);
            if (c.go >= 0) close(c.go);
            c = Child();
        };
        // The children are ended on every way out of the loop.
        struct Ender {
            std::function<void()> f;
            ~Ender() { f(); }
        };
        Child next = spawn();
        Ender ender{[&] { end(next); }};
        // At least 30 kills, more on a busy machine until they have fallen
        // into both sets' runs and into the writing.
        for (int i = 0; i < 30 || (i < 120 && !(seen[0] && seen[1] && midRun)); ++i, ++kills) {
            Child child = next;
            next = Child();
            ASSERT_GT(child.pid, 0);
            Ender childEnder{[&] { end(child); }};
            char started = 0;
            ssize_t n;
            while ((n = read(child.ready, &started, 1)) < 0 && errno == EINTR) {
            }
            ASSERT_EQ(n, 1) << "the child ended in its start-up";
            next = spawn();
            ASSERT_EQ(write(child.go, "g", 1), 1);
            usleep(std::uniform_int_distribution<long>(0, span)(random));
            const pid_t pid = child.pid;
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            child.pid = -1;
            ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
            std::map<std::string, std::string> now = snapshot();
            if (!indexed())
                ++mixed;
            else if (now == sets[0])
                ++seen[0];
            else if (now == sets[1])
                ++seen[1];
            else
                ++mixed;
            midRun += siblings() > 0;
            if (i >= 29 && (i + 1) % 10 == 0 && !(seen[0] && seen[1])) span += span / 2;
        }
        end(next);
        RecordProperty(exporting ? "export_kills" : "backup_kills", kills);
        RecordProperty(exporting ? "export_span_us" : "backup_span_us", (int)span);
        EXPECT_EQ(mixed, 0);
        // The kills fell into both sets' runs, and some into the writing.
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
        EXPECT_GT(midRun, 0);
        ASSERT_EQ(run(one.con), 1);
        EXPECT_EQ(snapshot(), sets[0]);
        EXPECT_EQ(siblings(), 0u);
    }
}

// Without a trash that can take it, the earlier data set stays whole beside
// the folder under a name of its own, and a message says where.
TEST_P(WriterTest, WithoutATrashTheEarlierDataSetStaysBesideTheFolder)
{
    Fixture f = Build("工事十");
    ASSERT_TRUE(f.ok);
    Driver first;
    ASSERT_EQ(first.Backup(f.con->RootCab(), m_out), std::vector<int>{1});
    const fs::path disk = first.folders[0];
    const std::string earlier = ReadFile(disk / "PICTURE");
    // The trash folder of the data home is a file: nothing can go there.
    const std::string home = getenv("XDG_DATA_HOME");
    const fs::path noTrash = m_root / "notrash";
    WriteFile(noTrash / "Trash", "not a folder");
    setenv("XDG_DATA_HOME", noTrash.c_str(), 1);
    Exec("UPDATE PICTURE SET [写真タイトル] = '新しい題'");
    m_hook->AnswerMessageBox(IDYES, "既にバックアップデータが存在します");
    Driver second;
    std::vector<int> results = second.Backup(f.con->RootCab(), m_out, 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    EXPECT_EQ(results, std::vector<int>{1});
    const fs::path kept = m_out / "Disk1.old";
    ASSERT_TRUE(fs::exists(kept / "schema.ini"));
    EXPECT_EQ(ReadFile(kept / "PICTURE"), earlier);
    EXPECT_NE(ReadFile(disk / "PICTURE"), earlier);
    const AfxShownRecord* told = Shown("以前のバックアップデータをごみ箱に移せませんでした。");
    ASSERT_NE(told, nullptr);
    EXPECT_NE(told->text.find("Disk1.old"), std::string::npos) << told->text;
}

INSTANTIATE_ON_BOTH_ENGINES(WriterTest);
