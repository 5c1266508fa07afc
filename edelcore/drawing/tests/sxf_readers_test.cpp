// Title-block texts and layer names read from drawings written by the tests.
#include "SxfInfo.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The position is the lower left corner. Mind the order: height comes before width here, while the
// extent written by Drawing has width first.
struct Text {
    std::string text;
    double x, y, height, width;
};

// A drawing sheet holding the texts, in this order, on two layers.
std::string Drawing(const std::vector<Text>& texts)
{
    std::string data;
    std::string items;
    // Each text uses four ids in a row: point, placement, extent and literal. The first takes 100
    // to 103, the next 104 to 107, well clear of the fixed #1 to #3 at the end.
    int id = 100;
    for (const Text& t : texts) {
        char buf[512];
        snprintf(buf, sizeof buf,
                 "#%d=CARTESIAN_POINT('',(%.3f,%.3f));\n#%d=AXIS2_PLACEMENT_2D('',#%d,$);\n"
                 "#%d=PLANAR_EXTENT('',%.3f,%.3f);\n",
                 id, t.x, t.y, id + 1, id, id + 2, t.width, t.height);
        data += buf;
        // The text is appended outside the fixed buffer, which holds nothing but numbers, so a
        // text of any length is written whole.
        data += "#" + std::to_string(id + 3) + "=TEXT_LITERAL_WITH_EXTENT('','" + t.text + "',#" +
                std::to_string(id + 1) + ",'baseline left',.RIGHT.,$,#" + std::to_string(id + 2) + ");\n";
        items += (items.empty() ? "#" : ",#") + std::to_string(id + 3);
        id += 4;
    }
    // The sheet and the first layer refer to the same literals. The second layer is empty and has
    // to be listed all the same.
    return "ISO-10303-21;\nHEADER;\nFILE_NAME('d','',(''),(''),'','','');\nENDSEC;\nDATA;\n" + data +
           "#1=DRAWING_SHEET_REVISION('A1',(" + items + "),$,'1');\n" +
           "#2=PRESENTATION_LAYER_ASSIGNMENT('C-TTL','',(" + items + "));\n" +
           "#3=PRESENTATION_LAYER_ASSIGNMENT('C-STR-MAIN','',());\n" + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// The label spans x 10 to 30 and y 100 to 105; the positions in the cases are chosen around these
// edges.
const Text kNameLabel{"図面名", 10, 100, 5, 20};

// A value may start exactly at the label's right end, x 30, but not at 29. Vertically, touching is
// enough: 95 + 5 reaches 100, while 94.9 + 4.9 ends at 99.8 and misses.
TEST(SxfTitleBlock, DrawingAndCompanyNameBesideTheirLabels)
{
    const struct {
        const char* what;
        std::vector<Text> texts;
        // Counts the values accepted, not the fields filled: two names for one label give 2
        // although the later one replaces the first.
        int count;
        const char* name;
        const char* company;
    } cases[] = {
        {"right of the label", {kNameLabel, {"一般図", 30, 98, 5, 0}}, 1, "一般図", ""},
        {"overlapping the label's end", {kNameLabel, {"一般図", 29, 98, 5, 0}}, 0, "", ""},
        {"touching the label's range at its lower edge", {kNameLabel, {"一般図", 40, 95, 5, 0}}, 1, "一般図", ""},
        {"below the label's range", {kNameLabel, {"一般図", 40, 94.9, 4.9, 0}}, 0, "", ""},
        {"a later text replaces an earlier one whole",
         {kNameLabel, {"長い方の図面名称", 30, 98, 5, 0}, {"短い", 50, 98, 5, 0}}, 2, "短い", ""},
        {"the label read after its value", {{"一般図", 30, 98, 5, 0}, kNameLabel}, 1, "一般図", ""},
        {"scale and number labels are no values", {kNameLabel, {"尺度", 30, 98, 5, 0}, {"図面番号", 30, 98, 5, 0}}, 0,
         "", ""},
        {"company beside its label",
         {kNameLabel, {"会社名", 10, 50, 5, 20}, {"建設株式会社", 40, 50, 5, 0}}, 1, "", "建設株式会社"},
        {"without labels: a box at the origin", {{"配置図", 5, 3, 5, 0}}, 1, "配置図", ""},
        {"without labels: away from the origin", {{"配置図", 5, 30, 5, 0}}, 0, "", ""},
    };
    TestDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.Write("d.p21", Drawing(c.texts));
        SXF_INFO info;
        // Filled with a visible byte so that the checks for zero prove the function cleared the
        // structure itself.
        memset(&info, 'x', sizeof info);
        EXPECT_EQ(Get_SxfInfo(path.c_str(), info), c.count);
        EXPECT_STREQ(info.DrawName, c.name);
        EXPECT_STREQ(info.CompanyName, c.company);
        // The unused fields are zeroed, the rest of a field after its text too.
        EXPECT_EQ(info.Reserve1[0], 0);
        EXPECT_EQ(info.Reserve2[255], 0);
        EXPECT_EQ(info.DrawName[255], 0);
    }
}

// This rule ignores the height, as the case at y 500 shows, and wants the value strictly right of
// the label's end: 31 passes, 30 does not. The text must end in 図.
TEST(SxfTitleBlock, DrawingNameBySimpleRule)
{
    const struct {
        const char* what;
        std::vector<Text> texts;
        int count;
        const char* name;
    } cases[] = {
        {"ending in the character, right of the label", {kNameLabel, {"一般図", 31, 0, 0, 0}}, 1, "一般図"},
        {"at the label's end exactly", {kNameLabel, {"一般図", 30, 0, 0, 0}}, 0, ""},
        {"containing it elsewhere", {kNameLabel, {"図面一覧", 40, 0, 0, 0}}, 0, ""},
        {"the character alone", {kNameLabel, {"図", 40, 500, 0, 0}}, 1, "図"},
        {"the later of two", {kNameLabel, {"平面図", 40, 0, 0, 0}, {"断面図", 35, 0, 0, 0}}, 2, "断面図"},
    };
    TestDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.Write("d.p21", Drawing(c.texts));
        char name[256];
        // With no match the caller's buffer must keep its content, unlike the structure of
        // Get_SxfInfo, which is cleared.
        strcpy(name, "unchanged");
        EXPECT_EQ(Get_SxfDrawName(path.c_str(), name), c.count);
        EXPECT_STREQ(name, c.count ? c.name : "unchanged");
    }
}

TEST(SxfTitleBlock, LongValueIsCutOnACharacterBoundary)
{
    // The leading x makes the limit fall between characters: 1 + 127 * 2 = 255 bytes, with the
    // 256th left for the terminator.
    std::string longText = "x";
    for (int i = 0; i < 150; ++i) longText += "図";
    TestDir dir;
    std::string path = dir.Write("d.p21", Drawing({kNameLabel, {longText, 40, 100, 5, 0}}));
    SXF_INFO info;
    ASSERT_EQ(Get_SxfInfo(path.c_str(), info), 1);
    EXPECT_EQ(std::string(info.DrawName), longText.substr(0, 255));
    // One byte more than the function may use; the last holds a marker that must survive.
    char name[257];
    name[256] = '!';
    ASSERT_EQ(Get_SxfDrawName(path.c_str(), name), 1);
    EXPECT_EQ(std::string(name), longText.substr(0, 255));
    EXPECT_EQ(name[256], '!');  // never past the 256 bytes
}

TEST(SxfLayers, ListedInOrderAndFailuresLeaveTheList)
{
    TestDir dir;
    std::string path = dir.Write("d.p21", Drawing({kNameLabel}));
    CStringList layers;
    // A successful call replaces what the list held, so "old" must be gone. The return value is 1
    // for success, not the number of layers.
    layers.AddTail("old");
    ASSERT_EQ(Get_SxfLayer(path.c_str(), layers), 1);
    ASSERT_EQ(layers.GetCount(), 2);
    EXPECT_STREQ(layers.GetHead(), "C-TTL");
    EXPECT_STREQ(layers.GetTail(), "C-STR-MAIN");

    std::string broken = Drawing({kNameLabel});
    broken.resize(broken.size() / 2);
    // Three ways to fail: a drawing cut in half, a missing file and a file name of over 300
    // characters.
    const std::string bad[] = {dir.Write("cut.p21", broken), dir.Path() + "/missing.p21",
                               dir.Path() + "/" + std::string(300, 'a') + ".p21"};
    for (const auto& p : bad) {
        SCOPED_TRACE(p.substr(0, 80));
        EXPECT_EQ(Get_SxfLayer(p.c_str(), layers), 0);
        // The two layers from the successful call above are still there, since a failed call must
        // not empty the list.
        EXPECT_EQ(layers.GetCount(), 2);
        SXF_INFO info;
        memset(&info, 'x', sizeof info);
        EXPECT_EQ(Get_SxfInfo(p.c_str(), info), 0);
        EXPECT_EQ(info.DrawName[0], 0);
        EXPECT_EQ(info.CompanyName[100], 0);
        char name[256] = "kept";
        EXPECT_EQ(Get_SxfDrawName(p.c_str(), name), 0);
        EXPECT_STREQ(name, "kept");
    }
}

}  // namespace
