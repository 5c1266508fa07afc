// Paths from outside data resolved inside their folder (win/pathinside.h).
#include "win/pathinside.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The folder's Linux path and its real path; ok false when it has none.
InsideRoots RootsOf(const char* folder) {
  InsideRoots r;
  if (!folder || !*folder || !ToLinuxPath(folder, r.root) || r.root.empty()) return r;
  TrimSlash(r.root);
  char buf[PATH_MAX];
  if (!realpath(r.root.c_str(), buf)) return r;
  r.realRoot = buf;
  r.ok = true;
  return r;
}

// The byte offset of the last separator of a code page 932 path (a trail
// byte 0x5C of a double-byte character is not one); npos when none.
size_t LastSeparator(const char* path, size_t len) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < len; ++i) {
    if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < len) {
      ++i;
      continue;
    }
    if (IsSeparator(path[i])) last = i;
  }
  return last;
}

// lstat(2) of a name in a folder (Linux paths); with an open folder, the
// folder is opened once for the names that follow in it.
int LookAt(InsideOpenFolder* open, const std::string& dir, const std::string& name, struct stat* st) {
  if (open && open->path != dir) {
    if (open->fd >= 0) close(open->fd);
    open->fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    open->path = dir;
  }
  if (open && open->fd >= 0) return fstatat(open->fd, name.c_str(), st, AT_SYMLINK_NOFOLLOW);
  return lstat((dir == "/" ? "/" + name : dir + "/" + name).c_str(), st);
}

// What the last lstat(2) of a candidate found, so that the same name is not
// looked at twice for one path.
struct Look {
  std::string path;
  struct stat st;
};

// The Linux path of a full path: with a cache, its folder is mapped once
// and its last name joined as written, when a file of that name is there;
// otherwise (another spelling of its case, nothing there) the whole path is
// mapped as the file layer maps it.
bool MapFullPath(const char* path, size_t len, InsideDirs* mapped, std::string& out, Look* look,
                 InsideOpenFolder* open) {
  if (mapped) {
    size_t cut = LastSeparator(path, len);
    if (cut != std::string::npos && cut > 0 && cut + 1 < len) {
      std::string dir(path, cut);
      auto it = mapped->find(dir);
      if (it == mapped->end()) {
        std::string linux;
        if (!ToLinuxPath(dir.c_str(), linux)) linux.clear();
        TrimSlash(linux);
        it = mapped->emplace(dir, linux).first;
      }
      std::string name = ToUtf8(path + cut + 1, len - cut - 1);
      struct stat st;
      if (!it->second.empty() && !name.empty() && name != "." && name != ".." &&
          name.find('/') == std::string::npos) {
        std::string candidate = it->second == "/" ? "/" + name : it->second + "/" + name;
        if (LookAt(open, it->second, name, &st) == 0) {
          if (look) {
            look->path = candidate;
            look->st = st;
          }
          out = candidate;
          return true;
        }
      }
    }
  }
  return ToLinuxPath(path, out);
}

// The real path of a folder (a Linux path without a trailing separator),
// empty when it has none. Folders of a list share their parents: a folder's
// real path is its parent's with its own name joined, once a look at that
// name finds a folder and no link; anything else (a link, a name missing, the
// top of the tree) goes through realpath(3).
const std::string& RealFolder(const std::string& dir, InsideDirs& dirs) {
  auto it = dirs.find(dir);
  if (it != dirs.end()) return it->second;
  std::string real;
  size_t cut = dir.rfind('/');
  std::string name = cut == std::string::npos ? std::string() : dir.substr(cut + 1);
  bool joined = false;
  if (cut != std::string::npos && cut > 0 && !name.empty() && name != "." && name != "..") {
    const std::string parent = RealFolder(dir.substr(0, cut), dirs);
    struct stat st;
    if (!parent.empty()) {
      std::string candidate = parent == "/" ? "/" + name : parent + "/" + name;
      if (lstat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        real = candidate;
        joined = true;
      }
    }
  }
  if (!joined) {
    char b[PATH_MAX];
    if (realpath(dir.c_str(), b)) real = b;
  }
  return dirs.emplace(dir, real).first->second;
}

// The real path of a joined Linux path. With a cache, the real path of its
// folder is looked up once and its last name looked at on its own; a last
// name that is a link, or one not found there, goes through realpath(3)
// whole. False with errno set as realpath(3) sets it. *looked is set when
// the last name was looked at (lstat) and is no link: that look stands for
// a stat(2) of the real path. A look the full path's mapping took at the
// same name is taken as it is.
bool RealPathOf(const std::string& joined, InsideDirs* dirs, std::string& real, struct stat* looked, bool* haveLook,
                const Look* earlier, InsideOpenFolder* open) {
  *haveLook = false;
  if (dirs) {
    size_t cut = joined.rfind('/');
    std::string name = cut == std::string::npos ? std::string() : joined.substr(cut + 1);
    if (cut != std::string::npos && cut > 0 && !name.empty() && name != "." && name != "..") {
      const std::string& folder = RealFolder(joined.substr(0, cut), *dirs);
      if (!folder.empty()) {
        std::string candidate = folder == "/" ? "/" + name : folder + "/" + name;
        bool seen = earlier && earlier->path == candidate;
        if (seen) *looked = earlier->st;
        if ((seen || LookAt(open, folder, name, looked) == 0) && !S_ISLNK(looked->st_mode)) {
          real = candidate;
          *haveLook = true;
          return true;
        }
      }
    }
  }
  char buf[PATH_MAX];
  if (!realpath(joined.c_str(), buf)) return false;
  real = buf;
  return true;
}

InsideFault Resolve(const char* folder, const InsideRoots& roots, InsideDirs* dirs, InsideDirs* mapped,
                    const char* path, std::string& out, bool wantFolder, uint64_t maxBytes, uint64_t* size = nullptr,
                    InsideOpenFolder* open = nullptr) {
  out.clear();
  if (size) *size = 0;
  if (!path || !*path) return InsideFault::Empty;
  if (!folder || !*folder || !roots.ok) return InsideFault::Missing;
  const std::string& root = roots.root;
  const std::string& realRoot = roots.realRoot;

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
  Look look;
  if (full) {
    if (!MapFullPath(path, len, mapped, joined, dirs ? &look : nullptr, open)) return InsideFault::Outside;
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
  std::string real;
  struct stat st;
  bool looked = false;
  if (!RealPathOf(joined, dirs, real, &st, &looked, look.path.empty() ? nullptr : &look, open)) {
    if (errno == ELOOP) return InsideFault::Link;
    return LinkBelow(joined, Below(joined, root) ? root : realRoot) ? InsideFault::Link : InsideFault::Missing;
  }
  if (!Below(real, realRoot)) return InsideFault::Link;
  if (!looked && stat(real.c_str(), &st) != 0) return InsideFault::Missing;
  if (wantFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return InsideFault::NotFile;
  if (!wantFolder && maxBytes && static_cast<uint64_t>(st.st_size) > maxBytes) return InsideFault::TooLarge;
  out = real;
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return InsideFault::None;
}

}  // namespace

InsideFault ResolveFileInside(const char* folder, const char* path, std::string& linuxPath, uint64_t maxBytes) {
  if (!path || !*path) {
    linuxPath.clear();
    return InsideFault::Empty;
  }
  return Resolve(folder, RootsOf(folder), nullptr, nullptr, path, linuxPath, false, maxBytes);
}

InsideFault ResolveFolderInside(const char* folder, const char* path, std::string& linuxPath) {
  if (!path || !*path) {
    linuxPath.clear();
    return InsideFault::Empty;
  }
  return Resolve(folder, RootsOf(folder), nullptr, nullptr, path, linuxPath, true, 0);
}

InsideResolver::InsideResolver(const char* folder) : m_folder(folder ? folder : ""), m_roots(RootsOf(folder)) {}

InsideResolver::~InsideResolver() {
  if (m_open.fd >= 0) close(m_open.fd);
}

InsideFault InsideResolver::ResolveFile(const char* path, std::string& linuxPath, uint64_t maxBytes, uint64_t* size) {
  return Resolve(m_folder.c_str(), m_roots, &m_dirs, &m_mapped, path, linuxPath, false, maxBytes, size, &m_open);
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
