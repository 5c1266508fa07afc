/*
 * Keeps an album's pages and their cards in order while they are inserted, deleted, moved or
 * copied. Pages and cards are looked up by number, not by list position, so an operation that adds
 * or removes one also shifts the numbers of those after it. Cards flow between neighbouring pages
 * that have the same columns and rows. Thumbnail changes are reported through optional hooks;
 * InsertPage, CopyPage, MovePage and ExchangeCards report nothing themselves, so their callers
 * must see to it.
 */
#include "PageList.h"

#include <new>
#include <vector>

#include "AlbumState.h"

IMPLEMENT_DYNAMIC(CPageListObject, CBaseObject)

namespace {
void RebuildFrom(int page) {
  if (GetAlbumHooks().rebuildThumbnails) GetAlbumHooks().rebuildThumbnails(page);
}
void Refresh(int first, int last) {
  if (GetAlbumHooks().refreshThumbnails) GetAlbumHooks().refreshThumbnails(first, last);
}

// Turns a failed allocation into a null pointer, so that callers can undo their renumbering or
// show a message.
CPageObject* NewPage(int number, int columns, int rows) {
  try {
    return new CPageObject(number, columns, rows);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The card with a number on a page, found by number.
CCardObject* CardOf(CPageObject* p, int number) { return (CCardObject*)p->Children().FindById(number); }

// Shifts the numbers from a given one upwards. They are compared as signed 16-bit values, so that
// the -1 which DeleteCard creates for a while counts as below 0.
void Renumber(CPageObject* p, int from, int delta) {
  for (POSITION pos = p->Children().GetHeadPosition(); pos;) {
    CBaseObject* c = (CBaseObject*)p->Children().GetNext(pos);
    if ((short)c->GetNumber() >= from) c->SetNumber((short)c->GetNumber() + delta);
  }
}

// A blank card, or the default template's card for the page's parity when
// the automatic layout applies to the page.
CCardObject* NewCardFor(CPageObject* p, int number) {
  const AlbumState& st = GetAlbumState();
  AlbumHooks& hooks = GetAlbumHooks();
  // The template is used only if the automatic layout is on, matches the page's columns, rows and
  // paper direction, and a loader is installed.
  if (st.autoLayout.mode != 0 && st.autoLayout.columns == p->GetColumns() && st.autoLayout.rows == p->GetRows() &&
      st.autoLayout.direction == st.paperDirection && hooks.loadDefaultTemplate) {
    int c = 0, r = 0;
    CCardObject* card = hooks.loadDefaultTemplate(p->GetNumber() % 2 == 0, &c, &r);
    // The loaded template reports its own layout, which may differ from the setting. A card that
    // does not fit is deleted and a blank one takes its place.
    if (card && c == p->GetColumns() && r == p->GetRows()) {
      card->SetNumber(number);
      card->SetObjectBounds();
      return card;
    }
    delete card;
  }
  return new CCardObject(number, p->GetColumns(), p->GetRows());
}
}  // namespace

CCardObject* CPageListObject::GetCard(int page, int card) const {
  CPageObject* p = GetPage(page);
  return p ? p->GetCard(card) : nullptr;
}

// Returns the number of cards on the page. A missing page gives 0 for the count and for both
// sizes, and either pointer may be null.
int CPageListObject::GetPageLayout(int page, int* pColumns, int* pRows) const {
  CPageObject* p = GetPage(page);
  if (pColumns) *pColumns = p ? p->GetColumns() : 0;
  if (pRows) *pRows = p ? p->GetRows() : 0;
  return p ? p->GetCount() : 0;
}

// Gives the last page of the unbroken run with the same columns and rows. With layouts 2x2, 2x2,
// 1x1 the result from page 0 is 1. A missing page gives its own number back.
int CPageListObject::GetSameLayoutEnd(int page) const {
  CPageObject* p = GetPage(page);
  if (!p) return page;
  int e = page;
  for (;;) {
    CPageObject* n = GetPage(e + 1);
    if (!n || n->GetColumns() != p->GetColumns() || n->GetRows() != p->GetRows()) return e;
    ++e;
  }
}

// Adds the page under the given number without shifting others, so the number must be free;
// AppendPage passes the current count. InsertPage is the one that makes room.
BOOL CPageListObject::AddPage(int number, int columns, int rows) {
  CPageObject* p = NewPage(number, columns, rows);
  if (!p) {
    AfxMessageBox(kMsgNoMemory, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  m_children.Add(p);
  RebuildFrom(number);
  return TRUE;
}

void CPageListObject::ClearCoverMark() {
  for (POSITION pos = m_children.GetHeadPosition(); pos;) {
    CPageObject* p = (CPageObject*)m_children.GetNext(pos);
    p->SetFlags(p->GetFlags() & ~PAGE_COVER_MARK);
  }
}

// Makes room by raising the numbers from the given one upwards, then adds pPage, or a blank page
// if it is null. Inserting at 1 among pages 0, 1, 2 turns 1 and 2 into 2 and 3. The list holds
// pPage afterwards, and columns and rows are then not used.
BOOL CPageListObject::InsertPage(int number, int columns, int rows, CPageObject* pPage) {
  int count = GetCount();
  // A page put in front of the cover (or in its place) makes the mark point
  // at the wrong page: it goes.
  if (number <= 0) ClearCoverMark();
  for (POSITION pos = m_children.GetHeadPosition(); pos;) {
    CBaseObject* p = (CBaseObject*)m_children.GetNext(pos);
    if (p->GetNumber() >= number) p->SetNumber(p->GetNumber() + 1);
  }
  CPageObject* p = pPage ? pPage : NewPage(number, columns, rows);
  if (!p) {
    // Undoes the shift. The pages moved up now have numbers above the given one, since that number
    // itself was left free.
    for (POSITION pos = m_children.GetHeadPosition(); pos;) {
      CBaseObject* q = (CBaseObject*)m_children.GetNext(pos);
      if (q->GetNumber() > number) q->SetNumber(q->GetNumber() - 1);
    }
    return FALSE;
  }
  // A number past the end is drawn back so that no gap arises: 5 in a list of 3 pages becomes 3.
  p->SetNumber(number > count ? count : number);
  m_children.Add(p);
  // The mark says that the page before is the cover made for the marked
  // page: the page pushed back no longer follows its cover, and the new page
  // follows none.
  if (number > 0) {
    p->SetFlags(p->GetFlags() & ~PAGE_COVER_MARK);
    if (CPageObject* next = GetPage(p->GetNumber() + 1)) next->SetFlags(next->GetFlags() & ~PAGE_COVER_MARK);
  }
  return TRUE;
}

// Empties the cards but keeps them, so the page's layout stays as it is.
BOOL CPageListObject::ClearPage(int number) {
  CPageObject* p = GetPage(number);
  if (!p) return FALSE;
  for (POSITION pos = p->Children().GetHeadPosition(); pos;)
    ((CBaseObject*)p->Children().GetNext(pos))->Children().RemoveAll(TRUE);
  Refresh(number, number);
  return TRUE;
}

BOOL CPageListObject::DeletePage(int number, BOOL bNotify) {
  // The last remaining page is emptied instead of removed. The result is FALSE even so, because no
  // page went away.
  if (GetCount() < 2) {
    ClearPage(number);
    return FALSE;
  }
  int i = m_children.IndexOfId(number);
  if (i < 0) return FALSE;
  if (number == 0) ClearCoverMark();
  m_children.RemoveAt(i, TRUE);
  // Closes the gap: after page 1 of 0 to 3 is deleted, 2 and 3 become 1 and 2. The page that
  // followed is then found under the deleted number.
  for (POSITION pos = m_children.GetHeadPosition(); pos;) {
    CBaseObject* p = (CBaseObject*)m_children.GetNext(pos);
    if (p->GetNumber() > number) p->SetNumber(p->GetNumber() - 1);
  }
  // The page that followed the deleted one lost the page before it.
  if (number > 0)
    if (CPageObject* next = GetPage(number)) next->SetFlags(next->GetFlags() & ~PAGE_COVER_MARK);
  // MovePage passes FALSE here, which leaves the thumbnails to its caller.
  if (bNotify) RebuildFrom(number);
  return TRUE;
}

// Puts a card into a page and pushes the later ones along through the run of pages with the same
// layout. A null pCard gives a new card. When the result is FALSE, pCard has not been taken over
// and still belongs to the caller.
BOOL CPageListObject::InsertCard(int page, int card, int runStart, CCardObject* pCard) {
  CPageObject* first = GetPage(page);
  if (!first) return FALSE;
  // A run start of -1 means the page itself. If the run from another start ends before the page,
  // the page's own run is used.
  int E = GetSameLayoutEnd(runStart == -1 ? page : runStart);
  if (E < page) E = GetSameLayoutEnd(page);
  BOOL added = FALSE;
  CPageObject* last = GetPage(E);
  CCardObject* lastCard = last->GetCard(last->GetCount() - 1);
  BOOL inUse;
  // The last card of the run will be pushed out and deleted, so it must hold nothing of value.
  // Without automatic layout that means no objects; with it, the card must match the default
  // template.
  if (GetAlbumState().autoLayout.mode == 0)
    inUse = lastCard && lastCard->GetCount() > 0;
  else
    inUse = lastCard && !(GetAlbumHooks().matchesDefaultTemplate && GetAlbumHooks().matchesDefaultTemplate(lastCard));
  if (inUse) {
    // The run gets a further page to take the overflow. AddPage serves at the end of the album;
    // elsewhere InsertPage has to shift the pages behind.
    BOOL ok = E == GetCount() - 1 ? AddPage(E + 1, first->GetColumns(), first->GetRows())
                                  : InsertPage(E + 1, first->GetColumns(), first->GetRows(), nullptr);
    if (!ok) return FALSE;
    ++E;
    added = TRUE;
  }
  CCardObject* carried = nullptr;
  // Goes forwards, since each page hands its overflow to the next. With 4 cards per page and an
  // insertion at 1, cards 1 to 3 become 2 to 4, the new card is 1, and card 4 becomes card 0 of
  // the next page.
  for (int d = page; d <= E; ++d) {
    CPageObject* p = GetPage(d);
    int from = d == page ? card : 0;
    Renumber(p, from, 1);
    if (d == page) {
      CCardObject* c = pCard ? pCard : NewCardFor(p, card);
      c->SetNumber(card);
      p->Children().Add(c);
    } else if (carried) {
      carried->SetNumber(0);
      p->Children().Add(carried);
    }
    // Valid numbers end at columns times rows minus 1, so a card with this number is the one
    // pushed off the page.
    int off = p->Children().IndexOfId(p->GetColumns() * p->GetRows());
    carried = nullptr;
    if (off >= 0) {
      CObject* o = p->Children().GetAt(off);
      if (d == E) {
        p->Children().RemoveAt(off, TRUE);
      } else {
        // FALSE takes the card out without deleting it, because the next page still needs it.
        p->Children().RemoveAt(off, FALSE);
        carried = (CCardObject*)o;
      }
    }
  }
  if (added)
    RebuildFrom(page);
  else
    Refresh(page, E);
  return TRUE;
}

// Removes a card and pulls the later ones forward through the run of pages with the same layout.
// The run's last page is filled up with a blank card, so every page keeps its number of cards.
BOOL CPageListObject::DeleteCard(int page, int card) {
  CPageObject* first = GetPage(page);
  if (!first || !first->GetCard(card)) return FALSE;
  int E = GetSameLayoutEnd(page);
  CCardObject* carried = nullptr;  // the first card of page d + 1
  // Goes backwards, so that the first card of page d + 1 is already in hand when page d needs a
  // last card.
  for (int d = E; d >= page; --d) {
    CPageObject* p = GetPage(d);
    int n = p->GetColumns() * p->GetRows();
    // Lowers every number on the page by one, which gives the first card -1 and frees n - 1 for
    // the card that moves in.
    Renumber(p, -32768, -1);
    CCardObject* tail = d == E ? new CCardObject(n - 1, p->GetColumns(), p->GetRows()) : carried;
    tail->SetNumber(n - 1);
    p->Children().Add(tail);
    carried = nullptr;
    if (d != page) {
      // On the pages after the deletion the card numbered -1 is the one that moves to the page
      // before; it is taken out undeleted.
      int i = p->Children().IndexOfId(-1);
      carried = (CCardObject*)p->Children().GetAt(i);
      p->Children().RemoveAt(i, FALSE);
    } else {
      // With 4 cards and card 1 deleted, the numbers are now -1, 0, 1, 2 and the added 3. Number 0
      // is the card to delete, and the loop below turns -1 back into 0.
      p->Children().RemoveById(card - 1, TRUE);
      // The cards before the deleted one get their numbers back.
      for (POSITION pos = p->Children().GetHeadPosition(); pos;) {
        CBaseObject* c = (CBaseObject*)p->Children().GetNext(pos);
        short num = (short)c->GetNumber();
        if (num < card - 1) c->SetNumber(num + 1);
      }
    }
  }
  Refresh(page, -1);
  return TRUE;
}

BOOL CPageListObject::ExchangeCards(int pageA, int cardA, int pageB, int cardB) {
  CPageObject* a = GetPage(pageA);
  CPageObject* b = GetPage(pageB);
  if (!a || !b) return FALSE;
  // Cards are exchanged only between pages of equal columns and rows; otherwise the user gets a
  // message and nothing changes.
  if (a->GetColumns() != b->GetColumns() || a->GetRows() != b->GetRows()) {
    AfxMessageBox("カード構成が異なるため移動できません。", MB_OK);
    return FALSE;
  }
  CCardObject* ca = a->GetCard(cardA);
  CCardObject* cb = b->GetCard(cardB);
  if (!ca || !cb) return FALSE;
  // Exchanging a card with itself counts as done and must stop here, or the same card would be
  // deleted twice below.
  if (ca == cb) return TRUE;
  CCardObject* na = cb->Clone();
  CCardObject* nb = ca->Clone();
  a->Children().ReplaceById(na, cardA);
  b->Children().ReplaceById(nb, cardB);
  na->SetNumber(cardA);
  nb->SetNumber(cardB);
  delete ca;
  delete cb;
  return TRUE;
}

// Empties the cards that still match the default template and leaves changed ones alone. Without a
// matching hook nothing is emptied. FALSE is returned only for a list without pages.
BOOL CPageListObject::ClearTemplateCards() {
  if (GetCount() == 0) return FALSE;
  auto& match = GetAlbumHooks().matchesDefaultTemplate;
  for (int i = 0; i < GetCount(); ++i) {
    CPageObject* p = GetPage(i);
    if (!p) continue;
    BOOL changed = FALSE;
    for (POSITION pos = p->Children().GetHeadPosition(); pos;) {
      CCardObject* c = (CCardObject*)p->Children().GetNext(pos);
      if (match && c->GetCount() > 0 && match(c)) {
        c->Children().RemoveAll(TRUE);
        changed = TRUE;
      }
    }
    if (changed) Refresh(i, i);
  }
  return TRUE;
}

// The numbers from the caller start at 1 and those of the list at 0, hence the subtractions. The
// source is cloned before InsertPage shifts any numbers.
BOOL CPageListObject::CopyPage(int from, int to) {
  if (from < 1 || to < 1) return FALSE;
  CPageObject* src = GetPage(from - 1);
  if (!src) return FALSE;
  CPageObject* clone = src->Clone();
  // A copy is not the page that follows a cover.
  clone->SetFlags(clone->GetFlags() & ~PAGE_COVER_MARK);
  if (!InsertPage(to - 1, src->GetColumns(), src->GetRows(), clone)) {
    clone->Children().RemoveAll(TRUE);
    delete clone;
    return FALSE;
  }
  return TRUE;
}

BOOL CPageListObject::MovePage(int from, int to, int* pCurrent) {
  if (!CopyPage(from, to)) return FALSE;
  if (from > GetCount()) return TRUE;
  // Inserting before the source moved it one place on.
  int source = from > to ? from : from - 1;
  if (pCurrent) *pCurrent = from > to ? from + 1 : from - 1;
  DeletePage(source, FALSE);
  return TRUE;
}

// The own pages are deleted before the other list is read, so other must be a different list.
void CPageListObject::CopyFrom(const CPageListObject& other) {
  m_children.RemoveAll(TRUE);
  for (int i = 0; i < other.GetCount(); ++i)
    if (CPageObject* p = other.GetPage(i)) m_children.Add(p->Clone());
}

// Moves only pointers and clones no page. Each list is emptied with FALSE, which keeps the page
// objects alive, because another list already refers to them.
void CPageListObject::SwapPages(CPageListObject& other) {
  CObjectList tmp;
  tmp.AddTail(&m_children);
  m_children.RemoveAll(FALSE);
  m_children.AddTail(&other.m_children);
  other.m_children.RemoveAll(FALSE);
  other.m_children.AddTail(&tmp);
  tmp.RemoveAll(FALSE);
}
