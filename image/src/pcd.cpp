// Photo CD reading through the Photo CD library: the requested resolution is
// tried first and lowered step by step until the image offers one.
#include "imgcodec.h"
#include "imgdib.h"

#include <PhotoCD.h>

namespace {
int g_resolution = 3;
const int kCodes[] = {0, 1, 2, 3, 4, 5, 6};

// Returns a block the caller must release with PCD_FreeBlock, or null. The && chain stops at the
// first step that fails, and the handle is closed whichever step that was.
HGLOBAL LoadAtResolution(LPCSTR path, int code) {
  PCDHANDLE h = nullptr;
  if (PCD_Open(path, &h) != 0) return nullptr;
  DWORD mask = 0, second = 0;
  HGLOBAL block = nullptr;
  short record[7] = {0, 0, 0, 0, 0, 0, 0};
  if (PCD_GetResolutions(h, &mask, &second) == 0 && (mask & (1u << code)) && PCD_SelectResolution(h, code) == 0 &&
      PCD_SetOption(h, 11) == 0 && PCD_SetRecord(h, record) == 0 && PCD_GetBitmap(h, nullptr, &block) != 0)
    block = nullptr;
  // A failed close discards even a bitmap that was read.
  if (PCD_Close(h) != 0 && block) {
    PCD_FreeBlock(block);
    return nullptr;
  }
  return block;
}
}

void PcdSetResolution(int code) { g_resolution = code; }
int PcdGetResolution() { return g_resolution; }

HGLOBAL PcdLoad(LPCSTR path) {
  int found = -1;
  // The search stops at index 1, so code 0 never matches, and a setting outside 1 to 6 goes
  // straight to code 3.
  for (int i = 6; i >= 1; --i)
    if (kCodes[i] == g_resolution) found = i;
  // With a setting of 5 the codes 5, 4, 3, 2, 1 are tried, each reopening the file.
  if (found >= 0)
    for (int code = kCodes[found]; code >= 1; --code)
      if (HGLOBAL g = LoadAtResolution(path, code)) return g;
  return LoadAtResolution(path, 3);
}

void* PcdLoadDib(LPCSTR path) {
  HGLOBAL g = PcdLoad(path);
  if (!g) return nullptr;
  void* p = GlobalLock(g);
  if (!p) {
    PCD_FreeBlock(g);
    return nullptr;
  }
  // The picture is copied so that the library's block can be unlocked and freed here; the caller
  // owns only the copy.
  void* copy = DibCopy(p);
  GlobalUnlock(g);
  PCD_FreeBlock(g);
  return copy;
}
