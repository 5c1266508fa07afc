// The construction list's commands: refusals against other clients and
// programs, the libraries bound by name (played by stand-ins), deletion,
// businesses and the data folder move's checks.
#include "dlgenv.h"

#include <algorithm>
#include <fstream>

#include "DBSystem.h"
#include "DlgOpenCon.h"
#include "RegLayout.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;
using sftest::StandinLog;

namespace {

class CommandTest : public SiteDbTest {
protected:
    void SetUp() override
    {
        SiteDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        m_ent = Business("本社");
        // The 0 picks the standard; a failed conversion is later expected to leave StandardOf(0)
        // in place.
        m_con = NewConstruction(m_ent, "護岸工事", 0);
    }
    void TearDown() override
    {
        // Environment variables belong to the process and would carry one test's library results
        // into the next. A variable used by a new test must be listed here or unset by the test
        // itself, as the conversion test does.
        for (const char* v : {"SF_STANDIN_DtRestore", "SF_STANDIN_XmlImp", "SF_STANDIN_XmlLibChecks",
                              "SF_STANDIN_XmlLibInputCheckText"})
            unsetenv(v);
        SiteDbTest::TearDown();
    }
    // Runs the list, selects the construction and gives the commands; the
    // list's result.
    // Shows every business's constructions, or the business given.
    int RunCommands(std::vector<UINT> commands, long open = 0, long business = 0)
    {
        CDlgOpenCon dlg(m_a->sys, 0, nullptr);
        // The handler runs while ShowSelCon below is showing the list, so it has to be queued
        // before that call. The locals it captures by reference are still alive then.
        m_hook->AnswerDialog(1044, [&](CDialog* d) {
            auto* list = static_cast<CDlgOpenCon*>(d);
            int row = 0;
            // With business 0 the loop does not run and row 0 stays chosen, which shows all
            // businesses.
            for (int i = 0; business && i < list->m_cmbEnt.GetCount(); ++i)
                if ((long)list->m_cmbEnt.GetItemData(i) == business) row = i;
            list->m_cmbEnt.SetCurSel(row);
            // SetCurSel sends no notification of its own, so the list would keep its old rows
            // without this message.
            d->SendMessage(WM_COMMAND, MAKEWPARAM(1060, CBN_SELCHANGE), (LPARAM)list->m_cmbEnt.GetSafeHwnd());
            for (int i = 0; i < list->m_listCon.GetItemCount(); ++i)
                if (CDlgOpenCon::RowCon(list->m_listCon.GetItemData(i)) == m_con)
                    list->m_listCon.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            // SendMessage returns only when the command is done, so the commands run strictly in
            // order. The selection is not renewed between them.
            for (UINT id : commands) d->SendMessage(WM_COMMAND, id);
            return AfxTestHook::Click(d, IDCANCEL);
        });
        // Copies keep m_ent and m_con out of the call's reach. con carries the construction that
        // counts as already open, 0 for none.
        long ent = m_ent, con = open;
        return dlg.ShowSelCon(ent, con);
    }
    // COALESCE makes a mark that was never set read "0", the same as one that was released.
    std::string Access() { return Value("SELECT COALESCE(CON_ACCESS, 0) FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(m_con)); }
    bool Exists(long con) { return Value("SELECT COUNT(*) FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(con)) == "1"; }
    // This column records the construction's standard; the conversion tests compare it with the
    // standard's strKey.
    std::string Tekiyo() { return Value("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(m_con)); }
    // Another client, connected to the database.
    Client& Other()
    {
        // The first client is put back in use before returning, so a test that wants to act as the
        // other one has to call Use itself.
        Client& b = Connect();
        Use(*m_a);
        return b;
    }
    // A file of the construction's document folder.
    fs::path DocFile(const char* name, const std::string& text = "x")
    {
        // The folder has the number padded to five digits: 12 gives documents/Dlv00012.
        char rel[96];
        snprintf(rel, sizeof rel, "documents/Dlv%05ld/%s", m_con, name);
        return DataFile(rel, text);
    }
    std::string Host()
    {
        // RefusalsLeaveNoMark writes this name in square brackets into the lock file, in front of
        // the user name.
        CString host;
        GetSessionHostName(CDBSystem::GetDatabase(), NULL, host);
        return (LPCTSTR)host;
    }
    // The helpers read m_con at each call, so a test can point them at another construction by
    // assigning it.
    long m_ent = 0, m_con = 0;
};

// The message is compared as a part of the shown text, so an entry may stop before a piece that
// varies, such as a host name. what only labels a failure.
struct Refusal {
    const char* what;
    UINT command;
    std::vector<std::pair<int, const char*>> answers;  // questions before the refusal
    const char* message;
};

// Deletion asks these two questions in this order. The refusal for a running operation comes after
// them, while those for an open session or a lock file come before.
const std::vector<std::pair<int, const char*>> kDeleteAnswers = {{IDOK, "をデータベースから削除します。"},
                                                                  {IDOK, "最後に変更されてから"}};
// Conversion asks this first in each of its refusals below.
const std::vector<std::pair<int, const char*>> kConvertAnswers = {{IDYES, "旧基準の工事を新基準に変換します。"}};

}  // namespace

// Another client's running operation, a document being edited, the
// construction open in the photo program: each command refuses with its
// message and leaves no mark of its own.
TEST_P(CommandTest, RefusalsLeaveNoMark)
{
    // With 4 in CON_ACCESS the messages all speak of a backup by another user, and each ends with
    // what its own command cannot do.
    const Refusal marks[] = {
        {"delete", 32775, kDeleteAnswers, "他のユーザがバックアップ作成ﾟ中のため指定の工事を削除することができません。"},
        {"information", 32777, {}, "他のユーザがバックアップ作成ﾟ中のため工事情報を編集することができません。"},
        {"backup", 32794, {}, "他のユーザがバックアップ作成ﾟ中のためバックアップ作成ができません。"},
        {"export", 32771, {}, "他のユーザがバックアップ作成ﾟ中のため提出データの作成ができません。"},
        {"conversion", 32782, kConvertAnswers, "他のユーザがバックアップ作成ﾟ中のため旧データ変換ができません。"},
    };
    Client& b = Other();
    Use(b);
    // The mark is written with b in use, and the commands then run with the first client in use
    // again.
    Exec(("UPDATE CONSTRUCTION SET CON_ACCESS = 4 WHERE CON_RECNO = " + std::to_string(m_con)).c_str());
    Use(*m_a);
    for (const Refusal& r : marks) {
        // Without this, a text shown in an earlier round could satisfy Shown.
        m_hook->Clear();
        for (auto& a : r.answers) m_hook->AnswerMessageBox(a.first, a.second);
        RunCommands({r.command});
        EXPECT_TRUE(Shown(r.message)) << r.what << ": " << ShownText();
        // Still 4: the refused command neither put its own mark over the other client's nor
        // released it.
        EXPECT_EQ("4", Access()) << r.what;
    }

    // A session of another client in the construction.
    Exec(("UPDATE CONSTRUCTION SET CON_ACCESS = 0 WHERE CON_RECNO = " + std::to_string(m_con)).c_str());
    // SetUserTbl writes for the client in use, hence the switch to b around it. The mark was reset
    // to 0 first, as it would otherwise cause the refusal instead of the session.
    Use(b);
    int open = (int)m_con;
    CDBSystem::SetUserTbl("CON_RECNO", open, NULL);
    Use(*m_a);
    const Refusal users[] = {
        {"delete", 32775, {}, "選択の工事は他のユーザがアクセス中のため削除できません。"},
        {"backup", 32794, {}, "他のユーザがアクセス中のためバックアップ作成はできません。"},
        // The conversion counts another session of this user as well: only
        // the exports let it pass.
        {"conversion", 32782, kConvertAnswers, "他のユーザがアクセス中のため旧データ変換処理はできません。"},
    };
    for (const Refusal& r : users) {
        m_hook->Clear();
        for (auto& a : r.answers) m_hook->AnswerMessageBox(a.first, a.second);
        RunCommands({r.command});
        EXPECT_TRUE(Shown(r.message)) << r.what << ": " << ShownText();
        // A command that had set its mark before finding the other session would leave something
        // other than 0 here.
        EXPECT_EQ("0", Access()) << r.what;
    }
    // None of the refused commands above got as far as calling a library.
    EXPECT_TRUE(StandinLog().empty());
    // The exports leave out another session of this user.
    m_hook->Clear();
    // The export gets past the session check and ends at the later message about missing standard
    // data, which shows that b's session did not stop it.
    m_hook->AnswerDialog(1046, IDOK);
    m_hook->AnswerMessageBox(IDNO, "写真日付の整合性チェック");
    RunCommands({32771});
    EXPECT_TRUE(Shown("提出用標準データがありません。")) << ShownText();
    EXPECT_EQ("0", Access());
    // Writing 0 takes b out of the construction; otherwise the session would be refused before the
    // lock file is looked at.
    open = 0;
    Use(b);
    CDBSystem::SetUserTbl("CON_RECNO", open, NULL);
    Use(*m_a);

    // The completion documents being edited.
    DocFile(("Dlv" + std::string(5 - std::to_string(m_con).size(), '0') + std::to_string(m_con) + ".lck").c_str(),
            "[" + Host() + "]佐藤\r\n");
    // The lock file carries the padded number, so 12 gives Dlv00012.lck. The delete message is
    // compared only up to the opening bracket because the host name after it depends on the
    // machine; the user name is checked separately in the loop.
    const Refusal locks[] = {
        {"delete", 32775, {}, "指定の工事は「[" },
        {"conversion", 32782, kConvertAnswers, "が完成図書ファイル編集中のため変換することができません。"},
    };
    for (const Refusal& r : locks) {
        m_hook->Clear();
        for (auto& a : r.answers) m_hook->AnswerMessageBox(a.first, a.second);
        RunCommands({r.command});
        EXPECT_TRUE(Shown(r.message)) << r.what << ": " << ShownText();
        EXPECT_TRUE(Shown("佐藤")) << r.what;
        EXPECT_EQ("0", Access()) << r.what;
        EXPECT_TRUE(Exists(m_con));
    }
}

TEST_P(CommandTest, TheOpenConstructionIsClosedInThePhotoProgramOnlyWhenTheUserAgrees)
{
    // The peer is a separate process that owns the window. Reading "ready" makes sure the window
    // exists before the command looks for it.
    dbms_testing::Peer photo(sftest::PeerProgram(), {"window", "現場 - vazuved", "PhotoFrame", "HolloDatabase", "-", "0"});
    ASSERT_EQ("ready", photo.Line());
    m_hook->AnswerMessageBox(IDNO, "指定の工事は現在開いているため一旦閉じてから処理します。");
    // The second argument tells the list that this construction is the open one, which is what
    // brings up the question.
    RunCommands({32775}, m_con);
    // An empty line means that the peer reported no message: after No, the photo program is left
    // alone.
    EXPECT_EQ("", photo.Line(1));
    EXPECT_TRUE(Exists(m_con));

    m_hook->Clear();
    m_hook->AnswerMessageBox(IDYES, "指定の工事は現在開いているため");
    // The usual deletion questions follow the agreement to close, so all three answers are needed.
    for (auto& a : kDeleteAnswers) m_hook->AnswerMessageBox(a.first, a.second);
    RunCommands({32775}, m_con);
    // The peer reports the window message it received, and the construction is gone only in this
    // second run.
    EXPECT_EQ("msg 1234 0 0", photo.Line());
    EXPECT_FALSE(Exists(m_con)) << ShownText();
}

TEST_P(CommandTest, BackupRestoreAndImportGoThroughTheirLibraries)
{
    RunCommands({32794});
    ASSERT_EQ(1u, StandinLog().size());
    // A find result of 0 means the entry starts with this text. The blank after the number keeps
    // construction 1 from matching an entry for 12.
    EXPECT_EQ(0u, StandinLog()[0].find("DtBackUp " + std::to_string(m_con) + " "));
    EXPECT_EQ("0", Access());

    // A restore that stopped half way: the user deletes what it left.
    long partial = NewConstruction(m_ent, "途中", 0);
    // The variable holds result, business and construction. The leading 0 makes the restore fail,
    // and the other two name what it left behind, here the construction made just above.
    setenv("SF_STANDIN_DtRestore", ("0:" + std::to_string(m_ent) + ":" + std::to_string(partial)).c_str(), 1);
    m_hook->AnswerMessageBox(IDYES, "途中まで取り込んだ工事を削除しますか。");
    RunCommands({32795});
    EXPECT_FALSE(Exists(partial));

    // An import that made a construction and failed takes it away again;
    // one that succeeds is selected.
    setenv("SF_STANDIN_XmlImp", "0:取込途中", 1);
    // The import needs a business shown in the filter, hence the third argument.
    RunCommands({32763}, 0, m_ent);
    EXPECT_TRUE(Shown("途中まで取り込んだ工事を削除します。"));
    // Value works in UTF-8, so a query with Japanese text has to be a u8 literal, unlike the ASCII
    // ones.
    EXPECT_EQ("0", Value(u8"SELECT COUNT(*) FROM CONSTRUCTION WHERE \"工事名称\" = '取込途中'"));
    setenv("SF_STANDIN_XmlImp", "1:取込済", 1);
    long ent = m_ent, selected = 0;
    // RunCommands is not used here because the selection has to be read while the list is still
    // open, between the import and the cancel.
    CDlgOpenCon dlg(m_a->sys, 0, nullptr);
    m_hook->AnswerDialog(1044, [&](CDialog* d) {
        auto* list = static_cast<CDlgOpenCon*>(d);
        // Imports go into the business shown in the filter.
        list->m_cmbEnt.SetCurSel(1);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(1060, CBN_SELCHANGE), (LPARAM)list->m_cmbEnt.GetSafeHwnd());
        d->SendMessage(WM_COMMAND, 32764);
        selected = list->m_nSelCon;
        return AfxTestHook::Click(d, IDCANCEL);
    });
    dlg.ShowSelCon(ent, selected);
    auto log = StandinLog();
    // The log still holds the backup, the restore and the failed import, so only its last entry
    // belongs to this import.
    EXPECT_NE(std::string::npos, log.back().find("XmlImp " + std::to_string(m_ent) + " 1 "));
    EXPECT_EQ(Value(u8"SELECT CON_RECNO FROM CONSTRUCTION WHERE \"工事名称\" = '取込済'"), std::to_string(selected));

    // Without the library the command names it and goes no further.
    {
        // The inner block bounds the time the library is missing.
        sftest::MissingLibrary gone("SafeKeep");
        m_hook->Clear();
        RunCommands({32794});
        EXPECT_TRUE(Shown("SafeKeep.DLLが見つからないため")) << ShownText();
        // The command failed before any backup was made, yet it must not leave its mark in the
        // database.
        EXPECT_EQ("0", Access());
    }
}

TEST_P(CommandTest, CompletionDocumentExportAsksByTheChecksResult)
{
    // found: what the documents' own check gives ("<count>:<text>"), null
    // for a library without that check.
    struct Case {
        // checks is the result XmlLibChecks gives. In this table -1 is answered with Yes or No, 0
        // and 1 with OK or Cancel, and -2 never exports. An answer of 0 queues nothing.
        const char* checks;
        int answer;
        bool exported;
        const char* found;
    } cases[] = {{"-1", IDNO, false, nullptr}, {"-1", IDYES, true, nullptr}, {"0", IDCANCEL, false, nullptr},
                 {"1", IDOK, true, nullptr},   {"-2", 0, false, nullptr},
                 // Findings take the place of the flag's question, in its words.
                 {"0", IDCANCEL, false, "1:・打合せ簿 1件目（名称なし） の 打合せ簿名称：未入力"},
                 {"0", IDOK, true, "1:・打合せ簿 1件目（名称なし） の 打合せ簿名称：未入力"},
                 // Checked now and nothing found: nothing is asked.
                 {"0", 0, true, "0"}};
    for (const Case& c : cases) {
        // The log is emptied so that log[0] below is this case's first call and an export of the
        // previous case is not found.
        sftest::ClearStandinLog();
        m_hook->Clear();
        setenv("SF_STANDIN_XmlLibChecks", c.checks, 1);
        // The else branch is needed because the value of the previous case would otherwise stay
        // set.
        if (c.found)
            setenv("SF_STANDIN_XmlLibInputCheckText", c.found, 1);
        else
            unsetenv("SF_STANDIN_XmlLibInputCheckText");
        // This answer names no text, since the wording of the question depends on the result being
        // tested.
        if (c.answer) m_hook->AnswerMessageBox(c.answer);
        m_hook->AnswerDialog(1046, IDOK);
        m_hook->AnswerMessageBox(IDNO, "写真日付の整合性チェック");
        m_hook->AnswerMessageBox(IDNO, "未入力チェック処理を行いますか");
        RunCommands({32762});
        auto log = StandinLog();
        ASSERT_FALSE(log.empty());
        // The check has to be the first library call, ahead of any export.
        EXPECT_EQ("XmlLibChecks " + std::to_string(m_con), log[0]);
        std::string exp = "XmlExp " + std::to_string(m_con) + " 0 0";
        // The comparison works both ways: an export after No or Cancel fails just as a missing one
        // after Yes or OK does.
        EXPECT_EQ(c.exported, std::find(log.begin(), log.end(), exp) != log.end()) << c.checks << " " << ShownText();
        // atoi stops at the colon, so "1:..." gives the count 1 and a plain "0" gives 0.
        if (c.found && atoi(c.found) > 0) {
            EXPECT_TRUE(Shown("打合せ簿 1件目（名称なし） の 打合せ簿名称")) << ShownText();
            EXPECT_FALSE(Shown("実行されていません")) << ShownText();
        }
        // The flag is 0 here too, which brings up a question in the third case; a fresh check that
        // finds nothing has to suppress it.
        if (c.found && atoi(c.found) == 0) EXPECT_FALSE(Shown("工事完成図書ファイル")) << ShownText();
        EXPECT_EQ("0", Access());
    }
}

TEST_P(CommandTest, ConversionHandsTheDataTreeToTheConversionLibraryInItsOrder)
{
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    fs::path tree = DocFile(("Dlv" + std::string(5 - std::to_string(m_con).size(), '0') + std::to_string(m_con) + ".dlv").c_str());
    m_hook->AnswerMessageBox(IDYES, "旧基準の工事を新基準に変換します。");
    RunCommands({32782});
    EXPECT_TRUE(Shown("新基準へのデータの変換は正常に終了しました。")) << ShownText();
    auto log = StandinLog();
    ASSERT_EQ(1u, log.size());
    // Path, the new standard's code, the current standard, the new one's name.
    const KIJYUNINFO& to = list[sftest::StandardOf(8)];
    std::string expected = "DLLOldToNewCriterionEx " + win::ToWindowsPath(tree.string()) + "|" + (LPCTSTR)to.strCriterion +
                           "|国土交通省 土木工事 一般土木|国土交通省 土木工事 " + (LPCTSTR)to.strName;
    EXPECT_EQ(expected, log[0]);
    // The table's strings are in the program's code page while Value gives UTF-8, hence the
    // conversion.
    EXPECT_EQ(win::ToUtf8(std::string(to.strKey)), Tekiyo());
    EXPECT_EQ("1", Value("SELECT COUNT(*) FROM WATERROUTE WHERE CON_RECNO = " + std::to_string(m_con)));
    EXPECT_EQ("0", Access());

    // A failed conversion keeps the standard.
    long other = NewConstruction(m_ent, "別工事", 0);
    // The first construction already has the new standard, so the failure needs a fresh one, and
    // the helpers now follow it.
    m_con = other;
    DocFile(("Dlv" + std::string(5 - std::to_string(m_con).size(), '0') + std::to_string(m_con) + ".dlv").c_str());
    // 0 makes the library report failure.
    setenv("SF_STANDIN_DLLOldToNewCriterionEx", "0", 1);
    m_hook->Clear();
    m_hook->AnswerMessageBox(IDYES, "旧基準の工事を新基準に変換します。");
    RunCommands({32782});
    // TearDown does not clear this variable, so it is unset as soon as the command has run.
    unsetenv("SF_STANDIN_DLLOldToNewCriterionEx");
    EXPECT_EQ(win::ToUtf8(std::string(list[sftest::StandardOf(0)].strKey)), Tekiyo());
    EXPECT_EQ("0", Access());
}

// The real conversion library in place of its stand-in: the data tree is
// converted to the new standard's code and the standard is recorded.
TEST_P(CommandTest, ConversionThroughTheConversionLibrary)
{
    fs::path bin = sftest::ProgramFolder(), lib = bin / "libEdelMigrate.so", aside = bin / "libEdelMigrate.so.standin";
    // libSiteFields.so in the program folder is a link; the real conversion library is looked for
    // in the folder its target lies in.
    fs::path real = fs::read_symlink(bin / "libSiteFields.so").parent_path() / "libEdelMigrate.so";
    // The skip has to come before the rename, while there is nothing to put back.
    if (!fs::exists(real)) GTEST_SKIP() << "the conversion library is not built";
    fs::rename(lib, aside);
    fs::create_symlink(real, lib);
    std::string name = "Dlv" + std::string(5 - std::to_string(m_con).size(), '0') + std::to_string(m_con) + ".dlv";
    // Here the content matters, as the real library reads it: the old criterion code and version 0
    // are what the checks at the end expect to be replaced.
    fs::path tree = DocFile(name.c_str(),
                            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata><manage_info><criterion>LANDOR</criterion>"
                            "<dlv_version>0</dlv_version></manage_info><完成図書データ/></dlvdata>\r\n");
    m_hook->AnswerMessageBox(IDYES, "旧基準の工事を新基準に変換します。");
    m_hook->AnswerDialog(4002, [](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
    RunCommands({32782});
    fs::remove(lib);
    fs::rename(aside, lib);
    EXPECT_TRUE(Shown("新基準へのデータの変換は正常に終了しました。")) << ShownText();
    const KIJYUNINFO& to = CSiteFieldsNameDef::GetKijyunArray()[sftest::StandardOf(8)];
    EXPECT_EQ(win::ToUtf8(std::string(to.strKey)), Tekiyo());
    std::ifstream in(tree, std::ios::binary);
    // The extra parentheses keep this line from being read as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("<criterion>" + std::string(to.strCriterion) + "</criterion>")) << text;
    EXPECT_NE(std::string::npos, text.find("<dlv_version>1</dlv_version>")) << text;
}

TEST_P(CommandTest, DeletionsAndBusinesses)
{
    // Photos only: the construction stays.
    m_hook->AnswerMessageBox(IDOK, "から工事写真データのみを削除します。");
    m_hook->AnswerMessageBox(IDOK, "最後に変更されてから");
    RunCommands({32780});
    EXPECT_TRUE(Exists(m_con)) << ShownText();
    EXPECT_EQ("0", Access());
    // A business that holds constructions cannot go; an empty one can.
    long empty = Business("空の事業");
    // Business adds the row behind the program's back, so the list of businesses is rebuilt before
    // the dialog shows it.
    m_a->sys->ReBuildEnt();
    long ent = 0, con = 0;
    CDlgOpenCon dlg(m_a->sys, 0, nullptr);
    m_hook->AnswerDialog(1044, [&](CDialog* d) {
        auto* list = static_cast<CDlgOpenCon*>(d);
        auto choose = [&](const char* name) {
            // The search starts at the top and needs the whole name. A name that is not there
            // gives -1, and SetCurSel then clears the selection.
            list->m_cmbEnt.SetCurSel(list->m_cmbEnt.FindStringExact(-1, name));
            d->SendMessage(WM_COMMAND, MAKEWPARAM(1060, CBN_SELCHANGE), (LPARAM)list->m_cmbEnt.GetSafeHwnd());
        };
        choose("本社");
        // No answer is queued for a deletion question, since this business still holds m_con; the
        // refusal text is checked after the dialog closes.
        d->SendMessage(WM_COMMAND, 32776);
        choose("空の事業");
        m_hook->AnswerMessageBox(IDOK, "事業『空の事業』をデータベースから削除します。");
        d->SendMessage(WM_COMMAND, 32776);
        // The open list has to drop the name at once, not only the row in the database.
        EXPECT_EQ(CB_ERR, list->m_cmbEnt.FindStringExact(-1, "空の事業"));
        // Rename.
        choose("本社");
        m_hook->AnswerDialog(252, [](CDialog* r) {
            AfxTestHook::SetText(r, 1260, "本店");
            return AfxTestHook::Click(r, IDOK);
        });
        d->SendMessage(WM_COMMAND, 32768);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    dlg.ShowSelCon(ent, con);
    EXPECT_TRUE(Shown("工事を含む事業を削除することはできません。"));
    EXPECT_EQ("0", Value("SELECT COUNT(*) FROM ENTERPRISE WHERE ENT_RECNO = " + std::to_string(empty)));
    EXPECT_EQ(u8"本店", Value("SELECT ENT_NAME FROM ENTERPRISE WHERE ENT_RECNO = " + std::to_string(m_ent)));

    // Moving the construction to another business.
    long other = Business("支店");
    m_a->sys->ReBuildEnt();
    // The handler picks the target business by name in the move dialog and confirms.
    m_hook->AnswerDialog(4129, [](CDialog* d) {
        CComboBox* combo = static_cast<CComboBox*>(d->GetDlgItem(1060));
        combo->SetCurSel(combo->FindStringExact(-1, "支店"));
        return AfxTestHook::Click(d, IDOK);
    });
    RunCommands({32783});
    EXPECT_EQ(std::to_string(other), Value("SELECT ENT_RECNO FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(m_con)));

    // Everything.
    m_ent = other;
    m_hook->Clear();
    for (auto& a : kDeleteAnswers) m_hook->AnswerMessageBox(a.first, a.second);
    RunCommands({32775});
    EXPECT_FALSE(Exists(m_con)) << ShownText();
}

TEST_P(CommandTest, DataFolderMoveIsRefusedWhileTheDocumentOrAsBuiltToolRuns)
{
    struct Case {
        // The Local prefix names a mutex of the same session, the Global one a mutex seen from all
        // sessions, which is why the third message speaks of another account.
        const char* mutex;
        const char* message;
    } cases[] = {
        {"DOCDESK_RUNNING", "図書管理ツールを起動中は「データ管理フォルダ移動」は実行できません。"},
        {"Local\\ZELKTESKTOOL", "テスク管理ツールを起動中は「データ管理フォルダ移動」は実行できません。"},
        {"Global\\ZELKTESKTOOL is global", "他のアカウントでテスク管理ツールを起動中は"},
    };
    if (GetParam() == dbms::Engine::PostgreSQL) GTEST_SKIP() << "the data folder move is for the local database";
    // This database as the workstation's local one.
    CString local;
    ASSERT_EQ(0, RegSetCurDsn(local));
    ASSERT_EQ(0, RegSetDataFolder(local, m_data));
    for (const Case& c : cases) {
        // The mutex is held by another process and a new peer is made for each case. "ready"
        // confirms that it exists before the command tests for it.
        dbms_testing::Peer tool(sftest::PeerProgram(), {"mutex", c.mutex});
        ASSERT_EQ("ready", tool.Line());
        m_hook->Clear();
        RunCommands({32914});
        EXPECT_TRUE(Shown(c.message)) << c.mutex << ": " << ShownText();
    }
    // Neither running: the move dialog opens.
    m_hook->Clear();
    // Cancelling the move dialog keeps the data folder where it is; that it opened is all that is
    // checked.
    m_hook->AnswerDialog(269, IDCANCEL);
    RunCommands({32914});
    // back() must not be called on an empty list, hence ASSERT.
    ASSERT_FALSE(m_hook->Shown().empty());
    EXPECT_EQ(269u, m_hook->Shown().back().dialogId) << ShownText();
}

// Each test runs once per database engine, and GetParam gives the engine of the run.
INSTANTIATE_ON_BOTH_ENGINES(CommandTest);
