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
#include <sys/stat.h>
#include <sys/wait.h>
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
    case CSIDL_TEMPLATES: dir = UserDir("TEMPLATES", "Templates"); break;
    case CSIDL_MYPICTURES: dir = UserDir("PICTURES", "Pictures"); break;
    case CSIDL_PROFILE: dir = Home(); break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: dir = EnvOr("XDG_DATA_HOME", Home() + "/.local/share"); break;
    case CSIDL_COMMON_APPDATA: {
      // Data shared by every user of the machine: the first folder of
      // XDG_DATA_DIRS.
      std::string dirs = EnvOr("XDG_DATA_DIRS", "/usr/local/share");
      dir = dirs.substr(0, dirs.find(':'));
      if (dir.empty()) dir = "/usr/local/share";
      break;
    }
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

}  // namespace shell

BOOL SHGetSpecialFolderPath(HWND, LPSTR lpszPath, int csidl, BOOL fCreate) {
  std::string path;
  if (!shell::SpecialFolder(csidl, fCreate || (csidl & CSIDL_FLAG_CREATE), path)) return FALSE;
  if (path.size() >= MAX_PATH) return FALSE;
  strcpy(lpszPath, path.c_str());
  return TRUE;
}

// ---- Opening documents and addresses ---------------------------------------

namespace {
shell::OpenRecorder& Recorder() {
  static shell::OpenRecorder r;
  return r;
}
}  // namespace

namespace shell {

void SetOpenRecorder(OpenRecorder recorder) { Recorder() = std::move(recorder); }

bool Open(HWND, const char* verb, const char* target) {
  if (!target || !*target) return false;
  std::string v = verb ? verb : "open";
  if (Recorder()) {
    Recorder()(v, target);
    return true;
  }
  // Paths go out as Linux paths, addresses as they are.
  std::string arg = strstr(target, "://") ? win::ToUtf8(target) : win::ToLinuxPath(target);
  static const char* const kOpeners[] = {"/usr/bin/xdg-open", "/bin/xdg-open"};
  for (const char* prog : kOpeners) {
    if (access(prog, X_OK) != 0) continue;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      // A grandchild runs the opener, so no zombie is left behind.
      if (fork() == 0) {
        execl(prog, prog, arg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return true;
  }
  return false;
}

}  // namespace shell
