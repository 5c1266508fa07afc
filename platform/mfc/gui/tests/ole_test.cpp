// The data of a drag as it leaves one process and reaches another: what a
// data source hands the desktop, and what a drop target reads back from it.
#include <afxole.h>
#include <gtest/gtest.h>
#include <win/pathmap.h>

#include <QtCore/QMimeData>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

HGLOBAL Block(const std::string& bytes) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(::GlobalLock(h), bytes.data(), bytes.size());
  ::GlobalUnlock(h);
  return h;
}

std::string Bytes(HGLOBAL h) {
  if (!h) return "<none>";
  std::string out(static_cast<const char*>(::GlobalLock(h)), ::GlobalSize(h));
  ::GlobalUnlock(h);
  ::GlobalFree(h);
  return out;
}

// A DROPFILES list with one wide name.
HGLOBAL OneFile(const std::string& ascii) {
  std::string b(20, '\0');
  b[0] = 20;
  b[16] = 1;
  for (char c : ascii) b += std::string{c, '\0'};
  b += std::string(4, '\0');
  return Block(b);
}

}  // namespace

TEST(DragData, BlocksAndFilesSurviveTheWayToAnotherProcess) {
  UINT cf = ::RegisterClipboardFormat("Test DragDrop Block");
  ASSERT_NE(0u, cf);
  // A block with zero bytes inside: carried unchanged, not as text.
  std::string block("\x20\0\0\0\x07\0\0\0\xff\x01", 10);
  std::string path = ::testing::TempDir() + "dragged.jpg";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  COleDataSource source;
  source.CacheGlobalData((CLIPFORMAT)cf, Block(block));
  std::string winPath = win::ToWindowsPath(path);
  source.CacheGlobalData(CF_HDROP, OneFile(winPath));
  std::unique_ptr<QMimeData> md(source.CreateMimeData());
  ASSERT_NE(md, nullptr);
  // Another process finds the block by the format's name, not its number.
  EXPECT_TRUE(md->hasFormat("application/x-nx-Test DragDrop Block")) << md->formats().join(",").toStdString();
  EXPECT_TRUE(md->hasUrls());

  COleDataObject data;
  data.AttachMimeData(md.get());
  EXPECT_TRUE(data.IsDataAvailable((CLIPFORMAT)cf));
  EXPECT_EQ(block, Bytes(data.GetGlobalData((CLIPFORMAT)cf)));
  ASSERT_TRUE(data.IsDataAvailable(CF_HDROP));
  HGLOBAL files = data.GetGlobalData(CF_HDROP);
  auto list = COleDataSource::FilesOfDropBlock(files);
  ::GlobalFree(files);
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(path, list[0]);
  // What the source did not offer is not there.
  UINT other = ::RegisterClipboardFormat("Test DragDrop Other");
  EXPECT_FALSE(data.IsDataAvailable((CLIPFORMAT)other));
  EXPECT_EQ(nullptr, data.GetGlobalData((CLIPFORMAT)other));
  data.Release();
  EXPECT_FALSE(data.IsDataAvailable((CLIPFORMAT)cf));
}

// A format that another process registered first, under a number of its
// own, is read here under the number this process gives the same name.
TEST(DragData, AFormatOfAnotherProcessIsFoundByItsName) {
  QMimeData md;
  md.setData("application/x-nx-Peer Only Format", QByteArray("\x01\x02\x03", 3));
  COleDataObject data;
  data.AttachMimeData(&md);
  UINT cf = ::RegisterClipboardFormat("peer only format");  // names are not case-sensitive
  EXPECT_TRUE(data.IsDataAvailable((CLIPFORMAT)cf));
  EXPECT_EQ(std::string("\x01\x02\x03", 3), Bytes(data.GetGlobalData((CLIPFORMAT)cf)));
}
