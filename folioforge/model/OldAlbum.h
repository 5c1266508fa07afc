// Albums of the earlier generation of the program: binary files that begin
// with a length-prefixed version text. They are read for reference only:
// every old page becomes a page of one card, its photo-like items photo
// objects and its text items text objects; the photos are looked for in the
// folder "PICTURE" beside the album.
#pragma once
#include <afxwin.h>

#include <cstdint>
#include <vector>

#include "AlbumObjects.h"

class CPageListObject;
class CTextMetrics;

// The versions that can be read; 0 for any other text (compared exactly).
enum OldAlbumVersion { OLD_NONE = 0, OLD_V100 = 1, OLD_V151 = 2, OLD_V200 = 3, OLD_V201 = 4 };
OldAlbumVersion OldAlbumVersionOf(const CString& text);

// One item record of an old page.
struct COldAlbumItem {
  int type = 0;
  BOOL isText = FALSE;
  BOOL isMark = FALSE;
  COLORREF frameColor = 0;
  CString fileName;
  int frameShape = 0;
  int frameWeight = 0;
  RECT inner = {0, 0, 0, 0};
  RECT outer = {0, 0, 0, 0};
  int freeAngle = 0;
  // Text items.
  CString text;
  COLORREF textColor = 0, backColor = 0xFFFFFF;
  BOOL background = FALSE;
  LOGFONT font;
};

// One page record with the items that become its card's objects, in order
// (a group's children in place of the group).
struct COldAlbumPage {
  std::vector<COldAlbumItem> items;
};

class COldAlbumReader {
 public:
  COldAlbumReader() {}
  virtual ~COldAlbumReader() {}

  // Reads the album at path into the page list, replacing its pages; the
  // paper becomes portrait. 1 when read; 0 with a message when the file
  // cannot be opened or is not an old album (the list untouched).
  int ReadOldAlbum(const char* path, CPageListObject& pages);
  // Parses the bytes of an old album into pages; FALSE when the version
  // text is not one of the four. A file that ends early ends the import
  // with the pages and items read completely.
  BOOL Parse(const std::vector<unsigned char>& bytes);
  // Fills the page list from the parsed pages.
  void BuildPages(CPageListObject& pages) const;

  // Measures text objects to their natural size; without one, the
  // program's measure (a font on a memory DC when it has none).
  CTextMetrics* m_pMetrics = nullptr;

  OldAlbumVersion m_version = OLD_NONE;
  BOOL m_editable = TRUE;
  int m_pageCount = 0;
  BOOL m_truncated = FALSE;
  CString m_path;
  std::vector<COldAlbumPage> m_pages;
};

// The reading primitives: exactly n bytes, or zeros and 0; a string of
// the old encoding, or empty and 0 when its bytes run short.
class COldAlbumStream {
 public:
  COldAlbumStream(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
  BOOL ReadExact(void* buffer, size_t n);
  BOOL ReadOldString(CString& s);
  size_t Left() const { return m_size - m_pos; }
  BOOL AtEnd() const { return m_pos >= m_size; }

 private:
  const unsigned char* m_data;
  size_t m_size;
  size_t m_pos = 0;
};
