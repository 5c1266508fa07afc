// An older archive that refers to 5,000 files of about 200 KB, converted
// into a new construction (every file copied into the construction folder
// and the data tree written), against "cp" of the same files into another
// folder of the same disk; the ratio is printed. Then the program's start
// with the standard modules the program folder holds after the build, on a
// new construction of the mechanical works, until its window shows: printed
// without a goal.
//
//   docdesk_bench [files]
#include <afxwin.h>
#include <afxdb.h>
#include <afxtesthook.h>

#include <QApplication>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DBSystem.h"
#include "DeskBench.h"
#include "DocDeskApp.h"
#include "MainFrameBase.h"
#include "lgc_fixture.h"
#include "win/pathmap.h"

CDocDeskApp theApp;

namespace {

const int kFiles = 5000;
const size_t kFileSize = 200 * 1024;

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

// The start of the program on a new construction until its window shows;
// the seconds, -1 when it did not show. `modules`: the standard modules it
// kept.
double StartWithModules(const std::string& root, int& modules) {
  namespace fs = std::filesystem;
  const std::string work = root + "/start", file = work + "/desk.db";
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
    double t0 = bench::Now();
    if (desk.Start("-c:1 -k:MEKAN16")) {
      shown = bench::PumpUntil([&] {
        CMainFrameBase* pFrame = desk.Frame();
        return pFrame && pFrame->IsWindowVisible();
      });
      // What the loop left to paint is painted before the clock is read.
      QApplication::processEvents();
      if (shown >= 0) shown = bench::Now() - t0;
    }
    modules = theApp.m_nDLLCount;
  }
  if (shown < 0)
    for (const auto& r : hook.Shown()) printf("  shown: %s %s\n", r.dialogName.c_str(), r.text.c_str());
  CDBSystem::m_pdb = nullptr;
  db.Close();
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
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
  double t0 = bench::Now();
  int ok = theApp.ConvertLgcFile(12);
  double convert = bench::Now() - t0;
  sync();
  if (!ok) {
    fprintf(stderr, "the conversion failed\n");
    fs::remove_all(root);
    return 1;
  }

  std::string copyTo = root + "/copy";
  fs::create_directories(copyTo);
  std::vector<std::string> args = {"/bin/cp"};
  for (int i = 0; i < files; ++i) {
    char name[32];
    snprintf(name, sizeof name, "/D%05d.P21", i + 1);
    args.push_back(src + name);
  }
  args.push_back(copyTo);
  t0 = bench::Now();
  int rc = bench::Wait(bench::Start(args));
  double cp = bench::Now() - t0;
  sync();
  if (rc != 0) fprintf(stderr, "cp failed (%d)\n", rc);

  printf("conversion of %d files of %zu KB: %.3f s\n", files, kFileSize / 1024, convert);
  printf("cp of the same files:            %.3f s\n", cp);
  printf("ratio: %.2f (goal <= 1.5)\n", cp > 0 ? convert / cp : 0.0);

  int modules = 0;
  double start = StartWithModules(root, modules);
  if (start < 0)
    printf("start with the program folder's modules: the window did not show\n");
  else
    printf("start with %d standard modules until the window shows: %.3f s\n", modules, start);
  fs::remove_all(root);
  return 0;
}
