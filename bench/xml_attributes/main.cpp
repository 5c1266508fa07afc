// One element with many attributes: the time each reader of the XML
// library takes to read it into a node tree, for a series of attribute
// counts, beside xmllint's time on the same file. A reader whose time grows
// with the square of the count shows it here: the time per attribute climbs
// with the count instead of staying flat.
//
//   xml_attributes_bench [largest count] [work folder]
#include "EdelMarkup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double TimeProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Clock::time_point start = Clock::now();
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double t = Seconds(start);
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? t : -1;
}

// <data><item a1="v1" a2="v2" ... /></data>, about 14 bytes an attribute.
size_t Generate(const std::string& path, int count) {
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<data>\r\n<item";
  char buf[64];
  for (int i = 1; i <= count; ++i) {
    int n = std::snprintf(buf, sizeof buf, " a%d=\"v%d\"", i, i);
    out.write(buf, n);
  }
  out << "/>\r\n</data>\r\n";
  out.flush();
  return static_cast<size_t>(out.tellp());
}

}  // namespace

int main(int argc, char** argv) {
  int largest = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string folder = argc > 2 ? argv[2] : "/tmp/xml_attributes_bench";
  ::mkdir(folder.c_str(), 0755);
  // Standard output would carry the readers' diagnostic lines.
  std::fflush(stdout);
  int saved = dup(1);
  auto quiet = [&] {
    std::fflush(stdout);
    if (!std::freopen("/dev/null", "w", stdout)) return;
  };
  auto loud = [&] {
    std::fflush(stdout);
    dup2(saved, 1);
  };

  std::printf("%10s %9s %10s %10s %10s %14s\n", "attributes", "MB", "xmllint s", "SAX s", "DOM s", "SAX us/attr");
  bool ok = true;
  std::vector<int> counts;
  for (int n = 12500; n < largest; n *= 2) counts.push_back(n);
  counts.push_back(largest);
  for (int n : counts) {
    const std::string file = folder + "/ATTRS.XML";
    size_t size = Generate(file, n);
    double lint = TimeProgram({"xmllint", "--noout", file});

    CReadXml sax(1);
    quiet();
    Clock::time_point t0 = Clock::now();
    int okSax = sax.ReadFileSax(file.c_str());
    double saxTime = Seconds(t0);
    loud();
    CNodeOb* item = okSax && sax.GetObTree() ? sax.GetObTree()->GetChild("item") : nullptr;
    int kept = item ? item->GetAttCnt() : -1;

    CReadXml dom(1);
    quiet();
    t0 = Clock::now();
    int okDom = dom.ReadFileDom(file.c_str());
    double domTime = Seconds(t0);
    loud();

    std::printf("%10d %9.2f %10.3f %10.3f %10.3f %14.2f%s\n", n, size / 1048576.0, lint, saxTime, domTime,
                saxTime * 1e6 / n, kept == n && okDom ? "" : "  (attributes lost or read failed)");
    std::fflush(stdout);
    ok = ok && kept == n && okDom;
  }
  return ok ? 0 : 1;
}
