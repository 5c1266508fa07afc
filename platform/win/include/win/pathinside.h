// File paths that come from outside data (data trees, older archives,
// deliveries, list records) resolved inside the folder they belong to.
//
// One rule for every reader: a path is taken only when it names a regular
// file below its folder. A relative path is joined to the folder; a full
// path (drive letter, leading separator) is taken only when it lies below
// the folder. A "." or ".." step, a name with ':' or a control character, a
// UNC name, a link that leads out of the folder, and anything that is not a
// regular file (folder, FIFO, device, socket) are refused; so is a file
// larger than the caller's cap. Nothing is opened: a FIFO or a device is
// looked at, never read.
//
// Not part of the Win32 names: include it explicitly.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

namespace win {

// Why a path was refused; None when it resolved.
enum class InsideFault {
  None,
  Empty,       // no path at all
  Outside,     // a full path, drive or UNC name that does not lie below the folder
  ParentStep,  // a "." or ".." step
  BadName,     // a name with ':' or a control character
  Link,        // a link on the way or at the end that leads out of the folder
  Missing,     // nothing there (or the folder itself is missing)
  NotFile,     // a folder, FIFO, device or socket where a file is expected
  TooLarge,    // larger than the cap
};

// The largest file the data's 32-bit size fields describe: the cap readers
// of data trees and archives put on a file they copy.
constexpr uint64_t kMaxDataFileBytes = 0xFFFFFFFFull;

// Resolves `path` (code page 932, "\" or "/") against `folder` (a Windows
// or Linux path of this machine) and, when it names a regular file inside
// the folder, no larger than maxBytes (0: no cap), gives the file's Linux
// path with every link resolved. Names are matched without regard to case,
// as the file layer matches them. linuxPath is cleared when the path is
// refused.
InsideFault ResolveFileInside(const char* folder, const char* path, std::string& linuxPath, uint64_t maxBytes = 0);

// The same, for a folder expected below `folder` (a folder in place of a
// file; NotFile for anything else).
InsideFault ResolveFolderInside(const char* folder, const char* path, std::string& linuxPath);

// A folder's Linux path and real path, as the resolvers below take them.
struct InsideRoots {
  bool ok = false;
  std::string root, realRoot;
};
using InsideDirs = std::unordered_map<std::string, std::string>;

// ResolveFileInside for many paths against one folder in one pass over a
// list: the folder, and the real path of each folder the paths lie in, are
// looked up once for the resolver's life; each path's last name is still
// looked at on its own. Keep one only while the list is gone through.
// `size`, when given, takes the size of the file a path resolved to (0 when
// it was refused).
// The folder whose names a resolver looked at last, held open (O_PATH):
// the names that follow in the same folder are looked at relative to it,
// without walking the whole path again.
struct InsideOpenFolder {
  std::string path;
  int fd = -1;
};

class InsideResolver {
 public:
  explicit InsideResolver(const char* folder);
  ~InsideResolver();
  InsideResolver(const InsideResolver&) = delete;
  InsideResolver& operator=(const InsideResolver&) = delete;
  InsideFault ResolveFile(const char* path, std::string& linuxPath, uint64_t maxBytes = 0, uint64_t* size = nullptr);

 private:
  std::string m_folder;
  InsideRoots m_roots;
  InsideOpenFolder m_open;
  InsideDirs m_dirs;    // a folder's joined Linux path: its real path, empty when it has none
  InsideDirs m_mapped;  // a folder of full paths as the data names it: its Linux path, empty when it maps to none
};

// Whether a path (code page 932) is relative and made of plain names only:
// no drive, no leading separator, no "." or ".." step, no ':' or control
// character. Says nothing about links: use ResolveFileInside where the path
// is opened.
bool IsPlainRelativePath(const char* path);

// The reason in words for a message to the user (code page 932), e.g.
// "フォルダの外を指しています".
const char* InsideFaultText(InsideFault fault);

}  // namespace win
