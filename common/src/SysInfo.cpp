// Facts about this machine.
#include "SysInfo.h"

#include <afxwin.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <fstream>
#include <vector>
#include <string>

namespace {

// PRETTY_NAME of os-release, its quotes taken off.
std::string OsPrettyName() {
  // The first file with a PRETTY_NAME line decides, even if its value is empty. A file that cannot
  // be opened gives no lines and the next one is tried.
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
      // 12 is the length of "PRETTY_NAME=".
      std::string v = line.substr(12);
      // Quotes come off only as a matching pair, and the size test keeps a lone quote character
      // from counting as both ends.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return std::string();
}

// A variable that is set but empty counts as unset, so the fallback applies to both.
std::string Env(const char* name, const std::string& fallback) {
  const char* v = getenv(name);
  return v && *v ? std::string(v) : fallback;
}

// Empty items are left out: "a::b" gives "a" and "b", so no search path is built from an empty
// folder name.
std::vector<std::string> SplitList(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, sep))
    if (!item.empty()) out.push_back(item);
  return out;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  // Text made only of blanks has no first position and gives an empty string; otherwise b and e
  // are both valid.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The keys of one group of a desktop-entry-style file (mimeapps.list, a
// .desktop file); false when the file cannot be read.
bool ReadGroup(const std::string& path, const std::string& group, std::vector<std::pair<std::string, std::string>>& keys) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  bool inGroup = false;
  // Keys are appended in file order and duplicates are kept, so the caller decides which one
  // counts. A readable file without the group returns true and adds no keys.
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[" + group + "]";
      continue;
    }
    // Splits at the first '=', so a value may contain further ones.
    size_t eq = line.find('=');
    if (inGroup && eq != std::string::npos) keys.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  return true;
}

// Without XDG_CONFIG_HOME the folder is ".config" under HOME.
std::string ConfigHome() { return Env("XDG_CONFIG_HOME", Env("HOME", "") + "/.config"); }
std::string DataHome() { return Env("XDG_DATA_HOME", Env("HOME", "") + "/.local/share"); }

// The folders that hold desktop entries, the user's first.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> dirs = {DataHome() + "/applications"};
  for (const std::string& d : SplitList(Env("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
    dirs.push_back(d + "/applications");
  return dirs;
}

// The default-application lists in the order they count: the user's
// (desktop-specific first), the system's, then the older places in the
// data folders.
std::vector<std::string> MimeAppsLists() {
  std::vector<std::string> desktops;
  // The names are lowered for the file names and keep their order: "X:Y" gives x-mimeapps.list,
  // then y-mimeapps.list, then the plain mimeapps.list of the same folder.
  for (const std::string& d : SplitList(Env("XDG_CURRENT_DESKTOP", ""), ':')) {
    std::string lower;
    for (char c : d) lower += (char)tolower((unsigned char)c);
    desktops.push_back(lower);
  }
  std::vector<std::string> folders = {ConfigHome()};
  for (const std::string& d : SplitList(Env("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) folders.push_back(d);
  std::vector<std::string> lists;
  for (const std::string& f : folders) {
    for (const std::string& d : desktops) lists.push_back(f + "/" + d + "-mimeapps.list");
    lists.push_back(f + "/mimeapps.list");
  }
  for (const std::string& f : ApplicationFolders()) {
    for (const std::string& d : desktops) lists.push_back(f + "/" + d + "-mimeapps.list");
    lists.push_back(f + "/mimeapps.list");
  }
  return lists;
}

// The file of a desktop entry id; "vendor-app.desktop" may also be
// "vendor/app.desktop". Empty when there is none.
std::string DesktopFile(const std::string& id) {
  // An id with a slash or ".." could lead out of the application folders, so it is treated as not
  // installed.
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) return std::string();
  for (const std::string& dir : ApplicationFolders()) {
    std::string path = dir + "/" + id;
    if (std::ifstream(path)) return path;
    // Only the first dash is tried as a folder: "a-b-c.desktop" is also looked for as
    // "a/b-c.desktop". Both spellings are tried in one folder before the next.
    size_t dash = id.find('-');
    if (dash != std::string::npos) {
      path = dir + "/" + id.substr(0, dash) + "/" + id.substr(dash + 1);
      if (std::ifstream(path)) return path;
    }
  }
  return std::string();
}

// The id and file of the default browser's desktop entry.
bool DefaultBrowser(std::string& id, std::string& file) {
  // The first list that names a browser decides: the user's choice counts
  // before the system's, whichever of the three it was made for.
  for (const std::string& list : MimeAppsLists()) {
    std::vector<std::pair<std::string, std::string>> keys;
    if (!ReadGroup(list, "Default Applications", keys)) continue;
    // Within one list the https handler is asked first, then http, then text/html. A list whose
    // candidates are all missing from disk falls through to the next list.
    for (const char* type : {"x-scheme-handler/https", "x-scheme-handler/http", "text/html"}) {
      for (const auto& kv : keys) {
        if (kv.first != type) continue;
        // The first entry of the list that is installed.
        for (const std::string& candidate : SplitList(kv.second, ';')) {
          std::string path = DesktopFile(candidate);
          if (path.empty()) continue;
          id = candidate;
          file = path;
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

// Builds "name version (id)" for the default browser and returns 1, or leaves text empty and
// returns 0 if none is found. Without a name the id stands alone.
int GetSysInfoIE(CString& text) {
  text.Empty();
  std::string id, file;
  if (!DefaultBrowser(id, file)) return 0;
  std::vector<std::pair<std::string, std::string>> keys;
  // A file that yields no keys is no error here: the line then consists of the id.
  ReadGroup(file, "Desktop Entry", keys);
  // The name in Japanese where the entry has one.
  std::string name, nameJa, version;
  for (const auto& kv : keys) {
    if (kv.first == "Name") name = kv.second;
    else if (kv.first == "Name[ja]" || kv.first == "Name[ja_JP]") nameJa = kv.second;
    else if (kv.first == "X-AppImage-Version") version = kv.second;
  }
  if (!nameJa.empty()) name = nameJa;
  std::string line = name.empty() ? id : name;
  if (!version.empty()) line += " " + version;
  if (!name.empty()) line += " (" + id + ")";
  // Desktop entries are UTF-8, so the line is converted only once it is complete.
  text = win::FromUtf8(line).c_str();
  return 1;
}

int GetSysInfoOS(CString& text) {
  text.Empty();
  struct utsname u;
  if (uname(&u) != 0) return 0;
  // With a distribution name the line is "name / system release"; otherwise just the system and
  // its release.
  std::string name = OsPrettyName();
  std::string line = name.empty() ? std::string(u.sysname) + " " + u.release
                                  : name + " / " + u.sysname + " " + u.release;
  text = line.c_str();
  return 1;
}

int GetSysInfoMemory(CString& text) {
  MEMORYSTATUS ms = {};
  ms.dwLength = sizeof(ms);
  GlobalMemoryStatus(&ms);
  // Shifting by 20 turns bytes into units of 1048576: 1073741824 bytes show as 1024. Available
  // memory comes first, then the total.
  text.Format("%d / %d MB", (int)(ms.dwAvailPhys >> 20), (int)(ms.dwTotalPhys >> 20));
  return 1;
}

int GetSysInfoScreen(CString& text) {
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // GetSystemMetrics reports failure as 0, so a zero size is no result rather than a screen.
  if (cx == 0 || cy == 0) {
    text.Empty();
    return 0;
  }
  text.Format("%d x %d Pixel", cx, cy);
  return 1;
}

int GetSysInfoWinDir(CString& text) {
  char dir[MAX_PATH] = {0};
  UINT n = GetWindowsDirectory(dir, sizeof dir);
  // On success n excludes the terminator; a buffer that is too small returns the size needed,
  // hence the test against sizeof dir.
  if (n == 0 || n >= sizeof dir) {
    text.Empty();
    return 0;
  }
  text = dir;
  return 1;
}

CString FormatGigabytes(unsigned long long bytes) {
  CString s;
  // One GB here is 1024 cubed bytes: 1610612736 gives "1.50".
  s.Format("%.2f", (double)bytes / (1024.0 * 1024.0 * 1024.0));
  return s;
}

int GetSysInfoDisk(const char* path, CString& text) {
  // Emptied first, so each return of 0 leaves no old text behind.
  text.Empty();
  if (!path || !*path) return 0;
  ULARGE_INTEGER avail, total, free;
  // Used space is the total less all free space; avail, which can be lower under quotas, is
  // fetched but not shown.
  if (!GetDiskFreeSpaceEx(path, &avail, &total, &free)) return 0;
  // 64-bit counts: volumes beyond 4 TB are shown as they are.
  text.Format("%s / %s GB", (LPCTSTR)FormatGigabytes(total.QuadPart - free.QuadPart),
              (LPCTSTR)FormatGigabytes(total.QuadPart));
  return 1;
}

// Returns the bare letter without a colon, or an empty string if path leads to no drive.
CString GetSysInfoDrive(const char* path) {
  if (!path || !*path) return CString();
  char letter = win::DriveLetterOf(path);
  // A POSIX path: the drive of the mount that holds it.
  if (!letter && path[0] == '/') letter = win::DriveLetterOf(win::ToWindowsPath(path).c_str());
  if (!letter) return CString();
  return CString(letter, 1);
}

CString GetModuleVersionValue(const char* module, const char* name) {
  if (!module || !name) return CString();
  DWORD handle = 0, size = GetFileVersionInfoSize(module, &handle);
  if (!size) return CString();
  // The extra byte is zero and stays behind the data, so a string at the very end of the block is
  // still terminated.
  std::vector<char> block(size + 1);
  if (!GetFileVersionInfo(module, 0, size, block.data())) return CString();
  struct Translation {
    WORD language, codePage;
  }* tr = nullptr;
  UINT len = 0;
  // Only the first translation entry is used, and the length test makes sure a whole one is there.
  // tr points into block and is not freed.
  if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", (LPVOID*)&tr, &len) || len < sizeof *tr)
    return CString();
  char query[160];
  // The string table is named by both numbers in hex: language 0x0411 with code page 932 gives
  // "041103A4".
  snprintf(query, sizeof query, "\\StringFileInfo\\%04X%04X\\%s", tr->language, tr->codePage, name);
  char* value = nullptr;
  if (!VerQueryValue(block.data(), query, (LPVOID*)&value, &len) || !value) return CString();
  // value points into block, so it is copied out before block goes; the result is cut to 128
  // characters.
  return CString(value).Left(128);
}
