// The document window of the five modules of the 2004-2005 family, driven as
// a user drives it: clicks on the binder tree switch the panes, the frame's
// commands add titles and the folders of the other documents, drops fill
// the lists, and the document follows.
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
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "ChangeViewWnd.h"
#include "CtrlInfo.h"
#include "D03Doc.h"
#include "D03Frame.h"
#include "D03ItemViews.h"
#include "D03ListView.h"
#include "D03Module.h"
#include "D03Option.h"
#include "D03OrgFilePages.h"
#include "D03TreeView.h"
#include "DragDropPayload.h"
#include "ModuleHost.h"
#include "KitTestSupport.h"
#include "KitWindowTest.h"
#include "NodeOb.h"
#include "TestDataSource.h"
#include "UtilityView.h"
#include "ViewFrameLink.h"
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
  d03::ModuleIndex index;
  const char* word;
  const char* code;
  bool facility;
};
const ModuleCase kModules[] = {{d03::kAgrinVoltra17, "AgrinVoltra17", "AGRINVOLTRA17", true},
                               {d03::kVoltra16, "Voltra16", "VOLTRA16", true},
                               {d03::kTerrak, "Terrak", "TERRAK", false},
                               {d03::kAgrinTerrak, "AgrinTerrak", "AGRINTERRAK", false},
                               {d03::kHarboTerrak, "HarboTerrak", "HARBOTERRAK", false}};
void PrintTo(const ModuleCase& m, std::ostream* os) { *os << m.word; }
std::string CaseName(const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.word; }

std::string S(const CString& s) { return std::string(static_cast<LPCTSTR>(s)); }
CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}
CString Text(CNodeOb* p, const char* child) {
  CString s;
  if (p) p->GetChildText(CString(child), &s);
  return s;
}



const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

// The binders of the family with one sub-folder of the other documents
// that holds an original folder; the facility binder is added for the
// modules that have it.
const char kBinders[] =
    "<発注図面 data_name=\"drawings\" item_type=\"binder\"/><特記仕様書 data_name=\"spec\" item_type=\"binder\"/>"
    "<打合せ簿 data_name=\"meet\" item_type=\"binder\"/><施工計画書 data_name=\"plan\" item_type=\"binder\"/>"
    "<完成図面 data_name=\"drawingf\" item_type=\"binder\"/>"
    "<その他資料 data_name=\"othrs\" item_type=\"binder\">"
    "<サブフォルダ情報 data_name=\"sub_folder\" item_type=\"folder\" folder_name=\"00000\" othrs_fname=\"PRG\">"
    "<その他サブフォルダ名>ORG001</その他サブフォルダ名><その他サブフォルダ日本語名>工事履行報告書</その他サブフォルダ日本語名>"
    "<ORG data_name=\"org_folder\" item_type=\"folder\" folder_name=\"ORG\"><org_jpname>オリジナルフォルダ</org_jpname></ORG>"
    "</サブフォルダ情報></その他資料>";
const char kFacilityBinder[] = "<設備図書 data_name=\"facility\" item_type=\"binder\"/>";

// The program folder: the standards' installed set-up files.
std::string ProgramDir() {
  static std::string dir = [] {
    std::string d = (fs::temp_directory_path() / ("d03win_prog_" + std::to_string(getpid()))).string();
    fs::remove_all(d);
    fs::create_directories(d + "/MastSet");
    for (const auto& e : fs::directory_iterator(TestPath("D03_SETUP_DIR"))) {
      std::string name = e.path().filename().string();
      if (name.find("voltra") != std::string::npos || name.find("terrak") != std::string::npos ||
          name == "contype.cfg")
        fs::copy(e.path(), d + "/MastSet/" + name);
    }
    fs::create_directory_symlink(TestPath("D03_BIN_DIR") + "/versions", d + "/versions");
    for (const ModuleCase& m : kModules) {
      std::string lib = std::string("/lib") + m.word + ".so";
      fs::create_symlink(TestPath("D03_BIN_DIR") + lib, d + lib);
    }
    setenv("SUITE_BIN_DIR", d.c_str(), 1);
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("d03win_prog_" + std::to_string(getpid()))); });
    return d;
  }();
  return dir;
}

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("D03WindowTest") {}
};
CTestApp theApp;

// The module's classes as a plug-in makes them.
class CTestTree : public CD03TreeView {
  DECLARE_DYNCREATE(CTestTree)
};
IMPLEMENT_DYNCREATE(CTestTree, CD03TreeView)
class CTestList : public CD03ListView {
  DECLARE_DYNCREATE(CTestList)
};
IMPLEMENT_DYNCREATE(CTestList, CD03ListView)
d03::ModuleIndex g_index = d03::kAgrinVoltra17;
class CTestOrgPage : public CD03OrgFilePage {
  DECLARE_DYNCREATE(CTestOrgPage)
 public:
  CTestOrgPage() : CD03OrgFilePage(d03::Module(g_index)) {}
};
IMPLEMENT_DYNCREATE(CTestOrgPage, CD03OrgFilePage)
class CTestOrgSheet : public CD03OrgFileSheet {
 public:
  explicit CTestOrgSheet(CWnd* pParent) : CD03OrgFileSheet(pParent) {}
  COrgFilePageCommon* GetFilePage() override { return new CTestOrgPage; }
};
class CTestOrgView : public CD03OrgFileView {
  DECLARE_DYNCREATE(CTestOrgView)
 protected:
  CTestOrgView() { m_pSheet = new CTestOrgSheet(this); }
};
IMPLEMENT_DYNCREATE(CTestOrgView, CD03OrgFileView)

CRuntimeClass* TreeClass() { return RUNTIME_CLASS(CTestTree); }
CRuntimeClass* ListClass() { return RUNTIME_CLASS(CTestList); }
CRuntimeClass* InputClass(const char* pszKind) { return d03::ItemViews(pszKind).input; }
CRuntimeClass* OrgFileClass() { return RUNTIME_CLASS(CTestOrgView); }
int g_options = 0;
void Options(CWnd*, CD03Doc*) { ++g_options; }
const d03::ViewClasses kViews = {TreeClass, ListClass, InputClass, OrgFileClass, Options};

class CTestFrame : public CD03Frame {
  DECLARE_DYNCREATE(CTestFrame)
 public:
  static d03::ModuleIndex s_index;
  CTestFrame() : CD03Frame(d03::Module(s_index), kViews) {}
};
IMPLEMENT_DYNCREATE(CTestFrame, CD03Frame)
d03::ModuleIndex CTestFrame::s_index = d03::kAgrinVoltra17;

class D03Window : public ::testing::TestWithParam<ModuleCase> {
 protected:
  void SetUp() override {
    ProgramDir();
    ASSERT_TRUE(AfxWinInit());
    AfxGetApp()->InitInstance();
    m_dir = kittest::StartHost("d03win", m_host);
    d03::Options(d03::Module(GetParam().index)).SetDefaults();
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
  std::string Src(const char* name, const char* bytes = "x") {
    std::string p = m_dir + "/src/" + name;
    WriteBytes(p, bytes);
    return p;
  }

  // Opens the construction in a window as the document program does.
  CD03Frame* Open() {
    std::string binders = std::string(kBinders) + (GetParam().facility ? kFacilityBinder : "");
    std::string text = std::string(kXmlHead) + "<dlvdata><manage_info><check_flg>0</check_flg><criterion>" +
                       GetParam().code + "</criterion><dll_version>7, 0, 1, 3</dll_version><dlv_version>6" +
                       "</dlv_version></manage_info><完成図書データ>" + binders + "</完成図書データ></dlvdata>\r\n";
    WriteBytes(Con() + "/Dlv00001.dlv", text);
    m_doc.reset(new CD03Doc(d03::Module(GetParam().index)));
    m_doc->m_bAutoDelete = FALSE;
    m_doc->SetHostValues(m_host);
    if (!m_doc->OnOpenDocument(m_host.dlvFilePath)) return nullptr;
    CTestFrame::s_index = GetParam().index;
    g_index = GetParam().index;
    m_frame = static_cast<CTestFrame*>(kittest::OpenFrame(new CTestFrame, m_doc.get()));
    return m_frame;
  }
  void Close() {
    if (!m_frame) return;
    kittest::CloseFrame(m_frame, m_doc.get());
    m_frame = nullptr;
  }

  CD03TreeView* Tree() { return dynamic_cast<CD03TreeView*>(m_frame->GetLeftViewBase()); }
  CNodeOb* Binder(const char* dataName) { return m_doc->GetDataNode(m_doc->GetTreeData(), dataName); }
  CNodeOb* Othrs() { return Binder("othrs"); }
  CNodeOb* SubFolder(const char* jpName) { return m_doc->FindSubJpFolder(Othrs(), jpName, nullptr); }
  HTREEITEM Item(CNodeOb* pNode) { return Tree()->SearchItem(pNode, nullptr); }
  HTREEITEM Item(const char* dataName) { return Item(Binder(dataName)); }

  // A left click on the item's text.
  void Click(HTREEITEM hItem) {
    ASSERT_NE(nullptr, hItem);
    kittest::ClickItem(Tree()->GetTreeCtrl(), hItem);
  }
  void Click(const char* dataName) { Click(Item(dataName)); }
  void Click(CNodeOb* pNode) { Click(Item(pNode)); }
  std::string ItemText(HTREEITEM h) { return S(Tree()->GetTreeCtrl().GetItemText(h)); }
  std::string ItemText(const char* dataName) { return ItemText(Item(dataName)); }
  std::string Assist() {
    std::string s = S(m_frame->GetAssistView()->GetText());
    return s.substr(0, s.find('\n'));
  }
  void Command(UINT nID) { kittest::SendCommand(m_frame, nID); }
  // Whether the frame enables a command now.
  bool Enabled(UINT nID) { return kittest::Enabled(m_frame, nID); }
  std::string Messages() { return kittest::Messages(*m_hook); }
  int MessagesWith(const std::string& text) { return kittest::MessagesWith(*m_hook, text); }
  // The sub-folders of その他資料 as "name/word" in order.
  std::string SubFolders() {
    std::string s;
    CNodeList subs(0);
    Othrs()->GetChildNodes("サブフォルダ情報", &subs);
    for (int i = 0; i < subs.GetCount(); ++i)
      s += S(Text(subs.GetObjectA(i), "その他サブフォルダ日本語名")) + "/" + S(Att(subs.GetObjectA(i), "othrs_fname")) + " ";
    subs.RemoveAll(0);
    return s;
  }
  // Drops the files on the list of the kind shown now.
  void Drop(const char* dataName, const std::vector<std::string>& files, DROPEFFECT effect = DROPEFFECT_COPY) {
    CDataListViewBase* pView = m_frame->GetDataListView(dataName);
    ASSERT_NE(nullptr, pView) << dataName;
    CStringArray paths;
    for (const std::string& f : files) paths.Add(Win(f));
    CTestSource source;
    source.Add(CF_HDROP, CreateDropFilesData(paths));
    COleDataObject data(&source);
    CRect rc;
    pView->GetListCtrl()->GetWindowRect(&rc);
    pView->ScreenToClient(&rc);
    CDataListDropTarget target;
    EXPECT_TRUE(target.OnDrop(pView, &data, effect, rc.CenterPoint()));
    Pump();
  }

  std::string m_dir;
  modkit::HostValues m_host;
  std::unique_ptr<AfxTestHook> m_hook;
  std::unique_ptr<CD03Doc> m_doc;
  CD03Frame* m_frame = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Family, D03Window, ::testing::ValuesIn(kModules), CaseName);

}  // namespace

// The tree shows every binder and folder with its count; a click shows the
// panes of its kind and names its delivery folder in the assist pane.
TEST_P(D03Window, ClickingABinderShowsThePanesOfItsKind) {
  ASSERT_NE(nullptr, Open());
  EXPECT_EQ("発注図面 [0]", ItemText("drawings"));
  EXPECT_EQ("完成図面 [0]", ItemText("drawingf"));
  EXPECT_EQ("その他資料 [0]", ItemText("othrs"));
  EXPECT_EQ("工事履行報告書 [0]", ItemText(Item(SubFolder("工事履行報告書"))));
  CNodeOb* pOrg = SubFolder("工事履行報告書")->GetChild("ORG");
  EXPECT_EQ("オリジナルフォルダ [0]", ItemText(Item(pOrg)));
  EXPECT_EQ(GetParam().facility, Item("facility") != nullptr);
  EXPECT_EQ(GetParam().facility, m_frame->GetDataListView("facility") != nullptr);

  // Nothing selected (the construction): no data to enter.
  Tree()->GetTreeCtrl().SelectItem(nullptr);
  EXPECT_EQ("INDEX_C\n工事情報は入力できません", S(Tree()->GetShowSelectedItem()));

  struct Case {
    const char* kind;
    bool list, input, orgFile;
    const char* assist;
  };
  std::vector<Case> cases = {
      {"drawings", true, true, false, "DRAWINGS"}, {"spec", true, false, false, "SPEC"},
      {"meet", true, true, true, "MEET"},          {"plan", true, true, true, "PLAN"},
      {"drawingf", true, true, false, "DRAWINGF"}, {"othrs", false, false, false, "OTHRS"},
  };
  if (GetParam().facility) cases.push_back({"facility", true, true, true, "FACILITY"});
  for (const Case& c : cases) {
    Click(c.kind);
    EXPECT_EQ(c.kind, S(Tree()->GetSelectedItemDataName()));
    if (c.list) {
      CDataListViewBase* pList = m_frame->GetDataListView(c.kind);
      ASSERT_NE(nullptr, pList) << c.kind;
      EXPECT_TRUE(Shown(pList)) << c.kind;
      EXPECT_EQ(Binder(c.kind), pList->GetDataNode()) << c.kind;
    }
    EXPECT_EQ(c.input, !m_frame->GetRightWnd()->IsSideHidden(1)) << c.kind;
    if (c.input) {
      EXPECT_TRUE(Shown(m_frame->GetInputView(c.kind))) << c.kind;
    }
    EXPECT_EQ(c.orgFile, c.input && !m_frame->GetBottomWnd()->IsSideHidden(1)) << c.kind;
    EXPECT_EQ(c.assist, Assist()) << c.kind;
  }
  // A sub-folder names its delivery folder word; an original folder has
  // its list but no input view.
  Click(SubFolder("工事履行報告書"));
  EXPECT_EQ("PRG", Assist());
  EXPECT_TRUE(Shown(m_frame->GetDataListView("sub_folder")));
  EXPECT_FALSE(m_frame->GetBottomWnd()->IsSideHidden(1));
  Click(pOrg);
  EXPECT_EQ("org_folder", S(Tree()->GetSelectedItemDataName()));
  EXPECT_TRUE(m_frame->GetRightWnd()->IsSideHidden(1));
}

// Each row of a list shows its own record's values, column by column.
TEST_P(D03Window, ListRowsShowTheirOwnRecordsValues) {
  ASSERT_NE(nullptr, Open());
  CNodeOb* pDrawings = Binder("drawings");
  for (const char* v : {"1", "2"}) {
    CNodeOb* d = pDrawings->AddChild("図面情報");
    d->AddAtt("item_type", "file");
    d->AddChild("図面名", (std::string("平面図") + v).c_str());
    d->AddChild("図面ファイル名", (std::string("D000") + v + "Z.P21").c_str());
    d->AddChild("図面番号", (std::string("00") + v).c_str());
  }
  Click("meet");
  Click("drawings");
  CListCtrl* pList = m_frame->GetDataListView("drawings")->GetListCtrl();
  for (int i = 0; i < 50 && pList->GetItemCount() < 2; ++i) Pump();
  ASSERT_EQ(2, pList->GetItemCount());
  // The timer fills the rows' other cells.
  for (int i = 0; i < 400 && (pList->GetItemText(0, 1).IsEmpty() || pList->GetItemText(1, 1).IsEmpty()); ++i) {
    Pump();
    usleep(10000);
  }
  for (int row = 0; row < 2; ++row) {
    std::string cells;
    for (int col = 0; col < pList->GetHeaderCtrl()->GetItemCount(); ++col) cells += S(pList->GetItemText(row, col)) + "|";
    SCOPED_TRACE(cells);
    std::string own = cells.find("平面図1|") != std::string::npos ? "1" : "2", other = own == "1" ? "2" : "1";
    EXPECT_NE(std::string::npos, cells.find("平面図" + own + "|"));
    EXPECT_NE(std::string::npos, cells.find("D000" + own + "Z.P21|"));
    EXPECT_NE(std::string::npos, cells.find("00" + own + "|"));
    EXPECT_EQ(std::string::npos, cells.find("00" + other + "|"));
  }
}

// Titles go into the title binders and the sub-folders, never into
// その他資料 itself; その他資料 counts only titles directly under it.
TEST_P(D03Window, TitleAddFillsTheSelectedBinderOrSubFolder) {
  ASSERT_NE(nullptr, Open());
  Click("othrs");
  EXPECT_FALSE(Enabled(32773));
  Click("drawings");
  EXPECT_FALSE(Enabled(32773));

  std::vector<std::pair<CNodeOb*, const char*>> cases = {{Binder("meet"), "打合せ簿情報"},
                                                         {SubFolder("工事履行報告書"), "その他資料情報"}};
  if (GetParam().facility) cases.push_back({Binder("facility"), "設備図書情報"});
  for (const auto& c : cases) {
    Click(c.first);
    ASSERT_TRUE(Enabled(32773)) << c.second;
    m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("a.pdf"), Src("b.pdf")}});
    Command(32773);
    CNodeList items(0);
    EXPECT_EQ(2, c.first->GetChildNodes(c.second, &items)) << c.second << Messages();
    items.RemoveAll(0);
    std::string text = ItemText(Item(c.first));
    EXPECT_EQ(" [2]", text.substr(text.size() - 4)) << c.second;
    std::string kind = S(Att(c.first, "data_name"));
    EXPECT_EQ(2, m_frame->GetDataListView(kind.c_str())->GetListCtrl()->GetItemCount()) << c.second;
  }
  EXPECT_EQ("その他資料 [0]", ItemText("othrs"));
  Click("othrs");
  EXPECT_EQ(2, Tree()->GetChildDataCnt()) << "every title of the sub-folders";

  // A kind without titles: the module's own class names the error.
  Click("drawings");
  CStringArray paths;
  paths.Add(Win(Src("c.pdf")));
  Tree()->HyodaiAdd(&paths, nullptr, 0);
  EXPECT_EQ(1, MessagesWith(std::string("CLeftView") + GetParam().word + "::HyodaiAdd\n標題追加ｴﾗｰ")) << Messages();
  EXPECT_EQ(0, Binder("drawings")->GetChildCnt());

  // A read-only construction takes none.
  Click("meet");
  m_doc->ReadOnlyCon(1);
  EXPECT_FALSE(Enabled(32773));
}

// Ctrl+S on the window saves the data tree through the document's save:
// the file on disk is whole XML holding the titles added since it opened
// (as xmllint reads it), and no temporary is left beside it. A read-only
// construction's file is not written.
TEST_P(D03Window, CtrlSSavesTheDataTree) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  kittest::ExpectCtrlSSavesTheDataTree({Tree(), m_frame, m_doc.get(), m_hook.get(), Con() + "/Dlv00001.dlv",
                                        u8"count(//打合せ簿情報)", std::string(GetParam().code),
                                        [&](const char* name) { return Src(name); }});
  Close();
}

// The folder commands on その他資料: the report and check folders once
// each, a plain folder named at once, and the port folders replacing all
// sub-folders after the question.
TEST_P(D03Window, SubFolderCommandsMakeTheirFolders) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  for (UINT id : {32903u, 32911u, 32912u, 32913u}) EXPECT_FALSE(Enabled(id)) << id;
  Click("othrs");
  EXPECT_FALSE(Enabled(32911)) << "工事履行報告書 exists";
  ASSERT_TRUE(Enabled(32912));
  Command(32912);
  CNodeOb* pChk = SubFolder("段階確認書");
  ASSERT_NE(nullptr, pChk);
  EXPECT_EQ("CHK", S(Att(pChk, "othrs_fname")));
  EXPECT_EQ(pChk, Tree()->GetSelectedItemData());
  EXPECT_EQ("CHK", Assist());
  EXPECT_EQ(1, m_doc->GetDocModifyFlg());
  Click("othrs");
  EXPECT_FALSE(Enabled(32912));

  // A plain folder goes straight into its name dialog.
  auto saved = edelview::Link().subFolderEdit;
  CNodeOb* pEdited = nullptr;
  edelview::Link().subFolderEdit = [&](CNodeOb* p, CWnd*) { return pEdited = p, 0; };
  ASSERT_TRUE(Enabled(32903));
  Command(32903);
  edelview::Link().subFolderEdit = saved;
  CNodeOb* pPlain = SubFolder("サブフォルダ");
  ASSERT_NE(nullptr, pPlain);
  EXPECT_EQ(pPlain, pEdited);
  EXPECT_EQ(pPlain, Tree()->GetSelectedItemData());
  EXPECT_EQ("OTH", Assist());
  EXPECT_TRUE(Enabled(32904));
  EXPECT_TRUE(Enabled(32906));

  // The port folders: cancelled, nothing changes; agreed, three folders in
  // place of all.
  Click("othrs");
  std::string before = SubFolders();
  m_hook->AnswerMessageBox(IDCANCEL, "今あるサブフォルダを全て削除します");
  Command(32913);
  EXPECT_EQ(before, SubFolders());
  m_hook->AnswerMessageBox(IDOK, "今あるサブフォルダを全て削除します");
  Command(32913);
  EXPECT_EQ("業務確認書/CHK 検査書/CHK 履行報告書/PRG ", SubFolders()) << Messages();
  EXPECT_EQ(SubFolder("履行報告書"), Tree()->GetSelectedItemData());
  EXPECT_FALSE(fs::exists(Con() + "/OTHRS/00000")) << "the old folders go with their disk folders";
  Click("othrs");
  EXPECT_TRUE(Enabled(32911));
  EXPECT_TRUE(Enabled(32912));

  // Read-only: no folder command.
  m_doc->ReadOnlyCon(1);
  for (UINT id : {32903u, 32911u, 32912u, 32913u}) EXPECT_FALSE(Enabled(id)) << id;
}

// The OTHRS folder of the completion drawings is added once; files go into
// it and into original folders, which no command adds.
TEST_P(D03Window, FilesGoIntoTheOthrsAndOriginalFolders) {
  ASSERT_NE(nullptr, Open());
  Click("drawingf");
  ASSERT_TRUE(Enabled(32903));
  Command(32903);
  CNodeOb* pOthrs = Binder("drawingf")->GetChild("OTHRS");
  ASSERT_NE(nullptr, pOthrs);
  Click("drawingf");
  EXPECT_FALSE(Enabled(32903)) << "one OTHRS folder only";

  CNodeOb* pOrg = SubFolder("工事履行報告書")->GetChild("ORG");
  Click(pOrg);
  EXPECT_FALSE(Enabled(32903)) << "no original folder is added";
  EXPECT_TRUE(Tree()->CanFileAdd());
  CStringArray paths;
  paths.Add(Win(Src("org.dat")));
  Tree()->FileAdd(&paths, nullptr, 0);
  EXPECT_EQ(1, pOrg->GetChildCntAtt(CString("item_type"), CString("file"))) << Messages();
  Click(pOthrs);
  EXPECT_TRUE(Tree()->CanFileAdd());
  EXPECT_FALSE(Tree()->CanHyodaiAdd());
}

// Files dropped from the shell: a copy adds titles or files by the list's
// kind at the drop point, a move adds nothing.
TEST_P(D03Window, DroppedFilesJoinTheListByItsKind) {
  ASSERT_NE(nullptr, Open());
  CNodeOb* pSub = SubFolder("工事履行報告書");
  Click(pSub);
  Drop("sub_folder", {Src("一.pdf"), Src("二.pdf")}, DROPEFFECT_MOVE);
  EXPECT_EQ(0, pSub->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
  Drop("sub_folder", {Src("一.pdf"), Src("二.pdf")});
  EXPECT_EQ(2, pSub->GetChildCntAtt(CString("item_type"), CString("hyoudai"))) << Messages();
  EXPECT_EQ(2, m_frame->GetDataListView("sub_folder")->GetListCtrl()->GetItemCount());
  EXPECT_EQ("工事履行報告書 [2]", ItemText(Item(pSub)));

  // An original folder takes them as plain files.
  CNodeOb* pOrg = pSub->GetChild("ORG");
  Click(pOrg);
  Drop("org_folder", {Src("三.dat")});
  EXPECT_EQ(1, pOrg->GetChildCntAtt(CString("item_type"), CString("file"))) << Messages();
  EXPECT_EQ("オリジナルフォルダ [1]", ItemText(Item(pOrg)));

  if (GetParam().facility) {
    Click("facility");
    Drop("facility", {Src("設備.pdf")});
    EXPECT_EQ(1, Binder("facility")->GetChildCntAtt(CString("item_type"), CString("hyoudai"))) << Messages();
  }
  // Titles of a sub-folder are deleted as titles; the original-file page
  // that showed the deleted title's files lets go of their rows.
  Click(pSub);
  auto* pList = dynamic_cast<CD03ListView*>(m_frame->GetDataListView("sub_folder"));
  ASSERT_NE(nullptr, pList);
  EXPECT_EQ(1, pList->IsHyoudai());
  pList->GetListCtrl()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  Pump();
  auto* pOrgView = dynamic_cast<CD03OrgFileView*>(m_frame->GetShowOrgFileView());
  ASSERT_NE(nullptr, pOrgView);
  EXPECT_EQ(1, pOrgView->GetFilePage()->GetListCtrl()->GetItemCount());
  EXPECT_TRUE(pList->CanHyodaiDel());
  pList->DeleteSelectedItems();
  Pump();
  EXPECT_EQ(1, pSub->GetChildCntAtt(CString("item_type"), CString("hyoudai"))) << Messages();
  // (A row left pointing at a deleted record brings the window down when
  // it closes.)
  Close();
}

// The add-file dialog's folder: the general one while the per-binder option
// is off, else by the selected binder, the meeting tab and the sub-folder's
// name; an original folder opens where other sub-folders do.
TEST_P(D03Window, AddFileFolderFollowsTheBinderWhenAsked) {
  ASSERT_NE(nullptr, Open());
  CD03Option& o = d03::Options(m_frame->Module());
  o.m_strAddPath = "C:\\general";
  o.m_strDrawingfPath = "C:\\drawingf";
  o.m_strMeetPath = "C:\\meet";
  o.m_strOthrsPath = "C:\\othrs";
  o.m_strConstReportPath = "C:\\report";
  o.m_strConfirmPath = "C:\\confirm";
  o.m_strFacilityPath = "C:\\facility";
  Click("othrs");
  Command(32912);
  struct Case {
    CNodeOb* node;
    const char* folder;
  };
  std::vector<Case> cases = {{Binder("drawingf"), "C:\\drawingf"},
                             {Binder("meet"), "C:\\meet"},
                             {Binder("othrs"), ""},
                             {SubFolder("工事履行報告書"), "C:\\report"},
                             {SubFolder("段階確認書"), "C:\\confirm"},
                             {SubFolder("工事履行報告書")->GetChild("ORG"), "C:\\othrs"}};
  if (GetParam().facility) cases.push_back({Binder("facility"), "C:\\facility"});
  for (const Case& c : cases) {
    Click(c.node);
    o.m_bEnablePath = FALSE;
    EXPECT_EQ("C:\\general", S(m_frame->GetFileAddDlgOpenPath())) << c.folder;
    o.m_bEnablePath = TRUE;
    EXPECT_EQ(c.folder, S(m_frame->GetFileAddDlgOpenPath())) << c.folder;
  }
}

// New files: every binder takes them while a list is active on a writable
// document; the options command goes to the module.
TEST_P(D03Window, NewFilesAndOptionsCommands) {
  ASSERT_NE(nullptr, Open());
  Click("drawings");
  EXPECT_FALSE(m_frame->CanDataNew()) << "the tree is active";
  for (const char* kind : {"drawings", "othrs_folder", "meet"}) {
    CNodeOb* pNode = std::string(kind) == "othrs_folder" ? nullptr : Binder(kind);
    if (!pNode) {
      Click("drawingf");
      Command(32903);
      pNode = Binder("drawingf")->GetChild("OTHRS");
    }
    Click(pNode);
    m_frame->SetActiveView(m_frame->GetDataListView(kind));
    EXPECT_TRUE(m_frame->CanDataNew()) << kind;
    EXPECT_TRUE(m_frame->CanNewFileData()) << kind;
  }
  CString strCreated;
  Click("meet");
  Tree()->CreateDataNew("新規.txt", strCreated);
  EXPECT_EQ(1, Binder("meet")->GetChildCntAtt(CString("item_type"), CString("hyoudai"))) << Messages();
  m_doc->ReadOnlyCon(1);
  EXPECT_FALSE(m_frame->CanDataNew());
  g_options = 0;
  Command(32788);
  EXPECT_EQ(1, g_options);
}

// The original-file page under a title: its kind and fields follow the
// view above it, and a drop onto it adds original files to the shown title
// until the title holds 359 of them.
TEST_P(D03Window, OrgFilePageFollowsItsTitleAndRefusesDropsPastTheLimit) {
  ASSERT_NE(nullptr, Open());
  struct Case {
    CNodeOb* owner;
    const char* item;
    const char* kind;
    int type;
    bool spares;
  };
  std::vector<Case> cases = {{Binder("meet"), "打合せ簿情報", "meet", 0, false},
                             {SubFolder("工事履行報告書"), "その他資料情報", "othrs", 2, true}};
  if (GetParam().facility) cases.push_back({Binder("facility"), "設備図書情報", "facility", 3, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Click(c.owner);
    m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("title.pdf")}});
    Command(32773);
    CNodeOb* pTitle = c.owner->GetChild(c.item);
    ASSERT_NE(nullptr, pTitle) << Messages();
    std::string listKind = S(Att(c.owner, "data_name"));
    CDataListViewBase* pList = m_frame->GetDataListView(listKind.c_str());
    pList->SelectItem(pTitle);
    Pump();
    auto* pView = dynamic_cast<CD03OrgFileView*>(m_frame->GetShowOrgFileView());
    ASSERT_NE(nullptr, pView);
    auto* pPage = dynamic_cast<CD03OrgFilePage*>(pView->GetFilePage());
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(c.kind, S(pPage->GetDataName()));
    EXPECT_EQ(c.type, pPage->GetDataType());
    // The fields' control names are found in the kind's control definitions.
    EXPECT_NE(std::string::npos, S(pPage->m_edVersion.GetDataPath()).find("オリジナルファイル情報"));
    EXPECT_EQ(c.spares, pPage->m_edSpare[0].IsWindowVisible() != FALSE);
    // The fields show the selected file record's values.
    CNodeOb* pRecord = pTitle->GetChild("オリジナルファイル情報");
    ASSERT_NE(nullptr, pRecord);
    if (!pRecord->SetChildText(CString("オリジナルファイル内容"), CString("配筋図")))
      pRecord->InsertChild(CString("オリジナルファイル内容"), CString("配筋図"), pRecord->GetChildCnt());
    CListCtrl* pFiles = pPage->GetListCtrl();
    for (int i = 0; i < 50 && pFiles->GetItemCount() == 0; ++i) Pump();
    ASSERT_LT(0, pFiles->GetItemCount());
    pFiles->SetItemState(0, 0, LVIS_SELECTED);
    pFiles->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Pump();
    CString shown;
    pPage->m_edContent.GetWindowText(shown);
    EXPECT_EQ(CString("配筋図"), shown);

    // Fill the title up to one below the limit: one more goes in, the next
    // is refused with the limit's message.
    auto records = [&] {
      CNodeList all(0);
      int n = pTitle->GetChildNodes("オリジナルファイル情報", &all);
      all.RemoveAll(0);
      return n;
    };
    for (int i = records(); i < 358; ++i) pTitle->AddChild("オリジナルファイル情報");
    ASSERT_EQ(358, records());
    CStringArray paths;
    paths.Add(Win(Src("org1.dat")));
    CRect rc;
    pPage->GetListCtrl()->GetWindowRect(&rc);
    pPage->ScreenToClient(&rc);
    pPage->DropFiles(&paths, DROPEFFECT_COPY, rc.CenterPoint());
    Pump();
    EXPECT_EQ(359, records()) << Messages();
    size_t nShown = m_hook->Shown().size();
    paths.SetAt(0, Win(Src("org2.dat")));
    pPage->DropFiles(&paths, DROPEFFECT_COPY, rc.CenterPoint());
    Pump();
    EXPECT_EQ(359, records());
    EXPECT_GT(m_hook->Shown().size(), nShown) << "the refusal is told";
    EXPECT_FALSE(fs::exists(Con() + "/" + S(Att(c.owner, "data_name")) + "/org2.dat"));
  }
}

// The selection hints of the document reach only the page of their kind.
TEST_P(D03Window, SelectionHintsReachOnlyThePageOfTheirKind) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("title.pdf")}});
  Command(32773);
  CNodeOb* pTitle = Binder("meet")->GetChild("打合せ簿情報");
  ASSERT_NE(nullptr, pTitle);
  m_frame->GetDataListView("meet")->SelectItem(pTitle);
  Pump();
  auto* pView = dynamic_cast<CD03OrgFileView*>(m_frame->GetShowOrgFileView());
  ASSERT_NE(nullptr, pView);
  CStringArray paths;
  paths.Add(Win(Src("a.dat")));
  paths.Add(Win(Src("b.dat")));
  m_doc->AddMeet16OrgFiles(pTitle, &paths, nullptr, 0, nullptr, 1);
  Pump();
  CListCtrl* pList = pView->GetFilePage()->GetListCtrl();
  ASSERT_EQ(3, pList->GetItemCount()) << Messages();  // the title's own file first
  CNodeList records(0);
  pTitle->GetChildNodes("オリジナルファイル情報", &records);
  CNodeOb* pSecond = records.GetObjectA(1);
  records.RemoveAll(0);
  pList->SetItemState(-1, 0, LVIS_SELECTED);
  for (UINT hint : {2227u, 1337u}) {
    m_doc->UpdateAllViews(nullptr, hint, reinterpret_cast<CObject*>(pSecond));
    Pump();
    EXPECT_EQ(0u, pList->GetSelectedCount()) << hint;
  }
  m_doc->UpdateAllViews(nullptr, 1336, reinterpret_cast<CObject*>(pSecond));
  Pump();
  EXPECT_EQ(1u, pList->GetSelectedCount());
  EXPECT_EQ(1, pList->GetNextItem(-1, LVNI_SELECTED));
}

// A title's field explains itself in the assist pane: the item it edits,
// whether the item is required, its size and the remark.
TEST_P(D03Window, FieldExplainsItselfInTheAssistPane) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("a.pdf")}});
  Command(32773);
  CNodeList titles(0);
  ASSERT_EQ(1, Binder("meet")->GetChildNodes("打合せ簿情報", &titles)) << Messages();
  m_frame->GetDataListView("meet")->SelectItem(titles.GetObjectA(0));
  titles.RemoveAll(0);
  Pump();
  CWnd* pName = kittest::FieldAt(m_frame->GetInputView("meet"), "打合せ簿情報\\打合せ簿名称");
  ASSERT_NE(nullptr, pName);
  kittest::ExpectAssistLines(m_frame, pName, {" 項目名 : 打合せ簿名称", " 重要度 : 必須", " 文字数 : 全角63文字(半角127文字)",
                           " ﾃﾞｰﾀ表現 : 全角・半角文字", " 備考 : 打合せ簿の名称を記入する。"});
}

// The meeting record's page is reached whole: at the input row's standard
// height it shows every control, and in a row made low the view scrolls
// down to its last control.
TEST_P(D03Window, TheMeetingRecordPageIsReachedWhole) {
  ASSERT_NE(nullptr, Open());
  Click("meet");
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("a.pdf")}});
  Command(32773);
  CNodeList titles(0);
  ASSERT_EQ(1, Binder("meet")->GetChildNodes("打合せ簿情報", &titles)) << Messages();
  m_frame->GetDataListView("meet")->SelectItem(titles.GetObjectA(0));
  titles.RemoveAll(0);
  Pump();
  auto* view = dynamic_cast<CScrollView*>(m_frame->GetInputView("meet"));
  ASSERT_NE(nullptr, view);
  // The lowest bottom of the first page's shown controls, in the view's
  // client coordinates.
  auto lowest = [&] {
    CWnd* sheet = view->GetWindow(GW_CHILD);
    int bottom = -1;
    for (CWnd* w = sheet ? sheet->GetWindow(GW_CHILD) : nullptr; w; w = w->GetWindow(GW_HWNDNEXT)) {
      if (!w->IsWindowVisible() || !dynamic_cast<CPropertyPage*>(w)) continue;
      for (CWnd* c = w->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (!c->IsWindowVisible()) continue;
        CRect rc;
        c->GetWindowRect(&rc);
        view->ScreenToClient(&rc);
        bottom = std::max(bottom, static_cast<int>(rc.bottom));
      }
    }
    return bottom;
  };
  CRect client;
  view->GetClientRect(&client);
  int last = lowest();
  ASSERT_GT(last, 0) << "no control on the page";
  EXPECT_LE(last, client.bottom) << "the standard height cuts the page";
  // A low row: the scroll bar's end shows the last control.
  m_frame->GetBottomWnd()->SetRowInfo(0, 120, 100);
  m_frame->GetBottomWnd()->RecalcLayout();
  Pump();
  view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  Pump();
  view->GetClientRect(&client);
  last = lowest();
  EXPECT_GT(last, 0);
  EXPECT_LE(last, client.bottom) << "the view does not scroll to the page's last control";
}
