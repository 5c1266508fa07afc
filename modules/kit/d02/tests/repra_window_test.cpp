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
#include <QTest>

#include <unistd.h>
#include <win/pathmap.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "UtilityView.h"
#include "ChangeViewWnd.h"
#include "D02Module.h"
#include "D02RepraDoc.h"
#include "D02RepraFrame.h"
#include "D02RepraIO.h"
#include "DocUtil.h"
#include "ModuleKit.h"
#include "KitTestSupport.h"
#include "KitWindowTest.h"
#include "NodeOb.h"
#include "RegLayout.h"
#include "widgets/SettingsDialog.h"
#include "TestDataSource.h"

namespace fs = std::filesystem;
using kittest::Pump;
using kittest::Shown;
using kittest::Win;
using kittest::WriteBytes;

namespace {

std::string S(const CString& s) { return std::string(static_cast<LPCTSTR>(s)); }


class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("RepraWindowTest") {}
};
CTestApp theApp;

int g_anchor;
CRuntimeClass* NoClass() { return nullptr; }
modkit::BinderDef g_defs[10];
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

class RepraWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    AfxGetApp()->InitInstance();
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
    m_host.dlvFilePath = Win(Con() + "/Dlv00001.dlv");
    modkit::SetHostValuesForTest(&m_host);
    repra::Options().SetDefaults();
    CLeftViewBase::SetInsertPause(0);
    m_hook.reset(new AfxTestHook);
  }
  void TearDown() override {
    Close();
    m_hook.reset();
    modkit::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  std::string Con() { return m_dir + "/data/documents/Dlv00001"; }
  std::string Src(const std::string& name) {
    std::string p = m_dir + "/src/" + name;
    WriteBytes(p, "%PDF-1.4\n");
    return p;
  }

  // A new construction's converted tree, opened in a window as the
  // document program opens it.
  CMainFrameRepra* Open() {
    fs::create_directories(Con());
    CNodeOb* pTree = repra::EmptyTree(g_desc);
    bool written = CFileConvertRepra(pTree, m_host.dataPath, 1, m_host.dlvFilePath).ConvertAndWrite();
    delete pTree;
    if (!written) return nullptr;
    m_doc.reset(new CRepraDoc);
    m_doc->m_bAutoDelete = FALSE;
    m_doc->SetHostValues(m_host);
    if (!m_doc->OnOpenDocument(m_host.dlvFilePath)) return nullptr;
    CCreateContext ctx;
    ctx.m_pCurrentDoc = m_doc.get();
    m_frame = new CMainFrameRepra;
    if (!m_frame->LoadFrame(25004, WS_OVERLAPPEDWINDOW, nullptr, &ctx)) return m_frame = nullptr;
    AfxGetApp()->m_pMainWnd = m_frame;
    m_frame->MoveWindow(CRect(0, 0, 1100, 760));
    m_frame->InitialUpdateFrame(m_doc.get(), TRUE);
    m_frame->ShowWindow(SW_SHOW);
    m_frame->StartProcess();
    m_frame->SetActiveView(m_frame->GetLeftViewBase());
    Pump();
    return m_frame;
  }
  void Close() {
    if (!m_frame) return;
    m_doc->SetModifiedFlag(FALSE);
    m_frame->SendMessage(WM_CLOSE);
    AfxGetApp()->m_pMainWnd = nullptr;
    m_frame = nullptr;
    Pump();
  }

  CLeftViewBase* Tree() { return m_frame->GetLeftViewBase(); }
  CNodeOb* Binder(const char* kind) {
    return m_doc->GetTreeData()->GetChildByPath(CString("dlvdata\\完成図書データ\\") + repra::FindKind(kind)->element);
  }
  HTREEITEM Item(const char* kind) { return Tree()->SearchItem(Binder(kind), nullptr); }
  void Click(HTREEITEM hItem) {
    kittest::ClickItem(Tree()->GetTreeCtrl(), hItem);
  }
  void Click(const char* kind) {
    HTREEITEM h = Item(kind);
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
  m_frame->SwitchView(CString(), nullptr);
  EXPECT_TRUE(m_frame->GetRightWnd()->IsSideHidden(1));
  EXPECT_EQ(0, m_frame->GetCurDataView());
}

// The title-add command: the chosen files become items of the selected
// binder, the list and the count follow, and the folder chosen becomes the
// next one; a read-only construction takes none.
TEST_F(RepraWindow, TitleAddFillsTheListAndTheDocument) {
  ASSERT_NE(nullptr, Open());
  const std::pair<const char*, const char*> cases[] = {{"plan", "資料情報"}, {"drawingf", "図面情報"}};
  for (const auto& c : cases) {
    Click(c.first);
    AfxFileAnswer answer;
    answer.paths = {Src("a.pdf"), Src("b.pdf")};
    m_hook->AnswerFileDialog(answer);
    Command(32773);
    CNodeList items(0);
    EXPECT_EQ(2, Binder(c.first)->GetChildNodes(c.second, &items)) << c.first << Messages();
    EXPECT_EQ(2, m_frame->GetDataListView(c.first)->GetListCtrl()->GetItemCount()) << c.first;
    std::string text = ItemText(c.first);
    EXPECT_EQ(" [2]", text.substr(text.size() - 4)) << c.first;
  }
  EXPECT_EQ(m_dir + "/src", win::ToLinuxPath(static_cast<LPCTSTR>(repra::Options().m_strAddPath)));

  m_doc->ReadOnlyCon(1);
  EXPECT_FALSE(Enabled(32773));
  EXPECT_EQ(0, m_frame->CanDataNew());
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("c.pdf")}});
  Command(32773);
  EXPECT_EQ(2, Binder("plan")->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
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
  CTestSource files;
  files.Add(CF_HDROP, CreateDropFilesData(paths));
  COleDataObject data(&files);
  CRect rc;
  pView->GetListCtrl()->GetWindowRect(&rc);
  pView->ScreenToClient(&rc);
  CPoint at = rc.CenterPoint();
  CDataListDropTarget target;
  EXPECT_TRUE(target.OnDrop(pView, &data, DROPEFFECT_MOVE, at));
  EXPECT_EQ(0, Binder("meet")->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
  EXPECT_TRUE(target.OnDrop(pView, &data, DROPEFFECT_COPY, at));
  EXPECT_EQ(2, Binder("meet")->GetChildCntAtt(CString("item_type"), CString("hyoudai"))) << Messages();
  EXPECT_EQ(2, pView->GetListCtrl()->GetItemCount());
  EXPECT_EQ("打合せ簿 [2]", ItemText("meet"));

  CStringArray longPaths;
  std::string deep = Src(std::string(250, 'd') + "/x.pdf");
  longPaths.Add(Win(deep));
  longPaths.Add(Win(Src("three.pdf")));
  CTestSource more;
  more.Add(CF_HDROP, CreateDropFilesData(longPaths));
  COleDataObject moreData(&more);
  EXPECT_TRUE(target.OnDrop(pView, &moreData, DROPEFFECT_COPY, at));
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
    place->SendMessage(WM_COMMAND, MAKEWPARAM(CFilePlcOp::IDC_ENABLE, BN_CLICKED),
                       reinterpret_cast<LPARAM>(check->GetSafeHwnd()));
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
  COptionRepra back;
  ASSERT_EQ(1, back.LoadOption(Win(file)));
  EXPECT_TRUE(back.m_bEnablePath);
  EXPECT_EQ(S(option.m_strDrawfPath), S(back.m_strDrawfPath));
  EXPECT_EQ(S(option.OptionText()), S(back.OptionText()));
}
