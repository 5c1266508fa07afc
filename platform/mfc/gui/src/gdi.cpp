// Drawing: GDI objects and device contexts over QPainter. Every DC paints
// into an image (a window's surface or a bitmap), so raster operations
// (XOR, NOT) and pixel reads work as on a Windows display.
#include "internal.h"
#include <afxdocview_.h>

#include <QtGui/QBitmap>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QPainterPath>
#include <QtGui/QPicture>
#include <QtGui/QPixmap>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

using namespace afxq;

// ---------------------------------------------------------------------------
// GDI objects

namespace {

// The drawing kinds reuse the OBJ_ constants, so GetObjectType can hand a kind back as it stands.
// Icons and cursors have no such constant here; they share the value 100, which GetObjectType
// turns into 0.
enum ObjKind { kPen = OBJ_PEN, kBrush = OBJ_BRUSH, kFont = OBJ_FONT, kBitmap = OBJ_BITMAP, kPal = OBJ_PAL, kRgn = OBJ_REGION, kIcon = 100 };

// One record for whatever a GDI handle can name. The handle is the record's address, and kind says
// which of the fields count; the others keep their defaults. Cursors are kIcon records, and
// pattern brushes keep their pixels in image, with bpp telling whether the pattern is monochrome.
struct GdiObj {
  int kind = 0;
  // A stock object outlives its users: DeleteObject reports success for it and leaves it alone.
  // Set for the objects of GetStockObject, for the cached system icons and cursors, and through
  // MarkStockObject.
  bool stock = false;
  LOGPEN pen = {};
  DWORD penStyleEx = 0;  // full ExtCreatePen style (end caps, joins)
  LOGBRUSH brush = {};
  HBITMAP pattern = nullptr;
  LOGFONT font = {};
  // The font's Qt form, made on first use (a font does not change once made).
  std::shared_ptr<const QFont> qfont;
  QImage image;          // bitmaps (RGB32) and icons (ARGB32)
  // The pixels lie in image as 32-bit values whatever this says. It decides how GetBitmapBits and
  // SetBitmapBits lay out their rows, and a value of 1 makes Blit and MakeBrush treat the picture
  // as monochrome.
  int bpp = 32;          // bits per pixel the bitmap reports
  // DIB sections: the caller's view of the pixels, kept in step with image.
  bool dib = false;
  // CreateDIBSection hands the address of this storage to the program, so it must keep its length
  // for the life of the object. Resizing it could move the bytes and leave the program's pointer
  // dangling.
  std::vector<BYTE> dibBits;
  std::vector<BYTE> dibInfo;  // BITMAPINFOHEADER + colours
  // A note kept for the program by SetBitmapDimension and returned by GetBitmapDimension. Drawing
  // does not look at it.
  SIZE dimension = {0, 0};
  std::vector<PALETTEENTRY> pal;
  QRegion rgn;
  // Stays -1 for icons and for cursors read from resources, whose look is in image. LoadCursor
  // sets it for the system cursors, and GetIconInfo calls a record an icon when it is negative.
  int cursorShape = -1;  // cursors: a Qt::CursorShape
};

// The records whose handles are valid now. Being a local static, the set is made at the first
// call, so it also exists for handles made while other globals are still being set up. Callers
// hold g_objMutex while they use it.
std::set<GdiObj*>& Objects() {
  static std::set<GdiObj*> s;
  return s;
}
// Guards the set of live objects and the Qt font that FontFromHandle stores in a record. It is not
// recursive, and Obj and NewObj take it themselves, so code that holds it must not call either of
// them.
std::mutex g_objMutex;

// Looks the address up in the set before anything is read through it, so a null, deleted or
// foreign handle gives null instead of a read of freed memory. The lock ends with the call:
// whoever uses the result must make sure that no other thread deletes the object meanwhile.
GdiObj* Obj(HGDIOBJ h) {
  auto* o = static_cast<GdiObj*>(h);
  std::lock_guard<std::mutex> lock(g_objMutex);
  return h && Objects().count(o) ? o : nullptr;
}
// The same lookup with the kind checked as well. A brush passed where a font is expected comes
// back as null, and the caller takes its usual path for a bad handle.
GdiObj* Obj(HGDIOBJ h, int kind) {
  GdiObj* o = Obj(h);
  return o && o->kind == kind ? o : nullptr;
}
// The record is registered with its kind set and the other fields at their defaults; the caller
// fills those in before it gives the handle away. It lives until DeleteObject removes it.
GdiObj* NewObj(int kind) {
  auto* o = new GdiObj;
  o->kind = kind;
  std::lock_guard<std::mutex> lock(g_objMutex);
  Objects().insert(o);
  return o;
}

// Bytes in one DIB row, rounded up to a multiple of four. A row of 5 pixels at 24 bits is 120
// bits: (120 + 31) / 32 = 4 units of four bytes, so 16 bytes, of which 15 are used.
int DibStride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// A DIB section exists twice, as the program's bytes and as the image the painter uses.
// SyncFromDib must run before the image is read, or what the program wrote through its pointer is
// missed; SyncToDib must run after the image was drawn on, or the drawing does not show in those
// bytes and the next SyncFromDib undoes it.
void SyncFromDib(GdiObj* o);
void SyncToDib(GdiObj* o);

}  // namespace

// ---------------------------------------------------------------------------
// Fonts

namespace afxq {

// Chooses an installed family for a Windows face name. Substitutes are picked by spelling only,
// after trimming and folding the name; a name that is not listed goes on to Qt, which does its own
// matching. No name at all gives the proportional gothic face.
QString MapFaceName(const char* face) {
  if (!face || !*face) return QStringLiteral("IPAPGothic");
  QString f = Q(face).trimmed();
  // A vertical-writing face ("@" in front) draws with its horizontal twin;
  // the escapement of the font turns it.
  if (f.startsWith('@')) f.remove(0, 1);
  // A face of nothing but "@" or blanks is empty by now and is treated like a missing name.
  if (f.isEmpty()) return QStringLiteral("IPAPGothic");
  // Full-width names of the standard Japanese fonts.
  QString norm = f;
  // The full-width M, S, P and space become their ASCII forms, so both spellings of a name meet
  // the same comparison below. simplified then trims the ends and reduces runs of blanks to one.
  norm.replace(QChar(0xFF2D), 'M').replace(QChar(0xFF33), 'S').replace(QChar(0x3000), ' ').replace(QChar(0xFF30), 'P');
  norm = norm.simplified();
  // Proportional and fixed-pitch faces go to separate families. Text lined up in columns with
  // blanks depends on the fixed one, so the two groups must not be merged.
  if (norm == u8"MS Pゴシック" || norm == u8"MS UI Gothic" || norm == "MS PGothic") return QStringLiteral("IPAPGothic");
  if (norm == u8"MS ゴシック" || norm == "MS Gothic") return QStringLiteral("IPAGothic");
  if (norm == u8"MS P明朝" || norm == "MS PMincho") return QStringLiteral("IPAPMincho");
  if (norm == u8"MS 明朝" || norm == "MS Mincho") return QStringLiteral("IPAMincho");
  if (norm == "MS Sans Serif" || norm == "MS Shell Dlg" || norm == "MS Shell Dlg 2" || norm == "Tahoma" ||
      norm == "Arial" || norm == "System")
    return QStringLiteral("DejaVu Sans");
  if (norm == "Courier New" || norm == "Courier" || norm == "Terminal" || norm == "FixedSys") return QStringLiteral("DejaVu Sans Mono");
  if (norm == "Times New Roman") return QStringLiteral("DejaVu Serif");
  // Returns the name as the font gave it, without the "@" but with its full-width letters, since
  // the folded form served only for the comparisons above.
  return f;
}

// Builds the Qt font for a LOGFONT: the face through MapFaceName, then smoothing, size, weight,
// style and stretch. The escapement is not applied here; RunOf reads it from the font's record
// when text is drawn.
QFont FontFromLogFont(const LOGFONT& lf) {
  QFont f(MapFaceName(lf.lfFaceName));
  // At the standard scale the dialog sizes are drawn without smoothing, as
  // the Windows fonts draw them from their own bitmaps. At a larger scale
  // (a device pixel ratio above 1) those sizes have no bitmaps and are
  // smoothed, and so is a font that asks for it; one that asks for none keeps
  // its hard edges.
  const bool scaled = qGuiApp && qGuiApp->devicePixelRatio() > 1.0;
  const bool smooth = lf.lfQuality == ANTIALIASED_QUALITY || (scaled && lf.lfQuality != NONANTIALIASED_QUALITY);
  f.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
  // Unhinted: drawn without smoothing, the hinter of the IPA fonts that
  // stand in for the Windows ones squeezes small marks to nothing at the
  // dialog sizes (the period of "IMG_0001.JPG" at 12 pixels).
  f.setHintingPreference(QFont::PreferNoHinting);
  // Heights beyond what any screen or page shows are held at that size.
  const int kLargest = 1 << 15;
  // Holding the height in this range also keeps the negation below within an int: a height of
  // -2147483648 becomes -32768 and then a size of 32768.
  int h = std::max(-kLargest, std::min(kLargest, (int)lf.lfHeight));
  // A height of 0 asks for the default size, taken here as a character height of 12 pixels.
  if (h == 0) h = -12;
  if (h < 0) {
    f.setPixelSize(-h);
  } else {
    // Positive height: the cell height (ascent + descent).
    f.setPixelSize(h);
    QFontMetrics fm(f);
    // The first size was a trial to learn how tall the cell comes out; the size is then scaled by
    // the ratio. Asked for 16 where the trial cell is 20 high, it becomes 16 * 16 / 20 = 12.8,
    // rounded to 13. The lower bound of 1 keeps a tiny request from asking Qt for size 0.
    if (fm.height() > 0 && fm.height() != h) f.setPixelSize(std::max(1, (int)std::lround((double)h * h / fm.height())));
  }
  // A weight of 0 means that the font does not care, and Qt's default stays. From 700 up the face
  // is bold, from 600 demi-bold, and below that normal, so light weights are drawn as normal.
  if (lf.lfWeight) f.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : lf.lfWeight >= FW_SEMIBOLD ? QFont::DemiBold : QFont::Normal);
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfWidth > 0) {
    QFontMetrics fm(f);
    int avg = fm.averageCharWidth();
    // lfWidth asks for an average character width, which Qt takes as a percentage of the natural
    // one: 9 wanted where the face has 6 gives 150. The product is formed in 64 bits and held to
    // 1..4000, so that a huge width neither overflows nor leaves the range Qt accepts.
    if (avg > 0) f.setStretch((int)std::max<long long>(1, std::min<long long>(4000, (long long)lf.lfWidth * 100 / avg)));
  }
  return f;
}

static LOGFONT DefaultLogFont(int height, const char* face) {
  LOGFONT lf = {};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  // The structure starts as zeros and at most LF_FACESIZE - 1 bytes are copied, so the name ends
  // in a zero even when it is cut.
  strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// The Qt font for a handle, out of the record's cache when it has one. A null, deleted or non-font
// handle gives the default face at 12 pixels, so text can be measured and drawn whatever was
// selected.
QFont FontFromHandle(HFONT h) {
  GdiObj* o = Obj(h, kFont);
  if (!o) return FontFromLogFont(DefaultLogFont(-12, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e"));
  // Every text call asks for the DC's font: it is made once per font.
  {
    std::lock_guard<std::mutex> lock(g_objMutex);
    if (o->qfont) return *o->qfont;
  }
  // The font is built without the lock, because building it can be slow and the lock is the one
  // that handle lookups wait for. Two threads may both build it for the same record; they differ
  // in nothing but the time spent.
  auto made = std::make_shared<const QFont>(FontFromLogFont(o->font));
  std::lock_guard<std::mutex> lock(g_objMutex);
  // Whoever stores first wins, and the other thread drops its own copy. The font is returned from
  // the record under the lock, since DeleteObject may remove the record afterwards.
  if (!o->qfont) o->qfont = made;
  return *o->qfont;
}

// The size of one dialog unit cell for a font: baseX is the average letter width and baseY the
// line height, both in pixels.
void DialogBaseUnits(const QFont& f, int& baseX, int& baseY) {
  QFontMetrics fm(f);
  // Average width of the alphabet, as Windows computes dialog base units.
  int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // A rounded division by 52 letters, done in two steps. A width of 312 gives 312 / 26 = 12, (12 +
  // 1) / 2 = 6; a width of 340, an average of 6.5, gives 13 and then 7.
  baseX = (w / 26 + 1) / 2;
  baseY = fm.height();
  // Metrics of zero would collapse a dialog's layout to nothing, so a cell of 6 by 12 stands in
  // for them.
  if (baseX <= 0) baseX = 6;
  if (baseY <= 0) baseY = 12;
}

}  // namespace afxq

// ---------------------------------------------------------------------------
// Stock objects

namespace {
// One slot for each stock number below 20, filled by GetStockObject when the number is first asked
// for. Numbers that MakeStock does not know stay null.
HGDIOBJ g_stock[20] = {};

// Makes the object for one stock number and marks it stock, which keeps DeleteObject from freeing
// a handle that other callers share. An unknown number gives null and makes nothing.
HGDIOBJ MakeStock(int i) {
  GdiObj* o = nullptr;
  switch (i) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH: {
      static const COLORREF c[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
      o = NewObj(kBrush);
      o->brush.lbStyle = BS_SOLID;
      // The brush's number serves as the index: WHITE_BRUSH is 0 and BLACK_BRUSH is 4, and the
      // table is in that order.
      o->brush.lbColor = c[i];
      break;
    }
    case NULL_BRUSH:
    case DC_BRUSH:
      o = NewObj(kBrush);
      // The null brush carries a colour too, but MakeBrush stops at its style and paints nothing.
      // The DC brush is a plain white one.
      o->brush.lbStyle = i == NULL_BRUSH ? BS_NULL : BS_SOLID;
      o->brush.lbColor = RGB(255, 255, 255);
      break;
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN: case DC_PEN:
      o = NewObj(kPen);
      // The width stays 0, which MakePen turns into a line one device pixel wide at any scale.
      o->pen.lopnStyle = i == NULL_PEN ? PS_NULL : PS_SOLID;
      o->pen.lopnColor = i == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
      break;
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case SYSTEM_FIXED_FONT:
      o = NewObj(kFont);
      o->font = DefaultLogFont(-12, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");
      break;
    case ANSI_VAR_FONT: case SYSTEM_FONT: case DEVICE_DEFAULT_FONT: case DEFAULT_GUI_FONT:
      o = NewObj(kFont);
      // The system font is the larger one, 16 pixels against 12. It is also the font a new DC
      // starts with.
      o->font = DefaultLogFont(i == SYSTEM_FONT ? -16 : -12, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e");
      break;
    case DEFAULT_PALETTE:
      o = NewObj(kPal);
      for (int k = 0; k < 20; ++k) {
        // The order of the entries matters: GetSystemPaletteEntries puts the first ten at the
        // start of the system palette and the last ten at its end.
        static const BYTE sys[20][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
                                        {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
                                        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
                                        {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        o->pal.push_back(PALETTEENTRY{sys[k][0], sys[k][1], sys[k][2], 0});
      }
      break;
    default:
      return nullptr;
  }
  o->stock = true;
  return o;
}
HBITMAP g_stockBitmap = nullptr;  // the 1x1 monochrome bitmap of a new memory DC
// Stands in wherever a memory DC has no bitmap of its own, so it has a single pixel and is shared.
// Its depth of 1 makes Blit treat such a DC as monochrome until a real bitmap is selected.
HBITMAP StockBitmap() {
  if (!g_stockBitmap) {
    GdiObj* o = NewObj(kBitmap);
    o->image = QImage(1, 1, QImage::Format_RGB32);
    o->image.fill(Qt::black);
    o->bpp = 1;
    o->stock = true;
    g_stockBitmap = (HBITMAP)o;
  }
  return g_stockBitmap;
}
}  // namespace

// The range check protects the array. After the first call for a number the same handle comes back
// each time, so stock handles can be compared with each other.
HGDIOBJ GetStockObject(int i) {
  if (i < 0 || i >= 20) return nullptr;
  if (!g_stock[i]) g_stock[i] = MakeStock(i);
  return g_stock[i];
}

namespace afxq {
HFONT DefaultGuiFont() { return (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

// A program's first window waits for work that needs none of it: Qt's font
// list (the font configuration read, every installed face listed) and the
// faces its text is drawn with found and opened, which takes longer than
// making the window; the black screen image of its first display DC; and
// the program's icon set read from its files. The thread below does these
// while the program's main thread reads its settings and opens its
// database. Each is shared by the threads and guarded, so a main thread
// that gets there first waits for the same work rather than doing it twice.
// The faces asked for are the dialog face and the toolkit's own, each with
// Japanese and Latin text.
namespace {
// Set from StartFontWarmUp until FinishFontWarmUp, and so also the sign that the thread was
// started already.
QThread* g_fontWarmUp = nullptr;
}
// Starts the background loading once, and not at all before a Qt application exists. Fonts, screen
// size and icon file names are collected here, on the caller's thread, and passed to the worker by
// value, so the worker reads neither GDI handles nor application settings.
void StartFontWarmUp() {
  if (g_fontWarmUp || !qGuiApp) return;
  const QFont dialog = FontFromHandle(DefaultGuiFont());
  const QFont toolkit = QGuiApplication::font();
  // The same size CreateDC asks for. If the two expressions differed, BlankScreenImage would hold
  // the wrong size and fill a new image at the first display DC.
  const QSize screen(std::max(GetSystemMetrics(SM_CXSCREEN), 1), std::max(GetSystemMetrics(SM_CYSCREEN), 1));
  const ProgramIcons icons = ProgramIconFiles();
  g_fontWarmUp = QThread::create([dialog, toolkit, screen, icons] {
    BlankScreenImage(screen);
    const QString text = QString::fromUtf8(u8"写真管理 工事 Aa1");
    // The width is thrown away: asking for it makes Qt find and open the faces that the text
    // needs.
    for (const QFont& f : {dialog, toolkit}) QFontMetrics(f).horizontalAdvance(text);
    ProgramIconImages(icons);
  });
  g_fontWarmUp->start();
  // A program that ends from inside its start still lets the thread finish
  // before the font list goes.
  std::atexit(FinishFontWarmUp);
}
// Waits for the worker and frees it. The wait must come first, since Qt ends the program when a
// running thread object is destroyed. It may be called early and again at exit, because the second
// call finds the pointer null.
void FinishFontWarmUp() {
  if (!g_fontWarmUp) return;
  g_fontWarmUp->wait();
  delete g_fontWarmUp;
  g_fontWarmUp = nullptr;
}
}

// The full style starts out equal to the plain one. Without PS_GEOMETRIC in it, MakePen gives the
// line flat caps; ExtCreatePen replaces it afterwards to carry caps and joins.
HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
  GdiObj* o = NewObj(kPen);
  o->pen.lopnStyle = (UINT)iStyle;
  o->pen.lopnWidth.x = cWidth;
  o->pen.lopnColor = color;
  o->penStyleEx = (DWORD)iStyle;
  return (HPEN)o;
}
HPEN CreatePenIndirect(const LOGPEN* p) { return p ? CreatePen((int)p->lopnStyle, p->lopnWidth.x, p->lopnColor) : nullptr; }
// Makes a plain pen from the base style and then stores the whole style word for MakePen. From the
// brush only the colour is taken, and the array of custom dash lengths is not used, so a
// PS_USERSTYLE pen is drawn solid.
HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD, const DWORD*) {
  HPEN h = CreatePen((int)(iPenStyle & PS_STYLE_MASK), (int)cWidth, plbrush ? plbrush->lbColor : 0);
  if (GdiObj* o = Obj(h)) o->penStyleEx = iPenStyle;
  return h;
}
HBRUSH CreateSolidBrush(COLORREF color) {
  GdiObj* o = NewObj(kBrush);
  o->brush.lbStyle = BS_SOLID;
  o->brush.lbColor = color;
  return (HBRUSH)o;
}
HBRUSH CreateHatchBrush(int iHatch, COLORREF color) {
  GdiObj* o = NewObj(kBrush);
  o->brush.lbStyle = BS_HATCHED;
  o->brush.lbColor = color;
  o->brush.lbHatch = (ULONG_PTR)iHatch;
  return (HBRUSH)o;
}
// Copies the pixels, so the bitmap may be changed or deleted while the brush is in use. The depth
// comes along because MakeBrush recolours one-bit patterns with the colours of the DC.
HBRUSH CreatePatternBrush(HBITMAP hbm) {
  GdiObj* b = Obj(hbm, kBitmap);
  if (!b) return nullptr;
  GdiObj* o = NewObj(kBrush);
  o->brush.lbStyle = BS_PATTERN;
  o->image = b->image.copy();
  o->bpp = b->bpp;
  return (HBRUSH)o;
}
// For a pattern the lbHatch member carries the bitmap's handle rather than a hatch number. A null
// style gives the shared stock brush, and styles that are not listed are refused with null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush((HBITMAP)lb->lbHatch);
    case BS_NULL: return (HBRUSH)GetStockObject(NULL_BRUSH);
    default: return nullptr;
  }
}
// Stores the description alone. The Qt font is made when text first needs it, so a face that is
// not installed does not make this call fail.
HFONT CreateFontIndirect(const LOGFONT* lplf) {
  if (!lplf) return nullptr;
  GdiObj* o = NewObj(kFont);
  o->font = *lplf;
  return (HFONT)o;
}
HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                 DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                 DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  LOGFONT lf = {};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = (BYTE)bItalic;
  lf.lfUnderline = (BYTE)bUnderline;
  lf.lfStrikeOut = (BYTE)bStrikeOut;
  lf.lfCharSet = (BYTE)iCharSet;
  lf.lfOutPrecision = (BYTE)iOutPrecision;
  lf.lfClipPrecision = (BYTE)iClipPrecision;
  lf.lfQuality = (BYTE)iQuality;
  lf.lfPitchAndFamily = (BYTE)iPitchAndFamily;
  // Without a name the field stays empty, and MapFaceName then picks the default face.
  if (pszFaceName) strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

namespace afxq {
// The pixel loops of this layer read rows as 32-bit QRgb values, so an image of another format has
// to be converted before it becomes a bitmap. The caller owns the handle.
HBITMAP NewBitmapFromImage(const QImage& img) {
  GdiObj* o = NewObj(kBitmap);
  o->image = img.convertToFormat(QImage::Format_RGB32);
  o->bpp = 32;
  return (HBITMAP)o;
}
// Gives direct access to a bitmap's pixels, for a DIB section after taking over what the program
// wrote into its bytes. The pointer is good until the bitmap is deleted, and code that draws
// through it must bring a section's bytes up to date afterwards, as Changed does.
QImage* BitmapImage(HBITMAP h) {
  GdiObj* o = Obj(h, kBitmap);
  if (!o) return nullptr;
  if (o->dib) SyncFromDib(o);
  return &o->image;
}
// Icons keep their alpha channel, unlike bitmaps; GetIconInfo derives the mask from it.
HICON NewIconFromImage(const QImage& img) {
  GdiObj* o = NewObj(kIcon);
  o->image = img.convertToFormat(QImage::Format_ARGB32);
  return (HICON)o;
}
QPixmap IconPixmap(HICON h) {
  GdiObj* o = Obj(h, kIcon);
  return o ? QPixmap::fromImage(o->image) : QPixmap();
}
}  // namespace afxq

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  // A negative side or one above 32767 is refused, while a side of 0 is accepted and stored as one
  // pixel, since a QImage without area could not be painted on.
  if (nWidth < 0 || nHeight < 0 || nWidth > 32767 || nHeight > 32767) return nullptr;
  GdiObj* o = NewObj(kBitmap);
  o->image = QImage(std::max(nWidth, 1), std::max(nHeight, 1), QImage::Format_RGB32);
  o->image.fill(Qt::black);
  o->bpp = (int)(nPlanes * nBitCount) <= 1 ? 1 : (int)(nPlanes * nBitCount);
  // Rows of a device bitmap are padded to 16 bits, not 32. Ten monochrome pixels take (10 + 15) /
  // 16 = 1 word, so 2 bytes, and eight such rows make 16 bytes.
  if (lpBits) SetBitmapBits((HBITMAP)o, (DWORD)(((nWidth * o->bpp + 15) / 16) * 2 * nHeight), lpBits);
  return (HBITMAP)o;
}
HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
  // The product is formed in 64 bits so that it cannot overflow before the comparison. 20000 by
  // 10000 is just accepted; a larger area is refused instead of asking for close to a gigabyte or
  // more.
  if (cx < 0 || cy < 0 || (int64_t)cx * cy > 200000000LL) return nullptr;
  GdiObj* o = NewObj(kBitmap);
  o->image = QImage(std::max(cx, 1), std::max(cy, 1), QImage::Format_RGB32);
  o->image.fill(Qt::black);
  // The model DC is ignored: the bitmap is 32 bits deep even when the DC passed in holds a
  // monochrome bitmap.
  o->bpp = 32;
  return (HBITMAP)o;
}

// ---------------------------------------------------------------------------
// Device-independent bitmaps

namespace afxq {

// Decodes a packed DIB (header, colours, bits). Sizes are checked against
// the header; the bits must hold what the header describes.
bool DibToImage(const BITMAPINFO* bmi, const void* bits, QImage& out, int startScan, int scanLines) {
  if (!bmi || !bits) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int width, height, bpp;
  DWORD compression = BI_RGB;
  bool topDown = false;
  const BYTE* colors;
  int colorSize;
  // The old short header is told by its size field. It has unsigned 16-bit sides, no compression
  // or colour count, and colours of three bytes instead of four.
  if (h.biSize == sizeof(BITMAPCOREHEADER)) {
    auto* c = reinterpret_cast<const BITMAPCOREHEADER*>(bmi);
    width = c->bcWidth;
    height = c->bcHeight;
    bpp = c->bcBitCount;
    colors = reinterpret_cast<const BYTE*>(bmi) + c->bcSize;
    colorSize = 3;
  } else if (h.biSize >= sizeof(BITMAPINFOHEADER)) {
    width = h.biWidth;
    height = h.biHeight;
    bpp = h.biBitCount;
    compression = h.biCompression;
    // A negative height marks a picture stored from the top row down. The sign is remembered in
    // topDown and the height made positive for the checks and loops that follow.
    if (height < 0) {
      topDown = true;
      height = -height;
    }
    colors = reinterpret_cast<const BYTE*>(bmi) + h.biSize;
    colorSize = 4;
  } else {
    return false;
  }
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  int nColors = 0;
  if (bpp <= 8) {
    // A colour count of 0 stands for the full table of the depth, so 256 entries at 8 bits. A
    // count above that is cut to it, as pal has no more than 256 places.
    nColors = (h.biSize >= sizeof(BITMAPINFOHEADER) && h.biClrUsed) ? (int)h.biClrUsed : (1 << bpp);
    if (nColors > (1 << bpp)) nColors = 1 << bpp;
  }
  // Without masks of its own, a 16-bit picture has five bits for each colour and a 32-bit one has
  // eight. The masks decide how the 16-bit and 32-bit branches take a pixel apart.
  DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bpp == 32) { masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; }
  if (compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
    // With BI_BITFIELDS the three masks stand where a colour table would begin, directly behind
    // the header.
    memcpy(masks, colors, sizeof masks);
  } else if (compression != BI_RGB && !(compression == BI_RLE8 && bpp == 8) && !(compression == BI_RLE4 && bpp == 4)) {
    return false;
  }
  // Sized for the largest index a pixel can hold, whatever the table in the file: an index past
  // the file's table is drawn black rather than read from outside the vector. The file stores its
  // colours as blue, green, red, hence the reversed order below.
  std::vector<QRgb> pal(256, qRgb(0, 0, 0));
  for (int i = 0; i < nColors; ++i) {
    const BYTE* c = colors + i * colorSize;
    pal[i] = qRgb(c[2], c[1], c[0]);
  }
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(Qt::black);
  // Turns a row counted as the file counts into a row of the image. In a bottom-up picture 100
  // rows high, file row 0 is image row 99.
  auto setRow = [&](int fileRow) { return topDown ? fileRow : height - 1 - fileRow; };
  if (compression == BI_RLE8 || compression == BI_RLE4) {
    // Run-length encoded bits: the size of the data is biSizeImage.
    const BYTE* p = static_cast<const BYTE*>(bits);
    const BYTE* end = p + h.biSizeImage;
    // The encoded data has no other length than this field, so without it there would be no end to
    // stop at.
    if (h.biSizeImage == 0) return false;
    int x = 0, y = 0;
    while (p + 1 < end && y < height) {
      // The data comes in pairs of bytes. A first byte above 0 repeats the second one that many
      // times; a first byte of 0 makes the second a command: 0 ends the row, 1 ends the picture, 2
      // moves the position, and anything higher announces that many literal pixels.
      BYTE n = p[0], v = p[1];
      p += 2;
      if (n > 0) {
        for (int i = 0; i < n && x < width; ++i, ++x) {
          // At four bits the one value byte holds two colours that alternate along the run, high
          // half first: a count of 3 with 0x12 gives 1, 2, 1.
          int idx = compression == BI_RLE8 ? v : ((i & 1) ? (v & 0x0F) : (v >> 4));
          img.setPixel(x, setRow(y), pal[idx]);
        }
      } else if (v == 0) {
        x = 0;
        ++y;
      } else if (v == 1) {
        break;
      } else if (v == 2) {
        // The move takes two more bytes, right and onward. The loop's own test then ends the
        // picture if the new row lies past the height, and the pixels jumped over keep the black
        // they were filled with.
        if (p + 1 >= end) break;
        x += p[0];
        y += p[1];
        p += 2;
      } else {
        int count = v;
        // Literal pixels at four bits lie two to a byte, so 5 of them take 3 bytes. The whole run
        // must lie within the data before any of it is read.
        int bytes = compression == BI_RLE8 ? count : (count + 1) / 2;
        if (p + bytes > end) break;
        for (int i = 0; i < count && x < width; ++i, ++x) {
          int idx = compression == BI_RLE8 ? p[i] : ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4));
          img.setPixel(x, setRow(y), pal[idx]);
        }
        // Literal runs are padded to an even length: after 3 bytes the position moves by 4.
        p += (bytes + 1) & ~1;
      }
    }
  } else {
    int stride = DibStride(width, bpp);
    const BYTE* base = static_cast<const BYTE*>(bits);
    // startScan says which row of the picture the first row of the buffer is; the buffer itself is
    // read from its beginning. A negative count stands for the whole height.
    int first = std::max(startScan, 0);
    int count = scanLines < 0 ? height : std::min(scanLines, height);
    // shiftOf finds the place of a mask's lowest bit and maxOf its largest value: 0x03E0 gives 5
    // and 31. An empty mask gives 0 and 1, so that its colour comes out as 0 without a division by
    // zero.
    auto shiftOf = [](DWORD m) { int s = 0; if (!m) return 0; while (!(m & 1)) { m >>= 1; ++s; } return s; };
    auto maxOf = [](DWORD m) { if (!m) return 1u; while (!(m & 1)) m >>= 1; return (unsigned)m; };
    // The masks' places and ranges once for the whole picture.
    int shifts[3];
    unsigned maxes[3];
    for (int k = 0; k < 3; ++k) shifts[k] = shiftOf(masks[k]), maxes[k] = maxOf(masks[k]);
    // 32 bits as B, G, R and an unused byte: each pixel as it stands.
    const bool plain32 = bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    for (int r = 0; r < count; ++r) {
      int fileRow = r;  // rows in the buffer, bottom-up unless top-down
      // Starting at scan 10 of a bottom-up picture 100 rows high, the first row of the buffer goes
      // to image row 100 - 1 - 10 = 89. Rows that would land outside the picture are skipped on
      // the next line.
      int imgRow = topDown ? first + fileRow : height - 1 - (first + fileRow);
      if (imgRow < 0 || imgRow >= height) continue;
      const BYTE* row = base + (size_t)r * stride;
      QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(imgRow));
      if (plain32) {
        for (int x = 0; x < width; ++x) {
          DWORD v;
          // memcpy rather than a cast, because the caller's bytes need not lie on a four-byte
          // boundary.
          memcpy(&v, row + x * 4, 4);
          dst[x] = 0xFF000000u | (v & 0xFFFFFFu);
        }
        continue;
      }
      for (int x = 0; x < width; ++x) {
        switch (bpp) {
          // The leftmost pixel is the highest bit of its byte: pixel 10 is bit 7 - 2 = 5 of byte
          // 1. At four bits, likewise, the even pixel is the high half.
          case 1: dst[x] = pal[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
          case 4: dst[x] = pal[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)]; break;
          case 8: dst[x] = pal[row[x]]; break;
          case 16: {
            DWORD v = row[x * 2] | (row[x * 2 + 1] << 8);
            int c[3];
            // Stretches a colour of fewer bits to 0..255: 16 out of 31 gives 16 * 255 / 31 = 131,
            // and the largest value reaches 255.
            for (int k = 0; k < 3; ++k) c[k] = (int)(((v & masks[k]) >> shifts[k]) * 255 / maxes[k]);
            dst[x] = qRgb(c[0], c[1], c[2]);
            break;
          }
          case 24: dst[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
          case 32: {
            DWORD v;
            memcpy(&v, row + x * 4, 4);
            int c[3];
            for (int k = 0; k < 3; ++k) c[k] = (int)(((v & masks[k]) >> shifts[k]) * 255 / maxes[k]);
            dst[x] = qRgb(c[0], c[1], c[2]);
            break;
          }
        }
      }
    }
  }
  // Written only here, after the failures are past, so the caller's image keeps its old content
  // when the function returns false.
  out = img;
  return true;
}

}  // namespace afxq

namespace {

// Writes an image as DIB rows of the given depth (1, 24 or 32 bits; 8 bits
// with a 256-level grey or the given palette).
bool ImageToDibBits(const QImage& img, int bpp, bool topDown, BYTE* out, const RGBQUAD* pal, int nPal) {
  int w = img.width(), h = img.height();
  // The caller must provide this many bytes for each of the image's rows. The image itself must be
  // in a 32-bit format, since its rows are read as QRgb below.
  int stride = DibStride(w, bpp);
  for (int y = 0; y < h; ++y) {
    BYTE* row = out + (size_t)(topDown ? y : h - 1 - y) * stride;
    // The one-bit case only sets bits, so the row has to start as zeros. This also gives the
    // padding at the end of the row a fixed content.
    memset(row, 0, stride);
    const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      QRgb c = src[x];
      switch (bpp) {
        case 1: {
          // Without a colour table a pixel becomes 1 from a grey of 128 up. With one, it takes the
          // entry that is nearer by the sum of the three differences, and a tie goes to entry 0.
          bool white = qGray(c) >= 128;
          if (pal && nPal >= 2) {
            auto d = [&](int i) { return std::abs(pal[i].rgbRed - qRed(c)) + std::abs(pal[i].rgbGreen - qGreen(c)) + std::abs(pal[i].rgbBlue - qBlue(c)); };
            white = d(1) < d(0);
          }
          if (white) row[x >> 3] |= (BYTE)(0x80 >> (x & 7));
          break;
        }
        case 8: {
          // Without a table the index is the grey level itself. With one, the nearest entry wins,
          // and of several equally near the first.
          int best = qGray(c);
          if (pal && nPal > 0) {
            int bd = INT32_MAX;
            for (int i = 0; i < nPal; ++i) {
              int d = std::abs(pal[i].rgbRed - qRed(c)) + std::abs(pal[i].rgbGreen - qGreen(c)) + std::abs(pal[i].rgbBlue - qBlue(c));
              if (d < bd) { bd = d; best = i; }
            }
          }
          row[x] = (BYTE)best;
          break;
        }
        case 24:
          row[x * 3] = (BYTE)qBlue(c);
          row[x * 3 + 1] = (BYTE)qGreen(c);
          row[x * 3 + 2] = (BYTE)qRed(c);
          break;
        case 32:
          row[x * 4] = (BYTE)qBlue(c);
          row[x * 4 + 1] = (BYTE)qGreen(c);
          row[x * 4 + 2] = (BYTE)qRed(c);
          row[x * 4 + 3] = 0;
          break;
        default:
          return false;
      }
    }
  }
  return true;
}

// A DIB section of 24 or 32 bits without colour masks whose image has its
// size: the rows are converted in place, in either direction, as they are
// at every drawing call on the section (no new image, nothing filled first).
bool PlainDibOfImage(const GdiObj* o) {
  const auto* bi = reinterpret_cast<const BITMAPINFO*>(o->dibInfo.data());
  const BITMAPINFOHEADER& h = bi->bmiHeader;
  // The two row loops of the quick path run without checks of their own, so this test has to
  // establish that image and bytes both cover the header's width and height. The height is
  // compared without its sign, which only tells the direction of the rows.
  return h.biCompression == BI_RGB && (h.biBitCount == 24 || h.biBitCount == 32) &&
         o->image.format() == QImage::Format_RGB32 && o->image.width() == h.biWidth &&
         o->image.height() == std::abs(h.biHeight) &&
         o->dibBits.size() >= (size_t)DibStride(h.biWidth, h.biBitCount) * std::abs(h.biHeight);
}

// Brings the image up to date with the section's bytes. Plain 24-bit and 32-bit sections are
// converted in place; the others are decoded by DibToImage, and if that fails the image stays as
// it was. Bitmaps that are not sections pass through untouched.
void SyncFromDib(GdiObj* o) {
  if (!o->dib || o->dibInfo.empty()) return;
  if (PlainDibOfImage(o)) {
    const BITMAPINFOHEADER& h = reinterpret_cast<const BITMAPINFO*>(o->dibInfo.data())->bmiHeader;
    const int w = h.biWidth, ht = std::abs(h.biHeight), stride = DibStride(w, h.biBitCount);
    for (int y = 0; y < ht; ++y) {
      // The image runs from the top down. A bottom-up section, with a positive height, therefore
      // supplies its last row first.
      const BYTE* row = o->dibBits.data() + (size_t)(h.biHeight < 0 ? y : ht - 1 - y) * stride;
      QRgb* dst = reinterpret_cast<QRgb*>(o->image.scanLine(y));
      if (h.biBitCount == 24)
        for (int x = 0; x < w; ++x, row += 3) dst[x] = 0xFF000000u | (QRgb)row[2] << 16 | (QRgb)row[1] << 8 | row[0];
      else
        for (int x = 0; x < w; ++x, row += 4) dst[x] = 0xFF000000u | (QRgb)row[2] << 16 | (QRgb)row[1] << 8 | row[0];
    }
    return;
  }
  QImage img;
  if (DibToImage(reinterpret_cast<const BITMAPINFO*>(o->dibInfo.data()), o->dibBits.data(), img)) o->image = img;
}
// The way back: writes the image into the section's bytes after drawing, in the row direction the
// header gives. The storage is overwritten and not replaced, so the address the program holds
// stays good.
void SyncToDib(GdiObj* o) {
  if (!o->dib || o->dibInfo.empty()) return;
  auto* bi = reinterpret_cast<BITMAPINFO*>(o->dibInfo.data());
  const BITMAPINFOHEADER& h = bi->bmiHeader;
  if (PlainDibOfImage(o)) {
    const int w = h.biWidth, ht = std::abs(h.biHeight), stride = DibStride(w, h.biBitCount);
    const int used = w * (h.biBitCount / 8);
    for (int y = 0; y < ht; ++y) {
      BYTE* row = o->dibBits.data() + (size_t)(h.biHeight < 0 ? y : ht - 1 - y) * stride;
      const QRgb* src = reinterpret_cast<const QRgb*>(o->image.constScanLine(y));
      BYTE* p = row;
      if (h.biBitCount == 24) {
        for (int x = 0; x < w; ++x, p += 3) {
          p[0] = (BYTE)qBlue(src[x]);
          p[1] = (BYTE)qGreen(src[x]);
          p[2] = (BYTE)qRed(src[x]);
        }
      } else {
        for (int x = 0; x < w; ++x, p += 4) {
          p[0] = (BYTE)qBlue(src[x]);
          p[1] = (BYTE)qGreen(src[x]);
          p[2] = (BYTE)qRed(src[x]);
          p[3] = 0;
        }
      }
      // A row of 5 pixels at 24 bits uses 15 of its 16 bytes; the one left over is set to zero.
      if (stride > used) memset(row + used, 0, (size_t)(stride - used));
    }
    return;
  }
  // For sections with a colour table each pixel is matched to the table stored behind the header,
  // so a colour that is not in it is rounded to its nearest neighbour there.
  ImageToDibBits(o->image, h.biBitCount, h.biHeight < 0, o->dibBits.data(), bi->bmiColors,
                 h.biBitCount <= 8 ? (int)(h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0);
}

// The length of header and colour table together, which in a packed DIB is also where the pixels
// begin. An 8-bit picture with a 40-byte header and no colour count has 40 + 4 * 256 = 1064 bytes
// of it; three colour masks add 12 bytes instead.
size_t InfoSize(const BITMAPINFO* bmi) {
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  size_t n = h.biSize;
  if (h.biBitCount <= 8) n += 4 * (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount));
  else if (h.biCompression == BI_BITFIELDS) n += 12;
  return n;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT, void** ppvBits, HANDLE, DWORD) {
  // Cleared before the checks, so the caller finds null there on each way out that fails.
  if (ppvBits) *ppvBits = nullptr;
  if (!pbmi || pbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  const BITMAPINFOHEADER& h = pbmi->bmiHeader;
  int w = h.biWidth, ht = std::abs(h.biHeight);
  if (w <= 0 || ht <= 0 || w > 32767 || ht > 32767) return nullptr;
  // Run-length encoded pixels have no fixed places in memory, so they cannot serve as bits the
  // program writes into.
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return nullptr;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 16 && h.biBitCount != 24 &&
      h.biBitCount != 32)
    return nullptr;
  GdiObj* o = NewObj(kBitmap);
  o->dib = true;
  // Keeps the header and colour table with the object; the caller's structure need not last beyond
  // this call.
  o->dibInfo.assign(reinterpret_cast<const BYTE*>(pbmi), reinterpret_cast<const BYTE*>(pbmi) + InfoSize(pbmi));
  o->dibBits.assign((size_t)DibStride(w, h.biBitCount) * ht, 0);
  o->bpp = h.biBitCount;
  o->image = QImage(w, ht, QImage::Format_RGB32);
  // The bytes are all zero at this point, and decoding them gives the new image its defined first
  // content.
  SyncFromDib(o);
  // The program may write here for as long as the bitmap exists. The drawing calls pick such
  // changes up the next time they ask for the bitmap's image.
  if (ppvBits) *ppvBits = o->dibBits.data();
  return (HBITMAP)o;
}

// Two headers play a part: pbmih gives the size of the new bitmap, pbmi describes the bits it is
// filled from. The result is an ordinary 32-bit bitmap and not a section. When the bits cannot be
// decoded it is still returned, filled with black.
HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits, const BITMAPINFO* pbmi, UINT) {
  if (!pbmih) return nullptr;
  int w = pbmih->biWidth, h = std::abs(pbmih->biHeight);
  HBITMAP bm = CreateCompatibleBitmap(nullptr, w, h);
  if (!bm) return nullptr;
  if ((flInit & CBM_INIT) && pjBits && pbmi) {
    QImage img;
    if (DibToImage(pbmi, pjBits, img)) *BitmapImage(bm) = img;
  }
  return bm;
}

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName) {
  const BYTE* data = nullptr;
  DWORD size = 0;
  // A resource shorter than the basic header is refused before any field of that header is read.
  if (!rc::FindBitmapBytes(hInstance, lpBitmapName, &data, &size) || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  auto* bmi = reinterpret_cast<const BITMAPINFO*>(data);
  size_t info = InfoSize(bmi);
  if (bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info > size) return nullptr;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) {
    // For pictures that are not run-length encoded the size of the pixels follows from the header.
    // It must fit in what the resource holds after the header and table, because DibToImage relies
    // on the bits being there.
    size_t need = (size_t)DibStride(h.biWidth, h.biBitCount) * (size_t)std::abs(h.biHeight);
    if (h.biWidth <= 0 || info + need > size) return nullptr;
  }
  QImage img;
  if (!DibToImage(bmi, data + info, img)) return nullptr;
  return NewBitmapFromImage(img);
}

// Copies a bitmap out in the layout of its reported depth and returns the number of bytes. With no
// buffer it returns the size needed. The picture is laid out in full first and then cut, so a
// buffer that ends in the middle of a row is filled to its end.
LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
  GdiObj* o = Obj(hbit, kBitmap);
  if (!o || cb < 0) return 0;
  if (o->dib) SyncFromDib(o);
  int w = o->image.width(), h = o->image.height();
  // Three pixels at 24 bits are 72 bits: (72 + 15) / 16 = 5 words, so 10 bytes a row, where a DIB
  // would take 12. The two layouts cannot be exchanged for one another.
  int stride = ((w * o->bpp + 15) / 16) * 2;  // device bitmaps: rows padded to 16 bits
  LONG total = stride * h;
  if (!lpvBits) return total;
  LONG n = std::min(cb, total);
  std::vector<BYTE> buf((size_t)total, 0);
  for (int y = 0; y < h; ++y) {
    BYTE* row = buf.data() + (size_t)y * stride;
    const QRgb* src = reinterpret_cast<const QRgb*>(o->image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      QRgb c = src[x];
      switch (o->bpp) {
        case 1: if (qGray(c) >= 128) row[x >> 3] |= (BYTE)(0x80 >> (x & 7)); break;
        case 8: row[x] = (BYTE)qGray(c); break;
        // Device bitmaps of 16 bits give green six bits and the others five: pure red becomes 31
        // << 11, which is 0xF800. The DIB default in DibToImage has five bits for each colour.
        case 16: { WORD v = (WORD)(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3)); memcpy(row + x * 2, &v, 2); break; }
        case 24: row[x * 3] = (BYTE)qBlue(c); row[x * 3 + 1] = (BYTE)qGreen(c); row[x * 3 + 2] = (BYTE)qRed(c); break;
        default: row[x * 4] = (BYTE)qBlue(c); row[x * 4 + 1] = (BYTE)qGreen(c); row[x * 4 + 2] = (BYTE)qRed(c); row[x * 4 + 3] = 0; break;
      }
    }
  }
  memcpy(lpvBits, buf.data(), (size_t)n);
  return n;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) {
  GdiObj* o = Obj(hbm, kBitmap);
  if (!o || !pvBits) return 0;
  int w = o->image.width(), h = o->image.height();
  int stride = ((w * o->bpp + 15) / 16) * 2;
  const BYTE* src = static_cast<const BYTE*>(pvBits);
  // Takes whole rows only. With 10 bytes to a row and 25 bytes given, two rows are set and 20 is
  // returned; the remaining bytes are left out.
  int rows = std::min(h, (int)(cb / (DWORD)std::max(stride, 1)));
  for (int y = 0; y < rows; ++y) {
    const BYTE* row = src + (size_t)y * stride;
    QRgb* dst = reinterpret_cast<QRgb*>(o->image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      switch (o->bpp) {
        case 1: dst[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0); break;
        case 8: dst[x] = qRgb(row[x], row[x], row[x]); break;
        case 16: { WORD v; memcpy(&v, row + x * 2, 2); dst[x] = qRgb(((v >> 11) & 31) * 255 / 31, ((v >> 5) & 63) * 255 / 63, (v & 31) * 255 / 31); break; }
        case 24: dst[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
        default: dst[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]); break;
      }
    }
  }
  // Without this the next SyncFromDib would put the old bytes back over the pixels just set.
  if (o->dib) SyncToDib(o);
  return (LONG)rows * stride;
}

// ---------------------------------------------------------------------------
// Palettes and regions

HPALETTE CreatePalette(const LOGPALETTE* plpal) {
  if (!plpal || plpal->palNumEntries == 0 || plpal->palNumEntries > 256) return nullptr;
  GdiObj* o = NewObj(kPal);
  o->pal.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  return (HPALETTE)o;
}
// The palette is not stored in the DC, since surfaces are 32 bits deep and take any colour
// directly. The default palette is returned as the former one, so that the usual pattern of
// selecting and putting back goes on working.
HPALETTE SelectPalette(HDC, HPALETTE hPal, BOOL) { return hPal ? (HPALETTE)GetStockObject(DEFAULT_PALETTE) : nullptr; }
UINT RealizePalette(HDC) { return 0; }
// With no buffer the answer is the size of the palette. Otherwise the range is cut at the
// palette's end, and the result is the number of entries copied.
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY out) {
  GdiObj* o = Obj(hpal, kPal);
  if (!o) return 0;
  if (!out) return (UINT)o->pal.size();
  UINT n = 0;
  for (UINT i = iStart; i < o->pal.size() && n < cEntries; ++i) out[n++] = o->pal[i];
  return n;
}
UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* in) {
  GdiObj* o = Obj(hpal, kPal);
  if (!o || !in) return 0;
  UINT n = 0;
  for (UINT i = iStart; i < o->pal.size() && n < cEntries; ++i) o->pal[i] = in[n++];
  return n;
}
// Compares squared distances over the three colours. The first of several equally near entries
// wins, and a missing or empty palette gives CLR_INVALID.
UINT GetNearestPaletteIndex(HPALETTE h, COLORREF c) {
  GdiObj* o = Obj(h, kPal);
  if (!o || o->pal.empty()) return CLR_INVALID;
  UINT best = 0;
  int bd = INT32_MAX;
  for (UINT i = 0; i < o->pal.size(); ++i) {
    const PALETTEENTRY& p = o->pal[i];
    int d = (p.peRed - GetRValue(c)) * (p.peRed - GetRValue(c)) + (p.peGreen - GetGValue(c)) * (p.peGreen - GetGValue(c)) +
            (p.peBlue - GetBValue(c)) * (p.peBlue - GetBValue(c));
    if (d < bd) { bd = d; best = i; }
  }
  return best;
}

static HRGN NewRgn(const QRegion& r) {
  GdiObj* o = NewObj(kRgn);
  o->rgn = r;
  return (HRGN)o;
}
// Region of the pixels whose centres the path covers. Each row's spans come
// from the crossings of the flattened path's edges with the line through the
// pixel centres, and rows with the same spans share one band, so a shape of
// any size costs its outline, not its area.
// The rows and columns are walked only where a device can show them: no
// surface of this layer is larger than 32767 pixels, and device origins move
// drawing by at most as much again, so a shape of huge coordinates (damaged
// or hostile data) costs the device's size, not its own.
const int kRegionReach = 65536;
static QRegion PathRegion(const QPainterPath& path, const QRect& whole) {
  const QRect reach(-kRegionReach, -kRegionReach, 2 * kRegionReach, 2 * kRegionReach);
  // What lies outside the reach is cut off here. A shape wholly outside has nothing left and gives
  // an empty region.
  const QRect bounds = whole.intersected(reach);
  if (bounds.isEmpty()) return QRegion();
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  // Each edge is stored from its upper to its lower end, with dir keeping the direction it was
  // drawn in for the winding rule. Horizontal edges are dropped, as no line through pixel centres
  // crosses them in a point, and so are points that are not finite.
  std::vector<Edge> edges;
  for (const QPolygonF& poly : path.toSubpathPolygons()) {
    for (int i = 0; i < poly.size(); ++i) {
      QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
      if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y())) continue;
      if (a.y() == b.y()) continue;
      edges.push_back(a.y() < b.y() ? Edge{a.x(), a.y(), b.x(), b.y(), 1} : Edge{b.x(), b.y(), a.x(), a.y(), -1});
    }
  }
  // Sorted by their upper ends, the edges can be taken up one after the other while the rows
  // advance, and next does not have to go back.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  const bool winding = path.fillRule() == Qt::WindingFill;
  const long long left = bounds.left(), right = (long long)bounds.left() + bounds.width();
  QVector<QRect> rects;
  std::vector<std::pair<int, int>> spans, band;
  std::vector<std::pair<double, int>> cross;
  std::vector<const Edge*> active;
  size_t next = 0;
  int bandTop = bounds.top();
  // Closes the band: its spans become rectangles from the row it began in down to the row given,
  // which is not included.
  auto flush = [&](int bottom) {
    for (const auto& s : band) rects.push_back(QRect(s.first, bandTop, s.second - s.first, bottom - bandTop));
  };
  const long long top = bounds.top(), end = top + bounds.height();
  // Runs one row past the bottom. That extra row has no spans, and its only task is to flush the
  // last band.
  for (long long y = top; y <= end; ++y) {
    spans.clear();
    if (y < end) {
      const double sy = y + 0.5;
      while (next < edges.size() && edges[next].y0 <= sy) active.push_back(&edges[next++]);
      // An edge covers its upper end but not its lower one. Where two edges of an outline meet on
      // a scan line, the corner is thus counted once and not twice, which would turn inside and
      // outside around.
      active.erase(std::remove_if(active.begin(), active.end(), [sy](const Edge* e) { return e->y1 <= sy; }),
                   active.end());
      cross.clear();
      for (const Edge* e : active)
        if (e->y0 <= sy) cross.emplace_back(e->x0 + (sy - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir);
      std::sort(cross.begin(), cross.end());
      // Counts the crossings from left to right. Under the winding rule the directions are summed
      // and the shape is left when the sum is back at 0; under the other rule only odd and even
      // matters, for which +1 and -1 serve alike.
      int count = 0;
      for (size_t i = 0; i + 1 < cross.size(); ++i) {
        count += cross[i].second;
        if (winding ? count == 0 : (count & 1) == 0) continue;
        // Pixel x is inside when its centre x + 0.5 lies in [xa, xb).
        long long x0 = std::max(left, (long long)std::ceil(cross[i].first - 0.5));
        // Crossings at 2.3 and 5.7 give ceil(1.8) = 2 and ceil(5.2) = 6, so pixels 2 to 5, whose
        // centres are 2.5 to 5.5. Taking the same rounding at both ends lets neighbouring shapes
        // meet without a gap or an overlap.
        long long x1 = std::min(right, (long long)std::ceil(cross[i + 1].first - 0.5));
        if (x1 <= x0) continue;
        // Joins a span that touches or overlaps the one before it, so the rectangles of a row stay
        // apart from each other.
        if (!spans.empty() && spans.back().second >= x0)
          spans.back().second = std::max(spans.back().second, (int)x1);
        else
          spans.emplace_back((int)x0, (int)x1);
      }
    }
    // The first row opens the first band; there is nothing to flush yet.
    if (y == top) {
      band = spans;
      continue;
    }
    if (y < end && spans == band) continue;
    flush((int)y);
    // The finished row becomes the open band. What swap leaves in spans is cleared at the start of
    // the next round.
    band.swap(spans);
    bandTop = (int)y;
  }
  QRegion r;
  // setRects takes the list as it is and needs it ordered from top to bottom and left to right
  // without overlaps. Walking the rows downwards and the crossings rightwards produces that order.
  r.setRects(rects.constData(), (int)rects.size());
  return r;
}
// The corners may come in any order, and the right and bottom edges do not belong to the region.
// QRect counts its second corner in, hence the minus 1: corners 0,0 and 10,10 give 100 pixels, and
// two equal corners give an empty region.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2) { return NewRgn(QRegion(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1)))); }
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }
// A shape's rectangle in floating point (its corners may be any ints) and
// the part of it that region building walks.
static QRectF ShapeRect(int x1, int y1, int x2, int y2) {
  return QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2)));
}
static QRect WalkBounds(const QRectF& r) {
  // Held to the reach before it becomes an int, so that subtracting 1 or taking the width of the
  // rectangle cannot overflow.
  auto clamp = [](double v) { return (int)std::max<double>(-kRegionReach, std::min<double>(kRegionReach, v)); };
  return QRect(QPoint(clamp(r.left()), clamp(r.top())), QPoint(clamp(r.right()) - 1, clamp(r.bottom()) - 1));
}
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) {
  QPainterPath path;
  QRectF r = ShapeRect(x1, y1, x2, y2);
  path.addEllipse(r);
  return NewRgn(PathRegion(path, WalkBounds(r)));
}
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
  QPainterPath path;
  QRectF r = ShapeRect(x1, y1, x2, y2);
  // The caller gives the full width and height of the corner ellipse and Qt wants the radii, so
  // both are halved. They become double before abs, because the smallest int has no positive
  // counterpart.
  path.addRoundedRect(r, std::abs((double)w) / 2.0, std::abs((double)h) / 2.0);
  return NewRgn(PathRegion(path, WalkBounds(r)));
}
HRGN CreatePolygonRgn(const POINT* pts, int n, int mode) {
  // Too few points for an area still give a region, an empty one, and not null.
  if (!pts || n < 3) return NewRgn(QRegion());
  QPolygon poly;
  for (int i = 0; i < n; ++i) poly << QPoint(pts[i].x, pts[i].y);
  return NewRgn(QRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}
static int RgnType(const QRegion& r) { return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION; }
// Stores a op b in dst, which must be an existing region. The result is built in a local first, so
// dst may be one of the two sources as well. For RGN_COPY the second source is not looked at and
// may be null.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  GdiObj* d = Obj(dst, kRgn);
  GdiObj* s1 = Obj(a, kRgn);
  GdiObj* s2 = Obj(b, kRgn);
  if (!d || !s1 || (mode != RGN_COPY && !s2)) return ERROR;
  QRegion r;
  switch (mode) {
    case RGN_AND: r = s1->rgn.intersected(s2->rgn); break;
    case RGN_OR: r = s1->rgn.united(s2->rgn); break;
    case RGN_XOR: r = s1->rgn.xored(s2->rgn); break;
    case RGN_DIFF: r = s1->rgn.subtracted(s2->rgn); break;
    case RGN_COPY: r = s1->rgn; break;
    default: return ERROR;
  }
  d->rgn = r;
  return RgnType(r);
}
BOOL PtInRegion(HRGN h, int x, int y) { GdiObj* o = Obj(h, kRgn); return o && o->rgn.contains(QPoint(x, y)); }
BOOL RectInRegion(HRGN h, const RECT* r) {
  GdiObj* o = Obj(h, kRgn);
  return o && r && o->rgn.intersects(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top));
}
// Left plus width gives the edge just past the last pixel, as RECT expects; QRect's own right()
// would be one less.
int GetRgnBox(HRGN h, LPRECT lprc) {
  GdiObj* o = Obj(h, kRgn);
  if (!o || !lprc) return ERROR;
  QRect b = o->rgn.boundingRect();
  ::SetRect(lprc, b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  return RgnType(o->rgn);
}
BOOL EqualRgn(HRGN a, HRGN b) { GdiObj* x = Obj(a, kRgn); GdiObj* y = Obj(b, kRgn); return x && y && x->rgn == y->rgn; }
int OffsetRgn(HRGN h, int x, int y) { GdiObj* o = Obj(h, kRgn); if (!o) return ERROR; o->rgn.translate(x, y); return RgnType(o->rgn); }
BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) { GdiObj* o = Obj(h, kRgn); if (!o) return FALSE; o->rgn = QRegion(QRect(l, t, r - l, b - t)); return TRUE; }

// A DC that still has the object selected is not told. Its next use of the handle fails in Obj,
// and it then draws without a pen or a brush, or with the default font.
BOOL DeleteObject(HGDIOBJ ho) {
  GdiObj* o = Obj(ho);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  // Taken only now, because the lookup above locks the same mutex itself and would otherwise wait
  // for this thread for ever.
  std::lock_guard<std::mutex> lock(g_objMutex);
  Objects().erase(o);
  delete o;
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
  GdiObj* o = Obj(h);
  return o ? (DWORD)(o->kind == kIcon ? 0 : o->kind) : 0;
}

// Describes an object in the structure of its kind and returns the bytes written, or 0 for a bad
// handle or a buffer that is too small. A null buffer asks for the size needed.
int GetObject(HANDLE h, int c, LPVOID pv) {
  GdiObj* o = Obj(h);
  if (!o) return 0;
  switch (o->kind) {
    case kPen:
      if (!pv) return sizeof(LOGPEN);
      if (c < (int)sizeof(LOGPEN)) return 0;
      memcpy(pv, &o->pen, sizeof(LOGPEN));
      return sizeof(LOGPEN);
    case kBrush:
      if (!pv) return sizeof(LOGBRUSH);
      if (c < (int)sizeof(LOGBRUSH)) return 0;
      memcpy(pv, &o->brush, sizeof(LOGBRUSH));
      return sizeof(LOGBRUSH);
    case kFont:
      if (!pv) return sizeof(LOGFONT);
      // A font is the exception to the size check: a shorter buffer receives the first c bytes of
      // the LOGFONT, and that count is returned.
      memcpy(pv, &o->font, std::min<size_t>(sizeof(LOGFONT), (size_t)c));
      return std::min<int>(sizeof(LOGFONT), c);
    case kPal:
      if (!pv) return sizeof(WORD);
      if (c >= (int)sizeof(WORD)) *static_cast<WORD*>(pv) = (WORD)o->pal.size();
      return sizeof(WORD);
    case kBitmap: {
      // A section answers with the long form when the buffer has room for it, and with the plain
      // BITMAP otherwise. The height is given as positive although the stored header may have a
      // negative one.
      if (o->dib && c >= (int)sizeof(DIBSECTION)) {
        auto* ds = static_cast<DIBSECTION*>(pv);
        memset(ds, 0, sizeof *ds);
        const auto* bi = reinterpret_cast<const BITMAPINFOHEADER*>(o->dibInfo.data());
        ds->dsBm.bmWidth = bi->biWidth;
        ds->dsBm.bmHeight = std::abs(bi->biHeight);
        ds->dsBm.bmWidthBytes = DibStride(bi->biWidth, bi->biBitCount);
        ds->dsBm.bmPlanes = 1;
        ds->dsBm.bmBitsPixel = bi->biBitCount;
        ds->dsBm.bmBits = o->dibBits.data();
        ds->dsBmih = *bi;
        return sizeof(DIBSECTION);
      }
      if (!pv) return sizeof(BITMAP);
      if (c < (int)sizeof(BITMAP)) return 0;
      auto* bm = static_cast<BITMAP*>(pv);
      bm->bmType = 0;
      bm->bmWidth = o->image.width();
      bm->bmHeight = o->image.height();
      bm->bmPlanes = 1;
      bm->bmBitsPixel = (WORD)o->bpp;
      // The bytes in a row follow the layout the pixels are handed out in: 32-bit padding for the
      // bytes of a section, 16-bit padding for what GetBitmapBits writes.
      bm->bmWidthBytes = o->dib ? DibStride(o->image.width(), o->bpp) : ((o->image.width() * o->bpp + 15) / 16) * 2;
      // Only a section has bytes the program can address. For other bitmaps the pixels have to be
      // fetched with GetBitmapBits or GetDIBits.
      bm->bmBits = o->dib ? o->dibBits.data() : nullptr;
      return sizeof(BITMAP);
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Device contexts

namespace {

// The part of a DC that SaveDC puts aside and RestoreDC brings back. The handles are held without
// owning them: whoever selects an object keeps it alive while it is selected and deletes it later.
struct DCState {
  HPEN pen;
  HBRUSH brush;
  HFONT font;
  HBITMAP bitmap;
  HPALETTE palette;
  COLORREF text, bk;
  int bkMode, rop2, stretchMode, polyFill;
  UINT textAlign;
  int mapMode;
  // Window values are logical and viewport values are in device pixels. A point is mapped as (x -
  // winOrg) * vpExt / winExt + vpOrg, so neither window extent may become 0.
  POINT winOrg, vpOrg;
  SIZE winExt, vpExt;
  // The current position of MoveToEx and LineTo, in logical units, so a change of the mapping
  // moves where it lies on the surface.
  QPoint cur;
  // False means that the whole surface may be painted. That differs from an empty clip region with
  // this flag set, which lets nothing through.
  bool hasClip;
  QRegion clip;
  int charExtra;
  POINT brushOrg;  // device coordinates where patterns and hatches start
};

// A DC is one of several sorts: with window set it paints on the surface of hwnd, with a recorder
// it writes a metafile, with info set it has no image, and otherwise it paints into the selected
// bitmap. What stands here rather than in DCState is not touched by SaveDC and RestoreDC.
struct DCData : DCState {
  HWND hwnd = nullptr;
  bool window = false;
  // Set for the DC of BeginPaint. Changed then does not ask for another repaint, which would
  // follow each painting with a new one.
  bool paint = false;
  bool info = false;   // information context (printer without output)
  HBITMAP own = nullptr;  // a display DC's screen bitmap, freed with the DC
  // A metafile DC records into a picture through one painter kept open
  // from creation to CloseMetaFile (a picture holds one painting session).
  std::unique_ptr<QPicture> picture;
  // Declared after the picture and therefore destroyed before it: a painter has to be gone before
  // the device it paints on.
  std::unique_ptr<QPainter> recorder;
  // A printer's page: what is drawn goes to its image and, as it was drawn
  // (lines, text, pictures), to the page's vector copy; a drawing only the
  // image can take (raster operations, pixels) marks the page raster-only.
  QPainter* vector = nullptr;
  bool* rasterOnly = nullptr;
  // The saved states as a stack. The level SaveDC returns is the stack's height, counted from 1.
  std::vector<DCState> saved;
  DCData() {
    pen = (HPEN)GetStockObject(BLACK_PEN);
    brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    font = (HFONT)GetStockObject(SYSTEM_FONT);
    bitmap = nullptr;
    palette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
    text = RGB(0, 0, 0);
    bk = RGB(255, 255, 255);
    bkMode = OPAQUE;
    rop2 = R2_COPYPEN;
    stretchMode = BLACKONWHITE;
    polyFill = ALTERNATE;
    textAlign = 0;
    mapMode = MM_TEXT;
    winOrg = vpOrg = POINT{0, 0};
    // Extents of 1 keep the scale at 1 and the divisor other than 0 from the start.
    winExt = vpExt = SIZE{1, 1};
    hasClip = false;
    charExtra = 0;
    brushOrg = POINT{0, 0};
  }
};

std::set<DCData*>& DCs() {
  static std::set<DCData*> s;
  return s;
}
// Memory DCs are made and deleted on worker threads too (pictures drawn in
// the background): the set of live DCs is guarded.
std::mutex g_dcMutex;
void AddDC(DCData* d) {
  std::lock_guard<std::mutex> lock(g_dcMutex);
  DCs().insert(d);
}
void RemoveDC(DCData* d) {
  std::lock_guard<std::mutex> lock(g_dcMutex);
  DCs().erase(d);
}
// Checks a DC handle against the set of live ones before reading through it, as Obj does for
// objects. A deleted DC gives null, and the drawing calls then report failure.
DCData* DC(HDC h) {
  auto* d = reinterpret_cast<DCData*>(h);
  std::lock_guard<std::mutex> lock(g_dcMutex);
  return h && DCs().count(d) ? d : nullptr;
}

// The image a DC paints into.
QImage* Target(DCData* d) {
  // The pixels of a window belong to the window and not to the DC, so what is drawn through one DC
  // is still there for the next.
  if (d->window) {
    CWnd::Impl* w = ImplOf(d->hwnd);
    if (!w) return nullptr;
    QSize sz = w->widget ? w->widget->size() : QSize(1, 1);
    // The widget was resized since the last drawing. A new surface is filled with the window's
    // background colour and the old picture kept at its top left corner. At least one pixel each
    // way is made, as a painter cannot open an empty image.
    if (w->surface.size() != sz.expandedTo(QSize(1, 1))) {
      QImage img(sz.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
      img.fill(QColor(GetSysColor(w->isDialog ? COLOR_3DFACE : COLOR_WINDOW)));
      QPainter p(&img);
      if (!w->surface.isNull()) p.drawImage(0, 0, w->surface);
      p.end();
      w->surface = img;
    }
    return &w->surface;
  }
  if (d->info) return nullptr;
  // Goes through BitmapImage, so a DIB section takes over the program's latest writes before
  // anything is drawn on top of them.
  return BitmapImage(d->bitmap ? d->bitmap : StockBitmap());
}

// Must follow each change of the DC's pixels. For a window it asks for a repaint; for a DIB
// section it copies the drawing back to the program's bytes.
void Changed(DCData* d) {
  if (d->window) {
    CWnd::Impl* w = ImplOf(d->hwnd);
    if (w && w->widget && !d->paint) w->widget->update();
  } else if (GdiObj* o = Obj(d->bitmap, kBitmap)) {
    if (o->dib) SyncToDib(o);
  }
}

// A metafile keeps logical units: its window is mapped when it is played.
double ScaleX(const DCData* d) { return d->mapMode == MM_TEXT || d->recorder ? 1.0 : (double)d->vpExt.cx / d->winExt.cx; }
double ScaleY(const DCData* d) { return d->mapMode == MM_TEXT || d->recorder ? 1.0 : (double)d->vpExt.cy / d->winExt.cy; }

// The steps work on a point from the last one up: subtract the window origin, scale, add the
// viewport origin. In MM_LOENGLISH with the viewport origin at 0,500 the point 100,100 becomes 100
// * 96 / 100 = 96 across and 500 - 96 = 404 down.
QTransform Xform(const DCData* d) {
  QTransform t;
  t.translate(d->vpOrg.x, d->vpOrg.y);
  t.scale(ScaleX(d), ScaleY(d));
  t.translate(-d->winOrg.x, -d->winOrg.y);
  return t;
}

// Builds the Qt pen for the selected one. A null pen, or a handle that has been deleted, gives a
// pen that draws nothing.
QPen MakePen(const DCData* d) {
  GdiObj* o = Obj(d->pen, kPen);
  if (!o || (o->pen.lopnStyle & PS_STYLE_MASK) == PS_NULL) return QPen(Qt::NoPen);
  QPen p(QC(o->pen.lopnColor));
  int width = o->pen.lopnWidth.x;
  double sx = std::fabs(ScaleX(d));
  // Thin pens become cosmetic, one device pixel whatever the scale. The second test lets a pen of
  // width 1 grow where a unit is larger than 1.5 pixels: at a scale of 2 it is drawn 2 pixels
  // wide. Wider pens keep their logical width, and the painter's transform scales them.
  if (width <= 1 && sx * width <= 1.5) {
    p.setCosmetic(true);
    p.setWidth(1);
  } else {
    p.setWidthF(width);
  }
  switch (o->pen.lopnStyle & PS_STYLE_MASK) {
    case PS_DASH: p.setStyle(Qt::DashLine); break;
    case PS_DOT: case PS_ALTERNATE: p.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: p.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: p.setStyle(Qt::DashDotDotLine); break;
    default: p.setStyle(Qt::SolidLine); break;
  }
  DWORD ex = o->penStyleEx;
  // Caps and joins count for geometric pens alone. A style word with neither named has round ones,
  // since the round values are 0.
  if (ex & PS_GEOMETRIC) {
    p.setCapStyle((ex & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT ? Qt::FlatCap : (ex & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap);
    p.setJoinStyle((ex & PS_JOIN_MASK) == PS_JOIN_BEVEL ? Qt::BevelJoin : (ex & PS_JOIN_MASK) == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
  } else {
    p.setCapStyle(Qt::FlatCap);
  }
  return p;
}

// Patterns and hatches are laid on device pixels from the DC's brush origin,
// whatever the painter's world transform ("world") is.
static QBrush AlignBrush(QBrush b, const DCData* d, const QTransform& world) {
  // The painter applies its world transform to the brush as well. Multiplying by the inverse takes
  // that back and leaves the shift to the brush origin, so neighbouring areas continue the same
  // pattern.
  b.setTransform(QTransform::fromTranslate(d->brushOrg.x, d->brushOrg.y) * world.inverted());
  return b;
}

// Builds the Qt brush for a handle. Patterns and hatches need the transform the painter is using,
// so a caller that has set one passes it as world; those that paint in plain device pixels leave
// it out.
QBrush MakeBrush(const DCData* d, HBRUSH h, const QTransform& world = QTransform()) {
  GdiObj* o = Obj(h, kBrush);
  if (!o || o->brush.lbStyle == BS_NULL) return QBrush(Qt::NoBrush);
  switch (o->brush.lbStyle) {
    case BS_HATCHED: {
      // Indexed by the hatch number, in the order of the HS_ constants from horizontal to diagonal
      // cross. Numbers above 5 are held at 5 so that the lookup stays in the table.
      static const Qt::BrushStyle hs[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      return AlignBrush(QBrush(QC(o->brush.lbColor), hs[std::min<ULONG_PTR>(o->brush.lbHatch, 5)]), d, world);
    }
    case BS_PATTERN: {
      QImage img = o->image;
      if (o->bpp == 1) {
        // Monochrome patterns take the DC's text and background colours.
        img = img.copy();
        // Light pixels, the 1 bits, take the background colour and dark ones the text colour. This
        // is done anew at each use, since the colours are the DC's and may change between two
        // calls.
        for (int y = 0; y < img.height(); ++y)
          for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qGray(img.pixel(x, y)) >= 128 ? QC(d->bk).rgb() : QC(d->text).rgb());
      }
      return AlignBrush(QBrush(img), d, world);
    }
    default:
      return QBrush(QC(o->brush.lbColor));
  }
}

// Sets the painter's mode for a drawing mode of the DC. Modes that need no mixing are done by
// changing the tools instead, which is why pen and brush are passed by pointer and must be given
// to the painter afterwards.
void ApplyRop(QPainter& p, int rop2, QPen* pen, QBrush* brush) {
  switch (rop2) {
    case R2_XORPEN: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case R2_NOTXORPEN: p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    case R2_NOT:
      p.setCompositionMode(QPainter::RasterOp_NotDestination);
      break;
    case R2_MASKPEN: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case R2_MERGEPEN: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case R2_NOTCOPYPEN: p.setCompositionMode(QPainter::RasterOp_NotSource); break;
    case R2_MASKPENNOT: p.setCompositionMode(QPainter::RasterOp_SourceAndNotDestination); break;
    case R2_MASKNOTPEN: p.setCompositionMode(QPainter::RasterOp_NotSourceAndDestination); break;
    case R2_MERGENOTPEN: p.setCompositionMode(QPainter::RasterOp_NotSourceOrDestination); break;
    case R2_MERGEPENNOT: p.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination); break;
    case R2_NOTMASKPEN: p.setCompositionMode(QPainter::RasterOp_NotSourceOrNotDestination); break;
    case R2_NOTMERGEPEN: p.setCompositionMode(QPainter::RasterOp_NotSourceAndNotDestination); break;
    case R2_NOP:
      // Drawing with neither pen nor brush leaves the surface as it is.
      if (pen) *pen = QPen(Qt::NoPen);
      if (brush) *brush = QBrush(Qt::NoBrush);
      break;
    case R2_BLACK:
    case R2_WHITE: {
      QColor c = rop2 == R2_BLACK ? Qt::black : Qt::white;
      // Recolours only tools that draw. A null pen or brush stays null, so a figure without
      // filling does not suddenly get one.
      if (pen && pen->style() != Qt::NoPen) pen->setColor(c);
      if (brush && brush->style() != Qt::NoBrush) *brush = QBrush(c);
      break;
    }
    default:
      break;
  }
}

// The page of a printer DC can no longer be printed from its vector copy.
void RasterOnly(DCData* d) {
  if (d->rasterOnly) *d->rasterOnly = true;
}

// A painter on what a DC draws into: its image, or the open recorder of a
// metafile DC, whose state is saved and restored around each call. On a
// printer's page the call is recorded and then played on the image and on
// the page's vector copy alike.
struct DevPaint {
  DCData* d;
  QImage* img;
  // Serves when there is no recorder. The reference p below binds to it, so it has to be declared,
  // and thus built, before p.
  QPainter own;
  QPicture call;
  QPainter& p;
  // Chooses where p leads. A metafile DC lends its open painter, whose state is saved; a printer's
  // page records into call; any other DC with an image paints straight into it. If there is no
  // image, p is not opened and ok() is false.
  explicit DevPaint(DCData* dc) : d(dc), img(dc->recorder ? nullptr : Target(dc)), p(dc->recorder ? *dc->recorder : own) {
    if (d->recorder)
      p.save();
    else if (img && d->vector)
      p.begin(&call);
    else if (img)
      p.begin(img);
  }
  // To be asked before p is used: a DC without output, or one whose window is gone, has no painter
  // to draw with.
  bool ok() const { return img != nullptr || d->recorder != nullptr; }
  // Ends the call. On a printer's page nothing has reached the image before this point, because
  // the recording is played here, first on the image and then on the vector copy. Code that wants
  // to read the pixels has to let the object go out of scope first.
  ~DevPaint() {
    if (d->recorder) {
      p.restore();
    } else if (img) {
      if (p.isActive()) p.end();
      if (d->vector) {
        QPainter onImage(img);
        call.play(&onImage);
        onImage.end();
        d->vector->save();
        call.play(d->vector);
        d->vector->restore();
      }
    }
    if (ok()) Changed(d);
  }
};

// An image drawn on a printer's page goes to its vector copy as an image,
// at no more than the page's own resolution.
void VectorImage(DCData* d, const QRect& dr, const QImage& image, const QRect& source, bool smooth) {
  if (!d->vector || dr.isEmpty()) return;
  // Copies the wanted part and makes it smaller if it has more pixels than its place on the page:
  // a part 3000 pixels wide going to 1000 is reduced to 1000. A smaller one is left for the
  // painter to enlarge.
  QImage part = image.copy(source);
  if (part.width() > dr.width() || part.height() > dr.height())
    part = part.scaled(dr.size(), Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
  QPainter& v = *d->vector;
  v.save();
  if (d->hasClip)
    v.setClipRegion(d->clip);
  else
    v.setClipping(false);
  v.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  v.drawImage(dr, part);
  v.restore();
}

// A DevPaint set up for drawing shapes in logical units: the DC's clip, mapping, pen, brush and
// drawing mode are all on the painter when the constructor returns. Text and block copies use
// DevPaint or a painter of their own, since they work in device pixels.
struct Paint : DevPaint {
  explicit Paint(DCData* dc, bool withPen = true, bool withBrush = true) : DevPaint(dc) {
    if (!ok()) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    // Has to come before the transform: the clip region is in device pixels, and a painter takes a
    // region in the coordinates that hold when it is set.
    if (d->hasClip) p.setClipRegion(d->clip);
    p.setTransform(Xform(d));
    QPen pen = withPen ? MakePen(d) : QPen(Qt::NoPen);
    QBrush brush = withBrush ? MakeBrush(d, d->brush, p.transform()) : QBrush(Qt::NoBrush);
    // The styles between these two are the dotted and hatched ones. Texture brushes come after the
    // gradients and are not meant here.
    if (brush.style() > Qt::SolidPattern && brush.style() < Qt::LinearGradientPattern) {
      // Hatches: the background shows through in opaque mode.
      if (d->bkMode == OPAQUE) p.setBackgroundMode(Qt::OpaqueMode);
      p.setBackground(QC(d->bk));
    }
    ApplyRop(p, d->rop2, &pen, &brush);
    if (d->rop2 != R2_COPYPEN) RasterOnly(d);
    // Inverting does not depend on the source colour, so the tools are given one fixed colour. A
    // missing brush stays missing.
    if (d->rop2 == R2_NOT) {
      pen.setColor(Qt::white);
      if (brush.style() != Qt::NoBrush) brush = QBrush(Qt::white);
    }
    p.setPen(pen);
    p.setBrush(brush);
  }
};

// Puts the corners in order and leaves out the right and bottom edges: 10,10 and 0,0 give the
// pixels 0 to 9 each way.
QRect RectOf(int l, int t, int r, int b) { return QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r) - 1, std::max(t, b) - 1)); }

}  // namespace

namespace afxq {
// Makes a DC on a window's surface, or null if the handle has no window behind it. The window's
// own font, if it has one, replaces the default. It is freed with DeleteSurfaceDC.
HDC CreateSurfaceDC(HWND hWnd, bool paint) {
  if (!ImplOf(hWnd)) return nullptr;
  auto* d = new DCData;
  d->hwnd = hWnd;
  d->window = true;
  d->paint = paint;
  CWnd::Impl* w = ImplOf(hWnd);
  if (w->font) d->font = w->font;
  AddDC(d);
  return reinterpret_cast<HDC>(d);
}
void DeleteSurfaceDC(HDC hdc) {
  DCData* d = DC(hdc);
  if (!d) return;
  // Taken out of the set before it is freed, so a lookup from another thread does not find a DC
  // that is being destroyed.
  RemoveDC(d);
  delete d;
}
}  // namespace afxq

HDC CreateCompatibleDC(HDC) {
  EnsureApplication();
  auto* d = new DCData;
  // A fresh memory DC has a single pixel to draw on. The program selects a bitmap of its own
  // before it draws anything of use.
  d->bitmap = StockBitmap();
  AddDC(d);
  return reinterpret_cast<HDC>(d);
}
namespace afxq {
// The black screen image display DCs start from, made once for the screen's
// size (and again should the size change).
QImage BlankScreenImage(const QSize& size) {
  static std::mutex mutex;
  static QImage blank;
  std::lock_guard<std::mutex> lock(mutex);
  if (blank.size() != size) {
    blank = QImage(size, QImage::Format_RGB32);
    blank.fill(Qt::black);
  }
  return blank;
}
}  // namespace afxq

HDC CreateDC(LPCSTR, LPCSTR, LPCSTR, const void*) {
  // Display DCs draw into a screen-sized bitmap of their own. It starts as a
  // shared copy of one black screen image, which the first drawing into the
  // DC detaches: a DC taken only to measure or as the model of memory DCs
  // (most of them) fills no megabytes of its own.
  HDC dc = CreateCompatibleDC(nullptr);
  // One pixel is enough here, as the image is replaced at once; asking for the screen's size would
  // fill a picture that is then thrown away.
  HBITMAP bm = CreateCompatibleBitmap(nullptr, 1, 1);
  if (GdiObj* o = Obj(bm, kBitmap))
    o->image = BlankScreenImage(
        QSize(std::max(GetSystemMetrics(SM_CXSCREEN), 1), std::max(GetSystemMetrics(SM_CYSCREEN), 1)));
  SelectObject(dc, bm);
  // Marks the bitmap as belonging to the DC, so DeleteDC frees it along with the DC. A bitmap the
  // program selects later does not change this.
  DC(dc)->own = bm;
  return dc;
}
BOOL DeleteDC(HDC hdc) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  // Called while the DC is still registered, so that the printing code can let go of what it keeps
  // for this handle. Bitmaps, pens and fonts the program selected are left to the program.
  AfxDeletePrinterDC(hdc);
  RemoveDC(d);
  if (d->own) DeleteObject(d->own);
  delete d;
  return TRUE;
}

// Without a window, or for the desktop, the DC is a display DC with a bitmap of its own; for a
// window it paints on the window's surface. ReleaseDC tells the two apart and frees each in its
// way.
HDC GetDC(HWND hWnd) {
  if (!hWnd || hWnd == ::GetDesktopWindow()) return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  return CreateSurfaceDC(hWnd, false);
}
HDC GetWindowDC(HWND hWnd) { return GetDC(hWnd); }
int ReleaseDC(HWND, HDC hDC) {
  DCData* d = DC(hDC);
  if (!d) return 0;
  // A display DC from GetDC owns a bitmap, which DeleteDC frees; a window's DC owns none.
  if (!d->window) {
    DeleteDC(hDC);
    return 1;
  }
  DeleteSurfaceDC(hDC);
  return 1;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return nullptr;
  // What was invalid up to here is painted now (an invalidation after this
  // asks for another paint, as on Windows).
  MarkValid(w);
  HDC dc = CreateSurfaceDC(hWnd, true);
  if (lpPaint) {
    // Zeroed first, so that the fields not set below have a defined value.
    memset(lpPaint, 0, sizeof *lpPaint);
    lpPaint->hdc = dc;
    ::GetClientRect(hWnd, &lpPaint->rcPaint);
    // The background is erased here, before the program paints. A handler that returns 0 has not
    // erased it, and fErase passes this on to the program.
    lpPaint->fErase = ::SendMessage(hWnd, WM_ERASEBKGND, (WPARAM)dc, 0) == 0;
  }
  return dc;
}
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  // Frees the DC that BeginPaint made; its handle must not be used after this.
  if (lpPaint) DeleteSurfaceDC(lpPaint->hdc);
  // Painted from the widget's paint event, the surface is shown right after;
  // asking for another paint there would paint again and again.
  CWnd::Impl* w = ImplOf(hWnd);
  if (w && !w->inPaint && w->widget) w->widget->update();
  return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  if (lppt) *lppt = d->brushOrg;
  // In device pixels and not run through the mapping. It takes effect at the next brush MakeBrush
  // builds.
  d->brushOrg = POINT{x, y};
  return TRUE;
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt) {
  DCData* d = DC(hdc);
  if (!d || !lppt) return FALSE;
  *lppt = d->brushOrg;
  return TRUE;
}

// The display's palette: the 20 static colours at both ends (as the stock
// palette lists them) around the halftone colour cube and a grey ramp.
UINT GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, LPPALETTEENTRY out) {
  if (!DC(hdc)) return 0;
  if (!out) return 256;
  std::vector<PALETTEENTRY> pal(20);
  ::GetPaletteEntries((HPALETTE)GetStockObject(DEFAULT_PALETTE), 0, 20, pal.data());
  // The list comes to 256 entries: 10 static colours, 6 * 6 * 6 = 216 of the cube, 20 greys and
  // the other 10 static colours.
  std::vector<PALETTEENTRY> all(pal.begin(), pal.begin() + 10);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) all.push_back(PALETTEENTRY{(BYTE)(r * 51), (BYTE)(g * 51), (BYTE)(b * 51), 0});
  for (int k = 1; k <= 20; ++k) {
    // Steps of 255 / 21 leave out black and white, which are among the static colours: the tenth
    // grey is 2550 / 21 = 121.
    BYTE v = (BYTE)(k * 255 / 21);
    all.push_back(PALETTEENTRY{v, v, v, 0});
  }
  all.insert(all.end(), pal.begin() + 10, pal.end());
  UINT n = 0;
  for (; n < cEntries && iStart + n < all.size(); ++n) out[n] = all[iStart + n];
  return n;
}

int SaveDC(HDC hdc) {
  DCData* d = DC(hdc);
  if (!d) return 0;
  // Only the DCState part of the DC goes onto the stack. The window, the recorder and the stack
  // itself are not copied.
  d->saved.push_back(*d);
  return (int)d->saved.size();
}
BOOL RestoreDC(HDC hdc, int n) {
  DCData* d = DC(hdc);
  if (!d || d->saved.empty()) return FALSE;
  // A negative level counts back from the newest and a positive one names the level itself. With
  // three states saved, -1 is index 2 and 1 is index 0.
  int idx = n < 0 ? (int)d->saved.size() + n : n - 1;
  if (idx < 0 || idx >= (int)d->saved.size()) return FALSE;
  static_cast<DCState&>(*d) = d->saved[idx];
  // Drops the restored state and those saved after it. After going back to level 1 the stack is
  // empty.
  d->saved.resize(idx);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  // Printer DCs (print.cpp) answer with the printer's page and resolution.
  int printerValue = 0;
  if (AfxPrinterDeviceCaps(hdc, index, &printerValue)) return printerValue;
  DCData* d = DC(hdc);
  QImage* img = d ? Target(d) : nullptr;
  // A memory DC answers with the size of its bitmap, while a window's DC is set to the size of the
  // screen below.
  int w = img ? img->width() : GetSystemMetrics(SM_CXSCREEN);
  int h = img ? img->height() : GetSystemMetrics(SM_CYSCREEN);
  if (d && d->window) {
    w = GetSystemMetrics(SM_CXSCREEN);
    h = GetSystemMetrics(SM_CYSCREEN);
  }
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 dots to the inch: w / 96 * 25.4, written in whole numbers. 1920 pixels
    // give 1920 * 254 / 960 = 508.
    case HORZSIZE: return w * 254 / 960;
    case VERTSIZE: return h * 254 / 960;
    case HORZRES: return w;
    case VERTRES: return h;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case NUMBRUSHES: case NUMPENS: return -1;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    // Has to agree with the 96 in SetMapMode and in CreatePointFontIndirect, or fonts sized in
    // points and the metric mapping modes would no longer match.
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case PHYSICALWIDTH: case PHYSICALHEIGHT: case PHYSICALOFFSETX: case PHYSICALOFFSETY: case SCALINGFACTORX: case SCALINGFACTORY: return 0;
    default: return 0;
  }
}

// Puts an object in the place for its kind and returns the one that was there, which the program
// selects again before it deletes its own. A dead handle changes nothing and gives null.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DCData* d = DC(hdc);
  GdiObj* o = Obj(h);
  if (!d || !o) return nullptr;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case kPen: old = d->pen; d->pen = (HPEN)h; break;
    case kBrush: old = d->brush; d->brush = (HBRUSH)h; break;
    case kFont: old = d->font; d->font = (HFONT)h; break;
    case kBitmap:
      // A window paints on its own surface and an information DC on nothing, so neither takes a
      // bitmap.
      if (d->window || d->info) return nullptr;
      old = d->bitmap;
      d->bitmap = (HBITMAP)h;
      break;
    // For a region the result is its type and not a former handle; the DC keeps a copy of the
    // region.
    case kRgn: return (HGDIOBJ)(intptr_t)SelectClipRgn(hdc, (HRGN)h);
    case kPal: old = d->palette; d->palette = (HPALETTE)h; break;
    default: return nullptr;
  }
  return old;
}
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DCData* d = DC(hdc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_PEN: return d->pen;
    case OBJ_BRUSH: return d->brush;
    case OBJ_FONT: return d->font;
    case OBJ_BITMAP: return d->bitmap;
    case OBJ_PAL: return d->palette;
    default: return nullptr;
  }
}

// Writes a getter and a setter for one field of the state. The setter stores the value without
// checking it and returns the former one; a bad DC gives 0 from both.
#define DC_ATTR(get, set, field, T)                                   \
  T set(HDC hdc, T v) { DCData* d = DC(hdc); if (!d) return (T)0; T old = (T)d->field; d->field = v; return old; } \
  T get(HDC hdc) { DCData* d = DC(hdc); return d ? (T)d->field : (T)0; }
DC_ATTR(GetBkMode, SetBkMode, bkMode, int)
DC_ATTR(GetROP2, SetROP2, rop2, int)
DC_ATTR(GetStretchBltMode, SetStretchBltMode, stretchMode, int)
#undef DC_ATTR
COLORREF SetTextColor(HDC hdc, COLORREF c) { DCData* d = DC(hdc); if (!d) return CLR_INVALID; COLORREF o = d->text; d->text = c; return o; }
COLORREF GetTextColor(HDC hdc) { DCData* d = DC(hdc); return d ? d->text : CLR_INVALID; }
// 0 is black, a valid colour, so a bad DC is reported as CLR_INVALID. SetTextAlign returns
// GDI_ERROR for the same reason, 0 being left and top.
COLORREF SetBkColor(HDC hdc, COLORREF c) { DCData* d = DC(hdc); if (!d) return CLR_INVALID; COLORREF o = d->bk; d->bk = c; return o; }
COLORREF GetBkColor(HDC hdc) { DCData* d = DC(hdc); return d ? d->bk : CLR_INVALID; }
UINT SetTextAlign(HDC hdc, UINT a) { DCData* d = DC(hdc); if (!d) return GDI_ERROR; UINT o = d->textAlign; d->textAlign = a; return o; }
UINT GetTextAlign(HDC hdc) { DCData* d = DC(hdc); return d ? d->textAlign : GDI_ERROR; }

int SetMapMode(HDC hdc, int iMode) {
  DCData* d = DC(hdc);
  if (!d || iMode < MM_TEXT || iMode > MM_ANISOTROPIC) return 0;
  int old = d->mapMode;
  d->mapMode = iMode;
  // Units per inch of the metric modes on a 96-dpi device; y grows upwards.
  auto set = [&](int unitsPerInch) {
    // One inch is so many logical units and 96 pixels: in MM_LOMETRIC 254 units of a tenth of a
    // millimetre. The minus sign makes y grow upwards.
    d->winExt = SIZE{unitsPerInch, unitsPerInch};
    d->vpExt = SIZE{96, -96};
  };
  switch (iMode) {
    case MM_TEXT: d->winExt = d->vpExt = SIZE{1, 1}; break;
    case MM_LOMETRIC: set(254); break;
    case MM_HIMETRIC: set(2540); break;
    case MM_LOENGLISH: set(100); break;
    case MM_HIENGLISH: set(1000); break;
    case MM_TWIPS: set(1440); break;
    case MM_ISOTROPIC:
      // Coming from a fixed mode, the isotropic one starts with the extents of MM_LOMETRIC.
      // Between the two free modes the program's own extents are kept; MM_ANISOTROPIC takes over
      // whatever was in force.
      if (old != MM_ISOTROPIC && old != MM_ANISOTROPIC) { d->winExt = SIZE{254, 254}; d->vpExt = SIZE{96, -96}; }
      break;
    case MM_ANISOTROPIC:
      break;
  }
  return old;
}
int GetMapMode(HDC hdc) { DCData* d = DC(hdc); return d ? d->mapMode : 0; }

static void FixIsotropic(DCData* d) {
  if (d->mapMode != MM_ISOTROPIC || !d->winExt.cx || !d->winExt.cy) return;
  // Compares the two scales without their signs and shrinks the viewport side of the larger one. A
  // window of 100 by 100 on a viewport of 200 by 50 has scales of 2 and 0.5, so the viewport
  // becomes 50 by 50. The sign of each side, and so the direction of its axis, is kept.
  double sx = std::fabs((double)d->vpExt.cx / d->winExt.cx), sy = std::fabs((double)d->vpExt.cy / d->winExt.cy);
  if (sx < sy) d->vpExt.cy = (LONG)std::lround(d->winExt.cy * sx * (d->vpExt.cy < 0 ? -1 : 1) * ((d->winExt.cy < 0) ? -1 : 1));
  else if (sy < sx) d->vpExt.cx = (LONG)std::lround(d->winExt.cx * sy * (d->vpExt.cx < 0 ? -1 : 1) * ((d->winExt.cx < 0) ? -1 : 1));
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { DCData* d = DC(hdc); if (!d) return FALSE; if (lppt) *lppt = d->winOrg; d->winOrg = POINT{x, y}; return TRUE; }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { DCData* d = DC(hdc); if (!d) return FALSE; if (lppt) *lppt = d->vpOrg; d->vpOrg = POINT{x, y}; return TRUE; }
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  if (lpsz) *lpsz = d->winExt;
  // The fixed modes have their extents given. The call then changes nothing but still succeeds and
  // reports the extents in force.
  if (d->mapMode != MM_ISOTROPIC && d->mapMode != MM_ANISOTROPIC) return TRUE;
  // The scale divides by the window extent, and DPtoLP divides by the scale, so a 0 in either
  // extent must not get in. SetViewportExtEx has the same test.
  if (!x || !y) return FALSE;
  d->winExt = SIZE{x, y};
  FixIsotropic(d);
  return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  if (lpsz) *lpsz = d->vpExt;
  if (d->mapMode != MM_ISOTROPIC && d->mapMode != MM_ANISOTROPIC) return TRUE;
  if (!x || !y) return FALSE;
  d->vpExt = SIZE{x, y};
  FixIsotropic(d);
  return TRUE;
}
BOOL LPtoDP(HDC hdc, LPPOINT p, int c) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  for (int i = 0; i < c; ++i) {
    // Rounded to the nearest pixel and written back in place. Points on the far side of the origin
    // and flipped axes need no case of their own, as the scale carries the sign.
    p[i].x = (LONG)std::lround((p[i].x - d->winOrg.x) * ScaleX(d) + d->vpOrg.x);
    p[i].y = (LONG)std::lround((p[i].y - d->winOrg.y) * ScaleY(d) + d->vpOrg.y);
  }
  return TRUE;
}
// The inverse of LPtoDP, also rounded. Where a pixel is larger than a unit the way there and back
// need not end at the start: in MM_LOMETRIC 100 becomes pixel 38, and 38 comes back as 101.
BOOL DPtoLP(HDC hdc, LPPOINT p, int c) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  for (int i = 0; i < c; ++i) {
    p[i].x = (LONG)std::lround((p[i].x - d->vpOrg.x) / ScaleX(d) + d->winOrg.x);
    p[i].y = (LONG)std::lround((p[i].y - d->vpOrg.y) / ScaleY(d) + d->winOrg.y);
  }
  return TRUE;
}

// Clipping (kept in device coordinates).
static QRegion DeviceRect(DCData* d, int l, int t, int r, int b) {
  POINT pts[2] = {{l, t}, {r, b}};
  LPtoDP(reinterpret_cast<HDC>(d), pts, 2);
  return QRegion(RectOf(pts[0].x, pts[0].y, pts[1].x, pts[1].y));
}
// A DC without a clip is treated as one clipped to its whole surface, so the first intersection or
// exclusion starts from everything and not from nothing.
static QRegion FullClip(DCData* d) {
  QImage* img = Target(d);
  return d->hasClip ? d->clip : QRegion(img ? img->rect() : QRect(0, 0, 32767, 32767));
}
// Copies the region, so the program may delete or change its own afterwards. A null or dead handle
// takes the clip away. The region counts in device pixels, whereas IntersectClipRect and
// ExcludeClipRect take logical units.
int SelectClipRgn(HDC hdc, HRGN h) {
  DCData* d = DC(hdc);
  if (!d) return ERROR;
  GdiObj* o = Obj(h, kRgn);
  if (!o) {
    d->hasClip = false;
    return SIMPLEREGION;
  }
  d->hasClip = true;
  d->clip = o->rgn;
  return RgnType(d->clip);
}
int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  DCData* d = DC(hdc);
  if (!d) return ERROR;
  // Turned into device pixels with the mapping in force now; a later change of origin or extents
  // does not move the clip.
  d->clip = FullClip(d).intersected(DeviceRect(d, l, t, r, b));
  d->hasClip = true;
  return RgnType(d->clip);
}
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  DCData* d = DC(hdc);
  if (!d) return ERROR;
  d->clip = FullClip(d).subtracted(DeviceRect(d, l, t, r, b));
  d->hasClip = true;
  return RgnType(d->clip);
}
int GetClipBox(HDC hdc, LPRECT r) {
  DCData* d = DC(hdc);
  if (!d || !r) return ERROR;
  QRect b = FullClip(d).boundingRect();
  // The far corner is taken just past the last pixel before it is turned into logical units. The
  // two corners are put in order afterwards, since they swap where y grows upwards.
  POINT pts[2] = {{b.left(), b.top()}, {b.left() + b.width(), b.top() + b.height()}};
  DPtoLP(hdc, pts, 2);
  ::SetRect(r, std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x), std::max(pts[0].y, pts[1].y));
  return RgnType(FullClip(d));
}

// ---- Drawing

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  if (lppt) *lppt = POINT{d->cur.x(), d->cur.y()};
  d->cur = QPoint(x, y);
  return TRUE;
}

// GDI lines leave out their last pixel.
static void DrawLineExclusive(QPainter& p, const QPen& pen, QPoint a, QPoint b, const QTransform& t) {
  if (pen.style() == Qt::NoPen) return;
  // The rule of the left-out pixel counts in device pixels, so both ends are mapped here and the
  // thin line is drawn without a transform.
  QPoint da = t.map(a), db = t.map(b);
  p.save();
  p.resetTransform();
  if (pen.isCosmetic() || pen.widthF() <= 1.0) {
    int dx = db.x() - da.x(), dy = db.y() - da.y();
    // A line from a point to itself consists of its last pixel alone, and so draws nothing.
    if (dx == 0 && dy == 0) { p.restore(); return; }
    QPoint end = db;
    // Goes back one pixel along the longer direction, and the other coordinate is then computed
    // for that place. From 0,0 to 10,4 the end becomes x = 9 and y = 4 * 9 / 10 = 3.6, rounded to
    // 4.
    if (std::abs(dx) >= std::abs(dy)) end.rx() -= dx > 0 ? 1 : -1;
    else end.ry() -= dy > 0 ? 1 : -1;
    if (dx != 0 && std::abs(dx) >= std::abs(dy)) end.setY(da.y() + (int)std::lround((double)dy * (end.x() - da.x()) / dx));
    else if (dy != 0) end.setX(da.x() + (int)std::lround((double)dx * (end.y() - da.y()) / dy));
    // A zero-width (cosmetic) pen with square caps draws both ends, so the
    // pixel before the end point is the last one drawn, as GDI does (flat
    // caps would drop one more).
    QPen thin = pen;
    thin.setWidth(0);
    thin.setCosmetic(true);
    thin.setCapStyle(Qt::SquareCap);
    p.setPen(thin);
    p.drawLine(da, end);
  } else {
    // A wide line goes through the transform, so that its width scales with the mapping. No pixel
    // is taken off its end.
    p.setTransform(t);
    p.drawLine(a, b);
  }
  p.restore();
}

BOOL LineTo(HDC hdc, int x, int y) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  {
    // Lives in a block of its own, so the drawing is finished and handed on before the current
    // position moves. If there is nothing to draw on, the position stays.
    Paint pt(d, true, false);
    if (!pt.ok()) return FALSE;
    DrawLineExclusive(pt.p, pt.p.pen(), d->cur, QPoint(x, y), Xform(d));
  }
  d->cur = QPoint(x, y);
  return TRUE;
}

// Neither uses nor moves the current position. Each piece leaves out its last pixel, which is the
// first of the next one, so with XOR a corner is drawn once and not cancelled.
BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
  DCData* d = DC(hdc);
  if (!d || !apt || cpt < 2) return FALSE;
  Paint pt(d, true, false);
  if (!pt.ok()) return FALSE;
  QTransform t = Xform(d);
  for (int i = 1; i < cpt; ++i)
    DrawLineExclusive(pt.p, pt.p.pen(), QPoint(apt[i - 1].x, apt[i - 1].y), QPoint(apt[i].x, apt[i].y), t);
  return TRUE;
}

BOOL PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) {
  DCData* d = DC(hdc);
  // One starting point and three more for each curve: 4 points make one curve, 7 make two, and 5
  // or 6 are refused.
  if (!d || !apt || cpt < 4 || (cpt - 1) % 3) return FALSE;
  Paint pt(d, true, false);
  if (!pt.ok()) return FALSE;
  QPainterPath path(QPointF(apt[0].x, apt[0].y));
  for (DWORD i = 1; i + 2 < cpt + 0 && i + 2 <= cpt - 1; i += 3)
    path.cubicTo(QPointF(apt[i].x, apt[i].y), QPointF(apt[i + 1].x, apt[i + 1].y), QPointF(apt[i + 2].x, apt[i + 2].y));
  pt.p.drawPath(path);
  return TRUE;
}

// Closed figures: GDI fills inside the pen and leaves out the right and
// bottom edges (a 1-pixel pen draws the outline from left..right-1).
BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  Paint pt(d);
  if (!pt.ok()) return FALSE;
  QRect rc = RectOf(l, t, r, b);
  if (pt.p.pen().style() == Qt::NoPen) {
    // Without a pen one more column and row are left out: a rectangle from 0,0 to 10,10 fills 9 by
    // 9 pixels. The width is held at 0 so that it cannot turn negative.
    pt.p.fillRect(QRect(rc.left(), rc.top(), rc.width() - 1 > 0 ? rc.width() - 1 : 0, rc.height() - 1 > 0 ? rc.height() - 1 : 0), pt.p.brush());
  } else {
    // Qt draws a one-pixel outline one pixel further than the width it is given. With 1 taken off,
    // the rectangle from 0,0 to 10,10 covers the pixels 0 to 9.
    pt.p.drawRect(QRect(rc.left(), rc.top(), rc.width() - 1, rc.height() - 1));
  }
  return TRUE;
}
BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  Paint pt(d);
  if (!pt.ok()) return FALSE;
  QRect rc = RectOf(l, t, r, b);
  pt.p.drawEllipse(QRect(rc.left(), rc.top(), rc.width() - 1, rc.height() - 1));
  return TRUE;
}
BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  Paint pt(d);
  if (!pt.ok()) return FALSE;
  QRect rc = RectOf(l, t, r, b);
  // The corner ellipse comes as full width and height, and Qt takes the radii.
  pt.p.drawRoundedRect(QRect(rc.left(), rc.top(), rc.width() - 1, rc.height() - 1), w / 2.0, h / 2.0);
  return TRUE;
}
BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
  DCData* d = DC(hdc);
  if (!d || !apt || cpt < 2) return FALSE;
  Paint pt(d);
  if (!pt.ok()) return FALSE;
  QPolygon poly;
  for (int i = 0; i < cpt; ++i) poly << QPoint(apt[i].x, apt[i].y);
  // Qt joins the last point to the first, so the program need not repeat it. Where the outline
  // crosses itself the DC's fill mode decides what is inside.
  pt.p.drawPolygon(poly, d->polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return TRUE;
}
// The angle of a point as Qt counts it on an ellipse, that is, on the circle the ellipse is
// stretched from. The height is therefore scaled up to the width: on an ellipse of 200 by 100 a
// point 50 right of and 25 above the centre counts as 50 up, so 45 degrees.
static double AngleOf(const QRectF& r, int x, int y) {
  QPointF c = r.center();
  // Qt angles run counter-clockwise with y up; GDI points are in device space with y down.
  double a = std::atan2(-(y - c.y()) * r.width() / std::max(r.height(), 1.0), (x - c.x()));
  return a * 180.0 / M_PI;
}
// Arc, pie and chord differ only in the last call; kind is 0, 1 or 2 in that order. An arc has no
// inside, so it is drawn without the brush.
static BOOL ArcLike(HDC hdc, int kind, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  Paint pt(d, true, kind != 0);
  if (!pt.ok()) return FALSE;
  QRectF rc(RectOf(l, t, r, b));
  rc.adjust(0, 0, -1, -1);
  double a1 = AngleOf(rc, x3, y3), a2 = AngleOf(rc, x4, y4);
  double span = a2 - a1;
  // The figure runs counter-clockwise from the first point to the second. From 300 to 40 degrees
  // the difference is -260, which becomes 100. Two equal directions give 360, the whole ellipse.
  if (span <= 0) span += 360;
  // Qt takes angles in sixteenths of a degree.
  int s = (int)std::lround(a1 * 16), sp = (int)std::lround(span * 16);
  if (kind == 0) pt.p.drawArc(rc, s, sp);
  else if (kind == 1) pt.p.drawPie(rc, s, sp);
  else pt.p.drawChord(rc, s, sp);
  return TRUE;
}
BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ArcLike(hdc, 0, x1, y1, x2, y2, x3, y3, x4, y4); }
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xr1, int yr1, int xr2, int yr2) { return ArcLike(hdc, 1, l, t, r, b, xr1, yr1, xr2, yr2); }

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DCData* d = DC(hdc);
  if (!d) return CLR_INVALID;
  RasterOnly(d);  // drawn on the image alone
  QImage* img = Target(d);
  if (!img) return CLR_INVALID;
  POINT p = {x, y};
  LPtoDP(hdc, &p, 1);
  // Outside the surface or the clip nothing is set, and the result says so. GetPixel looks at the
  // surface only, so a clipped pixel can still be read.
  if (!img->rect().contains(p.x, p.y) || (d->hasClip && !d->clip.contains(QPoint(p.x, p.y)))) return CLR_INVALID;
  img->setPixel(p.x, p.y, QC(color).rgb());
  Changed(d);
  return color & 0xFFFFFF;
}
COLORREF GetPixel(HDC hdc, int x, int y) {
  DCData* d = DC(hdc);
  if (!d) return CLR_INVALID;
  QImage* img = Target(d);
  if (!img) return CLR_INVALID;
  POINT p = {x, y};
  LPtoDP(hdc, &p, 1);
  if (!img->rect().contains(p.x, p.y)) return CLR_INVALID;
  QRgb c = img->pixel(p.x, p.y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Fills a rectangle given in device pixels with an operation that needs no source picture. PatBlt,
// InvertRect and the blits pass through here, with their rectangles already mapped. An operation
// that is not listed draws nothing.
static void FillWithRop(DCData* d, const QRect& devRect, DWORD rop) {
  DevPaint dp(d);
  if (!dp.ok()) return;
  QPainter& p = dp.p;
  if (d->hasClip) p.setClipRegion(d->clip);
  QBrush brush = MakeBrush(d, d->brush);
  // These depend on what is on the surface already, which the vector copy of a printed page cannot
  // supply.
  if (rop == PATINVERT || rop == DSTINVERT || rop == PATPAINT) RasterOnly(d);
  switch (rop) {
    case PATCOPY: p.fillRect(devRect, brush); break;
    case PATINVERT: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); p.fillRect(devRect, brush); break;
    // The painter inverts what is there and ignores the colour; some filled shape is all it needs.
    case DSTINVERT: p.setCompositionMode(QPainter::RasterOp_NotDestination); p.fillRect(devRect, Qt::white); break;
    case BLACKNESS: p.fillRect(devRect, Qt::black); break;
    case WHITENESS: p.fillRect(devRect, Qt::white); break;
    case PATPAINT: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); p.fillRect(devRect, brush); break;
    default: break;
  }
}

static QRect DevRect(DCData* d, int x, int y, int w, int h) {
  // Maps both corners instead of the size, so a flipped axis or a negative width comes out as an
  // ordinary rectangle. Two neighbours that share an edge in logical units also share it in
  // pixels, without a gap from rounding the widths separately.
  POINT pts[2] = {{x, y}, {x + w, y + h}};
  LPtoDP(reinterpret_cast<HDC>(d), pts, 2);
  return QRect(QPoint(std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y)),
               QPoint(std::max(pts[0].x, pts[1].x) - 1, std::max(pts[0].y, pts[1].y) - 1));
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  FillWithRop(d, DevRect(d, x, y, w, h), rop);
  return TRUE;
}

// Plain copies use the Source mode, which replaces the pixels without blending. Operations that
// are not listed are carried out as plain copies.
static void SetBlitRop(QPainter& p, DWORD rop) {
  switch (rop) {
    case SRCCOPY: p.setCompositionMode(QPainter::CompositionMode_Source); break;
    case SRCINVERT: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case SRCAND: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case SRCPAINT: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case NOTSRCCOPY: p.setCompositionMode(QPainter::RasterOp_NotSource); break;
    case SRCERASE: p.setCompositionMode(QPainter::RasterOp_SourceAndNotDestination); break;
    case NOTSRCERASE: p.setCompositionMode(QPainter::RasterOp_NotSourceAndNotDestination); break;
    case MERGEPAINT: p.setCompositionMode(QPainter::RasterOp_NotSourceOrDestination); break;
    // DSna: destination AND NOT source (marks painted through a mask).
    case 0x00220326: p.setCompositionMode(QPainter::RasterOp_NotSourceAndDestination); break;
    default: p.setCompositionMode(QPainter::CompositionMode_Source); break;
  }
}

// Copies with a raster operation; monochrome sources take the destination's
// text (0 bits) and background (1 bits) colours, colour sources going into a
// monochrome bitmap become white where they equal the source's background.
static BOOL Blit(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
  DCData* d = DC(hdcDest);
  if (!d) return FALSE;
  // These operations read no source, so they are done before hdcSrc is looked at, and it may be
  // null.
  if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS || rop == PATPAINT) {
    FillWithRop(d, DevRect(d, xDest, yDest, wDest, hDest), rop);
    return TRUE;
  }
  DCData* s = DC(hdcSrc);
  if (!s) return FALSE;
  QImage* simg = Target(s);
  QImage* dimg = Target(d);
  if (!simg || !dimg) return FALSE;
  QRect sr = DevRect(s, xSrc, ySrc, wSrc, hSrc);
  // A window's surface is treated as a colour picture; only a selected bitmap of depth 1 counts as
  // monochrome.
  GdiObj* sb = s->window ? nullptr : Obj(s->bitmap, kBitmap);
  GdiObj* db = d->window ? nullptr : Obj(d->bitmap, kBitmap);
  bool srcMono = sb && sb->bpp == 1;
  bool dstMono = db && db->bpp == 1;
  // Mirroring depends on the two signs together: negative widths on both sides cancel out. The
  // rectangles themselves were put in order by DevRect.
  bool mirrorX = (wDest < 0) != (wSrc < 0), mirrorY = (hDest < 0) != (hSrc < 0);
  QRect dr = DevRect(d, xDest, yDest, wDest, hDest);
  // A part of another image drawn as it is (the usual paint through a memory
  // bitmap) is drawn straight from that image, without a copy of the part.
  if (simg != dimg && srcMono == dstMono && !mirrorX && !mirrorY && dr.size() == sr.size() &&
      simg->rect().contains(sr)) {
    QPainter p(dimg);
    if (d->hasClip) p.setClipRegion(d->clip);
    SetBlitRop(p, rop);
    p.drawImage(dr.topLeft(), *simg, sr);
    p.end();
    if (rop == SRCCOPY)
      VectorImage(d, dr, *simg, sr, false);
    else
      RasterOnly(d);
    Changed(d);
    return TRUE;
  }
  // Working on a copy lets source and destination lie in the same picture and overlap, as when a
  // program scrolls inside one bitmap. It also leaves the source as it was while the colours are
  // changed below.
  QImage part = simg->copy(sr);
  if (srcMono && !dstMono) {
    // The colours come from the destination DC, so the program chooses them there before the copy.
    QRgb fg = QC(d->text).rgb(), bg = QC(d->bk).rgb();
    for (int y = 0; y < part.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(part.scanLine(y));
      for (int x = 0; x < part.width(); ++x) row[x] = qGray(row[x]) >= 128 ? bg : fg;
    }
  } else if (!srcMono && dstMono) {
    // The background of the source DC decides here: pixels of exactly that colour become white and
    // the rest black. This is how programs make a mask from a picture.
    QRgb bg = QC(s->bk).rgb() & 0xFFFFFF;
    for (int y = 0; y < part.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(part.scanLine(y));
      for (int x = 0; x < part.width(); ++x) row[x] = (row[x] & 0xFFFFFF) == bg ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
  }
  // Negative extents mirror.
  if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
  QPainter p(dimg);
  if (d->hasClip) p.setClipRegion(d->clip);
  if (dr.size() != part.size()) {
    // Smooth scaling is used in HALFTONE mode only. The other modes repeat or drop pixels, which
    // keeps masks and drawings to their own colours.
    bool smooth = d->stretchMode == HALFTONE;
    part = part.scaled(dr.size(), Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
  }
  SetBlitRop(p, rop);
  p.drawImage(dr.topLeft(), part);
  p.end();
  if (rop == SRCCOPY && s != d)
    VectorImage(d, dr, part, part.rect(), false);
  else
    RasterOnly(d);
  // Keep the stored pixels opaque after raster operations on RGB32.
  Changed(d);
  return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return Blit(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
  return Blit(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

// A 24-bit picture copied onto a printer's page: drawn by the painter
// straight from the caller's bits, scaled on the way, without the copies of
// the general path (a printed photo is several megabytes, page after page).
static bool DrawDib24ToPrinter(HDC hdc, DCData* d, int xDest, int yDest, int dw, int dh, int xSrc, int ySrc, int sw,
                               int sh, const void* bits, const BITMAPINFO* bmi, DWORD rop) {
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  // Each test up to the opening of the painter leads back to the general path in DrawDib with
  // nothing drawn yet, so false means only that the picture is not of the simple kind.
  if (rop != SRCCOPY || h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 24 || h.biCompression != BI_RGB)
    return false;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !AfxIsPrinterDC(hdc)) return false;
  int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // The painter reads straight from the caller's memory, so the source rectangle has to lie wholly
  // inside the picture.
  if (width <= 0 || height <= 0 || xSrc < 0 || ySrc < 0 || xSrc + sw > width || ySrc + sh > height) return false;
  QImage* dimg = Target(d);
  if (!dimg || dimg->depth() < 24) return false;
  bool bottomUp = h.biHeight > 0;
  // The same row length as DibStride, computed in 64 bits.
  qsizetype stride = ((qsizetype)width * 3 + 3) & ~(qsizetype)3;
  // The rows as they lie in memory; a bottom-up picture is turned over by
  // the painter's transform.
  QImage rows(static_cast<const uchar*>(bits), width, height, stride, QImage::Format_BGR888);
  // Bottom-up rows count the source rectangle from the picture's foot.
  QRect source(xSrc, ySrc, sw, sh);
  QRect dr = DevRect(d, xDest, yDest, dw, dh);
  QPainter p(dimg);
  if (d->hasClip) p.setClipRegion(d->clip);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.setRenderHint(QPainter::SmoothPixmapTransform, d->stretchMode == HALFTONE);
  if (bottomUp) {
    // Moves the origin to the foot of the destination and turns y around, so the first row in
    // memory, the lowest of the picture, lands at the bottom.
    p.translate(dr.left(), dr.bottom() + 1);
    p.scale(1, -1);
    p.drawImage(QRect(0, 0, dr.width(), dr.height()), rows, source);
  } else {
    p.drawImage(dr, rows, source);
  }
  p.end();
  if (d->vector) {
    // The copy for the vector page is turned over in memory, because VectorImage draws its part
    // upright. RGB888 holds the same three bytes in the order red, green, blue.
    QImage part = rows.copy(source).convertToFormat(QImage::Format_RGB888);
    if (bottomUp) part = part.mirrored(false, true);
    VectorImage(d, dr, part, part.rect(), d->stretchMode == HALFTONE);
  }
  Changed(d);
  return true;
}

static int DrawDib(HDC hdc, int xDest, int yDest, int dw, int dh, int xSrc, int ySrc, int sw, int sh, const void* bits,
                   const BITMAPINFO* bmi, DWORD rop, int startScan, int lines) {
  DCData* d = DC(hdc);
  if (!d || !bmi || !bits) return 0;
  // A negative line count means the whole picture is there, which the direct path needs.
  if (lines < 0 && DrawDib24ToPrinter(hdc, d, xDest, yDest, dw, dh, xSrc, ySrc, sw, sh, bits, bmi, rop))
    return bmi->bmiHeader.biHeight < 0 ? -bmi->bmiHeader.biHeight : bmi->bmiHeader.biHeight;
  QImage img;
  if (!DibToImage(bmi, bits, img, startScan, lines)) return 0;
  int height = img.height();
  // Source rectangle in DIB coordinates (origin at the bottom-left for
  // bottom-up DIBs).
  bool bottomUp = bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || bmi->bmiHeader.biHeight > 0;
  // Bottom-up pictures count ySrc from their foot: of 100 rows the lowest 30, with ySrc 0, begin
  // at image row 100 - 30 = 70.
  int top = bottomUp ? height - (ySrc + std::abs(sh)) : ySrc;
  QImage part = img.copy(QRect(xSrc, top, std::abs(sw), std::abs(sh)));
  // The part goes through a memory DC so that StretchBlt takes care of scaling, mirroring,
  // clipping and the operation. Negative source sizes are passed on as signs, since the part
  // itself was cut with positive ones.
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bm = NewBitmapFromImage(part);
  HGDIOBJ old = SelectObject(mem, bm);
  int sdw = sw < 0 ? -part.width() : part.width();
  int sdh = sh < 0 ? -part.height() : part.height();
  BOOL ok = StretchBlt(hdc, xDest, yDest, dw, dh, mem, 0, 0, sdw, sdh, rop);
  // The bitmap is taken out of the DC before both are freed. They are temporary and belong to this
  // function.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
  if (!ok) return 0;
  return lines < 0 ? height : lines;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT, DWORD rop) {
  int r = DrawDib(hdc, xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth, SrcHeight, lpBits, lpbmi, rop, 0, -1);
  return r ? r : (int)GDI_ERROR;
}
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT) {
  (void)StartScan;
  return DrawDib(hdc, xDest, yDest, (int)w, (int)h, xSrc, ySrc, (int)w, (int)h, lpvBits, lpbmi, SRCCOPY, 0, -1) ? (int)cLines : 0;
}

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT) {
  GdiObj* o = Obj(hbm, kBitmap);
  if (!o || !lpbmi || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  if (o->dib) SyncFromDib(o);
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  int w = o->image.width(), ht = o->image.height();
  // A depth of 0 is a question: the caller gets the header that describes the bitmap, without
  // pixels or colours, and can size its buffer by biSizeImage.
  if (h.biBitCount == 0) {
    // Fill in the header only.
    h.biWidth = w;
    h.biHeight = ht;
    h.biPlanes = 1;
    h.biBitCount = (WORD)(o->bpp == 1 ? 1 : 32);
    h.biCompression = BI_RGB;
    h.biSizeImage = (DWORD)DibStride(w, h.biBitCount) * ht;
    return ht;
  }
  if (h.biBitCount != 1 && h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32) return 0;
  h.biWidth = w;
  // The sign of the height the caller passed in chooses the direction of the rows; the size itself
  // is replaced by the bitmap's.
  bool topDown = h.biHeight < 0;
  h.biHeight = topDown ? -ht : ht;
  h.biPlanes = 1;
  h.biCompression = BI_RGB;
  h.biSizeImage = (DWORD)DibStride(w, h.biBitCount) * ht;
  int nPal = 0;
  if (h.biBitCount == 1) {
    nPal = 2;
    // The table is written into the caller's structure, which needs room behind the header for 2
    // entries here, or 256 greys at 8 bits.
    lpbmi->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    lpbmi->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  } else if (h.biBitCount == 8) {
    nPal = 256;
    for (int i = 0; i < 256; ++i) lpbmi->bmiColors[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
  }
  h.biClrUsed = (DWORD)nPal;
  if (!lpvBits) return ht;
  // Cuts the wanted range to the rows there are. A start past the end leaves 0 rows.
  UINT first = std::min<UINT>(start, (UINT)ht);
  UINT n = std::min<UINT>(cLines, (UINT)ht - first);
  // The whole bitmap asked for: converted straight into the caller's bits.
  if (first == 0 && n == (UINT)ht) {
    ImageToDibBits(o->image, h.biBitCount, topDown, static_cast<BYTE*>(lpvBits), lpbmi->bmiColors, nPal);
    return ht;
  }
  std::vector<BYTE> all(h.biSizeImage);
  ImageToDibBits(o->image, h.biBitCount, topDown, all.data(), lpbmi->bmiColors, nPal);
  int stride = DibStride(w, h.biBitCount);
  // start counts rows in the order of the output, so in a bottom-up result row 0 is the lowest of
  // the picture.
  memcpy(lpvBits, all.data() + (size_t)first * stride, (size_t)n * stride);
  return (int)n;
}

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT) {
  GdiObj* o = Obj(hbm, kBitmap);
  if (!o || !lpbmi || !lpBits) return 0;
  QImage img;
  if (!DibToImage(lpbmi, lpBits, img, (int)start, (int)cLines)) return 0;
  QPainter p(&o->image);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, img);
  p.end();
  // The drawing went into the image, and the section's own bytes have to follow.
  if (o->dib) SyncToDib(o);
  return (int)cLines;
}

// ---- Text

static QFont DCFont(DCData* d) {
  QFont f = FontFromHandle(d->font);
  GdiObj* o = Obj(d->font, kFont);
  if (o && d->mapMode != MM_TEXT && o->font.lfHeight) {
    // Heights are logical units.
    int px = (int)std::lround(std::fabs(o->font.lfHeight * ScaleY(d)));
    // The height is a size in logical units, so it is scaled like a distance, without sign. In
    // MM_TWIPS a height of 240 becomes 240 * 96 / 1440 = 16 pixels. In MM_TEXT the font from the
    // cache is used unchanged.
    f.setPixelSize(std::max(px, 1));
  }
  return f;
}

// Atomic because text is drawn on worker threads too, which may read it while it is being set.
static std::atomic<TextListener> g_textListener{nullptr};

namespace afxq {
void SetTextListener(TextListener listener) { g_textListener = listener; }
void SetVectorPage(HDC hdc, QPainter* page, bool* rasterOnly) {
  if (DCData* d = DC(hdc)) {
    // Both pointers are borrowed: the page's painter and the flag must last until the DC is
    // deleted or this is called again with null.
    d->vector = page;
    d->rasterOnly = rasterOnly;
  }
}
}  // namespace afxq

// Tells the listener of a memory DC's text what the painter drew.
static void TellText(DCData* d, const QPainter& p, const QFont& f, int x, int baseline, const QString& s) {
  // Read once into a local, so the pointer that is tested is also the one that is called, even if
  // the listener is changed in between.
  TextListener listener = g_textListener;
  if (!listener || d->window || s.trimmed().isEmpty()) return;
  DrawnText t;
  t.baseline = QPointF(x, baseline);
  t.font = f;
  // Sizes in points mean the image's resolution; the listener gets pixels.
  if (f.pixelSize() <= 0 && p.device())
    t.font.setPixelSize(std::max(1, (int)std::lround(f.pointSizeF() * p.device()->logicalDpiY() / 72.0)));
  t.text = s;
  t.color = p.pen().color();
  t.clipped = p.hasClipping();
  if (t.clipped) t.clip = p.clipRegion();
  listener(reinterpret_cast<HDC>(d), t);
}

// Vertical writing: a font turned a quarter clockwise (escapement 2700)
// runs its text down the page from the reference point, the tops of the
// characters facing right, so a line fills the column to the left of the
// point. A face named with "@" stands its double-byte characters upright
// and leaves the half-width ones turned.
struct TextRun {
  bool turned = false;
  bool upright = false;
  int extra = 0;  // character extra in device pixels
};

// Works out from the selected font and the mapping how a text runs: turned or not, its characters
// upright or not, and how many pixels are put between them.
static TextRun RunOf(DCData* d) {
  TextRun r;
  GdiObj* o = Obj(d->font, kFont);
  if (o) {
    // Brings the angle into 0..3599, so -900 counts as 2700. Angles other than a quarter turn
    // clockwise are drawn as level text.
    int esc = ((o->font.lfEscapement % 3600) + 3600) % 3600;
    r.turned = esc == 2700;
    r.upright = r.turned && o->font.lfFaceName[0] == '@';
  }
  // The character extra is in logical units.
  double scale = std::fabs(r.turned ? ScaleY(d) : ScaleX(d));
  r.extra = (int)std::lround(d->charExtra * scale);
  return r;
}

static bool IsDoubleByte(const QString& ch) {
  // Goes by the length of the character in the program's byte text, which is what the old
  // fixed-width cells were built on.
  return win::FromUtf8(ch.toUtf8().toStdString()).size() >= 2;
}

// How a double-byte character stands in a vertical line: most stand
// upright; brackets, dashes and the long vowel mark turn with the line; the
// comma and full stop move to the upper right of their cell.
enum class VerticalForm { Upright, Turned, Raised };

static VerticalForm VerticalFormOf(const QString& ch) {
  static const QString turned = QString::fromUtf16(
      u"\u30FC\uFF5E\u301C\uFF0D\u2014\u2015\u2026\u2025\uFF08\uFF09\uFF3B\uFF3D\uFF5B\uFF5D\u300C\u300D"
      u"\u300E\u300F\u3010\u3011\u3014\u3015\u3008\u3009\u300A\u300B\uFF1C\uFF1E\uFF1D");
  static const QString raised = QString::fromUtf16(u"\u3001\u3002\uFF0C\uFF0E");
  // A surrogate pair has two units, matches neither list and stands upright.
  if (ch.size() != 1) return VerticalForm::Upright;
  if (turned.contains(ch[0])) return VerticalForm::Turned;
  if (raised.contains(ch[0])) return VerticalForm::Raised;
  return VerticalForm::Upright;
}

// The characters of a text, a surrogate pair counted as one.
static QStringList Characters(const QString& s) {
  QStringList out;
  for (int i = 0; i < s.size(); ++i) {
    int n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    out << s.mid(i, n);
    i += n - 1;
  }
  return out;
}

// The length of a text along its line. Without extra spacing the string is measured whole. With it
// the characters are added up one by one, just as PaintRun places them, so that measured and drawn
// lengths agree.
static int RunAdvance(const QFontMetrics& fm, const QString& s, const TextRun& r) {
  if (!r.extra) return fm.horizontalAdvance(s);
  int w = 0;
  for (const QString& c : Characters(s)) w += fm.horizontalAdvance(c) + r.extra;
  return w;
}

// Paints s with its top-left reference point at (x, y) in device pixels (for
// a turned font the point is the top-right corner of the column).
static void PaintRun(DCData* d, QPainter& p, const QFont& f, const QFontMetrics& fm, int x, int y, const QString& s,
                     const TextRun& r) {
  if (!r.turned) {
    if (r.extra) {
      int cx = x;
      for (const QString& c : Characters(s)) {
        p.drawText(cx, y + fm.ascent(), c);
        TellText(d, p, f, cx, y + fm.ascent(), c);
        cx += fm.horizontalAdvance(c) + r.extra;
      }
    } else {
      p.drawText(x, y + fm.ascent(), s);
      TellText(d, p, f, x, y + fm.ascent(), s);
    }
    return;
  }
  p.save();
  // After the shift and the quarter turn the painter's x runs down the page and its y to the left.
  // The loop can then place the characters along x as in a level line, and the column lies to the
  // left of the point.
  p.translate(x, y);
  p.rotate(90);
  int u = 0;
  for (const QString& c : Characters(s)) {
    int adv = fm.horizontalAdvance(c);
    VerticalForm form = r.upright && IsDoubleByte(c) ? VerticalFormOf(c) : VerticalForm::Turned;
    if (form != VerticalForm::Turned) {
      p.save();
      // To stand a character upright, the origin moves to the middle of its cell and the quarter
      // turn is taken back there. The text is then placed around that middle.
      p.translate(u + adv / 2.0, fm.height() / 2.0);
      p.rotate(-90);
      QPointF at(-adv / 2.0, -fm.height() / 2.0 + fm.ascent());
      // Moves the comma or full stop to the right and up by six tenths of its width.
      if (form == VerticalForm::Raised) at += QPointF(adv * 0.6, -adv * 0.6);
      p.drawText(at, c);
      p.restore();
    } else {
      p.drawText(u, fm.ascent(), c);
    }
    u += adv + r.extra;
  }
  p.restore();
  // A turned text is reported once as a whole, not character by character as with spaced level
  // text.
  TellText(d, p, f, x - fm.height(), y + fm.ascent(), s);
}

// Draws one line for TextOut and ExtTextOut. The position is mapped to pixels first; font, offsets
// and boxes are then worked out in pixels without a painter transform, so the text is not
// stretched by the mapping.
static bool DrawTextAt(DCData* d, int x, int y, const QString& s, UINT options, const RECT* rect) {
  DevPaint dp(d);
  if (!dp.ok()) return false;
  QFont f = DCFont(d);
  QFontMetrics fm(f);
  POINT pt = {x, y};
  // With TA_UPDATECP the text starts at the current position, and the x and y passed in are
  // ignored.
  if (d->textAlign & TA_UPDATECP) pt = POINT{d->cur.x(), d->cur.y()};
  LPtoDP(reinterpret_cast<HDC>(d), &pt, 1);
  const TextRun run = RunOf(d);
  UINT ha = d->textAlign & (TA_LEFT | TA_RIGHT | TA_CENTER);
  // The line's length is measured only when something needs it: a left
  // aligned line drawn on a transparent background does not.
  bool needWidth = ha == TA_RIGHT || ha == TA_CENTER || d->bkMode == OPAQUE || (d->textAlign & TA_UPDATECP);
  int width = needWidth ? RunAdvance(fm, s, run) : 0;
  // Offsets along the line and across it, turned with a turned font.
  int along = 0, across = 0;
  if (ha == TA_RIGHT) along = -width;
  else if (ha == TA_CENTER) along = -width / 2;
  UINT va = d->textAlign & (TA_TOP | TA_BOTTOM | TA_BASELINE);
  if (va == TA_BASELINE) across = -fm.ascent();
  else if (va == TA_BOTTOM) across = -fm.height();
  // A level line moves with its alignment along x, a turned one along y. across is negative, and
  // subtracting it moves a turned column to the right, so that the point lies on its baseline or
  // bottom edge.
  int left = run.turned ? pt.x - across : pt.x + along;
  int top = run.turned ? pt.y + along : pt.y + across;
  QPainter& p = dp.p;
  p.setRenderHint(QPainter::TextAntialiasing, false);
  if (d->hasClip) p.setClipRegion(d->clip);
  QRect devRect;
  if (rect) {
    POINT rp[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    LPtoDP(reinterpret_cast<HDC>(d), rp, 2);
    devRect = RectOf(rp[0].x, rp[0].y, rp[1].x, rp[1].y);
    // Fills the rectangle with the background colour even when the background mode is transparent.
    if (options & ETO_OPAQUE) p.fillRect(devRect, QC(d->bk));
    if (options & ETO_CLIPPED) p.setClipRect(devRect, d->hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
  }
  if (d->bkMode == OPAQUE) {
    // The column of a turned text lies to the left of its reference point, hence the height taken
    // off left, and the width runs down the page.
    QRect box = run.turned ? QRect(left - fm.height(), top, fm.height(), width) : QRect(left, top, width, fm.height());
    p.fillRect(box, QC(d->bk));
  }
  p.setFont(f);
  p.setPen(QC(d->text));
  if (d->rop2 == R2_XORPEN) {
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    RasterOnly(d);
  }
  PaintRun(d, p, f, fm, left, top, s, run);
  // Moves the position on by the length of the text, so the next call continues the line. The
  // signed scale turns pixels into logical units and keeps the direction right on a flipped axis.
  if (d->textAlign & TA_UPDATECP) {
    if (run.turned) d->cur.ry() += (int)std::lround(width / ScaleY(d));
    else d->cur.rx() += (int)std::lround(width / ScaleX(d));
  }
  return true;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  DCData* d = DC(hdc);
  if (!d || !lpString || c < 0) return FALSE;
  return DrawTextAt(d, x, y, Q(lpString, c), 0, nullptr);
}
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c, const INT*) {
  DCData* d = DC(hdc);
  if (!d) return FALSE;
  // Without text the call can still fill its rectangle; CDC::FillSolidRect is built on this. The
  // fill obeys the clip but not the alignment.
  if (!lpString || c == 0) {
    if (lprect && (options & ETO_OPAQUE)) {
      DevPaint dp(d);
      if (!dp.ok()) return FALSE;
      POINT rp[2] = {{lprect->left, lprect->top}, {lprect->right, lprect->bottom}};
      LPtoDP(hdc, rp, 2);
      if (d->hasClip) dp.p.setClipRegion(d->clip);
      dp.p.fillRect(RectOf(rp[0].x, rp[0].y, rp[1].x, rp[1].y), QC(d->bk));
    }
    return TRUE;
  }
  return DrawTextAt(d, x, y, Q(lpString, (int)c), options, lprect);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  DCData* d = DC(hdc);
  if (!psizl) return FALSE;
  QFont f = d ? DCFont(d) : FontFromHandle(nullptr);
  QFontMetrics fm(f);
  // A null string or a count of 0 or less is measured as empty text: the width is 0, and the
  // height is still that of a line.
  QString s = lpString && c > 0 ? Q(lpString, c) : QString();
  // Rounded up: a control sized to the extent must hold the whole text,
  // which Qt lays out with fractional advances.
  double w = std::ceil(QFontMetricsF(f).horizontalAdvance(s));
  // The character extra is in logical units already.
  psizl->cx = d ? (LONG)std::lround(w / std::fabs(ScaleX(d))) + (d->charExtra ? d->charExtra * (LONG)Characters(s).size() : 0)
              : w;
  // Pixels divided by the scale without its sign, so that the size is positive in the modes whose
  // y grows upwards too.
  psizl->cy = d ? (LONG)std::lround(fm.height() / std::fabs(ScaleY(d))) : fm.height();
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
  DCData* d = DC(hdc);
  if (!tm) return FALSE;
  QFont f = d ? DCFont(d) : FontFromHandle(nullptr);
  QFontMetrics fm(f);
  memset(tm, 0, sizeof *tm);
  tm->tmHeight = fm.height();
  tm->tmAscent = fm.ascent();
  tm->tmDescent = fm.descent();
  // The part of the cell above the character size: a cell 15 high for a font of 12 pixels has 3.
  tm->tmInternalLeading = std::max(0, fm.height() - f.pixelSize());
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = fm.averageCharWidth();
  tm->tmMaxCharWidth = fm.maxWidth();
  tm->tmWeight = f.bold() ? FW_BOLD : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFC;
  tm->tmDefaultChar = 0x81;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = f.italic() ? 1 : 0;
  tm->tmUnderlined = f.underline() ? 1 : 0;
  tm->tmStruckOut = f.strikeOut() ? 1 : 0;
  // Despite its name, the bit TMPF_FIXED_PITCH is set for fonts whose widths vary, so a fixed font
  // gets 0 here.
  tm->tmPitchAndFamily = (BYTE)((QFontInfo(f).fixedPitch() ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE | TMPF_VECTOR);
  GdiObj* o = d ? Obj(d->font, kFont) : nullptr;
  tm->tmCharSet = o ? o->font.lfCharSet : SHIFTJIS_CHARSET;
  return TRUE;
}

int GetTextFace(HDC hdc, int c, LPSTR lpName) {
  DCData* d = DC(hdc);
  GdiObj* o = d ? Obj(d->font, kFont) : nullptr;
  // The face as the program asked for it, not the installed family that stands in for it.
  const char* face = o ? o->font.lfFaceName : "";
  int n = (int)strlen(face);
  if (!lpName) return n + 1;
  if (c <= 0) return 0;
  // Leaves room for the closing zero and cuts a longer name. The returned count is without that
  // zero, while the size asked for with a null buffer includes it.
  int k = std::min(n, c - 1);
  memcpy(lpName, face, (size_t)k);
  lpName[k] = 0;
  return k;
}

BOOL GdiFlush() { return TRUE; }

// DrawText: lines broken at words or CR/LF, prefixes (&) unless DT_NOPREFIX,
// ellipsis at the end, and DT_CALCRECT measuring only.
int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  DCData* d = DC(hdc);
  if (!d || !lpchText || !lprc) return 0;
  QString s = cchText < 0 ? Q(lpchText) : Q(lpchText, cchText);
  if (!(format & DT_NOPREFIX)) {
    QString t;
    for (int i = 0; i < s.size(); ++i) {
      if (s[i] == '&') {
        // A doubled sign stands for the sign itself and a single one is dropped: "&File" gives
        // "File" and "A&&B" gives "A&B".
        if (i + 1 < s.size() && s[i + 1] == '&') { t += '&'; ++i; }
        continue;
      }
      t += s[i];
    }
    s = t;
  }
  QFont f = DCFont(d);
  QFontMetrics fm(f);
  // The layout is done in device pixels from here on. The sizes are turned back into logical units
  // where the function returns them.
  POINT tl = {lprc->left, lprc->top}, br = {lprc->right, lprc->bottom};
  LPtoDP(hdc, &tl, 1);
  LPtoDP(hdc, &br, 1);
  QRect r = RectOf(tl.x, tl.y, br.x, br.y);
  // RectOf would put the corners of a reversed rectangle in order and so give it a width. Setting
  // it to 0 keeps it empty, which also turns the word breaking off.
  if (br.x <= tl.x) r.setWidth(0);
  QStringList lines;
  if (format & DT_SINGLELINE) {
    lines << QString(s).replace('\r', ' ').replace('\n', ' ');
  } else {
    for (const QString& para : s.split(QRegularExpression("\r\n|\r|\n"))) {
      if (!(format & DT_WORDBREAK) || r.width() <= 0) {
        lines << para;
        continue;
      }
      // Break at spaces, or between characters where a word is too long
      // (Japanese text has no spaces).
      QString cur;
      int i = 0;
      while (i < para.size()) {
        int j = i;
        while (j < para.size() && para[j] != ' ' && para[j].unicode() < 0x3000) ++j;
        // At a blank or a character from U+3000 up the search stopped at once. Taking that one
        // character as a word makes sure that the loop moves on, and lets a line of Japanese break
        // between any two of them.
        if (j == i) ++j;
        QString word = para.mid(i, j - i);
        // Blanks stay with the word before them. The width test below leaves them out, so a blank
        // at the end of a line does not push its word onto the next.
        while (j < para.size() && para[j] == ' ') { word += ' '; ++j; }
        // Starts a new line only when the current one has something in it. A word wider than the
        // rectangle thus gets a line to itself, without an empty one in front.
        if (!cur.isEmpty() && fm.horizontalAdvance(cur + word.trimmed()) > r.width()) {
          lines << cur;
          cur.clear();
        }
        cur += word;
        i = j;
      }
      lines << cur;
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (QString& l : lines) l = fm.elidedText(l, Qt::ElideRight, r.width());
  if (format & DT_PATH_ELLIPSIS)
    for (QString& l : lines) l = fm.elidedText(l, Qt::ElideMiddle, r.width());
  const TextRun run = RunOf(d);
  int lineH = fm.height();
  int totalH = lineH * (int)lines.size();
  int maxW = 0;
  for (const QString& l : lines) maxW = std::max(maxW, RunAdvance(fm, l, run));
  // Only measures: the right and bottom edges of the caller's rectangle are moved to fit the text,
  // left and top stay, and nothing is painted.
  if (format & DT_CALCRECT) {
    POINT e = {tl.x + ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && r.width() > 0 ? std::max(maxW, 0) : maxW), tl.y + totalH};
    if ((format & DT_WORDBREAK) && r.width() > 0 && maxW > r.width()) e.x = tl.x + maxW;
    DPtoLP(hdc, &e, 1);
    lprc->right = e.x;
    lprc->bottom = e.y;
    return (int)std::lround(totalH / std::fabs(ScaleY(d)));
  }
  DevPaint dp(d);
  if (!dp.ok()) return 0;
  QPainter& p = dp.p;
  p.setRenderHint(QPainter::TextAntialiasing, false);
  if (d->hasClip) p.setClipRegion(d->clip);
  if (!(format & DT_NOCLIP)) p.setClipRect(r, d->hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
  p.setFont(f);
  int y = r.top();
  // Vertical placing works for a single line only; several lines begin at the top. A line taller
  // than the rectangle is centred with its ends sticking out evenly.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = r.top() + (r.height() - lineH) / 2;
    else if (format & DT_BOTTOM) y = r.bottom() + 1 - lineH;
  }
  if (run.turned) {
    // Turned text: columns from the rectangle's left edge leftwards, each
    // placed along the rectangle's height.
    int x = r.left();
    for (const QString& l : lines) {
      int w = RunAdvance(fm, l, run);
      int top = r.top();
      if (format & DT_CENTER) top = r.top() + (r.height() - w) / 2;
      else if (format & DT_RIGHT) top = r.top() + r.height() - w;
      if (d->bkMode == OPAQUE) p.fillRect(QRect(x - lineH, top, lineH, w), QC(d->bk));
      p.setPen(QC(d->text));
      PaintRun(d, p, f, fm, x, top, l, run);
      x -= lineH;
    }
    return (int)std::lround(totalH / std::fabs(ScaleY(d)));
  }
  for (const QString& l : lines) {
    int w = RunAdvance(fm, l, run);
    int x = r.left();
    if (format & DT_CENTER) x = r.left() + (r.width() - w) / 2;
    else if (format & DT_RIGHT) x = r.left() + r.width() - w;
    if (d->bkMode == OPAQUE) p.fillRect(QRect(x, y, w, lineH), QC(d->bk));
    p.setPen(QC(d->text));
    PaintRun(d, p, f, fm, x, y, l, run);
    y += lineH;
  }
  return (int)std::lround(totalH / std::fabs(ScaleY(d)));
}

// ---- Rectangles with brushes

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  DCData* d = DC(hDC);
  if (!d || !lprc) return 0;
  // Programs may pass a system colour number plus 1 in place of a brush: COLOR_WINDOW + 1 is 6 and
  // gives the brush of colour 5. Real handles are addresses and lie far above this range.
  if ((ULONG_PTR)hbr <= COLOR_INFOBK + 1) hbr = GetSysColorBrush((int)(ULONG_PTR)hbr - 1);
  DevPaint dp(d);
  if (!dp.ok()) return 0;
  if (d->hasClip) dp.p.setClipRegion(d->clip);
  // The rectangle is mapped by DevRect and not by the painter. The DC's pen and drawing mode play
  // no part.
  dp.p.fillRect(DevRect(d, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top), MakeBrush(d, hbr));
  return 1;
}
int FrameRect(HDC hDC, const RECT* r, HBRUSH hbr) {
  if (!r) return 0;
  RECT e[4] = {{r->left, r->top, r->right, r->top + 1}, {r->left, r->bottom - 1, r->right, r->bottom},
               {r->left, r->top, r->left + 1, r->bottom}, {r->right - 1, r->top, r->right, r->bottom}};
  // Four strips one logical unit thick, inside the rectangle. The corners are filled twice, which
  // makes no difference to a plain fill.
  for (auto& x : e) FillRect(hDC, &x, hbr);
  return 1;
}
BOOL InvertRect(HDC hDC, const RECT* r) {
  DCData* d = DC(hDC);
  if (!d || !r) return FALSE;
  FillWithRop(d, DevRect(d, r->left, r->top, r->right - r->left, r->bottom - r->top), DSTINVERT);
  return TRUE;
}
BOOL DrawFocusRect(HDC hDC, const RECT* r) {
  DCData* d = DC(hDC);
  if (!d || !r) return FALSE;
  RasterOnly(d);  // drawn on the image alone
  QImage* img = Target(d);
  if (!img) return FALSE;
  QRect dr = DevRect(d, r->left, r->top, r->right - r->left, r->bottom - r->top);
  // A dotted XOR frame: drawing it twice removes it.
  for (int x = dr.left(); x <= dr.right(); x += 2) {
    for (int y : {dr.top(), dr.bottom()})
      if (img->rect().contains(x, y)) img->setPixel(x, y, img->pixel(x, y) ^ 0xFFFFFF);
  }
  // Begins two pixels down and ends before the bottom row, because the corners belong to the level
  // sides. A pixel inverted by both would be back to what it was.
  for (int y = dr.top() + 2; y < dr.bottom(); y += 2) {
    for (int x : {dr.left(), dr.right()})
      if (img->rect().contains(x, y)) img->setPixel(x, y, img->pixel(x, y) ^ 0xFFFFFF);
  }
  Changed(d);
  return TRUE;
}
static void Line3d(HDC hdc, int x1, int y1, int x2, int y2, COLORREF c) {
  // A strip one unit thick: only the side on which both ends agree is widened by 1. Along its
  // length the end point stays outside.
  RECT r = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + (x1 == x2 ? 1 : 0), std::max(y1, y2) + (y1 == y2 ? 1 : 0)};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
  if (!qrc) return FALSE;
  RECT r = *qrc;
  // Draws one ring of the edge and then moves the rectangle in by 1. A second call draws the inner
  // ring inside the first, and what remains is the area for the middle or for the caller.
  auto pass = [&](COLORREF tl, COLORREF brc) {
    if (grfFlags & BF_TOP) Line3d(hdc, r.left, r.top, r.right - 1, r.top, tl);
    if (grfFlags & BF_LEFT) Line3d(hdc, r.left, r.top, r.left, r.bottom - 1, tl);
    if (grfFlags & BF_BOTTOM) Line3d(hdc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, brc);
    if (grfFlags & BF_RIGHT) Line3d(hdc, r.right - 1, r.top, r.right - 1, r.bottom - 1, brc);
    InflateRect(&r, -1, -1);
  };
  COLORREF hl = GetSysColor(COLOR_3DHIGHLIGHT), lt = GetSysColor(COLOR_3DLIGHT), sh = GetSysColor(COLOR_3DSHADOW), dk = GetSysColor(COLOR_3DDKSHADOW);
  if (grfFlags & BF_MONO) hl = lt = sh = dk = GetSysColor(COLOR_WINDOWFRAME);
  // Light falls from the top left: a raised ring has its light colour there and the dark one at
  // the bottom right, and a sunken ring the other way round. The outer ring must come first, as
  // each pass shrinks the rectangle.
  if (edge & BDR_OUTER) pass((edge & BDR_RAISEDOUTER) ? lt : sh, (edge & BDR_RAISEDOUTER) ? dk : hl);
  if (edge & BDR_INNER) pass((edge & BDR_RAISEDINNER) ? hl : dk, (edge & BDR_RAISEDINNER) ? sh : lt);
  if (grfFlags & BF_MIDDLE) {
    HBRUSH b = GetSysColorBrush(COLOR_3DFACE);
    FillRect(hdc, &r, b);
  }
  // Gives the caller the area inside the edge, so that its content can be placed there.
  if (grfFlags & BF_ADJUST) *qrc = r;
  return TRUE;
}
BOOL DrawFrameControl(HDC hdc, LPRECT r, UINT type, UINT state) {
  if (!r) return FALSE;
  if (type == DFC_BUTTON) {
    // DFCS_BUTTONCHECK is 0 and cannot be found by testing a bit. The comparison catches it, as a
    // state whose low byte names no other button.
    if (state & (DFCS_BUTTONCHECK | DFCS_BUTTONRADIO | DFCS_BUTTON3STATE) || (state & 0xFF) == DFCS_BUTTONCHECK) {
      if ((state & 0x1F) == DFCS_BUTTONPUSH) goto push;
      RECT box = *r;
      DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      FillRect(hdc, &box, GetSysColorBrush((state & DFCS_INACTIVE) ? COLOR_3DFACE : COLOR_WINDOW));
      if (state & DFCS_CHECKED) {
        HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
        HGDIOBJ old = SelectObject(hdc, pen);
        int w = box.right - box.left, h = box.bottom - box.top;
        // The tick runs through three points set as fractions of the box: in one of 20 by 20 it
        // goes from 4,10 down to 8,15 and up to 16,5.
        MoveToEx(hdc, box.left + w / 5, box.top + h / 2, nullptr);
        LineTo(hdc, box.left + w * 2 / 5, box.top + h * 3 / 4);
        LineTo(hdc, box.left + w * 4 / 5, box.top + h / 4);
        // The old pen goes back in before the new one is deleted, so the DC is not left with a
        // dead handle.
        SelectObject(hdc, old);
        DeleteObject(pen);
      }
      return TRUE;
    }
  push:
    RECT b = *r;
    DrawEdge(hdc, &b, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    return TRUE;
  }
  if (type == DFC_SCROLL) {
    // A scroll-bar arrow button: a raised (or pushed) face with a solid
    // triangle pointing the button's way.
    RECT b = *r;
    DrawEdge(hdc, &b, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    int w = b.right - b.left, h = b.bottom - b.top;
    // The triangle's base is half the shorter side, made even so that its tip lies in the middle.
    // A button of 17 by 17 has 13 left inside its edge, which gives 6 and a half base of 3.
    int side = std::max(2, std::min(w, h) / 2);
    if (side % 2) --side;
    // A pushed button shows its arrow one pixel further right and down.
    int cx = b.left + w / 2 + ((state & DFCS_PUSHED) ? 1 : 0);
    int cy = b.top + h / 2 + ((state & DFCS_PUSHED) ? 1 : 0);
    int half = side / 2;
    POINT tri[3];
    switch (state & 0x1F) {
      case DFCS_SCROLLUP: tri[0] = {cx - half, cy + half / 2}; tri[1] = {cx + half, cy + half / 2}; tri[2] = {cx, cy - half / 2 - 1}; break;
      case DFCS_SCROLLLEFT: tri[0] = {cx + half / 2, cy - half}; tri[1] = {cx + half / 2, cy + half}; tri[2] = {cx - half / 2 - 1, cy}; break;
      case DFCS_SCROLLRIGHT: tri[0] = {cx - half / 2, cy - half}; tri[1] = {cx - half / 2, cy + half}; tri[2] = {cx + half / 2 + 1, cy}; break;
      default: tri[0] = {cx - half, cy - half / 2}; tri[1] = {cx + half, cy - half / 2}; tri[2] = {cx, cy + half / 2 + 1}; break;
    }
    COLORREF c = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    HBRUSH br = CreateSolidBrush(c);
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ ob = SelectObject(hdc, br), op = SelectObject(hdc, pen);
    Polygon(hdc, tri, 3);
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
    DeleteObject(br);
    DeleteObject(pen);
    return TRUE;
  }
  RECT b = *r;
  return DrawEdge(hdc, &b, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
  DCData* d = DC(hdc);
  GdiObj* o = Obj(hrgn, kRgn);
  if (!d || !o) return FALSE;
  RasterOnly(d);  // drawn on the image alone
  QImage* img = Target(d);
  if (!img) return FALSE;
  QPainter p(img);
  // The region is taken in device pixels, like the clip it is cut with. The box around it is then
  // filled with the region itself as the clip, so brushes with a pattern work as well.
  QRegion r = o->rgn;
  if (d->hasClip) r &= d->clip;
  p.setClipRegion(r);
  p.fillRect(r.boundingRect(), MakeBrush(d, hbr));
  p.end();
  Changed(d);
  return TRUE;
}
BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
  GdiObj* o = Obj(hrgn, kRgn);
  if (!o) return FALSE;
  // A pixel lies inside when the region also holds the pixels w to its left and right and h above
  // and below it. Taking those away leaves the border: of a square of 10 by 10 with a border of 1,
  // the inner 8 by 8.
  QRegion inner = o->rgn.translated(w, 0) & o->rgn.translated(-w, 0) & o->rgn.translated(0, h) & o->rgn.translated(0, -h);
  HRGN frame = NewRgn(o->rgn.subtracted(inner));
  BOOL ok = FillRgn(hdc, frame, hbr);
  DeleteObject(frame);
  return ok;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON hIcon, int cx, int cy, UINT, HBRUSH, UINT) {
  DCData* d = DC(hdc);
  GdiObj* o = Obj(hIcon, kIcon);
  if (!d || !o) return FALSE;
  RasterOnly(d);  // drawn on the image alone
  QImage* img = Target(d);
  if (!img) return FALSE;
  QPainter p(img);
  if (d->hasClip) p.setClipRegion(d->clip);
  // Only the position goes through the mapping. The size counts in device pixels, and a size of 0
  // leaves the icon as large as it is.
  POINT pt = {x, y};
  LPtoDP(hdc, &pt, 1);
  QImage icon = o->image;
  if (cx > 0 && cy > 0 && icon.size() != QSize(cx, cy)) icon = icon.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  p.drawImage(pt.x, pt.y, icon);
  p.end();
  Changed(d);
  return TRUE;
}
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) { return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL); }

// ---- Icons and cursors

namespace {
// The system icons, drawn by the style of the application, made once for each number and then
// shared. They are marked stock, so a program that destroys what it loaded does not take the icon
// from the others.
HICON SystemIcon(UINT id) {
  static std::map<UINT, HICON> cache;
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  EnsureApplication();
  QStyle::StandardPixmap sp = QStyle::SP_DesktopIcon;
  switch (id) {
    case 32513: sp = QStyle::SP_MessageBoxCritical; break;
    case 32514: sp = QStyle::SP_MessageBoxQuestion; break;
    case 32515: sp = QStyle::SP_MessageBoxWarning; break;
    case 32516: sp = QStyle::SP_MessageBoxInformation; break;
    default: sp = QStyle::SP_ComputerIcon; break;
  }
  // Remains as it is, a transparent picture, when there is no widget application or the style has
  // no icon, so the caller still gets a valid handle.
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QPixmap pm = app->style()->standardIcon(sp).pixmap(32, 32);
    if (!pm.isNull()) img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  }
  HICON h = NewIconFromImage(img);
  if (GdiObj* o = Obj(h)) o->stock = true;
  cache[id] = h;
  return h;
}
}  // namespace

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
  // Without a module a number names one of the system's icons. A name, or a number with a module,
  // is looked up in the resources, and the icon from there belongs to the caller.
  if (!hInstance && IS_INTRESOURCE(lpIconName)) return SystemIcon((UINT)(ULONG_PTR)lpIconName);
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (!rc::FindIcon(hInstance, lpIconName, &data, &size)) return nullptr;
  QImage img;
  if (!img.loadFromData(data, (int)size, "ICO")) {
    // An icon file Qt cannot read: its first image as a DIB.
    return nullptr;
  }
  return NewIconFromImage(img);
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR name) {
  static std::map<UINT, HCURSOR> cache;
  if (!hInstance && IS_INTRESOURCE(name)) {
    UINT id = (UINT)(ULONG_PTR)name;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (id) {
      case 32513: shape = Qt::IBeamCursor; break;
      case 32514: shape = Qt::WaitCursor; break;
      case 32515: shape = Qt::CrossCursor; break;
      case 32516: shape = Qt::UpArrowCursor; break;
      case 32642: shape = Qt::SizeFDiagCursor; break;
      case 32643: shape = Qt::SizeBDiagCursor; break;
      case 32644: shape = Qt::SizeHorCursor; break;
      case 32645: shape = Qt::SizeVerCursor; break;
      case 32646: shape = Qt::SizeAllCursor; break;
      case 32648: shape = Qt::ForbiddenCursor; break;
      case 32649: shape = Qt::PointingHandCursor; break;
      case 32650: shape = Qt::BusyCursor; break;
      case 32651: shape = Qt::WhatsThisCursor; break;
      case 32512: shape = Qt::ArrowCursor; break;
      // An unknown number gives null and is not put in the cache.
      default: return nullptr;
    }
    GdiObj* o = NewObj(kIcon);
    o->stock = true;
    // The shape is what counts for a system cursor; CursorShapeOf hands it to the window code. The
    // picture is an empty placeholder.
    o->cursorShape = shape;
    o->image = QImage(32, 32, QImage::Format_ARGB32);
    o->image.fill(Qt::transparent);
    cache[id] = (HCURSOR)o;
    return (HCURSOR)o;
  }
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (!rc::FindCursor(hInstance, name, &data, &size)) return nullptr;
  QImage img;
  // .cur files share the .ico layout; Qt reads them as icons.
  std::vector<BYTE> copy(data, data + size);
  // The third byte of the file tells cursors, 2, from icons, 1. It is changed in a copy because
  // the resource data must stay as it is.
  if (copy.size() > 4) copy[2] = 1;
  if (!img.loadFromData(copy.data(), (int)copy.size(), "ICO")) return nullptr;
  return NewIconFromImage(img);
}

namespace afxq {
// From here on DeleteObject and DestroyIcon leave the object alone, so it can be handed to
// programs that tidy up after themselves.
void MarkStockObject(HGDIOBJ h) {
  if (GdiObj* o = Obj(h)) o->stock = true;
}
int CursorShapeOf(HCURSOR h) {
  GdiObj* o = Obj(h, kIcon);
  return o ? o->cursorShape : -1;
}
}

HANDLE LoadImage(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (fuLoad & LR_LOADFROMFILE) {
    QImage img(Q(name));
    if (img.isNull()) return nullptr;
    if (cx > 0 && cy > 0) img = img.scaled(cx, cy);
    return type == IMAGE_BITMAP ? (HANDLE)NewBitmapFromImage(img) : (HANDLE)NewIconFromImage(img);
  }
  switch (type) {
    case IMAGE_BITMAP: return LoadBitmap(hInst, name);
    case IMAGE_ICON: {
      HICON h = LoadIcon(hInst, name);
      GdiObj* o = Obj(h, kIcon);
      // Scales the icon the caller has just received. The shared system icons are left out, since
      // a change would show in each place that uses them.
      if (o && cx > 0 && cy > 0 && o->image.size() != QSize(cx, cy) && !o->stock) o->image = o->image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      return h;
    }
    case IMAGE_CURSOR: return LoadCursor(hInst, name);
    default: return nullptr;
  }
}
BOOL DestroyIcon(HICON hIcon) { return DeleteObject(hIcon); }
BOOL DestroyCursor(HCURSOR hCursor) { return DeleteObject(hCursor); }
HICON CopyIcon(HICON hIcon) {
  GdiObj* o = Obj(hIcon, kIcon);
  return o ? NewIconFromImage(o->image) : nullptr;
}
// Makes two new bitmaps, colour and mask, which the caller has to delete. The hot spot is given as
// 0,0.
BOOL GetIconInfo(HICON hIcon, PICONINFO ii) {
  GdiObj* o = Obj(hIcon, kIcon);
  if (!o || !ii) return FALSE;
  ii->fIcon = o->cursorShape < 0;
  ii->xHotspot = ii->yHotspot = 0;
  ii->hbmColor = NewBitmapFromImage(o->image);
  QImage mask(o->image.size(), QImage::Format_RGB32);
  // The mask is white where the icon lets the background through, that is, below half opacity.
  // CreateIconIndirect reads it the same way.
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) mask.setPixel(x, y, qAlpha(o->image.pixel(x, y)) < 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  ii->hbmMask = NewBitmapFromImage(mask);
  if (GdiObj* m = Obj(ii->hbmMask)) m->bpp = 1;
  return TRUE;
}
HICON CreateIconIndirect(PICONINFO ii) {
  if (!ii) return nullptr;
  QImage* color = BitmapImage(ii->hbmColor);
  QImage* mask = BitmapImage(ii->hbmMask);
  if (!color && !mask) return nullptr;
  // The colour bitmap gives the picture, and the mask makes its white places transparent. With a
  // mask alone, the mask itself becomes the picture.
  QImage img = (color ? *color : *mask).convertToFormat(QImage::Format_ARGB32);
  if (mask && color)
    for (int y = 0; y < img.height() && y < mask->height(); ++y)
      for (int x = 0; x < img.width() && x < mask->width(); ++x)
        if (qGray(mask->pixel(x, y)) >= 128) img.setPixel(x, y, qRgba(0, 0, 0, 0));
  return NewIconFromImage(img);
}

// ---------------------------------------------------------------------------
// The MFC wrappers

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {
// Wrapper objects for handles without one (MFC's temporary objects); kept
// for the life of the handle.
template <class T>
T* TempWrapper(HGDIOBJ h) {
  // Returns the same wrapper for the same handle, so the pointer can be kept and compared. The map
  // is a static of each instance of the template, so a handle asked for as CPen and as CGdiObject
  // has two wrappers. They belong to the map; callers must not delete them.
  if (!h) return nullptr;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  static std::map<HGDIOBJ, T*> map;
  auto it = map.find(h);
  if (it != map.end()) return it->second;
  T* t = new T;
  t->m_hObject = h;
  map[h] = t;
  return t;
}
}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }
CGdiObject::operator HGDIOBJ() const { return GetSafeHandle(); }
HGDIOBJ CGdiObject::GetSafeHandle() const { return this == nullptr ? nullptr : m_hObject; }
CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ h) { return TempWrapper<CGdiObject>(h); }
// The object takes the handle over and deletes it in its destructor. A handle it held before is
// not freed here, so it has to be detached or deleted first.
BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h) return FALSE;
  m_hObject = h;
  return TRUE;
}
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detached before the deletion, so the object no longer holds the handle whatever the result.
  BOOL ok = ::DeleteObject(Detach());
  return ok;
}
int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
UINT CGdiObject::GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }
BOOL CGdiObject::CreateStockObject(int nIndex) { return (m_hObject = ::GetStockObject(nIndex)) != nullptr; }

CPen::CPen(int s, int w, COLORREF c) { CreatePen(s, w, c); }
CPen::CPen(int s, int w, const LOGBRUSH* lb, int n, const DWORD* st) { CreatePen(s, w, lb, n, st); }
CPen* PASCAL CPen::FromHandle(HPEN h) { return TempWrapper<CPen>(h); }
BOOL CPen::CreatePen(int s, int w, COLORREF c) { return Attach(::CreatePen(s, w, c)); }
BOOL CPen::CreatePen(int s, int w, const LOGBRUSH* lb, int n, const DWORD* st) { return Attach(::ExtCreatePen((DWORD)s, (DWORD)w, lb, (DWORD)n, st)); }
BOOL CPen::CreatePenIndirect(LPLOGPEN p) { return Attach(::CreatePenIndirect(p)); }
int CPen::GetLogPen(LOGPEN* p) { return ::GetObject(m_hObject, sizeof(LOGPEN), p); }
int CPen::GetExtLogPen(EXTLOGPEN* p) {
  LOGPEN lp;
  if (!GetLogPen(&lp)) return 0;
  memset(p, 0, sizeof *p);
  p->elpPenStyle = lp.lopnStyle;
  p->elpWidth = (DWORD)lp.lopnWidth.x;
  p->elpColor = lp.lopnColor;
  return sizeof(EXTLOGPEN);
}

CBrush::CBrush(COLORREF c) { CreateSolidBrush(c); }
CBrush::CBrush(int i, COLORREF c) { CreateHatchBrush(i, c); }
CBrush::CBrush(CBitmap* b) { CreatePatternBrush(b); }
CBrush* PASCAL CBrush::FromHandle(HBRUSH h) { return TempWrapper<CBrush>(h); }
BOOL CBrush::CreateSolidBrush(COLORREF c) { return Attach(::CreateSolidBrush(c)); }
BOOL CBrush::CreateHatchBrush(int i, COLORREF c) { return Attach(::CreateHatchBrush(i, c)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
BOOL CBrush::CreatePatternBrush(CBitmap* b) { return Attach(::CreatePatternBrush((HBITMAP)b->GetSafeHandle())); }
// A brush of its own in the system's colour and not the shared system brush, so that the
// destructor has something it may delete.
BOOL CBrush::CreateSysColorBrush(int i) { return Attach(::CreateSolidBrush(GetSysColor(i))); }
int CBrush::GetLogBrush(LOGBRUSH* lb) { return ::GetObject(m_hObject, sizeof(LOGBRUSH), lb); }

CFont* PASCAL CFont::FromHandle(HFONT h) { return TempWrapper<CFont>(h); }
BOOL CFont::CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
BOOL CFont::CreateFont(int h, int w, int e, int o, int wt, BYTE it, BYTE u, BYTE s, BYTE cs, BYTE op, BYTE cp, BYTE q, BYTE pf, LPCTSTR face) {
  return Attach(::CreateFont(h, w, e, o, wt, it, u, s, cs, op, cp, q, pf, face));
}
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR face, CDC* pDC) {
  LOGFONT lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  // The size is in tenths of a point, 90 for 9 points. The height field carries it as it is to
  // CreatePointFontIndirect, which turns it into units.
  lf.lfHeight = nPointSize;
  if (face) strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&lf, pDC);
}
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
  LOGFONT lf = *lpLogFont;
  // Tenths of a point as character height in the logical units of the DC
  // (its logical inch and mapping mode: a printer's 300 or 600 dpi, a
  // screen's 96); without a DC, the screen's.
  HDC hdc = pDC ? (pDC->m_hAttribDC ? pDC->m_hAttribDC : pDC->m_hDC) : nullptr;
  if (!hdc) {
    // 720 tenths of a point make an inch: 90 gives 90 * 96 / 720 = 12, stored as -12, because a
    // negative height means the characters without the leading.
    lf.lfHeight = -(LONG)std::lround(lf.lfHeight * 96.0 / 720.0);
    return CreateFontIndirect(&lf);
  }
  // On a printer with 600 dots to the inch a size of 90 gives 75 pixels, which the next step turns
  // into logical units.
  POINT pt[2] = {{0, 0}, {0, (LONG)std::lround(lf.lfHeight * (double)::GetDeviceCaps(hdc, LOGPIXELSY) / 720.0)}};
  ::DPtoLP(hdc, pt, 2);
  // The distance between two mapped points is used, so that the origins of the DC cancel out. Its
  // sign is fixed to negative, whichever way y grows.
  lf.lfHeight = -std::labs(pt[1].y - pt[0].y);
  return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONT* lf) { return ::GetObject(m_hObject, sizeof(LOGFONT), lf); }

CBitmap* PASCAL CBitmap::FromHandle(HBITMAP h) { return TempWrapper<CBitmap>(h); }
BOOL CBitmap::LoadBitmap(LPCTSTR name) { return Attach(::LoadBitmap(AfxFindResourceHandle(name, MAKEINTRESOURCE(rc::kBitmap)), name)); }
BOOL CBitmap::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCE(id)); }
BOOL CBitmap::LoadOEMBitmap(UINT) { return FALSE; }
BOOL CBitmap::LoadMappedBitmap(UINT id, UINT, void*, int) { return LoadBitmap(id); }
BOOL CBitmap::CreateBitmap(int w, int h, UINT p, UINT b, const void* bits) { return Attach(::CreateBitmap(w, h, p, b, bits)); }
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP bm) { return bm && CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int w, int h) { return Attach(::CreateCompatibleBitmap(pDC->GetSafeHdc(), w, h)); }
BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int w, int h) { return CreateCompatibleBitmap(pDC, w, h); }
int CBitmap::GetBitmap(BITMAP* bm) { return ::GetObject(m_hObject, sizeof(BITMAP), bm); }
DWORD CBitmap::SetBitmapBits(DWORD n, const void* bits) { return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, n, bits); }
DWORD CBitmap::GetBitmapBits(DWORD n, LPVOID bits) const { return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)n, bits); }
CSize CBitmap::SetBitmapDimension(int w, int h) {
  GdiObj* o = Obj(m_hObject, kBitmap);
  if (!o) return CSize();
  CSize old(o->dimension);
  o->dimension = SIZE{w, h};
  return old;
}
CSize CBitmap::GetBitmapDimension() const { GdiObj* o = Obj(m_hObject, kBitmap); return o ? CSize(o->dimension) : CSize(); }

CPoint CDC::GetBrushOrg() const {
  POINT p = {0, 0};
  ::GetBrushOrgEx(m_hDC, &p);
  return p;
}
CPoint CDC::SetBrushOrg(int x, int y) {
  POINT p = {0, 0};
  ::SetBrushOrgEx(m_hDC, x, y, &p);
  return p;
}
CPoint CDC::SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
CPalette* PASCAL CPalette::FromHandle(HPALETTE h) { return TempWrapper<CPalette>(h); }
BOOL CPalette::CreatePalette(LPLOGPALETTE lp) { return Attach(::CreatePalette(lp)); }
BOOL CPalette::CreateHalftonePalette(CDC*) {
  // LOGPALETTE holds one entry itself, so this leaves more than enough room for the 216 written
  // below: six steps of 51, from 0 to 255, for each of three colours.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 216;
  int i = 0;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) lp->palPalEntry[i++] = PALETTEENTRY{(BYTE)(r * 51), (BYTE)(g * 51), (BYTE)(b * 51), 0};
  return CreatePalette(lp);
}
int CPalette::GetEntryCount() { WORD n = 0; ::GetObject(m_hObject, sizeof n, &n); return n; }
UINT CPalette::GetPaletteEntries(UINT s, UINT n, LPPALETTEENTRY p) const { return ::GetPaletteEntries((HPALETTE)m_hObject, s, n, p); }
UINT CPalette::SetPaletteEntries(UINT s, UINT n, LPPALETTEENTRY p) { return ::SetPaletteEntries((HPALETTE)m_hObject, s, n, p); }
UINT CPalette::GetNearestPaletteIndex(COLORREF c) const { return ::GetNearestPaletteIndex((HPALETTE)m_hObject, c); }
BOOL CPalette::ResizePalette(UINT n) {
  GdiObj* o = Obj(m_hObject, kPal);
  if (!o || n == 0 || n > 256) return FALSE;
  // Added entries are zero and so black; entries past a smaller size are lost.
  o->pal.resize(n);
  return TRUE;
}
void CPalette::AnimatePalette(UINT s, UINT n, LPPALETTEENTRY p) { SetPaletteEntries(s, n, p); }

CRgn* PASCAL CRgn::FromHandle(HRGN h) { return TempWrapper<CRgn>(h); }
BOOL CRgn::CreateRectRgn(int a, int b, int c, int d) { return Attach(::CreateRectRgn(a, b, c, d)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
BOOL CRgn::CreateEllipticRgn(int a, int b, int c, int d) { return Attach(::CreateEllipticRgn(a, b, c, d)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT r) { return r && CreateEllipticRgn(r->left, r->top, r->right, r->bottom); }
BOOL CRgn::CreatePolygonRgn(LPPOINT p, int n, int m) { return Attach(::CreatePolygonRgn(p, n, m)); }
BOOL CRgn::CreateRoundRectRgn(int a, int b, int c, int d, int e, int f) { return Attach(::CreateRoundRectRgn(a, b, c, d, e, f)); }
void CRgn::SetRectRgn(int a, int b, int c, int d) { ::SetRectRgn((HRGN)m_hObject, a, b, c, d); }
void CRgn::SetRectRgn(LPCRECT r) { ::SetRectRgn((HRGN)m_hObject, r->left, r->top, r->right, r->bottom); }
// The result goes into the region this object already holds. An object without one gets ERROR, so
// a region has to be created first, even an empty one.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int m) { return ::CombineRgn((HRGN)m_hObject, (HRGN)a->GetSafeHandle(), (HRGN)b->GetSafeHandle(), m); }
int CRgn::CopyRgn(CRgn* s) { return ::CombineRgn((HRGN)m_hObject, (HRGN)s->GetSafeHandle(), nullptr, RGN_COPY); }
BOOL CRgn::EqualRgn(CRgn* r) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)r->GetSafeHandle()); }
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
int CRgn::OffsetRgn(POINT p) { return ::OffsetRgn((HRGN)m_hObject, p.x, p.y); }
int CRgn::GetRgnBox(LPRECT r) const { return ::GetRgnBox((HRGN)m_hObject, r); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
BOOL CRgn::PtInRegion(POINT p) const { return ::PtInRegion((HRGN)m_hObject, p.x, p.y); }
BOOL CRgn::RectInRegion(LPCRECT r) const { return ::RectInRegion((HRGN)m_hObject, r); }

// ---- CDC

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bPrinting(FALSE) {}
CDC::~CDC() {
  // Only memory and display DCs are deleted here. A window's DC goes back through ReleaseDC or
  // EndPaint, which the derived classes call before this destructor runs.
  if (m_hDC && DC(m_hDC) && !DC(m_hDC)->window) ::DeleteDC(m_hDC);
}
HDC CDC::GetSafeHdc() const { return this == nullptr ? nullptr : m_hDC; }
CDC* PASCAL CDC::FromHandle(HDC h) {
  if (!h) return nullptr;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  static std::map<HDC, CDC*> map;
  auto it = map.find(h);
  if (it != map.end()) {
    // The wrapper may have been detached since it was made, so both handles are set again at each
    // call.
    it->second->m_hDC = it->second->m_hAttribDC = h;
    return it->second;
  }
  CDC* dc = new CDC;
  dc->m_hDC = dc->m_hAttribDC = h;
  map[h] = dc;
  return dc;
}
BOOL CDC::Attach(HDC h) {
  if (!h) return FALSE;
  m_hDC = m_hAttribDC = h;
  return TRUE;
}
HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}
BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC->GetSafeHdc())); }
BOOL CDC::CreateDC(LPCTSTR a, LPCTSTR b, LPCTSTR c, const void* d) { return Attach(::CreateDC(a, b, c, d)); }
BOOL CDC::CreateIC(LPCTSTR a, LPCTSTR b, LPCTSTR c, const void* d) { return Attach(::CreateDC(a, b, c, d)); }
BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // The handle leaves the object before the DC is deleted, so the destructor finds nothing more to
  // do.
  return ::DeleteDC(Detach());
}
CWnd* CDC::GetWindow() const {
  DCData* d = DC(m_hDC);
  return d && d->window ? CWnd::FromHandle(d->hwnd) : nullptr;
}
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int n) { return ::RestoreDC(m_hDC, n); }
int CDC::GetDeviceCaps(int i) const { return ::GetDeviceCaps(m_hDC, i); }
CGdiObject* CDC::SelectStockObject(int i) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(i))); }
// The returned object is the cached wrapper of the former pen's handle, which need not be the CPen
// that made it. Selecting it again restores the pen all the same, since only the handle counts.
// The other kinds below work alike.
CPen* CDC::SelectObject(CPen* p) { return CPen::FromHandle((HPEN)::SelectObject(m_hDC, p->GetSafeHandle())); }
CBrush* CDC::SelectObject(CBrush* p) { return CBrush::FromHandle((HBRUSH)::SelectObject(m_hDC, p->GetSafeHandle())); }
CFont* CDC::SelectObject(CFont* p) { return CFont::FromHandle((HFONT)::SelectObject(m_hDC, p->GetSafeHandle())); }
CBitmap* CDC::SelectObject(CBitmap* p) { return CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, p->GetSafeHandle())); }
int CDC::SelectObject(CRgn* p) { return ::SelectClipRgn(m_hDC, (HRGN)p->GetSafeHandle()); }
CGdiObject* CDC::SelectObject(CGdiObject* p) { return CGdiObject::FromHandle(::SelectObject(m_hDC, p->GetSafeHandle())); }
HGDIOBJ CDC::SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
CPalette* CDC::SelectPalette(CPalette* p, BOOL b) { return CPalette::FromHandle(::SelectPalette(m_hDC, (HPALETTE)p->GetSafeHandle(), b)); }
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetBkMode(int m) { return ::SetBkMode(m_hDC, m); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
int CDC::SetROP2(int m) { return ::SetROP2(m_hDC, m); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
int CDC::SetStretchBltMode(int m) { return ::SetStretchBltMode(m_hDC, m); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hDC); }
UINT CDC::SetTextAlign(UINT f) { return ::SetTextAlign(m_hDC, f); }
int CDC::GetPolyFillMode() const { DCData* d = DC(m_hDC); return d ? d->polyFill : 0; }
int CDC::SetPolyFillMode(int m) { DCData* d = DC(m_hDC); if (!d) return 0; int o = d->polyFill; d->polyFill = m; return o; }
int CDC::GetMapMode() const { return ::GetMapMode(m_hDC); }
int CDC::SetMapMode(int m) { return ::SetMapMode(m_hDC, m); }
CPoint CDC::GetViewportOrg() const { DCData* d = DC(m_hDC); return d ? CPoint(d->vpOrg) : CPoint(); }
CPoint CDC::SetViewportOrg(int x, int y) { POINT p = {0, 0}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
CPoint CDC::OffsetViewportOrg(int w, int h) { CPoint o = GetViewportOrg(); return SetViewportOrg(o.x + w, o.y + h); }
CSize CDC::GetViewportExt() const { DCData* d = DC(m_hDC); return d ? CSize(d->vpExt) : CSize(); }
CSize CDC::SetViewportExt(int cx, int cy) { SIZE s = {0, 0}; ::SetViewportExtEx(m_hDC, cx, cy, &s); return s; }
CPoint CDC::GetWindowOrg() const { DCData* d = DC(m_hDC); return d ? CPoint(d->winOrg) : CPoint(); }
CPoint CDC::SetWindowOrg(int x, int y) { POINT p = {0, 0}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
CPoint CDC::OffsetWindowOrg(int w, int h) { CPoint o = GetWindowOrg(); return SetWindowOrg(o.x + w, o.y + h); }
CSize CDC::GetWindowExt() const { DCData* d = DC(m_hDC); return d ? CSize(d->winExt) : CSize(); }
CSize CDC::SetWindowExt(int cx, int cy) { SIZE s = {0, 0}; ::SetWindowExtEx(m_hDC, cx, cy, &s); return s; }
void CDC::DPtoLP(LPPOINT p, int n) const { ::DPtoLP(m_hDC, p, n); }
// A RECT is read as two points, left-top and right-bottom. In modes with y upwards the result can
// have its top below its bottom in number, as it is not put in order.
void CDC::DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
void CDC::DPtoLP(LPSIZE s) const {
  DCData* d = DC(m_hDC);
  if (!d) return;
  // A size has no origin, so only the scale applies, and without its sign.
  s->cx = (LONG)std::lround(s->cx / std::fabs(ScaleX(d)));
  s->cy = (LONG)std::lround(s->cy / std::fabs(ScaleY(d)));
}
void CDC::LPtoDP(LPPOINT p, int n) const { ::LPtoDP(m_hDC, p, n); }
void CDC::LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
void CDC::LPtoDP(LPSIZE s) const {
  DCData* d = DC(m_hDC);
  if (!d) return;
  s->cx = (LONG)std::lround(s->cx * std::fabs(ScaleX(d)));
  s->cy = (LONG)std::lround(s->cy * std::fabs(ScaleY(d)));
}
void CDC::DPtoHIMETRIC(LPSIZE s) const {
  // 2540 hundredths of a millimetre make an inch, and an inch has 96 pixels here.
  s->cx = (LONG)std::lround(s->cx * 2540.0 / 96);
  s->cy = (LONG)std::lround(s->cy * 2540.0 / 96);
}
void CDC::HIMETRICtoDP(LPSIZE s) const {
  s->cx = (LONG)std::lround(s->cx * 96 / 2540.0);
  s->cy = (LONG)std::lround(s->cy * 96 / 2540.0);
}
void CDC::LPtoHIMETRIC(LPSIZE s) const { LPtoDP(s); DPtoHIMETRIC(s); }
void CDC::HIMETRICtoLP(LPSIZE s) const { HIMETRICtoDP(s); DPtoLP(s); }
int CDC::GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
int CDC::SelectClipRgn(CRgn* p) { return ::SelectClipRgn(m_hDC, (HRGN)p->GetSafeHandle()); }
int CDC::SelectClipRgn(CRgn* p, int mode) {
  DCData* d = DC(m_hDC);
  if (!d) return ERROR;
  if (mode == RGN_COPY) return SelectClipRgn(p);
  GdiObj* o = Obj(p->GetSafeHandle(), kRgn);
  if (!o) return ERROR;
  // Without a clip this is the whole surface, so that combining with RGN_DIFF cuts a hole in it.
  // The region is taken in device pixels.
  QRegion cur = FullClip(d);
  switch (mode) {
    case RGN_AND: d->clip = cur & o->rgn; break;
    case RGN_OR: d->clip = cur | o->rgn; break;
    case RGN_XOR: d->clip = cur ^ o->rgn; break;
    case RGN_DIFF: d->clip = cur - o->rgn; break;
    default: return ERROR;
  }
  d->hasClip = true;
  return RgnType(d->clip);
}
int CDC::ExcludeClipRect(int a, int b, int c, int d) { return ::ExcludeClipRect(m_hDC, a, b, c, d); }
int CDC::ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
int CDC::IntersectClipRect(int a, int b, int c, int d) { return ::IntersectClipRect(m_hDC, a, b, c, d); }
int CDC::IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
int CDC::OffsetClipRgn(int x, int y) {
  DCData* d = DC(m_hDC);
  // No clip covers everything, and moving that changes nothing.
  if (!d || !d->hasClip) return SIMPLEREGION;
  d->clip.translate(x, y);
  return RgnType(d->clip);
}
BOOL CDC::PtVisible(int x, int y) const {
  DCData* d = DC(m_hDC);
  if (!d) return FALSE;
  POINT p = {x, y};
  ::LPtoDP(m_hDC, &p, 1);
  return FullClip(d).contains(QPoint(p.x, p.y));
}
BOOL CDC::RectVisible(LPCRECT r) const {
  DCData* d = DC(m_hDC);
  if (!d || !r) return FALSE;
  return FullClip(d).intersects(DevRect(d, r->left, r->top, r->right - r->left, r->bottom - r->top));
}
CPoint CDC::GetCurrentPosition() const { DCData* d = DC(m_hDC); return d ? CPoint(d->cur.x(), d->cur.y()) : CPoint(); }
CPoint CDC::MoveTo(int x, int y) { POINT p = {0, 0}; ::MoveToEx(m_hDC, x, y, &p); return p; }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Arc(int a, int b, int c, int d, int e, int f, int g, int h) { return ::Arc(m_hDC, a, b, c, d, e, f, g, h); }
BOOL CDC::Arc(LPCRECT r, POINT s, POINT e) { return ::Arc(m_hDC, r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
BOOL CDC::Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
BOOL CDC::PolyBezier(const POINT* p, int n) { return ::PolyBezier(m_hDC, p, (DWORD)n); }
BOOL CDC::PolyPolyline(const POINT* p, const DWORD* counts, int n) {
  // The points of the figures lie one after the other in one array, and counts says how many
  // belong to each.
  for (int i = 0; i < n; ++i) {
    ::Polyline(m_hDC, p, (int)counts[i]);
    p += counts[i];
  }
  return TRUE;
}
void CDC::FillRect(LPCRECT r, CBrush* b) { ::FillRect(m_hDC, r, (HBRUSH)b->GetSafeHandle()); }
void CDC::FrameRect(LPCRECT r, CBrush* b) { ::FrameRect(m_hDC, r, (HBRUSH)b->GetSafeHandle()); }
void CDC::InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
// Fills through the opaque background of an empty text, which makes no brush. The DC's background
// colour stays at c afterwards.
void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  ::SetBkColor(m_hDC, c);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  RECT r = {x, y, x + cx, y + cy};
  FillSolidRect(&r, c);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) { Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br); }
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  // The right and bottom lines are given with a width or height of -1, counted back from the far
  // edge. The corners are put in order when the text call fills the rectangle, and the line lies
  // just inside.
  FillSolidRect(x + cx, y, -1, cy, br);
  FillSolidRect(x, y + cy, cx, -1, br);
}
BOOL CDC::DrawEdge(LPRECT r, UINT e, UINT f) { return ::DrawEdge(m_hDC, r, e, f); }
void CDC::DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
BOOL CDC::DrawFrameControl(LPRECT r, UINT t, UINT s) { return ::DrawFrameControl(m_hDC, r, t, s); }
BOOL CDC::DrawIcon(int x, int y, HICON h) { return ::DrawIcon(m_hDC, x, y, h); }
BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH) {
  HDC mem = ::CreateCompatibleDC(m_hDC);
  HGDIOBJ old = ::SelectObject(mem, hBitmap);
  BITMAP bm = {};
  ::GetObject(hBitmap, sizeof bm, &bm);
  // A size of 0 takes the bitmap's own width or height.
  BOOL ok = ::StretchBlt(m_hDC, pt.x, pt.y, size.cx ? size.cx : bm.bmWidth, size.cy ? size.cy : bm.bmHeight, mem, 0, 0,
                         bm.bmWidth, bm.bmHeight, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  if (ok && (nFlags & DSS_DISABLED)) {
    DCData* d = DC(m_hDC);
    if (d) RasterOnly(d);  // greyed on the image alone
    if (QImage* img = d ? Target(d) : nullptr) {
      QRect r = DevRect(d, pt.x, pt.y, size.cx ? size.cx : bm.bmWidth, size.cy ? size.cy : bm.bmHeight);
      // The loops are cut to the surface, since the rectangle may stick out of it.
      for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img->height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img->width() - 1); ++x) {
          // Pulls the greys together into a pale middle range: black becomes 96 and white 255 / 2
          // + 96 = 223, so the picture looks faded but can still be made out.
          int g = qGray(img->pixel(x, y)) / 2 + 96;
          img->setPixel(x, y, qRgb(g, g, g));
        }
    }
  }
  return ok;
}
BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush) {
  return DrawState(pt, size, (HBITMAP)pBitmap->GetSafeHandle(), nFlags, (HBRUSH)pBrush->GetSafeHandle());
}
BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT, HBRUSH) { return ::DrawIconEx(m_hDC, pt.x, pt.y, hIcon, size.cx, size.cy, 0, nullptr, DI_NORMAL); }
BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR text, UINT nFlags, BOOL bPrefixText, int nTextLen, HBRUSH) {
  // Without a size the rectangle is made large enough not to cut the text. A text length of 0
  // stands for the whole string and is passed on as -1.
  RECT r = {pt.x, pt.y, pt.x + (size.cx ? size.cx : 10000), pt.y + (size.cy ? size.cy : 10000)};
  COLORREF old = 0;
  if (nFlags & DSS_DISABLED) old = ::SetTextColor(m_hDC, GetSysColor(COLOR_GRAYTEXT));
  int mode = ::SetBkMode(m_hDC, TRANSPARENT);
  ::DrawText(m_hDC, text, nTextLen ? nTextLen : -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | (bPrefixText ? 0 : DT_NOPREFIX));
  ::SetBkMode(m_hDC, mode);
  if (nFlags & DSS_DISABLED) ::SetTextColor(m_hDC, old);
  return TRUE;
}
BOOL CDC::Chord(int a, int b, int c, int d, int e, int f, int g, int h) { return ArcLike(m_hDC, 2, a, b, c, d, e, f, g, h); }
BOOL CDC::Ellipse(int a, int b, int c, int d) { return ::Ellipse(m_hDC, a, b, c, d); }
BOOL CDC::Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::Pie(int a, int b, int c, int d, int e, int f, int g, int h) { return ::Pie(m_hDC, a, b, c, d, e, f, g, h); }
BOOL CDC::Pie(LPCRECT r, POINT s, POINT e) { return ::Pie(m_hDC, r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
BOOL CDC::Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
BOOL CDC::PolyPolygon(const POINT* p, const INT* counts, int n) {
  for (int i = 0; i < n; ++i) {
    ::Polygon(m_hDC, p, counts[i]);
    p += counts[i];
  }
  return TRUE;
}
BOOL CDC::Rectangle(int a, int b, int c, int d) { return ::Rectangle(m_hDC, a, b, c, d); }
BOOL CDC::Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int a, int b, int c, int d, int e, int f) { return ::RoundRect(m_hDC, a, b, c, d, e, f); }
BOOL CDC::RoundRect(LPCRECT r, POINT p) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) { return ::BitBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xs, ys, rop); }
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xs, ys, ws, hs, rop);
}
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
BOOL CDC::SetPixelV(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c) != CLR_INVALID; }
BOOL CDC::FillRgn(CRgn* r, CBrush* b) { return ::FillRgn(m_hDC, (HRGN)r->GetSafeHandle(), (HBRUSH)b->GetSafeHandle()); }
BOOL CDC::FrameRgn(CRgn* r, CBrush* b, int w, int h) { return ::FrameRgn(m_hDC, (HRGN)r->GetSafeHandle(), (HBRUSH)b->GetSafeHandle(), w, h); }
BOOL CDC::InvertRgn(CRgn* r) {
  DCData* d = DC(m_hDC);
  GdiObj* o = Obj(r->GetSafeHandle(), kRgn);
  if (!d || !o) return FALSE;
  // The rectangles of a region do not overlap, so each pixel is inverted once, and a second call
  // brings the picture back.
  for (const QRect& rc : o->rgn) FillWithRop(d, rc, DSTINVERT);
  return TRUE;
}
BOOL CDC::PaintRgn(CRgn* r) { return ::FillRgn(m_hDC, (HRGN)r->GetSafeHandle(), (HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n) { return ::TextOut(m_hDC, x, y, s, n); }
BOOL CDC::TextOut(int x, int y, const CString& s) { return ::TextOut(m_hDC, x, y, s, s.GetLength()); }
BOOL CDC::ExtTextOut(int x, int y, UINT o, LPCRECT r, LPCTSTR s, UINT n, LPINT dx) { return ::ExtTextOut(m_hDC, x, y, o, r, s, n, dx); }
BOOL CDC::ExtTextOut(int x, int y, UINT o, LPCRECT r, const CString& s, LPINT dx) { return ::ExtTextOut(m_hDC, x, y, o, r, s, (UINT)s.GetLength(), dx); }
CSize CDC::TabbedTextOut(int x, int y, LPCTSTR s, int n, int, LPINT, int) {
  ::TextOut(m_hDC, x, y, s, n);
  return GetTextExtent(s, n);
}
int CDC::DrawText(LPCTSTR s, int n, LPRECT r, UINT f) { return ::DrawText(m_hDC, s, n, r, f); }
int CDC::DrawText(const CString& s, LPRECT r, UINT f) { return ::DrawText(m_hDC, s, s.GetLength(), r, f); }
CSize CDC::GetTextExtent(LPCTSTR s, int n) const { SIZE sz = {0, 0}; ::GetTextExtentPoint32(m_hDC, s, n, &sz); return sz; }
CSize CDC::GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
CSize CDC::GetOutputTextExtent(LPCTSTR s, int n) const { return GetTextExtent(s, n); }
CSize CDC::GetOutputTextExtent(const CString& s) const { return GetTextExtent(s); }
CSize CDC::GetTabbedTextExtent(LPCTSTR s, int n, int, LPINT) const { return GetTextExtent(s, n); }
BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
int CDC::GetTextFace(int n, LPTSTR s) const { return ::GetTextFace(m_hDC, n, s); }
int CDC::GetTextFace(CString& s) const {
  char buf[LF_FACESIZE + 1];
  int n = ::GetTextFace(m_hDC, sizeof buf, buf);
  s = buf;
  return n;
}
// 0 is the usual spacing, so a bad DC is reported by 0x80000000.
int CDC::SetTextCharacterExtra(int n) { DCData* d = DC(m_hDC); if (!d) return 0x80000000; int o = d->charExtra; d->charExtra = n; return o; }
int CDC::GetTextCharacterExtra() const { DCData* d = DC(m_hDC); return d ? d->charExtra : 0x80000000; }
BOOL CDC::GetCharWidth(UINT first, UINT last, LPINT buf) const {
  DCData* d = DC(m_hDC);
  QFontMetrics fm(d ? DCFont(d) : FontFromHandle(nullptr));
  for (UINT c = first; c <= last; ++c) {
    char s[3] = {0, 0, 0};
    // Codes above 0xFF are two-byte characters, with the lead byte in the upper half. The zeros
    // around them end the string in both cases.
    if (c > 0xFF) { s[0] = (char)(c >> 8); s[1] = (char)(c & 0xFF); } else s[0] = (char)c;
    *buf++ = fm.horizontalAdvance(Q(s));
  }
  return TRUE;
}
int CDC::SetDIBitsToDevice(int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start, UINT n, const void* bits, const BITMAPINFO* bmi, UINT use) {
  return ::SetDIBitsToDevice(m_hDC, x, y, w, h, xs, ys, start, n, bits, bmi, use);
}
int CDC::StretchDIBits(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits, const BITMAPINFO* bmi, UINT use, DWORD rop) {
  return ::StretchDIBits(m_hDC, x, y, w, h, xs, ys, ws, hs, bits, bmi, use, rop);
}
// Printing goes to the printer DC's job (print.cpp); other DCs refuse.
int CDC::StartDoc(LPCTSTR lpszDocName) { return AfxPrinterStartDoc(m_hDC, lpszDocName); }
int CDC::EndDoc() { return AfxPrinterEndDoc(m_hDC); }
int CDC::AbortDoc() { return AfxPrinterAbortDoc(m_hDC); }
int CDC::StartPage() { return AfxPrinterStartPage(m_hDC); }
int CDC::EndPage() { return AfxPrinterEndPage(m_hDC); }
int CDC::Escape(int, int, LPCSTR, LPVOID) { return 0; }

// Starting the paint marks the window's content as valid and erases the background, so an object
// must be made even by a handler that draws nothing.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
  HDC dc = ::BeginPaint(m_hWnd, &m_ps);
  Attach(dc);
}
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has freed the DC already; the object only has to forget the handle.
  Detach();
}
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) { Attach(::GetDC(m_hWnd)); }
// Detaching first leaves the base class destructor without a handle, so the DC is freed once.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// The DC has to go back through ReleaseDC. The wrapper is the shared one of its handle and must
// not be deleted.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) {
  if (!pDC) return 0;
  HDC h = pDC->m_hDC;
  // Frees the DC but not its CDC object, which stays in the map of CDC::FromHandle for the next DC
  // with the same handle.
  int r = ::ReleaseDC(m_hWnd, h);
  return r;
}
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint)); }
void CWnd::EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }

// ---- Metafiles: recording and playing

HDC CreateMetaFile(LPCSTR lpszFile) {
  if (lpszFile) {  // disk metafiles are not kept
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  EnsureApplication();
  auto* d = new DCData;
  d->bitmap = StockBitmap();
  d->picture.reset(new QPicture);
  d->recorder.reset(new QPainter);
  // The DC is registered only after its painter is open, so a failure can delete it directly.
  if (!d->recorder->begin(d->picture.get())) {
    delete d;
    return nullptr;
  }
  d->recorder->setRenderHint(QPainter::Antialiasing, false);
  AddDC(d);
  return reinterpret_cast<HDC>(d);
}

HMETAFILE CloseMetaFile(HDC hdc) {
  DCData* d = DC(hdc);
  if (!d || !d->recorder) return nullptr;
  // The picture's data is complete only after the painter has ended, so this comes before the
  // bytes are taken.
  d->recorder->end();
  MetaFileContent c;
  c.picture = QByteArray(d->picture->data(), (int)d->picture->size());
  // The window extent is kept for the two free modes only. PlayMetaFile uses it to fit the picture
  // to the viewport of the DC it is played on.
  if (d->mapMode == MM_ISOTROPIC || d->mapMode == MM_ANISOTROPIC) {
    c.mapMode = d->mapMode;
    c.winExt = d->winExt;
  }
  // Closing uses the DC up: its handle is dead after this, and the returned metafile owns its own
  // copy of the data.
  RemoveDC(d);
  delete d;
  return NewMetaFile(c);
}

BOOL PlayMetaFile(HDC hdc, HMETAFILE hmf) {
  DCData* d = DC(hdc);
  MetaFileContent c;
  if (!d || !MetaFileOf(hmf, c)) return FALSE;
  QPicture picture;
  picture.setData(c.picture.constData(), (uint)c.picture.size());
  // The picture's window replaces the target's, as its records would.
  bool scaled = (c.mapMode == MM_ISOTROPIC || c.mapMode == MM_ANISOTROPIC) &&
                (d->mapMode == MM_ISOTROPIC || d->mapMode == MM_ANISOTROPIC) && !d->recorder;
  if (scaled) {
    // The metafile's window takes the place of the target's, whose viewport then decides how large
    // the picture comes out. This stays in the DC after the call; a program that needs the old
    // mapping saves the DC first.
    d->winExt = c.winExt;
    d->winOrg = POINT{0, 0};
    FixIsotropic(d);
  }
  DevPaint dp(d);
  if (!dp.ok()) return FALSE;
  if (d->hasClip) dp.p.setClipRegion(d->clip);
  // Played into another metafile, the picture stays in logical units and is mapped when that one
  // is played.
  if (!d->recorder) dp.p.setTransform(Xform(d));
  return picture.play(&dp.p) ? TRUE : FALSE;
}

BOOL CDC::PlayMetaFile(HMETAFILE hMF) { return ::PlayMetaFile(m_hDC, hMF); }

IMPLEMENT_DYNAMIC(CMetaFileDC, CDC)
CMetaFileDC::CMetaFileDC() {}
CMetaFileDC::~CMetaFileDC() {
  // A recording that was not closed by the program is closed here, and its metafile deleted, as
  // nobody else has a handle to it.
  if (m_hDC) ::DeleteMetaFile(Close());
}
BOOL CMetaFileDC::Create(LPCTSTR lpszFilename) {
  // One recording at a time: the object has to be closed before it can start another.
  if (m_hDC) return FALSE;
  return Attach(::CreateMetaFile(lpszFilename));
}
HMETAFILE CMetaFileDC::Close() {
  if (!m_hDC) return nullptr;
  // The metafile belongs to the caller from here on. The object is empty again and may be used for
  // a new recording.
  return ::CloseMetaFile(Detach());
}
