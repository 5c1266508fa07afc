// 1,000 ledgers made from the installed settings (every work type and
// individual kind of both standards, every item filled). Times kind
// detection plus validation of each (the settings are read again on every
// call) against xmllint validating the same files, and prints the ratio
// (goal: at most 3). Also prints, without a goal, the import of all files
// and the opening of the editor on the largest ledger.
//
//   ledger_bench [ledgers] [work folder]
#include <afxtesthook.h>
#include <afxwin.h>
#include <win/pathmap.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fullledger.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Runs a program directly (no shell); its exit status.
int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Ledger {
  int criterion, kind, id;
  fs::path file;
  std::string path;  // as the library takes it
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("ledger-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  const char* bin = getenv("SUITE_BIN_DIR");
  const fs::path program = bin ? fs::path(bin) : fs::path(win::ProgramFolder());

  struct Kind { int criterion, kind, id; };
  std::vector<Kind> kinds;
  for (int criterion : {0, DL_CRITERION_MAFF})
    for (int kind : {DL_KIND_FACILITY, DL_KIND_EQUIPMENT})
      for (int id : fullledger::Ids(kind, criterion)) kinds.push_back({criterion, kind, id});
  if (kinds.empty()) {
    fprintf(stderr, "no ledger settings in %s\n", program.c_str());
    return 1;
  }

  std::vector<Ledger> ledgers;
  for (int i = 0; i < count; ++i) {
    const Kind& k = kinds[i % kinds.size()];
    Ledger l{k.criterion, k.kind, k.id, work / ("ledger" + std::to_string(i) + ".xml"), ""};
    l.path = win::ToWindowsPath(l.file.string());
    if (!fullledger::Make(k.kind, k.criterion, k.id, l.path)) {
      fprintf(stderr, "could not write %s\n", l.file.c_str());
      return 1;
    }
    ledgers.push_back(l);
  }
  printf("%d ledgers of %zu kinds in %s\n", count, kinds.size(), work.c_str());

  Clock::time_point t = Clock::now();
  int valid = 0;
  for (const Ledger& l : ledgers) {
    DL_INFO info{};
    char message[DL_MESSAGE_SIZE] = {0};
    if (GetDLInformation(l.path.c_str(), &info, l.criterion) == 1 && ValidateDLXML(l.path.c_str(), message, l.criterion) == 1)
      ++valid;
  }
  const double library = Seconds(t);

  // One xmllint run per standard: both standards name their DTDs alike, so
  // each run gets its own standard's folders.
  t = Clock::now();
  int lintFailures = 0;
  for (int criterion : {0, DL_CRITERION_MAFF}) {
    std::vector<std::string> args = {"xmllint", "--valid", "--noout", "--path",
                                     (program / fullledger::DtdFolder(DL_KIND_FACILITY, criterion)).string() + ":" +
                                         (program / fullledger::DtdFolder(DL_KIND_EQUIPMENT, criterion)).string()};
    size_t files = 0;
    for (const Ledger& l : ledgers)
      if (l.criterion == criterion) {
        args.push_back(l.file.string());
        ++files;
      }
    if (files && Run(args) != 0) ++lintFailures;
  }
  const double lint = Seconds(t);

  printf("detection + validation: %.3f s (%d of %d valid)\n", library, valid, count);
  printf("xmllint --valid:        %.3f s%s\n", lint, lintFailures ? " (reported invalid files)" : "");
  printf("ratio: %.2f x (goal <= 3 x)\n", lint > 0 ? library / lint : 0.0);

  t = Clock::now();
  int imported = 0;
  for (const Ledger& l : ledgers) imported += ImportDLXML(l.path.c_str(), l.path.c_str(), l.criterion);
  printf("import of all: %.3f s (%d of %d written)\n", Seconds(t), imported, count);

  // The editor on the largest ledger, closed as soon as it is shown.
  const Ledger* largest = &ledgers.front();
  for (const Ledger& l : ledgers)
    if (fs::file_size(l.file) > fs::file_size(largest->file)) largest = &l;
  {
    AfxTestHook hook;
    hook.AnswerDialog(0, IDCANCEL);
    t = Clock::now();
    DLEdit(0, largest->path.c_str(), 0, largest->criterion);
    printf("editor opening on the largest ledger (%ju bytes): %.3f s\n", (uintmax_t)fs::file_size(largest->file),
           Seconds(t));
  }
  if (argc <= 2) fs::remove_all(work);
  return valid == count && lintFailures == 0 ? 0 : 1;
}
