// Run-time classes, CObject and the diagnostic helpers.
#include <afx.h>

#include <cstdio>
#include <mutex>

namespace {

// Every class registered by IMPLEMENT_DYNAMIC/DYNCREATE/SERIAL, newest first.
CRuntimeClass* g_pFirstClass = NULL;
// A function-local static is built on first use. Registrations in other source files can run
// during start-up before this file's own globals are constructed, so a plain global mutex might
// not be ready.
std::mutex& ClassListLock() {
  static std::mutex m;
  return m;
}

}  // namespace

// The root of every class chain: its NULL base ends the walk in IsDerivedFrom, and schema 0xFFFF
// marks it as not serializable.
CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, NULL, NULL, NULL};
static AFX_CLASSINIT _init_CObject(RUNTIME_CLASS(CObject));

// Puts the class at the head of the list. If it is already there, m_pClass stays NULL, so the
// destructor of this duplicate does not remove an entry it did not add.
AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(NULL) {
  std::lock_guard<std::mutex> lock(ClassListLock());
  for (CRuntimeClass* p = g_pFirstClass; p != NULL; p = p->m_pNextClass)
    if (p == pNewClass) return;
  pNewClass->m_pNextClass = g_pFirstClass;
  g_pFirstClass = pNewClass;
  m_pClass = pNewClass;
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
  if (m_pClass == NULL) return;
  std::lock_guard<std::mutex> lock(ClassListLock());
  // Walking the links rather than the nodes lets the head and a middle entry be unlinked by the
  // same assignment.
  for (CRuntimeClass** pp = &g_pFirstClass; *pp != NULL; pp = &(*pp)->m_pNextClass) {
    if (*pp == m_pClass) {
      *pp = m_pClass->m_pNextClass;
      break;
    }
  }
}

// Returns NULL for a class registered without a creation function.
CObject* CRuntimeClass::CreateObject() {
  if (m_pfnCreateObject == NULL) return NULL;
  return (*m_pfnCreateObject)();
}

// Compares descriptor addresses up the base chain, starting with the class itself, so a class
// counts as derived from itself.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* p = this; p != NULL; p = p->m_pBaseClass)
    if (p == pBaseClass) return TRUE;
  return FALSE;
}

// The match is case-sensitive, and with equal names the latest registration wins because the list
// is newest first.
CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (lpszClassName == NULL) return NULL;
  std::lock_guard<std::mutex> lock(ClassListLock());
  for (CRuntimeClass* p = g_pFirstClass; p != NULL; p = p->m_pNextClass)
    if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
  return NULL;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

void CObject::Serialize(CArchive&) {}

void CObject::Dump(CDumpContext& dc) const {
  // The cast to const void* picks the overload that prints an address. The CObject pointer
  // overload would call Dump again and never end.
  dc << "a " << GetRuntimeClass()->m_lpszClassName << " at " << (const void*)this << "\n";
}

CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
  if (pObject != NULL && pObject->IsKindOf(pClass)) return pObject;
  return NULL;
}

// A null object is reported and the function returns, so execution goes on after the failure.
void AFXAPI AfxAssertValidObject(const CObject* pOb, LPCSTR lpszFileName, int nLine) {
  if (pOb == NULL) {
    AfxAssertFailedLine(lpszFileName, nLine);
    return;
  }
  pOb->AssertValid();
}

void AFXAPI AfxAssertFailedLine(const char* file, int line) {
  std::fprintf(stderr, "ASSERT failed: %s(%d)\n", file, line);
}

void AFX_CDECL AfxTrace(LPCTSTR lpszFormat, ...) {
#ifdef _DEBUG
  va_list args;
  va_start(args, lpszFormat);
  CString s;
  s.FormatV(lpszFormat, args);
  va_end(args);
  std::fputs(s, stderr);
#else
  (void)lpszFormat;
#endif
}

// Tests for null alone; the size and access arguments have no effect.
BOOL AFXAPI AfxIsValidAddress(const void* lp, UINT, BOOL) { return lp != NULL; }
BOOL AFXAPI AfxIsValidString(LPCSTR lpsz, int) { return lpsz != NULL; }
BOOL AFXAPI AfxIsValidString(LPCWSTR lpsz, int) { return lpsz != NULL; }

// ---------------------------------------------------------------------------
// Dump output goes to stderr in debug builds.

CDumpContext afxDump;

#ifdef _DEBUG
#define DUMP_OUT(...) std::fprintf(stderr, __VA_ARGS__)
#else
// In release builds the arguments vanish unevaluated, while the operators still return the stream
// so that chained output works.
#define DUMP_OUT(...) ((void)0)
#endif

CDumpContext& CDumpContext::operator<<(LPCTSTR lpsz) { DUMP_OUT("%s", lpsz ? lpsz : "(null)"); return *this; }
CDumpContext& CDumpContext::operator<<(const void* lp) { DUMP_OUT("%p", lp); return *this; }
CDumpContext& CDumpContext::operator<<(const CObject* pOb) {
  if (pOb == NULL) return *this << "NULL";
  pOb->Dump(*this);
  return *this;
}
CDumpContext& CDumpContext::operator<<(const CObject& ob) { return *this << &ob; }
// The cast makes a byte print as a number: 65 gives "65", not "A".
CDumpContext& CDumpContext::operator<<(BYTE by) { DUMP_OUT("%u", (unsigned)by); return *this; }
CDumpContext& CDumpContext::operator<<(WORD w) { DUMP_OUT("%u", (unsigned)w); return *this; }
CDumpContext& CDumpContext::operator<<(LONG l) { DUMP_OUT("%d", (int)l); return *this; }
CDumpContext& CDumpContext::operator<<(DWORD dw) { DUMP_OUT("%u", (unsigned)dw); return *this; }
CDumpContext& CDumpContext::operator<<(float f) { DUMP_OUT("%f", (double)f); return *this; }
CDumpContext& CDumpContext::operator<<(double d) { DUMP_OUT("%f", d); return *this; }
CDumpContext& CDumpContext::operator<<(const CString& str) { return *this << (LPCTSTR)str; }
// A positive nWidth starts a new line, led by lpszLine, every nWidth bytes: at offsets 0, 16 and
// 32 for a width of 16. With 0 or less, all bytes go on one line without the prefix.
void CDumpContext::HexDump(LPCTSTR lpszLine, BYTE* pby, int nBytes, int nWidth) {
#ifdef _DEBUG
  for (int i = 0; i < nBytes; i++) {
    if (nWidth > 0 && i % nWidth == 0) DUMP_OUT("%s%s", i ? "\n" : "", lpszLine ? lpszLine : "");
    DUMP_OUT(" %02X", pby[i]);
  }
  DUMP_OUT("\n");
#else
  (void)lpszLine; (void)pby; (void)nBytes; (void)nWidth;
#endif
}
void CDumpContext::Flush() { std::fflush(stderr); }
