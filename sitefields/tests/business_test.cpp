// The business dialogs and the list control of the construction list.
#include "dlgenv.h"

#include "ShareDB.h"

using sftest::StandinLog;

namespace {
class BusinessDlgTest : public SiteDbTest {};
}  // namespace

TEST_P(BusinessDlgTest, ChangeOffersEveryBusinessAndHandsOutTheChosenOne)
{
    long a = Business("本社"), b = Business("支店");
    m_a->sys->ReBuildEnt();
    CDlgChgEnterprise dlg(m_a->sys, (int)a, "護岸工事");
    // The answer is registered before DoModal, which blocks until the dialog closes; the lambda
    // runs while it is open.
    m_hook->AnswerDialog(4129, [&](CDialog* d) {
        CComboBox* combo = static_cast<CComboBox*>(d->GetDlgItem(1060));
        EXPECT_EQ(2, combo->GetCount());
        EXPECT_EQ("護岸工事", AfxTestHook::GetText(d, 9013));
        CString sel;
        combo->GetLBText(combo->GetCurSel(), sel);
        EXPECT_EQ("本社", sel);
        // The choice is made by text, so the test doesn't depend on the order of the entries.
        combo->SetCurSel(combo->FindStringExact(-1, "支店"));
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(b, dlg.m_nEnt);

    // Without a current business nothing is selected and OK does nothing.
    CDlgChgEnterprise none(m_a->sys, 0, "x");
    m_hook->AnswerDialog(4129, [&](CDialog* d) {
        EXPECT_EQ(CB_ERR, static_cast<CComboBox*>(d->GetDlgItem(1060))->GetCurSel());
        // Click gives -1 when the button leaves the dialog open, so Cancel is needed to end
        // DoModal.
        EXPECT_EQ(-1, AfxTestHook::Click(d, IDOK));
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, none.DoModal());
}

// Each case starts from the business "本社" and types another name. A refused name must show its
// message and put "本社" back; an accepted one must close the dialog without a message.
TEST_P(BusinessDlgTest, RenameRefusesEmptyAndTakenNames)
{
    Business("本社");
    Business("支店");
    m_a->sys->ReBuildEnt();
    struct Case {
        const char* typed;
        const char* message;  // null: accepted
        const char* result;
    } cases[] = {
        {"　", "空白を入力することはできません。", nullptr},
        {"支店", "すでに同じ事業名称があります。", nullptr},
        {"本社", nullptr, "本社"},             // its own name
        {"本社２０２４", nullptr, "本社2024"},  // normalised
    };
    for (const Case& c : cases) {
        // Drops the messages of the previous case; otherwise Shown could match an old one and the
        // check for no messages would fail.
        m_hook->Clear();
        CDlgEnterpriseRename dlg(m_a->sys);
        dlg.m_strName = "本社";
        m_hook->AnswerDialog(252, [&](CDialog* d) {
            AfxTestHook::SetText(d, 1260, c.typed);
            int r = AfxTestHook::Click(d, IDOK);
            if (r != -1) return r;
            // Refused: the previous name is back.
            EXPECT_EQ("本社", AfxTestHook::GetText(d, 1260)) << c.typed;
            return AfxTestHook::Click(d, IDCANCEL);
        });
        int result = (int)dlg.DoModal();
        if (c.message) {
            EXPECT_EQ(IDCANCEL, result) << c.typed;
            EXPECT_TRUE(Shown(c.message)) << c.typed;
        } else {
            EXPECT_EQ(IDOK, result) << c.typed;
            EXPECT_EQ(c.result, dlg.m_strName);
            EXPECT_TRUE(Messages().empty());
        }
    }
}

TEST_P(BusinessDlgTest, NewBusinessIsStoredOnceByName)
{
    Business("本社");
    m_a->sys->ReBuildEnt();
    CDlgNewEnterprise taken;
    m_hook->AnswerDialog(135, [&](CDialog* d) {
        EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        // A full-width and an ASCII space together still leave OK disabled.
        AfxTestHook::SetText(d, 1009, "　 ");
        EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        AfxTestHook::SetText(d, 1009, "本社");
        // The button checks only for blank text; that the name is taken is found when OK is
        // pressed, and the dialog then stays open.
        EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        EXPECT_EQ(-1, AfxTestHook::Click(d, IDOK));
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, taken.ShowNewEnt(m_a->sys));
    EXPECT_TRUE(Shown("すでに同じ事業名称があります"));

    CDlgNewEnterprise dlg;
    m_hook->AnswerDialog(135, [&](CDialog* d) {
        // The half-width kana must be stored full-width, as the query below checks.
        AfxTestHook::SetText(d, 1009, "新事業ｶﾅ");
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(1, dlg.ShowNewEnt(m_a->sys));
    EXPECT_EQ(u8"新事業カナ", Value("SELECT ENT_NAME FROM ENTERPRISE WHERE ENT_RECNO = " + std::to_string(dlg.m_nNewEnt)));
}

TEST_P(BusinessDlgTest, ListControlGreysTheUserColumnOfALocalDatabaseAndKeepsColumnsWide)
{
    CDialog host;
    // Created modeless, so the test can send messages to the host and its child list directly.
    ASSERT_TRUE(host.Create(4129, nullptr));
    CConListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT | WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &host, 555));
    for (int c = 0; c < 4; ++c) list.InsertColumn(c, "c", LVCFMT_LEFT, 80);
    list.InsertItem(0, "x");

    // The control answers the stages of a paint through reflection.
    auto draw = [&](DWORD stage, int sub) {
        NMLVCUSTOMDRAW cd = {};
        cd.nmcd.hdr.hwndFrom = list.GetSafeHwnd();
        cd.nmcd.hdr.idFrom = 555;
        cd.nmcd.hdr.code = NM_CUSTOMDRAW;
        cd.nmcd.dwDrawStage = stage;
        cd.iSubItem = sub;
        // Starting from CLR_DEFAULT shows whether the control set a colour: a cell it leaves alone
        // comes back unchanged.
        cd.clrText = cd.clrTextBk = CLR_DEFAULT;
        LRESULT r = host.SendMessage(WM_NOTIFY, 555, (LPARAM)&cd);
        return std::make_pair(r, cd.clrTextBk);
    };
    EXPECT_EQ(CDRF_NOTIFYITEMDRAW, draw(CDDS_PREPAINT, 0).first);
    EXPECT_EQ(CDRF_NOTIFYITEMDRAW, draw(CDDS_ITEMPREPAINT, 0).first);
    // The expectation follows the database the test runs on: only a local database that isn't
    // shared greys column 2. Column 1 must keep its default colour either way.
    bool grey = CShareDB::IsCurDBLocal() && !CShareDB::IsDBShared();
    EXPECT_EQ(grey ? RGB(232, 232, 232) : CLR_DEFAULT, draw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2).second);
    EXPECT_EQ(CLR_DEFAULT, draw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1).second);

    // A column dragged to 10 pixels stays 24 wide; a wider one is left alone.
    for (int width : {10, 60}) {
        // The width is set first because no real drag takes place; the notification only reports
        // its end. With 10 the control must widen the column to 24, with 60 it must leave it.
        list.SetColumnWidth(1, width);
        HDITEM hi = {};
        hi.mask = HDI_WIDTH;
        hi.cxy = width;
        NMHEADER nm = {};
        nm.hdr.hwndFrom = list.GetSafeHwnd();
        nm.hdr.code = HDN_ENDTRACKA;
        nm.iItem = 1;
        nm.pitem = &hi;
        // Sent to the list itself, since a header control notifies its parent, which is the list
        // and not the host.
        list.SendMessage(WM_NOTIFY, 0, (LPARAM)&nm);
        EXPECT_EQ(width < 24 ? 24 : width, list.GetColumnWidth(1));
    }
    host.DestroyWindow();
}

INSTANTIATE_ON_BOTH_ENGINES(BusinessDlgTest);
