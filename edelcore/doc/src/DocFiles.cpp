// The data tree file: loaders of the tree and of the other XML files, and
// the document's path functions.
#include "BaseDoc.h"

#include "DocInternal.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "win/pathmap.h"

#include <mbstring.h>

#if defined(HAVE_EDELFOLDERS)
#if __has_include("ReadLgcFile.h")
#include "ReadLgcFile.h"
#else
#include "EdelFolders.h"
#endif
#endif

// ---------------------------------------------------------------------------
// Loaders

CNodeOb* LoadFile(CString strPath) {
  char szExt[_MAX_EXT] = "";
  _splitpath(strPath, nullptr, nullptr, nullptr, szExt);
  CString strExt = szExt;
  // CString's == is case-sensitive, so both spellings are listed; any other extension ends in the
  // nullptr below.
  if (strExt == ".lgc" || strExt == ".LGC") return LoadLgcFile(strPath);
  if (strExt == ".dlv" || strExt == ".DLV") return LoadDlvFile(strPath);
  return nullptr;
}

// In a build without HAVE_EDELFOLDERS the answer is nullptr for every path, the same as for a file
// that failed to load.
CNodeOb* LoadLgcFile(CString strPath) {
#if defined(HAVE_EDELFOLDERS)
  CReadLgcFile reader(0);
  if (reader.LoadLgcFile(strPath) == 1) return reader.GetObTree();
#else
  (void)strPath;
#endif
  return nullptr;
}

CNodeOb* LoadDlvFile(CString strPath) { return LoadXmlFile(strPath); }

// On success the caller owns the returned tree. On failure whatever was read up to the error is
// deleted here. Both ways clear m_pObTree first, so the reader's destructor finds no tree.
CNodeOb* LoadXmlFile(CString strPath) {
  CReadXml reader(0);
  if (reader.ReadFileSax(strPath, false) != 1) {
    delete reader.m_pObTree;
    reader.m_pObTree = nullptr;
    return nullptr;
  }
  CNodeOb* pTree = reader.m_pObTree;
  reader.m_pObTree = nullptr;
  return pTree;
}

// ---------------------------------------------------------------------------
// Shared helpers

namespace doc {

// True for a name that is a single path component, so that joining it to a folder cannot lead out
// of that folder. An empty name passes.
bool IsPlainFolderName(const CString& strName) {
  if (strName == "." || strName == "..") return false;
  // The search goes by characters, not bytes: in Japanese code page 932 the second byte of a
  // character such as 表 is 0x5C, which a byte search would take for a backslash.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strName));
  return !_mbschr(p, '\\') && !_mbschr(p, '/') && !_mbschr(p, ':');
}

CString ConstructionFolder(const CString& strDataPath, int nConNum) {
  CString s;
  // Number 12 gives Dlv00012. The width is a minimum, so a six-digit number is written in full.
  s.Format("%s\\documents\\Dlv%05d", static_cast<LPCTSTR>(strDataPath), nConNum);
  return s;
}

void ReportOutsidePath(const CString& strItem) {
  CString strMsg;
  strMsg.Format("工事のフォルダの外を指すデータがあるため、処理しませんでした。\n%s", static_cast<LPCTSTR>(strItem));
  AfxMessageBox(strMsg, MB_OK | MB_ICONEXCLAMATION);
}

std::string LinuxPath(const CString& strPath) { return win::ToLinuxPath(strPath); }

}  // namespace doc

namespace {

bool FolderExists(const CString& strPath) {
  // A plain file of the same name gives false, because the directory bit is required.
  DWORD dw = GetFileAttributes(strPath);
  return dw != INVALID_FILE_ATTRIBUTES && (dw & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates a folder with its missing parents; true when it exists afterwards.
bool CreateNestedFolder(CString strPath) {
  // A trailing backslash would make ReverseFind below split off an empty last part instead of the
  // parent.
  strPath.TrimRight('\\');
  if (strPath.IsEmpty()) return false;
  if (FolderExists(strPath)) return true;
  int n = strPath.ReverseFind('\\');
  // CreateDirectory makes one level only, so the parents come first: for C:\a\b\c with only C:\a
  // present, the call recurses to make C:\a\b and then makes c.
  if (n > 0 && !FolderExists(strPath.Left(n))) {
    // A drive root ("C:") counts as present.
    CString strParent = strPath.Left(n);
    if (!(strParent.GetLength() == 2 && strParent[1] == ':') && !CreateNestedFolder(strParent)) return false;
  }
  // CreateDirectory also fails when the folder has appeared since the test above; the second look
  // counts that as success.
  return CreateDirectory(strPath, nullptr) || FolderExists(strPath);
}

CString UpperName(const CString& strName) {
  CString s = strName;
  s.MakeUpper();
  return s;
}

// A null node reads as an empty string, which GetFileDirectory relies on when its walk runs past
// the root.
CString GetAtt(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Path functions

CString CBaseDoc::CreateDlvPathName(const char* lpszSrc, const char* lpszDataName) {
  if (!lpszSrc || !*lpszSrc) return CString();
  char szName[_MAX_FNAME] = "", szExt[_MAX_EXT] = "";
  _splitpath(lpszSrc, nullptr, nullptr, szName, szExt);
  CString s;
  // The result is relative to the data path and nothing is copied or created. With number 12, data
  // name meet and source C:\in\a.doc it is documents\Dlv00012\MEET\a.doc.
  s.Format("documents\\Dlv%05d\\%s\\%s%s", m_nConNum, static_cast<LPCTSTR>(UpperName(lpszDataName ? lpszDataName : "")),
           szName, szExt);
  return s;
}

CString CBaseDoc::CreateDlvPathName(const char* lpszFullPath, CNodeOb*, int) {
  CString s = lpszFullPath ? lpszFullPath : "";
  // With an empty data path the pattern would be a lone backslash, and Replace would strip every
  // separator. A path that does not contain the data path comes back unchanged.
  if (!m_strDataPath.IsEmpty()) s.Replace(m_strDataPath + "\\", "");
  return s;
}

CString CBaseDoc::CreateDestPathName(const char* lpszSrc, const char* lpszFolder, const char* lpszNewName) {
  if (!lpszSrc || !*lpszSrc || !lpszFolder || !*lpszFolder) return CString();
  char szName[_MAX_FNAME] = "", szExt[_MAX_EXT] = "";
  // The extension is always the source's, and only the base name of lpszNewName is used: a.pdf
  // with the new name b.doc and folder D:\out gives D:\out\b.pdf.
  _splitpath(lpszSrc, nullptr, nullptr, szName, szExt);
  CString strName = szName;
  if (lpszNewName && *lpszNewName) {
    char szNew[_MAX_FNAME] = "";
    _splitpath(lpszNewName, nullptr, nullptr, szNew, nullptr);
    strName = szNew;
  }
  CString strFolder = lpszFolder;
  // Right(1) looks at the last byte, which may be the second half of a double-byte character.
  // Cutting it then would tear the folder's last character.
  if (strFolder.Right(1) == "\\" && !_ismbstrail(reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strFolder)),
                                                  reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strFolder)) +
                                                      strFolder.GetLength() - 1))
    strFolder = strFolder.Left(strFolder.GetLength() - 1);
  CString s;
  s.Format("%s\\%s%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName), szExt);
  return s;
}

CString CBaseDoc::GetFileDirectory(CString strDataName) {
  // An empty result means the name was refused and the user has been told.
  if (!doc::IsPlainFolderName(strDataName)) {
    doc::ReportOutsidePath(strDataName);
    return CString();
  }
  CString s;
  s.Format("%s\\%s", static_cast<LPCTSTR>(doc::ConstructionFolder(m_strDataPath, m_nConNum)),
           static_cast<LPCTSTR>(UpperName(strDataName)));
  if (!FolderExists(s)) CreateNestedFolder(s);
  return s;
}

CString CBaseDoc::GetFileDirectory(CNodeOb* pNode, int) {
  if (!pNode) return CString();
  CString strRel;
  CNodeOb* pCur = pNode;
  while (pCur && GetAtt(pCur, "item_type") != "binder") {
    CString strFolder = GetAtt(pCur, "folder_name");
    if (!doc::IsPlainFolderName(strFolder)) {
      doc::ReportOutsidePath(pCur->GetXmlNodePath() + " folder_name=" + strFolder);
      return CString();
    }
    strRel = strFolder + "\\" + strRel;
    pCur = pCur->GetParentPtr();
  }
  // pCur is null here when no ancestor is a binder; the name is then empty.
  CString strData = GetAtt(pCur, "data_name");
  if (!doc::IsPlainFolderName(strData)) {
    doc::ReportOutsidePath((pCur ? pCur->GetXmlNodePath() : CString()) + " data_name=" + strData);
    return CString();
  }
  CString s;
  s.Format("%s\\%s\\%s", static_cast<LPCTSTR>(doc::ConstructionFolder(m_strDataPath, m_nConNum)),
           static_cast<LPCTSTR>(UpperName(strData)), static_cast<LPCTSTR>(strRel));
  // strRel is either empty (the node is the binder itself) or ends in a backslash, so the last
  // byte is a real separator and needs no double-byte test.
  if (s.Right(1) == "\\") s = s.Left(s.GetLength() - 1);
  if (!FolderExists(s)) CreateNestedFolder(s);
  return s;
}

void CBaseDoc::CreateDataFolder(CString strParent, CString strChild) {
  if (strParent.IsEmpty() || strChild.IsEmpty()) return;
  CString s;
  s.Format("%s\\%s", static_cast<LPCTSTR>(strParent), static_cast<LPCTSTR>(strChild));
  // Missing parents are made too, so strParent need not exist yet.
  CreateNestedFolder(s);
}

CNodeOb* CBaseDoc::GetTreeItemData(CNodeOb* pViewNode) {
  if (!pViewNode || !m_pTreeData) return nullptr;
  CString strPath;
  // The path text in this attribute is the link from a view node to the data tree; a view node
  // without one has no data counterpart.
  if (!pViewNode->GetAttValue(CString("path"), &strPath) || strPath.IsEmpty()) return nullptr;
  return m_pTreeData->GetChildByPath(strPath);
}
