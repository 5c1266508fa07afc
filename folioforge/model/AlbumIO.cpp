/*
 * Reads and writes an album file's fixed-size records and length-prefixed strings through a CFile.
 * FileReadData and FileWriteData do the transfers for the rest and turn a CFileException into
 * FALSE, so callers test results instead of catching. The file header functions seek to the start
 * themselves, while page and object headers are read at the current position and so depend on the
 * order of calls.
 */
#include "AlbumIO.h"

#include <cmath>
#include <cstring>

ULONGLONG FileBytesLeft(CFile* pFile) {
  ULONGLONG len = pFile->GetLength64(), pos = pFile->GetPosition64();
  // The values are unsigned, so a position past the end must give 0 here instead of wrapping to a
  // huge count.
  return pos < len ? len - pos : 0;
}

BOOL AlbumLengthsValid(std::initializer_list<double> lengths) {
  for (double v : lengths)
    if (!std::isfinite(v) || std::fabs(v) > kAlbumMaxInches) return FALSE;
  return TRUE;
}

BOOL FileReadData(CFile* pFile, void* buffer, UINT n) {
  UINT got = 0;
  try {
    got = pFile->Read(buffer, n);
  } catch (CFileException* e) {
    e->Delete();
    got = 0;
  }
  if (got < n) {
    // A short read clears the whole buffer, including the bytes that did arrive, so a failed
    // record holds zeros and not half its data.
    memset(buffer, 0, n);
    return FALSE;
  }
  return TRUE;
}

BOOL FileWriteData(CFile* pFile, const void* buffer, UINT n) {
  try {
    pFile->Write(buffer, n);
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

BOOL FileReadString(CFile* pFile, CString& str) {
  str.Empty();
  BYTE b = 0;
  if (!FileRead(pFile, b)) return FALSE;
  int len = b;
  if (b == 0xFF) {
    short s = 0;
    if (!FileRead(pFile, s)) return FALSE;
    if (s < 0) return FALSE;  // 32768 or more: never written, damaged data
    len = s;
  }
  if (len == 0) return TRUE;
  if ((ULONGLONG)len > FileBytesLeft(pFile)) return FALSE;
  char* p = str.GetBuffer(len);
  BOOL ok = FileReadData(pFile, p, (UINT)len);
  // The explicit length keeps zero bytes inside the text; 0 after a failed read leaves the string
  // empty.
  str.ReleaseBuffer(ok ? len : 0);
  return ok;
}

BOOL FileWriteString(CFile* pFile, const CString& str) {
  int len = str.GetLength();
  if (len > ALBUM_MAX_STRING) {
    // Cut at the limit without splitting a double-byte character.
    len = 0;
    const unsigned char* p = (const unsigned char*)(LPCSTR)str;
    while (len < ALBUM_MAX_STRING) {
      // A Shift_JIS lead byte takes its trail byte along. If only one byte is left below the
      // limit, the pair is dropped and the text ends one byte short.
      int step = ((p[len] >= 0x81 && p[len] <= 0x9F) || (p[len] >= 0xE0 && p[len] <= 0xFC)) ? 2 : 1;
      if (len + step > ALBUM_MAX_STRING) break;
      len += step;
    }
  }
  // 254 is the longest short form. Length 255 would look like the marker, so it is written as FF
  // FF 00, and 300 as FF 2C 01.
  if (len < 255) {
    BYTE b = (BYTE)len;
    if (!FileWrite(pFile, b)) return FALSE;
  } else {
    BYTE b = 0xFF;
    WORD w = (WORD)len;
    if (!FileWrite(pFile, b) || !FileWrite(pFile, w)) return FALSE;
  }
  return len == 0 || FileWriteData(pFile, (LPCSTR)str, (UINT)len);
}

BOOL WriteAlbumHeader(CFile* pFile, ALBUMHEADER& header) {
  // Marker and version are stamped into the caller's struct; the caller fills the other fields
  // beforehand.
  memcpy(header.magic, hlx::kMagic, 4);
  header.major = hlx::kMajor;
  header.minor = hlx::kMinor;
  try {
    pFile->SeekToBegin();
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
  return FileWrite(pFile, header);
}

BOOL ReadAlbumHeader(CFile* pFile, ALBUMHEADER& header) {
  try {
    pFile->SeekToBegin();
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
  return FileRead(pFile, header);
}

BOOL ReadPageHeader(CFile* pFile, PAGEHEADER& header) { return FileRead(pFile, header); }
BOOL ReadObjectHeader(CFile* pFile, OBJECTHEADER& header) { return FileRead(pFile, header); }
