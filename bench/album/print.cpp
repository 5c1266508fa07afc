// bench_album_print: a 200-page album of 1 x 3 cards (600 photos from 100
// pictures of 4000 x 3000, each photo a row of the photo database with its
// title text bound to it), on SQLite and on PostgreSQL (SUITE_PG_*):
//   - printed whole into a PDF at 300 dpi through the album view's printing,
//     against djpeg of the same 600 files (goal <= 1.5) and against the photo
//     program's photo sheets of the same photos, three to a page (goal
//     <= 1.5), each measured in the same run;
//   - without a goal: opening the album (its database refresh included) and
//     saving it.
#include <afxtesthook.h>
#include <afxwin.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AlbumDoc.h"
#include "AlbumFile.h"
#include "AlbumObjects.h"
#include "AlbumPhotos.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "AlbumWindow.h"
#include "ApiConnect.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "BenchSupport.h"
#include "CpuTime.h"
#include "ClientUser.h"
#include "DBSystem.h"
#include "PageList.h"
#include "PhotoSheets.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp("アルバム印刷ベンチ") {}
};
BenchApp theApp;

// BENCH_ALBUM_PAGES makes a smaller album for trying the benchmark out.
const int kPages = bench::EnvInt("BENCH_ALBUM_PAGES", bench::kAlbumPages);

// The album's pages: on each card a photo of the database and its title.
void BuildAlbum(CQVDoc& doc, const std::vector<std::string>& guids) {
  for (int pg = 0; pg < kPages; ++pg) {
    doc.Pages().AppendPage(1, 3);
    for (int c = 0; c < 3; ++c) {
      CCardObject* card = doc.Pages().GetCard(pg, c);
      auto* p = new CPictureObject(0);
      p->m_pos.SetRect(0.3, 0.2, 4.3, 3.2);
      p->m_photoKey = guids[pg * 3 + c].c_str();
      p->m_linkNo = 0;
      p->m_imageWidth = bench::kAlbumPhotoWidth;
      p->m_imageHeight = bench::kAlbumPhotoHeight;
      card->AddObject(p);
      auto* t = new CCaptionObject(1);
      t->m_pos.SetRect(4.5, 0.2, 7.5, 0.6);
      t->m_itemName = "写真タイトル";
      t->m_showValue = 1;
      t->m_linkNo = 0;
      t->m_photoKey = p->m_photoKey;
      card->AddObject(t);
    }
  }
}

int PdfPages(const std::string& pdf) {
  std::string cmd = "/usr/bin/pdfinfo '" + pdf + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[512];
  int pages = -1;
  while (fgets(line, sizeof line, p))
    if (sscanf(line, "Pages: %d", &pages) == 1) break;
  pclose(p);
  return pages;
}

struct Figures {
  double djpeg = -1, sheets = -1, open = -1, save = -1, print = -1;
  double djpegCpu = -1, sheetsCpu = -1, printCpu = -1;   // processor time
  int printedPages = -1, openedPages = -1;
  const char* failed = nullptr;
};

// The album program's window on the album: opened, saved and printed.
bool RunAlbum(const std::string& album, long row, const std::string& pdf, Figures& f) {
  CQVDoc* doc = nullptr;
  CFrameWnd* frame = OpenAlbumWindow(theApp, doc);
  if (!frame) return false;
  CQVView* view = CQVView::GetView();
  if (!view) f.failed = "no view";
  AfxTestHook hook;
  if (!f.failed) {
    double t0 = bench::Now();
    BOOL opened = doc->OpenAlbum(album.c_str(), row);
    f.open = bench::Now() - t0;
    f.openedPages = doc->Pages().GetCount();
    if (!opened || f.openedPages != kPages) f.failed = "open";
  }
  if (!f.failed) {
    double t0 = bench::Now();
    BOOL saved = doc->Save();
    f.save = bench::Now() - t0;
    if (!saved) f.failed = "save";
  }
  if (!f.failed) {
    AfxFileAnswer answer;
    answer.paths.push_back(pdf);
    hook.AnswerFileDialog(answer);
    CPrintInfo info;
    info.m_bDirect = TRUE;
    view->m_printParity = 0;  // every page, not only the odd ones
    double t0 = bench::Now(), c0 = bench::CpuSelf();
    BOOL printed = view->PrintDocument(&info);
    f.print = bench::Now() - t0;
    f.printCpu = bench::CpuSelf() - c0;
    f.printedPages = PdfPages(pdf);
    if (!printed || f.printedPages != kPages) f.failed = "print";
  }
  for (const AfxShownRecord& r : hook.Shown()) printf("  message: %s\n", r.text.c_str());
  frame->DestroyWindow();
  theApp.m_pMainWnd = nullptr;
  return !f.failed;
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  char tmpl[] = "/tmp/bench_album_print.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl, src = root / "src", data = root / "data";
  fs::create_directories(src);
  setenv("ODBCINI", (root / "odbc.ini").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "appdata").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("NX_PRINTER", "PDF", 1);
  unsetenv("NX_PRINTER_PAPER");
  unsetenv("NX_PRINTER_ORIENTATION");
  AfxWinInit();
  if (access("/usr/bin/djpeg", X_OK) != 0 || access("/usr/bin/pdfinfo", X_OK) != 0) {
    fprintf(stderr, "djpeg and pdfinfo are needed\n");
    return 1;
  }

  const int count = kPages * 3;
  printf("making %d photos of %d x %d (%d distinct)...\n", count, bench::kAlbumPhotoWidth, bench::kAlbumPhotoHeight,
         bench::kAlbumPictures);
  std::vector<std::string> native = bench::MakeAlbumPhotos(src.string(), count), suite;
  if ((int)native.size() != count) {
    fprintf(stderr, "the photos could not be written\n");
    return 1;
  }
  for (const std::string& n : native) suite.push_back(win::ToWindowsPath(n));

  bool ok = true;
  std::vector<dbms::Engine> engines = {dbms::Engine::SQLite};
  if (bench::HavePostgres() && bench::Env("SUITE_PG_USER")) engines.push_back(dbms::Engine::PostgreSQL);
  else printf("PostgreSQL skipped: SUITE_PG_HOST is not set\n");
  for (dbms::Engine engine : engines) {
    const char* label = engine == dbms::Engine::SQLite ? "SQLite" : "PostgreSQL";
    fs::remove_all(data);
    fs::create_directories(data);
    CString dsn = engine == dbms::Engine::SQLite ? "BenchAlbumLocal" : "BenchAlbumServer";
    CString role = "Picture", key = "Pic", folder = win::ToWindowsPath(data.string()).c_str();
    RegSetCurDsn(dsn);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    bench::TempDatabase dbase(engine, root.string(), "album");
    CDatabase db;
    if (!bench::ConnectAsPhotoProgram(db, dbase.connect, false)) {
      ok = false;
      continue;
    }
    Figures f;
    {
      bench::PhotoConstruction photos(db);
      printf("%s: adding the photos...\n", label);
      if (!photos.Create(suite)) {
        printf("%s: the photos could not be added\n", label);
        ok = false;
        continue;
      }
      // The album program reaches the same database through a data source.
      if (engine == dbms::Engine::SQLite) {
        dbms::AddDataSource((LPCSTR)dsn, "SQLite3", {"Database=" + dbase.file, "Timeout=30000"});
      } else {
        bench::AddPgDataSource((LPCSTR)dsn, dbase.name);
        CClientUserDlg::s_strUser = bench::Env("SUITE_PG_USER");
        CClientUserDlg::s_strPasswd = bench::PgPassword().c_str();
      }
      DB3Init();
      GetAlbumState().constructionNo = photos.Number();
      // The album's row and file, as the album program saves a new album.
      char album[MAX_PATH * 2] = {0};
      long row = CreateAlb(album, sizeof album, "ベンチアルバム", photos.Number(), "", "bench");
      if (row > 0) CloseAlb(row);
      {
        CQVDoc made;
        BuildAlbum(made, photos.Guids());
        if (row <= 0 || !WriteAlbumFile(&made, album, 0, 0, row)) {
          printf("%s: the album could not be written\n", label);
          ok = false;
        }
      }
      for (const std::string& n : native) exifjpeg::Load(n);  // page cache warm

      // The references, right before the album's run on the same load.
      double t0 = bench::Now();
      f.djpegCpu = bench::CpuOf(
          [&] {
            for (const std::string& n : native) bench::Run({"/usr/bin/djpeg", "-outfile", "/dev/null", n});
          },
          true);
      f.djpeg = bench::Now() - t0;
      int sheetPhotos = 0, sheetPages = 0;
      f.sheetsCpu = bench::CpuOf([&] {
        f.sheets =
            bench::TimePhotoSheets(photos.Construction(), (root / "sheets.pdf").string(), &sheetPhotos, &sheetPages);
      });
      if (f.sheets < 0 || sheetPhotos != count) {
        printf("%s: the photo sheets were not printed whole (%d photos)\n", label, sheetPhotos);
        ok = false;
      }
      fs::remove(root / "sheets.pdf");

      if (!RunAlbum(album, row, (root / "album.pdf").string(), f)) {
        printf("%s: the album failed at %s (%d pages opened, %d in the PDF)\n", label, f.failed ? f.failed : "?",
               f.openedPages, f.printedPages);
        ok = false;
      }
      fs::remove(root / "album.pdf");
      DB3Exit();
    }
    CDBSystem::m_pdb = nullptr;
    db.Close();

    std::string what = "album print, " + std::to_string(kPages) + " pages, 300 dpi, " + label;
    bench::Ratio(what.c_str(), f.print, "djpeg", f.djpeg, 1.5);
    bench::CpuLine("album print", f.printCpu, "djpeg", f.djpegCpu);
    bench::Ratio(what.c_str(), f.print, "photo sheets", f.sheets, 1.5);
    bench::CpuLine("album print", f.printCpu, "sheets", f.sheetsCpu);
    printf("%-40s %8.3f s   (no goal)\n", (std::string("album open + refresh, ") + label).c_str(), f.open);
    printf("%-40s %8.3f s   (no goal)\n", (std::string("album save, ") + label).c_str(), f.save);
  }
  fs::remove_all(root);
  return ok ? 0 : 1;
}
