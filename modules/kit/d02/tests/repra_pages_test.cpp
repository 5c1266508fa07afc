// The building repair works' completed-drawing pages and original-file
// pages inside the module's window: the drawing sheet shows and edits the
// selected drawing, the floor dialog changes the drawing only on OK, and
// the original-file list lists, reorders and takes dropped files.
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

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <edelres/EdelResId.h>

#include "D02Module.h"
#include "D02RepraDoc.h"
#include "D02RepraDrawf.h"
#include "D02RepraFrame.h"
#include "D02RepraIO.h"
#include "D02RepraOrgFilePages.h"
#include "DataListViewBase.h"
#include "DocUtil.h"
#include "DragDropPayload.h"
#include "FilePage.h"
#include "KitTestSupport.h"
#include "KitWindowTest.h"
#include "MainFrameBase.h"
#include "ModuleKit.h"
#include "NodeOb.h"
#include "RegLayout.h"
#include "TestDataSource.h"
#include "widgets/SettingsDialog.h"

namespace fs = std::filesystem;
using kittest::Pump;
using kittest::Win;
using kittest::WriteBytes;

namespace {

// The tests compare std::string, so that a failed EXPECT_EQ prints readable text and string
// literals work as expected values.
std::string S(const CString& s) { return std::string(static_cast<LPCTSTR>(s)); }
// A null window gives the empty string, so a missing control shows up as a text mismatch where
// some text is expected, not as a crash.
std::string Text(CWnd* w) {
  CString s;
  if (w) w->GetWindowText(s);
  return S(s);
}
std::vector<std::string> Strings(const std::vector<CString>& v) {
  std::vector<std::string> out;
  for (const CString& s : v) out.push_back(S(s));
  return out;
}

QWidget* Q(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }
// The key events go straight to the control's Qt widget and are handled before sendEvent returns.
// The key code is Key_unknown, so the widget has to take the character from the event's text. Each
// byte becomes one QChar, which is why the argument must be plain ASCII.
void Type(CWnd* w, const char* ascii) {
  for (const char* c = ascii; *c; ++c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(*c)));
    QCoreApplication::sendEvent(Q(w), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(QChar(*c)));
    QCoreApplication::sendEvent(Q(w), &release);
  }
}
// GetItemRect answers in the coordinates of the list control, while the mouse event needs those of
// its viewport, which can be offset within the control, for example by a header. Hence mapFrom.
// The point lies 10 pixels in from the row's left edge at half its height. The modifiers let a
// test extend a selection, as a Ctrl click does.
void ClickRow(CListCtrl* pList, int nRow, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  CRect rc;
  pList->GetItemRect(nRow, &rc, LVIR_BOUNDS);
  auto* qt = static_cast<QAbstractItemView*>(AfxGetQWidget(pList->GetSafeHwnd()));
  QTest::mouseClick(qt->viewport(), Qt::LeftButton, mods,
                    qt->viewport()->mapFrom(qt, QPoint(rc.left + 10, rc.CenterPoint().y)));
  Pump();
}
// The texts come in the order the rows are displayed, so a result checks the row order as well as
// the contents.
std::vector<std::string> Column(CListCtrl* pList, int nCol) {
  std::vector<std::string> out;
  for (int i = 0; i < pList->GetItemCount(); ++i) out.push_back(S(pList->GetItemText(i, nCol)));
  return out;
}

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("RepraPagesTest") {}
};
// MFC needs one global application object; SetUp reaches it through AfxGetApp.
CTestApp theApp;

// Used for its address alone, which g_desc carries.
int g_anchor;
CRuntimeClass* NoClass() { return nullptr; }
// Filled as a side effect of initialising g_defCount. The array has room for ten kinds, so it must
// grow if repra::Kinds ever reports more.
modkit::BinderDef g_defs[10];
// The order of these globals matters. Within one source file they are initialised from top to
// bottom, so g_defs is filled and the count is known by the time g_desc copies the count.
int g_defCount = [] {
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i) g_defs[i] = {kinds[i].element, kinds[i].dataName, nullptr};
  return n;
}();
// Describes the module to repra::EmptyTree. The three class getters return null because the
// fixture creates the document and frame itself.
const modkit::ModuleDesc g_desc = {"REPRA", "repra", "Repra.dll", d02::kNewDlvVersion, NoClass, NoClass, NoClass,
                                   g_defs, g_defCount, modkit::NewWriter<COutXmlRepra>,
                                   modkit::LoadCheckTree<COutXmlRepra>, modkit::NewImporter<CInXmlTreeRepra>,
                                   &g_anchor};

// Gives each test a data folder of its own and one open module window. A test calls Open first,
// then OneDrawing, which sets m_item; AddOriginals and OrgNumbers work on that drawing and must
// come after it.
class RepraPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    AfxGetApp()->InitInstance();
    // The process id keeps test programs running at the same time out of each other's folders.
    // Whatever an earlier process with the same id left behind is removed before use.
    m_dir = (fs::temp_directory_path() / ("reprapages_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/dlvsetting");
    CString none = "", role = "Picture", key = "Pic", folder = Win(m_dir + "/data") + "\\";
    RegSetCurDsn(none);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    // The same folder as the registry entry above, but without the trailing backslash.
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 1;
    m_host.dlvFilePath = Win(Con() + "/Dlv00001.dlv");
    // The module is handed a pointer to the fixture's own member, so TearDown has to take it back
    // before the fixture is destroyed.
    modkit::SetHostValuesForTest(&m_host);
    // The options are one object shared by the whole process, and some tests change them. Without
    // this reset the outcome would depend on the order of the tests.
    repra::Options().SetDefaults();
    CLeftViewBase::SetInsertPause(0);
    // Must be set before Open creates the frame, since the tests expect the drawing and
    // original-file views in its panes.
    repra::SetPaneClasses({repra::DrawfViewClass, repra::OrgFileViewClass, nullptr});
    m_hook.reset(new AfxTestHook);
  }
  // Undoes SetUp with the window first: the frame closes while the hook, the pane classes, the
  // host values and the files are still there for it to use. The folder goes last.
  void TearDown() override {
    Close();
    m_hook.reset();
    repra::SetPaneClasses({nullptr, nullptr, nullptr});
    modkit::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  std::string Con() { return m_dir + "/data/documents/Dlv00001"; }
  // Writes a small file and returns its Linux path; callers wrap it in Win where the module
  // expects a Windows path. The content is the same PDF header whatever the extension, so a
  // "drawing" here is a drawing by name alone.
  std::string Src(const std::string& name) {
    std::string p = m_dir + "/src/" + name;
    WriteBytes(p, "%PDF-1.4\n");
    return p;
  }

  // Writes an empty construction to disk and lets the document load it from there, so the tests
  // work on a tree that has passed through conversion, writing and reading. Returns null when the
  // file can't be written or opened, which the tests check before anything else.
  CMainFrameRepra* Open() {
    fs::create_directories(Con());
    CNodeOb* pTree = repra::EmptyTree(g_desc);
    bool written = CFileConvertRepra(pTree, m_host.dataPath, 1, m_host.dlvFilePath).ConvertAndWrite();
    delete pTree;
    if (!written) return nullptr;
    m_doc.reset(new CRepraDoc);
    // The unique_ptr owns the document. With auto-delete left on, MFC would delete it as its last
    // view closes and the pointer would free it a second time.
    m_doc->m_bAutoDelete = FALSE;
    m_doc->SetHostValues(m_host);
    if (!m_doc->OnOpenDocument(m_host.dlvFilePath)) return nullptr;
    m_frame = static_cast<CMainFrameRepra*>(kittest::OpenFrame(new CMainFrameRepra, m_doc.get()));
    return m_frame;
  }
  // Does nothing when no frame was opened, so TearDown can call it after a failed Open too.
  void Close() {
    if (!m_frame) return;
    kittest::CloseFrame(m_frame, m_doc.get());
    m_frame = nullptr;
  }

  // The kind must be one that FindKind knows, because its result is used without a null check.
  CNodeOb* Binder(const char* kind) {
    return m_doc->GetTreeData()->GetChildByPath(CString("dlvdata\\完成図書データ\\") + repra::FindKind(kind)->element);
  }
  // Selects the binder by a click in the left tree, as a user would. An ASSERT here leaves just
  // this helper; the calling test goes on, and OneDrawing then reports trouble through its null
  // result.
  void Click(const char* kind) {
    CLeftViewBase* pTree = m_frame->GetLeftViewBase();
    HTREEITEM h = pTree->SearchItem(Binder(kind), nullptr);
    ASSERT_NE(nullptr, h) << kind;
    kittest::ClickItem(pTree->GetTreeCtrl(), h);
  }
  void Command(UINT nID) { kittest::SendCommand(m_frame, nID); }
  std::string Messages() { return kittest::Messages(*m_hook); }

  // One completed drawing, selected in its list; the drawing's view.
  CDrawfView* OneDrawing() {
    Click("drawingf");
    // The answer is registered before the command is sent, because the command does not return
    // until its file dialog has been answered.
    m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("plan.pdf")}});
    Command(32773);
    CDataListViewBase* pList = m_frame->GetDataListView("drawingf");
    if (!pList || pList->GetListCtrl()->GetItemCount() != 1) return nullptr;
    // Borrowed from the document's tree and not to be deleted by the fixture.
    m_item = Binder("drawingf")->GetChild("図面情報");
    ClickRow(pList->GetListCtrl(), 0);
    auto* pView = dynamic_cast<CDrawfView*>(m_frame->GetInputView("drawingf"));
    // The view counts as ready once it has taken up the new record. Null covers both a missing
    // view and one that still shows another node, so a test can't go on with the wrong item.
    return pView && pView->GetCurrentNode() == m_item ? pView : nullptr;
  }
  COrgFilePageRepra* OrgPage(const char* kind) {
    auto* pView = dynamic_cast<COrgFileViewRepra*>(m_frame->GetOrgFileView(kind));
    return pView ? pView->GetRepraPage() : nullptr;
  }
  // Original files of the drawing, added as the add-file command adds them.
  void AddOriginals(const std::vector<std::string>& names) {
    CStringArray paths;
    for (const std::string& n : names) paths.Add(Win(Src(n)));
    m_doc->AddDrawingfOrgFiles(m_item, &paths, "drawingf", nullptr, 0, nullptr, 1);
    Pump();
  }
  // Gives "name=no" for each original file in tree order. One comparison thus checks both the
  // order of the records and the numbers stored in them.
  std::vector<std::string> OrgNumbers() {
    std::vector<std::string> out;
    CNodeList files(0);
    m_item->GetChildNodes("図面オリジナルファイル情報", &files);
    for (CNodeOb* p : files.Items()) {
      CString name, no;
      p->GetChildText(CString("図面オリジナルファイル名"), &name);
      p->GetAttValue(CString("no"), &no);
      out.push_back(S(name) + "=" + S(no));
    }
    return out;
  }

  std::string m_dir;
  modkit::HostValues m_host;
  std::unique_ptr<AfxTestHook> m_hook;
  std::unique_ptr<CRepraDoc> m_doc;
  CMainFrameRepra* m_frame = nullptr;
  CNodeOb* m_item = nullptr;
};

}  // namespace

// The drawing's page 1 shows the selected record's values; text typed into
// a field lands in the record and marks the construction changed.
TEST_F(RepraPages, DrawingPageShowsTheRecordAndTakesEdits) {
  ASSERT_NE(nullptr, Open());
  CDrawfView* pView = OneDrawing();
  ASSERT_NE(nullptr, pView) << Messages();
  m_item->SetChildText(CString("図面名称"), CString("A-101"));
  m_item->SetChildText(CString("図面尺度"), CString("1/100"));
  // The two values were written straight into the record, behind the view's back, so the view is
  // told to load the item again.
  pView->SendMessage(WM_DLV_LOADITEM, reinterpret_cast<WPARAM>(m_item));
  CDrawfSheet* pSheet = pView->GetDrawfSheet();
  ASSERT_TRUE(pSheet->IsWindowVisible());
  EXPECT_EQ("A-101", Text(&pSheet->m_page1.m_edtName));
  EXPECT_EQ("1/100", Text(&pSheet->m_page1.m_edtScale));

  // Adding the drawing may already have set the flag. Clearing it makes the check below prove that
  // the typing set it.
  m_doc->SetModifiedFlag(FALSE);
  CWnd* pName = &pSheet->m_page1.m_edtName;
  // Empties the field first, so that the typed text replaces "A-101" and is not mixed with it.
  pName->SetWindowText("");
  m_frame->SetActiveWindow();
  pName->SetFocus();
  Pump();
  Type(pName, "B-202");
  Pump();
  CString strName;
  m_item->GetChildText(CString("図面名称"), &strName);
  EXPECT_EQ("B-202", S(strName));
  EXPECT_EQ(1, m_doc->GetDocModifyFlg());
  // The sheet finds the field of a data path on pages 1 and 2 only.
  pSheet->SetActivePage(2);
  // Page index 2 is showing, and the scale field is on page 1. Finding it by its data path must
  // therefore bring the sheet back to index 0.
  pSheet->SelectEditCtrl(pSheet->m_page1.m_edtScale.GetDataPath(), 0);
  EXPECT_EQ(0, pSheet->GetActiveIndex());
}

// The floor dialog shows the drawing's floors, with what was typed on the
// page as the first; OK puts the floors entered in their place (one empty
// floor when none is), Cancel leaves the drawing as it was.
TEST_F(RepraPages, FloorDialogChangesTheDrawingOnlyOnOk) {
  ASSERT_NE(nullptr, Open());
  CDrawfView* pView = OneDrawing();
  ASSERT_NE(nullptr, pView) << Messages();
  CDrawfRepraPage1& page = pView->GetDrawfSheet()->m_page1;
  struct Case {
    const char* typed;                  // on the page before the button
    std::vector<std::string> entered;   // the dialog's five edits
    UINT button;
    std::vector<std::string> before;    // the drawing's floors
    std::vector<std::string> shown;     // what the dialog showed
    std::vector<std::string> after;
  };
  // In the first case 1F, 2F, 3F become B1, RF: the three empty edits add no floor. In the second
  // the typed GF has already replaced 1F in the record before the dialog opens, so Cancel keeps
  // GF, 2F, 3F. The third leaves one empty floor, not none. In the fourth M2 was entered in the
  // second edit and still becomes the first floor.
  const Case cases[] = {
      {"1F", {"B1", "RF", "", "", ""}, IDOK, {"1F", "2F", "3F"}, {"1F", "2F", "3F", "", ""}, {"B1", "RF"}},
      {"GF", {"X", "", "", "", ""}, IDCANCEL, {"1F", "2F", "3F"}, {"GF", "2F", "3F", "", ""}, {"GF", "2F", "3F"}},
      {"1F", {"", "", "", "", ""}, IDOK, {"1F", "2F"}, {"1F", "2F", "", "", ""}, {""}},
      {"", {"", "M2", "", "", ""}, IDOK, {"1F"}, {"", "", "", "", ""}, {"M2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + std::string(" ") + std::to_string(c.button));
    std::vector<CString> before;
    for (const std::string& s : c.before) before.push_back(s.c_str());
    repra::ReplaceChildren(m_item, "階数", before);
    // Loads the new floors into the page before the typed text goes in; otherwise the page would
    // still hold the floors of the previous case.
    page.SetData(m_item);
    page.m_edtFloor.SetWindowText(c.typed);
    std::vector<std::string> shown;
    // The handler reads each edit before overwriting it, so `shown` holds what the dialog itself
    // displayed. It runs inside the click on the floor button below, which is why the local
    // variables can be captured by reference.
    m_hook->AnswerDialog(CDrawfFloorDlg::IDD, [&](CDialog* dlg) {
      for (int i = 0; i < 5; ++i) {
        shown.push_back(AfxTestHook::GetText(dlg, CDrawfFloorDlg::IDC_FIRST + i));
        AfxTestHook::SetText(dlg, CDrawfFloorDlg::IDC_FIRST + i, c.entered[i].c_str());
      }
      return AfxTestHook::Click(dlg, c.button);
    });
    AfxTestHook::Click(&page, CDrawfRepraPage1::IDC_FLOOR_BTN);
    EXPECT_EQ(c.shown, shown);
    EXPECT_EQ(c.after, Strings(repra::ChildTexts(m_item, "階数")));
    // The page's floor field must follow the drawing's first floor after OK and after Cancel
    // alike.
    EXPECT_EQ(c.after.front(), Text(&page.m_edtFloor));
  }
  // The floors keep their place among the drawing's elements.
  EXPECT_EQ(m_item->GetChild("階数"), m_item->GetChild(2)) << S(m_item->GetChild(2)->EleName());

  // The kind dialog likewise: Cancel keeps the kinds, OK with no kind
  // chosen leaves none.
  repra::ReplaceChildren(m_item, "工事種別", {CString("K1"), CString("K2")});
  // Cancel has to come first: it needs the two kinds still in place, and OK then removes them.
  for (UINT button : {UINT(IDCANCEL), UINT(IDOK)}) {
    m_hook->AnswerDialog(CDrawfKindDlg::IDD, [&](CDialog* dlg) {
      // A selection of -1 clears the combo box, so all five boxes stand for "no kind chosen".
      for (int i = 0; i < 5; ++i) dlg->SendDlgItemMessage(CDrawfKindDlg::IDC_FIRST + i, CB_SETCURSEL, WPARAM(-1));
      return AfxTestHook::Click(dlg, button);
    });
    AfxTestHook::Click(&page, CDrawfRepraPage1::IDC_KIND_BTN);
    EXPECT_EQ(button == IDOK ? 0u : 2u, repra::ChildTexts(m_item, "工事種別").size()) << button;
  }
}

// The original-file list of a drawing: its files with the software name
// of the one selected, moves that renumber only when the order is
// confirmed, and the last row that cannot go further down.
TEST_F(RepraPages, OriginalFilesListMoveAndRenumber) {
  ASSERT_NE(nullptr, Open());
  CDrawfView* pView = OneDrawing();
  ASSERT_NE(nullptr, pView) << Messages();
  AddOriginals({"a.dwg", "b.dwg", "c.dwg"});
  CNodeList files(0);
  ASSERT_EQ(3, m_item->GetChildNodes("図面オリジナルファイル情報", &files)) << Messages();
  // Just the second file gets a software name, so the text shown after the click on row 1 proves
  // that the field follows the selected row.
  files.GetObjectA(1)->SetChildText(CString("図面オリジナルファイル作成ソフトウェア名"), CString("CadTool 9"));
  pView->SendMessage(WM_DLV_LOADITEM, reinterpret_cast<WPARAM>(m_item));
  COrgFilePageRepra* pPage = OrgPage("drawingf");
  ASSERT_NE(nullptr, pPage);
  CListCtrl* pList = pPage->GetListCtrl();
  EXPECT_EQ((std::vector<std::string>{"a.dwg", "b.dwg", "c.dwg"}), Column(pList, 1));
  EXPECT_EQ(0u, pList->GetSelectedCount()) << "the drawing view selects no row";
  EXPECT_EQ("図面オリジナルファイル作成ソフトウェア名", Text(pPage->GetDlgItem(COrgFilePageRepra::IDC_SOFT_LABEL)));
  CWnd* pSoft = pPage->GetDlgItem(COrgFilePageRepra::IDC_SOFT);
  EXPECT_FALSE(pSoft->IsWindowVisible());

  ClickRow(pList, 1);
  EXPECT_TRUE(pSoft->IsWindowVisible());
  EXPECT_EQ("CadTool 9", Text(pSoft));
  // Ctrl adds row 2 to the selected row 1. With two rows selected there is no single file whose
  // software name could be shown, and the field hides again.
  ClickRow(pList, 2, Qt::ControlModifier);
  EXPECT_FALSE(pSoft->IsWindowVisible());

  // Moves: the last row goes no further down; row 0 one down; the numbers
  // stay until the order is confirmed.
  CView* pOrgView = m_frame->GetOrgFileView("drawingf");
  // Starts from -1, so a message that no one handles can be told from the answers 0 and 1.
  auto ask = [&](UINT msg) {
    int n = -1;
    pOrgView->SendMessage(msg, reinterpret_cast<WPARAM>(&n));
    return n;
  };
  // A plain click drops the selection of two rows left by the Ctrl click, so the questions below
  // concern the last row alone.
  ClickRow(pList, 2);
  EXPECT_EQ(0, ask(WM_FRAME_CANDOWNMOVE));
  EXPECT_EQ(1, ask(WM_FRAME_CANUPMOVE));
  ClickRow(pList, 0);
  EXPECT_EQ(0, ask(WM_FRAME_CANUPMOVE));
  pOrgView->SendMessage(WM_FRAME_DOWNMOVE);
  // After a move the number column can be blank for a while; a row without a number means the list
  // is still being refreshed.
  auto allNumbered = [](CListCtrl* p) {
    for (const std::string& s : Column(p, 0))
      if (s.empty()) return false;
    return true;
  };
  // Polls for at most 40 times 60 ms, about 2.4 seconds, and goes on as soon as each row has its
  // number. When the time runs out, the comparisons below report what the list holds.
  for (int i = 0; i < 40 && !allNumbered(pList); ++i) {
    ::Sleep(60);
    Pump();
  }
  EXPECT_EQ((std::vector<std::string>{"b.dwg", "a.dwg", "c.dwg"}), Column(pList, 1));
  // b.dwg stands first but still shows its old number 2. The records below are likewise untouched,
  // in order and in number.
  EXPECT_EQ((std::vector<std::string>{"2", "1", "3"}), Column(pList, 0));
  EXPECT_EQ((std::vector<std::string>{"a.dwg=1", "b.dwg=2", "c.dwg=3"}), OrgNumbers());
  int nCan = 0;
  pView->SendMessage(WM_FRAME_CANFILELISTSET, reinterpret_cast<WPARAM>(&nCan));
  EXPECT_EQ(1, nCan);
  // Confirming the order carries it into the tree: b.dwg was 2 and becomes 1, a.dwg was 1 and
  // becomes 2, and c.dwg stays 3.
  pView->SendMessage(WM_FRAME_FILELISTSET);
  EXPECT_EQ((std::vector<std::string>{"b.dwg=1", "a.dwg=2", "c.dwg=3"}), OrgNumbers());
  pPage = OrgPage("drawingf");
  // The list catches up with the new numbers after a delay as well, so this waits up to 20 times
  // 60 ms for 1, 2, 3.
  for (int i = 0; i < 20 && Column(pPage->GetListCtrl(), 0) != std::vector<std::string>{"1", "2", "3"}; ++i) {
    ::Sleep(60);
    Pump();
  }
  // Back to -1, so that the 0 expected below must come from the handler: once the order is
  // confirmed there is nothing left to confirm.
  nCan = -1;
  pView->SendMessage(WM_FRAME_CANFILELISTSET, reinterpret_cast<WPARAM>(&nCan));
  EXPECT_EQ(0, nCan);
}

// Drops on the list: shell files are copied in (a path too long for the
// document is named and left out); files of the daily management folder
// move without Ctrl and only those that got a record leave the folder.
TEST_F(RepraPages, DroppedFilesAddAndMoveOnlyWhatWasTaken) {
  ASSERT_NE(nullptr, Open());
  CDrawfView* pView = OneDrawing();
  ASSERT_NE(nullptr, pView) << Messages();
  COrgFilePageRepra* pPage = OrgPage("drawingf");
  ASSERT_NE(nullptr, pPage);
  CRect rc;
  pPage->GetListCtrl()->GetWindowRect(&rc);
  // The drop target is called with the page as its window, so the point is converted from screen
  // to page coordinates.
  pPage->ScreenToClient(&rc);
  CPoint at = rc.CenterPoint();
  COrgFileDropTargetRepra target;

  CStringArray shell;
  shell.Add(Win(Src("one.dwg")));
  // The folder name of 250 characters fits the 255 bytes that common Linux file systems allow for
  // one name, so the file can be created. With "/long.dwg" and the folders before it, the whole
  // path exceeds 260 characters.
  shell.Add(Win(Src(std::string(250, 'd') + "/long.dwg")));
  shell.Add(Win(Src("two.dwg")));
  CTestSource files;
  files.Add(CF_HDROP, CreateDropFilesData(shell));
  COleDataObject data(&files);
  EXPECT_EQ(DROPEFFECT_COPY, target.OnDragOver(pPage, &data, 0, at));
  EXPECT_TRUE(target.OnDrop(pPage, &data, DROPEFFECT_COPY, at));
  // The rejected file stood between the two others and leaves no gap: two.dwg gets number 2, not
  // 3.
  EXPECT_EQ((std::vector<std::string>{"one.dwg=1", "two.dwg=2"}), OrgNumbers()) << Messages();
  EXPECT_NE(std::string::npos, Messages().find("long.dwg")) << Messages();
  EXPECT_EQ(2, pPage->GetListCtrl()->GetItemCount());

  // The daily management folder: one.dwg clashes with the drawing's file
  // of that name and the clash is cancelled, so it gets no record and
  // stays; taken.dwg moves.
  CString strDaily;
  strDaily.Format("%s\\documents\\Dlv%05d\\日常管理フォルダ", static_cast<LPCTSTR>(m_doc->GetDataPath()),
                  m_doc->GetConNum());
  const std::string daily = win::ToLinuxPath(static_cast<LPCTSTR>(strDaily));
  WriteBytes(daily + "/taken.dwg", "t");
  WriteBytes(daily + "/one.dwg", "o");
  auto filePage = std::make_unique<CFilePage>();
  ASSERT_TRUE(filePage->Create(IDD_EDEL_DAILYFOLDER, m_frame));
  filePage->m_explorer.ShowFile(nullptr, 1, 0);
  CListCtrl& rows = filePage->m_list;
  ASSERT_EQ(2, rows.GetItemCount());
  // Both rows are selected, as they would be if the user had dragged them out of this page.
  for (int i = 0; i < rows.GetItemCount(); ++i) rows.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  CStringArray paths;
  paths.Add(Win(daily + "/taken.dwg"));
  paths.Add(Win(daily + "/one.dwg"));
  // Offers the same paths in two formats. The plain shell source above had CF_HDROP alone and was
  // copied; the extra block, which names the sending page, is what sets these files apart as
  // coming from the daily folder. Detach hands the memory over to the data source.
  auto source = [&](CTestSource& s) {
    CDragDropNoRegFile block(64);
    block.SetSender(filePage.get());
    block.AddPaths(paths, nullptr);
    s.Add(CF_HDROP, CreateDropFilesData(paths));
    s.Add(cfmtNxDlvNoRegistFile, static_cast<HGLOBAL>(block.Detach()));
  };
  CTestSource over;
  source(over);
  COleDataObject overData(&over);
  EXPECT_EQ(DROPEFFECT_MOVE, target.OnDragOver(pPage, &overData, 0, at));
  EXPECT_EQ(DROPEFFECT_COPY, target.OnDragOver(pPage, &overData, MK_CONTROL, at));
  // In a read-only construction the same drag must be turned down. The flag is taken back at once,
  // because the real drop below has to be accepted.
  m_doc->ReadOnlyCon(1);
  EXPECT_EQ(DROPEFFECT_NONE, target.OnDragOver(pPage, &overData, 0, at));
  m_doc->ReadOnlyCon(0);

  m_hook->AnswerDialog(17001, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDCANCEL); });
  CTestSource drop;
  source(drop);
  COleDataObject dropData(&drop);
  // The drop counts as accepted even though one of its two files was cancelled. The records and
  // the folder, checked next, tell the files apart.
  EXPECT_TRUE(target.OnDrop(pPage, &dropData, DROPEFFECT_MOVE, at));
  EXPECT_EQ((std::vector<std::string>{"one.dwg=1", "two.dwg=2", "taken.dwg=3"}), OrgNumbers()) << Messages();
  EXPECT_FALSE(fs::exists(daily + "/taken.dwg"));
  EXPECT_TRUE(fs::exists(daily + "/one.dwg"));
  // The window is destroyed while its C++ object is still whole, before the unique_ptr deletes it.
  filePage->DestroyWindow();
}

// The drawings' default values in the options dialog, under the page named
// as its parent: they reach the options only through OK; unchecking the
// switch disables the fields but keeps their texts; a stored kind the list
// does not hold is kept.
TEST_F(RepraPages, DrawingDefaultsAreStoredOnlyOnOk) {
  ASSERT_NE(nullptr, Open());
  COptionRepra& o = repra::Options();
  for (UINT button : {UINT(IDCANCEL), UINT(IDOK)}) {
    SCOPED_TRACE(button);
    // Set anew in each pass, so the OK pass does not depend on what the Cancel pass left.
    o.m_bEnableDefDrawf = TRUE;
    o.m_strDrawfType = "Z-type";
    o.m_strDrawfFloor = "2F";
    o.m_strDrawfScale = "1/50";
    std::string parent, shownFloor;
    // These starting values are the opposite of what is expected below, as is 0 for typeSel. If
    // the handler never reaches the page, the checks fail instead of passing by chance.
    bool enabledBefore = false, enabledAfter = true;
    int typeSel = 0;
    m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
      auto* sd = static_cast<CSettingsDialog*>(dlg);
      CWnd* page = nullptr;
      for (int i = 0; i < sd->GetPageCount(); ++i)
        if (sd->GetPage(i)->csCaption == "既定値の設定 - 完成図") {
          // The page's window is read after ShowPage has brought the page up.
          sd->ShowPage(sd->GetPage(i), SW_SHOW);
          page = sd->GetPage(i)->pWnd;
        }
      // Without the page the dialog is still closed, since an open one would hold up the test; the
      // empty `parent` then makes it fail.
      if (!page) return AfxTestHook::Click(dlg, IDCANCEL);
      HTREEITEM h = sd->FindItem(page);
      if (h && sd->m_TreeCtrl.GetParentItem(h)) parent = S(sd->m_TreeCtrl.GetItemText(sd->m_TreeCtrl.GetParentItem(h)));
      shownFloor = AfxTestHook::GetText(page, CDrawfDefOp::IDC_FLOOR);
      typeSel = static_cast<int>(page->SendDlgItemMessage(CDrawfDefOp::IDC_TYPE, CB_GETCURSEL));
      enabledBefore = page->GetDlgItem(CDrawfDefOp::IDC_FLOOR)->IsWindowEnabled();
      // SetCheck changes the mark without telling the page, so a click follows to make it react.
      // That click can turn the mark on again, in which case a second click ends with the box
      // unchecked and the page informed.
      static_cast<CButton*>(page->GetDlgItem(CDrawfDefOp::IDC_ENABLE))->SetCheck(BST_UNCHECKED);
      AfxTestHook::Click(page, CDrawfDefOp::IDC_ENABLE);
      if (static_cast<CButton*>(page->GetDlgItem(CDrawfDefOp::IDC_ENABLE))->GetCheck() == BST_CHECKED)
        AfxTestHook::Click(page, CDrawfDefOp::IDC_ENABLE);
      enabledAfter = page->GetDlgItem(CDrawfDefOp::IDC_FLOOR)->IsWindowEnabled();
      // The field is disabled at this point, yet its text must still be stored on OK: the switch
      // turns the defaults off without discarding them.
      AfxTestHook::SetText(page, CDrawfDefOp::IDC_FLOOR, "3F");
      return AfxTestHook::Click(dlg, button);
    });
    kit::RunOptionDialog(m_frame, {kit::SettingPage(), repra::DrawfDefPage("設定")});
    EXPECT_EQ("設定", parent);
    EXPECT_EQ("2F", shownFloor);
    // "Z-type" is not in the list, so the combo box has no selection. The check of m_strDrawfType
    // below shows that OK still does not wipe the stored value.
    EXPECT_EQ(CB_ERR, typeSel);
    EXPECT_TRUE(enabledBefore);
    EXPECT_FALSE(enabledAfter);
    EXPECT_EQ(button == IDOK ? FALSE : TRUE, o.m_bEnableDefDrawf);
    EXPECT_EQ(button == IDOK ? "3F" : "2F", S(o.m_strDrawfFloor));
    EXPECT_EQ("Z-type", S(o.m_strDrawfType));
    EXPECT_EQ("1/50", S(o.m_strDrawfScale));
  }
}

namespace {
// The items of a drop-down list as the control holds them.
std::vector<std::string> ListItems(CWnd* pParent, int nId) {
  std::vector<std::string> out;
  auto* pList = static_cast<CComboBox*>(pParent->GetDlgItem(nId));
  // A missing control gives an empty list, which the comparison with the expected items reports.
  if (!pList) return out;
  for (int i = 0; i < pList->GetCount(); ++i) {
    CString s;
    pList->GetLBText(i, s);
    out.push_back(S(s));
  }
  return out;
}
// Compared with the lists item by item, so the order counts too.
const std::vector<std::string> kDrawingKinds = {"配置図", "平面図", "立面図", "断面図", "矩計図", "詳細図",
                                                "展開図", "天井伏図", "構造図", "系統図", "機器表", "その他"};
const std::vector<std::string> kWorkKinds = {"建築工事", "電気設備工事", "機械設備工事", "昇降機設備工事", "外構工事",
                                             "その他"};
}  // namespace

// The drawing's lists, the kind dialog's five lists and the drawings'
// default page offer the set-up files' items; the kind dialog selects the
// drawing's kinds among them.
TEST_F(RepraPages, DrawingListsOfferTheirItems) {
  ASSERT_NE(nullptr, Open());
  CDrawfView* pView = OneDrawing();
  ASSERT_NE(nullptr, pView) << Messages();
  CDrawfRepraPage1& page = pView->GetDrawfSheet()->m_page1;
  EXPECT_EQ(kDrawingKinds, ListItems(&page, CDrawfRepraPage1::IDC_TYPE));
  EXPECT_EQ(kWorkKinds, ListItems(&page, CDrawfRepraPage1::IDC_KIND));
  EXPECT_EQ((std::vector<std::string>{"1", "0"}), ListItems(&page, CDrawfRepraPage1::IDC_CADFILE));
  // A new drawing has its original: the flag shows selected.
  EXPECT_EQ("1", Text(page.GetDlgItem(CDrawfRepraPage1::IDC_CADFILE)));

  // Given in the reverse of their order in the list, where 電気設備工事 comes before 機械設備工事. The dialog
  // must show them in the drawing's order.
  repra::ReplaceChildren(m_item, "工事種別", {CString("機械設備工事"), CString("電気設備工事")});
  page.SetData(m_item);
  std::vector<std::vector<std::string>> items;
  std::vector<std::string> shown;
  m_hook->AnswerDialog(CDrawfKindDlg::IDD, [&](CDialog* dlg) {
    for (int i = 0; i < 5; ++i) {
      items.push_back(ListItems(dlg, CDrawfKindDlg::IDC_FIRST + i));
      shown.push_back(Text(dlg->GetDlgItem(CDrawfKindDlg::IDC_FIRST + i)));
    }
    // OK without a change must leave the kinds as they were: the two chosen ones in the same
    // order, and nothing for the three empty boxes.
    return AfxTestHook::Click(dlg, IDOK);
  });
  AfxTestHook::Click(&page, CDrawfRepraPage1::IDC_KIND_BTN);
  // Stops the test if the dialog never ran; with no lists collected, the loop below would have
  // nothing to check and would pass.
  ASSERT_EQ(5u, items.size());
  for (const auto& list : items) EXPECT_EQ(kWorkKinds, list);
  EXPECT_EQ((std::vector<std::string>{"機械設備工事", "電気設備工事", "", "", ""}), shown);
  EXPECT_EQ((std::vector<std::string>{"機械設備工事", "電気設備工事"}), Strings(repra::ChildTexts(m_item, "工事種別")));

  // This type is in the list, so the page is expected to show it as selected.
  repra::Options().m_strDrawfType = "平面図";
  std::vector<std::string> types, kinds;
  std::string type;
  m_hook->AnswerDialog(CSettingsDialog::IDD, [&](CDialog* dlg) {
    auto* sd = static_cast<CSettingsDialog*>(dlg);
    for (int i = 0; i < sd->GetPageCount(); ++i)
      if (sd->GetPage(i)->csCaption == "既定値の設定 - 完成図") {
        sd->ShowPage(sd->GetPage(i), SW_SHOW);
        CWnd* p = sd->GetPage(i)->pWnd;
        types = ListItems(p, CDrawfDefOp::IDC_TYPE);
        kinds = ListItems(p, CDrawfDefOp::IDC_KIND);
        type = Text(p->GetDlgItem(CDrawfDefOp::IDC_TYPE));
      }
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  kit::RunOptionDialog(m_frame, {kit::SettingPage(), repra::DrawfDefPage("設定")});
  EXPECT_EQ(kDrawingKinds, types);
  EXPECT_EQ(kWorkKinds, kinds);
  EXPECT_EQ("平面図", type);
}

// A jump to an element (a finding of the check): a field of the drawing
// focuses its control on the drawing's page; the software name of an
// original file selects that file's row and focuses the software name on
// the original-file page.
TEST_F(RepraPages, JumpToAnElementFocusesItsField) {
  ASSERT_NE(nullptr, Open());
  CDrawfView* pView = OneDrawing();
  ASSERT_NE(nullptr, pView) << Messages();
  AddOriginals({"a.dwg", "b.dwg"});
  CNodeList files(0);
  ASSERT_EQ(2, m_item->GetChildNodes("図面オリジナルファイル情報", &files)) << Messages();
  pView->SendMessage(WM_DLV_LOADITEM, reinterpret_cast<WPARAM>(m_item));
  COrgFilePageRepra* pPage = OrgPage("drawingf");
  ASSERT_NE(nullptr, pPage);
  // The second file, so the jump has to select row 1; a jump that merely took the first row would
  // fail.
  CNodeOb* pRecord = files.GetObjectA(1);
  CDrawfSheet* pSheet = pView->GetDrawfSheet();
  // A chain leads from the binder through the record down to the element that is to get the focus.
  struct Case {
    std::vector<CNodeOb*> chain;
    CWnd* focused;
    int selectedRow;  // -1: the jump leaves the list alone
  };
  const Case cases[] = {
      {{Binder("drawingf"), m_item, pRecord, pRecord->GetChild("図面オリジナルファイル作成ソフトウェア名")},
       pPage->GetDlgItem(COrgFilePageRepra::IDC_SOFT), 1},
      {{Binder("drawingf"), m_item, m_item->GetChild("図面尺度")}, &pSheet->m_page1.m_edtScale, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(S(c.chain.back()->EleName()));
    // Moves the focus away first, so that a control focused earlier can't make a case pass without
    // the jump working.
    m_frame->GetLeftViewBase()->SetFocus();
    Pump();
    std::vector<CNodeOb*> chain = c.chain;
    // The message carries a bare pointer with no length, so a null entry marks the end of the
    // chain. The copy stays alive until SendMessage returns.
    chain.push_back(nullptr);
    pView->SendMessage(WM_DLV_GOTOITEM, reinterpret_cast<WPARAM>(chain.data()));
    Pump();
    EXPECT_EQ(c.focused, CWnd::GetFocus());
    if (c.selectedRow >= 0) {
      EXPECT_EQ(1u, pPage->GetListCtrl()->GetSelectedCount());
      EXPECT_EQ(c.selectedRow, pPage->GetListCtrl()->GetNextItem(-1, LVNI_SELECTED));
      EXPECT_TRUE(c.focused->IsWindowVisible());
    }
  }
  files.RemoveAll(0);
}
