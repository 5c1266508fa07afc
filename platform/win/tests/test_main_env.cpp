// Every test process works in its own temporary settings folders, so that
// registry hives, named objects and drive tables never leak between runs.
#include "testutil.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testutil {

const std::string& TempRoot() {
  static std::string root = [] {
    char tmpl[] = "/tmp/pf_win_test_XXXXXX";
    std::string r = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", (r + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (r + "/run").c_str(), 1);
    setenv("NX_SYSTEM_CONFIG_DIR", (r + "/system").c_str(), 1);
    mkdir((r + "/run").c_str(), 0700);
    // Kept beyond static destruction for the clean-up at exit.
    static const std::string* keep = new std::string(r);
    atexit([] {
      std::string cmd = "rm -rf '" + *keep + "'";
      if (system(cmd.c_str()) != 0) {
      }
    });
    return r;
  }();
  return root;
}

std::string NewDir(const char* name) {
  // A fresh folder on every call, so that repeated runs start empty.
  static int serial = 0;
  std::string d = TempRoot() + "/" + name + (serial ? "_" + std::to_string(serial) : std::string());
  ++serial;
  mkdir(d.c_str(), 0755);
  return d;
}

std::string TestBinDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  buf[n > 0 ? n : 0] = '\0';
  std::string s(buf);
  return s.substr(0, s.rfind('/'));
}

std::string HelperPath() { return TestBinDir() + "/pf_win_helper"; }

int StartHelper(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string path = HelperPath();
    argv.push_back(const_cast<char*>(path.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int RunHelper(const std::vector<std::string>& args) {
  int pid = StartHelper(args);
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void WriteText(const std::string& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary);
  out << content;
}

std::string ReadText(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testutil

namespace {
struct Env : ::testing::Environment {
  void SetUp() override { testutil::TempRoot(); }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Env);
}  // namespace
