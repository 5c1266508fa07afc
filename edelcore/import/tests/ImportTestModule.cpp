/*
 * Implements a test importer on top of CInXml, the C entry points that drive one instance of it,
 * and the file, XML and tree helpers the tests share. An import builds a tree rooted at dlvdata
 * from a manage_info node and six binders, runs the Repair steps over it and writes it to the path
 * TreePath gives. The entry points share a job pointer and a data folder string, so
 * SetEntryDataFolder has to come before DLLInitInXmlData, and that before the other job calls.
 * ImportTest gives each test its own temporary folder with data and dlv side by side in it.
 */
#include "ImportTestModule.h"

#include <ReadXml.h>
#include <WriteXml.h>
#include <win/pathmap.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class CImportTestApp : public CWinApp {
 public:
  CImportTestApp() : CWinApp("ImportTest") {}
};
// Built during static initialisation, so the application object exists before SetUp calls
// AfxWinInit.
CImportTestApp theApp;

}  // namespace

// ---- The test standard's importer ----------------------------------------

CNodeOb* CTestInXml::GetManageInfo() {
  CNodeOb* pInfo = new CNodeOb(CString("manage_info"), nullptr);
  pInfo->AddChild("criterion", static_cast<LPCTSTR>(m_strCriterion));
  pInfo->AddChild("dlv_version", "5");
  return pInfo;
}

// Returns a new tree for the caller to own, or nullptr as soon as one binder comes back null, as
// GetMeetData does when the callback stops it. Each binder is attached before the next is read, so
// the stop path has one root to delete.
CNodeOb* CTestInXml::GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pData = new CNodeOb(CString("完成図書データ"), nullptr);
  // All slots are declared before the first goto, because C++ forbids a jump past an initialised
  // declaration into its scope.
  CNodeOb* binders[] = {GetDrawingsData("drawings", pProc, lParam), nullptr, nullptr, nullptr, nullptr, nullptr};
  if (!binders[0]) goto stop;
  pData->AddChild(binders[0]);
  if (!(binders[1] = GetSpecData("spec", pProc, lParam))) goto stop;
  pData->AddChild(binders[1]);
  if (!(binders[2] = GetMeetData("meet", "打合せ簿オリジナルファイル名", pProc, lParam))) goto stop;
  pData->AddChild(binders[2]);
  if (!(binders[3] = GetPlanData("plan", "施工計画書オリジナルファイル名", pProc, lParam))) goto stop;
  pData->AddChild(binders[3]);
  if (!(binders[4] = GetDrawingfData("drawingf", pProc, lParam))) goto stop;
  pData->AddChild(binders[4]);
  if (!(binders[5] = GetOthrsData("othrs", "オリジナルファイル名", pProc, lParam))) goto stop;
  pData->AddChild(binders[5]);
  return pData;
stop:
  delete pData;
  return nullptr;
}

// Tests only that the path exists. It also stores the folder, which the binder getters need when a
// test calls them without ImportStart.
int CTestInXml::ChkStructure(CString strFolder) {
  m_strInFolder = strFolder;
  return GetFileAttributes(strFolder) != INVALID_FILE_ATTRIBUTES;
}

// The construction folder comes first because the binder folders lie in it. The &= keeps going
// after a failure, so the remaining folders are still tried.
int CTestInXml::CreateDir() {
  CString strCon = ConstructionFolder();
  int ok = MakeFolder(strCon);
  for (const char* name : {"DRAWINGS", "SPEC", "MEET", "PLAN", "DRAWINGF", "OTHRS"}) ok &= MakeFolder(strCon + "\\" + name);
  return ok;
}

CString CTestInXml::TreePath() const {
  CString s;
  s.Format("%s\\Dlv%05d.dlv", static_cast<LPCTSTR>(ConstructionFolder()), m_nConNum);
  return s;
}

// Returns 0 when a binder getter stops or the tree file cannot be written. After a stop m_pNewTree
// holds manage_info alone.
int CTestInXml::ImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam) {
  m_strInFolder = strFolder;
  delete m_pNewTree;
  m_pNewTree = new CNodeOb(CString("dlvdata"), nullptr);
  m_pNewTree->AddChild(GetManageInfo());
  CNodeOb* pData = GetDeliveryData(pProc, lParam);
  if (!pData) return 0;
  m_pNewTree->AddChild(pData);
  RepairDrawings(m_pNewTree, "drawings", "図面情報");
  RepairSpec(m_pNewTree, "spec", "図面情報");
  RepairMeet(m_pNewTree, "meet", "打合せ簿情報");
  RepairPlan(m_pNewTree, "plan", "施工計画書情報");
  RepairDrawingf(m_pNewTree, "drawingf", "図面情報");
  RepairOthrs(m_pNewTree, "othrs", "その他資料情報");
  if (!CWriteXml(m_pNewTree, CString()).WriteFile(TreePath(), 0)) return 0;
  RememberFile(TreePath());
  return 1;
}

// ---- Entry points of the input job --------------------------------------------

namespace {
// The one current job. While it is null the entry points below answer 0.
CTestInXml* g_pIn = nullptr;
CString g_strEntryData;
}  // namespace

void SetEntryDataFolder(const CString& strDataPath) { g_strEntryData = strDataPath; }

// Replaces a job left from an earlier call. The object is kept even when Init answers 0.
extern "C" int DLLInitInXmlData(long lConNum) {
  delete g_pIn;
  g_pIn = new CTestInXml(static_cast<int>(lConNum), "TERRAK", g_strEntryData);
  return g_pIn->Init();
}

extern "C" void DLLExitInXmlData() {
  delete g_pIn;
  g_pIn = nullptr;
}

extern "C" int DLLChkStructure(CString strFolder) { return g_pIn ? g_pIn->ChkStructure(strFolder) : 0; }
extern "C" int DLLCreateDir() { return g_pIn ? g_pIn->CreateDir() : 0; }
extern "C" int DLLImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam) {
  return g_pIn ? g_pIn->ImportStart(strFolder, pProc, lParam) : 0;
}
extern "C" int DLLDeleteData() { return g_pIn ? g_pIn->DeleteData() : 0; }

// ---- Progress and files ---------------------------------------------------------

int RecordProgress(long lParam, CString strTitle, CString strText, int nDone, int nTotal, int nResult) {
  ProgressLog* log = reinterpret_cast<ProgressLog*>(lParam);
  log->calls.push_back({std::string(strTitle), std::string(strText), nDone, nTotal, nResult});
  return log->stopAt && static_cast<int>(log->calls.size()) == log->stopAt ? -1 : 0;
}

void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file and an empty one both give an empty string; only Exists tells them apart.
std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// symlink_status does not follow links, so a dangling link counts as existing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

CString Suite(const std::string& path) { return CString(win::ToWindowsPath(path).c_str()); }

std::string Xml(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + body; }

// The lookup path has to begin with the node's own name, so that is put in front of pszPath.
std::string TextAt(CNodeOb* pNode, const char* pszPath) {
  if (!pNode) return std::string();
  CString strPath = pNode->EleName() + "\\" + pszPath, s;
  pNode->GetChildByPathText(strPath, s);
  return std::string(s);
}

std::string AttOf(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return std::string(s);
}

std::vector<CNodeOb*> Kids(CNodeOb* p, const char* name) {
  std::vector<CNodeOb*> out;
  for (int i = 0; p && i < p->GetChildCnt(); ++i)
    if (p->GetChild(i)->EleName() == name) out.push_back(p->GetChild(i));
  return out;
}

std::unique_ptr<CNodeOb> Tree(const std::string& dir, const std::string& body) {
  Put(dir + "/tree.xml", Xml(body));
  CReadXml reader(0);
  // EXPECT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_EQ(1, reader.ReadFileSax(Suite(dir + "/tree.xml"), false));
  return std::unique_ptr<CNodeOb>(reader.GetObTree());
}

int Sh(const std::string& command) { return std::system(command.c_str()); }

void ImportTest::SetUp() {
  ASSERT_TRUE(AfxWinInit());
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  std::string tmpl = std::string(run && *run ? run : "/tmp") + "/dlvimport.XXXXXX";
  // mkdtemp replaces the X's in place, so tmpl holds the real folder name from here on.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  data_ = tmpl + "/data";
  dlv_ = tmpl + "/dlv";
  fs::create_directories(data_ + "/documents");
  fs::create_directories(dlv_);
}

void ImportTest::TearDown() {
  std::error_code ec;
  fs::remove_all(fs::path(data_).parent_path(), ec);
}

std::string ImportTest::Con(int no) const {
  char buf[32];
  snprintf(buf, sizeof buf, "/documents/Dlv%05d", no);
  return data_ + buf;
}
