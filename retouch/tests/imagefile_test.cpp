// Image loading by format, Exif orientation, and the safe JPEG save that
// keeps the photo's Exif data.
#include <gtest/gtest.h>

#include <FSExifToolKit.h>
#include <imgdib.h>

#include "imagefile.h"

#include "testimages.h"

// The extension is compared without regard to case and must match as a whole: "tif" is known while
// "tiff" falls to fmtOther. A dot in a folder name does not count, so "dir.x\noext" has no
// extension.
TEST(ImageFormat, CodesByExtension) {
  struct Case {
    const char* path;
    int code;
  } cases[] = {{"a.PCD", fmtPcd},  {"a.fpx", fmtFpx}, {"a.bmp", fmtBmp},   {"a.DIB", fmtBmp},
               {"a.jpg", fmtJpeg}, {"a.Jpe", fmtJpeg}, {"a.jpeg", fmtJpeg}, {"a.gif", fmtGif},
               {"a.tif", fmtTif},  {"a.tiff", fmtOther}, {"a.rle", fmtRle}, {"dir.x\\noext", fmtOther}};
  for (const Case& c : cases) EXPECT_EQ(GetImageFormat(c.path), c.code) << c.path;
  EXPECT_EQ(JpegSiblingPath("C:\\p\\a.bmp"), CString("C:\\p\\a.jpg"));
  // The dot in the folder "p.d" must not be cut as an extension, so ".jpg" is appended to the
  // whole path here.
  EXPECT_EQ(JpegSiblingPath("/p.d/a"), CString("/p.d/a.jpg"));
}

TEST(ImageLoad, FormatsAndFailures) {
  std::string dir = TempDir();
  DibCon con;
  void* src = TwoColourImage();
  ASSERT_TRUE(con.SetDib((const BITMAPINFO*)src, DibGetBits(src)));
  DibFree(src);
  std::string bmp = dir + "/two.bmp", tif = dir + "/two.tiff";
  ASSERT_TRUE(con.SaveFile(bmp.c_str(), 90));
  int depth = 0, format = -1;
  void* dib = LoadEditorImage(bmp.c_str(), 0, &depth, &format);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(DibBitCount(dib), 24);
  // x = 5 lies in the red left half, which ends at x = 19. BMP is lossless, so the colour must
  // match exactly.
  EXPECT_EQ(PixelOf(dib, 5, 5), RGB(255, 0, 0));
  DibFree(dib);

  // The bytes are those of the BMP that has just loaded, so only the name "two.tiff" can cause the
  // refusal.
  WriteAll(tif, ReadAll(bmp));
  EXPECT_EQ(LoadEditorImage(tif.c_str(), 0, &depth, &format), nullptr);
  EXPECT_EQ(format, fmtOther);  // reported as unsupported
  std::string broken = dir + "/broken.jpg";
  // The JPEG start marker followed by a stray zero: the name selects the JPEG reader, which then
  // finds nothing to decode.
  WriteAll(broken, {0xFF, 0xD8, 0x00});
  EXPECT_EQ(LoadEditorImage(broken.c_str(), 7, &depth, &format), nullptr);
  EXPECT_EQ(format, fmtJpeg);  // reported as a failed read
  EXPECT_EQ(LoadEditorImage("", 0, &depth, &format), nullptr);
}

TEST(ImageLoad, JpegIsTurnedByItsExifOrientation) {
  std::string path = TempDir() + "/turned.jpg";
  WriteExifJpeg(path, 6, "2024:05:06 07:08:09");
  int depth = 0, format = 0;
  void* dib = LoadEditorImage(path.c_str(), 0, &depth, &format);
  ASSERT_NE(dib, nullptr);
  // Orientation 6 asks for a quarter turn clockwise, so the stored 40 x 20 image comes out as 20 x
  // 40.
  EXPECT_EQ(DibWidth(dib), 20);
  EXPECT_EQ(DibHeight(dib), 40);
  EXPECT_TRUE(Near(PixelOf(dib, 10, 5), RGB(255, 0, 0)));  // the left half is on top
  EXPECT_TRUE(Near(PixelOf(dib, 10, 35), RGB(0, 0, 255)));
  DibFree(dib);
}

TEST(ImageSave, SafeSaveKeepsExifWithNormalOrientation) {
  std::string path = TempDir() + "/keep.jpg";
  WriteExifJpeg(path, 6, "2024:05:06 07:08:09");
  void* dib = LoadEditorImage(path.c_str(), 0, nullptr, nullptr);
  ASSERT_NE(dib, nullptr);
  SetPixelOf(dib, 0, 0, RGB(0, 255, 0));
  // Target and Exif source are the same file, so its Exif data has to be picked up before the new
  // image replaces it.
  ASSERT_TRUE(WriteJpegSafely(path.c_str(), path.c_str(), dib, 90));
  DibFree(dib);
  char date[32] = {0};
  ASSERT_TRUE(FSExifToolKit::FSGetDateTimeOriginal(path.c_str(), date));
  EXPECT_STREQ(date, "2024:05:06 07:08:09");
  int orientation = 0;
  // A file without the tag passes too, since no orientation means no turn. If the tag is there it
  // must be 1, because the saved pixels are already upright.
  if (FSExifToolKit::FSGetOrientation(path.c_str(), &orientation)) EXPECT_EQ(orientation, 1);
  void* again = LoadEditorImage(path.c_str(), 0, nullptr, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(DibWidth(again), 20);  // not turned a second time
  EXPECT_EQ(DibHeight(again), 40);
  DibFree(again);
}

TEST(ImageSave, FailedWriteLeavesTheOldFile) {
  std::string dir = TempDir();
  std::string path = dir + "/old.jpg";
  WriteAll(path, {1, 2, 3, 4});
  // A null image must fail without touching the four bytes already at the path.
  EXPECT_FALSE(WriteJpegSafely(path.c_str(), nullptr, nullptr, 80));
  EXPECT_FALSE(WriteJpegSafely((dir + "/missing/old.jpg").c_str(), nullptr, DibCreate24(4, 4), 80));
  EXPECT_EQ(ReadAll(path).size(), 4u);
}
