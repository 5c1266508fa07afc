/*
 * Supplies the document tests with a document that answers binder queries from fixed name tables,
 * tree text built from the same tables, and file helpers on Linux paths. The constructor and
 * TreeText both choose the tables by Dtd, so document and text agree on binder names and order.
 * SetUp makes a new folder and shares it through g_dir, which TestDir returns; TearDown deletes it
 * and clears g_dir, so TestDir is useful only in between.
 */
#include "TestModule.h"

#include "win/pathmap.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// Japanese and data names pair up by index, so both arrays of a standard must change together. The
// 03 tables have no 特記仕様書/spec pair.
const char* const kJp02[] = {"発注図面", "特記仕様書", "打合せ簿", "施工計画書", "完成図面", "その他資料"};
const char* const kData02[] = {"drawings", "spec", "meet", "plan", "drawingf", "othrs"};
const char* const kJp03[] = {"発注図面", "打合せ簿", "施工計画書", "完成図面", "その他資料"};
const char* const kData03[] = {"drawings", "meet", "plan", "drawingf", "othrs"};
std::string g_dir;
}  // namespace

CTestModuleDoc::CTestModuleDoc(Dtd dtd, const CString& strDataPath, int nConNum) : m_dtd(dtd) {
  m_strDataPath = strDataPath;
  m_nConNum = nConNum;
  m_strCriterion = dtd == Dtd::k02 ? "LANDOR" : "MEKAN16";
  if (dtd == Dtd::k02)
    SetModuleBinders({std::begin(kJp02), std::end(kJp02)}, {std::begin(kData02), std::end(kData02)});
  else
    SetModuleBinders({std::begin(kJp03), std::end(kJp03)}, {std::begin(kData03), std::end(kData03)});
}

// All strings are copied before any pointer is taken, because a growing vector could move them.
// Calling this again invalidates the arrays handed out earlier.
void CTestModuleDoc::SetModuleBinders(std::vector<const char*> jp, std::vector<const char*> data) {
  m_jpText.assign(jp.begin(), jp.end());
  m_dataText.assign(data.begin(), data.end());
  m_jp.clear();
  m_data.clear();
  for (auto& s : m_jpText) m_jp.push_back(s.data());
  for (auto& s : m_dataText) m_data.push_back(s.data());
  // The closing null ends the list for callers that walk it; GetDataCnt subtracts it, so 7 entries
  // count as 6 binders.
  m_jp.push_back(nullptr);
  m_data.push_back(nullptr);
}

int CTestModuleDoc::GetConName(CString& strName) {
  if (m_strConName.IsEmpty()) return 0;
  strName = m_strConName;
  return 1;
}
char** CTestModuleDoc::GetDataName() { return m_data.data(); }
char** CTestModuleDoc::GetDataNameJp() { return m_jp.data(); }
int CTestModuleDoc::GetDataCnt() { return static_cast<int>(m_jp.size()) - 1; }
// Repairs nothing: it keeps the pointer so that a test can see which binder was passed.
int CTestModuleDoc::RepairBinder(CNodeOb* pBinder) {
  m_pRepaired = pBinder;
  return pBinder ? 1 : 0;
}

std::string TreeText(Dtd dtd, const char* criterion, const std::string& drawingsBody) {
  std::ostringstream s;
  s << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata>\r\n<manage_info>\r\n"
    << "<criterion>" << criterion << "</criterion>\r\n<check_flg>1</check_flg>\r\n"
    << "<dll_version>6, 5, 0, 0</dll_version>\r\n<dlv_version>3</dlv_version>\r\n</manage_info>\r\n"
    << "<完成図書データ>\r\n";
  const char* const* jp = dtd == Dtd::k02 ? kJp02 : kJp03;
  const char* const* data = dtd == Dtd::k02 ? kData02 : kData03;
  size_t n = dtd == Dtd::k02 ? std::size(kJp02) : std::size(kJp03);
  for (size_t i = 0; i < n; ++i) {
    s << "<" << jp[i] << " data_name=\"" << data[i] << "\" item_type=\"binder\" DTD_version=\""
      << (dtd == Dtd::k02 ? "02" : "03") << "\">";
    // The body goes in unescaped and only into the first binder, 発注図面, so it must be well-formed
    // XML.
    if (i == 0) s << drawingsBody;
    s << "</" << jp[i] << ">\r\n";
  }
  s << "</完成図書データ>\r\n</dlvdata>\r\n";
  return s.str();
}

std::string TestDir() { return g_dir; }
CString SuitePath(const std::string& linuxPath) { return win::ToWindowsPath(linuxPath).c_str(); }

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Gives -1 when the command did not exit normally, for example when a signal ended it.
int Shell(const std::string& command) {
  int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void DlvDocTest::SetUp() {
  ASSERT_TRUE(AfxWinInit());
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  std::string tmpl = std::string(run && *run ? run : "/tmp") + "/edeldoc.XXXXXX";
  // mkdtemp replaces the X's inside tmpl, which therefore holds the real folder name afterwards.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = g_dir = tmpl;
}

void DlvDocTest::TearDown() {
  std::error_code ec;
  // With the error code, a failed removal does not throw out of the teardown.
  std::filesystem::remove_all(dir_, ec);
  g_dir.clear();
}

// The application whose main window the document's Save looks for.
class CDocTestApp : public CWinApp {
 public:
  CDocTestApp() : CWinApp("DlvDocTest") {}
};
// Being static, the application object exists before any test's SetUp calls AfxWinInit.
CDocTestApp theApp;
