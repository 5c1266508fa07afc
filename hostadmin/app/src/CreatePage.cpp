// The creation page: the data folder and its share, the stored settings,
// the photo database with its tables and masters, and the administrator
// login, in one go.
#include <sys/stat.h>

#include <PathFunc.h>
#include <XRegKey.h>

#include <filesystem>

#include "AdminLogin.h"
#include "HostAdminRes.h"
#include "HostAdminUI.h"
#include "ServiceCmd.h"
#include "dblink.h"
#include "dbms/odbc.h"
#include "net/net.h"

using namespace hostadmin;

// ---- login dialog ----------------------------------------------------------------------------

CLoginDlg::CLoginDlg(const CString& message, CString& login, CString& password, CWnd* parent)
    : CDialog(IDD_LOGIN, parent), m_message(message), m_login(login), m_password(password)
{
}

BOOL CLoginDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_LG_MESSAGE, m_message);
    SetDlgItemText(IDC_LG_LOGIN, m_login);
    SetDlgItemText(IDC_LG_PASSWORD, m_password);
    return TRUE;
}

void CLoginDlg::OnOK()
{
    GetDlgItemText(IDC_LG_LOGIN, m_login);
    GetDlgItemText(IDC_LG_PASSWORD, m_password);
    CDialog::OnOK();
}

// ---- creation page ---------------------------------------------------------------------------

namespace {

std::string Native(const CString& path) { return dbms::ToUtf8((LPCTSTR)path); }

}  // namespace

BEGIN_MESSAGE_MAP(CCreateDBPage, CPropertyPage)
    ON_BN_CLICKED(IDC_CD_FILEBROWSE, OnFileFolder)
    ON_BN_CLICKED(IDC_CD_FOLDERBROWSE, OnShareFolder)
    ON_EN_CHANGE(IDC_CD_FOLDER, OnChanged)
    ON_EN_CHANGE(IDC_CD_FILE, OnChanged)
END_MESSAGE_MAP()

BOOL CCreateDBPage::OnInitDialog()
{
    CHostAdminPage::OnInitDialog();
    CString computer = GetServerComputerName(), value;
    SetDlgItemText(IDC_CD_NAME, computer);
    // The database is named, it has no file of its own to place.
    SetDlgItemText(IDC_CD_FILE, GetServerValue("dbpath", value) && !value.IsEmpty() ? value : computer);
    if (CWnd* w = GetDlgItem(IDC_CD_FILEBROWSE)) w->EnableWindow(FALSE);
    CString share = "OstrelDB8";
    if (GetServerValue("share", value) && !value.IsEmpty()) share = value;
    if (share.GetLength() >= 2 && share.Left(1) == "$" && share.Right(1) == "$") share = share.Mid(1, share.GetLength() - 2);
    SetDlgItemText(IDC_CD_SHARE, share);
    if (GetServerValue("picpath", value) && !value.IsEmpty()) {
        SetDlgItemText(IDC_CD_FOLDER, value);
    } else {
        const char* home = getenv("HOME");
        SetDlgItemText(IDC_CD_FOLDER, CString(home && *home ? home : "/srv") + "/Picture/");
    }
    CheckDlgButton(IDC_CD_HIDE, GetServerValue("NetShareFlg", value) && value.CompareNoCase("ON") == 0);
    return TRUE;
}

void CCreateDBPage::UpdateOk()
{
    CString name, file, folder;
    GetDlgItemText(IDC_CD_NAME, name);
    GetDlgItemText(IDC_CD_FILE, file);
    GetDlgItemText(IDC_CD_FOLDER, folder);
    CPropertySheet* sheet = GetSheet();
    if (sheet && sheet->GetSafeHwnd())
        if (CWnd* ok = sheet->GetDlgItem(IDOK)) {
            ok->SetWindowText("新規作成");
            ok->EnableWindow(!name.IsEmpty() && !file.IsEmpty() && !folder.IsEmpty());
        }
}

BOOL CCreateDBPage::OnSetActive()
{
    BOOL r = CPropertyPage::OnSetActive();
    UpdateOk();
    if (CProgressCtrl* p = (CProgressCtrl*)GetDlgItem(IDC_CD_PROGRESS)) {
        p->SetRange32(0, 100);
        p->SetPos(0);
    }
    if (IsSimpleSharingOn()) {
        if (AfxMessageBox("簡易ファイルの共有が有効になっています。\nサーバーを利用するためには簡易ファイルの共有を解除する必要が"
                          "あります。\n簡易ファイルの共有を解除しますか？",
                          MB_YESNO) == IDYES)
            ResetSimpleSharing();
        else
            AfxMessageBox("簡易ファイルの共有に関する設定は、データベースのセットアップが終わった後に\nサーバーユーティリティ内から行"
                          "うことができます。",
                          MB_OK);
    }
    return r;
}

void CCreateDBPage::OnChanged() { UpdateOk(); }

void CCreateDBPage::OnFileFolder() {}

void CCreateDBPage::OnShareFolder()
{
    CString folder;
    GetDlgItemText(IDC_CD_FOLDER, folder);
    const char* chosen = SelectFolder("共有フォルダを選択してください。", folder, 0x41, this);
    if (!chosen || !*chosen) return;
    folder = chosen;
    if (folder.Right(1) != "/") folder += "/";
    SetDlgItemText(IDC_CD_FOLDER, folder);
    UpdateOk();
}

void CCreateDBPage::OnOK()
{
    RunCreation();
    CPropertyPage::OnOK();
}

int CCreateDBPage::RunCreation()
{
    CString name, file, share, folder;
    GetDlgItemText(IDC_CD_NAME, name);
    GetDlgItemText(IDC_CD_FILE, file);
    GetDlgItemText(IDC_CD_SHARE, share);
    GetDlgItemText(IDC_CD_FOLDER, folder);
    bool hide = IsDlgButtonChecked(IDC_CD_HIDE) == BST_CHECKED;
    CProgressCtrl* progress = (CProgressCtrl*)GetDlgItem(IDC_CD_PROGRESS);
    auto at = [progress](int pos) {
        if (progress) progress->SetPos(pos);
    };
    if (name.IsEmpty() || folder.IsEmpty() || share.IsEmpty()) return -1;
    if (!IsFixedDisk(folder)) {
        AfxMessageBox("データベース、データフォルダは固定ディスク以外に指定できません。", MB_OK | MB_ICONERROR);
        return -1;
    }
    CWaitCursor wait;
    std::error_code ec;
    std::filesystem::create_directories(Native(folder), ec);
    // The backups' folder beside the data folder (the server's data root
    // when the settings name one).
    {
        std::filesystem::path data = Native(folder);
        while (data.has_parent_path() && data.filename().empty()) data = data.parent_path();
        std::string root = (LPCTSTR)GetServerSetting("dataroot", data.parent_path().c_str());
        std::filesystem::create_directories(std::filesystem::path(root) / "BackUp", ec);
    }
    at(3);
    if (hide && !(share.GetLength() >= 2 && share.Left(1) == "$" && share.Right(1) == "$")) share = "$" + share + "$";
    at(5);
    std::string shareName = (LPCTSTR)share;
    if (!net::ShareFolder(shareName).empty()) net::DelShare(shareName);
    at(6);
    // The share and the folder go to the suite's users group only; a share
    // that cannot be made is reported by its creation.
    if (CreateDataShare(share, folder, TRUE) != 1) return -1;
    std::string nativeFolder = Native(folder);
    while (nativeFolder.size() > 1 && nativeFolder.back() == '/') nativeFolder.pop_back();
    // The database server is started when it is not running.
    CServiceCmd({CServiceCmd::DatabaseServer()}).RunCommand("-start");
    at(10);
    SetServerValue("DBRESULT", "FALSE");
    SetServerValue("dbpath", file);
    SetServerValue("share", share);
    at(15);
    SetServerValue("picpath", folder);
    SetServerValue("NetShareFlg", hide ? "ON" : "OFF");
    at(20);

    Logins logins;
    LoadLogins(logins);
    CreateRequest request;
    request.database = name;
    request.shareName = share;
    request.adminLogin = logins.admin.user.c_str();
    // The administrator login gets a new random password (request's empty).
    request.masters = StandardMasters(7);
    request.dataFolder = nativeFolder;
    request.progress = at;
    char work[] = "/tmp/nxcreate.XXXXXX";
    if (!mkdtemp(work)) return -1;
    request.workDir = work;
    auto ask = [](const char* q) { return AfxMessageBox(q, MB_YESNO | MB_DEFBUTTON2) == IDYES; };
    CString message;
    int r = CreateServerDatabase(logins.sa, request, ask, message);
    // A maintenance password that does not connect is asked for.
    while (r == -1 && message == "SA（システム管理者）のパスワードを入力してください。") {
        CString login = logins.sa.user.c_str(), password = logins.sa.password.c_str();
        CLoginDlg dlg(message, login, password, this);
        if (dlg.DoModal() != IDOK) {
            r = 2;
            break;
        }
        logins.sa.user = (LPCTSTR)login;
        logins.sa.password = (LPCTSTR)password;
        r = CreateServerDatabase(logins.sa, request, ask, message);
        if (r == 1) SetSaPassword(password);
    }
    std::filesystem::remove_all(work, ec);
    if (r == 1) {
        at(100);
        SetServerValue("DBRESULT", "TRUE");
        AfxMessageBox("データベースの作成は正常に終了しました。", MB_OK | MB_ICONINFORMATION);
    } else if (r == 2) {
        AfxMessageBox("データベースの作成は中断されました。", MB_OK);
    } else {
        CString text = "データベースの作成中にエラーが発生しました。";
        if (!message.IsEmpty()) text += "\n" + message;
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
    }
    return r;
}
