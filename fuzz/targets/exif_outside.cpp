// Exif data through the outside toolkit stand-ins: tag and segment reading,
// the orientation and date readers, and the carry-over of a photo's Exif data
// into a converted picture (read from the input, written into a small JPEG).
#include "harness.h"
#include "image_load.h"

#include <FSExifToolKit.h>
#include <OpenExif.h>

#include <vector>

namespace {
std::vector<uint8_t> g_target;  // the converted picture the tags go into
DibCon* g_thumb = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_thumb = new DibCon;
  g_thumb->Create(16, 12, 24, 0);
  g_thumb->FillColor(RGB(200, 120, 40));
  std::string path = fuzz::ScratchDir() + "/target.jpg";
  g_thumb->SaveFile(path.c_str(), 80);
  g_target = openexif::ExifIOReadAll(path.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    openexif::ExifImageFile f;
    if (f.open(data, size, "r") == openexif::EXIF_OK) {
      openexif::ExifTagList tags;
      f.getAllTags(0xFFE1, "Exif", tags);
      openexif::ExifAppSegList segs;
      f.getAllAppSegs(segs);
      for (const auto& seg : segs) seg.Identifier();
      int value = 0;
      for (int location = 0; location < 4; ++location) f.getGenericTag(274, location, value);
      f.close();
    }
  }
  std::string jpg = fuzz::WriteInput(data, size, "photo.jpg");
  int orientation = 0;
  FSExifToolKit::FSGetOrientation(jpg.c_str(), &orientation);
  char text[256] = {0};
  FSExifToolKit::FSGetDateTimeOriginal(jpg.c_str(), text);
  FSExifToolKit::FSGetExifVersion(jpg.c_str(), text);
  if (ExifGetAllTags(jpg.c_str()) && !g_target.empty())
    ExifGetFileSize(g_target.data(), (int)g_target.size(), g_thumb);
  return 0;
}
