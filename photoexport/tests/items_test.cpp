// Item tables of delivered XML and the small text splitters the import and
// the viewer share.
#include "XmlItems.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Checks that table rows are addressed by name and by repeat within a row, then that the splitters
// trim names, quotes and fields. Each test builds its own tables and buffers, so neither depends
// on the other.
TEST(XmlItemTable, RowsByNameAndRepeat)
{
    CXmlItemTable names;
    EXPECT_EQ(-1, names.Find("工種"));
    int row = names.FindOrAdd("工種区分予備1");
    EXPECT_EQ(row, names.FindOrAdd("工種区分予備1"));
    EXPECT_EQ(row, names.FindContaining(0, "工種区分予備"));
    EXPECT_EQ(-1, names.FindContaining(row + 1, "工種区分予備"));
    // A value at repeat 2 of a new element: positions 0 and 2 hold the name.
    int added = names.Add("撮影情報予備");
    names.Set(added, 2, "撮影情報予備");
    EXPECT_EQ(3, names.Count(added));
    EXPECT_EQ(CString(""), names.Get(added, 1));
    CString text;
    // The row counts 3 repeats, 0 to 2, so repeat 3 is the first one refused.
    EXPECT_FALSE(names.Get(added, 3, text));
    // Rows beyond the end are made; those between stay missing.
    names.Set(6, 0, "late");
    EXPECT_EQ(7, names.GetSize());
    EXPECT_EQ(nullptr, names.GetAt(5));
    EXPECT_EQ(1, names.Count(5));
    // A missing row counts as one repeat, yet a read at repeat 3 succeeds where an existing row
    // refuses it, so success does not prove that the row exists.
    EXPECT_TRUE(names.Get(5, 3, text));
    EXPECT_EQ(CString(""), names.TextAt(5));
    CXmlItemTable copy;
    copy.Copy(names);
    EXPECT_EQ(nullptr, copy.GetAt(5));
    EXPECT_EQ(CString("late"), copy.TextAt(6));
    EXPECT_EQ(3, copy.Count(added));
    // Lengths are in bytes: the trailing digit makes this name one byte longer than 撮影情報予備.
    EXPECT_EQ((int)strlen("工種区分予備1"), names.MaxLength());
}

TEST(XmlItemTable, DtdNamesQuotesAndFields)
{
    struct {
        const char* in;
        const char* stripped;
    } names[] = {{" 工種区分予備* ", "工種区分予備"}, {"付加情報*", "付加情報"}, {"写真情報+?", "写真情報"}, {"\t名前 ", "名前"}};
    for (auto& c : names) EXPECT_EQ(CString(c.stripped), StripDtdName(c.in)) << c.in;
    EXPECT_EQ(CString("PHOTO05.DTD"), QuotedText("<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">"));
    EXPECT_EQ(CString(""), QuotedText("no \"closing quote"));

    // Leading blanks go but trailing ones stay, so " b " gives "b ". Inside quotes a doubled quote
    // yields one, and text between the closing quote and the comma ("tail") is dropped.
    struct {
        const char* in;
        std::vector<std::string> fields;
    } lines[] = {{"a, b ,c", {"a", "b ", "c"}},
                 {"\"x,\"\"y\"\" z\"tail, next", {"x,\"y\" z", "next"}},
                 {"  ", {}},
                 {"one", {"one"}}};
    for (auto& c : lines) {
        std::string buf = c.in;
        char* state = nullptr;
        std::vector<std::string> got;
        // The buffer is passed on the first call only; state carries the position through later
        // calls until null ends the line.
        for (char* f = NextField(state, &buf[0]); f; f = NextField(state, nullptr)) got.push_back(f);
        EXPECT_EQ(c.fields, got) << c.in;
    }
}
