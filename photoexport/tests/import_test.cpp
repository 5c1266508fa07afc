// Reading deliveries back: the DTD reader and the routing of delivered
// leaves into the import's model, deliveries written by the library read
// into constructions on both engines, and crafted deliveries that must not
// reach files or columns outside their place.
#include <afxtesthook.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "Construction.h"
#include "CopyDlg.h"
#include "Enterprise.h"
#include "ImpJob.h"
#include "ImpModel.h"
#include "ImpSax.h"
#include "FieldInfo.h"
#include "Settings.h"
#include "PhotoExport.h"
#include "StdFile.h"
#include "XmlExpJob.h"
#include "fixture.h"

namespace fs = std::filesystem;
using namespace pet;

namespace {

std::vector<std::string> Names(CXmlItemTable& t)
{
    std::vector<std::string> out;
    for (int i = 0; i < t.GetSize(); ++i) out.push_back(Utf8((LPCTSTR)t.TextAt(i)));
    return out;
}

std::string Value(CXmlInfo& info, const char* nameUtf8, int repeat = 0)
{
    int row = info.GetNames().Find(Cp932(nameUtf8).c_str());
    return row < 0 ? "<none>" : Utf8((LPCTSTR)info.GetValues().Get(row, repeat));
}

// ---- model ----------------------------------------------------------------------------

TEST(ImportModel, DtdDeclarationsGiveTheLeavesInOrder)
{
    TempFolder dir("nximpdtd");
    WriteText(dir.path + "/T.DTD", Cp932(u8"<!ELEMENT photodata (基礎情報, 写真情報+)>\r\n"
                                         u8"<!ELEMENT 基礎情報 (写真フォルダ名,\r\n"
                                         u8"   参考図フォルダ名,\r\n"
                                         u8"   DTD_version)>\r\n"
                                         u8"<!ELEMENT 写真フォルダ名 (#PCDATA)>\r\n"
                                         u8"<!ELEMENT 参考図フォルダ名 (#PCDATA)>\r\n"
                                         u8"<!ELEMENT DTD_version EMPTY>\r\n"
                                         u8"<!ELEMENT 写真情報 (シリアル番号, 工種区分予備*, 付加情報*)>\r\n"
                                         u8"<!ELEMENT シリアル番号 (#PCDATA)>\r\n"
                                         u8"<!ELEMENT 工種区分予備 (#PCDATA)>\r\n"
                                         u8"<!element 付加情報 (参考図ファイル名, 参考図タイトル?)>\r\n"
                                         u8"<!ELEMENT 参考図ファイル名 (#PCDATA)>\r\n"
                                         u8"<!ELEMENT 参考図タイトル (#PCDATA)>\r\n"));
    pe::ImportModel& m = pe::Import();
    m.Reset();
    for (CXmlInfo* info : std::initializer_list<CXmlInfo*>{&m.basic, &m.picDtd}) {
        CStdFile f;
        ASSERT_TRUE(f.Open(dir.Win("T.DTD").c_str(), CFile::modeRead));
        info->ReadDtd(f, info->GetName());
    }
    EXPECT_EQ((std::vector<std::string>{u8"写真フォルダ名", u8"参考図フォルダ名"}), Names(m.basic.GetNames()));
    EXPECT_EQ((std::vector<std::string>{u8"シリアル番号", u8"工種区分予備"}), Names(m.picDtd.GetNames()));
    EXPECT_EQ((std::vector<std::string>{u8"参考図ファイル名", u8"参考図タイトル"}), Names(m.draDtd.GetNames()));
    // A value of an undeclared element takes the next row; a repeat grows
    // the names row with the name at that repeat only.
    m.basic.AddValue("媒体", "ＡＢ１", 2);
    int row = m.basic.GetNames().Find("媒体");
    EXPECT_EQ(2, row);
    EXPECT_EQ(3, m.basic.GetNames().Count(row));
    EXPECT_EQ(CString(""), m.basic.GetNames().Get(row, 1));
    EXPECT_EQ(CString("AB1"), m.basic.GetValues().Get(row, 2));
    m.Reset();
}

// A delivery's DTD written in UTF-16 with a character that code page 932
// lacks is refused, naming the file, the line and the character, rather
// than read with a "?" in the name.
TEST(ImportModel, DtdWithACharacterTheCodePageLacksIsRefusedAndNamed)
{
    TempFolder dir("nximpdtd16");
    fs::create_directories(dir.path + "/PHOTO");
    WriteText(dir.path + "/PHOTO/PHOTO.XML", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                            "<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">\r\n<photodata/>\r\n");
    auto utf16 = [](const std::u16string& text) {
        std::string out = "\xFF\xFE";
        for (char16_t c : text) {
            out += char(c & 0xFF);
            out += char(c >> 8);
        }
        return out;
    };
    const std::u16string dtd = u"<!ELEMENT photodata (基礎情報)>\r\n<!ELEMENT 基礎情報 (写真フォルダ名)>\r\n";
    struct Case {
        const char* what;
        std::u16string text;
        bool read;
        const char* told;
    } cases[] = {
        {"every character has a form", dtd + u"<!ELEMENT 写真フォルダ名 (#PCDATA)>\r\n", true, nullptr},
        {"an emoji in a declaration", dtd + u"<!ELEMENT 写真\U0001F600 (#PCDATA)>\r\n", false,
         u8"「PHOTO05.DTD」 3 行目：文字 U+1F600 は Shift_JIS にないため読み込めません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(dir.path + "/PHOTO/PHOTO05.DTD", utf16(c.text));
        pe::ImportModel& m = pe::Import();
        m.Reset();
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        CStdFile photoXml;
        ASSERT_TRUE(photoXml.Open(dir.Win("PHOTO/PHOTO.XML").c_str(), CFile::modeRead));
        EXPECT_EQ(c.read, pe::ReadDeliveryDtd(photoXml, (dir.Win("PHOTO") + "\\").c_str()));
        if (c.read) {
            EXPECT_TRUE(hook.Shown().empty());
            EXPECT_EQ((std::vector<std::string>{u8"写真フォルダ名"}), Names(m.basic.GetNames()));
        } else {
            ASSERT_EQ(1u, hook.Shown().size());
            EXPECT_NE(std::string::npos, Utf8(hook.Shown()[0].text.c_str()).find(c.told)) << Utf8(hook.Shown()[0].text.c_str());
            for (const std::string& name : Names(m.basic.GetNames())) EXPECT_EQ(std::string::npos, name.find('?'));
        }
        m.Reset();
    }
}

class Routing : public testing::Test {
protected:
    void SetUp() override { pe::Import().Reset(); }
    void TearDown() override { pe::Import().Reset(); }
    int Read(ImpLeafProc proc, const char* xmlUtf8)
    {
        WriteText(dir.path + "/R.XML", Cp932(std::string("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n") + xmlUtf8));
        CImpSaxReader reader(dir.Win("R.XML").c_str());
        reader.Reset();
        reader.SetCallback(proc);
        return reader.Parse();
    }
    TempFolder dir{"nxroute"};
};

TEST_F(Routing, PhotosTheirReservesAndDrawings)
{
    ASSERT_TRUE(Read(PicLeafProc, u8"<photodata>\r\n"
                                  u8" <写真情報><孤立>x</孤立></写真情報>\r\n"
                                  u8" <写真情報>\r\n"
                                  u8"  <シリアル番号>1</シリアル番号>\r\n"
                                  u8"  <写真ファイル情報><写真ファイル名>P0000001.JPG</写真ファイル名></写真ファイル情報>\r\n"
                                  u8"  <工種区分予備>A,B</工種区分予備>\r\n"
                                  u8"  <撮影箇所></撮影箇所>\r\n"
                                  u8"  <付加情報><参考図ファイル名>D0000001.JPG</参考図ファイル名>"
                                  u8"<参考図タイトル>位置図</参考図タイトル></付加情報>\r\n"
                                  u8" </写真情報>\r\n"
                                  u8" <写真情報><シリアル番号>2</シリアル番号><参考図1>sub%5CD%30001.JPG</参考図1>"
                                  u8"<付加情報予備>予備の値</付加情報予備></写真情報>\r\n"
                                  u8"</photodata>\r\n"));
    pe::ImportModel& m = pe::Import();
    ASSERT_EQ(2u, m.photos.size());
    CXmlPicInfo& first = *m.photos[0];
    EXPECT_EQ("P0000001.JPG", Value(first, u8"写真ファイル名"));
    EXPECT_EQ("A", Value(first, u8"工種区分予備", 0));
    EXPECT_EQ("B", Value(first, u8"工種区分予備", 1));
    EXPECT_EQ("", Value(first, u8"撮影箇所"));
    EXPECT_EQ("<none>", Value(first, u8"孤立"));
    EXPECT_EQ("<none>", Value(first, u8"参考図ファイル名"));  // the drawing's, not the photo's
    ASSERT_EQ(1u, first.drawings.size());
    EXPECT_EQ("D0000001.JPG", Value(*first.drawings[0], u8"参考図ファイル名"));
    EXPECT_EQ(u8"位置図", Value(*first.drawings[0], u8"参考図タイトル"));
    CXmlPicInfo& second = *m.photos[1];
    ASSERT_EQ(1u, second.drawings.size());
    EXPECT_EQ("sub\\D0001.JPG", Value(*second.drawings[0], u8"参考図ファイル名"));
    EXPECT_EQ("D0001", Value(*second.drawings[0], u8"参考図タイトル"));
    EXPECT_EQ(u8"予備の値", Value(*second.drawings[0], u8"付加情報予備"));
}

TEST_F(Routing, IndexPairsRoutesAndFacilitiesByStandard)
{
    pe::ImportModel& m = pe::Import();
    m.standard = 8;
    ASSERT_TRUE(Read(IndexLeafProc,
                     u8"<constdata>\r\n"
                     u8" <基礎情報><メディア総枚数>2</メディア総枚数></基礎情報>\r\n"
                     u8" <工事件名等><発注年度>2004</発注年度><工種>A</工種><工法型式>a</工法型式><工種>B</工種>"
                     u8"<工種>C</工種><工法型式>c</工法型式></工事件名等>\r\n"
                     u8" <場所情報><住所>X</住所>\r\n"
                     u8"  <水系-路線情報><対象水系路線名>R1</対象水系路線名><対象河川コード>1</対象河川コード>"
                     u8"<対象河川コード>2</対象河川コード></水系-路線情報>\r\n"
                     u8"  <水系-路線情報><対象水系路線名>R2</対象水系路線名></水系-路線情報>\r\n"
                     u8" </場所情報>\r\n"
                     u8" <予備>p</予備><予備>q</予備>\r\n"
                     u8"</constdata>\r\n"));
    EXPECT_EQ(2, m.mediaTotal);
    // A work kind without its method keeps the next pair on its own number.
    for (auto [kind, method, n] : {std::tuple{"A", "a", 0}, {"B", "", 1}, {"C", "c", 2}}) {
        EXPECT_EQ(kind, Value(m.con, u8"工種", n));
        EXPECT_EQ(method, Value(m.con, u8"工法型式", n));
    }
    EXPECT_EQ("X", Value(m.con, u8"住所"));
    EXPECT_EQ("q", Value(m.con, u8"予備", 1));
    ASSERT_EQ(2u, m.con.routes.size());
    EXPECT_EQ("R1", Value(*m.con.routes[0], u8"対象水系路線名"));
    EXPECT_EQ("2", Value(*m.con.routes[0], u8"対象河川コード", 1));
    EXPECT_EQ("R2", Value(*m.con.routes[1], u8"対象水系路線名"));

    m.Reset();
    m.standard = 10;
    ASSERT_TRUE(Read(IndexLeafProc, u8"<constdata><基礎情報/><施設情報><施設名称>F1</施設名称><施設名称>F2</施設名称>"
                                    u8"<施設コード>c1</施設コード><施設コード>c2</施設コード></施設情報></constdata>"));
    ASSERT_EQ(2u, m.con.facilities.size());
    EXPECT_EQ("c2", Value(*m.con.facilities[1], u8"施設コード"));

    m.Reset();
    m.standard = 7;
    ASSERT_TRUE(Read(IndexLeafProc, u8"<constdata><施設情報><施設識別コード>i1</施設識別コード><施設名称>n1</施設名称>"
                                    u8"<建築物識別コード>b1</建築物識別コード><建築物名称>bn1</建築物名称>"
                                    u8"<所在地>s1</所在地><建築物名称>bn2</建築物名称></施設情報></constdata>"));
    ASSERT_EQ(1u, m.con.facilities.size());
    EXPECT_EQ("n1", Value(*m.con.facilities[0], u8"施設名称"));
    ASSERT_EQ(2u, m.con.facilities[0]->buildings.size());
    EXPECT_EQ("s1", Value(*m.con.facilities[0]->buildings[0], u8"所在地"));
    EXPECT_EQ("bn2", Value(*m.con.facilities[0]->buildings[1], u8"建築物名称"));
}

TEST(ImportModel, ColumnsAnImportMayWrite)
{
    struct Case {
        const char* column;
        bool writable;
    } cases[] = {{u8"写真タイトル", true}, {u8"工種区分予備1", true}, {u8"シリアル番号", true},
                 {"PIC_RECNO", false},    {"CAB_RECNO", false},    {"CON_RECNO", false},
                 {"PIC_SAVEPATH", false}, {"PIC_IMAGE", false},    {u8"写真GUID", false},
                 {u8"登録ユーザ", false}, {"SYS_FLAG", false},     {u8"無い列", false}};
    for (const Case& c : cases) EXPECT_EQ(c.writable, pe::ImportableColumn(tblPicture, Cp932(c.column).c_str())) << c.column;
    EXPECT_FALSE(pe::ImportableColumn(tblConstruction, "CON_ACCESS"));
    EXPECT_FALSE(pe::ImportableColumn(tblConstruction, "CON_TEKIYO"));
    EXPECT_TRUE(pe::ImportableColumn(tblConstruction, Cp932(u8"工事名称").c_str()));
}

// ---- deliveries read back -------------------------------------------------------------

PhotoSpec Spec(const char* title)
{
    PhotoSpec s;
    s.file = "jpg";
    s.fields = {{u8"写真-大分類", u8"工事"}, {u8"写真区分", u8"施工状況写真"}, {u8"工種", u8"道路土工"},
                {u8"種別", u8"掘削工"},      {u8"写真タイトル", title},          {u8"撮影年月日", "20240615"},
                {u8"細別", u8"床掘り"},      {u8"工種区分予備1", u8"左岸"}};
    return s;
}

class Import : public testing::TestWithParam<dbms::Engine> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(GetParam());
        db = std::make_unique<PhotoDb>(GetParam());
        ASSERT_TRUE(db->Ok());
        setenv("NXTEST_MODULE_LOG", (out.path + "/../" + fs::path(out.path).filename().string() + ".log").c_str(), 1);
    }
    void TearDown() override { unsetenv("NXTEST_MODULE_LOG"); }
    // Writes a delivery of a construction with two photos sharing a drawing.
    long Deliver(const char* name, int photoOnly, int standard = 0, std::function<void(long)> more = nullptr,
                 bool olderPhotoDtd = false)
    {
        long con = db->Construction(standard, name);
        if (more) more(con);
        long box = db->Box(con, db->RootBox(con), u8"道路土工");
        long p1 = db->Photo(con, box, Spec(u8"掘削状況"));
        long p2 = db->Photo(con, box, Spec(u8"床掘完了"));
        long d = db->Drawing(con, u8"位置図");
        db->Link(con, p1, d);
        db->Link(con, p2, d);
        CConstruction* c = db->Open(con);
        CArray<long, long&> ids;
        ids.Add(p1);
        ids.Add(p2);
        auto job = MakeJob(c, photoOnly, out.Win(), &ids);
        if (olderPhotoDtd) DeclareOlderPhotoDtd(*job);
        job->module.SetCriterion(c->GetCriterionName());
        int flags[22] = {};
        flags[2] = flags[5] = 1;
        job->SetFolderOn(flags);
        if (!photoOnly) DocumentsFor(manifest, *job, 2);
        EXPECT_TRUE(job->CheckDrive() && job->GetCapacity());
        EXPECT_EQ(1, job->PlanDisks());
        EXPECT_EQ(1, job->WriteDisks());
        return con;
    }
    // Runs an import of the file as the user picks it, with the answers given.
    int Run(const std::string& file, int kind, long& target, bool fresh = false)
    {
        AfxFileAnswer pick;
        pick.paths = {file};
        hook.AnswerFileDialog(pick);
        // A new construction of a delivery that does not tell its standard
        // from the several it may be of takes the first one offered (a
        // delivery that states its applied standard is not asked about).
        if (fresh) hook.AnswerDialog(kChooseStandard, [](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
        hook.AnswerDialog(IDD_XMLCOPY_ID, [](CDialog* d) {
            auto* copy = static_cast<CXmlCopyDlg*>(d);
            for (int i = 0; i < 5000 && !copy->IsEnded(); ++i) {
                AfxPumpPendingMessages();
                usleep(2000);
            }
            return IDCANCEL;
        });
        return XmlImp(db->Enterprise(), &target, 0, kind, 1);
    }
    // Renames a construction behind the business's back, then lets the
    // business read its list again.
    void Rename(long con, const char* name)
    {
        db->Exec((std::string(u8"UPDATE CONSTRUCTION SET [工事名称] = '") + name + "' WHERE CON_RECNO = " +
                  std::to_string(con)).c_str());
        db->Enterprise()->Exit();
        db->Enterprise()->Init(0);
    }
    long ConstructionNamed(const char* name)
    {
        std::string v = db->Query((std::string(u8"SELECT CON_RECNO FROM CONSTRUCTION WHERE [工事名称] = '") + name + "'").c_str());
        return v == "<null>" ? -1 : atol(v.c_str());
    }
    std::string Count(const std::string& sql) { return db->Query(sql.c_str()); }
    std::string Shown()
    {
        std::string all;
        for (const auto& r : hook.Shown()) all += Utf8(r.text) + "\n";
        return all;
    }
    // A standard whose photo-only PHOTO.XML holds the construction block:
    // the electrical works' standard with its deliveries under the older
    // photo DTD (PHOTO02; the shipped definition declares PHOTO04, whose
    // layout has no construction block).
    static constexpr int kNamingStandard = 6;
    long DeliverNaming(const char* name) { return Deliver(name, 1, kNamingStandard, nullptr, true); }
    void RefusedPhotoIsTakenBackWhole();
    // Whether the PostgreSQL driver prepares statements with bound values
    // on the server (its connection attribute); 1 on the local engine.
    int PreparesOnServer()
    {
        if (GetParam() != dbms::Engine::PostgreSQL) return 1;
        SQLULEN on = 0;
        if (!SQL_SUCCEEDED(SQLGetConnectAttr(db->Db().m_hdbc, 65540, &on, 0, NULL))) return -1;
        return (int)on;
    }
    static constexpr UINT IDD_XMLCOPY_ID = 501;
    static constexpr UINT kChooseStandard = 1050;

    ProgramFolder program;
    ModuleManifest manifest;
    std::unique_ptr<PhotoDb> db;
    TempFolder out{"nximp"};
    AfxTestHook hook;
};

TEST_P(Import, PhotoXmlIntoANewConstructionAndOverTheSameName)
{
    // A photo-only delivery that names its construction: the grouped layout
    // (the 2008 edition's PHOTO.XML carries no construction block).
    long source = DeliverNaming(u8"往復工事");
    // The source gets another name: the delivery names a construction that
    // does not exist yet.
    Rename(source, u8"元の工事");
    hook.AnswerMessageBox(IDYES, "工事名『往復工事』の提出データを読み込みます");
    hook.AnswerMessageBox(IDOK, "PHOTO.XMLデータの読込みは正常に終了しました");
    long target = -1;
    ASSERT_EQ(1, Run(out.Win("PHOTO/photo.xml"), 0, target)) << Shown();
    long made = ConstructionNamed(u8"往復工事");
    ASSERT_EQ(made, target);
    std::string con = std::to_string(made);
    EXPECT_EQ("2", Count("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = " + con));
    // Dates are stored right-aligned in their width.
    EXPECT_EQ("20240615", Count(u8"SELECT MIN(LTRIM([撮影年月日])) FROM PICTURE WHERE CON_RECNO = " + con));
    EXPECT_EQ(u8"左岸", Count(u8"SELECT MIN([工種区分予備1]) FROM PICTURE WHERE CON_RECNO = " + con));
    // Boxes from the work kinds and the reserve (道路土工/掘削工/床掘り/左岸);
    // one drawing, linked twice.
    EXPECT_EQ(u8"左岸", Count(u8"SELECT c.CAB_NAME FROM CABINET c, PICTURE p WHERE p.CAB_RECNO = c.CAB_RECNO AND "
                             u8"p.CON_RECNO = " + con + " GROUP BY c.CAB_NAME"));
    EXPECT_EQ("1", Count("SELECT COUNT(*) FROM DRAFT WHERE CON_RECNO = " + con));
    EXPECT_EQ("2", Count("SELECT COUNT(*) FROM DRAFTLINK WHERE CON_RECNO = " + con));
    EXPECT_EQ(CString(out.Win("PHOTO").c_str()) + "\\", GetXmlDirsRegData("ImPath"));

    // Again into the construction of that name: its record stays, its photos
    // are replaced.
    hook.Clear();
    hook.AnswerMessageBox(IDYES, "工事名『往復工事』");
    hook.AnswerMessageBox(IDYES, "既に同名の工事が存在します");
    hook.AnswerMessageBox(IDYES, "本当に実行してもよろしいですか");
    hook.AnswerMessageBox(IDOK, "正常に終了しました");
    target = -1;
    ASSERT_EQ(1, Run(out.Win("PHOTO/PHOTO.XML"), 0, target, false)) << Shown();
    EXPECT_EQ(made, target);
    EXPECT_EQ("2", Count("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = " + con));
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
}

TEST_P(Import, PhotosWrittenBeforeAQuestionAreStoredAndStayWhenTheUserGivesUp)
{
    long source = DeliverNaming(u8"途中工事");
    Rename(source, u8"元の工事");
    // The second photo is not where the delivery puts it: the import asks
    // for the folder that holds it.
    std::vector<fs::path> pics;
    for (auto& e : fs::directory_iterator(out.path + "/PHOTO/PIC")) pics.push_back(e.path());
    ASSERT_EQ(2u, pics.size());
    std::sort(pics.begin(), pics.end());
    fs::remove(pics[1]);
    const std::string others = "FROM PICTURE WHERE CON_RECNO <> " + std::to_string(source);
    std::vector<std::string> seenWhileAsked;
    hook.AnswerMessageBox(IDYES, "の提出データを読み込みます");
    hook.AnswerMessageBox(
        [&](const std::string&) {
            // While the question waits, the first photo is stored for every
            // other client of the database.
            seenWhileAsked = db->ClientQuery("SELECT COUNT(*) " + others);
            return IDCANCEL;
        },
        "Photoフォルダを指定してください");
    hook.AnswerMessageBox(IDOK, "処理は中断されました");
    long target = -1;
    EXPECT_EQ(0, Run(out.Win("PHOTO/PHOTO.XML"), 0, target));
    EXPECT_EQ(std::vector<std::string>{"1"}, seenWhileAsked) << Shown();
    // The photo written stays whole, its stored file with it; nothing of the
    // one not found was written.
    auto stored = db->ClientQuery("SELECT PIC_SAVEPATH " + others);
    ASSERT_EQ(1u, stored.size()) << Shown();
    ASSERT_EQ(0u, stored[0].rfind("%Pic%", 0)) << stored[0];
    std::string file = db->PicFolder() + "/" + stored[0].substr(5);
    std::replace(file.begin(), file.end(), '\\', '/');
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(std::vector<std::string>{"0"}, db->ClientQuery("SELECT COUNT(*) FROM PICTURE WHERE PIC_RECNO = 0"));
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
}

// What a photo stores reaches the database as the import made it, however
// the driver sends the values: its thumbnail a whole JPEG, its numbers and
// texts as read (seen through the engine's own client). On the server the
// connection prepares statements as before once the import has ended.
TEST_P(Import, AReadBackPhotoKeepsItsThumbnailAndValuesAndTheConnectionItsSettings)
{
    long source = DeliverNaming(u8"値工事");
    Rename(source, u8"元の工事");
    EXPECT_EQ(PreparesOnServer(), 1);
    hook.AnswerMessageBox(IDYES, "の提出データを読み込みます");
    hook.AnswerMessageBox(IDOK, "正常に終了しました");
    long target = -1;
    ASSERT_EQ(1, Run(out.Win("PHOTO/PHOTO.XML"), 0, target)) << Shown();
    // The thumbnail's block: a JPEG from its start marker to its end marker
    // and nothing after it, its length alike on both engines; text bytes
    // there would be the value's quoting.
    const bool local = GetParam() == dbms::Engine::SQLite;
    const std::string hex = local ? "hex(PIC_IMAGE)" : "upper(encode(pic_image, 'hex'))";
    const std::string end = local ? "substr(" + hex + ", -4) = 'FFD9'" : "right(" + hex + ", 4) = 'FFD9'";
    const std::string bytes = local ? "length(PIC_IMAGE)" : "octet_length(pic_image)";
    EXPECT_EQ(db->ClientQuery("SELECT substr(" + hex + ", 1, 8), " + end + ", " + bytes +
                              u8", PIC_WIDTH, PIC_HEIGHT, \"写真タイトル\" FROM PICTURE WHERE CON_RECNO = " +
                              std::to_string(target) + " ORDER BY PIC_SORT"),
              (std::vector<std::string>{std::string("FFD8FFE0|") + (local ? "1" : "t") + u8"|2860|64|48|掘削状況",
                                        std::string("FFD8FFE0|") + (local ? "1" : "t") + u8"|2860|64|48|床掘完了"}));
    EXPECT_EQ(PreparesOnServer(), 1);
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
}

TEST_P(Import, APhotoTheDatabaseRefusesIsTakenBackWholeAndThePhotosBeforeItStay) { RefusedPhotoIsTakenBackWhole(); }

TEST_P(Import, ADriverThatTakesBackWholeTransactionsLosesNoPhotoOfABatch)
{
    if (GetParam() != dbms::Engine::PostgreSQL) GTEST_SKIP() << "a setting of the PostgreSQL driver";
    // The driver rolls back the whole transaction on an error: photos
    // batched before a refused statement would go with it.
    ASSERT_TRUE(db->Reconnect("Protocol=7.4-1"));
    RefusedPhotoIsTakenBackWhole();
}

void Import::RefusedPhotoIsTakenBackWhole()
{
    long source = DeliverNaming(u8"拒否工事");
    Rename(source, u8"元の工事");
    // The database refuses the second photo's title, as a server's rule
    // would: its statement fails in the middle of the batch.
    const std::string refuse =
        GetParam() == dbms::Engine::SQLite
            ? u8"CREATE TRIGGER refuse BEFORE UPDATE ON PICTURE WHEN NEW.[写真タイトル] = '床掘完了' "
              u8"BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            : u8"CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              u8"IF NEW.\"写真タイトル\" = '床掘完了' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$; "
              u8"CREATE TRIGGER refuse BEFORE UPDATE ON picture FOR EACH ROW EXECUTE FUNCTION refuse();";
    db->ClientQuery(refuse);
    auto storedFiles = [&] {
        std::set<std::string> all;
        for (auto& e : fs::recursive_directory_iterator(db->PicFolder()))
            if (e.is_regular_file()) all.insert(e.path().string());
        return all;
    };
    const std::set<std::string> before = storedFiles();
    const std::string others = "FROM PICTURE WHERE CON_RECNO <> " + std::to_string(source);
    hook.AnswerMessageBox(IDYES, "の提出データを読み込みます");
    hook.AnswerMessageBox(IDOK, "書き込めませんでした");
    hook.AnswerMessageBox(IDOK, "処理は中断されました");
    long target = -1;
    EXPECT_EQ(0, Run(out.Win("PHOTO/PHOTO.XML"), 0, target));
    // The first photo of the batch stays, whole, for every client; of the
    // refused one neither a row nor a stored file is left.
    EXPECT_EQ(std::vector<std::string>{u8"掘削状況"}, db->ClientQuery(u8"SELECT \"写真タイトル\" " + others))
        << Shown();
    EXPECT_EQ(std::vector<std::string>{"1"}, db->ClientQuery("SELECT COUNT(*) " + others));
    // The files stored: the first photo's and the drawing it links.
    std::set<std::string> added;
    for (const std::string& f : storedFiles())
        if (!before.count(f)) added.insert(fs::path(f).filename().string());
    EXPECT_EQ(2u, added.size()) << testing::PrintToString(added);
    EXPECT_EQ(PreparesOnServer(), 1);
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
}

TEST_P(Import, IndexFileBringsTheCompletionDocumentsThroughTheModule)
{
    manifest.SetCode(StandardCode(0));
    long source = Deliver(u8"図書工事", 0);
    Rename(source, u8"図書元");
    std::string log = out.path + "/../" + fs::path(out.path).filename().string() + ".log";
    fs::remove(log);
    hook.AnswerMessageBox(IDYES, "工事名『図書工事』");
    hook.AnswerMessageBox(IDOK, "完成図書提出データの読込みは正常に終了しました");
    long target = -1;
    ASSERT_EQ(1, Run(out.Win("INDEX_C.XML"), 1, target, true)) << Shown();
    EXPECT_EQ("2", Count("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = " + std::to_string(target)));
    std::string calls = ReadText(log);
    EXPECT_NE(std::string::npos, calls.find("init " + std::to_string(target))) << calls;
    EXPECT_NE(std::string::npos, calls.find("mkdir")) << calls;
    EXPECT_NE(std::string::npos, calls.find("import ")) << calls;
    EXPECT_NE(std::string::npos, calls.find("exit")) << calls;
    // The end of an import that went well is news: the information icon.
    bool told = false;
    for (const auto& r : hook.Shown())
        if (r.kind == AfxShownRecord::MessageBox && r.text.find("正常に終了しました") != std::string::npos) {
            told = true;
            EXPECT_EQ((UINT)MB_ICONINFORMATION, r.icon) << "the success box carries another icon";
        }
    EXPECT_TRUE(told) << Shown();
    fs::remove(log);

    // A PHOTO.XML that cannot be read whole (a code Shift_JIS leaves
    // unassigned in a title) stops the reading of the delivery: no photo and
    // no document comes in, and the message names the photo and the item.
    const std::string photoXml = out.path + "/PHOTO/PHOTO.XML";
    const std::string whole = ReadText(photoXml);
    std::string bytes = whole;
    const std::string title = Cp932(u8"<写真タイトル>");
    size_t at = bytes.find(title);
    ASSERT_NE(std::string::npos, at);
    bytes.insert(at + title.size(), "\x85\x40");
    WriteText(photoXml, bytes);
    Rename(target, u8"図書先");
    hook.Clear();
    hook.AnswerMessageBox(IDYES, "工事名『図書工事』");
    hook.AnswerMessageBox(IDOK, "XMLファイルの読込みに失敗しました");
    hook.AnswerMessageBox(IDOK, "処理は中断されました");
    long again = -1;
    EXPECT_EQ(0, Run(out.Win("INDEX_C.XML"), 1, again, true)) << Shown();
    EXPECT_NE(std::string::npos, Shown().find(u8"写真タイトル：Shift_JIS に割り当てのない文字コード 85 40")) << Shown();
    EXPECT_EQ("0", Count(u8"SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO NOT IN (" + std::to_string(source) + ", " +
                         std::to_string(target) + ")"));
    EXPECT_TRUE(ReadText(log).empty()) << ReadText(log);

    // The same in a completion document's file, which its module would read
    // as an empty binder after the photos are in: refused before anything is
    // read, with the file and the code named (iconv agrees it is no Shift_JIS).
    WriteText(photoXml, whole);
    std::string document;
    for (const auto& e : fs::recursive_directory_iterator(out.path)) {
        std::string name = e.path().filename().string();
        if (e.is_regular_file() && e.path().extension() == ".XML" && name != "INDEX_C.XML" && name != "PHOTO.XML")
            document = e.path().string();
    }
    ASSERT_FALSE(document.empty()) << "the delivery has no document file";
    bytes = ReadText(document);
    at = bytes.rfind("</");
    ASSERT_NE(std::string::npos, at);
    bytes.insert(at, "\x85\x40");
    WriteText(document, bytes);
    EXPECT_NE(0, std::system(("iconv -f CP932 -t UTF-8 '" + document + "' >/dev/null 2>&1").c_str()));
    hook.Clear();
    hook.AnswerMessageBox(IDOK, "XMLファイルの読込みに失敗しました");
    hook.AnswerMessageBox(IDOK, "処理は中断されました");
    again = -1;
    EXPECT_EQ(0, Run(out.Win("INDEX_C.XML"), 1, again, true)) << Shown();
    EXPECT_NE(std::string::npos, Shown().find(u8"「" + fs::path(document).filename().string() + u8"」")) << Shown();
    EXPECT_NE(std::string::npos, Shown().find(u8"Shift_JIS に割り当てのない文字コード 85 40")) << Shown();
    EXPECT_EQ("0", Count(u8"SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO NOT IN (" + std::to_string(source) + ", " +
                         std::to_string(target) + ")"));
    EXPECT_TRUE(ReadText(log).empty()) << ReadText(log);

    // A document file cut short (xmllint agrees it is not well-formed) is
    // refused as well, before a photo is read.
    bytes.erase(at);
    WriteText(document, bytes);
    EXPECT_NE(0, std::system(("xmllint --noout '" + document + "' >/dev/null 2>&1").c_str()));
    hook.Clear();
    hook.AnswerMessageBox(IDOK, "XMLファイルの読込みに失敗しました");
    hook.AnswerMessageBox(IDOK, "処理は中断されました");
    again = -1;
    EXPECT_EQ(0, Run(out.Win("INDEX_C.XML"), 1, again, true)) << Shown();
    EXPECT_NE(std::string::npos, Shown().find(fs::path(document).filename().string() + u8"」")) << Shown();
    EXPECT_NE(std::string::npos, Shown().find(u8"XMLファイルの形式が正しくありません")) << Shown();
    EXPECT_EQ("0", Count(u8"SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO NOT IN (" + std::to_string(source) + ", " +
                         std::to_string(target) + ")"));
    EXPECT_TRUE(ReadText(log).empty()) << ReadText(log);
    fs::remove(log);
}

// Construction fields, facilities with their buildings and water routes
// come back from the index file as they were delivered.
TEST_P(Import, IndexFileBringsBackFieldsFacilitiesAndRoutes)
{
    for (int standard : {7, 8}) {
        SCOPED_TRACE("standard " + std::to_string(standard));
        EmptyFolder(out.path);
        manifest.Reset(StandardCode(standard));
        std::string name = u8"往復" + std::to_string(standard);
        long source = Deliver(name.c_str(), 0, standard, [&](long con) {
            if (standard == 7) {
                long f = db->Facility(con, 0, {{u8"施設識別コード", "F-01"}, {u8"施設名称", u8"庁舎"}});
                db->Facility(con, f, {{u8"建築物識別コード", "B-01"}, {u8"建築物名称", u8"本館"}, {u8"所在地", u8"千代田"}});
                db->Facility(con, f, {{u8"建築物識別コード", "B-02"}, {u8"建築物名称", u8"別館"}});
            } else {
                db->Route(con, {{u8"対象水系路線名", u8"荒川"}, {u8"対象河川コード1", "8303"}, {u8"対象河川コード2", "8304"}});
                db->Route(con, {{u8"対象水系路線名", u8"多摩川"}});
            }
        });
        Rename(source, (name + u8"元").c_str());
        hook.Clear();
        hook.AnswerMessageBox(IDYES, "の提出データを読み込みます");
        hook.AnswerMessageBox(IDOK, "完成図書提出データの読込みは正常に終了しました");
        long target = -1;
        ASSERT_EQ(1, Run(out.Win("INDEX_C.XML"), 1, target, false)) << Shown();
        std::string con = std::to_string(target);
        EXPECT_EQ("1", Count(u8"SELECT COUNT(*) FROM CONSTRUCTION WHERE CON_RECNO = " + con +
                             u8" AND [工期開始日] = '20240401' AND [工期終了日] = '20250331'"));
        if (standard == 7) {
            EXPECT_EQ(u8"庁舎", Count(u8"SELECT [施設名称] FROM INSTITUTION WHERE INS_PARENT = 0 AND CON_RECNO = " + con));
            EXPECT_EQ(u8"B-01 本館 千代田|B-02 別館 ",
                      Count(u8"SELECT " + std::string(GetParam() == dbms::Engine::SQLite ? "GROUP_CONCAT" : "STRING_AGG") +
                            u8"([建築物識別コード] || ' ' || [建築物名称] || ' ' || COALESCE([所在地], ''), '|') FROM "
                            u8"(SELECT * FROM INSTITUTION WHERE INS_PARENT <> 0 AND CON_RECNO = " + con +
                            u8" ORDER BY [建築物識別コード]) b"));
        } else {
            EXPECT_EQ("2", Count("SELECT COUNT(*) FROM WATERROUTE WHERE CON_RECNO = " + con));
            EXPECT_EQ("8304", Count(u8"SELECT [対象河川コード2] FROM WATERROUTE WHERE [対象水系路線名] = '荒川' AND CON_RECNO = " + con));
        }
    }
}

// The photo program reads a whole delivery with documents when the user
// points it at the delivery's index file: the photos of its PHOTO folder
// with their titles come in, in every folder set tried.
TEST_P(Import, PhotoProgramReadsADeliveryThroughItsIndexFile)
{
    for (int standard : {0, 2, 4, 6, 8, 9, 10}) {
        SCOPED_TRACE("standard " + std::to_string(standard));
        EmptyFolder(out.path);
        manifest.Reset(StandardCode(standard));
        std::string name = u8"写真受入" + std::to_string(standard);
        long source = Deliver(name.c_str(), 0, standard);
        const std::string index = standard == 9 ? "INDEX_EC.XML" : "INDEX_C.XML";
        ASSERT_TRUE(fs::exists(out.path + "/" + index));
        ASSERT_TRUE(fs::exists(out.path + "/PHOTO/PHOTO.XML"));
        Rename(source, (name + u8"元").c_str());
        hook.Clear();
        hook.AnswerMessageBox(IDYES, "の提出データを読み込みます");
        hook.AnswerMessageBox(IDOK, "PHOTO.XMLデータの読込みは正常に終了しました");
        long target = -1;
        // Where the category has several standards the user is asked for one.
        ASSERT_EQ(1, Run(out.Win(index), 0, target, true)) << Shown();
        ASSERT_NE(source, target);
        std::string con = std::to_string(target);
        EXPECT_EQ(name, Count(u8"SELECT [工事名称] FROM CONSTRUCTION WHERE CON_RECNO = " + con));
        for (const char* title : {u8"掘削状況", u8"床掘完了"})
            EXPECT_EQ("1", Count(u8"SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = " + con + u8" AND [写真タイトル] = '" +
                                 title + "'"))
                << title;
        // The photo files themselves came along.
        EXPECT_EQ("2", Count("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = " + con));
        // The next import starts in the delivery's folder.
        EXPECT_EQ(CString(out.Win().c_str()) + "\\", GetXmlDirsRegData("ImPath"));
    }
    // An index file without a PHOTO folder beside it is no delivery of photos.
    fs::remove_all(out.path + "/PHOTO");
    hook.Clear();
    hook.AnswerMessageBox(IDOK, "PHOTO.XMLファイルを指定してください");
    long target = -1;
    EXPECT_EQ(0, Run(out.Win("INDEX_C.XML"), 0, target, false));
    EXPECT_NE(std::string::npos, Shown().find(u8"PHOTO.XMLファイルを指定してください")) << Shown();
    EXPECT_EQ(-1, target);
}

TEST_P(Import, RefusalsBeforeAnythingIsWritten)
{
    // No business, a wrong file name, a cancelled choice.
    long target = 5;
    hook.AnswerMessageBox(IDOK, "事業が選択されていません");
    EXPECT_EQ(0, XmlImp(NULL, &target, 0, 0, 1));
    AfxFileAnswer pick;
    pick.paths = {out.Win("INDEX_C.XML")};
    hook.AnswerFileDialog(pick);
    hook.AnswerMessageBox(IDOK, "PHOTO.XMLファイルを指定してください");
    EXPECT_EQ(0, XmlImp(db->Enterprise(), &target, 0, 0, 1));
    AfxFileAnswer cancel;
    cancel.bOK = FALSE;
    hook.AnswerFileDialog(cancel);
    EXPECT_EQ(0, XmlImp(db->Enterprise(), &target, 0, 1, 1));
    EXPECT_EQ(-1, target);
    // Photos delivered as a folder tree with a text file beside each photo
    // and no XML: whether the user names a PHOTO.XML in it or one of its
    // photos, he is told why it cannot be read.
    fs::create_directories(out.path + u8"/tree/見本工事/着工前");
    WriteText(out.path + u8"/tree/見本工事/着工前/全景.JPG", "jpeg");
    WriteText(out.path + u8"/tree/見本工事/着工前/全景.TXT", "title");
    for (const char* rel : {"tree/PHOTO.XML", u8"tree/見本工事/着工前/全景.JPG"}) {
        AfxFileAnswer a;
        a.paths = {out.Win(rel)};
        hook.AnswerFileDialog(a);
        hook.AnswerMessageBox(IDOK, "PHOTO.XMLがありません。\n写真をフォルダと説明文のTXTファイルで整理した提出データ");
        EXPECT_EQ(0, XmlImp(db->Enterprise(), &target, 0, 0, 1)) << rel;
    }
    // A PHOTO.XML without photos.
    WriteText(out.path + "/PHOTO/PHOTO.XML", "<?xml version=\"1.0\"?><photodata/>");
    hook.AnswerFileDialog([&] {
        AfxFileAnswer a;
        a.paths = {out.Win("PHOTO/PHOTO.XML")};
        return a;
    }());
    hook.AnswerMessageBox(IDOK, "登録されているデータがありません");
    EXPECT_EQ(0, XmlImp(db->Enterprise(), &target, 0, 0, 1));
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
}

// Crafted deliveries: names that lead out of the delivery, elements that
// name the database's own columns, a DTD outside the photo folder and an
// external entity. Each is read safely or refused with its message.
TEST_P(Import, CraftedDeliveriesAreReadSafelyOrRefused)
{
    struct Case {
        const char* what;
        std::function<void(std::string&)> craft;  // on PHOTO.XML (UTF-8)
        int result;
        const char* message;                      // the refusal's message (CP932), or null
        bool asks;                                // the delivery is read and its construction asked for
        std::vector<std::pair<std::string, std::string>> checks;  // SQL (UTF-8, "@" the new construction) and answer
        const char* detail = nullptr;  // more that the message names (UTF-8)
    };
    auto insertBefore = [](std::string& xml, const char* tag, const std::string& text) {
        size_t at = xml.find(tag);
        if (at != std::string::npos) xml.insert(at, text);
    };
    auto prefixFirst = [](std::string& xml, const char* tag, const char* prefix) {
        size_t at = xml.find(tag);
        if (at != std::string::npos) xml.insert(at + strlen(tag), prefix);
    };
    const Case cases[] = {
        {"columns of record, owner, file and access",
         [&](std::string& xml) {
             insertBefore(xml, u8"<写真タイトル>",
                          u8"<PIC_RECNO>999999</PIC_RECNO><CAB_RECNO>1</CAB_RECNO><PIC_SAVEPATH>C:\\x.jpg</PIC_SAVEPATH>"
                          u8"<写真GUID>{stolen}</写真GUID><SYS_FLAG>9</SYS_FLAG>");
             insertBefore(xml, u8"<工事名称>", u8"<CON_TEKIYO>x</CON_TEKIYO><CON_RECNO>1</CON_RECNO>");
         },
         1, nullptr, true,
         {{"SELECT COUNT(*) FROM PICTURE WHERE PIC_RECNO = 999999 OR PIC_SAVEPATH = 'C:\\x.jpg'", "0"},
          {u8"SELECT COUNT(*) FROM PICTURE WHERE [写真GUID] = '{stolen}'", "0"},
          {"SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = @", "2"},
          {"SELECT COUNT(*) FROM CONSTRUCTION WHERE CON_TEKIYO = 'x'", "0"}}},
        {"a drawing named out of DRA",
         [&](std::string& xml) { prefixFirst(xml, u8"<参考図ファイル名>", "..\\..\\"); },
         1, nullptr, true,
         {{"SELECT COUNT(*) FROM DRAFTLINK WHERE CON_RECNO = @", "1"}}},
        {"a DTD named out of the photo folder",
         [&](std::string& xml) {
             size_t at = xml.find("SYSTEM \"");
             if (at != std::string::npos) xml.insert(at + 8, "..\\..\\");
         },
         1, nullptr, true,
         {{"SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = @", "2"}}},
        {"a photo named out of PIC",
         [&](std::string& xml) { prefixFirst(xml, u8"<写真ファイル名>", "..\\..\\"); },
         0, "ファイル名として使えない文字", true,
         {{"SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = @", "0"}}},
        {"an external entity",
         [&](std::string& xml) {
             size_t at = xml.find("<!DOCTYPE");
             size_t end = xml.find('>', at);
             xml.replace(at, end - at + 1,
                         "<!DOCTYPE photodata [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>");
             prefixFirst(xml, u8"<写真タイトル>", "&x;");
         },
         0, "XMLファイルの読込みに失敗しました", false, {}},
        // A code Shift_JIS leaves unassigned ("\x85\x40", put in for the
        // marker below) is never read as a "?": nothing is read, and the
        // message names the photo, the item and the code.
        {"a code Shift_JIS leaves unassigned",
         [&](std::string& xml) { prefixFirst(xml, u8"<写真タイトル>", "\x01\x02"); },
         0, "XMLファイルの読込みに失敗しました", false,
         {{u8"SELECT COUNT(*) FROM PICTURE WHERE [写真タイトル] LIKE '%?%'", "0"}},
         u8"「写真『P0000001.JPG』」 写真タイトル：Shift_JIS に割り当てのない文字コード 85 40 があります。"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyFolder(out.path);
        std::string name = u8"細工" + std::to_string(++n);
        long source = DeliverNaming(name.c_str());
        Rename(source, (name + u8"元").c_str());
        std::string path = out.path + "/PHOTO/PHOTO.XML";
        std::string xml = Utf8(ReadText(path));
        c.craft(xml);
        std::string bytes = Cp932(xml);
        for (size_t at; (at = bytes.find("\x01\x02")) != std::string::npos;) bytes.replace(at, 2, "\x85\x40");
        WriteText(path, bytes);
        if (c.detail) EXPECT_NE(0, std::system(("iconv -f CP932 -t UTF-8 '" + path + "' >/dev/null 2>&1").c_str()));
        hook.Clear();
        if (c.asks) hook.AnswerMessageBox(IDYES, "の提出データを読み込みます");
        if (c.message) hook.AnswerMessageBox(IDOK, c.message);
        hook.AnswerMessageBox(IDOK, c.result ? "正常に終了しました" : "処理は中断されました");
        long target = -1;
        EXPECT_EQ(c.result, Run(out.Win("PHOTO/PHOTO.XML"), 0, target)) << Shown();
        for (const auto& check : c.checks) {
            std::string sql = check.first;
            size_t at = sql.find('@');
            if (at != std::string::npos) sql.replace(at, 1, std::to_string(target));
            EXPECT_EQ(check.second, Count(sql)) << sql;
        }
        if (c.detail) EXPECT_NE(std::string::npos, Shown().find(c.detail)) << Shown();
        EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
    }
}

INSTANTIATE_ON_BOTH_ENGINES(Import);

}  // namespace
