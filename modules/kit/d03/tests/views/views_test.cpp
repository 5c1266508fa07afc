// The item views under the data lists, the facility documents' sheet and
// the options dialog of the 2004-2005 family, the five modules through one
// table: a view shows the item selected in the list, typed keys reach the
// item within the definitions' limits until the construction turns
// read-only, a jump focuses the control of its element, and the option
// pages store their settings only when the dialog closes with OK.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include <win/pathmap.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "D03Doc.h"
#include "D03FacilityPages.h"
#include "D03ItemViews.h"
#include "D03Module.h"
#include "D03Option.h"
#include "D03OptionPages.h"
#include "D03OrgFilePages.h"
#include "DataListViewBase.h"
#include "KitOptionPages.h"
#include "MainFrameBase.h"
#include "ModuleHost.h"
#include "OrgFilePage.h"
#include "NodeOb.h"
#include "MeetOptionDlg.h"
#include "Option.h"
#include "ReadXml.h"
#include "edelres/ResouceDumy.h"
#include "formwalk.h"
#include "rc/resources.h"
#include "widgets/SettingsDialog.h"
#include "KitTestSupport.h"
#include "KitViewsTest.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

struct ModuleCase {
  d03::ModuleIndex index;
  const char* word;
  const char* code;
  const char* prefix;
  bool facility;
  const char* firstPage;  // the options dialog's first page
  int layerControl;       // the control a jump to the summary of new layer 3 (its own no 2) focuses
};

// Summary controls of new layers 2 and 3 on the drawing's layer page.
constexpr int kLayer2 = 25169;
constexpr int kLayer3 = 25170;

const ModuleCase kModules[] = {
    {d03::kAgrinVoltra17, "AgrinVoltra17", "AGRINVOLTRA17", "agrinvoltra17", true, "ファイルの場所設定", kLayer3},
    {d03::kVoltra16, "Voltra16", "VOLTRA16", "voltra16", true, "作成ソフトバージョンの設定", kLayer3},
    {d03::kTerrak, "Terrak", "TERRAK", "terrak", false, "作成ソフトバージョンの設定", kLayer2},
    {d03::kAgrinTerrak, "AgrinTerrak", "AGRINTERRAK", "agrinterrak17", false, "ファイルの場所設定", kLayer2},
    {d03::kHarboTerrak, "HarboTerrak", "HARBOTERRAK", "harboterrak", false, "ファイルの場所設定", kLayer2},
};

void PrintTo(const ModuleCase& m, std::ostream* os) { *os << m.word; }
std::string CaseName(const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.word; }

using kittest::ReadBytes;
using kittest::Win;
using kittest::WriteBytes;

CString Text(CNodeOb* p, const char* path) {
  CString s;
  CNodeOb* c = p ? p->GetChildByPath(path) : nullptr;
  if (c) c->GetChildText(&s);
  return s;
}

using kittest::ParseXml;

// ---- Input events ----------------------------------------------------------------------------

QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

void Pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

using kittest::Key;
using kittest::Type;

using kittest::ShareOf;

// The background the control definitions give a field whose text fails
// its check.
const COLORREF kErrorBack = RGB(255, 255, 128);

// ---- The construction ------------------------------------------------------------------------


std::string Others(const std::string& tag, const std::string& n) {
  return "<その他><請負者説明文>" + tag + "C" + n + "</請負者説明文><発注者説明文>" + tag + "O" + n +
         "</発注者説明文><予備 no=\"1\">" + tag + "R1" + n + "</予備><予備 no=\"2\">" + tag + "R2" + n +
         "</予備><予備 no=\"3\">" + tag + "R3" + n + "</予備></その他>";
}

// Two items in each binder with items; a drawing with three new layers.
std::string Binders(bool facility) {
  std::string s = "<発注図面 data_name=\"drawings\" item_type=\"binder\">";
  for (int i = 1; i <= 2; ++i) {
    std::string n = std::to_string(i);
    s += "<図面情報 item_type=\"file\" no=\"" + n + "\"><図面名>DRAW" + n + "</図面名><図面ファイル名>D0ZZ00" + n +
         "Z.P21</図面ファイル名><その他>";
    for (int k = 1; k <= 3; ++k) {
      std::string l = std::to_string(k);
      // The summaries carry a number of their own, one below their layer's.
      s += "<新規レイヤ no=\"" + l + "\"><新規レイヤ-略語>L" + l + "</新規レイヤ-略語><新規レイヤ-概要 no=\"" +
           std::to_string(k - 1) + "\">LAYER" + l + "</新規レイヤ-概要></新規レイヤ>";
    }
    s += "<予備 no=\"1\">DR1" + n + "</予備><予備 no=\"2\">DR2" + n + "</予備><予備 no=\"3\">DR3" + n +
         "</予備></その他></図面情報>";
  }
  s += "</発注図面><特記仕様書 data_name=\"spec\" item_type=\"binder\"/>";
  auto titles = [&](const char* binder, const char* kind, const char* item, const char* nameEle, const char* tag) {
    s += std::string("<") + binder + " data_name=\"" + kind + "\" item_type=\"binder\">";
    for (int i = 1; i <= 2; ++i) {
      std::string n = std::to_string(i);
      s += std::string("<") + item + " item_type=\"hyoudai\" folder_name=\"0000" + n + "\" no=\"" + n +
           "\"><シリアル番号>" + n + "</シリアル番号><" + nameEle + ">" + tag + "NAME" + n + "</" + nameEle + ">" +
           Others(tag, n) + "</" + item + ">";
    }
    s += std::string("</") + binder + ">";
  };
  titles("打合せ簿", "meet", "打合せ簿情報", "打合せ簿名称", "M");
  titles("施工計画書", "plan", "施工計画書情報", "施工計画書名称", "P");
  s += "<完成図面 data_name=\"drawingf\" item_type=\"binder\"/>";
  s += "<その他資料 data_name=\"othrs\" item_type=\"binder\"><サブフォルダ情報 data_name=\"sub_folder\" "
       "item_type=\"folder\" folder_name=\"00000\" othrs_fname=\"PRG\"><その他サブフォルダ日本語名>工事履行報告書"
       "</その他サブフォルダ日本語名>";
  for (int i = 1; i <= 2; ++i) {
    std::string n = std::to_string(i);
    s += "<その他資料情報 item_type=\"hyoudai\" folder_name=\"0000" + n + "\" no=\"" + n + "\"><シリアル番号>" + n +
         "</シリアル番号><資料名>TNAME" + n + "</資料名>" + Others("T", n) + "</その他資料情報>";
  }
  s += "</サブフォルダ情報></その他資料>";
  if (facility) titles("設備図書", "facility", "設備図書情報", "設備図書名称", "F");
  return s;
}

std::string TreeText(const ModuleCase& m) { return kittest::DataTreeText(m.code, Binders(m.facility)); }

// The program folder: the installed control definitions and explanations.
std::string ProgramDir() {
  static std::string dir = kittest::MakeProgramDir("d03views_prog", TestPath("D03_MASTSET"));
  return dir;
}

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("D03ViewsTest") {}
};
CTestApp theApp;

class Views : public ::testing::TestWithParam<ModuleCase>, protected kittest::ItemViewBench {
 protected:
  void SetUp() override {
    ProgramDir();
    ASSERT_TRUE(AfxWinInit());
    m_dir = (fs::temp_directory_path() / ("d03views_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/dlvsetting");
    fs::create_directories(Con());
    std::string src = TestPath("D03_MODULE_SOURCES") + "/" + GetParam().word;
    for (const char* f : {"history.xml", "candidate.xml"})
      fs::copy_file(src + "/" + f, Setting(f), fs::copy_options::overwrite_existing);
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 1;
    modkit::SetHostValuesForTest(&m_host);
    Options().SetDefaults();
    Options().m_strAddPath = "C:\\desk";  // the desktop differs between machines
    StartBench();
    ASSERT_NE(nullptr, m_frame);
    m_doc = NewDoc();
    m_doc->SetTreeData(ParseXml(TreeText(GetParam())));
    ASSERT_NE(nullptr, m_doc->GetCtrlData(CString("meet"))) << "control definitions not installed";
  }
  void TearDown() override {
    StopBench();
    m_doc.reset();
    m_lists.clear();
    m_hook.reset();
    modkit::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  const d03::D03Module& Module() { return d03::Module(GetParam().index); }
  CD03Option& Options() { return d03::Options(Module()); }
  std::string Setting(const char* suffix) { return m_dir + "/data/dlvsetting/" + GetParam().prefix + "_" + suffix; }
  std::string Con() { return m_dir + "/data/documents/Dlv00001"; }
  std::unique_ptr<CD03Doc> NewDoc() {
    std::unique_ptr<CD03Doc> doc(new CD03Doc(Module()));
    doc->m_bAutoDelete = FALSE;
    doc->SetHostValues(m_host);
    return doc;
  }

  CNodeOb* Item(const char* kind, int nth) {
    CNodeOb* pBinder = m_doc->GetDataNode(m_doc->GetTreeData(), kind);
    if (pBinder && std::string(kind) == "othrs") pBinder = pBinder->GetChild("サブフォルダ情報");
    int seen = 0;
    for (int i = 0; pBinder && i < pBinder->GetChildCnt(); ++i) {
      CNodeOb* c = pBinder->GetChild(i);
      CString type;
      if (c->GetNodeType() == CNodeOb::NODE_ELEMENT && c->GetAttValue(CString("item_type"), &type) &&
          (type == "hyoudai" || type == "file") && seen++ == nth)
        return c;
    }
    return nullptr;
  }

  // The frame's input view of a binder kind, made the way the frame makes
  // it, under its list view (the kind's name).
  CItemInputView* Open(const char* kind) {
    CItemInputView* v = MakeInputView(m_doc.get(), d03::ItemViews(kind).input, kind);
    if (!v) return nullptr;
    v->OnInitialUpdate();
    return v;
  }

  std::string m_dir;
  modkit::HostValues m_host;
  std::unique_ptr<CD03Doc> m_doc;
};

INSTANTIATE_TEST_SUITE_P(Family, Views, ::testing::ValuesIn(kModules), CaseName);

// ---- Views and sheets ----------------------------------------------------------------------

struct Shows {
  int page;
  UINT id;
  const char* first;   // the first item's value
  const char* second;  // the second's
};
struct ViewCase {
  const char* kind;
  bool facility;  // only in the modules with the facility documents
  int pages;
  std::vector<Shows> shows;
};

const ViewCase kViewCases[] = {
    {"drawings", false, 5, {{0, 1145, "DRAW1", "DRAW2"}, {3, 25170, "LAYER3", "LAYER3"}, {4, 1032, "DR21", "DR22"}}},
    {"meet", false, 3, {{0, 1070, "MNAME1", "MNAME2"}, {1, 1074, "MC1", "MC2"}, {2, 1226, "MR21", "MR22"}}},
    {"plan", false, 2, {{0, 1090, "PNAME1", "PNAME2"}, {0, 1092, "PO1", "PO2"}, {1, 1032, "PR21", "PR22"}}},
    {"sub_folder", false, 2, {{0, 1100, "TNAME1", "TNAME2"}, {1, 1102, "TC1", "TC2"}}},
    {"facility", true, 2,
     {{0, 1090, "FNAME1", "FNAME2"}, {0, 1091, "FC1", "FC2"}, {0, 1092, "FO1", "FO2"}, {1, 1228, "FR11", "FR12"},
      {1, 1032, "FR21", "FR22"}, {1, 1103, "FR31", "FR32"}}},
};

// The items of a sub-folder lie in the other-documents binder.
const char* ItemKind(const char* kind) { return std::string(kind) == "sub_folder" ? "othrs" : kind; }

TEST_P(Views, TheSheetShowsTheOneSelectedItemAndHidesForAnyOtherSelection) {
  for (const ViewCase& c : kViewCases) {
    if (c.facility && !GetParam().facility) continue;
    SCOPED_TRACE(c.kind);
    CItemInputView* v = Open(c.kind);
    ASSERT_NE(nullptr, v);
    ASSERT_NE(nullptr, v->GetItemSheet());
    CPropertySheet* sheet = v->GetItemSheet()->SheetWnd();
    ASSERT_TRUE(sheet->GetSafeHwnd());
    EXPECT_EQ(c.pages, sheet->GetPageCount());
    EXPECT_FALSE(sheet->IsWindowVisible()) << "a new view shows nothing";

    Select(v, Item(ItemKind(c.kind), 0));
    EXPECT_TRUE(sheet->IsWindowVisible());
    for (const Shows& s : c.shows) EXPECT_STREQ(s.first, WindowText(Control(v, s.page, s.id))) << s.id;
    // Plain text passes the definitions' checks: no field shows the error colour.
    for (const Shows& s : c.shows)
      if (s.page == sheet->GetActiveIndex()) EXPECT_LT(ShareOf(Control(v, s.page, s.id), kErrorBack), 0.05) << s.id;
    Select(v, Item(ItemKind(c.kind), 1));
    for (const Shows& s : c.shows) EXPECT_STREQ(s.second, WindowText(Control(v, s.page, s.id))) << s.id;
    EXPECT_EQ(Item(ItemKind(c.kind), 1), v->GetCurrentNode());

    Select(v, nullptr);
    EXPECT_FALSE(sheet->IsWindowVisible());
    EXPECT_EQ(nullptr, v->GetCurrentNode());
  }
}

// Whether a text of the subtree is the given one.
bool Holds(CNodeOb* p, const char* text) {
  if (!p) return false;
  if (p->GetNodeType() != CNodeOb::NODE_ELEMENT) {
    CString s;
    p->GetParentPtr()->GetChildText(&s);
    return s == text;
  }
  for (int i = 0; i < p->GetChildCnt(); ++i)
    if (Holds(p->GetChild(i), text)) return true;
  return false;
}

// Typing in the facility title writes the item and the data list's row;
// a description takes no more than its definition's 255 characters; the
// edits survive saving and opening the construction again. A read-only
// construction takes no keys in any of the six fields.
TEST_P(Views, FacilityEditsLandInTheDocumentWithinTheLimitsAndSurviveReopening) {
  if (!GetParam().facility) GTEST_SKIP() << "the module has no facility documents";
  std::string path = Con() + "/Dlv00001.dlv";
  WriteBytes(path, TreeText(GetParam()));
  m_host.dlvFilePath = Win(path);
  m_doc = NewDoc();
  ASSERT_TRUE(m_doc->OnOpenDocument(Win(path)));
  CItemInputView* v = Open("facility");
  ASSERT_NE(nullptr, v);
  CNodeOb* pItem = Item("facility", 0);
  ASSERT_NE(nullptr, pItem);
  Select(v, pItem);
  CWnd* name = Control(v, 0, CFacility16Page1::IDC_NAME);
  CWnd* note = Control(v, 0, CFacility16Page1::IDC_CONTNOTE);
  ASSERT_TRUE(name && note);
  m_frame->SetActiveWindow();
  name->SetFocus();
  Pump();
  Key(name, Qt::Key_End);
  Type(name, "x");
  EXPECT_STREQ("FNAME1x", Text(pItem, "設備図書情報\\設備図書名称"));

  note->SetFocus();
  Pump();
  Key(note, Qt::Key_End);
  Type(note, std::string(300, 'n'));
  name->SetFocus();
  Pump();
  CString noteText = Text(pItem, "設備図書情報\\その他\\請負者説明文");
  EXPECT_EQ(255, noteText.GetLength());
  EXPECT_EQ(0, noteText.Find("FC1nnn"));
  EXPECT_LT(ShareOf(note, kErrorBack), 0.05);

  // Read-only: every field of both pages refuses keys, then takes them again.
  m_doc->ReadOnlyCon(1);
  for (auto [page, id] : {std::pair{0, 1090}, {0, 1091}, {0, 1092}, {1, 1228}, {1, 1032}, {1, 1103}})
    EXPECT_TRUE(Control(v, page, id)->GetStyle() & ES_READONLY) << id;
  Key(name, Qt::Key_End);
  Type(name, "y");
  EXPECT_STREQ("FNAME1x", Text(pItem, "設備図書情報\\設備図書名称"));
  m_doc->ReadOnlyCon(0);
  EXPECT_FALSE(name->GetStyle() & ES_READONLY);
  Key(name, Qt::Key_End);
  Type(name, "z");
  EXPECT_STREQ("FNAME1xz", Text(pItem, "設備図書情報\\設備図書名称"));

  // Leaving the field records the title; the closing hint brings it into
  // the facility history.
  note->SetFocus();
  Pump();
  EXPECT_FALSE(Holds(m_doc->GetHistoryData(CString("facility")), "FNAME1xz"));
  m_doc->UpdateAllViews(nullptr, 1326);
  EXPECT_TRUE(Holds(m_doc->GetHistoryData(CString("facility")), "FNAME1xz"));

  m_doc->OnFileSave();
  std::unique_ptr<CD03Doc> again = NewDoc();
  ASSERT_TRUE(again->OnOpenDocument(Win(path)));
  CNodeOb* pBinder = again->GetDataNode(again->GetTreeData(), "facility");
  CNodeOb* pReread = pBinder ? pBinder->GetChild("設備図書情報") : nullptr;
  EXPECT_STREQ("FNAME1xz", Text(pReread, "設備図書情報\\設備図書名称"));
  EXPECT_EQ(noteText, Text(pReread, "設備図書情報\\その他\\請負者説明文"));
}

// A jump of the checks to an element focuses its control: a reserve field
// by its number, a new layer's summary by the module's numbering.
TEST_P(Views, AJumpFocusesTheControlOfTheTargetElement) {
  struct Case {
    const char* kind;
    std::vector<const char*> path;  // element names below the item
    std::vector<const char*> nos;   // the "no" each must carry ("" any)
    int page;
    int id;
  };
  std::vector<Case> cases = {
      {"meet", {"その他", "予備"}, {"", "2"}, 2, 1226},
      {"drawings", {"その他", "予備"}, {"", "3"}, 4, 1103},
      {"drawings", {"その他", "新規レイヤ", "新規レイヤ-概要"}, {"", "3", ""}, 3, GetParam().layerControl},
  };
  if (GetParam().facility) cases.push_back({"facility", {"その他", "予備"}, {"", "2"}, 1, 1032});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.path.back());
    CItemInputView* v = Open(c.kind);
    ASSERT_NE(nullptr, v);
    CNodeOb* pItem = Item(c.kind, 0);
    Select(v, pItem);
    std::vector<CNodeOb*> chain = {pItem->GetParentPtr(), pItem};
    for (size_t k = 0; k < c.path.size(); ++k) {
      CNodeOb* pNext = nullptr;
      for (int i = 0; i < chain.back()->GetChildCnt() && !pNext; ++i) {
        CNodeOb* ch = chain.back()->GetChild(i);
        CString no;
        ch->GetAttValue(CString("no"), &no);
        if (ch->EleName() == c.path[k] && (!*c.nos[k] || no == c.nos[k])) pNext = ch;
      }
      ASSERT_NE(nullptr, pNext) << c.path[k];
      chain.push_back(pNext);
    }
    chain.push_back(nullptr);
    v->SendMessage(WM_DLV_GOTOITEM, reinterpret_cast<WPARAM>(chain.data()));
    Pump();
    EXPECT_EQ(c.page, v->GetItemSheet()->SheetWnd()->GetActiveIndex());
    EXPECT_EQ(Control(v, c.page, c.id), CWnd::GetFocus());
    m_frame->SetActiveView(nullptr);
  }
}

// ---- File commands -----------------------------------------------------------------------------

// The original-file pane of the family under an input view, as a module
// makes it.
class CTestOrgFileSheet : public CD03OrgFileSheet {
 public:
  CTestOrgFileSheet(CWnd* pParent, const d03::D03Module& module) : CD03OrgFileSheet(pParent), m_module(module) {}
  COrgFilePageCommon* GetFilePage() override { return new CD03OrgFilePage(m_module); }

 private:
  const d03::D03Module& m_module;
};

class CTestOrgFileView : public CD03OrgFileView {
 public:
  explicit CTestOrgFileView(const d03::D03Module& module) { m_pSheet = new CTestOrgFileSheet(this, module); }
};

// The frame's file commands on a facility title reach the document's
// facility operations and the original-file page: add, new from a
// template, confirm the order shown, delete the selected rows.
TEST_P(Views, FacilityFileCommandsReachTheDocumentAndTheOriginalFilePage) {
  if (!GetParam().facility) GTEST_SKIP() << "the module has no facility documents";
  std::string src = m_dir + "/src";
  WriteBytes(src + "/a.doc", "A");
  WriteBytes(src + "/b.xls", "B");
  WriteBytes(src + "/form.doc", "FORM");
  CItemInputView* v = Open("facility");
  ASSERT_NE(nullptr, v);
  auto* org = new CTestOrgFileView(Module());
  m_doc->AddView(org);
  ASSERT_TRUE(org->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 330, 800, 650), m_frame,
                          AFX_IDW_PANE_FIRST + 1, nullptr));
  org->SendMessage(WM_FRAME_SETINPUTVIEW, reinterpret_cast<WPARAM>(v));
  static_cast<CView*>(org)->OnInitialUpdate();
  v->SendMessage(WM_FRAME_SETORGFILEVIEW, reinterpret_cast<WPARAM>(static_cast<CWnd*>(org)));
  CNodeOb* pItem = Item("facility", 0);
  Select(v, pItem);
  COrgFilePageCommon* page = v->GetOrgFilePage();
  ASSERT_NE(nullptr, page);
  auto records = [&] {
    CNodeList list(0);
    return pItem->GetChildNodes("オリジナルファイル情報", &list);
  };

  // Add: the sender's paths give way to the list of the new records.
  CStringArray paths;
  paths.Add(Win(src + "/a.doc"));
  paths.Add(Win(src + "/b.xls"));
  void* cell = &paths;
  FRAME_ADDFILES_DATA add = {&cell, nullptr, m_frame};
  v->SendMessage(WM_FRAME_ADDFILES, reinterpret_cast<WPARAM>(&add), 1);
  ASSERT_NE(static_cast<void*>(&paths), cell);
  std::unique_ptr<CNodeList> added(static_cast<CNodeList*>(cell));
  EXPECT_EQ(2, records());
  EXPECT_EQ(2, page->GetListCtrl()->GetItemCount()) << "the page lists the title's files again";

  // New file from a template: the buffer hands back the created file; a
  // template that cannot be copied leaves the field empty.
  char request[520] = {};
  std::strcpy(request, "new.doc");
  std::strcpy(request + 256, Win(src + "/form.doc"));
  v->SendMessage(WM_FRAME_NEWFROMTEMPLATE, reinterpret_cast<WPARAM>(request));
  EXPECT_EQ("FORM", ReadBytes(win::ToLinuxPath(request + 256))) << request + 256;
  EXPECT_EQ(3, records());
  std::memset(request, 0, sizeof request);
  std::strcpy(request, "other.doc");
  std::strcpy(request + 256, Win(src + "/missing.doc"));
  v->SendMessage(WM_FRAME_NEWFROMTEMPLATE, reinterpret_cast<WPARAM>(request));
  EXPECT_STREQ("", request + 256);

  // Confirm the order shown: the first file moved down gets number 2.
  int before = records();
  Select(v, pItem);
  ASSERT_EQ(before, page->GetListCtrl()->GetItemCount());
  for (int i = 0; i < 5; ++i) page->RefreshStep();
  CNodeList list(0);
  pItem->GetChildNodes("オリジナルファイル情報", &list);
  CNodeOb* pFirst = list.GetObjectA(0);
  for (int i = 0; i < page->GetListCtrl()->GetItemCount(); ++i) page->GetListCtrl()->SetItemState(i, 0, LVIS_SELECTED);
  page->GetListCtrl()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  page->DownMove();
  int answer = 0;
  v->SendMessage(WM_FRAME_CANFILELISTSET, reinterpret_cast<WPARAM>(&answer));
  EXPECT_EQ(1, answer);
  v->SendMessage(WM_FRAME_FILELISTSET);
  CString no;
  pFirst->GetAttValue(CString("no"), &no);
  EXPECT_STREQ("2", no);

  // Delete the selected rows: their records go, the rest stay.
  Select(v, pItem);
  ASSERT_EQ(before, page->GetListCtrl()->GetItemCount());
  for (int r : {0, 2}) page->GetListCtrl()->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
  v->SendMessage(WM_FRAME_DELORGFILE);
  EXPECT_EQ(before - 2, records());
  EXPECT_EQ(before - 2, page->GetListCtrl()->GetItemCount());
  m_frame->SetActiveView(nullptr);
}

// ---- Options ---------------------------------------------------------------------------------

// The dialog's page of a caption, shown (and so made).
CWnd* ShowPage(CDialog* dlg, const char* caption) {
  auto* sd = static_cast<CSettingsDialog*>(dlg);
  for (int i = 0; i < sd->GetPageCount(); ++i)
    if (sd->GetPage(i)->csCaption == caption) {
      sd->ShowPage(sd->GetPage(i), SW_SHOW);
      return sd->GetPage(i)->pWnd;
    }
  return nullptr;
}

TEST_P(Views, TheOptionsDialogListsTheModulesPagesAndFolders) {
  std::vector<std::string> captions, rows;
  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    auto* sd = static_cast<CSettingsDialog*>(dlg);
    for (int i = 0; i < sd->GetPageCount(); ++i) captions.push_back(std::string(sd->GetPage(i)->csCaption));
    CWnd* place = ShowPage(dlg, "ファイルの場所設定");
    auto* list = place ? static_cast<CListBox*>(place->GetDlgItem(CFilePlcOp::IDC_LIST)) : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      CString s;
      list->GetText(i, s);
      rows.push_back(std::string(s));
    }
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  Open("meet");  // the default-values page works on the active document
  EXPECT_EQ(IDCANCEL, d03::RunOptionDialog(m_frame, Module()));
  ASSERT_EQ(4u, captions.size());
  EXPECT_EQ(GetParam().firstPage, captions[0]);
  std::vector<std::string> others = {"作成ソフトバージョンの設定", "既定値の設定", "ファイルの場所設定", "設定"};
  if (captions[0] == "ファイルの場所設定") others = {"ファイルの場所設定", "作成ソフトバージョンの設定", "既定値の設定", "設定"};
  EXPECT_EQ(others, captions);
  ASSERT_EQ(GetParam().facility ? 16u : 15u, rows.size());
  EXPECT_EQ("発注図面", rows.front());
  EXPECT_EQ(GetParam().facility ? "設備図書" : "その他資料 - 段階確認書", rows.back());
}

// Edits on the pages; Cancel leaves the option file as it was, untouched;
// OK brings every edit into it, and a folder emptied on the page is
// written back empty.
TEST_P(Views, OptionPagesStoreTheirSettingsInTheFileOnlyWhenClosedWithOk) {
  Open("meet");
  std::string folder = m_dir + "/instruct";
  fs::create_directories(folder);
  std::string optionFile = Setting("option.xml");
  Options().m_strPlanPath = "C:\\plans";
  ASSERT_EQ(1, Options().SaveOption(Win(optionFile)));
  std::string before = ReadBytes(optionFile);
  struct stat st0;
  ASSERT_EQ(0, stat(optionFile.c_str(), &st0));

  auto edit = [&](CDialog* dlg) {
    CWnd* place = ShowPage(dlg, "ファイルの場所設定");
    if (!place) return;
    AfxTestHook::Click(place, CFilePlcOp::IDC_ENABLE);
    static_cast<CButton*>(place->GetDlgItem(CFilePlcOp::IDC_ENABLE))->SetCheck(BST_CHECKED);
    auto* list = static_cast<CListBox*>(place->GetDlgItem(CFilePlcOp::IDC_LIST));
    list->SetCurSel(3);  // 打合せ簿 - 指示
    place->SendMessage(WM_COMMAND, MAKEWPARAM(CFilePlcOp::IDC_LIST, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    AfxTestHook::Current()->AnswerFolderDialog(TRUE, std::string(Win(folder)).c_str());
    AfxTestHook::Click(place, CFilePlcOp::IDC_BROWSE);
    // The plan row's folder goes empty.
    *static_cast<CString*>(list->GetItemDataPtr(10)) = CString();
    CWnd* setting = ShowPage(dlg, "設定");
    if (setting) static_cast<CButton*>(setting->GetDlgItem(CSettingOp::IDC_STARTWIN))->SetCheck(BST_CHECKED);
  };

  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    edit(dlg);
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, d03::RunOptionDialog(m_frame, Module()));
  ASSERT_EQ(1, Options().SaveOption(Win(optionFile)));
  struct stat st1;
  ASSERT_EQ(0, stat(optionFile.c_str(), &st1));
  EXPECT_EQ(st0.st_ino, st1.st_ino) << "an unchanged file is not written again";
  EXPECT_EQ(before, ReadBytes(optionFile));
  EXPECT_FALSE(ComOption.m_bStartWinSize);

  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    edit(dlg);
    return AfxTestHook::Click(dlg, IDOK);
  });
  EXPECT_EQ(IDOK, d03::RunOptionDialog(m_frame, Module()));
  EXPECT_TRUE(ComOption.m_bStartWinSize);
  EXPECT_TRUE(Options().m_bEnablePath);
  EXPECT_STREQ(Win(folder), Options().m_strInstructPath);
  EXPECT_STREQ("", Options().m_strPlanPath);
  ASSERT_EQ(1, Options().SaveOption(Win(optionFile)));
  // The file differs from the one before in exactly these three keys.
  std::string expected = before;
  auto replace = [&](const std::string& from, const std::string& to) {
    size_t at = expected.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    expected.replace(at, from.size(), to);
  };
  replace("<enable_path>FALSE</enable_path>", "<enable_path>TRUE</enable_path>");
  replace("<instruct_path/>", "<instruct_path>" + std::string(Win(folder)) + "</instruct_path>");
  replace("<plan_path>C:\\plans</plan_path>", "<plan_path/>");
  EXPECT_EQ(expected, ReadBytes(optionFile));
  // And it reads back into the same values.
  CD03Option& o = Options();
  o.SetDefaults();
  ASSERT_EQ(1, o.LoadOption(Win(optionFile)));
  EXPECT_STREQ(Win(folder), o.m_strInstructPath);
  EXPECT_TRUE(o.m_bEnablePath);
}

// ---- Templates -------------------------------------------------------------------------------

// The facility pages and the option pages of the family on their
// templates: every caption fits, every control paints.
TEST(D03Forms, CaptionsFitAndControlsPaint) {
  CResouceDumy marker;
  HINSTANCE module = rc::ModuleOf(*reinterpret_cast<void**>(&marker));
  ASSERT_NE(module, nullptr);
  rc::ModuleScope scope(module);
  for (UINT id : {UINT(CFacility16Page1::IDD), UINT(CFacility16Page2::IDD), UINT(CFilePlcOp::IDD),
                  UINT(CFileVerOp::IDD), UINT(CMeet16Op::IDD), UINT(CSettingOp::IDD)}) {
    const rc::DialogTemplate* t = rc::FindDialog(module, MAKEINTRESOURCE(id));
    ASSERT_NE(t, nullptr) << id;
    std::vector<std::string> faults = formwalk::WalkTemplate(t, "dialog " + std::to_string(id));
    EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
  }
}

}  // namespace
