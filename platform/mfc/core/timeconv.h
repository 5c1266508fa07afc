// Conversions between FILETIME (100 ns since 1601 UTC) and time_t.
#pragma once

#include <afx.h>

namespace afxtime {

const LONGLONG kEpochDiff = 116444736000000000LL;  // 1601-01-01 to 1970-01-01 in 100 ns

inline CTime FileTimeToCTime(const FILETIME& ft) {
  ULONGLONG v = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  if (v == 0) return CTime(0);
  return CTime((time_t)(((LONGLONG)v - kEpochDiff) / 10000000LL));
}

inline FILETIME CTimeToFileTime(const CTime& t) {
  ULONGLONG v = (ULONGLONG)((LONGLONG)t.GetTime() * 10000000LL + kEpochDiff);
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)v;
  ft.dwHighDateTime = (DWORD)(v >> 32);
  return ft;
}

}  // namespace afxtime
