// Planning and writing deliveries without the wizard: layouts, names, media
// numbers and PHOTO.XML texts, every XML checked by xmllint against the DTD
// beside it.
#include <afxtesthook.h>
#include <afxwin.h>
#include <win/pathmap.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Construction.h"
#include "FSExifToolKit.h"
#include "FolderTables.h"
#include "IndexWriter.h"
#include "ItemTables.h"
#include "KeyPath.h"
#include "PeStrings.h"
#include "RegLayout.h"
#include "StdFile.h"
#include "ModuleSet.h"
#include "NoInpChk.h"
#include "XmlExpJob.h"
#include "fixture.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;
using namespace pet;

namespace {

class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

class Job : public testing::TestWithParam<dbms::Engine> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(GetParam());
        db = std::make_unique<PhotoDb>(GetParam());
        ASSERT_TRUE(db->Ok());
    }
    // Every XML of the output is valid against the DTD beside it.
    void ExpectValid()
    {
        for (const auto& [f, complaint] : XmlLintEach(XmlFiles(out.path))) EXPECT_EQ("", complaint) << f;
    }
    // A job over photos of a construction, set up as the wizard would (the
    // settings given applied) and planned; planResult is what the planning
    // gave.
    std::unique_ptr<CXmlExpJob> Planned(long con, CArray<long, long&>& ids, int photoOnly = 1,
                                        const std::function<void(CXmlExpJob&)>& set = nullptr)
    {
        auto job = MakeJob(db->Open(con), photoOnly, out.Win(), &ids);
        if (set) set(*job);
        int flags[22] = {};
        job->SetFolderOn(flags);
        EXPECT_TRUE(job->CheckDrive() && job->GetCapacity());
        planResult = job->PlanDisks();
        return job;
    }
    int planResult = 0;
    std::string Photo(const std::string& rel) { return Utf8(ReadText(out.path + "/" + rel)); }
    // The texts of the message boxes shown so far, for failure reports.
    std::string Shown()
    {
        std::string all;
        for (const auto& r : hook.Shown()) all += Utf8(r.text) + "\n";
        return all;
    }

    ProgramFolder program;
    ModuleManifest manifest;
    std::unique_ptr<PhotoDb> db;
    TempFolder out{"nxout"};
    AfxTestHook hook;
};

PhotoSpec Spec(const char* title, const char* klass = u8"施工状況写真")
{
    PhotoSpec s;
    s.file = "jpg";
    s.fields = {{u8"写真-大分類", u8"工事"}, {u8"写真区分", klass},         {u8"工種", u8"道路土工"},
                {u8"種別", u8"掘削工"},      {u8"写真タイトル", title},      {u8"撮影年月日", "20240615"},
                {u8"撮影箇所", u8"No.1"}};
    return s;
}

}  // namespace

TEST_P(Job, PhotoOnlyDeliveryOfTheGeneralCivilStandard)
{
    long con = db->Construction(0);
    long box = db->Box(con, db->RootBox(con), u8"道路土工");
    PhotoSpec key = Spec(u8"掘削状況");
    key.fields[u8"代表写真"] = "1";
    long p1 = db->Photo(con, box, key);
    // The record classes keep a date right-aligned in its ten characters.
    PhotoSpec padded = Spec(u8"完了 & <確認>");
    padded.fields[u8"撮影年月日"] = "  20240616";
    padded.fields[u8"提出頻度写真"] = "1";
    long p2 = db->Photo(con, box, padded);
    long d = db->Drawing(con, u8"位置図", "jpg", u8"位置図.jpg");
    db->Link(con, p1, d);
    db->Link(con, p2, d);
    CConstruction* c = db->Open(con);
    ASSERT_NE(nullptr, c);
    CArray<long, long&> ids;
    ids.Add(p1);
    ids.Add(p2);
    auto job = MakeJob(c, 1, out.Win(), &ids);
    int flags[22] = {};
    job->SetFolderOn(flags);
    ASSERT_TRUE(job->CheckDrive());
    ASSERT_TRUE(job->GetCapacity());
    ASSERT_EQ(1, job->PlanDisks());
    ASSERT_EQ(1, job->disks.GetSize());
    ASSERT_EQ(1, job->WriteDisks());
    EXPECT_EQ((std::vector<std::string>{"PHOTO/DRA/D0000001.JPG", "PHOTO/PHOTO.XML", "PHOTO/PHOTO05.DTD",
                                        "PHOTO/PIC/P0000001.JPG", "PHOTO/PIC/P0000002.JPG"}),
              Tree(out.path));
    ExpectValid();
    // The check itself finds a missing required element.
    std::string broken = Cp932(Utf8(ReadText(out.path + "/PHOTO/PHOTO.XML")));
    size_t at = broken.find(Cp932(u8"<メディア番号>"));
    broken.erase(at, broken.find('\n', at) - at);
    WriteText(out.path + "/PHOTO/BROKEN.XML", broken);
    EXPECT_NE("", XmlLint(out.path + "/PHOTO/BROKEN.XML"));
    // Checked together with valid files, the broken one alone is named.
    std::map<std::string, std::string> each = XmlLintEach(XmlFiles(out.path));
    ASSERT_EQ(2u, each.size());
    EXPECT_EQ("", each[out.path + "/PHOTO/PHOTO.XML"]);
    EXPECT_NE("", each[out.path + "/PHOTO/BROKEN.XML"]);
    fs::remove(out.path + "/PHOTO/BROKEN.XML");
    std::string xml = Photo("PHOTO/PHOTO.XML");
    if (getenv("PET_SHOW")) printf("%s\n", xml.c_str());
    EXPECT_NE(std::string::npos, xml.find(u8"<写真タイトル>完了 &amp; &lt;確認&gt;</写真タイトル>")) << xml;
    EXPECT_NE(std::string::npos, xml.find(u8"<撮影年月日>2024-06-15</撮影年月日>"));
    EXPECT_NE(std::string::npos, xml.find(u8"<撮影年月日>2024-06-16</撮影年月日>")) << xml;
    EXPECT_NE(std::string::npos, xml.find(u8"<メディア番号>1</メディア番号>"));
    // Both photos name the one drawing file.
    size_t first = xml.find("D0000001.JPG"), second = xml.find("D0000001.JPG", first + 1);
    EXPECT_NE(std::string::npos, second);
    // The 2008 edition's layout: the key-photo elements for each photo, in
    // order after the shooting data, from the photo's own fields; no
    // construction, software, media reserve or MIME elements.
    size_t shot = xml.find(u8"</撮影情報>"), keyAt = xml.find(u8"<代表写真>1</代表写真>"),
           freq = xml.find(u8"<提出頻度写真>0</提出頻度写真>");
    EXPECT_TRUE(shot < keyAt && keyAt < freq && freq != std::string::npos) << xml;
    size_t keyAt2 = xml.find(u8"<代表写真>0</代表写真>", keyAt + 1),
           freq2 = xml.find(u8"<提出頻度写真>1</提出頻度写真>", freq + 1);
    EXPECT_TRUE(keyAt2 < freq2 && freq2 != std::string::npos) << xml;
    for (const char* absent : {u8"<工事情報>", u8"<ソフトウェア情報>", u8"<媒体情報予備>", "MIME", u8"<その他>"})
        EXPECT_EQ(std::string::npos, xml.find(absent)) << absent;
}

// A photo without an item its layout requires cannot be delivered: the
// shooting date under the 2008 edition, the title under every standard.
// Planning names the photo (its box, its title or registered file) and
// stops before a file is written, leaving the plan to be corrected.
TEST_P(Job, PhotoWithoutARequiredItemStopsTheDelivery)
{
    struct {
        const char* emptied;
        const char* title;
        std::vector<const char*> named;
    } cases[] = {
        {u8"撮影年月日", u8"日付なし写真", {u8"日付なし写真", u8"撮影年月日"}},
        {u8"写真タイトル", "", {u8"写真タイトルが入力されていません", u8"題名なし.JPG", u8"道路土工"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emptied);
        hook.Clear();
        long con = db->Construction(0);
        long box = db->Box(con, db->RootBox(con), u8"道路土工");
        long whole = db->Photo(con, box, Spec(u8"掘削状況"));
        PhotoSpec lacking = Spec(c.title);
        lacking.fields[u8"写真ファイル日本語名"] = u8"題名なし.JPG";
        if (*c.title) lacking.fields.erase(c.emptied);
        long bare = db->Photo(con, box, lacking);
        CArray<long, long&> ids;
        ids.Add(whole);
        ids.Add(bare);
        auto job = Planned(con, ids);
        EXPECT_NE(1, planResult);
        EXPECT_TRUE(job->planNeedsCorrection);
        for (const char* n : c.named) EXPECT_NE(std::string::npos, Shown().find(n)) << n << "\n" << Shown();
        EXPECT_TRUE(Tree(out.path).empty());
    }
}

// Dates are written YYYY-MM-DD whatever blanks the stored value carries;
// what is no date stays as it is.
TEST(DeliveryDates, DashedFromEveryStoredForm)
{
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {{"20010609", "2001-06-09"}, {"  20010609", "2001-06-09"}, {"20010609  ", "2001-06-09"},
                 {"2001-06-09", "2001-06-09"}, {"2001/06/09", "2001-06-09"}, {"", ""},
                 {"  2001069", "2001069"},     {"2001-0609x", "2001-0609x"}};
    for (const auto& c : cases) EXPECT_STREQ(c.written, (LPCTSTR)pe::DashedDate(c.stored)) << "[" << c.stored << "]";
}

// The construction block of the grouped layout (the older photo DTD's)
// writes the work period as YYYY-MM-DD too (the construction keeps it as
// YYYYMMDD in eight characters, so it carries no padding; the forms are the
// table above's).
TEST_P(Job, WorkPeriodOfTheConstructionBlockIsDashed)
{
    long con = db->Construction(6);
    db->SetConstructionField(con, u8"工期開始日", "20240401");
    db->SetConstructionField(con, u8"工期終了日", "20250331");
    std::vector<long> photo = {db->Photo(con, db->Box(con, db->RootBox(con), u8"道路土工"), Spec(u8"掘削状況"))};
    CArray<long, long&> ids;
    ids.Add(photo[0]);
    auto job = Planned(con, ids, 1, DeclareOlderPhotoDtd);
    ASSERT_EQ(1, planResult) << Shown();
    ASSERT_EQ(1, job->WriteDisks()) << Shown();
    std::string xml = Photo("PHOTO/PHOTO.XML");
    EXPECT_NE(std::string::npos, xml.find(u8"<工期開始日>2024-04-01</工期開始日>")) << xml;
    EXPECT_NE(std::string::npos, xml.find(u8"<工期終了日>2025-03-31</工期終了日>")) << xml;
    ExpectValid();
}

// The section tables of PHOTO.XML: titles from the library's strings, the
// counts its writer loops over, and the element names of each group, group
// after group, in the order the file holds them.
TEST(PhotoXmlItems, TitlesCountsAndGroupNames)
{
    const struct {
        CXmlItemTableBase* table;
        const char* title;
    } titles[] = {{&g_basicInfoItems, "基礎情報"},
                  {&g_softwareInfoItems, "ソフトウェア情報"},
                  {&g_photoInfoItems, "写真情報"},
                  {&g_constructionInfoItems, "工事情報"}};
    for (const auto& t : titles) EXPECT_STREQ(t.title, (LPCTSTR)t.table->GetTitle());
    EXPECT_EQ(35, g_photoInfoItems.GetItemCount());
    EXPECT_EQ(15, g_constructionInfoItems.GetItemCount());
    EXPECT_EQ(9, g_basicInfoItems.GetOldItemCount());

    const struct {
        int group, size;
        const char *first, *last;
    } photo[] = {{0, 6, "シリアル番号", "写真ファイル情報予備"}, {1, 7, "写真-大分類", "工種区分予備"},
                 {2, 5, "参考図ファイル名", "付加情報予備"},      {3, 3, "撮影箇所", "撮影情報予備"},
                 {4, 2, "施工管理値", "施工管理値予備"},          {5, 1, "状況説明予備", "状況説明予備"},
                 {6, 2, "請負者説明文", "写真情報予備"}},
      construction[] = {{0, 7, "発注年度", "工期終了日"}, {1, 4, "発注者-大分類", "発注者コード"},
                        {2, 2, "請負者名", "請負者コード"}, {3, 1, "請負者備考", "請負者備考"}};
    // Each group's size and its first and last names; the sizes' sum.
    auto groups = [](auto& table, const auto& expected) {
        int sum = 0;
        for (const auto& g : expected) {
            EXPECT_EQ(g.size, table.GetGroupSize(g.group)) << g.group;
            if (table.GetGroupSize(g.group) != g.size) continue;
            EXPECT_STREQ(g.first, table.GetGroupItems(g.group)[0]) << g.group;
            EXPECT_STREQ(g.last, table.GetGroupItems(g.group)[g.size - 1]) << g.group;
            sum += g.size;
        }
        return sum;
    };
    EXPECT_EQ(26, groups(g_photoInfoItems, photo));
    EXPECT_EQ(7, g_photoInfoItems.GetGroupCount());
    EXPECT_EQ(14, groups(g_constructionInfoItems, construction));
    EXPECT_EQ(4, g_constructionInfoItems.GetGroupCount());
    // Beyond the groups: nothing.
    EXPECT_EQ(0, g_photoInfoItems.GetGroupSize(7));
    EXPECT_EQ(nullptr, g_constructionInfoItems.GetGroupItems(-1));
    // The 1999 format's lists at their ends.
    EXPECT_STREQ("シリアル番号", g_photoInfoItems.GetItemName(0));
    EXPECT_STREQ("参考図3-MIME", g_photoInfoItems.GetItemName(34));
    EXPECT_STREQ("", g_photoInfoItems.GetItemName(35));
    EXPECT_STREQ("請負者備考", g_constructionInfoItems.GetItemName(14));
    EXPECT_STREQ("ソフトメーカ用TAG", g_basicInfoItems.GetOldItemName(8));
}

// The definition lists come from the construction information library for
// the standard loaded last, and replace what the tables held.
TEST_P(Job, ItemTablesTakeTheStandardsDefinitionLists)
{
    g_basicInfoItems.m_names.Add("古い項目");
    g_softwareInfoItems.m_names.Add("古い項目");
    long con = db->Construction(0);
    CArray<long, long&> ids;
    auto job = MakeJob(db->Open(con), 1, out.Win(), &ids);
    job->LoadDefinitions();
    ASSERT_GT(g_basicInfoItems.m_header.GetSize(), 0);
    EXPECT_EQ(0, g_basicInfoItems.m_header[0].Find("?xml"));
    ASSERT_GT(g_basicInfoItems.GetItemCount(), 0);
    EXPECT_EQ(g_basicInfoItems.m_names.GetSize(), g_basicInfoItems.m_data.GetSize());
    for (const CStringArray* names : {&g_basicInfoItems.m_names, &g_softwareInfoItems.m_names})
        for (int i = 0; i < names->GetSize(); ++i) EXPECT_STRNE("古い項目", (LPCTSTR)names->GetAt(i));
    EXPECT_EQ(g_softwareInfoItems.m_names.GetSize(), g_softwareInfoItems.m_data.GetSize());
}

// A photo or a drawing registered from a removable disk (its stored path
// outside the data folder) is asked for by the name of its medium, read
// from the record's media fields; without the disk the planning stops.
TEST_P(Job, AFileOnRemovableMediaIsAskedForByItsMediumsName)
{
    // The request for a disk is the program's error report: shown as a
    // message box, as the application shows it.
    AFX_REPORT_ERROR_HOOK old = AfxSetReportErrorHook([](LPCTSTR text, UINT type) { return AfxMessageBox(text, type); });
    struct Restore {
        AFX_REPORT_ERROR_HOOK old;
        ~Restore() { AfxSetReportErrorHook(old); }
    } restore{old};
    for (bool drawing : {false, true}) {
        SCOPED_TRACE(drawing ? "drawing" : "photo");
        long con = db->Construction(0, drawing ? u8"参考図の工事" : u8"写真の工事");
        long box = db->Box(con, db->RootBox(con), u8"道路土工");
        PhotoSpec spec = Spec(u8"CDの写真");
        if (!drawing) {
            spec.file.clear();
            spec.storedPath = "E:\\PHOTO\\IMG0001.JPG";
            spec.fields[u8"PIC_MEDIA"] = u8"写真ディスク";
            spec.fields[u8"PIC_LABEL"] = "[1A2B3C4D][2]";
        }
        long photo = db->Photo(con, box, spec);
        if (drawing) {
            long d = db->Drawing(con, u8"平面図");
            db->Link(con, photo, d);
            db->Exec((u8"UPDATE DRAFT SET DRA_SAVEPATH = 'E:\\DRA\\PLAN.JPG', DRA_MEDIA = '参考図ディスク', "
                      u8"DRA_LABEL = '[1A2B3C4D][5]' WHERE DRA_RECNO = " + std::to_string(d))
                         .c_str());
        }
        CArray<long, long&> ids;
        ids.Add(photo);
        hook.AnswerMessageBox(IDCANCEL, Cp932(u8"を挿入してください").c_str());
        auto job = Planned(con, ids);
        EXPECT_NE(1, planResult);
        const char* asked = drawing ? u8"ＣＤ－ＲＯＭ 『参考図ディスク』 を挿入してください" : u8"リムーバブルメディア 『写真ディスク』 を挿入してください";
        EXPECT_NE(std::string::npos, Shown().find(asked)) << Shown();
        EXPECT_TRUE(Tree(out.path).empty());
    }
}

INSTANTIATE_ON_BOTH_ENGINES(Job);


TEST_P(Job, EveryStandardWritesValidXmlWithAndWithoutDocuments)
{
    // Each delivery is kept in a folder named after its case, and every XML
    // of them checked in one xmllint run at the end.
    TempFolder kept("nxkept");
    for (int standard = 0; standard <= 12; ++standard) {
        for (int photoOnly : {1, 0}) {
            SCOPED_TRACE("standard " + std::to_string(standard) + (photoOnly ? " photos" : " documents"));
            EmptyFolder(out.path);
            manifest.Reset(StandardCode(standard));
            long con = db->Construction(standard, (std::string(u8"工事") + std::to_string(standard * 2 + photoOnly)).c_str());
            long box = db->Box(con, db->RootBox(con), u8"道路土工");
            long p1 = db->Photo(con, box, Spec(u8"掘削状況"));
            long p2 = db->Photo(con, box, Spec(u8"完了"));
            long d = db->Drawing(con, u8"位置図");
            db->Link(con, p1, d);
            CConstruction* c = db->Open(con);
            ASSERT_NE(nullptr, c);
            ASSERT_EQ(standard, c->GetEnterKbn());
            CArray<long, long&> ids;
            ids.Add(p1);
            ids.Add(p2);
            auto job = MakeJob(c, photoOnly, out.Win(), &ids);
            job->module.SetCriterion(c->GetCriterionName());
            int flags[22];
            for (int& f : flags) f = 1;
            job->SetFolderOn(flags);
            if (!photoOnly) DocumentsFor(manifest, *job);
            ASSERT_TRUE(job->CheckDrive());
            ASSERT_TRUE(job->GetCapacity());
            ASSERT_EQ(1, job->PlanDisks()) << Shown();
            ASSERT_EQ(1, job->WriteDisks()) << Shown();
            std::vector<std::string> xmls = XmlFiles(out.path);
            if (getenv("PET_SHOW"))
                for (auto& f : Tree(out.path)) printf("%d/%d %s\n", standard, photoOnly, f.c_str());
            // The building-repair photo layout carries no XML at all.
            EXPECT_EQ(standard == 7 && photoOnly, xmls.empty());
            fs::rename(out.path, kept.path + "/standard" + std::to_string(standard) +
                                     (photoOnly ? "-photos" : "-documents"));
            fs::create_directories(out.path);
        }
    }
    for (const auto& [f, complaint] : XmlLintEach(XmlFiles(kept.path))) EXPECT_EQ("", complaint) << f;
}

// The documents a data tree names outside the construction's folder (a
// full path elsewhere, a ".." step, a link out, a FIFO) are named before the
// delivery is planned: stopping there plans nothing; going on leaves them
// out, and nothing of them reaches the delivery.
TEST_P(Job, DocumentsOutsideTheConstructionAreNamedAndLeftOut)
{
    TempFolder outside("nxoutside");
    WriteText(outside.path + "/secret.pdf", "%PDF-1.4 SECRET");
    for (int stop : {1, 0}) {
        SCOPED_TRACE(stop ? "stopped" : "went on");
        hook.Clear();
        EmptyFolder(out.path);
        manifest.Reset(StandardCode(0));
        long con = db->Construction(0, stop ? u8"外止" : u8"外続");
        CConstruction* c = db->Open(con);
        ASSERT_NE(nullptr, c);
        auto job = MakeJob(c, 0, out.Win(), NULL);
        job->module.SetCriterion(c->GetCriterionName());
        int flags[22] = {};
        flags[2] = 1;
        job->SetFolderOn(flags);
        DocumentsFor(manifest, *job, 2);
        char data[MAX_PATH * 2] = "";
        ASSERT_TRUE(GetDBPath(data, sizeof data));
        char own[32];
        snprintf(own, sizeof own, "/documents/Dlv%05ld", con);
        const std::string folder = win::ToLinuxPath(data) + own;
        ASSERT_EQ(0, symlink((outside.path + "/secret.pdf").c_str(), (folder + "/link_out.pdf").c_str()));
        ASSERT_EQ(0, mkfifo((folder + "/fifo.pdf").c_str(), 0600));
        // The document that stays spans many clusters: the plan counts it by
        // its own size, whatever was left out beside it.
        CString kindName = pe::KindName(job->module.m_strCriterion, 2), upperName = kindName;
        upperName.MakeUpper();
        const std::string keptFile = folder + "/" + (LPCTSTR)upperName + "/" + (LPCTSTR)kindName + ".pdf";
        WriteText(keptFile, "%PDF-1.4 " + std::string(100000, 'k'));
        // As the module names them (the suite's path form; the ".." step as
        // a data tree's "..\\" joined to the data folder leaves it).
        const std::vector<std::string> refused = {
            win::ToWindowsPath(outside.path + "/secret.pdf"), win::ToWindowsPath(folder) + "\\..\\..\\secret.pdf",
            win::ToWindowsPath(folder + "/link_out.pdf"), win::ToWindowsPath(folder + "/fifo.pdf")};
        CString kind = pe::KindName(job->module.m_strCriterion, 2);
        const pe::FolderRow& row = pe::Row(0, 2);
        for (size_t i = 0; i < refused.size(); ++i)
            std::ofstream(manifest.dir.path + "/" + (LPCTSTR)kind + ".lst", std::ios::app)
                << refused[i] << "|" << (*row.sub ? std::string(row.sub) + "\\" : "") << (LPCTSTR)kind << "000"
                << i + 2 << ".PDF\n";
        // The question is the library's message dialog (template 1000): its
        // texts are read, and はい stops, 継続 goes on.
        std::string shown;
        hook.AnswerDialog(1000, [&](CDialog* dlg) {
            for (CWnd* w = dlg->GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
                CString text;
                w->GetWindowText(text);
                shown += std::string((LPCTSTR)text) + "\n";
            }
            return stop ? IDOK : IDCANCEL;
        });
        ASSERT_TRUE(job->CheckDrive() && job->GetCapacity());
        EXPECT_EQ(stop ? -1 : 1, job->PlanDisks()) << Shown();
        EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
        EXPECT_NE(std::string::npos, shown.find("工事のフォルダの外を指している")) << Utf8(shown);
        for (const std::string& r : refused) EXPECT_NE(std::string::npos, shown.find(r)) << r;
        for (const char* reason : {"フォルダの外を指しています", "「.」や「..」でフォルダの外を指しています",
                                   "フォルダの外へのリンクです", "通常のファイルではありません"})
            EXPECT_NE(std::string::npos, shown.find(reason)) << reason;
        if (stop) continue;
        EXPECT_EQ(job->Clusters((long long)fs::file_size(keptFile)), job->kindClusters[2]);
        ASSERT_EQ(1, job->WriteDisks()) << Shown();
        int pdfs = 0;
        for (const std::string& f : Tree(out.path)) {
            if (f.size() < 4 || f.compare(f.size() - 4, 4, ".PDF") != 0) continue;
            ++pdfs;
            EXPECT_EQ(std::string::npos, ReadText(out.path + "/" + f).find("SECRET")) << f;
        }
        EXPECT_EQ(1, pdfs) << "only the document inside the construction's folder";
    }
}

namespace {

// Photos of one box with a JPEG each, in the order given.
std::vector<long> Photos(PhotoDb& db, long con, int count, int w = 64, int h = 48)
{
    long box = db.Box(con, db.RootBox(con), u8"道路土工");
    std::vector<long> ids;
    for (int i = 0; i < count; ++i) {
        PhotoSpec s = Spec((u8"写真" + std::to_string(i + 1)).c_str());
        s.width = w;
        s.height = h;
        ids.push_back(db.Photo(con, box, s));
    }
    return ids;
}

CArray<long, long&>* IdList(const std::vector<long>& ids, CArray<long, long&>& list)
{
    for (long id : ids) list.Add(id);
    return &list;
}

void Add(CArray<long, long&>& list, long id) { list.Add(id); }

}  // namespace

TEST_P(Job, SplitDisksCarryTheirOwnMediaNumbers)
{
    long con = db->Construction(0, u8"分割工事");
    CArray<long, long&> ids;
    IdList(Photos(*db, con, 3, 320, 240), ids);
    auto job = Planned(con, ids);
    ASSERT_EQ(1, planResult);
    // A disk that holds the texts and one photo, not two.
    CDiskPlan* all = static_cast<CDiskPlan*>(job->disks[0]);
    long long onePhoto = all->photoClusters / 3;
    job->splitClusters = 1;
    job->diskCapacity = (int)(all->NeededClusters() - all->photoClusters + onePhoto + 1);
    job->firstMediaNumber = 4;
    job->firstPhotoSerial = 1;  // planning numbers the photos from here
    ASSERT_EQ(1, job->PlanDisks());
    ASSERT_EQ(3, job->disks.GetSize());
    ASSERT_EQ(1, job->WriteDisks()) << Shown();
    EXPECT_EQ((std::vector<std::string>{"DISK4/PHOTO/PHOTO.XML", "DISK4/PHOTO/PHOTO05.DTD", "DISK4/PHOTO/PIC/P0000001.JPG",
                                        "DISK5/PHOTO/PHOTO.XML", "DISK5/PHOTO/PHOTO05.DTD", "DISK5/PHOTO/PIC/P0000002.JPG",
                                        "DISK6/PHOTO/PHOTO.XML", "DISK6/PHOTO/PHOTO05.DTD", "DISK6/PHOTO/PIC/P0000003.JPG"}),
              Tree(out.path));
    ExpectValid();
    for (int d : {4, 5, 6}) {
        std::string xml = Photo("DISK" + std::to_string(d) + "/PHOTO/PHOTO.XML");
        EXPECT_NE(std::string::npos, xml.find(u8"<メディア番号>" + std::to_string(d) + u8"</メディア番号>")) << d;
    }
}

TEST_P(Job, OldFormatLeavesTiffOutAndKeepsFileNames)
{
    long con = db->Construction(0, u8"旧形式工事");
    long box = db->Box(con, db->RootBox(con), u8"道路土工");
    CArray<long, long&> ids;
    PhotoSpec jpg = Spec(u8"掘削"), tif = Spec(u8"図面");
    tif.file = "tif";
    Add(ids, db->Photo(con, box, jpg));  // PIC1.jpg
    Add(ids, db->Photo(con, box, tif));
    hook.AnswerMessageBox(IDOK, "TIFF形式の写真または参考図 1枚が出力されません");
    auto job = Planned(con, ids, 1, [](CXmlExpJob& j) { j.oldFormat = 1; });
    ASSERT_EQ(1, planResult) << Shown();
    ASSERT_EQ(1, job->WriteDisks()) << Shown();
    EXPECT_EQ((std::vector<std::string>{"PHOTO/PHOTO.DTD", "PHOTO/PHOTO.XML", "PHOTO/PIC/PIC1.JPG"}), Tree(out.path));
    ExpectValid();
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
}

TEST_P(Job, ExifDateGoesIntoTheDeliveredFileAndItsTime)
{
    long con = db->Construction(0, u8"日付工事");
    long box = db->Box(con, db->RootBox(con), u8"道路土工");
    std::string source = db->PicFolder() + "/picfld0000/EXIF.JPG";
    WriteJpeg(source, 64, 48);
    ASSERT_TRUE(FSExifToolKit::FSSetDateTimeOriginal(win::ToWindowsPath(source).c_str(), "2001:01:01 10:20:30"));
    PhotoSpec s = Spec(u8"日付");
    s.file = "";
    s.storedPath = "%Pic%picfld0000\\EXIF.JPG";
    CArray<long, long&> ids;
    Add(ids, db->Photo(con, box, s));
    auto job = Planned(con, ids, 1, [](CXmlExpJob& j) { j.exifDate = 1; });
    ASSERT_EQ(1, planResult);
    ASSERT_EQ(1, job->WriteDisks()) << Shown();
    std::string delivered = out.path + "/PHOTO/PIC/P0000001.JPG";
    char text[32] = "";
    ASSERT_TRUE(FSExifToolKit::FSGetDateTimeOriginal(win::ToWindowsPath(delivered).c_str(), text));
    EXPECT_STREQ("2024:06:15 10:20:30", text);
    struct tm t = {};
    t.tm_year = 124;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 10;
    t.tm_min = 20;
    t.tm_sec = 30;
    t.tm_isdst = -1;
    struct stat st;
    ASSERT_EQ(0, stat(delivered.c_str(), &st));
    EXPECT_EQ(mktime(&t), st.st_mtime);
    // The source keeps its own date.
    ASSERT_TRUE(FSExifToolKit::FSGetDateTimeOriginal(win::ToWindowsPath(source).c_str(), text));
    EXPECT_STREQ("2001:01:01 10:20:30", text);
}

TEST_P(Job, EarlierDeliveryGoesToTheTrashOnlyWhenTheUserAgrees)
{
    long con = db->Construction(0, u8"再提出工事");
    CArray<long, long&> ids;
    IdList(Photos(*db, con, 1), ids);
    // An earlier delivery: its index and a file of it.
    WriteText(out.path + "/PHOTO/PHOTO.XML", "old");
    WriteText(out.path + "/PHOTO/OLD.XML", "old");
    WriteText(out.path + "/DISK10/PHOTO/PHOTO.XML", "old");
    WriteText(out.path + "/KEEP/note.txt", "mine");
    auto job = Planned(con, ids);
    ASSERT_EQ(1, planResult);
    hook.AnswerMessageBox(IDCANCEL, "既存のデータを削除後");
    EXPECT_EQ(0, job->WriteDisks());
    EXPECT_TRUE(fs::exists(out.path + "/PHOTO/OLD.XML"));
    hook.AnswerMessageBox(IDOK, "既存のデータを削除後");
    hook.AnswerMessageBox(IDOK, "既存のデータを削除後");  // the first disk folder asks again
    ASSERT_EQ(1, job->WriteDisks()) << Shown();
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
    EXPECT_FALSE(fs::exists(out.path + "/PHOTO/OLD.XML"));
    EXPECT_FALSE(fs::exists(out.path + "/DISK10"));
    EXPECT_TRUE(fs::exists(out.path + "/KEEP/note.txt"));
    EXPECT_TRUE(fs::exists(out.path + "/PHOTO/PHOTO.XML"));
}

// Clearing an earlier delivery takes only what a delivery of ours wrote:
// its names exactly, beside its own index. A user's folders and files that
// share a name in another case, a disk folder without a delivery, and
// everything in a folder that holds no delivery stay.
TEST_P(Job, ClearingAnEarlierDeliveryLeavesTheUsersFoldersAlone)
{
    long con = db->Construction(0, u8"再提出工事");
    CArray<long, long&> ids;
    IdList(Photos(*db, con, 1), ids);
    // The user's own, beside where deliveries go.
    const std::vector<std::string> users = {"photoscope/main.cpp", "Autorun.inf", "notes.xml", "index_c.xml",
                                            "DISK2/mine.txt", "disk3/PHOTO/PHOTO.XML", u8"写真/PHOTO/x.txt"};
    for (const std::string& f : users) WriteText(out.path + "/" + f, "mine");
    // No delivery of ours here yet: nothing is asked and nothing goes.
    auto job = Planned(con, ids, 1, [](CXmlExpJob& j) { j.attachAutorun = 0; });
    ASSERT_EQ(1, planResult);
    ASSERT_EQ(1, job->WriteDisks()) << Shown();
    EXPECT_TRUE(hook.Shown().empty()) << Shown();
    // A delivery of ours with the viewer's folder beside it, delivered again.
    WriteText(out.path + "/PHOTOSCOPE/README.TXT", "viewer");
    WriteText(out.path + "/AUTORUN.INF", "ours");
    WriteText(out.path + "/PHOTO/OLD.JPG", "earlier");
    ASSERT_EQ(1, job->PlanDisks());
    hook.AnswerMessageBox(IDOK, "既存のデータを削除後");
    ASSERT_EQ(1, job->WriteDisks()) << Shown();
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
    for (const std::string& f : users) EXPECT_EQ("mine", ReadText(out.path + "/" + f)) << f;
    EXPECT_FALSE(fs::exists(out.path + "/PHOTOSCOPE"));
    EXPECT_FALSE(fs::exists(out.path + "/AUTORUN.INF"));
    EXPECT_FALSE(fs::exists(out.path + "/PHOTO/OLD.JPG"));
    EXPECT_TRUE(fs::exists(out.path + "/PHOTO/PHOTO.XML"));
    // What went is in the user's trash, where it can be taken back.
    const char* data = getenv("XDG_DATA_HOME");
    ASSERT_NE(nullptr, data);
    EXPECT_TRUE(fs::exists(std::string(data) + "/Trash/files/PHOTOSCOPE/README.TXT"));
}

TEST_P(Job, ViewersAndAutorunAreCopiedInCapitals)
{
    long con = db->Construction(0, u8"ビューア工事");
    CArray<long, long&> ids;
    IdList(Photos(*db, con, 1), ids);
    TempFolder viewer("nxviewer");
    WriteText(viewer.path + "/readme.txt", "viewer");
    WriteText(viewer.path + "/data/Index.htm", "<html/>");
    program.Put("PHOTOSCOPE", viewer.path);
    auto job = Planned(con, ids, 1, [](CXmlExpJob& j) {
        j.attachPhotoViewer = 1;
        j.attachAutorun = 1;
    });
    ASSERT_EQ(1, planResult);
    ASSERT_EQ(1, job->WriteDisks()) << Shown();
    EXPECT_EQ(ReadText(program.path + "/Autorun.txt"), ReadText(out.path + "/AUTORUN.INF"));
    EXPECT_EQ("viewer", ReadText(out.path + "/PHOTOSCOPE/README.TXT"));
    EXPECT_TRUE(fs::exists(out.path + "/PHOTOSCOPE/DATA/INDEX.HTM"));
    // Without the viewer's folder the delivery says so and stops.
    program.Remove("PHOTOSCOPE");
    EmptyFolder(out.path);
    ASSERT_EQ(1, job->PlanDisks());
    hook.AnswerMessageBox(IDOK, "PHOTOSCOPE");
    EXPECT_EQ(0, job->WriteDisks());
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
}

TEST_P(Job, StoppedCopyEndsAfterTheCurrentPhoto)
{
    long con = db->Construction(0, u8"中止工事");
    CArray<long, long&> ids;
    IdList(Photos(*db, con, 3), ids);
    auto job = Planned(con, ids);
    ASSERT_EQ(1, planResult);
    job->running = 0;
    EXPECT_EQ(0, job->WriteDisks());
    std::vector<std::string> pics;
    for (const std::string& f : Tree(out.path))
        if (f.rfind("PHOTO/PIC/", 0) == 0) pics.push_back(f);
    EXPECT_EQ(1u, pics.size());
}

// The standard modules of the program folder: only libraries that export the
// entry point are loaded, the module of a code is the one whose code is
// equal, and a module without the input side refuses imports.
// A document is copied into its folder as the file layer would name it:
// writable whatever its source, and a second spelling of a name written
// before (or already in the folder) replaces that file instead of adding one.
TEST(DocumentCopy, WritableAndOneFilePerNameWhateverItsCase)
{
    struct Case {
        const char* what;
        std::vector<std::string> before;  // in the folder when the delivery comes to it
        int filler;                       // further files there (N000.pdf...), left out of `left`
        std::vector<std::string> names;   // copied in this order into ORG (or the folder named), source i holds "i"
        std::string left;                 // ORG's files afterwards: name=content;...
    };
    const Case cases[] = {
        {"plain names", {}, 0, {"A.PDF", "B.PDF"}, "A.PDF=0;B.PDF=1;"},
        {"second spelling in the same run", {}, 0, {"A.PDF", "a.pdf"}, "A.PDF=1;"},
        {"spelling of a file already there", {"Old.pdf"}, 0, {"OLD.PDF"}, "Old.pdf=0;"},
        {"second spelling after a file of another folder", {}, 0, {"A.PDF", "ORG\\SUB\\X.PDF", "a.pdf", "B.PDF"},
         "A.PDF=2;B.PDF=3;"},
        {"spelling of a file in a folder of many names", {"Old.pdf"}, 300, {"OLD.PDF", "NEW.PDF"},
         "NEW.PDF=1;Old.pdf=0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder src("nxsrc"), out("nxout");
        fs::create_directories(out.path + "/ORG");
        for (const std::string& b : c.before) WriteText(out.path + "/ORG/" + b, "old");
        std::set<std::string> filler;
        for (int i = 0; i < c.filler; ++i) {
            char name[16];
            snprintf(name, sizeof name, "N%03d.pdf", i);
            WriteText(out.path + "/ORG/" + name, "old");
            filler.insert(name);
        }
        CXmlExpJob job(0);
        for (size_t i = 0; i < c.names.size(); ++i) {
            std::string file = src.path + "/s" + std::to_string(i);
            WriteText(file, std::to_string(i));
            chmod(file.c_str(), 0444);  // a read-only source
            std::string name = c.names[i].find('\\') == std::string::npos ? "ORG\\" + c.names[i] : c.names[i];
            ASSERT_EQ(1, job.CopyDocumentFile(out.Win().c_str(), name.c_str(), src.Win("s" + std::to_string(i)).c_str()));
        }
        std::map<std::string, std::string> left;
        for (const auto& e : fs::directory_iterator(out.path + "/ORG")) {
            if (!e.is_regular_file()) continue;
            std::string name = e.path().filename().string();
            if (filler.count(name)) {
                EXPECT_EQ("old", ReadText(e.path().string())) << name;
                continue;
            }
            left[name] = ReadText(e.path().string());
            struct stat st;
            ASSERT_EQ(0, stat(e.path().c_str(), &st));
            EXPECT_TRUE(st.st_mode & S_IWUSR) << e.path();
        }
        std::string text;
        for (const auto& [name, content] : left) text += name + "=" + content + ";";
        EXPECT_EQ(c.left, text);
    }
}

// A source is found by its folder and name as the file layer finds them:
// spelt in another case than on the disk, in a folder that earlier files
// came from, or missing (a refusal that names it).
TEST(DocumentCopy, SourceFoundWhateverItsCaseAndMissingOneRefused)
{
    TempFolder src("nxsrc"), out("nxout");
    fs::create_directories(src.path + "/Title");
    fs::create_directories(out.path + "/ORG");
    WriteText(src.path + "/Title/a.pdf", "a");
    WriteText(src.path + "/Title/Mixed.pdf", "m");
    AfxTestHook hook;
    CXmlExpJob job(0);
    ASSERT_EQ(1, job.CopyDocumentFile(out.Win().c_str(), "ORG\\A.PDF", src.Win("Title/a.pdf").c_str()));
    ASSERT_EQ(1, job.CopyDocumentFile(out.Win().c_str(), "ORG\\M.PDF", src.Win("Title/MIXED.PDF").c_str()));
    ASSERT_EQ(1, job.CopyDocumentFile(out.Win().c_str(), "ORG\\B.PDF", src.Win("TITLE/A.PDF").c_str()));
    EXPECT_EQ("a", ReadText(out.path + "/ORG/A.PDF"));
    EXPECT_EQ("m", ReadText(out.path + "/ORG/M.PDF"));
    EXPECT_EQ("a", ReadText(out.path + "/ORG/B.PDF"));
    hook.AnswerMessageBox(IDOK);
    EXPECT_EQ(0, job.CopyDocumentFile(out.Win().c_str(), "ORG\\C.PDF", src.Win("Title/gone.pdf").c_str()));
    ASSERT_EQ(1u, hook.Shown().size());
    EXPECT_NE(std::string::npos, Utf8(hook.Shown()[0].text).find("gone.pdf")) << Utf8(hook.Shown()[0].text);
    EXPECT_FALSE(fs::exists(out.path + "/ORG/C.PDF"));
}

// A disk's entries are copied in their order's effect, whether a file goes
// with the plain ones copied a run at a time or in its turn: a second
// spelling replaces the file before it, a source spelt in another case is
// found, a document that is an XML stands whole, and a run longer than one
// batch spread over folders arrives complete. A missing source stops the
// writing with a message naming it, and nothing stands under its name.
TEST(DocumentCopy, DiskEntriesInRunsAsInOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;  // delivery name, source below src (content: the source's name)
        int bulk;          // further plain entries B0000.PDF... from bulk/ spread over ORG, ORG\SUB and the disk's root
        bool stops;        // the writing stops (a missing source)
        std::string left;  // ORG's files afterwards (bulk ones left out): name=content;...
    };
    const Case cases[] = {
        {"second spelling after plain files", {{"ORG\\A.PDF", "t/a1"}, {"ORG\\B.PDF", "t/b"}, {"ORG\\a.pdf", "t/a2"}}, 0,
         false, "A.PDF=t/a2;B.PDF=t/b;"},
        {"source spelt in another case", {{"ORG\\A.PDF", "T/A1"}, {"ORG\\C.PDF", "t/c"}}, 0, false,
         "A.PDF=t/a1;C.PDF=t/c;"},
        {"an XML among plain files", {{"ORG\\A.PDF", "t/a1"}, {"ORG\\L.XML", "t/x"}, {"ORG\\B.PDF", "t/b"}}, 0, false,
         "A.PDF=t/a1;B.PDF=t/b;L.XML=t/x;"},
        {"runs longer than a batch", {{"ORG\\A.PDF", "t/a1"}}, 700, false, "A.PDF=t/a1;"},
        {"missing source in a run", {{"ORG\\A.PDF", "t/a1"}, {"ORG\\G.PDF", "t/gone"}, {"ORG\\B.PDF", "t/b"}}, 300, true,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder src("nxsrc"), out("nxout");
        fs::create_directories(src.path + "/t");
        fs::create_directories(src.path + "/bulk");
        for (const char* name : {"a1", "a2", "b", "c", "x"}) WriteText(src.path + "/t/" + name, std::string("t/") + name);
        std::vector<std::unique_ptr<CXmlExpEntry>> owned;
        CDiskPlan plan;
        auto add = [&](const std::string& name, const std::string& source) {
            owned.push_back(std::make_unique<CXmlExpEntry>());
            owned.back()->kind = 6;
            owned.back()->targetName = name.c_str();
            owned.back()->sourcePath = src.Win(source).c_str();
            plan.entries.Add(owned.back().get());
        };
        std::map<std::string, std::string> bulk;  // Linux path below out: content
        const char* folders[] = {"ORG\\", "ORG\\SUB\\", ""};
        for (int i = 0; i < c.bulk; ++i) {
            char name[16];
            snprintf(name, sizeof name, "B%04d.PDF", i);
            WriteText(src.path + "/bulk/" + name, name);
            std::string where = folders[i % 3];
            add(where + name, std::string("bulk/") + name);
            std::string rel = where + name;
            std::replace(rel.begin(), rel.end(), '\\', '/');
            bulk[rel] = name;
        }
        // The named entries go in the middle of the bulk ones.
        size_t at = plan.entries.GetSize() / 2;
        for (const auto& [name, source] : c.entries) {
            owned.push_back(std::make_unique<CXmlExpEntry>());
            owned.back()->kind = 6;
            owned.back()->targetName = name.c_str();
            owned.back()->sourcePath = src.Win(source).c_str();
            plan.entries.InsertAt(static_cast<INT_PTR>(at++), owned.back().get());
        }
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        CXmlExpJob job(0);
        job.running = 1;
        strcpy(job.diskRoot, out.Win().c_str());
        EXPECT_EQ(c.stops ? 0 : 1, job.CopyEntries(&plan));
        if (c.stops) {
            ASSERT_EQ(1u, hook.Shown().size());
            EXPECT_NE(std::string::npos, Utf8(hook.Shown()[0].text).find("gone")) << Utf8(hook.Shown()[0].text);
            EXPECT_FALSE(fs::exists(out.path + "/ORG/G.PDF"));
            // Everything before the missing file was written.
            EXPECT_EQ("t/a1", ReadText(out.path + "/ORG/A.PDF"));
            for (int i = 0; i < c.bulk / 2; ++i) {
                char name[16];
                snprintf(name, sizeof name, "B%04d.PDF", i);
                std::string rel = std::string(folders[i % 3]) + name;
                std::replace(rel.begin(), rel.end(), '\\', '/');
                EXPECT_EQ(name, ReadText(out.path + "/" + rel)) << rel;
            }
            continue;
        }
        EXPECT_TRUE(hook.Shown().empty());
        EXPECT_EQ(static_cast<int>(plan.entries.GetSize()), job.writtenCount);
        for (const auto& [rel, content] : bulk) EXPECT_EQ(content, ReadText(out.path + "/" + rel)) << rel;
        std::string left;
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(out.path + "/ORG")) {
            std::string name = e.path().filename().string();
            if (!e.is_regular_file() || bulk.count("ORG/" + name)) continue;
            files[name] = ReadText(e.path().string());
        }
        for (const auto& [name, content] : files) left += name + "=" + content + ";";
        EXPECT_EQ(c.left, left);
    }
}

// Photos delivered as they are go a run at a time with their drawings, to
// the same effect as one by one: each arrives whole with its source's mode
// and times, a photo name already taken gives way to a unique one (what
// held it stays), a drawing shared by two photos is written once under its
// name, and a source spelt in another case is found. A missing photo stops
// the writing with a message naming it, the photos before it delivered.
TEST(PhotoCopy, PhotosAndDrawingsInRunsAsInOrder)
{
    struct Case {
        const char* what;
        int photos;         // P0001.JPG... from pics/p0001.jpg..., every tenth with drawing D(n/10).JPG
        std::string taken;  // a name in PIC before the delivery ("" none)
        bool sharedDrawing; // the second photo shows the first one's drawing too
        bool otherCase;     // the third photo's source is named in capitals
        int missing;        // the photo whose source is missing (0 none)
        std::vector<std::string> extra;  // PIC's files besides P0001.JPG...
    };
    const Case cases[] = {
        {"runs longer than a batch", 600, "", false, false, 0, {}},
        {"a photo name taken", 5, "P0002.JPG", false, false, 0, {"P0002a.JPG"}},
        {"a shared drawing and a source in capitals", 5, "", true, true, 0, {}},
        {"a missing photo in a run", 300, "", false, false, 150, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder src("nxsrc"), out("nxout");
        fs::create_directories(src.path + "/pics");
        fs::create_directories(src.path + "/draws");
        fs::create_directories(out.path + "/PHOTO/PIC");
        fs::create_directories(out.path + "/PHOTO/DRA");
        if (!c.taken.empty()) WriteText(out.path + "/PHOTO/PIC/" + c.taken, "held");
        std::vector<std::unique_ptr<CXmlExpEntry>> owned;
        CDiskPlan plan;
        const struct timespec past[2] = {{1500000000, 0}, {1600000000, 0}};
        for (int i = 1; i <= c.photos; ++i) {
            char name[16], source[32];
            snprintf(name, sizeof name, "P%04d.JPG", i);
            snprintf(source, sizeof source, "pics/p%04d.jpg", i);
            std::string file = src.path + "/" + source;
            if (i != c.missing) {
                WriteText(file, std::string(1000 + i, static_cast<char>('a' + i % 26)));
                chmod(file.c_str(), i % 3 == 0 ? 0440 : i % 3 == 1 ? 0644 : 0600);  // read-only ones too
                utimensat(AT_FDCWD, file.c_str(), past, 0);
            }
            owned.push_back(std::make_unique<CXmlExpEntry>());
            CXmlExpEntry* e = owned.back().get();
            e->kind = pe::kKindPhoto;
            e->targetName = name;
            std::string given = source;
            if (c.otherCase && i == 3) std::transform(given.begin(), given.end(), given.begin(), ::toupper);
            e->sourcePath = src.Win(given).c_str();
            int drawing = i % 10 == 1 ? i / 10 + 1 : c.sharedDrawing && i == 2 ? 1 : 0;
            if (drawing) {
                char dname[16];
                snprintf(dname, sizeof dname, "D%04d.JPG", drawing);
                std::string dfile = src.path + "/draws/" + dname;
                WriteText(dfile, std::string("drawing ") + dname);
                e->drawSources.Add(src.Win(std::string("draws/") + dname).c_str());
                e->drawNames.Add(dname);
                e->drawStorage.Add(0);
            }
            plan.entries.Add(e);
        }
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        CXmlExpJob job(1);
        job.running = 1;
        strcpy(job.diskRoot, out.Win().c_str());
        strcpy(job.photoPicPath, out.Win("PHOTO/PIC").c_str());
        strcpy(job.photoDraPath, out.Win("PHOTO/DRA").c_str());
        EXPECT_EQ(c.missing ? 0 : 1, job.CopyEntries(&plan));
        const int delivered = c.missing ? c.missing - 1 : c.photos;
        for (int i = 1; i <= delivered; ++i) {
            char name[16], source[32];
            snprintf(name, sizeof name, "P%04d.JPG", i);
            snprintf(source, sizeof source, "/pics/p%04d.jpg", i);
            std::string to = out.path + "/PHOTO/PIC/" + (c.taken == name ? "P0002a.JPG" : name);
            ASSERT_EQ(ReadText(src.path + source), ReadText(to)) << to;
            struct stat from, got;
            ASSERT_EQ(0, stat((src.path + source).c_str(), &from));
            ASSERT_EQ(0, stat(to.c_str(), &got));
            EXPECT_EQ(from.st_mode & 0777, got.st_mode & 0777) << to;
            EXPECT_EQ(1600000000, got.st_mtim.tv_sec) << to;
        }
        if (c.missing) {
            ASSERT_EQ(1u, hook.Shown().size());
            EXPECT_NE(std::string::npos, Utf8(hook.Shown()[0].text).find("p0150.jpg")) << Utf8(hook.Shown()[0].text);
            EXPECT_FALSE(fs::exists(out.path + "/PHOTO/PIC/P0150.JPG"));
            continue;
        }
        EXPECT_TRUE(hook.Shown().empty()) << Utf8(hook.Shown().empty() ? "" : hook.Shown()[0].text);
        EXPECT_EQ(c.photos, job.writtenCount);
        if (!c.taken.empty()) EXPECT_EQ("held", ReadText(out.path + "/PHOTO/PIC/" + c.taken));
        std::set<std::string> pics;
        for (const auto& e : fs::directory_iterator(out.path + "/PHOTO/PIC")) pics.insert(e.path().filename().string());
        std::set<std::string> want(c.extra.begin(), c.extra.end());
        for (int i = 1; i <= c.photos; ++i) {
            char name[16];
            snprintf(name, sizeof name, "P%04d.JPG", i);
            want.insert(name);
        }
        EXPECT_EQ(want, pics);
        std::vector<std::string> draws;
        for (const auto& e : fs::directory_iterator(out.path + "/PHOTO/DRA")) {
            std::string name = e.path().filename().string();
            draws.push_back(name);
            EXPECT_EQ("drawing " + name, ReadText(e.path().string()));
        }
        EXPECT_EQ(static_cast<size_t>((c.photos + 9) / 10), draws.size());
    }
}

// A folder text is written whole under its name: a new file when the name
// is free, in place of what held the name otherwise (another spelling of it,
// or a link, which is replaced and never written through).
TEST(FolderText, TakesItsNameWhateverHeldIt)
{
    struct Case {
        const char* what;
        const char* before;  // "" nothing, "file:NAME" a file of that name, "link" a link to target.txt
        std::string left;    // the folder's files afterwards: name=content;...
    };
    const Case cases[] = {
        {"a free name", "", "INDEX_C.XML=<new/>;target.txt=T;"},
        {"an older file", "file:INDEX_C.XML", "INDEX_C.XML=<new/>;target.txt=T;"},
        {"another spelling", "file:index_c.xml", "index_c.xml=<new/>;target.txt=T;"},
        {"a link", "link", "INDEX_C.XML=<new/>;target.txt=T;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder out("nxtext");
        WriteText(out.path + "/target.txt", "T");
        std::string before = c.before;
        if (before.rfind("file:", 0) == 0) WriteText(out.path + "/" + before.substr(5), "old");
        if (before == "link") ASSERT_EQ(0, symlink("target.txt", (out.path + "/INDEX_C.XML").c_str()));
        CStdMemFile text;
        text.Write("<new/>", 6);
        CXmlExpJob job(0);
        ASSERT_EQ(1, job.WriteMemFile(out.Win("INDEX_C.XML").c_str(), &text));
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(out.path)) {
            EXPECT_FALSE(fs::is_symlink(e.symlink_status())) << e.path();
            files[e.path().filename().string()] = ReadText(e.path().string());
        }
        std::string left;
        for (const auto& [name, content] : files) left += name + "=" + content + ";";
        EXPECT_EQ(c.left, left);
    }
    TempFolder out("nxtext");
    CStdMemFile text;
    text.Write("<new/>", 6);
    CXmlExpJob job(0);
    EXPECT_EQ(0, job.WriteMemFile(out.Win("NOFOLDER/INDEX_C.XML").c_str(), &text));
}

TEST(ModuleLoader, FindsModulesByTheirExportsAndCodes)
{
    ProgramFolder program;
    ModuleManifest manifest;
    manifest.SetCode("LANDOR");
    program.Put("libNxTestModule1.so", TestPath("PET_MODULE_DIR") + "/libNxTestModule1.so");
    program.Put("libNxTestModule2.so", TestPath("PET_MODULE_DIR") + "/libNxTestModule2.so");
    WriteText(program.path + "/libjunk.so", std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(200, '\xff'));
    WriteText(program.path + "/NotALib.so", "x");
    // Construction 1 has its data tree, which the modules' output jobs need.
    std::string data = program.path + "/data";
    CString none = "", role = "Picture", key = "Pic", folder = (win::ToWindowsPath(data) + "\\").c_str();
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    WriteText(data + "/documents/Dlv00001/Dlv00001.dlv",
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata><manage_info><check_flg>0</check_flg>"
              "</manage_info></dlvdata>\r\n");
    CStringArray paths;
    pe::ListModules(paths);
    std::vector<std::string> names;
    for (int i = 0; i < paths.GetSize(); ++i) names.push_back(fs::path(win::ToLinuxPath((LPCTSTR)paths[i])).filename());
    std::sort(names.begin(), names.end());
    // The program folder holds the suite's own modules too: the test's are
    // among them, the two files that are no modules are not.
    std::vector<std::string> ours;
    for (const std::string& n : names)
        if (n.rfind("libNxTestModule", 0) == 0) ours.push_back(n);
    EXPECT_EQ((std::vector<std::string>{"libNxTestModule.so", "libNxTestModule1.so", "libNxTestModule2.so"}), ours);
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "libjunk.so"));
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "NotALib.so"));
    // Two modules report LANDOR; the one of "LANDOR_OTHER" is the other.
    CXmlOutModuleSet other(1, "LANDOR_OTHER");
    EXPECT_GT(other.Select(), 0);
    other.Exit();
    CXmlOutModuleSet lower(1, "landor");  // codes are compared as they are
    EXPECT_LT(lower.Select(), 0);
    lower.Exit();
    // With only the module that has no input side left, an import of LANDOR
    // finds no module.
    program.Remove("libNxTestModule.so");
    CXmlInModuleSet in(1, "C:\\", "LANDOR");
    EXPECT_EQ(-1, in.Select());
    in.Exit();
}

// A standard module built from the module kit answers the delivery's calls
// with its real output job: the file list of a kind asked in capitals and the
// Japanese names of the other documents' sub-folders.
TEST(ModuleLoader, KitModuleAnswersTheDeliveryCalls)
{
    ProgramFolder program;
    program.Put("libKitModA.so", TestPath("PET_KIT_MODULE"));
    WriteText(program.path + "/MastSet/kita_xmlchk.cfg", "<?xml version=\"1.0\"?>\r\n<xmlchk/>\r\n");
    std::string data = program.path + "/data";
    CString none = "", role = "Picture", key = "Pic", folder = (win::ToWindowsPath(data) + "\\").c_str();
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    WriteText(data + "/documents/Dlv00003/PLAN/00000/x.doc", "plan");
    WriteText(data + "/documents/Dlv00003/Dlv00003.dlv",
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata><manage_info><check_flg>0</check_flg>"
              "</manage_info><完成図書データ><施工計画書 data_name=\"plan\" item_type=\"binder\"><施工計画書情報>"
              "<オリジナルファイル情報><file_path>documents\\Dlv00003\\PLAN\\00000\\x.doc</file_path>"
              "<施工計画書オリジナルファイル名>PLA01_01.DOC</施工計画書オリジナルファイル名></オリジナルファイル情報></施工計画書情報>"
              "</施工計画書><その他資料 data_name=\"othrs\" item_type=\"binder\"><サブフォルダ情報>"
              "<その他サブフォルダ名>SUB01</その他サブフォルダ名><その他サブフォルダ日本語名>写真帳</その他サブフォルダ日本語名>"
              "</サブフォルダ情報></その他資料></完成図書データ></dlvdata>\r\n");
    CXmlOutModuleSet set(3, "KITA");
    ASSERT_EQ(1, set.Select());
    CStringArray names, subs;
    EXPECT_EQ(1, set.GetNameAry(&names, "PLAN"));
    ASSERT_EQ(1, names.GetSize());
    EXPECT_EQ(CString("ORG\\PLA01_01.DOC"), names[0]);
    set.GetSubFolderName(0, &subs);
    ASSERT_EQ(1, subs.GetSize());
    EXPECT_EQ(CString("写真帳"), subs[0]);
    set.Exit();
    EXPECT_EQ(0, set.GetNameAry(&names, "PLAN"));
}

// Building-repair photos: a folder per box below the construction's folder,
// each photo with its description and every drawing as a BMP of its own;
// names that are not one plain name stop the delivery before anything is
// written.
TEST_P(Job, RepairLayoutKeepsEveryDrawingAndRefusesPathNames)
{
    long con = db->Construction(7, u8"改修工事");
    long box = db->Box(con, db->RootBox(con), u8"躯体");
    PhotoSpec s = Spec(u8"柱");
    s.fields[u8"写真情報予備1"] = u8"柱の補修";
    long photo = db->Photo(con, box, s);
    db->Link(con, photo, db->Drawing(con, u8"平面図"));
    db->Link(con, photo, db->Drawing(con, u8"立面図"));
    CArray<long, long&> ids;
    Add(ids, photo);
    auto job = Planned(con, ids);
    ASSERT_EQ(1, planResult) << Shown();
    ASSERT_EQ(1, job->WriteDisks()) << Shown();
    EXPECT_EQ((std::vector<std::string>{u8"改修工事/躯体/柱.BMP", u8"改修工事/躯体/柱.JPG", u8"改修工事/躯体/柱.TXT",
                                        u8"改修工事/躯体/柱a.BMP"}),
              Tree(out.path));
    EXPECT_NE(std::string::npos, Utf8(ReadText(out.path + u8"/改修工事/躯体/柱.TXT")).find(u8"<説明文>\r\n柱の補修"));

    struct Bad {
        const char* column;
        const char* value;
    } cases[] = {{u8"写真タイトル", u8"..\\..\\外"}, {u8"写真タイトル", ".."}, {u8"写真タイトル", u8"柱:1"}};
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.value);
        EmptyFolder(out.path);
        db->Exec((std::string("UPDATE PICTURE SET [") + b.column + "] = '" + b.value + "' WHERE PIC_RECNO = " +
                  std::to_string(photo))
                     .c_str());
        hook.Clear();
        hook.AnswerMessageBox(IDOK, "ファイル名として使えない文字");
        job->firstPhotoSerial = 1;
        EXPECT_EQ(-1, job->PlanDisks());
        EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
        EXPECT_TRUE(Tree(out.path).empty());
    }
}

// The index of a standard whose construction information keeps an item
// under another name (the building works' 請負者名 for 請負者名称, the
// agricultural 工事番号 for 案件番号) still delivers it; it names the
// construction's own standard, as PHOTO.XML does, not its template's; and
// what the construction does not hold is named for the input check.
TEST_P(Job, IndexFillsTheConstructionsItemsAndNamesItsStandard)
{
    struct Case {
        int standard;
        const char* element;   // filled from the construction's item
        const char* value;
        const char* applied;   // 適用要領基準 of the standard's definition file
    } cases[] = {
        {7, u8"<請負者名称>見本建設</請負者名称>", u8"見本建設", u8"営繕201003-01"},
        {2, u8"<案件番号>A-0001</案件番号>", u8"A-0001", u8"農林201004-01"},
        {1, u8"<請負者名>見本建設</請負者名>", u8"見本建設", u8"港湾201004-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("standard " + std::to_string(c.standard));
        manifest.Reset(StandardCode(c.standard));
        long con = db->Construction(c.standard, (std::string(u8"索引") + std::to_string(c.standard)).c_str());
        db->SetConstructionField(con, u8"工事番号", c.standard == 2 ? c.value : "1");
        db->SetConstructionField(con, u8"請負者名", c.standard == 2 ? u8"見本建設" : c.value);
        CConstruction* open = db->Open(con);
        ASSERT_NE(nullptr, open);
        ASSERT_EQ(c.standard, open->GetEnterKbn());
        EXPECT_EQ(c.applied, Utf8((LPCTSTR)pe::AppliedStandard(open)));
        CMemFile file;
        CXmlOutModuleSet set(con, open->GetCriterionName());
        set.SetStandard(c.standard);
        ASSERT_GT(set.WriteIndexXml(&file, 1, 1), 0) << Shown();
        ULONGLONG n = file.GetLength();
        BYTE* bytes = file.Detach();
        std::string xml = Utf8(std::string((const char*)bytes, (size_t)n));
        free(bytes);
        EXPECT_NE(std::string::npos, xml.find(c.element)) << xml;
        EXPECT_NE(std::string::npos, xml.find(std::string(u8"<適用要領基準>") + c.applied + "<")) << xml;
        // The construction holds neither its field nor its industry: both
        // are named, and the items it holds are not.
        CStringArray rows;
        ASSERT_GT(pe::ConstructionFindings(con, rows), 0);
        std::set<std::string> named;
        for (int i = 0; i < rows.GetSize(); ++i) named.insert(Utf8((LPCTSTR)rows[i]));
        EXPECT_TRUE(named.count(u8"工事情報: 工事分野が入力されていません"));
        EXPECT_TRUE(named.count(u8"工事情報: 工事業種が入力されていません"));
        EXPECT_FALSE(named.count(u8"工事情報: 工事名称が入力されていません"));
        EXPECT_FALSE(named.count(c.standard == 7 ? u8"工事情報: 請負者名称が入力されていません"
                                                : c.standard == 2 ? u8"工事情報: 案件番号が入力されていません"
                                                                  : u8"工事情報: 請負者名が入力されていません"));
        // The document modules' input check takes the same rows, through
        // the library's exported entry, as findings of the construction.
        CNoInpList findings;
        ASSERT_EQ((int)rows.GetSize(), AddConstructionFindings(con, &findings));
        ASSERT_EQ(rows.GetSize(), (INT_PTR)findings.GetSize());
        EXPECT_STREQ((LPCTSTR)rows[0], findings.GetObjectA(0)->szMessage);
        EXPECT_EQ(nullptr, findings.GetObjectA(0)->pDataNode);
        for (const char* column : {u8"工事分野", u8"工事業種"}) db->SetConstructionField(con, column, u8"見本");
        ASSERT_GE(pe::ConstructionFindings(con, rows), 0);
        named.clear();
        for (int i = 0; i < rows.GetSize(); ++i) named.insert(Utf8((LPCTSTR)rows[i]));
        EXPECT_FALSE(named.count(u8"工事情報: 工事分野が入力されていません"));
    }
}
