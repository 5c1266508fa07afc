// Device-independent bitmap: BMP files, packed DIB blocks, mapped files,
// capture from device bitmaps, palettes, drawing and run-length coding.
#include "Dib.h"
#include "XRegKey.h"
#include "DibStretch.h"

#include <afxbmp.h>

#include <windows.h>
#include <win/pathmap.h>
#if __has_include(<afxctl.h>)
#include <afxctl.h>
// Set only where the control headers exist; GraphUtil::ConvPicture at the end is compiled under
// the same condition.
#define COMMON_HAVE_PICTURE_HOLDER 1
#endif
#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_SERIAL(CDib, CObject, 0)

namespace {

// The file header is handled as 14 raw bytes, not as a struct: its size field at byte 2 and its
// pixel offset at byte 10 do not lie on 4-byte boundaries.
const DWORD kFileHeaderSize = 14;
const DWORD kInfoHeaderSize = sizeof(BITMAPINFOHEADER);

// Rows of a bitmap are padded to whole 32-bit units. A row of 5 pixels at 24 bits has 120 bits:
// (120 + 31) / 32 = 4 units, so 16 bytes. The product is taken in 64 bits so that a wide row does
// not overflow before the division.
DWORD RowBytes(LONG width, int bits) { return DWORD(((unsigned long long)width * unsigned(bits) + 31) / 32 * 4); }

void ShowMessage(const char* text) { AfxMessageBox(text, MB_OK); }

// Both readers assemble little-endian values byte by byte, so the pointer needs no alignment.
WORD Get16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
DWORD Get32(const BYTE* p) { return DWORD(p[0] | p[1] << 8 | p[2] << 16 | DWORD(p[3]) << 24); }

int PlatformStretch(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                    const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  return ::StretchDIBits(hdc, xd, yd, wd, hd, xs, ys, ws, hs, bits, bmi, usage, rop);
}

}  // namespace

// StretchDIBitsEx makes its stretch calls through this pointer, so replacing it redirects the
// drawing of every CDib; a replacement has to keep the result convention of StretchDIBits, where 0
// or GDI_ERROR means failure.
PFN_STRETCHDIBITS g_pfnCommonStretchDIBits = PlatformStretch;

CDib::CDib()
    : m_lpvColorTable(nullptr), m_hBitmap(nullptr), m_lpImage(nullptr), m_lpBMIH(nullptr), m_hGlobal(nullptr),
      m_nBmihAlloc(noAlloc), m_nImageAlloc(noAlloc), m_dwSizeImage(0), m_nColorTableEntries(0), m_nMapFile(-1),
      m_nMapLength(0), m_lpvFile(nullptr), m_hPalette(nullptr) {}

// Makes a header and a zeroed colour table but no pixels. CreateSection can supply the pixels
// later, Write stores such a picture as blank, and Draw does nothing with it.
CDib::CDib(CSize size, int nBitCount) : CDib() {
  // Runs while m_lpBMIH is still null, so the count comes from the depth alone; the allocation
  // below depends on it.
  ComputePaletteSize(nBitCount);
  size_t bytes = kInfoHeaderSize + sizeof(RGBQUAD) * size_t(m_nColorTableEntries);
  m_lpBMIH = reinterpret_cast<LPBITMAPINFOHEADER>(new BYTE[bytes]);
  memset(m_lpBMIH, 0, bytes);
  m_nBmihAlloc = crtAlloc;
  m_lpBMIH->biSize = kInfoHeaderSize;
  m_lpBMIH->biWidth = size.cx;
  m_lpBMIH->biHeight = size.cy;
  m_lpBMIH->biPlanes = 1;
  m_lpBMIH->biBitCount = WORD(nBitCount);
  m_lpBMIH->biCompression = BI_RGB;
  m_lpBMIH->biClrUsed = DWORD(m_nColorTableEntries);
  m_lpBMIH->biClrImportant = DWORD(m_nColorTableEntries);
  ComputeMetrics();
  m_lpImage = nullptr;  // no image yet
}

CDib::~CDib() { Empty(); }

// Frees the header, pixels and mapping according to the two allocation marks, and leaves the
// palette, the section bitmap, the image size and the colour count alone. CopyToMapFile and
// Compress rely on that when they swap the storage under a living picture.
void CDib::ReleaseStorage() {
  if (m_nBmihAlloc == crtAlloc) {
    delete[] reinterpret_cast<BYTE*>(m_lpBMIH);
  } else if (m_nBmihAlloc == heapAlloc && m_hGlobal) {
    GlobalUnlock(m_hGlobal);
    GlobalFree(m_hGlobal);
  }
  // Pixels that lie in the header's block, in a mapping or in a section are marked noAlloc,
  // because they go away with their owner and must not be deleted here.
  if (m_nImageAlloc == crtAlloc) delete[] m_lpImage;
  if (m_lpvFile) munmap(m_lpvFile, m_nMapLength);
  if (m_nMapFile >= 0) close(m_nMapFile);
  m_lpvFile = nullptr;
  m_nMapLength = 0;
  m_nMapFile = -1;
  m_lpBMIH = nullptr;
  m_lpImage = nullptr;
  m_lpvColorTable = nullptr;
  m_hGlobal = nullptr;
  m_nBmihAlloc = m_nImageAlloc = noAlloc;
}

// Returns the object to its freshly constructed state. Deleting m_hBitmap also frees the pixels of
// a section made by CreateSection, so no image pointer handed out earlier may be used afterwards.
void CDib::Empty() {
  ReleaseStorage();
  if (m_hPalette) ::DeleteObject(m_hPalette);
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hPalette = nullptr;
  m_hBitmap = nullptr;
  m_dwSizeImage = 0;
  m_nColorTableEntries = 0;
}

// The height is passed on with its sign: a negative one marks a picture stored top row first, so
// callers that need a size take the absolute value.
CSize CDib::GetDimensions() const {
  if (!m_lpBMIH) return CSize(0, 0);
  return CSize(m_lpBMIH->biWidth, m_lpBMIH->biHeight);
}

void CDib::ComputePaletteSize(int nBitCount) {
  // A count in the header wins over the depth: an 8-bit picture with biClrUsed 16 has a table of
  // 16 entries, not 256, and its pixels start correspondingly earlier in a packed block.
  if (m_lpBMIH && m_lpBMIH->biClrUsed != 0) {
    m_nColorTableEntries = int(m_lpBMIH->biClrUsed);
    return;
  }
  switch (nBitCount) {
    case 1: m_nColorTableEntries = 2; break;
    case 4: m_nColorTableEntries = 16; break;
    case 8: m_nColorTableEntries = 256; break;
    case 16:
    case 24:
    case 32: m_nColorTableEntries = 0; break;
    default: break;  // other depths keep the previous count
  }
}

// Derives the image size and the colour table pointer from the header, so it has to run again
// whenever m_lpBMIH changes. A size given in the header is taken as it stands, which run-length
// data needs; otherwise it is row bytes times height, for instance 16 * 3 = 48 for 5 by 3 pixels
// at 24 bits.
void CDib::ComputeMetrics() {
  if (!m_lpBMIH) return;
  m_dwSizeImage = m_lpBMIH->biSizeImage;
  if (m_dwSizeImage == 0) {
    LONG h = m_lpBMIH->biHeight < 0 ? -m_lpBMIH->biHeight : m_lpBMIH->biHeight;
    m_dwSizeImage = RowBytes(m_lpBMIH->biWidth, m_lpBMIH->biBitCount) * DWORD(h);
  }
  // The colour table follows the header even when it has no entries, so
  // the pixels of a packed block start at the same place.
  m_lpvColorTable = reinterpret_cast<BYTE*>(m_lpBMIH) + kInfoHeaderSize;
}

// Takes a packed block: a 40-byte header, the colour table, then the pixels without a gap. With
// bMustDelete the object becomes the owner, and the block must come from new BYTE[] or be the
// locked memory of hGlobal, which is unlocked and freed on release. Without it the caller keeps
// the block alive as long as the picture uses it. lpvMem must not be null.
BOOL CDib::AttachMemory(LPVOID lpvMem, BOOL bMustDelete, HGLOBAL hGlobal) {
  Empty();
  m_hGlobal = hGlobal;
  if (!bMustDelete)
    m_nBmihAlloc = noAlloc;
  else
    m_nBmihAlloc = hGlobal ? heapAlloc : crtAlloc;
  m_lpBMIH = static_cast<LPBITMAPINFOHEADER>(lpvMem);
  ComputeMetrics();
  ComputePaletteSize(m_lpBMIH->biBitCount);
  ComputeMetrics();
  // The pixels get no allocation mark of their own, since they are part of the header's block.
  m_lpImage = reinterpret_cast<LPBYTE>(m_lpBMIH) + kInfoHeaderSize + sizeof(RGBQUAD) * size_t(m_nColorTableEntries);
  MakePalette();
  return TRUE;
}

// Reads a bitmap from the file's current position, which need not be the start of the file. The
// parts are held in local owners until everything has been read, so a failure leaves the picture
// empty, not half filled.
BOOL CDib::Read(CFile* pFile) {
  Empty();
  try {
    BYTE fh[kFileHeaderSize];
    if (pFile->Read(fh, kFileHeaderSize) < kFileHeaderSize) {
      ShowMessage("read error 1");
      return FALSE;
    }
    if (Get16(fh) != 0x4D42) {
      ShowMessage("Invalid bitmap file");
      return FALSE;
    }
    DWORD offset = Get32(fh + 10);
    // The offset in the file header counts from the start of the bitmap, so the length is measured
    // from there as well; this lets a bitmap stand inside a larger file, as Serialize needs.
    unsigned long long start = pFile->GetPosition() - kFileHeaderSize;
    unsigned long long fileLen = pFile->GetLength() - start;
    // The smallest possible offset is 14 + 40 = 54, which is that of a 24-bit picture without a
    // colour table. The check also keeps the subtraction below from wrapping around and limits the
    // allocation to what the file can hold.
    if (offset < kFileHeaderSize + kInfoHeaderSize || offset > fileLen) {
      ShowMessage("Invalid bitmap file");
      return FALSE;
    }
    // Everything between the file header and the pixels is read at once: for 8 bits with 256
    // colours the offset is 14 + 40 + 1024 = 1078 and this is 1064.
    DWORD infoLen = offset - kFileHeaderSize;
    std::unique_ptr<BYTE[]> info(new BYTE[infoLen]);
    if (pFile->Read(info.get(), infoLen) != infoLen) {
      ShowMessage("read error 1");
      return FALSE;
    }
    AFX_BMPLAYOUT layout;
    if (!AfxCheckBmpInfo(info.get(), infoLen, offset, fileLen, TRUE, &layout)) {
      ShowMessage("Invalid bitmap file");
      return FALSE;
    }
    // The picture keeps a 40-byte header with its colour masks and colour
    // table, whatever header version the file has.
    std::unique_ptr<BYTE[]> plain(new BYTE[AfxBmpPlainInfoSize(layout)]);
    AfxCopyBmpPlainInfo(info.get(), layout, plain.get());
    info = std::move(plain);
    DWORD imageSize = layout.cbImage;
    std::unique_ptr<BYTE[]> image(new BYTE[imageSize]);
    if (pFile->Read(image.get(), imageSize) != imageSize) {
      ShowMessage("read error 1");
      return FALSE;
    }
    // Nothing after this point reads the file, so ownership can pass from the local holders to the
    // members, each with the mark that makes ReleaseStorage delete it.
    m_lpBMIH = reinterpret_cast<LPBITMAPINFOHEADER>(info.release());
    m_nBmihAlloc = crtAlloc;
    m_lpImage = image.release();
    m_nImageAlloc = crtAlloc;
    ComputePaletteSize(m_lpBMIH->biBitCount);
    ComputeMetrics();
    // The checked layout decides the size, as it is the number of bytes really allocated;
    // ComputeMetrics may have taken another figure from the header.
    m_dwSizeImage = imageSize;
    MakePalette();
    return TRUE;
  } catch (CFileException* e) {
    e->Delete();
    Empty();
    ShowMessage("Read error 1");
    return FALSE;
  }
}

// Writes the file header, the information header with its colour table, and the pixels. For 2 by 2
// pixels at 24 bits a row takes 8 bytes and the image 16, so the offset is 54 and the file size
// 70. FALSE without a header or when writing fails, in which case part of the data may already be
// in the file.
BOOL CDib::Write(CFile* pFile) {
  if (!m_lpBMIH) return FALSE;
  DWORD header = DWORD(GetSizeHeader());
  BYTE fh[kFileHeaderSize] = {'B', 'M'};
  DWORD offset = kFileHeaderSize + header, size = offset + m_dwSizeImage;
  memcpy(fh + 2, &size, 4);
  memcpy(fh + 10, &offset, 4);
  try {
    pFile->Write(fh, kFileHeaderSize);
    pFile->Write(m_lpBMIH, header);
    // Every loading operation sets the image pointer; a picture made with
    // only its size has no pixels yet and is written blank.
    if (m_lpImage) {
      pFile->Write(m_lpImage, m_dwSizeImage);
    } else {
      std::vector<BYTE> blank(m_dwSizeImage, 0);
      pFile->Write(blank.data(), m_dwSizeImage);
    }
  } catch (CException* e) {
    e->Delete();
    ShowMessage("write error");
    return FALSE;
  }
  return TRUE;
}

void CDib::Serialize(CArchive& ar) {
  // The bitmap bypasses the archive's buffer and goes straight to the file. Flushing first writes
  // out what is pending, or when loading moves the file back to the archive's logical position;
  // without it the two would disagree about where the bitmap starts.
  ar.Flush();
  if (ar.IsStoring())
    Write(ar.GetFile());
  else
    Read(ar.GetFile());
}

// The pixels stay in the mapped file; the header is copied out of it, since
// inside the file it lies 14 bytes from the page start, where its fields
// are not aligned.
BOOL CDib::AttachMapped(void* view, size_t length) {
  AFX_BMPLAYOUT layout;
  if (!AfxCheckBmpFile(view, length, TRUE, &layout)) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(view);
  BYTE* header = new BYTE[AfxBmpPlainInfoSize(layout)];
  AfxCopyBmpPlainInfo(p + kFileHeaderSize, layout, header);
  m_lpBMIH = reinterpret_cast<LPBITMAPINFOHEADER>(header);
  m_nBmihAlloc = crtAlloc;
  // These pixels lie in pages that AttachMapFile maps for reading only, so code that changes
  // pixels in place must not be used on such a picture.
  m_lpImage = const_cast<BYTE*>(p) + Get32(p + 10);
  m_nImageAlloc = noAlloc;
  ComputePaletteSize(m_lpBMIH->biBitCount);
  ComputeMetrics();
  m_dwSizeImage = layout.cbImage;
  return TRUE;
}

BOOL CDib::AttachMapFile(const char* strPathname, BOOL bShare) {
  Empty();
  std::string lpath;
  win::ResolvePath(strPathname, lpath);
  int fd = lpath.empty() ? -1 : open(lpath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  void* view = MAP_FAILED;
  // A mapping of length zero is an error, so an empty file is turned away here, together with one
  // that could not be opened.
  if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0)
    view = mmap(nullptr, size_t(st.st_size), PROT_READ, bShare ? MAP_SHARED : MAP_PRIVATE, fd, 0);
  if (view == MAP_FAILED) {
    if (fd >= 0) close(fd);
    ShowMessage("Empty bitmap file");
    return FALSE;
  }
  // The descriptor and the mapping are recorded before the contents are checked, so that Empty can
  // release both when the check fails.
  m_nMapFile = fd;
  m_nMapLength = size_t(st.st_size);
  m_lpvFile = view;
  if (Get16(static_cast<BYTE*>(view)) != 0x4D42 || !AttachMapped(view, m_nMapLength)) {
    Empty();
    ShowMessage("Invalid bitmap file");
    return FALSE;
  }
  MakePalette();
  return TRUE;
}

// Writes the picture to a file and then moves the object onto that file's mapping, so later
// changes to the pixels reach the file. Until the rename has succeeded the object is untouched,
// and each failure before that leaves it usable with its old storage.
BOOL CDib::CopyToMapFile(const char* strPathname) {
  if (!m_lpBMIH) return FALSE;
  DWORD header = DWORD(GetSizeHeader());
  size_t total = kFileHeaderSize + header + m_dwSizeImage;
  std::string lpath;
  win::ResolvePath(strPathname, lpath);  // a new file keeps the name as given
  if (lpath.empty()) return FALSE;
  // The copy is made in a new file that then takes the name: truncating the
  // old file in place would pull the pages from under any mapping of it,
  // this picture's own storage included.
  std::string temp = lpath + ".XXXXXX";
  int fd = mkostemp(&temp[0], O_CLOEXEC);
  if (fd < 0) return FALSE;
  // mkostemp creates the file readable by its owner only; this gives it the usual permissions of a
  // document.
  fchmod(fd, 0644);
  void* view = MAP_FAILED;
  // Extending the new file fills it with zeros, which serve as the pixels of a picture that has
  // none. The mapping is shared so that what is stored through it ends up in the file.
  if (ftruncate(fd, off_t(total)) == 0) view = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    close(fd);
    unlink(temp.c_str());
    return FALSE;
  }
  BYTE* p = static_cast<BYTE*>(view);
  DWORD size = DWORD(total), offset = kFileHeaderSize + header;
  p[0] = 'B';
  p[1] = 'M';
  memcpy(p + 2, &size, 4);
  memset(p + 6, 0, 4);
  memcpy(p + 10, &offset, 4);
  memcpy(p + kFileHeaderSize, m_lpBMIH, header);
  if (m_lpImage) memcpy(p + offset, m_lpImage, m_dwSizeImage);  // else the new file's zeros
  if (rename(temp.c_str(), lpath.c_str()) != 0) {
    munmap(view, total);
    close(fd);
    unlink(temp.c_str());
    return FALSE;
  }
  DWORD sizeImage = m_dwSizeImage;
  // The header is kept apart from the mapping, where it would not be aligned
  // for its fields; the pixels live in the mapped file.
  BYTE* copy = new BYTE[header];
  memcpy(copy, m_lpBMIH, header);
  // Header and pixels have both been copied by now; releasing any earlier would free the source of
  // those copies.
  ReleaseStorage();
  m_dwSizeImage = sizeImage;
  m_nMapFile = fd;
  m_nMapLength = total;
  m_lpvFile = view;
  m_lpBMIH = reinterpret_cast<LPBITMAPINFOHEADER>(copy);
  m_nBmihAlloc = crtAlloc;
  m_lpImage = p + offset;
  ComputePaletteSize(m_lpBMIH->biBitCount);
  ComputeMetrics();
  // ComputeMetrics may have replaced the size with the header's figure, but the mapping was laid
  // out for the saved one.
  m_dwSizeImage = sizeImage;
  MakePalette();
  return TRUE;
}

// Makes a blank picture in one zeroed block of header, colour table and pixels. For 10 by 10
// pixels at 8 bits that is 40 + 1024 + 12 * 10 = 1184 bytes. The colour table is all black and no
// palette is made; the caller fills the table and calls MakePalette, as GetDIBits does.
BOOL CDib::CreateDIB(CSize size, int nBitCount) {
  Empty();
  ComputePaletteSize(nBitCount);
  LONG h = size.cy < 0 ? -size.cy : size.cy;
  DWORD image = RowBytes(size.cx, nBitCount) * DWORD(h);
  size_t bytes = kInfoHeaderSize + sizeof(RGBQUAD) * size_t(m_nColorTableEntries) + image;
  BYTE* block = new BYTE[bytes];
  memset(block, 0, bytes);
  m_lpBMIH = reinterpret_cast<LPBITMAPINFOHEADER>(block);
  // Only the header is marked as allocated. The pixels belong to the same block, and marking them
  // too would free it twice.
  m_nBmihAlloc = crtAlloc;
  m_lpBMIH->biSize = kInfoHeaderSize;
  m_lpBMIH->biWidth = size.cx;
  m_lpBMIH->biHeight = size.cy;
  m_lpBMIH->biPlanes = 1;
  m_lpBMIH->biBitCount = WORD(nBitCount);
  m_lpBMIH->biCompression = BI_RGB;
  m_lpBMIH->biClrUsed = DWORD(m_nColorTableEntries);
  m_lpBMIH->biClrImportant = DWORD(m_nColorTableEntries);
  ComputeMetrics();
  m_dwSizeImage = image;
  m_lpImage = block + kInfoHeaderSize + sizeof(RGBQUAD) * size_t(m_nColorTableEntries);
  return TRUE;
}

BOOL CDib::GetDIBits(CDC* pDC, CBitmap* pBitmap, CSize* pSize, int nBitCount) {
  return GetDIBits(pDC, pBitmap ? (HBITMAP)pBitmap->GetSafeHandle() : nullptr, pSize, nBitCount);
}

// Copies a device bitmap into a new block. A null pSize takes the bitmap's own dimensions and a
// negative nBitCount its own depth. GDI requires that the bitmap is not selected into a device
// context during the call.
BOOL CDib::GetDIBits(CDC* pDC, HBITMAP hBitmap, CSize* pSize, int nBitCount) {
  Empty();
  if (!hBitmap) return FALSE;
  BITMAP bm;
  memset(&bm, 0, sizeof bm);
  if (!::GetObject(hBitmap, sizeof bm, &bm)) return FALSE;
  CSize size = pSize ? *pSize : CSize(bm.bmWidth, bm.bmHeight);
  int bits = nBitCount < 0 ? bm.bmBitsPixel * bm.bmPlanes : nBitCount;
  if (!CreateDIB(size, bits)) return FALSE;
  HDC hdc = pDC->GetSafeHdc();
  ::GetDIBits(hdc, hBitmap, 0, UINT(size.cy < 0 ? -size.cy : size.cy), nullptr,
              reinterpret_cast<LPBITMAPINFO>(m_lpBMIH), DIB_RGB_COLORS);
  // The first call may have filled in the image size; the block keeps its own.
  m_lpBMIH->biSizeImage = 0;
  ::GetDIBits(hdc, hBitmap, 0, UINT(size.cy < 0 ? -size.cy : size.cy), m_lpImage,
              reinterpret_cast<LPBITMAPINFO>(m_lpBMIH), DIB_RGB_COLORS);
  // GDI may change these counts while filling the header. They are set back because
  // ComputePaletteSize trusts biClrUsed, and the pixel position was fixed with the original number
  // of entries.
  m_lpBMIH->biClrUsed = DWORD(m_nColorTableEntries);
  m_lpBMIH->biClrImportant = DWORD(m_nColorTableEntries);
  ComputeMetrics();
  MakePalette();
  return TRUE;
}

// Gives pixels to a picture that was made with only its size; null when there is no header or when
// it already has pixels. The section owns the pixel memory and this object owns the section, so
// the caller must not delete the returned handle.
HBITMAP CDib::CreateSection(CDC* pDC) {
  if (!m_lpBMIH || m_lpImage) return nullptr;
  void* bits = nullptr;
  m_hBitmap = ::CreateDIBSection(pDC ? pDC->GetSafeHdc() : nullptr, reinterpret_cast<LPBITMAPINFO>(m_lpBMIH),
                                 DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!m_hBitmap) return nullptr;
  m_lpImage = static_cast<LPBYTE>(bits);
  m_nImageAlloc = noAlloc;
  return m_hBitmap;
}

// Returns a new device-dependent bitmap holding a copy of the pixels. Unlike the handle from
// CreateSection it belongs to the caller.
HBITMAP CDib::CreateBitmap(CDC* pDC) {
  if (m_dwSizeImage == 0 || !m_lpBMIH || !m_lpImage) return nullptr;
  return ::CreateDIBitmap(pDC->GetSafeHdc(), m_lpBMIH, CBM_INIT, m_lpImage, reinterpret_cast<LPBITMAPINFO>(m_lpBMIH),
                          DIB_RGB_COLORS);
}

// Rebuilds the logical palette from the colour table, so it has to be called again after the table
// changes. Pictures without a table, such as ordinary 24-bit ones, get FALSE and keep the palette
// they had.
BOOL CDib::MakePalette() {
  if (m_nColorTableEntries == 0 || !m_lpvColorTable) return FALSE;
  if (m_hPalette) ::DeleteObject(m_hPalette);
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(m_nColorTableEntries));
  LOGPALETTE* pal = reinterpret_cast<LOGPALETTE*>(buf.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = WORD(m_nColorTableEntries);
  const RGBQUAD* q = static_cast<const RGBQUAD*>(m_lpvColorTable);
  for (int i = 0; i < m_nColorTableEntries; i++) {
    // Copied field by field because the two structures order their colours differently: RGBQUAD
    // starts with blue, PALETTEENTRY with red.
    pal->palPalEntry[i].peRed = q[i].rgbRed;
    pal->palPalEntry[i].peGreen = q[i].rgbGreen;
    pal->palPalEntry[i].peBlue = q[i].rgbBlue;
    pal->palPalEntry[i].peFlags = 0;
  }
  m_hPalette = ::CreatePalette(pal);
  return TRUE;
}

// Gives a picture without a colour table a palette to draw with on a palette device. On other
// devices it returns FALSE and changes nothing.
BOOL CDib::SetSystemPalette(CDC* pDC) {
  if (m_nColorTableEntries != 0) return FALSE;
  HDC hdc = pDC->GetSafeHdc();
  if (!(::GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE)) return FALSE;
  int n = ::GetDeviceCaps(hdc, SIZEPALETTE);
  if (n == 0) n = ::GetDeviceCaps(hdc, NUMCOLORS);
  if (n <= 0) return FALSE;
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(n));
  LOGPALETTE* pal = reinterpret_cast<LOGPALETTE*>(buf.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = WORD(n);
  // The system palette starts with the static colours of the default palette.
  memset(pal->palPalEntry, 0, sizeof(PALETTEENTRY) * size_t(n));
  ::GetPaletteEntries((HPALETTE)::GetStockObject(DEFAULT_PALETTE), 0, UINT(n), pal->palPalEntry);
  if (m_hPalette) ::DeleteObject(m_hPalette);
  m_hPalette = ::CreatePalette(pal);
  return m_hPalette != nullptr;
}

// Returns the number of entries the device remapped, 0 without a palette. The palette is still
// selected in the device context on return, so the object should outlive that use or the caller
// should select another one first.
UINT CDib::UsePalette(CDC* pDC, BOOL bBackground) {
  if (!m_hPalette) return 0;
  HDC hdc = pDC->GetSafeHdc();
  ::SelectPalette(hdc, m_hPalette, bBackground);
  return ::RealizePalette(hdc);
}

// The result is 1 or 0, as StretchDIBitsEx gives it, and not a number of scan lines.
int CDib::Draw(CDC* pDC, CPoint origin, CSize size) {
  if (!m_lpBMIH || !m_lpImage) return 0;  // no pixels yet
  UsePalette(pDC, TRUE);
  const BYTE* image = m_lpImage;
  LONG h = m_lpBMIH->biHeight < 0 ? -m_lpBMIH->biHeight : m_lpBMIH->biHeight;
  return StretchDIBitsEx(pDC, origin.x, origin.y, size.cx, size.cy, 0, 0, m_lpBMIH->biWidth, h, image,
                         reinterpret_cast<LPBITMAPINFO>(m_lpBMIH), DIB_RGB_COLORS, SRCCOPY);
}

BOOL CDib::DrawEx(CDC* pDC, CRect rcDest, CRect rcSrc) {
  if (!m_lpBMIH || !m_lpImage) return FALSE;
  UsePalette(pDC, TRUE);
  int sy = rcSrc.top, sh = rcSrc.Height();
  // rcSrc counts from the top, but GDI counts the source rows of a bottom-up picture from the
  // bottom. With a height of 100, a source from 10 to 30 becomes sy = 100 - 30 = 70 and sh = 20.
  if (m_lpBMIH->biHeight > 0) {
    sy = m_lpBMIH->biHeight - rcSrc.bottom;
    sh = rcSrc.bottom - rcSrc.top;
  }
  const BYTE* image = m_lpImage;
  StretchDIBitsEx(pDC, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), rcSrc.left, sy, rcSrc.Width(), sh,
                  image, reinterpret_cast<LPBITMAPINFO>(m_lpBMIH), DIB_RGB_COLORS, SRCCOPY);
  return TRUE;
}

// ---- run-length coding ----------------------------------------------------------

namespace {

// At 4 bits two pixels share a byte and the left one is in the high half: x = 3 is the low half of
// byte 1.
int PixelAt(const BYTE* row, int x, int bits) {
  if (bits == 8) return row[x];
  BYTE b = row[x / 2];
  return (x & 1) ? (b & 0x0F) : (b >> 4);
}

void SetPixelAt(BYTE* row, int x, int bits, int v) {
  if (bits == 8) {
    row[x] = BYTE(v);
    return;
  }
  BYTE& b = row[x / 2];
  if (x & 1)
    b = BYTE((b & 0xF0) | (v & 0x0F));
  else
    b = BYTE((b & 0x0F) | (v & 0x0F) << 4);
}

// Encodes plain bottom-up rows: runs of one index as encoded pairs, other
// stretches of three or more pixels in absolute mode.
std::vector<BYTE> EncodeRle(const BYTE* pixels, int width, int height, int bits) {
  std::vector<BYTE> out;
  DWORD stride = RowBytes(width, bits);
  for (int y = 0; y < height; y++) {
    const BYTE* row = pixels + size_t(y) * stride;
    int x = 0;
    while (x < width) {
      int v = PixelAt(row, x, bits);
      // The count has to fit in one byte, so a longer run is split: 300 equal pixels give a pair
      // of 255 and a pair of 45.
      int run = 1;
      while (x + run < width && run < 255 && PixelAt(row, x + run, bits) == v) run++;
      if (run >= 2) {
        out.push_back(BYTE(run));
        out.push_back(bits == 8 ? BYTE(v) : BYTE(v << 4 | v));
        x += run;
        continue;
      }
      // Absolute stretch up to the next run of two.
      int n = 1;
      while (x + n < width && n < 255) {
        if (x + n + 1 < width && PixelAt(row, x + n, bits) == PixelAt(row, x + n + 1, bits)) break;
        n++;
      }
      // After a zero byte the values 0, 1 and 2 mean end of row, end of picture and a jump, so one
      // or two pixels cannot be written in absolute mode and become runs of length one.
      if (n < 3) {
        for (int i = 0; i < n; i++) {
          int p = PixelAt(row, x + i, bits);
          out.push_back(1);
          out.push_back(bits == 8 ? BYTE(p) : BYTE(p << 4));
        }
      } else {
        out.push_back(0);
        out.push_back(BYTE(n));
        size_t start = out.size();
        if (bits == 8) {
          for (int i = 0; i < n; i++) out.push_back(BYTE(PixelAt(row, x + i, bits)));
        } else {
          for (int i = 0; i < n; i += 2) {
            int hi = PixelAt(row, x + i, bits), lo = i + 1 < n ? PixelAt(row, x + i + 1, bits) : 0;
            out.push_back(BYTE(hi << 4 | lo));
          }
        }
        // Absolute data is padded to an even number of bytes; DecodeRle skips the same padding.
        if ((out.size() - start) & 1) out.push_back(0);
      }
      x += n;
    }
    out.push_back(0);
    out.push_back(y + 1 < height ? 0 : 1);
  }
  return out;
}

// Decodes run-length data into plain rows; false on data that runs past
// the picture or the buffer.
bool DecodeRle(const BYTE* data, size_t len, BYTE* pixels, int width, int height, int bits) {
  DWORD stride = RowBytes(width, bits);
  // Jumps and short rows leave pixels unwritten, and those have to read as index 0.
  memset(pixels, 0, size_t(stride) * size_t(height));
  int x = 0, y = 0;
  size_t i = 0;
  while (i + 1 < len) {
    BYTE a = data[i], b = data[i + 1];
    i += 2;
    if (a) {
      for (int k = 0; k < a; k++, x++) {
        if (x >= width || y >= height) break;
        int v = bits == 8 ? b : ((k & 1) ? (b & 0x0F) : (b >> 4));
        SetPixelAt(pixels + size_t(y) * stride, x, bits, v);
      }
      continue;
    }
    if (b == 0) {
      x = 0;
      y++;
    } else if (b == 1) {
      return true;
    } else if (b == 2) {
      if (i + 1 >= len) return false;
      // The jump bytes are unsigned, so the position only moves forward and the upper bounds are
      // the only ones the pixel loops need to test.
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {
      // At 4 bits five pixels need (5 + 1) / 2 = 3 bytes, and with the padding byte the position
      // advances by 4.
      size_t bytes = bits == 8 ? b : (size_t(b) + 1) / 2;
      if (i + bytes > len) return false;
      for (int k = 0; k < b; k++, x++) {
        if (x >= width || y >= height) continue;
        int v = bits == 8 ? data[i + size_t(k)] : ((k & 1) ? (data[i + size_t(k) / 2] & 0x0F) : (data[i + size_t(k) / 2] >> 4));
        SetPixelAt(pixels + size_t(y) * stride, x, bits, v);
      }
      i += bytes + (bytes & 1);
    }
  }
  return true;
}

}  // namespace

// Converts a 4-bit or 8-bit picture between plain and run-length form. The new data is complete
// before the old storage is released, so a refusal or a decoding error leaves the picture as it
// was. A picture backed by a section is refused, because its pixels belong to the bitmap handle.
BOOL CDib::Compress(CDC* pDC, BOOL bCompress) {
  if (!m_lpBMIH || !m_lpImage || m_hBitmap) return FALSE;
  int bits = m_lpBMIH->biBitCount;
  if (bits != 4 && bits != 8) return FALSE;
  DWORD comp = m_lpBMIH->biCompression;
  bool isRle = comp == BI_RLE4 || comp == BI_RLE8;
  if (bool(bCompress) == isRle) return TRUE;  // already in the asked form
  int width = m_lpBMIH->biWidth, height = m_lpBMIH->biHeight;
  const BYTE* image = m_lpImage;
  DWORD header = DWORD(GetSizeHeader());
  std::vector<BYTE> pixels;
  if (bCompress) {
    // Run-length data is defined for bottom-up pictures only, so a negative height cannot be
    // compressed.
    if (height <= 0) {
      ShowMessage("Unable to compress this DIB");
      return FALSE;
    }
    pixels = EncodeRle(image, width, height, bits);
    if (pixels.empty()) {
      ShowMessage("Driver can't do compression");
      return FALSE;
    }
  } else {
    pixels.resize(size_t(RowBytes(width, bits)) * size_t(height));
    if (!DecodeRle(image, m_dwSizeImage, pixels.data(), width, height, bits)) return FALSE;
  }
  BYTE* newHeader = new BYTE[header];
  memcpy(newHeader, m_lpBMIH, header);
  LPBITMAPINFOHEADER bih = reinterpret_cast<LPBITMAPINFOHEADER>(newHeader);
  bih->biCompression = bCompress ? (bits == 4 ? BI_RLE4 : BI_RLE8) : BI_RGB;
  // The encoded size cannot be worked out from the dimensions, so it has to be in the header,
  // where ComputeMetrics picks it up below.
  bih->biSizeImage = DWORD(pixels.size());
  BYTE* newImage = new BYTE[pixels.size()];
  memcpy(newImage, pixels.data(), pixels.size());
  HPALETTE keepPalette = m_hPalette;
  m_hPalette = nullptr;
  ReleaseStorage();
  m_lpBMIH = bih;
  m_nBmihAlloc = crtAlloc;
  m_lpImage = newImage;
  m_nImageAlloc = crtAlloc;
  ComputePaletteSize(bits);
  ComputeMetrics();
  if (keepPalette) ::DeleteObject(keepPalette);
  MakePalette();
  (void)pDC;
  return TRUE;
}

// ---- drawing ----------------------------------------------------------------------

BOOL StretchDIBitsEx(HDC hdc, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, const void* lpBits, const BITMAPINFO* lpBitsInfo, UINT iUsage, DWORD dwRop) {
  // One call normally does the whole job. The tiles below are for a driver that fails on it;
  // because the area is painted white first, a raster operation other than SRCCOPY then combines
  // with white and not with the earlier contents.
  int r = g_pfnCommonStretchDIBits(hdc, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth, nSrcHeight,
                                   lpBits, lpBitsInfo, iUsage, dwRop);
  if (r >= 1 && r != int(GDI_ERROR)) return TRUE;

  // Fill the destination white, then draw in tiles.
  HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(WHITE_BRUSH));
  HGDIOBJ oldPen = ::SelectObject(hdc, ::GetStockObject(WHITE_PEN));
  ::Rectangle(hdc, xDest, yDest, xDest + nDestWidth, yDest + nDestHeight);
  ::SelectObject(hdc, oldPen);
  ::SelectObject(hdc, oldBrush);

  // A source side of 6000 gives (6000 + 2500) / 2500 = 3 tiles of 2000 pixels each; up to 2499 it
  // stays a single tile.
  int cols = (nSrcWidth + 2500) / 2500, rows = (nSrcHeight + 2500) / 2500;
  if (cols <= 0 || rows <= 0) return FALSE;  // a source size this negative has no tiles
  int tsw = nSrcWidth / cols, tsh = nSrcHeight / rows;
  int tdw = nDestWidth / cols, tdh = nDestHeight / rows;
  for (int c = 0; c <= cols; c++) {
    for (int row = 0; row <= rows; row++) {
      int sx = xSrc + c * tsw, sy = ySrc + row * tsh;
      // Source rows count from the bottom and destination rows from the top, so the vertical order
      // is reversed: with 3 rows of 100 lines, source row 0 is drawn at yDest + 200.
      int dx = xDest + c * tdw, dy = yDest + (rows - 1) * tdh - row * tdh;
      int lines = g_pfnCommonStretchDIBits(hdc, dx, dy, tdw, tdh, sx, sy, tsw, tsh, lpBits, lpBitsInfo, iUsage, dwRop);
      if (lines == 0 || lines == int(GDI_ERROR)) return FALSE;
    }
  }
  return TRUE;
}

BOOL StretchDIBitsEx(CDC* pDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, const void* lpBits, const BITMAPINFO* lpBitsInfo, UINT iUsage, DWORD dwRop) {
  return StretchDIBitsEx(pDC->GetSafeHdc(), xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth, nSrcHeight,
                         lpBits, lpBitsInfo, iUsage, dwRop);
}

// ---- GraphUtil ----------------------------------------------------------------------

BOOL GraphUtil::ConvThumbnail(CDib& dst, CDib& src, int nSize, int nBitCount) {
  // The longer side becomes nSize and the other follows in proportion: 4000 by 3000 with nSize 160
  // gives 160 by 120.
  CSize s = src.GetDimensions();
  int w = s.cx, h = s.cy < 0 ? -s.cy : s.cy;
  if (w <= 0 || h <= 0) return FALSE;
  int tw, th;
  if (h > w) {
    th = nSize;
    tw = nSize * w / h;
  } else {
    tw = nSize;
    th = nSize * h / w;
  }
  // A very narrow picture can round down to nothing, for example 100 * 2 / 1000 = 0, and a bitmap
  // needs at least one pixel each way.
  if (tw == 0) tw = 1;
  if (th == 0) th = 1;
  HDC screen = ::GetDC(nullptr);
  CDC mem;
  mem.CreateCompatibleDC(CDC::FromHandle(screen));
  mem.SetStretchBltMode(GetRegStretchBltMode() ? HALFTONE : COLORONCOLOR);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(CDC::FromHandle(screen), tw, th);
  CBitmap* old = mem.SelectObject(&bmp);
  int drawn = src.Draw(&mem, CPoint(0, 0), CSize(tw, th));
  // The bitmap has to leave the device context before GetDIBits may read it.
  mem.SelectObject(old);
  if (drawn > 0) {
    CSize size(tw, th);
    dst.GetDIBits(&mem, &bmp, &size, nBitCount);
  }
  mem.DeleteDC();
  ::ReleaseDC(nullptr, screen);
  return drawn > 0;
}

BOOL GraphUtil::ConvThumbnail(CDib& dst, const char* bmpFile, int nSize, int nBitCount) {
  CFile file(bmpFile, CFile::modeRead | CFile::shareDenyWrite);  // throws when it cannot be opened
  CDib src;
  if (!src.Read(&file)) {
    // An unreadable bitmap also returns TRUE, with dst emptied, so callers have to look at dst to
    // learn whether there is a thumbnail.
    dst.Empty();
    return TRUE;
  }
  return ConvThumbnail(dst, src, nSize, nBitCount);
}

// Null when the picture has no pixels. The caller deletes the returned object, which also deletes
// the bitmap handle attached to it.
CBitmap* GraphUtil::ConvBitmap(CDib& dib) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP h = dib.CreateBitmap(CDC::FromHandle(screen));
  ::ReleaseDC(nullptr, screen);
  if (!h) return nullptr;
  CBitmap* bmp = new CBitmap;
  bmp->Attach(h);
  return bmp;
}

#ifdef COMMON_HAVE_PICTURE_HOLDER
// Null when the bitmap or the picture cannot be made; otherwise the caller owns the returned
// holder.
CPictureHolder* GraphUtil::ConvPicture(CDib& dib) {
  CBitmap* bmp = ConvBitmap(dib);
  if (!bmp) return nullptr;
  CPictureHolder* pic = new CPictureHolder;
  BOOL ok = pic->CreateFromBitmap(bmp, nullptr, TRUE);  // the holder takes the bitmap over
  delete bmp;
  if (!ok) {
    delete pic;
    return nullptr;
  }
  return pic;
}
#endif
