// An older archive that refers to 5,000 files of about 200 KB, converted
// into a new construction (every file copied into the construction folder
// and the data tree written), against "cp" of the same files into another
// folder of the same disk, the two in turn BENCH_RUNS times (3 unless set)
// after a first round that is not counted, each first in every other round
// and each from a clean disk; every round and the ratio of the medians are
// printed, with the processor time of each side.
//
// Then the program's start on a new construction of the mechanical works
// until its window shows, with the standard modules the program folder
// holds after the build, against the same start from a program folder that
// holds only the one module the construction's standard needs (every other
// file of the program folder is there, linked): what the further modules
// cost the start, goal 1.5. Each start runs in a process of its own (this
// program started again with "--start"), once each to warm the caches and
// then BENCH_RUNS times, the kinds in turn; the medians of the wall clock
// and of the processor time are printed, and how much of the start is the
// pause the tree's building makes before each item (the start once more
// without it). With BENCH_SHOT set, "docdesk_bench --start <folder>" saves
// the window as it showed there.
//
//   docdesk_bench [files]
#include <afxwin.h>
#include <afxdb.h>
#include <afxtesthook.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DBSystem.h"
#include "DeskBench.h"
#include "DocDeskApp.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "lgc_fixture.h"
#include "win/elfexports.h"
#include "win/pathmap.h"

CDocDeskApp theApp;

namespace {

const int kFiles = 5000;
const size_t kFileSize = 200 * 1024;
const int kRuns = bench::EnvInt("BENCH_RUNS", 3);
// The module of the mechanical works' standard, the construction's.
const char kMechModule[] = "libMekan16.so";

// Processor time (user and system) of this process or of its waited-for
// children, in seconds.
double ProcessorTime(int who) {
  struct rusage u;
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Drawing(LgcBytes& b, int n, const std::string& path) {
  std::string tag = std::to_string(n);
  b.New("CDrawFileInfo");
  b.Item("図面情報");
  for (const auto& name : lgcfix::DrawNames()) b.Element(name, name == "図面名" ? "図面" + tag : tag);
  b.Element("file_path", path);
  b.Empty("CDrawPlaceInfo", 19);
  b.Empty("CBasePointInfo", 6);
  b.Empty("CDrawOther", 7);
  b.Empty("COutDrawFile", 5);
}

// The archive: every file a drawing of the order drawings binder.
std::string Archive(const std::vector<std::string>& paths) {
  LgcBytes b;
  b.New("CDataManage");
  b.New("CConstData");
  b.Array(5);
  b.New("COrderDraw");
  b.Item("発注図面");
  b.Array(static_cast<uint32_t>(paths.size() + 1));
  b.New("CSpecialMethod");
  b.Item("特記仕様書");
  b.Array(0);
  for (size_t i = 0; i < paths.size(); ++i) Drawing(b, static_cast<int>(i + 1), paths[i]);
  b.New("CMeetBook");
  b.Item("打合せ簿");
  b.Array(0);
  b.New("CWorkPlan");
  b.Item("施工計画書");
  b.Array(0);
  b.New("CCompleteDraw");
  b.Item("完成図面");
  b.Array(0);
  b.New("COtherPaper");
  b.Item("その他資料");
  b.Array(0);
  b.Str("ベンチ工事");
  return b.bytes;
}

// The start of the program on a new construction in the folder `work` until
// its window shows; the seconds, -1 when it did not show. `cpu`: the
// processor time it took, `modules`: the standard modules it kept.
double StartWithModules(const std::string& work, double& cpu, int& modules) {
  namespace fs = std::filesystem;
  const std::string file = work + "/desk.db";
  fs::create_directories(work + "/data");
  bench::UsePrivateSession(work);
  CDatabase db;
  if (!bench::OpenPhotoDatabase(db, "BenchDesk", work + "/data", file)) return -1;
  bench::AddConstruction(db, 1, "機械設備工事", "国土交通省(機械設備工事H16)");
  if (!bench::AddSqliteDataSource("BenchDesk", file)) return -1;
  if (!bench::MakeDailyFolder(work + "/data", 1)) return -1;
  sync();
  AfxTestHook hook;
  double shown = -1;
  {
    bench::Desk desk(theApp);
    // BENCH_NO_PAUSE: the tree is built without its pause before each item,
    // to tell the start's own work from that pacing.
    if (bench::Env("BENCH_NO_PAUSE")) CLeftViewBase::SetInsertPause(0);
    double t0 = bench::Now(), cpu0 = ProcessorTime(RUSAGE_SELF);
    if (desk.Start("-c:1 -k:MEKAN16")) {
      shown = bench::PumpUntil([&] {
        CMainFrameBase* pFrame = desk.Frame();
        return pFrame && pFrame->IsWindowVisible();
      });
      // What the loop left to paint is painted before the clock is read.
      QApplication::processEvents();
      if (shown >= 0) shown = bench::Now() - t0;
      cpu = ProcessorTime(RUSAGE_SELF) - cpu0;
      // BENCH_SHOT names a PNG file that receives the window as it showed,
      // to compare what a start shows before and after a change.
      if (const char* shot = bench::Env("BENCH_SHOT"))
        if (CMainFrameBase* pFrame = desk.Frame())
          static_cast<QWidget*>(AfxGetQWidget(pFrame->m_hWnd))->grab().save(shot);
    }
    modules = theApp.m_nDLLCount;
  }
  if (shown < 0)
    for (const auto& r : hook.Shown()) printf("  shown: %s %s\n", r.dialogName.c_str(), r.text.c_str());
  CDBSystem::m_pdb = nullptr;
  db.Close();
  return shown;
}

// A program folder beside the real one holding links to all its files but
// the standard modules other than the construction's; empty on failure.
std::string OneModuleFolder(const std::string& root) {
  namespace fs = std::filesystem;
  const std::string programs = win::ProgramFolder(), folder = root + "/one_module";
  std::vector<std::string> modules = win::LibrariesExporting(programs, {"DLLDocTemplate"});
  bool found = false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (const auto& entry : fs::directory_iterator(programs, ec)) {
    const std::string path = entry.path().string(), name = entry.path().filename().string();
    if (name == kMechModule) found = true;
    if (name != kMechModule && std::find(modules.begin(), modules.end(), path) != modules.end()) continue;
    fs::create_symlink(entry.path(), folder + "/" + name, ec);
    if (ec) return std::string();
  }
  return found && !ec ? folder : std::string();
}

// One start in a process of its own with the program folder given; false
// when the window did not show.
bool StartOnce(const std::string& root, const std::string& programs, int n, double& wall, double& cpu, int& modules,
               bool paced = true) {
  const std::string work = root + "/start" + std::to_string(n), out = work + ".out";
  std::vector<std::string> args = {win::ProgramFolder() + "/docdesk_bench", "--start", work};
  std::vector<std::string> env = {"SUITE_BIN_DIR=" + programs};
  if (!paced) env.push_back("BENCH_NO_PAUSE=1");
  int rc = bench::Wait(bench::StartInto(args, env, out, true));
  std::ifstream in(out);
  std::string line, word;
  bool ok = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    if (fields >> word && word == "shown" && fields >> wall >> cpu >> modules) ok = true;
    else if (line.find("shown:") != std::string::npos) printf("%s\n", line.c_str());
  }
  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  std::filesystem::remove(out, ec);
  return ok && rc == 0;
}

// The starts with every module and with the construction's one, in turn.
void CompareStarts(const std::string& root) {
  std::string one = OneModuleFolder(root);
  if (one.empty()) {
    printf("start: the program folder holds no %s\n", kMechModule);
    return;
  }
  const std::string all = win::ProgramFolder();
  // The third kind: every module, the tree built without its pauses.
  std::vector<double> wall[3], cpu[3];
  int modules[3] = {0, 0, 0}, n = 0;
  for (int run = -1; run < kRuns; ++run)
    for (int k = 0; k < 3; ++k) {
      double w = -1, c = -1;
      if (!StartOnce(root, k == 1 ? one : all, n++, w, c, modules[k], k != 2)) {
        printf("start with %s: the window did not show\n", k == 1 ? kMechModule : "the program folder's modules");
        return;
      }
      if (run < 0) continue;  // warming the caches
      wall[k].push_back(w);
      cpu[k].push_back(c);
    }
  for (int k = 0; k < 2; ++k) {
    printf("start with %2d standard module%s until the window shows: %.3f s (processor %.3f s), runs:", modules[k],
           modules[k] == 1 ? " " : "s", Median(wall[k]), Median(cpu[k]));
    for (double w : wall[k]) printf(" %.3f", w);
    printf("\n");
  }
  printf("start ratio: %.2f (goal <= 1.5), processor time %.2f\n", Median(wall[0]) / Median(wall[1]),
         Median(cpu[0]) / Median(cpu[1]));
  printf("of the start with %d modules, the tree's pause before each item: %.3f s (without it %.3f s, processor %.3f s)\n",
         modules[2], Median(wall[0]) - Median(wall[2]), Median(wall[2]), Median(cpu[2]));
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc == 3 && std::string(argv[1]) == "--start") {
    AfxWinInit(argc, argv);
    double cpu = -1;
    int modules = 0;
    double shown = StartWithModules(argv[2], cpu, modules);
    if (shown >= 0) printf("shown %.6f %.6f %d\n", shown, cpu, modules);
    fflush(stdout);
    // What the start left is the process's end to clean up.
    _exit(shown >= 0 ? 0 : 1);
  }
  int files = argc > 1 ? std::max(1, atoi(argv[1])) : kFiles;
  std::string root = bench::MakeScratchRoot("docdesk");
  if (root.empty()) return 1;
  AfxWinInit(argc, argv);

  std::string data = root + "/data", src = data + "/src";
  fs::create_directories(src);
  fs::create_directories(data + "/documents");
  std::string block(kFileSize, '\0');
  std::vector<std::string> refs;
  for (int i = 0; i < files; ++i) {
    for (size_t k = 0; k < block.size(); k += 4096) block[k] = static_cast<char>(i + k);
    char name[32];
    snprintf(name, sizeof name, "/D%05d.P21", i + 1);
    std::ofstream(src + name, std::ios::binary) << block;
    refs.push_back(std::string("src\\") + (name + 1));
  }
  std::ofstream(data + "/Lgc00012.lgc", std::ios::binary) << Archive(refs);
  // The files go to disk before either side is timed.
  sync();

  theApp.m_strDataPath = win::ToWindowsPath(data).c_str();
  const std::string construction = data + "/documents/Dlv00012", copyTo = root + "/copy";
  std::vector<std::string> args = {"/bin/cp"};
  for (int i = 0; i < files; ++i) {
    char name[32];
    snprintf(name, sizeof name, "/D%05d.P21", i + 1);
    args.push_back(src + name);
  }
  args.push_back(copyTo);

  // Each side starts from a clean disk: the last round's copies removed and
  // everything written out.
  auto convertOnce = [&](double& wall, double& cpu) {
    fs::remove_all(construction);
    sync();
    theApp.m_strDlvFilePath.Empty();
    double t0 = bench::Now(), cpu0 = ProcessorTime(RUSAGE_SELF);
    int ok = theApp.ConvertLgcFile(12);
    wall = bench::Now() - t0;
    cpu = ProcessorTime(RUSAGE_SELF) - cpu0;
    return ok != 0;
  };
  auto copyOnce = [&](double& wall, double& cpu) {
    fs::remove_all(copyTo);
    fs::create_directories(copyTo);
    sync();
    double t0 = bench::Now(), cpu0 = ProcessorTime(RUSAGE_CHILDREN);
    int rc = bench::Wait(bench::Start(args));
    wall = bench::Now() - t0;
    cpu = ProcessorTime(RUSAGE_CHILDREN) - cpu0;
    if (rc != 0) fprintf(stderr, "cp failed (%d)\n", rc);
    return rc == 0;
  };
  // The two in turn, each first in every other round. Whichever runs first
  // after the files were made pays for settling the disk (up to twice the
  // time): a first round of both is not counted.
  std::vector<double> convert, convertCpu, cp, cpCpu;
  for (int round = -1; round < std::max(1, kRuns); ++round) {
    double w[2], c[2];
    bool ok[2];
    for (int k = 0; k < 2; ++k) {
      int side = (k + round) % 2;
      ok[side] = side == 0 ? convertOnce(w[0], c[0]) : copyOnce(w[1], c[1]);
    }
    if (!ok[0]) {
      fprintf(stderr, "the conversion failed\n");
      fs::remove_all(root);
      return 1;
    }
    printf("round %d: conversion %.3f s (processor %.3f s), cp %.3f s (processor %.3f s): %.2f%s\n", round + 1, w[0],
           c[0], w[1], c[1], w[1] > 0 ? w[0] / w[1] : 0.0, round < 0 ? " (settling, not counted)" : "");
    if (round < 0) continue;
    convert.push_back(w[0]);
    convertCpu.push_back(c[0]);
    cp.push_back(w[1]);
    cpCpu.push_back(c[1]);
  }
  sync();

  printf("conversion of %d files of %zu KB: %.3f s (processor %.3f s), median of %zu\n", files, kFileSize / 1024,
         Median(convert), Median(convertCpu), convert.size());
  printf("cp of the same files:            %.3f s (processor %.3f s)\n", Median(cp), Median(cpCpu));
  printf("ratio: %.2f (goal <= 1.5), processor time %.2f\n", Median(cp) > 0 ? Median(convert) / Median(cp) : 0.0,
         Median(cpCpu) > 0 ? Median(convertCpu) / Median(cpCpu) : 0.0);
  fflush(stdout);
  // The copies are not needed by the starts.
  fs::remove_all(data);
  fs::remove_all(copyTo);
  CompareStarts(root);
  fs::remove_all(root);
  return 0;
}
