// GIF files through the image library's reader and the loader.
#include "harness.h"
#include "image_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string gif = fuzz::WriteInput(data, size, "input.gif");
  fuzz::LoadPicture(gif);
  fuzz::LoadDibCon(gif);
  return 0;
}
