// The document program opening constructions of the family, run in this
// process on the test database: a new construction of each module opens at
// the current layout and is saved so; the water agency module's window is
// its frame, the tree shows the binders, a click on a binder fills its list,
// and a title added through the frame reaches the data tree file when the
// window closes.
#include <afxtesthook.h>

#include <BaseDoc.h>
#include <NodeOb.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ChangeViewWnd.h"
#include "DataListViewBase.h"
#include "KitDeskTest.h"
#include "KitTestSupport.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "UtilityView.h"
#include "test_paths.h"

using dbms_testing::TestPath;

CDocDeskApp theApp;

namespace fs = std::filesystem;
using kittest::FrameOf;
using kittest::PumpUntil;
using kittest::Threads;

namespace {

std::string S(const CString& s) { return std::string(static_cast<LPCTSTR>(s)); }

CString Text(CNodeOb* p, const char* path) {
  CString s;
  if (CNodeOb* c = p ? p->GetChildByPath(path) : nullptr) c->GetChildText(&s);
  return s;
}

// The window below pParent, at any depth, whose control id is nID.
CWnd* Descendant(CWnd* pParent, UINT nID) {
  for (CWnd* p = pParent ? pParent->GetWindow(GW_CHILD) : nullptr; p; p = p->GetWindow(GW_HWNDNEXT)) {
    if (static_cast<UINT>(p->GetDlgCtrlID()) == nID) return p->GetParent();
    if (CWnd* pFound = Descendant(p, nID)) return pFound;
  }
  return nullptr;
}

struct DeskCase {
  const char* code;
  const char* standard;  // the construction's applied standard
  const char* docClass;
  const char* firstBinder;
  const char* specBinder;
};

class D02Desk : public kittest::DeskTest {
 protected:
  D02Desk()
      : DeskTest(TestPath("D02_BIN_DIR"), {"libSiteFields.so", "MastSet", "versions", "libAquor.so", "libAgrin.so",
                                           "libLandor.so", "libHarbo.so", "libVoltra.so", "libRepra.so"}) {}

  // A title added to the meeting records from a file through the tool bar's
  // command; then the frame's input check names what the title lacks.
  void AddMeetTitleAndCheck(CMainFrameBase* pFrame, CNodeOb* pMeet, const char* record, const char* nameElement) {
    ASSERT_NE(nullptr, pMeet);
    CLeftViewBase* pTree = pFrame->GetLeftViewBase();
    ASSERT_NE(nullptr, pTree);
    ASSERT_TRUE(PumpUntil([&] { return pTree->SearchItem(pMeet, nullptr) != nullptr; }));
    kittest::ClickItem(pTree->GetTreeCtrl(), pTree->SearchItem(pMeet, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return pTree->GetSelectedItemData() == pMeet; }));
    std::string src = (m_home / "src" / "confer.pdf").string();
    fs::create_directories(fs::path(src).parent_path());
    std::ofstream(src) << "pdf";
    AfxTestHook hook;
    hook.AnswerFileDialog(AfxFileAnswer{TRUE, {src}});
    pFrame->SendMessage(WM_COMMAND, 32773);
    AfxPumpPendingMessages();
    ASSERT_EQ(1, pMeet->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
    CString strName;
    ASSERT_NE(nullptr, pMeet->GetChild(record));
    pMeet->GetChild(record)->GetChildText(CString(nameElement), &strName);
    kittest::ExpectCheckNamesTheTitle(pFrame, "打合せ簿", S(strName));
  }

  // Opens construction 21 of the case's standard, then closes it: the tree
  // in the window and the file written on closing are of the current layout.
  void OpenAndClose(const DeskCase& c) {
    AddConstruction(21, "堰", c.standard, 210, 211);
    AfxTestHook hook;
    ASSERT_TRUE(Run(std::string("-c:21 -k:") + c.code));
    EXPECT_STREQ(c.code, static_cast<LPCTSTR>(theApp.m_strCriterion));
    ASSERT_EQ(1, Threads());
    auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, FrameOf(0));
    ASSERT_NE(nullptr, pFrame);
    CBaseDoc* pDoc = pFrame->GetDoc();
    ASSERT_NE(nullptr, pDoc);
    EXPECT_STREQ(c.docClass, pDoc->GetRuntimeClass()->m_lpszClassName);
    CNodeOb* pTree = pDoc->GetTreeData();
    ASSERT_NE(nullptr, pTree);
    EXPECT_EQ(CString("6"), Text(pTree, "dlvdata\\manage_info\\dlv_version"));
    CNodeOb* pBinders = pTree->GetChildByPath("dlvdata\\完成図書データ");
    ASSERT_NE(nullptr, pBinders);
    EXPECT_EQ(CString(c.firstBinder), pBinders->GetChild(0)->EleName());
    ASSERT_NE(nullptr, pBinders->GetChild(c.specBinder));
    for (int i = 0; i < pBinders->GetChildCnt(); ++i) {
      CString type;
      pBinders->GetChild(i)->GetAttValue(CString("item_type"), &type);
      EXPECT_EQ(CString("binder"), type) << i;
    }
    bool repra = std::string(c.code) == "REPRA";
    AddMeetTitleAndCheck(pFrame, pBinders->GetChild("打合せ簿"), repra ? "資料情報" : "打合せ簿情報",
                         repra ? "資料名称" : "打合せ簿名称");
    std::string path = win::ToLinuxPath(static_cast<LPCTSTR>(theApp.m_strDlvFilePath));
    pFrame->PostMessage(WM_CLOSE);
    ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
    std::string saved = kittest::ReadBytes(path);
    EXPECT_NE(std::string::npos, saved.find("<dlv_version>6</dlv_version>")) << saved.substr(0, 400);
    EXPECT_EQ(std::string::npos, saved.find("item_type=\"tree\""));
  }
};

}  // namespace

TEST_P(D02Desk, Aquor) { OpenAndClose({"AQUOR", "水資源機構", "CAquorDoc", "技術情報インデックス", "特記仕様書"}); }
TEST_P(D02Desk, Agrin) { OpenAndClose({"AGRIN", "農林水産省", "CAgrinDoc", "発注図面", "特別仕様書"}); }
TEST_P(D02Desk, Landor) { OpenAndClose({"LANDOR", "国土交通省(一般土木)", "CLandorDoc", "発注図面", "特記仕様書"}); }
TEST_P(D02Desk, Harbo) { OpenAndClose({"HARBO", "国土交通省港湾局", "CHarboDoc", "発注図面", "特記仕様書"}); }
TEST_P(D02Desk, Voltra) { OpenAndClose({"VOLTRA", "国土交通省(電気通信設備)", "CVoltraDoc", "発注図面", "設備図書"}); }
TEST_P(D02Desk, Repra) { OpenAndClose({"REPRA", "国土交通省(営繕工事)", "CRepraDoc", "施工計画書", "完成図"}); }

// Construction 31 is of the water agency standard.
TEST_P(D02Desk, AquorOpensInTheModulesWindowWithTreeAndLists) {
  AddConstruction(31, "ダム", "水資源機構", 310, 311);
  AfxTestHook hook;
  ASSERT_TRUE(Run("-c:31 -k:AQUOR"));
  EXPECT_STREQ("AQUOR", static_cast<LPCTSTR>(theApp.m_strCriterion));
  ASSERT_EQ(1, Threads());
  auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, FrameOf(0));
  ASSERT_NE(nullptr, pFrame);
  EXPECT_STREQ("CMainFrameAquor", pFrame->GetRuntimeClass()->m_lpszClassName);
  EXPECT_TRUE(pFrame->IsWindowVisible());
  CLeftViewBase* pTree = pFrame->GetLeftViewBase();
  ASSERT_NE(nullptr, pTree);
  EXPECT_STREQ("CLeftViewAquor", pTree->GetRuntimeClass()->m_lpszClassName);
  CTreeCtrl& t = pTree->GetTreeCtrl();
  ASSERT_TRUE(PumpUntil([&] { return t.GetCount() >= 7; })) << t.GetCount();

  // Every binder of the new construction, each with its count; the index
  // binder by its name alone.
  CBaseDoc* pDoc = pFrame->GetDoc();
  ASSERT_NE(nullptr, pDoc);
  CNodeOb* pBinders = pDoc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ");
  ASSERT_NE(nullptr, pBinders);
  for (const char* name : {"発注図面", "特記仕様書", "打合せ簿", "施工計画書", "完成図面", "その他資料"}) {
    HTREEITEM h = pTree->SearchItem(pBinders->GetChild(name), nullptr);
    ASSERT_NE(nullptr, h) << name;
    EXPECT_EQ(std::string(name) + " [0]", S(t.GetItemText(h)));
  }
  HTREEITEM hTech = pTree->SearchItem(pBinders->GetChild("技術情報インデックス"), nullptr);
  ASSERT_NE(nullptr, hTech);
  EXPECT_EQ("技術情報インデックス", S(t.GetItemText(hTech)));

  // A click on 打合せ簿 shows its list, item view and original-file view.
  CNodeOb* pMeet = pBinders->GetChild("打合せ簿");
  kittest::ClickItem(t, pTree->SearchItem(pMeet, nullptr));
  ASSERT_TRUE(PumpUntil([&] { return pTree->GetSelectedItemData() == pMeet; }));
  CDataListViewBase* pList = pFrame->GetShowDataListView();
  ASSERT_NE(nullptr, pList);
  EXPECT_STREQ("CDataListViewAquor", pList->GetRuntimeClass()->m_lpszClassName);
  EXPECT_EQ(pMeet, pList->GetDataNode());
  ASSERT_NE(nullptr, pFrame->GetShowInputView());
  EXPECT_STREQ("CD02MeetView", pFrame->GetShowInputView()->GetRuntimeClass()->m_lpszClassName);
  ASSERT_NE(nullptr, pFrame->GetShowOrgFileView());
  EXPECT_STREQ("COrgFileViewAquor", pFrame->GetShowOrgFileView()->GetRuntimeClass()->m_lpszClassName);
  EXPECT_TRUE(pFrame->GetShowOrgFileView()->IsWindowVisible());

  // A title added through the tool bar's command is saved with the tree.
  std::string src = (m_home / "src" / "confer.pdf").string();
  fs::create_directories(fs::path(src).parent_path());
  std::ofstream(src) << "pdf";
  hook.AnswerFileDialog(AfxFileAnswer{TRUE, {src}});
  pFrame->SendMessage(WM_COMMAND, 32773);
  AfxPumpPendingMessages();
  EXPECT_EQ(1, pMeet->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
  EXPECT_EQ(1, pList->GetListCtrl()->GetItemCount());
  EXPECT_EQ("打合せ簿 [1]", S(t.GetItemText(pTree->SearchItem(pMeet, nullptr))));

  std::string path = win::ToLinuxPath(static_cast<LPCTSTR>(theApp.m_strDlvFilePath));
  pFrame->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  EXPECT_NE(std::string::npos, kittest::ReadBytes(path).find("打合せ簿オリジナルファイル名")) << "the title was not saved";
}

// The modules whose windows add items of their own kind: the repair works
// module's completed drawings and the electrical module's facility
// documents. The item a file makes, by its element and its name field.
struct WalkCase {
  const char* code;
  const char* standard;
  int conNo;
  const char* frameClass;
  const char* treeClass;
  const char* binder;  // below 完成図書データ
  const char* listClass;
  const char* inputClass;
  const char* orgFileClass;
  const char* item;       // the item's element, below the binder
  const char* nameField;  // its name, taken from the file's name
  UINT floorButton;       // the page button of the floor dialog, or 0
  UINT floorDialog;
};
const WalkCase kWalks[] = {
    {"REPRA", "国土交通省(営繕工事)", 41, "CMainFrameRepra", "CLeftViewRepra", "完成図", "CDataListViewRepra",
     "CDrawfView", "COrgFileViewRepra", "図面情報", "図面名称", 25103, 25097},
    {"VOLTRA", "国土交通省(電気通信設備)", 51, "CMainFrameVoltra", "CLeftViewVoltra", "設備図書", "CDataListViewVoltra",
     "CFacilityView", "COrgFileViewVoltra", "設備図書情報", "設備図書名称", 0, 0},
};

// Each module's window has the module's own tree, lists and panes; a file
// added through the frame's title command becomes an item (the drawing's
// floors entered in its page's dialog) that is saved when the window closes
// and is there again when the construction reopens.
TEST_P(D02Desk, ModuleWindowKeepsAnAddedItemAcrossAReopen) {
  for (const WalkCase& c : kWalks) {
    SCOPED_TRACE(c.code);
    AddConstruction(c.conNo, "庁舎", c.standard, c.conNo * 10, c.conNo * 10 + 1);
    std::string src = (m_home / "src" / "kanseizu.p21").string();
    fs::create_directories(fs::path(src).parent_path());
    std::ofstream(src) << "not a drawing exchange file";
    const CString itemPath = CString(c.binder) + "\\" + c.item;
    std::string saved;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round ? "reopened" : "first open");
      AfxTestHook hook;
      ASSERT_TRUE(Run("-c:" + std::to_string(c.conNo) + " -k:" + c.code));
      ASSERT_EQ(1, Threads());
      auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, FrameOf(0));
      ASSERT_NE(nullptr, pFrame);
      EXPECT_STREQ(c.frameClass, pFrame->GetRuntimeClass()->m_lpszClassName);
      CLeftViewBase* pTree = pFrame->GetLeftViewBase();
      ASSERT_NE(nullptr, pTree);
      EXPECT_STREQ(c.treeClass, pTree->GetRuntimeClass()->m_lpszClassName);
      CTreeCtrl& t = pTree->GetTreeCtrl();
      CBaseDoc* pDoc = pFrame->GetDoc();
      ASSERT_NE(nullptr, pDoc);
      CNodeOb* pBinder = pDoc->GetTreeData()->GetChildByPath(CString("dlvdata\\完成図書データ\\") + c.binder);
      ASSERT_NE(nullptr, pBinder);
      ASSERT_TRUE(PumpUntil([&] { return pTree->SearchItem(pBinder, nullptr) != nullptr; }));
      kittest::ClickItem(t, pTree->SearchItem(pBinder, nullptr));
      ASSERT_TRUE(PumpUntil([&] { return pTree->GetSelectedItemData() == pBinder; }));
      CDataListViewBase* pList = pFrame->GetShowDataListView();
      ASSERT_NE(nullptr, pList);
      EXPECT_STREQ(c.listClass, pList->GetRuntimeClass()->m_lpszClassName);
      ASSERT_NE(nullptr, pFrame->GetShowInputView());
      EXPECT_STREQ(c.inputClass, pFrame->GetShowInputView()->GetRuntimeClass()->m_lpszClassName);
      ASSERT_NE(nullptr, pFrame->GetShowOrgFileView());
      EXPECT_STREQ(c.orgFileClass, pFrame->GetShowOrgFileView()->GetRuntimeClass()->m_lpszClassName);
      if (round == 0) {
        hook.AnswerFileDialog(AfxFileAnswer{TRUE, {src}});
        pFrame->SendMessage(WM_COMMAND, 32773);
        AfxPumpPendingMessages();
        // The completed drawing's floors, entered in the floor dialog of its
        // page.
        if (c.floorButton) {
          CWnd* pPage = Descendant(pFrame->GetShowInputView(), c.floorButton);
          ASSERT_NE(nullptr, pPage);
          hook.AnswerDialog(c.floorDialog, [](CDialog* dlg) {
            AfxTestHook::SetText(dlg, 25108, "B1");
            AfxTestHook::SetText(dlg, 25109, "RF");
            return AfxTestHook::Click(dlg, IDOK);
          });
          AfxTestHook::Click(pPage, c.floorButton);
          AfxPumpPendingMessages();
        }
      }
      // The item, in its list and its binder's tree text, on both opens.
      ASSERT_EQ(1, pBinder->GetChildCntAtt(CString("item_type"), CString("hyoudai")));
      EXPECT_EQ(CString("kanseizu"), Text(pBinder, itemPath + "\\" + c.nameField));
      EXPECT_EQ(1, pList->GetListCtrl()->GetItemCount());
      if (c.floorButton) {
        CNodeList floors(0);
        ASSERT_EQ(2, pBinder->GetChild(c.item)->GetChildNodes("階数", &floors));
        EXPECT_EQ(CString("B1"), Text(floors.GetObjectA(0), "階数"));
        EXPECT_EQ(CString("RF"), Text(floors.GetObjectA(1), "階数"));
      }
      EXPECT_EQ(std::string(c.binder) + " [1]", S(t.GetItemText(pTree->SearchItem(pBinder, nullptr))));
      std::string path = win::ToLinuxPath(static_cast<LPCTSTR>(theApp.m_strDlvFilePath));
      pFrame->PostMessage(WM_CLOSE);
      ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
      std::string now = kittest::ReadBytes(path);
      EXPECT_NE(std::string::npos, now.find(std::string("<") + c.nameField + ">kanseizu<")) << "the item was not saved";
      // Reopened and closed again, the file holds the same tree.
      if (round == 1) EXPECT_EQ(saved, now);
      saved = now;
      // The program ends as a closed program does, so that it can start again.
      theApp.ExitInstance();
      theApp.ReleaseLockFile(theApp.m_strDlvFilePath);
      theApp.m_LanchChk.LetAnotherInstanceRun();
      theApp.ReleaseRunningSignal();
      AfxPumpPendingMessages();
      MSG msg;
      ::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
  }
}

INSTANTIATE_ON_BOTH_ENGINES(D02Desk);
