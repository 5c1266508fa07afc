// CTime and COleDateTime: conversions, Japanese formatting, parsing and
// arithmetic. Local time is fixed to Japan for these tests.
#include <afxdisp.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// In the TZ notation the sign is reversed, so JST-9 is nine hours ahead of UTC. tzset makes the C
// library read the new value, which then holds for the whole process.
void UseJapanTime() {
  setenv("TZ", "JST-9", 1);
  tzset();
}

}  // namespace

TEST(Time, ConversionsAndFields) {
  UseJapanTime();
  CTime t(2004, 4, 1, 13, 5, 9);
  EXPECT_EQ(1080792309, t.GetTime());  // 2004-04-01 04:05:09 UTC
  EXPECT_EQ(2004, t.GetYear());
  EXPECT_EQ(13, t.GetHour());
  EXPECT_EQ(5, t.GetDayOfWeek());  // Thursday, Sunday = 1

  SYSTEMTIME st;
  ASSERT_TRUE(t.GetAsSystemTime(st));
  EXPECT_EQ(4, st.wMonth);
  // SYSTEMTIME counts Sunday as 0, GetDayOfWeek as 1, so the same Thursday is 4 here and 5 above.
  EXPECT_EQ(4, st.wDayOfWeek);
  EXPECT_EQ(t, CTime(st));

  FILETIME ft;  // 2004-04-01 04:05:09 UTC in 100 ns since 1601
  ULONGLONG v = (ULONGLONG)1080792309 * 10000000ULL + 116444736000000000ULL;
  ft.dwLowDateTime = (DWORD)v;
  ft.dwHighDateTime = (DWORD)(v >> 32);
  EXPECT_EQ(t, CTime(ft));

  CTime later = t + CTimeSpan(1, 2, 3, 4);
  CTimeSpan span = later - t;
  // 86400 + 7200 + 180 + 4 seconds. GetDays gives whole days, and GetHours the hours left over, 2
  // and not 26.
  EXPECT_EQ(93784, span.GetTotalSeconds());
  EXPECT_EQ(1, span.GetDays());
  EXPECT_EQ(2, span.GetHours());
  EXPECT_STREQ("1日 02:03:04 100%", span.Format("%D日 %H:%M:%S 100%%"));
  EXPECT_TRUE(later > t);
}

TEST(Time, FormatWithJapaneseNames) {
  UseJapanTime();
  CTime t(2004, 4, 1, 13, 5, 9);
  // "#" drops zero padding or picks the long date form. Day 092 is 31 + 29 + 31 + 1, as 2004 is a
  // leap year.
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%Y/%m/%d %H:%M:%S", "2004/04/01 13:05:09"},
      {"%y/%m/%d %p %I:%M", "04/04/01 午後 01:05"},
      {" %p%I:%M", " 午後01:05"},
      {"%a %A", "木 木曜日"},
      {"%b %B", "4月 4月"},
      {"%x %X", "2004/04/01 13:05:09"},
      {"%c", "2004/04/01 13:05:09"},
      {"%#x", "2004年4月1日"},
      {"%j %#d %w", "092 1 4"},
      {"表%%", "表%"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.expected, t.Format(c.format)) << c.format;
  // 13:05 in Japan is 04:05 UTC.
  EXPECT_STREQ("04:05", t.FormatGmt("%H:%M"));
  EXPECT_STREQ("午前", CTime(2004, 4, 1, 0, 0, 0).Format("%p"));
}

// The whole part of m_dt counts days from 1899-12-30 and the fraction is the time of day, so 18:00
// adds 0.75. Below zero the fraction still runs forwards: -1.25 is day -1 at 06:00, not 18:00 on
// the day before.
TEST(OleDateTime, DaysSince1899) {
  struct Case {
    int y, m, d, h, mi, s;
    double dt;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},  {1900, 1, 1, 0, 0, 0, 2.0},       {2004, 4, 1, 0, 0, 0, 38078.0},
      {2004, 4, 1, 18, 0, 0, 38078.75}, {1899, 12, 29, 6, 0, 0, -1.25}, {100, 1, 1, 0, 0, 0, -657434.0},
      {9999, 12, 31, 0, 0, 0, 2958465.0},
  };
  for (const Case& c : cases) {
    COleDateTime d(c.y, c.m, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(COleDateTime::valid, d.GetStatus());
    EXPECT_DOUBLE_EQ(c.dt, d.m_dt) << c.y << "-" << c.m << "-" << c.d;
    // Going back from the number checks that the fraction is read with the same rule, also for the
    // negative row.
    COleDateTime back(c.dt);
    EXPECT_EQ(c.y, back.GetYear());
    EXPECT_EQ(c.d, back.GetDay());
    EXPECT_EQ(c.h, back.GetHour());
  }
  EXPECT_EQ(5, COleDateTime(2004, 4, 1, 0, 0, 0).GetDayOfWeek());
  EXPECT_EQ(92, COleDateTime(2004, 4, 1, 0, 0, 0).GetDayOfYear());

  COleDateTime bad;
  // The setters return 1 when they refuse a value; February 2004 has 29 days. The refusal also
  // marks the object invalid, and the getters then return -1.
  EXPECT_EQ(1, bad.SetDate(2004, 2, 30));
  EXPECT_EQ(COleDateTime::invalid, bad.GetStatus());
  EXPECT_EQ(-1, bad.GetYear());
  EXPECT_EQ(1, bad.SetDateTime(2004, 1, 1, 24, 0, 0));
  // Years below 100 are refused, not taken as 19xx or 20xx.
  EXPECT_EQ(1, bad.SetDate(99, 1, 1));
}

// A text with only a time lands on day zero, 1899/12/30. Heisei years count from 1989 as year 1,
// so H16 is 1988 + 16 = 2004. Impossible dates, hours over 23 and trailing characters refuse the
// whole text.
TEST(OleDateTime, ParseCommonJapaneseForms) {
  struct Case {
    const char* text;
    DWORD flags;
    const char* expected;  // Format("%Y/%m/%d %H:%M:%S"), or null when refused
  } cases[] = {
      {"2004/04/01", 0, "2004/04/01 00:00:00"},
      {"2004-4-1", 0, "2004/04/01 00:00:00"},
      {"2004/4/1 13:05:09", 0, "2004/04/01 13:05:09"},
      {"  2004/04/01 9:05 ", 0, "2004/04/01 09:05:00"},
      {"2004年4月1日", 0, "2004/04/01 00:00:00"},
      {"H16.4.1", 0, "2004/04/01 00:00:00"},
      {"平成16年4月1日", 0, "2004/04/01 00:00:00"},
      {"04/01/2004", 0, "2004/04/01 00:00:00"},
      {"13:05", 0, "1899/12/30 13:05:00"},
      {"午後1:05", 0, "1899/12/30 13:05:00"},
      {"2004/04/01 13:05:09", VAR_DATEVALUEONLY, "2004/04/01 00:00:00"},
      {"2004/04/01 13:05:09", VAR_TIMEVALUEONLY, "1899/12/30 13:05:09"},
      {"2004/02/30", 0, nullptr},
      {"2004/04/01 25:00", 0, nullptr},
      {"abc", 0, nullptr},
      {"", 0, nullptr},
      {"2004/04/01x", 0, nullptr},
  };
  for (const Case& c : cases) {
    COleDateTime d;
    BOOL ok = d.ParseDateTime(c.text, c.flags);
    if (c.expected == nullptr) {
      EXPECT_FALSE(ok) << c.text;
      // Besides returning FALSE, a refused text must leave the object marked invalid.
      EXPECT_EQ(COleDateTime::invalid, d.GetStatus()) << c.text;
    } else {
      EXPECT_TRUE(ok) << c.text;
      EXPECT_STREQ(c.expected, d.Format("%Y/%m/%d %H:%M:%S")) << c.text;
    }
  }
}

TEST(OleDateTime, DefaultFormatAndArithmetic) {
  // With no flags, midnight drops the time part and day zero drops the date part. The hour has no
  // leading zero.
  EXPECT_STREQ("2004/04/01 9:05:00", COleDateTime(2004, 4, 1, 9, 5, 0).Format());
  EXPECT_STREQ("2004/04/01", COleDateTime(2004, 4, 1, 0, 0, 0).Format());
  EXPECT_STREQ("13:05:00", COleDateTime(1899, 12, 30, 13, 5, 0).Format());
  EXPECT_STREQ("2004/04/01", COleDateTime(2004, 4, 1, 9, 5, 0).Format(VAR_DATEVALUEONLY));
  EXPECT_STREQ("9:05:00", COleDateTime(2004, 4, 1, 9, 5, 0).Format(VAR_TIMEVALUEONLY));
  COleDateTime nullDate;
  nullDate.SetStatus(COleDateTime::null);
  EXPECT_STREQ("", nullDate.Format());

  // Across day zero, where negative dates run their time forwards.
  COleDateTime before(1899, 12, 29, 18, 0, 0);
  // before is stored as -1.75. Adding 0.5 to that number directly would give -1.25, which is 06:00
  // on the 29th, so the sum has to be made on a continuous scale.
  COleDateTime after = before + COleDateTimeSpan(0, 12, 0, 0);
  EXPECT_STREQ("1899/12/30 06:00:00", after.Format("%Y/%m/%d %H:%M:%S"));
  EXPECT_TRUE(before < after);
  // 06:00 is stored as -1.25 and 18:00 as -1.75, so comparing the raw numbers would reverse the
  // order.
  EXPECT_TRUE(COleDateTime(1899, 12, 29, 6, 0, 0) < before);
  COleDateTimeSpan diff = after - before;
  EXPECT_EQ(12, diff.GetHours());
  EXPECT_EQ(0, diff.GetDays());

  COleDateTimeSpan span(3, 4, 5, 6);
  EXPECT_EQ(3, span.GetDays());
  EXPECT_EQ(6, span.GetSeconds());
  EXPECT_STREQ("3 04:05:06", span.Format("%D %H:%M:%S"));
  EXPECT_STREQ("2004/04/04", (COleDateTime(2004, 4, 1, 0, 0, 0) + span).Format(VAR_DATEVALUEONLY));

  UseJapanTime();
  // The cast selects the time_t constructor over the one taking a day number.
  COleDateTime fromTime((time_t)1080792309);
  EXPECT_STREQ("2004/04/01 13:05:09", fromTime.Format());
}
