// Automation dates: COleDateTime and COleDateTimeSpan. A DATE is a count of
// days since 1899-12-30 00:00, the fraction being the time of day.
#pragma once

#include <afx.h>

typedef double DATE;

#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)
#define VAR_VALIDDATE ((DWORD)0x00000004)
#define VAR_FOURDIGITYEARS ((DWORD)0x00000040)
#endif
#ifndef LOCALE_NOUSEROVERRIDE
#define LOCALE_NOUSEROVERRIDE 0x80000000
#endif
#ifndef LANG_USER_DEFAULT
#define LANG_USER_DEFAULT ((LCID)0x0411)
#endif
#ifndef LOCALE_USER_DEFAULT
#define LOCALE_USER_DEFAULT ((LCID)0x0411)
#endif

class COleDateTimeSpan;

class COleDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

  static COleDateTime PASCAL GetCurrentTime();

  COleDateTime() : m_dt(0), m_status(valid) {}
  COleDateTime(const COleDateTime& dateSrc) = default;
  COleDateTime(DATE dtSrc) : m_dt(dtSrc), m_status(valid) {}
  COleDateTime(time_t timeSrc) { *this = timeSrc; }
  COleDateTime(const SYSTEMTIME& systimeSrc) { *this = systimeSrc; }
  COleDateTime(const FILETIME& filetimeSrc) { *this = filetimeSrc; }
  COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
  }
  COleDateTime(WORD wDosDate, WORD wDosTime);

  DATE m_dt;
  DateTimeStatus m_status;

  void SetStatus(DateTimeStatus status) { m_status = status; }
  DateTimeStatus GetStatus() const { return m_status; }

  BOOL GetAsSystemTime(SYSTEMTIME& sysTime) const;

  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  int GetDayOfYear() const;  // 1 = January 1st

  COleDateTime& operator=(const COleDateTime& dateSrc) = default;
  const COleDateTime& operator=(DATE dtSrc);
  const COleDateTime& operator=(const time_t& timeSrc);  // local time
  const COleDateTime& operator=(const SYSTEMTIME& systimeSrc);
  const COleDateTime& operator=(const FILETIME& filetimeSrc);  // UTC file time, shown as local

  BOOL operator==(const COleDateTime& date) const;
  BOOL operator!=(const COleDateTime& date) const;
  BOOL operator<(const COleDateTime& date) const;
  BOOL operator>(const COleDateTime& date) const;
  BOOL operator<=(const COleDateTime& date) const;
  BOOL operator>=(const COleDateTime& date) const;

  COleDateTime operator+(const COleDateTimeSpan& dateSpan) const;
  COleDateTime operator-(const COleDateTimeSpan& dateSpan) const;
  const COleDateTime& operator+=(const COleDateTimeSpan dateSpan);
  const COleDateTime& operator-=(const COleDateTimeSpan dateSpan);
  COleDateTimeSpan operator-(const COleDateTime& date) const;

  operator DATE() const { return m_dt; }

  // Each setter returns 0 on success; on failure the status becomes invalid.
  int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
  int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
  int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

  // Accepts "2004/04/01", "2004-04-01", "2004/4/1 13:05:00", "2004年4月1日",
  // "H16.4.1" (Japanese era), "13:05" and their combinations. FALSE and an
  // invalid status when the text is not a date.
  BOOL ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT);

  // Without a format: "2004/04/01 13:05:00" as a Japanese system shows it,
  // the time left out at midnight and the date left out on day zero;
  // VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY pick one part.
  // DWORD and UINT are one type here, so a value other than a combination of
  // VAR_TIMEVALUEONLY, VAR_DATEVALUEONLY, VAR_FOURDIGITYEARS and
  // LOCALE_NOUSEROVERRIDE is taken as the id of a format string resource.
  CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;
  CString Format(LPCTSTR lpszFormat) const;

 protected:
  BOOL GetTm(struct tm& t) const;
};

class COleDateTimeSpan {
 public:
  enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

  COleDateTimeSpan() : m_span(0), m_status(valid) {}
  COleDateTimeSpan(double dblSpanSrc) : m_span(dblSpanSrc), m_status(valid) {}
  COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) { SetDateTimeSpan(lDays, nHours, nMins, nSecs); }

  double m_span;
  DateTimeSpanStatus m_status;

  void SetStatus(DateTimeSpanStatus status) { m_status = status; }
  DateTimeSpanStatus GetStatus() const { return m_status; }

  double GetTotalDays() const { return m_span; }
  double GetTotalHours() const { return m_span * 24; }
  double GetTotalMinutes() const { return m_span * 24 * 60; }
  double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
  LONG GetDays() const;
  LONG GetHours() const;
  LONG GetMinutes() const;
  LONG GetSeconds() const;

  BOOL operator==(const COleDateTimeSpan& s) const { return m_status == s.m_status && m_span == s.m_span; }
  BOOL operator!=(const COleDateTimeSpan& s) const { return !(*this == s); }
  BOOL operator<(const COleDateTimeSpan& s) const { return m_span < s.m_span; }
  BOOL operator>(const COleDateTimeSpan& s) const { return m_span > s.m_span; }
  BOOL operator<=(const COleDateTimeSpan& s) const { return m_span <= s.m_span; }
  BOOL operator>=(const COleDateTimeSpan& s) const { return m_span >= s.m_span; }

  COleDateTimeSpan operator+(const COleDateTimeSpan& s) const;
  COleDateTimeSpan operator-(const COleDateTimeSpan& s) const;
  const COleDateTimeSpan& operator+=(const COleDateTimeSpan s) { *this = *this + s; return *this; }
  const COleDateTimeSpan& operator-=(const COleDateTimeSpan s) { *this = *this - s; return *this; }
  COleDateTimeSpan operator-() const { COleDateTimeSpan r(-m_span); r.m_status = m_status; return r; }

  operator double() const { return m_span; }

  void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

  // %D days, %H hours, %M minutes, %S seconds, %% percent.
  CString Format(LPCTSTR pFormat) const;
  CString Format(UINT nID) const;
};

CArchive& AFXAPI operator<<(CArchive& ar, COleDateTime dateSrc);
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& dateSrc);
CArchive& AFXAPI operator<<(CArchive& ar, COleDateTimeSpan dateSpanSrc);
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& dateSpanSrc);
