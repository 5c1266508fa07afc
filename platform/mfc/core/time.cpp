// CTime, CTimeSpan and the strftime-style formatter shared with COleDateTime.
#include <afx.h>

#include <string>

#include "timeconv.h"

namespace {

// Both tables are indexed by tm_wday, so Sunday must stay first.
const char* const kDayShort[] = {"日", "月", "火", "水", "木", "金", "土"};
const char* const kDayLong[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};

// Width is ignored when bNoPad is set: 5 at width 2 gives "05", or "5" unpadded.
void AppendNum(std::string& out, long long v, int width, bool bNoPad) {
  char buf[32];
  if (bNoPad)
    snprintf(buf, sizeof buf, "%lld", v);
  else
    snprintf(buf, sizeof buf, "%0*lld", width, v);
  out += buf;
}

// Hours 0 and 12 both show as 12; 13 shows as 1.
int Hour12(int h) {
  int h12 = h % 12;
  return h12 == 0 ? 12 : h12;
}

// Week of the year, weeks starting on nFirstDay (0 Sunday, 1 Monday).
int WeekOfYear(const struct tm& t, int nFirstDay) {
  // wday is the distance from the start of the week. Days before the first nFirstDay are in week
  // 0: Sunday 4 January 2004 has tm_yday 3, giving (3 + 7 - 0) / 7 = 1 for Sunday weeks and (3 + 7
  // - 6) / 7 = 0 for Monday weeks.
  int wday = (t.tm_wday + 7 - nFirstDay) % 7;
  return (t.tm_yday + 7 - wday) / 7;
}

// Declared early because FormatCode and FormatInto call each other: codes that stand for several
// fields are expanded as small formats of their own. Those formats must not lead back to the same
// code, or the recursion would not end.
void FormatInto(std::string& out, const char* p, const struct tm& t);

void FormatCode(std::string& out, char code, bool bAlt, const struct tm& t) {
  switch (code) {
    // The double modulo keeps the index within 0 to 6 even for a negative tm_wday.
    case 'a': out += kDayShort[(t.tm_wday % 7 + 7) % 7]; break;
    case 'A': out += kDayLong[(t.tm_wday % 7 + 7) % 7]; break;
    case 'b':
    case 'B':
    case 'h':
      // Month names are the number without padding plus 月, with or without "#".
      AppendNum(out, t.tm_mon + 1, 1, true);
      out += "月";
      break;
    case 'c':
      if (bAlt)
        FormatInto(out, "%#x %H:%M:%S", t);
      else
        FormatInto(out, "%Y/%m/%d %H:%M:%S", t);
      break;
    case 'd': AppendNum(out, t.tm_mday, 2, bAlt); break;
    case 'H': AppendNum(out, t.tm_hour, 2, bAlt); break;
    case 'I': AppendNum(out, Hour12(t.tm_hour), 2, bAlt); break;
    // tm_yday starts at 0, so 1 April 2004 is 91 there and prints as 092.
    case 'j': AppendNum(out, t.tm_yday + 1, 3, bAlt); break;
    case 'm': AppendNum(out, t.tm_mon + 1, 2, bAlt); break;
    case 'M': AppendNum(out, t.tm_min, 2, bAlt); break;
    case 'p': out += t.tm_hour < 12 ? "午前" : "午後"; break;
    case 'S': AppendNum(out, t.tm_sec, 2, bAlt); break;
    case 'U': AppendNum(out, WeekOfYear(t, 0), 2, bAlt); break;
    case 'w': AppendNum(out, t.tm_wday, 1, true); break;
    case 'W': AppendNum(out, WeekOfYear(t, 1), 2, bAlt); break;
    case 'x':
      if (bAlt) {
        AppendNum(out, t.tm_year + 1900, 1, true);
        out += "年";
        AppendNum(out, t.tm_mon + 1, 1, true);
        out += "月";
        AppendNum(out, t.tm_mday, 1, true);
        out += "日";
      } else {
        FormatInto(out, "%Y/%m/%d", t);
      }
      break;
    case 'X': FormatInto(out, "%H:%M:%S", t); break;
    case 'y': AppendNum(out, (t.tm_year + 1900) % 100, 2, bAlt); break;
    case 'Y': AppendNum(out, t.tm_year + 1900, 4, bAlt); break;
    case 'z':
    case 'Z': {
      char buf[64];
      struct tm copy = t;
      // A result of 0 leaves the contents of buf undefined, so nothing is appended then.
      if (strftime(buf, sizeof buf, code == 'z' ? "%z" : "%Z", &copy) > 0) out += buf;
      break;
    }
    case '%': out += '%'; break;
    default:
      // Unknown codes are kept as written.
      out += '%';
      // FormatInto has already consumed the flag, so it is put back to keep the text unchanged.
      if (bAlt) out += '#';
      out += code;
      break;
  }
}

void FormatInto(std::string& out, const char* p, const struct tm& t) {
  while (*p) {
    BYTE b = (BYTE)*p;
    // Double-byte characters are copied as a pair. The test of p[1] keeps a lead byte at the very
    // end from carrying p past the terminator.
    if (AfxIsDBCSLeadByte932(b) && p[1]) {
      out.append(p, 2);
      p += 2;
      continue;
    }
    // A percent sign at the very end has no code and is copied as text.
    if (*p != '%' || p[1] == '\0') {
      out += *p++;
      continue;
    }
    p++;
    bool bAlt = false;
    if (*p == '#') {
      bAlt = true;
      p++;
      // Taking a code here would step over the terminator.
      if (*p == '\0') break;
    }
    FormatCode(out, *p++, bAlt, t);
  }
}

}  // namespace

// The caller chooses the zone by how it fills t. A null format gives an empty string.
CString AFXAPI AfxFormatTm(LPCTSTR pFormat, const struct tm& t) {
  std::string out;
  if (pFormat != NULL) FormatInto(out, pFormat, t);
  return CString(out.data(), (int)out.size());
}

// ---------------------------------------------------------------------------
// CTime

CTime PASCAL CTime::GetCurrentTime() { return CTime(::time(NULL)); }

// The fields are local time, and mktime also carries values out of range, so day 32 of January
// becomes 1 February.
CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  struct tm atm = {};
  atm.tm_sec = nSec;
  atm.tm_min = nMin;
  atm.tm_hour = nHour;
  atm.tm_mday = nDay;
  atm.tm_mon = nMonth - 1;
  atm.tm_year = nYear - 1900;
  // -1 leaves it to the C library to decide whether daylight saving applies; otherwise the
  // caller's choice is passed as 0 or 1.
  atm.tm_isdst = nDST < 0 ? -1 : (nDST > 0 ? 1 : 0);
  m_time = mktime(&atm);
}

// The date packs years since 1980 in the top 7 bits, then 4 bits of month and 5 of day: 0x3081
// splits into 24, 4 and 1, which is 2004-04-01. Seconds are stored halved, so odd seconds can't
// occur.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : CTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0xF, wDosDate & 0x1F, wDosTime >> 11, (wDosTime >> 5) & 0x3F,
            (wDosTime & 0x1F) * 2, nDST) {}

CTime::CTime(const SYSTEMTIME& sysTime, int nDST)
    : CTime(sysTime.wYear, sysTime.wMonth, sysTime.wDay, sysTime.wHour, sysTime.wMinute, sysTime.wSecond, nDST) {
  // Runs after the delegated constructor and replaces its result, so years before 1900 give time
  // 0.
  if (sysTime.wYear < 1900) m_time = 0;
}

// A FILETIME is in UTC, so the daylight saving argument has no effect. Fractions of a second are
// dropped.
CTime::CTime(const FILETIME& fileTime, int) { m_time = afxtime::FileTimeToCTime(fileTime).GetTime(); }

// With a null ptm the result is in a buffer owned by the thread, and the next such call on that
// thread overwrites it. Returns NULL if the time can't be converted.
struct tm* CTime::GetGmtTm(struct tm* ptm) const {
  static thread_local struct tm s_tm;
  if (ptm == NULL) ptm = &s_tm;
  time_t t = m_time;
  if (gmtime_r(&t, ptm) == NULL) return NULL;
  return ptm;
}

// Works as GetGmtTm does, but in the current time zone and with a separate buffer. The getters
// below pass their own struct, so they don't disturb a pointer a caller still holds.
struct tm* CTime::GetLocalTm(struct tm* ptm) const {
  static thread_local struct tm s_tm;
  if (ptm == NULL) ptm = &s_tm;
  time_t t = m_time;
  if (localtime_r(&t, ptm) == NULL) return NULL;
  return ptm;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& timeDest) const {
  struct tm ttm;
  // On failure timeDest is left untouched.
  if (GetLocalTm(&ttm) == NULL) return FALSE;
  timeDest.wYear = (WORD)(1900 + ttm.tm_year);
  timeDest.wMonth = (WORD)(1 + ttm.tm_mon);
  timeDest.wDayOfWeek = (WORD)ttm.tm_wday;
  timeDest.wDay = (WORD)ttm.tm_mday;
  timeDest.wHour = (WORD)ttm.tm_hour;
  timeDest.wMinute = (WORD)ttm.tm_min;
  timeDest.wSecond = (WORD)ttm.tm_sec;
  timeDest.wMilliseconds = 0;
  return TRUE;
}

// The getters return 0 when the conversion fails; for hour, minute and second that looks the same
// as a real 0.
int CTime::GetYear() const { struct tm t; return GetLocalTm(&t) ? t.tm_year + 1900 : 0; }
int CTime::GetMonth() const { struct tm t; return GetLocalTm(&t) ? t.tm_mon + 1 : 0; }
int CTime::GetDay() const { struct tm t; return GetLocalTm(&t) ? t.tm_mday : 0; }
int CTime::GetHour() const { struct tm t; return GetLocalTm(&t) ? t.tm_hour : 0; }
int CTime::GetMinute() const { struct tm t; return GetLocalTm(&t) ? t.tm_min : 0; }
int CTime::GetSecond() const { struct tm t; return GetLocalTm(&t) ? t.tm_sec : 0; }
int CTime::GetDayOfWeek() const { struct tm t; return GetLocalTm(&t) ? t.tm_wday + 1 : 0; }

CString CTime::Format(LPCTSTR pFormat) const {
  struct tm t;
  if (GetLocalTm(&t) == NULL) return CString();
  return AfxFormatTm(pFormat, t);
}

CString CTime::FormatGmt(LPCTSTR pFormat) const {
  struct tm t;
  if (GetGmtTm(&t) == NULL) return CString();
  return AfxFormatTm(pFormat, t);
}

// If the string can't be loaded, the format is empty and so is the result.
CString CTime::Format(UINT nFormatID) const {
  CString strFormat;
  strFormat.LoadString(nFormatID);
  return Format(strFormat);
}

CString CTime::FormatGmt(UINT nFormatID) const {
  CString strFormat;
  strFormat.LoadString(nFormatID);
  return FormatGmt(strFormat);
}

// ---------------------------------------------------------------------------
// CTimeSpan

CString CTimeSpan::Format(LPCTSTR pFormat) const {
  std::string out;
  if (pFormat == NULL) return CString();
  for (const char* p = pFormat; *p;) {
    if (AfxIsDBCSLeadByte932((BYTE)*p) && p[1]) {
      out.append(p, 2);
      p += 2;
      continue;
    }
    if (*p != '%' || p[1] == '\0') {
      out += *p++;
      continue;
    }
    // The test above ensures that p[1] is not the terminator, so moving by two stays inside the
    // text.
    char code = p[1];
    p += 2;
    char buf[32];
    switch (code) {
      case '%': out += '%'; break;
      case 'D': snprintf(buf, sizeof buf, "%ld", (long)GetDays()); out += buf; break;
      case 'H': snprintf(buf, sizeof buf, "%02d", GetHours()); out += buf; break;
      case 'M': snprintf(buf, sizeof buf, "%02d", GetMinutes()); out += buf; break;
      case 'S': snprintf(buf, sizeof buf, "%02d", GetSeconds()); out += buf; break;
      default:
        out += '%';
        out += code;
        break;
    }
  }
  return CString(out.data(), (int)out.size());
}

CString CTimeSpan::Format(UINT nID) const {
  CString strFormat;
  strFormat.LoadString(nID);
  return Format(strFormat);
}

// ---------------------------------------------------------------------------
// Archives keep times as 32-bit seconds, as the file format always has.

CArchive& AFXAPI operator<<(CArchive& ar, CTime time) { return ar << (DWORD)time.GetTime(); }

CArchive& AFXAPI operator>>(CArchive& ar, CTime& rtime) {
  DWORD dw;
  ar >> dw;
  // Going through LONG restores the sign: 0xFFFFFFFF reads back as -1, one second before 1970,
  // instead of 4294967295.
  rtime = CTime((time_t)(LONG)dw);
  return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan timeSpan) { return ar << (DWORD)timeSpan.GetTimeSpan(); }

CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& rtimeSpan) {
  DWORD dw;
  ar >> dw;
  // The sign matters here too, since a span can be negative.
  rtimeSpan = CTimeSpan((time_t)(LONG)dw);
  return ar;
}
