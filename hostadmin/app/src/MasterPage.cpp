// The business masters page: the names of the masters and their
// classification rows in the server database.
#include <afxdb.h>

#include <XRegKey.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "HostAdminRes.h"
#include "HostAdminUI.h"
#include "ApiConnect.h"
#include "MasterApi.h"
#include "MasterImport.h"
#include "RegLayout.h"
#include "RegTable.h"
#include "dblink.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

using namespace hostadmin;

namespace {

const char* const kAddEntry = "（新規追加）";

// The photo database opened as the administrator, for the name table.
class AdminDatabase {
public:
    AdminDatabase()
    {
        LoadLogins(m_logins);
        try {
            m_db.OpenEx(ServerConnect(m_logins.admin.database.c_str(), m_logins.admin.user.c_str(),
                                      m_logins.admin.password.c_str())
                            .c_str(),
                        CDatabase::noOdbcDialog);
        } catch (CException* e) {
            e->Delete();
        }
    }
    CDatabase* Get() { return m_db.IsOpen() ? &m_db : nullptr; }
    Logins m_logins;

private:
    CDatabase m_db;
};

// The photo library writes the CSV file on its own connection: for the
// time of the export it gets a data source of the server database, made
// current for this account, and the administrator login. The account's
// current data source is put back afterwards.
int ExportWithAdminLogin(CWnd* owner, int master)
{
    Logins logins;
    LoadLogins(logins);
    const char* source = "NxHostMasterExport";
    if (!dbms::AddDataSource(source, (LPCTSTR)GetServerSetting("driver", "PostgreSQL ANSI"),
                             {"Servername=" + std::string((LPCTSTR)GetServerSetting("host", "localhost")),
                              "Port=" + std::string((LPCTSTR)GetServerSetting("port", "5432")),
                              "Database=" + logins.admin.database, "ConnSettings=SET client_encoding TO 'UTF8'"}))
        return 0;
    CString saved, name = source;
    bool hadCurrent = RegGetCurDsn(saved) == ERROR_SUCCESS && !saved.IsEmpty();
    RegSetCurDsn(name);
    int result = 0;
    bool acquired = false;
    try {
        AcquireApiDatabase(logins.admin.user.c_str(), logins.admin.password.c_str());
        acquired = true;
        result = ExportMst(owner, master);
    } catch (CException* e) {
        e->Delete();
    }
    if (acquired) ReleaseApiDatabase();
    if (hadCurrent) {
        RegSetCurDsn(saved);
    } else {
        CXRegKey key;
        if (key.OpenPath(HKEY_CURRENT_USER, PB_DB_KEY "ODBC") == ERROR_SUCCESS) key.RegDeleteValueA("DSN");
    }
    dbms::RemoveDataSource(source);
    return result;
}

}  // namespace

int DeleteMasterData(int master, BOOL withName)
{
    Logins logins;
    LoadLogins(logins);
    Cdblink link;
    if (link.OpenConnect(ServerConnect(logins.admin.database.c_str(), logins.admin.user.c_str(),
                                       logins.admin.password.c_str())) != 0)
        return 0;
    if (master < 0) {
        if (link.ExecSQL("DELETE FROM MASTER") != 0 || link.ExecSQL("DELETE FROM ENTMASTER") != 0) return 0;
        if (withName && link.ExecSQL("DELETE FROM REGTABLE") != 0) return 0;
        return 1;
    }
    if (link.ExecSQL("DELETE FROM MASTER WHERE EMS_RECNO IN (SELECT EMS_RECNO FROM ENTMASTER WHERE EMS_TYPE = ?)",
                     {master}) != 0 ||
        link.ExecSQL("DELETE FROM ENTMASTER WHERE EMS_TYPE = ?", {master}) != 0)
        return 0;
    if (withName && link.ExecSQL("DELETE FROM REGTABLE WHERE REG_ID = 0 AND CON_RECNO = ?", {master}) != 0) return 0;
    return 1;
}

// ---- name dialog ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMasterNameDlg, CDialog)
    ON_EN_CHANGE(IDC_MN_NAME, OnChange)
END_MESSAGE_MAP()

CMasterNameDlg::CMasterNameDlg(CComboBox* existing, CWnd* parent)
    : CDialog(IDD_MASTERNAME, parent), m_existing(existing)
{
}

BOOL CMasterNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CEdit* e = (CEdit*)GetDlgItem(IDC_MN_NAME)) {
        e->LimitText(40);
        GotoDlgCtrl(e);
    }
    OnChange();
    return FALSE;
}

void CMasterNameDlg::OnChange()
{
    CString text;
    GetDlgItemText(IDC_MN_NAME, text);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!text.IsEmpty());
}

void CMasterNameDlg::OnOK()
{
    CString text;
    GetDlgItemText(IDC_MN_NAME, text);
    if (text.IsEmpty()) return;
    // Only an equal name is refused; a name that begins another one is a
    // name of its own.
    if (m_existing)
        for (int i = 0; i < m_existing->GetCount(); ++i) {
            CString n;
            m_existing->GetLBText(i, n);
            if (n != kAddEntry && n.CompareNoCase(text) == 0) {
                AfxMessageBox("既に同名の名称が存在します。", MB_OK);
                if (CEdit* e = (CEdit*)GetDlgItem(IDC_MN_NAME)) {
                    GotoDlgCtrl(e);
                    e->SetSel(0, -1);
                }
                return;
            }
        }
    m_name = text;
    CDialog::OnOK();
}

// ---- masters page -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CJmst_Dlg, CPropertyPage)
    ON_CBN_SELCHANGE(IDC_MS_LIST, OnSelChange)
    ON_BN_CLICKED(IDC_MS_INIT, OnInitialize)
    ON_BN_CLICKED(IDC_MS_READ, OnRead)
    ON_BN_CLICKED(IDC_MS_WRITE, OnWrite)
    ON_BN_CLICKED(IDC_MS_DELETE, OnDelete)
END_MESSAGE_MAP()

void CJmst_Dlg::Refresh()
{
    CComboBox* combo = (CComboBox*)GetDlgItem(IDC_MS_LIST);
    if (!combo) return;
    AdminDatabase db;
    if (!db.Get()) return;
    CMasterNameTable table(db.Get());
    CStringArray names;
    CDWordArray numbers;
    if (table.GetNameList(names, numbers) && names.GetSize() > 0) {
        combo->ResetContent();
        for (int i = 0; i < names.GetSize(); ++i) combo->SetItemData(combo->AddString(names[i]), numbers[i]);
        combo->AddString(kAddEntry);
    } else {
        combo->ResetContent();
        int number = table.AddName("国土交通省");
        combo->SetItemData(combo->AddString("国土交通省"), (DWORD_PTR)number);
    }
    combo->SetCurSel(0);
    m_index = 0;
    UpdateButtons();
}

void CJmst_Dlg::UpdateButtons()
{
    bool first = m_index == 0;
    for (UINT id : {IDC_MS_INIT, IDC_MS_INITNOTE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(first);
    for (UINT id : {IDC_MS_DELETE, IDC_MS_DELNOTE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!first);
}

void CJmst_Dlg::OnSelChange()
{
    CComboBox* combo = (CComboBox*)GetDlgItem(IDC_MS_LIST);
    int sel = combo->GetCurSel();
    CString text;
    if (sel >= 0) combo->GetLBText(sel, text);
    if (text == kAddEntry) {
        CMasterNameDlg dlg(combo, this);
        if (dlg.DoModal() != IDOK) {
            combo->SetCurSel(m_index);
            return;
        }
        AdminDatabase db;
        int number = db.Get() ? CMasterNameTable(db.Get()).AddName(dlg.m_name) : -1;
        if (number < 0) {
            AfxMessageBox("マスター名称を登録できませんでした。", MB_OK | MB_ICONERROR);
            combo->SetCurSel(m_index);
            return;
        }
        int at = combo->InsertString(combo->GetCount() - 1, dlg.m_name);
        combo->SetItemData(at, (DWORD_PTR)number);
        combo->SetCurSel(at);
        sel = at;
    }
    m_index = sel;
    UpdateButtons();
}

void CJmst_Dlg::OnInitialize()
{
    CWnd* owner = GetParent() ? GetParent() : this;
    const char* title = "事業マスター初期化";
    if (owner->MessageBox("事業マスターを初期化します。\n現在の事業マスターの内容は消去されます。よろしいですか？", title,
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    CWaitCursor wait;
    DeleteMasterData(-1, TRUE);
    AdminDatabase db;
    bool ok = db.Get() != nullptr;
    std::vector<MasterFile> files = StandardMasters(8);
    static const char* const names[] = {"国土交通省",       "東京都",           "日本道路公団",     "土地改良事業",
                                        "建築、電気・機械設備", "首都高速道路公団", "国土交通省港湾局",
                                        "国土交通省(平成18年改定版)"};
    CMasterImport import(MaxRecno(db.m_logins.admin, "EMS_RECNO", "ENTMASTER"),
                         MaxRecno(db.m_logins.admin, "MST_RECNO", "MASTER"));
    char work[] = "/tmp/nxmaster.XXXXXX";
    bool madeWork = ok && mkdtemp(work) != nullptr;
    ok = ok && madeWork;
    for (int i = 0; ok && i < 8; ++i) {
        int number = CMasterNameTable(db.Get()).AddName(names[i]);
        // A shipped table missing from the program folder fails the initialisation.
        auto file = std::find_if(files.begin(), files.end(), [i](const MasterFile& m) { return m.masterNo == i + 1; });
        ok = number >= 0 && file != files.end() &&
             import.ImportBusinessMaster(file->csvFile, number, db.m_logins.admin, work) == 1;
    }
    if (madeWork) {
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }
    if (ok)
        owner->MessageBox("事業マスターの初期化は正常に終了しました。", title, MB_OK | MB_ICONINFORMATION);
    else
        owner->MessageBox("事業マスターの初期化に失敗しました。", title, MB_OK | MB_ICONERROR);
}

void CJmst_Dlg::OnRead()
{
    CComboBox* combo = (CComboBox*)GetDlgItem(IDC_MS_LIST);
    int sel = combo->GetCurSel();
    if (sel < 0) return;
    CString name;
    combo->GetLBText(sel, name);
    CWnd* owner = GetParent() ? GetParent() : this;
    const char* title = "事業マスター読込み";
    CString question;
    question.Format("ＣＳＶファイルを読み込み、%sマスターを初期化します。\n現在の%sマスターの内容は消去されます。よろしいですか？",
                    (LPCTSTR)name, (LPCTSTR)name);
    if (owner->MessageBox(question, title, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
    CFileDialog dlg(TRUE, ".csv", "*.csv", 0x8000C, "CSVﾌｧｲﾙ(*.csv)|*.csv|全てのﾌｧｲﾙ(*.*)|*.*|", this);
    dlg.m_ofn.lpstrTitle = title;
    if (dlg.DoModal() != IDOK) return;
    CWaitCursor wait;
    int number = (int)combo->GetItemData(sel);
    Logins logins;
    LoadLogins(logins);
    // The rows are replaced only when the file reads as a master.
    CString why;
    CMasterImport import(MaxRecno(logins.admin, "EMS_RECNO", "ENTMASTER"), MaxRecno(logins.admin, "MST_RECNO", "MASTER"));
    char work[] = "/tmp/nxmaster.XXXXXX";
    bool ok = mkdtemp(work) != nullptr && DeleteMasterData(number, FALSE) == 1 &&
              import.ImportBusinessMaster(dbms::ToUtf8((LPCTSTR)dlg.GetPathName()), number, logins.admin, work, &why) == 1;
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    CString text;
    text.Format("%sマスターの読込み", (LPCTSTR)name);
    if (ok)
        owner->MessageBox(text + "は正常に終了しました。", title, MB_OK | MB_ICONINFORMATION);
    else
        owner->MessageBox(text + "に失敗しました。" + (why.IsEmpty() ? CString() : "\n" + why), title, MB_OK | MB_ICONERROR);
}

void CJmst_Dlg::OnWrite()
{
    CComboBox* combo = (CComboBox*)GetDlgItem(IDC_MS_LIST);
    int sel = combo->GetCurSel();
    if (sel < 0) return;
    CString name;
    combo->GetLBText(sel, name);
    CWnd* owner = GetParent() ? GetParent() : this;
    const char* title = "事業マスターＣＳＶ出力";
    int result = ExportWithAdminLogin(owner, (int)combo->GetItemData(sel));
    if (result == 2) return;
    if (result == 1) {
        CString log;
        log.Format("%sマスターをＣＳＶ出力しました", (LPCTSTR)name);
        Cdblink().SetLog(GetServerComputerName(), "HostAdmin", log);
        owner->MessageBox("事業マスターの出力は正常に終了しました。", title, MB_OK | MB_ICONINFORMATION);
    } else {
        owner->MessageBox("事業マスターの出力に失敗しました。", title, MB_OK | MB_ICONERROR);
    }
}

void CJmst_Dlg::OnDelete()
{
    CComboBox* combo = (CComboBox*)GetDlgItem(IDC_MS_LIST);
    int sel = combo->GetCurSel();
    if (sel < 0) return;
    CString name;
    combo->GetLBText(sel, name);
    CWnd* owner = GetParent() ? GetParent() : this;
    const char* title = "事業マスター削除";
    CString question;
    question.Format("%sマスターを削除します。よろしいですか？", (LPCTSTR)name);
    if (owner->MessageBox(question, title, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
    CWaitCursor wait;
    CString done;
    done.Format("事業マスター「%s」は削除されました。", (LPCTSTR)name);
    // Without the database nothing is deleted, and that is said.
    if (DeleteMasterData((int)combo->GetItemData(sel), TRUE) != 1) {
        owner->MessageBox("事業マスターを削除できませんでした。", title, MB_OK | MB_ICONERROR);
        return;
    }
    combo->DeleteString(sel);
    combo->SetCurSel(0);
    m_index = 0;
    UpdateButtons();
    owner->MessageBox(done, title, MB_OK);
}
