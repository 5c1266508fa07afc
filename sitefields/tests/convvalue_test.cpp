// Value rules of an item: typed texts to stored form, stored texts to shown
// form, the messages, and the rules bound to item names.
#include "SiteFields.h"

#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <time.h>

namespace {

// The using-declaration makes DigitLen public in this struct, so that the tests can call it
// directly.
struct Probe : SITEFIELDSINFO {
    using SITEFIELDSINFO::SITEFIELDSINFO;
    using SITEFIELDSINFO::DigitLen;
};

CString Ymd(int addDays = 0)
{
    time_t t = time(nullptr);
    struct tm tmv;
    localtime_r(&t, &tmv);
    // mktime brings an out-of-range day into the right month: day 31 of January plus 1 becomes 1
    // February, and day 0 of March the last day of February.
    tmv.tm_mday += addDays;
    // -1 lets mktime work out daylight saving for the new day instead of keeping that of today.
    tmv.tm_isdst = -1;
    mktime(&tmv);
    CString s;
    s.Format("%04d%02d%02d", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday);
    return s;
}

int ThisYear()
{
    time_t t = time(nullptr);
    struct tm tmv;
    localtime_r(&t, &tmv);
    return tmv.tm_year + 1900;
}

// save is 1 for typed text to stored form and 0 for stored text to shown form. output is compared
// for failures too, so it also states what is left of a refused text.
struct Case {
    const char* name;
    int typeAttr;
    int size;
    const char* input;
    int save;
    int result;
    CString output;
};

}  // namespace

TEST(ConvValue, QuietConversionsTable)
{
    // Two-digit years fall in a window from 50 years back to 49 ahead. If this year is 2025, "74"
    // means 2074 but "75" means 1975. The rows are built from the clock so that they hold in any
    // year.
    const int y = ThisYear();
    CString yy49, yy50, exp49, exp50;
    yy49.Format("%02d", (y + 49) % 100);
    yy50.Format("%02d", (y + 50) % 100);
    exp49.Format("%04d", y + 49);
    exp50.Format("%04d", y + 50 - 100);
    // Sizes count bytes, a full-width character taking two: in five bytes "abあい" keeps "abあ", as
    // the next character would need a sixth. Era years add to a base: H17 is 1988 + 17 = 2005, S64
    // is 1925 + 64 = 1989, R2 is 2018 + 2 = 2020. Zero filling of a signed number reserves one
    // place for the sign, so size 5 turns "12" into "0012" and "-12" into "-0012". Whether an
    // empty text passes depends on the item: the date refuses it, 代表写真 accepts it.
    const Case cases[] = {
        // dates typed in every form, stored as eight digits
        {"撮影年月日", SFT_DATE, 10, "20050412", 1, 1, "20050412"},
        {"撮影年月日", SFT_DATE, 10, "050412", 1, 1, "20050412"},
        {"撮影年月日", SFT_DATE, 10, "2005/4/12", 1, 1, "20050412"},
        {"撮影年月日", SFT_DATE, 10, "05-4-12", 1, 1, "20050412"},
        {"撮影年月日", SFT_DATE, 10, "H17.4.12", 1, 1, "20050412"},
        {"撮影年月日", SFT_DATE, 10, "h170412", 1, 1, "20050412"},
        {"撮影年月日", SFT_DATE, 10, "Ｈ１７．４．１２", 1, 1, "20050412"},
        {"撮影年月日", SFT_DATE, 10, "S64.1.7", 1, 1, "19890107"},
        {"撮影年月日", SFT_DATE, 10, "R1.5.1", 1, 1, "20190501"},
        {"撮影年月日", SFT_DATE, 10, "2024/2/29", 1, 1, "20240229"},
        {"撮影年月日", SFT_DATE, 10, "0", 1, 1, Ymd()},
        {"撮影年月日", SFT_DATE, 10, "+1", 1, 1, Ymd(1)},
        {"撮影年月日", SFT_DATE, 10, "-1", 1, 1, Ymd(-1)},
        // days that do not exist and texts that are no date; quiet keeps the text
        {"撮影年月日", SFT_DATE, 10, "2/30", 1, 0, "2/30"},
        {"撮影年月日", SFT_DATE, 10, "2023/2/29", 1, 0, "2023/2/29"},
        {"撮影年月日", SFT_DATE, 10, "2005/13/1", 1, 0, "2005/13/1"},
        {"撮影年月日", SFT_DATE, 10, "X17.4.1", 1, 0, "X17.4.1"},
        {"撮影年月日", SFT_DATE, 10, "", 1, 0, ""},
        // stored dates shown with hyphens; an unreadable one is emptied
        {"撮影年月日", SFT_DATE, 10, "20050412", 0, 1, "2005-04-12"},
        {"撮影年月日", SFT_DATE, 10, "2005041", 0, 0, ""},
        // years
        {"発注年度", SFT_YEAR, 4, "2005", 1, 1, "2005"},
        {"発注年度", SFT_YEAR, 4, "H17", 1, 1, "2005"},
        {"発注年度", SFT_YEAR, 4, "R2", 1, 1, "2020"},
        {"発注年度", SFT_YEAR, 4, yy49, 1, 1, exp49},
        {"発注年度", SFT_YEAR, 4, yy50, 1, 1, exp50},
        {"発注年度", SFT_YEAR, 4, "平成", 1, 0, "平成"},
        {"発注年度", SFT_YEAR, 4, "2005", 0, 1, "2005"},
        // numbers, signed numbers, codes
        {"契約金額", SFT_NUMBER, 4, "１２．５", 1, 1, "12.5"},
        {"契約金額", SFT_NUMBER, 4, "  12", 1, 1, "12"},
        {"契約金額", SFT_NUMBER, 4, "12a", 1, 0, "12a"},
        {"契約金額", SFT_NUMBER, 4, "-12", 1, 0, "-12"},
        {"測点", SFT_SIGNED | SFA_ZEROFILL, 5, "-12", 1, 1, "-0012"},
        {"測点", SFT_SIGNED | SFA_ZEROFILL, 5, "12", 1, 1, "0012"},
        {"記号", SFT_CODE, 4, "ａｂ12", 1, 1, "ab12"},
        {"記号", SFT_CODE, 4, "あ", 1, 0, "あ"},
        {"記号", SFT_CODE | SFA_FIXLEN, 5, "123", 1, 0, "123"},
        {"記号", SFT_CODE | SFA_FIXLEN, 5, "12345", 1, 1, "12345"},
        {"記号", SFT_CODE | SFA_ZEROFILL, 5, "12", 1, 1, "00012"},
        // texts: full-width letters become half-width; too long is cut on a character boundary
        {"工事名称", SFT_TEXT, 10, "ＡＢＣ橋", 1, 1, "ABC橋"},
        {"工事名称", SFT_TEXT, 10, "abcdefghijkl", 1, 1, "abcdefghij"},
        {"工事名称", SFT_TEXT, 5, "abあい", 1, 1, "abあ"},
        {"工事名称", SFT_TEXT, 10, "ｶﾞｰﾄﾞ", 1, 1, "ガード"},
        {"工事名称", SFT_TEXT | SFA_ZENKAKU, 10, "ＡＢＣ", 1, 0, "ABC"},
        {"工事名称", SFT_TEXT | SFA_ZENKAKU, 10, "あいう", 1, 1, "あいう"},
        {"工事名称", SFT_TEXT, 10, "①", 1, 0, "①"},
        {"工事名称", SFT_TEXT, 10, "ab\x82", 1, 1, "ab\x82"},
        {"工事名称", SFT_FREE, 10, "x", 1, 1, "x"},
        {"工事名称", 7, 10, "x", 1, 0, "x"},
        // read-only items are never converted
        {"工事名称", SFT_TEXT | SFA_READONLY, 10, "ＡＢ", 1, 0, "ＡＢ"},
        {"工事名称", SFT_TEXT | SFA_READONLY, 10, "ＡＢ", 0, 1, "ＡＢ"},
        // rules bound to item names
        {"写真-大分類", SFT_TEXT, 16, "工事", 1, 1, "工事"},
        {"写真-大分類", SFT_TEXT, 16, "その他", 1, 1, "その他"},
        {"写真-大分類", SFT_TEXT, 16, "", 1, 0, ""},
        {"写真-大分類", SFT_TEXT, 16, "建築", 1, 0, "建築"},
        {"代表写真", SFT_NUMBER, 1, "", 1, 1, ""},
        {"代表写真", SFT_NUMBER, 1, "1", 1, 1, "1"},
        {"代表写真", SFT_NUMBER, 1, "2", 1, 0, "2"},
        {"提出頻度写真", SFT_NUMBER, 1, "", 1, 1, ""},
        {"提出頻度写真", SFT_NUMBER, 1, "0", 1, 1, "0"},
        {"提出頻度写真", SFT_NUMBER, 1, "1", 1, 1, "1"},
        {"提出頻度写真", SFT_NUMBER, 1, "2", 1, 0, "2"},
        {"測地系", SFT_NUMBER, 2, "01", 1, 1, "01"},
        {"測地系", SFT_NUMBER, 2, "00", 1, 1, "00"},
        {"測地系", SFT_NUMBER, 2, "02", 1, 0, "02"},
        {"写真箱名称", SFT_TEXT | SFA_FILENAME, 20, "a/b", 1, 0, "a/b"},
        {"写真箱名称", SFT_TEXT | SFA_FILENAME, 20, "基礎工", 1, 1, "基礎工"},
    };
    AfxTestHook hook;
    for (const Case& c : cases) {
        SITEFIELDSINFO item(c.name, c.typeAttr, c.size, 0, 1);
        // ConvValue changes its argument in place, so each row works on its own copy.
        CString value(c.input);
        // The 1 asks for a quiet conversion; the last 0 leaves out the check against the photo
        // classification list.
        EXPECT_EQ(c.result, item.ConvValue(value, c.save, 1, 0)) << c.name << " [" << c.input << "]";
        EXPECT_STREQ(c.output, value) << c.name << " [" << c.input << "]";
    }
    // In quiet mode even the refused rows must not show a message.
    EXPECT_TRUE(hook.Shown().empty());
}

TEST(ConvValue, PhotoClassificationMustBeListedOnlyWhenAsked)
{
    // The list is global, so it is emptied before and after to keep this test and others
    // independent.
    aryPhotoSelect.RemoveAll();
    SITEFIELDSINFO item("写真区分", SFT_TEXT, 254, 1, 1);
    CString value("施工状況写真");
    // With the last argument 0 the list is not consulted, so an empty one does no harm.
    EXPECT_EQ(1, item.ConvValue(value, 1, 1, 0));
    EXPECT_EQ(0, item.ConvValue(value, 1, 1, 1));  // empty list: nothing passes
    aryPhotoSelect.Add("施工状況写真");
    EXPECT_EQ(1, item.ConvValue(value, 1, 1, 1));
    CString other("着手前");
    EXPECT_EQ(0, item.ConvValue(other, 1, 1, 1));
    aryPhotoSelect.RemoveAll();
}

TEST(ConvValue, MessagesNameTheItemAndEmptyWhatCannotBeKept)
{
    AfxTestHook hook;
    // The second text is the display name, and the message uses it instead of the item name.
    SITEFIELDSINFO date("撮影年月日", "撮影日", SFT_DATE, 10, 1, 1);
    CString v("xyz");
    EXPECT_EQ(0, date.ConvValue(v, 1, 0, 0));
    // With messages on, a refused text is emptied; the quiet table keeps it.
    EXPECT_TRUE(v.IsEmpty());
    // The hook is never cleared in this test, so the count grows by one per conversion and each
    // ASSERT guards the index used after it.
    ASSERT_EQ(1u, hook.Shown().size());
    EXPECT_EQ("撮影日の入力に誤りがあります。ヘルプを参照のうえ適切なデータを入力してください。", hook.Shown()[0].text);

    // Six full-width characters in a ten-byte text item: cut to five, and the
    // message counts full-width characters.
    SITEFIELDSINFO text("工事名称", SFT_TEXT, 10, 2, 1);
    // The text takes 12 bytes; 10 fit, which is five characters, the number the message gives.
    // Cutting still counts as success.
    CString t("あいうえおか");
    EXPECT_EQ(1, text.ConvValue(t, 1, 0, 0));
    EXPECT_STREQ("あいうえお", t);
    ASSERT_EQ(2u, hook.Shown().size());
    EXPECT_EQ("入力可能文字数を超えました。（工事名称：入力可能文字数=5文字)\n超えた文字は切り捨てられます。",
              hook.Shown()[1].text);

    SITEFIELDSINFO box("写真箱名称", SFT_TEXT | SFA_FILENAME, 20, 2, 1);
    CString b("a:b");
    // The result is 1 although the text is emptied, whereas the quiet conversion of such a name
    // returns 0 and keeps it.
    EXPECT_EQ(1, box.ConvValue(b, 1, 0, 0));
    EXPECT_TRUE(b.IsEmpty());
    ASSERT_EQ(3u, hook.Shown().size());
    EXPECT_EQ("写真箱名称には以下の文字は使えません。\n\\ / : , ; * ? \" < > |", hook.Shown()[2].text);
    EXPECT_EQ(UINT(MB_ICONERROR), hook.Shown()[2].icon);

    // The number item's message gives the byte count.
    SITEFIELDSINFO num("契約金額", SFT_NUMBER, 3, 2, 1);
    CString n("12345");
    EXPECT_EQ(1, num.ConvValue(n, 1, 0, 0));
    EXPECT_STREQ("123", n);
    ASSERT_EQ(4u, hook.Shown().size());
    EXPECT_NE(std::string::npos, hook.Shown()[3].text.find("入力可能文字数=3文字"));
}

TEST(SiteFieldsInfo, CheckValueLeavesTheTextAndRanksHaveMarks)
{
    // Blanks in front of a number do not count: " 12.5" fits size 4, while "12.5" with its point
    // does not fit 3. A year of three digits is refused. SFT_FREE fails here although ConvValue
    // accepts it.
    struct {
        int typeAttr, size;
        const char* text;
        int ok;
    } checks[] = {
        {SFT_TEXT, 4, "abcd", 1},   {SFT_TEXT, 4, "abcde", 0},  {SFT_NUMBER, 4, " 12.5", 1},
        {SFT_NUMBER, 3, "12.5", 0}, {SFT_CODE, 4, "ab1", 1},    {SFT_CODE, 4, "ab-1", 0},
        {SFT_DATE, 10, "H17.4.12", 1}, {SFT_DATE, 10, "2/30", 0}, {SFT_YEAR, 4, "H17", 1},
        {SFT_YEAR, 4, "r2", 1},     {SFT_YEAR, 4, "123", 0},    {SFT_SIGNED, 4, "-12", 1},
        {SFT_FREE, 4, "x", 0},
    };
    for (const auto& c : checks) {
        SITEFIELDSINFO item("項目", c.typeAttr, c.size, 0, 1);
        EXPECT_EQ(c.ok, item.CheckValue(c.text)) << c.typeAttr << " [" << c.text << "]";
    }

    const char* marks[] = {"", "△", "○", "◎"};
    // Ranks start at -1, so the index is shifted by one: -1 gives no mark and 2 gives "◎".
    for (int rank = -1; rank <= 2; ++rank)
        EXPECT_STREQ(marks[rank + 1], SITEFIELDSINFO("項目", 0, 1, rank, 1).GetRankCode());

    // The type is in the low part and the attributes above it: 0x1203 splits into 3 and 0x1200.
    // Setting 0x8000 gives 0x9200, clearing 0x200 leaves 0x9000, and with type 3 the whole is
    // 0x9003.
    SITEFIELDSINFO item("n", "v", 0x1203, 8, 2, 3);
    EXPECT_EQ(3, item.Type());
    EXPECT_EQ(0x1200, item.Attr());
    item.SetAttr(0x8000);
    item.ClrAttr(0x200);
    EXPECT_EQ(0x9003, item.TypeAttr());
}

TEST(SiteFieldsInfo, DigitLenAndKeepDigits)
{
    // Blanks around the number are left out of the length and the point is counted. A blank inside
    // or any other character gives -1.
    EXPECT_EQ(4, Probe::DigitLen("  12.5  "));
    EXPECT_EQ(-1, Probe::DigitLen("1 2"));
    EXPECT_EQ(-1, Probe::DigitLen("12a"));
    // The second argument is a character at which counting stops, so a text that starts with it
    // has length 0 instead of being an error.
    EXPECT_EQ(0, Probe::DigitLen("-12", '-'));
    EXPECT_EQ(2, Probe::DigitLen("12-3", '-'));
    // Only half-width digits are kept: the full-width 3 is dropped, and the last digit of the
    // result comes from the 3 at the end.
    EXPECT_STREQ("1203", KeepDigits("No.12-0３ ｱ3"));
}
