// The frame window's core with documents and views: creation from a
// resource id (menu, accelerators, icon, "Title\n..." string) with a
// creation context, command routing through the active view, closing with
// the document's save prompt, and the layout of bars and view pane.
#include <afxwin.h>
#include <afxext.h>

#include "internal.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <win/pathmap.h>

#include <mutex>
#include <utility>

namespace {

// The sizes a desktop shows a window's icon at, from the task list to the
// window switcher.
const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// A main frame's icon in every size: the program's icon set made at build
// time beside the program ("icons/NxN/apps/nxsuite-<program>.png"), else its
// icon resource scaled, whole multiples pixel for pixel so they stay sharp.
QIcon FrameIconSizes(HICON icon) {
  QIcon sizes;
  const afxq::ProgramIcons set = afxq::ProgramIconFiles();
  const std::vector<QImage> images = afxq::ProgramIconImages(set);
  for (size_t i = 0; i < set.files.size(); ++i) {
    const int n = set.files[i].first;
    if (i < images.size() && images[i].size() == QSize(n, n))
      sizes.addPixmap(QPixmap::fromImage(images[i]));
    else
      sizes.addFile(set.files[i].second, QSize(n, n));
  }
  if (!sizes.isNull()) return sizes;
  QPixmap base = afxq::IconPixmap(icon);
  if (base.isNull()) return sizes;
  for (int n : kIconSizes) {
    bool whole = n % base.width() == 0 && n >= base.width();
    sizes.addPixmap(base.scaled(n, n, Qt::KeepAspectRatio, whole ? Qt::FastTransformation : Qt::SmoothTransformation));
  }
  return sizes;
}

}  // namespace

namespace afxq {
ProgramIcons ProgramIconFiles() {
  ProgramIcons set;
  QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLower();
  QString folder = QString::fromStdString(win::ProgramFolder()) + "/icons/";
  for (int n : kIconSizes) {
    QString file = folder + QString("%1x%1/apps/nxsuite-%2.png").arg(n).arg(program);
    if (QFileInfo::exists(file)) set.files.push_back({n, file});
  }
  return set;
}

// Read by whichever thread asks first (the start's warm-up, or the main
// frame); images are safe to read and to share between threads.
std::vector<QImage> ProgramIconImages(const ProgramIcons& icons) {
  static std::mutex mutex;
  static std::vector<std::pair<int, QString>> read;
  static std::vector<QImage> images;
  std::lock_guard<std::mutex> lock(mutex);
  if (read != icons.files || images.size() != icons.files.size()) {
    images.clear();
    for (const auto& f : icons.files) images.push_back(QImage(f.second));
    read = icons.files;
  }
  return images;
}
}  // namespace afxq

namespace {
std::vector<CWnd*> FrameChildren(const CWnd* parent) {
  std::vector<CWnd*> out;
  for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) out.push_back(c);
  return out;
}
bool IsBarId(int id) { return id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST; }

// The edge a bar lies along: the one its style names, else the bottom for a
// status bar and the top for the others.
DWORD EdgeOf(CWnd* c) {
  auto* bar = dynamic_cast<CControlBar*>(c);
  DWORD align = bar ? (bar->GetBarStyle() & CBRS_ALIGN_ANY) : 0;
  if (align & CBRS_ALIGN_TOP) return CBRS_ALIGN_TOP;
  if (align & CBRS_ALIGN_BOTTOM) return CBRS_ALIGN_BOTTOM;
  if (align & CBRS_ALIGN_LEFT) return CBRS_ALIGN_LEFT;
  if (align & CBRS_ALIGN_RIGHT) return CBRS_ALIGN_RIGHT;
  return c->GetDlgCtrlID() == AFX_IDW_STATUS_BAR ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP;
}
int EdgeRank(CWnd* c) {
  switch (EdgeOf(c)) {
    case CBRS_ALIGN_TOP: return 0;
    case CBRS_ALIGN_BOTTOM: return 1;
    case CBRS_ALIGN_LEFT: return 2;
    default: return 3;
  }
}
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
  ON_MESSAGE(WM_MENUSELECT, OnMenuSelectMessage)
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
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
  if (icon) {
    SetIcon(icon, TRUE);
    if (QWidget* w = afxq::WidgetOf(m_hWnd)) w->setWindowIcon(FrameIconSizes(icon));
  }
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
  CWnd* bar = GetMessageBar();
  if (!bar) return;
  // A status bar shows it in its first separator pane.
  if (auto* status = dynamic_cast<CStatusBar*>(bar)) {
    int pane = status->CommandToIndex(0);
    if (pane >= 0) status->SetPaneText(pane, lpszText ? lpszText : "");
    return;
  }
  bar->SetWindowText(lpszText);
}
void CFrameWnd::SetMessageText(UINT nID) {
  CString s;
  s.LoadString(nID);
  SetMessageText(s);
}
CWnd* CFrameWnd::GetMessageBar() { return GetDlgItem(AFX_IDW_STATUS_BAR); }

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  if (nFlags == 0xFFFF && !hSysMenu)
    m_nIDTracking = 0xE001;  // the menu closed: the idle text
  else if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP)))
    m_nIDTracking = 0;
  else
    m_nIDTracking = nItemID;
  SendMessage(WM_SETMESSAGESTRING, m_nIDTracking, 0);
}

LRESULT CFrameWnd::OnMenuSelectMessage(WPARAM wParam, LPARAM lParam) {
  OnMenuSelect(LOWORD(wParam), HIWORD(wParam), (HMENU)lParam);
  return 0;
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  UINT last = m_nIDLastMessage;
  CString text;
  if (lParam) {
    text = (LPCTSTR)lParam;
  } else if (wParam) {
    text.LoadString((UINT)wParam);
    int nl = text.Find('\n');
    if (nl >= 0) text = text.Left(nl);
  }
  m_nIDLastMessage = (UINT)wParam;
  SetMessageText(text);
  return last;
}

namespace {
// The window with the first pane's id nearest below parent: a child with the
// id wins, and a descendant of that child with the same id before it (a
// splitter in the first pane holds its own first pane); else the children
// are searched one after the other, each down to its depth.
CWnd* FirstPaneDescendant(CWnd* parent) {
  if (CWnd* pane = parent->GetDlgItem(AFX_IDW_PANE_FIRST)) {
    if (CWnd* inner = FirstPaneDescendant(pane)) return inner;
    return pane;
  }
  for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
    if (CWnd* found = FirstPaneDescendant(c)) return found;
  return nullptr;
}
}  // namespace

void CFrameWnd::InitialUpdateFrame(void* pDocV, BOOL bMakeVisible) {
  auto* pDoc = static_cast<CDocument*>(pDocV);
  CView* pView = nullptr;
  if (!GetActiveView()) {
    // The first pane's view, also when splitters nest inside the first pane.
    pView = dynamic_cast<CView*>(FirstPaneDescendant(this));
    if (pView) SetActiveView(pView, FALSE);
  }
  if (bMakeVisible) {
    std::vector<CView*> views;
    std::function<void(CWnd*)> collect = [&](CWnd* parent) {
      for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (auto* v = dynamic_cast<CView*>(c))
          views.push_back(v);
        else if (c->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
          collect(c);
      }
    };
    collect(this);
    for (CView* v : views) v->OnInitialUpdate();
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

// The control bars take their strips from the client area one after the
// other: the frame's own bars in creation order, and at the place where
// docking was enabled the docked bars, edge by edge (top, bottom, left,
// right) in docking order. Each visible bar takes the whole remaining width
// (top and bottom) or height (left and right); the view pane gets what is
// left.
void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd || m_bInRecalcLayout) return;
  m_bInRecalcLayout = TRUE;
  std::vector<CWnd*> children = FrameChildren(this);
  CWnd* pane = nullptr;
  std::vector<CControlBar*> docked;
  std::vector<CWnd*> own;
  bool markFound = !m_hWndDockMark;
  size_t dockAt = 0;  // in own: the docked bars come before own[dockAt]
  for (CWnd* c : children) {
    if (c->GetDlgCtrlID() == AFX_IDW_PANE_FIRST) {
      pane = c;
    } else if (auto* bar = dynamic_cast<CControlBar*>(c); bar && bar->m_pDockSite == this) {
      docked.push_back(bar);
    } else if (bar || IsBarId(c->GetDlgCtrlID())) {
      own.push_back(c);
    }
    if (c->m_hWnd == m_hWndDockMark) {
      markFound = true;
      dockAt = own.size();
    }
  }
  if (!markFound) dockAt = own.size();
  std::stable_sort(docked.begin(), docked.end(), [](CControlBar* a, CControlBar* b) {
    int ea = EdgeRank(a), eb = EdgeRank(b);
    return ea != eb ? ea < eb : a->m_nDockOrder < b->m_nDockOrder;
  });
  std::vector<CWnd*> order(own.begin(), own.begin() + (long)dockAt);
  order.insert(order.end(), docked.begin(), docked.end());
  order.insert(order.end(), own.begin() + (long)dockAt, own.end());

  CRect rc;
  GetClientRect(&rc);
  if (!(GetStyle() & WS_CHILD)) rc.top = std::min<LONG>(rc.bottom, rc.top + afxq::SyncMenuBar(m_hWnd));
  for (CWnd* c : order) {
    if (!(c->GetStyle() & WS_VISIBLE)) continue;
    // A bar that lays itself out answers WM_SIZEPARENT.
    AFX_SIZEPARENTPARAMS layout = {};
    layout.rect = rc;
    layout.bStretch = TRUE;
    if (c->SendMessage(WM_SIZEPARENT, 0, (LPARAM)&layout) && !::EqualRect(&layout.rect, &rc)) {
      rc = layout.rect;
      continue;
    }
    auto* bar = dynamic_cast<CControlBar*>(c);
    DWORD edge = EdgeOf(c);
    bool horz = edge == CBRS_ALIGN_TOP || edge == CBRS_ALIGN_BOTTOM;
    CRect br;
    c->GetWindowRect(&br);
    int size = horz ? br.Height() : br.Width();
    if (bar) {
      CSize fixed = bar->CalcFixedLayout(TRUE, horz);
      int want = horz ? fixed.cy : fixed.cx;
      if (want > 0) size = want;
    }
    if (size <= 0) size = c->GetDlgCtrlID() == AFX_IDW_STATUS_BAR ? 20 : 28;
    size = std::max(0, std::min<int>(size, horz ? rc.Height() : rc.Width()));
    switch (edge) {
      case CBRS_ALIGN_BOTTOM:
        c->MoveWindow(rc.left, rc.bottom - size, rc.Width(), size);
        rc.bottom -= size;
        break;
      case CBRS_ALIGN_LEFT:
        c->MoveWindow(rc.left, rc.top, size, rc.Height());
        rc.left += size;
        break;
      case CBRS_ALIGN_RIGHT:
        c->MoveWindow(rc.right - size, rc.top, size, rc.Height());
        rc.right -= size;
        break;
      default:
        c->MoveWindow(rc.left, rc.top, rc.Width(), size);
        rc.top += size;
        break;
    }
  }
  if (pane) pane->MoveWindow(&rc);
  m_bInRecalcLayout = FALSE;
}
