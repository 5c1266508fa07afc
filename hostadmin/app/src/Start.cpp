// The start of the server utility: the checks in their order, the window of
// the mode, and the stop that gives the clients the database back.
#include <XRegKey.h>

#include "AdminLogin.h"
#include "HostAdminRes.h"
#include "HostAdminUI.h"
#include "ServerCreate.h"
#include "StartChecks.h"
#include "dblink.h"
#include "dbms/odbc.h"

using namespace hostadmin;

namespace {

const char* const kTitle = "サーバーユーティリティ";

void ErrorBox(const char* text) { AfxMessageBox(text, MB_OK | MB_ICONERROR); }


// Whether the photo database of this computer exists on the server: 1 yes,
// 0 no, -1 the server could not be asked.
int DatabaseExists(const Logins& logins)
{
    Cdblink link;
    if (link.OpenConnect(ServerConnect(logins.sa.database.c_str(), logins.sa.user.c_str(),
                                       logins.sa.password.c_str())) != 0)
        return -1;
    if (link.SelectSQL("SELECT datname FROM pg_database WHERE datname = ?",
                       {(LPCTSTR)ServerDatabaseName(logins.computer)}) != 0)
        return -1;
    return link.NextRec() == 0 && !link.GetValue(1).IsEmpty() ? 1 : 0;
}

}  // namespace

CHostAdminStart::CHostAdminStart() : m_isAdministrator(&hostadmin::IsAdministrator) {}

CHostAdminStart::~CHostAdminStart() { Stop(); }

void CHostAdminStart::Stop()
{
    if (m_denyOn) {
        SetDenyOption(m_logins.saOnDb, false);
        m_denyOn = false;
    }
    if (m_mutex) {
        CloseHandle(m_mutex);
        m_mutex = nullptr;
    }
    if (m_splash) {
        if (m_splash->GetSafeHwnd()) m_splash->DestroyWindow();
        m_splash.reset();
    }
}

int CHostAdminStart::Run(const CString& commandLine)
{
    // Work folders that an earlier run left when it was killed.
    RemoveStaleWorkFolders();

    if (!m_isAdministrator()) {
        AfxMessageBox("このプログラムはアドミニストレーター権限がないと実行できません。", MB_OK);
        return 0;
    }
    // A new installation knows no database server yet: the set-up asks for
    // it and its administrator account, and the creation follows.
    if (!LoadLogins(m_logins)) {
        CServerSetupDlg setup;
        if (setup.DoModal() != IDOK) return 0;
        if (!LoadLogins(m_logins)) {
            ErrorBox("サーバーの設定を読み込めませんでした。");
            return 0;
        }
    }
    m_mode = ParseHostAdminMode(commandLine, m_install);

    CString result;
    if (!GetServerValue("DBRESULT", result) || result.CompareNoCase("FALSE") == 0) m_mode = kModeCreate;
    // Without the administrator password the only way on is the creation,
    // which makes one.
    if (m_mode != kModeCreate && m_logins.admin.password.empty()) {
        ErrorBox(AdminLoginSetupText());
        m_mode = kModeCreate;
    }

    CString dbpath;
    if (m_mode == kModeCreate) {
        // A new creation starts from no stored database. The database
        // itself stays: the creation page asks before it replaces one.
        CXRegKey user;
        if (user.OpenPath(HKEY_CURRENT_USER, kServerKey) == ERROR_SUCCESS) user.RegDeleteValueA("dbpath");
    } else if (m_mode == kModeAll) {
        BOOL stored = GetServerValue("dbpath", dbpath);
        int exists = DatabaseExists(m_logins);
        if (exists < 0) {
            if (stored) {
                ErrorBox("データベースに接続できませんでした。\nデータベースサーバーが起動しているか確認して下さい。");
                return 0;
            }
            m_mode = kModeCreate;
        } else if (exists == 0) {
            if (stored) {
                ErrorBox("データベースが見つかりませんでした。\n「HostAdmin CREATEDB」でデータベースを作成して下さい。");
                return 0;
            }
            m_mode = kModeCreate;
        } else if (!stored) {
            ErrorBox("システムに重大なエラーが発生しました。お手数ですが「ZelkArden Inc.」までご連絡下さい。\n"
                     "サーバーユーティリティ");
            return 0;
        }
    }

    m_mutex = CreateMutex(nullptr, FALSE, "HOSTADMIN");
    if (!m_mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (m_mutex) CloseHandle(m_mutex);
        m_mutex = nullptr;
        return 0;
    }

    // A database made by an older version gets this version's registration
    // functions and entry login (safe to repeat; clients need them to
    // register without the administrator's password).
    if (m_mode == kModeAll && !m_logins.admin.password.empty())
        UpgradeServerDatabase(m_logins.saOnDb, m_logins.admin);

    if (m_mode == kModeAll && !m_install) {
        auto splash = std::make_unique<CConnectingWnd>(m_logins.computer);
        if (splash->Open(m_connectingFadeMs)) m_splash = std::move(splash);
    }

    // While the utility runs the photo programs stay off the database. A
    // database still to be created has nothing to keep them off.
    bool haveDatabase = DatabaseExists(m_logins) == 1;
    if (haveDatabase) {
        if (!SetDenyOption(m_logins.saOnDb, true)) {
            ErrorBox("SQL-Serverからの応答が無いか、稼働していません。\nサービスマネージャーが開始されている事を確認して下さい。\n"
                     "念のために再起動してみて下さい。");
            Stop();
            return 0;
        }
        m_denyOn = true;

        CString clients = RunningClients(m_logins.admin, m_logins.admin.user.c_str());
        if (!clients.IsEmpty()) {
            CString text;
            text.Format("クライアントでNorvix起動中はサーバーユーティリティを起動できません。\n\n現在ユーザー%sさんがNorvixを起動し"
                        "ています。\n各クライアントに終了要求メッセージを送信しますか",
                        (LPCTSTR)clients);
            if (AfxMessageBox(text, MB_YESNO) == IDYES) {
                if (SendExitRequest(m_logins.admin) == 1)
                    AfxMessageBox("メッセージ送信は正常に行われました。しばらく時間をおいてから再実行してください。", MB_OK);
                else
                    ErrorBox("メッセージ送信中にエラーが発生しました。");
            }
            Stop();
            return 0;
        }
        CString picpath, lockUser;
        if (GetServerValue("picpath", picpath)) {
            ServerLogin admin = m_logins.admin;
            auto isClient = [&admin](const CString& host) { return IsClientConnected(admin, host); };
            if (CheckDocumentLocks(std::string((LPCTSTR)picpath), isClient, lockUser) == 1) {
                CString text;
                text.Format("クライアントでNorvix起動中はサーバーユーティリティを起動できません。\n\n現在ユーザ『%s』さんが完成図書"
                            "ツールを起動しています。\n",
                            // A lock that names nobody (empty, or not a lock file at all).
                            lockUser.IsEmpty() ? "不明" : (LPCTSTR)lockUser);
                AfxMessageBox(text, MB_OK);
                Stop();
                return 0;
            }
        }
    }

    if (m_splash) {
        if (m_splash->GetSafeHwnd()) m_splash->DestroyWindow();
        m_splash.reset();
    }

    int exitCode = 0;
    if (m_mode == kModeAll && m_install) {
        if (m_denyOn) SetDenyOption(m_logins.saOnDb, false);
        m_denyOn = false;
        CloseHandle(m_mutex);
        m_mutex = nullptr;
        AskSimpleSharing(nullptr);
        return 0;
    }
    if (m_mode == kModeAll) {
        CPageTreeDlg tree;
        tree.AddAllPages();
        m_shown = true;
        tree.DoModal();
    } else {
        if (m_mode == kModeCreate && haveDatabase && GetServerValue("dbpath", dbpath)) {
            ErrorBox("システムに異常が発生しています。\nデータベースは作成済みです。サーバーユーティリティを「HostAdmin」で起動して下さい。");
            Stop();
            return 0;
        }
        CHostAdminSheet sheet(kTitle, m_mode);
        m_shown = true;
        exitCode = sheet.DoModal() == IDOK ? 1 : 0;
    }
    Stop();
    return exitCode;
}

// ---- the connecting window -------------------------------------------------------------------

CConnectingWnd::CConnectingWnd(const CString& computer) : CDialog(IDD_SPLASH), m_computer(computer) {}

BOOL CConnectingWnd::Open(DWORD fadeMs)
{
    if (!Create(IDD_SPLASH)) return FALSE;
    // Faded in (half a second for users); the window is served meanwhile.
    if (!AnimateWindow(m_hWnd, fadeMs, AW_BLEND)) ShowWindow(SW_SHOW);
    DWORD until = GetTickCount() + fadeMs;
    MSG msg;
    while ((LONG)(GetTickCount() - until) < 0) {
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        Sleep(10);
    }
    return TRUE;
}

CSize CConnectingWnd::PictureSize()
{
    BITMAP bm = {};
    if (!m_picture.GetSafeHandle() || !m_picture.GetBitmap(&bm)) return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

BOOL CConnectingWnd::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_picture.LoadBitmap(IDB_SPLASH);
    CSize size = PictureSize();
    if (size.cx > 0) SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow(CWnd::GetDesktopWindow());
    SetTimer(1, 3000, nullptr);
    return TRUE;
}

void CConnectingWnd::OnPaint()
{
    CPaintDC dc(this);
    CSize size = PictureSize();
    if (size.cx > 0) {
        CDC picture;
        picture.CreateCompatibleDC(&dc);
        CBitmap* old = picture.SelectObject(&m_picture);
        dc.BitBlt(0, 0, size.cx, size.cy, &picture, 0, 0, SRCCOPY);
        picture.SelectObject(old);
    }
    if (m_computer.IsEmpty()) return;
    CFont font;
    font.CreateFont(18, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック");
    CFont* oldFont = dc.SelectObject(&font);
    CRect rc;
    GetClientRect(&rc);
    dc.SetBkMode(TRANSPARENT);
    CSize text = dc.GetTextExtent("ス");
    CString second;
    second.Format("『%s』に接続中...", (LPCTSTR)m_computer);
    const struct {
        const char* text;
        int lines;
    } rows[] = {{"データベース", 5}, {second, 4}};
    // Each line in white one pixel lower, then in dark grey at its place.
    for (const auto& r : rows) {
        int y = rc.bottom - r.lines * text.cy;
        dc.SetTextColor(RGB(255, 255, 255));
        dc.TextOut(rc.Width() / 2, y + 1, r.text);
        dc.SetTextColor(RGB(48, 48, 48));
        dc.TextOut(rc.Width() / 2, y, r.text);
    }
    dc.SelectObject(oldFont);
}

void CConnectingWnd::OnTimer(UINT id) { CDialog::OnTimer(id); }

BEGIN_MESSAGE_MAP(CConnectingWnd, CDialog)
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()
