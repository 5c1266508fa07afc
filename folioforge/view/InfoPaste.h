// Construction and photo information pasted onto a card as a table of text
// objects: an optional column of item names and a column of values, one row
// per item, as many rows as fit the card's height. The same rule lays out
// the paste previews on a card of their own.
#pragma once
#include <afxwin.h>

#include <functional>
#include <vector>

#include "CardEdit.h"

struct PasteItem {
  CString field;   // database item name
  int lines = 1;   // height of its row in lines
};

// Gap codes of the paste dialogs.
enum { PASTE_GAP_NORMAL = 0, PASTE_GAP_NARROW = 1, PASTE_GAP_WIDE = 2 };

struct PasteSettings {
  std::vector<PasteItem> items;
  CAPTIONFORMAT format;
  int gap = PASTE_GAP_NORMAL;
  int frame = 0;
  BOOL itemNames = FALSE;
  BOOL group = FALSE;
  BOOL preview = FALSE;
  PasteSettings() { InitCaptionFormat(&format, 12); }

  // The profile values of a paste dialog, the keys starting with its prefix
  // ("Const" or "Pic"). The chosen items are kept per business kind as
  // indexes into the available fields, two bytes each; a block of one byte
  // per item, as older settings hold, is read too. Indexes beyond the field
  // list are dropped, and so are items without a name when bSkipUnnamed.
  typedef std::function<CString(const char* key, const char* def)> ReadString;
  typedef std::function<void(const char* key, const CString& value)> WriteString;
  void Load(const ReadString& read, const char* prefix, int businessKind, const std::vector<CString>& fields,
            BOOL bSkipUnnamed);
  // Without fields (the construction could not be read) the stored items
  // of the kind are left as they are.
  void Save(const WriteString& write, const char* prefix, int businessKind, const std::vector<CString>& fields) const;
};

// A value of an item from the open construction or photo; FALSE when it
// cannot be read.
typedef std::function<BOOL(const char* field, CString& value)> PasteValueFn;
BOOL ConstructionValue(const char* field, CString& value);
BOOL PhotoValue(const char* field, CString& value);

class CInfoTableLayout {
 public:
  CInfoTableLayout(CTextMetrics& m, PasteValueFn value) : m_metrics(m), m_value(std::move(value)) {}
  // Column width and line height in inches, with the gap's padding.
  CInchSize MeasureColumn(const PasteSettings& s, BOOL bNames);
  // Adds one column of texts in the area; returns the texts made.
  int LayoutColumn(CCardObject* pCard, const CPictureObject* pPhoto, const PasteSettings& s, const CInchRect& area,
                   BOOL bNames);
  // The name column (when asked) and the value column over the whole card.
  int LayoutTable(CCardObject* pCard, const CPictureObject* pPhoto, const PasteSettings& s);

 private:
  CTextMetrics& m_metrics;
  PasteValueFn m_value;
};

// The paste commands of a card: construction information from the album's
// construction, photo information from a photo of the card (which gets a
// link number when it has none). FALSE when the construction or the photo
// cannot be opened.
BOOL PasteConstructionInformation(CCardEditor& ed, CTextMetrics& m, const PasteSettings& s,
                                  PasteValueFn value = ConstructionValue);
BOOL PastePhotoInformation(CCardEditor& ed, CTextMetrics& m, CPictureObject* pPhoto, const PasteSettings& s,
                           PasteValueFn value = PhotoValue);
