// bench_export: a construction of 10,000 photos of about 200 KB (a tenth
// with a reference drawing) in a local photo database, delivered photo-only
// under the general civil standard into an empty folder: planning and
// writing are timed beside `cp -r` of the same files in the same run, and
// the ratio is printed (the goal is at most 1.5). Then, without a goal, the
// same delivery with the shooting date written into each photo's Exif; and
// the delivery read back into a new construction (with thumbnails) beside
// what outside programs take for the same files: cp -r of the delivery's
// photo folder and djpeg -scale 1/8 of every photo and drawing in it (the
// goal is at most 2). When SUITE_PG_HOST and the other SUITE_PG_* settings
// name a PostgreSQL server, the same delivery is also read back into an
// empty database there and timed the same way.
//
//   bench_export [count] [import count]   BENCH_WIDTH, BENCH_HEIGHT change the size
#include <afxtesthook.h>
#include <afxwin.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "ExifJpeg.h"
#include "ImpJob.h"
#include "ImpModel.h"
#include "Records.h"
#include "RegLayout.h"
#include "XmlExpJob.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

using bench::EnvInt;
using bench::Now;
using bench::Run;

void Exec(CDatabase& db, const std::string& sql, const dbms::Params& params = {})
{
    dbms::Stmt st(db.m_hdbc);
    st.Exec((LPCTSTR)db.TranslateSQL(sql.c_str()), params);
}

// The photos' rows: one box, a tenth of the photos linked to a drawing of
// their own. Written in one transaction.
void FillDatabase(CDatabase& db, const std::vector<std::string>& photos, const std::vector<std::string>& drawings)
{
    Exec(db, "INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    Exec(db,
         "INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, CAB_RECNO, CON_ACCESS, CON_TEKIYO, [工事名称], [発注年度], "
         "[工事番号], [住所1], [工期開始日], [工期終了日], [発注者-大分類], [発注者コード], [請負者名]) VALUES (1, 1, 1, 0, "
         "'国土交通省(一般土木)', '提出工事', '2024', '20240001', '東京都千代田区', '20240401', '20250331', '国土交通省', "
         "'12345678', '建設株式会社')");
    Exec(db, "INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) VALUES (1, 0, 1, 1, '提出工事')");
    Exec(db, "INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) VALUES (2, -1, 1, 1, 'ごみ箱')");
    Exec(db, "INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) VALUES (3, 1, 1, 1, '道路土工')");
    db.BeginTrans();
    for (size_t i = 0; i < photos.size(); ++i) {
        long id = (long)i + 1;
        char title[32];
        snprintf(title, sizeof title, "掘削状況%zu", i + 1);
        Exec(db,
             "INSERT INTO PICTURE (PIC_RECNO, CAB_RECNO, PIC_SORT, CON_RECNO, PIC_SAVEPATH, [写真整理フラグ], [写真GUID], "
             "[写真-大分類], [写真区分], [工種], [種別], [写真タイトル], [撮影年月日], [撮影箇所]) "
             "VALUES (?, 3, ?, 1, ?, '0', ?, '工事', '施工状況写真', '道路土工', '掘削工', ?, '20240615', 'No.1')",
             {id, id, "%Pic%picfld0000\\" + photos[i], "{P-" + std::to_string(id) + "}", std::string(title)});
    }
    for (size_t d = 0; d < drawings.size(); ++d) {
        long id = (long)d + 1, photo = (long)(d * 10 + 1);
        Exec(db,
             "INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, DCB_RECNO, DRA_SORT, DRA_SAVEPATH, [参考図タイトル], [参考図GUID]) "
             "VALUES (?, 1, 0, ?, ?, '位置図', ?)",
             {id, id, "%Pic%drafld0000\\" + drawings[d], "{D-" + std::to_string(id) + "}"});
        Exec(db,
             "INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, DLK_SORT, [写真GUID], [参考図GUID]) VALUES (?, 1, 1, ?, ?)",
             {id, "{P-" + std::to_string(photo) + "}", "{D-" + std::to_string(id) + "}"});
    }
    db.CommitTrans();
}

// One photo-only delivery of every photo into an empty folder: planning and
// writing; seconds, or a negative number when it failed.
double Deliver(CConstruction* con, CArray<long, long&>& ids, const fs::path& out, int exifDate)
{
    fs::remove_all(out);
    fs::create_directories(out);
    double t0 = Now();
    CXmlExpJob job(1);
    job.construction = con;
    job.criterion = (unsigned)con->GetEnterKbn();
    job.jpegQuality = 80;
    job.photoIds = &ids;
    job.exifDate = exifDate;
    job.LoadDefinitions();
    std::string root = win::ToWindowsPath(out.string());
    strcpy(job.diskRoot, root.c_str());
    strcpy(job.outputRoot, root.c_str());
    int flags[22] = {};
    job.SetFolderOn(flags);
    if (!job.CheckDrive() || !job.GetCapacity() || job.PlanDisks() != 1) return -1;
    double planned = Now();
    if (!job.WriteDisks()) return -1;
    printf("  planning %.2f s, writing %.2f s\n", planned - t0, Now() - planned);
    return Now() - t0;
}

size_t Files(const fs::path& dir)
{
    size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) ++n;
    return n;
}

double Cpu()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The delivery in `out` read back into a new construction of the database
// (every question answered yes), timed beside its reference: cp -r of the
// delivery's photo folder and djpeg -scale 1/8 of every picture in it,
// measured just before. `mine` picks the photos the read-back wrote. False
// when it failed or wrote another number of photos.
bool ReadBack(const char* engine, CDatabase& db, AfxTestHook& hook, const fs::path& out, const fs::path& ref,
              const fs::path& scratch, int importCount, const char* mine)
{
    sync();
    const double copyRef = bench::Time({"/bin/cp", "-r", (out / "PHOTO").string(), ref.string()});
    const std::vector<std::string> pictures = bench::JpegFiles(ref.string());
    const double djpegRef = bench::TimeDjpegThumbnails(pictures, scratch.string());
    fs::remove_all(ref);
    sync();
    hook.Clear();
    for (int i = 0; i < 8; ++i) hook.AnswerMessageBox(IDYES);
    hook.AnswerDialog(1050, [](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
    CDBSystem::m_pdb = &db;
    CEnterprise ent(1, &db);
    ent.Init(0);
    pe::ImportTarget() = -1;
    std::string photoXml = win::ToWindowsPath((out / "PHOTO" / "PHOTO.XML").string());
    const double cpu0 = Cpu(), t0 = Now();
    auto* job = new CXmlImpJob;
    job->SetUp(0, photoXml.c_str());
    job->business = &ent;
    job->running = 1;
    int read = job->Prepare() && job->Main();
    delete job;
    const double took = Now() - t0, cpu = Cpu() - cpu0;
    std::string n =
        dbms::QueryValue(db.m_hdbc, std::string("SELECT COUNT(*) FROM PICTURE WHERE ") + mine).value_or("0");
    printf("%s: read back %d photos into a new construction: %.2f s (%.1f ms a photo, processor %.2f s), %s photos "
           "written\n",
           engine, importCount, took, took * 1000 / importCount, cpu, n.c_str());
    const double reference = copyRef + djpegRef;
    printf("%s: cp -r of the delivery's photo folder %.2f s, djpeg -scale 1/8 of its %zu pictures %.2f s: "
           "read-back / (cp -r + djpeg) = %.2f%s\n",
           engine, copyRef, pictures.size(), djpegRef, copyRef >= 0 && djpegRef > 0 ? took / reference : 0.0,
           copyRef >= 0 && djpegRef > 0 && took / reference <= 2.0 ? "" : "  (goal: 2 or less)");
    bool ok = read && atoi(n.c_str()) == importCount && copyRef >= 0 && djpegRef > 0;
    if (!ok)
        for (const auto& r : hook.Shown()) printf("  shown: %s\n", r.text.c_str());
    ent.Exit();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int count = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 10000;
    const int importCount = argc > 2 && atoi(argv[2]) > 0 ? std::min(atoi(argv[2]), count) : count;
    const int width = EnvInt("BENCH_WIDTH", 1440), height = EnvInt("BENCH_HEIGHT", 1080);
    char tmpl[] = "/tmp/bench_export.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path root = tmpl, data = root / "data", out = root / "out", ref = root / "reference";
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
    fs::create_directories(root / "config");
    if (!AfxWinInit()) return 1;
    // Every question of the read-back is answered yes.
    AfxTestHook hook;

    printf("making %d photos of %d x %d (a tenth with a drawing)...\n", count, width, height);
    fs::create_directories(data / "picfld0000");
    fs::create_directories(data / "drafld0000");
    const std::string jpeg = exifjpeg::Encode(width, height, 11, 90);
    const std::string drawing = exifjpeg::Encode(640, 480, 5, 80);
    std::vector<std::string> photos, drawings;
    for (int i = 0; i < count; ++i) {
        char name[32], date[32];
        snprintf(name, sizeof name, "IMG_%05d.JPG", i + 1);
        snprintf(date, sizeof date, "2024:%02d:%02d 10:%02d:%02d", i / 28 % 12 + 1, i % 28 + 1, i % 60, i % 53);
        exifjpeg::Save((data / "picfld0000" / name).string(), exifjpeg::WithExif(jpeg, date));
        photos.push_back(name);
        if (i % 10 == 0) {
            snprintf(name, sizeof name, "DRA_%05d.JPG", i / 10 + 1);
            exifjpeg::Save((data / "drafld0000" / name).string(), drawing);
            drawings.push_back(name);
        }
    }
    printf("photo size: %zu bytes\n", (size_t)fs::file_size(data / "picfld0000" / photos[0]));
    CDatabase db;
    if (!bench::OpenPhotoDatabase(db, "BenchExport", data.string(), (root / "bench.db").string())) return 1;
    CDBSystem::m_CreateThumb = 1;
    FillDatabase(db, photos, drawings);

    // cp -r of the photo and drawing folders and the delivery take turns,
    // five times, each after the dirty pages of the last one were written
    // out. The page cache holds the sources.
    Run({"/bin/cp", "-r", data.string(), ref.string()});
    fs::remove_all(ref);
    bool ok = true;
    std::vector<double> cpTimes, deliveryTimes;
    size_t files = 0;
    {
        CEnterprise ent(1, &db);
        ent.Init(0);
        CConstruction* con = ent.FindByID(1);
        if (!con) return 1;
        con->Init(1, 1);
        CArray<long, long&> ids;
        con->GetXmlPic(ids, NULL);
        for (int round = 0; round < 5; ++round) {
            sync();
            double t0 = Now();
            Run({"/bin/cp", "-r", data.string(), ref.string()});
            cpTimes.push_back(Now() - t0);
            printf("  cp -r %.2f s\n", cpTimes.back());
            fs::remove_all(ref);
            fs::remove_all(out);
            sync();
            double took = Deliver(con, ids, out, 0);
            if (took < 0) ok = false;
            else deliveryTimes.push_back(took);
            files = Files(out / "PHOTO");
        }
        // The disk's own load varies from turn to turn: the median of the
        // turns is the figure, the best turn is shown beside it.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        double cpMedian = median(cpTimes), deliveryMedian = median(deliveryTimes);
        double cpBest = *std::min_element(cpTimes.begin(), cpTimes.end());
        double deliveryBest = deliveryTimes.empty() ? 0 : *std::min_element(deliveryTimes.begin(), deliveryTimes.end());
        printf("cp -r of %d photos and %zu drawings: median %.2f s, best %.2f s\n", count, drawings.size(), cpMedian,
               cpBest);
        printf("delivery (planning and writing): median %.2f s, best %.2f s, %zu files; ratio to cp -r: %.2f (best "
               "turns %.2f)%s\n",
               deliveryMedian, deliveryBest, files, deliveryMedian / cpMedian, deliveryBest / cpBest,
               ok && deliveryMedian / cpMedian <= 1.5 ? "" : "  (goal: 1.5 or less)");
        ok = ok && files == (size_t)count + drawings.size() + 2;
        fs::remove_all(root / "out_exif");
        sync();
        const double exif = Deliver(con, ids, root / "out_exif", 1);
        printf("delivery with the shooting date written into each photo's Exif: %.2f s (%.1f ms a photo)\n", exif,
               exif * 1000 / count);
        ok = ok && exif >= 0;
        fs::remove_all(root / "out_exif");
        con->Exit();
        ent.Exit();
    }

    // Read back into a new construction (the delivered one is renamed).
    if (importCount < count) {
        // A delivery of the first photos only.
        CEnterprise ent(1, &db);
        ent.Init(0);
        CConstruction* con = ent.FindByID(1);
        con->Init(1, 1);
        CArray<long, long&> ids;
        for (long i = 1; i <= importCount; ++i) ids.Add(i);
        Deliver(con, ids, out, 0);
        con->Exit();
        ent.Exit();
    }
    Exec(db, "UPDATE CONSTRUCTION SET [工事名称] = '元の工事' WHERE CON_RECNO = 1");
    ok = ReadBack("SQLite", db, hook, out, ref, root / "djpeg", importCount, "CON_RECNO <> 1") && ok;
    CDBSystem::m_pdb = NULL;
    db.Close();

    // The same delivery read back into an empty database on the server, its
    // photos copied into a data folder of its own.
    if (bench::HavePostgres()) {
        bench::TempDatabase pg(dbms::Engine::PostgreSQL, root.string(), "export");
        CDatabase server;
        const int exifMode = CDBSystem::m_ExifDate;
        bool ready = bench::ConnectAsPhotoProgram(server, pg.connect, true);
        CDBSystem::m_ExifDate = exifMode;
        CDBSchema schema;
        ready = ready && schema.CreateTables(&server) == 1;
        if (ready) {
            Exec(server, "INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
            CString dsn = "BenchExport", key = "Pic", folder = win::ToWindowsPath((root / "pgdata").string()).c_str();
            fs::create_directories(root / "pgdata");
            folder += "\\";
            RegSetCurDsn(dsn);
            RegSetDir(key, folder);
            ok = ReadBack("PostgreSQL", server, hook, out, ref, root / "djpeg", importCount, "1 = 1") && ok;
        } else {
            printf("PostgreSQL: the database could not be made\n");
            ok = false;
        }
        CDBSystem::m_pdb = NULL;
        if (server.IsOpen()) server.Close();
    } else {
        printf("PostgreSQL: SUITE_PG_HOST is not set, not measured\n");
    }
    fs::remove_all(root);
    return ok ? 0 : 1;
}
