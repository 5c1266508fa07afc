// JPEG files through the library's own baseline decoder (the Exif reader's
// primary image and thumbnail), from memory and through the loader's .jpg path.
#include "harness.h"
#include "image_load.h"

#include <exifread.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    CExifMemStream s;
    if (size && s.Alloc((DWORD)size) == EXIF_OK && s.Assign((DWORD)size, data) == EXIF_OK) {
      CExifJpegFile f(&s);
      if (f.Parse() == EXIF_OK) {
        CRgbImage* img = nullptr;
        if (f.ReadPrimaryImage(&img) == EXIF_OK) delete img;
        CRgbImage* thumb = nullptr;
        if (f.ReadThumbnail(&thumb) == EXIF_OK) delete thumb;
      }
    }
  }
  {
    CExifMemStream s;
    if (size && s.Alloc((DWORD)size) == EXIF_OK && s.Assign((DWORD)size, data) == EXIF_OK) {
      CJpegDecoder d(&s);
      if (d.Parse() == EXIF_OK) {
        CYccPlanes* planes = nullptr;
        if (d.ReadImage(&planes) == EXIF_OK) {
          std::unique_ptr<CRgbImage> rgb(planes->ToRgb());
          delete planes;
        }
      }
    }
  }
  std::string jpg = fuzz::WriteInput(data, size, "input.jpg");
  BITMAPINFOHEADER info;
  ExifReadInfo(&info, jpg.c_str());
  return 0;
}
