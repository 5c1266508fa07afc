// The freedesktop trash: items keep their name and origin so that a file
// manager can put them back.
#include "shell/shell.h"

#include <win/pathmap.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool MakeDir(const std::string& dir, mode_t mode) {
  if (mkdir(dir.c_str(), mode) == 0) return true;
  struct stat st;
  return errno == EEXIST && lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirs(const std::string& dir, mode_t mode) {
  for (size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/')
      if (!MakeDir(dir.substr(0, i), mode)) return false;
  return true;
}

std::string HomeTrash() {
  const char* x = getenv("XDG_DATA_HOME");
  if (x && *x) return std::string(x) + "/Trash";
  const char* h = getenv("HOME");
  return std::string(h && *h ? h : "/tmp") + "/.local/share/Trash";
}

// The top folder of the file system that holds path.
std::string MountTop(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "/";
  std::string cur = path;
  while (cur.size() > 1) {
    size_t slash = cur.find_last_of('/');
    std::string parent = slash == 0 ? "/" : cur.substr(0, slash);
    struct stat ps;
    if (stat(parent.c_str(), &ps) != 0 || ps.st_dev != st.st_dev) break;
    cur = parent;
  }
  return cur;
}

// The path as the trash's info file keeps it: every byte but the
// unreserved characters and "/" percent-encoded, the bytes of a name in
// UTF-8 too, so that file managers restore it to the name it had.
std::string Escape(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (c < 0x80 && (isalnum(c) || strchr("/-_.~", c))) out += (char)c;
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Reserves a name in the trash folder by creating its info file; the
// item is then renamed into files/. False when the trash cannot take it.
bool TrashInto(const std::string& trash, const std::string& item, const std::string& originPath) {
  if (!MakeDirs(trash + "/files", 0700) || !MakeDirs(trash + "/info", 0700)) return false;
  std::string base = item.substr(item.find_last_of('/') + 1);
  for (int n = 1; n < 10000; ++n) {
    std::string name = n == 1 ? base : base + "." + std::to_string(n);
    std::string info = trash + "/info/" + name + ".trashinfo";
    int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    char date[32];
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tmv);
    std::string text = "[Trash Info]\nPath=" + Escape(originPath) + "\nDeletionDate=" + date + "\n";
    bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    ok = close(fd) == 0 && ok;
    if (ok && rename(item.c_str(), (trash + "/files/" + name).c_str()) == 0) return true;
    int err = errno;
    unlink(info.c_str());
    errno = err;
    return false;
  }
  return false;
}

}  // namespace

namespace shell {

bool MoveToTrash(const char* path) {
  std::string item;
  if (!path || !*path || !win::ToLinuxPath(path, item)) return false;
  while (item.size() > 1 && item.back() == '/') item.pop_back();
  struct stat st;
  if (lstat(item.c_str(), &st) != 0) return false;
  char real[PATH_MAX];
  std::string origin = realpath(item.c_str(), real) ? real : item;
  // The home trash when the item lies on the same file system, else the
  // trash folder of the item's own file system.
  std::string home = HomeTrash();
  MakeDirs(home, 0700);
  struct stat hs;
  if (stat(home.c_str(), &hs) == 0 && hs.st_dev == st.st_dev) return TrashInto(home, item, origin);
  std::string top = MountTop(item);
  std::string trash = (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(getuid());
  if (!MakeDir(trash, 0700)) return false;
  std::string rel = origin.compare(0, top.size(), top) == 0 ? origin.substr(top.size() + (top == "/" ? 0 : 1)) : origin;
  return TrashInto(trash, item, rel);
}

}  // namespace shell
