// The data source set-up dialog.
#include "dbms/setup.h"

#include <afxwin.h>

#include <rc/resources.h>

#include <string>
#include <vector>

#include "dbms/dialect.h"
#include "win/pathmap.h"

namespace {

enum {
    IDD_SETUP = 100,
    IDC_DRIVER = 1001,
    IDC_NAME = 1002,
    IDC_SERVER = 1003,
    IDC_DATABASE = 1004,
    IDC_SERVER_LABEL = 1005,
    IDC_DATABASE_LABEL = 1006,
    IDC_NOTE = 1007,
};

struct Driver {
    const char* name;     // the driver manager's name of the driver
    bool server;          // a database server; otherwise a database file
};
const Driver kDrivers[] = {{"PostgreSQL ANSI", true}, {"SQLite3", false}};

class CSetupDlg : public CDialog {
public:
    CSetupDlg(CWnd* parent, const char* name) : CDialog(IDD_SETUP, parent), m_name(name ? name : "") {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CComboBox* box = static_cast<CComboBox*>(GetDlgItem(IDC_DRIVER));
        for (const Driver& d : kDrivers) box->AddString(d.name);
        box->SetCurSel(0);
        SetDlgItemText(IDC_NAME, m_name);
        ShowDriver();
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == IDC_DRIVER && HIWORD(wParam) == CBN_SELCHANGE) ShowDriver();
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnOK() override
    {
        CString name, server, database;
        GetDlgItemText(IDC_NAME, name);
        GetDlgItemText(IDC_SERVER, server);
        GetDlgItemText(IDC_DATABASE, database);
        name.Trim();
        server.Trim();
        database.Trim();
        const Driver& d = kDrivers[Selected()];
        std::string why;
        if (name.IsEmpty() || !dbms::CheckDataSourceName((LPCTSTR)name, &why)) {
            MessageBox(why.empty() ? "データソース名を入力してください。" : why.c_str(), NULL, MB_OK | MB_ICONSTOP);
            return;
        }
        if ((d.server && (server.IsEmpty() || database.IsEmpty())) || (!d.server && database.IsEmpty())) {
            MessageBox(d.server ? "サーバ名とデータベース名を入力してください。" : "データベースファイルを入力してください。",
                       NULL, MB_OK | MB_ICONSTOP);
            return;
        }
        // Connect texts end a value at ";": such values are not taken.
        if (server.FindOneOf(";{}") >= 0 || database.FindOneOf(";{}") >= 0) {
            MessageBox("サーバ名とデータベース名には「;」「{」「}」は使用できません。", NULL, MB_OK | MB_ICONSTOP);
            return;
        }
        if (!dbms::DataSourceAttribute((LPCTSTR)name, "Driver").empty()) {
            if (MessageBox("既に同名のデータソースが存在します。上書きしてもよろしいですか？", NULL, MB_YESNO) != IDYES)
                return;
            dbms::RemoveDataSource((LPCTSTR)name);
        }
        std::vector<std::string> attrs;
        if (d.server) {
            attrs = {std::string("Servername=") + (LPCTSTR)server, std::string("SERVER=") + (LPCTSTR)server,
                     std::string("Database=") + (LPCTSTR)database, "ConnSettings=SET client_encoding TO 'UTF8'"};
        } else {
            std::string file = win::ToLinuxPath(database);
            if (file.empty()) file = (LPCTSTR)database;
            attrs = {"Database=" + file, std::string("DBQ=") + (LPCTSTR)database, "Timeout=30000"};
        }
        if (!dbms::AddDataSource((LPCTSTR)name, d.name, attrs, &why)) {
            CString text = "データソースを作成できませんでした。";
            if (!why.empty()) text += CString("\n\n") + why.c_str();
            MessageBox(text, NULL, MB_OK | MB_ICONSTOP);
            return;
        }
        EndDialog(IDOK);
    }

private:
    int Selected()
    {
        int sel = static_cast<CComboBox*>(GetDlgItem(IDC_DRIVER))->GetCurSel();
        return sel >= 0 && sel < (int)(sizeof kDrivers / sizeof kDrivers[0]) ? sel : 0;
    }
    void ShowDriver()
    {
        const Driver& d = kDrivers[Selected()];
        GetDlgItem(IDC_SERVER)->EnableWindow(d.server);
        GetDlgItem(IDC_SERVER_LABEL)->EnableWindow(d.server);
        SetDlgItemText(IDC_DATABASE_LABEL, d.server ? "データベース名" : "データベースファイル");
        SetDlgItemText(IDC_NOTE, d.server ? "ネットワーク版のデータベースサーバに接続します。"
                                          : "このコンピュータのデータベースファイルを使用します。");
    }
    CString m_name;
};

}  // namespace

namespace dbms {

BOOL SQLCreateDataSource(HWND owner, const char* suggestedName)
{
    HINSTANCE old = AfxGetResourceHandle();
    AfxSetResourceHandle(rc::ThisModule());
    CSetupDlg dlg(CWnd::FromHandle(owner), suggestedName);
    int result = (int)dlg.DoModal();
    AfxSetResourceHandle(old);
    return result == IDOK;
}

}  // namespace dbms
