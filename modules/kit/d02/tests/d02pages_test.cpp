// The technical information pages driven through their controls (lists
// cascading, codes derived, the retention index, the construction term,
// prefectures and municipalities, saved and reopened), the code-table walks
// behind them, the family's CSV lists against fixtures, and the
// required-item check of the index against the installed check
// configuration.
#include <afxwin.h>
#include <afxcoll.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <unistd.h>
#include <win/pathmap.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "D02Convert.h"
#include "D02Doc.h"
#include "D02Module.h"
#include "D02Option.h"
#include "D02OutCsv.h"
#include "D02TechPages.h"
#include "MainFrameBase.h"
#include "ModuleKit.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "RegLayout.h"
#include "WriteXml.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

using kittest::Load;
using kittest::ReadBytes;
using kittest::TreeText;
using kittest::Win;
using kittest::WriteBytes;

// Puts the XML declaration in front, writes the text to a file named after the process id and
// loads that. The file is gone before the call returns, so one call after another can reuse the
// name. The caller gets a raw pointer: some tests wrap it in a unique_ptr, others hand it on to a
// document.
CNodeOb* Parse(const std::string& text) {
  std::string path = (fs::temp_directory_path() / ("d02pages_" + std::to_string(getpid()) + ".xml")).string();
  WriteBytes(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + text);
  CNodeOb* p = Load(path);
  fs::remove(path);
  return p;
}

// A null node reads as an empty string, so an expected "" alone does not prove that the node was
// there.
std::string Text(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetChildText(CString(name), &s);
  return static_cast<LPCTSTR>(s);
}

std::string WindowText(CWnd& w) {
  CString s;
  w.GetWindowText(s);
  return static_cast<LPCTSTR>(s);
}

// Keeps list order and includes the blank first entry, so a position in the result is also the
// list's selection index.
std::vector<std::string> Entries(CComboBox& box) {
  std::vector<std::string> out;
  for (int i = 0; i < box.GetCount(); ++i) {
    CString s;
    box.GetLBText(i, s);
    out.push_back(static_cast<LPCTSTR>(s));
  }
  return out;
}

// A choice as the user makes it: the list's selection, then its
// selection-change notification through the page.
void Choose(CWnd& page, CComboBox& box, const char* text) {
  // Starting at -1 searches the whole list. The ASSERT leaves only this function; the calling test
  // runs on after a missing entry.
  int n = box.FindStringExact(-1, text);
  ASSERT_GE(n, 0) << text;
  box.SetCurSel(n);
  // SetCurSel sends no notification to the parent, so without this message the page would never
  // learn of the choice. SendMessage returns after the handler has run, and the tree can be read
  // at once.
  page.SendMessage(WM_COMMAND, MAKEWPARAM(box.GetDlgCtrlID(), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
}

// Sets the control first and then sends the page a hand-built notification with the same date, so
// a handler finds the same value whether it reads the control or the message.
void PickDate(CWnd& page, CDateTimeCtrl& dtc, WORD y, WORD m, WORD d) {
  SYSTEMTIME st = {};
  st.wYear = y;
  st.wMonth = m;
  st.wDay = d;
  dtc.SetTime(&st);
  NMDATETIMECHANGE nm = {};
  nm.nmhdr.hwndFrom = dtc.GetSafeHwnd();
  nm.nmhdr.idFrom = static_cast<UINT_PTR>(dtc.GetDlgCtrlID());
  nm.nmhdr.code = DTN_DATETIMECHANGE;
  // GDT_VALID says that st holds a date; GDT_NONE would mean that the picker has none.
  nm.dwFlags = GDT_VALID;
  nm.st = st;
  page.SendMessage(WM_NOTIFY, nm.nmhdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Formats like one half of a 工期 text, zero-padded: 2003, 4, 1 gives "2003.04.01".
std::string Date(CDateTimeCtrl& dtc) {
  SYSTEMTIME st = {};
  dtc.GetTime(&st);
  char b[16];
  snprintf(b, sizeof b, "%04d.%02d.%02d", st.wYear, st.wMonth, st.wDay);
  return b;
}

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("D02PagesTest") {}
};
// MFC expects one application object, built before AfxWinInit runs. As a global it exists before
// the first SetUp.
CTestApp theApp;

// Handling one event can post another, so a single pass may not be enough. The fixed number of
// passes keeps the wait bounded.
void Pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// SUITE_BIN_DIR must be set in the environment: a std::string cannot be built from the null that
// getenv returns otherwise.
std::string MastSet() { return std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/"; }

// The host, registry and option state of one test construction.
class D02Env : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    // The process id keeps parallel runs apart. Removing the folder first clears what an aborted
    // run with the same id may have left behind.
    m_dir = (fs::temp_directory_path() / ("d02pages_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/documents");
    fs::create_directories(m_dir + "/data/dlvsetting");
    fs::create_directories(m_dir + "/data/doc_templates");
    // The registry role leads to a key and the key to the folder. The folder is registered with a
    // trailing backslash, while the host values below carry their paths without one.
    CString none = "", role = "Picture", key = "Pic", folder = Win(m_dir + "/data") + "\\";
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 1;
    // Only the address is passed, of a member of this fixture, so TearDown has to take it back
    // before the fixture dies. The same holds for the clock.
    modkit::SetHostValuesForTest(&m_host);
    d02::Options(Module()).SetDefaults();
    SYSTEMTIME now = {};
    // A fixed date makes lists that depend on the current year predictable: with 2005 the year
    // list ends at 2025.
    now.wYear = 2005;
    now.wMonth = 6;
    now.wDay = 1;
    m_clock = now;
    d02::SetClockForTest(&m_clock);
  }
  // Withdraws the pointers to m_clock and m_host while both still exist, then deletes the folder.
  void TearDown() override {
    d02::SetClockForTest(nullptr);
    modkit::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  const d02::D02Module& Module() { return d02::Module(d02::kAquor); }

  // Returns a document with tree and code tables loaded, but no view. The caller owns it and has
  // to delete it.
  CD02Doc* NewDoc(CNodeOb* pTree) {
    auto* doc = new CD02Doc(Module());
    // An MFC document with m_bAutoDelete set deletes itself when its last view goes. The tests
    // hold documents in unique_ptr, so that would free them twice.
    doc->m_bAutoDelete = FALSE;
    doc->SetHostValues(m_host);
    doc->SetTreeData(pTree);
    doc->LoadCodeTables();
    return doc;
  }

  // An index with every element the installed check configuration lists,
  // each holding its fill text (empty: left empty).
  std::string IndexXml(const char* fill) {
    // Element names and their order come from the installed configuration, not from a list kept
    // here. If it cannot be loaded, or lacks the path, the result is an index element without
    // children. The fill goes in unescaped, so it must be valid as XML text.
    std::unique_ptr<CNodeOb> chk(Load(MastSet() + static_cast<LPCTSTR>(d02::XmlChkFile(Module()))));
    CNodeOb* pDef = chk ? chk->GetChildByPath("xmlchk\\techinfo\\インデックス情報") : nullptr;
    std::string s = "<インデックス情報>";
    for (int i = 0; pDef && i < pDef->GetChildCnt(); ++i) {
      std::string name = static_cast<LPCTSTR>(pDef->GetChild(i)->EleName());
      s += "<" + name + ">" + fill + "</" + name + ">";
    }
    return s + "</インデックス情報>";
  }
  // The extra binders become siblings that follow the techinfo binder. An empty index string
  // leaves that binder in place with no index node in it.
  std::string TreeXml(const std::string& index, const std::string& binders = std::string()) {
    return "<dlvdata><完成図書データ><技術情報インデックス data_name=\"techinfo\" item_type=\"binder\">" + index +
           "</技術情報インデックス>" + binders + "</完成図書データ></dlvdata>";
  }

  std::string m_dir;
  modkit::HostValues m_host;
  SYSTEMTIME m_clock = {};
};

// ---- The walks and codes behind the lists ----------------------------------------------

TEST(D02TechCodes, ClassificationWalksCarryFieldsDownAndCodesFollowTheirRules) {
  // A field left blank or missing takes the value of the line above, so ",,,,02,\"\"" still
  // belongs to ダム and 本体. A quoted empty field counts as a value and is not filled from above. The
  // quotes also keep the comma of "水路, 開" inside one field.
  CStringArray table;
  for (const char* line : {"heading", "columns",
                           "01,ダム,01,本体,01,本体完成図書",
                           ",,,,02,\"\"",         // an empty file name is an entry of its own
                           ",,02,付帯,01,付帯図書",
                           "",                    // repeats the line before, 付帯 included
                           "02,\"水路, 開\",01,管,01,管図書",
                           ",,02,その他"})        // no field 5: the line before's stays
    table.Add(line);
  // The bar after each entry makes empty ones visible: "本体完成図書||" is two entries, the second
  // empty.
  auto join = [](const std::vector<CString>& v) {
    std::string s;
    for (const CString& c : v) s += std::string(static_cast<LPCTSTR>(c)) + "|";
    return s;
  };
  // 付帯 appears twice because the blank line takes over everything from the line before it and
  // counts as an entry again; the walk does not drop duplicates. The line with only a file name
  // adds no minor entry, as its own field is blank.
  EXPECT_EQ("本体|付帯|付帯|", join(d02::MinorEntries(table, "ダム")));
  EXPECT_EQ("本体完成図書||", join(d02::FileNameEntries(table, "ダム", "本体")));
  EXPECT_EQ("付帯図書|付帯図書|", join(d02::FileNameEntries(table, "ダム", "付帯")));
  EXPECT_EQ("管|その他|", join(d02::FacilityMiddleEntries(table, "水路, 開")));
  // The その他 line ends before its file field, so it answers with 管図書 from the line above.
  EXPECT_EQ("管図書|", join(d02::FacilityMinorEntries(table, "水路, 開", "その他")));

  // The index is the position in the list, where 0 is the blank entry. Major and middle codes are
  // the index less one (entry 3 gives "02"), minor codes the index itself (entry 1 gives "01").
  // その他 breaks the pattern: 09 as major, 19 as middle, and as minor 09 in fifth place but 19 in
  // twelfth.
  struct Code {
    const char* label;
    CString (*rule)(int, const CString&);
    int index;
    const char* text;
    const char* code;
  } codes[] = {
      {"major, first entry", d02::FacilityMajorCode, 1, "ダム", "00"},
      {"major, その他 anywhere", d02::FacilityMajorCode, 3, "その他", "09"},
      {"major, empty entry", d02::FacilityMajorCode, 0, "", ""},
      {"middle, third entry", d02::FacilityMiddleCode, 3, "管", "02"},
      {"middle, その他", d02::FacilityMiddleCode, 2, "その他", "19"},
      {"minor, first entry", d02::FacilityMinorCode, 1, "ゲート", "01"},
      {"minor, その他 as 5th", d02::FacilityMinorCode, 5, "その他", "09"},
      {"minor, その他 as 12th", d02::FacilityMinorCode, 12, "その他", "19"},
  };
  for (const Code& c : codes) EXPECT_EQ(CString(c.code), c.rule(c.index, c.text)) << c.label;
  // Plain lists use the index as a two-digit code, and the blank entry at 0 has an empty code.
  EXPECT_EQ(CString("03"), d02::IndexCode(3));
  EXPECT_EQ(CString(), d02::IndexCode(0));

  SYSTEMTIME a = {}, b = {};
  // The term survives parsing and formatting unchanged. Months and days without their leading zero
  // are refused.
  ASSERT_TRUE(d02::ParseTerm("2003.04.01-2004.03.31", &a, &b));
  EXPECT_EQ(CString("2003.04.01-2004.03.31"), d02::TermText(a, b));
  EXPECT_FALSE(d02::ParseTerm("2003.4.1-2004.3.31", &a, &b));
}

// ---- The pages through the view ----------------------------------------------------------

class D02Pages : public D02Env {
 protected:
  void SetUp() override {
    D02Env::SetUp();
    // An ASSERT that fails in the base SetUp returns only from that function, so this one has to
    // look for it before it builds windows.
    if (HasFatalFailure()) return;
    m_hook.reset(new AfxTestHook);
    m_frame = new CMainFrameBase;
    ASSERT_TRUE(m_frame->Create(nullptr, "工事", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 760)));
    AfxGetThread()->m_pMainWnd = m_frame;
  }
  // Order matters. Destroying the frame destroys the views in it, and a view leaves its document's
  // list as it goes, so the documents must live until then. The hook stays in place to the end, in
  // case closing brings up a message box.
  void TearDown() override {
    AfxGetThread()->m_pMainWnd = nullptr;
    if (m_frame) m_frame->DestroyWindow();
    m_docs.clear();
    m_hook.reset();
    D02Env::TearDown();
  }

  // Does by hand what a document template would: the view is attached to its document first, then
  // created, then given its initial update. The document stays in m_docs until TearDown, so a test
  // may open several, and m_docs.back() is the latest. Returns null if the window cannot be
  // created.
  CTechInfoView* Open(CNodeOb* pTree) {
    m_docs.emplace_back(NewDoc(pTree));
    auto* v = static_cast<CTechInfoView*>(RUNTIME_CLASS(CTechInfoView)->CreateObject());
    m_docs.back()->AddView(v);
    if (!v->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 980, 700), m_frame, AFX_IDW_PANE_FIRST, nullptr))
      return nullptr;
    // A frame normally sends this after loading its document. No template is involved here, so
    // nothing else would call it.
    v->OnInitialUpdate();
    return v;
  }

  std::unique_ptr<AfxTestHook> m_hook;
  CMainFrameBase* m_frame = nullptr;
  std::vector<std::unique_ptr<CD02Doc>> m_docs;
};

TEST_F(D02Pages, ChoicesCascadeDeriveCodesAndReopenTheSame) {
  CTechInfoView* v = Open(Parse(TreeXml(IndexXml(""))));
  ASSERT_NE(nullptr, v);
  ASSERT_NE(nullptr, m_docs.back()->GetCtrlData(CString("techinfo"))) << "control definitions not installed";
  CTechInfoPage1& p1 = v->Sheet().m_page1;
  CTechInfoPage2& p2 = v->Sheet().m_page2;
  ASSERT_TRUE(p1.GetSafeHwnd() && p2.GetSafeHwnd()) << "both pages exist from the start";
  // The index node in the document's own tree. Reading it after each choice shows what a page
  // wrote, apart from what its controls display.
  CNodeOb* pInfo = p1.IndexInfo();
  ASSERT_NE(nullptr, pInfo);

  // The year list of a page opened in 2005, and a code table's list.
  std::vector<std::string> years = Entries(p1.m_cmbMakeYear);
  // One blank entry and the 76 years from 1950 to 2025, which is 20 years past the fixed clock.
  ASSERT_EQ(77u, years.size());
  EXPECT_EQ("", years.front());
  EXPECT_EQ("1950", years[1]);
  EXPECT_EQ("2025", years.back());
  EXPECT_EQ((std::vector<std::string>{"", "技術資料", "工事資料", "管理資料", "その他"}), Entries(p1.m_cmbDivi1));

  // 管理資料 stands at position 3 after the blank, hence "03". The code and the name are stored in
  // separate elements, and the code is also shown in its edit box.
  Choose(p1, p1.m_cmbDivi1, "管理資料");
  EXPECT_EQ("03", Text(pInfo, "資料区分コード1"));
  EXPECT_EQ("管理資料", Text(pInfo, "資料区分名称1"));
  EXPECT_EQ("03", WindowText(p1.m_edtDivi1Code));

  // Middle, minor and file name cascade.
  Choose(p1, p1.m_cmbMdlGroup, "水路");
  EXPECT_EQ("02", Text(pInfo, "中分類コード"));
  EXPECT_EQ((std::vector<std::string>{"", "開水路", "管水路"}), Entries(p1.m_cmbSmlGroup));
  Choose(p1, p1.m_cmbSmlGroup, "管水路");
  EXPECT_EQ("02", Text(pInfo, "小分類コード"));
  std::vector<std::string> files = Entries(p1.m_cmbDocFileName);
  EXPECT_EQ(3u, files.size());
  Choose(p1, p1.m_cmbDocFileName, "管水路維持管理記録");
  EXPECT_EQ("管水路維持管理記録", Text(pInfo, "標準法人文書ファイル名"));
  // Another middle classification empties what depended on the old one.
  Choose(p1, p1.m_cmbMdlGroup, "ダム");
  EXPECT_EQ("", Text(pInfo, "小分類コード"));
  // Not even the blank entry remains: the file list stays empty until a minor classification is
  // chosen again.
  EXPECT_EQ(0, p1.m_cmbDocFileName.GetCount());
  Choose(p1, p1.m_cmbSmlGroup, "本体");
  EXPECT_EQ("01", Text(pInfo, "小分類コード"));

  // Facility classifications: the first major entry is 00, その他 in a
  // middle list is 19; a new major clears all six lower codes.
  Choose(p1, p1.m_cmbInstBig, "ダム");
  EXPECT_EQ("00", Text(pInfo, "施設大分類コード"));
  // One major choice fills the middle lists of all three rows; the third is looked at here, and
  // the first two are used below.
  EXPECT_EQ((std::vector<std::string>{"", "堤体", "放流設備", "その他"}), Entries(p1.m_cmbInstMdl[2]));
  Choose(p1, p1.m_cmbInstMdl[0], "その他");
  EXPECT_EQ("19", Text(pInfo, "施設中分類コード1"));
  Choose(p1, p1.m_cmbInstSml[0], "その他");
  EXPECT_EQ("09", Text(pInfo, "施設小分類コード1"));
  Choose(p1, p1.m_cmbInstMdl[1], "堤体");
  Choose(p1, p1.m_cmbInstSml[1], "フィルダム");
  EXPECT_EQ("02", Text(pInfo, "施設小分類コード2"));
  // Rows one and two hold codes at this point (19 and 09 in the first), so the check below shows
  // real clearing there. The third row was never set.
  Choose(p1, p1.m_cmbInstBig, "その他");
  EXPECT_EQ("09", Text(pInfo, "施設大分類コード"));
  for (const char* code : {"施設中分類コード1", "施設中分類コード2", "施設中分類コード3", "施設小分類コード1",
                           "施設小分類コード2", "施設小分類コード3"})
    EXPECT_EQ("", Text(pInfo, code)) << code;
  EXPECT_EQ(0, p1.m_cmbInstSml[1].GetCount());
  Choose(p1, p1.m_cmbInstBig, "水路");
  Choose(p1, p1.m_cmbInstMdl[0], "管水路");
  Choose(p1, p1.m_cmbInstSml[0], "送水管");
  // 水路 is the second entry, so its major code is "01". The minor list counts from 01, so 送水管 in
  // second place gives "02".
  EXPECT_EQ("01", Text(pInfo, "施設大分類コード"));
  EXPECT_EQ("01", Text(pInfo, "施設中分類コード1"));
  EXPECT_EQ("02", Text(pInfo, "施設小分類コード1"));

  // Retention: the entry's index is stored, its period fills 保存期間2.
  EXPECT_EQ("10年:10年", Entries(p2.m_cmbKeepKind)[3]);
  Choose(p2, p2.m_cmbKeepKind, "10年:10年");
  EXPECT_EQ("3", Text(pInfo, "保存期間1"));
  EXPECT_EQ("10年", Text(pInfo, "保存期間2"));
  EXPECT_EQ("10年", WindowText(p2.m_edtKeepTerm));

  // The construction term from both pickers.
  PickDate(p2, p2.m_dtcTermStart, 2003, 4, 1);
  // Each picker sends its own notification, yet 工期 is one text, so the end date has to be joined
  // with the start chosen before.
  PickDate(p2, p2.m_dtcTermEnd, 2004, 3, 31);
  EXPECT_EQ("2003.04.01-2004.03.31", Text(pInfo, "工期"));

  // A prefecture lists its municipalities.
  Choose(p2, p2.m_cmbPrefecture[0], "埼玉県");
  std::vector<std::string> cities = Entries(p2.m_cmbCities[0]);
  ASSERT_LT(10u, cities.size());
  EXPECT_EQ("", cities.front());
  Choose(p2, p2.m_cmbCities[0], "行田市");
  EXPECT_EQ("行田市", Text(pInfo, "市町村1"));
  // A municipality no line holds; a file name outside the list.
  pInfo->SetChildText("市町村2", "架空村");
  pInfo->SetChildText("標準法人文書ファイル名", "独自の文書");

  // Saved and reopened: the same tree, the same choices on the pages.
  std::string saved = TreeText(pInfo);
  std::string path = m_dir + "/saved.dlv";
  ASSERT_TRUE(CWriteXml(m_docs.back()->GetTreeData(), CString()).WriteFile(Win(path), 0));
  // The first document and view stay open beside this one, so pInfo remains valid, while
  // m_docs.back() now means the reopened document.
  CTechInfoView* w = Open(Load(path));
  ASSERT_NE(nullptr, w);
  CTechInfoPage1& q1 = w->Sheet().m_page1;
  CTechInfoPage2& q2 = w->Sheet().m_page2;
  EXPECT_EQ(saved, TreeText(q1.IndexInfo()));
  // Position 3 is 管理資料, found again from the stored index data.
  EXPECT_EQ(3, q1.m_cmbDivi1.GetCurSel());
  EXPECT_EQ("本体", WindowText(q1.m_cmbSmlGroup));
  // A stored name that is missing from the list still shows as the box's text instead of being
  // dropped.
  EXPECT_EQ("独自の文書", WindowText(q1.m_cmbDocFileName));
  EXPECT_EQ("水路", WindowText(q1.m_cmbInstBig));
  EXPECT_EQ("管水路", WindowText(q1.m_cmbInstMdl[0]));
  EXPECT_EQ("送水管", WindowText(q1.m_cmbInstSml[0]));
  EXPECT_EQ("01", WindowText(q1.m_edtInstMdlCode[0]));
  EXPECT_EQ(3, q2.m_cmbKeepKind.GetCurSel());
  EXPECT_EQ("2003.04.01", Date(q2.m_dtcTermStart));
  EXPECT_EQ("2004.03.31", Date(q2.m_dtcTermEnd));
  EXPECT_EQ("埼玉県", WindowText(q2.m_cmbPrefecture[0]));
  EXPECT_EQ("行田市", WindowText(q2.m_cmbCities[0]));
  // 市町村2 keeps its text and offers the previous municipality's
  // prefecture's list; its own prefecture list has no selection.
  EXPECT_EQ(-1, q2.m_cmbPrefecture[1].GetCurSel());
  EXPECT_EQ(cities, Entries(q2.m_cmbCities[1]));
  EXPECT_EQ("架空村", WindowText(q2.m_cmbCities[1]));

  // A check result on 工期 focuses the end picker, which comes first.
  CNodeOb* chain[] = {pInfo->GetParentPtr(), q1.IndexInfo(), q1.IndexInfo()->GetChild("工期"), nullptr};
  ASSERT_EQ(1, w->SelectCheckResult(chain));
  // Lets pending window events run before the active page and the focus are read.
  Pump();
  EXPECT_EQ(&q2, w->Sheet().GetActivePage());
  EXPECT_EQ(&q2.m_dtcTermEnd, CWnd::GetFocus());
  // Read-only switches the data controls and leaves the prefecture lists.
  m_docs.back()->UpdateAllViews(nullptr, HINT_READONLY_ON);
  EXPECT_FALSE(q2.m_cmbCities[0].IsWindowEnabled());
  EXPECT_TRUE(q2.m_cmbPrefecture[0].IsWindowEnabled());
}

TEST_F(D02Pages, AnIndexWithoutItsNodeLoadsNothingAndTheRetentionChoiceSaysSo) {
  // The techinfo binder exists, but no index node stands in it, so the pages have nothing to write
  // to.
  CTechInfoView* v = Open(Parse(TreeXml("")));
  ASSERT_NE(nullptr, v);
  CTechInfoPage2& p2 = v->Sheet().m_page2;
  // The answer must be ready before the choice: the message box opens inside Choose and would
  // otherwise wait for a user.
  m_hook->AnswerMessageBox(IDOK);
  Choose(p2, p2.m_cmbKeepKind, "10年:10年");
  ASSERT_NE(nullptr, m_hook->Last());
  EXPECT_EQ("ｴﾗｰ:void CTechInfoPage2::OnUpdateKeepKind(NMHDR* pNMHDR, LRESULT* pResult)", m_hook->Last()->text);
  // Picking a date without an index must neither fail nor create the node, as the next check
  // shows.
  PickDate(p2, p2.m_dtcTermStart, 2003, 4, 1);
  EXPECT_EQ(nullptr, v->Sheet().m_page1.IndexInfo());
}

// ---- CSV lists ------------------------------------------------------------------------------

class D02Csv : public D02Env {};

TEST_F(D02Csv, ListsGiveTheDeliveryNamesAndLeaveTheDocumentAlone) {
  // Stored paths are relative to the data folder and use backslashes.
  const std::string con = "documents\\Dlv00001\\";
  // Files under the data folder for the sizes.
  for (const char* f : {"DRAWINGS/C0PL001Z.P21", "DRAWINGS/OTHRS/genba.jpg", "SPEC/tokki.pdf", "SPEC/b.docx",
                        "MEET/00000/a.pdf", "MEET/00000/a.jpeg",
                        "MEET/00001/b.docx", "OTHRS/00000/check.pdf", "OTHRS/00001/memo.txt",
                        "OTHRS/00002/x.xlsx", "OTHRS/00002/y.pdf"})
    WriteBytes(m_dir + "/data/documents/Dlv00001/" + f, std::string(1500, 'x'));
  // Turns a path written with slashes into the stored form: "SPEC/b.docx" becomes
  // "documents\\Dlv00001\\SPEC\\b.docx".
  auto rel = [&](const char* f) {
    std::string s = con + f;
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  };
  // The name element starts out as "old", which no file here is called. If an export wrote a
  // delivery name into the document, the comparison at the end would show it.
  auto of = [&](const char* ele, const char* f, const char* no) {
    return std::string("<オリジナルファイル情報 no=\"") + no + "\"><" + ele + ">old</" + ele + "><file_path>" +
           rel(f) + "</file_path></オリジナルファイル情報>";
  };
  const char* mo = "打合せ簿オリジナルファイル名";
  const char* oo = "その他資料オリジナルファイル名";
  // Meeting record 2 stands before record 1, and in record 1 file 2 before file 1, so the fixture
  // also settles the order of the list. Some drawing file names are empty, and two binders have no
  // records at all.
  std::string binders =
      "<発注図面 data_name=\"drawings\"><図面情報><図面名>配置図</図面名><図面ファイル名>C0PL001Z.P21</図面ファイル名>"
      "<file_path>" + rel("DRAWINGS/C0PL001Z.P21") + "</file_path></図面情報>"
      "<OTHRS data_name=\"othrs_folder\"><図面情報><図面名>現場写真</図面名><図面ファイル名/><file_path>" +
      rel("DRAWINGS/OTHRS/genba.jpg") + "</file_path></図面情報></OTHRS></発注図面>"
      "<特記仕様書 data_name=\"spec\"><図面情報><図面ファイル名/><file_path>" + rel("SPEC/tokki.pdf") +
      "</file_path></図面情報><図面情報><図面ファイル名/><file_path>" + rel("SPEC/b.docx") +
      "</file_path></図面情報></特記仕様書>"
      "<打合せ簿 data_name=\"meet\">"
      "<打合せ簿情報 no=\"2\"><シリアル番号>2</シリアル番号><打合せ簿名称>二回目</打合せ簿名称>" +
      of(mo, "MEET/00001/b.docx", "1") +
      "</打合せ簿情報>"
      "<打合せ簿情報 no=\"1\"><シリアル番号>1</シリアル番号><打合せ簿名称>一回目</打合せ簿名称>" +
      of(mo, "MEET/00000/a.jpeg", "2") + of(mo, "MEET/00000/a.pdf", "1") +
      "</打合せ簿情報></打合せ簿>"
      "<施工計画書 data_name=\"plan\"/><完成図面 data_name=\"drawingf\"/>"
      "<その他資料 data_name=\"othrs\">"
      "<その他資料情報 no=\"1\"><資料名>確認一</資料名><その他資料種類>段階確認書</その他資料種類>" +
      of(oo, "OTHRS/00000/check.pdf", "1") +
      "</その他資料情報><その他資料情報 no=\"2\"><資料名>メモ</資料名><その他資料種類>その他</その他資料種類>" +
      of(oo, "OTHRS/00001/memo.txt", "1") +
      "</その他資料情報><その他資料情報 no=\"3\"><資料名>確認二</資料名><その他資料種類>段階確認書</その他資料種類>" +
      of(oo, "OTHRS/00002/x.xlsx", "1") + of(oo, "OTHRS/00002/y.pdf", "2") + "</その他資料情報></その他資料>";
  // The subject holds both quotes and a comma, the characters that need quoting in a CSV field.
  std::string index =
      "<インデックス情報><作成年度>2003</作成年度><件名>堰\"ゲート\",補修</件名><保存期間1>3</保存期間1></インデックス情報>";
  std::unique_ptr<CD02Doc> doc(NewDoc(Parse(TreeXml(index, binders))));
  // Taken before the first export, so a change made by any of the five lists shows up.
  std::string before = TreeText(doc->GetTreeData());

  struct Case {
    const char* kind;
    const char* columns;  // name=data_path;...
    const char* fixture;
  } cases[] = {
      {"techinfo", "作成年度=インデックス情報\\作成年度;件名=インデックス情報\\件名;保存期間1=インデックス情報\\保存期間1",
       "TECHINFO.CSV"},
      {"spec", "ﾌｧｲﾙ名=;ﾌｧｲﾙｻｲｽﾞ=;提出ﾌｧｲﾙ名=", "SPEC.CSV"},
      {"drawings", "図面名=図面情報\\図面名;ﾌｧｲﾙ名=;提出ﾌｧｲﾙ名=", "DRAWINGS.CSV"},
      {"meet", "打合せ簿名称=打合せ簿情報\\打合せ簿名称;ﾌｧｲﾙ名=;ﾌｧｲﾙｻｲｽﾞ=;提出ﾌｧｲﾙ名=", "MEET.CSV"},
      {"othrs", "資料名=その他資料情報\\資料名;その他資料種類=その他資料情報\\その他資料種類;提出ﾌｧｲﾙ名=", "OTHRS.CSV"},
  };
  // Builds a column definition from each short form: "図面名=図面情報\\図面名" becomes an element with that
  // name and data_path. "ﾌｧｲﾙ名=" gives an empty data_path, for a column that names no element of
  // the tree.
  for (const Case& c : cases) {
    std::string cols = "<c>";
    std::string spec = c.columns;
    size_t at = 0;
    while (at < spec.size()) {
      size_t end = spec.find(';', at);
      // The last part has no semicolon, so it runs to the end of the text; the step past it then
      // ends the loop.
      if (end == std::string::npos) end = spec.size();
      std::string part = spec.substr(at, end - at);
      size_t eq = part.find('=');
      cols += "<i name=\"" + part.substr(0, eq) + "\" data_path=\"" + part.substr(eq + 1) + "\"/>";
      at = end + 1;
    }
    std::unique_ptr<CNodeOb> pCols(Parse(cols + "</c>"));
    ASSERT_TRUE(pCols) << c.kind;
    CNodeList items(0);
    // The list only borrows these nodes. They belong to pCols, which outlives the list's use in
    // this pass.
    for (int i = 0; i < pCols->GetChildCnt(); ++i) items.AddTail(pCols->GetChild(i));
    std::string out = m_dir + "/" + c.fixture;
    COutCsvD02 csv(Module());
    ASSERT_EQ(1, csv.OutPut(doc.get(), Win(out), c.kind, &items)) << c.kind;
    items.RemoveAll(0);
    std::string want = ReadBytes(TestPath("D02_TEST_DATA") + "/csv/" + c.fixture);
    // An empty fixture must not pass by matching an empty output.
    ASSERT_FALSE(want.empty()) << c.fixture;
    EXPECT_EQ(want, ReadBytes(out)) << c.kind;
  }
  EXPECT_EQ(before, TreeText(doc->GetTreeData())) << "the names are the list's, not the document's";
}

// ---- Required-item check ----------------------------------------------------------------------

TEST_F(D02Csv, TheInputCheckNamesTheIndexElementsLeftEmpty) {
  // With every element filled, only those blanked below can be reported.
  std::string index = IndexXml("x");
  // Also stops the test when the configuration gave no elements, since replacing at a position
  // that find did not return would throw.
  ASSERT_NE(std::string::npos, index.find("<件名>x</件名>"));
  for (const char* blank : {"作成年度", "キーワード", "担当部署名"}) {
    std::string full = std::string("<") + blank + ">x</" + blank + ">";
    index.replace(index.find(full), full.size(), std::string("<") + blank + "/>");
  }
  const std::string subject = "<件名>x</件名>";
  // The subject gets a text of its own because each finding is expected to carry it as its data
  // name.
  index.replace(index.find(subject), subject.size(), "<件名>堰補修</件名>");
  // This fixture installs no hook of its own. Any message box the check raises is recorded here
  // and turned into a failure below.
  AfxTestHook hook;
  std::unique_ptr<CD02Doc> doc(NewDoc(Parse(TreeXml(index, "<打合せ簿 data_name=\"meet\"/>"))));
  ASSERT_NE(nullptr, doc->GetXmlChkData()) << "the check configuration is installed";
  CNoInpList found;
  doc->NoInpChk(&found);
  for (const auto& shown : hook.Shown()) ADD_FAILURE() << shown.text;
  std::vector<std::string> elements;
  for (int i = 0; i < found.GetSize(); ++i) {
    NOINPCHK_DATA* p = found.GetObjectA(i);
    elements.push_back(static_cast<LPCTSTR>(p->pNode[0]->EleName()));
    EXPECT_STREQ("堰補修", p->szDataName);
    // The data node is the techinfo binder, not the index node inside it; the empty element itself
    // is pNode[0].
    EXPECT_EQ(doc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\技術情報インデックス"), p->pDataNode);
  }
  // 担当部署名 is not required.
  EXPECT_EQ((std::vector<std::string>{"作成年度", "キーワード"}), elements);
}

}  // namespace
