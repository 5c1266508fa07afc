// bench_album_layout: on an album of 200 pages of 1 x 3 cards, each card a
// database photo with its title text (600 photos), prints next to its
// reference measured in the same run and with their ratio:
//   - an automatic layout laid onto every card of its layout, with the
//     refresh of the database data that it runs, then F5, against
//     the same 600 photo rows and the construction row read one SELECT each
//     through sqlite3 (and psql when the SUITE_PG_* settings are set) as
//     one script;
//   - without a goal: the clean-up of the album after a tenth of its photos
//     were deleted from the database.
// Both sides run BENCH_RUNS times (3 unless set) and their best wall-clock
// and processor times are shown. The fixture's construction row is bare:
// the first opening gives it its standard and drawing box, as the program
// does with such a row, and later runs find them.
#include <afxtesthook.h>
#include <afxwin.h>

#include "AlbumOps.h"
#include "TemplateFile.h"
#include "BenchSupport.h"
#include "CpuTime.h"
#include "AlbumState.h"
#include "ApiConnect.h"
#include "ApiCursors.h"
#include "ApiLocalDB.h"
#include "ClientUser.h"
#include "DBSchema.h"
#include "FieldInfo.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Env;
using bench::Now;
using bench::Ratio;

const int kPages = 200;
const int kPhotos = kPages * 3;

void Fill(CDatabase& db, dbms::Engine engine) {
  CDBSchema schema;
  if (!schema.CreateTables(&db)) {
    fprintf(stderr, "table creation failed\n");
    exit(1);
  }
  db.ExecuteSQL("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (1, 1, '工事')");
  db.ExecuteSQL("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_NAME) VALUES (1, 1, 0, '工事')");
  db.ExecuteSQL("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_NAME) VALUES (2, 1, -1, 'ごみ箱')");
  const char* cols = "PIC_RECNO, CAB_RECNO, CON_RECNO, PIC_SAVEPATH, [写真タイトル], [撮影年月日], [写真GUID]";
  CString sql;
  if (engine == dbms::Engine::SQLite)
    sql.Format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
               "INSERT INTO PICTURE (%s) SELECT i, 1, 1, '%%Pic%%picfld0000\\PIC' || i || '.JPG', "
               "'写真タイトル ' || i, '20240102', 'guid-' || i FROM n",
               kPhotos, cols);
  else
    sql.Format("INSERT INTO PICTURE (%s) SELECT i, 1, 1, '%%Pic%%picfld0000\\PIC' || i || '.JPG', "
               "'写真タイトル ' || i, '20240102', 'guid-' || i FROM generate_series(1, %d) AS g(i)",
               cols, kPhotos);
  db.ExecuteSQL(sql);
}

// The rows the album reads: every photo by its key, and the construction.
std::string Script(dbms::Engine engine) {
  std::string cols;
  for (int i = 0, n = 0; i < tblPicture.GetSize(); ++i) {
    if (strcmp(tblPicture[i].Name(), "PIC_IMAGE") == 0) continue;
    cols += std::string(n++ ? ",[" : "[") + tblPicture[i].Name() + "]";
  }
  std::string s = dbms::TranslateSql(engine, "SELECT * FROM CONSTRUCTION WHERE CON_RECNO = 1") + ";\n";
  for (int i = 1; i <= kPhotos; ++i)
    s += dbms::TranslateSql(engine, "SELECT " + cols + " FROM PICTURE WHERE [写真GUID] = 'guid-" + std::to_string(i) +
                                        "'") +
         ";\n";
  return s;
}

void AddPhoto(CCardObject* c, int no) {
  CPictureObject* p = new CPictureObject(0);
  p->m_pos.SetRect(0.2, 0.2, 2.2, 1.7);
  p->m_photoKey.Format("guid-%d", no);
  p->m_linkNo = 0;
  c->AddObject(p);
  CCaptionObject* t = new CCaptionObject(0);
  t->m_pos.SetRect(2.4, 0.2, 4.4, 0.5);
  t->m_itemName = "写真タイトル";
  t->m_showValue = 1;
  t->m_linkNo = 0;
  t->m_photoKey = p->m_photoKey;
  c->AddObject(t);
}

// Each layout runs this many times (BENCH_RUNS, 3 unless set), the best
// time of each side is shown.
const int kRuns = bench::EnvInt("BENCH_RUNS", 3);

struct Figures {
  double wall = -1, cpu = -1;   // the best of the runs
  void Take(double w, double c) {
    if (wall < 0 || w < wall) wall = w;
    if (cpu < 0 || c < cpu) cpu = c;
  }
};

// The reference's runs.
Figures Reference(const std::function<double()>& run) {
  Figures f;
  for (int i = 0; i < kRuns; ++i) {
    double w = 0;
    double c = bench::CpuOf([&] { w = run(); }, true);
    f.Take(w, c);
  }
  return f;
}

// The album and the template; the timed runs: the layout on a new album
// each time, then the clean-up of the last. Returns the layout's figures.
Figures LayoutRun(double* pCleanUp, const std::function<void()>& deleteTenth) {
  DB3Init();
  GetAlbumState().constructionNo = 1;
  Figures figures;
  std::unique_ptr<CQVDoc> doc;
  for (int run = 0; run < kRuns; ++run) {
    doc = std::make_unique<CQVDoc>();
    for (int i = 0; i < kPages; ++i) {
      doc->Pages().AppendPage(1, 3);
      for (int k = 0; k < 3; ++k) AddPhoto(doc->Pages().GetCard(i, k), i * 3 + k + 1);
    }
    // The automatic layout of the layout dialog: a photo frame and the
    // photo's title, laid onto every 1 x 3 card (the refresh of the database
    // data runs inside), then F5.
    AUTOCARDINFO info;
    AUTOCARDITEM item;
    item.name = "写真タイトル";
    info.Items.Add(item);
    CAlbumOps ops(doc.get());
    double t0 = Now(), c0 = bench::CpuSelf();
    if (!ops.ApplyAutoLayout(info, 0, 1, 3, FALSE, TRUE, 0)) fprintf(stderr, "the automatic layout failed\n");
    ops.RefreshAllPages();
    figures.Take(Now() - t0, bench::CpuSelf() - c0);
    int bound = 0;
    for (int i = 0; i < kPages; ++i)
      for (int k = 0; k < 3; ++k) {
        CCardObject* c = doc->Pages().GetCard(i, k);
        for (int n = 0; c && n < c->GetCount(); ++n)
          if (c->GetObject(n)->GetType() == OBJ_TEXT &&
              ((CCaptionObject*)c->GetObject(n))->m_text.Find("写真タイトル") == 0)
            ++bound;
      }
    if (bound != kPhotos) fprintf(stderr, "%d of %d cards show their photo's title\n", bound, kPhotos);
  }

  deleteTenth();
  AfxTestHook hook;
  hook.AnswerMessageBox(IDYES);
  hook.AnswerMessageBox(IDOK);
  int cards = 0, pages = 0;
  CAlbumOps ops(doc.get());
  double t0 = Now();
  ops.CleanUp(&cards, &pages);
  *pCleanUp = Now() - t0;
  fprintf(stderr, "clean-up deleted %d cards and %d pages\n", cards, pages);
  doc.reset();
  DB3Exit();
  return figures;
}

void RegisterDataFolder(const fs::path& folder) {
  CString key = "Pic", role = "Picture", dir = win::ToWindowsPath(folder.string()).c_str();
  RegSetKeys(role, key);
  RegSetDir(key, dir);
}

void Bench(const fs::path& home) {
  std::string file = (home / "HolloMst.db").string();
  {
    CDatabase db;
    db.OpenEx(dbms::SQLiteConnect(file).c_str(), CDatabase::noOdbcDialog);
    Fill(db, dbms::Engine::SQLite);
  }
  dbms::AddDataSource("BenchLocal", "SQLite3", {"Database=" + file, "Timeout=30000"});
  CString dsn = "BenchLocal";
  RegSetCurDsn(dsn);
  RegisterDataFolder(home / "data");
  std::string script = (home / "rows.sql").string();
  std::ofstream(script, std::ios::binary) << Script(dbms::Engine::SQLite);
  Figures theirs = Reference([&] { return bench::Time({"/usr/bin/sqlite3", file, ".read " + script}); });
  double cleanUp = 0;
  Figures ours = LayoutRun(&cleanUp, [&] {
    CDatabase db;
    db.OpenEx(dbms::SQLiteConnect(file).c_str(), CDatabase::noOdbcDialog);
    db.ExecuteSQL("DELETE FROM PICTURE WHERE PIC_RECNO % 10 = 0");
  });
  Ratio("auto layout on 600 cards + F5, SQLite", ours.wall, "sqlite3", theirs.wall, 1.5);
  bench::CpuLine("auto layout, SQLite", ours.cpu, "sqlite3", theirs.cpu);
  printf("%-40s %8.3f s   (no goal)\n", "clean-up, a tenth deleted, SQLite", cleanUp);

  if (!Env("SUITE_PG_HOST") || !Env("SUITE_PG_USER")) {
    printf("PostgreSQL skipped: SUITE_PG_HOST is not set\n");
    return;
  }
  bench::TempDatabase pg(dbms::Engine::PostgreSQL, home.string(), "alb");
  const std::string& name = pg.name;
  std::string pw = bench::PgPassword();
  {
    CDatabase db;
    db.OpenEx(pg.connect.c_str(), CDatabase::noOdbcDialog);
    Fill(db, dbms::Engine::PostgreSQL);
  }
  bench::AddPgDataSource("BenchServer", name);
  dsn = "BenchServer";
  RegSetCurDsn(dsn);
  RegisterDataFolder(home / "data");
  CClientUserDlg::s_strUser = Env("SUITE_PG_USER");
  CClientUserDlg::s_strPasswd = pw.c_str();
  std::string pgScript = (home / "rows_pg.sql").string();
  std::ofstream(pgScript, std::ios::binary) << Script(dbms::Engine::PostgreSQL);
  theirs = Reference([&] { return bench::TimePsql(name, {"-A", "-t", "-f", pgScript}, true); });
  ours = LayoutRun(&cleanUp, [&] {
    CDatabase db;
    db.OpenEx(pg.connect.c_str(), CDatabase::noOdbcDialog);
    db.ExecuteSQL("DELETE FROM PICTURE WHERE PIC_RECNO % 10 = 0");
  });
  Ratio("auto layout on 600 cards + F5, PostgreSQL", ours.wall, "psql", theirs.wall, 1.5);
  bench::CpuLine("auto layout, PostgreSQL", ours.cpu, "psql", theirs.cpu);
  printf("%-40s %8.3f s   (no goal)\n", "clean-up, a tenth deleted, PostgreSQL", cleanUp);
}

}  // namespace

int main() {
  fs::path home = fs::temp_directory_path() / ("nxbenchalb_" + std::to_string(getpid()));
  fs::create_directories(home / "data");
  setenv("ODBCINI", (home / "odbc.ini").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "appdata").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  AfxWinInit();
  try {
    Bench(home);
  } catch (CDBException* e) {
    fprintf(stderr, "database error: %s\n", (LPCTSTR)e->m_strError);
    e->Delete();
  } catch (const dbms::Error& e) {
    fprintf(stderr, "database error: %s\n", e.what());
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
