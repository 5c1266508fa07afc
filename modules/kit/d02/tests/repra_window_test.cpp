// The building repair works window, driven as a user drives it: clicks on
// the binder tree switch the panes, the title-add command and drops from
// the shell add items, and the document follows.
#include <afxwin.h>
#include <afxext.h>
#include <afxole.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <unistd.h>
#include <win/pathmap.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "UtilityView.h"
#include "ChangeViewWnd.h"
#include "D02Module.h"
#include "D02RepraDoc.h"
#include "D02RepraFrame.h"
#include "D02RepraIO.h"
#include "D02RepraViews.h"
#include "DocUtil.h"
#include "ModuleKit.h"
#include "KitTestSupport.h"
#include "KitWindowTest.h"
#include "NodeOb.h"
#include "RegLayout.h"
#include "widgets/SettingsDialog.h"
#include "TestDataSource.h"

namespace fs = std::filesystem;
using kittest::ListTextsOnScreen;
using kittest::Pump;
using kittest::WaitForFilledRows;
using kittest::Shown;
using kittest::Win;
using kittest::WriteBytes;

namespace {

// Turns a CString into a std::string, so that gtest compares and prints text rather than pointers.
// The copy goes through a C string and ends at the first NUL.
std::string S(const CString& s) { return std::string(static_cast<LPCTSTR>(s)); }


class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("RepraWindowTest") {}
};
// Constructing a CWinApp registers it as the application object, which is what AfxGetApp() returns
// in SetUp. At namespace scope it exists before gtest starts the first test.
CTestApp theApp;

// Only the address of this variable is used, as the last entry of g_desc; its value is not read
// here.
int g_anchor;
// Fills the three runtime-class slots of g_desc with null. The tests create the document and the
// frame with new, so they need no class from the descriptor.
CRuntimeClass* NoClass() { return nullptr; }
modkit::BinderDef g_defs[10];
// Fills g_defs as a side effect of computing the count. Objects in one source file are initialised
// in the order of their definition, so g_defs, g_defCount and g_desc must keep this order for the
// descriptor to see the finished count. The loop has no bound of its own: g_defs must have at
// least as many slots as Kinds() reports, so a new kind means enlarging the array.
int g_defCount = [] {
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i) g_defs[i] = {kinds[i].element, kinds[i].dataName, nullptr};
  return n;
}();
const modkit::ModuleDesc g_desc = {"REPRA", "repra", "Repra.dll", d02::kNewDlvVersion, NoClass, NoClass, NoClass,
                                   g_defs, g_defCount, modkit::NewWriter<COutXmlRepra>,
                                   modkit::LoadCheckTree<COutXmlRepra>, modkit::NewImporter<CInXmlTreeRepra>,
                                   &g_anchor};

// Gives each test its own data folder, host values and default options. SetUp stops short of
// opening the window; a test calls Open() itself, which leaves it room to set options or copy
// files that must be there first.
class RepraWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    AfxGetApp()->InitInstance();
    // The process id keeps test programs running side by side out of each other's folders. Tests
    // within one process share the name, so the folder is removed before it is built and again in
    // TearDown.
    m_dir = (fs::temp_directory_path() / ("reprawin_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/dlvsetting");
    fs::create_directories(m_dir + "/data/doc_templates");
    CString none = "", role = "Picture", key = "Pic", folder = Win(m_dir + "/data") + "\\";
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 1;
    // The construction number 1 appears in four places that have to agree: conNumber, the folder
    // name in Con(), the file name here and the number Open() hands to the converter.
    m_host.dlvFilePath = Win(Con() + "/Dlv00001.dlv");
    // The address of the fixture's own member is handed over, so TearDown sets it back to null
    // before the fixture object is destroyed.
    modkit::SetHostValuesForTest(&m_host);
    // Options() returns one object shared by the whole process. Without the reset, paths and
    // default values set by one test would still hold in the next.
    repra::Options().SetDefaults();
    CLeftViewBase::SetInsertPause(0);
    m_hook.reset(new AfxTestHook);
  }
  void TearDown() override {
    // The window closes first, while the hook, the host values and the folder it was opened with
    // still exist. Close() does nothing if the test has already closed it or Open() failed.
    Close();
    m_hook.reset();
    modkit::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  std::string Con() { return m_dir + "/data/documents/Dlv00001"; }
  // Makes a small source file outside the data folder and returns its Linux path; callers that
  // need a Windows path wrap it in Win(). SetUp makes no src folder, so creating the parent
  // folders is left to WriteBytes. Asking for the same name again writes the same path.
  std::string Src(const std::string& name) {
    std::string p = m_dir + "/src/" + name;
    WriteBytes(p, "%PDF-1.4\n");
    return p;
  }

  // A new construction's converted tree, opened in a window as the
  // document program opens it.
  CMainFrameRepra* Open() {
    fs::create_directories(Con());
    // The tree belongs to the caller: it is needed only to write the files and is deleted before
    // the result is looked at, so the failing return does not leak it. The window then works on
    // the tree the document reads back from disk.
    CNodeOb* pTree = repra::EmptyTree(g_desc);
    bool written = CFileConvertRepra(pTree, m_host.dataPath, 1, m_host.dlvFilePath).ConvertAndWrite();
    delete pTree;
    if (!written) return nullptr;
    m_doc.reset(new CRepraDoc);
    // An MFC document deletes itself by default when its last window goes. Here m_doc owns it, so
    // auto-delete must be off or the object would be freed twice. It also lets tests look at the
    // document after the frame has closed.
    m_doc->m_bAutoDelete = FALSE;
    m_doc->SetHostValues(m_host);
    if (!m_doc->OnOpenDocument(m_host.dlvFilePath)) return nullptr;
    m_frame = static_cast<CMainFrameRepra*>(kittest::OpenFrame(new CMainFrameRepra, m_doc.get()));
    return m_frame;
  }
  void Close() {
    // The null check makes a second call harmless, which TearDown relies on when a test has closed
    // the window itself. The document is kept; it goes with the fixture or at the next Open().
    if (!m_frame) return;
    kittest::CloseFrame(m_frame, m_doc.get());
    m_frame = nullptr;
  }

  CLeftViewBase* Tree() { return m_frame->GetLeftViewBase(); }
  CNodeOb* Binder(const char* kind) {
    // Follows the path from the root of the open document's tree, ending in the element name from
    // the kind table. The result of FindKind is used unchecked, so the argument must be a name the
    // table holds, such as "plan" or "othrs".
    return m_doc->GetTreeData()->GetChildByPath(CString("dlvdata\\完成図書データ\\") + repra::FindKind(kind)->element);
  }
  HTREEITEM Item(const char* kind) { return Tree()->SearchItem(Binder(kind), nullptr); }
  void Click(HTREEITEM hItem) {
    kittest::ClickItem(Tree()->GetTreeCtrl(), hItem);
  }
  void Click(const char* kind) {
    HTREEITEM h = Item(kind);
    // A fatal gtest failure leaves only the function it stands in. If the binder has no tree item,
    // this helper returns and the calling test is marked failed but runs on.
    ASSERT_NE(nullptr, h) << kind;
    Click(h);
  }
  std::string ItemText(const char* kind) { return S(Tree()->GetTreeCtrl().GetItemText(Item(kind))); }
  void Command(UINT nID) { kittest::SendCommand(m_frame, nID); }
  bool Enabled(UINT nID) { return kittest::Enabled(m_frame, nID); }
  std::string Messages() { return kittest::Messages(*m_hook); }

  std::string m_dir;
  modkit::HostValues m_host;
  std::unique_ptr<AfxTestHook> m_hook;
  std::unique_ptr<CRepraDoc> m_doc;
  // Not an owning pointer: the frame is taken down through kittest::CloseFrame. Null means that no
  // window is open, so the helpers that go through m_frame may be used only after a successful
  // Open().
  CMainFrameRepra* m_frame = nullptr;
};

}  // namespace

// The ten binders with their counts; a click on a binder shows its list,
// input and original-file panes and its description; the construction
// itself only the empty view.
TEST_F(RepraWindow, ClickingABinderShowsItsPanesAndDescription) {
  ASSERT_NE(nullptr, Open()) << Messages();
  struct Case {
    const char* kind;
    const char* text;
    const char* assist;  // the first line
  };
  const Case cases[] = {
      {"plan", "施工計画書 [0]", "PLAN"},           {"schedule", "工程表 [0]", "SCHEDULE"},
      {"meet", "打合せ簿 [0]", "MEET"},             {"material", "機材関係資料 [0]", "MATERIAL"},
      {"process", "施工関係資料 [0]", "PROCESS"},   {"inspect", "検査関係資料 [0]", "INSPECT"},
      {"salvage", "発生材関係資料 [0]", "SALVAGE"}, {"drawingf", "完成図 [0]", "DRAWINGF"},
      {"maint", "保全に関する資料 [0]", "MAINT"},   {"othrs", "その他資料 [0]", "OTHRS"},
  };
  for (const Case& c : cases) {
    // The text is read before the click and again for each binder, so the [0] is the count of a
    // newly converted construction to which nothing has been added.
    EXPECT_EQ(c.text, ItemText(c.kind));
    Click(c.kind);
    EXPECT_EQ(c.kind, S(Tree()->GetSelectedItemDataName()));
    CDataListViewBase* pList = m_frame->GetDataListView(c.kind);
    ASSERT_TRUE(dynamic_cast<CDataListViewRepra*>(pList)) << c.kind;
    EXPECT_TRUE(Shown(pList)) << c.kind;
    EXPECT_EQ(Binder(c.kind), pList->GetDataNode()) << c.kind;
    EXPECT_FALSE(m_frame->GetRightWnd()->IsSideHidden(1)) << c.kind;
    EXPECT_FALSE(m_frame->GetBottomWnd()->IsSideHidden(1)) << c.kind;
    std::string assist = S(m_frame->GetAssistView()->GetText());
    // Compares the first line only. If the text has no line break, find gives npos and substr
    // returns the whole text, so a one-line description is compared in full.
    EXPECT_EQ(c.assist, assist.substr(0, assist.find('\n'))) << c.kind;
    EXPECT_TRUE(Enabled(32773)) << c.kind;
  }

  // The binders stand at the top of the tree: with none selected the
  // construction itself is meant.
  Tree()->GetTreeCtrl().SelectItem(nullptr);
  Pump();
  EXPECT_EQ("INDEX_C\n工事情報は入力できません", S(Tree()->GetShowSelectedItem()));
  EXPECT_EQ(0, Tree()->CanHyodaiAdd());
  EXPECT_FALSE(Enabled(32773));
  // An empty data name with no node asks for the empty view directly. Afterwards side 1 of the
  // right window, visible for each binder above, is hidden and there is no current list view.
  m_frame->SwitchView(CString(), nullptr);
  EXPECT_TRUE(m_frame->GetRightWnd()->IsSideHidden(1));
  EXPECT_EQ(0, m_frame->GetCurDataView());
}

// The title-add command: the chosen files become items of the selected
// binder, the list and the count follow, and the folder chosen becomes the
// next one; a read-only construction takes none.
TEST_F(RepraWindow, TitleAddFillsTheListAndTheDocument) {
  ASSERT_NE(nullptr, Open());
  // Two binders are enough to cover both record elements: the drawing binder stores its items as
  // 図面情報, the plan binder as 資料情報.
  const std::pair<const char*, const char*> cases[] = {{"plan", "資料情報"}, {"drawingf", "図面情報"}};
  for (const auto& c : cases) {
    Click(c.first);
    AfxFileAnswer answer;
    answer.paths = {Src("a.pdf"), Src("b.pdf")};
    // The answer has to be queued before the command is sent, because the file dialog opens and is
    // answered while the command is still running.
    m_hook->AnswerFileDialog(answer);
    Command(32773);
    CNodeList items(0);
    EXPECT_EQ(2, Binder(c.first)->GetChildNodes(c.second, &items)) << c.first << Messages();
    EXPECT_EQ(2, m_frame->GetDataListView(c.first)->GetListCtrl()->GetItemCount()) << c.first;
    std::string text = ItemText(c.first);
    // The suffix " [2]" is four ASCII characters, so cutting the last four bytes is right even
    // though the name before it is Japanese.
    EXPECT_EQ(" [2]", text.substr(text.size() - 4)) << c.first;
  }
  // The option holds a Windows path to the folder without the file name, so it is turned back into
  // a Linux path before the comparison.
  EXPECT_EQ(m_dir + "/src", win::ToLinuxPath(static_cast<LPCTSTR>(repra::Options().m_strAddPath)));

  m_doc->ReadOnlyCon(1);
  EXPECT_FALSE(Enabled(32773));
  EXPECT_EQ(0, m_frame->CanDataNew());
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("c.pdf")}});
  Command(32773);
  EXPECT_EQ(2, Binder("plan")->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
}

// Ctrl+S on the window saves the data tree through the document's save:
// the file on disk is whole XML holding the titles added since it opened
// (as xmllint reads it), and no temporary is left beside it. A read-only
// construction's file is not written.
TEST_F(RepraWindow, CtrlSSavesTheDataTree) {
  ASSERT_NE(nullptr, Open());
  Click("plan");
  // The XPath counts 資料情報 elements at any depth; that is the element a title of the plan binder is
  // stored under. The lambda lets the shared check create the source files it adds.
  kittest::ExpectCtrlSSavesTheDataTree({Tree(), m_frame, m_doc.get(), m_hook.get(), Con() + "/Dlv00001.dlv",
                                        u8"count(//資料情報)", "REPRA",
                                        [&](const char* name) { return Src(name); }});
  Close();
}

// Files dropped from the shell: a move adds nothing, a copy adds them at
// the drop point, and a path too long for the item records is named and
// left out while the others are added.
TEST_F(RepraWindow, DroppedFilesBecomeItemsOfTheList) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  auto* pView = dynamic_cast<CDataListViewRepra*>(m_frame->GetDataListView("meet"));
  ASSERT_NE(nullptr, pView);
  CStringArray paths;
  paths.Add(Win(Src("one.pdf")));
  paths.Add(Win(Src("two.pdf")));
  kittest::ShellDrop drop(pView, paths);
  // Drop returns true for the move as well as for the copy, so its result does not tell whether
  // anything was added. The record counts after each drop do.
  EXPECT_TRUE(drop.Drop(DROPEFFECT_MOVE));
  EXPECT_EQ(0, Binder("meet")->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
  EXPECT_TRUE(drop.Drop(DROPEFFECT_COPY));
  EXPECT_EQ(2, Binder("meet")->GetChildCntAtt(CString("item_type"), CString("hyoudai"))) << Messages();
  EXPECT_EQ(2, pView->GetListCtrl()->GetItemCount());
  EXPECT_EQ("打合せ簿 [2]", ItemText("meet"));

  CStringArray longPaths;
  // The folder name of 250 characters is within the 255 a Linux file name may have, so the file
  // can really be created. With "/x.pdf" it makes 256 characters, and the folders in front of it
  // make the full path longer still.
  std::string deep = Src(std::string(250, 'd') + "/x.pdf");
  longPaths.Add(Win(deep));
  longPaths.Add(Win(Src("three.pdf")));
  kittest::ShellDrop more(pView, longPaths);
  EXPECT_TRUE(more.Drop(DROPEFFECT_COPY));
  // Two records from the first copy plus three.pdf make three; x.pdf adds none, but its name has
  // to appear in a message.
  EXPECT_EQ(3, Binder("meet")->GetChildCntAtt(CString("item_type"), CString("hyoudai"))) << Messages();
  EXPECT_NE(std::string::npos, Messages().find("x.pdf")) << Messages();
}

// The add-file dialog's folder: the general one while the per-binder option
// is off, else the binder's own.
TEST_F(RepraWindow, AddFileFolderFollowsTheBinderWhenAsked) {
  ASSERT_NE(nullptr, Open());
  COptionRepra& option = repra::Options();
  option.m_strAddPath = "C:\\general";
  option.m_strDrawfPath = "C:\\drawf";
  option.m_strSalvagePath = "C:\\salvage";
  // The plan binder's own folder is left unset. Its empty result shows that with the switch on
  // there is no falling back to the general folder.
  const std::pair<const char*, const char*> cases[] = {{"drawingf", "C:\\drawf"}, {"salvage", "C:\\salvage"},
                                                       {"plan", ""}};
  for (const auto& c : cases) {
    Click(c.first);
    option.m_bEnablePath = FALSE;
    EXPECT_EQ("C:\\general", S(m_frame->GetFileAddDlgOpenPath())) << c.first;
    option.m_bEnablePath = TRUE;
    EXPECT_EQ(c.second, S(m_frame->GetFileAddDlgOpenPath())) << c.first;
  }
  EXPECT_EQ(0, m_frame->EnableDrawFileCheck());
}

// The options command: the file-place page lists the ten binders; folders
// chosen there and the per-binder switch reach the options only through
// OK, and the option file written afterwards reads back the same.
TEST_F(RepraWindow, OptionDialogStoresFileLocationsOnlyOnOk) {
  ASSERT_NE(nullptr, Open());
  std::string folder = m_dir + "/drawf";
  fs::create_directories(folder);
  std::vector<std::string> lines;
  // Runs while the settings dialog is open and does everything but leave it; the two handlers
  // below differ only in the button they press. If the page is not found it returns early with the
  // list still empty, and the comparison with the binder names fails.
  auto edit = [&](CDialog* dlg) {
    auto* sd = static_cast<CSettingsDialog*>(dlg);
    CWnd* place = nullptr;
    for (int i = 0; i < sd->GetPageCount(); ++i)
      if (sd->GetPage(i)->csCaption == "ファイルの場所設定") {
        sd->ShowPage(sd->GetPage(i), SW_SHOW);
        place = sd->GetPage(i)->pWnd;
      }
    if (!place) return;
    auto* list = static_cast<CListBox*>(place->GetDlgItem(CFilePlcOp::IDC_LIST));
    lines.clear();
    for (int i = 0; i < list->GetCount(); ++i) {
      CString s;
      list->GetText(i, s);
      lines.push_back(S(s));
    }
    auto* check = static_cast<CButton*>(place->GetDlgItem(CFilePlcOp::IDC_ENABLE));
    check->SetCheck(BST_CHECKED);
    // SetCheck and SetCurSel change a control without notifying its parent, as in Win32. The
    // WM_COMMAND messages a user's click would cause are therefore sent by hand, here for the
    // check box and below for the list.
    place->SendMessage(WM_COMMAND, MAKEWPARAM(CFilePlcOp::IDC_ENABLE, BN_CLICKED),
                       reinterpret_cast<LPARAM>(check->GetSafeHwnd()));
    // The index counts from zero, so 7 is the eighth binder, 完成図. The folder chosen next must
    // therefore end up in m_strDrawfPath and leave m_strPlanPath empty.
    list->SetCurSel(7);
    place->SendMessage(WM_COMMAND, MAKEWPARAM(CFilePlcOp::IDC_LIST, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    AfxTestHook::Current()->AnswerFolderDialog(TRUE, Win(folder));
    AfxTestHook::Click(place, CFilePlcOp::IDC_BROWSE);
  };
  COptionRepra& option = repra::Options();
  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    edit(dlg);
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  Command(32788);
  const std::vector<std::string> binders = {"施工計画書",     "工程表", "打合せ簿",         "機材関係資料", "施工関係資料",
                                            "検査関係資料", "発生材関係資料", "完成図", "保全に関する資料", "その他資料"};
  EXPECT_EQ(binders, lines) << Messages();
  EXPECT_FALSE(option.m_bEnablePath);
  EXPECT_TRUE(option.m_strDrawfPath.IsEmpty());

  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    edit(dlg);
    return AfxTestHook::Click(dlg, IDOK);
  });
  Command(32788);
  EXPECT_TRUE(option.m_bEnablePath);
  EXPECT_EQ(folder, win::ToLinuxPath(static_cast<LPCTSTR>(option.m_strDrawfPath)));
  EXPECT_TRUE(option.m_strPlanPath.IsEmpty());

  std::string file = m_dir + "/data/dlvsetting/repra_option.xml";
  ASSERT_EQ(1, option.SaveOption(Win(file)));
  // A fresh object is loaded, so the values compared come from the file and not from the shared
  // options. Comparing OptionText() on both sides also covers settings that are not named here.
  COptionRepra back;
  ASSERT_EQ(1, back.LoadOption(Win(file)));
  EXPECT_TRUE(back.m_bEnablePath);
  EXPECT_EQ(S(option.m_strDrawfPath), S(back.m_strDrawfPath));
  EXPECT_EQ(S(option.OptionText()), S(back.OptionText()));
}

// ---- The input pane of the document binders and the default-values page ----------------

namespace {

QWidget* Widget(CWnd* pWnd) { return static_cast<QWidget*>(AfxGetQWidget(pWnd->GetSafeHwnd())); }
// sendEvent delivers straight to the widget and returns when it has been handled, so the widget
// needs no focus and the events can live on the stack. For a typed character it is the text, not
// the key code, that an edit field inserts.
void Key(QWidget* q, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(q, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(q, &release);
}
// Clicks into the field, replaces its text by typing and leaves it with a
// click into the next field.
void TypeInto(CWnd* pField, const char* pszAscii, CWnd* pNext) {
  QTest::mouseClick(Widget(pField), Qt::LeftButton);
  // End followed by Shift+Home selects the whole text, and the first character typed replaces it.
  // An empty string types nothing and so leaves the old text in place. The click into pNext takes
  // the focus away, which is when page 1 writes the value to the record.
  Key(Widget(pField), Qt::Key_End);
  Key(Widget(pField), Qt::Key_Home, Qt::ShiftModifier);
  for (QChar c : QString::fromLatin1(pszAscii)) Key(Widget(pField), Qt::Key_unknown, Qt::NoModifier, QString(c));
  QTest::mouseClick(Widget(pNext), Qt::LeftButton);
  Pump();
}
// Picks an entry of a drop-down list from the keyboard.
void Choose(CComboBox& box, const char* pszText) {
  int n = box.FindStringExact(-1, pszText);
  ASSERT_NE(CB_ERR, n) << pszText;
  // Home goes to the first entry and each Down one further, so the entry at index 2 takes Home and
  // two Downs. Unlike SetCurSel, key input makes the box report the change as it does for a user.
  // The assertion above leaves only this function when the entry is missing.
  Key(Widget(&box), Qt::Key_Home);
  for (int i = 0; i < n; ++i) Key(Widget(&box), Qt::Key_Down);
  Pump();
}
std::string Text(CWnd* pWnd) {
  CString s;
  pWnd->GetWindowText(s);
  return S(s);
}
std::string Selected(CComboBox& box) {
  CString s;
  // With nothing selected the index is CB_ERR, which must not be passed to GetLBText; the result
  // is then an empty string.
  if (box.GetCurSel() != CB_ERR) box.GetLBText(box.GetCurSel(), s);
  return S(s);
}
std::vector<std::string> Entries(CComboBox& box) {
  std::vector<std::string> out;
  for (int i = 0; i < box.GetCount(); ++i) {
    CString s;
    box.GetLBText(i, s);
    out.push_back(S(s));
  }
  return out;
}
// A field of a document record by its path below the record.
CNodeOb* Field(CNodeOb* pRecord, const char* pszPath) {
  // The path begins with the name of the record itself, since the nodes AddRecords returns are the
  // 資料情報 elements. Records of the drawing binder are 図面情報 and cannot be reached this way.
  return pRecord->GetChildByPath(CString("資料情報\\") + pszPath);
}
std::string NodeText(CNodeOb* pRecord, const char* pszPath) {
  CString s;
  // A field that does not exist and a field without text both give an empty string.
  if (CNodeOb* p = Field(pRecord, pszPath)) p->GetChildText(&s);
  return S(s);
}
void SetNodeText(CNodeOb* pNode, const char* pszText) {
  // Text is held as a child node, so the old children go first and the new text replaces the old
  // instead of standing beside it. This changes the tree without telling the views; tests select
  // the row or the binder again to have the new value shown. The node must not be null.
  pNode->DelAllChild(1);
  pNode->AddChild(CString(pszText), static_cast<UINT>(CNodeOb::NODE_TEXT));
}

}  // namespace

class RepraPanes : public RepraWindow {
 protected:
  void SetUp() override {
    RepraWindow::SetUp();
    // The pane classes are set for the whole process and must be in place before a test opens its
    // window. With them the binders get the document input view, and the options command opens a
    // dialog with the default-values page alone.
    repra::SetPaneClasses({repra::CommonViewClass, nullptr,
                           [](CWnd* pParent) { repra::RunOptionDialog(pParent, {repra::CommonDefaultsPage()}); }});
  }
  void TearDown() override {
    // The base class closes the window before the classes are withdrawn. They are withdrawn so
    // that later RepraWindow tests find the options dialog with the file-place page again.
    RepraWindow::TearDown();
    repra::SetPaneClasses({nullptr, nullptr, nullptr});
  }

  // The binder's records after adding files through the title-add command.
  std::vector<CNodeOb*> AddRecords(const char* kind, int nCount) {
    Click(kind);
    AfxFileAnswer answer;
    for (int i = 0; i < nCount; ++i) answer.paths.push_back(Src("doc" + std::to_string(i) + ".pdf"));
    m_hook->AnswerFileDialog(answer);
    Command(32773);
    CNodeList items(0);
    // Collects every 資料情報 record of the binder, including any that were there before the call. The
    // pointers lead into the document's tree and are good only while that tree exists.
    Binder(kind)->GetChildNodes("資料情報", &items);
    std::vector<CNodeOb*> out;
    for (int i = 0; i < items.GetCount(); ++i) out.push_back(items.GetObjectA(i));
    return out;
  }
  void ClickRow(const char* kind, int nRow, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    CListCtrl* pList = m_frame->GetDataListView(kind)->GetListCtrl();
    CRect rc;
    pList->GetItemRect(nRow, &rc, LVIR_BOUNDS);
    auto* qt = static_cast<QAbstractItemView*>(AfxGetQWidget(pList->GetSafeHwnd()));
    // A Qt item view takes mouse input on its viewport, which lies below the header. The row
    // rectangle is in the coordinates of the whole list, so the point is mapped first; otherwise
    // the click would land too low. Ten pixels from the left edge falls near the start of the row.
    QTest::mouseClick(qt->viewport(), Qt::LeftButton, mods,
                      qt->viewport()->mapFrom(qt, QPoint(rc.left + 10, rc.CenterPoint().y)));
    Pump();
  }
  CCommonView* View(const char* kind) { return dynamic_cast<CCommonView*>(m_frame->GetInputView(kind)); }
};

// Selecting a document shows its record on the three pages: the classes,
// texts and date of page 1, the explanation and the reserve fields.
TEST_F(RepraPanes, SelectingADocumentShowsItsRecordOnThePages) {
  // Both options are set before the records are added, because a new record takes its default
  // classes then. The test writes no small class itself, yet page 1 must show 総合施工計画書.
  repra::Options().m_bEnableDefData = TRUE;
  repra::Options().m_strPlanSmall = "総合施工計画書";
  ASSERT_NE(nullptr, Open());
  std::vector<CNodeOb*> records = AddRecords("plan", 2);
  ASSERT_EQ(2u, records.size()) << Messages();
  CNodeOb* pRecord = records[1];
  SetNodeText(Field(pRecord, "資料名称"), "Outline plan");
  SetNodeText(Field(pRecord, "資料副題"), "Phase 2");
  SetNodeText(Field(pRecord, "資料ファイル作成ソフトウェア名"), "Writer 7");
  SetNodeText(Field(pRecord, "資料作成日"), "2024-05-17");
  SetNodeText(Field(pRecord, "その他\\受注者説明文"), "Checked on site");
  CNodeList spares(0);
  pRecord->GetChildNodesByPath(CString("資料情報\\その他\\予備"), &spares);
  ASSERT_EQ(3, spares.GetCount());
  // The three reserve fields share one element name and are told apart by position alone. Index 1
  // must appear in m_edtReserve2, while m_edtReserve1 stays empty.
  SetNodeText(spares.GetObjectA(1), "Second spare");

  // Going by way of row 0 makes the click on row 1 a real change of selection, whichever row the
  // add command left selected, so the pages are filled after the direct edits above.
  ClickRow("plan", 0);
  ClickRow("plan", 1);
  CCommonView* pView = View("plan");
  ASSERT_NE(nullptr, pView) << "the binder's input view is not the document view";
  EXPECT_EQ(pRecord, pView->GetCurrentNode());
  CCommonSheet* pSheet = pView->GetSheet();
  ASSERT_TRUE(Shown(pSheet));

  const char* captions[] = {"資料情報", "受注者説明文", "予備"};
  CTabCtrl* pTab = pSheet->GetTabControl();
  ASSERT_EQ(3, pTab->GetItemCount());
  for (int i = 0; i < 3; ++i) {
    char buf[64] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    pTab->GetItem(i, &item);
    EXPECT_STREQ(captions[i], buf);
  }

  CRepraPage1& page = pSheet->m_page1;
  EXPECT_EQ("施工計画書", Selected(page.m_cmbBigGroup));
  EXPECT_EQ("総合施工計画書", Selected(page.m_cmbSmallGroup));
  EXPECT_TRUE(Shown(&page.m_cmbSmallGroup));
  EXPECT_FALSE(Shown(&page.m_edtSmallGroup));
  EXPECT_EQ("Outline plan", Text(&page.m_edtName));
  EXPECT_EQ("Phase 2", Text(&page.m_edtSecondName));
  EXPECT_EQ("Writer 7", Text(&page.m_edtSoftName));
  SYSTEMTIME st{};
  ASSERT_EQ(static_cast<DWORD>(GDT_VALID), page.m_dtcMakeDate.GetTime(&st));
  EXPECT_EQ(2024, st.wYear);
  EXPECT_EQ(5, st.wMonth);
  EXPECT_EQ(17, st.wDay);
  EXPECT_EQ("Checked on site", Text(&pSheet->m_page2.m_edtReceiveNote));
  EXPECT_EQ("", Text(&pSheet->m_page3.m_edtReserve1));
  EXPECT_EQ("Second spare", Text(&pSheet->m_page3.m_edtReserve2));

  // A data path brings its page forward; the reserve fields are not searched.
  pSheet->SelectEditCtrl("資料情報\\その他\\受注者説明文", 0);
  EXPECT_EQ(1, pSheet->GetActiveIndex());
  // The reserve fields are on the page with index 2, so staying at index 1 shows that the path was
  // ignored.
  pSheet->SelectEditCtrl("資料情報\\その他\\予備", 2);
  EXPECT_EQ(1, pSheet->GetActiveIndex());
  pSheet->SelectEditCtrl("資料情報\\資料副題", 0);
  EXPECT_EQ(0, pSheet->GetActiveIndex());

  // The construction's read-only state reaches every page and goes again.
  for (int bReadOnly : {1, 0}) {
    m_doc->ReadOnlyCon(bReadOnly);
    Pump();
    EXPECT_EQ(bReadOnly != 0, (page.m_edtName.GetStyle() & ES_READONLY) != 0);
    EXPECT_EQ(bReadOnly == 0, page.m_cmbSmallGroup.IsWindowEnabled() != FALSE);
    EXPECT_EQ(bReadOnly != 0, (pSheet->m_page2.m_edtReceiveNote.GetStyle() & ES_READONLY) != 0);
    EXPECT_EQ(bReadOnly != 0, (pSheet->m_page3.m_edtReserve3.GetStyle() & ES_READONLY) != 0);
  }
}

// What is typed into page 1 goes into the record as the field is left, and
// the saved construction reads it back.
TEST_F(RepraPanes, TypedValuesAreSavedWithTheConstruction) {
  ASSERT_NE(nullptr, Open());
  std::vector<CNodeOb*> records = AddRecords("meet", 1);
  ASSERT_EQ(1u, records.size()) << Messages();
  ClickRow("meet", 0);
  CCommonView* pView = View("meet");
  ASSERT_NE(nullptr, pView);
  CRepraPage1& page = pView->GetSheet()->m_page1;
  TypeInto(&page.m_edtName, "Site meeting 3", &page.m_edtSecondName);
  TypeInto(&page.m_edtSecondName, "Week 12", &page.m_edtSoftName);
  EXPECT_EQ("Site meeting 3", NodeText(records[0], "資料名称"));
  EXPECT_EQ("Week 12", NodeText(records[0], "資料副題"));

  m_doc->OnFileSave();
  Pump();
  Close();
  // A second document without a window reads the file anew, so the names found can only have come
  // from disk. It lives on the stack, which is why auto-delete must be off here too.
  CRepraDoc reopened;
  reopened.m_bAutoDelete = FALSE;
  reopened.SetHostValues(m_host);
  ASSERT_TRUE(reopened.OnOpenDocument(m_host.dlvFilePath));
  CNodeList items(0);
  reopened.GetTreeData()
      ->GetChildByPath(CString("dlvdata\\完成図書データ\\") + repra::FindKind("meet")->element)
      ->GetChildNodes("資料情報", &items);
  ASSERT_EQ(1, items.GetCount());
  EXPECT_EQ("Site meeting 3", NodeText(items.GetObjectA(0), "資料名称"));
  EXPECT_EQ("Week 12", NodeText(items.GetObjectA(0), "資料副題"));
}

// The closing document's history hint stores what page 1 holds even after
// a second selected row has made the view forget its record.
TEST_F(RepraPanes, HistoryIsStoredOnCloseWithoutASelectedRecord) {
  const char* pszModules = std::getenv("D02_MODULES_DIR");
  ASSERT_NE(nullptr, pszModules) << "the installed lists are not given to the test";
  // The list has to lie in the settings folder before Open(), under the name with the repra_
  // prefix. copy_file throws if the installed list is missing, which fails the test.
  fs::copy_file(std::string(pszModules) + "/Repra/history.xml", m_dir + "/data/dlvsetting/repra_history.xml",
                fs::copy_options::overwrite_existing);
  ASSERT_NE(nullptr, Open());
  std::vector<CNodeOb*> records = AddRecords("meet", 2);
  ASSERT_EQ(2u, records.size()) << Messages();
  ClickRow("meet", 0);
  CCommonView* pView = View("meet");
  ASSERT_NE(nullptr, pView);
  CRepraPage1& page = pView->GetSheet()->m_page1;
  TypeInto(&page.m_edtName, "Weekly review", &page.m_edtSecondName);
  ClickRow("meet", 1, Qt::ControlModifier);
  ASSERT_EQ(nullptr, pView->GetCurrentNode()) << "two selected rows leave the view without a record";
  // The hint is sent by hand instead of closing the window, so that the document's history tree is
  // still there to be searched.
  m_doc->UpdateAllViews(nullptr, 1326);
  CNodeOb* pHistory = m_doc->GetHistoryData("meet");
  ASSERT_NE(nullptr, pHistory) << "the module's history list";
  // Searches the whole subtree for the name, either as a name attribute or as text, so the test
  // does not depend on where the history keeps it. The type is spelled out as std::function
  // because a lambda declared with auto could not call itself.
  std::function<bool(CNodeOb*)> holds = [&](CNodeOb* p) {
    CString s;
    if (p->GetAttValue(CString("name"), &s) && s == "Weekly review") return true;
    if (p->GetChildText(&s) && s == "Weekly review") return true;
    for (int i = 0; i < p->GetChildCnt(); ++i)
      if (holds(p->GetChild(i))) return true;
    return false;
  };
  EXPECT_TRUE(holds(pHistory)) << "the typed name is in the history";
}

// On the other documents the small classes follow the large class; その他の
// 資料 takes a typed small class, which the record keeps and shows again.
TEST_F(RepraPanes, OtherDocumentsSmallClassesFollowTheLargeClass) {
  ASSERT_NE(nullptr, Open());
  std::vector<CNodeOb*> records = AddRecords("othrs", 2);
  ASSERT_EQ(2u, records.size()) << Messages();
  ClickRow("othrs", 0);
  CCommonView* pView = View("othrs");
  ASSERT_NE(nullptr, pView);
  CRepraPage1& page = pView->GetSheet()->m_page1;
  struct Case {
    const char* big;
    std::vector<std::string> small;  // empty: the typed small class
  };
  // The order goes from a list to the typed field and back to a list, so both changes of control
  // are exercised.
  const Case cases[] = {
      {"工期変更", {"変更工程表", "変更理由書", "工期算出根拠"}},
      {"その他の資料", {}},
      {"完成写真", {"完成写真"}},
  };
  for (const Case& c : cases) {
    Choose(page.m_cmbBigGroup, c.big);
    EXPECT_EQ(c.big, NodeText(records[0], "資料大分類"));
    bool bFree = c.small.empty();
    EXPECT_EQ(bFree, Shown(&page.m_edtSmallGroup)) << c.big;
    EXPECT_EQ(!bFree, Shown(&page.m_cmbSmallGroup)) << c.big;
    if (!bFree) EXPECT_EQ(c.small, Entries(page.m_cmbSmallGroup)) << c.big;
    else EXPECT_EQ("", Text(&page.m_edtSmallGroup));
  }

  // The loop ended on 完成写真, so the class with the typed field has to be chosen again.
  Choose(page.m_cmbBigGroup, "その他の資料");
  TypeInto(&page.m_edtSmallGroup, "Survey memo", &page.m_edtName);
  EXPECT_EQ("Survey memo", NodeText(records[0], "資料小分類"));
  // Leaving the record and coming back fills the page from the record again. The last check makes
  // sure that showing the typed class did not overwrite it.
  ClickRow("othrs", 1);
  ClickRow("othrs", 0);
  EXPECT_TRUE(Shown(&page.m_edtSmallGroup));
  EXPECT_EQ("Survey memo", Text(&page.m_edtSmallGroup));
  EXPECT_EQ("Survey memo", NodeText(records[0], "資料小分類"));
}

// The default-values page: the lists come from the control definitions, the
// other documents' small classes follow the chosen large class, Cancel
// stores nothing, and a stored value the list lacks is shown and kept.
TEST_F(RepraPanes, DefaultValuesPageStoresOnOkAndKeepsUnlistedValues) {
  COptionRepra& option = repra::Options();
  option.m_bEnableDefData = TRUE;
  option.m_strPlanSmall = "工種別施工計画書";
  option.m_strMeetSmall = "Weekly notes";  // not one of the list's entries
  option.m_strOthrsBigGroup = "工期変更";
  option.m_strOthrsSmall = "変更理由書";
  ASSERT_NE(nullptr, Open());
  // The page's controls exist only while the dialog is open, so the lambda copies what they show
  // into these variables and the checks follow once the command has returned.
  std::vector<std::string> planEntries, othrsSmall, othrsSmallAfter;
  std::string meetShown, othrsSmallShown, othrsSmallAfterShown;
  auto edit = [&](CDialog* dlg) {
    auto* sd = static_cast<CSettingsDialog*>(dlg);
    CWnd* pPage = nullptr;
    for (int i = 0; i < sd->GetPageCount(); ++i)
      if (sd->GetPage(i)->csCaption == "既定値の設定") {
        sd->ShowPage(sd->GetPage(i), SW_SHOW);
        pPage = sd->GetPage(i)->pWnd;
      }
    if (!pPage) return;
    auto list = [&](int id) -> CComboBox& { return *static_cast<CComboBox*>(pPage->GetDlgItem(id)); };
    planEntries = Entries(list(CRepraDefOp::IDC_PLAN));
    // The boxes' ids follow the order of the binders: plan, schedule, meet, so the meeting binder
    // is two after IDC_PLAN.
    meetShown = Selected(list(CRepraDefOp::IDC_PLAN + 2));
    othrsSmall = Entries(list(CRepraDefOp::IDC_OTHRS_SMALL));
    othrsSmallShown = Selected(list(CRepraDefOp::IDC_OTHRS_SMALL));
    Choose(list(CRepraDefOp::IDC_OTHRS_BIG), "工事実績情報");
    othrsSmallAfter = Entries(list(CRepraDefOp::IDC_OTHRS_SMALL));
    // The old choice 変更理由書 does not belong to 工事実績情報, so after the refill nothing is selected. OK
    // then stores an empty small class, not the old one.
    othrsSmallAfterShown = Selected(list(CRepraDefOp::IDC_OTHRS_SMALL));
    Choose(list(CRepraDefOp::IDC_PLAN), "総合施工計画書");
  };
  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    edit(dlg);
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  Command(32788);
  EXPECT_EQ((std::vector<std::string>{"総合施工計画書", "工種別施工計画書"}), planEntries) << Messages();
  EXPECT_EQ("Weekly notes", meetShown);
  EXPECT_EQ((std::vector<std::string>{"変更工程表", "変更理由書", "工期算出根拠"}), othrsSmall);
  EXPECT_EQ("変更理由書", othrsSmallShown);
  EXPECT_EQ((std::vector<std::string>{"工事実績情報登録内容", "工事実績情報受領書の写し"}), othrsSmallAfter);
  EXPECT_EQ("", othrsSmallAfterShown);
  EXPECT_EQ("工種別施工計画書", S(option.m_strPlanSmall));
  EXPECT_EQ("工期変更", S(option.m_strOthrsBigGroup));
  EXPECT_EQ("変更理由書", S(option.m_strOthrsSmall));

  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    edit(dlg);
    return AfxTestHook::Click(dlg, IDOK);
  });
  Command(32788);
  EXPECT_EQ("総合施工計画書", S(option.m_strPlanSmall));
  EXPECT_EQ("Weekly notes", S(option.m_strMeetSmall));
  EXPECT_EQ("工事実績情報", S(option.m_strOthrsBigGroup));
  EXPECT_EQ("", S(option.m_strOthrsSmall));
  EXPECT_TRUE(option.m_bEnableDefData);

  std::string file = m_dir + "/data/dlvsetting/repra_option.xml";
  ASSERT_EQ(1, option.SaveOption(Win(file)));
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Looking at the raw bytes shows that the unlisted value is in the file itself. The reload below
  // adds that an empty small class comes back empty.
  EXPECT_NE(std::string::npos, bytes.find("Weekly notes")) << bytes;
  COptionRepra back;
  ASSERT_EQ(1, back.LoadOption(Win(file)));
  EXPECT_EQ("Weekly notes", S(back.m_strMeetSmall));
  EXPECT_EQ("総合施工計画書", S(back.m_strPlanSmall));
  EXPECT_EQ("", S(back.m_strOthrsSmall));
}

// Each cell of the list shows its own record's value under its own heading,
// for two records whose fields all differ. A field of the clicked record
// explains itself in the assist pane.
TEST_F(RepraPanes, ListCellsShowEachRecordsValues) {
  ASSERT_NE(nullptr, Open());
  std::vector<CNodeOb*> records = AddRecords("process", 2);
  ASSERT_EQ(2u, records.size()) << Messages();
  // The two rows differ in every column, so a value shown in the wrong row or under the wrong
  // heading cannot pass unnoticed.
  const char* values[2][3] = {{"Pour plan", "躯体", "2024-05-11"}, {"Finish plan", "仕上", "2024-05-12"}};
  for (int i = 0; i < 2; ++i) {
    SetNodeText(Field(records[i], "資料名称"), values[i][0]);
    SetNodeText(Field(records[i], "資料小分類"), values[i][1]);
    SetNodeText(Field(records[i], "資料作成日"), values[i][2]);
  }
  // Going to another binder and back has the list shown anew after the records were changed
  // directly in the tree.
  Click("plan");
  Click("process");
  CDataListViewBase* pView = m_frame->GetDataListView("process");
  CListCtrl* pList = pView->GetListCtrl();
  ASSERT_EQ(2, pList->GetItemCount());
  WaitForFilledRows(pList);
  EXPECT_EQ((std::vector<std::string>{"No", "資料名称", "資料小分類", "資料作成日", "ファイル名"}), ListTextsOnScreen(pList, -1));
  EXPECT_EQ((std::vector<std::string>{"1", "Pour plan", "躯体", "2024-05-11", "doc0.pdf"}), ListTextsOnScreen(pList, 0));
  EXPECT_EQ((std::vector<std::string>{"2", "Finish plan", "仕上", "2024-05-12", "doc1.pdf"}), ListTextsOnScreen(pList, 1));
  ClickRow("process", 1);
  ASSERT_NE(nullptr, View("process"));
  CWnd* pName = &View("process")->GetSheet()->m_page1.m_edtName;
  // A Qt widget receives the focus only in the active window, so the frame is activated first. The
  // assist text then follows the focused field.
  m_frame->SetActiveWindow();
  pName->SetFocus();
  Pump();
  std::string assist = S(m_frame->GetAssistView()->GetText());
  EXPECT_NE(std::string::npos, assist.find("項目名 : 資料名称")) << assist;
  EXPECT_NE(std::string::npos, assist.find("重要度 : 必須")) << assist;
  EXPECT_NE(std::string::npos, assist.find("備考 : 資料の名称を記入する。")) << assist;
}
