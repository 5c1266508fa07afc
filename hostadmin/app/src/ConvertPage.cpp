// The conversion of an older version's data: its dump is restored as the
// temporary database "CNVTEMPDB" of the server, checked, and converted
// into the re-initialised photo database by the photo database library.
#include <sys/stat.h>

#include <afxdb.h>

#include <PathFunc.h>
#include <XRegKey.h>

#include <algorithm>
#include <filesystem>

#include "Agent.h"
#include "HostAdminRes.h"
#include "HostAdminUI.h"
#include "MasterImport.h"
#include "RegTable.h"
#include "ServerBackup.h"
#include "Transfer.h"
#include "dblink.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

using namespace hostadmin;
namespace fs = std::filesystem;

namespace {

const char* const kTempDb = "CNVTEMPDB";
const char* const kNoStandardFolder = "写真データの標準的なフォルダが見つかりませんでした。\n正しい場所を指定して下さい。";

std::string Native(const CString& path)
{
    std::string p = dbms::ToUtf8((LPCTSTR)path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

CString WithSlash(CString folder)
{
    if (!folder.IsEmpty() && folder.Right(1) != "/") folder += "/";
    return folder;
}

// A photo folder of the older version holds "picfld0000".
bool IsStandardPhotoFolder(const CString& folder)
{
    std::error_code ec;
    return !folder.IsEmpty() && fs::is_directory(Native(WithSlash(folder) + "picfld0000"), ec);
}

CString FileTitle(const CString& path)
{
    CString name = path.Mid(path.ReverseFind('/') + 1);
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

// The maintenance login's statement on the server's maintenance database.
bool ExecOnServer(const Logins& logins, const std::string& sql)
{
    Cdblink link;
    return link.OpenConnect(ServerConnect(logins.sa.database.c_str(), logins.sa.user.c_str(),
                                          logins.sa.password.c_str())) == 0 &&
           link.ExecSQL(sql.c_str()) == 0;
}

const char* const kTempDbNotDropped = "テンポラリーDBの削除に失敗しました。";

// Drops the temporary database; TRUE once the server has none. The
// conversion read it as the administrator, whose server process may still
// be ending: the drop waits for it a minute at most.
bool DropTemporary(const Logins& logins, CString* reason = nullptr)
{
    Cdblink link;
    return DropDatabaseWhenFree(link, logins.sa, kTempDb, 60, reason);
}

// Restores the dump as the temporary database and checks that it holds the
// older version's tables. Empty on success, else why not.
CString RestoreTemporary(const Logins& logins, const CString& dump)
{
    std::string quoted = "\"" + std::string(kTempDb) + "\"";
    // A leftover of an earlier run goes first.
    if (!DropTemporary(logins) ||
        !ExecOnServer(logins, "CREATE DATABASE " + quoted + " ENCODING 'UTF8' TEMPLATE template0"))
        return "旧バージョンのDBデータの取り込みに失敗しました。処理を中止しました。";
    PassFile pass(logins.sa);
    std::vector<std::string> env = pass.Environment();
    ToolResult r = RunTool(ServerToolDir() + "/pg_restore",
                           {"-h", (LPCTSTR)GetServerSetting("host", "localhost"), "-p",
                            (LPCTSTR)GetServerSetting("port", "5432"), "-U", logins.sa.user, "-d", kTempDb,
                            "--no-owner", "--no-privileges", "--exit-on-error", Native(dump)},
                           env);
    bool whole = r.Ok();
    if (whole) {
        // The older version's tables must be there.
        Cdblink link;
        // The library names the temporary database exactly, in capitals.
        std::string connect = ServerConnect(kTempDb, logins.sa.user.c_str(), logins.sa.password.c_str());
        std::string folded = ";DATABASE=" + std::string((LPCTSTR)ServerDatabaseName(kTempDb)) + ";";
        size_t at = connect.find(folded);
        if (at != std::string::npos) connect.replace(at, folded.size(), std::string(";DATABASE=") + kTempDb + ";");
        whole = link.OpenConnect(connect) == 0 &&
                link.SelectSQL("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public' AND "
                               "lower(table_name) IN ('construction', 'cabinet', 'picture')") == 0 &&
                link.NextRec() == 0 && link.GetValue(1) == "3";
        // The library reads it as the administrator.
        whole = whole && link.ExecSQL(("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + dbms::Dialect::QuoteExact(logins.admin.user))
                                          .c_str()) == 0;
    }
    if (!whole) {
        CString text = "旧バージョンのDBデータの取り込みに失敗しました。処理を中止しました。";
        if (!r.errors.empty()) text += "\n" + CString(dbms::FromUtf8(r.errors).c_str());
        CString reason;
        if (!DropTemporary(logins, &reason))
            text += CString("\n") + kTempDbNotDropped + "処理を中止しました。\n" + reason;
        return text;
    }
    return "";
}

}  // namespace

BEGIN_MESSAGE_MAP(CConvDlg, CPropertyPage)
    ON_BN_CLICKED(IDC_CV_FILEBROWSE, OnFile)
    ON_BN_CLICKED(IDC_CV_PHOTOBROWSE, OnPhotos)
    ON_BN_CLICKED(IDC_CV_START, OnStart)
    ON_EN_CHANGE(IDC_CV_FILE, OnChanged)
    ON_EN_CHANGE(IDC_CV_PHOTOS, OnChanged)
END_MESSAGE_MAP()

void CConvDlg::OnChanged()
{
    CString file, photos;
    GetDlgItemText(IDC_CV_FILE, file);
    GetDlgItemText(IDC_CV_PHOTOS, photos);
    if (CWnd* w = GetDlgItem(IDC_CV_START)) w->EnableWindow(!file.IsEmpty() && IsStandardPhotoFolder(photos));
}

BOOL CConvDlg::OnSetActive()
{
    SetSheetButtons(nullptr);
    return CHostAdminPage::OnSetActive();
}

void CConvDlg::Refresh()
{
    if (CProgressCtrl* p = (CProgressCtrl*)GetDlgItem(IDC_CV_PROGRESS)) {
        p->SetRange32(0, 100);
        p->SetPos(0);
    }
    OnChanged();
}

void CConvDlg::OnFile()
{
    CString file;
    GetDlgItemText(IDC_CV_FILE, file);
    const char* chosen = SelectFolder("旧バージョンのデータベースが存在していたフォルダを選択してください。",
                                      file.Left(std::max(0, file.ReverseFind('/'))), 0x41, this);
    if (!chosen || !*chosen) return;
    CString folder = WithSlash(chosen);
    std::vector<std::string> dumps, files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Native(folder), ec)) {
        if (!e.is_regular_file()) continue;
        std::string n = e.path().filename().string();
        if (n.size() <= 4) continue;
        std::string ext = n.substr(n.size() - 4), stem = n.substr(0, n.size() - 4);
        for (auto& c : ext) c = (char)tolower((unsigned char)c);
        for (auto& c : stem) c = (char)tolower((unsigned char)c);
        if (stem == "master" || stem == "model" || stem == "msdbdata" || stem == "tempdb") continue;
        if (ext == ".bak") dumps.push_back(n);
        if (ext == ".mdf") files.push_back(n);
    }
    if (dumps.empty()) {
        // The older server's own database files cannot be read here: only
        // its dump can be converted.
        AfxMessageBox(files.empty() ? "データベースファイルが見つかりません。"
                                    : "データベースファイル(.mdf)は読み込めません。\n旧バージョンのバックアップファイル(.bak)を指定して下さい。",
                      MB_OK);
        return;
    }
    std::sort(dumps.begin(), dumps.end());
    CString path = folder + dbms::FromUtf8(dumps[0]).c_str();
    SetDlgItemText(IDC_CV_NAME, FileTitle(path));
    SetDlgItemText(IDC_CV_FILE, path);
    SetDlgItemText(IDC_CV_PHOTOS, folder + "Picture/");
    if (CWnd* w = GetDlgItem(IDC_CV_START)) w->EnableWindow(IsStandardPhotoFolder(folder + "Picture/"));
}

void CConvDlg::OnPhotos()
{
    CString current, file;
    GetDlgItemText(IDC_CV_PHOTOS, current);
    GetDlgItemText(IDC_CV_FILE, file);
    const char* chosen = SelectFolder("旧バージョンの写真フォルダを選択してください。", current, 0x41, this);
    CWnd* start = GetDlgItem(IDC_CV_START);
    if (start) start->EnableWindow(chosen && *chosen && !file.IsEmpty());
    if (!chosen || !*chosen) return;
    CString folder = WithSlash(chosen);
    if (!IsStandardPhotoFolder(folder)) {
        if (start) start->EnableWindow(FALSE);
        AfxMessageBox(kNoStandardFolder, MB_OK);
        return;
    }
    SetDlgItemText(IDC_CV_PHOTOS, folder);
}

void CConvDlg::OnStart()
{
    CString photos;
    GetDlgItemText(IDC_CV_PHOTOS, photos);
    if (!IsStandardPhotoFolder(photos)) {
        AfxMessageBox(kNoStandardFolder, MB_OK);
        return;
    }
    Logins logins;
    LoadLogins(logins);
    CSqlJob backup(logins.sa, CSqlJob::BackupJobName());
    if (backup.Exists() && backup.IsEnabled()) {
        AfxMessageBox("スケジュール開始中はコンバート処理はできません。\nバックアップのスケジュールを停止後、再度実行してください。",
                      MB_OK);
        return;
    }
    CString question = CString("写真データを新しい環境にコピーする場合には必ず空き容量を確認してください。\n") +
                       "（写真枚数が多数ありますと処理に時間がかかりますので注意してください。）\n" +
                       "旧バージョンのデータフォルダを使用する場合には「いいえ」を選択してください。この場合写真データのコピーは行"
                       "いません。";
    bool copy = AfxMessageBox(question, MB_YESNO) == IDYES;
    if (copy) {
        CString picpath;
        if (GetServerValue("picpath", picpath)) {
            CString a = WithSlash(picpath), b = WithSlash(photos);
            if (a.CompareNoCase(b) == 0) {
                AfxMessageBox("コンバート元と現在の写真箱が同一なので写真箱を\nコピーモードでコンバートできません。", MB_OK);
                return;
            }
        }
    }
    if (AfxMessageBox("処理を開始してよろしいですか？", MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    RunConversion(copy);
}

int CConvDlg::RunConversion(bool copy)
{
    CString file, photos;
    GetDlgItemText(IDC_CV_FILE, file);
    GetDlgItemText(IDC_CV_PHOTOS, photos);
    CProgressCtrl* progress = (CProgressCtrl*)GetDlgItem(IDC_CV_PROGRESS);
    auto at = [progress](int pos) {
        if (progress) progress->SetPos(pos);
    };
    if (progress) progress->SetRange32(0, 100);
    at(0);
    CWaitCursor wait;
    Logins logins;
    LoadLogins(logins);

    // The older data first: nothing of the server changes unless it restores whole.
    CString why = RestoreTemporary(logins, file);
    if (!why.IsEmpty()) {
        AfxMessageBox(why, MB_OK | MB_ICONERROR);
        return 2;
    }
    at(10);
    CString share, message;
    GetServerValue("share", share);
    CreateRequest request;
    request.database = logins.computer;
    request.shareName = share;
    request.adminLogin = logins.admin.user.c_str();
    request.adminPassword = logins.admin.password.c_str();
    char work[] = "/tmp/nxconvert.XXXXXX";
    if (!mkdtemp(work)) return -1;
    request.workDir = work;
    int r = CreateServerDatabase(logins.sa, request, [](const char*) { return true; }, message);
    if (r != 1) {
        std::error_code ec;
        fs::remove_all(work, ec);
        CString reason;
        if (!DropTemporary(logins, &reason)) message += CString("\n") + kTempDbNotDropped + "\n" + reason;
        AfxMessageBox("データベース初期化中にエラーが発生しました。処理を中止しました。\n" + message, MB_OK | MB_ICONERROR);
        return -1;
    }
    at(40);
    // A share that could not be taken from the old folder is said, as the
    // data folder move says it.
    if (!copy && CMoveDBPage::MoveShare(photos) != 1) {
        AfxMessageBox("共有フォルダを移動できませんでした。", MB_OK | MB_ICONERROR);
    }
    // The library reads the server's data source of the photo programs;
    // one is made for the time of the conversion when this computer has none.
    const char* profile = "OstrelDB8";
    bool madeProfile = false;
    if (dbms::DataSourceAttribute(profile, "Servername").empty()) {
        madeProfile = dbms::AddDataSource(profile, "PostgreSQL ANSI",
                                          {"Servername=" + std::string((LPCTSTR)GetServerSetting("host", "localhost")),
                                           "Port=" + std::string((LPCTSTR)GetServerSetting("port", "5432")),
                                           "Database=" + logins.admin.database,
                                           "ConnSettings=SET client_encoding TO 'UTF8'"});
    }
    int converted = ConvertDBToDB(WithSlash(photos), copy ? 1 : 0, progress, 50);
    if (madeProfile) dbms::RemoveDataSource(profile);
    CString reason;
    if (!DropTemporary(logins, &reason)) AfxMessageBox(kTempDbNotDropped + CString("\n") + reason, MB_OK | MB_ICONERROR);
    at(91);

    // The standard masters and the settings row of this server.
    DeleteMasterData(0, TRUE);
    {
        CMasterImport import(MaxRecno(logins.admin, "EMS_RECNO", "ENTMASTER"), MaxRecno(logins.admin, "MST_RECNO", "MASTER"));
        CDatabase names;
        try {
            names.OpenEx(ServerConnect(logins.admin.database.c_str(), logins.admin.user.c_str(),
                                       logins.admin.password.c_str())
                             .c_str(),
                         CDatabase::noOdbcDialog);
        } catch (CException* e) {
            e->Delete();
        }
        if (names.IsOpen())
            for (const MasterFile& m : StandardMasters(7)) {
                int number = CMasterNameTable(&names).AddName(m.name);
                if (number >= 0) import.ImportBusinessMaster(m.csvFile, number, logins.admin, work);
            }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    Cdblink link;
    if (link.OpenConnect(ServerConnect(logins.saOnDb.database.c_str(), logins.saOnDb.user.c_str(),
                                       logins.saOnDb.password.c_str())) == 0) {
        link.ExecSQL("DELETE FROM dbpath");
        link.ExecSQL("INSERT INTO dbpath (path, UserEntryFlg, MaxLogCnt, LogCnt, RefDate) VALUES (?, 0, 10000, 0, "
                     "to_char(now(), 'YYYY/MM/DD'))",
                     {(LPCTSTR)(logins.computer + "\\" + share)});
    }
    at(100);
    // A conversion that failed is not reported as finished.
    if (converted != 1) {
        AfxMessageBox("コンバート中にエラーが発生しました。", MB_OK | MB_ICONERROR);
        return -1;
    }
    AfxMessageBox("コンバートが終了しました。", MB_OK);
    return 1;
}
