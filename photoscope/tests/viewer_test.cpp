// The viewer as a whole, offscreen: started on a delivery, its box tree,
// display modes and counts.
#include "DeliveryFixture.h"
#include "FileInfo.h"
#include "ViewerHarness.h"

using fixture::Delivery;
using fixture::Photo;

namespace {

std::vector<Photo> BoxPhotos() {
  std::vector<Photo> v;
  const char* kinds[][3] = {{"道路土工", "掘削工", "土砂掘削"}, {"道路土工", "掘削工", "土砂掘削"},
                            {"道路土工", "路体盛土工", "路体盛土"}, {"舗装工", "表層工", ""}};
  int n = 0;
  for (auto& k : kinds) {
    Photo p;
    p.file = "P000000" + std::to_string(++n) + ".JPG";
    p.title = "写真" + std::to_string(n);
    p.koshu = k[0];
    p.shubetsu = k[1];
    p.saibetsu = k[2];
    v.push_back(p);
  }
  v[0].drawings = {{"D0000001.JPG", "位置図"}};
  return v;
}

}  // namespace

TEST(Viewer, StartsOnTheDeliveryNamedOnTheCommandLine) {
  Delivery d;
  d.root = fixture::NewFolder("viewer-start");
  fixture::Write(d, BoxPhotos());
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  EXPECT_TRUE(hook.Shown().empty());
  CTreeCtrl& tree = v.Tree();
  HTREEITEM root = tree.GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(v.Doc()->BareName(root), CString("市道改良工事"));
  // [below](own) captions with the default count setting.
  HTREEITEM kussaku = v.Node({"道路土工", "掘削工", "土砂掘削"});
  ASSERT_NE(kussaku, nullptr);
  EXPECT_EQ(tree.GetItemText(kussaku), CString("土砂掘削 [2](2)"));
  EXPECT_EQ(tree.GetItemText(v.Node({"道路土工"})), CString("道路土工 [3](0)"));
  // An empty 細別 ends the path at 表層工.
  EXPECT_NE(v.Node({"舗装工", "表層工"}), nullptr);
  EXPECT_EQ(tree.GetItemText(root), CString("市道改良工事 [4](0)"));

  v.Select(kussaku);
  EXPECT_EQ(v.View()->m_boxList.size(), 2u);
  EXPECT_EQ(v.View()->m_thumb.GetListCount(), 2);
  EXPECT_EQ(v.Pane(0), CString("全体     4 件  "));
  EXPECT_EQ(v.Pane(3), CString("     2 件"));
}
