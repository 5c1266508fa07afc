/*
 * Turns a job schedule, held as numeric codes in the freq_ and active_ fields, into a Japanese
 * sentence and into the next moment it is due. GetText and NextRun read the same fields
 * independently, so a new freq_type needs a branch in both and in DayMatches. NextRun walks day by
 * day from the later of the given moment and the start date, asks DayMatches about each day and
 * builds clock times with At. Dates travel as yyyymmdd integers, times as hhmmss integers, and
 * differences between dates are taken on day numbers.
 */
#include "JobSchedule.h"

#include <algorithm>

namespace {

const char* const kDays[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};

int Today()
{
    // Local calendar date packed into one integer: tm_year 124, tm_mon 2 and tm_mday 5 give
    // 20240305. Packed dates compare in calendar order, but must not be subtracted to count days.
    time_t t = time(nullptr);
    struct tm tm;
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

time_t At(int yyyymmdd, int hhmmss)
{
    struct tm tm = {};
    tm.tm_year = yyyymmdd / 10000 - 1900;
    tm.tm_mon = yyyymmdd / 100 % 100 - 1;
    tm.tm_mday = yyyymmdd % 100;
    tm.tm_hour = hhmmss / 10000;
    tm.tm_min = hhmmss / 100 % 100;
    tm.tm_sec = hhmmss % 100;
    // -1 makes mktime decide whether daylight saving applies on that date; the 0 left by the
    // initialiser would claim standard time and shift summer runs by an hour where it is used.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

struct Day {
    int y, m, d;
    int Value() const { return y * 10000 + m * 100 + d; }
};

Day FromValue(int v) { return {v / 10000, v / 100 % 100, v % 100}; }

// The month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(int y, int m)
{
    static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : n[m - 1];
}

// Days since 1970-01-01 (civil calendar).
long DayNumber(const Day& d)
{
    // January and February count as the end of the previous year, which puts the leap day last, so
    // that the month formula below needs no leap case. Traced for 2024-03-01: era 5, yoe 24, doy
    // 0, doe 8766, result 19783.
    int y = d.y - (d.m <= 2);
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (d.m + (d.m > 2 ? -3 : 9)) + 2) / 5 + d.d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Day FromDayNumber(long z)
{
    z += 719468;
    // Rounds down for days before the epoch too, where plain division would round towards zero and
    // pick the wrong 400-year era.
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    int d = (int)(doy - (153 * mp + 2) / 5 + 1);
    int m = (int)(mp < 10 ? mp + 3 : mp - 9);
    return {(int)(y + (m <= 2)), m, d};
}

// The remainder can be as low as -6 for early dates; adding 11 keeps it positive and also sets the
// origin: day 0 was a Thursday, and 11 % 7 is 4.
int Weekday(const Day& d) { return (int)((DayNumber(d) % 7 + 11) % 7); }   // 0 Sunday

// Whether a day matches the schedule's day rule, counted from the start.
bool DayMatches(const CJobSchedule& s, const Day& day, const Day& start)
{
    long diff = DayNumber(day) - DayNumber(start);
    if (diff < 0) return false;
    // A factor of zero or less counts as 1, which also keeps the remainders below from dividing by
    // zero.
    int every = s.freq_recurrence_factor > 0 ? s.freq_recurrence_factor : 1;
    switch (s.freq_type) {
    case 4:
        // With an interval of 3 and a start on the 1st, the 1st, 4th and 7th match.
        return diff % (s.freq_interval > 0 ? s.freq_interval : 1) == 0;
    case 8: {
        // The interval is a bit mask with Sunday as bit 0, so 62 means Monday to Friday. A mask of
        // 0 matches no day.
        if (!(s.freq_interval & (1 << Weekday(day)))) return false;
        // Weeks counted from the week (Sunday first) of the start date.
        long startWeek = (DayNumber(start) - Weekday(start)), week = (DayNumber(day) - Weekday(day));
        // Both values are Sundays, so the difference is a whole number of weeks. With a factor of
        // 2 and a start on a Wednesday, the following Monday is in week 1 and fails, the Monday
        // after it is in week 2 and matches.
        return ((week - startWeek) / 7) % every == 0;
    }
    case 16:
    case 32: {
        int months = (day.y - start.y) * 12 + (day.m - start.m);
        if (months % every != 0) return false;
        // The day is compared as it is, not moved to the month's end: 31 skips the months that
        // have 30 days or fewer.
        if (s.freq_type == 16) return day.d == s.freq_interval;
        // Relative: the n-th (or last) day of the kind in the month.
        auto isKind = [&](const Day& x) {
            int w = Weekday(x);
            if (s.freq_interval >= 1 && s.freq_interval <= 7) return w == s.freq_interval - 1;
            if (s.freq_interval == 8) return true;
            if (s.freq_interval == 9) return w >= 1 && w <= 5;
            if (s.freq_interval == 10) return w == 0 || w == 6;
            return false;
        };
        if (!isKind(day)) return false;
        int ordinal = 0, last = 0;
        // Counts the days of this kind up to and including the day asked about, so ordinal is its
        // rank within the month.
        for (int d = 1; d <= DaysInMonth(day.y, day.m); ++d)
            if (isKind({day.y, day.m, d})) {
                ++ordinal;
                last = d;
                if (d == day.d) break;
            }
        if (s.freq_relative_interval == 16) {
            // The value 16 asks for the last one: the first hit counting back from the month's end
            // decides.
            for (int d = DaysInMonth(day.y, day.m); d >= 1; --d)
                if (isKind({day.y, day.m, d})) return d == day.d;
            return false;
        }
        // Maps the codes 1, 2, 4 and 8 to first, second, third and fourth. Codes between them map
        // to 0, which matches nothing. With code 4 and interval 2 the third Monday matches.
        static const int kOrdinal[] = {0, 1, 2, 0, 3, 0, 0, 0, 4};
        int want = s.freq_relative_interval >= 1 && s.freq_relative_interval <= 8 ? kOrdinal[s.freq_relative_interval] : 0;
        (void)last;
        return want != 0 && ordinal == want;
    }
    }
    return false;
}

}  // namespace

CString ScheduleTimeText(int hhmmss)
{
    // Twelve-hour clock: 0 is shown as 午前 12:00:00, 93000 as 午前 09:30:00, 120000 as 午後 12:00:00
    // and 130000 as 午後 01:00:00.
    int h = hhmmss / 10000, m = hhmmss / 100 % 100, s = hhmmss % 100;
    CString text;
    if (h == 0)
        text.Format("%s %02d:%02d:%02d", "午前", 12, m, s);
    else
        text.Format("%s %02d:%02d:%02d", h <= 11 ? "午前" : "午後", h <= 12 ? h : h - 12, m, s);
    return text;
}

void CJobSchedule::SetDefaults()
{
    // The defaults mean each Sunday at midnight, once in the day. A start date of 0 stands for the
    // current day when the schedule is read, and the end date is far enough away to act as none.
    freq_type = 8;
    freq_interval = 1;
    freq_subday_type = 1;
    freq_subday_interval = 1;
    freq_relative_interval = 1;
    freq_recurrence_factor = 1;
    active_start_date = 0;
    active_end_date = 99991231;
    active_start_time = 0;
    active_end_time = 235959;
}

CString CJobSchedule::GetText()
{
    CString first;
    switch (freq_type) {
    case 1: {
        int date = active_start_date ? active_start_date : Today();
        first.Format("%02d/%02d/%02d", date / 10000, date / 100 % 100, date % 100);
        break;
    }
    case 4:
        first.Format("%d日ごと", freq_interval);
        break;
    case 8: {
        CString list;
        for (int i = 0; i < 7; ++i)
            if (freq_interval & (1 << i)) list += CString(kDays[i]) + ",";
        // Takes off the comma after the last day; an empty mask leaves nothing to cut.
        if (!list.IsEmpty()) list = list.Left(list.GetLength() - 1);
        first.Format("%d週ごと(%s)", freq_recurrence_factor, (LPCTSTR)list);
        break;
    }
    case 16:
        first.Format("%d月ごとの%d日", freq_recurrence_factor, freq_interval);
        break;
    case 32: {
        const char* ordinal = freq_relative_interval == 1   ? "第１"
                              : freq_relative_interval == 2 ? "第２"
                              : freq_relative_interval == 4 ? "第３"
                              : freq_relative_interval == 8 ? "第４"
                              : freq_relative_interval == 16 ? "最終"
                                                             : "";
        const char* day = freq_interval >= 1 && freq_interval <= 7 ? kDays[freq_interval - 1]
                          : freq_interval == 8                     ? "日"
                          : freq_interval == 9                     ? "平日"
                          : freq_interval == 10                    ? "週末"
                                                                   : "";
        first.Format("%d月ごとの%s%s", freq_recurrence_factor, ordinal, day);
        break;
    }
    }
    // A one-time schedule shows a single time whatever its subday type holds, which is also how
    // NextRun treats it.
    if (freq_type == 1 || freq_subday_type == 1) {
        text = first + " " + ScheduleTimeText(active_start_time);
    } else {
        CString part;
        part.Format("%d%s間隔(%sと%sの間)", freq_subday_interval, freq_subday_type == 8 ? "時間" : "分",
                    (LPCTSTR)ScheduleTimeText(active_start_time), (LPCTSTR)ScheduleTimeText(active_end_time));
        text = first + " " + part;
    }
    return text;
}

time_t CJobSchedule::NextRun(time_t after, int today) const
{
    // Without a start date, intervals are counted from the day the caller passes in. The result is
    // 0 when no run is left.
    int startDate = active_start_date ? active_start_date : today;
    if (freq_type == 1) {
        time_t at = At(startDate, active_start_time);
        return at > after ? at : 0;
    }
    if (freq_type != 4 && freq_type != 8 && freq_type != 16 && freq_type != 32) return 0;
    Day start = FromValue(startDate);
    struct tm tm;
    localtime_r(&after, &tm);
    Day from = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    // The day of the given moment is searched too, as a later time on it may still be due. Days
    // before the start are skipped at once.
    long first = std::max(DayNumber(from), DayNumber(start));
    // Eight years cover every rule (a last weekday every 99 months included).
    for (long n = first; n < first + 366 * 9; ++n) {
        Day day = FromDayNumber(n);
        if (day.Value() > active_end_date) return 0;
        if (!DayMatches(*this, day, start)) continue;
        if (freq_subday_type == 1) {
            time_t at = At(day.Value(), active_start_time);
            // Strictly later, so passing the time of the last run gives the next one and not the
            // same again.
            if (at > after) return at;
            continue;
        }
        int step = (freq_subday_interval > 0 ? freq_subday_interval : 1) * (freq_subday_type == 8 ? 3600 : 60);
        // Seconds since midnight, because hhmmss values cannot be stepped: 93000 becomes 34200.
        int begin = active_start_time / 10000 * 3600 + active_start_time / 100 % 100 * 60 + active_start_time % 100;
        int end = active_end_time / 10000 * 3600 + active_end_time / 100 % 100 * 60 + active_end_time % 100;
        // Both ends are included: 90000 to 170000 every 2 hours gives 9, 11, 13, 15 and 17
        // o'clock. An end before the beginning gives no run on that day.
        for (int sec = begin; sec <= end; sec += step) {
            // Goes back to a clock time and through At instead of adding seconds to midnight, so
            // that the hour stays right on a day when daylight saving changes.
            time_t at = At(day.Value(), sec / 3600 * 10000 + sec / 60 % 60 * 100 + sec % 60);
            if (at > after) return at;
        }
    }
    return 0;
}
