// The drawing reading calls on small drawings written by the tests.
#include <SxfAP202.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A directory for the files of one test, removed with its contents when the object goes out of
// scope.
class TempDir {
public:
    TempDir()
    {
        const char* t = getenv("TMPDIR");
        std::string tmpl = std::string(t && *t ? t : "/tmp") + "/sxfXXXXXX";
        // mkdtemp replaces the X characters inside tmpl itself, so tmpl holds the real path
        // afterwards. An empty path_ marks a failure.
        path_ = mkdtemp(&tmpl[0]) ? tmpl : std::string();
    }
    ~TempDir()
    {
        // With an empty path_ there is no directory of ours, so nothing is removed.
        if (!path_.empty()) system(("rm -rf '" + path_ + "'").c_str());
    }
    // A file of the same name is overwritten, which lets the broken file test reuse one name. If
    // the file cannot be opened the path is still returned, and the open call under test then
    // fails.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::string p = path_ + "/" + name;
        FILE* f = fopen(p.c_str(), "wb");
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return p;
    }

private:
    std::string path_;
};

// Puts data into the DATA section of an otherwise complete file. The header values are those the
// first test expects back, with author and organization written as lists.
std::string Drawing(const std::string& data)
{
    return "ISO-10303-21;\nHEADER;\n"
           "FILE_DESCRIPTION(('SCADEC level2 feature_mode'),'2;1');\n"
           "FILE_NAME('site.p21','2026-01-05T10:00:00',('担当'),('建設株式会社'),'pre','cadprog','');\n"
           "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\nENDSEC;\nDATA;\n" +
           data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// A sheet with a title block and a subfigure, among entities the reader
// passes over (curves, a complex instance, comments).
const char kSheet[] =
    "/* title block */\n"
    "#1=CARTESIAN_POINT('',(10.0,100.0));\n"
    "#2=DIRECTION('',(1.,0.));\n"
    "#3=AXIS2_PLACEMENT_2D('',#1,#2);\n"
    "#4=PLANAR_EXTENT('',20.,5.);\n"
    "#5=TEXT_LITERAL_WITH_EXTENT('','\\X2\\56F39762540D\\X0\\',#3,'baseline left',.RIGHT.,#9,#4);\n"
    "#6=CARTESIAN_POINT('',(30,98.5E0));\n"
    "#7=AXIS2_PLACEMENT_2D('',#6,$);\n"
    "#8=TEXT_LITERAL('','一般図 It''s',#7,'baseline left',.RIGHT.,#9);\n"
    "#9=DRAUGHTING_PRE_DEFINED_TEXT_FONT('standard');\n"
    "#10=ANNOTATION_TEXT_OCCURRENCE('',(#11),#8);\n"
    "#11=PRESENTATION_STYLE_ASSIGNMENT(());\n"
    "#12=POLYLINE('',(#1,#6));\n"
    "#13=(GEOMETRIC_REPRESENTATION_CONTEXT(2) REPRESENTATION_CONTEXT('',''));\n"
    "#20=DRAWING_SHEET_REVISION('A1',(#5,#10,#12,#99),#13,'1');\n"
    "#21=PRESENTATION_LAYER_ASSIGNMENT('C-TTL','',(#5));\n"
    "#22=PRESENTATION_LAYER_ASSIGNMENT('C-STR-MAIN','',(#10,#12));\n"
    "#30=TEXT_LITERAL('','表\\\\',#7,'baseline left',.RIGHT.,#9);\n"
    "#31=DRAUGHTING_SUBFIGURE_REPRESENTATION('detail',(#30),#13);\n";

// What one run over the assemblies of a type gives. The texts of all of them stand in one list, in
// reading order.
struct Reading {
    std::vector<std::string> names;
    std::vector<SXFTextFeature> texts;
};

// Reads the assemblies of a type as the document tools do.
Reading ReadAssemblies(int type)
{
    Reading r;
    int end = 0;
    // Shared by both loops and stops them after 100 steps in all, so an end flag that never comes
    // fails the test instead of hanging it.
    int guard = 0;
    while (!end && ++guard < 100) {
        void* assembly = nullptr;
        if (SXFread_assembly_name_AP202(type, &assembly, &end) < 0) break;
        r.names.push_back(static_cast<SXFAssembly*>(assembly)->name);
        // Deleted before the features are read on purpose: the features must not depend on this
        // structure.
        SXFdelete_assembly_AP202(type, &assembly);
        EXPECT_EQ(assembly, nullptr);
        int fend = 0;
        while (!fend && ++guard < 100) {
            char typeName[64];
            void* feature = nullptr;
            // Also the way out for an assembly without texts, where the first call already fails.
            if (SXFread_next_feature_AP202(typeName, &feature, &fend) < 0) break;
            EXPECT_STREQ(typeName, "TEXT");
            r.texts.push_back(*static_cast<SXFTextFeature*>(feature));
            SXFdelete_feature_AP202(typeName, &feature);
        }
    }
    return r;
}

TEST(SxfRead, ReadsLayersSheetsSubfiguresAndTexts)
{
    TempDir dir;
    std::string path = dir.Write("site.p21", Drawing(kSheet));
    char h[4][260];
    // Mode 0 is reading. The four buffers have the 260 bytes that the open call may fill.
    ASSERT_EQ(SXFopen_AP202(path.c_str(), 0, 0.1, 0.1, 0.0, 2, 2, h[0], h[1], h[2], h[3]), 0);
    EXPECT_STREQ(h[0], "site.p21");
    EXPECT_STREQ(h[1], "担当");
    EXPECT_STREQ(h[2], "建設株式会社");
    EXPECT_STREQ(h[3], "cadprog");

    // The layer table in file order, numbered from 1, the last one flagged.
    SXFLayerRecord rec;
    int end = 0;
    EXPECT_EQ(SXFread_table_AP202(1, &rec, &end), 1);
    EXPECT_STREQ(rec.name, "C-TTL");
    EXPECT_EQ(end, 0);
    EXPECT_EQ(SXFread_table_AP202(1, &rec, &end), 2);
    EXPECT_STREQ(rec.name, "C-STR-MAIN");
    EXPECT_EQ(end, 1);

    // Subfigures are read before the sheets although the sheet comes first in the file, which
    // shows that the two types keep separate positions.
    Reading sub = ReadAssemblies(2);
    ASSERT_EQ(sub.names, std::vector<std::string>{"detail"});
    ASSERT_EQ(sub.texts.size(), 1u);
    EXPECT_STREQ(sub.texts[0].str, "表\\");  // a trail byte 0x5C is not an escape

    Reading sheet = ReadAssemblies(1);
    ASSERT_EQ(sheet.names, std::vector<std::string>{"A1"});
    ASSERT_EQ(sheet.texts.size(), 2u);  // the curve and the dangling #99 are passed over
    const SXFTextFeature& label = sheet.texts[0];
    EXPECT_STREQ(label.str, "図面名");
    // #5 is listed directly by the first layer. The second text, #8, is listed by none; its layer
    // 2 comes from the occurrence #10 that wraps it.
    EXPECT_EQ(label.layer, 1);
    EXPECT_DOUBLE_EQ(label.text_x, 10.0);
    EXPECT_DOUBLE_EQ(label.text_y, 100.0);
    EXPECT_DOUBLE_EQ(label.width, 20.0);
    EXPECT_DOUBLE_EQ(label.height, 5.0);
    const SXFTextFeature& value = sheet.texts[1];
    EXPECT_STREQ(value.str, "一般図 It's");
    EXPECT_EQ(value.layer, 2);
    EXPECT_DOUBLE_EQ(value.text_x, 30.0);
    EXPECT_DOUBLE_EQ(value.text_y, 98.5);
    // #8 is a plain TEXT_LITERAL without an extent, so its size stays zero.
    EXPECT_DOUBLE_EQ(value.width, 0.0);

    // The fields the document tools take by offset.
    EXPECT_EQ(offsetof(SXFTextFeature, str), 12u);
    EXPECT_EQ(offsetof(SXFTextFeature, text_x), 272u);
    EXPECT_EQ(offsetof(SXFTextFeature, text_y), 280u);
    EXPECT_EQ(offsetof(SXFTextFeature, height), 288u);
    EXPECT_EQ(offsetof(SXFTextFeature, width), 296u);
    EXPECT_EQ(offsetof(SXFLayerRecord, lflag), 260u);

    EXPECT_EQ(SXFclose_AP202(), 0);
    // The second close has nothing to close. It must fail and leave a message, which is fetched
    // below.
    EXPECT_LT(SXFclose_AP202(), 0);
    char msg[260];
    int number = 0;
    EXPECT_EQ(SXFPopMsg_AP202(msg, &number, nullptr), 0);
    EXPECT_LT(number, 0);
    EXPECT_GT(strlen(msg), 0u);
}

TEST(SxfRead, EmptyDrawingEndsAtOnce)
{
    TempDir dir;
    // The point is of a kept type but is neither a layer nor an assembly, so the file opens well
    // and both tables are empty.
    std::string path = dir.Write("empty.p21", Drawing("#1=CARTESIAN_POINT('',(0.,0.));\n"));
    ASSERT_EQ(SXFopen_AP202(path.c_str(), 0, 0.1, 0.1, 0.0, 2, 2, nullptr, nullptr, nullptr, nullptr), 0);
    SXFLayerRecord rec;
    int end = 0;
    // An empty layer table is no error: the result is 0 with end set. Asking for an assembly that
    // is not there fails instead.
    EXPECT_EQ(SXFread_table_AP202(1, &rec, &end), 0);
    EXPECT_EQ(end, 1);
    void* a = nullptr;
    end = 0;
    EXPECT_LT(SXFread_assembly_name_AP202(1, &a, &end), 0);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(SXFclose_AP202(), 0);
    // The state outlives the test, so the message of the failed read is drained here to keep it
    // away from the following tests.
    while (SXFPopMsg_AP202(nullptr, nullptr, nullptr) == 0) {}
}

TEST(SxfRead, LongTextIsCutOnACharacterBoundary)
{
    std::string longText;
    // The single byte in front puts the double-byte characters at odd offsets, so a clean cut has
    // an odd length: 1 + 2 * 127 = 255.
    longText += "x";
    for (int i = 0; i < 200; ++i) longText += "図";  // 1 + 400 bytes
    TempDir dir;
    std::string path = dir.Write(
        "long.p21",
        Drawing("#1=TEXT_LITERAL('','" + longText + "',$,'',.RIGHT.,$);\n#2=DRAWING_SHEET_REVISION('',(#1),$,'');\n"));
    ASSERT_EQ(SXFopen_AP202(path.c_str(), 0, 0.1, 0.1, 0.0, 2, 2, nullptr, nullptr, nullptr, nullptr), 0);
    // The text has 401 bytes, well under the parser's 4096, so the cut seen here is made while
    // copying into the feature.
    Reading r = ReadAssemblies(1);
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(strlen(r.texts[0].str), 255u);  // 256 would split the last character
    EXPECT_EQ(std::string(r.texts[0].str), longText.substr(0, 255));
    EXPECT_EQ(SXFclose_AP202(), 0);
}

TEST(SxfRead, RefusesBrokenFiles)
{
    std::string good = Drawing(kSheet);
    std::string deep = "#1=TEXT_LITERAL('',";
    // 5000 levels against a limit of 32; the parser has to refuse this long before the recursion
    // becomes deep.
    for (int i = 0; i < 5000; ++i) deep += "(";
    // Each file breaks one rule of the syntax. In the unterminated escape the group 56F3 is
    // followed by the "ENDS" of ENDSEC, which fails at the N as it is no hexadecimal digit. In the
    // bad number the exponent has no digits, and the missing semicolon shows when "#" stands where
    // ";" is due.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"not a STEP file", "hello world"},
        {"cut in the header", good.substr(0, 60)},
        {"cut inside a string", good.substr(0, good.find("一般図") + 2)},
        {"cut before the end marker", good.substr(0, good.rfind("END-ISO"))},
        {"unterminated comment", Drawing("/* open\n")},
        {"unterminated escape", Drawing("#1=TEXT_LITERAL('','\\X2\\56F3")},
        {"nesting far too deep", Drawing(deep)},
        {"instance before DATA", "ISO-10303-21;\n#1=A();\nEND-ISO-10303-21;\n"},
        {"missing semicolon", Drawing("#1=CARTESIAN_POINT('',(0.,0.))\n#2=X();\n")},
        {"bad number", Drawing("#1=CARTESIAN_POINT('',(1.0E,0.));\n")},
        {"huge instance number", Drawing("#999999999999999999999=A();\n")},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.Write("bad.p21", c.bytes);
        EXPECT_LT(SXFopen_AP202(path.c_str(), 0, 0.1, 0.1, 0.0, 2, 2, nullptr, nullptr, nullptr, nullptr), 0);
        char msg[260];
        int number = 0;
        // The newest message is the one of the open just tried, since the queue is emptied at the
        // end of each round.
        EXPECT_EQ(SXFPopMsg_AP202(msg, &number, nullptr), 0);
        EXPECT_GT(strlen(msg), 0u);
        // Nothing is open afterwards.
        SXFLayerRecord rec;
        int end = 0;
        EXPECT_LT(SXFread_table_AP202(1, &rec, &end), 0);
        EXPECT_EQ(end, 1);
        while (SXFPopMsg_AP202(nullptr, nullptr, nullptr) == 0) {}
    }
    // The file "x" is created, but the name opened has a suffix added, so it does not exist.
    EXPECT_LT(SXFopen_AP202((dir.Write("x", "") + ".missing").c_str(), 0, 0.1, 0.1, 0.0, 2, 2, nullptr, nullptr,
                            nullptr, nullptr),
              0);
    EXPECT_LT(SXFopen_AP202(nullptr, 0, 0.1, 0.1, 0.0, 2, 2, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
