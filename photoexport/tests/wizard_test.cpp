// The delivery wizard: the numbers it derives and keeps, its summary, its
// refusals, and whole deliveries driven through its pages and the copy
// dialog as a user would.
#include <afxtesthook.h>
#include <afxwin.h>
#include <win/pathmap.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Construction.h"
#include "CopyDlg.h"
#include "Enterprise.h"
#include "NodeOb.h"
#include "PeResource.h"
#include "PeStrings.h"
#include "PhotoExport.h"
#include "Settings.h"
#include "Wizard.h"
#include "XRegKey.h"
#include "XmlExpJob.h"
#include "fixture.h"
#include "test_paths.h"

namespace fs = std::filesystem;
using namespace pet;

namespace {

// ---- numbers ------------------------------------------------------------------------

struct NumberCase {
    const char* what;
    int photoOnly, standard;
    int useStart, startMedia, startSerial, useMedia, mediaNumber, mediaTotal;
    int disks, lastSerial;
    // What the job takes over.
    int jobFirstMedia, jobFirstSerial, jobMedia, jobTotal;
    // What the next delivery starts from.
    int nextMedia, nextSerial, nextTotal, totalDisk;
};

const NumberCase kNumbers[] = {
    {"first photo delivery", 1, 0, 0, 1, 1, 0, 1, 1, 1, 3, 1, 1, 1, 0, 1, 1, 1, 1},
    {"start numbers on, two disks", 1, 0, 1, 3, 5, 0, 1, 1, 2, 9, 3, 5, 1, 0, 5, 9, 1, 4},
    {"numbers of the highway standard", 1, 4, 1, 2, 1, 0, 1, 1, 3, 4, 2, 1, 2, 1, 5, 4, 4, 4},
    {"2004 standard without start numbers", 1, 8, 0, 6, 6, 1, 3, 9, 1, 2, 1, 1, 1, 0, 1, 1, 9, 1},
    {"documents: total grows to the disks", 0, 0, 0, 1, 1, 1, 1, 1, 3, 2, 1, 1, 1, 1, 1, 1, 3, 3},
    {"documents from media 2 of 5", 0, 0, 1, 7, 7, 1, 2, 5, 2, 4, 2, 1, 2, 5, 4, 4, 5, 5},
    {"documents without media numbers", 0, 0, 0, 1, 1, 0, 4, 4, 2, 2, 1, 1, 1, 0, 1, 1, 4, 2},
};

TEST(WizardNumbers, HandOverAndFinishTable)
{
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(c.what);
        CXmlExpJob job(c.photoOnly);
        job.criterion = (unsigned)c.standard;
        CXmlExpSettings s;
        s.photoOnly = c.photoOnly;
        s.useStartNumbers = c.useStart;
        s.startMedia = c.startMedia;
        s.startSerial = c.startSerial;
        s.useMediaNumbers = c.useMedia;
        s.mediaNumber = c.mediaNumber;
        s.mediaTotal = c.mediaTotal;
        job.SetUp(s, NULL);
        EXPECT_EQ(c.jobFirstMedia, job.firstMediaNumber);
        EXPECT_EQ(c.jobFirstSerial, job.firstPhotoSerial);
        EXPECT_EQ(c.jobMedia, job.mediaNumber);
        EXPECT_EQ(c.jobTotal, job.mediaTotal);
        // The plan: its disks, and the serial after its last photo.
        for (int i = 0; i < c.disks; ++i) job.disks.Add(new CDiskPlan);
        job.firstPhotoSerial = c.lastSerial;
        pe::TakeFinishNumbers(s, job, c.standard);
        EXPECT_EQ(c.nextMedia, s.startMedia);
        EXPECT_EQ(c.nextSerial, s.startSerial);
        EXPECT_EQ(c.nextTotal, s.mediaTotal);
        EXPECT_EQ(c.totalDisk, s.totalDisk);
    }
}

TEST(WizardNumbers, DeliveredFoldersFollowTheStandard)
{
    struct Case {
        int photoOnly, standard;
        std::vector<int> ticked, expected;
    } cases[] = {
        {1, 0, {}, {5}},
        {1, 4, {}, {0, 5}},
        {1, 9, {}, {0, 5}},
        {0, 0, {1, 5, 8}, {0, 1, 5, 7}},            // 特記仕様書 entries follow DRAWINGS
        {0, 6, {2, 8, 9}, {0, 2, 8}},
        {0, 7, {1, 7, 10}, {0, 1, 7, 10}},          // kind 7 is a folder of its own
        {0, 10, {3, 7, 21}, {0, 3, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.standard) + (c.photoOnly ? " photos" : " documents"));
        CXmlExpJob job(c.photoOnly);
        job.criterion = (unsigned)c.standard;
        CXmlExpSettings s;
        s.photoOnly = c.photoOnly;
        for (int k : c.ticked) s.documentFlags[k] = 1;
        job.SetUp(s, NULL);
        std::vector<int> on;
        for (int k = 0; k < pe::kMaxKinds; ++k)
            if (job.folderOn[k]) on.push_back(k);
        EXPECT_EQ(c.expected, on);
        EXPECT_EQ(c.standard == 7 ? 0 : 1, job.attachPhotoViewer);
    }
}

TEST(WizardNumbers, StartNumbersKeepTheirTypesAndDefaults)
{
    CString business = "事業/A", con = "工事１";
    // The slash of the business name opens no key of its own.
    EXPECT_GE(pe::StartNumberKey(business, con).Find("開始番号/事業／A/工事１"), 0) << (LPCTSTR)pe::StartNumberKey(business, con);
    CXRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.CreatePath(HKEY_CURRENT_USER, pe::StartNumberKey(business, con)));
    key.SetKeyValue("START_MEDIA", (DWORD)4);
    key.SetKeyValue("START_SERIAL", "12");  // a text is not a number here
    key.SetKeyValue("MEDIA_RSV", "予備");
    key.Close();
    CXmlExpSettings s;
    ASSERT_EQ(1, pe::LoadStartNumbers(s, business, con));
    EXPECT_EQ(4, s.startMedia);
    EXPECT_EQ(1, s.startSerial);
    EXPECT_EQ(0, s.useStartNumbers);
    EXPECT_EQ(CString("予備"), s.mediaReserve);
    s.startSerial = 30;
    s.totalDisk = 2;
    ASSERT_EQ(1, pe::SaveStartNumbers(s, business, con));
    CXmlExpSettings back;
    pe::LoadStartNumbers(back, business, con);
    EXPECT_EQ(30, back.startSerial);
    DWORD total = 0;
    ASSERT_EQ(ERROR_SUCCESS, key.OpenPath(HKEY_CURRENT_USER, pe::StartNumberKey(business, con)));
    key.GetKeyValue("TOTAL_DISK", total);
    EXPECT_EQ(2u, total);
    // No key: the defaults stay.
    CXmlExpSettings fresh;
    EXPECT_EQ(0, pe::LoadStartNumbers(fresh, business, "別の工事"));
    EXPECT_EQ(1, fresh.startMedia);
}

// ---- summary ------------------------------------------------------------------------

// Reading an XML file for a writer shows nothing when the file is not well
// formed or missing: the writer reports it.
TEST(WizardSettings, UnreadableXmlIsReportedByTheCallerOnly)
{
    AfxTestHook hook;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pe-xml-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "bad.xml") << "<?xml version=\"1.0\"?>\n<a><b></a>\n";
    std::ofstream(dir / "good.xml") << "<?xml version=\"1.0\"?>\n<a><b>1</b></a>\n";
    for (const char* name : {"bad.xml", "missing.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadXmlTreeSax(win::ToWindowsPath((dir / name).string()).c_str()), nullptr);
    }
    CNodeOb* good = LoadXmlTreeSax(win::ToWindowsPath((dir / "good.xml").string()).c_str());
    EXPECT_NE(good, nullptr);
    delete good;
    EXPECT_TRUE(hook.Shown().empty()) << hook.Shown()[0].text;
    std::filesystem::remove_all(dir);
}

// The settings store's file helpers and folder defaults: a path by its
// kind, the library's own PHOTO.DTD resource (compared with the file it is
// built from), a whole file appended, and the folders of a fresh user.
TEST(WizardSettings, FileHelpersAndFolderDefaults)
{
    AfxTestHook hook;
    TempFolder dir("pe-store");
    WriteText(dir.path + "/a.txt", "abc\r\ndef");
    const std::string folder = dir.Win(), file = dir.Win("a.txt"), missing = dir.Win("none.txt");
    const struct {
        const std::string& path;
        int flag, exists;
    } paths[] = {{folder, 1, 1}, {folder, 0, 0}, {file, 0, 1}, {file, 1, 0}, {missing, 0, 0}, {missing, 1, 0}};
    for (const auto& p : paths) EXPECT_EQ(p.exists, IsPathExist(p.path.c_str(), p.flag)) << p.path << " " << p.flag;

    CMemFile mem;
    mem.Write("x", 1);
    EXPECT_EQ(-1, pe::WriteOwnResource(&mem, "PHOTO02", 4242));
    EXPECT_EQ(1u, (unsigned)mem.GetLength());
    EXPECT_EQ(1, pe::WriteOwnResource(&mem, "PHOTO02", IDR_PHOTO_DTD));
    std::string dtd = ReadText(dbms_testing::TestPath("SUITE_TEST_DATA") + "/../res/PHOTO.DTD");
    ASSERT_FALSE(dtd.empty());
    EXPECT_EQ(1 + dtd.size(), (size_t)mem.GetLength());
    EXPECT_EQ(0, pe::AppendFileToMemFile(&mem, file.c_str()));
    EXPECT_EQ(0, pe::AppendFileToMemFile(&mem, missing.c_str()));
    const size_t size = (size_t)mem.GetLength();
    BYTE* bytes = mem.Detach();
    std::string all(reinterpret_cast<const char*>(bytes), size);
    free(bytes);
    EXPECT_EQ("x" + dtd + "abc\r\ndef", all);

    // A fresh user: the import folder is My Documents, the output folder its
    // folder 提出, which is made.
    SetXmlDirsRegData("", "ImPath");
    SetXmlDirsRegData("", "ExPath");
    CString docs = GetXmlDirsRegData("ImPath"), out = GetXmlDirsRegData("ExPath");
    ASSERT_FALSE(docs.IsEmpty());
    CString expected = docs;
    if (expected.Right(1) != "\\") expected += "\\";
    EXPECT_EQ(expected + "提出", out);
    EXPECT_EQ(1, IsPathExist(out, 1));
    EXPECT_TRUE(hook.Shown().empty());
}

TEST(WizardSummary, DisksAndFolderBlocks)
{
    CXmlExpJob job(0);
    job.clusterBytes = 4096;
    auto disk = [&](int photos, int drawings, std::initializer_list<std::pair<int, int>> files) {
        CDiskPlan* p = new CDiskPlan;
        p->kindEntries[pe::kKindPhoto] = photos;
        p->drawingCount = drawings;
        for (auto f : files) p->kindEntries[f.first] = f.second;
        p->photoClusters = 256;  // one megabyte
        job.disks.Add(p);
        return p;
    };
    // One disk on a fixed drive: no media count.
    job.criterion = 2;
    job.driveType = DRIVE_FIXED;
    disk(3, 1, {{1, 2}, {7, 1}, {6, 4}});
    EXPECT_EQ(CString("◆提出データの内容\r\n"
                      "  ○DRAWINGS\r\n\t発注図面:\t2 ﾌｧｲﾙ\r\n\t特別仕様書:\t1 ﾌｧｲﾙ\r\n"
                      "  ○PHOTO\r\n\t写   真:\t3 枚\r\n\t参考図:\t1 枚\r\n"
                      "  ○OTHRS\r\n\tその他:\t4 ﾌｧｲﾙ\r\n"
                      "\r\n\t容  量:  1.00 Mﾊﾞｲﾄ\r\n"),
              CXmlPreviewPage::SummaryText(&job));
    // Three split disks from media 4.
    job.criterion = 0;
    job.splitClusters = 100;
    job.firstMediaNumber = 4;
    disk(1, 0, {});
    disk(0, 0, {{3, 1}});
    CString text = CXmlPreviewPage::SummaryText(&job);
    EXPECT_EQ(0, text.Find("  ﾒﾃﾞｨｱ の総数は 3 です。\r\n  （DISK 4 - DISK 6）\r\n\r\n◆DISK 4 の内容\r\n"));
    EXPECT_NE(-1, text.Find("\t特記仕様書:\t1 ﾌｧｲﾙ"));
    EXPECT_NE(-1, text.Find("◆DISK 6 の内容\r\n  ○PLAN\r\n\t施工計画書:\t1 ﾌｧｲﾙ\r\n"));
    // One disk on a removable drive names DISK 1 alone.
    CXmlExpJob single(1);
    single.driveType = DRIVE_REMOVABLE;
    single.disks.Add(new CDiskPlan);
    EXPECT_EQ(0, CXmlPreviewPage::SummaryText(&single).Find("  ﾒﾃﾞｨｱ の総数は 1 です。\r\n  （DISK 1）"));
    // Building repair photos and its documents.
    CDiskPlan repair;
    repair.kindEntries[pe::kKindPhoto] = 5;
    repair.drawingCount = 2;
    EXPECT_EQ(CString("  ○工事写真の撮り方\r\n\t写   真:\t5 枚\r\n\t参考図:\t2 枚\r\n"),
              CXmlPreviewPage::FolderSummary(&repair, 7, 1));
    EXPECT_EQ(CString("  ○PROCESS\r\n\t施工関係資料:\t5 ﾌｧｲﾙ\r\n"), CXmlPreviewPage::FolderSummary(&repair, 7, 0));
}

TEST(WizardSummary, SplitCapacityKeepsAMargin)
{
    TempFolder out("nxcap");
    CXmlExpJob job(1);
    strcpy(job.diskRoot, out.Win().c_str());
    ASSERT_TRUE(job.CheckDrive());
    ASSERT_TRUE(job.GetCapacity());
    ASSERT_EQ(DRIVE_FIXED, (int)job.driveType);
    EXPECT_EQ((int)std::min<DWORD>(job.freeClusters, INT_MAX), job.diskCapacity);  // fixed, no split: all
    int c = (int)job.clusterBytes;
    job.splitClusters = 104857600 / c;  // 100 MiB: less 5 MiB
    ASSERT_TRUE(job.GetCapacity());
    EXPECT_EQ(104857600 / c - 5242880 / c, job.diskCapacity);
    job.splitClusters = 52428800 / c;  // 50 MiB: 95 per cent
    ASSERT_TRUE(job.GetCapacity());
    EXPECT_EQ(52428800 / c * 95 / 100, job.diskCapacity);
}

// ---- through the pages ----------------------------------------------------------------

PhotoSpec Spec(const char* title)
{
    PhotoSpec s;
    s.file = "jpg";
    s.fields = {{u8"写真-大分類", u8"工事"}, {u8"写真区分", u8"施工状況写真"}, {u8"工種", u8"道路土工"},
                {u8"種別", u8"掘削工"},      {u8"写真タイトル", title},          {u8"撮影年月日", "20240615"}};
    return s;
}

class WizardFlow : public testing::TestWithParam<dbms::Engine> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(GetParam());
        db = std::make_unique<PhotoDb>(GetParam());
        ASSERT_TRUE(db->Ok());
        SetXmlDirsRegData(out.Win().c_str(), "ExPath");
        // Every run starts from a user without choices or start numbers.
        for (const char* name : {"ExeCopy", "AtInf", "BKLNOut", "CDImage", "ImageSize", "JpegConvFlg", "SelItem", "SelJapan"})
            SetXmlRegData(name, "");
        CXRegKey xml;
        if (xml.OpenPath(HKEY_CURRENT_USER, RegNameDir("XML")) == ERROR_SUCCESS) RegDeleteTree(xml, "開始番号");
    }
    // A construction with a box of two photos and a box of one.
    long Construction(int standard, const char* name)
    {
        long con = db->Construction(standard, name);
        long a = db->Box(con, db->RootBox(con), u8"道路土工");
        long b = db->Box(con, db->RootBox(con), u8"舗装工");
        db->Photo(con, a, Spec(u8"掘削状況"));
        db->Photo(con, a, Spec(u8"床掘完了"));
        db->Photo(con, b, Spec(u8"舗装完了"));
        return con;
    }
    // The copy dialog runs until the worker closes it.
    void LetTheCopyRun()
    {
        hook.AnswerDialog(IDD_XMLCOPY, [](CDialog* d) {
            auto* copy = static_cast<CXmlCopyDlg*>(d);
            // The installed clip plays until the worker ends.
            EXPECT_TRUE(copy->m_anim.IsPlaying());
            EXPECT_EQ(16, copy->m_anim.GetFrameCount());
            for (int i = 0; i < 5000 && !copy->IsEnded(); ++i) {
                AfxPumpPendingMessages();
                usleep(2000);
            }
            return IDCANCEL;
        });
    }
    std::string Shown()
    {
        std::string all;
        for (const auto& r : hook.Shown()) all += Utf8(r.text) + "\n";
        return all;
    }
    static UINT Page(CXmlExpWizard* w) { return w->GetActivePage()->GetTemplateID(); }
    static CTreeCtrl* Tree(CXmlExpWizard* w, UINT id) { return (CTreeCtrl*)w->GetActivePage()->GetDlgItem(id); }
    static DWORD Number(const CString& key, const char* name)
    {
        CXRegKey k;
        DWORD v = 0;
        if (k.OpenPath(HKEY_CURRENT_USER, key) != ERROR_SUCCESS) return (DWORD)-1;
        k.GetKeyValue(name, v);
        return v;
    }

    ProgramFolder program;
    ModuleManifest manifest;
    std::unique_ptr<PhotoDb> db;
    TempFolder out{"nxwiz"};
    AfxTestHook hook;
};

TEST_P(WizardFlow, PhotoDeliveryThroughThePagesKeepsItsNumbers)
{
    long id = Construction(0, u8"写真工事");
    CConstruction* con = db->Open(id);
    ASSERT_NE(nullptr, con);
    std::vector<std::string> titles, texts;
    hook.AnswerPropertySheet([&](CWnd* sheet) {
        auto* w = static_cast<CXmlExpWizard*>(sheet);
        EXPECT_EQ((UINT)IDD_FLDSELECT, Page(w));
        titles.push_back(w->m_header.GetTitleText().GetString());
        EXPECT_EQ(3, w->m_set.photoIds.GetSize());
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        EXPECT_EQ((UINT)IDD_CABSELECT, Page(w));  // no documents page
        titles.push_back(w->m_header.GetTitleText().GetString());
        CTreeCtrl* tree = Tree(w, IDC_CABTREE);
        HTREEITEM root = tree->GetRootItem();
        texts.push_back(tree->GetItemText(root).GetString());
        for (HTREEITEM i = tree->GetChildItem(root); i; i = tree->GetNextSiblingItem(i))
            texts.push_back(tree->GetItemText(i).GetString());
        // The box of one photo is left out; numbering starts at media 3, photo 5.
        tree->SetCheck(tree->GetNextSiblingItem(tree->GetChildItem(root)), FALSE);
        CWnd* page = w->GetActivePage();
        page->CheckDlgButton(IDC_USESTART, 1);
        page->SetDlgItemText(IDC_STARTMEDIA, "3");
        page->SetDlgItemText(IDC_SERIAL, "5");
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        EXPECT_EQ((UINT)IDD_XMLPREVIEW, Page(w)) << Shown();
        titles.push_back(w->m_header.GetTitleText().GetString());
        CString summary;
        w->GetActivePage()->GetDlgItemText(IDC_SUMMARY, summary);
        EXPECT_EQ(0, summary.Find("◆提出データの内容\r\n  ○PHOTO\r\n\t写   真:\t2 枚")) << Utf8((LPCTSTR)summary);
        w->PressButton(CPropertySheet::PSBTN_FINISH);
        return IDCANCEL;
    });
    LetTheCopyRun();
    hook.AnswerMessageBox(IDOK, "正常に終了");
    EXPECT_EQ(1, XmlExp(con, 1, NULL)) << Shown();
    // The end of a delivery that went well is told with the information icon.
    int told = 0;
    for (const auto& r : hook.Shown())
        if (r.text.find("正常に終了") != std::string::npos) {
            told++;
            EXPECT_EQ(r.icon, (UINT)MB_ICONINFORMATION) << Utf8(r.text);
        }
    EXPECT_EQ(told, 1) << Shown();
    EXPECT_EQ((std::vector<std::string>{"出力先、出力条件の設定", "写真管理の写真箱選択", "提出用標準データ出力内容の確認"}),
              titles);
    EXPECT_EQ((std::vector<std::string>{"写真工事 (0)", "道路土工 (2)", "舗装工 (1)"}), texts);
    EXPECT_EQ((std::vector<std::string>{"PHOTO/PHOTO.XML", "PHOTO/PHOTO05.DTD", "PHOTO/PIC/P0000005.JPG",
                                        "PHOTO/PIC/P0000006.JPG"}),
              pet::Tree(out.path));
    EXPECT_EQ("", XmlLint(out.path + "/PHOTO/PHOTO.XML"));
    EXPECT_NE(std::string::npos, Utf8(ReadText(out.path + "/PHOTO/PHOTO.XML")).find(u8"<メディア番号>3</メディア番号>"));
    CString key = pe::StartNumberKey(con->ItemEnt()->Name(), con->Name());
    EXPECT_EQ(4u, Number(key, "START_MEDIA"));
    EXPECT_EQ(7u, Number(key, "START_SERIAL"));
    EXPECT_EQ(3u, Number(key, "TOTAL_DISK"));
    EXPECT_EQ(CString(out.Win().c_str()), GetXmlDirsRegData("ExPath"));
}

// A photo without its shooting date is named as the window shows it (its
// box, its title and the file it was registered from) when Next asks for
// the preview; the wizard stays on the page before, and nothing is written.
TEST_P(WizardFlow, PhotoWithoutDateIsNamedAndTheWizardStaysOpen)
{
    long id = Construction(0, u8"日付工事");
    long box = db->Box(id, db->RootBox(id), u8"付帯工");
    PhotoSpec noDate = Spec(u8"護岸工");
    noDate.fields[u8"撮影年月日"] = "";
    noDate.fields[u8"写真ファイル日本語名"] = u8"現場写真１.jpg";
    db->Photo(id, box, noDate);
    CConstruction* con = db->Open(id);
    ASSERT_NE(nullptr, con);
    std::vector<UINT> pages;
    bool stillOpen = false;
    int planned = -1;
    hook.AnswerPropertySheet([&](CWnd* sheet) {
        auto* w = static_cast<CXmlExpWizard*>(sheet);
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        pages.push_back(Page(w));
        w->PressButton(CPropertySheet::PSBTN_NEXT);  // to the preview: the check stops it
        pages.push_back(Page(w));
        stillOpen = ::IsWindow(w->GetSafeHwnd()) && w->GetActivePage() != nullptr;
        planned = (int)w->m_pJob->disks.GetSize();
        w->PressButton(CPropertySheet::PSBTN_CANCEL);
        return IDCANCEL;
    });
    hook.AnswerMessageBox(IDOK, "撮影年月日が入力されていません");
    EXPECT_EQ(0, XmlExp(con, 1, NULL)) << Shown();
    EXPECT_EQ((std::vector<UINT>{IDD_CABSELECT, IDD_CABSELECT}), pages) << Shown();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(0, planned);
    std::string shown = Shown();
    EXPECT_NE(std::string::npos, shown.find(u8"写 真 箱 名：\t\\付帯工\n写真タイトル：\t護岸工\n元写真ﾌｧｲﾙ名：\t現場写真１.jpg"))
        << shown;
    EXPECT_EQ(std::string::npos, shown.find(u8"写真番号")) << shown;  // no number the window does not show
    EXPECT_EQ(std::string::npos, shown.find(".JPG")) << shown;      // nor the stored file's name
    EXPECT_EQ(std::string::npos, shown.find(u8"中断")) << shown;
    EXPECT_TRUE(pet::Tree(out.path).empty()) << pet::Tree(out.path).size();
}

// After a planning stopped at a photo without its date, the user closes the
// wizard, enters the date and starts again: the new wizard shows what was
// answered before (output conditions, photo boxes, start numbers) and goes
// through to the preview. A wizard closed without such a stop forgets them.
TEST_P(WizardFlow, AnswersOfAWizardStoppedForAPhotoDateAreKeptForTheNextRun)
{
    long id = Construction(0, u8"設定工事");
    long box = db->Box(id, db->RootBox(id), u8"付帯工");
    PhotoSpec noDate = Spec(u8"護岸工");
    noDate.fields[u8"撮影年月日"] = "";
    long bare = db->Photo(id, box, noDate);
    CConstruction* con = db->Open(id);
    ASSERT_NE(nullptr, con);
    // The boxes ticked on the photo box page, by name.
    auto ticked = [](CTreeCtrl* tree) {
        std::vector<std::string> names;
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM i) {
            for (; i; i = tree->GetNextSiblingItem(i)) {
                if (tree->GetCheck(i)) names.push_back(Utf8(tree->GetItemText(i).GetString()));
                walk(tree->GetChildItem(i));
            }
        };
        walk(tree->GetRootItem());
        return names;
    };
    // First run: the class order on, the box 舗装工 left out, start numbers
    // 3 and 5; the planning stops at the photo without its date.
    hook.AnswerPropertySheet([&](CWnd* sheet) {
        auto* w = static_cast<CXmlExpWizard*>(sheet);
        w->GetActivePage()->CheckDlgButton(IDC_CLASSORDER, 1);
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        CTreeCtrl* tree = Tree(w, IDC_CABTREE);
        HTREEITEM root = tree->GetRootItem();
        for (HTREEITEM i = tree->GetChildItem(root); i; i = tree->GetNextSiblingItem(i))
            if (tree->GetItemText(i).Find("舗装工") == 0) tree->SetCheck(i, FALSE);
        CWnd* page = w->GetActivePage();
        page->CheckDlgButton(IDC_USESTART, 1);
        page->SetDlgItemText(IDC_STARTMEDIA, "3");
        page->SetDlgItemText(IDC_SERIAL, "5");
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        EXPECT_EQ((UINT)IDD_CABSELECT, Page(w));
        w->PressButton(CPropertySheet::PSBTN_CANCEL);
        return IDCANCEL;
    });
    hook.AnswerMessageBox(IDOK, "撮影年月日が入力されていません");
    EXPECT_EQ(0, XmlExp(con, 1, NULL)) << Shown();
    EXPECT_NE(std::string::npos, Shown().find(u8"今回の設定のまま")) << Shown();

    // The date entered, the second run starts from the answers.
    db->Exec((u8"UPDATE PICTURE SET [撮影年月日] = '20240620' WHERE PIC_RECNO = " + std::to_string(bare)).c_str());
    std::vector<std::string> boxes;
    int classOrder = -1, useStart = -1;
    CString media, serial, summary;
    UINT reached = 0;
    hook.AnswerPropertySheet([&](CWnd* sheet) {
        auto* w = static_cast<CXmlExpWizard*>(sheet);
        classOrder = w->GetActivePage()->IsDlgButtonChecked(IDC_CLASSORDER);
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        boxes = ticked(Tree(w, IDC_CABTREE));
        CWnd* page = w->GetActivePage();
        useStart = page->IsDlgButtonChecked(IDC_USESTART);
        page->GetDlgItemText(IDC_STARTMEDIA, media);
        page->GetDlgItemText(IDC_SERIAL, serial);
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        reached = Page(w);
        w->GetActivePage()->GetDlgItemText(IDC_SUMMARY, summary);
        w->PressButton(CPropertySheet::PSBTN_CANCEL);
        return IDCANCEL;
    });
    EXPECT_EQ(0, XmlExp(con, 1, NULL)) << Shown();
    EXPECT_EQ(1, classOrder);
    EXPECT_EQ((std::vector<std::string>{u8"設定工事 (0)", u8"道路土工 (2)", u8"付帯工 (1)"}), boxes);
    EXPECT_EQ(1, useStart);
    EXPECT_STREQ("3", (LPCTSTR)media);
    EXPECT_STREQ("5", (LPCTSTR)serial);
    EXPECT_EQ((UINT)IDD_XMLPREVIEW, reached) << Shown();
    EXPECT_NE(-1, summary.Find("3 枚")) << Utf8((LPCTSTR)summary);

    // That run ended without a stop: the third starts afresh.
    hook.AnswerPropertySheet([&](CWnd* sheet) {
        auto* w = static_cast<CXmlExpWizard*>(sheet);
        classOrder = w->GetActivePage()->IsDlgButtonChecked(IDC_CLASSORDER);
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        boxes = ticked(Tree(w, IDC_CABTREE));
        w->PressButton(CPropertySheet::PSBTN_CANCEL);
        return IDCANCEL;
    });
    EXPECT_EQ(0, XmlExp(con, 1, NULL)) << Shown();
    EXPECT_EQ(0, classOrder);
    EXPECT_EQ(4u, boxes.size());
}

// A text of a photo that its standard cannot hold (a character outside the
// set, or too long for its field) stops the delivery when Next asks for the
// preview: the photo, the field and the character are named, the wizard
// stays on its page and nothing is written. A plain text goes on to the
// preview.
TEST_P(WizardFlow, TextsOutsideTheStandardAreNamedBeforeAnythingIsWritten)
{
    struct {
        const char* field;
        std::string value;
        const char* named;  // what the message says besides the photo, UTF-8; null: the delivery goes on
    } cases[] = {
        {u8"写真タイトル", u8"護岸工①", u8"写真タイトル：ﾃﾞｰﾀの型が間違っています（使えない文字「①」"},
        {u8"撮影箇所", u8"髙橋邸前", u8"撮影箇所：ﾃﾞｰﾀの型が間違っています（使えない文字「髙」"},
        {u8"写真タイトル", u8"ｸｲ打ち", u8"写真タイトル：ﾃﾞｰﾀの型が間違っています（使えない文字「ｸ」"},
        // A control character is named by its code.
        {u8"写真タイトル", u8"護岸\t工", u8"写真タイトル：ﾃﾞｰﾀの型が間違っています（使えない文字「」 09"},
        {u8"写真タイトル", std::string(255, 'a'), u8"写真タイトル：ﾃﾞｰﾀｻｲｽﾞを超えています（255 バイト、最大 254 バイト）"},
        {u8"写真タイトル", u8"床掘状況（No.1）", nullptr},
        // A line break in a one-line item, which the file cannot hold, is
        // named, not left out; an item of several lines is written on one.
        {u8"写真タイトル", u8"護岸\r\n工", u8"写真タイトル：ﾃﾞｰﾀの型が間違っています（使えない文字「」 0D"},
        {u8"写真タイトル", u8"護岸\n工", u8"写真タイトル：ﾃﾞｰﾀの型が間違っています（使えない文字「」 0A"},
        {u8"請負者説明文", u8"一行目\r\n二行目", nullptr},
        // A text outside the photos (the construction section of the index a
        // photo-only delivery of the 2004 civil works standard carries):
        // named by its file and element.
        {u8"工事名称", u8"②号護岸工事", u8"工事名称：ﾃﾞｰﾀの型が間違っています（使えない文字「②」"},
        // A tab in a text, where the file's own layout tabs pass.
        {u8"工事名称", u8"護岸\t工事", u8"工事名称：ﾃﾞｰﾀの型が間違っています（使えない文字「」 09"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EmptyFolder(out.path);
        hook.Clear();
        bool ofConstruction = c.field == std::string(u8"工事名称");
        long id = db->Construction(ofConstruction ? 8 : 0,
                                   (ofConstruction ? c.value : u8"文字工事" + std::to_string(++n)).c_str());
        long box = db->Box(id, db->RootBox(id), u8"護岸工");
        PhotoSpec s = Spec(u8"護岸状況");
        if (!ofConstruction) s.fields[c.field] = c.value;
        db->Photo(id, box, s);
        CConstruction* con = db->Open(id);
        ASSERT_NE(nullptr, con);
        UINT page = 0;
        bool stillOpen = false;
        int planned = -1;
        hook.AnswerPropertySheet([&](CWnd* sheet) {
            auto* w = static_cast<CXmlExpWizard*>(sheet);
            w->PressButton(CPropertySheet::PSBTN_NEXT);
            w->PressButton(CPropertySheet::PSBTN_NEXT);  // to the preview: the check runs first
            page = Page(w);
            stillOpen = ::IsWindow(w->GetSafeHwnd()) && w->GetActivePage() != nullptr;
            planned = (int)w->m_pJob->disks.GetSize();
            w->PressButton(CPropertySheet::PSBTN_CANCEL);
            return IDCANCEL;
        });
        if (c.named) hook.AnswerMessageBox(IDOK, "使えない文字");
        EXPECT_EQ(0, XmlExp(con, 1, NULL)) << Shown();
        EXPECT_TRUE(stillOpen);
        std::string shown = Shown();
        if (!c.named) {
            EXPECT_EQ((UINT)IDD_XMLPREVIEW, page) << shown;
            EXPECT_EQ(1, planned);
            EXPECT_EQ(std::string::npos, shown.find(u8"使えない文字")) << shown;
            continue;
        }
        EXPECT_EQ((UINT)IDD_CABSELECT, page);
        EXPECT_EQ(0, planned);
        // The photo as its card shows it: by its title when it has no file
        // name to show (as here); other texts by their file.
        std::string photo = c.field == std::string(u8"写真タイトル") ? c.value : u8"護岸状況";
        for (const char* brk : {"\r\n", "\n"})
            for (size_t at; (at = photo.find(brk)) != std::string::npos;) photo.replace(at, strlen(brk), " ");
        std::string where = ofConstruction ? u8"「INDEX_C.XML」 " : u8"「写真『" + photo + u8"』」 ";
        EXPECT_NE(std::string::npos, shown.find(where + c.named)) << shown;
        EXPECT_EQ(std::string::npos, shown.find(u8"中断")) << shown;
        EXPECT_TRUE(pet::Tree(out.path).empty()) << pet::Tree(out.path).size();
    }
}

// A delivery folder below hidden folders (names that start with a dot),
// with spaces and Japanese in their names, is where the delivery lands:
// never the parent of a hidden folder.
TEST_P(WizardFlow, DeliveryIntoAFolderBelowAHiddenFolderLandsThere)
{
    const char* const targets[] = {u8".データ 1/提出 先", u8"現場 A/.hidden/出力"};
    for (const char* rel : targets) {
        SCOPED_TRACE(rel);
        EmptyFolder(out.path);
        fs::create_directories(out.path + "/" + rel);
        SetXmlDirsRegData(out.Win(rel).c_str(), "ExPath");
        CConstruction* con = db->Open(Construction(0, u8"点工事"));
        ASSERT_NE(nullptr, con);
        hook.Clear();
        hook.AnswerPropertySheet([&](CWnd* sheet) {
            auto* w = static_cast<CXmlExpWizard*>(sheet);
            w->PressButton(CPropertySheet::PSBTN_NEXT);
            w->PressButton(CPropertySheet::PSBTN_NEXT);
            EXPECT_EQ((UINT)IDD_XMLPREVIEW, Page(w)) << Shown();
            w->PressButton(CPropertySheet::PSBTN_FINISH);
            return IDCANCEL;
        });
        LetTheCopyRun();
        hook.AnswerMessageBox(IDOK, "正常に終了");
        EXPECT_EQ(1, XmlExp(con, 1, NULL)) << Shown();
        std::vector<std::string> all = pet::Tree(out.path);
        EXPECT_EQ(5u, all.size()) << Shown();   // PHOTO.XML, its DTD and the three photos
        for (const std::string& f : all) EXPECT_EQ(0u, f.rfind(rel, 0)) << f;
        EXPECT_TRUE(fs::exists(out.path + "/" + rel + "/PHOTO/PHOTO.XML"));
        EXPECT_EQ(CString(out.Win(rel).c_str()), GetXmlDirsRegData("ExPath"));
    }
}

TEST_P(WizardFlow, DocumentsPageSkipsThePhotosAndCancelWritesNothing)
{
    manifest.SetCode(StandardCode(0));
    long id = Construction(0, u8"書類工事");
    CConstruction* con = db->Open(id);
    ASSERT_NE(nullptr, con);
    // One meeting record from the standard module.
    auto job = MakeJob(con, 0, out.Win(), NULL);
    job->module.SetCriterion(con->GetCriterionName());
    DocumentsFor(manifest, *job, 2);
    SetXmlRegData("BKLNOut", "");
    std::vector<UINT> pages;
    hook.AnswerPropertySheet([&](CWnd* sheet) {
        auto* w = static_cast<CXmlExpWizard*>(sheet);
        w->GetActivePage()->CheckDlgButton(IDC_DOCVIEWER, 1);
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        pages.push_back(Page(w));
        CTreeCtrl* tree = Tree(w, IDC_LIBTREE);
        std::vector<std::string> items;
        for (HTREEITEM i = tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i)) {
            items.push_back(tree->GetItemText(i).GetString());
            EXPECT_TRUE(tree->GetCheck(i));
            if (items.back() == "写真(PHOTO)") tree->SetCheck(i, FALSE);
        }
        EXPECT_EQ(6u, items.size());
        // Media 3 of 2 is refused, 2 of 2 taken.
        CWnd* page = w->GetActivePage();
        page->CheckDlgButton(IDC_USEMEDIA, 1);
        page->SetDlgItemText(IDC_MEDIANO, "3");
        page->SetDlgItemText(IDC_MEDIATOTAL, "2");
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        pages.push_back(Page(w));
        page->SetDlgItemText(IDC_MEDIANO, "2");
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        pages.push_back(Page(w));  // straight to the preview
        w->PressButton(CPropertySheet::PSBTN_BACK);
        pages.push_back(Page(w));
        EXPECT_EQ(2, w->m_set.mediaNumber);
        EXPECT_EQ(0, w->m_pJob->disks.GetSize());  // the plan went with Back
        w->PressButton(CPropertySheet::PSBTN_CANCEL);
        return IDCANCEL;
    });
    hook.AnswerMessageBox(IDOK, "メディア番号はメディア総枚数以下");
    EXPECT_EQ(0, XmlExp(con, 0, NULL)) << Shown();
    EXPECT_EQ((std::vector<UINT>{IDD_LIBSELECT, IDD_LIBSELECT, IDD_XMLPREVIEW, IDD_LIBSELECT}), pages) << Shown();
    EXPECT_TRUE(pet::Tree(out.path).empty());
    EXPECT_EQ((DWORD)-1, Number(pe::StartNumberKey(con->ItemEnt()->Name(), con->Name()), "START_MEDIA"));
    // The options of the first page were kept on leaving it.
    EXPECT_EQ(CString("1"), GetXmlRegData("BKLNOut"));
}

TEST_P(WizardFlow, RefusalsKeepTheUserOnThePage)
{
    long id = Construction(4, u8"道路工事");
    CConstruction* con = db->Open(id);
    ASSERT_NE(nullptr, con);
    SetXmlRegData("ExeCopy", "1");
    SetXmlDirsRegData(win::ToWindowsPath(program.path).c_str(), "ExPath");
    std::vector<UINT> pages;
    hook.AnswerPropertySheet([&](CWnd* sheet) {
        auto* w = static_cast<CXmlExpWizard*>(sheet);
        auto next = [&] {
            w->PressButton(CPropertySheet::PSBTN_NEXT);
            pages.push_back(Page(w));
        };
        next();  // the program folder
        auto* page1 = static_cast<CFldSelectPage*>(w->GetActivePage());
        EXPECT_TRUE(page1->IsDlgButtonChecked(IDC_REDUCE));  // on for the highway standard
        page1->m_tree.SelectPath(out.Win().c_str(), TRUE);
        next();  // the viewer question answered No
        next();  // and Yes
        if (Page(w) != IDD_CABSELECT) {
            ADD_FAILURE() << Shown();
            w->PressButton(CPropertySheet::PSBTN_CANCEL);
            return IDCANCEL;
        }
        CTreeCtrl* tree = Tree(w, IDC_CABTREE);
        CWnd* page = w->GetActivePage();
        tree->SelectItem(tree->GetRootItem());
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CLEARALL, BN_CLICKED), 0);
        next();  // nothing ticked
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHECKALL, BN_CLICKED), 0);
        page->CheckDlgButton(IDC_USESTART, 1);
        page->SetDlgItemText(IDC_STARTMEDIA, "2");
        page->SetDlgItemText(IDC_CABTOTAL, "1");
        next();  // media 2 of 1
        page->SetDlgItemText(IDC_CABTOTAL, "2");
        page->SetDlgItemText(IDC_SERIAL, "10000000");
        next();  // a serial beyond seven digits, silently
        page->SetDlgItemText(IDC_SERIAL, "9999999");
        next();
        EXPECT_EQ(2, w->m_pJob->mediaNumber);
        EXPECT_EQ(2, w->m_pJob->mediaTotal);
        EXPECT_EQ(4, w->m_pJob->reduceSizeIndex);
        w->PressButton(CPropertySheet::PSBTN_CANCEL);
        return IDCANCEL;
    });
    hook.AnswerMessageBox(IDOK, "インストールフォルダ");
    hook.AnswerMessageBox(IDNO, "電子媒体チェックシステム");
    hook.AnswerMessageBox(IDYES, "電子媒体チェックシステム");
    hook.AnswerMessageBox(IDOK, "提出データがありません");
    hook.AnswerMessageBox(IDOK, "メディア番号はメディア総枚数以下");
    EXPECT_EQ(0, XmlExp(con, 1, NULL)) << Shown();
    EXPECT_EQ((std::vector<UINT>{IDD_FLDSELECT, IDD_FLDSELECT, IDD_CABSELECT, IDD_CABSELECT, IDD_CABSELECT,
                                 IDD_CABSELECT, IDD_XMLPREVIEW}),
              pages);
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
}

TEST_P(WizardFlow, ChecksBeforeADelivery)
{
    manifest.SetCode(StandardCode(0));
    long id = Construction(0, u8"確認工事");
    CConstruction* con = db->Open(id);
    ASSERT_NE(nullptr, con);
    CArray<long, long&> none;
    hook.AnswerMessageBox(IDOK, "提出データがありません");
    EXPECT_EQ(0, XmlExpChecks(con, &none));
    // The module's flag comes back as it is; without document data -1, and
    // a standard no module serves -2 with its message.
    setenv("NXTEST_MODULE_CHECK", "7", 1);
    EXPECT_EQ(7, XmlLibChecks(con));
    char tree[64];
    snprintf(tree, sizeof tree, "/documents/Dlv%05ld/Dlv%05ld.dlv", id, id);
    ASSERT_TRUE(fs::remove(db->PicFolder() + tree));
    EXPECT_EQ(-1, XmlLibChecks(con));
    manifest.SetCode("NOSUCH");
    hook.AnswerMessageBox(IDOK, "ＤＬＬ初期化に失敗しました");
    EXPECT_EQ(-2, XmlLibChecks(con));
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
}

INSTANTIATE_ON_BOTH_ENGINES(WizardFlow);

}  // namespace

namespace {

// Presses Next until the preview shows, then Finish; the pages seen.
int ThroughTheWizard(CWnd* sheet, std::vector<UINT>* pages = nullptr)
{
    auto* w = static_cast<CXmlExpWizard*>(sheet);
    for (int i = 0; i < 4 && w->GetActivePage()->GetTemplateID() != IDD_XMLPREVIEW; ++i) {
        if (pages) pages->push_back(w->GetActivePage()->GetTemplateID());
        if (!w->PressButton(CPropertySheet::PSBTN_NEXT)) break;
    }
    if (w->GetActivePage()->GetTemplateID() == IDD_XMLPREVIEW) w->PressButton(CPropertySheet::PSBTN_FINISH);
    else w->PressButton(CPropertySheet::PSBTN_CANCEL);
    return IDCANCEL;
}

}  // namespace

// Every standard number through the wizard, photos only and with the
// completion documents: each delivery is written and every XML is valid
// against the DTD beside it.
TEST_P(WizardFlow, EveryStandardThroughThePages)
{
    // Each delivery is kept in a folder named after its case, and every XML
    // of them checked in one xmllint run at the end.
    TempFolder kept("nxwizkept");
    for (int standard = 0; standard <= 12; ++standard) {
        for (int photoOnly : {1, 0}) {
            SCOPED_TRACE("standard " + std::to_string(standard) + (photoOnly ? " photos" : " documents"));
            EmptyFolder(out.path);
            manifest.Reset(StandardCode(standard));
            long id = Construction(standard, (u8"標準" + std::to_string(standard * 2 + photoOnly)).c_str());
            CConstruction* con = db->Open(id);
            ASSERT_NE(nullptr, con);
            if (!photoOnly) {
                auto job = MakeJob(con, 0, out.Win(), NULL);
                job->module.SetCriterion(con->GetCriterionName());
                DocumentsFor(manifest, *job);
            }
            hook.Clear();
            hook.AnswerPropertySheet([](CWnd* sheet) { return ThroughTheWizard(sheet); });
            LetTheCopyRun();
            hook.AnswerMessageBox(IDOK, "正常に終了");
            ASSERT_EQ(1, XmlExp(con, photoOnly, NULL)) << Shown();
            EXPECT_FALSE(pet::Tree(out.path).empty());
            fs::rename(out.path, kept.path + "/standard" + std::to_string(standard) +
                                     (photoOnly ? "-photos" : "-documents"));
            fs::create_directories(out.path);
        }
    }
    for (const auto& [f, complaint] : XmlLintEach(XmlFiles(kept.path))) EXPECT_EQ("", complaint) << f;
}

// A split delivery (disk folders, each with its own PHOTO.XML) and a
// delivery onto a removable drive, which asks for its disk.
TEST_P(WizardFlow, SplitAndRemovableDeliveries)
{
    long id = Construction(0, u8"分割");
    // Photos larger than a disk's share of the split size.
    PhotoSpec big = Spec(u8"全景");
    big.width = 320;
    big.height = 240;
    for (int i = 0; i < 2; ++i) db->Photo(id, db->RootBox(id), big);
    CConstruction* con = db->Open(id);
    ASSERT_NE(nullptr, con);
    SetXmlRegData("CDImage", "1");
    SetXmlRegData("ImageSize", "0.1");  // 100 KB
    std::vector<UINT> pages;
    std::string summary;
    hook.AnswerPropertySheet([&](CWnd* sheet) {
        auto* w = static_cast<CXmlExpWizard*>(sheet);
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        w->PressButton(CPropertySheet::PSBTN_NEXT);
        CString text;
        w->GetActivePage()->GetDlgItemText(IDC_SUMMARY, text);
        summary = Utf8((LPCTSTR)text);
        return ThroughTheWizard(sheet, &pages);
    });
    LetTheCopyRun();
    hook.AnswerMessageBox(IDOK, "正常に終了");
    ASSERT_EQ(1, XmlExp(con, 1, NULL)) << Shown();
    EXPECT_EQ(0u, summary.find(u8"  ﾒﾃﾞｨｱ の総数は ")) << summary;
    std::vector<std::string> xml = XmlFiles(out.path);
    ASSERT_GE(xml.size(), 2u) << summary;
    for (const std::string& f : xml) {
        EXPECT_NE(std::string::npos, f.find("/DISK")) << f;
        EXPECT_EQ("", XmlLint(f)) << f;
    }
    CString key = pe::StartNumberKey(con->ItemEnt()->Name(), con->Name());
    EXPECT_EQ((DWORD)xml.size(), Number(key, "TOTAL_DISK"));

    // The removable drive: no split there, one disk asked for.
    TempFolder stick("nxstick");
    std::string old = getenv("NX_DRIVES") ? getenv("NX_DRIVES") : "";
    setenv("NX_DRIVES", ("R=" + stick.path + ";R.type=removable" + (old.empty() ? "" : ";" + old)).c_str(), 1);
    win::ReloadDriveTable();
    SetXmlRegData("CDImage", "0");
    hook.Clear();
    std::string chosen;
    hook.AnswerPropertySheet([&](CWnd* sheet) {
        // The user picks the drive in the tree.
        auto* page = static_cast<CFldSelectPage*>(static_cast<CXmlExpWizard*>(sheet)->GetActivePage());
        page->m_tree.SelectPath("R:\\", TRUE);
        chosen = (LPCTSTR)page->m_tree.GetSelectedPath();
        return ThroughTheWizard(sheet);
    });
    LetTheCopyRun();
    hook.AnswerMessageBox(IDOK, "1番目のディスクを挿入してください");
    hook.AnswerMessageBox(IDOK, "正常に終了");
    int written = XmlExp(con, 1, NULL);
    if (old.empty()) unsetenv("NX_DRIVES");
    else setenv("NX_DRIVES", old.c_str(), 1);
    win::ReloadDriveTable();
    ASSERT_EQ(1, written) << Shown();
    EXPECT_EQ("R:\\", chosen);
    EXPECT_EQ("", XmlLint(stick.path + "/PHOTO/PHOTO.XML"));
    EXPECT_EQ(0u, hook.PendingAnswers()) << Shown();
}
