// Checks and repairs of one data kind before a delivery or after an import:
// drawing file names, tags the standard does not allow, the original-file
// element names of the generations, missing files and unfitting texts. Every
// finding is reported line by line through the progress callback.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <win/codepage.h>
#include <win/pathmap.h>
#include <win/pathnames.h>

#include <set>
#include <vector>

#include "BaseDoc.h"
#include "DataTreeChk.h"
#include "ItemRef.h"
#include "NodeOb.h"

namespace {

const char kDrawFileName[] = "図面ファイル名";
const char kOrgEntry[] = "オリジナルファイル情報";
const char kOrgName[] = "オリジナルファイル名";
const char kOrgSoft[] = "オリジナルファイル作成ソフトバージョン情報";

struct OrgNames {
  const char* data;
  const char* name;
  const char* soft;
};
const OrgNames kOrgNames[] = {
    {"meet", "打合せ簿オリジナルファイル名", "打合せ簿オリジナルファイル作成ソフトバージョン情報"},
    {"plan", "施工計画書オリジナルファイル名", "施工計画書オリジナルファイル作成ソフトバージョン情報"},
    {"othrs", "その他資料オリジナルファイル名", "その他資料オリジナルファイル作成ソフトバージョン情報"},
};

const OrgNames* OrgNamesOf(const CString& strDataName) {
  for (const OrgNames& n : kOrgNames)
    if (strDataName == n.data) return &n;
  return nullptr;
}

CString FileNameExt(const CString& strPath) {
  char szName[_MAX_FNAME] = "", szExt[_MAX_EXT] = "";
  _splitpath(strPath, nullptr, nullptr, szName, szExt);
  return CString(szName) + szExt;
}

// The tree path of a node without the closing separator.
CString NodePath(const CNodeOb* pNode) {
  if (!pNode) return CString();
  CString s = pNode->GetXmlNodePath();
  if (!s.IsEmpty() && s[s.GetLength() - 1] == '\\') s = s.Left(s.GetLength() - 1);
  return s;
}

void TrimFolder(CString& strFolder) {
  // One separator at the end; a lead byte's trail byte is never one here,
  // since a path's last byte cannot be a lead byte.
  if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] == '\\')
    strFolder = strFolder.Left(strFolder.GetLength() - 1);
}

// The Linux path of a delivery folder, as FileInsideFolder compares paths
// with it.
std::string FolderRoot(const CString& strFolder) {
  std::string root = win::ToLinuxPath(strFolder);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// Whether a delivered file's path names a plain file inside the delivery
// folder (root: FolderRoot of strFolder): below it by name, with no "." or
// ".." step and no link on the way or at its end. Names from delivered XML
// ("..\x", "/etc/x", "D:\x", a link) that leave the folder count as missing.
bool FileInsideFolder(const CString& strFolder, const std::string& root, const CString& strPath) {
  // The usual case, the folder's path followed by plain names that exist as
  // written, is looked at below the folder's Linux path, one lstat a name,
  // without mapping the whole path again; anything else goes the long way.
  const int n = strFolder.GetLength();
  if (!root.empty() && n > 0 && strPath.GetLength() > n + 1 && strncmp(strPath, strFolder, static_cast<size_t>(n)) == 0 &&
      (strPath[n] == '\\' || strPath[n] == '/')) {
    std::string path = root;
    struct stat st;
    if (win::ForEachPathName(strPath, static_cast<size_t>(strPath.GetLength()), static_cast<size_t>(n) + 1,
                             [&](const std::string& name) {
                               if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos)
                                 return false;
                               path += "/" + win::ToUtf8(name);
                               return lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
                             }))
      return S_ISREG(st.st_mode);
  }
  std::string path = win::ToLinuxPath(strPath);
  if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
      path[root.size()] != '/')
    return false;
  // The part below the folder, step by step, as written in the path.
  CString strRel = strPath.Mid(strFolder.GetLength());
  strRel.Replace('/', '\\');
  if (strRel.Find(':') >= 0) return false;
  for (int i = 0; i >= 0;) {
    int j = strRel.Find('\\', i);
    CString strStep = j < 0 ? strRel.Mid(i) : strRel.Mid(i, j - i);
    if (strStep == "." || strStep == "..") return false;
    i = j < 0 ? -1 : j + 1;
  }
  size_t k = root.size();
  while (k < path.size()) {
    size_t next = path.find('/', k + 1);
    if (next == std::string::npos) next = path.size();
    std::string step = path.substr(k + 1, next - k - 1);
    if (step == "." || step == "..") return false;
    struct stat st;
    if (lstat(path.substr(0, next).c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    if (next == path.size()) return S_ISREG(st.st_mode);
    k = next;
  }
  return false;
}

int RenameOrgElements(const CString& strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser, bool bSoft) {
  if (!pData) return 0;
  const OrgNames* pNames = OrgNamesOf(strDataName);
  if (!pNames) return 1;
  const char* pszGeneric = bSoft ? kOrgSoft : kOrgName;
  const char* pszKind = bSoft ? pNames->soft : pNames->name;
  for (int i = 0; i < pData->GetChildCnt(); ++i) {
    CNodeOb* pItem = pData->GetChild(i);
    for (int j = 0; j < pItem->GetChildCnt(); ++j) {
      CNodeOb* pEntry = pItem->GetChild(j);
      if (pEntry->EleName() != kOrgEntry) continue;
      while (CNodeOb* pOld = pEntry->GetChild(pszGeneric)) {
        pOld->SetEleName(pszKind);
        CString strText, strMsg;
        pOld->GetChildText(&strText);
        if (pProc) {
          strMsg.Format("%sの<%s>を<%s>に変更しました。\n", (LPCTSTR)strText, pszGeneric, pszKind);
          pProc(lUser, strDataName, strMsg, 0, 0, 1);
        }
      }
    }
  }
  return 1;
}

}  // namespace

int CBaseDoc::ChkExportFileName(CString strDataName, CDWordArray& items, CDWordArray& missing,
                                DLVPROGRESSPROC pProc, long lUser) {
  if (strDataName != "drawings" && strDataName != "drawingf" && strDataName != "d_drawf") return 1;
  missing.RemoveAll();
  int nItems = static_cast<int>(items.GetSize());
  for (int i = 0; i < nItems; ++i) {
    CNodeOb* pItem = ItemRefToNode(items[i]);
    if (!pItem) continue;
    CString strName, strPath;
    pItem->GetChildText(CString(kDrawFileName), &strName);
    if (!strName.IsEmpty()) continue;
    pItem->GetChildText(CString("file_path"), &strPath);
    missing.Add(items[i]);
    if (pProc) {
      CString strMsg;
      strMsg.Format("%s %sが設定されていません\n", (LPCTSTR)FileNameExt(strPath), kDrawFileName);
      pProc(lUser, strDataName, strMsg, i + 1, nItems, 1);
    }
  }
  return missing.GetSize() == 0 ? 1 : 0;
}

int CBaseDoc::ChkDataStructure(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser, int n1,
                               int n2) {
  if (strDataName == "othrs" && ChkNewOthrsData(pData)) ChangeOthrsDataNewToOld(pData);
  CheckOrgFileName(strDataName, pData, pProc, lUser);
  CheckSoftwareVersionInfo(strDataName, pData, pProc, lUser);
  if (pData && (strDataName == "drawings" || strDataName == "drawingf")) AddDrawScaleNode(pData);
  CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  CNodeList found(0);
  int nCount = CDataTreeChk(m_pTreeData, m_pXmlChkData)
                   .ChkUnNesNode(strDataName, pData, pDef, &found, pProc, lUser, n1, n2);
  if (nCount > 0 && pProc) {
    CString strMsg;
    strMsg.Format("不正または適用する基準に不適切なタグが %d 個ありました\n", nCount);
    pProc(lUser, strDataName, strMsg, 0, 0, 1);
  }
  return nCount;
}

void CBaseDoc::DelUnNecData(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC, long) {
  CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  CNodeList found(0);
  if (CDataTreeChk(m_pTreeData, m_pXmlChkData).ChkUnNesNode(strDataName, pData, pDef, &found, nullptr, 0, 0, 0) <= 0)
    return;
  // The list runs from the top down, so removing from its end never touches
  // a node whose ancestor is already gone.
  for (int i = found.GetSize() - 1; i >= 0; --i) {
    CNodeOb* pNode = found.GetObjectA(i);
    if (pNode != pData && pNode->GetParentPtr()) pNode->GetParentPtr()->DelChild(pNode, 1);
  }
}

int CBaseDoc::ChkFilePlace(CString strDataName, CString strFolder, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser,
                           int n1, int n2) {
  TrimFolder(strFolder);
  CNodeList files(0);
  if (GetDataFileNodeList(strDataName, pData, &files) < 0) return -1;
  if (ChkOldOthrsData(pData))
    for (int i = 0; i < files.GetSize(); ++i) files.GetObjectA(i)->AddAtt(CString("foldername"), CString("ORG"));
  bool bReport = pProc && lUser != 0 && n1 > 0 && n2 > 0;
  int nMissing = 0;
  const std::string root = FolderRoot(strFolder);
  for (int i = 0; i < files.GetSize(); ++i) {
    CString strPath = GetFilePathName(strFolder, strDataName, files.GetObjectA(i));
    bool bFound = FileInsideFolder(strFolder, root, strPath);
    if (!bFound) ++nMissing;
    if (bReport) {
      CString strMsg;
      strMsg.Format(bFound ? "%s ... OK\n" : "%s が存在しません\n", (LPCTSTR)strPath);
      pProc(lUser, strDataName, strMsg, 0, 0, 1);
      usleep(10 * 1000);
    }
  }
  return nMissing;
}

void CBaseDoc::DelNotFindFile(CString strDataName, CString strFolder, CNodeOb* pData, DLVPROGRESSPROC pProc,
                              long lUser) {
  TrimFolder(strFolder);
  CNodeList files(0);
  if (!pData || GetDataFileNodeList(strDataName, pData, &files) < 0) return;
  // Every path is made while all nodes still stand; then the items are
  // removed, each once, and never one that lies inside an item already gone
  // or that is the data node itself.
  struct Missing {
    CString strPath;
    std::vector<CNodeOb*> chain;  // the item, then its ancestors up to the data node
  };
  std::vector<Missing> missing;
  const std::string root = FolderRoot(strFolder);
  for (int i = 0; i < files.GetSize(); ++i) {
    CNodeOb* pFile = files.GetObjectA(i);
    CString strPath = GetFilePathName(strFolder, strDataName, pFile);
    if (FileInsideFolder(strFolder, root, strPath)) continue;
    Missing m{strPath, {}};
    CNodeOb* p = pFile->GetParentPtr();
    for (; p && p != pData; p = p->GetParentPtr()) m.chain.push_back(p);
    if (p != pData || m.chain.empty()) continue;  // not an item of this data node
    missing.push_back(m);
  }
  std::set<CNodeOb*> removed;
  for (const Missing& m : missing) {
    bool bGone = false;
    for (CNodeOb* p : m.chain) bGone = bGone || removed.count(p) != 0;
    if (bGone) continue;
    CNodeOb* pItem = m.chain.front();
    removed.insert(pItem);
    pItem->GetParentPtr()->DelChild(pItem, 1);
    if (pProc) {
      CString strMsg;
      strMsg.Format("%s を削除しました...\n", (LPCTSTR)m.strPath);
      pProc(lUser, strDataName, strMsg, 0, 0, 1);
    }
  }
}

int CBaseDoc::ChkDataContents(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser) {
  CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  CNodeList found(0);
  int nCount = CDataTreeChk(m_pTreeData, m_pXmlChkData).ChkNodeContents(strDataName, pData, pDef, &found);
  for (int i = 0; pProc && i < found.GetSize(); ++i) {
    CNodeOb* pNode = found.GetObjectA(i);
    CString strMsg;
    strMsg.Format("%s   %s\n", (LPCTSTR)NodePath(pNode->GetParentPtr()), (LPCTSTR)pNode->EleName());
    pProc(lUser, strDataName, strMsg, 0, 0, 1);
  }
  return nCount;
}

void CBaseDoc::DelUnNecText(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser) {
  CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  CNodeList found(0);
  CDataTreeChk(m_pTreeData, m_pXmlChkData).ChkNodeContents(strDataName, pData, pDef, &found);
  for (int i = 0; i < found.GetSize(); ++i) {
    CNodeOb* pNode = found.GetObjectA(i);
    pNode->SetEleName(CString());
    if (pProc) {
      CString strMsg;
      strMsg.Format("%s ... 削除\n", (LPCTSTR)NodePath(pNode->GetParentPtr()));
      pProc(lUser, strDataName, strMsg, 0, 0, 1);
    }
  }
}

int CBaseDoc::CheckOrgFileName(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser) {
  return RenameOrgElements(strDataName, pData, pProc, lUser, false);
}

int CBaseDoc::CheckSoftwareVersionInfo(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser) {
  return RenameOrgElements(strDataName, pData, pProc, lUser, true);
}
