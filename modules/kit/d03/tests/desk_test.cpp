// The document program opening a construction of each module of the
// 2004-2005 family, run in this process on the test database: its window is
// the module's frame with the module's tree, lists and original-file pane,
// the new construction shows its binders and default sub-folders, and a
// title added through the frame reaches the data tree file when the window
// closes.
#include <afxtesthook.h>

#include <BaseDoc.h>
#include <NodeOb.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChangeViewWnd.h"
#include "DataListViewBase.h"
#include "KitDeskTest.h"
#include "KitTestSupport.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "OrgFilePage.h"
#include "UtilityView.h"
#include "test_paths.h"

using dbms_testing::TestPath;

CDocDeskApp theApp;

namespace fs = std::filesystem;
using kittest::ClickItem;
using kittest::FrameOf;
using kittest::PumpUntil;
using kittest::Threads;

namespace {

struct DeskCase {
  long conNo;
  const char* code;
  const char* word;
  const char* standard;    // the construction's standard as the photo database names it
  const char* subFolders;  // the default sub-folders of a new construction, in order
  bool facility;
};
const DeskCase kCases[] = {
    {21, "AGRINVOLTRA17", "AgrinVoltra17", "農林水産省(電気通信設備H16)", "工事履行報告書 段階確認書 ", true},
    {22, "VOLTRA16", "Voltra16", "国土交通省(電気通信設備H16)", "工事履行報告書 段階確認書 ", true},
    {23, "TERRAK", "Terrak", "国土交通省(一般土木H16)", "工事履行報告書 段階確認書 ", false},
    {24, "AGRINTERRAK", "AgrinTerrak", "農林水産省(一般土木H16)", "工事履行報告書 段階確認書 ", false},
    {25, "HARBOTERRAK", "HarboTerrak", "国土交通省港湾局(H16)", "業務確認書 検査書 履行報告書 ", false},
};

std::string S(const CString& s) { return std::string(static_cast<LPCTSTR>(s)); }

// The program folder holds the five modules of the family and the set-up
// files.
class D03Desk : public kittest::DeskTest {
 protected:
  D03Desk()
      : DeskTest(TestPath("D03_BIN_DIR"), {"libSiteFields.so", "MastSet", "versions", "DTDFiles", "libAgrinVoltra17.so",
                                           "libVoltra16.so", "libTerrak.so", "libAgrinTerrak.so", "libHarboTerrak.so"}) {}

  void SetUp() override {
    DeskTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const DeskCase& c : kCases) AddConstruction(c.conNo, c.word, c.standard, c.conNo * 10, c.conNo * 10 + 1);
  }

  void OpenAndAddTitle(const DeskCase& c);
};

void D03Desk::OpenAndAddTitle(const DeskCase& c) {
  SCOPED_TRACE(c.word);
  AfxTestHook hook;
  ASSERT_TRUE(Run("-c:" + std::to_string(c.conNo) + " -k:" + c.code));
  EXPECT_STREQ(c.code, static_cast<LPCTSTR>(theApp.m_strCriterion));
  ASSERT_EQ(1, Threads());
  auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, FrameOf(0));
  ASSERT_NE(nullptr, pFrame);
  EXPECT_EQ(std::string("CMainFrame") + c.word, pFrame->GetRuntimeClass()->m_lpszClassName);
  EXPECT_TRUE(pFrame->IsWindowVisible());
  CLeftViewBase* pTree = pFrame->GetLeftViewBase();
  ASSERT_NE(nullptr, pTree);
  EXPECT_EQ(std::string("CLeftView") + c.word, pTree->GetRuntimeClass()->m_lpszClassName);
  CTreeCtrl& t = pTree->GetTreeCtrl();
  // The binders and the default sub-folders.
  unsigned nItems = (c.facility ? 7 : 6) + (std::string(c.code) == "HARBOTERRAK" ? 3u : 2u);
  ASSERT_TRUE(PumpUntil([&] { return t.GetCount() >= nItems; })) << t.GetCount();

  // Every binder of the new construction with its count, and the default
  // sub-folders under その他資料.
  CBaseDoc* pDoc = pFrame->GetDoc();
  ASSERT_NE(nullptr, pDoc);
  CNodeOb* pBinders = pDoc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ");
  ASSERT_NE(nullptr, pBinders);
  std::vector<const char*> names = {"発注図面", "特記仕様書", "打合せ簿", "施工計画書", "完成図面", "その他資料"};
  if (c.facility) names.push_back("設備図書");
  for (const char* name : names) {
    HTREEITEM h = pTree->SearchItem(pBinders->GetChild(name), nullptr);
    ASSERT_NE(nullptr, h) << name;
    EXPECT_EQ(std::string(name) + " [0]", S(t.GetItemText(h)));
  }
  EXPECT_EQ(c.facility, pBinders->GetChild("設備図書") != nullptr);
  std::string subs;
  HTREEITEM hOthrs = pTree->SearchItem(pBinders->GetChild("その他資料"), nullptr);
  for (HTREEITEM h = t.GetChildItem(hOthrs); h; h = t.GetNextSiblingItem(h)) {
    std::string text = S(t.GetItemText(h));
    subs += text.substr(0, text.find(" [")) + " ";
  }
  EXPECT_EQ(c.subFolders, subs);

  // A click on 打合せ簿 shows its list and original-file pane of the
  // module's classes.
  CNodeOb* pMeet = pBinders->GetChild("打合せ簿");
  ClickItem(t, pTree->SearchItem(pMeet, nullptr));
  ASSERT_TRUE(PumpUntil([&] { return pTree->GetSelectedItemData() == pMeet; }));
  CDataListViewBase* pList = pFrame->GetShowDataListView();
  ASSERT_NE(nullptr, pList);
  EXPECT_EQ(std::string("CDataListView") + c.word, pList->GetRuntimeClass()->m_lpszClassName);
  EXPECT_EQ(pMeet, pList->GetDataNode());
  EXPECT_TRUE(pList->IsWindowVisible());
  ASSERT_NE(nullptr, pFrame->GetShowOrgFileView());
  EXPECT_EQ(std::string("COrgFileView") + c.word, pFrame->GetShowOrgFileView()->GetRuntimeClass()->m_lpszClassName);
  EXPECT_TRUE(pFrame->GetShowOrgFileView()->IsWindowVisible());
  ASSERT_NE(nullptr, pFrame->GetShowInputView());
  EXPECT_STREQ("CD03MeetView", pFrame->GetShowInputView()->GetRuntimeClass()->m_lpszClassName);
  auto* pOrgView = DYNAMIC_DOWNCAST(COrgFileView16Base, pFrame->GetShowOrgFileView());
  ASSERT_NE(nullptr, pOrgView);
  ASSERT_NE(nullptr, pOrgView->GetFilePage());
  EXPECT_EQ(std::string("COrgFilePage") + c.word, pOrgView->GetFilePage()->GetRuntimeClass()->m_lpszClassName);
  EXPECT_EQ("meet", S(pOrgView->GetFilePage()->GetDataName()));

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

  std::string path = win::ToLinuxPath(static_cast<LPCTSTR>(theApp.m_strDlvFilePath));
  pFrame->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  EXPECT_NE(std::string::npos, kittest::ReadBytes(path).find("打合せ簿情報")) << "the title was not saved";
}

}  // namespace

TEST_P(D03Desk, OpensAgrinVoltra17) { OpenAndAddTitle(kCases[0]); }
TEST_P(D03Desk, OpensVoltra16) { OpenAndAddTitle(kCases[1]); }
TEST_P(D03Desk, OpensTerrak) { OpenAndAddTitle(kCases[2]); }
TEST_P(D03Desk, OpensAgrinTerrak) { OpenAndAddTitle(kCases[3]); }
TEST_P(D03Desk, OpensHarboTerrak) { OpenAndAddTitle(kCases[4]); }

INSTANTIATE_ON_BOTH_ENGINES(D03Desk);
