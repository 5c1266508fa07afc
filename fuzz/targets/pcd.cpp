// Photo CD image packs through the stand-in library and the loader.
#include "harness.h"
#include "image_load.h"

#include <PhotoCD.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string pcd = fuzz::WriteInput(data, size, "input.pcd");
  fuzz::LoadPicture(pcd);
  LONG w = 0, h = 0;
  PcdReadSize(pcd.c_str(), &w, &h);
  for (int code = 1; code <= 3; ++code) {
    PcdSetResolution(code);
    if (void* dib = PcdLoadDib(pcd.c_str())) DibFree(dib);
  }
  const short area[4] = {10, 20, 40, 60};
  if (void* dib = PcdLoadRegion(pcd.c_str(), area, 1)) DibFree(dib);
  return 0;
}
