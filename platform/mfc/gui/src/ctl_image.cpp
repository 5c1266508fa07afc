// Image lists (HIMAGELIST, CImageList) and tool tips.
#include "internal.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QToolTip>

#include <set>

namespace afxq {
namespace {

// State behind one HIMAGELIST. The handle is the struct's address, and the set in Lists() holds
// each live one. Every stored image is exactly cx by cy, because the adding paths cut or scale to
// that size, and GetImageInfo reads pixels relying on it. An image's index is its place in the
// vector, so removing one moves the later ones down.
struct ImageListData {
  int cx = 16, cy = 16;
  // ILC_MASK is the bit acted on: it decides whether AddStrip looks at a mask bitmap and whether
  // GetImageInfo hands one out.
  UINT flags = ILC_COLOR;
  std::vector<QImage> images;  // ARGB: transparent where the mask was set
  // With CLR_NONE, transparent pixels leave the destination alone. Another colour is painted in
  // their place unless the draw style has ILD_TRANSPARENT.
  COLORREF bk = CLR_NONE;
  std::vector<HBITMAP> infoBitmaps;  // handed out by GetImageInfo, freed with the list
  // The images as pixmaps, each with the key of the image it was made from:
  // every row of a list and every item of a tree shows one.
  std::vector<std::pair<qint64, QPixmap>> pixmaps;
};

// A function-local static is built on first use, so a list created during another file's static
// initialisation finds the set ready.
std::set<ImageListData*>& Lists() {
  static std::set<ImageListData*> s;
  return s;
}
// Looks the address up before anything dereferences it, so null or a destroyed list's handle gives
// nullptr and the calls below can fail quietly.
ImageListData* L(HIMAGELIST h) {
  auto* d = reinterpret_cast<ImageListData*>(h);
  return Lists().count(d) ? d : nullptr;
}

QImage ToArgb(const QImage& img) { return img.convertToFormat(QImage::Format_ARGB32); }

// Splits a strip of images cx wide; transparent where mask is white (or
// where the colour equals crMask).
int AddStrip(ImageListData* d, const QImage& strip, const QImage* mask, COLORREF crMask, bool useColorMask) {
  if (strip.isNull()) return -1;
  int first = (int)d->images.size();
  // Leftover columns are dropped: 70 pixels at cx 16 give 4 images and lose 6 columns. A strip
  // narrower than cx still gives one image, which copy() pads with transparent pixels.
  int n = std::max(1, strip.width() / std::max(1, d->cx));
  // ARGB32 gives each pixel an alpha byte to clear and lets the loop below treat scan lines as
  // QRgb.
  QImage src = ToArgb(strip);
  // COLORREF keeps red in the low byte and QRgb keeps it in the third, so the key is rebuilt by
  // channel: 0x0000FF (red) becomes 0xFF0000.
  QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
  for (int k = 0; k < n; ++k) {
    QImage one = src.copy(k * d->cx, 0, d->cx, d->cy);
    for (int y = 0; y < one.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(one.scanLine(y));
      for (int x = 0; x < one.width(); ++x) {
        bool clear = false;
        // The colour key wins over a mask bitmap and works without ILC_MASK. Alpha is left out of
        // the comparison, so a pixel matches on colour alone.
        if (useColorMask) clear = (line[x] & 0xFFFFFF) == (key & 0xFFFFFF);
        else if (mask && (d->flags & ILC_MASK)) {
          // The mask is a strip laid out like the images: column 3 of image 2 at cx 16 is mask
          // column 35. Pixels beyond the mask's edge keep their own alpha.
          int mx = k * d->cx + x;
          clear = mx < mask->width() && y < mask->height() && qGray(mask->pixel(mx, y)) > 127;
        }
        if (clear) line[x] = 0;
      }
    }
    d->images.push_back(one);
  }
  // The new images have consecutive indexes starting at this one.
  return first;
}

// Stretches the icon to the list's size without keeping its proportions. A null image tells the
// caller that the icon had no pixmap.
QImage FromIcon(ImageListData* d, HICON h) {
  QPixmap pm = IconPixmap(h);
  if (pm.isNull()) return QImage();
  return ToArgb(pm.toImage().scaled(d->cx, d->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

QPixmap ImageListPixmap(HIMAGELIST h, int index) {
  ImageListData* d = L(h);
  if (!d || index < 0 || index >= (int)d->images.size()) return QPixmap();
  // The cache grows here on demand and may stay longer than images after a removal. That does no
  // harm, as an entry is used only while its key matches the image now at that index.
  if (d->pixmaps.size() < d->images.size()) d->pixmaps.resize(d->images.size());
  // An image replaced, moved or drawn on has another key.
  const QImage& img = d->images[index];
  auto& made = d->pixmaps[index];
  if (made.second.isNull() || made.first != img.cacheKey()) made = {img.cacheKey(), QPixmap::fromImage(img)};
  return made.second;
}

}  // namespace afxq

using namespace afxq;

// Refuses empty sizes, so an image in a list has at least one pixel. The two unnamed arguments
// have no effect: the vector grows as images arrive.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* d = new ImageListData;
  d->cx = cx;
  d->cy = cy;
  d->flags = flags;
  Lists().insert(d);
  return reinterpret_cast<HIMAGELIST>(d);
}
BOOL ImageList_Destroy(HIMAGELIST himl) {
  ImageListData* d = L(himl);
  if (!d) return FALSE;
  // Bitmaps handed out by GetImageInfo end here, so their handles must not be used once the list
  // is destroyed.
  for (HBITMAP b : d->infoBitmaps) ::DeleteObject(b);
  // Unregistering the address makes L() reject the handle from now on.
  Lists().erase(d);
  delete d;
  return TRUE;
}
int ImageList_GetImageCount(HIMAGELIST himl) {
  ImageListData* d = L(himl);
  return d ? (int)d->images.size() : 0;
}
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  ImageListData* d = L(himl);
  QImage* img = BitmapImage(hbmImage);
  if (!d || !img) return -1;
  // A mask that is absent or can't be resolved leaves the strip's own alpha in place. AddStrip
  // also ignores the mask when the list lacks ILC_MASK.
  QImage* mask = hbmMask ? BitmapImage(hbmMask) : nullptr;
  return AddStrip(d, *img, mask, 0, false);
}
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  ImageListData* d = L(himl);
  QImage* img = BitmapImage(hbmImage);
  if (!d || !img) return -1;
  // CLR_NONE and CLR_DEFAULT are markers and not colours, so either one turns keying off and the
  // strip is added as it is.
  return AddStrip(d, *img, nullptr, crMask, crMask != CLR_NONE && crMask != CLR_DEFAULT);
}
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  ImageListData* d = L(himl);
  if (!d) return -1;
  QImage img = FromIcon(d, hicon);
  if (img.isNull()) return -1;
  // Index -1 appends. Another index must already exist, so this can't leave gaps.
  if (i == -1) {
    d->images.push_back(img);
    return (int)d->images.size() - 1;
  }
  if (i < 0 || i >= (int)d->images.size()) return -1;
  d->images[i] = img;
  return i;
}
BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  ImageListData* d = L(himl);
  if (!d) return FALSE;
  // Index -1 empties the list but keeps its size, flags and background colour.
  if (i == -1) {
    d->images.clear();
    return TRUE;
  }
  if (i < 0 || i >= (int)d->images.size()) return FALSE;
  d->images.erase(d->images.begin() + i);
  return TRUE;
}

// Draws through a mask: the destination keeps its pixels where the image is
// transparent (SRCAND with the mask, then SRCPAINT with the image).
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  ImageListData* d = L(himl);
  if (!d || i < 0 || i >= (int)d->images.size() || !hdcDst) return FALSE;
  // The copy shares its pixels with the stored image until scanLine() below detaches it, so
  // blending doesn't change the list.
  QImage img = d->images[i];
  if (fStyle & (ILD_SELECTED | ILD_FOCUS | ILD_BLEND50 | ILD_BLEND25)) {
    QColor hl = QC(GetSysColor(COLOR_HIGHLIGHT));
    // Weight of the highlight colour out of 255. For a channel of 100 and a highlight of 200, 128
    // gives (100*127 + 200*128)/255 = 150, and 64 gives 125. If both blend bits are set, the
    // stronger one applies.
    int a = (fStyle & ILD_BLEND25) && !(fStyle & ILD_BLEND50) ? 64 : 128;
    for (int yy = 0; yy < img.height(); ++yy) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(yy));
      for (int xx = 0; xx < img.width(); ++xx) {
        QRgb p = line[xx];
        // Fully transparent pixels stay so. The others come out with alpha 255, so after blending
        // even a faint pixel passes the opacity test further down.
        if (!qAlpha(p)) continue;
        line[xx] = qRgba((qRed(p) * (255 - a) + hl.red() * a) / 255, (qGreen(p) * (255 - a) + hl.green() * a) / 255,
                         (qBlue(p) * (255 - a) + hl.blue() * a) / 255, 255);
      }
    }
  }
  bool opaque = !(fStyle & ILD_TRANSPARENT) && d->bk != CLR_NONE;
  QImage color(img.size(), QImage::Format_RGB32), mask(img.size(), QImage::Format_RGB32);
  for (int yy = 0; yy < img.height(); ++yy) {
    auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(yy));
    auto* c = reinterpret_cast<QRgb*>(color.scanLine(yy));
    auto* m = reinterpret_cast<QRgb*>(mask.scanLine(yy));
    for (int xx = 0; xx < img.width(); ++xx) {
      // The raster operations can't blend, so alpha is cut at half: 127 counts as transparent and
      // 128 as opaque.
      bool clear = qAlpha(s[xx]) < 128;
      if (opaque && clear) {
        c[xx] = qRgb(GetRValue(d->bk), GetGValue(d->bk), GetBValue(d->bk));
        clear = false;
      } else {
        // Transparent pixels must be black here, because SRCPAINT ORs them onto the destination
        // and anything else would show.
        c[xx] = clear ? qRgb(0, 0, 0) : (s[xx] | 0xFF000000u);
      }
      // White keeps the destination under SRCAND, and black clears it to make room for the image.
      m[xx] = clear ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
  }
  // Draws the mask itself: the black AND pass wipes the whole rectangle, then the OR pass puts
  // down the black and white mask.
  if (fStyle & ILD_MASK) {
    color = mask;
    mask.fill(Qt::black);
  }
  HBITMAP bc = NewBitmapFromImage(color), bm = NewBitmapFromImage(mask);
  HDC mem = ::CreateCompatibleDC(hdcDst);
  // The DC's first bitmap is kept and selected back before the DC goes, so that bc and bm are no
  // longer selected when they are deleted.
  HGDIOBJ old = ::SelectObject(mem, bm);
  ::BitBlt(hdcDst, x, y, img.width(), img.height(), mem, 0, 0, SRCAND);
  ::SelectObject(mem, bc);
  ::BitBlt(hdcDst, x, y, img.width(), img.height(), mem, 0, 0, SRCPAINT);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::DeleteObject(bc);
  ::DeleteObject(bm);
  return TRUE;
}
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT) {
  ImageListData* d = L(himl);
  if (!d || i < 0 || i >= (int)d->images.size()) return nullptr;
  // Each call makes a new icon from the image, so later changes to the list don't reach it.
  return NewIconFromImage(d->images[i]);
}
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  ImageListData* d = L(himl);
  if (!d) return FALSE;
  // Either pointer may be null when the caller wants one dimension. On failure neither is written,
  // so preset values survive.
  if (cx) *cx = d->cx;
  if (cy) *cy = d->cy;
  return TRUE;
}
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  ImageListData* d = L(himl);
  if (!d) return CLR_NONE;
  COLORREF old = d->bk;
  d->bk = clrBk;
  return old;
}
HIMAGELIST ImageList_LoadBitmap(HINSTANCE hi, LPCSTR lpbmp, int cx, int, COLORREF crMask) {
  // Without a module handle, the one that holds the bitmap resource is looked up first.
  HBITMAP b = ::LoadBitmap(hi ? hi : AfxFindResourceHandle(lpbmp, MAKEINTRESOURCE(rc::kBitmap)), lpbmp);
  QImage* img = b ? BitmapImage(b) : nullptr;
  if (!img) return nullptr;
  // The bitmap's height becomes the image height, and cx cuts the strip: a 64 by 16 bitmap with cx
  // 16 gives four images of 16 by 16.
  HIMAGELIST h = ImageList_Create(cx, img->height(), ILC_COLOR24 | (crMask != CLR_NONE ? ILC_MASK : 0), 4, 4);
  ImageList_AddMasked(h, b, crMask);
  ::DeleteObject(b);
  return h;
}
void InitCommonControls() {}
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }

// ---- CImageList ------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CImageList, CObject)

static std::map<HIMAGELIST, CImageList*>& TempLists() {
  static std::map<HIMAGELIST, CImageList*> m;
  return m;
}
// Objects that attached a list. Attach adds the entry and Detach removes it, so it lasts as long
// as the object holds the handle.
static std::map<HIMAGELIST, CImageList*>& PermLists() {
  static std::map<HIMAGELIST, CImageList*> m;
  return m;
}

CImageList::CImageList() : m_hImageList(nullptr) {}
CImageList::~CImageList() { DeleteImageList(); }
CImageList::operator HIMAGELIST() const { return m_hImageList; }
HIMAGELIST CImageList::GetSafeHandle() const { return this ? m_hImageList : nullptr; }
// An attached object is preferred. Otherwise one wrapper per handle is made and reused, so
// repeated calls return the same pointer. The wrapper belongs to the map, and callers must not
// delete it.
CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList) {
  if (!hImageList) return nullptr;
  auto p = PermLists().find(hImageList);
  if (p != PermLists().end()) return p->second;
  CImageList*& t = TempLists()[hImageList];
  if (!t) {
    t = new CImageList;
    t->m_hImageList = hImageList;
  }
  return t;
}
// Refuses null and an object that already holds a list. The Create overloads rely on the null
// check to turn a failed creation into FALSE.
BOOL CImageList::Attach(HIMAGELIST hImageList) {
  if (!hImageList || m_hImageList) return FALSE;
  m_hImageList = hImageList;
  PermLists()[hImageList] = this;
  return TRUE;
}
// Hands the list to the caller without destroying it. The destructor then finds a null handle and
// leaves the list alone.
HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  if (h) PermLists().erase(h);
  m_hImageList = nullptr;
  return h;
}
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Create(MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask);
}
BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Attach(ImageList_LoadBitmap(nullptr, lpszBitmapID, cx, nGrow, crMask));
}
// Copies the images and background colour into a new list of the same size and flags. QImage
// shares pixels until one side writes, so later changes to either list stay separate.
BOOL CImageList::Create(CImageList* pImageList) {
  ImageListData* s = pImageList ? L(pImageList->m_hImageList) : nullptr;
  if (!s || !Create(s->cx, s->cy, s->flags, 0, 4)) return FALSE;
  ImageListData* d = L(m_hImageList);
  d->images = s->images;
  d->bk = s->bk;
  return TRUE;
}
BOOL CImageList::DeleteImageList() {
  // Detaching first takes the handle out of the permanent map before the list behind it is freed.
  HIMAGELIST h = Detach();
  return h ? ImageList_Destroy(h) : FALSE;
}
int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
BOOL CImageList::SetImageCount(UINT uNewCount) {
  ImageListData* d = L(m_hImageList);
  if (!d) return FALSE;
  QImage blank(d->cx, d->cy, QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  // Growing appends fully transparent images, and shrinking drops those at the end.
  d->images.resize(uNewCount, blank);
  return TRUE;
}
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Add(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(), pbmMask ? (HBITMAP)pbmMask->GetSafeHandle() : nullptr);
}
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  return ImageList_AddMasked(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(), crMask);
}
int CImageList::Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
BOOL CImageList::Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
  ImageListData* d = L(m_hImageList);
  QImage* img = pbmImage ? BitmapImage((HBITMAP)pbmImage->GetSafeHandle()) : nullptr;
  if (!d || !img || nImage < 0 || nImage >= (int)d->images.size()) return FALSE;
  // A scratch list with the same size and flags lets AddStrip apply the mask as it does for Add.
  // The struct has no destructor of its own, so the copied infoBitmaps handles aren't freed twice.
  ImageListData tmp = *d;
  tmp.images.clear();
  QImage* mask = pbmMask ? BitmapImage((HBITMAP)pbmMask->GetSafeHandle()) : nullptr;
  // Cropping to one cell makes AddStrip produce a single image, even from a wider bitmap.
  AddStrip(&tmp, img->copy(0, 0, d->cx, d->cy), mask, 0, false);
  if (tmp.images.empty()) return FALSE;
  d->images[nImage] = tmp.images[0];
  return TRUE;
}
int CImageList::Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
HICON CImageList::ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, 0); }
BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  return ImageList_Draw(m_hImageList, nImage, pDC ? pDC->GetSafeHdc() : nullptr, pt.x, pt.y, nStyle);
}
COLORREF CImageList::SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
COLORREF CImageList::GetBkColor() const {
  ImageListData* d = L(m_hImageList);
  return d ? d->bk : CLR_NONE;
}
BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const {
  ImageListData* d = L(m_hImageList);
  if (!d || !pImageInfo || nImage < 0 || nImage >= (int)d->images.size()) return FALSE;
  // A strip of all images, as the control keeps them.
  QImage strip(d->cx * (int)d->images.size(), d->cy, QImage::Format_RGB32), mask(strip.size(), QImage::Format_RGB32);
  strip.fill(Qt::black);
  mask.fill(Qt::white);
  for (size_t k = 0; k < d->images.size(); ++k)
    for (int y = 0; y < d->cy; ++y)
      for (int x = 0; x < d->cx; ++x) {
        QRgb p = d->images[k].pixel(x, y);
        // Same cut at half opacity as ImageList_Draw. The other pixels stay black in the strip and
        // white in the mask.
        if (qAlpha(p) >= 128) {
          strip.setPixel((int)k * d->cx + x, y, p | 0xFF000000u);
          mask.setPixel((int)k * d->cx + x, y, qRgb(0, 0, 0));
        }
      }
  pImageInfo->hbmImage = NewBitmapFromImage(strip);
  pImageInfo->hbmMask = (d->flags & ILC_MASK) ? NewBitmapFromImage(mask) : nullptr;
  // The list remembers each bitmap it hands out so that ImageList_Destroy can free it. Every
  // successful call adds to this store.
  d->infoBitmaps.push_back(pImageInfo->hbmImage);
  if (pImageInfo->hbmMask) d->infoBitmaps.push_back(pImageInfo->hbmMask);
  // The rectangle picks the image out of the strip: index 2 at cx 16 spans columns 32 to 48, the
  // right edge being exclusive.
  pImageInfo->rcImage = {nImage * d->cx, 0, (nImage + 1) * d->cx, d->cy};
  return TRUE;
}
BOOL CImageList::SetOverlayImage(int, int) { return TRUE; }
BOOL CImageList::GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }

// ---- CToolTipCtrl -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

struct CToolTipCtrl::Data {
  // Keyed by window and tool id. The text is kept here even while tips are inactive, so that
  // Activate can put it back.
  std::map<std::pair<HWND, UINT_PTR>, std::string> tools;
  bool active = true;
  // The delays as a tool tip control keeps them (defaults from the double
  // click time of 500 ms); the auto-pop delay is how long a tip stays.
  int initial = 500, autopop = 5000, reshow = 100;
  bool autopopSet = false;  // until it is set the widgets keep their own timing
  int maxWidth = -1;
  // Qt takes -1 to mean that it works out the time from the length of the text.
  int Duration() const { return autopopSet ? autopop : -1; }
};

CToolTipCtrl::~CToolTipCtrl() { delete m_pData; }
// Must run before tools are added: without m_pData the other methods return early. A second call
// keeps the tools already registered.
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  if (!m_pData) m_pData = new Data;
  return CreateEx(0, nullptr, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0, pParentWnd->GetSafeHwnd(), nullptr);
}
// Puts the tip on the widget itself, which then shows it unaided. An inactive or empty tip is set
// as a null string, which shows nothing. A handle without a widget is skipped.
static void ApplyTip(HWND h, const std::string& text, bool active, int duration = -1) {
  if (QWidget* q = WidgetOf(h)) {
    q->setToolTip(active && text != std::string() ? Q(text.c_str()) : QString());
    q->setToolTipDuration(duration);
  }
}
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT, UINT_PTR nIDTool) {
  if (!m_pData || !pWnd) return FALSE;
  // LPSTR_TEXTCALLBACK is a marker and not a readable string, so it must be caught before the
  // conversion. Such a tool is stored with empty text.
  std::string t = lpszText && lpszText != LPSTR_TEXTCALLBACK ? lpszText : "";
  // Adding the same window and id again replaces the text.
  m_pData->tools[{pWnd->m_hWnd, nIDTool}] = t;
  ApplyTip(pWnd->m_hWnd, t, m_pData->active, m_pData->Duration());
  return TRUE;
}
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  CString s;
  s.LoadString(nIDText);
  return AddTool(pWnd, (LPCTSTR)s, lpRectTool, nIDTool);
}
void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  if (!m_pData || !pWnd) return;
  m_pData->tools.erase({pWnd->m_hWnd, nIDTool});
  ApplyTip(pWnd->m_hWnd, "", false);
}
void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  if (!m_pData || !pWnd) return;
  auto f = m_pData->tools.find({pWnd->m_hWnd, nIDTool});
  // Unknown tools are ignored, so this can't register one.
  if (f == m_pData->tools.end()) return;
  f->second = lpszText ? lpszText : "";
  ApplyTip(pWnd->m_hWnd, f->second, m_pData->active, m_pData->Duration());
}
void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  CString s;
  s.LoadString(nIDText);
  UpdateTipText((LPCTSTR)s, pWnd, nIDTool);
}
void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  str.Empty();
  if (!m_pData || !pWnd) return;
  auto f = m_pData->tools.find({pWnd->m_hWnd, nIDTool});
  if (f != m_pData->tools.end()) str = f->second.c_str();
}
int CToolTipCtrl::GetToolCount() const { return m_pData ? (int)m_pData->tools.size() : 0; }
void CToolTipCtrl::Activate(BOOL bActivate) {
  if (!m_pData) return;
  m_pData->active = bActivate != FALSE;
  // Goes over every tool because each widget holds its own copy of the text: turning off clears
  // the copies, turning on restores them from the map.
  for (auto& t : m_pData->tools) ApplyTip(t.first.first, t.second, m_pData->active, m_pData->Duration());
}
// The widgets track the mouse over their tools themselves.
void CToolTipCtrl::RelayEvent(LPMSG) {}
// The one-argument form sets how long a tip stays shown (the auto-pop
// delay); the other delays keep their values.
void CToolTipCtrl::SetDelayTime(UINT nDelay) { SetDelayTime(TTDT_AUTOPOP, (int)nDelay); }
void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
  if (!m_pData) return;
  switch (dwDuration) {
    case TTDT_AUTOMATIC: {
      // From the one time: shown after it, for ten times as long, again after a fifth.
      const int t = iTime < 0 ? 500 : iTime;
      // A time of 1000 gives 1000 before showing, 10000 shown and 200 before showing again.
      SetDelayTime(TTDT_INITIAL, t);
      SetDelayTime(TTDT_AUTOPOP, t * 10);
      SetDelayTime(TTDT_RESHOW, t / 5);
      return;
    }
    case TTDT_INITIAL: m_pData->initial = iTime < 0 ? 500 : iTime; break;
    case TTDT_RESHOW: m_pData->reshow = iTime < 0 ? 100 : iTime; break;
    case TTDT_AUTOPOP:
      m_pData->autopop = iTime < 0 ? 5000 : iTime;
      // A negative time restores the default and returns the timing to the widgets. The loop below
      // then passes the new duration to tools already added.
      m_pData->autopopSet = iTime >= 0;
      for (auto& t : m_pData->tools) ApplyTip(t.first.first, t.second, m_pData->active, m_pData->Duration());
      break;
  }
}
int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const {
  if (!m_pData) return 0;
  switch (dwDuration) {
    case TTDT_INITIAL: return m_pData->initial;
    case TTDT_RESHOW: return m_pData->reshow;
    case TTDT_AUTOPOP: return m_pData->autopop;
  }
  return 0;
}
int CToolTipCtrl::SetMaxTipWidth(int iWidth) {
  if (!m_pData) return -1;
  int before = m_pData->maxWidth;
  m_pData->maxWidth = iWidth;
  return before;
}
int CToolTipCtrl::GetMaxTipWidth() const { return m_pData ? m_pData->maxWidth : -1; }
// Qt shows one tool tip at a time for the whole application, so this hides whichever is showing.
void CToolTipCtrl::Pop() { QToolTip::hideText(); }
