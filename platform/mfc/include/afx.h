// Core of the class library: diagnostics, run-time classes, CString, exceptions,
// files, time and archives. Narrow text is code page 932 throughout.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#if __has_include("rc/resources.h")
#include "rc/resources.h"
#endif

// Win32 headers map a few names onto others; the class library keeps its own.
#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

#define AFXAPI
#define AFX_CDECL
#define AFX_DATA
#define AFX_CORE_DATA
#define AFX_EXT_CLASS __attribute__((visibility("default")))
#define AFX_EXT_API
#define AFX_EXT_DATA
#define AFX_INLINE inline
#define AFX_STATIC static
#define AFX_STATIC_DATA static
#define AFX_NOVTABLE
#define AFX_COMDAT
#define afx_msg
#ifndef _AFX
#define _AFX
#endif
#ifndef _MBCS
#define _MBCS
#endif

#define AFX_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// ---------------------------------------------------------------------------
// Diagnostics

void AFXAPI AfxAssertFailedLine(const char* file, int line);
void AFX_CDECL AfxTrace(LPCTSTR lpszFormat, ...) AFX_PRINTF(1, 2);
BOOL AFXAPI AfxIsValidAddress(const void* lp, UINT nBytes, BOOL bReadWrite = TRUE);
BOOL AFXAPI AfxIsValidString(LPCSTR lpsz, int nLength = -1);
BOOL AFXAPI AfxIsValidString(LPCWSTR lpsz, int nLength = -1);

#ifdef _DEBUG
#define ASSERT(f) do { if (!(f)) AfxAssertFailedLine(__FILE__, __LINE__); } while (0)
#define VERIFY(f) ASSERT(f)
#define TRACE ::AfxTrace
#define TRACE0(sz) ::AfxTrace("%s", sz)
#define TRACE1(sz, p1) ::AfxTrace(sz, p1)
#define TRACE2(sz, p1, p2) ::AfxTrace(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) ::AfxTrace(sz, p1, p2, p3)
#define ASSERT_VALID(p) AfxAssertValidObject(p, __FILE__, __LINE__)
#define DEBUG_ONLY(f) (f)
#else
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
// Arguments are still checked by the compiler, never evaluated.
inline void AFX_CDECL AfxTraceNone(LPCTSTR, ...) AFX_PRINTF(1, 2);
inline void AFX_CDECL AfxTraceNone(LPCTSTR, ...) {}
#define TRACE 1 ? (void)0 : ::AfxTraceNone
#define TRACE0(sz)
#define TRACE1(sz, p1)
#define TRACE2(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3)
#define ASSERT_VALID(p) ((void)0)
#define DEBUG_ONLY(f) ((void)0)
#endif
#define ASSERT_POINTER(p, type) ASSERT(((p) != NULL) && AfxIsValidAddress((p), sizeof(type), FALSE))
#define ASSERT_NULL_OR_POINTER(p, type) ASSERT(((p) == NULL) || AfxIsValidAddress((p), sizeof(type), FALSE))
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#define DEBUG_NEW new
#define THIS_FILE __FILE__
#define UNUSED(x)
#define UNUSED_ALWAYS(x) ((void)(x))

// ---------------------------------------------------------------------------
// Positions in lists and maps

struct __POSITION {};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

class CObject;
class CArchive;
class CDumpContext;
class CString;
class CFile;
class CException;
class CTime;

// ---------------------------------------------------------------------------
// Run-time class information

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF for classes that are not serialisable
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;
  CRuntimeClass* m_pNextClass;  // chain of every registered class

  CObject* CreateObject();
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
  void Store(CArchive& ar) const;
  static CRuntimeClass* PASCAL Load(CArchive& ar, UINT* pwSchemaNum);
  static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
};

// Registers a class in the chain that FromName and archives search, and
// takes it out again when its module is unloaded.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
  ~AFX_CLASSINIT();
  AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
  void operator=(const AFX_CLASSINIT&) = delete;
  CRuntimeClass* m_pClass;
};

#define VERSIONABLE_SCHEMA (0x80000000)

#define RUNTIME_CLASS(class_name) ((CRuntimeClass*)(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name) \
 public: \
  static CRuntimeClass class##class_name; \
  virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name) \
  static CObject* PASCAL CreateObject();

#define DECLARE_SERIAL(class_name) \
  DECLARE_DYNCREATE(class_name) \
  friend CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb);

#define _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew) \
  CRuntimeClass class_name::class##class_name = { \
      #class_name, (int)sizeof(class_name), wSchema, pfnNew, RUNTIME_CLASS(base_class_name), NULL}; \
  static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name)); \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, NULL)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
  CObject* PASCAL class_name::CreateObject() { return new class_name; } \
  _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema) \
  CObject* PASCAL class_name::CreateObject() { return new class_name; } \
  _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
  CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb) { \
    pOb = (class_name*)ar.ReadObject(RUNTIME_CLASS(class_name)); \
    return ar; \
  }

// ---------------------------------------------------------------------------
// CObject

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  void* PASCAL operator new(size_t nSize) { return ::operator new(nSize); }
  void* PASCAL operator new(size_t, void* p) { return p; }
  void* PASCAL operator new(size_t nSize, LPCSTR, int) { return ::operator new(nSize); }
  void PASCAL operator delete(void* p) { ::operator delete(p); }
  void PASCAL operator delete(void*, void*) {}
  void PASCAL operator delete(void* p, LPCSTR, int) { ::operator delete(p); }

 protected:
  CObject() = default;

 private:
  CObject(const CObject&) = delete;
  void operator=(const CObject&) = delete;

 public:
  BOOL IsSerializable() const;
  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const {}
  virtual void Dump(CDumpContext& dc) const;

  static CRuntimeClass classCObject;
};

void AFXAPI AfxAssertValidObject(const CObject* pOb, LPCSTR lpszFileName, int nLine);
CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
#define DYNAMIC_DOWNCAST(class_name, object) ((class_name*)AfxDynamicDownCast(RUNTIME_CLASS(class_name), object))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

// Debug dump output; dumps go to stderr in debug builds and nowhere otherwise.
class CDumpContext {
 public:
  CDumpContext() = default;
  int GetDepth() const { return m_nDepth; }
  void SetDepth(int nNewDepth) { m_nDepth = nNewDepth; }
  CDumpContext& operator<<(LPCTSTR lpsz);
  CDumpContext& operator<<(const void* lp);
  CDumpContext& operator<<(const CObject* pOb);
  CDumpContext& operator<<(const CObject& ob);
  CDumpContext& operator<<(BYTE by);
  CDumpContext& operator<<(WORD w);
  CDumpContext& operator<<(LONG l);
  CDumpContext& operator<<(DWORD dw);
  CDumpContext& operator<<(float f);
  CDumpContext& operator<<(double d);
  CDumpContext& operator<<(const CString& str);
  void HexDump(LPCTSTR lpszLine, BYTE* pby, int nBytes, int nWidth);
  void Flush();

 private:
  int m_nDepth = 0;
};
extern CDumpContext afxDump;

// ---------------------------------------------------------------------------
// CString: a byte string in code page 932. Lengths and indexes are bytes;
// searching, trimming, case mapping and reversal step over double-byte
// characters as whole characters, so a trail byte is never taken for an
// ASCII character ("\" or "|" as the second byte of a kanji).

struct CStringData {
  long nRefs;         // kept for layout compatibility; strings are not shared
  int nDataLength;    // bytes, excluding the terminator
  int nAllocLength;   // bytes, excluding the terminator
  char* data() { return reinterpret_cast<char*>(this + 1); }
};

class CString {
 public:
  CString();
  CString(const CString& stringSrc);
  CString(CString&& stringSrc) noexcept;
  CString(TCHAR ch, int nRepeat = 1);
  CString(LPCSTR lpsz);
  CString(LPCWSTR lpsz);
  CString(LPCSTR lpch, int nLength);
  CString(const unsigned char* psz);
  ~CString();

  int GetLength() const { return GetData()->nDataLength; }
  BOOL IsEmpty() const { return GetData()->nDataLength == 0; }
  void Empty();

  TCHAR GetAt(int nIndex) const;
  TCHAR operator[](int nIndex) const { return GetAt(nIndex); }
  // Overloads for the other index types, so that s[i] never competes with
  // the built-in subscript of the character pointer conversion.
  TCHAR operator[](unsigned int nIndex) const { return GetAt((int)nIndex); }
  TCHAR operator[](long nIndex) const { return GetAt((int)nIndex); }
  TCHAR operator[](unsigned long nIndex) const { return GetAt((int)nIndex); }
  void SetAt(int nIndex, TCHAR ch);
  operator LPCTSTR() const { return m_pchData; }
  LPCTSTR GetString() const { return m_pchData; }

  const CString& operator=(const CString& stringSrc);
  const CString& operator=(CString&& stringSrc) noexcept;
  const CString& operator=(TCHAR ch);
  const CString& operator=(LPCSTR lpsz);
  const CString& operator=(LPCWSTR lpsz);
  const CString& operator=(const unsigned char* psz);

  const CString& operator+=(const CString& string);
  const CString& operator+=(TCHAR ch);
  const CString& operator+=(LPCTSTR lpsz);

  void Append(LPCTSTR lpsz) { *this += lpsz; }
  void AppendChar(TCHAR ch) { *this += ch; }
  void Truncate(int nNewLength) {
    if (nNewLength >= 0 && nNewLength < GetLength()) ReleaseBuffer(nNewLength);
  }

  friend CString AFXAPI operator+(const CString& string1, const CString& string2);
  friend CString AFXAPI operator+(const CString& string, TCHAR ch);
  friend CString AFXAPI operator+(TCHAR ch, const CString& string);
  friend CString AFXAPI operator+(const CString& string, LPCTSTR lpsz);
  friend CString AFXAPI operator+(LPCTSTR lpsz, const CString& string);

  int Compare(LPCTSTR lpsz) const;
  int CompareNoCase(LPCTSTR lpsz) const;
  int Collate(LPCTSTR lpsz) const;
  int CollateNoCase(LPCTSTR lpsz) const;

  CString Mid(int nFirst, int nCount) const;
  CString Mid(int nFirst) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCTSTR lpszCharSet) const;
  CString SpanExcluding(LPCTSTR lpszCharSet) const;

  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  int Replace(TCHAR chOld, TCHAR chNew);
  int Replace(LPCTSTR lpszOld, LPCTSTR lpszNew);
  int Remove(TCHAR chRemove);
  int Insert(int nIndex, TCHAR ch);
  int Insert(int nIndex, LPCTSTR pstr);
  int Delete(int nIndex, int nCount = 1);

  CString& TrimRight();
  CString& TrimRight(TCHAR chTarget);
  CString& TrimRight(LPCTSTR lpszTargets);
  CString& TrimLeft();
  CString& TrimLeft(TCHAR chTarget);
  CString& TrimLeft(LPCTSTR lpszTargets);
  CString& Trim() { return TrimRight().TrimLeft(); }
  CString& Trim(TCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
  CString& Trim(LPCTSTR lpsz) { return TrimRight(lpsz).TrimLeft(lpsz); }

  int Find(TCHAR ch) const;
  int Find(TCHAR ch, int nStart) const;
  int Find(LPCTSTR lpszSub) const;
  int Find(LPCTSTR lpszSub, int nStart) const;
  int ReverseFind(TCHAR ch) const;
  int FindOneOf(LPCTSTR lpszCharSet) const;

  // Next token after iStart delimited by any of pszTokens; iStart becomes -1
  // when there are no more tokens.
  CString Tokenize(LPCTSTR pszTokens, int& iStart) const;

  void AFX_CDECL Format(LPCTSTR lpszFormat, ...) AFX_PRINTF(2, 3);
  void AFX_CDECL Format(UINT nFormatID, ...);
  void FormatV(LPCTSTR lpszFormat, va_list argList);
  void AFX_CDECL AppendFormat(LPCTSTR lpszFormat, ...) AFX_PRINTF(2, 3);
  void AppendFormatV(LPCTSTR lpszFormat, va_list argList);
  // Inserts arguments by position: %1, %2, ... (%1!d! with a printf type).
  void AFX_CDECL FormatMessage(LPCTSTR lpszFormat, ...);
  void AFX_CDECL FormatMessage(UINT nFormatID, ...);

  BOOL LoadString(UINT nID);

  void AnsiToOem() {}
  void OemToAnsi() {}

  LPTSTR GetBuffer(int nMinBufLength);
  LPTSTR GetBuffer() { return GetBuffer(0); }
  void ReleaseBuffer(int nNewLength = -1);
  LPTSTR GetBufferSetLength(int nNewLength);
  void FreeExtra();
  LPTSTR LockBuffer();
  void UnlockBuffer();

  int GetAllocLength() const { return GetData()->nAllocLength; }

 protected:
  LPTSTR m_pchData;

  CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }
  void Init();
  void AllocBuffer(int nLen);
  void AssignCopy(int nSrcLen, LPCTSTR lpszSrcData);
  void ConcatInPlace(int nSrcLen, LPCTSTR lpszSrcData);
  void EnsureCapacity(int nLen);
  static void FreeData(CStringData* pData);
};

bool AFXAPI operator==(const CString& s1, const CString& s2);
bool AFXAPI operator==(const CString& s1, LPCTSTR s2);
bool AFXAPI operator==(LPCTSTR s1, const CString& s2);
bool AFXAPI operator!=(const CString& s1, const CString& s2);
bool AFXAPI operator!=(const CString& s1, LPCTSTR s2);
bool AFXAPI operator!=(LPCTSTR s1, const CString& s2);
bool AFXAPI operator<(const CString& s1, const CString& s2);
bool AFXAPI operator<(const CString& s1, LPCTSTR s2);
bool AFXAPI operator<(LPCTSTR s1, const CString& s2);
bool AFXAPI operator>(const CString& s1, const CString& s2);
bool AFXAPI operator>(const CString& s1, LPCTSTR s2);
bool AFXAPI operator>(LPCTSTR s1, const CString& s2);
bool AFXAPI operator<=(const CString& s1, const CString& s2);
bool AFXAPI operator<=(const CString& s1, LPCTSTR s2);
bool AFXAPI operator<=(LPCTSTR s1, const CString& s2);
bool AFXAPI operator>=(const CString& s1, const CString& s2);
bool AFXAPI operator>=(const CString& s1, LPCTSTR s2);
bool AFXAPI operator>=(LPCTSTR s1, const CString& s2);

// Code page 932 lead byte test, as the class library uses it everywhere.
inline bool AfxIsDBCSLeadByte932(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Copies the iSubString-th field of lpszFullString, fields separated by chSep.
BOOL AFXAPI AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep = '\n');
// Replaces "%1" (and "%2") in the string resource nIDS or in a text.
void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);
void AFXAPI AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString);
// Loads a string resource along the resource chain; returns its length or 0.
int AFXAPI AfxLoadString(UINT nIDResource, LPTSTR lpszBuf, UINT nBufMax = 256);

// ---------------------------------------------------------------------------
// Exceptions. They are thrown and caught as pointers (catch (CException* e)
// { ...; e->Delete(); }), and the TRY/CATCH macros work over the same.

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  CException();
  explicit CException(BOOL bAutoDelete);
  ~CException() override;
  void Delete();
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL);
  virtual int ReportError(UINT nType = 0 /* MB_OK */, UINT nMessageID = 0);

  BOOL m_bAutoDelete;
};

// Shows an exception's message; the window library installs its message box
// here. Without one, messages go to stderr. Returns the button chosen.
typedef int (*AFX_REPORT_ERROR_HOOK)(LPCTSTR lpszText, UINT nType);
AFX_REPORT_ERROR_HOOK AFXAPI AfxSetReportErrorHook(AFX_REPORT_ERROR_HOOK pfnHook);
int AFXAPI AfxReportErrorText(LPCTSTR lpszText, UINT nType);

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  CMemoryException() = default;
  explicit CMemoryException(BOOL bAutoDelete) : CException(bAutoDelete) {}
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) override;
};

class CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  CNotSupportedException() = default;
  explicit CNotSupportedException(BOOL bAutoDelete) : CException(bAutoDelete) {}
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) override;
};

class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
 public:
  CUserException() = default;
  explicit CUserException(BOOL bAutoDelete) : CException(bAutoDelete) {}
};

class CResourceException : public CException {
  DECLARE_DYNAMIC(CResourceException)
 public:
  CResourceException() = default;
  explicit CResourceException(BOOL bAutoDelete) : CException(bAutoDelete) {}
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) override;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
  explicit CArchiveException(int cause = CArchiveException::none, LPCTSTR lpszArchiveName = NULL);
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) override;

  int m_cause;
  CString m_strFileName;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied, invalidFile,
    removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation, lockViolation, diskFull, endOfFile
  };
  explicit CFileException(int cause = CFileException::none, LONG lOsError = -1, LPCTSTR lpszArchiveName = NULL);

  [[noreturn]] static void PASCAL ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = NULL);
  [[noreturn]] static void PASCAL ThrowErrno(int nErrno, LPCTSTR lpszFileName = NULL);
  static int PASCAL OsErrorToException(LONG lOsError);
  static int PASCAL ErrnoToException(int nErrno);
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) override;

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

[[noreturn]] void AFXAPI AfxThrowMemoryException();
[[noreturn]] void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] void AFXAPI AfxThrowUserException();
[[noreturn]] void AFXAPI AfxThrowResourceException();
[[noreturn]] void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = NULL);
[[noreturn]] void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = NULL);
void AFXAPI AfxAbort();

// The exception macros. A caught exception is deleted at END_CATCH unless it
// was rethrown with THROW_LAST or already deleted by the handler.
struct AFX_EXCEPTION_LINK {
  explicit AFX_EXCEPTION_LINK(CException* p);
  ~AFX_EXCEPTION_LINK();
  AFX_EXCEPTION_LINK(const AFX_EXCEPTION_LINK&) = delete;
  void operator=(const AFX_EXCEPTION_LINK&) = delete;
  CException* m_pException;
  AFX_EXCEPTION_LINK* m_pLinkPrev;
};

#define TRY try {
#define CATCH(class_name, e) } catch (class_name* e) { AFX_EXCEPTION_LINK _afxExceptionLink(e); (void)_afxExceptionLink;
#define AND_CATCH(class_name, e) } catch (class_name* e) { AFX_EXCEPTION_LINK _afxExceptionLink(e); (void)_afxExceptionLink;
#define END_CATCH }
#define CATCH_ALL(e) } catch (CException* e) { AFX_EXCEPTION_LINK _afxExceptionLink(e); (void)_afxExceptionLink;
#define AND_CATCH_ALL(e) } catch (CException* e) { AFX_EXCEPTION_LINK _afxExceptionLink(e); (void)_afxExceptionLink;
#define END_CATCH_ALL }
#define END_TRY }
// Takes an exception out of the handler that caught it, so that END_CATCH
// does not delete it while it is thrown again.
void AFXAPI AfxUnlinkException(CException* e);
template <class T>
[[noreturn]] inline void AfxThrowPointer(T* e) {
  AfxUnlinkException(e);
  throw e;
}
#define THROW(e) AfxThrowPointer(e)
#define THROW_LAST() do { _afxExceptionLink.m_pException = NULL; throw; } while (0)

// ---------------------------------------------------------------------------
// Time

class CTimeSpan {
 public:
  CTimeSpan() : m_timeSpan(0) {}
  CTimeSpan(time_t time) : m_timeSpan(time) {}
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
      : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + (time_t)24 * lDays))) {}

  LONG GetDays() const { return (LONG)(m_timeSpan / (24 * 3600)); }
  LONG GetTotalHours() const { return (LONG)(m_timeSpan / 3600); }
  int GetHours() const { return (int)(GetTotalHours() - GetDays() * 24); }
  LONG GetTotalMinutes() const { return (LONG)(m_timeSpan / 60); }
  int GetMinutes() const { return (int)(GetTotalMinutes() - GetTotalHours() * 60); }
  LONG GetTotalSeconds() const { return (LONG)m_timeSpan; }
  LONGLONG GetTimeSpan() const { return m_timeSpan; }
  int GetSeconds() const { return (int)(GetTotalSeconds() - GetTotalMinutes() * 60); }

  CTimeSpan operator-(CTimeSpan timeSpan) const { return CTimeSpan(m_timeSpan - timeSpan.m_timeSpan); }
  CTimeSpan operator+(CTimeSpan timeSpan) const { return CTimeSpan(m_timeSpan + timeSpan.m_timeSpan); }
  const CTimeSpan& operator+=(CTimeSpan timeSpan) { m_timeSpan += timeSpan.m_timeSpan; return *this; }
  const CTimeSpan& operator-=(CTimeSpan timeSpan) { m_timeSpan -= timeSpan.m_timeSpan; return *this; }
  bool operator==(CTimeSpan t) const { return m_timeSpan == t.m_timeSpan; }
  bool operator!=(CTimeSpan t) const { return m_timeSpan != t.m_timeSpan; }
  bool operator<(CTimeSpan t) const { return m_timeSpan < t.m_timeSpan; }
  bool operator>(CTimeSpan t) const { return m_timeSpan > t.m_timeSpan; }
  bool operator<=(CTimeSpan t) const { return m_timeSpan <= t.m_timeSpan; }
  bool operator>=(CTimeSpan t) const { return m_timeSpan >= t.m_timeSpan; }

  // %D days, %H hours, %M minutes, %S seconds, %% percent.
  CString Format(LPCTSTR pFormat) const;
  CString Format(UINT nID) const;

 private:
  time_t m_timeSpan;
  friend class CTime;
};

// A point in time, kept as seconds since 1970-01-01 UTC; broken-down values
// are local time.
class CTime {
 public:
  static CTime PASCAL GetCurrentTime();

  CTime() : m_time(0) {}
  CTime(time_t time) : m_time(time) {}
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(WORD wDosDate, WORD wDosTime, int nDST = -1);
  CTime(const SYSTEMTIME& sysTime, int nDST = -1);
  CTime(const FILETIME& fileTime, int nDST = -1);

  struct tm* GetGmtTm(struct tm* ptm = NULL) const;
  struct tm* GetLocalTm(struct tm* ptm = NULL) const;
  BOOL GetAsSystemTime(SYSTEMTIME& timeDest) const;
  time_t GetTime() const { return m_time; }

  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday

  CTimeSpan operator-(CTime time) const { return CTimeSpan(m_time - time.m_time); }
  CTime operator-(CTimeSpan timeSpan) const { return CTime(m_time - timeSpan.m_timeSpan); }
  CTime operator+(CTimeSpan timeSpan) const { return CTime(m_time + timeSpan.m_timeSpan); }
  const CTime& operator+=(CTimeSpan timeSpan) { m_time += timeSpan.m_timeSpan; return *this; }
  const CTime& operator-=(CTimeSpan timeSpan) { m_time -= timeSpan.m_timeSpan; return *this; }
  bool operator==(CTime t) const { return m_time == t.m_time; }
  bool operator!=(CTime t) const { return m_time != t.m_time; }
  bool operator<(CTime t) const { return m_time < t.m_time; }
  bool operator>(CTime t) const { return m_time > t.m_time; }
  bool operator<=(CTime t) const { return m_time <= t.m_time; }
  bool operator>=(CTime t) const { return m_time >= t.m_time; }

  // strftime codes; names of days and months as a Japanese system shows them.
  CString Format(LPCTSTR pFormat) const;
  CString FormatGmt(LPCTSTR pFormat) const;
  CString Format(UINT nFormatID) const;
  CString FormatGmt(UINT nFormatID) const;

 private:
  time_t m_time;
};

CArchive& AFXAPI operator<<(CArchive& ar, CTime time);
CArchive& AFXAPI operator>>(CArchive& ar, CTime& rtime);
CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan timeSpan);
CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& rtimeSpan);

// Formats a broken-down time with strftime codes as a Japanese system does
// (CP932 output); shared by CTime and COleDateTime.
CString AFXAPI AfxFormatTm(LPCTSTR pFormat, const struct tm& t);

// ---------------------------------------------------------------------------
// Files

struct CFileStatus {
  CTime m_ctime;    // creation
  CTime m_mtime;    // last write
  CTime m_atime;    // last access
  LONG m_size;      // bytes (low 32 bits for files over 2 GB; see m_size64)
  BYTE m_attribute; // CFile::Attribute bits
  BYTE m_padding;
  TCHAR m_szFullName[_MAX_PATH];
  ULONGLONG m_size64;
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = (int)0x8000,
    osNoBuffer = 0x10000,
    osWriteThrough = 0x20000,
    osRandomAccess = 0x40000,
    osSequentialScan = 0x80000,
  };
  enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

  static const HANDLE hFileNull;

  CFile();
  CFile(HANDLE hFile);
  CFile(LPCTSTR lpszFileName, UINT nOpenFlags);  // throws CFileException*
  ~CFile() override;

  HANDLE m_hFile;
  operator HANDLE() const { return m_hFile; }

  virtual LONG GetPosition() const;
  virtual ULONGLONG GetPosition64() const;
  BOOL GetStatus(CFileStatus& rStatus) const;
  virtual CString GetFileName() const;
  virtual CString GetFileTitle() const;
  virtual CString GetFilePath() const;
  virtual void SetFilePath(LPCTSTR lpszNewName);

  virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL);

  static void PASCAL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
  static void PASCAL Remove(LPCTSTR lpszFileName);
  static BOOL PASCAL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
  static void PASCAL SetStatus(LPCTSTR lpszFileName, const CFileStatus& status);

  LONG SeekToEnd();
  void SeekToBegin();

  virtual CFile* Duplicate() const;
  virtual LONG Seek(LONG lOff, UINT nFrom);
  virtual ULONGLONG Seek64(LONGLONG lOff, UINT nFrom);
  virtual void SetLength(DWORD dwNewLen);
  virtual DWORD GetLength() const;
  virtual ULONGLONG GetLength64() const;
  virtual UINT Read(void* lpBuf, UINT nCount);
  virtual void Write(const void* lpBuf, UINT nCount);
  virtual void LockRange(DWORD dwPos, DWORD dwCount);
  virtual void UnlockRange(DWORD dwPos, DWORD dwCount);
  virtual void Abort();
  virtual void Flush();
  virtual void Close();

  // Direct buffer access (CMemFile only).
  enum BufferCommand { bufferRead, bufferWrite, bufferCommit, bufferCheck };
  virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = NULL, void** ppBufMax = NULL);

 protected:
  BOOL m_bCloseOnDelete;
  CString m_strFileName;
  void ThrowLastError() const;
};

class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
 public:
  CStdioFile();
  CStdioFile(FILE* pOpenStream);
  CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
  ~CStdioFile() override;

  // Set only when the file wraps a C stream (stdin, stdout, ...); Close()
  // closes the stream, the destructor leaves it open.
  FILE* m_pStream;

  // Writes a string; in text mode each "\n" is written as "\r\n".
  virtual void WriteString(LPCTSTR lpsz);
  // Reads up to nMax-1 characters of a line, keeping its "\n" (text mode
  // turns "\r\n" into "\n"); returns NULL at the end of the file.
  virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
  // Reads a line without its end-of-line; FALSE at the end of the file.
  virtual BOOL ReadString(CString& rString);

  LONG GetPosition() const override;
  ULONGLONG GetPosition64() const override;
  BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  LONG Seek(LONG lOff, UINT nFrom) override;
  ULONGLONG Seek64(LONGLONG lOff, UINT nFrom) override;
  void SetLength(DWORD dwNewLen) override;
  DWORD GetLength() const override;
  ULONGLONG GetLength64() const override;
  void Abort() override;
  void Flush() override;
  void Close() override;
  CFile* Duplicate() const override;
  void LockRange(DWORD dwPos, DWORD dwCount) override;
  void UnlockRange(DWORD dwPos, DWORD dwCount) override;

 private:
  bool m_bText = false;
  int FillBuffer();
  int GetChar();
  void UngetChar();
  void FlushWrite();
  void DropRead();
  // Read and write buffers over the platform file handle.
  char* m_pBuf = nullptr;
  int m_nBufPos = 0;
  int m_nBufLen = 0;
  bool m_bWriting = false;
  bool m_bEof = false;
};

class CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)
 public:
  CMemFile(UINT nGrowBytes = 1024);
  CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  ~CMemFile() override;

  void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
  BYTE* Detach();

  LONG GetPosition() const override;
  ULONGLONG GetPosition64() const override;
  BOOL GetStatus(CFileStatus& rStatus) const;
  LONG Seek(LONG lOff, UINT nFrom) override;
  ULONGLONG Seek64(LONGLONG lOff, UINT nFrom) override;
  void SetLength(DWORD dwNewLen) override;
  DWORD GetLength() const override;
  ULONGLONG GetLength64() const override;
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  void Abort() override;
  void Flush() override;
  void Close() override;
  UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = NULL, void** ppBufMax = NULL) override;
  CFile* Duplicate() const override;
  void LockRange(DWORD dwPos, DWORD dwCount) override;
  void UnlockRange(DWORD dwPos, DWORD dwCount) override;

 protected:
  virtual BYTE* Alloc(SIZE_T nBytes);
  virtual BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes);
  virtual BYTE* Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, SIZE_T nBytes);
  virtual void Free(BYTE* lpMem);
  virtual void GrowFile(SIZE_T dwNewLen);

  UINT m_nGrowBytes;
  SIZE_T m_nPosition;
  SIZE_T m_nBufferSize;
  SIZE_T m_nFileSize;
  BYTE* m_lpBuffer;
  BOOL m_bAutoDelete;
};

// Lists the files matching a pattern. FindNextFile returns FALSE when it
// moves onto the last match, which is still valid and must be processed:
//   BOOL b = ff.FindFile(pattern); while (b) { b = ff.FindNextFile(); ... }
class CFileFind : public CObject {
  DECLARE_DYNAMIC(CFileFind)
 public:
  CFileFind();
  ~CFileFind() override;

  ULONGLONG GetLength64() const;
  DWORD GetLength() const;
  virtual CString GetFileName() const;
  virtual CString GetFilePath() const;
  virtual CString GetFileTitle() const;
  virtual CString GetFileURL() const;
  virtual CString GetRoot() const;

  virtual BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
  virtual BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
  virtual BOOL GetCreationTime(FILETIME* pTimeStamp) const;
  virtual BOOL GetLastWriteTime(CTime& refTime) const;
  virtual BOOL GetLastAccessTime(CTime& refTime) const;
  virtual BOOL GetCreationTime(CTime& refTime) const;

  virtual BOOL MatchesMask(DWORD dwMask) const;
  virtual BOOL IsDots() const;
  BOOL IsReadOnly() const { return MatchesMask(0x1); }
  BOOL IsDirectory() const { return MatchesMask(0x10); }
  BOOL IsCompressed() const { return MatchesMask(0x800); }
  BOOL IsSystem() const { return MatchesMask(0x4); }
  BOOL IsHidden() const { return MatchesMask(0x2); }
  BOOL IsTemporary() const { return MatchesMask(0x100); }
  BOOL IsNormal() const { return MatchesMask(0x80); }
  BOOL IsArchived() const { return MatchesMask(0x20); }

  void Close();
  virtual BOOL FindFile(LPCTSTR pstrName = NULL, DWORD dwUnused = 0);
  virtual BOOL FindNextFile();

 protected:
  struct Entry;
  Entry* m_pFoundInfo;
  Entry* m_pNextInfo;
  HANDLE m_hContext;
  CString m_strRoot;
  TCHAR m_chDirSeparator;
};

// ---------------------------------------------------------------------------
// CArchive: the class library's binary archive format (little-endian values,
// length-prefixed strings, objects by class tag and back reference).

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = NULL);
  ~CArchive();

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }

  CFile* GetFile() const { return m_pFile; }
  UINT GetObjectSchema();
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  void* m_pDocument;

  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);
  void Flush();
  void Close();
  void Abort();

  void WriteString(LPCTSTR lpsz);
  LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
  BOOL ReadString(CString& rString);

  CArchive& operator<<(BYTE by);
  CArchive& operator<<(WORD w);
  CArchive& operator<<(LONG l);
  CArchive& operator<<(DWORD dw);
  CArchive& operator<<(float f);
  CArchive& operator<<(double d);
  CArchive& operator<<(short w) { return operator<<((WORD)w); }
  CArchive& operator<<(char ch) { return operator<<((BYTE)ch); }
  CArchive& operator<<(bool b) { return operator<<((BYTE)(b ? 1 : 0)); }
  // "long" keeps the 32 bits it has in the archive format (it is 64 bits
  // here, and LONGLONG is a long); 64-bit values go through long long.
  CArchive& operator<<(long l) { return operator<<((LONG)l); }
  CArchive& operator<<(unsigned long ul) { return operator<<((DWORD)ul); }
  CArchive& operator<<(long long dwdw);
  CArchive& operator<<(unsigned long long dwdw);

  CArchive& operator>>(BYTE& by);
  CArchive& operator>>(WORD& w);
  CArchive& operator>>(DWORD& dw);
  CArchive& operator>>(LONG& l);
  CArchive& operator>>(float& f);
  CArchive& operator>>(double& d);
  CArchive& operator>>(short& w) { WORD v; operator>>(v); w = (short)v; return *this; }
  CArchive& operator>>(char& ch) { BYTE v; operator>>(v); ch = (char)v; return *this; }
  CArchive& operator>>(bool& b) { BYTE v; operator>>(v); b = v != 0; return *this; }
  CArchive& operator>>(long& l) { LONG v; operator>>(v); l = v; return *this; }
  CArchive& operator>>(unsigned long& ul) { DWORD v; operator>>(v); ul = v; return *this; }
  CArchive& operator>>(long long& dwdw);
  CArchive& operator>>(unsigned long long& dwdw);

  CObject* ReadObject(const CRuntimeClass* pClass);
  void WriteObject(const CObject* pOb);
  CArchive& operator<<(const CObject* pOb) { WriteObject(pOb); return *this; }

  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = NULL, UINT* pSchema = NULL, DWORD* pObTag = NULL);
  void WriteClass(const CRuntimeClass* pClassRef);
  void SerializeClass(const CRuntimeClass* pClassRef);

  DWORD ReadCount();
  void WriteCount(DWORD dwCount);
  // A count read from the archive is checked before anything is allocated
  // for it: unless nCount elements of at least nMinBytes bytes each can still
  // come from the archive, CArchiveException::endOfFile is thrown.
  void CheckReadCount(ULONGLONG nCount, UINT nMinBytes);
  // Bytes the archive can still deliver (buffered, and left in its file);
  // ULLONG_MAX when its file cannot tell.
  ULONGLONG GetBytesLeft();

  // Loading makes objects only of classes derived from one of the classes
  // allowed here (of any serialisable class while none is): an archive that
  // names another class fails with CArchiveException::badClass before any
  // object of that class is made.
  void AllowLoadClass(const CRuntimeClass* pBaseClass);

  void MapObject(const CObject* pOb);

 protected:
  void FillBuffer(UINT nBytesNeeded);
  void CheckCount();

  CFile* m_pFile;
  UINT m_nMode;
  BOOL m_bUserBuf;
  int m_nBufSize;
  BYTE* m_lpBufCur;
  BYTE* m_lpBufMax;
  BYTE* m_lpBufStart;
  UINT m_nObjectSchema;
  CString m_strFileName;

  UINT m_nMapCount;
  struct Maps;
  Maps* m_pMaps;

 private:
  CArchive(const CArchive&) = delete;
  void operator=(const CArchive&) = delete;
};

CArchive& AFXAPI operator<<(CArchive& ar, const CString& string);
CArchive& AFXAPI operator>>(CArchive& ar, CString& string);
CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb);
CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb);

// ---------------------------------------------------------------------------
// Resource chain (the resource runtime implements these).

#ifndef AFX_RESOURCE_CHAIN_DECLARED
#define AFX_RESOURCE_CHAIN_DECLARED
HINSTANCE AFXAPI AfxGetResourceHandle();
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);
#endif

// Full path of a file name (relative to the current folder); FALSE when it
// cannot be formed.
BOOL AFXAPI AfxFullPath(LPTSTR lpszPathOut, LPCTSTR lpszFileIn);
UINT AFXAPI AfxGetFileName(LPCTSTR lpszPathName, LPTSTR lpszTitle, UINT nMax);
UINT AFXAPI AfxGetFileTitle(LPCTSTR lpszPathName, LPTSTR lpszTitle, UINT nMax);
BOOL AFXAPI AfxComparePath(LPCTSTR lpszPath1, LPCTSTR lpszPath2);
