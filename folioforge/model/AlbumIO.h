// Byte-level reading and writing of album records: little-endian numbers and
// length-prefixed Shift_JIS strings.
#pragma once
#include <afxwin.h>

#include <cstddef>
#include <initializer_list>

#include "HlxFormat.h"

class CFile;

// Longest string an album record holds.
const int ALBUM_MAX_STRING = (int)hlx::kMaxString;

BOOL FileReadData(CFile* pFile, void* buffer, UINT n);
BOOL FileWriteData(CFile* pFile, const void* buffer, UINT n);
// A string: one length byte below 255, else 0xFF and a 16-bit length. The
// reader refuses a length of 32768 or more and one that runs past the end of
// the file, so that damaged data is reported instead of read out of step.
BOOL FileReadString(CFile* pFile, CString& str);
BOOL FileWriteString(CFile* pFile, const CString& str);
// Bytes between the position and the end of the file.
ULONGLONG FileBytesLeft(CFile* pFile);
// Lengths in inches (positions, trims) that an album may hold: finite and
// within kAlbumMaxInches of the card's origin. Anything else is damaged data
// that would make drawing walk an unbounded area.
const double kAlbumMaxInches = 1000.0;
BOOL AlbumLengthsValid(std::initializer_list<double> lengths);

template <class T>
BOOL FileRead(CFile* pFile, T& v) {
  return FileReadData(pFile, &v, sizeof(T));
}
template <class T>
BOOL FileWrite(CFile* pFile, const T& v) {
  return FileWriteData(pFile, &v, sizeof(T));
}

#pragma pack(push, 1)
struct ALBUMHEADER {
  char magic[4];
  WORD major;
  WORD minor;
  DWORD constructionKbn;
  DWORD direction;
  DWORD editLock;
  DWORD pageCount;
};
struct PAGEHEADER {
  char tag[4];
  WORD columns;
  WORD rows;
  WORD cards;
  DWORD flags;
};
struct CARDHEADER {
  char tag[4];
  DWORD color;
  DWORD count;
};
struct OBJECTHEADER {
  char tag[4];
  DWORD type;
  DWORD group;
  double left, top, right, bottom;
};
#pragma pack(pop)
// The records as the one description of the album file lays them out.
static_assert(sizeof(ALBUMHEADER) == hlx::kHeaderSize, "album header");
static_assert(offsetof(ALBUMHEADER, direction) == hlx::kHeaderDirection, "album header");
static_assert(offsetof(ALBUMHEADER, editLock) == hlx::kHeaderNoEdit, "album header");
static_assert(offsetof(ALBUMHEADER, pageCount) == hlx::kHeaderPages, "album header");
static_assert(sizeof(PAGEHEADER) == hlx::kPageSize, "PAGE record");
static_assert(sizeof(CARDHEADER) == hlx::kCardSize, "CARD record");
static_assert(offsetof(CARDHEADER, count) == hlx::kCardObjects, "CARD record");
static_assert(sizeof(OBJECTHEADER) == hlx::kObjectSize, "OBJ1 record");
static_assert(offsetof(OBJECTHEADER, type) == hlx::kObjectType, "OBJ1 record");

BOOL WriteAlbumHeader(CFile* pFile, ALBUMHEADER& header);
BOOL ReadAlbumHeader(CFile* pFile, ALBUMHEADER& header);
BOOL ReadPageHeader(CFile* pFile, PAGEHEADER& header);
BOOL ReadObjectHeader(CFile* pFile, OBJECTHEADER& header);
