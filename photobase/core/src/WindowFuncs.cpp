// The window side of the photo database library: its application object,
// the search for the image library's editing windows, control layout help
// and the file location prompt.
#include "PhotobaseApp.h"

#include <windows.h>
#include <afxcmn.h>
#include <afxdlgs.h>

#include <rc/resources.h>

#include <string>

#include "DBSystem.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#ifdef PHOTOBASE_WITH_COMMON
#include "Dib.h"
#endif

// ------------------------------------------------------- application object

void (*CPhotobaseApp::s_pfnReleaseApiDatabase)() = NULL;
const char* const CPhotobaseApp::s_szServerUtilDsn = "SERVERUTILTYDSN";

BEGIN_MESSAGE_MAP(CPhotobaseApp, CCmdTarget)
END_MESSAGE_MAP()

CPhotobaseApp::CPhotobaseApp()
    : m_hPhotoWnd(NULL), m_hSiteFields(NULL), m_pApiDb(NULL), m_pCurAlb(NULL), m_pOpenCon(NULL), m_pOpenPic(NULL),
      m_pSavedDb(NULL), m_bNoTempDsn(1), m_nApiRef(0), m_nPicOpenCount(0), m_nPicCategory(0), m_nPhotoPlaceIndex(-1),
      m_nTrashCab(0), m_hLocalDll(NULL)
{
    // A temporary data source left behind by a program that ended without
    // tidying up is removed.
    if (!dbms::DataSourceAttribute(s_szServerUtilDsn, "Driver").empty()) {
        CString cur;
        // The settings are touched only if they still select the leftover source; a database
        // chosen by the user stays selected.
        if (RegGetCurDsn(cur) == ERROR_SUCCESS && cur == s_szServerUtilDsn) {
            // ODBC goes before its parent, because RegDeleteKey does not remove a key with
            // subkeys. For the same reason the parent survives if it holds settings of other
            // databases.
            RegDeleteKey(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ\\ODBC");
            RegDeleteKey(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ");
        }
        dbms::RemoveDataSource(s_szServerUtilDsn);
    }
}

CPhotobaseApp::~CPhotobaseApp()
{
    if (m_hLocalDll) {
        FreeLibrary(m_hLocalDll);
        m_hLocalDll = NULL;
    }
    // Whatever the callers left open is closed: the connection, the
    // temporary data source and the construction information library.
    if (m_nApiRef != 0 && s_pfnReleaseApiDatabase) {
        // However many references are still open, the count is brought to one and the release
        // function is called a single time. The pointer is NULL if nobody has set it, and then
        // nothing is released.
        m_nApiRef = 1;
        s_pfnReleaseApiDatabase();
    }
}

CPhotobaseApp* GetPhotobaseApp()
{
    // Constructed on first use and destroyed at exit.
    static CPhotobaseApp app;
    return &app;
}

namespace {
// Constructed when the library is loaded.
struct LoadApp {
    // Runs the constructor at load time, so the leftover data source is cleared before ordinary
    // calls come in. If another static object asks for the application earlier, the function's own
    // static is simply built then.
    LoadApp() { GetPhotobaseApp(); }
} s_loadApp;
}  // namespace

// ------------------------------------------------------- editing windows

namespace {

// Returns TRUE on every path, so the enumeration goes through all top-level windows and the last
// match is the one kept.
BOOL CALLBACK FindSubApp(HWND hWnd, LPARAM lParam)
{
    CDBSystem* sys = reinterpret_cast<CDBSystem*>(lParam);
    if (!IsWindowVisible(hWnd) || GetWindow(hWnd, GW_OWNER)) return TRUE;
    char title[512] = {0};
    if (GetWindowText(hWnd, title, sizeof title) <= 0 || !title[0]) return TRUE;
    char cls[256] = {0};
    GetClassName(hWnd, cls, sizeof cls);
    // These are the classes of the Windows desktop and of Explorer windows. A folder that merely
    // bears one of the searched titles must not count as an editor.
    if (strcmp(cls, "Progman") == 0 || strcmp(cls, "CabinetWClass") == 0) return TRUE;
    // CString searches by character, so a trail byte never starts a match.
    CString t = title;
    if (t.Find("画像編集") >= 0 || t.Find("つなぎ写真") >= 0) {
        sys->m_bSubAppOpen = 1;
        sys->m_hSubAppWnd = hWnd;
    }
    return TRUE;
}

}  // namespace

int CDBSystem::IsSubAppOpen()
{
    // Only the flag is reset. m_hSubAppWnd keeps its former value when nothing is found, so it is
    // meaningful only after a result of 1.
    m_bSubAppOpen = 0;
    EnumWindows(FindSubApp, reinterpret_cast<LPARAM>(this));
    return m_bSubAppOpen;
}

// ------------------------------------------------------- control layout

void OffsetDlgItem(CWnd* dlg, int id, int dx, int dy, int mode)
{
    if (!dlg) return;
    CWnd* item = dlg->GetDlgItem(id);
    if (!item) return;
    CRect r;
    item->GetWindowRect(&r);
    // MoveWindow expects a child's position in client coordinates of its parent, while
    // GetWindowRect gives screen coordinates.
    dlg->ScreenToClient(&r);
    // Mode 0 resizes, 1 moves, 2 widens by dx and moves down by dy. With dx 20 and dy 5, a control
    // at (10,10)-(60,30) goes to (10,10)-(80,35), (30,15)-(80,35) or (10,15)-(80,35). Another mode
    // leaves the place as it is and only repaints.
    switch (mode) {
    case 0:
        r.right += dx;
        r.bottom += dy;
        break;
    case 1:
        r.OffsetRect(dx, dy);
        break;
    case 2:
        r.right += dx;
        r.OffsetRect(0, dy);
        break;
    default:
        break;
    }
    item->MoveWindow(&r);
    item->Invalidate();
}

// ------------------------------------------------------- file location prompt

BEGIN_MESSAGE_MAP(CFileLocationDlg, CDialog)
    ON_BN_CLICKED(IDC_FILELOC_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_FILELOC_SKIP, OnSkip)
END_MESSAGE_MAP()

CFileLocationDlg::CFileLocationDlg(CWnd* pParent) : CDialog(IDD_FILELOCATION, pParent)
{
    // The template is looked up in this module, so the handle has to be set before the dialog is
    // run.
    m_hResource = rc::ThisModule();
}

void CFileLocationDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The message is copied to the control when the dialog opens, so the caller sets m_strMessage
    // before DoModal.
    DDX_Text(pDX, IDC_FILELOC_TEXT, m_strMessage);
    DDX_Control(pDX, IDC_FILELOC_ICON, m_icon);
}

BOOL CFileLocationDlg::OnInitDialog()
{
    // The base call has to come first: its data exchange attaches m_icon to the control that
    // SetIcon needs.
    CDialog::OnInitDialog();
    m_icon.SetIcon(::LoadIcon(NULL, IDI_WARNING));
    return TRUE;
}

void CFileLocationDlg::OnBrowse()
{
    CFileDialog dlg(TRUE, ".jpg", NULL, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                    "画像ﾌｧｲﾙ(*.jpg;*.bmp;*.tiff;*.gif;*.fpx)|*.jpg;*.bmp;*.tiff;*.gif;*.fpx|全てのﾌｧｲﾙ(*.*)|*.*|",
                    this);
    dlg.m_ofn.lpstrTitle = "画像ファイルの読込み";
    // Cancelling the file selection returns to the prompt, which stays open.
    if (dlg.DoModal() != IDOK) return;
    m_strPath = dlg.GetPathName();
    // The button's own id is the dialog result, so the caller can tell browsing from skipping;
    // m_strPath is set only on this way out.
    EndDialog(IDC_FILELOC_BROWSE);
}

void CFileLocationDlg::OnSkip()
{
    EndDialog(IDC_FILELOC_SKIP);
}

// ------------------------------------------------------- initialisation progress

CDlgInitProgress::CDlgInitProgress(CWnd* pParent) : CDialog(IDD_INITPROGRESS, pParent) {}

CDlgInitProgress::~CDlgInitProgress()
{
    // The dialog is modeless, so its window may still be open when the object goes.
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CDlgInitProgress::Create()
{
    m_hResource = rc::ThisModule();
    if (!CDialog::Create(IDD_INITPROGRESS, NULL)) return FALSE;
    // Shown without activation, so the window the user is working in keeps the focus.
    ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

BOOL CDlgInitProgress::OnInitDialog()
{
    CDialog::OnInitDialog();
    // SetPos therefore takes positions from 0 to 99.
    if (CProgressCtrl* bar = (CProgressCtrl*)GetDlgItem(IDC_INITPROG_BAR)) bar->SetRange(0, 99);
    ModifyStyle(0, WS_CLIPCHILDREN);
    return TRUE;
}

void CDlgInitProgress::SetTexts(const char* first, const char* second)
{
    if (!GetSafeHwnd()) return;
    SetDlgItemText(IDC_INITPROG_TEXT1, first ? first : "");
    SetDlgItemText(IDC_INITPROG_TEXT2, second ? second : "");
}

void CDlgInitProgress::SetPos(int pos)
{
    if (!GetSafeHwnd()) return;
    if (CProgressCtrl* bar = (CProgressCtrl*)GetDlgItem(IDC_INITPROG_BAR)) {
        bar->SetPos(pos);
        bar->ShowWindow(SW_SHOWNOACTIVATE);
    }
    SetDlgItemText(IDC_INITPROG_TITLE, "NorvixＤＢ初期化");
    // Paints at once, because a caller busy with the initialisation may not be handling messages.
    UpdateWindow();
}

// ------------------------------------------------------- staged thumbnails

int ConvThumbnailStaged(CDib& out, CDib& source, int size, int bitsPerPixel)
{
#ifdef PHOTOBASE_WITH_COMMON
    // The direct conversion is tried first; the stages are only for sources it cannot reduce in
    // one step.
    if (GraphUtil::ConvThumbnail(out, source, size, bitsPerPixel))
        return 1;
    // Multiples of the wanted size: for 100 the stages are 1600, 800, 400 and 200, and the last
    // call halves once more to 100.
    static const int kFactors[] = {16, 8, 4, 2};
    // All stages live until the function returns, because previous points into this array.
    CDib stages[4];
    CDib* previous = &source;
    for (int i = 0; i < 4; ++i) {
        // Each stage reads the one before it, so one failure ends the whole conversion.
        if (!GraphUtil::ConvThumbnail(stages[i], *previous, size * kFactors[i], bitsPerPixel))
            return 0;
        previous = &stages[i];
    }
    return GraphUtil::ConvThumbnail(out, *previous, size, bitsPerPixel) ? 1 : 0;
#else
    (void)out; (void)source; (void)size; (void)bitsPerPixel;
    return 0;
#endif
}
