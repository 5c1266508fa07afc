// The photo tools that need no database: the cell clipboard's bytes, the
// grid selection kinds, the box tree text, the drawing title and the
// image information of the unsorted photos, and registry key parts.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <ExGridCtrl.h>
#include <XRegKey.h>

#include "CabTreeText.h"
#include "CellClipboard.h"
#include "DlgDraTitle.h"
#include "PicPropSheet.h"

#include <string>
#include <vector>

namespace {

std::vector<BYTE> Bytes(std::initializer_list<int> list)
{
    std::vector<BYTE> v;
    for (int b : list) v.push_back((BYTE)b);
    return v;
}

}  // namespace

// The layout an archive gives a WORD, a CWordArray and a CStringArray:
// written by hand here so that the block is checked against it, not
// against the code that makes it.
TEST(CellClipboard, BlockHasTheArchiveByteLayout)
{
    CCellClipboard cells;
    cells.m_nKind = CCellClipboard::kBlock;
    cells.m_types.Add(0);
    cells.m_types.Add(3);
    cells.m_texts.Add("ab");
    cells.m_texts.Add("");
    std::vector<BYTE> expected = Bytes({2, 0, 2, 0, 0, 0, 3, 0, 2, 0, 2, 'a', 'b', 0});
    EXPECT_EQ(cells.ToBytes(), expected);

    // A text of 300 bytes: prefix 255 and the 16-bit length.
    cells.m_texts.RemoveAll();
    cells.m_texts.Add(CString('x', 300));
    std::vector<BYTE> b = cells.ToBytes();
    ASSERT_EQ(b.size(), 2u + 2 + 4 + 2 + 3 + 300);
    EXPECT_EQ(b[10], 0xFF);
    EXPECT_EQ(b[11] | (b[12] << 8), 300);

    CCellClipboard back;
    ASSERT_EQ(back.FromBytes(b.data(), b.size()), 1);
    EXPECT_EQ(back.m_nKind, CCellClipboard::kBlock);
    ASSERT_EQ(back.m_types.GetSize(), 2);
    EXPECT_EQ(back.m_types[1], 3);
    ASSERT_EQ(back.m_texts.GetSize(), 1);
    EXPECT_EQ(back.m_texts[0].GetLength(), 300);
}

TEST(CellClipboard, CraftedBlocksAreIgnored)
{
    CCellClipboard cells;
    cells.m_nKind = CCellClipboard::kCell;
    cells.m_types.Add(1);
    cells.m_texts.Add("12");
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"empty", {}},
        {"kind only", Bytes({1, 0})},
        {"unknown kind", Bytes({7, 0, 0, 0, 0, 0})},
        {"type count beyond the block", Bytes({1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0})},
        {"text count beyond the block", Bytes({1, 0, 1, 0, 1, 0, 0x40, 0x00, 1, 'a'})},
        {"text longer than the block", Bytes({1, 0, 1, 0, 1, 0, 1, 0, 200, 'a', 'b'})},
        {"long length beyond the block", Bytes({1, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cells.FromBytes(c.bytes.data(), c.bytes.size()), 0) << c.what;
        // The block at hand is left as it was.
        EXPECT_EQ(cells.m_nKind, CCellClipboard::kCell) << c.what;
        ASSERT_EQ(cells.m_texts.GetSize(), 1) << c.what;
        EXPECT_STREQ(cells.m_texts[0], "12") << c.what;
    }
}

TEST(CellClipboard, RoundTripThroughTheClipboard)
{
    CCellClipboard cells;
    cells.m_nKind = CCellClipboard::kBlock;
    cells.m_types.Add(0);
    cells.m_texts.Add("橋台");
    cells.m_texts.Add("A'B\"C");
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    EXPECT_EQ(cells.SetClipboard(), 1);
    ::CloseClipboard();

    CCellClipboard back;
    ASSERT_TRUE(::OpenClipboard(nullptr));
    EXPECT_EQ(back.GetClipboard(), 1);
    ::CloseClipboard();
    EXPECT_EQ(back.ToBytes(), cells.ToBytes());

    // Without data of the format: 0, the block unchanged.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    EXPECT_EQ(back.GetClipboard(), 0);
    ::CloseClipboard();
    EXPECT_EQ(back.m_texts.GetSize(), 2);
}

TEST(CellClipboard, TypePairs)
{
    struct Case {
        int source, target;
        bool ok;
    } cases[] = {{0, 0, true}, {3, 0, true}, {4, 0, true}, {3, 1, false}, {1, 1, true},
                 {1, 2, false}, {5, 0, false}, {5, 5, true}, {10, 1, false}};
    for (const Case& c : cases) EXPECT_EQ(CCellClipboard::Compatible(c.source, c.target), c.ok) << c.source << "->" << c.target;
}

TEST(CellClipboard, SelectionKinds)
{
    auto R = [](short kind, int r1, int c1, int r2, int c2) { return CGridSelRange{kind, r1, c1, r2, c2}; };
    struct Case {
        const char* what;
        std::vector<CGridSelRange> ranges;
        int kind;
    } cases[] = {
        {"nothing", {}, 0},
        {"a data cell", {R(0, 2, 2, 2, 2)}, 1},
        {"a one-cell block", {R(3, 2, 2, 2, 2)}, 1},
        {"a fixed row", {R(0, 0, 2, 0, 2)}, 0},
        {"a fixed column", {R(0, 2, 0, 2, 0)}, 0},
        {"a block", {R(3, 1, 1, 2, 3)}, 2},
        {"rows", {R(1, 1, 0, 3, 4)}, 3},
        {"rows twice", {R(1, 1, 0, 1, 4), R(1, 3, 0, 4, 4)}, 3},
        {"a column", {R(2, 0, 2, 4, 2)}, 4},
        {"rows and a cell", {R(1, 1, 0, 1, 4), R(0, 3, 3, 3, 3)}, 4},
        {"two cells", {R(0, 1, 1, 1, 1), R(0, 3, 3, 3, 3)}, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifySelection(c.ranges, 1, 1), c.kind) << c.what;
}

TEST(CabTreeText, TokensAndRefusals)
{
    struct Case {
        const char* text;
        std::vector<int> tokens;
    } cases[] = {
        {"\"A\"(\"B\",\"C\"),\"D\"", {1, 2, 1, 4, 1, 3, 4, 1, 0}},
        {"  \"A\" ,\t\"B\"", {1, 4, 1, 0}},
        {"\"A", {-1, 0}},
        {"A", {-1, 0}},
        {"", {0}},
    };
    for (const Case& c : cases) {
        CString text = c.text, token;
        std::vector<int> got;
        for (;;) {
            int t = GetCabTreeToken(token, text);
            got.push_back(t);
            if (t == 0 || got.size() > 20) break;
        }
        EXPECT_EQ(got, c.tokens) << c.text;
    }
}

TEST(CabTreeText, NamesSurviveWritingAndReading)
{
    // "表" is 0x95 0x5C: its trail byte is the backslash byte.
    const char* names[] = {"表", "a\"b", "c\\d", "表\\", "写真箱(1),2"};
    std::vector<CabTreeNode> tree;
    for (const char* n : names) tree.push_back(CabTreeNode{n, {}});
    tree[0].children.push_back(CabTreeNode{"子", {CabTreeNode{"孫", {}}}});
    CString text = WriteCabTree(tree);
    EXPECT_EQ(std::string((LPCTSTR)QuoteCabName("a\"b")), "\"a\\\"b\"");
    EXPECT_EQ(std::string((LPCTSTR)QuoteCabName("表")), "\"表\"") << "no backslash added inside a character";
    std::vector<CabTreeNode> back;
    ASSERT_TRUE(ReadCabTree(text, back));
    ASSERT_EQ(back.size(), 5u);
    for (size_t i = 0; i < 5; i++) EXPECT_STREQ(back[i].name, names[i]);
    ASSERT_EQ(back[0].children.size(), 1u);
    ASSERT_EQ(back[0].children[0].children.size(), 1u);
    EXPECT_STREQ(back[0].children[0].children[0].name, "孫");
    EXPECT_EQ(WriteCabTree(back), text);
}

TEST(CabTreeText, ABrokenTextKeepsWhatWasRead)
{
    struct Case {
        const char* text;
        bool ok;
        size_t read;
    } cases[] = {
        {"\"A\",\"B\"", true, 2},
        {"\"A\"(\"B\"", false, 1},     // children never closed
        {"(\"B\")", false, 0},          // children without a name
        {"\"A\",x,\"B\"", false, 1},    // a stray character
        {"\"A\",\"B", false, 1},        // no closing quote
    };
    for (const Case& c : cases) {
        std::vector<CabTreeNode> out;
        EXPECT_EQ(ReadCabTree(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out.size(), c.read) << c.text;
    }
}

TEST(RegistryKeyPart, SeparatorsCannotOpenAnotherKey)
{
    struct Case {
        const char* name;
        const char* part;
    } cases[] = {
        {"国道/1号", "国道／1号"}, {"a\\b", "a＼b"}, {"表示", "表示"}, {"", "_"}, {"../x", "..／x"},
    };
    for (const Case& c : cases) EXPECT_STREQ(SafeRegKeyPart(c.name), c.part) << c.name;
}

TEST(UnsortedImagePage, InformationText)
{
    CString text = CPpgPicDraft::BuildInfo("image/jpeg", 16, 640, 480, 1025, CString('n', 45));
    EXPECT_NE(text.Find("色数\tHigh color"), -1);
    EXPECT_NE(text.Find("サイズ\t2KB"), -1);
    // 45 bytes: 20, 18 after the first break, the rest.
    EXPECT_NE(text.Find(CString('n', 20) + "\r\n" + CString('n', 18) + "\r\n" + CString('n', 7)), -1);
    EXPECT_NE(CPpgPicDraft::BuildInfo("", 1, 0, 0, 0, "").Find("MONO"), -1);
    EXPECT_NE(CPpgPicDraft::BuildInfo("", 2, 0, 0, 0, "").Find("不明"), -1);
    // A break never splits a double-byte character.
    CString name = CString('a', 19) + "表あいう";
    CString wrapped = CPpgPicDraft::BuildInfo("", 24, 0, 0, 0, name);
    EXPECT_NE(wrapped.Find(CString('a', 19) + "表\r\nあいう"), -1);
}

TEST(DrawingTitle, SpacesAndWidths)
{
    AfxTestHook hook;
    struct Case {
        const char* typed;
        const char* result;
    } cases[] = {{"   ", ""}, {"　橋台", "橋台"}, {" 　 ＡＢＣ１", "ABC1"}};
    for (const Case& c : cases) {
        hook.AnswerDialog(234, [&](CDialog* d) {
            AfxTestHook::SetText(d, 1231, c.typed);
            return AfxTestHook::Click(d, IDOK);
        });
        CDlgDraTitle dlg;
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.typed;
        EXPECT_STREQ(dlg.m_strTitle, c.result) << c.typed;
    }
}
