// Export of one data kind: its XML file and DTD as the module's writer makes
// them, and the kind's documents copied under their delivered names.
#include "BaseDoc.h"

#include <sys/stat.h>

#include <set>
#include <string>

#include <win/filecopy.h>
#include <win/pathinside.h>
#include <win/pathmap.h>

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
// already standing at the destination is never written through. madeFolders
// holds the folders made or found so far, so that each is looked up once
// however the files alternate between them.
int CopyOne(const CString& strSrc, const CString& strDest, std::set<std::string>& madeFolders) {
  CString strFolder = GetFolderPart(strDest);
  if (madeFolders.insert(static_cast<LPCTSTR>(strFolder)).second && !strFolder.IsEmpty() && !IsFolder(strFolder))
    CreateFolder(strFolder);
  // The mapping tells whether the destination is there already, under its
  // name in any case.
  std::string dest;
  const bool bNew = !win::ResolvePath(strDest, dest);
  if (dest.empty()) return 0;
  // The source is opened once, under the share mode CopyFile takes, and
  // copied from that handle.
  HANDLE hSrc =
      CreateFile(strSrc, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (hSrc == INVALID_HANDLE_VALUE) return 0;
  // The copy takes the source's mode, made writable. A new destination is
  // made by an exclusive create, without a look at it first; one that is
  // there, or that appeared meanwhile, is replaced by CopyFile's rules.
  const DWORD dwFlags =
      win::COPY_HANDLE_NO_FOLLOW | win::COPY_HANDLE_WRITABLE | (bNew ? win::COPY_HANDLE_CREATE_FIRST : 0);
  BOOL bOk = win::CopyHandleToPath(hSrc, dest, dwFlags);
  CloseHandle(hSrc);
  return bOk ? 1 : 0;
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
  std::set<std::string> madeFolders;
  // Every source is looked up against the construction's folder; the
  // folders the files lie in are resolved once for the whole list.
  win::InsideResolver inside(doc::ConstructionFolder(m_strDataPath, m_nConNum));
  for (INT_PTR i = 0; i < nFiles; ++i) {
    // Names come from the data tree: one that would leave the export
    // folder is not copied and is reported as failed. So is a source that
    // is no regular file inside the construction's folder ("..\\x", a full
    // path elsewhere, a link out, a device): its reason is named.
    CString strName = bSpec ? dlv::FileNamePart(names[i]) : names[i];
    CString strDest;
    int nOk = 0;
    std::string source;
    win::InsideFault fault = inside.ResolveFile(paths[i], source, win::kMaxDataFileBytes);
    if (!dlv::IsInsideName(strName)) fault = win::InsideFault::Outside;
    if (fault == win::InsideFault::None) {
      strDest = strFolder + "\\" + strName;
      nOk = CopyOne(win::ToWindowsPath(source).c_str(), strDest, madeFolders);
    }
    if (nOk) ++nCopied;
    nLast = nOk;
    CString strNg = "%s の出力...NG\n";
    if (fault != win::InsideFault::None && fault != win::InsideFault::Missing) {
      CString strShown = paths[i];
      strShown.Replace("%", "%%");  // the line is a format of the report
      strNg.Format("%%s の出力...NG（%s: %s）\n", win::InsideFaultText(fault), static_cast<LPCTSTR>(strShown));
    }
    Report(pProc, lUser, strDataName, "%s の出力...OK\n", strNg, dlv::FileNamePart(names[i]),
           static_cast<int>(i + 1), static_cast<int>(nFiles), nOk);
  }
  if (pProc) {
    CString s;
    s.Format("%d 個のﾌｧｲﾙを出力しました。\n", nCopied);
    pProc(lUser, strDataName, s, 0, 0, nLast);
  }
  return nCopied;
}
