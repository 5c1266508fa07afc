// The find dialog and its results window, the image information of a
// photo file and the album choice of the photo flag update.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DrawBar.h"
#include "InfoDialogs.h"

namespace {

std::string TempPath(const std::string& name) { return "/tmp/ffinfo_" + std::to_string(::getpid()) + "_" + name; }

TEST(FindDialog, SearchTextAndPageRange) {
  struct Case {
    const char* text;
    const char* first;
    const char* last;
    bool okEnabled;
    bool accepted;
    const char* message;   // the refusal, if any
    const char* lastShown; // the last page field afterwards
  } cases[] = {
      {"", "1", "12", false, false, nullptr, "12"},
      // Blanks are a search text.
      {"  ", "1", "12", true, true, nullptr, "12"},
      {"ABC", "3", "2", true, false, "終了ページが開始ページより小さくなっています。", "3"},
      {"ABC", "0", "12", true, false, "開始ページの指定が正しくありません。", "12"},
      {"ABC", "2", "13", true, false, "終了ページの指定が正しくありません。", "12"},
      {"ABC", "2", "5", true, true, nullptr, "5"},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    bool enabled = false;
    std::string lastShown;
    hook.AnswerDialog(CFindDlg::IDD, [&](CDialog* dlg) {
      AfxTestHook::SetText(dlg, 1021, c.text);
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1021, EN_CHANGE), 0);
      enabled = dlg->GetDlgItem(IDOK)->IsWindowEnabled();
      AfxTestHook::SetText(dlg, 1025, c.first);
      AfxTestHook::SetText(dlg, 1031, c.last);
      AfxTestHook::Click(dlg, 1028);
      int r = AfxTestHook::Click(dlg, IDOK);
      lastShown = AfxTestHook::GetText(dlg, 1031);
      return r == -1 ? AfxTestHook::Click(dlg, IDCANCEL) : r;
    });
    CFindDlg dlg(nullptr, 1, 12, FALSE);
    int r = dlg.DoModal();
    EXPECT_EQ(enabled, c.okEnabled) << c.text;
    EXPECT_EQ(r, c.accepted ? IDOK : IDCANCEL) << c.text << " " << c.first << "-" << c.last;
    if (c.message) {
      ASSERT_EQ(hook.Shown().size(), 2u);
      EXPECT_EQ(hook.Shown()[1].text, c.message);
    }
    EXPECT_EQ(lastShown, c.lastShown);
    if (c.accepted) {
      EXPECT_EQ(std::string(dlg.m_text), c.text);
      EXPECT_EQ(dlg.m_last, atoi(c.last));
      EXPECT_TRUE(dlg.m_exact);
    }
  }
}

TEST(FindResults, ClickBesideTheColumnsJumpsToTheRowsPage) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "view", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr));
  CFindResultDlg results;
  ASSERT_TRUE(results.CreateHidden(&owner));
  EXPECT_FALSE(results.IsWindowVisible());
  std::vector<int> jumps;
  results.m_jump = [&](int page) { jumps.push_back(page); };
  results.AddHit(3, "工事名");
  results.AddHit(12, "ABC");
  EXPECT_EQ(std::string(results.m_list.GetItemText(0, 0)), "     3");
  EXPECT_EQ(std::string(results.m_list.GetItemText(1, 1)), "ABC");
  CRect row;
  ASSERT_TRUE(results.m_list.GetItemRect(1, &row, LVIR_BOUNDS));
  // Inside the row, then far right of the last column, then below the rows.
  results.ClickRow(CPoint(row.left + 5, row.CenterPoint().y));
  results.ClickRow(CPoint(row.right + 200, row.CenterPoint().y));
  results.ClickRow(CPoint(row.left + 5, row.bottom + 300));
  EXPECT_EQ(jumps, (std::vector<int>{12, 12}));
  EXPECT_TRUE(results.m_list.GetItemState(1, LVIS_SELECTED) & LVIS_SELECTED);
  // Closing only hides; destroying stores the place and column widths.
  results.m_list.SetColumnWidth(1, 300);
  results.ShowWindow(SW_SHOW);
  AfxTestHook::Click(&results, IDOK);
  EXPECT_FALSE(results.IsWindowVisible());
  EXPECT_TRUE(::IsWindow(results.GetSafeHwnd()));
  results.DestroyWindow();
  EXPECT_EQ(AfxGetApp()->GetProfileInt("Env", "FindJumpColumn1", -1), 300);
  EXPECT_FALSE(AfxGetApp()->GetProfileString("Env", "FindJumpRect", "").IsEmpty());
  // A new window takes them back, each column at least 12 pixels.
  AfxGetApp()->WriteProfileInt("Env", "FindJumpColumn0", 3);
  CFindResultDlg again;
  ASSERT_TRUE(again.CreateHidden(&owner));
  EXPECT_GE(again.m_list.GetColumnWidth(0), 12);
  EXPECT_EQ(again.m_list.GetColumnWidth(1), 300);
  again.DestroyWindow();
  owner.DestroyWindow();
}

// A 24-bit bitmap file of w x h pixels.
void WriteBmp(const std::string& path, int w, int h) {
  int stride = (w * 3 + 3) & ~3;
  std::vector<unsigned char> f(54 + stride * h, 0x80);
  auto put32 = [&](int at, unsigned v) {
    for (int i = 0; i < 4; ++i) f[at + i] = (unsigned char)(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, (unsigned)f.size());
  put32(6, 0);
  put32(10, 54);
  put32(14, 40);
  put32(18, (unsigned)w);
  put32(22, (unsigned)h);
  f[26] = 1;
  f[27] = 0;
  f[28] = 24;
  f[29] = 0;
  put32(30, 0);
  put32(34, (unsigned)(stride * h));
  put32(38, 2835);
  put32(42, 2835);
  put32(46, 0);
  put32(50, 0);
  FILE* fp = fopen(path.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  fwrite(f.data(), 1, f.size(), fp);
  fclose(fp);
}

TEST(ImageInfo, FileFactsFromTheFileOrTheLoadedImage) {
  std::string bmp = TempPath("Photo1.bmp"), gif = TempPath("broken.gif");
  WriteBmp(bmp, 5, 3);
  FILE* fp = fopen(gif.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  fputs("not a gif", fp);
  fclose(fp);
  BITMAPINFOHEADER loaded = {};
  loaded.biSize = sizeof loaded;
  loaded.biWidth = 640;
  loaded.biHeight = -480;
  loaded.biBitCount = 24;
  EXPECT_EQ(std::string(CImageInfoDlg::PictureSizeText(bmp.c_str(), &loaded)), "5 X 3 (24BitColors)");
  // Unreadable: the loaded image's size; a GIF has at most 8 bits.
  EXPECT_EQ(std::string(CImageInfoDlg::PictureSizeText(gif.c_str(), &loaded)), "640 X 480 (8BitColors)");
  EXPECT_EQ(std::string(CImageInfoDlg::FormatText(bmp.c_str())), "BITMAP ファイル");
  EXPECT_EQ(std::string(CImageInfoDlg::FormatText("/x/a.jpg")), "JPEG ファイル");
  // The file's base name, unless the shown name differs only in case.
  std::string base = bmp.substr(bmp.rfind('/') + 1);
  base = base.substr(0, base.size() - 4);
  std::string upper = base;
  for (char& ch : upper) ch = (char)toupper((unsigned char)ch);
  EXPECT_EQ(std::string(CImageInfoDlg::ShownName(upper.c_str(), bmp.c_str())), upper);
  EXPECT_EQ(std::string(CImageInfoDlg::ShownName("写真", bmp.c_str())), base);

  AfxTestHook hook;
  std::string size, fileSize, written, missingSize;
  hook.AnswerDialog(CImageInfoDlg::IDD, [&](CDialog* dlg) {
    size = AfxTestHook::GetText(dlg, 1009);
    fileSize = AfxTestHook::GetText(dlg, 1007);
    written = AfxTestHook::GetText(dlg, 1015);
    return AfxTestHook::Click(dlg, IDOK);
  });
  CImageInfoDlg dlg(nullptr, "写真", bmp.c_str(), &loaded);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(size, "5 X 3 (24BitColors)");
  EXPECT_EQ(fileSize, "102 バイト");
  ASSERT_EQ(written.size(), 19u);
  EXPECT_EQ(written[4], '/');
  EXPECT_EQ(written[13], ':');
  // A file that is gone keeps the placeholders.
  hook.AnswerDialog(CImageInfoDlg::IDD, [&](CDialog* dlg) {
    missingSize = AfxTestHook::GetText(dlg, 1007);
    return AfxTestHook::Click(dlg, IDOK);
  });
  CImageInfoDlg gone(nullptr, "x", TempPath("gone.jpg").c_str(), &loaded);
  gone.DoModal();
  EXPECT_EQ(missingSize, "-");
  unlink(bmp.c_str());
  unlink(gif.c_str());
}

TEST(FlagUpdate, OpenAlbumPreselectedAndSelectAllToggles) {
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  std::vector<bool> okStates;
  std::vector<int> selCounts;
  hook.AnswerDialog(CFlagUpdateDlg::IDD, [&](CDialog* dlg) {
    CListBox* list = (CListBox*)dlg->GetDlgItem(1143);
    auto note = [&] {
      okStates.push_back(dlg->GetDlgItem(IDOK)->IsWindowEnabled() != 0);
      selCounts.push_back(list->GetSelCount());
    };
    note();                            // the open album preselected
    AfxTestHook::Click(dlg, 3);        // all
    note();
    AfxTestHook::Click(dlg, 3);        // all selected: none
    note();
    AfxTestHook::Click(dlg, 3);
    AfxTestHook::Click(dlg, IDOK);     // stays open with its message
    note();
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  CFlagUpdateDlg dlg(nullptr, 1, "/data/b.hlx");
  dlg.m_albums = {{"a", "/data/a.hlx"}, {"b", "/data/b.hlx"}, {"c", "/data/c.hlx"}};
  dlg.m_albumsGiven = TRUE;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(okStates, (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(selCounts, (std::vector<int>{1, 3, 0, 3}));
  // No photo database here: nothing to mark, and the report all the same.
  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_EQ(hook.Shown()[1].text, "写真整理フラグを更新しました。");
}

// The grid dialog's swatch shows the colour as it opens and the one chosen
// in the colour dialog.
TEST(GridDialog, SwatchShowsTheChosenColour) {
  AfxTestHook hook;
  hook.AnswerColorDialog(TRUE, RGB(255, 0, 0));
  COLORREF before = 0, after = 0;
  hook.AnswerDialog(139, [&](CDialog* d) {
    auto swatch = [d]() {
      CRect r;
      d->GetDlgItem(1109)->GetWindowRect(&r);
      d->ScreenToClient(&r);
      d->SendMessage(WM_PAINT);  // the hidden test screen paints on demand only
      CClientDC dc(d);
      return dc.GetPixel(r.CenterPoint().x, r.CenterPoint().y) & 0xFFFFFF;
    };
    before = swatch();
    AfxTestHook::Click(d, 3);
    after = swatch();
    return AfxTestHook::Click(d, IDOK);
  });
  CGridDlg dlg(nullptr, 5, RGB(0, 0, 255));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(before, RGB(0, 0, 255)) << std::hex << before;
  EXPECT_EQ(after, RGB(255, 0, 0)) << std::hex << after;
  EXPECT_EQ(dlg.GetColor(), RGB(255, 0, 0));
}

}  // namespace
