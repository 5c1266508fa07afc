// JPEG files through libjpeg: the loader's scaled decoding, full-size reads
// from files and from memory streams, and the size reader.
#include "harness.h"
#include "image_load.h"

#include <imgstream.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // ".jpeg" keeps the library's own Exif reader out: this harness is libjpeg's.
  std::string jpeg = fuzz::WriteInput(data, size, "input.jpeg");
  fuzz::LoadPicture(jpeg);
  fuzz::LoadDibCon(jpeg);
  if (void* dib = JpegDecodeScaled(jpeg.c_str(), 24, 16)) DibFree(dib);
  int w = 0, h = 0, bits = 0, spare = 0;
  JpegReadSize(jpeg.c_str(), &w, &h, &bits, &spare);
  if (CImgMemStream* s = MemStreamCreate(data, (long)size)) {
    if (void* dib = JpegStreamToDib(s)) DibFree(dib);
    StreamDelete(s);
  }
  return 0;
}
