// The pages of the server utility in the page tree, offscreen on the
// PostgreSQL server of the tests.
#include <set>
#include <sstream>

#include "EntryKey.h"
#include "file_wait.h"
#include "ui_fixture.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <win/pathmap.h>

using hostadmin_testing::WaitForLine;

namespace {

// Whether the control paints pixels of that colour (its text).
bool Paints(CWnd* page, UINT id, QRgb colour)
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    auto* w = static_cast<QWidget*>(AfxGetQWidget(page->GetDlgItem(id)->m_hWnd));
    if (!w) return false;
    QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
}

// Runs the page tree with the page of that index shown and the script on it.
void OnPage(AfxTestHook& hook, int index, const std::function<void(CDialog* page)>& script)
{
    hook.AnswerDialog(IDD_PAGETREE, [index, script](CDialog* dlg) {
        auto* tree = static_cast<CPageTreeDlg*>(dlg);
        EXPECT_TRUE(tree->SelectPage(index));
        script(tree->GetPage(index));
        return IDCANCEL;
    });
    CPageTreeDlg dlg;
    dlg.AddAllPages();
    dlg.DoModal();
}

CListCtrl* UserList(CDialog* page) { return static_cast<CListCtrl*>(page->GetDlgItem(IDC_US_LIST)); }

int FindRow(CDialog* page, const std::string& name)
{
    CListCtrl* list = UserList(page);
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (list->GetItemText(i, 0) == name.c_str()) return i;
    return -1;
}

void SelectRow(CDialog* page, int row)
{
    UserList(page)->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Fills the user dialog and presses OK; cancels when OK left it open.
AfxTestHook::DialogScript UserEdit(const char* name, const char* pw, const char* confirm, int add, int update, int remove)
{
    return [=](CDialog* dlg) {
        if (name) AfxTestHook::SetText(dlg, IDC_UE_NAME, name);
        if (pw) AfxTestHook::SetText(dlg, IDC_UE_PASSWD, pw);
        if (confirm) AfxTestHook::SetText(dlg, IDC_UE_CONFIRM, confirm);
        if (add >= 0) dlg->CheckDlgButton(IDC_UE_ADD, add);
        if (update >= 0) dlg->CheckDlgButton(IDC_UE_UPDATE, update);
        if (remove >= 0) dlg->CheckDlgButton(IDC_UE_DELETE, remove);
        int r = AfxTestHook::Click(dlg, IDOK);
        return r >= 0 ? r : AfxTestHook::Click(dlg, IDCANCEL);
    };
}

const int kUsersPage = 6;
const int kLogPage = 10;

}  // namespace

// A user added, refused twice, given more rights, given a new password and
// removed, all through the page; the server and a client login agree.
TEST_F(HostAdminTest, UsersPageAddsChangesAndRemovesUsers)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string user = dbms_testing::UniqueName("suzuki");
    m_roles.push_back(user);
    std::string upper = user;
    for (auto& ch : upper) ch = (char)toupper((unsigned char)ch);
    auto priv = [&](const char* right) {
        auto r = Psql("SELECT has_table_privilege('" + user + "', 'construction', '" + right + "')");
        return r.empty() ? std::string("?") : r[0];
    };

    AfxTestHook hook;
    hook.AnswerDialog(IDD_USEREDIT, UserEdit(user.c_str(), "Pw_1", "Pw_1", 1, 0, 0));
    hook.AnswerDialog(IDD_USEREDIT, UserEdit(upper.c_str(), "Pw_1", "Pw_1", 1, 1, 1));
    hook.AnswerMessageBox(IDOK, "ユーザーが既に存在します。");
    std::string marksAfterAdd, marksAfterUpdate;
    bool buttonsOffAtFirst = false;
    OnPage(hook, kUsersPage, [&](CDialog* page) {
        buttonsOffAtFirst = !page->GetDlgItem(IDC_US_UPDATE)->IsWindowEnabled();
        AfxTestHook::Click(page, IDC_US_ADD);
        int row = FindRow(page, user);
        ASSERT_GE(row, 0);
        marksAfterAdd = (LPCTSTR)(UserList(page)->GetItemText(row, 2) + UserList(page)->GetItemText(row, 3) +
                                  UserList(page)->GetItemText(row, 4));
        AfxTestHook::Click(page, IDC_US_ADD);
        EXPECT_EQ(UserList(page)->GetItemCount(), 1);
    });
    EXPECT_TRUE(buttonsOffAtFirst);
    EXPECT_EQ(marksAfterAdd, "  ○    ×    ×  ");
    EXPECT_EQ(priv("INSERT"), "t");
    EXPECT_EQ(priv("DELETE"), "f");
    EXPECT_TRUE(CanLogIn(m_database, user, "Pw_1"));
    EXPECT_EQ(Psql("SELECT count(*) FROM logtable WHERE command = '" + user + u8"のユーザーを追加しました。'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Boxes(hook), std::vector<std::string>{"ユーザーが既に存在します。"});

    // More rights: the grants follow, the password stays.
    AfxTestHook hook2;
    hook2.AnswerDialog(IDD_USEREDIT, UserEdit(nullptr, nullptr, nullptr, 1, 1, 1));
    OnPage(hook2, kUsersPage, [&](CDialog* page) {
        int row = FindRow(page, user);
        ASSERT_GE(row, 0);
        SelectRow(page, row);
        EXPECT_TRUE(page->GetDlgItem(IDC_US_UPDATE)->IsWindowEnabled());
        AfxTestHook::Click(page, IDC_US_UPDATE);
        row = FindRow(page, user);
        marksAfterUpdate = (LPCTSTR)(UserList(page)->GetItemText(row, 2) + UserList(page)->GetItemText(row, 3) +
                                     UserList(page)->GetItemText(row, 4));
    });
    EXPECT_EQ(marksAfterUpdate, "  ○    ○    ○  ");
    EXPECT_EQ(priv("DELETE"), "t");
    EXPECT_TRUE(CanLogIn(m_database, user, "Pw_1"));

    // A new password only with the current one.
    AfxTestHook hook3;
    hook3.AnswerDialog(IDD_PASSWORD, [](CDialog* dlg) {
        AfxTestHook::SetText(dlg, IDC_PW_OLD, "wrong");
        AfxTestHook::SetText(dlg, IDC_PW_NEW, "New_2");
        AfxTestHook::SetText(dlg, IDC_PW_CONFIRM, "New_2");
        EXPECT_LT(AfxTestHook::Click(dlg, IDOK), 0);   // stays open
        AfxTestHook::SetText(dlg, IDC_PW_OLD, "Pw_1");
        return AfxTestHook::Click(dlg, IDOK);
    });
    hook3.AnswerMessageBox(IDYES);
    hook3.AnswerMessageBox(IDOK);
    hook3.AnswerMessageBox(IDYES);
    OnPage(hook3, kUsersPage, [&](CDialog* page) {
        SelectRow(page, FindRow(page, user));
        AfxTestHook::Click(page, IDC_US_PASSWORD);
    });
    EXPECT_EQ(Boxes(hook3), (std::vector<std::string>{"パスワードを変更します。よろしいですか？", "現在のパスワードが違います。",
                                                      "パスワードを変更します。よろしいですか？"}));
    EXPECT_TRUE(CanLogIn(m_database, user, "New_2"));
    EXPECT_FALSE(CanLogIn(m_database, user, "Pw_1"));

    // Removal takes two Yes answers.
    for (int second : {IDNO, IDYES}) {
        AfxTestHook hook4;
        hook4.AnswerMessageBox(IDYES);
        hook4.AnswerMessageBox(second);
        OnPage(hook4, kUsersPage, [&](CDialog* page) {
            SelectRow(page, FindRow(page, user));
            AfxTestHook::Click(page, IDC_US_DELETE);
        });
        auto roles = PsqlOn("postgres", "SELECT count(*) FROM pg_roles WHERE rolname = '" + user + "'");
        EXPECT_EQ(roles, std::vector<std::string>{second == IDYES ? "0" : "1"});
    }
}

// The user page shows the entry key a workstation asks for: the entry
// login's password in groups, which the server takes for that login.
TEST_F(HostAdminTest, UsersPageShowsTheEntryKey)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    OnPage(hook, kUsersPage, [&](CDialog* page) { AfxTestHook::Click(page, IDC_US_ENTRYKEY); });
    std::vector<std::string> boxes = Boxes(hook);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string label = "登録キー：";
    size_t at = boxes[0].find(label);
    ASSERT_NE(at, std::string::npos) << boxes[0];
    std::string key = boxes[0].substr(at + label.size());
    // 24 capitals and digits in six groups, none a person could misread.
    EXPECT_EQ(key.size(), 29u) << key;
    EXPECT_EQ(key.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZ23456789-"), std::string::npos) << key;
    std::string password = (LPCTSTR)ParseEntryKey(key.c_str());
    EXPECT_TRUE(CanLogIn(m_database, m_entryName, password)) << key;
}

// What the user dialog refuses, each with its message, the dialog staying open.
TEST_F(HostAdminTest, UserDialogRefusesBadInput)
{
    struct Case {
        const char* name;
        const char* pw;
        const char* confirm;
        const char* message;
    } cases[] = {
        {"", "Pw_1", "Pw_1", "ユーザー名が未入力です。"},
        {"ﾔﾏﾀﾞ", "Pw_1", "Pw_1", "ユーザー名に使用できない文字が含まれています。"},
        {"山田", "Pw_1", "Pw_2", "パスワードの確認を入力してください。"},
        {"山田", "", "", "パスワードが入力されていません。"},
        {"山田", "Pw-1", "Pw-1", "パスワードに使用できない文字が含まれています。"},
        {"山田", "パス", "パス", "パスワードに使用できない文字が含まれています。"},
    };
    for (const auto& c : cases) {
        AfxTestHook hook;
        int result = 0;
        hook.AnswerDialog(IDD_USEREDIT, [&](CDialog* dlg) {
            AfxTestHook::SetText(dlg, IDC_UE_NAME, c.name);
            AfxTestHook::SetText(dlg, IDC_UE_PASSWD, c.pw);
            AfxTestHook::SetText(dlg, IDC_UE_CONFIRM, c.confirm);
            result = AfxTestHook::Click(dlg, IDOK);
            return IDCANCEL;
        });
        USEREDITINFO info;
        CUserEditDlg dlg(info);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.message;
        EXPECT_LT(result, 0) << c.message;
        auto boxes = Boxes(hook);
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0].rfind(c.message, 0), 0u) << boxes[0];
    }
}

// The message output value and the output of the log into a CSV file.
TEST_F(HostAdminTest, LogPageSetsTheValueAndWritesTheLog)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Cdblink().SetLog(m_computer.c_str(), "HostAdmin", "\"写真\"を追加しました。"), 1);
    fs::path csv = m_dir / "out" / "Log.CSV";
    fs::create_directories(csv.parent_path());
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);                     // 0: range
    hook.AnswerMessageBox(IDOK);                     // empty
    hook.AnswerMessageBox(IDOK);                     // .txt refused
    hook.AnswerMessageBox(IDYES);                    // output?
    hook.AnswerMessageBox(IDNO);                     // view it?
    std::string result, countBefore, countAfter;
    bool startOnBefore = false, startOnAfter = true;
    OnPage(hook, kLogPage, [&](CDialog* page) {
        countBefore = AfxTestHook::GetText(page, IDC_LO_COUNT);
        startOnBefore = page->GetDlgItem(IDC_LO_START)->IsWindowEnabled();
        AfxTestHook::SetText(page, IDC_LO_MAX, "1,000");
        AfxTestHook::Click(page, IDC_LO_SET);
        result = AfxTestHook::GetText(page, IDC_LO_RESULT);
        AfxTestHook::SetText(page, IDC_LO_MAX, "0");
        AfxTestHook::Click(page, IDC_LO_SET);
        AfxTestHook::SetText(page, IDC_LO_MAX, "");
        AfxTestHook::Click(page, IDC_LO_SET);
        AfxTestHook::SetText(page, IDC_LO_PATH, (m_dir / "Log.txt").c_str());
        AfxTestHook::Click(page, IDC_LO_START);
        AfxTestHook::SetText(page, IDC_LO_PATH, csv.c_str());
        AfxTestHook::Click(page, IDC_LO_START);
        countAfter = AfxTestHook::GetText(page, IDC_LO_COUNT);
        startOnAfter = page->GetDlgItem(IDC_LO_START)->IsWindowEnabled();
    });
    EXPECT_EQ(countBefore, "1");
    EXPECT_TRUE(startOnBefore);
    EXPECT_EQ(result, "1,000に設定しました。");
    EXPECT_EQ(Psql("SELECT maxlogcnt, logcnt FROM dbpath"), std::vector<std::string>{"1000|0"});
    EXPECT_EQ(Boxes(hook), (std::vector<std::string>{"メッセージ出力値の範囲は 1～65,000です。",
                                                     "メッセージ出力値が入力されていません。", "出力ログファイル名が不正です。",
                                                     "ログファイルを出力します。よろしいですか？",
                                                     "ログを出力しました。\n出力したログファイルを閲覧しますか？"}));
    std::ifstream in(csv, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("\"ユーザー名\",\"コマンド\",\"日時\"\n\"HostAdmin\",\"\"\"写真\"\"を追加しました。\",\"", 0), 0u) << text;
    EXPECT_EQ(countAfter, "0");
    EXPECT_FALSE(startOnAfter);
    EXPECT_EQ(Psql("SELECT count(*) FROM logtable"), std::vector<std::string>{"0"});
}

// ---- backup and restore ---------------------------------------------------------------------

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "ServiceCmd.h"

namespace {

// The agent of the server, started from the program folder for the test.
class RunningAgent {
public:
    RunningAgent()
    {
        const char* bin = Env("SUITE_BIN_DIR");
        std::string program = std::string(bin ? bin : ".") + "/HostAgent";
        m_pid = fork();
        if (m_pid == 0) {
            execl(program.c_str(), program.c_str(), "--interval", "1", (char*)nullptr);
            _exit(127);
        }
    }
    ~RunningAgent()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

const int kBackupPage = 7;
const int kRestorePage = 8;

}  // namespace

// An immediate backup of the database and the data folder, then a restore
// that brings back both after they changed.
TEST_F(HostAdminTest, BackupAndRestoreThroughTheAgent)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    Psql("INSERT INTO usertable (user_id, user_subno, user_name) VALUES ('kept', 1, 'a')");
    std::ofstream(m_data / "photo1.jpg") << "first";
    fs::create_directories(m_dir / "backup");
    RunningAgent agent;
    std::string file = (m_dir / "backup").string() + "/" + m_computer + " バックアップ.bak";

    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES, "バックアップの作成を開始します。");
    hook.AnswerMessageBox(IDOK);
    std::string shownName, result;
    OnPage(hook, kBackupPage, [&](CDialog* page) {
        shownName = AfxTestHook::GetText(page, IDC_BK_NAME);
        AfxTestHook::SetText(page, IDC_BK_FILE, file.c_str());
        AfxTestHook::SetText(page, IDC_BK_DATABK, (m_dir / "backup").c_str());
        AfxTestHook::Click(page, IDC_BK_START);
        result = AfxTestHook::GetText(page, IDC_BK_RESULT);
    });
    EXPECT_EQ(shownName, m_computer + " バックアップ");
    auto boxes = Boxes(hook);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "バックアップは正常に終了しました。");
    EXPECT_NE(result.find("で正常終了しています。"), std::string::npos) << result;
    EXPECT_TRUE(fs::exists(m_dir / "backup" / "BackupPicture" / "_backup.inf"));

    // Changes after the backup, which the restore takes back.
    Psql("DELETE FROM usertable");
    fs::remove(m_data / "photo1.jpg");
    AfxTestHook hook2;
    hook2.AnswerMessageBox(IDYES);
    hook2.AnswerMessageBox(IDYES);
    hook2.AnswerMessageBox(IDOK);
    std::string restoreFile;
    OnPage(hook2, kRestorePage, [&](CDialog* page) {
        restoreFile = AfxTestHook::GetText(page, IDC_RS_FILE);
        AfxTestHook::Click(page, IDC_RS_START);
    });
    EXPECT_EQ(restoreFile, file);
    auto boxes2 = Boxes(hook2);
    ASSERT_EQ(boxes2.size(), 3u);
    EXPECT_EQ(boxes2[2], "バックアップの復元は正常に終了しました。");
    EXPECT_EQ(Psql("SELECT user_id FROM usertable"), std::vector<std::string>{"kept"});
    EXPECT_TRUE(fs::exists(m_data / "photo1.jpg"));
    EXPECT_EQ(Psql("SHOW default_transaction_read_only"), std::vector<std::string>{"off"});
}

// ---- business masters -------------------------------------------------------------------------

namespace {

const int kMastersPage = 1;

void ChooseMaster(CDialog* page, int index)
{
    static_cast<CComboBox*>(page->GetDlgItem(IDC_MS_LIST))->SetCurSel(index);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MS_LIST, CBN_SELCHANGE),
                      (LPARAM)page->GetDlgItem(IDC_MS_LIST)->GetSafeHwnd());
}

std::vector<std::string> Entries(CDialog* page)
{
    std::vector<std::string> out;
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(IDC_MS_LIST));
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        out.push_back((LPCTSTR)text);
    }
    return out;
}

}  // namespace

// Masters listed, one added (only an equal name is refused), filled from
// a CSV file and deleted with its rows.
TEST_F(HostAdminTest, MastersPageAddsReadsAndDeletesMasters)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::path csv = m_dir / "kasen.csv";
    std::ofstream(csv, std::ios::binary) << "ＩＤ,事業区分(レベル0),工事区分(レベル1),工種(レベル2)\r\n1,河川,築堤,盛土\r\n";
    AfxTestHook hook;
    hook.AnswerDialog(IDD_MASTERNAME, [](CDialog* dlg) {
        AfxTestHook::SetText(dlg, IDC_MN_NAME, "国土交通省");
        EXPECT_LT(AfxTestHook::Click(dlg, IDOK), 0);
        AfxTestHook::SetText(dlg, IDC_MN_NAME, "国土");
        return AfxTestHook::Click(dlg, IDOK);
    });
    hook.AnswerMessageBox(IDOK, "既に同名の名称が存在します。");
    hook.AnswerMessageBox(IDYES, "ＣＳＶファイルを読み込み");
    AfxFileAnswer file;
    file.paths = {csv.string()};
    hook.AnswerFileDialog(file);
    hook.AnswerMessageBox(IDOK, "国土マスターの読込みは正常に終了しました。");
    std::vector<std::string> first, second, afterAdd;
    bool deleteOffOnFirst = false;
    hook.AnswerDialog(IDD_PAGETREE, [&](CDialog* dlg) {
        auto* tree = static_cast<CPageTreeDlg*>(dlg);
        tree->SelectPage(kMastersPage);
        CDialog* page = tree->GetPage(kMastersPage);
        first = Entries(page);
        tree->SelectPage(0);
        tree->SelectPage(kMastersPage);
        second = Entries(page);
        deleteOffOnFirst = !page->GetDlgItem(IDC_MS_DELETE)->IsWindowEnabled();
        ChooseMaster(page, 1);
        afterAdd = Entries(page);
        AfxTestHook::Click(page, IDC_MS_READ);
        return IDCANCEL;
    });
    CPageTreeDlg dlg;
    dlg.AddAllPages();
    dlg.DoModal();
    EXPECT_EQ(first, std::vector<std::string>{"国土交通省"});
    EXPECT_EQ(second, (std::vector<std::string>{"国土交通省", "（新規追加）"}));
    EXPECT_TRUE(deleteOffOnFirst);
    EXPECT_EQ(afterAdd, (std::vector<std::string>{"国土交通省", "国土", "（新規追加）"}));
    EXPECT_EQ(Psql("SELECT e.ems_name FROM entmaster e WHERE e.ems_type = (SELECT max(con_recno) FROM regtable)"),
              std::vector<std::string>{u8"河川"});
    EXPECT_EQ(Psql("SELECT count(*) FROM master"), std::vector<std::string>{"2"});

    AfxTestHook hook2;
    hook2.AnswerMessageBox(IDYES);
    hook2.AnswerMessageBox(IDOK);
    std::vector<std::string> afterDelete;
    OnPage(hook2, kMastersPage, [&](CDialog* page) {
        static_cast<CComboBox*>(page->GetDlgItem(IDC_MS_LIST))->SetCurSel(1);
        ChooseMaster(page, 1);
        AfxTestHook::Click(page, IDC_MS_DELETE);
        afterDelete = Entries(page);
    });
    EXPECT_EQ(afterDelete, (std::vector<std::string>{"国土交通省", "（新規追加）"}));
    EXPECT_EQ(Boxes(hook2).back(), "事業マスター「国土」は削除されました。");
    EXPECT_EQ(Psql("SELECT count(*) FROM regtable"), std::vector<std::string>{"1"});
    EXPECT_EQ(Psql("SELECT count(*) FROM entmaster"), std::vector<std::string>{"0"});
    EXPECT_EQ(Psql("SELECT count(*) FROM master"), std::vector<std::string>{"0"});
}

// The shipped tables of the program folder: initialising the masters
// registers the eight names in order and loads every table whole, one
// MASTER row per node of levels 1 to 4 as the file itself counts them.
TEST_F(HostAdminTest, ShippedMastersLoadFromTheProgramFolder)
{
    static const char* const files[] = {"体系DATA.CSV",
                                        "東京都体系データ.CSV",
                                        "日本道路公団体系データ.CSV",
                                        "土地改良事業体系データ.CSV",
                                        "建築体系データ.CSV",
                                        "首都高速道路公団体系データ.CSV",
                                        "港湾工事工種体系データ.CSV",
                                        "平成18年度改訂版体系DATA.CSV"};
    std::vector<std::string> nodes;
    for (const char* name : files) {
        fs::path path = fs::path(Env("SUITE_BIN_DIR") ? Env("SUITE_BIN_DIR") : ".") / dbms::ToUtf8(name);
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::string line;
        std::getline(in, line);
        std::set<std::string> paths;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> fields;
            std::stringstream ss(line);
            for (std::string f; std::getline(ss, f, ',');) fields.push_back(f);
            std::string key = fields.size() > 1 ? fields[1] : "";
            for (size_t level = 2; level < fields.size() && level <= 5 && !fields[level].empty(); ++level)
                paths.insert(key += "\t" + fields[level]);
        }
        nodes.push_back(std::to_string(paths.size()));
    }
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES, "事業マスターを初期化します。");
    hook.AnswerMessageBox(IDOK);
    std::vector<std::string> listed;
    OnPage(hook, kMastersPage, [&](CDialog* page) { AfxTestHook::Click(page, IDC_MS_INIT); });
    EXPECT_EQ(Boxes(hook).back(), "事業マスターの初期化は正常に終了しました。");
    AfxTestHook hook2;
    OnPage(hook2, kMastersPage, [&](CDialog* page) { listed = Entries(page); });
    EXPECT_EQ(listed, (std::vector<std::string>{"国土交通省", "東京都", "日本道路公団", "土地改良事業",
                                                "建築、電気・機械設備", "首都高速道路公団", "国土交通省港湾局",
                                                "国土交通省(平成18年改定版)", "（新規追加）"}));
    EXPECT_EQ(Psql("SELECT count(*) FROM master m JOIN entmaster e ON m.ems_recno = e.ems_recno "
                   "GROUP BY e.ems_type ORDER BY e.ems_type"),
              nodes);
    // A leaf of the ministry's road paving, with its parents.
    EXPECT_EQ(Psql(u8"SELECT p.mst_name FROM master m JOIN master p ON p.mst_recno = m.mst_parent "
                   u8"JOIN entmaster e ON e.ems_recno = m.ems_recno WHERE e.ems_type = (SELECT min(con_recno) FROM "
                   u8"regtable WHERE reg_id = 0) AND "
                   u8"e.ems_name = '道路' AND m.mst_name = '表層'"),
              std::vector<std::string>{u8"アスファルト舗装工"});
}

namespace {

// The leaf paths of a master CSV file (code page 932), without the ID and
// the empty levels after a path's end.
std::vector<std::string> LeafPaths(const fs::path& file)
{
    std::vector<std::string> out;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        std::string path = line.substr(comma + 1);
        while (!path.empty() && path.back() == ',') path.pop_back();
        out.push_back(path);
    }
    return out;
}

}  // namespace

// A master written as a CSV file by the photo library on the server
// database: the file holds every leaf path of the table it was read from,
// in order, and the export is logged.
TEST_F(HostAdminTest, MasterExportWritesTheTableItWasReadFrom)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES, "事業マスターを初期化します。");
    hook.AnswerMessageBox(IDOK);
    OnPage(hook, kMastersPage, [&](CDialog* page) { AfxTestHook::Click(page, IDC_MS_INIT); });
    ASSERT_EQ(Boxes(hook).back(), "事業マスターの初期化は正常に終了しました。");

    fs::path out = m_dir / "export.csv";
    AfxTestHook hook2;
    AfxFileAnswer file;
    file.paths = {out.string()};
    hook2.AnswerFileDialog(file);
    hook2.AnswerMessageBox(IDOK);
    OnPage(hook2, kMastersPage, [&](CDialog* page) {
        ChooseMaster(page, 3);  // 土地改良事業
        AfxTestHook::Click(page, IDC_MS_WRITE);
    });
    ASSERT_FALSE(Boxes(hook2).empty());
    EXPECT_EQ(Boxes(hook2).back(), "事業マスターの出力は正常に終了しました。");
    fs::path shipped = fs::path(Env("SUITE_BIN_DIR") ? Env("SUITE_BIN_DIR") : ".") /
                       dbms::ToUtf8("土地改良事業体系データ.CSV");
    std::vector<std::string> expected = LeafPaths(shipped);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(LeafPaths(out), expected);
    EXPECT_EQ(Psql(u8"SELECT count(*) FROM logtable WHERE command = '土地改良事業マスターをＣＳＶ出力しました'"),
              std::vector<std::string>{"1"});
}

// ---- data folder move -------------------------------------------------------------------------

// The contents go to an empty folder, the share and the recorded data
// folder follow, the old folder stays; unsuitable destinations are refused.
TEST_F(HostAdminTest, DataFolderMovesWithItsShare)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    const int kMovePage = 9;
    std::string share = dbms_testing::UniqueName("NxMove");
    hostadmin::SetServerValue("share", share.c_str());
    ASSERT_EQ(net::AddShare(share, m_data.string()), 0);
    fs::create_directories(m_data / "cons1");
    std::ofstream(m_data / "cons1" / "p1.jpg") << "photo";
    fs::path crowded = m_dir / "Crowded", moved = m_dir / "Moved";
    fs::create_directories(crowded / "a");
    fs::create_directories(crowded / "b");
    fs::create_directories(moved / "only");

    struct Case {
        std::string dest;
        const char* message;
    } refusals[] = {
        {"", "移動先が指定されていません。"},
        {crowded.string() + "/", "指定されたフォルダ内には複数のファイルまたはサブフォルダが存在します。"},
    };
    for (const auto& c : refusals) {
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        OnPage(hook, kMovePage, [&](CDialog* page) {
            AfxTestHook::SetText(page, IDC_MV_DEST, c.dest.c_str());
            AfxTestHook::Click(page, IDC_MV_START);
        });
        ASSERT_EQ(Boxes(hook).size(), 1u) << c.message;
        EXPECT_EQ(Boxes(hook)[0].rfind(c.message, 0), 0u) << c.message;
    }

    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES);
    hook.AnswerMessageBox(IDOK);
    std::string source;
    OnPage(hook, kMovePage, [&](CDialog* page) {
        source = AfxTestHook::GetText(page, IDC_MV_SOURCE);
        AfxTestHook::SetText(page, IDC_MV_DEST, (moved.string() + "/").c_str());
        AfxTestHook::Click(page, IDC_MV_START);
    });
    EXPECT_EQ(source, m_data.string());
    EXPECT_EQ(Boxes(hook), (std::vector<std::string>{"データフォルダの移動を開始します。よろしいですか？",
                                                     "正常に写真データの変更が終了しました。"}));
    EXPECT_TRUE(fs::exists(moved / "cons1" / "p1.jpg"));
    EXPECT_TRUE(fs::exists(m_data / "cons1" / "p1.jpg"));
    EXPECT_EQ(net::ShareFolder(share), moved.string());
    CString picpath;
    ASSERT_TRUE(hostadmin::GetServerValue("picpath", picpath));
    EXPECT_EQ(picpath, (moved.string() + "/").c_str());

    // In a sheet the page's start is the sheet's "転送開始": it copies, moves
    // the share and keeps the sheet open with the source field unchanged.
    fs::path copied = m_dir / "Copied";
    AfxTestHook sheetHook;
    sheetHook.AnswerMessageBox(IDYES);
    sheetHook.AnswerMessageBox(IDOK);
    std::string okText, cancelText, sourceAfter;
    int okResult = 0;
    bool okShown = false;
    sheetHook.AnswerPropertySheet([&](CWnd* w) {
        auto* sheet = static_cast<CPropertySheet*>(w);
        CPropertyPage* page = sheet->GetPage(0);
        okText = AfxTestHook::GetText(sheet, IDOK);
        cancelText = AfxTestHook::GetText(sheet, IDCANCEL);
        okShown = sheet->GetDlgItem(IDOK)->IsWindowVisible();
        AfxTestHook::SetText(page, IDC_MV_DEST, (copied.string() + "/").c_str());
        okResult = AfxTestHook::Click(sheet, IDOK);
        sourceAfter = AfxTestHook::GetText(page, IDC_MV_SOURCE);
        return IDCANCEL;
    });
    CMoveDBPage movePage;
    CPropertySheet sheet("データフォルダの変更");
    sheet.AddPage(&movePage);
    sheet.DoModal();
    EXPECT_EQ(okText, "転送開始");
    EXPECT_TRUE(okShown);
    EXPECT_EQ(cancelText, "閉じる");
    EXPECT_EQ(okResult, -1) << "the sheet stays open";
    EXPECT_EQ(Boxes(sheetHook), (std::vector<std::string>{"データフォルダの移動を開始します。よろしいですか？",
                                                          "正常に写真データのコピーが終了しました。"}));
    EXPECT_EQ(sourceAfter, moved.string() + "/");
    EXPECT_TRUE(fs::exists(copied / "cons1" / "p1.jpg"));
    EXPECT_EQ(net::ShareFolder(share), copied.string());
    ASSERT_TRUE(hostadmin::GetServerValue("picpath", picpath));
    EXPECT_EQ(picpath, (copied.string() + "/").c_str());
    net::DelShare(share);
}

// A destination that is the source, or lies inside it however it is
// written (a link, a ".." step, other letter case), is refused before
// anything is copied: the copy would take in its own output without end.
TEST_F(HostAdminTest, DataFolderMoveRefusesADestinationInsideTheSource)
{
    const int kMovePage = 9;
    hostadmin::SetServerValue("picpath", (m_data.string() + "/").c_str());
    std::ofstream(m_data / "p1.jpg") << "photo";
    fs::create_symlink(m_data, m_dir / "link");
    fs::create_directories(m_dir / "Other");
    std::string inside[] = {
        m_data.string() + "/",
        m_data.string(),
        (m_data / "new").string() + "/",
        (m_data / "documents").string() + "/",
        (m_dir / "link" / "new").string() + "/",
        (m_dir / "Other" / ".." / "Picture" / "new").string() + "/",
        (m_dir / "PICTURE" / "new").string() + "/",
    };
    for (const auto& dest : inside) {
        SCOPED_TRACE(dest);
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        hook.AnswerMessageBox(IDNO);
        OnPage(hook, kMovePage, [&](CDialog* page) {
            AfxTestHook::SetText(page, IDC_MV_DEST, dest.c_str());
            AfxTestHook::Click(page, IDC_MV_START);
        });
        ASSERT_EQ(Boxes(hook).size(), 1u);
        EXPECT_EQ(Boxes(hook)[0].rfind("移動先に移動元のフォルダまたはその中のフォルダを指定する事はできません。", 0), 0u);
        EXPECT_FALSE(fs::exists(m_data / "new"));
        EXPECT_FALSE(fs::exists(m_data / "documents" / "p1.jpg"));
    }
    // A destination on a removable disk is refused before anything else.
    fs::create_directories(m_dir / "usb");
    setenv("NX_DRIVES", ("auto=0;R=" + (m_dir / "usb").string() + ";R.type=removable").c_str(), 1);
    win::ReloadDriveTable();
    AfxTestHook usb;
    usb.AnswerMessageBox(IDOK);
    OnPage(usb, kMovePage, [&](CDialog* page) {
        AfxTestHook::SetText(page, IDC_MV_DEST, (m_dir / "usb" / "new").c_str());
        AfxTestHook::Click(page, IDC_MV_START);
    });
    unsetenv("NX_DRIVES");
    win::ReloadDriveTable();
    EXPECT_EQ(Boxes(usb), std::vector<std::string>{"データフォルダを固定ディスク以外に指定する事はできません。"});
    EXPECT_FALSE(fs::exists(m_dir / "usb" / "new"));

    // The copy itself refuses too, whoever calls it.
    std::string error;
    EXPECT_FALSE(CopyFolder(m_data.string(), (m_dir / "link" / "deep").string(), &error));
    EXPECT_FALSE(fs::exists(m_data / "deep"));
    EXPECT_FALSE(error.empty());
}

// Moving the share: a share that cannot be removed keeps everything where
// it was; one that cannot be made on the new folder still records the new
// folder, which holds the data now, and says so to the caller.
TEST_F(HostAdminTest, DataFolderShareMoveRecordsTheFolderItMoved)
{
    std::string share = dbms_testing::UniqueName("NxMv");
    fs::path there = m_dir / "There";
    fs::create_directories(there);
    struct Case {
        const char* what;
        bool shareValue, shareExists;
        fs::path dest;
        int result, shared;
        bool recorded;
        const char* message;  // the creation's, when it failed
    } cases[] = {
        {"no share name stored", false, false, there, 0, 0, false, nullptr},
        {"share missing, so not removed", true, false, there, 0, 0, false, nullptr},
        {"share not made on a missing folder", true, true, m_dir / "Missing", 1, 0, true, "デバイスかディレクトリが存在しません"},
        {"share moved", true, true, there, 1, 1, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        hostadmin::SetServerValue("picpath", (m_data.string() + "/").c_str());
        hostadmin::SetServerValue("share", c.shareValue ? share.c_str() : "");
        net::DelShare(share);
        if (c.shareExists) {
            ASSERT_EQ(net::AddShare(share, m_data.string()), 0);
        }
        int shared = -1;
        EXPECT_EQ(CMoveDBPage::MoveShare((c.dest.string() + "/").c_str(), &shared), c.result);
        EXPECT_EQ(shared, c.shared);
        CString picpath;
        ASSERT_TRUE(hostadmin::GetServerValue("picpath", picpath));
        EXPECT_EQ(std::string(picpath), (c.recorded ? c.dest : m_data).string() + "/");
        EXPECT_EQ(net::ShareFolder(share), c.shared ? c.dest.string() : std::string());
        EXPECT_EQ(Boxes(hook), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        net::DelShare(share);
    }
}

// ---- schedule ----------------------------------------------------------------------------------

namespace {

void SetPicker(CDialog* dlg, UINT id, int y, int mo, int d, int h, int mi, int s)
{
    SYSTEMTIME st;
    memset(&st, 0, sizeof st);
    st.wYear = (WORD)y;
    st.wMonth = (WORD)mo;
    st.wDay = (WORD)d;
    st.wHour = (WORD)h;
    st.wMinute = (WORD)mi;
    st.wSecond = (WORD)s;
    static_cast<CDateTimeCtrl*>(dlg->GetDlgItem(id))->SetTime(&st);
}

// The agent's clock for a test: agents started while it lives read the time
// in its file as now.
class AgentClock {
public:
    explicit AgentClock(fs::path file) : m_file(std::move(file)) { setenv("NX_AGENT_CLOCK", m_file.c_str(), 1); }
    ~AgentClock() { unsetenv("NX_AGENT_CLOCK"); }
    // Written whole and then renamed: a pass never reads half a time.
    void Set(time_t t)
    {
        fs::path next = m_file.string() + ".new";
        std::ofstream(next) << (long long)t << "\n";
        fs::rename(next, m_file);
    }

private:
    fs::path m_file;
};


}  // namespace

// A recurring schedule set in its dialog reads back as its text; a
// one-time schedule set in its dialog runs the backup through the agent the
// page starts, at its moment and not before (the agent runs on a set clock).
TEST_F(HostAdminTest, BackupRunsOnASchedule)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    std::ofstream(m_data / "photo1.jpg") << "first";
    fs::create_directories(m_dir / "backup");
    std::string file = (m_dir / "backup" / "sched.bak").string();
    // An hour ahead, whole seconds: only the agent's clock brings the moment.
    time_t at = time(nullptr) + 3600;
    struct tm tm;
    localtime_r(&at, &tm);
    AgentClock clock(m_dir / "clock");
    clock.Set(at - 1);

    AfxTestHook hook;
    std::string weeklyText;
    hook.AnswerDialog(IDD_SCHEDULE, [&](CDialog* dlg) {
        AfxTestHook::Click(dlg, IDC_SC_RECURRING);
        AfxTestHook::Click(dlg, IDC_SC_CHANGE);
        weeklyText = AfxTestHook::GetText(dlg, IDC_SC_TEXT);
        return IDCANCEL;
    });
    hook.AnswerDialog(IDD_JOBSCHEDULE, [](CDialog* dlg) {
        AfxTestHook::Click(dlg, IDC_JS_WEEKLY);
        dlg->CheckDlgButton(IDC_JS_SUN, BST_UNCHECKED);
        EXPECT_LT(AfxTestHook::Click(dlg, IDOK), 0);   // no weekday: stays open
        dlg->CheckDlgButton(IDC_JS_MON, BST_CHECKED);
        dlg->CheckDlgButton(IDC_JS_FRI, BST_CHECKED);
        AfxTestHook::SetText(dlg, IDC_JS_EVERY, "2");
        AfxTestHook::Click(dlg, IDC_JS_ONCEADAY);
        SetPicker(dlg, IDC_JS_ONCETIME, 2024, 1, 1, 13, 5, 0);
        return AfxTestHook::Click(dlg, IDOK);
    });
    hook.AnswerDialog(IDD_SCHEDULE, [&](CDialog* dlg) {
        AfxTestHook::Click(dlg, IDC_SC_ONCE);
        SetPicker(dlg, IDC_SC_DATE, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, 0, 0);
        SetPicker(dlg, IDC_SC_TIME, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        return AfxTestHook::Click(dlg, IDOK);
    });
    std::string status;
    OnPage(hook, kBackupPage, [&](CDialog* page) {
        AfxTestHook::SetText(page, IDC_BK_FILE, file.c_str());
        AfxTestHook::SetText(page, IDC_BK_DATABK, (m_dir / "backup").c_str());
        AfxTestHook::Click(page, IDC_BK_EDIT);
        AfxTestHook::Click(page, IDC_BK_EDIT);
        status = AfxTestHook::GetText(page, IDC_BK_STATUS);
    });
    EXPECT_EQ(weeklyText, "2週ごと(月曜日,金曜日) 午後 01:05:00");
    EXPECT_EQ(Boxes(hook), (std::vector<std::string>{"予定の曜日を１つ以上選択してください。",
                                                     "バックアップのスケジュールを開始しました。"}));
    EXPECT_EQ(status, "開始中");
    CServiceCmd service({CServiceCmd::Agent()});
    ASSERT_EQ(service.Query(), CServiceCmd::Running) << "the page did not start the agent";

    // The agent's passes a second before the moment run nothing...
    ServerLogin sa{"postgres", Env("SUITE_PG_USER"), Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : ""};
    std::string agentLog = CServiceCmd::AgentPidFile() + ".log";
    EXPECT_TRUE(WaitForLine(agentLog, "pass at " + std::to_string(at - 1) + ": 0 runs"));
    JobLogRow row;
    ASSERT_TRUE(ReadJobLog(sa, "BackUp", row));
    EXPECT_NE(row.result, "成功");
    EXPECT_FALSE(fs::exists(file));
    // ...and the pass at the moment runs the backup (woken as a started job
    // wakes it, instead of at the end of its second).
    clock.Set(at);
    WakeAgent();
    EXPECT_TRUE(WaitForLine(agentLog, "pass at " + std::to_string(at) + ": 1 runs"));
    ASSERT_TRUE(ReadJobLog(sa, "BackUp", row));
    EXPECT_EQ(row.result, "成功");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(m_dir / "backup" / "BackupPicture" / "photo1.jpg"));
    service.RunCommand("-stop");
}

// Starting a stopped schedule makes the job again, with its schedule, only
// when the backup file it was made for is no longer the page's.
TEST_F(HostAdminTest, StartingAScheduleRenewsAJobMadeForAnotherFile)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(m_dir / "backup");
    std::string first = (m_dir / "backup" / "first.bak").string(), second = (m_dir / "backup" / "second.bak").string();
    AfxTestHook hook;
    hook.AnswerDialog(IDD_SCHEDULE, [&](CDialog* dlg) {
        AfxTestHook::Click(dlg, IDC_SC_ONCE);
        SetPicker(dlg, IDC_SC_DATE, 2099, 1, 1, 0, 0, 0);
        SetPicker(dlg, IDC_SC_TIME, 2099, 1, 1, 10, 0, 0);
        return AfxTestHook::Click(dlg, IDOK);
    });
    for (int i = 0; i < 3; ++i) hook.AnswerMessageBox(IDOK);
    auto agent = [&](const std::string& sql) { return PsqlOn(m_agentDb, sql); };
    const std::string job = "job = 'Server BackUp Job'";
    std::vector<std::string> keptMarker, renewedDump, renewedSchedule;
    std::string status;
    bool blueRunning = false, fileLocked = false, redStopped = false, fileFree = false;
    OnPage(hook, kBackupPage, [&](CDialog* page) {
        AfxTestHook::SetText(page, IDC_BK_FILE, first.c_str());
        AfxTestHook::SetText(page, IDC_BK_DATABK, (m_dir / "backup").c_str());
        AfxTestHook::Click(page, IDC_BK_EDIT);
        agent("UPDATE jobs SET picture_backup = 'marker' WHERE name = 'Server BackUp Job'");
        AfxTestHook::Click(page, IDC_BK_STARTSTOP);  // stop
        AfxTestHook::Click(page, IDC_BK_STARTSTOP);  // start: the same file
        keptMarker = agent("SELECT picture_backup FROM jobs WHERE name = 'Server BackUp Job'");
        AfxTestHook::Click(page, IDC_BK_STARTSTOP);  // stop
        AfxTestHook::SetText(page, IDC_BK_FILE, second.c_str());
        AfxTestHook::Click(page, IDC_BK_STARTSTOP);  // start: another file
        renewedDump = agent("SELECT dump_file, enabled FROM jobs WHERE name = 'Server BackUp Job'");
        renewedSchedule = agent("SELECT active_start_date, active_start_time FROM schedules WHERE " + job);
        status = AfxTestHook::GetText(page, IDC_BK_STATUS);
        // Running: the status in blue and the places kept; stopped: red, free.
        blueRunning = Paints(page, IDC_BK_STATUS, qRgb(0, 0, 255));
        fileLocked = !page->GetDlgItem(IDC_BK_FILE)->IsWindowEnabled();
        AfxTestHook::Click(page, IDC_BK_STARTSTOP);
        redStopped = Paints(page, IDC_BK_STATUS, qRgb(255, 0, 0)) && !Paints(page, IDC_BK_STATUS, qRgb(0, 0, 255));
        fileFree = page->GetDlgItem(IDC_BK_FILE)->IsWindowEnabled();
    });
    EXPECT_TRUE(blueRunning);
    EXPECT_TRUE(fileLocked);
    EXPECT_TRUE(redStopped);
    EXPECT_TRUE(fileFree);
    EXPECT_EQ(keptMarker, std::vector<std::string>{"marker"});
    EXPECT_EQ(renewedDump, std::vector<std::string>{second + "|1"});
    EXPECT_EQ(renewedSchedule, std::vector<std::string>{"20990101|100000"});
    EXPECT_EQ(agent("SELECT command FROM jobsteps WHERE " + job + " AND step_id = 3"),
              std::vector<std::string>{"BACKUP DATABASE [" + m_database + "] TO DISK ='" + second +
                                       "' WITH FORMAT, NAME = 'Server BackUp Job'"});
    EXPECT_EQ(Boxes(hook), std::vector<std::string>(3, "バックアップのスケジュールを開始しました。"));
    EXPECT_EQ(status, "開始中");
    CServiceCmd({CServiceCmd::Agent()}).RunCommand("-stop");
}

// ---- conversion --------------------------------------------------------------------------------

namespace {

// A session of that login on the temporary database that stays half a
// second (more than two tries of the drop) after the login's other session
// there has gone, as the server process of a closed connection that is slow
// to end on a busy machine. It waits for the database to be there.
pid_t LingerOnTemporaryDatabase(const std::string& user, const std::string& password)
{
    // Holds the database until the conversion's own session of this login
    // has ended, and a minute at most. When that session came and went before
    // this one connected there is nothing to wait for: without a sight of it
    // in 20 s this one goes, well within the minute the drop waits for a
    // free database.
    const char* sql =
        "DO $$ DECLARE seen boolean := false; BEGIN FOR i IN 1..1200 LOOP PERFORM pg_stat_clear_snapshot(); "
        "IF EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = current_database() AND usename = current_user "
        "AND pid <> pg_backend_pid()) THEN seen := true; ELSIF seen THEN PERFORM pg_sleep(0.5); RETURN; "
        "ELSIF i > 400 THEN RETURN; END IF; PERFORM pg_sleep(0.05); END LOOP; END $$";
    // Tries again while the database is not there yet; a session cut off by
    // the conversion's drop has done its part. Two minutes at most.
    const char* script = "n=0; while [ $n -lt 2400 ]; do "
                         "err=$(psql -X -q -w -h \"$1\" -p \"$2\" -U \"$3\" -d CNVTEMPDB -c \"$4\" 2>&1 >/dev/null); "
                         "[ $? -eq 2 ] && printf '%s' \"$err\" | grep -q 'does not exist' || exit 0; "
                         "n=$((n+1)); sleep 0.05; done; exit 1";
    pid_t pid = fork();
    if (pid == 0) {
        setenv("PGPASSWORD", password.c_str(), 1);
        execl("/bin/sh", "sh", "-c", script, "sh", Env("SUITE_PG_HOST"), Env("SUITE_PG_PORT"), user.c_str(), sql,
              (char*)nullptr);
        _exit(127);
    }
    return pid;
}

}  // namespace

// A dump of the older version's database is restored as the temporary
// database, converted into the new photo database and dropped again; a
// file that is no such dump changes nothing.
TEST_F(HostAdminTest, OlderDatabaseDumpConverts)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    const int kConvertPage = 11;
    // The temporary database has a fixed name: conversions wait for each other.
    dbms::Connection lock;
    lock.Open(dbms_testing::PgConnect(Env("SUITE_PG_DB") ? Env("SUITE_PG_DB") : "postgres"));
    dbms::Stmt(lock.Handle()).Exec("SELECT pg_advisory_lock(7105115)");

    std::string oldDb = dbms_testing::UniqueName("nxolddb");
    PsqlOn("postgres", "CREATE DATABASE \"" + oldDb + "\" ENCODING 'UTF8' TEMPLATE template0 STRATEGY FILE_COPY");
    PsqlOn(oldDb, u8"CREATE TABLE enterprise (ent_recno integer, ems_recno integer, ent_name varchar(128));"
                  u8"CREATE TABLE construction (con_recno integer, ent_recno integer, \"工事名称\" varchar(128), "
                  u8"con_user integer, \"工事箇所\" varchar(128));"
                  u8"CREATE TABLE cabinet (cab_recno integer, cab_parent integer, con_recno integer, cab_name varchar(128), "
                  u8"cab_sort integer);"
                  u8"CREATE TABLE draft (dra_recno integer, con_recno integer, dcb_recno integer, dra_sort integer, "
                  u8"dra_name varchar(128), dra_savepath varchar(255), dra_label varchar(64), dra_media varchar(64));"
                  u8"CREATE TABLE picture (pic_recno integer, cab_recno integer, pic_sort integer, con_recno integer, "
                  u8"pic_savepath varchar(255), pic_label varchar(64), pic_media varchar(64), \"写真guid\" varchar(127), "
                  u8"\"写真ファイル名\" varchar(255), \"参考図１\" varchar(128), \"参考図２\" varchar(128), \"参考図３\" "
                  u8"varchar(128), \"付加情報予備\" varchar(254));"
                  u8"CREATE TABLE album (alb_recno integer, con_recno integer, alb_name varchar(128), alb_filename "
                  u8"varchar(255));"
                  u8"CREATE TABLE entmaster (ems_recno integer, ems_type integer, ems_name varchar(128));"
                  u8"CREATE TABLE master (mst_recno integer, ems_recno integer, mst_name varchar(128));"
                  u8"CREATE TABLE regtable (reg_id integer, con_recno integer, reg_data varchar(255));"
                  u8"INSERT INTO enterprise VALUES (3, 0, '旧事業');"
                  u8"INSERT INTO construction VALUES (21, 3, '旧工事', 35, '旧箇所');"
                  u8"INSERT INTO cabinet VALUES (40, 0, 21, '旧工事', 0), (41, 40, 21, '箱', 1);");
    fs::path old = m_dir / "old";
    fs::create_directories(old / "Picture" / "picfld0000");
    std::string bindir = Env("SUITE_PG_BINDIR") ? Env("SUITE_PG_BINDIR") : ServerToolDir();
    auto dumped = dbms_testing::RunProgram({bindir + "/pg_dump", "-Fc", "-h", Env("SUITE_PG_HOST"), "-p", Env("SUITE_PG_PORT"),
                                            "-U", Env("SUITE_PG_USER"), "-f", (old / "OLDSERVER.bak").string(), oldDb},
                                           {std::string("PGPASSWORD=") + (Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : "")});
    PsqlOn("postgres", "DROP DATABASE IF EXISTS \"" + oldDb + "\"");
    ASSERT_TRUE(fs::exists(old / "OLDSERVER.bak"));
    std::ofstream(old / "NOTADUMP.bak") << "not a dump";

    struct Case {
        fs::path file;
        const char* last;
        const char* usersAfter;   // the row written before stays only when nothing changed
    } cases[] = {
        {old / "NOTADUMP.bak", "旧バージョンのDBデータの取り込みに失敗しました。処理を中止しました。", "1"},
        {old / "OLDSERVER.bak", "コンバートが終了しました。", "0"},
    };
    for (const auto& c : cases) {
        Psql("INSERT INTO usertable (user_id, user_subno) VALUES ('before', 1) ON CONFLICT DO NOTHING");
        // The conversion reads the older data as the administrator; a
        // session of that login still ending must not keep the database.
        pid_t linger = c.file == old / "OLDSERVER.bak" ? LingerOnTemporaryDatabase(m_adminName, "Adm_pw1") : -1;
        AfxTestHook hook;
        hook.AnswerMessageBox(IDYES);   // copy the photos
        hook.AnswerMessageBox(IDYES);   // start
        hook.AnswerMessageBox(IDOK);
        OnPage(hook, kConvertPage, [&](CDialog* page) {
            AfxTestHook::SetText(page, IDC_CV_FILE, c.file.c_str());
            AfxTestHook::SetText(page, IDC_CV_PHOTOS, (old / "Picture").c_str());
            AfxTestHook::Click(page, IDC_CV_START);
        });
        if (linger > 0) {
            int status = -1;
            waitpid(linger, &status, 0);
            EXPECT_EQ(status, 0) << "the administrator's session on the temporary database did not run";
        }
        auto boxes = Boxes(hook);
        ASSERT_FALSE(boxes.empty()) << c.last;
        EXPECT_EQ(boxes.back().rfind(c.last, 0), 0u) << dbms::ToUtf8(boxes.back());
        EXPECT_EQ(PsqlOn("postgres", "SELECT count(*) FROM pg_database WHERE datname = 'CNVTEMPDB'"),
                  std::vector<std::string>{"0"});
        EXPECT_EQ(Psql("SELECT count(*) FROM usertable"), std::vector<std::string>{c.usersAfter});
    }
    EXPECT_EQ(Psql(u8"SELECT con_recno, \"工事名称\" FROM construction"), std::vector<std::string>{u8"21|旧工事"});
    EXPECT_EQ(Psql("SELECT count(*) FROM dbpath"), std::vector<std::string>{"1"});
    dbms::Stmt(lock.Handle()).Exec("SELECT pg_advisory_unlock(7105115)");
}

// ---- server data and initialisation ----------------------------------------------------------

// The initialisation does what its questions say: the database made anew
// with the stored settings, the data folder emptied, the progress at its end.
TEST_F(HostAdminTest, InitialisationEmptiesTheDataFolderItAnnounces)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    Psql("INSERT INTO dbpath (path) VALUES ('stale')");
    std::ofstream(m_data / "documents" / "memo.txt") << "x";
    AfxTestHook hook;
    for (int i = 0; i < 3; ++i) hook.AnswerMessageBox(IDYES);
    hook.AnswerMessageBox(IDOK);
    int position = -1;
    OnPage(hook, 4, [&](CDialog* page) {
        AfxTestHook::Click(page, IDC_DI_INIT);
        position = ((CProgressCtrl*)page->GetDlgItem(IDC_DI_PROGRESS))->GetPos();
    });
    std::vector<std::string> boxes = Boxes(hook);
    ASSERT_EQ(boxes.size(), 4u) << (boxes.empty() ? std::string() : boxes.back());
    EXPECT_EQ(boxes[0].rfind("以下の設定でデータベースの初期化を行います。", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[3], "データベースの初期化は正常に終了しました。");
    EXPECT_EQ(position, 100);
    EXPECT_TRUE(fs::exists(m_data));
    EXPECT_TRUE(fs::is_empty(m_data));
    EXPECT_EQ(Psql("SELECT count(*) FROM dbpath"), std::vector<std::string>{"1"});
}

// The server data page shows the stored share without its marks and
// repairs a missing share; the read-only reset takes the signals back.
TEST_F(HostAdminTest, ServerDataRepairAndReadOnlyReset)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string share = dbms_testing::UniqueName("NxData");
    hostadmin::SetServerValue("share", ("$" + share + "$").c_str());
    hostadmin::SetServerValue("NetShareFlg", "on");
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    std::string shown, visible, freeText;
    OnPage(hook, 0, [&](CDialog* page) {
        shown = AfxTestHook::GetText(page, IDC_SD_SHARE);
        visible = AfxTestHook::GetText(page, IDC_SD_VISIBLE);
        freeText = AfxTestHook::GetText(page, IDC_SD_PICFREE);
        AfxTestHook::Click(page, IDC_SD_REPAIR);
    });
    EXPECT_EQ(shown, share);
    EXPECT_EQ(visible, "他のネットワークコンピュータ上では共有名が見えません。");
    EXPECT_EQ(freeText.rfind("ディスク利用可能容量:", 0), 0u) << freeText;
    EXPECT_EQ(Boxes(hook), std::vector<std::string>{"共有フォルダの設定を修復しました。"});
    EXPECT_EQ(net::ShareFolder("$" + share + "$"), m_data.string());
    net::DelShare("$" + share + "$");

    ServerLogin sa{"postgres", Env("SUITE_PG_USER"), Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : ""};
    CServerBackup backup(sa, m_computer.c_str());
    ASSERT_TRUE(backup.SetReadOnly(true));
    ASSERT_TRUE(SetDenyOption({m_database, sa.user, sa.password}, true));
    AfxTestHook hook2;
    hook2.AnswerMessageBox(IDYES);
    hook2.AnswerMessageBox(IDOK);
    OnPage(hook2, 4, [&](CDialog* page) { AfxTestHook::Click(page, IDC_DI_RESET); });
    EXPECT_EQ(Boxes(hook2).back(), "データベースの属性を正常に解除できました。");
    EXPECT_EQ(Psql("SHOW default_transaction_read_only"), std::vector<std::string>{"off"});
    EXPECT_EQ(Psql("SELECT coalesce((SELECT value FROM nx_state WHERE name = 'maintenance'), 'off')"),
              std::vector<std::string>{"off"});
}

// In a sheet the backup and the restore start from the sheet's OK after a
// question; the sheet stays open whatever the answer.
TEST_F(HostAdminTest, BackupAndRestoreFromTheSheetAskAndKeepTheSheet)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    CBackupDBPage backup;
    CRestoreDBPage restore;
    const struct {
        CPropertyPage* page;
        const char* question;
    } cases[] = {
        {&backup, "バックアップの作成を開始します。よろしいですか？"},
        {&restore, "バックアップの復元を開始します。よろしいですか？"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        AfxTestHook hook;
        hook.AnswerMessageBox(IDNO);
        int okResult = 0;
        hook.AnswerPropertySheet([&](CWnd* w) {
            okResult = AfxTestHook::Click(w, IDOK);
            return IDCANCEL;
        });
        CPropertySheet sheet("サーバーユーティリティ");
        sheet.AddPage(c.page);
        sheet.DoModal();
        EXPECT_EQ(okResult, -1);
        EXPECT_EQ(Boxes(hook), std::vector<std::string>{c.question});
    }
}

// The optimisation reports its end; without a connection to the server it
// says nothing.
TEST_F(HostAdminTest, OptimisationReportsOnlyWhatRan)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    const int kOptimisePage = 3;
    for (bool reachable : {true, false}) {
        SCOPED_TRACE(reachable);
        if (!reachable) {
            // The same settings with a port where no server listens.
            std::ifstream in(m_dir / "hostadmin.ini");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), line, out;
            std::istringstream lines(text);
            while (std::getline(lines, line)) out += (line.rfind("port=", 0) == 0 ? std::string("port=1") : line) + "\n";
            std::ofstream(m_dir / "hostadmin.ini") << out;
        }
        AfxTestHook hook;
        hook.AnswerMessageBox(IDYES);
        hook.AnswerMessageBox(IDOK);
        OnPage(hook, kOptimisePage, [&](CDialog* page) { AfxTestHook::Click(page, IDC_DR_START); });
        std::vector<std::string> expected{"データベースの最適化を行います。よろしいですか？"};
        if (reachable) expected.push_back("データベースの最適化は正常に終了しました。");
        EXPECT_EQ(Boxes(hook), expected);
    }
}

// A one-time schedule whose moment has passed goes with its job when the
// page is shown; a later one stays.
TEST_F(HostAdminTest, PassedOneTimeScheduleIsRemoved)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    ServerLogin sa{"postgres", Env("SUITE_PG_USER"), Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : ""};
    ASSERT_TRUE(EnsureAgentDatabase(sa));
    for (int hoursAhead : {-2, 2}) {
        CSqlJob job(sa, CSqlJob::BackupJobName());
        if (job.Exists()) job.Delete();
        CSqlJob fresh(sa, CSqlJob::BackupJobName());
        ASSERT_EQ(fresh.CreateBackupJob({m_database, (m_dir / "x.bak").string(), m_data.string(), m_dir.string()}), 1);
        fresh.SetEnabled(1);
        time_t at = time(nullptr) + hoursAhead * 3600;
        struct tm tm;
        localtime_r(&at, &tm);
        CJobSchedule schedule;
        schedule.freq_type = 1;
        schedule.active_start_date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
        schedule.active_start_time = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
        ASSERT_EQ(fresh.SaveSchedule(schedule), 1);
        AfxTestHook hook;
        std::string status;
        OnPage(hook, kBackupPage, [&](CDialog* page) { status = AfxTestHook::GetText(page, IDC_BK_STATUS); });
        EXPECT_EQ(status, hoursAhead < 0 ? "ｽｹｼﾞｭｰﾙなし" : "開始中") << hoursAhead;
        EXPECT_EQ(CSqlJob(sa, CSqlJob::BackupJobName()).Exists(), hoursAhead < 0 ? 0 : 1) << hoursAhead;
    }
}
