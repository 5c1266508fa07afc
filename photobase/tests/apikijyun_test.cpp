// Owner standards and the change of a construction's standard with its
// dialogs, on both engines.
#include "ApiKijyun.h"
#include "DlgSelCon.h"
#include "apitest.h"

#include <afxcmn.h>

namespace {

// Standards of the definition file by their place in the list.
enum { kLandor = 0, kTerrak = 1, kMekan16 = 6, kRepra = 7, kAgrin = 8, kDoro = 13 };
// The enum values above are indexes into this table, so each key must stay at its place in the
// list: entry 7 is the key for kRepra and entry 13 the one for kDoro. Inserting or dropping an
// entry shifts the ones after it.
const char* const kKeys[] = {"国土交通省(一般土木)", "国土交通省(一般土木H16)", "", "", "", "", "国土交通省(機械設備工事H16)",
                             "国土交通省(営繕工事)", "農林水産省", "", "", "", "", "日本道路公団"};

// Binary mode keeps the CRLF pairs, so a test can compare the file byte for byte. A file that
// cannot be opened reads as an empty string and fails the comparison rather than throwing.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

class ApiKijyunTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // This is the enterprise that Script selects as row 0 of the enterprise list.
        Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    }
    // Chooses the construction in the selection dialog, then the standard
    // at that place of the list in the change dialog.
    void Script(AfxTestHook& hook, long construction, int standard)
    {
        // The number is captured by value because the callback runs later, inside ChangeEnterKbn,
        // when Script has already returned.
        hook.AnswerDialog(IDD_SELCON, [construction](CDialog* d) {
            CListCtrl* ent = (CListCtrl*)d->GetDlgItem(IDC_SELCON_ENTLIST);
            ent->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            CListCtrl* con = (CListCtrl*)d->GetDlgItem(IDC_SELCON_CONLIST);
            // The row is found by the record number in its item data, not by its position. If no
            // row matches, OK is still pressed with no construction chosen by the script.
            for (int i = 0; i < con->GetItemCount(); ++i)
                if ((long)con->GetItemData(i) == construction) con->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
            return AfxTestHook::Click(d, IDOK);
        });
        hook.AnswerDialog(IDD_CHGKIJYUN, [standard](CDialog* d) {
            CComboBox* box = (CComboBox*)d->GetDlgItem(IDC_CHGKIJYUN_NEW);
            box->SetCurSel(standard);
            // SetCurSel does not send CBN_SELCHANGE, so the notification is sent by hand to make
            // the dialog react as it does to a user's choice.
            d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHGKIJYUN_NEW, CBN_SELCHANGE), (LPARAM)box->m_hWnd);
            return AfxTestHook::Click(d, IDOK);
        });
    }
    // The number is padded to five digits: construction 11 has its documents in
    // data/documents/Dlv00011 under the test's home.
    std::filesystem::path Documents(long no)
    {
        char name[32];
        snprintf(name, sizeof name, "documents/Dlv%05ld", no);
        return m_home / "data" / name;
    }
    // Writes the smallest tree that has a criterion line, creating the folder first. The CRLFs and
    // tabs matter, since the converted file is later compared as a whole.
    void DataTree(long no, const char* criterion)
    {
        char name[32];
        snprintf(name, sizeof name, "Dlv%05ld.dlv", no);
        std::filesystem::create_directories(Documents(no));
        std::ofstream(Documents(no) / name, std::ios::binary)
            << "<tree>\r\n\t<head>\r\n\t\t<criterion>" << criterion << "</criterion>\r\n\t</head>\r\n</tree>\r\n";
    }
    // Looks for a part of the text in every message shown so far, so a test depends neither on the
    // order of the messages nor on their full wording.
    bool Shown(const AfxTestHook& hook, const char* text)
    {
        for (const AfxShownRecord& r : hook.Shown())
            if (r.text.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_P(ApiKijyunTest, QuestionsAnswerFromTheOpenConstruction)
{
    AddConstruction(3, "営繕工事", kKeys[kRepra], 30, 31);
    AddConstruction(5, "一般", kKeys[kLandor], 50, 51);
    DB3Init();
    // Construction 5 has the standard at place 0. Once construction 3 is open the same call gives
    // 7, so the open construction wins over the argument.
    EXPECT_EQ(GetEnterKbn(5), 0);
    EXPECT_EQ(GetKijyunNo(3), kRepra);
    ASSERT_EQ(OpenCon(3), 1);
    EXPECT_EQ(GetEnterKbn(5), 7);
    CloseCon();
    // No construction 99 exists. The answer is 0 again, which is also the place of kLandor, so 0
    // alone does not tell an unknown construction from that standard.
    EXPECT_EQ(GetEnterKbn(99), 0);
    EXPECT_EQ(GetCriterionName(5), "LANDOR");
    EXPECT_NE(GetKijyunNameFromCriterion("LANDOR").Find("一般土木"), -1);
    EXPECT_TRUE(GetKijyunNameFromCriterion("NOSUCH").IsEmpty());
}

TEST_P(ApiKijyunTest, AChangeConvertsFacilitiesAndTheDocumentData)
{
    // Result 2 stands for a refused change: the construction keeps its standard and the user is
    // sent to the data conversion. In the other rows the change goes through, and documentsKept
    // decides between a rewritten criterion line and a deleted document folder.
    struct Case {
        const char* what;
        int from, to;
        int result;          // the category before the change
        bool documentsKept;  // same criterion: only the criterion line changes
        int facilities, buildings, routes;
    } cases[] = {
        {"building to facility", kRepra, kMekan16, 7, false, 1, 0, 0},
        {"same criterion", kLandor, kDoro, 0, true, 1, 1, 0},
        {"old to new generation", kAgrin, kTerrak, 2, true, 1, 1, 0},
    };
    // The number is raised before use, so the cases run as constructions 11, 12 and 13. Facilities
    // get number * 10 and buildings one more, such as 110 and 111, which keeps the records of the
    // cases apart in the shared database.
    long no = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++no;
        AddConstruction(no, c.what, kKeys[c.from], no * 10, no * 10 + 1);
        CString sql;
        sql.Format("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT, [施設名称]) VALUES (%ld, %ld, 0, '旧施設')", no * 10,
                   no);
        Exec(sql);
        // The building hangs under the facility through INS_PARENT: for construction 11, record
        // 111 has the parent 110. Only the facility has the parent 0, which the count below relies
        // on.
        sql.Format("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT, [施設名称]) VALUES (%ld, %ld, %ld, '旧建物')",
                   no * 10 + 1, no, no * 10);
        Exec(sql);
        // The criterion line is written anew from the new standard.
        DataTree(no, c.from == kAgrin ? "AGRIN" : c.from == kRepra ? "REPRA" : "STALE");

        AfxTestHook hook;
        Script(hook, no, c.to);
        // Answers are set up only for the questions a case should raise. A refused change asks
        // nothing, and one that deletes the documents asks one question more.
        if (c.result != 2) {
            if (!c.documentsKept) hook.AnswerMessageBox(IDYES, "このまま実行してもよろしいですか");
            hook.AnswerMessageBox(IDYES, "本当に実行してもよろしいですか");
        }
        EXPECT_EQ(ChangeEnterKbn(nullptr), c.result);
        sql.Format("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = %ld", no);
        EXPECT_EQ(Raw(sql), c.result == 2 ? kKeys[c.from] : kKeys[c.to]);
        if (c.result == 2) {
            EXPECT_TRUE(Shown(hook, "「データ変換」を使って行ってください"));
            EXPECT_TRUE(std::filesystem::exists(Documents(no)));
            // A refusal ends the case here, as the checks below describe a completed change.
            continue;
        }
        sql.Format("SELECT COUNT(*) FROM INSTITUTION WHERE CON_RECNO = %ld AND INS_PARENT = 0", no);
        EXPECT_EQ(Raw(sql), std::to_string(c.facilities));
        char name[32];
        snprintf(name, sizeof name, "Dlv%05ld.dlv", no);
        if (c.documentsKept) {
            std::string tree = ReadAll(Documents(no) / name);
            // Comparing the whole text shows that nothing but the criterion line was touched.
            EXPECT_EQ(tree, "<tree>\r\n\t<head>\r\n\t\t<criterion>LANDOR</criterion>\r\n\t</head>\r\n</tree>\r\n");
            EXPECT_FALSE(Shown(hook, "工事完成図書データは削除されました。"));
        } else {
            EXPECT_FALSE(std::filesystem::exists(Documents(no)));
            EXPECT_TRUE(Shown(hook, "工事完成図書データは削除されました。"));
            sql.Format("SELECT [施設名称] FROM INSTITUTION WHERE CON_RECNO = %ld", no);
            EXPECT_EQ(Raw(sql), "新規施設名称");
        }
        // Nothing of the change stays held.
        EXPECT_EQ(Raw("SELECT COUNT(*) FROM USERTABLE WHERE CON_RECNO <> 0"), "0");
        snprintf(name, sizeof name, "Dlv%05ld.lck", no);
        EXPECT_FALSE(std::filesystem::exists(Documents(no) / name));
        // A count back at 0 shows that the call released every use of the database it had taken.
        EXPECT_EQ(GetPhotobaseApp()->m_nApiRef, 0);
    }
}

TEST_P(ApiKijyunTest, AChangeIsRefusedWhileOthersUseTheConstruction)
{
    AddConstruction(5, "使用中", kKeys[kLandor], 50, 51);
    // Another client has the construction open.
    Client& other = Connect();
    int five = 5;
    // The other client's row in the user table now names construction 5, which is what marks it as
    // in use.
    CDBSystem::SetUserTbl("CON_RECNO", five, other.id);
    // Emptying the shared connection state makes ChangeEnterKbn connect as a client of its own
    // instead of going on as the other one.
    CDBSystem::m_pdb = nullptr;
    CDBSystem::m_connect_id.Empty();
    {
        // The inner scope ends this hook before the second one starts, so the messages of the two
        // refusals are not mixed.
        AfxTestHook hook;
        Script(hook, 5, kDoro);
        EXPECT_EQ(ChangeEnterKbn(nullptr), -1);
        EXPECT_TRUE(Shown(hook, "他のユーザがアクセス中のため適用区分の変更はできません。"));
    }
    Use(other);
    // The other client lets go of the construction before it is dropped, so the next refusal can
    // come only from the lock file.
    five = 0;
    CDBSystem::SetUserTbl("CON_RECNO", five, other.id);
    Drop(other);
    CDBSystem::m_connect_id.Empty();

    // A document tool edits the construction's document data.
    DataTree(5, "LANDOR");
    // The refusal message quotes the text of this line without its line end.
    std::ofstream(Documents(5) / "Dlv00005.lck") << "[PC2]佐藤\r\n";
    AfxTestHook hook;
    Script(hook, 5, kDoro);
    EXPECT_EQ(ChangeEnterKbn(nullptr), -1);
    EXPECT_TRUE(Shown(hook, "指定の工事は「[PC2]佐藤」が完成図書ファイル編集中のため適用区分の変更はできません。"));
    // Neither refusal may have written the new standard.
    EXPECT_EQ(Raw("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = 5"), kKeys[kLandor]);
}

INSTANTIATE_ON_BOTH_ENGINES(ApiKijyunTest);
