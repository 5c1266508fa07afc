// The item record and its value rules: testing a typed text, turning it into
// its stored form and a stored text back into its shown form.
#include "SiteFields.h"
#include "SiteFieldsLoad.h"
#include "SiteFieldsRes.h"

#include <afxwin.h>
#include <ctype.h>
#include <string.h>
#include <time.h>

#include "PathFunc.h"
#include "StrExt.h"

namespace {

// The ASCII set is spelled out, so the result does not depend on the locale and bytes of 0x80 and
// above never count as space.
bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

const char* SkipSpace(const char* p)
{
    while (*p && IsSpace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

void TrimLeading(CString& value)
{
    const char* p = value;
    const char* q = SkipSpace(p);
    // The new string is built from q before the assignment, because q points into value's own
    // buffer.
    if (q != p) value = CString(q);
}

// Holds the full year and a month from 1 to 12, unlike struct tm, which counts years from 1900 and
// months from 0.
struct LocalDate {
    int year, month, day;
};

// Today's local date, moved by addDays, which may be negative.
LocalDate Today(int addDays = 0)
{
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    if (addDays) {
        // The day may leave its month here: mktime carries it over, so January 31 plus 1 becomes
        // February 1. Setting tm_isdst to -1 lets mktime work out daylight saving for the new day.
        tmv.tm_mday += addDays;
        tmv.tm_isdst = -1;
        mktime(&tmv);
    }
    return LocalDate{tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday};
}

// The month must already be 1 to 12, since it indexes the table; convDateSave tests the month
// first and relies on || stopping there.
int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDays[month - 1];
}

// Years of the eras the date and year forms accept, by their letter: Showa,
// Heisei and Reiwa. The reign that began in 2019 is the one users write
// today ("R8.4.1"): refusing its letter would refuse every date typed in
// the era form now.
int EraOffset(int letter)
{
    // Each offset is the year before the era's first, so R8 gives 2018 + 8 = 2026. Only capitals
    // match, which is why callers pass the letter through toupper; -1 doubles as the test for "no
    // era letter".
    switch (letter) {
    case 'S': return 1925;
    case 'H': return 1988;
    case 'R': return 2018;
    default: return -1;
    }
}

}  // namespace

SITEFIELDSINFO::SITEFIELDSINFO(const CString& name, int typeAttr, int size, int rank, int line)
    : m_strName(name), m_strView(name), m_nTypeAttr(typeAttr), m_nSize(size), m_nLine(line), m_nRank(rank),
      m_nOptValue(-1)
{
}

SITEFIELDSINFO::SITEFIELDSINFO(const CString& name, const CString& view, int typeAttr, int size, int rank,
                               int line)
    : m_strName(name), m_strView(view), m_nTypeAttr(typeAttr), m_nSize(size), m_nLine(line), m_nRank(rank),
      m_nOptValue(-1)
{
}

SITEFIELDSINFO::SITEFIELDSINFO(const CString& name, int typeAttr, int size, int rank, const CString& info,
                               const char* opt1, const char* opt2, int line, int optValue)
    : SITEFIELDSINFO(name, name, typeAttr, size, rank, info, opt1, opt2, line, optValue)
{
}

// A null option is stored as an empty string, so the two cannot be told apart later.
SITEFIELDSINFO::SITEFIELDSINFO(const CString& name, const CString& view, int typeAttr, int size, int rank,
                               const CString& info, const char* opt1, const char* opt2, int line, int optValue)
    : m_strName(name), m_strView(view), m_strInfo(info), m_strOpt1(opt1 ? opt1 : ""), m_strOpt2(opt2 ? opt2 : ""),
      m_nTypeAttr(typeAttr), m_nSize(size), m_nLine(line), m_nRank(rank), m_nOptValue(optValue)
{
}

SITEFIELDSINFO::~SITEFIELDSINFO() {}

CString SITEFIELDSINFO::GetRankCode() const
{
    switch (m_nRank) {
    case 2: return CString("◎");
    case 1: return CString("○");
    case 0: return CString("△");
    default: return CString();
    }
}

// Counts the leading digits and dots, so "12.5" gives 4, and blank text gives 0. Spaces around the
// number are ignored; anything else left over gives -1.
int SITEFIELDSINFO::DigitLen(const char* text, char extra)
{
    const char* p = SkipSpace(text);
    int count = 0;
    while (IsDigit(static_cast<unsigned char>(*p)) || *p == '.') {
        ++count;
        ++p;
    }
    // With an extra character the scan goes on over digits, dots and that character, but what it
    // passes here is accepted without being counted: "12-3" with '-' gives 2.
    if (extra)
        while (IsDigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == extra) ++p;
    p = SkipSpace(p);
    return *p ? -1 : count;
}

// Reads a number of exactly `digits` digits (any number, at least one, for 0).
int SITEFIELDSINFO::ScanFmtNum(const char*& text, int digits, int& value)
{
    value = 0;
    int n = 0;
    while (IsDigit(static_cast<unsigned char>(text[n])) && (digits == 0 || n < digits)) {
        // Growth stops once the value has nine digits, which keeps it within an int; further
        // digits are still consumed but no longer change the value.
        if (value < 100000000) value = value * 10 + (text[n] - '0');
        ++n;
    }
    // The text pointer moves only on success. With a fixed width, surplus digits stay in the text
    // for the next pattern element or for ScanFmt's end test.
    if (n == 0 || (digits && n < digits)) return 0;
    text += n;
    return 1;
}

// Matches one character of the set that follows "[" or "{" in the pattern
// and moves the pattern past the closing bracket.
int SITEFIELDSINFO::ScanFmtSep(const char*& text, const char*& pattern, bool optional)
{
    // The set is a plain list of characters, so '-' in "-/." is a literal and no range. A missing
    // optional separator succeeds without moving the text.
    const char close = optional ? '}' : ']';
    const char* set = pattern;
    const char* end = strchr(set, close);
    if (!end) return 0;
    pattern = end + 1;
    if (*text && memchr(set, *text, static_cast<size_t>(end - set))) {
        ++text;
        return 1;
    }
    return optional ? 1 : 0;
}

// Matches text against a small pattern language: a digit reads a number of that many digits (0 for
// any length), '@' an era letter, [..] a required separator and {..} an optional one. Numbers and
// the capital era letter go to out in order; values beyond outCount are matched but dropped. A
// failed match may leave out partly written, and leading spaces are not skipped.
int SITEFIELDSINFO::ScanFmt(const char* text, const char* pattern, int* out, int outCount)
{
    int used = 0;
    const char* t = text;
    for (const char* p = pattern; *p;) {
        char c = *p++;
        if (c >= '0' && c <= '9') {
            int v;
            if (!ScanFmtNum(t, c - '0', v)) return 0;
            if (used < outCount) out[used++] = v;
        } else if (c == '@') {
            int letter = toupper(static_cast<unsigned char>(*t));
            if (EraOffset(letter) < 0) return 0;
            ++t;
            if (used < outCount) out[used++] = letter;
        } else if (c == '[' || c == '{') {
            if (!ScanFmtSep(t, p, c == '{')) return 0;
        } else {
            return 0;
        }
    }
    // The text must end here or go on with a space; whatever follows that space is ignored.
    return (*t == 0 || IsSpace(static_cast<unsigned char>(*t))) ? 1 : 0;
}

// Places a two-digit year in the hundred years from 50 before today's year to 49 after it. In 2026
// the pivot is 2076, so 75 becomes 2075 and 76 becomes 1976.
int SITEFIELDSINFO::convYearExpd(int yy)
{
    int y = Today().year + 50;
    int century = y - y % 100;
    return yy < y % 100 ? century + yy : century + yy - 100;
}

// Chooses the year that brings the month closest to today: in March, months 10 to 12 belong to
// last year; in October, months 1 to 3 belong to next year.
int SITEFIELDSINFO::convYearExpdMonth(int month)
{
    LocalDate d = Today();
    if (d.month <= 6) return month > d.month + 6 ? d.year - 1 : d.year;
    return month < d.month - 6 ? d.year + 1 : d.year;
}

// Tries the accepted forms in turn and writes value as YYYYMMDD only when one fits and the day
// exists; on failure value is left as it was. A form that fits but names no real day is refused
// without trying the later ones.
int SITEFIELDSINFO::convDateSave(CString& value)
{
    CString work = CStrExt::StrMbcToMbb(value);
    const char* s = work;
    int v[4] = {0, 0, 0, 0};
    int year = 0, month = 0, day = 0;
    LocalDate today = Today();
    // Unseparated digits are told apart by exact length: "240401" fails "422", as 2404 and 01
    // leave nothing for the day, and is then read by "222" as year 24, month 4, day 1.
    if (ScanFmt(s, "422", v, 4)) {
        year = v[0], month = v[1], day = v[2];
    } else if (ScanFmt(s, "222", v, 4)) {
        year = convYearExpd(v[0]), month = v[1], day = v[2];
    } else if (ScanFmt(s, "0[-/.]0[-/.]0", v, 4)) {
        year = v[0] < 100 ? convYearExpd(v[0]) : v[0], month = v[1], day = v[2];
    } else if (ScanFmt(s, "@{.}0[-/.]0[-/.]0", v, 4) || ScanFmt(s, "@{.}222", v, 4)) {
        year = EraOffset(v[0]) + v[1], month = v[2], day = v[3];
    } else if (ScanFmt(s, "0{-/.}0", v, 4) || ScanFmt(s, "22", v, 4)) {
        // "4/1" fits the first pattern. "0401" does not, because its first number takes all four
        // digits, so "22" reads it as April 1.
        year = today.year, month = v[0], day = v[1];
    } else if (ScanFmt(s, "2", v, 4)) {
        year = today.year, month = today.month, day = v[0];
    } else if (ScanFmt(s, "1", v, 4)) {
        // A single 0 stands for today.
        year = today.year, month = today.month, day = v[0] ? v[0] : today.day;
    } else if (*s == '+' || *s == '-') {
        // A signed number counts days from today, so "+3" is three days ahead.
        LocalDate d = Today(atoi(s));
        year = d.year, month = d.month, day = d.day;
    } else {
        return 0;
    }
    // Only days that exist are taken: 2/30 or 4/31 are refused, since a
    // stored date that names no day would reach the owner's delivery files.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0;
    value.Format("%04d%02d%02d", year, month, day);
    return 1;
}

// Accepts only the stored eight digits and does not test the month or day again. Any other text is
// emptied, whereas convYearDisp leaves its value alone on failure.
int SITEFIELDSINFO::convDateDisp(CString& value)
{
    int v[3];
    if (!ScanFmt(value, "422", v, 3)) {
        value.Empty();
        return 0;
    }
    value.Format("%04d-%02d-%02d", v[0], v[1], v[2]);
    return 1;
}

// Takes four digits, two digits or an era year and stores four digits: "H31" becomes 1988 + 31 =
// 2019.
int SITEFIELDSINFO::convYearSave(CString& value)
{
    CString work = CStrExt::StrMbcToMbb(value);
    int v[2];
    int year;
    if (ScanFmt(work, "4", v, 2))
        year = v[0];
    else if (ScanFmt(work, "2", v, 2))
        year = convYearExpd(v[0]);
    else if (ScanFmt(work, "@{.}0", v, 2))
        year = EraOffset(v[0]) + v[1];
    else
        return 0;
    value.Format("%04d", year);
    return 1;
}

int SITEFIELDSINFO::convYearDisp(CString& value)
{
    int v[1];
    if (!ScanFmt(value, "4", v, 1)) return 0;
    value.Format("%04d", v[0]);
    return 1;
}

// Runs the real conversion on a copy, so the caller's text stays unchanged and the calendar rules
// are the same as on saving.
int SITEFIELDSINFO::checkDateFormat(const char* text)
{
    CString copy(text);
    return convDateSave(copy);
}

int SITEFIELDSINFO::checkYearFormat(const char* text)
{
    const char* p = SkipSpace(text);
    if (EraOffset(toupper(static_cast<unsigned char>(*p))) >= 0) {
        int n = DigitLen(p + 1);
        return n >= 0 && n <= 2;
    }
    int n = DigitLen(p);
    return n == 4 || n == 2;
}

// Tests a text without changing it or showing a message. Lengths are in bytes, so a double-byte
// character takes two of m_nSize; null text fails.
int SITEFIELDSINFO::CheckValue(const char* text) const
{
    if (!text) return 0;
    switch (Type()) {
    case SFT_TEXT:
        return static_cast<int>(strlen(text)) <= m_nSize;
    case SFT_NUMBER: {
        int n = DigitLen(SkipSpace(text));
        return n >= 0 && n <= m_nSize;
    }
    case SFT_CODE: {
        const char* p = SkipSpace(text);
        for (const char* q = p; *q; ++q)
            if (!isalnum(static_cast<unsigned char>(*q)) || static_cast<unsigned char>(*q) >= 0x80) return 0;
        return static_cast<int>(strlen(p)) <= m_nSize;
    }
    case SFT_DATE:
        return checkDateFormat(text);
    case SFT_YEAR:
        return checkYearFormat(text);
    case SFT_SIGNED: {
        int n = DigitLen(SkipSpace(text), '-');
        return n >= 0 && n <= m_nSize;
    }
    default:
        return 0;
    }
}

// Always returns 0, so ConvValue can return it directly. A quiet call keeps the refused text;
// otherwise the user is told and the value is emptied. An empty date fails without a message.
int SITEFIELDSINFO::convDateFailed(CString& value, int quiet) const
{
    if (!value.IsEmpty() && !quiet) {
        CString fmt, msg;
        fmt.LoadString(IDS_SF_BADDATE);
        msg.Format(fmt, static_cast<LPCTSTR>(m_strView));
        AfxMessageBox(msg);
        value.Empty();
    }
    return 0;
}

// Cuts a value that is longer than the item allows, on a character boundary;
// limit becomes the length of the cut. Returns -1 when nothing was cut.
int SITEFIELDSINFO::convTooLong(CString& value, int save, int quiet, int& limit) const
{
    if (value.GetLength() <= limit) return -1;
    if (!quiet) {
        CString fmt, msg;
        fmt.LoadString(IDS_SF_TOOLONG);
        // The limit is in bytes; for text the message gives it in double-byte characters, so 40 is
        // shown as 20.
        msg.Format(fmt, static_cast<LPCTSTR>(m_strView), Type() == SFT_TEXT ? limit / 2 : limit);
        AfxMessageBox(msg);
    }
    // The caller goes on with this shortened limit, so a fixed-length item is not refused for the
    // byte lost at a split character.
    limit = sfload::CharBoundary(value, limit);
    value = value.Left(limit);
    return ConvValue(value, save, 0, 0);
}

// Fills a shorter value with zeros on the left; -1 when nothing was added.
int SITEFIELDSINFO::convZeroFill(CString& value, int save, int limit) const
{
    int len = value.GetLength();
    if (value.IsEmpty() || len >= limit) return -1;
    // The zeros go between the sign and the digits: "-5" with limit 4 becomes "-005".
    if (Type() == SFT_SIGNED && value[0] == '-') {
        CString rest(SkipSpace(static_cast<LPCTSTR>(value) + 1));
        int zeros = limit - len;
        if (zeros <= 0) return -1;
        value = CString('-') + CString('0', zeros) + rest;
    } else {
        // An unsigned value in a signed item keeps one place free for the sign: "5" with limit 4
        // becomes "005".
        int zeros = Type() == SFT_SIGNED ? limit - len - 1 : limit - len;
        // This also ends the recursion through ConvValue: "005" is still shorter than 4, but no
        // zeros remain to be added.
        if (zeros <= 0) return -1;
        value = CString('0', zeros) + value;
    }
    return ConvValue(value, save, 0, 0);
}

// These rules hang on the exact item names; an item with another name passes.
int SITEFIELDSINFO::convNameRules(const CString& value, int checkList) const
{
    if (m_strName == "写真-大分類") {
        static const char* const kMajor[] = {"工事", "測量", "調査", "地質", "広報", "設計", "その他"};
        for (const char* m : kMajor)
            if (value == m) return 1;
        return 0;
    }
    if (m_strName == "写真区分" && checkList) {
        for (INT_PTR i = 0; i < aryPhotoSelect.GetSize(); ++i)
            if (aryPhotoSelect[i] == value) return 1;
        return 0;
    }
    if (m_strName == "代表写真") return value.IsEmpty() || value == "1";
    // Empty stands for "0", as the delivery writes it.
    if (m_strName == "提出頻度写真") return value.IsEmpty() || value == "0" || value == "1";
    if (m_strName == "測地系") return value.IsEmpty() || value == "00" || value == "01";
    return 1;
}

// Converts value in place, to the stored form when save is set and otherwise to the shown form,
// and returns 1 when it is acceptable. The type's own rule runs first, then cutting, fixed length,
// zero fill, file name characters and the name rules. Dates return early and skip those later
// steps.
int SITEFIELDSINFO::ConvValue(CString& value, int save, int quiet, int checkList) const
{
    // A read-only item refuses saving and shows its text unchanged.
    if (m_nTypeAttr & SFA_READONLY) return save ? 0 : 1;
    if (save && !CStrExt::ConvStdString(value)) return 0;

    int result = 0;
    switch (Type()) {
    case SFT_TEXT:
        // Items with SFA_ZENKAKU skip this conversion; the next test refuses them instead of
        // altering the text.
        if (save && !(m_nTypeAttr & SFA_ZENKAKU)) value = CStrExt::StrMbcToMbbAlnum(value);
        if ((m_nTypeAttr & SFA_ZENKAKU) && CStrExt::IsIncludeHankaku(value)) return 0;
        result = value.GetLength() <= m_nSize;
        break;
    case SFT_NUMBER:
    case SFT_SIGNED: {
        if (save) value = CStrExt::StrMbcToMbb(value);
        TrimLeading(value);
        // Only signed items pass '-', so "-5" fails for a plain number.
        int n = DigitLen(value, Type() == SFT_SIGNED ? '-' : 0);
        result = n >= 0 && n <= m_nSize;
        break;
    }
    case SFT_CODE: {
        if (save) value = CStrExt::StrMbcToMbb(value);
        TrimLeading(value);
        for (const char* p = value; *p; ++p)
            if (static_cast<unsigned char>(*p) >= 0x80) return 0;
        result = value.GetLength() <= m_nSize;
        break;
    }
    case SFT_DATE:
        if (!save) return convDateDisp(value);
        return convDateSave(value) ? 1 : convDateFailed(value, quiet);
    case SFT_YEAR:
        if (!save) return convYearDisp(value);
        result = convYearSave(value);
        break;
    case SFT_FREE:
        // The content is free, but the length limit below still applies.
        result = 1;
        break;
    default:
        return 0;
    }

    int limit = m_nSize;
    int cut = convTooLong(value, save, quiet, limit);
    // The outcome for the cut text replaces the earlier one: "ABCDEF" in a text item of size 4
    // first fails on length, then passes as "ABCD".
    if (cut >= 0) result = cut;
    // This precedes the zero fill, so filling cannot make up a missing length.
    if ((m_nTypeAttr & SFA_FIXLEN) && value.GetLength() < limit) return 0;
    if (m_nTypeAttr & SFA_ZEROFILL) {
        int filled = convZeroFill(value, save, limit);
        if (filled >= 0) result = filled;
    }
    if ((m_nTypeAttr & SFA_FILENAME) && !value.IsEmpty() && !IsVaidFileName(value)) {
        if (quiet) return 0;
        CString msg;
        msg.Format("%sには以下の文字は使えません。\n%s", static_cast<LPCTSTR>(m_strView), "\\ / : , ; * ? \" < > |");
        AfxMessageBox(msg, MB_OK | MB_ICONERROR);
        value.Empty();
    }
    // The name rules see the final text. The nested calls made after cutting or filling pass
    // checkList as 0, so the photo list is checked here, by the outer call.
    if (result == 1 && !convNameRules(value, checkList)) result = 0;
    return result;
}

// Returns just the ASCII digits, so "-1.5" gives "15"; null gives an empty string.
CString KeepDigits(const char* text)
{
    CString out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        // A double-byte character is skipped whole, full-width digits included. A lead byte at the
        // very end is stepped over alone, which keeps p from running past the terminator.
        if (IsSjisLead(*p) && p[1]) {
            p += 2;
            continue;
        }
        if (IsDigit(*p)) out += static_cast<char>(*p);
        ++p;
    }
    return out;
}
