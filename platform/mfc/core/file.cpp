// CFile over the platform's file handles (Windows-style paths, share modes).
#include <afx.h>

#include <string>

#include "mbcs.h"
#include "timeconv.h"

// Wraps a Windows file handle together with its path, and turns failed system calls into
// CFileException. Open() translates the mode flags for CreateFile and reports failure by its
// return value, whereas the reading, writing and positioning methods throw through
// ThrowLastError(). m_bCloseOnDelete records whether the destructor must close the handle; Open()
// sets it, and Close() and Abort() clear it. The path helpers step through text by whole code page
// 932 characters, and the static status functions work on names without a CFile object.
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) {}

// Wraps a handle that belongs to someone else: the destructor leaves it open, though an explicit
// Close() still closes it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

// Open() fills the local exception, and its values are then thrown in a new heap exception, since
// the local one ends with this scope.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) {
    // Close() can throw, and an exception leaving a destructor would end the program. The error is
    // dropped here, so code that must know whether closing worked has to call Close() itself.
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
}

// Reads the thread's last error, so it must directly follow the failed call, before anything else
// can change that value.
void CFile::ThrowLastError() const { CFileException::ThrowOsError((LONG)::GetLastError(), m_strFileName); }

// Returns FALSE on failure and fills pException if one is given; it does not throw for a file that
// cannot be opened.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pException) {
  m_bCloseOnDelete = FALSE;
  m_hFile = hFileNull;
  m_strFileName.Empty();
  if (lpszFileName == NULL || *lpszFileName == '\0') {
    if (pException != NULL) {
      pException->m_lOsError = ERROR_INVALID_NAME;
      pException->m_cause = CFileException::badPath;
      pException->m_strFileName = lpszFileName;
    }
    return FALSE;
  }

  char szFull[_MAX_PATH * 2];
  // The full path is kept for later messages and status queries, so they still name the right file
  // after the current directory changes. If it can't be formed, the name is kept as given.
  if (AfxFullPath(szFull, lpszFileName))
    m_strFileName = szFull;
  else
    m_strFileName = lpszFileName;

  DWORD dwAccess = 0;
  switch (nOpenFlags & 3) {
    case modeRead: dwAccess = GENERIC_READ; break;
    case modeWrite: dwAccess = GENERIC_WRITE; break;
    case modeReadWrite: dwAccess = GENERIC_READ | GENERIC_WRITE; break;
    default: dwAccess = GENERIC_READ; break;
  }

  DWORD dwShareMode = 0;
  // The flags say what others are denied, while Windows wants what they are allowed:
  // shareDenyWrite becomes FILE_SHARE_READ. Compatibility mode and unknown values share nothing.
  switch (nOpenFlags & 0x70) {
    default:
    case shareCompat:
    case shareExclusive: dwShareMode = 0; break;
    case shareDenyWrite: dwShareMode = FILE_SHARE_READ; break;
    case shareDenyRead: dwShareMode = FILE_SHARE_WRITE; break;
    case shareDenyNone: dwShareMode = FILE_SHARE_WRITE | FILE_SHARE_READ; break;
  }

  DWORD dwCreateFlag;
  // modeNoTruncate matters only together with modeCreate: the pair keeps an existing file's
  // contents, while modeCreate alone empties it. Without modeCreate the file must already exist.
  if (nOpenFlags & modeCreate)
    dwCreateFlag = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  else
    dwCreateFlag = OPEN_EXISTING;

  DWORD dwFlags = FILE_ATTRIBUTE_NORMAL;
  if (nOpenFlags & osNoBuffer) dwFlags |= FILE_FLAG_NO_BUFFERING;
  if (nOpenFlags & osWriteThrough) dwFlags |= FILE_FLAG_WRITE_THROUGH;
  if (nOpenFlags & osRandomAccess) dwFlags |= FILE_FLAG_RANDOM_ACCESS;
  if (nOpenFlags & osSequentialScan) dwFlags |= FILE_FLAG_SEQUENTIAL_SCAN;

  HANDLE hFile = ::CreateFile(lpszFileName, dwAccess, dwShareMode, NULL, dwCreateFlag, dwFlags, NULL);
  if (hFile == INVALID_HANDLE_VALUE) {
    if (pException != NULL) {
      pException->m_lOsError = (LONG)::GetLastError();
      pException->m_cause = CFileException::OsErrorToException(pException->m_lOsError);
      pException->m_strFileName = lpszFileName;
    }
    m_strFileName.Empty();
    return FALSE;
  }
  // Only a successful open stores the handle and makes this object responsible for closing it.
  m_hFile = hFile;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

// May return less than nCount near the end of the file and 0 at the end; neither is an error.
UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  DWORD dwRead = 0;
  if (!::ReadFile(m_hFile, lpBuf, nCount, &dwRead, NULL)) ThrowLastError();
  return (UINT)dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  DWORD nWritten = 0;
  if (!::WriteFile(m_hFile, lpBuf, nCount, &nWritten, NULL)) ThrowLastError();
  // The system call succeeded but wrote too little, so there is no system code to report; the
  // cause is set to diskFull and -1 fills the code.
  if (nWritten != nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

// nFrom goes to Windows unchanged, so begin, current and end must equal its move methods. The
// result is the new position from the start of the file.
ULONGLONG CFile::Seek64(LONGLONG lOff, UINT nFrom) {
  LARGE_INTEGER li;
  li.QuadPart = lOff;
  LARGE_INTEGER liNew;
  liNew.QuadPart = 0;
  if (!::SetFilePointerEx(m_hFile, li, &liNew, (DWORD)nFrom)) ThrowLastError();
  return (ULONGLONG)liNew.QuadPart;
}

// The result is cut to 32 signed bits: position 3,000,000,000 comes back as -1,294,967,296. Use
// Seek64() for files of 2 GB or more.
LONG CFile::Seek(LONG lOff, UINT nFrom) { return (LONG)Seek64(lOff, nFrom); }

// Moving by 0 from the current position reports it without changing it, which is why the
// const_cast does no harm.
ULONGLONG CFile::GetPosition64() const { return const_cast<CFile*>(this)->Seek64(0, current); }
LONG CFile::GetPosition() const { return (LONG)GetPosition64(); }

void CFile::SeekToBegin() { Seek64(0, begin); }
LONG CFile::SeekToEnd() { return (LONG)Seek64(0, end); }

ULONGLONG CFile::GetLength64() const {
  LARGE_INTEGER li;
  if (!::GetFileSizeEx(m_hFile, &li)) ThrowLastError();
  return (ULONGLONG)li.QuadPart;
}

// Returns only the low 32 bits: a length of 5,368,709,120 gives 1,073,741,824.
DWORD CFile::GetLength() const { return (DWORD)GetLength64(); }

// SetEndOfFile cuts or extends at the current position, so the seek must come first. Afterwards
// the position is at the new end.
void CFile::SetLength(DWORD dwNewLen) {
  Seek64((LONGLONG)dwNewLen, begin);
  if (!::SetEndOfFile(m_hFile)) ThrowLastError();
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  if (!::FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Close() {
  BOOL bError = FALSE;
  if (m_hFile != hFileNull) bError = !::CloseHandle(m_hFile);
  // Saved at once, because the string work below could change the last error.
  DWORD dwError = ::GetLastError();
  // The members are reset before any throw, so neither a second Close() nor the destructor closes
  // the same handle again.
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  CString strName = m_strFileName;
  m_strFileName.Empty();
  if (bError) CFileException::ThrowOsError((LONG)dwError, strName);
}

// Like Close(), but a failure is ignored and nothing is thrown.
void CFile::Abort() {
  if (m_hFile != hFileNull) ::CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

// The caller owns the returned object. Both handles refer to the same open file and share one
// position, so a seek or read through one moves the other.
CFile* CFile::Duplicate() const {
  HANDLE hFile = INVALID_HANDLE_VALUE;
  if (!::DuplicateHandle(::GetCurrentProcess(), m_hFile, ::GetCurrentProcess(), &hFile, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
    ThrowLastError();
  CFile* pFile = new CFile(hFile);
  pFile->m_bCloseOnDelete = m_bCloseOnDelete;
  pFile->m_strFileName = m_strFileName;
  return pFile;
}

// The high halves are 0, so a range must start below 4 GB. Unlock with the same position and
// count.
void CFile::LockRange(DWORD dwPos, DWORD dwCount) {
  if (!::LockFile(m_hFile, dwPos, 0, dwCount, 0)) ThrowLastError();
}

void CFile::UnlockRange(DWORD dwPos, DWORD dwCount) {
  if (!::UnlockFile(m_hFile, dwPos, 0, dwCount, 0)) ThrowLastError();
}

UINT CFile::GetBufferPtr(UINT nCommand, UINT, void** ppBufStart, void** ppBufMax) {
  // Plain files have no buffer of their own.
  if (nCommand == bufferCheck) return 0;
  if (ppBufStart) *ppBufStart = NULL;
  if (ppBufMax) *ppBufMax = NULL;
  return 0;
}

// ---------------------------------------------------------------------------
// Names

CString CFile::GetFilePath() const { return m_strFileName; }

// Changes only the stored name; no file on disk is renamed.
void CFile::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

CString CFile::GetFileName() const {
  char sz[_MAX_PATH * 2];
  AfxGetFileName(m_strFileName, sz, sizeof sz);
  return sz;
}

CString CFile::GetFileTitle() const {
  char sz[_MAX_PATH * 2];
  AfxGetFileTitle(m_strFileName, sz, sizeof sz);
  return sz;
}

// The output buffer must hold _MAX_PATH * 2 bytes, as no size is passed. On failure with a
// non-null input it still receives that input, shortened if necessary.
BOOL AFXAPI AfxFullPath(LPTSTR lpszPathOut, LPCTSTR lpszFileIn) {
  if (lpszPathOut == NULL) return FALSE;
  *lpszPathOut = '\0';
  if (lpszFileIn == NULL) return FALSE;
  DWORD n = ::GetFullPathName(lpszFileIn, _MAX_PATH * 2, lpszPathOut, NULL);
  // 0 means failure; a value at or above the buffer size is the space needed, and then no usable
  // path was written.
  if (n == 0 || n >= _MAX_PATH * 2) {
    size_t len = std::strlen(lpszFileIn);
    if (len >= _MAX_PATH * 2) len = _MAX_PATH * 2 - 1;
    std::memcpy(lpszPathOut, lpszFileIn, len);
    lpszPathOut[len] = '\0';
    return FALSE;
  }
  return TRUE;
}

// The name after the last "\", "/" or ":" (never a trail byte).
static const char* FileNamePart(LPCTSTR lpszPathName) {
  const char* pName = lpszPathName;
  // In code page 932 the second byte of a character can equal a backslash: 表 is 0x95 0x5C.
  // Stepping by character, "C:\表.txt" gives "表.txt"; stepping by byte would give ".txt".
  for (const char* p = lpszPathName; *p; p += mbcs::CharLen(p))
    if (mbcs::CharLen(p) == 1 && (*p == '\\' || *p == '/' || *p == ':')) pName = p + 1;
  return pName;
}

// Without a buffer it returns the size needed including the terminator, 6 for "a.txt"; with one it
// copies as many whole characters as fit and returns 0.
UINT AFXAPI AfxGetFileName(LPCTSTR lpszPathName, LPTSTR lpszTitle, UINT nMax) {
  if (lpszPathName == NULL) return 0;
  const char* pName = FileNamePart(lpszPathName);
  UINT nLen = (UINT)std::strlen(pName);
  if (lpszTitle == NULL || nMax == 0) return nLen + 1;
  UINT n = (UINT)mbcs::TruncateAt(pName, (int)nMax - 1);
  std::memcpy(lpszTitle, pName, n);
  lpszTitle[n] = '\0';
  return 0;
}

UINT AFXAPI AfxGetFileTitle(LPCTSTR lpszPathName, LPTSTR lpszTitle, UINT nMax) {
  if (lpszPathName == NULL) return 0;
  const char* pName = FileNamePart(lpszPathName);
  // The search starts at the name, so dots in folder names don't count. The last dot decides:
  // "c.tar.gz" gives "c.tar".
  const char* pDot = mbcs::FindLastChar(pName, '.');
  UINT nLen = pDot ? (UINT)(pDot - pName) : (UINT)std::strlen(pName);
  if (lpszTitle == NULL || nMax == 0) return nLen + 1;
  // TruncateAt() reads up to a terminator, so the title needs a copy that ends before the
  // extension.
  std::string title(pName, nLen);
  UINT n = (UINT)mbcs::TruncateAt(title.c_str(), (int)nMax - 1);
  std::memcpy(lpszTitle, title.data(), n);
  lpszTitle[n] = '\0';
  return 0;
}

// Compares the full paths, ignoring the case of ASCII letters: "C:/Data/x" equals "c:\data\X". The
// files need not exist.
BOOL AFXAPI AfxComparePath(LPCTSTR lpszPath1, LPCTSTR lpszPath2) {
  char sz1[_MAX_PATH * 2], sz2[_MAX_PATH * 2];
  AfxFullPath(sz1, lpszPath1);
  AfxFullPath(sz2, lpszPath2);
  // Separators compare alike.
  for (char* p = sz1; *p; p += mbcs::CharLen(p))
    if (*p == '/') *p = '\\';
  for (char* p = sz2; *p; p += mbcs::CharLen(p))
    if (*p == '/') *p = '\\';
  return mbcs::CompareNoCase(sz1, sz2) == 0;
}

// ---------------------------------------------------------------------------
// Status, rename and remove

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  // The name is filled in before the handle is checked, so it is present even when FALSE is
  // returned.
  rStatus = CFileStatus();
  size_t n = (size_t)m_strFileName.GetLength();
  if (n >= sizeof rStatus.m_szFullName) n = sizeof rStatus.m_szFullName - 1;
  std::memcpy(rStatus.m_szFullName, (LPCTSTR)m_strFileName, n);
  rStatus.m_szFullName[n] = '\0';
  if (m_hFile == hFileNull) return FALSE;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(m_hFile, &info)) return FALSE;
  rStatus.m_ctime = afxtime::FileTimeToCTime(info.ftCreationTime);
  rStatus.m_atime = afxtime::FileTimeToCTime(info.ftLastAccessTime);
  rStatus.m_mtime = afxtime::FileTimeToCTime(info.ftLastWriteTime);
  // Creation and access times that come out as 0 are replaced by the write time.
  if (rStatus.m_ctime.GetTime() == 0) rStatus.m_ctime = rStatus.m_mtime;
  if (rStatus.m_atime.GetTime() == 0) rStatus.m_atime = rStatus.m_mtime;
  rStatus.m_size64 = ((ULONGLONG)info.nFileSizeHigh << 32) | info.nFileSizeLow;
  rStatus.m_size = (LONG)info.nFileSizeLow;
  // An ordinary file reads as 0 because the NORMAL bit is removed. Only the low eight attribute
  // bits survive the cast.
  rStatus.m_attribute = (BYTE)(info.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
  return TRUE;
}

// Queries by name without opening the file, and returns FALSE instead of throwing when it can't be
// read.
BOOL PASCAL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus) {
  rStatus = CFileStatus();
  if (lpszFileName == NULL) return FALSE;
  char szFull[_MAX_PATH * 2];
  AfxFullPath(szFull, lpszFileName);
  int n = mbcs::TruncateAt(szFull, (int)sizeof rStatus.m_szFullName - 1);
  std::memcpy(rStatus.m_szFullName, szFull, (size_t)n);
  rStatus.m_szFullName[n] = '\0';

  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesEx(lpszFileName, GetFileExInfoStandard, &data)) return FALSE;
  rStatus.m_attribute = (BYTE)(data.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
  rStatus.m_size64 = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  rStatus.m_size = (LONG)data.nFileSizeLow;
  rStatus.m_mtime = afxtime::FileTimeToCTime(data.ftLastWriteTime);
  rStatus.m_ctime = afxtime::FileTimeToCTime(data.ftCreationTime);
  rStatus.m_atime = afxtime::FileTimeToCTime(data.ftLastAccessTime);
  if (rStatus.m_ctime.GetTime() == 0) rStatus.m_ctime = rStatus.m_mtime;
  if (rStatus.m_atime.GetTime() == 0) rStatus.m_atime = rStatus.m_mtime;
  return TRUE;
}

void PASCAL CFile::SetStatus(LPCTSTR lpszFileName, const CFileStatus& status) {
  DWORD wAttr = ::GetFileAttributes(lpszFileName);
  if (wAttr == INVALID_FILE_ATTRIBUTES) CFileException::ThrowOsError((LONG)::GetLastError(), lpszFileName);

  // A read-only file has to become writable before its times can be set.
  if ((DWORD)status.m_attribute != wAttr && (wAttr & readOnly)) {
    if (!::SetFileAttributes(lpszFileName, (DWORD)status.m_attribute))
      CFileException::ThrowOsError((LONG)::GetLastError(), lpszFileName);
  }

  // A modification time of 0 means that no times are changed. Otherwise missing access or creation
  // times take its value.
  if (status.m_mtime.GetTime() != 0) {
    FILETIME mtime = afxtime::CTimeToFileTime(status.m_mtime);
    FILETIME atime = afxtime::CTimeToFileTime(status.m_atime.GetTime() != 0 ? status.m_atime : status.m_mtime);
    FILETIME ctime = afxtime::CTimeToFileTime(status.m_ctime.GetTime() != 0 ? status.m_ctime : status.m_mtime);
    // FILE_FLAG_BACKUP_SEMANTICS is what allows a directory to be opened here.
    HANDLE hFile = ::CreateFile(lpszFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (hFile == INVALID_HANDLE_VALUE) CFileException::ThrowOsError((LONG)::GetLastError(), lpszFileName);
    if (!::SetFileTime(hFile, &ctime, &atime, &mtime)) {
      // Kept before CloseHandle, which could replace the code.
      DWORD dwError = ::GetLastError();
      ::CloseHandle(hFile);
      CFileException::ThrowOsError((LONG)dwError, lpszFileName);
    }
    ::CloseHandle(hFile);
  }

  // A file that was writable gets its attributes last, since making it read-only earlier would
  // block the open for writing above. The two conditions on wAttr exclude each other, so
  // attributes are set at most once.
  if ((DWORD)status.m_attribute != wAttr && !(wAttr & readOnly)) {
    if (!::SetFileAttributes(lpszFileName, (DWORD)status.m_attribute))
      CFileException::ThrowOsError((LONG)::GetLastError(), lpszFileName);
  }
}

// A failure is reported under the old name, even if the new one caused it.
void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
  if (!::MoveFile(lpszOldName, lpszNewName)) CFileException::ThrowOsError((LONG)::GetLastError(), lpszOldName);
}

void PASCAL CFile::Remove(LPCTSTR lpszFileName) {
  if (!::DeleteFile(lpszFileName)) CFileException::ThrowOsError((LONG)::GetLastError(), lpszFileName);
}
