// Start of the suite's programs as a user sees it: from starting the process
// to its main window painted and idle with its work open, on the local
// database and the offscreen display, beside a bare widgets program of ours
// started the same way in the same run, with and without a line of Japanese
// text in its window:
//  - the photo management program reopening the last construction (opened
//    once from its command line, "/e:<business> /c:<construction>"), with
//    the start-up picture's minimum at 0 and, as a second line, at its
//    default of 2000 ms;
//  - the album program with the same construction ("/<construction>"), as
//    a new album, without the choice of a layout;
//  - the viewer with a delivery's photo XML.
// Each is started once to warm the caches and then BENCH_RUNS times (11
// unless set), the programs in turn within each round so that a slower
// spell of the machine falls on all of them alike; a start of a few tens of
// milliseconds varies by a third from one process to the next (the same
// work, done faster or slower), so the median is taken over that many. The
// median of each is printed with its ratio to the bare start (goal: within
// 5 x), the median processor time each had used by its last step beside the
// bare program's, and the median time from exec of each start-up step the
// program reports through the SUITE_STARTUP_TRACE file. The photo program
// with its start-up picture's minimum of 2 s is started BENCH_SPLASH_RUNS
// times (5 unless set).
//
// When a program is idle is asked from outside: once its main window carries
// the program's mark (the last step of its start; for the viewer, which has
// none, its main window shown), it is sent empty messages through the window
// messaging of the suite until it has answered every one of them within
// 10 ms over at least 60 ms, long enough to see any paint it still had
// queued. The start ends when the first of those prompt answers was asked for.
//
// The construction holds BENCH_ROWS photos (1,000 unless set) in 20 boxes,
// over 40 camera files of 1600 x 1200 pixels in the data folder; the delivery
// holds 100 photos.
#include <ipc/ipc.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <ApiDataSource.h>
#include <Construction.h>
#include <Cabinet.h>
#include <DBSystem.h>
#include <Enterprise.h>
#include <PathFunc.h>
#include <RegLayout.h>
#include <XRegKey.h>
#include <dbms/odbc.h>

#include "BenchSupport.h"
#include "DeliveryFixture.h"
#include "ExifJpeg.h"


namespace fs = std::filesystem;
using bench::Now;

// The database set-up below runs inside an application like the program's.
CWinApp theApp("StartBench");

namespace {

const int kRuns = bench::EnvInt("BENCH_RUNS", 11);
const int kSplashRuns = bench::EnvInt("BENCH_SPLASH_RUNS", 5);
const int kRows = bench::EnvInt("BENCH_ROWS", 1000);
const int kBoxes = 20;
// Each program is to start within this many times the bare program's start.
const double kGoal = 5.0;
const int kFiles = 40;
const char kConstruction[] = "Start bench";
const char kOptions[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS";
const double kPrompt = 0.010, kQuiet = 0.060;
// The key of a start's figures that holds its processor time up to its last
// step, apart from the steps.
const char kCpu[] = "=processor";

// The folder of this program, which is the suite's program folder.
std::string ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

// The local database as the program's first start makes it, with one
// business and one construction of photos; the construction's number.
bool MakeDatabase(const fs::path& root, long* ent, long* con) {
  fs::path folder = root / "share" / "nxsuite" / "PhotoDB", data = folder / "Data";
  fs::create_directories(data);
  if (!ChangeDataSource((folder / "HolloMst.db").c_str())) return false;
  CString empty;
  RegSetCurDsn(empty);
  RegSetDataFolder(empty, data.c_str());
  {
    CDBSystem first(nullptr, nullptr, 1, 0, 0);
    if (first.m_nStatus != -2) return false;
    char cwd[1024] = {0};
    ::GetCurrentDirectory(sizeof cwd, cwd);
    ::SetCurrentDirectory(GetHomeDir());
    first.InitDatabase();
    ::SetCurrentDirectory(cwd);
  }
  CDBSystem* sys = new CDBSystem(nullptr, nullptr, 1, 0, 0);
  bool ok = sys->m_nStatus > 0;
  if (ok) {
    sys->Init();
    ok = sys->CreateEnt("開始計測", ent);
  }
  std::vector<long> boxes;
  if (ok) {
    CEnterprise* ep = sys->FindByID((int)*ent);
    ep->Init(0);
    CConstruction* c = ep->CreateItem(kConstruction, nullptr, 1);
    c->Init(0, 1);
    c->SetTekiyoKijyun(0);
    boxes = bench::AddBoxes(c, kBoxes);
    *con = c->ID();
    c->Exit();
    ep->Exit();
  }
  if (ok) {
    // The photos, box by row number in turn and the files in turn within
    // a box, so the first page of a box shows distinct files.
    const std::string caseBox = bench::BoxOfRow(boxes);
    CString sql;
    sql.Format("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
               "INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SORT, SYS_FLAG, [写真タイトル], "
               "[写真-大分類], [写真GUID], PIC_SAVEPATH, PIC_WIDTH, PIC_HEIGHT) "
               "SELECT i + 1, %ld, %s, i, '000000000000000', '写真タイトル ' || i, '工事', 'g' || i, "
               "'%%Pic%%\\\\c' || ((i / %d) %% %d) || '.jpg', 1600, 1200 FROM n",
               kRows - 1, *con, caseBox.c_str(), kBoxes, kFiles);
    try {
      sys->m_pDatabase->ExecuteSQL(sql);
    } catch (CDBException* ex) {
      fprintf(stderr, "filling the construction failed: %s\n", (LPCTSTR)ex->m_strError);
      ex->Delete();
      ok = false;
    }
  }
  sys->Exit();
  delete sys;
  for (int k = 0; ok && k < kFiles; ++k)
    ok = exifjpeg::Save((data / ("c" + std::to_string(k) + ".jpg")).string(),
                        exifjpeg::WithExif(exifjpeg::Encode(1600, 1200, k + 1, 90), "2024:05:01 10:00:00"));
  return ok;
}

void SetSplashTime(int ms) {
  CXRegKey key;
  if (key.CreatePath(HKEY_CURRENT_USER, kOptions) != ERROR_SUCCESS) return;
  key.SetKeyValue("SPLASH_DSPTIME", (DWORD)ms);
}

// The album program's new album starts without the choice of a layout,
// which would wait for the user.
void SkipLayoutChoice() {
  CXRegKey key;
  if (key.CreatePath(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/アルバム作成ツール/Env") != ERROR_SUCCESS)
    return;
  key.SetKeyValue("ShowSelectLayout", (DWORD)0);
}

// What the program of the last start writes goes to a log in the scratch
// folder, shown when that start fails.
std::string g_log;

void ShowLog() {
  std::ifstream in(g_log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.find("does not support") == std::string::npos) lines.push_back(line);
  size_t from = lines.size() > 20 ? lines.size() - 20 : 0;
  for (size_t i = from; i < lines.size(); ++i) fprintf(stderr, "  program: %s\n", lines[i].c_str());
}

// A program as the bench starts it: its command line, the window property
// that marks its main window at the end of its start (empty: the first shown
// window of its own), and a text its main window's title must hold.
struct Program {
  std::string label;
  std::vector<std::string> args;
  std::string mark;
  std::string title;
};

bool IsMain(const Program& p, const ipc::WindowInfo& w) {
  if (p.mark.empty()) return w.visible && w.ownerId == 0;
  for (const auto& prop : w.props)
    if (strcasecmp(prop.first.c_str(), p.mark.c_str()) == 0 && prop.second) return true;
  return false;
}

bool Exited(pid_t pid, double seconds) {
  double end = Now() + seconds;
  do {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Now() < end);
  return false;
}

// One start; the seconds to painted and idle, -1 when it failed. The
// program's own steps, in seconds from exec, go into steps.
double OneStart(const Program& p, std::map<std::string, double>* steps) {
  std::string trace = g_log + ".trace";
  std::remove(trace.c_str());
  double t0 = Now();
  pid_t pid = bench::StartInto(p.args, {"SUITE_STARTUP_TRACE=" + trace}, g_log, true);
  if (pid < 0) return -1;
  ipc::WindowInfo main;
  bool found = false;
  while (!found && Now() - t0 < 120) {
    for (const ipc::WindowInfo& w : ipc::Windows(false))
      if (w.pid == (uint32_t)pid && IsMain(p, w)) {
        main = w;
        found = true;
      }
    if (!found) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        fprintf(stderr, "%s: ended before its main window was marked\n", p.label.c_str());
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  double marked = Now() - t0, idle = -1;
  if (!found) fprintf(stderr, "%s: no main window marked within 120 s\n", p.label.c_str());
  if (found) {
    double quietSince = -1;
    while (Now() - t0 < 120) {
      double asked = Now();
      if (!ipc::Send(pid, main.id, 0 /* WM_NULL */, 0, 0, 60000, nullptr)) {
        fprintf(stderr, "%s: the main window did not answer\n", p.label.c_str());
        break;
      }
      if (Now() - asked > kPrompt) {
        quietSince = -1;
      } else {
        if (quietSince < 0) quietSince = asked;
        if (Now() - quietSince >= kQuiet) {
          idle = quietSince - t0;
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // The main window must show the work, and no dialog may be open.
  if (idle >= 0) {
    for (const ipc::WindowInfo& w : ipc::Windows(false)) {
      if (w.pid != (uint32_t)pid) continue;
      if (w.id == main.id && w.title.find(p.title) == std::string::npos) {
        fprintf(stderr, "%s: the main window shows \"%s\", not \"%s\"\n", p.label.c_str(), w.title.c_str(),
                p.title.c_str());
        idle = -1;
      }
      if (w.visible && w.ownerId != 0) {
        fprintf(stderr, "%s: a window \"%s\" is open beside the main window\n", p.label.c_str(), w.title.c_str());
        idle = -1;
      }
    }
  }
  if (idle >= 0) {
    fprintf(stderr, "%s: marked at %.3f s, painted and idle at %.3f s\n", p.label.c_str(), marked, idle);
    steps->clear();
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string step;
      double at = 0, cpu = -1;
      if (!(fields >> step >> at)) continue;
      (*steps)[step] = at - t0;
      // The processor time the program had used by its last step.
      if (fields >> cpu) (*steps)[kCpu] = cpu;
    }
    (*steps)["marked"] = marked;
    (*steps)["idle"] = idle;
  }
  if (found) ipc::Post(pid, main.id, 0x0010 /* WM_CLOSE */, 0, 0);
  if (!Exited(pid, 30)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return idle;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The starts of one program, each step's times over them.
struct Figures {
  std::vector<double> starts;
  std::map<std::string, std::vector<double>> steps;
};

// One start taken into the program's figures; false when it failed.
bool Take(const Program& p, Figures* f) {
  std::map<std::string, double> steps;
  double t = OneStart(p, &steps);
  if (t < 0) return false;
  f->starts.push_back(t);
  for (const auto& s : steps) f->steps[s.first].push_back(s.second);
  return true;
}

// The median of `runs` starts; -1 when one failed.
double Measure(const Program& p, Figures* f, int runs) {
  for (int r = 0; r < runs; ++r)
    if (!Take(p, f)) return -1;
  return Median(f->starts);
}

std::string List(const std::vector<double>& v) {
  std::string s;
  char buf[32];
  for (double t : v) {
    snprintf(buf, sizeof buf, "%s%.2f", s.empty() ? "" : " ", t);
    s += buf;
  }
  return s;
}

// The median processor time of the starts up to the program's last step;
// -1 when the program did not report it.
double Processor(const Figures& f) {
  auto it = f.steps.find(kCpu);
  return it == f.steps.end() || it->second.size() != f.starts.size() ? -1 : Median(it->second);
}

}  // namespace

// The steps in the order they came, each its median from exec.
std::string Steps(const Figures& f) {
  std::vector<std::pair<double, std::string>> order;
  for (const auto& s : f.steps)
    if (s.first != kCpu) order.push_back({Median(s.second), s.first});
  std::sort(order.begin(), order.end());
  std::string out;
  char buf[64];
  for (const auto& o : order) {
    snprintf(buf, sizeof buf, "%s%s %.3f", out.empty() ? "" : "  ", o.second.c_str(), o.first);
    out += buf;
  }
  return out;
}

int main() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string root = bench::MakeScratchRoot("startup");
  if (root.empty()) {
    printf("could not make the scratch folder\n");
    return 1;
  }
  // Data sources, named objects and window messaging of this bench alone,
  // so that programs of the suite running beside it are neither seen nor
  // taken for a running copy.
  setenv("ODBCINI", (root + "/odbc.ini").c_str(), 1);
  fs::create_directories(root + "/run");
  fs::permissions(root + "/run", fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
  setenv("NX_GLOBAL_OBJECT_DIR", (root + "/global").c_str(), 1);

  g_log = root + "/program.log";
  int rc = 1;
  const std::string folder = ProgramFolder();
  long ent = 0, con = 0;
  double t0 = Now();
  fixture::Delivery delivery;
  delivery.root = root + "/delivery";
  std::vector<fixture::Photo> photos(100);
  for (size_t i = 0; i < photos.size(); ++i) {
    char name[32];
    snprintf(name, sizeof name, "P%07zu.JPG", i + 1);
    photos[i].file = name;
    photos[i].title = "写真 " + std::to_string(i + 1);
    photos[i].width = 640;
    photos[i].height = 480;
  }
  std::string missing;
  for (const char* name : {"PhotoDesk", "FolioForge", "PhotoScope", "bench_startup_bare"})
    if (!fs::exists(folder + "/" + name)) missing += std::string(" ") + name;
  if (!missing.empty()) {
    printf("programs missing in %s:%s\n", folder.c_str(), missing.c_str());
  } else if (!AfxWinInit() || !MakeDatabase(root, &ent, &con)) {
    printf("could not make the local database\n");
  } else {
    fixture::Write(delivery, photos);
    fprintf(stderr, "made the construction of %d photos and the delivery in %.1f s\n", kRows, Now() - t0);
    printf("startup bench: exec to the main window painted and idle, local database, offscreen; median of %d starts "
           "each, the programs in turn (after one to warm the caches); steps in seconds from exec\n",
           kRuns);
    const Program bare{"bare widgets program", {folder + "/bench_startup_bare"}, "BareWindow", "Start bench"};
    const Program bareText{"bare program with Japanese text", {folder + "/bench_startup_bare", "text"}, "BareWindow",
                           "Start bench"};
    const std::vector<Program> programs = {
        {"photo program, last construction", {folder + "/PhotoDesk"}, "HolloDatabase", kConstruction},
        {"album program, construction", {folder + "/FolioForge", "/" + std::to_string(con)}, "DorozOdadu", "新規アルバム"},
        {"viewer, delivery", {folder + "/PhotoScope", delivery.photoXml}, "", ""},
    };
    SetSplashTime(0);
    SkipLayoutChoice();
    bool ok = true;
    std::map<std::string, double> ignored;
    Figures bareFigures;
    std::vector<Figures> figures(programs.size());
    std::vector<double> medians(programs.size(), -1);
    Figures textFigures;
    // The warming starts. The photo program's first start opens the
    // construction from its command line; it is then the last one, which a
    // plain start reopens.
    Program first = programs[0];
    first.args = {first.args[0], "/e:" + std::to_string(ent), "/c:" + std::to_string(con)};
    for (const Program* p : {&bare, &bareText, static_cast<const Program*>(&first)}) {
      ok = ok && OneStart(*p, &ignored) >= 0;
      if (!ok) fprintf(stderr, "%s: a start failed\n", p->label.c_str());
    }
    for (size_t i = 0; ok && i < programs.size(); ++i) {
      ok = OneStart(programs[i], &ignored) >= 0;
      if (!ok) fprintf(stderr, "%s: a start failed\n", programs[i].label.c_str());
    }
    // The rounds: each program once in each.
    for (int r = 0; ok && r < kRuns; ++r) {
      ok = Take(bare, &bareFigures) && Take(bareText, &textFigures);
      for (size_t i = 0; ok && i < programs.size(); ++i) {
        ok = Take(programs[i], &figures[i]);
        if (!ok) fprintf(stderr, "%s: a start failed\n", programs[i].label.c_str());
      }
    }
    double bareStart = ok ? Median(bareFigures.starts) : -1, textStart = ok ? Median(textFigures.starts) : -1;
    for (size_t i = 0; ok && i < programs.size(); ++i) medians[i] = Median(figures[i].starts);
    // The photo program again with the start-up picture's usual minimum.
    Figures splashed;
    double withSplash = -1;
    if (ok) {
      SetSplashTime(2000);
      withSplash = Measure(programs[0], &splashed, kSplashRuns);
      ok = withSplash >= 0;
      SetSplashTime(0);
    }
    if (!ok) {
      ShowLog();
      printf("a start failed (the program ended, or never became idle): the figures are not valid\n");
    } else {
      const double bareCpu = Processor(bareFigures);
      printf("%-40s %8.3f s   (%s), processor time %.3f s\n", bare.label.c_str(), bareStart,
             List(bareFigures.starts).c_str(), bareCpu);
      printf("    steps: %s\n", Steps(bareFigures).c_str());
      printf("%-40s %8.3f s   (%s), processor time %.3f s\n", bareText.label.c_str(), textStart,
             List(textFigures.starts).c_str(), Processor(textFigures));
      const double textCpu = Processor(textFigures);
      for (size_t i = 0; i < programs.size(); ++i) {
        // The goal is against the bare window showing Japanese text: every
        // window of the suite shows some, and finding and loading its fonts
        // is the toolkit's work, the same for any program that shows it.
        bench::Ratio(programs[i].label.c_str(), medians[i], "bare+text", textStart, kGoal);
        const double cpu = Processor(figures[i]);
        printf("    ratio to the bare window without text %.2f; processor time to its last step: %.3f s, ratio %.2f "
               "to the bare window with text, %.2f without\n",
               bareStart > 0 ? medians[i] / bareStart : 0, cpu, textCpu > 0 ? cpu / textCpu : 0,
               bareCpu > 0 ? cpu / bareCpu : 0);
        printf("    starts: %s\n    steps: %s\n", List(figures[i].starts).c_str(), Steps(figures[i]).c_str());
      }
      printf("%-40s %8.3f s   (%s)\n", "photo program, splash minimum 2 s", withSplash,
             List(splashed.starts).c_str());
      printf("    steps: %s\n", Steps(splashed).c_str());
      rc = 0;
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return rc;
}
