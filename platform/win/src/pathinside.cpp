// Paths from outside data resolved inside their folder (win/pathinside.h).
#include "win/pathinside.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "win/codepage.h"
#include "win/pathmap.h"
#include "win/pathnames.h"

namespace win {

namespace {

// Whether path lies strictly below root (both Linux paths, root without a
// trailing separator unless it is "/").
bool Below(const std::string& path, const std::string& root) {
  if (root.empty() || path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return false;
  return root == "/" || path[root.size()] == '/';
}

void TrimSlash(std::string& p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether a code page 932 path ends in a separator (a trail byte 0x5C of a
// double-byte character is not one).
bool EndsWithSeparator(const std::string& s) {
  bool sep = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      ++i;
      sep = false;
      continue;
    }
    sep = IsSeparator(s[i]);
  }
  return sep;
}

// A full path: a drive letter or a leading separator.
bool IsFull(const char* path, size_t len) {
  return (len > 0 && IsSeparator(path[0])) || (len >= 2 && path[1] == ':');
}

// Looks at every name of the path from byte `start` on: "." and ".." steps
// and names with ':' or a control character are refused; empty names
// (doubled separators) are passed over.
InsideFault CheckNames(const char* path, size_t len, size_t start) {
  InsideFault fault = InsideFault::None;
  ForEachPathName(path, len, start, [&](const std::string& name) {
    if (name.empty()) return true;
    if (name == "." || name == "..") {
      fault = InsideFault::ParentStep;
      return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(name[i]);
      if (IsLeadByte(c) && i + 1 < name.size()) {
        ++i;
        continue;
      }
      if (c == ':' || c < 0x20 || c == 0x7F) {
        fault = InsideFault::BadName;
        return false;
      }
    }
    return true;
  });
  return fault;
}

// Whether a name below root on the way to path is a link (path not
// resolved: a dangling link or a loop).
bool LinkBelow(const std::string& path, const std::string& root) {
  size_t i = root.size();
  while (i < path.size()) {
    size_t j = path.find('/', i + 1);
    if (j == std::string::npos) j = path.size();
    struct stat st;
    if (lstat(path.substr(0, j).c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) return true;
    i = j;
  }
  return false;
}

InsideFault Resolve(const char* folder, const char* path, std::string& out, bool wantFolder, uint64_t maxBytes) {
  out.clear();
  if (!path || !*path) return InsideFault::Empty;
  if (!folder || !*folder) return InsideFault::Missing;
  std::string root;
  if (!ToLinuxPath(folder, root) || root.empty()) return InsideFault::Missing;
  TrimSlash(root);
  char buf[PATH_MAX];
  if (!realpath(root.c_str(), buf)) return InsideFault::Missing;
  std::string realRoot = buf;

  const size_t len = std::strlen(path);
  const bool full = IsFull(path, len);
  if (len >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return InsideFault::Outside;  // UNC
  // A drive letter is one ASCII letter before the ':'; anything else with a
  // ':' there is refused by the name check below.
  const bool drive = len >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  InsideFault fault = CheckNames(path, len, drive ? 2 : 0);
  if (fault != InsideFault::None) return fault;
  if (full && !drive && !IsSeparator(path[0])) return InsideFault::BadName;

  std::string joined;
  if (full) {
    if (!ToLinuxPath(path, joined)) return InsideFault::Outside;
    TrimSlash(joined);
    if (!Below(joined, root) && !Below(joined, realRoot)) return InsideFault::Outside;
  } else {
    std::string winJoined = std::string(folder);
    if (!EndsWithSeparator(winJoined)) winJoined += '\\';
    winJoined += path;
    ResolvePath(winJoined.c_str(), joined);  // a missing name is found missing below
    if (joined.empty()) return InsideFault::Missing;
    TrimSlash(joined);
    if (!Below(joined, root)) return InsideFault::Outside;
  }
  // Every link resolved, what remains must still lie below the folder.
  if (!realpath(joined.c_str(), buf)) {
    if (errno == ELOOP) return InsideFault::Link;
    return LinkBelow(joined, Below(joined, root) ? root : realRoot) ? InsideFault::Link : InsideFault::Missing;
  }
  std::string real = buf;
  if (!Below(real, realRoot)) return InsideFault::Link;
  struct stat st;
  if (stat(real.c_str(), &st) != 0) return InsideFault::Missing;
  if (wantFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return InsideFault::NotFile;
  if (!wantFolder && maxBytes && static_cast<uint64_t>(st.st_size) > maxBytes) return InsideFault::TooLarge;
  out = real;
  return InsideFault::None;
}

}  // namespace

InsideFault ResolveFileInside(const char* folder, const char* path, std::string& linuxPath, uint64_t maxBytes) {
  return Resolve(folder, path, linuxPath, false, maxBytes);
}

InsideFault ResolveFolderInside(const char* folder, const char* path, std::string& linuxPath) {
  return Resolve(folder, path, linuxPath, true, 0);
}

bool IsPlainRelativePath(const char* path) {
  if (!path || !*path) return false;
  const size_t len = std::strlen(path);
  return !IsFull(path, len) && CheckNames(path, len, 0) == InsideFault::None;
}

const char* InsideFaultText(InsideFault fault) {
  switch (fault) {
    case InsideFault::None:
      return "";
    case InsideFault::Empty:
      return "ファイルの場所がありません";
    case InsideFault::Outside:
      return "フォルダの外を指しています";
    case InsideFault::ParentStep:
      return "「.」や「..」でフォルダの外を指しています";
    case InsideFault::BadName:
      return "使えない文字（:や制御文字）を含んでいます";
    case InsideFault::Link:
      return "フォルダの外へのリンクです";
    case InsideFault::Missing:
      return "ファイルがありません";
    case InsideFault::NotFile:
      return "通常のファイルではありません";
    case InsideFault::TooLarge:
      return "ファイルが大きすぎます";
  }
  return "";
}

}  // namespace win
