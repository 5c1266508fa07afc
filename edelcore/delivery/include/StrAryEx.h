// A string array that keeps each text once.
#pragma once

#include <afxcoll.h>

class CStrAryEx : public CStringArray {
 public:
  CStrAryEx() {}
  virtual ~CStrAryEx() {}
  // The index of an equal string (exact comparison); otherwise the text is
  // appended and its new index returned.
  int Add(CString strText);
  // 1 when an equal string is present.
  int IsString(CString strText) const;
};
