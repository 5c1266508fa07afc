// Reading and writing album files (".hlx"): a 24-byte header, then PAGE,
// CARD and OBJ1 records.
#pragma once
#include <afxwin.h>

#include "AlbumIO.h"

class CQVDoc;
class CPageListObject;
class CAlbumInfoObject;

// Reads an album into the document: replacing its pages (open) or after its
// last page (append).
BOOL ReadAlbumFile(CQVDoc* pDoc, const char* path, BOOL bReplace);
// Writes pages firstPage .. firstPage + pageCount - 1 (all from firstPage
// when pageCount is 0) into a new file that then replaces the album.
BOOL WriteAlbumFile(CQVDoc* pDoc, const char* path, int firstPage, int pageCount, long albumRow);
// The header probe of the album lists.
BOOL ReadAlbumFileInfo(const char* path, CAlbumInfoObject& info);
// Writes pages of a list to a file without messages or document state; the
// shared core of the writer, also used by tools that copy albums.
BOOL WriteAlbumPages(const char* path, const CPageListObject& pages, int firstPage, int pageCount, DWORD kbn,
                     DWORD direction, DWORD editLock);

// The older variant of the file, read to collect the photos that an album
// uses: a version tag string first.
int GetOldAlbumVersion(const CString& tag);
int ReadOldAlbumTag(CFile* pFile);
// 1 all pages read, 0 stopped after a bad page, -1 nothing read.
int ValidateAlbumPages(CFile* pFile, CPageListObject& pages, int versionCode, BOOL bCheckWord, BOOL bReplace,
                       DWORD* pEditLock);
// Tag of the edition sold under another name (version code 1).
extern const char* const kOtherEditionTag;
