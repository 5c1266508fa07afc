#include "MainFrm.h"

#include <shell/shell.h>
#include <ShellErrors.h>

#include "AlbumApp.h"
#include "AlbumDoc.h"
#include "ConfigSheet.h"
#include "AlbumObjects.h"
#include "PageImage.h"
#include "PrintSettingDlg.h"
#include <afxdlgs.h>
#include "AlbumState.h"
#include "AlbumView.h"
#include "DrawTextLayout.h"
#include "MainStatusBar.h"
#include "PageList.h"
#include "PageManagerLink.h"
#include "resource.h"
#include "win/pathmap.h"

namespace {

const CSize kLargeImage(34, 27);
// "大きなツールバー": text labels under the buttons, or images only.
const UINT kLargeBarsCommand = 33003;
const char kBarProfile[] = "ControlBar";
const char kOptionsKey[] = "SOFTWARE\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS";

const TOOLBAR_TEXT_INFO kAlbumBarText[] = {
    {0, "新規"}, {1, "開く"}, {2, "保存"}, {3, "セパレータ"}, {4, "印刷"}, {5, "セパレータ"}, {6, "表示"},
    {7, "全画面"}, {8, "セパレータ"}, {9, "自動"}, {10, "ﾃﾝﾌﾟﾚｰﾄ"}, {11, "セパレータ"}, {12, "戻す"}, {13, "編集禁止"},
};
const TOOLBAR_TEXT_INFO kObjectEditText[] = {
    {0, "カット"}, {1, "コピー"}, {2, "貼り付け"}, {3, "削除"}, {4, "セパレータ"}, {5, "切り出し"},
    {6, "セパレータ"}, {7, "最前面"}, {8, "最後面"}, {9, "セパレータ"}, {10, "色"}, {11, "選択"},
};
const TOOLBAR_TEXT_INFO kPageEditText[] = {
    {0, "新規"}, {1, "削除"}, {2, "セパレータ"}, {3, "先頭"}, {4, "前"}, {5, "次"},
    {6, "最終"}, {7, "セパレータ"}, {8, "カード前"}, {9, "カード後"}, {10, "セパレータ"}, {11, "設定"},
};
const TOOLBAR_TEXT_INFO kObjectAddText[] = {
    {0, "文字"}, {1, "パターン"}, {2, "セパレータ"}, {3, "工事情報"}, {4, "写真情報"}, {5, "参考図"},
};

struct BarSpec {
  CToolBarWT CAlbumFrame::*bar;
  UINT id, resource, bitmap;
  const char* title;
  const TOOLBAR_TEXT_INFO* text;
  int count;
  BOOL shown;
};
const BarSpec kBars[] = {
    {&CAlbumFrame::m_albumBar, AFX_IDW_TOOLBAR, IDR_ALBUM_BAR, IDB_ALBUM_BAR, "アルバム編集", kAlbumBarText, 14, TRUE},
    {&CAlbumFrame::m_objectEditBar, IDR_OBJECT_EDIT_BAR, IDR_OBJECT_EDIT_BAR, IDB_OBJECT_EDIT_BAR, "オブジェクト編集",
     kObjectEditText, 12, FALSE},
    {&CAlbumFrame::m_pageEditBar, IDR_PAGE_EDIT_BAR, IDR_PAGE_EDIT_BAR, IDB_PAGE_EDIT_BAR, "ページ編集", kPageEditText,
     12, TRUE},
    {&CAlbumFrame::m_objectAddBar, IDR_OBJECT_ADD_BAR, IDR_OBJECT_ADD_BAR, IDB_OBJECT_ADD_BAR, "オブジェクト追加",
     kObjectAddText, 6, FALSE},
};

// The visible photo management window, when it is not minimised.
CWnd* PhotoWindow() {
  HWND h = CAlbumApp::FindWindowWithProp("HolloDatabase");
  if (!h || ::IsIconic(h)) return nullptr;
  return CWnd::FromHandle(h);
}

BOOL PathIsFolder(const CString& path) {
  DWORD a = GetFileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL PathIsFile(const CString& path) {
  DWORD a = GetFileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

IMPLEMENT_DYNCREATE(CAlbumFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CAlbumFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETTINGCHANGE()
  ON_COMMAND_RANGE(ID_VIEW_OBJECT_EDIT_BAR, ID_VIEW_PAGE_EDIT_BAR, OnToggleBar)
  ON_COMMAND_RANGE(ID_VIEW_OBJECT_ADD_BAR, ID_VIEW_OBJECT_ADD_BAR, OnToggleBar)
  ON_COMMAND_RANGE(ID_VIEW_RULED_LINE_BAR, ID_VIEW_RULED_LINE_BAR, OnToggleBar)
  ON_COMMAND_RANGE(ID_VIEW_PAGE_MANAGER, ID_VIEW_PAGE_MANAGER, OnToggleBar)
  ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_OBJECT_EDIT_BAR, ID_VIEW_PAGE_EDIT_BAR, OnUpdateToggleBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_OBJECT_ADD_BAR, OnUpdateToggleBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_RULED_LINE_BAR, OnUpdateToggleBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_PAGE_MANAGER, OnUpdateToggleBar)
  ON_COMMAND_RANGE(ID_THUMB_SMALL, ID_THUMB_LARGE, OnThumbSize)
  ON_UPDATE_COMMAND_UI_RANGE(ID_THUMB_SMALL, ID_THUMB_LARGE, OnUpdateThumbSize)
  ON_COMMAND(ID_VIEW_ZOOM_POPUP, OnZoomPopup)
  ON_COMMAND(ID_PAGE_LAYOUT_POPUP, OnLayoutPopup)
  ON_COMMAND(kLargeBarsCommand, OnLargeBars)
  ON_UPDATE_COMMAND_UI(kLargeBarsCommand, OnUpdateLargeBars)
  ON_COMMAND(ID_HELP_PDF_MANUAL, OnPdfManual)
  ON_COMMAND(ID_HELP_HOME_PAGE, OnHomePage)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_PAGE, OnUpdatePagePane)
  ON_COMMAND(ID_TOOL_SETTINGS, OnSettings)
  ON_COMMAND(ID_FILE_PRINT_SETTINGS, OnPrintSettings)
  // Every other command of the menus and bars is answered by the view, the
  // document or the application; one that nothing answers yet is disabled.
  ON_UPDATE_COMMAND_UI_RANGE(5003, 5007, OnUpdatePendingCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32768, 33199, OnUpdatePendingCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57600, 57700, OnUpdatePendingCommand)
END_MESSAGE_MAP()

CPageManagerLink* CAlbumFrame::PageLink() const {
  return m_pPageBar && m_pPageBar->GetSafeHwnd() ? GetPageManagerLink() : nullptr;
}

BOOL CAlbumFrame::HasPageManager() const { return PageLink() != nullptr; }

void CAlbumFrame::InitBarTexts() {
  for (const BarSpec& b : kBars) (this->*b.bar).InitToolBarText(b.text, b.count, kLargeImage);
}

int CAlbumFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;

  if (!m_statusBar.CreateBar(this)) return -1;
  // The middle pane stretches and holds the progress bar while one runs.
  m_statusBar.SetPaneInfo(1, ID_SEPARATOR, SBPS_STRETCH | SBPS_NOBORDERS, 0);
  {
    UINT id, style;
    int width;
    m_statusBar.GetPaneInfo(2, id, style, width);
    CString autoText;
    autoText.LoadString(IDS_AUTO_LAYOUT_PANE);
    CClientDC dc(&m_statusBar);
    int textWidth = dc.GetTextExtent(autoText).cx;
    m_statusBar.SetPaneInfo(2, id, style, textWidth > width ? textWidth : width);
    m_statusBar.SetPaneText(2, autoText);
  }

  EnableDocking(CBRS_ALIGN_ANY);
  for (const BarSpec& b : kBars) {
    CToolBarWT& bar = this->*b.bar;
    DWORD style = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS |
                  CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!bar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, style, CRect(1, 1, 1, 1), b.id)) return -1;
    if (!bar.LoadToolBar(b.resource)) return -1;
    bar.SetFullColorImage(b.bitmap, RGB(255, 0, 255), kLargeImage.cx, kLargeImage.cy);
    bar.InitToolBarText(b.text, b.count, kLargeImage);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    bar.SetWindowText(b.title);
    DockControlBar(&bar);
  }
  ShowControlBar(&m_objectEditBar, FALSE, FALSE);
  ShowControlBar(&m_objectAddBar, FALSE, FALSE);

  if (!m_ruledLineBar.CreateBar(this, WS_CHILD | CBRS_GRIPPER | CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT | CBRS_TOOLTIPS |
                                          CBRS_FLYBY | CBRS_SIZE_DYNAMIC))
    return -1;
  m_ruledLineBar.SetWindowText("罫線ツール");
  m_ruledLineBar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
  DockControlBar(&m_ruledLineBar, AFX_IDW_DOCKBAR_RIGHT);
  ShowControlBar(&m_ruledLineBar, FALSE, FALSE);

  if (CPageManagerLink* link = GetPageManagerLink()) {
    m_pPageBar = link->CreateBar(this, IDW_PAGE_MANAGER_BAR);
    if (!m_pPageBar) return -1;
    m_pPageBar->SetBarStyle(m_pPageBar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_pPageBar->EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(m_pPageBar, AFX_IDW_DOCKBAR_LEFT);
    ShowControlBar(m_pPageBar, TRUE, FALSE);
    link->LoadSizes(kBarProfile);
  }

  CAlbumApp* app = GetAlbumApp();
  if (app) app->ExchangeEnvSettings(TRUE);
  if (app && !app->m_largeBar) SetToolBarSize(FALSE);
  if (VerifyBarState(kBarProfile)) LoadBarState(kBarProfile);
  RecalcLayout();
  if (app) {
    LoadPrintSetup(app->m_printSetup);
    app->m_printStartNumber = LoadPrintStartNumber();
    // Smoothing and marks as regions act wherever pictures are drawn.
    GetAlbumState().printFlags = app->m_printSetup.flags & (PSI_SMOOTHING | PSI_PATTERN_REGIONS);
  }
  UpdateZOrder(TRUE);
  m_statusBar.UpdateAutoLayoutPane();
  // The album model tells the page manager of its page changes through the
  // frame (page indexes as the model numbers them).
  AlbumHooks& hooks = GetAlbumHooks();
  hooks.rebuildThumbnails = [this](int from) { RebuildPageThumbnails(from); };
  hooks.refreshThumbnails = [this](int first, int last) { RefreshPageThumbnails(first, last); };
  hooks.setPageManagerLoading = [this](BOOL loading) { SetPageManagerLoading(loading ? 1 : 0); };
  hooks.updatePageManager = [this](BOOL invalidate) { UpdatePageManager(invalidate); };
  // An automatic layout switched off by the model (a broken layout file)
  // leaves the status bar's pane.
  hooks.autoLayoutChanged = [this] { m_statusBar.UpdateAutoLayoutPane(); };
  hooks.textMetrics = [this]() -> CTextMetrics* {
    if (!m_pTextMetrics) m_pTextMetrics = new CDCTextMetrics;
    return m_pTextMetrics;
  };
  // Reading an older album shows its page checks on the status bar.
  hooks.beginStatusProgress = [](int n) -> BOOL {
    CMainStatusBar* bar = CMainStatusBar::Find();
    if (!bar || !bar->BeginProgress()) return FALSE;
    bar->SetProgressRange(n);
    return TRUE;
  };
  hooks.stepStatusProgress = [] {
    if (CMainStatusBar* bar = CMainStatusBar::Find()) bar->StepProgress();
  };
  hooks.endStatusProgress = [] {
    if (CMainStatusBar* bar = CMainStatusBar::Find()) bar->EndProgress();
  };
  return 0;
}

BOOL CAlbumFrame::VerifyBarState(LPCTSTR profile) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CString summary;
  summary.Format("%s-Summary", profile);
  int count = (int)app->GetProfileInt(summary, "Bars", 0);
  if (count <= 0) return FALSE;
  auto exists = [this](UINT id) {
    CWnd* w = GetDlgItem((int)id);
    return w && dynamic_cast<CControlBar*>(w) != nullptr;
  };
  for (int i = 0; i < count; ++i) {
    CString sec;
    sec.Format("%s-Bar%d", profile, i);
    UINT id = app->GetProfileInt(sec, "BarID", 0);
    if (id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM) {
      int n = (int)app->GetProfileInt(sec, "Bars", 0);
      for (int k = 0; k < n; ++k) {
        CString entry;
        entry.Format("Bar#%d", k);
        UINT bar = app->GetProfileInt(sec, entry, 0) & 0xFFFF;
        if (bar && !exists(bar)) return FALSE;
      }
    } else if (!exists(id)) {
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CAlbumFrame::DestroyWindow() {
  CAlbumApp* app = GetAlbumApp();
  // The full-screen display hides the bars; its layout is not kept.
  if (!(app && app->m_fullScreen)) {
    if (CPageManagerLink* link = PageLink()) link->SaveSizes(kBarProfile);
    SaveBarState(kBarProfile);
  }
  return CFrameWnd::DestroyWindow();
}

void CAlbumFrame::OnDestroy() {
  AlbumHooks& hooks = GetAlbumHooks();
  hooks.rebuildThumbnails = nullptr;
  hooks.refreshThumbnails = nullptr;
  hooks.setPageManagerLoading = nullptr;
  hooks.updatePageManager = nullptr;
  hooks.autoLayoutChanged = nullptr;
  hooks.textMetrics = nullptr;
  delete m_pTextMetrics;
  m_pTextMetrics = nullptr;
  hooks.beginStatusProgress = nullptr;
  hooks.stepStatusProgress = nullptr;
  hooks.endStatusProgress = nullptr;
  // The window's normal rectangle, unless it is minimised.
  if (CAlbumApp* app = GetAlbumApp()) {
    WINDOWPLACEMENT wp = {sizeof wp};
    if (!IsIconic() && GetWindowPlacement(&wp)) {
      const RECT& r = wp.rcNormalPosition;
      CString text;
      text.Format("%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
      CString env;
      env.LoadString(IDS_ENV_SECTION);
      app->WriteProfileString(env.IsEmpty() ? "Env" : (const char*)env, "WindowRect", text);
    }
  }
  CFrameWnd::OnDestroy();
  if (CAlbumApp* app = GetAlbumApp()) {
    app->ExchangeEnvSettings(FALSE);
    SavePrintSetup(app->m_printSetup);
    SavePrintStartNumber(app->m_printStartNumber);
  }
  // The photo management program looks for this property to know that an
  // album is open.
  RemoveProp("DorozOdadu");
}

HMENU CAlbumFrame::LoadBCMenu() {
  m_menu.DestroyMenu();
  if (!m_menu.LoadMenu(IDR_MAINFRAME)) return nullptr;
  for (UINT bar : {IDR_MENU_ALBUM_BAR, IDR_MENU_OBJECT_ADD_BAR, IDR_MENU_OBJECT_EDIT_BAR, IDR_MENU_PAGE_EDIT_BAR})
    m_menu.LoadToolbar(bar);
  return m_menu.Detach();
}

void CAlbumFrame::UpdateZOrder(BOOL keep) {
  CAlbumApp* app = GetAlbumApp();
  if (app && app->m_alwaysOnTop) {
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  } else if (!keep) {
    // Out of the topmost band, then in front of the ordinary windows.
    SendMessage(WM_SETREDRAW, FALSE, 0);
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    BringWindowToTop();
    SendMessage(WM_SETREDRAW, TRUE, 0);
  }
}

void CAlbumFrame::SetToolBarSize(BOOL large) {
  for (const BarSpec& b : kBars) {
    CToolBarWT& bar = this->*b.bar;
    if (!bar.GetSafeHwnd()) continue;
    bar.ChangeBarSize(large, kLargeImage);
    bar.RefreshFloatingBar(large);
  }
  RecalcLayout();
}

void CAlbumFrame::ShowBar(CControlBar* bar, BOOL show, BOOL delay) {
  if (bar && bar->GetSafeHwnd()) ShowControlBar(bar, show, delay);
}

BOOL CAlbumFrame::IsBarVisible(CControlBar* bar) {
  return bar && bar->GetSafeHwnd() && (bar->GetStyle() & WS_VISIBLE);
}

CControlBar* CAlbumFrame::BarOfCommand(UINT id) {
  switch (id) {
    case ID_VIEW_OBJECT_EDIT_BAR: return &m_objectEditBar;
    case ID_VIEW_OBJECT_ADD_BAR: return &m_objectAddBar;
    case ID_VIEW_PAGE_EDIT_BAR: return &m_pageEditBar;
    case ID_VIEW_RULED_LINE_BAR: return &m_ruledLineBar;
    case ID_VIEW_PAGE_MANAGER: return m_pPageBar;
    default: return nullptr;
  }
}

void CAlbumFrame::OnToggleBar(UINT nID) {
  CControlBar* bar = BarOfCommand(nID);
  if (!bar || !bar->GetSafeHwnd()) return;
  ShowControlBar(bar, !IsBarVisible(bar), FALSE);
}

void CAlbumFrame::OnUpdateToggleBar(CCmdUI* pCmdUI) {
  CControlBar* bar = BarOfCommand(pCmdUI->m_nID);
  pCmdUI->Enable(bar && bar->GetSafeHwnd());
  pCmdUI->SetCheck(IsBarVisible(bar) ? 1 : 0);
}

void CAlbumFrame::OnThumbSize(UINT nID) {
  CPageManagerLink* link = PageLink();
  if (!link) return;
  link->SetThumbSize((int)(nID - ID_THUMB_SMALL));
  UpdatePageManager(FALSE);
}

void CAlbumFrame::OnUpdateThumbSize(CCmdUI* pCmdUI) {
  CPageManagerLink* link = PageLink();
  pCmdUI->SetCheck(link && link->GetThumbSizeIndex() == (int)(pCmdUI->m_nID - ID_THUMB_SMALL) ? 1 : 0);
}

void CAlbumFrame::PopupUnderButton(CToolBar* bar, UINT buttonId, UINT menuId) {
  int index = bar->CommandToIndex(buttonId);
  if (index < 0) return;
  CRect r;
  bar->GetItemRect(index, &r);
  bar->ClientToScreen(&r);
  BCMenu menu;
  if (!menu.LoadMenu(menuId)) return;
  for (UINT b : {IDR_MENU_ALBUM_BAR, IDR_MENU_OBJECT_ADD_BAR, IDR_MENU_OBJECT_EDIT_BAR, IDR_MENU_PAGE_EDIT_BAR})
    menu.LoadToolbar(b);
  if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_RIGHTBUTTON, r.left, r.bottom + 1, this);
  menu.DestroyMenu();
}

void CAlbumFrame::OnLargeBars() {
  CAlbumApp* app = GetAlbumApp();
  if (!app) return;
  app->m_largeBar = app->m_largeBar ? 0 : 1;
  SetToolBarSize(app->m_largeBar);
}

void CAlbumFrame::OnUpdateLargeBars(CCmdUI* pCmdUI) {
  CAlbumApp* app = GetAlbumApp();
  pCmdUI->SetCheck(app && app->m_largeBar ? 1 : 0);
}

void CAlbumFrame::OnZoomPopup() { PopupUnderButton(&m_albumBar, ID_VIEW_ZOOM_POPUP, IDR_ZOOM_MENU); }

void CAlbumFrame::OnLayoutPopup() { PopupUnderButton(&m_pageEditBar, ID_PAGE_LAYOUT_POPUP, IDR_LAYOUT_MENU); }

INT_PTR CAlbumFrame::OpenPdfManual() {
  CString folder = win::ToWindowsPath(win::ProgramFolder()).c_str();
  if (!folder.IsEmpty() && folder.Right(1) != "\\") folder += "\\";
  CString manualFolder = folder + "manual";
  CString path = manualFolder + "\\Nxmanual.pdf";
  if (!PathIsFolder(manualFolder)) return 3;
  if (!PathIsFile(path)) return 2;
  return shell::Open(m_hWnd, "open", path) ? 33 : 31;
}

void CAlbumFrame::OnPdfManual() {
  INT_PTR result = OpenPdfManual();
  if (result > 32) return;
  AfxMessageBox(PdfOpenErrorText(result), MB_OK | MB_ICONINFORMATION);
}

CString CAlbumFrame::HomePageAddress() {
  CWinApp* app = AfxGetApp();
  CString address = app ? app->GetProfileString("Env", "HomePage", "") : CString();
  if (address.IsEmpty()) address = "https://www.folioforge.example/";
  return address;
}

void CAlbumFrame::OnHomePage() {
  CString address = HomePageAddress();
  CString lower = address;
  lower.MakeLower();
  // Only web addresses are opened, never a file or a program.
  if (lower.Find("http://") != 0 && lower.Find("https://") != 0) {
    AfxMessageBox("製品ホームページのアドレスが正しくありません。", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (!shell::Open(m_hWnd, "open", address))
    AfxMessageBox(ShellExecuteErrorText(31), MB_OK | MB_ICONINFORMATION);
}

void CAlbumFrame::OnUpdatePagePane(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  CString text = m_statusBar.GetPageText();
  if (!text.IsEmpty()) pCmdUI->SetText(text);
}

void CAlbumFrame::OnUpdatePendingCommand(CCmdUI* pCmdUI) {
  // A command that the view, the document, this frame or the application
  // answers goes on to its own enable rule; one nobody answers is disabled.
  AFX_CMDHANDLERINFO info = {};
  if (CFrameWnd::OnCmdMsg(pCmdUI->m_nID, CN_COMMAND, nullptr, &info)) {
    pCmdUI->ContinueRouting();
    return;
  }
  pCmdUI->Enable(FALSE);
}

BOOL CAlbumFrame::ReadWindowSnapOption() {
  HKEY h;
  DWORD value = 1, size = sizeof value, type = 0;
  BOOL on = TRUE;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kOptionsKey, 0, KEY_READ, &h) == ERROR_SUCCESS) {
    if (RegQueryValueEx(h, "WINDOWSNAP", nullptr, &type, (BYTE*)&value, &size) == ERROR_SUCCESS) on = value != 0;
    RegCloseKey(h);
  }
  return on;
}

void CAlbumFrame::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
  m_snap.m_bEnabled = ReadWindowSnapOption();
  if (CWnd* photo = PhotoWindow()) m_snap.SnapMoveToWindow(this, lpwndpos, 3, photo);
  m_snap.SnapMoveToMonitor(this, lpwndpos);
  CFrameWnd::OnWindowPosChanging(lpwndpos);
}

void CAlbumFrame::OnSizing(UINT fwSide, LPRECT pRect) {
  m_snap.m_bEnabled = ReadWindowSnapOption();
  if (CWnd* photo = PhotoWindow()) m_snap.SnapSizeToWindow(this, pRect, 3, photo);
  m_snap.SnapSizeToMonitor(pRect);
  CFrameWnd::OnSizing(fwSide, pRect);
}

void CAlbumFrame::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  CAlbumApp* app = GetAlbumApp();
  // Restoring the window ends the full-screen display.
  if (nType == SIZE_RESTORED && app && app->m_fullScreen) {
    if (CView* view = GetActiveView()) view->SendMessage(WM_COMMAND, 33000, 0);
  }
}

BOOL CAlbumFrame::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  if (CPageManagerLink* link = PageLink()) {
    CRect r;
    m_pPageBar->GetWindowRect(&r);
    if (IsBarVisible(m_pPageBar) && r.PtInRect(pt)) link->MouseWheel(nFlags, zDelta, pt);
  }
  return CFrameWnd::OnMouseWheel(nFlags, zDelta, pt);
}

void CAlbumFrame::OnSettingChange(UINT uFlags, LPCTSTR lpszSection) {
  CFrameWnd::OnSettingChange(uFlags, lpszSection);
  InitBarTexts();
  CAlbumApp* app = GetAlbumApp();
  SetToolBarSize(app ? app->m_largeBar : TRUE);
}

void CAlbumFrame::SetPageManagerRedraw(BOOL redraw) {
  if (CPageManagerLink* link = PageLink()) link->SetRedraw(redraw);
}

int CAlbumFrame::RefreshPageThumbnails(int from, int to) {
  CPageManagerLink* link = PageLink();
  return link ? link->RefreshPageRange(from, to) : 0;
}

void CAlbumFrame::RebuildPageThumbnails(int page) {
  if (CPageManagerLink* link = PageLink()) link->SyncPageEntries(page);
}

void CAlbumFrame::UpdatePageManager(BOOL invalidate) {
  CPageManagerLink* link = PageLink();
  if (!link) return;
  link->Refresh();
  CAlbumApp* app = GetAlbumApp();
  link->SelectPage(app ? app->GetCurrentPage() : 1, invalidate);
}

void CAlbumFrame::RefreshPageManager() {
  if (CPageManagerLink* link = PageLink()) link->Refresh();
}

void CAlbumFrame::RedrawPageManager() {
  if (CPageManagerLink* link = PageLink()) link->RedrawCells();
}

int CAlbumFrame::SetPageManagerLoading(int value) {
  if (CPageManagerLink* link = PageLink()) link->SetLoading(value);
  return 0;
}

void CAlbumFrame::OnSettings() {
  CConfigSheet sheet("各種設定", nullptr, 0);
  if (sheet.DoModal() != IDOK) return;
  // A changed always-on-top option takes effect at once.
  UpdateZOrder(FALSE);
}

void CAlbumFrame::OnPrintSettings() {
  CQVDoc* doc = DYNAMIC_DOWNCAST(CQVDoc, GetActiveDocument());
  CAlbumApp* app = GetAlbumApp();
  if (!doc || !app) return;
  // The current page at 182 pixels across, for the preview.
  AlbumState& st = GetAlbumState();
  double wIn = st.paperWidthCm / 2.54, hIn = st.paperHeightCm / 2.54;
  double dpi = 182.0 / wIn;
  CRect rc(0, 0, 182, (int)(hIn * dpi));
  CClientDC screen(this);
  CDC mem;
  CBitmap bmp;
  if (!mem.CreateCompatibleDC(&screen) || !bmp.CreateCompatibleBitmap(&screen, rc.Width(), rc.Height())) {
    AfxMessageBox("メモリが確保出来ません\n処理を中断します", MB_OK | MB_ICONSTOP);
    return;
  }
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(rc, RGB(255, 255, 255));
  int page = doc->m_pView ? doc->m_pView->GetCurrentPage() : 0;
  if (page >= 0 && page < doc->Pages().GetCount()) DrawAlbumPage(&mem, rc, doc->Pages(), page, FALSE, 0);
  DWORD smoothing = app->m_printSetup.flags & PSI_SMOOTHING;
  CPrintSettingDlg dlg(this, &mem, rc, &app->m_printSetup, dpi, wIn, hIn);
  dlg.m_startNumber = app->m_printStartNumber;
  if (dlg.DoModal() == IDOK) {
    app->m_printStartNumber = dlg.m_startNumber;
    GetAlbumState().printFlags = app->m_printSetup.flags & (PSI_SMOOTHING | PSI_PATTERN_REGIONS);
    // The cards draw their pictures again with the smoothing now chosen.
    if ((app->m_printSetup.flags & PSI_SMOOTHING) != smoothing)
      if (CQVView* v = CQVView::GetView()) v->RefreshCardWnds();
  }
  mem.SelectObject(old);
}
