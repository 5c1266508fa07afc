// Photos dropped from the photo management program: the feedback while they
// are dragged over the cards, and the paste after the drop, all into one
// card or one photo per card from that card on, adding cards and pages.
#include <algorithm>
#include <cstring>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "ApiCursors.h"
#include "CardWnd.h"
#include "DropData.h"
#include "MainStatusBar.h"
#include "PageList.h"
#include "PhotoLock.h"
#include "ProgressDlg.h"
#include "ViewDialogs.h"
#include "ViewDropTarget.h"

namespace {
const char* const kHintAll = "すべての画像をカード内に貼り付けます。(Shiftキーを押すとカード毎に貼り付けます。)";
const char* const kHintPerCard = "画像をカード毎に貼り付けます。(Ctrlキーを押すとすべての画像をカード内に貼り付けます。)";
const char* const kMsgUnsorted = "未整理箱からの貼り付けはできません。";
const char* const kMsgTrash = "ごみ箱からの貼り付けはできません。";
const char* const kAskAll = "指定のカードに選択した写真すべてを貼り付けます。\nよろしいですか？";
const char* const kAskPerCard = "選択した写真をカードごとに貼り付けます。\nよろしいですか？";
const char* const kMsgOpenFailed = "写真が開けませんでした。\nrecord_no = %d";
// A drop that placed no photo says so (the progress alone closes silently).
const char* const kMsgNothingPasted = "写真を貼り付けられませんでした。";
const char* const kMsgNoConstruction = "写真の工事を開けないため、写真を貼り付けられませんでした。";
const char* const kProgressPaste = "写真をアルバムに貼り付けています...\n[%4d/%4d]";
// The mode last shown, kept across drags; ShowDropFeedback compares against it to notice a Shift
// or Ctrl change over the same card.
int g_lastMode = 0;
// The feedback icon of a drop of all photos into the card; the one-per-card
// icons come from GetPerCardDropIcon.
const int IDI_DROP_ALL = 210;
// The ask-before-pasting setting used while s_pDropCheckMsg points to nothing; 0 skips the
// question.
int g_dropCheckMsg = 1;

void SetHint(const char* text) {
  if (CMainStatusBar* bar = CMainStatusBar::Find()) bar->SetHintText(text);
}
}  // namespace

// ---------------------------------------------------------------- target

DROPEFFECT CViewDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD keys, CPoint point) {
  // Forgets the card of an earlier drag, so the first card entered counts as a change and gets its
  // feedback.
  m_pView->m_dropCard = -1;
  return OnDragOver(pWnd, pData, keys, point);
}

DROPEFFECT CViewDropTarget::OnDragOver(CWnd*, COleDataObject* pData, DWORD keys, CPoint point) {
  DROPEFFECT effect = DROPEFFECT_NONE;
  UINT cf = GetDropPictureFormat();
  if (pData->IsDataAvailable((CLIPFORMAT)cf)) {
    HGLOBAL h = pData->GetGlobalData((CLIPFORMAT)cf);
    effect = m_pView->CheckDragData(h, keys, point);
    // GetGlobalData hands over a handle that the caller owns, so it is freed on every mouse move.
    if (h) GlobalFree(h);
  }
  m_pView->m_lastDragResult = effect;
  return effect;
}

void CViewDropTarget::OnDragLeave(CWnd*) {
  m_pView->m_lastDragResult = 0;
  m_pView->ClearDropFeedback();
  SetHint(nullptr);
}

BOOL CViewDropTarget::OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT effect, CPoint point) {
  UINT cf = GetDropPictureFormat();
  if (!pData->IsDataAvailable((CLIPFORMAT)cf) || effect != DROPEFFECT_COPY) return FALSE;
  // The view owns at most one block waiting to be pasted; a newer drop replaces it.
  if (m_pView->m_hDropData) GlobalFree(m_pView->m_hDropData);
  m_pView->m_hDropData = pData->GetGlobalData((CLIPFORMAT)cf);
  m_pView->m_dropPoint = point;
  // The paste is posted rather than run here, because the dragging program is held until this
  // returns and PastePhotos opens dialogs. The target card is not sent along: it is the m_dropCard
  // left by the last drag-over.
  m_pView->PostMessage(WM_PHOTO_DROP, 0, 0);
  return TRUE;
}

// ---------------------------------------------------------------- feedback

int CQVView::GetDropMode(DWORD keys) const {
  // 1 puts all photos into one card, 2 puts one photo in each card. Shift wins over Ctrl; without
  // keys, only a page of a single card gives 1.
  if (keys & MK_SHIFT) return 2;
  if (keys & MK_CONTROL) return 1;
  int columns = 0, rows = 0;
  const_cast<CQVView*>(this)->GetPageList().GetPageLayout(m_page, &columns, &rows);
  return columns == 1 && rows == 1 ? 1 : 2;
}

BOOL CQVView::AcceptsPhotosOf(const DROPPHOTOS& drop) const {
  const AlbumState& st = GetAlbumState();
  if (st.editLocked) return FALSE;
  // -1 on either side matches everything, otherwise the numbers must agree: photos of 5 are
  // refused while 7 is open. A drop with construction -1 passes here and is turned down with a
  // message in PastePhotos.
  return drop.construction == -1 || st.constructionNo == -1 || drop.construction == st.constructionNo;
}

DROPEFFECT CQVView::CheckDragData(HGLOBAL hData, DWORD keys, CPoint point) {
  DROPPHOTOS drop;
  if (!hData || !ReadDropRecord(hData, drop)) return DROPEFFECT_NONE;
  if (!AcceptsPhotosOf(drop)) return DROPEFFECT_NONE;
  // Stored before the feedback, which derives the mode from it; PastePhotos reads it again after
  // the drop.
  m_dragKeyState = keys;
  ShowDropFeedback(point);
  // m_dropCard has just been updated by ShowDropFeedback, so this refuses points outside the
  // cards.
  return m_dropCard != -1 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CQVView::ShowDropFeedback(CPoint point) {
  CPoint screen = point;
  ClientToScreen(&screen);
  int index = IndexOfCardWnd(CardWndFromScreenPoint(screen));
  int mode = GetDropMode(m_dragKeyState);
  // Drag-over arrives continuously, so drawing happens only when the card or the mode changes.
  if (index != m_dropCard || mode != g_lastMode) {
    // Must come before m_dropCard is replaced, because it does nothing once that is -1; leaving
    // the cards would then keep the old feedback on screen.
    ClearDropFeedback();
    m_dropCard = index;
    int icon = 0, result = -1;
    if (mode == 1) {
      if (index != -1) {
        SetHint(kHintAll);
        icon = IDI_DROP_ALL;
      }
    } else if (index != -1 || g_lastMode != 2) {
      // The result is 1 when the photo goes into this card, 2 when it goes to the next one and 0
      // when a card has to be made; -1 means no card and no icon.
      result = GetPerCardDropIcon(&icon);
      if (result != -1) SetHint(kHintPerCard);
      else icon = 0;
    }
    CCardWnd* w = GetCardWnd(m_dropCard);
    if (icon && w) {
      CClientDC card(w);
      CRect r;
      w->GetClientRect(&r);
      card.DrawFocusRect(&r);
      if (HICON h = AfxGetApp() ? AfxGetApp()->LoadIcon((UINT)icon) : nullptr) {
        CClientDC dc(this);
        dc.DrawIcon(GetDropIconPoint(mode, result), h);
      }
    }
  }
  g_lastMode = mode;
}

CPoint CQVView::GetDropIconPoint(int mode, int result) {
  int columns = 0, rows = 0;
  GetPageList().GetPageLayout(m_page, &columns, &rows);
  // Keeps the divisions below valid when the layout reports no columns or rows.
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  const int w = m_pageWidth / columns, h = m_pageHeight / rows;
  const int index = std::max(m_dropCard, 0);
  // Cards are numbered row by row: with 2 columns, card 3 is column 1, row 1. On a page of 800 by
  // 600 with 2 rows its corner is then (400, 300) and its middle (600, 450).
  const int column = index % columns, row = index / columns;
  const int x0 = w * column, y0 = h * row;
  int x = x0 + w / 2, y = y0 + h / 2;
  // With one column the cards are stacked, so the icon moves towards the bottom edge. For the next
  // card it straddles that edge, except in the last row, where it stays 32 pixels above it to
  // remain on the page.
  if (mode == 2 && columns == 1) {
    if (result == 0) y = y0 + h - 32;
    else if (result == 2) y = row == rows - 1 ? y0 + h - 32 : y0 + h - 16;
  } else if (mode == 2) {
    // With several columns the icon sits on the right edge, pointing between neighbours; in the
    // last column it is pulled back by 8 pixels for result 2.
    if (result == 0) x = x0 + w;
    else if (result == 2) x = column == columns - 1 ? x0 + w - 8 : x0 + w;
  }
  // Page coordinates become view coordinates through the origin and the scroll position; 16 is
  // half the width of a 32 pixel icon.
  return CPoint(x + m_originX - m_scrollX - 16, y + m_originY - m_scrollY);
}

void CQVView::ClearDropFeedback() {
  // m_dropCard itself is left as it is; callers that need a new value set it afterwards.
  if (m_dropCard == -1) return;
  Invalidate();
  for (CCardWnd* w : m_cards) w->DeselectAll(FALSE);
}

// Predicts where DropOnePhoto will put the first photo, so its tests have to stay in step with
// that method and PrepareDropCard.
int CQVView::GetPerCardDropIcon(int* pIcon) {
  CPageListObject& pages = GetPageList();
  CCardObject* card = pages.GetCard(m_page, m_dropCard);
  if (!card) return -1;
  if (card->GetCount() == 0 || card->FindEmptyPhotoFrame() || card->GetPhotoCount() == 0) {
    *pIcon = 209;
    return 1;
  }
  CPageObject* page = pages.GetPage(m_page);
  // After the last card of a page comes the first card of the next: on a page of 4, card 3 looks
  // at card 0 of the following page.
  CCardObject* next = m_dropCard + 1 < (page ? page->GetCount() : 0) ? pages.GetCard(m_page, m_dropCard + 1)
                                                                     : pages.GetCard(m_page + 1, 0);
  // A following card with objects but no empty frame cannot take the photo, so one is inserted
  // before it; with no following card, a page is added.
  if (!next || (next->GetCount() > 0 && !next->FindEmptyPhotoFrame())) {
    *pIcon = 211;
    return 0;
  }
  *pIcon = page && page->GetColumns() < 2 ? 219 : 220;
  return 2;
}

// ---------------------------------------------------------------- paste

LRESULT CQVView::OnPhotoDropMessage(WPARAM, LPARAM) {
  PastePhotos(m_dropPoint, m_dropCard);
  return 0;
}

// ---------------------------------------------------------------- clipboard

std::string CQVView::ClipboardPhotoBlock() const {
  std::string bytes;
  const UINT cf = GetDropPictureFormat();
  if (!::IsClipboardFormatAvailable(cf) || !::OpenClipboard(GetSafeHwnd())) return bytes;
  if (HANDLE h = ::GetClipboardData(cf)) {
    CGlobalBlock block;
    block.Attach((HGLOBAL)h);
    // The bytes are copied because the handle stays the clipboard's property and may not be used
    // after CloseClipboard.
    if (block.Data()) bytes.assign((const char*)block.Data(), block.Size());
  }
  ::CloseClipboard();
  return bytes;
}

BOOL CQVView::CanPasteClipboardPhotos() const {
  std::string bytes = ClipboardPhotoBlock();
  DROPPHOTOS drop;
  if (bytes.empty() || !ReadDropRecord(bytes.data(), bytes.size(), drop)) return FALSE;
  // Objects copied since these photos came are pasted instead.
  if (m_objectClip.GetCount() > 0 && bytes == m_photoBlockAtObjectCopy) return FALSE;
  return AcceptsPhotosOf(drop);
}

BOOL CQVView::PasteClipboardPhotos() {
  if (!CanPasteClipboardPhotos()) return FALSE;
  CCardWnd* w = GetCardWnd(m_card);
  if (!w) return FALSE;
  std::string bytes = ClipboardPhotoBlock();
  // PastePhotos frees the block it is given, so it gets a private copy of the clipboard data.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!h) return FALSE;
  if (void* p = GlobalLock(h)) {
    memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
  }
  if (m_hDropData) GlobalFree(m_hDropData);
  m_hDropData = h;
  // As a drop without keys at the middle of the current card.
  m_dragKeyState = 0;
  CRect r;
  w->GetClientRect(&r);
  // The middle is in card coordinates, but PastePhotos expects view coordinates as a drop delivers
  // them, hence the way through the screen.
  CPoint point = r.CenterPoint();
  w->ClientToScreen(&point);
  ScreenToClient(&point);
  m_dropCard = m_card;
  PastePhotos(point, m_card);
  return TRUE;
}

CComDataObject* CQVView::PhotoObjectAtPoint(CCardObject* card, CPoint point) const {
  const double dpi = GetAlbumState().displayDpi;
  // Searched from the end of the list, so of overlapping photos the later one is found.
  for (int i = card->GetCount() - 1; i >= 0; --i) {
    CComDataObject* o = card->GetObject(i);
    if (o && o->GetType() == OBJ_PHOTO) {
      CRect r = o->GetRect().ToPixels(dpi);
      r.NormalizeRect();
      if (r.PtInRect(point)) return o;
    }
  }
  return nullptr;
}

void CQVView::PastePhotos(CPoint point, int dropCard) {
  DROPPHOTOS drop;
  BOOL ok = m_hDropData && ReadDropRecord(m_hDropData, drop);
  HGLOBAL h = m_hDropData;
  // The handle is detached and freed before anything else, so every early return below leaves no
  // block behind and the same drop cannot be pasted twice.
  m_hDropData = nullptr;
  if (h) GlobalFree(h);
  if (!ok) return;
  // The card and page before the drop are remembered because DropOnePhoto moves m_card and m_page
  // along as it fills cards.
  int c0 = m_card, p0 = m_page;
  // The paste runs from a posted message, so the card may have no window by now.
  CCardWnd* target = GetCardWnd(dropCard);
  if (!target) {
    ClearDropFeedback();
    return;
  }
  CWaitCursor wait;
  AlbumState& st = GetAlbumState();
  if (drop.construction == -1) {
    AfxMessageBox(kMsgUnsorted, MB_ICONWARNING);
    ClearDropFeedback();
    return;
  }
  if (IsTrash(drop.construction, drop.box)) {
    AfxMessageBox(kMsgTrash, MB_ICONWARNING);
    ClearDropFeedback();
    return;
  }
  int mode = GetDropMode(m_dragKeyState);
  BOOL perCard = mode == 2;
  if (!perCard) SetCurrentCard(target, FALSE);
  // A reference, so that the answer below is kept in whichever setting is in use.
  int& confirm = s_pDropCheckMsg ? *s_pDropCheckMsg : g_dropCheckMsg;
  const BOOL asked = confirm != 0;
  if (asked) {
    if (CWnd* frame = GetParentFrame()) frame->SetForegroundWindow();
    CDropConfirmDlg dlg(this, "写真貼り付けの確認", perCard ? kAskPerCard : kAskAll, TRUE);
    INT_PTR r = dlg.DoModal();
    // Stored before the answer is checked: clearing the box counts even when the paste is
    // declined.
    confirm = dlg.m_bCheck ? 1 : 0;
    if (r != IDOK) {
      ClearDropFeedback();
      return;
    }
  }
  CPoint inCard = point;
  ClientToScreen(&inCard);
  target->ScreenToClient(&inCard);
  m_card = dropCard;
  // Taken after every refusal and before the first change, so a declined drop leaves no undo step.
  GetDocument()->SaveUndo(TRUE, TRUE);
  // The photos' construction becomes the open one (an album without one
  // looks the photo up in the construction the photos come from).
  BOOL switched = FALSE;
  if (OpenPicSync(drop.records[0], st.constructionNo != -1 ? st.constructionNo : drop.construction)) {
    int con = 0;
    if (GetConstNo(con) == 1 && con != st.constructionNo) {
      st.constructionNo = con;
      switched = TRUE;
    }
    ClosePicSync();
  }
  // The item names of texts bound to the construction follow it (read
  // after the photo is closed: the reload opens the construction).
  if (switched && GetAlbumHooks().reloadConstructionFields) GetAlbumHooks().reloadConstructionFields();
  COLORREF color = 0xFFFFFF;
  int remembered = m_page;
  int placed = 0;
  BOOL cancelled = FALSE, opened = FALSE;
  // The construction stays open for the whole loop and is closed once after it, also after a
  // cancel.
  if (st.constructionNo != -1 && OpenCon(st.constructionNo) == 1) {
    opened = TRUE;
    // Cancel stops after the photo being pasted; what was pasted stays
    // (the undo step taken above covers the whole drop).
    const int n = (int)drop.records.size();
    // The page manager is not painted while pages are added; its
    // thumbnails are refreshed once after the paste.
    if (s_setPageManagerRedraw) s_setPageManagerRedraw(FALSE);
    CCancelProgressDlg progress(IDS_PROGRESS_PASTE_TEXT);
    const BOOL shown = progress.Create(this);
    if (shown) {
      progress.SetRange(0, n);
      progress.SetStep(1);
    }
    for (int i = 0; i < n; ++i) {
      // A progress window that could not be created does not stop the paste; it only cannot be
      // cancelled then.
      if (shown) {
        CString text;
        text.Format(kProgressPaste, i + 1, n);
        progress.SetStatusText(text);
        progress.StepIt();
        if (progress.CheckCancel()) {
          cancelled = TRUE;
          break;
        }
      }
      if (DropOnePhoto(drop.records[i], inCard, i, perCard, p0, &color)) ++placed;
    }
    CloseCon();
    if (shown) progress.DestroyWindow();
    if (s_setPageManagerRedraw) s_setPageManagerRedraw(TRUE);
    if (CWnd* main = AfxGetMainWnd()) main->SetForegroundWindow();
    if (GetAlbumHooks().refreshThumbnails) GetAlbumHooks().refreshThumbnails(remembered, m_page);
  }
  // The layout copies made for the first photo serve one drop only; left over, they would mix with
  // those of the next.
  m_dropObjects.RemoveAll(TRUE);
  GetDocument()->UpdateTitle();
  if (!opened)
    AfxMessageBox(kMsgNoConstruction, MB_ICONWARNING);
  else if (placed == 0 && !cancelled)
    AfxMessageBox(kMsgNothingPasted, MB_ICONWARNING);
  if (perCard) {
    // While the paste stayed on its page the card windows are kept and rebound; once it moved on,
    // they are rebuilt for the page it ended on.
    if (m_page == p0) {
      // A view that had no current card before the drop has none after it either.
      m_card = c0 == -1 ? -1 : dropCard;
      RebindCardWnds(m_page, dropCard);
      ClearDropFeedback();
      if (CCardWnd* w = GetCardWnd(m_card)) SetCurrentCard(w, FALSE);
    } else {
      if (c0 == -1) m_card = -1;
      DestroyCardWnds();
      CreateCardWnds();
    }
  } else {
    m_page = p0;
    m_card = c0 == -1 ? -1 : dropCard;
    target->Redraw(TRUE);
  }
  UpdatePageManager(asked);
}

BOOL CQVView::DropOnePhoto(long record, CPoint point, int index, BOOL bOnePerCard, int startPage, COLORREF* pColor) {
  CPageListObject& pages = GetPageList();
  int picNo = (int)record;
  if (!bOnePerCard) {
    CCardWnd* w = GetCardWnd(m_card);
    if (!w || !w->m_pCard) return FALSE;
    if (index == 0) w->DeselectAll(FALSE);
    // Null when the point hits no photo; the photo is then added without one to refer to.
    CComDataObject* under = PhotoObjectAtPoint(w->m_pCard, point);
    BOOL added = w->m_pCard->AddPictureObject(&picNo, "", (CPictureObject*)under, point, index > 0, FALSE, FALSE,
                                              TRUE) != nullptr;
    SetHint(nullptr);
    return added;
  }
  CCardObject* card = pages.GetCard(m_page, m_card);
  if (!card) return FALSE;
  int columns = 0, rows = 0;
  int count = pages.GetPageLayout(m_page, &columns, &rows);
  // m_card still names the card of the previous photo. Dropping three photos on card 0 of a
  // two-card page with one empty frame each fills card 0, then card 1, then moves to card 0 of the
  // next page. A card with several empty frames is filled up before moving on.
  if (index > 0 && !card->FindEmptyPhotoFrame()) ++m_card;
  if (index == 0) {
    // Everything is selected for a moment because CopySelectedObjects copies only selected
    // objects; the marks are removed from the copies and the originals afterwards. The copy has to
    // precede any change to the card, as it is the layout for the cards that follow.
    for (int i = 0; i < card->GetCount(); ++i) card->GetObject(i)->m_selected = 1;
    card->CopySelectedObjects(m_dropObjects, FALSE);
    *pColor = card->GetColor();
    for (POSITION pos = m_dropObjects.GetHeadPosition(); pos;) {
      CComDataObject* o = (CComDataObject*)m_dropObjects.GetNext(pos);
      o->m_selected = 0;
      if (GetAlbumHooks().clearObjectData) GetAlbumHooks().clearObjectData(o);
    }
    for (int i = 0; i < card->GetCount(); ++i) card->GetObject(i)->m_selected = 0;
    // A full card that holds photos is left alone and the next one is used. A card without any
    // photo object is emptied instead; PrepareDropCard then reports it as fresh and the copied
    // objects are put back before the photo is added.
    if (!card->FindEmptyPhotoFrame()) {
      if (card->GetPhotoCount() > 0)
        ++m_card;
      else
        card->Children().RemoveAll(TRUE);
    }
  }
  // Past the last card of the page the paste goes on at the first card of the next, which
  // PrepareDropCard creates if needed.
  if (m_card >= count) {
    m_card = 0;
    ++m_page;
  }
  BOOL fresh = PrepareDropCard(startPage, columns, rows);
  // Fetched again because PrepareDropCard may have added a page or inserted a card at this
  // position.
  card = pages.GetCard(m_page, m_card);
  if (!card) return FALSE;
  // A fresh card takes the layout of the first card (clones).
  if (fresh && card->GetCount() == 0) card->PasteObjects(m_dropObjects);
  CPictureObject* frame = card->FindEmptyPhotoFrame();
  // A failure is reported per photo and the loop goes on. If the empty frame is still there, the
  // next photo uses it, since m_card advances only past cards without one.
  if (!card->AddPictureObject(&picNo, "", frame, point, FALSE, FALSE, TRUE, TRUE)) {
    CString msg;
    msg.Format(kMsgOpenFailed, picNo);
    AfxMessageBox(msg, MB_OK);
    return FALSE;
  }
  card->SetColor(*pColor);
  SetHint(nullptr);
  return TRUE;
}

// Makes sure a card exists at m_page and m_card. TRUE means it may be given the copied layout,
// FALSE that it is to be used as it stands, or that adding one failed.
BOOL CQVView::PrepareDropCard(int startPage, int columns, int rows) {
  CPageListObject& pages = GetPageList();
  CCardObject* card = pages.GetCard(m_page, m_card);
  if (!card) return pages.AddPage(m_page, columns, rows);
  auto insert = [&] { return pages.InsertCard(m_page, m_card, startPage, nullptr); };
  if (card->GetCount() > 0) {
    for (int i = 0; i < card->GetCount(); ++i) {
      CComDataObject* o = card->GetObject(i);
      // One photo frame without a path is enough to use the existing card.
      if (o && o->IsPhoto() && ((CPictureObject*)o)->m_path.IsEmpty()) return FALSE;
    }
    // The card is occupied, so a new one is inserted at its position instead of overwriting it.
    return insert();
  }
  int sc = 0, sr = 0, cc = 0, cr = 0;
  if (!pages.GetPage(startPage) || !pages.GetPage(m_page)) return TRUE;
  pages.GetPageLayout(startPage, &sc, &sr);
  pages.GetPageLayout(m_page, &cc, &cr);
  // An empty card is reused only when its page has the layout of the page the drop began on;
  // starting from 2 by 2, an empty card on a 1 by 1 page is not taken and one is inserted.
  if (sc == cc && sr == cr) return TRUE;
  return insert();
}
