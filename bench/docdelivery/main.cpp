// Delivery steps on a construction of 20,000 items and 1,000 files of about
// 200 KB, each timed against an outside tool doing the comparable work on
// the same data; prints each time and its ratio to the goal.
//
//   docdelivery_bench [items] [work folder]
// DOCDELIVERY_BENCH_ROWS=export: the data export of the meeting records only.
#include <afxwin.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DeliveryTree.h"

namespace {
class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp("DocDeliveryBench") {}
};
CBenchApp theApp;
}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  dlvbench::Setup s;
  if (argc > 1) s.items = std::atoi(argv[1]);
  s.folder = argc > 2 ? argv[2] : "/tmp/docdelivery_bench";
  s.dataFolder = s.folder + "/data";
  std::filesystem::remove_all(s.folder);
  std::filesystem::create_directories(s.folder);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!AfxWinInit()) return 1;
  std::string tree = dlvbench::Generate(s);
  std::printf("tree: %d items, %.1f MB; %d files\n", s.items, std::filesystem::file_size(tree) / 1048576.0, s.files);
  // DOCDELIVERY_BENCH_ROWS=export runs only the data export.
  const char* rows = std::getenv("DOCDELIVERY_BENCH_ROWS");
  bool ok = rows && std::string(rows) == "export" ? true : dlvbench::RunNamingAndXml(s, tree);
  ok = dlvbench::RunDataExport(s, tree) && ok;
  std::filesystem::remove_all(s.folder);
  return ok ? 0 : 1;
}
