#include "ItemFiles.h"

#include "BaseDoc.h"

#include <NodeOb.h>
#include <StrChk.h>
#include <shell/shell.h>
#include <win/pathmap.h>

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

bool CopyIn(const CString& strSrc, const CString& strDest) {
  if (!CopyFile(strSrc, strDest, FALSE)) return false;
  SetFileAttributes(strDest, FILE_ATTRIBUTE_NORMAL);
  return true;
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
