// The album file dialog as the program shows it: a click on an album shows
// the first page's picture in the preview, and the time columns show the
// whole date and time.
#include <afxtesthook.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QWidget>

#include <sys/stat.h>
#include <sys/time.h>

#include <string>

#include "AlbumFileDlg.h"
#include "AlbumFileServices.h"
#include "AlbumFile.h"
#include "AlbumListCtrl.h"
#include "PartialOutput.h"
#include "PageList.h"
#include "albumdbtest.h"
#include "imgcodec.h"
#include "imgdib.h"
#include "win/pathmap.h"

namespace {

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("アルバムファイル表示テスト") {}
};
TestApp theApp;

class AlbumFileDialogTest : public AlbumDbFixture {
 protected:
  void SetUp() override {
    AlbumDbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* k : {"AlbFileRect", "AlbPreview", "AlbSpliterPos"}) theApp.WriteProfileString("Env", k, nullptr);
    for (int c = 0; c < kAlbumListColumns; ++c)
      theApp.WriteProfileString("Env", ("AlbFileColumn" + std::to_string(c)).c_str(), nullptr);
    InstallAlbumFileServices();
  }
  void TearDown() override {
    GetAlbumFileServices() = AlbumFileServices();
    AlbumDbFixture::TearDown();
  }
};

QImage Painted(CWnd* w) {
  auto* q = w ? static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())) : nullptr;
  return q ? q->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

int CountRed(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QColor c = img.pixelColor(x, y);
      n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
  return n;
}

TEST_P(AlbumFileDialogTest, AClickedAlbumShowsItsFirstPageAndWholeTimes) {
  std::string path;
  NewAlbumRow("赤い表紙", &path);
  CPageListObject list;
  list.AppendPage(1, 1);
  ASSERT_TRUE(WriteAlbumPages(path.c_str(), list, 0, 1, 0, 1, 0));
  // The first page's picture beside the album, a little newer than it.
  DibCon con;
  ASSERT_TRUE(con.Create(60, 40, 24, 0));
  BYTE* bits = (BYTE*)DibGetBits(con.m_pDib);
  const int stride = ((60 * 3 + 3) / 4) * 4;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      bits[y * stride + x * 3] = 0;
      bits[y * stride + x * 3 + 1] = 0;
      bits[y * stride + x * 3 + 2] = 255;
    }
  const std::string jpg = win::ToLinuxPath(AlbumPreviewPath(path.c_str()));
  JpegFileWrite(con.m_pDib, nullptr, jpg.c_str(), 90);
  struct stat st;
  ASSERT_EQ(stat(jpg.c_str(), &st), 0);
  struct timeval later[2] = {{st.st_mtime + 10, 0}, {st.st_mtime + 10, 0}};
  utimes(jpg.c_str(), later);
  theApp.WriteProfileInt("Env", "AlbPreview", 1);
  // The width an earlier version stored for the creation time.
  theApp.WriteProfileInt("Env", "AlbFileColumn7", 120);

  AfxTestHook hook;
  int before = -1, after = -1, timeWidth = 0, shownWidth = 0;
  hook.AnswerDialog(1554, [&](CDialog* dlg) {
    CAlbumFileDlg* f = (CAlbumFileDlg*)dlg;
    before = CountRed(Painted(dlg->GetDlgItem(1190)));
    CRect rc;
    if (f->List().GetItemCount() != 1 || !f->List().GetItemRect(0, &rc, LVIR_BOUNDS)) return IDCANCEL;
    auto* q = static_cast<QAbstractItemView*>(AfxGetQWidget(f->List().GetSafeHwnd()));
    QTest::mouseClick(q->viewport(), Qt::LeftButton, Qt::NoModifier,
                      q->viewport()->mapFrom(q, QPoint(rc.left + 10, rc.CenterPoint().y)));
    QCoreApplication::processEvents();
    after = CountRed(Painted(dlg->GetDlgItem(1190)));
    // The creation time as the cell shows it, and the room the column gives.
    timeWidth = f->List().GetStringWidth(f->List().GetItemText(0, 7));
    shownWidth = f->List().GetColumnWidth(7);
    return IDCANCEL;
  });
  CAlbumFileDlg dlg(nullptr, "アルバムを開く", "", kCon, 0, "");
  dlg.DoModal();
  EXPECT_EQ(before, 0) << "nothing selected yet";
  EXPECT_GT(after, 1000) << "the first page's picture is shown after the click";
  EXPECT_GT(timeWidth, 0);
  EXPECT_GE(shownWidth, timeWidth + 12) << "作成日時 is cut";
}

INSTANTIATE_ON_BOTH_ENGINES(AlbumFileDialogTest);

}  // namespace
