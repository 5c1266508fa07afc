// CFileFind over the platform's FindFirstFile/FindNextFile.
#include <afx.h>

#include "mbcs.h"
#include "timeconv.h"

// Searches a folder for names matching a pattern, always reading one entry ahead. FindFile()
// fetches the first match into m_pNextInfo; each FindNextFile() makes that entry current in
// m_pFoundInfo and fetches the one after it. The accessors read m_pFoundInfo, so FindNextFile()
// must be called once before they give results. Close() frees both entries and the search handle,
// and runs at each new search and on destruction.
IMPLEMENT_DYNAMIC(CFileFind, CObject)

struct CFileFind::Entry : WIN32_FIND_DATA {};

CFileFind::CFileFind() : m_pFoundInfo(NULL), m_pNextInfo(NULL), m_hContext(NULL), m_chDirSeparator('\\') {}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  delete m_pFoundInfo;
  m_pFoundInfo = NULL;
  delete m_pNextInfo;
  m_pNextInfo = NULL;
  // Pointers and handle are reset after release, so Close() can be called repeatedly.
  if (m_hContext != NULL && m_hContext != INVALID_HANDLE_VALUE) ::FindClose(m_hContext);
  m_hContext = NULL;
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD) {
  Close();
  if (pstrName == NULL) pstrName = "*.*";
  m_pNextInfo = new Entry;
  std::memset(m_pNextInfo, 0, sizeof(Entry));
  m_hContext = ::FindFirstFile(pstrName, m_pNextInfo);
  if (m_hContext == INVALID_HANDLE_VALUE) {
    // Close() may change the last error, so it is saved here and restored for the caller.
    DWORD dwTemp = ::GetLastError();
    m_hContext = NULL;
    Close();
    ::SetLastError(dwTemp);
    return FALSE;
  }

  // The root is the pattern's folder as a full path, without the separator.
  char szRoot[_MAX_PATH * 2];
  if (::GetFullPathName(pstrName, sizeof szRoot, szRoot, NULL) == 0) {
    Close();
    ::SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  char* pLast = NULL;
  for (char* p = szRoot; *p; p += mbcs::CharLen(p))
    if (mbcs::CharLen(p) == 1 && (*p == '\\' || *p == '/')) pLast = p;
  // "C:\docs\*.txt" leaves "C:\docs", and "C:\*.*" leaves "C:"; GetFilePath() puts the separator
  // back.
  if (pLast != NULL) *pLast = '\0';
  m_strRoot = szRoot;
  return TRUE;
}

// The result says whether another entry follows, not whether the current one is valid. With a
// single match, FindFile() returns TRUE and this returns FALSE while that match is current, so a
// loop must use the entry before testing the result.
BOOL CFileFind::FindNextFile() {
  if (m_hContext == NULL) return FALSE;
  if (m_pFoundInfo == NULL) m_pFoundInfo = new Entry;
  // Swapping reuses the two buffers: the old current entry is overwritten by the next fetch.
  std::swap(m_pFoundInfo, m_pNextInfo);
  return ::FindNextFile(m_hContext, m_pNextInfo);
}

CString CFileFind::GetRoot() const { return m_strRoot; }

CString CFileFind::GetFileName() const {
  if (m_pFoundInfo == NULL) return CString();
  return m_pFoundInfo->cFileName;
}

CString CFileFind::GetFilePath() const {
  CString strResult = m_strRoot;
  // The root's last character decides, taken whole (a trail byte 0x5C is not a separator).
  const char* pLast = NULL;
  for (const char* p = strResult; *p; p += mbcs::CharLen(p)) pLast = p;
  if (pLast == NULL || mbcs::CharLen(pLast) != 1 || (*pLast != '\\' && *pLast != '/')) strResult += m_chDirSeparator;
  strResult += GetFileName();
  return strResult;
}

CString CFileFind::GetFileTitle() const {
  CString strName = GetFileName();
  const char* pDot = mbcs::FindLastChar(strName, '.');
  if (pDot == NULL) return strName;
  // The pointer difference is a byte count, which fits because pDot points into strName itself.
  return strName.Left((int)(pDot - (LPCTSTR)strName));
}

CString CFileFind::GetFileURL() const { return CString("file://") + GetFilePath(); }

// Gives only the low 32 bits; GetLength64() has the whole size.
DWORD CFileFind::GetLength() const { return m_pFoundInfo ? m_pFoundInfo->nFileSizeLow : 0; }

ULONGLONG CFileFind::GetLength64() const {
  if (m_pFoundInfo == NULL) return 0;
  return ((ULONGLONG)m_pFoundInfo->nFileSizeHigh << 32) | m_pFoundInfo->nFileSizeLow;
}

// One common bit is enough: a mask of several attributes matches if any of them is set.
BOOL CFileFind::MatchesMask(DWORD dwMask) const {
  return m_pFoundInfo != NULL && (m_pFoundInfo->dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDots() const {
  if (m_pFoundInfo == NULL || !IsDirectory()) return FALSE;
  const char* n = m_pFoundInfo->cFileName;
  // Accepts exactly "." and ".."; names such as ".git" or "..." fail. Each character is read only
  // if the one before it was a dot, so the test stays within the string.
  return (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')));
}

// With no current entry or no target it returns FALSE and writes nothing.
BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const {
  if (m_pFoundInfo == NULL || pTimeStamp == NULL) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const {
  if (m_pFoundInfo == NULL || pTimeStamp == NULL) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftLastAccessTime;
  return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const {
  if (m_pFoundInfo == NULL || pTimeStamp == NULL) return FALSE;
  *pTimeStamp = m_pFoundInfo->ftCreationTime;
  return TRUE;
}

// The CTime versions convert the same stored file times, and leave refTime alone when there is no
// current entry.
BOOL CFileFind::GetLastWriteTime(CTime& refTime) const {
  if (m_pFoundInfo == NULL) return FALSE;
  refTime = afxtime::FileTimeToCTime(m_pFoundInfo->ftLastWriteTime);
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const {
  if (m_pFoundInfo == NULL) return FALSE;
  refTime = afxtime::FileTimeToCTime(m_pFoundInfo->ftLastAccessTime);
  return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const {
  if (m_pFoundInfo == NULL) return FALSE;
  refTime = afxtime::FileTimeToCTime(m_pFoundInfo->ftCreationTime);
  return TRUE;
}
