// The construction's lock file (taken through the shared lock of the
// document library) and the construction number query.
#include "DocDeskApp.h"

#include <ApiFuncs.h>
#include <afxdesk.h>
#include <win/lockfile.h>

#include <string>

CString CDocDeskApp::OwnerText() {
  char buf[512] = {0};
  if (!::GetLgcUserName(buf, sizeof buf)) buf[0] = 0;
  return CString(buf);
}

CString CDocDeskApp::GetLockFileName() const {
  CString path;
  path.Format("%s\\documents\\Dlv%05ld\\Dlv%05ld.lck", (LPCTSTR)m_strDataPath, m_lConNumber, m_lConNumber);
  return path;
}

int CDocDeskApp::ReadLockOwner(CString strDlvPath, CString& strOwner) {
  strOwner.Empty();
  CString lockPath = docdesk::LockPathOf(strDlvPath);
  if (lockPath.IsEmpty()) return 0;
  DWORD attrs = ::GetFileAttributes(lockPath);
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  // Read without following a link, without waiting on a FIFO and only as
  // far as a lock's text goes; whatever lies under the name counts as a lock.
  std::string text;
  switch (win::ReadLockFileAt(lockPath, text)) {
    case win::LockFileState::Missing:
      return 0;
    case win::LockFileState::Read:
      strOwner = win::LockTextFirstLine(text).c_str();
      return 1;
    default:
      return 1;
  }
}

int CDocDeskApp::CreateLockFile(CString strDlvPath) {
  if (strDlvPath.IsEmpty()) return 0;
  CFile* held = nullptr;
  CString holder;
  docdesk::LockResult result = docdesk::TakeLock(strDlvPath, OwnerText(), &held, &holder);
  if (held) {
    delete m_pLockFile;
    m_pLockFile = held;
  }
  if (result == docdesk::LockResult::OtherOwner || result == docdesk::LockResult::Unreadable) m_bLockedByOther = 1;
  return 1;
}

int CDocDeskApp::ReleaseLockFile(CString strDlvPath) {
  CString lockPath = docdesk::LockPathOf(strDlvPath);
  // Only a lock this instance holds is ours to delete.
  if (!m_pLockFile) return 0;
  delete m_pLockFile;
  m_pLockFile = nullptr;
  if (lockPath.IsEmpty()) return 0;
  return ::DeleteFile(lockPath) ? 1 : 0;
}

BOOL CDocDeskApp::TakeConstructionLock() {
  CFile* held = nullptr;
  CString holder;
  switch (docdesk::TakeLock(m_strDlvFilePath, OwnerText(), &held, &holder)) {
    case docdesk::LockResult::Created:
    case docdesk::LockResult::Adopted:
      delete m_pLockFile;
      m_pLockFile = held;
      return TRUE;
    case docdesk::LockResult::OtherOwner: {
      m_bLockedByOther = 1;
      int end = holder.FindOneOf("\r\n");
      if (end >= 0) holder = holder.Left(end);
      CString msg;
      msg.Format("選択された工事は 『 %s 』さんが使用中のため開けません。", (LPCTSTR)holder);
      AfxMessageBox(msg, MB_OK);
      return FALSE;
    }
    case docdesk::LockResult::Unreadable:
      // Without knowing who holds it, the construction opens read-only.
      AfxMessageBox("ERROR! : ロックファイルの読み込みエラー", MB_OK);
      m_bLockedByOther = 1;
      return TRUE;
    case docdesk::LockResult::Failed:
      break;
  }
  return TRUE;
}

LRESULT CDocDeskApp::OnQueryConNumber(WPARAM wParam, LPARAM) {
  HWND asker = reinterpret_cast<HWND>(wParam);
  // A window of another program comes as that program's own handle.
  if (DWORD pid = AfxGetMessageSenderProcessId()) asker = AfxFindWindowOfProcess(pid, static_cast<ULONG_PTR>(wParam));
  if (asker) ::SendMessage(asker, 6024, 0, static_cast<LPARAM>(m_lConNumber));
  return 1;
}
