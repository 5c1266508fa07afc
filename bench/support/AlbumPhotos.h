// The photo files of the album benchmarks' 200-page album of 1 x 3 cards:
// 600 JPEG files of 4000 x 3000 (12 megapixels), 100 distinct pictures each
// present six times under names of their own.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ExifJpeg.h"

namespace bench {

const int kAlbumPages = 200, kAlbumPhotos = 600, kAlbumPictures = 100;
const int kAlbumPhotoWidth = 4000, kAlbumPhotoHeight = 3000;

// Writes the files into the folder (made when missing) and returns their
// paths in album order; empty when a file could not be written. A smaller
// count makes a smaller set for trying a benchmark out.
inline std::vector<std::string> MakeAlbumPhotos(const std::string& folder, int count = kAlbumPhotos) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
    std::string p = (fs::path(folder) / name).string();
    if (i < kAlbumPictures) {
      std::string jpeg = exifjpeg::Encode(kAlbumPhotoWidth, kAlbumPhotoHeight, i + 1, 90);
      if (!exifjpeg::Save(p, exifjpeg::WithExif(jpeg, "2024:05:06 07:08:09"))) return {};
    } else if (!fs::copy_file(paths[i % kAlbumPictures], p, ec)) {
      return {};
    }
    paths.push_back(p);
  }
  return paths;
}

}  // namespace bench
