// Checks of BMP files held in memory (see afxbmp.h). Fields are read byte
// by byte: a header inside a file is not aligned for its fields.
#include <afxbmp.h>

namespace {

const DWORD kFileHeaderSize = 14;
const DWORD kInfoHeaderSize = 40;
// Pixels one byte of run-length data is let paint (a run of 255 pixels takes
// two bytes; a little more leaves room for line ends and skips).
const ULONGLONG kRlePixelsPerByte = 256;

WORD Get16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
DWORD Get32(const BYTE* p) { return DWORD(p[0] | p[1] << 8 | p[2] << 16 | DWORD(p[3]) << 24); }

ULONGLONG RowBytes(LONG width, int bits) { return ((ULONGLONG)width * unsigned(bits) + 31) / 32 * 4; }

}  // namespace

BOOL AFXAPI AfxCheckBmpInfo(const void* pInfo, size_t cbInfo, DWORD dwPixelOffset, ULONGLONG cbFile,
                            BOOL bLaterHeaders, AFX_BMPLAYOUT* pLayout) {
  const BYTE* info = static_cast<const BYTE*>(pInfo);
  if (!info || cbInfo < kInfoHeaderSize) return FALSE;
  if (dwPixelOffset < kFileHeaderSize + kInfoHeaderSize || dwPixelOffset > cbFile) return FALSE;
  DWORD biSize = Get32(info);
  LONG width = LONG(Get32(info + 4)), height = LONG(Get32(info + 8));
  WORD bits = Get16(info + 14);
  DWORD compression = Get32(info + 16), sizeImage = Get32(info + 20), clrUsed = Get32(info + 32);
  bool later = bLaterHeaders && (biSize == 52 || biSize == 56 || biSize == 108 || biSize == 124);
  if (biSize != kInfoHeaderSize && !later) return FALSE;
  if (biSize > cbInfo) return FALSE;
  if (width <= 0 || height == 0 || height == LONG(0x80000000)) return FALSE;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return FALSE;
  ULONGLONG absH = (ULONGLONG)(height < 0 ? -(long long)height : height);
  ULONGLONG rows = RowBytes(width, bits) * absH;
  if (rows > AFX_BMP_MAX_IMAGE) return FALSE;
  int entries = 0;
  if (clrUsed) {
    if (clrUsed > 256) return FALSE;
    entries = int(clrUsed);
  } else if (bits <= 8) {
    entries = 1 << bits;
  }
  bool bitFields = compression == BI_BITFIELDS;
  if (bitFields && bits != 16 && bits != 32) return FALSE;
  // The three colour masks come after the first 40 bytes: inside a later
  // header, or between a 40-byte header and the colour table.
  if (bitFields && kInfoHeaderSize + 12 > cbInfo) return FALSE;
  DWORD tableOffset = biSize + (bitFields && biSize == kInfoHeaderSize ? 12 : 0);
  if (tableOffset + 4ull * unsigned(entries) > cbInfo) return FALSE;
  ULONGLONG image = sizeImage ? sizeImage : rows;
  if (compression == BI_RGB || bitFields) {
    if (image < rows) return FALSE;
  } else if (compression == BI_RLE8) {
    if (bits != 8 || height < 0 || !sizeImage) return FALSE;
  } else if (compression == BI_RLE4) {
    if (bits != 4 || height < 0 || !sizeImage) return FALSE;
  } else {
    return FALSE;
  }
  // Two bytes of run-length data paint at most 255 pixels: a picture larger
  // than its data can fill is refused before anything decodes it at full size.
  if (compression != BI_RGB && !bitFields && (ULONGLONG)width * absH > image * kRlePixelsPerByte) return FALSE;
  if (image > AFX_BMP_MAX_IMAGE || dwPixelOffset + image > cbFile) return FALSE;
  if (pLayout) {
    pLayout->cbHeader = biSize;
    pLayout->bBitFields = bitFields;
    pLayout->dwTableOffset = tableOffset;
    pLayout->nColorEntries = entries;
    pLayout->cbImage = DWORD(image);
  }
  return TRUE;
}

BOOL AFXAPI AfxCheckBmpFile(const void* pFile, size_t cbFile, BOOL bLaterHeaders, AFX_BMPLAYOUT* pLayout) {
  const BYTE* p = static_cast<const BYTE*>(pFile);
  if (!p || cbFile < kFileHeaderSize + kInfoHeaderSize || Get16(p) != 0x4D42) return FALSE;
  DWORD offset = Get32(p + 10);
  if (offset < kFileHeaderSize + kInfoHeaderSize || offset > cbFile) return FALSE;
  return AfxCheckBmpInfo(p + kFileHeaderSize, offset - kFileHeaderSize, offset, cbFile, bLaterHeaders, pLayout);
}

size_t AFXAPI AfxBmpPlainInfoSize(const AFX_BMPLAYOUT& layout) {
  return kInfoHeaderSize + (layout.bBitFields ? 12 : 0) + 4 * size_t(layout.nColorEntries);
}

void AFXAPI AfxCopyBmpPlainInfo(const void* pInfo, const AFX_BMPLAYOUT& layout, void* pOut) {
  const BYTE* info = static_cast<const BYTE*>(pInfo);
  BYTE* out = static_cast<BYTE*>(pOut);
  memcpy(out, info, kInfoHeaderSize);
  out[0] = BYTE(kInfoHeaderSize);
  out[1] = out[2] = out[3] = 0;
  size_t at = kInfoHeaderSize;
  if (layout.bBitFields) {
    memcpy(out + at, info + kInfoHeaderSize, 12);
    at += 12;
  }
  memcpy(out + at, info + layout.dwTableOffset, 4 * size_t(layout.nColorEntries));
}
