// A delivery of 1,000 meeting records, each with an original file of about
// 200 KB, read back into a new construction with the whole-folder import,
// against "cp -r" of the delivery; then the data version conversion 0 -> 6
// of a tree of the same size whose other documents (1,000 items with their
// files) still use the flat layout, printed without a goal.
//
//   docdelivery_import_bench [records [import]]   ("import": the import only)
#include <afxwin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FileConvert.h"
#include "InXml.h"
#include "NodeOb.h"
#include "WriteXml.h"
#include "win/pathmap.h"

namespace {

using Clock = std::chrono::steady_clock;
// Elapsed time comes from the steady clock, so a change of the system time during a round cannot
// distort a result.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp("DocDeliveryImportBench") {}
};
// MFC expects one global application object, constructed before main calls AfxWinInit.
CBenchApp theApp;

CString Win(const std::string& path) { return CString(win::ToWindowsPath(path).c_str()); }

// The importer of a module whose delivery holds meeting records only.
class CBenchInXml : public CInXml {
 public:
  CBenchInXml(int nConNum, CString strDataPath) : CInXml(nConNum, "MEKAN16", strDataPath) {}
  // The returned node is handed over to the caller; ImportStart hangs it under the new tree's
  // root.
  CNodeOb* GetManageInfo() override {
    CNodeOb* pInfo = new CNodeOb(CString("manage_info"), nullptr);
    pInfo->AddChild("criterion", "MEKAN16");
    pInfo->AddChild("dlv_version", "6");
    return pInfo;
  }
  // The container node is created only once the meeting records have been read, so a null from
  // GetMeetData is passed on with nothing to free. ImportStart turns that null into its failure
  // result 0.
  CNodeOb* GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) override {
    CNodeOb* pMeet = GetMeetData("meet", "打合せ簿オリジナルファイル名", pProc, lParam);
    if (!pMeet) return nullptr;
    CNodeOb* pData = new CNodeOb(CString("完成図書データ"), nullptr);
    pData->AddChild(pMeet);
    return pData;
  }
  int Init() override { return 1; }
  // Accepts any folder without looking into it and only remembers it as the source of the import.
  int ChkStructure(CString strFolder) override {
    m_strInFolder = strFolder;
    return 1;
  }
  int CreateDir() override { return MakeFolder(ConstructionFolder() + "\\MEET"); }
  // Builds the tree from the root down, then repairs it and writes it out. Without delivery data
  // it returns 0 before the write, leaving m_pNewTree with the management information only.
  int ImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam) override {
    m_strInFolder = strFolder;
    // A tree left by an earlier import is freed first, so calling this again on the same object
    // does not leak it.
    delete m_pNewTree;
    m_pNewTree = new CNodeOb(CString("dlvdata"), nullptr);
    m_pNewTree->AddChild(GetManageInfo());
    CNodeOb* pData = GetDeliveryData(pProc, lParam);
    if (!pData) return 0;
    m_pNewTree->AddChild(pData);
    // The repair is given the root, so the meeting records must already hang under it at this
    // point.
    RepairMeet(m_pNewTree, "meet", "打合せ簿情報");
    CString strTree;
    // The number is padded to five digits: construction 1 gives Dlv00001.dlv.
    strTree.Format("%s\\Dlv%05d.dlv", static_cast<LPCTSTR>(ConstructionFolder()), m_nConNum);
    return CWriteXml(m_pNewTree, CString()).WriteFile(strTree, 0);
  }
  int ImportPartData(CString, CString, CNodeOb*, CNodeList*, DLVPROGRESSPROC, long) override { return 0; }
};

class CBenchConvert : public CFileConvert {
 public:
  using CFileConvert::CFileConvert;
  // Converts the other documents only, then marks the data as version 6; the mark comes last,
  // after the data has its new form.
  void Convert5to6() override {
    ConvertOthrs16_5To6();
    SetDllDlvVersion(m_strModuleFile, "6");
  }
};

// The number goes into the record's name and its file name: 7 gives M0007.PDF. The files main
// writes to MEET/ORG follow the same pattern and must keep matching it.
std::string Record(int i) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "<打合せ簿情報><打合せ簿名称>協議 %04d</打合せ簿名称><打合せ簿種類>協議</打合せ簿種類>"
                "<発行日付>2026-04-01</発行日付><受理日付>2026-04-02</受理日付>"
                "<オリジナルファイル情報><打合せ簿オリジナルファイル名>M%04d.PDF</打合せ簿オリジナルファイル名>"
                "<オリジナルファイル日本語名>協議書</オリジナルファイル日本語名></オリジナルファイル情報></打合せ簿情報>\r\n",
                i, i);
  return buf;
}

// Changes one byte of the caller's block in place, so contents vary without building 200 KB anew
// for each file. With i = 27, byte 27 becomes 'b' (27 % 26 = 1). Earlier changes stay in the
// block, which must not be empty because its size is the divisor.
void WriteBlock(const std::string& path, std::string& block, int i) {
  block[static_cast<size_t>(i) % block.size()] = static_cast<char>('a' + i % 26);
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << block;
}

}  // namespace

int main(int argc, char** argv) {
  int records = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (!AfxWinInit()) return 1;
  std::string root = bench::MakeScratchRoot("docdelivery_import");
  if (root.empty()) return std::printf("no scratch folder\n"), 1;
  std::string dlv = root + "/dlv", data = root + "/data";
  std::filesystem::create_directories(dlv + "/MEET/ORG");
  std::filesystem::create_directories(data + "/documents");

  // The delivery: MEET.XML and one file of about 200 KB per record.
  {
    // The enclosing braces close the stream, so MEET.XML is completely written before the import
    // reads it.
    std::ofstream xml(dlv + "/MEET/MEET.XML", std::ios::binary);
    xml << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<meetdata>\r\n";
    for (int i = 1; i <= records; ++i) xml << Record(i);
    xml << "</meetdata>\r\n";
  }
  std::string block(200 * 1024, 'x');
  for (int i = 1; i <= records; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/M%04d.PDF", i);
    WriteBlock(dlv + "/MEET/ORG" + name, block, i);
  }
  std::printf("delivery: %d meeting records with one file each\n", records);

  // Best of five rounds each, taken in turn, so that neither side pays alone
  // for the write-back of what the other wrote.
  double cp = 1e9, import = 1e9;
  for (int round = 0; round < 5; ++round) {
    // Every round copies to a folder name of its own; cp -r into an existing folder would nest the
    // copy inside it instead.
    cp = std::min(cp, bench::Time({bench::Which("cp"), "-r", dlv, root + "/cpcopy" + std::to_string(round)}));
    // Rounds 0 to 4 import as constructions 1 to 5, so no round meets the output of an earlier
    // one. The importer is constructed before the clock starts.
    CBenchInXml in(1 + round, Win(data));
    Clock::time_point t = Clock::now();
    // The chain stops at the first step that returns 0, and the folder is made before the import
    // that fills it.
    int ok = in.Init() && in.ChkStructure(Win(dlv)) && in.CreateDir() && in.ImportStart(Win(dlv), nullptr, 0);
    import = std::min(import, Seconds(t));
    if (!ok) return std::printf("import failed\n"), 1;
  }
  bench::Ratio("whole-folder import", import, "cp -r", cp, 1.5);
  if (argc > 2 && std::string(argv[2]) == "import") {
    std::filesystem::remove_all(root);
    return 0;
  }

  // Data version 0 -> 6: the imported tree with 1,000 flat other documents,
  // each with its file in OTHRS\nnnnn.
  std::string tree = data + "/documents/Dlv00009/Dlv00009.dlv";
  {
    // Number 9 lies outside the constructions 1 to 5 that the import rounds used, so their folders
    // are not mixed with this tree.
    std::filesystem::create_directories(data + "/documents/Dlv00009/OTHRS");
    std::ofstream out(tree, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata><manage_info><dlv_version>0</dlv_version>"
           "</manage_info><完成図書データ><打合せ簿 data_name=\"meet\">\r\n";
    for (int i = 1; i <= records; ++i) out << Record(i);
    out << "</打合せ簿><その他資料 data_name=\"othrs\">\r\n";
    const char* kinds[] = {"工事履行報告書", "段階確認書", "材料確認書", ""};
    // Items count from 0 and take the four subfolder names in turn: item 3 gets the empty one,
    // item 4 the first again. The files are all called O.PDF and are told apart by their folder,
    // 00000, 00001 and so on.
    for (int i = 0; i < records; ++i) {
      char folder[16];
      std::snprintf(folder, sizeof folder, "%05d", i);
      std::filesystem::create_directories(data + "/documents/Dlv00009/OTHRS/" + folder);
      WriteBlock(data + "/documents/Dlv00009/OTHRS/" + folder + "/O.PDF", block, i);
      out << "<その他資料情報 folder_name=\"" << folder << "\"><資料名>資料</資料名><その他サブフォルダ日本語名>"
          << kinds[i % 4] << "</その他サブフォルダ日本語名><オリジナルファイル情報><オリジナルファイル名>O.PDF"
          << "</オリジナルファイル名><file_path>documents\\Dlv00009\\OTHRS\\" << folder
          << "\\O.PDF</file_path></オリジナルファイル情報></その他資料情報>\r\n";
    }
    out << "</その他資料></完成図書データ></dlvdata>\r\n";
  }
  {
    // Loading the tree stays outside the timed part, which covers Convert alone.
    CNodeOb* pTree = LoadXmlFile(Win(tree));
    if (!pTree) return std::printf("tree not read\n"), 1;
    // The construction number must agree with the Dlv00009 folder and file name set up above.
    CBenchConvert conv(pTree, "docdelivery_import_bench", Win(data), 9, Win(tree));
    Clock::time_point t = Clock::now();
    conv.Convert();
    double convert = Seconds(t);
    std::printf("%-40s %8.3f s   (dlv_version now %d, no goal)\n", "data version 0 -> 6", convert, conv.GetDlvVersion());
    delete pTree;
  }
  std::filesystem::remove_all(root);
  return 0;
}
