// The photo tools on a construction of the engine under test: the
// information sheet with its photo locks against a second client, the bulk
// update through the document's command, and a tree of boxes from a text.
#include <afxtesthook.h>
#include <win/codepage.h>
#include <gtest/gtest.h>

#include <QtGui/QInputMethod>
#include <QtGui/QImage>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>
#include <QtWidgets/QApplication>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCharFormat>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

#include <Cabinet.h>
#include <Construction.h>
#include <Draft.h>
#include <Enterprise.h>
#include <FieldHistory.h>
#include <Picture.h>
#include <SiteFields.h>

#include "CabTreeRepeat.h"
#include "PhotoDragBlock.h"
#include "CabTreeText.h"
#include "DlgAddCabTree.h"
#include "DlgBatchUpdate.h"
#include "DlgCabProp.h"
#include "DlgMarkJump.h"
#include "DocCmdIds.h"
#include "DocCommands.h"
#include "DocSql.h"
#include "FieldGrid.h"
#include "LeftView.h"
#include "MainOption.h"
#include "PhotoDialogs.h"
#include "PicPropSheet.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "client_session.h"
#include "desk_panes.h"
#include "ExifJpeg.h"
#include "rectest.h"
#include "resource.h"
#include "iconbits.h"

#include <functional>

namespace {

class PhotoToolsTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_hook = std::make_unique<AfxTestHook>();
        InstallPhotoDialogs();
        MainOption.m_bNoEditKosyu = 0;
        MainOption.m_bKousyuCheck = 0;
        m_client = &Connect();
        g_pDBSystem = m_client->sys;
        g_pDBSystem->Init();
        long ent = 0;
        ASSERT_TRUE(desk_testing::AddConstruction("国道改良工事", ent, m_con));
        ASSERT_TRUE(desk_testing::OpenPanes(ent, m_con, m_frame, m_doc, m_tree, m_view));
        m_a = m_doc->m_pCon->RootCab()->CreateCab("箱A", 0);
        m_a1 = m_a ? m_a->CreateCab("箱A1", 0) : nullptr;
        m_b = m_doc->m_pCon->RootCab()->CreateCab("箱B", 0);
        ASSERT_TRUE(m_a && m_a1 && m_b);
        for (long id : {9001, 9002, 9003}) InsertPicture(id, m_con, m_a->ID(), {});
        InsertPicture(9011, m_con, m_a1->ID(), {});
        InsertPicture(9021, m_con, m_b->ID(), {});
        m_doc->SetCurrentCab((int)m_a->ID());
    }
    void TearDown() override
    {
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
        m_hook.reset();
        m_clientSession.reset();
        RecordsTest::TearDown();
    }
    std::string Value(const std::string& sql)
    {
        if (!m_clientSession) m_clientSession = std::make_unique<desk_testing::ClientSession>(*m_test);
        auto rows = m_clientSession->Query(win::ToUtf8(sql));
        return rows.empty() ? "" : win::FromUtf8(rows[0]);
    }
    std::string Title(long id)
    {
        return Value("SELECT 写真タイトル FROM PICTURE WHERE PIC_RECNO = " + std::to_string(id));
    }
    // Whether the other client can take the photo's lock (and gives it back).
    bool OtherCanLock(Client& other, long id)
    {
        Use(other);
        CPicture pic(id, nullptr, other.pdb);
        bool took = pic.SetLock() == 1 && pic.IsLock(0) == 1;
        if (took) pic.ClearLock();
        Use(*m_client);
        return took;
    }
    int Shown(const std::string& part) const
    {
        int n = 0;
        for (auto& r : m_hook->Shown())
            if (r.text.find(part) != std::string::npos) n++;
        return n;
    }

    std::unique_ptr<AfxTestHook> m_hook;
    std::unique_ptr<desk_testing::ClientSession> m_clientSession;
    Client* m_client = nullptr;
    CFrameWnd m_frame;
    CQvDBMainDoc* m_doc = nullptr;
    CLeftView* m_tree = nullptr;
    CQvDBMainView* m_view = nullptr;
    long m_con = 0;
    CCabinet *m_a = nullptr, *m_a1 = nullptr, *m_b = nullptr;
};

}  // namespace

// Whether a grid shows a sideways scroll bar: one that fills its width
// exactly leaves a pixel to scroll, and the bar shows.
static bool ShowsSidewaysBar(CWnd* w)
{
    auto* q = w && w->GetSafeHwnd() ? static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())) : nullptr;
    if (!q) return false;
    for (QScrollBar* bar : q->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Horizontal && bar->isVisibleTo(q)) return true;
    return false;
}

TEST_P(PhotoToolsTest, InformationSheetEditsPhotosAndHoldsTheShownPhotosLock)
{
    Client& other = Connect();
    Use(other);
    CPicture held(9002, nullptr, other.pdb);
    ASSERT_EQ(held.SetLock(), 1);
    Use(*m_client);

    CArray<long, long&> ids;
    for (long id : {9001L, 9002L, 9003L}) ids.Add(id);
    m_a->Init();
    int titleRow = -1;
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        CPshPicProp* sheet = dynamic_cast<CPshPicProp*>(w);
        EXPECT_NE(sheet, nullptr);
        if (!sheet) return IDCANCEL;
        CPpgPictImg* page = sheet->InfoPage();
        EXPECT_EQ(page->ShownIndex(), 0);
        EXPECT_FALSE(OtherCanLock(other, 9001)) << "the shown photo is held";
        CExGridCtrl& grid = page->Grid();
        EXPECT_FALSE(ShowsSidewaysBar(&grid)) << "the fields fit the grid's width";
        titleRow = fieldgrid::FindFieldRow(grid, "写真タイトル");
        EXPECT_GT(titleRow, 0);
        if (titleRow <= 0) return IDCANCEL;
        // A typed "." opens the editor like any character; only the Delete
        // key empties the value, and nothing is written yet.
        const std::string stored = Title(9001);
        EXPECT_TRUE(page->BeginEdit(titleRow, '.'));
        EXPECT_TRUE(grid.GetVisibleCtrl());
        grid.HideControl();
        EXPECT_EQ(Title(9001), stored);
        // Typed into the title cell; the grid keeps the converted text.
        EXPECT_TRUE(page->BeginEdit(titleRow, 0));
        grid.HideControl();
        CString text = "橋台'の配筋";
        page->EndEdit(titleRow, text);
        grid.SetTextMatrix(titleRow, 2, text);
        EXPECT_TRUE(page->IsModifiedPage());

        // Page Down saves the photo and shows the next one, held by the other client.
        page->MoveByKey(VK_NEXT, FALSE);
        EXPECT_EQ(Title(9001), "橋台'の配筋");
        EXPECT_TRUE(OtherCanLock(other, 9001)) << "the photo left behind is released";
        EXPECT_EQ(page->ShownIndex(), 1);
        EXPECT_EQ(page->LockState(), 2);
        EXPECT_EQ(Shown("が編集中のため、参照以外の編集操作はできません。"), 1);
        EXPECT_EQ(grid.GetCellBackColor(titleRow, 2), ::GetSysColor(COLOR_BTNFACE));
        EXPECT_FALSE(page->BeginEdit(titleRow, 0)) << "read only while the other client holds it";

        page->MoveByKey(VK_NEXT, FALSE);
        EXPECT_EQ(page->ShownIndex(), 2);
        page->MoveByKey(VK_NEXT, FALSE);
        EXPECT_EQ(page->ShownIndex(), 2) << "Page Down on the last photo stays";
        page->MoveByKey(VK_PRIOR, FALSE);
        EXPECT_EQ(Shown("が編集中のため"), 1) << "one message per owner and opening";
        page->MoveByKey(VK_END, FALSE);

        // Delete empties the cell and counts as a change, saved with OK.
        grid.MoveCurrent(titleRow, 2);
        CString t3 = "三枚目";
        page->EndEdit(titleRow, t3);
        grid.SetTextMatrix(titleRow, 2, t3);
        return AfxTestHook::Click(w, IDOK);
    });
    EXPECT_EQ(g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 0, -1), IDOK);
    EXPECT_EQ(Title(9003), "三枚目");
    EXPECT_EQ(Title(9002), "") << "the held photo was not written";
    EXPECT_TRUE(OtherCanLock(other, 9003)) << "closing releases the last photo";
    Use(other);
    held.ClearLock();
    Use(*m_client);
}

// Typing a title in the information sheet as a person does, each case on a
// photo of its own, the title read back with the engine's own client: a
// composition of the input method (pre-edit, then the converted text) and
// keys, each begun on the title's value while it is not open for editing
// (a click opens it, Escape closes it again), and keys typed straight after
// the click that opens the value.
// The thumbnails are painted with the background the option sheet chose as
// soon as the sheet is confirmed, not only in the next session.
TEST_P(PhotoToolsTest, TheOptionSheetsBackgroundIsPaintedAtOnce)
{
    m_view->SetViewMode(0);
    m_view->LoadCabinet((int)m_a->ID(), 0);
    const int mode = MainOption.m_nBackMode, viewMode = MainOption.m_nViewMode;
    const COLORREF fore = MainOption.m_clrFore, back = MainOption.m_clrBack;
    auto* sheet = g_toolDialogs.ShowOption;
    g_toolDialogs.ShowOption = [](CWnd*) {
        // The user picks a plain red background.
        MainOption.m_nBackMode = 6;
        MainOption.m_clrBack = RGB(200, 30, 40);
        return (int)IDOK;
    };
    MainOption.m_nViewMode = 0;
    QWidget* thumbs = static_cast<QWidget*>(AfxGetQWidget(m_view->m_thumbs.GetSafeHwnd()));
    ASSERT_NE(thumbs, nullptr);
    auto corner = [&] {
        QImage shot = thumbs->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Below the last row of thumbnails, left of the scroll bar.
        return shot.pixel(shot.width() / 2, shot.height() - 3);
    };
    EXPECT_NE(qRgb(200, 30, 40), corner());
    EXPECT_TRUE(m_doc->OnCmdMsg(ID_OPTIONS, CN_COMMAND, nullptr, nullptr));
    QRgb painted = corner();
    g_toolDialogs.ShowOption = sheet;
    MainOption.m_nBackMode = mode;
    MainOption.m_clrFore = fore;
    MainOption.m_clrBack = back;
    MainOption.m_nViewMode = viewMode;
    EXPECT_EQ(qRgb(200, 30, 40), painted) << std::hex << painted;
}

TEST_P(PhotoToolsTest, TitlesTypedInTheInformationSheetArriveWhole)
{
    enum class How { Composition, KeysOnTheCell, KeysAfterTheClick };
    struct Case {
        const char* name;
        long photo;
        How how;
        const char* typed;   // as the keyboard or the input method gives it
        const char* stored;  // as the program keeps it
    };
    const Case cases[] = {
        {"composition", 9001, How::Composition, u8"工事名", "工事名"},
        {"keys on the cell", 9002, How::KeysOnTheCell, "abc12", "abc12"},
        {"keys after the click", 9003, How::KeysAfterTheClick, "xyz34", "xyz34"},
    };
    auto pump = [] { AfxPumpPendingMessages(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArray<long, long&> ids;
        long id = c.photo;
        ids.Add(id);
        m_a->Init();
        m_hook->AnswerPropertySheet([&](CWnd* w) {
            CPshPicProp* sheet = dynamic_cast<CPshPicProp*>(w);
            if (!sheet) return IDCANCEL;
            CExGridCtrl& grid = sheet->InfoPage()->Grid();
            QWidget* gridWidget = static_cast<QWidget*>(AfxGetQWidget(grid.m_hWnd));
            int row = fieldgrid::FindFieldRow(grid, "写真タイトル");
            CRect value;
            const bool shown = row > 0 && grid.GetCellRect(value, row, 2);
            EXPECT_TRUE(shown) << "the title's value is not in sight";
            if (!shown) return IDCANCEL;
            auto click = [&](const CRect& r) {
                QTest::mouseClick(gridWidget, Qt::LeftButton, Qt::NoModifier, QPoint(r.CenterPoint().x, r.CenterPoint().y));
                pump();
            };
            // Keys as the keyboard sends them: each press and release to the
            // widget that has the keyboard at that moment.
            auto keys = [&](const char* text) {
                for (const char* k = text; *k; ++k) {
                    Qt::Key key = (Qt::Key)QChar(*k).toUpper().unicode();
                    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                        QKeyEvent e(t, key, Qt::NoModifier, QString(QChar(*k)));
                        QApplication::sendEvent(QApplication::focusWidget(), &e);
                    }
                    pump();
                }
            };
            // Where the input method puts its candidates: the place
            // the focused widget gives, which must lie on the value's
            // cell (in the grid's own pixels), in the grid and in the editor
            // a click opens, before and during a composition.
            auto candidatesAt = [&] {
                QWidget* focus = QApplication::focusWidget();
                QInputMethodQueryEvent q(Qt::ImCursorRectangle);
                QApplication::sendEvent(focus, &q);
                QRect r = q.value(Qt::ImCursorRectangle).toRect();
                // The input method's own figure: the answer carried
                // into the window by the place Qt keeps for the widget.
                QRect im = QGuiApplication::inputMethod()->cursorRectangle().toRect();
                QRect inWindow(focus->mapTo(focus->window(), r.topLeft()), r.size());
                EXPECT_EQ(inWindow, im) << "the input method places the candidates elsewhere";
                return QRect(gridWidget->mapFrom(focus->window(), im.topLeft()), im.size());
            };
            const QRect cell(value.left, value.top, value.Width(), value.Height());
            if (c.how == How::KeysAfterTheClick) {
                click(value);
                EXPECT_NE(QApplication::focusWidget(), gridWidget) << "the click opened no editor";
                EXPECT_TRUE(cell.contains(candidatesAt().center())) << "in the editor: " << candidatesAt().y() << " cell " << cell.y();
                keys(c.typed);
            } else {
                click(value);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                pump();
                EXPECT_EQ(grid.GetCol(), 2);
                EXPECT_FALSE(grid.GetVisibleCtrl()) << "the value is open before the typing";
                EXPECT_EQ(QApplication::focusWidget(), gridWidget);
                if (c.how == How::KeysOnTheCell) {
                    keys(c.typed);
                } else {
                    QInputMethodQueryEvent asked(Qt::ImEnabled);
                    QApplication::sendEvent(QApplication::focusWidget(), &asked);
                    EXPECT_TRUE(asked.value(Qt::ImEnabled).toBool()) << "an input method would not compose here";
                    EXPECT_TRUE(cell.contains(candidatesAt().center())) << "before: " << candidatesAt().y() << " cell " << cell.y();
                    // The page under the grid laid out anew while the grid has
                    // the keyboard (the grid itself does not move in its page):
                    // the candidates follow it.
                    CWnd* holder = grid.GetParent();
                    CRect placed;
                    holder->GetWindowRect(&placed);
                    holder->GetParent()->ScreenToClient(&placed);
                    holder->MoveWindow(placed.left, placed.top + 40, placed.Width(), placed.Height());
                    pump();
                    EXPECT_TRUE(cell.contains(candidatesAt().center())) << "after the page moved: " << candidatesAt().y() << " cell " << cell.y();
                    holder->MoveWindow(placed.left, placed.top, placed.Width(), placed.Height());
                    pump();
                    for (const char* pre : {"こ", "こう", "こうじ"}) {
                        QTextCharFormat underline;
                        underline.setFontUnderline(true);
                        const QString text = QString::fromUtf8(pre);
                        QInputMethodEvent e(text, {{QInputMethodEvent::TextFormat, 0, (int)text.size(), underline}});
                        QApplication::sendEvent(QApplication::focusWidget(), &e);
                        pump();
                        const QRect at = candidatesAt();
                        EXPECT_TRUE(cell.contains(at.center()))
                            << pre << ": the candidates stand at y " << at.y() << ", the cell at " << cell.y();
                    }
                    EXPECT_TRUE(grid.GetVisibleCtrl()) << "the composition opened no editor";
                    QInputMethodEvent commit;
                    commit.setCommitString(QString::fromUtf8(c.typed));
                    QApplication::sendEvent(QApplication::focusWidget(), &commit);
                    pump();
                }
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            pump();
            EXPECT_EQ(grid.GetTextMatrix(row, 2), CString(c.stored));
            return AfxTestHook::Click(w, IDOK);
        });
        EXPECT_EQ(g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 0, -1), IDOK);
        EXPECT_EQ(Title(c.photo), c.stored);
    }
}

// Photos moved by mistake and moved back, as a person does it (cut with
// Ctrl+X and pasted with Ctrl+V, or dragged onto the box in the tree): they
// take their old places among the photos that stayed, and the work type and
// the automatic title the other box gave them go again; read with the
// engine's own client. A title typed by hand in between is kept.
TEST_P(PhotoToolsTest, PhotosMovedBackGetTheirPlaceAndTitlesBack)
{
    const int copyMove = CDBSystem::m_CopyMove;
    CDBSystem::m_CopyMove = 1;  // the program's setting: a moved photo takes the box's information
    const int moveCheck = MainOption.m_bMoveCheck;
    MainOption.m_bMoveCheck = 0;  // moved without the question (its own test asks it)
    struct Restore {
        int v, check;
        ~Restore()
        {
            CDBSystem::m_CopyMove = v;
            MainOption.m_bMoveCheck = check;
        }
    } restore{copyMove, moveCheck};
    InsertPicture(9004, m_con, m_a->ID(), {});
    Exec("UPDATE PICTURE SET PIC_SORT = PIC_RECNO - 9000, 写真タイトル = '' WHERE PIC_RECNO BETWEEN 9001 AND 9004");
    Exec("UPDATE PICTURE SET 写真タイトル = '橋台' WHERE PIC_RECNO = 9002");
    Exec(("UPDATE CABINET SET 工種 = '道路土工' WHERE CAB_RECNO = " + std::to_string(m_b->ID())).c_str());
    const std::string a = std::to_string(m_a->ID()), b = std::to_string(m_b->ID());
    auto order = [&](const std::string& box) {
        std::string all;
        if (!m_clientSession) m_clientSession = std::make_unique<desk_testing::ClientSession>(*m_test);
        for (auto& r : m_clientSession->Query("SELECT PIC_RECNO FROM PICTURE WHERE CAB_RECNO = " + box +
                                              " ORDER BY PIC_SORT, PIC_RECNO"))
            all += (all.empty() ? "" : " ") + r;
        return all;
    };
    auto info = [&](long id) {
        return Value("SELECT COALESCE(写真タイトル, '') || '|' || COALESCE(工種, '') FROM PICTURE WHERE PIC_RECNO = " +
                     std::to_string(id));
    };
    const std::string before = order(a);
    ASSERT_EQ(before, "9001 9002 9003 9004");
    std::map<long, std::string> was;
    for (long id : {9001, 9002, 9003}) was[id] = info(id);

    QWidget* treeWidget = static_cast<QWidget*>(AfxGetQWidget(m_tree->GetTreeCtrl().GetSafeHwnd()));
    auto runTasks = [] {
        while (QvApp()->GetTaskCount() > 0) QvApp()->OnTaskTimer();
        AfxPumpPendingMessages();
    };
    // A click on the box in the tree shows its photos (the box of the
    // construction first, so that the view loads them afresh).
    m_tree->BuildTree();
    auto pick = [&](CCabinet* box) {
        CTreeCtrl& tree = m_tree->GetTreeCtrl();
        m_tree->ExpandAll(tree.GetRootItem(), TVE_EXPAND);
        for (CCabinet* b : {m_doc->m_pCon->RootCab(), box}) {
            HTREEITEM item = m_tree->FindCabItem((int)b->ID());
            EXPECT_NE(item, nullptr);
            if (!item) return;
            tree.EnsureVisible(item);
            CRect r;
            tree.GetItemRect(item, &r, TRUE);
            QPoint at(r.CenterPoint().x, r.CenterPoint().y);
            QWidget* under = treeWidget->childAt(at) ? treeWidget->childAt(at) : treeWidget;
            QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(treeWidget, at));
            AfxPumpPendingMessages();
        }
        EXPECT_EQ(m_view->GetCurrentCabID(), (int)box->ID());
    };
    // A click on the first photo and a Shift+click on the last of a run.
    auto select = [&](int first, int last) {
        QWidget* thumbs = static_cast<QWidget*>(AfxGetQWidget(m_view->m_thumbs.GetSafeHwnd()));
        for (int i : {first, last}) {
            CRect r;
            EXPECT_TRUE(m_view->m_thumbs.GetItemRect(r, i)) << "no photo " << i << " in the view";
            QPoint at(r.CenterPoint().x, r.CenterPoint().y);
            QWidget* under = thumbs->childAt(at) ? thumbs->childAt(at) : thumbs;
            QTest::mouseClick(under, Qt::LeftButton, i == first ? Qt::NoModifier : Qt::ShiftModifier, under->mapFrom(thumbs, at));
            AfxPumpPendingMessages();
        }
        return thumbs;
    };
    auto cutAndPaste = [&](CCabinet* from, int first, int last, CCabinet* to) {
        pick(from);
        QTest::keyClick(select(first, last), Qt::Key_X, Qt::ControlModifier);
        AfxPumpPendingMessages();
        runTasks();
        pick(to);
        QTest::keyClick(static_cast<QWidget*>(AfxGetQWidget(m_view->m_thumbs.GetSafeHwnd())), Qt::Key_V, Qt::ControlModifier);
        AfxPumpPendingMessages();
        runTasks();
    };
    auto drag = [&](CCabinet* from, int first, int last, CCabinet* to) {
        pick(from);
        select(first, last);
        struct Payload : COleDataObject::Source {
            std::string bytes;
            bool Has(UINT cf) const override { return cf == g_cfDragPicture; }
            bool Get(UINT cf, std::string& out) const override
            {
                if (cf != g_cfDragPicture) return false;
                out = bytes;
                return true;
            }
        } payload;
        HGLOBAL block = m_view->BuildPictureBlock();
        ASSERT_NE(block, nullptr);
        payload.bytes.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
        GlobalUnlock(block);
        GlobalFree(block);
        COleDataObject object(&payload);
        CTreeCtrl& tree = m_tree->GetTreeCtrl();
        HTREEITEM item = m_tree->FindCabItem((int)to->ID());
        CRect r;
        tree.GetItemRect(item, &r, TRUE);
        CPoint at = r.CenterPoint();
        tree.ClientToScreen(&at);
        m_tree->ScreenToClient(&at);
        ASSERT_NE(m_tree->OnDragEnter(&object, MK_LBUTTON, at), (DROPEFFECT)DROPEFFECT_NONE);
        DROPEFFECT effect = m_tree->OnDragOver(&object, MK_LBUTTON, at);
        ASSERT_NE(effect, (DROPEFFECT)DROPEFFECT_NONE);
        m_tree->OnDrop(&object, effect, at);
        AfxPumpPendingMessages();
        runTasks();
    };
    for (bool dragged : {false, true}) {
        SCOPED_TRACE(dragged ? "dragged" : "cut and pasted");
        auto move = [&](CCabinet* from, int first, int last, CCabinet* to) {
            if (dragged) drag(from, first, last, to);
            else cutAndPaste(from, first, last, to);
        };
        // The first three photos of A into B, behind its own photo.
        move(m_a, 0, 2, m_b);
        ASSERT_EQ(order(b), "9021 9001 9002 9003") << order(a);
        EXPECT_EQ(info(9001), "道路土工|道路土工") << "the move did not give the box's title";
        EXPECT_EQ(info(9002), "橋台|道路土工");
        // A title typed in the wrong box is the person's own.
        Exec("UPDATE PICTURE SET 写真タイトル = '床掘' WHERE PIC_RECNO = 9003");
        move(m_b, 1, 3, m_a);
        EXPECT_EQ(order(a), before);
        EXPECT_EQ(order(b), "9021");
        EXPECT_EQ(info(9001), was[9001]);
        EXPECT_EQ(info(9002), was[9002]);
        EXPECT_EQ(info(9003), "床掘|");
        Exec("UPDATE PICTURE SET 写真タイトル = '' WHERE PIC_RECNO = 9003");
    }
}

// Under the 2008 photo standard the photo's submission-frequency mark is
// one of its items, edited in the information sheet beside the key-photo
// mark and stored with the photo.
TEST_P(PhotoToolsTest, InformationSheetEditsTheSubmissionFrequencyMark)
{
    CArray<long, long&> ids;
    long first = 9001;
    ids.Add(first);
    m_a->Init();
    int row = -1, keyRow = -1;
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        CPshPicProp* sheet = dynamic_cast<CPshPicProp*>(w);
        if (!sheet) return IDCANCEL;
        CPpgPictImg* page = sheet->InfoPage();
        CExGridCtrl& grid = page->Grid();
        row = fieldgrid::FindFieldRow(grid, "提出頻度写真");
        keyRow = fieldgrid::FindFieldRow(grid, "代表写真");
        if (row <= 0) return IDCANCEL;
        EXPECT_TRUE(page->BeginEdit(row, 0));
        grid.HideControl();
        CString mark = "1";
        page->EndEdit(row, mark);
        grid.SetTextMatrix(row, 2, mark);
        return AfxTestHook::Click(w, IDOK);
    });
    EXPECT_EQ(g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 0, -1), IDOK);
    ASSERT_GT(row, 0);
    EXPECT_EQ(row, keyRow + 1);
    EXPECT_EQ(Value("SELECT 提出頻度写真 FROM PICTURE WHERE PIC_RECNO = 9001"), "1");
}

// While a box is dragged over the box tree, a line over the tree marks
// where it would go: above the box under the cursor. It goes when the drag
// leaves the tree.
// A box dragged from a tree carries every photo of the box; a box that was
// not open is released again after the block is made.
TEST_P(PhotoToolsTest, ABoxBlockCarriesEveryPhotoOfTheBoxAndLeavesItAsItWas)
{
    for (CCabinet* box : {m_a, m_b}) {
        const bool open = box->IsInit() != 0;
        HGLOBAL block = m_view->BuildCabinetPictureBlock((int)box->ID());
        ASSERT_NE(block, nullptr);
        CPhotoDragBlock node;
        ASSERT_TRUE(node.Attach(block));
        CDWordArray pics;
        node.GetPics(pics);
        std::vector<DWORD> ids(pics.GetData(), pics.GetData() + pics.GetSize());
        const std::vector<DWORD> expected = box == m_a ? std::vector<DWORD>{9001, 9002, 9003} : std::vector<DWORD>{9021};
        EXPECT_EQ(expected, ids);
        EXPECT_EQ((LONG)box->ID(), node.Header()->lCab);
        EXPECT_EQ((LONG)m_con, node.Header()->lCon);
        EXPECT_EQ(open, box->IsInit() != 0);
        node.Empty();
        GlobalFree(block);
    }
}

TEST_P(PhotoToolsTest, ADraggedBoxShowsTheInsertMarkAboveTheBoxUnderTheCursor)
{
    struct Payload : COleDataObject::Source {
        std::string bytes;
        bool Has(UINT cf) const override { return cf == g_cfDragCabinet; }
        bool Get(UINT cf, std::string& out) const override
        {
            if (cf != g_cfDragCabinet) return false;
            out = bytes;
            return true;
        }
    } payload;
    {
        CPhotoDragBlock node;
        node.Alloc(64);
        node.Header()->lCon = (LONG)m_con;
        node.Header()->lCab = (LONG)m_b->ID();
        node.Header()->dwSender = (DWORD)(ULONG_PTR)AfxGetInstanceHandle();
        HGLOBAL block = node.Detach();
        payload.bytes.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
        GlobalUnlock(block);
        GlobalFree(block);
    }
    COleDataObject object(&payload);
    // The boxes were made after the tree was first filled.
    m_tree->BuildTree();
    CTreeCtrl& tree = m_tree->GetTreeCtrl();
    m_tree->ExpandAll(tree.GetRootItem(), TVE_EXPAND);
    HTREEITEM target = m_tree->FindCabItem((int)m_a->ID());
    ASSERT_NE(target, nullptr);
    tree.EnsureVisible(target);
    CRect r;
    ASSERT_TRUE(tree.GetItemRect(target, &r, FALSE));
    // Rows of the tree that a dark line crosses for more than half the item.
    auto marked = [&] {
        QImage shot = static_cast<QWidget*>(AfxGetQWidget(tree.GetSafeHwnd()))
                          ->grab()
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
        std::vector<int> rows;
        for (int y = 0; y < shot.height(); ++y) {
            int dark = 0;
            for (int x = 0; x < shot.width(); ++x) {
                QRgb c = shot.pixel(x, y);
                if (qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60) ++dark;
            }
            if (dark > r.Width() / 2) rows.push_back(y);
        }
        return rows;
    };
    ASSERT_TRUE(marked().empty());
    CPoint at = r.CenterPoint();
    tree.ClientToScreen(&at);
    m_tree->ScreenToClient(&at);
    ASSERT_NE(m_tree->OnDragEnter(&object, MK_LBUTTON, at), (DROPEFFECT)DROPEFFECT_NONE);
    ASSERT_NE(m_tree->OnDragOver(&object, MK_LBUTTON, at), (DROPEFFECT)DROPEFFECT_NONE);
    std::vector<int> rows = marked();
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(std::abs(rows.front() - r.top), 2) << rows.front() << " " << r.top;
    EXPECT_LE(std::abs(rows.back() - r.top), 2) << rows.back() << " " << r.top;
    m_tree->OnDragLeave();
    EXPECT_TRUE(marked().empty());
}

// The navigator's box buttons: "前の箱" (1004, reported as -102) steps to the
// box before in the tree, "次の箱" (1005, -103) to the box after it.
TEST_P(PhotoToolsTest, TheNavigatorsBoxButtonsStepToThePreviousAndNextBox)
{
    m_doc->SetCurrentCab((int)m_a1->ID());
    m_tree->BuildTree();
    CArray<long, long&> ids;
    long first = 9011;
    ids.Add(first);
    m_a1->Init();
    std::vector<long> boxes, photos;
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        CPshPicProp* sheet = dynamic_cast<CPshPicProp*>(w);
        if (!sheet) return IDCANCEL;
        CWnd* nav = sheet->InfoPage()->GetDlgItem(1371);
        CWnd* prev = nav ? nav->GetDlgItem(1004) : nullptr;
        CWnd* next = nav ? nav->GetDlgItem(1005) : nullptr;
        EXPECT_TRUE(prev && next);
        if (!prev || !next) return IDCANCEL;
        auto press = [&](CWnd* button) {
            nav->SendMessage(WM_COMMAND, MAKEWPARAM(button->GetDlgCtrlID(), BN_CLICKED), (LPARAM)button->GetSafeHwnd());
            CCabinet* box = dynamic_cast<CCabinet*>(sheet->m_pCab);
            boxes.push_back(box ? box->ID() : 0);
            CPicture* pic = sheet->InfoPage()->Picture();
            photos.push_back(pic ? pic->ID() : 0);
        };
        press(prev);
        press(next);
        press(next);
        return IDCANCEL;
    });
    g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a1, ids, 0, 0, -1);
    EXPECT_EQ(boxes, (std::vector<long>{m_a->ID(), m_a1->ID(), m_b->ID()}));
    EXPECT_EQ(photos, (std::vector<long>{9001, 9011, 9021}));
}

TEST_P(PhotoToolsTest, ClosingWithEditsAsksAndSubmissionFlagsFollowTheButtons)
{
    Exec("UPDATE PICTURE SET 写真整理フラグ = '1', 代表写真 = '1' WHERE PIC_RECNO = 9001");
    CArray<long, long&> ids;
    for (long id : {9001L, 9002L}) ids.Add(id);
    m_a->Init();
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        CPshPicProp* sheet = dynamic_cast<CPshPicProp*>(w);
        CPpgPictImg* page = sheet->InfoPage();
        // Submitted with the album: "提出する" is shown selected.
        EXPECT_TRUE(page->IsDlgButtonChecked(1416));
        // Not submitting drops the key photo mark at once.
        m_hook->AnswerMessageBox(IDOK, "代表写真は解除されます");
        page->OnSubmit(0);
        int keyRow = fieldgrid::FindFieldRow(page->Grid(), "代表写真");
        EXPECT_GT(keyRow, 0);
        if (keyRow <= 0) return IDCANCEL;
        EXPECT_STREQ(page->Grid().GetTextMatrix(keyRow, 2), "");
        // The close box asks; No keeps the sheet and its edits.
        m_hook->AnswerMessageBox(IDNO, "保存せずに終了");
        EXPECT_FALSE(sheet->QueryClose());
        EXPECT_TRUE(page->IsModifiedPage());
        page->MoveByKey(VK_NEXT, FALSE);
        EXPECT_EQ(Value("SELECT 写真整理フラグ FROM PICTURE WHERE PIC_RECNO = 9001"), "");
        EXPECT_EQ(Value("SELECT 代表写真 FROM PICTURE WHERE PIC_RECNO = 9001"), "");
        // Back on it: submitting again writes "0".
        page->MoveByKey(VK_PRIOR, FALSE);
        EXPECT_FALSE(page->IsDlgButtonChecked(1416));
        page->OnSubmit(1);
        return AfxTestHook::Click(w, IDOK);
    });
    g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 0, -1);
    EXPECT_EQ(Value("SELECT 写真整理フラグ FROM PICTURE WHERE PIC_RECNO = 9001"), "0");
}

// The record navigator under the information page shows its buttons side by
// side in one row, each with its picture: the previous and next box buttons
// their box and arrow, the four step buttons their arrows. (The buttons were
// blank, the program carrying no pictures for them, and the control was too
// narrow for its row, so the box buttons covered the step buttons.)
TEST_P(PhotoToolsTest, TheSheetsNavigatorShowsEachButtonWithItsPicture)
{
    CArray<long, long&> ids;
    for (long id : {9001L, 9002L, 9003L}) ids.Add(id);
    m_a->Init();
    std::vector<std::pair<int, int>> painted;  // button id, dark pixels inside its edges
    std::vector<CRect> rects;
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        CPpgPictImg* page = dynamic_cast<CPshPicProp*>(w)->InfoPage();
        CWnd* nav = page ? page->GetDlgItem(1371) : nullptr;
        EXPECT_NE(nav, nullptr);
        if (!nav) return IDCANCEL;
        AfxPumpPendingMessages();
        // The navigator as it is painted, its buttons over it.
        QImage shot = static_cast<QWidget*>(AfxGetQWidget(nav->m_hWnd))->grab().toImage().convertToFormat(
            QImage::Format_RGB32);
        for (int id = 1000; id <= 1005; id++) {
            CWnd* b = nav->GetDlgItem(id);
            if (!b) continue;
            CRect r;
            b->GetWindowRect(&r);
            nav->ScreenToClient(&r);
            rects.push_back(r);
            // Inside its edges a button without a picture is one light
            // colour; the pictures are drawn in dark blue, black or grey.
            int ink = 0;
            for (int y = r.top + 3; y < r.bottom - 3; y++)
                for (int x = r.left + 3; x < r.right - 3; x++)
                    ink += shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 150;
            painted.emplace_back(id, ink);
        }
        // The picture's size is read whole beside or above the navigator.
        CWnd* info = page->GetDlgItem(1019);
        CString text;
        info->GetWindowText(text);
        EXPECT_NE(text.Find("◆解像度:"), -1) << text;
        CClientDC dc(info);
        CFont* old = dc.SelectObject(info->GetFont());
        CRect ir, nr;
        info->GetWindowRect(&ir);
        nav->GetWindowRect(&nr);
        EXPECT_LE(dc.GetTextExtent(text).cx, ir.Width()) << text;
        dc.SelectObject(old);
        CRect both;
        EXPECT_FALSE(both.IntersectRect(&ir, &nr)) << "the size text runs under the navigator";
        return IDCANCEL;
    });
    g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 1, 0, -1);
    ASSERT_EQ(painted.size(), 6u);
    for (auto& [id, ink] : painted) EXPECT_GT(ink, 4) << "button " << id << " shows no picture";
    for (size_t i = 0; i < rects.size(); i++)
        for (size_t j = i + 1; j < rects.size(); j++) {
            CRect both;
            EXPECT_FALSE(both.IntersectRect(&rects[i], &rects[j])) << "buttons " << 1000 + i << " and " << 1000 + j
                                                                    << " overlap";
        }
}

TEST_P(PhotoToolsTest, ASheetClosedByAnotherWindowKeepsItsEdits)
{
    CArray<long, long&> ids;
    long only = 9001;
    ids.Add(only);
    m_a->Init();
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        CPpgPictImg* page = dynamic_cast<CPshPicProp*>(w)->InfoPage();
        int row = fieldgrid::FindFieldRow(page->Grid(), "写真タイトル");
        CString text = "閉じる前";
        page->EndEdit(row, text);
        page->Grid().SetTextMatrix(row, 2, text);
        // The frame closes open sheets when the album flags change.
        w->SendMessage(WM_CLOSE);
        return IDCANCEL;
    });
    g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 0, -1);
    EXPECT_EQ(Title(9001), "閉じる前");
}

// A construction's box gets the information and drawing pages (a page
// number beyond them opens the last); an unsorted box gets the image page
// alone.
TEST_P(PhotoToolsTest, SheetPagesFollowTheKindOfBox)
{
    CArray<long, long&> ids;
    long only = 9001;
    ids.Add(only);
    m_a->Init();
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        auto* sheet = dynamic_cast<CPshPicProp*>(w);
        EXPECT_EQ(sheet->GetPageCount(), 2);
        EXPECT_EQ(sheet->GetActiveIndex(), 1);
        EXPECT_STREQ(sheet->Header().GetTitleText(), "写真情報の入力");
        return IDCANCEL;
    });
    g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 5, -1);
    EXPECT_EQ(m_hook->PendingAnswers(), 0u);

    g_pDBSystem->SetNoFillingCab();
    CConstruction* unsorted = CDBSystem::GetNoFillingCab();
    ASSERT_NE(unsorted, nullptr);
    if (!unsorted->RootCab()) unsorted->Init(1, 1);
    if (!unsorted->RootCab()) unsorted->CreateCab("未整理");
    ASSERT_NE(unsorted->RootCab(), nullptr);
    CCabinet* box = unsorted->RootCab()->CreateCab("未整理1", 0);
    ASSERT_NE(box, nullptr);
    InsertPicture(9901, unsorted->ID(), box->ID(), {});
    CArray<long, long&> loose;
    long one = 9901;
    loose.Add(one);
    box->Init();
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        auto* sheet = dynamic_cast<CPshPicProp*>(w);
        EXPECT_EQ(sheet->GetPageCount(), 1);
        EXPECT_EQ(sheet->InfoPage(), nullptr);
        TCITEM item = {};
        char text[64] = "";
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        sheet->GetTabControl()->GetItem(0, &item);
        EXPECT_STREQ(text, "イメージ");
        EXPECT_STREQ(sheet->Header().GetTitleText(), "未整理写真の情報");
        return IDCANCEL;
    });
    g_toolDialogs.ShowPicProp(&m_frame, m_doc, box, loose, 0, 5, -1);
    EXPECT_EQ(m_hook->PendingAnswers(), 0u);
    g_pDBSystem->DeleteNoFillingCab();
}

TEST_P(PhotoToolsTest, BulkUpdateOverEachTarget)
{
    ASSERT_NE(g_toolDialogs.BatchUpdate, nullptr);
    struct Case {
        int scope;
        const char* value;
        std::vector<long> changed;
    } cases[] = {
        {CDlgBatchUpdate::kBox, "箱だけ", {9001, 9002, 9003}},
        {CDlgBatchUpdate::kBoxTree, "箱以下", {9001, 9002, 9003, 9011}},
        {CDlgBatchUpdate::kConstruction, "全部'引用", {9001, 9002, 9003, 9011, 9021}},
    };
    for (const Case& c : cases) {
        Exec("UPDATE PICTURE SET 写真タイトル = NULL");
        m_hook->AnswerDialog(201, [&](CDialog* d) {
            auto* dlg = static_cast<CDlgBatchUpdate*>(d);
            int row = fieldgrid::FindFieldRow(dlg->Grid(), "写真タイトル");
            EXPECT_GT(row, 0);
            // "実行" with nothing to do keeps the dialog open.
            dlg->OnExecute();
            EXPECT_EQ(dlg->GetResult(), nullptr);
            dlg->BeginValueEdit(row, 0);
            dlg->Grid().HideControl();
            CString text = c.value;
            dlg->EndValueEdit(row, text);
            dlg->Grid().SetTextMatrix(row, 3, text);
            EXPECT_EQ(dlg->RowOp(row), CDlgBatchUpdate::kOverwrite);
            dlg->CheckRadioButton(1161, 1165, 1161 + c.scope);
            return AfxTestHook::Click(d, 1043);
        });
        m_hook->AnswerMessageBox(IDYES, "一括更新を行います");
        EXPECT_TRUE(m_doc->OnCmdMsg(ID_BATCH_UPDATE, CN_COMMAND, nullptr, nullptr));
        for (long id : {9001L, 9002L, 9003L, 9011L, 9021L}) {
            bool want = std::find(c.changed.begin(), c.changed.end(), id) != c.changed.end();
            EXPECT_EQ(Title(id), want ? c.value : "") << c.value << " photo " << id;
        }
    }
}

TEST_P(PhotoToolsTest, BulkUpdateRowsAndScopes)
{
    CDlgBatchUpdate probe;
    m_hook->AnswerDialog(201, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgBatchUpdate*>(d);
        EXPECT_EQ(dlg->m_nScope, CDlgBatchUpdate::kBox) << "neither selected nor searched photos";
        EXPECT_FALSE(d->GetDlgItem(1164)->IsWindowEnabled());
        EXPECT_FALSE(d->GetDlgItem(1165)->IsWindowEnabled());
        EXPECT_FALSE(d->GetDlgItem(1043)->IsWindowEnabled());
        CExGridCtrl& g = dlg->Grid();
        // A field the box cannot supply alternates between two operations.
        int title = fieldgrid::FindFieldRow(g, "写真タイトル");
        MainOption.m_nAutoTitle = 0;
        dlg->CycleOperation(title);
        EXPECT_STREQ(g.GetTextMatrix(title, 2), "上書き");
        g.HideControl();
        dlg->CycleOperation(title);
        EXPECT_STREQ(g.GetTextMatrix(title, 2), "変更しない");
        // With automatic titles the third state names the rule.
        MainOption.m_nAutoTitle = 3;
        dlg->CycleOperation(title);
        g.HideControl();
        dlg->CycleOperation(title);
        EXPECT_STREQ(g.GetTextMatrix(title, 2), "自動ﾀｲﾄﾙ");
        EXPECT_STREQ(g.GetTextMatrix(title, 3), "(工種、種別、細別から)");
        MainOption.m_nAutoTitle = 0;
        // The submission flag row takes "", "0" or "1" only.
        int flag = g.GetRows() - 1;
        EXPECT_STREQ(g.GetTextMatrix(flag, 1), "写真整理フラグ");
        dlg->BeginValueEdit(flag, '2');
        g.HideControl();
        CString two = "2";
        m_hook->AnswerMessageBox(IDOK, "以外は入力できません");
        dlg->EndValueEdit(flag, two);
        EXPECT_EQ(two, "");
        EXPECT_EQ(dlg->RowOp(flag), CDlgBatchUpdate::kKeep);
        return IDCANCEL;
    });
    probe.DoModal();
}

TEST_P(PhotoToolsTest, TreeOfBoxesFromTextReusesExistingBoxes)
{
    CCabinet* root = m_doc->m_pCon->RootCab();
    CCabinet* a = root->CreateCab("A", 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->CreateCab("B", 0), nullptr);
    CString text = "\"A\"(\"B\",\"C\"),\"D\"";
    std::vector<CCabinet*> created;
    MainOption.m_bEditCab = 1;
    EXPECT_TRUE(AddCabTreeLevel(root, text, &created));
    ASSERT_EQ(created.size(), 2u);
    EXPECT_STREQ(created[0]->Name(), "C");
    EXPECT_STREQ(created[1]->Name(), "D");
    auto count = [&](const char* name) {
        return Value(std::string("SELECT COUNT(*) FROM CABINET WHERE CAB_NAME = '") + name + "'");
    };
    EXPECT_EQ(count("A"), "1");
    EXPECT_EQ(count("B"), "1");
    EXPECT_EQ(count("C"), "1");
    // A broken text keeps what it created before the error.
    CString broken = "\"E\",x,\"F\"";
    created.clear();
    EXPECT_FALSE(AddCabTreeLevel(root, broken, &created));
    EXPECT_EQ(created.size(), 1u);
    EXPECT_EQ(count("F"), "0");
    // The box name fills the work type of its level only while the option
    // for it is on.
    EXPECT_EQ(Value("SELECT COALESCE(工種, '') FROM CABINET WHERE CAB_NAME = 'D'"), "D");
    MainOption.m_bEditCab = 0;
    CString plain = "\"G\"";
    EXPECT_TRUE(AddCabTreeLevel(root, plain, nullptr));
    EXPECT_EQ(count("G"), "1");
    EXPECT_NE(Value("SELECT COALESCE(工種, '') FROM CABINET WHERE CAB_NAME = 'G'"), "G");
    MainOption.m_bEditCab = 1;
}

TEST_P(PhotoToolsTest, TreeDialogKeepsItsHistoryAndTheCommandCreatesTheBoxes)
{
    if (CFieldHistoryItem* h = g_fieldHistory.GetItem("/ADDTREE", 1)) h->m_texts.RemoveAll();
    m_hook->AnswerDialog(203, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgAddCabTree*>(d);
        EXPECT_EQ(dlg->Tree().GetCount(), 0u);
        CString text = "\"工区1\"(\"表\",\"橋\\\"台\"),\"工区2\"";
        EXPECT_TRUE(dlg->BuildTree(TVI_ROOT, TVI_LAST, text));
        HTREEITEM first = dlg->Tree().GetRootItem();
        dlg->Tree().SelectItem(first);
        dlg->UpdateButtons();
        // A sibling of the same name is refused.
        m_hook->AnswerMessageBox(IDOK, "写真箱の名称が重なっているか");
        EXPECT_FALSE(dlg->RenameItem(dlg->Tree().GetNextSiblingItem(first), "工区1"));
        return AfxTestHook::Click(d, IDOK);
    });
    m_hook->AnswerDialog(203, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgAddCabTree*>(d);
        // The last text comes back first; the next history text is none.
        EXPECT_STREQ(dlg->TreeText(), "\"工区1\"(\"表\",\"橋\\\"台\"),\"工区2\"");
        dlg->OnNextHistory();
        EXPECT_EQ(dlg->Tree().GetCount(), 0u);
        EXPECT_EQ(dlg->m_nHistory, -1);
        return IDCANCEL;
    });
    m_doc->SetCurrentCab((int)m_a->ID());
    EXPECT_TRUE(m_doc->OnCmdMsg(ID_MULTI_CAB_ADD, CN_COMMAND, nullptr, nullptr));
    CStringArray names;
    EXPECT_EQ(g_toolDialogs.MultiCabAdd(&m_frame, names), IDCANCEL);
    std::string parent = std::to_string(m_a->ID());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_NAME = '工区1'"), "1");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_NAME = '橋\"台'"), "1");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_NAME = '表'"), "1");
    EXPECT_EQ(m_doc->m_pCon->IsAccess(ACCESS_CABCREATE), 0);
}

TEST_P(PhotoToolsTest, MarksAreKeptPerConstructionAndJumpFindsTheBox)
{
    CConstruction* con = m_doc->m_pCon;
    CStringArray paths, comments;
    SaveMarks(con, paths, comments);
    // Marking the box: "閉じる" stores, the close box does not.
    m_hook->AnswerDialog(235, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgMarkJump*>(d);
        // Made wider, the band above the list follows.
        CRect win, client, band;
        d->GetWindowRect(&win);
        d->SetWindowPos(nullptr, 0, 0, win.Width() + 90, win.Height(), SWP_NOMOVE | SWP_NOZORDER);
        d->GetClientRect(&client);
        for (CWnd* c = d->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            if (dynamic_cast<CDialogHeader*>(CWnd::FromHandlePermanent(c->GetSafeHwnd()))) c->GetWindowRect(&band);
        EXPECT_EQ(band.Width(), client.Width());
        dlg->Mark();
        EXPECT_EQ(dlg->m_paths.GetSize(), 1);
        EXPECT_STREQ(dlg->m_comments[0], " ");
        return AfxTestHook::Click(d, IDCANCEL);
    });
    int chosen = 0;
    EXPECT_EQ(g_toolDialogs.MarkJump(&m_frame, con, (int)m_a1->ID(), &chosen), IDCANCEL);
    LoadMarks(con, paths, comments);
    ASSERT_EQ(paths.GetSize(), 1);
    m_hook->AnswerDialog(235, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgMarkJump*>(d);
        dlg->Mark();
        d->SendMessage(WM_CLOSE);
        return IDCANCEL;
    });
    g_toolDialogs.MarkJump(&m_frame, con, (int)m_b->ID(), &chosen);
    LoadMarks(con, paths, comments);
    EXPECT_EQ(paths.GetSize(), 1) << "the close box keeps the stored marks";
    // Jumping to the mark gives its box.
    m_hook->AnswerDialog(235, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgMarkJump*>(d);
        dlg->List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        dlg->Jump();
        return IDCANCEL;
    });
    EXPECT_EQ(g_toolDialogs.MarkJump(&m_frame, con, 0, &chosen), CDlgMarkJump::IDC_JUMP);
    EXPECT_EQ(chosen, (int)m_a1->ID());
    // A construction whose name holds a separator has marks of its own,
    // one key level below its business.
    CConstruction* other = con->ItemEnt() ? con->ItemEnt()->CreateItem("国道改良工事/2", nullptr, 1) : nullptr;
    ASSERT_NE(other, nullptr);
    other->Init(0, 1);
    CString key = MarkKeyPath(other);
    int slashes = 0;
    for (int i = 0; i < key.GetLength(); i++) slashes += key[i] == '/';
    EXPECT_EQ(slashes, 6) << (LPCTSTR)key;
    CStringArray otherPaths, otherComments;
    otherPaths.Add("箱X");
    otherComments.Add("別");
    SaveMarks(other, otherPaths, otherComments);
    LoadMarks(con, paths, comments);
    ASSERT_EQ(paths.GetSize(), 1);
    EXPECT_STRNE(paths[0], "箱X");
    other->Exit();
}

TEST_P(PhotoToolsTest, BoxInformationSavesAndStepsToTheNextBox)
{
    CDBSystem::m_EditCab = 1;
    m_doc->SetCurrentCab((int)m_a1->ID());
    m_tree->BuildTree();
    m_hook->AnswerDialog(142, [&](CDialog* d) {
        auto* dlg = static_cast<CDlgCabProp*>(d);
        CExGridCtrl& g = dlg->Grid();
        int kou = fieldgrid::FindFieldRow(g, "工種");
        int syu = fieldgrid::FindFieldRow(g, "種別");
        EXPECT_GT(kou, 0);
        EXPECT_GT(syu, 0);
        if (kou <= 0 || syu <= 0) return IDCANCEL;
        EXPECT_TRUE(dlg->BeginEdit(kou, 0));
        g.HideControl();
        CString text = "道路土工";
        dlg->EndEdit(kou, text);
        EXPECT_STREQ(g.GetTextMatrix(kou, 2), "上書き");
        // Renaming a box of the third level names its 種別.
        AfxTestHook::SetText(d, 1308, "掘削");
        EXPECT_TRUE(dlg->TakeName());
        EXPECT_STREQ(g.GetTextMatrix(syu, 3), "掘削");
        // Delete empties a value: no change and a grey cell, unless the
        // field is always written.
        // A typed "." starts editing with the character; only the Delete
        // key empties the value.
        g.MoveCurrent(syu, 3);
        g.SendMessage(WM_CHAR, '.', 0);
        EXPECT_NE(g.GetVisibleCtrl(), 0) << "a typed dot opens the editor";
        g.HideControl();
        g.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
        EXPECT_EQ(g.GetVisibleCtrl(), 0);
        int attr = sitefields::fldCabinet.GetAt(sitefields::fldCabinet.FindIndex("種別")).Attr();
        bool always = (attr & 0x100) != 0;
        EXPECT_STREQ(g.GetTextMatrix(syu, 2), always ? "上書き" : "変更なし");
        EXPECT_EQ(g.GetCellBackColor(syu, 3), ::GetSysColor(always ? COLOR_WINDOW : COLOR_BTNFACE));
        CCabinet* first = dlg->Box();
        dlg->StepBox(1);
        EXPECT_NE(dlg->Box(), first);
        // Once something was edited, a later save writes the box then shown too.
        EXPECT_TRUE(dlg->IsModifiedDlg()) << "a step keeps the modified mark";
        return IDCANCEL;
    });
    EXPECT_TRUE(m_doc->OnCmdMsg(ID_CAB_INFO, CN_COMMAND, nullptr, nullptr));
    std::string id = std::to_string(m_a1->ID());
    EXPECT_EQ(Value("SELECT CAB_NAME FROM CABINET WHERE CAB_RECNO = " + id), "掘削");
    EXPECT_EQ(Value("SELECT 工種 FROM CABINET WHERE CAB_RECNO = " + id), "道路土工");
    CDBSystem::m_EditCab = 0;
}

TEST_P(PhotoToolsTest, ConvertedCopiesFollowTheirSources)
{
    // Three JPEGs in box B: 640 x 480, 480 x 640 and 800 x 600.
    const int sizes[3][2] = {{640, 480}, {480, 640}, {800, 600}};
    CDBSystem::m_copyMode = 0;
    CDBSystem::m_jpegQuality = 80;
    CDBSystem::m_progJpeg = 0;
    CDBSystem::m_CreateThumb = 1;
    CDBSystem::m_AutoTitle = 0;
    // Photo files go to the data folder under the key "Pic".
    CString role = "Picture", key = "Pic", folder = m_data;
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    m_b->Init(1);
    CArray<long, long&> ids;
    for (int i = 0; i < 3; i++) {
        std::filesystem::path p = m_home / ("p" + std::to_string(i) + ".jpg");
        exifjpeg::Save(p.string(), exifjpeg::WithExif(exifjpeg::Encode(sizes[i][0], sizes[i][1], i + 1), "2024:05:06 07:08:09"));
        std::string wp = win::ToWindowsPath(p.string());
        CPicture* pic = m_b->AddPicture(wp.c_str());
        ASSERT_NE(pic, nullptr);
        pic->Init(1);
        CString flag = "0";
        pic->SetField("写真整理フラグ", flag);
        if (pic->GetRecset()) pic->GetRecset()->Dispose();
        pic->Exit();
        long id = pic->ID();
        ids.Add(id);
    }
    std::string box = std::to_string(m_b->ID());
    auto count = [&]() { return Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + box); };
    std::string before = count();

    // JPEG conversion of JPEGs only: nothing to do, and said so.
    m_hook->AnswerDialog(272, [](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
    EXPECT_EQ(g_toolDialogs.JpegConv(&m_frame, m_b, ids), IDOK);
    EXPECT_EQ(Shown("変換された写真はありませんでした。"), 1);
    EXPECT_EQ(count(), before);

    // 640 x 480 without enlarging: only the 800 x 600 photo fits nowhere.
    m_hook->AnswerDialog(270, [](CDialog* d) {
        d->CheckRadioButton(1019, 1023, 1020);
        return AfxTestHook::Click(d, IDOK);
    });
    EXPECT_EQ(g_toolDialogs.PicResize(&m_frame, m_b, ids), IDOK);
    EXPECT_EQ(std::stol(count()), std::stol(before) + 1);
    std::string newest = Value("SELECT MAX(PIC_RECNO) FROM PICTURE WHERE CAB_RECNO = " + box);
    EXPECT_EQ(Value("SELECT PIC_WIDTH FROM PICTURE WHERE PIC_RECNO = " + newest), "640");
    EXPECT_EQ(Value("SELECT PIC_HEIGHT FROM PICTURE WHERE PIC_RECNO = " + newest), "480");
    EXPECT_EQ(Value("SELECT 写真整理フラグ FROM PICTURE WHERE PIC_RECNO = " + newest), "") << "copies are not submitted";
    // Right after its source in the box.
    long srcSort = std::stol(Value("SELECT PIC_SORT FROM PICTURE WHERE PIC_RECNO = " + std::to_string(ids[2])));
    EXPECT_EQ(std::stol(Value("SELECT PIC_SORT FROM PICTURE WHERE PIC_RECNO = " + newest)), srcSort + 1);

    // A right turn of the 480 x 640 photo stands it on its side.
    CArray<long, long&> one;
    one.Add(ids[1]);
    m_hook->AnswerDialog(286, [](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
    EXPECT_EQ(g_toolDialogs.PicRotate(&m_frame, m_b, one, 1, 0), IDOK);
    newest = Value("SELECT MAX(PIC_RECNO) FROM PICTURE WHERE CAB_RECNO = " + box);
    EXPECT_EQ(Value("SELECT PIC_WIDTH FROM PICTURE WHERE PIC_RECNO = " + newest), "640");
    EXPECT_EQ(Value("SELECT PIC_HEIGHT FROM PICTURE WHERE PIC_RECNO = " + newest), "480");
    m_b->Exit();
}

// Each photo tool shows its own picture in its header band; the conversions
// pick theirs by the operation, and the rotations by where the photo ends up.
TEST_P(PhotoToolsTest, EachToolShowsItsOwnPictureInItsHeaderBand)
{
    CArray<long, long&> ids;
    long one = 9001;
    ids.Add(one);
    CConstruction* con = m_doc->m_pCon;
    m_doc->SetCurrentCab((int)m_a1->ID());
    int chosen = 0;
    struct Case {
        const char* what;
        UINT dialog;
        UINT icon;
        std::function<void()> open;
    } cases[] = {
        {"box information", 142, 353, [&] { m_doc->OnCmdMsg(ID_CAB_INFO, CN_COMMAND, nullptr, nullptr); }},
        {"bulk update", 201, 354, [&] { m_doc->OnCmdMsg(ID_BATCH_UPDATE, CN_COMMAND, nullptr, nullptr); }},
        {"marks", 235, 402, [&] { g_toolDialogs.MarkJump(&m_frame, con, (int)m_a1->ID(), &chosen); }},
        {"JPEG copies", 272, 356, [&] { g_toolDialogs.JpegConv(&m_frame, m_b, ids); }},
        {"size copies", 270, 355, [&] { g_toolDialogs.PicResize(&m_frame, m_b, ids); }},
        {"right turn", 286, 357, [&] { g_toolDialogs.PicRotate(&m_frame, m_b, ids, 1, 0); }},
        {"left turn", 286, 358, [&] { g_toolDialogs.PicRotate(&m_frame, m_b, ids, 3, 0); }},
        {"half turn", 286, 359, [&] { g_toolDialogs.PicRotate(&m_frame, m_b, ids, 2, 0); }},
        {"left-right mirror", 286, 360, [&] { g_toolDialogs.PicRotate(&m_frame, m_b, ids, 0, 1); }},
        {"top-bottom mirror", 286, 361, [&] { g_toolDialogs.PicRotate(&m_frame, m_b, ids, 2, 1); }},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> shown;
        bool opened = false;
        m_hook->AnswerDialog(c.dialog, [&](CDialog* d) {
            opened = true;
            if (CDialogHeader* band = FindHeaderBand(d)) shown = IconBits(band->GetIconHandle());
            return AfxTestHook::Click(d, IDCANCEL);
        });
        c.open();
        ASSERT_TRUE(opened) << c.what;
        EXPECT_FALSE(shown.empty()) << c.what;
        EXPECT_EQ(shown, ResourceIconBits(c.icon)) << c.what;
    }

    // The information sheet.
    m_a->Init();
    std::vector<BYTE> shown;
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        if (auto* sheet = dynamic_cast<CPshPicProp*>(w)) shown = IconBits(sheet->Header().GetIconHandle());
        return IDCANCEL;
    });
    g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 5, -1);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, ResourceIconBits(369));
}

TEST_P(PhotoToolsTest, ListCellsAreCopiedAndPastedIntoOtherPhotos)
{
    m_view->SetViewMode(PV_LIST);
    m_view->LoadCabinet((int)m_a->ID(), 0);
    ASSERT_EQ(m_view->GetPictureCount(), 3);
    int col = -1;
    for (int i = 0; i < sitefields::fldPicture.GetSize(); i++)
        if (sitefields::fldPicture.GetAt(i).Name() == "写真タイトル") col = i + 1;
    ASSERT_GT(col, 0);
    ASSERT_TRUE(m_view->EditField(1, col, "A'B"));
    m_view->m_grid.MoveCurrent(1, col);
    m_view->SendMessage(WM_COMMAND, 57634);
    m_view->m_grid.MoveCurrent(3, col);
    m_view->SendMessage(WM_COMMAND, 57637);
    EXPECT_EQ(Title(9003), "A'B") << "a quote is stored once";
    EXPECT_EQ(Title(9002), "");

    // The photo information command opens the sheet on the current photo.
    int shown = -1;
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        shown = dynamic_cast<CPshPicProp*>(w)->InfoPage()->ShownIndex();
        return IDCANCEL;
    });
    m_view->SendMessage(WM_COMMAND, 32779);
    EXPECT_EQ(shown, 2);
}

INSTANTIATE_ON_BOTH_ENGINES(PhotoToolsTest);

// The second page holds the shown photo's reference drawings; the first
// page's photo-only view and its split bar.
TEST_P(PhotoToolsTest, InformationSheetShowsTheDrawingsOfThePhoto)
{
    Exec("UPDATE PICTURE SET 写真GUID = '{6A1E0C52-0000-4000-8000-000000009002}' WHERE PIC_RECNO = 9002");
    m_a->Init();
    CPicture* linked = m_a->FindByIDPic(9002);
    ASSERT_NE(linked, nullptr);
    linked->Init(1);
    std::unique_ptr<CDraft> drawing(linked->CreateDra("平面図"));
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(linked->CreateDlk(drawing.get(), NULL), nullptr);
    linked->Exit();

    CArray<long, long&> ids;
    for (long id : {9001L, 9002L}) ids.Add(id);
    auto tabText = [](CPropertySheet* sheet, int item) {
        char text[64] = {0};
        TCITEM tc = {};
        tc.mask = TCIF_TEXT;
        tc.pszText = text;
        tc.cchTextMax = sizeof text;
        sheet->GetTabControl()->GetItem(item, &tc);
        return std::string(text);
    };
    g_nPicPropSplit = 0;
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        CPshPicProp* sheet = dynamic_cast<CPshPicProp*>(w);
        if (!sheet) return IDCANCEL;
        // Page 5 of two is the drawing page.
        EXPECT_EQ(sheet->GetPageCount(), 2);
        EXPECT_EQ(sheet->GetActiveIndex(), 1);
        EXPECT_EQ(tabText(sheet, 1), "参考図  (0)");
        sheet->SetActivePage(0);
        CPpgPictImg* page = sheet->InfoPage();
        page->MoveByKey(VK_NEXT, FALSE);
        EXPECT_EQ(page->ShownIndex(), 1);
        EXPECT_EQ(tabText(sheet, 1), "参考図  (1)");
        EXPECT_EQ(sheet->m_draftPage.m_arDraft.GetSize(), 1);
        sheet->SetActivePage(1);
        EXPECT_EQ(sheet->m_draftPage.GetThumbnail()->GetCount(), 1);
        sheet->SetActivePage(0);

        // The viewer's photo-only toggle hides the grid and back.
        CWnd* viewer = page->GetDlgItem(1023);
        NMHDR nm = {viewer->GetSafeHwnd(), 1023, 1144};
        page->SendMessage(WM_NOTIFY, 1023, (LPARAM)&nm);
        EXPECT_TRUE(page->IsPicOnly());
        EXPECT_FALSE(page->Grid().IsWindowVisible());
        page->SendMessage(WM_NOTIFY, 1023, (LPARAM)&nm);
        EXPECT_FALSE(page->IsPicOnly());
        EXPECT_TRUE(page->Grid().IsWindowVisible());

        // Dragging the bar by 20 pixels moves the split by as many twips.
        w->MoveWindow(0, 0, 1400, 900);
        int before = page->SplitTwips();
        CWnd* bar = page->GetDlgItem(1198);
        bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
        bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(21, 10));
        int tpx = g_nTwipsPerPixelX > 0 ? g_nTwipsPerPixelX : 15;
        EXPECT_EQ(page->SplitTwips(), before + 20 * tpx);
        return AfxTestHook::Click(w, IDOK);
    });
    EXPECT_EQ(g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 5, -1), IDOK);
    EXPECT_GT((int)g_nPicPropSplit, 4440) << "OK keeps the split for the next opening";
    // What the frame stores for the next run of the program.
    EXPECT_TRUE(g_savedPlacement.bValid);
    EXPECT_EQ(g_savedPlacement.place.rcNormalPosition.right - g_savedPlacement.place.rcNormalPosition.left, 1400);
    EXPECT_EQ(g_savedPlacement.dwSlideBar, g_nPicPropSplit);
}

// The tree's command adds the last applied text again under another box,
// reusing the boxes that exist, and waits for another user's creation.
TEST_P(PhotoToolsTest, TheTreeCommandAppliesTheLastTextAgain)
{
    m_tree->m_strMultiAdd.Empty();
    EXPECT_FALSE(CanRepeatCabTreeText(m_doc, m_b));
    m_tree->m_strMultiAdd = "\"工区1\"(\"表\")";
    EXPECT_TRUE(CanRepeatCabTreeText(m_doc, m_b));
    EXPECT_EQ(RepeatCabTreeText(m_doc, m_b), 2);
    EXPECT_EQ(RepeatCabTreeText(m_doc, m_b), 0);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_NAME = '表'"), "1");
    EXPECT_EQ(m_doc->m_pCon->IsAccess(ACCESS_CABCREATE), 0);

    ASSERT_TRUE(doccmd::TakeAccess(m_doc->m_pCon, ACCESS_CABCREATE));
    EXPECT_EQ(RepeatCabTreeText(m_doc, m_a), -1);
    EXPECT_EQ(Shown("が写真箱作成中のため写真箱の追加ができません。"), 1);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_NAME = '表'"), "1");
    m_doc->m_pCon->ClrAccess(ACCESS_CABCREATE);
}

// The band on top, the grid below it, the buttons below the grid, all inside
// the window, at the opening size and after the user made it larger; the
// dialog's smallest size is the one it opened with, band included.
TEST_P(PhotoToolsTest, BoxInformationLaysItsControlsOutBelowTheBand)
{
    m_doc->SetCurrentCab((int)m_a1->ID());
    m_hook->AnswerDialog(142, [&](CDialog* d) {
        auto rectOf = [d](CWnd* w) {
            CRect r;
            w->GetWindowRect(&r);
            d->ScreenToClient(&r);
            return r;
        };
        CWnd* band = nullptr;
        for (CWnd* c = d->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            if (dynamic_cast<CDialogHeader*>(CWnd::FromHandlePermanent(c->GetSafeHwnd()))) band = c;
        if (!band) {
            ADD_FAILURE() << "no header band";
            return IDCANCEL;
        }
        CRect open;
        d->GetWindowRect(&open);
        CExGridCtrl& g = static_cast<CDlgCabProp*>(d)->Grid();
        const long valueWidth = g.GetColWidth(3);
        for (int grow : {0, 120}) {
            if (grow) d->SetWindowPos(nullptr, 0, 0, open.Width() + grow, open.Height() + grow, SWP_NOMOVE | SWP_NOZORDER);
            CRect client;
            d->GetClientRect(&client);
            CRect b = rectOf(band), grid = rectOf(d->GetDlgItem(1015)), ok = rectOf(d->GetDlgItem(IDOK)),
                  next = rectOf(d->GetDlgItem(1232)), name = rectOf(d->GetDlgItem(1308));
            EXPECT_EQ(b.Width(), client.Width()) << grow;
            // The value column takes the added width.
            EXPECT_EQ(g.GetColWidth(3) - valueWidth, (long)grow * (g_nTwipsPerPixelX > 0 ? g_nTwipsPerPixelX : 15)) << grow;
            EXPECT_FALSE(ShowsSidewaysBar(&g)) << "the columns fit the grid's width " << grow;
            EXPECT_GE(name.top, b.bottom) << grow;
            EXPECT_GE(grid.top, name.bottom) << grow;
            EXPECT_LE(grid.bottom, next.top) << grow;
            for (CRect r : {grid, ok, next, name}) {
                EXPECT_GE(r.top, 0) << grow;
                EXPECT_LE(r.bottom, client.bottom) << grow;
                EXPECT_LE(r.right, client.right) << grow;
            }
        }
        EXPECT_EQ(static_cast<CDlgCabProp*>(d)->GetMinimumSize(), open.Size());
        return IDCANCEL;
    });
    EXPECT_TRUE(m_doc->OnCmdMsg(ID_CAB_INFO, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(m_hook->PendingAnswers(), 0u);
}

TEST_P(PhotoToolsTest, BoxInformationOpensWhereItWasClosed)
{
    // Layouts are kept while the option stored with the program's options
    // says so.
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    DWORD keep = 0;
    RegSetValueEx(k, "DEFAULTDSP", 0, REG_DWORD, (const BYTE*)&keep, sizeof keep);
    RegCloseKey(k);
    m_doc->SetCurrentCab((int)m_a1->ID());
    m_hook->AnswerDialog(142, [](CDialog* d) {
        CRect rc;
        d->GetWindowRect(&rc);
        d->MoveWindow(37, 41, rc.Width() + 30, rc.Height());
        return IDCANCEL;
    });
    EXPECT_TRUE(m_doc->OnCmdMsg(ID_CAB_INFO, CN_COMMAND, nullptr, nullptr));
    CRect reopened;
    m_hook->AnswerDialog(142, [&](CDialog* d) {
        d->GetWindowRect(&reopened);
        return IDCANCEL;
    });
    EXPECT_TRUE(m_doc->OnCmdMsg(ID_CAB_INFO, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(reopened.left, 37);
    EXPECT_EQ(reopened.top, 41);
}

// The sheet of an unsorted box: its one image page steps through the photos
// and the boxes, and the photo view follows the photo shown.
TEST_P(PhotoToolsTest, UnsortedImagePageStepsThroughPhotosAndBoxes)
{
    g_pDBSystem->SetNoFillingCab();
    m_doc->m_pNoFilling = CDBSystem::GetNoFillingCab();
    ASSERT_NE(m_doc->m_pNoFilling, nullptr);
    if (!m_doc->m_pNoFilling->RootCab()) m_doc->m_pNoFilling->Init(1, 1);
    if (!m_doc->m_pNoFilling->RootCab()) m_doc->m_pNoFilling->CreateCab("未整理");
    CCabinet* root = m_doc->m_pNoFilling->RootCab();
    ASSERT_NE(root, nullptr);
    CCabinet* u1 = root->CreateCab("未整理1", 0);
    CCabinet* u2 = root->CreateCab("未整理2", 0);
    ASSERT_TRUE(u1 && u2);
    long unsorted = m_doc->m_pNoFilling->ID();
    for (long id : {9101, 9102}) InsertPicture(id, unsorted, u1->ID(), {});
    InsertPicture(9201, unsorted, u2->ID(), {});
    m_doc->SetCurrentCab((int)u1->ID());
    m_view->LoadCabinet((int)u1->ID(), 0);
    ASSERT_EQ(m_view->GetPictureCount(), 2);

    CArray<long, long&> ids;
    for (long id : {9101L, 9102L}) ids.Add(id);
    u1->Init();
    std::string caption;
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        CPshPicProp* sheet = dynamic_cast<CPshPicProp*>(w);
        if (!sheet) return IDCANCEL;
        EXPECT_EQ(sheet->GetPageCount(), 1);
        EXPECT_EQ(sheet->InfoPage(), nullptr);
        CPpgPicDraft& page = sheet->m_imagePage;
        EXPECT_EQ(page.Picture() ? page.Picture()->ID() : 0, 9101);
        // A photo without a readable file shows its data beside an empty viewer.
        CString info;
        page.GetDlgItemText(1019, info);
        EXPECT_EQ(info.Find("●画像情報"), 0) << (LPCTSTR)info;

        page.MoveByKey(VK_NEXT, FALSE);
        EXPECT_EQ(page.Position(), 2);
        EXPECT_EQ(page.Picture() ? page.Picture()->ID() : 0, 9102);
        EXPECT_EQ(m_view->m_thumbs.GetListIndex(), 1) << "the view follows the sheet";
        EXPECT_FALSE(m_view->m_thumbs.GetIsItemSelected(0));
        EXPECT_TRUE(m_view->m_thumbs.GetIsItemSelected(1));
        page.MoveByKey(VK_NEXT, FALSE);
        EXPECT_EQ(page.Position(), 2) << "Page Down on the last photo stays";
        CString text;
        w->GetWindowText(text);
        caption = (LPCTSTR)text;

        // "次の箱" takes the next unsorted box; it is the last, so the
        // button is disabled there and "前の箱" is not.
        CWnd* nav = page.GetDlgItem(1371);
        CWnd* next = nav ? nav->GetDlgItem(1005) : nullptr;
        CWnd* prev = nav ? nav->GetDlgItem(1004) : nullptr;
        EXPECT_TRUE(next && prev);
        if (!next || !prev) return IDCANCEL;
        EXPECT_TRUE(next->IsWindowEnabled());
        nav->SendMessage(WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED), (LPARAM)next->GetSafeHwnd());
        CCabinet* box = dynamic_cast<CCabinet*>(sheet->m_pCab);
        EXPECT_EQ(box ? box->ID() : 0, u2->ID());
        EXPECT_EQ(page.Picture() ? page.Picture()->ID() : 0, 9201);
        EXPECT_FALSE(next->IsWindowEnabled());
        EXPECT_TRUE(prev->IsWindowEnabled());
        return IDCANCEL;
    });
    g_toolDialogs.ShowPicProp(&m_frame, m_doc, u1, ids, 0, 0, -1);
    EXPECT_EQ(caption.rfind("写真情報 - ", 0), 0u) << caption;
    EXPECT_NE(caption.find("未整理1"), std::string::npos) << caption;
    m_doc->m_pNoFilling = nullptr;
    g_pDBSystem->DeleteNoFillingCab();
}

// Stepping through the photos of the box the view shows moves the view's
// current photo along; the list mode is left alone.
TEST_P(PhotoToolsTest, PhotoViewFollowsTheInformationSheet)
{
    struct Case {
        int mode;
        int current;
    } cases[] = {{PV_LARGE, 2}, {PV_LIST, 0}};
    for (const Case& c : cases) {
        m_view->SetViewMode(c.mode);
        m_view->LoadCabinet((int)m_a->ID(), 0);
        ASSERT_EQ(m_view->GetPictureCount(), 3);
        m_view->ClearThumbnailSelection();
        m_view->SelectPicture(0);
        CArray<long, long&> ids;
        for (long id : {9001L, 9002L, 9003L}) ids.Add(id);
        m_hook->AnswerPropertySheet([&](CWnd* w) {
            CPshPicProp* sheet = dynamic_cast<CPshPicProp*>(w);
            if (!sheet) return IDCANCEL;
            sheet->InfoPage()->MoveByKey(VK_END, FALSE);
            EXPECT_EQ(m_view->m_thumbs.GetListIndex(), c.current) << "mode " << c.mode;
            EXPECT_EQ(m_view->m_thumbs.GetIsItemSelected(0) != 0, c.mode == PV_LIST) << "mode " << c.mode;
            return IDCANCEL;
        });
        g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 0, -1);
    }
}

// Saving a photo tells the other users of the construction only when its
// title, class or submission flag changed; other fields are written quietly.
TEST_P(PhotoToolsTest, OnlyTitleClassAndFlagChangesAreAnnounced)
{
    Client& other = Connect();
    Use(*m_client);
    std::string join = "UPDATE USERTABLE SET CON_RECNO = " + std::to_string(m_con) + " WHERE USER_ID = '" +
                       std::string((LPCTSTR)other.id) + "' AND USER_SUBNO = 0";
    Exec(join.c_str());
    auto notices = [&]() {
        return std::stoi(Value("SELECT COUNT(*) FROM USERTABLE WHERE USER_ID = '" + std::string((LPCTSTR)other.id) +
                               "' AND USER_SUBNO <> 0 AND USER_FLAG = 1024"));
    };
    struct Case {
        const char* field;
        const char* value;
        int announced;
    } cases[] = {{"撮影箇所", "左岸側", 0}, {"写真タイトル", "床掘状況", 1}};
    for (const Case& c : cases) {
        int before = notices();
        CArray<long, long&> ids;
        for (long id : {9001L, 9002L}) ids.Add(id);
        m_a->Init();
        m_hook->AnswerPropertySheet([&](CWnd* w) {
            CPpgPictImg* page = dynamic_cast<CPshPicProp*>(w)->InfoPage();
            int row = fieldgrid::FindFieldRow(page->Grid(), c.field);
            EXPECT_GT(row, 0) << c.field;
            if (row <= 0) return IDCANCEL;
            CString text = c.value;
            page->EndEdit(row, text);
            page->Grid().SetTextMatrix(row, 2, text);
            page->MoveByKey(VK_NEXT, FALSE);
            return IDCANCEL;
        });
        g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 0, -1);
        EXPECT_EQ(Value("SELECT " + std::string(c.field) + " FROM PICTURE WHERE PIC_RECNO = 9001"), c.value);
        EXPECT_EQ(notices() - before, c.announced) << c.field;
    }
}

// With the work-type levels set by the boxes, the Delete key on one of them
// names the levels and the box level the photo must move to; a typed
// character gets the general note and a click nothing.
TEST_P(PhotoToolsTest, WorkTypeLevelsSetByTheBoxesExplainThemselves)
{
    MainOption.m_bNoEditKosyu = 1;
    CArray<long, long&> ids;
    long only = 9001;
    ids.Add(only);
    m_a->Init();
    m_hook->AnswerPropertySheet([&](CWnd* w) {
        CPpgPictImg* page = dynamic_cast<CPshPicProp*>(w)->InfoPage();
        int row = fieldgrid::FindFieldRow(page->Grid(), "細別");
        EXPECT_GT(row, 0);
        if (row <= 0) return IDCANCEL;
        EXPECT_FALSE(page->BeginEdit(row, CPpgPictImg::kDeleteKey));
        EXPECT_EQ(Shown("細別から工種区分予備3までの項目を削除するには３階層目の写真箱に写真を移動してください。"), 1);
        EXPECT_FALSE(page->BeginEdit(row, 'a'));
        EXPECT_EQ(Shown("この項目は写真箱の階層が自動的に設定されます。"), 1);
        size_t shown = m_hook->Shown().size();
        EXPECT_FALSE(page->BeginEdit(row, 0));
        EXPECT_EQ(m_hook->Shown().size(), shown) << "a click shows nothing";
        int last = fieldgrid::FindFieldRow(page->Grid(), "工種区分予備3");
        if (last > 0) {
            page->BeginEdit(last, CPpgPictImg::kDeleteKey);
            EXPECT_EQ(Shown("工種区分予備3の項目を削除するには６階層目の写真箱に写真を移動してください。"), 1);
        }
        return IDCANCEL;
    });
    g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 0, -1);
    MainOption.m_bNoEditKosyu = 0;
}

// Pressing "提出する" again on a photo submitted with the album asks before
// the album flag goes: No keeps "1", Yes writes "0".
TEST_P(PhotoToolsTest, LeavingTheAlbumFlagIsAskedFirst)
{
    struct Case {
        int answer;
        const char* flag;
    } cases[] = {{IDNO, "1"}, {IDYES, "0"}};
    int asked = 0;
    for (const Case& c : cases) {
        Exec("UPDATE PICTURE SET 写真整理フラグ = '1' WHERE PIC_RECNO = 9001");
        CArray<long, long&> ids;
        for (long id : {9001L, 9002L}) ids.Add(id);
        m_a->Init();
        m_hook->AnswerPropertySheet([&](CWnd* w) {
            CPpgPictImg* page = dynamic_cast<CPshPicProp*>(w)->InfoPage();
            EXPECT_TRUE(page->IsDlgButtonChecked(1416));
            page->OnSubmit(1);
            m_hook->AnswerMessageBox(c.answer, "アルバム提出フラグが解除されますが、よろしいですか？");
            page->MoveByKey(VK_NEXT, FALSE);
            return IDCANCEL;
        });
        g_toolDialogs.ShowPicProp(&m_frame, m_doc, m_a, ids, 0, 0, -1);
        EXPECT_EQ(Shown("アルバム提出フラグが解除されますが"), ++asked);
        EXPECT_EQ(Value("SELECT 写真整理フラグ FROM PICTURE WHERE PIC_RECNO = 9001"), c.flag);
    }
}
