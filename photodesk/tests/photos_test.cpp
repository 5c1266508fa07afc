// The photo tools that need no database: the cell clipboard's bytes, the
// grid selection kinds, the box tree text, the drawing title and the
// image information of the unsorted photos, and registry key parts.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <ExGridCtrl.h>
#include <DiskInfo.h>
#include <KeyPath.h>
#include <PathFunc.h>
#include <RegLayout.h>
#include <XRegKey.h>

#include "CabTreeText.h"
#include "DlgAddCabTree.h"
#include "QvDBMainApp.h"
#include "CellClipboard.h"
#include "CsvOutFileDlg.h"
#include "DlgMovePicFolder.h"
#include "ListEditorFile.h"
#include "DlgDraTitle.h"
#include "PicPropSheet.h"
#include "iconbits.h"
#include "resource.h"

#include <unistd.h>
#include <win/pathmap.h>

#include "peer_process.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "test_paths.h"

using dbms_testing::TestPath;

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

namespace {

// A main window that only records the commands it is sent.
class CommandRecorder : public CWnd {
public:
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

}  // namespace

// With the focus on the photo pane's tabs, A, C, V and X with Ctrl alone are
// the main window's select-all, copy, paste and cut.
TEST(ViewTabCtrl, CtrlKeysBecomeTheMainWindowsCommands)
{
    CommandRecorder main;
    ASSERT_TRUE(main.CreateEx(0, "Host", "main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr));
    CViewTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &main, 1215));
    tabs.InsertItem(0, "全て");
    CWinThread* thread = AfxGetThread();
    ASSERT_NE(thread, nullptr);
    CWnd* before = thread->m_pMainWnd;
    thread->m_pMainWnd = &main;
    QWidget* widget = static_cast<QWidget*>(AfxGetQWidget(tabs.GetSafeHwnd()));
    ASSERT_NE(widget, nullptr);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        std::vector<UINT> commands;
    } cases[] = {
        {Qt::Key_A, Qt::ControlModifier, {32782}},
        {Qt::Key_C, Qt::ControlModifier, {57634}},
        {Qt::Key_V, Qt::ControlModifier, {57637}},
        {Qt::Key_X, Qt::ControlModifier, {57635}},
        {Qt::Key_C, Qt::NoModifier, {}},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, {}},
        {Qt::Key_B, Qt::ControlModifier, {}},
    };
    for (const Case& c : cases) {
        main.commands.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.mods);
        QCoreApplication::sendEvent(widget, &release);
        EXPECT_EQ(main.commands, c.commands) << "key " << c.key << " modifiers " << (int)c.mods;
    }
    thread->m_pMainWnd = before;
    main.DestroyWindow();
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

// The tree dialog's buttons, read back through the tree's own text: moving
// an item keeps its children, new boxes get the first free name, and the
// buttons follow the selection.
TEST(CabTreeDialog, ButtonsMoveAndAddItemsKeepingTheirChildren)
{
    if (CFieldHistoryItem* h = g_fieldHistory.GetItem("/ADDTREE", 1)) h->m_texts.RemoveAll();
    AfxTestHook hook;
    std::vector<std::string> texts;
    hook.AnswerDialog(203, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgAddCabTree*>(d);
        CTreeCtrl& tree = dlg->Tree();
        CString text = "\"A\"(\"a1\",\"a2\"),\"B\",\"C\"";
        dlg->BuildTree(TVI_ROOT, TVI_LAST, text);
        auto top = [&](int n) {
            HTREEITEM item = tree.GetRootItem();
            while (n-- > 0 && item) item = tree.GetNextSiblingItem(item);
            return item;
        };
        auto enabled = [&](UINT id) { return d->GetDlgItem(id)->IsWindowEnabled() != FALSE; };
        tree.SelectItem(top(0));
        dlg->UpdateButtons();
        EXPECT_FALSE(enabled(1166)) << "the first item cannot move up";
        EXPECT_TRUE(enabled(1167));
        tree.SelectItem(top(1));
        AfxTestHook::Click(d, 1166);  // B up
        texts.push_back((LPCTSTR)dlg->TreeText());
        EXPECT_STREQ(tree.GetItemText(tree.GetSelectedItem()), "B");
        tree.SelectItem(top(1));
        AfxTestHook::Click(d, 1167);  // A down, with its children
        texts.push_back((LPCTSTR)dlg->TreeText());
        EXPECT_STREQ(tree.GetItemText(tree.GetSelectedItem()), "A");
        dlg->UpdateButtons();
        EXPECT_FALSE(enabled(1167)) << "the last item cannot move down";
        tree.SelectItem(top(0));
        dlg->OnAddTop();
        tree.SelectItem(top(0));
        dlg->OnAddTop();
        texts.push_back((LPCTSTR)dlg->TreeText());
        AfxTestHook::Click(d, 1179);
        dlg->UpdateButtons();
        EXPECT_FALSE(enabled(IDOK)) << "an empty tree cannot be confirmed";
        return IDCANCEL;
    });
    CDlgAddCabTree dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "\"B\",\"A\"(\"a1\",\"a2\"),\"C\"",
                         "\"B\",\"C\",\"A\"(\"a1\",\"a2\")",
                         "\"B\",\"新規写真箱1\",\"新規写真箱\",\"C\",\"A\"(\"a1\",\"a2\")",
                     }));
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

// Every picture a dialog's header band names is in the program's resources,
// at the large and the small size, and no two of them are the same picture,
// so that a dialog asking for the wrong one shows up as a mismatch.
TEST(HeaderIcons, EachLoadsAtBothSizesAndDiffersFromTheOthers)
{
    const UINT ids[] = {IDR_MAINFRAME, 162, 300, 339, 353, 354, 355, 356, 357, 358, 359, 360, 361,
                        369, 371, 394, 395, 399, 400, 401, 402, 404, 405, 436, 437};
    std::vector<std::vector<BYTE>> seen;
    for (UINT id : ids) {
        std::vector<BYTE> big = ResourceIconBits(id);
        ASSERT_FALSE(big.empty()) << "icon " << id;
        HICON small = (HICON)::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(id), IMAGE_ICON, 16, 16, 0);
        EXPECT_NE(small, nullptr) << "icon " << id << " at 16 x 16";
        if (small) ::DestroyIcon(small);
        for (size_t i = 0; i < seen.size(); i++) EXPECT_NE(seen[i], big) << "icon " << id << " repeats icon " << ids[i];
        seen.push_back(big);
    }
    EXPECT_TRUE(ResourceIconBits(9999).empty()) << "an id with no icon loads nothing";

    // The drawing title dialog carries its picture in its band.
    AfxTestHook hook;
    std::vector<BYTE> shown;
    hook.AnswerDialog(234, [&](CDialog* d) {
        if (CDialogHeader* band = FindHeaderBand(d)) shown = IconBits(band->GetIconHandle());
        return AfxTestHook::Click(d, IDCANCEL);
    });
    CDlgDraTitle dlg;
    dlg.DoModal();
    EXPECT_EQ(shown, ResourceIconBits(371));
}

namespace {

std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of the test's own, removed at the end.
struct TempFolder {
    TempFolder(const char* name)
        : path(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string Win(const char* name = nullptr) const
    {
        return win::ToWindowsPath((name ? path / name : path).string());
    }
    std::filesystem::path path;
};

}  // namespace

// The editor's file: a head line, then each level's title and its values,
// Shift-JIS with CR LF whatever the platform writes.
TEST(ListEditorFile, LinesOfTheFile)
{
    TempFolder dir("nxlisted");
    LISTEDITORCOLUMNS columns;
    CListEditorFile::GetListEditorColumns(&columns);
    EXPECT_STREQ(columns.code, "S-JIS");
    EXPECT_STREQ(columns.titles[0], "工種");
    EXPECT_STREQ(columns.titles[4], "工種区分予備2");
    const char* values[] = {"橋梁工", "表層工"};
    columns.columns[0].count = 2;
    columns.columns[0].values[0] = values[0];
    columns.columns[0].values[1] = values[1];
    columns.columns[2].count = -4;  // brought into range
    FILE* file = CListEditorFile::Open(dir.Win("a.mta").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CListEditorFile::WriteListEditorFile(file, &columns), 1);
    CListEditorFile::Close(file);
    EXPECT_EQ(columns.columns[2].count, 0);
    EXPECT_EQ(ReadFile(dir.path / "a.mta"),
              "//**0 S-JIS\r\n//**1 工種\r\n橋梁工\r\n表層工\r\n//**2 種別\r\n//**3 細別\r\n"
              "//**4 工種区分予備1\r\n//**5 工種区分予備2\r\n");

    EXPECT_EQ(CListEditorFile::WriteListEditorFile(nullptr, &columns), 0);
    EXPECT_EQ(CListEditorFile::Open(dir.Win("missing\\a.mta").c_str()), nullptr);
    // A full disk ends the file with 0.
    if (FILE* full = fopen("/dev/full", "wb")) {
        setvbuf(full, nullptr, _IONBF, 0);
        EXPECT_EQ(CListEditorFile::WriteListEditorFile(full, &columns), 0);
        fclose(full);
    }
}

// The box tree's names: at most 50 per level, long names reported once and
// written unchanged, then the file opened by the desktop's program for it.
TEST(ListEditorFile, LevelsAreWrittenAndOpened)
{
    AfxTestHook hook;
    TempFolder dir("nxlisted2");
    std::filesystem::path opened = dir.path / "opened.txt";
    std::filesystem::path opener = dir.path / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << opened.string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    setenv("NX_DESKTOP_OPEN", opener.c_str(), 1);

    CStringArray levels[5];
    for (int i = 0; i < 51; ++i) {
        CString name;
        name.Format("箱%02d", i);
        levels[0].Add(name);
    }
    CString longName = CString("Ａ", 2) + CString('x', 31);  // 33 bytes
    levels[1].Add(longName);
    std::string path = dir.Win("tree.mta");
    ASSERT_EQ(WriteListEditorLevels(path.c_str(), levels), 1);
    std::string text = ReadFile(dir.path / "tree.mta");
    EXPECT_NE(text.find("\r\n箱49\r\n//**2 種別\r\n" + std::string(longName) + "\r\n//**3"), std::string::npos);
    EXPECT_EQ(text.find("箱50"), std::string::npos);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "以下の項目が最大文字数32（全角16）文字を超えました。超えた文字は切り捨てられます。\n『" +
                                     std::string(longName) + "』\n");
    // The opener runs on its own: its file is there once it holds the line.
    for (int i = 0; i < 100 && ReadFile(opened).empty(); ++i) usleep(20000);
    EXPECT_EQ(ReadFile(opened), (dir.path / "tree.mta").string() + "\n");

    // No program for the file.
    hook.Clear();
    setenv("NX_DESKTOP_OPEN", (dir.path / "none").c_str(), 1);
    EXPECT_EQ(CListEditorFile::RunListEditor(path.c_str()), 0);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "リストエディタが見つかりません。");

    // A program for the file that cannot be started.
    hook.Clear();
    {
        std::ofstream((dir.path / "broken").string()) << "not a program\n";
    }
    setenv("NX_DESKTOP_OPEN", (dir.path / "broken").c_str(), 1);
    EXPECT_EQ(CListEditorFile::RunListEditor(path.c_str()), 0);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "リストエディタが実行できません。");
    unsetenv("NX_DESKTOP_OPEN");
}

TEST(CsvOutFileDialog, AsksUnderItsOwnTitleWithAnOkButton)
{
    AfxTestHook hook;
    TempFolder dir("nxcsvdlg");
    AfxFileAnswer answer;
    answer.paths = {dir.Win("list")};
    hook.AnswerFileDialog(answer);
    CCSVOutFileDlg dlg(FALSE, "CSV", "写真.CSV", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "CSV(ｶﾝﾏ区切り)(*.CSV)|*.CSV||");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->kind, AfxShownRecord::FileDialog);
    EXPECT_EQ(hook.Last()->text, "CSVﾌｧｲﾙの出力先");
    EXPECT_EQ(hook.Last()->caption, "save");
    std::string accept = "(none)";
    for (const auto& c : hook.Last()->controls)
        if (c.id == IDOK) accept = c.text;
    EXPECT_EQ(accept, "OK");
    EXPECT_EQ(std::string(dlg.GetPathName()), dir.Win("list") + ".CSV");
    EXPECT_STREQ(dlg.GetRuntimeClass()->m_lpszClassName, "CCSVOutFileDlg");
}

namespace {

// A registered data folder holding one photo file.
class DataFolderMoveTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_root.path / "data" / "picfld0001");
        std::ofstream(m_root.path / "data" / "picfld0001" / "PIC00001.JPG") << std::string(3000, 'j');
        CString dsn = "MoveTest";
        ASSERT_EQ(RegSetCurDsn(dsn), 0);
        ASSERT_EQ(RegSetDataFolder(dsn, m_root.Win("data").c_str()), 0);
    }
    void TearDown() override
    {
        CString dsn = "MoveTest";
        RegSetDataFolder(dsn, NULL);
    }
    bool WasShown(const std::string& part) const
    {
        for (auto& r : m_hook.Shown())
            if (r.text.find(part) != std::string::npos) return true;
        return false;
    }
    static std::string PicFolder()
    {
        CString key = "pic";
        if (!GetDirReg(key)) return std::string();
        std::string folder = (const char*)key;
        if (!folder.empty() && folder.back() != '\\') folder += '\\';
        return folder;
    }
    TempFolder m_root{"nxpdmove"};
    AfxTestHook m_hook;
};

}  // namespace

TEST_F(DataFolderMoveTest, CopiesTheDataAndRegistersTheNewPlace)
{
    std::filesystem::create_directories(m_root.path / "moved");
    m_hook.AnswerFolderDialog(TRUE, m_root.Win("moved").c_str());
    m_hook.AnswerMessageBox(IDNO, "指定されたフォルダにデータ管理フォルダのデータを移動します。");
    m_hook.AnswerMessageBox(IDYES, "指定されたフォルダにデータ管理フォルダのデータを移動します。");
    m_hook.AnswerDialog(269, [&](CDialog* d) {
        EXPECT_EQ(AfxTestHook::GetText(d, 1266), m_root.Win("data"));
        EXPECT_EQ(AfxTestHook::GetText(d, 1310).rfind("ディスク使用容量: ", 0), 0u);
        EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        AfxTestHook::Click(d, 1265);
        EXPECT_EQ(AfxTestHook::GetText(d, 1267), m_root.Win("moved") + "\\");
        EXPECT_EQ(AfxTestHook::GetText(d, 1311).rfind("ディスク空き容量: ", 0), 0u);
        EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        // No to the question keeps the dialog and copies nothing.
        EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);
        EXPECT_FALSE(std::filesystem::exists(m_root.path / "moved" / "picfld0001"));
        return AfxTestHook::Click(d, IDOK);
    });
    CDlgMovePicFolder dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The browser started at the current data folder.
    for (auto& r : m_hook.Shown())
        if (r.kind == AfxShownRecord::FolderDialog) {
            EXPECT_EQ(r.text, "移動先フォルダの選択");
            EXPECT_EQ(r.initialPath.rfind(m_root.Win("data"), 0), 0u) << r.initialPath;
        }
    EXPECT_TRUE(WasShown("フォルダの移動は正常に終了しました。"));
    EXPECT_EQ(std::filesystem::file_size(m_root.path / "moved" / "picfld0001" / "PIC00001.JPG"), 3000u);
    EXPECT_TRUE(std::filesystem::exists(m_root.path / "data" / "picfld0001" / "PIC00001.JPG"));
    EXPECT_EQ(PicFolder(), m_root.Win("moved") + "\\");
}

TEST_F(DataFolderMoveTest, RefusalsKeepTheDialogAndTheRegisteredFolder)
{
    // Used space in whole clusters of the volume.
    int total = 0, free = 0, cluster = 0;
    ASSERT_TRUE(GetDiskFree(MakeGetPath(m_root.Win("data\\picfld0001\\PIC00001.JPG").c_str()), total, free, cluster));
    EXPECT_DOUBLE_EQ(CDlgMovePicFolder::UsedKilobytes(m_root.Win("data").c_str()),
                     (double)((3000 + cluster - 1) / cluster) * cluster / 1024.0);
    EXPECT_STREQ(CDlgMovePicFolder::UsedSpaceText(1536.0 * 1024), "ディスク使用容量: 1.50 GB");
    EXPECT_STREQ(CDlgMovePicFolder::UsedSpaceText(512), "ディスク使用容量: 0.50 MB");

    // A destination inside the data folder is refused before anything is copied.
    m_hook.AnswerFolderDialog(TRUE, m_root.Win("data\\picfld0001").c_str());
    m_hook.AnswerDialog(269, [](CDialog* d) {
        AfxTestHook::Click(d, 1265);
        EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    CDlgMovePicFolder inside;
    EXPECT_EQ(inside.DoModal(), IDCANCEL);
    EXPECT_TRUE(WasShown("移動先フォルダが現在のデータ管理フォルダの配下になっています。"));

    // Without a registered data folder OK is offered and fails the space check.
    CString dsn = "MoveTest";
    RegSetDataFolder(dsn, NULL);
    m_hook.Clear();
    m_hook.AnswerDialog(269, [](CDialog* d) {
        EXPECT_EQ(AfxTestHook::GetText(d, 1266), "");
        EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    CDlgMovePicFolder unregistered;
    EXPECT_EQ(unregistered.DoModal(), IDCANCEL);
    EXPECT_TRUE(WasShown("指定された移動先フォルダの空き容量が不足しています。"));
}

// Cells copied in one process of the suite are pasted in another: both run
// on one display server of the test, whose clipboard carries the block.
TEST(CellClipboard, BlockTravelsBetweenTwoProcesses)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no display server (Xvfb) to share a clipboard on";
    dbms_testing::Peer server("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    ASSERT_TRUE(server.Started());
    std::string display = server.Line(20);
    ASSERT_FALSE(display.empty()) << "the display server did not start";

    // The peers see the display; this process stays where it is.
    std::string oldPlatform = getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "";
    std::string oldDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", (":" + display).c_str(), 1);
    dbms_testing::Peer owner(TestPath("CELL_PEER"), {"put"});
    std::string put = owner.Line(30);
    dbms_testing::Peer reader(TestPath("CELL_PEER"), {"get"});
    std::string got = reader.Line(30);
    setenv("QT_QPA_PLATFORM", oldPlatform.c_str(), 1);
    if (oldDisplay.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", oldDisplay.c_str(), 1);
    owner.Close();

    ASSERT_EQ(put, "put");
    // Kind 2 (block); the types 0 and 3; the texts "橋台" and "A'B", each with
    // its length byte, as an archive writes them.
    EXPECT_EQ(got, "0200" "0200" "0000" "0300" "0200" "04" "8bb491e4" "03" "412742");
}
