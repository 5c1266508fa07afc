// The binder tree's branches: item texts with their record counts, a
// branch rebuilt when folder nodes go, the counts and rules the commands
// ask for, and the original-file folder dialog.
#include <QImage>
#include <QWidget>
#include <QAbstractItemView>
#include <QtTest/QTest>

#include <functional>

#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "TestModule.h"

namespace {

// A module's tree that counts file records.
class CFileCountView : public CLeftViewBase {
 public:
  CString GetChildItemType(CNodeOb*) override { return "file"; }
};

const char kDrawings[] =
    "<f1 item_type=\"folder\" data_name=\"org_folder\"><org_jpname>旧名</org_jpname>"
    "<f2 item_type=\"folder\" data_name=\"sub_folder\"/>"
    "<r item_type=\"file\"/><r item_type=\"file\"/></f1>"
    "<r item_type=\"file\"/><r item_type=\"file\"/><r item_type=\"file\"/><r item_type=\"hyoudai\"/>";

// A module frame that records which view the tree asks for.
class CSwitchFrame : public CMainFrameBase {
 public:
  CWnd* SwitchView(CString strDataName, CNodeOb* pNode) override {
    switched.emplace_back(std::string(strDataName), pNode);
    return nullptr;
  }
  std::vector<std::pair<std::string, CNodeOb*>> switched;
};

class TreeTest : public DlvDocTest {
 protected:
  void SetUp() override {
    DlvDocTest::SetUp();
    frame_ = new CSwitchFrame;
    ASSERT_TRUE(frame_->Create(nullptr, "工事完成図書", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 320, 480)));
    AfxGetApp()->m_pMainWnd = frame_;
    doc_ = new CTestModuleDoc(Dtd::k03, SuitePath(dir_), 12);
    doc_->m_bAutoDelete = FALSE;
    WriteBytes(dir_ + "/Dlv00012.dlv", TreeText(Dtd::k03, "MEKAN16", kDrawings));
    ASSERT_TRUE(doc_->OnOpenDocument(SuitePath(dir_ + "/Dlv00012.dlv")));
    view_ = new CFileCountView;
    doc_->AddView(view_);
    ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 440), frame_, AFX_IDW_PANE_FIRST,
                              nullptr));
    view_->OnInitialUpdate();
    view_->UpdateTreeItemText(nullptr);
    drawings_ = doc_->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\発注図面");
    ASSERT_NE(drawings_, nullptr);
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    if (frame_) frame_->DestroyWindow();
    delete doc_;
    DlvDocTest::TearDown();
  }
  std::string Text(CNodeOb* p) {
    HTREEITEM h = view_->SearchItem(p, nullptr);
    return h ? std::string(view_->GetTreeCtrl().GetItemText(h)) : "(none)";
  }
  CSwitchFrame* frame_ = nullptr;
  CTestModuleDoc* doc_ = nullptr;
  CFileCountView* view_ = nullptr;
  CNodeOb* drawings_ = nullptr;
};

TEST_F(TreeTest, TextsCountTheModulesRecordTypeAndRecordsStayOutOfTheTree) {
  CNodeOb* f1 = drawings_->GetChild("f1");
  EXPECT_EQ(Text(drawings_), "発注図面 [3]");
  EXPECT_EQ(Text(f1), "f1 [2]");
  EXPECT_EQ(Text(f1->GetChild("f2")), "f2 [0]");
  EXPECT_EQ(Text(f1->GetChild("r")), "(none)");

  // The counts and the add rule of the selected binder.
  struct Case {
    const char* binder;
    int count;
    int canAdd;
  } cases[] = {{"発注図面", 3, 1}, {"打合せ簿", 0, 0}};
  for (const Case& c : cases) {
    CNodeOb* p = doc_->GetTreeData()->GetChildByPath(CString("dlvdata\\完成図書データ\\") + c.binder);
    ASSERT_TRUE(view_->SelectItem(p)) << c.binder;
    EXPECT_EQ(view_->GetChildDataCnt(), c.count) << c.binder;
    EXPECT_EQ(view_->CanFileAdd(), c.canAdd) << c.binder;
    EXPECT_EQ(view_->GetSelectedItemType(), "binder");
  }
  view_->SelectItem(drawings_);
  doc_->SetReadOnlyFlag(1);
  EXPECT_EQ(view_->CanFileAdd(), 0) << "read-only";
}

// A folder node that goes takes its items along at once: no item is left
// holding the freed node, and the branch shows what is left.
TEST_F(TreeTest, RemovingAFolderNodeRebuildsItsBranch) {
  CNodeOb* f1 = drawings_->GetChild("f1");
  CNodeOb* f2 = f1->GetChild("f2");
  ASSERT_TRUE(view_->SelectItem(f2));
  ASSERT_TRUE(view_->RemoveNode(f2));
  EXPECT_EQ(view_->SearchItem(f2, nullptr), nullptr);
  CTreeCtrl& t = view_->GetTreeCtrl();
  HTREEITEM h1 = view_->SearchItem(f1, nullptr);
  ASSERT_NE(h1, nullptr);
  EXPECT_EQ(t.GetChildItem(h1), nullptr);
  // Every item still names a node of the tree.
  std::function<void(HTREEITEM)> walk = [&](HTREEITEM h) {
    for (; h; h = t.GetNextSiblingItem(h)) {
      auto* p = reinterpret_cast<CNodeOb*>(t.GetItemData(h));
      EXPECT_NE(p, f2);
      walk(t.GetChildItem(h));
    }
  };
  walk(t.GetRootItem());
  EXPECT_EQ(view_->GetSelectedItemData() == f2, false);

  // A record added later shows in the branch's text after a rebuild.
  f1->AddChild("r")->AddAtt("item_type", "file");
  view_->UpdateChildItem(view_->SearchItem(drawings_, nullptr));
  view_->UpdateTreeItemText(nullptr);
  EXPECT_EQ(Text(drawings_->GetChild("f1")), "f1 [3]");
}

TEST_F(TreeTest, OrgFolderDialogRenamesOnlyWithText) {
  CNodeOb* f1 = drawings_->GetChild("f1");
  struct Case {
    const char* typed;
    int button;
    int result;
    const char* name;
  } cases[] = {{"新名", IDOK, 1, "新名"}, {"", IDOK, 1, "新名"}, {"別名", IDCANCEL, 0, "新名"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(view_->SelectItem(f1));
    AfxTestHook hook;
    std::string shownName;
    hook.AnswerDialog(25139, [&](CDialog* dlg) {
      CString s;
      dlg->GetDlgItemText(25218, s);
      shownName = s;
      dlg->SetDlgItemText(25218, c.typed);
      return AfxTestHook::Click(dlg, c.button);
    });
    EXPECT_EQ(view_->FolderEdit(), c.result) << c.typed;
    CString name;
    f1->GetChildText(CString("org_jpname"), &name);
    EXPECT_EQ(std::string(name), c.name) << c.typed;
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].caption, "オリジナルフォルダ");
  }
  ASSERT_TRUE(view_->SelectItem(f1->GetChild("f2")));
  EXPECT_EQ(view_->FolderEdit(), 0) << "another folder kind";
}

// Clicking an item switches the frame to its binder's views; the item of
// the construction, which has no kind, to "coninfo". A double-click keeps
// the branch as it is.
TEST_F(TreeTest, ClickingAnItemSwitchesTheFramesViews) {
  CTreeCtrl& t = view_->GetTreeCtrl();
  auto* view = static_cast<QAbstractItemView*>(AfxGetQWidget(t.GetSafeHwnd()));
  QWidget* w = view->viewport();
  auto click = [&](CNodeOb* p, bool twice) {
    HTREEITEM h = p ? view_->SearchItem(p, nullptr) : t.GetRootItem();
    CRect rc;
    EXPECT_TRUE(t.GetItemRect(h, &rc, TRUE));
    QPoint at = w->mapFrom(view, QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
    if (twice) QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
    else QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    return h;
  };
  frame_->switched.clear();
  click(drawings_, false);
  ASSERT_FALSE(frame_->switched.empty());
  EXPECT_EQ(frame_->switched.back(), std::make_pair(std::string("drawings"), drawings_));
  click(nullptr, false);
  EXPECT_EQ(frame_->switched.back().first, "coninfo");

  HTREEITEM h = view_->SearchItem(drawings_, nullptr);
  UINT before = t.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED;
  click(drawings_, true);
  EXPECT_EQ(t.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED, before);

  // No switching while the tree is rebuilt.
  frame_->switched.clear();
  view_->CreateTree();
  EXPECT_TRUE(frame_->switched.empty());
}

}  // namespace
