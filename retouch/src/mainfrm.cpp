/*
 * Builds the frame window with its tool bar and status bar, keeps it above a minimum size, and
 * opens files dropped on it. Creation runs in a fixed order: the bars are made, docked and sized,
 * then a saved layout is restored if it fits. The zoom and size texts live in members that both
 * the setters and the update handlers read, so the panes show the same text from either path. The
 * frame also searches the desktop for another program's windows and keeps their handles, and
 * m_bLargeToolBar decides the tool bar's size at creation, on the menu command and after system
 * setting changes.
 */
#include "mainfrm.h"

#include <cstring>

#include "resource.h"

IMPLEMENT_DYNCREATE(CRetouchFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CRetouchFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SIZING()
  ON_WM_DROPFILES()
  ON_WM_SETTINGCHANGE()
  ON_COMMAND(59392, OnToolBar)
  ON_UPDATE_COMMAND_UI(59392, OnUpdateToolBar)
  ON_COMMAND(ID_LARGE_TOOLBAR, OnLargeToolBar)
  ON_UPDATE_COMMAND_UI(ID_LARGE_TOOLBAR, OnUpdateLargeToolBar)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_ZOOM, OnUpdateZoomPane)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SIZE, OnUpdateSizePane)
END_MESSAGE_MAP()

namespace {
// The order fixes the pane numbers: zoom is pane 1 and size is pane 2, which SetZoomText and
// SetSizeText use directly. The count of 3 passed to SetIndicators has to follow any change here.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_ZOOM, ID_INDICATOR_SIZE};
const CSize kLargeImage(34, 27);
const COLORREF kImageMask = RGB(255, 0, 255);
const char kBarState[] = "ControlBar";
// The first field is an index that skips 2 and 5, so it is not the entry's position in this table.
const TOOLBAR_TEXT_INFO kToolBarTexts[] = {
    {0, "再読込"}, {1, "保存"},   {3, "拡大"},  {4, "縮小"},  {6, "選択"},   {7, "直線"},
    {8, "矢印"},   {9, "四角"},   {10, "角丸"}, {11, "楕円"}, {12, "多角形"}, {13, "文字"},
};
const int kToolBarTextCount = (int)(sizeof(kToolBarTexts) / sizeof(kToolBarTexts[0]));
}  // namespace

CRetouchFrame::CRetouchFrame()
    : m_strZoom("100"), m_bLargeToolBar(TRUE), m_hPhotoMain(nullptr), m_hPhotoDialog(nullptr),
      m_hReferenceDialog(nullptr) {}

BOOL CRetouchFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // With this style set, MFC would put the document's title in the caption.
  cs.style &= ~FWS_ADDTOTITLE;
  return TRUE;
}

void CRetouchFrame::OnUpdateFrameTitle(BOOL) { CFrameWnd::OnUpdateFrameTitle(FALSE); }

int CRetouchFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  // A bar that can't be built returns -1, which makes the creation of the frame fail.
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 3)) return -1;
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                             CRect(0, 0, 0, 0), IDR_MAINFRAME) ||
      !m_wndToolBar.LoadToolBar(IDR_MAINFRAME) ||
      !m_wndToolBar.SetFullColorImage(IDB_TOOLBAR24, kImageMask, kLargeImage.cx, kLargeImage.cy))
    return -1;
  m_wndToolBar.ModifyStyle(0, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT);
  m_wndToolBar.InitToolBarText(kToolBarTexts, kToolBarTextCount, kLargeImage);
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  m_wndToolBar.SetWindowText("ツールバー");
  // Both the bar and the frame must allow docking before DockControlBar can attach the bar.
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);
  // The bar was just set up with the large images, so only the small size needs a change here.
  if (!m_bLargeToolBar) m_wndToolBar.ChangeBarSize(FALSE, kLargeImage);
  // Restored once the bars exist and can be docked. A layout that doesn't fit is left alone and
  // the docking done above stays.
  if (SavedBarStateFits(kBarState)) LoadBarState(kBarState);
  ModifyStyle(WS_MINIMIZEBOX, 0);
  FindPhotoWindows();
  return 0;
}

// Walks the top-level windows and, for each main window found, walks them again to find two
// dialogs by caption. The search goes on after a hit, so with several main windows the last one
// enumerated is kept. Handles stay null when nothing matches, and they are a snapshot: a window
// closed later leaves a stale handle until the next call.
void CRetouchFrame::FindPhotoWindows() {
  m_hPhotoMain = m_hPhotoDialog = m_hReferenceDialog = nullptr;
  struct Search {
    static bool Usable(HWND w, bool checkOwner) {
      if (!::IsWindowVisible(w)) return false;
      // An owned window can't be the main window; the dialog pass skips this test because dialogs
      // usually have an owner.
      if (checkOwner && ::GetWindow(w, GW_OWNER)) return false;
      char cls[64] = {0}, caption[129] = {0};
      ::GetClassName(w, cls, sizeof(cls));
      ::GetWindowText(w, caption, sizeof(caption));
      if (!caption[0]) return false;
      // Desktop and folder windows of the shell are left out, as a folder's name could contain the
      // text looked for.
      return strcmp(cls, "Progman") != 0 && strcmp(cls, "CabinetWClass") != 0;
    }
    static BOOL CALLBACK Main(HWND w, LPARAM lp) {
      CRetouchFrame* f = (CRetouchFrame*)lp;
      char caption[129] = {0};
      if (Usable(w, true) && ::GetWindowText(w, caption, sizeof(caption)) && strstr(caption, "- vazuved")) {
        f->m_hPhotoMain = w;
        ::EnumWindows(Dialogs, lp);
      }
      return TRUE;
    }
    static BOOL CALLBACK Dialogs(HWND w, LPARAM lp) {
      CRetouchFrame* f = (CRetouchFrame*)lp;
      char caption[129] = {0};
      if (!Usable(w, false)) return TRUE;
      ::GetWindowText(w, caption, sizeof(caption));
      // The reference dialog outranks the other one: once found it fills both handles, and a later
      // 写真情報 window no longer replaces it. Captions are compared by their beginning, so whatever
      // follows doesn't matter.
      if (!f->m_hReferenceDialog && strncmp(caption, "写真情報", strlen("写真情報")) == 0)
        f->m_hPhotoDialog = w;
      else if (strncmp(caption, "参考図の選択", strlen("参考図の選択")) == 0)
        f->m_hReferenceDialog = f->m_hPhotoDialog = w;
      return TRUE;
    }
  };
  ::EnumWindows(Search::Main, (LPARAM)this);
}

void CRetouchFrame::OnClose() {
  // Saved before the base class runs, because that call may destroy the frame and its bars.
  SaveBarState(kBarState);
  CFrameWnd::OnClose();
}

// Reads the saved layout straight from the profile without touching the bars. No application
// object or no saved bars gives FALSE, and one unknown ID rejects the whole layout.
BOOL CRetouchFrame::SavedBarStateFits(LPCTSTR profile) const {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  auto ownBar = [this](int id) {
    return (m_wndToolBar.GetSafeHwnd() && id == m_wndToolBar.GetDlgCtrlID()) ||
           (m_wndStatusBar.GetSafeHwnd() && id == m_wndStatusBar.GetDlgCtrlID());
  };
  CString section;
  section.Format("%s-Summary", profile);
  int count = (int)app->GetProfileInt(section, "Bars", 0);
  if (count <= 0) return FALSE;
  for (int i = 0; i < count; i++) {
    section.Format("%s-Bar%d", profile, i);
    int id = (int)app->GetProfileInt(section, "BarID", 0);
    if (id >= (int)AFX_IDW_DOCKBAR_TOP && id <= (int)AFX_IDW_DOCKBAR_BOTTOM) {
      // A docking edge: every bar it lists (0 marks a new row) must exist.
      int bars = (int)app->GetProfileInt(section, "Bars", 0);
      // Entry 0 is skipped, so a count of 3 reads Bar#1 and Bar#2.
      for (int k = 1; k < bars; k++) {
        CString entry;
        entry.Format("Bar#%d", k);
        int barId = (int)app->GetProfileInt(section, entry, 0);
        if (barId != 0 && !ownBar(barId)) return FALSE;
      }
    } else if (!ownBar(id)) {
      return FALSE;
    }
  }
  return TRUE;
}

// Changes the bar first, then its floating window, and lays out the frame last so that it works
// with the new size.
void CRetouchFrame::ApplyToolBarSize() {
  m_wndToolBar.ChangeBarSize(m_bLargeToolBar, kLargeImage);
  m_wndToolBar.RefreshFloatingBar(m_bLargeToolBar);
  RecalcLayout();
}

void CRetouchFrame::OnSettingChange(UINT flags, LPCTSTR section) {
  CFrameWnd::OnSettingChange(flags, section);
  if (!m_wndToolBar.GetSafeHwnd()) return;
  m_wndToolBar.InitToolBarText(kToolBarTexts, kToolBarTextCount, kLargeImage);
  ApplyToolBarSize();
}

// Each dropped file goes through the document template in turn: the open
// document's save question, then the document's open and the view's update.
void CRetouchFrame::OnDropFiles(HDROP drop) {
  SetActiveWindow();
  CWinApp* app = AfxGetApp();
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT count = ::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count && app; i++) {
    char path[_MAX_PATH] = {0};
    if (::DragQueryFile(drop, i, path, sizeof(path)) == 0) continue;
    app->OpenDocumentFile(path);
  }
  ::DragFinish(drop);
}

// Enforces a minimum of 472 by 128 by moving the dragged edge, so the opposite edge stays put.
// Dragging the left edge to 300 with the right at 600 gives a width of 300, and left becomes 600 -
// 472 = 128.
void CRetouchFrame::OnSizing(UINT side, LPRECT r) {
  CFrameWnd::OnSizing(side, r);
  if (r->right - r->left < 472) {
    if (side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT)
      r->left = r->right - 472;
    else
      r->right = r->left + 472;
  }
  if (r->bottom - r->top < 128) {
    if (side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT)
      r->top = r->bottom - 128;
    else
      r->bottom = r->top + 128;
  }
}

int CRetouchFrame::BarsHeight() const {
  int h = 0;
  CRect r;
  if (m_wndToolBar.GetSafeHwnd() && m_wndToolBar.IsWindowVisible()) {
    m_wndToolBar.GetWindowRect(&r);
    // The shorter side is the bar's thickness whichever way it is docked: 40 for a bar of 300 by
    // 40 or of 40 by 300.
    h += r.Width() > r.Height() ? r.Height() : r.Width();
  }
  if (m_wndStatusBar.GetSafeHwnd() && m_wndStatusBar.IsWindowVisible()) {
    m_wndStatusBar.GetWindowRect(&r);
    h += r.Height();
  }
  return h;
}

void CRetouchFrame::SetZoomText(LPCTSTR text) {
  m_strZoom = text;
  // Changes the pane at once; OnUpdateZoomPane later supplies the same text from m_strZoom. Before
  // the status bar exists, the text is just stored.
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPaneText(1, m_strZoom + "%");
}

void CRetouchFrame::SetSizeText(LPCTSTR text) {
  m_strSize = text;
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPaneText(2, "SIZE " + m_strSize);
}

// The last FALSE applies the change at once rather than delayed, so the next check-mark update
// sees the new state.
void CRetouchFrame::OnToolBar() { ShowControlBar(&m_wndToolBar, !m_wndToolBar.IsWindowVisible(), FALSE); }
void CRetouchFrame::OnUpdateToolBar(CCmdUI* ui) { ui->SetCheck(m_wndToolBar.IsWindowVisible()); }

void CRetouchFrame::OnLargeToolBar() {
  m_bLargeToolBar = !m_bLargeToolBar;
  ApplyToolBarSize();
}
void CRetouchFrame::OnUpdateLargeToolBar(CCmdUI* ui) { ui->SetCheck(m_bLargeToolBar); }

void CRetouchFrame::OnUpdateZoomPane(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetText(m_strZoom + "%");
}
void CRetouchFrame::OnUpdateSizePane(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetText("SIZE " + m_strSize);
}
