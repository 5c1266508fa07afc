// A construction's data tree of 20,000 items over every binder (about
// 30 MB) and 1,000 files of about 200 KB: times the document's open (with
// and without the day's backup), Save and adding the files as meeting
// records, against xmllint, zip and mkdir + cp on the same data. Prints each
// time and its ratio to the goal, and where the time of adding the files
// goes.
//
//   doctree_bench [items] [work folder] [all|add]
//
// "add" times only the adding of the files (the tree is still made and
// opened for it).
#include <afxwin.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BaseDoc.h"
#include "BenchSupport.h"
#include "MainFrameBase.h"
#ifdef DOCTREE_WITH_LGC
#include "ReadLgcFile.h"
#include "lgc_fixture.h"
#endif
#include "NodeOb.h"
#include "win/pathmap.h"


namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

const char* const kJp[] = {"発注図面", "打合せ簿", "施工計画書", "完成図面", "その他資料"};
const char* const kData[] = {"drawings", "meet", "plan", "drawingf", "othrs"};
const int kBinders = 5;

// The document of a newer standard's module.
class CTreeBenchDoc : public CBaseDoc {
 public:
  CTreeBenchDoc(const CString& strDataPath, int nConNum) {
    m_strDataPath = strDataPath;
    m_pCtrlData = LoadXmlFile(strDataPath + "\\ctrl.xml");
    m_nConNum = nConNum;
    for (int i = 0; i < kBinders; ++i) {
      m_jp[i] = const_cast<char*>(kJp[i]);
      m_data[i] = const_cast<char*>(kData[i]);
    }
    m_jp[kBinders] = m_data[kBinders] = nullptr;
  }
  CString Criterion() override { return "MEKAN16"; }
  char** GetDataName() override { return m_data; }
  char** GetDataNameJp() override { return m_jp; }
  int GetDataCnt() override { return kBinders; }

 private:
  char* m_jp[kBinders + 1];
  char* m_data[kBinders + 1];
};

class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp("DocTreeBench") {}
};
CBenchApp theApp;

// Runs a tool found in /usr/bin or /bin, its output to /dev/null; seconds, or
// -1 when it is missing or failed.
double TimeProgram(std::vector<std::string> args) {
  args[0] = bench::Which(args[0].c_str());
  return args[0].empty() ? -1 : bench::Time(args);
}

// The tree file: `items` items spread over the five binders, each title or
// drawing with a dozen fields, in Shift_JIS.
void Generate(const std::string& path, int items) {
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata>\r\n<manage_info>\r\n"
      << "<criterion>MEKAN16</criterion>\r\n<check_flg>1</check_flg>\r\n"
      << "<dll_version>6, 5, 0, 0</dll_version>\r\n<dlv_version>3</dlv_version>\r\n</manage_info>\r\n"
      << "<完成図書データ>\r\n";
  char line[512];
  for (int b = 0; b < kBinders; ++b) {
    out << "<" << kJp[b] << " data_name=\"" << kData[b] << "\" item_type=\"binder\" DTD_version=\"03\">\r\n";
    int from = items * b / kBinders, to = items * (b + 1) / kBinders;
    for (int i = from; i < to; ++i) {
      std::snprintf(line, sizeof line, "<%s情報 item_type=\"hyoudai\" no=\"%d\">\r\n", kData[b], i + 1);
      out << line;
      std::snprintf(line, sizeof line,
                    "\t<名称>工事書類 No.%d 道路改良工事（その%d）に関する打合せ &amp; 確認</名称>\r\n"
                    "\t<作成者>受注者</作成者>\r\n\t<提出先>発注者</提出先>\r\n\t<発行日付>2026-12-%02d</発行日付>\r\n"
                    "\t<受理日付>2026-12-%02d</受理日付>\r\n\t<完了日付>2026-12-%02d</完了日付>\r\n",
                    i + 1, i % 9 + 1, i % 28 + 1, i % 28 + 1, i % 28 + 1);
      out << line;
      out << "\t<内容>掘削工の施工方法について協議し、土留め工の仮設計画を変更することで合意した。"
             "作業時間帯は午前八時から午後五時までとし、騒音振動の測定結果は週ごとに報告する。"
             "近隣住民への説明会は着工前に実施する。</内容>\r\n"
             "\t<備考>変更の範囲は図面に示すとおり。関係書類は別途提出する。</備考>\r\n"
             "\t<経緯>前回の協議で保留とした事項について、現地の状況を確認したうえで再度協議した。"
             "仮設道路の幅員と排水計画の見直しを含む。</経緯>\r\n"
             "\t<関係者>発注者監督職員、受注者現場代理人、主任技術者、設計コンサルタント担当者</関係者>\r\n";
      for (int f = 0; f < 3; ++f) {
        std::snprintf(line, sizeof line,
                      "\t<file item_type=\"file\"><オリジナルファイル名>ORG%05d_%d.PDF</オリジナルファイル名>"
                      "<file_path>documents\\Dlv00001\\%s\\ORG%05d_%d.PDF</file_path>"
                      "<オリジナルファイル日本語名>打合せ資料%d-%d.pdf</オリジナルファイル日本語名></file>\r\n",
                      i + 1, f, kData[b], i + 1, f, i + 1, f);
        out << line;
      }
      std::snprintf(line, sizeof line, "</%s情報>\r\n", kData[b]);
      out << line;
    }
    out << "</" << kJp[b] << ">\r\n";
  }
  out << "</完成図書データ>\r\n</dlvdata>\r\n";
}

// Processor seconds (user and system) of this process, or of the children
// waited for so far.
double Cpu(int who) {
  struct rusage ru;
  getrusage(who, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

void Ratio(const char* what, double ours, double theirs, double goal) {
  double r = theirs > 0 ? ours / theirs : 0;
  std::printf("%-44s %8.3f s  vs %8.3f s  ratio %5.2f  (goal <= %.1f x) %s\n", what, ours, theirs, r, goal,
              theirs <= 0 ? "n/a" : r <= goal ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int items = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::string folder = argc > 2 ? argv[2] : "/tmp/doctree_bench";
  const bool bOnlyAdd = argc > 3 && std::string(argv[3]) == "add";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!AfxWinInit()) return 1;
  // The document saves only under a document frame.
  CFrameWnd* pFrame = new CMainFrameBase;
  pFrame->Create(nullptr, "doctree");
  theApp.m_pMainWnd = pFrame;

  // The module's control definitions, as far as naming meeting records needs.
  std::ofstream(folder + "/ctrl.xml", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ctrl_info><data data_name=\"meet\">"
         "<control name=\"meet_name\"><input_correct type=\"0\"/><input_limit size=\"127\"/></control>"
         "</data></ctrl_info>\r\n";
  const std::string file = folder + "/Dlv00001.dlv";
  Generate(file, items);
  std::printf("file: %s, %d items, %.1f MB\n", file.c_str(), items, std::filesystem::file_size(file) / 1048576.0);
  CString strData = win::ToWindowsPath(folder).c_str();
  CString strFile = win::ToWindowsPath(file).c_str();

  if (!bOnlyAdd) {
    // Outside references on the same file.
    double lint = TimeProgram({"xmllint", "--noout", file});
    double zip = TimeProgram({"zip", "-q", folder + "/ref.zip", file});
    double lintEncode = TimeProgram({"xmllint", "--encode", "Shift_JIS", "--output", folder + "/ref.xml", file});
    std::printf("xmllint --noout %.3f s, zip -q %.3f s, xmllint --encode Shift_JIS --output %.3f s\n", lint, zip,
                lintEncode);
    std::filesystem::remove(folder + "/ref.zip");
    std::filesystem::remove(folder + "/ref.xml");

    // The day's first open makes the day's backup; the next one finds it.
    double firstOpen, open, save;
    {
      CTreeBenchDoc doc(strData, 1);
      Clock::time_point t = Clock::now();
      if (!doc.OnOpenDocument(strFile)) return std::printf("open failed\n"), 1;
      firstOpen = Seconds(t);
    }
    {
      CTreeBenchDoc doc(strData, 1);
      Clock::time_point t = Clock::now();
      if (!doc.OnOpenDocument(strFile)) return std::printf("open failed\n"), 1;
      open = Seconds(t);
      t = Clock::now();
      doc.OnFileSave();
      save = Seconds(t);
    }
    Ratio("open, today's backup present", open, lint, 2);
    Ratio("day's first open (backup + read)", firstOpen, zip + lint, 2);
    Ratio("Save", save, lintEncode, 1);
  }

  // 1,000 files of about 200 KB added as meeting records, against mkdir of
  // a folder per record and cp.
  const int kFiles = 1000;
  std::string src = folder + "/src";
  std::filesystem::create_directories(src);
  std::string block(200 * 1024, 'x');
  for (int i = 0; i < kFiles; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/meet%04d.pdf", i + 1);
    block[i % block.size()] = static_cast<char>('a' + i % 26);
    std::ofstream(src + name, std::ios::binary) << "%PDF-1.4\n" << block;
  }
  std::vector<std::string> cp = {"cp"};
  for (int i = 0; i < kFiles; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/meet%04d.pdf", i + 1);
    cp.push_back(src + name);
  }
  cp.push_back("");
  CStringArray paths;
  for (int i = 1; i < static_cast<int>(cp.size()) - 1; ++i) paths.Add(win::ToWindowsPath(cp[i]).c_str());
  // Best of three of each, into empty folders: a loaded machine varies a
  // lot from one run to the next.
  const int kRounds = 3;
  double cpTime = -1, add = -1, cpCpu = -1, addCpu = -1;
  int nAdded = 0;
  // The previous round's records are deleted before each round, and a file
  // system may pass over the inodes of files deleted moments before when it
  // makes new ones (ext4 can, for some time after the deletion): the copy
  // and the adding take turns at coming right after the deletion, and cp's
  // copies are kept until the end.
  std::vector<std::string> cpDests;
  for (int r = 0; r < kRounds; ++r) {
    std::filesystem::remove_all(folder + "/documents/Dlv00001/MEET");
    auto copy = [&] {
      std::string dest = folder + "/cpdest" + std::to_string(r) + "/";
      std::filesystem::create_directories(dest);
      cp.back() = dest;
      // Each record gets a folder of its own, as the adding makes one per
      // title: the reference makes the same 1,000 folders with one mkdir.
      std::vector<std::string> mkdirs = {"mkdir"};
      for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d", i + 1);
        mkdirs.push_back(dest + name);
      }
      // Each timed copy starts with nothing left to write back from the step
      // before, which would otherwise land on whichever step comes next.
      sync();
      double children = Cpu(RUSAGE_CHILDREN);
      double t0 = TimeProgram(mkdirs);
      double t1 = t0 < 0 ? -1 : TimeProgram(cp);
      if (t1 >= 0) t1 += t0;
      children = Cpu(RUSAGE_CHILDREN) - children;
      if (t1 >= 0 && (cpTime < 0 || t1 < cpTime)) cpTime = t1;
      if (t1 >= 0 && (cpCpu < 0 || children < cpCpu)) cpCpu = children;
      cpDests.push_back(dest);
    };
    if (r % 2) copy();
    CTreeBenchDoc doc(strData, 1);
    if (!doc.OnOpenDocument(strFile)) return std::printf("open failed\n"), 1;
    CNodeOb* pMeet = doc.GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿");
    if (!pMeet) return std::printf("no meeting binder\n"), 1;
    CNodeList added;
    sync();
    double cpu = Cpu(RUSAGE_SELF);
    Clock::time_point t = Clock::now();
    doc.AddMeet16Hyodai(pMeet, &paths, "協議", nullptr, 0, &added, 0);
    double t2 = Seconds(t);
    cpu = Cpu(RUSAGE_SELF) - cpu;
    if (add < 0 || t2 < add) add = t2;
    if (addCpu < 0 || cpu < addCpu) addCpu = cpu;
    nAdded = static_cast<int>(added.GetCount());
    added.RemoveAll(0);  // the records belong to the tree
    if (r % 2 == 0) copy();
  }
  for (const std::string& dest : cpDests) std::filesystem::remove_all(dest);
  std::printf("meeting records added: %d of %d (best of %d rounds)\n", nAdded, kFiles, kRounds);
  Ratio("adding 1,000 files as meeting records", add, cpTime, 1.5);
  std::printf("  processor time: adding %.3f s, mkdir + cp %.3f s, ratio %.2f\n", addCpu, cpCpu,
              cpCpu > 0 ? addCpu / cpCpu : 0);

  // Where the adding's time goes, each part timed on its own: a folder per
  // record, the files' type names, the copies (as cp takes them) and the
  // rest (the records' items, names and checks).
  {
    std::string scratch = folder + "/folders";
    std::filesystem::create_directories(scratch);
    Clock::time_point t = Clock::now();
    for (int i = 0; i < kFiles; ++i) mkdir((scratch + "/" + std::to_string(i + 1)).c_str(), 0777);
    double folders = Seconds(t);
    std::filesystem::remove_all(scratch);
    CTreeBenchDoc doc(strData, 1);
    CString strType;
    t = Clock::now();
    for (int i = 0; i < paths.GetSize(); ++i) doc.GetOrgFileVersion(paths[i], strType);
    double types = Seconds(t);
    double rest = add - types - cpTime;
    std::printf("  of which: folders %.3f s (measured apart), file type names %.3f s, folders and copies (mkdir + cp)"
                " %.3f s, records and checks %.3f s\n",
                folders, types, cpTime, rest > 0 ? rest : 0.0);
  }

#ifdef DOCTREE_WITH_LGC
  if (!bOnlyAdd) {
    // An archive of the previous program with 5,000 meeting records, read into
    // a data tree (no goal: older archives are opened once, to convert them).
    {
      lgcfix::Options o;
      o.meetings = 5000;
      std::string lgc = folder + "/Lgc00001.lgc";
      std::ofstream(lgc, std::ios::binary) << lgcfix::Archive(o);
      CReadLgcFile reader(1);
      Clock::time_point t = Clock::now();
      int ok = reader.LoadLgcFile(win::ToWindowsPath(lgc).c_str());
      double read = Seconds(t);
      std::printf("opening a 5,000-record archive (.lgc, %lld bytes)  %.3f s%s\n",
                  static_cast<long long>(std::filesystem::file_size(lgc)), read, ok ? "" : "  (not read)");
    }
  }
#endif
  pFrame->DestroyWindow();
  std::filesystem::remove_all(folder);
  return 0;
}
