#include "KitDoc.h"

namespace modkit {

void Report(DLVPROGRESSPROC pProc, long lUser, const CString& strData, const CString& strText) {
  if (pProc) pProc(lUser, strData, strText, 0, 0, 1);
}

int WriteBinderFile(const CString& strFolder, const CString& strName, const std::function<int(CFile*)>& write) {
  if (strName.IsEmpty()) return 0;
  CFile f;
  if (!f.Open(strFolder + "\\" + strName, CFile::modeCreate | CFile::modeWrite)) return 0;
  int n = write(&f);
  f.Close();
  return n > 0 ? 1 : 0;
}

int ExportKindXml(COutXml* pOut, const CString& strFolder, const CString& strFileName) {
  if (!pOut) return 0;
  return WriteBinderFile(strFolder, strFileName, [&](CFile* f) { return pOut->CreateKindXml(f); });
}

int ExportKindDtd(COutXml* pOut, const CString& strFolder, const CString& strFileName, const CString& strDataName) {
  if (!pOut) return 0;
  return WriteBinderFile(strFolder, strFileName, [&](CFile* f) { return pOut->CreateKindDtd(f, strDataName); });
}

}  // namespace modkit
