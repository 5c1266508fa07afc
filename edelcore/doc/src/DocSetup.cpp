// Set-up trees, common options and the copy of the document templates.
#include "BaseDoc.h"

#include "DocInternal.h"
#include "NodeOb.h"
#include "win/pathmap.h"

#include <shellapi.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sys/stat.h>

#include <string>
#include <vector>

#if __has_include("Option.h")
#include "Option.h"
// Manages the document's set-up trees, reads and saves the common options and copies the document
// templates into the data folder. The macro is defined when Option.h can be found; without it the
// option members return 0 or null, and GetOrgFileVersion relies on the shell alone. The copy runs
// from CopyDocTemplate through CopyFolder, which maps the paths, to CopyTree. CountFiles runs
// before it and sorts entries by the same rules, so that the progress can be given in percent.
#define DOC_HAVE_COMOPTION 1
#endif

namespace {

// Takes the pointer by reference and clears it, so a second Init call does nothing and the getters
// find no tree instead of a deleted one.
void FreeTree(CNodeOb*& pTree) {
  if (!pTree) return;
  delete pTree;
  pTree = nullptr;
}

// The second byte of a Shift_JIS character can have the value of a backslash, as in 表 (95 5C).
// Cutting on the byte value alone would split such a name, hence the _ismbstrail test. An empty
// text fails the first test, and just one delimiter is removed.
CString WithoutTrailingDelimiter(CString s) {
  if (s.Right(1) == "\\" &&
      !_ismbstrail(reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(s)),
                   reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(s)) + s.GetLength() - 1))
    s = s.Left(s.GetLength() - 1);
  return s;
}

CString ProgramFolder() { return WithoutTrailingDelimiter(win::ToWindowsPath(win::ProgramFolder()).c_str()); }

// Used for both loading and saving, so the two cannot drift apart.
CString ComOptionPath(const CString& strDataPath) {
  CString s;
  s.Format("%s\\dlvsetting\\%s", static_cast<LPCTSTR>(strDataPath), "com_option.xml");
  return s;
}

bool IsDir(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Entries of a folder by name, without "." and "..", and telling folders,
// plain files and anything else (links are neither followed nor copied).
enum EntryKind { kFolder, kFile, kOther };
struct Entry {
  std::string name;
  EntryKind kind;
};

// Reads the whole folder and closes it before returning, so recursive callers do not hold one open
// handle per level. A folder that cannot be opened looks like an empty one.
std::vector<Entry> ListFolder(const std::string& folder) {
  std::vector<Entry> out;
  DIR* d = opendir(folder.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (lstat((folder + "/" + name).c_str(), &st) != 0) continue;
    out.push_back({name, S_ISDIR(st.st_mode) ? kFolder : S_ISREG(st.st_mode) ? kFile : kOther});
  }
  closedir(d);
  return out;
}

// Copies one plain file, never over an existing one; the copy gets the
// usual permissions of a new file.
bool CopyPlainFile(const std::string& src, const std::string& dest) {
  int in = open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  // O_EXCL makes the open fail if something already has this name. From here on the file at dest
  // is known to be the one made by this call.
  int out = open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // write may take fewer bytes than asked. If it takes 40000 of 65536, the next round writes the
    // remaining 25536 from the new offset.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += w;
    }
    // The break after a failed write leaves just the inner loop, so the outer one has to be left
    // here.
    if (!ok) break;
  }
  close(in);
  // Some write errors are first reported by close, so its result counts too.
  if (close(out) != 0) ok = false;
  // Removes the incomplete copy. It cannot hit an older file, because O_EXCL would have ended the
  // function earlier.
  if (!ok) unlink(dest.c_str());
  return ok;
}

// Copies a folder tree into a destination that does not exist yet; 0 when
// the destination exists or cannot be made. Files that cannot be copied are
// skipped and counted all the same.
int CopyTree(const std::string& src, const std::string& dest, int nTotal, int& nDone, FILEPROGRESSPROC pProc,
             long lUser) {
  if (IsDir(dest)) return 0;
  // Creates the missing parent folders: for "/a/b/c" it makes "/a" and "/a/b". Errors are ignored
  // because most parents exist already; the mkdir after the loop decides whether the copy can
  // start.
  for (std::string::size_type pos = 1; (pos = dest.find('/', pos)) != std::string::npos; ++pos)
    mkdir(dest.substr(0, pos).c_str(), 0777);
  if (mkdir(dest.c_str(), 0777) != 0) return 0;
  for (const Entry& e : ListFolder(src)) {
    if (e.kind == kFolder) {
      // A sub-folder that cannot be made ends the whole copy, and what has been copied up to then
      // stays. Links and special files match neither branch and are left out.
      if (!CopyTree(src + "/" + e.name, dest + "/" + e.name, nTotal, nDone, pProc, lUser)) return 0;
    } else if (e.kind == kFile) {
      CopyPlainFile(src + "/" + e.name, dest + "/" + e.name);
      ++nDone;
      // nDone runs on through all levels, so 7 of 20 files give 35. A total of 0 reports 100 and
      // avoids the division.
      if (pProc) pProc(lUser, nTotal > 0 ? nDone * 100 / nTotal : 100);
    }
  }
  return 1;
}

int CountFiles(const std::string& folder) {
  int n = 0;
  for (const Entry& e : ListFolder(folder)) {
    if (e.kind == kFolder) n += CountFiles(folder + "/" + e.name);
    else if (e.kind == kFile) ++n;
  }
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up trees

void CBaseDoc::InitDataTree() { FreeTree(m_pTreeData); }
void CBaseDoc::InitListData() { FreeTree(m_pListData); }
void CBaseDoc::InitCtrlData() { FreeTree(m_pCtrlData); }
void CBaseDoc::InitExplainData() { FreeTree(m_pExplainData); }
void CBaseDoc::InitHistoryData() { FreeTree(m_pHistoryData); }
void CBaseDoc::InitCandidateData() { FreeTree(m_pCandidateData); }
void CBaseDoc::InitOutputCSVData() { FreeTree(m_pOutputCSVData); }
void CBaseDoc::InitXmlChkData() { FreeTree(m_pXmlChkData); }

// These getters return a node inside the tree, not a copy, so it becomes invalid once the matching
// Init member frees the tree.
CNodeOb* CBaseDoc::GetCtrlData(CString strDataName) { return PickUpData(m_pCtrlData, strDataName); }
CNodeOb* CBaseDoc::GetExplainData(CString strDataName) { return PickUpData(m_pExplainData, strDataName); }
CNodeOb* CBaseDoc::GetHistoryData(CString strDataName) { return PickUpData(m_pHistoryData, strDataName); }
CNodeOb* CBaseDoc::GetCandidateData(CString strDataName) { return PickUpData(m_pCandidateData, strDataName); }

CNodeOb* CBaseDoc::PickUpData(CNodeOb* pRoot, CString strDataName) {
  if (!pRoot) return nullptr;
  for (int i = 0; i < pRoot->GetChildCnt(); ++i) {
    CNodeOb* pChild = pRoot->GetChild(i);
    CString strValue;
    // Looks at direct children alone, and the first match wins. A child without the attribute does
    // not match, even when the wanted name is empty.
    if (pChild->GetAttValue(CString("data_name"), &strValue) && strValue == strDataName) return pChild;
  }
  return nullptr;
}

void CBaseDoc::SetDefaultData(CNodeOb* pNode, CMapStringToString* pValues) {
  if (!pNode || !pValues) return;
  POSITION pos = pValues->GetStartPosition();
  while (pos) {
    CString strPath, strValue;
    pValues->GetNextAssoc(pos, strPath, strValue);
    if (strPath.IsEmpty()) continue;
    CNodeOb* pTarget = pNode->GetChildByPath(strPath);
    if (!pTarget) pTarget = pNode->AddChildByPath(strPath);
    if (!pTarget) continue;
    // A text node keeps its text as its element name, so SetEleName replaces the existing text.
    // This expects the first child of the target to be the text. A target without children gets a
    // new text node.
    if (CNodeOb* pFirst = pTarget->GetChild(0))
      pFirst->SetEleName(strValue);
    else
      pTarget->AddChild(strValue, static_cast<UINT>(CNodeOb::NODE_TEXT));
  }
}

CString CBaseDoc::GetConfigPathName(CString strFileName) {
  CString s;
  s.Format("%s\\MastSet\\%s", static_cast<LPCTSTR>(ProgramFolder()), static_cast<LPCTSTR>(strFileName));
  return s;
}

// Returns 0 for a missing root, a missing attribute and a text that does not start with a number,
// so callers cannot tell these cases apart.
unsigned int CBaseDoc::GetCfgVersion(CNodeOb* pRoot) {
  if (!pRoot) return 0;
  CString s;
  if (!pRoot->GetAttValue(CString("cfg_version"), &s)) return 0;
  return static_cast<unsigned int>(strtoul(s, nullptr, 10));
}

// ---------------------------------------------------------------------------
// Common options

int CBaseDoc::LoadComOption() {
  // Without a data path the file name would start at the root of the drive, so nothing is loaded.
  if (m_strDataPath.IsEmpty()) return 0;
#ifdef DOC_HAVE_COMOPTION
  ComOption.LoadOption(ComOptionPath(m_strDataPath));
#endif
  return 1;
}

int CBaseDoc::SaveComOption() {
  if (m_strDataPath.IsEmpty()) return 0;
#ifdef DOC_HAVE_COMOPTION
  return ComOption.SaveOption(ComOptionPath(m_strDataPath));
#else
  return 0;
#endif
}

int CBaseDoc::GetStartWinSizeFlg() {
#ifdef DOC_HAVE_COMOPTION
  return ComOption.m_bStartWinSize;
#else
  return 0;
#endif
}

// Returns the option object's own array, so changes affect the shared options and the caller must
// not delete it. GetFileExtAry does the same, and both can return null.
CStringArray* CBaseDoc::GetFileVerAry() {
#ifdef DOC_HAVE_COMOPTION
  return &ComOption.m_aryFileVersion;
#else
  return nullptr;
#endif
}

CStringArray* CBaseDoc::GetFileExtAry() {
#ifdef DOC_HAVE_COMOPTION
  return &ComOption.m_aryFileExt;
#else
  return nullptr;
#endif
}

int CBaseDoc::GetOrgFileVersion(const char* lpszFileName, CString& strVersion) {
  if (!lpszFileName || !*lpszFileName) return 0;
#ifdef DOC_HAVE_COMOPTION
  if (ComOption.m_bEnableFileVer) {
    // The map has to be built before the lookup. Its keys are compared in upper case without the
    // dot: "PLAN.docx" is looked up as "DOCX".
    ComOption.MakeExtVerMap();
    char szExt[_MAX_EXT] = "";
    _splitpath(lpszFileName, nullptr, nullptr, nullptr, szExt);
    CString strExt = szExt;
    if (!strExt.IsEmpty() && strExt[0] == '.') strExt = strExt.Mid(1);
    strExt.MakeUpper();
    CString strSoft;
    // An extension with an empty entry counts as not found and falls through to the shell's type
    // name.
    if (ComOption.m_mapExtVer.Lookup(strExt, strSoft) && !strSoft.IsEmpty()) {
      strVersion = strSoft;
      return 1;
    }
  }
#endif
  SHFILEINFOA info = {};
  // SHGFI_USEFILEATTRIBUTES makes the shell judge by the name alone, so the file need not exist
  // yet. If the call gives nothing, the zeroed structure leaves an empty version text.
  SHGetFileInfo(lpszFileName, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
  strVersion = info.szTypeName;
  return 1;
}

// ---------------------------------------------------------------------------
// Document templates

int CBaseDoc::ExistDocTemplate(CString strDataPath) {
  CString s;
  s.Format("%s\\doc_templates", static_cast<LPCTSTR>(WithoutTrailingDelimiter(strDataPath)));
  // A path that does not map becomes "", for which IsDir is false, so the answer is 0.
  return IsDir(doc::LinuxPath(s)) ? 1 : 0;
}

int CBaseDoc::CopyDocTemplate(CString strDataPath, FILEPROGRESSPROC pProc, long lUser) {
  CString strSrc;
  strSrc.Format("%s\\mlit_templates", static_cast<LPCTSTR>(ProgramFolder()));
  std::string src = doc::LinuxPath(strSrc);
  if (src.empty() || !IsDir(src)) return 0;
  CString strDest;
  strDest.Format("%s\\%s\\%s", static_cast<LPCTSTR>(WithoutTrailingDelimiter(strDataPath)), "doc_templates",
                 "土木工事共通仕様書を適用する請負工事に用いる帳票様式");
  int nDone = 0;
  // The result is 0 when the destination folder already exists, so templates that were copied
  // before are not overwritten.
  return CopyFolder(strSrc, strDest, CountFiles(src), nDone, pProc, lUser);
}

// nDone is added to and not reset, so a caller can copy several folders against one common nTotal.
int CBaseDoc::CopyFolder(CString strSrc, CString strDest, int nTotal, int& nDone, FILEPROGRESSPROC pProc,
                         long lUser) {
  std::string src = doc::LinuxPath(WithoutTrailingDelimiter(strSrc));
  std::string dest = doc::LinuxPath(WithoutTrailingDelimiter(strDest));
  if (src.empty() || dest.empty()) return 0;
  return CopyTree(src, dest, nTotal, nDone, pProc, lUser);
}
