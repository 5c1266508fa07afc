// Naming with the five binder XML files and their file lists, and the data
// export of the meeting records.
#include <afxwin.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BaseDoc.h"
#include "BenchSupport.h"
#include "DeliveryTree.h"
#include "NamingFiles.h"
#include "NodeOb.h"
#include "OutXml.h"
#include "win/pathmap.h"

namespace dlvbench {
namespace {

// Gives the writer its tree and data folder and fixes its output to the meeting records. The tree
// stays with the caller, which deletes it, so nothing may be written through this object
// afterwards.
class CBenchOutXml : public COutXml {
 public:
  CBenchOutXml(CNodeOb* pTree, const CString& strData) {
    m_pTreeData = pTree;
    m_strDataFolder = strData;
  }
  CString GetDataFolder() override { return m_strDataFolder; }
  CString GetXmlChkFileName() override { return "terrak_xmlchk.cfg"; }
  CStringArray* GetOthrsTypeNames() override { return nullptr; }
  CStringArray* GetOthrsFilePrefixes() override { return nullptr; }
  CStringArray* GetOthrsFolderNames() override { return nullptr; }
  int CreateKindXml(CFile* pFile) override { return OutMeetXml_16(pFile); }
  // Writes nothing: in the export the DTD comes from CExportBenchDoc::ExportDtd, which copies a
  // file.
  int CreateKindDtd(CFile*, CString) override { return 0; }
  int GetKindPathAry(CStringArray* p) override {
    return GetHyoudaiFileDataAry(GetDataNode("meet"), p, nullptr, nullptr, "オリジナルファイル名", nullptr, 1);
  }
  // Node, tag and flag must stay the same as in GetKindPathAry, so that both lists describe the
  // same files.
  int GetKindNameAry(CStringArray* p) override {
    return GetHyoudaiFileDataAry(GetDataNode("meet"), nullptr, p, nullptr, "オリジナルファイル名", nullptr, 1);
  }
};

bool WriteFileBytes(const std::string& path, CMemFile& f);
std::string Linux(const CString& s);

// The module's document as the data export needs it: the XML written by
// the writer, the DTD copied from the standard's set.
class CExportBenchDoc : public CBaseDoc {
 public:
  // The export copies only files inside the construction's own folder.
  CExportBenchDoc(const CString& strDataPath, int nConNum) {
    m_strDataPath = strDataPath;
    m_nConNum = nConNum;
  }
  int ExportXml(CString, CString strFolder, COutXml* pOut, CString& strFileName) override {
    strFileName = "MEET.XML";
    // Grows by 1 MiB at a time, which keeps reallocations few while thousands of records are
    // written.
    CMemFile f(1 << 20);
    return pOut->CreateKindXml(&f) > 0 && WriteFileBytes(std::string(Linux(strFolder)) + "/" + "MEET.XML", f);
  }
  int ExportDtd(CString, CString strFolder, COutXml*, CString& strFileName) override {
    strFileName = "MEET03.DTD";
    // FALSE lets the copy replace a DTD that is already there.
    return CopyFile(Suite(win::ProgramFolder() + "/DTDFiles/TERRAK/MEET03.DTD"), strFolder + "\\" + strFileName, FALSE);
  }
};

std::string Linux(const CString& s) { return win::ToLinuxPath(static_cast<LPCTSTR>(s)); }

// Takes the buffer out of f, so the caller can't use the contents of f afterwards.
bool WriteFileBytes(const std::string& path, CMemFile& f) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  // Read before Detach, which leaves the memory file empty.
  ULONGLONG n = f.GetLength();
  BYTE* p = f.Detach();
  bool ok = std::fwrite(p, 1, static_cast<size_t>(n), out) == n;
  // CMemFile gets its memory from the malloc family, and after Detach it no longer frees it.
  free(p);
  // fclose stands first so that it runs even after a short write; an error while flushing also
  // counts as failure.
  return std::fclose(out) == 0 && ok;
}

// Returns -1 when xmllint is not found, which callers tell from a time by its sign.
double LintEncode(const std::string& in, const std::string& out) {
  std::string lint = bench::Which("xmllint");
  return lint.empty() ? -1 : bench::Time({lint, "--encode", "Shift_JIS", "--output", out, in});
}

}  // namespace

bool RunNamingAndXml(const Setup& s, const std::string& treeFile) {
  CNodeOb* pTree = LoadXmlFile(Suite(treeFile));
  if (!pTree) return std::printf("tree not read\n"), false;
  std::string xmlFolder = s.folder + "/xml";
  std::filesystem::create_directories(xmlFolder);
  CBenchOutXml w(pTree, Suite(s.dataFolder));
  double t = bench::Now();
  CNamingFiles naming(pTree);
  // Generate leaves the オリジナルファイル名 elements empty, so naming has to come before the XML files and
  // the lists that read this tag.
  naming.NamingMeet(CString("オリジナルファイル名"));
  naming.NamingPlan(CString("オリジナルファイル名"));
  CNodeOb* pOthrs = w.GetDataNode("othrs");
  w.DeleteSubNoData(pOthrs);
  COutXml::SetSubFolderName(pOthrs);
  COutXml::NamingOthrsOrg(pOthrs);
  // The lambdas capture nothing and so convert to plain function pointers. The same table later
  // names the files for the xmllint reference.
  struct Out {
    const char* name;
    int (*write)(CBenchOutXml&, CFile*);
  } outs[] = {
      {"DRAWINGS.XML", [](CBenchOutXml& x, CFile* f) { return x.OutDrawingsXml_16(f, 1); }},
      {"MEET.XML", [](CBenchOutXml& x, CFile* f) { return x.OutMeetXml_16(f); }},
      {"PLAN.XML", [](CBenchOutXml& x, CFile* f) { return x.OutPlanXml_16(f); }},
      {"DRAWINGF.XML", [](CBenchOutXml& x, CFile* f) { return x.OutDrawingfXml_16(f, 1); }},
      {"OTHRS.XML", [](CBenchOutXml& x, CFile* f) { return x.OutOthrsXml_16(f); }},
  };
  bool ok = true;
  for (Out& o : outs) {
    CMemFile f;
    // ok stands last, so after one failure the remaining files are still written and the failure
    // is kept.
    ok = o.write(w, &f) > 0 && WriteFileBytes(xmlFolder + "/" + o.name, f) && ok;
  }
  CStringArray paths, names;
  CDWordArray sizes;
  size_t entries = 0;
  w.GetDrawingFileDataAry(w.GetDataNode("drawings"), &paths, &names, &sizes, "図面ファイル名", 0, nullptr);
  // The same three arrays serve all five calls, so the size is added before the next call changes
  // them.
  entries += paths.GetSize();
  w.GetHyoudaiFileDataAry(w.GetDataNode("meet"), &paths, &names, &sizes, "オリジナルファイル名", nullptr, 1);
  entries += paths.GetSize();
  w.GetHyoudaiFileDataAry(w.GetDataNode("plan"), &paths, &names, &sizes, "オリジナルファイル名", nullptr, 1);
  entries += paths.GetSize();
  w.GetDrawingFileDataAry(w.GetDataNode("drawingf"), &paths, &names, &sizes, "図面ファイル名", 0, nullptr);
  entries += paths.GetSize();
  w.GetOthrsFileDataAry(pOthrs, &paths, &names, &sizes, nullptr);
  entries += paths.GetSize();
  // Stopped before the tree is deleted and the reference runs, so neither counts as ours.
  double ours = bench::Now() - t;
  delete pTree;
  if (!ok) return std::printf("an XML file was not written\n"), false;
  double ref = 0;
  for (Out& o : outs) {
    // The five runs overwrite one output file; only their time is used.
    double r = LintEncode(xmlFolder + "/" + o.name, xmlFolder + "/ref.xml");
    if (r < 0) return std::printf("xmllint missing\n"), false;
    ref += r;
  }
  std::printf("file list entries: %zu\n", entries);
  Ratio("naming + five binder XMLs + file lists", ours, "xmllint --encode of the five", ref, 1.5);
  return true;
}

namespace {
// Shared with ExportProgress, which runs inside DataExportCom. g_exportStart must be set just
// before that call, or the XML and DTD time is measured from an older round.
double g_exportStart, g_afterDtd;
// Processor seconds (user and system) of this process or of its waited-for
// children.
double Cpu(int who) {
  struct rusage u;
  getrusage(who, &u);
  // Seconds and microseconds are summed apart: 1 s + 2 s and 250,000 + 250,000 microseconds give
  // 3.5.
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
// Notes when the XML and DTD steps are done (position 70).
int ExportProgress(long, CString, CString, int pos, int, int) {
  if (pos == 70) g_afterDtd = bench::Now() - g_exportStart;
  return 1;
}
}  // namespace

bool RunDataExport(const Setup& s, const std::string& treeFile) {
  CNodeOb* pTree = LoadXmlFile(Suite(treeFile));
  if (!pTree) return std::printf("tree not read\n"), false;
  // The naming object lives for this statement only; its result stays in the tree, which the
  // export reads.
  CNamingFiles(pTree).NamingMeet(CString("オリジナルファイル名"));
  CBenchOutXml w(pTree, Suite(s.dataFolder));
  CExportBenchDoc doc(Suite(s.dataFolder), 1);
  std::string cp = bench::Which("cp");
  // Best of three, ours and the reference taking turns on a busy machine.
  double ours = -1, ref = -1, xmlPart = 0, oursCpu = -1, refCpu = -1;
  int copied = 0;
  // DOCDELIVERY_BENCH_EXPORT_ROUNDS: more rounds, for a profiler to sample.
  const char* pszRounds = std::getenv("DOCDELIVERY_BENCH_EXPORT_ROUNDS");
  // Unset, zero, negative or non-numeric values give 3 rounds.
  const int rounds = pszRounds && std::atoi(pszRounds) > 0 ? std::atoi(pszRounds) : 3;
  for (int round = 0; round < rounds; ++round) {
    // Each round gets its own folder, so no round has to replace the files of the one before.
    std::string dest = s.folder + "/export" + std::to_string(round);
    std::filesystem::create_directories(dest);
    double cpu = Cpu(RUSAGE_SELF);
    g_exportStart = bench::Now();
    copied = doc.DataExportCom("meet", Suite(dest), &w, ExportProgress, 0);
    double took = bench::Now() - g_exportStart;
    cpu = Cpu(RUSAGE_SELF) - cpu;
    if (ours < 0 || took < ours) {
      ours = took;
      // Taken from the fastest round, so that it is a part of the time printed beside it.
      xmlPart = g_afterDtd;
    }
    // Chosen apart from the elapsed time, so the two best values may come from different rounds.
    if (oursCpu < 0 || cpu < oursCpu) oursCpu = cpu;
    // cp runs as a child process, and the counter adds up all children waited for so far, so only
    // the difference belongs to this run.
    double cpuRef = Cpu(RUSAGE_CHILDREN);
    double r = cp.empty() ? -1
                          : bench::Time({cp, "-r", s.dataFolder + "/documents/Dlv00001/files",
                                         s.folder + "/cp_r" + std::to_string(round)});
    cpuRef = Cpu(RUSAGE_CHILDREN) - cpuRef;
    if (r >= 0 && (ref < 0 || r < ref)) ref = r;
    if (r >= 0 && (refCpu < 0 || cpuRef < refCpu)) refCpu = cpuRef;
    // With 1000 files a round leaves about 400 MB, half from the export and half from cp, which
    // adds up over many rounds.
    if (rounds > 3) {
      std::filesystem::remove_all(dest);
      std::filesystem::remove_all(s.folder + "/cp_r" + std::to_string(round));
    }
  }
  delete pTree;
  // DOCDELIVERY_BENCH_SAVE_XML=<file>: the exported XML is kept there, for
  // comparing the output of two builds.
  if (const char* pszSave = std::getenv("DOCDELIVERY_BENCH_SAVE_XML"))
    std::filesystem::copy_file(s.folder + "/export0/MEET.XML", pszSave,
                               std::filesystem::copy_options::overwrite_existing);
  std::printf("meeting record files exported: %d (XML and DTD written in %.3f s of it)\n", copied, xmlPart);
  Ratio("data export of the meeting records", ours, "cp -r of the files", ref, 1.5);
  // Skips the line when cp did not run and keeps the ratio from dividing by zero.
  if (refCpu > 0)
    std::printf("processor time (best of the rounds): %.3f s against cp -r %.3f s, ratio %.2f\n", oursCpu, refCpu,
                oursCpu / refCpu);
  // Judged by the last round: true only when the export reports one copied file for each generated
  // one.
  return copied == s.files;
}

}  // namespace dlvbench
