// CStdioFile: buffered text and binary files. Text mode reads "\r\n" as
// "\n", writes "\n" as "\r\n" and ends at a Ctrl-Z byte, as the Windows C
// library does.
#include <afx.h>

#include <cerrno>
#include <string>

// Puts one buffer between the caller and CFile, or passes calls on to a C stream when m_pStream is
// set. The buffer serves either reading or writing, as m_bWriting tells. When reading, the
// underlying file is ahead of the caller by the unread bytes; when writing, it is behind by the
// buffered ones. Switching direction therefore goes through FlushWrite or DropRead, and seeks and
// position queries correct for the difference.
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
const int kBufSize = 8192;
const int kEOF = -1;
}  // namespace

CStdioFile::CStdioFile() : m_pStream(NULL) {}

// The stream stays the caller's: the destructor does not close it, though an explicit Close does.
CStdioFile::CStdioFile(FILE* pOpenStream) : m_pStream(pOpenStream) {
  m_bCloseOnDelete = FALSE;
}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_pStream(NULL) {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile() {
  if ((m_hFile != hFileNull || m_pStream != NULL) && m_bCloseOnDelete) {
    // An exception must not leave a destructor, so a failure to write the last bytes is dropped
    // here. Callers who need to know of it call Close themselves.
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
  delete[] m_pBuf;
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pException) {
  // Text mode is the default and applies unless typeBinary is given. Both bits are handled here
  // and removed before CFile sees the flags.
  m_bText = !(nOpenFlags & typeBinary);
  m_nBufPos = m_nBufLen = 0;
  m_bWriting = false;
  m_bEof = false;
  m_pStream = NULL;
  if (!CFile::Open(lpszFileName, nOpenFlags & ~(UINT)(typeText | typeBinary), pException)) return FALSE;
  if (m_pBuf == nullptr) m_pBuf = new char[kBufSize];
  return TRUE;
}

// ---------------------------------------------------------------------------
// Buffer handling

void CStdioFile::FlushWrite() {
  if (m_bWriting && m_nBufPos > 0) {
    int n = m_nBufPos;
    // Cleared before the write, so if that throws, a later flush does not send the same bytes
    // again.
    m_nBufPos = 0;
    CFile::Write(m_pBuf, (UINT)n);
  }
  m_bWriting = false;
  m_nBufPos = 0;
}

void CStdioFile::DropRead() {
  // Moves the file back over bytes read ahead but not consumed: with 8192 buffered and 100 used,
  // it seeks by -8092.
  if (!m_bWriting && m_nBufLen > m_nBufPos) CFile::Seek64(-(LONGLONG)(m_nBufLen - m_nBufPos), current);
  m_nBufPos = m_nBufLen = 0;
  m_bEof = false;
}

int CStdioFile::FillBuffer() {
  if (m_bWriting) FlushWrite();
  m_nBufPos = 0;
  m_nBufLen = (int)CFile::Read(m_pBuf, kBufSize);
  return m_nBufLen;
}

// The next raw byte, or kEOF.
int CStdioFile::GetChar() {
  if (m_pStream != NULL) {
    int c = fgetc(m_pStream);
    return c == EOF ? kEOF : (BYTE)c;
  }
  if (m_bEof) return kEOF;
  if (m_nBufPos >= m_nBufLen && FillBuffer() <= 0) return kEOF;
  // The cast to BYTE keeps a data byte of 0xFF apart from kEOF, which is -1.
  return (BYTE)m_pBuf[m_nBufPos++];
}

void CStdioFile::UngetChar() {
  if (m_pStream != NULL) return;
  // One step back is possible right after a successful GetChar, since even a fresh buffer then has
  // its position at 1.
  if (m_nBufPos > 0) m_nBufPos--;
}

// ---------------------------------------------------------------------------
// Reading

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (m_pStream != NULL) return (UINT)fread(lpBuf, 1, nCount, m_pStream);
  if (m_bWriting) FlushWrite();
  BYTE* pOut = static_cast<BYTE*>(lpBuf);
  UINT nDone = 0;
  if (!m_bText) {
    while (nDone < nCount) {
      if (m_nBufPos >= m_nBufLen) {
        // Once the buffer is empty, a large remainder goes straight to the caller's memory. Of
        // 10000 bytes with 100 buffered, 100 are copied and 9900 are read directly.
        if (nCount - nDone >= (UINT)kBufSize) {
          UINT n = CFile::Read(pOut + nDone, nCount - nDone);
          nDone += n;
          break;
        }
        if (FillBuffer() <= 0) break;
      }
      UINT n = (UINT)(m_nBufLen - m_nBufPos);
      if (n > nCount - nDone) n = nCount - nDone;
      std::memcpy(pOut + nDone, m_pBuf + m_nBufPos, n);
      m_nBufPos += (int)n;
      nDone += n;
    }
    return nDone;
  }
  while (nDone < nCount) {
    int c = GetChar();
    if (c == kEOF) break;
    if (c == 0x1A) {
      // Ctrl-Z is put back so that the position stays in front of it. m_bEof makes further text
      // reads return nothing until a seek or a switch to writing clears it.
      UngetChar();
      m_bEof = true;
      break;
    }
    // A carriage return is dropped when a line feed follows. Otherwise it is kept and the byte
    // after it is put back.
    if (c == '\r') {
      int c2 = GetChar();
      if (c2 == '\n')
        c = '\n';
      else if (c2 != kEOF)
        UngetChar();
    }
    pOut[nDone++] = (BYTE)c;
  }
  return nDone;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax) {
  if (lpsz == NULL || nMax == 0) return NULL;
  UINT n = 0;
  // nMax includes the terminator. The newline is stored if it fits, and NULL means that nothing
  // was read.
  while (n + 1 < nMax) {
    char ch;
    if (Read(&ch, 1) != 1) break;
    lpsz[n++] = ch;
    if (ch == '\n') break;
  }
  lpsz[n] = '\0';
  return n == 0 ? NULL : lpsz;
}

BOOL CStdioFile::ReadString(CString& rString) {
  std::string line;
  bool bAny = false;
  char ch;
  while (Read(&ch, 1) == 1) {
    // Set before the newline test, so an empty line returns TRUE with an empty string and FALSE
    // means the end of the file. The newline is not stored.
    bAny = true;
    if (ch == '\n') break;
    line += ch;
  }
  rString = CString(line.data(), (int)line.size());
  return bAny;
}

// ---------------------------------------------------------------------------
// Writing

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (m_pStream != NULL) {
    if (fwrite(lpBuf, 1, nCount, m_pStream) != nCount) CFileException::ThrowErrno(errno, m_strFileName);
    return;
  }
  if (!m_bWriting) {
    // DropRead must run while m_bWriting is still false, because it moves the file back over
    // unread bytes just in that state.
    DropRead();
    m_bWriting = true;
    m_nBufPos = 0;
  }
  const char* p = static_cast<const char*>(lpBuf);
  for (UINT i = 0; i < nCount; i++) {
    // Keeps room for two bytes, as a newline in text mode becomes a carriage return and a line
    // feed.
    if (m_nBufPos + 2 > kBufSize) {
      CFile::Write(m_pBuf, (UINT)m_nBufPos);
      m_nBufPos = 0;
    }
    if (m_bText && p[i] == '\n') m_pBuf[m_nBufPos++] = '\r';
    m_pBuf[m_nBufPos++] = p[i];
  }
}

void CStdioFile::WriteString(LPCTSTR lpsz) {
  if (lpsz == NULL) AfxThrowNotSupportedException();
  Write(lpsz, (UINT)std::strlen(lpsz));
}

// ---------------------------------------------------------------------------
// Positioning and the rest

ULONGLONG CStdioFile::Seek64(LONGLONG lOff, UINT nFrom) {
  if (m_pStream != NULL) {
    if (fseeko(m_pStream, (off_t)lOff, (int)nFrom) != 0) CFileException::ThrowErrno(errno, m_strFileName);
    return (ULONGLONG)ftello(m_pStream);
  }
  if (m_bWriting)
    FlushWrite();
  else if (nFrom == current)
    lOff -= (LONGLONG)(m_nBufLen - m_nBufPos);  // the file is ahead of the reader by the buffered bytes
  m_nBufPos = m_nBufLen = 0;
  m_bEof = false;
  return CFile::Seek64(lOff, nFrom);
}

LONG CStdioFile::Seek(LONG lOff, UINT nFrom) { return (LONG)Seek64(lOff, nFrom); }

ULONGLONG CStdioFile::GetPosition64() const {
  if (m_pStream != NULL) return (ULONGLONG)ftello(m_pStream);
  ULONGLONG pos = CFile::GetPosition64();
  // Positions count bytes as stored in the file, including the carriage returns that text mode
  // adds.
  if (m_bWriting) return pos + (ULONGLONG)m_nBufPos;
  return pos - (ULONGLONG)(m_nBufLen - m_nBufPos);
}

LONG CStdioFile::GetPosition() const { return (LONG)GetPosition64(); }

ULONGLONG CStdioFile::GetLength64() const {
  if (m_pStream != NULL) {
    // The length is found by seeking to the end, after which the old position is restored.
    off_t cur = ftello(m_pStream);
    fseeko(m_pStream, 0, SEEK_END);
    off_t len = ftello(m_pStream);
    fseeko(m_pStream, cur, SEEK_SET);
    return (ULONGLONG)len;
  }
  const_cast<CStdioFile*>(this)->FlushWrite();
  return CFile::GetLength64();
}

DWORD CStdioFile::GetLength() const { return (DWORD)GetLength64(); }

void CStdioFile::SetLength(DWORD dwNewLen) {
  if (m_pStream != NULL) AfxThrowNotSupportedException();
  FlushWrite();
  DropRead();
  CFile::SetLength(dwNewLen);
}

void CStdioFile::Flush() {
  if (m_pStream != NULL) {
    if (fflush(m_pStream) != 0) CFileException::ThrowErrno(errno, m_strFileName);
    return;
  }
  if (m_hFile == hFileNull) return;
  if (m_bWriting) FlushWrite();
}

void CStdioFile::Close() {
  if (m_pStream != NULL) {
    FILE* p = m_pStream;
    // Cleared before fclose, because the stream cannot be used again even when fclose reports an
    // error.
    m_pStream = NULL;
    m_strFileName.Empty();
    if (fclose(p) != 0) CFileException::ThrowErrno(errno);
    return;
  }
  if (m_hFile == hFileNull) return;
  try {
    FlushWrite();
  } catch (...) {
    // If the last bytes cannot be written, the file is still closed and the caller gets the
    // original exception.
    CFile::Abort();
    m_nBufPos = m_nBufLen = 0;
    throw;
  }
  m_nBufPos = m_nBufLen = 0;
  m_bEof = false;
  CFile::Close();
}

void CStdioFile::Abort() {
  if (m_pStream != NULL) {
    // Lets go of the stream without closing it.
    m_pStream = NULL;
    return;
  }
  try {
    // Buffered data is still written if possible, but unlike in Close a failure is dropped.
    FlushWrite();
  } catch (CException* e) {
    e->Delete();
  }
  m_nBufPos = m_nBufLen = 0;
  m_bWriting = false;
  CFile::Abort();
}

CFile* CStdioFile::Duplicate() const { AfxThrowNotSupportedException(); }

void CStdioFile::LockRange(DWORD dwPos, DWORD dwCount) {
  if (m_pStream != NULL) AfxThrowNotSupportedException();
  CFile::LockRange(dwPos, dwCount);
}

void CStdioFile::UnlockRange(DWORD dwPos, DWORD dwCount) {
  if (m_pStream != NULL) AfxThrowNotSupportedException();
  CFile::UnlockRange(dwPos, dwCount);
}
