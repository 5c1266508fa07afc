// The document window of both mechanical-works modules, driven as a user
// drives it: clicks on the binder tree switch the panes, the frame's
// commands add titles and folders, keys and drops change the lists, and
// the document follows.
#include <afxwin.h>
#include <afxext.h>
#include <afxole.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <win/pathmap.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "ChangeViewWnd.h"
#include "CtrlInfo.h"
#include "DragDropPayload.h"
#include "MechDoc.h"
#include "MechFrame.h"
#include "MechItemViews.h"
#include "MechListView.h"
#include "MechModule.h"
#include "MechOption.h"
#include "MechTreeView.h"
#include "NoInpChk.h"
#include "KitTestSupport.h"
#include "KitWindowTest.h"
#include "NodeOb.h"
#include "TestDataSource.h"
#include "UtilityView.h"
#include "shell/shell.h"
#include "widgets/CoreUtil.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;
using kittest::Pump;
using kittest::Shown;
using kittest::Win;
using kittest::WriteBytes;

namespace {

struct ModuleCase {
  mech::ModuleIndex index;
  const char* word;
  const char* code;
};
const ModuleCase kModules[] = {{mech::kMekan16, "Mekan16", "MEKAN16"},
                               {mech::kAgrinMekan17, "AgrinMekan17", "AGRINMEKAN17"}};
void PrintTo(const ModuleCase& m, std::ostream* os) { *os << m.word; }
std::string CaseName(const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.word; }

std::string S(const CString& s) { return std::string(static_cast<LPCTSTR>(s)); }



const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

const char kAllBinders[] =
    "<発注図面 data_name=\"drawings\" item_type=\"binder\"><特記仕様書 data_name=\"spec\" item_type=\"binder\"/></発注図面>"
    "<打合せ簿 data_name=\"meet\" item_type=\"binder\"/><施工計画書 data_name=\"plan\" item_type=\"binder\"/>"
    "<完成図書 data_name=\"k_book\" item_type=\"binder\"><B実施仕様書 data_name=\"b_spc\" item_type=\"binder\"/>"
    "<B計算書 data_name=\"b_check\" item_type=\"binder\"/><B施工図面 data_name=\"b_inst\" item_type=\"binder\"/>"
    "<B機器図 data_name=\"b_device\" item_type=\"binder\"/><B施工管理記録書 data_name=\"b_exam\" item_type=\"binder\"/>"
    "<B取扱説明書 data_name=\"b_manual\" item_type=\"binder\"/></完成図書>"
    "<施工図 data_name=\"k_draw\" item_type=\"binder\"><D台帳 data_name=\"d_ldr\" item_type=\"binder\"/>"
    "<D実施仕様書 data_name=\"d_spc\" item_type=\"binder\"/><D計算書 data_name=\"d_check\" item_type=\"binder\"/>"
    "<D施工図面 data_name=\"d_drawf\" item_type=\"binder\"/><D機器図 data_name=\"d_device\" item_type=\"binder\"/>"
    "<D施工管理記録書 data_name=\"d_exam\" item_type=\"binder\"/>"
    "<D取扱説明書 data_name=\"d_manual\" item_type=\"binder\"/></施工図>"
    "<その他資料 data_name=\"othrs\" item_type=\"binder\"/>";

// The program folder: the standards' set-up files.
std::string ProgramDir() {
  static std::string dir = [] {
    std::string d = (fs::temp_directory_path() / ("mechwin_prog_" + std::to_string(getpid()))).string();
    fs::remove_all(d);
    fs::create_directories(d + "/MastSet");
    for (const auto& e : fs::directory_iterator(TestPath("MECH_SETUP_DIR"))) {
      std::string name = e.path().filename().string();
      if (name.find("mekan") != std::string::npos) fs::copy(e.path(), d + "/MastSet/" + name);
    }
    fs::create_directory_symlink(TestPath("MECH_BIN_DIR") + "/versions", d + "/versions");
    for (const ModuleCase& m : kModules) {
      std::string lib = std::string("/lib") + m.word + ".so";
      fs::create_symlink(TestPath("MECH_BIN_DIR") + lib, d + lib);
    }
    fs::create_symlink(TestPath("MECH_TEST_LEDGER"), d + "/libAssetLedger.so");
    setenv("SUITE_BIN_DIR", d.c_str(), 1);
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("mechwin_prog_" + std::to_string(getpid()))); });
    return d;
  }();
  return dir;
}

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("MechWindowTest") {}
};
CTestApp theApp;

// An input view that answers the frame's new-file request with a path of
// the test's choice and keeps what it was asked.
class CTestInputView : public CEmptyView {
  DECLARE_DYNCREATE(CTestInputView)
 public:
  static std::string s_answer;
  static std::vector<mech::NewFileRequest> s_requests;
  static int s_gotoItem;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FRAME_NEWEMPTYFILE) {
      auto* p = reinterpret_cast<mech::NewFileRequest*>(wParam);
      s_requests.push_back(*p);
      std::memset(p->szPathName, 0, sizeof p->szPathName);
      std::memcpy(p->szPathName, s_answer.data(), std::min(s_answer.size(), sizeof p->szPathName));
    }
    if (message == CMechFrame::WM_INPUT_GOTOITEM) ++s_gotoItem;
    return CEmptyView::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CTestInputView, CEmptyView)
std::string CTestInputView::s_answer;
std::vector<mech::NewFileRequest> CTestInputView::s_requests;
int CTestInputView::s_gotoItem = 0;

// The module's classes as a plug-in makes them.
class CTestTree : public CMechTreeView {
  DECLARE_DYNCREATE(CTestTree)
};
IMPLEMENT_DYNCREATE(CTestTree, CMechTreeView)
class CTestList : public CMechListView {
  DECLARE_DYNCREATE(CTestList)
};
IMPLEMENT_DYNCREATE(CTestList, CMechListView)

CRuntimeClass* TreeClass() { return RUNTIME_CLASS(CTestTree); }
CRuntimeClass* ListClass() { return RUNTIME_CLASS(CTestList); }
// The ledger binder has the family's own item view (the frame asks it for
// the shown title); every other kind the test's.
CRuntimeClass* InputClass(const char* pszKind) {
  return std::string(pszKind) == "d_ldr" ? mech::ItemViews(pszKind).input : RUNTIME_CLASS(CTestInputView);
}
const mech::ViewClasses kViews = {TreeClass, ListClass, InputClass, nullptr, nullptr};

class CTestFrame : public CMechFrame {
  DECLARE_DYNCREATE(CTestFrame)
 public:
  static mech::ModuleIndex s_index;
  CTestFrame() : CMechFrame(mech::Module(s_index), kViews) {}
};
IMPLEMENT_DYNCREATE(CTestFrame, CMechFrame)
mech::ModuleIndex CTestFrame::s_index = mech::kMekan16;

class MechWindow : public ::testing::TestWithParam<ModuleCase> {
 protected:
  void SetUp() override {
    ProgramDir();
    ASSERT_TRUE(AfxWinInit());
    AfxGetApp()->InitInstance();
    m_dir = kittest::StartHost("mechwin", m_host);
    mech::Options(mech::Module(GetParam().index)).SetDefaults();
    CLeftViewBase::SetInsertPause(0);
    CTestInputView::s_requests.clear();
    CTestInputView::s_gotoItem = 0;
    m_hook.reset(new AfxTestHook);
    shell::SetOpenRecorder([this](const std::string&, const std::string& target) { m_opened.push_back(target); });
  }
  void TearDown() override {
    Close();
    shell::SetOpenRecorder(nullptr);
    m_hook.reset();
    mech::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  std::string Con() { return m_dir + "/data/documents/Dlv00001"; }
  std::string Src(const char* name, const char* bytes = "x") {
    std::string p = m_dir + "/src/" + name;
    WriteBytes(p, bytes);
    return p;
  }

  // Opens the construction in a window as the document program does.
  CMechFrame* Open(const std::string& binders = kAllBinders) {
    std::string text = std::string(kXmlHead) + "<dlvdata><manage_info><check_flg>0</check_flg><criterion>" +
                       GetParam().code + "</criterion><dll_version>7, 0, 1, 3</dll_version><dlv_version>6" +
                       "</dlv_version></manage_info><完成図書データ>" + binders + "</完成図書データ></dlvdata>\r\n";
    WriteBytes(Con() + "/Dlv00001.dlv", text);
    m_doc.reset(new CMechDoc(mech::Module(GetParam().index)));
    m_doc->m_bAutoDelete = FALSE;
    m_doc->SetHostValues(m_host);
    if (!m_doc->OnOpenDocument(m_host.dlvFilePath)) return nullptr;
    CTestFrame::s_index = GetParam().index;
    m_frame = static_cast<CTestFrame*>(kittest::OpenFrame(new CTestFrame, m_doc.get()));
    return m_frame;
  }
  void Close() {
    if (!m_frame) return;
    kittest::CloseFrame(m_frame, m_doc.get());
    m_frame = nullptr;
  }

  CMechTreeView* Tree() { return dynamic_cast<CMechTreeView*>(m_frame->GetLeftViewBase()); }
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
  std::string ItemText(const char* dataName) { return S(Tree()->GetTreeCtrl().GetItemText(Item(dataName))); }
  void Command(UINT nID) { kittest::SendCommand(m_frame, nID); }
  // Whether the frame enables a command now.
  bool Enabled(UINT nID) { return kittest::Enabled(m_frame, nID); }
  std::vector<std::string> Rows(const char* dataName, int nCol = 1) {
    std::vector<std::string> rows;
    CListCtrl* pList = m_frame->GetDataListView(dataName)->GetListCtrl();
    for (int i = 0; i < pList->GetItemCount(); ++i) rows.push_back(S(pList->GetItemText(i, nCol)));
    return rows;
  }
  std::string Messages() { return kittest::Messages(*m_hook); }
  int MessagesWith(const std::string& text) { return kittest::MessagesWith(*m_hook, text); }

  std::string m_dir;
  MechHostValues m_host;
  std::unique_ptr<AfxTestHook> m_hook;
  std::unique_ptr<CMechDoc> m_doc;
  CMechFrame* m_frame = nullptr;
  std::vector<std::string> m_opened;  // files handed to their programs
};

INSTANTIATE_TEST_SUITE_P(Family, MechWindow, ::testing::ValuesIn(kModules), CaseName);

}  // namespace

// The tree shows every binder with its count; a click on a binder shows
// the panes of its kind and names its delivery folder in the assist pane.
TEST_P(MechWindow, ClickingABinderShowsThePanesOfItsKind) {
  ASSERT_NE(nullptr, Open());
  EXPECT_EQ("CTestFrame", std::string(m_frame->GetRuntimeClass()->m_lpszClassName));
  // The first window of the process opens without the utility pane.
  EXPECT_TRUE(m_frame->GetBaseWnd()->IsSideHidden(1));
  EXPECT_EQ("発注図面 [0]", ItemText("drawings"));
  EXPECT_EQ("特記仕様書 [0]", ItemText("spec"));
  EXPECT_EQ("完成図書 [0]", ItemText("k_book"));
  EXPECT_EQ("D取扱説明書 [0]", ItemText("d_manual"));
  EXPECT_EQ("その他資料 [0]", ItemText("othrs"));

  struct Case {
    const char* kind;
    bool list, input, orgFile;
    const char* assist;  // the first line
  };
  const Case cases[] = {
      {"meet", true, true, true, "MEET"},           {"drawings", true, true, false, "DRAWINGS"},
      {"spec", true, false, false, "SPEC"},         {"b_device", true, true, true, "B_DEVICE"},
      {"d_drawf", true, true, false, "D_DRAWF"},    {"k_book", false, false, false, "K_BOOK"},
      {"d_ldr", true, true, true, "D_LDR"},         {"othrs", true, true, true, "OTHRS"},
  };
  for (const Case& c : cases) {
    Click(c.kind);
    EXPECT_EQ(c.kind, S(Tree()->GetSelectedItemDataName()));
    CDataListViewBase* pList = m_frame->GetDataListView(c.kind);
    if (c.list) {
      EXPECT_TRUE(Shown(pList)) << c.kind;
      EXPECT_EQ(Binder(c.kind), pList->GetDataNode()) << c.kind;
    }
    EXPECT_EQ(c.input, !m_frame->GetRightWnd()->IsSideHidden(1)) << c.kind;
    if (c.input) {
      EXPECT_TRUE(Shown(m_frame->GetInputView(c.kind))) << c.kind;
    }
    EXPECT_EQ(c.orgFile, c.input && !m_frame->GetBottomWnd()->IsSideHidden(1)) << c.kind;
    std::string assist = S(m_frame->GetAssistView()->GetText());
    EXPECT_EQ(c.assist, assist.substr(0, assist.find('\n'))) << c.kind;
  }
}

// The title-add command of the tool bar: the chosen files become titles of
// the selected binder (with a device code where the kind has one), the list
// and the count follow, and the folder chosen becomes the next one.
TEST_P(MechWindow, TitleAddFillsTheListAndTheDocument) {
  ASSERT_NE(nullptr, Open());
  Click("k_book");
  EXPECT_FALSE(Enabled(32773)) << "a binder of binders takes no titles";
  struct Case {
    const char* kind;
    const char* item;
    bool device;
  };
  const Case cases[] = {{"b_device", "機器図情報", true}, {"b_spc", "実施仕様書情報", false},
                        {"d_manual", "取扱説明書情報", true}, {"meet", "打合せ簿情報", false}};
  for (const Case& c : cases) {
    Click(c.kind);
    ASSERT_TRUE(Enabled(32773)) << c.kind;
    EXPECT_FALSE(Enabled(32893)) << c.kind << ": nothing to export yet";
    AfxFileAnswer answer;
    answer.paths = {Src("design.pdf"), Src("calc.pdf")};
    m_hook->AnswerFileDialog(answer);
    Command(32773);
    CNodeOb* pBinder = Binder(c.kind);
    CNodeList items(0);
    ASSERT_EQ(2, pBinder->GetChildNodes(c.item, &items)) << c.kind << Messages();
    if (std::string(c.kind) != "meet") {
      CNodeOb* pRecord = items.GetObjectA(0)->GetChild("オリジナルファイル情報");
      ASSERT_NE(nullptr, pRecord) << c.kind;
      EXPECT_EQ(c.device, pRecord->GetChild("機器コード") != nullptr) << c.kind;
    }
    EXPECT_EQ(2, m_frame->GetDataListView(c.kind)->GetListCtrl()->GetItemCount()) << c.kind;
    std::string text = ItemText(c.kind);
    EXPECT_EQ(" [2]", text.substr(text.size() - 4)) << c.kind;
    EXPECT_TRUE(Enabled(32893)) << c.kind;
  }
  EXPECT_EQ(m_dir + "/src", win::ToLinuxPath(static_cast<LPCTSTR>(mech::Options(m_frame->Module()).m_strAddPath)));
  EXPECT_EQ(1, m_doc->GetDocModifyFlg());

  // A read-only construction takes no titles.
  m_doc->ReadOnlyCon(1);
  EXPECT_FALSE(Enabled(32773));
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("c.pdf")}});
  Command(32773);
  EXPECT_EQ(2, Binder("meet")->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
}

// Ctrl+S on the window saves the data tree through the document's save:
// the file on disk is whole XML holding the titles added since it opened
// (as xmllint reads it), and no temporary is left beside it. A read-only
// construction's file is not written.
TEST_P(MechWindow, CtrlSSavesTheDataTree) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  kittest::ExpectCtrlSSavesTheDataTree({Tree(), m_frame, m_doc.get(), m_hook.get(), Con() + "/Dlv00001.dlv",
                                        u8"count(//打合せ簿情報)", std::string(GetParam().code),
                                        [&](const char* name) { return Src(name); }});
  Close();
}

// Delete in a title list asks and removes the selected title; the delete
// commands stay off while nothing is selected.
TEST_P(MechWindow, DeleteKeyRemovesTheSelectedTitle) {
  ASSERT_NE(nullptr, Open());
  Click("b_check");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("a.pdf"), Src("b.pdf")}});
  Command(32773);
  CDataListViewBase* pView = m_frame->GetDataListView("b_check");
  CListCtrl* pList = pView->GetListCtrl();
  ASSERT_EQ(2, pList->GetItemCount());
  pList->SetItemState(-1, 0, LVIS_SELECTED);
  m_frame->SetActiveView(pView);
  EXPECT_FALSE(Enabled(32774));
  CRect rc;
  pList->GetItemRect(0, &rc, LVIR_BOUNDS);
  auto* qt = static_cast<QAbstractItemView*>(AfxGetQWidget(pList->GetSafeHwnd()));
  QTest::mouseClick(qt->viewport(), Qt::LeftButton, Qt::NoModifier,
                    qt->viewport()->mapFrom(qt, QPoint(rc.left + 10, rc.CenterPoint().y)));
  Pump();
  ASSERT_EQ(1u, pList->GetSelectedCount());
  EXPECT_TRUE(Enabled(32774));
  m_hook->AnswerMessageBox(IDOK, "選択された標題を削除します");
  QTest::keyClick(qt, Qt::Key_Delete);
  Pump();
  EXPECT_EQ(1, pList->GetItemCount());
  EXPECT_EQ(1, Binder("b_check")->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
  EXPECT_EQ("B計算書 [1]", ItemText("b_check"));
}

// The OTHRS folder of the completion drawings: added once from the folder
// command, shown by its Japanese name, deleted with its disk folder after
// the question, D施工図面 selected again.
TEST_P(MechWindow, OthrsFolderIsAddedOnceAndDeletedWithItsFolder) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  EXPECT_FALSE(Enabled(32903));
  Click("d_drawf");
  ASSERT_TRUE(Enabled(32903));
  Command(32903);
  CNodeOb* pFolder = Binder("d_drawf")->GetChild("OTHRS");
  ASSERT_NE(nullptr, pFolder);
  EXPECT_EQ(1, m_doc->GetDocModifyFlg()) << "the new folder is saved with the tree";
  EXPECT_EQ(pFolder, Tree()->GetSelectedItemData());
  EXPECT_EQ("オリジナルフォルダ [0]", S(Tree()->GetTreeCtrl().GetItemText(Tree()->GetTreeCtrl().GetSelectedItem())));
  EXPECT_TRUE(Enabled(32904));
  Click("d_drawf");
  EXPECT_FALSE(Enabled(32903)) << "one OTHRS folder only";

  HTREEITEM hFolder = Tree()->SearchItem(pFolder, nullptr);
  ASSERT_NE(nullptr, hFolder);
  Click(hFolder);
  WriteBytes(Con() + "/D_DRAWF/OTHRS/a.p21", "p");
  // Cancelled: nothing goes.
  m_hook->AnswerMessageBox(IDCANCEL, "選択されたフォルダを削除します");
  Command(32904);
  EXPECT_EQ(pFolder, Binder("d_drawf")->GetChild("OTHRS"));
  m_doc->DocModified(0);
  m_hook->AnswerMessageBox(IDOK, "選択されたフォルダを削除します");
  Command(32904);
  EXPECT_EQ(1, m_doc->GetDocModifyFlg());
  EXPECT_EQ(nullptr, Binder("d_drawf")->GetChild("OTHRS"));
  EXPECT_FALSE(fs::exists(Con() + "/D_DRAWF/OTHRS"));
  EXPECT_EQ("d_drawf", S(Tree()->GetSelectedItemDataName()));
  EXPECT_EQ(nullptr, Tree()->GetTreeCtrl().GetChildItem(Item("d_drawf")));
}

// Files dropped from the shell: copy adds them at the drop point with the
// kind's device code, a move adds nothing, and the ledger binder refuses
// the drag.
TEST_P(MechWindow, DroppedFilesBecomeTitlesOfTheList) {
  ASSERT_NE(nullptr, Open());
  Click("b_device");
  auto* pView = dynamic_cast<CMechListView*>(m_frame->GetDataListView("b_device"));
  ASSERT_NE(nullptr, pView);
  CStringArray paths;
  paths.Add(Win(Src("一.pdf")));
  paths.Add(Win(Src("二.pdf")));
  kittest::ShellDrop drop(pView, paths);
  EXPECT_TRUE(drop.Drop(DROPEFFECT_MOVE));
  EXPECT_EQ(0, Binder("b_device")->GetChildCnt());
  EXPECT_TRUE(drop.Drop(DROPEFFECT_COPY));
  CNodeList items(0);
  ASSERT_EQ(2, Binder("b_device")->GetChildNodes("機器図情報", &items));
  EXPECT_NE(nullptr, items.GetObjectA(1)->GetChildByPath("機器図情報\\オリジナルファイル情報\\機器コード"));
  EXPECT_EQ(2, pView->GetListCtrl()->GetItemCount());
  EXPECT_EQ("B機器図 [2]", ItemText("b_device"));

  Click("d_ldr");
  auto* pLedger = dynamic_cast<CMechListView*>(m_frame->GetDataListView("d_ldr"));
  ASSERT_NE(nullptr, pLedger);
  EXPECT_EQ(DROPEFFECT_NONE, pLedger->DragOver(drop.Data(), 0, drop.At()));
  EXPECT_EQ(DROPEFFECT_COPY, pView->DragOver(drop.Data(), 0, drop.At()));
}

// The file-name column of the drawing lists shows the record's file, and
// a 特記仕様書 record's list its file alone.
TEST_P(MechWindow, FileNameColumnShowsTheRecordsFile) {
  const std::string binders =
      "<発注図面 data_name=\"drawings\" item_type=\"binder\"><図面情報 item_type=\"file\"><図面名>平面図</図面名>"
      "<図面ファイル名>P0PL001Z.P21</図面ファイル名><図面番号>001</図面番号>"
      "<file_path>DRAWINGS\\P0PL001Z.P21</file_path></図面情報>"
      "<特記仕様書 data_name=\"spec\" item_type=\"binder\"><図面情報 item_type=\"file\">"
      "<file_path>DRAWINGS\\SPEC\\仕様書.pdf</file_path></図面情報></特記仕様書></発注図面>";
  ASSERT_NE(nullptr, Open(binders));
  Click("drawings");
  EXPECT_EQ(std::vector<std::string>{"P0PL001Z.P21"}, Rows("drawings", 3));
  EXPECT_EQ(std::vector<std::string>{"平面図"}, Rows("drawings", 0));
  Click("spec");
  EXPECT_EQ(std::vector<std::string>{"仕様書.pdf"}, Rows("spec", 0));
}

// The add-file dialog's folder: the general one while the per-binder option
// is off, else the binder's own (none for a binder of binders).
TEST_P(MechWindow, AddFileFolderFollowsTheBinderWhenAsked) {
  ASSERT_NE(nullptr, Open());
  CMechOption& option = mech::Options(m_frame->Module());
  option.m_strAddPath = "C:\\general";
  option.m_strDrawingsPath = "C:\\drawings";
  option.m_strMeetPath = "C:\\meet";
  option.m_strDExamPath = "C:\\dexam";
  const std::pair<const char*, const char*> cases[] = {
      {"drawings", "C:\\drawings"}, {"meet", "C:\\meet"}, {"d_exam", "C:\\dexam"}, {"k_draw", ""}};
  for (const auto& c : cases) {
    Click(c.first);
    option.m_bEnablePath = FALSE;
    EXPECT_EQ("C:\\general", S(m_frame->GetFileAddDlgOpenPath())) << c.first;
    option.m_bEnablePath = TRUE;
    EXPECT_EQ(c.second, S(m_frame->GetFileAddDlgOpenPath())) << c.first;
  }
}

// A new file made through the input view: the request names the file and
// whether the kind carries a device code; a name too long for the request
// is refused with a message, and a path that filled its field or names no
// file is not opened.
TEST_P(MechWindow, NewFileRequestToTheInputView) {
  ASSERT_NE(nullptr, Open());
  CTestInputView::s_answer = "C:\\made\\a.doc";
  Click("b_exam");
  m_frame->AddFileNew("記録.doc", 0);
  Click("b_inst");
  m_frame->AddFileNew("施工.doc", 0);
  ASSERT_EQ(2u, CTestInputView::s_requests.size());
  EXPECT_STREQ("記録.doc", CTestInputView::s_requests[0].szFileName);
  EXPECT_EQ(1, CTestInputView::s_requests[0].nDeviceCode);
  EXPECT_EQ(0, CTestInputView::s_requests[1].nDeviceCode);

  m_frame->AddFileNew(CString(std::string(256, 'a').c_str()), 0);
  EXPECT_EQ(2u, CTestInputView::s_requests.size());
  EXPECT_EQ(1, MessagesWith("ファイル名が長すぎる"));

  // A full field: the frame opens nothing (the missing file's message
  // would show otherwise).
  CTestInputView::s_answer = "C:\\" + std::string(300, 'p') + ".doc";
  m_frame->AddFileNew("x.doc", 1);
  EXPECT_EQ(0, MessagesWith("存在しません"));
  // A path that names no file: nothing was made (the user cancelled the
  // name check), so nothing opens and no error is reported.
  CTestInputView::s_answer = "C:\\gone\\x.doc";
  m_frame->AddFileNew("x.doc", 1);
  EXPECT_EQ(0, MessagesWith("存在しません"));
}

// The check pages' lines select the binder and the row: the drawing-name
// check also tells the input view.
TEST_P(MechWindow, CheckPageSelectionReachesTreeListAndInputView) {
  ASSERT_NE(nullptr, Open());
  Click("drawings");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("A-01.pdf"), Src("A-02.pdf")}});
  Command(32775);
  CNodeOb* pBinder = Binder("drawings");
  ASSERT_EQ(2, pBinder->GetChildCntAtt(CString("item_type"), CString("file")));
  Click("meet");
  CNodeList drawings(0);
  ASSERT_EQ(2, pBinder->GetChildNodesAtt(CString("item_type"), CString("file"), &drawings));
  CNodeOb* pSecond = drawings.GetObjectA(1);
  m_frame->SendMessage(CMechFrame::WM_SELECT_DRAWING, reinterpret_cast<WPARAM>(pSecond));
  Pump();
  EXPECT_EQ("drawings", S(Tree()->GetSelectedItemDataName()));
  CListCtrl* pList = m_frame->GetDataListView("drawings")->GetListCtrl();
  ASSERT_EQ(1u, pList->GetSelectedCount());
  EXPECT_EQ(1, pList->GetNextItem(-1, LVNI_SELECTED));
  EXPECT_EQ(1, CTestInputView::s_gotoItem);

  // The input check's line: a value inside the first drawing, the binder
  // named as its data kind.
  Click("meet");
  NOINPCHK_DATA line = {};
  line.pNode[0] = drawings.GetObjectA(0)->GetChild(0);
  line.pNode[1] = drawings.GetObjectA(0);
  line.pDataNode = pBinder;
  m_frame->SendMessage(CMechFrame::WM_SELECT_NOINPUT, reinterpret_cast<WPARAM>(&line));
  Pump();
  EXPECT_EQ("drawings", S(Tree()->GetSelectedItemDataName()));
  ASSERT_EQ(1u, pList->GetSelectedCount());
  EXPECT_EQ(0, pList->GetNextItem(-1, LVNI_SELECTED));
}

// The utility pane opens in the next window as the last window left it.
TEST_P(MechWindow, UtilityPaneIsRememberedForTheNextWindow) {
  CMechFrame::SetUtilityPaneShown(0);
  ASSERT_NE(nullptr, Open());
  EXPECT_TRUE(m_frame->GetBaseWnd()->IsSideHidden(1));
  Command(32786);
  EXPECT_FALSE(m_frame->GetBaseWnd()->IsSideHidden(1));
  Close();
  ASSERT_NE(nullptr, Open());
  EXPECT_FALSE(m_frame->GetBaseWnd()->IsSideHidden(1));
  Command(32786);
  Close();
  ASSERT_NE(nullptr, Open());
  EXPECT_TRUE(m_frame->GetBaseWnd()->IsSideHidden(1));
}

// Each module's template names the module's own frame class, built on the
// family's frame.
TEST_P(MechWindow, TheModulesTemplateNamesItsOwnFrame) {
  HMODULE hLib = ::LoadLibrary((std::string(GetParam().word) + ".dll").c_str());
  ASSERT_NE(nullptr, hLib) << "module " << GetParam().word << " not found in the program folder";
  typedef CDocTemplate* (*PFN_Template)();
  auto pEntry = reinterpret_cast<PFN_Template>(::GetProcAddress(hLib, "DLLDocTemplate"));
  ASSERT_NE(nullptr, pEntry);
  std::unique_ptr<CDocTemplate> tmpl(pEntry());
  ASSERT_TRUE(tmpl && tmpl->m_pFrameClass);
  EXPECT_EQ(std::string("CMainFrame") + GetParam().word, tmpl->m_pFrameClass->m_lpszClassName);
  ASSERT_NE(nullptr, tmpl->m_pFrameClass->m_pBaseClass);
  EXPECT_STREQ("CMechFrame", tmpl->m_pFrameClass->m_pBaseClass->m_lpszClassName);
  tmpl.reset();
  ::FreeLibrary(hLib);
}

// A new file in the ledger binder: the kind chosen in the ledger dialog
// names it, and a ledger file opens in the ledger editor (which rewrites
// it here) while a file of another binder does not.
TEST_P(MechWindow, LedgerBinderMakesAndOpensLedgerFiles) {
  ASSERT_NE(nullptr, Open());
  AfxGetApp()->WriteProfileInt("Setting", "NewFileDataDlg_RunApli", 0);
  Click("d_ldr");
  m_frame->SetActiveView(m_frame->GetDataListView("d_ldr"));
  EXPECT_TRUE(Enabled(32844)) << "new files are made in the ledger binder";
  EXPECT_FALSE(Enabled(32826)) << "but not from the forms";
  const std::pair<int, const char*> kinds[] = {{IDOK, "施設台帳.XML"}, {IDCANCEL, "機器台帳.XML"}};
  for (const auto& k : kinds) {
    m_hook->AnswerDialog(25162, k.first);
    m_frame->AddNewFile();
  }
  CNodeList titles(0);
  ASSERT_EQ(2, Binder("d_ldr")->GetChildNodes("台帳情報", &titles));
  for (int i = 0; i < 2; ++i) {
    CString strName;
    titles.GetObjectA(i)->GetChildByPath("台帳情報\\オリジナルファイル情報\\オリジナルファイル名")->GetChildText(&strName);
    EXPECT_EQ(kinds[i].second, S(strName));
  }
  m_hook->AnswerDialog(25162, 0);  // cancelled: nothing
  m_frame->AddNewFile();
  EXPECT_EQ(2, Binder("d_ldr")->GetChildCntAtt(CString("item_type"), CString("hyoudai")));

  std::string ledger = Src("ledger.xml", "EQUIPMENT\nby hand\n");
  m_frame->RunApli(Win(ledger));
  std::ifstream in(ledger);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("EQUIPMENT\n", text) << "the ledger editor had the file";
  EXPECT_TRUE(m_opened.empty());
  // In another binder the same file opens with its program.
  std::string other = Src("other.xml", "EQUIPMENT\nby hand\n");
  Click("d_spc");
  m_frame->RunApli(Win(other));
  std::ifstream in2(other);
  EXPECT_EQ("EQUIPMENT\nby hand\n",
            std::string((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>()));
  ASSERT_EQ(1u, m_opened.size());
  EXPECT_EQ(S(Win(other)), m_opened[0]);
}

// The CSV command writes the binder chosen in its dialog with the module's
// CSV writer.
TEST_P(MechWindow, CsvCommandWritesTheChosenBinder) {
  ASSERT_NE(nullptr, Open());
  Click("b_device");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("design.pdf"), Src("calc.pdf")}});
  Command(32773);
  ASSERT_EQ(2, Binder("b_device")->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
  std::string csv = m_dir + "/out/device.csv";
  fs::create_directories(m_dir + "/out");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {csv}});
  bool bChosen = false;
  m_hook->AnswerDialog(14031, [&](CDialog* pDlg) {
    auto* pCombo = static_cast<CComboBox*>(pDlg->GetDlgItem(1214));
    for (int i = 0; pCombo && i < pCombo->GetCount(); ++i) {
      CString strKind;
      if (auto* pDef = reinterpret_cast<CNodeOb*>(pCombo->GetItemData(i))) pDef->GetAttValue(CString("data_name"), &strKind);
      if (strKind != "b_device") continue;
      pCombo->SetCurSel(i);
      pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(1214, CBN_SELCHANGE), reinterpret_cast<LPARAM>(pCombo->GetSafeHwnd()));
      bChosen = true;
    }
    auto* pOut = static_cast<CListBox*>(pDlg->GetDlgItem(1220));
    if (pOut && pOut->GetCount() == 0) {
      auto* pItems = static_cast<CListBox*>(pDlg->GetDlgItem(1100));
      pItems->SetSel(0);
      pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(1100, LBN_SELCHANGE), reinterpret_cast<LPARAM>(pItems->GetSafeHwnd()));
      AfxTestHook::Click(pDlg, 1218);
    }
    return AfxTestHook::Click(pDlg, IDOK);
  });
  Command(32787);
  ASSERT_TRUE(bChosen) << "the dialog offers B機器図";
  std::ifstream in(csv, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no CSV written";
  int nLines = 0;
  for (std::string line; std::getline(in, line);) ++nLines;
  EXPECT_EQ(3, nLines) << "a header and one line per title";
}

// Outside the list the shown ledger title's first file tells the kind of a
// new file: no dialog is asked.
TEST_P(MechWindow, LedgerKindComesFromTheShownTitle) {
  ASSERT_NE(nullptr, Open());
  AfxGetApp()->WriteProfileInt("Setting", "NewFileDataDlg_RunApli", 0);
  Click("d_ldr");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("eq.xml", "EQUIPMENT\n")}});
  Command(32773);
  CNodeList titles(0);
  ASSERT_EQ(1, Binder("d_ldr")->GetChildNodes("台帳情報", &titles));
  CDataListViewBase* pList = m_frame->GetDataListView("d_ldr");
  pList->SelectItem(titles.GetObjectA(0));
  Pump();
  m_frame->SetActiveView(Tree());
  m_hook->AnswerDialog(25162, 0);  // a dialog, if asked, makes nothing
  m_frame->AddNewFile();
  CNodeList records(0);
  ASSERT_EQ(2, titles.GetObjectA(0)->GetChildNodes("オリジナルファイル情報", &records));
  CString strName;
  records.GetObjectA(1)->GetChildText(CString("オリジナルファイル名"), &strName);
  EXPECT_EQ("機器台帳.XML", S(strName));
}

// A title's field explains itself in the assist pane: the item it edits,
// whether the item is required, its size and the remark.
TEST_P(MechWindow, FieldExplainsItselfInTheAssistPane) {
  ASSERT_NE(nullptr, Open());
  Click("d_ldr");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("eq.xml", "EQUIPMENT\n")}});
  Command(32773);
  CNodeList titles(0);
  ASSERT_EQ(1, Binder("d_ldr")->GetChildNodes("台帳情報", &titles));
  m_frame->GetDataListView("d_ldr")->SelectItem(titles.GetObjectA(0));
  Pump();
  CWnd* pName = kittest::FieldAt(m_frame->GetInputView("d_ldr"), "台帳情報\\資料名");
  ASSERT_NE(nullptr, pName);
  kittest::ExpectAssistLines(m_frame, pName, {" 項目名 : 資料名", " 重要度 : 必須", " 文字数 : 全角63文字(半角127文字)",
                           " ﾃﾞｰﾀ表現 : 全角・半角文字", " 備考 : 資料の名称を記入する。"});
}
