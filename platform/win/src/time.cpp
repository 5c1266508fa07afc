// FILETIME / SYSTEMTIME conversions and the clock.
#include "internal.h"
#include <ctime>
#include <cstring>

namespace {

const int64_t kEpochDiff = 11644473600LL;  // seconds from 1601-01-01 to 1970-01-01
const int64_t kTicks = 10000000LL;         // 100 ns ticks per second

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (int64_t)doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = (unsigned)(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = (int64_t)yoe + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t Ticks(const FILETIME& ft) { return (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime); }
FILETIME FromTicks(int64_t t) {
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)((uint64_t)t & 0xFFFFFFFF);
  ft.dwHighDateTime = (DWORD)((uint64_t)t >> 32);
  return ft;
}

// Offset of local time from UTC at a Unix time, in seconds.
long LocalOffset(time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}

void UnixToSystemTime(int64_t sec, int64_t nsec, SYSTEMTIME* st) {
  FILETIME ft = win::detail::UnixToFileTime(sec, nsec);
  FileTimeToSystemTime(&ft, st);
}

}  // namespace

namespace win {
namespace detail {
FILETIME UnixToFileTime(int64_t sec, int64_t nsec) { return FromTicks((sec + kEpochDiff) * kTicks + nsec / 100); }
void FileTimeToUnix(const FILETIME& ft, int64_t& sec, int64_t& nsec) {
  int64_t t = Ticks(ft);
  sec = t / kTicks - kEpochDiff;
  nsec = (t % kTicks) * 100;
}
}  // namespace detail
}  // namespace win

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  if (!ft || !st) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t t = Ticks(*ft);
  if (t < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t secs = t / kTicks;
  int64_t days = secs / 86400;
  int64_t rem = secs % 86400;
  // Day 0 of FILETIME is 1601-01-01, a Monday.
  int64_t unixDays = days - kEpochDiff / 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(unixDays, y, m, d);
  if (y > 30827) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  st->wYear = (WORD)y;
  st->wMonth = (WORD)m;
  st->wDay = (WORD)d;
  st->wDayOfWeek = (WORD)((days + 1) % 7);
  st->wHour = (WORD)(rem / 3600);
  st->wMinute = (WORD)(rem % 3600 / 60);
  st->wSecond = (WORD)(rem % 60);
  st->wMilliseconds = (WORD)(t % kTicks / 10000);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (!st || !ft || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int dim = kDays[st->wMonth - 1] + (st->wMonth == 2 && LeapYear(st->wYear) ? 1 : 0);
  if (st->wDay > dim) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kEpochDiff / 86400;
  int64_t secs = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
  *ft = FromTicks(secs * kTicks + (int64_t)st->wMilliseconds * 10000);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* in, LPFILETIME out) {
  if (!in || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t s, ns;
  win::detail::FileTimeToUnix(*in, s, ns);
  *out = FromTicks(Ticks(*in) + (int64_t)LocalOffset((time_t)s) * kTicks);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* in, LPFILETIME out) {
  if (!in || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t s, ns;
  win::detail::FileTimeToUnix(*in, s, ns);
  // The offset in force at that local time (first guess from the same instant in UTC).
  long off = LocalOffset((time_t)s);
  off = LocalOffset((time_t)(s - off));
  *out = FromTicks(Ticks(*in) - (int64_t)off * kTicks);
  return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* ft, LPWORD date, LPWORD time) {
  SYSTEMTIME st;
  if (!ft || !date || !time || !FileTimeToSystemTime(ft, &st) || st.wYear < 1980 || st.wYear > 2107) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *date = (WORD)(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
  *time = (WORD)((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
  return TRUE;
}

BOOL DosDateTimeToFileTime(WORD date, WORD time, LPFILETIME ft) {
  SYSTEMTIME st;
  memset(&st, 0, sizeof st);
  st.wYear = (WORD)(1980 + (date >> 9));
  st.wMonth = (WORD)((date >> 5) & 15);
  st.wDay = (WORD)(date & 31);
  st.wHour = (WORD)(time >> 11);
  st.wMinute = (WORD)((time >> 5) & 63);
  st.wSecond = (WORD)((time & 31) * 2);
  return SystemTimeToFileTime(&st, ft);
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t x = ((uint64_t)a->dwHighDateTime << 32) | a->dwLowDateTime;
  uint64_t y = ((uint64_t)b->dwHighDateTime << 32) | b->dwLowDateTime;
  return x < y ? -1 : x > y ? 1 : 0;
}

void GetSystemTimeAsFileTime(LPFILETIME ft) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  *ft = win::detail::UnixToFileTime(ts.tv_sec, ts.tv_nsec);
}

void GetSystemTime(LPSYSTEMTIME st) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  UnixToSystemTime(ts.tv_sec, ts.tv_nsec, st);
}

void GetLocalTime(LPSYSTEMTIME st) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  UnixToSystemTime(ts.tv_sec + LocalOffset(ts.tv_sec), ts.tv_nsec, st);
}

BOOL SetLocalTime(const SYSTEMTIME*) {
  SetLastError(ERROR_PRIVILEGE_NOT_HELD);
  return FALSE;
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi) {
  if (!tzi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  memset(tzi, 0, sizeof *tzi);
  tzset();
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  // Standard offset: the smaller of January's and July's (DST adds to it).
  struct tm jan = tm, jul = tm;
  jan.tm_mon = 0;
  jan.tm_mday = 1;
  jul.tm_mon = 6;
  jul.tm_mday = 1;
  jan.tm_isdst = jul.tm_isdst = -1;
  time_t tj = mktime(&jan), tl = mktime(&jul);
  long offJan = LocalOffset(tj), offJul = LocalOffset(tl);
  long stdOff = offJan < offJul ? offJan : offJul;
  long dstOff = offJan < offJul ? offJul : offJan;
  tzi->Bias = (LONG)(-stdOff / 60);
  tzi->StandardBias = 0;
  tzi->DaylightBias = (LONG)(-(dstOff - stdOff) / 60);
  auto setName = [](WCHAR* dst, const char* utf8) {
    std::u16string w = win::Utf8ToUtf16(utf8 ? utf8 : "");
    size_t n = w.size() < 31 ? w.size() : 31;
    memcpy(dst, w.data(), n * sizeof(WCHAR));
    dst[n] = 0;
  };
  if (stdOff == 9 * 3600 && dstOff == stdOff) {
    setName(tzi->StandardName, u8"東京 (標準時)");
    setName(tzi->DaylightName, u8"東京 (夏時間)");
  } else {
    setName(tzi->StandardName, tzname[0]);
    setName(tzi->DaylightName, tzname[1]);
  }
  if (dstOff == stdOff) return TIME_ZONE_ID_UNKNOWN;
  return tm.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* utc, LPSYSTEMTIME local) {
  FILETIME ft;
  if (!utc || !local || !SystemTimeToFileTime(utc, &ft)) return FALSE;
  if (!tz) {
    FILETIME lf;
    FileTimeToLocalFileTime(&ft, &lf);
    return FileTimeToSystemTime(&lf, local);
  }
  FILETIME lf = FromTicks(Ticks(ft) - (int64_t)tz->Bias * 60 * kTicks);
  return FileTimeToSystemTime(&lf, local);
}
