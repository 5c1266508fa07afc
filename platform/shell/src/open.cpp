// Opening a document with the desktop's program for it.
#include "shell/shell.h"

#include <win/pathmap.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The opener: NX_DESKTOP_OPEN when set (an absolute path; none when that is
// not a program), else xdg-open from the system's program folders. Never
// looked up along PATH.
std::string Opener() {
  if (const char* v = getenv("NX_DESKTOP_OPEN"); v && v[0] == '/') return access(v, X_OK) == 0 ? v : std::string();
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    std::string p = std::string(dir) + "xdg-open";
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return std::string();
}

}  // namespace

namespace shell {

bool OpenDocument(const char* path) {
  if (!path || !*path) return false;
  std::string file;
  if (!win::ToLinuxPath(path, file)) return false;
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return false;
  std::string program = Opener();
  if (program.empty()) return false;
  // Started twice removed, so that the opener never waits as our child.
  pid_t first = fork();
  if (first < 0) return false;
  if (first == 0) {
    pid_t second = fork();
    if (second == 0) {
      int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
      }
      char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
      execv(program.c_str(), argv);
      _exit(127);
    }
    _exit(second < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace shell
