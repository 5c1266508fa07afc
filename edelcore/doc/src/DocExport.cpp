// Export of one data kind: its XML file and DTD as the module's writer makes
// them, and the kind's documents copied under their delivered names.
#include "BaseDoc.h"

#include <dirent.h>

#include <cstring>
#include <map>
#include <string>
#include <unordered_set>

#include <win/codepage.h>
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

// Copies one file to a destination that the caller checked, through the
// file layer's mapping of the destination: a name that is there already in
// any case is replaced by CopyFile's rules. A symbolic link already standing
// at the destination is never written through.
int CopyMapped(const CString& strSrc, const CString& strDest) {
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

// A folder the export copies into. Its names are known when the export made
// it, or read them once when it found the folder there: a file whose name,
// folded as the file layer compares names, is new there is copied to its
// own path in the folder without a lookup through the file layer. A name
// already there in some case (a file of an earlier export, a second
// spelling within this one) takes the mapped way and replaces that file.
struct ExportFolder {
  std::string linuxPath;  // empty: every name takes the mapped way
  std::unordered_set<std::u16string> names;
};

// Folders holding more names than this are not read: their files take the
// mapped way, as the file layer keeps such listings itself.
constexpr size_t kMostFolderNames = 200000;

void OpenExportFolder(const CString& strFolder, ExportFolder& folder) {
  const bool bThere = IsFolder(strFolder) != FALSE;
  if (!bThere && !CreateFolder(strFolder)) return;
  std::string path;
  if (!win::ResolvePath(strFolder, path) || path.empty()) return;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (bThere) {
    DIR* d = opendir(path.c_str());
    if (!d) return;
    bool bAll = true;
    while (dirent* e = readdir(d)) {
      if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
      if (folder.names.size() >= kMostFolderNames) {
        bAll = false;
        break;
      }
      folder.names.insert(win::FoldName(e->d_name));
    }
    closedir(d);
    if (!bAll) {
      folder.names.clear();
      return;
    }
  }
  folder.linuxPath = std::move(path);
}

// Copies the source (its Linux path, checked to be a regular file inside the
// construction's folder) to the destination the caller checked. Each folder
// of the destinations is made or read once, however the files alternate
// between them.
int CopyOne(const std::string& source, const CString& strDest, std::map<CString, ExportFolder>& folders) {
  const CString strFolder = GetFolderPart(strDest);
  auto known = folders.find(strFolder);
  if (known == folders.end()) {
    known = folders.emplace(strFolder, ExportFolder()).first;
    if (!strFolder.IsEmpty()) OpenExportFolder(strFolder, known->second);
  }
  ExportFolder& folder = known->second;
  const CString strName = strDest.Mid(strFolder.GetLength());
  // The name as the file layer writes it: converted as it is, when it
  // converts back to itself (an ASCII name is its own conversion).
  bool bAscii = true;
  for (const char* p = strName; *p && bAscii; ++p) bAscii = static_cast<unsigned char>(*p) < 0x80;
  const std::string name =
      bAscii ? std::string(static_cast<LPCTSTR>(strName)) : win::ToUtf8(static_cast<LPCTSTR>(strName));
  const bool bPlain = !folder.linuxPath.empty() && !name.empty() && name != "." && name != ".." &&
                      name.find('/') == std::string::npos &&
                      (bAscii || win::FromUtf8(name) == static_cast<LPCTSTR>(strName));
  if (bPlain && folder.names.insert(win::FoldName(name)).second) {
    // A new name: made by an exclusive create. Should something stand there
    // after all, it is replaced by CopyFile's rules, a link refused. The
    // source is opened under the share mode CopyFile takes.
    return win::CopyPathToPath(source, folder.linuxPath + "/" + name,
                               win::COPY_HANDLE_NO_FOLLOW | win::COPY_HANDLE_WRITABLE |
                                   win::COPY_HANDLE_CREATE_FIRST)
               ? 1
               : 0;
  }
  // A name of another form may be written under some other spelling: the
  // folder's names are not known from here on.
  if (!bPlain) {
    folder.linuxPath.clear();
    folder.names.clear();
  }
  return CopyMapped(win::ToWindowsPath(source).c_str(), strDest);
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
  std::map<CString, ExportFolder> folders;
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
      nOk = CopyOne(source, strDest, folders);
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
