// The pages of the server utility besides the users page.
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <netdb.h>

#include <PathFunc.h>
#include <XRegKey.h>

#include <shell/shell.h>

#include "Agent.h"
#include "ApiMaint.h"
#include "HostAdminRes.h"
#include "HostAdminUI.h"
#include "LogOutput.h"
#include "ServerBackup.h"
#include "ServerCreate.h"
#include "dbms/odbc.h"
#include "StartChecks.h"
#include "dblink.h"
#include "net/net.h"
#include "win/pathmap.h"

using namespace hostadmin;

namespace {

// Opens the caller's link with the given login and hands back the same object, or null on failure,
// so the call can stand in a condition. The link stays the caller's, and what is read from it must
// be read while it lives.
Cdblink* OpenAs(Cdblink& link, const ServerLogin& login)
{
    return link.OpenConnect(ServerConnect(login.database.c_str(), login.user.c_str(), login.password.c_str())) == 0
               ? &link
               : nullptr;
}

// Keeps the final separator, so a file name can be appended directly: "/srv/db/main.dat" gives
// "/srv/db/". A path that ends in a separator comes back whole, and one without any gives an empty
// string. ReverseFind returns -1 for a missing kind, so the larger result is the last separator of
// either kind.
CString FolderOf(const CString& path)
{
    int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash >= 0 ? path.Left(slash + 1) : CString();
}

}  // namespace

// ---- server data -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMGRCaption, CPropertyPage)
    ON_BN_CLICKED(IDC_SD_REPAIR, OnRepair)
END_MESSAGE_MAP()

void CMGRCaption::Refresh()
{
    // Each value below is fetched on its own, so one that is missing does not keep the others from
    // being shown.
    Logins logins;
    LoadLogins(logins);
    SetDlgItemText(IDC_SD_SERVER, logins.computer);
    std::string address;
    SetDlgItemText(IDC_SD_ADDRESS, net::ResolveHost((LPCTSTR)logins.computer, address) ? address.c_str() : "");

    // Stays empty, and blanks the field, when the connection or the query fails.
    CString size;
    Cdblink link;
    if (OpenAs(link, logins.admin) &&
        link.SelectSQL("SELECT pg_size_pretty(pg_database_size(current_database()))") == 0 && link.NextRec() == 0)
        size = link.GetValue(1);
    SetDlgItemText(IDC_SD_SIZE, size);

    CString value;
    if (GetServerValue("share", value)) {
        // The dollar sign that marks a hidden share is left out of the display only; RepairShare
        // works with the stored name.
        value.Remove('$');
        SetDlgItemText(IDC_SD_SHARE, value);
    }
    if (GetServerValue("NetShareFlg", value))
        SetDlgItemText(IDC_SD_VISIBLE, value.CompareNoCase("ON") == 0
                                           ? "他のネットワークコンピュータ上では共有名が見えません。"
                                           : "他のネットワークコンピュータ上で共有名は参照できます。");
    // The stored value is treated as the path of a file, so the free space is asked for its
    // folder. The photo path below is a folder already and is passed as it is.
    if (GetServerValue("dbpath", value)) {
        SetDlgItemText(IDC_SD_DBPATH, value);
        SetDlgItemText(IDC_SD_DBFREE, FreeSpaceText(FolderOf(value)));
    }
    if (GetServerValue("picpath", value)) {
        SetDlgItemText(IDC_SD_PICPATH, value);
        SetDlgItemText(IDC_SD_PICFREE, FreeSpaceText(value));
    }
}

// Returns 1 when the share was made, -1 when making it failed, and 0 when the share name or the
// folder is not stored. The last case ends before anything is changed and without a message.
int CMGRCaption::RepairShare()
{
    CString share, picpath;
    if (!GetServerValue("share", share) || !GetServerValue("picpath", picpath)) return 0;
    std::string name = (LPCTSTR)share;
    // An existing share of that name is replaced, so that its folder is
    // the stored one.
    if (!net::ShareFolder(name).empty()) net::DelShare(name);
    if (CreateDataShare(share, picpath, FALSE) != 1) {
        // Said as a failure: a share that was not made is no repair.
        AfxMessageBox("共有フォルダの設定を修復できませんでした。", MB_OK | MB_ICONERROR);
        return -1;
    }
    AfxMessageBox("共有フォルダの設定を修復しました。", MB_OK | MB_ICONINFORMATION);
    return 1;
}

void CMGRCaption::OnRepair() { RepairShare(); }

// ---- optimisation ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDBRepair, CPropertyPage)
    ON_BN_CLICKED(IDC_DR_START, OnStart)
END_MESSAGE_MAP()

int CDBRepair::Optimize()
{
    Logins logins;
    LoadLogins(logins);
    // The tables' owner reclaims their space and renews their statistics.
    ToolResult r = RunClientCommand(logins.saOnDb, "VACUUM (ANALYZE)");
    // The client ends with 2 when it could not connect.
    return r.Ok() ? 1 : r.exitCode == 2 ? 0 : -1;
}

void CDBRepair::OnStart()
{
    // The message boxes belong to the parent window where there is one, so that it is blocked
    // while they are open, not just the page.
    CWnd* owner = GetParent() ? GetParent() : this;
    const char* title = "データベースの最適化";
    // No is the default button, so Enter pressed by habit does not start the work.
    if (owner->MessageBox("データベースの最適化を行います。よろしいですか？", title,
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    CWaitCursor wait;
    int r = Optimize();
    // No connection: nothing further is said.
    if (r == 1)
        owner->MessageBox("データベースの最適化は正常に終了しました。", title, MB_OK | MB_ICONINFORMATION);
    else if (r < 0)
        owner->MessageBox("データベースの最適化に失敗しました。", title, MB_OK | MB_ICONERROR);
}

// ---- photo repair ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPicRepair, CPropertyPage)
    ON_BN_CLICKED(IDC_PR_START, OnRepair)
END_MESSAGE_MAP()

void CPicRepair::OnRepair()
{
    CWnd* owner = GetParent() ? GetParent() : this;
    const char* title = "写真情報の修復";
    if (owner->MessageBox("写真情報の修復を行います。リンクの切れた写真情報はごみ箱に移動されます。\nよろしいですか？", title,
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    CWaitCursor wait;
    // Filled by RepairPic, which takes them by reference; a false result means the database could
    // not be opened, and the counts are not looked at.
    int constructions = 0, boxes = 0, pictures = 0;
    if (!RepairPic(constructions, boxes, pictures)) {
        owner->MessageBox("ＤＢがオープンできない為、写真情報を修復することができませんでした。", title, MB_OK | MB_ICONERROR);
        return;
    }
    // The counts are copied into this table, so it has to be built after the repair has run. Each
    // text needs exactly one %d, as it serves as the format for its count.
    const struct {
        int count;
        const char* text;
    } reports[] = {{constructions, "%d件の工事情報が修復されました。"},
                   {boxes, "%d件の写真箱情報が修復されました。"},
                   {pictures, "%d件の写真情報が修復されました。"}};
    // Up to three boxes, one after another; a kind with nothing repaired is passed over.
    for (const auto& r : reports)
        if (r.count > 0) {
            CString text;
            text.Format(r.text, r.count);
            owner->MessageBox(text, title, MB_OK);
        }
    if (constructions == 0 && boxes == 0 && pictures == 0)
        owner->MessageBox("修復する写真情報はありませんでした。", title, MB_OK | MB_ICONINFORMATION);
}

// ---- initialisation ----------------------------------------------------------------------------

namespace {

// The standard business masters and their tables in the program folder.
const struct {
    // The order of the rows matters: StandardMasters numbers them from 1 by position, so inserting
    // or moving a row changes the numbers of those after it. Row 1 is also the fallback entry in
    // CDBInit::Refresh.
    const char* name;
    const char* file;
} kMasters[] = {
    {"国土交通省", "体系Data.csv"},
    {"東京都", "東京都体系データ.CSV"},
    {"日本道路公団", "日本道路公団体系データ.CSV"},
    {"土地改良事業", "土地改良事業体系データ.CSV"},
    {"建築、電気・機械設備", "建築体系データ.CSV"},
    {"首都高速道路公団", "首都高速道路公団体系データ.CSV"},
    {"国土交通省港湾局", "港湾工事工種体系データ.CSV"},
    {"国土交通省(平成18年改定版)", "平成18年度改訂版体系DATA.CSV"},
};

std::string ProgramFolder() { return win::ProgramFolder(); }

}  // namespace

// The file of that name in the folder, found without regard to the case of
// ASCII letters (the tables were named on a system that ignores it); empty
// when there is none.
static std::string FindInFolder(const std::string& folder, const std::string& name)
{
    // Errors go into ec instead of being thrown. A folder that cannot be read therefore yields an
    // empty loop and the same empty result as a missing file.
    std::error_code ec;
    std::string exact = folder + "/" + name;
    // An exact match wins over names that differ in case, and saves the walk through the folder.
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string file = entry.path().filename().string();
        // The sizes must agree first, since std::equal is given no end for the second name and
        // would read beyond a shorter one. "ABC.csv" and "abc.CSV" match.
        if (file.size() == name.size() &&
            std::equal(file.begin(), file.end(), name.begin(), [](char a, char b) {
                // The bytes of Japanese names in UTF-8 are negative where char is signed, and
                // tolower is undefined for such values; hence the casts.
                return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
            }) &&
            entry.is_regular_file(ec))
            return entry.path().string();
    }
    return "";
}

// Returns the first count rows of kMasters, at most the whole table. A count of 3 gives the
// masters numbered 1 to 3.
std::vector<MasterFile> StandardMasters(size_t count)
{
    std::vector<MasterFile> masters;
    std::string folder = ProgramFolder();
    for (size_t i = 0; i < count && i < sizeof kMasters / sizeof kMasters[0]; ++i) {
        // A missing table keeps its place: the import names it.
        std::string file = FindInFolder(folder, dbms::ToUtf8(kMasters[i].file));
        // Falls back to the path the table would have, built from the name as listed.
        if (file.empty()) file = folder + "/" + dbms::ToUtf8(kMasters[i].file);
        masters.push_back({file, (int)i + 1, kMasters[i].name});
    }
    return masters;
}

// Creates the database from the given settings, with the table files of all standard masters.
// Callers read the result as 1 for done, 2 for broken off, and anything else as an error explained
// in message. The progress control may be null.
int InitializeServerDatabase(const Logins& logins, const CString& share, const CString& dataFolder,
                             CProgressCtrl* progress, int step, CString& message)
{
    // The steps are added to where the bar already stands, so this run can be one part of a longer
    // task.
    int start = progress ? progress->GetPos() : 0;
    CreateRequest request;
    request.database = logins.computer;
    request.shareName = share;
    request.dataFolder = (LPCTSTR)dataFolder;
    request.adminLogin = logins.admin.user.c_str();
    request.adminPassword = logins.admin.password.c_str();
    // mkdtemp writes the final name over the X characters, so this must be a writable array. After
    // the call it holds the path that is used and later removed.
    char tmpl[] = "/tmp/nxinit.XXXXXX";
    if (!mkdtemp(tmpl)) {
        message = "作業フォルダを作成できませんでした。";
        return -1;
    }
    request.workDir = tmpl;
    request.masters = StandardMasters(8);
    // The creation's stages become the page's steps: the database, the
    // schema, one for each master up to the seventh, the login.
    request.progress = [progress, start, step](int position) {
        // With step 10 and a bar starting at 0, position 30 gives 1 step and the bar stands at 10;
        // position 40 gives 2 steps, position 56 gives 2 + 6 / 2 = 5, and the bar stands at 50.
        // From 70 it is 9 steps, from 80 all 10.
        int steps = position <= 30 ? 1 : position <= 40 ? 2 : position < 70 ? 2 + (position - 50) / 2 : position < 80 ? 9 : 10;
        if (progress) {
            progress->SetPos(start + steps * step);
            // Draws the new position at once instead of waiting for the next paint message.
            progress->UpdateWindow();
        }
    };
    auto ask = [](const char* q) { return AfxMessageBox(q, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES; };
    int r = CreateServerDatabase(logins.sa, request, ask, message);
    std::error_code ec;
    // The work folder goes whatever the result was. A failure to delete it is put in ec and does
    // not change what is returned.
    std::filesystem::remove_all(tmpl, ec);
    // Only a completed run fills its whole share of the bar; one that failed or was broken off
    // leaves it at the last stage reported.
    if (progress && r == 1) progress->SetPos(start + 10 * step);
    return r;
}

// Runs the creation with the stored share and folder. It does not show the summary of settings
// that CDBInit::OnInitialize puts before the user, so a caller that wants such a confirmation has
// to ask for it first.
int InitializeWithStoredSettings(CProgressCtrl* progress, int step, CString& message)
{
    CString share, picpath;
    GetServerValue("share", share);
    GetServerValue("picpath", picpath);
    Logins logins;
    LoadLogins(logins);
    return InitializeServerDatabase(logins, share, picpath, progress, step, message);
}

BEGIN_MESSAGE_MAP(CDBInit, CPropertyPage)
    ON_BN_CLICKED(IDC_DI_INIT, OnInitialize)
    ON_BN_CLICKED(IDC_DI_RESET, OnResetReadOnly)
END_MESSAGE_MAP()

void CDBInit::Refresh()
{
    if (CProgressCtrl* p = (CProgressCtrl*)GetDlgItem(IDC_DI_PROGRESS)) {
        // Matches the ten steps of 10 that OnInitialize hands to the creation.
        p->SetRange32(0, 100);
        p->SetPos(0);
    }
    CComboBox* combo = (CComboBox*)GetDlgItem(IDC_DI_MASTER);
    if (!combo) return;
    // The page is refreshed each time it is shown, and without this the masters would be listed
    // again on every visit.
    combo->ResetContent();
    Logins logins;
    LoadLogins(logins);
    Cdblink link;
    if (OpenAs(link, logins.admin) &&
        link.SelectSQL("SELECT EMS_TYPE, EMS_NAME FROM ENTMASTER ORDER BY EMS_TYPE") == 0)
        while (link.NextRec() == 0) {
            // The type number is attached at the index AddString returns, so it stays with its
            // name even if the list places the entry elsewhere than at the end.
            int i = combo->AddString(link.GetValue(2));
            combo->SetItemData(i, (DWORD_PTR)atoi(link.GetValue(1)));
        }
    // With no connection or no masters the list still offers one entry, with the number that row 1
    // of kMasters gets.
    if (combo->GetCount() == 0) combo->SetItemData(combo->AddString("国土交通省"), 1);
    combo->SetCurSel(0);
}

void CDBInit::OnInitialize()
{
    // The share and photo folder shown in the question are the very values passed on afterwards.
    // The database path is read for display only.
    CString dbpath, share, picpath;
    GetServerValue("dbpath", dbpath);
    GetServerValue("share", share);
    GetServerValue("picpath", picpath);
    Logins logins;
    LoadLogins(logins);
    CString question;
    question.Format("以下の設定でデータベースの初期化を行います。\n\nデータベース名：\t%s\nデータベース位置：\t%s\n写真ファイル共"
                    "有名：\t%s\n写真ファイル位置：\t%s\n\n処理を開始してよろしいですか？",
                    (LPCTSTR)logins.computer, (LPCTSTR)dbpath, (LPCTSTR)share, (LPCTSTR)picpath);
    CWnd* owner = GetParent() ? GetParent() : this;
    if (owner->MessageBox(question, "データベースの初期化", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
    CWaitCursor wait;
    CString message;
    // The bar was set to 0 by Refresh, so ten steps of 10 take it to 100.
    int r = InitializeServerDatabase(logins, share, picpath, (CProgressCtrl*)GetDlgItem(IDC_DI_PROGRESS), 10, message);
    if (r == 1)
        AfxMessageBox("データベースの初期化は正常に終了しました。", MB_OK);
    else if (r == 2)
        AfxMessageBox("データベースの初期化は中断されました。", MB_OK);
    else
        AfxMessageBox("データベースの初期化中にエラーが発生しました。\n" + message, MB_OK | MB_ICONERROR);
}

void CDBInit::OnResetReadOnly()
{
    CString text = CString("データベースの読み取り専用属性を解除します。\n") +
                   "もしデータベースのバックアップ中に解除などをしますと\n" +
                   "正常にバックアップできなかったり、データベースが壊れる恐れもあります。\n" + "作業を続行してよろしいですか？";
    if (AfxMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
    Logins logins;
    LoadLogins(logins);
    // Used only to find out whether the database can be reached; it is closed again before the
    // attributes are changed.
    Cdblink probe;
    if (!OpenAs(probe, logins.saOnDb)) {
        AfxMessageBox("データベースが存在しません。データベースの作成を行ってから再度実行してください。", MB_OK);
        return;
    }
    probe.CloseDB();
    CServerBackup backup(logins.sa, logins.computer);
    // Each signal is reported when it stays set; both are tried, and the
    // closing message comes after them.
    if (!backup.SetReadOnly(false)) AfxMessageBox("データベースの読み取り専用属性を解除できませんでした。", MB_OK);
    if (!SetDenyOption(logins.saOnDb, false)) AfxMessageBox("データベースのANSI_NULLS属性を解除できませんでした。", MB_OK);
    AfxMessageBox("データベースの属性を正常に解除できました。", MB_OK);
}

// ---- simple file sharing -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSharePersonal, CPropertyPage)
    ON_BN_CLICKED(IDC_SP_CHECK, OnCheck)
END_MESSAGE_MAP()

BOOL CSharePersonal::OnInitDialog()
{
    if (CWnd* box = GetDlgItem(IDC_SP_CHECK)) box->EnableWindow(TRUE);
    // The box starts out showing the system's present state.
    CheckDlgButton(IDC_SP_CHECK, IsSimpleSharingOn() ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Takes effect with the click itself; there is no separate button to confirm. A checked box writes
// 1, a cleared one 0, and if the key cannot be opened nothing is written.
void CSharePersonal::OnCheck()
{
    CXRegKey key;
    if (key.CreatePath(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\LSA") == ERROR_SUCCESS)
        key.SetKeyValue("forceguest", (DWORD)(IsDlgButtonChecked(IDC_SP_CHECK) == BST_CHECKED ? 1 : 0));
}

// ---- log output ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLogOutPut, CPropertyPage)
    ON_BN_CLICKED(IDC_LO_SET, OnSet)
    ON_BN_CLICKED(IDC_LO_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_LO_OPEN, OnOpenFolder)
    ON_BN_CLICKED(IDC_LO_START, OnStart)
END_MESSAGE_MAP()

BOOL CLogOutPut::OnInitDialog()
{
    CHostAdminPage::OnInitDialog();
    // The log goes beside the data folder's parent by default, else into
    // the home folder.
    CString folder, picpath;
    if (GetServerValue("picpath", picpath)) {
        // Without this FolderOf would return the data folder itself. "/srv/data/pic/" becomes
        // "/srv/data/pic" and then "/srv/data/".
        picpath.TrimRight("/");
        folder = FolderOf(picpath);
    }
    // Reached when no path is stored and also when nothing lies above it: "/" is trimmed to an
    // empty string. An unset or empty HOME leads to "/tmp/".
    if (folder.IsEmpty()) {
        const char* home = getenv("HOME");
        folder = CString(home && *home ? home : "/tmp") + "/";
    }
    m_path = DefaultLogFileName(folder);
    SetDlgItemText(IDC_LO_PATH, m_path);
    return TRUE;
}

void CLogOutPut::Refresh()
{
    if (CProgressCtrl* p = (CProgressCtrl*)GetDlgItem(IDC_LO_PROGRESS)) {
        p->SetRange32(0, 100);
        p->SetPos(0);
    }
    SetDlgItemText(IDC_LO_RESULT, "");
    Logins logins;
    LoadLogins(logins);
    // Both stay 0 when the database cannot be read, which also leaves the start button disabled at
    // the end.
    long maxCount = 0, count = 0;
    Cdblink link;
    if (OpenAs(link, logins.admin) && link.SelectSQL("SELECT MaxLogCnt, LogCnt FROM dbpath") == 0 &&
        link.NextRec() == 0) {
        maxCount = atol(link.GetValue(1));
        count = atol(link.GetValue(2));
    }
    if (CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(IDC_LO_SPIN)) {
        spin->SetRange32(1, 65000);
        // Only the low 16 bits are used; every value in the range set above fits into them
        // unchanged.
        spin->SetPos((int)(maxCount & 0xFFFF));
    }
    CString text;
    text.Format("%ld", maxCount);
    SetDlgItemText(IDC_LO_MAX, text);
    text.Format("%ld", count);
    SetDlgItemText(IDC_LO_COUNT, text);
    // An empty log leaves nothing to write. This is also where the button comes back after OnStart
    // has disabled it.
    if (CWnd* start = GetDlgItem(IDC_LO_START)) start->EnableWindow(count != 0);
}

void CLogOutPut::OnSet()
{
    CString typed, message;
    GetDlgItemText(IDC_LO_MAX, typed);
    long value = ParseMaxLogCount(typed, message);
    // Zero is the parser's sign for input it refused, with the reason in message, so it can never
    // be stored as a limit.
    if (value == 0) {
        AfxMessageBox(message, MB_OK);
        return;
    }
    Logins logins;
    LoadLogins(logins);
    Cdblink link;
    // The update is not tried without a connection, and both failures end in the same message. The
    // number is bound as a parameter, not written into the statement.
    if (!OpenAs(link, logins.admin) || link.ExecSQL("UPDATE dbpath SET MaxLogCnt = ?", {(long long)value}) != 0) {
        AfxMessageBox("メッセージ出力値をセットできませんでした。", MB_OK);
        return;
    }
    SetDlgItemText(IDC_LO_RESULT, typed + "に設定しました。");
}

void CLogOutPut::OnBrowse()
{
    CString current;
    GetDlgItemText(IDC_LO_PATH, current);
    // Opens at the folder of the path now in the box. A null or empty answer leaves that path as
    // it is.
    const char* chosen = SelectFolder("ログ出力先フォルダを選択してください。", FolderOf(current), 0x41, this);
    if (!chosen || !*chosen) return;
    CString folder = chosen;
    // DefaultLogFileName is given its folder with a final slash, as in OnInitDialog.
    if (folder.Right(1) != "/") folder += "/";
    m_path = DefaultLogFileName(folder);
    SetDlgItemText(IDC_LO_PATH, m_path);
}

void CLogOutPut::OnOpenFolder()
{
    CString path;
    // The text in the box counts, not m_path, so a path typed by hand is followed too.
    GetDlgItemText(IDC_LO_PATH, path);
    CString folder = FolderOf(path);
    if (folder.IsEmpty()) {
        AfxMessageBox("ログファイル名が設定されていません。", MB_OK);
        return;
    }
    shell::Open(GetSafeHwnd(), "open", folder);
}

void CLogOutPut::OnStart()
{
    CString path;
    GetDlgItemText(IDC_LO_PATH, path);
    // Checked before the question, so that the user does not confirm an export that cannot start.
    if (!IsLogFilePath(path)) {
        AfxMessageBox("出力ログファイル名が不正です。", MB_OK);
        return;
    }
    if (AfxMessageBox("ログファイルを出力します。よろしいですか？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CWnd* start = GetDlgItem(IDC_LO_START);
    Logins logins;
    LoadLogins(logins);
    Cdblink link;
    // No message here: the button is disabled, and Refresh enables it again once it can read a
    // count other than zero.
    if (!OpenAs(link, logins.admin)) {
        if (start) start->EnableWindow(FALSE);
        return;
    }
    CProgressCtrl* progress = (CProgressCtrl*)GetDlgItem(IDC_LO_PROGRESS);
    CString message;
    // WriteLogCsv knows nothing of the dialog; it reports through the two callbacks, the first for
    // the bar's position and the second for its range. Both do nothing when the control is
    // missing.
    int r = WriteLogCsv(
        link, path, message,
        [progress](int n) {
            if (progress) progress->SetPos(n);
        },
        [progress](long count) {
            if (progress) progress->SetRange32(0, (int)(count & 0xFFFF));
        });
    if (r == kLogNothing || r == kLogNotWritten || r == kLogBadPath) {
        // The button stays for another try.
        AfxMessageBox(message, MB_OK);
        return;
    }
    // Unlike the results handled above, this one goes on to the end and leaves the button
    // disabled.
    if (r == kLogNotOpened) AfxMessageBox(message, MB_OK);
    if (r == kLogDone) {
        // The remaining count is read back from the database over the link still open, not
        // assumed. If that query fails, 0 is shown.
        long left = 0;
        if (link.SelectSQL("SELECT LogCnt FROM dbpath") == 0 && link.NextRec() == 0) left = atol(link.GetValue(1));
        CString count;
        count.Format("%ld", left);
        SetDlgItemText(IDC_LO_COUNT, count);
        if (AfxMessageBox("ログを出力しました。\n出力したログファイルを閲覧しますか？", MB_YESNO | MB_ICONQUESTION) == IDYES)
            shell::Open(GetSafeHwnd(), "open", path);
    }
    link.CloseDB();
    // Reached after a finished export as well; the next Refresh decides from the stored count
    // whether another one can be started.
    if (start) start->EnableWindow(FALSE);
}
