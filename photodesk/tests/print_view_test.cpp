// Printing and the print preview through the photo view, on a construction
// of the engine under test: the pages in a PDF read back by poppler, the
// preview window, the construction's print mark on every path, and a second
// client in the construction refusing both.
#include <afxdlgs.h>
#include <afxdocview_.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include <Cabinet.h>
#include <Construction.h>
#include <Enterprise.h>

#include "pdf_tools.h"
#include "DeskPrint.h"
#include "MainOption.h"
#include "DocCmdIds.h"
#include "DocCommands.h"
#include "LeftView.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "desk_panes.h"
#include "print_res.h"
#include "rectest.h"

namespace {

using dbms_testing::HavePoppler;
using dbms_testing::PdfPages;
using dbms_testing::PdfText;

const char kRefused[] = "他のユーザがアクセス中のため印刷または印刷プレビューを実行できません。";

class PrintViewTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_hook = std::make_unique<AfxTestHook>();
        InstallPrintDialogs();
        unsetenv("NX_PRINTER");
        AfxResetPrinterSettings();
        PrintRunState& st = ThePrintState();
        st.m_settings = CPrintSettings();
        st.m_forms.RemoveAll();
        st.m_forms.m_bLoaded = 1;
        MainOption.m_bPrtPageNo = MainOption.m_bPrtConName = MainOption.m_bPrtCabName = 0;
        MainOption.m_nPrtSetting = MainOption.m_nPrtTab = MainOption.m_bPrtThumbInfo = 0;

        m_client = &Connect();
        g_pDBSystem = m_client->sys;
        g_pDBSystem->Init();
        long ent = 0;
        ASSERT_TRUE(desk_testing::AddConstruction("帳票工事", ent, m_con));
        m_ent = ent;
        ASSERT_TRUE(desk_testing::OpenPanes(ent, m_con, m_frame, m_doc, m_tree, m_view));
        CCabinet* box = m_doc->m_pCon->RootCab()->CreateCab("箱A", 0);
        ASSERT_NE(box, nullptr);
        long id = 9001;
        for (const char* title : {"床掘状況", "基礎砕石", "型枠組立", "配筋検査"})
            InsertPicture(id++, m_con, box->ID(), {}, ", [写真タイトル]", CString(", '") + title + "'");
        m_box = box->ID();
        m_doc->SetCurrentCab((int)m_box);
    }
    void TearDown() override
    {
        if (m_view && m_view->GetSafeHwnd())
            if (CPrintPreviewWnd* preview = CPrintPreviewWnd::Of(m_view)) preview->Close();
        if (m_doc) m_doc->CloseConstruction(0);
        if (m_frame.GetSafeHwnd()) m_frame.DestroyWindow();
        delete m_doc;
        for (auto& c : m_clients)
            if (c.sys && &c != m_client) Drop(c);
        if (m_client && m_client->sys) {
            Use(*m_client);
            m_client->sys->Exit();
        }
        g_pDBSystem = nullptr;
        ThePrintState().m_forms.RemoveAll();
        m_hook.reset();
        RecordsTest::TearDown();
    }
    int Marked() { return m_doc->m_pCon->IsAccess(ACCESS_PRINT) ? 1 : 0; }
    bool Shown(const std::string& part) const
    {
        for (auto& r : m_hook->Shown())
            if (r.text.find(part) != std::string::npos) return true;
        return false;
    }
    // The print dialog on its photo tab, three photos a sheet (two pages for
    // the four photos); the page count it shows and whether the construction
    // was marked while it was open.
    AfxTestHook::DialogScript PhotoSheets(int answer, const char* fromPage = nullptr, const char* toPage = nullptr)
    {
        return [this, answer, fromPage, toPage](CDialog* d) {
            auto* dlg = static_cast<CDlgPrintMain*>(d);
            CString caption;
            dlg->GetWindowText(caption);
            m_caption = (LPCTSTR)caption;
            m_markedInDialog = Marked();
            dlg->m_tab.CTabCtrl::SetCurSel(1);
            NMHDR hdr{dlg->m_tab.m_hWnd, IDC_PR_TAB, (UINT)TCN_SELCHANGE};
            dlg->m_tab.SetCurSel(1);
            dlg->SendMessage(WM_NOTIFY, IDC_PR_TAB, (LPARAM)&hdr);
            AfxTestHook::Click(&dlg->m_photo, IDC_PR_THREE);
            m_pages = AfxTestHook::GetText(&dlg->m_photo, IDC_PR_PAGES);
            if (fromPage) {
                AfxTestHook::Click(dlg, IDC_PR_RANGE);
                AfxTestHook::SetText(dlg, IDC_PR_FROM, fromPage);
                AfxTestHook::SetText(dlg, IDC_PR_TO, toPage);
            }
            return answer == IDOK ? AfxTestHook::Click(dlg, IDOK) : answer;
        };
    }
    // The command as the menu sends it, through the photo view.
    void Command(UINT id) { m_view->SendMessage(WM_COMMAND, id, 0); }

    Client* m_client = nullptr;
    CFrameWnd m_frame;
    CQvDBMainDoc* m_doc = nullptr;
    CLeftView* m_tree = nullptr;
    CQvDBMainView* m_view = nullptr;
    long m_ent = 0, m_con = 0, m_box = 0;
    std::unique_ptr<AfxTestHook> m_hook;
    std::string m_caption, m_pages;
    int m_markedInDialog = -1;
};

}  // namespace

// The print command: the dialog runs under the print mark, the chosen sheets
// and page range are printed into the PDF file asked for, and the mark is
// cleared whether the pages were printed, the dialog was cancelled or the
// file was not given.
TEST_P(PrintViewTest, PrintingWritesTheChosenSheetsAndEveryEndClearsTheMark)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    struct Case {
        const char* name;
        int dialog;
        BOOL fileGiven;
        const char *fromPage, *toPage;
        int pages;  // -1: nothing printed
        const char* shown;
        const char* notShown;
    } cases[] = {
        {"printed", IDOK, TRUE, nullptr, nullptr, 2, u8"床掘状況", nullptr},
        {"second page", IDOK, TRUE, "2", "2", 1, u8"配筋検査", u8"床掘状況"},
        {"dialog cancelled", IDCANCEL, TRUE, nullptr, nullptr, -1, nullptr, nullptr},
        {"no file given", IDOK, FALSE, nullptr, nullptr, -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::string pdf = (m_home / (std::string(c.name) + ".pdf")).string();
        m_hook->Clear();
        m_markedInDialog = -1;
        m_hook->AnswerDialog(IDD_PRINT_MAIN, PhotoSheets(c.dialog, c.fromPage, c.toPage));
        AfxFileAnswer file;
        file.bOK = c.fileGiven;
        file.paths = {pdf};
        m_hook->AnswerFileDialog(file);
        Command(ID_FILE_PRINT);
        EXPECT_EQ(m_caption, "印刷") << c.name;
        EXPECT_EQ(m_markedInDialog, 1) << c.name;
        EXPECT_EQ(Marked(), 0) << c.name;
        EXPECT_FALSE(m_view->HoldsPrintMark()) << c.name;
        if (c.pages < 0) {
            EXPECT_FALSE(std::filesystem::exists(pdf)) << c.name;
            continue;
        }
        EXPECT_EQ(m_pages, "2");
        ASSERT_EQ(PdfPages(pdf), c.pages) << c.name;
        std::string text = PdfText(pdf);
        EXPECT_NE(text.find(c.shown), std::string::npos) << c.name << "\n" << text;
        if (c.notShown) EXPECT_EQ(text.find(c.notShown), std::string::npos) << c.name << "\n" << text;
    }
}

// The preview: its set-up runs the dialog under the print mark, the window
// shows the pages the dialog counted, and the mark stays until the window
// closes. Cancel in the dialog opens nothing and leaves no mark.
TEST_P(PrintViewTest, PreviewShowsTheSheetsUntilItsWindowCloses)
{
    m_hook->AnswerDialog(IDD_PRINT_MAIN, PhotoSheets(IDCANCEL));
    Command(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(m_markedInDialog, 1);
    EXPECT_EQ(CPrintPreviewWnd::Of(m_view), nullptr);
    EXPECT_EQ(Marked(), 0);

    m_hook->AnswerDialog(IDD_PRINT_MAIN, PhotoSheets(IDOK));
    Command(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(m_caption, "印刷ﾌﾟﾚﾋﾞｭｰ");
    CPrintPreviewWnd* preview = CPrintPreviewWnd::Of(m_view);
    ASSERT_NE(preview, nullptr) << (m_hook->Shown().empty() ? "" : m_hook->Shown()[0].text);
    EXPECT_EQ(m_pages, "2");
    EXPECT_EQ(preview->GetPageCount(), 2);
    EXPECT_FALSE(preview->IsPageBlank(1));
    EXPECT_FALSE(preview->IsPageBlank(2));
    preview->ShowPage(5);
    EXPECT_EQ(preview->GetCurPage(), 2);
    EXPECT_EQ(Marked(), 1) << "the construction is marked while the preview is open";

    preview->Close();
    EXPECT_EQ(CPrintPreviewWnd::Of(m_view), nullptr);
    EXPECT_EQ(Marked(), 0);
    EXPECT_FALSE(m_view->HoldsPrintMark());

}

// Closing the construction, or opening another one, while the preview is
// open ends the preview first, so the print mark is cleared on the
// construction it was set on. A second client left in that construction
// keeps its marks from being cleared with the last user.
TEST_P(PrintViewTest, ClosingOrSwitchingTheConstructionEndsThePreviewAndItsMark)
{
    CEnterprise* e = g_pDBSystem->FindByID((int)m_ent);
    ASSERT_NE(e, nullptr);
    CConstruction* c = e->CreateItem("次の工事", nullptr, 1);
    ASSERT_NE(c, nullptr);
    const long next = c->ID();
    Client& other = Connect();
    Use(*m_client);
    const std::string access = "SELECT COALESCE(CON_ACCESS, 0) FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(m_con);
    const std::string join = "UPDATE USERTABLE SET CON_RECNO = " + std::to_string(m_con) +
                             ", OWNER_FLAG = 1 WHERE USER_ID = '" + std::string((LPCTSTR)other.id) +
                             "' AND USER_SUBNO = 0";
    const std::string leave = "UPDATE USERTABLE SET CON_RECNO = 0, OWNER_FLAG = 0 WHERE USER_ID = '" +
                              std::string((LPCTSTR)other.id) + "' AND USER_SUBNO = 0";
    for (const char* how : {"closed", "switched"}) {
        Exec(leave.c_str());
        if (!m_doc->m_pCon) m_doc->OpenConstruction((int)m_ent, (int)m_con);
        ASSERT_NE(m_doc->m_pCon, nullptr) << how;
        m_doc->SetCurrentCab((int)m_box);
        m_hook->AnswerDialog(IDD_PRINT_MAIN, PhotoSheets(IDOK));
        Command(ID_FILE_PRINT_PREVIEW);
        ASSERT_NE(CPrintPreviewWnd::Of(m_view), nullptr) << how;
        ASSERT_EQ(Marked(), 1) << how;
        Exec(join.c_str());

        if (std::string(how) == "closed")
            EXPECT_TRUE(m_doc->CloseConstruction(1)) << how;
        else
            m_doc->OpenConstruction((int)m_ent, (int)next);
        EXPECT_EQ(CPrintPreviewWnd::Of(m_view), nullptr) << how;
        EXPECT_FALSE(m_view->HoldsPrintMark()) << how;
        EXPECT_EQ(atoi(Raw(access.c_str()).c_str()) & ACCESS_PRINT, 0) << how;
    }
}

// A second client in the construction: both commands say so and start
// nothing, except in an unsorted box, which no other user shares and
// which is printed without a mark; a print mark left set refuses them too.
TEST_P(PrintViewTest, AnotherUserOrAMarkAlreadySetRefusesPrintAndPreview)
{
    bool dialogShown = false;
    auto answerDialog = [&]() {
        m_hook->Clear();
        m_hook->AnswerDialog(IDD_PRINT_MAIN, [&](CDialog*) {
            dialogShown = true;
            return IDCANCEL;
        });
    };
    Client& other = Connect();
    Use(*m_client);
    std::string join = "UPDATE USERTABLE SET CON_RECNO = " + std::to_string(m_con) + " WHERE USER_ID = '" +
                       std::string((LPCTSTR)other.id) + "' AND USER_SUBNO = 0";
    Exec(join.c_str());
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
        answerDialog();
        Command(id);
        EXPECT_TRUE(Shown(kRefused)) << id;
        EXPECT_FALSE(dialogShown) << id;
        EXPECT_EQ(Marked(), 0) << id;
        EXPECT_EQ(CPrintPreviewWnd::Of(m_view), nullptr) << id;
    }

    g_pDBSystem->SetNoFillingCab();
    m_doc->m_pNoFilling = CDBSystem::GetNoFillingCab();
    ASSERT_NE(m_doc->m_pNoFilling, nullptr);
    if (!m_doc->m_pNoFilling->RootCab()) m_doc->m_pNoFilling->Init(1, 1);
    if (!m_doc->m_pNoFilling->RootCab()) m_doc->m_pNoFilling->CreateCab("未整理");
    ASSERT_NE(m_doc->m_pNoFilling->RootCab(), nullptr);
    CCabinet* unsorted = m_doc->m_pNoFilling->RootCab()->CreateCab("未整理1", 0);
    ASSERT_NE(unsorted, nullptr);
    InsertPicture(9101, m_doc->m_pNoFilling->ID(), unsorted->ID(), {});
    m_doc->SetCurrentCab((int)unsorted->ID());
    m_view->LoadCabinet((int)unsorted->ID(), 0);
    answerDialog();
    Command(ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(Shown(kRefused));
    EXPECT_EQ(Marked(), 0);
    EXPECT_FALSE(m_view->HoldsPrintMark());
    dialogShown = false;
    m_doc->SetCurrentCab((int)m_box);
    m_view->LoadCabinet((int)m_box, 0);

    Drop(other);
    Use(*m_client);
    m_doc->m_pCon->SetAccess(ACCESS_PRINT);
    answerDialog();
    Command(ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(Shown(kRefused));
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(Marked(), 1) << "a mark this run did not set stays";
}

INSTANTIATE_ON_BOTH_ENGINES(PrintViewTest);
