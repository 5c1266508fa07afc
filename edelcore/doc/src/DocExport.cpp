// Export of one data kind: its XML file and DTD as the module's writer makes
// them, and the kind's documents copied under their delivered names.
#include "BaseDoc.h"

#include <sys/stat.h>

#include "DeliveryUtil.h"
#include "DocInternal.h"
#include "DocUtil.h"
#include "OutXml.h"

namespace {

void Report(DLVPROGRESSPROC pProc, long lUser, const CString& strData, const char* pszOk, const char* pszNg,
            const CString& strName, int nPos, int nTotal, int nResult) {
  if (!pProc) return;
  CString s;
  s.Format(nResult ? pszOk : pszNg, static_cast<LPCTSTR>(strName));
  pProc(lUser, strData, s, nPos, nTotal, nResult);
}

// Copies one file to a destination that the caller checked; a symbolic link
// already standing at the destination is never written through. strMadeFolder
// remembers the folder made or found last, so that a run of files into one
// folder looks it up once.
int CopyOne(const CString& strSrc, const CString& strDest, CString& strMadeFolder) {
  std::string dest = doc::LinuxPath(strDest);
  struct stat st;
  if (dest.empty() || (lstat(dest.c_str(), &st) == 0 && S_ISLNK(st.st_mode))) return 0;
  CString strFolder = GetFolderPart(strDest);
  if (strFolder != strMadeFolder) {
    if (!strFolder.IsEmpty() && !IsFolder(strFolder)) CreateFolder(strFolder);
    strMadeFolder = strFolder;
  }
  if (!CopyFile(strSrc, strDest, FALSE)) return 0;
  // The copy takes the source's mode; only a read-only one needs changing.
  if (stat(dest.c_str(), &st) != 0 || !(st.st_mode & S_IWUSR)) SetFileAttributes(strDest, FILE_ATTRIBUTE_NORMAL);
  return 1;
}

}  // namespace

int CBaseDoc::DataExportCom(CString strDataName, CString strFolder, COutXml* pOut, DLVPROGRESSPROC pProc,
                            long lUser) {
  static const char kFileOk[] = "%s ファイルの出力...OK\n";
  static const char kFileNg[] = "%s ファイルの出力...NG\n";
  int nLast = 0;
  bool bSpec = strDataName == "spec";
  if (!bSpec) {
    CString strFile;
    nLast = ExportXml(strDataName, strFolder, pOut, strFile);
    Report(pProc, lUser, strDataName, kFileOk, kFileNg, strFile, 60, 0, nLast);
    nLast = ExportDtd(strDataName, strFolder, pOut, strFile);
    Report(pProc, lUser, strDataName, kFileOk, kFileNg, strFile, 70, 0, nLast);
  }
  CStringArray paths, names;
  if (pOut) {
    pOut->GetKindPathAry(&paths);
    pOut->GetKindNameAry(&names);
  }
  INT_PTR nFiles = paths.GetSize() < names.GetSize() ? paths.GetSize() : names.GetSize();
  int nCopied = 0;
  CString strMadeFolder;
  for (INT_PTR i = 0; i < nFiles; ++i) {
    // Names come from the data tree: one that would leave the export
    // folder is not copied and is reported as failed.
    CString strName = bSpec ? dlv::FileNamePart(names[i]) : names[i];
    CString strDest;
    int nOk = 0;
    if (dlv::IsInsideName(strName)) {
      strDest = strFolder + "\\" + strName;
      nOk = CopyOne(paths[i], strDest, strMadeFolder);
    }
    if (nOk) ++nCopied;
    nLast = nOk;
    Report(pProc, lUser, strDataName, "%s の出力...OK\n", "%s の出力...NG\n", dlv::FileNamePart(names[i]),
           static_cast<int>(i + 1), static_cast<int>(nFiles), nOk);
  }
  if (pProc) {
    CString s;
    s.Format("%d 個のﾌｧｲﾙを出力しました。\n", nCopied);
    pProc(lUser, strDataName, s, 0, 0, nLast);
  }
  return nCopied;
}
