// The CORINS code dialogs over the code master of the test program folder,
// the record file reader, the record dialog and the orderer code export.
#include "dlgenv.h"

#include <fstream>

#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

// The code dialogs need no photo database.
class CorinsDlgTest : public testing::Test {
protected:
    // The hook is made before the master is opened, and TearDown releases it after the master is
    // closed, so whatever either step shows falls within the hook's life.
    void SetUp() override
    {
        m_hook = std::make_unique<AfxTestHook>();
        m_mst.Init();
    }
    void TearDown() override
    {
        m_mst.Exit();
        m_hook.reset();
    }
    // Looks through the texts of message boxes and dialogs alike for an exact substring, so a test
    // can name just the telling part of a message.
    bool Shown(const std::string& part) const
    {
        for (auto& r : m_hook->Shown())
            if (r.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Reads the rows in list order, so comparing the result with a vector checks the order of the
    // entries as well as their names.
    static std::vector<std::string> Items(CWnd* d, UINT id)
    {
        CListBox* list = static_cast<CListBox*>(d->GetDlgItem((int)id));
        std::vector<std::string> v;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString s;
            list->GetText(i, s);
            v.push_back((LPCTSTR)s);
        }
        return v;
    }
    static std::string Selected(CWnd* d, UINT id)
    {
        CListBox* list = static_cast<CListBox*>(d->GetDlgItem((int)id));
        CString s;
        // GetCurSel is negative without a selection; s then stays empty, which is why the tests
        // expect "" for a list with nothing selected.
        if (list->GetCurSel() >= 0) list->GetText(list->GetCurSel(), s);
        return (LPCTSTR)s;
    }
    static void Pick(CWnd* d, UINT id, const char* text)
    {
        CListBox* list = static_cast<CListBox*>(d->GetDlgItem((int)id));
        // A text the list lacks makes FindStringExact return -1, and SetCurSel(-1) clears the
        // selection instead of choosing a row.
        list->SetCurSel(list->FindStringExact(-1, text));
        // SetCurSel sends no notification of its own, so LBN_SELCHANGE is sent by hand; without it
        // the dialog would not learn of the choice.
        d->SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), (LPARAM)list->GetSafeHwnd());
    }
    CCorinsMst m_mst{""};
    std::unique_ptr<AfxTestHook> m_hook;
};

// One data line of a record file: field i holds its text.
std::string DataLine(const std::vector<std::pair<int, std::string>>& fields)
{
    // Sixty empty fields, so indexes run from 0 to 59. Texts go in unquoted: a comma inside one
    // would shift the fields after it.
    std::vector<std::string> f(60);
    for (auto& p : fields) f[(size_t)p.first] = p.second;
    std::string line;
    // The comma stands before each field but the first: {{2, "a"}} gives ",,a" followed by 57 more
    // commas.
    for (size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
    return line;
}

// A record file in code page 932, as the records system writes it.
void WriteCfd(const fs::path& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (auto& l : lines) text += l + "\r\n";
    // Binary mode keeps the CR LF pairs as built. The unnamed stream is destroyed at the end of
    // the statement, so the file is closed before a reader opens it.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// Kind 0 starts from a stored name and kind 1 from none, so the two rounds cover OK enabled at
// once and OK enabled by a choice.
TEST_F(CorinsDlgTest, WorkFieldAndBusinessTypeListTheMasterAndPreselect)
{
    for (int kind : {0, 1}) {
        CDlgCorinsGyoBun dlg(nullptr, &m_mst, kind);
        // m_strResult works both ways: the name put in is preselected, and after OK it holds the
        // chosen one.
        dlg.m_strResult = kind == 0 ? "道路" : "";
        // The script is queued before DoModal and runs inside it, so the locals it captures by
        // reference are still alive.
        m_hook->AnswerDialog(382, [&](CDialog* d) {
            CString caption;
            d->GetWindowText(caption);
            EXPECT_EQ(kind == 0 ? "工事分野の選択" : "工事業種の選択", std::string(caption));
            EXPECT_EQ(kind == 0 ? "工事分野" : "工事業種", AfxTestHook::GetText(d, 1268));
            std::vector<std::string> names = kind == 0 ? std::vector<std::string>{"河川", "道路"}
                                                       : std::vector<std::string>{"土木一式工事", "舗装工事"};
            EXPECT_EQ(names, Items(d, 1365));
            EXPECT_EQ(kind == 0 ? "道路" : "", Selected(d, 1365));
            EXPECT_EQ(kind == 0, (bool)d->GetDlgItem(IDOK)->IsWindowEnabled());
            if (kind == 1) Pick(d, 1365, "舗装工事");
            EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
            return AfxTestHook::Click(d, IDOK);
        });
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ(kind == 0 ? "道路" : "舗装工事", std::string(dlg.m_strResult));
    }
}

// The code is the keys of the classes joined: 1 and 01 for 国土交通省, 10 for 関東地方整備局 and 002 for 道路部
// give 10110002.
TEST_F(CorinsDlgTest, OrdererPreselectsItsThreeClassesAndJoinsTheCodes)
{
    struct Case {
        const char* sho;      // current minor class
        const char* shown;    // minor class selected at start
        bool okEnabled;
    } cases[] = {{"道路部", "道路部", true}, {"", "河川部", true}, {"廃止部", "", false}};
    // A name in the list is selected, an empty name takes the first entry, and a name the list
    // lacks selects nothing and leaves OK disabled.
    for (const Case& c : cases) {
        CDlgCorinsHatyu dlg(nullptr, &m_mst);
        dlg.m_strDai = "国土交通省";
        dlg.m_strCyu = "関東地方整備局";
        dlg.m_strSho = c.sho;
        m_hook->AnswerDialog(4127, [&](CDialog* d) {
            EXPECT_EQ("国土交通省", Selected(d, 1365));
            EXPECT_EQ("関東地方整備局", Selected(d, 1303));
            EXPECT_EQ(c.shown, Selected(d, 1304)) << c.sho;
            EXPECT_EQ(c.okEnabled, (bool)d->GetDlgItem(IDOK)->IsWindowEnabled()) << c.sho;
            if (!c.okEnabled) {
                // Choosing another middle class fills the minor list anew.
                Pick(d, 1303, "近畿地方整備局");
                EXPECT_EQ(std::vector<std::string>{"河川部"}, Items(d, 1304));
                // The first minor class is taken without a pick. With 20 for the middle class and
                // 001 for the minor one, the code becomes 10120001.
                EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
            }
            return AfxTestHook::Click(d, IDOK);
        });
        ASSERT_EQ(IDOK, dlg.DoModal());
        if (c.okEnabled) {
            EXPECT_EQ(c.shown, std::string(dlg.m_strSho));
            EXPECT_EQ(std::string("10110") + (*c.sho ? "002" : "001"), std::string(dlg.m_strCode));
        } else {
            EXPECT_EQ("10120001", std::string(dlg.m_strCode));
        }
    }
}

// One dialog serves three kinds. The kind decides what fills the lists and what comes back: kind 0
// returns a name in m_strLeft, kind 1 a code there and the joined names in m_strRight.
TEST_F(CorinsDlgTest, TwoLevelListsByKind)
{
    // Work type and method, preselected.
    CDlgCorinsJyuKou works(nullptr, &m_mst, 0);
    works.m_strLeft = "河川土工";
    works.m_strRight = "盛土";
    m_hook->AnswerDialog(4126, [&](CDialog* d) {
        EXPECT_EQ("工種", AfxTestHook::GetText(d, 1398));
        EXPECT_EQ("河川土工", Selected(d, 1365));
        // The methods listed are those stored under K01, the key of 河川土工; アスファルト舗装 belongs to K02
        // and must not appear.
        EXPECT_EQ((std::vector<std::string>{"掘削", "盛土"}), Items(d, 1303));
        EXPECT_EQ("盛土", Selected(d, 1303));
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(IDOK, works.DoModal());
    EXPECT_EQ("河川土工", std::string(works.m_strLeft));

    // Place: the codes and the names joined; nothing selected at start.
    CDlgCorinsJyuKou place(nullptr, &m_mst, 1);
    place.m_strLeft = "13101";
    m_hook->AnswerDialog(4126, [&](CDialog* d) {
        CString caption;
        d->GetWindowText(caption);
        EXPECT_EQ("施工場所の選択", std::string(caption));
        EXPECT_EQ("", Selected(d, 1365));
        EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        // The second list depends on the first, so the prefecture has to be picked before the
        // place.
        Pick(d, 1365, "東京都");
        Pick(d, 1303, "千代田区");
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(IDOK, place.DoModal());
    EXPECT_EQ("13101", std::string(place.m_strLeft));
    EXPECT_EQ("東京都千代田区", std::string(place.m_strRight));

    // Harbours and routes.
    CDlgCorinsJyuKou route(nullptr, &m_mst, 2);
    m_hook->AnswerDialog(4126, [&](CDialog* d) {
        Pick(d, 1365, "東京都");
        // The Harbo row with key 0 names the prefecture itself and stays out of this list; 101 and
        // 102 are its entries.
        EXPECT_EQ((std::vector<std::string>{"多摩川", "荒川"}), Items(d, 1303));
        Pick(d, 1303, "荒川");
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(IDOK, route.DoModal());
    EXPECT_EQ("荒川", std::string(route.m_strRight));
}

TEST_F(CorinsDlgTest, OrderCodeFitsTheCallersBufferOrIsRefused)
{
    // Queues the answer for one dialog, so it is called anew for the next. No minor class is
    // picked: the dialog takes the first, 001.
    auto choose = [&] {
        m_hook->AnswerDialog(4127, [&](CDialog* d) {
            Pick(d, 1365, "国土交通省");
            Pick(d, 1303, "関東地方整備局");
            return AfxTestHook::Click(d, IDOK);
        });
    };
    char code[16];
    // Filled with x so that a write by a refused call would show in code[0].
    memset(code, 'x', sizeof code);
    EXPECT_EQ(-1, GetCorinsOrderCode(nullptr, nullptr, 16));
    choose();
    // Eight characters and the end need nine bytes.
    EXPECT_EQ(-1, GetCorinsOrderCode(nullptr, code, 8));
    EXPECT_EQ('x', code[0]);
    choose();
    ASSERT_EQ(IDOK, GetCorinsOrderCode(nullptr, code, 9));
    EXPECT_STREQ("10110001", code);
    m_hook->AnswerDialog(4127, IDCANCEL);
    EXPECT_EQ(IDCANCEL, GetCorinsOrderCode(nullptr, code, sizeof code));
}

TEST_F(CorinsDlgTest, RecordFileGivesNamedRecordsAndKeepsTheCodeVersionOfTheFile)
{
    sftest::FloppyFile karte("karte.CFD");
    const fs::path& file = karte.path;
    // Field numbers of the file differ from the entries of the record: field 2 becomes entry 1,
    // field 5 entry 4, field 31 entry 23 and field 57 entry 26. Codes found in the master come
    // back as names, such as B2 as 道路.
    std::string first = DataLine({{2, "護岸工事"},
                                  {3, "ROUTE"},
                                  {5, "10110002"},
                                  {8, "E8"},
                                  {17, "E9"},
                                  {21, "B2"},
                                  {23, "G1"},
                                  {25, "H02"},
                                  {30, "E22"},
                                  {31, "20240401"},
                                  {33, "20250331"},
                                  {57, "請負"},
                                  {58, "E27"}});
    std::string second = DataLine({{2, "短い発注者"}, {5, "1"}});
    // The second record is followed by only two lines before the end.
    WriteCfd(file, {",,6.0.0", "head", first, "s1", "s2", "s3", "s4", "s5", second, "t1", "t2"});
    CString version;
    CArray<CStringArray*, CStringArray*> records;
    ASSERT_EQ(1, ReadCorinsFile(win::ToWindowsPath(file.string()).c_str(), &m_mst, version, records));
    // After the version line and the head, records start six lines apart: the first on the third
    // line, the second on the ninth.
    ASSERT_EQ(2, records.GetSize());
    const CStringArray& r = *records[0];
    ASSERT_EQ(28, r.GetSize());
    EXPECT_EQ("6.0.0", std::string(r[0]));
    EXPECT_EQ("護岸工事", std::string(r[1]));
    EXPECT_EQ("ROUTE", std::string(r[2]));
    EXPECT_EQ("10110002", std::string(r[4]));
    // 10110002 is cut into 1 and 01, then 10, then 002; each piece is looked up below the ones
    // before it.
    EXPECT_EQ("国土交通省", std::string(r[5]));
    EXPECT_EQ("関東地方整備局", std::string(r[6]));
    EXPECT_EQ("道路部", std::string(r[7]));
    EXPECT_EQ("道路", std::string(r[10]));
    EXPECT_EQ("土木一式工事", std::string(r[11]));
    // The file carries no work type code. The method code H02 has a master row that names K01, and
    // K01 is 河川土工.
    EXPECT_EQ("河川土工", std::string(r[12]));
    EXPECT_EQ("盛土", std::string(r[13]));
    EXPECT_EQ("20240401", std::string(r[23]));
    EXPECT_EQ("請負", std::string(r[26]));
    // A short orderer code gives what its characters give.
    EXPECT_EQ("", std::string(records[1]->GetAt(6)));
    // The array holds plain pointers, so emptying it frees no record; the caller has to delete
    // them first.
    for (INT_PTR i = 0; i < records.GetSize(); ++i) delete records[i];
    records.RemoveAll();

    // Another data version reads its codes from the 5.0 tables, and the
    // record dialog leaves the master on them for the caller.
    WriteCfd(file, {",,5.0.0", "head", DataLine({{2, "旧工事"}, {5, "101"}})});
    CDlgCorinsKarte dlg(win::ToWindowsPath(file.string()).c_str(), &m_mst);
    m_hook->AnswerDialog(285, [&](CDialog* d) {
        EXPECT_EQ(std::vector<std::string>{"旧工事"}, Items(d, 1303));
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    // Code 101 splits into 1 and 01. That is 旧建設省 in the 5.0 tables but 国土交通省 in the current ones,
    // so the name shows which were read.
    EXPECT_EQ("旧建設省", std::string(dlg.m_aryRecords[0]->GetAt(5)));
    EXPECT_EQ("50", std::string(m_mst.m_strVersion));

    // A file without records says so and ends the dialog.
    WriteCfd(file, {",,6.0.0"});
    // No script is queued for this dialog, because it has to end by itself.
    CDlgCorinsKarte none(win::ToWindowsPath(file.string()).c_str(), &m_mst);
    EXPECT_EQ(IDCANCEL, none.DoModal());
    EXPECT_TRUE(Shown("工事カルテレコードがありません。"));
}

TEST_F(CorinsDlgTest, TheRemovableDriveOffersItsRecordFileFirst)
{
    // Written through the folder's own path but chosen below as A:\today.cfd, since the drive
    // table maps A: to this folder.
    sftest::FloppyFile today("today.cfd");
    const fs::path& file = today.path;
    WriteCfd(file, {",,6.0.0", "head", DataLine({{2, "ドライブの工事"}})});
    CStringArray record;
    // Yes: the file dialog starts at the drive's record file.
    m_hook->AnswerMessageBox(IDYES, "FDから読み込みます");
    AfxFileAnswer answer;
    answer.paths = {"A:\\today.cfd"};
    m_hook->AnswerFileDialog(answer);
    m_hook->AnswerDialog(285, [](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
    // Three answers are queued by now, in the order they are used: the question, the file dialog
    // and the record dialog.
    ASSERT_EQ(IDOK, ChooseCorinsRecord(nullptr, &m_mst, record));
    EXPECT_EQ("ドライブの工事", std::string(record[1]));
    const AfxShownRecord* files = nullptr;
    for (auto& s : m_hook->Shown())
        if (s.kind == AfxShownRecord::FileDialog) files = &s;
    ASSERT_NE(nullptr, files);
    EXPECT_EQ("CORINSファイルの読込み", files->text);
    EXPECT_EQ("A:\\today.cfd", files->initialPath);

    // No: no initial file; Cancel: nothing more is asked.
    m_hook->Clear();
    m_hook->AnswerMessageBox(IDNO);
    AfxFileAnswer cancelled;
    cancelled.bOK = FALSE;
    m_hook->AnswerFileDialog(cancelled);
    EXPECT_EQ(IDCANCEL, ChooseCorinsRecord(nullptr, &m_mst, record));
    // The record file still lies on the drive, so the empty path comes from the answer No and not
    // from a missing file.
    EXPECT_EQ("", m_hook->Shown().back().initialPath);
    m_hook->Clear();
    m_hook->AnswerMessageBox(IDCANCEL);
    EXPECT_EQ(IDCANCEL, ChooseCorinsRecord(nullptr, &m_mst, record));
    // Clear emptied the records just before, so the single one left is the question itself.
    EXPECT_EQ(1u, m_hook->Shown().size());
}
