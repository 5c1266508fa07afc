// The binding to the image library by name: each operation reaches the
// library's export of the same name and gives back what it made, and a file
// the library cannot read fails every operation without a picture.
#include <gtest/gtest.h>

#include <afx.h>
#include <afxtesthook.h>
#include <Dib.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ExifJpeg.h"
#include "ImageDll.h"

namespace {

class ImageDllTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/nximagedll_XXXXXX";
    ASSERT_NE(mkdtemp(&dir[0]), nullptr);
    m_dir = dir;
    m_jpeg = m_dir + "/wide.jpg";
    ASSERT_TRUE(exifjpeg::Save(m_jpeg, exifjpeg::Encode(200, 100, 3)));
  }
  void TearDown() override {
    unlink(m_jpeg.c_str());
    rmdir(m_dir.c_str());
  }
  std::string m_dir, m_jpeg;
};

TEST_F(ImageDllTest, ReadsAPictureInEveryForm) {
  CImageDll image;
  ASSERT_NE(CImageDll::s_hImage, nullptr) << "the image library was not found in the program folder";

  unsigned long w = 0, h = 0, bits = 0;
  EXPECT_NE(image.GetInfoImage(m_jpeg.c_str(), w, h, bits), 0);
  EXPECT_EQ(w, 200u);
  EXPECT_EQ(h, 100u);
  EXPECT_EQ(bits, 24u);

  void* packed = image.LoadPicture(m_jpeg.c_str());
  ASSERT_NE(packed, nullptr);
  // The block starts with the bitmap's header.
  auto* header = static_cast<BITMAPINFOHEADER*>(packed);
  EXPECT_EQ(header->biSize, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(header->biWidth, 200);
  EXPECT_EQ(header->biHeight, 100);
  HGLOBAL block = ::GlobalHandle(packed);
  ASSERT_NE(block, nullptr);
  ::GlobalUnlock(block);
  EXPECT_EQ(::GlobalFree(block), nullptr);

  // Whole, and reduced into a square with the longer side at the size.
  struct Case {
    int size;
    CSize expected;
  } cases[] = {{0, CSize(200, 100)}, {50, CSize(50, 25)}, {400, CSize(400, 200)}};
  for (const Case& c : cases) {
    CDib dib;
    EXPECT_NE(image.LoadDib(dib, m_jpeg.c_str(), c.size), 0) << c.size;
    EXPECT_EQ(dib.GetDimensions(), c.expected) << c.size;
    if (c.size > 0) {
      EXPECT_EQ(dib.m_lpBMIH ? dib.m_lpBMIH->biBitCount : 0, 24) << c.size;
    }
  }

  // A quarter turn stands the picture up; two turns keep its shape.
  CDib dib;
  ASSERT_NE(image.LoadDib(dib, m_jpeg.c_str(), 50), 0);
  image.RotateDib(dib, 1);
  EXPECT_EQ(dib.GetDimensions(), CSize(25, 50));
  image.RotateDib(dib, 2);
  EXPECT_EQ(dib.GetDimensions(), CSize(25, 50));
}

TEST_F(ImageDllTest, AFileTheLibraryCannotReadGivesNoPicture) {
  std::string text = m_dir + "/note.jpg";
  FILE* f = fopen(text.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("not a picture", f);
  fclose(f);
  CImageDll image;
  // The library reports a file it cannot read unless asked to be silent.
  AfxTestHook hook;
  for (int i = 0; i < 20; ++i) hook.AnswerMessageBox(IDOK);
  for (const std::string& path : {m_dir + "/missing.jpg", text}) {
    unsigned long w = 0, h = 0, bits = 0;
    EXPECT_EQ(image.GetInfoImage(path.c_str(), w, h, bits), 0) << path;
    EXPECT_EQ(image.LoadPicture(path.c_str()), nullptr) << path;
    CDib dib;
    EXPECT_EQ(image.LoadDib(dib, path.c_str(), 50), 0) << path;
    EXPECT_EQ(image.LoadDib(dib, path.c_str(), 0), 0) << path;
  }
  unlink(text.c_str());
}

}  // namespace
