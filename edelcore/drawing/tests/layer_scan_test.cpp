// Layer names found in drawing files and built from their parts.
#include "LayerNameScan.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies by length instead of up to the first NUL, so a NUL inside a name would show up in the
// comparison.
std::vector<std::string> Texts(const CStringArray& a)
{
    std::vector<std::string> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back(std::string((LPCTSTR)a[i], size_t(a[i].GetLength())));
    return v;
}

TEST(LayerScan, NamesOfTheAssignmentsInFileOrder)
{
    const struct {
        const char* what;
        // A std::string, because one case contains a NUL. Its length is given by hand: 1 for the
        // x, 1 for the NUL, 29 for the word and 7 for ('A-B') make 38. Without it the text would
        // end after the x.
        std::string bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"assignments among other entities",
         "#1=POLYLINE('x',(#2));\n#3=PRESENTATION_LAYER_ASSIGNMENT('C-STR','',(#1));\n"
         "#4=PRESENTATION_LAYER_ASSIGNMENT('X-ABC','',());\n#5=PRESENTATION_LAYER_ASSIGNMENT('構造','',());",
         {"C-STR", "X-ABC", "構造"}},
        {"the quote pair may lie far behind the word", "PRESENTATION_LAYER_ASSIGNMENT(\n$, 'S-BGD')", {"S-BGD"}},
        {"an empty name", "PRESENTATION_LAYER_ASSIGNMENT('')", {""}},
        {"cut after the opening quote", "PRESENTATION_LAYER_ASSIGNMENT('C-STR','',());PRESENTATION_LAYER_ASSIGNMENT('C-B",
         {"C-STR"}},
        {"cut before any quote", "PRESENTATION_LAYER_ASSIGNMENT", {}},
        {"the word in lower case is not it", "presentation_layer_assignment('C-STR')", {}},
        {"a NUL byte inside the data", std::string("x\0PRESENTATION_LAYER_ASSIGNMENT('A-B')", 38), {"A-B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStringArray names;
        ScanP21LayerNames(c.bytes.data(), c.bytes.size(), names);
        EXPECT_EQ(Texts(names), c.names);
    }
}

// The part before the dash must match a subject's letter in either case. What follows may be
// empty, so "S-" stays, while "-STR" and "CSTR" go.
TEST(LayerScan, FilterKeepsNamesOfAKnownResponsibleSubject)
{
    CStringArray responsible;
    responsible.Add("C:受注者");
    responsible.Add("S:発注者");
    CStringArray names;
    for (const char* n : {"C-STR", "X-ABC", "CSTR", "c-bmk-main", "-STR", "S-", "S-TTL-VERYLONGNAME"}) names.Add(n);
    FilterLayerNames(names, responsible);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"C-STR", "c-bmk-main", "S-", "S-TTL-VERYLONGNAME"}));

    CStringArray none;
    // The array is filtered in place, so this call starts from the four names kept above. With no
    // known subjects none survive.
    FilterLayerNames(names, none);
    EXPECT_EQ(names.GetSize(), 0);
}

TEST(LayerScan, ReadsTheFile)
{
    TestDir dir;
    std::string path = dir.Write("d.P21", "PRESENTATION_LAYER_ASSIGNMENT('C-STR')");
    CStringArray names;
    EXPECT_TRUE(ReadP21LayerNameFile(path.c_str(), names));
    EXPECT_EQ(Texts(names), std::vector<std::string>{"C-STR"});
    // An empty file counts as read and simply gives no names. False is kept for what cannot be
    // read as a file, here a missing path and a directory.
    CStringArray empty;
    EXPECT_TRUE(ReadP21LayerNameFile(dir.Write("e.p21", "").c_str(), empty));
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_FALSE(ReadP21LayerNameFile((dir.Path() + "/missing.p21").c_str(), empty));
    EXPECT_FALSE(ReadP21LayerNameFile(dir.Path().c_str(), empty));
}

// Subject and object are both required, the element is optional. Object and element are limited to
// four bytes, and a Japanese character takes two: "ST構造" keeps 2 + 2 bytes as "ST構", but in
// "STR構造" the first such character would need a fifth byte, so "STR" remains.
TEST(LayerScan, BuildsNamesFromTheirParts)
{
    const struct {
        const char* r;
        const char* o;
        const char* e;
        const char* name;
    } cases[] = {
        {"C:受注者", "STR", "MAIN", "C-STR-MAIN"},
        {"C:受注者", "STR", "", "C-STR"},
        {"C:受注者", "STRUCT", "MAINLINE", "C-STRU-MAIN"},
        {"C:受注者", "", "MAIN", ""},
        {"", "STR", "MAIN", ""},
        {"受注者", "構造物", "", "受-構造"},  // cut by bytes, never inside a character
        {"C", "S構造", "", "C-S構"},
        {"C", "ST構造", "", "C-ST構"},
        {"C", "STR構造", "", "C-STR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(BuildLayerName(c.r, c.o, c.e), c.name);
    }
}

}  // namespace
