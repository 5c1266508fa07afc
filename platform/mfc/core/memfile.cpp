// CMemFile: a file in a growable memory block.
#include <afx.h>

#include <cstdlib>

// Keeps a file's contents in one memory block and moves a read and write position through it. File
// size and block size are separate: the file is meant to stay within the block, while a seek may
// leave the position past both. Write, SetLength and GetBufferPtr call GrowFile before they touch
// bytes beyond the block. m_bAutoDelete records whether the object owns the block, which decides
// if it may be freed or reallocated here.
IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(NULL), m_bAutoDelete(TRUE) {}

// The members are set before Attach runs because Attach tests m_lpBuffer to decide whether an old
// block must be freed.
CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
    : m_nGrowBytes(0), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(NULL), m_bAutoDelete(TRUE) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() {
  if (m_lpBuffer != NULL && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = NULL;
}

// With nGrowBytes 0 the block is fixed and its whole size is the file;
// otherwise the file starts empty and grows by reallocating the block.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  // A block owned from earlier writes is released here; an attached one stays with its supplier.
  if (m_lpBuffer != NULL && m_bAutoDelete) Free(m_lpBuffer);
  m_nGrowBytes = nGrowBytes;
  m_nPosition = 0;
  m_nBufferSize = nBufferSize;
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_lpBuffer = lpBuffer;
  m_bAutoDelete = FALSE;
}

// Hands the block to the caller, who must free it if it was allocated here. Clearing m_lpBuffer
// keeps the destructor from freeing it as well.
BYTE* CMemFile::Detach() {
  BYTE* lpBuffer = m_lpBuffer;
  m_lpBuffer = NULL;
  m_nFileSize = 0;
  m_nBufferSize = 0;
  m_nPosition = 0;
  return lpBuffer;
}

// A size of 0 becomes 1 because malloc(0) may return NULL, which GrowFile would take for lack of
// memory.
BYTE* CMemFile::Alloc(SIZE_T nBytes) { return static_cast<BYTE*>(std::malloc(nBytes ? nBytes : 1)); }
BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes) { return static_cast<BYTE*>(std::realloc(lpMem, nBytes ? nBytes : 1)); }
BYTE* CMemFile::Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, SIZE_T nBytes) {
  return static_cast<BYTE*>(std::memcpy(lpMemTarget, lpMemSource, nBytes));
}
void CMemFile::Free(BYTE* lpMem) { std::free(lpMem); }

void CMemFile::GrowFile(SIZE_T dwNewLen) {
  if (dwNewLen <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();  // fixed block
  // The block grows in whole steps of m_nGrowBytes: with a size of 100, a step of 64 and 200 bytes
  // needed, it goes to 164 and then 228.
  SIZE_T dwNewBufferSize = m_nBufferSize;
  while (dwNewBufferSize < dwNewLen) dwNewBufferSize += m_nGrowBytes;
  BYTE* lpNew;
  if (m_lpBuffer == NULL) {
    lpNew = Alloc(dwNewBufferSize);
  } else if (!m_bAutoDelete) {
    // An attached block is not ours to reallocate: copy it.
    lpNew = Alloc(dwNewBufferSize);
    if (lpNew != NULL) Memcpy(lpNew, m_lpBuffer, m_nFileSize);
    m_bAutoDelete = TRUE;
  } else {
    lpNew = Realloc(m_lpBuffer, dwNewBufferSize);
  }
  // m_lpBuffer is replaced after this test, since a failed realloc leaves the old block allocated
  // and still in use.
  if (lpNew == NULL) AfxThrowMemoryException();
  m_lpBuffer = lpNew;
  m_nBufferSize = dwNewBufferSize;
}

ULONGLONG CMemFile::GetLength64() const { return m_nFileSize; }
DWORD CMemFile::GetLength() const { return (DWORD)m_nFileSize; }

void CMemFile::SetLength(DWORD dwNewLen) {
  if (dwNewLen > m_nBufferSize) GrowFile(dwNewLen);
  // Lengthening fills the new part with zeros. Shortening keeps the block at its size and pulls a
  // position beyond the new end back to it.
  if (dwNewLen > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, dwNewLen - m_nFileSize);
  if (dwNewLen < m_nPosition) m_nPosition = dwNewLen;
  m_nFileSize = dwNewLen;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0 || m_nPosition >= m_nFileSize) return 0;
  // Cuts the request at the end of the file: 5 bytes asked for at position 8 of a 10-byte file
  // gives 2.
  UINT nRead = (m_nPosition + nCount > m_nFileSize) ? (UINT)(m_nFileSize - m_nPosition) : nCount;
  Memcpy(static_cast<BYTE*>(lpBuf), m_lpBuffer + m_nPosition, nRead);
  m_nPosition += nRead;
  return nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (m_nPosition + nCount > m_nBufferSize) GrowFile(m_nPosition + nCount);
  // A seek past the end leaves a gap, which is zeroed before the data goes in so that no stale
  // block contents become part of the file.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  Memcpy(m_lpBuffer + m_nPosition, static_cast<const BYTE*>(lpBuf), nCount);
  m_nPosition += nCount;
  if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

ULONGLONG CMemFile::Seek64(LONGLONG lOff, UINT nFrom) {
  LONGLONG lNewPos;
  switch (nFrom) {
    case begin: lNewPos = lOff; break;
    case current: lNewPos = (LONGLONG)m_nPosition + lOff; break;
    case end: lNewPos = (LONGLONG)m_nFileSize + lOff; break;
    default: AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
  }
  // A negative target throws and leaves the position unchanged. A target past the end is accepted,
  // and the block does not grow until something is written.
  if (lNewPos < 0) AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
  m_nPosition = (SIZE_T)lNewPos;
  return m_nPosition;
}

LONG CMemFile::Seek(LONG lOff, UINT nFrom) { return (LONG)Seek64(lOff, nFrom); }
ULONGLONG CMemFile::GetPosition64() const { return m_nPosition; }
LONG CMemFile::GetPosition() const { return (LONG)m_nPosition; }

BOOL CMemFile::GetStatus(CFileStatus& rStatus) const {
  rStatus = CFileStatus();
  rStatus.m_size = (LONG)m_nFileSize;
  rStatus.m_size64 = m_nFileSize;
  return TRUE;
}

void CMemFile::Flush() {}

void CMemFile::Close() {
  // With a step of 0 and no block, a later non-empty Write throws in GrowFile until Attach
  // supplies a new block.
  m_nGrowBytes = 0;
  m_nPosition = 0;
  m_nBufferSize = 0;
  m_nFileSize = 0;
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = NULL;
}

void CMemFile::Abort() { Close(); }

void CMemFile::LockRange(DWORD, DWORD) { AfxThrowNotSupportedException(); }
void CMemFile::UnlockRange(DWORD, DWORD) { AfxThrowNotSupportedException(); }
CFile* CMemFile::Duplicate() const { AfxThrowNotSupportedException(); }

UINT CMemFile::GetBufferPtr(UINT nCommand, UINT nCount, void** ppBufStart, void** ppBufMax) {
  if (nCommand == bufferCheck) return 1;  // direct buffering supported
  if (nCommand == bufferCommit) {
    // A commit follows a bufferWrite request, which does not move the position itself; nCount is
    // the number of bytes the caller really stored.
    m_nPosition += nCount;
    if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
    return 0;
  }
  if (nCommand == bufferWrite && m_nPosition + nCount > m_nBufferSize) GrowFile(m_nPosition + nCount);
  *ppBufStart = m_lpBuffer + m_nPosition;
  // Reading advances the position at once, without a commit. At position 8 of 10, a request for 5
  // returns 2 and *ppBufMax lies 2 bytes after *ppBufStart.
  if (nCommand == bufferRead) {
    if (m_nPosition > m_nFileSize) nCount = 0;
    else if (nCount > m_nFileSize - m_nPosition) nCount = (UINT)(m_nFileSize - m_nPosition);
    m_nPosition += nCount;
  }
  *ppBufMax = static_cast<BYTE*>(*ppBufStart) + nCount;
  return nCount;
}
