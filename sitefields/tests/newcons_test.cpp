// New constructions: every family with its first records, the business and
// name rules, and a construction made from a CORINS record.
#include "dlgenv.h"

#include <fstream>

#include "DBSystem.h"
#include "win/pathmap.h"

namespace {

// The tree item of a standard (its data is its index in the list).
bool SelectStandard(CWnd* d, int index)
{
    CTreeCtrl* tree = static_cast<CTreeCtrl*>(d->GetDlgItem(9014));
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM item) -> HTREEITEM {
        for (; item; item = tree->GetNextSiblingItem(item)) {
            if (tree->GetItemData(item) == (DWORD_PTR)index) return item;
            if (HTREEITEM f = find(tree->GetChildItem(item))) return f;
        }
        return NULL;
    };
    HTREEITEM item = find(tree->GetRootItem());
    return item && tree->SelectItem(item);
}

// Types the business as the user would.
void TypeBusiness(CWnd* d, const char* text)
{
    d->GetDlgItem(1317)->SetWindowText(text);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(1317, CBN_EDITUPDATE), (LPARAM)d->GetDlgItem(1317)->GetSafeHwnd());
}

class NewConsTest : public SiteDbTest {
protected:
    // Fills the dialog: standard, business and name; OK's result.
    int Make(int standard, const char* business, const char* name, long& ent, long& con)
    {
        CDlgNewCons dlg(m_a->sys, -1, nullptr);
        m_hook->AnswerDialog(4104, [&](CDialog* d) {
            EXPECT_TRUE(SelectStandard(d, standard)) << standard;
            TypeBusiness(d, business);
            AfxTestHook::SetText(d, 1010, name);
            int r = AfxTestHook::Click(d, IDOK);
            return r == -1 ? AfxTestHook::Click(d, IDCANCEL) : r;
        });
        return dlg.ShowNewCon(ent, con);
    }
    std::string Count(const char* table, long con)
    {
        return Value(std::string("SELECT COUNT(*) FROM ") + table + " WHERE CON_RECNO = " + std::to_string(con));
    }
};

}  // namespace

TEST_P(NewConsTest, EveryFamilyGetsItsStandardAndFirstRecords)
{
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    // Each construction as stored: its standard, its facilities and its
    // water routes; read once for all of them at the end.
    std::vector<std::string> expected;
    for (int family = 0; family < 13; ++family) {
        int index = sftest::StandardOf(family);
        ASSERT_GE(index, 0) << family;
        long ent = 0, con = 0;
        std::string name = "工事" + std::to_string(family);
        ASSERT_EQ(1, Make(index, "本社", name.c_str(), ent, con)) << family << ShownText();
        std::string facilities = family == 7 ? "2" : family == 10 ? "1" : "0";
        std::string routes = family == 8 || family == 9 ? "1" : "0";
        expected.push_back(std::to_string(con) + "|" + win::ToUtf8(std::string(list[index].strKey)) + "|" +
                           facilities + "|" + routes);
    }
    EXPECT_EQ(expected, Sql("SELECT c.CON_RECNO, c.CON_TEKIYO,"
                            " (SELECT COUNT(*) FROM INSTITUTION i WHERE i.CON_RECNO = c.CON_RECNO),"
                            " (SELECT COUNT(*) FROM WATERROUTE w WHERE w.CON_RECNO = c.CON_RECNO)"
                            " FROM CONSTRUCTION c ORDER BY c.CON_RECNO"));
    // The building repair works' facility holds its building.
    EXPECT_EQ(std::vector<std::string>{u8"新規建築物名称"},
              Sql(u8"SELECT \"建築物名称\" FROM INSTITUTION WHERE INS_PARENT <> 0"));
    EXPECT_EQ("1", Value("SELECT COUNT(*) FROM ENTERPRISE"));
}

TEST_P(NewConsTest, BusinessAndNameRules)
{
    const int standard = 0;
    long ent = 0, con = 0;
    ASSERT_EQ(1, Make(standard, "本社", "護岸工事１", ent, con));
    // The same name after normalisation is refused; the business typed
    // again is the same business.
    long ent2 = 0, con2 = 0;
    EXPECT_EQ(IDCANCEL, Make(standard, "本社", "護岸工事1", ent2, con2));
    EXPECT_TRUE(Shown("すでに同じ工事名があるか、工事名が不正です"));
    EXPECT_EQ("1", Value("SELECT COUNT(*) FROM ENTERPRISE"));

    // A business name of 129 bytes is cut to 128, or to 127 before a
    // double-byte character.
    struct Case {
        std::string typed;
        size_t stored;
    } cases[] = {{std::string(129, 'a'), 128}, {std::string(127, 'b') + "漢", 127}};
    for (const Case& c : cases) {
        m_hook->Clear();
        ASSERT_EQ(1, Make(standard, c.typed.c_str(), "別工事", ent, con));
        EXPECT_TRUE(Shown("入力可能文字数を超えました。（事業名称：入力可能文字数=64文字)"));
        auto name = Value("SELECT ENT_NAME FROM ENTERPRISE WHERE ENT_RECNO = " + std::to_string(ent));
        EXPECT_EQ(c.stored, name.size());
    }
}

TEST_P(NewConsTest, StandardsTreeShowsCategoriesAndLinesAndEnablesButtons)
{
    CDlgNewCons dlg(m_a->sys, -1, nullptr);
    m_hook->AnswerDialog(4104, [&](CDialog* d) {
        // Category names with "_" are shown with the middle dot.
        EXPECT_TRUE(sftest::SelectTreeItem(d, 9014, "港湾･空港"));
        EXPECT_EQ("", AfxTestHook::GetText(d, 9012));
        TypeBusiness(d, "本社");
        EXPECT_FALSE(d->GetDlgItem(1304)->IsWindowEnabled());
        EXPECT_TRUE(SelectStandard(d, 0));
        EXPECT_NE(std::string::npos, AfxTestHook::GetText(d, 9012).find("デジタル写真管理情報基準"));
        EXPECT_TRUE(d->GetDlgItem(1304)->IsWindowEnabled());
        EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        AfxTestHook::SetText(d, 1010, "　工事");
        EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        return AfxTestHook::Click(d, IDCANCEL);
    });
    long ent = 0, con = 0;
    EXPECT_EQ(IDCANCEL, dlg.ShowNewCon(ent, con));
}

TEST_P(NewConsTest, CorinsRecordMakesTheConstructionAndComesBack)
{
    sftest::FloppyFile record("k.cfd");
    const std::filesystem::path& file = record.path;
    std::string line = ",,カルテの工事";
    for (int i = 0; i < 57; ++i) line += ",";
    std::ofstream(file, std::ios::binary) << ",,6.0.0\r\nhead\r\n" + line + "\r\n";
    m_hook->AnswerMessageBox(IDYES, "FDから読み込みます");
    AfxFileAnswer answer;
    answer.paths = {"A:\\k.cfd"};
    m_hook->AnswerFileDialog(answer);
    m_hook->AnswerDialog(285, [](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
    CDlgNewCons dlg(m_a->sys, -1, nullptr);
    m_hook->AnswerDialog(4104, [&](CDialog* d) {
        EXPECT_TRUE(SelectStandard(d, 0));
        TypeBusiness(d, "本社");
        return AfxTestHook::Click(d, 1304);
    });
    long ent = 0, con = 0;
    ASSERT_EQ(100, dlg.ShowNewCon(ent, con));
    EXPECT_EQ("カルテの工事", std::string(dlg.m_aryCorins[1]));
    EXPECT_EQ(u8"カルテの工事", Value(u8"SELECT \"工事名称\" FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(con)));
}

INSTANTIATE_ON_BOTH_ENGINES(NewConsTest);
