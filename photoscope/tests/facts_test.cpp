// File facts of the file list and the file property dialog, and the photo
// and seen counts that the box tree keeps in its items.
#include <sys/stat.h>

#include "DeliveryFixture.h"
#include "FileInfo.h"
#include "Settings.h"
#include "ViewerHarness.h"

// Each case writes a JPEG and expects its facts back as text. The pixel count in units of 10,000
// is rounded: 640 x 480 is 307,200, shown as 31, while 64 x 48 with its 3,072 pixels gets no such
// suffix. Exif version "0220" drops its last zero and "0221" keeps both digits. "0100" reads like
// a file without Exif. A version without a shooting time still counts as missing in the last
// value.
TEST(ImageFacts, PixelsFormatAndExifOfAJpeg) {
  struct Case {
    int w, h;
    const char* exif;
    const char* shot;
    const char* pixels;
    const char* format;
    const char* shotText;
  } cases[] = {
      {640, 480, "0220", "2023:04:01 10:20:30", "640 X 480 (31万画素)", "JPEG (Exif2.2)", "2023/04/01 10:20:30"},
      {640, 480, "0221", "", "640 X 480 (31万画素)", "JPEG (Exif2.21)", "【Exif情報がありません】"},
      {64, 48, "0230", "", "64 X 48", "JPEG (Exif2.3)", "【Exif情報がありません】"},
      {64, 48, "0100", "", "64 X 48", "JPEG", "【Exif情報がありません】"},
      {10, 10, "", "", "10 X 10", "JPEG", "【Exif情報がありません】"},
  };
  std::string dir = fixture::NewFolder("facts");
  AfxTestHook hook;
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/F" + std::to_string(++n) + ".JPG";
    fixture::WriteJpeg(path, c.w, c.h, 90, 120, 200, c.exif, c.shot);
    CStringArray names, values;
    // The checks on the return value and the sizes are fatal because the lines below index into
    // values.
    ASSERT_EQ(GetImageFileInfo(path.c_str(), names, values), 1) << n;
    ASSERT_EQ(names.GetSize(), 6);
    ASSERT_EQ(values.GetSize(), 6);
    EXPECT_EQ(values[0], CString(("F" + std::to_string(n) + ".JPG").c_str()));
    struct stat st;
    stat(path.c_str(), &st);
    CString kb;
    // Sizes are rounded up to whole kilobytes: 1 to 1024 bytes give 1 KB, 1025 bytes give 2 KB.
    kb.Format("%lld KB", (long long)(st.st_size + 1023) / 1024);
    EXPECT_EQ(values[1], kb) << n;
    EXPECT_EQ(values[2], CString(c.pixels)) << n;
    EXPECT_EQ(values[3], CString(c.format)) << n;
    EXPECT_EQ(values[5], CString(c.shotText)) << n;
  }
  // Names only without a path; nothing for a file that is not an image.
  CStringArray names, values;
  // A null path is a valid call that returns 1 and fills the names alone, while a file that cannot
  // be read as an image returns 0.
  EXPECT_EQ(GetImageFileInfo(nullptr, names, values), 1);
  EXPECT_EQ(names.GetSize(), 6);
  EXPECT_EQ(values.GetSize(), 0);
  fixture::WriteText(dir + "/broken.jpg", "not a picture");
  EXPECT_EQ(GetImageFileInfo((dir + "/broken.jpg").c_str(), names, values), 0);
}

namespace {
fixture::Photo OnePhoto() {
  fixture::Photo p;
  p.file = "P0000001.JPG";
  return p;
}
}  // namespace

// The numbers lie above 65535 so that a count kept in 16 bits would show: 70000 would come back as
// 4464, and 65536 as 0. Changing one count must also leave the other as it was.
TEST(BoxCounts, OwnAndSeenCountsKeepTheirFullRange) {
  fixture::Delivery d = fixture::Written("facts-counts", {OnePhoto()});
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  CTreeCtrl& tree = v.Tree();
  HTREEITEM box = tree.InsertItem("box");
  AddBoxPhotoCount(tree, box, 70000);
  SetBoxSeenCount(tree, box, 69999);
  EXPECT_EQ(GetBoxPhotoCount(tree, box), 70000);
  EXPECT_EQ(GetBoxSeenCount(tree, box), 69999);
  // Despite its name the call does not add up here: the count expected below is 65536, the value
  // passed last, and not the sum 135536.
  AddBoxPhotoCount(tree, box, 65536);
  EXPECT_EQ(GetBoxSeenCount(tree, box), 69999);
  ClearBoxSeenCount(tree, box);
  EXPECT_EQ(GetBoxPhotoCount(tree, box), 65536);
  EXPECT_EQ(GetBoxSeenCount(tree, box), 0);
}

TEST(BoxCounts, EmptyLeavesArePrunedFromTheLeavesUp) {
  fixture::Delivery d = fixture::Written("facts-prune", {OnePhoto()});
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  CTreeCtrl& tree = v.Tree();
  // The viewer has already filled the tree from the delivery, so it is emptied to leave just the
  // nodes built here.
  tree.DeleteAllItems();
  // root ─ a ─ a1 (empty)      a loses a1 and then itself
  //      └ b (2 photos) ─ b1 (empty)
  HTREEITEM root = tree.InsertItem("root");
  HTREEITEM a = tree.InsertItem("a", root), b = tree.InsertItem("b", root);
  tree.InsertItem("a1", a);
  tree.InsertItem("b1", b);
  AddBoxPhotoCount(tree, b, 2);
  // Going from the leaves up matters: a becomes a leaf only once a1 is gone. b also loses its
  // child but stays, because it holds 2 photos.
  PruneBoxTree(tree);
  ASSERT_EQ(tree.GetChildItem(root), b);
  EXPECT_EQ(tree.GetNextSiblingItem(b), nullptr);
  EXPECT_EQ(tree.GetChildItem(b), nullptr);

  // Seen icons climb while every sibling is seen and the parent's own photos are.
  HTREEITEM c = tree.InsertItem("c", root);
  // These boxes are added after the pruning, which would have removed them, since none of them has
  // photos.
  HTREEITEM c1 = tree.InsertItem("c1", c), c2 = tree.InsertItem("c2", c);
  tree.SetItemImage(c1, kBoxImageAllSeen, kBoxImageAllSeen);
  // c2 does not have the seen icon yet, so the climb must stop below c.
  PropagateSeenIcon(tree, c1);
  EXPECT_NE(GetBoxImage(tree, c), kBoxImageAllSeen);
  tree.SetItemImage(c2, kBoxImageAllSeen, kBoxImageAllSeen);
  PropagateSeenIcon(tree, c2);
  EXPECT_EQ(GetBoxImage(tree, c), kBoxImageAllSeen);
  // b is not seen: the root stays as it was.
  EXPECT_NE(GetBoxImage(tree, root), kBoxImageAllSeen);
  // b has 2 photos and was never marked seen, which is enough to make the answer for root false
  // although c is seen.
  EXPECT_FALSE(ChildrenSeen(tree, root));
  EXPECT_TRUE(ChildrenSeen(tree, c));
}

TEST(ViewerOptions, EveryOptionWrittenIsReadBack) {
  // A settings store of this test alone.
  setenv("XDG_CONFIG_HOME", fixture::NewFolder("options-config").c_str(), 1);
  // This is a reference to the options shared by the whole process, so the reset further down
  // clears the same object that was written. Values found afterwards must have come from the
  // store.
  CViewerOptions& o = Options();
  o.colorExpThumb = RGB(1, 2, 3);
  o.defaultDsp = 4;
  for (int i = 0; i < 36; ++i) o.listWidth[i] = 100 + i;
  for (int i = 0; i < 10; ++i) o.fileWidth[i] = 200 + i;
  o.treeWidth = 321;
  o.cabCount = 0;
  o.sokutenTab = 0;
  o.treeDspMode = 1;
  o.cardDraMode = 1;
  o.cardView = 2;
  o.treeOpen = 1;
  o.cabHide = 1;
  o.kunbunMode = 1;
  // The folder goes in through loadPathStored and is checked after reading in loadPath.
  o.loadPathStored = "C:\\DATA\\PHOTO\\";
  o.WriteOptions();
  CViewerOptions want = o;
  o = CViewerOptions();
  o.ReadOptions();
  EXPECT_EQ(o.colorExpThumb, want.colorExpThumb);
  EXPECT_EQ(o.defaultDsp, 4);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(o.listWidth[i], 100 + i) << i;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(o.fileWidth[i], 200 + i) << i;
  int got[] = {o.treeWidth, o.cabCount, o.sokutenTab, o.treeDspMode, o.cardDraMode,
               o.cardView,  o.treeOpen, o.cabHide,    o.kunbunMode};
  // The values stand in the same order as in got, and a failure prints the index into both arrays.
  int expected[] = {321, 0, 0, 1, 1, 2, 1, 1, 1};
  for (size_t i = 0; i < sizeof got / sizeof got[0]; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  EXPECT_EQ(o.loadPath, CString("C:\\DATA\\PHOTO\\"));
}
