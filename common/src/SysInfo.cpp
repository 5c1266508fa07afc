// Facts about this machine.
#include "SysInfo.h"

#include <afxwin.h>
#include <win/pathmap.h>

#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <vector>
#include <string>

namespace {

// PRETTY_NAME of os-release, its quotes taken off.
std::string OsPrettyName() {
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
      std::string v = line.substr(12);
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return std::string();
}

}  // namespace

int GetSysInfoOS(CString& text) {
  text.Empty();
  struct utsname u;
  if (uname(&u) != 0) return 0;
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
  text.Format("%d / %d MB", (int)(ms.dwAvailPhys >> 20), (int)(ms.dwTotalPhys >> 20));
  return 1;
}

int GetSysInfoScreen(CString& text) {
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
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
  if (n == 0 || n >= sizeof dir) {
    text.Empty();
    return 0;
  }
  text = dir;
  return 1;
}

CString FormatGigabytes(unsigned long long bytes) {
  CString s;
  s.Format("%.2f", (double)bytes / (1024.0 * 1024.0 * 1024.0));
  return s;
}

int GetSysInfoDisk(const char* path, CString& text) {
  text.Empty();
  if (!path || !*path) return 0;
  ULARGE_INTEGER avail, total, free;
  if (!GetDiskFreeSpaceEx(path, &avail, &total, &free)) return 0;
  // 64-bit counts: volumes beyond 4 TB are shown as they are.
  text.Format("%s / %s GB", (LPCTSTR)FormatGigabytes(total.QuadPart - free.QuadPart),
              (LPCTSTR)FormatGigabytes(total.QuadPart));
  return 1;
}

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
  std::vector<char> block(size + 1);
  if (!GetFileVersionInfo(module, 0, size, block.data())) return CString();
  struct Translation {
    WORD language, codePage;
  }* tr = nullptr;
  UINT len = 0;
  if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", (LPVOID*)&tr, &len) || len < sizeof *tr)
    return CString();
  char query[160];
  snprintf(query, sizeof query, "\\StringFileInfo\\%04X%04X\\%s", tr->language, tr->codePage, name);
  char* value = nullptr;
  if (!VerQueryValue(block.data(), query, (LPVOID*)&value, &len) || !value) return CString();
  return CString(value).Left(128);
}
