/*
 * Runs the connection checker's window: it finds the computer to check, runs the checks of
 * CLinkChecks against it and shows their progress and result text. A name typed, picked from the
 * list or given at start goes through Lookup, which fills the name and address fields and leaves
 * the short host name in m_strComputer. The check buttons work on m_strComputer, so a search or a
 * selection has to come before them; "ALL Check" does the search itself. Each check runs
 * synchronously through RunCheck, which wires the progress bar and catches database exceptions.
 * m_bCheckFailed carries such an exception back to the "ALL Check" loop.
 */
#include "LinkProbeDlg.h"

#include <arpa/inet.h>
#include <netdb.h>

#include "net/net.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CLinkProbeDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_GETLIST, OnGetList)
    ON_LBN_SELCHANGE(IDC_SERVERLIST, OnSelectComputer)
    ON_BN_CLICKED(IDC_SEARCH, OnSearch)
    ON_BN_CLICKED(IDC_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_ALLCHECK, OnAllCheck)
    ON_BN_CLICKED(IDC_PING, OnPingCheck)
    ON_BN_CLICKED(IDC_ODBC, OnOdbcCheck)
    ON_BN_CLICKED(IDC_SQL, OnSqlCheck)
    ON_BN_CLICKED(IDC_SHARE, OnShareCheck)
END_MESSAGE_MAP()

namespace {

// The official name and first address of a host name or address text.
bool Lookup(const CString& name, std::string& official, std::string& address, int& error)
{
    struct addrinfo hints;
    // getaddrinfo requires the hint fields that are not used to be zero. AF_INET limits the
    // results to IPv4, which makes the cast to sockaddr_in below valid.
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    struct addrinfo* res = NULL;
    error = getaddrinfo(name, NULL, &hints, &res);
    if (error != 0 || !res) return false;
    char buf[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &reinterpret_cast<struct sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
    address = buf;
    // Copied into the caller's string before freeaddrinfo, because ai_canonname belongs to the
    // result list. Without a canonical name the text that was asked for stands in.
    official = res->ai_canonname ? res->ai_canonname : (LPCTSTR)name;
    freeaddrinfo(res);
    return true;
}

CString ShortName(const std::string& official)
{
    // Cuts at the first dot: "pc1.example.local" has it at index 3 and gives "pc1". A name without
    // a dot is returned whole.
    CString s = official.c_str();
    int dot = s.Find('.');
    return dot >= 0 ? s.Left(dot) : s;
}

}  // namespace

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CLinkProbeDlg::CLinkProbeDlg(CWnd* pParent) : CDialog(IDD_LINKPROBE_DIALOG, pParent), m_bCheckFailed(FALSE)
{
    m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
}

void CLinkProbeDlg::DoDataExchange(CDataExchange* pDX)
{
    // The handlers below do not call UpdateData, so typed text reaches m_strComputer through
    // OnSearch, not through this exchange.
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TREE, m_tree);
    DDX_Text(pDX, IDC_COMPUTER, m_strComputer);
}

BOOL CLinkProbeDlg::OnInitDialog()
{
    // Has to run first: it performs the data exchange that attaches m_tree to its control.
    CDialog::OnInitDialog();
    CString about;
    about.LoadString(IDS_ABOUTBOX);
    CMenu* sys = GetSystemMenu(FALSE);
    if (sys && !about.IsEmpty()) {
        sys->AppendMenu(MF_SEPARATOR);
        sys->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_header.SetTitleText("サーバーへの接続確認");
    m_header.SetDescText(
        "選択されたコンピュータへ接続確認します。\n"
        "コンピューター名を入力し、「ALL Check」ボタンを押すと全ての接続チェックを行います。\n\n"
        "コンピューター名やIPアドレスが分からない場合は「リスト取得」ボタンを押すとネットワーク上の\n"
        "全てのコンピューターがリスト表示されます。（リストの取得には時間がかかる場合があります。）");
    m_header.SetIconHandle(m_hIcon);
    m_header.SetHeaderHeight(100);
    m_header.Init(this);
    m_header.MoveCtrls(this);
    // The socket layer needs no start-up here: name lookup and ICMP sockets
    // are always available.
    // This computer's address.
    std::string official, address;
    int error = 0;
    // A failed lookup of the own name is not reported; the field then shows 0.0.0.0.
    if (!Lookup(net::ComputerName().c_str(), official, address, error)) address = "0.0.0.0";
    SetAddressText(IDC_MYADDRESS, address);

    for (UINT id : {IDC_PING_PROGRESS, IDC_ODBC_PROGRESS, IDC_SQL_PROGRESS, IDC_SHARE_PROGRESS, IDC_PORT_PROGRESS}) {
        CProgressCtrl* bar = (CProgressCtrl*)GetDlgItem(id);
        // The checks report progress as 0 to 100, so their values can go to SetPos unscaled.
        if (bar) bar->SetRange(0, 100);
    }
    if (!m_strCommandLine.IsEmpty()) {
        m_strComputer = m_strCommandLine;
        // OnSearch reads the name from the edit box, so the text must be there before the call.
        // Only the lookup runs at start; the checks wait for a button.
        SetDlgItemText(IDC_COMPUTER, m_strComputer);
        OnSearch();
    }
    return TRUE;
}

void CLinkProbeDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of a system command id internally, so they are masked off.
    // IDM_ABOUTBOX must therefore have those bits zero, or the comparison would not match.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

// Minimised, the window shows the application icon centred.
void CLinkProbeDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        CRect rect;
        GetClientRect(&rect);
        // The +1 rounds an odd remainder up: a width of 37 with a 32 pixel icon gives (37 - 32 +
        // 1) / 2 = 3.
        int x = (rect.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
        int y = (rect.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
        return;
    }
    CDialog::OnPaint();
}

HBRUSH CLinkProbeDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (!pWnd) return brush;
    int id = pWnd->GetDlgCtrlID();
    CString text;
    pWnd->GetWindowText(text);
    bool red = false;
    // Ping appends RTT and TTL lines to the success text, so the text is searched for here. The
    // other checks leave exactly the success text and are compared whole. An empty label is not
    // coloured.
    if (id == IDC_PING_RESULT)
        red = !text.IsEmpty() && text.Find(LINKPROBE_OK_TEXT) < 0;
    else if (id == IDC_ODBC_RESULT || id == IDC_SQL_RESULT || id == IDC_SHARE_RESULT)
        red = !text.IsEmpty() && text != LINKPROBE_OK_TEXT;
    if (red) pDC->SetTextColor(RGB(255, 0, 0));
    return brush;
}

void CLinkProbeDlg::SetAddressText(UINT id, const std::string& address)
{
    CIPAddressCtrl* ip = (CIPAddressCtrl*)GetDlgItem(id);
    if (!ip) return;
    ip->ClearAddress();
    struct in_addr a;
    if (inet_pton(AF_INET, address.c_str(), &a) == 1) ip->SetAddress(ntohl(a.s_addr));
}

CString CLinkProbeDlg::AddressText(UINT id)
{
    CIPAddressCtrl* ip = (CIPAddressCtrl*)GetDlgItem(id);
    // A blank field gives an empty string, which makes CLinkChecks::Ping resolve the computer name
    // itself.
    if (!ip || ip->IsBlank()) return CString();
    DWORD a = 0;
    ip->GetAddress(a);
    CString s;
    s.Format("%u.%u.%u.%u", (unsigned)(a >> 24) & 0xFF, (unsigned)(a >> 16) & 0xFF, (unsigned)(a >> 8) & 0xFF,
             (unsigned)a & 0xFF);
    return s;
}

void CLinkProbeDlg::ShowHost(const std::string& official, const std::string& address)
{
    SetAddressText(IDC_IPADDRESS, address);
    SetDlgItemText(IDC_COMPUTER, official.c_str());
    // The box shows the full official name, but the checks get the short one.
    m_strComputer = ShortName(official);
}

// The servers of the network: the computers of the network table.
void CLinkProbeDlg::OnGetList()
{
    CWaitCursor wait;
    CListBox* list = (CListBox*)GetDlgItem(IDC_SERVERLIST);
    // Drawing is held off while the list is refilled and must be turned on again afterwards.
    list->SetRedraw(FALSE);
    list->ResetContent();
    // Appended in the order found, as the server list gives them.
    for (const auto& c : net::EnumComputers()) list->InsertString(-1, c.c_str());
    list->SetRedraw(TRUE);
}

void CLinkProbeDlg::OnSelectComputer()
{
    CListBox* list = (CListBox*)GetDlgItem(IDC_SERVERLIST);
    int sel = list->GetCurSel();
    // GetCurSel returns a negative value when nothing is selected.
    if (sel < 0) return;
    CString name;
    list->GetText(sel, name);
    // List entries may carry the prefix " - ", which is not part of the host name: " - PC1" is
    // looked up as "PC1".
    if (name.Left(3) == " - ") name = name.Mid(3);
    std::string official, address;
    int error = 0;
    if (Lookup(name, official, address, error)) {
        ShowHost(official, address);
    } else {
        CString msg;
        msg.Format("IPアドレスの取得に失敗しました。\n%s(%d)", gai_strerror(error), error);
        AfxMessageBox(msg);
        ((CIPAddressCtrl*)GetDlgItem(IDC_IPADDRESS))->ClearAddress();
    }
}

void CLinkProbeDlg::OnSearch()
{
    CWaitCursor wait;
    CString name;
    GetDlgItemText(IDC_COMPUTER, name);
    CString address = AddressText(IDC_IPADDRESS);
    std::string official, addr;
    int error = 0;
    // The name takes precedence; the address field is used only when the name box is empty.
    if (!name.IsEmpty()) {
        if (Lookup(name, official, addr, error)) {
            ShowHost(official, addr);
        } else {
            CString msg;
            msg.Format("IPアドレスの取得に失敗しました。\n%s(%d)", gai_strerror(error), error);
            AfxMessageBox(msg);
            ((CIPAddressCtrl*)GetDlgItem(IDC_IPADDRESS))->ClearAddress();
        }
    } else if (address.IsEmpty()) {
        AfxMessageBox("サーバーが特定できません", MB_ICONINFORMATION);
    } else if (Lookup(address, official, addr, error)) {
        // The address field is left as the user entered it; only the name is filled in.
        SetDlgItemText(IDC_COMPUTER, official.c_str());
        m_strComputer = ShortName(official);
    } else {
        CString msg;
        msg.Format("コンピュータ名の取得に失敗しました。\n%s(%d)", gai_strerror(error), error);
        AfxMessageBox(msg);
        // With m_strComputer empty, RunCheck returns before starting a check.
        m_strComputer.Empty();
        SetDlgItemText(IDC_COMPUTER, "");
    }
}

void CLinkProbeDlg::OnClear()
{
    for (UINT id : {IDC_PING_PROGRESS, IDC_ODBC_PROGRESS, IDC_SQL_PROGRESS, IDC_SHARE_PROGRESS})
        ((CProgressCtrl*)GetDlgItem(id))->SetPos(0);
    for (UINT id : {IDC_PING_RESULT, IDC_ODBC_RESULT, IDC_SQL_RESULT, IDC_SHARE_RESULT, IDC_SHARE_COMPUTER,
                    IDC_SHARE_NAME, IDC_COMPUTER})
        SetDlgItemText(id, "");
    ((CIPAddressCtrl*)GetDlgItem(IDC_IPADDRESS))->ClearAddress();
    ((CListBox*)GetDlgItem(IDC_SERVERLIST))->ResetContent();
    m_strComputer.Empty();
}

void CLinkProbeDlg::Reset(UINT progress, UINT label)
{
    ((CProgressCtrl*)GetDlgItem(progress))->SetPos(0);
    SetDlgItemText(label, "");
}

// A database error that escapes the check ends it with the framework's
// standard error box for a failed command, and ends "ALL Check" as well.
void CLinkProbeDlg::RunCheck(UINT progress, UINT label, const std::function<int(CString&)>& check)
{
    // Done before the test for a computer, so an earlier result does not stay on screen when no
    // check runs.
    Reset(progress, label);
    if (m_strComputer.IsEmpty()) return;
    CWaitCursor wait;
    CProgressCtrl* bar = (CProgressCtrl*)GetDlgItem(progress);
    // The callback holds a plain pointer to the bar, so both ways out of this method clear it.
    m_checks.m_progress = [bar](int v) { bar->SetPos(v); };
    CString text;
    try {
        // The return value is not used: the outcome is shown by the text, and OnCtlColor picks the
        // colour by comparing that text.
        check(text);
    } catch (CDBException* e) {
        m_checks.m_progress = nullptr;
        // The text set before the exception is still shown. For example, when granting rights
        // fails and dropping the test login then fails too, the label keeps the message about the
        // rights.
        SetDlgItemText(label, text);
        m_bCheckFailed = TRUE;
        e->ReportError(MB_ICONEXCLAMATION);
        // MFC exceptions caught by pointer have to be released with Delete.
        e->Delete();
        return;
    }
    SetDlgItemText(label, text);
    m_checks.m_progress = nullptr;
}

void CLinkProbeDlg::OnAllCheck()
{
    CString name;
    GetDlgItemText(IDC_COMPUTER, name);
    if (name.IsEmpty()) return;
    SetDlgItemText(IDC_SHARE_COMPUTER, "");
    SetDlgItemText(IDC_SHARE_NAME, "");
    for (UINT id : {IDC_PING_PROGRESS, IDC_PORT_PROGRESS, IDC_ODBC_PROGRESS, IDC_SQL_PROGRESS, IDC_SHARE_PROGRESS})
        ((CProgressCtrl*)GetDlgItem(id))->SetPos(0);
    for (UINT id : {IDC_PING_RESULT, IDC_PORT_RESULT, IDC_ODBC_RESULT, IDC_SQL_RESULT, IDC_SHARE_RESULT})
        SetDlgItemText(id, "");
    // Brings m_strComputer and the address field in line with the typed name before the checks use
    // them.
    OnSearch();
    // A check started by its own button may have left the flag set, which would stop the loop
    // after the first check.
    m_bCheckFailed = FALSE;
    for (void (CLinkProbeDlg::*check)() : {&CLinkProbeDlg::OnPingCheck, &CLinkProbeDlg::OnOdbcCheck,
                                            &CLinkProbeDlg::OnSqlCheck, &CLinkProbeDlg::OnShareCheck}) {
        (this->*check)();
        // Only a database exception sets the flag. A check that fails with a result text does not
        // stop the ones after it.
        if (m_bCheckFailed) break;
    }
}

void CLinkProbeDlg::OnPingCheck()
{
    // The lambda captures this local by reference, which holds because RunCheck calls it before
    // returning.
    CString address = AddressText(IDC_IPADDRESS);
    RunCheck(IDC_PING_PROGRESS, IDC_PING_RESULT,
             [&](CString& text) { return m_checks.Ping(m_strComputer, address, text); });
}

void CLinkProbeDlg::OnOdbcCheck()
{
    RunCheck(IDC_ODBC_PROGRESS, IDC_ODBC_RESULT, [&](CString& text) { return m_checks.Odbc(m_strComputer, text); });
}

void CLinkProbeDlg::OnSqlCheck()
{
    RunCheck(IDC_SQL_PROGRESS, IDC_SQL_RESULT, [&](CString& text) { return m_checks.Sql(m_strComputer, text); });
}

void CLinkProbeDlg::OnShareCheck()
{
    SetDlgItemText(IDC_SHARE_COMPUTER, "");
    SetDlgItemText(IDC_SHARE_NAME, "");
    // Share fills these from the data folder path, split at the first backslash: "srv\photo\data"
    // gives "srv" and "photo\data". They stay empty if the check does not get that far, and are
    // shown even when a later step of it fails.
    CString computer, share;
    RunCheck(IDC_SHARE_PROGRESS, IDC_SHARE_RESULT,
             [&](CString& text) { return m_checks.Share(m_strComputer, text, computer, share); });
    SetDlgItemText(IDC_SHARE_COMPUTER, computer);
    SetDlgItemText(IDC_SHARE_NAME, share);
}
