// BMP files through the common library's device-independent bitmap: read
// from a file object and loaded from an archive, then reduced to a thumbnail,
// which reads every pixel. The mapped read (AttachMapFile) is not taken yet:
// it uses the header in place, at offset 14 of the mapping, and every input
// stops there on the misaligned access.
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
