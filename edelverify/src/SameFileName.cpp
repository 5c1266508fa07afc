/*
 * Settles what to do when a target file name is already taken. The result is 0 when strPath can be
 * used as it now stands, 1 when the user chose to overwrite, and -1 on cancel.
 */
#include <windows.h>

#include "OverwriteConfirmDlg.h"
#include "StrChk.h"
#include "win/crt.h"
#include "win/fileapi.h"

namespace {

// A file search on the path: also finds a folder of that name.
bool Exists(const CString& strPath) {
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(strPath, &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

}  // namespace

int CStrChk::ChkSameFileName(CString& strPath, int bAsk) {
  char szDrive[_MAX_DRIVE + 1] = {0};
  char szDir[_MAX_DIR + 1] = {0};
  char szName[_MAX_FNAME + 1] = {0};
  char szExt[_MAX_EXT + 1] = {0};
  _splitpath(strPath, szDrive, szDir, szName, szExt);
  if (!Exists(strPath)) return 0;
  if (bAsk) {
    CString strMsg;
    strMsg.Format("既に 『%s%s』 が存在します。上書きしますか？", szName, szExt);
    COverwriteConfirmDlg dlg(nullptr);
    int nResult = dlg.DoModal(strMsg);
    if (nResult != 0) return nResult < 0 ? -1 : nResult;
  }
  // Reached without asking, or after the add button. For report.pdf it tries report_01.pdf,
  // report_02.pdf and so on; strPath changes only once a free name is found.
  for (int n = 1;; ++n) {
    CString strFile, strCandidate;
    strFile.Format("%s_%02d%s", szName, n, szExt);
    strCandidate.Format("%s%s%s", szDrive, szDir, static_cast<LPCTSTR>(strFile));
    if (!Exists(strCandidate)) {
      strPath = strCandidate;
      return 0;
    }
  }
}
