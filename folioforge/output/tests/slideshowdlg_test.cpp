// The slide show window and its settings dialog, driven through the test
// hook: steps by keys with repetition, the timer turning the show manual at
// its end with the settings saved once, and the settings left alone when
// the show starts from a picture.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AlbumObjects.h"
#include "PageList.h"
#include "SlideShowDlg.h"
#include "imgdib.h"

namespace {

void MakeAlbum(CPageListObject& pages) {
  pages.AppendPage(1, 2);
  pages.AppendPage(1, 2);
  auto add = [&](int page, int card, const char* path) {
    CCardObject* c = pages.GetCard(page, card);
    auto* p = new CPictureObject(c->GetCount());
    p->m_path = path;
    c->AddObject(p);
  };
  add(0, 1, "C:\\p\\a.jpg");
  add(0, 1, "C:\\p\\b.jpg");
  add(1, 0, "C:\\p\\c.jpg");
}

std::string Title(CWnd* w) {
  CString t;
  w->GetWindowText(t);
  return (LPCSTR)t;
}

void Key(CDialog* d, UINT vk) {
  MSG m = {};
  m.hwnd = d->m_hWnd;
  m.message = WM_KEYDOWN;
  m.wParam = vk;
  static_cast<CWnd*>(d)->PreTranslateMessage(&m);
}

struct App {
  App() {
    AfxWinInit();
    AfxGetApp()->SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  }
};

TEST(SlideShowWindow, FromAPictureStepsWithRepeatAndKeepsTheSettings) {
  App app;
  CWinApp* a = AfxGetApp();
  a->WriteProfileInt("Env", "SlideInterval", 17);
  CPageListObject pages;
  MakeAlbum(pages);
  AfxTestHook hook;
  std::vector<std::string> titles;
  CSlideShowDlg dlg(pages);
  dlg.SetStartPicture(0, 1, 1);
  hook.AnswerDialog(301, [&](CDialog* d) {
    titles.push_back(Title(d));
    Key(d, VK_RIGHT);
    titles.push_back(Title(d));
    Key(d, VK_RIGHT);  // past the end: repeats from the first
    titles.push_back(Title(d));
    Key(d, VK_LEFT);  // and back over the start to the last
    titles.push_back(Title(d));
    Key(d, VK_ESCAPE);  // not the show's key: the dialog's own
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(titles.size(), 4u);
  EXPECT_EQ(titles[0], "1 ページ, カード 2, C:\\p\\b.jpg, (2 / 3)");
  EXPECT_EQ(titles[1], "2 ページ, カード 1, C:\\p\\c.jpg, (3 / 3)");
  EXPECT_EQ(titles[2], "1 ページ, カード 2, C:\\p\\a.jpg, (1 / 3)");
  EXPECT_EQ(titles[3], "2 ページ, カード 1, C:\\p\\c.jpg, (3 / 3)");
  EXPECT_EQ(a->GetProfileInt("Env", "SlideInterval", 0), 17u);
}

TEST(SlideShowWindow, SettingsThenTimerToTheEnd) {
  App app;
  CWinApp* a = AfxGetApp();
  a->WriteProfileInt("Env", "SlideMode", 0);
  a->WriteProfileInt("Env", "SlideInterval", 5);
  a->WriteProfileInt("Env", "SlideRepeat", 0);
  CPageListObject pages;
  MakeAlbum(pages);
  AfxTestHook hook;
  std::string typed;
  hook.AnswerDialog(303, [&](CDialog* d) {
    EXPECT_EQ(AfxTestHook::GetText(d, 1231), "5");
    AfxTestHook::SetText(d, 1231, "45");
    typed = AfxTestHook::GetText(d, 1231);
    AfxTestHook::SetText(d, 1231, "0");
    EXPECT_EQ(AfxTestHook::GetText(d, 1231), "1");
    AfxTestHook::SetText(d, 1231, "45");
    AfxTestHook::Click(d, 1230);
    return AfxTestHook::Click(d, IDOK);
  });
  CSlideShowDlg dlg(pages);
  int mode = -1, interval = 0, modeAtEnd = -1;
  std::string last;
  hook.AnswerDialog(301, [&](CDialog* d) {
    mode = dlg.m_show.m_mode;
    interval = dlg.m_timerMs;
    for (int i = 0; i < 3; ++i) d->SendMessage(WM_TIMER, 1, 0);
    modeAtEnd = dlg.m_show.m_mode;
    last = Title(d);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(typed, "30");
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(interval, 30000);
  EXPECT_EQ(modeAtEnd, 0);  // manual on its last picture
  EXPECT_EQ(last, "2 ページ, カード 1, C:\\p\\c.jpg, (3 / 3)");
  // Saved once, at the automatic end, with the automatic mode it ran in.
  EXPECT_EQ(a->GetProfileInt("Env", "SlideMode", -1), 1u);
  EXPECT_EQ(a->GetProfileInt("Env", "SlideInterval", -1), 30u);
}

TEST(SlideShowWindow, EndsWithoutPicturesOrOnCancelledSettings) {
  App app;
  {
    CPageListObject empty;
    empty.AppendPage(1, 1);
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    CSlideShowDlg dlg(empty);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "アルバムに画像が存在していません。");
  }
  CWinApp* a = AfxGetApp();
  a->WriteProfileInt("Env", "SlideRepeat", 0);
  a->WriteProfileInt("Env", "SlideInterval", 9);
  {
    CPageListObject pages;
    MakeAlbum(pages);
    AfxTestHook hook;
    hook.AnswerDialog(303, IDCANCEL);
    bool shown = false;
    hook.AnswerDialog(301, [&](CDialog* d) {
      shown = true;
      return AfxTestHook::Click(d, IDCANCEL);
    });
    CSlideShowDlg dlg(pages);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(shown && dlg.m_show.m_pos >= 0);
  }
  // A show that never ran leaves the settings as they were.
  EXPECT_EQ(a->GetProfileInt("Env", "SlideRepeat", -1), 0u);
  EXPECT_EQ(a->GetProfileInt("Env", "SlideInterval", -1), 9u);
}

// A JPEG stored 60 x 40, red on the left and blue on the right, whose Exif
// orientation 6 asks for a quarter turn clockwise: shown 40 x 60, red on top.
std::string WriteTurnedJpeg() {
  const int w = 60, h = 40, stride = w * 3;
  std::vector<BYTE> dib(40 + stride * h);
  BITMAPINFOHEADER* bi = (BITMAPINFOHEADER*)dib.data();
  bi->biSize = 40;
  bi->biWidth = w;
  bi->biHeight = h;
  bi->biPlanes = 1;
  bi->biBitCount = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* px = dib.data() + 40 + y * stride + x * 3;
      px[0] = x < w / 2 ? 0 : 255;  // blue
      px[1] = 0;
      px[2] = x < w / 2 ? 255 : 0;  // red
    }
  std::string path = (std::filesystem::temp_directory_path() / "slide_turned.jpg").string();
  EXPECT_EQ(DibSaveFile(dib.data(), dib.data() + 40, path.c_str(), 100), 1);
  // An APP1 Exif segment with the orientation tag, put right after SOI.
  FILE* f = fopen(path.c_str(), "rb");
  std::vector<BYTE> jpeg;
  for (int c; (c = fgetc(f)) != EOF;) jpeg.push_back((BYTE)c);
  fclose(f);
  const BYTE exif[] = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                       1,    0,    0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  jpeg.insert(jpeg.begin() + 2, exif, exif + sizeof exif);
  f = fopen(path.c_str(), "wb");
  fwrite(jpeg.data(), 1, jpeg.size(), f);
  fclose(f);
  return path;
}

struct PaintedShow : CSlideShowDlg {
  using CSlideShowDlg::CSlideShowDlg;
  using CSlideShowDlg::Draw;
};

TEST(SlideShowWindow, PicturesAreShownUprightByTheirOrientation) {
  App app;
  std::string path = WriteTurnedJpeg();
  CPageListObject pages;
  pages.AppendPage(1, 1);
  CCardObject* c = pages.GetCard(0, 0);
  auto* p = new CPictureObject(0);
  p->m_path = path.c_str();
  c->AddObject(p);
  AfxTestHook hook;
  PaintedShow dlg(pages);
  dlg.SetStartPicture(0, 0, 0);
  COLORREF above = 0, below = 0, beside = 0;
  hook.AnswerDialog(301, [&](CDialog* d) {
    PaintedShow* show = static_cast<PaintedShow*>(d);
    CRect client;
    show->GetClientRect(&client);
    CClientDC screen(show);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    CBitmap* old = dc.SelectObject(&bmp);
    show->Draw(&dc);
    const int cx = client.Width() / 2, cy = client.Height() / 2;
    above = dc.GetPixel(cx, cy - 20);
    below = dc.GetPixel(cx, cy + 20);
    beside = dc.GetPixel(cx - 27, cy);
    dc.SelectObject(old);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_GT(GetRValue(above), 200) << std::hex << above;
  EXPECT_LT(GetBValue(above), 60) << std::hex << above;
  EXPECT_GT(GetBValue(below), 200) << std::hex << below;
  EXPECT_LT(GetRValue(below), 60) << std::hex << below;
  EXPECT_EQ(beside & 0xFFFFFF, RGB(0, 0, 0)) << "the picture is 40 wide, black beside it";
  std::remove(path.c_str());
}

}  // namespace
