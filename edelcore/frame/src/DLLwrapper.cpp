/*
 * Holds one loaded module and the table of function pointers found in it. LoadDLL is the way in:
 * it checks that the path lies in the program folder, loads the module, then fills the table by
 * name. Copies take a module reference of their own and copy the table rather than look it up
 * again. The handle and the table change together, so the pointers are set only while a module is
 * held. An entry the module does not export stays null, so callers test a pointer before using it.
 */
#include "DLLwrapper.h"

#include <win/module.h>
#include <win/pathmap.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {
template <typename T>
T Entry(HMODULE hModule, const char* pszName) {
  return reinterpret_cast<T>(::GetProcAddress(hModule, pszName));
}

// The canonical form of a folder, "" when it does not exist.
std::string RealFolder(const std::string& folder) {
  // Resolving links and ".." gives each folder one spelling, so two folders can be compared as
  // plain strings.
  char buf[PATH_MAX];
  return realpath(folder.c_str(), buf) ? std::string(buf) : std::string();
}
}  // namespace

DLLwrapper::DLLwrapper(CString strPath) : m_strPath(strPath), m_hModule(nullptr) {
  ClearEntries();
  // A refused or failed load is not reported here; the entries simply stay null.
  if (!strPath.IsEmpty()) LoadDLL(strPath);
}

DLLwrapper::DLLwrapper(const DLLwrapper& other) : m_strPath(other.m_strPath), m_hModule(nullptr) {
  ClearEntries();
  // A copy holds its own reference: loading the same file again only counts
  // it up, so the handle and the entries stay those of the original.
  if (other.m_hModule) m_hModule = ::LoadLibrary(other.m_strPath);
  if (m_hModule) CopyEntries(other);
}

DLLwrapper& DLLwrapper::operator=(const DLLwrapper& other) {
  if (this == &other) return *this;
  // The new reference is taken before the old one is dropped. If both objects hold the same
  // module, its count goes from 2 to 3 and back to 2, and the module stays loaded throughout.
  HINSTANCE hNew = other.m_hModule ? ::LoadLibrary(other.m_strPath) : nullptr;
  if (m_hModule) ::FreeLibrary(m_hModule);
  m_strPath = other.m_strPath;
  m_hModule = hNew;
  ClearEntries();
  if (m_hModule) CopyEntries(other);
  return *this;
}

DLLwrapper::~DLLwrapper() {
  if (m_hModule) ::FreeLibrary(m_hModule);
}

bool DLLwrapper::IsProgramFolderPath(const CString& strPath) {
  if (strPath.IsEmpty()) return false;
  const char* psz = strPath;
  // Only a full path passes: a leading slash, or a drive letter followed by a separator. "C:x.dll"
  // fails because its third character is not a slash, so the current folder never decides which
  // file is meant.
  bool bFull = psz[0] == '/' || (win::DriveLetterOf(psz) != 0 && (psz[2] == '\\' || psz[2] == '/'));
  if (!bFull) return false;
  std::string linux = psz[0] == '/' ? std::string(psz) : win::ToLinuxPath(psz);
  size_t slash = linux.rfind('/');
  // A path ending in a slash has no file name and is refused.
  if (linux.empty() || slash == std::string::npos || slash + 1 >= linux.size()) return false;
  std::string name = linux.substr(slash + 1);
  if (name == "." || name == "..") return false;
  std::string folder = RealFolder(slash == 0 ? "/" : linux.substr(0, slash));
  // The folder must match exactly, so a subfolder does not count. With the program in /opt/app,
  // "/opt/app/sub/../a.so" passes when sub exists, as its folder resolves to /opt/app, while
  // "/opt/app/sub/a.so" does not. An unresolved folder is "", hence the empty test.
  return !folder.empty() && folder == RealFolder(win::ProgramFolder());
}

int DLLwrapper::LoadDLL(CString strPath) {
  // Only a module of the program folder is loaded: a path from elsewhere (a
  // setting, a construction's data) never brings code into the program.
  if (!IsProgramFolderPath(strPath)) return 0;
  HINSTANCE hNew = ::LoadLibrary(strPath);
  // A failed load returns before anything is changed, so the module held earlier stays in use.
  if (!hNew) return 0;
  // A module the record held before is released, not leaked.
  if (m_hModule) ::FreeLibrary(m_hModule);
  m_strPath = strPath;
  m_hModule = hNew;
  LookUpEntries();
  return 1;
}

int DLLwrapper::FreeDLL() {
  if (m_hModule) {
    ::FreeLibrary(m_hModule);
    m_hModule = nullptr;
    m_strPath.Empty();
    // The addresses point into the module just released, so they must not outlive it.
    ClearEntries();
  }
  return 1;
}

void DLLwrapper::ClearEntries() {
  DLLDocTemplate = nullptr;
  GetCriterion = nullptr;
  DLLRestoreWindow = nullptr;
  DLLSetBC_MENU = nullptr;
  DLLStartProcess = nullptr;
  DLLCloseFrame = nullptr;
  DLLGetEmptyDlvTree = nullptr;
  DLLInitXmlData = nullptr;
  DLLExitXmlData = nullptr;
  DLLGetNameAry = nullptr;
  DLLGetPathAry = nullptr;
  DLLGetSizeAry = nullptr;
  DLLCreateXML = nullptr;
  DLLCreateDTD = nullptr;
}

// A new entry has to be added here, in ClearEntries and in LookUpEntries; otherwise a copy loses
// it or a stale address remains.
void DLLwrapper::CopyEntries(const DLLwrapper& o) {
  DLLDocTemplate = o.DLLDocTemplate;
  GetCriterion = o.GetCriterion;
  DLLRestoreWindow = o.DLLRestoreWindow;
  DLLSetBC_MENU = o.DLLSetBC_MENU;
  DLLStartProcess = o.DLLStartProcess;
  DLLCloseFrame = o.DLLCloseFrame;
  DLLGetEmptyDlvTree = o.DLLGetEmptyDlvTree;
  DLLInitXmlData = o.DLLInitXmlData;
  DLLExitXmlData = o.DLLExitXmlData;
  DLLGetNameAry = o.DLLGetNameAry;
  DLLGetPathAry = o.DLLGetPathAry;
  DLLGetSizeAry = o.DLLGetSizeAry;
  DLLCreateXML = o.DLLCreateXML;
  DLLCreateDTD = o.DLLCreateDTD;
}

void DLLwrapper::LookUpEntries() {
  DLLDocTemplate = Entry<PFN_DLLDocTemplate>(m_hModule, "DLLDocTemplate");
  GetCriterion = Entry<PFN_GetCriterion>(m_hModule, "GetCriterion");
  DLLRestoreWindow = Entry<PFN_DLLRestoreWindow>(m_hModule, "DLLRestoreWindow");
  DLLSetBC_MENU = Entry<PFN_DLLSetBC_MENU>(m_hModule, "DLLSetBC_MENU");
  DLLStartProcess = Entry<PFN_DLLStartProcess>(m_hModule, "DLLStartProcess");
  DLLCloseFrame = Entry<PFN_DLLCloseFrame>(m_hModule, "DLLCloseFrame");
  DLLGetEmptyDlvTree = Entry<PFN_DLLGetEmptyDlvTree>(m_hModule, "DLLGetEmptyDlvTree");
  DLLInitXmlData = Entry<PFN_DLLInitXmlData>(m_hModule, "DLLInitXmlData");
  DLLExitXmlData = Entry<PFN_DLLExitXmlData>(m_hModule, "DLLExitXmlData");
  DLLGetNameAry = Entry<PFN_DLLGetNameAryW>(m_hModule, "DLLGetNameAry");
  DLLGetPathAry = Entry<PFN_DLLGetPathAryW>(m_hModule, "DLLGetPathAry");
  DLLGetSizeAry = Entry<PFN_DLLGetSizeAryW>(m_hModule, "DLLGetSizeAry");
  DLLCreateXML = Entry<PFN_DLLCreateXMLW>(m_hModule, "DLLCreateXML");
  DLLCreateDTD = Entry<PFN_DLLCreateDTDW>(m_hModule, "DLLCreateDTD");
}
