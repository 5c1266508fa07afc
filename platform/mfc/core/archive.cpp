// CArchive: buffered binary archives in the class library's format.
#include <afx.h>

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A tag is one WORD. The values 0, 0x7FFF and 0xFFFF have meanings of their own, so the short form
// of an index has to stay below 0x7FFF.
const WORD wNullTag = 0;
const WORD wNewClassTag = 0xFFFF;
const WORD wClassTag = 0x8000;
const DWORD dwBigClassTag = 0x80000000;
const WORD wBigObjectTag = 0x7FFF;
// Stays below 0x80000000, so an index never sets the bit that marks a class in a 32-bit tag.
const DWORD nMaxMapCount = 0x3FFFFFFE;

}  // namespace

// Objects and classes seen so far share one index space, starting at 1
// (0 stands for a null object).
struct CArchive::Maps {
  // Used when storing. Objects are recognised by address alone, so an object must stay alive until
  // storing is over: a new one at a freed address would be written as a reference to the old.
  std::unordered_map<const void*, DWORD> store;
  struct Loaded {
    // A CObject or a CRuntimeClass, as isClass tells. Check isClass before any cast.
    void* p;
    bool isClass;
    // The schema found in the file for a class; 0 for objects.
    UINT nSchema;
  };
  // Used when loading; the position in the vector is the index. Entry 0 is the null object, so the
  // size starts at 1, like m_nMapCount, and the two must grow together.
  std::vector<Loaded> load{{NULL, false, 0}};
  std::vector<const CRuntimeClass*> allowed;  // empty: every class
};

// The map count starts at 1 because index 0 is taken by null. A schema of (UINT)-1 means that none
// is waiting to be fetched.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pDocument(NULL), m_pFile(pFile), m_nMode(nMode), m_bUserBuf(lpBuf != NULL), m_nBufSize(nBufSize),
      m_nObjectSchema((UINT)-1), m_nMapCount(1), m_pMaps(new Maps) {
  if (m_nBufSize < 128) m_nBufSize = 128;
  m_lpBufStart = m_bUserBuf ? static_cast<BYTE*>(lpBuf) : new BYTE[(size_t)m_nBufSize];
  m_lpBufCur = m_lpBufStart;
  // When loading, m_lpBufMax ends the bytes read so far, so an empty buffer has it at the start.
  // When storing, it marks the end of the buffer.
  m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
  if (pFile != NULL) m_strFileName = pFile->GetFilePath();
}

// Closes the archive if neither Close nor Abort has dropped the file. An MFC exception from that
// is deleted here, since it must not leave a destructor; a caller who wants to learn of a failed
// last write has to call Close itself.
CArchive::~CArchive() {
  if (m_pFile != NULL && !(m_nMode & bNoFlushOnDelete)) {
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
  if (!m_bUserBuf) delete[] m_lpBufStart;
  delete m_pMaps;
}

UINT CArchive::GetObjectSchema() {
  UINT n = m_nObjectSchema;
  m_nObjectSchema = (UINT)-1;  // valid once per object, as documented
  return n;
}

// Drops the file without flushing: bytes still in the buffer are not written, and the destructor
// finds nothing to close.
void CArchive::Abort() {
  m_pFile = NULL;
}

void CArchive::Close() {
  Flush();
  m_pFile = NULL;
}

void CArchive::Flush() {
  if (m_pFile == NULL) return;
  if (IsLoading()) {
    // Give back what was read ahead, so that the file is positioned after
    // the last byte the archive delivered.
    if (m_lpBufMax != m_lpBufCur) m_pFile->Seek(-(LONG)(m_lpBufMax - m_lpBufCur), CFile::current);
    // Leaves the buffer empty, so the next read starts from the file at the position just set.
    m_lpBufCur = m_lpBufMax;
  } else {
    if (m_lpBufCur != m_lpBufStart) m_pFile->Write(m_lpBufStart, (UINT)(m_lpBufCur - m_lpBufStart));
    m_lpBufCur = m_lpBufStart;
  }
}

// Makes at least nBytesNeeded bytes available in one contiguous piece, or throws. The request must
// fit the buffer; the minimum of 128 bytes covers the basic types, of which the largest takes 8.
void CArchive::FillBuffer(UINT nBytesNeeded) {
  // Keep the unread bytes, then read as much as fits.
  UINT nUnused = (UINT)(m_lpBufMax - m_lpBufCur);
  // The ranges may overlap, hence memmove. With 3 bytes unread and 8 needed, the 3 move to the
  // front and at least 5 more are read behind them.
  if (nUnused > 0 && m_lpBufCur != m_lpBufStart) std::memmove(m_lpBufStart, m_lpBufCur, nUnused);
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = m_lpBufStart + nUnused;
  // A file may deliver less than was asked for, so reading goes on until there is enough or a read
  // returns 0.
  while ((UINT)(m_lpBufMax - m_lpBufCur) < nBytesNeeded) {
    UINT nRead = m_pFile->Read(m_lpBufMax, (UINT)(m_lpBufStart + m_nBufSize - m_lpBufMax));
    if (nRead == 0) break;
    m_lpBufMax += nRead;
  }
  if ((UINT)(m_lpBufMax - m_lpBufCur) < nBytesNeeded) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// Returns fewer than nMax bytes only when the file is at its end or detached. It does not throw
// for a short read, so callers compare the count themselves.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
  if (nMax == 0) return 0;
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  if (m_pFile == NULL) return 0;
  BYTE* pOut = static_cast<BYTE*>(lpBuf);
  UINT nDone = 0;
  while (nDone < nMax) {
    UINT nAvail = (UINT)(m_lpBufMax - m_lpBufCur);
    if (nAvail == 0) {
      m_lpBufCur = m_lpBufMax = m_lpBufStart;
      UINT nLeft = nMax - nDone;
      // Reached only with an empty buffer; otherwise the bytes read directly would overtake those
      // still buffered.
      if (nLeft >= (UINT)m_nBufSize) {
        // Large reads go straight to the caller's buffer.
        UINT nRead = m_pFile->Read(pOut + nDone, nLeft);
        if (nRead == 0) break;
        nDone += nRead;
        continue;
      }
      UINT nRead = m_pFile->Read(m_lpBufStart, (UINT)m_nBufSize);
      if (nRead == 0) break;
      m_lpBufMax = m_lpBufStart + nRead;
      continue;
    }
    UINT n = nMax - nDone < nAvail ? nMax - nDone : nAvail;
    std::memcpy(pOut + nDone, m_lpBufCur, n);
    m_lpBufCur += n;
    nDone += n;
  }
  return nDone;
}

// Fills the buffer first and flushes only when more bytes arrive for a full one, so the last bytes
// stay in memory until Flush or Close.
void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (nMax == 0) return;
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  if (m_pFile == NULL) AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
  const BYTE* p = static_cast<const BYTE*>(lpBuf);
  while (nMax > 0) {
    UINT nRoom = (UINT)(m_lpBufStart + m_nBufSize - m_lpBufCur);
    if (nRoom == 0) {
      Flush();
      // The buffer has just been flushed, so writing the remainder directly keeps the bytes in
      // order.
      if (nMax >= (UINT)m_nBufSize) {
        m_pFile->Write(p, nMax);
        return;
      }
      continue;
    }
    UINT n = nMax < nRoom ? nMax : nRoom;
    std::memcpy(m_lpBufCur, p, n);
    m_lpBufCur += n;
    p += n;
    nMax -= n;
  }
}

// ---------------------------------------------------------------------------
// Basic types, little-endian

namespace {

// Goes through Write, so a value may be split over two buffer loads.
template <class T>
void PutRaw(CArchive& ar, T v) {
  BYTE b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  ar.Write(b, sizeof(T));
}

}  // namespace

// Copies the value straight out of the buffer, so all its bytes must be there at once; FillBuffer
// sees to that and throws at the end of the file. memcpy is used because m_lpBufCur need not be
// aligned for T.
#define ARCHIVE_IN(T) \
  CArchive& CArchive::operator>>(T& v) { \
    if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName); \
    if ((UINT)(m_lpBufMax - m_lpBufCur) < sizeof(T)) FillBuffer(sizeof(T)); \
    std::memcpy(&v, m_lpBufCur, sizeof(T)); \
    m_lpBufCur += sizeof(T); \
    return *this; \
  }
#define ARCHIVE_OUT(T) \
  CArchive& CArchive::operator<<(T v) { \
    PutRaw(*this, v); \
    return *this; \
  }

ARCHIVE_OUT(BYTE)
ARCHIVE_OUT(WORD)
ARCHIVE_OUT(LONG)
ARCHIVE_OUT(DWORD)
ARCHIVE_OUT(float)
ARCHIVE_OUT(double)
ARCHIVE_OUT(long long)
ARCHIVE_OUT(unsigned long long)
ARCHIVE_IN(BYTE)
ARCHIVE_IN(WORD)
ARCHIVE_IN(LONG)
ARCHIVE_IN(DWORD)
ARCHIVE_IN(float)
ARCHIVE_IN(double)
ARCHIVE_IN(long long)
ARCHIVE_IN(unsigned long long)

void CArchive::WriteCount(DWORD dwCount) {
  // 0xFFFF announces the long form, so 65535 itself must take it too: 65534 is written in 2 bytes,
  // 65535 in 6.
  if (dwCount < 0xFFFF) {
    *this << (WORD)dwCount;
  } else {
    *this << (WORD)0xFFFF;
    *this << dwCount;
  }
}

DWORD CArchive::ReadCount() {
  WORD wCount;
  *this >> wCount;
  if (wCount != 0xFFFF) return wCount;
  DWORD dwCount;
  *this >> dwCount;
  return dwCount;
}

// Counts the buffered bytes and those the file still holds beyond its position. ULLONG_MAX means
// that the file could not tell.
ULONGLONG CArchive::GetBytesLeft() {
  ULONGLONG buffered = (ULONGLONG)(m_lpBufMax - m_lpBufCur);
  if (m_pFile == NULL) return buffered;
  try {
    ULONGLONG length = m_pFile->GetLength(), position = m_pFile->GetPosition();
    return buffered + (length > position ? length - position : 0);
  } catch (CException* e) {
    e->Delete();
    return ULLONG_MAX;
  }
}

// Meant to run before memory is set aside for nCount elements. An unknown remainder lets every
// count pass, so reads must still handle the end of the file.
void CArchive::CheckReadCount(ULONGLONG nCount, UINT nMinBytes) {
  if (nCount == 0) return;
  ULONGLONG left = GetBytesLeft();
  if (left == ULLONG_MAX) return;
  if (nMinBytes == 0) nMinBytes = 1;
  // Dividing avoids an overflow of nCount * nMinBytes. With 100 bytes left and 8 per element, 12
  // elements pass and 13 throw.
  if (nCount > left / nMinBytes) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// Once one base class is listed, ReadClass refuses each new class that derives from none of those
// listed. Null is ignored.
void CArchive::AllowLoadClass(const CRuntimeClass* pBaseClass) {
  if (pBaseClass != NULL) m_pMaps->allowed.push_back(pBaseClass);
}

// ---------------------------------------------------------------------------
// Strings: length prefix of one byte, or 0xFF and a WORD, or 0xFF 0xFFFF and
// a DWORD. 0xFF 0xFFFE marks a UTF-16 string written by a wide build.

CArchive& AFXAPI operator<<(CArchive& ar, const CString& string) {
  DWORD nLen = (DWORD)string.GetLength();
  if (nLen < 255) {
    ar << (BYTE)nLen;
  } else if (nLen < 0xFFFE) {
    ar << (BYTE)0xFF;
    ar << (WORD)nLen;
  } else {
    ar << (BYTE)0xFF;
    ar << (WORD)0xFFFF;
    ar << nLen;
  }
  ar.Write((LPCTSTR)string, nLen);
  return ar;
}

// After the UTF-16 mark the length starts over with its one-byte form, and then counts 16-bit
// units, not bytes.
static DWORD ReadStringLength(CArchive& ar, bool& bWide) {
  bWide = false;
  BYTE bLen;
  ar >> bLen;
  if (bLen < 0xFF) return bLen;
  WORD wLen;
  ar >> wLen;
  if (wLen == 0xFFFE) {
    bWide = true;
    ar >> bLen;
    if (bLen < 0xFF) return bLen;
    ar >> wLen;
  }
  if (wLen < 0xFFFF) return wLen;
  DWORD dwLen;
  ar >> dwLen;
  return dwLen;
}

CArchive& AFXAPI operator>>(CArchive& ar, CString& string) {
  bool bWide;
  DWORD nLen = ReadStringLength(ar, bWide);
  DWORD nBytes = bWide ? nLen * 2 : nLen;
  // Doubling a larger length would wrap in 32 bits; this stops before nBytes is used.
  if (bWide && nLen > 0x7FFFFFFF) AfxThrowArchiveException(CArchiveException::badIndex);
  // Read in pieces so that a corrupt length cannot allocate more than the
  // archive holds.
  std::string data;
  char chunk[65536];
  while (data.size() < nBytes) {
    UINT nWant = (UINT)std::min<size_t>(sizeof chunk, nBytes - data.size());
    UINT nRead = ar.Read(chunk, nWant);
    if (nRead != nWant) AfxThrowArchiveException(CArchiveException::endOfFile);
    data.append(chunk, nRead);
  }
  if (!bWide) {
    string = CString(data.data(), (int)data.size());
  } else {
    std::u16string w(nLen, u'\0');
    std::memcpy(&w[0], data.data(), data.size());
    string = CString(win::FromUtf16(w).c_str());
  }
  return ar;
}

void CArchive::WriteString(LPCTSTR lpsz) {
  if (lpsz != NULL) Write(lpsz, (UINT)std::strlen(lpsz));
}

// Reads up to a line end, which is consumed but not stored; each '\r' is dropped. At most nMax - 1
// characters are kept, and the rest of a longer line is left for the next call. NULL at the end of
// the file tells it apart from an empty line.
LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax) {
  if (lpsz == NULL || nMax == 0) return NULL;
  UINT nRead = 0;
  BYTE ch = 0;
  while (nRead + 1 < nMax) {
    if (Read(&ch, 1) != 1) {
      if (nRead == 0) return NULL;
      break;
    }
    if (ch == '\n') break;
    if (ch == '\r') continue;
    lpsz[nRead++] = (char)ch;
  }
  lpsz[nRead] = '\0';
  return lpsz;
}

BOOL CArchive::ReadString(CString& rString) {
  std::string line;
  BYTE ch;
  bool bAny = false;
  while (Read(&ch, 1) == 1) {
    bAny = true;
    if (ch == '\n') break;
    line += (char)ch;
  }
  // Only a '\r' at the very end of the line goes; others stay in the text, unlike in the overload
  // with a buffer.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  rString = CString(line.data(), (int)line.size());
  // TRUE for an empty line too, since its '\n' was read; FALSE only if no byte was left.
  return bAny;
}

// ---------------------------------------------------------------------------
// Objects and classes

void CRuntimeClass::Store(CArchive& ar) const {
  WORD nLen = (WORD)std::strlen(m_lpszClassName);
  ar << (WORD)m_wSchema << nLen;
  ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* PASCAL CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
  WORD nLen;
  char szClassName[64];
  WORD wTemp;
  ar >> wTemp;
  *pwSchemaNum = wTemp;
  ar >> nLen;
  // The name is stored without a terminator and needs room for one here, so 63 characters is the
  // limit. NULL makes ReadClass throw badClass.
  if (nLen >= sizeof szClassName || ar.Read(szClassName, nLen) != nLen) return NULL;
  szClassName[nLen] = '\0';
  return CRuntimeClass::FromName(szClassName);
}

void CArchive::CheckCount() {
  if (m_nMapCount >= nMaxMapCount) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
}

// Gives an object an index without writing or reading it. Both sides must make such calls at the
// same point, or all later indexes shift.
void CArchive::MapObject(const CObject* pOb) {
  if (IsStoring()) {
    if (pOb != NULL && m_pMaps->store.find(pOb) == m_pMaps->store.end()) {
      CheckCount();
      m_pMaps->store[pOb] = m_nMapCount++;
    }
  } else {
    CheckCount();
    m_pMaps->load.push_back({const_cast<CObject*>(pOb), false, 0});
    m_nMapCount++;
  }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  if (pClassRef == NULL || pClassRef->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  auto it = m_pMaps->store.find(pClassRef);
  if (it != m_pMaps->store.end()) {
    DWORD nClassIndex = it->second;
    // Index 5 is written as 0x8005. Index 0x7FFF would give 0xFFFF, the new-class tag, so from
    // there on the long form is used: 0x7FFF, then the DWORD 0x80007FFF.
    if (nClassIndex < wBigObjectTag) {
      *this << (WORD)(wClassTag | nClassIndex);
    } else {
      *this << wBigObjectTag;
      *this << (dwBigClassTag | nClassIndex);
    }
    return;
  }
  *this << wNewClassTag;
  pClassRef->Store(*this);
  CheckCount();
  // Numbered after its description is written, as ReadClass does after reading it; the order
  // decides the indexes.
  m_pMaps->store[pClassRef] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* pOb) {
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  if (pOb == NULL) {
    *this << wNullTag;
    return;
  }
  auto it = m_pMaps->store.find(pOb);
  if (it != m_pMaps->store.end()) {
    DWORD nObIndex = it->second;
    if (nObIndex < wBigObjectTag) {
      *this << (WORD)nObIndex;
    } else {
      *this << wBigObjectTag;
      *this << nObIndex;
    }
    return;
  }
  WriteClass(pOb->GetRuntimeClass());
  CheckCount();
  // The object must be numbered before Serialize, so that a cycle back to it is written as a
  // reference instead of recursing without end. Its class comes first: in a fresh archive the
  // class gets 1 and the object 2.
  m_pMaps->store[pOb] = m_nMapCount++;
  const_cast<CObject*>(pOb)->Serialize(*this);
}

// Returns the class, or NULL with the index in *pObTag if the tag names an object or null. A
// caller that passes no pObTag accepts classes only. The schema goes to *pSchema if given, else to
// m_nObjectSchema.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  if (pClassRefRequested != NULL && pClassRefRequested->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();

  WORD wTag;
  *this >> wTag;
  DWORD obTag;
  // Both forms end up as one 32-bit value with the class mark in the top bit: 0x8005 becomes
  // 0x80000005, and 0x0005 stays 5.
  if (wTag == wBigObjectTag)
    *this >> obTag;
  else
    obTag = ((DWORD)(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

  if (!(obTag & dwBigClassTag)) {
    // An object reference (or null), no class.
    if (pObTag == NULL) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    *pObTag = obTag;
    return NULL;
  }

  CRuntimeClass* pClassRef;
  UINT nSchema;
  if (wTag == wNewClassTag) {
    pClassRef = CRuntimeClass::Load(*this, &nSchema);
    // Only serialisable classes come out of an archive.
    if (pClassRef == NULL || pClassRef->m_wSchema == 0xFFFF)
      AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    // Checked only when a class is first described; later references can reach only classes that
    // passed here.
    if (!m_pMaps->allowed.empty()) {
      bool allowed = false;
      for (const CRuntimeClass* base : m_pMaps->allowed) allowed = allowed || pClassRef->IsDerivedFrom(base);
      if (!allowed) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    }
    // A versionable class accepts another schema, and its Serialize can ask for the file's number
    // through GetObjectSchema.
    if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA) && pClassRef->m_wSchema != nSchema)
      AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
    CheckCount();
    m_pMaps->load.push_back({pClassRef, true, nSchema});
    m_nMapCount++;
  } else {
    DWORD nClassIndex = obTag & ~dwBigClassTag;
    // The index comes from the file. Without the isClass check an object would be cast to a class.
    if (nClassIndex == 0 || nClassIndex >= m_pMaps->load.size() || !m_pMaps->load[nClassIndex].isClass)
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    pClassRef = static_cast<CRuntimeClass*>(m_pMaps->load[nClassIndex].p);
    nSchema = m_pMaps->load[nClassIndex].nSchema;
  }

  if (pClassRefRequested != NULL && !pClassRef->IsDerivedFrom(pClassRefRequested))
    AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);

  if (pSchema != NULL)
    *pSchema = nSchema;
  else
    m_nObjectSchema = nSchema;
  if (pObTag != NULL) *pObTag = obTag;
  return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  if (IsStoring())
    WriteClass(pClassRef);
  else
    ReadClass(pClassRef);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  UINT nSchema;
  DWORD obTag;
  CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
  if (pClassRef == NULL) {
    // Tag 0 finds the null entry and so returns NULL. An entry that holds a class is refused.
    if (obTag >= m_pMaps->load.size() || m_pMaps->load[obTag].isClass)
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    CObject* pOb = static_cast<CObject*>(m_pMaps->load[obTag].p);
    if (pOb != NULL && pClassRefRequested != NULL && !pOb->IsKindOf(pClassRefRequested))
      AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    return pOb;
  }
  CObject* pOb = pClassRef->CreateObject();
  if (pOb == NULL) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  CheckCount();
  size_t slot = m_pMaps->load.size();
  // Entered before Serialize, so references back to the object find it while it is still being
  // read. Nested reads may move the vector, so the entry is kept by its index, not by pointer.
  m_pMaps->load.push_back({pOb, false, 0});
  m_nMapCount++;
  // Serialize may read other objects through this same method; saving the value gives the outer
  // object its schema back afterwards.
  UINT nSchemaSave = m_nObjectSchema;
  m_nObjectSchema = nSchema;
  try {
    pOb->Serialize(*this);
  } catch (...) {
    // An object that could not be read is nobody's: it goes, and a later
    // reference to it reads as null.
    m_nObjectSchema = nSchemaSave;
    m_pMaps->load[slot].p = NULL;
    delete pOb;
    throw;
  }
  m_nObjectSchema = nSchemaSave;
  return pOb;
}

CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb) {
  pOb = ar.ReadObject(NULL);
  return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb) {
  pOb = ar.ReadObject(NULL);
  return ar;
}
