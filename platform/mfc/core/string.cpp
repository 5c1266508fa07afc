// CString: byte strings in code page 932 with the class library's MBCS rules.
#include <afx.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mbcs.h"

#ifdef MFC_HAVE_PF_RC
#include "rc/resources.h"
#endif

namespace {

// The shared representation of every empty string; never written to.
struct EmptyString {
  // The text sits directly behind the header, as in the heap blocks, so nul supplies the
  // terminator. Code tests for this object by address rather than by zero length, because a string
  // cut to length 0 by ReleaseBuffer still owns a heap block.
  CStringData data;
  char nul[8];
};
EmptyString g_empty = {{-1, 0, 0}, {0}};

inline char* EmptyChars() { return g_empty.data.data(); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and storage

void CString::Init() { m_pchData = EmptyChars(); }

// The shared empty object is static storage and must never reach free, so every release of a block
// goes through this check.
void CString::FreeData(CStringData* pData) {
  if (pData != &g_empty.data) std::free(pData);
}

// Overwrites m_pchData without releasing what it held, so call it only on a string that still
// points at the shared empty object. The nLen text bytes are left unset for the caller to fill;
// only the terminator is written.
void CString::AllocBuffer(int nLen) {
  ASSERT(nLen >= 0);
  if (nLen <= 0) {
    Init();
    return;
  }
  // The block holds the header, nLen text bytes and one byte for the terminator, which
  // nAllocLength does not count.
  CStringData* pData = static_cast<CStringData*>(std::malloc(sizeof(CStringData) + (size_t)nLen + 1));
  if (pData == NULL) AfxThrowMemoryException();
  pData->nRefs = 1;
  pData->nDataLength = nLen;
  pData->nAllocLength = nLen;
  pData->data()[nLen] = '\0';
  m_pchData = pData->data();
}

// Makes room for nLen bytes, keeping the current text.
void CString::EnsureCapacity(int nLen) {
  CStringData* pOld = GetData();
  if (pOld != &g_empty.data && pOld->nAllocLength >= nLen) return;
  int nOldLen = pOld->nDataLength;
  int nAlloc = nLen;
  // Doubling keeps a run of small appends from reallocating each time. A block of 16 asked for 17
  // bytes becomes 32, while an empty string asked for 5 gets the minimum of 16.
  if (pOld != &g_empty.data && nAlloc < pOld->nAllocLength * 2) nAlloc = pOld->nAllocLength * 2;
  if (nAlloc < 16) nAlloc = 16;
  CStringData* pData = static_cast<CStringData*>(std::malloc(sizeof(CStringData) + (size_t)nAlloc + 1));
  if (pData == NULL) AfxThrowMemoryException();
  pData->nRefs = 1;
  pData->nDataLength = nOldLen;
  pData->nAllocLength = nAlloc;
  // The extra byte carries the terminator along. The old block is freed only after this copy,
  // since m_pchData still points into it.
  std::memcpy(pData->data(), m_pchData, (size_t)nOldLen + 1);
  m_pchData = pData->data();
  FreeData(pOld);
}

// Replaces the text with nSrcLen bytes, reusing the block when it is large enough. Zero length
// goes to Empty, which gives the block back. The source may be part of this string's own text.
void CString::AssignCopy(int nSrcLen, LPCTSTR lpszSrcData) {
  if (nSrcLen <= 0) {
    Empty();
    return;
  }
  CStringData* pOld = GetData();
  if (pOld == &g_empty.data || pOld->nAllocLength < nSrcLen) {
    // The new block is filled before the swap, so an allocation failure leaves the old text
    // intact. After the swap tmp owns the old block and frees it on leaving the scope.
    CString tmp;
    tmp.AllocBuffer(nSrcLen);
    std::memcpy(tmp.m_pchData, lpszSrcData, (size_t)nSrcLen);
    std::swap(m_pchData, tmp.m_pchData);
    return;
  }
  // memmove is needed because the source can overlap the target: assigning "hello" its own tail
  // "llo" shifts three bytes down within the same block.
  std::memmove(m_pchData, lpszSrcData, (size_t)nSrcLen);
  pOld->nDataLength = nSrcLen;
  m_pchData[nSrcLen] = '\0';
}

void CString::ConcatInPlace(int nSrcLen, LPCTSTR lpszSrcData) {
  if (nSrcLen <= 0) return;
  int nOldLen = GetLength();
  // The source may lie inside this string's own buffer.
  std::string keep;
  // EnsureCapacity may free the block the source points into, so such a source is copied first.
  // For s += s with "ab", keep holds "ab" and the result is "abab".
  if (lpszSrcData >= m_pchData && lpszSrcData <= m_pchData + nOldLen) {
    keep.assign(lpszSrcData, (size_t)nSrcLen);
    lpszSrcData = keep.data();
  }
  EnsureCapacity(nOldLen + nSrcLen);
  std::memcpy(m_pchData + nOldLen, lpszSrcData, (size_t)nSrcLen);
  GetData()->nDataLength = nOldLen + nSrcLen;
  m_pchData[nOldLen + nSrcLen] = '\0';
}

CString::CString() { Init(); }

// Copies the bytes into a block of its own, so changing one string in place never shows in
// another.
CString::CString(const CString& stringSrc) {
  Init();
  AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
}

// Takes over the block and points the source at the shared empty object; otherwise both
// destructors would free the same memory.
CString::CString(CString&& stringSrc) noexcept {
  m_pchData = stringSrc.m_pchData;
  stringSrc.Init();
}

CString::CString(TCHAR ch, int nRepeat) {
  Init();
  if (nRepeat >= 1) {
    AllocBuffer(nRepeat);
    std::memset(m_pchData, ch, (size_t)nRepeat);
  }
}

CString::CString(LPCSTR lpsz) {
  Init();
  // A pointer value that fits in 16 bits is taken as a string resource ID and loaded. Null would
  // pass the same test, so it is excluded first. An ID that is not found leaves the string empty.
  if (lpsz != NULL && IS_INTRESOURCE(lpsz)) {
    LoadString(LOWORD((ULONG_PTR)lpsz));
    return;
  }
  if (lpsz != NULL) AssignCopy((int)std::strlen(lpsz), lpsz);
}

CString::CString(LPCWSTR lpsz) {
  Init();
  if (lpsz == NULL || *lpsz == 0) return;
  // With -1 as source length the returned size includes the terminator: three ASCII characters
  // give 4. A result of 0 (failure) or 1 (terminator only) leaves the string empty.
  int nLen = WideCharToMultiByte(CP_ACP, 0, lpsz, -1, NULL, 0, NULL, NULL);
  if (nLen <= 1) return;
  // AllocBuffer adds the terminator byte itself, so nLen - 1 gives exactly the nLen bytes the
  // second conversion writes.
  AllocBuffer(nLen - 1);
  WideCharToMultiByte(CP_ACP, 0, lpsz, -1, m_pchData, nLen, NULL, NULL);
  ReleaseBuffer();
}

// Copies exactly nLength bytes without looking for a terminator, so zero bytes inside the range
// are kept. A null pointer or a length below 1 gives an empty string.
CString::CString(LPCSTR lpch, int nLength) {
  Init();
  if (lpch != NULL && nLength > 0) {
    AllocBuffer(nLength);
    std::memcpy(m_pchData, lpch, (size_t)nLength);
  }
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}

CString::~CString() { FreeData(GetData()); }

void CString::Empty() {
  FreeData(GetData());
  Init();
}

TCHAR CString::GetAt(int nIndex) const {
  ASSERT(nIndex >= 0 && nIndex < GetLength());
  // An index equal to the length gets past this test and reads the terminator, so the result is 0
  // there too.
  if (nIndex < 0 || nIndex > GetLength()) return 0;
  return m_pchData[nIndex];
}

void CString::SetAt(int nIndex, TCHAR ch) {
  ASSERT(nIndex >= 0 && nIndex < GetLength());
  // The length itself is refused here, which protects the terminator. An empty string has no valid
  // index, so the shared empty object is never written.
  if (nIndex < 0 || nIndex >= GetLength()) return;
  m_pchData[nIndex] = ch;
}

const CString& CString::operator=(const CString& stringSrc) {
  if (this != &stringSrc) AssignCopy(stringSrc.GetLength(), stringSrc.m_pchData);
  return *this;
}

const CString& CString::operator=(CString&& stringSrc) noexcept {
  // Without the self test, the string would free its block and then adopt the pointer to it.
  if (this != &stringSrc) {
    FreeData(GetData());
    m_pchData = stringSrc.m_pchData;
    stringSrc.Init();
  }
  return *this;
}

const CString& CString::operator=(TCHAR ch) {
  // The character is passed as one byte with an explicit length, so a zero character gives a
  // string of length 1, not an empty one.
  AssignCopy(1, &ch);
  return *this;
}

// Null empties the string. Small integer values are not treated as resource IDs here; only the
// constructor does that.
const CString& CString::operator=(LPCSTR lpsz) {
  if (lpsz == NULL)
    Empty();
  else
    AssignCopy((int)std::strlen(lpsz), lpsz);
  return *this;
}

const CString& CString::operator=(LPCWSTR lpsz) {
  // The conversion finishes in tmp before the old text is released, so lpsz may depend on it and a
  // failed allocation changes nothing.
  CString tmp(lpsz);
  return *this = std::move(tmp);
}

const CString& CString::operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }

const CString& CString::operator+=(const CString& string) {
  ConcatInPlace(string.GetLength(), string.m_pchData);
  return *this;
}

const CString& CString::operator+=(TCHAR ch) {
  ConcatInPlace(1, &ch);
  return *this;
}

const CString& CString::operator+=(LPCTSTR lpsz) {
  if (lpsz != NULL) ConcatInPlace((int)std::strlen(lpsz), lpsz);
  return *this;
}

// Joins two byte ranges with a single allocation of the exact size. A null pointer is acceptable
// when its length is 0, which is how the operators below pass a null LPCTSTR.
static CString Concat(LPCTSTR a, int na, LPCTSTR b, int nb) {
  CString s;
  LPTSTR p = s.GetBufferSetLength(na + nb);
  if (na > 0) std::memcpy(p, a, (size_t)na);
  if (nb > 0) std::memcpy(p + na, b, (size_t)nb);
  return s;
}

CString AFXAPI operator+(const CString& string1, const CString& string2) {
  return Concat(string1, string1.GetLength(), string2, string2.GetLength());
}
CString AFXAPI operator+(const CString& string, TCHAR ch) { return Concat(string, string.GetLength(), &ch, 1); }
CString AFXAPI operator+(TCHAR ch, const CString& string) { return Concat(&ch, 1, string, string.GetLength()); }
CString AFXAPI operator+(const CString& string, LPCTSTR lpsz) {
  return Concat(string, string.GetLength(), lpsz, lpsz ? (int)std::strlen(lpsz) : 0);
}
CString AFXAPI operator+(LPCTSTR lpsz, const CString& string) {
  return Concat(lpsz, lpsz ? (int)std::strlen(lpsz) : 0, string, string.GetLength());
}

// ---------------------------------------------------------------------------
// Buffers

LPTSTR CString::GetBuffer(int nMinBufLength) {
  if (nMinBufLength < 0) nMinBufLength = 0;
  // The shared empty object is replaced even when 0 bytes are asked for, so the caller never
  // receives a pointer into it.
  if (GetData() == &g_empty.data || GetData()->nAllocLength < nMinBufLength) {
    CStringData* pOld = GetData();
    int nOldLen = pOld->nDataLength;
    // The size never drops below the old length, so copying the old text with its terminator fits.
    int nAlloc = nMinBufLength > nOldLen ? nMinBufLength : nOldLen;
    CStringData* pData = static_cast<CStringData*>(std::malloc(sizeof(CStringData) + (size_t)nAlloc + 1));
    if (pData == NULL) AfxThrowMemoryException();
    pData->nRefs = 1;
    pData->nDataLength = nOldLen;
    pData->nAllocLength = nAlloc;
    std::memcpy(pData->data(), m_pchData, (size_t)nOldLen + 1);
    pData->data()[nAlloc] = '\0';
    m_pchData = pData->data();
    FreeData(pOld);
  }
  return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
  CStringData* pData = GetData();
  if (pData == &g_empty.data) return;
  // -1 means the caller wrote a zero-terminated text. The scan stops at the capacity, so a buffer
  // filled to the end without a terminator gets the full capacity as its length.
  if (nNewLength == -1) nNewLength = (int)strnlen(m_pchData, (size_t)pData->nAllocLength);
  if (nNewLength > pData->nAllocLength) nNewLength = pData->nAllocLength;
  if (nNewLength < 0) nNewLength = 0;
  pData->nDataLength = nNewLength;
  m_pchData[nNewLength] = '\0';
}

// Sets the length at once, so no ReleaseBuffer is needed. When the string grows, the bytes past
// the old text are undefined until the caller fills them.
LPTSTR CString::GetBufferSetLength(int nNewLength) {
  if (nNewLength < 0) nNewLength = 0;
  GetBuffer(nNewLength);
  GetData()->nDataLength = nNewLength;
  m_pchData[nNewLength] = '\0';
  return m_pchData;
}

void CString::FreeExtra() {
  CStringData* pData = GetData();
  if (pData == &g_empty.data || pData->nDataLength == pData->nAllocLength) return;
  // The temporary gets a block of exactly the text length, and the move releases the larger one.
  // With length 0 the string ends up on the shared empty object.
  CString tmp(m_pchData, pData->nDataLength);
  *this = std::move(tmp);
}

LPTSTR CString::LockBuffer() { return GetBuffer(0); }
void CString::UnlockBuffer() {}

// ---------------------------------------------------------------------------
// Comparison

int CString::Compare(LPCTSTR lpsz) const {
  // strcmp stops at the first zero byte, so text behind an embedded zero does not count. Null
  // compares as an empty text, and the result is reduced to -1, 0 or 1.
  int n = std::strcmp(m_pchData, lpsz ? lpsz : "");
  return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

int CString::CompareNoCase(LPCTSTR lpsz) const { return mbcs::CompareNoCase(m_pchData, lpsz ? lpsz : ""); }
int CString::Collate(LPCTSTR lpsz) const { return Compare(lpsz); }
int CString::CollateNoCase(LPCTSTR lpsz) const { return CompareNoCase(lpsz); }

// Compares lengths and then all bytes, so embedded zeros count here. The ordering operators and
// those taking an LPCTSTR go through Compare, which stops at the first zero.
bool AFXAPI operator==(const CString& s1, const CString& s2) {
  return s1.GetLength() == s2.GetLength() && std::memcmp((LPCTSTR)s1, (LPCTSTR)s2, (size_t)s1.GetLength()) == 0;
}
bool AFXAPI operator==(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) == 0; }
bool AFXAPI operator==(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) == 0; }
bool AFXAPI operator!=(const CString& s1, const CString& s2) { return !(s1 == s2); }
bool AFXAPI operator!=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) != 0; }
bool AFXAPI operator!=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) != 0; }
bool AFXAPI operator<(const CString& s1, const CString& s2) { return s1.Compare(s2) < 0; }
bool AFXAPI operator<(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) < 0; }
// With the pointer on the left the operands are swapped, so the test is mirrored: "a" < s holds
// when s compares greater than "a".
bool AFXAPI operator<(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) > 0; }
bool AFXAPI operator>(const CString& s1, const CString& s2) { return s1.Compare(s2) > 0; }
bool AFXAPI operator>(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) > 0; }
bool AFXAPI operator>(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) < 0; }
bool AFXAPI operator<=(const CString& s1, const CString& s2) { return s1.Compare(s2) <= 0; }
bool AFXAPI operator<=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) <= 0; }
bool AFXAPI operator<=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) >= 0; }
bool AFXAPI operator>=(const CString& s1, const CString& s2) { return s1.Compare(s2) >= 0; }
bool AFXAPI operator>=(const CString& s1, LPCTSTR s2) { return s1.Compare(s2) >= 0; }
bool AFXAPI operator>=(LPCTSTR s1, const CString& s2) { return s2.Compare(s1) <= 0; }

// ---------------------------------------------------------------------------
// Extraction

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - nFirst); }

// Positions and counts are bytes, so a cut can fall inside a two-byte character. Out-of-range
// values are clamped: on "abcdef", Mid(4, 10) becomes count 2 and yields "ef".
CString CString::Mid(int nFirst, int nCount) const {
  int nLen = GetLength();
  // Must come before nLen - nFirst is formed. Mid(-2) on six bytes arrives with count 8, which is
  // then clamped to 6 and returns the whole string.
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  if (nFirst > nLen) nFirst = nLen;
  if (nCount > nLen - nFirst) nCount = nLen - nFirst;
  if (nFirst == 0 && nCount == nLen) return *this;
  return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const {
  if (nCount < 0) nCount = 0;
  if (nCount >= GetLength()) return *this;
  return CString(m_pchData, nCount);
}

CString CString::Right(int nCount) const {
  if (nCount < 0) nCount = 0;
  if (nCount >= GetLength()) return *this;
  return CString(m_pchData + GetLength() - nCount, nCount);
}

// The span helper returns a byte count from the start of the text, and Left cuts there. A null set
// acts as an empty one.
CString CString::SpanIncluding(LPCTSTR lpszCharSet) const {
  return Left(mbcs::SpanIncluding(m_pchData, lpszCharSet ? lpszCharSet : ""));
}

CString CString::SpanExcluding(LPCTSTR lpszCharSet) const {
  return Left(mbcs::SpanExcluding(m_pchData, lpszCharSet ? lpszCharSet : ""));
}

// ---------------------------------------------------------------------------
// Case and order

CString& CString::MakeUpper() {
  int n = GetLength();
  if (n == 0) return *this;
  char* p = GetBuffer(n);
  for (int i = 0; i < n;) {
    BYTE b = (BYTE)p[i];
    // Both bytes of a two-byte character are skipped, since a second byte can have the value of a
    // letter: 0x83 0x61 must not become 0x83 0x41. A lead byte at the very end counts as a single
    // byte.
    if (mbcs::IsLead(b) && i + 1 < n) {
      i += 2;
      continue;
    }
    if (b >= 'a' && b <= 'z') p[i] = (char)(b - 'a' + 'A');
    i++;
  }
  return *this;
}

CString& CString::MakeLower() {
  int n = GetLength();
  if (n == 0) return *this;
  char* p = GetBuffer(n);
  for (int i = 0; i < n;) {
    BYTE b = (BYTE)p[i];
    if (mbcs::IsLead(b) && i + 1 < n) {
      i += 2;
      continue;
    }
    if (b >= 'A' && b <= 'Z') p[i] = (char)(b - 'A' + 'a');
    i++;
  }
  return *this;
}

// Reverses the order of characters but keeps the bytes inside each one in order. The output is
// filled from the back: for A, 0x82 0xA0, B the offsets are 3, 1 and 0, giving B, 0x82 0xA0, A.
CString& CString::MakeReverse() {
  int n = GetLength();
  if (n < 2) return *this;
  std::string out((size_t)n, '\0');
  int o = n;
  for (int i = 0; i < n;) {
    int c = mbcs::CharLen(m_pchData + i);
    o -= c;
    std::memcpy(&out[(size_t)o], m_pchData + i, (size_t)c);
    i += c;
  }
  std::memcpy(GetBuffer(n), out.data(), (size_t)n);
  return *this;
}

// ---------------------------------------------------------------------------
// Editing

namespace {

// The first place at or after nStart where sub (nSub bytes, no zero byte)
// stands in s (n bytes) starting on a character boundary; -1 when none.
// `boundary` is a character boundary at or before nStart: characters are
// walked from there. Candidates are found by their first byte.
int FindOnBoundary(const char* s, int n, const char* sub, size_t nSub, int boundary, int nStart) {
  // i moves from character to character and never goes back, so the boundary walk passes over the
  // text once however many candidates turn up. sub must not be empty, as its first byte is read.
  int i = boundary;
  int from = nStart;
  while (from < n && (size_t)(n - from) >= nSub) {
    // The count limits hits to places where all of sub still fits before the end, so the memcmp
    // below stays inside the text.
    const void* hit = std::memchr(s + from, sub[0], (size_t)(n - from) - nSub + 1);
    if (!hit) return -1;
    const int c = (int)((const char*)hit - s);
    while (i < c) i += mbcs::CharLen(s + i);
    // Looking for 0x41 in 0x83 0x41 0x41, the first hit is at 1, but i steps from 0 to 2, so that
    // byte is rejected. The search resumes at 2 and matches there.
    if (i == c) {
      if (std::memcmp(s + c, sub, nSub) == 0) return c;
      from = c + 1;
    } else {
      from = i;   // the byte was the second of a character
    }
  }
  return -1;
}

}  // namespace

// Matches single-byte characters only, so a second byte equal to chOld is left alone. Returns the
// number of replacements.
int CString::Replace(TCHAR chOld, TCHAR chNew) {
  int nCount = 0;
  if (chOld == chNew) return 0;
  int n = GetLength();
  for (int i = 0; i < n;) {
    int c = mbcs::CharLen(m_pchData + i);
    if (c == 1 && m_pchData[i] == chOld) {
      GetBuffer(n)[i] = chNew;
      nCount++;
    }
    i += c;
  }
  return nCount;
}

// Builds the result in a separate buffer and assigns it last, so both arguments may point into
// this string. Returns the number of replacements.
int CString::Replace(LPCTSTR lpszOld, LPCTSTR lpszNew) {
  if (lpszOld == NULL || *lpszOld == '\0') return 0;
  if (lpszNew == NULL) lpszNew = "";
  const size_t nOldLen = std::strlen(lpszOld);
  const int n = GetLength();
  // Most texts hold no match: they are left alone without a copy.
  int at = FindOnBoundary(m_pchData, n, lpszOld, nOldLen, 0, 0);
  if (at < 0) return 0;
  std::string out;
  out.reserve((size_t)n + std::strlen(lpszNew));
  int nCount = 0;
  int i = 0;
  while (at >= 0) {
    out.append(m_pchData + i, (size_t)(at - i));
    out += lpszNew;
    // The search resumes behind the match, and inserted text is never scanned. Replacing "aa" with
    // "b" in "aaa" gives "ba" and a count of 1.
    i = at + (int)nOldLen;
    nCount++;
    at = FindOnBoundary(m_pchData, n, lpszOld, nOldLen, i, i);
  }
  out.append(m_pchData + i, (size_t)(n - i));
  AssignCopy((int)out.size(), out.data());
  return nCount;
}

// Closes the gaps in place: o is where the next kept character goes and never passes i. Removing
// '-' from "a-b-c" leaves o at 3 and returns 2.
int CString::Remove(TCHAR chRemove) {
  int n = GetLength();
  if (n == 0) return 0;
  char* p = GetBuffer(n);
  int o = 0;
  int nCount = 0;
  for (int i = 0; i < n;) {
    int c = mbcs::CharLen(p + i);
    if (c == 1 && p[i] == chRemove) {
      nCount++;
    } else {
      std::memmove(p + o, p + i, (size_t)c);
      o += c;
    }
    i += c;
  }
  ReleaseBuffer(o);
  return nCount;
}

int CString::Insert(int nIndex, TCHAR ch) {
  char s[2] = {ch, 0};
  // A zero character would end the one-character text in s, so nothing is inserted and the length
  // is returned unchanged.
  if (ch == 0) return GetLength();
  return Insert(nIndex, s);
}

// nIndex is a byte offset, clamped to the text, so a large value appends. Returns the new length,
// or the current one when pstr is null or empty.
int CString::Insert(int nIndex, LPCTSTR pstr) {
  if (nIndex < 0) nIndex = 0;
  int n = GetLength();
  if (nIndex > n) nIndex = n;
  int nInsert = pstr ? (int)std::strlen(pstr) : 0;
  if (nInsert > 0) {
    std::string ins(pstr, (size_t)nInsert);  // pstr may point into this string
    char* p = GetBuffer(n + nInsert);
    // The tail moves first to open the gap, without its terminator, which ReleaseBuffer writes.
    // Inserting "cd" at 2 in "abef" moves "ef" from 2 to 4.
    std::memmove(p + nIndex + nInsert, p + nIndex, (size_t)(n - nIndex));
    std::memcpy(p + nIndex, ins.data(), (size_t)nInsert);
    ReleaseBuffer(n + nInsert);
  }
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  if (nIndex < 0) nIndex = 0;
  int n = GetLength();
  if (nCount > 0 && nIndex < n) {
    // Comparing with n - nIndex instead of adding nIndex and nCount avoids overflow, so a huge
    // count simply deletes to the end.
    if (nCount > n - nIndex) nCount = n - nIndex;
    char* p = GetBuffer(n);
    std::memmove(p + nIndex, p + nIndex + nCount, (size_t)(n - nIndex - nCount));
    ReleaseBuffer(n - nCount);
  }
  return GetLength();
}

// ---------------------------------------------------------------------------
// Trimming: characters are tested whole, so a trail byte that happens to be
// a space or a target byte is never removed.

namespace {

// Returns the byte offset where the closing run of matching characters begins, or n when there is
// none. It scans forward because, going backward, a second byte cannot be told from a single-byte
// character. For "a b" followed by two spaces, nStart is 1, is reset at b, and ends as 3.
template <class Pred>
int TrailingStart(const char* s, int n, Pred pred) {
  int nStart = -1;
  for (int i = 0; i < n;) {
    int c = mbcs::CharLen(s + i);
    if (pred(s + i, c)) {
      if (nStart < 0) nStart = i;
    } else {
      nStart = -1;
    }
    i += c;
  }
  return nStart < 0 ? n : nStart;
}

// Returns the byte length of the opening run of characters that pred accepts; it is n when the
// whole text matches.
template <class Pred>
int LeadingEnd(const char* s, int n, Pred pred) {
  int i = 0;
  while (i < n) {
    int c = mbcs::CharLen(s + i);
    if (!pred(s + i, c)) break;
    i += c;
  }
  return i;
}

// Covers single-byte white space only; the full-width space of code page 932 (0x81 0x40) is two
// bytes and stays.
bool IsSpaceChar(const char* p, int c) {
  return c == 1 && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f');
}

}  // namespace

CString& CString::TrimRight() {
  int nEnd = TrailingStart(m_pchData, GetLength(), IsSpaceChar);
  // A smaller end implies the string is not empty and so owns its block, which is shortened in
  // place. A text of only spaces ends with length 0 but keeps its block.
  if (nEnd < GetLength()) ReleaseBuffer(nEnd);
  return *this;
}

CString& CString::TrimRight(TCHAR chTarget) {
  int nEnd = TrailingStart(m_pchData, GetLength(), [chTarget](const char* p, int c) { return c == 1 && *p == chTarget; });
  if (nEnd < GetLength()) ReleaseBuffer(nEnd);
  return *this;
}

// Each character is looked up whole in the set, so two-byte targets work as well. A null set
// leaves the string unchanged.
CString& CString::TrimRight(LPCTSTR lpszTargets) {
  if (lpszTargets == NULL) return *this;
  int nEnd = TrailingStart(m_pchData, GetLength(),
                           [lpszTargets](const char* p, int c) { return mbcs::SetContains(lpszTargets, p, c); });
  if (nEnd < GetLength()) ReleaseBuffer(nEnd);
  return *this;
}

CString& CString::TrimLeft() {
  int nStart = LeadingEnd(m_pchData, GetLength(), IsSpaceChar);
  if (nStart > 0) Delete(0, nStart);
  return *this;
}

CString& CString::TrimLeft(TCHAR chTarget) {
  int nStart = LeadingEnd(m_pchData, GetLength(), [chTarget](const char* p, int c) { return c == 1 && *p == chTarget; });
  if (nStart > 0) Delete(0, nStart);
  return *this;
}

CString& CString::TrimLeft(LPCTSTR lpszTargets) {
  if (lpszTargets == NULL) return *this;
  int nStart = LeadingEnd(m_pchData, GetLength(),
                          [lpszTargets](const char* p, int c) { return mbcs::SetContains(lpszTargets, p, c); });
  if (nStart > 0) Delete(0, nStart);
  return *this;
}

// ---------------------------------------------------------------------------
// Searching: matches start on character boundaries only.

int CString::Find(TCHAR ch) const { return Find(ch, 0); }

int CString::Find(TCHAR ch, int nStart) const {
  int n = GetLength();
  if (nStart < 0) nStart = 0;
  if (nStart >= n || ch == 0) return -1;
  // The walk starts at 0 even when nStart is larger, because nStart may lie inside a two-byte
  // character and boundaries are known only from the beginning.
  for (int i = 0; i < n;) {
    int c = mbcs::CharLen(m_pchData + i);
    if (i >= nStart && c == 1 && m_pchData[i] == ch) return i;
    i += c;
  }
  return -1;
}

int CString::Find(LPCTSTR lpszSub) const { return Find(lpszSub, 0); }

int CString::Find(LPCTSTR lpszSub, int nStart) const {
  int n = GetLength();
  if (lpszSub == NULL) return -1;
  if (nStart < 0) nStart = 0;
  // nStart equal to the length is allowed, so that an empty search text is found there and returns
  // nStart.
  if (nStart > n) return -1;
  size_t nSub = std::strlen(lpszSub);
  if (nSub == 0) return nStart;
  return FindOnBoundary(m_pchData, n, lpszSub, nSub, 0, nStart);
}

// Walks forward and remembers the last match, since character boundaries cannot be found reliably
// from the end.
int CString::ReverseFind(TCHAR ch) const {
  int nFound = -1;
  int n = GetLength();
  if (ch == 0) return -1;
  for (int i = 0; i < n;) {
    int c = mbcs::CharLen(m_pchData + i);
    if (c == 1 && m_pchData[i] == ch) nFound = i;
    i += c;
  }
  return nFound;
}

int CString::FindOneOf(LPCTSTR lpszCharSet) const {
  if (lpszCharSet == NULL) return -1;
  int n = GetLength();
  for (int i = 0; i < n;) {
    int c = mbcs::CharLen(m_pchData + i);
    if (mbcs::SetContains(lpszCharSet, m_pchData + i, c)) return i;
    i += c;
  }
  return -1;
}

// iStart is the cursor between calls: begin with 0 and stop when it comes back as -1. Leading
// delimiters are skipped, so empty fields are not reported; "a,,b" gives "a" and "b".
CString CString::Tokenize(LPCTSTR pszTokens, int& iStart) const {
  int n = GetLength();
  if (iStart < 0 || iStart >= n) {
    iStart = -1;
    return CString();
  }
  if (pszTokens == NULL || *pszTokens == '\0') {
    // No delimiters: the rest is one token.
    CString rest = Mid(iStart);
    iStart = n;
    return rest;
  }
  const char* pszPlace = m_pchData + iStart;
  int nIncluding = mbcs::SpanIncluding(pszPlace, pszTokens);
  if (iStart + nIncluding < n) {
    pszPlace += nIncluding;
    int nExcluding = mbcs::SpanExcluding(pszPlace, pszTokens);
    int iFrom = iStart + nIncluding;
    // Steps over the token and one delimiter byte. For "a,b" the cursor goes 0, 2, 4; the value 4
    // lies past the end, and the next call turns it into -1.
    iStart = iFrom + nExcluding + 1;
    return Mid(iFrom, nExcluding);
  }
  iStart = -1;
  return CString();
}

// ---------------------------------------------------------------------------
// Formatting

void CString::FormatV(LPCTSTR lpszFormat, va_list argList) {
  if (lpszFormat == NULL) {
    Empty();
    return;
  }
  // Only the sizes and conversions of the MSVC forms (I64, I32, l, S, C)
  // read differently: a format without those letters is its own POSIX
  // form, and is not copied for each call.
  std::string converted;
  const char* fmt = lpszFormat;
  // These letters may also occur in plain text; that merely costs an extra conversion.
  if (std::strpbrk(lpszFormat, "IlSC")) {
    converted = win::MsvcFormatToPosix(lpszFormat);
    fmt = converted.c_str();
  }
  char small[256];
  va_list args;
  // The arguments may be read twice, once to measure and once to write, and a va_list cannot be
  // reused after a pass, so each pass gets its own copy.
  va_copy(args, argList);
  int n = vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  if (n < 0) {
    Empty();
    return;
  }
  // n excludes the terminator, so up to 255 bytes fit in small; from 256 on the text is formatted
  // again into a buffer of n + 1. Either way this string changes last, so arguments may point into
  // its text.
  if (n < (int)sizeof small) {
    AssignCopy(n, small);
    return;
  }
  std::vector<char> big((size_t)n + 1);
  va_copy(args, argList);
  vsnprintf(big.data(), big.size(), fmt, args);
  va_end(args);
  AssignCopy(n, big.data());
}

void AFX_CDECL CString::Format(LPCTSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatV(lpszFormat, args);
  va_end(args);
}

void AFX_CDECL CString::Format(UINT nFormatID, ...) {
  CString strFormat;
  // If the resource is not found, strFormat is empty and so is the result.
  strFormat.LoadString(nFormatID);
  va_list args;
  va_start(args, nFormatID);
  FormatV(strFormat, args);
  va_end(args);
}

void CString::AppendFormatV(LPCTSTR lpszFormat, va_list argList) {
  // Formatting into a separate string keeps this string's text valid for arguments that point to
  // it.
  CString s;
  s.FormatV(lpszFormat, argList);
  *this += s;
}

void AFX_CDECL CString::AppendFormat(LPCTSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  AppendFormatV(lpszFormat, args);
  va_end(args);
}

namespace {

enum class ArgKind { kInt, kInt64, kDouble, kPointer, kString };

// Decides how va_arg must read an argument from the last letter of its type; size prefixes matter
// only for integers. "I64d" gives kInt64, while "ld" and "c" give kInt. An empty type counts as a
// string.
ArgKind KindOf(const std::string& type) {
  char conv = type.empty() ? 's' : type.back();
  if (conv == 's' || conv == 'S') return ArgKind::kString;
  if (conv == 'f' || conv == 'e' || conv == 'E' || conv == 'g' || conv == 'G') return ArgKind::kDouble;
  if (conv == 'p') return ArgKind::kPointer;
  if (type.find("I64") != std::string::npos || type.find("ll") != std::string::npos) return ArgKind::kInt64;
  return ArgKind::kInt;
}

// Expands a message format: %1..%99 with an optional !printf type!, %n newline ("\r\n"),
// %0 end without newline, %% %. %! %space literal characters.
CString FormatMessageV(LPCTSTR lpszFormat, va_list args) {
  std::string fmt = lpszFormat ? lpszFormat : "";
  // First pass: the type of each numbered argument.
  std::vector<std::string> convs(100);
  int nMax = 0;
  for (size_t i = 0; i < fmt.size();) {
    int c = mbcs::CharLen(fmt.c_str() + i);
    if (c == 1 && fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] >= '1' && fmt[i + 1] <= '9') {
      size_t j = i + 1;
      // At most two digits are taken: "%123" is argument 12 followed by a literal 3.
      int n = 0;
      while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && n < 10) n = n * 10 + (fmt[j++] - '0');
      if (n > 99) n = 99;
      std::string conv = "s";
      if (j < fmt.size() && fmt[j] == '!') {
        size_t k = fmt.find('!', j + 1);
        // Without a closing '!' the type stays "s" and the '!' is left as ordinary text.
        if (k != std::string::npos) {
          conv = fmt.substr(j + 1, k - j - 1);
          j = k + 1;
        }
      }
      // When a number occurs more than once, its first occurrence sets the type used to fetch it.
      if (convs[(size_t)n].empty()) convs[(size_t)n] = conv;
      if (n > nMax) nMax = n;
      i = j;
    } else {
      // An escape such as %% is skipped as a pair, so the second % of "%%1" does not start an
      // argument.
      i += (c == 1 && fmt[i] == '%' && i + 1 < fmt.size()) ? 2 : (size_t)c;
    }
  }
  // Fetch the arguments in order.
  struct Arg {
    ArgKind kind;
    long long i;
    double d;
    const void* p;
  };
  std::vector<Arg> argv((size_t)nMax + 1);
  for (int n = 1; n <= nMax; n++) {
    // A number the text never uses still occupies a place in the argument list and is read as a
    // string pointer.
    ArgKind k = KindOf(convs[(size_t)n].empty() ? "s" : convs[(size_t)n]);
    Arg a{k, 0, 0, nullptr};
    switch (k) {
      case ArgKind::kInt: a.i = va_arg(args, int); break;
      case ArgKind::kInt64: a.i = va_arg(args, long long); break;
      case ArgKind::kDouble: a.d = va_arg(args, double); break;
      case ArgKind::kPointer:
      case ArgKind::kString: a.p = va_arg(args, const void*); break;
    }
    argv[(size_t)n] = a;
  }
  // Second pass: the text.
  std::string out;
  for (size_t i = 0; i < fmt.size();) {
    int c = mbcs::CharLen(fmt.c_str() + i);
    if (c != 1 || fmt[i] != '%' || i + 1 >= fmt.size()) {
      out.append(fmt, i, (size_t)c);
      i += (size_t)c;
      continue;
    }
    char next = fmt[i + 1];
    if (next >= '1' && next <= '9') {
      size_t j = i + 1;
      int n = 0;
      while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && n < 10) n = n * 10 + (fmt[j++] - '0');
      if (n > 99) n = 99;
      std::string conv = "s";
      if (j < fmt.size() && fmt[j] == '!') {
        size_t k = fmt.find('!', j + 1);
        if (k != std::string::npos) {
          conv = fmt.substr(j + 1, k - j - 1);
          j = k + 1;
        }
      }
      const Arg& a = argv[(size_t)n];
      std::string pf = win::MsvcFormatToPosix(("%" + conv).c_str());
      char buf[512];
      switch (a.kind) {
        case ArgKind::kInt: snprintf(buf, sizeof buf, pf.c_str(), (int)a.i); out += buf; break;
        case ArgKind::kInt64: snprintf(buf, sizeof buf, pf.c_str(), a.i); out += buf; break;
        case ArgKind::kDouble: snprintf(buf, sizeof buf, pf.c_str(), a.d); out += buf; break;
        case ArgKind::kPointer: snprintf(buf, sizeof buf, pf.c_str(), a.p); out += buf; break;
        case ArgKind::kString: {
          // A null string argument is printed as empty text.
          const char* s = a.p ? static_cast<const char*>(a.p) : "";
          if (pf == "%s") {
            out += s;
          } else {
            // Strings have no fixed upper size, so the length is measured before formatting,
            // unlike the numbers, which go through buf and are cut at 511 bytes.
            int len = snprintf(NULL, 0, pf.c_str(), s);
            std::vector<char> v((size_t)(len > 0 ? len : 0) + 1);
            snprintf(v.data(), v.size(), pf.c_str(), s);
            out += v.data();
          }
          break;
        }
      }
      i = j;
    } else if (next == 'n') {
      out += "\r\n";
      i += 2;
    } else if (next == '0') {
      // %0 ends the whole message; whatever follows it is dropped.
      break;
    } else if (next == 't') {
      out += '\t';
      i += 2;
    } else {
      out += next;  // %% %. %! "% "
      i += 2;
    }
  }
  return CString(out.c_str(), (int)out.size());
}

}  // namespace

// The message is built completely before it is assigned, so arguments may point into this string's
// text.
void AFX_CDECL CString::FormatMessage(LPCTSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  *this = FormatMessageV(lpszFormat, args);
  va_end(args);
}

void AFX_CDECL CString::FormatMessage(UINT nFormatID, ...) {
  CString strFormat;
  strFormat.LoadString(nFormatID);
  va_list args;
  va_start(args, nFormatID);
  *this = FormatMessageV(strFormat, args);
  va_end(args);
}

// ---------------------------------------------------------------------------
// Resources

int AFXAPI AfxLoadString(UINT nID, LPTSTR lpszBuf, UINT nMaxBuf) {
  if (lpszBuf == NULL || nMaxBuf == 0) return 0;
  // Done before the lookup, so the caller has an empty string even when the resource is not found.
  lpszBuf[0] = '\0';
#ifdef MFC_HAVE_PF_RC
  const char* s = rc::FindString(NULL, nID);
  if (s == NULL) return 0;
  CString str(s);
  int n = str.GetLength();
  // Leaves one byte for the terminator: with nMaxBuf 10, a text of 10 or more bytes is cut using a
  // limit of 9. The return value is the number of bytes stored, without the terminator.
  if ((UINT)n >= nMaxBuf) n = mbcs::TruncateAt(s, (int)nMaxBuf - 1);
  std::memcpy(lpszBuf, s, (size_t)n);
  lpszBuf[n] = '\0';
  return n;
#else
  (void)nID;
  return 0;
#endif
}

// On failure the previous text is discarded as well, so callers that ignore the result work with
// an empty string.
BOOL CString::LoadString(UINT nID) {
#ifdef MFC_HAVE_PF_RC
  const char* s = rc::FindString(NULL, nID);
  if (s == NULL) {
    Empty();
    return FALSE;
  }
  *this = s;
  return TRUE;
#else
  (void)nID;
  Empty();
  return FALSE;
#endif
}

// ---------------------------------------------------------------------------
// Helpers

BOOL AFXAPI AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep) {
  if (lpszFullString == NULL) return FALSE;
  while (iSubString-- > 0) {
    lpszFullString = mbcs::FindChar(lpszFullString, chSep);
    if (lpszFullString == NULL) {
      rString.Empty();
      return FALSE;
    }
    lpszFullString++;
  }
  const char* lpchEnd = mbcs::FindChar(lpszFullString, chSep);
  int nLen = (lpchEnd == NULL) ? (int)std::strlen(lpszFullString) : (int)(lpchEnd - lpszFullString);
  // The field is copied into a temporary first, so lpszFullString may be rString's own text.
  rString = CString(lpszFullString, nLen);
  return TRUE;
}

// Replaces %1 to %9 with the given strings in one pass, so markers inside an inserted string are
// not expanded. Other uses of % are copied as they are, and "%10" means %1 followed by 0.
void AFXAPI AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString) {
  std::string out;
  if (lpszFormat != NULL) {
    for (const char* p = lpszFormat; *p;) {
      int c = mbcs::CharLen(p);
      if (c == 1 && *p == '%' && p[1] >= '1' && p[1] <= '9') {
        int i = p[1] - '1';
        // A marker beyond nString, or one whose string is null, disappears from the result.
        if (i < nString && rglpsz[i] != NULL) out += rglpsz[i];
        p += 2;
      } else {
        out.append(p, (size_t)c);
        p += c;
      }
    }
  }
  rString = CString(out.c_str(), (int)out.size());
}

void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1) {
  CString strFormat;
  strFormat.LoadString(nIDS);
  // The address of the single parameter serves as an array of one, so a %2 in the resource text
  // expands to nothing.
  AfxFormatStrings(rString, strFormat, &lpsz1, 1);
}

void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2) {
  CString strFormat;
  strFormat.LoadString(nIDS);
  LPCTSTR rglpsz[2] = {lpsz1, lpsz2};
  AfxFormatStrings(rString, strFormat, rglpsz, 2);
}
