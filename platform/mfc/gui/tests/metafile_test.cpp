// Metafiles: drawing recorded on a metafile DC and played into bitmaps, the
// bits that carry it, and the clipboard's metafile pictures.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 128, 0);

// A white bitmap on a memory DC to play pictures into.
struct Sheet {
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
  Sheet(int w, int h) {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bmp);
    // Pixels that a picture leaves alone must read as white, which the probes outside the shapes
    // rely on.
    dc.FillSolidRect(0, 0, w, h, kWhite);
  }
  // Members are destroyed in reverse order, bmp before dc, so the bitmap has to be selected out of
  // the DC here first.
  ~Sheet() { dc.SelectObject(old); }
  // The right and bottom edges are not counted, as usual for a CRect.
  int Count(const CRect& r, bool (*is)(COLORREF)) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += is(dc.GetPixel(x, y)) ? 1 : 0;
    return n;
  }
};

// The limit of 100 lets softened edges of black text count, while the colours of the shapes do
// not: even kGreen has a green part of 128.
bool Dark(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

// A red line along y = 5, a blue filled rectangle (20,10)-(40,30) with a
// green frame, and black text from (45,2).
HMETAFILE RecordShapes() {
  CMetaFileDC mf;
  if (!mf.Create()) return nullptr;
  CPen red(PS_SOLID, 1, kRed), green(PS_SOLID, 1, kGreen);
  CBrush blue(kBlue);
  CPen* oldPen = mf.SelectObject(&red);
  mf.MoveTo(2, 5);
  // LineTo leaves out its end point, so the line covers x = 2 to 17 and the pixel at 18 stays
  // white.
  mf.LineTo(18, 5);
  mf.SelectObject(&green);
  CBrush* oldBrush = mf.SelectObject(&blue);
  // The right and bottom edges are left out, which puts the far corner of the frame at (39,29).
  mf.Rectangle(20, 10, 40, 30);
  CFont font;
  font.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  CFont* oldFont = mf.SelectObject(&font);
  mf.SetBkMode(TRANSPARENT);
  mf.SetTextColor(RGB(0, 0, 0));
  mf.TextOut(45, 2, "WM", 2);
  // The font, brush and pen are local objects, so the old ones are selected back before these are
  // destroyed.
  mf.SelectObject(oldFont);
  mf.SelectObject(oldBrush);
  mf.SelectObject(oldPen);
  // The handle passes to the caller, who has to delete it.
  return mf.Close();
}

struct Probe {
  int x, y;
  COLORREF color;
  const char* what;
};
const Probe kShapeProbes[] = {
    {2, 5, kRed, "line start"},
    {17, 5, kRed, "line end"},
    {18, 5, kWhite, "line's last point is not drawn"},
    {10, 6, kWhite, "beside the line"},
    {20, 10, kGreen, "rectangle frame"},
    {30, 20, kBlue, "rectangle inside"},
    {39, 29, kGreen, "rectangle's far corner"},
    {40, 30, kWhite, "outside the rectangle"},
    {30, 35, kWhite, "below the rectangle"},
};

void ExpectShapes(Sheet& s, int dx = 0, int dy = 0) {
  for (const Probe& p : kShapeProbes) EXPECT_EQ(s.dc.GetPixel(p.x + dx, p.y + dy), p.color) << p.what;
  // Exact glyph pixels depend on the font found on the system, so only a minimum number of dark
  // pixels is asked for.
  EXPECT_GT(s.Count(CRect(45 + dx, 2 + dy, 90 + dx, 26 + dy), Dark), 20) << "text";
  EXPECT_EQ(s.Count(CRect(45 + dx, 30 + dy, 90 + dx, 40 + dy), Dark), 0) << "below the text";
}

std::vector<BYTE> BitsOf(HMETAFILE h) {
  // Called without a buffer, the function returns the size needed; 0 leaves the vector empty,
  // which callers take as failure.
  std::vector<BYTE> bits(::GetMetaFileBitsEx(h, 0, nullptr));
  if (!bits.empty()) ::GetMetaFileBitsEx(h, (UINT)bits.size(), bits.data());
  return bits;
}

}  // namespace

TEST(MetaFile, RecordedDrawingPlaysIntoABitmap) {
  HMETAFILE h = RecordShapes();
  ASSERT_NE(h, nullptr);
  Sheet s(100, 50);
  ASSERT_TRUE(s.dc.PlayMetaFile(h));
  ExpectShapes(s);

  // Played at an offset viewport origin the drawing moves with it.
  Sheet moved(120, 60);
  moved.dc.SetViewportOrg(7, 9);
  ASSERT_TRUE(moved.dc.PlayMetaFile(h));
  // GetPixel takes logical coordinates. With the origin still at (7,9), the shift would be added
  // twice and the line start would be looked up at (16,23) instead of (9,14).
  moved.dc.SetViewportOrg(0, 0);
  ExpectShapes(moved, 7, 9);
  EXPECT_TRUE(::DeleteMetaFile(h));
  EXPECT_FALSE(::DeleteMetaFile(h));
  EXPECT_FALSE(s.dc.PlayMetaFile(h));
}

TEST(MetaFile, PictureWindowTakesTheTargetsViewport) {
  // Drawn in a 1000 x 1000 window, the lower right quarter filled.
  CMetaFileDC mf;
  ASSERT_TRUE(mf.Create());
  // The mapping mode has to come first, because a window extent is ignored in MM_TEXT.
  mf.SetMapMode(MM_ANISOTROPIC);
  mf.SetWindowExt(1000, 1000);
  mf.FillSolidRect(500, 500, 500, 500, kBlue);
  HMETAFILE h = mf.Close();
  ASSERT_NE(h, nullptr);

  Sheet s(100, 80);
  s.dc.SetMapMode(MM_ANISOTROPIC);
  // The recorded window of 1000 x 1000 is stretched over this viewport, so the fill that starts at
  // (500,500) begins at pixel (50,40). The probes below lie on both sides of that corner.
  s.dc.SetViewportExt(100, 80);
  ASSERT_TRUE(s.dc.PlayMetaFile(h));
  s.dc.SetMapMode(MM_TEXT);
  EXPECT_EQ(s.dc.GetPixel(49, 39), kWhite);
  EXPECT_EQ(s.dc.GetPixel(51, 41), kBlue);
  EXPECT_EQ(s.dc.GetPixel(99, 79), kBlue);
  EXPECT_EQ(s.dc.GetPixel(51, 30), kWhite);
  ::DeleteMetaFile(h);
}

TEST(MetaFile, BitsAndCopiesKeepTheDrawing) {
  HMETAFILE h = RecordShapes();
  ASSERT_NE(h, nullptr);
  std::vector<BYTE> bits = BitsOf(h);
  ASSERT_FALSE(bits.empty());
  std::vector<BYTE> small(bits.size() - 1);
  // A buffer one byte too small yields 0 rather than a part of the data.
  EXPECT_EQ(::GetMetaFileBitsEx(h, (UINT)small.size(), small.data()), 0u);

  HMETAFILE copy = ::CopyMetaFile(h, nullptr);
  ASSERT_NE(copy, nullptr);
  ::DeleteMetaFile(h);  // the copy stands alone
  HMETAFILE back = ::SetMetaFileBitsEx((UINT)bits.size(), bits.data());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(BitsOf(back), bits);
  for (HMETAFILE m : {copy, back}) {
    Sheet s(100, 50);
    ASSERT_TRUE(s.dc.PlayMetaFile(m));
    ExpectShapes(s);
    ::DeleteMetaFile(m);
  }
}

TEST(MetaFile, BrokenBitsAreRefused) {
  HMETAFILE h = RecordShapes();
  ASSERT_NE(h, nullptr);
  const std::vector<BYTE> good = BitsOf(h);
  ::DeleteMetaFile(h);
  // The cases below cut at byte 24 and change bytes up to 26, so the block has to be long enough
  // for that.
  ASSERT_GT(good.size(), 40u);
  struct Case {
    const char* what;
    std::vector<BYTE> bits;
  };
  // Each edited case is a fresh copy of the good block with a single byte replaced, so a refusal
  // can be traced to that byte.
  auto edit = [&](size_t at, BYTE v) {
    std::vector<BYTE> b = good;
    b[at] = v;
    return b;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"header only", std::vector<BYTE>(good.begin(), good.begin() + 24)},
      {"cut short", std::vector<BYTE>(good.begin(), good.end() - 1)},
      {"wrong mark", edit(0, 'X')},
      {"unknown version", edit(4, 9)},
      {"unknown mapping mode", edit(8, 77)},
      {"zero window", edit(12, 0)},
      {"picture bytes damaged", edit(good.size() - 3, (BYTE)(good[good.size() - 3] ^ 0x5A))},
      {"picture header damaged", edit(26, (BYTE)(good[26] ^ 0xFF))},
  };
  // The window width is 1 in a drawing without a mapping mode: the case
  // above must really zero it.
  ASSERT_NE(good[12], 0);
  for (const Case& c : cases) {
    EXPECT_EQ(::SetMetaFileBitsEx((UINT)c.bits.size(), c.bits.empty() ? nullptr : c.bits.data()), nullptr) << c.what;
  }
  // Too large a block is refused from its header alone: the header states
  // the block's true size, and nothing after its page can be read.
  const size_t hugeSize = 64u * 1024 * 1024 + 25;
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  // The range is only reserved, with no access allowed. Reading past the page opened below would
  // crash the test, which proves that the refusal needs no more than the header.
  void* mem = mmap(nullptr, hugeSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  ASSERT_EQ(mprotect(mem, page, PROT_READ | PROT_WRITE), 0);
  BYTE* huge = static_cast<BYTE*>(mem);
  std::memcpy(huge, good.data(), 24);
  const size_t pictureSize = hugeSize - 24;
  // The size is written with its lowest byte first: 0x04000001 becomes 01 00 00 04 in bytes 20 to
  // 23.
  for (int i = 0; i < 4; ++i) huge[20 + i] = (BYTE)(pictureSize >> (8 * i));
  EXPECT_EQ(::SetMetaFileBitsEx((UINT)hugeSize, huge), nullptr) << "too large";
  munmap(mem, hugeSize);
}

TEST(MetaFile, ClipboardCarriesMetafilePictures) {
  HMETAFILE h = RecordShapes();
  ASSERT_NE(h, nullptr);
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  auto* mfp = static_cast<METAFILEPICT*>(::GlobalLock(block));
  *mfp = METAFILEPICT{MM_ANISOTROPIC, 2540, -1270, h};
  ::GlobalUnlock(block);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ASSERT_TRUE(::EmptyClipboard());
  // On success the clipboard owns the block and the metafile in it, so the test frees neither.
  EXPECT_EQ(::SetClipboardData(CF_METAFILEPICT, block), block);
  ::CloseClipboard();
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_METAFILEPICT));
  EXPECT_FALSE(::IsClipboardFormatAvailable(CF_DIB));

  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE got = ::GetClipboardData(CF_METAFILEPICT);
  ASSERT_NE(got, nullptr);
  METAFILEPICT back = *static_cast<const METAFILEPICT*>(::GlobalLock(got));
  ::GlobalUnlock(got);
  EXPECT_EQ(back.mm, MM_ANISOTROPIC);
  EXPECT_EQ(back.xExt, 2540);
  EXPECT_EQ(back.yExt, -1270);
  Sheet s(100, 50);
  // The metafile still belongs to the clipboard, so it is played before the clipboard is closed.
  ASSERT_TRUE(s.dc.PlayMetaFile(back.hMF));
  ExpectShapes(s);
  ::CloseClipboard();

  // A block another program put there under our type but that holds no
  // metafile is offered, yet nothing is handed out for it.
  for (QByteArray junk : {QByteArray("short"), QByteArray(12, '\0') + QByteArray("NXMF garbage that is not a picture")}) {
    auto* md = new QMimeData;
    md->setData(QStringLiteral("application/x-nxmetafilepict"), junk);
    // The clipboard takes ownership of md, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(md);
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_METAFILEPICT));
    ASSERT_TRUE(::OpenClipboard(nullptr));
    // Availability goes by the format name alone; the content is examined only when the data is
    // fetched, and that is where both blocks fail.
    EXPECT_EQ(::GetClipboardData(CF_METAFILEPICT), nullptr) << junk.constData();
    ::CloseClipboard();
  }
}
