// bench_transfer: a construction of 10,000 photos (about 200 KB each, made
// here; a tenth linked to drawings), 5 albums and a document folder of 200
// files, on SQLite and on PostgreSQL, page cache warm. Times a backup into
// one empty folder through the backup library's entry (its folder and
// progress dialogs answered by the test hook) beside cp -r and tar -cf of
// the same files, each as it is and as a careful copy (followed by sync -f
// on what it wrote, as the backup syncs what it writes), then a restore
// (through the library's restore entry) into an empty database without
// thumbnails beside tar -xf of that archive, and prints the ratios (goals:
// backup at most 1.5 times the careful cp -r, restore at most 3 times
// tar -xf). Then a restore with thumbnails beside djpeg -scale 1/8 of every
// photo into a folder (reference only, no goal), and a backup split into
// 700 MB folders. PostgreSQL is measured when SUITE_PG_HOST and the other
// SUITE_PG_* settings are set. The work folder lies in TMPDIR (else /tmp).
//
//   bench_transfer [photos]
#include <afxtesthook.h>
#include <afxwin.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "ExifJpeg.h"
#include "HlxFormat.h"
#include "KeyPath.h"
#include "Records.h"
#include "RegLayout.h"
#include "Recset.h"
#include "FolderDlgs.h"
#include "Transfer.h"
#include "TransferDlg.h"
#include "resource.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "dbms_testdb.h"
#include "win/pathmap.h"


namespace fs = std::filesystem;

namespace {

using bench::Now;
using bench::Run;

bool Connect(CDatabase& db, const std::string& connect)
{
    std::string c = connect + ";APP=" PB_APP_NAME;
    if (!db.OpenEx(c.c_str(), CDatabase::noOdbcDialog)) return false;
    CDBSystem::m_pdb = &db;
    CDBSystem::m_connect_id.Empty();
    GetOwnSessionId(&db, CDBSystem::m_connect_id);
    GetSessionLoginName(&db, NULL, CDBSystem::m_connect_name);
    CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 0xF;
    CDBSystem::m_copyMode = 0;
    return true;
}

void SetDataFolder(const char* dsnName, const fs::path& data)
{
    fs::create_directories(data);
    CString dsn = dsnName, role = "Picture", key = "Pic", folder = win::ToWindowsPath(data.string()).c_str();
    RegSetCurDsn(dsn);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
}

// The same picture with a comment of its own, so that every file differs.
std::string Numbered(const std::string& jpeg, int n)
{
    std::string note = "photo " + std::to_string(n);
    std::string segment = "\xFF\xFE";
    segment += (char)((note.size() + 2) >> 8);
    segment += (char)((note.size() + 2) & 0xFF);
    segment += note;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

void Write(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Album(const std::vector<std::string>& guids)
{
    std::string out(hlx::kMagic, 4);
    hlx::PutU16(out, hlx::kMajor);
    hlx::PutU16(out, hlx::kMinor);
    for (uint32_t v : {0u, 1u, 0u, 1u}) hlx::PutU32(out, v);
    out += "PAGE";
    for (uint16_t v : {1, 1, 1}) hlx::PutU16(out, v);
    hlx::PutU32(out, 0);
    out += "CARD";
    hlx::PutU32(out, 0xFFFFFF);
    hlx::PutU32(out, (uint32_t)guids.size());
    for (size_t i = 0; i < guids.size(); ++i) {
        out += "OBJ1";
        hlx::PutU32(out, hlx::kPhoto);
        hlx::PutU32(out, 0);
        out += std::string(32 + 40, '\0');
        out += hlx::EncodeString(guids[i]) + hlx::EncodeString("p.jpg") + hlx::EncodeString("C:\\p.jpg");
        for (int k = 0; k < 4; ++k) hlx::PutU32(out, 0);
        out += hlx::EncodeString("");
        hlx::PutU32(out, (uint32_t)-1);
        out += hlx::EncodeString("");
        hlx::PutU32(out, 3);
    }
    return out;
}

struct Construction {
    long con = 0;
    fs::path docs;
};

// The construction: 10 boxes under the root, the photos spread over them,
// 100 drawings in the root drawing box, a link for every tenth photo, 5
// albums of 20 photos and the document folder. Rows go in by statement,
// files straight into the data folder.
bool Build(CDatabase& db, const fs::path& data, int photos, Construction& out)
{
    CDBSchema schema;
    if (!schema.CreateTables(&db)) return false;
    db.ExecuteSQL("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    CEnterprise ent(1, &db);
    ent.Init(0);
    CConstruction* con = ent.CreateItem("転送工事", NULL, 1);
    if (!con) return false;
    con->Init(1, 1);
    out.con = con->ID();
    std::vector<long> boxes;
    for (int i = 0; i < 10; ++i) {
        CString name;
        name.Format("箱%02d", i);
        CCabinet* b = con->RootCab()->CreateCab(name, 0);
        if (!b) return false;
        boxes.push_back(b->ID());
    }
    long dcb = con->RootDraCab() ? con->RootDraCab()->ID() : 0;
    std::vector<std::string> bases;
    for (int i = 0; i < 20; ++i) bases.push_back(exifjpeg::Encode(1280, 960, i, 95));   // about 200 KB each
    printf("  photo size about %zu KB\n", bases[0].size() / 1024);
    dbms::Stmt st(db.m_hdbc);
    db.BeginTrans();
    char ext[] = ".JPG";
    std::vector<std::string> guids;
    for (int i = 1; i <= photos; ++i) {
        CString path, folder;
        MakePicFileName(path, folder, ext, i);
        Write(win::ToLinuxPath(path), Numbered(bases[i % 20], i));
        CString stored = path;
        CollapseKeyPath(stored);
        char guid[40];
        snprintf(guid, sizeof guid, "00000000-0000-4000-8000-%012d", i);
        guids.push_back(guid);
        CString jpn;
        jpn.Format("写真%05d.jpg", i);
        st.Exec((LPCTSTR)db.TranslateSQL(
                    "INSERT INTO PICTURE (PIC_RECNO, CAB_RECNO, PIC_SORT, CON_RECNO, PIC_SAVEPATH, PIC_LABEL, "
                    "[写真GUID], [写真ファイル日本語名], [写真タイトル], SYS_FLAG) VALUES (?, ?, ?, ?, ?, '[0][3]', ?, ?, ?, "
                    "'000000000000000')"),
                {i, (int)boxes[i % 10], i / 10 + 1, (int)out.con, (LPCTSTR)stored, guid, (LPCTSTR)jpn, (LPCTSTR)jpn});
    }
    char dext[] = ".JPG";
    for (int d = 1; d <= 100; ++d) {
        CString path, folder;
        MakeDraFileName(path, folder, dext, d);
        Write(win::ToLinuxPath(path), Numbered(bases[d % 20], 100000 + d));
        CString stored = path;
        CollapseKeyPath(stored);
        char guid[40];
        snprintf(guid, sizeof guid, "11111111-0000-4000-8000-%012d", d);
        st.Exec((LPCTSTR)db.TranslateSQL("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, DCB_RECNO, DRA_SORT, DRA_SAVEPATH, "
                                         "DRA_LABEL, [参考図GUID], [参考図タイトル]) VALUES (?, ?, ?, ?, ?, '[0][3]', ?, ?)"),
                {d, (int)out.con, (int)dcb, d, (LPCTSTR)stored, guid, "図"});
    }
    int link = 0;
    for (int i = 10; i <= photos; i += 10) {
        char drawing[40];
        snprintf(drawing, sizeof drawing, "11111111-0000-4000-8000-%012d", (i / 10) % 100 + 1);
        ++link;
        st.Exec((LPCTSTR)db.TranslateSQL("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, DLK_SORT, [写真GUID], "
                                         "[参考図GUID]) VALUES (?, ?, 1, ?, ?)"),
                {link, (int)out.con, guids[i - 1].c_str(), drawing});
    }
    char aext[] = ".HLX";
    for (int a = 1; a <= 5; ++a) {
        CString path, folder;
        MakeAlbFileName(path, folder, aext, a);
        std::vector<std::string> shown(guids.begin() + (a - 1) * 20, guids.begin() + a * 20);
        Write(win::ToLinuxPath(path), Album(shown));
        CString stored = path;
        CollapseKeyPath(stored);
        CString name;
        name.Format("アルバム%d", a);
        st.Exec((LPCTSTR)db.TranslateSQL(
                    "INSERT INTO ALBUM (ALB_RECNO, CON_RECNO, ALB_NAME, ALB_FILENAME) VALUES (?, ?, ?, ?)"),
                {a, (int)out.con, (LPCTSTR)name, (LPCTSTR)stored});
    }
    db.CommitTrans();
    CString docs;
    docs.Format("%%pic%%documents\\dlv%05ld", out.con);
    ExpandKeyPath(docs, NULL);
    out.docs = win::ToLinuxPath(docs);
    for (int f = 0; f < 200; ++f)
        Write(out.docs / (f < 100 ? "" : "sub") / ("doc" + std::to_string(f) + ".pdf"), std::string(20000, 'a' + f % 26));
    char tree[32];
    snprintf(tree, sizeof tree, "Dlv%05ld.dlv", out.con);
    Write(out.docs / tree, "<con_number>" + std::to_string(out.con) + "</con_number>\r\n");
    con->Exit();
    ent.Exit();
    return true;
}

double Cpu()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// Writes of earlier steps reach the disk before a step is timed, so that
// no step pays for another's; the page cache stays warm.
double Timed(const std::function<void()>& step)
{
    sync();
    double t0 = Now();
    step();
    return Now() - t0;
}

// The better of two runs of an outside program's step (its output removed
// after each).
double Best(const std::function<void()>& step, const std::function<void()>& clean)
{
    double best = 1e9;
    for (int i = 0; i < 2; ++i) {
        best = std::min(best, Timed(step));
        clean();
    }
    return best;
}

// Every file read once, so that the caches are warm for every contender.
void Warm(const fs::path& dir)
{
    // Every byte read once (tar into /dev/null would skip the contents).
    bench::TimeInto({"/usr/bin/find", dir.string(), "-type", "f", "-exec", "/usr/bin/cat", "{}", "+"}, {}, "/dev/null");
}

// The backup library as the photo programs bind it: by name from the
// program folder.
typedef int (*PFN_DtBackUp)(CConstruction*, int, long);
typedef int (*PFN_DtRestore)(CDBSystem*, long*, long*);
struct Entries {
    HMODULE module = LoadLibrary("SafeKeep.DLL");
    PFN_DtBackUp backUp = module ? (PFN_DtBackUp)GetProcAddress(module, "DtBackUp") : nullptr;
    PFN_DtRestore restore = module ? (PFN_DtRestore)GetProcAddress(module, "DtRestore") : nullptr;
    ~Entries()
    {
        if (module) FreeLibrary(module);
    }
};

// The folder dialog answered with the folder (the tree selects it) and the
// options; the progress dialog left to run until its worker closes it.
void Answer(AfxTestHook& hook, UINT dialog, const fs::path& folder, int split)
{
    std::string win = win::ToWindowsPath(folder.string());
    hook.AnswerDialog(dialog, [win, split](CDialog* d) {
        auto* dlg = static_cast<CDlgFolderBase*>(d);
        if (d->GetDlgItem(IDC_NAMEFOLDER)) d->CheckDlgButton(IDC_NAMEFOLDER, BST_UNCHECKED);
        if (d->GetDlgItem(IDC_SPLIT) && dlg->GetTemplateID() == IDD_BACKUPDEST) {
            d->CheckDlgButton(IDC_SPLIT, split ? BST_CHECKED : BST_UNCHECKED);
            AfxTestHook::SetText(d, IDC_SPLITSIZE, std::to_string(split).c_str());
        }
        dlg->m_tree.SelectPath(win.c_str(), FALSE);
        if (dlg->m_tree.GetSelectedPath().CompareNoCase(win.c_str()) != 0) {
            printf("  the folder tree does not reach %s\n", win.c_str());
            return AfxTestHook::Click(d, IDCANCEL);
        }
        return AfxTestHook::Click(d, IDOK);
    });
    hook.AnswerDialog(IDD_TRANSFER, [](CDialog* d) {
        auto* dlg = static_cast<CDlgTransfer*>(d);
        while (!dlg->IsEnded()) {
            AfxPumpPendingMessages();
            usleep(5000);
        }
        return IDCANCEL;
    });
}

// A backup through DtBackUp into the folder (Disk1, Disk2 ... there); the
// folders used.
int Backup(const Entries& entries, AfxTestHook& hook, CDatabase& db, long conNo, const fs::path& folder, int splitMB,
           int& folders)
{
    CConstruction con(conNo, NULL, NULL, &db);
    con.Init(1, 0);
    fs::create_directories(folder);
    Answer(hook, IDD_BACKUPDEST, folder, splitMB);
    int r = entries.backUp ? entries.backUp(&con, 0, con.RootID()) : 0;
    con.Exit();
    folders = 0;
    while (fs::exists(folder / ("Disk" + std::to_string(folders + 1)))) ++folders;
    return r;
}

// An empty photo database with its data folder, then (timed) a restore of
// the backup in the folder through DtRestore.
int Restore(const Entries& entries, AfxTestHook& hook, const std::string& connect, const char* dsn,
            const fs::path& data, const fs::path& folder, double& seconds)
{
    CDatabase db;
    if (!Connect(db, connect)) return 0;
    CDBSchema schema;
    if (!schema.CreateTables(&db)) return 0;
    SetDataFolder(dsn, data);
    CDBSystem sys(dsn, &db, 1, 0, 0);
    sys.Init();
    hook.AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    Answer(hook, IDD_RESTORESRC, folder, 0);
    long ent = 0, con = 0;
    int r = 0;
    seconds = Timed([&] { r = entries.restore ? entries.restore(&sys, &ent, &con) : 0; });
    // A restore that left rows out would be fast for the wrong reason.
    auto rows = dbms::QueryValue(db.m_hdbc, "SELECT COUNT(*) FROM PICTURE");
    auto links = dbms::QueryValue(db.m_hdbc, "SELECT COUNT(*) FROM DRAFTLINK");
    printf("  restored %s photos, %s links\n", rows ? rows->c_str() : "?", links ? links->c_str() : "?");
    sys.Exit();
    CDBSystem::m_pdb = NULL;
    db.Close();
    return r;
}

void Engine(dbms::Engine engine, const fs::path& root, int photos)
{
    const char* tag = engine == dbms::Engine::SQLite ? "sqlite" : "pg";
    printf("%s:\n", engine == dbms::Engine::SQLite ? "SQLite" : "PostgreSQL");
    fs::path base = root / tag, data = base / "data";
    fs::create_directories(base);
    dbms_testing::TestDatabase source(engine);
    CDatabase db;
    if (!Connect(db, source.Connect())) {
        printf("  cannot connect\n");
        return;
    }
    SetDataFolder("BenchTransfer", data);
    Construction c;
    double t0 = Now();
    if (!Build(db, data, photos, c)) {
        printf("  cannot build the construction\n");
        return;
    }
    printf("  construction of %d photos made in %.1f s\n", photos, Now() - t0);
    Warm(data);

    // Backup, then cp -r and tar -cf of the same files.
    Entries entries;
    if (!entries.backUp || !entries.restore) {
        printf("  the backup library is not in the program folder\n");
        return;
    }
    AfxTestHook hook;
    int folders = 0, r = 0;
    double cpu = Cpu();
    double backup = Timed([&] { r = Backup(entries, hook, db, c.con, base / "backup", 0, folders); });
    double backupCpu = Cpu() - cpu;
    double cp = Best([&] { Run({"/usr/bin/cp", "-r", data.string(), (base / "cp").string()}); },
                     [&] { fs::remove_all(base / "cp"); });
    double tarc = Best([&] { Run({"/usr/bin/tar", "-cf", (base / "data.tar").string(), "-C", data.string(), "."}); },
                       [] {});
    // The careful copies: what they wrote is on the disk when they end, as
    // the backup's is.
    double cpSync = Best(
        [&] {
            Run({"/usr/bin/cp", "-r", data.string(), (base / "cp").string()});
            Run({"/usr/bin/sync", "-f", (base / "cp").string()});
        },
        [&] { fs::remove_all(base / "cp"); });
    double tarcSync = Best(
        [&] {
            Run({"/usr/bin/tar", "-cf", (base / "data.tar").string(), "-C", data.string(), "."});
            Run({"/usr/bin/sync", "-f", (base / "data.tar").string()});
        },
        [] {});
    printf("  backup %.2f s (result %d, cpu %.2f s), cp -r %.2f s, tar -cf %.2f s: backup / cp -r = %.2f, "
           "backup / tar -cf = %.2f\n",
           backup, r, backupCpu, cp, tarc, backup / cp, backup / tarc);
    printf("  careful copies: cp -r + sync -f %.2f s, tar -cf + sync -f %.2f s: backup / (cp -r + sync) = %.2f "
           "(goal <= 1.5), backup / (tar -cf + sync) = %.2f\n",
           cpSync, tarcSync, backup / cpSync, backup / tarcSync);

    // Restore into an empty database without thumbnails, then tar -xf.
    dbms_testing::TestDatabase target(engine);
    CDBSystem::m_CreateThumb = 0;
    double restore = 0;
    cpu = Cpu();
    int rr = Restore(entries, hook, target.Connect(), "BenchRestore", base / "restored", base / "backup", restore);
    double restoreCpu = Cpu() - cpu;
    double tarx = Best(
        [&] {
            fs::create_directories(base / "untar");
            Run({"/usr/bin/tar", "-xf", (base / "data.tar").string(), "-C", (base / "untar").string()});
        },
        [&] { fs::remove_all(base / "untar"); });
    printf("  restore %.2f s (result %d, cpu %.2f s), tar -xf %.2f s: restore / tar -xf = %.2f (goal <= 3)\n", restore,
           rr, restoreCpu, tarx, restore / tarx);
    fs::remove_all(base / "restored");
    fs::remove(base / "data.tar");

    if (getenv("BENCH_NO_EXTRAS")) return;
    // Without goal: thumbnails, and 700 MB folders.
    {
        dbms_testing::TestDatabase thumbs(engine);
        CDBSystem::m_CreateThumb = 1;
        double seconds = 0;
        int rt = Restore(entries, hook, thumbs.Connect(), "BenchThumbs", base / "thumbs", base / "backup", seconds);
        fs::remove_all(base / "thumbs");
        // The photos and drawings: the restore makes a thumbnail of each.
        std::vector<std::string> photos = bench::JpegFiles(data.string());
        sync();
        double djpeg = bench::TimeDjpegThumbnails(photos, (base / "djpeg").string());
        printf("  restore with thumbnails %.2f s (result %d); djpeg -scale 1/8 of the %zu photos and drawings %.2f s: "
               "restore with thumbnails / djpeg = %.2f (reference only)\n",
               seconds, rt, photos.size(), djpeg, djpeg > 0 ? seconds / djpeg : 0.0);
    }
    fs::remove_all(base / "backup");
    Connect(db, source.Connect());
    SetDataFolder("BenchTransfer", data);
    t0 = Now();
    int rs = Backup(entries, hook, db, c.con, base / "split", 700, folders);
    printf("  backup into 700 MB folders %.2f s (result %d, %d folders)\n", Now() - t0, rs, folders);
    fs::remove_all(base / "split");
    CDBSystem::m_pdb = NULL;
    db.Close();
    fs::remove_all(base);
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int photos = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 10000;
    // The folder dialogs list every level of the chosen folder's path, so a
    // crowded temporary folder is timed with the backup and the restore:
    // TMPDIR may name a quieter one.
    const std::string scratch = bench::MakeScratchRoot("transfer");
    if (scratch.empty()) return 1;
    const fs::path root = scratch;
    if (!AfxWinInit()) return 1;
    Engine(dbms::Engine::SQLite, root, photos);
    if (dbms_testing::PgAvailable())
        Engine(dbms::Engine::PostgreSQL, root, photos);
    else
        printf("PostgreSQL: SUITE_PG_HOST is not set, not measured\n");
    fs::remove_all(root);
    return 0;
}
