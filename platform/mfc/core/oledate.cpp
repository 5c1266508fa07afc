// COleDateTime and COleDateTimeSpan: dates as days since 1899-12-30.
#include <afxdisp.h>

#include <cmath>
#include <string>
#include <vector>

#include "mbcs.h"

namespace {

const double kMinDate = -657434.0;   // 100-01-01
const double kMaxDate = 2958465.0;   // 9999-12-31
// Half of 1/86400 of a day. It is added before truncation so that a time stored slightly low still
// gives the right second.
const double kHalfSecond = 1.0 / 172800.0;

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end.
  y -= m <= 2;
  // The adjustment by 399 makes the division round down for negative years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  // (153 * n + 2) / 5 gives the days before month n counted from March: 0, 31, 61 for March, April
  // and May. For 1970-01-01, n is 10 and doy is 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days. 1970-01-01 has era 4, yoe 369 and doe 135080, so 584388 + 135080 -
  // 719468 gives 0.
  return era * 146097 + (long long)doe - 719468;
}

// The inverse of DaysFromCivil, again with years that start in March.
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = (unsigned)(z - era * 146097);
  // Takes the leap days out of doe before dividing by 365. For doe 135080 that is (135080 - 92 + 3
  // - 0) / 365, which gives 369.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = (long long)yoe + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = (int)(doy - (153 * mp + 2) / 5 + 1);
  m = (int)(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year: yoe 369 in era 4 is 1969, and
  // month 1 makes it 1970.
  y = (int)(yy + (m <= 2));
}

// The day number of date 0, which is -25569. Adding it turns a date value into days since 1970,
// and subtracting it does the reverse.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

bool DateFromParts(int y, int mo, int d, int h, int mi, int s, double& dt) {
  // The month test must come before DaysInMonth, which uses the month as an array index. On
  // failure dt keeps its old value.
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 || h > 23 || mi < 0 ||
      mi > 59 || s < 0 || s > 59)
    return false;
  double dblDays = (double)(DaysFromCivil(y, (unsigned)mo, (unsigned)d) - kEpochOffset);
  double dblTime = (h * 3600 + mi * 60 + s) / 86400.0;
  // Before day 0 the time is subtracted to move away from zero: 1899-12-29 06:00 is day -1 and
  // time 0.25, giving -1.25.
  dt = dblDays >= 0 ? dblDays + dblTime : dblDays - dblTime;
  return true;
}

// Negative dates count days backwards but times forwards: -1.25 is
// 1899-12-29 06:00. The linear value orders and adds them correctly.
double Linear(double dt) {
  if (dt >= 0) return dt;
  double day = std::trunc(dt);
  // For -1.25 the day is -1 and the time 0.25, so the result is -0.75, a true distance from day 0.
  return day + (day - dt);
}

// Undoes Linear. -0.75 has floor -1 and fraction 0.25, which gives -1.25; floor is needed here
// because truncation would give day 0.
double FromLinear(double lin) {
  if (lin >= 0) return lin;
  double day = std::floor(lin);
  double frac = lin - day;
  if (frac == 0) return day;
  return day - frac;
}

bool TmFromDate(double dt, struct tm& t) {
  // NaN needs its own test, since both range comparisons are false for it.
  if (dt < kMinDate || dt > kMaxDate || std::isnan(dt)) return false;
  // The half second is added away from zero because the steps below truncate toward zero; together
  // they round to the nearest second on both sides of day 0.
  dt += dt > 0 ? kHalfSecond : -kHalfSecond;
  long long nDays = (long long)dt;  // toward zero
  double dblAbs = std::fabs(dt);
  long nSecsInDay = (long)((dblAbs - std::floor(dblAbs)) * 86400.0);
  // Keeps a product that rounds up to a full day from producing hour 24.
  if (nSecsInDay >= 86400) nSecsInDay = 86399;
  int y, m, d;
  CivilFromDays(nDays + kEpochOffset, y, m, d);
  t = {};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = (int)(nSecsInDay / 3600);
  t.tm_min = (int)(nSecsInDay / 60 % 60);
  t.tm_sec = (int)(nSecsInDay % 60);
  long long days = nDays + kEpochOffset;  // days since 1970-01-01
  // The remainder may be negative, so 7 is added first. Day 0 gives 11 % 7 = 4, Thursday, and day
  // -1 gives 10 % 7 = 3, Wednesday.
  t.tm_wday = (int)(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  t.tm_yday = (int)(DaysFromCivil(y, (unsigned)m, (unsigned)d) - DaysFromCivil(y, 1, 1));
  t.tm_isdst = -1;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// COleDateTime

COleDateTime PASCAL COleDateTime::GetCurrentTime() { return COleDateTime(::time(NULL)); }

// Unpacks the DOS format: 7 bits of years since 1980, 4 of month and 5 of day, then 5 of hours, 6
// of minutes and 5 of two-second units. Date 0x3081 gives 24, 4 and 1, that is 2004-04-01. A zero
// month or day ends as an invalid date.
COleDateTime::COleDateTime(WORD wDosDate, WORD wDosTime) {
  SetDateTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0xF, wDosDate & 0x1F, wDosTime >> 11, (wDosTime >> 5) & 0x3F,
              (wDosTime & 0x1F) * 2);
}

// Returns 0 for success and 1 for failure, the reverse of a BOOL. A failure also resets the value
// to 0.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
  if (DateFromParts(nYear, nMonth, nDay, nHour, nMin, nSec, m_dt)) {
    m_status = valid;
    return 0;
  }
  m_dt = 0;
  m_status = invalid;
  return 1;
}

const COleDateTime& COleDateTime::operator=(DATE dtSrc) {
  m_dt = dtSrc;
  // An out-of-range number is kept in m_dt and just marked invalid. NaN fails both comparisons and
  // so becomes invalid too.
  m_status = (dtSrc >= kMinDate && dtSrc <= kMaxDate) ? valid : invalid;
  return *this;
}

const COleDateTime& COleDateTime::operator=(const time_t& timeSrc) {
  struct tm t;
  time_t tt = timeSrc;
  // The result is in the local time zone, and so are dates made from a FILETIME, which pass
  // through here.
  if (localtime_r(&tt, &t) == NULL) {
    m_dt = 0;
    m_status = invalid;
    return *this;
  }
  SetDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return *this;
}

const COleDateTime& COleDateTime::operator=(const SYSTEMTIME& st) {
  SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  return *this;
}

const COleDateTime& COleDateTime::operator=(const FILETIME& ft) {
  ULONGLONG v = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  // FILETIME counts 100-nanosecond ticks from 1601-01-01 UTC. The constant is the tick count up to
  // 1970, and the division drops fractions of a second.
  time_t t = (time_t)(((LONGLONG)v - 116444736000000000LL) / 10000000LL);
  return *this = t;
}

BOOL COleDateTime::GetTm(struct tm& t) const {
  if (m_status != valid) return FALSE;
  return TmFromDate(m_dt, t);
}

// st is left untouched when the date is not valid. Milliseconds are 0 because the decoded time is
// already rounded to whole seconds.
BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm t;
  if (!GetTm(t)) return FALSE;
  st.wYear = (WORD)(t.tm_year + 1900);
  st.wMonth = (WORD)(t.tm_mon + 1);
  st.wDayOfWeek = (WORD)t.tm_wday;
  st.wDay = (WORD)t.tm_mday;
  st.wHour = (WORD)t.tm_hour;
  st.wMinute = (WORD)t.tm_min;
  st.wSecond = (WORD)t.tm_sec;
  st.wMilliseconds = 0;
  return TRUE;
}

// Each generated getter decodes the whole date again and returns -1 when the status is not valid.
#define OLE_GETTER(name, expr) \
  int COleDateTime::name() const { \
    struct tm t; \
    return GetTm(t) ? (expr) : -1; \
  }
// struct tm counts years from 1900 and months, weekdays and days of the year from 0, hence the
// offsets: Sunday is day 1 of the week and January 1 is day 1 of the year.
OLE_GETTER(GetYear, t.tm_year + 1900)
OLE_GETTER(GetMonth, t.tm_mon + 1)
OLE_GETTER(GetDay, t.tm_mday)
OLE_GETTER(GetHour, t.tm_hour)
OLE_GETTER(GetMinute, t.tm_min)
OLE_GETTER(GetSecond, t.tm_sec)
OLE_GETTER(GetDayOfWeek, t.tm_wday + 1)
OLE_GETTER(GetDayOfYear, t.tm_yday + 1)

BOOL COleDateTime::operator==(const COleDateTime& date) const { return m_status == date.m_status && m_dt == date.m_dt; }
BOOL COleDateTime::operator!=(const COleDateTime& date) const { return !(*this == date); }
// The order comparisons use linear values and leave the status out. 06:00 and 18:00 on 1899-12-29
// are -1.25 and -1.75, which compare in the wrong order raw but correctly as -0.75 and -0.25.
BOOL COleDateTime::operator<(const COleDateTime& date) const { return Linear(m_dt) < Linear(date.m_dt); }
BOOL COleDateTime::operator>(const COleDateTime& date) const { return Linear(m_dt) > Linear(date.m_dt); }
BOOL COleDateTime::operator<=(const COleDateTime& date) const { return Linear(m_dt) <= Linear(date.m_dt); }
BOOL COleDateTime::operator>=(const COleDateTime& date) const { return Linear(m_dt) >= Linear(date.m_dt); }

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& dateSpan) const {
  COleDateTime r;
  if (m_status != valid || dateSpan.m_status != COleDateTimeSpan::valid) {
    r.m_dt = 0;
    // Null takes precedence: a null operand makes the result null even if the other one is
    // invalid.
    r.m_status = (m_status == null || dateSpan.m_status == COleDateTimeSpan::null) ? null : invalid;
    return r;
  }
  // The sum is formed on linear values: -1.25 plus half a day is -0.75 + 0.5 = -0.25, which
  // converts back to -1.75, 18:00 on the same day. The assignment from a DATE also marks a result
  // outside the range as invalid.
  r = FromLinear(Linear(m_dt) + dateSpan.m_span);
  return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& dateSpan) const { return *this + (-dateSpan); }

const COleDateTime& COleDateTime::operator+=(const COleDateTimeSpan dateSpan) {
  *this = *this + dateSpan;
  return *this;
}

const COleDateTime& COleDateTime::operator-=(const COleDateTimeSpan dateSpan) {
  *this = *this - dateSpan;
  return *this;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const {
  COleDateTimeSpan span;
  if (m_status != valid || date.m_status != valid) {
    span.m_span = 0;
    span.m_status = (m_status == null || date.m_status == null) ? COleDateTimeSpan::null : COleDateTimeSpan::invalid;
    return span;
  }
  // From 1899-12-29 06:00 to 1899-12-30 06:00 this gives 0.25 - (-0.75) = 1 day, where the raw
  // values would give 1.5.
  span.m_span = Linear(m_dt) - Linear(date.m_dt);
  span.m_status = COleDateTimeSpan::valid;
  return span;
}

// ---------------------------------------------------------------------------
// Formatting

CString COleDateTime::Format(DWORD dwFlags, LCID) const {
  // A value with a bit outside this mask is taken as the ID of a string resource holding the
  // format; 0 and combinations of the masked bits are treated as flags.
  if ((dwFlags & ~(DWORD)0x80000043) != 0) {
    CString strFormat;
    strFormat.LoadString(dwFlags);
    return Format((LPCTSTR)strFormat);
  }
  if (m_status == null) return CString();
  struct tm t;
  if (!GetTm(t)) return CString("無効な日時");
  bool bHasTime = t.tm_hour != 0 || t.tm_min != 0 || t.tm_sec != 0;
  // A value that rounds to day 0 counts as a bare time. The half second matches the rounding in
  // TmFromDate, so a value just under 1 that shows as day 1 also shows its date.
  bool bHasDate = std::fabs(m_dt) >= 1.0 - kHalfSecond || m_dt < 0;
  CString strDate = AfxFormatTm("%Y/%m/%d", t);
  CString strTime = AfxFormatTm("%#H:%M:%S", t);
  // The flags come before the automatic choice, which leaves out a date on day 0 or a time of
  // midnight.
  if (dwFlags & VAR_DATEVALUEONLY) return strDate;
  if (dwFlags & VAR_TIMEVALUEONLY) return strTime;
  if (!bHasDate) return strTime;
  if (!bHasTime) return strDate;
  return strDate + " " + strTime;
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const {
  if (m_status == null) return CString();
  struct tm t;
  if (!GetTm(t)) return CString("無効な日時");
  return AfxFormatTm(lpszFormat, t);
}


// ---------------------------------------------------------------------------
// Parsing

namespace {

// A cursor over the text being parsed. Number and Literal move it past what they match, and
// Literal leaves it in place on a mismatch, so alternatives can be tried one after another.
struct Scanner {
  const char* p;

  void SkipSpaces() {
    for (;;) {
      if (*p == ' ' || *p == '\t') {
        p++;
      } else if ((BYTE)p[0] == 0x81 && (BYTE)p[1] == 0x40) {  // full-width space
        p += 2;
      } else {
        break;
      }
    }
  }
  bool Number(int& value, int& digits) {
    value = 0;
    digits = 0;
    // Nine digits are the most that surely fit in an int. Further digits stay unread and normally
    // make the next expected literal fail.
    while (*p >= '0' && *p <= '9' && digits < 9) {
      value = value * 10 + (*p++ - '0');
      digits++;
    }
    return digits > 0;
  }
  bool Literal(const char* s) {
    size_t n = std::strlen(s);
    if (std::strncmp(p, s, n) != 0) return false;
    p += n;
    return true;
  }
};

int ExpandYear(int year, int digits) {
  // One or two digits get a century: 29 becomes 2029 and 30 becomes 1930. Longer years pass
  // unchanged.
  if (digits <= 2) return year < 30 ? 2000 + year : 1900 + year;
  return year;
}

// Japanese eras by their initial: the year before year 1 of the era.
int EraBase(char c) {
  // The era year is added to the base, so H16 is 1988 + 16 = 2004.
  switch (c) {
    case 'M': case 'm': return 1867;
    case 'T': case 't': return 1911;
    case 'S': case 's': return 1925;
    case 'H': case 'h': return 1988;
    case 'R': case 'r': return 2018;
    default: return -1;
  }
}

// Reads the fields without checking their ranges, which DateFromParts does later. On failure the
// cursor returns to the start and y, m and d keep the caller's values, so the same text can then
// be tried as a time.
bool ParseDate(Scanner& sc, int& y, int& m, int& d) {
  const char* start = sc.p;
  // Era form: H16.4.1 or 平成16年4月1日.
  int nEraBase = EraBase(*sc.p);
  static const struct { const char* name; int base; } kEras[] = {
      {"明治", 1867}, {"大正", 1911}, {"昭和", 1925}, {"平成", 1988}, {"令和", 2018}};
  if (nEraBase < 0) {
    for (const auto& era : kEras)
      if (sc.Literal(era.name)) {
        nEraBase = era.base;
        break;
      }
  } else {
    sc.p++;
  }
  int a, na, b, nb, c, nc;
  if (!sc.Number(a, na)) {
    sc.p = start;
    return false;
  }
  if (nEraBase >= 0 && sc.Literal("元")) { a = 1; na = 1; }
  // Kanji form: 2004年4月1日
  if (sc.Literal("年")) {
    if (!sc.Number(b, nb) || !sc.Literal("月") || !sc.Number(c, nc) || !sc.Literal("日")) {
      sc.p = start;
      return false;
    }
    y = nEraBase >= 0 ? nEraBase + a : ExpandYear(a, na);
    m = b;
    d = c;
    return true;
  }
  char sep = *sc.p;
  // Without a separator this is no date; text such as 10:30 is given back here for ParseTime.
  if (sep != '/' && sep != '-' && sep != '.') {
    sc.p = start;
    return false;
  }
  sc.p++;
  if (!sc.Number(b, nb)) {
    sc.p = start;
    return false;
  }
  // The second separator must equal the first. 2004/4-1 is read as year and month, and the
  // leftover "-1" makes ParseDateTime fail.
  if (*sc.p == sep) {
    sc.p++;
    if (!sc.Number(c, nc)) {
      sc.p = start;
      return false;
    }
    if (nEraBase >= 0) {
      y = nEraBase + a;
      m = b;
      d = c;
    } else if (na <= 2 && nc == 4) {
      // Month first with a four-digit year at the end: 4/1/2004.
      y = c;
      m = a;
      d = b;
    } else {
      y = ExpandYear(a, na);
      m = b;
      d = c;
    }
    return true;
  }
  // An era date needs all three fields, so H16.4 is refused.
  if (nEraBase >= 0) {
    sc.p = start;
    return false;
  }
  // Two fields: month and day of the current year, or year and month.
  if (na == 4) {
    y = a;
    m = b;
    d = 1;
  } else {
    struct tm now;
    time_t tt = time(NULL);
    localtime_r(&tt, &now);
    y = now.tm_year + 1900;
    m = a;
    d = b;
  }
  return true;
}

// Needs a colon or the hour character after the hour, so a bare number is no time. A morning or
// afternoon mark may stand before or after the time. On failure the cursor goes back, but h, mi
// and s may already have been changed.
bool ParseTime(Scanner& sc, int& h, int& mi, int& s) {
  const char* start = sc.p;
  int nAmPm = 0;  // 1 morning, 2 afternoon
  if (sc.Literal("午前")) nAmPm = 1;
  else if (sc.Literal("午後")) nAmPm = 2;
  sc.SkipSpaces();
  int nd;
  if (!sc.Number(h, nd)) {
    sc.p = start;
    return false;
  }
  mi = 0;
  s = 0;
  if (sc.Literal(":")) {
    if (!sc.Number(mi, nd)) { sc.p = start; return false; }
    if (sc.Literal(":")) {
      if (!sc.Number(s, nd)) { sc.p = start; return false; }
    }
  } else if (sc.Literal("時")) {
    // Minutes and seconds are optional after the hour character, but each number given must carry
    // its own unit.
    if (sc.Number(mi, nd)) {
      if (!sc.Literal("分")) { sc.p = start; return false; }
      if (sc.Number(s, nd) && !sc.Literal("秒")) { sc.p = start; return false; }
    }
  } else {
    sc.p = start;
    return false;
  }
  sc.SkipSpaces();
  if (nAmPm == 0) {
    if (sc.Literal("AM") || sc.Literal("am") || sc.Literal("午前")) nAmPm = 1;
    else if (sc.Literal("PM") || sc.Literal("pm") || sc.Literal("午後")) nAmPm = 2;
  }
  if (nAmPm != 0) {
    // With a mark the hour must be 1 to 12, or 0 in the morning. 12 in the morning becomes 0, 12
    // in the afternoon stays 12, and 3 in the afternoon becomes 15.
    if (h < 1 || h > 12) {
      if (!(h == 0 && nAmPm == 1)) { sc.p = start; return false; }
    }
    if (nAmPm == 1 && h == 12) h = 0;
    if (nAmPm == 2 && h < 12) h += 12;
  }
  return true;
}

}  // namespace

BOOL COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID) {
  m_dt = 0;
  // Set before any parsing so that each early return leaves an invalid date.
  m_status = invalid;
  if (lpszDate == NULL) return FALSE;
  Scanner sc{lpszDate};
  sc.SkipSpaces();
  // The default date is day 0, so a time alone gives a plain fraction: "6:00" becomes 0.25.
  int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
  bool bDate = false, bTime = false;
  if (ParseDate(sc, y, mo, d)) {
    bDate = true;
    sc.SkipSpaces();
    if (*sc.p == 'T') sc.p++;
    sc.SkipSpaces();
    if (ParseTime(sc, h, mi, s)) bTime = true;
  } else if (ParseTime(sc, h, mi, s)) {
    bTime = true;
  }
  sc.SkipSpaces();
  // The whole text must be used up. This also rejects a date followed by a malformed time, as
  // ParseTime puts the cursor back before the text it refused.
  if ((!bDate && !bTime) || *sc.p != '\0') return FALSE;
  // The flags act before the range check, so a part that is dropped cannot make the result
  // invalid. With both flags set the result is 0.
  if (dwFlags & VAR_TIMEVALUEONLY) {
    y = 1899; mo = 12; d = 30;
  }
  if (dwFlags & VAR_DATEVALUEONLY) {
    h = mi = s = 0;
  }
  if (!DateFromParts(y, mo, d, h, mi, s, m_dt)) {
    m_dt = 0;
    m_status = invalid;
    return FALSE;
  }
  m_status = valid;
  return TRUE;
}

// ---------------------------------------------------------------------------
// COleDateTimeSpan

namespace {
// Rounds to whole seconds before the span is split, so an hour stored slightly low does not come
// out as 59 minutes and 59 seconds.
long long SpanSeconds(double span) { return std::llround(span * 86400.0); }
}  // namespace

// The parts are not limited to their usual ranges: 0 days and 36 hours give 1.5. Doubles keep
// large hour counts from overflowing an int.
void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) {
  m_span = lDays + ((double)nHours * 3600 + (double)nMins * 60 + nSecs) / 86400.0;
  m_status = valid;
}

// The parts truncate toward zero and share the span's sign: -1.5 is -129600 seconds, giving -1 day
// and -12 hours. Hours, minutes and seconds are remainders, not totals.
LONG COleDateTimeSpan::GetDays() const { return (LONG)(SpanSeconds(m_span) / 86400); }
LONG COleDateTimeSpan::GetHours() const { return (LONG)(SpanSeconds(m_span) / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const { return (LONG)(SpanSeconds(m_span) / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const { return (LONG)(SpanSeconds(m_span) % 60); }

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& s) const {
  COleDateTimeSpan r(m_span + s.m_span);
  if (m_status != valid || s.m_status != valid) {
    r.m_span = 0;
    // As with dates, null takes precedence over invalid.
    r.m_status = (m_status == null || s.m_status == null) ? null : invalid;
  }
  return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& s) const { return *this + (-s); }

CString COleDateTimeSpan::Format(LPCTSTR pFormat) const {
  if (m_status == null) return CString();
  if (m_status != valid) return CString("無効な期間");
  std::string out;
  if (pFormat == NULL) return CString();
  for (const char* p = pFormat; *p;) {
    int c = mbcs::CharLen(p);
    // Double-byte characters are copied whole, and a percent sign at the very end of the format is
    // copied as it stands.
    if (c == 2 || *p != '%' || p[1] == '\0') {
      out.append(p, (size_t)c);
      p += c;
      continue;
    }
    char code = p[1];
    p += 2;
    char buf[32];
    switch (code) {
      case '%': out += '%'; break;
      // A span of 1.5 with the format "%D %H:%M:%S" gives "1 12:00:00".
      case 'D': snprintf(buf, sizeof buf, "%ld", (long)GetDays()); out += buf; break;
      case 'H': snprintf(buf, sizeof buf, "%02ld", (long)GetHours()); out += buf; break;
      case 'M': snprintf(buf, sizeof buf, "%02ld", (long)GetMinutes()); out += buf; break;
      case 'S': snprintf(buf, sizeof buf, "%02ld", (long)GetSeconds()); out += buf; break;
      default:
        // An unknown code is copied to the output together with its percent sign.
        out += '%';
        out += code;
        break;
    }
  }
  return CString(out.data(), (int)out.size());
}

CString COleDateTimeSpan::Format(UINT nID) const {
  CString strFormat;
  strFormat.LoadString(nID);
  return Format((LPCTSTR)strFormat);
}

// ---------------------------------------------------------------------------
// Archives

CArchive& AFXAPI operator<<(CArchive& ar, COleDateTime dateSrc) {
  // The status goes first and the value second; the reading operator depends on this order.
  ar << (LONG)dateSrc.GetStatus();
  return ar << dateSrc.m_dt;
}

CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& dateSrc) {
  LONG lStatus;
  ar >> lStatus;
  dateSrc.SetStatus((COleDateTime::DateTimeStatus)lStatus);
  return ar >> dateSrc.m_dt;
}

CArchive& AFXAPI operator<<(CArchive& ar, COleDateTimeSpan dateSpanSrc) {
  ar << (LONG)dateSpanSrc.GetStatus();
  return ar << dateSpanSrc.m_span;
}

CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& dateSpanSrc) {
  LONG lStatus;
  ar >> lStatus;
  dateSpanSrc.SetStatus((COleDateTimeSpan::DateTimeSpanStatus)lStatus);
  return ar >> dateSpanSrc.m_span;
}
