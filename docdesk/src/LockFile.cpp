// The construction's lock file and the construction number query.
//
// The lock names the computer and user that have the construction open. It
// never exists half-written: its text goes into a private file beside it,
// which is opened and held (others may read, nobody may write or delete)
// and then linked under the lock's name in one step that fails when a lock
// already exists. An existing lock is taken over only when nobody holds it
// and its text is ours or empty; the takeover replaces it with our own held
// copy while holding the old one exclusively, so two processes cannot both
// take it over.
#include "DocDeskApp.h"

#include <ApiFuncs.h>
#include <afxdesk.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win/pathmap.h>

#include <cstdio>
#include <string>

namespace docdesk {

namespace {

// Reads an open file from its start; false when a read fails.
bool ReadAll(HANDLE h, CString& text) {
  std::string bytes;
  char buf[4096];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(h, buf, sizeof buf, &got, nullptr)) return false;
    if (got == 0) break;
    bytes.append(buf, got);
  }
  text = CString(bytes.data(), static_cast<int>(bytes.size()));
  return true;
}

// Writes the owner text into a private file beside the lock, and opens it
// held. Returns the held handle (INVALID_HANDLE_VALUE on failure) and the
// file's Linux path.
HANDLE MakeHeldCopy(const std::string& lockLinux, const CString& owner, std::string& tempLinux) {
  std::string folder = lockLinux.substr(0, lockLinux.rfind('/') + 1);
  std::string tmpl = folder + ".lock-XXXXXX";
  int fd = mkstemp(&tmpl[0]);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  tempLinux = tmpl;
  // Other workstations read the lock: it gets what a new file of the folder
  // would get, not mkstemp's private mode.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  const char* p = owner;
  size_t left = static_cast<size_t>(owner.GetLength());
  bool ok = true;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  close(fd);
  if (!ok) {
    unlink(tempLinux.c_str());
    return INVALID_HANDLE_VALUE;
  }
  std::string tempWin = win::ToWindowsPath(tempLinux);
  HANDLE h = ::CreateFile(tempWin.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) unlink(tempLinux.c_str());
  return h;
}

void SyncFolder(const std::string& linuxPath) {
  std::string folder = linuxPath.substr(0, linuxPath.rfind('/') + 1);
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// The held lock: closed when the object goes.
class CHeldLock : public CFile {
 public:
  explicit CHeldLock(HANDLE h) : CFile(h) { m_bCloseOnDelete = TRUE; }
};

CFile* HeldFile(HANDLE h) { return new CHeldLock(h); }

}  // namespace

CString LockPathOf(const CString& dlvPath) {
  if (dlvPath.GetLength() < 3) return CString();
  return dlvPath.Left(dlvPath.GetLength() - 3) + "lck";
}

LockResult TakeLock(const CString& dlvPath, const CString& owner, CFile** held, CString* holder) {
  if (held) *held = nullptr;
  CString lockPath = LockPathOf(dlvPath);
  std::string lockLinux;
  if (lockPath.IsEmpty() || !win::ToLinuxPath(lockPath, lockLinux)) return LockResult::Failed;

  // A lock that vanishes between our looks is looked at again, a few times.
  for (int attempt = 0; attempt < 5; ++attempt) {
    struct stat st;
    if (lstat(lockLinux.c_str(), &st) != 0) {
      std::string tempLinux;
      HANDLE h = MakeHeldCopy(lockLinux, owner, tempLinux);
      if (h == INVALID_HANDLE_VALUE) return LockResult::Failed;
      if (link(tempLinux.c_str(), lockLinux.c_str()) == 0) {
        unlink(tempLinux.c_str());
        SyncFolder(lockLinux);
        if (held) *held = HeldFile(h);
        else ::CloseHandle(h);
        return LockResult::Created;
      }
      int err = errno;
      ::CloseHandle(h);
      unlink(tempLinux.c_str());
      if (err != EEXIST) return LockResult::Failed;
      continue;  // somebody was quicker: look at their lock
    }

    // An existing lock: opened exclusively, it is nobody's at the moment.
    HANDLE h = ::CreateFile(lockPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD err = ::GetLastError();
      if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) continue;
      if (err != ERROR_SHARING_VIOLATION) return LockResult::Unreadable;
      // Held by a running program: respected whatever it says.
      if (holder) {
        holder->Empty();
        HANDLE r = ::CreateFile(lockPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
        if (r != INVALID_HANDLE_VALUE) {
          ReadAll(r, *holder);
          ::CloseHandle(r);
        }
      }
      return LockResult::OtherOwner;
    }
    CString text;
    if (!ReadAll(h, text)) {
      ::CloseHandle(h);
      return LockResult::Unreadable;
    }
    // Byte for byte: owners that differ only in case are different owners.
    if (!text.IsEmpty() && text != owner) {
      ::CloseHandle(h);
      if (holder) *holder = text;
      return LockResult::OtherOwner;
    }
    // A stale lock of ours, or an empty one: replaced by our own held copy
    // while the old one is still held exclusively.
    std::string tempLinux;
    HANDLE mine = MakeHeldCopy(lockLinux, owner, tempLinux);
    if (mine == INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return LockResult::Failed;
    }
    if (rename(tempLinux.c_str(), lockLinux.c_str()) != 0) {
      ::CloseHandle(mine);
      unlink(tempLinux.c_str());
      ::CloseHandle(h);
      return LockResult::Failed;
    }
    SyncFolder(lockLinux);
    ::CloseHandle(h);
    if (held) *held = HeldFile(mine);
    else ::CloseHandle(mine);
    return LockResult::Adopted;
  }
  return LockResult::Failed;
}

}  // namespace docdesk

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
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  HANDLE h = ::CreateFile(lockPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CString text;
    if (docdesk::ReadAll(h, text)) {
      int end = text.FindOneOf("\r\n");
      strOwner = end >= 0 ? text.Left(end) : text;
    }
    ::CloseHandle(h);
  }
  return 1;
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
