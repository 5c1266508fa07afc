// List print forms: their paging and their archive file, byte for byte
// against a file laid out by hand, and damaged files.
#include <gtest/gtest.h>

#include "ListForm.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

void Word(Bytes& b, unsigned w)
{
    b.push_back(w & 0xFF);
    b.push_back((w >> 8) & 0xFF);
}
void Dword(Bytes& b, unsigned d)
{
    Word(b, d & 0xFFFF);
    Word(b, d >> 16);
}
void Str(Bytes& b, const char* s)
{
    b.push_back((unsigned char)strlen(s));
    b.insert(b.end(), s, s + strlen(s));
}
void NewClass(Bytes& b, const char* name, unsigned schema)
{
    Word(b, 0xFFFF);
    Word(b, schema);
    Word(b, (unsigned)strlen(name));
    b.insert(b.end(), name, name + strlen(name));
}

// Two forms of three items each, as the archive lays them out: class
// tags before the first form and the first item, class references
// (0x8000 + index) before the others.
Bytes Fixture()
{
    Bytes b;
    Dword(b, 2);
    NewClass(b, "CListFormData", 1);  // class 1, form object 2
    Str(b, "工事写真帳");
    Dword(b, 1);  // system form
    Dword(b, 3);  // lines per row
    Dword(b, 3);
    NewClass(b, "CListFormItem", 0);  // class 3, item object 4
    Str(b, "写真サムネイル");
    Dword(b, 2834);
    Dword(b, 0);
    Word(b, 0x8003);
    Str(b, "写真タイトル");
    Dword(b, 1417);
    Dword(b, 0);
    Word(b, 0x8003);
    Str(b, "撮影年月日");
    Dword(b, 1133);
    Dword(b, 0);
    Word(b, 0x8001);  // the second form
    Str(b, "一覧");
    Dword(b, 0);
    Dword(b, 1);
    Dword(b, 3);
    for (const char* n : {"工種", "種別", "細別"}) {
        Word(b, 0x8003);
        Str(b, n);
        Dword(b, 1440);
        Dword(b, 0);
    }
    return b;
}

void Fill(CListFormFile& file)
{
    auto* a = new CListFormData;
    a->m_strName = "工事写真帳";
    a->m_bSystem = 1;
    a->m_nLines = 3;
    a->AddItem("写真サムネイル", 2834);
    a->AddItem("写真タイトル", 1417);
    a->AddItem("撮影年月日", 1133);
    auto* b = new CListFormData;
    b->m_strName = "一覧";
    for (const char* n : {"工種", "種別", "細別"}) b->AddItem(n, 1440);
    file.AddForm(a);
    file.AddForm(b);
}

Bytes ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const Bytes& b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write((const char*)b.data(), (std::streamsize)b.size());
}

class ListFormFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("nxlistform_" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

}  // namespace

TEST(ListFormPaging, HorizontalPagesAndRowsPerPage)
{
    const double mm = 56.69291338582677;
    struct {
        std::vector<int> widthsMm;
        int pages;
    } cases[] = {{{50, 60, 70}, 3}, {{30, 30, 30}, 1}, {{120, 10}, 2}, {{}, 0}};
    for (auto& c : cases) {
        CListFormData form;
        for (int w : c.widthsMm) form.AddItem("写真タイトル", (int)(w * mm));
        EXPECT_EQ(form.SplitColumns((int)(100 * mm)), c.pages) << c.widthsMm.size();
    }
    CListFormData form;
    form.m_nLines = 3;
    EXPECT_EQ(form.CalcRowsPerPage(14000), 19);
    // More lines than a page holds: no row, and no page (nothing divides by 0).
    form.m_nLines = 9;
    form.AddItem("写真タイトル", 1440);
    form.m_nPageWidth = 11904;
    form.m_nPageHeight = 3000;
    form.m_boxes = {{1, 0, 5, 0}};
    form.m_pics = {1, 2, 3, 4, 5};
    EXPECT_EQ(form.CountTablePages(), 0);
    // Two horizontal pages and ten rows of photos per page.
    form.m_nLines = 1;
    form.m_nPageHeight = 1440 + 11 * 240;
    form.AddItem("工種", 11000);
    form.m_boxes = {{1, 0, 25, 0}};
    form.m_pics.assign(25, 1);
    EXPECT_EQ(form.CountTablePages(), 2 * 3);
}

TEST_F(ListFormFileTest, SavedFileEqualsTheArchiveLayoutAndReadsBack)
{
    CListFormFile file;
    Fill(file);
    fs::path p = m_dir / "listform";
    ASSERT_TRUE(file.Save(p.c_str()));
    EXPECT_EQ(ReadAll(p), Fixture());

    CListFormFile back;
    ASSERT_TRUE(back.Load(p.c_str()));
    ASSERT_EQ(back.FormCount(), 2);
    CListFormData* a = back.Form(0);
    EXPECT_EQ(a->m_strName, "工事写真帳");
    EXPECT_EQ(a->m_bSystem, 1);
    EXPECT_EQ(a->m_nLines, 3);
    ASSERT_EQ(a->ItemCount(), 3);
    EXPECT_EQ(a->Item(1)->m_strName, "写真タイトル");
    EXPECT_EQ(a->Item(1)->m_nWidth, 1417);
    EXPECT_EQ(back.Form(1)->m_nLines, 1);
    EXPECT_EQ(back.Form(1)->Item(2)->m_strName, "細別");
    // Written again, the same bytes.
    fs::path again = m_dir / "again";
    ASSERT_TRUE(back.Save(again.c_str()));
    EXPECT_EQ(ReadAll(again), Fixture());
}

// A fresh home has no file: the forms made meanwhile are the whole list,
// and the file they are saved to is not read over them again (the print
// command reads it before a dialog when it has not been read).
TEST_F(ListFormFileTest, AFormMadeBeforeTheFirstSaveIsListedOnce)
{
    fs::path p = m_dir / "none";
    CListFormFile file;
    EXPECT_FALSE(file.Load(p.c_str()));
    Fill(file);
    const int made = file.FormCount();
    ASSERT_TRUE(file.Save(p.c_str()));
    if (!file.m_bLoaded) file.Load(p.c_str());
    EXPECT_EQ(file.FormCount(), made);
}

TEST_F(ListFormFileTest, AFormOfSchemaZeroHasOneLinePerRow)
{
    Bytes b;
    Dword(b, 1);
    NewClass(b, "CListFormData", 0);
    Str(b, "古い書式");
    Dword(b, 0);
    Dword(b, 1);
    NewClass(b, "CListFormItem", 0);
    Str(b, "工種");
    Dword(b, 1440);
    Dword(b, 0);
    fs::path p = m_dir / "old";
    WriteAll(p, b);
    CListFormFile file;
    ASSERT_TRUE(file.Load(p.c_str()));
    ASSERT_EQ(file.FormCount(), 1);
    EXPECT_EQ(file.Form(0)->m_nLines, 1);
    EXPECT_EQ(file.Form(0)->Item(0)->m_strName, "工種");
}

TEST_F(ListFormFileTest, ADamagedFileIsRefusedKeptOnDiskAndTheFormsInMemoryStay)
{
    Bytes good = Fixture();
    auto with = [&](size_t at, std::initializer_list<unsigned char> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + (long)at);
        return b;
    };
    struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"cut short", Bytes(good.begin(), good.begin() + (long)good.size() / 2)},
        {"more forms than bytes", with(0, {0xFF, 0xFF, 0xFF, 0x0F})},
        {"another class", with(10, {'X'})},  // "XListFormData"
        {"lines per row of 12", with(4 + 2 + 2 + 2 + 13 + 1 + 10 + 4, {12})},
        {"bytes after the forms", [&] { Bytes b = good; b.push_back(0); return b; }()},
        {"empty", Bytes()},
    };
    for (auto& c : cases) {
        fs::path p = m_dir / "damaged";
        WriteAll(p, c.bytes);
        CListFormFile file;
        auto* mine = new CListFormData;
        mine->m_strName = "作りかけ";
        mine->AddItem("工種", 1440);
        file.AddForm(mine);
        EXPECT_FALSE(file.Load(p.c_str())) << c.what;
        ASSERT_EQ(file.FormCount(), 1) << c.what;
        EXPECT_EQ(file.Form(0)->m_strName, "作りかけ") << c.what;
        // Saving at the end of the run does not write over the damaged file.
        EXPECT_FALSE(file.Save()) << c.what;
        EXPECT_FALSE(file.Save(p.c_str())) << c.what;
        EXPECT_EQ(ReadAll(p), c.bytes) << c.what;
    }
}

TEST_F(ListFormFileTest, LoadingKeepsTheFormsMadeInMemory)
{
    fs::path p = m_dir / "listform";
    CListFormFile file;
    // No file yet: nothing read, the path kept for the first save.
    EXPECT_FALSE(file.Load(p.c_str()));
    auto* mine = new CListFormData;
    mine->m_strName = "新規一覧フォーム";
    mine->AddItem("工種", 1440);
    file.AddForm(mine);
    {
        CListFormFile other;
        Fill(other);
        ASSERT_TRUE(other.Save(p.c_str()));
    }
    ASSERT_TRUE(file.Load(p.c_str()));
    ASSERT_EQ(file.FormCount(), 3);
    EXPECT_EQ(file.Form(0)->m_strName, "工事写真帳");
    EXPECT_EQ(file.Form(2)->m_strName, "新規一覧フォーム");
    ASSERT_TRUE(file.Save());
    CListFormFile back;
    ASSERT_TRUE(back.Load(p.c_str()));
    EXPECT_EQ(back.FormCount(), 3);
}

// ---- The list form dialog ------------------------------------------------------------------

#include "DlgListForm.h"
#include "print_res.h"

#include <afxtesthook.h>

TEST(ListFormDialog, WidthsAndLinesAreKeptInTheirRanges)
{
    struct {
        const char* typed;
        const char* shown;
    } widths[] = {{"250", "100.0"}, {"2", " 5.0"}, {"", "25.0"}, {"  ", "25.0"}, {"abc", " 5.0"}, {"12.34", "12.3"}};
    for (auto& w : widths) EXPECT_EQ(CDlgListFormSet::CleanWidth(w.typed), w.shown) << w.typed;
    EXPECT_EQ(CDlgListFormSet::WidthTwips(5.0), 283);
    EXPECT_EQ(CDlgListFormSet::WidthTwips(25.0), 1417);
    EXPECT_EQ(CDlgListFormSet::WidthText(1417), " 25.0");
    struct {
        const char* typed;
        int lines;
    } lines[] = {{"12", 9}, {"0", 1}, {"", 1}, {"-3", 1}, {"4", 4}};
    for (auto& l : lines) EXPECT_EQ(CDlgListFormSet::CleanLines(l.typed), l.lines) << l.typed;
}

TEST(ListFormDialog, ANewFormGetsItsColumnsAndAUniqueName)
{
    CExGridCtrl::RegisterWindowClass();
    AfxTestHook hook;
    CListFormFile file;
    auto* other = new CListFormData;
    other->m_strName = "既存の書式";
    other->AddItem("工種", 1440);
    file.AddForm(other);

    CListFormData form;
    bool okAtStart = true, okAfter = false;
    CString name, lines, typed, width;
    hook.AnswerMessageBox(IDOK, "既にある書式名称と重なっています。");
    hook.AnswerDialog(IDD_LIST_FORM, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgListFormSet*>(d);
        dlg->GetDlgItemText(IDC_LF_NAME, name);
        okAtStart = dlg->GetDlgItem(IDOK)->IsWindowEnabled() != 0;
        // A double click on "写真サムネイル" in the item list adds it.
        NM_EXGRIDVIEW nm{};
        nm.hdr.hwndFrom = dlg->m_items.m_hWnd;
        nm.hdr.idFrom = IDC_LF_ITEMS;
        nm.hdr.code = (UINT)EXGN_DBLCLICKCELL;
        nm.row = 1;
        nm.col = 0;
        dlg->SendMessage(WM_NOTIFY, IDC_LF_ITEMS, (LPARAM)&nm);
        dlg->GetDlgItemText(IDC_LF_LINES, lines);
        okAfter = dlg->GetDlgItem(IDOK)->IsWindowEnabled() != 0;
        // Typing 2 into its width and ending the edit gives the least width.
        dlg->m_columns.MoveCurrent(1, 1);
        NM_EXGRIDVIEW key{};
        key.hdr.hwndFrom = dlg->m_columns.m_hWnd;
        key.hdr.idFrom = IDC_LF_COLUMNS;
        key.hdr.code = (UINT)EXGN_KEYPRESS;
        key.keyCode = '2';
        dlg->SendMessage(WM_NOTIFY, IDC_LF_COLUMNS, (LPARAM)&key);
        typed = dlg->m_columns.GetControlText();
        dlg->m_columns.HideControl();
        width = dlg->m_columns.GetTextMatrix(1, 1);
        // The name of another form is refused; the dialog stays.
        AfxTestHook::SetText(dlg, IDC_LF_NAME, "既存の書式");
        EXPECT_EQ(AfxTestHook::Click(dlg, IDOK), -1);
        AfxTestHook::SetText(dlg, IDC_LF_NAME, "写真帳");
        return AfxTestHook::Click(dlg, IDOK);
    });
    CDlgListFormSet dlg(&form, &file);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(name, "新規一覧フォーム");
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(lines, "3");  // a thumbnail needs three lines
    EXPECT_EQ(form.m_strName, "写真帳");
    EXPECT_EQ(form.m_nLines, 3);
    ASSERT_EQ(form.ItemCount(), 1);
    EXPECT_EQ(form.Item(0)->m_strName, "写真サムネイル");
    EXPECT_EQ(typed, "2");
    EXPECT_EQ(width, " 5.0");
    EXPECT_EQ(form.Item(0)->m_nWidth, 283);
    EXPECT_EQ(form.m_bSystem, 0);
}

TEST(ListFormDialog, KeysReachTheGridAndOkFirstTakesAWidthBeingTyped)
{
    CExGridCtrl::RegisterWindowClass();
    AfxTestHook hook;
    CListFormData form;
    form.m_strName = "写真帳";
    form.AddItem("工種", 1440);
    form.AddItem("種別", 1440);
    BOOL routed = FALSE;
    int rowAfterDown = 0, firstOk = 0;
    bool editorAfterOk = true;
    CString width;
    hook.AnswerDialog(IDD_LIST_FORM, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgListFormSet*>(d);
        dlg->m_columns.SetFocus();
        dlg->m_columns.MoveCurrent(1, 1);
        // An arrow goes to the grid, not to the dialog's navigation.
        MSG down = {dlg->m_columns.m_hWnd, WM_KEYDOWN, VK_DOWN, 0};
        routed = dlg->PreTranslateMessage(&down);
        rowAfterDown = dlg->m_columns.GetRow();
        // OK while a width is typed ends the typing by its rules and stays.
        dlg->m_columns.ShowEdit(1, 1, 0);
        dlg->m_columns.SetControlText("250");
        firstOk = AfxTestHook::Click(dlg, IDOK);
        editorAfterOk = dlg->m_columns.GetVisibleCtrl() != 0;
        width = dlg->m_columns.GetTextMatrix(1, 1);
        return AfxTestHook::Click(dlg, IDOK);
    });
    CDlgListFormSet dlg(&form, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(routed);
    EXPECT_EQ(rowAfterDown, 2);
    EXPECT_EQ(firstOk, -1);
    EXPECT_FALSE(editorAfterOk);
    EXPECT_EQ(width, "100.0");
    ASSERT_EQ(form.ItemCount(), 2);
    EXPECT_EQ(form.Item(0)->m_nWidth, CDlgListFormSet::WidthTwips(100.0));
}

// ---- The list form dialog as a person meets it -------------------------------------

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

namespace {

QWidget* WidgetOf(CWnd* w) { return w && w->GetSafeHwnd() ? static_cast<QWidget*>(AfxGetQWidget(w->m_hWnd)) : nullptr; }

QImage Shot(CWnd* w)
{
    QWidget* q = WidgetOf(w);
    return q ? q->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// Dark (text) pixels in a rectangle of a picture.
int Ink(const QImage& shot, const QRect& r)
{
    int n = 0;
    QRect in = r & shot.rect();
    for (int y = in.top(); y <= in.bottom(); y++)
        for (int x = in.left(); x <= in.right(); x++) n += qGray(shot.pixel(x, y)) < 100;
    return n;
}

void DoubleClickAt(CWnd* w, QPoint at)
{
    QWidget* q = WidgetOf(w);
    ASSERT_NE(q, nullptr);
    QPointF p(at), g(q->mapToGlobal(at));
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, p, g, Qt::LeftButton, t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(q, &e);
    }
    AfxPumpPendingMessages();
}

}  // namespace

// Both grids show their first column: the item list its names, the column
// list its two headers; a double click on an item's row puts it into the
// form, where it shows.
TEST(ListFormDialog, BothGridsShowTheirItemsAndADoubleClickAddsOne)
{
    CExGridCtrl::RegisterWindowClass();
    AfxTestHook hook;
    CListFormData form;
    int itemInk = -1, headerLeftInk = -1, headerRightInk = -1, addedInk = -1;
    bool okAfter = false;
    hook.AnswerDialog(IDD_LIST_FORM, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgListFormSet*>(d);
        AfxPumpPendingMessages();
        QImage items = Shot(&dlg->m_items);
        // Row 0 is the header; the data rows follow, 16 pixels and a line each.
        itemInk = Ink(items, QRect(0, 17, items.width(), 17 * 4));
        QImage columns = Shot(&dlg->m_columns);
        // Column 0 is 2160 twips (144 pixels) wide: "印刷項目" left of that line, "幅(mm)" right of it.
        headerLeftInk = Ink(columns, QRect(0, 0, 140, 16));
        headerRightInk = Ink(columns, QRect(148, 0, columns.width() - 148, 16));
        DoubleClickAt(&dlg->m_items, QPoint(30, 17 + 8));
        columns = Shot(&dlg->m_columns);
        addedInk = Ink(columns, QRect(0, 17, 140, 16));
        okAfter = dlg->GetDlgItem(IDOK)->IsWindowEnabled() != 0;
        return IDCANCEL;
    });
    CDlgListFormSet dlg(&form, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_GT(itemInk, 30) << "the item list shows no names";
    EXPECT_GT(headerLeftInk, 10) << "the column list does not show 印刷項目";
    EXPECT_GT(headerRightInk, 10) << "the column list does not show 幅(mm)";
    EXPECT_GT(addedInk, 10) << "the double-clicked item does not show in the form";
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(form.ItemCount(), 0);  // cancelled
    EXPECT_EQ(form.m_strName, "");   // the proposed name reaches the form only on OK
}

// The headings stand centred over their columns, and the lines edit selects
// its number when it gets the focus, so that a typed digit replaces it.
TEST(ListFormDialog, HeadingsAreCentredAndTheLinesAreSelectedOnEntry)
{
    CExGridCtrl::RegisterWindowClass();
    AfxTestHook hook;
    CListFormData form;
    int edgeInk = -1, middleInk = -1, selStart = -1, selEnd = -1;
    hook.AnswerDialog(IDD_LIST_FORM, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgListFormSet*>(d);
        AfxPumpPendingMessages();
        QImage items = Shot(&dlg->m_items);
        // "項目名" is three characters (about 36 pixels) in a column of the grid's width.
        edgeInk = Ink(items, QRect(0, 0, 30, 16));
        middleInk = Ink(items, QRect(items.width() / 2 - 20, 0, 40, 16));
        CWnd* lines = dlg->GetDlgItem(IDC_LF_LINES);
        lines->SetFocus();
        AfxPumpPendingMessages();
        DWORD sel = (DWORD)lines->SendMessage(EM_GETSEL);
        selStart = LOWORD(sel);
        selEnd = HIWORD(sel);
        return IDCANCEL;
    });
    CDlgListFormSet dlg(&form, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(edgeInk, 0) << "the heading starts at the left edge";
    EXPECT_GT(middleInk, 10) << "the heading is not in the middle";
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 1);
}

// The grids size their columns to their width: neither shows a sideways
// scroll bar, when the dialog opens nor once the form holds more items than
// its grid shows (its upright bar then takes part of the width).
TEST(ListFormDialog, NeitherGridScrollsSideways)
{
    CExGridCtrl::RegisterWindowClass();
    AfxTestHook hook;
    CListFormData form;
    std::vector<std::string> shown;
    hook.AnswerDialog(IDD_LIST_FORM, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgListFormSet*>(d);
        AfxPumpPendingMessages();
        auto sideways = [&](const char* when) {
            for (CWnd* grid : {(CWnd*)&dlg->m_items, (CWnd*)&dlg->m_columns}) {
                QWidget* q = WidgetOf(grid);
                if (!q) continue;
                for (QScrollBar* bar : q->findChildren<QScrollBar*>())
                    if (bar->orientation() == Qt::Horizontal && bar->isVisibleTo(q))
                        shown.push_back(std::string(grid == &dlg->m_items ? "item list" : "column list") + " " + when);
            }
        };
        sideways("on opening");
        for (int i = 0; i < 12; i++) DoubleClickAt(&dlg->m_items, QPoint(30, 17 + 8));
        sideways("with 12 items");
        return IDCANCEL;
    });
    CDlgListFormSet dlg(&form, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(shown.empty()) << "a sideways scroll bar shows: " << (shown.empty() ? "" : shown.front());
}
