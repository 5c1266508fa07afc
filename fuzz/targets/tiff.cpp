// TIFF files: libtiff through the library (RGBA, fax G4 and the loader), and
// the own Exif reader's uncompressed RGB and YCbCr strips.
#include "harness.h"
#include "image_load.h"

#include <exifread.h>

#include <tiffio.h>

#include <cstdarg>
#include <memory>

namespace {
// libtiff prints errors and warnings to stderr by default; this empty handler drops them, so
// malformed inputs don't flood the output.
void Quiet(const char*, const char*, va_list) {}
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TIFFSetErrorHandler(Quiet);
  TIFFSetWarningHandler(Quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string tif = fuzz::WriteInput(data, size, "input.tif");
  fuzz::LoadPicture(tif);
  if (void* dib = TiffLoadDib(tif.c_str())) DibFree(dib);
  if (void* dib = TiffG4LoadDib(tif.c_str())) DibFree(dib);
  CExifMemStream s;
  // An empty input skips the Exif reader, though the loaders above still get its file.
  if (size && s.Alloc((DWORD)size) == EXIF_OK && s.Assign((DWORD)size, data) == EXIF_OK) {
    // The stream is declared first, so it outlives the reader built on its address.
    CExifTiffFile f(&s);
    if (f.Parse() == EXIF_OK) {
      if (f.IsRgb()) {
        CRgbImage* img = nullptr;
        if (f.ReadPrimaryRgb(&img) == EXIF_OK) delete img;
      } else {
        CYccPlanes* planes = nullptr;
        if (f.ReadPrimaryPlanes(&planes) == EXIF_OK) {
          // The conversion runs before the planes are deleted, and the unique_ptr frees its
          // result, null included.
          std::unique_ptr<CRgbImage> rgb(planes->ToRgb());
          delete planes;
        }
      }
      // Tried even when the primary image failed to read.
      CRgbImage* thumb = nullptr;
      if (f.ReadThumbnail(&thumb) == EXIF_OK) delete thumb;
    }
  }
  return 0;
}
