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
// printed beside them, with the number of files written and the records of
// the documents. The construction has a few photo boxes, photos made
// at run time with Exif dates (one of them with the date stored padded to
// its column's width, as the record classes store it), one reference
// drawing, key photos, photos marked for the submission frequency and
// Japanese titles. Where a standard module writes the standard's
// completion documents, the construction also has them, as the module lays
// them out: one record in every binder with an original file and every
// required item filled (choices from the standard's own lists), delivered
// with the photos, their index and DTDs.
//
//   --title TEXT   every title (photos, drawing, records) reads TEXT; a
//                  text a standard cannot hold is named with its field and
//                  character, nothing is written and the status is 3.
//   --photos-only  the photos alone, even where a module writes the
//                  standard's documents.
//   --no-photo-title
//                  the photos have no title, which every standard requires:
//                  the delivery stops with the message naming the photo.
//   --bare-construction
//                  the construction holds only its name, number, year,
//                  route, address, term, owner and contractor name: the
//                  items its index requires besides are named.
//
// After each delivery the items of the construction information that the
// standard's index requires and the construction does not hold are printed,
// one "construction: " line each, as the input check names them.
//
// Messages the delivery shows are answered by the framework's test hook and
// printed. Exit status 0 when every delivery was written.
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
#include "IndexWriter.h"
#include "ExifJpeg.h"
#include "ModuleSet.h"
#include "Records.h"
#include "RegLayout.h"
#include "SampleDocs.h"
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

// One construction of the standard with its boxes, photos and drawing;
// `title` (UTF-8), when given, is every title; with `noPhotoTitle` the
// photos have none; with `bare` the construction holds only its first items.
void FillConstruction(CDatabase& db, const Standard& s, const fs::path& data, const std::string& title,
                      bool noPhotoTitle, bool bare)
{
    Exec(db, "INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, ?)", {Sjis(u8"見本事業")});
    Exec(db,
         "INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, CAB_RECNO, CON_ACCESS, CON_TEKIYO, [工事名称], [発注年度], "
         "[工事番号], [路線水系名等], [住所1], [工期開始日], [工期終了日], [発注者-大分類], [発注者-中分類], "
         "[発注者-小分類], [発注者コード], [請負者名], [工事分野], [工事業種], [工種1], [工法型式1], [住所コード1], "
         "[工事内容], [請負者コード], [発注者名称], [契約金額], [CORINSバージョン番号], [施設名称], [測地系]) "
         "VALUES (1, 1, 1, 0, ?, ?, '2024', '20240001', ?, ?, '20240401', '20250331', ?, ?, ?, '12345678', ?, "
         "?, ?, ?, ?, '13101', ?, '123456789', ?, '12345000', '6.0', ?, '01')",
         {Sjis(s.applied), Sjis(u8"○○川護岸見本工事"), Sjis(u8"一級河川○○川"), Sjis(u8"東京都千代田区"),
          Sjis(u8"国土交通省"), Sjis(u8"関東地方整備局"), Sjis(u8"○○河川事務所"), Sjis(u8"見本建設株式会社"),
          Sjis(u8"河川"), Sjis(u8"一般土木工事"), Sjis(u8"護岸工"), Sjis(u8"ブロック積"), Sjis(u8"護岸工 延長 120m"),
          Sjis(u8"国土交通省関東地方整備局○○河川事務所"), Sjis(u8"○○川護岸")});
    if (bare)
        Exec(db, "UPDATE CONSTRUCTION SET [工事分野] = NULL, [工事業種] = NULL, [工種1] = NULL, [工法型式1] = NULL, "
                 "[住所コード1] = NULL, [工事内容] = NULL, [請負者コード] = NULL, [発注者名称] = NULL, [契約金額] = NULL, "
                 "[CORINSバージョン番号] = NULL, [施設名称] = NULL, [測地系] = NULL");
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
              Sjis(u8"工事"), Sjis(p.kind), Sjis(p.work), Sjis(p.sort), noPhotoTitle ? std::string() : Sjis(title.empty() ? p.title : title),
              std::string(p.date), Sjis(p.place), dbms::Param::TextOrNull(p.key),
              dbms::Param::TextOrNull(p.frequency), Sjis(std::string(p.title) + u8".JPG")});
        if (p.drawing)
            Exec(db, "INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, DLK_SORT, [写真GUID], [参考図GUID]) VALUES (?, 1, 1, ?, "
                     "'{SAMPLE-D1}')",
                 {n, "{SAMPLE-P" + std::to_string(n) + "}"});
    }
    exifjpeg::Save((data / "drafld0000" / "PLAN0001.JPG").string(), exifjpeg::Encode(400, 300, 99, 80));
    Exec(db,
         "INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, DCB_RECNO, DRA_SORT, DRA_SAVEPATH, [参考図タイトル], "
         "[参考図ファイル日本語名], [参考図GUID]) VALUES (1, 1, 0, 1, ?, ?, ?, '{SAMPLE-D1}')",
         {std::string("%Pic%drafld0000\\PLAN0001.JPG"), Sjis(title.empty() ? std::string(u8"掘削位置図") : title),
          Sjis(u8"掘削位置図.JPG")});
}

// The delivery of every photo into an empty folder; with `documents`, of
// the completion documents beside them, laid out as the standard module
// gives.
bool Deliver(CConstruction* con, const fs::path& out, bool documents)
{
    fs::remove_all(out);
    fs::create_directories(out);
    CArray<long, long&> ids;
    con->GetXmlPic(ids, NULL);
    if (ids.GetSize() == 0) return false;
    CXmlExpJob job(documents ? 0 : 1);
    job.construction = con;
    job.criterion = documents ? (unsigned)pe::DocumentsStandard(con) : (unsigned)con->GetEnterKbn();
    job.jpegQuality = 90;
    job.photoIds = &ids;
    job.exifDate = 1;
    job.LoadDefinitions();
    std::string root = win::ToWindowsPath(out.string());
    strcpy(job.diskRoot, root.c_str());
    strcpy(job.outputRoot, root.c_str());
    int flags[22] = {};
    if (documents)
        for (int& f : flags) f = 1;
    job.SetFolderOn(flags);
    return job.CheckDrive() && job.GetCapacity() && job.PlanDisks() == 1 && job.WriteDisks();
}

bool Wanted(const Standard& s, const std::vector<std::string>& names)
{
    if (names.empty()) return true;
    for (const std::string& n : names)
        if (s.title == n || s.code == n || s.file == n) return true;
    return false;
}

// The text between <tag> and </tag> of the item 値1 == name in a standard's
// definition file, as a number; 0 when it is not there.
int ItemLength(const fs::path& definition, const std::string& name)
{
    std::ifstream in(definition, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    size_t at = text.find(u8"<値1>" + name + u8"</値1>");
    if (at == std::string::npos) return 0;
    size_t end = text.find(u8"</項目情報>", at);
    return atoi(Between(text, u8"値4", at, end == std::string::npos ? text.size() : end).c_str());
}

// What the standard cannot hold of the title: one line per field.
std::vector<std::string> TitleRefusals(const Standard& s, const fs::path& mastSet, const std::string& title)
{
    std::vector<std::string> out;
    // The photo delivery's texts: full-width characters of the national
    // character set, half-width letters, digits and signs.
    const std::string photoRule =
        "ZEN_KANJI|ZEN_HIRA|ZEN_KATA|ZEN_ALPHA|ZEN_NUMBER|ZEN_KIGOU|HAN_ALPHA|HAN_NUMBER|HAN_KIGOU|HAN_HYPHEN";
    for (const char* field : {u8"写真タイトル", u8"参考図タイトル"}) {
        int length = ItemLength(mastSet / s.file, field);
        sample::FieldText f{field, title, photoRule, length > 0 ? length : 127};
        std::string why = sample::Refusal(f);
        if (!why.empty()) out.push_back(why);
    }
    sample::DocModule m = sample::FindDocModule(s.code);
    if (m.family != sample::Family::kNone)
        for (sample::FieldText f : sample::TitleFields(m, mastSet.string())) {
            f.text = title;
            std::string why = sample::Refusal(f);
            if (!why.empty()) out.push_back(why);
        }
    return out;
}

// The construction's completion documents, when a module of the program
// folder writes the standard's: the data tree file and its files.
bool PlantDocuments(const sample::DocModule& m, const fs::path& data, const fs::path& mastSet,
                    const std::string& title)
{
    HMODULE module = ::LoadLibrary(m.file.c_str());
    if (!module) {
        printf("    %s is not in the program folder\n", m.file.c_str());
        return false;
    }
    const fs::path con = data / "documents" / "Dlv00001";
    sample::SampleTexts texts;
    texts.title = win::FromUtf8(title);
    std::vector<std::string> problems;
    bool ok = sample::PlantDocuments(m, module, mastSet.string(), con.string(), "documents\\Dlv00001",
                                     win::ToWindowsPath((con / "Dlv00001.dlv").string()), texts, problems);
    for (const std::string& p : problems) printf("    documents: %s\n", win::ToUtf8(p).c_str());
    ::FreeLibrary(module);
    return ok && problems.empty();
}

size_t FileCount(const fs::path& dir)
{
    size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    std::string title;
    std::vector<std::string> args;
    bool usage = false, photosOnly = false, noPhotoTitle = false, bare = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--photos-only")
            photosOnly = true;
        else if (std::string(argv[i]) == "--no-photo-title")
            noPhotoTitle = true;
        else if (std::string(argv[i]) == "--bare-construction")
            bare = true;
        else if (std::string(argv[i]) != "--title")
            args.push_back(argv[i]);
        else if (i + 1 < argc)
            title = argv[++i];
        else
            usage = true;
    }
    if (args.empty() || usage) {
        fprintf(stderr, "usage: %s [--title TEXT] [--photos-only] [--no-photo-title] [--bare-construction] OUTDIR [STANDARD...]\n", argv[0]);
        return 2;
    }
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path outDir = fs::absolute(args[0]);
    const std::vector<std::string> names(args.begin() + 1, args.end());
    const fs::path programFolder = fs::canonical("/proc/self/exe").parent_path();
    const fs::path mastSet = programFolder / "MastSet";
    std::vector<Standard> standards = ReadStandards(mastSet / "kijyun.xml");
    if (standards.empty()) {
        fprintf(stderr, "no standards list in %s\n", mastSet.c_str());
        return 1;
    }
    // A title a standard cannot hold stops everything before anything is
    // written.
    if (!title.empty()) {
        int refused = 0;
        for (const Standard& s : standards) {
            if (!Wanted(s, names)) continue;
            for (const std::string& why : TitleRefusals(s, mastSet, title)) {
                fprintf(stderr, "%s (%s): %s\n", s.title.c_str(), s.code.c_str(), why.c_str());
                ++refused;
            }
        }
        if (refused) {
            fprintf(stderr, "the title cannot be delivered; nothing was written\n");
            return 3;
        }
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
        if (!Wanted(s, names)) continue;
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
        bool documents = false;
        if (ok) {
            CDBSystem::m_pdb = &db;
            CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 0xF;
            CDBSystem::m_CreateThumb = 1;
            FillConstruction(db, s, data, title, noPhotoTitle, bare);
            CEnterprise ent(1, &db);
            ent.Init(0);
            CConstruction* con = ent.FindByID(1);
            if (con) {
                con->Init(1, 1);
                // The documents of the standard the construction's module
                // writes, when one does.
                sample::DocModule m = sample::FindDocModule((LPCTSTR)con->GetCriterionName());
                documents = !photosOnly && m.family != sample::Family::kNone;
                if (documents) ok = PlantDocuments(m, data, mastSet, title);
                size_t shownBefore = hook.Shown().size();
                ok = ok && Deliver(con, outDir / folderName, documents);
                for (size_t k = shownBefore; k < hook.Shown().size(); ++k)
                    printf("    shown: %s\n", win::ToUtf8(hook.Shown()[k].text).c_str());
                CStringArray missing;
                pe::ConstructionFindings(con->ID(), missing);
                for (int k = 0; k < missing.GetSize(); ++k)
                    printf("    construction: %s\n", win::ToUtf8((LPCTSTR)missing[k]).c_str());
                con->Exit();
            } else {
                ok = false;
            }
            ent.Exit();
            CDBSystem::m_pdb = NULL;
        }
        if (db.IsOpen()) db.Close();
        const fs::path written = outDir / folderName;
        printf("%-16s %s (%s): %zu files%s%s\n", folderName, s.title.c_str(), s.file.c_str(),
               fs::exists(written) ? FileCount(written) : 0, documents ? ", with documents" : ", photos only",
               ok ? "" : "  FAILED");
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
