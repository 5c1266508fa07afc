// Exif data through the library's own reader: the TIFF structure of an Exif
// JPEG or TIFF, every tag it knows read from every directory, the thumbnail,
// and the photo information the programs show.
#include "harness.h"
#include "image_load.h"

#include <exifread.h>

namespace {
void ReadEveryTag(CTiffIfd* ifd, CTiffReader* r) {
  if (!ifd || !r) return;
  for (const TAGDEF* def = g_exifTagDefs; def->tag; ++def) {
    DWORD buf[64] = {0};  // room for the largest definition, in any type
    ReadTag(g_exifTagDefs, def->tag, buf, ifd, *r);
    ReadTagArray(g_exifTagDefs, def->tag, buf, 16, ifd, *r);
  }
  for (const TIFFENTRY& e : ifd->m_entries) {
    DWORD buf[16];
    ifd->GetValue(*r, e.tag, buf, sizeof buf);
    ifd->GetLongs(*r, e.tag, buf, 16);
  }
}

void ReadStructure(CExifTiffFile& f) {
  for (CTiffIfd* ifd : {f.m_ifd0, f.m_ifd1, f.m_exif, f.m_gps, f.m_exif1, f.m_gps1}) ReadEveryTag(ifd, f.m_reader);
  CRgbImage* thumb = nullptr;
  if (f.ReadThumbnail(&thumb) == EXIF_OK) delete thumb;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    CExifMemStream s;
    if (size && s.Alloc((DWORD)size) == EXIF_OK && s.Assign((DWORD)size, data) == EXIF_OK) {
      CExifJpegFile f(&s);
      if (f.Parse() == EXIF_OK) ReadStructure(f);
    }
  }
  {
    CExifMemStream s;
    if (size && s.Alloc((DWORD)size) == EXIF_OK && s.Assign((DWORD)size, data) == EXIF_OK) {
      CExifTiffFile f(&s);
      if (f.Parse() == EXIF_OK) ReadStructure(f);
    }
  }
  std::string jpg = fuzz::WriteInput(data, size, "photo.jpg");
  CStringArray names, values;
  GetPhotoFileInfo(jpg.c_str(), &names, &values);
  return 0;
}
