// Photo CD image packs: the three uncompressed resolutions, stored as pairs of
// luma rows followed by one row of each chroma channel.
#include "PhotoCD.h"

#include <cstring>
#include <vector>

// Reads three fixed-size uncompressed pictures from an image pack and returns them as 24-bit
// bottom-up rows. PCD_Open checks the signature and creates this structure, which owns the file
// handle until PCD_Close; the selected code starts at 3 and decides what later calls read.
// PCD_GetBitmap and PCD_ReadArea both run Decode, which reads the whole level from the file on
// each call, then flip the rows and swap red and blue.
struct PcdImage {
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD size = 0;
  int code = 3;
};

namespace {
struct Level {
  int code;
  LONG w, h;
  DWORD offset;
};
// Width, height and byte offset of each level's data in the file. Decode halves both dimensions,
// so they must be even.
const Level kLevels[] = {{1, 192, 128, 0x2000}, {2, 384, 256, 0xB800}, {3, 768, 512, 0x30000}};

const Level* LevelOf(int code) {
  for (const Level& l : kLevels)
    if (l.code == code) return &l;
  return nullptr;
}

// One luma byte per pixel plus two chroma planes of a quarter the size: 192 x 128 gives 24576 * 3
// / 2 = 36864 bytes.
DWORD LevelBytes(const Level& l) { return (DWORD)l.w * l.h * 3 / 2; }

// The limits are tested before the cast, because converting a double outside the range of BYTE is
// undefined. Fractions are cut off: 135.84 becomes 135.
inline BYTE Clamp(double v) { return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : (int)v); }

// Decodes the selected level into top-down RGB rows.
bool Decode(PcdImage* img, std::vector<BYTE>& rgb, LONG& w, LONG& h) {
  const Level* l = LevelOf(img->code);
  // A file too short for the selected level fails here, before anything is allocated or read.
  if (!l || img->size < l->offset + LevelBytes(*l)) return false;
  w = l->w;
  h = l->h;
  std::vector<BYTE> raw(LevelBytes(*l));
  if (SetFilePointer(img->file, (LONG)l->offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  DWORD got = 0;
  if (!ReadFile(img->file, raw.data(), (DWORD)raw.size(), &got, nullptr) || got != raw.size()) return false;
  rgb.assign((size_t)w * h * 3, 0);
  const LONG cw = w / 2;
  for (LONG pair = 0; pair < h / 2; ++pair) {
    // A pair of rows takes 2 * w luma and 2 * cw chroma bytes. For w = 192 that is 576 bytes, with
    // the chroma rows at 384 and 480.
    const BYTE* y0 = raw.data() + (size_t)pair * (2 * w + 2 * cw);
    const BYTE* y1 = y0 + w;
    const BYTE* c1 = y1 + w;
    const BYTE* c2 = c1 + cw;
    for (int r = 0; r < 2; ++r) {
      const BYTE* ys = r ? y1 : y0;
      BYTE* out = rgb.data() + ((size_t)(pair * 2 + r) * w) * 3;
      for (LONG x = 0; x < w; ++x) {
        // One chroma sample serves a block of 2 x 2 pixels, hence x / 2 and the rows shared by
        // both values of r. At 156 and 137 the chroma terms vanish, so a luma byte of 100 gives
        // 135 in all three channels.
        double Y = 1.3584 * ys[x], C1 = 2.2179 * (c1[x / 2] - 156), C2 = 1.8215 * (c2[x / 2] - 137);
        out[x * 3] = Clamp(Y + C2);
        out[x * 3 + 1] = Clamp(Y - 0.194 * C1 - 0.509 * C2);
        out[x * 3 + 2] = Clamp(Y + C1);
      }
    }
  }
  return true;
}
}

int PCD_Open(const char* path, PCDHANDLE* handle) {
  *handle = nullptr;
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  char sig[8] = {0};
  DWORD got = 0;
  DWORD size = GetFileSize(f, nullptr);
  // The file must reach past the seven signature bytes at 0x800. Failure here gives 2, against 1
  // for a file that cannot be opened, and *handle stays null in both cases.
  if (size < 0x800 + 7 || SetFilePointer(f, 0x800, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !ReadFile(f, sig, 7, &got, nullptr) || got != 7 || std::memcmp(sig, "PCD_IPI", 7) != 0) {
    CloseHandle(f);
    return 2;
  }
  PcdImage* img = new PcdImage;
  img->file = f;
  img->size = size;
  *handle = img;
  return 0;
}

int PCD_Close(PCDHANDLE handle) {
  if (!handle) return 1;
  CloseHandle(handle->file);
  delete handle;
  return 0;
}

int PCD_GetResolutions(PCDHANDLE handle, DWORD* mask, DWORD* second) {
  if (!handle) return 1;
  DWORD m = 0;
  for (const Level& l : kLevels)
    if (handle->size >= l.offset + LevelBytes(l)) m |= 1u << l.code;
  *mask = m;
  if (second) *second = 0;
  return 0;
}

// Checks only that the code is known. Whether the file holds that level shows in
// PCD_GetResolutions or when decoding.
int PCD_SelectResolution(PCDHANDLE handle, int code) {
  if (!handle || !LevelOf(code)) return 1;
  handle->code = code;
  return 0;
}

int PCD_SetOption(PCDHANDLE handle, int) { return handle ? 0 : 1; }
int PCD_SetRecord(PCDHANDLE handle, const short*) { return handle ? 0 : 1; }

int PCD_GetRect(PCDHANDLE handle, RECT* rect) {
  const Level* l = handle ? LevelOf(handle->code) : nullptr;
  if (!l) return 1;
  rect->left = rect->top = 0;
  rect->right = l->w;
  rect->bottom = l->h;
  return 0;
}

int PCD_GetBitmap(PCDHANDLE handle, void*, HGLOBAL* block) {
  *block = nullptr;
  std::vector<BYTE> rgb;
  LONG w, h;
  if (!handle || !Decode(handle, rgb, w, h)) return 1;
  // Rounds the row up to a multiple of 4 bytes, as a DIB requires.
  DWORD row = ((DWORD)w * 3 + 3) / 4 * 4;
  // The zero fill also sets the header fields not assigned below, among them biCompression, where
  // 0 means uncompressed. The caller owns the block and releases it with PCD_FreeBlock.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + row * (DWORD)h);
  if (!g) return 2;
  BITMAPINFOHEADER* bh = static_cast<BITMAPINFOHEADER*>(GlobalLock(g));
  bh->biSize = 40;
  bh->biWidth = w;
  bh->biHeight = h;
  bh->biPlanes = 1;
  bh->biBitCount = 24;
  bh->biSizeImage = row * (DWORD)h;
  BYTE* bits = (BYTE*)bh + 40;
  for (LONG y = 0; y < h; ++y) {
    const BYTE* in = rgb.data() + (size_t)y * w * 3;
    // A positive biHeight means bottom-up rows, so picture row 0 goes to the last row of the
    // block.
    BYTE* out = bits + (size_t)(h - 1 - y) * row;
    for (LONG x = 0; x < w; ++x) {
      out[x * 3] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3];
    }
  }
  GlobalUnlock(g);
  *block = g;
  return 0;
}

int PCD_ReadArea(PCDHANDLE handle, const short area[4], BYTE* pixels, LONG rowBytes) {
  std::vector<BYTE> rgb;
  LONG w, h;
  if (!handle || !Decode(handle, rgb, w, h)) return 1;
  LONG top = area[0], left = area[1], bottom = area[2], right = area[3];
  // Right and bottom are exclusive, so they may equal the picture's width and height. Empty or
  // reversed areas are refused.
  if (left < 0 || top < 0 || right > w || bottom > h || right <= left || bottom <= top) return 2;
  LONG aw = right - left, ah = bottom - top;
  if (rowBytes < aw * 3) return 2;
  for (LONG y = 0; y < ah; ++y) {
    const BYTE* in = rgb.data() + ((size_t)(top + y) * w + left) * 3;
    BYTE* out = pixels + (size_t)(ah - 1 - y) * rowBytes;
    for (LONG x = 0; x < aw; ++x) {
      out[x * 3] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3];
    }
  }
  return 0;
}

// GlobalFree returns null on success.
int PCD_FreeBlock(HGLOBAL block) { return GlobalFree(block) == nullptr ? 0 : 1; }
