#include "KitOutXml.h"

#include <KeyPath.h>
#include <PathFunc.h>

#include "DocUtil.h"

namespace {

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
  m_strDlvPath.Format("%s\\documents\\Dlv%05d\\Dlv%05d.dlv", static_cast<LPCTSTR>(strDataFolder), nConNum, nConNum);
}

CKitOutXml::~CKitOutXml() = default;

CString CKitOutXml::GetDataFolder() {
  // The output job's object holds the database's data folder it was made
  // for: the file lists ask for it once per delivered file, and the
  // settings store is not read again each time.
  if (!m_strDataFolder.IsEmpty()) return NoTrailingDelimiter(m_strDataFolder);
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
