// The cover page: a first page of one card holding a title and a list of
// construction information items, each with its name and a text bound to
// the construction's field of that name, laid out from the cover settings.
#pragma once
#include <afxwin.h>

#include <functional>
#include <vector>

#include "AlbumObjects.h"

class CQVDoc;
class CTextMetrics;
class CPageListObject;

// Records kept in the profile as hex text, two digits a byte; the bytes of a
// text that is not such hex are none.
CString HexOfBytes(const void* data, size_t n);
std::vector<BYTE> BytesOfHex(const CString& text);

struct COVERITEM {
  CString name;  // construction information field
  int lines = 1; // 1..20
};

struct CoverSettings {
  CoverSettings();
  CString title;
  CAPTIONFORMAT titleFormat;
  CAPTIONFORMAT itemFormat;
  std::vector<COVERITEM> items;
  BOOL underline = TRUE;
  int spacingIndex = 1;  // 0 narrow, 1 normal, 2 wide
  double Spacing() const;

  // The profile values of the settings. Item fields are stored by their
  // index among the construction's fields, two bytes each; a block of one
  // byte per item, as older settings hold, is read too. Indexes beyond the
  // construction's field list are dropped on reading.
  typedef std::function<CString(const char* key, const char* def)> ReadString;
  typedef std::function<void(const char* key, const CString& value)> WriteString;
  void Load(const ReadString& read, int businessKind, const std::vector<CString>& fields);
  void Save(const WriteString& write, int businessKind, const std::vector<CString>& fields) const;
};

// Fills a card of the paper's size with the cover layout. Without the
// construction (bConstruction FALSE) only the title is placed.
void BuildCoverCard(CCardObject* card, const CoverSettings& s, CTextMetrics& metrics, BOOL bConstruction);

// Puts a new cover in front of the album: replaces the cover made before
// when the second page still carries the cover mark, inserts a page of one
// card, marks the page after it and lays the cover out. FALSE with the
// message when the page cannot be inserted.
BOOL InsertCoverPage(CPageListObject& pages, const CoverSettings& s, CTextMetrics& metrics, BOOL bConstruction);
