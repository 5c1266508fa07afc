// A standard module for the delivery tests, built from the module kit. What
// it delivers comes from a manifest folder (the kit's manifest writer), its
// code and answers from the environment:
//
//   NXTEST_MODULE_CODE     the standard code it reports (GetCriterion); its
//                          DTDs are the program folder's "DTDFiles/<code>"
//   NXTEST_MODULE_DIR      the manifest folder
//   NXTEST_MODULE_CHECK    the unfilled-input flag it reports (-1 when unset)
//   NXTEST_MODULE_LOG      a file that records the input entries called
//
// As for every module, an output job needs the construction's data tree: a
// construction without one has no document data. Variant 1 has no input
// side; variant 2 reports its code with "_OTHER" appended. The window
// entries are left out: the delivery library never calls them.
#include <afxwin.h>
#include <afxcoll.h>

#include <win/pathmap.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "InXml.h"
#include "ManifestWriter.h"
#include "ModuleKit.h"

#ifndef MODULE_VARIANT
#define MODULE_VARIANT 0
#endif

namespace {

std::string Env(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

void Log(const std::string& line) {
  std::string path = Env("NXTEST_MODULE_LOG");
  if (!path.empty()) std::ofstream(path, std::ios::app) << line << "\n";
}

// Made for each output job: the job sees the environment as the test left it.
modkit::OutJobWriter* NewWriter(CNodeOb*, const CString&, long, CNodeOb*) {
  std::string check = Env("NXTEST_MODULE_CHECK");
  return new modkit::ManifestWriter(Env("NXTEST_MODULE_DIR"),
                                    win::ProgramFolder() + "/DTDFiles/" + Env("NXTEST_MODULE_CODE"),
                                    check.empty() ? -1 : atoi(check.c_str()));
}

// The input side reads nothing: it records its calls and reports progress
// as a module does, and stops when the progress asks it to.
class CTestInXml : public CInXml {
 public:
  CTestInXml(int nConNum, CString strFolder) : CInXml(nConNum, Env("NXTEST_MODULE_CODE").c_str(), strFolder) {}
  ~CTestInXml() override { Log("exit"); }
  CNodeOb* GetManageInfo() override { return nullptr; }
  CNodeOb* GetDeliveryData(DLVPROGRESSPROC, long) override { return nullptr; }
  int Init() override {
    Log("init " + std::to_string(m_nConNum));
    return 1;
  }
  int ChkStructure(CString strFolder) override {
    Log(std::string("check ") + static_cast<LPCTSTR>(strFolder));
    m_strInFolder = strFolder;
    return 1;
  }
  int CreateDir() override {
    Log("mkdir");
    return MakeFolder(ConstructionFolder()) ? 1 : 0;
  }
  int ImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam) override {
    Log(std::string("import ") + static_cast<LPCTSTR>(strFolder));
    if (pProc) {
      pProc(lParam, "完成図書", "", 0, 0, 0);
      pProc(lParam, "", "", 0, 2, 0);
      if (pProc(lParam, "", "", 1, 2, 0) == -1) return 0;
      pProc(lParam, "", "", 2, 2, 0);
    }
    return 1;
  }
  int ImportPartData(CString, CString, CNodeOb*, CNodeList*, DLVPROGRESSPROC, long) override { return 0; }
};

int g_anchor;
[[maybe_unused]] modkit::ModuleJobs g_jobs;

// No file prefix: the kit keeps no prepared output job between jobs, so
// every job reads the manifest and the environment afresh.
const modkit::ModuleDesc g_desc = {
    "",
    "",
    "NxTestModule.dll",
    "5",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    0,
    NewWriter,
    modkit::ManifestWriter::EmptyCheckTree,
    modkit::NewImporter<CTestInXml>,
    &g_anchor,
};

}  // namespace

MODULE_KIT_EXPORT CString GetCriterion() {
  return CString(Env("NXTEST_MODULE_CODE").c_str()) + (MODULE_VARIANT == 2 ? "_OTHER" : "");
}

// As the electrical module of 2005 answers: its documents are delivered in
// the 2004 electrical layout (standard number 9); every other code in its
// construction's own.
MODULE_KIT_EXPORT int DLLDeliveryStandard() { return Env("NXTEST_MODULE_CODE") == "AGRINVOLTRA17" ? 9 : -1; }

MODULE_ENTRY(DLLInitOutXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLExitOutXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLGetNameAry, g_desc, g_jobs)
MODULE_ENTRY(DLLGetPathAry, g_desc, g_jobs)
MODULE_ENTRY(DLLGetSizeAry, g_desc, g_jobs)
MODULE_ENTRY(DLLCreateXML, g_desc, g_jobs)
MODULE_ENTRY(DLLCreateDTD, g_desc, g_jobs)
MODULE_ENTRY(DLLGetUnInpChkFlg, g_desc, g_jobs)
MODULE_ENTRY(DLLSubFolderName, g_desc, g_jobs)
#if MODULE_VARIANT != 1
MODULE_ENTRY(DLLInitInXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLExitInXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLChkStructure, g_desc, g_jobs)
MODULE_ENTRY(DLLCreateDir, g_desc, g_jobs)
MODULE_ENTRY(DLLImportStart, g_desc, g_jobs)
MODULE_ENTRY(DLLDeleteData, g_desc, g_jobs)
#endif
