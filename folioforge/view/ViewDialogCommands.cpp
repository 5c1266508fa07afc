// The view's commands that run the find, image information, photo flag and
// cover page dialogs, the information paste dialogs, and those that hand a photo to the photo database's
// own dialogs: its information and its reference drawings.
#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "CardWnd.h"
#include "CoverPageDlg.h"
#include "DrawTextLayout.h"
#include "PageList.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "PhotoLock.h"
#include "FindText.h"
#include "InfoDialogs.h"
#include "InfoPasteDlg.h"
#include "CardEdit.h"
#include "PhotoLoader.h"

#include <algorithm>
#include <cstring>

namespace {
// IsDialogCommand claims these ids for the view, IsDialogCommandEnabled tests the selection and
// the album state, and RunDialogCommand starts the dialog. An id added here needs a case in both
// switches, because each of them answers FALSE for an id it lacks.
const UINT kDialogCommands[] = {IDV_FIND,           IDV_IMAGE_INFO,         IDV_PHOTO_FLAGS,   IDV_COVER_PAGE,
                                IDV_PHOTO_PROPERTY, IDV_REFERENCE_DRAWINGS, IDV_PASTE_CON_INFO, IDV_PASTE_PIC_INFO};
}  // namespace

BOOL CQVView::IsDialogCommand(UINT id) {
  for (UINT c : kDialogCommands)
    if (c == id) return TRUE;
  return FALSE;
}

// The tests mirror what the commands need, so a command is offered when it would find its photo or
// construction. An id without a case is disabled.
BOOL CQVView::IsDialogCommandEnabled(UINT id) {
  const AlbumState& st = GetAlbumState();
  switch (id) {
    case IDV_FIND: return GetPageCount() > 0;
    case IDV_IMAGE_INFO: return !st.editLocked && SelectedPhotoWithPath() != nullptr;
    case IDV_PHOTO_FLAGS: return st.constructionNo > 0;
    case IDV_COVER_PAGE: return !st.editLocked;
    // FALSE counts photos by file path; the reference drawings below pass TRUE and count by
    // database key, which their lookup needs.
    case IDV_PHOTO_PROPERTY: return !st.editLocked && CountSelectedPhotos(FALSE) == 1;
    case IDV_REFERENCE_DRAWINGS: return !st.editLocked && CountSelectedPhotos(TRUE) == 1;
    case IDV_PASTE_CON_INFO: return !st.editLocked && GetCardWnd(m_card) && st.constructionNo > 0;
    case IDV_PASTE_PIC_INFO: return !st.editLocked && InfoPastePhoto() != nullptr;
  }
  return FALSE;
}

BOOL CQVView::RunDialogCommand(UINT id) {
  switch (id) {
    case IDV_FIND: FindCommand(); return TRUE;
    case IDV_IMAGE_INFO: ImageInfoCommand(); return TRUE;
    case IDV_PHOTO_FLAGS: PhotoFlagsCommand(); return TRUE;
    case IDV_COVER_PAGE: CoverPageCommand(); return TRUE;
    case IDV_PHOTO_PROPERTY: PhotoPropertyCommand(); return TRUE;
    case IDV_REFERENCE_DRAWINGS: ReferenceDrawingsCommand(); return TRUE;
    case IDV_PASTE_CON_INFO: InfoPasteCommand(TRUE); return TRUE;
    case IDV_PASTE_PIC_INFO: InfoPasteCommand(FALSE); return TRUE;
  }
  return FALSE;
}

// Makes the result window once and keeps it hidden until a search has hits. If creation fails the
// pointer stays null, and the other methods test it before use.
void CQVView::CreateFindResults() {
  if (m_pFindResults) return;
  m_pFindResults = new CFindResultDlg;
  if (!m_pFindResults->CreateHidden(this)) {
    delete m_pFindResults;
    m_pFindResults = nullptr;
    return;
  }
  m_pFindResults->m_jump = [this](int page) {
    // The list counts pages from 1 and m_page from 0, so a hit on page 4 goes to index 3. The
    // range is checked at the time of the jump, because the album may have lost pages since the
    // search. A hit on the page already shown does nothing.
    if (page - 1 != m_page && page >= 1 && page <= GetPageCount()) GoToPage(page - 1);
  };
}

void CQVView::DestroyFindResults() {
  if (!m_pFindResults) return;
  // Destroying it stores its place and column widths.
  m_pFindResults->DestroyWindow();
  delete m_pFindResults;
  // Null again, so CreateFindResults can build a new window later.
  m_pFindResults = nullptr;
}

void CQVView::FindCommand() {
  CFindDlg dlg(this, 1, GetPageCount(), m_findExact);
  if (dlg.DoModal() != IDOK) return;
  // Kept in the view so that the next search opens with the same choice.
  m_findExact = dlg.m_exact;
  CWaitCursor wait;
  // Hits of the last search go first, even if this one finds nothing.
  if (m_pFindResults) m_pFindResults->ClearHits();
  int hits = 0;
  // True when the first page is not after the last: 3 to 3 gives 2 < 3 and searches one page, 5 to
  // 4 gives 4 < 4 and searches none.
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

// Returns a photo only when exactly one qualifies; none or several give null. With a photo and a
// reference drawing selected, both with paths, the plain call returns null, while bNoDrawings
// leaves the drawing out and returns the photo.
CPictureObject* CQVView::SelectedPhotoWithPath(BOOL bNoDrawings) const {
  CCardWnd* w = GetCardWnd(m_card);
  if (!w || !w->m_pCard) return nullptr;
  CPictureObject* found = nullptr;
  int count = 0;
  for (int i = 0; i < w->m_pCard->GetCount(); ++i) {
    CComDataObject* o = w->m_pCard->GetObject(i);
    if (!o || !o->m_selected || o->GetType() != OBJ_PHOTO || o->IsPattern()) continue;
    CPictureObject* p = (CPictureObject*)o;
    if (p->m_path.IsEmpty() || (bNoDrawings && !p->m_drawingKey.IsEmpty())) continue;
    found = p;
    ++count;
  }
  return count == 1 ? found : nullptr;
}

void CQVView::ImageInfoCommand(CPictureObject* p) {
  // A caller may name the photo; without one the single selected photo is used.
  if (!p) p = SelectedPhotoWithPath();
  if (!p || p->m_path.IsEmpty()) return;
  CString path = p->GetDrawPath();
  // An image already in memory is used as it is, and loading is tried only when there is none.
  if (!p->GetImage() && !p->EnsureImage(GetAlbumState().displayDpi)) {
    AfxMessageBox("ファイル読み込みに失敗しました。", MB_ICONERROR);
    return;
  }
  BITMAPINFOHEADER header = {};
  if (HGLOBAL h = p->GetImage()) {
    if (const BITMAPINFOHEADER* bi = (const BITMAPINFOHEADER*)::GlobalLock(h)) {
      // The header is copied, so the memory is unlocked again before the dialog opens. If the lock
      // fails, the dialog gets the zeroed header.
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
  // An edit that cannot be ended stops the command before the undo step and before any page
  // changes.
  if (!EndCardEdits(TRUE)) return FALSE;
  CWaitCursor wait;
  GetDocument()->SaveUndo(TRUE, TRUE);
  const long no = GetAlbumState().constructionNo;
  // TRUE only when the album has a construction and its record could be opened. Otherwise the
  // cover page is still built, without construction data. The same flag decides on CloseCon, so
  // each successful open is closed once.
  const BOOL construction = no > 0 && OpenCon(no) == 1;
  CDCTextMetrics metrics;
  DestroyCardWnds();
  // The leading colons call the free function; without them the name would mean this method.
  BOOL ok = ::InsertCoverPage(GetPageList(), s, metrics, construction);
  // The texts are refreshed while the construction record is still open, so this must stay ahead
  // of CloseCon.
  if (ok && construction)
    if (CCardObject* card = GetPageList().GetCard(0, 0)) card->RefreshConstructionTexts();
  if (construction) CloseCon();
  if (ok) {
    m_page = 0;
    m_card = 0;
  }
  // The windows are rebuilt after a failure too, so the page index is kept within the album in
  // either case.
  if (m_page >= GetPageCount()) m_page = std::max(0, GetPageCount() - 1);
  CreateCardWnds();
  UpdatePageManager();
  return ok;
}

// Counts on the current card only. bKey chooses what a photo must have: of three selected photos
// with paths, one of them with a photo key, FALSE gives 3 and TRUE gives 1. pFirst is cleared at
// the start, so it is null whenever the count is 0.
int CQVView::CountSelectedPhotos(BOOL bKey, CPictureObject** pFirst) const {
  if (pFirst) *pFirst = nullptr;
  CCardWnd* w = GetCardWnd(m_card);
  if (!w || !w->m_pCard) return 0;
  int count = 0;
  for (int i = 0; i < w->m_pCard->GetCount(); ++i) {
    CComDataObject* o = w->m_pCard->GetObject(i);
    if (!o || !o->m_selected || !o->IsPhoto()) continue;
    CPictureObject* p = (CPictureObject*)o;
    if ((bKey ? p->m_photoKey : p->m_path).IsEmpty()) continue;
    if (pFirst && !*pFirst) *pFirst = p;
    ++count;
  }
  return count;
}

// Without bAll an object must pass IsPhoto as well as match the type.
int CQVView::CountSelectedObjectsOfType(int type, BOOL bAll) const {
  CCardWnd* w = GetCardWnd(m_card);
  if (!w || !w->m_pCard) return 0;
  int count = 0;
  for (int i = 0; i < w->m_pCard->GetCount(); ++i) {
    CComDataObject* o = w->m_pCard->GetObject(i);
    if (o && o->m_selected && o->GetType() == type && (bAll || o->IsPhoto())) ++count;
  }
  return count;
}

// Collects keys without duplicates. A photo gives its photo key, or its drawing key when that is
// empty; a text gives its photo key. Other types and empty keys add nothing, and adding B to a
// list of A and B leaves two entries.
void CQVView::AddObjectKey(CStringArray& list, const CComDataObject* pObject) {
  if (!pObject) return;
  CString key;
  if (pObject->GetType() == OBJ_PHOTO) {
    const CPictureObject* p = (const CPictureObject*)pObject;
    key = p->m_photoKey.IsEmpty() ? p->m_drawingKey : p->m_photoKey;
  } else if (pObject->GetType() == OBJ_TEXT) {
    key = ((const CCaptionObject*)pObject)->m_photoKey;
  }
  if (key.IsEmpty()) return;
  for (int i = 0; i < list.GetSize(); ++i)
    if (strcmp(list[i], key) == 0) return;
  list.Add(key);
}

void CQVView::PhotoPropertyCommand() {
  CPictureObject* p = nullptr;
  if (CountSelectedPhotos(FALSE, &p) < 1) return;
  // The photo window's dialog must be able to come in front of the album.
  const BOOL onTop = s_pAlwaysOnTop && *s_pAlwaysOnTop;
  // Remembers whether the flag was set, so that the code after the dialog restores it only if it
  // was turned off here.
  if (onTop) {
    *s_pAlwaysOnTop = 0;
    if (s_updateZOrder) s_updateZOrder(FALSE);
  }
  // The drawing key goes first here, the reverse of AddObjectKey, so a reference drawing opens
  // under its own entry.
  CString key = p->m_drawingKey.IsEmpty() ? p->m_photoKey : p->m_drawingKey;
  const int changed = PicProp((const char*)key);
  if (onTop) {
    *s_pAlwaysOnTop = 1;
    if (s_updateZOrder) s_updateZOrder(TRUE);
  }
  // A nonzero result means the record was changed, and the album takes over the new data.
  if (changed) RefreshFromDatabase(TRUE, FALSE);
}

void CQVView::ReferenceDrawingsCommand() {
  CCardWnd* w = GetCardWnd(m_card);
  CPictureObject* p = nullptr;
  if (!w || CountSelectedPhotos(TRUE, &p) < 1) return;
  // From here on the photo's record is open, and both branches below run on to ClosePicSync. Do
  // not return in between.
  if (!OpenPicSyncByGuid(p->m_photoKey)) return;
  if (GetCountDra() <= 0)
    AfxMessageBox("この写真には参考図は設定されていません。", MB_ICONINFORMATION);
  else
    AddReferenceDrawings(w, p);
  ClosePicSync();
  w->Redraw(TRUE);
}

void CQVView::AddReferenceDrawings(CCardWnd* w, CPictureObject* pPhoto) {
  CDWordArray positions;
  CStringArray titles, keys;
  // The three lists run in parallel: entry i of each belongs to the same drawing.
  if (GetDraNamePic(positions, titles, keys) != 1) return;
  w->DeselectAll(FALSE);
  // The photo's key outlives the objects the new pictures may move.
  const CString photoKey = pPhoto->m_photoKey;
  BOOL added = FALSE;
  for (int i = 0; i < keys.GetSize(); ++i) {
    CString title, path;
    // A drawing without a usable file is skipped and the rest are still added.
    if (GetFileDra(keys[i], title, path) <= 0 || path.IsEmpty()) continue;
    CPictureObject* d = w->m_pCard->AddPictureObject(nullptr, path, nullptr, CPoint(0, 0), i > 0, FALSE, FALSE, TRUE);
    if (!d) continue;
    const int index = (int)positions[i];
    d->m_driveType = GetDriveTypeDra(keys[i]);
    // A negative index stores the drawing's own key; otherwise the photo's key is stored and the
    // index tells its drawings apart. Index 2 gives the photo's key with 2, index -1 gives keys[i]
    // with -1.
    d->m_drawingKey = index < 0 ? keys[i] : photoKey;
    d->m_drawingIndex = index;
    d->SetDrawingTitle(i < titles.GetSize() ? (const char*)titles[i] : "");
    added = TRUE;
  }
  // The album counts as changed only if at least one picture was added.
  if (added) GetDocument()->SetModifiedFlag(TRUE);
}

// ------------------------------------------------------ information paste

CPictureObject* CQVView::InfoPastePhoto() const { return SelectedPhotoWithPath(TRUE); }

void CQVView::InfoPasteCommand(BOOL bConstruction) {
  const AlbumState& st = GetAlbumState();
  CCardWnd* w = GetCardWnd(m_card);
  if (st.editLocked || !w || !w->m_pCard) return;
  // A construction paste needs no photo; a photo paste needs the one selected photo that is not a
  // drawing.
  CPictureObject* photo = bConstruction ? nullptr : InfoPastePhoto();
  if (!bConstruction && !photo) return;
  CInfoPasteDlg dlg(bConstruction, this);
  dlg.m_businessKind = (int)st.constructionKbn;
  if (!bConstruction) {
    if (s_pPhotoItemNames)
      for (int i = 0; i < s_pPhotoItemNames->GetSize(); ++i) dlg.m_fields.push_back(s_pPhotoItemNames->GetAt(i));
    // Set even when there are no item names, so the dialog takes the list as given, empty or not.
    dlg.m_fieldsGiven = TRUE;
  }
  if (CPageObject* page = GetPageList().GetPage(m_page)) {
    dlg.m_columns = page->GetColumns();
    dlg.m_rows = page->GetRows();
  }
  // The preview shows the values of the last selected photo with a record.
  dlg.m_photo = [this]() -> CPictureObject* {
    // The card is looked up again at each call, so the preview follows the current selection.
    CCardWnd* cw = GetCardWnd(m_card);
    if (!cw || !cw->m_pCard) return nullptr;
    CPictureObject* last = nullptr;
    for (int i = 0; i < cw->m_pCard->GetCount(); ++i) {
      CComDataObject* o = cw->m_pCard->GetObject(i);
      if (o && o->m_selected && o->IsPhoto() && !((CPictureObject*)o)->m_photoKey.IsEmpty())
        last = (CPictureObject*)o;
    }
    return last;
  };
  if (dlg.DoModal() != IDOK) return;
  // The editor saves an undo step through the card window, so the window must stay alive until the
  // paste is finished.
  CCardEditor ed(w->m_pCard, [w] { w->SaveUndo(); });
  CClientDC dc(w);
  CDCTextMetrics metrics;
  if (bConstruction)
    PasteConstructionInformation(ed, metrics, dlg.m_settings);
  else
    PastePhotoInformation(ed, metrics, photo, dlg.m_settings);
  w->Redraw(TRUE);
}
