// The clipboard over QClipboard. Formats map to MIME types: CF_TEXT to
// text/plain, CF_DIB and CF_BITMAP to an image, CF_HDROP to the files' URLs
// (text/uri-list, as file managers copy files), a registered format "name"
// to "application/x-nx-name" carrying the block's bytes unchanged, and
// CF_METAFILEPICT to "application/x-nxmetafilepict": the picture's mapping
// mode and extents (three 32-bit little-endian numbers) and the metafile's
// bits, which only our own processes read.
#include "internal.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

using namespace afxq;

namespace {

// Carries clipboard data between Win32 memory blocks and Qt's MIME data. SetClipboardData copies a
// block into the process-wide State, and Publish then builds one QMimeData from everything set so
// far. Reading starts from what QClipboard holds, so this process's own data and another's take
// the same path, and the caller gets a fresh block that State remembers for freeing. Writers must
// call OpenClipboard, then EmptyClipboard, then SetClipboardData. Registered formats are numbers
// local to the process; between processes only their names travel, inside the MIME type.
const UINT kFirstRegistered = 0xC000;
const char kMetaPictMime[] = "application/x-nxmetafilepict";
const size_t kMetaPictHeader = 12;
const size_t kMaxMetaPict = 64u * 1024 * 1024;
// A picture with no pixels (width or height 0) has no image form: its
// header travels as it was given.
const char kEmptyDibMime[] = "application/x-nxemptydib";
const size_t kMaxEmptyDib = 64u * 1024;

// Names are only ever appended, so a format keeps its number for the life of the process. The
// mutex guards each access to the vector.
struct Registry {
  std::mutex mutex;
  std::vector<std::string> names;  // index + 0xC000 = format number
};
// Built on first use, so a global object's constructor may already register a format.
Registry& Formats() {
  static Registry r;
  return r;
}

// Folds case for ASCII only; bytes from 0x80 up must be identical.
bool SameNameNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x < 0x80 && y < 0x80 ? std::tolower(x) != std::tolower(y) : x != y) return false;
  }
  return true;
}

bool RegisteredName(UINT format, std::string& name) {
  Registry& r = Formats();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (format < kFirstRegistered || format - kFirstRegistered >= r.names.size()) return false;
  // Copied out under the lock, because another thread's registration may move the vector's
  // strings.
  name = r.names[format - kFirstRegistered];
  return true;
}

QString MimeOf(const std::string& name) { return QStringLiteral("application/x-nx-") + Q(name.c_str()); }

// What this process put on the clipboard since its last EmptyClipboard.
struct State {
  bool open = false;
  HWND openBy = nullptr;
  // Taken from openBy by EmptyClipboard, not by OpenClipboard: opening just to read leaves the
  // owner as it was.
  HWND owner = nullptr;
  bool emptied = false;  // EmptyClipboard was called while open
  std::vector<std::pair<UINT, QByteArray>> mine;  // format, bytes (CF_BITMAP: packed DIB)
  // One image serves both formats, so the one set last decides what is published.
  QImage image;                                   // CF_DIB / CF_BITMAP content
  std::vector<HANDLE> handed;                     // blocks given out by GetClipboardData
  std::vector<HBITMAP> handedBitmaps;
  std::vector<HMETAFILE> handedMetaFiles;
};
State& St() {
  static State s;
  return s;
}

QClipboard* Board() {
  EnsureApplication();
  return QGuiApplication::clipboard();
}

// The metafiles have a list of their own because freeing a METAFILEPICT block does not delete the
// metafile it refers to.
void FreeHanded() {
  State& s = St();
  for (HANDLE h : s.handed) ::GlobalFree(h);
  for (HBITMAP b : s.handedBitmaps) ::DeleteObject(b);
  for (HMETAFILE m : s.handedMetaFiles) ::DeleteMetaFile(m);
  s.handedMetaFiles.clear();
  s.handed.clear();
  s.handedBitmaps.clear();
}

HGLOBAL BlockOf(const void* data, size_t size) {
  // Empty data still gets a one-byte block, since a movable block of size 0 would have no memory
  // to lock.
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!h) return nullptr;
  if (void* p = ::GlobalLock(h)) {
    if (size) std::memcpy(p, data, size);
    ::GlobalUnlock(h);
  }
  return h;
}

QByteArray BytesOf(HANDLE h) {
  SIZE_T n = ::GlobalSize(h);
  const void* p = ::GlobalLock(h);
  if (!p) return QByteArray();
  QByteArray b(static_cast<const char*>(p), (int)n);
  ::GlobalUnlock(h);
  return b;
}

// Packed DIB (header, colours, bits) -> image.
bool ImageFromPackedDib(const QByteArray& dib, QImage& out) {
  if ((size_t)dib.size() < sizeof(BITMAPINFOHEADER)) return false;
  auto* bmi = reinterpret_cast<const BITMAPINFO*>(dib.constData());
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || (size_t)h.biSize > (size_t)dib.size()) return false;
  // A zero biClrUsed means the full table for the depth: at 8 bits 256 entries of 4 bytes, so the
  // pixels start at 40 + 1024 = 1064.
  size_t colors = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0);
  size_t offset = h.biSize + colors * sizeof(RGBQUAD);
  if (h.biCompression == BI_BITFIELDS) offset += 3 * sizeof(DWORD);
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 * 4 = 32 bytes.
  // Four such rows need 128 bytes after the header.
  size_t stride = ((size_t)std::abs((long)h.biWidth) * h.biBitCount + 31) / 32 * 4;
  size_t need = h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS ? stride * std::abs((long)h.biHeight) : 0;
  if (offset + need > (size_t)dib.size()) return false;
  return DibToImage(bmi, dib.constData() + offset, out);
}

// A well-formed header of a picture without pixels: what an application
// puts on the clipboard for an empty bitmap.
bool IsEmptyPackedDib(const QByteArray& dib) {
  if ((size_t)dib.size() < sizeof(BITMAPINFOHEADER) || (size_t)dib.size() > kMaxEmptyDib) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.constData(), sizeof h);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || (size_t)h.biSize > (size_t)dib.size() || h.biPlanes != 1) return false;
  return h.biWidth == 0 || h.biHeight == 0;
}

// Image -> packed DIB, 24 bits per pixel, bottom-up.
QByteArray PackedDibOf(const QImage& src) {
  QImage img = src.convertToFormat(QImage::Format_RGB888);
  int w = img.width(), h = img.height();
  // At width 5 a row holds 15 bytes of pixels in a stride of 16; the padding byte keeps the zero
  // the array was filled with.
  int stride = (w * 24 + 31) / 32 * 4;
  QByteArray out(sizeof(BITMAPINFOHEADER) + (size_t)stride * h, '\0');
  auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(out.data());
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = w;
  bih->biHeight = h;
  bih->biPlanes = 1;
  bih->biBitCount = 24;
  bih->biCompression = BI_RGB;
  bih->biSizeImage = (DWORD)(stride * h);
  bih->biXPelsPerMeter = bih->biYPelsPerMeter = 3780;  // 96 dpi
  auto* bits = reinterpret_cast<unsigned char*>(out.data()) + sizeof(BITMAPINFOHEADER);
  for (int y = 0; y < h; ++y) {
    // The first row of the DIB is the bottom line of the picture.
    const uchar* line = img.constScanLine(h - 1 - y);
    unsigned char* dst = bits + (size_t)y * stride;
    for (int x = 0; x < w; ++x) {
      // QImage stores red, green, blue; a DIB wants blue first.
      dst[x * 3 + 0] = line[x * 3 + 2];
      dst[x * 3 + 1] = line[x * 3 + 1];
      dst[x * 3 + 2] = line[x * 3 + 0];
    }
  }
  return out;
}

// CP932 text with CR LF <-> Qt text with LF.
QString TextFromAnsi(const QByteArray& bytes) {
  // The text ends at the first NUL, or at the end of the block if there is none; what follows the
  // NUL is dropped.
  int len = (int)qstrnlen(bytes.constData(), (uint)bytes.size());
  QString t = Q(bytes.constData(), len);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}
std::string AnsiFromText(QString t) {
  // Existing CR LF pairs are reduced first, otherwise the next step would turn them into CR CR LF.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return AS(t);
}

// Publishes what this process put on the clipboard.
void Publish() {
  State& s = St();
  // Rebuilt from all of s.mine each time, because setMimeData replaces the clipboard's whole
  // content. QClipboard takes ownership of the object.
  auto* md = new QMimeData;
  for (auto& [fmt, bytes] : s.mine) {
    std::string name;
    if (fmt == CF_TEXT || fmt == CF_OEMTEXT) {
      md->setText(TextFromAnsi(bytes));
    } else if (fmt == CF_DIB || fmt == CF_BITMAP) {
      // A null image with CF_DIB in the list means a picture without pixels, so the header bytes
      // go out under their own type instead.
      if (!s.image.isNull())
        md->setImageData(s.image);
      else if (fmt == CF_DIB)
        md->setData(QString::fromLatin1(kEmptyDibMime), bytes);
    } else if (fmt == CF_HDROP) {
      md->setUrls(UrlsOfDropFiles(std::string(bytes.constData(), (size_t)bytes.size())));
    } else if (fmt == CF_METAFILEPICT) {
      md->setData(QString::fromLatin1(kMetaPictMime), bytes);
    } else if (RegisteredName(fmt, name)) {
      md->setData(MimeOf(name), bytes);
    }
  }
  Board()->setMimeData(md);
}

// Whether the clipboard names at least one local file.
bool HasLocalFiles(const QMimeData* md) {
  if (!md->hasUrls()) return false;
  for (const QUrl& u : md->urls())
    if (u.isLocalFile()) return true;
  return false;
}

// Formats available now, in a stable order.
std::vector<UINT> Available() {
  std::vector<UINT> out;
  const QMimeData* md = Board()->mimeData();
  if (!md) return out;
  auto add = [&](UINT f) {
    // Keeps the first place of a format that turns up twice, as when two MIME names differ only in
    // ASCII case. EnumClipboardFormats needs this: it finds its position by value, and a duplicate
    // would send it round in a loop.
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  // Registered formats first (the richer data), as applications offer them.
  for (const QString& mime : md->formats()) {
    // The hyphen after "nx" keeps the metafile and empty-picture types out of this branch. The
    // prefix is 17 characters long, hence mid(17).
    if (!mime.startsWith(QStringLiteral("application/x-nx-"))) continue;
    std::string name = AS(mime.mid(17));
    // A name first seen here, from another process, is registered on the spot and gets a number.
    // This takes the registry's mutex, so the caller must not hold it.
    if (UINT f = RegisterClipboardFormat(name.c_str())) add(f);
  }
  if (md->hasFormat(QString::fromLatin1(kMetaPictMime))) add(CF_METAFILEPICT);
  // Either picture format can be made from the image, whichever one was set.
  if (md->hasImage()) {
    add(CF_DIB);
    add(CF_BITMAP);
  } else if (md->hasFormat(QString::fromLatin1(kEmptyDibMime))) {
    add(CF_DIB);
  }
  if (HasLocalFiles(md)) add(CF_HDROP);
  if (md->hasText()) {
    add(CF_TEXT);
    add(CF_OEMTEXT);
  }
  return out;
}

}  // namespace

namespace afxq {
// An empty string for a format that was not registered by name, the standard ones included.
QString MimeOfFormat(UINT format) {
  std::string name;
  return RegisteredName(format, name) ? MimeOf(name) : QString();
}
// The reverse of MimeOfFormat. It registers an unknown name as it goes, and gives 0 for a type
// without the prefix.
UINT FormatOfMime(const QString& mime) {
  if (!mime.startsWith(QStringLiteral("application/x-nx-"))) return 0;
  return RegisterClipboardFormat(AS(mime.mid(17)).c_str());
}
}  // namespace afxq

UINT RegisterClipboardFormat(LPCSTR lpszFormat) {
  if (!lpszFormat || !*lpszFormat) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Registry& r = Formats();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (size_t i = 0; i < r.names.size(); ++i)
    if (SameNameNoCase(r.names[i], lpszFormat)) return kFirstRegistered + (UINT)i;
  // Keeps the numbers between 0xC000 and 0xFFFE.
  if (r.names.size() >= 0x3FFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  r.names.push_back(lpszFormat);
  return kFirstRegistered + (UINT)(r.names.size() - 1);
}

int GetClipboardFormatName(UINT format, LPSTR lpszFormatName, int cchMaxCount) {
  std::string name;
  if (!lpszFormatName || cchMaxCount <= 0 || !RegisteredName(format, name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A long name is cut to leave room for the terminator: "Sheet" into 4 characters gives "She" and
  // returns 3.
  int n = std::min<int>((int)name.size(), cchMaxCount - 1);
  std::memcpy(lpszFormatName, name.data(), (size_t)n);
  lpszFormatName[n] = 0;
  return n;
}

BOOL OpenClipboard(HWND hWndNewOwner) {
  State& s = St();
  if (s.open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Blocks from the previous session stay valid after CloseClipboard and end here, so a caller
  // must copy what it wants to keep before opening again.
  FreeHanded();
  s.open = true;
  s.openBy = hWndNewOwner;
  s.emptied = false;
  return TRUE;
}

BOOL CloseClipboard() {
  State& s = St();
  if (!s.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  // Nothing is published at this point; SetClipboardData has already done so. s.mine stays as it
  // is until the next EmptyClipboard.
  s.open = false;
  s.openBy = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  State& s = St();
  if (!s.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  FreeHanded();
  s.mine.clear();
  s.image = QImage();
  s.emptied = true;
  s.owner = s.openBy;
  Board()->clear();
  return TRUE;
}

// On success the clipboard has taken hMem and already freed it, so the returned handle only
// signals success and must not be used. On each failure the caller still owns hMem, which is why
// every check comes before anything is deleted.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
  State& s = St();
  if (!s.open || !s.emptied) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (!hMem) {  // rendering on request is not offered
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  QByteArray bytes;
  std::string name;
  if (uFormat == CF_BITMAP) {
    QImage* img = BitmapImage((HBITMAP)hMem);
    if (!img) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // A deep copy, because the bitmap is deleted below. The entry in s.mine carries no bytes for
    // this format; the picture travels in s.image.
    s.image = img->copy();
  } else if (uFormat == CF_DIB) {
    bytes = BytesOf(hMem);
    QImage img;
    if (ImageFromPackedDib(bytes, img)) {
      s.image = img;
    } else if (IsEmptyPackedDib(bytes)) {
      // Drops an earlier image so that Publish sends the header.
      s.image = QImage();
    } else {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
  } else if (uFormat == CF_METAFILEPICT) {
    if (::GlobalSize(hMem) < sizeof(METAFILEPICT)) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    METAFILEPICT mfp = {};
    if (const void* p = ::GlobalLock(hMem)) {
      std::memcpy(&mfp, p, sizeof mfp);
      ::GlobalUnlock(hMem);
    }
    // The first call only asks for the size; 0 means the handle is no usable metafile. The bits
    // are sent because a metafile handle means nothing in another process.
    UINT n = ::GetMetaFileBitsEx(mfp.hMF, 0, nullptr);
    if (!n) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    bytes.resize((int)(kMetaPictHeader + n));
    auto put = [&](size_t at, LONG v) {
      // Lowest byte first on any machine: an extent of 1000 (0x3E8) becomes E8 03 00 00.
      for (int i = 0; i < 4; ++i) bytes[(int)at + i] = (char)(((quint32)v >> (8 * i)) & 0xFF);
    };
    put(0, mfp.mm);
    put(4, mfp.xExt);
    put(8, mfp.yExt);
    ::GetMetaFileBitsEx(mfp.hMF, n, bytes.data() + kMetaPictHeader);
    // The clipboard owns the picture's metafile as well.
    ::DeleteMetaFile(mfp.hMF);
  } else if (uFormat == CF_HDROP) {
    bytes = BytesOf(hMem);
    if (UrlsOfDropFiles(std::string(bytes.constData(), (size_t)bytes.size())).isEmpty()) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
  } else if (uFormat == CF_TEXT || uFormat == CF_OEMTEXT || RegisteredName(uFormat, name)) {
    bytes = BytesOf(hMem);
    if (bytes.isNull() && ::GlobalSize(hMem) == 0 && !::GlobalLock(hMem)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The clipboard owns the block now: the bytes were copied, it is freed.
  auto it = std::find_if(s.mine.begin(), s.mine.end(), [&](const auto& e) { return e.first == uFormat; });
  // One entry per format: setting it again replaces the bytes and keeps its place in the list.
  if (it != s.mine.end())
    it->second = bytes;
  else
    s.mine.emplace_back(uFormat, bytes);
  // Each call publishes at once, so other programs can see the first format before the rest are
  // set.
  Publish();
  if (uFormat == CF_BITMAP)
    ::DeleteObject((HBITMAP)hMem);
  else
    ::GlobalFree(hMem);
  return hMem;
}

// Each call makes a new block that stays the clipboard's: the caller must not free it, and it
// lasts until the next successful OpenClipboard or EmptyClipboard.
HANDLE GetClipboardData(UINT uFormat) {
  State& s = St();
  if (!s.open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  const QMimeData* md = Board()->mimeData();
  if (!md) return nullptr;
  std::string name;
  if (uFormat == CF_TEXT || uFormat == CF_OEMTEXT) {
    if (!md->hasText()) return nullptr;
    std::string a = AnsiFromText(md->text());
    // The extra byte takes the terminating NUL along.
    HGLOBAL h = BlockOf(a.c_str(), a.size() + 1);
    if (h) s.handed.push_back(h);
    return h;
  }
  // Has to come before the general picture branch, which gives up when there is no image.
  if (uFormat == CF_DIB && !md->hasImage()) {
    // Another process wrote this block: only a well-formed empty header is taken.
    QByteArray b = md->data(QString::fromLatin1(kEmptyDibMime));
    if (!IsEmptyPackedDib(b)) return nullptr;
    HGLOBAL h = BlockOf(b.constData(), (size_t)b.size());
    if (h) s.handed.push_back(h);
    return h;
  }
  if (uFormat == CF_DIB || uFormat == CF_BITMAP) {
    if (!md->hasImage()) return nullptr;
    QImage img = qvariant_cast<QImage>(md->imageData());
    if (img.isNull()) return nullptr;
    if (uFormat == CF_BITMAP) {
      HBITMAP b = NewBitmapFromImage(img.convertToFormat(QImage::Format_RGB32));
      if (b) s.handedBitmaps.push_back(b);
      return b;
    }
    QByteArray dib = PackedDibOf(img);
    HGLOBAL h = BlockOf(dib.constData(), (size_t)dib.size());
    if (h) s.handed.push_back(h);
    return h;
  }
  if (uFormat == CF_HDROP) {
    if (!HasLocalFiles(md)) return nullptr;
    std::string block = DropFilesOfUrls(md->urls());
    HGLOBAL h = BlockOf(block.data(), block.size());
    if (h) s.handed.push_back(h);
    return h;
  }
  if (uFormat == CF_METAFILEPICT) {
    QByteArray b = md->data(QString::fromLatin1(kMetaPictMime));
    // Another process wrote this block: its size and bits are checked.
    if ((size_t)b.size() < kMetaPictHeader || (size_t)b.size() > kMetaPictHeader + kMaxMetaPict) return nullptr;
    auto get = [&](size_t at) {
      quint32 v = 0;
      // The reverse of put above. The step through unsigned char stops a byte of 0x80 or more from
      // spreading its sign bit over the higher bytes; the final cast brings negative extents back.
      for (int i = 0; i < 4; ++i) v |= (quint32)(unsigned char)b[(int)at + i] << (8 * i);
      return (LONG)(qint32)v;
    };
    METAFILEPICT mfp = {get(0), get(4), get(8), nullptr};
    mfp.hMF = ::SetMetaFileBitsEx((UINT)(b.size() - kMetaPictHeader),
                                  reinterpret_cast<const BYTE*>(b.constData()) + kMetaPictHeader);
    if (!mfp.hMF) return nullptr;
    HGLOBAL h = BlockOf(&mfp, sizeof mfp);
    if (!h) {
      ::DeleteMetaFile(mfp.hMF);
      return nullptr;
    }
    s.handed.push_back(h);
    // Noted apart from its block, so that FreeHanded can delete both.
    s.handedMetaFiles.push_back(mfp.hMF);
    return h;
  }
  if (RegisteredName(uFormat, name)) {
    QString mime = MimeOf(name);
    if (!md->hasFormat(mime)) return nullptr;
    QByteArray b = md->data(mime);
    HGLOBAL h = BlockOf(b.constData(), (size_t)b.size());
    if (h) s.handed.push_back(h);
    return h;
  }
  return nullptr;
}

// Works without opening the clipboard, unlike the enumeration.
BOOL IsClipboardFormatAvailable(UINT format) {
  std::vector<UINT> v = Available();
  return std::find(v.begin(), v.end(), format) != v.end();
}

UINT EnumClipboardFormats(UINT format) {
  if (!St().open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  // A return of 0 can mean the end or a failure; clearing the error first lets the caller tell
  // them apart.
  SetLastError(ERROR_SUCCESS);
  std::vector<UINT> v = Available();
  // Passing 0 starts the walk, and each result is passed back in to get the next. The list is made
  // anew on every call, so a format that has vanished meanwhile ends the walk.
  if (format == 0) return v.empty() ? 0 : v.front();
  auto it = std::find(v.begin(), v.end(), format);
  if (it == v.end() || ++it == v.end()) return 0;
  return *it;
}

int CountClipboardFormats() { return (int)Available().size(); }
HWND GetClipboardOwner() { return St().owner; }
HWND GetOpenClipboardWindow() { return St().open ? St().openBy : nullptr; }
