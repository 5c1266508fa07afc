// 1,000 ledgers made from the installed settings (every work type and
// individual kind of both standards, every item filled). Times kind
// detection plus validation of each (every call looks at the settings
// files again, once within the call; an unchanged one answers from the tree
// parsed before, and from what was made of that tree, as an unchanged DTD
// from its grammar; validation is lent the ledger tree that detection read
// while the file holds the same bytes and its DTD is found unchanged)
// against xmllint validating the same
// files, and prints the ratio (goal: at most 1.5), with what the steps of the
// two calls cost measured apart. Also prints, without a goal, the import
// of all files (and what its safe write costs) and the opening of the
// editor on the largest ledger.
//
// The XML driver writes its two lines per parse (the path, the result
// code) only when debugging output is asked for (NX_DEBUG_OUTPUT); what a
// parse does about them now, the look at that setting, is measured apart.
//
//   ledger_bench [ledgers] [work folder]
#include <afxtesthook.h>
#include <afxwin.h>
#include <TokenEx.h>
#include <win/pathmap.h>
#include <win/savefile.h>
#include <xml/dtdsearch.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DLCallScope.h"
#include "ReadXml.h"
#include "fullledger.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Processor time used so far by this process, or by its finished children:
// on a loaded machine it varies less than the time on the clock.
double CpuSeconds(int who) {
  rusage u;
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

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

// With LEDGER_BENCH_MARKS set, the start and end of each phase on the
// monotonic clock, to cut a profile taken with "perf record -k
// CLOCK_MONOTONIC" to one phase ("perf report --time a,b").
void Mark(const char* phase) {
  if (!getenv("LEDGER_BENCH_MARKS")) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  fprintf(stderr, "mark %s %ld.%06ld\n", phase, (long)now.tv_sec, now.tv_nsec / 1000);
}

// The settings one call reads for a ledger: both kinds' lists of known
// roots, then the ledger kind's main items and its related items.
void ReadSettings(const Ledger& l) {
  CDLCallScope scope;
  CDLIData facility(l.criterion);
  CDLAData equipment(l.criterion);
  facility.m_nQuiet = equipment.m_nQuiet = 1;
  facility.LoadRelatedInfo(nullptr);
  equipment.LoadRelatedInfo(nullptr);
  CDLData& data = l.kind == DL_KIND_FACILITY ? static_cast<CDLData&>(facility) : equipment;
  data.LoadManageSetting();
  data.m_nRelatedNo = l.id;
  data.LoadRelatedSetting();
}

// The files the two calls on a ledger read, each call once (as Windows
// paths): both kinds' item lists and lists of individual kinds, the ledger,
// and for the validation the individual kind's items.
std::vector<std::string> FilesRead(const Ledger& l, const fs::path& program) {
  const fs::path set = program / "MastSet" / (l.criterion == DL_CRITERION_MAFF ? "MAFF_DL" : "MLIT_DL");
  std::vector<std::string> files;
  for (int call = 0; call < 2; ++call) {
    files.push_back(win::ToWindowsPath((set / "DLI" / "li_manage.xml").string()));
    files.push_back(win::ToWindowsPath((set / "DLI" / "li_indname.xml").string()));
    files.push_back(win::ToWindowsPath((set / "DLA" / "la_manage.xml").string()));
    files.push_back(win::ToWindowsPath((set / "DLA" / "la_indname.xml").string()));
    files.push_back(l.path);
  }
  if (l.id > 0) {
    const bool facility = l.kind == DL_KIND_FACILITY;
    char name[32];
    snprintf(name, sizeof name, "%s_%03d.xml", facility ? "li" : "la", l.id);
    files.push_back(win::ToWindowsPath((set / (facility ? "DLI" : "DLA") / name).string()));
  }
  return files;
}

// Writes the ledger's bytes again the way the library saves a ledger.
int SaveAgain(const Ledger& l) {
  std::ifstream in(l.file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  win::SaveFile save(l.path.c_str());
  if (!save.Begin()) return 0;
  FILE* f = fopen(save.TempLinuxPath().c_str(), "wb");
  if (!f) return 0;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (fclose(f) != 0 || !written) return 0;
  return save.Commit() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  FILE* out = stdout;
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
  fprintf(out, "%d ledgers of %zu kinds in %s\n", count, kinds.size(), work.c_str());

  // Detection and validation, each call timed apart.
  Mark("calls");
  const double cpuFrom = CpuSeconds(RUSAGE_SELF);
  double detection = 0, validation = 0;
  int valid = 0;
  for (const Ledger& l : ledgers) {
    DL_INFO info{};
    char message[DL_MESSAGE_SIZE] = {0};
    Clock::time_point t = Clock::now();
    const int known = GetDLInformation(l.path.c_str(), &info, l.criterion);
    detection += Seconds(t);
    t = Clock::now();
    if (known == 1 && ValidateDLXML(l.path.c_str(), message, l.criterion) == 1) ++valid;
    validation += Seconds(t);
  }
  const double library = detection + validation;
  const double libraryCpu = CpuSeconds(RUSAGE_SELF) - cpuFrom;
  Mark("calls");

  // The same steps the two calls take, measured apart: the settings files
  // each call reads into item trees, and the ledger each call parses.
  Mark("steps");
  Clock::time_point t = Clock::now();
  double cpu = CpuSeconds(RUSAGE_SELF);
  for (const Ledger& l : ledgers)
    for (int call = 0; call < 2; ++call) ReadSettings(l);
  const double settings = Seconds(t);
  const double settingsCpu = CpuSeconds(RUSAGE_SELF) - cpu;
  t = Clock::now();
  cpu = CpuSeconds(RUSAGE_SELF);
  for (const Ledger& l : ledgers)
    for (int call = 0; call < 2; ++call) {
      pfxml::DtdSearchScope dtds(LedgerDtdFolders(l.criterion));
      CReadXml reader;
      reader.ReadFileSax(l.path.c_str(), false);
    }
  const double parse = Seconds(t);
  const double parseCpu = CpuSeconds(RUSAGE_SELF) - cpu;
  // Before each read the reader looks the path up once (the look-up a
  // kept settings file is checked by costs about as much).
  t = Clock::now();
  size_t lookups = 0, missing = 0;
  for (const Ledger& l : ledgers)
    for (const std::string& file : FilesRead(l, program)) {
      ++lookups;
      missing += ExistPath(file.c_str(), 0) != 1;
    }
  const double lookup = Seconds(t);
  // The driver's console lines: written only with NX_DEBUG_OUTPUT set, so
  // what each parse does about them is the look at that setting.
  t = Clock::now();
  size_t traced = 0;
  for (size_t i = 0; i < lookups; ++i) traced += getenv("NX_DEBUG_OUTPUT") != nullptr;
  const double chatter = Seconds(t);
  Mark("steps");

  // One xmllint run per standard: both standards name their DTDs alike, so
  // each run gets its own standard's folders.
  Mark("xmllint");
  const double childFrom = CpuSeconds(RUSAGE_CHILDREN);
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
  const double lintCpu = CpuSeconds(RUSAGE_CHILDREN) - childFrom;
  Mark("xmllint");

  fprintf(out, "detection + validation: %.3f s, processor %.3f s (%d of %d valid)\n", library, libraryCpu, valid, count);
  fprintf(out, "  GetDLInformation:     %.3f s\n", detection);
  fprintf(out, "  ValidateDLXML:        %.3f s\n", validation);
  fprintf(out, "  the same steps measured apart, for both calls:\n");
  fprintf(out, "    settings read into item trees %.3f s, processor %.3f s\n", settings, settingsCpu);
  fprintf(out, "    ledger parsed (with its DTD)  %.3f s, processor %.3f s\n", parse, parseCpu);
  fprintf(out, "    path look-ups before the reads %.3f s (%zu files%s)\n", lookup, lookups,
          missing ? ", some not found" : "");
  fprintf(out, "    the driver's console lines     %.3f s (%s)\n", chatter,
          traced ? "written: NX_DEBUG_OUTPUT is set" : "none without NX_DEBUG_OUTPUT: the look at it");
  fprintf(out, "xmllint --valid:        %.3f s, processor %.3f s%s\n", lint, lintCpu,
         lintFailures ? " (reported invalid files)" : "");
  fprintf(out, "ratio: %.2f x, of processor time %.2f x (goal <= 1.5 x)\n", lint > 0 ? library / lint : 0.0,
         lintCpu > 0 ? libraryCpu / lintCpu : 0.0);
  fflush(out);

  // The import, in place; then its write alone: the same bytes saved through
  // a temporary file and the commit's syncs.
  Mark("import");
  t = Clock::now();
  int imported = 0;
  for (const Ledger& l : ledgers) imported += ImportDLXML(l.path.c_str(), l.path.c_str(), l.criterion);
  const double import = Seconds(t);
  Mark("import");
  t = Clock::now();
  int saved = 0;
  for (const Ledger& l : ledgers) saved += SaveAgain(l);
  const double save = Seconds(t);
  // Of the write: the search for temporaries that killed saves left beside
  // the file, which reads the folder once per save.
  t = Clock::now();
  for (const Ledger& l : ledgers) win::RemoveStaleSaveTemporaries(l.file.string());
  const double sweep = Seconds(t);
  fprintf(out, "import of all: %.3f s (%d of %d written)\n", import, imported, count);
  fprintf(out, "  measured apart: the write (temporary file, commit syncs, rename) %.3f s (%d of %d)\n", save, saved, count);
  fprintf(out, "    of it the search for stale temporaries %.3f s\n", sweep);

  // The editor on the largest ledger, closed as soon as it is shown.
  const Ledger* largest = &ledgers.front();
  for (const Ledger& l : ledgers)
    if (fs::file_size(l.file) > fs::file_size(largest->file)) largest = &l;
  {
    AfxTestHook hook;
    hook.AnswerDialog(0, IDCANCEL);
    t = Clock::now();
    DLEdit(0, largest->path.c_str(), 0, largest->criterion);
    fprintf(out, "editor opening on the largest ledger (%ju bytes): %.3f s\n", (uintmax_t)fs::file_size(largest->file),
           Seconds(t));
  }
  if (argc <= 2) fs::remove_all(work);
  return valid == count && lintFailures == 0 ? 0 : 1;
}
