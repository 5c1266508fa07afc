// The main frame of the photo management program.
#include "MainFrm.h"

#include "ChangeNotice.h"
#include "DocPrograms.h"
#include "ExtView.h"
#include "FrameRules.h"
#include "LeftView.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "resource.h"

#include <ApiDataSource.h>
#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <DlgCancel.h>
#include <Enterprise.h>
#include <LanchChk.h>
#include <MessageDlg.h>
#include <ShellErrors.h>
#include <Picture.h>
#include <XRegKey.h>

#include <shell/shell.h>
#include <win/process.h>

#include <cstring>

#ifndef SB_SETICON
// The status bar message that sets a pane's icon, for SDK headers that do not define it.
#define SB_SETICON (WM_USER + 15)
#endif

#include "LinkFailure.h"
#include "UserCombForm.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

// Views made only by the name of their run-time class come with the frame.
extern CRuntimeClass* const g_pUserCombFormClass;
CRuntimeClass* const g_pUserCombFormClass = RUNTIME_CLASS(CUserCombForm);

namespace {

const char kFrameClass[] = "PhotoDesk";
const char kExeName[] = "PhotoDesk";

// The drag timers 200 and 201 are also written as plain numbers in TrackDragOverTree, so a change
// here must be made there too.
enum {
  ID_INDICATOR_COUNT = 32769,
  ID_INDICATOR_BUSINESS = 32766,
  ID_INDICATOR_SERVER = 32767,
  ID_INDICATOR_POSITION = 32768,
  ID_PIC_INFO = 32779,
  ID_PIC_DELETE = 32781,
  ID_ALBUM = 32790,
  ID_TWAIN_ACQUIRE = 32917,
  ID_TWAIN_SELECT = 32918,
  ID_JOIN_RESULT = 100,
  ID_DOCDESK_RETURN = 500,
  ID_ALBUM_ENDED = 600,
  ID_VIEW_TOOLBAR_ = 59392,
  ID_VIEW_STATUS_BAR_ = 59393,
  ID_VIEW_IMAGEBAR = 32952,
  ID_VIEW_NETWORKBAR = 32974,
  ID_VIEW_TOOLTEXT = 32876,
  ID_HELP_INDEX_ = 57667,
  ID_PDF_MANUAL = 33087,
  ID_REPAINT = 1025,
  ID_NETUSER_COMBO = 32973,
  IDW_TOOLBAR = 59425,
  IDW_IMAGEBAR = 59427,
  IDW_NETWORKBAR = 59429,
  TIMER_EDGE_SCROLL = 200,
  TIMER_EXPAND = 201,
  TIMER_COUNT = 202,  // the photo counts skipped by the last idle pass
};

// The position in this array is the pane index that OnCreate and the pane texts use. The separator
// at index 1 is the message pane, which is written directly and not through command updates.
const UINT kIndicators[] = {ID_INDICATOR_COUNT, ID_SEPARATOR, ID_INDICATOR_BUSINESS, ID_INDICATOR_SERVER,
                            ID_INDICATOR_POSITION};

// Each entry pairs a button index with its caption; indexes left out get none. The lengths 12, 10
// and 2 of these tables are repeated where the bars are set up in OnCreate, and the first two in
// OnSettingChange, so they must change together.
const TOOLBAR_TEXT_INFO kToolText[] = {{0, "新規"},  {1, "一覧"},   {3, "箱追加"}, {4, "箱削除"},
                                       {6, "追加"},  {7, "削除"},   {9, "表示"},   {11, "参考図"},
                                       {13, "図書"}, {15, "提出"}, {17, "ｱﾙﾊﾞﾑ"}, {19, "ｴｸｽﾌﾟﾛｰﾗ"}};
const TOOLBAR_TEXT_INFO kImageText[] = {{0, "調整"}, {1, "ﾄﾘﾐﾝｸﾞ"}, {2, "変換"}, {3, "ﾘｻｲｽﾞ"},
                                        {5, "回転"}, {6, "反転"},    {8, "つなぎ"}, {9, "比較"},
                                        {11, "編集"}, {13, "全画面"}};
const TOOLBAR_TEXT_INFO kNetText[] = {{0, "未整理ﾕｰｻﾞ"}, {2, " ﾕｰｻﾞ一覧 "}};
const CSize kToolImage(34, 27);

// Falls back to 15 twips a pixel, the ratio at 96 dpi, while the global is not set: 2880 twips
// then make 192 pixels.
int Twips(int twips) { return g_nTwipsPerPixelX > 0 ? twips / g_nTwipsPerPixelX : twips / 15; }

// A lock count above zero means an update is running. A null document counts as not busy, so
// callers test for the document themselves.
BOOL IsBusy(CQvDBMainDoc* doc) { return doc && doc->m_nLockUpdate > 0; }

}  // namespace

// When this is empty, OnAlbum builds the path from the folder of the running program.
CString CMainFrame::s_strAlbumProgram;

// ---- network bar ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNetworkBar, CToolBarWT)
  ON_WM_CREATE()
  ON_CBN_DROPDOWN(ID_NETUSER_COMBO, OnDropDownUser)
  ON_CBN_CLOSEUP(ID_NETUSER_COMBO, OnCloseUpUser)
END_MESSAGE_MAP()

CNetworkBar::CNetworkBar() {
  // The font is measured on a screen DC because the bar has no window yet. OnCreate and
  // FillUserList need the two sizes to lay out the label and the combo box.
  CClientDC dc(nullptr);
  CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRIC tm;
  if (dc.GetTextMetrics(&tm)) {
    m_cxChar = tm.tmAveCharWidth;
    m_cyChar = tm.tmHeight;
  }
  // The stock font has to be out of the DC before the DC goes, so the old one is selected back.
  dc.SelectObject(old);
}

int CNetworkBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CToolBarWT::OnCreate(lpcs) == -1) return -1;
  // Thirty average characters wide. For a drop-down combo box the height of 200 includes the
  // opened list, not just the closed field.
  CRect rc(0, 0, 30 * m_cxChar, 200);
  if (!m_label.Create("", WS_CHILD | WS_VISIBLE, rc, this, 0xFFFF)) return -1;
  if (!m_combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL, rc, this,
                      ID_NETUSER_COMBO))
    return -1;
  m_combo.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  m_combo.LimitText(32);
  return 0;
}

// Entry 0 stands for the logged-in user and the names from the database follow. Resetting the list
// loses the selection, so callers must save it and set it again. With bPlace FALSE only the
// entries change, which is what the drop-down handler needs while the list opens.
void CNetworkBar::FillUserList(BOOL bPlace) {
  CStringArray users;
  if (g_pDBSystem) g_pDBSystem->GetNoFillUser(users);
  m_combo.ResetContent();
  CString login;
  login.LoadString(IDS_LOGIN_USER);
  if (login.IsEmpty()) login = "(ﾛｸﾞｲﾝ ﾕｰｻﾞ)";
  m_combo.AddString(login);
  for (INT_PTR i = 0; i < users.GetSize(); i++) m_combo.AddString(users[i]);
  if (!bPlace) return;
  CRect combo;
  m_combo.GetWindowRect(&combo);
  // Button 0 becomes a separator as wide as the combo box. That reserves the room on the bar, and
  // its rectangle then gives the position of both child windows.
  SetButtonInfo(0, ID_NETUSER_COMBO, TBBS_SEPARATOR, combo.Width());
  CRect button;
  GetItemRect(0, &button);
  m_label.SetWindowPos(nullptr, button.left, button.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Centres the field in the button: a height of 40 with characters of 12 gives (40 - 12 - 8) / 2
  // = 10 below the button's top. The max below keeps a low bar from pushing it above the edge.
  int top = button.top + (button.Height() - m_cyChar - 8) / 2;
  m_combo.SetWindowPos(nullptr, button.left, std::max(0, top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

CString CNetworkBar::GetSelectedUser() {
  CString text;
  if (m_combo.GetSafeHwnd()) m_combo.GetWindowText(text);
  return text;
}

// Without a combo box this answers 0, the logged-in user's entry; with one it can be -1 when
// nothing is selected.
int CNetworkBar::GetSelectedIndex() { return m_combo.GetSafeHwnd() ? m_combo.GetCurSel() : 0; }

void CNetworkBar::OnDropDownUser() {
  // Read before the refill, which clears the combo box. The user is found again by text because
  // the refreshed list may have moved the entry.
  CString shown = GetSelectedUser();
  FillUserList(FALSE);
  // The first entry that begins with the shown text, from entry 1 round to 0.
  m_combo.SetCurSel(-1);
  int n = m_combo.GetCount();
  // With three entries k % n visits 1, 2 and 0, so the logged-in user's entry is tried last.
  // Without a match, or with no text shown before, the selection stays at -1.
  for (int k = 1; k <= n; k++) {
    int i = k % n;
    CString t;
    m_combo.GetLBText(i, t);
    if (!shown.IsEmpty() && t.Left(shown.GetLength()).CompareNoCase(shown) == 0) {
      m_combo.SetCurSel(i);
      break;
    }
  }
}

void CNetworkBar::OnCloseUpUser() {
  int index = m_combo.GetCurSel();
  // Closing the list on the entry already announced does nothing, so the unsorted boxes are not
  // reloaded for it.
  if (index == m_nLastIndex) return;
  // The choice is announced as NM_RETURN from this bar. The frame's message map takes it by the
  // bar's control id and runs OnNetworkReturn, which reads the selected name itself.
  NMHDR hdr;
  hdr.hwndFrom = m_hWnd;
  hdr.idFrom = GetDlgCtrlID();
  hdr.code = NM_RETURN;
  if (CWnd* owner = GetOwner()) owner->SendMessage(WM_NOTIFY, hdr.idFrom, (LPARAM)&hdr);
  m_nLastIndex = index;
}

// ---- frame ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_ENABLE()
  ON_WM_SETTINGCHANGE()
  ON_WM_SETFOCUS()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_SIZING()
  ON_MESSAGE(WM_MENUSELECT, OnMenuSelectMsg)
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE(WM_PDF_CHANGENOTICE, OnChangeNotice)
  ON_MESSAGE(WM_PDF_RELOADCAB, OnReloadCab)
  ON_MESSAGE(WM_PDF_REOPENCONS, OnReopenCons)
  ON_MESSAGE(WM_PDF_LINKFAILED, OnLinkFailed)
  ON_MESSAGE(WM_PDF_RELOADUNSORTED, OnReloadUnsorted)
  ON_MESSAGE(WM_PDF_NOTIFYUSERS, OnNotifyUsers)
  ON_MESSAGE(WM_PDF_JUMPTOPIC, OnJumpToPicture)
  ON_MESSAGE(WM_PDF_RELOADTHUMBS, OnReloadThumbs)
  ON_MESSAGE(WM_PDF_ALBUMFLAGS, OnAlbumFlags)
  ON_MESSAGE(WM_PDF_CLOSECONS, OnCloseCons)
  ON_MESSAGE(WM_PDF_OPENCONSNO, OnOpenConsNo)
  ON_COMMAND(ID_PIC_INFO, OnPicInfo)
  ON_UPDATE_COMMAND_UI(ID_PIC_INFO, OnUpdatePicInfo)
  ON_COMMAND(ID_PIC_DELETE, OnPicDelete)
  ON_UPDATE_COMMAND_UI(ID_PIC_DELETE, OnUpdatePicDelete)
  ON_COMMAND(ID_ALBUM, OnAlbum)
  ON_UPDATE_COMMAND_UI(ID_ALBUM, OnUpdateAlbum)
  ON_COMMAND(ID_TWAIN_ACQUIRE, OnTwainAcquire)
  ON_UPDATE_COMMAND_UI(ID_TWAIN_ACQUIRE, OnUpdateTwainAcquire)
  ON_COMMAND(ID_TWAIN_SELECT, OnTwainSelect)
  ON_UPDATE_COMMAND_UI(ID_TWAIN_SELECT, OnUpdateTwainSelect)
  ON_COMMAND(ID_JOIN_RESULT, OnJoinResult)
  ON_COMMAND(ID_DOCDESK_RETURN, OnDocDeskReturn)
  ON_COMMAND(ID_ALBUM_ENDED, OnAlbumEnded)
  ON_COMMAND(ID_VIEW_TOOLBAR_, OnToggleToolBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR_, OnUpdateToolBar)
  ON_COMMAND(ID_VIEW_IMAGEBAR, OnToggleImageBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_IMAGEBAR, OnUpdateImageBar)
  ON_COMMAND(ID_VIEW_NETWORKBAR, OnToggleNetworkBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_NETWORKBAR, OnUpdateNetworkBar)
  ON_COMMAND(ID_VIEW_STATUS_BAR_, OnToggleStatusBar)
  ON_COMMAND(ID_VIEW_TOOLTEXT, OnToggleToolText)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLTEXT, OnUpdateToolText)
  ON_COMMAND(ID_HELP_INDEX_, OnHelpIndex)
  ON_COMMAND(ID_PDF_MANUAL, OnPdfManual)
  ON_COMMAND(ID_REPAINT, OnRepaint)
  ON_UPDATE_COMMAND_UI(ID_NETUSER_COMBO, OnUpdateNetUser)
  ON_NOTIFY(NM_RETURN, IDW_NETWORKBAR, OnNetworkReturn)
  ON_NOTIFY(NM_RETURN, IDW_NETWORKBAR + 1, OnNetworkReturn)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_COUNT, OnUpdatePaneCount)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_BUSINESS, OnUpdatePaneBusiness)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SERVER, OnUpdatePaneServer)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_POSITION, OnUpdatePanePosition)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() {}
CMainFrame::~CMainFrame() {}

// Tries the active document, then the active view's, then the application's. An active document of
// another class gives null rather than the application's one, so every caller has to allow for
// null.
CQvDBMainDoc* CMainFrame::GetMainDoc() {
  CDocument* doc = GetActiveDocument();
  if (!doc) {
    if (CView* v = GetActiveView()) doc = v->GetDocument();
  }
  if (!doc) return QvApp() ? QvApp()->GetMainDoc() : nullptr;
  return doc->IsKindOf(RUNTIME_CLASS(CQvDBMainDoc)) ? static_cast<CQvDBMainDoc*>(doc) : nullptr;
}

// Printing and its preview are the document's commands whichever pane is
// active (the box trees included): the document checks the other users and
// hands the pages to the photo view.
BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nID == ID_FILE_PRINT || nID == ID_FILE_PRINT_PREVIEW) {
    if (CQvDBMainDoc* doc = GetMainDoc())
      if (doc->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CQvDBMainView* CMainFrame::GetPhotoView() {
  CQvDBMainDoc* doc = GetMainDoc();
  return doc ? doc->GetMainView() : nullptr;
}
CLeftView* CMainFrame::GetBoxTree() {
  CQvDBMainDoc* doc = GetMainDoc();
  return doc ? doc->GetLeftView() : nullptr;
}
CExtView* CMainFrame::GetUnsortedTree() {
  CQvDBMainDoc* doc = GetMainDoc();
  return doc ? doc->GetExtView() : nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  // MFC can call this more than once for a frame, so the class is registered once. A failed
  // registration leaves the flag false and is tried again at the next call.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc;
    std::memset(&wc, 0, sizeof wc);
    wc.style = CS_CLASSDC;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
    wc.lpszMenuName = MAKEINTRESOURCE(IDR_MAINFRAME);
    wc.lpszClassName = kFrameClass;
    registered = AfxRegisterClass(&wc) != FALSE;
  }
  // Change notices are broadcast to the windows whose class name equals this frame's, so frames of
  // other processes are reached only while they use the same name.
  cs.lpszClass = kFrameClass;
  // The menu is given the tool bars' images before the window shows it: its
  // menu bar is built once, as it stays.
  if (cs.hMenu) cs.hMenu = BuildMenuWithIcons(cs.hMenu);
  return CFrameWnd::PreCreateWindow(cs);
}

// Answering "QueryCancelAutoPlay" with 1 keeps the desktop's AutoPlay from
// starting while this window is in the foreground (a card put in to add
// its photos is not opened elsewhere as well).
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  static UINT s_autoPlay = 0;
  // Windows assigns the number at run time. It is kept for later messages and asked for again only
  // while it is still 0.
  if (!s_autoPlay) s_autoPlay = RegisterWindowMessage("QueryCancelAutoPlay");
  if (message == s_autoPlay) return 1;
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  return CFrameWnd::PreTranslateMessage(pMsg);
}

// The menu object only borrows the handle to add the images. DestroyMenu clears what it held
// before, as Attach needs an empty object, and Detach gives the handle back so that the window and
// not m_menu owns it. If Attach fails, the plain menu is used.
HMENU CMainFrame::BuildMenuWithIcons(HMENU hMenu) {
  m_menu.DestroyMenu();
  if (!m_menu.Attach(hMenu)) return hMenu;
  for (UINT bar : {217u, 289u, 314u}) m_menu.LoadToolbar(bar);
  return m_menu.Detach();
}

void CMainFrame::ApplyPlacement(const WINDOWPLACEMENT& wp) {
  WINDOWPLACEMENT p = wp;
  SetWindowPlacement(&p);
}

void CMainFrame::StorePlacement(WINDOWPLACEMENT& wp) {
  std::memset(&wp, 0, sizeof wp);
  // GetWindowPlacement requires the length to be set before the call.
  wp.length = sizeof wp;
  GetWindowPlacement(&wp);
}

// The views already exist after the base call, which runs OnCreateClient. The status bar comes
// before its progress child, the tool bars after docking is enabled, and the stored layout last,
// because it can only arrange bars that are there. Returning -1 at any step ends the creation of
// the window.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // A window property tags the frame and holds its own handle. OnDestroy removes it, since
  // properties must be taken off before the window is gone.
  SetProp(kExeName, (HANDLE)m_hWnd);
  // The result is not needed here: without its own block the frame still runs, and Publish then
  // returns FALSE.
  CreateChangeMapping();

  WINDOWPLACEMENT wp = MainOption.m_wpMain;
  // A stored placement of the wrong length is replaced by the centred default, which is also
  // written back to the options so that later code finds a valid one.
  if (!framerules::NormalisePlacement(wp)) {
    int W, H;
    framerules::UsableArea(W, H);
    wp = framerules::DefaultPlacement(W, H);
    MainOption.m_wpMain = wp;
  }
  ApplyPlacement(wp);

  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 5)) return -1;
  // The four fixed panes are sized in twips and converted to pixels; the message pane between them
  // stretches over what is left.
  m_wndStatusBar.SetPaneInfo(0, ID_INDICATOR_COUNT, SBPS_NORMAL, Twips(2880));
  m_wndStatusBar.SetPaneInfo(1, ID_SEPARATOR, SBPS_STRETCH | SBPS_NOBORDERS, 0);
  m_wndStatusBar.SetPaneInfo(2, ID_INDICATOR_BUSINESS, SBPS_NORMAL, Twips(3600));
  m_wndStatusBar.SetPaneInfo(3, ID_INDICATOR_SERVER, SBPS_NORMAL, Twips(1800));
  m_wndStatusBar.SetPaneInfo(4, ID_INDICATOR_POSITION, SBPS_NORMAL, Twips(1200));
  SetIdleStatusText();  // the message pane starts with the idle prompt
  // Created without WS_VISIBLE as a child of the status bar. OnUpdatePanePosition hides it again
  // when no task is running.
  m_progress.Create(WS_CHILD, CRect(0, 0, 100, 20), &m_wndStatusBar, 1);

  // The frame must accept docking before the bars below can be docked.
  EnableDocking(CBRS_ALIGN_ANY);
  ShowControlBar(&m_wndStatusBar, MainOption.m_bStatBar ? TRUE : FALSE, FALSE);

  // One row per tool bar, so that all three go through the same steps in the same order. The image
  // bar starts hidden, and the network bar docks only at the top or bottom.
  struct Bar {
    CToolBarWT* bar;
    UINT id, res, bmp, title;
    const TOOLBAR_TEXT_INFO* text;
    int count;
    DWORD dock;
    BOOL visible;
  } bars[] = {
      {&m_wndToolBar, IDW_TOOLBAR, 224, 383, 61481, kToolText, 12, CBRS_ALIGN_ANY, TRUE},
      {&m_wndImageBar, IDW_IMAGEBAR, 288, 387, 61482, kImageText, 10, CBRS_ALIGN_ANY, FALSE},
      {&m_wndNetworkBar, IDW_NETWORKBAR, 312, 432, 61485, kNetText, 2, CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM, TRUE},
  };
  for (Bar& b : bars) {
    DWORD style = WS_CHILD | CBRS_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC |
                  CBRS_GRIPPER | (b.visible ? WS_VISIBLE : 0);
    if (!b.bar->CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, style, CRect(0, 0, 0, 0), b.id)) return -1;
    b.bar->LoadToolBar(b.res);  // art may be missing: the bar then stays without buttons
    CString title;
    // A missing title string is replaced by a fixed caption chosen by the bar's id.
    if (!title.LoadString(b.title)) title = b.id == IDW_TOOLBAR ? "ツール" : b.id == IDW_IMAGEBAR ? "イメージ" : "ネットワーク";
    b.bar->SetWindowText(title);
    b.bar->SetFullColorImage(b.bmp, RGB(255, 0, 255), kToolImage.cx, kToolImage.cy);
    b.bar->InitToolBarText(b.text, b.count, kToolImage);
    b.bar->EnableDocking(b.dock);
    DockControlBar(b.bar);
  }
  m_wndNetworkBar.FillUserList();
  // Filling the list left nothing selected; entry 0 is the logged-in user.
  m_wndNetworkBar.m_combo.SetCurSel(0);
  if (!MainOption.m_bToolText) ApplyToolText(FALSE);
  ShowControlBar(&m_wndToolBar, MainOption.m_bToolBar ? TRUE : FALSE, FALSE);
  ShowControlBar(&m_wndImageBar, MainOption.m_bImageBar ? TRUE : FALSE, FALSE);
  ShowControlBar(&m_wndNetworkBar, MainOption.m_bNetworkBar ? TRUE : FALSE, FALSE);
  // A stored layout naming bars this frame does not have is left alone.
  CWinApp* app = AfxGetApp();
  if (app && framerules::BarStateFits(
                 "ControlBar",
                 [app](const CString& section, const char* key) { return (int)app->GetProfileInt(section, key, 0); },
                 [this](int id) {
                   // A missing child gives a null window, and the cast rejects a child that is not
                   // a control bar. Both count as a bar that does not exist, and the stored layout
                   // is then not loaded.
                   return dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, id))) != nullptr;
                 }))
    LoadBarState("ControlBar");

  m_bmpServer.LoadBitmap(365);
  // The server pane shows the bitmap as an icon; its grey background lets
  // the pane's face show through.
  if (m_bmpServer.GetSafeHandle()) {
    // The image list serves only to turn the bitmap into an icon with the grey made transparent.
    // The extracted icon does not depend on the list, so the list can go; the frame owns the icon
    // and destroys it in OnDestroy.
    BITMAP bm = {};
    m_bmpServer.GetBitmap(&bm);
    CImageList icons;
    if (bm.bmWidth > 0 && icons.Create(bm.bmWidth, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0) &&
        icons.Add(&m_bmpServer, RGB(192, 192, 192)) >= 0)
      m_hServerIcon = icons.ExtractIcon(0);
    icons.DeleteImageList();
  }
  return 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // The outer splitter has two columns. The left one holds a second splitter with the unsorted
  // tree above the box tree, and the right one holds the photo view. On failure the outer splitter
  // is destroyed, and its child windows go with it.
  if (!m_wndSplitter.CreateStatic(this, 1, 2)) return FALSE;
  // The inner splitter takes the id of the outer one's pane (0, 0); a splitter finds its panes by
  // these ids.
  if (!m_wndSplitter2.CreateStatic(&m_wndSplitter, 2, 1, WS_CHILD | WS_VISIBLE, m_wndSplitter.IdFromRowCol(0, 0))) {
    m_wndSplitter.DestroyWindow();
    return FALSE;
  }
  // A negative stored size means that none is known, so 250 for the width and 100 for the height
  // are used. OnClose measures the values stored for the next start.
  int width = MainOption.m_nTreeWidth < 0 ? 250 : MainOption.m_nTreeWidth;
  int height = MainOption.m_nTreeHeight < 0 ? 100 : MainOption.m_nTreeHeight;
  if (!m_wndSplitter2.CreateView(0, 0, RUNTIME_CLASS(CExtView), CSize(width, height), pContext) ||
      !m_wndSplitter2.CreateView(1, 0, RUNTIME_CLASS(CLeftView), CSize(width, 100), pContext) ||
      !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CQvDBMainView), CSize(100, 100), pContext)) {
    m_wndSplitter.DestroyWindow();
    return FALSE;
  }
  // The left column holds a splitter instead of a view made by CreateView, so its width is not
  // known to the outer splitter until it is set here.
  m_wndSplitter.SetColumnInfo(0, width, 0);
  m_wndSplitter2.SetRowInfo(0, height, 0);
  // The box tree, the lower left pane, starts as the active view, and GetMainDoc can then find the
  // document through it.
  SetActiveView((CView*)m_wndSplitter2.GetPane(1, 0));
  return TRUE;
}

// A changed system font or metric: the captions of the tool bar and the
// image bar are measured again at the size the option selects.
void CMainFrame::OnSettingChange(UINT uFlags, LPCTSTR lpszSection) {
  CFrameWnd::OnSettingChange(uFlags, lpszSection);
  // Read on each change, so the bars come back at the size the option currently asks for.
  const BOOL large = MainOption.m_bToolText ? TRUE : FALSE;
  const struct {
    CToolBarWT* bar;
    const TOOLBAR_TEXT_INFO* text;
    int count;
  } bars[] = {{&m_wndToolBar, kToolText, 12}, {&m_wndImageBar, kImageText, 10}};
  for (const auto& b : bars) {
    // A settings message can arrive before OnCreate has made the bars.
    if (!b.bar->GetSafeHwnd()) continue;
    b.bar->InitToolBarText(b.text, b.count, kToolImage);
    b.bar->ChangeBarSize(large, kToolImage);
    b.bar->RefreshFloatingBar(large);
  }
  RecalcLayout();
}

void CMainFrame::ApplyToolText(BOOL bLarge) {
  for (CToolBarWT* bar : {(CToolBarWT*)&m_wndToolBar, (CToolBarWT*)&m_wndImageBar, (CToolBarWT*)&m_wndNetworkBar}) {
    if (!bar->GetSafeHwnd()) continue;
    bar->ChangeBarSize(bLarge, kToolImage);
    bar->RefreshFloatingBar(bLarge);
  }
  // The label and combo box stand at a button's rectangle, which the new size has moved, so
  // FillUserList places them again. It also empties the list, hence the selection saved and
  // restored around it.
  if (m_wndNetworkBar.GetSafeHwnd()) {
    int sel = m_wndNetworkBar.GetSelectedIndex();
    m_wndNetworkBar.FillUserList();
    m_wndNetworkBar.m_combo.SetCurSel(sel);
  }
  RecalcLayout();
  RecalcLayout();
}

void CMainFrame::ShowBar(CControlBar* pBar, BOOL bShow) {
  if (pBar && pBar->GetSafeHwnd()) ShowControlBar(pBar, bShow, FALSE);
}

BOOL CMainFrame::IsBarVisible(CControlBar* pBar) {
  // Tests the bar's own style and not IsWindowVisible, so a shown bar still counts as shown while
  // the frame itself is hidden.
  return pBar && pBar->GetSafeHwnd() && (pBar->GetStyle() & WS_VISIBLE);
}

LPCTSTR CMainFrame::GetShellExecuteErrorText(INT_PTR result) {
  // The static string keeps the returned pointer valid until the next call, which overwrites it. A
  // caller that needs the text longer must copy it.
  static CString text;
  text = ::ShellExecuteErrorText(result);
  return text;
}

// ---- network bar state --------------------------------------------------------------------

int CMainFrame::GetNetUserIndex() { return m_wndNetworkBar.GetSelectedIndex(); }
CString CMainFrame::GetNetUserName() { return m_wndNetworkBar.GetSelectedUser(); }
void CMainFrame::RefillNetUsers() {
  if (!m_wndNetworkBar.GetSafeHwnd()) return;
  // The selection is kept by position, not by name: if the list of users has changed, the same
  // index can mean another user. No selection becomes entry 0.
  int sel = m_wndNetworkBar.GetSelectedIndex();
  m_wndNetworkBar.FillUserList();
  m_wndNetworkBar.m_combo.SetCurSel(sel < 0 ? 0 : sel);
}

void CMainFrame::OnUpdateNetUser(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetMainDoc();
  pCmdUI->Enable(doc && doc->IsOpen());
}

// Switches the unsorted boxes to the user chosen in the network bar. The unsorted construction is
// replaced and loaded for that user, its tree is rebuilt, and if an unsorted box was current
// before, the first box of the new user is shown.
void CMainFrame::OnNetworkReturn(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CQvDBMainDoc* doc = GetMainDoc();
  if (!doc || !g_pDBSystem) return;
  CString chosen = m_wndNetworkBar.GetSelectedUser();
  CString login;
  login.LoadString(IDS_LOGIN_USER);
  if (login.IsEmpty()) login = "(ﾛｸﾞｲﾝ ﾕｰｻﾞ)";
  // Asked before the unsorted construction is replaced, while the current box can still be looked
  // up in the old one.
  BOOL wasUnsorted = doc->IsNoFillingCab(doc->m_nCurCab);
  g_pDBSystem->DeleteNoFillingCab();
  g_pDBSystem->SetNoFillingCab();
  CConstruction* unsorted = CDBSystem::GetNoFillingCab();
  // The document keeps its own pointer to the unsorted construction, so it has to follow the
  // replacement at once.
  doc->m_pNoFilling = unsorted;
  if (unsorted) {
    // The first entry is a label and not a user name, so it is replaced by the current user's
    // name. login receives the same text, which keeps the comparison below true: one's own boxes
    // get the window colour, another user's the grey button face.
    if (chosen == login) {
      CDBSystem::GetCurName(chosen);
      login = chosen;
    }
    unsorted->SetNoFillingUser(chosen);
    unsorted->Init(1, 1);
  }
  if (CExtView* ext = GetUnsortedTree()) {
    ext->GetTreeCtrl().SetBkColor(::GetSysColor(chosen == login ? COLOR_WINDOW : COLOR_BTNFACE));
    ext->Rebuild();
    // Without this test a change of user would pull the photo view away from an ordinary box. A
    // user without unsorted boxes leaves the view as it is.
    if (wasUnsorted && unsorted && unsorted->ItemCab(0)) {
      int box = (int)unsorted->ItemCab(0)->ID();
      ext->SelectCab(box);
      doc->UpdateAllViews(nullptr, box);
    }
  }
}

// ---- change notices ---------------------------------------------------------------------------

BOOL CMainFrame::CreateChangeMapping() { return m_changeMaps.CreateOwn(m_hWnd); }
void CMainFrame::CloseChangeMappings() { m_changeMaps.CloseAll(); }
void* CMainFrame::GetChangeView(HWND hOwner) { return (void*)m_changeMaps.GetView((ULONG_PTR)hOwner); }

int CMainFrame::BroadcastToFrames(UINT message, WPARAM wParam, LPARAM lParam) {
  return CChangeMappings::BroadcastToFrames(m_hWnd, message, wParam, lParam);
}

BOOL CMainFrame::PublishChangeNotice(const CChangeNotice& notice) { return m_changeMaps.Publish(m_hWnd, notice); }

LRESULT CMainFrame::OnChangeNotice(WPARAM, LPARAM lParam) {
  // The notice is read into a local object and written out as a new block. The application thus
  // works on a checked copy and not on shared memory that the sending frame may fill again
  // meanwhile.
  CChangeNotice notice;
  if (!m_changeMaps.Receive(m_hWnd, lParam, notice)) return 1;  // not from a live frame, or a bad block
  DWORD length = 0;
  // WriteBlock allocates with malloc, so the block is freed here after the application has used
  // it.
  void* block = notice.WriteBlock(length);
  if (QvApp()) QvApp()->ApplyChangeNotice(block, length);
  std::free(block);
  return 1;
}

// ---- status panes --------------------------------------------------------------------------------

void CMainFrame::SetIdleStatusText() {
  CString idle;
  if (!idle.LoadString(IDS_IDLE_STATUS)) idle = "レディ";
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.SetPaneText(1, idle);
}

// Lets code that opens a context menu set the same flag as OnMenuSelect, so the business pane
// holds still and the message pane can be widened for it too.
void CMainFrame::SetTrackingContextMenu(BOOL bTracking) { m_bMenuBrowsing = bTracking; }

namespace {
// Command UI of one status pane: a text set by the handler becomes the
// pane's text; the pane keeps showing it whatever its enabled state.
class CPaneCmdUI : public CCmdUI {
public:
  // Must be set before DoUpdate, as SetText writes through it.
  CStatusBar* bar = nullptr;
  // The base class would enable or disable m_pOther, which here is the whole status bar. This
  // version only records the state.
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int nCheck) override { m_nCheck = nCheck; }
  void SetText(LPCTSTR text) override {
    m_bTextSet = TRUE;
    m_strText = text ? text : "";
    bar->SetPaneText((int)m_nIndex, m_strText);
  }
};
}  // namespace

// Replaces the standard pane update. One command object is reused for all panes: index and id are
// set for each, then the frame's update handler for that id is run and its SetText lands in the
// pane.
void CPhotoStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
  CCmdTarget* target = reinterpret_cast<CCmdTarget*>(pTarget);
  if (!target) return;
  CPaneCmdUI ui;
  ui.bar = this;
  ui.m_pOther = this;
  ui.m_nIndexMax = (UINT)GetCount();
  for (int i = 0; i < GetCount(); ++i) {
    UINT id = GetItemID(i);
    if (id == 0) continue;  // the message pane is set directly
    ui.m_nIndex = (UINT)i;
    ui.m_nID = id;
    // FALSE leaves a pane without a handler alone instead of disabling it.
    ui.DoUpdate(target, FALSE);
  }
}

void CMainFrame::OnUpdatePaneCount(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetMainDoc();
  // OnEnable sets this flag when the frame is enabled; until it is set the photos are not counted.
  if (!QvApp() || !QvApp()->m_bStarted) return;
  if (!doc || !doc->m_pCon) return;
  DWORD now = ::GetTickCount();
  // The interval follows the last total, so large constructions are counted less often.
  const DWORD interval = framerules::PhotoCountInterval(m_nLastPhotoCount);
  // A tick of 0 means that no interval is running. The unsigned difference stays right when the
  // tick count wraps. With 40000 photos the interval is 2000 ms, so a request 700 ms after the
  // last count sets the timer to the remaining 1300 ms.
  if (m_dwLastCountTick && now - m_dwLastCountTick < interval) {
    // Counted a moment ago: counted again once the interval is over, so that
    // photos added, moved or deleted meanwhile show without another input.
    if (!m_bCountPending) m_bCountPending = SetTimer(TIMER_COUNT, interval - (now - m_dwLastCountTick), nullptr) != 0;
    return;
  }
  m_dwLastCountTick = now;
  // Without a current box the pane is blanked and nothing is counted, but the tick above has
  // already started a new interval.
  if (doc->m_nCurCab <= 0) {
    pCmdUI->SetText("");
    return;
  }
  // The photos of the construction and those in and below the current box,
  // as the document counts them (the recount functions of the construction
  // answer whether they could count, not how many).
  int all = 0, under = 0;
  doc->CountPicturesByClass(doc->m_nCurCab, all, under, nullptr);
  // Kept for the next call, which derives its interval from it.
  m_nLastPhotoCount = all;
  CString text;
  text.Format("総写真数 %d / 写真箱以下 %d", all, under);
  pCmdUI->SetText(text);
}

void CMainFrame::OnUpdatePaneBusiness(CCmdUI* pCmdUI) {
  // While a menu is browsed the message pane may be widened for the prompts, so this pane is not
  // rewritten until the menu closes.
  if (m_bMenuBrowsing) return;
  CQvDBMainDoc* doc = GetMainDoc();
  pCmdUI->SetText(doc && doc->m_pCon ? (LPCTSTR)doc->m_pCon->GetEnterName() : "");
}

void CMainFrame::OnUpdatePaneServer(CCmdUI* pCmdUI) {
  // A flag records the reading, not the text, because an empty name is a valid answer and would
  // otherwise be asked for at each update.
  if (!m_bServerNameRead) {
    m_bServerNameRead = 1;
    GetServerName(m_strServerName);  // empty for the local database
  }
  pCmdUI->SetText("      " + m_strServerName);
  // The icon stands over the six blanks at the start of the pane.
  if (m_hServerIcon && !m_bServerIconShown && m_wndStatusBar.GetSafeHwnd()) {
    m_wndStatusBar.SendMessage(SB_SETICON, (WPARAM)pCmdUI->m_nIndex, (LPARAM)m_hServerIcon);
    m_bServerIconShown = 1;
  }
}

// Besides the position this update looks after two neighbours: it hides the progress bar once no
// task is left, and it shows in the message pane which user is registering photos.
void CMainFrame::OnUpdatePanePosition(CCmdUI* pCmdUI) {
  if (QvApp() && QvApp()->GetTaskCount() > 0) return;  // the task shows its progress there
  if (m_progress.GetSafeHwnd() && m_progress.IsWindowVisible()) m_progress.ShowWindow(SW_HIDE);
  CQvDBMainDoc* doc = GetMainDoc();
  CQvDBMainView* view = GetPhotoView();
  if (!doc || !view) {
    pCmdUI->SetText("");
    return;
  }
  CString user = view->GetPicMoveUser();
  if (!user.IsEmpty()) {
    CString msg;
    msg.Format("『%s』さんが写真登録中", (LPCTSTR)user);
    m_wndStatusBar.SetPaneText(1, msg);
  } else {
    CString pane = m_wndStatusBar.GetPaneText(1);
    // The idle prompt returns only if the pane still shows the registering message, so a menu
    // prompt or another text there is not wiped out.
    if (pane.Find("さんが写真登録中") >= 0) SetIdleStatusText();
  }
  int count = view->GetPictureCount();
  CString text;
  // The view counts from 0 and the pane from 1: index 0 of 12 photos shows as 1/12.
  if (count > 0) text.Format(" %d/%d ", view->GetCurrentIndex() + 1, count);
  else text = " 0/0 ";
  pCmdUI->SetText(text);
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  if (!bSysMenu) OpenScannerManager();  // before the scanner items are asked about
  CFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  if (bSysMenu || !m_wndStatusBar.GetSafeHwnd()) return;
  // OnMenuSelect has set the flag by the time a popup opens. A saved width of -1 means nothing is
  // saved yet; submenus send this message as well, and saving again would store the widened pane
  // as the original.
  if (m_bMenuBrowsing && m_nSavedPaneWidth < 0) {
    UINT id, style;
    int width;
    m_wndStatusBar.GetPaneInfo(1, id, style, width);
    m_nSavedPaneID = (int)id;
    m_nSavedPaneStyle = style;
    m_nSavedPaneWidth = width;
    CRect rc;
    m_wndStatusBar.GetClientRect(&rc);
    // The pane takes the full width of the bar so that long prompts fit; OnMenuSelect puts the old
    // width back.
    m_wndStatusBar.SetPaneInfo(1, id, style, rc.Width());
  }
}

LRESULT CMainFrame::OnMenuSelectMsg(WPARAM wParam, LPARAM lParam) {
  OnMenuSelect(LOWORD(wParam), HIWORD(wParam), (HMENU)lParam);
  return 0;
}

void CMainFrame::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  CFrameWnd::OnMenuSelect(nItemID, nFlags, hSysMenu);  // the item's prompt
  // Flags of 0xFFFF with a null menu are how Windows reports that the menu has closed. The message
  // pane gets its saved width back, and -1 marks the saved values as used.
  if (nFlags == 0xFFFF && !hSysMenu) {
    if (m_nSavedPaneWidth >= 0 && m_wndStatusBar.GetSafeHwnd())
      m_wndStatusBar.SetPaneInfo(1, m_nSavedPaneID, m_nSavedPaneStyle, m_nSavedPaneWidth);
    m_nSavedPaneWidth = -1;
    m_bMenuBrowsing = 0;
    return;
  }
  m_bMenuBrowsing = 1;
  CQvDBMainDoc* doc = GetMainDoc();
  // For a construction with GetKijyunNo() of 2 these two commands have their own prompts. They are
  // sent after the base call, which has just set the ordinary one.
  if (doc && doc->m_pCon && doc->m_pCon->GetKijyunNo() == 2 && (nItemID == 32880 || nItemID == 33135)) {
    SendMessage(WM_SETMESSAGESTRING, nItemID == 32880 ? 62502 : 62506);
  }
}

// ---- close and destroy -----------------------------------------------------------------------------

void CMainFrame::OnClose() {
  CQvDBMainDoc* doc = GetMainDoc();
  // The close request is dropped while an update holds the lock; the user has to close again
  // afterwards.
  if (IsBusy(doc)) return;
  // Saved before the album check, so the bar layout is stored even when that check then keeps the
  // window open.
  SaveBarState("ControlBar");
  if (!m_bPreview && doc && doc->m_pCon && doc->m_pCon->IsAlbumOpen(1)) return;
  // In the album layout the window stands at its temporary place. OnAlbum stored the normal
  // placement before moving it, and that one must survive.
  if (!m_bAlbumLayout) StorePlacement(MainOption.m_wpMain);
  // The sizes are read while the views still exist; the base call at the end destroys them. The
  // box tree's width and the unsorted tree's height are what OnCreateClient uses at the next
  // start.
  if (CLeftView* left = GetBoxTree()) {
    CRect rc;
    left->GetWindowRect(&rc);
    MainOption.m_nTreeWidth = rc.Width();
  }
  if (CExtView* ext = GetUnsortedTree()) {
    CRect rc;
    ext->GetWindowRect(&rc);
    MainOption.m_nTreeHeight = rc.Height();
  }
  if (CQvDBMainView* view = GetPhotoView()) view->StoreColumnWidths();
  // Options that were not loaded are not written, as they would replace the stored ones.
  if (MainOption.m_bLoaded) SaveMainOptions(HKEY_CURRENT_USER, PD_REG_OPTIONS);
  CFrameWnd::OnClose();
}

// The mappings, the joined picture and the icon are released on every exit. After a lost link
// (m_bForcedExit) the middle part is left out: no last construction or placement is stored, and
// the scanner's source manager is not closed here.
void CMainFrame::OnDestroy() {
  CloseChangeMappings();
  if (m_hJoinDib) ::GlobalFree(m_hJoinDib);
  m_hJoinDib = nullptr;
  if (!m_bForcedExit) {
    CQvDBMainDoc* doc = GetMainDoc();
    if (doc && doc->m_pEnt && doc->m_pCon) {
      CXRegKey key;
      // The names of the open business and construction are stored for the current user; with
      // either one missing the old entries stay.
      if (key.CreatePath(HKEY_CURRENT_USER, PD_REG_INIT) == ERROR_SUCCESS) {
        key.SetKeyValue("Enterprise", doc->m_pEnt->Name());
        key.SetKeyValue("Construction", doc->m_pCon->Name());
        key.Close();
      }
    }
    RemoveProp(kExeName);
    if (g_savedPlacement.bValid) {
      CXRegKey key;
      if (key.CreatePath(HKEY_CURRENT_USER, PD_REG_PHOTO) == ERROR_SUCCESS) {
        key.SetKeyValue("Place", REG_BINARY, &g_savedPlacement.place, 44);
        key.SetKeyValue("SlideBar", g_savedPlacement.dwSlideBar);
        key.SetKeyValue("SlideBar2", g_savedPlacement.dwSlideBar2);
        key.Close();
      }
    }
    // The source manager is closed while this window still exists, as it was opened with it, and
    // before its library is unloaded.
    CloseSourceManager(this);
    UnloadSourceManager();
    m_bmpServer.Detach();
  }
  if (m_hServerIcon) {
    ::DestroyIcon(m_hServerIcon);
    m_hServerIcon = nullptr;
  }
  // Needed for the forced exit. On a normal exit the property is already gone and the call has no
  // effect.
  RemoveProp(kExeName);
  RemoveProp("HolloDatabase");
  CFrameWnd::OnDestroy();
}

// ---- timers, enable, focus ---------------------------------------------------------------------------

HTREEITEM CMainFrame::TrackDragOverTree(CTreeCtrl& tree, CPoint point) {
  CRect rc;
  tree.GetClientRect(&rc);
  // The strips within 10 pixels of the left and right edge start a scroll: in a tree 200 wide, x
  // from 0 to 10 or from 190 to 200. The pending flag keeps further drag moves from restarting the
  // 300 ms timer, which would put the scroll off for as long as the mouse moves.
  if (!m_bEdgeScrollPending && ((point.x >= 0 && point.x <= 10) || (point.x >= rc.right - 10 && point.x <= rc.right))) {
    m_bEdgeScrollPending = 1;
    SetTimer(200, 300, nullptr);
  }
  UINT flags = 0;
  HTREEITEM h = tree.HitTest(point, &flags);
  if (!h) {
    // Leaving the items cancels the expansion: OnTimer expands only the item recorded here.
    m_hDragItem = nullptr;
  } else if (h != m_hDragItem) {
    // Only a closed item with children is worth waiting for. Moving to another such item restarts
    // the same timer at a full second, while staying on the recorded one lets it run on.
    if (tree.ItemHasChildren(h) && !(tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED)) {
      m_hDragItem = h;
      m_pDragTree = &tree;
      SetTimer(201, 1000, nullptr);
    } else {
      m_hDragItem = nullptr;
    }
  }
  return h;
}

void CMainFrame::OnTimer(UINT nIDEvent) {
  if (nIDEvent == TIMER_EDGE_SCROLL || nIDEvent == TIMER_EXPAND) {
    // Both drag timers fire once; the next drag move starts them again if it is still needed.
    KillTimer(nIDEvent);
    // The cursor is read again because the drag may have moved on since the timer was set.
    CPoint pt;
    ::GetCursorPos(&pt);
    CTreeCtrl* trees[2] = {nullptr, nullptr};
    if (CExtView* ext = GetUnsortedTree()) trees[0] = &ext->GetTreeCtrl();
    if (CLeftView* left = GetBoxTree()) trees[1] = left->GetTree();
    if (nIDEvent == TIMER_EDGE_SCROLL) {
      // Cleared even if the cursor has left the trees, so that the next move along an edge can
      // start a new scroll.
      m_bEdgeScrollPending = 0;
      for (CTreeCtrl* tree : trees) {
        if (!tree || !tree->GetSafeHwnd()) continue;
        CRect rc;
        tree->GetClientRect(&rc);
        CPoint c = pt;
        tree->ScreenToClient(&c);
        if (!rc.PtInRect(c)) continue;
        if (c.x >= 0 && c.x <= 10) tree->SendMessage(WM_HSCROLL, SB_LINELEFT);
        else if (c.x >= rc.right - 10) tree->SendMessage(WM_HSCROLL, SB_LINERIGHT);
        // The cursor can be over one tree only, so the search ends at the first that contains it.
        break;
      }
    } else {
      for (CTreeCtrl* tree : trees) {
        // Only the tree that started the timer is considered, since the recorded item belongs to
        // it.
        if (!tree || !tree->GetSafeHwnd() || tree != m_pDragTree) continue;
        CPoint c = pt;
        tree->ScreenToClient(&c);
        UINT flags = 0;
        HTREEITEM item = tree->HitTest(c, &flags);
        // Expanded only if the cursor is still on the recorded item after the second has passed.
        if (item && item == m_hDragItem && tree->ItemHasChildren(item)) {
          tree->Expand(item, TVE_EXPAND);
          break;
        }
      }
      // Cleared whether or not it was expanded, so the same item can be recorded again.
      m_hDragItem = nullptr;
    }
  } else if (nIDEvent == TIMER_COUNT) {
    KillTimer(nIDEvent);
    m_bCountPending = 0;
    m_dwLastCountTick = 0;  // the interval is over whatever the clock's grain
    // Runs the pane handlers now and not at the next idle time, so the new count appears without
    // any input.
    if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.OnUpdateCmdUI(this, FALSE);
  } else if (QvApp()) {
    // Timers not used by the frame itself are handed to the application.
    QvApp()->OnFrameTimer(nIDEvent);
  }
  CFrameWnd::OnTimer(nIDEvent);
}

void CMainFrame::OnEnable(BOOL bEnable) {
  CFrameWnd::OnEnable(bEnable);
  if (bEnable && QvApp()) QvApp()->m_bStarted = 1;
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd) {
  CFrameWnd::OnSetFocus(pOldWnd);
  // Getting the focus back ends the wait, whichever way the user returned.
  m_bWaitingForDocDesk = 0;
}

namespace {
// The album program's window, when it is shown and not minimised.
CWnd* AlbumWindow() {
  struct Find {
    HWND found = nullptr;
  } f;
  ::EnumWindows(
      [](HWND h, LPARAM data) -> BOOL {
        // The album program is recognised by a property on its window. Returning TRUE goes on with
        // the next window; FALSE below stops at the first match.
        if (!::GetProp(h, "DorozOdadu") || ::IsIconic(h)) return TRUE;
        reinterpret_cast<Find*>(data)->found = h;
        return FALSE;
      },
      (LPARAM)&f);
  // For a window of another process this is a temporary object, so it must be used at once and not
  // stored.
  return f.found ? CWnd::FromHandle(f.found) : nullptr;
}
}  // namespace

void CMainFrame::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
  // The option is read at each move, so switching it takes effect without a restart.
  m_snap.m_bEnabled = MainOption.m_bWindowSnap;
  // Snapping changes the proposed position in place, first to the album window and then to the
  // monitor, before the base class sees it.
  if (CWnd* album = AlbumWindow()) m_snap.SnapMoveToWindow(this, lpwndpos, 3, album);
  m_snap.SnapMoveToMonitor(this, lpwndpos);
  CFrameWnd::OnWindowPosChanging(lpwndpos);
}

void CMainFrame::OnSizing(UINT fwSide, LPRECT pRect) {
  m_snap.m_bEnabled = MainOption.m_bWindowSnap;
  if (CWnd* album = AlbumWindow()) m_snap.SnapSizeToWindow(this, pRect, 3, album);
  // The sizing rectangle is adjusted in place as well; Windows uses what is left in it.
  m_snap.SnapSizeToMonitor(pRect);
  CFrameWnd::OnSizing(fwSide, pRect);
}

// ---- messages -------------------------------------------------------------------------------------

LRESULT CMainFrame::OnReloadCab(WPARAM, LPARAM) {
  CQvDBMainDoc* doc = GetMainDoc();
  CQvDBMainView* view = GetPhotoView();
  if (doc && view) view->LoadCabinet(doc->m_nCurCab, 0);
  return 1;
}

LRESULT CMainFrame::OnReopenCons(WPARAM wParam, LPARAM) {
  CQvDBMainDoc* doc = GetMainDoc();
  CLeftView* left = GetBoxTree();
  if (!doc || !left) return 1;
  // Copied first, as the lines below overwrite the numbers in the document and the open may change
  // the current box.
  int cab = doc->m_nCurCab, ent = doc->m_nEnt, con = doc->m_nCon;
  // For these two values the document's numbers are set to -1, so that they no longer equal the
  // pair about to be opened.
  if (wParam == 128 || wParam == 512) {
    doc->m_nEnt = -1;
    doc->m_nCon = -1;
  }
  doc->OpenConstruction(ent, con);
  // The box that was current before is selected again in the reopened construction.
  left->JumpToCab(cab);
  return 1;
}

LRESULT CMainFrame::OnLinkFailed(WPARAM, LPARAM) {
  // Every call that meets the lost link reports it; the first ends the program.
  if (m_bForcedExit) return 1;
  KillTimer(PD_TIMER_TASK);
  // The message poll and the reloads would only meet the lost link again
  // while the message is shown.
  for (UINT timer : {PD_TIMER_USERMSG, PD_TIMER_RELOAD, PD_TIMER_UNSORTED, PD_TIMER_LINK}) KillTimer(timer);
  // Set before the message is shown: the message box dispatches messages, and further reports of
  // the lost link must return at the test above. OnDestroy also reads it to leave out the steps of
  // a normal exit.
  m_bForcedExit = 1;
  // What was typed and not stored is kept in a file and named in the message.
  TellLinkFailure();
  // The window is destroyed directly, not closed, since OnClose may refuse while the document is
  // busy or an album is open.
  DestroyWindow();
  return 1;
}

LRESULT CMainFrame::OnReloadUnsorted(WPARAM, LPARAM) {
  CQvDBMainDoc* doc = GetMainDoc();
  CExtView* ext = GetUnsortedTree();
  CQvDBMainView* view = GetPhotoView();
  if (!doc || !ext) return 1;
  // Remembered before the view forgets its box, so that it can be selected again after the
  // rebuild.
  int shown = view ? view->GetCurrentCabID() : 0;
  // The box shown is given back while its construction still holds it.
  if (view) view->ForgetCabinet();
  if (CConstruction* unsorted = CDBSystem::GetNoFillingCab()) {
    // Exit followed by Init loads the unsorted boxes afresh in the same object, so pointers to the
    // construction itself stay valid.
    unsorted->Exit();
    unsorted->Init(1, 1);
  }
  ext->Rebuild();
  ext->SelectCab(shown);
  if (view) view->LoadCabinet(doc->m_nCurCab, 1);
  return 1;
}

LRESULT CMainFrame::OnNotifyUsers(WPARAM, LPARAM) {
  CQvDBMainView* view = GetPhotoView();
  CQvDBMainDoc* doc = GetMainDoc();
  if (!view || !doc || !g_pDBSystem) return 1;
  int box = view->GetCurrentCabID();
  if (box <= 0) return 1;
  // Unsorted boxes have their own messages: with another user in the box the current user's name
  // is sent along, otherwise only the count message with an empty text. Ordinary boxes go on to
  // the reload text below.
  if (doc->IsNoFillingCab(box)) {
    CString text;
    if (g_pDBSystem->IsOtherUserAccessCab(-1, box)) {
      CDBSystem::GetCurName(text);
      CDBSystem::QueAllUserMsg(UMSG_UNSORTED_USER, text);
    } else {
      CDBSystem::QueAllUserMsg(UMSG_UNSORTED_COUNT, text);
    }
    return 1;
  }
  CString name, who, text;
  CDBSystem::GetCurName(name);
  who = "『" + name + "』さん";
  text.Format("%sによって写真箱の内容が変更されました。\n写真箱を再ロードします。", (LPCTSTR)who);
  // Addressed by construction and box, and it carries the text that names who changed the box.
  CDBSystem::QueSameConUserMsg(view->GetCurrentCabConstruction(), box, UMSG_CABCHANGED, text);
  return 1;
}

LRESULT CMainFrame::OnJumpToPicture(WPARAM wParam, LPARAM lParam) {
  // The requesting window: a window of the process that sent the request,
  // never one named by a bare number from elsewhere.
  HWND requester = CChangeMappings::RequesterWindow(lParam);
  // Gives the requesting window its input and the foreground back and passes the result through.
  // The refusals with 2 return without it, so they leave the requester as it is.
  auto release = [&](LRESULT result) {
    if (requester) {
      ::EnableWindow(requester, TRUE);
      ::SetForegroundWindow(requester);
    }
    return result;
  };
  CQvDBMainApp* app = QvApp();
  // An open dialog, a running sub-program or a slide show refuses the jump with 2, before anything
  // in this window has moved.
  if ((app && app->FindOpenDialog()) || (g_pDBSystem && g_pDBSystem->IsSubAppOpen())) return 2;
  struct Find {
    bool found = false;
  } slide;
  ::EnumWindows(
      [](HWND h, LPARAM data) -> BOOL {
        // The slide show is found by a window property, which can be read from windows of other
        // processes too.
        if (::GetProp(h, "SlideShow")) {
          reinterpret_cast<Find*>(data)->found = true;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&slide);
  if (slide.found) return 2;

  CQvDBMainDoc* doc = GetMainDoc();
  CQvDBMainView* view = GetPhotoView();
  CLeftView* left = GetBoxTree();
  if (!doc || !doc->m_pCon || !view || !left) return release(0);
  // The record is fetched only to learn the photo's box; it belongs to this method and is deleted
  // as soon as the number is read.
  CPicture* pic = doc->m_pCon->GetByIDPic((long)wParam, 0);
  if (!pic) return release(0);
  int box = 0;
  pic->GetField("CAB_RECNO", box);
  pic->Exit();
  delete pic;
  // A box number that the open construction does not hold ends the request before the tree is
  // moved.
  if (!doc->m_pCon->FindByID(box)) return release(0);
  left->JumpToCab(box);
  if (view->GetCurrentTab() != 0) {
    doc->m_strCurTabKey.Empty();
    view->SelectTab(0);
    doc->m_pCon->SetModifyAllCab(1);
  }
  view->ShowPictureById((long)wParam);
  if (view->m_bPendingUpdate) {
    // The photo's information is still being stored: the requester waits
    // four seconds under a progress dialog before it is let go.
    CWnd* owner = requester ? CWnd::FromHandle(requester) : this;
    CDlgCancel wait(nullptr);
    if (wait.DoCreate(owner)) {
      wait.ShowWindow(SW_SHOW);
      wait.m_strMessage = "写真情報更新中...";
      wait.UpdateData(FALSE);
      wait.m_progress.SetRange32(0, 40);
      const DWORD start = ::GetTickCount();
      // The progress follows the clock and not the number of sleeps, so slow painting does not
      // lengthen the wait: after 1530 ms the bar stands at 15 of 40.
      for (DWORD tenths = 0; tenths <= 40; tenths = (::GetTickCount() - start) / 100) {
        wait.m_progress.SetPos((int)tenths);
        // Cancelling ends the wait early; the result below is still read from the view.
        if (wait.IsCancel()) break;
        ::Sleep(20);
      }
      wait.DoExit();
    }
  }
  // 1 tells the requester that the update is still pending. 0 stands for a finished jump as well
  // as for the missing photo or box above.
  return release(view->m_bPendingUpdate ? 1 : 0);
}

LRESULT CMainFrame::OnReloadThumbs(WPARAM wParam, LPARAM) {
  CQvDBMainDoc* doc = GetMainDoc();
  CQvDBMainView* view = GetPhotoView();
  if (!doc || !view) return 1;
  // The value selects how much is loaded: 200 only the thumbnail data, and only in view modes up
  // to 2; 300 the trash box if it is the one shown; 400 the shown box. The last two also recount
  // the photos. Other values reload the shown box without a recount.
  switch (wParam) {
    case 200:
      if (view->GetViewMode() <= 2) view->ReloadThumbnailData();
      break;
    case 300:
      if (doc->m_pCon && doc->m_pCon->TrashBox() && view->GetCurrentCabID() == (int)doc->m_pCon->TrashBoxID())
        view->LoadCabinet(view->GetCurrentCabID(), 0);
      if (doc->m_pCon) doc->m_pCon->CountPictureAll();
      break;
    case 400:
      view->LoadCabinet(view->GetCurrentCabID(), 0);
      if (doc->m_pCon) doc->m_pCon->CountPictureAll();
      break;
    default:
      view->LoadCabinet(view->GetCurrentCabID(), 0);
      break;
  }
  return 1;
}

void CMainFrame::ClosePicPropSheets() {
  ::EnumWindows(
      [](HWND h, LPARAM) -> BOOL {
        // Only windows that have an MFC object in this thread give a result, so the windows of
        // other programs are passed over.
        CWnd* w = CWnd::FromHandlePermanent(h);
        // At once: the caller reloads the records the sheet shows next.
        if (w && w->GetRuntimeClass() && strcmp(w->GetRuntimeClass()->m_lpszClassName, "CPshPicProp") == 0)
          w->SendMessage(WM_CLOSE);
        // Goes on after a match, as several sheets can be open.
        return TRUE;
      },
      0);
}

LRESULT CMainFrame::OnAlbumFlags(WPARAM wParam, LPARAM lParam) {
  CQvDBMainDoc* doc = GetMainDoc();
  // lParam carries a construction number; a message about another construction than the open one
  // is ignored.
  if (!doc || !doc->m_pCon || !GetPhotoView() || lParam != (LPARAM)doc->m_nCon) return 0;
  ClosePicPropSheets();
  // The sheets are closed by now, so the reload can replace the records they were showing.
  SendMessage(WM_PDF_RELOADCAB, wParam, lParam);
  return 0;
}

LRESULT CMainFrame::OnCloseCons(WPARAM, LPARAM) {
  CQvDBMainDoc* doc = GetMainDoc();
  if (!doc) return 1;
  doc->CloseConstruction(1);
  // The colour is chosen after the close, from the read-only flag as the close left it.
  COLORREF bk = ::GetSysColor(doc->m_bReadOnly ? COLOR_BTNFACE : COLOR_WINDOW);
  if (CExtView* ext = GetUnsortedTree()) ext->GetTreeCtrl().SetBkColor(bk);
  if (CLeftView* left = GetBoxTree())
    if (left->GetTree()) left->GetTree()->SetBkColor(bk);
  return 1;
}

LRESULT CMainFrame::OnOpenConsNo(WPARAM, LPARAM lParam) {
  // Only the number is noted here; nothing is opened while the sender waits.
  m_nPendingConstruction = (int)lParam;
  return 1;
}

// ---- commands --------------------------------------------------------------------------------------

void CMainFrame::OnPicInfo() {
  // Posted and not sent, so the view runs the command after this handler has returned.
  if (CQvDBMainView* view = GetPhotoView()) view->PostMessage(WM_COMMAND, ID_PIC_INFO);
}

void CMainFrame::OnUpdatePicInfo(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetMainDoc();
  CQvDBMainView* view = GetPhotoView();
  pCmdUI->Enable(doc && doc->m_pCon && !IsBusy(doc) && view && view->CanShowPictureInfo());
}

void CMainFrame::OnPicDelete() {
  if (CQvDBMainView* view = GetPhotoView()) view->PostMessage(WM_COMMAND, ID_PIC_DELETE);
}

void CMainFrame::OnUpdatePicDelete(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetMainDoc();
  CQvDBMainView* view = GetPhotoView();
  if (!doc || !view || !doc->m_pCon) {
    pCmdUI->Enable(FALSE);
    return;
  }
  // The number of deletable photos is the starting point; each obstacle below sets it to 0, and
  // the command is enabled only if something is left.
  int count = view->CountDeletable();
  if (doc->m_bReadOnly) count = 0;
  int box = view->GetCurrentCabID();
  if (doc->IsNoFillingCab(box)) {
    CExtView* ext = GetUnsortedTree();
    // An unsorted box must be editable and not marked in its tree.
    if (!ext || !ext->IsEditable() || ext->IsMarkedCab(box)) count = 0;
  } else {
    if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(doc->m_nCon, box)) count = 0;
    // Either of these locks disables the command at once. They are tested for ordinary boxes only.
    if (CDBSystem::IsLock(30) || CDBSystem::IsLock(2)) {
      pCmdUI->Enable(FALSE);
      return;
    }
  }
  pCmdUI->Enable(count >= 1 && !IsBusy(doc));
}

void CMainFrame::OnAlbum() {
  CQvDBMainDoc* doc = GetMainDoc();
  if (!doc || !doc->m_pCon) return;
  int W, H;
  framerules::UsableArea(W, H);
  WINDOWPLACEMENT album = MainOption.m_wpMain4Alb;
  // The left half of the screen is used with the default display option or when no valid album
  // placement is stored, and is then kept as the stored one.
  if (MainOption.m_bDefaultDsp || !framerules::NormalisePlacement(album)) {
    album = framerules::AlbumPlacement(W, H);
    MainOption.m_wpMain4Alb = album;
  }
  // Only the first call saves the normal placement. Starting the album again while the layout is
  // active would otherwise store the album placement as the normal one, and OnAlbumEnded could not
  // restore the window.
  if (!m_bAlbumLayout) {
    StorePlacement(MainOption.m_wpMain);
    m_bAlbumLayout = 1;
    ApplyPlacement(album);
  }
  // The album program, by full path from the program folder.
  char home[MAX_PATH] = {0};
  ::GetModuleFileName(nullptr, home, MAX_PATH);
  CString program = s_strAlbumProgram;
  if (program.IsEmpty()) {
    program = home;
    // Accepts either separator. If there is none, both searches give -1 and Left(0) leaves just
    // the program name.
    int slash = std::max(program.ReverseFind('\\'), program.ReverseFind('/'));
    program = program.Left(slash + 1) + "FolioForge";
  }
  std::vector<std::string> args{(LPCTSTR)program};
  for (const std::string& a : framerules::AlbumArguments(doc->m_nCon, MainOption.m_bDefaultDsp, doc->m_bReadOnly))
    args.push_back(a);
  std::string line = win::JoinCommandLine(args);
  STARTUPINFO si;
  std::memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  // CreateProcess may write into the command line, so it is given the string's own buffer and not
  // a constant. The program is not waited for, so both handles are closed at once.
  if (::CreateProcess(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  } else {
    AfxMessageBox(GetShellExecuteErrorText(2), MB_OK | MB_ICONINFORMATION);
  }
}

void CMainFrame::OnUpdateAlbum(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetMainDoc();
  pCmdUI->Enable(doc && doc->m_pCon && !IsBusy(doc));
}

void CMainFrame::OnAlbumEnded() {
  CQvDBMainDoc* doc = GetMainDoc();
  // Ignored outside the album layout and while an album of this construction is still open.
  if (!m_bAlbumLayout || !doc || !doc->m_pCon || doc->m_pCon->IsAlbumOpen(0)) return;
  // The reverse of OnAlbum: the place the user gave the window beside the album is kept for next
  // time, then the normal placement returns.
  StorePlacement(MainOption.m_wpMain4Alb);
  m_bAlbumLayout = 0;
  ApplyPlacement(MainOption.m_wpMain);
}

void CMainFrame::OnDocDeskReturn() {
  CLanchChk check;
  check.SetAppName("DOCDESK_RUNNING");
  // While the other program still runs, the frame stays as it is and keeps waiting.
  if (check.IsAppAlreadyRunning(1)) return;
  ShowWindow(SW_RESTORE);
  // The album program, when it runs, comes back beside this window.
  pdprog::ActivateAlbumWindow(0);
  m_bWaitingForDocDesk = 0;
}

// Takes over the memory handle: an earlier picture that was not fetched is freed here, and this
// one is freed by OnJoinResult or, if that does not run, by OnDestroy.
void CMainFrame::SetJoinResult(int nCab, LPCTSTR name, LPCTSTR fallback, HGLOBAL hDib) {
  if (m_hJoinDib) ::GlobalFree(m_hJoinDib);
  m_nJoinCab = nCab;
  m_strJoinName = name ? name : "";
  m_strJoinFallback = fallback ? fallback : "";
  m_hJoinDib = hDib;
}

void CMainFrame::OnJoinResult() {
  CQvDBMainDoc* doc = GetMainDoc();
  HGLOBAL dib = m_hJoinDib;
  // The handle moves to a local variable and the member is cleared, so that a later SetJoinResult
  // or OnDestroy cannot free it a second time. Each path below frees it once.
  m_hJoinDib = nullptr;
  CCabinet* box = doc && doc->m_pCon ? doc->FindCab(m_nJoinCab) : nullptr;
  if (!box) {
    if (dib) ::GlobalFree(dib);
    return;
  }
  // The fallback name is used only when the given name is empty.
  CString name = m_strJoinName.IsEmpty() ? m_strJoinFallback : m_strJoinName;
  if (CPicture* pic = box->CreatePic(name)) {
    BITMAPINFO* bits = dib ? (BITMAPINFO*)::GlobalLock(dib) : nullptr;
    pic->Init(1);
    // A missing or unlockable picture counts as not stored, and the photo record just created is
    // then deleted again below.
    int stored = bits ? pic->CreatePictureFromBits(bits, nullptr) : 0;
    if (bits) ::GlobalUnlock(dib);
    if (stored > 0) {
      CString empty;
      pic->SetField("写真整理フラグ", empty);
      pic->Exit();
      // Sent only after the photo is stored and closed, so other users are not told to reload for
      // a failed join.
      SendMessage(WM_PDF_NOTIFYUSERS);
    } else {
      pic->Exit();
      box->DeletePic(pic);
    }
  }
  if (dib) ::GlobalFree(dib);
  // Both steps run whether or not the photo was stored; the reload then shows the box as it is.
  box->SetSortAfterMove();
  SendMessage(WM_PDF_RELOADTHUMBS, (WPARAM)box->ID());
}

// The source manager's library is loaded when a menu first opens or a
// scanner command runs, not with the window: most starts never scan. (The
// idle update of the menu's items between asks the scanner items too; what
// it gives them is not seen, as a menu's items are asked again as it opens.)
void CMainFrame::OpenScannerManager() {
  if (m_bScannerManagerTried) return;
  // Set before the attempt, so a failure is reported once and not at each menu that opens.
  m_bScannerManagerTried = 1;
  if (IsAvailable() && !OpenSourceManager(this)) TwainError(TWERR_OPEN_DSM);
}

void CMainFrame::OnTwainAcquire() {
  OpenScannerManager();
  // The scanner's own dialog is requested for the acquisition that follows.
  SetShowUI(TRUE);
  Acquire(AfxGetMainWnd());
}

void CMainFrame::OnUpdateTwainAcquire(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetMainDoc();
  CQvDBMainView* view = GetPhotoView();
  // State 3 in TWAIN terms means that the source manager is open and no source is yet, so the
  // command is off during a scan and when no manager could be opened. The trash box does not take
  // scans either.
  if (!doc || !view || view->GetViewMode() == 5 || !doc->m_pCon || IsBusy(doc) || GetState() != 3 ||
      doc->m_bReadOnly || view->GetCurrentCabID() == (int)doc->m_pCon->TrashBoxID()) {
    pCmdUI->Enable(FALSE);
    return;
  }
  // An unsorted box depends on its tree being editable, an ordinary one on two locks.
  if (doc->IsNoFillingCab(view->GetCurrentCabID())) {
    CExtView* ext = GetUnsortedTree();
    pCmdUI->Enable(ext && ext->IsEditable());
  } else {
    pCmdUI->Enable(!CDBSystem::IsLock(30) && !CDBSystem::IsLock(0));
  }
}

void CMainFrame::OnTwainSelect() {
  OpenScannerManager();
  SelectSource(this);
}
void CMainFrame::OnUpdateTwainSelect(CCmdUI* pCmdUI) { pCmdUI->Enable(GetState() == 3); }

void CMainFrame::CloseDsRequest() { CloseSource(); }

void CMainFrame::DibReceived(HGLOBAL hDib) {
  // From here on this method owns the memory and frees it at the end, also when no construction is
  // open.
  if (!hDib) return;
  CQvDBMainDoc* doc = GetMainDoc();
  // The scanned image goes through a private temporary bitmap file into the
  // current box, as a file added by the user would; the file is removed on
  // every path.
  if (doc && doc->m_pCon) {
    if (auto* bits = (BITMAPINFO*)::GlobalLock(hDib)) {
      // The size of the memory block is passed because the header alone does not tell how many
      // bytes may be read.
      CString path = WriteTempBitmap(bits, ::GlobalSize(hDib));
      ::GlobalUnlock(hDib);
      if (!path.IsEmpty()) {
        doc->AddPictureFile(path, -1);
        ::DeleteFile(path);
      }
    }
  }
  ::GlobalFree(hDib);
}

// Writes the picture as a bitmap file and returns its path, or an empty string on any failure. The
// caller deletes the file. A block smaller than the basic header is refused before any field is
// read.
CString CMainFrame::WriteTempBitmap(const BITMAPINFO* bits, SIZE_T size) {
  if (!bits || size < sizeof(BITMAPINFOHEADER)) return CString();
  char folder[MAX_PATH] = {0}, file[MAX_PATH] = {0};
  // GetTempFileName creates an empty file to reserve the name; it is deleted below once the bitmap
  // beside it has been opened.
  if (!::GetTempPath(MAX_PATH, folder) || !::GetTempFileName(folder, "scn", 0, file)) return CString();
  // Beside the reserved unique name, created only if it does not exist yet.
  CString path = CString(file) + ".bmp";
  HANDLE out = ::CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ::DeleteFile(file);
  if (out == INVALID_HANDLE_VALUE) return CString();
  // Header offset: header, colour masks and table, then the bits.
  const BITMAPINFOHEADER& h = bits->bmiHeader;
  // A count of 0 means the full table for up to 8 bits and none above. An 8-bit picture with a
  // 40-byte header has 256 entries, so its bits start at 14 + 40 + 1024 = 1078; a 24-bit one
  // starts at 54.
  DWORD colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0);
  // This format puts three colour masks of 4 bytes each between the header and the bits.
  DWORD masks = h.biCompression == BI_BITFIELDS ? 12 : 0;
  BITMAPFILEHEADER fh;
  std::memset(&fh, 0, sizeof fh);
  // The letters BM in little-endian order, the mark of a bitmap file.
  fh.bfType = 0x4D42;
  fh.bfSize = (DWORD)(sizeof fh + size);
  fh.bfOffBits = sizeof(BITMAPFILEHEADER) + h.biSize + masks + colours * 4;
  DWORD written = 0;
  BOOL ok = ::WriteFile(out, &fh, sizeof fh, &written, nullptr) && ::WriteFile(out, bits, (DWORD)size, &written, nullptr);
  ::CloseHandle(out);
  // The handle is closed before this, as a file opened without sharing could not be deleted.
  if (!ok) {
    ::DeleteFile(path);
    return CString();
  }
  return path;
}

void CMainFrame::TwainError(TW_ERR e) {
  AfxMessageBox(framerules::TwainErrorText((int)e), MB_OK | MB_ICONWARNING);
}

// ---- bars and help --------------------------------------------------------------------------------

void CMainFrame::OnToggleToolBar() {
  // Toggles from what is on the screen and not from the option, since a floating bar can be closed
  // without this command. The option then follows the new state.
  MainOption.m_bToolBar = !IsBarVisible(&m_wndToolBar);
  ShowBar(&m_wndToolBar, MainOption.m_bToolBar);
}
void CMainFrame::OnUpdateToolBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(IsBarVisible(&m_wndToolBar)); }
void CMainFrame::OnToggleImageBar() {
  MainOption.m_bImageBar = !IsBarVisible(&m_wndImageBar);
  ShowBar(&m_wndImageBar, MainOption.m_bImageBar);
}
void CMainFrame::OnUpdateImageBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(IsBarVisible(&m_wndImageBar)); }
void CMainFrame::OnToggleNetworkBar() {
  MainOption.m_bNetworkBar = !IsBarVisible(&m_wndNetworkBar);
  ShowBar(&m_wndNetworkBar, MainOption.m_bNetworkBar);
}
void CMainFrame::OnUpdateNetworkBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(IsBarVisible(&m_wndNetworkBar)); }
void CMainFrame::OnToggleStatusBar() {
  // Here the option itself is flipped and the bar made to match it.
  MainOption.m_bStatBar = !MainOption.m_bStatBar;
  ShowBar(&m_wndStatusBar, MainOption.m_bStatBar);
}
void CMainFrame::OnToggleToolText() {
  MainOption.m_bToolText = !MainOption.m_bToolText;
  ApplyToolText(MainOption.m_bToolText);
}
void CMainFrame::OnUpdateToolText(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(MainOption.m_bToolText ? 1 : 0);
  // Captions only matter while at least one of the three bars is switched on.
  pCmdUI->Enable(MainOption.m_bToolBar || MainOption.m_bImageBar || MainOption.m_bNetworkBar);
}

void CMainFrame::OnHelpIndex() {
  char home[MAX_PATH] = {0};
  ::GetModuleFileName(nullptr, home, MAX_PATH);
  CString folder = home;
  // Keeps everything up to the last separator, so the page is looked for beside the program and
  // not in the current folder.
  int slash = std::max(folder.ReverseFind('\\'), folder.ReverseFind('/'));
  OpenHelpPage(m_hWnd, folder.Left(slash + 1));
}

// The help pages are our own HTML beside the program, shown by the desktop's
// browser; a missing page or no browser gets the shell's message.
BOOL CMainFrame::OpenHelpPage(HWND owner, const CString& folder) {
  CString page = folder + "PhotoDesk.html";
  // The outcome is put in the form of ShellExecute results, where a value above 32 means success:
  // 33 opened, 2 no such file, 31 no program for it. Testing the file first tells the two failures
  // apart.
  INT_PTR r = ::GetFileAttributes(page) == INVALID_FILE_ATTRIBUTES ? 2 : shell::Open(owner, "open", page) ? 33 : 31;
  if (r > 32) return TRUE;
  AfxMessageBox(GetShellExecuteErrorText(r), MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

void CMainFrame::OnPdfManual() {
  char home[MAX_PATH] = {0};
  ::GetModuleFileName(nullptr, home, MAX_PATH);
  CString file = home;
  int slash = std::max(file.ReverseFind('\\'), file.ReverseFind('/'));
  // The manual lies in a subfolder beside the program, whatever the current folder is.
  file = file.Left(slash + 1) + "manual\\nxmanual.pdf";
  // The results of the shell's open: 2 without the file, 31 without a
  // program for it.
  INT_PTR r = ::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES ? 2 : shell::Open(m_hWnd, "open", file) ? 33 : 31;
  if (r > 32) return;
  AfxMessageBox(PdfOpenErrorText(r), MB_OK | MB_ICONINFORMATION);
}

// Only marks the window and all its children for painting with their background erased; the
// painting itself follows with the normal paint messages.
void CMainFrame::OnRepaint() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE); }
