// The document window as a module builds it: five split windows holding the
// binder tree, the lists, input and original-file views and the two panes;
// sizes that survive a restart; the bars; what the input controls tell the
// frame; and the rules of the frame's commands.
#include <afxwin.h>
#include <afxext.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BaseDoc.h"
#include "ChangeViewWnd.h"
#include "ClrCtrls.h"
#include "DataListViewBase.h"
#include "FilePage.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "TestModule.h"
#include "UtilityView.h"
#include "ViewFrameLink.h"
#include "edelres/EdelResId.h"
#include "shell/shell.h"
#include "win/module.h"
#include "widgets/ExcuteAndWait.h"

namespace {

void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QWidget* WidgetOf(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

CRect RectIn(CWnd* pWnd, CWnd* pFrame) {
  CRect rc;
  pWnd->GetWindowRect(&rc);
  pFrame->ScreenToClient(&rc);
  return rc;
}

bool Shown(CWnd* pWnd) { return pWnd && pWnd->GetSafeHwnd() && pWnd->IsWindowVisible(); }

// The module's views: an input view and an original-file view that record
// the views the frame links them with.
class CTestInputView : public CEmptyView {
  DECLARE_DYNCREATE(CTestInputView)
 public:
  CWnd* pList = nullptr;
  CWnd* pOrgFile = nullptr;
  std::vector<UINT> received;
  int canFileListSet = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FRAME_SETLISTVIEW) pList = reinterpret_cast<CWnd*>(wParam);
    if (message == WM_FRAME_SETORGFILEVIEW) pOrgFile = reinterpret_cast<CWnd*>(wParam);
    if (message == WM_FRAME_CANFILELISTSET) *reinterpret_cast<int*>(wParam) = canFileListSet;
    if (message >= 1128 && message <= 1164) received.push_back(message);
    return CEmptyView::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CTestInputView, CEmptyView)

class CTestOrgFileView : public CEmptyView, public COrgFileViewLink {
  DECLARE_DYNCREATE(CTestOrgFileView)
 public:
  CWnd* pInput = nullptr;
  int family16 = 0;
  int canUp = 0;
  std::vector<std::string> calls;
  int IsOrgFileView16() override { return family16; }
  CWnd* GetInputWnd() override { return pInput; }
  int CanUpMove() override { return canUp; }
  int CanDownMove() override { return 0; }
  void UpMoveTop() override { calls.push_back("UpMoveTop"); }
  void UpMove() override { calls.push_back("UpMove"); }
  void DownMove() override { calls.push_back("DownMove"); }
  void DownMoveEnd() override { calls.push_back("DownMoveEnd"); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FRAME_SETINPUTVIEW) pInput = reinterpret_cast<CWnd*>(wParam);
    if (message == WM_FRAME_CANDELORGFILE) *reinterpret_cast<int*>(wParam) = 1;
    return CEmptyView::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CTestOrgFileView, CEmptyView)

class CTestListView : public CDataListViewBase {
  DECLARE_DYNCREATE(CTestListView)
};
IMPLEMENT_DYNCREATE(CTestListView, CDataListViewBase)

const char* const kKinds[] = {"drawings", "meet", "plan"};

// A binder tree that names the selected binder in the assist pane.
class CTestTreeView : public CLeftViewBase {
  DECLARE_DYNCREATE(CTestTreeView)
 public:
  CString GetShowSelectedItem() override { return "選択中: " + GetSelectedItemDataName(); }
};
IMPLEMENT_DYNCREATE(CTestTreeView, CLeftViewBase)

// A module's frame: the split layout with the empty views first, one data
// kind per binder, then the start state.
class CLayoutFrame : public CMainFrameBase {
  DECLARE_DYNCREATE(CLayoutFrame)
 public:
  static int s_bUtilityShown;
  void FromForms() { DataNewFromForms(); }
  void Import() { DataImport(); }
  CString NewRecord(const char* pszName) { return CreateTreeFile(pszName, ""); }

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    if (!CreateSplitterWnd(RUNTIME_CLASS(CTestTreeView), pContext)) return FALSE;
    m_pRightWnd->AddView(0, RUNTIME_CLASS(CEmptyView), pContext);
    m_pBottomWnd->AddView(0, RUNTIME_CLASS(CEmptyView), pContext);
    m_pBottomWnd->AddView(1, RUNTIME_CLASS(CEmptyView), pContext);
    for (const char* pszKind : kKinds)
      AddDataView(pszKind, RUNTIME_CLASS(CTestListView), RUNTIME_CLASS(CTestInputView),
                  RUNTIME_CLASS(CTestOrgFileView), pContext);
    m_pBaseWnd->SetInitialStatus();
    m_pMainWnd->ToggleSide(1);
    m_pBottomWnd->ToggleSide(1);
    if (!s_bUtilityShown) m_pBaseWnd->ToggleSide(1);
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(CLayoutFrame, CMainFrameBase)
int CLayoutFrame::s_bUtilityShown = 0;

class FrameLayoutTest : public DlvDocTest {
 protected:
  void SetUp() override {
    DlvDocTest::SetUp();
    AfxGetApp()->InitInstance();
    AfxGetApp()->WriteProfileString("SplitterWnd", nullptr, nullptr);
    AfxGetApp()->WriteProfileInt("Setting", "ToolBerWithText", 1);
    doc_ = new CTestModuleDoc(Dtd::k03, SuitePath(dir_), 1);
    doc_->m_bAutoDelete = FALSE;
  }
  void TearDown() override {
    Close();
    delete doc_;
    DlvDocTest::TearDown();
  }
  CLayoutFrame* Open(CRect rc = CRect(0, 0, 1000, 700)) {
    CCreateContext ctx;
    ctx.m_pCurrentDoc = doc_;
    frame_ = new CLayoutFrame;
    if (!frame_->LoadFrame(25004, WS_OVERLAPPEDWINDOW, nullptr, &ctx)) return nullptr;
    AfxGetApp()->m_pMainWnd = frame_;
    frame_->MoveWindow(rc);
    frame_->InitialUpdateFrame(doc_, TRUE);
    frame_->ShowWindow(SW_SHOW);
    frame_->RecalcLayout();
    frame_->SetActiveView(frame_->GetLeftViewBase());
    Pump();
    return frame_;
  }
  void Close() {
    if (!frame_) return;
    doc_->SetModifiedFlag(FALSE);
    frame_->SendMessage(WM_CLOSE);
    AfxGetApp()->m_pMainWnd = nullptr;
    frame_ = nullptr;
    Pump();
  }
  CLayoutFrame* frame_ = nullptr;
  CTestModuleDoc* doc_ = nullptr;
};

}  // namespace

TEST_F(FrameLayoutTest, ModuleLayoutStartsWithTreeListsAndInputRow) {
  ASSERT_NE(nullptr, Open());
  CChangeViewWnd* pBase = frame_->GetBaseWnd();
  ASSERT_NE(nullptr, pBase);
  // Both columns of "Main" are shown, the original-file row is hidden and
  // the utility pane is hidden as it was left.
  EXPECT_FALSE(frame_->GetMainWnd()->IsSideHidden(1));
  EXPECT_TRUE(frame_->GetBottomWnd()->IsSideHidden(1));
  EXPECT_TRUE(pBase->IsSideHidden(1));
  CLeftViewBase* pTree = frame_->GetLeftViewBase();
  ASSERT_NE(nullptr, pTree);
  CAssistView* pAssist = frame_->GetAssistView();
  ASSERT_NE(nullptr, pAssist);
  EXPECT_EQ(nullptr, frame_->GetUtilityView());  // its row is hidden
  CRect rcTree = RectIn(pTree, frame_), rcAssist = RectIn(pAssist, frame_);
  CView* pInput = frame_->GetInputView("plan");
  ASSERT_NE(nullptr, pInput);
  // The view shown on each side is the last added; the tree sits left of
  // the lists, the assist pane under the tree, the input row under the list.
  CDataListViewBase* pList = frame_->GetDataListView("plan");
  ASSERT_NE(nullptr, pList);
  EXPECT_TRUE(Shown(pList));
  EXPECT_TRUE(Shown(pInput));
  EXPECT_FALSE(Shown(frame_->GetOrgFileView("plan")));
  CRect rcList = RectIn(pList, frame_), rcInput = RectIn(pInput, frame_);
  EXPECT_LE(rcTree.right, rcList.left);
  EXPECT_LE(rcTree.bottom, rcAssist.top);
  EXPECT_LE(rcList.bottom, rcInput.top);
  // Built-in widths: the tree column 200, the list row 150 high.
  EXPECT_NEAR(200, rcTree.Width(), 4);
  EXPECT_NEAR(150, rcList.Height(), 4);

  // Every kind's three views are linked with each other under one number.
  for (const char* pszKind : kKinds) {
    auto* pIn = dynamic_cast<CTestInputView*>(frame_->GetInputView(pszKind));
    auto* pOrg = dynamic_cast<CTestOrgFileView*>(frame_->GetOrgFileView(pszKind));
    ASSERT_TRUE(pIn && pOrg) << pszKind;
    EXPECT_EQ(frame_->GetDataListView(pszKind), pIn->pList) << pszKind;
    EXPECT_EQ(pOrg, pIn->pOrgFile) << pszKind;
    EXPECT_EQ(pIn, pOrg->pInput) << pszKind;
    EXPECT_EQ(CString(pszKind), frame_->GetDataListView(pszKind)->GetDataName()) << pszKind;
  }
  // A kind never added maps to the empty views: no list, no input view.
  EXPECT_EQ(nullptr, frame_->GetDataListView("othrs"));
  EXPECT_TRUE(frame_->GetInputView("othrs")->IsKindOf(RUNTIME_CLASS(CEmptyView)));
  EXPECT_EQ(3, frame_->GetViewNum("plan"));
  // A kind added again is found under its newer views.
  CCreateContext ctx;
  ctx.m_pCurrentDoc = doc_;
  frame_->AddDataView("plan", RUNTIME_CLASS(CTestListView), RUNTIME_CLASS(CTestInputView),
                      RUNTIME_CLASS(CTestOrgFileView), &ctx);
  EXPECT_EQ(4, frame_->GetViewNum("plan"));
  EXPECT_NE(pList, frame_->GetDataListView("plan"));
}

TEST_F(FrameLayoutTest, SwitchingShowsTheKindsViewsAndHeightsAreKeptPerKind) {
  ASSERT_NE(nullptr, Open());
  CChangeViewWnd* pRight = frame_->GetRightWnd();
  pRight->SwitchToView(0, frame_->GetViewNum("meet"));
  frame_->GetBottomWnd()->SwitchToView(0, frame_->GetViewNum("meet"));
  Pump();
  EXPECT_TRUE(Shown(frame_->GetDataListView("meet")));
  EXPECT_FALSE(Shown(frame_->GetDataListView("plan")));
  // The hidden original-file row takes the switched view but keeps it hidden.
  frame_->GetBottomWnd()->SwitchToView(1, frame_->GetViewNum("meet"));
  EXPECT_FALSE(Shown(frame_->GetOrgFileView("meet")));
  frame_->GetBottomWnd()->ToggleSide(1);
  Pump();
  EXPECT_TRUE(Shown(frame_->GetOrgFileView("meet")));
  EXPECT_FALSE(Shown(frame_->GetOrgFileView("plan")));

  // A kind's list row keeps its height in the profile.
  pRight->SetRowInfo(0, 260, 10);
  pRight->RecalcLayout();
  frame_->SaveViewHeight("meet");
  EXPECT_EQ(260, AfxGetApp()->GetProfileInt("Size", "DataListHeight_meet", 0));
  EXPECT_EQ(1, frame_->SetViewHeight("plan"));  // nothing stored: 150
  Pump();
  EXPECT_NEAR(150, RectIn(frame_->GetDataListView("meet"), frame_).Height(), 2);
  frame_->SetViewHeight("meet");
  Pump();
  EXPECT_NEAR(260, RectIn(frame_->GetDataListView("meet"), frame_).Height(), 2);
  EXPECT_EQ(0, frame_->SetViewHeight(""));
}

TEST_F(FrameLayoutTest, SizesSurviveARestartThroughTheProfile) {
  ASSERT_NE(nullptr, Open());
  // The user drags the bar between tree and lists 60 pixels to the right.
  CChangeViewWnd* pMain = frame_->GetMainWnd();
  CRect rcTree = RectIn(frame_->GetLeftViewBase(), frame_);
  QWidget* q = WidgetOf(pMain);
  CRect rcMain = RectIn(pMain, frame_);
  QPoint bar(rcTree.right - rcMain.left + 2, 100);
  QTest::mousePress(q, Qt::LeftButton, Qt::NoModifier, bar);
  QTest::mouseMove(q, bar + QPoint(60, 0));
  QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier, bar + QPoint(60, 0));
  Pump();
  int nWidth = RectIn(frame_->GetLeftViewBase(), frame_).Width();
  EXPECT_NEAR(rcTree.Width() + 60, nWidth, 2);
  Close();
  // "Main" stores its hidden column, its two sizes and its hidden row.
  CString strMain = AfxGetApp()->GetProfileString("SplitterWnd", "Main", "");
  int h1 = 0, s0 = 0, h2 = 0, s1 = 0;
  ASSERT_EQ(4, sscanf(strMain, "%d %d %d %d", &h1, &s0, &h2, &s1)) << static_cast<LPCTSTR>(strMain);
  EXPECT_EQ(-1, h1);
  EXPECT_NEAR(nWidth, s0, 1);
  ASSERT_NE(nullptr, Open());
  EXPECT_NEAR(nWidth, RectIn(frame_->GetLeftViewBase(), frame_).Width(), 2);
}

TEST_F(FrameLayoutTest, TheToolBarButtonShowsTheDailyFolderPane) {
  ASSERT_NE(nullptr, Open());
  CToolBarWT& bar = frame_->GetToolBar();
  // The captions by button index.
  EXPECT_EQ(CString("一覧"), bar.GetButtonText(0));
  EXPECT_EQ(CString("ｴｸｽﾌﾟﾛｰﾗ"), bar.GetButtonText(7));
  EXPECT_EQ(CString("新規作成"), bar.GetButtonText(13));
  int nIndex = bar.CommandToIndex(32845);
  ASSERT_EQ(12, nIndex);
  CRect rcButton;
  bar.GetItemRect(nIndex, &rcButton);
  QWidget* q = WidgetOf(&bar);
  QPoint at(rcButton.CenterPoint().x, rcButton.CenterPoint().y);
  QWidget* under = q->childAt(at);
  ASSERT_NE(nullptr, under);
  QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(q, at));
  Pump();
  CUtilityView* pUtility = frame_->GetUtilityView();
  ASSERT_NE(nullptr, pUtility);
  EXPECT_TRUE(Shown(pUtility));
  EXPECT_EQ(CString("日常管理フォルダ"), pUtility->GetActiveTabText());
  pUtility->SelectTab("入力チェック");
  EXPECT_EQ(CString("入力チェック"), pUtility->GetActiveTabText());
  pUtility->SelectTab("存在しないタブ");
  EXPECT_EQ(CString("入力チェック"), pUtility->GetActiveTabText());
  pUtility->SelectTab("日常管理フォルダ");
  // Under the tree and lists, which keep their 480 pixels.
  CRect rcUtility = RectIn(pUtility, frame_);
  EXPECT_GE(rcUtility.top, RectIn(frame_->GetLeftViewBase(), frame_).bottom);
  EXPECT_EQ(480, RectIn(frame_->GetMainWnd(), frame_).Height());
  EXPECT_GT(rcUtility.Height(), 50);
  // The pane's row is stored shown; a module that keeps that opens it again.
  Close();
  int h1 = 0, s0 = 0, h2 = 0, s1 = 0;
  ASSERT_EQ(4, sscanf(AfxGetApp()->GetProfileString("SplitterWnd", "Base", ""), "%d %d %d %d", &h1, &s0, &h2, &s1));
  EXPECT_EQ(-1, h2);
  EXPECT_EQ(100, s1);
  CLayoutFrame::s_bUtilityShown = 1;
  ASSERT_NE(nullptr, Open());
  CLayoutFrame::s_bUtilityShown = 0;
  ASSERT_NE(nullptr, frame_->GetUtilityView());
  EXPECT_TRUE(Shown(frame_->GetUtilityView()));
  EXPECT_EQ(480, RectIn(frame_->GetMainWnd(), frame_).Height());
}

TEST_F(FrameLayoutTest, InputControlsReachTheDocumentAndThePanes) {
  ASSERT_NE(nullptr, Open());
  // An edit wrote into the data tree.
  for (UINT nMsg : {0x481u, 0x482u, 0x483u}) {
    doc_->DocModified(0);
    frame_->SendMessage(nMsg);
    EXPECT_EQ(1, doc_->GetDocModifyFlg()) << nMsg;
  }
  // The assist pane explains the focused control.
  CNodeOb explain(CString("explain"), nullptr);
  explain.AddChild("item_name", "工事名称");
  explain.AddChild("rank", "必須");
  explain.AddChild("note1", "例：国道１号");
  assist_data data = {&explain, nullptr, nullptr, nullptr, 0, 0, 1};
  frame_->SendMessage(0x48E, reinterpret_cast<WPARAM>(&data));
  CString strText = frame_->GetAssistView()->GetText();
  EXPECT_EQ(CString("\n 項目名 : 工事名称\r\n 重要度 : 必須\r\n 文字数 : \r\n ﾃﾞｰﾀ表現 : \r\n 記入例 : 例：国道１号\r\n 備考 : \r\n"),
            strText);
  // With its explanation switched off the box is emptied; a record without
  // a node shows the labels only.
  data.bExplainOn = 0;
  frame_->SendMessage(0x48E, reinterpret_cast<WPARAM>(&data));
  EXPECT_EQ(CString(), frame_->GetAssistView()->GetText());
  data = {nullptr, nullptr, nullptr, nullptr, 0, 0, 1};
  frame_->SendMessage(0x48E, reinterpret_cast<WPARAM>(&data));
  EXPECT_EQ(1, frame_->GetAssistView()->GetText().Find(" 項目名 : \r\n"));
  // The history dialog needs both of the control's copies.
  static int s_nRuns = 0;
  CMainFrameBase::SetAssistDlgProc([](assist_data*, CWnd*) -> INT_PTR {
    ++s_nRuns;
    return IDCANCEL;
  });
  CNodeOb history(CString("history"), nullptr);
  data = {&explain, &history, nullptr, nullptr, 1, 1, 1};
  frame_->SendMessage(0x470, reinterpret_cast<WPARAM>(&data));
  EXPECT_EQ(0, s_nRuns);
  data.pCandidate = &history;
  frame_->SendMessage(0x470, reinterpret_cast<WPARAM>(&data));
  EXPECT_EQ(1, s_nRuns);
  CMainFrameBase::SetAssistDlgProc(nullptr);
}

TEST_F(FrameLayoutTest, StatusPanes) {
  ASSERT_NE(nullptr, Open());
  CStatusBar& bar = frame_->GetStatusBar();
  frame_->StatusBarMessage("データを読み込み中です");
  frame_->EraseStatusMessage();
  EXPECT_EQ(CString("レディ"), bar.GetPaneText(0));
  frame_->StatusBarMessage("保存しました");
  frame_->EraseStatusMessage();
  EXPECT_EQ(CString("保存しました"), bar.GetPaneText(0));
  AfxGetApp()->OnIdle(0);  // the idle-time update of the bars
  EXPECT_EQ(3, bar.CommandToIndex(61446));
  // The base frame names no server: blanks only, at least six.
  CString strSource = bar.GetPaneText(4);
  EXPECT_GE(strSource.GetLength(), 6);
  EXPECT_EQ(CString(), strSource.Trim());
}

// ---- The split window on its own ------------------------------------------------------

namespace {
class SplitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxGetApp()->InitInstance();
    AfxGetApp()->WriteProfileString("SplitterWnd", nullptr, nullptr);
    host_ = new CFrameWnd;
    ASSERT_TRUE(host_->Create(nullptr, "split", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
  }
  void TearDown() override {
    for (CChangeViewWnd* p : made_) {
      if (p->GetSafeHwnd()) p->DestroyWindow();
      delete p;
    }
    host_->DestroyWindow();
    Pump();
  }
  // A split window filling a 600 x h client, with n empty views on side 0.
  CChangeViewWnd* Make(const char* name, int orientation, int h = 400, int defSize = 0) {
    auto* p = new CChangeViewWnd(defSize, name);
    made_.push_back(p);
    CCreateContext ctx;
    EXPECT_TRUE(p->Create(host_, nullptr, nullptr, &ctx, orientation, AFX_IDW_PANE_FIRST + 100 + (int)made_.size()));
    p->MoveWindow(0, 0, 600, h);
    p->AddView(0, RUNTIME_CLASS(CEmptyView), &ctx);
    p->AddView(1, RUNTIME_CLASS(CEmptyView), &ctx);
    return p;
  }
  CFrameWnd* host_ = nullptr;
  std::vector<CChangeViewWnd*> made_;
};

int ColumnWidth(CChangeViewWnd* p, int col) {
  int cx = 0, cxMin = 0;
  p->GetColumnInfo(col, cx, cxMin);
  return cx;
}
}  // namespace

TEST_F(SplitTest, StoredSizesAreReadButEveryStartHasItsOwnHiddenSides) {
  struct Case {
    const char* name;
    int orientation;
    const char* stored;  // null: nothing stored
    int size0, size1;
    int columnHidden;
  };
  const Case cases[] = {
      {"Main", 1, "0 250 1 700", 250, 700, 1},  // hidden numbers of the text are not used
      {"Main", 1, nullptr, 200, 855, 1},
      {"Base", 0, "-1 300 -1 0", 480, 100, -1},  // no room for the utility pane: the built-in
      {"Right", 0, "-1 90", 90, 100, -1},       // a short text leaves the rest as it was
      {"Bottom", 0, nullptr, 150, 600, -1},
  };
  for (const Case& c : cases) {
    AfxGetApp()->WriteProfileString("SplitterWnd", c.name, c.stored);
    CChangeViewWnd* p = Make(c.name, c.orientation, 900);
    p->SetInitialStatus();
    EXPECT_EQ(c.columnHidden == 1, p->IsSideHidden(1) && p->IsColumns()) << c.name;
    if (p->IsColumns()) {
      // The module's toggle shows the column again at its stored width.
      p->ToggleSide(1);
      EXPECT_EQ(c.size0, ColumnWidth(p, 0)) << c.name;
    } else {
      int cy = 0, cyMin = 0;
      p->GetRowInfo(0, cy, cyMin);
      EXPECT_EQ(c.size0, cy) << c.name;
    }
    EXPECT_EQ(c.size0, p->GetSideSize(0)) << c.name;
    EXPECT_EQ(c.size1, p->GetSideSize(1)) << c.name;
  }
}

TEST_F(SplitTest, ClosingKeepsTheUtilityRowInsideTheWindow) {
  AfxGetApp()->WriteProfileString("SplitterWnd", "Base", "-1 500 -1 100");
  CChangeViewWnd* p = Make("Base", 0, 400);
  p->SetInitialStatus();
  p->SaveToRegistry();
  CString strExpected;
  strExpected.Format("-1 %d -1 100", 400 - p->m_cySplitter - 100);
  EXPECT_EQ(strExpected, AfxGetApp()->GetProfileString("SplitterWnd", "Base", ""));
  // With the default-size flag nothing is read or written.
  AfxGetApp()->WriteProfileString("SplitterWnd", "Left", "-1 50 -1 50");
  CChangeViewWnd* pDef = Make("Left", 0, 600, 1);
  pDef->SetInitialStatus();
  EXPECT_EQ(330, pDef->GetSideSize(0));
  pDef->SaveToRegistry();
  EXPECT_EQ(CString("-1 50 -1 50"), AfxGetApp()->GetProfileString("SplitterWnd", "Left", ""));
}

TEST_F(SplitTest, SidesSwitchHideAndShow) {
  CChangeViewWnd* p = Make("Main", 1);
  CCreateContext ctx;
  p->AddView(0, RUNTIME_CLASS(CEmptyView), &ctx);
  p->AddView(0, RUNTIME_CLASS(CEmptyView), &ctx);
  ASSERT_EQ(3, p->GetViewCnt(0));
  EXPECT_EQ(2, p->GetCurView(0));
  // Only the current view of a side is shown, in the side's place.
  p->SwitchToView(0, -1);
  EXPECT_EQ(0, p->GetCurView(0));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(i == 0, Shown(p->GetViewPtr(0, i))) << i;
  EXPECT_EQ(p->GetViewPtr(0, 0), p->GetPane(0, 0));
  // Hiding column 0 moves side 1 to its place; a switch of side 1 then
  // shows there; side 0 cannot be hidden on top.
  CWnd* pSide1 = p->GetViewPtr(1, 0);
  p->ToggleSide(0);
  EXPECT_TRUE(p->IsSideHidden(0));
  EXPECT_FALSE(Shown(p->GetViewPtr(0, 0)));
  EXPECT_EQ(pSide1, p->GetPane(0, 0));
  p->ToggleSide(1);
  EXPECT_TRUE(p->IsSideHidden(0));
  EXPECT_FALSE(p->IsSideHidden(1));
  p->ToggleSide(0);
  EXPECT_FALSE(p->IsSideHidden(0));
  EXPECT_EQ(p->GetViewPtr(0, 0), p->GetPane(0, 0));
  EXPECT_EQ(pSide1, p->GetPane(0, 1));
  EXPECT_TRUE(Shown(p->GetViewPtr(0, 0)));
  EXPECT_EQ(nullptr, p->GetViewPtr(0, 3));
  EXPECT_EQ(0, p->HideView(5, 5));
  EXPECT_EQ(0, p->ShowView(0, 0, nullptr));
}

// ---- Commands ----------------------------------------------------------------------------

namespace {
struct UpdateState {
  BOOL enabled;
  int check;
};
UpdateState Update(CFrameWnd* pFrame, UINT nID) {
  CCmdUI ui;
  ui.m_nID = nID;
  ui.DoUpdate(pFrame, FALSE);
  return {ui.m_bEnabled, ui.m_nCheck};
}
}  // namespace

TEST_F(FrameLayoutTest, CommandsFollowTheActiveViewAndTheReadOnlyState) {
  ASSERT_NE(nullptr, Open());
  auto* pList = frame_->GetDataListView("plan");
  auto* pInput = dynamic_cast<CTestInputView*>(frame_->GetInputView("plan"));
  auto* pOrg = dynamic_cast<CTestOrgFileView*>(frame_->GetOrgFileView("plan"));
  ASSERT_TRUE(pList && pInput && pOrg);
  pOrg->canUp = 1;
  pInput->canFileListSet = 1;
  enum View { kList, kOrg02, kOrg16, kInput };
  struct Case {
    const char* what;
    View view;
    int readOnly;
    UINT id;
    BOOL enabled;
  };
  const Case cases[] = {
      {"new from form, list", kList, 0, 32826, TRUE},
      {"new from form, list, read-only", kList, 1, 32826, FALSE},
      {"new from form, older original files", kOrg02, 0, 32826, TRUE},
      {"new from form, newer original files", kOrg16, 0, 32826, FALSE},
      {"new from form, input view", kInput, 0, 32826, FALSE},
      {"new file, newer original files", kOrg16, 0, 32844, FALSE},
      {"move to top, original files", kOrg16, 0, 32868, TRUE},
      {"move down, original files", kOrg16, 0, 32870, FALSE},
      {"move to top, empty list", kList, 0, 32868, FALSE},
      {"file order, original files ask their input view", kOrg02, 0, 32805, TRUE},
      {"file order, input view", kInput, 0, 32805, FALSE},
      {"delete title, original files", kOrg02, 0, 32774, FALSE},
      {"open file, input view answers 0", kInput, 0, 32783, FALSE},
      {"add folder, read-only", kList, 1, 32903, FALSE},
      {"import, read-only", kList, 1, 32895, FALSE},
  };
  for (const Case& c : cases) {
    CView* pView = c.view == kList ? static_cast<CView*>(pList) : c.view == kInput ? static_cast<CView*>(pInput) : pOrg;
    pOrg->family16 = c.view == kOrg16;
    doc_->SetReadOnlyFlag(c.readOnly);
    frame_->SetActiveView(pView);
    EXPECT_EQ(c.enabled, Update(frame_, c.id).enabled) << c.what;
  }
  doc_->SetReadOnlyFlag(0);
  // The move commands go to the original-file view directly, whatever its
  // family; the file order goes to its input view.
  frame_->SetActiveView(pOrg);
  frame_->SendMessage(WM_COMMAND, 32868);
  frame_->SendMessage(WM_COMMAND, 32871);
  EXPECT_EQ((std::vector<std::string>{"UpMoveTop", "DownMoveEnd"}), pOrg->calls);
  pInput->received.clear();
  frame_->SendMessage(WM_COMMAND, 32805);
  EXPECT_EQ(std::vector<UINT>{WM_FRAME_FILELISTSET}, pInput->received);

  // The large tool bar switch: its check mark, and the captions go.
  EXPECT_EQ(1, Update(frame_, 32875).check);
  frame_->SendMessage(WM_COMMAND, 32875);
  EXPECT_EQ(0, Update(frame_, 32875).check);
  EXPECT_FALSE(frame_->GetToolBar().HasText());
  frame_->SendMessage(WM_COMMAND, 32875);
  EXPECT_TRUE(frame_->GetToolBar().HasText());

  // The main menu a module installs, with the images of the icon strip.
  HMENU hMenu = frame_->NewMenu(25074, 25004);
  ASSERT_NE(nullptr, hMenu);
  EXPECT_EQ(5, ::GetMenuItemCount(hMenu));
  ::DestroyMenu(hMenu);
  EXPECT_EQ(nullptr, frame_->NewMenu(25074, 1));
}

TEST_F(FrameLayoutTest, FilesOpenOnlyWhenTheyExistAndWouldNotRun) {
  ASSERT_NE(nullptr, Open());
  AfxTestHook hook;
  std::vector<std::string> opened;
  shell::SetOpenRecorder([&](const std::string&, const std::string& target) { opened.push_back(target); });
  WriteBytes(dir_ + "/report.doc", "text");
  WriteBytes(dir_ + "/tool.sh", "echo");
  WriteBytes(dir_ + "/plain", "#!/bin/sh\necho\n");
  WriteBytes(dir_ + "/prog.bin", "x");
  Shell("chmod +x '" + dir_ + "/prog.bin'");
  struct Case {
    const char* name;
    bool opens;
    const char* message;  // start of the message shown, "" for none
  };
  const Case cases[] = {
      {"report.doc", true, ""},
      {"missing.doc", false, "『"},
      {"missing", false, ""},  // a folder name: nothing shown
      {"tool.sh", false, "『"},
      {"plain", false, "『"},
      {"prog.bin", false, "『"},
  };
  for (const Case& c : cases) {
    opened.clear();
    hook.Clear();
    frame_->RunApli(SuitePath(dir_ + "/" + c.name));
    EXPECT_EQ(c.opens, opened.size() == 1) << c.name;
    if (*c.message) {
      ASSERT_NE(nullptr, hook.Last()) << c.name;
      EXPECT_EQ(0u, hook.Last()->text.find(c.message)) << c.name;
    } else {
      EXPECT_EQ(nullptr, hook.Last()) << c.name;
    }
  }
  // The maker's pages: only web addresses from the settings are opened.
  for (const char* pszUrl : {"file:///etc/passwd", "https://www.example.org/"}) {
    opened.clear();
    AfxGetApp()->WriteProfileString("Setting", "HomePage", pszUrl);
    frame_->SendMessage(WM_COMMAND, 32795);
    EXPECT_EQ(std::string(pszUrl).rfind("https", 0) == 0, opened.size() == 1) << pszUrl;
  }
  shell::SetOpenRecorder({});
  // A missing program for a PDF asks for the reader, for other files not.
  EXPECT_NE(-1, CMainFrameBase::ExecErrorText(31, "C:\\manual\\A.PDF").Find("アクロバットリーダー"));
  EXPECT_EQ(-1, CMainFrameBase::ExecErrorText(31, "C:\\manual\\A.doc").Find("アクロバットリーダー"));
  EXPECT_EQ(CString("不明なエラーが発生しました。"), CMainFrameBase::ExecErrorText(12, "a.doc"));
}

// The help command opens the help page beside the program; the build ships
// the page there, and a program folder without it gets the missing-file text.
TEST_F(FrameLayoutTest, HelpOpensThePageBesideTheProgram) {
  ASSERT_NE(nullptr, Open());
  const char* pszBin = std::getenv("SUITE_BIN_DIR");
  if (!pszBin) GTEST_SKIP() << "SUITE_BIN_DIR is not set";
  const std::string bin = pszBin;
  ASSERT_TRUE(std::ifstream(bin + "/docdesk.html").good()) << "no docdesk.html in the program folder";

  std::vector<std::string> opened;
  shell::SetOpenRecorder([&](const std::string&, const std::string& target) { opened.push_back(target); });
  ::setenv("SUITE_BIN_DIR", dir_.c_str(), 1);  // a program folder without the page
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    frame_->SendMessage(WM_COMMAND, 32901);
    ASSERT_NE(nullptr, hook.Last());
    EXPECT_EQ("指定されたファイルが見つかりませんでした。", hook.Last()->text);
  }
  EXPECT_TRUE(opened.empty());
  ::setenv("SUITE_BIN_DIR", bin.c_str(), 1);
  {
    // F1 in the binder tree reaches the frame's accelerator.
    AfxTestHook hook;
    CLeftViewBase* pTree = frame_->GetLeftViewBase();
    ASSERT_NE(nullptr, pTree);
    pTree->SetFocus();
    QTest::keyClick(WidgetOf(pTree), Qt::Key_F1);
    EXPECT_EQ(nullptr, hook.Last());
  }
  shell::SetOpenRecorder({});
  ASSERT_EQ(1u, opened.size());
  EXPECT_NE(std::string::npos, opened[0].find("docdesk.html"));
}

TEST_F(FrameLayoutTest, ProgressKeepsPostedWorkQueued) {
  ASSERT_NE(nullptr, Open());
  EXPECT_EQ(-1, CMainFrameBase::ProgressFunction(0, 10));
  ASSERT_EQ(1, frame_->StartProgressDlg("ファイル追加中・・・"));
  auto* pDlg = static_cast<CProgressBarDlg*>(frame_->GetProgressDlg());
  ASSERT_NE(nullptr, pDlg);
  EXPECT_FALSE(frame_->IsWindowEnabled());
  CString strCaption;
  pDlg->GetWindowText(strCaption);
  EXPECT_EQ(CString("ファイル追加中・・・"), strCaption);
  // A command posted meanwhile is not run by the progress callback.
  frame_->PostMessage(WM_COMMAND, 32875);
  EXPECT_EQ(-1, CMainFrameBase::ProgressFunction(reinterpret_cast<long>(frame_), 40));
  EXPECT_EQ(40, pDlg->GetPos());
  EXPECT_EQ(1, frame_->GetToolBarWithText());
  frame_->EndProgressDlg();
  EXPECT_EQ(nullptr, frame_->GetProgressDlg());
  EXPECT_TRUE(frame_->IsWindowEnabled());
  Pump();
  EXPECT_EQ(0, frame_->GetToolBarWithText());
}

// ---- The list of empty places -------------------------------------------------------------

namespace {
// Dark pixels in a band of rows of a widget as painted.
int DarkPixels(CWnd* pWnd, int top, int bottom) {
  QImage img = WidgetOf(pWnd)->grab().toImage();
  int n = 0;
  for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 100) ++n;
  return n;
}
}  // namespace

TEST(EmptyListCtrl, ShowsItsTextBelowTheHeaderOnlyWhileEmpty) {
  CFrameWnd* pHost = new CFrameWnd;
  ASSERT_TRUE(pHost->Create(nullptr, "list", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200)));
  CEmptyListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 160), pHost, 100));
  list.InsertColumn(0, "名称", LVCFMT_LEFT, 200);
  Pump();
  // The header as painted: the first rows with dark text (its caption).
  int nHeaderBottom = 0;
  for (int y = 0; y < 40; ++y) {
    if (DarkPixels(&list, y, y + 1) > 0)
      nHeaderBottom = y + 1;
    else if (nHeaderBottom)
      break;
  }
  ASSERT_GT(nHeaderBottom, 5);
  // The text starts about 20 pixels below the header, nothing between.
  EXPECT_EQ(0, DarkPixels(&list, nHeaderBottom + 4, nHeaderBottom + 16));
  EXPECT_GT(DarkPixels(&list, nHeaderBottom + 16, nHeaderBottom + 50), 10);
  list.InsertItem(0, "図面");
  Pump();
  EXPECT_EQ(0, DarkPixels(&list, nHeaderBottom + 24, nHeaderBottom + 50));
  list.DestroyWindow();
  pHost->DestroyWindow();
}

TEST_F(FrameLayoutTest, ChecksShowTheUtilityRowOnlyForWhatTheyFind) {
  ASSERT_NE(nullptr, Open());
  AfxTestHook hook;
  CChangeViewWnd* pBase = frame_->GetBaseWnd();
  ASSERT_TRUE(pBase->IsSideHidden(1));
  // Nothing missing: the row the check showed is hidden again.
  frame_->SendMessage(WM_COMMAND, 32780);
  ASSERT_NE(nullptr, hook.Last());
  EXPECT_EQ("未入力の項目はありませんでした。", hook.Last()->text);
  EXPECT_TRUE(pBase->IsSideHidden(1));
  hook.Clear();
  frame_->SendMessage(WM_COMMAND, 32779);
  ASSERT_NE(nullptr, hook.Last());
  EXPECT_EQ("重複する図面ファイルは存在しませんでした。", hook.Last()->text);
  EXPECT_TRUE(pBase->IsSideHidden(1));
  // A row the user opened stays.
  frame_->SendMessage(WM_COMMAND, 32845);
  frame_->SendMessage(WM_COMMAND, 32780);
  EXPECT_FALSE(pBase->IsSideHidden(1));
}

TEST_F(FrameLayoutTest, ChosenFilesBringBackTheirFolder) {
  ASSERT_NE(nullptr, Open());
  AfxTestHook hook;
  WriteBytes(dir_ + "/in/a.doc", "a");
  WriteBytes(dir_ + "/in/b.xls", "b");
  AfxFileAnswer answer;
  answer.paths = {static_cast<LPCTSTR>(SuitePath(dir_ + "/in/a.doc")), static_cast<LPCTSTR>(SuitePath(dir_ + "/in/b.xls"))};
  hook.AnswerFileDialog(answer);
  CString strFolder = SuitePath(dir_);
  CStringArray paths;
  paths.Add("old");
  EXPECT_EQ(2, frame_->GetAddPathNameAry("ファイルの追加", strFolder, &paths));
  ASSERT_EQ(2, paths.GetSize());
  EXPECT_EQ(SuitePath(dir_ + "/in/a.doc"), paths[0]);
  EXPECT_EQ(SuitePath(dir_ + "/in") + "\\", strFolder);
  ASSERT_NE(nullptr, hook.Last());
  EXPECT_EQ("ファイルの追加", hook.Last()->text);
  EXPECT_EQ(SuitePath(dir_), CString(hook.Last()->initialPath.c_str()));
  // Cancelled: no paths and no folder.
  hook.AnswerFileDialog(AfxFileAnswer{FALSE, {}, 0});
  EXPECT_EQ(0, frame_->GetAddPathNameAry("ファイルの追加", strFolder, &paths));
  EXPECT_TRUE(strFolder.IsEmpty());
}

// ---- The daily management folder page as the utility pane holds it ---------------------

namespace {
class CTestFilePage : public CPropertyPage, public CFilePageLink {
  DECLARE_DYNCREATE(CTestFilePage)
 public:
  CTestFilePage() : CPropertyPage(25042) {}
  static std::vector<std::string> s_calls;
  static int s_canDataNew;
  CString GetOpenPath() override { return m_strPath; }
  void SetOpenPath(CString strPath) override {
    m_strPath = strPath;
    s_calls.push_back("SetOpenPath " + std::string(strPath));
  }
  void CreateDailyFolder() override { s_calls.push_back("CreateDailyFolder"); }
  int CanDataNew() override { return s_canDataNew; }
  void OnDataNewFilePage() override { s_calls.push_back("OnDataNewFilePage"); }
  void OnNewFileDataFilePage() override { s_calls.push_back("OnNewFileDataFilePage"); }
  CString m_strPath;
};
IMPLEMENT_DYNCREATE(CTestFilePage, CPropertyPage)
std::vector<std::string> CTestFilePage::s_calls;
int CTestFilePage::s_canDataNew = 1;
}  // namespace

TEST_F(FrameLayoutTest, TheDailyFolderPageStartsWithTheDocumentAndTakesTheNewCommands) {
  CRuntimeClass* pPageClass = CUtilityView::GetFilePageClass();
  CUtilityView::SetFilePageClass(RUNTIME_CLASS(CTestFilePage));
  CTestFilePage::s_calls.clear();
  ASSERT_NE(nullptr, Open());
  CUtilityView::SetFilePageClass(pPageClass);
  // Starting the document's work: the page makes its folder, then opens
  // the folder the document keeps; the document learns its binder tree.
  frame_->StartProcess();
  ASSERT_EQ(2u, CTestFilePage::s_calls.size());
  EXPECT_EQ("CreateDailyFolder", CTestFilePage::s_calls[0]);
  EXPECT_EQ("SetOpenPath " + std::string(doc_->GetFilePagePathOption()), CTestFilePage::s_calls[1]);
  EXPECT_EQ(frame_->GetLeftViewBase(), doc_->GetLeftViewPtr());

  frame_->SendMessage(WM_COMMAND, 32845);  // the utility row
  CUtilityView* pUtility = frame_->GetUtilityView();
  ASSERT_NE(nullptr, pUtility);
  frame_->SetActiveView(pUtility);
  struct Case {
    int canDataNew;
    bool rowShown;
    BOOL enabled;
  };
  for (const Case& c : {Case{1, true, TRUE}, Case{0, true, FALSE}, Case{1, false, FALSE}}) {
    CTestFilePage::s_canDataNew = c.canDataNew;
    if (frame_->GetBaseWnd()->IsSideHidden(1) == c.rowShown) frame_->GetBaseWnd()->ToggleSide(1);
    frame_->SetActiveView(pUtility);
    EXPECT_EQ(c.enabled, Update(frame_, 32826).enabled) << c.canDataNew << c.rowShown;
    EXPECT_EQ(c.enabled, Update(frame_, 32844).enabled) << c.canDataNew << c.rowShown;
  }
  CTestFilePage::s_canDataNew = 1;
  frame_->GetBaseWnd()->ToggleSide(1);
  frame_->SetActiveView(pUtility);
  CTestFilePage::s_calls.clear();
  frame_->SendMessage(WM_COMMAND, 32826);
  frame_->SendMessage(WM_COMMAND, 32844);
  EXPECT_EQ((std::vector<std::string>{"OnDataNewFilePage", "OnNewFileDataFilePage"}), CTestFilePage::s_calls);
  pUtility->SetFilePathPath("C:\\daily\\現場");
  EXPECT_EQ(CString("C:\\daily\\現場"), pUtility->GetFilePagePath());
}

// ---- The tree, the lists and the panes joined through the frame ------------------------

// A click on a binder names it in the assist pane and makes its views the
// shown ones; leaving it stores its list height; the frame's operations
// make records through the tree and open the dialogs of the document tools.
TEST_F(FrameLayoutTest, TheTreeListsAndDialogsWorkThroughTheFrame) {
  WriteBytes(dir_ + "/Dlv00001.dlv", TreeText(Dtd::k03, "MEKAN16"));
  ASSERT_TRUE(doc_->OnOpenDocument(SuitePath(dir_ + "/Dlv00001.dlv")));
  ASSERT_NE(nullptr, Open());
  CLeftViewBase* pTree = frame_->GetLeftViewBase();
  CLeftViewBase::SetInsertPause(0);
  ASSERT_EQ(1, pTree->CreateTree());
  CLeftViewBase::SetInsertPause(50);
  CNodeOb* binders = doc_->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ");
  ASSERT_NE(nullptr, binders);
  CTreeCtrl& t = pTree->GetTreeCtrl();
  auto* qt = static_cast<QAbstractItemView*>(AfxGetQWidget(t.GetSafeHwnd()));
  auto click = [&](const char* pszName) {
    CRect rc;
    ASSERT_TRUE(t.GetItemRect(pTree->SearchItem(binders->GetChild(pszName), nullptr), &rc, TRUE)) << pszName;
    QTest::mouseClick(qt->viewport(), Qt::LeftButton, Qt::NoModifier,
                      qt->viewport()->mapFrom(qt, QPoint(rc.CenterPoint().x, rc.CenterPoint().y)));
    Pump();
  };
  frame_->GetRightWnd()->SetRowInfo(0, 230, 10);
  frame_->GetRightWnd()->RecalcLayout();
  click("打合せ簿");
  EXPECT_EQ(CString("選択中: meet"), frame_->GetAssistView()->GetText());
  EXPECT_EQ(frame_->GetDataListView("meet"), edelview::Link().showDataListView(frame_));
  EXPECT_EQ(frame_->GetInputView("meet"), edelview::Link().showInputView(frame_));
  EXPECT_EQ(frame_->GetDataListView("plan"), edelview::Link().dataListView(frame_, "plan"));
  click("発注図面");
  EXPECT_EQ(CString("選択中: drawings"), frame_->GetAssistView()->GetText());
  EXPECT_EQ(230, AfxGetApp()->GetProfileInt("Size", "DataListHeight_meet", 0));

  // A new record of the selected binder, made by the tree.
  CString strCreated = frame_->NewRecord("配置図.dwg");
  EXPECT_FALSE(strCreated.IsEmpty());

  // The dialogs behind the frame's operations.
  WriteBytes(dir_ + "/note.txt", "n");
  struct Case {
    const char* what;
    UINT nIDD;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"properties", 25103, [&] { frame_->ShowFileProp(SuitePath(dir_ + "/note.txt")); }},
      {"new file", 25065, [&] { frame_->AddNewFile(); }},
      {"forms", IDD_EDEL_FORMS, [&] { frame_->FromForms(); }},
      {"import", IDD_EDEL_DATAIMPORT, [&] { frame_->Import(); }},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    hook.AnswerDialog(c.nIDD, IDCANCEL);
    c.run();
    EXPECT_EQ(0u, hook.PendingAnswers()) << c.what;
  }

  // The utility pane holds the daily management folder page.
  frame_->SendMessage(WM_COMMAND, 32845);
  Pump();
  CUtilityView* pUtility = frame_->GetUtilityView();
  ASSERT_NE(nullptr, pUtility);
  auto* pPage = dynamic_cast<CFilePage*>(pUtility->GetFilePageLink());
  ASSERT_NE(nullptr, pPage);
  EXPECT_TRUE(Shown(&pPage->m_list));

  // Closing stores the selected binder's height.
  frame_->GetRightWnd()->SetRowInfo(0, 210, 10);
  frame_->GetRightWnd()->RecalcLayout();
  Close();
  EXPECT_EQ(210, AfxGetApp()->GetProfileInt("Size", "DataListHeight_drawings", 0));
}

// ---- Open and properties on a binder's list ------------------------------------------------

namespace {
// A document whose binder lists have their definitions, read as a module
// reads its set-up: the drawings list with a tab for every record.
class CListDefDoc : public CTestModuleDoc {
 public:
  using CTestModuleDoc::CTestModuleDoc;
  bool ReadListDefinitions(const std::string& path) {
    WriteBytes(path,
               "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<list_data><list data_name=\"drawings\">"
               "<tab data_name=\"kind\"><t name=\"全体\"/></tab><column>"
               "<c no=\"0\" name=\"No\" data_path=\"\" data_name=\"number\" width=\"80\"/>"
               "<c no=\"1\" name=\"title\" data_path=\"rec\\title\" data_name=\"title\" width=\"80\"/>"
               "<c no=\"2\" name=\"file\" data_path=\"rec\\file_path\" data_name=\"file_path\" width=\"80\"/>"
               "</column></list></list_data>\r\n");
    InitListData();
    m_pListData = LoadXmlFile(SuitePath(path));
    return m_pListData != nullptr;
  }
};
}  // namespace

// Through the frame: a double click or Enter on one row of a binder's list
// opens that row's file with the desktop's opener, the properties command
// shows that file's properties; with two rows neither command is offered.
TEST_F(FrameLayoutTest, ListRowsOpenTheirFilesAndShowTheirProperties) {
  delete doc_;
  auto* doc = new CListDefDoc(Dtd::k03, SuitePath(dir_), 1);
  doc_ = doc;
  doc_->m_bAutoDelete = FALSE;
  WriteBytes(dir_ + "/Dlv00001.dlv",
             TreeText(Dtd::k03, "MEKAN16",
                      "<rec item_type=\"file\" no=\"1\"><title>site</title>"
                      "<file_path>documents\\Dlv00001\\DRAW\\a.pdf</file_path></rec>"
                      "<rec item_type=\"file\" no=\"2\"><title>plan</title>"
                      "<file_path>documents\\Dlv00001\\DRAW\\b.pdf</file_path></rec>"));
  // The files lie in the construction's own folder, as the program files them.
  WriteBytes(dir_ + "/documents/Dlv00001/DRAW/a.pdf", "%PDF-a");
  WriteBytes(dir_ + "/documents/Dlv00001/DRAW/b.pdf", "%PDF-b");
  ASSERT_TRUE(doc_->OnOpenDocument(SuitePath(dir_ + "/Dlv00001.dlv")));
  ASSERT_TRUE(doc->ReadListDefinitions(dir_ + "/list.xml"));
  ASSERT_NE(nullptr, Open());
  CNodeOb* pBinder = doc_->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\発注図面");
  ASSERT_NE(nullptr, pBinder);
  CDataListViewBase* pList = frame_->GetDataListView("drawings");
  ASSERT_NE(nullptr, pList);
  // The start of the construction's work shows the lists; then what the
  // module's SwitchView does for the binder.
  frame_->StartProcess();
  pList->InitViewListData(pBinder);
  Pump();
  while (pList->FillPass()) {
  }
  CListCtrl* l = pList->GetListCtrl();
  ASSERT_EQ(2, l->GetItemCount());
  ASSERT_EQ(CString("plan"), l->GetItemText(1, 1));
  frame_->SetActiveView(pList);

  std::vector<std::string> opened;
  shell::SetOpenRecorder([&](const std::string&, const std::string& target) { opened.push_back(target); });
  auto* lv = static_cast<QAbstractItemView*>(AfxGetQWidget(l->GetSafeHwnd()));
  auto select = [&](int row) {
    for (int i = 0; i < l->GetItemCount(); ++i) l->SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
  };
  // A double click on row 1, as the list reports it to its view.
  select(1);
  NMHDR dbl = {l->GetSafeHwnd(), IDC_DLV_LIST, static_cast<UINT>(NM_DBLCLK)};
  pList->SendMessage(WM_NOTIFY, IDC_DLV_LIST, reinterpret_cast<LPARAM>(&dbl));
  const std::string a(SuitePath(dir_ + "/documents/Dlv00001/DRAW/a.pdf")),
      b(SuitePath(dir_ + "/documents/Dlv00001/DRAW/b.pdf"));
  EXPECT_EQ((std::vector<std::string>{b}), opened);

  select(0);
  l->SetFocus();
  QTest::keyClick(lv, Qt::Key_Return);
  EXPECT_EQ((std::vector<std::string>{b, a}), opened);
  shell::SetOpenRecorder({});

  EXPECT_TRUE(Update(frame_, 32784).enabled);
  {
    AfxTestHook hook;
    std::string shownName;
    hook.AnswerDialog(25103, [&](CDialog* d) {
      shownName = AfxTestHook::GetText(d, 1103);
      return IDCANCEL;
    });
    frame_->SendMessage(WM_COMMAND, 32784);
    EXPECT_EQ(0u, hook.PendingAnswers());
    EXPECT_EQ("a.pdf", shownName);
  }
  for (int i = 0; i < l->GetItemCount(); ++i) l->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_FALSE(Update(frame_, 32783).enabled);
  EXPECT_FALSE(Update(frame_, 32784).enabled);
}
