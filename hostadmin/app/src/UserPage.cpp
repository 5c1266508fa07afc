// The users page: the system's users, their rights and passwords.
#include "HostAdminRes.h"
#include "HostAdminUI.h"
#include "ServerUsers.h"
#include "EntryKey.h"
#include "Sha1.h"
#include "dblink.h"
#include "dbms/odbc.h"

using namespace hostadmin;

namespace {

// OnUpdate shows this word in place of a password the page does not know. It must pass the empty
// check and IsValidPassword in CUserEditDlg::OnOK, or a change of rights could not be saved.
// GrantUserTables is not given it, so the user's real password stays.
const char* const kPlaceholder = "blankword";
// Must match the "on" mark that RightsMarks writes, spaces included, because RowWord and OnUpdate
// compare the whole cell text with it. A difference of one space would make every right read as
// off.
const char* const kMarkOn = "  ○  ";

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

const char* const kBadName =
    "ユーザー名に使用できない文字が含まれています。\nユーザー名には全角文字、半角英数字や'_'アンダースコアのみ使用可能です。";
const char* const kBadPassword =
    "パスワードに使用できない文字が含まれています。\nパスワードには半角英数字と'_'アンダースコアのみ使用可能です。";

}  // namespace

// ---- user dialog -------------------------------------------------------------------------

CUserEditDlg::CUserEditDlg(USEREDITINFO& info, CWnd* parent) : CDialog(IDD_USEREDIT, parent), m_info(info) {}

// One dialog serves adding and editing, and a name already filled in means an existing user. Name
// and passwords are then read-only and the three rights boxes stay open to change.
BOOL CUserEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_UE_NAME, m_info.name);
    SetDlgItemText(IDC_UE_PASSWD, m_info.password);
    SetDlgItemText(IDC_UE_CONFIRM, m_info.password);
    CheckDlgButton(IDC_UE_ADD, m_info.add ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_UE_UPDATE, m_info.update ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_UE_DELETE, m_info.remove ? BST_CHECKED : BST_UNCHECKED);
    if (!m_info.name.IsEmpty()) {
        for (UINT id : {IDC_UE_NAME, IDC_UE_PASSWD, IDC_UE_CONFIRM})
            if (CEdit* e = (CEdit*)GetDlgItem(id)) e->SetReadOnly(TRUE);
        GotoDlgCtrl(GetDlgItem(IDOK));
    } else {
        GotoDlgCtrl(GetDlgItem(IDC_UE_NAME));
    }
    // FALSE because GotoDlgCtrl has already placed the focus; TRUE would let the dialog manager
    // move it to the first control.
    return FALSE;
}

// The checks run in order and the first that fails shows its message and returns without
// CDialog::OnOK, so the dialog stays open with the input kept. m_info is written after the last
// check, so refused input never reaches OnAdd or OnUpdate.
void CUserEditDlg::OnOK()
{
    CString name, password, confirm;
    GetDlgItemText(IDC_UE_NAME, name);
    GetDlgItemText(IDC_UE_PASSWD, password);
    GetDlgItemText(IDC_UE_CONFIRM, confirm);
    if (name.IsEmpty()) {
        AfxMessageBox(LoadText(IDS_NO_NAME), MB_OK);
        GotoDlgCtrl(GetDlgItem(IDC_UE_NAME));
        return;
    }
    if (!IsValidUserName(name)) {
        AfxMessageBox(kBadName, MB_OK);
        return;
    }
    // Comes before the empty check: "Pw_1" with "Pw_2" stops here, while two empty fields are
    // equal and go on to the message for a missing password.
    if (password != confirm) {
        AfxMessageBox(LoadText(IDS_CONFIRM_PASSWD), MB_OK);
        if (CEdit* e = (CEdit*)GetDlgItem(IDC_UE_CONFIRM)) {
            GotoDlgCtrl(e);
            // Selects the whole text, so that typing replaces it.
            e->SetSel(0, -1);
        }
        return;
    }
    if (password.IsEmpty()) {
        AfxMessageBox("パスワードが入力されていません。", MB_OK);
        return;
    }
    if (!IsValidPassword(password)) {
        AfxMessageBox(kBadPassword, MB_OK);
        return;
    }
    m_info.name = name;
    m_info.password = password;
    m_info.add = IsDlgButtonChecked(IDC_UE_ADD) == BST_CHECKED;
    m_info.update = IsDlgButtonChecked(IDC_UE_UPDATE) == BST_CHECKED;
    m_info.remove = IsDlgButtonChecked(IDC_UE_DELETE) == BST_CHECKED;
    CDialog::OnOK();
}

// ---- password dialog ---------------------------------------------------------------------

CPasswordDlg::CPasswordDlg(const CString& user, const Logins& logins, CWnd* parent)
    : CDialog(IDD_PASSWORD, parent), m_user(user), m_logins(logins)
{
}

BOOL CPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PW_NAME, m_user);
    if (CEdit* e = (CEdit*)GetDlgItem(IDC_PW_NAME)) e->SetReadOnly(TRUE);
    return TRUE;
}

// The current password is not checked here, not even for being empty; ChangeUserPassword judges it
// against the server. The question comes before the comparison with the confirmation, so a
// mismatch is reported after a Yes.
void CPasswordDlg::OnOK()
{
    CString oldPw, newPw, confirm;
    GetDlgItemText(IDC_PW_OLD, oldPw);
    GetDlgItemText(IDC_PW_NEW, newPw);
    GetDlgItemText(IDC_PW_CONFIRM, confirm);
    if (newPw.IsEmpty()) {
        AfxMessageBox("新しいパスワードが入力されていません。", MB_OK);
        return;
    }
    if (confirm.IsEmpty()) {
        AfxMessageBox("確認用パスワードが入力されていません。", MB_OK);
        return;
    }
    if (!IsValidPassword(newPw)) {
        AfxMessageBox(kBadPassword, MB_OK);
        return;
    }
    if (AfxMessageBox("パスワードを変更します。よろしいですか？", MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    if (newPw != confirm) {
        AfxMessageBox("新しいパスワードと確認パスワードが違います。", MB_OK);
        return;
    }
    // The password changes in place: the login keeps its rights, and only
    // one who knows the current password changes it.
    CString message;
    CWaitCursor wait;
    // 1 means changed. For anything else its own message is shown, or the general one when it gave
    // none, and the dialog stays open for another try.
    if (ChangeUserPassword(m_logins.admin, m_user, oldPw, newPw, &message) != 1) {
        AfxMessageBox(message.IsEmpty() ? CString("システムに致命的なエラーが発生しました。\nサーバーのパスワードデータが変更できません。")
                                        : message,
                      MB_OK | MB_ICONERROR);
        return;
    }
    CDialog::OnOK();
}

// ---- users page --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUserDlg, CPropertyPage)
    ON_BN_CLICKED(IDC_US_ADD, OnAdd)
    ON_BN_CLICKED(IDC_US_UPDATE, OnUpdate)
    ON_BN_CLICKED(IDC_US_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_US_PASSWORD, OnPassword)
    ON_BN_CLICKED(IDC_US_ENTRY, OnEntry)
    ON_BN_CLICKED(IDC_US_ENTRYKEY, OnEntryKey)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_US_LIST, OnItemChanged)
END_MESSAGE_MAP()

int CUserDlg::InsertRow(int at, const CString& name, const CString& password, int word)
{
    // The cells are set through the index InsertItem returns, since a sorted list may place the
    // row elsewhere than asked.
    int row = m_list.InsertItem(at, name);
    CString add, update, remove;
    RightsMarks(word, add, update, remove);
    m_list.SetItemText(row, 1, password);
    m_list.SetItemText(row, 2, add);
    m_list.SetItemText(row, 3, update);
    m_list.SetItemText(row, 4, remove);
    return row;
}

// The list itself holds the rights: InsertRow turns a word into three marks and this turns them
// back. A row showing ○, ×, × gives RightsWord(true, false, false), the right to add alone.
int CUserDlg::RowWord(int row)
{
    return RightsWord(m_list.GetItemText(row, 2) == kMarkOn, m_list.GetItemText(row, 3) == kMarkOn,
                      m_list.GetItemText(row, 4) == kMarkOn);
}

// Works in three steps: make sure the administrator has rights, gather the names without repeats,
// then add a row for each name that is not hidden. It appends to the list, so Refresh empties it
// first.
void CUserDlg::FillUserList()
{
    const CString admin = m_logins.admin.user.c_str();
    int word = 0;
    // Rights that could not be read and rights read as 0 are treated alike: the administrator's
    // login is set up with its rights.
    if (!GetTablePermission(m_logins.saOnDb, "CONSTRUCTION", admin, word) || word == 0)
        AddAdminLogin(m_logins.saOnDb, admin, m_logins.admin.password.c_str());

    // The logins the suite registered, and any other login holding rights
    // on the photo tables.
    std::vector<CString> names;
    // Both sources can give the same login, so a name already gathered is skipped. The comparison
    // minds letter case, unlike the one in OnAdd.
    auto add = [&names](const CString& name) {
        for (const auto& n : names)
            if (n == name) return;
        names.push_back(name);
    };
    Cdblink link;
    // OpenConnect, SelectSQL and NextRec report success as 0, while EnumUserName below returns
    // nonzero. Without a connection no names are gathered and the list stays empty.
    if (link.OpenConnect(ServerConnect(m_logins.saOnDb.database.c_str(), m_logins.saOnDb.user.c_str(),
                                       m_logins.saOnDb.password.c_str())) == 0) {
        // The EXISTS leaves out registered names whose database role is gone, so a row from here
        // stands for a login that exists.
        if (link.SelectSQL("SELECT p.USER_NAME FROM USERPASSTABLE p WHERE EXISTS (SELECT 1 FROM pg_roles r WHERE "
                           "r.rolname = p.USER_NAME) ORDER BY 1") == 0)
            while (link.NextRec() == 0) add(link.GetValue(1));
        if (link.EnumUserName(m_logins.computer))
            for (int i = 0; i < link.m_strList.GetSize(); ++i) add(link.m_strList[i]);
        link.CloseDB();
    }
    for (const auto& name : names) {
        // The administrative logins get no row, so they cannot be picked for a change or deletion
        // on this page.
        if (name == "sa" || name == "dbo" || name == admin || name == m_logins.sa.user.c_str()) continue;
        // Starts at 0 for each name, so the rights of the name before cannot carry over when the
        // reading fails.
        int w = 0;
        GetTablePermission(m_logins.saOnDb, "CONSTRUCTION", name, w);
        InsertRow(m_list.GetItemCount(), name, "", w);
    }
}

void CUserDlg::UpdateButtons()
{
    BOOL selected = SelectedRow() >= 0;
    for (UINT id : {IDC_US_UPDATE, IDC_US_DELETE, IDC_US_PASSWORD})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(selected);
}

int CUserDlg::SelectedRow()
{
    // Until Refresh has subclassed the list it has no window to ask; -1 also stands for no
    // selection.
    if (!m_list.GetSafeHwnd()) return -1;
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    return pos ? m_list.GetNextSelectedItem(pos) : -1;
}

// Runs at each activation of the page, so it must stand repetition: the list is subclassed once,
// and logins, rows and columns are renewed every time.
void CUserDlg::Refresh()
{
    if (!m_list.GetSafeHwnd()) m_list.SubclassDlgItem(IDC_US_LIST, this);
    LoadLogins(m_logins);
    m_list.DeleteAllItems();
    // The remaining columns move down after each deletion, so deleting column 0 until it fails
    // removes them all.
    while (m_list.DeleteColumn(0)) {
    }
    m_list.InsertColumn(0, "ユーザー名", LVCFMT_LEFT, 200);
    // Width 0 keeps the column out of sight, but it must stay: the marks are read from columns 2
    // to 4 by number.
    m_list.InsertColumn(1, "パスワード", LVCFMT_LEFT, 0);
    m_list.InsertColumn(2, " 追  加 ", LVCFMT_CENTER, 70);
    m_list.InsertColumn(3, " 更  新 ", LVCFMT_CENTER, 70);
    m_list.InsertColumn(4, " 削  除 ", LVCFMT_CENTER, 70);
    {
        CWaitCursor wait;
        FillUserList();
    }
    if (CWnd* w = GetDlgItem(IDC_US_ADD)) w->EnableWindow(TRUE);
    UpdateButtons();
    Cdblink link;
    // Stays 0, and the box unchecked, when the connection or query fails or dbpath has no row.
    int entry = 0;
    if (link.OpenConnect(ServerConnect(m_logins.admin.database.c_str(), m_logins.admin.user.c_str(),
                                       m_logins.admin.password.c_str())) == 0 &&
        link.SelectSQL("SELECT UserEntryFlg FROM dbpath") == 0 && link.NextRec() == 0)
        entry = atoi(link.GetValue(1));
    CheckDlgButton(IDC_US_ENTRY, entry != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// In a sheet the database must be reachable before the page is filled; otherwise the sheet closes
// as cancelled and FALSE refuses the activation. The logins are loaded first because the
// connection is made with them.
BOOL CUserDlg::OnSetActive()
{
    BOOL r = CPropertyPage::OnSetActive();
    if (m_inSheet) {
        LoadLogins(m_logins);
        Cdblink link;
        if (link.OpenConnect(ServerConnect(m_logins.admin.database.c_str(), m_logins.admin.user.c_str(),
                                           m_logins.admin.password.c_str())) != 0) {
            AfxMessageBox("データベースが存在しません。データベースの作成を行ってから再度実行してください。", MB_OK);
            if (CPropertySheet* sheet = GetSheet()) sheet->EndDialog(IDCANCEL);
            return FALSE;
        }
    }
    Refresh();
    return r;
}

void CUserDlg::OnItemChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    // The buttons follow the list's present selection and not the notification, so selecting and
    // deselecting need no separate handling.
    UpdateButtons();
}

void CUserDlg::OnEntry()
{
    Cdblink link;
    if (link.OpenConnect(ServerConnect(m_logins.admin.database.c_str(), m_logins.admin.user.c_str(),
                                       m_logins.admin.password.c_str())) != 0)
        return;
    // Without a WHERE this sets the flag in every dbpath row. Refresh reads it back for the box.
    link.ExecSQL("UPDATE dbpath SET UserEntryFlg = ?", {IsDlgButtonChecked(IDC_US_ENTRY) == BST_CHECKED ? 1 : 0});
}

// The key a workstation asks for before a new user registers from it: the
// entry login's password as one line, shown to the server's administrator
// only on request.
void CUserDlg::OnEntryKey()
{
    CString user, password;
    // A missing entry login gives an empty key, so one test below covers it together with a key
    // that came out empty.
    CString key = GetEntryLogin(user, password) ? FormatEntryKey(password) : CString();
    password.Empty();
    if (key.IsEmpty()) {
        AfxMessageBox("登録キーがありません。\n「データベースの作成」を実行すると作成されます。", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CString text;
    text.Format("ワークステーションから新規ユーザーを登録するときに入力する登録キーです。\n"
                "ワークステーションの利用者に直接伝え、メモなどに残さないでください。\n\n登録キー：%s",
                (LPCTSTR)key);
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void CUserDlg::OnAdd()
{
    USEREDITINFO info;
    info.mode = 1;
    CUserEditDlg dlg(info, this);
    if (dlg.DoModal() != IDOK) return;
    // Letter case is ignored here: with "suzuki" listed, "SUZUKI" is refused before the server is
    // asked.
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (m_list.GetItemText(i, 0).CompareNoCase(info.name) == 0) {
            AfxMessageBox("ユーザーが既に存在します。", MB_OK);
            return;
        }
    CWaitCursor wait;
    // The row goes in before the login is made because RowWord takes the rights from its marks; a
    // failure below removes it again.
    int row = InsertRow(m_list.GetItemCount(), info.name, info.password, RightsWord(info.add, info.update, info.remove));
    CString message;
    if (AddUserLogin(m_logins.admin, m_logins.saOnDb, info.name, info.password, RowWord(row), &message) != 1) {
        // A login that could not be made is not shown as made.
        m_list.DeleteItem(row);
        CString text = "ユーザーを追加できませんでした。";
        if (!message.IsEmpty()) text += "\n" + message;
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return;
    }
    CString log;
    log.Format("%sのユーザーを追加しました。", (LPCTSTR)info.name);
    Cdblink().SetLog(m_logins.computer, "hostadmin", log);
}

void CUserDlg::OnUpdate()
{
    int row = SelectedRow();
    if (row < 0) return;
    CString name = m_list.GetItemText(row, 0);
    if (IsUserRunning(m_logins.admin, name)) {
        AfxMessageBox("現在、指定のユーザーはNorvix起動中のため編集できません。", MB_OK);
        return;
    }
    USEREDITINFO info;
    info.mode = 2;
    info.name = name;
    info.password = kPlaceholder;
    info.add = m_list.GetItemText(row, 2) == kMarkOn;
    info.update = m_list.GetItemText(row, 3) == kMarkOn;
    info.remove = m_list.GetItemText(row, 4) == kMarkOn;
    CUserEditDlg dlg(info, this);
    if (dlg.DoModal() != IDOK) return;
    CWaitCursor wait;
    // The row is replaced at the same index, so the order of the users stays. The new row is not
    // selected.
    m_list.DeleteItem(row);
    row = InsertRow(row, name, kPlaceholder, RightsWord(info.add, info.update, info.remove));
    // The word is read back from the new marks, so the grants asked for are those the list shows.
    GrantUserTables(m_logins.saOnDb, name, RowWord(row));
}

// Nothing is touched until the user is found not running and both questions, which default to No,
// are answered Yes. Then come photos, login, row and log entry, in that order.
void CUserDlg::OnDelete()
{
    int row = SelectedRow();
    if (row < 0) {
        AfxMessageBox(LoadText(IDS_SELECT_DELETE), MB_OK);
        return;
    }
    CString name = m_list.GetItemText(row, 0);
    if (IsUserRunning(m_logins.admin, name)) {
        AfxMessageBox("現在、指定のユーザーはNorvix起動中のため削除できません。", MB_OK);
        return;
    }
    CString q1, q2;
    q1.Format(LoadText(IDS_ASK_DELETE), (LPCTSTR)name);
    q2.Format(LoadText(IDS_ASK_DELETE_PHOTOS), (LPCTSTR)name);
    if (AfxMessageBox(q1, MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    if (AfxMessageBox(q2, MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    CWaitCursor wait;
    // The user's unfiled boxes and their photos go first; without a data
    // folder no file is touched.
    CString picpath;
    GetServerValue("picpath", picpath);
    DeleteUserPhotos(m_logins.saOnDb, name, picpath.IsEmpty() ? std::string() : dbms::ToUtf8((LPCTSTR)picpath));
    // The photo step has already run and is not undone here; on failure the row stays, so the
    // deletion can be tried again.
    if (DropUserLogin(m_logins.saOnDb, name) != 1) {
        AfxMessageBox("ユーザーを削除できませんでした。", MB_OK | MB_ICONERROR);
        return;
    }
    m_list.DeleteItem(row);
    // The selected row is gone, so the buttons that need a selection go off.
    UpdateButtons();
    CString log;
    log.Format("%sのユーザーを削除しました。", (LPCTSTR)name);
    Cdblink().SetLog(m_logins.computer, "hostadmin", log);
}

// The dialog does the whole change itself. Its result is not needed, as nothing visible in the
// list depends on the password.
void CUserDlg::OnPassword()
{
    int row = SelectedRow();
    if (row < 0) return;
    CPasswordDlg dlg(m_list.GetItemText(row, 0), m_logins, this);
    dlg.DoModal();
}
