// The document window of the DTD 02 family, driven as a user drives it:
// clicks on the binder tree switch the panes, the frame's command and drops
// add titles and files, the item views edit the selected item and the
// original-file page takes dropped files; the document follows and keeps
// what was typed through a save.
#include <afxwin.h>
#include <afxext.h>
#include <afxole.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <win/pathmap.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "ChangeViewWnd.h"
#include "D02Doc.h"
#include "D02Frame.h"
#include "D02ItemSheets.h"
#include "D02ItemViews.h"
#include "D02ListView.h"
#include "D02Module.h"
#include "D02Option.h"
#include "D02OrgFilePages.h"
#include "D02TreeView.h"
#include "DragDropPayload.h"
#include "FilePage.h"
#include "edelres/EdelResId.h"
#include "KitOptionPages.h"
#include "ModuleHost.h"
#include "NoInpChk.h"
#include "KitTestSupport.h"
#include "KitWindowTest.h"
#include "NodeOb.h"
#include "TestDataSource.h"
#include "UtilityView.h"
#include "widgets/CoreUtil.h"
#include "widgets/SettingsDialog.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;
using kittest::ListTextsOnScreen;
using kittest::Pump;
using kittest::WaitForFilledRows;
using kittest::ReadBytes;
using kittest::Shown;
using kittest::Win;
using kittest::WriteBytes;
using kittest::XmlLintComplaint;
using kittest::XmlLintXPath;

namespace {

// One row per module of the family and what its window does its own way.
struct ModuleCase {
  d02::ModuleIndex index;
  const char* word;
  const char* code;
  const char* techAssist;   // first line of the assist pane for the index binder, "" without one
  const char* specBinder;   // the 特記仕様書 binder's element
  bool othrsFolder;         // the completion drawings take the OTHRS folder
  const char* drawingView;  // class of the drawings' item view
  const char* keepLabel;    // label of the storage place on the fifth drawing page
  bool descriptionLists;    // the fifth page's descriptions keep input history
  std::vector<std::string> pages;  // captions of the option dialog
  std::vector<std::string> places; // rows of the file-place page
  std::vector<std::pair<std::string, std::string>> othrsTabs;  // other-document tab, folder key
};
const ModuleCase kModules[] = {{d02::kAquor, "Aquor", "AQUOR", "AQUOR_K"}};

const std::vector<std::string> kPagesPlacesThird = {"作成ソフトバージョンの設定", "既定値の設定", "ファイルの場所設定",
                                                    "設定"};
const std::vector<std::string> kFamilyPlaces = {
    "発注図面",        "発注図面 - 特記仕様書", "打合せ簿",        "打合せ簿 - 指示", "打合せ簿 - 承諾",
    "打合せ簿 - 協議", "打合せ簿 - 提出",       "打合せ簿 - 提示", "打合せ簿 - 報告", "打合せ簿 - 通知",
    "施工計画書",      "完成図面",              "その他資料",      "その他資料 - 工事履行報告書",
    "その他資料 - 段階確認書"};
const std::vector<std::pair<std::string, std::string>> kFamilyTabs = {
    {"その他", "othrs"}, {"工事履行報告書", "constreport"}, {"段階確認書", "confirm"}};

const ModuleCase kFamily[] = {
    {d02::kAquor, "Aquor", "AQUOR", "AQUOR_K", "特記仕様書", false, "CD02DrawingView", "成果品保存場所", false,
     kPagesPlacesThird, kFamilyPlaces, kFamilyTabs},
    {d02::kAgrin, "Agrin", "AGRIN", "", "特別仕様書", true, "CD02OwnPlaceDrawingView", "成果物保存場所", true,
     kPagesPlacesThird,
     {"発注図面", "発注図面 - 特別仕様書", "打合せ簿", "打合せ簿 - 指示", "打合せ簿 - 承諾", "打合せ簿 - 協議",
      "打合せ簿 - 提出", "打合せ簿 - 報告", "打合せ簿 - 通知", "施工計画書", "完成図面", "その他資料",
      "その他資料 - 工事履行報告書"},
     {{"その他", "othrs"}, {"工事履行報告書", "constreport"}, {"段階確認書", "othrs"}}},
    {d02::kLandor, "Landor", "LANDOR", "", "特記仕様書", false, "CD02DrawingView", "成果品保存場所", false,
     kPagesPlacesThird, kFamilyPlaces, kFamilyTabs},
    {d02::kHarbo, "Harbo", "HARBO", "", "特記仕様書", false, "CD02DrawingView", "成果品保存場所", false,
     {"作成ソフトバージョンの設定", "既定値の設定", "設定", "ファイルの場所設定"},
     {"発注図面", "発注図面 - 特記仕様書", "打合せ簿", "打合せ簿 - 指示", "打合せ簿 - 承諾", "打合せ簿 - 協議",
      "打合せ簿 - 提出", "打合せ簿 - 提示", "打合せ簿 - 報告", "打合せ簿 - 通知", "施工計画書", "完成図面",
      "その他資料", "その他資料 - 工事履行報告書", "その他資料 - 業務確認書", "その他資料 - 検査書",
      "その他資料 - 段階確認書"},
     {{"その他", "othrs"},
      {"工事履行報告書", "constreport"},
      {"業務確認書", "work"},
      {"検査書", "inspect"},
      {"段階確認書", "check"}}},
};
void PrintTo(const ModuleCase& m, std::ostream* os) { *os << m.word; }
std::string CaseName(const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.word; }

std::string S(const CString& s) { return std::string(static_cast<LPCTSTR>(s)); }


QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }
void Key(CWnd* w, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(W(w), &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(W(w), &release);
}
void Type(CWnd* w, const char* ascii) {
  for (const char* c = ascii; *c; ++c) Key(w, Qt::Key_unknown, QString(QChar(*c)));
}


// The share of the control's inner pixels painted in one colour.
double ShareOf(CWnd* w, COLORREF c) {
  QImage shot = W(w)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb want = QColor(GetRValue(c), GetGValue(c), GetBValue(c)).rgb();
  int n = 0, all = 0;
  for (int y = 4; y < shot.height() - 4; ++y)
    for (int x = 4; x < shot.width() - 4; ++x, ++all) n += shot.pixel(x, y) == want;
  return all ? double(n) / all : 0;
}

// The background the control definitions give a field whose text fails
// its check.
const COLORREF kErrorBack = RGB(255, 255, 128);

CString ChildText(CNodeOb* p, const char* path) {
  CNodeOb* c = p ? p->GetChildByPath(path) : nullptr;
  CString s;
  if (c) c->GetChildText(&s);
  return s;
}

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

// The module's empty binders: the index binder first when it has one.
std::string Binders(const d02::D02Module& m) {
  std::string s;
  if (d02::HasTechIndex(m))
    s += "<技術情報インデックス data_name=\"techinfo\" item_type=\"binder\"><インデックス情報/></技術情報インデックス>";
  int n = 0;
  const d02::Kind* kinds = d02::Kinds(m, &n);
  for (int i = 0; i < n; ++i)
    s += std::string("<") + kinds[i].element + " data_name=\"" + kinds[i].dataName + "\" item_type=\"binder\"/>";
  return s;
}

// Whether a node or one below it holds the text.
bool HoldsText(CNodeOb* p, const char* text) {
  if (!p) return false;
  CString s;
  if (p->GetChildText(&s) && s == text) return true;
  for (int i = 0; i < p->GetChildCnt(); ++i)
    if (HoldsText(p->GetChild(i), text)) return true;
  return false;
}

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("D02WindowTest") {}
};
CTestApp theApp;

// The module's classes as its plug-in makes them.
class CTestTree : public CD02TreeView {
  DECLARE_DYNCREATE(CTestTree)
};
IMPLEMENT_DYNCREATE(CTestTree, CD02TreeView)
class CTestList : public CD02ListView {
  DECLARE_DYNCREATE(CTestList)
};
IMPLEMENT_DYNCREATE(CTestList, CD02ListView)
class CTestOrgFile : public CD02OrgFileView {
  DECLARE_DYNCREATE(CTestOrgFile)
};
IMPLEMENT_DYNCREATE(CTestOrgFile, CD02OrgFileView)

CRuntimeClass* TreeClass() { return RUNTIME_CLASS(CTestTree); }
CRuntimeClass* ListClass() { return RUNTIME_CLASS(CTestList); }
CRuntimeClass* OrgFileClass() { return RUNTIME_CLASS(CTestOrgFile); }
const d02::ViewClasses kViews = {TreeClass, ListClass, OrgFileClass, nullptr, nullptr};

class CTestFrame : public CD02Frame {
  DECLARE_DYNCREATE(CTestFrame)
 public:
  static d02::ModuleIndex s_index;
  CTestFrame() : CD02Frame(d02::Module(s_index), kViews) {}
};
IMPLEMENT_DYNCREATE(CTestFrame, CD02Frame)
d02::ModuleIndex CTestFrame::s_index = d02::kAquor;

class D02Window : public ::testing::TestWithParam<ModuleCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    AfxGetApp()->InitInstance();
    m_dir = kittest::StartHost("d02win", m_host);
    // The module's installed history list.
    std::string history = TestPath("D02_MODULES_DIR") + "/" + GetParam().word + "/history.xml";
    if (fs::exists(history))
      fs::copy_file(history, m_dir + "/data/dlvsetting/" + S(d02::HistoryFile(Module())));
    d02::Options(Module()).SetDefaults();
    d02::Options(Module()).m_bShowWnd = FALSE;
    CLeftViewBase::SetInsertPause(0);
    m_hook.reset(new AfxTestHook);
  }
  void TearDown() override {
    Close();
    m_hook.reset();
    modkit::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  const d02::D02Module& Module() { return d02::Module(GetParam().index); }
  std::string Con() { return m_dir + "/data/documents/Dlv00001"; }
  std::string Src(const char* name, const char* bytes = "x") {
    std::string p = m_dir + "/src/" + name;
    WriteBytes(p, bytes);
    return p;
  }

  // Opens the construction in a window as the document program does.
  CD02Frame* Open(bool bWriteTree = true) {
    if (bWriteTree) {
      std::string text = std::string(kXmlHead) + "<dlvdata><manage_info><check_flg>0</check_flg><criterion>" +
                         GetParam().code + "</criterion><dll_version>1, 0, 0, 0</dll_version><dlv_version>6" +
                         "</dlv_version></manage_info><完成図書データ>" + Binders(Module()) +
                         "</完成図書データ></dlvdata>\r\n";
      WriteBytes(Con() + "/Dlv00001.dlv", text);
    }
    m_doc.reset(new CD02Doc(Module()));
    m_doc->m_bAutoDelete = FALSE;
    m_doc->SetHostValues(m_host);
    if (!m_doc->OnOpenDocument(m_host.dlvFilePath)) return nullptr;
    CTestFrame::s_index = GetParam().index;
    m_frame = static_cast<CTestFrame*>(kittest::OpenFrame(new CTestFrame, m_doc.get()));
    return m_frame;
  }
  void Close(bool bSave = false) {
    if (!m_frame) return;
    if (bSave) {
      m_doc->OnFileSave();
      Pump();
    }
    kittest::CloseFrame(m_frame, m_doc.get());
    m_frame = nullptr;
  }

  CD02TreeView* Tree() { return dynamic_cast<CD02TreeView*>(m_frame->GetLeftViewBase()); }
  CNodeOb* Binder(const char* dataName) { return m_doc->GetDataNode(m_doc->GetTreeData(), dataName); }
  HTREEITEM Item(const char* dataName) { return Tree()->SearchItem(Binder(dataName), nullptr); }

  // A left click on the item's text.
  void Click(HTREEITEM hItem) {
    kittest::ClickItem(Tree()->GetTreeCtrl(), hItem);
  }
  void Click(const char* dataName) {
    HTREEITEM h = Item(dataName);
    ASSERT_NE(nullptr, h) << dataName;
    Click(h);
  }
  // A left click on a row of the list (the previous selection goes).
  void ClickRow(CDataListViewBase* pView, int nRow) {
    CListCtrl* pList = pView->GetListCtrl();
    CRect rc;
    pList->GetItemRect(nRow, &rc, LVIR_BOUNDS);
    auto* qt = static_cast<QAbstractItemView*>(AfxGetQWidget(pList->GetSafeHwnd()));
    QTest::mouseClick(qt->viewport(), Qt::LeftButton, Qt::NoModifier,
                      qt->viewport()->mapFrom(qt, QPoint(rc.left + 10, rc.CenterPoint().y)));
    Pump();
  }
  std::string ItemText(const char* dataName) { return S(Tree()->GetTreeCtrl().GetItemText(Item(dataName))); }
  void Command(UINT nID) { kittest::SendCommand(m_frame, nID); }
  bool Enabled(UINT nID) { return kittest::Enabled(m_frame, nID); }
  std::string Messages() { return kittest::Messages(*m_hook); }
  // Drops the files on the window with the effect, as the shell does.
  void DropFiles(COleDropTarget& target, CWnd* pWnd, const std::vector<std::string>& files, DROPEFFECT effect,
                 CPoint at) {
    CStringArray paths;
    for (const std::string& f : files) paths.Add(Win(f));
    CTestSource source;
    source.Add(CF_HDROP, CreateDropFilesData(paths));
    COleDataObject data(&source);
    target.OnDrop(pWnd, &data, effect, at);
    Pump();
  }
  CPoint ListCentre(CDataListViewBase* pView) {
    CRect rc;
    pView->GetListCtrl()->GetWindowRect(&rc);
    pView->ScreenToClient(&rc);
    return rc.CenterPoint();
  }

  std::string m_dir;
  modkit::HostValues m_host;
  std::unique_ptr<AfxTestHook> m_hook;
  std::unique_ptr<CD02Doc> m_doc;
  CD02Frame* m_frame = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Family, D02Window, ::testing::ValuesIn(kModules), CaseName);

// The same window for every module of the family, where they differ.
class D02ModuleWindow : public D02Window {
 protected:
  // A left click on a tab of the list's tab row.
  void ClickTab(CDataListViewBase* pList, const std::string& name) {
    CTabCtrl& tab = pList->GetTabCtrl();
    for (int i = 0; i < tab.GetItemCount(); ++i) {
      char buf[256] = {};
      TCITEM item = {};
      item.mask = TCIF_TEXT;
      item.pszText = buf;
      item.cchTextMax = sizeof(buf);
      if (!tab.GetItem(i, &item) || name != buf) continue;
      CRect rc;
      tab.GetItemRect(i, &rc);
      QTest::mouseClick(W(&tab), Qt::LeftButton, Qt::NoModifier, QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
      Pump();
      return;
    }
    ADD_FAILURE() << "no tab " << name;
  }
  std::string SelectedTab(CDataListViewBase* pList) {
    CString s;
    pList->GetSelectTabName(s);
    return S(s);
  }
};
INSTANTIATE_TEST_SUITE_P(Family, D02ModuleWindow, ::testing::ValuesIn(kFamily), CaseName);

}  // namespace

// The tree shows every binder with its count and the index binder by its
// plain name; a click on a binder shows the panes of its kind and names its
// delivery folder in the assist pane.
TEST_P(D02Window, ClickingABinderShowsThePanesOfItsKind) {
  ASSERT_NE(nullptr, Open()) << Messages();
  EXPECT_EQ("技術情報インデックス", ItemText("techinfo"));
  EXPECT_EQ("発注図面 [0]", ItemText("drawings"));
  EXPECT_EQ("打合せ簿 [0]", ItemText("meet"));
  EXPECT_EQ("その他資料 [0]", ItemText("othrs"));

  struct Case {
    const char* kind;
    const char* inputClass;  // null: the bottom pane is hidden
    bool orgFile;
    const char* assist;
  };
  const Case cases[] = {
      {"meet", "CD02MeetView", true, "MEET"},          {"drawings", "CD02DrawingView", false, "DRAWINGS"},
      {"spec", nullptr, false, "SPEC"},                {"plan", "CD02PlanView", true, "PLAN"},
      {"drawingf", "CD02DrawingView", false, "DRAWINGF"}, {"othrs", "CD02OthrsView", true, "OTHRS"},
      {"techinfo", nullptr, false, GetParam().techAssist},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Click(c.kind);
    EXPECT_EQ(c.kind, S(Tree()->GetSelectedItemDataName()));
    if (std::string(c.kind) != "techinfo") {
      CDataListViewBase* pList = m_frame->GetDataListView(c.kind);
      EXPECT_TRUE(Shown(pList));
      EXPECT_EQ(Binder(c.kind), pList->GetDataNode());
      EXPECT_EQ(pList, m_frame->GetCurrentView());
    }
    EXPECT_EQ(c.inputClass != nullptr, !m_frame->GetRightWnd()->IsSideHidden(1));
    if (c.inputClass) {
      CView* pInput = m_frame->GetInputView(c.kind);
      EXPECT_TRUE(Shown(pInput));
      EXPECT_STREQ(c.inputClass, pInput->GetRuntimeClass()->m_lpszClassName);
      EXPECT_EQ(c.orgFile, !m_frame->GetBottomWnd()->IsSideHidden(1));
    }
    std::string assist = S(m_frame->GetAssistView()->GetText());
    EXPECT_EQ(c.assist, assist.substr(0, assist.find('\n')));
  }
  // The construction's own item carries no binder.
  HTREEITEM hRoot = Tree()->GetTreeCtrl().GetRootItem();
  if (!Tree()->GetTreeCtrl().GetItemData(hRoot)) {
    Click(hRoot);
    EXPECT_EQ("INDEX_C\n工事情報は入力できません", S(m_frame->GetAssistView()->GetText()));
  }
}

// The title-add command: the chosen files become titles of the selected
// binder with the family's element names, the count follows and the folder
// chosen becomes the next one; files binders and a read-only construction
// take no titles.
TEST_P(D02Window, TitleAddCommandFillsTheListAndTheDocument) {
  ASSERT_NE(nullptr, Open());
  Click("drawings");
  EXPECT_FALSE(Enabled(32773)) << "a binder of files takes no titles";
  struct Case {
    const char* kind;
    const char* item;
    const char* fileName;  // the original-file element of the family's layout
  };
  const Case cases[] = {{"meet", "打合せ簿情報", "打合せ簿オリジナルファイル名"},
                        {"plan", "施工計画書情報", "施工計画書オリジナルファイル名"},
                        {"othrs", "その他資料情報", "その他資料オリジナルファイル名"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Click(c.kind);
    ASSERT_TRUE(Enabled(32773));
    AfxFileAnswer answer;
    answer.paths = {Src("a.pdf"), Src("b.pdf")};
    m_hook->AnswerFileDialog(answer);
    Command(32773);
    CNodeList items(0);
    ASSERT_EQ(2, Binder(c.kind)->GetChildNodes(c.item, &items)) << Messages();
    CNodeOb* pRecord = items.GetObjectA(0)->GetChild("オリジナルファイル情報");
    ASSERT_NE(nullptr, pRecord);
    EXPECT_NE(nullptr, pRecord->GetChild(c.fileName));
    EXPECT_EQ(2, m_frame->GetDataListView(c.kind)->GetListCtrl()->GetItemCount());
    std::string text = ItemText(c.kind);
    EXPECT_EQ(" [2]", text.substr(text.size() - 4));
  }
  EXPECT_EQ(m_dir + "/src", win::ToLinuxPath(static_cast<LPCTSTR>(d02::Options(Module()).m_strAddPath)));

  m_doc->ReadOnlyCon(1);
  EXPECT_FALSE(Enabled(32773));
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("c.pdf")}});
  Command(32773);
  EXPECT_EQ(2, Binder("othrs")->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
}

// Files dropped on a list: a copy adds titles or files at the drop point,
// a move adds nothing.
TEST_P(D02Window, DroppedFilesJoinTheListOnCopyOnly) {
  ASSERT_NE(nullptr, Open());
  struct Case {
    const char* kind;
    const char* type;
    const char* text;
  };
  const Case cases[] = {{"othrs", "hyoudai", "その他資料 [2]"}, {"drawings", "file", "発注図面 [2]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Click(c.kind);
    CDataListViewBase* pView = m_frame->GetDataListView(c.kind);
    CDataListDropTarget target;
    std::vector<std::string> files = {Src("一.pdf"), Src("二.pdf")};
    DropFiles(target, pView, files, DROPEFFECT_MOVE, ListCentre(pView));
    EXPECT_EQ(0, Binder(c.kind)->GetChildCnt());
    DropFiles(target, pView, files, DROPEFFECT_COPY, ListCentre(pView));
    EXPECT_EQ(2, Binder(c.kind)->GetChildCntAtt(CString("item_type"), CString(c.type))) << Messages();
    EXPECT_EQ(2, pView->GetListCtrl()->GetItemCount());
    EXPECT_EQ(c.text, ItemText(c.kind));
  }
}

// The add-file dialog's folder: the general one while the per-binder option
// is off, else the binder's own.
TEST_P(D02Window, AddFileFolderFollowsTheBinderWhenAsked) {
  CD02Option& o = d02::Options(Module());
  o.m_strAddPath = "C:\\general";
  o.m_strMeetPath = "C:\\meet";
  o.m_strDrawingfPath = "C:\\drawingf";
  ASSERT_NE(nullptr, Open());
  Click("meet");
  EXPECT_EQ("C:\\general", S(m_frame->GetFileAddDlgOpenPath()));
  o.m_bEnablePath = TRUE;
  EXPECT_EQ("C:\\meet", S(m_frame->GetFileAddDlgOpenPath()));
  Click("drawingf");
  EXPECT_EQ("C:\\drawingf", S(m_frame->GetFileAddDlgOpenPath()));
  Click("techinfo");
  EXPECT_EQ("", S(m_frame->GetFileAddDlgOpenPath()));
}

// The meeting record's sheet shows the one selected title; typed keys land
// in the document, and a save and a new window show them again.
TEST_P(D02Window, ItemViewEditsAreSavedAndReopenedEqual) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("m1.pdf"), Src("m2.pdf")}});
  Command(32773);
  CDataListViewBase* pList = m_frame->GetDataListView("meet");
  ASSERT_EQ(2, pList->GetListCtrl()->GetItemCount());
  auto* pView = dynamic_cast<CItemInputView*>(m_frame->GetInputView("meet"));
  ASSERT_NE(nullptr, pView);
  CPropertySheet* pSheet = pView->GetItemSheet()->SheetWnd();
  ClickRow(pList, 1);
  ASSERT_TRUE(pSheet->IsWindowVisible());
  CNodeOb* pItem = pView->GetCurrentNode();
  ASSERT_NE(nullptr, pItem);
  // The original-file page beside it lists the title's file.
  auto* pOrg = dynamic_cast<CD02OrgFileView*>(m_frame->GetOrgFileView("meet"));
  ASSERT_NE(nullptr, pOrg);
  ASSERT_NE(nullptr, pOrg->GetD02Page());
  EXPECT_EQ(0, pOrg->GetD02Page()->GetDataType());
  EXPECT_EQ(1, pOrg->GetD02Page()->GetListCtrl()->GetItemCount());

  CWnd* pName = pSheet->GetPage(0)->GetDlgItem(1070);
  ASSERT_NE(nullptr, pName);
  pName->SetWindowText("");
  m_frame->SetActiveWindow();
  pName->SetFocus();
  Pump();
  Type(pName, "Kickoff");
  Pump();
  CString strShown;
  pName->GetWindowText(strShown);
  EXPECT_EQ("Kickoff", S(strShown));
  EXPECT_LT(ShareOf(pName, kErrorBack), 0.05) << "text the definitions allow keeps the normal colours";
  EXPECT_EQ("Kickoff", S(ChildText(pItem, "打合せ簿情報\\打合せ簿名称")));
  CString strNo;
  pItem->GetAttValue(CString("no"), &strNo);
  Close(true);

  ASSERT_NE(nullptr, Open(false));
  CNodeList items(0);
  ASSERT_EQ(2, Binder("meet")->GetChildNodes("打合せ簿情報", &items));
  CNodeOb* pAgain = nullptr;
  for (int i = 0; i < items.GetCount(); ++i) {
    CString s;
    items.GetObjectA(i)->GetAttValue(CString("no"), &s);
    if (s == strNo) pAgain = items.GetObjectA(i);
  }
  ASSERT_NE(nullptr, pAgain);
  EXPECT_EQ("Kickoff", S(ChildText(pAgain, "打合せ簿情報\\打合せ簿名称")));
}

// Ctrl+S on the window saves the data tree through the document's save:
// the file on disk is whole XML holding the titles added since it opened
// (as xmllint reads it), and no temporary is left beside it. A read-only
// construction's file is not written.
TEST_P(D02Window, CtrlSSavesTheDataTree) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  kittest::ExpectCtrlSSavesTheDataTree({Tree(), m_frame, m_doc.get(), m_hook.get(), Con() + "/Dlv00001.dlv",
                                        u8"count(//打合せ簿情報)", GetParam().code,
                                        [&](const char* name) { return Src(name); }});
  Close();
}

// Files dropped on the original-file page join the shown title; a shell
// path longer than 256 characters is left out.
TEST_P(D02Window, OriginalFilePageTakesDroppedFilesWithinTheLimit) {
  ASSERT_NE(nullptr, Open());
  Click("plan");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("plan.pdf")}});
  Command(32773);
  CDataListViewBase* pList = m_frame->GetDataListView("plan");
  ClickRow(pList, 0);
  auto* pOrg = dynamic_cast<CD02OrgFileView*>(m_frame->GetOrgFileView("plan"));
  ASSERT_NE(nullptr, pOrg);
  CD02OrgFilePage* pPage = pOrg->GetD02Page();
  ASSERT_NE(nullptr, pPage);
  ASSERT_EQ(1, pPage->GetListCtrl()->GetItemCount());
  std::string longName(260 - (m_dir.size() + 5), 'L');
  std::string tooLong = Src((longName + ".pdf").c_str());
  ASSERT_GT(Win(tooLong).GetLength(), 256);
  CD02OrgFileDropTarget target;
  CRect rc;
  pPage->GetListCtrl()->GetWindowRect(&rc);
  pPage->ScreenToClient(&rc);
  DropFiles(target, pPage, {Src("extra.xls"), tooLong}, DROPEFFECT_COPY, rc.CenterPoint());
  CNodeOb* pItem = Binder("plan")->GetChild("施工計画書情報");
  ASSERT_NE(nullptr, pItem);
  CNodeList records(0);
  EXPECT_EQ(2, pItem->GetChildNodes("オリジナルファイル情報", &records)) << Messages();
  EXPECT_EQ(2, pPage->GetListCtrl()->GetItemCount());
}

// The new-file request of the frame: the item view makes the file under the
// shown title and hands its path back in the second half of the buffer.
TEST_P(D02Window, NewFileRequestAnswersWithTheCreatedPath) {
  ASSERT_NE(nullptr, Open());
  Click("othrs");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("o.pdf")}});
  Command(32773);
  ClickRow(m_frame->GetDataListView("othrs"), 0);
  CView* pView = m_frame->GetInputView("othrs");
  char buffer[512] = {};
  std::strcpy(buffer, "memo.txt");
  pView->SendMessage(WM_FRAME_NEWEMPTYFILE, reinterpret_cast<WPARAM>(buffer));
  std::string created = win::ToLinuxPath(buffer + 256);
  ASSERT_FALSE(created.empty()) << Messages();
  EXPECT_TRUE(fs::exists(created));
  CNodeOb* pItem = Binder("othrs")->GetChild("その他資料情報");
  CNodeList records(0);
  ASSERT_EQ(2, pItem->GetChildNodes("オリジナルファイル情報", &records));
  EXPECT_NE(nullptr, records.GetObjectA(1)->GetChild("その他資料オリジナルファイル名"));
}

// The options command: the family's four pages in their order, the
// add-file folders of the family's binders; the folder switch reaches the
// module's options on OK only.
TEST_P(D02Window, OptionCommandShowsTheFamilysPagesAndStoresOnOk) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  std::vector<std::string> captions, rows;
  auto look = [&](CDialog* dlg, bool bCheck) {
    auto* sd = static_cast<CSettingsDialog*>(dlg);
    captions.clear();
    rows.clear();
    CWnd* place = nullptr;
    for (int i = 0; i < sd->GetPageCount(); ++i) {
      captions.push_back(std::string(sd->GetPage(i)->csCaption));
      if (sd->GetPage(i)->csCaption == "ファイルの場所設定") {
        sd->ShowPage(sd->GetPage(i), SW_SHOW);
        place = sd->GetPage(i)->pWnd;
      }
    }
    auto* list = place ? static_cast<CListBox*>(place->GetDlgItem(CFilePlcOp::IDC_LIST)) : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      CString s;
      list->GetText(i, s);
      rows.push_back(S(s));
    }
    if (place && bCheck) {
      static_cast<CButton*>(place->GetDlgItem(CFilePlcOp::IDC_ENABLE))->SetCheck(BST_CHECKED);
      AfxTestHook::Click(place, CFilePlcOp::IDC_ENABLE);
      static_cast<CButton*>(place->GetDlgItem(CFilePlcOp::IDC_ENABLE))->SetCheck(BST_CHECKED);
    }
  };
  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    look(dlg, true);
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  Command(32788);
  std::vector<std::string> expected = {"作成ソフトバージョンの設定", "既定値の設定", "ファイルの場所設定", "設定"};
  EXPECT_EQ(expected, captions);
  ASSERT_EQ(15u, rows.size());
  EXPECT_EQ("打合せ簿 - 協議", rows[5]);
  EXPECT_EQ("その他資料 - 段階確認書", rows.back());
  EXPECT_FALSE(d02::Options(Module()).m_bEnablePath);

  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    look(dlg, true);
    return AfxTestHook::Click(dlg, IDOK);
  });
  Command(32788);
  EXPECT_TRUE(d02::Options(Module()).m_bEnablePath);
}

// The check pages' selections: an item (1137) and a finding of the
// required-item check (1139) select the binder in the tree and the item in
// its list; a finding in the technical information index reaches the
// control of its element.
TEST_P(D02Window, CheckSelectionsReachTreeListAndIndexView) {
  ASSERT_NE(nullptr, Open());
  Click("othrs");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("o1.pdf"), Src("o2.pdf")}});
  Command(32773);
  CNodeList items(0);
  ASSERT_EQ(2, Binder("othrs")->GetChildNodes("その他資料情報", &items));
  CListCtrl* pList = m_frame->GetDataListView("othrs")->GetListCtrl();
  struct Case {
    UINT message;
    int row;
  };
  for (const Case& c : {Case{CD02Frame::WM_SELECT_ITEM, 1}, Case{CD02Frame::WM_SELECT_NOINPUT, 0}}) {
    SCOPED_TRACE(c.message);
    Click("meet");
    CNodeOb* pItem = items.GetObjectA(c.row);
    NOINPCHK_DATA line = {};
    line.pNode[0] = pItem->GetChild(0);
    line.pNode[1] = pItem;
    line.pDataNode = Binder("othrs");
    WPARAM w = c.message == CD02Frame::WM_SELECT_ITEM ? reinterpret_cast<WPARAM>(pItem)
                                                      : reinterpret_cast<WPARAM>(&line);
    m_frame->SendMessage(c.message, w);
    Pump();
    EXPECT_EQ("othrs", S(Tree()->GetSelectedItemDataName()));
    ASSERT_EQ(1u, pList->GetSelectedCount());
    EXPECT_EQ(c.row, pList->GetNextItem(-1, LVNI_SELECTED));
  }

  CNodeOb* pTech = Binder("techinfo");
  CNodeOb* pInfo = pTech->GetChild("インデックス情報");
  ASSERT_NE(nullptr, pInfo);
  CNodeOb* pSubject = pInfo->GetChild("件名");
  if (!pSubject) pSubject = pInfo->AddChild("件名");
  Click("meet");
  NOINPCHK_DATA line = {};
  line.pNode[0] = pSubject;
  line.pNode[1] = pInfo;
  line.pDataNode = pTech;
  m_frame->SetActiveWindow();
  m_frame->SendMessage(CD02Frame::WM_SELECT_NOINPUT, reinterpret_cast<WPARAM>(&line));
  Pump();
  EXPECT_EQ("techinfo", S(Tree()->GetSelectedItemDataName()));
  CView* pView = m_frame->GetCurrentView();
  ASSERT_NE(nullptr, pView);
  EXPECT_STREQ("CTechInfoView", pView->GetRuntimeClass()->m_lpszClassName);
  CWnd* pFocus = CWnd::GetFocus();
  ASSERT_NE(nullptr, pFocus);
  EXPECT_TRUE(pView->IsChild(pFocus)) << "the subject's control has the focus";
}

// Files dragged from the daily management folder page: without Shift (Ctrl
// or not) the list copies them and the folder keeps them; with Shift they
// move, and leave the folder only when every one of them got a record.
TEST_P(D02Window, DailyFolderDragsCopyOrMoveIntoTheList) {
  ASSERT_NE(nullptr, Open());
  Click("drawings");
  CDataListViewBase* pView = m_frame->GetDataListView("drawings");
  ASSERT_NE(nullptr, pView);
  // The daily management folder page of the construction, as the utility
  // pane shows it.
  CFilePage page;
  ASSERT_TRUE(page.Create(IDD_EDEL_DAILYFOLDER, m_frame));
  CFilePage* pPage = &page;
  const std::string daily = Con() + u8"/日常管理フォルダ";
  ASSERT_TRUE(fs::is_directory(daily)) << "the page makes the construction's folder";
  struct Case {
    DWORD keys;
    DROPEFFECT effect;
    bool missingSecond;  // the second file is gone before the drop: it gets no record
    int records;         // records the drop adds
    bool firstLeaves;    // the first file leaves the folder
  };
  const Case cases[] = {
      {0, DROPEFFECT_COPY, false, 2, false},
      {MK_CONTROL, DROPEFFECT_COPY, false, 2, false},
      {MK_SHIFT, DROPEFFECT_LINK, false, 2, true},
      {MK_SHIFT | MK_CONTROL, DROPEFFECT_LINK, true, 1, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ++n;
    std::string first = daily + "/d" + std::to_string(n) + "a.pdf";
    std::string second = daily + "/d" + std::to_string(n) + "b.pdf";
    WriteBytes(first, "a");
    WriteBytes(second, "b");
    pPage->m_explorer.ShowFile(nullptr, 1, 0);
    CListCtrl& rows = pPage->m_list;
    for (int i = 0; i < rows.GetItemCount(); ++i) {
      std::string name = S(rows.GetItemText(i, 0));
      bool mine = fs::path(first).filename() == name || fs::path(second).filename() == name;
      rows.SetItemState(i, mine ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    ASSERT_EQ(2u, rows.GetSelectedCount());
    CStringArray paths;
    paths.Add(Win(first));
    paths.Add(Win(second));
    CDragDropNoRegFile block(64);
    block.SetSender(pPage);
    block.AddPaths(paths, nullptr);
    CTestSource source;
    source.Add(CF_HDROP, CreateDropFilesData(paths));
    source.Add(cfmtNxDlvNoRegistFile, static_cast<HGLOBAL>(block.Detach()));
    COleDataObject data(&source);
    CDataListDropTarget target;
    CPoint at = ListCentre(pView);
    DROPEFFECT effect = target.OnDragOver(pView, &data, c.keys, at);
    EXPECT_EQ(c.effect, effect);
    if (c.missingSecond) fs::remove(second);
    int before = Binder("drawings")->GetChildCnt();
    EXPECT_TRUE(target.OnDrop(pView, &data, effect, at));
    Pump();
    EXPECT_EQ(before + c.records, Binder("drawings")->GetChildCnt()) << Messages();
    EXPECT_EQ(before + c.records, pView->GetListCtrl()->GetItemCount());
    EXPECT_EQ(!c.firstLeaves, fs::exists(first));
    if (!c.missingSecond) {
      EXPECT_EQ(!c.firstLeaves, fs::exists(second));
    }
  }
  page.DestroyWindow();
}

// A file of the daily management folder dragged with the mouse from the
// page's list onto a binder's list: the press and the move past the drag
// distance start the page's drag, and the binder gets the file.
TEST_P(D02Window, DailyFolderFileDraggedWithTheMouseLandsInTheBinder) {
  ASSERT_NE(nullptr, Open());
  Click("drawings");
  CDataListViewBase* pView = m_frame->GetDataListView("drawings");
  ASSERT_NE(nullptr, pView);
  CFilePage page;
  ASSERT_TRUE(page.Create(IDD_EDEL_DAILYFOLDER, m_frame));
  // Shown and enabled as the utility pane shows it (its template makes it
  // disabled, as a property page's).
  page.MoveWindow(CRect(0, 400, 700, 740));
  page.EnableWindow(TRUE);
  page.ShowWindow(SW_SHOW);
  Pump();
  const std::string daily = Con() + u8"/日常管理フォルダ";
  const std::string file = daily + u8"/配置図.pdf";
  WriteBytes(file, "%PDF-1.4");
  page.m_explorer.ShowFile(nullptr, 1, 0);
  CListCtrl& rows = page.m_list;
  int row = -1;
  for (int i = 0; i < rows.GetItemCount(); ++i)
    if (S(rows.GetItemText(i, 0)) == "配置図.pdf") row = i;
  ASSERT_GE(row, 0) << "the page lists the file";
  CRect rc;
  ASSERT_TRUE(rows.GetItemRect(row, &rc, LVIR_BOUNDS));
  auto* list = static_cast<QAbstractItemView*>(AfxGetQWidget(rows.GetSafeHwnd()));
  QWidget* port = list->viewport();
  const QPoint from = port->mapFrom(list, QPoint(rc.left + 12, rc.CenterPoint().y));
  const QPoint to = from + QPoint(QApplication::startDragDistance() + 20, 0);
  auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(port->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &e);
  };
  const int before = Binder("drawings")->GetChildCnt();
  const int drags = AfxGetLastDrag().drags;
  // Where the pointer lets go: the middle of the binder's list.
  m_hook->AnswerDragDrop(pView->GetSafeHwnd(), ListCentre(pView), MK_LBUTTON);
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  Pump();
  ASSERT_EQ(drags + 1, AfxGetLastDrag().drags) << "one drag started";
  EXPECT_EQ(std::vector<std::string>{file}, AfxGetLastDrag().files);
  EXPECT_EQ(before + 1, Binder("drawings")->GetChildCnt()) << Messages();
  EXPECT_EQ(before + 1, pView->GetListCtrl()->GetItemCount());
  EXPECT_TRUE(fs::exists(file)) << "dragged without Shift: copied, the folder keeps it";
  page.DestroyWindow();
}

// The binders of each module in the tree, its own drawing view, and the
// fifth drawing page: the storage place's label, the descriptions' input
// history where the module keeps it, and the typed text through a save.
TEST_P(D02ModuleWindow, DrawingPagesFollowTheModule) {
  ASSERT_NE(nullptr, Open()) << Messages();
  const ModuleCase& m = GetParam();
  EXPECT_EQ(std::string(m.specBinder) + " [0]", ItemText("spec"));
  EXPECT_EQ("発注図面 [0]", ItemText("drawings"));
  EXPECT_EQ(*m.techAssist != 0, Binder("techinfo") != nullptr);
  Click("spec");
  EXPECT_TRUE(m_frame->GetRightWnd()->IsSideHidden(1)) << "the 特記仕様書 list alone";
  Click("drawings");
  CView* pInput = m_frame->GetInputView("drawings");
  ASSERT_NE(nullptr, pInput);
  EXPECT_STREQ(m.drawingView, pInput->GetRuntimeClass()->m_lpszClassName);
  EXPECT_TRUE(m_frame->GetBottomWnd()->IsSideHidden(1)) << "no original-file view beside a drawing";

  CDataListViewBase* pList = m_frame->GetDataListView("drawings");
  CDataListDropTarget target;
  DropFiles(target, pList, {Src("plan.pdf")}, DROPEFFECT_COPY, ListCentre(pList));
  ASSERT_EQ(1, pList->GetListCtrl()->GetItemCount()) << Messages();
  ClickRow(pList, 0);
  auto* pView = dynamic_cast<CItemInputView*>(pInput);
  ASSERT_NE(nullptr, pView);
  CPropertySheet* pSheet = pView->GetItemSheet()->SheetWnd();
  ASSERT_TRUE(pSheet->IsWindowVisible());
  CTabCtrl* pTabs = pSheet->GetTabControl();
  ASSERT_NE(nullptr, pTabs);
  CRect rc;
  pTabs->GetItemRect(4, &rc);
  QTest::mouseClick(W(pTabs), Qt::LeftButton, Qt::NoModifier, QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
  Pump();
  ASSERT_EQ(4, pSheet->GetActiveIndex());
  CPropertyPage* pPage = pSheet->GetActivePage();
  CString strLabel;
  pPage->GetDlgItemText(25138, strLabel);
  EXPECT_EQ(m.keepLabel, S(strLabel));

  CWnd* pNote = pPage->GetDlgItem(1125);
  ASSERT_NE(nullptr, pNote);
  m_frame->SetActiveWindow();
  pNote->SetFocus();
  Pump();
  Type(pNote, "Kickoff");
  pPage->GetDlgItem(1126)->SetFocus();
  Pump();
  CNodeOb* pItem = pView->GetCurrentNode();
  ASSERT_NE(nullptr, pItem);
  EXPECT_TRUE(HoldsText(pItem, "Kickoff")) << "the typed description reaches the item";
  m_doc->UpdateAllViews(nullptr, 1326);
  CNodeOb* pHistory = m_doc->GetHistoryData("drawings");
  ASSERT_NE(nullptr, pHistory) << "the module's history list";
  CNodeOb* pNoteHistory = nullptr;
  for (int i = 0; i < pHistory->GetChildCnt() && !pNoteHistory; ++i) {
    CString name;
    pHistory->GetChild(i)->GetAttValue(CString("name"), &name);
    if (name == "draw_recivernote") pNoteHistory = pHistory->GetChild(i);
  }
  ASSERT_NE(nullptr, pNoteHistory);
  EXPECT_EQ(m.descriptionLists, HoldsText(pNoteHistory, "Kickoff"));

  Close(true);
  ASSERT_NE(nullptr, Open(false));
  EXPECT_TRUE(HoldsText(Binder("drawings"), "Kickoff"));
}

// The options command: the module's pages in its order and the rows of its
// add-file folders; the folder switch reaches the options on OK.
TEST_P(D02ModuleWindow, OptionDialogHasTheModulesPagesAndRows) {
  ASSERT_NE(nullptr, Open());
  std::vector<std::string> captions, rows;
  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    auto* sd = static_cast<CSettingsDialog*>(dlg);
    CWnd* place = nullptr;
    for (int i = 0; i < sd->GetPageCount(); ++i) {
      captions.push_back(std::string(sd->GetPage(i)->csCaption));
      if (sd->GetPage(i)->csCaption == "ファイルの場所設定") {
        sd->ShowPage(sd->GetPage(i), SW_SHOW);
        place = sd->GetPage(i)->pWnd;
      }
    }
    auto* list = place ? static_cast<CListBox*>(place->GetDlgItem(CFilePlcOp::IDC_LIST)) : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      CString s;
      list->GetText(i, s);
      rows.push_back(S(s));
    }
    if (place) {
      static_cast<CButton*>(place->GetDlgItem(CFilePlcOp::IDC_ENABLE))->SetCheck(BST_CHECKED);
      AfxTestHook::Click(place, CFilePlcOp::IDC_ENABLE);
      static_cast<CButton*>(place->GetDlgItem(CFilePlcOp::IDC_ENABLE))->SetCheck(BST_CHECKED);
    }
    return AfxTestHook::Click(dlg, IDOK);
  });
  Command(32788);
  EXPECT_EQ(GetParam().pages, captions);
  EXPECT_EQ(GetParam().places, rows);
  EXPECT_TRUE(d02::Options(Module()).m_bEnablePath);
}

// The add-file dialog's folder follows the selected tab: every meeting
// type has its folder (提示 too, in a module whose type list leaves it
// out), the other documents the module's tabs with folders of their own,
// othrs_path for the others.
TEST_P(D02ModuleWindow, TabsChooseTheAddFileFolder) {
  CD02Option& o = d02::Options(Module());
  o.m_bEnablePath = TRUE;
  for (const char* key : {"meet", "confer", "bring", "othrs", "constreport", "confirm", "work", "inspect", "check"})
    *o.FolderOf(key) = CString("C:\\") + key;
  ASSERT_NE(nullptr, Open());
  std::vector<std::pair<std::string, std::string>> meetTabs = {{"協議", "confer"}, {"提示", "bring"}, {"その他", "meet"}};
  struct Case {
    const char* kind;
    const char* category;  // the item element the tabs sort by
    const std::vector<std::pair<std::string, std::string>>& tabs;
  };
  for (const Case& c : {Case{"meet", "打合せ簿情報\\打合せ簿種類", meetTabs},
                        Case{"othrs", "その他資料情報\\その他資料種類", GetParam().othrsTabs}}) {
    SCOPED_TRACE(c.kind);
    // The list settings give the binder a tab per kind.
    CNodeOb* pLists = m_doc->GetListData();
    ASSERT_NE(nullptr, pLists);
    CNodeOb* pSetting = nullptr;
    for (int i = 0; i < pLists->GetChildCnt() && !pSetting; ++i) {
      CString s;
      pLists->GetChild(i)->GetAttValue(CString("data_name"), &s);
      if (s == c.kind) pSetting = pLists->GetChild(i);
    }
    ASSERT_NE(nullptr, pSetting);
    CNodeOb* pTabs = pSetting->AddChild(CString("tab"));
    pTabs->AddAtt(CString("data_name"), CString(c.category));
    for (const auto& t : c.tabs) pTabs->AddChild(CString("t"))->AddAtt(CString("name"), CString(t.first.c_str()));
    auto* pList = dynamic_cast<CD02ListView*>(m_frame->GetDataListView(c.kind));
    ASSERT_NE(nullptr, pList);
    pList->OnInitialUpdate();
    Click(c.kind);
    for (const auto& t : c.tabs) {
      SCOPED_TRACE(t.first);
      ClickTab(pList, t.first);
      ASSERT_EQ(t.first, SelectedTab(pList));
      EXPECT_EQ("C:\\" + t.second, S(m_frame->GetFileAddDlgOpenPath()));
    }
  }
}

// The OTHRS folder of the completion drawings, where the module has it:
// added once from the folder command and shown by its Japanese name; it
// lists its drawing files with the drawing file view below, takes dropped
// files, and the binder counts its drawings, not the folder.
TEST_P(D02ModuleWindow, OthrsFolderOnlyWhereTheModuleHasIt) {
  d02::Options(Module()).m_bEnablePath = TRUE;
  d02::Options(Module()).m_strDrawingfPath = "C:\\drawingf";
  ASSERT_NE(nullptr, Open());
  Click("drawingf");
  ASSERT_EQ(GetParam().othrsFolder, Enabled(32903));
  Command(32903);
  CNodeOb* pFolder = Binder("drawingf")->GetChild("OTHRS");
  if (!GetParam().othrsFolder) {
    EXPECT_EQ(nullptr, pFolder);
    return;
  }
  ASSERT_NE(nullptr, pFolder);
  HTREEITEM hFolder = Tree()->SearchItem(pFolder, nullptr);
  ASSERT_NE(nullptr, hFolder);
  EXPECT_EQ("オリジナルフォルダ [0]", S(Tree()->GetTreeCtrl().GetItemText(hFolder)));
  Click(hFolder);
  EXPECT_EQ("othrs_folder", S(Tree()->GetSelectedItemDataName()));
  CDataListViewBase* pList = m_frame->GetDataListView("othrs_folder");
  ASSERT_NE(nullptr, pList);
  EXPECT_TRUE(Shown(pList));
  CView* pInput = m_frame->GetInputView("othrs_folder");
  ASSERT_NE(nullptr, pInput);
  EXPECT_STREQ("CDrawFileView", pInput->GetRuntimeClass()->m_lpszClassName);
  EXPECT_FALSE(m_frame->GetRightWnd()->IsSideHidden(1));
  EXPECT_TRUE(m_frame->GetBottomWnd()->IsSideHidden(1)) << "no original-file view";
  std::string assist = S(m_frame->GetAssistView()->GetText());
  EXPECT_EQ("OTHRS\n", assist.substr(0, 6));
  EXPECT_EQ("C:\\drawingf", S(m_frame->GetFileAddDlgOpenPath()));

  CDataListDropTarget target;
  DropFiles(target, pList, {Src("o1.dwg"), Src("o2.dwg")}, DROPEFFECT_COPY, ListCentre(pList));
  EXPECT_EQ(2, pFolder->GetChildCntAtt(CString("item_type"), CString("file"))) << Messages();
  EXPECT_EQ(2, pList->GetListCtrl()->GetItemCount());
  EXPECT_EQ("オリジナルフォルダ [2]", S(Tree()->GetTreeCtrl().GetItemText(hFolder)));
  EXPECT_EQ("完成図面 [0]", ItemText("drawingf"));
  Click("drawingf");
  EXPECT_FALSE(Enabled(32903)) << "one OTHRS folder only";
  EXPECT_FALSE(Enabled(32904)) << "the binder is no folder";

  // Deleting the folder, after the question, lets a new one be made.
  Click(hFolder);
  ASSERT_TRUE(Enabled(32904));
  m_hook->AnswerMessageBox(IDOK);
  Command(32904);
  EXPECT_EQ(nullptr, Binder("drawingf")->GetChild("OTHRS")) << Messages();
  EXPECT_EQ("drawingf", S(Tree()->GetSelectedItemDataName()));
  EXPECT_TRUE(Enabled(32903));
}

// The required-item and drawing-file checks wait for the first item of the
// binders; the index binder of a module that has one counts as an item.
TEST_P(D02ModuleWindow, ChecksWaitForTheFirstItem) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  const bool bIndex = *GetParam().techAssist != 0;
  EXPECT_EQ(bIndex, Enabled(32780));
  EXPECT_EQ(bIndex, Enabled(32779));
  CDataListViewBase* pList = m_frame->GetDataListView("meet");
  CDataListDropTarget target;
  DropFiles(target, pList, {Src("m.pdf")}, DROPEFFECT_COPY, ListCentre(pList));
  ASSERT_EQ(1, Binder("meet")->GetChildCnt()) << Messages();
  EXPECT_TRUE(Enabled(32780));
  EXPECT_TRUE(Enabled(32779));
}

// Folders read by their name element and count their files, children
// before parents: the OTHRS folder by its Japanese name, an original-file
// folder by org_jpname.
TEST_P(D02Window, FolderItemsShowTheirNamesAndFileCounts) {
  ASSERT_NE(nullptr, Open());
  CNodeOb* pDrawingf = Binder("drawingf");
  CNodeOb* pOthrs = m_doc->OthrsFolderAdd(pDrawingf);
  ASSERT_NE(nullptr, pOthrs);
  pOthrs->AddChild("図面情報")->AddAtt("item_type", "file");
  CNodeOb* pOrg = pDrawingf->AddChild("ORG");
  pOrg->AddAtt("data_name", "org_folder");
  pOrg->AddAtt("item_type", "folder");
  pOrg->AddChild("org_jpname", "原図フォルダ");
  for (int i = 0; i < 2; ++i) pOrg->AddChild("図面情報")->AddAtt("item_type", "file");
  pOrg->AddChild("メモ");
  Tree()->UpdateChildItem(Item("drawingf"));
  Tree()->UpdateTreeItemText(nullptr);
  CTreeCtrl& tree = Tree()->GetTreeCtrl();
  EXPECT_EQ("オリジナルフォルダ [1]", S(tree.GetItemText(Tree()->SearchItem(pOthrs, nullptr))));
  EXPECT_EQ("原図フォルダ [2]", S(tree.GetItemText(Tree()->SearchItem(pOrg, nullptr))));
  EXPECT_EQ("完成図面 [0]", ItemText("drawingf"));
}

// Each cell of a list shows its own record's value under its own heading:
// two records whose fields all differ, in a binder of files and a binder of
// titles. A field of the clicked record explains itself in the assist pane.
TEST_P(D02ModuleWindow, ListCellsShowEachRecordsValues) {
  std::string binders;
  if (d02::HasTechIndex(Module()))
    binders += "<技術情報インデックス data_name=\"techinfo\" item_type=\"binder\"><インデックス情報/></技術情報インデックス>";
  int n = 0;
  const d02::Kind* kinds = d02::Kinds(Module(), &n);
  for (int i = 0; i < n; ++i) {
    const std::string kind = kinds[i].dataName;
    std::string items;
    if (kind == "drawings")
      for (const char* v : {"1", "2"})
        items += std::string("<図面情報 item_type=\"file\"><図面名>平面図") + v + "</図面名><図面ファイル名>D000" + v +
                 "Z.P21</図面ファイル名><図面番号>00" + v + "</図面番号><file_path>documents\\Dlv00001\\DRAWINGS\\plan" +
                 v + ".pdf</file_path></図面情報>";
    if (kind == "meet")
      for (const char* v : {"1", "2"})
        items += std::string("<打合せ簿情報 item_type=\"hyoudai\" no=\"") + v + "\"><打合せ簿種類>協議</打合せ簿種類>" +
                 "<打合せ簿名称>協議簿" + v + "</打合せ簿名称><発行日付>2024-05-1" + v + "</発行日付></打合せ簿情報>";
    binders += "<" + std::string(kinds[i].element) + " data_name=\"" + kind + "\" item_type=\"binder\">" + items +
               "</" + kinds[i].element + ">";
  }
  WriteBytes(Con() + "/Dlv00001.dlv", std::string(kXmlHead) + "<dlvdata><manage_info><check_flg>0</check_flg><criterion>" +
                                          GetParam().code + "</criterion><dll_version>1, 0, 0, 0</dll_version>" +
                                          "<dlv_version>6</dlv_version></manage_info><完成図書データ>" + binders +
                                          "</完成図書データ></dlvdata>\r\n");
  ASSERT_NE(nullptr, Open(false)) << Messages();

  struct Case {
    const char* kind;
    std::vector<std::string> header, first, second;
  };
  const Case cases[] = {
      {"drawings", {"図面名", "図面ファイル名", "図面番号", "ファイル名"}, {"平面図1", "D0001Z.P21", "001", "plan1.pdf"},
       {"平面図2", "D0002Z.P21", "002", "plan2.pdf"}},
      {"meet", {"No", "打合せ簿名称", "打合せ簿種類", "発行日付"}, {"1", "協議簿1", "協議", "2024-05-11"},
       {"2", "協議簿2", "協議", "2024-05-12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Click(c.kind);
    CListCtrl* pList = m_frame->GetDataListView(c.kind)->GetListCtrl();
    ASSERT_EQ(2, pList->GetItemCount());
    WaitForFilledRows(pList);
    EXPECT_EQ(c.header, ListTextsOnScreen(pList, -1));
    EXPECT_EQ(c.first, ListTextsOnScreen(pList, 0));
    EXPECT_EQ(c.second, ListTextsOnScreen(pList, 1));
  }

  ClickRow(m_frame->GetDataListView("meet"), 1);
  auto* pInput = dynamic_cast<CItemInputView*>(m_frame->GetInputView("meet"));
  ASSERT_NE(nullptr, pInput);
  CWnd* pName = pInput->GetItemSheet()->SheetWnd()->GetPage(0)->GetDlgItem(1070);
  ASSERT_NE(nullptr, pName);
  m_frame->SetActiveWindow();
  pName->SetFocus();
  Pump();
  std::string assist = S(m_frame->GetAssistView()->GetText());
  EXPECT_NE(std::string::npos, assist.find("項目名 : 打合せ簿名称")) << assist;
  EXPECT_NE(std::string::npos, assist.find("重要度 : 必須")) << assist;
  EXPECT_NE(std::string::npos, assist.find("備考 : 打合せ簿の名称を記入する。")) << assist;
}
