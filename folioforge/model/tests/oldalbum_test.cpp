// Albums of the earlier generation: each version's layout read into pages,
// the conversion of items, and a table of truncated and crafted files that
// must end cleanly.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AlbumAppender.h"
#include "AlbumDoc.h"
#include "AlbumFile.h"
#include "AlbumState.h"
#include "DrawTextLayout.h"
#include "OldAlbum.h"
#include "PageList.h"

namespace fs = std::filesystem;

namespace {

typedef std::vector<unsigned char> Bytes;

// Writes old album files in the old program's layout.
struct OldWriter {
  explicit OldWriter(OldAlbumVersion v) : v(v) {}
  // Chooses which version-dependent fields are written. The version text in the header is passed
  // separately, so a test that wants a readable file must keep the two in step.
  OldAlbumVersion v;
  Bytes b;
  // The two 2.x layouts share extra fields in the header, pages, texts and item tails. OLD_V201
  // alone adds one more page string on top of them.
  bool v2() const { return v == OLD_V200 || v == OLD_V201; }
  // Appends bytes as they lie in memory, so the integers written through it take the byte order of
  // the machine running the test. Returning the writer lets records be chained in file order.
  OldWriter& raw(const void* p, size_t n) {
    b.insert(b.end(), (const unsigned char*)p, (const unsigned char*)p + n);
    return *this;
  }
  OldWriter& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  OldWriter& i16(int x) {
    int16_t v16 = (int16_t)x;
    return raw(&v16, 2);
  }
  OldWriter& i32(int x) {
    int32_t v32 = x;
    return raw(&v32, 4);
  }
  // A length below 255 takes one byte; otherwise a 255 marker is followed by a 16-bit length.
  // "title" becomes 05 and five characters, while 300 characters start with FF 2C 01.
  OldWriter& str(const std::string& s) {
    if (s.size() < 255) {
      b.push_back((unsigned char)s.size());
    } else {
      b.push_back(255);
      i16((int)s.size());
    }
    return raw(s.data(), s.size());
  }
  OldWriter& rect(int l, int t, int r, int btm) { return i32(l).i32(t).i32(r).i32(btm); }
  // The page count is written as given and not compared with the pages that follow, which lets
  // tests promise too many or a negative number. With a 13-character version text the header takes
  // 201 bytes in the 1.x layouts and 210 in the 2.x ones.
  OldWriter& header(const std::string& version, int pages, int editFlag = 1) {
    str(version).str("title").i32(0).i32(editFlag).zeros(16).i32(pages).zeros(8);
    if (v2()) zeros(4);
    zeros(8 + 64 + 60 + 2 + 8).str("").zeros(2);
    if (v2()) zeros(4).str("");
    return *this;
  }
  // Writes just the page's head. The caller must chain the promised number of items behind it, or
  // deliberately fewer to imitate a damaged file.
  OldWriter& page(int items) {
    i32(0).i16(items).i32(0).str("a").str("b");
    if (v2()) i32(0).str("c").i32(0);
    if (v == OLD_V201) str("d");
    return *this;
  }
  // The angle is in tenths of a degree, so 900 is a quarter turn. The 1.x layouts have no such
  // field and an angle passed for them is dropped.
  OldWriter& tail(int angle) {
    if (v2()) i16(angle).zeros(32);
    return *this;
  }
  // The inner rectangle, the visible part of the picture, goes before the outer frame. The colour,
  // the shape and the constant 2 come back in the reader's m_frameColor and m_flags.
  OldWriter& common(const std::string& file, int shape, const RECT& inner, const RECT& outer) {
    i32(0x0000FF).str("").str(file).i16(shape).i16(2).i16(0).zeros(8);
    return rect(inner.left, inner.top, inner.right, inner.bottom).rect(outer.left, outer.top, outer.right, outer.bottom);
  }
  // A plain photo item (type 7, the "any other" layout).
  OldWriter& photo(const std::string& file, RECT outer, RECT inner, int angle = 0, int type = 7) {
    i16(type);
    common(file, 1, inner, outer).str("");
    return tail(angle);
  }
  // With equal inner and outer rectangles nothing is cropped, so the trim comes out as zero.
  OldWriter& photo(const std::string& file, RECT outer) { return photo(file, outer, outer); }
  // The second rectangle is the frame; the first stays zero. From the height onward the bytes
  // follow LOGFONT: five 32-bit values, eight single bytes, the first being italic, and a 32-byte
  // face name, 60 bytes together.
  OldWriter& text(const std::string& t, RECT frame, int height) {
    i16(6).rect(0, 0, 0, 0).rect(frame.left, frame.top, frame.right, frame.bottom).str(t);
    if (v2()) str("");
    str("").str("").str("").i32(0x112233).i32(0xFFFFFF).i32(1);
    i32(height).i32(0).i32(0).i32(0).i32(700);
    unsigned char flags[8] = {1, 0, 0, 128, 0, 0, 0, 0};
    raw(flags, 8);
    char face[32] = {0};
    std::strcpy(face, "MS Mincho");
    raw(face, 32);
    if (v2()) zeros(4);
    return *this;
  }
  // Holds just a child count. The children follow as ordinary items with their own type numbers,
  // so groups can be nested by chaining further calls.
  OldWriter& group(int children) { return i16(4).i32(children); }
};

// Divided by 68.4 these give about 0.994, 2.003, 2.997 and 4.006 inches, which is why the tests
// compare with pixel / 68.4 and not with whole inches.
const RECT kOuter = {68, 137, 205, 274};  // 1, 2, 3, 4 inches at 68.4 dpi (truncated)

// Gives each test its own picture folder and an empty page list, and puts the global album state
// back afterwards, because reading an old album changes that state as well as the pages.
class OldAlbums : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files; the
    // removal below clears what an earlier process with the same id may have left.
    dir = fs::temp_directory_path() / ("ff_old_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "PICTURE");
    saved = GetAlbumState();
    // Starts from the direction the reader does not set, so that finding 1 after the first read
    // proves the reader changed it.
    GetAlbumState().paperDirection = 0;
    GetAlbumState().UpdatePaperSize();
  }
  void TearDown() override {
    GetAlbumState() = saved;
    fs::remove_all(dir);
  }
  fs::path Write(const Bytes& b, const char* name = "old.hlx") {
    fs::path p = dir / name;
    // The temporary stream is closed at the end of this statement, so the bytes have reached the
    // file before its path is handed to a reader.
    std::ofstream(p, std::ios::binary).write((const char*)b.data(), (std::streamsize)b.size());
    return p;
  }
  fs::path dir;
  AlbumState saved;
  AfxTestHook hook;
  // Empties the hook after copying, so a call returns the messages shown since the previous call
  // or clear.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (auto& r : hook.Shown()) out.push_back(r.text);
    hook.Clear();
    return out;
  }
  CPageListObject pages;
};

TEST_F(OldAlbums, EachVersionOpensWithPhotosAndTexts) {
  struct Case {
    OldAlbumVersion v;
    const char* tag;
  } cases[] = {{OLD_V100, "NorvixVer1.00"}, {OLD_V151, "NorvixVer1.51"}, {OLD_V200, "NorvixVer2.00"},
               {OLD_V201, "NorvixVer2.01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    OldWriter w(c.v);
    w.header(c.tag, 2, 0);
    w.page(2).photo("a.jpg", kOuter).text("現場", RECT{0, 0, 137, 68}, -24);
    w.page(1).photo("b.jpg", kOuter);
    fs::path p = Write(w.b);
    COldAlbumReader reader;
    // The same page list serves the four versions. The count of 2 checked below therefore also
    // shows that a read replaces the earlier pages instead of adding to them.
    ASSERT_EQ(reader.ReadOldAlbum(p.string().c_str(), pages), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(reader.m_editable);
    ASSERT_EQ(pages.GetCount(), 2);
    EXPECT_EQ(GetAlbumState().paperDirection, 1);
    CPageObject* page = pages.GetPage(0);
    EXPECT_EQ(page->GetColumns(), 1);
    EXPECT_EQ(page->GetRows(), 1);
    CCardObject* card = pages.GetCard(0, 0);
    ASSERT_EQ(card->GetCount(), 2);
    auto* photo = (CPictureObject*)card->GetObject(0);
    ASSERT_EQ(photo->GetType(), OBJ_PHOTO);
    EXPECT_NEAR(photo->m_pos.left, 68 / 68.4, 1e-9);
    EXPECT_NEAR(photo->m_pos.bottom, 274 / 68.4, 1e-9);
    EXPECT_EQ(photo->m_sourceFile, "a.jpg");
    // The stored path joins folder and name with a backslash. Where that is no path separator,
    // filename() returns both parts together, hence the folder in the expected value.
    EXPECT_EQ(fs::path(std::string(photo->m_path)).filename(), "PICTURE\\a.jpg");
    EXPECT_EQ(std::string(photo->m_path).rfind(dir.string(), 0), 0u);
    EXPECT_EQ(photo->m_flags, 1u + (2u << 4));  // rounded frame, weight 2
    EXPECT_EQ(photo->m_frameColor, 0x0000FFu);
    auto* text = (CCaptionObject*)card->GetObject(1);
    ASSERT_EQ(text->GetType(), OBJ_TEXT);
    EXPECT_EQ(text->m_text, "現場");
    // The negative height of -24 written above is turned into a positive size.
    EXPECT_EQ(text->m_format.size, 24);
    EXPECT_EQ(text->m_format.weight, 700u);
    EXPECT_EQ(text->m_format.italic, 1);
    EXPECT_STREQ(text->m_format.faceName, "MS Mincho");
    EXPECT_EQ(text->m_format.textColor, 0x112233u);
    EXPECT_EQ(text->m_format.background, 1);
    // The text takes its natural size, not the size of its old frame.
    CDCTextMetrics metrics;
    double tw = 0, th = 0;
    CTextLayout().CalcTextSize(metrics, text->m_text, &tw, &th, text->m_format);
    EXPECT_NEAR(text->m_pos.Width(), tw, 1e-9);
    EXPECT_NEAR(text->m_pos.Height(), th, 1e-9);
    // Guards the two checks above: if the natural width happened to match the old frame of about
    // 2.003 inches, they could not tell which of the two the reader had used.
    EXPECT_GT(std::abs(text->m_pos.Width() - 137 / 68.4), 0.05);
    EXPECT_EQ(pages.GetCard(1, 0)->GetCount(), 1);
  }
}

TEST_F(OldAlbums, ItemConversion) {
  OldWriter w(OLD_V201);
  w.header("NorvixVer2.01", 1);
  w.page(4);
  // Cropped by 6.84 px = 0.1 inch on the left of a 2-inch-wide frame: 5 %.
  RECT outer = {0, 0, 137, 137}, inner = {7, 0, 137, 137};
  w.photo("crop.jpg", outer, inner, 450);
  w.photo("quarter.jpg", kOuter, kOuter, 900);
  // The group is dissolved into its children. Four items on the page thus become six objects: two
  // photos, three from the group and the mark.
  w.group(3).photo("g1.jpg", kOuter).photo("g2.jpg", kOuter).photo("g3.jpg", kOuter);
  w.photo("mark.bmp", kOuter, kOuter, 0, 1).str("");  // a mark: its extra text after the tail
  fs::path p = Write(w.b);
  COldAlbumReader reader;
  ASSERT_EQ(reader.ReadOldAlbum(p.string().c_str(), pages), 1);
  EXPECT_TRUE(reader.m_editable);
  CCardObject* card = pages.GetCard(0, 0);
  ASSERT_EQ(card->GetCount(), 6);
  auto photo = [&](int i) { return (CPictureObject*)card->GetObject(i); };
  // The trim is a percentage of the outer frame's width, so the resolution cancels out: 7 / 137 *
  // 100 is about 5.11.
  EXPECT_NEAR(photo(0)->m_trim.left, 7 / 68.4 / (137 / 68.4) * 100, 1e-9);
  EXPECT_EQ(photo(0)->m_trim.right, 0);
  EXPECT_EQ(photo(0)->m_rotation, 450);
  // Quarter turns are kept as codes, not applied.
  EXPECT_EQ(photo(1)->m_rotation, 0);
  EXPECT_EQ(photo(1)->m_trim.left, 0);
  EXPECT_EQ(photo(2)->m_sourceFile, "g1.jpg");
  EXPECT_EQ(photo(4)->m_sourceFile, "g3.jpg");
  EXPECT_EQ(photo(5)->m_flags & CPictureObject::PATTERN, (DWORD)CPictureObject::PATTERN);
  // Numbers run on through the dissolved group without a gap, because objects are looked up by
  // number in drawing order.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(card->GetObject(i)->GetNumber(), i);
}

TEST_F(OldAlbums, RefusedFilesLeaveTheAlbumAlone) {
  // A page of a recognisable division is put in first, so the last checks can tell an untouched
  // album from one that was emptied or replaced.
  pages.AppendPage(2, 2);
  struct Case {
    // The version text must match exactly: a neighbouring version number, other letter case,
    // another format's tag and an empty text are refused alike.
    std::string tag;
  } cases[] = {{"NorvixVer1.50"}, {"norvixver2.01"}, {"HLX1"}, {""}};
  for (const Case& c : cases) {
    hook.Clear();
    OldWriter w(OLD_V100);
    w.header(c.tag, 1).page(0);
    COldAlbumReader reader;
    EXPECT_EQ(reader.ReadOldAlbum(Write(w.b).string().c_str(), pages), 0) << c.tag;
    EXPECT_EQ(Messages(), std::vector<std::string>{"旧バージョンのアルバムではありません。"});
  }
  hook.Clear();
  COldAlbumReader reader;
  EXPECT_EQ(reader.ReadOldAlbum((dir / "missing.hlx").string().c_str(), pages), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"アルバムを開けませんでした。"});
  ASSERT_EQ(pages.GetCount(), 1);
  EXPECT_EQ(pages.GetPage(0)->GetColumns(), 2);
}

TEST_F(OldAlbums, PhotoNamesStayInsideThePictureFolder) {
  struct Case {
    std::string name;
    // Tells whether the name is accepted, not whether the picture exists: the PICTURE folder stays
    // empty here. The last name holds a Shift-JIS character whose second byte equals a backslash,
    // so a search for separators must step by characters, not bytes.
    bool found;
  } cases[] = {{"a.jpg", true},        {"..\\secret.jpg", false}, {"../x.jpg", false}, {"C:\\x.jpg", false},
               {"sub\\x.jpg", false},  {"..", false},             {"", false},         {"\x83\x5c.jpg", true}};
  OldWriter w(OLD_V151);
  w.header("NorvixVer1.51", 1).page((int)std::size(cases));
  for (const Case& c : cases) w.photo(c.name, kOuter);
  COldAlbumReader reader;
  ASSERT_EQ(reader.ReadOldAlbum(Write(w.b).string().c_str(), pages), 1);
  CCardObject* card = pages.GetCard(0, 0);
  ASSERT_EQ(card->GetCount(), (int)std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto* p = (CPictureObject*)card->GetObject((int)i);
    // A refused name leaves the path empty, yet the photo stays on the card and m_sourceFile keeps
    // the name as it was in the file.
    EXPECT_EQ(!p->m_path.IsEmpty(), cases[i].found) << cases[i].name;
    EXPECT_EQ(p->m_sourceFile, cases[i].name.c_str());
  }
}

TEST_F(OldAlbums, TruncatedAndCraftedFilesEndCleanly) {
  // A good two-page album: every truncation of it must parse without
  // reading past its end, keeping only whole items.
  OldWriter good(OLD_V200);
  // Two items on the first page and one inside a group on the second make three in total, the
  // upper limit checked for each cut.
  good.header("NorvixVer2.00", 2).page(2).photo("a.jpg", kOuter).text("t", kOuter, 12).page(1).group(1).photo(
      "b.jpg", kOuter);
  // Stops one byte short of the full length, so each cut really lacks something. The version text
  // fills the first 14 bytes, one for its length and 13 characters, and a cut inside it makes
  // Parse fail.
  for (size_t n = 0; n < good.b.size(); ++n) {
    Bytes cut(good.b.begin(), good.b.begin() + (long)n);
    COldAlbumReader reader;
    if (!reader.Parse(cut)) continue;  // the version text itself was cut
    // Holds even where a cut falls exactly between two items or pages, since the counts already
    // read promise more data.
    EXPECT_TRUE(reader.m_truncated) << n;
    size_t items = 0;
    for (auto& pg : reader.m_pages) items += pg.items.size();
    EXPECT_LE(items, 3u) << n;
  }
  // The counter-check: the complete file must not be reported as truncated, or the loop above
  // would prove nothing.
  COldAlbumReader whole;
  ASSERT_TRUE(whole.Parse(good.b));
  EXPECT_FALSE(whole.m_truncated);
  ASSERT_EQ(whole.m_pages.size(), 2u);

  // Whole items before the damage are kept, but a group lacking children is dropped with those it
  // had: 30000 promised items with one photo give 1, a billion promised children with one photo
  // give 0. The last two cases end in a string claiming more bytes than remain, first in the
  // one-byte length form, then in the 16-bit form.
  struct Case {
    const char* what;
    std::function<void(OldWriter&)> build;
    size_t pages, items;
  } cases[] = {
      {"page count far beyond the data", [](OldWriter& w) { w.header("NorvixVer1.00", 0x7FFFFFFF).page(1).photo("a", kOuter); }, 1, 1},
      {"negative page count", [](OldWriter& w) { w.header("NorvixVer1.00", -5).page(1).photo("a", kOuter); }, 0, 0},
      {"item count beyond the data", [](OldWriter& w) { w.header("NorvixVer1.00", 1).page(30000).photo("a", kOuter); }, 1, 1},
      {"group of a billion children", [](OldWriter& w) { w.header("NorvixVer1.00", 1).page(1).group(1000000000).photo("a", kOuter); }, 1, 0},
      {"negative child count", [](OldWriter& w) { w.header("NorvixVer1.00", 1).page(1).group(-1); }, 1, 0},
      {"groups nested past any album", [](OldWriter& w) {
         w.header("NorvixVer1.00", 1).page(1);
         // Each group takes 6 bytes, so a file of about 30 KB asks for 5000 levels of nesting. The
         // reader has to give up on the depth, and the photo at the bottom is not kept.
         for (int i = 0; i < 5000; ++i) w.group(1);
         w.photo("deep", kOuter);
       }, 1, 0},
      {"string length past the end", [](OldWriter& w) { w.header("NorvixVer1.00", 1).page(1).i16(7).i32(0).b.push_back(200); }, 1, 0},
      {"long string length past the end", [](OldWriter& w) { w.header("NorvixVer1.00", 1).page(1).i16(7).i32(0).i16(-1).i16(-1); }, 1, 0},
  };
  for (const Case& c : cases) {
    OldWriter w(OLD_V100);
    c.build(w);
    COldAlbumReader reader;
    // Damage behind a readable version text is not a failure of Parse; it shows in what was kept.
    ASSERT_TRUE(reader.Parse(w.b)) << c.what;
    EXPECT_EQ(reader.m_pages.size(), c.pages) << c.what;
    size_t items = 0;
    for (auto& pg : reader.m_pages) items += pg.items.size();
    EXPECT_EQ(items, c.items) << c.what;
    // The pages build without trouble.
    CPageListObject list;
    reader.BuildPages(list);
    EXPECT_EQ(list.GetCount(), (int)c.pages) << c.what;
  }
}

// ---- appending album files ----

class AlbumAppend : public OldAlbums {
 protected:
  // The page at index i gets the running number firstColumns + i, coded in its division. Number 6
  // gives 1 + 5 % 5 = 1 column and 1 + 5 / 5 = 2 rows.
  fs::path Album(const char* name, int count, int direction, int firstColumns) {
    CPageListObject list;
    // Each page is told apart by its division (1 x 1, 2 x 1, ... 5 x 1, 1 x 2 ...).
    for (int i = 0; i < count; ++i) list.AppendPage(1 + (firstColumns + i - 1) % 5, 1 + (firstColumns + i - 1) / 5);
    fs::path p = dir / name;
    // EXPECT is needed here because a fatal ASSERT returns without a value, which a function
    // returning a path does not allow.
    EXPECT_TRUE(WriteAlbumPages(p.string().c_str(), list, 0, count, 0, direction, 0));
    return p;
  }
  static std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Reverses the coding used by Album: 1 column and 2 rows give 1 + 5 * 1 = 6. A file that cannot
  // be read gives an empty list, which fails the comparison in the caller.
  std::vector<int> Columns(const fs::path& p) {
    CAlbumInfoObject info;
    std::vector<int> out;
    CQVDoc doc;
    if (!ReadAlbumFile(&doc, p.string().c_str(), TRUE)) return out;
    for (int i = 0; i < doc.Pages().GetCount(); ++i) {
      CPageObject* p = doc.Pages().GetPage(i);
      out.push_back(p->GetColumns() + 5 * (p->GetRows() - 1));
    }
    return out;
  }
};

TEST_F(AlbumAppend, AppendsPagesBehindTheTarget) {
  // The target gets numbers 1 to 5 and the source 6 to 8, so the merged list shows lost, repeated
  // or misplaced pages at once.
  fs::path target = Album("t.hlx", 5, 1, 1), source = Album("s.hlx", 3, 1, 6);
  CAlbumAppender app;
  ASSERT_EQ(app.AppendAlbumFile(target.string().c_str(), source.string().c_str()), 1);
  AlbumSummary s;
  ASSERT_EQ(app.ReadAlbumSummary(target.string().c_str(), s), 1);
  EXPECT_EQ(s.status, 7);
  EXPECT_EQ(s.pageCount, 8);
  EXPECT_EQ(Columns(target), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // No backup is left behind.
  for (auto& e : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_NE(e.path().filename().string().rfind("ALB", 0), 0u) << e.path();
}

TEST_F(AlbumAppend, RefusalsLeaveBothFilesAlone) {
  fs::path portrait = Album("p.hlx", 2, 1, 1), landscape = Album("l.hlx", 2, 0, 1);
  fs::path bad = Write(Bytes{'X', 'L', 'X', '1', 1, 0, 0, 0}, "bad.hlx");
  std::string before = Contents(portrait);
  CAlbumAppender app;
  // Three grounds for refusal in turn: another paper direction, a source that is no album, and a
  // source that does not exist.
  EXPECT_EQ(app.AppendAlbumFile(portrait.string().c_str(), landscape.string().c_str()), 0);
  EXPECT_EQ(app.AppendAlbumFile(portrait.string().c_str(), bad.string().c_str()), 0);
  EXPECT_EQ(app.AppendAlbumFile(portrait.string().c_str(), (dir / "none.hlx").string().c_str()), 0);
  EXPECT_EQ(Contents(portrait), before);
}

TEST_F(AlbumAppend, PageTotalBeyondTheFileIsRefusedNotCut) {
  fs::path target = Album("t.hlx", 2, 1, 1), source = Album("s.hlx", 1, 1, 1);
  // A header that claims 32767 pages: the sum would need 17 bits.
  std::string bytes = Contents(target);
  uint32_t big = ALBUM_MAX_PAGES;
  // Overwrites the 32-bit page count at byte 20 of the header. The source's single page would then
  // take the total past ALBUM_MAX_PAGES.
  std::memcpy(&bytes[20], &big, 4);
  std::ofstream(target, std::ios::binary) << bytes;
  CAlbumAppender app;
  EXPECT_EQ(app.AppendAlbumFile(target.string().c_str(), source.string().c_str()), 0);
  // Compared with the altered bytes, not the album first written: a refusal must not repair or
  // shorten the target either.
  EXPECT_EQ(Contents(target), bytes);
}

TEST_F(AlbumAppend, FailedAppendRestoresTheTarget) {
  fs::path target = Album("t.hlx", 2, 1, 1), source = Album("s.hlx", 1, 1, 1);
  std::string before = Contents(target);
  // The target cannot be opened for writing while another holds it
  // exclusively: the append fails and the target stays.
  CFile holder;
  // The hold has to last through the append and is given up before the contents are compared.
  ASSERT_TRUE(holder.Open(target.string().c_str(), CFile::modeRead | CFile::shareExclusive));
  CAlbumAppender app;
  EXPECT_EQ(app.AppendAlbumFile(target.string().c_str(), source.string().c_str()), 0);
  holder.Close();
  EXPECT_EQ(Contents(target), before);
}

// The merged album replaces the target only when whole: a merge killed at
// any moment leaves the target with its own pages or with the source's
// behind them, never a header that promises pages the file does not hold.
TEST_F(AlbumAppend, AKilledMergeLeavesTheOldOrTheMergedAlbum) {
  fs::path target = Album("t.hlx", 12, 1, 1), source = dir / "s.hlx";
  {
    // A source large enough that writing it takes a while: 6 pages of 25
    // cards of 40 lines.
    CPageListObject list;
    for (int i = 0; i < 6; ++i) {
      list.AppendPage(5, 5);
      for (int c = 0; c < 25; ++c)
        for (int o = 0; o < 40; ++o) list.GetCard(i, c)->AddObject(new CDrawObject(0));
    }
    ASSERT_TRUE(WriteAlbumPages(source.string().c_str(), list, 0, 6, 0, 1, 0));
  }
  auto backups = [] {
    int n = 0;
    for (auto& e : fs::directory_iterator(fs::temp_directory_path())) {
      std::string name = e.path().filename().string();
      // The length test comes before the subtraction, which would wrap around for a name of just
      // "ALB" and make compare throw.
      n += name.rfind("ALB", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".TMP") == 0;
    }
    return n;
  };
  // Other programs may have files of this pattern in the shared temporary folder, so the test
  // compares counts instead of expecting none.
  const int backupsBefore = backups();
  CAlbumAppender app;
  const std::string base = Contents(target);
  // A fixed seed repeats the same delays in each run, although the point a merge has reached at
  // the kill still depends on scheduling.
  std::srand(46);
  int torn = 0;
  for (int k = 0; k < 15; ++k) {
    std::ofstream(target, std::ios::binary) << base;
    pid_t pid = fork();
    if (pid == 0) {
      // The child must not leave this loop, or it would run on into the test's remaining checks
      // and clean-up. Merging repeatedly keeps it busy until the kill, and the target grows from
      // 12 to 18, 24 and more pages.
      for (;;) app.AppendAlbumFile(target.string().c_str(), source.string().c_str());
    }
    // Waits between 1 and about 31 milliseconds, so the kills fall at different stages of a merge.
    usleep(1000 + std::rand() % 30000);
    // SIGKILL cannot be caught, so no destructor or clean-up code runs in the child. The wait that
    // follows makes sure it is gone before the target is read.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    AlbumSummary s;
    ASSERT_EQ(app.ReadAlbumSummary(target.string().c_str(), s), 1);
    // A new hook for each round, so a message counts against the round in which it was shown.
    AfxTestHook hook;
    CQVDoc doc;
    // A round is torn if the album cannot be read, holds another number of pages than its header
    // states, has a total other than 12 plus a multiple of 6, or causes a message.
    if (!ReadAlbumFile(&doc, target.string().c_str(), TRUE) || doc.Pages().GetCount() != s.pageCount ||
        (s.pageCount - 12) % 6 != 0 || !hook.Shown().empty())
      ++torn;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backups(), backupsBefore);
  // What the kills left beside the album goes with the next merge.
  ASSERT_EQ(app.AppendAlbumFile(target.string().c_str(), source.string().c_str()), 1);
  int others = 0;
  std::string names;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // Matches names made of a dot, the target's name and a tilde, the form of the work files a
    // killed merge can leave in the album's folder.
    if (name.size() > 1 && name[0] == '.' && name.find("t.hlx~") == 1) ++others, names += name + " ";
  }
  EXPECT_EQ(others, 0) << names;
}

}  // namespace
