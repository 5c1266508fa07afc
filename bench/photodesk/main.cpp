// bench_photodesk: the photo management program's two daily steps, offscreen
// in a 1280 x 1024 window with large thumbnails, on SQLite and PostgreSQL.
//
// Opening: a construction of 10,000 photos in 20 boxes whose photo files are
// 12-megapixel camera JPEGs (a set of distinct files shared by the rows, so
// the disk holds one page's worth). Timed: opening the construction as the
// construction list does, selecting its first box and painting the view
// until every thumbnail of the first page shows its image, against djpeg
// -scale 1/8 of the files the page read (its full rows and the row cut off at
// the bottom), run in turn (goal 1.5 or less). The steps of the best run are
// printed beside the figure.
//
// Importing: 1,000 camera JPEGs of 12 megapixels on a camera card (a folder
// the drive table marks removable, DCIM with five camera folders), added by
// the add dialog's bulk mode with a box per folder, until the panes show the
// result; against cp of the same files plus djpeg -scale 1/8 of each (goal
// 2 or less).
//
// Each opening is the best of BENCH_RUNS (3 unless set); the import runs
// once. PostgreSQL is measured when the SUITE_PG_* settings are set;
// BENCH_ENGINE picks one engine; BENCH_ROWS and BENCH_IMPORT change the
// counts; BENCH_PART (open or import) picks one half.
#include <afxtesthook.h>
#include <win/pathmap.h>

#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <BenchSupport.h>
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

#include "DlgPicAdd.h"
#include "ExifJpeg.h"
#include "LeftView.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"


CQvDBMainApp theApp;

namespace fs = std::filesystem;

namespace {

using bench::Env;
using bench::EnvInt;
using bench::Now;

const int kRows = EnvInt("BENCH_ROWS", 10000);
const int kRuns = EnvInt("BENCH_RUNS", 3);
const int kBoxes = 20;
const int kFiles = 40;  // distinct camera files; more than a page of large thumbnails
const int kImport = EnvInt("BENCH_IMPORT", 1000);
const int kCardFolders = 5;

#ifndef SUITE_BUILD_TYPE
#define SUITE_BUILD_TYPE "unknown"
#endif

// Runs a program by full path; its time, -1 on failure.
double Run(const std::vector<std::string>& args) { return bench::Time(args); }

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
  const std::string caseBox = bench::BoxOfRow(boxes);
  const char* cols = "PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SORT, SYS_FLAG, [写真タイトル], [写真-大分類], [写真GUID], "
                     "PIC_SAVEPATH, PIC_WIDTH, PIC_HEIGHT";
  CString file;
  file.Format("'%%Pic%%\\\\c' || ((i / %d) %% %d) || '.jpg'", (int)boxes.size(), kFiles);
  CString sql;
  if (engine == dbms::Engine::SQLite)
    sql.Format("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
               "INSERT INTO PICTURE (%s) SELECT i + 1, %ld, %s, i, '000000000000000', '写真タイトル ' || i, '工事', "
               "'g' || i, %s, 4000, 3000 FROM n",
               kRows - 1, cols, con, caseBox.c_str(), (LPCTSTR)file);
  else
    sql.Format("INSERT INTO PICTURE (%s) SELECT i + 1, %ld, %s, i, '000000000000000', '写真タイトル ' || i, '工事', "
               "'g' || i, %s, 4000, 3000 FROM generate_series(0, %d) AS g(i)",
               cols, con, caseBox.c_str(), (LPCTSTR)file, kRows - 1);
  db.ExecuteSQL(sql);
}

struct Engine {
  const char* name;
  dbms::Engine engine;
  std::string dsn;
  std::string connect;
};

const char* Part() { return Env("BENCH_PART"); }
bool WantPart(const char* part) { return !Part() || strcasecmp(Part(), part) == 0; }

// The program's panes on a document, in a 1280 x 1024 frame that is the
// main window; the document is the application's main document.
struct Panes {
  CFrameWnd frame;
  CQvDBMainDoc* doc = nullptr;
  CLeftView* tree = nullptr;
  CQvDBMainView* view = nullptr;
  CDocTemplate* tmpl = nullptr;
  explicit Panes(CDocTemplate* t) : tmpl(t) {
    frame.CreateEx(0, "Host", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1280, 1024, nullptr, nullptr, nullptr);
    AfxGetApp()->m_pMainWnd = &frame;
    doc = new CQvDBMainDoc;
    doc->m_bAutoDelete = FALSE;
    tmpl->AddDocument(doc);
    tree = static_cast<CLeftView*>(RUNTIME_CLASS(CLeftView)->CreateObject());
    tree->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 1000), &frame, 1, nullptr);
    view = static_cast<CQvDBMainView*>(RUNTIME_CLASS(CQvDBMainView)->CreateObject());
    view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(240, 0, 1270, 1000), &frame, 2, nullptr);
    doc->AddView(tree);
    doc->AddView(view);
    tree->OnInitialUpdate();
    view->OnInitialUpdate();
    view->SetViewMode(PV_LARGE);
  }
  ~Panes() {
    doc->CloseConstruction(0);
    AfxGetApp()->m_pMainWnd = nullptr;
    frame.DestroyWindow();
    tmpl->RemoveDocument(doc);
    delete doc;
  }
};

std::string Value(CDatabase& db, const std::string& sql) {
  return dbms::QueryValue(db.m_hdbc, (LPCTSTR)db.TranslateSQL(sql.c_str())).value_or("");
}

// A new construction of the business with a number of boxes under its root.
long NewConstruction(long ent, const char* name, int nBoxes, std::vector<long>* boxes) {
  CEnterprise* ep = g_pDBSystem->FindByID((int)ent);
  ep->Init(0);
  CConstruction* con = ep->CreateItem(name, nullptr, 1);
  con->Init(0, 1);
  con->SetTekiyoKijyun(0);
  *boxes = bench::AddBoxes(con, nBoxes);
  long id = con->ID();
  con->Exit();
  ep->Exit();
  return id;
}

int MeasureOpen(Engine& e, CDatabase& admin, CDocTemplate* tmpl, long ent, const std::vector<std::string>& files) {
  std::vector<long> boxes;
  long conId = NewConstruction(ent, "表示工事", kBoxes, &boxes);
  double f0 = Now();
  Fill(admin, e.engine, conId, boxes);
  fprintf(stderr, "%s: filled %d photos in %.1f s\n", e.name, kRows, Now() - f0);

  MainOption.m_nViewMode = PV_LARGE;
  MainOption.m_nTreeOpen = 1;
  int pageFiles = 0, fullRows = 0;
  // The steps of the best run: opening the construction, selecting and
  // loading its first box, painting the first page of thumbnails.
  double best = -1, bestOpen = 0, bestSelect = 0, bestPaint = 0;
  double ours = Best([&] {
    Panes p(tmpl);
    double t0 = Now();
    p.doc->OpenConstruction((int)ent, (int)conId);
    double t1 = Now();
    // Selecting the box in the tree makes it the document's current box,
    // and the view loads it from the document's update.
    p.tree->SelectCab((int)boxes[0]);
    double t2 = Now();
    if (p.view->GetCurrentCabID() != (int)boxes[0]) return -1.0;
    double t3 = Now();
    p.view->m_thumbs.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    double t = Now() - t0;
    if (Env("BENCH_STEPS"))
      fprintf(stderr, "%s: open %.3f s, select and load %.3f s, paint %.3f s\n", e.name, t1 - t0, t2 - t1, t0 + t - t3);
    if (best < 0 || t < best) {
      best = t;
      bestOpen = t1 - t0;
      bestSelect = t2 - t1;
      bestPaint = t0 + t - t3;
    }

    // The first page: the items that asked for and got their image. The
    // reference decodes as many files as were read here: the full rows and
    // the row cut off at the bottom, which is painted too.
    int shown = p.view->m_thumbs.GetVisibleCols() * p.view->m_thumbs.GetVisibleRows();
    int done = 0, read = 0;
    for (int i = 0; i < p.view->m_thumbs.GetCount(); ++i)
      if (p.view->m_thumbs.GetIsReqImage(i) == 0) {
        ++read;
        done += i < shown;
      }
    pageFiles = read;
    fullRows = done;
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
  printf("%-10s  open %d photos, first box, first page of %d large thumbnails painted (%d read, the row cut off at "
         "the bottom included): %.3f s  djpeg -scale 1/8 of the %d files read: %.3f s  ratio %.2f (goal <= 1.5)\n",
         e.name, kRows, fullRows, pageFiles, ours, pageFiles, theirs, theirs > 0 ? ours / theirs : 0.0);
  printf("%-10s    steps of the best run: open %.3f s, select and load the box %.3f s, paint the page %.3f s\n", e.name,
         bestOpen, bestSelect, bestPaint);
  fflush(stdout);
  return 0;
}

// The camera card's files: DCIM/100NXCAM ... one folder after another, one
// 12-megapixel picture with each file's own Exif date.
std::vector<std::string> MakeCard(const fs::path& card) {
  const std::string jpeg = exifjpeg::Encode(4000, 3000, 7, 90);
  std::vector<std::string> files;
  for (int i = 0; i < kImport; ++i) {
    char folder[16], name[32], date[32];
    snprintf(folder, sizeof folder, "%03dNXCAM", 100 + i * kCardFolders / kImport);
    snprintf(name, sizeof name, "DSC%05d.JPG", i + 1);
    snprintf(date, sizeof date, "2024:%02d:%02d %02d:%02d:%02d", i / 28 % 12 + 1, i % 28 + 1, i / 60 % 24, i % 60,
             i % 53);
    fs::path p = card / "DCIM" / folder / name;
    fs::create_directories(p.parent_path());
    exifjpeg::Save(p.string(), exifjpeg::WithExif(jpeg, date));
    files.push_back(p.string());
  }
  for (const std::string& f : files) exifjpeg::Load(f);  // page cache warm
  return files;
}

// cp of the card's files into a folder, then djpeg -scale 1/8 of each.
double Reference(const std::vector<std::string>& files, const fs::path& into) {
  fs::create_directories(into);
  double t0 = Now();
  std::vector<std::string> cp = {"/bin/cp", "-t", into.string()};
  cp.insert(cp.end(), files.begin(), files.end());
  if (Run(cp) < 0) return -1;
  for (const std::string& f : files)
    if (Run({"/usr/bin/djpeg", "-scale", "1/8", "-outfile", "/dev/null", f}) < 0) return -1;
  double t = Now() - t0;
  std::error_code ec;
  fs::remove_all(into, ec);
  return t;
}

int MeasureImport(Engine& e, CDatabase& admin, CDocTemplate* tmpl, AfxTestHook& hook, long ent,
                  const std::vector<std::string>& card, double reference) {
  std::vector<long> none;
  long conId = NewConstruction(ent, "取込工事", 0, &none);
  for (int i = 0; i < 6; i++) MainOption.m_aRegImgTypes[i] = i == CDlgPicAdd::kJpeg;
  MainOption.m_strAddPath = "E:\\DCIM";
  MainOption.m_nAddTree = 0;
  hook.AnswerDialog(CDlgPicAdd::IDD, [](CDialog* d) {
    AfxTestHook::Click(d, IDC_ADD_BULK);
    AfxTestHook::Click(d, IDC_ADD_SUBFOLDERS);
    AfxTestHook::Click(d, IDC_ADD_BOXES);
    return AfxTestHook::Click(d, IDOK);
  });
  double ours = -1;
  int counted = 0;
  {
    Panes p(tmpl);
    p.doc->OpenConstruction((int)ent, (int)conId);
    if (!p.doc->m_pCon) {
      fprintf(stderr, "%s: the import construction did not open\n", e.name);
      return 1;
    }
    p.tree->SelectCab((int)p.doc->m_pCon->RootID());
    p.doc->SetCurrentCab((int)p.doc->m_pCon->RootID());
    double t0 = Now();
    counted = p.doc->AddPicturesFromDialog();
    AfxPumpPendingMessages();
    p.view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    p.tree->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ours = Now() - t0;
  }
  std::string con = std::to_string(conId);
  std::string photos = Value(admin, "SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = " + con);
  std::string folderBoxes =
      Value(admin, "SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = " + con + " AND CAB_NAME LIKE '1__NXCAM'");
  bool ok = counted == kImport && photos == std::to_string(kImport) && folderBoxes == std::to_string(kCardFolders);
  printf("%-10s  import %d photos of the card, a box per folder: %.2f s (%.1f ms a photo)  "
         "cp + djpeg -scale 1/8: %.2f s  ratio %.2f (goal <= 2)%s\n",
         e.name, kImport, ours, ours * 1000 / kImport, reference, reference > 0 ? ours / reference : 0.0,
         ok ? "" : "  << INCOMPLETE");
  if (!ok)
    printf("  counted %d, photos %s, folder boxes %s\n", counted, photos.c_str(), folderBoxes.c_str());
  fflush(stdout);
  for (const auto& r : hook.Shown())
    if (r.kind == AfxShownRecord::MessageBox) fprintf(stderr, "  message: %s\n", r.text.c_str());
  return ok ? 0 : 1;
}

int Measure(Engine& e, CDocTemplate* tmpl, const std::vector<std::string>& files,
            const std::vector<std::string>& card, double reference) {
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
  int rc = 0;
  if (WantPart("open")) rc |= MeasureOpen(e, admin, tmpl, ent, files);
  if (WantPart("import")) rc |= MeasureImport(e, admin, tmpl, hook, ent, card, reference);
  sys->Exit();
  delete sys;
  g_pDBSystem = nullptr;
  return rc;
}

}  // namespace

int main() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  auto home = fs::temp_directory_path() / ("nxbench_photodesk_" + std::to_string(getpid()));
  fs::create_directories(home / "data");
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("ODBCINI", (home / "odbc.ini").c_str(), 1);
  if (!AfxWinInit()) return 1;
  printf("build type %s, %d photos in %d boxes, best of %d runs; import of %d photos\n", SUITE_BUILD_TYPE, kRows, kBoxes,
         kRuns, WantPart("import") ? kImport : 0);

  // The camera files: 4000 x 3000 with Exif, distinct contents.
  std::vector<std::string> files;
  double m0 = Now();
  for (int k = 0; k < kFiles && WantPart("open"); ++k) {
    fs::path p = home / "data" / ("c" + std::to_string(k) + ".jpg");
    exifjpeg::Save(p.string(), exifjpeg::WithExif(exifjpeg::Encode(4000, 3000, k + 1, 90), "2024:05:01 10:00:00"));
    files.push_back(p.string());
  }
  if (!files.empty()) fprintf(stderr, "made %d camera files in %.1f s\n", kFiles, Now() - m0);
  for (const std::string& f : files) exifjpeg::Load(f);  // page cache warm

  // The camera card is drive E:, a removable drive.
  std::vector<std::string> card;
  double reference = -1;
  if (WantPart("import")) {
    fs::create_directories(home / "card");
    setenv("NX_DRIVES", ("E=" + (home / "card").string() + ";E.type=removable").c_str(), 1);
    win::ReloadDriveTable();
    double c0 = Now();
    card = MakeCard(home / "card");
    fprintf(stderr, "made a card of %d photos (%ju bytes each) in %.1f s\n", kImport,
            (uintmax_t)fs::file_size(card[0]), Now() - c0);
    reference = Reference(card, home / "copy");
    if (reference < 0) {
      fprintf(stderr, "cp or djpeg failed\n");
      return 1;
    }
  }
  auto* tmpl = new CSingleDocTemplate(0, RUNTIME_CLASS(CQvDBMainDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CQvDBMainView));
  AfxGetApp()->AddDocTemplate(tmpl);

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
      rc |= Measure(e, tmpl, files, card, reference);
    }
    if (wanted("postgresql")) {
      if (!Env("SUITE_PG_HOST") || !Env("SUITE_PG_USER")) {
        printf("PostgreSQL  skipped: SUITE_PG_HOST is not set\n");
      } else {
        std::string name = "nxbench_desk_" + std::to_string(getpid());
        dbms::Connection admin;
        admin.Open(bench::PgConnect(Env("SUITE_PG_DB") ? Env("SUITE_PG_DB") : "postgres"));
        dbms::Dialect::Get(dbms::Engine::PostgreSQL).CreateDatabase(admin.Handle(), name);
        Engine e{"PostgreSQL", dbms::Engine::PostgreSQL, "BenchDeskPg", bench::PgConnect(name)};
        bench::AddPgDataSource(e.dsn, name);
        CClientUserDlg::s_strUser = Env("SUITE_PG_USER");
        CClientUserDlg::s_strPasswd = bench::PgPassword().c_str();
        CString dsn = e.dsn.c_str(), data = win::ToWindowsPath((home / "data").string()).c_str();
        RegSetDataFolder(dsn, data);
        rc |= Measure(e, tmpl, files, card, reference);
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
