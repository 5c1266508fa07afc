// DXF drawings through the drawing server stand-in: extents, rendering to a
// small bitmap at a size and at a scale, and the loader's .dxf path.
#include "harness.h"
#include "image_load.h"

#include <DxfBitmap.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string dxf = fuzz::WriteInput(data, size, "input.dxf");
  std::string bmp = fuzz::ScratchDir() + "/render.bmp";
  DxfBitmapServer* server = DxfBitmapServer::Create();
  if (!server) return 0;
  short result = 0;
  long e1 = 0, e2 = 0;
  server->GetExtents(dxf.c_str(), &e1, &e2, &result);
  server->RenderToSize(dxf.c_str(), bmp.c_str(), 48, 32, 0, &result);
  server->RenderAtScale(dxf.c_str(), bmp.c_str(), 1, 0xFFFFFF, &result);
  server->Release();
  fuzz::LoadPicture(dxf);
  return 0;
}
