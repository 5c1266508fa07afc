// The viewer's windows on a photo: the property window with its pages and
// navigator, drawing windows, file properties, dragging photos out, the
// media request, rotation, the information display, the about box and help.
#include <afxole.h>

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <ImageWnd.h>
#include <SysInfo.h>
#include <win/pathmap.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "DeliveryFixture.h"
#include "InfoDisp.h"
#include "PicProp.h"
#include "ViewerHarness.h"

using fixture::Delivery;
using fixture::Photo;

namespace {

// Two photos in one box; the first has two drawings.
Delivery TwoPhotoDelivery(const std::string& name) {
  Photo a, b;
  a.file = "P0000001.JPG";
  a.title = "一枚目";
  a.drawings = {{"D0000001.JPG", "位置図"}, {"D0000002.JPG", "平面図"}};
  b.file = "P0000002.JPG";
  b.title = "二枚目";
  return fixture::Written(name, {a, b});
}

CString Caption(CWnd* w) {
  CString s;
  w->GetWindowText(s);
  return s;
}

}  // namespace

TEST(PhotoWindow, PagesCaptionAndNavigation) {
  Delivery d = TwoPhotoDelivery("window-prop");
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  v.Select(v.Tree().GetRootItem());
  CDb3XmlView* view = v.View();
  // The construction box lists the photos of its sub-boxes only on request.
  v.Doc()->m_nTreeDspMode = 1;
  view->RefreshBox();
  ASSERT_EQ(view->m_boxList.size(), 2u);
  std::vector<CString> captions;
  std::vector<int> pageCounts;
  hook.AnswerPropertySheet([&](CWnd* w) {
    auto* sheet = static_cast<CPropPic*>(w);
    captions.push_back(Caption(sheet));
    pageCounts.push_back(sheet->GetPageCount());
    // Page Down on the image page moves to the second photo: no drawings,
    // so the drawing page goes.
    sheet->SetActivePage(1);
    auto* image = dynamic_cast<CPicView*>(sheet->GetActivePage());
    if (image) image->MoveByKey(VK_NEXT);
    captions.push_back(Caption(sheet));
    pageCounts.push_back(sheet->GetPageCount());
    if (image) image->MoveByKey(VK_NEXT);  // the last photo: nothing moves
    captions.push_back(Caption(sheet));
    return IDOK;
  });
  view->ShowPhotoInfo(0);
  ASSERT_EQ(captions.size(), 3u);
  EXPECT_EQ(captions[0], CString("写真情報   一枚目 (1/2)"));
  EXPECT_EQ(pageCounts[0], 3);
  EXPECT_EQ(captions[1], CString("写真情報   二枚目 (2/2)"));
  EXPECT_EQ(pageCounts[1], 2);
  EXPECT_EQ(captions[2], captions[1]);
  // The view's selection followed the window.
  EXPECT_EQ(view->m_thumb.GetListIndex(), 1);
  // Opened maximised the first time; the setting is kept.
  EXPECT_EQ(AfxGetApp()->GetProfileInt("Env", "PropPicZoomed", -1), 1);
}

TEST(PhotoWindow, ReferenceDrawingsOpenCascaded) {
  Delivery d = TwoPhotoDelivery("window-dra");
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  v.ShowAllFromRoot();
  v.View()->m_thumb.SetListIndex(0);
  hook.AnswerDialog(IDD_DRA_SELECT, [](CDialog* dlg) {
    auto* list = static_cast<CListBox*>(dlg->GetDlgItem(IDC_DRA_LIST));
    // Nothing chosen: OK is off.
    EXPECT_FALSE(dlg->GetDlgItem(IDOK)->IsWindowEnabled());
    list->SetSel(0, TRUE);
    list->SetSel(1, TRUE);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DRA_LIST, LBN_SELCHANGE), 0);
    return AfxTestHook::Click(dlg, IDOK);
  });
  v.Command(ID_REF_DRAWING);
  std::vector<CRect> rects;
  std::vector<CString> titles;
  std::pair<std::vector<CRect>*, std::vector<CString>*> found(&rects, &titles);
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* out = reinterpret_cast<std::pair<std::vector<CRect>*, std::vector<CString>*>*>(lp);
        char t[256] = {0};
        ::GetWindowText(h, t, sizeof t);
        if (strncmp(t, "参考図  ", strlen("参考図  ")) == 0) {
          CRect r;
          ::GetWindowRect(h, &r);
          out->first->push_back(r);
          out->second->push_back(t);
        }
        return TRUE;
      },
      (LPARAM)&found);
  ASSERT_EQ(rects.size(), 2u);
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles[0], CString("参考図  位置図"));
  EXPECT_EQ(titles[1], CString("参考図  平面図"));
  CRect a = rects[0], b = rects[1];
  EXPECT_EQ(std::abs(b.left - a.left), 30);
  EXPECT_EQ(std::abs(b.top - a.top), 30);
}

TEST(PhotoWindow, DragOffersPhotosThenTheirDrawings) {
  Delivery d = TwoPhotoDelivery("window-drag");
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  v.ShowAllFromRoot();
  CThumbnail& t = v.View()->m_thumb;
  t.SetIsItemSelected(0, 1);
  t.SetIsItemSelected(1, 1);
  v.View()->BuildDropFiles();
  const AfxDragRecord& drag = AfxGetLastDrag();
  ASSERT_EQ(drag.files.size(), 4u);
  EXPECT_EQ(drag.files[0], d.photoFolder + "/PIC/P0000001.JPG");
  EXPECT_EQ(drag.files[1], d.photoFolder + "/DRA/D0000001.JPG");
  EXPECT_EQ(drag.files[2], d.photoFolder + "/DRA/D0000002.JPG");
  EXPECT_EQ(drag.files[3], d.photoFolder + "/PIC/P0000002.JPG");
  EXPECT_NE(drag.uriList.find("file://"), std::string::npos);
}

TEST(PhotoWindow, NamesLeavingTheDeliveryAreNeitherShownNorOffered) {
  Photo a, b;
  a.file = "..\\..\\OUTSIDE.JPG";
  a.writeFile = false;
  a.drawings = {{"..\\..\\OUTSIDE.JPG", "外", false}};
  b.file = "P0000002.JPG";
  Delivery d = fixture::Written("window-crafted", {a, b});
  // The file the names point at exists.
  fixture::WriteJpeg(d.root + "/OUTSIDE.JPG", 64, 48, 255, 0, 0);
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  v.ShowAllFromRoot();
  CThumbnail& t = v.View()->m_thumb;
  ASSERT_EQ(t.GetListCount(), 2);
  t.SetIsItemSelected(0, 1);
  t.SetIsItemSelected(1, 1);
  v.View()->BuildDropFiles();
  const AfxDragRecord& drag = AfxGetLastDrag();
  ASSERT_EQ(drag.files.size(), 1u);
  EXPECT_EQ(drag.files[0], d.photoFolder + "/PIC/P0000002.JPG");
  // The file list takes it for a photo on another disk.
  v.Command(ID_VIEW_FILELIST);
  EXPECT_EQ(v.View()->m_list.GetItemText(0, 1), CString("【メディア 1】"));
}

TEST(PhotoWindow, FilePropertiesAndRotation) {
  Delivery d = TwoPhotoDelivery("window-fileprop");
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  v.ShowAllFromRoot();
  v.View()->m_thumb.SetListIndex(0);
  std::string name, format, size, written;
  hook.AnswerDialog(IDD_FILE_PROP, [&](CDialog* dlg) {
    name = AfxTestHook::GetText(dlg, IDC_FP_NAME);
    format = AfxTestHook::GetText(dlg, IDC_FP_FORMAT);
    size = AfxTestHook::GetText(dlg, IDC_FP_PICSIZE);
    written = AfxTestHook::GetText(dlg, IDC_FP_WRITTEN);
    return IDOK;
  });
  v.Command(ID_FILE_PROPERTY);
  EXPECT_EQ(name, "P0000001");
  EXPECT_EQ(format, "JPEG ファイル");
  EXPECT_EQ(size, "64 X 48 (24BitColors)");
  // The time the file was written, in local time.
  struct stat st;
  ASSERT_EQ(stat((d.photoFolder + "/PIC/P0000001.JPG").c_str(), &st), 0);
  char when[32];
  strftime(when, sizeof when, "%Y/%m/%d %H:%M:%S", localtime(&st.st_mtime));
  EXPECT_EQ(written, when);

  // Four quarter turns to the right bring a photo back.
  v.View()->m_thumb.SetIsItemSelected(0, 1);
  CPhotoRecord* p = GetPhotoRecord(v.View()->m_boxList[0]);
  for (int i = 0; i < 4; ++i) {
    v.Command(ID_ROTATE_RIGHT);
    EXPECT_EQ(p->m_nRotation, (i + 1) % 4);
  }
  v.Command(ID_ROTATE_LEFT);
  EXPECT_EQ(p->m_nRotation, 3);
}

TEST(PhotoWindow, MediaRequestTakesTheChosenPhotoFolder) {
  // The photo's file is missing here; another folder holds the delivery.
  Delivery d = TwoPhotoDelivery("window-media");
  Delivery other = TwoPhotoDelivery("window-media-other");
  remove((d.photoFolder + "/PIC/P0000002.JPG").c_str());
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  v.ShowAllFromRoot();
  // A folder without PHOTO.XML cannot be confirmed: the request ends there
  // and the delivery keeps its folder.
  CString xmlBefore = v.Doc()->m_strXmlPath;
  hook.AnswerFolderDialog(TRUE, other.root.c_str());
  EXPECT_FALSE(v.View()->RequestMedia(1));
  EXPECT_EQ(v.Doc()->m_strXmlPath, xmlBefore);
  EXPECT_EQ(hook.Shown().back().kind, AfxShownRecord::FolderDialog);
  EXPECT_NE(hook.Shown().back().text.find("メディア番号: 1 の提出データがあるPhotoフォルダを指定してください。"),
            std::string::npos)
      << hook.Shown().back().text;
  hook.AnswerFolderDialog(TRUE, other.photoFolder.c_str());
  EXPECT_TRUE(v.View()->RequestMedia(1));
  CString found = v.Doc()->m_data.GetPhotoPath(v.View()->m_boxList[1], IDS_PHOTO_FILE);
  EXPECT_EQ(win::ToLinuxPath(found), other.photoFolder + "/PIC/P0000002.JPG");
  // A cancelled choice ends the request.
  remove((other.photoFolder + "/PIC/P0000002.JPG").c_str());
  hook.AnswerFolderDialog(FALSE, "");
  EXPECT_FALSE(v.View()->RequestMedia(1));
}

TEST(PhotoWindow, InformationDisplayListsTheSections) {
  Delivery d = TwoPhotoDelivery("window-info");
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  std::vector<CString> sections;
  CString firstValue;
  hook.AnswerDialog(IDD_INFO_DISP, [&](CDialog* dlg) {
    auto* info = static_cast<CInfoDispDlg*>(dlg);
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM h) {
      for (; h; h = info->m_tree.GetNextSiblingItem(h)) {
        sections.push_back(info->m_tree.GetItemText(h));
        walk(info->m_tree.GetChildItem(h));
      }
    };
    walk(info->m_tree.GetRootItem());
    firstValue = info->m_grid.GetTextMatrix(1, 1);
    return IDOK;
  });
  v.Command(ID_INFO_DISP);
  std::vector<CString> want = {"●基礎情報", "●工事情報", "工種-工法型式1", "工種-工法型式2", "住所情報",
                               "水系-路線情報", "測点情報"};
  EXPECT_EQ(sections, want);
  EXPECT_FALSE(firstValue.IsEmpty());
}

// The main window's icon comes in every size a desktop shows, each painted.
TEST(PhotoWindow, TheWindowIconComesInEverySize) {
  Delivery d = TwoPhotoDelivery("window-icon");
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  auto* w = static_cast<QWidget*>(AfxGetQWidget(v.Frame()->GetSafeHwnd()));
  ASSERT_NE(w, nullptr);
  const QIcon icon = w->windowIcon();
  for (int n : {16, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(n);
    QImage img = icon.pixmap(QSize(n, n)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(img.width(), n);
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) opaque += qAlpha(img.pixel(x, y)) > 128;
    EXPECT_GT(opaque, n * n / 4);
  }
}

TEST(PhotoWindow, AboutCopyAndHelpPage) {
  Delivery d = TwoPhotoDelivery("window-about");
  std::string log = fixture::NewFolder("window-about-open") + "/opened.txt";
  std::string opener = fixture::NewFolder("window-about-bin") + "/open.sh";
  fixture::WriteText(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + log + "'\n");
  chmod(opener.c_str(), 0755);
  setenv("NX_DESKTOP_OPEN", opener.c_str(), 1);
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  std::string text;
  hook.AnswerDialog(IDD_ABOUTBOX, [&](CDialog* dlg) {
    text = AfxTestHook::GetText(dlg, IDC_ABOUT_TEXT);
    AfxTestHook::Click(dlg, IDC_ABOUT_COPY);
    return IDOK;
  });
  v.Command(ID_APP_ABOUT);
  EXPECT_NE(text.find("NorvixフォトＸＭＬビューア (1.0.0.0)"), std::string::npos);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  std::string clip = h ? static_cast<const char*>(GlobalLock(h)) : "";
  if (h) GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(clip.rfind("NorvixフォトＸＭＬビューア (1.0.0.0)\r\nOS : ", 0), 0u) << clip;
  // The machine's facts are the common readers' (no browser line here).
  CString os, screen;
  ASSERT_TRUE(GetSysInfoOS(os));
  EXPECT_NE(clip.find(std::string("\r\nOS : ") + (LPCTSTR)os + "\r\n"), std::string::npos) << clip;
  EXPECT_NE(clip.find("\r\nInternet Explorer : \r\n"), std::string::npos) << clip;
  if (GetSysInfoScreen(screen)) {
    EXPECT_NE(clip.find((LPCTSTR)screen), std::string::npos) << clip;
  }

  v.Command(ID_HELP_VIEWER);
  std::string opened;
  for (int i = 0; i < 50 && opened.empty(); ++i) {
    std::ifstream in(log);
    std::getline(in, opened);
    if (opened.empty()) usleep(100000);
  }
  EXPECT_EQ(opened.substr(opened.rfind('/') + 1), "PhotoScope.html");
  unsetenv("NX_DESKTOP_OPEN");
}

// The tree range box of the tool bars stands over its own place in the bar,
// clear of the buttons before it (開く, 情報, 確認 and 参考図 of the text bar;
// the buttons after it move with the place, as far as the bar is wide).
TEST(PhotoWindow, TreeRangeBoxLeavesTheButtonsFree) {
  Delivery d = TwoPhotoDelivery("window-bar");
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  AfxPumpPendingMessages();
  for (CTreeModeBar* bar : {&v.Frame()->m_wndTextBar, &v.Frame()->m_wndToolBar}) {
    ASSERT_TRUE(bar->GetSafeHwnd());
    CRect box;
    bar->m_combo.GetWindowRect(&box);
    bar->ScreenToClient(&box);
    ASSERT_FALSE(box.IsRectEmpty());
    int place = bar->CommandToIndex(ID_TREE_RANGE);
    ASSERT_GE(place, 0);
    for (int i = 0; i < place; ++i) {
      if (bar->GetButtonStyle(i) & TBBS_SEPARATOR) continue;
      CRect button, overlap;
      bar->GetItemRect(i, &button);
      EXPECT_FALSE(overlap.IntersectRect(&box, &button))
          << "button " << i << " (" << bar->GetItemID(i) << ") lies under the box: button " << button.left << "-"
          << button.right << ", box " << box.left << "-" << box.right;
    }
    CRect own;
    bar->GetItemRect(place, &own);
    EXPECT_EQ(box.left, own.left);
    EXPECT_GE(own.right, box.right) << "the box's place " << own.left << "-" << own.right;
  }
}
