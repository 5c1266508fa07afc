#include "ItemFiles.h"

#include "BaseDoc.h"
#include "DocUtil.h"

#include <NodeOb.h>
#include <StrChk.h>
#include <shell/shell.h>
#include <win/filecopy.h>
#include <win/pathmap.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace items {

const char kFileTextRule[] = "ZENTOHAN_NUM|ZENTOHAN_ALP|HANTOZEN_KATA|ZENTOHAN_KIGOU";

void ReportOutside(const CString& strItem) {
  CString strMsg;
  strMsg.Format("工事のフォルダの外を指すデータがあるため、処理しませんでした。\n%s", static_cast<LPCTSTR>(strItem));
  AfxMessageBox(strMsg, MB_OK | MB_ICONEXCLAMATION);
}

namespace {

bool HasParentStep(const std::string& path) {
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (path.compare(i, j - i, "..") == 0 && j - i == 2) return true;
    i = j + 1;
  }
  return false;
}

// The real path of the deepest existing folder on the way to the path.
std::string ExistingReal(std::string path) {
  for (;;) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return buf;
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return std::string();
    path.resize(slash);
  }
}

}  // namespace

CString ConstructionFolder(CBaseDoc* pDoc) {
  CString s;
  s.Format("%s\\documents\\Dlv%05d", static_cast<LPCTSTR>(pDoc->GetDataPath()), pDoc->GetConNum());
  return s;
}

bool InsideConstruction(CBaseDoc* pDoc, const CString& strPath, const CString& strItem) {
  std::string root = win::ToLinuxPath(ConstructionFolder(pDoc));
  std::string target = win::ToLinuxPath(strPath);
  bool ok = !root.empty() && !target.empty() && !HasParentStep(target) && target.compare(0, root.size(), root) == 0 &&
            target.size() > root.size() && target[root.size()] == '/';
  if (ok) {
    // Links may not lead out of the folder either.
    std::string realRoot = ExistingReal(root);
    std::string real = ExistingReal(target);
    ok = !realRoot.empty() && real.compare(0, realRoot.size(), realRoot) == 0 &&
         (real.size() == realRoot.size() || real[realRoot.size()] == '/');
    // The file itself may be a link out of the folder.
    struct stat st;
    if (ok && lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ok = false;
  }
  if (!ok) ReportOutside(strItem);
  return ok;
}

bool IsPlainName(const CString& strName) {
  if (strName.IsEmpty() || strName == "." || strName == "..") return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strName));
  for (; *p; ++p) {
    if ((*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC)) {
      if (p[1]) ++p;
      continue;
    }
    if (*p == '\\' || *p == '/' || *p == ':') return false;
  }
  return true;
}

CString TreeFilePath(CBaseDoc* pDoc, const CString& strRel, const CString& strItem) {
  if (strRel.IsEmpty()) return CString();
  CString strFull = pDoc->GetDataPath() + "\\" + strRel;
  bool bAbsolute = strRel[0] == '\\' || strRel[0] == '/' || strRel.Find(':') >= 0;
  if (bAbsolute) {
    ReportOutside(strItem);
    return CString();
  }
  return InsideConstruction(pDoc, strFull, strItem) ? strFull : CString();
}

BOOL RemoveFile(const CString& strPath) {
  SetFileAttributes(strPath, FILE_ATTRIBUTE_NORMAL);
  return DeleteFile(strPath);
}

int ResolveClash(CString& strPath) {
  int n = CStrChk::ChkSameFileName(strPath, 1);
  if (n == 1 && GetFileAttributes(strPath) != INVALID_FILE_ATTRIBUTES) {
    // The file the user chose to overwrite goes to the trash, where it can be
    // restored, instead of being emptied or replaced in place.
    SetFileAttributes(strPath, FILE_ATTRIBUTE_NORMAL);
    if (!shell::MoveToTrash(strPath)) {
      CString strMsg;
      strMsg.Format("『%s』をごみ箱へ移動できませんでした。", static_cast<LPCTSTR>(strPath));
      AfxMessageBox(strMsg, MB_OK | MB_ICONEXCLAMATION);
      return -1;
    }
  }
  return n;
}

bool CreateEmptyFile(const CString& strPath) {
  std::string linux = win::ToLinuxPath(strPath);
  if (linux.empty()) return false;
  int fd = open(linux.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

namespace {

// The copy into a file about to be made in a folder made empty just now:
// nothing can stand at strNewReal, so the destination is created directly
// (exclusively, no link followed) instead of being looked up by its Windows
// name. The source is opened once, as CopyFile opens it (under its share
// mode), and copied from that handle by the file layer, which gives the copy
// the source's times and its mode made writable.
bool CopyIntoNew(const CString& strSrc, const std::string& strNewReal) {
  HANDLE hSrc =
      CreateFile(strSrc, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (hSrc == INVALID_HANDLE_VALUE) return false;
  const DWORD dwFlags = win::COPY_HANDLE_CREATE_FIRST | win::COPY_HANDLE_FAIL_IF_EXISTS | win::COPY_HANDLE_NO_FOLLOW |
                        win::COPY_HANDLE_WRITABLE;
  BOOL bOk = win::CopyHandleToPath(hSrc, strNewReal, dwFlags);
  CloseHandle(hSrc);
  return bOk != FALSE;
}

}  // namespace

bool CopyIn(const CString& strSrc, const CString& strDest, const std::string& strNewReal) {
  if (!strNewReal.empty()) return CopyIntoNew(strSrc, strNewReal);
  if (!CopyFile(strSrc, strDest, FALSE)) return false;
  SetFileAttributes(strDest, FILE_ATTRIBUTE_NORMAL);
  return true;
}

namespace {

thread_local TitleFolderScope* t_pScope = nullptr;

bool AllDigits(const CString& s) {
  if (s.IsEmpty()) return false;
  for (int i = 0; i < s.GetLength(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The folder of the item's files the long way: the path from the tree, its
// missing folders made, then checked to lie inside the construction.
CString CheckedFolder(CBaseDoc* pDoc, CNodeOb* pOwner) {
  CString strFolder = pDoc->GetFileDirectory(pOwner, 0);
  if (strFolder.IsEmpty()) return strFolder;
  if (!InsideConstruction(pDoc, strFolder + "\\x", pOwner->GetXmlNodePath())) return CString();
  return strFolder;
}

}  // namespace

TitleFolderScope::TitleFolderScope(CNodeOb* pParent) : m_pSaved(t_pScope), m_pParent(pParent) { t_pScope = this; }

TitleFolderScope::~TitleFolderScope() { t_pScope = m_pSaved; }

CString OwnerFolder(CBaseDoc* pDoc, CNodeOb* pOwner, bool& bFresh, std::string* pReal) {
  bFresh = false;
  if (!pOwner) return CString();
  TitleFolderScope* pScope = t_pScope;
  if (!pScope || !pScope->m_pParent || pOwner->GetParentPtr() != pScope->m_pParent) return CheckedFolder(pDoc, pOwner);
  // The titles' own folders are numbers, which no other spelling matches:
  // a new one is made right inside the parent's checked folder.
  CString strName = Att(pOwner, "folder_name");
  if (!AllDigits(strName)) return CheckedFolder(pDoc, pOwner);
  if (!pScope->m_strReal.empty()) {
    std::string path = pScope->m_strReal + "/" + static_cast<LPCTSTR>(strName);
    if (mkdir(path.c_str(), 0777) == 0) {
      bFresh = true;
      if (pReal) *pReal = path;
      return pScope->m_strFolder + "\\" + strName;
    }
    // One already there may be anything, a link among others: the long way.
    return CheckedFolder(pDoc, pOwner);
  }
  CString strFolder = CheckedFolder(pDoc, pOwner);
  int nCut = strFolder.ReverseFind('\\');
  if (nCut > 0 && strFolder.Mid(nCut + 1) == strName) {
    // The title's folder is inside the construction, so is its parent.
    std::string real = ExistingReal(win::ToLinuxPath(strFolder));
    size_t slash = real.find_last_of('/');
    if (!real.empty() && slash != std::string::npos && slash > 0) {
      pScope->m_strFolder = strFolder.Left(nCut);
      pScope->m_strReal = real.substr(0, slash);
    }
  }
  return strFolder;
}

bool PlainNameIn(const CString& strFolder, const CString& strPath) {
  int n = strFolder.GetLength();
  return strPath.GetLength() > n + 1 && strPath.Left(n) == strFolder && strPath[n] == '\\' &&
         IsPlainName(strPath.Mid(n + 1));
}

CString ChildText(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetChildText(CString(pszName), &s);
  return s;
}

CString Att(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return s;
}

CNodeOb* AddText(CNodeOb* pParent, const char* pszName, const CString& strText) {
  CNodeOb* pElement = pParent->AddChild(pszName);
  if (pElement && !strText.IsEmpty()) pElement->AddChild(strText, static_cast<UINT>(CNodeOb::NODE_TEXT));
  return pElement;
}

}  // namespace items
