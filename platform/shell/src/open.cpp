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
  if (const char* v = getenv("NX_DESKTOP_OPEN"); v && v[0] == '/') return access(v, F_OK) == 0 ? v : std::string();
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    std::string p = std::string(dir) + "xdg-open";
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return std::string();
}

}  // namespace

namespace shell {

bool OpenDocument(const char* path) { return OpenDocumentFor(path) == OpenResult::Opened; }

OpenResult OpenDocumentFor(const char* path) {
  if (!path || !*path) return OpenResult::NotFound;
  std::string file;
  if (!win::ToLinuxPath(path, file)) return OpenResult::NotFound;
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return OpenResult::NotFound;
  std::string program = Opener();
  if (program.empty()) return OpenResult::NotFound;
  // Started twice removed, so that the opener never waits as our child. The
  // middle process learns through a pipe closed on exec whether the opener
  // started (nothing arrives) or not (its exec error arrives).
  pid_t first = fork();
  if (first < 0) return OpenResult::NotStarted;
  if (first == 0) {
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0) _exit(1);
    pid_t second = fork();
    if (second == 0) {
      close(pipefd[0]);
      int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
      }
      char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
      execv(program.c_str(), argv);
      int err = errno;
      ssize_t w = write(pipefd[1], &err, sizeof err);
      (void)w;
      _exit(127);
    }
    close(pipefd[1]);
    if (second < 0) _exit(1);
    int err = 0;
    ssize_t n;
    while ((n = read(pipefd[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    _exit(n > 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? OpenResult::Opened : OpenResult::NotStarted;
}

}  // namespace shell
