// The six entries, bound by name as their callers bind them, on both
// engines: folder dialogs, disk sets and the progress dialog answered by
// the test hook.
#include <random>
#include <chrono>
#include <signal.h>
#include <sys/wait.h>
#include "Transfer.h"
#include <win/codepage.h>
#include <win/module.h>

#include "DlgSelCon.h"
#include "FolderDlgs.h"
#include "SafeKeep.h"
#include "TransferDlg.h"
#include "XRegKey.h"
#include "common_res.h"
#include "resource.h"
#include "xfertest.h"

using namespace xfertest;

namespace {

typedef int (*PFN_DtBackUp)(CConstruction*, int, long);
typedef int (*PFN_DtRestore)(CDBSystem*, long*, long*);
typedef int (*PFN_DtImportCon)(CDBSystem*, CConstruction*);
typedef int (*PFN_DtExport)(CConstruction*, long);
typedef int (*PFN_DtImport)(CConstruction*, long);
typedef int (*PFN_DtMerge)(CDBSystem*, CConstruction*);

// The library as the photo programs load it: by its file name from the
// program folder.
struct Library {
    HMODULE module = NULL;
    Library()
    {
        // The folder's name as the file system gives it (UTF-8), in the
        // suite's code page.
        const char* bin = getenv("SUITE_BIN_DIR");
        module = LoadLibrary(win::FromUtf8(std::string(bin ? bin : ".") + "/SafeKeep.DLL").c_str());
    }
    ~Library()
    {
        if (module) FreeLibrary(module);
    }
    template <typename F>
    F Get(const char* name) const
    {
        return module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
    }
};

std::vector<std::string> Dirs(const fs::path& folder)
{
    std::vector<std::string> out;
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_directory()) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Tables' rows of one construction as the engine's own client reads them,
// sorted, without what a restore gives anew: record numbers, stored paths,
// and the bookkeeping of the database (changed-since-backup marks,
// operation bits, the client holding a lock). One query for the columns of
// every table and one for the rows of every table.
std::vector<std::vector<std::string>> OutsideRows(const dbms_testing::TestDatabase& db,
                                                  const std::vector<std::string>& tables, long con)
{
    std::string in;
    for (const std::string& t : tables) in += (in.empty() ? "'" : ", '") + t + "'";
    // "TABLE|column" in the order of each table's columns.
    std::vector<std::string> columns =
        db.Engine() == dbms::Engine::SQLite
            ? Rows(db, "SELECT upper(m.name), p.name FROM sqlite_master m JOIN pragma_table_info(m.name) p"
                       " WHERE m.type = 'table' AND upper(m.name) IN (" + in + ") ORDER BY m.name, p.cid")
            : Rows(db, "SELECT upper(table_name), column_name FROM information_schema.columns WHERE table_schema ="
                       " 'public' AND upper(table_name) IN (" + in + ") ORDER BY table_name, ordinal_position");
    std::vector<std::string> lists(tables.size());
    for (const std::string& row : columns) {
        const size_t bar = row.find('|');
        const std::string table = row.substr(0, bar), name = row.substr(bar + 1);
        const size_t t = std::find(tables.begin(), tables.end(), table) - tables.begin();
        if (t == tables.size()) continue;
        std::string upper = name;
        for (char& c : upper) c = (char)toupper((unsigned char)c);
        if (upper.find("RECNO") != std::string::npos || upper.find("PARENT") != std::string::npos ||
            upper.find("SAVEPATH") != std::string::npos || upper == "SYS_FLAG" || upper == "CON_ACCESS" ||
            upper == "DB_CONNECT")
            continue;
        lists[t] += (lists[t].empty() ? "" : " || '|' || ") + std::string("COALESCE(CAST(\"") + name + "\" AS TEXT), '-')";
    }
    std::vector<std::vector<std::string>> out(tables.size());
    std::string query;
    for (size_t t = 0; t < tables.size(); ++t) {
        if (lists[t].empty()) {
            out[t] = {"(no columns of " + tables[t] + ")"};
            continue;
        }
        // Each row led by its table's place in the list.
        query += (query.empty() ? "" : " UNION ALL ") + std::string("SELECT '") + std::to_string(t) + ":' || " +
                 lists[t] + " FROM " + tables[t] + " WHERE CON_RECNO = " + std::to_string(con);
    }
    // A line without the lead continues a value of the row before it.
    size_t current = 0;
    if (!query.empty())
        for (const std::string& row : Rows(db, query)) {
            const size_t colon = row.find(':');
            const bool led = colon != std::string::npos && colon > 0 &&
                             row.find_first_not_of("0123456789") == colon;
            if (led) current = (size_t)atoi(row.c_str());
            if (current < out.size()) out[current].push_back(led ? row.substr(colon + 1) : row);
        }
    for (auto& rows : out) std::sort(rows.begin(), rows.end());
    return out;
}

}  // namespace

class SafeKeepTest : public XferTest {
protected:
    void SetUp() override
    {
        XferTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(lib.module, nullptr) << "libSafeKeep.so not found in the program folder";
        for (const char* v : {"BackUp_ConFolder", "BackUp_CDImage", "BackUp_ImageSize", "Export_CabFolder",
                              "Restore_DataOver"})
            SetRegData("XML", v, "");
    }

    // The folder dialog answered with a folder, after the options are set.
    void Pick(UINT idd, const fs::path& folder, std::function<void(CDialog*)> options = nullptr)
    {
        m_hook->AnswerDialog(idd, [=](CDialog* d) {
            if (options) options(d);
            static_cast<CDlgFolderBase*>(d)->m_tree.SelectPath(Win(folder).c_str(), FALSE);
            return AfxTestHook::Click(d, IDOK);
        });
    }
    // The progress dialog runs until its worker closes it.
    void Transfer()
    {
        m_hook->AnswerDialog(IDD_TRANSFER, [](CDialog* d) {
            auto* dlg = static_cast<CDlgTransfer*>(d);
            for (int i = 0; i < 30000 && !dlg->IsEnded(); ++i) {
                AfxPumpPendingMessages();
                usleep(1000);
            }
            return IDCANCEL;
        });
    }
    static void Check(CDialog* d, UINT id, bool on) { d->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }

    int Backup(CConstruction* con, const fs::path& folder, std::function<void(CDialog*)> options = nullptr)
    {
        Pick(IDD_BACKUPDEST, folder, options);
        Transfer();
        return lib.Get<PFN_DtBackUp>("DtBackUp")(con, 0, con->RootID());
    }
    // The photos of a construction as name|box|file bytes.
    std::vector<std::string> Photos(CDatabase& c, long con)
    {
        CString sql;
        sql.Format("SELECT p.[写真ファイル日本語名], b.CAB_NAME, p.PIC_SAVEPATH FROM PICTURE p JOIN CABINET b ON "
                   "b.CAB_RECNO = p.CAB_RECNO WHERE p.CON_RECNO = %ld ORDER BY 1",
                   con);
        std::vector<std::string> out;
        for (const std::string& row : Select(c, sql)) {
            size_t bar = row.rfind('|');
            CString stored = row.substr(bar + 1).c_str();
            ExpandKeyPath(stored, NULL);
            out.push_back(row.substr(0, bar) + "|" + std::to_string(std::hash<std::string>()(ReadFile(Lin(stored)))));
        }
        return out;
    }

    std::string ShownText() const
    {
        std::string all;
        for (const AfxShownRecord& r : m_hook->Shown())
            all += std::to_string(r.dialogId) + " " + win::ToUtf8(r.text.c_str()) + (r.unanswered ? " (unanswered)" : "") + "\n";
        return all;
    }

    Library lib;
};

// A backup split by size (the size typed in full-width digits) goes into
// Disk1, Disk2 ... of a folder named after the construction, each with its
// index file of one set; restored from the Disk1 folder itself it becomes a
// new construction with the same photos, byte for byte.
TEST_P(SafeKeepTest, SplitBackupRestoredAsNewConstruction)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    std::vector<std::string> before = Photos(db, f.con->ID());
    // Documents enough for a second megabyte.
    CString docs;
    docs.Format("%%pic%%documents\\dlv%05ld", f.con->ID());
    ExpandKeyPath(docs, NULL);
    for (int i = 0; i < 3; ++i) WriteFile(Lin(docs) / ("big" + std::to_string(i) + ".pdf"), std::string(600000, 'a' + i));
    m_hook->AnswerMessageBox(IDOK, "バックアップ作成は正常に終了しました。");
    int r = Backup(f.con, m_out, [](CDialog* d) {
        Check(d, IDC_NAMEFOLDER, true);
        Check(d, IDC_SPLIT, true);
        AfxTestHook::SetText(d, IDC_SPLITSIZE, "１");
    });
    ASSERT_EQ(r, 1);
    EXPECT_EQ(GetRegData("XML", "BackUp_ImageSize"), CString("1"));
    EXPECT_EQ(GetRegData("XML/Dirs", "BackUpPath"), CString(Win(m_out).c_str()));
    fs::path set = m_out / u8"工事一";
    std::vector<std::string> disks = Dirs(set);
    ASSERT_GE(disks.size(), 2u) << ShownText();
    std::string id;
    for (size_t n = 1; n <= disks.size(); ++n) {
        std::vector<std::string> inf = Lines(set / ("Disk" + std::to_string(n)) / "BACKUP.INF");
        ASSERT_EQ(inf.size(), 3u) << n;
        int disk = 0, state = 9;
        char hex[16] = "";
        ASSERT_EQ(sscanf(inf[0].c_str(), "%d,%8[0-9A-F],%d", &disk, hex, &state), 3) << inf[0];
        EXPECT_EQ(strlen(hex), 8u);
        EXPECT_EQ(disk, (int)n);
        EXPECT_EQ(state, n == disks.size() ? 1 : 0);
        if (n == 1) id = hex;
        EXPECT_EQ(hex, id);
        EXPECT_EQ(inf[1], "1,0,1,0");
        EXPECT_EQ(inf[2], "Ver7.5");
    }
    // Another run is another set.
    fs::create_directories(m_out / "again");
    ASSERT_EQ(Backup(f.con, m_out / "again", [](CDialog* d) { Check(d, IDC_SPLIT, false); }), 1);
    std::vector<std::string> again = Lines(m_out / "again" / u8"工事一" / "Disk1" / "BACKUP.INF");
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].substr(0, 2), "1,");
    EXPECT_EQ(again[0].substr(10), ",1");
    EXPECT_NE(again[0].substr(2, 8), id);

    UseFreshDatabase();
    CDBSystem sys(m_dsn + "_2", &db2, 1, 0, 0);
    sys.Init();
    long ent = -1, con = -1;
    // A copy of the set whose last folder's schema.ini gained a section: the
    // restore refuses it before the first folder changed anything.
    {
        fs::path damaged = m_out / "damaged";
        fs::copy(set, damaged, fs::copy_options::recursive);
        fs::path last = damaged / ("Disk" + std::to_string(disks.size()));
        std::string schema = ReadFile(last / "schema.ini");
        WriteFile(last / "schema.ini", schema + "[EXTRA]\r\n");
        Pick(IDD_RESTORESRC, damaged / "Disk1");
        Transfer();
        m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
        m_hook->AnswerMessageBox(IDOK, "処理は中断されました");
        EXPECT_EQ(lib.Get<PFN_DtRestore>("DtRestore")(&sys, &ent, &con), 0);
        std::string refused = "DISK" + std::to_string(disks.size()) + "のバックアップデータが壊れているため";
        EXPECT_NE(Shown(refused.c_str()), nullptr) << ShownText();
        EXPECT_EQ(Shown("以下の内容のバックアップデータを回復します。"), nullptr);
        EXPECT_EQ(Select(db2, "SELECT COUNT(*) FROM CONSTRUCTION"), std::vector<std::string>{"0"});
        m_hook->Clear();
    }
    Pick(IDD_RESTORESRC, set / "Disk1");
    Transfer();
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    m_hook->AnswerMessageBox(IDOK, "バックアップ回復は正常に終了しました。");
    EXPECT_EQ(lib.Get<PFN_DtRestore>("DtRestore")(&sys, &ent, &con), 1);
    ASSERT_GT(con, 0);
    EXPECT_GT(ent, 0);
    EXPECT_EQ(Photos(db2, con), before);
    EXPECT_EQ(Shown("処理は中断されました"), nullptr);
}

// A document of 3 GiB cannot go onto any disk of a set split at 700 MB: the
// backup stops with the full-disk message instead of copying it.
TEST_P(SafeKeepTest, AFileLargerThanASplitDiskStopsTheBackup)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    CString docs;
    docs.Format("%%pic%%documents\\dlv%05ld", f.con->ID());
    ExpandKeyPath(docs, NULL);
    fs::path big = Lin(docs) / "huge.dat";
    fs::create_directories(big.parent_path());
    {
        std::ofstream(big, std::ios::binary) << "x";
    }
    fs::resize_file(big, 3ull << 30);   // sparse: takes no room on the test's drive
    int r = Backup(f.con, m_out, [](CDialog* d) {
        Check(d, IDC_SPLIT, true);
        AfxTestHook::SetText(d, IDC_SPLITSIZE, "700");
    });
    fs::remove(big);
    EXPECT_NE(r, 1) << ShownText();
    EXPECT_NE(Shown("ディスクの容量が足りません"), nullptr) << ShownText();
    for (const auto& e : fs::recursive_directory_iterator(m_out))
        EXPECT_FALSE(e.is_regular_file() && e.file_size() > (700ull << 20)) << e.path();
}

// A backup onto a removable drive goes on over as many disks as it needs:
// each full disk is exchanged at the prompt for an empty one, and the
// restore asks for Disk1, Disk2 ... in order, refusing a disk out of turn.
// The restored construction holds the source's rows and files.
TEST_P(SafeKeepTest, BackupOverSeveralRemovableDisks)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    CString docs;
    docs.Format("%%pic%%documents\\dlv%05ld", f.con->ID());
    ExpandKeyPath(docs, NULL);
    for (int i = 0; i < 3; ++i) WriteFile(Lin(docs) / ("big" + std::to_string(i) + ".pdf"), std::string(700000, 'a' + i));
    std::vector<std::string> photos = Photos(db, f.con->ID());
    const std::vector<std::string> tables = {"CONSTRUCTION", "CABINET", "PICTURE", "DRAFT", "ALBUM"};
    std::vector<std::vector<std::string>> rows = OutsideRows(*m_test, tables, f.con->ID());
    ASSERT_EQ(rows[2].size(), 4u);

    // Disks of 3 MB in one drive: a disk keeps 2 MB free, so each takes one
    // of the documents, and a disk holding one is no longer taken for an
    // empty one (the writer waits until the disk is changed). The drive
    // table is a file, rewritten whole, so the worker never reads it half
    // written.
    const int used = 3;
    std::vector<fs::path> disks;
    for (int i = 1; i <= used + 1; ++i) {
        disks.push_back(m_root / ("disk" + std::to_string(i)));
        fs::create_directories(disks.back());
    }
    fs::path table = m_root / "drives.conf";
    int inserted = -1;
    auto insert = [&](int n) {
        if (n == inserted) return;
        WriteFile(table.string() + ".new", "auto=0\nR=" + disks[n].string() + "\nR.type=removable\nR.serial=0BADCAFE\nR.size=3M\n");
        fs::rename(table.string() + ".new", table);
        win::ReloadDriveTable();
        inserted = n;
    };
    insert(0);
    setenv("NX_DRIVES_FILE", table.c_str(), 1);
    unsetenv("NX_DRIVES");
    win::ReloadDriveTable();
    m_drives = true;
    ASSERT_EQ(Win(disks[0]), "R:\\");

    // The boxes are answered by their default button (OK), as a user who
    // changed the disk would; the disk is changed while the box is up.
    auto count = [&](const char* words) {
        int n = 0;
        for (const AfxShownRecord& r : m_hook->Shown()) n += r.text.find(words) != std::string::npos;
        return n;
    };
    auto run = [&](std::function<void()> change) {
        m_hook->AnswerDialog(IDD_TRANSFER, [change](CDialog* d) {
            auto* dlg = static_cast<CDlgTransfer*>(d);
            for (int i = 0; i < 60000 && !dlg->IsEnded(); ++i) {
                AfxPumpPendingMessages();
                change();
                usleep(1000);
            }
            return IDCANCEL;
        });
    };
    const char* full = "ディスクがいっぱいです。";
    Pick(IDD_BACKUPDEST, disks[0], [](CDialog* d) {
        Check(d, IDC_NAMEFOLDER, false);
        Check(d, IDC_SPLIT, false);
    });
    run([&] { insert(std::min(count(full), used)); });
    m_hook->AnswerMessageBox(IDOK, "バックアップ作成は正常に終了しました。");
    ASSERT_EQ(lib.Get<PFN_DtBackUp>("DtBackUp")(f.con, 0, f.con->RootID()), 1) << ShownText();
    ASSERT_EQ(count(full), used - 1) << ShownText();
    std::string id;
    for (int n = 0; n < used; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Dirs(disks[n]), std::vector<std::string>{"Disk" + std::to_string(n + 1)});
        std::vector<std::string> inf = Lines(disks[n] / ("Disk" + std::to_string(n + 1)) / "BACKUP.INF");
        ASSERT_EQ(inf.size(), 3u);
        EXPECT_EQ(inf[0].substr(0, 2), std::to_string(n + 1) + ",");
        EXPECT_EQ(inf[0].substr(10), n + 1 == used ? ",1" : ",0");
        if (n == 0) id = inf[0].substr(2, 8);
        EXPECT_EQ(inf[0].substr(2, 8), id);
    }
    EXPECT_TRUE(fs::is_empty(disks[used]));
    EXPECT_EQ(Shown("処理は中断されました"), nullptr);

    // The restore starts on disk 1 and asks for the next ones; disk 3 put in
    // when disk 2 is asked for is refused, and disk 2 asked for again.
    UseFreshDatabase();
    CDBSystem sys(m_dsn + "_2", &db2, 1, 0, 0);
    sys.Init();
    m_hook->Clear();
    insert(0);
    // The disks asked for, in the order of the boxes.
    const char* insertText = "のディスクを入れてください";
    auto askedFor = [&] {
        std::vector<int> disks;
        for (const AfxShownRecord& r : m_hook->Shown()) {
            size_t at = r.text.find(insertText);
            size_t name = at == std::string::npos ? std::string::npos : r.text.rfind("Disk", at);
            if (name != std::string::npos) disks.push_back(atoi(r.text.c_str() + name + 4));
        }
        return disks;
    };
    Pick(IDD_RESTORESRC, disks[0]);
    run([&] {
        std::vector<int> asked = askedFor();
        if (asked.empty()) return;
        int disk = asked.back();
        if (disk == 2 && std::count(asked.begin(), asked.end(), 2) == 1)
            insert(2);   // disk 3, out of turn
        else
            insert(disk - 1);
    });
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    m_hook->AnswerMessageBox(IDOK, "バックアップ回復は正常に終了しました。");
    long ent = -1, con = -1;
    ASSERT_EQ(lib.Get<PFN_DtRestore>("DtRestore")(&sys, &ent, &con), 1) << ShownText();
    ASSERT_GT(con, 0);
    std::vector<int> asked = askedFor(), order;
    for (int disk : asked)
        if (order.empty() || order.back() != disk) order.push_back(disk);
    std::vector<int> expectOrder;
    for (int n = 2; n <= used; ++n) expectOrder.push_back(n);
    EXPECT_EQ(order, expectOrder) << ShownText();
    EXPECT_GE(std::count(asked.begin(), asked.end(), 2), 2) << ShownText();

    EXPECT_EQ(Photos(db2, con), photos);
    std::vector<std::vector<std::string>> restored = OutsideRows(*m_test2, tables, con);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(tables[i]);
        EXPECT_EQ(restored[i], rows[i]);
    }
}

// The construction's name as a folder: a name that cannot be one stops the
// backup with the message; without the option the chosen folder itself
// takes the disks.
TEST_P(SafeKeepTest, ConstructionNameAsFolder)
{
    Fixture f = Build("東/西");
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(Backup(f.con, m_out, [](CDialog* d) { Check(d, IDC_NAMEFOLDER, true); }), 0);
    const AfxShownRecord* refused = Shown("工事名『東/西』にはフォルダ名として使えない文字");
    ASSERT_NE(refused, nullptr);
    EXPECT_NE(refused->text.find("【\\ / : , ; * ? \" < > |】"), std::string::npos);
    EXPECT_EQ(refused->icon, (UINT)MB_ICONSTOP);
    EXPECT_TRUE(Dirs(m_out).empty());

    m_hook->AnswerMessageBox(IDOK, "バックアップ作成は正常に終了しました。");
    EXPECT_EQ(Backup(f.con, m_out, [](CDialog* d) { Check(d, IDC_NAMEFOLDER, false); }), 1);
    EXPECT_EQ(Dirs(m_out), std::vector<std::string>{"Disk1"});
    EXPECT_EQ(Lines(m_out / "Disk1" / "BACKUP.INF")[0].substr(0, 2), "1,");
}

// The drive decides before anything is written: a split backup onto a
// removable disk and any backup onto a CD-ROM are refused.
TEST_P(SafeKeepTest, DrivesThatCannotTakeTheBackup)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    fs::path usb = m_root / "usb", cd = m_root / "cd";
    fs::create_directories(usb);
    fs::create_directories(cd);
    SetDrives("R=" + usb.string() + ";R.type=removable;R.serial=0BADCAFE;Q=" + cd.string() + ";Q.type=cdrom");
    EXPECT_EQ(Backup(f.con, usb, [](CDialog* d) { Check(d, IDC_SPLIT, true); }), 0);
    EXPECT_NE(Shown("MOなどのリムーバルディスクに対してバックアップする場合は"), nullptr);
    EXPECT_EQ(Backup(f.con, cd, [](CDialog* d) { Check(d, IDC_SPLIT, false); }), 0);
    EXPECT_NE(Shown("CD-ROM ドライブです"), nullptr);
    EXPECT_NE(Shown("処理は中断されました"), nullptr);
    EXPECT_TRUE(fs::is_empty(usb));
    EXPECT_TRUE(fs::is_empty(cd));
}

// A box exported into a folder named after it, then imported into a box of
// another construction; the dialogs' cancel results differ per entry.
TEST_P(SafeKeepTest, ExportAndImportOfABox)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    Pick(IDD_EXPORTDEST, m_out, [](CDialog* d) { Check(d, IDC_NAMEFOLDER, true); });
    Transfer();
    m_hook->AnswerMessageBox(IDOK, "写真箱のエクスポート処理は正常に終了しました。");
    ASSERT_EQ(lib.Get<PFN_DtExport>("DtExport")(f.con, f.a->ID()), 1) << ShownText();
    std::vector<std::string> inf = Lines(m_out / u8"箱A" / "Export1" / "Export.INF");
    ASSERT_EQ(inf.size(), 2u);
    EXPECT_EQ(inf[0].substr(0, 2), "1,");
    EXPECT_EQ(inf[0].substr(10), ",1");
    EXPECT_EQ(inf[1], "Ver7.5");

    CConstruction* other = NewConstruction("工事二");
    ASSERT_NE(other, nullptr);
    m_hook->AnswerDialog(IDD_IMPORTSRC, IDCANCEL);
    EXPECT_EQ(lib.Get<PFN_DtImport>("DtImport")(other, other->RootID()), -1);
    Pick(IDD_IMPORTSRC, m_out / u8"箱A");
    Transfer();
    m_hook->AnswerMessageBox(IDYES, "の子階層に以下の内容のエクスポートデータ");
    m_hook->AnswerMessageBox(IDOK, "写真箱のインポート処理は正常に終了しました。");
    EXPECT_EQ(lib.Get<PFN_DtImport>("DtImport")(other, other->RootID()), 1) << ShownText();
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", other->ID());
    EXPECT_EQ(N(sql), 3);   // the two photos of A and the one of A1

    // A folder without an export set is named.
    Pick(IDD_IMPORTSRC, m_src);
    EXPECT_EQ(lib.Get<PFN_DtImport>("DtImport")(other, other->RootID()), 0);
    EXPECT_NE(Shown("エクスポートフォルダ（Export1）が見つかりません。"), nullptr);

    m_hook->AnswerDialog(IDD_RESTORESRC, IDCANCEL);
    long ent = 0, con = 0;
    EXPECT_EQ(lib.Get<PFN_DtRestore>("DtRestore")(nullptr, &ent, &con), 0);
    m_hook->AnswerDialog(IDD_RESTORESRC, IDCANCEL);
    EXPECT_EQ(lib.Get<PFN_DtImportCon>("DtImportCon")(nullptr, other), -1);
}

// A disk whose backup was interrupted is restored only after the question,
// and then as the last disk.
TEST_P(SafeKeepTest, InterruptedBackupIsRestoredOnlyWhenConfirmed)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    m_hook->AnswerMessageBox(IDOK, "バックアップ作成は正常に終了しました。");
    ASSERT_EQ(Backup(f.con, m_out, [](CDialog* d) {
                  Check(d, IDC_NAMEFOLDER, false);
                  Check(d, IDC_SPLIT, false);
              }),
              1);
    fs::path inf = m_out / "Disk1" / "BACKUP.INF";
    std::vector<std::string> lines = Lines(inf);
    ASSERT_EQ(lines.size(), 3u);
    WriteFile(inf, lines[0].substr(0, 10) + ",-1\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");

    UseFreshDatabase();
    CDBSystem sys(m_dsn + "_2", &db2, 1, 0, 0);
    sys.Init();
    const char* question = "途中で中断されたもので";
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        m_hook->Clear();
        Pick(IDD_RESTORESRC, m_out);
        Transfer();
        m_hook->AnswerMessageBox(answer, question);
        m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
        m_hook->AnswerMessageBox(IDOK);
        long ent = 0, con = 0;
        EXPECT_EQ(lib.Get<PFN_DtRestore>("DtRestore")(&sys, &ent, &con), answer == IDYES ? 1 : 0) << ShownText();
        const AfxShownRecord* asked = Shown(question);
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->type & MB_DEFMASK, (UINT)MB_DEFBUTTON2);
        if (answer == IDNO) {
            EXPECT_NE(Shown("処理は中断されました"), nullptr);
            EXPECT_EQ(con, 0);
        } else {
            ASSERT_GT(con, 0);
            EXPECT_EQ(Photos(db2, con).size(), 4u);
        }
    }
}

// A backup and an export into folders below a hidden folder (a name that
// starts with a dot), with spaces and Japanese in their names, land there,
// never in the hidden folder's parent.
TEST_P(SafeKeepTest, BackupAndExportBelowAHiddenFolderLandThere)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    const fs::path backup = m_out / fs::u8path(u8".データ 1/控え 2"), exported = m_out / fs::u8path(u8"現場 A/.箱/出力");
    fs::create_directories(backup);
    fs::create_directories(exported);
    m_hook->AnswerMessageBox(IDOK, "バックアップ作成は正常に終了しました。");
    ASSERT_EQ(Backup(f.con, backup, [](CDialog* d) {
                  Check(d, IDC_NAMEFOLDER, false);
                  Check(d, IDC_SPLIT, false);
              }),
              1)
        << ShownText();
    Pick(IDD_EXPORTDEST, exported, [](CDialog* d) { Check(d, IDC_NAMEFOLDER, false); });
    Transfer();
    m_hook->AnswerMessageBox(IDOK, "写真箱のエクスポート処理は正常に終了しました。");
    ASSERT_EQ(lib.Get<PFN_DtExport>("DtExport")(f.con, f.a->ID()), 1) << ShownText();
    EXPECT_TRUE(fs::exists(backup / "Disk1" / "BACKUP.INF"));
    EXPECT_TRUE(fs::exists(exported / "Export1" / "Export.INF"));
    // Nothing anywhere else.
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(m_out)) top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{u8".データ 1", u8"現場 A"}));
    EXPECT_EQ(Dirs(backup.parent_path()), std::vector<std::string>{u8"控え 2"});
    EXPECT_EQ(Dirs(exported.parent_path()), std::vector<std::string>{u8"出力"});
}

// A set that lost one photo file is refused before anything is restored:
// the message names the missing file and the database stays as it was
// (counted by the engine's own client program).
TEST_P(SafeKeepTest, ARestoreOfASetMissingAFileNamesItAndChangesNothing)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    m_hook->AnswerMessageBox(IDOK, "バックアップ作成は正常に終了しました。");
    ASSERT_EQ(Backup(f.con, m_out, [](CDialog* d) {
                  Check(d, IDC_NAMEFOLDER, false);
                  Check(d, IDC_SPLIT, false);
              }),
              1);
    std::vector<fs::path> photos;
    for (const auto& e : fs::directory_iterator(m_out / "Disk1")) {
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = (char)toupper((unsigned char)c);
        if (e.is_regular_file() && ext == ".JPG") photos.push_back(e.path());
    }
    std::sort(photos.begin(), photos.end());
    ASSERT_GE(photos.size(), 4u);   // the photos and the drawings
    fs::remove(photos[1]);

    UseFreshDatabase();
    CDBSystem sys(m_dsn + "_2", &db2, 1, 0, 0);
    sys.Init();
    auto count = [&](const char* table) { return Rows(*m_test2, std::string("SELECT COUNT(*) FROM ") + table); };
    const auto pictures = count("PICTURE"), boxes = count("CABINET"), cons = count("CONSTRUCTION");
    Pick(IDD_RESTORESRC, m_out);
    Transfer();
    m_hook->AnswerMessageBox(IDOK, "バックアップデータが壊れているため");
    m_hook->AnswerMessageBox(IDOK, "処理は中断されました");
    long ent = 0, con = 0;
    EXPECT_EQ(lib.Get<PFN_DtRestore>("DtRestore")(&sys, &ent, &con), 0) << ShownText();
    EXPECT_EQ(con, 0);
    const AfxShownRecord* told = Shown("バックアップデータが壊れているため");
    ASSERT_NE(told, nullptr) << ShownText();
    const std::string missing = win::FromUtf8(photos[1].filename().string());
    EXPECT_NE(told->text.find(missing + " がありません。"), std::string::npos) << win::ToUtf8(told->text.c_str());
    EXPECT_EQ(Shown("以下の内容のバックアップデータを回復します。"), nullptr);
    EXPECT_EQ(count("PICTURE"), pictures);
    EXPECT_EQ(count("CABINET"), boxes);
    EXPECT_EQ(count("CONSTRUCTION"), cons);
}

// Backups and exports killed at random moments while the disk set writer
// replaces the set of its folder: after every kill the folder holds the
// earlier set or the new one, whole and with its index file (the set's
// identifier and state), so that it can be restored from the folder. The
// counts of each outcome are recorded with the test.
TEST_P(SafeKeepTest, KilledBackupsAndExportsLeaveAWholeSetWithItsIndex)
{
    Fixture one = Build("工事甲"), two = Build("工事乙");
    ASSERT_TRUE(one.ok && two.ok);
    const long ids[2] = {one.con->ID(), two.con->ID()};
    std::mt19937 random((unsigned)GetParam() * 7919 + 69);
    const int kKills = 100;
    for (bool exporting : {false, true}) {
        SCOPED_TRACE(exporting ? "export" : "backup");
        const fs::path root = m_out / (exporting ? "e" : "b");
        const fs::path folder = root / (exporting ? "Export1" : "Disk1");
        fs::create_directories(root);
        const char* question = exporting ? "既にエクスポートデータが存在します" : "既にバックアップデータが存在します";
        // One run of the disk set writer as the library starts it, on the
        // calling thread.
        auto run = [&](CConstruction* con) {
            m_hook->AnswerMessageBox(IDYES, question);
            CCabinet* box = exporting ? con->RootCab()->ItemCab(0) : con->RootCab();
            static const int options[4] = {1, 0, 1, 0};
            if (exporting)
                InitExport(box, 0);
            else
                InitBackUp(box, options[0], options[1], options[2], options[3]);
            CDiskSetWriter writer(exporting ? 0 : 1, Win(root).c_str(), 0, exporting ? nullptr : options);
            writer.m_link = std::make_shared<sk::Link>();
            int r = writer.Run();
            if (exporting)
                ExitExport();
            else
                ExitBackUp();
            return r;
        };
        // The set of the folder: every file but the index files, a table's
        // rows in any order.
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
        // What a restore or import checks before it reads the folder: its
        // index file of a whole first disk, and the table index.
        auto restorable = [&] {
            AfxTestHook quiet;
            CDiskSetReader reader(exporting ? CDiskSetReader::kImport : CDiskSetReader::kRestore, Win(root).c_str(), 1);
            reader.m_nDisk = 1;
            reader.m_strFolder = Win(folder).c_str();
            char problem[4096] = "";
            return reader.ReadInf() == 1 && (exporting || reader.m_nState == 1) &&
                   CheckDataSet(Win(folder).c_str(), problem, sizeof problem) == 1;
        };
        std::map<std::string, std::string> sets[2];
        std::chrono::steady_clock::duration shortest = std::chrono::hours(1);
        for (int k : {0, 1}) {
            CConstruction* con = k ? two.con : one.con;
            for (int twice = 0; twice < 2; ++twice) {
                const auto start = std::chrono::steady_clock::now();
                ASSERT_EQ(run(con), 1) << ShownText();
                shortest = std::min(shortest, std::chrono::steady_clock::now() - start);
            }
            sets[k] = snapshot();
            ASSERT_TRUE(restorable());
        }
        long span = 20000 + 4 * (long)std::chrono::duration_cast<std::chrono::microseconds>(shortest).count();
        int seen[2] = {0, 0}, withoutIndex = 0, mixed = 0;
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
                if (n != 1) _exit(0);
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
        struct Ender {
            std::function<void()> f;
            ~Ender() { f(); }
        };
        Child next = spawn();
        Ender ender{[&] { end(next); }};
        for (int i = 0; i < kKills; ++i) {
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
            const int which = now == sets[0] ? 0 : now == sets[1] ? 1 : -1;
            if (which < 0)
                ++mixed;
            else if (!restorable())
                ++withoutIndex;
            else
                ++seen[which];
            if ((i + 1) % 20 == 0 && !(seen[0] && seen[1])) span += span / 2;
        }
        end(next);
        RecordProperty(exporting ? "export_kills" : "backup_kills", kKills);
        RecordProperty(exporting ? "export_without_index" : "backup_without_index", withoutIndex);
        RecordProperty(exporting ? "export_mixed" : "backup_mixed", mixed);
        printf("%s: %d kills, earlier set %d, new set %d, a set without its index %d, mixed %d\n",
               exporting ? "export" : "backup", kKills, seen[0], seen[1], withoutIndex, mixed);
        EXPECT_EQ(withoutIndex, 0);
        EXPECT_EQ(mixed, 0);
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
        // The set the folder is left with is restored or imported whole.
        ASSERT_EQ(run(one.con), 1);
        EXPECT_TRUE(restorable());
        EXPECT_EQ(snapshot(), sets[0]);
    }
}

// A backup imported into the open construction, and another construction
// merged into it; the open one itself cannot be chosen.
TEST_P(SafeKeepTest, ImportOfABackupAndMerge)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    m_hook->AnswerMessageBox(IDOK, "バックアップ作成は正常に終了しました。");
    ASSERT_EQ(Backup(f.con, m_out, [](CDialog* d) {
                  Check(d, IDC_NAMEFOLDER, false);
                  Check(d, IDC_SPLIT, false);
              }),
              1);
    CConstruction* into = NewConstruction("工事二");
    ASSERT_NE(into, nullptr);
    CDBSystem sys(m_dsn, &db, 1, 0, 0);
    sys.Init();
    Pick(IDD_RESTORESRC, m_out);
    Transfer();
    m_hook->AnswerMessageBox(IDYES);
    m_hook->AnswerMessageBox(IDOK, "工事写真の取り込みは正常に終了しました。");
    EXPECT_EQ(lib.Get<PFN_DtImportCon>("DtImportCon")(&sys, into), 1) << ShownText();
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", into->ID());
    EXPECT_EQ(N(sql), 4);

    auto choose = [&](long con) {
        m_hook->AnswerDialog(IDD_SELCON, [con](CDialog* d) {
            auto* sel = static_cast<CDlgSelCon*>(d);
            for (int i = 0; i < sel->m_lstCon.GetItemCount(); ++i)
                if ((long)sel->m_lstCon.GetItemData(i) == con)
                    sel->m_lstCon.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            return AfxTestHook::Click(d, IDOK);
        });
    };
    choose(into->ID());
    EXPECT_EQ(lib.Get<PFN_DtMerge>("DtMerge")(&sys, into), -1);
    EXPECT_NE(Shown("現在編集中の工事は選択できません。"), nullptr);
    choose(f.con->ID());
    Transfer();
    m_hook->AnswerMessageBox(IDYES, "現在編集中の工事に以下の内容の工事データ");
    m_hook->AnswerMessageBox(IDOK, "工事写真の取り込みは正常に終了しました。");
    EXPECT_EQ(lib.Get<PFN_DtMerge>("DtMerge")(&sys, into), 1);
    EXPECT_EQ(N(sql), 8);
}

// Options read when a dialog is made and written back when it goes: after
// Cancel as they were, except the split switch, which follows each click.
// A stored folder that is gone gives the photo data folder.
TEST_P(SafeKeepTest, FolderDialogOptions)
{
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    SetRegData("XML", "BackUp_ConFolder", "1");
    SetRegData("XML", "BackUp_CDImage", "0");
    SetRegData("XML", "BackUp_ImageSize", "700");
    SetRegData("XML/Dirs", "BackUpPath", Win(m_root / "gone").c_str());
    std::string start, made;
    m_hook->AnswerDialog(IDD_BACKUPDEST, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgFolderBase*>(d);
        start = dlg->m_strFolder;
        // "フォルダ作成" finds the name dialog while this library's
        // resources are current, and selects the new folder.
        m_hook->AnswerDialog(IDD_NEWFOLDER, [](CDialog* n) {
            AfxTestHook::SetText(n, IDC_NEWFOLDER_NAME, "新規");
            return AfxTestHook::Click(n, IDOK);
        });
        AfxTestHook::Click(d, IDC_MAKEFOLDER);
        made = dlg->m_tree.GetSelectedPath();
        Check(d, IDC_NAMEFOLDER, false);
        AfxTestHook::Click(d, IDC_SPLIT);
        AfxTestHook::SetText(d, IDC_SPLITSIZE, "230");
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(lib.Get<PFN_DtBackUp>("DtBackUp")(f.con, 0, f.con->RootID()), 0);
    EXPECT_EQ(GetRegData("XML", "BackUp_ConFolder"), CString("1"));
    EXPECT_EQ(GetRegData("XML", "BackUp_CDImage"), CString("1"));
    EXPECT_EQ(GetRegData("XML", "BackUp_ImageSize"), CString("700"));
    char data[MAX_PATH] = "";
    GetDBPath(data, sizeof data);
    EXPECT_EQ(start, data);
    std::string parent = start.back() == '\\' ? start : start + "\\";
    EXPECT_EQ(made, parent + "新規");
    EXPECT_TRUE(fs::is_directory(Lin(made.c_str())));
    const AfxShownRecord* dlg = nullptr;
    for (const AfxShownRecord& r : m_hook->Shown())
        if (r.kind == AfxShownRecord::Dialog && r.dialogId == IDD_BACKUPDEST) dlg = &r;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->caption, "バックアップ作成");
    EXPECT_TRUE(Dirs(m_out).empty());
}

INSTANTIATE_ON_BOTH_ENGINES(SafeKeepTest);
