// The viewer as a whole, offscreen: started on a delivery, its box tree,
// display modes and counts.
#include "DeliveryFixture.h"
#include "FileInfo.h"
#include "ViewerHarness.h"

#include <shellapi.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdlib>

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
  Delivery d = fixture::Written("viewer-start", BoxPhotos());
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

namespace {

// The tree caption of a box at a path of bare names.
CString BoxCaption(Viewer& v, const std::vector<CString>& path) {
  HTREEITEM n = path.empty() ? v.Tree().GetRootItem() : v.Node(path);
  return n ? v.Tree().GetItemText(n) : CString("(none)");
}

void ChangeTab(CTabCtrl& tab, int index) {
  tab.SetCurSel(index);
  NMHDR hdr = {tab.m_hWnd, (UINT_PTR)tab.GetDlgCtrlID(), (UINT)TCN_SELCHANGE};
  tab.GetParent()->SendMessage(WM_NOTIFY, hdr.idFrom, (LPARAM)&hdr);
}

}  // namespace

TEST(Viewer, DisplayModesShowTheBoxAndTheLastModeIsKept) {
  Delivery d = fixture::Written("viewer-modes", BoxPhotos());
  {
    AfxTestHook hook;
    Viewer v({d.photoXml});
    ASSERT_TRUE(v.started);
    v.Select(v.Node({"道路土工", "掘削工", "土砂掘削"}));
    CDb3XmlView* view = v.View();
    struct Case {
      UINT command;
      int mode;
    } cases[] = {{ID_VIEW_MEDIUM, 1}, {ID_VIEW_SMALL, 2}, {ID_VIEW_CARD, 3},
                 {ID_VIEW_GRID, 4},   {ID_VIEW_FILELIST, 5}, {ID_VIEW_LARGE, 0}};
    for (const Case& c : cases) {
      v.Command(c.command);
      EXPECT_EQ(view->GetDisplayMode(), c.mode);
      // Every mode lists the box's two photos, in order.
      ASSERT_EQ(view->m_thumb.GetListCount(), 2) << c.mode;
      EXPECT_EQ((int)view->m_thumb.GetItemData(1), view->m_boxList[1]) << c.mode;
      EXPECT_EQ(view->m_thumb.IsWindowVisible(), c.mode <= 3) << c.mode;
    }
    // The grid: a header row, one row a photo, the values under their items.
    v.Command(ID_VIEW_GRID);
    CExGridCtrl& grid = view->m_grid;
    EXPECT_EQ(grid.GetRows(), 3);
    int titleCol = -1;
    for (int c = 1; c < grid.GetCols(); ++c)
      if (grid.GetTextMatrix(0, c).Find("写真タイトル") >= 0) titleCol = c;
    ASSERT_GT(titleCol, 0);
    EXPECT_EQ(grid.GetTextMatrix(1, titleCol), CString("写真1"));
    EXPECT_EQ(grid.GetTextMatrix(2, titleCol), CString("写真2"));
    EXPECT_EQ(grid.GetTextMatrix(2, 0), CString("2"));
    // The file list: names, then the file facts.
    v.Command(ID_VIEW_FILELIST);
    ASSERT_EQ(view->m_list.GetItemCount(), 2);
    EXPECT_EQ(view->m_list.GetItemText(0, 0), CString("P0000001.JPG"));
    EXPECT_EQ(view->m_list.GetItemText(1, 0), CString("P0000002.JPG"));
    EXPECT_NE(view->m_list.GetItemText(0, 2).Find("64"), -1);
    // Each row shows the shell's icon of its file's type.
    SHFILEINFO jpeg;
    ASSERT_NE(::SHGetFileInfo("x.JPG", FILE_ATTRIBUTE_NORMAL, &jpeg, sizeof jpeg,
                              SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES), 0u);
    ASSERT_NE(view->m_list.GetImageList(LVSIL_SMALL), nullptr);
    LVITEM row{};
    row.mask = LVIF_IMAGE;
    row.iItem = 1;
    ASSERT_TRUE(view->m_list.GetItem(&row));
    EXPECT_EQ(row.iImage, jpeg.iIcon);
  }
  AfxTestHook hook;
  Viewer again({d.photoXml});
  ASSERT_TRUE(again.started);
  EXPECT_EQ(again.View()->GetDisplayMode(), 5);
}

TEST(Viewer, StandardModeMakesRoomForAScrollBarFromFivePhotos) {
  // Two columns by two rows fill the pane; a fifth photo brings the scroll
  // bar, and the pictures narrow by its width.
  auto widthFor = [](int photos) {
    std::vector<Photo> list(photos);
    for (int i = 0; i < photos; ++i) list[i].file = "P000000" + std::to_string(i + 1) + ".JPG";
    Delivery d = fixture::Written("viewer-standard-" + std::to_string(photos), list);
    AfxTestHook hook;
    Viewer v({d.photoXml});
    v.Command(ID_VIEW_LARGE);
    v.Select(v.Node({"道路土工", "掘削工", "土砂掘削"}));
    EXPECT_EQ(v.View()->GetDisplayMode(), 0);
    return v.View()->m_cache.m_nDecodeSize;
  };
  int four = widthFor(4), five = widthFor(5);
  EXPECT_GT(four, 16);
  EXPECT_NEAR(four - five, ::GetSystemMetrics(SM_CXVSCROLL) / 2.0, 1.0);
}

TEST(Viewer, BoxCaptionsFollowTheCountSetting) {
  Delivery d = fixture::Written("viewer-captions", BoxPhotos());
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  struct Case {
    int choice;
    const char* kussaku;
    const char* doboku;
  } cases[] = {{0, "土砂掘削", "道路土工"},
               {1, "土砂掘削 (2)", "道路土工 (0)"},
               {2, "土砂掘削 [2]", "道路土工 [3]"},
               {3, "土砂掘削 [2](2)", "道路土工 [3](0)"}};
  for (const Case& c : cases) {
    hook.AnswerDialog(IDD_OPTIONS, [&](CDialog* dlg) {
      static_cast<CComboBox*>(dlg->GetDlgItem(IDC_OPT_CABCOUNT))->SetCurSel(c.choice);
      return AfxTestHook::Click(dlg, IDOK);
    });
    v.Command(ID_OPTIONS);
    EXPECT_EQ(BoxCaption(v, {"道路土工", "掘削工", "土砂掘削"}), CString(c.kussaku));
    EXPECT_EQ(BoxCaption(v, {"道路土工"}), CString(c.doboku));
  }
}

TEST(Viewer, FilterTabsNarrowTheBoxesByLocationAndKeyPhotos) {
  std::vector<Photo> photos = BoxPhotos();
  photos[0].location = "No.2";
  photos[1].location = "No.1";
  photos[2].location = "No.1";
  photos[2].daihyo = "1";
  photos[3].daihyo = "0";
  Delivery d = fixture::Written("viewer-filter", photos);
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  CScopeTabView* left = v.Left();
  ASSERT_EQ(left->m_tab.GetItemCount(), 3);

  ChangeTab(left->m_tab, 1);
  ASSERT_TRUE(left->m_combo.IsWindowVisible());
  // No choice yet; then the places, sorted.
  ASSERT_EQ(left->m_combo.GetCount(), 3);
  CString first;
  left->m_combo.GetLBText(1, first);
  EXPECT_EQ(first, CString("No.1"));
  EXPECT_EQ(BoxCaption(v, {}), CString("市道改良工事 [4](0)"));
  left->m_combo.SetCurSel(1);
  left->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOCATION_COMBO, CBN_SELCHANGE), (LPARAM)left->m_combo.m_hWnd);
  EXPECT_EQ(BoxCaption(v, {}), CString("市道改良工事 [2](0)"));
  EXPECT_EQ(BoxCaption(v, {"道路土工", "掘削工", "土砂掘削"}), CString("土砂掘削 [1](1)"));

  ChangeTab(left->m_tab, 2);
  EXPECT_FALSE(left->m_combo.IsWindowVisible());
  EXPECT_EQ(BoxCaption(v, {}), CString("市道改良工事 [1](0)"));
  EXPECT_EQ(BoxCaption(v, {"道路土工", "路体盛土工", "路体盛土"}), CString("路体盛土 [1](1)"));

  ChangeTab(left->m_tab, 0);
  EXPECT_EQ(BoxCaption(v, {}), CString("市道改良工事 [4](0)"));
}

TEST(Viewer, PhotoClassTabsSplitTheBox) {
  std::vector<Photo> photos = BoxPhotos();
  photos[1].kubun = "品質管理写真";
  photos[3].kubun = "品質管理写真";
  Delivery d = fixture::Written("viewer-classes", photos);
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  v.ShowAllFromRoot();
  CDb3XmlView* view = v.View();
  int quality = -1;
  for (int i = 0; i < view->m_tab.GetItemCount(); ++i) {
    char buf[128] = {0};
    TCITEM item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    view->m_tab.GetItem(i, &item);
    if (CString(buf) == "品質管理(2)") quality = i;
    if (i == 0) EXPECT_EQ(CString(buf), CString("全体(4)"));
  }
  ASSERT_GT(quality, 0);
  ChangeTab(view->m_tab, quality);
  ASSERT_EQ(view->m_boxList.size(), 2u);
  EXPECT_EQ(v.Doc()->m_data.GetPhotoTitle(view->m_boxList[0]), CString("写真2"));
  EXPECT_EQ(BoxCaption(v, {"道路土工", "掘削工", "土砂掘削"}), CString("土砂掘削 [1](1)"));
  EXPECT_NE(v.Node({"道路土工", "路体盛土工", "路体盛土"}), nullptr);

  // Hiding the boxes without photos of the class drops 路体盛土 and its parent.
  hook.AnswerDialog(IDD_OPTIONS, [](CDialog* dlg) {
    static_cast<CButton*>(dlg->GetDlgItem(IDC_OPT_CABHIDE))->SetCheck(BST_CHECKED);
    return AfxTestHook::Click(dlg, IDOK);
  });
  v.Command(ID_OPTIONS);
  ChangeTab(view->m_tab, quality);
  EXPECT_EQ(v.Node({"道路土工", "路体盛土工"}), nullptr);
  EXPECT_NE(v.Node({"道路土工", "掘削工", "土砂掘削"}), nullptr);
  EXPECT_NE(v.Node({"舗装工", "表層工"}), nullptr);
  // Back to every class: the box returns.
  ChangeTab(view->m_tab, 0);
  EXPECT_NE(v.Node({"道路土工", "路体盛土工", "路体盛土"}), nullptr);
}

TEST(Viewer, DeliveryWithoutClassItemsListsItsPhotosAtTheTop) {
  std::vector<Photo> photos(2);
  photos[0].file = "P0000001.JPG";
  photos[1].file = "P0000002.JPG";
  for (Photo& p : photos) p.omitClassItems = true;
  Delivery d = fixture::Written("viewer-noclass", photos);
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  EXPECT_TRUE(hook.Shown().empty());
  HTREEITEM root = v.Tree().GetRootItem();
  EXPECT_EQ(v.Tree().GetItemText(root), CString("市道改良工事 [2](2)"));
  EXPECT_EQ(v.Tree().GetChildItem(root), nullptr);
  v.Select(root);
  EXPECT_EQ(v.View()->m_boxList.size(), 2u);
}

TEST(Viewer, JumpSelectsThePhotosOwnBox) {
  Delivery d = fixture::Written("viewer-jump", BoxPhotos());
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  v.ShowAllFromRoot();
  CDb3XmlView* view = v.View();
  ASSERT_EQ(view->m_boxList.size(), 4u);
  view->m_thumb.SetListIndex(2);
  view->JumpToPhotoBox();
  EXPECT_EQ(v.Tree().GetSelectedItem(), v.Node({"道路土工", "路体盛土工", "路体盛土"}));
  // The photo stays the current one in its box.
  ASSERT_EQ(view->m_boxList.size(), 1u);
  EXPECT_EQ(v.Doc()->m_data.GetPhotoTitle(view->m_boxList[view->m_thumb.GetListIndex()]), CString("写真3"));
}

TEST(Viewer, OpenCommandTakesOnlyXmlNamesAndAcceptsALowerCasePhotoXml) {
  Delivery d = fixture::Written("viewer-open", BoxPhotos());
  // The extension is compared exactly: ".Xml" is refused before anything is read.
  std::string mixed = d.photoFolder + "/PHOTO.Xml";
  ASSERT_EQ(rename(d.photoXml.c_str(), mixed.c_str()), 0);
  AfxTestHook hook;
  Viewer v({});
  ASSERT_TRUE(v.started);
  AfxFileAnswer answer;
  answer.paths = {mixed};
  hook.AnswerFileDialog(answer);
  hook.AnswerMessageBox(IDOK);
  v.Command(ID_FILE_OPEN);
  ASSERT_FALSE(hook.Shown().empty());
  const AfxShownRecord& box = hook.Shown().back();
  EXPECT_EQ(box.kind, AfxShownRecord::MessageBox);
  EXPECT_EQ(box.text, "サポートされていないファイル形式です。");
  EXPECT_EQ(box.caption, "NorvixPHOTO XMLビューア");
  EXPECT_EQ(box.icon, (UINT)MB_ICONWARNING);
  EXPECT_EQ(v.Tree().GetRootItem(), nullptr);

  // The same delivery as photo.xml opens.
  std::string lower = d.photoFolder + "/photo.xml";
  ASSERT_EQ(rename(mixed.c_str(), lower.c_str()), 0);
  size_t before = hook.Shown().size();
  answer.paths = {lower};
  hook.AnswerFileDialog(answer);
  v.Command(ID_FILE_OPEN);
  for (size_t i = before; i < hook.Shown().size(); ++i)
    EXPECT_NE(hook.Shown()[i].kind, AfxShownRecord::MessageBox) << hook.Shown()[i].text;
  ASSERT_NE(v.Tree().GetRootItem(), nullptr);
  EXPECT_EQ(v.Doc()->BareName(v.Tree().GetRootItem()), CString("市道改良工事"));
}

TEST(Viewer, PhotoBarShowsTheCurrentPhotoAndTheRangeLeavesOutPhotosOfOtherDisks) {
  Delivery d = fixture::Written("viewer-bar-range", BoxPhotos());
  // The second photo of the 土砂掘削 box is on another disk.
  ASSERT_EQ(remove((d.photoFolder + "/PIC/P0000002.JPG").c_str()), 0);
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  HTREEITEM kussaku = v.Node({"道路土工", "掘削工", "土砂掘削"});
  ASSERT_NE(kussaku, nullptr);
  v.Select(kussaku);
  v.Command(ID_VIEW_LARGE);
  ASSERT_EQ(v.View()->GetDisplayMode(), 0);

  // The bar does not go with the large thumbnails: the view takes the small ones.
  v.Command(ID_PHOTO_BAR);
  ASSERT_TRUE(v.Frame()->IsPhotoBarVisible());
  EXPECT_EQ(v.View()->GetDisplayMode(), 2);
  CPhotoPaneDlg& pane = v.Frame()->m_wndPhotoBar.m_dlg;
  int current = v.View()->m_thumb.GetListIndex();
  ASSERT_GE(current, 0);
  EXPECT_EQ(pane.m_nPhoto, v.View()->m_boxList[current]);
  CString info;
  pane.GetDlgItemText(IDC_PANE_TEXT, info);
  EXPECT_NE(info.Find("P0000001.JPG"), -1) << (LPCTSTR)info;
  EXPECT_NE(info.Find("64 X 48"), -1) << (LPCTSTR)info;
  v.Command(ID_PHOTO_BAR);
  EXPECT_FALSE(v.Frame()->IsPhotoBarVisible());

  // Only the photos on this disk: the box keeps its place with one photo.
  v.Frame()->ReloadForRange(1);
  EXPECT_EQ(v.Frame()->GetDisplayRange(), 1);
  HTREEITEM again = v.Node({"道路土工", "掘削工", "土砂掘削"});
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(v.Tree().GetSelectedItem(), again);
  EXPECT_EQ(v.View()->m_boxList.size(), 1u);
  EXPECT_EQ(v.Tree().GetItemText(v.Tree().GetRootItem()), CString("市道改良工事 [3](0)"));
  // And back to the whole delivery.
  v.Frame()->ReloadForRange(0);
  EXPECT_EQ(v.Tree().GetItemText(v.Tree().GetRootItem()), CString("市道改良工事 [4](0)"));
  EXPECT_EQ(v.View()->m_boxList.size(), 2u);
}

namespace {

// Strong colours, far from the control's greys and from each other.
const int kColours[] = {0xDC2828, 0x28C828, 0x2828DC, 0xDCC828, 0xC828C8, 0x28C8C8, 0x8C4614,
                        0x145A8C, 0x78143C, 0x3C7814, 0xFA8200, 0x6400C8, 0xF0F0A0, 0x000050};

// The photo whose colour fills most of an item's slot in a grab of the
// control, and the bounds of those pixels; -1 when no photo's colour covers a
// tenth of the slot.
struct SlotPicture {
  int photo = -1;
  QRect bounds;
};
SlotPicture PictureIn(const QImage& shot, const RECT& slot, int photos) {
  std::vector<int> count(photos, 0);
  std::vector<QRect> bounds(photos);
  for (int y = std::max(0, (int)slot.top); y < std::min(shot.height(), (int)slot.bottom); ++y)
    for (int x = std::max(0, (int)slot.left); x < std::min(shot.width(), (int)slot.right); ++x) {
      QRgb p = shot.pixel(x, y);
      int best = -1, bestDistance = 3 * 24;
      for (int i = 0; i < photos; ++i) {
        int c = kColours[i];
        int d = std::abs(qRed(p) - (c >> 16)) + std::abs(qGreen(p) - ((c >> 8) & 255)) + std::abs(qBlue(p) - (c & 255));
        if (d < bestDistance) best = i, bestDistance = d;
      }
      if (best < 0) continue;
      ++count[best];
      bounds[best] |= QRect(x, y, 1, 1);
    }
  SlotPicture r;
  int area = (slot.right - slot.left) * (slot.bottom - slot.top);
  for (int i = 0; i < photos; ++i)
    if (count[i] * 10 >= area && (r.photo < 0 || count[i] > count[r.photo])) r.photo = i, r.bounds = bounds[i];
  return r;
}

}  // namespace

// Paging through a box in the picture modes, forward, back and by jumps, each
// item shows its own photo's picture as painted, also once it is turned.
TEST(Viewer, EveryPagePaintsEachPhotosOwnPicture) {
  const int n = (int)(sizeof kColours / sizeof kColours[0]);
  std::vector<Photo> photos;
  for (int i = 0; i < n; ++i) {
    Photo p;
    p.file = "P" + std::string(i + 1 < 10 ? "000000" : "00000") + std::to_string(i + 1) + ".JPG";
    p.title = "写真" + std::to_string(i + 1);
    p.width = 320;
    p.height = 240;
    p.colour = kColours[i];
    photos.push_back(p);
  }
  Delivery d = fixture::Written("viewer-pages", photos);
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  v.Frame()->MoveWindow(0, 0, 1024, 768);
  v.Select(v.Node({"道路土工", "掘削工", "土砂掘削"}));
  CDb3XmlView* view = v.View();
  CThumbnail& t = view->m_thumb;
  QWidget* widget = static_cast<QWidget*>(AfxGetQWidget(t.m_hWnd));
  ASSERT_NE(widget, nullptr);
  auto checkPage = [&](int top, const char* mode) {
    t.SetTopIndex(top);
    t.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    QImage shot = widget->grab().toImage();
    int shown = 0;
    for (int i = t.GetTopIndex(); i < t.GetListCount() && i < t.GetTopIndex() + t.GetVisibleCols() * t.GetVisibleRows();
         ++i) {
      RECT slot;
      if (!t.GetItemRect(slot, i) || slot.bottom > shot.height()) continue;
      ++shown;
      CString path = v.Doc()->m_data.GetPhotoPath(view->m_boxList[i], IDS_PHOTO_FILE);
      int want = -1;
      for (int k = 0; k < n; ++k)
        if (path.Right((int)photos[k].file.size()) == photos[k].file.c_str()) want = k;
      EXPECT_EQ(PictureIn(shot, slot, n).photo, want) << mode << ", page from " << top << ", item " << i;
    }
    EXPECT_GT(shown, 0) << mode << ", page from " << top;
  };
  for (UINT mode : {ID_VIEW_LARGE, ID_VIEW_MEDIUM}) {
    v.Command(mode);
    ASSERT_EQ(t.GetListCount(), n);
    int page = std::max(1, t.GetVisibleCols() * t.GetVisibleRows());
    const char* name = mode == ID_VIEW_LARGE ? "large" : "medium";
    for (int top = 0; top < n; top += page) checkPage(top, name);
    checkPage(0, name);
    checkPage(std::max(0, n - page), name);
    checkPage(std::min(n - 1, page), name);
  }

  // A turned photo shows taller than wide.
  v.Command(ID_VIEW_LARGE);
  t.SetTopIndex(0);
  t.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  t.SetIsItemSelected(0, 1);
  v.Command(ID_ROTATE_RIGHT);
  t.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT slot;
  ASSERT_TRUE(t.GetItemRect(slot, 0));
  SlotPicture turned = PictureIn(widget->grab().toImage(), slot, n);
  ASSERT_GE(turned.photo, 0);
  EXPECT_GT(turned.bounds.height(), turned.bounds.width());
}
