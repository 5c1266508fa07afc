// The conversion of a whole construction's data tree from LANDOR to TERRAK
// through the conversion library's entry point and dialog (offscreen, the
// start button pressed by the test hook, the per-item pause set to 0),
// against xmllint re-encoding the same file, the best of three runs of each.
// Prints the time and its ratio to the goal.
//
//   docdelivery_convert_bench [items] [work folder] [copy of the converted file]
#include <afxtesthook.h>
#include <afxwin.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CriterionConvert.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "WriteXml.h"
#include "EdelMigrate.h"
#include "OldToNewCriterionDlg.h"
#include "win/pathmap.h"

namespace {

class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp("DocDeliveryConvertBench") {}
};
CBenchApp theApp;

// A LANDOR tree of `items` items over the drawing, meeting, plan and
// other-document binders, each with its fields and three original files.
void Generate(const std::string& path, int items) {
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata>\r\n<manage_info>\r\n"
      << "<criterion>LANDOR</criterion>\r\n<check_flg>1</check_flg>\r\n"
      << "<dll_version>5, 0, 0, 0</dll_version>\r\n<dlv_version>0</dlv_version>\r\n</manage_info>\r\n"
      << "<完成図書データ>\r\n";
  const int kinds = 4;
  char line[1024];
  for (int b = 0; b < kinds; ++b) {
    int from = items * b / kinds, to = items * (b + 1) / kinds;
    static const char* const binders[] = {"<発注図面 data_name=\"drawings\">", "<打合せ簿 data_name=\"meet\">",
                                          "<施工計画書 data_name=\"plan\">", "<その他資料 data_name=\"othrs\">"};
    static const char* const ends[] = {"</発注図面>", "</打合せ簿>", "</施工計画書>", "</その他資料>"};
    out << binders[b] << "\r\n";
    for (int i = from; i < to; ++i) {
      int n = i - from + 1;
      if (b == 0) {
        std::snprintf(line, sizeof line,
                      "<図面情報 no=\"%d\"><図面名>道路改良工事 平面図 その%d</図面名><図面ファイル名>D%07d.P21</図面ファイル名>"
                      "<作成者名>受注者</作成者名><図面ファイル作成ソフトウェア名>CAD 2.0</図面ファイル作成ソフトウェア名>"
                      "<図面尺度>1:500</図面尺度><図面番号>%d</図面番号><場所情報>測点No.%d</場所情報>"
                      "<基準点情報><基準点情報緯度>354012</基準点情報緯度><基準点情報経度>1394512</基準点情報経度>"
                      "<基準点情報平面直角座標系番号>9</基準点情報平面直角座標系番号>"
                      "<基準点情報平面直角座標X座標>-12345.678</基準点情報平面直角座標X座標>"
                      "<基準点情報平面直角座標Y座標>23456.789</基準点情報平面直角座標Y座標></基準点情報>"
                      "<その他><受注者説明文>変更後の線形を示す。</受注者説明文><発注者説明文>-</発注者説明文><予備>1</予備></その他>"
                      "<file_path>documents\\Dlv00001\\drawings\\D%07d.P21</file_path></図面情報>\r\n",
                      n, n, n, n, n, n);
        out << line;
        continue;
      }
      if (b == 1)
        std::snprintf(line, sizeof line,
                      "<打合せ簿情報 no=\"%d\"><シリアル番号>%d</シリアル番号><打合せ簿種類>協議</打合せ簿種類>"
                      "<打合せ簿名称>工事打合せ No.%d 掘削工の施工方法について</打合せ簿名称><管理区分>1</管理区分>"
                      "<関連資料>-</関連資料><作成者>受注者</作成者><提出先>発注者</提出先><発行日付>2003-12-%02d</発行日付>"
                      "<受理日付>2003-12-%02d</受理日付><完了日付>2003-12-%02d</完了日付>\r\n",
                      n, n, n, n % 28 + 1, n % 28 + 1, n % 28 + 1);
      else if (b == 2)
        std::snprintf(line, sizeof line,
                      "<施工計画書情報 no=\"%d\"><シリアル番号>%d</シリアル番号><施工計画書名称>施工計画書 第%d版</施工計画書名称>\r\n",
                      n, n, n);
      else
        std::snprintf(line, sizeof line,
                      "<その他資料情報 no=\"%d\"><シリアル番号>%d</シリアル番号><資料名>品質管理資料 %d</資料名>"
                      "<その他資料種類>1</その他資料種類><保管場所>現場事務所</保管場所>\r\n",
                      n, n, n);
      out << line;
      for (int f = 0; f < 3; ++f) {
        if (b == 3)
          std::snprintf(line, sizeof line,
                        "\t<オリジナルファイル情報><その他資料オリジナルファイル名>ORG%05d_%d.PDF</その他資料オリジナルファイル名>"
                        "<その他資料オリジナルファイル作成ソフトバージョン情報>PDF 1.4</その他資料オリジナルファイル作成ソフトバージョン情報>"
                        "<file_path>documents\\Dlv00001\\othrs\\ORG%05d_%d.PDF</file_path></オリジナルファイル情報>\r\n",
                        n, f, n, f);
        else
          std::snprintf(line, sizeof line,
                        "\t<オリジナルファイル情報><オリジナルファイル名>ORG%05d_%d.PDF</オリジナルファイル名>"
                        "<file_path>documents\\Dlv00001\\ORG%05d_%d.PDF</file_path></オリジナルファイル情報>\r\n",
                        n, f, n, f);
        out << line;
      }
      out << "\t<その他><予備>1</予備><予備>2</予備><予備>3</予備><予備>4</予備></その他>\r\n";
      static const char* const itemEnds[] = {"", "</打合せ簿情報>\r\n", "</施工計画書情報>\r\n", "</その他資料情報>\r\n"};
      out << itemEnds[b];
    }
    out << ends[b] << "\r\n";
  }
  out << "</完成図書データ>\r\n</dlvdata>\r\n";
}

// The largest resident size the process has had so far, in MB.
double PeakMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 7, "VmHWM:\t") == 0) return std::atof(line.c_str() + 7) / 1024;
  return -1;
}

// Processor time of this process (all its threads) or of its finished
// children, in seconds: user and system, and the page faults (most of the
// system time of a program that builds a large tree goes to clearing the
// fresh pages the faults bring in).
struct Usage {
  double user = 0, system = 0;
  long faults = 0;
  double Seconds() const { return user + system; }
  Usage operator-(const Usage& o) const { return {user - o.user, system - o.system, faults - o.faults}; }
};
Usage UsageOf(int who) {
  struct rusage u;
  getrusage(who, &u);
  return {u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6, u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6,
          u.ru_minflt + u.ru_majflt};
}

// A counter of the system's memory statistics (/proc/vmstat), -1 when
// there is none.
long VmStat(const char* name) {
  std::ifstream in("/proc/vmstat");
  std::string key;
  long value;
  while (in >> key >> value)
    if (key == name) return value;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int items = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::string folder = argc > 2 ? argv[2] : "/tmp/docdelivery_convert_bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!AfxWinInit()) return 1;
  // The old file goes to a trash inside the work folder.
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);

  const std::string file = folder + "/Dlv00001.dlv";
  Generate(file, items);
  std::printf("file: %s, %d items, %.1f MB\n", file.c_str(), items, std::filesystem::file_size(file) / 1048576.0);

  std::string lint = bench::Which("xmllint");
  COldToNewCriterionDlg::s_nItemPauseMs = 0;
  // The two sides take turns, kRuns times, each on the file as generated,
  // and each side's best is counted: one run of either varies by a third
  // from the next on this machine.
  const int kRuns = 3;
  double reference = -1, seconds = -1;
  Usage cpu, lintCpu;
  double shown = 0, done = 0, start = 0;
  long stalls = 0;
  for (int run = 0; run < kRuns; ++run) {
    if (run > 0) Generate(file, items);
    if (!lint.empty()) {
      const Usage before = UsageOf(RUSAGE_CHILDREN);
      double t = bench::Time({lint, "--encode", "Shift_JIS", "--output", folder + "/ref.xml", file});
      const Usage used = UsageOf(RUSAGE_CHILDREN) - before;
      if (t >= 0 && (reference < 0 || t < reference)) reference = t;
      if (run == 0 || used.Seconds() < lintCpu.Seconds()) lintCpu = used;
    }
    int result = 0;
    double runShown = 0, runDone = 0;
    AfxTestHook hook;
    // The dialog is shown once it has read the file; the start button
    // returns when the tree is converted and written.
    hook.AnswerDialog(4002, [&](CDialog* dlg) {
      runShown = bench::Now();
      int answer = AfxTestHook::Click(dlg, IDOK);
      runDone = bench::Now();
      return answer;
    });
    // Large pages the system had to gather (compact) before it could hand
    // them out, a cost of a machine short of free memory rather than of the
    // program: told beside the times. The counter is the whole system's.
    const long stallsStart = VmStat("compact_stall");
    const Usage cpuStart = UsageOf(RUSAGE_SELF);
    const double runStart = bench::Now();
    result = DLLOldToNewCriterionEx(win::ToWindowsPath(file).c_str(), "TERRAK", "", "");
    const double took = bench::Now() - runStart;
    const Usage used = UsageOf(RUSAGE_SELF) - cpuStart;
    const long runStalls = VmStat("compact_stall") - stallsStart;
    if (result != 1) {
      std::printf("the conversion failed\n");
      return 1;
    }
    if (seconds < 0 || took < seconds) {
      seconds = took;
      start = runStart;
      shown = runShown;
      done = runDone;
    }
    if (run == 0 || used.Seconds() < cpu.Seconds()) {
      cpu = used;
      stalls = runStalls;
    }
  }
  std::printf("best of %d runs of each, taking turns\n", kRuns);
  bench::Ratio("conversion LANDOR -> TERRAK (pause 0)", seconds, "xmllint --encode Shift_JIS --output", reference, 1.5);
  // xmllint is the only program run so far.
  struct rusage children;
  getrusage(RUSAGE_CHILDREN, &children);
  std::printf("  peak memory: conversion %.0f MB, xmllint %.0f MB\n", PeakMb(), children.ru_maxrss / 1024.0);
  std::printf("  processor time (user + system), least of the runs: conversion %.3f s, xmllint %.3f s, ratio %.2f\n",
              cpu.Seconds(), lintCpu.Seconds(), lintCpu.Seconds() > 0 ? cpu.Seconds() / lintCpu.Seconds() : -1.0);
  std::printf(
      "  of which system: conversion %.3f s, xmllint %.3f s; page faults: conversion %ld, xmllint %ld; "
      "memory compactions meanwhile (whole system): %ld\n",
      cpu.system, lintCpu.system, cpu.faults, lintCpu.faults, stalls);
  std::printf("  of which (the fastest run): dialog and read %.3f s, convert and write %.3f s, close and free %.3f s\n",
              shown - start, done - shown, start + seconds - done);

  // The converted file, kept for comparing the output of two builds.
  if (argc > 3) std::filesystem::copy_file(file, argv[3], std::filesystem::copy_options::overwrite_existing);

  // Where the time goes: the same steps without the dialog, on this thread.
  Generate(file, items);
  double t0 = bench::Now();
  CReadXml reader(0);
  reader.ReadFileSax(win::ToWindowsPath(file).c_str(), false);
  CNodeOb* tree = reader.GetObTree();
  reader.m_pObTree = nullptr;
  double t1 = bench::Now();
  CCriterionConvert conv(tree, "LANDOR", "TERRAK");
  conv.m_nPauseMs = 0;
  conv.Run();
  double t2 = bench::Now();
  CWriteXml(tree, "").WriteFile(win::ToWindowsPath(folder + "/steps.dlv").c_str(), 0);
  double t3 = bench::Now();
  delete tree;
  double t4 = bench::Now();
  std::printf("steps: read %.3f s, convert %.3f s, write %.3f s, free %.3f s\n", t1 - t0, t2 - t1, t3 - t2, t4 - t3);
  std::filesystem::remove_all(folder);
  return 0;
}
