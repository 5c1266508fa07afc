/*
 * Forks and runs the current executable again, handing over the role in an environment variable
 * that ChildRole reads in the new process. An optional pipe carries the helper's output.
 */
#include "child.h"

#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

int StartChild(const std::string& role, const std::vector<std::string>& args, int* readFd) {
  int fds[2] = {-1, -1};
  if (readFd && pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    if (readFd) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
    }
    setenv("COMMON_TEST_ROLE", role.c_str(), 1);
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    // Reached only if exec failed. _exit skips the exit handlers and buffered output copied from
    // the parent.
    _exit(127);
  }
  if (readFd) {
    // While the parent holds the write end, reading never reaches end of file.
    close(fds[1]);
    *readFd = fds[0];
  }
  return int(pid);
}

int WaitChild(int pid) {
  int status = 0;
  if (waitpid(pid_t(pid), &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ChildRole() {
  const char* r = getenv("COMMON_TEST_ROLE");
  return r ? r : "";
}
