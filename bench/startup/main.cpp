// Start of the photo management program, as a user sees it: from starting
// the process to its main window painted and idle with a construction open,
// on the local database and the offscreen display. The program is started
// from the program folder with the construction on its command line
// ("/e:<business> /c:<construction>"), once to warm the caches and then
// BENCH_RUNS times (5 unless set) in each of two settings: the start-up
// picture with its minimum of 2000 ms (the option's default) and without it
// (the option at 0). The median of each is printed with the goal.
//
// When the program is idle is asked from outside: once its main window
// carries the program's mark (the last step of its start), it is sent empty
// messages through the window messaging of the suite until it has answered
// every one of them within 10 ms over at least 60 ms, long enough to see any
// paint it still had queued. The start ends when the first of those prompt
// answers was asked for.
//
// The construction holds BENCH_ROWS photos (1,000 unless set) in 20 boxes,
// over 40 camera files of 1600 x 1200 pixels in the data folder.
#include <fcntl.h>
#include <ipc/ipc.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "ExifJpeg.h"

extern char** environ;

namespace fs = std::filesystem;
using bench::Now;

// The database set-up below runs inside an application like the program's.
CWinApp theApp("StartBench");

namespace {

const int kRuns = bench::EnvInt("BENCH_RUNS", 5);
const int kRows = bench::EnvInt("BENCH_ROWS", 1000);
const int kBoxes = 20;
const int kFiles = 40;
const char kConstruction[] = "Start bench";
const char kOptions[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS";
const double kPrompt = 0.010, kQuiet = 0.060;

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
    for (int i = 0; i < kBoxes; ++i) {
      CString box;
      box.Format("箱%02d", i + 1);
      boxes.push_back(c->RootCab()->CreateCab(box, 0)->ID());
    }
    *con = c->ID();
    c->Exit();
    ep->Exit();
  }
  if (ok) {
    // The photos, box by row number in turn and the files in turn within
    // a box, so the first page of a box shows distinct files.
    CString caseBox = "CASE";
    for (size_t i = 0; i < boxes.size(); ++i) {
      CString part;
      part.Format(" WHEN i %% %d = %d THEN %ld", (int)boxes.size(), (int)i, boxes[i]);
      caseBox += part;
    }
    caseBox += " END";
    CString sql;
    sql.Format("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
               "INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SORT, SYS_FLAG, [写真タイトル], "
               "[写真-大分類], [写真GUID], PIC_SAVEPATH, PIC_WIDTH, PIC_HEIGHT) "
               "SELECT i + 1, %ld, %s, i, '000000000000000', '写真タイトル ' || i, '工事', 'g' || i, "
               "'%%Pic%%\\\\c' || ((i / %d) %% %d) || '.jpg', 1600, 1200 FROM n",
               kRows - 1, *con, (LPCTSTR)caseBox, kBoxes, kFiles);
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

// What the program writes goes to a log in the scratch folder, shown when a
// start fails.
std::string g_log;

pid_t StartProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, g_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

void ShowLog() {
  std::ifstream in(g_log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.find("does not support") == std::string::npos) lines.push_back(line);
  size_t from = lines.size() > 20 ? lines.size() - 20 : 0;
  for (size_t i = from; i < lines.size(); ++i) fprintf(stderr, "  program: %s\n", lines[i].c_str());
}

bool Marked(const ipc::WindowInfo& w) {
  for (const auto& p : w.props)
    if (strcasecmp(p.first.c_str(), "HolloDatabase") == 0 && p.second) return true;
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

// One start; the seconds to painted and idle, -1 when it failed.
double OneStart(const std::string& program, long ent, long con) {
  double t0 = Now();
  pid_t pid = StartProgram({program, "/e:" + std::to_string(ent), "/c:" + std::to_string(con)});
  if (pid < 0) return -1;
  ipc::WindowInfo main;
  bool found = false;
  while (!found && Now() - t0 < 120) {
    for (const ipc::WindowInfo& w : ipc::Windows(false))
      if (w.pid == (uint32_t)pid && Marked(w)) {
        main = w;
        found = true;
      }
    if (!found) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  double marked = Now() - t0, idle = -1;
  if (found) {
    double quietSince = -1;
    while (Now() - t0 < 120) {
      double asked = Now();
      if (!ipc::Send(pid, main.id, 0 /* WM_NULL */, 0, 0, 60000, nullptr)) break;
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
  // The main window must show the construction, and no dialog may be open.
  if (idle >= 0) {
    for (const ipc::WindowInfo& w : ipc::Windows(false)) {
      if (w.pid != (uint32_t)pid) continue;
      if (w.id == main.id && w.title.find(kConstruction) == std::string::npos) {
        fprintf(stderr, "the main window shows \"%s\", not the construction\n", w.title.c_str());
        idle = -1;
      }
      if (w.visible && w.ownerId != 0) {
        fprintf(stderr, "a window \"%s\" is open beside the main window\n", w.title.c_str());
        idle = -1;
      }
    }
  }
  if (idle >= 0) fprintf(stderr, "start: marked at %.3f s, painted and idle at %.3f s\n", marked, idle);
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

// The median of the starts with the given splash minimum; -1 when one failed.
double Measure(const std::string& program, long ent, long con, int splash, std::vector<double>* all) {
  SetSplashTime(splash);
  for (int r = 0; r < kRuns; ++r) {
    double t = OneStart(program, ent, con);
    if (t < 0) return -1;
    all->push_back(t);
  }
  return Median(*all);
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

}  // namespace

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
  std::string program = ProgramFolder() + "/PhotoDesk";
  long ent = 0, con = 0;
  double t0 = Now();
  if (!fs::exists(program)) {
    printf("the program is missing: %s\n", program.c_str());
  } else if (!AfxWinInit() || !MakeDatabase(root, &ent, &con)) {
    printf("could not make the local database\n");
  } else {
    fprintf(stderr, "made the construction of %d photos in %.1f s\n", kRows, Now() - t0);
    printf("startup bench: the photo program to its main window painted and idle with a construction of %d photos "
           "open, local database, offscreen; median of %d starts (after one to warm the caches)\n",
           kRows, kRuns);
    SetSplashTime(0);
    double warm = OneStart(program, ent, con);
    std::vector<double> plain, splashed;
    double without = warm < 0 ? -1 : Measure(program, ent, con, 0, &plain);
    double with = without < 0 ? -1 : Measure(program, ent, con, 2000, &splashed);
    if (with < 0) {
      ShowLog();
      printf("a start failed (the program ended, or never became idle): the figures are not valid\n");
    } else {
      printf("%-34s %6.2f s   (%s)   goal <= 3.00 s: %s\n", "start without the splash minimum", without,
             List(plain).c_str(), without <= 3.0 ? "met" : "missed");
      printf("%-34s %6.2f s   (%s)\n", "start with the splash minimum 2 s", with, List(splashed).c_str());
      rc = 0;
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return rc;
}
