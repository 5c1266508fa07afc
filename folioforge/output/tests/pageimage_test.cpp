// Page images: their size at a resolution, what lands on them, the files of
// a range, and the checks of the names. Files are decoded by djpeg, not by
// the library that wrote them.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageImage.h"
#include "PageList.h"

namespace fs = std::filesystem;

namespace {

struct Ppm {
  int width = 0, height = 0;
  std::string pixels;
  // Red, green, blue of a pixel.
  int at(int x, int y, int c) const { return (unsigned char)pixels[(size_t)(y * width + x) * 3 + c]; }
};

// Decodes a JPEG file with djpeg into a binary PPM.
bool Decode(const fs::path& jpg, Ppm& out) {
  std::string cmd = "djpeg -pnm '" + jpg.string() + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) data.append(buf, n);
  if (pclose(p) != 0) return false;
  std::istringstream in(data);
  std::string magic;
  int maxval;
  in >> magic >> out.width >> out.height >> maxval;
  in.get();
  if (magic != "P6") return false;
  out.pixels = data.substr((size_t)in.tellg());
  return out.pixels.size() == (size_t)out.width * out.height * 3;
}

class PageImages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v djpeg >/dev/null") != 0) GTEST_SKIP() << "djpeg is not installed";
    dir = fs::temp_directory_path() / ("ff_pages_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    saved = GetAlbumState();
    GetAlbumState().paperDirection = 1;
    GetAlbumState().UpdatePaperSize();
    // A red photo file.
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    photo = dir / "red.jpg";
    ASSERT_TRUE(red.save(QString::fromStdString(photo.string()), "JPG", 95));
  }
  void TearDown() override {
    GetAlbumState() = saved;
    fs::remove_all(dir);
  }
  // Pages of one card each; the first card of every page holds a red photo
  // in its upper left quarter and a black filled box in its lower right.
  void MakeAlbum(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(pages.AppendPage(1, 1));
      CCardObject* card = pages.GetCard(i, 0);
      ASSERT_TRUE(card);
      auto* p = new CPictureObject(0);
      p->m_pos = CInchRect(0.5, 0.5, 3.5, 5.5);
      p->m_path = photo.string().c_str();
      card->AddObject(p);
      auto* box = new CDrawObject(0);
      box->m_style = 4 | CDrawObject::FILLED;
      box->m_pos = CInchRect(5.0, 8.0, 7.5, 11.0);
      box->m_color = RGB(0, 0, 0);
      card->AddObject(box);
    }
  }
  CString Folder() const { return CString((dir.string() + "/").c_str()); }

  fs::path dir, photo;
  AlbumState saved;
  CPageListObject pages;
};

TEST_F(PageImages, SizeFollowsPaperAndResolution) {
  struct Case {
    int direction, dpi, w, h;
  } cases[] = {{1, 48, 396, 561}, {0, 48, 561, 396}, {1, 300, 2480, 3507}, {1, 150, 1240, 1753}};
  for (const Case& c : cases) {
    GetAlbumState().paperDirection = c.direction;
    GetAlbumState().UpdatePaperSize();
    CSize s = PageImageSize(c.dpi);
    EXPECT_EQ(s.cx, c.w) << c.dpi;
    EXPECT_EQ(s.cy, c.h) << c.dpi;
  }
}

TEST_F(PageImages, RangeWritesOnlyItsPagesAtTheChosenSize) {
  MakeAlbum(6);
  std::vector<int> stepped;
  ASSERT_EQ(SavePageImages(pages, Folder(), 2, 4, 1, 0, 48, [&](int p) { stepped.push_back(p); }), 1);
  EXPECT_EQ(stepped, (std::vector<int>{2, 3, 4}));
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "red.jpg") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"page003.jpg", "page004.jpg", "page005.jpg"}));
  Ppm img;
  ASSERT_TRUE(Decode(dir / "page004.jpg", img));
  EXPECT_EQ(img.width, 396);
  EXPECT_EQ(img.height, 561);
}

TEST_F(PageImages, PhotoAndShapesLandWhereTheirInchesSay) {
  MakeAlbum(1);
  ASSERT_EQ(SavePageImages(pages, Folder(), 0, 0, 3, 0, 100, {}), 1);
  Ppm img;
  ASSERT_TRUE(Decode(dir / "page001.jpg", img));
  ASSERT_EQ(img.width, 826);
  // The card fills the paper: inches x 100 are pixels.
  auto rgb = [&](int x, int y) { return std::to_string(img.at(x, y, 0) / 32) + std::to_string(img.at(x, y, 1) / 32) + std::to_string(img.at(x, y, 2) / 32); };
  EXPECT_EQ(rgb(200, 300), "700");  // red photo
  EXPECT_EQ(rgb(620, 950), "000");  // black box
  EXPECT_EQ(rgb(600, 300), "777");  // white paper
  EXPECT_EQ(rgb(20, 20), "777");
}

TEST_F(PageImages, EmptyPhotoFramesLeaveOnlyTheCardColour) {
  MakeAlbum(1);
  CCardObject* card = pages.GetCard(0, 0);
  ((CPictureObject*)card->GetObject(0))->m_path.Empty();
  card->SetColor(RGB(0, 0, 255));
  ASSERT_EQ(SavePageImages(pages, Folder(), 0, 0, 3, 0, 50, {}), 1);
  Ppm img;
  ASSERT_TRUE(Decode(dir / "page001.jpg", img));
  // The black box is not drawn on a card whose frames are empty.
  EXPECT_LT(img.at(310, 475, 0), 64);
  EXPECT_GT(img.at(310, 475, 2), 192);
}

TEST_F(PageImages, FailuresStopTheRunAndKeepWhatWasWritten) {
  MakeAlbum(3);
  // A page file that cannot be written: a folder of that name.
  fs::create_directories(dir / "page002.jpg");
  EXPECT_EQ(SavePageImages(pages, Folder(), 0, 2, 1, 0, 48, {}), 0);
  EXPECT_TRUE(fs::is_regular_file(dir / "page001.jpg"));
  EXPECT_FALSE(fs::exists(dir / "page003.jpg"));
  // FlashPix is not written.
  EXPECT_EQ(SavePageImages(pages, Folder(), 0, 0, 1, 1, 48, {}), 0);
  EXPECT_FALSE(fs::exists(dir / "page001.fpx"));
  // Pages beyond the album.
  EXPECT_EQ(SavePageImages(pages, Folder(), 2, 3, 1, 0, 48, {}), 0);
}

TEST(PageImageNames, NumbersAndFolderNames) {
  EXPECT_EQ(PageImageName(0, 0), "page001.jpg");
  EXPECT_EQ(PageImageName(11, 0), "page012.jpg");
  EXPECT_EQ(PageImageName(1233, 1), "page1234.fpx");
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {{"工事写真", "工事写真"}, {"a:b", "index"}, {"why?", "index"}, {"x|y", "index"},
               {"\x83\x5c", "\x83\x5c"},  // Shift_JIS "ソ": its second byte is a backslash
               {"plain", "plain"}};
  for (const Case& c : cases) EXPECT_EQ(OutputBaseName(c.name), c.expected) << c.name;
}

}  // namespace
