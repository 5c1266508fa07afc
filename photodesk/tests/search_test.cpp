// The search window over a construction of the engine under test: the
// condition texts, simple and detail searches checked against the engine's
// own client, crafted cells refused before any query, the result list with
// its locks, edits and order, dragging found photos, and the compare and
// preview windows.
#include <afxtesthook.h>
#include <win/codepage.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <Cabinet.h>
#include <Construction.h>
#include <Enterprise.h>
#include <Picture.h>
#include <QueryCab.h>
#include <SiteFields.h>

#include "DocCommands.h"
#include "PhotoDragBlock.h"
#include "LeftView.h"
#include "MainOption.h"
#include "PshQuery.h"
#include "QueryCond.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "client_session.h"
#include "desk_panes.h"
#include "SearchDlgs.h"
#include "ExifJpeg.h"
#include "rectest.h"
#include "resource.h"
#include "iconbits.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

// ---- condition texts (no database) ----------------------------------------------------------

TEST(ConditionTexts, EachOperatorWritesItsTextAndReadsItBack)
{
    // Key one is "abc" and key two "xyz" in each case, so a text can show where each key goes. The
    // second key appears in the range text and in no other.
    struct Case {
        UINT op;
        const char* text;
    } cases[] = {
        {IDC_QC_EQUAL, "= 'abc'"},          {IDC_QC_NOTEQUAL, "<> 'abc'"},
        {IDC_QC_ATLEAST, ">= 'abc'"},       {IDC_QC_ATMOST, "<= 'abc'"},
        {IDC_QC_GREATER, "> 'abc'"},        {IDC_QC_LESS, "< 'abc'"},
        {IDC_QC_CONTAINS, "LIKE '%abc%'"},  {IDC_QC_NOTCONTAINS, "NOT LIKE '%abc%'"},
        {IDC_QC_PREFIX, "LIKE 'abc%'"},     {IDC_QC_NOTPREFIX, "NOT LIKE 'abc%'"},
        {IDC_QC_SUFFIX, "LIKE '%abc'"},     {IDC_QC_NOTSUFFIX, "NOT LIKE '%abc'"},
        {IDC_QC_RANGE, "BETWEEN 'abc' AND 'xyz'"}, {IDC_QC_LIKE, "LIKE 'abc'"},
    };
    // The text is written by one dialog and read by another, so whatever the reader holds
    // afterwards came from the text and not from members left over from writing.
    for (const Case& c : cases) {
        CDlgQueryCond w;
        w.SetItem("写真整理フラグ");
        w.m_nOperator = c.op;
        w.m_strKey1 = "abc";
        w.m_strKey2 = "xyz";
        EXPECT_STREQ(c.text, w.MakeCondText()) << c.op;
        CDlgQueryCond r;
        r.SetItem("写真整理フラグ");
        ASSERT_EQ(r.ParseCondText(c.text), 1) << c.text;
        EXPECT_EQ(r.m_nOperator, c.op) << c.text;
        EXPECT_STREQ("abc", r.m_strKey1) << c.text;
        // The writer had "xyz" as its second key for each operator. A reader that finds it empty
        // outside the range operator proves that the unused key was dropped on writing.
        EXPECT_STREQ(c.op == IDC_QC_RANGE ? "xyz" : "", r.m_strKey2) << c.text;
    }
}

// Reading folds a negated comparison into its opposite, so "NOT >= '5'" comes back as less than
// "5". A negation with no operator of its own, such as NOT BETWEEN, or NOT LIKE with a "%" in the
// middle, does not read at all.
TEST(ConditionTexts, TextsAreReadAsTheVocabularyDefines)
{
    // A row with parses 0 also expects the equal operator and two empty keys, the state a text
    // that does not read must leave in a new dialog. For LIKE, the place of the outer "%" picks
    // the operator: "x%" is a prefix, "%x" a suffix, "%x%" contains, and the rest stays a plain
    // LIKE with its pattern untouched.
    struct Case {
        const char* text;
        int parses;
        UINT op;
        const char* key1;
        const char* key2;
    } cases[] = {
        {"NOT >= '5'", 1, IDC_QC_LESS, "5", ""},
        {"not < '5'", 1, IDC_QC_ATLEAST, "5", ""},
        {"NOT <> 'a'", 1, IDC_QC_EQUAL, "a", ""},
        {"NOT LIKE 'x%'", 1, IDC_QC_NOTPREFIX, "x", ""},
        {"LIKE '%'", 1, IDC_QC_CONTAINS, "", ""},
        {"LIKE 'a%b'", 1, IDC_QC_LIKE, "a%b", ""},
        // A key's own "%", "_" and "[" are in brackets.
        {"LIKE '%50[%]%'", 1, IDC_QC_CONTAINS, "50%", ""},
        {"LIKE '[%]'", 1, IDC_QC_LIKE, "[%]", ""},
        {"NOT LIKE 'A[_]1%'", 1, IDC_QC_NOTPREFIX, "A_1", ""},
        {"LIKE '%[[]x]'", 1, IDC_QC_SUFFIX, "[x]", ""},
        {"NOT LIKE 'a%b'", 0, IDC_QC_EQUAL, "", ""},
        {"BETWEEN '1' AND '9'", 1, IDC_QC_RANGE, "1", "9"},
        {"NOT BETWEEN '1' AND '9'", 0, IDC_QC_EQUAL, "", ""},
        {"BETWEEN '1' '9'", 0, IDC_QC_EQUAL, "", ""},
        // Doubled quotes are not undone: the value ends at the next quote.
        {"= 'it''s'", 1, IDC_QC_EQUAL, "it", ""},
        {"AND '1'", 0, IDC_QC_EQUAL, "", ""},
        {"= 'open", 0, IDC_QC_EQUAL, "", ""},
        {"abc", 0, IDC_QC_EQUAL, "", ""},
        {"", 0, IDC_QC_EQUAL, "", ""},
        {"　= '全角の空白の後'", 1, IDC_QC_EQUAL, "全角の空白の後", ""},
    };
    // A new dialog for each case keeps the operator and keys of the case before from passing as
    // the result of a text that does not read.
    for (const Case& c : cases) {
        CDlgQueryCond r;
        r.SetItem("写真整理フラグ");
        EXPECT_EQ(r.ParseCondText(c.text), c.parses) << c.text;
        EXPECT_EQ(r.m_nOperator, c.op) << c.text;
        EXPECT_STREQ(c.key1, r.m_strKey1) << c.text;
        EXPECT_STREQ(c.key2, r.m_strKey2) << c.text;
    }
}

// Writing doubles a quote inside the key, while reading ends the value at the first quote. So
// "it's" is written as 'it''s' but would be read back as "it": a key with a quote does not survive
// the round trip in this dialog.
TEST(ConditionTexts, KeysAreQuotedAndTrimmedOnTheRight)
{
    CDlgQueryCond w;
    w.SetItem("写真整理フラグ");
    w.m_strKey1 = "it's";
    EXPECT_STREQ("= 'it''s'", w.MakeCondText());
    // One blank on each side goes in and the left one comes out. Leading blanks are part of the
    // value; trailing ones are cut before the closing quote.
    w.m_strKey1 = " abc ";
    EXPECT_STREQ("= ' abc'", w.MakeCondText());
    w.m_strKey1 = "";
    EXPECT_STREQ("= ''", w.MakeCondText());
    w.m_nOperator = IDC_QC_NOTEQUAL;
    EXPECT_STREQ("<> ''", w.MakeCondText());
    // The submission flag is compared in half-width characters.
    w.m_nOperator = IDC_QC_EQUAL;
    w.m_strKey1 = "１";
    EXPECT_STREQ("= '1'", w.MakeCondText());
}

// The test needs a field name, a known operator and a quoted value. Leading blanks and small
// letters are accepted, but a bare "=", a doubled "==" and plain words are not conditions, and
// nothing counts as one in a column without a name.
TEST(ConditionTexts, CondTextTestOfTheGrid)
{
    EXPECT_TRUE(CPpgQuery::IsCondText("写真タイトル", "= 'a'"));
    EXPECT_TRUE(CPpgQuery::IsCondText("写真タイトル", "  like '%a%'"));
    EXPECT_TRUE(CPpgQuery::IsCondText("写真タイトル", "between '1' and '2'"));
    EXPECT_FALSE(CPpgQuery::IsCondText("", "= 'a'"));
    EXPECT_FALSE(CPpgQuery::IsCondText("写真タイトル", ""));
    EXPECT_FALSE(CPpgQuery::IsCondText("写真タイトル", "="));
    EXPECT_FALSE(CPpgQuery::IsCondText("写真タイトル", "=='a'"));
    EXPECT_FALSE(CPpgQuery::IsCondText("写真タイトル", "abc"));
}

// ---- the window on a construction ------------------------------------------------------------

namespace {

// Fixture for the tests that need a database. It opens a construction with two boxes in the
// program's own frame, document and views, and the tests then drive the search window through the
// document's command. Results are compared with what a second, independent session of the engine
// reads, so an error in the library's SQL cannot hide behind the library's own reading.
class SearchTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // A skip or a fatal failure in the base class only returns from the base class's SetUp, so
        // it has to be asked for here. Without this the lines below would use a database that was
        // never set up.
        if (IsSkipped() || HasFatalFailure()) return;
        m_hook = std::make_unique<AfxTestHook>();
        m_client = &Connect();
        // The program reaches its database through this global, so it has to point at the client
        // before the construction is made and the panes are opened. TearDown sets it back to null.
        g_pDBSystem = m_client->sys;
        g_pDBSystem->Init();
        long ent = 0;
        ASSERT_TRUE(desk_testing::AddConstruction("国道改良工事", ent, m_con));
        ASSERT_TRUE(desk_testing::OpenPanes(ent, m_con, m_frame, m_doc, m_tree, m_view));
        CCabinet* a = m_doc->m_pCon->RootCab()->CreateCab("箱A", 0);
        CCabinet* b = m_doc->m_pCon->RootCab()->CreateCab("箱B", 0);
        ASSERT_TRUE(a && b);
        m_boxA = (int)a->ID();
        m_boxB = (int)b->ID();
        // Box A is the current box from here on. The detail search limited to the current box
        // counts on it.
        m_doc->m_nCurCab = m_boxA;
    }
    void TearDown() override
    {
        // googletest runs TearDown even when SetUp stopped early, hence the null checks. The order
        // matters: the construction is closed while its window and database still exist, the
        // document goes after the frame, and the client leaves the database only when nothing of
        // the program uses it any more.
        if (m_doc) m_doc->CloseConstruction(0);
        if (m_frame.GetSafeHwnd()) m_frame.DestroyWindow();
        delete m_doc;
        if (m_client && m_client->sys) m_client->sys->Exit();
        g_pDBSystem = nullptr;
        m_hook.reset();
        m_clientSession.reset();
        RecordsTest::TearDown();
    }
    desk_testing::ClientSession& EngineClient()
    {
        // The session is started by the first query, so a test that never asks the engine does not
        // pay for one.
        if (!m_clientSession) m_clientSession = std::make_unique<desk_testing::ClientSession>(*m_test);
        return *m_clientSession;
    }

    // A photo with a title, a shooting date and a class, as the library
    // stores them (the date right-aligned in its width of 10).
    void Photo(long id, int box, const char* title, const char* date = "20240506", const char* kind = "着手前")
    {
        CString cols = ", [写真タイトル], [撮影年月日], [写真区分]", vals;
        CString t = title;
        // The title is put into the SQL text as a literal, so "it's" has to become "it''s". Date
        // and class are inserted as they are, which means a test must not pass a quote in them.
        t.Replace("'", "''");
        // An eight-digit date gets two blanks in front: "20240506" is stored as "  20240506".
        // Checks that read the column directly have to use the padded form.
        vals.Format(", '%s', '%10s', '%s'", (LPCTSTR)t, date, kind);
        InsertPicture(id, m_con, box, {}, cols, vals);
    }
    // Gives the first row of a query as text. No row and an empty value both come back as "", so a
    // check that expects "" cannot tell them apart. Statements without a result, such as CREATE
    // TABLE, are run through here as well.
    std::string Value(const std::string& sql)
    {
        auto rows = EngineClient().Query(win::ToUtf8(sql));
        return rows.empty() ? "" : win::FromUtf8(rows[0]);
    }
    long ClientCount(const std::string& where)
    {
        // The brackets around the condition keep an OR inside it from reaching past the
        // construction number. Without them "a OR b" would also count photos of other
        // constructions.
        return atol(Value("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = " + std::to_string(m_con) + " AND (" + where +
                          ")")
                        .c_str());
    }
    // Opens the window the way the menu does, through the command's route in the document. It
    // returns a value, so it can only use EXPECT; callers check the pointer themselves before they
    // use it.
    CPshQuery* Sheet()
    {
        EXPECT_TRUE(m_doc->OnCmdMsg(ID_SEARCH, CN_COMMAND, nullptr, nullptr));
        CPshQuery* s = m_doc->m_pQuery;
        EXPECT_NE(s, nullptr);
        if (s) EXPECT_NE(s->GetSafeHwnd(), nullptr);
        return s;
    }
    // The ASSERTs leave this helper and not the test that calls it. A text missing from the list
    // is reported here, but the test then goes on with the old selection.
    static void Choose(CWnd* page, UINT id, const char* text)
    {
        CComboBox* box = (CComboBox*)page->GetDlgItem(id);
        ASSERT_NE(box, nullptr);
        int i = box->FindStringExact(-1, text);
        ASSERT_GE(i, 0) << text;
        box->SetCurSel(i);
        // SetCurSel changes the selection without telling the parent, so the notice a user's
        // choice would send is sent by hand. Without it the page would not react to the new
        // choice.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)box->GetSafeHwnd());
    }
    // Finds the photos whose title holds "護岸" and shows them on the list page.
    void ListRevetmentPhotos(CPshQuery* s)
    {
        Simple(s, "写真タイトル", "含む", "護岸");
        // The answer has to be waiting before the search runs, because the message box opens
        // inside OnExecute.
        m_hook->AnswerMessageBox(IDOK, "件の写真が見つかりました。");
        s->m_pageQuery.OnExecute();
        // Page 0 holds the conditions, page 1 the thumbnails and page 2 the list. The list keeps
        // its photos locked while it is shown, so tests that call this go back to page 0 to give
        // them up.
        s->SetActivePage(2);
    }
    // The second key is written even when the caller gives none, which clears what an earlier
    // search left in that field.
    void Simple(CPshQuery* s, const char* field, const char* op, const char* key, const char* key2 = "")
    {
        CPpgQuery& p = s->m_pageQuery;
        Choose(&p, IDC_PQ_FIELD, field);
        Choose(&p, IDC_PQ_OPERATOR, op);
        p.SetDlgItemText(IDC_PQ_KEY1, key);
        p.SetDlgItemText(IDC_PQ_KEY2, key2);
    }
    void Detail(CPshQuery* s, std::vector<const char*> headers, std::vector<std::vector<const char*>> rows)
    {
        CPpgQuery& p = s->m_pageQuery;
        p.CheckDlgButton(IDC_PQ_DETAIL, BST_CHECKED);
        // CheckDlgButton sets the mark but sends no click, so the click is sent separately to make
        // the page switch to the detail grid.
        p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PQ_DETAIL, BN_CLICKED), 0);
        // Row 0 of the grid holds the field names and column 0 is no condition column, hence the
        // +1 in both directions: rows[0][0] lands in cell (1, 1). Only the cells passed in are
        // written, so cells outside them keep the text of an earlier call.
        for (size_t c = 0; c < headers.size(); ++c) p.m_grid.SetTextMatrix(0, (int)c + 1, headers[c]);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) p.m_grid.SetTextMatrix((int)r + 1, (int)c + 1, rows[r][c]);
        // The cells were set directly and not through their dialogs, so the state of the controls,
        // the execute button among them, is brought up to date here.
        p.UpdateCtrls();
    }
    // Looks through everything the hook has recorded since its last Clear. A test that expects a
    // message a second time has to clear first, or the old one will satisfy the check.
    bool Shown(const std::string& part)
    {
        for (auto& r : m_hook->Shown())
            if (r.text.find(part) != std::string::npos) return true;
        return false;
    }
    // The ids come back as a set, so comparisons ignore the order of the result. A photo listed
    // twice would not be noticed here; GetResultCount is the check for the number.
    std::set<long> Found(CPshQuery* s)
    {
        CDWordArray pics;
        s->GetResultPics(pics);
        std::set<long> out;
        for (INT_PTR i = 0; i < pics.GetSize(); ++i) out.insert((long)pics[i]);
        return out;
    }
    std::set<long> ClientIds(const std::string& where)
    {
        auto rows = EngineClient().Query(
            win::ToUtf8("SELECT PIC_RECNO FROM PICTURE WHERE CON_RECNO = " + std::to_string(m_con) + " AND (" +
                                 where + ")"));
        std::set<long> out;
        for (auto& r : rows) out.insert(atol(r.c_str()));
        return out;
    }
    // The grid has two columns in front of the fields, so field 0 of fldPicture stands in column
    // 2. An unknown name gives -1, which is why callers check that the result is above 0 before
    // they use it as a column.
    int Column(const char* name)
    {
        for (int i = 0; i < sitefields::fldPicture.GetSize(); i++)
            if (sitefields::fldPicture.GetAt(i).Name() == name) return i + 2;
        return -1;
    }

    std::unique_ptr<AfxTestHook> m_hook;
    std::unique_ptr<desk_testing::ClientSession> m_clientSession;
    // Refers to a client made by Connect. The fixture ends its database system in TearDown but
    // does not delete the client itself.
    Client* m_client = nullptr;
    CFrameWnd m_frame;
    // OpenPanes fills in the document and both views. The fixture deletes the document in TearDown
    // and leaves the views alone.
    CQvDBMainDoc* m_doc = nullptr;
    CLeftView* m_tree = nullptr;
    CQvDBMainView* m_view = nullptr;
    long m_con = 0;
    int m_boxA = 0, m_boxB = 0;
};

}  // namespace

TEST_P(SearchTest, TheCommandIsEnabledAndOpensTheWindowOnce)
{
    // Enabled by its rule once the search window is there.
    auto enabled = [this] {
        // Asks for the state as a menu does before it is drawn. FALSE means that DoUpdate does not
        // disable a command merely because no handler was found, so the answer comes from the
        // command's own rule.
        CCmdUI ui;
        ui.m_nID = ID_SEARCH;
        ui.DoUpdate(m_doc, FALSE);
        return ui.m_bEnabled;
    };
    auto installed = g_toolDialogs.Search;
    // The table of tool windows is global, so the entry is put back straight after the check. The
    // check in between is an EXPECT because an ASSERT would leave the test with the entry still
    // null.
    g_toolDialogs.Search = nullptr;
    EXPECT_FALSE(enabled());
    g_toolDialogs.Search = installed;
    EXPECT_TRUE(enabled());
    CPshQuery* first = Sheet();
    CPshQuery* again = Sheet();
    EXPECT_EQ(first, again);
    // The band shows the search picture.
    std::vector<BYTE> band = IconBits(first->m_header.GetIconHandle());
    EXPECT_FALSE(band.empty());
    EXPECT_EQ(band, ResourceIconBits(162));
    // Closed by the user, opened again by the command.
    first->DestroyWindow();
    // The sheet object outlives its window. After DestroyWindow the command creates a new window
    // for the same object, and the placement test relies on this when it keeps using its old
    // pointer.
    EXPECT_EQ(Sheet(), first);
}

// Both kinds of search can be chosen with a click where their buttons show:
// the detail grid lies below them.
TEST_P(SearchTest, BothKindsOfSearchAreChosenByAClick)
{
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    // childAt finds visible widgets only, so the sheet has to be shown and its pending messages
    // handled before a position can be looked up.
    s->ShowWindow(SW_SHOW);
    AfxPumpPendingMessages();
    CPpgQuery& p = s->m_pageQuery;
    auto* page = static_cast<QWidget*>(AfxGetQWidget(p.GetSafeHwnd()));
    ASSERT_NE(page, nullptr);
    auto click = [&](UINT id) {
        CRect r;
        p.GetDlgItem(id)->GetWindowRect(&r);
        p.ScreenToClient(&r);
        // A click a little right of the button's left edge, on its mark.
        QPoint at(r.left + 6, r.CenterPoint().y);
        // The click goes to whichever widget lies on top at that point, not to the button by name.
        // If the grid covered the buttons, the grid would get the click and the checks below would
        // fail.
        QWidget* under = page->childAt(at);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(page, at));
        AfxPumpPendingMessages();
    };
    // An ASSERT inside the lambda only leaves the lambda. This wrapper carries the failure on, so
    // the test ends there.
    ASSERT_NO_FATAL_FAILURE(click(IDC_PQ_DETAIL));
    EXPECT_EQ(p.IsDlgButtonChecked(IDC_PQ_DETAIL), BST_CHECKED);
    EXPECT_TRUE(p.m_grid.IsWindowEnabled());
    ASSERT_NO_FATAL_FAILURE(click(IDC_PQ_SIMPLE));
    EXPECT_EQ(p.IsDlgButtonChecked(IDC_PQ_SIMPLE), BST_CHECKED);
    EXPECT_EQ(p.IsDlgButtonChecked(IDC_PQ_DETAIL), BST_UNCHECKED);
    EXPECT_TRUE(p.GetDlgItem(IDC_PQ_FIELD)->IsWindowEnabled());
}

TEST_P(SearchTest, EveryTextOfTheConditionDialogReadsInTheLibrary)
{
    CDatabase* db = m_doc->m_pCon->GetDatabase();
    // The dialog writes the cells and the library decides which cells it will read, so the two
    // have to agree for each operator in the table. The key holds a quote and a "%", the
    // characters that need special treatment when written.
    for (const QueryOperator& op : g_queryOperators) {
        CDlgQueryCond w;
        w.SetItem("写真タイトル");
        w.m_nOperator = op.id;
        w.m_strKey1 = "it's 50%";
        w.m_strKey2 = "z";
        EXPECT_TRUE(CQueryCab::IsReadableCell(db, "写真タイトル", w.MakeCondText())) << (LPCTSTR)w.MakeCondText();
    }
    // Dates typed as the user writes them become the stored form.
    CDlgQueryCond d;
    d.SetItem("撮影年月日");
    // Setting a date field as the item turns the pattern operators off, so the flag is already set
    // before an operator is chosen.
    EXPECT_EQ(d.m_bNoPattern, 1);
    d.m_nOperator = IDC_QC_RANGE;
    d.m_strKey1 = "2024/5/1";
    d.m_strKey2 = "2024-05-31";
    EXPECT_STREQ("BETWEEN '20240501' AND '20240531'", d.MakeCondText());
    // ... and come back in the shown form; a pattern on a date does not read.
    CDlgQueryCond r;
    r.SetItem("撮影年月日");
    ASSERT_EQ(r.ParseCondText("BETWEEN '20240501' AND '20240531'"), 1);
    EXPECT_STREQ("2024-05-01", r.m_strKey1);
    EXPECT_EQ(r.ParseCondText("LIKE '2024%'"), 0);
}

TEST_P(SearchTest, SimpleSearchFindsWhatTheEngineFinds)
{
    Photo(1, m_boxA, "護岸 着手前");
    Photo(2, m_boxA, "護岸 完成");
    Photo(3, m_boxB, "it's 護岸");
    Photo(4, m_boxB, "道路");
    Photo(5, m_boxB, "100% 護岸");
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    // The key is what the user types and the where text is the same search written by hand for the
    // engine's client. "1%岸" under LIKE finds "100% 護岸", which begins with "1" and ends with "岸".
    struct Case {
        const char* op;
        const char* key;
        const char* where;
    } cases[] = {
        {"含む", "護岸", "[写真タイトル] LIKE '%護岸%'"},
        {"先頭一致", "it's", "[写真タイトル] LIKE 'it''s%'"},
        {"等しい", "道路", "[写真タイトル] = '道路'"},
        {"含まない", "護岸", "[写真タイトル] NOT LIKE '%護岸%'"},
        // A key's own "%" keeps its meaning as a wildcard.
        {"LIKE", "1%岸", "[写真タイトル] LIKE '1%岸'"},
    };
    for (const Case& c : cases) {
        m_hook->Clear();
        s->SetActivePage(0);
        Simple(s, "写真タイトル", c.op, c.key);
        m_hook->AnswerMessageBox(IDOK, "件の写真が見つかりました。");
        s->m_pageQuery.OnExecute();
        std::string where = c.where;
        // Each pass replaces the first bracket left, until none is found, which turns [写真タイトル]
        // into "写真タイトル" for the client. Brackets inside a pattern would be changed too, so the
        // conditions in the table must not contain any there.
        for (size_t at; (at = where.find('[')) != std::string::npos;) where.replace(at, 1, "\"");
        for (size_t at; (at = where.find(']')) != std::string::npos;) where.replace(at, 1, "\"");
        EXPECT_EQ(Found(s), ClientIds(where)) << c.op << " " << c.key;
        // Two empty sets are equal, so without this check a search that finds nothing on both
        // sides would pass.
        EXPECT_FALSE(Found(s).empty()) << c.op;
    }
    // Nothing found: said so, the last result stays.
    m_hook->Clear();
    // This is what the last case of the loop found. The failed search below has to leave it in
    // place, both in the result and on the thumbnail page.
    std::set<long> before = Found(s);
    s->SetActivePage(0);
    Simple(s, "写真タイトル", "等しい", "ありません");
    m_hook->AnswerMessageBox(IDOK, "指定された写真は見つかりませんでした。");
    s->m_pageQuery.OnExecute();
    EXPECT_TRUE(Shown("指定された写真は見つかりませんでした。"));
    EXPECT_EQ(Found(s), before);
    // The thumbnails show the result.
    s->SetActivePage(1);
    EXPECT_EQ(s->m_pageThumb.m_thumbs.GetCount(), (int)before.size());
}

TEST_P(SearchTest, SimpleSearchKeysAreTextAndCompareAlikeOnBothEngines)
{
    Photo(1, m_boxA, "A_1");
    Photo(2, m_boxA, "AB1");
    Photo(3, m_boxA, "50%");
    Photo(4, m_boxB, "500");
    Photo(5, m_boxB, "abc");
    Photo(6, m_boxB, "[x]");
    Photo(7, m_boxB, "表ソ_");   // both trail bytes are "\\"
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* op;
        const char* key;
        std::set<long> found;
    } cases[] = {
        // "%" and "_" of a key are no wildcards...
        {"含む", "A_1", {1}},
        {"含む", "_", {1, 7}},
        {"先頭一致", "50%", {3}},
        {"後方一致", "%", {3}},
        {"含まない", "%", {1, 2, 4, 5, 6, 7}},
        {"先頭不一致", "A_", {2, 3, 4, 5, 6, 7}},
        {"含む", "[x]", {6}},
        {"後方一致", "ソ_", {7}},
        // ...except for the LIKE operator, whose key is a pattern.
        {"LIKE", "A_1", {1, 2}},
        // ASCII letters compare without regard to case, on both engines.
        {"含む", "ABC", {5}},
        {"先頭一致", "a", {1, 2, 5}},
    };
    // A wildcard that is not held back shows up as an extra id. If the "_" in "A_1" were active,
    // the first case would also find photo 2, "AB1", just as the LIKE case is meant to.
    for (const Case& c : cases) {
        m_hook->Clear();
        s->SetActivePage(0);
        Simple(s, "写真タイトル", c.op, c.key);
        m_hook->AnswerMessageBox(IDOK, "件の写真が見つかりました。");
        s->m_pageQuery.OnExecute();
        EXPECT_EQ(Found(s), c.found) << c.op << " " << c.key;
    }
}

TEST_P(SearchTest, DetailSearchJoinsCellsByRowAndRows)
{
    Photo(1, m_boxA, "護岸 着手前", "20240501");
    Photo(2, m_boxA, "護岸 完成", "20240620");
    Photo(3, m_boxB, "道路 着手前", "20240510");
    Photo(4, m_boxB, "道路 完成", "20240701");
    Photo(5, m_boxB, "橋梁", "20240515", "完成");
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    // Cells in one row are joined by AND and the rows by OR; empty cells add nothing. Row one
    // takes photo 1 and drops photo 2, whose date of 20240620 lies outside May. Row two takes
    // photo 5 by its class. Photo 4 has "完成" only in its title, so it stays out.
    Detail(s, {"写真タイトル", "撮影年月日", "写真区分"},
           {{"LIKE '%護岸%'", "BETWEEN '20240501' AND '20240531'", ""}, {"", "", "= '完成'"}});
    EXPECT_TRUE(s->m_pageQuery.GetDlgItem(IDC_PQ_EXECUTE)->IsWindowEnabled());
    m_hook->AnswerMessageBox(IDOK, "件の写真が見つかりました。");
    s->m_pageQuery.OnExecute();
    // The cells use plain eight-digit dates, while the client compares the stored column directly
    // and needs the two leading blanks.
    EXPECT_EQ(Found(s), ClientIds("(\"写真タイトル\" LIKE '%護岸%' AND \"撮影年月日\" BETWEEN '  20240501' AND "
                                  "'  20240531') OR \"写真区分\" = '完成'"));
    EXPECT_EQ(Found(s), (std::set<long>{1, 5}));
    // Scope: the current box only.
    s->SetActivePage(0);
    // Box A is the current box, so photo 5 in box B drops out and photo 1 remains.
    Choose(&s->m_pageQuery, IDC_PQ_SCOPE, "現在の写真箱のみ");
    m_hook->AnswerMessageBox(IDOK, "件の写真が見つかりました。");
    s->m_pageQuery.OnExecute();
    EXPECT_EQ(Found(s), (std::set<long>{1}));
}

TEST_P(SearchTest, CellsThatDoNotReadAreRefusedBeforeAnyQuery)
{
    // This photo satisfies the readable first row of each search below. A search that merely left
    // out the bad cell would find it, so an empty result shows that the whole search was refused.
    Photo(1, m_boxA, "護岸");
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    const char* crafted[] = {"= '1' OR 1=1", "= '1'; DELETE FROM PICTURE", "LIKE '%a%' OR '1'='1'", "IN ('a')",
                             "= 1 -- comment"};
    for (const char* cell : crafted) {
        m_hook->Clear();
        // The bad cell stands in the second row and second column, so the message has to name
        // "2行目" and "写真区分" and not the first cells it comes across.
        Detail(s, {"写真タイトル", "写真区分"}, {{"= '護岸'", ""}, {"", cell}});
        m_hook->AnswerMessageBox(IDOK);
        s->m_pageQuery.OnExecute();
        // Exactly one box may appear, the refusal. A second one would mean that the search went on
        // and reported a count.
        ASSERT_EQ(m_hook->Shown().size(), 1u) << cell;
        const std::string& text = m_hook->Shown()[0].text;
        EXPECT_NE(text.find("2行目"), std::string::npos) << text;
        EXPECT_NE(text.find("写真区分"), std::string::npos) << text;
        EXPECT_EQ(s->m_pResult, nullptr) << cell;
        // The photo must still be there, which shows that the DELETE inside one of the cells never
        // reached the database.
        EXPECT_EQ(ClientCount("1=1"), 1) << cell;
    }
    // A simple search's key is one value, whatever it holds.
    m_hook->Clear();
    Simple(s, "写真タイトル", "等しい", "x' OR '1'='1");
    m_hook->AnswerMessageBox(IDOK, "指定された写真は見つかりませんでした。");
    s->m_pageQuery.OnExecute();
    EXPECT_TRUE(Shown("指定された写真は見つかりませんでした。"));
    EXPECT_EQ(s->m_pResult, nullptr);
}

TEST_P(SearchTest, ManyHitsOfferTheFirstHundred)
{
    // Odd numbers go into box A and even ones into box B, so the hits are spread over both.
    for (long i = 1; i <= 250; ++i) Photo(i, i % 2 ? m_boxA : m_boxB, "多数");
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    Simple(s, "写真タイトル", "等しい", "多数");
    // With this many hits the search asks through a dialog and not a message box. The handler runs
    // while that dialog is open, picks the first hundred and closes it with OK.
    m_hook->AnswerDialog(CDlgQueryResult::IDD, [](CDialog* dlg) {
        EXPECT_NE(std::string(((CDlgQueryResult*)dlg)->m_strMessage).find("250件"), std::string::npos);
        dlg->CheckRadioButton(CDlgQueryResult::IDC_FIRST, CDlgQueryResult::IDC_ALL, CDlgQueryResult::IDC_FIRST);
        return AfxTestHook::Click(dlg, IDOK);
    });
    s->m_pageQuery.OnExecute();
    EXPECT_EQ(s->GetResultCount(), 100);
    EXPECT_EQ(s->m_pageThumb.m_thumbs.GetCount(), 100);
    s->SetActivePage(2);
    // One row more than the photos, for the header row.
    EXPECT_EQ(s->m_pageList.m_grid.GetRows(), 101);
    CArray<long, long&> ids;
    // The rest of the program gets the result through this entry. It has to see the hundred photos
    // chosen and not the 250 that matched.
    EXPECT_EQ(g_toolDialogs.SearchResult(m_doc, ids), 100);
    // All of them.
    m_hook->AnswerDialog(CDlgQueryResult::IDD, [](CDialog* dlg) {
        dlg->CheckRadioButton(CDlgQueryResult::IDC_FIRST, CDlgQueryResult::IDC_ALL, CDlgQueryResult::IDC_ALL);
        return AfxTestHook::Click(dlg, IDOK);
    });
    s->SetActivePage(0);
    s->m_pageQuery.OnExecute();
    EXPECT_EQ(s->GetResultCount(), 250);
    // Emptying the trash forgets the result.
    g_toolDialogs.SearchReset(m_doc, 0);
    EXPECT_EQ(s->GetResultCount(), 0);
}

TEST_P(SearchTest, TheListLocksItsPhotosStoresEditsAndSorts)
{
    Photo(1, m_boxA, "b 護岸");
    Photo(2, m_boxA, "a 護岸");
    Photo(3, m_boxB, "c 護岸");
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    ListRevetmentPhotos(s);
    CPpgListView& list = s->m_pageList;
    ASSERT_EQ(list.m_grid.GetRows(), 4);
    // Every photo shown is held by this client.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE DB_CONNECT IS NOT NULL"), "3");

    // A second client: the photos are another user's, the edit is refused.
    CString myId = CDBSystem::m_connect_id;
    // The connection id is a static member, so the first client's id was copied above, before a
    // second client exists. The last count of this test needs the copy.
    Client& other = Connect();
    // Use makes the second client the active one. The picture object lives in its own block so
    // that it is gone before the first client is made active again.
    Use(other);
    {
        CPicture pic(1, nullptr, other.pdb);
        pic.Init(0);
        pic.SetLock();
        // A 2 from IsLock stands for a lock held by someone else. The SetLock just before has to
        // leave it that way.
        EXPECT_EQ(pic.IsLock(0), 2);
        pic.Exit();
    }
    Use(*m_client);

    // An edit with a quote is stored once, as typed.
    int title = Column("写真タイトル");
    ASSERT_GT(title, 0);
    // EndEdit takes the typed text and returns the text the cell is to show, which can differ from
    // what was typed, as the dates below show.
    CString shown = list.EndEdit(1, title, "it's new");
    EXPECT_STREQ("it's new", shown);
    // Column 0 carries the photo's record number as cell data. It is read from the grid because
    // the test does not assume which photo stands in row 1.
    long firstId = list.m_grid.GetCellData(1, 0);
    EXPECT_EQ(Value("SELECT \"写真タイトル\" FROM PICTURE WHERE PIC_RECNO = " + std::to_string(firstId)), "it's new");
    // A date typed in a convertible form is stored and shown in its forms;
    // one that does not convert stays as typed and is drawn red.
    int date = Column("撮影年月日");
    EXPECT_STREQ("2024-05-07", list.EndEdit(1, date, "2024/5/7"));
    // One edit yields three forms of the same day: "2024/5/7" as typed, "2024-05-07" as shown, and
    // "  20240507" as stored in the ten-character column.
    EXPECT_EQ(Value("SELECT \"撮影年月日\" FROM PICTURE WHERE PIC_RECNO = " + std::to_string(firstId)), "  20240507");
    // 30 February has the shape of a date but does not exist, so it cannot be converted. Only the
    // shown text and its colour are checked here, not what the column holds afterwards.
    EXPECT_STREQ("2024/2/30", list.EndEdit(1, date, "2024/2/30"));
    EXPECT_EQ(list.m_grid.GetCellColor(1, date), RGB(255, 0, 0));
    // Key photo 1 on a photo without a submission flag also submits it.
    int key = Column("代表写真");
    list.EndEdit(1, key, "1");
    EXPECT_EQ(Value("SELECT \"写真整理フラグ\" FROM PICTURE WHERE PIC_RECNO = " + std::to_string(firstId)), "0");

    // Order by the title: ascending, then descending.
    list.SortBy(title);
    EXPECT_STREQ("a 護岸", list.m_grid.GetTextMatrix(1, title));
    list.SortBy(title);
    EXPECT_STREQ("c 護岸", list.m_grid.GetTextMatrix(1, title));
    EXPECT_EQ(s->m_bDescending, 1);
    // Dates of the file and of Exif cannot be ordered.
    s->SetSort("ファイル更新日付", -1);
    EXPECT_TRUE(s->m_strSortColumn.IsEmpty());

    // Leaving the page gives the photos back.
    s->SetActivePage(0);
    // The count uses the first client's own id, so marks belonging to the second client would not
    // disturb it.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE DB_CONNECT = '" + std::string(myId) + "'"), "0");
    Drop(other);
}

TEST_P(SearchTest, TheListMarksThePhotosItShowsWithOneWrite)
{
    if (m_test->Engine() != dbms::Engine::PostgreSQL) GTEST_SKIP() << "statements are counted by a PostgreSQL trigger";
    // Each statement that marks photos adds a row.
    Value("CREATE TABLE mark_writes (n int)");
    // The trigger adds one row for a whole UPDATE statement, however many photos it touches, and
    // only when at least one of the new rows carries a connection id. Statements that clear the
    // marks are therefore not counted.
    Value("CREATE FUNCTION count_mark_write() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
          "INSERT INTO mark_writes SELECT 1 WHERE EXISTS (SELECT 1 FROM changed WHERE db_connect IS NOT NULL); "
          "RETURN NULL; END $$");
    // REFERENCING NEW TABLE gives the function all rows of the statement at once under the name
    // "changed". The trigger fires on updates only, so inserting the photos below adds nothing.
    Value("CREATE TRIGGER mark_writes AFTER UPDATE ON picture REFERENCING NEW TABLE AS changed "
          "FOR EACH STATEMENT EXECUTE FUNCTION count_mark_write()");
    for (long id = 1; id <= 5; ++id) Photo(id, m_boxA, "護岸");
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    ListRevetmentPhotos(s);
    ASSERT_EQ(s->m_pageList.m_grid.GetRows(), 6);
    CString own = CDBSystem::m_connect_id;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE DB_CONNECT = '" + std::string(own) + "'"), "5");
    // Marking five photos one at a time would leave five rows here; a single statement for all of
    // them leaves one.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM mark_writes"), "1");
    s->SetActivePage(0);
}

TEST_P(SearchTest, AnotherUsersPhotoIsGreyAndCannotBeEdited)
{
    Photo(1, m_boxA, "護岸");
    Photo(2, m_boxA, "護岸 2");
    Client& other = Connect();
    Use(other);
    {
        CPicture pic(1, nullptr, other.pdb);
        pic.Init(0);
        // The lock is taken before the search runs, so the list meets a photo that is already
        // held. It outlasts the Exit below, as the last check of this test shows.
        ASSERT_TRUE(pic.SetLock());
        pic.Exit();
    }
    Use(*m_client);
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    ListRevetmentPhotos(s);
    CPpgListView& list = s->m_pageList;
    int title = Column("写真タイトル");
    // The test does not assume an order of the two rows, so the row of photo 1 is looked up by its
    // record number.
    int row = list.m_grid.GetCellData(1, 0) == 1 ? 1 : 2;
    EXPECT_EQ(list.m_grid.GetCellBackColor(row, title), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_FALSE(list.BeginEdit(row, title, 'a'));
    // The two photos stand in rows 1 and 2, so 3 - row is the other one: 1 gives 2 and 2 gives 1.
    // It is free, so its cell can be edited.
    EXPECT_TRUE(list.BeginEdit(3 - row, title, 0));
    // BeginEdit opened an edit control in the grid. It is closed before the page is left, so that
    // no edit is still open then.
    list.m_grid.HideControl();
    s->SetActivePage(0);
    // The other client's lock stays.
    EXPECT_EQ(Value("SELECT DB_CONNECT FROM PICTURE WHERE PIC_RECNO = 1"), std::string(other.id));
    Drop(other);
}

// The field the boxes set is grey and kept from edits; the management
// value's spare cells follow it, the work-type levels follow the level above.
TEST_P(SearchTest, ListCellsFollowTheConstructionsFieldsAndTheirLevels)
{
    Photo(1, m_boxA, "護岸");
    // In this mode the boxes stand for the shooting place, so that column becomes the grey one.
    // The mode is set before the list is filled and goes back to 0 at the end.
    m_doc->GetConstruction()->SetTreeDspMode(1);
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    ListRevetmentPhotos(s);
    CPpgListView& list = s->m_pageList;
    ASSERT_EQ(list.m_grid.GetRows(), 2);
    int place = Column("撮影箇所");
    ASSERT_GT(place, 0);
    // This grey is a fixed colour of its own, unlike the button face colour that marks a photo
    // locked by another user.
    EXPECT_EQ(list.m_grid.GetCellBackColor(1, place), RGB(232, 232, 232));
    EXPECT_FALSE(list.BeginEdit(1, place, 'a'));
    int title = Column("写真タイトル");
    EXPECT_EQ(list.m_grid.GetCellBackColor(1, title), ::GetSysColor(COLOR_WINDOW));

    int kind = Column("種別"), work = Column("工種");
    // The rule for levels looks at the level above, which is the column to the left, so the test
    // first makes sure that the two columns are neighbours.
    ASSERT_EQ(work + 1, kind);
    EXPECT_EQ(list.m_grid.GetCellColor(1, kind), RGB(255, 0, 0)) << "filled red under an empty level, as after an edit";
    list.EndEdit(1, kind, "護岸工");
    EXPECT_EQ(list.m_grid.GetCellColor(1, kind), RGB(255, 0, 0)) << "no level above";
    list.EndEdit(1, work, "河川土工");
    // The edit was in the work type column but the colour changed in the next one. An edit
    // therefore has to refresh the cells that depend on it as well as its own.
    EXPECT_NE(list.m_grid.GetCellColor(1, kind), RGB(255, 0, 0)) << "the level above is filled";
    int value = Column("施工管理値"), spare = Column("施工管理値予備1");
    ASSERT_GT(value, 0);
    ASSERT_GT(spare, 0);
    list.EndEdit(1, spare, "5");
    EXPECT_EQ(list.m_grid.GetCellColor(1, spare), RGB(255, 0, 0)) << "a spare without the value";
    list.EndEdit(1, value, "10");
    EXPECT_EQ(list.m_grid.GetCellColor(1, spare), ::GetSysColor(COLOR_WINDOWTEXT));
    s->SetActivePage(0);
    m_doc->GetConstruction()->SetTreeDspMode(0);
}

namespace {

// A window that takes photo drags and answers with a fixed effect.
class DropRecorder : public CWnd {
public:
    struct Target : COleDropTarget {
        // Has to be set before the target is registered, since each callback reads the effect or
        // stores the dropped photos through it.
        DropRecorder* owner = nullptr;
        DROPEFFECT OnDragEnter(CWnd*, COleDataObject* d, DWORD, CPoint) override { return Effect(d); }
        DROPEFFECT OnDragOver(CWnd*, COleDataObject* d, DWORD, CPoint) override { return Effect(d); }
        // Copies the photos, construction and box out of the dragged block. Nothing is moved in
        // the database, so the tests can look at what was sent without changing any photo.
        BOOL OnDrop(CWnd*, COleDataObject* d, DROPEFFECT, CPoint) override
        {
            HGLOBAL block = d->GetGlobalData((CLIPFORMAT)g_cfDragPicture);
            CPhotoDragBlock node;
            if (!block || !node.Attach(block)) return FALSE;
            node.GetPics(owner->pics);
            owner->con = node.Header()->lCon;
            owner->box = node.Header()->lCab;
            // The node was attached to the block, so it is emptied first, while that memory still
            // exists. The block is released only after that.
            node.Empty();
            ::GlobalFree(block);
            return TRUE;
        }
        DROPEFFECT Effect(COleDataObject* d)
        {
            // Data in any other format is turned away, whatever effect the test has set.
            return d->IsDataAvailable((CLIPFORMAT)g_cfDragPicture) ? owner->effect : DROPEFFECT_NONE;
        }
    } target;
    CDWordArray pics;
    // Start values that no drop is expected to deliver. The first drag has to send box 0, which
    // could not be told from "nothing arrived" if the members began at 0.
    long con = -1, box = -1;
    DROPEFFECT effect = DROPEFFECT_LINK;
};

}  // namespace

TEST_P(SearchTest, FoundPhotosAreDraggedOntoABox)
{
    for (long i = 1; i <= 4; ++i) Photo(i, i <= 2 ? m_boxA : m_boxB, "護岸");
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    Simple(s, "写真タイトル", "等しい", "護岸");
    m_hook->AnswerMessageBox(IDOK, "件の写真が見つかりました。");
    s->m_pageQuery.OnExecute();
    CPpgThumb& thumbs = s->m_pageThumb;
    ASSERT_EQ(thumbs.m_thumbs.GetCount(), 4);

    DropRecorder rec;
    ASSERT_TRUE(rec.CreateEx(0, AfxRegisterWndClass(0), "drop", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    rec.target.owner = &rec;
    ASSERT_TRUE(rec.target.Register(&rec));

    // A move of 11 pixels arms nothing; 12 pixels starts the drag.
    for (int i : {0, 2, 3}) thumbs.m_thumbs.SetIsItemSelected(i, 1);
    NM_THUMBVIEW nm{};
    nm.hdr.code = (UINT)THN_MOUSEDOWN;
    nm.hdr.idFrom = IDC_PT_THUMBS;
    nm.hdr.hwndFrom = thumbs.m_thumbs.GetSafeHwnd();
    // The button goes down at x = 10. The first move to 21 is 11 pixels away and must do nothing;
    // the second to 22 is 12 pixels away and starts the drag.
    nm.x = 10;
    nm.y = 10;
    nm.button = 1;
    thumbs.SendMessage(WM_NOTIFY, IDC_PT_THUMBS, (LPARAM)&nm);
    nm.hdr.code = (UINT)THN_MOUSEMOVE;
    nm.x = 21;
    thumbs.SendMessage(WM_NOTIFY, IDC_PT_THUMBS, (LPARAM)&nm);
    EXPECT_EQ(rec.pics.GetSize(), 0);
    // The drop is prepared only now, after the shorter move has been shown to send nothing.
    m_hook->AnswerDragDrop(rec.GetSafeHwnd(), POINT{20, 20});
    nm.x = 22;
    thumbs.SendMessage(WM_NOTIFY, IDC_PT_THUMBS, (LPARAM)&nm);
    ASSERT_EQ(rec.pics.GetSize(), 3);
    EXPECT_EQ(rec.con, m_con);
    // Found photos can come from several boxes, so the block names no single box and carries 0.
    EXPECT_EQ(rec.box, 0);
    // Moved (the link effect): the three leave the page.
    EXPECT_EQ(thumbs.m_thumbs.GetCount(), 1);

    // Copied: they stay.
    s->SetActivePage(0);
    s->SetActivePage(1);
    // Leaving the page and coming back fills it again with all four photos, so the drag took the
    // three off the page but not out of the search result.
    ASSERT_EQ(thumbs.m_thumbs.GetCount(), 4);
    rec.effect = DROPEFFECT_COPY;
    rec.pics.RemoveAll();
    thumbs.m_thumbs.SetIsItemSelected(0, 1);
    m_hook->AnswerDragDrop(rec.GetSafeHwnd(), POINT{20, 20});
    thumbs.BeginDrag();
    EXPECT_EQ(rec.pics.GetSize(), 1);
    EXPECT_EQ(thumbs.m_thumbs.GetCount(), 4);

    // A photo of a box that another user has open: refused, nothing sent.
    CString sql;
    // A row in this table stands for a user who has the box open, here another user in box B.
    sql.Format("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, CON_RECNO, CAB_RECNO) VALUES ('other-u', 0, %ld, %d)", m_con,
               m_boxB);
    Exec(sql);
    rec.pics.RemoveAll();
    // The selection covers photos of both boxes. The two in box B are enough to refuse the whole
    // drag, so the photos of box A are not sent either.
    for (int i = 0; i < 4; ++i) thumbs.m_thumbs.SetIsItemSelected(i, 1);
    m_hook->Clear();
    m_hook->AnswerMessageBox(IDOK);
    EXPECT_EQ(thumbs.BeginDrag(), (DROPEFFECT)DROPEFFECT_NONE);
    EXPECT_TRUE(Shown("他のユーザがアクセスしている写真箱の写真は移動できません。"));
    EXPECT_EQ(rec.pics.GetSize(), 0);
    rec.DestroyWindow();
}

TEST_P(SearchTest, CompareAndPreviewShowTheImages)
{
    // Two photos with their files in the data folder.
    for (long id : {1L, 2L}) {
        std::string rel = "p" + std::to_string(id) + ".jpg";
        // The two images differ in width, 64 and 40 pixels, so the checks below can tell which
        // file was loaded on which side.
        exifjpeg::Save(DataFile(rel).string(), exifjpeg::Encode(id == 1 ? 64 : 40, 48, (int)id));
        CString cols = ", [写真タイトル], PIC_SAVEPATH", vals;
        vals.Format(", '写真%ld', '%s'", id, Stored(rel).c_str());
        InsertPicture(id, m_con, m_boxA, {}, cols, vals);
    }
    CCabinet* box = m_doc->m_pCon->FindByID(m_boxA);
    ASSERT_NE(box, nullptr);
    // The box has to be loaded before its photos can be found by number. The pointers left and
    // right belong to the box, so its Exit comes only after their last use at the end of the test.
    box->Init(1);
    CPicture* left = box->FindByIDPic(1);
    CPicture* right = box->FindByIDPic(2);
    ASSERT_TRUE(left && right);

    // A length of 0 means that no placement has been stored yet. Closing the dialog has to fill it
    // in, which is checked below by the size of the structure.
    MainOption.m_wpPicCmp.length = 0;
    CRect closedAt;
    m_hook->AnswerDialog(CDlgPicCompare::IDD, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgPicCompare*>(d);
        EXPECT_EQ(dlg->m_dib[0].GetDimensions().cx, 64);
        EXPECT_EQ(dlg->m_dib[1].GetDimensions().cx, 40);
        CString name;
        dlg->GetDlgItemText(CDlgPicCompare::IDC_LEFTNAME, name);
        EXPECT_STREQ(left->Name(), name);
        // Zoom labels follow the viewers.
        dlg->UpdateZoomLabels();
        CString zoom;
        dlg->GetDlgItemText(CDlgPicCompare::IDC_LEFTZOOM, zoom);
        EXPECT_NE(std::string(zoom).find("倍率"), std::string::npos) << (LPCTSTR)zoom;
        EXPECT_NE(std::string(zoom).find("%"), std::string::npos) << (LPCTSTR)zoom;
        // 200 pixels wider: each viewer 100 wider, the gap kept.
        CRect l0, r0, l1, r1, w;
        dlg->m_view[0].GetWindowRect(&l0);
        dlg->m_view[1].GetWindowRect(&r0);
        dlg->GetWindowRect(&w);
        // The extra 200 pixels are shared equally, so each viewer grows by 100. The left one moves
        // the right one along, which keeps the space between them the same.
        dlg->MoveWindow(w.left, w.top, w.Width() + 200, w.Height());
        dlg->m_view[0].GetWindowRect(&l1);
        dlg->m_view[1].GetWindowRect(&r1);
        EXPECT_EQ(l1.Width(), l0.Width() + 100);
        EXPECT_EQ(r1.Width(), r0.Width() + 100);
        EXPECT_EQ(r1.left - l1.right, r0.left - l0.right);
        // Puts the dialog back to its first size but 30 pixels to the right and 20 down. A second
        // dialog that merely opened at the default place would then fail the comparison.
        dlg->MoveWindow(w.left + 30, w.top + 20, w.Width(), w.Height());
        dlg->GetWindowRect(&closedAt);
        return IDCANCEL;
    });
    g_toolDialogs.PicCompare(nullptr, left, right);
    // The next one opens where this one was closed.
    EXPECT_EQ(MainOption.m_wpPicCmp.length, sizeof(WINDOWPLACEMENT));
    m_hook->AnswerDialog(CDlgPicCompare::IDD, [&](CDialog* d) {
        CRect w;
        d->GetWindowRect(&w);
        EXPECT_EQ(w.TopLeft(), closedAt.TopLeft());
        return IDCANCEL;
    });
    g_toolDialogs.PicCompare(nullptr, left, right);

    // Previews: any number at once, each freed when its window ends; a
    // drawing record may go as soon as its window is made.
    int before = CDlgPreview::s_nAlive;
    // ShowPicPreview returns while the window is still open, so both previews exist side by side.
    // Each object frees itself when its window is destroyed, so neither pointer may be used after
    // its DestroyWindow; the counter shows that both are gone.
    CDlgPreview* a = ShowPicPreview(nullptr, left);
    CDlgPreview* b = ShowPicPreview(nullptr, right);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CDlgPreview::s_nAlive, before + 2);
    EXPECT_EQ(a->m_dib.GetDimensions().cx, 64);
    CString title;
    a->GetWindowText(title);
    EXPECT_STREQ(left->Name(), title);
    a->DestroyWindow();
    b->DestroyWindow();
    EXPECT_EQ(CDlgPreview::s_nAlive, before);
    box->Exit();
}

TEST_P(SearchTest, DetailCellsAreEditedThroughTheirDialogs)
{
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    CPpgQuery& p = s->m_pageQuery;
    p.CheckDlgButton(IDC_PQ_DETAIL, BST_CHECKED);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PQ_DETAIL, BN_CLICKED), 0);
    // Only the first column may be named at first; conditions need a name.
    EXPECT_TRUE(p.CanEditCell(0, 1));
    EXPECT_FALSE(p.CanEditCell(0, 2));
    // Row 0 takes the names and the rows below take the conditions. Cell (1, 1) stays closed until
    // column 1 has a name, and column 0 can never hold a condition.
    EXPECT_FALSE(p.CanEditCell(1, 1));
    EXPECT_FALSE(p.CanEditCell(1, 0));
    // The header is chosen from the list of search items.
    m_hook->AnswerDialog(CDlgHistory::IDD, [](CDialog* dlg) {
        CListBox* list = (CListBox*)dlg->GetDlgItem(CDlgHistory::IDC_LIST);
        CString last;
        list->GetText(list->GetCount() - 1, last);
        EXPECT_STREQ("写真整理フラグ", last);
        int i = list->FindStringExact(-1, "写真タイトル");
        // The lambda returns a value, so ASSERT cannot be used in it. EXPECT reports the missing
        // item and the handler goes on.
        EXPECT_GE(i, 0);
        list->SetCurSel(i);
        return AfxTestHook::Click(dlg, IDOK);
    });
    EXPECT_TRUE(p.EditCell(0, 1));
    EXPECT_STREQ("写真タイトル", p.m_grid.GetTextMatrix(0, 1));
    EXPECT_FALSE(p.GetDlgItem(IDC_PQ_EXECUTE)->IsWindowEnabled()) << "a named column without a condition";
    // The condition through dialog 191.
    m_hook->AnswerDialog(CDlgQueryCond::IDD, [](CDialog* dlg) {
        dlg->CheckRadioButton(IDC_QC_EQUAL, IDC_QC_LIKE, IDC_QC_CONTAINS);
        // CheckRadioButton moves the mark without sending a click. The message lets the dialog
        // take over the new operator before the key is entered.
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QC_CONTAINS, BN_CLICKED), 0);
        dlg->SetDlgItemText(IDC_QC_KEY1, "護岸");
        return AfxTestHook::Click(dlg, IDOK);
    });
    EXPECT_TRUE(p.EditCell(1, 1));
    EXPECT_STREQ("LIKE '%護岸%'", p.m_grid.GetTextMatrix(1, 1));
    EXPECT_TRUE(p.GetDlgItem(IDC_PQ_EXECUTE)->IsWindowEnabled());
    // Reopened, the dialog shows the operator and key of the cell; a date
    // field offers no pattern operators.
    m_hook->AnswerDialog(CDlgQueryCond::IDD, [](CDialog* dlg) {
        EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_QC_CONTAINS), BST_CHECKED);
        CString key;
        dlg->GetDlgItemText(IDC_QC_KEY1, key);
        EXPECT_STREQ("護岸", key);
        // The contains operator needs one key, so the field for the second, which only a range
        // uses, is closed.
        EXPECT_FALSE(dlg->GetDlgItem(IDC_QC_KEY2)->IsWindowEnabled());
        return IDCANCEL;
    });
    // The result is true although the dialog is cancelled, so it says that the cell was opened for
    // editing and not that its text changed.
    EXPECT_TRUE(p.EditCell(1, 1));
    EXPECT_STREQ("LIKE '%護岸%'", p.m_grid.GetTextMatrix(1, 1)) << "cancel keeps the cell";
    // The name is written straight into the grid, which leaves out the list dialog; only the
    // condition dialog for a date field matters here.
    p.m_grid.SetTextMatrix(0, 2, "撮影年月日");
    m_hook->AnswerDialog(CDlgQueryCond::IDD, [](CDialog* dlg) {
        EXPECT_FALSE(dlg->GetDlgItem(IDC_QC_CONTAINS)->IsWindowEnabled());
        EXPECT_FALSE(dlg->GetDlgItem(IDC_QC_LIKE)->IsWindowEnabled());
        EXPECT_TRUE(dlg->GetDlgItem(IDC_QC_RANGE)->IsWindowEnabled());
        return IDCANCEL;
    });
    EXPECT_TRUE(p.EditCell(1, 2));
    // Delete on a header empties its column.
    p.m_grid.MoveCurrent(0, 1);
    // Builds the notice the grid sends when a key is pressed, with the header of column 1 as its
    // cell. Deleting a name also has to empty the conditions below it, since a condition without a
    // field has no meaning.
    NM_EXGRIDVIEW nm;
    nm.hdr.code = (UINT)EXGN_KEYDOWN;
    nm.hdr.idFrom = IDC_PQ_GRID;
    nm.hdr.hwndFrom = p.m_grid.GetSafeHwnd();
    nm.row = 0;
    nm.col = 1;
    nm.keyCode = VK_DELETE;
    nm.shift = 0;
    p.SendMessage(WM_NOTIFY, IDC_PQ_GRID, (LPARAM)&nm);
    EXPECT_STREQ("", p.m_grid.GetTextMatrix(0, 1));
    EXPECT_STREQ("", p.m_grid.GetTextMatrix(1, 1));
}

TEST_P(SearchTest, ThePlacementIsKeptUnlessLayoutsAreNotStored)
{
    const char* key = "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS";
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    auto setDefault = [&](DWORD v) { RegSetValueEx(k, "DEFAULTDSP", 0, REG_DWORD, (const BYTE*)&v, sizeof v); };
    // Removes a placement left by an earlier run or by the test's run on the other engine, which
    // would make the first checks fail.
    RegDeleteValue(k, "PSH_QUERY_PLACEMENT");
    DWORD type = 0, size = 0;
    // Neither with layouts fixed, nor without the option at all, nor with
    // the option stored as text.
    std::function<void()> fixedForms[] = {
        [&] { setDefault(1); },
        [&] { RegDeleteValue(k, "DEFAULTDSP"); },
        [&] { RegSetValueEx(k, "DEFAULTDSP", 0, REG_SZ, (const BYTE*)"0", 2); },
    };
    CPshQuery* s = nullptr;
    for (auto& setFixed : fixedForms) {
        setFixed();
        s = Sheet();
        ASSERT_NE(s, nullptr);
        s->DestroyWindow();
        // No buffer is passed, so this only asks whether the value exists.
        EXPECT_NE(RegQueryValueEx(k, "PSH_QUERY_PLACEMENT", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    }
    setDefault(0);
    // The return value can be dropped because the command opens the same sheet object again, so s
    // is still valid.
    Sheet();
    s->MoveWindow(40, 30, 700, 500);
    s->DestroyWindow();
    ASSERT_EQ(RegQueryValueEx(k, "PSH_QUERY_PLACEMENT", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    Sheet();
    CRect r;
    s->GetWindowRect(&r);
    // MoveWindow takes a width and height but CRect the far corner: 40 + 700 = 740 and 30 + 500 =
    // 530.
    EXPECT_EQ(r, CRect(40, 30, 740, 530));
    RegCloseKey(k);
}

TEST_P(SearchTest, FoundPhotosDroppedOnThePhotoViewMoveIntoItsBox)
{
    Photo(1, m_boxA, "護岸 1");
    Photo(2, m_boxA, "護岸 2");
    Photo(3, m_boxB, "護岸 3");
    CPshQuery* s = Sheet();
    ASSERT_NE(s, nullptr);
    Simple(s, "写真タイトル", "含む", "護岸");
    m_hook->AnswerMessageBox(IDOK, "件の写真が見つかりました。");
    s->m_pageQuery.OnExecute();
    CPpgThumb& thumbs = s->m_pageThumb;
    ASSERT_EQ(thumbs.m_thumbs.GetCount(), 3);
    // The photo view shows box B; photo 1 of box A is dropped on it.
    m_doc->m_nCurCab = m_boxB;
    m_view->LoadCabinet(m_boxB);
    MainOption.m_bMoveCheck = 0;
    // Each thumbnail carries its photo's record number as item data, so photo 1 is selected
    // whatever its position, and the others are cleared.
    for (int i = 0; i < thumbs.m_thumbs.GetCount(); ++i)
        thumbs.m_thumbs.SetIsItemSelected(i, thumbs.m_thumbs.GetItemData(i) == 1);
    m_hook->AnswerDragDrop(m_view->GetSafeHwnd(), POINT{40, 40});
    EXPECT_EQ(thumbs.BeginDrag(), (DROPEFFECT)DROPEFFECT_LINK);
    // The drop only queues the move; the work is done in steps on the program's task timer, which
    // the test drives by hand. The limit of 100 rounds turns a task that never ends into a failed
    // check and not a test that hangs.
    for (int i = 0; i < 100 && QvApp()->GetTaskCount() > 0; ++i) QvApp()->OnTaskTimer();
    EXPECT_EQ(QvApp()->GetTaskCount(), 0);
    EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 1"), std::to_string(m_boxB));
    EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 2"), std::to_string(m_boxA));
    // Moved: it leaves the result's thumbnails.
    EXPECT_EQ(thumbs.m_thumbs.GetCount(), 2);
}

// Each TEST_P above runs once for each engine. The condition text tests are plain TESTs without a
// database and run once.
INSTANTIATE_ON_BOTH_ENGINES(SearchTest);
