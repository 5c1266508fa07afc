// Planning and writing deliveries without the wizard: layouts, names, media
// numbers and PHOTO.XML texts, every XML checked by xmllint against the DTD
// beside it.
#include <afxtesthook.h>
#include <afxwin.h>
#include <win/pathmap.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "Construction.h"
#include "XmlExpJob.h"
#include "fixture.h"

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
        for (const std::string& f : XmlFiles(out.path)) EXPECT_EQ("", XmlLint(f)) << f;
    }
    std::string Photo(const char* rel) { return Utf8(ReadText(out.path + "/" + rel)); }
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
    long p1 = db->Photo(con, box, Spec(u8"掘削状況"));
    long p2 = db->Photo(con, box, Spec(u8"完了 & <確認>"));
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
    fs::remove(out.path + "/PHOTO/BROKEN.XML");
    std::string xml = Photo("PHOTO/PHOTO.XML");
    if (getenv("PET_SHOW")) printf("%s\n", xml.c_str());
    EXPECT_NE(std::string::npos, xml.find(u8"<写真タイトル>完了 &amp; &lt;確認&gt;</写真タイトル>")) << xml;
    EXPECT_NE(std::string::npos, xml.find(u8"<撮影年月日>2024-06-15</撮影年月日>"));
    EXPECT_NE(std::string::npos, xml.find(u8"<メディア番号>1</メディア番号>"));
    // Both photos name the one drawing file.
    size_t first = xml.find("D0000001.JPG"), second = xml.find("D0000001.JPG", first + 1);
    EXPECT_NE(std::string::npos, second);
    EXPECT_NE(std::string::npos, xml.find(u8"<工事名称>テスト工事</工事名称>"));
}

INSTANTIATE_ON_BOTH_ENGINES(Job);


TEST_P(Job, EveryStandardWritesValidXmlWithAndWithoutDocuments)
{
    TempFolder src("nxdocs");
    for (int standard = 0; standard <= 12; ++standard) {
        for (int photoOnly : {1, 0}) {
            SCOPED_TRACE("standard " + std::to_string(standard) + (photoOnly ? " photos" : " documents"));
            fs::remove_all(out.path);
            fs::create_directories(out.path);
            fs::remove_all(manifest.dir.path);
            fs::create_directories(manifest.dir.path);
            manifest.SetCode(StandardCode(standard));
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
            if (!photoOnly) DocumentsFor(manifest, *job, src);
            ASSERT_TRUE(job->CheckDrive());
            ASSERT_TRUE(job->GetCapacity());
            ASSERT_EQ(1, job->PlanDisks()) << Shown();
            ASSERT_EQ(1, job->WriteDisks()) << Shown();
            std::vector<std::string> xmls = XmlFiles(out.path);
            if (getenv("PET_SHOW"))
                for (auto& f : Tree(out.path)) printf("%d/%d %s\n", standard, photoOnly, f.c_str());
            // The building-repair photo layout carries no XML at all.
            EXPECT_EQ(standard == 7 && photoOnly, xmls.empty());
            for (const std::string& f : xmls) EXPECT_EQ("", XmlLint(f)) << f;
        }
    }
}
