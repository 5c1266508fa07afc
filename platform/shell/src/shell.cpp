// Special folders over the XDG conventions and shortcut files.
#include "shell/shell.h"
#include "shlobj.h"

#include <win/codepage.h>
#include <win/pathmap.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Home() {
  const char* h = getenv("HOME");
  return h && *h ? h : "/";
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = getenv(name);
  return v && *v ? v : fallback;
}

// The entry XDG_<key>_DIR of user-dirs.dirs, with $HOME expanded.
std::string UserDir(const char* key, const char* fallback) {
  std::string env = std::string("XDG_") + key + "_DIR";
  if (const char* v = getenv(env.c_str()); v && *v) return v;
  std::string file = EnvOr("XDG_CONFIG_HOME", Home() + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, env.size() + 1, env + "=") != 0) continue;
    std::string v = line.substr(env.size() + 1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.compare(0, 5, "$HOME") == 0) v = Home() + v.substr(5);
    if (!v.empty()) return v;
  }
  return Home() + "/" + fallback;
}

bool MakeDirs(const std::string& dir) {
  std::string cur;
  std::stringstream ss(dir);
  std::string part;
  if (!dir.empty() && dir[0] == '/') cur = "/";
  while (std::getline(ss, part, '/')) {
    if (part.empty()) continue;
    cur += part;
    if (mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
    cur += "/";
  }
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  size_t e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// file:// URL -> local path, percent escapes decoded.
std::string UrlToPath(const std::string& url) {
  std::string s = url;
  if (s.compare(0, 7, "file://") == 0) {
    s = s.substr(7);
    size_t slash = s.find('/');
    if (slash != 0 && slash != std::string::npos) s = s.substr(slash);  // drop a host part
  }
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '%' && i + 2 < s.size() && isxdigit((unsigned char)s[i + 1]) && isxdigit((unsigned char)s[i + 2])) {
      out += char(strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The program of an Exec= line: its first word, quotes removed.
std::string ExecProgram(const std::string& exec) {
  std::string s = Trim(exec), out;
  if (!s.empty() && s[0] == '"') {
    for (size_t i = 1; i < s.size(); i++) {
      if (s[i] == '\\' && i + 1 < s.size()) {
        out += s[++i];
      } else if (s[i] == '"') {
        break;
      } else {
        out += s[i];
      }
    }
    return out;
  }
  size_t sp = s.find(' ');
  return sp == std::string::npos ? s : s.substr(0, sp);
}

std::string ToWin(const std::string& linuxPath) {
  if (!linuxPath.empty() && linuxPath[0] == '/') return win::ToWindowsPath(linuxPath);
  return win::FromUtf8(linuxPath);
}

}  // namespace

namespace shell {

bool SpecialFolder(int csidl, bool create, std::string& path) {
  std::string dir;
  switch (csidl & 0xFF) {
    case CSIDL_PERSONAL: dir = UserDir("DOCUMENTS", "Documents"); break;
    case CSIDL_DESKTOPDIRECTORY: dir = UserDir("DESKTOP", "Desktop"); break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: dir = EnvOr("XDG_DATA_HOME", Home() + "/.local/share"); break;
    default: return false;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) {
    if (!create || !MakeDirs(dir)) return false;
  }
  path = win::ToWindowsPath(dir);
  return !path.empty();
}

HRESULT ReadLink(const char* linkFile, std::string* target, std::string* description) {
  std::string file;
  if (!linkFile || !win::ResolvePath(linkFile, file)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  struct stat st;
  if (lstat(file.c_str(), &st) != 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    ssize_t n = readlink(file.c_str(), buf, sizeof buf - 1);
    if (n < 0) return E_FAIL;
    buf[n] = '\0';
    std::string t = buf;
    if (t[0] != '/') {
      size_t slash = file.rfind('/');
      t = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + t;
    }
    if (target) *target = ToWin(t);
    if (description) description->clear();
    return S_OK;
  }
  std::ifstream in(file);
  if (!in) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  std::string line, group, type, url, exec, name, comment;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      group = line;
      continue;
    }
    if (group != "[Desktop Entry]") continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (key == "Type") type = value;
    else if (key == "URL") url = value;
    else if (key == "Exec") exec = value;
    else if (key == "Name") name = value;
    else if (key == "Comment") comment = value;
  }
  std::string t;
  if (type == "Link" && !url.empty())
    t = UrlToPath(url);
  else if (type == "Application" && !exec.empty())
    t = ExecProgram(exec);
  else
    return E_FAIL;
  if (target) *target = ToWin(t);
  if (description) *description = win::FromUtf8(comment.empty() ? name : comment);
  return S_OK;
}

namespace {

// Percent-encodes a path for the Path= line of a trash information file.
std::string EncodePath(const std::string& p) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : p) {
    if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += (char)c;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Copies a file or a folder tree (used when the trash lies on another file
// system than the entry).
bool CopyTree(const std::string& from, const std::string& to) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    if (mkdir(to.c_str(), 0700) != 0) return false;
    DIR* d = opendir(from.c_str());
    if (!d) return false;
    bool ok = true;
    while (dirent* e = readdir(d)) {
      if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
      ok = ok && CopyTree(from + "/" + e->d_name, to + "/" + e->d_name);
    }
    closedir(d);
    return ok;
  }
  if (S_ISLNK(st.st_mode)) {
    char target[PATH_MAX];
    ssize_t n = readlink(from.c_str(), target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = 0;
    return symlink(target, to.c_str()) == 0;
  }
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  return (bool)in && (bool)out;
}

bool RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
      if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
      RemoveTree(path + "/" + e->d_name);
    }
    closedir(d);
    return rmdir(path.c_str()) == 0;
  }
  return unlink(path.c_str()) == 0;
}

}  // namespace

bool MoveToTrash(const char* path) {
  std::string linux;
  struct stat st;
  if (!path || !win::ToLinuxPath(path, linux) || lstat(linux.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  char real[PATH_MAX];
  std::string parent = linux.substr(0, linux.find_last_of('/') == std::string::npos ? 0 : linux.find_last_of('/'));
  std::string base = linux.substr(linux.find_last_of('/') + 1);
  std::string absolute = realpath(parent.empty() ? "." : parent.c_str(), real) ? std::string(real) + "/" + base : linux;
  std::string trash = EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/Trash";
  if (!MakeDirs(trash + "/files") || !MakeDirs(trash + "/info")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // A free name in the trash: the information file is created exclusively
  // first, which reserves the name against other programs.
  std::string name;
  int fd = -1;
  for (int n = 1; n < 100000 && fd < 0; ++n) {
    name = n == 1 ? base : base + "." + std::to_string(n);
    fd = open((trash + "/info/" + name + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  time_t now = time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  char date[32];
  strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tmv);
  std::string info = "[Trash Info]\nPath=" + EncodePath(absolute) + "\nDeletionDate=" + date + "\n";
  bool written = write(fd, info.data(), info.size()) == (ssize_t)info.size();
  close(fd);
  std::string target = trash + "/files/" + name;
  bool moved = written && rename(linux.c_str(), target.c_str()) == 0;
  if (!moved && written && errno == EXDEV) {
    moved = CopyTree(linux, target);
    if (moved) moved = RemoveTree(linux);
    else RemoveTree(target);
  }
  if (!moved) {
    unlink((trash + "/info/" + name + ".trashinfo").c_str());
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace shell

BOOL SHGetSpecialFolderPath(HWND, LPSTR lpszPath, int csidl, BOOL fCreate) {
  std::string path;
  if (!shell::SpecialFolder(csidl, fCreate || (csidl & CSIDL_FLAG_CREATE), path)) return FALSE;
  if (path.size() >= MAX_PATH) return FALSE;
  strcpy(lpszPath, path.c_str());
  return TRUE;
}
