// The picture loader every program uses: by extension, converted to 24 bits.
#pragma once
#include <imgcodec.h>
#include <imgdib.h>
#include <imgfile.h>

#include <string>

namespace fuzz {

inline void LoadPicture(const std::string& path) {
  CString p(path.c_str());
  CInchRect whole;
  if (void* dib = CFileRead::LoadPicture(p, &whole, nullptr, nullptr, 1)) DibFree(dib);
  unsigned long w = 0, h = 0, bits = 0;
  CFileRead::GetInfoImage(p, w, h, bits);
}

// The container's own reader (header first, then pixels) and a resize of
// what it read, which walks every pixel row.
inline void LoadDibCon(const std::string& path) {
  DibCon con;
  if (con.LoadFile(path.c_str())) con.Resize(8, 8, nullptr);
}

}  // namespace fuzz
