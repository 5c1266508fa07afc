// The print command through its dialog, the construction information job,
// and the slide show, on a photo database of the engine under test
// (offscreen, dialogs answered by the framework's test hook).
#include <algorithm>

#include "pdf_tools.h"
#include "records_env.h"

#include "DocCmdIds.h"
#include "ListForm.h"
#include "DeskPrint.h"
#include "MainOption.h"
#include "PrintRun.h"
#include "QvDBMainDoc.h"
#include "SlideShow.h"
#include "SlideShowRes.h"
#include "print_res.h"

#include <Cabinet.h>
#include <Construction.h>
#include <Picture.h>

#include <afxdlgs.h>
#include <afxdocview_.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

using dbms_testing::HavePoppler;
using dbms_testing::PdfPages;
using dbms_testing::PdfText;

// Drives the print command, the construction information job and the slide show from end to end
// and judges them by their results: dialog texts, shared print state and finished PDF files. The
// fixture gives each test one construction with two empty boxes and a document whose current box
// is the first. A test adds photos, presets the option record where it needs to, then calls Print
// with a script that works the open dialog and returns its result code. Values wanted from the
// dialog are copied out inside the script, since they are compared after the command has returned.
// The answers for dialogs must be registered with the hook before the action that opens them.
class PrintCommandTest : public RecordsTest {
protected:
    // Leaves at once when the base set-up skipped or failed, so m_con and m_doc may still be null
    // in TearDown. The print state and the option record are globals shared by the whole process;
    // both are put back to zero here, otherwise a tab or form chosen by one test would be the
    // starting point of the next.
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        unsetenv("NX_PRINTER");
        AfxResetPrinterSettings();
        m_con = NewConstruction("帳票工事");
        ASSERT_NE(m_con, nullptr);
        m_a = m_con->RootCab()->CreateCab("箱A", 0);
        m_b = m_con->RootCab()->CreateCab("箱B", 0);
        ASSERT_TRUE(m_a && m_b);
        m_doc = new CQvDBMainDoc;
        m_doc->m_pCon = m_con;
        m_doc->m_pEnt = m_ent.get();
        m_doc->m_nEnt = 1;
        m_doc->m_nCon = (int)m_con->ID();
        m_doc->m_nCurCab = (int)m_a->ID();
        // Each test starts as a new program run.
        PrintRunState& st = ThePrintState();
        st.m_settings = CPrintSettings();
        st.m_forms.RemoveAll();
        // The empty form list is marked as loaded, and a test that needs a form puts its own in
        // with AddForm.
        st.m_forms.m_bLoaded = 1;
        // The dialog starts from the option record's print choices.
        MainOption.m_bPrtPageNo = MainOption.m_bPrtConName = MainOption.m_bPrtCabName = 0;
        MainOption.m_nPrtSetting = MainOption.m_nPrtTab = MainOption.m_bPrtThumbInfo = 0;
    }
    // The order matters: the document loses its pointer to the construction before it is deleted,
    // and the construction is ended after that, by the fixture alone. The null checks serve a
    // SetUp that stopped early.
    void TearDown() override
    {
        ThePrintState().m_forms.RemoveAll();
        if (m_doc) m_doc->m_pCon = nullptr;
        delete m_doc;
        if (m_con) m_con->Exit();
        RecordsTest::TearDown();
    }
    // Makes a new photo file, files it in the box and returns its record number, or 0 with a
    // failed expectation when the box refuses it. The title is written into the record by SQL
    // afterwards, because AddPicture is given only the path. It stands between single quotes in
    // the statement, so a title must not contain one.
    long Add(CCabinet* box, const char* title)
    {
        // Static, so the number goes on rising through all tests of the process and no two photos
        // share a file name: the first is DSC_0101.JPG. The same number is handed to Photo as its
        // seed.
        static int seed = 100;
        ++seed;
        CString file;
        file.Format("DSC_%04d.JPG", seed);
        CPicture* pic = box->AddPicture(Photo(file, "2024:05:06 07:08:09", 80, 60, seed).c_str());
        EXPECT_NE(pic, nullptr);
        if (!pic) return 0;
        long id = pic->ID();
        CString sql;
        sql.Format("UPDATE PICTURE SET [写真タイトル] = '%s' WHERE PIC_RECNO = %ld", title, id);
        Exec(db.TranslateSQL(sql));
        return id;
    }
    // The print command with the dialog run by a script and the PDF file
    // asked for answered.
    void Print(const std::string& pdf, AfxTestHook::DialogScript script)
    {
        m_hook->AnswerDialog(IDD_PRINT_MAIN, script);
        AfxFileAnswer file;
        file.paths = {pdf};
        m_hook->AnswerFileDialog(file);
        m_doc->OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr);
    }
    // Looks for a part of the text in the message boxes recorded so far, so a test can name just
    // the sentence it cares about.
    bool Shown(const char* part) const
    {
        for (auto& r : m_hook->Shown())
            if (r.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Imitates a user's click on a tab. A tab control sends no TCN_SELCHANGE when its selection is
    // set by program, so the notification is built and sent by hand after the control's own
    // selection and the derived class's SetCurSel have both been set. Without it the dialog would
    // not be told of the change.
    static void SelectTab(CDlgPrintMain* dlg, int tab)
    {
        dlg->m_tab.CTabCtrl::SetCurSel(tab);
        NMHDR hdr{dlg->m_tab.m_hWnd, IDC_PR_TAB, (UINT)TCN_SELCHANGE};
        dlg->m_tab.SetCurSel(tab);
        dlg->SendMessage(WM_NOTIFY, IDC_PR_TAB, (LPARAM)&hdr);
    }
    std::string Pdf(const char* name) { return (m_root / name).string(); }

    CConstruction* m_con = nullptr;
    CCabinet *m_a = nullptr, *m_b = nullptr;
    CQvDBMainDoc* m_doc = nullptr;
};

}  // namespace

TEST_P(PrintCommandTest, PhotoSheetsChosenInTheDialogArePrintedAndTheChoiceIsKept)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    // Four photos in one box and two in the other, at three a sheet, tell whether a box starts a
    // new sheet: 3 + 1 and then 2 make three sheets, whereas six photos in one run would fill only
    // two.
    for (const char* t : {"床掘", "基礎", "型枠", "配筋"}) Add(m_a, t);
    Add(m_b, "埋戻");
    Add(m_b, "舗装");
    std::string pdf = Pdf("photos.pdf");
    std::string thumbCount, pages, caption;
    Print(pdf, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgPrintMain*>(d);
        CString text;
        dlg->GetWindowText(text);
        caption = (LPCTSTR)text;
        // First print of the run: thumbnails of every box, large.
        thumbCount = AfxTestHook::GetText(&dlg->m_thumb, IDC_PR_COUNT);
        SelectTab(dlg, 1);
        AfxTestHook::Click(&dlg->m_photo, IDC_PR_THREE);
        AfxTestHook::Click(&dlg->m_photo, IDC_PR_PAGENO);
        AfxTestHook::Click(&dlg->m_photo, IDC_PR_CABNAME);
        pages = AfxTestHook::GetText(&dlg->m_photo, IDC_PR_PAGES);
        return AfxTestHook::Click(dlg, IDOK);
    });
    EXPECT_EQ(caption, "印刷");
    EXPECT_EQ(thumbCount, "6");
    EXPECT_EQ(pages, "3");
    ASSERT_EQ(PdfPages(pdf), 3);
    EXPECT_NE(PdfText(pdf, 1).find(u8"箱A(1)"), std::string::npos) << PdfText(pdf, 1);
    // The fourth photo of the first box is the one left over for the second sheet.
    EXPECT_NE(PdfText(pdf, 2).find(u8"配筋"), std::string::npos);
    EXPECT_NE(PdfText(pdf, 3).find("- 3/3 -"), std::string::npos) << PdfText(pdf, 3);
    // The photo tab, three a sheet, all photos, reopened next time; the print
    // mark of the construction is gone.
    EXPECT_EQ(ThePrintState().m_settings.m_nTab, 1);
    EXPECT_EQ(ThePrintState().m_settings.m_nSetting, 0x120u);
    EXPECT_EQ(m_con->IsAccess(ACCESS_PRINT), 0);
}

// The choices of the print dialog go into the option record and come back
// from the registry in the next program run: the tab, three photos a sheet,
// the header and footer ticks.
TEST_P(PrintCommandTest, TheChoicesOfTheDialogOutliveTheProgramRun)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    Add(m_a, "床掘");
    Print(Pdf("first.pdf"), [&](CDialog* d) {
        auto* dlg = static_cast<CDlgPrintMain*>(d);
        SelectTab(dlg, 1);
        AfxTestHook::Click(&dlg->m_photo, IDC_PR_THREE);
        AfxTestHook::Click(&dlg->m_photo, IDC_PR_PAGENO);
        return AfxTestHook::Click(dlg, IDOK);
    });
    // The process number and this counter give every run of the test its own registry key, so the
    // run on the other database engine cannot read choices saved by this one.
    static int run = 0;
    CString path;
    path.Format("Software/NxPdTest/PrintChoices%d_%d/MAIN/OPTIONS", (int)getpid(), ++run);
    SaveMainOptions(HKEY_CURRENT_USER, path);
    // A new run: nothing of the last one is left in memory.
    ThePrintState().m_settings = CPrintSettings();
    // The record is cleared between saving and loading. Otherwise the values would still be in
    // memory and the checks below would pass even if nothing came back from the registry.
    MainOption.m_bPrtPageNo = MainOption.m_bPrtConName = MainOption.m_bPrtCabName = 0;
    MainOption.m_nPrtSetting = MainOption.m_nPrtTab = MainOption.m_bPrtThumbInfo = 0;
    LoadMainOptions(HKEY_CURRENT_USER, path);
    // Each starting value is the opposite of what is expected, so the test also fails if the
    // second script never runs. That script only reads the controls and cancels.
    int tab = -1;
    bool three = false, pageNo = false, conName = true;
    Print(Pdf("second.pdf"), [&](CDialog* d) {
        auto* dlg = static_cast<CDlgPrintMain*>(d);
        tab = dlg->m_tab.CTabCtrl::GetCurSel();
        three = dlg->m_photo.IsDlgButtonChecked(IDC_PR_THREE) != 0;
        pageNo = dlg->m_photo.IsDlgButtonChecked(IDC_PR_PAGENO) != 0;
        conName = dlg->m_photo.IsDlgButtonChecked(IDC_PR_ITEMS) != 0;
        return IDCANCEL;
    });
    EXPECT_EQ(tab, 1);
    EXPECT_TRUE(three);
    EXPECT_TRUE(pageNo);
    EXPECT_FALSE(conName);
}

TEST_P(PrintCommandTest, TheSetUpFormChoosesPaperAndOrientationForTheSheetsAndThePdf)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    for (const char* t : {"床掘", "基礎", "型枠"}) Add(m_a, t);
    // The sizes are those of the turned sheet in points, millimetres / 25.4 * 72: A3 landscape is
    // 420 mm wide, which gives 1190.55. Three photos stand side by side on a landscape sheet and
    // one above the other on a portrait one, so columns and rows change places with the
    // orientation.
    struct {
        int paper, orientation;
        bool cancel;
        const char *paperText, *orientText;
        int cols, rows;
        double widthPt, heightPt;
    } cases[] = {
        {DMPAPER_A3, DMORIENT_LANDSCAPE, false, "A3 シート、297 × 420 mm", "印刷の向き：横", 3, 1, 1190.55, 841.89},
        {DMPAPER_B5, DMORIENT_PORTRAIT, false, "B5 シート、182 × 257 mm", "印刷の向き：縦", 1, 3, 515.91, 728.5},
        {DMPAPER_LETTER, DMORIENT_LANDSCAPE, false, "Letter、8 1/2 × 11 インチ", "印刷の向き：横", 3, 1, 792, 612},
        // Cancel in the set-up form: the defaults stay.
        {DMPAPER_A3, DMORIENT_LANDSCAPE, true, "A4 シート、210 × 297 mm", "印刷の向き：縦", 1, 3, 595.28, 841.89},
    };
    // A destructor does the clearing because a failed ASSERT returns from the middle of the test.
    // The variables go first and the settings are reset after them, so that later tests do not
    // start from this test's paper.
    struct Unset {
        ~Unset()
        {
            unsetenv("NX_PRINTER_PAPER");
            unsetenv("NX_PRINTER_ORIENTATION");
            AfxResetPrinterSettings();
        }
    } unset;
    // The variables give only the defaults the set-up form starts from.
    setenv("NX_PRINTER_PAPER", "A4", 1);
    setenv("NX_PRINTER_ORIENTATION", "portrait", 1);
    for (auto& c : cases) {
        // Every case starts again from the defaults and the same option record; without this the
        // last case, which cancels, could be showing paper chosen by the one before.
        AfxResetPrinterSettings();
        MainOption.m_nPrtSetting = 0x120;  // all photos, three a sheet
        MainOption.m_nPrtTab = 1;
        std::string pdf = Pdf("paper.pdf"), paper, orientation;
        Print(pdf, [&](CDialog* d) {
            AfxPrintAnswer a;
            // A cancelled form is still given A3 and landscape as its answer. The labels and the
            // PDF must then stay at A4 portrait, which shows that the values are ignored and not
            // merely absent.
            a.bOK = !c.cancel;
            a.paper = c.paper;
            a.orientation = c.orientation;
            // Registered before the click, because the click on the set-up button opens the form
            // and needs its answer there and then. The two labels are read once the form has
            // closed.
            m_hook->AnswerPrintDialog(a);
            AfxTestHook::Click(d, IDC_PR_SETUP);
            paper = AfxTestHook::GetText(d, IDC_PR_PAPER);
            orientation = AfxTestHook::GetText(d, IDC_PR_ORIENT);
            return AfxTestHook::Click(d, IDOK);
        });
        EXPECT_EQ(paper, c.paperText) << c.paper;
        EXPECT_EQ(orientation, c.orientText) << c.paper;
        // The photo job stays in the shared print state after the command has returned, so the
        // grid it was laid out with can be checked beside the file.
        const CPrintImageData& job = ThePrintState().m_photo;
        EXPECT_EQ(job.m_nCols, c.cols) << c.paper;
        EXPECT_EQ(job.m_nRows, c.rows) << c.paper;
        ASSERT_EQ(PdfPages(pdf), 1) << c.paper;
        double w = 0, h = 0;
        std::string info = dbms_testing::PdfInfo(pdf);
        size_t at = info.find("Page size:");
        ASSERT_NE(at, std::string::npos);
        // The size is taken from pdfinfo's text output. Both numbers must be read, or the
        // comparison below would run on zeros; the tolerance of 1.5 points absorbs rounding to
        // device units.
        ASSERT_EQ(sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2) << info;
        EXPECT_NEAR(w, c.widthPt, 1.5) << c.paper;
        EXPECT_NEAR(h, c.heightPt, 1.5) << c.paper;
    }
}

TEST_P(PrintCommandTest, PageRangeAndCopiesAreChecked)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    // Three photos at one a sheet give exactly three pages, which is where the upper limit in the
    // expected message comes from.
    for (const char* t : {"一", "二", "三"}) Add(m_a, t);
    MainOption.m_nPrtSetting = 0x102;  // all photos of the current box, one a sheet
    MainOption.m_nPrtTab = 1;
    std::string pdf = Pdf("range.pdf");
    std::string copies;
    m_hook->AnswerMessageBox(IDOK, "ページ範囲が無効です。");
    Print(pdf, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgPrintMain*>(d);
        // The page boxes show five digits beside their spin buttons (the
        // last page of an open range is 65535).
        for (UINT id : {IDC_PR_FROM, IDC_PR_TO}) {
            CWnd* edit = dlg->GetDlgItem(id);
            CWnd* spin = dlg->GetDlgItem(id == IDC_PR_FROM ? IDC_PR_FROM_SPIN : IDC_PR_TO_SPIN);
            if (!edit || !spin) {
                ADD_FAILURE() << "no page box " << id;
                continue;
            }
            CRect box, arrows;
            edit->GetWindowRect(&box);
            spin->GetWindowRect(&arrows);
            CClientDC dc(edit);
            // A fresh DC does not carry the control's font, so it is selected before measuring;
            // the old one goes back in before the DC is released.
            CFont* old = dc.SelectObject(edit->GetFont());
            CSize digits = dc.GetTextExtent("65535", 5);
            dc.SelectObject(old);
            const int shown = std::min(box.right, arrows.left) - box.left - 6;  // borders and margins
            EXPECT_GE(shown, digits.cx) << "page box " << id;
        }
        AfxTestHook::SetText(dlg, IDC_PR_COPIES, "250");
        // Setting the text by program moves no focus, so the message that makes the dialog check
        // the number is sent by hand. 250 is then cut to 100.
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PR_COPIES, EN_KILLFOCUS), 0);
        copies = AfxTestHook::GetText(dlg, IDC_PR_COPIES);
        AfxTestHook::Click(dlg, IDC_PR_RANGE);
        AfxTestHook::SetText(dlg, IDC_PR_FROM, "0");
        AfxTestHook::SetText(dlg, IDC_PR_TO, "2");
        EXPECT_EQ(AfxTestHook::Click(dlg, IDOK), -1);  // refused, the dialog stays
        // An end below the start prints the start page alone.
        AfxTestHook::SetText(dlg, IDC_PR_FROM, "3");
        AfxTestHook::SetText(dlg, IDC_PR_TO, "2");
        return AfxTestHook::Click(dlg, IDOK);
    });
    EXPECT_EQ(copies, "100");
    EXPECT_TRUE(Shown("1 から 3 までの数値を指定してください。"));
    ASSERT_EQ(PdfPages(pdf), 1);
    EXPECT_NE(PdfText(pdf, 1).find(u8"三"), std::string::npos);
}

TEST_P(PrintCommandTest, AListFormPrintsItsColumnsAndThumbnails)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    // The titles run from 写真A to 写真L, so finding the last of them in the text proves that the
    // twelfth row was printed too.
    for (int i = 1; i <= 12; i++) Add(m_a, CString("写真") + (char)('A' + i - 1));
    auto* form = new CListFormData;
    form->m_strName = "写真一覧";
    form->m_nLines = 3;
    form->AddItem("写真サムネイル", 2835);
    form->AddItem("写真タイトル", 2835);
    form->AddItem("参考図サムネイル2", 1417);
    // The form is allocated here and not deleted here; from now on it is reached through the
    // shared form list, which TearDown empties.
    ThePrintState().m_forms.AddForm(form);
    MainOption.m_nPrtSetting = 0x002;
    MainOption.m_nPrtTab = 2;
    MainOption.m_bPrtPageNo = 1;
    std::string pdf = Pdf("list.pdf");
    bool okBefore = true;
    std::string pages;
    Print(pdf, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgPrintMain*>(d);
        // No form chosen yet: nothing to print.
        okBefore = dlg->GetDlgItem(IDOK)->IsWindowEnabled() != 0;
        auto* page = static_cast<CListPrintPage*>(dlg->m_tab.GetPage(2));
        auto* list = static_cast<CListBox*>(page->GetDlgItem(IDC_PR_FORMS));
        // Selecting a list box entry by program sends no LBN_SELCHANGE, so the page is told of the
        // choice by a message of its own. Until then the OK button is disabled, and the page count
        // is read only afterwards.
        list->SetCurSel(0);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PR_FORMS, LBN_SELCHANGE), (LPARAM)list->m_hWnd);
        pages = AfxTestHook::GetText(page, IDC_PR_PAGES);
        return AfxTestHook::Click(dlg, IDOK);
    });
    EXPECT_FALSE(okBefore);
    // A4 at 300 dpi: (16838 - 1440) / 240 - 1 = 63, 21 rows of 3 lines: one page.
    EXPECT_EQ(pages, "1");
    ASSERT_EQ(PdfPages(pdf), 1);
    std::string text = PdfText(pdf, 1);
    EXPECT_NE(text.find(u8"写真タイトル"), std::string::npos) << text;
    EXPECT_NE(text.find(u8"写真L"), std::string::npos) << text;
    EXPECT_NE(text.find("- 1/1 -"), std::string::npos) << text;
}

// The PDF writer prints to the sheet's very edge; every sheet keeps the
// sheet margin from the paper's edge all the same (frames, photos, header and
// footer, tables), measured on poppler's rendering of the pages.
TEST_P(PrintCommandTest, SheetsKeepTheirMarginFromThePapersEdge)
{
    if (!HavePoppler() || !dbms_testing::HavePdfToPpm()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdftoppm) are not installed";
    for (const char* t : {"床掘", "基礎", "型枠", "配筋"}) Add(m_a, t);
    Add(m_b, "埋戻");
    auto* form = new CListFormData;
    form->m_strName = "写真一覧";
    form->AddItem("写真サムネイル", 2835);
    form->AddItem("写真タイトル", 9000);
    ThePrintState().m_forms.AddForm(form);
    // Twenty twips make one point, the unit in which the margin is compared with the rendered
    // pages.
    const double wanted = kSheetMarginTwips / 20.0;
    // Each tab of the dialog is covered, the photo and thumbnail tabs with two layouts each, so
    // that every kind of sheet is measured by the same rule.
    struct {
        int tab;
        unsigned setting;
        const char* what;
    } cases[] = {
        {1, 0x100, "photo sheets, one a sheet"},
        {1, 0x120, "photo sheets, three a sheet"},
        {0, 0x000, "thumbnails, large"},
        {0, 0x020, "thumbnails, small"},
        {2, 0x000, "list form"},
        {3, 0x000, "construction information"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainOption.m_nPrtSetting = c.setting;
        MainOption.m_nPrtTab = c.tab;
        // The header and footer ticks are all on, so their text counts in the measured margin as
        // well as the frames and tables.
        MainOption.m_bPrtPageNo = MainOption.m_bPrtConName = 1;
        MainOption.m_bPrtCabName = 1;
        std::string pdf = Pdf("margin.pdf");
        // All cases write to the same name. With the old file gone, a case that prints nothing
        // fails instead of being measured on the sheets of the one before.
        remove(pdf.c_str());
        Print(pdf, [&](CDialog* d) {
            auto* dlg = static_cast<CDlgPrintMain*>(d);
            if (c.tab == 2) {
                auto* page = static_cast<CListPrintPage*>(dlg->m_tab.GetPage(2));
                auto* list = static_cast<CListBox*>(page->GetDlgItem(IDC_PR_FORMS));
                list->SetCurSel(0);
                page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PR_FORMS, LBN_SELCHANGE), (LPARAM)list->m_hWnd);
            }
            return AfxTestHook::Click(dlg, IDOK);
        });
        ASSERT_GE(PdfPages(pdf), 1);
        // The result has two special ranges that must be ruled out before it is compared: below
        // zero when nothing could be rendered, and a huge number when the pages have no mark on
        // them. The huge one would pass the lower limit.
        const double margin = dbms_testing::PdfSmallestMargin(pdf);
        ASSERT_GE(margin, 0) << "pdftoppm rendered nothing";
        ASSERT_LT(margin, 1e9) << "the pages are blank";
        EXPECT_GE(margin, wanted);
        // The sheets use the paper: nothing stands far inside the margin.
        EXPECT_LT(margin, wanted + 24);
    }
}

// ---- Construction information ----------------------------------------------------------------

TEST(PrintInfo, TitlesAndDatesOfTheTables)
{
    // The two flags say which tables are present, basic and software. Both together share one
    // joined title, and with neither the title is empty, not a placeholder.
    EXPECT_EQ(CPrintInfoData::InfoTitle(true, true), "基礎・ソフトウェア情報");
    EXPECT_EQ(CPrintInfoData::InfoTitle(true, false), "基礎情報");
    EXPECT_EQ(CPrintInfoData::InfoTitle(false, true), "ソフトウェア情報");
    EXPECT_EQ(CPrintInfoData::InfoTitle(false, false), "");
    struct {
        const char *label, *value, *shown;
    } dates[] = {
        {"工期開始日", "20240401", "2024-04-01"},
        {"発注日", "2024041", "2024041"},     // seven characters stay as they are
        {"工事番号", "20240401", "20240401"},  // no "日" in the label
    };
    // The rows separate the two conditions: a label containing 日 and a value of eight characters.
    // The second row breaks the length and the third the label, and both values come back
    // unchanged.
    for (auto& d : dates) EXPECT_EQ(CPrintInfoData::DateValue(d.label, d.value), d.shown) << d.label;
}

TEST(PrintInfo, FieldsThatOverflowTheFirstPageGoOnTheNext)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    CPrintInfoData job;
    // One row in the basic table puts a second kind of table ahead of the long one, so the first
    // page has a heading that must not be repeated on the second.
    job.m_basic.push_back({"適用要領基準", "土木202303-01"});
    job.m_strBasicTitle = CPrintInfoData::InfoTitle(true, false);
    // Eighty rows at the form's 9-point size overflow one page and fit two.
    for (int i = 0; i < 80; i++) {
        CString name, view;
        // Two digits with a leading zero keep all eighty names the same length, so a text search
        // for one row cannot match part of another.
        name.Format("項目%02d", i);
        view.Format("表示%02d", i);
        job.m_construction.push_back({view, CString("値の説明文、") + name});
    }
    job.m_construction[0].value = CPrintInfoData::DateValue("工期開始日", "20240401");
    // The trial run finds the break.
    std::string pdf = (std::filesystem::temp_directory_path() / ("nxinfo_" + std::to_string(getpid()) + ".pdf")).string();
    // The file goes however the test ends.
    struct RemovedAtEnd {
        std::string path;
        ~RemovedAtEnd()
        {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    } removed{pdf};
    CPrintInfo trial;
    trial.m_pPD->m_pd.hDC = AfxCreatePrinterDC("PDF", pdf.c_str());
    ASSERT_NE(trial.m_pPD->m_pd.hDC, nullptr);
    CDC dc;
    dc.Attach(trial.m_pPD->m_pd.hDC);
    // The trial begins with a range of one page. While m_bPaginate is set, printing that page
    // finds that the rows do not fit, raises the last page to 2 and records where each page starts
    // and ends. The flag is cleared before the real print, which uses those records.
    trial.m_nCurPage = 1;
    trial.SetMaxPage(1);
    job.ResetPages(INFO_ALL);
    job.m_bPaginate = 1;
    job.BeginPrinting(&dc, &trial);
    job.PrintPage(&dc, &trial);
    job.EndPrinting(&dc, &trial);
    job.m_bPaginate = 0;
    // Gives the handle back without deleting it; the destructor of dc would otherwise delete a DC
    // that the trial's print dialog still refers to.
    dc.Detach();
    ASSERT_EQ(trial.GetMaxPage(), 2u);
    // The end of a page is the index of the first row not on it, and the next page starts at the
    // same index. With a split of 45, for example, 表示44 would be the last row of page one and 表示45
    // the first of page two, so no row is lost or printed twice.
    int split = job.m_end[0];
    EXPECT_GT(split, 10);
    EXPECT_LT(split, 80);
    EXPECT_EQ(job.m_kinds[1], INFO_CONSTRUCTION);
    EXPECT_EQ(job.m_first[1], split);

    ASSERT_TRUE(PrintJobToPdf(&job, 2, pdf.c_str()));
    ASSERT_EQ(PdfPages(pdf), 2);
    std::string p1 = PdfText(pdf, 1), p2 = PdfText(pdf, 2);
    EXPECT_NE(p1.find(u8"基礎情報"), std::string::npos) << p1;
    EXPECT_NE(p1.find("2024-04-01"), std::string::npos) << p1;
    CString last, next;
    last.Format("表示%02d", split - 1);
    next.Format("表示%02d", split);
    EXPECT_NE(p1.find(dbms::ToUtf8((LPCTSTR)last)), std::string::npos);
    EXPECT_EQ(p1.find(dbms::ToUtf8((LPCTSTR)next)), std::string::npos);
    EXPECT_NE(p2.find(u8"工事情報"), std::string::npos) << p2;
    EXPECT_NE(p2.find(dbms::ToUtf8((LPCTSTR)next)), std::string::npos) << p2;
    EXPECT_EQ(p2.find(u8"基礎情報"), std::string::npos) << p2;
}

// ---- Slide show ----------------------------------------------------------------------------

TEST(SlideShowLayout, PicturesAreFittedAndCentred)
{
    // A picture is only ever made smaller here, by one factor for both sides, and then centred.
    // For 600 x 1536 the height decides: 768 / 1536 = 0.5, giving 300 x 768 with (1024 - 300) / 2
    // = 362 free on the left. The 800 x 600 picture keeps its size, with 112 and 84 around it.
    struct {
        CSize image, client;
        CRect expected;
    } cases[] = {
        {{800, 600}, {1024, 768}, {112, 84, 912, 684}},   // smaller: as it is
        {{2048, 1536}, {1024, 768}, {0, 0, 1024, 768}},   // larger: fitted
        {{600, 1536}, {1024, 768}, {362, 0, 662, 768}},   // tall: to the full height
        {{1024, 300}, {1024, 768}, {0, 234, 1024, 534}},  // as wide: to the full width
    };
    for (auto& c : cases) EXPECT_EQ(CSlideShow::FitRect(c.image, c.client), c.expected) << c.image.cx;
}

// Steps the show without a window. Advance(1) goes forward and Advance(0) back; the result is 1
// when a photo is shown and 0 when the show has ended, which also sets m_bEnded. Nothing is shown
// until the first step after Gather.
TEST_P(PrintCommandTest, SlideShowClicksThroughAndSkipsAnUnreadablePhoto)
{
    long p1 = Add(m_a, "一枚目"), p2 = Add(m_a, "二枚目"), p3 = Add(m_a, "三枚目");
    {
        // Three photos, no repeat: shown in turn, a fourth step ends the show.
        CSlideShow show;
        show.m_pCon = m_con;
        show.m_nSource = CSlideShow::SRC_BOX;
        show.m_nBoxId = (int)m_a->ID();
        ASSERT_EQ(show.Gather(), 3);
        EXPECT_EQ(show.Advance(1), 1);
        EXPECT_EQ(show.m_strName, "一枚目");
        EXPECT_EQ(show.Caption(), "スライドショー 『 一枚目 』(1/3)");
        EXPECT_EQ(show.Advance(1), 1);
        EXPECT_EQ(show.Advance(1), 1);
        EXPECT_EQ(show.m_strName, "三枚目");
        EXPECT_EQ(show.Advance(1), 0);
        EXPECT_TRUE(show.m_bEnded);
    }
    {
        // Back from the first photo: the end without repeat, the last with it.
        CSlideShow show;
        show.m_pCon = m_con;
        // Here the photos are listed by record number instead of being taken from a box, and
        // Gather keeps the three that were put in. Positions count from 1, so going back from the
        // first with repeat on lands on 3.
        show.m_ids.Add((DWORD)p1);
        show.m_ids.Add((DWORD)p2);
        show.m_ids.Add((DWORD)p3);
        ASSERT_EQ(show.Gather(), 3);
        show.m_bRepeat = 1;
        ASSERT_EQ(show.Advance(1), 1);
        EXPECT_EQ(show.Advance(0), 1);
        EXPECT_EQ(show.m_strName, "三枚目");
        EXPECT_EQ(show.m_nPos, 3);
        show.m_bRepeat = 0;
        show.m_nPos = 1;
        EXPECT_EQ(show.Advance(0), 0);
        EXPECT_TRUE(show.m_bEnded);
    }
    {
        // The second photo's file is gone: skipped, repeat switched off.
        CPicture* pic = m_con->GetByIDPic(p2, 1);
        pic->Init(0);
        std::string file = Linux(pic->GetPicFileName(0));
        pic->Exit();
        delete pic;
        ASSERT_TRUE(std::filesystem::remove(file));
        CSlideShow show;
        show.m_pCon = m_con;
        show.m_nSource = CSlideShow::SRC_BOX;
        show.m_nBoxId = (int)m_a->ID();
        show.m_bRepeat = 1;
        ASSERT_EQ(show.Gather(), 3);
        m_hook->AnswerMessageBox(IDOK, "エラーの写真があるためリピートはされません。");
        EXPECT_EQ(show.Advance(1), 1);
        // One step passes over the missing second photo and lands on the third. Because repeat has
        // been switched off on the way, the next step ends the show instead of going back to the
        // first.
        EXPECT_EQ(show.Advance(1), 1);
        EXPECT_EQ(show.m_strName, "三枚目");
        EXPECT_EQ(show.m_bRepeat, 0);
        EXPECT_TRUE(Shown("エラーの写真があるためリピートはされません。"));
        EXPECT_EQ(show.Advance(1), 0);
    }
}

TEST_P(PrintCommandTest, SlideShowWindowDisablesTheMainWindowWhileItRuns)
{
    Add(m_a, "一枚目");
    Add(m_a, "二枚目");
    CFrameWnd main;
    ASSERT_TRUE(main.Create(nullptr, "main"));
    // The settings dialog: the box's photos, click mode, end.
    m_hook->AnswerDialog(IDD_SLIDESHOW_SET, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDOK); });
    // The command returns 1 while the show window is still open, with the first photo up and the
    // main window disabled for as long as it lasts.
    ASSERT_EQ(ShowSlideShowCommand(&main, m_doc, 0), 1);
    EXPECT_FALSE(main.IsWindowEnabled());
    // The show is the window with the property "SlideShow".
    HWND found = nullptr;
    ::EnumWindows(
        [](HWND h, LPARAM l) -> BOOL {
            if (::GetProp(h, "SlideShow")) *reinterpret_cast<HWND*>(l) = h;
            return TRUE;
        },
        (LPARAM)&found);
    ASSERT_NE(found, nullptr);
    ::SendMessage(found, WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(::IsWindow(found));
    // Past the last photo the show ends and gives the main window back.
    ::SendMessage(found, WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(::IsWindow(found));
    EXPECT_TRUE(main.IsWindowEnabled());
    main.DestroyWindow();
}

TEST_P(PrintCommandTest, ASlideShowWithNothingToShowSaysSo)
{
    // No photo has been added, so even accepted settings give an empty list: the command reports
    // it in a message box and returns 0 without a show. It is called without a parent window.
    m_hook->AnswerDialog(IDD_SLIDESHOW_SET, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDOK); });
    m_hook->AnswerMessageBox(IDOK, "表示する写真がありません。");
    EXPECT_EQ(ShowSlideShowCommand(nullptr, m_doc, 0), 0);
    EXPECT_TRUE(Shown("表示する写真がありません。"));
}

// Runs every test written with TEST_P once on each database engine. Those written with plain TEST
// use no database and run once.
INSTANTIATE_ON_BOTH_ENGINES(PrintCommandTest);
