// File names: the table of picture extensions every classification of the
// library reads, and private temporary files.
#include "imgcodec.h"

#include <win/pathmap.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Extensions are stored in lower case with their dot, the form ImgLowerExt returns, since
// ImgFindExtension compares them exactly. The entry with a null extension ends the search and must
// stay last.
const ImgExtension g_imgExtensions[] = {
    {".tif", IMG_TIFF, 0, "image/tiff"}, {".jpg", IMG_JPEG, 1, "image/jpeg"}, {".jpeg", IMG_JPEG, 1, "image/jpeg"},
    {".jpe", IMG_JPEG, 1, "image/jpeg"}, {".bmp", IMG_BMP, 2, "image/bmp"},   {".dib", IMG_BMP, 2, "image/bmp"},
    {".gif", IMG_GIF, 3, "image/gif"},   {".fpx", IMG_FPX, 4, "FlashPix"},    {".pcd", IMG_PCD, 5, "PhotoCD"},
    {".tiff", IMG_TIFF, 0, "image/tiff"}, {".dxf", IMG_DXF, 6, "image/dxf"},  {".rle", IMG_RLE, -1, nullptr},
    {".hlx", IMG_HLX, -1, nullptr},       {nullptr, IMG_UNKNOWN, -1, nullptr},
};

std::string ImgLowerExt(LPCSTR path) {
  std::string p = path ? path : "";
  // A dot before the last separator belongs to a folder: "a.b\photo" has no extension, while
  // "photo.JPG" gives ".jpg".
  size_t slash = p.find_last_of("\\/");
  size_t dot = p.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  std::string e = p.substr(dot);
  // The cast keeps bytes above 127, as in Japanese names, from reaching tolower as negative
  // values.
  for (char& c : e) c = (char)std::tolower((unsigned char)c);
  return e;
}

const ImgExtension* ImgFindExtension(LPCSTR path) {
  std::string e = ImgLowerExt(path);
  if (e.empty()) return nullptr;
  for (const ImgExtension* x = g_imgExtensions; x->ext; ++x)
    if (e == x->ext) return x;
  return nullptr;
}

ImgFormat ImgFormatOf(LPCSTR path) {
  const ImgExtension* x = ImgFindExtension(path);
  return x ? x->format : IMG_UNKNOWN;
}

// On any failure both paths stay unset, and the destructor then has nothing to remove.
ImgTempFile::ImgTempFile(const char* suffix) {
  char dir[MAX_PATH + 2] = "";
  if (!GetTempPathA(MAX_PATH, dir) || !*dir) return;
  std::string native;
  if (!win::ToLinuxPath(dir, native)) return;
  if (native.empty() || native.back() != '/') native += '/';
  std::string sfx = suffix ? suffix : "";
  std::string tmpl = native + "~img" + "XXXXXX" + sfx;
  // The file is created here, not just named, so no other process can be given the same name. The
  // suffix length tells mkstemps where the six replaceable characters end.
  int fd = mkstemps(&tmpl[0], (int)sfx.size());
  if (fd < 0) return;
  close(fd);
  m_native = tmpl;
  m_path = win::ToWindowsPath(tmpl);
}

ImgTempFile::~ImgTempFile() {
  if (!m_native.empty()) unlink(m_native.c_str());
}

// Cuts an existing file to zero length. TRUNCATE_EXISTING fails for a missing file, so none is
// created.
bool ImgEmptyFile(LPCSTR path) {
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  CloseHandle(f);
  return true;
}
