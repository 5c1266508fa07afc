// bench_print_csv: prints the time to write the photo information CSV of
// 10,000 photos (six text fields each) through the program's writer, next to
// the same columns written as CSV by the engine's command-line client
// (sqlite3 -csv, psql --csv). PostgreSQL is measured when SUITE_PG_HOST and
// the other SUITE_PG_* settings are set.
//
// Both write BENCH_RUNS times (3 unless set) in turn and the best time of
// each is shown. BENCH_ROWS changes the photo count; BENCH_ENGINE=sqlite or
// postgresql measures one engine.
#include "BenchSupport.h"
#include "CpuTime.h"
#include "CsvOut.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "QvDBMainApp.h"
#include "Records.h"
#include "SiteFields.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>


CQvDBMainApp theApp;

namespace {

using bench::EnvInt;

const int kRows = EnvInt("BENCH_ROWS", 10000);
const int kRuns = EnvInt("BENCH_RUNS", 3);

#ifndef SUITE_BUILD_TYPE
#define SUITE_BUILD_TYPE "unknown"
#endif

// The columns written, by their field names.
const char* const kFields[] = {"工種", "写真-大分類", "写真タイトル", "撮影箇所", "撮影年月日", "施工管理値"};

using bench::Env;
using bench::Now;

// The lines of a file.
long Lines(const std::string& path) {
  long n = 0;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    for (int c; (c = fgetc(f)) != EOF;) n += c == '\n';
    fclose(f);
  }
  return n;
}

double RunClient(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& out) {
  return bench::TimeInto(args, extraEnv, out);
}

void Fill(CDatabase& db, dbms::Engine engine) {
  CDBSchema schema;
  if (!schema.CreateTables(&db)) {
    fprintf(stderr, "table creation failed\n");
    exit(1);
  }
  db.ExecuteSQL("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
  const char* cols =
      "PIC_RECNO, CAB_RECNO, PIC_SORT, CON_RECNO, PIC_SAVEPATH, SYS_FLAG, [工種], [写真-大分類], "
      "[写真タイトル], [撮影箇所], [撮影年月日], [写真GUID], [施工管理値]";
  CString sql;
  if (engine == dbms::Engine::SQLite)
    sql.Format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
               "INSERT INTO PICTURE (%s) SELECT i, 1, i, 1, '%%Pic%%picfld0000\\PIC' || i || '.JPG', "
               "'000000000000000', '舗装工 ' || i, '工事', '写真タイトル \"' || i || '\"', '撮影箇所の説明, 北側', "
               "'2006/04/01', 'guid-' || i, '=管理値' FROM n",
               kRows, cols);
  else
    sql.Format("INSERT INTO PICTURE (%s) SELECT i, 1, i, 1, '%%Pic%%picfld0000\\PIC' || i || '.JPG', "
               "'000000000000000', '舗装工 ' || i, '工事', '写真タイトル \"' || i || '\"', "
               "'撮影箇所の説明, 北側', '2006/04/01', 'guid-' || i, '=管理値' FROM generate_series(1, %d) AS g(i)",
               cols, kRows);
  db.ExecuteSQL(sql);
}

// The SELECT of the same columns for the clients.
std::string ClientQuery(bool postgres) {
  std::string q = "SELECT ";
  for (size_t i = 0; i < sizeof kFields / sizeof *kFields; i++) {
    if (i) q += ", ";
    q += postgres ? std::string("\"") + win::ToUtf8(kFields[i]) + "\"" : std::string("[") + win::ToUtf8(kFields[i]) + "]";
  }
  return q + " FROM PICTURE ORDER BY PIC_SORT";
}

double WriteOurs(CDatabase& db, const std::string& out) {
  CStringArray items;
  for (const char* f : kFields)
    for (int i = 0; i < sitefields::fldPicture.GetSize(); i++)
      if (sitefields::fldPicture[i].Name() == f) items.Add(sitefields::fldPicture[i].View());
  std::vector<long> ids;
  for (int i = 1; i <= kRows; i++) ids.push_back(i);
  double t0 = Now();
  CConstruction con(1, nullptr, nullptr, &db);
  CFile file;
  if (!file.Open(win::ToWindowsPath(out).c_str(), CFile::modeCreate | CFile::modeWrite)) return -1;
  int ok = csvout::WritePictures(file, &con, ids, items, nullptr);
  file.Close();
  double t = Now() - t0;
  if (!ok || items.GetSize() != (INT_PTR)(sizeof kFields / sizeof *kFields)) {
    fprintf(stderr, "the writer failed (%d of %zu fields known)\n", (int)items.GetSize(), sizeof kFields / sizeof *kFields);
    return -1;
  }
  return t;
}

void Measure(const char* engine, CDatabase& db, const std::string& dir, const std::function<double(const std::string&)>& client) {
  double ours = -1, theirs = -1, oursCpu = -1, theirsCpu = -1;
  for (int i = 0; i < kRuns; ++i) {
    double a = 0, b = 0;
    double ac = bench::CpuOf([&] { a = WriteOurs(db, dir + "/ours.csv"); });
    if (a < 0) return;
    if (ours < 0 || a < ours) ours = a;
    if (oursCpu < 0 || ac < oursCpu) oursCpu = ac;
    double bc = bench::CpuOf([&] { b = client(dir + "/client.csv"); }, true);
    if (b < 0) {
      theirs = -1;
      break;
    }
    if (theirs < 0 || b < theirs) theirs = b;
    if (theirsCpu < 0 || bc < theirsCpu) theirsCpu = bc;
  }
  // Ours has a header line; psql writes one, sqlite3 none.
  const long ourLines = Lines(dir + "/ours.csv"), clientLines = Lines(dir + "/client.csv");
  if (ourLines != kRows + 1 || clientLines < kRows || clientLines > kRows + 1)
    printf("%-10s  the CSV has %ld lines, the client's %ld, for %d photos\n", engine, ourLines, clientLines, kRows);
  printf("%-10s  photo CSV %7.3f s (%d photos)  command-line client %7.3f s  ratio %5.2f (goal <= 1.0)\n", engine, ours,
         kRows, theirs, theirs > 0 ? ours / theirs : 0.0);
  bench::CpuLine("photo CSV", oursCpu, "client", theirsCpu);
  fflush(stdout);
}

}  // namespace

int Run();

int main() {
  try {
    return Run();
  } catch (CDBException* e) {
    fprintf(stderr, "database error: %s\n", (LPCTSTR)e->m_strError);
    e->Delete();
    return 1;
  } catch (const dbms::Error& e) {
    fprintf(stderr, "database error: %s\n", e.what());
    return 1;
  }
}

int Run() {
  printf("build type %s, %d photos, best of %d runs\n", SUITE_BUILD_TYPE, kRows, kRuns);
  const char* only = Env("BENCH_ENGINE");
  auto wanted = [&](const char* engine) { return !only || strcasecmp(only, engine) == 0; };
  auto dir = std::filesystem::temp_directory_path() / ("nxbenchcsv_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);

  if (wanted("sqlite")) {
    std::string file = (dir / "HolloMst.db").string();
    std::string connect = dbms::SQLiteConnect(file);
    CDatabase db;
    db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
    CDBSystem::m_pdb = &db;
    Fill(db, dbms::Engine::SQLite);
    Measure("SQLite", db, dir.string(), [&](const std::string& out) {
      return RunClient({"/usr/bin/sqlite3", "-csv", file, ClientQuery(false)}, {}, out);
    });
    CDBSystem::m_pdb = nullptr;
  }

  if (wanted("postgresql")) {
    if (!Env("SUITE_PG_HOST") || !Env("SUITE_PG_USER")) {
      printf("PostgreSQL  skipped: SUITE_PG_HOST is not set\n");
    } else {
      bench::TempDatabase pg(dbms::Engine::PostgreSQL, dir.string(), "csv");
      const std::string& name = pg.name;
      {
        CDatabase db;
        db.OpenEx(pg.connect.c_str(), CDatabase::noOdbcDialog);
        CDBSystem::m_pdb = &db;
        Fill(db, dbms::Engine::PostgreSQL);
        Measure("PostgreSQL", db, dir.string(), [&](const std::string& out) {
          std::vector<std::string> psql = bench::PsqlArgs(name);
          psql.insert(psql.end(), {"--csv", "-c", ClientQuery(true)});
          return RunClient(psql, bench::PgPasswordEnv(), out);
        });
        CDBSystem::m_pdb = nullptr;
      }
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
