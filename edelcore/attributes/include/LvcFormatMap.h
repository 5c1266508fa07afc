// The alignment keywords of list column definitions and the list control's
// column formats they stand for.
#pragma once

#include <afxcoll.h>

class CLvcFormatMap {
 public:
  CLvcFormatMap();
  virtual ~CLvcFormatMap();
  CLvcFormatMap(const CLvcFormatMap&) = delete;
  CLvcFormatMap& operator=(const CLvcFormatMap&) = delete;

  // 1 and the keyword's format; 0 and 0 (left) for an unknown keyword. The
  // comparison is exact and case-sensitive.
  int Lookup(const char* pszKey, int& nValue) const;

 private:
  CMapStringToPtr m_map;
};
