// What the program's tests share: a private folder per case, whole-file
// reads and writes, and the helper program that plays another process.
#pragma once

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <win/pathmap.h>
#include "test_paths.h"

namespace ddtest {

// A new folder under the test's temporary folder; prefix names the test.
inline std::string NewDir(const char* prefix = "docdesk") {
  const char* tmp = getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "_XXXXXX";
  return std::string(mkdtemp(&tmpl[0]));
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

inline std::string Win(const std::string& linux) { return win::ToWindowsPath(linux); }

// Waits until the file exists; false after ms milliseconds.
inline bool WaitForFile(const std::string& path, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (access(path.c_str(), F_OK) != 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Starts a program with its arguments (args[0] is the program).
inline pid_t StartProgram(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The helper program with its mode and arguments.
inline pid_t Start(const std::vector<std::string>& args) {
  std::vector<std::string> all = {dbms_testing::TestPath("LOCK_HELPER")};
  all.insert(all.end(), args.begin(), args.end());
  return StartProgram(all);
}

inline int RunHelper(const std::vector<std::string>& args) {
  pid_t pid = Start(args);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Another program that stays up for many requests (the helper's "serve"
// mode), so that a test starts it once: Ask("probe DOCDESK") is 1 while a
// program holds the name; Ask("delete <file>") is 0 or the error.
class OtherProgram {
 public:
  OtherProgram() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    std::string helper = dbms_testing::TestPath("LOCK_HELPER");
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]), close(in[1]), close(out[0]), close(out[1]);
      execl(helper.c_str(), helper.c_str(), "serve", "-", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_to = fdopen(in[1], "w");
    m_from = fdopen(out[0], "r");
  }
  ~OtherProgram() {
    if (m_to) fclose(m_to);
    if (m_from) fclose(m_from);
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // The answer to one request; -2 when the program did not answer.
  long Ask(const std::string& request) {
    if (!m_to || !m_from) return -2;
    fprintf(m_to, "%s\n", request.c_str());
    fflush(m_to);
    char line[64];
    if (!fgets(line, sizeof line, m_from)) return -2;
    return strtol(line, nullptr, 10);
  }

 private:
  pid_t m_pid = -1;
  FILE* m_to = nullptr;
  FILE* m_from = nullptr;
};

}  // namespace ddtest
