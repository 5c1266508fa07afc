// stdio access to suite paths for the libjpeg file readers and writers.
#include "imgcodec.h"

#include <win/pathmap.h>

FILE* ImgOpenStdio(LPCSTR path, const char* mode) {
  if (!path || !*path) return nullptr;
  std::string native;
  if (!win::ToLinuxPath(path, native)) return nullptr;
  return std::fopen(native.c_str(), mode);
}
