// BMP and DIB files through the image library: the container's BMP reader
// (core and info headers, palettes, bit fields, RLE4 and RLE8) and the
// loader's .bmp/.rle path.
#include "harness.h"
#include "image_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bmp = fuzz::WriteInput(data, size, "input.bmp");
  fuzz::LoadPicture(bmp);
  DibCon con;
  if (con.LoadBmp(bmp.c_str())) con.ConvertTo24();
  LONG w = 0, h = 0;
  int bits = 0;
  BmpReadSize(bmp.c_str(), &w, &h, &bits);
  fuzz::LoadPicture(fuzz::WriteInput(data, size, "input.rle"));
  return 0;
}
