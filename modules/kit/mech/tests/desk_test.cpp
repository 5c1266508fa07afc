// The document program opening a mechanical-works construction, run in
// this process on the test database: its window is the module's frame, the
// tree shows the binders, a click on a binder fills its list, and a title
// added through the frame reaches the data tree file through Ctrl+S and when
// the window closes.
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

// Construction 21 is of the mechanical works standard; the program folder
// holds the two modules of the family and the set-up files.
class MechDesk : public kittest::DeskTest {
 protected:
  MechDesk()
      : DeskTest(TestPath("MECH_BIN_DIR"),
                 {"libSiteFields.so", "MastSet", "versions", "libMekan16.so", "libAgrinMekan17.so"}) {}

  void SetUp() override {
    DeskTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddConstruction(21, "機械", "国土交通省(機械設備工事H16)", 210, 211);
  }
};

}  // namespace

TEST_P(MechDesk, OpensTheConstructionInTheModulesWindowWithTreeAndLists) {
  AfxTestHook hook;
  ASSERT_TRUE(Run("-c:21 -k:MEKAN16"));
  EXPECT_STREQ("MEKAN16", static_cast<LPCTSTR>(theApp.m_strCriterion));
  ASSERT_EQ(1, Threads());
  auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, FrameOf(0));
  ASSERT_NE(nullptr, pFrame);
  EXPECT_STREQ("CMainFrameMekan16", pFrame->GetRuntimeClass()->m_lpszClassName);
  EXPECT_TRUE(pFrame->IsWindowVisible());
  CLeftViewBase* pTree = pFrame->GetLeftViewBase();
  ASSERT_NE(nullptr, pTree);
  EXPECT_STREQ("CLeftViewMekan16", pTree->GetRuntimeClass()->m_lpszClassName);
  CTreeCtrl& t = pTree->GetTreeCtrl();
  ASSERT_TRUE(PumpUntil([&] { return t.GetCount() >= 20; })) << t.GetCount();

  // Before anything is clicked the tree, the first pane's view, is active:
  // the idle pass titles the window with the construction and shows the
  // standard in the status bar.
  EXPECT_EQ(static_cast<CView*>(pTree), pFrame->GetActiveView());
  theApp.OnIdle(0);
  CString strTitle;
  pFrame->GetWindowText(strTitle);
  EXPECT_EQ(0u, S(strTitle).rfind("機械 - ", 0)) << S(strTitle);
  auto* pBar = DYNAMIC_DOWNCAST(CStatusBar, pFrame->GetDlgItem(AFX_IDW_STATUS_BAR));
  ASSERT_NE(nullptr, pBar);
  EXPECT_FALSE(theApp.m_strEnterName.IsEmpty());
  EXPECT_EQ(S(theApp.m_strEnterName), S(pBar->GetPaneText(pBar->CommandToIndex(61446))));

  // Every binder of the new construction, each with its count.
  CBaseDoc* pDoc = pFrame->GetDoc();
  ASSERT_NE(nullptr, pDoc);
  CNodeOb* pBinders = pDoc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ");
  ASSERT_NE(nullptr, pBinders);
  for (const char* name : {"発注図面", "打合せ簿", "施工計画書", "完成図書", "施工図", "その他資料"}) {
    HTREEITEM h = pTree->SearchItem(pBinders->GetChild(name), nullptr);
    ASSERT_NE(nullptr, h) << name;
    EXPECT_EQ(std::string(name) + " [0]", S(t.GetItemText(h)));
  }

  // A click on 打合せ簿 shows its list of the module's class.
  CNodeOb* pMeet = pBinders->GetChild("打合せ簿");
  kittest::ClickItem(t, pTree->SearchItem(pMeet, nullptr));
  ASSERT_TRUE(PumpUntil([&] { return pTree->GetSelectedItemData() == pMeet; }));
  CDataListViewBase* pList = pFrame->GetShowDataListView();
  ASSERT_NE(nullptr, pList);
  EXPECT_STREQ("CDataListViewMekan16", pList->GetRuntimeClass()->m_lpszClassName);
  EXPECT_EQ(pMeet, pList->GetDataNode());
  EXPECT_TRUE(pList->IsWindowVisible());
  EXPECT_FALSE(pFrame->GetRightWnd()->IsSideHidden(1));
  // Its input view and original-file view are the family's.
  ASSERT_NE(nullptr, pFrame->GetShowInputView());
  EXPECT_STREQ("CMeetView", pFrame->GetShowInputView()->GetRuntimeClass()->m_lpszClassName);
  EXPECT_TRUE(pFrame->GetShowInputView()->IsWindowVisible());
  ASSERT_NE(nullptr, pFrame->GetShowOrgFileView());
  EXPECT_TRUE(pFrame->GetShowOrgFileView()->IsWindowVisible());
  EXPECT_FALSE(pFrame->GetShowOrgFileView()->IsKindOf(RUNTIME_CLASS(CEmptyView)));

  // The clicked tree stays the frame's active view.
  theApp.OnIdle(0);
  EXPECT_EQ(static_cast<CView*>(pTree), pFrame->GetActiveView());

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

  // The frame's input check names what the new title lacks, under the
  // title's name, in every standard of the family.
  CString strTitleName;
  if (CNodeOb* pTitle = pMeet->GetChild("打合せ簿情報")) pTitle->GetChildText(CString("打合せ簿名称"), &strTitleName);
  kittest::ExpectCheckNamesTheTitle(pFrame, "打合せ簿", S(strTitleName));

  // Ctrl+S saves the tree while the window stays open: the file on disk,
  // as xmllint reads it, holds the title.
  std::string path = win::ToLinuxPath(static_cast<LPCTSTR>(theApp.m_strDlvFilePath));
  EXPECT_EQ("0", kittest::XmlLintXPath(path, u8"count(//打合せ簿情報)"));
  kittest::CtrlKey(pTree, 's');
  EXPECT_EQ("", kittest::XmlLintComplaint(path));
  EXPECT_EQ("1", kittest::XmlLintXPath(path, u8"count(//打合せ簿情報)"));
  EXPECT_TRUE(pFrame->IsWindowVisible());
  EXPECT_TRUE(pFrame->IsWindowEnabled());

  // Closing the window saves the tree with the title.
  pFrame->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  EXPECT_NE(std::string::npos, kittest::ReadBytes(path).find("打合せ簿情報")) << "the title was not saved";
}

INSTANTIATE_ON_BOTH_ENGINES(MechDesk);
