// The construction information editor: values edited, converted, coloured
// and saved; the lock held by another client; coordinates; facilities,
// buildings and water routes; record imports per family and table.
#include "dlgenv.h"

#include <algorithm>
#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>
#include <fstream>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "DBSystem.h"
#include "Institution.h"
#include "UnsavedInput.h"
#include "win/codepage.h"
#include "win/pathmap.h"

using sftest::GridNotify;
using sftest::Row;

namespace {

const COLORREF kRed = RGB(255, 0, 0);

class EditorTest : public SiteDbTest {
protected:
    // Runs the editor on the construction with the script.
    int Edit(long ent, long con, std::function<int(CDlgTreeConInfo*)> script, int docMode = 1, int markMissing = 0)
    {
        CConstruction* c = Con(ent, con);
        EXPECT_NE(nullptr, c);
        if (!c) return -1;
        CDlgTreeConInfo dlg(m_a->sys, docMode);
        dlg.m_bMarkMissing = markMissing;
        m_hook->AnswerDialog(4128, [&](CDialog* d) { return script(static_cast<CDlgTreeConInfo*>(d)); });
        int r = dlg.ShowInfo(Ent(ent), c);
        Close(c);
        return r;
    }
    std::string Column(long con, const char* column)
    {
        return Value(std::string("SELECT \"") + column + "\" FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(con));
    }
    static std::string Cell(CWnd* d, const char* view) { return (LPCTSTR)sftest::Grid(d)->GetTextMatrix(Row(d, view), 2); }
    static COLORREF Color(CWnd* d, const char* view) { return sftest::Grid(d)->GetCellColor(Row(d, view), 2); }
    static std::string Pending(CDlgTreeConInfo* d, const char* name)
    {
        CString v;
        d->m_mapValue.Lookup(name, v);
        return (LPCTSTR)v;
    }
};

}  // namespace

TEST_P(EditorTest, EditsAreConvertedColouredAndSavedForOtherClientsToReload)
{
    long ent = Business("本社");
    long con = NewConstruction(ent, "護岸工事", 0);
    NewConstruction(ent, "舗装工事", 0);
    // Another client has the construction open and is told of the save.
    Client& b = Connect();
    Use(b);
    int open = (int)con;
    CDBSystem::SetUserTbl("CON_RECNO", open, NULL);
    Use(*m_a);

    int r = Edit(ent, con, [&](CDlgTreeConInfo* d) {
        EXPECT_EQ("護岸工事", Cell(d, "工事名称"));
        GridNotify(d, EXGN_ENDEDITING, Row(d, "工期開始日"), 2, "H17.4.12");
        EXPECT_EQ("2005-04-12", Cell(d, "工期開始日"));
        EXPECT_EQ("20050412", Pending(d, "工期開始日"));
        GridNotify(d, EXGN_ENDEDITING, Row(d, "契約金額"), 2, "１２ａ");
        EXPECT_EQ(kRed, Color(d, "契約金額"));
        GridNotify(d, EXGN_ENDEDITING, Row(d, "契約金額"), 2, "１２００");
        EXPECT_EQ("1200", Cell(d, "契約金額"));
        EXPECT_NE(kRed, Color(d, "契約金額"));
        // The name of another construction of the business is refused.
        GridNotify(d, EXGN_ENDEDITING, Row(d, "工事名称"), 2, "舗装工事");
        EXPECT_EQ("護岸工事", Cell(d, "工事名称"));
        EXPECT_EQ(1, d->IsModify());
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(IDOK, r);
    EXPECT_TRUE(Shown("すでに同じ工事名があるか"));
    EXPECT_EQ("20050412", Column(con, u8"工期開始日"));
    EXPECT_EQ("1200", Column(con, u8"契約金額"));

    Use(b);
    CString text, from;
    int kind = 0;
    ASSERT_GT(CDBSystem::GetUserMsg(text, from, kind, b.id), 0);
    EXPECT_EQ(1024, kind);
    EXPECT_NE(-1, text.Find("によって工事情報の内容が変更されました。"));
    Use(*m_a);
}

namespace {

BOOL CALLBACK FindEdit(HWND h, LPARAM lp)
{
    char name[16] = {};
    ::GetClassName(h, name, sizeof name);
    if (strcmp(name, "Edit") != 0) return TRUE;
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
}

}  // namespace

// While the editor is open, what was typed and not yet written is named by
// the item: the edited items with their values and the text in the open
// cell editor; an item only opened is not. Closed, the editor names nothing.
TEST_P(EditorTest, TypedItemsAreNamedWhileTheEditorIsOpen)
{
    long ent = Business("本社");
    long con = NewConstruction(ent, "護岸工事", 0);
    std::vector<std::pair<std::string, std::string>> named;
    int r = Edit(ent, con, [&](CDlgTreeConInfo* d) {
        GridNotify(d, EXGN_ENDEDITING, Row(d, "契約金額"), 2, "１２００");
        d->Edit(Row(d, "請負者名"), 0);
        HWND edit = nullptr;
        ::EnumChildWindows(sftest::Grid(d)->GetSafeHwnd(), FindEdit, reinterpret_cast<LPARAM>(&edit));
        EXPECT_NE(nullptr, edit);
        if (QWidget* w = edit ? static_cast<QWidget*>(AfxGetQWidget(edit)) : nullptr)
            for (QChar c : QString::fromUtf8(win::ToUtf8("護岸建設").c_str())) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(w, &press);
            }
        for (const unsaved::Entry& e : unsaved::Collect()) named.emplace_back((LPCTSTR)e.where, (LPCTSTR)e.text);
        return IDCANCEL;
    });
    EXPECT_EQ(IDCANCEL, r);
    EXPECT_EQ(named, (std::vector<std::pair<std::string, std::string>>{{"工事情報編集 - 契約金額", "1200"},
                                                                         {"工事情報編集 - 請負者名", "護岸建設"}}));
    EXPECT_TRUE(unsaved::Collect().empty()) << "the closed editor still names its items";
}

// Opened by the delivery's construction check, the editor paints the value
// cells of required items left empty in the missing mark until they are
// filled; other cells, and the editor opened by itself, keep the window
// colour.
TEST_P(EditorTest, TheConstructionCheckMarksTheRequiredItemsLeftEmpty)
{
    long ent = Business("本社");
    long con = NewConstruction(ent, "護岸工事", 0);
    const QColor missing(255, 200, 200), window(Qt::white);
    // The colour painted at the left end of a row's value cell.
    auto painted = [](CDlgTreeConInfo* d, int row) {
        CExGridCtrl* grid = sftest::Grid(d);
        CRect rc;
        if (!grid || row < 1 || !grid->GetCellRect(rc, row, 2)) return QColor();
        auto* q = static_cast<QWidget*>(AfxGetQWidget(grid->GetSafeHwnd()));
        QImage img = q->grab().toImage();
        return img.pixelColor(QPoint(rc.left + 2, rc.CenterPoint().y) * img.devicePixelRatio());
    };
    // The first required field left empty whose cell is in view.
    auto emptyRequired = [](CDlgTreeConInfo* d) {
        for (int i = 0; d->m_pFieldDef && i < d->m_pFieldDef->GetSize(); ++i) {
            const SITEFIELDSINFO& f = (*d->m_pFieldDef)[i];
            CString v;
            d->m_mapValue.Lookup(f.Name(), v);
            int row = sftest::Row(d, f.View());
            CRect shown;
            if (f.Rank() == 2 && v.IsEmpty() && !(f.Attr() & SFA_READONLY) && row > 0 &&
                sftest::Grid(d)->GetCellRect(shown, row, 2))
                return row;
        }
        return -1;
    };
    for (int mark : {1, 0}) {
        SCOPED_TRACE(mark ? "from the check" : "by itself");
        int row = -1;
        Edit(ent, con, [&](CDlgTreeConInfo* d) {
            row = emptyRequired(d);
            EXPECT_EQ(mark ? missing : window, painted(d, row));
            EXPECT_EQ(window, painted(d, Row(d, "工事名称")));
            // Filled, the item loses its mark.
            GridNotify(d, EXGN_ENDEDITING, row, 2, "2024");
            EXPECT_EQ(window, painted(d, row));
            return AfxTestHook::Click(d, IDOK);
        }, 1, mark);
        EXPECT_GT(row, 0);
        // Put the item back to empty for the next round.
        Edit(ent, con, [&](CDlgTreeConInfo* d) {
            GridNotify(d, EXGN_ENDEDITING, row, 2, "");
            return AfxTestHook::Click(d, IDOK);
        });
    }
}

// Under a standard whose dates carry hyphens, a click on the start date's
// cell shows its help: ten characters, with the example written as it is
// typed (2024-04-01), not the eight digits the table stores.
TEST_P(EditorTest, HyphenatedDateHelpCountsAndShowsTheTypedForm)
{
    long ent = Business("本社");
    long con = NewConstruction(ent, "ポンプ設備工事", 8);
    std::string help;
    Edit(ent, con, [&](CDlgTreeConInfo* d) {
        CExGridCtrl* grid = sftest::Grid(d);
        CRect rc;
        grid->SetTopRow(Row(d, "工期開始日"));  // scrolled to the row, as with the wheel
        EXPECT_TRUE(grid->GetCellRect(rc, Row(d, "工期開始日"), 2)) << "the start date's cell is not in view";
        auto* q = static_cast<QWidget*>(AfxGetQWidget(grid->GetSafeHwnd()));
        QPoint at(rc.left + 4, rc.CenterPoint().y);
        QWidget* under = q->childAt(at);
        if (!under) under = q;
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(q, at));
        CString text;
        d->GetDlgItem(1326)->GetWindowText(text);  // the help pane
        help = (LPCTSTR)text;
        return IDCANCEL;
    });
    EXPECT_NE(std::string::npos, help.find("工期開始日")) << help;
    EXPECT_NE(std::string::npos, help.find("HYPHEN-MINUS")) << help;
    EXPECT_NE(std::string::npos, help.find("10")) << help;
    EXPECT_NE(std::string::npos, help.find("2024-04-01")) << help;
}

TEST_P(EditorTest, AnUnreadableStoredDateStopsOkAndStays)
{
    long ent = Business("本社");
    long con = NewConstruction(ent, "護岸工事", 0);
    Exec(db.TranslateSQL(("UPDATE CONSTRUCTION SET [工期終了日] = '20241345' WHERE CON_RECNO = " + std::to_string(con)).c_str()));
    int r = Edit(ent, con, [&](CDlgTreeConInfo* d) {
        EXPECT_EQ(kRed, Color(d, "工期終了日"));
        EXPECT_EQ(-1, AfxTestHook::Click(d, IDOK));
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, r);
    EXPECT_TRUE(Shown("工期終了日の入力に誤りがあります。"));
    EXPECT_EQ("20241345", Column(con, u8"工期終了日"));
}

TEST_P(EditorTest, LockHeldElsewhereOpensReadOnlyAndWritesNothing)
{
    long ent = Business("本社");
    long con = NewConstruction(ent, "護岸工事", 0);
    Client& b = Connect();
    Use(b);
    {
        CEnterprise e(ent, b.pdb);
        e.Init(0);
        CConstruction* c = e.FindByID((int)con);
        ASSERT_NE(nullptr, c);
        c->Init(0, 1);
        ASSERT_EQ(1, c->SetLock());
        int open = (int)con;
        CDBSystem::SetUserTbl("CON_RECNO", open, NULL);
        c->Exit();
        e.Exit();
    }
    Use(*m_a);
    int r = Edit(ent, con, [&](CDlgTreeConInfo* d) {
        EXPECT_TRUE(d->m_bReadOnly);
        EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), sftest::Grid(d)->GetCellBackColor(Row(d, "工事名称"), 2));
        EXPECT_FALSE(d->GetDlgItem(1304)->IsWindowEnabled());
        // A click does not open the cell editor.
        GridNotify(d, EXGN_CLICKCELL, Row(d, "工事名称"), 2);
        EXPECT_EQ(0, sftest::Grid(d)->GetVisibleCtrl());
        return AfxTestHook::Click(d, IDOK);
    });
    EXPECT_NE(IDOK, r);
    EXPECT_TRUE(Shown("が編集中のため、参照以外の編集操作はできません。"));
    EXPECT_EQ(u8"護岸工事", Column(con, u8"工事名称"));
    Use(b);
    CString text, from;
    int kind = 0;
    EXPECT_LE(CDBSystem::GetUserMsg(text, from, kind, b.id), 0) << "no reload message after a read-only run";
    Use(*m_a);
}

TEST_P(EditorTest, BoundaryCoordinatesAreCheckedInPairs)
{
    long ent = Business("本社");
    long con = NewConstruction(ent, "護岸工事", 8);
    Edit(ent, con, [&](CDlgTreeConInfo* d) {
        GridNotify(d, EXGN_ENDEDITING, Row(d, "測地系"), 2, "01");
        // A full-width minus and digits come back half-width, and fail the range.
        // (The column holds seven characters: the value is cut after its message.)
        GridNotify(d, EXGN_ENDEDITING, Row(d, "西側境界座標経度"), 2, "－１２３４５６７");
        EXPECT_EQ("-123456", Cell(d, "西側境界座標経度"));
        EXPECT_EQ(kRed, Color(d, "西側境界座標経度"));
        GridNotify(d, EXGN_ENDEDITING, Row(d, "西側境界座標経度"), 2, "1400000");
        GridNotify(d, EXGN_ENDEDITING, Row(d, "東側境界座標経度"), 2, "1300000");
        EXPECT_EQ(kRed, Color(d, "東側境界座標経度"));
        EXPECT_EQ(kRed, Color(d, "西側境界座標経度"));
        EXPECT_TRUE(Shown("東側境界座標経度が西側境界座標経度より小さい値が設定されています。"));
        // 99999999 takes no part in the pair rule.
        GridNotify(d, EXGN_ENDEDITING, Row(d, "東側境界座標経度"), 2, "99999999");
        EXPECT_NE(kRed, Color(d, "西側境界座標経度"));
        // Degrees with two digits do not make the form.
        GridNotify(d, EXGN_ENDEDITING, Row(d, "北側境界座標緯度"), 2, "35°40′00″");
        EXPECT_EQ("354000", Cell(d, "北側境界座標緯度"));
        EXPECT_EQ(kRed, Color(d, "北側境界座標緯度"));
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_TRUE(Shown("度(3桁以内)分(2桁)秒(2桁)の形式になっていません。"));
}

TEST_P(EditorTest, FacilitiesAndBuildingsAreAddedAtOnceAndDeletedOnOk)
{
    long ent = Business("本社");
    long con = NewConstruction(ent, "庁舎改修", 7);
    Edit(ent, con, [&](CDlgTreeConInfo* d) {
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9001, "●施設情報"));
        EXPECT_TRUE(d->GetDlgItem(9003)->IsWindowEnabled());
        AfxTestHook::Click(d, 9003);
        EXPECT_EQ(2, d->IsModify());
        // The new building's name may not be blank.
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9001, "新規建築物名称"));
        GridNotify(d, EXGN_ENDEDITING, Row(d, "建築物名称"), 2, "　 ");
        EXPECT_EQ("新規建築物名称", Cell(d, "建築物名称"));
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9001, "新規施設名称"));
        // A facility with buildings cannot go before them.
        AfxTestHook::Click(d, 9005);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_TRUE(Shown("営繕工事の場合、施設情報および建築物情報が１つ以上必要です。"));
    EXPECT_TRUE(Shown("建築物名称は空白にはできません。"));
    EXPECT_TRUE(Shown("建築物情報があるため削除できません。"));
    EXPECT_TRUE(Shown("（追加された施設情報はそのまま残ります。"));
    std::string where = " FROM INSTITUTION WHERE CON_RECNO = " + std::to_string(con);
    // Added items stay after Cancel.
    EXPECT_EQ("2", Value("SELECT COUNT(*)" + where));

    m_hook->Clear();
    Edit(ent, con, [&](CDlgTreeConInfo* d) {
        // The tree follows the name; the deletion and the rename wait for OK.
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9001, "新規施設名称"));
        GridNotify(d, EXGN_ENDEDITING, Row(d, "施設名称"), 2, "本館");
        std::vector<std::string> named;
        for (const unsaved::Entry& e : unsaved::Collect()) named.push_back(std::string((LPCTSTR)e.where) + "=" + (LPCTSTR)e.text);
        EXPECT_EQ(named, std::vector<std::string>{"工事情報編集 - 新規施設名称 - 施設名称=本館"});
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9001, "本館"));
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9001, "新規建築物名称"));
        AfxTestHook::Click(d, 9005);
        EXPECT_EQ("2", Value("SELECT COUNT(*)" + where));
        return AfxTestHook::Click(d, IDOK);
    });
    EXPECT_EQ(std::vector<std::string>{u8"本館"}, Sql(u8"SELECT \"施設名称\"" + where));
    EXPECT_EQ("0", Value("SELECT COUNT(*)" + where + " AND INS_PARENT <> 0"));
}

TEST_P(EditorTest, WaterRoutesWithSurveyPointsAndDistanceMarkers)
{
    long ent = Business("本社");
    long con = NewConstruction(ent, "河川改修", 8);
    Edit(ent, con, [&](CDlgTreeConInfo* d) {
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9001, "場所情報"));
        AfxTestHook::Click(d, 9003);
        EXPECT_EQ(3, d->IsModify());
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9001, "水系-路線情報1"));
        GridNotify(d, EXGN_ENDEDITING, Row(d, "対象水系路線名"), 2, "多摩川");
        // The third survey point shows values 16 to 19 of the route.
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9001, "測点情報3"));
        GridNotify(d, EXGN_ENDEDITING, 1, 2, "12");
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9001, "距離標情報1"));
        GridNotify(d, EXGN_ENDEDITING, 2, 2, "7");
        // Typed into the route's tables and not yet written: each is named
        // with its item, should the program have to end now.
        std::vector<std::string> named;
        for (const unsaved::Entry& e : unsaved::Collect()) named.push_back(std::string((LPCTSTR)e.where) + "=" + (LPCTSTR)e.text);
        EXPECT_EQ(3u, named.size());
        EXPECT_NE(named.end(), std::find(named.begin(), named.end(), "工事情報編集 - 水系-路線情報1 - 対象水系路線名=多摩川"));
        for (const char* item : {"測点情報3", "距離標情報1"})
            EXPECT_EQ(1, std::count_if(named.begin(), named.end(), [&](const std::string& n) {
                          return n.find(std::string(" - ") + item + " - ") != std::string::npos;
                      })) << item;
        return AfxTestHook::Click(d, IDOK);
    });
    auto rows = Sql("SELECT * FROM WATERROUTE WHERE CON_RECNO = " + std::to_string(con));
    ASSERT_EQ(1u, rows.size());
    std::vector<std::string> cols;
    size_t start = 0;
    for (size_t bar; (bar = rows[0].find('|', start)) != std::string::npos; start = bar + 1)
        cols.push_back(rows[0].substr(start, bar - start));
    cols.push_back(rows[0].substr(start));
    ASSERT_GT(cols.size(), 28u);
    EXPECT_EQ(u8"多摩川", cols[7]);
    EXPECT_EQ("12", cols[7 + 16]);
    EXPECT_EQ("7", cols[7 + 21]);
}

namespace {

// A record as the record file gives it: entry i holds a text that the
// field at its position accepts.
CStringArray* Record()
{
    auto* r = new CStringArray;
    for (int i = 0; i < 28; ++i) {
        CString v;
        v.Format("値%d", i);
        r->Add(v);
    }
    r->SetAt(0, "6.0.0");
    r->SetAt(1, "取込工事");
    r->SetAt(4, "10110002");
    r->SetAt(23, "20240401");
    r->SetAt(24, "1000");
    r->SetAt(25, "20250331");
    r->SetAt(27, "12345");
    return r;
}

struct ImportCase {
    int family;
    int docMode;
    std::vector<std::pair<int, int>> fieldFromEntry;  // table position <- record entry
};

}  // namespace

TEST_P(EditorTest, RecordImportFillsThePositionsOfEachFamilyAndTable)
{
    const ImportCase cases[] = {
        {0, 1, {{0, 1}, {3, 2}, {4, 10}, {15, 21}, {17, 23}, {19, 25}, {20, 26}, {21, 27}, {36, 5}, {37, 6}, {38, 7}, {39, 4}, {40, 9}}},
        {2, 1, {{0, 1}, {3, 2}, {36, 5}, {40, 9}}},
        {7, 1, {{0, 1}, {2, 10}, {13, 21}, {15, 26}, {16, 27}, {18, 4}, {21, 9}}},
        {8, 1, {{0, 1}, {4, 10}, {19, 25}, {26, 26}, {27, 27}, {35, 5}, {38, 4}, {39, 9}}},
        {10, 1, {{0, 1}, {3, 2}, {6, 10}, {21, 25}, {28, 26}, {29, 27}, {44, 5}, {47, 4}, {48, 9}}},
        {0, 0, {{0, 1}, {3, 2}, {5, 26}, {6, 27}, {7, 5}, {8, 6}, {9, 7}, {10, 4}, {11, 9}}},
    };
    long ent = Business("本社");
    int n = 0;
    for (const ImportCase& c : cases) {
        long con = NewConstruction(ent, ("取込" + std::to_string(++n)).c_str(), c.family);
        if (c.family == 8) {
            CConstruction* made = Con(ent, con);
            made->CreateRou();
            Close(made);
        }
        std::unique_ptr<CStringArray> record(Record());
        CConstruction* target = Con(ent, con);
        CDlgTreeConInfo dlg(m_a->sys, c.docMode);
        dlg.m_bCorinsImport = 1;
        dlg.m_aryCorinsData.Copy(*record);
        m_hook->AnswerDialog(4128, [&](CDialog* d) {
            auto* e = static_cast<CDlgTreeConInfo*>(d);
            CSiteFieldsNameDef& table = c.docMode ? sitefields::fldConstruction : sitefields::fldConstruction2;
            for (auto& p : c.fieldFromEntry) {
                CString expected = record->GetAt(p.second);
                table[p.first].ConvValue(expected, 1, 1, 0);
                EXPECT_EQ(std::string(expected), Pending(e, table[p.first].Name()))
                    << "family " << c.family << " table " << c.docMode << " field " << p.first;
            }
            if (c.family == 8) {
                EXPECT_EQ("値2", std::string(e->m_pConstruction->InfoRou(0)->pAryText->GetAt(0)));
            }
            if (c.family == 2) {
                EXPECT_EQ("", Pending(e, table[39].Name()));
            }
            if (c.docMode == 0) {
                EXPECT_EQ("20240401～20250331", Pending(e, table[4].Name()));
            }
            // The version cut to three characters.
            if (c.family == 8) {
                EXPECT_EQ("6.0", Pending(e, table[3].Name()));
            }
            return AfxTestHook::Click(d, IDCANCEL);
        });
        dlg.ShowInfo(Ent(ent), target);
        Close(target);
    }
}

TEST_P(EditorTest, RecordFileFromTheButtonFillsTheEditor)
{
    long ent = Business("本社");
    long con = NewConstruction(ent, "護岸工事", 0);
    sftest::FloppyFile record("k.cfd");
    const std::filesystem::path& file = record.path;
    std::vector<std::string> f(60);
    f[2] = "カルテ工事";
    f[3] = "一級河川多摩川";
    f[5] = "10110002";
    f[21] = "B1";
    std::string line;
    for (size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
    std::ofstream(file, std::ios::binary) << ",,6.0.0\r\nhead\r\n" + line + "\r\n";
    m_hook->AnswerMessageBox(IDNO, "FDから読み込みます");
    AfxFileAnswer answer;
    answer.paths = {win::ToWindowsPath(file.string())};
    m_hook->AnswerFileDialog(answer);
    m_hook->AnswerDialog(285, [](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
    Edit(ent, con, [&](CDlgTreeConInfo* d) {
        AfxTestHook::Click(d, 1304);
        EXPECT_EQ("カルテ工事", Cell(d, "工事名称"));
        EXPECT_EQ("一級河川多摩川", Cell(d, "路線水系名等"));
        EXPECT_EQ("河川", Cell(d, "工事分野"));
        EXPECT_EQ("関東地方整備局", Cell(d, "発注者-中分類"));
        EXPECT_EQ("道路部", Cell(d, "発注者-小分類"));
        return AfxTestHook::Click(d, IDOK);
    });
    EXPECT_EQ(u8"カルテ工事", Column(con, u8"工事名称"));
}

INSTANTIATE_ON_BOTH_ENGINES(EditorTest);

// OK on a connection the server has ended: the write fails, the user is
// told, and the editor stays open with what was typed (it went down with
// the program before).
TEST_P(EditorTest, OkOnALostConnectionKeepsTheEditorAndWhatWasTyped)
{
    if (GetParam() != dbms::Engine::PostgreSQL) GTEST_SKIP() << "the local database has no server to lose";
    long ent = Business("本社");
    long con = NewConstruction(ent, "護岸工事", 0);
    std::vector<std::string> named;
    int r = Edit(ent, con, [&](CDlgTreeConInfo* d) {
        GridNotify(d, EXGN_ENDEDITING, Row(d, "契約金額"), 2, "１２００");
        const std::string id = (LPCTSTR)m_a->id;
        dbms::Stmt(dbms_testing::PgAdmin::Get().Handle())
            .Exec("SELECT pg_terminate_backend(" + id.substr(1, id.find(']') - 1) + ", 10000)");
        EXPECT_EQ(-1, AfxTestHook::Click(d, IDOK)) << "the editor closed";
        for (const unsaved::Entry& e : unsaved::Collect()) named.push_back(std::string((LPCTSTR)e.where) + "=" + (LPCTSTR)e.text);
        return IDCANCEL;
    });
    EXPECT_EQ(IDCANCEL, r);
    EXPECT_TRUE(Shown("connection")) << "the failure was not told";
    EXPECT_EQ(named, std::vector<std::string>{"工事情報編集 - 契約金額=1200"});
}
