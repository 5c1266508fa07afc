// bench_photodesk: a construction of 10,000 photos in 20 boxes whose photo
// files are 12-megapixel camera JPEGs (a set of distinct files shared by the
// rows, so the disk holds one page's worth). The program's box tree and photo
// view sit in a 1280 x 1024 window, large thumbnails. Timed: opening the
// construction as the construction list does, selecting its first box and
// painting the view until every thumbnail of the first page shows its image.
// The outside reference is djpeg -scale 1/8 of the same page's files, run in
// turn. Each measurement is the best of BENCH_RUNS (3 unless set).
// PostgreSQL is measured when the SUITE_PG_* settings are set; BENCH_ENGINE
// picks one engine; BENCH_ROWS overrides the row count.
#include <afxtesthook.h>
#include <win/pathmap.h>

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <Cabinet.h>
#include <ClientUser.h>
#include <Construction.h>
#include <DBSchema.h>
#include <DBSystem.h>
#include <Enterprise.h>
#include <RegLayout.h>
#include <SiteFields.h>
#include <dbms/dialect.h>
#include <dbms/odbc.h>

#include "ExifJpeg.h"
#include "LeftView.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"

extern char** environ;

CQvDBMainApp theApp;

namespace fs = std::filesystem;

namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = getenv(name);
  return v && atoi(v) > 0 ? atoi(v) : fallback;
}

const int kRows = EnvInt("BENCH_ROWS", 10000);
const int kRuns = EnvInt("BENCH_RUNS", 3);
const int kBoxes = 20;
const int kFiles = 40;  // distinct camera files; more than a page of large thumbnails

#ifndef SUITE_BUILD_TYPE
#define SUITE_BUILD_TYPE "unknown"
#endif

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

const char* Env(const char* n) {
  const char* v = getenv(n);
  return v && *v ? v : nullptr;
}

// Runs a program by full path with an argument list; its time, -1 on failure.
double Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  double t0 = Now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Now() - t0 : -1;
}

double Best(const std::function<double()>& f) {
  double best = -1;
  for (int i = 0; i < kRuns; ++i) {
    double t = f();
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

// The rows: box by row number in turn, the files in turn within a box, so
// the first box's first page holds distinct files.
void Fill(CDatabase& db, dbms::Engine engine, long con, const std::vector<long>& boxes) {
  CString caseBox = "CASE";
  for (size_t i = 0; i < boxes.size(); ++i) {
    CString part;
    part.Format(" WHEN i %% %d = %d THEN %ld", (int)boxes.size(), (int)i, boxes[i]);
    caseBox += part;
  }
  caseBox += " END";
  const char* cols = "PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SORT, SYS_FLAG, [写真タイトル], [写真-大分類], [写真GUID], "
                     "PIC_SAVEPATH, PIC_WIDTH, PIC_HEIGHT";
  CString file;
  file.Format("'%%Pic%%\\\\c' || ((i / %d) %% %d) || '.jpg'", (int)boxes.size(), kFiles);
  CString sql;
  if (engine == dbms::Engine::SQLite)
    sql.Format("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
               "INSERT INTO PICTURE (%s) SELECT i + 1, %ld, %s, i, '000000000000000', '写真タイトル ' || i, '工事', "
               "'g' || i, %s, 4000, 3000 FROM n",
               kRows - 1, cols, con, (LPCTSTR)caseBox, (LPCTSTR)file);
  else
    sql.Format("INSERT INTO PICTURE (%s) SELECT i + 1, %ld, %s, i, '000000000000000', '写真タイトル ' || i, '工事', "
               "'g' || i, %s, 4000, 3000 FROM generate_series(0, %d) AS g(i)",
               cols, con, (LPCTSTR)caseBox, (LPCTSTR)file, kRows - 1);
  db.ExecuteSQL(sql);
}

struct Engine {
  const char* name;
  dbms::Engine engine;
  std::string dsn;
  std::string connect;
};

int Measure(Engine& e, const fs::path& data, const std::vector<std::string>& files) {
  AfxTestHook hook;
  CDatabase admin;
  admin.OpenEx(e.connect.c_str(), CDatabase::noOdbcDialog);
  CDBSchema schema;
  if (!schema.CreateTables(&admin)) {
    fprintf(stderr, "table creation failed\n");
    return 1;
  }
  CString dsn = e.dsn.c_str();
  RegSetCurDsn(dsn);
  CDBSystem* sys = new CDBSystem(e.dsn.c_str(), nullptr, 1);
  g_pDBSystem = sys;
  sys->Init();
  long ent = 0;
  sys->CreateEnt("事業", &ent);
  CEnterprise* ep = sys->FindByID((int)ent);
  ep->Init(0);
  CConstruction* con = ep->CreateItem("表示工事", nullptr, 1);
  con->Init(0, 1);
  con->SetTekiyoKijyun(0);
  long conId = con->ID();
  std::vector<long> boxes;
  for (int i = 0; i < kBoxes; ++i) {
    CString name;
    name.Format("箱%02d", i + 1);
    boxes.push_back(con->RootCab()->CreateCab(name, 0)->ID());
  }
  double f0 = Now();
  Fill(admin, e.engine, conId, boxes);
  fprintf(stderr, "%s: filled %d photos in %.1f s\n", e.name, kRows, Now() - f0);
  con->Exit();
  ep->Exit();

  MainOption.m_nViewMode = PV_LARGE;
  MainOption.m_nTreeOpen = 1;
  int pageFiles = 0;
  double ours = Best([&] {
    CFrameWnd frame;
    frame.CreateEx(0, "Host", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1280, 1024, nullptr, nullptr, nullptr);
    CQvDBMainDoc* doc = new CQvDBMainDoc;
    doc->m_bAutoDelete = FALSE;
    auto* tree = static_cast<CLeftView*>(RUNTIME_CLASS(CLeftView)->CreateObject());
    tree->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 1000), &frame, 1, nullptr);
    auto* view = static_cast<CQvDBMainView*>(RUNTIME_CLASS(CQvDBMainView)->CreateObject());
    view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(240, 0, 1270, 1000), &frame, 2, nullptr);
    doc->AddView(tree);
    doc->AddView(view);
    tree->OnInitialUpdate();
    view->OnInitialUpdate();
    view->SetViewMode(PV_LARGE);

    double t0 = Now();
    doc->OpenConstruction((int)ent, (int)conId);
    tree->SelectCab((int)boxes[0]);
    view->LoadCabinet((int)boxes[0], 0);
    view->m_thumbs.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    double t = Now() - t0;

    // The first page: the items that asked for and got their image.
    int shown = view->m_thumbs.GetVisibleCols() * view->m_thumbs.GetVisibleRows();
    int done = 0;
    for (int i = 0; i < shown && i < view->m_thumbs.GetCount(); ++i) done += view->m_thumbs.GetIsReqImage(i) == 0;
    pageFiles = done;
    doc->CloseConstruction(0);
    frame.DestroyWindow();
    delete doc;
    return done > 0 ? t : -1.0;
  });
  if (ours < 0) {
    fprintf(stderr, "%s: the first page showed no image\n", e.name);
    return 1;
  }
  const std::string djpeg = "/usr/bin/djpeg";
  double theirs = Best([&] {
    double sum = 0;
    for (int i = 0; i < pageFiles; ++i) {
      double t = Run({djpeg, "-scale", "1/8", "-outfile", "/dev/null", files[(size_t)i % files.size()]});
      if (t < 0) return -1.0;
      sum += t;
    }
    return sum;
  });
  printf("%-10s  open %d photos, first box, first page of %d large thumbnails painted: %.3f s  "
         "djpeg -scale 1/8 of the page: %.3f s  ratio %.2f (goal <= 1.5)\n",
         e.name, kRows, pageFiles, ours, theirs, theirs > 0 ? ours / theirs : 0.0);
  fflush(stdout);
  delete sys;
  g_pDBSystem = nullptr;
  return 0;
}

}  // namespace

int main() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  auto home = fs::temp_directory_path() / ("nxbench_photodesk_" + std::to_string(getpid()));
  fs::create_directories(home / "data");
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("ODBCINI", (home / "odbc.ini").c_str(), 1);
  if (!AfxWinInit()) return 1;
  printf("build type %s, %d photos in %d boxes, best of %d runs\n", SUITE_BUILD_TYPE, kRows, kBoxes, kRuns);

  // The camera files: 4000 x 3000 with Exif, distinct contents.
  std::vector<std::string> files;
  double m0 = Now();
  for (int k = 0; k < kFiles; ++k) {
    fs::path p = home / "data" / ("c" + std::to_string(k) + ".jpg");
    exifjpeg::Save(p.string(), exifjpeg::WithExif(exifjpeg::Encode(4000, 3000, k + 1, 90), "2024:05:01 10:00:00"));
    files.push_back(p.string());
  }
  fprintf(stderr, "made %d camera files in %.1f s\n", kFiles, Now() - m0);
  for (const std::string& f : files) exifjpeg::Load(f);  // page cache warm

  const char* only = Env("BENCH_ENGINE");
  auto wanted = [&](const char* engine) { return !only || strcasecmp(only, engine) == 0; };
  int rc = 0;
  try {
    if (wanted("sqlite")) {
      std::string file = (home / "HolloMst.db").string();
      Engine e{"SQLite", dbms::Engine::SQLite, "BenchDeskLite", dbms::SQLiteConnect(file)};
      dbms::AddDataSource(e.dsn, "SQLite3", {"Database=" + file, "Timeout=30000"});
      CString dsn = e.dsn.c_str(), data = win::ToWindowsPath((home / "data").string()).c_str();
      RegSetDataFolder(dsn, data);
      rc |= Measure(e, home / "data", files);
    }
    if (wanted("postgresql")) {
      if (!Env("SUITE_PG_HOST") || !Env("SUITE_PG_USER")) {
        printf("PostgreSQL  skipped: SUITE_PG_HOST is not set\n");
      } else {
        std::string name = "nxbench_desk_" + std::to_string(getpid());
        std::string port = Env("SUITE_PG_PORT") ? Env("SUITE_PG_PORT") : "5432";
        std::string pw = Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : "";
        auto connectTo = [&](const std::string& db) {
          return "DRIVER={PostgreSQL ANSI};SERVER=" + std::string(Env("SUITE_PG_HOST")) + ";PORT=" + port +
                 ";DATABASE=" + db + ";UID=" + Env("SUITE_PG_USER") + ";PWD=" + pw +
                 ";ConnSettings=SET client_encoding TO 'UTF8'";
        };
        dbms::Connection admin;
        admin.Open(connectTo(Env("SUITE_PG_DB") ? Env("SUITE_PG_DB") : "postgres"));
        dbms::Dialect::Get(dbms::Engine::PostgreSQL).CreateDatabase(admin.Handle(), name);
        Engine e{"PostgreSQL", dbms::Engine::PostgreSQL, "BenchDeskPg", connectTo(name)};
        dbms::AddDataSource(e.dsn, "PostgreSQL ANSI",
                            {std::string("Servername=") + Env("SUITE_PG_HOST"), "Port=" + port, "Database=" + name,
                             "ConnSettings=SET client_encoding TO 'UTF8'"});
        CClientUserDlg::s_strUser = Env("SUITE_PG_USER");
        CClientUserDlg::s_strPasswd = pw.c_str();
        CString dsn = e.dsn.c_str(), data = win::ToWindowsPath((home / "data").string()).c_str();
        RegSetDataFolder(dsn, data);
        rc |= Measure(e, home / "data", files);
        dbms::Dialect::Get(dbms::Engine::PostgreSQL).DropDatabase(admin.Handle(), name);
      }
    }
  } catch (CDBException* ex) {
    fprintf(stderr, "database error: %s\n", (LPCTSTR)ex->m_strError);
    ex->Delete();
    rc = 1;
  } catch (const dbms::Error& ex) {
    fprintf(stderr, "database error: %s\n", ex.what());
    rc = 1;
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return rc;
}
