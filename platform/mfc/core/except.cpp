// Exceptions, their messages and the throw helpers.
#include <afx.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The throw helpers create exceptions on the heap and throw them by pointer, and
// CException::Delete() ends them. Each thread has a chain of links headed by t_pLinkTop; a link
// deletes the exception it still holds when it goes out of scope. Windows and errno codes are
// mapped to a CFileException cause, which GetErrorMessage() uses to choose a text and insert the
// file name. ReportError() fetches that text and passes it to the report hook, or to stderr when
// no hook is set.
thread_local AFX_EXCEPTION_LINK* t_pLinkTop = NULL;
// One hook serves all threads, unlike the per-thread link chain. NULL selects the stderr output in
// AfxReportErrorText().
AFX_REPORT_ERROR_HOOK g_pfnReportError = NULL;

// Copies a message into the caller's buffer without cutting a double-byte character.
BOOL CopyMessage(const CString& text, LPTSTR lpszError, UINT nMaxError) {
  // Without room for even the terminator nothing is written, and the caller sees FALSE as if there
  // were no message.
  if (lpszError == NULL || nMaxError == 0) return FALSE;
  int n = text.GetLength();
  // A text that fits is copied whole. Otherwise n restarts at 0 and grows by whole characters
  // while one byte stays free for the terminator: with nMaxError 5 and three double-byte
  // characters, n goes 0, 2, 4 and stops, because 6 would reach the limit.
  if ((UINT)n >= nMaxError) {
    n = 0;
    LPCTSTR p = text;
    while (p[n]) {
      int c = (AfxIsDBCSLeadByte932((BYTE)p[n]) && p[n + 1]) ? 2 : 1;
      if ((UINT)(n + c) >= nMaxError) break;
      n += c;
    }
  }
  std::memcpy(lpszError, (LPCTSTR)text, (size_t)n);
  // n is below nMaxError on both paths, so the terminator stays inside the buffer.
  lpszError[n] = '\0';
  return TRUE;
}

// Replaces %1 in the format with the file name, or with a fixed placeholder when the name is
// empty, so that the sentence still reads. A format without %1 comes through unchanged.
CString WithName(LPCTSTR lpszFormat, const CString& strName) {
  CString s;
  LPCTSTR name = strName.IsEmpty() ? "(不明)" : (LPCTSTR)strName;
  AfxFormatStrings(s, lpszFormat, &name, 1);
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Handler links of the TRY/CATCH macros

AFX_EXCEPTION_LINK::AFX_EXCEPTION_LINK(CException* p) : m_pException(p), m_pLinkPrev(t_pLinkTop) {
  // The initializer has already saved the old top in m_pLinkPrev. Links therefore form a stack and
  // must be destroyed in reverse order of construction, as nested scopes do.
  t_pLinkTop = this;
}

AFX_EXCEPTION_LINK::~AFX_EXCEPTION_LINK() {
  // The link leaves the chain before Delete() runs, because Delete() walks the chain from
  // t_pLinkTop. What remains there are the outer links, and those holding the same exception are
  // cleared.
  t_pLinkTop = m_pLinkPrev;
  if (m_pException != NULL) m_pException->Delete();
}

// Clears the exception from every link of the calling thread that holds it, so that no link
// destructor later deletes it a second time. The walk goes on after a hit because nested links can
// hold the same pointer.
void AFXAPI AfxUnlinkException(CException* e) {
  for (AFX_EXCEPTION_LINK* p = t_pLinkTop; p != NULL; p = p->m_pLinkPrev)
    if (p->m_pException == e) p->m_pException = NULL;
}

// ---------------------------------------------------------------------------
// CException

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

CException::CException() : m_bAutoDelete(TRUE) {}
// Pass FALSE for an exception that is not on the heap; Delete() then unlinks it without freeing
// it.
CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}
CException::~CException() = default;

// The way to finish with a caught exception, instead of a plain delete, because it respects
// m_bAutoDelete.
void CException::Delete() {
  // Unlinking has to come before the delete, or an outer link would keep a dangling pointer.
  AfxUnlinkException(this);
  if (m_bAutoDelete > 0) delete this;
}

// The base class has no text of its own: it clears the outputs and returns FALSE, which sends
// ReportError() on to its other sources. Derived classes override it to supply a message.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext != NULL) *pnHelpContext = 0;
  if (lpszError != NULL && nMaxError > 0) *lpszError = '\0';
  return FALSE;
}

// Tries three sources in order: the exception's own message, the string resource nMessageID if it
// is not 0, and a fixed text. The return value is whatever AfxReportErrorText() gives back.
int CException::ReportError(UINT nType, UINT nMessageID) {
  char szMessage[512];
  CString strText;
  // The buffer limits the message to 511 bytes plus terminator.
  if (GetErrorMessage(szMessage, sizeof szMessage))
    strText = szMessage;
  else if (nMessageID != 0)
    strText.LoadString(nMessageID);
  // Also catches a string resource that could not be loaded and a message that was empty.
  if (strText.IsEmpty()) strText = "エラーの説明はありません。";
  return AfxReportErrorText(strText, nType);
}

// Returns the previous hook so that a caller can put it back later.
AFX_REPORT_ERROR_HOOK AFXAPI AfxSetReportErrorHook(AFX_REPORT_ERROR_HOOK pfnHook) {
  AFX_REPORT_ERROR_HOOK pfnOld = g_pfnReportError;
  g_pfnReportError = pfnHook;
  return pfnOld;
}

// An installed hook takes over completely, including the return value and the handling of a null
// text. Without one, nType is ignored and the answer is as if the user had pressed OK.
int AFXAPI AfxReportErrorText(LPCTSTR lpszText, UINT nType) {
  if (g_pfnReportError != NULL) return g_pfnReportError(lpszText, nType);
  std::fprintf(stderr, "%s\n", win::ToUtf8(lpszText ? lpszText : "").c_str());
  return 1;  // IDOK
}

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext != NULL) *pnHelpContext = 0;
  return CopyMessage("メモリが不足しています。", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext != NULL) *pnHelpContext = 0;
  return CopyMessage("サポートされていない操作が要求されました。", lpszError, nMaxError);
}

BOOL CResourceException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext != NULL) *pnHelpContext = 0;
  return CopyMessage("リソースが不足しているか、リソースを読み込めません。", lpszError, nMaxError);
}

// ---------------------------------------------------------------------------
// CArchiveException

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName) : m_cause(cause), m_strFileName(lpszArchiveName) {}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext != NULL) *pnHelpContext = 0;
  // The cause is used directly as the index, so the order of these texts must match the values of
  // the cause enumeration.
  static const char* const kMessages[] = {
      "エラーは発生していません。",
      "%1 へのアクセス中に予期しないエラーが発生しました。",
      "読み取り専用で開かれた %1 に書き込もうとしました。",
      "%1 の読み込み中に予期しないファイルの終わりに達しました。",
      "書き込み専用で開かれた %1 から読み込もうとしました。",
      "%1 の形式が正しくありません。",
      "%1 に予期しないオブジェクトが含まれています。",
      "%1 に正しくないバージョンのオブジェクトが含まれています。",
  };
  // Any value outside the table, negative ones included, falls back to the generic cause, which
  // keeps the index in range.
  int cause = (m_cause >= 0 && m_cause <= badSchema) ? m_cause : generic;
  return CopyMessage(WithName(kMessages[cause], m_strFileName), lpszError, nMaxError);
}

// ---------------------------------------------------------------------------
// CFileException

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext != NULL) *pnHelpContext = 0;
  // Indexed by m_cause in the same way as the archive texts: a new cause needs its text at the
  // matching position, and the upper bound below must move with it.
  static const char* const kMessages[] = {
      "エラーは発生していません。",
      "%1 へのアクセス中に予期しないエラーが発生しました。",
      "%1 が見つかりません。",
      "%1 のパスが正しくありません。",
      "開いているファイルが多すぎるため %1 を開けません。",
      "%1 へのアクセスが拒否されました。",
      "%1 に正しくないファイル ハンドルが使われました。",
      "%1 は現在のフォルダーなので削除できません。",
      "フォルダーがいっぱいのため %1 を作成できません。",
      "%1 のシークに失敗しました。",
      "%1 へのアクセス中にハードウェア I/O エラーが発生しました。",
      "%1 へのアクセス中に共有違反が発生しました。",
      "%1 へのアクセス中にロック違反が発生しました。",
      "%1 の書き込み中にディスクがいっぱいになりました。",
      "%1 の終わりを越えてアクセスしようとしました。",
  };
  int cause = (m_cause >= 0 && m_cause <= endOfFile) ? m_cause : genericException;
  return CopyMessage(WithName(kMessages[cause], m_strFileName), lpszError, nMaxError);
}

// Folds many system codes into a few causes, for example both ERROR_HANDLE_DISK_FULL and
// ERROR_DISK_FULL into diskFull. The exact code is lost here, which is why the throwing code also
// stores it in m_lOsError. Unlisted codes become genericException.
int PASCAL CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case 0: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return fileNotFound;
    case ERROR_BAD_FORMAT: return invalidFile;
    case ERROR_INVALID_ACCESS: return accessDenied;
    case ERROR_INVALID_DRIVE: return badPath;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_NOT_SAME_DEVICE: return badPath;
    case ERROR_NO_MORE_FILES: return fileNotFound;
    case ERROR_WRITE_PROTECT: return accessDenied;
    case 20: return hardIO;
    case ERROR_NOT_READY: return hardIO;
    case 22: return hardIO;
    case 23: return hardIO;
    case 24: return badSeek;
    case ERROR_SEEK: return badSeek;
    case 26: return invalidFile;
    case 27: return badSeek;
    case ERROR_WRITE_FAULT: return accessDenied;
    case ERROR_READ_FAULT: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case 34: return badPath;
    case 36: return tooManyOpenFiles;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case 52: return badPath;
    case ERROR_BAD_NETPATH: return badPath;
    case ERROR_NETWORK_BUSY: return accessDenied;
    case ERROR_DEV_NOT_EXIST: return badPath;
    case 57: return hardIO;
    case 58: return accessDenied;
    case ERROR_UNEXP_NET_ERR: return hardIO;
    case 60: return invalidFile;
    case 62: return directoryFull;
    case ERROR_NETNAME_DELETED: return accessDenied;
    case ERROR_NETWORK_ACCESS_DENIED: return accessDenied;
    case 66: return invalidFile;
    case ERROR_BAD_NET_NAME: return badPath;
    case 68: return tooManyOpenFiles;
    case 70: return badPath;
    case 71: return accessDenied;
    case ERROR_FILE_EXISTS: return accessDenied;
    case ERROR_CANNOT_MAKE: return accessDenied;
    case 85: return badPath;
    case ERROR_INVALID_PASSWORD: return accessDenied;
    case 88: return hardIO;
    case 107: return fileNotFound;
    case 108: return lockViolation;
    case ERROR_BUFFER_OVERFLOW: return badPath;
    case ERROR_DISK_FULL: return diskFull;
    case 113: return tooManyOpenFiles;
    case 114: return invalidFile;
    case 117: return hardIO;
    case ERROR_INVALID_NAME: return badPath;
    case 124: return badPath;
    case 125: return badPath;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case 132: return badSeek;
    case 144: return badPath;
    case ERROR_DIR_NOT_EMPTY: return removeCurrentDir;
    case 154: return badPath;
    case ERROR_BAD_PATHNAME: return badPath;
    case 167: return lockViolation;
    case ERROR_BUSY: return accessDenied;
    case 182: return invalidFile;
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case 191: return invalidFile;
    case ERROR_BAD_EXE_FORMAT: return invalidFile;
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case 208: return badPath;
    case ERROR_DIRECTORY: return badPath;
    case ERROR_OPERATION_ABORTED: return hardIO;
    case 996: return hardIO;
    case ERROR_IO_PENDING: return hardIO;
    case 999: return accessDenied;
    default: return genericException;
  }
}

// The errno counterpart of OsErrorToException(), with the same set of causes as its target. EPERM,
// EACCES and EROFS, for instance, all end as accessDenied.
int PASCAL CFileException::ErrnoToException(int nErrno) {
  switch (nErrno) {
    case 0: return none;
    case EPERM:
    case EACCES:
    case EROFS: return accessDenied;
    case EBADF: return invalidFile;
    case EDEADLK: return sharingViolation;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return badPath;
    case ENOSPC: return diskFull;
    case EIO: return hardIO;
    case ESPIPE: return badSeek;
    case EBUSY: return sharingViolation;
    case ENOTEMPTY: return removeCurrentDir;
    case EEXIST: return accessDenied;
    default: return genericException;
  }
}

// Does not return. A code of 0 would map to none, so that case skips the mapping and throws
// genericException instead; a thrown exception thus does not claim that nothing went wrong.
void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName) {
  if (lOsError != 0) AfxThrowFileException(CFileException::OsErrorToException(lOsError), lOsError, lpszFileName);
  AfxThrowFileException(CFileException::genericException, lOsError, lpszFileName);
}

// Same rule for 0 as ThrowOsError(). The errno value goes into m_lOsError unchanged, so there it
// is not a Windows code.
void PASCAL CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName) {
  if (nErrno != 0) AfxThrowFileException(CFileException::ErrnoToException(nErrno), nErrno, lpszFileName);
  AfxThrowFileException(CFileException::genericException, nErrno, lpszFileName);
}

// ---------------------------------------------------------------------------
// Throw helpers

void AFXAPI AfxThrowMemoryException() { throw new CMemoryException; }
void AFXAPI AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AFXAPI AfxThrowUserException() { throw new CUserException; }
void AFXAPI AfxThrowResourceException() { throw new CResourceException; }
// The constructor used here leaves m_bAutoDelete at TRUE, so whoever catches the pointer must end
// it with Delete().
void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}
// Takes the cause and the system code separately, since a cause need not come from a system error;
// CFile::Write() passes -1 as the code for a short write.
void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}
void AFXAPI AfxAbort() { std::abort(); }
