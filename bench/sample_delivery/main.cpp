// nx-sample-delivery: a sample construction for every standard of the
// standards list, each on a fresh local photo database in a private
// temporary home, delivered photo-only into a folder of its own:
//
//   nx-sample-delivery OUTDIR [STANDARD...]
//
// A STANDARD is named by its title in the list ("一般土木"), its code
// ("LANDOR", every standard of that code) or its definition file
// ("landor.xml"); without one every standard is delivered. Each folder is
// named NN_CODE after the standard's place in the list; the titles are
// printed beside them. The construction has a few photo boxes, photos made
// at run time with Exif dates (one of them with the date stored padded to
// its column's width, as the record classes store it), one reference
// drawing, key photos, photos marked for the submission frequency and
// Japanese titles. Messages the delivery shows are answered by the
// framework's test hook and printed. Exit status 0 when every delivery was
// written.
#include <afxtesthook.h>
#include <afxwin.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DBSchema.h"
#include "DBSystem.h"
#include "ExifJpeg.h"
#include "Records.h"
#include "RegLayout.h"
#include "XmlExpJob.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

struct Standard {
    std::string title, file, code, applied;  // UTF-8
};

// The text between <tag> and </tag> after pos, or empty.
std::string Between(const std::string& text, const std::string& tag, size_t from, size_t to)
{
    size_t a = text.find("<" + tag + ">", from);
    if (a == std::string::npos || a >= to) return std::string();
    a += tag.size() + 2;
    size_t b = text.find("</" + tag + ">", a);
    return b == std::string::npos || b > to ? std::string() : text.substr(a, b - a);
}

// The standards list of the program folder, in its order.
std::vector<Standard> ReadStandards(const fs::path& list)
{
    std::ifstream in(list, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<Standard> out;
    for (size_t at = text.find(u8"<項目情報>"); at != std::string::npos; at = text.find(u8"<項目情報>", at + 1)) {
        size_t end = text.find(u8"</項目情報>", at);
        if (end == std::string::npos) break;
        Standard s{Between(text, u8"値1", at, end), Between(text, u8"値2", at, end), Between(text, u8"値3", at, end),
                   Between(text, u8"値4", at, end)};
        if (!s.title.empty() && !s.applied.empty()) out.push_back(s);
    }
    return out;
}

// UTF-8 source text for the database, which keeps Shift_JIS.
std::string Sjis(const std::string& utf8) { return win::FromUtf8(utf8); }

void Exec(CDatabase& db, const std::string& sql, const dbms::Params& params = {})
{
    dbms::Stmt st(db.m_hdbc);
    st.Exec((LPCTSTR)db.TranslateSQL(sql.c_str()), params);
}

struct SamplePhoto {
    const char* box;       // index into the boxes below
    const char* kind;      // 写真区分
    const char* work;      // 工種
    const char* sort;      // 種別
    const char* title;     // 写真タイトル
    const char* place;     // 撮影箇所
    const char* date;      // 撮影年月日 as stored
    const char* exif;      // the camera's date
    const char* key;       // 代表写真
    const char* frequency; // 提出頻度写真
    bool drawing;          // linked to the reference drawing
};

// Boxes: 1 着工前, 2 施工状況 with 3 掘削工 below it, 4 完成.
const SamplePhoto kPhotos[] = {
    {"1", u8"着工前及び完成写真", u8"道路土工", u8"掘削工", u8"着工前 全景", u8"No.0 起点", "20240405", "2024:04:05 09:12:00", "1", "0", false},
    {"3", u8"施工状況写真", u8"道路土工", u8"掘削工", u8"掘削状況", u8"No.3+10.0 左側", "20240612", "2024:06:12 10:30:15", "0", "1", true},
    // Stored as the record classes store a date: right-aligned in the
    // column's ten characters.
    {"3", u8"施工状況写真", u8"道路土工", u8"掘削工", u8"床掘 完了", u8"No.5 右側", "  20240613", "2024:06:13 14:05:00", "0", "", false},
    {"2", u8"品質管理写真", u8"擁壁工", u8"場所打擁壁工", u8"コンクリート打設状況", "No.8", "20240720", "2024:07:20 11:00:00", "",
     "", false},
    {"4", u8"着工前及び完成写真", u8"道路土工", u8"掘削工", u8"完成 全景", u8"No.0 起点", "20250310", "2025:03:10 15:45:30", "1", "1", false},
};

// One construction of the standard with its boxes, photos and drawing.
void FillConstruction(CDatabase& db, const Standard& s, const fs::path& data)
{
    Exec(db, "INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, ?)", {Sjis(u8"見本事業")});
    Exec(db,
         "INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, CAB_RECNO, CON_ACCESS, CON_TEKIYO, [工事名称], [発注年度], "
         "[工事番号], [路線水系名等], [住所1], [工期開始日], [工期終了日], [発注者-大分類], [発注者-中分類], "
         "[発注者-小分類], [発注者コード], [請負者名]) VALUES (1, 1, 1, 0, ?, ?, '2024', '20240001', ?, ?, "
         "'20240401', '20250331', ?, ?, ?, '12345678', ?)",
         {Sjis(s.applied), Sjis(u8"○○川護岸見本工事"), Sjis(u8"一級河川○○川"), Sjis(u8"東京都千代田区"),
          Sjis(u8"国土交通省"), Sjis(u8"関東地方整備局"), Sjis(u8"○○河川事務所"), Sjis(u8"見本建設株式会社")});
    const char* boxes[][3] = {{"1", "0", u8"○○川護岸見本工事"},
                              {"2", "-1", u8"ごみ箱"},
                              {"3", "1", u8"着工前"},
                              {"4", "1", u8"施工状況"},
                              {"5", "4", u8"掘削工"},
                              {"6", "1", u8"完成"}};
    for (const auto& b : boxes)
        Exec(db, "INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) VALUES (?, ?, ?, 1, ?)",
             {(long)atoi(b[0]), (long)atoi(b[1]), (long)atoi(b[0]), Sjis(b[2])});
    // Box numbers of the photos: 着工前 3, 施工状況 4, 掘削工 5, 完成 6.
    const long boxOf[] = {0, 3, 4, 5, 6};
    fs::create_directories(data / "picfld0000");
    fs::create_directories(data / "drafld0000");
    long n = 0;
    for (const SamplePhoto& p : kPhotos) {
        ++n;
        char name[32];
        snprintf(name, sizeof name, "DSC%05ld.JPG", n);
        exifjpeg::Save((data / "picfld0000" / name).string(), exifjpeg::WithExif(exifjpeg::Encode(320, 240, (int)n, 85),
                                                                                p.exif));
        Exec(db,
             "INSERT INTO PICTURE (PIC_RECNO, CAB_RECNO, PIC_SORT, CON_RECNO, PIC_SAVEPATH, [写真整理フラグ], [写真GUID], "
             "[写真-大分類], [写真区分], [工種], [種別], [写真タイトル], [撮影年月日], [撮影箇所], [代表写真], "
             "[提出頻度写真], [写真ファイル日本語名]) VALUES (?, ?, ?, 1, ?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {n, boxOf[atoi(p.box)], n, "%Pic%picfld0000\\" + std::string(name), "{SAMPLE-P" + std::to_string(n) + "}",
              Sjis(u8"工事"), Sjis(p.kind), Sjis(p.work), Sjis(p.sort), Sjis(p.title), std::string(p.date),
              Sjis(p.place), dbms::Param::TextOrNull(p.key), dbms::Param::TextOrNull(p.frequency),
              Sjis(std::string(p.title) + u8".JPG")});
        if (p.drawing)
            Exec(db, "INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, DLK_SORT, [写真GUID], [参考図GUID]) VALUES (?, 1, 1, ?, "
                     "'{SAMPLE-D1}')",
                 {n, "{SAMPLE-P" + std::to_string(n) + "}"});
    }
    exifjpeg::Save((data / "drafld0000" / "PLAN0001.JPG").string(), exifjpeg::Encode(400, 300, 99, 80));
    Exec(db,
         "INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, DCB_RECNO, DRA_SORT, DRA_SAVEPATH, [参考図タイトル], "
         "[参考図ファイル日本語名], [参考図GUID]) VALUES (1, 1, 0, 1, ?, ?, ?, '{SAMPLE-D1}')",
         {std::string("%Pic%drafld0000\\PLAN0001.JPG"), Sjis(u8"掘削位置図"), Sjis(u8"掘削位置図.JPG")});
}

// The photo-only delivery of every photo into an empty folder.
bool Deliver(CConstruction* con, const fs::path& out)
{
    fs::remove_all(out);
    fs::create_directories(out);
    CArray<long, long&> ids;
    con->GetXmlPic(ids, NULL);
    if (ids.GetSize() == 0) return false;
    CXmlExpJob job(1);
    job.construction = con;
    job.criterion = (unsigned)con->GetEnterKbn();
    job.jpegQuality = 90;
    job.photoIds = &ids;
    job.exifDate = 1;
    job.LoadDefinitions();
    std::string root = win::ToWindowsPath(out.string());
    strcpy(job.diskRoot, root.c_str());
    strcpy(job.outputRoot, root.c_str());
    int flags[22] = {};
    job.SetFolderOn(flags);
    return job.CheckDrive() && job.GetCapacity() && job.PlanDisks() == 1 && job.WriteDisks();
}

bool Wanted(const Standard& s, int argc, char** argv)
{
    if (argc <= 2) return true;
    for (int i = 2; i < argc; ++i)
        if (s.title == argv[i] || s.code == argv[i] || s.file == argv[i]) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUTDIR [STANDARD...]\n", argv[0]);
        return 2;
    }
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path outDir = fs::absolute(argv[1]);
    const fs::path programFolder = fs::canonical("/proc/self/exe").parent_path();
    std::vector<Standard> standards = ReadStandards(programFolder / "MastSet" / "kijyun.xml");
    if (standards.empty()) {
        fprintf(stderr, "no standards list in %s\n", (programFolder / "MastSet").c_str());
        return 1;
    }
    char tmpl[] = "/tmp/nx-sample-delivery.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path home = tmpl;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    fs::create_directories(home / "config");
    if (!AfxWinInit()) return 1;
    AfxTestHook hook;
    fs::create_directories(outDir);

    int failed = 0, done = 0;
    for (size_t i = 0; i < standards.size(); ++i) {
        const Standard& s = standards[i];
        if (!Wanted(s, argc, argv)) continue;
        char folderName[64];
        snprintf(folderName, sizeof folderName, "%02zu_%s", i + 1, s.code.c_str());
        // A fresh database and data folder for each standard.
        const fs::path work = home / folderName, data = work / "data";
        fs::create_directories(data);
        CString dsn = "SampleDelivery", role = "Picture", key = "Pic",
                folder = win::ToWindowsPath(data.string()).c_str();
        folder += "\\";
        RegSetCurDsn(dsn);
        RegSetKeys(role, key);
        RegSetDir(key, folder);
        CDatabase db;
        bool ok = db.OpenEx(dbms::SQLiteConnect((work / "photo.db").string()).c_str(), CDatabase::noOdbcDialog);
        CDBSchema schema;
        ok = ok && schema.CreateTables(&db) == 1;
        if (ok) {
            CDBSystem::m_pdb = &db;
            CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 0xF;
            CDBSystem::m_CreateThumb = 1;
            FillConstruction(db, s, data);
            CEnterprise ent(1, &db);
            ent.Init(0);
            CConstruction* con = ent.FindByID(1);
            if (con) {
                con->Init(1, 1);
                size_t shownBefore = hook.Shown().size();
                ok = Deliver(con, outDir / folderName);
                for (size_t k = shownBefore; k < hook.Shown().size(); ++k)
                    printf("    shown: %s\n", win::ToUtf8(hook.Shown()[k].text).c_str());
                con->Exit();
            } else {
                ok = false;
            }
            ent.Exit();
            CDBSystem::m_pdb = NULL;
        }
        if (db.IsOpen()) db.Close();
        printf("%-16s %s (%s)%s\n", folderName, s.title.c_str(), s.file.c_str(), ok ? "" : "  FAILED");
        ++done;
        if (!ok) ++failed;
    }
    fs::remove_all(home);
    if (done == 0) {
        fprintf(stderr, "no standard of that name\n");
        return 1;
    }
    return failed ? 1 : 0;
}
