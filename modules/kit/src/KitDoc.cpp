/*
 * Loads and saves the setting, list and option files and counts open documents per module. A tree
 * read through LoadXmlFile is handed on only when its root's criterion attribute matches, and the
 * caller then owns it. SetupReads can start such reads on threads ahead of time; its Take waits
 * for the result or falls back to LoadSetupTree. Binder files go out through WriteBinderFile, and
 * option text is written only when it differs from the file. The open counts are shared state
 * guarded by a mutex.
 */
#include "KitDoc.h"

#include <shlobj.h>
#include <win/module.h>
#include <win/savefile.h>

#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "InXml.h"
#include "NodeOb.h"
#include "WriteXml.h"

namespace modkit {

namespace {

// The anchor by which the module that carries this code finds itself.
const int g_anchor = 0;

std::mutex g_openMutex;
std::map<const void*, int> g_open;

std::string FileBytes(const CString& strPath) {
  CFile f;
  if (!f.Open(strPath, CFile::modeRead | CFile::shareDenyNone)) return std::string();
  std::string s(static_cast<size_t>(f.GetLength()), '\0');
  if (!s.empty()) f.Read(&s[0], static_cast<UINT>(s.size()));
  f.Close();
  return s;
}

CString RootCriterion(CNodeOb* pRoot) {
  CString s;
  if (pRoot) pRoot->GetAttValue(CString("criterion"), &s);
  return s;
}

// The tree when its root names the criterion; deleted otherwise.
CNodeOb* OwnTree(CNodeOb* pRoot, const CString& strCriterion) {
  if (pRoot && RootCriterion(pRoot) == strCriterion) return pRoot;
  delete pRoot;
  return nullptr;
}

}  // namespace

const char kNoSetupMessage[] = "図書設定ファイルが存在しません。アプリケーションの再インストールを行ってください。";

void Report(DLVPROGRESSPROC pProc, long lUser, const CString& strData, const CString& strText) {
  if (pProc) pProc(lUser, strData, strText, 0, 0, 1);
}

void ReportLeftOut(const CInXml& reader, DLVPROGRESSPROC pProc, long lUser, const CString& strDataName) {
  const CStringArray* pLeftOut = reader.LeftOutList();
  if (!pProc || !pLeftOut) return;
  for (INT_PTR i = 0; i < pLeftOut->GetSize(); ++i)
    pProc(lUser, strDataName, "取り込めませんでした: " + (*pLeftOut)[i] + "\n", 0, 0, 0);
}

int WriteBinderFile(const CString& strFolder, const CString& strName, const std::function<int(CFile*)>& write) {
  if (strName.IsEmpty()) return 0;
  // The file is written beside its name and renamed into place once whole:
  // a write that fails, writes nothing or is cut off by a kill leaves no
  // cut or empty file under the name (an older one stays as it was).
  win::SaveFile save(strFolder + "\\" + strName);
  CFile f;
  if (!save.Begin() || !f.Open(save.TempPath(), CFile::modeCreate | CFile::modeWrite)) return 0;
  int n = 0;
  try {
    n = write(&f);
    // Close belongs inside the try because it can throw too, when the last bytes are flushed.
    f.Close();
  } catch (CException* e) {
    e->Delete();
    f.Abort();
    // If write returned 5 and Close then threw, n would still be 5 and the broken file would be
    // committed.
    n = 0;
  }
  if (n <= 0) {
    save.Abandon();
    return 0;
  }
  return save.Commit() ? 1 : 0;
}

int ExportKindXml(COutXml* pOut, const CString& strFolder, const CString& strFileName) {
  if (!pOut) return 0;
  return WriteBinderFile(strFolder, strFileName, [&](CFile* f) { return pOut->CreateKindXml(f); });
}

int ExportKindDtd(COutXml* pOut, const CString& strFolder, const CString& strFileName, const CString& strDataName) {
  if (!pOut) return 0;
  return WriteBinderFile(strFolder, strFileName, [&](CFile* f) { return pOut->CreateKindDtd(f, strDataName); });
}

bool IsFile(const CString& strPath) {
  DWORD dw = GetFileAttributes(strPath);
  return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

CString SettingFilePath(const CString& strFolder, const CString& strName) {
  CString s;
  s.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName));
  return s;
}

// GetModuleHandle finds only a module that is already loaded and adds no reference, so the handle
// must not be freed. When the name isn't loaded, the module holding g_anchor serves instead.
HINSTANCE ResourceModule(const char* pszModuleFile) {
  HINSTANCE h = ::GetModuleHandle(pszModuleFile);
  return h ? h : win::ModuleFromAddress(&g_anchor);
}

// Returns 1 when the file is written, 0 when there is no module or the write fails, and -1 when
// the resource is missing or empty.
int WriteSettingResource(const char* pszModuleFile, const CString& strPath, UINT nId) {
  HINSTANCE hSelf = ResourceModule(pszModuleFile);
  if (!hSelf) return 0;
  HRSRC hRes = ::FindResource(hSelf, MAKEINTRESOURCE(nId), "SETTING_FILE");
  HGLOBAL hData = hRes ? ::LoadResource(hSelf, hRes) : nullptr;
  const void* p = hData ? ::LockResource(hData) : nullptr;
  DWORD n = hRes ? ::SizeofResource(hSelf, hRes) : 0;
  if (!p || n == 0) return -1;
  return CWriteXml::WriteFileImage(strPath, p, n) == CFileException::none ? 1 : 0;
}

// The message appears only when no tree could be loaded; a tree with another criterion is deleted
// and gives null without a message.
CNodeOb* LoadSetupTree(const CString& strPath, const CString& strCriterion) {
  CNodeOb* pRoot = LoadXmlFile(strPath);
  if (!pRoot) {
    AfxMessageBox(kNoSetupMessage, MB_OK);
    return nullptr;
  }
  return OwnTree(pRoot, strCriterion);
}

// get waits for a read still running, and a tree nobody took is deleted here. Reads already taken
// are no longer valid and are passed over.
SetupReads::~SetupReads() {
  for (auto& read : m_reads)
    if (read.second.valid()) delete read.second.get();
}

void SetupReads::Start(const CString& strPath) {
  // The thread is given its own copy of the path, not a shared string.
  std::string path(static_cast<LPCTSTR>(strPath));
  try {
    m_reads.emplace_back(path, std::async(std::launch::async, [path] { return LoadXmlFile(CString(path.c_str())); }));
  } catch (const std::system_error&) {
    // No thread to be had: Take reads the file itself.
  }
}

CNodeOb* SetupReads::Take(const CString& strPath, const CString& strCriterion) {
  for (auto& read : m_reads) {
    // get leaves the future invalid, so one started read serves one Take. A further Take of the
    // path, with no other read of it started, ends in LoadSetupTree.
    if (read.first != static_cast<LPCTSTR>(strPath) || !read.second.valid()) continue;
    CNodeOb* pRoot = read.second.get();
    if (!pRoot) {
      AfxMessageBox(kNoSetupMessage, MB_OK);
      return nullptr;
    }
    return OwnTree(pRoot, strCriterion);
  }
  return LoadSetupTree(strPath, strCriterion);
}

CNodeOb* LoadListTree(const CString& strPath, const CString& strCriterion, const std::function<void()>& writeDefault) {
  // Defaults are written only when nothing exists at the path. A file that is there but doesn't
  // load is kept, and the result is null.
  if (GetFileAttributes(strPath) == INVALID_FILE_ATTRIBUTES) writeDefault();
  return OwnTree(LoadXmlFile(strPath), strCriterion);
}

int SaveListTree(CNodeOb* pTree, const CString& strPath) {
  if (!pTree) return 0;
  CWriteXml writer(pTree, CString());
  return writer.WriteFile(strPath, 0);
}

void CountOpenDocument(const void* pModule, int nDelta) {
  std::lock_guard<std::mutex> lock(g_openMutex);
  // operator[] starts a new module at 0, so deltas of +1, +1 and -1 leave 1.
  g_open[pModule] += nDelta;
}

int OpenDocuments(const void* pModule) {
  std::lock_guard<std::mutex> lock(g_openMutex);
  auto it = g_open.find(pModule);
  return it == g_open.end() ? 0 : it->second;
}

CString DesktopFolder() {
  char buf[MAX_PATH * 2] = {0};
  if (!SHGetSpecialFolderPath(nullptr, buf, CSIDL_DESKTOPDIRECTORY, FALSE)) return CString();
  CString s(buf);
  while (!s.IsEmpty() && (s.Right(1) == "\\" || s.Right(1) == "/")) s.Delete(s.GetLength() - 1);
  return s;
}

CString OptionFileText(CNodeOb* pOption) {
  CMemFile f;
  CWriteXml::WriteFile(&f, pOption, CString(), 0);
  // The length is read before Detach, which empties the CMemFile and leaves its buffer for this
  // function to free.
  ULONGLONG n = f.GetLength();
  BYTE* p = f.Detach();
  CString s(reinterpret_cast<const char*>(p), static_cast<int>(n));
  free(p);
  return s;
}

int SaveOptionFile(const CString& strPath, const CString& strText) {
  if (strPath.IsEmpty() || strText.IsEmpty()) return 0;
  std::string now(static_cast<LPCTSTR>(strText), static_cast<size_t>(strText.GetLength()));
  // FileBytes gives an empty string for a missing file, and the text is not empty here, so a
  // missing file is always written.
  if (FileBytes(strPath) == now) return 1;  // unchanged: the file stays as it is
  return CWriteXml::WriteFileImage(strPath, now.data(), now.size()) == CFileException::none ? 1 : 0;
}

}  // namespace modkit
