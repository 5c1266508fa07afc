// Frame windows with documents and views: the view pane, the active view,
// control bar layout, the title, and menu/tool bar updates through
// ON_UPDATE_COMMAND_UI handlers.
#include <afxwin.h>
#include <afxext.h>

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* old = m_pViewActive;
  if (old == pViewNew) return;
  m_pViewActive = nullptr;
  if (bNotify && old) old->OnActivateView(FALSE, pViewNew, old);
  m_pViewActive = pViewNew;
  if (bNotify && pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (pContext && pContext->m_pNewViewClass) {
    if (!CreateView(pContext, AFX_IDW_PANE_FIRST)) return FALSE;
  }
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (!pContext || !pContext->m_pNewViewClass) return nullptr;
  CObject* obj = pContext->m_pNewViewClass->CreateObject();
  auto* pView = dynamic_cast<CWnd*>(obj);
  if (!pView) {
    delete obj;
    return nullptr;
  }
  // The context travels as the creation parameter: the view joins its
  // document in OnCreate.
  if (!pView->CreateEx(0, nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) {
    if (!pView->m_hWnd && !dynamic_cast<CView*>(pView)) delete pView;
    return nullptr;
  }
  return pView;
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName) {
  CString title;
  if (lpszDocName && *lpszDocName) {
    if (m_dwFrameStyle & FWS_PREFIXTITLE)
      title.Format("%s - %s", lpszDocName, (LPCTSTR)m_strTitle);
    else
      title.Format("%s - %s", (LPCTSTR)m_strTitle, lpszDocName);
  } else {
    title = m_strTitle;
  }
  CString now;
  GetWindowText(now);
  if (now != title) SetWindowText(title);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!m_hWnd || !(m_dwFrameStyle & FWS_ADDTOTITLE)) return;
  CDocument* doc = GetActiveDocument();
  if (bAddToTitle && doc)
    UpdateFrameTitleForDocument(doc->GetTitle());
  else
    UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  CWnd* bar = pBar;
  if (!bar || !bar->m_hWnd) return;
  bar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (bDelay)
    DelayRecalcLayout();
  else
    RecalcLayout();
}

// The docking edges take their space after the bars the frame has now, as
// the edges of a frame come after the bars created before docking is enabled.
void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
  m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
  if (m_bDockMarkSet || !m_hWnd) return;
  m_bDockMarkSet = TRUE;
  m_hWndDockMark = nullptr;
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) m_hWndDockMark = c->m_hWnd;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT) {
  // Each bar takes a strip of its own along the edge its alignment (or the
  // edge asked for) names; floating and dragging between docks are not
  // offered.
  CWnd* bar = pBar;
  if (!bar || !bar->m_hWnd) return;
  if (!m_bDockMarkSet) EnableDocking(m_dwDockStyle);
  if (bar->GetParent() != this) bar->SetParent(this);
  DWORD edge = 0;
  switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP: edge = CBRS_ALIGN_TOP; break;
    case AFX_IDW_DOCKBAR_BOTTOM: edge = CBRS_ALIGN_BOTTOM; break;
    case AFX_IDW_DOCKBAR_LEFT: edge = CBRS_ALIGN_LEFT; break;
    case AFX_IDW_DOCKBAR_RIGHT: edge = CBRS_ALIGN_RIGHT; break;
    default: break;
  }
  if (edge) pBar->SetBarStyle((pBar->GetBarStyle() & ~CBRS_ALIGN_ANY) | edge);
  pBar->m_pDockSite = this;
  pBar->m_nDockOrder = ++m_nDockCount;
  RecalcLayout();
}

void CFrameWnd::UpdateMenuCmdUI(HMENU hMenu) {
  CMenu* menu = CMenu::FromHandle(hMenu);
  if (!menu) return;
  UINT count = menu->GetMenuItemCount();
  for (UINT i = 0; i < count; ++i) {
    UINT id = menu->GetMenuItemID((int)i);
    if (id == 0) continue;  // separator
    if (id == (UINT)-1) {
      if (CMenu* sub = menu->GetSubMenu((int)i)) UpdateMenuCmdUI(sub->m_hMenu);
      continue;
    }
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_nIndex = i;
    ui.m_nIndexMax = count;
    ui.m_pMenu = menu;
    // System commands and commands with no handler: handlers decide, and a
    // command nobody handles is greyed when the frame asks for it.
    ui.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
  }
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  if (!m_hWnd) return;
  if (m_nIdleFlags & 1) {
    m_nIdleFlags &= ~1;
    RecalcLayout();
  }
  // Menu items are brought up to date as their drop-down opens
  // (OnInitMenuPopup), not here: their handlers may ask the database, and an
  // idle pass comes after every burst of input. The control bars bring
  // their own items up to date as the idle pass reaches them
  // (CControlBar::OnIdleUpdateCmdUI).
  OnUpdateFrameTitle(TRUE);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUIMsg(WPARAM, LPARAM) {
  OnIdleUpdateCmdUI();
  return 0;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu || !pPopupMenu) return;
  UpdateMenuCmdUI(pPopupMenu->m_hMenu);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* ctx = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
  if (!ctx) ctx = m_pCreateContext;
  if (!OnCreateClient(lpcs, ctx)) return -1;
  RecalcLayout();
  return 0;
}

void CFrameWnd::OnDestroy() {
  m_pViewActive = nullptr;
  CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy() {
  if (m_bAutoDeleteFrame) delete this;
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  if (m_pViewActive && m_pViewActive->m_hWnd)
    m_pViewActive->SetFocus();
  else
    CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CWnd::OnActivate(nState, pWndOther, bMinimized);
  if (nState != WA_INACTIVE && m_pViewActive) m_pViewActive->OnActivateFrame(nState, this);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CWnd* bar = GetDlgItem((int)nID);
  if (!bar) return FALSE;
  auto* cb = dynamic_cast<CControlBar*>(bar);
  if (!cb) return FALSE;
  ShowControlBar(cb, !bar->IsWindowVisible(), FALSE);
  return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  CWnd* bar = GetDlgItem((int)pCmdUI->m_nID);
  if (!bar) {
    pCmdUI->ContinueRouting();
    return;
  }
  pCmdUI->SetCheck(bar->IsWindowVisible() ? 1 : 0);
}
