// The frame window's core with documents and views: creation from a
// resource id (menu, accelerators, icon, "Title\n..." string) with a
// creation context, command routing through the active view, closing with
// the document's save prompt, and the layout of bars and view pane.
#include <afxwin.h>
#include <afxext.h>

#include <algorithm>
#include <vector>

namespace {
std::vector<CWnd*> FrameChildren(const CWnd* parent) {
  std::vector<CWnd*> out;
  for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) out.push_back(c);
  return out;
}
bool IsBarId(int id) { return id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST; }
}  // namespace

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ACTIVATE()
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMsg)
  ON_UPDATE_COMMAND_UI(AFX_IDW_TOOLBAR, OnUpdateControlBarMenu)
  ON_UPDATE_COMMAND_UI(AFX_IDW_STATUS_BAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(AFX_IDW_TOOLBAR, OnBarCheck)
  ON_COMMAND_EX(AFX_IDW_STATUS_BAR, OnBarCheck)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : m_bAutoMenuEnable(TRUE), m_hAccelTable(nullptr) {}
CFrameWnd::~CFrameWnd() {}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, void* pContext) {
  m_strTitle = lpszWindowName;
  // The title styles stay with the frame (the window keeps its real styles).
  m_dwFrameStyle |= dwStyle & (FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
  if ((m_dwFrameStyle & FWS_ADDTOTITLE) && !(dwStyle & WS_CHILD)) m_dwFrameStyle |= FWS_PREFIXTITLE;
  dwStyle &= ~(DWORD)(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
  HMENU menu = nullptr;
  if (lpszMenuName) menu = ::LoadMenu(AfxFindResourceHandle(lpszMenuName, MAKEINTRESOURCE(rc::kMenu)), lpszMenuName);
  int cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  if (rect.left == CW_USEDEFAULT) cx = cy = CW_USEDEFAULT;
  m_pCreateContext = static_cast<CCreateContext*>(pContext);
  BOOL ok = CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                     pParentWnd->GetSafeHwnd(), menu, pContext);
  m_pCreateContext = nullptr;
  if (!ok && menu) ::DestroyMenu(menu);
  return ok;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, void* pContext) {
  m_nIDHelp = nIDResource;
  CString title;
  title.LoadString(nIDResource);
  int nl = title.Find('\n');
  if (nl >= 0) title = title.Left(nl);
  // Frames a template makes belong to the framework (deleted with their window).
  auto* ctx = static_cast<CCreateContext*>(pContext);
  if (ctx && ctx->m_pNewDocTemplate) m_bAutoDeleteFrame = TRUE;
  if (!Create(nullptr, title, dwDefaultStyle, CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0), pParentWnd,
              MAKEINTRESOURCE(nIDResource), 0, pContext)) {
    m_bAutoDeleteFrame = FALSE;  // the caller still owns an object without window
    return FALSE;
  }
  m_hAccelTable = ::LoadAccelerators(
      AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), MAKEINTRESOURCE(rc::kAccelerator)),
      MAKEINTRESOURCE(nIDResource));
  HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
  if (icon) SetIcon(icon, TRUE);
  // Without a context nobody else runs the views' first update.
  if (!pContext)
    for (CWnd* c : FrameChildren(this))
      if (auto* v = dynamic_cast<CView*>(c)) v->OnInitialUpdate();
  return TRUE;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1) nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
  ShowWindow(nCmdShow);
  BringWindowToTop();
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
  if (CWnd* bar = GetMessageBar()) bar->SetWindowText(lpszText);
}
void CFrameWnd::SetMessageText(UINT nID) {
  CString s;
  s.LoadString(nID);
  SetMessageText(s);
}
CWnd* CFrameWnd::GetMessageBar() { return GetDlgItem(AFX_IDW_STATUS_BAR); }

void CFrameWnd::InitialUpdateFrame(void* pDocV, BOOL bMakeVisible) {
  auto* pDoc = static_cast<CDocument*>(pDocV);
  CView* pView = nullptr;
  if (!GetActiveView()) {
    CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
    pView = dynamic_cast<CView*>(pane);
    if (pView) SetActiveView(pView, FALSE);
  }
  if (bMakeVisible) {
    for (CWnd* c : FrameChildren(this))
      if (auto* v = dynamic_cast<CView*>(c)) v->OnInitialUpdate();
    int nCmdShow = -1;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this && app->m_nCmdShow != 0 && app->m_nCmdShow != -1) {
      nCmdShow = app->m_nCmdShow;
      app->m_nCmdShow = -1;  // only the first time
    }
    ActivateFrame(nCmdShow);
    if (pView) pView->OnActivateView(TRUE, pView, pView);
  }
  if (pDoc) pDoc->UpdateFrameCounts();
  OnUpdateFrameTitle(TRUE);
}

// Commands go to the active view (which passes them on to its document and
// the document's template), then to the frame, then to the application.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CView* view = m_pViewActive;
  if (view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (m_hAccelTable && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
      ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
    return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  // The document decides (its save prompt); "cancel" keeps the frame.
  if (doc && !doc->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    if (!doc && !app->SaveAllModified()) return;
    HWND self = m_hWnd;
    // Closing the documents destroys their frames, this one among them.
    app->CloseAllDocuments(FALSE);
    app->m_pMainWnd = nullptr;
    if (::IsWindow(self)) DestroyWindow();
    PostQuitMessage(0);
    return;
  }
  if (doc) doc->PreCloseFrame(this);
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

// Places the visible control bars along the top and bottom edges and gives
// the rest of the client area to the view pane.
void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd || m_bInRecalcLayout) return;
  m_bInRecalcLayout = TRUE;
  CRect rc;
  GetClientRect(&rc);
  CWnd* pane = nullptr;
  for (CWnd* c : FrameChildren(this)) {
    int id = c->GetDlgCtrlID();
    if (id == AFX_IDW_PANE_FIRST) {
      pane = c;
      continue;
    }
    if (!IsBarId(id) || !c->IsWindowVisible()) continue;
    // A bar that lays itself out answers WM_SIZEPARENT.
    AFX_SIZEPARENTPARAMS layout = {};
    layout.rect = rc;
    layout.bStretch = TRUE;
    if (c->SendMessage(WM_SIZEPARENT, 0, (LPARAM)&layout) && !::EqualRect(&layout.rect, &rc)) {
      rc = layout.rect;
      continue;
    }
    // Otherwise: its fixed height along the edge its style names (status
    // bars at the bottom, other bars at the top).
    auto* bar = dynamic_cast<CControlBar*>(c);
    CRect br;
    c->GetWindowRect(&br);
    int h = br.Height();
    if (bar) {
      CSize fixed = bar->CalcFixedLayout(TRUE, TRUE);
      if (fixed.cy > 0) h = fixed.cy;
    }
    DWORD align = bar ? (bar->GetBarStyle() & CBRS_ALIGN_ANY) : 0;
    bool bottom = align ? (align & CBRS_ALIGN_BOTTOM) != 0 : id == AFX_IDW_STATUS_BAR;
    if (h <= 0) h = id == AFX_IDW_STATUS_BAR ? 20 : 28;
    h = std::min<int>(h, rc.Height());
    if (bottom) {
      c->MoveWindow(rc.left, rc.bottom - h, rc.Width(), h);
      rc.bottom -= h;
    } else {
      c->MoveWindow(rc.left, rc.top, rc.Width(), h);
      rc.top += h;
    }
  }
  if (pane) pane->MoveWindow(&rc);
  m_bInRecalcLayout = FALSE;
}
