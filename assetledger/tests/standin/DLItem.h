// A stand-in of the ledger item for the window tests: only what the list
// windows read and write.
#pragma once

#include <afx.h>

class CDLItem {
 public:
  virtual ~CDLItem() = default;
  virtual BOOL IsGroup() const { return FALSE; }
  CString m_strName;
  CString m_strType;
  CString m_strMethod;
  CString m_strValue;
  int m_nLength = 0;
  int m_nRank = 0;
  int m_nDisplay = 1;
  int m_nRepeat = 1;
};
class CDLValueItem : public CDLItem {};
