// stat(2) through the path mapping of win/pathmap.h.
#pragma once
#include <string>

struct stat;

namespace win {

// stat(2) of what a Windows-style path maps to (ToLinuxPath), links
// followed; linuxPath, when given, receives the mapped path. A name that
// exists as written costs one look-up. False when the path cannot be mapped
// or stat fails (errno set by stat).
bool StatPath(const char* winPath, struct stat& st, std::string* linuxPath = nullptr);

}  // namespace win
