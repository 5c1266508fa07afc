// The construction list: its rows and their texts, sorting, settings, the
// single list on the desktop, the summary pane and choosing.
#include "dlgenv.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QScrollBar>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "DBSystem.h"
#include "DlgOpenCon.h"
#include "SiteFieldsRes.h"
#include "KeyPath.h"
#include "XRegKey.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

class OpenConTest : public SiteDbTest {
protected:
    // Runs the list with the script; its result and what it returned.
    int Run(std::function<int(CDlgOpenCon*)> script, long& ent, long& con)
    {
        // Each run builds a new dialog, so whatever a second run still knows must have come from
        // saved settings.
        CDlgOpenCon dlg(m_a->sys, 0, nullptr);
        m_hook->AnswerDialog(1044, [&](CDialog* d) { return script(static_cast<CDlgOpenCon*>(d)); });
        return dlg.ShowSelCon(ent, con);
    }
    // The four columns are the name, the standard, the session that has the construction open, and
    // the user named in its lock file.
    static std::vector<std::vector<std::string>> Rows(CDlgOpenCon* d)
    {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < d->m_listCon.GetItemCount(); ++i) {
            std::vector<std::string> r;
            for (int c = 0; c < 4; ++c) r.push_back((LPCTSTR)d->m_listCon.GetItemText(i, c));
            rows.push_back(r);
        }
        return rows;
    }
    // Looks the row up by its name text, since sorting moves rows. Gives -1 when no row has the
    // name.
    static int RowOf(CDlgOpenCon* d, const char* name)
    {
        for (int i = 0; i < d->m_listCon.GetItemCount(); ++i)
            if (d->m_listCon.GetItemText(i, 0) == name) return i;
        return -1;
    }
    static void Select(CDlgOpenCon* d, int row)
    {
        // Both state bits are set, as a user's click would do, and the change makes the dialog
        // update its buttons and summary.
        d->m_listCon.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // A lock file of the document tools for the construction.
    fs::path LockFile(long con, const std::string& line)
    {
        char rel[64];
        // The number is padded to five digits but not cut: 1 gives Dlv00001 and 70000 gives
        // Dlv70000.
        snprintf(rel, sizeof rel, "documents/Dlv%05ld/Dlv%05ld.lck", con, con);
        return DataFile(rel, line + "\r\n");
    }
    // The host name as the database knows this session. Written in brackets into a lock file, it
    // marks the lock as one from this machine.
    std::string Host()
    {
        CString host;
        GetSessionHostName(CDBSystem::GetDatabase(), NULL, host);
        return (LPCTSTR)host;
    }
};

}  // namespace

TEST_P(OpenConTest, RowsCarryFullNumbersAndTheirTexts)
{
    long a = Business("本社"), b = Business("支店");
    long first = NewConstruction(a, "護岸工事", 0);
    // A construction numbered past 16 bits.
    Exec(db.TranslateSQL("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (69999, 999, 'x')"));
    // The row 69999 inserted above makes this one 70000. Kept in 16 bits it would turn into 70000
    // - 65536 = 4464.
    long big = NewConstruction(b, "大番号工事", 8);
    ASSERT_EQ(70000, big);
    LockFile(first, "鈴木");
    // The host in brackets is not part of the user name, so the list shows only 佐藤. A line without
    // brackets is shown as it stands.
    LockFile(big, "[" + Host() + "]佐藤");
    long ent = 0, con = 0;
    int r = Run(
        [&](CDlgOpenCon* d) {
            // The standard is shown by its category path and name.
            EXPECT_EQ((std::vector<std::vector<std::string>>{{"護岸工事", "国土交通省 土木工事 一般土木", "", "鈴木"},
                                                             {"大番号工事", "国土交通省 土木工事 一般土木(平成16年)", "", "佐藤"}}),
                      Rows(d));
            // Nothing is selected when the list opens, so OK is disabled until a row is chosen.
            EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
            int row = RowOf(d, "大番号工事");
            // The item data is not compared directly; RowCon takes the construction number out of
            // it.
            EXPECT_EQ(70000, CDlgOpenCon::RowCon(d->m_listCon.GetItemData(row)));
            Select(d, row);
            EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
            return AfxTestHook::Click(d, IDOK);
        },
        ent, con);
    ASSERT_EQ(1, r);
    EXPECT_EQ(b, ent);
    EXPECT_EQ(70000, con);
}

TEST_P(OpenConTest, StaleLocksGoAndHeldOnesStay)
{
    long a = Business("本社");
    long stale = NewConstruction(a, "古い", 0), held = NewConstruction(a, "開いている", 0);
    // Both lock files name a host that has no session, so the open file handle is the only
    // difference between the two.
    fs::path staleFile = LockFile(stale, "[NOSUCHPC]山田");
    fs::path heldFile = LockFile(held, "[NOSUCHPC]田中");
    // The document program still has its lock file open.
    CFile holder;
    // The handle must stay open for the rest of the test, as it is what keeps this lock in force.
    ASSERT_TRUE(holder.Open(win::ToWindowsPath(heldFile.string()).c_str(), CFile::modeRead | CFile::shareDenyWrite));
    char user[256] = {0};
    // A stale lock gives 0 and its file is deleted, yet the user it named is still returned.
    EXPECT_EQ(0, CDlgOpenCon::IsValidDlvLockFile((int)stale, user));
    EXPECT_STREQ("山田", user);
    EXPECT_FALSE(fs::exists(staleFile));
    EXPECT_EQ(1, CDlgOpenCon::IsValidDlvLockFile((int)held, user));
    EXPECT_TRUE(fs::exists(heldFile));
    // The user text never runs past the caller's buffer.
    char small[3];
    // Filling the buffer first makes a missing terminator show up in the comparison below.
    memset(small, 'x', sizeof small);
    CDlgOpenCon::IsValidDlvLockFile((int)held, small, sizeof small);
    // Three bytes hold one double-byte character and the terminator. 中 would need two more, so the
    // name is cut after 田 and not within a character.
    EXPECT_STREQ("田", small);

    // Crafted in the lock's place: in force, by nobody known, said at once
    // (a FIFO is not waited on, a device not read).
    for (int crafted = 0; crafted < 2; ++crafted) {
        // In the first round the file is already gone, which remove accepts. In the second round
        // this takes away the FIFO.
        fs::remove(staleFile);
        // Opening a FIFO for reading waits until a writer comes, and /dev/zero never ends, so
        // reading either like a plain file would hang the list.
        if (crafted == 0) ASSERT_EQ(0, mkfifo(staleFile.c_str(), 0666));
        else fs::create_symlink("/dev/zero", staleFile);
        // The buffer still holds a name from the calls before; emptied, it shows that none is
        // reported now.
        user[0] = 0;
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(1, CDlgOpenCon::IsValidDlvLockFile((int)stale, user));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
        EXPECT_STREQ("", user);
    }
}

TEST_P(OpenConTest, AnotherSessionOfThisUserIsRememberedNotShown)
{
    long a = Business("本社");
    long con = NewConstruction(a, "護岸工事", 0);
    Client& b = Connect();
    // The CDBSystem calls work on the session in use. The second one must be current while its
    // user record is written, and the first again before the list opens.
    Use(b);
    int open = (int)con, owner = 1;
    CDBSystem::SetUserTbl("CON_RECNO", open, NULL);
    CDBSystem::SetUserTbl("OWNER_FLAG", owner, NULL);
    Use(*m_a);
    long ent = 0, none = 0;
    Run(
        [&](CDlgOpenCon* d) {
            // The column for other users stays empty, because this session belongs to the same
            // user. Its id is kept in m_strSameUser instead.
            EXPECT_EQ("", Rows(d)[0][2]);
            EXPECT_EQ(std::string(b.id), std::string(d->m_strSameUser));
            return AfxTestHook::Click(d, IDCANCEL);
        },
        ent, none);
}

TEST_P(OpenConTest, SortingByColumn)
{
    long a = Business("本社");
    // The names are created in neither rising nor falling order, so an unsorted list cannot pass
    // by chance.
    NewConstruction(a, "い工事", 8);
    NewConstruction(a, "あ工事", 0);
    NewConstruction(a, "う工事", 0);
    long ent = 0, con = 0;
    auto column = [](CDlgOpenCon* d, int c) {
        std::vector<std::string> v;
        for (int i = 0; i < d->m_listCon.GetItemCount(); ++i) v.push_back((LPCTSTR)d->m_listCon.GetItemText(i, c));
        return v;
    };
    // Sends the notification that the list control itself sends for a click on a column header.
    // The item is -1, as no row is involved.
    auto click = [](CDlgOpenCon* d, int c) {
        NMLISTVIEW nm = {};
        nm.hdr.hwndFrom = d->m_listCon.GetSafeHwnd();
        nm.hdr.idFrom = 1059;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iItem = -1;
        nm.iSubItem = c;
        d->SendMessage(WM_NOTIFY, 1059, (LPARAM)&nm);
    };
    Run(
        [&](CDlgOpenCon* d) {
            // The first click on the name column after start sorts it descending.
            click(d, 0);
            EXPECT_EQ((std::vector<std::string>{"う工事", "い工事", "あ工事"}), column(d, 0));
            click(d, 1);
            auto asc = column(d, 1);
            // Two of the three rows share a standard. is_sorted accepts equal neighbours, so their
            // order among themselves is left open.
            EXPECT_TRUE(std::is_sorted(asc.begin(), asc.end())) << asc[0];
            click(d, 1);
            auto desc = column(d, 1);
            // Sorted when read from the end means descending, again with ties allowed.
            EXPECT_TRUE(std::is_sorted(desc.rbegin(), desc.rend()));
            // Row data follows its row.
            for (int i = 0; i < d->m_listCon.GetItemCount(); ++i)
                EXPECT_NE(0, CDlgOpenCon::RowCon(d->m_listCon.GetItemData(i)));
            return AfxTestHook::Click(d, IDCANCEL);
        },
        ent, con);
}

TEST_P(OpenConTest, ALongListNeedsNoSidewaysBar)
{
    long a = Business("本社");
    // Forty rows are more than the window shows, so the vertical bar appears and takes width from
    // the columns, which must still fit beside it.
    for (int i = 0; i < 40; ++i) NewConstruction(a, ("工事" + std::to_string(i)).c_str(), 0);
    long ent = 0, con = 0;
    Run(
        [&](CDlgOpenCon* d) {
            auto* view = qobject_cast<QAbstractScrollArea*>(static_cast<QWidget*>(AfxGetQWidget(d->m_listCon.m_hWnd)));
            EXPECT_NE(nullptr, view);
            // The script has to return a value, which rules out the ASSERT macros. It closes the
            // dialog by itself instead of going on with a null pointer.
            if (!view) return AfxTestHook::Click(d, IDCANCEL);
            // Lets pending layout work finish, as the scroll bars are shown or hidden only then.
            AfxPumpPendingMessages();
            EXPECT_TRUE(view->verticalScrollBar()->isVisible()) << "the list should be longer than its window";
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
            return AfxTestHook::Click(d, IDCANCEL);
        },
        ent, con);
}

TEST_P(OpenConTest, PlacementWidthsAndBusinessAreKept)
{
    long a = Business("本社"), b = Business("支店");
    NewConstruction(a, "本社の工事", 0);
    NewConstruction(b, "支店の工事", 0);
    long ent = 0, con = 0;
    CRect moved;
    Run(
        [&](CDlgOpenCon* d) {
            // The business filter.
            CComboBox& combo = d->m_cmbEnt;
            combo.SetCurSel(combo.FindStringExact(-1, "支店"));
            // SetCurSel does not notify the parent, so the message that a user's choice would
            // cause is sent by hand.
            d->SendMessage(WM_COMMAND, MAKEWPARAM(1060, CBN_SELCHANGE), (LPARAM)combo.GetSafeHwnd());
            EXPECT_EQ(std::vector<std::string>{"支店の工事"}, std::vector<std::string>{Rows(d)[0][0]});
            EXPECT_EQ(1u, Rows(d).size());
            d->m_listCon.SetColumnWidth(1, 150);
            d->MoveWindow(40, 30, 900, 600);
            d->GetWindowRect(&moved);
            // The width, the window size and the chosen business are kept although the dialog is
            // left with Cancel.
            return AfxTestHook::Click(d, IDCANCEL);
        },
        ent, con);
    Run(
        [&](CDlgOpenCon* d) {
            EXPECT_EQ(150, d->m_listCon.GetColumnWidth(1));
            CString shown;
            d->m_cmbEnt.GetLBText(d->m_cmbEnt.GetCurSel(), shown);
            EXPECT_EQ("支店", std::string(shown));
            CRect now;
            d->GetWindowRect(&now);
            // Only the size is compared; the position may differ.
            EXPECT_EQ(moved.Size(), now.Size());
            return AfxTestHook::Click(d, IDCANCEL);
        },
        ent, con);
    // The business chosen in the list comes back even though no construction was picked.
    EXPECT_EQ(b, ent);

    // A saved width wider than the list is replaced by the default.
    CXRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.CreatePath(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS"));
    // The digits at the end of the name are the column's index, so this is the width of the
    // standard column. At 5000 it exceeds the list, and the next run uses the default of 220.
    key.SetKeyValue("OPENLISTWIDTH01", (DWORD)5000);
    Run(
        [&](CDlgOpenCon* d) {
            EXPECT_EQ(220, d->m_listCon.GetColumnWidth(1));
            return AfxTestHook::Click(d, IDCANCEL);
        },
        ent, con);
}

// The dialog's menu also comes up as the list's right-click menu.
TEST_P(OpenConTest, TheListsRightClickMenuIsTheDialogsMenu)
{
    long a = Business("本社");
    NewConstruction(a, "護岸工事", 0);
    long ent = 0, con = 0;
    std::string header;
    Run(
        [&](CDlgOpenCon* d) {
            // The answer is queued beforehand, because the menu opens and closes within the
            // SendMessage below.
            m_hook->AnswerPopupMenu(0);
            CRect rc;
            d->m_listCon.GetWindowRect(&rc);
            // This message carries screen coordinates, so the point is taken from the window
            // rectangle, a little inside the list's corner.
            d->SendMessage(WM_CONTEXTMENU, (WPARAM)d->m_listCon.GetSafeHwnd(),
                           MAKELPARAM(rc.left + 10, rc.top + 10));
            return AfxTestHook::Click(d, IDCANCEL);
        },
        ent, con);
    const AfxShownRecord* menu = nullptr;
    for (const AfxShownRecord& r : m_hook->Shown())
        if (r.kind == AfxShownRecord::PopupMenu) menu = &r;
    ASSERT_NE(nullptr, menu);
    // Each line is the title of one menu, in the order of the dialog's menu.
    EXPECT_EQ("ファイル(&F)\n提出用標準データ(&X)\n工事のバックアップ(&B)", menu->text);
}

// The dialog shows its menu as a bar above the business box: the bar
// paints its titles, and ファイル > 工事情報 picked with the mouse on a
// selected construction opens the construction's information.
TEST_P(OpenConTest, TheMenuBarShowsTheDialogsMenuAndRunsItsCommands)
{
    long a = Business("本社");
    NewConstruction(a, "護岸工事", 0);
    long ent = 0, con = 0;
    // The script must return a dialog result, so it notes what went wrong here and the test checks
    // it after the dialog has closed.
    std::string titles, fault;
    int darkInBar = -1, barBottom = -1, comboTop = -1;
    Run(
        [&](CDlgOpenCon* d) {
            auto* qw = static_cast<QWidget*>(AfxGetQWidget(d->GetSafeHwnd()));
            // Only a direct child counts; a menu bar deeper in the dialog would not be its own.
            auto* bar = qw->findChild<QMenuBar*>("afxMenuBar", Qt::FindDirectChildrenOnly);
            if (!bar) {
                fault = "no menu bar";
                return AfxTestHook::Click(d, IDCANCEL);
            }
            for (QAction* t : bar->actions()) titles += t->text().toStdString() + "\n";
            barBottom = bar->geometry().bottom();
            CRect combo;
            d->GetDlgItem(IDC_SF_COMBO_ENT)->GetWindowRect(&combo);
            CRect win;
            d->GetWindowRect(&win);
            // The box is given in screen coordinates. Taking off the window's top makes it
            // comparable with the bar's bottom, which is relative to the window.
            comboTop = combo.top - win.top;
            QImage shot = qw->grab().toImage();
            darkInBar = 0;
            // Counts dark pixels over the height of the bar. An empty bar has hardly any, so more
            // than 10 means that titles were drawn.
            for (int y = 0; y < bar->height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (qGray(shot.pixel(x, y)) < 100) ++darkInBar;
            Select(d, RowOf(d, "護岸工事"));
            // The click opens the drop-down without waiting for a choice, so the script can go on
            // and look for the entry.
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(bar->actions()[0]).center());
            auto* drop = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* info = nullptr;
            if (drop)
                for (QAction* item : drop->actions())
                    if (item->text().startsWith(QString::fromUtf8(u8"工事情報"))) info = item;
            if (!info) {
                fault = "ファイル opened no drop-down with 工事情報";
                // An open drop-down holds the mouse and keyboard, so it is closed before the
                // dialog is cancelled.
                if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
                return AfxTestHook::Click(d, IDCANCEL);
            }
            if (!info->isEnabled()) fault = "工事情報 is greyed with a construction selected";
            QTest::mouseClick(drop, Qt::LeftButton, Qt::NoModifier, drop->actionGeometry(info).center());
            MSG msg;
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
            return AfxTestHook::Click(d, IDCANCEL);
        },
        ent, con);
    ASSERT_EQ("", fault);
    EXPECT_EQ(std::string(u8"ファイル(&F)\n提出用標準データ(&X)\n工事のバックアップ(&B)\n"), titles);
    EXPECT_GT(darkInBar, 10) << "the bar paints no titles";
    EXPECT_GT(comboTop, barBottom) << "the business box lies under the bar";
    bool infoShown = false;
    for (const AfxShownRecord& r : m_hook->Shown())
        if (r.kind == AfxShownRecord::Dialog && r.dialogId == IDD_SF_TREECONINFO) infoShown = true;
    EXPECT_TRUE(infoShown) << "工事情報 did not open the construction's information";
}

TEST_P(OpenConTest, ASecondListClosesItselfAndLeavesTheSettings)
{
    // Another process shows a window with the list's title and its window property, which the new
    // list takes for a list already open.
    dbms_testing::Peer other(sftest::PeerProgram(), {"window", "工事一覧", "Dialog", "DB_OpenConstruction", "-", "0"});
    // Waits until the other window exists; without that the list could open before there is
    // anything to find.
    ASSERT_EQ("ready", other.Line());
    CXRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.CreatePath(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS"));
    // A marker value: a list that closes itself must not write its settings, so the 7 must still
    // be there at the end.
    key.SetKeyValue("DB_LOADENTER", (DWORD)7);
    long ent = 0, con = 0;
    CDlgOpenCon dlg(m_a->sys, 0, nullptr);
    // No script is queued, as the dialog ends by itself with 0 before anyone could use it.
    EXPECT_EQ(0, dlg.ShowSelCon(ent, con));
    EXPECT_TRUE(Shown("すでに工事一覧ダイアログが開かれています。"));
    DWORD kept = 0;
    key.GetKeyValue("DB_LOADENTER", kept);
    EXPECT_EQ(7u, kept);
}

TEST_P(OpenConTest, SummaryOfACountsFilesAndStandardsAndIsCached)
{
    long a = Business("本社");
    long con = NewConstruction(a, "護岸工事", 0);
    long odd = NewConstruction(a, "基準外", 0);
    // Gives the construction a standard key that is not in the standards list.
    Exec(db.TranslateSQL(("UPDATE CONSTRUCTION SET CON_TEKIYO = 'なし' WHERE CON_RECNO = " + std::to_string(odd)).c_str()));
    long broken = NewConstruction(a, "壊れた工事", 0);
    // Photos outside the trash box count; one album and one drawing.
    std::string boxes = "FROM CABINET WHERE CAB_PARENT = -1 AND CON_RECNO = ";
    // The trash box is the construction's box with parent -1. The boxes numbered directly after it
    // are ordinary ones, which the photos below use.
    long trash = atol(Raw(("SELECT CAB_RECNO " + boxes + std::to_string(con)).c_str()).c_str());
    ASSERT_NE(0, trash);
    InsertPicture(900001, con, trash + 1, {});
    InsertPicture(900002, con, trash + 2, {});
    // This photo lies in the trash box, so the summary must count 2 photos and not 3.
    InsertPicture(900003, con, trash, {});
    Exec(("INSERT INTO ALBUM (ALB_RECNO, CON_RECNO) VALUES (900001, " + std::to_string(con) + ")").c_str());
    Exec(("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO) VALUES (900001, " + std::to_string(con) + ")").c_str());
    // Removes the trash box, which is what makes the construction count as damaged.
    Exec(("DELETE " + boxes + std::to_string(broken)).c_str());
    char rel[64];
    snprintf(rel, sizeof rel, "documents/Dlv%05ld/BORING/a.xml", con);
    // One file in the BORING folder, so the summary lists that folder with a count of 1.
    DataFile(rel);
    long ent = 0, none = 0;
    Run(
        [&](CDlgOpenCon* d) {
            Select(d, RowOf(d, "護岸工事"));
            std::string text = (LPCTSTR)d->m_strInfo;
            EXPECT_NE(std::string::npos, text.find("◆事業『本社』　工事『護岸工事』の情報")) << text;
            EXPECT_NE(std::string::npos, text.find("写真枚数：【2】　 参考図数：【1】  アルバム数：【1】"));
            EXPECT_NE(std::string::npos, text.find("完成図書ファイル数（ BORING【1】 ）"));
            EXPECT_NE(std::string::npos, text.find("◆適用基準\r\nデジタル写真管理情報基準"));
            // The library's field tables keep the standard they had.
            CString before = sitefields::curXmlFile;
            // A construction whose standard is not listed cannot be described.
            Select(d, RowOf(d, "基準外"));
            EXPECT_EQ("", std::string(d->m_strInfo));
            // The row stays highlighted, but no construction counts as selected and the summary is
            // empty.
            EXPECT_EQ(0, d->m_nSelCon);
            EXPECT_EQ(std::string(before), std::string(sitefields::curXmlFile));
            // Without its trash box a construction is reported damaged.
            Select(d, RowOf(d, "壊れた工事"));
            EXPECT_NE(std::string::npos, std::string(d->m_strInfo).find("データの一部破損しています"));
            // Back to the first: its text comes from the cache.
            DataFile(rel + std::string(".more"));
            Select(d, RowOf(d, "護岸工事"));
            EXPECT_NE(std::string::npos, std::string(d->m_strInfo).find("BORING【1】"));
            return AfxTestHook::Click(d, IDCANCEL);
        },
        ent, none);
}

// The tests above take the database engine as a parameter, so they have nothing to run with until
// this line supplies both.
INSTANTIATE_ON_BOTH_ENGINES(OpenConTest);
