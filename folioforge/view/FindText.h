// The search of the album's texts: every text object of a page range whose
// own text matches a search text, both compared in their half-width forms.
#pragma once
#include <afxwin.h>

#include <vector>

class CPageListObject;

// Converts Shift_JIS text to its half-width form: full-width ASCII to ASCII,
// kana and the Japanese punctuation to half-width katakana (a voiced kana
// to the kana and its sound mark). Other characters are copied; the output
// is never longer than the input (out needs strlen(src) + 1 bytes).
void ToHalfWidth(const char* src, char* out);
CString ToHalfWidth(const char* src);

struct FindHit {
  int page;      // 1-based
  CString text;  // the object's own text
};

// Pages first to last (1-based, inclusive). Exact: the whole text must
// equal the search text; otherwise it must contain it.
std::vector<FindHit> FindTexts(const CPageListObject& pages, const char* search, BOOL bExact, int first, int last);
