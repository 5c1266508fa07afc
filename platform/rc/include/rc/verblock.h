// The version block that GetFileVersionInfo hands out and that the build
// writes into the program folder's version table (versions/<module>.ver).
// Layout (native byte order, every part aligned to 4 bytes):
//   DWORD magic "NXVI", DWORD total size,
//   VS_FIXEDFILEINFO (13 DWORDs),
//   DWORD translation count, the translations (LOWORD language, HIWORD code page),
//   DWORD string count, then per string: DWORD key size, DWORD value size
//   (both with their terminator), the key "041104b0\FileVersion", the value.
#pragma once

#include <cstring>
#include <string>

#include "rc/resdata.h"

namespace rc {

constexpr DWORD kVersionBlockMagic = 0x4956584E;  // "NXVI"
constexpr DWORD kFixedInfoWords = 13;

inline void AppendWord32(std::string& out, DWORD v) { out.append(reinterpret_cast<const char*>(&v), 4); }

inline void PadTo4(std::string& out) {
  while (out.size() % 4) out.push_back('\0');
}

inline std::string BuildVersionBlock(const VersionInfo& vi) {
  std::string out;
  AppendWord32(out, kVersionBlockMagic);
  AppendWord32(out, 0);
  const DWORD fixed[kFixedInfoWords] = {
      0xFEEF04BD, 0x00010000,
      (DWORD(vi.fileVersion[0]) << 16) | vi.fileVersion[1], (DWORD(vi.fileVersion[2]) << 16) | vi.fileVersion[3],
      (DWORD(vi.productVersion[0]) << 16) | vi.productVersion[1], (DWORD(vi.productVersion[2]) << 16) | vi.productVersion[3],
      vi.fileFlagsMask, vi.fileFlags, vi.fileOS, vi.fileType, vi.fileSubtype, 0, 0};
  for (DWORD w : fixed) AppendWord32(out, w);
  AppendWord32(out, DWORD(vi.translationCount));
  for (int i = 0; i < vi.translationCount; ++i) AppendWord32(out, vi.translations[i]);
  DWORD strings = 0;
  for (int t = 0; t < vi.tableCount; ++t) strings += DWORD(vi.tables[t].count);
  AppendWord32(out, strings);
  for (int t = 0; t < vi.tableCount; ++t) {
    const VersionStringTable& table = vi.tables[t];
    for (int i = 0; i < table.count; ++i) {
      std::string key = std::string(table.langCodepage) + "\\" + table.values[i].key;
      const char* value = table.values[i].value ? table.values[i].value : "";
      AppendWord32(out, DWORD(key.size() + 1));
      AppendWord32(out, DWORD(std::strlen(value) + 1));
      out.append(key.c_str(), key.size() + 1);
      out.append(value, std::strlen(value) + 1);
      PadTo4(out);
    }
  }
  DWORD total = DWORD(out.size());
  std::memcpy(&out[4], &total, 4);
  return out;
}

}  // namespace rc
