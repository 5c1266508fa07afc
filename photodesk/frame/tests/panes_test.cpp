// The photo box tree and the photo view as panes of a frame, without a
// construction: the tree walks and marks, and the six display modes.
#include "LeftView.h"
#include "QvDBMainView.h"

#include <afxext.h>
#include <afxwin.h>
#include <gtest/gtest.h>

namespace {

class GuiEnv : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

template <class View>
View* MakePane(CFrameWnd& frame, CRuntimeClass* cls) {
  auto* view = static_cast<View*>(cls->CreateObject());
  if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &frame, AFX_IDW_PANE_FIRST, nullptr))
    return nullptr;
  view->OnInitialUpdate();
  return view;
}

// The box tree: root 1 with boxes 2 (holding 3 and 4) and 5, then the trash 9.
struct TreeFixture : ::testing::Test {
  CFrameWnd frame;
  CLeftView* tree = nullptr;
  HTREEITEM item[10] = {};
  void SetUp() override {
    ASSERT_TRUE(frame.CreateEx(0, "Host", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr, nullptr));
    tree = MakePane<CLeftView>(frame, RUNTIME_CLASS(CLeftView));
    ASSERT_NE(nullptr, tree);
    CTreeCtrl& t = tree->GetTreeCtrl();
    auto add = [&](int box, HTREEITEM parent) {
      item[box] = t.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, "box", 0, 1, 0, 0, box, parent,
                               TVI_LAST);
    };
    add(1, TVI_ROOT);
    add(2, item[1]);
    add(3, item[2]);
    add(4, item[2]);
    add(5, item[1]);
    add(9, TVI_ROOT);
  }
  void TearDown() override { frame.DestroyWindow(); }
};

}  // namespace

TEST_F(TreeFixture, WalksInDepthFirstOrder) {
  std::vector<int> order;
  for (HTREEITEM h = tree->GetTreeCtrl().GetRootItem(); h; h = tree->GetNextTreeItem(h, 0))
    order.push_back((int)tree->GetTreeCtrl().GetItemData(h));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 9}), order);

  const struct {
    int box, direction, expect;
  } cases[] = {
      {5, 1, 4},   // previous: the deepest last item of the previous sibling
      {3, 1, 2},   // first child: its parent
      {1, 1, -1},  // nothing before the root
      {9, 0, -1},  // nothing after the trash
      {4, 0, 5},   // next: the parent's next sibling
      {9, 1, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expect, tree->GetNextCabID(c.box, c.direction)) << c.box << "/" << c.direction;
  EXPECT_EQ(item[5], tree->GetNextTreeItem(item[1], 2));
  EXPECT_EQ(item[4], tree->GetNextTreeItem(item[2], 2));
  EXPECT_EQ(item[3], tree->GetNextTreeItem(item[3], 2));
  EXPECT_EQ(nullptr, tree->GetNextTreeItem(item[3], 7));

  EXPECT_EQ(item[4], tree->FindCabItem(4));
  EXPECT_EQ(nullptr, tree->FindCabItem(4, item[5]));  // only below the start
  EXPECT_EQ(nullptr, tree->FindCabItem(42));
  tree->JumpToCab(4);
  EXPECT_EQ(item[4], tree->GetTreeCtrl().GetSelectedItem());
}

TEST_F(TreeFixture, OtherUsersMarksCoverTheBoxesAbove) {
  tree->GetTreeCtrl().SetItemImage(item[4], BOX_IMG_OTHER_MOVE, BOX_IMG_OTHER_MOVE);
  const struct {
    int box;
    BOOL subTree, expect;
  } cases[] = {{4, FALSE, TRUE}, {2, FALSE, FALSE}, {2, TRUE, TRUE}, {1, TRUE, TRUE},
               {5, TRUE, FALSE}, {3, TRUE, FALSE}, {42, TRUE, FALSE}};
  for (const auto& c : cases) EXPECT_EQ(c.expect, tree->HasOtherUserMark(c.box, c.subTree)) << c.box;
  // The dropped-photos image is not another user's mark.
  tree->GetTreeCtrl().SetItemImage(item[4], BOX_IMG_DROPPED, BOX_IMG_SELECTED);
  EXPECT_FALSE(tree->HasOtherUserMark(1, TRUE));
}

TEST(PhotoView, EachModeShowsItsOneControl) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, "Host", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr, nullptr));
  CQvDBMainView* view = MakePane<CQvDBMainView>(frame, RUNTIME_CLASS(CQvDBMainView));
  ASSERT_NE(nullptr, view);
  const struct {
    int mode;
    CWnd* shown;
  } cases[] = {{PV_LIST, &view->m_grid},   {PV_LARGE, &view->m_thumbs}, {PV_FILES, &view->m_files},
               {PV_MEDIUM, &view->m_thumbs}, {PV_CARD, &view->m_thumbs}, {PV_SMALL, &view->m_thumbs}};
  for (const auto& c : cases) {
    view->SetViewMode(c.mode);
    EXPECT_EQ(c.mode, view->GetViewMode());
    for (CWnd* w : {(CWnd*)&view->m_thumbs, (CWnd*)&view->m_grid, (CWnd*)&view->m_files}) {
      EXPECT_EQ(w == c.shown, w->IsWindowVisible() != FALSE) << c.mode;
      EXPECT_EQ(w == c.shown, w->IsWindowEnabled() != FALSE) << c.mode;
    }
  }
  view->SetViewMode(9);  // not a mode: nothing changes
  EXPECT_EQ(PV_SMALL, view->GetViewMode());
  EXPECT_EQ(0, view->GetPictureCount());  // no box held
  EXPECT_EQ(0, view->CountDeletable());
  frame.DestroyWindow();
}
