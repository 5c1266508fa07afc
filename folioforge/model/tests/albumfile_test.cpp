// Album files: the record layout, the reader's checks on damaged and crafted
// files, the writer's replace-on-success, and the document's undo.
#include <afxtesthook.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AlbumConvert.h"
#include "AlbumDoc.h"
#include "AlbumFile.h"
#include "AlbumState.h"

namespace fs = std::filesystem;

namespace {

typedef std::vector<unsigned char> Bytes;

// A path that cannot be opened gives an empty vector, not an error. Tests that compare whole files
// therefore see a missing album as a mismatch.
Bytes ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The default open mode truncates, so one name can be reused for file after file. The stream
// closes on return, which flushes the bytes before a reader opens the path.
void WriteBytes(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write((const char*)b.data(), (std::streamsize)b.size());
}

// Little-endian record builder for crafted files.
struct Writer {
  Bytes b;
  // Every builder method ends up here and returns the same Writer, so a record is one chained
  // expression appended to b in call order. Nothing is checked or aligned, which lets a test put
  // together records that the reader must refuse.
  Writer& raw(const void* p, size_t n) {
    b.insert(b.end(), (const unsigned char*)p, (const unsigned char*)p + n);
    return *this;
  }
  Writer& tag(const char* t) { return raw(t, 4); }
  // Copies the low two bytes of v, which come first in memory on a little-endian host. A larger
  // value is cut silently: 0x12345 is stored as 45 23.
  Writer& u16(unsigned v) { return raw(&v, 2); }
  Writer& u32(unsigned v) { return raw(&v, 4); }
  Writer& f64(double v) { return raw(&v, 8); }
  // Lengths up to 254 take one byte. From 255 on, the byte 0xFF announces a 16-bit length, so 255
  // itself is written as FF FF 00 and 300 as FF 2C 01.
  Writer& str(const std::string& s) {
    if (s.size() < 255) {
      b.push_back((unsigned char)s.size());
    } else {
      b.push_back(0xFF);
      u16((unsigned)s.size());
    }
    return raw(s.data(), s.size());
  }
  // The header is 24 bytes: tag at 0, the two version words at 4 and 6, direction at 12, edit lock
  // at 16 and page count at 20. Tests index these offsets directly, so a change of field order has
  // to be carried into them. The page count is only announced; the pages themselves are appended
  // separately and may disagree with it.
  Writer& header(unsigned pages, unsigned minor = 0, unsigned direction = 1) {
    return tag("HLX1").u16(1).u16(minor).u32(0).u32(direction).u32(0).u32(pages);
  }
  // A page record is 14 bytes, with the flags at offset 10. The cell count is cut to 16 bits, so
  // 60000 by 60000 stores 41984 instead of 3600000000.
  Writer& page(unsigned columns, unsigned rows) { return tag("PAGE").u16(columns).u16(rows).u16(columns * rows).u32(0); }
  // A card record is 12 bytes before its objects. The count is what the record claims, so tests
  // can announce more objects than they append.
  Writer& card(unsigned count, const char* t = "CARD") { return tag(t).u32(0xFFFFFF).u32(count); }
  // Writes the part that all object types share; the caller must append the fields of the given
  // type next, as text, line and photo do. The four doubles are the position on the page.
  Writer& object(unsigned type) { return tag("OBJ1").u32(type).u32(0).f64(0.5).f64(0.5).f64(1.5).f64(1); }
  Writer& text(const std::string& s, int border = 0, int gap = 0) {
    object(3).str(s);
    // The structure goes into the file as raw memory, so it is zeroed first; otherwise any bytes
    // that InitCaptionFormat leaves alone would be indeterminate.
    CAPTIONFORMAT f = {};
    InitCaptionFormat(&f, 12);
    return raw(&f, sizeof f).str("").str("").u32((unsigned)-1).u32((unsigned)-1).u32(border).u32(gap);
  }
  Writer& line() { return object(4).u16(4).u16(1).u16(1).f64(0.01).u32(0).u32(0); }
  // Only the first of the four trim values varies, which is enough to test the range check. The
  // keys, paths and titles stay empty strings of one zero byte each.
  Writer& photo(double trim) {
    object(2).f64(trim).f64(0).f64(0).f64(0).u32(0).u32(0).str("").str("").str("");
    return u32(0).u32(0).u32(0).u32(0).str("").u32(0).str("").u32(0);
  }
};

// Gives each test a default album state and an empty folder of its own. The state is global and
// the reader changes it, for example the paper direction, so without the reset the result of one
// test would depend on those run before it.
class AlbumFile : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
    // The process id keeps parallel runs apart and the test name keeps the tests of one run apart.
    // Ids are reused by the system, so a leftover folder of the same name is removed before the
    // new one is created.
    dir_ = fs::temp_directory_path() /
           ("albumfile_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    GetAlbumState() = saved_;
    fs::remove_all(dir_);
  }
  // Returns a temporary string. Calling c_str() on it inside a call's arguments is fine, because
  // the temporary lives until the full expression ends, but the pointer must not be kept longer.
  std::string P(const char* name) const { return (dir_ / name).string(); }

  // An album of every object type on two pages of different layouts.
  static void Fill(CQVDoc& doc) {
    CPageListObject& pages = doc.Pages();
    pages.AppendPage(2, 1);
    pages.AppendPage(1, 2);
    // The first page keeps its default flags, so a reader that gave both pages the same flags
    // would be noticed.
    pages.GetPage(1)->SetFlags(0x10);
    CCardObject* card = pages.GetCard(0, 1);
    card->SetColor(0x123456);
    CPictureObject* p = new CPictureObject(0);
    p->m_pos.SetRect(0.25, 0.5, 2.25, 2);
    p->m_trim = CTrimSize(1.5, 2, 3, 4);
    p->m_flags = 0x21;
    p->m_photoKey = "{0A1B}";
    p->m_sourceFile = "DSC0001.JPG";
    p->m_path = "C:\\Data\\写真\\0001.jpg";
    p->m_linkNo = 0;
    p->m_rotation = 900;
    p->m_imageWidth = 4000;
    p->m_imageHeight = 3000;
    p->m_drawingIndex = 1;
    p->m_drawingKey = "{D}";
    p->SetDrawingTitle("平面図");
    p->m_group = 2;
    card->AddObject(p);
    CCaptionObject* t = new CCaptionObject(0);
    t->m_pos.SetRect(0.25, 2.1, 2.25, 2.5);
    t->m_text = std::string(255, 'x').c_str();  // the long length form
    t->m_itemName = "撮影日";
    t->m_photoKey = "0";
    t->m_linkNo = 0;
    t->m_border = 1;
    t->m_gap = 2;
    strcpy(t->m_format.faceName, "@ＭＳ ゴシック");
    t->m_format.horizontal = 0;
    t->m_format.reserved[0] = 0x5A;  // written and read back as it is
    card->AddObject(t);
    CDrawObject* l = new CDrawObject(0);
    l->m_style = 4 | CDrawObject::FILLED;
    l->m_columns = 3;
    l->m_lineWidth = 0.02;
    l->m_color = 0xFF;
    pages.GetCard(1, 0)->AddObject(l);
  }
  AlbumState saved_;
  fs::path dir_;
};

// Tests both sides of the switch to the long form: 254 is the last length that fits one byte, and
// 255 the first that needs the marker. The total size is checked as well, so 300 characters must
// take 303 bytes.
TEST(AlbumStrings, LengthPrefixes) {
  struct Case {
    int length;
    Bytes prefix;
  } cases[] = {{0, {0x00}}, {254, {0xFE}}, {255, {0xFF, 0xFF, 0x00}}, {300, {0xFF, 0x2C, 0x01}}};
  for (const Case& c : cases) {
    CMemFile f;
    ASSERT_TRUE(FileWriteString(&f, CString('s', c.length)));
    Bytes all(f.GetLength());
    f.SeekToBegin();
    f.Read(all.data(), (UINT)all.size());
    ASSERT_EQ(all.size(), c.prefix.size() + c.length) << c.length;
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), all.begin())) << c.length;
    f.SeekToBegin();
    CString back;
    ASSERT_TRUE(FileReadString(&f, back));
    EXPECT_EQ(back.GetLength(), c.length);
  }
  // A long form of 32768 or more, or one longer than the data, is refused.
  for (Bytes bad : {Bytes{0xFF, 0x00, 0x80, 'a'}, Bytes{0x05, 'a', 'b'}, Bytes{0xFF, 0x10}}) {
    CMemFile f;
    f.Write(bad.data(), (UINT)bad.size());
    f.SeekToBegin();
    CString s;
    EXPECT_FALSE(FileReadString(&f, s)) << bad.size();
  }
}
TEST_F(AlbumFile, SavedAlbumsReadBackByteForByte) {
  CQVDoc doc;
  Fill(doc);
  GetAlbumState().editLocked = FALSE;
  const std::string a = P("a.hlx"), b = P("b.hlx");
  // Start 0 and count 0 write the whole album. Such a save also takes over the path and clears the
  // modified mark, unlike the partial output tested below.
  ASSERT_TRUE(WriteAlbumFile(&doc, a.c_str(), 0, 0, -1));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(std::string(doc.GetAlbumPath()), a);

  CQVDoc back;
  AfxTestHook hook;
  ASSERT_TRUE(ReadAlbumFile(&back, a.c_str(), TRUE));
  EXPECT_TRUE(hook.Shown().empty());
  EXPECT_FALSE(back.IsModified());
  ASSERT_EQ(back.Pages().GetCount(), 2);
  EXPECT_EQ(back.Pages().GetPage(1)->GetFlags(), 0x10u);
  CCardObject* card = back.Pages().GetCard(0, 1);
  ASSERT_EQ(card->GetCount(), 2);
  EXPECT_EQ(card->GetColor(), 0x123456u);
  CPictureObject* p = (CPictureObject*)card->GetObject(0);
  CCaptionObject* t = (CCaptionObject*)card->GetObject(1);
  EXPECT_TRUE(p->IsSameAs(*(CPictureObject*)doc.Pages().GetCard(0, 1)->GetObject(0)));
  EXPECT_TRUE(t->IsSameAs(*(CCaptionObject*)doc.Pages().GetCard(0, 1)->GetObject(1)));
  // Fill passed only 平面図 to SetDrawingTitle; the field read back holds it with the prefix 参考図2: in
  // front.
  EXPECT_EQ(p->m_drawingTitle, "参考図2:平面図");
  EXPECT_TRUE(((CDrawObject*)back.Pages().GetCard(1, 0)->GetObject(0))
                  ->IsSameAs(*(CDrawObject*)doc.Pages().GetCard(1, 0)->GetObject(0)));

  // Writing the album that was read, rather than the original again, shows that the reader dropped
  // nothing the writer needs. A field lost on reading would make the two files differ.
  ASSERT_TRUE(WriteAlbumFile(&back, b.c_str(), 0, 0, -1));
  Bytes ba = ReadBytes(a), bb = ReadBytes(b);
  EXPECT_EQ(ba, bb);
  // The records where they belong: header, then the first page's record.
  ASSERT_GT(ba.size(), 38u);
  EXPECT_EQ(std::string(ba.begin(), ba.begin() + 4), "HLX1");
  EXPECT_EQ(ba[20], 2);  // page count
  EXPECT_EQ(std::string(ba.begin() + 24, ba.begin() + 28), "PAGE");
  // No private files left beside the album.
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2);
}

// Pages are numbered past what a WORD holds: an album of more than 65536
// pages writes every page once, in order (walked here record by record in
// the raw file), and reads back page for page.
TEST_F(AlbumFile, AlbumsOfMorePagesThanAWordCountsKeepEveryPage) {
  const int kPages = 66000;
  CQVDoc doc;
  for (int i = 0; i < kPages; ++i) {
    ASSERT_TRUE(doc.Pages().AppendPage(1, 1));
    // Each page gets a different value, so a page written twice or out of order shows up. If a
    // page number were cut to 16 bits, page 65536 would turn into page 0 and carry 0 instead of
    // 131072.
    doc.Pages().GetPage(i)->SetFlags((DWORD)i * 2);
  }
  const std::string a = P("big.hlx");
  // The writer of the save without its progress window.
  ASSERT_TRUE(WriteAlbumPages(a.c_str(), doc.Pages(), 0, kPages, 0, 1, 0));
  Bytes b = ReadBytes(a);
  const size_t kHeader = 24, kPage = 14 + 12;  // PAGE record and one empty CARD
  // 24 + 66000 * 26 = 1716024 bytes. This has to be an ASSERT, since the loop below reads at
  // computed offsets and would run past the end of a shorter file.
  ASSERT_EQ(b.size(), kHeader + kPages * kPage);
  int wrong = 0;
  for (int i = 0; i < kPages; ++i) {
    const unsigned char* r = b.data() + kHeader + i * kPage;
    DWORD flags;
    // Copied with memcpy because the flags lie at offset 10 of a 26-byte record and are not
    // aligned for a DWORD. Mismatches are counted, so a broken file gives one failure instead of
    // thousands.
    memcpy(&flags, r + 10, 4);
    if (memcmp(r, "PAGE", 4) != 0 || flags != (DWORD)i * 2) ++wrong;
  }
  EXPECT_EQ(wrong, 0);

  CQVDoc back;
  AfxTestHook hook;
  ASSERT_TRUE(ReadAlbumFile(&back, a.c_str(), TRUE));
  ASSERT_EQ(back.Pages().GetCount(), kPages);
  // 65535 and 65536 lie on either side of the largest WORD value; the other two are the ends of
  // the album.
  for (int i : {0, 65535, 65536, kPages - 1}) {
    ASSERT_NE(back.Pages().GetPage(i), nullptr) << i;
    EXPECT_EQ(back.Pages().GetPage(i)->GetFlags(), (DWORD)i * 2) << i;
  }
}

// The photo identifier rewriter of album copies reads the same layout: an
// album written here converts there and reads back here with the new keys.
TEST_F(AlbumFile, TheIdentifierRewriterReadsWhatIsWritten) {
  CQVDoc doc;
  Fill(doc);
  const std::string a = P("a.hlx"), b = P("b.hlx");
  ASSERT_TRUE(WriteAlbumFile(&doc, a.c_str(), 0, 0, -1));
  CAlbumConvert conv;
  ASSERT_EQ(conv.InitConvert(), 1);
  CMapStringToString map;
  map.SetAt("{0A1B}", "{NEW1}");
  map.SetAt("{D}", "{NEWD}");
  ASSERT_EQ(conv.ConvertAlbum(a.c_str(), b.c_str(), 20, &map), 1);
  // The photo key and the drawing key are replaced. The caption's key is "0", which the map does
  // not hold, so it does not count.
  EXPECT_EQ(conv.m_nReplaced, 2);
  CQVDoc back;
  AfxTestHook hook;
  ASSERT_TRUE(ReadAlbumFile(&back, b.c_str(), TRUE));
  CPictureObject* p = (CPictureObject*)back.Pages().GetCard(0, 1)->GetObject(0);
  EXPECT_EQ(p->m_photoKey, "{NEW1}");
  EXPECT_EQ(p->m_drawingKey, "{NEWD}");
  // The caption follows the photo in the same card, and {D} to {NEWD} makes the photo record three
  // bytes longer. Reading the full 255 characters shows that the rewriter kept its place across
  // the changed length and the long string form.
  EXPECT_EQ(((CCaptionObject*)back.Pages().GetCard(0, 1)->GetObject(1))->m_text.GetLength(), 255);
}

TEST_F(AlbumFile, PartialOutputWritesItsPagesOnly) {
  CQVDoc doc;
  for (int i = 0; i < 10; ++i) doc.Pages().AppendPage(1, 1);
  doc.SetAlbumName("C:\\keep.hlx");
  doc.SetModifiedFlag(TRUE);
  const std::string part = P("part.hlx");
  // Writes three pages from index 2 on. The header must carry the count of the pages written, 3,
  // not the 10 of the document, and the file is 24 + 3 * 26 = 102 bytes. A partial output is not a
  // save, so path and modified mark stay as they were.
  ASSERT_TRUE(WriteAlbumFile(&doc, part.c_str(), 2, 3, -1));
  Bytes b = ReadBytes(part);
  ASSERT_GE(b.size(), 24u);
  EXPECT_EQ(b[20], 3);
  EXPECT_EQ(b.size(), 24u + 3 * (14 + 12));
  EXPECT_EQ(std::string(doc.GetAlbumPath()), "C:\\keep.hlx");
  EXPECT_TRUE(doc.IsModified());
}

// A page that notes what the progress window shows while it is written.
struct WatchedPage : CPageObject {
  std::vector<std::string>* seen;
  WatchedPage(int number, std::vector<std::string>* s) : CPageObject(number, 1, 1), seen(s) {}
  BOOL Save(CFile* pFile) override {
    HWND w = FindWindow(nullptr, "ページ情報の書き込み");
    char text[256] = {0};
    if (w) ::GetDlgItemText(w, 1005, text, sizeof text);
    seen->push_back(w ? text : "(no window)");
    return CPageObject::Save(pFile);
  }
};

TEST_F(AlbumFile, WritingShowsEachPageInAProgressWindow) {
  CQVDoc doc;
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc.Pages().InsertPage(i, 1, 1, new WatchedPage(i, &seen)));
  ASSERT_TRUE(WriteAlbumFile(&doc, P("a.hlx").c_str(), 0, 0, -1));
  EXPECT_EQ(seen, (std::vector<std::string>{"ページのデータを保存中です．．．\n[  1/  3]",
                                            "ページのデータを保存中です．．．\n[  2/  3]",
                                            "ページのデータを保存中です．．．\n[  3/  3]"}));
  EXPECT_EQ(FindWindow(nullptr, "ページ情報の書き込み"), nullptr);
  // A failure closes the window before it is reported.
  doc.Pages().AppendPage(2, 1);
  // A two-column page needs two cards; with one removed, its Save fails. The three pages before it
  // are written first, so the window is already up when the failure comes.
  doc.Pages().GetPage(3)->Children().RemoveById(0, TRUE);
  AfxTestHook hook;
  EXPECT_FALSE(WriteAlbumFile(&doc, P("a.hlx").c_str(), 0, 0, -1));
  EXPECT_EQ(FindWindow(nullptr, "ページ情報の書き込み"), nullptr);
}

// Opening or saving by name through the framework reads and writes album
// files, never an empty archive.
TEST_F(AlbumFile, TheFrameworksOpenAndSaveUseTheAlbumFile) {
  CQVDoc doc;
  Fill(doc);
  const std::string a = P("a.hlx");
  ASSERT_TRUE(doc.OnSaveDocument(a.c_str()));
  EXPECT_GT(ReadBytes(a).size(), 24u);
  CQVDoc back;
  ASSERT_TRUE(back.OnOpenDocument(a.c_str()));
  EXPECT_EQ(back.Pages().GetCount(), 2);
  EXPECT_EQ(back.Pages().GetCard(0, 1)->GetCount(), 2);
  // In reference mode the save must return FALSE and must not create the target file, not even an
  // empty one.
  back.m_referenceMode = 1;
  EXPECT_FALSE(back.OnSaveDocument(P("b.hlx").c_str()));
  EXPECT_FALSE(fs::exists(P("b.hlx")));
}

TEST_F(AlbumFile, AFailedSaveKeepsTheOldFileAndTheModifiedMark) {
  CQVDoc doc;
  doc.Pages().AppendPage(1, 1);
  const std::string a = P("a.hlx");
  ASSERT_TRUE(WriteAlbumFile(&doc, a.c_str(), 0, 0, -1));
  Bytes before = ReadBytes(a);
  // A page that lost its card cannot be written.
  doc.Pages().AppendPage(2, 1);
  doc.Pages().GetPage(1)->Children().RemoveById(0, TRUE);
  doc.SetModifiedFlag(TRUE);
  AfxTestHook hook;
  EXPECT_FALSE(WriteAlbumFile(&doc, a.c_str(), 0, 0, -1));
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "ページデータの書き込みに失敗しました。(" + a + ")");
  // The old bytes are still there because the new album replaces the file only after it has been
  // written completely. Writing straight into the album would have destroyed it before the bad
  // page was reached.
  EXPECT_EQ(ReadBytes(a), before);
  EXPECT_TRUE(doc.IsModified());
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file() ? 1 : 0;
  // Only the album itself may remain; a working file left behind by the failed save would make
  // this 2.
  EXPECT_EQ(files, 1);
  // A folder that does not exist.
  EXPECT_FALSE(WriteAlbumFile(&doc, P("none/x.hlx").c_str(), 0, 0, -1));
  EXPECT_EQ(hook.Shown().back().text, "アルバムを保存出来ませんでした。");
}

// An album in a shared folder stays shared: a save keeps its mode and group
// (read back with stat(1)), and the saves killed on the way leave the old or
// the new album whole, with no temporaries piling up beside it.
TEST_F(AlbumFile, SavingKeepsTheAlbumsModeAndGroupAndSurvivesAKill) {
  const std::string a = P("shared.hlx");
  CQVDoc small, large;
  small.Pages().AppendPage(1, 1);
  Fill(large);
  // The many pages of 25 cards add 60 * (14 + 25 * 12) = 18840 bytes, so writing takes longer and
  // a kill has a better chance of landing inside it. The two albums also differ clearly in size.
  for (int i = 0; i < 60; ++i) large.Pages().AppendPage(5, 5);
  ASSERT_TRUE(WriteAlbumFile(&small, a.c_str(), 0, 0, -1));
  const Bytes smallBytes = ReadBytes(a);
  ASSERT_EQ(chmod(a.c_str(), 0664), 0);
  // Only root may give a file to a group it does not belong to. Other users still test that mode
  // and group stay the same, just not with a foreign group.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(a.c_str(), (uid_t)-1, 4646), 0);
  }
  auto modeAndGroup = [&] {
    std::string out;
    if (FILE* p = popen(("stat -c '%a %g' '" + a + "'").c_str(), "r")) {
      char buf[64] = {0};
      out = fgets(buf, sizeof buf, p) ? buf : "";
      pclose(p);
    }
    return out;
  };
  const std::string before = modeAndGroup();
  ASSERT_TRUE(WriteAlbumFile(&large, a.c_str(), 0, 0, -1));
  const Bytes largeBytes = ReadBytes(a);
  EXPECT_EQ(modeAndGroup(), before);
  if (root) {
    EXPECT_EQ(before, "664 4646\n");
  }

  // A fixed seed repeats the same series of delays in each run, although where the kill lands
  // still depends on the scheduler.
  std::srand(46);
  int torn = 0;
  for (int k = 0; k < 20; ++k) {
    pid_t pid = fork();
    if (pid == 0) {
      // The child loops until it is killed and never returns into the test framework, so it cannot
      // run TearDown and delete the folder under the parent. It alternates the two albums, which
      // makes each save a real change of content.
      for (int i = 0;; ++i)
        WriteAlbumPages(a.c_str(), (i % 2 ? small : large).Pages(), 0, (i % 2 ? small : large).Pages().GetCount(), 0,
                        1, 0);
    }
    usleep(2000 + std::rand() % 20000);
    kill(pid, SIGKILL);
    // Waits until the child is really gone, so nothing can write to the album while it is read,
    // and no zombie is left.
    waitpid(pid, nullptr, 0);
    Bytes now = ReadBytes(a);
    // Either album is acceptable, as the kill may come before or after the replacement. A mixture,
    // a short file or a missing one counts as torn.
    if (now != smallBytes && now != largeBytes) ++torn;
  }
  EXPECT_EQ(torn, 0);
  ASSERT_TRUE(WriteAlbumFile(&small, a.c_str(), 0, 0, -1));
  EXPECT_EQ(modeAndGroup(), before);
  // Counts every directory entry. Temporaries that killed children left behind must have been
  // cleared by the time this last save returns.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Crafted files: what the reader reports, and which pages it keeps.
TEST_F(AlbumFile, DamagedFilesAreReportedWithoutLosingTheAlbum) {
  const std::string good = std::string(3, 'g');
  // TRUE means at least one page was read. A bad value on page 2 keeps page 1 and reports that
  // loading stops, while a file that ends too early is refused as a whole, even with a good first
  // page. Errors in the header, the page count or the page tag give only the general message,
  // without a page number.
  struct Case {
    const char* name;
    std::function<void(Writer&)> build;
    BOOL result;
    int pages;  // pages of the document afterwards (it had one before)
    // Format strings for the message boxes, in the order shown. Where %s stands, the path is
    // filled in; the messages with a page number have none and ignore the argument.
    std::vector<std::string> messages;
  } cases[] = {
      {"two good pages", [&](Writer& w) { w.header(2).page(1, 1).card(1).text(good).page(1, 1).card(0); }, TRUE, 2, {}},
      {"version 1.1", [](Writer& w) { w.header(1, 1); }, FALSE, 1,
       {"アルバムファイルのバージョンが異なるため、アルバムを開けませんでした。(ファイル名:%s)"}},
      {"direction 2", [](Writer& w) { w.header(1, 0, 2); }, FALSE, 1,
       {"用紙方向が不正なためアルバムを開けませんでした。(ファイル名:%s)"}},
      {"short header", [](Writer& w) { w.tag("HLX1").u16(1); }, FALSE, 1,
       {"アルバムファイルのヘッダが読み込めませんでした。(ファイル名:%s)"}},
      {"border 2 on page 2",
       [&](Writer& w) { w.header(2).page(1, 1).card(1).text(good).page(1, 1).card(1).text(good, 2); }, TRUE, 1,
       {"2 ページ目のデータが不正です。", "アルバムの読み込みを中止します。(ファイル名:%s)"}},
      {"gap 3 on page 1", [&](Writer& w) { w.header(1).page(1, 1).card(1).text(good, 0, 3); }, FALSE, 1,
       {"1 ページ目のデータが不正です。", "アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"string of 32768 bytes announced",
       [&](Writer& w) {
         w.header(1).page(1, 1).card(1).object(3);
         // The string is announced by hand, since str would write a length that fits. The marker
         // is followed by 0x8000, the first long length refused, and then by only three
         // characters.
         w.b.push_back(0xFF);
         w.u16(0x8000).raw(good.data(), good.size());
       },
       FALSE, 1, {"1 ページ目のデータが不正です。", "アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"unknown object type", [&](Writer& w) { w.header(2).page(1, 1).card(1).text(good).page(1, 1).card(2).object(7).line(); },
       TRUE, 1, {"2 ページ目のデータが不正です。", "アルバムの読み込みを中止します。(ファイル名:%s)"}},
      {"object count beyond the file", [](Writer& w) { w.header(1).page(1, 1).card(0x7FFFFFFF).line(); }, FALSE, 1,
       {"1 ページ目のデータが不正です。", "アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"layout beyond the file", [](Writer& w) { w.header(1).page(60000, 60000).card(0); }, FALSE, 1,
       {"1 ページ目のデータが不正です。", "アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"no pages", [](Writer& w) { w.header(0); }, FALSE, 1, {"アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"page count beyond the file", [](Writer& w) { w.header(1000000).page(1, 1).card(0); }, FALSE, 1,
       {"アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"truncated in a text", [&](Writer& w) {
         w.header(1).page(1, 1).card(1).text(good);
         // A caption ends with two 32-bit values, border and gap, so cutting five bytes removes
         // the gap and one byte of the border.
         w.b.resize(w.b.size() - 5);
       }, FALSE, 1, {"1 ページ目のデータが不正です。", "アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"wrong card tag still reads", [&](Writer& w) { w.header(1).page(1, 1).card(1, "XXXX").text(good); }, TRUE, 1, {}},
      {"cut short in the middle (a save that never ended)", [&](Writer& w) {
         w.header(3).page(1, 1).card(1).text(good).page(1, 1).card(1).text(good);
         w.b.resize(w.b.size() - 5);
       }, FALSE, 1, {"2 ページ目のデータが不正です。", "アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"six columns", [](Writer& w) {
         w.header(1).page(6, 1);
         // All six cards are present, so the page is refused for its column count and not because
         // data is missing.
         for (int i = 0; i < 6; ++i) w.card(0);
       }, FALSE, 1, {"1 ページ目のデータが不正です。", "アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"a photo of ordinary trims", [&](Writer& w) { w.header(1).page(1, 1).card(2).text(good).photo(0.5); }, TRUE, 1, {}},
      {"a huge trim", [&](Writer& w) { w.header(2).page(1, 1).card(1).text(good).page(1, 1).card(1).photo(1e300); },
       TRUE, 1, {"2 ページ目のデータが不正です。", "アルバムの読み込みを中止します。(ファイル名:%s)"}},
      {"a trim that is not a number", [&](Writer& w) { w.header(1).page(1, 1).card(1).photo(std::nan("")); }, FALSE, 1,
       {"1 ページ目のデータが不正です。", "アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"a position far off the page", [&](Writer& w) {
         // Spelled out because object always writes the same ordinary position. Only the third
         // coordinate, 1e9, is out of range; the rest is a valid shape.
         w.header(1).page(1, 1).card(1).tag("OBJ1").u32(4).u32(0).f64(0).f64(0).f64(1e9).f64(1);
         w.u16(4).u16(1).u16(1).f64(0.01).u32(0).u32(0);
       }, FALSE, 1, {"1 ページ目のデータが不正です。", "アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
      {"wrong page tag", [](Writer& w) { w.header(1).tag("PAGX").u16(1).u16(1).u16(1).u32(0).card(0); }, FALSE, 1,
       {"アルバムの読み込みに失敗しました。(ファイル名:%s)"}},
  };
  for (const Case& c : cases) {
    Writer w;
    c.build(w);
    const std::string path = P("crafted.hlx");
    WriteBytes(path, w.b);
    CQVDoc doc;
    doc.Pages().AppendPage(1, 1);
    // The marker tells the old page from a page that was read. The count alone could not, since
    // many cases end with one page either way.
    CCaptionObject* mark = new CCaptionObject(0);
    mark->m_text = "before";
    doc.Pages().GetCard(0, 0)->AddObject(mark);
    AfxTestHook hook;
    EXPECT_EQ(ReadAlbumFile(&doc, path.c_str(), TRUE), c.result) << c.name;
    EXPECT_EQ(doc.Pages().GetCount(), c.pages) << c.name;
    std::vector<std::string> shown;
    for (const auto& s : hook.Shown()) shown.push_back(s.text);
    std::vector<std::string> expected;
    for (const std::string& m : c.messages) {
      CString s;
      s.Format(m.c_str(), path.c_str());
      expected.push_back((LPCSTR)s);
    }
    EXPECT_EQ(shown, expected) << c.name;
    CCardObject* first = doc.Pages().GetCard(0, 0);
    ASSERT_NE(first, nullptr) << c.name;
    if (!c.result) {
      // A failed read leaves the album as it was.
      ASSERT_EQ(first->GetCount(), 1) << c.name;
      EXPECT_EQ(((CCaptionObject*)first->GetObject(0))->m_text, "before") << c.name;
    } else {
      // Each case that succeeds must start its first page with the text good, or this cast and
      // comparison do not hold. Keep to that when adding a case.
      EXPECT_EQ(((CCaptionObject*)first->GetObject(0))->m_text, good.c_str()) << c.name;
    }
  }
}

TEST_F(AlbumFile, AppendingAnotherDirectionIsRefused) {
  Writer w;
  w.header(1, 0, 0).page(1, 1).card(0);
  WriteBytes(P("land.hlx"), w.b);
  CQVDoc doc;
  doc.Pages().AppendPage(2, 2);
  AfxTestHook hook;
  // The last argument chooses between opening, TRUE, and appending, FALSE. The file has direction
  // 0 while the reset state has 1, so appending must change neither the pages nor the state.
  EXPECT_FALSE(ReadAlbumFile(&doc, P("land.hlx").c_str(), FALSE));
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "編集されている用紙方向が異なるためアルバムを追加読み込み出来ません。");
  EXPECT_EQ(doc.Pages().GetCount(), 1);
  EXPECT_EQ(GetAlbumState().paperDirection, 1);
  // Opened instead, the album takes the file's direction and paper.
  EXPECT_TRUE(ReadAlbumFile(&doc, P("land.hlx").c_str(), TRUE));
  EXPECT_EQ(GetAlbumState().paperDirection, 0);
  EXPECT_DOUBLE_EQ(GetAlbumState().paperWidthCm, 29.7);
  // Appending the same direction adds after the last page and marks the album.
  EXPECT_TRUE(ReadAlbumFile(&doc, P("land.hlx").c_str(), FALSE));
  EXPECT_EQ(doc.Pages().GetCount(), 2);
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(AlbumFile, HeaderProbe) {
  Writer w;
  w.header(12, 0, 0);
  // Offset 16 is the low byte of the edit lock field: 4 + 2 + 2 + 4 + 4 bytes come before it. The
  // file consists of the header only, so the count of 12 must come from there and not from
  // counting pages.
  w.b[16] = 1;  // edit-prohibited
  WriteBytes(P("ok.hlx"), w.b);
  Writer v;
  v.header(12, 1);
  WriteBytes(P("v11.hlx"), v.b);
  CAlbumInfoObject info;
  EXPECT_TRUE(ReadAlbumFileInfo(P("ok.hlx").c_str(), info));
  EXPECT_EQ(info.m_status, 7);
  EXPECT_EQ(info.m_pageCount, 12);
  EXPECT_EQ(info.m_direction, 0);
  EXPECT_EQ(info.m_editLock, 1);
  EXPECT_FALSE(ReadAlbumFileInfo(P("v11.hlx").c_str(), info));
  // info still holds the values of the good file, so these checks show that an unsupported version
  // resets them. A missing file, tested next, leaves the object alone.
  EXPECT_EQ(info.m_status, 0);
  EXPECT_EQ(info.m_pageCount, 0);
  EXPECT_EQ(info.m_direction, 1);
  info.m_pageCount = 5;
  EXPECT_FALSE(ReadAlbumFileInfo(P("missing.hlx").c_str(), info));
  EXPECT_EQ(info.m_pageCount, 5);  // untouched
}

TEST_F(AlbumFile, OlderVariant) {
  struct Case {
    const char* tag;
    int code;
    unsigned columns;
    int result;
    const char* message;
    // The default of 1 serves the cases that do not name a count. 0 is a valid empty album; -1 is
    // stored as 0xFFFF and must be refused.
    int pages = 1;
  } cases[] = {
      {"NorvixVer3.00", 2, 2, 1, nullptr},
      {"NorvixVer6.0", 6, 2, 1, nullptr},
      {"NorvixVer6.0", 6, 6, -1, "1 ページ目の横分割数が不正です。"},
      {"NorvixVer9.9", 0, 1, 0, nullptr},
      {"NorvixVer5.0", 5, 1, 1, nullptr, 0},
      {"NorvixVer5.0", 5, 1, -1, nullptr, -1},
  };
  for (const Case& c : cases) {
    Writer w;
    w.str(c.tag);
    // The variant with code 2 has no such field after its tag; writing it there would shift
    // everything behind it by four bytes.
    if (c.code != 2) w.u32(1);
    w.u32(0).u16((unsigned short)c.pages);
    if (c.pages > 0) {
      // These pages have no PAGE tag, flags or cell count, just columns and rows followed by the
      // cards. The first card holds one shape and the others are empty.
      w.u16(c.columns).u16(1);
      w.card(1).line();
      for (unsigned i = 1; i < c.columns; ++i) w.card(0);
    }
    CMemFile f;
    f.Write(w.b.data(), (UINT)w.b.size());
    f.SeekToBegin();
    AfxTestHook hook;
    // Leaves the position just behind the tag, where ValidateAlbumPages goes on reading. Do not
    // seek back between the two calls.
    int code = ReadOldAlbumTag(&f);
    EXPECT_EQ(code, c.code) << c.tag;
    if (!code) {
      EXPECT_EQ(hook.Shown().size(), 1u);
      continue;
    }
    // The status bar shows the pages' progress and loses it on every way out.
    std::vector<std::string> progress;
    AlbumHooks& hooks = GetAlbumHooks();
    hooks.beginStatusProgress = [&](int n) {
      progress.push_back("begin " + std::to_string(n));
      return TRUE;
    };
    hooks.stepStatusProgress = [&] { progress.push_back("step"); };
    hooks.endStatusProgress = [&] { progress.push_back("end"); };
    CPageListObject pages;
    EXPECT_EQ(ValidateAlbumPages(&f, pages, code, TRUE, TRUE, nullptr), c.result) << c.tag << " " << c.columns;
    // The lambdas refer to progress, a local of this pass, so they must be removed before it goes
    // out of scope. The fixture restores the album state but does not touch these hooks.
    hooks.beginStatusProgress = nullptr;
    hooks.stepStatusProgress = hooks.endStatusProgress = nullptr;
    std::vector<std::string> expected = {"begin 1", "step", "end"};
    // The later conditions override the earlier ones, so their order matters. The count of -1 also
    // has a result other than 1, but it is refused before progress begins and must end with an
    // empty list.
    if (c.result != 1) expected = {"begin 1", "end"};
    if (c.pages == 0) expected = {"begin 0", "end"};
    if (c.pages < 0) expected = {};
    EXPECT_EQ(progress, expected) << c.tag << " " << c.columns;
    if (c.message) {
      ASSERT_EQ(hook.Shown().size(), 1u);
      EXPECT_EQ(hook.Shown()[0].text, c.message);
    } else if (c.pages != 1) {
      EXPECT_EQ(pages.GetCount(), 0);
    } else {
      ASSERT_EQ(pages.GetCount(), 1);
      EXPECT_EQ(pages.GetCard(0, 0)->GetCount(), 1);
    }
  }
}

TEST_F(AlbumFile, UndoExchangesAndTemporarySnapshotsRollBack) {
  CQVDoc doc;
  doc.Pages().AppendPage(1, 1);
  auto texts = [&]() { return doc.Pages().GetCard(0, 0)->GetCount(); };
  // Taken at 0 captions. The next call without bFresh takes a new snapshot, at 1, and the one
  // after it, at 2, takes none. With 3 captions on the card, undo therefore returns to 1.
  doc.SaveUndo(TRUE, TRUE);
  doc.Pages().GetCard(0, 0)->AddObject(new CCaptionObject(0));
  // Calls without bFresh snapshot once: undo returns to before the first.
  doc.SaveUndo(TRUE, FALSE);
  doc.Pages().GetCard(0, 0)->AddObject(new CCaptionObject(0));
  doc.SaveUndo(TRUE, FALSE);
  doc.Pages().GetCard(0, 0)->AddObject(new CCaptionObject(0));
  EXPECT_EQ(texts(), 3);
  doc.Undo(TRUE);
  EXPECT_EQ(texts(), 1);
  // Undo exchanges the current pages with the undo pages instead of discarding them, so a second
  // call brings the 3 captions back and a third returns to 1.
  doc.Undo(TRUE);  // redo
  EXPECT_EQ(texts(), 3);
  doc.Undo(TRUE);
  EXPECT_EQ(texts(), 1);

  // A drag: rolled back, the undo pages are those from before it began.
  doc.SaveUndo(TRUE, TRUE);  // undo state: one text
  doc.Pages().GetCard(0, 0)->AddObject(new CCaptionObject(0));
  ASSERT_TRUE(doc.BeginTemporaryUndo());
  doc.Pages().GetCard(0, 0)->AddObject(new CCaptionObject(0));
  // The drag raised the count from 2 to 3. TRUE rolls it back to 2 and also restores the undo
  // pages with their 1 caption, as if the drag had not happened.
  doc.EndTemporaryUndo(TRUE);
  EXPECT_EQ(texts(), 2);
  EXPECT_EQ(doc.UndoPages().GetCard(0, 0)->GetCount(), 1);
  // Kept, the next undo returns to the state before the drag.
  ASSERT_TRUE(doc.BeginTemporaryUndo());
  doc.Pages().GetCard(0, 0)->AddObject(new CCaptionObject(0));
  // FALSE keeps the result, 3 captions, and makes the state before the drag the undo state, so the
  // undo below gives 2 and not 1.
  doc.EndTemporaryUndo(FALSE);
  EXPECT_FALSE(doc.HasTemporaryUndo());
  doc.Undo(TRUE);
  EXPECT_EQ(texts(), 2);
}

TEST_F(AlbumFile, TitleAndConfirmation) {
  CQVDoc doc;
  EXPECT_EQ(std::string(doc.UpdateTitle()), "[ 新規アルバム ]");
  EXPECT_EQ(std::string(doc.GetAlbumPath()), "新規アルバム");
  GetAlbumState().editLocked = TRUE;
  EXPECT_EQ(std::string(doc.UpdateTitle()), "[ 新規アルバム ] （編集禁止）");
  doc.SetModifiedFlag(TRUE);
  AfxTestHook hook;
  // The document is modified, so only the reference mode can be the reason that no question
  // appears. TRUE tells the caller to go on.
  doc.m_referenceMode = 1;
  EXPECT_TRUE(doc.ConfirmSave());
  EXPECT_TRUE(hook.Shown().empty());  // reference mode never asks
  doc.m_referenceMode = 0;
  // The answer must be set before the call that shows the box. Cancel makes ConfirmSave return
  // FALSE, so the caller does not continue.
  hook.AnswerMessageBox(IDCANCEL);
  EXPECT_FALSE(doc.ConfirmSave());
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "新規アルバム への変更を保存しますか？");
}

}  // namespace
