// The record classes' windows, offscreen through the test hook: the photo
// selection dialog, and the date and input checks with their progress
// dialog and question.
#include "records_env.h"

#include "DlgSelExpPhoto.h"
#include "DlgCancel.h"
#include "common_res.h"
#include "XRegKey.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace {

// Starts the window layer once before the first test. A fatal failure in an environment's SetUp
// keeps googletest from running the tests, so no dialog is opened on a layer that failed to start.
class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// The initialiser runs before main, which registers the environment in time for the test run.
// Googletest owns the object and deletes it.
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

// A control's rectangle in the dialog's client coordinates, so that rectangles can be compared
// between controls and between two showings of the dialog, wherever it stands on the screen. The
// control must exist: the result of GetDlgItem is used unchecked.
CRect Rect(CWnd* dlg, int id)
{
    CRect r;
    dlg->GetDlgItem(id)->GetWindowRect(&r);
    dlg->ScreenToClient(&r);
    return r;
}

// Asks the dialog for the brush it would paint a static control with, as the control itself does
// before painting, and reads the colour from that brush. Without a brush the zeroed LOGBRUSH gives
// 0, which is black.
COLORREF Swatch(CWnd* dlg, int id)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HBRUSH brush = (HBRUSH)dlg->SendMessage(WM_CTLCOLORSTATIC, (WPARAM)mem.GetSafeHdc(),
                                             (LPARAM)dlg->GetDlgItem(id)->GetSafeHwnd());
    LOGBRUSH lb{};
    if (brush) CBrush::FromHandle(brush)->GetLogBrush(&lb);
    return lb.lbColor;
}

// The columns of a control's own painting (siblings left out) that hold
// dark pixels: the letters of a text.
std::vector<int> InkColumns(CWnd* dlg, int id)
{
    // Columns count from the control's own left edge, so callers add the control's position. They
    // come out ascending, so front() is the leftmost ink. A control without a widget gives an
    // empty list.
    std::vector<int> cols;
    auto* q = static_cast<QWidget*>(AfxGetQWidget(dlg->GetDlgItem(id)->GetSafeHwnd()));
    if (!q) return cols;
    QImage img = q->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                cols.push_back(x);
                // One dark pixel is enough: leaving the inner loop here lists a column once,
                // however many dark pixels it has.
                break;
            }
    return cols;
}

}  // namespace

class RecordsGuiTest : public RecordsTest {};

// Opens the dialog three times through AskXmlExpFilter. The handler checks texts, visibility,
// colours and layout while the dialog is open, then clicks a choice and OK; the resulting filter
// is read afterwards.
TEST_P(RecordsGuiTest, PhotoSelectionDialog)
{
    CConstruction* con = NewConstruction("選択工事");
    ASSERT_NE(con, nullptr);
    CXRegKey options;
    ASSERT_EQ(options.CreatePath(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS"), ERROR_SUCCESS);
    // A COLORREF holds blue, green and red from high to low byte, so 0x00336699 is red 0x99, green
    // 0x66 and blue 0x33.
    options.SetKeyValue("COLOR_EXP_THUMB1", (DWORD)0x00336699);
    options.SetKeyValue("COLOR_ALB_THUMB1", "0x112233");   // text: the default stays

    // One showing of the dialog: kbn goes into the construction, mode into the call, and click is
    // the choice made before OK. IDOK as click means that the preselected choice is kept. keyRow
    // tells whether the row of the key photos is expected.
    struct Run {
        int kbn, mode, click;
        const char *caption, *note, *group, *filter;
        bool keyRow;
    } runs[] = {
        {8, 0, 1006, "提出対象写真の選択", "提出対象となる写真の種類を選択してOKボタンを押してください。", "提出対象",
         "代表写真 IN ('1')", true},
        {0, 1, 1083, "チェック対象写真の選択", "チェック対象となる写真の種類を選択してOKボタンを押してください。",
         "チェック対象", "写真整理フラグ IN ('1')", false},
        {3, 0, IDOK, "提出対象写真の選択", "提出対象となる写真の種類を選択してOKボタンを押してください。", "提出対象",
         "写真整理フラグ IN ('0', '1')", false},
    };
    // Kept outside the loop because the run with all three rows records the layout that the later
    // runs are compared with. It must come first in the table; otherwise the rectangles are still
    // empty and the comparison is skipped.
    CRect threeRows[2];
    int swatchOffset = 0, albumOffset = 0;
    for (const Run& r : runs) {
        con->m_nEnterKbn = r.kbn;
        // Shows that the handler ran at all. Without it, a dialog that never opened would leave
        // the expectations inside the handler unevaluated and unnoticed.
        bool checked = false;
        m_hook->AnswerDialog(IDD_SELEXPPHOTO, [&](CDialog* dlg) {
            checked = true;
            CString caption;
            dlg->GetWindowText(caption);
            EXPECT_EQ(caption, r.caption);
            EXPECT_EQ(AfxTestHook::GetText(dlg, 1078), r.note);
            EXPECT_EQ(AfxTestHook::GetText(dlg, 1077), r.group);
            EXPECT_EQ(AfxTestHook::GetText(dlg, 1005), "「提出データにする」に設定された写真");
            EXPECT_EQ(AfxTestHook::GetText(dlg, 1006), "「代表写真」に設定された写真");
            EXPECT_EQ(AfxTestHook::GetText(dlg, 1083), "アルバムに貼り付けられた写真");
            EXPECT_EQ(AfxTestHook::GetText(dlg, 1071), "(              色の背景の写真）");
            EXPECT_EQ(AfxTestHook::GetText(dlg, 1072), "(                  がついた写真）");
            EXPECT_EQ(AfxTestHook::GetText(dlg, 1073), "(              色の背景の写真）");
            EXPECT_EQ(AfxTestHook::GetText(dlg, IDCANCEL), "ｷｬﾝｾﾙ");
            EXPECT_EQ(dlg->IsDlgButtonChecked(1005), BST_CHECKED);
            // Comparing with FALSE turns the BOOL into a bool, so that any nonzero result equals
            // true.
            EXPECT_EQ(dlg->GetDlgItem(1006)->IsWindowVisible() != FALSE, r.keyRow);
            EXPECT_EQ(dlg->GetDlgItem(1006)->IsWindowEnabled() != FALSE, r.keyRow);
            EXPECT_EQ(dlg->GetDlgItem(1070)->IsWindowVisible() != FALSE, r.keyRow);
            EXPECT_EQ(dlg->GetDlgItem(1072)->IsWindowVisible() != FALSE, r.keyRow);
            // Swatches: the delivery colour from the settings, the album
            // colour's default.
            EXPECT_EQ(Swatch(dlg, 1074), (COLORREF)0x00336699);
            EXPECT_EQ(Swatch(dlg, 1076), (COLORREF)0x80A9FF);
            EXPECT_EQ(Swatch(dlg, 1075), (COLORREF)0x80A9FF);
            if (r.keyRow) {
                threeRows[0] = Rect(dlg, 1005);
                threeRows[1] = Rect(dlg, 1083);
                // The swatches are measured relative to their choice button, so the two-row runs
                // can tell that they moved along with it.
                swatchOffset = Rect(dlg, 1074).top - Rect(dlg, 1005).top;
                albumOffset = Rect(dlg, 1075).top - Rect(dlg, 1083).top;
            } else if (!threeRows[0].IsRectEmpty()) {
                // Two rows close up by a third of a row's height each.
                const int step = threeRows[0].Height() / 3;
                // The upper row moves down and the lower row up by the same step. With a height of
                // 20 the integer division gives 6, so the tops would go 6 down and 6 up.
                EXPECT_EQ(Rect(dlg, 1005).top, threeRows[0].top + step);
                EXPECT_EQ(Rect(dlg, 1083).top, threeRows[1].top - step);
                EXPECT_EQ(Rect(dlg, 1074).top - Rect(dlg, 1005).top, swatchOffset);
                EXPECT_EQ(Rect(dlg, 1075).top - Rect(dlg, 1083).top, albumOffset);
            }
            // The third run clicks no choice, so button 1005, checked when the dialog opens,
            // decides the filter: both '0' and '1'.
            if (r.click != IDOK) AfxTestHook::Click(dlg, r.click);
            return AfxTestHook::Click(dlg, IDOK);
        });
        EXPECT_EQ(con->AskXmlExpFilter(r.mode), IDOK);
        EXPECT_TRUE(checked);
        EXPECT_STREQ(CConstruction::GetXmlExpFilter(), r.filter);
    }
    // Cancelled, the filter stays empty.
    m_hook->AnswerDialog(IDD_SELEXPPHOTO, IDCANCEL);
    // The last run left a filter with '0' and '1' in the static member. Finding it empty after
    // this call shows that cancelling also drops the earlier answer.
    EXPECT_EQ(con->AskXmlExpFilter(0), IDCANCEL);
    EXPECT_EQ(CConstruction::GetXmlExpFilter(), "");
    con->Exit();
}

// Each legend keeps blanks for its row's swatches or icon; at the fonts the
// system ships, no mark may cover a letter of the legend.
TEST_P(RecordsGuiTest, PhotoSelectionMarksLeaveTheLegendsReadable)
{
    CConstruction* con = NewConstruction("凡例工事");
    ASSERT_NE(con, nullptr);
    con->m_nEnterKbn = 8;  // all three rows
    // Each legend's control ID, followed by the IDs of the marks that lie in its blanks. The first
    // legend has two swatches.
    const std::pair<int, std::vector<int>> rows[] = {{1071, {1074, 1076}}, {1072, {1070}}, {1073, {1075}}};
    bool checked = false;
    m_hook->AnswerDialog(IDD_SELEXPPHOTO, [&](CDialog* dlg) {
        checked = true;
        for (const auto& row : rows) {
            SCOPED_TRACE(row.first);
            const CRect legend = Rect(dlg, row.first);
            const std::vector<int> ink = InkColumns(dlg, row.first);
            // A legend that painted nothing would pass the overlap check below with zero covered
            // columns, so a minimum of ink is asked for first.
            EXPECT_GE(ink.size(), 10u) << "the legend paints no text";
            // EXPECT_GE does not end the handler, and front() on an empty vector is undefined.
            if (ink.empty()) continue;
            for (int id : row.second) {
                const CRect mark = Rect(dlg, id);
                EXPECT_GT(mark.Width(), 0) << id;
                // The first ink column is the opening bracket; a mark has to begin to the right of
                // it.
                EXPECT_GT(mark.left, legend.left + ink.front()) << id << " covers the opening bracket";
                int covered = 0;
                // The right edge of a rectangle is exclusive. With the legend at 100, ink column
                // 12 lies at 112: a mark from 112 to 128 covers it, one from 96 to 112 does not.
                for (int x : ink)
                    if (legend.left + x >= mark.left && legend.left + x < mark.right) covered++;
                EXPECT_EQ(covered, 0) << id << " (" << mark.left << ".." << mark.right
                                      << ") covers ink columns of the legend at " << legend.left;
            }
        }
        return IDCANCEL;
    });
    EXPECT_EQ(con->AskXmlExpFilter(0), IDCANCEL);
    EXPECT_TRUE(checked);
    con->Exit();
}

// The old name of a photo class is renamed in every construction only when
// the user agrees.
TEST_P(RecordsGuiTest, OldPhotoClassNameIsRenamedOnlyWhenAgreed)
{
    // The conversion runs three times on the same database: with no photo, with the question
    // cancelled, and with it accepted.
    CDBSystem sys("RecordsTest", &db, 1, 0, 0);
    // Drops what the hook recorded before, so that Shown() speaks only of the calls that follow.
    m_hook->Clear();
    sys.ConvertForVersionUp();
    EXPECT_TRUE(m_hook->Shown().empty()) << "asked with no photo of the old name";
    // Two photos of the old name in different constructions and one of another class: the rename
    // must reach both constructions and leave the third row alone.
    Exec("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, [写真区分]) VALUES (1, 1, '出来型管理写真')");
    Exec("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, [写真区分]) VALUES (2, 2, '出来型管理写真')");
    Exec("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, [写真区分]) VALUES (3, 2, '品質管理写真')");
    // The names differ in one character, 型 in the old and 形 in the new. The query counts the new
    // name, so it gives 0 until the rename has happened.
    const char* sql = "SELECT COUNT(*) FROM PICTURE WHERE [写真区分] = '出来形管理写真'";
    m_hook->AnswerMessageBox(IDCANCEL);
    sys.ConvertForVersionUp();
    ASSERT_EQ(m_hook->Shown().size(), 1u);
    EXPECT_EQ(m_hook->Last()->caption, "写真区分の変換");
    // The low four bits of the type hold the button set; the mask leaves out icon and other flags.
    EXPECT_EQ(m_hook->Last()->type & 0xF, (UINT)MB_OKCANCEL);
    // rfind with position 0 matches only at the beginning, so this tests how the text starts.
    EXPECT_EQ(m_hook->Last()->text.rfind("写真情報の写真区分名「出来型管理写真」は、", 0), 0u);
    EXPECT_EQ(Raw(sql), "0");
    m_hook->AnswerMessageBox(IDOK);
    // The cancelled call changed no row, so the same condition leads to the question again.
    sys.ConvertForVersionUp();
    EXPECT_EQ(Raw(sql), "2");
    EXPECT_EQ(Raw("SELECT [写真区分] FROM PICTURE WHERE PIC_RECNO = 3"), "品質管理写真");
}

class RecordChecksTest : public RecordsTest {
protected:
    // A null exif makes a JPEG without a shooting date. ASSERT_NE cannot be used in a function
    // that returns a value, so the helper only records the failure and callers must still test the
    // pointer.
    CPicture* Add(CCabinet* box, const char* name, const char* exif)
    {
        CPicture* pic = box->AddPicture(Photo(name, exif).c_str());
        EXPECT_NE(pic, nullptr);
        return pic;
    }
    // Opens the record for the one change and closes it again, before a later query looks for the
    // value.
    void Set(CPicture* pic, const char* column, const char* value)
    {
        pic->Init(1);
        CString v = value;
        pic->SetField(column, v);
        pic->Exit();
    }
    // Keeps the query's order, so comparing with a list checks the order too. A null query gives
    // an empty list.
    static std::vector<long> Found(CBCabinet* q)
    {
        std::vector<long> ids;
        for (int i = 0; q && i < q->CountPic(); ++i) ids.push_back(q->ItemIDPic(i));
        return ids;
    }
};

// Photo a has matching dates, b has no shooting date, c has one that differs from its file date,
// and off has none but is marked as not for delivery. The check must find b and c, and never a or
// off.
TEST_P(RecordChecksTest, DateCheckAndTakingPhotosOutOfTheDelivery)
{
    CConstruction* con = NewConstruction("日付工事");
    ASSERT_NE(con, nullptr);
    CCabinet* box = con->RootCab();
    box->Init(1);
    CPicture* a = Add(box, "a.jpg", "2024:05:06 10:00:00");
    CPicture* b = Add(box, "b.jpg", NULL);
    CPicture* c = Add(box, "c.jpg", "2024:05:06 10:00:00");
    CPicture* off = Add(box, "d.jpg", NULL);
    ASSERT_TRUE(a && b && c && off);
    const long ia = a->ID(), ib = b->ID(), ic = c->ID(), io = off->ID();
    Set(c, "撮影年月日", "20240507");
    Set(off, "写真整理フラグ", "2");   // not for delivery
    // The file dates the check compares with.
    CString sql;
    // Photo a was taken at 10:00 and its file date says 12:00 of the same day. It is expected in
    // no result, so a difference in the time alone does not count.
    sql.Format("UPDATE PICTURE SET ExifDateSub1 = '2024/05/06 12:00:00' WHERE PIC_RECNO IN (%ld, %ld)", ia, ib);
    Exec(sql);
    sql.Format("UPDATE PICTURE SET ExifDateSub1 = '2024/05/09 12:00:00' WHERE PIC_RECNO = %ld", ic);
    Exec(sql);
    (void)io;

    // Condition 1 finds the missing date, condition 2 the differing one (7 May against 9 May for
    // c), and conditions 3 and 4 find both.
    struct Case {
        int cond;
        std::vector<long> found;
    } cases[] = {{1, {ib}}, {2, {ic}}, {3, {ib, ic}}, {4, {ib, ic}}};
    for (const Case& k : cases) {
        CQueryExifDate* q = con->CreateQueryExifDate(k.cond);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->GetStatus(), 0);
        EXPECT_EQ(Found(q), k.found) << k.cond;
        con->DeleteQueryExifDate(q);
    }
    // The progress dialog went by without being waited for.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PICTURE"), 4);

    // Taking the found photos out of the delivery: one question for the
    // key photos; on No they keep both marks.
    Set(c, "代表写真", "1");
    // Condition 3 holds b and c, and only c is a key photo, so one run meets both the plain case
    // and the one that needs the question.
    CQueryExifDate* q = con->CreateQueryExifDate(3);
    m_hook->Clear();
    m_hook->AnswerMessageBox(IDNO);
    // The result is 2 although the answer No leaves c unchanged.
    EXPECT_EQ(q->ClearPictFlag(), 2);
    ASSERT_EQ(m_hook->Shown().size(), 1u);
    EXPECT_EQ(m_hook->Last()->text, "代表写真も解除されますが、よろしいですか？");
    // COALESCE shows a NULL as '-', so one string tells both columns: '--' means both are cleared,
    // '01' means flag 0 with the key mark set.
    sql.Format("SELECT COALESCE([写真整理フラグ], '-') || COALESCE([代表写真], '-') FROM PICTURE WHERE PIC_RECNO = %ld", ib);
    EXPECT_EQ(Raw(sql), "--");
    sql.Format("SELECT COALESCE([写真整理フラグ], '-') || COALESCE([代表写真], '-') FROM PICTURE WHERE PIC_RECNO = %ld", ic);
    EXPECT_EQ(Raw(sql), "01");
    m_hook->AnswerMessageBox(IDYES);
    // The same query object runs again, now with Yes. The sql text still names c, whose marks must
    // be gone this time.
    q->ClearPictFlag();
    EXPECT_EQ(Raw(sql), "--");
    con->DeleteQueryExifDate(q);

    // With the delivery filter on the album photos only, none is checked.
    CConstruction::m_XmlExpFilter = "写真整理フラグ IN ('1')";
    // The filter is a static member that lives on after the test; the fixture's SetUp empties it
    // before the next one.
    q = con->CreateQueryExifDate(3);
    EXPECT_EQ(q->CountPic(), 0);
    con->DeleteQueryExifDate(q);
    box->Exit();
    con->Exit();
}

// Photo done is complete, untitled lacks its title, and baddate has a title but a malformed date.
// Turning on the category check then makes done incomplete until its work kind is filled in.
TEST_P(RecordChecksTest, InputCheckFollowsTheStandard)
{
    CConstruction* con = NewConstruction("入力工事");
    ASSERT_NE(con, nullptr);
    CCabinet* box = con->RootCab();
    box->Init(1);
    CPicture* done = Add(box, "done.jpg", "2024:05:06 10:00:00");
    CPicture* untitled = Add(box, "untitled.jpg", "2024:05:06 10:00:00");
    CPicture* baddate = Add(box, "baddate.jpg", NULL);
    ASSERT_TRUE(done && untitled && baddate);
    Set(done, "写真タイトル", "完了");
    Set(baddate, "写真タイトル", "日付");
    CString sql;
    // Written by SQL, past the record class, to get a date into the column that is not in the
    // eight-digit form.
    sql.Format("UPDATE PICTURE SET [撮影年月日] = '2024-5-6' WHERE PIC_RECNO = %ld", baddate->ID());
    Exec(sql);

    CQueryNoInput* q = con->CreateQueryNoInp();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Found(q), (std::vector<long>{untitled->ID(), baddate->ID()}));
    // A photo without a title is listed by its file name in brackets.
    EXPECT_EQ(q->NamePic(0), "(untitled.jpg)");
    con->DeleteQueryNoInp(q);

    // With the category check, the work kind a category requires.
    CDBSystem::m_KouCheck = 1;
    // These two values together make the work kind required, so done joins the list although its
    // title and date are in order.
    Set(done, "写真-大分類", "工事");
    Set(done, "写真区分", "着手前及び完成写真");
    q = con->CreateQueryNoInp();
    EXPECT_EQ(Found(q), (std::vector<long>{done->ID(), untitled->ID(), baddate->ID()}));
    con->DeleteQueryNoInp(q);
    Set(done, "工種", "道路土工");
    q = con->CreateQueryNoInp();
    EXPECT_EQ(Found(q), (std::vector<long>{untitled->ID(), baddate->ID()}));
    con->DeleteQueryNoInp(q);
    box->Exit();
    con->Exit();
}

namespace {

// The program's main window; when the progress dialog gives it back its
// input, it notes what the dialog then shows.
class DeletingMainWindow : public CWnd {
public:
    // The defaults are values the deletion's expectations reject, so a field that was never filled
    // in cannot pass.
    struct Seen {
        std::string text;
        int pos = -1;
        bool cancelShown = true;
    };
    std::vector<Seen> seen;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_ENABLE with a nonzero wParam means that the window is being enabled again. The note
        // is taken before the default handling, while the dialog can still be seen with its final
        // state.
        if (message == WM_ENABLE && wParam) EnumWindows(Note, reinterpret_cast<LPARAM>(this));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Called for each top-level window, with the main window passed through lParam. The cast picks
    // out the progress dialog; returning TRUE continues the enumeration in either case.
    static BOOL CALLBACK Note(HWND hWnd, LPARAM lParam)
    {
        CDlgCancel* dlg = dynamic_cast<CDlgCancel*>(CWnd::FromHandle(hWnd));
        if (!dlg || !::IsWindowVisible(hWnd)) return TRUE;
        Seen s;
        CString text;
        dlg->GetDlgItemText(IDC_CANCEL_TEXT, text);
        s.text = (LPCTSTR)text;
        s.pos = dlg->m_progress.GetPos();
        CWnd* cancel = dlg->GetDlgItem(IDCANCEL);
        // A missing Cancel button counts as not shown, just like a hidden one.
        s.cancelShown = cancel && cancel->IsWindowVisible();
        reinterpret_cast<DeletingMainWindow*>(lParam)->seen.push_back(s);
        return TRUE;
    }
};

}  // namespace

// Long operations show their progress dialog at the main window. Deleting
// the photos of a construction counts their files off in it; nothing is
// left to cancel by then.
TEST_P(RecordChecksTest, DeletedPhotosFilesGoWithAProgressBar)
{
    CConstruction* con = NewConstruction("削除工事");
    ASSERT_NE(con, nullptr);
    CCabinet* box = con->RootCab();
    box->Init(1);
    ASSERT_NE(Add(box, "a.jpg", NULL), nullptr);
    ASSERT_NE(Add(box, "b.jpg", NULL), nullptr);
    box->Exit();
    // One file in the data folder for each photo, the baseline for the count of 0 at the end.
    ASSERT_EQ(DataFiles(), 2u);

    CWinApp* app = AfxGetApp();
    // Declared before the main window, so an application object made here is destroyed after it.
    std::unique_ptr<CWinApp> own;
    if (!app) {
        own = std::make_unique<CWinApp>("deletetest");
        app = own.get();
    }
    DeletingMainWindow main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, NULL, NULL));
    CWnd* oldMain = app->m_pMainWnd;
    app->m_pMainWnd = &main;
    // The delivery order's scan shows its own progress, with Cancel.
    CArray<long, long&> order;
    EXPECT_EQ(con->GetXmlPic(order, NULL), 1);
    EXPECT_EQ(order.GetSize(), 2);
    EXPECT_EQ(con->DeletePicture(), 1);
    // Put back before the window is destroyed: the application must not keep a pointer to an
    // object on this test's stack.
    app->m_pMainWnd = oldMain;
    main.DestroyWindow();

    // One note for each operation, in call order: first the scan, then the deletion.
    ASSERT_EQ(main.seen.size(), 2u);
    EXPECT_EQ(main.seen[0].text, "提出データ抽出中...");
    EXPECT_TRUE(main.seen[0].cancelShown);
    EXPECT_EQ(main.seen[1].text, "「写真ファイル削除中...(2/2)」");
    EXPECT_EQ(main.seen[1].pos, 2);
    EXPECT_FALSE(main.seen[1].cancelShown);
    EXPECT_EQ(DataFiles(), 0u);
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", con->ID());
    EXPECT_EQ(Count(sql), 0);
    con->Exit();
}

// A TEST_P suite runs only when it is instantiated, so a new fixture class needs a line of its own
// here.
INSTANTIATE_ON_BOTH_ENGINES(RecordsGuiTest);
INSTANTIATE_ON_BOTH_ENGINES(RecordChecksTest);
