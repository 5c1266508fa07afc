// The names of a Windows-style path (code page 932), one at a time.
#pragma once
#include <cstddef>
#include <string>

#include "win/codepage.h"

namespace win {

// Calls f(name) for each name of a Windows path from byte `start` on,
// the names split at '\\' and '/' (a code page 932 trail byte is never taken
// for a separator; empty names are passed too); stops at the first name f
// returns false for, and returns false then.
template <class F>
bool ForEachPathName(const char* path, size_t len, size_t start, F&& f) {
  for (size_t i = start; i <= len; ++i) {
    if (i < len && IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < len) {
      ++i;
      continue;
    }
    if (i < len && path[i] != '\\' && path[i] != '/') continue;
    if (!f(std::string(path + start, i - start))) return false;
    start = i + 1;
  }
  return true;
}

}  // namespace win
