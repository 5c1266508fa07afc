// The partial output's page range, and the album preview: the picture when
// it is newer than its album, the text when it is missing or out of date
// (the stale file removed).
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdio>
#include <string>

#include "PartialOutput.h"
#include "imgcodec.h"
#include "imgdib.h"
#include "win/pathmap.h"

namespace {

TEST(PartialOutput, RangeIsCheckedBeforeClosing) {
  AfxWinInit();
  AfxTestHook hook;
  CPartialOutputDlg dlg(nullptr, 1, 5);
  std::string first, message, corrected;
  bool focused = false;
  hook.AnswerDialog(214, [&](CDialog* d) {
    first = AfxTestHook::GetText(d, 1137);
    AfxTestHook::SetText(d, 1136, "0");
    hook.AnswerMessageBox(IDOK);
    AfxTestHook::Click(d, IDOK);
    for (const AfxShownRecord& r : hook.Shown())
      if (r.text.find("ページの指定") != std::string::npos) message = r.text;
    corrected = AfxTestHook::GetText(d, 1136);
    focused = CWnd::GetFocus() == d->GetDlgItem(1136);
    AfxTestHook::SetText(d, 1136, "2");
    AfxTestHook::SetText(d, 1137, "2");
    return AfxTestHook::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(first, "5");
  EXPECT_EQ(message, "開始ページの指定が正しくありません。");
  EXPECT_EQ(corrected, "1");
  EXPECT_TRUE(focused);  // the corrected edit, ready for another value
  EXPECT_EQ(dlg.GetStartPage(), 2);
  EXPECT_EQ(dlg.GetEndPage(), 2);
  EXPECT_EQ(GetAlbumPreviewPath("C:\\data\\a.b.hlx"), "C:\\data\\a.b.jpg");
}

void Touch(const std::string& path, time_t when) {
  struct timeval tv[2] = {{when, 0}, {when, 0}};
  utimes(path.c_str(), tv);
}

TEST(AlbumPreview, PictureOnlyWhenNotOlderThanItsAlbum) {
  AfxWinInit();
  std::string folder = "/tmp/ff_preview_" + std::to_string(getpid());
  mkdir(folder.c_str(), 0700);
  std::string album = folder + "/site.hlx", jpg = folder + "/site.jpg";
  FILE* f = std::fopen(album.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("HLX1", f);
  std::fclose(f);
  Touch(album, 1000000000);

  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr));
  CAlbumPreview preview;
  ASSERT_TRUE(preview.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 120), &parent, 100));
  std::string winAlbum = win::ToWindowsPath(album);
  preview.SetAlbumPath(winAlbum.c_str());
  preview.DrawPreview();
  EXPECT_FALSE(preview.m_showsPicture);  // no preview file yet

  DibCon con;
  ASSERT_TRUE(con.Create(40, 30, 24, 0));
  JpegFileWrite(con.m_pDib, nullptr, jpg.c_str(), 90);
  ASSERT_EQ(access(jpg.c_str(), F_OK), 0);
  Touch(jpg, 1000000100);
  preview.SetAlbumPath(winAlbum.c_str());
  preview.DrawPreview();
  EXPECT_TRUE(preview.m_showsPicture);

  // The album saved again without its preview: the stale picture goes.
  Touch(album, 1000000200);
  preview.SetAlbumPath(winAlbum.c_str());
  preview.DrawPreview();
  EXPECT_FALSE(preview.m_showsPicture);
  EXPECT_NE(access(jpg.c_str(), F_OK), 0);
  parent.DestroyWindow();
  std::remove(album.c_str());
  rmdir(folder.c_str());
}

}  // namespace
