/*
 * Collects the file names, paths and sizes of one construction's delivery by kind, and copies DTD
 * files into an open output file. The constructor takes the data tree, the check tree, the data
 * folder and the construction number, and builds the .dlv path from the last two. The three list
 * getters share one route: KindNode finds the node of the kind and FileLists walks it, filling the
 * one array whose pointer is not null.
 */
#include "KitOutXml.h"

#include <KeyPath.h>
#include <PathFunc.h>

#include <vector>

#include "DocUtil.h"

namespace {

// Loops so that several delimiters in a row go too: "D:\data\/" becomes "D:\data". A bare "\" ends
// up empty.
CString NoTrailingDelimiter(CString s) {
  while (!s.IsEmpty() && (s.Right(1) == "\\" || s.Right(1) == "/")) s.Delete(s.GetLength() - 1);
  return s;
}

}  // namespace

CKitOutXml::CKitOutXml(CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree) {
  m_pTreeData = pTree;
  m_pXmlChkTree = pChkTree;
  m_strDataFolder = strDataFolder;
  m_nConNum = nConNum;
  // The number is padded to at least five digits: 12 gives documents\Dlv00012\Dlv00012.dlv.
  m_strDlvPath.Format("%s\\documents\\Dlv%05d\\Dlv%05d.dlv", static_cast<LPCTSTR>(strDataFolder), nConNum, nConNum);
}

CKitOutXml::~CKitOutXml() = default;

CString CKitOutXml::GetDataFolder() {
  // The output job's object holds the database's data folder it was made
  // for: the file lists ask for it once per delivered file, and the
  // settings store is not read again each time.
  if (!m_strDataFolder.IsEmpty()) return NoTrailingDelimiter(m_strDataFolder);
  // Reached when the object was made without a folder; a failed lookup gives an empty string.
  char buf[MAX_PATH * 2] = {0};
  if (!GetDBPath(buf, sizeof buf)) return CString();
  return NoTrailingDelimiter(CString(buf));
}

int CKitOutXml::GetPathAry(CStringArray* pPaths, CString strKind) {
  if (!pPaths || strKind.IsEmpty()) return 0;
  return FileLists(KindNode(strKind), strKind, pPaths, nullptr, nullptr);
}

int CKitOutXml::GetNameAry(CStringArray* pNames, CString strKind) {
  if (!pNames || strKind.IsEmpty()) return 0;
  return FileLists(KindNode(strKind), strKind, nullptr, pNames, nullptr);
}

int CKitOutXml::GetSizeAry(CDWordArray* pSizes, CString strKind) {
  if (!pSizes || strKind.IsEmpty()) return 0;
  return FileLists(KindNode(strKind), strKind, nullptr, nullptr, pSizes);
}

CString CKitOutXml::DtdFolderOf(const char* pszCriterion) {
  return NoTrailingDelimiter(GetHomeDir()) + "\\DtdFiles\\" + pszCriterion;
}

// Returns the bytes written, or -1 when the path is missing, a folder or cannot be opened. The
// whole file is read before the first write, so a short read returns 0 and leaves pFile untouched.
int CKitOutXml::CopyDtd(CFile* pFile, const CString& strPath) {
  DWORD dw = GetFileAttributes(strPath);
  if (dw == INVALID_FILE_ATTRIBUTES || (dw & FILE_ATTRIBUTE_DIRECTORY)) return -1;
  CFile in;
  if (!in.Open(strPath, CFile::modeRead | CFile::shareDenyNone)) return -1;
  ULONGLONG n = in.GetLength();
  std::vector<char> bytes(static_cast<size_t>(n));
  UINT got = n ? in.Read(bytes.data(), static_cast<UINT>(n)) : 0;
  in.Close();
  if (got != n) return 0;
  if (n) pFile->Write(bytes.data(), static_cast<UINT>(n));
  return static_cast<int>(n);
}
