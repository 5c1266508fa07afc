// The item views under the data lists and the options dialog of the
// mechanical-works family, both modules through one table: a view shows the
// item selected in the list and hides for any other selection, typed keys
// reach the item until the construction turns read-only, the frame's file
// commands reach the document and the original-file page, and the option
// pages store their settings only when the dialog closes with OK.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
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

#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "MechDoc.h"
#include "MechItemViews.h"
#include "MechModule.h"
#include "MechOption.h"
#include "MechOptionPages.h"
#include "MechOrgFilePages.h"
#include "NodeOb.h"
#include "Option.h"
#include "OrgFilePage.h"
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
  mech::ModuleIndex index;
  const char* word;
  const char* code;
  const char* prefix;
};

const ModuleCase kModules[] = {
    {mech::kMekan16, "Mekan16", "MEKAN16", "mekan16"},
    {mech::kAgrinMekan17, "AgrinMekan17", "AGRINMEKAN17", "agrinmekan17"},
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

using kittest::ParseXml;

// ---- Input events ----------------------------------------------------------------------------

QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

void Pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

using kittest::Key;
using kittest::Type;

void ClickAt(CWnd* w, QPointF at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, W(w)->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(W(w), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, W(w)->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(W(w), &release);
  Pump();
}

void Click(CWnd* w) { ClickAt(w, QRectF(W(w)->rect()).center()); }

using kittest::ShareOf;

// The background the control definitions give a field whose text fails
// its check.
const COLORREF kErrorBack = RGB(255, 255, 128);

// ---- The construction ------------------------------------------------------------------------


// Two titles in each of the meeting, plan, other-document and two design
// binders, and two drawings.
std::string Binders() {
  std::string s;
  s += "<発注図面 data_name=\"drawings\" item_type=\"binder\">";
  for (int i = 1; i <= 2; ++i)
    s += "<図面情報 item_type=\"file\" no=\"" + std::to_string(i) + "\"><図面名>DRAW" + std::to_string(i) +
         "</図面名><図面ファイル名>D0ZZ00" + std::to_string(i) + "Z.P21</図面ファイル名><その他><予備 no=\"1\">DR1" +
         std::to_string(i) + "</予備><予備 no=\"2\">DR2" + std::to_string(i) + "</予備><予備 no=\"3\">DR3" +
         std::to_string(i) + "</予備></その他></図面情報>";
  s += "<特記仕様書 data_name=\"spec\" item_type=\"binder\"/></発注図面>";
  auto titles = [&](const char* binder, const char* kind, const char* item, const std::string& heads,
                    const char* tag) {
    s += std::string("<") + binder + " data_name=\"" + kind + "\" item_type=\"binder\">";
    for (int i = 1; i <= 2; ++i) {
      std::string n = std::to_string(i);
      std::string h = heads;
      for (size_t at; (at = h.find('#')) != std::string::npos;) h.replace(at, 1, n);
      s += std::string("<") + item + " item_type=\"hyoudai\" folder_name=\"0000" + n + "\" no=\"" + n + "\">" + h +
           "<その他><請負者説明文>" + tag + "C" + n + "</請負者説明文><発注者説明文>" + tag + "O" + n +
           "</発注者説明文><予備 no=\"1\">" + tag + "R1" + n + "</予備><予備 no=\"2\">" + tag + "R2" + n +
           "</予備><予備 no=\"3\">" + tag + "R3" + n + "</予備></その他></" + item + ">";
    }
    s += std::string("</") + binder + ">";
  };
  titles("打合せ簿", "meet", "打合せ簿情報",
         "<シリアル番号>#</シリアル番号><打合せ簿種類>協議</打合せ簿種類><打合せ簿名称>MEET#</打合せ簿名称>"
         "<打合せ簿番号>M-#</打合せ簿番号>",
         "M");
  titles("施工計画書", "plan", "施工計画書情報", "<シリアル番号>#</シリアル番号><施工計画書名称>PLAN#</施工計画書名称>", "P");
  s += "<完成図書 data_name=\"k_book\" item_type=\"binder\">";
  titles("B実施仕様書", "b_spc", "実施仕様書情報", "<資料名>SPC#</資料名>", "S");
  titles("B施工管理記録書", "b_exam", "施工管理記録書情報", "<資料名>EXAM#</資料名>", "E");
  s += "</完成図書>";
  titles("その他資料", "othrs", "その他資料情報",
         "<シリアル番号>#</シリアル番号><資料名>OTHRS#</資料名><保管場所>SHELF#</保管場所>", "T");
  return s;
}

std::string TreeText(const char* code) { return kittest::DataTreeText(code, Binders()); }

// The program folder: the installed control definitions and explanations.
std::string ProgramDir() {
  static std::string dir = kittest::MakeProgramDir("itemviews_prog", TestPath("MECH_MASTSET"));
  return dir;
}

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("MechItemViewsTest") {}
};
CTestApp theApp;

class ItemViews : public ::testing::TestWithParam<ModuleCase>, protected kittest::ItemViewBench {
 protected:
  void SetUp() override {
    ProgramDir();
    ASSERT_TRUE(AfxWinInit());
    m_dir = (fs::temp_directory_path() / ("itemviews_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/dlvsetting");
    fs::create_directories(m_dir + "/data/documents/Dlv00001");
    std::string src = TestPath("MECH_MODULE_SOURCES") + "/" + GetParam().word;
    for (const char* f : {"history.xml", "candidate.xml"})
      fs::copy_file(src + "/" + f, Setting(f), fs::copy_options::overwrite_existing);
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 1;
    mech::SetHostValuesForTest(&m_host);
    Options().SetDefaults();
    Options().m_strAddPath = "C:\\desk";  // the desktop differs between machines
    StartBench();
    ASSERT_NE(nullptr, m_frame);
    m_doc.reset(new CMechDoc(mech::Module(GetParam().index)));
    m_doc->m_bAutoDelete = FALSE;
    m_doc->SetHostValues(m_host);
    m_doc->SetTreeData(ParseXml(TreeText(GetParam().code)));
    ASSERT_NE(nullptr, m_doc->GetCtrlData(CString("meet"))) << "control definitions not installed";
  }
  void TearDown() override {
    StopBench();
    m_doc.reset();
    m_lists.clear();
    m_hook.reset();
    mech::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  const mech::MechModule& Module() { return mech::Module(GetParam().index); }
  CMechOption& Options() { return mech::Options(Module()); }
  std::string Setting(const char* suffix) { return m_dir + "/data/dlvsetting/" + GetParam().prefix + "_" + suffix; }

  CNodeOb* Item(const char* kind, int nth) {
    CNodeOb* pBinder = m_doc->GetDataNode(m_doc->GetTreeData(), kind);
    int seen = 0;
    for (int i = 0; pBinder && i < pBinder->GetChildCnt(); ++i) {
      CNodeOb* c = pBinder->GetChild(i);
      CString type;
      if (c->GetNodeType() == CNodeOb::NODE_ELEMENT && c->GetAttValue(CString("item_type"), &type) &&
          type != "binder" && seen++ == nth)
        return c;
    }
    return nullptr;
  }

  // The frame's views of a binder kind, made the way the frame makes them:
  // the input view of the kind's class, its list view (the kind's name),
  // an original-file view when the kind has one.
  CItemInputView* Open(const char* kind, COrgFileViewCommon** ppOrg = nullptr) {
    mech::ItemViewClasses classes = mech::ItemViews(kind);
    CItemInputView* v = MakeInputView(m_doc.get(), classes.input, kind);
    if (!v) return nullptr;
    if (classes.orgFileView) {
      if (!classes.orgFile) return nullptr;
      auto* org = static_cast<CMechOrgFileView*>(classes.orgFile->CreateObject());
      org->SetDataName(kind);
      m_doc->AddView(org);
      if (!org->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 330, 800, 650), m_frame, AFX_IDW_PANE_FIRST + 1,
                       nullptr))
        return nullptr;
      org->SendMessage(WM_FRAME_SETINPUTVIEW, reinterpret_cast<WPARAM>(v));
      static_cast<CView*>(org)->OnInitialUpdate();
      v->SendMessage(WM_FRAME_SETORGFILEVIEW, reinterpret_cast<WPARAM>(static_cast<CWnd*>(org)));
      if (ppOrg) *ppOrg = org;
    }
    v->OnInitialUpdate();
    return v;
  }

  int Shown(const char* text) {
    int n = 0;
    for (const AfxShownRecord& r : m_hook->Shown())
      if (r.text.find(text) != std::string::npos) ++n;
    return n;
  }

  std::string m_dir;
  MechHostValues m_host;
  std::unique_ptr<CMechDoc> m_doc;
};

INSTANTIATE_TEST_SUITE_P(Family, ItemViews, ::testing::ValuesIn(kModules), CaseName);

// ---- Views and sheets ----------------------------------------------------------------------

struct Shows {
  int page;
  UINT id;
  const char* first;   // the first title's value
  const char* second;  // the second's
};
struct ViewCase {
  const char* kind;
  std::vector<Shows> shows;
};

const ViewCase kViewCases[] = {
    {"meet", {{0, 1070, "MEET1", "MEET2"}, {0, 1071, "M-1", "M-2"}, {1, 1074, "MC1", "MC2"}, {2, 1226, "MR21", "MR22"}}},
    {"plan", {{0, 1090, "PLAN1", "PLAN2"}, {0, 1092, "PO1", "PO2"}, {1, 1032, "PR21", "PR22"}}},
    {"othrs", {{0, 1100, "OTHRS1", "OTHRS2"}, {0, 1101, "SHELF1", "SHELF2"}}},
    {"drawings", {{0, 1145, "DRAW1", "DRAW2"}, {5, 1032, "DR21", "DR22"}}},
    {"b_exam", {{0, 1090, "EXAM1", "EXAM2"}, {0, 1091, "EC1", "EC2"}, {1, 1032, "ER21", "ER22"}}},
};

TEST_P(ItemViews, TheSheetShowsTheOneSelectedItemAndHidesForAnyOtherSelection) {
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.kind);
    CItemInputView* v = Open(c.kind);
    ASSERT_NE(nullptr, v);
    ASSERT_NE(nullptr, v->GetItemSheet());
    CPropertySheet* sheet = v->GetItemSheet()->SheetWnd();
    ASSERT_TRUE(sheet->GetSafeHwnd());
    EXPECT_FALSE(sheet->IsWindowVisible()) << "a new view shows nothing";
    EXPECT_EQ(c.kind, std::string(v->GetDataName()));

    Select(v, Item(c.kind, 0));
    EXPECT_TRUE(sheet->IsWindowVisible());
    for (const Shows& s : c.shows) EXPECT_STREQ(s.first, WindowText(Control(v, s.page, s.id))) << s.id;
    // Plain text passes the definitions' checks: no field shows the error colour.
    for (const Shows& s : c.shows) {
      if (s.page != sheet->GetActiveIndex()) continue;
      EXPECT_LT(ShareOf(Control(v, s.page, s.id), kErrorBack), 0.05) << s.id;
    }
    Select(v, Item(c.kind, 1));
    for (const Shows& s : c.shows) EXPECT_STREQ(s.second, WindowText(Control(v, s.page, s.id))) << s.id;
    EXPECT_EQ(Item(c.kind, 1), v->GetCurrentNode());

    // Two rows selected: hidden, and no item is current; a null item
    // leaves the pages as they were.
    Select(v, nullptr);
    EXPECT_FALSE(sheet->IsWindowVisible());
    EXPECT_EQ(nullptr, v->GetCurrentNode());
    EXPECT_STREQ(c.shows[0].second, WindowText(Control(v, c.shows[0].page, c.shows[0].id)));
  }
}

TEST_P(ItemViews, TypedKeysReachTheItemUntilTheConstructionTurnsReadOnly) {
  struct Case {
    const char* kind;
    UINT name;   // the name field on the first page
    UINT other;  // another field of the first page
    const char* path;
    const char* value;
  } cases[] = {
      {"b_exam", 1090, 1091, "施工管理記録書情報\\資料名", "EXAM1"},
      {"meet", 1070, 1071, "打合せ簿情報\\打合せ簿名称", "MEET1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CItemInputView* v = Open(c.kind);
    ASSERT_NE(nullptr, v);
    CNodeOb* pItem = Item(c.kind, 0);
    Select(v, pItem);
    CWnd* name = Control(v, 0, c.name);
    ASSERT_NE(nullptr, name);
    m_frame->SetActiveWindow();
    name->SetFocus();
    Pump();
    Key(name, Qt::Key_End);
    Type(name, "x");
    const std::string typed = std::string(c.value) + "x";
    EXPECT_EQ(typed, std::string(Text(pItem, c.path)));

    // Leaving the field records the value; the closing document's hint
    // brings the record into the document's history list.
    Control(v, 0, c.other)->SetFocus();
    Pump();
    EXPECT_FALSE(Holds(m_doc->GetHistoryData(CString(c.kind)), typed.c_str()));
    m_doc->UpdateAllViews(nullptr, HINT_SAVE_HISTORY);
    EXPECT_TRUE(Holds(m_doc->GetHistoryData(CString(c.kind)), typed.c_str()));

    m_doc->ReadOnlyCon(1);
    EXPECT_TRUE(name->GetStyle() & ES_READONLY);
    name->SetFocus();
    Type(name, "y");
    EXPECT_EQ(typed, std::string(Text(pItem, c.path)));
    m_doc->ReadOnlyCon(0);
    EXPECT_FALSE(name->GetStyle() & ES_READONLY);

    // The sheet sits in the pane without buttons: Enter and Esc leave it there.
    CPropertySheet* sheet = v->GetItemSheet()->SheetWnd();
    EXPECT_FALSE(sheet->GetDlgItem(IDOK) && sheet->GetDlgItem(IDOK)->IsWindowVisible());
    Key(name, Qt::Key_Return);
    Key(name, Qt::Key_Escape);
    Pump();
    ASSERT_TRUE(sheet->GetSafeHwnd() && sheet->IsWindowVisible());
  }
}

// The frame makes a view for every binder kind: a view makes its sheet
// only when it is first asked to show an item. A sheet made then takes the
// read-only switches the document sent before, in their order, shows the
// item and writes typed keys into it as one made at once.
TEST_P(ItemViews, ASheetMadeWhenFirstNeededTakesTheSwitchesSentBefore) {
  struct Case {
    const char* kind;
    UINT name;  // the name field on the first page
    const char* path;
    const char* value;
  } cases[] = {
      {"b_exam", 1090, "施工管理記録書情報\\資料名", "EXAM1"},
      {"meet", 1070, "打合せ簿情報\\打合せ簿名称", "MEET1"},
      {"drawings", 1145, "図面情報\\図面名", "DRAW1"},
  };
  for (const bool bReadOnly : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.kind) + (bReadOnly ? " read-only" : " writable"));
      CItemInputView* v = Open(c.kind);
      ASSERT_NE(nullptr, v);
      EXPECT_EQ(nullptr, v->GetWindow(GW_CHILD)) << "no sheet before an item is shown";
      m_doc->ReadOnlyCon(1);
      if (!bReadOnly) m_doc->ReadOnlyCon(0);
      CNodeOb* pItem = Item(c.kind, 0);
      Select(v, pItem);
      CWnd* name = Control(v, 0, c.name);
      ASSERT_NE(nullptr, name);
      EXPECT_TRUE(v->GetItemSheet()->SheetWnd()->IsWindowVisible());
      EXPECT_STREQ(c.value, WindowText(name));
      EXPECT_EQ(bReadOnly, (name->GetStyle() & ES_READONLY) != 0);
      m_frame->SetActiveWindow();
      name->SetFocus();
      Pump();
      Key(name, Qt::Key_End);
      Type(name, "x");
      EXPECT_EQ(bReadOnly ? std::string(c.value) : std::string(c.value) + "x", std::string(Text(pItem, c.path)));
      m_doc->ReadOnlyCon(0);
    }
  }
}

// A jump of the unentered-item check to a reserve field selects that
// field, not the first of the three.
TEST_P(ItemViews, AJumpFocusesTheControlOfTheTargetElement) {
  struct Case {
    const char* kind;
    const char* other;  // the path of その他 below the item
    const char* no;
    int page;
    UINT id;
  } cases[] = {
      {"meet", "打合せ簿情報\\その他", "2", 2, 1226},
      {"drawings", "図面情報\\その他", "3", 5, 1103},
      {"b_exam", "施工管理記録書情報\\その他", "3", 1, 1103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CItemInputView* v = Open(c.kind);
    ASSERT_NE(nullptr, v);
    CNodeOb* pItem = Item(c.kind, 0);
    Select(v, pItem);
    CNodeOb* pOther = pItem->GetChildByPath(c.other);
    ASSERT_NE(nullptr, pOther);
    CNodeOb* pSpare = nullptr;
    for (int i = 0; i < pOther->GetChildCnt(); ++i) {
      CString no;
      if (pOther->GetChild(i)->GetAttValue(CString("no"), &no) && no == c.no) pSpare = pOther->GetChild(i);
    }
    ASSERT_NE(nullptr, pSpare);
    CNodeOb* chain[] = {pItem->GetParentPtr(), pItem, pOther, pSpare, nullptr};
    v->SendMessage(WM_DLV_GOTOITEM, reinterpret_cast<WPARAM>(chain));
    Pump();
    EXPECT_EQ(c.page, v->GetItemSheet()->SheetWnd()->GetActiveIndex());
    EXPECT_EQ(Control(v, c.page, c.id), CWnd::GetFocus());
  }
}

void SelectRow(CListCtrl* list, int row);

// ---- File commands ---------------------------------------------------------------------------

struct FileCase {
  const char* kind;
  const char* item;
  bool device;  // the records carry 機器コード
};

const FileCase kFileCases[] = {
    {"meet", "打合せ簿情報", false},
    {"b_spc", "実施仕様書情報", false},
    {"b_exam", "施工管理記録書情報", true},
};

TEST_P(ItemViews, FileCommandsReachTheDocumentAndTheOriginalFilePage) {
  std::string src = m_dir + "/src";
  WriteBytes(src + "/a.doc", "A");
  WriteBytes(src + "/b.xls", "B");
  WriteBytes(src + "/form.doc", "FORM");
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.kind);
    COrgFileViewCommon* org = nullptr;
    CItemInputView* v = Open(c.kind, &org);
    ASSERT_NE(nullptr, v);
    ASSERT_NE(nullptr, org);
    CNodeOb* pItem = Item(c.kind, 0);
    Select(v, pItem);
    COrgFilePageCommon* page = v->GetOrgFilePage();
    ASSERT_NE(nullptr, page);

    // Add: the sender's paths give way to the list of the new records.
    CStringArray paths;
    paths.Add(Win(src + "/a.doc"));
    paths.Add(Win(src + "/b.xls"));
    void* cell = &paths;
    FRAME_ADDFILES_DATA add = {&cell, nullptr, m_frame};
    v->SendMessage(WM_FRAME_ADDFILES, reinterpret_cast<WPARAM>(&add), 1);
    ASSERT_NE(static_cast<void*>(&paths), cell);
    std::unique_ptr<CNodeList> added(static_cast<CNodeList*>(cell));
    ASSERT_EQ(2, added->GetCount());
    CString path = CString(c.item) + "\\オリジナルファイル情報\\機器コード";
    CNodeList records(0);
    EXPECT_EQ(2, pItem->GetChildNodes("オリジナルファイル情報", &records));
    EXPECT_EQ(c.device, added->GetObjectA(0)->GetChildByPath(CString("オリジナルファイル情報\\機器コード")) != nullptr);
    EXPECT_EQ(2, page->GetListCtrl()->GetItemCount()) << "the page lists the title's files again";

    // New file from a template: the buffer hands back the created file.
    char request[520] = {};
    std::strcpy(request, "new.doc");
    std::strcpy(request + 256, Win(src + "/form.doc"));
    v->SendMessage(WM_FRAME_NEWFROMTEMPLATE, reinterpret_cast<WPARAM>(request));
    std::string created = win::ToLinuxPath(request + 256);
    EXPECT_EQ("FORM", ReadBytes(created)) << request + 256;
    EXPECT_EQ(3, pItem->GetChildNodes("オリジナルファイル情報", &records));

    // Confirm the order shown: the first file moved down gets number 2.
    Select(v, pItem);
    ASSERT_EQ(3, page->GetListCtrl()->GetItemCount());
    for (int i = 0; i < 5; ++i) page->RefreshStep();  // the numbers come with the refresh timer
    int answer = 0;
    v->SendMessage(WM_FRAME_CANFILELISTSET, reinterpret_cast<WPARAM>(&answer));
    EXPECT_EQ(0, answer) << "the numbers are in order already";
    CNodeOb* pFirst = added->GetObjectA(0);
    SelectRow(page->GetListCtrl(), 0);
    page->DownMove();
    v->SendMessage(WM_FRAME_CANFILELISTSET, reinterpret_cast<WPARAM>(&answer));
    EXPECT_EQ(1, answer);
    v->SendMessage(WM_FRAME_FILELISTSET);
    CString no;
    pFirst->GetAttValue(CString("no"), &no);
    EXPECT_STREQ("2", no);

    // Delete the selected rows: their records go, the rest stay.
    Select(v, pItem);
    ASSERT_EQ(3, page->GetListCtrl()->GetItemCount());
    for (int r : {0, 2}) page->GetListCtrl()->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    v->SendMessage(WM_FRAME_DELORGFILE);
    CNodeList left(0);
    EXPECT_EQ(1, pItem->GetChildNodes("オリジナルファイル情報", &left));
    EXPECT_EQ(1, page->GetListCtrl()->GetItemCount());
    m_frame->SetActiveView(nullptr);
  }
}

// A created file whose path the request buffer cannot hold whole is
// named in a message and not handed back cut short; the file stays. A
// name that lost its end is refused.
TEST_P(ItemViews, NamesAndPathsTooLongForTheRequestAreNotCut) {
  std::string deep = m_dir + "/" + std::string(200, 'd') + "/data";
  fs::create_directories(deep + "/documents/Dlv00001");
  MechHostValues host = m_host;
  host.dataPath = Win(deep);
  m_doc->SetHostValues(host);
  CItemInputView* v = Open("b_spc");
  ASSERT_NE(nullptr, v);
  Select(v, Item("b_spc", 0));
  char request[520] = {};
  std::strcpy(request, "new.doc");
  v->SendMessage(WM_FRAME_NEWEMPTYFILE, reinterpret_cast<WPARAM>(request));
  EXPECT_EQ(0, request[256]);
  EXPECT_EQ(1, Shown("長すぎる"));
  bool made = false;
  for (auto& e : fs::recursive_directory_iterator(deep))
    if (e.path().filename() == "new.doc") made = true;
  EXPECT_TRUE(made);

  // A name without its end in the request is refused, nothing is made.
  std::memset(request, 'n', 256);
  std::strcpy(request + 256, "x");
  CNodeList before(0);
  int records = Item("b_spc", 0)->GetChildNodes("オリジナルファイル情報", &before);
  v->SendMessage(WM_FRAME_NEWEMPTYFILE, reinterpret_cast<WPARAM>(request));
  EXPECT_EQ(0, request[256]);
  EXPECT_EQ(1, Shown("ファイル名が長すぎる"));
  CNodeList after(0);
  EXPECT_EQ(records, Item("b_spc", 0)->GetChildNodes("オリジナルファイル情報", &after));
}

TEST_P(ItemViews, TheDrawingViewLeavesFilesAlone) {
  CItemInputView* v = Open("drawings");
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(0, v->HasOrgFiles());
  char request[520] = {};
  std::strcpy(request, "new.doc");
  v->SendMessage(WM_FRAME_NEWEMPTYFILE, reinterpret_cast<WPARAM>(request));
  EXPECT_EQ(0, request[256]);
  int answer = 7;
  v->SendMessage(WM_FRAME_CANFILELISTSET, reinterpret_cast<WPARAM>(&answer));
  EXPECT_EQ(7, answer);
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

void SelectRow(CListCtrl* list, int row) {
  for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, LVIS_SELECTED);
  if (row >= 0) list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

// Edits on every page: the creating software list loses PDF and is
// enabled; the meeting type becomes the next item, the drawer is typed;
// the folder of 打合せ簿 - 指示 is browsed to; the start-up box is ticked.
void EditEveryPage(CDialog* dlg, const std::string& folder) {
  CWnd* ver = ShowPage(dlg, "作成ソフトバージョンの設定");
  ASSERT_TRUE(ver && ver->GetSafeHwnd());
  Click(ver->GetDlgItem(CFileVerOp::IDC_ENABLE));
  auto* list = static_cast<CListCtrl*>(ver->GetDlgItem(CFileVerOp::IDC_LIST));
  SelectRow(list, 0);
  AfxTestHook::Current()->AnswerMessageBox(IDOK, "PDF");
  AfxTestHook::Click(ver, CFileVerOp::IDC_DELETE);

  CWnd* def = ShowPage(dlg, "既定値の設定");
  ASSERT_TRUE(def && def->GetSafeHwnd());
  CWnd* type = def->GetDlgItem(25118);
  type->SetFocus();
  Key(type, Qt::Key_Down);
  CWnd* drawer = def->GetDlgItem(25121);
  drawer->SetFocus();
  Type(drawer, "ABC");

  CWnd* place = ShowPage(dlg, "ファイルの場所設定");
  ASSERT_TRUE(place && place->GetSafeHwnd());
  Click(place->GetDlgItem(CFilePlcOp::IDC_ENABLE));
  auto* places = static_cast<CListBox*>(place->GetDlgItem(CFilePlcOp::IDC_LIST));
  places->SetCurSel(3);
  place->SendMessage(WM_COMMAND, MAKEWPARAM(CFilePlcOp::IDC_LIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(places->GetSafeHwnd()));
  AfxTestHook::Current()->AnswerFolderDialog(TRUE, folder.c_str());
  AfxTestHook::Click(place, CFilePlcOp::IDC_BROWSE);

  CWnd* setting = ShowPage(dlg, "設定");
  ASSERT_TRUE(setting && setting->GetSafeHwnd());
  Click(setting->GetDlgItem(CSettingOp::IDC_STARTWIN));
}

TEST_P(ItemViews, OptionPagesStoreTheirSettingsOnlyWhenClosedWithOk) {
  CItemInputView* v = Open("meet");  // the dialog works on the active document
  ASSERT_NE(nullptr, v);
  std::string folder = m_dir + "/instruct";
  fs::create_directories(folder);
  std::string optionFile = Setting("option.xml");
  std::string comFile = m_dir + "/data/com_option.xml";
  ASSERT_EQ(1, Options().SaveOption(Win(optionFile)));
  std::string before = ReadBytes(optionFile);
  struct stat st0;
  ASSERT_EQ(0, stat(optionFile.c_str(), &st0));

  // Cancel: nothing changes, and the option file is not written again.
  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    EditEveryPage(dlg, std::string(Win(folder)));
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, mech::RunOptionDialog(m_frame, Module()));
  ASSERT_EQ(1, Options().SaveOption(Win(optionFile)));
  struct stat st1;
  ASSERT_EQ(0, stat(optionFile.c_str(), &st1));
  EXPECT_EQ(st0.st_ino, st1.st_ino);
  EXPECT_EQ(before, ReadBytes(optionFile));
  EXPECT_EQ(17, ComOption.m_aryFileExt.GetSize());
  EXPECT_FALSE(ComOption.m_bStartWinSize);

  // OK: both files hold the edits, byte for byte.
  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    EditEveryPage(dlg, std::string(Win(folder)));
    return AfxTestHook::Click(dlg, IDOK);
  });
  EXPECT_EQ(IDOK, mech::RunOptionDialog(m_frame, Module()));
  EXPECT_STREQ(Win(folder), Options().m_strInstructPath);
  Options().m_strInstructPath = "C:\\instruct";  // the temporary folder's name differs between runs
  ASSERT_EQ(1, Options().SaveOption(Win(optionFile)));
  EXPECT_EQ(ReadBytes(TestPath("MECH_FIXTURES") + "/" + GetParam().prefix + "_option.xml"), ReadBytes(optionFile));
  ASSERT_EQ(1, ComOption.SaveOption(Win(comFile)));
  EXPECT_EQ(ReadBytes(TestPath("MECH_FIXTURES") + "/com_option.xml"), ReadBytes(comFile));
}

TEST_P(ItemViews, TheModulesListTheirPagesInTheirOwnOrder) {
  std::vector<std::string> captions;
  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    auto* sd = static_cast<CSettingsDialog*>(dlg);
    for (int i = 0; i < sd->GetPageCount(); ++i) captions.push_back(std::string(sd->GetPage(i)->csCaption));
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  mech::RunOptionDialog(m_frame, Module());
  std::vector<std::string> expected = {"作成ソフトバージョンの設定", "既定値の設定", "ファイルの場所設定", "設定"};
  if (GetParam().index == mech::kAgrinMekan17)
    expected = {"ファイルの場所設定", "作成ソフトバージョンの設定", "既定値の設定", "設定"};
  EXPECT_EQ(expected, captions);
}

// The extension list written as a CSV file reads back as it was; a file
// written by hand may leave its fields unquoted.
TEST_P(ItemViews, ExtensionListsGoOutQuotedAndComeBackInEitherForm) {
  struct ImportCase {
    const char* file;
    std::vector<std::string> rows;  // "EXT=version"; empty: the list stays as it was
    const char* message;
  } cases[] = {
      {"pdf,Acrobat\r\n\"TXT\",\"Note, \"\"pad\"\"\"\r\n", {"PDF=Acrobat", "TXT=Note, \"pad\""}, "取り込みました"},
      {"ABCD,x\r\nJPG,v\r\n", {"JPG=v"}, "取り込みました"},
      {"JPG,a\r\njpg,b\r\n", {"JPG=a"}, "取り込みました"},
      {"DOC,a\r\nXLS,b\r\n\r\nTXT,c\r\n", {"DOC=a", "XLS=b"}, "取り込みました"},
      {"DOC,a\r\nXLS,\r\n", {}, "エラーが起きました"},
      {"DOC\r\n", {}, "エラーが起きました"},
  };
  std::string out = m_dir + "/ext.csv";
  std::string in = m_dir + "/in.csv";
  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    auto* page = static_cast<CFileVerOp*>(ShowPage(dlg, "作成ソフトバージョンの設定"));
    Click(page->GetDlgItem(CFileVerOp::IDC_ENABLE));
    auto rows = [&] {
      std::vector<std::string> r;
      for (int i = 0; i < page->RowCount(); ++i) r.push_back(std::string(page->RowExt(i) + "=" + page->RowVer(i)));
      return r;
    };
    std::vector<std::string> defaults = rows();
    AfxFileAnswer file;
    file.paths = {std::string(Win(out))};
    m_hook->AnswerFileDialog(file);
    AfxTestHook::Click(page, CFileVerOp::IDC_EXPORT);
    std::string text = ReadBytes(out);
    EXPECT_EQ(0u, text.find("\"PDF\",\"Adobe Acrobat5.0\"\r\n\"JPG\",")) << text;
    EXPECT_EQ(17, std::count(text.begin(), text.end(), '\n'));

    // Read back: the same list.
    m_hook->AnswerMessageBox(IDOK, "取り込みます");
    file.paths = {std::string(Win(out))};
    m_hook->AnswerFileDialog(file);
    AfxTestHook::Click(page, CFileVerOp::IDC_IMPORT);
    EXPECT_EQ(defaults, rows());

    for (const ImportCase& c : cases) {
      std::vector<std::string> expected = c.rows.empty() ? rows() : c.rows;
      WriteBytes(in, c.file);
      m_hook->AnswerMessageBox(IDOK, "取り込みます");
      file.paths = {std::string(Win(in))};
      m_hook->AnswerFileDialog(file);
      size_t shown = m_hook->Shown().size();
      AfxTestHook::Click(page, CFileVerOp::IDC_IMPORT);
      EXPECT_EQ(expected, rows()) << c.file;
      bool told = false;
      for (size_t i = shown; i < m_hook->Shown().size(); ++i)
        told = told || m_hook->Shown()[i].text.find(c.message) != std::string::npos;
      EXPECT_TRUE(told) << c.file;
    }
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  mech::RunOptionDialog(m_frame, Module());
  EXPECT_EQ(17, ComOption.m_aryFileExt.GetSize()) << "Cancel keeps the imported rows out";
}

// ---- Templates -------------------------------------------------------------------------------

TEST(OptionForms, CaptionsFitAndControlsPaint) {
  CResouceDumy marker;
  HINSTANCE module = rc::ModuleOf(*reinterpret_cast<void**>(&marker));
  ASSERT_NE(module, nullptr);
  rc::ModuleScope scope(module);
  for (UINT id : {UINT(CFileVerOp::IDD), UINT(CMechDefaultsOp::IDD), UINT(CFilePlcOp::IDD), UINT(CSettingOp::IDD)}) {
    const rc::DialogTemplate* t = rc::FindDialog(module, MAKEINTRESOURCE(id));
    ASSERT_NE(t, nullptr) << id;
    std::vector<std::string> faults = formwalk::WalkTemplate(t, "dialog " + std::to_string(id));
    EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
  }
}

}  // namespace
