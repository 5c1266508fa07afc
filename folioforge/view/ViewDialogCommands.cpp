// The view's commands that run the find, image information, photo flag and
// cover page dialogs.
#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "CardWnd.h"
#include "CoverPageDlg.h"
#include "DrawTextLayout.h"
#include "PageList.h"
#include "ApiCursors.h"
#include "FindText.h"
#include "InfoDialogs.h"
#include "PhotoLoader.h"

#include <algorithm>

namespace {
const UINT kDialogCommands[] = {IDV_FIND, IDV_IMAGE_INFO, IDV_PHOTO_FLAGS, IDV_COVER_PAGE};
}  // namespace

BOOL CQVView::IsDialogCommand(UINT id) {
  for (UINT c : kDialogCommands)
    if (c == id) return TRUE;
  return FALSE;
}

BOOL CQVView::IsDialogCommandEnabled(UINT id) {
  const AlbumState& st = GetAlbumState();
  switch (id) {
    case IDV_FIND: return GetPageCount() > 0;
    case IDV_IMAGE_INFO: return !st.editLocked && SelectedPhotoWithPath() != nullptr;
    case IDV_PHOTO_FLAGS: return st.constructionNo > 0;
    case IDV_COVER_PAGE: return !st.editLocked;
  }
  return FALSE;
}

BOOL CQVView::RunDialogCommand(UINT id) {
  switch (id) {
    case IDV_FIND: FindCommand(); return TRUE;
    case IDV_IMAGE_INFO: ImageInfoCommand(); return TRUE;
    case IDV_PHOTO_FLAGS: PhotoFlagsCommand(); return TRUE;
    case IDV_COVER_PAGE: CoverPageCommand(); return TRUE;
  }
  return FALSE;
}

void CQVView::CreateFindResults() {
  if (m_pFindResults) return;
  m_pFindResults = new CFindResultDlg;
  if (!m_pFindResults->CreateHidden(this)) {
    delete m_pFindResults;
    m_pFindResults = nullptr;
    return;
  }
  m_pFindResults->m_jump = [this](int page) {
    if (page - 1 != m_page && page >= 1 && page <= GetPageCount()) GoToPage(page - 1);
  };
}

void CQVView::DestroyFindResults() {
  if (!m_pFindResults) return;
  // Destroying it stores its place and column widths.
  m_pFindResults->DestroyWindow();
  delete m_pFindResults;
  m_pFindResults = nullptr;
}

void CQVView::FindCommand() {
  CFindDlg dlg(this, 1, GetPageCount(), m_findExact);
  if (dlg.DoModal() != IDOK) return;
  m_findExact = dlg.m_exact;
  CWaitCursor wait;
  if (m_pFindResults) m_pFindResults->ClearHits();
  int hits = 0;
  if (dlg.m_first - 1 < dlg.m_last) {
    for (const FindHit& h : FindTexts(GetPageList(), dlg.m_text, dlg.m_exact, dlg.m_first, dlg.m_last)) {
      if (m_pFindResults) m_pFindResults->AddHit(h.page, h.text);
      ++hits;
    }
  }
  if (hits > 0 && m_pFindResults) {
    m_pFindResults->ShowWindow(SW_SHOW);
    return;
  }
  MessageBox("該当するデータがありません", "検索結果", MB_ICONWARNING);
}

CPictureObject* CQVView::SelectedPhotoWithPath() const {
  CCardWnd* w = GetCardWnd(m_card);
  if (!w || !w->m_pCard) return nullptr;
  CPictureObject* found = nullptr;
  int count = 0;
  for (int i = 0; i < w->m_pCard->GetCount(); ++i) {
    CComDataObject* o = w->m_pCard->GetObject(i);
    if (!o || !o->m_selected || o->GetType() != OBJ_PHOTO || o->IsPattern()) continue;
    CPictureObject* p = (CPictureObject*)o;
    if (p->m_path.IsEmpty()) continue;
    found = p;
    ++count;
  }
  return count == 1 ? found : nullptr;
}

void CQVView::ImageInfoCommand() {
  CPictureObject* p = SelectedPhotoWithPath();
  if (!p) return;
  CString path = p->GetDrawPath();
  if (!p->GetImage() && !p->EnsureImage(GetAlbumState().displayDpi)) {
    AfxMessageBox("ファイル読み込みに失敗しました。", MB_ICONERROR);
    return;
  }
  BITMAPINFOHEADER header = {};
  if (HGLOBAL h = p->GetImage()) {
    if (const BITMAPINFOHEADER* bi = (const BITMAPINFOHEADER*)::GlobalLock(h)) {
      header = *bi;
      ::GlobalUnlock(h);
    }
  }
  CImageInfoDlg dlg(this, p->m_sourceFile, path, &header);
  dlg.DoModal();
}

void CQVView::PhotoFlagsCommand() {
  CQVDoc* doc = GetDocument();
  // The open album is read from its file: it is saved first.
  if (!doc || !doc->ConfirmSave()) return;
  CFlagUpdateDlg dlg(this, GetAlbumState().constructionNo, doc->GetAlbumPath());
  dlg.DoModal();
}

void CQVView::CoverPageCommand() {
  // The dialog has no parent window; it stays alive until the page is built.
  CCoverPageDlg dlg(nullptr);
  dlg.m_businessKind = (int)GetAlbumState().constructionKbn;
  if (dlg.DoModal() != IDOK) return;
  InsertCoverPage(dlg.GetCoverPageInfo());
}

BOOL CQVView::InsertCoverPage(const CoverSettings& s) {
  if (!EndCardEdits(TRUE)) return FALSE;
  CWaitCursor wait;
  GetDocument()->SaveUndo(TRUE, TRUE);
  const long no = GetAlbumState().constructionNo;
  const BOOL construction = no > 0 && OpenCon(no) == 1;
  CDCTextMetrics metrics;
  DestroyCardWnds();
  BOOL ok = ::InsertCoverPage(GetPageList(), s, metrics, construction);
  if (ok && construction)
    if (CCardObject* card = GetPageList().GetCard(0, 0)) card->RefreshConstructionTexts();
  if (construction) CloseCon();
  if (ok) {
    m_page = 0;
    m_card = 0;
  }
  if (m_page >= GetPageCount()) m_page = std::max(0, GetPageCount() - 1);
  CreateCardWnds();
  UpdatePageManager();
  return ok;
}
