/*
 * Add keeps the array free of repeats by returning the index of an equal string, compared with
 * case.
 */
#include "StrAryEx.h"

int CStrAryEx::Add(CString strText) {
  for (INT_PTR i = 0; i < GetSize(); ++i)
    if (GetAt(i) == strText) return static_cast<int>(i);
  return static_cast<int>(CStringArray::Add(strText));
}

int CStrAryEx::IsString(CString strText) const {
  for (INT_PTR i = 0; i < GetSize(); ++i)
    if (GetAt(i) == strText) return 1;
  return 0;
}
