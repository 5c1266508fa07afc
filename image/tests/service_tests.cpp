// File services: classification, conversion, resizing with Exif carried over,
// rotation in place, picture loading with its messages, photo information,
// folder listing, and the Photo CD and DXF readers.
#include <DxfBitmap.h>
#include <FSExifToolKit.h>
#include <imgcodec.h>
#include <imgfile.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tiffio.h>

#include "fixtures.h"

#include <gtest/gtest.h>

namespace {
// At namespace scope because the message hook is a plain function pointer and has no object to
// carry the list.
std::vector<std::string> g_messages;
void Record(const char* text, int*) { g_messages.push_back(text); }

// Collects loader messages for as long as the object lives. It starts from an empty list, so a
// test can index messages from 0, and it leaves no hook installed afterwards.
struct Messages {
  Messages() {
    g_messages.clear();
    CFileRead::s_messageHook = Record;
  }
  ~Messages() { CFileRead::s_messageHook = nullptr; }
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; the path is
// returned even when saving failed, and the calling test then fails as well.
std::string MakeJpeg(const std::string& name, int w, int h) {
  DibCon con;
  EXPECT_TRUE(con.Create(w, h, 24, 0));
  FillPattern(con);
  std::string path = TempPath(name);
  EXPECT_TRUE(con.SaveFile(path.c_str(), 90));
  return path;
}

// Clears both values first, so a read that fails without setting them shows up as 0 x 0 and not as
// the size of the file measured before.
void SizeOf(const std::string& path, int& w, int& h) {
  w = h = 0;
  JpegReadSize(path.c_str(), &w, &h, nullptr, nullptr);
}
}

TEST(FileKinds, ExtensionsAreClassifiedWithoutRegardToCase) {
  // One table serves the file services (kind, MIME), the picture loader and
  // the photo information.
  struct Case {
    const char* path;
    // -1 means that the file services do not handle the kind. That is separate from the MIME type:
    // a GIF has one and still gets -1.
    int service;
    const char* mime;
    // The loader's number and the photo information's number agree in each row but DXF, which the
    // loader knows as 9 and the photo information as 0.
    int load, info;
  } cases[] = {
      {"A.JPEG", 1, "image/jpeg", 4, 4}, {"a.Jpe", 1, "image/jpeg", 4, 4}, {"x.TIFF", 0, "image/tiff", 6, 6},
      {"x.tif", 0, "image/tiff", 6, 6},  {"x.gif", -1, "image/gif", 5, 5}, {"photo.pcd", 5, "PhotoCD", 1, 1},
      {"a.xyz", -1, "", 0, 0},           {"noext", -1, "", 0, 0},          {"d.dib", 2, "image/bmp", 3, 3},
      {"plan.DXF", 6, "image/dxf", 9, 0}, {"old.rle", -1, "", 7, 7},       {"album.hlx", -1, "", 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.service, FileCheck::ExtCheck(c.path));
    EXPECT_STREQ(c.mime, (LPCTSTR)FileCheck::GetMime(c.path));
    CString p(c.path);
    EXPECT_EQ(c.load, CFileRead::CheckFileExt(p));
    EXPECT_EQ(c.info, GetImageFileType(c.path));
  }
  // The name is rewritten in place, so it needs a writable buffer. The file name becomes upper
  // case with the new extension, while the folder part keeps its spelling.
  char path[MAX_PATH] = "d:\\Photo\\img01.bmp";
  FileCheck::ExtChang(path);
  EXPECT_STREQ("d:\\Photo\\IMG01.JPG", path);

  // A TIFF named ".tiff" is read like one named ".tif".
  std::string tiff = TempPath("scan.TIFF");
  WriteTiffRaw(tiff, 12, 10, COMPRESSION_NONE, PHOTOMETRIC_RGB, 8, 0);
  CString tp(tiff.c_str());
  void* dib = CFileRead::LoadPicture(tp, nullptr, nullptr, nullptr, 1);
  ASSERT_NE(nullptr, dib);
  EXPECT_EQ(12, DibWidth(dib));
  DibFree(dib);
  CStringArray values;
  // Its information names it TIFF as it does a ".tif" one.
  ASSERT_TRUE(GetPhotoFileInfo(tiff.c_str(), nullptr, &values));
  EXPECT_STREQ("TIFF", (LPCTSTR)values[3]);
  EXPECT_STREQ("12 X 10", (LPCTSTR)values[2]);
}

TEST(FileServices, ResizeCopyFitsTheBoxAndCarriesTheExifData) {
  std::string src = MakeJpeg("wide.jpg", 300, 200);
  AddExif(src, "2021:05:06 07:08:09", 1);
  // An in-out buffer: ResizeCopy writes the name it really used back into it, and the checks below
  // read the result through that name.
  char dst[MAX_PATH];
  std::strcpy(dst, TempPath("copy.jpg").c_str());
  // 300 x 200 is limited by the width: the scale is 64 / 300, and 200 * 64 / 300 = 42.67 is cut
  // down to 42.
  SIZE box = {64, 48};
  ASSERT_TRUE(ResizeCopy(src.c_str(), dst, 0, 80, &box));
  EXPECT_NE(nullptr, std::strstr(dst, "COPY.JPG"));
  int w, h;
  SizeOf(dst, w, h);
  EXPECT_EQ(64, w);
  EXPECT_EQ(42, h);
  char date[32] = "";
  ASSERT_TRUE(FSExifToolKit::FSGetDateTimeOriginal(dst, date));
  EXPECT_STREQ("2021:05:06 07:08:09", date);
  // Refuses to overwrite when asked not to.
  EXPECT_FALSE(ResizeCopy(src.c_str(), dst, 1, 80, &box));
  // Read directly after the refused copy, before another call can replace the last error. The file
  // exists because dst now names the copy made above.
  EXPECT_EQ((DWORD)ERROR_FILE_EXISTS, GetLastError());
  // A portrait picture is fitted the other way round.
  std::string tall = MakeJpeg("tall.jpg", 200, 300);
  std::strcpy(dst, TempPath("tallcopy.jpg").c_str());
  // The 64 x 48 box is turned to 48 x 64 for a portrait picture, giving 42 x 64. Fitted into the
  // box as given, the height would have been held to 48.
  ASSERT_TRUE(ResizeCopy(tall.c_str(), dst, 0, 80, &box));
  SizeOf(dst, w, h);
  EXPECT_EQ(42, w);
  EXPECT_EQ(64, h);
}

TEST(FileServices, RotationKeepsTheShootingDateAndResetsTheOrientation) {
  std::string path = MakeJpeg("rotate.jpg", 40, 20);
  // Orientation 6 asks for a quarter turn on display, so the stored 40 x 20 pixels count as 20 x
  // 40 once upright.
  AddExif(path, "2020:01:02 03:04:05", 6);
  CString p(path.c_str());
  // Loading turns the picture upright by its orientation.
  void* upright = CFileRead::LoadPicture(p);
  ASSERT_NE(nullptr, upright);
  EXPECT_EQ(20, DibWidth(upright));
  EXPECT_EQ(40, DibHeight(upright));
  DibFree(upright);
  unsigned long w, h, bits;
  // The size query also applies the orientation and so agrees with the loaded picture; SizeOf
  // below reads the stored size instead.
  ASSERT_TRUE(CFileRead::GetInfoImage(p, w, h, bits));
  EXPECT_EQ(20u, w);
  EXPECT_EQ(40u, h);

  ASSERT_TRUE(FileCheck::RotateImage(p, 1, 0, 90, 0));
  int rw, rh;
  SizeOf(path, rw, rh);
  EXPECT_EQ(40, rw);  // the upright 20 x 40 picture turned once
  EXPECT_EQ(20, rh);
  int o = 0;
  ASSERT_TRUE(FSExifToolKit::FSGetOrientation(path.c_str(), &o));
  // The pixels are now stored the way they are shown, so the tag has to say 1. With 6 left in
  // place a reader would turn them a second time.
  EXPECT_EQ(1, o);
  char date[32] = "";
  ASSERT_TRUE(FSExifToolKit::FSGetDateTimeOriginal(path.c_str(), date));
  EXPECT_STREQ("2020:01:02 03:04:05", date);
}

TEST(FileServices, ABadExifTagIsSkippedWhenTheDataIsCarriedOver) {
  // An Orientation entry with no value (count 0) among good tags.
  std::string src = MakeJpeg("badtag.jpg", 60, 40);
  AddExif(src, "2018:07:08 09:10:11", 6);
  auto bytes = ReadBytes(src);
  // The first eight bytes of the Orientation entry in either byte order: tag 0x0112, type 3 (a
  // 16-bit number), count 1.
  const uint8_t le[] = {0x12, 0x01, 3, 0, 1, 0, 0, 0}, be[] = {0x01, 0x12, 0, 3, 0, 0, 0, 1};
  size_t at = 0;
  // Stops at the first match. The count lies four bytes into the entry, so a match never yields 0,
  // and 0 can stand for "not found".
  for (size_t i = 0; i + 8 <= bytes.size() && !at; ++i) {
    if (std::memcmp(&bytes[i], le, 8) == 0) at = i + 4;
    if (std::memcmp(&bytes[i], be, 8) == 0) at = i + 4;
  }
  ASSERT_NE(0u, at);
  // Clears the four count bytes; zero reads the same in both byte orders, so the two cases need no
  // separate handling.
  std::fill(bytes.begin() + (long)at, bytes.begin() + (long)at + 4, 0);
  WriteBytes(src, bytes);

  char dst[MAX_PATH];
  std::strcpy(dst, TempPath("badtagcopy.jpg").c_str());
  SIZE box = {30, 20};
  ASSERT_TRUE(ResizeCopy(src.c_str(), dst, 0, 80, &box));
  char date[32] = "";
  ASSERT_TRUE(FSExifToolKit::FSGetDateTimeOriginal(dst, date));
  EXPECT_STREQ("2018:07:08 09:10:11", date);
  int o = 0;
  // The date survives while this tag is gone: one bad entry is dropped by itself and does not cost
  // the rest of the Exif data.
  EXPECT_FALSE(FSExifToolKit::FSGetOrientation(dst, &o));  // the bad entry is not copied
  CString p(src.c_str());
  EXPECT_TRUE(FileCheck::RotateImage(p, 1, 0, 90, 0));
  ASSERT_TRUE(FSExifToolKit::FSGetDateTimeOriginal(src.c_str(), date));
  EXPECT_STREQ("2018:07:08 09:10:11", date);
  // The size estimate goes the same way.
  EXPECT_TRUE(ExifGetAllTags(src.c_str()));
  // The picture comes from the file as rotated above, while bytes still holds the contents from
  // before the rotation.
  DibCon pic;
  ASSERT_TRUE(pic.LoadFile(src.c_str()));
  EXPECT_GT(ExifGetFileSize1(bytes.data(), (int)bytes.size(), &pic), (long)bytes.size());
}

TEST(FileServices, RotationRefusesTiffAndLeavesTheFile) {
  Messages m;
  std::string path = TempPath("scan.tif");
  // In libtiff's numbering compression 1 is none and photometric 2 is RGB, an ordinary picture, so
  // the refusal comes from the file kind and not from its contents.
  WriteTiffRaw(path, 8, 8, 1, 2, 8, 0);
  auto before = ReadBytes(path);
  CString p(path.c_str());
  EXPECT_FALSE(FileCheck::RotateImage(p, 1, 0, 90, 0));
  // Has to stop the test on failure, since the next line indexes the list.
  ASSERT_EQ(1u, g_messages.size());
  EXPECT_NE(std::string::npos, g_messages[0].find("image/tiff"));
  // A refusal must come before anything is written, so the comparison covers the whole file.
  EXPECT_EQ(before, ReadBytes(path));
}

TEST(FileServices, ConversionCopiesJpegAndReencodesOthers) {
  std::string jpg = MakeJpeg("conv.jpg", 16, 16);
  char dst[MAX_PATH];
  std::strcpy(dst, TempPath("out.bmp").c_str());
  ASSERT_TRUE(FileCheck::FileConv(jpg.c_str(), dst, 80, 1));
  // Identical bytes show that a JPEG source is not decoded and coded again, which would lose
  // quality, even though a quality of 80 was passed.
  EXPECT_EQ(ReadBytes(jpg), ReadBytes(dst));

  DibCon con;
  ASSERT_TRUE(con.Create(16, 16, 24, 0));
  FillPattern(con);
  std::string bmp = TempPath("conv.bmp");
  ASSERT_TRUE(con.SaveBmp(bmp.c_str()));
  std::strcpy(dst, TempPath("out2.bmp").c_str());
  ASSERT_TRUE(FileCheck::FileConv(bmp.c_str(), dst, 80, 1));
  // For a source that is re-encoded the target name is changed too: out2.bmp went in, and the JPEG
  // name comes back in the same buffer.
  EXPECT_NE(nullptr, std::strstr(dst, "OUT2.JPG"));
  int w, h;
  SizeOf(dst, w, h);
  EXPECT_EQ(16, w);
  // The estimate leaves out the 14-byte file header: 16 * 16 * 3 + 54 = 822 bytes on disk against
  // 808 returned. Rows of 48 bytes need no padding.
  EXPECT_EQ(16 * 16 * 3 + 54, FileCheck::GetConvertBmpSize(bmp.c_str()) + 14);
  long est = FileCheck::GetConvertJpegSize(bmp.c_str(), 80);
  // The JPEG estimate is given in whole kilobytes. Zero would pass this test too, hence the check
  // that follows.
  EXPECT_EQ(0, est % 1024);
  EXPECT_GT(est, 0);
}

TEST(FileServices, ResizeWithinTheBudgetLowersTheQuality) {
  std::string path = MakeJpeg("budget.jpg", 320, 240);
  // Passed by reference: GetResizeJpegSize lowers it to the value that was needed, so the calls
  // below also test what it holds afterwards.
  int quality = 95;
  SIZE box = {640, 480};
  // A budget of -1 sets no limit, so the quality stays at 95. The box is larger than the 320 x 240
  // picture and does not come into play.
  long loose = FileCheck::GetResizeJpegSize(path.c_str(), quality, &box, -1);
  EXPECT_EQ(95, quality);
  EXPECT_GT(loose, 0);
  // No JPEG fits a budget of 1, so the search runs down to its floor of 30 and still returns the
  // size reached there.
  long tight = FileCheck::GetResizeJpegSize(path.c_str(), quality, &box, 1);
  EXPECT_EQ(30, quality);
  EXPECT_GT(tight, 0);
  // Within the box and the budget the file is copied unchanged.
  std::string dst = TempPath("budgetcopy.jpg");
  ASSERT_TRUE(FileCheck::FileResize(path.c_str(), dst.c_str(), 80, 0, &box, -1));
  EXPECT_EQ(ReadBytes(path), ReadBytes(dst));
}

TEST(PictureLoading, MissingBrokenAndUnsupportedFilesGetTheirMessages) {
  Messages m;
  CString missing(TempPath("nothere.jpg").c_str());
  EXPECT_EQ(nullptr, CFileRead::LoadPicture(missing));
  // The list grows by exactly one with each failing load, so the counts 1, 2 and 3 also rule out a
  // second message for the same failure.
  ASSERT_EQ(1u, g_messages.size());
  EXPECT_EQ("指定された写真(" + std::string((LPCTSTR)missing) + ")が見つかりません。", g_messages[0]);

  std::string broken = TempPath("broken.jpg");
  WriteBytes(broken, {0xFF, 0xD8, 0xFF, 0xE0, 0, 2});
  CString b(broken.c_str());
  EXPECT_EQ(nullptr, CFileRead::LoadPicture(b));
  ASSERT_EQ(2u, g_messages.size());
  EXPECT_NE(std::string::npos, g_messages[1].find("は壊れていたため、読み込みに失敗しました。"));

  DibCon gif;
  // The container can write a GIF that the loader does not read, so this reaches the unsupported
  // message with a well-formed file.
  ASSERT_TRUE(gif.Create(4, 4, 8, 0));
  std::string g = TempPath("pic.gif");
  ASSERT_TRUE(gif.SaveFile(g.c_str(), 0));
  CString gp(g.c_str());
  EXPECT_EQ(nullptr, CFileRead::LoadPicture(gp));
  ASSERT_EQ(3u, g_messages.size());
  EXPECT_EQ(std::string((LPCTSTR)gp) + "は未サポートのファイルです。", g_messages[2]);

  // Silent loads show nothing.
  EXPECT_EQ(nullptr, CFileRead::LoadPicture(missing, nullptr, nullptr, nullptr, 1));
  EXPECT_EQ(3u, g_messages.size());
}

TEST(PictureLoading, JpegAreaDecodesAtTheSmallestSufficientScale) {
  std::string path = TempPath("area.jpg");
  WriteJpegRaw(path, 1600, 1200, 3, false, 70);
  CString p(path.c_str());
  CInchRect area(0, 0, 0.5, 0.5);  // 150 x 150 pixels at 300 dpi
  void* dib = CFileRead::LoadPicture(p, &area, nullptr, nullptr, 1);
  ASSERT_NE(nullptr, dib);
  // libjpeg can shrink while decoding. At 1/8 the picture is 200 x 150, which still covers the 150
  // x 150 pixels asked for, and the loader leaves it at that size instead of scaling it to the
  // area.
  EXPECT_EQ(200, DibWidth(dib));
  EXPECT_EQ(150, DibHeight(dib));
  DibFree(dib);
}

TEST(PhotoInfo, NamesAndValuesOfAJpeg) {
  std::string path = MakeJpeg("info.jpg", 300, 200);
  CStringArray names, values;
  ASSERT_TRUE(GetPhotoFileInfo(path.c_str(), &names, &values));
  ASSERT_EQ(6, names.GetSize());
  ASSERT_EQ(6, values.GetSize());
  EXPECT_STREQ("ファイル名", (LPCTSTR)names[0]);
  EXPECT_STREQ("info.jpg", (LPCTSTR)values[0]);
  // 300 * 200 = 60,000 pixels, written as 6 units of ten thousand.
  EXPECT_STREQ("300 X 200 (6万画素)", (LPCTSTR)values[2]);
  EXPECT_STREQ("JPEG", (LPCTSTR)values[3]);
  EXPECT_STREQ("【Exif情報がありません】", (LPCTSTR)values[5]);
  AddExif(path, "2019:12:31 23:59:58", 1);
  // Emptied so that the indexes below refer to the values of the second call.
  values.RemoveAll();
  ASSERT_TRUE(GetPhotoFileInfo(path.c_str(), nullptr, &values));
  EXPECT_STREQ("JPEG (Exif2.21)", (LPCTSTR)values[3]);
  // The Exif date separates its parts with colons; for display the date part gets slashes and the
  // time keeps its colons.
  EXPECT_STREQ("2019/12/31 23:59:58", (LPCTSTR)values[5]);
  CStringArray onlyNames;
  // Without a path only the column names are filled in, which needs no file.
  EXPECT_TRUE(GetPhotoFileInfo(nullptr, &onlyNames, nullptr));
  EXPECT_EQ(6, onlyNames.GetSize());
  // Sizes are rounded up to whole kilobytes, so 1025 bytes count as 2, and 1234567 / 1024 = 1205.6
  // becomes 1,206 with a thousands separator.
  struct { DWORD bytes; const char* text; } kb[] = {{1024, "1 KB"}, {1025, "2 KB"}, {1234567, "1,206 KB"}};
  for (auto& c : kb) {
    CString t;
    AppendKBytes(t, c.bytes);
    EXPECT_STREQ(c.text, (LPCTSTR)t);
  }
}

TEST(FolderListing, FlagsChooseFoldersFilesOrBoth) {
  std::string dir = TempPath("listing");
  CreateDirectoryA(dir.c_str(), nullptr);
  CreateDirectoryA((dir + "/sub").c_str(), nullptr);
  WriteBytes(dir + "/a.jpg", {1});
  WriteBytes(dir + "/.hidden", {1});
  // Bit 1 selects folders and bit 2 files. The folder holds one subfolder and two files; a name
  // starting with a dot counts, while the "." and ".." entries do not.
  struct { int flags; int count; } cases[] = {{1, 1}, {2, 2}, {3, 3}};
  for (auto& c : cases) {
    CInfoList list;
    EXPECT_EQ(c.count, CFileIO::MakeFileList(list, (dir + "/").c_str(), c.flags)) << c.flags;
    list.RemoveAll();
  }
  CInfoList twice;
  CFileIO::MakeFileList(twice, dir.c_str(), 3);
  // A second call appends to the list and returns the new total, 3 + 3 = 6. The path has no
  // trailing separator here, unlike in the loop above.
  EXPECT_EQ(6, CFileIO::MakeFileList(twice, dir.c_str(), 3));
  twice.RemoveAll();
  WIN32_FIND_DATA fd;
  EXPECT_TRUE(CFileIO::GetFileInfo((dir + "/a.jpg").c_str(), &fd));
  EXPECT_FALSE(CFileIO::GetFileInfo((dir + "/none").c_str(), &fd));
  EXPECT_FALSE(CFileIO::GetFileInfo("", &fd));
}

TEST(FolderListing, FileInfoLooksNamesUpExactlyAtAnyLength) {
  std::string dir = TempPath("exact");
  CreateDirectoryA(dir.c_str(), nullptr);
  WriteBytes(dir + "/ab.jpg", {1, 2, 3});
  // The star is part of a real file name. Taken as a pattern, "a*.jpg" would match ab.jpg as well,
  // and the lookup could return the wrong one.
  WriteBytes(dir + "/a*.jpg", {1});
  WIN32_FIND_DATA fd;
  // "*" and "?" are characters of the name, not patterns.
  EXPECT_FALSE(CFileIO::GetFileInfo((dir + "/a?.jpg").c_str(), &fd));
  EXPECT_FALSE(CFileIO::GetFileInfo((dir + "/*.jpg").c_str(), &fd));
  ASSERT_TRUE(CFileIO::GetFileInfo((dir + "/a*.jpg").c_str(), &fd));
  EXPECT_STREQ("a*.jpg", fd.cFileName);
  // Case is ignored in the lookup, but the name reported is the spelling on disk.
  ASSERT_TRUE(CFileIO::GetFileInfo((dir + "/AB.JPG").c_str(), &fd));
  EXPECT_STREQ("ab.jpg", fd.cFileName);
  EXPECT_EQ(3u, fd.nFileSizeLow);
  // A folder given with a trailing separator is its own entry.
  ASSERT_TRUE(CFileIO::GetFileInfo((dir + "\\").c_str(), &fd));
  EXPECT_STREQ("exact", fd.cFileName);
  EXPECT_NE(0u, fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);

  // Full paths of 520 bytes and more.
  std::string deep = dir;
  // Each level adds 61 characters, so the path passes 700 within a dozen levels while every single
  // name stays at 60. The folders are made one by one, because CreateDirectoryA creates only the
  // last part of a path.
  for (int i = 0; deep.size() < 700; ++i) {
    deep += "/" + std::string(60, (char)('a' + i));
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
  }
  WriteBytes(deep + "/deep.jpg", {1, 2});
  ASSERT_TRUE(CFileIO::GetFileInfo((deep + "/deep.jpg").c_str(), &fd));
  EXPECT_STREQ("deep.jpg", fd.cFileName);
  EXPECT_EQ(2u, fd.nFileSizeLow);
  EXPECT_FALSE(CFileIO::GetFileInfo((deep + "/none.jpg").c_str(), &fd));
}

TEST(OutsideReaders, PhotoCdBaseImagesAndDxfDrawingsAreRead) {
  // A Photo CD image pack holding the three uncompressed resolutions, all grey.
  std::vector<uint8_t> pcd(0x30000 + 768 * 512 * 3 / 2, 0);
  std::memcpy(pcd.data() + 0x800, "PCD_IPI", 7);
  for (size_t i = 0x2000; i < pcd.size(); ++i) pcd[i] = 100;
  std::string path = TempPath("image.pcd");
  WriteBytes(path, pcd);
  CString p(path.c_str());
  CFileRead::SetPCDOption(0);
  void* dib = CFileRead::LoadPicture(p, nullptr, nullptr, nullptr, 1);
  ASSERT_NE(nullptr, dib);
  EXPECT_EQ(768, DibWidth(dib));
  EXPECT_EQ(512, DibHeight(dib));
  DibFree(dib);
  unsigned long w, h, bits;
  ASSERT_TRUE(CFileRead::GetInfoImage(p, w, h, bits));
  EXPECT_EQ(768u, w);
  LONG pw = 0, ph = 0;
  ASSERT_TRUE(PcdReadSize(path.c_str(), &pw, &ph));
  EXPECT_EQ(512, ph);
  // The lower and right edges are exclusive: 148 - 20 = 128 columns and 74 - 10 = 64 rows.
  const short area[4] = {10, 20, 74, 148};  // top, left, bottom, right
  dib = PcdLoadRegion(path.c_str(), area, 3);
  ASSERT_NE(nullptr, dib);
  EXPECT_EQ(128, DibWidth(dib));
  EXPECT_EQ(64, DibHeight(dib));
  DibFree(dib);
  // Trimming reads only the area left inside the margins.
  CTrimSize trim(25, 0, 25, 50);
  // The margins are percentages: 25 + 25 leaves half of 768 columns, and 0 + 50 half of 512 rows.
  // One pixel of rounding is allowed on each.
  dib = CFileRead::LoadPicture(p, nullptr, &trim, nullptr, 1);
  ASSERT_NE(nullptr, dib);
  EXPECT_NEAR(384, DibWidth(dib), 1);
  EXPECT_NEAR(256, DibHeight(dib), 1);
  DibFree(dib);

  std::string dxf = TempPath("plan.dxf");
  // A line from (0, 0) to (400, 100), and a circle around (200, 50) with radius 40 that stays
  // inside it, so the extents are 400 x 100.
  std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n400\n21\n100\n0\nCIRCLE\n10\n200\n20\n50\n40\n40\n0\nENDSEC\n0\nEOF\n";
  WriteBytes(dxf, std::vector<uint8_t>(text.begin(), text.end()));
  CString d(dxf.c_str());
  dib = CFileRead::LoadPicture(d, nullptr, nullptr, nullptr, 1);
  ASSERT_NE(nullptr, dib);
  // The longer side is brought to 128 and the other follows in proportion: 100 * 128 / 400 = 32.
  EXPECT_EQ(128, DibWidth(dib));
  EXPECT_EQ(32, DibHeight(dib));
  DibFree(dib);
}

namespace {
// Wraps the entities in the smallest complete drawing. The text is pasted in as it is, so it has
// to start with its own group code 0 and end with a line break.
std::string WriteDxf(const std::string& name, const std::string& entities) {
  std::string text = "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
  std::string path = TempPath(name);
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  return path;
}
}

TEST(OutsideReaders, DxfAnglesAreNormalisedAndNonFiniteValuesRefused) {
  struct Case {
    const char* entity;
    bool drawn;
    long first, second;  // extents: height, width
  } cases[] = {
      // Angles of any size: a quarter circle of radius 10 around the origin.
      {"0\nARC\n10\n0\n20\n0\n40\n10\n50\n1e300\n51\n90\n", true, 0, 0},
      {"0\nARC\n10\n0\n20\n0\n40\n10\n50\n720\n51\n-270\n", true, 10, 10},
      {"0\nARC\n10\n0\n20\n0\n40\n10\n50\n-3600\n51\n90\n", true, 10, 10},
      {"0\nLINE\n10\ninf\n20\n0\n11\n5\n21\n5\n", false, 0, 0},
      {"0\nLINE\n10\n0\n20\nnan\n11\n5\n21\n5\n", false, 0, 0},
      {"0\nLINE\n10\n-1e308\n20\n0\n11\n1e308\n21\n5\n", false, 0, 0},
      {"0\nCIRCLE\n10\n0\n20\n0\n40\n1e300\n", false, 0, 0},
      {"0\nARC\n10\n0\n20\n0\n40\n10\n50\n0\n51\ninf\n", false, 0, 0},
  };
  DxfBitmapServer* server = DxfBitmapServer::Create();
  // Whole turns drop out of the angles: 720 becomes 0 and -270 becomes 90, which leaves a quarter
  // circle of 10 x 10. The line from -1e308 to 1e308 has finite ends, but its length of 2e308
  // exceeds the range of a double, so it is refused like an infinite value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entity);
    std::string dxf = WriteDxf("angles.dxf", c.entity);
    long e1 = 0, e2 = 0;
    // Preset to 1, the value for a refused drawing, so a 0 must have been written by the call. The
    // return value of GetExtents is 0 in both cases and does not tell them apart.
    short result = 1;
    EXPECT_EQ(0, server->GetExtents(dxf.c_str(), &e1, &e2, &result));
    EXPECT_EQ(c.drawn ? 0 : 1, result);
    // Extents of 0 in a drawn row mean "not compared"; this applies to the angle of 1e300, whose
    // remainder is not worked out here.
    if (c.drawn && c.first) {
      EXPECT_EQ(c.first, e1);
      EXPECT_EQ(c.second, e2);
    }
    // Set back because a successful GetExtents leaves 0 behind, which would hide a rendering that
    // reports nothing.
    result = 1;
    server->RenderAtScale(dxf.c_str(), TempPath("angles.bmp").c_str(), 100, 0, &result);
    EXPECT_EQ(c.drawn ? 0 : 1, result);
    CString d(dxf.c_str());
    void* dib = CFileRead::LoadPicture(d, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(c.drawn, dib != nullptr);
    DibFree(dib);
  }
  server->Release();
}

TEST(OutsideReaders, DxfDrawingsRenderThroughAPrivateFileOfTheirOwn) {
  // Another user's (or another process's) file under the old fixed name in
  // the temporary folder is neither used nor removed.
  std::string tmp = TempPath("dxftemp");
  CreateDirectoryA(tmp.c_str(), nullptr);
  std::string planted = tmp + "/~tempBmpFile.bmp";
  WriteBytes(planted, {'m', 'i', 'n', 'e'});
  std::string oldTmp = getenv("TMPDIR");
  // Redirects temporary files to the folder with the planted file for this one load. The drawing
  // written next still lands elsewhere, or the final count would not be 1.
  setenv("TMPDIR", tmp.c_str(), 1);
  std::string dxf = WriteDxf("private.dxf", "0\nLINE\n10\n0\n20\n0\n11\n400\n21\n100\n");
  CString d(dxf.c_str());
  void* dib = CFileRead::LoadPicture(d, nullptr, nullptr, nullptr, 1);
  // Restored before the first ASSERT, so a failing load cannot leave the changed folder in force
  // for later tests.
  setenv("TMPDIR", oldTmp.c_str(), 1);
  ASSERT_NE(nullptr, dib);
  EXPECT_EQ(128, DibWidth(dib));
  DibFree(dib);
  EXPECT_EQ((std::vector<uint8_t>{'m', 'i', 'n', 'e'}), ReadBytes(planted));
  // Nothing else is left behind.
  CInfoList list;
  // Flags 3 count files and folders alike, so the single entry is the planted file and the
  // rendering has been removed.
  EXPECT_EQ(1, CFileIO::MakeFileList(list, tmp.c_str(), 3));
  list.RemoveAll();
}
