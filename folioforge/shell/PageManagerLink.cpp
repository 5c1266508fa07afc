#include "PageManagerLink.h"

#include "AlbumApp.h"
#include "AlbumDoc.h"
#include "AlbumView.h"
#include "PageManageBar.h"

namespace {
CPageManagerLink* g_pageLink = nullptr;

CQVDoc* OpenAlbum() {
  CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
  return frame ? DYNAMIC_DOWNCAST(CQVDoc, frame->GetActiveDocument()) : nullptr;
}
}  // namespace

void SetPageManagerLink(CPageManagerLink* link) { g_pageLink = link; }
CPageManagerLink* GetPageManagerLink() { return g_pageLink; }

// The page manager's view of the program: the open album of the main frame
// and the application's page operations, which keep the view's current
// page in step.
class CAppPageHost : public CPageManagerHost {
 public:
  CQVDoc* GetDocument() override { return OpenAlbum(); }
  int GetCurrentPage() override {
    CAlbumApp* app = GetAlbumApp();
    return app && GetPageCount() > 0 ? app->GetCurrentPage() : 0;
  }
  void SetCurrentPage(int page) override {
    if (CAlbumApp* app = GetAlbumApp()) app->SetCurrentPage(page);
  }
  BOOL InsertBlankPage(int before) override {
    CAlbumApp* app = GetAlbumApp();
    return app && app->InsertBlankPage(before);
  }
  BOOL CopyPage(int from, int to) override {
    CAlbumApp* app = GetAlbumApp();
    BOOL ok = app && app->CopyPage(from, to);
    if (ok) GetDocument()->SetModifiedFlag(TRUE);
    return ok;
  }
  BOOL MovePage(int from, int to) override {
    CAlbumApp* app = GetAlbumApp();
    BOOL ok = app && app->MovePage(from, to);
    if (ok) GetDocument()->SetModifiedFlag(TRUE);
    return ok;
  }
  BOOL IsEditLocked() override {
    CAlbumApp* app = GetAlbumApp();
    return app ? app->IsEditLocked() : CPageManagerHost::IsEditLocked();
  }
  void GetPhotoItemNames(CStringArray& names) override {
    if (CAlbumApp* app = GetAlbumApp()) names.Copy(app->m_pictureFields);
  }
  void RefreshDatabaseTexts() override {
    CQVDoc* doc = GetDocument();
    if (doc && doc->m_pView) doc->m_pView->RefreshDBData();
  }
};

CPageManagerBarLink::CPageManagerBarLink() : m_host(new CAppPageHost) {}

CPageManagerBarLink::~CPageManagerBarLink() {
  if (m_bar && m_bar->GetSafeHwnd()) m_bar->DestroyWindow();
  delete m_bar;
  delete m_host;
}

CControlBar* CPageManagerBarLink::CreateBar(CFrameWnd* frame, UINT id) {
  // A bar of an earlier frame went with that frame's windows.
  if (m_bar && m_bar->GetSafeHwnd()) m_bar->DestroyWindow();
  delete m_bar;
  m_bar = new CPageManageCtrlBar(m_host);
  if (!m_bar->Create("ページ管理", frame, CSize(120, 300), TRUE, id,
                     WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)) {
    delete m_bar;
    m_bar = nullptr;
    return nullptr;
  }
  return m_bar;
}

void CPageManagerBarLink::LoadSizes(LPCTSTR profile) {
  if (m_bar) m_bar->LoadState(profile);
}

void CPageManagerBarLink::SaveSizes(LPCTSTR profile) {
  if (m_bar) m_bar->SaveState(profile);
}

void CPageManagerBarLink::SetRedraw(BOOL redraw) {
  if (m_bar && m_bar->Dialog().GetSafeHwnd()) m_bar->Dialog().SendMessage(WM_SETREDRAW, redraw, 0);
}

int CPageManagerBarLink::RefreshPageRange(int from, int to) {
  if (m_bar && m_bar->Dialog().GetSafeHwnd()) m_bar->Dialog().RefreshPageRange(from, to);
  return 0;
}

void CPageManagerBarLink::SyncPageEntries(int page) {
  if (m_bar && m_bar->Dialog().GetSafeHwnd()) m_bar->Dialog().SyncPageEntries(page);
}

void CPageManagerBarLink::Refresh() {
  if (m_bar && m_bar->Dialog().GetSafeHwnd()) m_bar->Dialog().Refresh();
}

void CPageManagerBarLink::SelectPage(int page, BOOL invalidate) {
  if (m_bar) m_bar->ShowPage(page, invalidate);
}

void CPageManagerBarLink::RedrawCells() {
  if (m_bar && m_bar->GetSafeHwnd()) m_bar->SendMessage(CPageManageDlg::kRebuildMessage, 0, 0);
}

void CPageManagerBarLink::SetLoading(int value) {
  if (!m_bar || !m_bar->Dialog().GetSafeHwnd()) return;
  m_bar->Dialog().FreeEntries();
  m_bar->Dialog().m_loading = value;
}

void CPageManagerBarLink::SetThumbSize(int index) {
  if (m_bar && m_bar->Dialog().GetSafeHwnd()) m_bar->Dialog().SetThumbSize(index);
}

int CPageManagerBarLink::GetThumbSizeIndex() { return m_bar ? m_bar->Dialog().GetThumbSizeIndex() : -1; }

void CPageManagerBarLink::MouseWheel(UINT flags, short delta, CPoint point) {
  if (m_bar && m_bar->GetSafeHwnd())
    m_bar->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, delta), MAKELPARAM(point.x, point.y));
}
