// The viewer's application: start-up, the single instance, the about box and
// the help page.
#include "App.h"

#include <afxdlgs.h>

#include <PathFunc.h>
#include <SysInfo.h>
#include <VerUtils.h>
#include <shell/shell.h>
#include <widgets/CoreUtil.h>


#include <cstdio>
#include <vector>

#include "Db3XmlDoc.h"
#include "Db3XmlView.h"
#include "LeftView.h"
#include "MainFrm.h"
#include "Settings.h"
#include "resource.h"
#include "StartupTrace.h"

// 15 twips is one pixel at 96 dpi, since 1440 / 96 = 15. The CDb3XmlApp constructor replaces both
// values with those of the real screen.
int g_nTwipsPerPixelX = 15;
int g_nTwipsPerPixelY = 15;
// Plain storage: the application object is constructed before other globals.
char g_szStartFolder[MAX_PATH];

// The cast is unchecked, so it relies on the program's single application object being a
// CDb3XmlApp.
CDb3XmlApp* ViewerApp() { return static_cast<CDb3XmlApp*>(AfxGetApp()); }

// ---- About box --------------------------------------------------------------------------------

namespace {

// OnInitDialog does the real work: it collects the strings, loads the bitmap and stacks the
// controls below it. The strings stay in members because the copy button needs them later, and the
// image list stays because OnPaint draws from it.
class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
  BOOL OnInitDialog() override;
  CString m_product, m_version, m_os, m_ie, m_memory, m_windir, m_screen;
  CImageList m_images;
  // Kept for the life of the dialog because OnCtlColor hands out its handle and Windows paints
  // with it after that call has returned.
  CBrush m_white;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CString VersionValue(const char* name) { return verutils::VersionValue(nullptr, name); }

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_white.CreateSolidBrush(RGB(255, 255, 255));
  CBitmap bmp;
  CSize bm(0, 0);
  // If the bitmap can't be loaded, bm stays 0 x 0, the layout below simply moves up, and OnPaint
  // finds no image list and draws nothing.
  if (bmp.LoadBitmap(IDB_ABOUT)) {
    BITMAP b = {};
    bmp.GetBitmap(&b);
    bm = CSize(b.bmWidth, b.bmHeight);
    m_images.Create(bm.cx, bm.cy, ILC_COLOR24 | ILC_MASK, 1, 1);
    // White is the mask colour, so white pixels of the bitmap are drawn as transparent.
    m_images.Add(&bmp, RGB(255, 255, 255));
  }
  CRect rc;
  GetClientRect(&rc);
  auto place = [&](UINT id, int x, int y, int w, int h) {
    if (CWnd* c = GetDlgItem(id)) c->MoveWindow(x, y, w, h);
  };
  // GetWindowRect gives screen coordinates, but only the width and height are used here, so no
  // conversion is needed.
  CRect ok;
  GetDlgItem(IDOK)->GetWindowRect(&ok);
  place(IDC_ABOUT_BITMAP, (rc.Width() - bm.cx) / 2, 10, bm.cx, bm.cy);
  place(IDOK, rc.right - 10 - ok.Width(), rc.bottom - 10 - ok.Height(), ok.Width(), ok.Height());
  // Everything is stacked from the bitmap's height. With a height of 60 the bitmap covers 10 to
  // 70, the separator sits at 90 and the text starts at 100.
  place(IDC_ABOUT_SEPARATOR, 10, bm.cy + 30, rc.Width() - 20, 2);
  CRect text;
  GetDlgItem(IDC_ABOUT_TEXT)->GetWindowRect(&text);
  place(IDC_ABOUT_TEXT, 20, bm.cy + 40, rc.Width() - 40, text.Height());
  // The copy button takes the size of OK and sits 10 pixels to its left. In a client area 400 wide
  // with an 80 wide OK, OK starts at 310 and copy at 220.
  place(IDC_ABOUT_COPY, rc.right - 10 - ok.Width() - 10 - ok.Width(), rc.bottom - 10 - ok.Height(), ok.Width(),
        ok.Height());
  CRect info;
  GetDlgItem(IDC_ABOUT_SYSINFO)->GetWindowRect(&info);
  place(IDC_ABOUT_SYSINFO, 20, bm.cy + 40 + text.Height() + 10, rc.Width() - 40, info.Height());

  m_product = VersionValue("ProductName");
  m_version = VersionValue("FileVersion");
  CString legal = VersionValue("LegalCopyright");
  CString fmt, s;
  fmt.LoadString(IDS_ABOUT_FORMAT);
  s.Format(fmt, (LPCTSTR)m_product, (LPCTSTR)m_version, (LPCTSTR)legal);
  SetDlgItemText(IDC_ABOUT_TEXT, s);

  // What this machine can tell: there is no browser version to report, and
  // the Windows folder is the layer's stand-in folder.
  GetSysInfoOS(m_os);
  GetSysInfoMemory(m_memory);
  char dir[MAX_PATH] = {0};
  if (GetWindowsDirectory(dir, sizeof dir)) m_windir = dir;
  GetSysInfoScreen(m_screen);
  // An empty value leaves its line blank, and the format below still writes all five lines, so the
  // others keep their places.
  CString lines[5];
  if (!m_os.IsEmpty()) lines[0].Format("OS\t\t\t : %s", (LPCTSTR)m_os);
  if (!m_ie.IsEmpty()) lines[1].Format("Internet Explorer\t : %s", (LPCTSTR)m_ie);
  if (!m_memory.IsEmpty()) lines[2].Format("ﾒﾓﾘの容量\t\t : %s", (LPCTSTR)m_memory);
  if (!m_windir.IsEmpty()) lines[3].Format("Windowsﾃﾞｨﾚｸﾄﾘ\t : %s", (LPCTSTR)m_windir);
  if (!m_screen.IsEmpty()) lines[4].Format("ﾃﾞｨｽﾌﾟﾚｲ解像度\t : %s", (LPCTSTR)m_screen);
  CString sys;
  sys.Format("%s\n%s\n%s\n%s\n%s\n", (LPCTSTR)lines[0], (LPCTSTR)lines[1], (LPCTSTR)lines[2], (LPCTSTR)lines[3],
             (LPCTSTR)lines[4]);
  SetDlgItemText(IDC_ABOUT_SYSINFO, sys);
  return TRUE;
}

BOOL CAboutDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The text is built from the members that OnInitDialog filled, not read back from the controls.
  // Unlike the display, a label is written even when its value is empty.
  if (LOWORD(wParam) == IDC_ABOUT_COPY && HIWORD(wParam) == BN_CLICKED) {
    CString text;
    text.Format("%s (%s)\r\nOS : %s\r\nInternet Explorer : %s\r\nﾒﾓﾘの容量 : %s\r\nWindowsﾃﾞｨﾚｸﾄﾘ : %s\r\nﾃﾞｨｽﾌﾟﾚｲ解像度 :  %s",
                (LPCTSTR)m_product, (LPCTSTR)m_version, (LPCTSTR)m_os, (LPCTSTR)m_ie, (LPCTSTR)m_memory,
                (LPCTSTR)m_windir, (LPCTSTR)m_screen);
    SetClipboardText(text);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CAboutDlg::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, RGB(255, 255, 255));
  // The bitmap control only marks the place. Its rectangle comes in screen coordinates and must be
  // turned into client coordinates before the device context can use it.
  if (CWnd* place = GetDlgItem(IDC_ABOUT_BITMAP)) {
    CRect r;
    place->GetWindowRect(&r);
    ScreenToClient(&r);
    if (m_images.GetSafeHandle()) m_images.Draw(&dc, 0, r.TopLeft(), ILD_NORMAL);
  }
}

HBRUSH CAboutDlg::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  // The text background and the brush must both be white, or the controls would stand out against
  // the white that OnPaint fills in. The brush remains owned by m_white.
  pDC->SetBkColor(RGB(255, 255, 255));
  return (HBRUSH)m_white.GetSafeHandle();
}

}  // namespace

// ---- Helpers ----------------------------------------------------------------------------------

void MoveWindowTwips(CWnd* wnd, int left, int top, int right, int bottom) {
  if (!wnd || !wnd->m_hWnd) return;
  CWnd* parent = wnd->GetParent();
  if (!parent) return;
  CRect rc;
  parent->GetClientRect(&rc);
  // Falls back to 15 so that a zero scale can't cause a division by zero.
  int tx = g_nTwipsPerPixelX > 0 ? g_nTwipsPerPixelX : 15, ty = g_nTwipsPerPixelY > 0 ? g_nTwipsPerPixelY : 15;
  int w = rc.Width() * tx, h = rc.Height() * ty;
  // Only values below zero count from the far edge; 0 is the left or top edge. With a parent 800
  // pixels wide at 15 twips, the width is 12000, so a right of -150 becomes 11850, which is pixel
  // 790.
  if (left < 0) left += w;
  if (right < 0) right += w;
  if (top < 0) top += h;
  if (bottom < 0) bottom += h;
  wnd->MoveWindow(left / tx, top / ty, (right - left) / tx, (bottom - top) / ty);
}

int SelectPhotoFolder(CString& folder, LPCTSTR prompt) {
  CString start = folder;
  // Without a folder from the caller, browsing starts in the current directory.
  if (start.IsEmpty()) {
    char cur[MAX_PATH * 2] = {0};
    GetCurrentDirectory(sizeof cur, cur);
    start = cur;
  }
  path::RemovePathDelimiter(start);
  // The test the browser applies to a folder: PHOTO.XML must exist there as a file, and a
  // directory of that name doesn't count.
  auto hasPhotoXml = [](const char* f) {
    CString dir = f;
    path::RemovePathDelimiter(dir);
    DWORD a = GetFileAttributes(dir + "\\PHOTO.XML");
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  };
  std::string chosen;
  CWnd* main = AfxGetMainWnd();
  if (!shell::BrowseForFolder(main ? main->m_hWnd : nullptr, prompt, start, 0, hasPhotoXml, chosen)) return 2;
  // A path of MAX_PATH characters or more is treated like a cancel. In both cases folder keeps the
  // caller's value, since it is written only after these tests.
  if (chosen.size() >= MAX_PATH) return 2;
  folder = chosen.c_str();
  path::AddPathDelimiter(folder);
  return 1;
}

CString HelpFilePath() {
  CString dir = GetHomeDir();
  path::AddPathDelimiter(dir);
  return dir + "PhotoScope.html";
}

// ---- Application ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDb3XmlApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_HELP_VIEWER, OnHelpViewer)
  ON_COMMAND(ID_HELP_FINDER, OnHelpViewer)
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
END_MESSAGE_MAP()

CDb3XmlApp::CDb3XmlApp() {
  // No window exists yet, so the resolution is read from the screen's device context, with 96 dpi
  // when that fails.
  HDC dc = ::GetDC(nullptr);
  int px = dc ? ::GetDeviceCaps(dc, LOGPIXELSX) : 96, py = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ::ReleaseDC(nullptr, dc);
  // There are 1440 twips to the inch: 96 dpi gives 15, 120 gives 12 and 144 gives 10. The division
  // drops any fraction.
  g_nTwipsPerPixelX = 1440 / (px > 0 ? px : 96);
  g_nTwipsPerPixelY = 1440 / (py > 0 ? py : 96);
  // Taken in the constructor, before InitInstance runs and anything there can change the current
  // directory.
  GetCurrentDirectory(sizeof g_szStartFolder, g_szStartFolder);
}

BOOL CDb3XmlApp::InitInstance() {
  // One viewer at a time: the mutex is created and tested in one step, and a
  // second start ends without a word.
  m_hMutex = CreateMutex(nullptr, FALSE, "DB3XML");
  // GetLastError must be read straight after CreateMutex. A valid handle comes back even when the
  // mutex already exists, so it is closed here, and set to null so that ExitInstance doesn't close
  // it again.
  if (m_hMutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
    return FALSE;
  }
  // Must come before LoadStdProfileSettings, which reads the list of recent files from under this
  // key.
  SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  LoadStdProfileSettings(4);
  // The options are read before the command line is processed, because loading a delivery already
  // depends on them.
  Options().ReadOptions();
  StartupStep("settings");
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CDb3XmlDoc), RUNTIME_CLASS(CScopeFrame),
                                        RUNTIME_CLASS(CScopeTabView)));
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  char cur[MAX_PATH * 2] = {0};
  GetCurrentDirectory(sizeof cur, cur);
  m_strCurDir = cur;
  // This creates the document, frame and views, so MainFrame() can be asked for only afterwards.
  if (!ProcessShellCommand(cmdInfo)) return FALSE;
  StartupStep("delivery");
  CScopeFrame* frame = MainFrame();
  if (!frame) return FALSE;
  if (frame->m_bHavePlacement) {
    WINDOWPLACEMENT wp = frame->m_placement;
    // A window that was closed while minimised comes back at its normal size instead of as an
    // icon.
    if (wp.showCmd == SW_SHOWMINIMIZED) wp.showCmd = SW_SHOWNORMAL;
    frame->SetWindowPlacement(&wp);
    if (CDb3XmlView* view = frame->GetThumbView()) view->RefreshBox();
  }
  HMENU menu = frame->NewMenu();
  if (menu) frame->SetMenu(CMenu::FromHandle(menu));
  m_contextMenu.LoadMenu(IDR_CONTEXT_MENU);
  m_contextMenu.LoadToolbar(IDR_TOOLBAR_MENU);
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  StartupStep("window");
  return TRUE;
}

int CDb3XmlApp::ExitInstance() {
  Options().WriteOptions();
  m_contextMenu.DestroyMenu();
  // Null when InitInstance gave way to a running viewer; otherwise closing it lets the next start
  // succeed.
  if (m_hMutex) {
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
  }
  return CWinApp::ExitInstance();
}

BOOL CDb3XmlApp::ShowContextMenu(int x, int y) {
  // The popup is the first submenu of the loaded menu. x and y are screen coordinates, and the
  // chosen command goes to the main window.
  CMenu* popup = m_contextMenu.GetSubMenu(0);
  if (!popup) return FALSE;
  return popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, AfxGetMainWnd());
}

void CDb3XmlApp::OnAppAbout() {
  CAboutDlg dlg;
  dlg.DoModal();
}

void CDb3XmlApp::OnHelpViewer() {
  CString path = HelpFilePath();
  DWORD a = GetFileAttributes(path);
  // Without the help page the command does nothing and shows no message.
  if (a == INVALID_FILE_ATTRIBUTES) return;
  shell::OpenDocument(path);
}
