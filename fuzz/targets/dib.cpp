// BMP files through the common library's device-independent bitmap: read
// from a file object, mapped from a file (the pixels stay in the mapping) and
// loaded from an archive; the first two are reduced to a thumbnail, which
// reads every pixel.
#include "harness.h"
#include "quiet_ui.h"

#include <Dib.h>

namespace {
void Thumbnail(CDib& dib) {
  CDib thumb;
  GraphUtil::ConvThumbnail(thumb, dib, 16, 24);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietUi();
  {
    CDib dib;
    CMemFile file(const_cast<BYTE*>(data), (UINT)size);
    if (dib.Read(&file)) Thumbnail(dib);
  }
  {
    CDib dib;
    std::string path = fuzz::WriteInput(data, size, "mapped.bmp");
    if (dib.AttachMapFile(path.c_str())) Thumbnail(dib);
  }
  try {
    CDib dib;
    CMemFile file(const_cast<BYTE*>(data), (UINT)size);
    CArchive ar(&file, CArchive::load);
    dib.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
