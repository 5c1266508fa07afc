/*
 * Builds, searches, copies and streams a tree of numbered nodes, in which each parent owns its
 * children through an indexed list. A page creates its cards up front, and a card then receives
 * its objects by adding, pasting or loading. Saving goes down the tree, header first and then
 * children by ascending number; loading fills the cards a page already has but rebuilds the
 * objects of each card. The same numbers give the stacking order, so searches under a point run
 * from the highest number down. Code that removes or reorders children has to keep the numbers
 * running from 0 without gaps, or saving fails.
 */
#include "AlbumObjects.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "AlbumIO.h"
#include "AlbumState.h"

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this source file only.
const char* const kMsgNoMemory = "メモリが確保出来ません\n処理を中断します";

// The second argument has to be the real base class: IsKindOf climbs this chain, and the list code
// relies on it before casting to CBaseObject.
IMPLEMENT_DYNAMIC(CBaseObject, CObject)
IMPLEMENT_DYNAMIC(CCommonObject, CBaseObject)
IMPLEMENT_DYNAMIC(CFsObject, CBaseObject)
IMPLEMENT_DYNAMIC(CPageObject, CCommonObject)
IMPLEMENT_DYNAMIC(CCardObject, CCommonObject)
IMPLEMENT_DYNAMIC(CComDataObject, CCommonObject)
IMPLEMENT_DYNAMIC(CCaptionObject, CComDataObject)
IMPLEMENT_DYNAMIC(CDrawObject, CComDataObject)
IMPLEMENT_DYNAMIC(CPictureObject, CComDataObject)
IMPLEMENT_DYNAMIC(CAlbumInfoObject, CBaseObject)
IMPLEMENT_DYNAMIC(CFieldNameObject, CBaseObject)

namespace {
// Gives -1, which no index slot accepts, for objects outside the CBaseObject family. The pointer
// is dereferenced at once, so callers rule out null first.
int NumberOf(CObject* p) { return p->IsKindOf(RUNTIME_CLASS(CBaseObject)) ? ((CBaseObject*)p)->GetNumber() : -1; }

// Children of a node ordered by number.
template <class T>
std::vector<T*> ByNumber(const CObjectList& list) {
  // Sorts a copy of the pointers and leaves the list itself as it is. Equal numbers keep their
  // list order because the sort is stable. The cast is unchecked, so the list must hold only T.
  std::vector<T*> v;
  for (POSITION pos = list.GetHeadPosition(); pos;) v.push_back((T*)list.GetNext(pos));
  std::stable_sort(v.begin(), v.end(), [](T* a, T* b) { return a->GetNumber() < b->GetNumber(); });
  return v;
}

template <class T>
std::vector<T*> InListOrder(const CObjectList& list) {
  std::vector<T*> v;
  for (POSITION pos = list.GetHeadPosition(); pos;) v.push_back((T*)list.GetNext(pos));
  return v;
}
}  // namespace

// ---------------------------------------------------------------------------
// CObjectList

CObject* CObjectList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  POSITION pos = FindIndex(index);
  return pos ? CObList::GetAt(pos) : nullptr;
}

// A result of -1 does not mean that the number is absent, only that the index cannot answer. With
// elements numbered 5, 0, 0, slot 0 holds the second element (position 1), slots 1 and 2 stay
// empty, and 5 is out of range, so the callers still walk the list to find it.
int CObjectList::Slot(int number) const {
  INT_PTR count = GetCount();
  if (number < 0 || number >= count) return -1;
  // The first pass may meet an index that is out of date; the second always works on one just
  // rebuilt, whose filled slots match their numbers. Two passes are therefore enough.
  for (int pass = 0; pass < 2; ++pass) {
    // The size check also catches a list whose length no longer fits the index although the flag
    // still says it is valid.
    if (!m_indexed || m_byNumber.size() != (size_t)count) {
      m_byNumber.assign((size_t)count, nullptr);
      m_positionOf.assign((size_t)count, -1);
      m_regular = true;
      int i = 0;
      for (POSITION pos = GetHeadPosition(); pos; ++i) {
        CObject* p = GetNext(pos);
        int n = p ? NumberOf(p) : -1;
        // The first element with a number takes the slot. Duplicates, nulls and numbers out of
        // range are left out and make the index irregular.
        if (n >= 0 && n < count && !m_byNumber[(size_t)n]) {
          m_byNumber[(size_t)n] = p;
          m_positionOf[(size_t)n] = i;
        } else {
          m_regular = false;
        }
      }
      m_indexed = true;
    }
    CObject* p = m_byNumber[(size_t)number];
    if (!p) return -1;
    if (NumberOf(p) == number) return number;
    m_indexed = false;  // renumbered since: built again
  }
  return -1;
}

POSITION CObjectList::AddTail(CObject* p) {
  // Appending the next number, as pages and cards are made one after the
  // other, keeps the index; anything else has it built again.
  const INT_PTR count = GetCount();
  // With numbers 0, 1, 2 indexed, an element numbered 3 goes to slot 3 at position 3. The index
  // must be regular for this: in a list numbered 3, 0, 1 an earlier element already has the number
  // 3, and the first one has to win.
  if (m_indexed && m_regular && p && m_byNumber.size() == (size_t)count && NumberOf(p) == count) {
    m_byNumber.push_back(p);
    m_positionOf.push_back((int)count);
  } else {
    Touch();
  }
  return CObList::AddTail(p);
}

CObject* CObjectList::FindById(int number) const {
  int slot = Slot(number);
  if (slot >= 0) return m_byNumber[(size_t)slot];
  for (POSITION pos = GetHeadPosition(); pos;) {
    CObject* p = GetNext(pos);
    if (p && p->IsKindOf(RUNTIME_CLASS(CBaseObject)) && ((CBaseObject*)p)->GetNumber() == number) return p;
  }
  return nullptr;
}

int CObjectList::IndexOfId(int number) const {
  int slot = Slot(number);
  if (slot >= 0) return m_positionOf[(size_t)slot];
  int i = 0;
  for (POSITION pos = GetHeadPosition(); pos; ++i) {
    CObject* p = GetNext(pos);
    if (p && p->IsKindOf(RUNTIME_CLASS(CBaseObject)) && ((CBaseObject*)p)->GetNumber() == number) return i;
  }
  return -1;
}

// The element is unlinked before it is deleted, so the list never holds a dangling pointer. With
// bDelete FALSE the object stays alive and belongs to the caller.
void CObjectList::RemoveAtPosition(POSITION pos, BOOL bDelete) {
  if (!pos) return;
  CObject* p = CObList::GetAt(pos);
  Touch();
  CObList::RemoveAt(pos);
  if (bDelete && p) {
    // The children go with their parent.
    if (p->IsKindOf(RUNTIME_CLASS(CBaseObject))) ((CBaseObject*)p)->Children().RemoveAll(TRUE);
    delete p;
  }
}

void CObjectList::RemoveAt(int index, BOOL bDelete) {
  if (index < 0 || index >= GetCount()) return;
  RemoveAtPosition(FindIndex(index), bDelete);
}

// With TRUE this goes down the whole subtree, since each removal first empties the children of the
// element removed.
void CObjectList::RemoveAll(BOOL bDelete) {
  while (!IsEmpty()) RemoveAt(0, bDelete);
}

// Takes out the first match only and does not renumber the others: removing 1 from 0, 1, 2 leaves
// 0 and 2, and loops that look up 0 to count - 1 then miss an element.
void CObjectList::RemoveById(int number, BOOL bDelete) {
  int i = IndexOfId(number);
  if (i >= 0) RemoveAt(i, bDelete);
}

BOOL CObjectList::ReplaceById(CObject* pNew, int number) {
  int i = IndexOfId(number);
  if (i < 0 || !pNew) return FALSE;
  // The replaced object is only unlinked, not deleted. The new one takes over its position and,
  // below, its number, so look-ups by that number now reach it.
  SetAt(FindIndex(i), pNew);
  if (pNew->IsKindOf(RUNTIME_CLASS(CBaseObject))) ((CBaseObject*)pNew)->SetNumber(number);
  return TRUE;
}

// Nodes own their children. A CObjectList used on its own has no such destructor, so its elements
// have to be released with RemoveAll(TRUE).
CBaseObject::~CBaseObject() { m_children.RemoveAll(TRUE); }

// ---------------------------------------------------------------------------
// CPageObject

CPageObject::CPageObject(int number, int columns, int rows, CPageObject* pSource) {
  m_number = number;
  m_type = OBJ_PAGE;
  m_columns = (WORD)columns;
  m_rows = (WORD)rows;
  AlbumState& st = GetAlbumState();
  AlbumHooks& hooks = GetAlbumHooks();
  // The template has to fit the grid and the paper direction exactly. A source page only switches
  // the template off here; nothing is copied from it.
  BOOL useTemplate = !pSource && st.autoLayout.mode != 0 && st.autoLayout.columns == columns &&
                     st.autoLayout.rows == rows && st.autoLayout.direction == st.paperDirection &&
                     hooks.loadDefaultTemplate;
  BOOL broken = FALSE;
  for (int i = 0; i < columns * rows; ++i) {
    CCardObject* card = nullptr;
    if (useTemplate && !broken) {
      int tc = 0, tr = 0;
      // Page indexes 0, 2, 4 ... take the even-page template.
      card = hooks.loadDefaultTemplate(number % 2 == 0, &tc, &tr);
      // The hook reports the grid the template was made for. On a mismatch its card is discarded,
      // and the flag stops further template loads for this page, so the remaining cards are blank
      // ones.
      if (card && (tc != columns || tr != rows)) {
        card->Children().RemoveAll(TRUE);
        delete card;
        card = nullptr;
        broken = TRUE;
      }
      if (card) {
        // The loaded card gets its place on this page as its number, and its objects get bounds
        // that match the card's own size.
        card->SetNumber(i);
        card->SetObjectBounds();
      }
    }
    // Also reached when the hook returns no card, so the page ends up with columns x rows cards in
    // every case.
    if (!card) card = new CCardObject(i, columns, rows);
    m_children.Add(card);
  }
  // Reported after the loop so that the message appears once per page, not once per card. Clearing
  // the mode keeps later pages from trying the same template.
  if (broken) {
    AfxMessageBox("自動設定されているレイアウトが壊れています。\n再度、レイアウトを設定し直してください。\n"
                  "レイアウトの自動設定を解除します。",
                  MB_OK | MB_ICONEXCLAMATION);
    st.autoLayout.mode = 0;
    if (hooks.autoLayoutChanged) hooks.autoLayoutChanged();
  }
}

CPageObject* CPageObject::Clone() const {
  CPageObject* p = new CPageObject();
  p->m_number = m_number;
  p->m_type = m_type;
  p->m_columns = m_columns;
  p->m_rows = m_rows;
  p->m_flags = m_flags;  // the page's flags word travels with its copies
  // Cards are added in number order, so the copy's list order follows the numbers even where the
  // original's does not.
  for (CCardObject* c : ByNumber<CCardObject>(m_children)) p->m_children.Add(c->Clone());
  return p;
}

CCardObject* CPageObject::GetCard(int number) const { return (CCardObject*)m_children.FindById(number); }

BOOL CPageObject::WritePageHeader(CFile* pFile) const {
  PAGEHEADER h;
  memcpy(h.tag, "PAGE", 4);
  h.columns = m_columns;
  h.rows = m_rows;
  // Computed from the grid, while Save writes the cards in the list, so both must agree: 2 columns
  // by 3 rows declares 6 cards.
  h.cards = (WORD)(m_columns * m_rows);
  h.flags = m_flags;
  return FileWrite(pFile, h);
}

// The page's cards in the order of their numbers, each looked up once (a
// walk of the list per card would cost the square of the card count).
namespace {
std::vector<CCardObject*> CardsByNumber(const CPageObject& page) {
  std::unordered_map<WORD, CCardObject*> byNumber;
  byNumber.reserve((size_t)page.GetCount());
  // emplace keeps the first card of a number, the same choice FindById makes.
  for (CCardObject* c : InListOrder<CCardObject>(page.Children())) byNumber.emplace(c->GetNumber(), c);
  std::vector<CCardObject*> cards((size_t)page.GetCount(), nullptr);
  for (int i = 0; i < page.GetCount(); ++i) {
    // A number without a card leaves a null entry, which makes Save and Load return FALSE.
    auto it = byNumber.find((WORD)i);
    if (it != byNumber.end()) cards[(size_t)i] = it->second;
  }
  return cards;
}
}  // namespace

BOOL CPageObject::Save(CFile* pFile) {
  if (!WritePageHeader(pFile)) return FALSE;
  for (CCardObject* c : CardsByNumber(*this))
    if (!c || !c->Save(pFile)) return FALSE;
  return TRUE;
}

// Reads no page header: the file must already stand at the first card's record, and the page must
// have been created with the right grid.
BOOL CPageObject::Load(CFile* pFile) {
  for (CCardObject* c : CardsByNumber(*this))
    if (!c || !c->Load(pFile)) return FALSE;
  return TRUE;
}

// ---------------------------------------------------------------------------
// CCardObject

CCardObject::CCardObject(int number, int columns, int rows) {
  m_number = number;
  m_type = OBJ_CARD;
  const AlbumState& st = GetAlbumState();
  // Keeps the divisions below from dividing by zero.
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  // Centimetres become inches, shared out evenly: paper 21 cm wide with 2 columns gives 21 / 2.54
  // / 2, about 4.13 inches per card.
  m_size = CInchSize(st.paperWidthCm / 2.54 / columns, st.paperHeightCm / 2.54 / rows);
}

CCardObject* CCardObject::Clone() const {
  // The 1 x 1 grid is only a placeholder, as the size computed from it is overwritten below.
  CCardObject* c = new CCardObject(m_number, 1, 1);
  c->m_type = m_type;
  c->m_color = m_color;
  c->m_size = m_size;
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children)) c->m_children.Add(o->Clone());
  return c;
}

CComDataObject* CCardObject::GetObject(int number) const { return (CComDataObject*)m_children.FindById(number); }

void CCardObject::AddObject(CComDataObject* pObj) {
  if (!pObj) return;
  // The count is taken before the object is added, so the fourth object gets number 3 and becomes
  // the topmost. The card owns it from here on.
  pObj->SetNumber(GetCount());
  pObj->m_bounds.SetRect(0, 0, m_size.cx, m_size.cy);
  m_children.Add(pObj);
}

void CCardObject::SetObjectBounds() {
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children)) o->m_bounds.SetRect(0, 0, m_size.cx, m_size.cy);
}

int CCardObject::GetSelectedCount() const {
  int n = 0;
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children)) n += o->m_selected ? 1 : 0;
  return n;
}

int CCardObject::GetPhotoCount() const {
  int n = 0;
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children)) n += o->IsPhoto() ? 1 : 0;
  return n;
}

DWORD CCardObject::GetFreeGroupNo() const {
  std::set<DWORD> used;
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children)) used.insert(o->m_group);
  // Group 0 means ungrouped, so the search starts at 1. With groups 0, 1, 2 and 4 in use the
  // result is 3.
  DWORD g = 1;
  while (used.count(g)) ++g;
  return g;
}

int CCardObject::GetFreeLinkNo() const {
  std::set<int> used;
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children)) {
    if (o->GetType() == OBJ_PHOTO) used.insert(((CPictureObject*)o)->m_linkNo);
    if (o->GetType() == OBJ_TEXT) used.insert(((CCaptionObject*)o)->m_linkNo);
  }
  // Link numbers start at 0, and the -1 of unlinked objects never gets in the way. With -1, 0, 1
  // and 3 in use the result is 2.
  int l = 0;
  while (used.count(l)) ++l;
  return l;
}

// A selState or groupNo of -1 switches that filter off. When nothing matches, the result is the
// zero rectangle.
CInchRect CCardObject::GetObjectsRect(int selState, int groupNo) const {
  CInchRect u(0, 0, 0, 0);
  bool any = false;
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children)) {
    if (selState != -1 && o->m_selected != selState) continue;
    if (groupNo != -1 && o->m_group != (DWORD)groupNo) continue;
    CInchRect r = o->GetRect();
    // The first match replaces the start value; merging with the zero rectangle would stretch the
    // result to the card's origin.
    if (!any) {
      u = r;
      any = true;
    } else {
      u.left = std::min(u.left, r.left);
      u.top = std::min(u.top, r.top);
      u.right = std::max(u.right, r.right);
      u.bottom = std::max(u.bottom, r.bottom);
    }
  }
  return u;
}

CComDataObject* CCardObject::FindTopObject(int selState, int type, BOOL bAllKinds) const {
  // Counting down from the highest number meets the topmost object first.
  for (int n = GetCount() - 1; n >= 0; --n) {
    CComDataObject* o = GetObject(n);
    if (!o) continue;
    if (selState != -1 && o->m_selected != selState) continue;
    if (type != -1 && o->GetType() != type) continue;
    if (!bAllKinds && !o->IsPhoto()) continue;
    return o;
  }
  return nullptr;
}

CComDataObject* CCardObject::HitTestAt(CPoint pt, int selState, int mode) const {
  for (int n = GetCount() - 1; n >= 0; --n) {
    CComDataObject* o = GetObject(n);
    if (!o) continue;
    if (selState != -1 && o->m_selected != selState) continue;
    if (o->HitTest(pt, mode)) return o;
  }
  return nullptr;
}

CComDataObject* CCardObject::HitTestObjects(CPoint pt, int selState) const {
  // Mode 1 is tried on all candidates before mode 2, so a mode 1 hit on a lower object beats a
  // mode 2 hit on one above it. Unselected objects are tested with mode 2 only.
  if (selState == -1 || selState == 1) {
    if (CComDataObject* o = HitTestAt(pt, selState, 1)) return o;
  }
  return HitTestAt(pt, selState, 2);
}

CComDataObject* CCardObject::ObjectFromPoint(CPoint pt) const {
  // A selected object wins over an unselected one, even if that one lies on top.
  if (CComDataObject* o = HitTestObjects(pt, 1)) return o;
  return HitTestObjects(pt, 0);
}

void CCardObject::CopySelectedObjects(CObjectList& out, BOOL bToOrigin) const {
  // Whatever the list held is deleted first; afterwards it owns the clones, and the caller has to
  // release them.
  out.RemoveAll(TRUE);
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children))
    if (o->m_selected) out.Add(o->Clone());
  if (bToOrigin && !out.IsEmpty()) {
    // Measured on the originals, which are still selected on this card. A selection starting at
    // (1.5, 2) moves every clone by (-1.5, -2), so the objects keep their distances from each
    // other.
    CInchRect u = GetObjectsRect(1, -1);
    for (CComDataObject* o : InListOrder<CComDataObject>(out)) o->MoveBy(CInchPoint(-u.left, -u.top));
  }
}

BOOL CCardObject::PasteObjects(CObjectList& objects) {
  // New numbers are looked for with the clone already on the card, so that
  // pasted pairs and groups never take a number the card already uses.
  std::map<int, int> links;     // old link number -> new one
  std::map<DWORD, DWORD> groups;  // old group number -> new one
  // Going by number keeps the stacking order among the pasted objects, since AddObject puts each
  // one on top. The sources stay with the caller.
  for (CComDataObject* src : ByNumber<CComDataObject>(objects)) {
    CComDataObject* o = src->Clone();
    AddObject(o);
    CInchRect vis = o->GetRect();
    CInchRect size = vis;
    if (size.Width() > m_size.cx) size.ScaleToFit(m_size.cx, 0);
    if (size.Height() > m_size.cy) size.ScaleToFit(0, m_size.cy);
    if (size.Width() != vis.Width() || size.Height() != vis.Height()) {
      size.Offset(vis.left, vis.top);
      o->SetSize(size, 2 | 8);
    }
    o->m_bounds.SetRect(0, 0, m_size.cx, m_size.cy);
    o->MoveIntoCard();
    int* pLink = nullptr;
    if (o->GetType() == OBJ_PHOTO) pLink = &((CPictureObject*)o)->m_linkNo;
    if (o->GetType() == OBJ_TEXT) pLink = &((CCaptionObject*)o)->m_linkNo;
    if (pLink && *pLink != -1) {
      auto it = links.find(*pLink);
      // The clone's own old number counts as used: on an empty card a photo with link 0 gets 1,
      // and a text pasted after it with link 0 finds 1 in the map, so the pair stays together.
      if (it == links.end()) it = links.emplace(*pLink, GetFreeLinkNo()).first;
      *pLink = it->second;
    }
    if (o->m_group != 0) {
      auto it = groups.find(src->m_group);
      if (it == groups.end()) it = groups.emplace(src->m_group, GetFreeGroupNo()).first;
      o->m_group = it->second;
    }
  }
  return TRUE;
}

CCaptionObject* CCardObject::FindLinkedText(int linkNo) const {
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children))
    if (o->GetType() == OBJ_TEXT && ((CCaptionObject*)o)->m_linkNo == linkNo) return (CCaptionObject*)o;
  return nullptr;
}

// Of several photos sharing a link, those without a key or with a key other than their text's lose
// it. If the text of link 3 has key A, photo A keeps link 3 and photo B gets -1. Without a text,
// photos that have a key keep their link.
void CCardObject::FixDuplicateLinks() {
  std::map<int, int> count;
  std::map<int, CCaptionObject*> firstText;  // what FindLinkedText finds, for every link at once
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children)) {
    if (o->GetType() == OBJ_PHOTO) count[((CPictureObject*)o)->m_linkNo]++;
    if (o->GetType() == OBJ_TEXT) firstText.emplace(((CCaptionObject*)o)->m_linkNo, (CCaptionObject*)o);
  }
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children)) {
    if (o->GetType() != OBJ_PHOTO) continue;
    CPictureObject* p = (CPictureObject*)o;
    if (count[p->m_linkNo] < 2) continue;
    auto found = firstText.find(p->m_linkNo);
    CCaptionObject* t = found == firstText.end() ? nullptr : found->second;
    if (p->m_photoKey.IsEmpty() || (t && t->m_photoKey != p->m_photoKey)) p->m_linkNo = -1;
  }
}

void CCardObject::RelinkPhotoTexts() {
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children)) {
    if (o->GetType() != OBJ_TEXT) continue;
    CCaptionObject* t = (CCaptionObject*)o;
    // Only texts whose key is "0" are treated. Each takes the key of the first photo in list order
    // that has the same link and a key, and its description is emptied because it belonged to the
    // old key.
    if (t->m_photoKey != "0") continue;
    for (CComDataObject* q : InListOrder<CComDataObject>(m_children)) {
      if (!q->IsPhoto()) continue;
      CPictureObject* p = (CPictureObject*)q;
      if (!p->m_photoKey.IsEmpty() && p->m_linkNo == t->m_linkNo) {
        t->m_photoKey = p->m_photoKey;
        t->m_description.Empty();
        break;
      }
    }
  }
}

void CCardObject::LinkTextsToPhoto(CPictureObject* pPhoto) {
  if (!pPhoto) return;
  // The texts paired with the photo take its key and show its values (the
  // photo cursor stands on it while it is put on the card).
  for (CComDataObject* o : InListOrder<CComDataObject>(m_children))
    if (o->GetType() == OBJ_TEXT) ((CCaptionObject*)o)->SetPhotoKey(pPhoto->m_linkNo, pPhoto->m_photoKey);
}

BOOL CCardObject::WriteCardHeader(CFile* pFile, int count) const {
  CARDHEADER h;
  memcpy(h.tag, "CARD", 4);
  h.color = m_color;
  h.count = (DWORD)count;
  return FileWrite(pFile, h);
}

BOOL CCardObject::Save(CFile* pFile) {
  if (!WriteCardHeader(pFile, GetCount())) return FALSE;
  for (int i = 0; i < GetCount(); ++i) {
    // Looked up by number, so the file holds the objects from bottom to top. A gap in the numbers
    // ends the save with FALSE after the header has been written.
    CComDataObject* o = GetObject(i);
    if (!o || !o->Save(pFile)) return FALSE;
  }
  return TRUE;
}

BOOL CCardObject::Load(CFile* pFile) {
  CARDHEADER h;
  if (!FileRead(pFile, h)) return FALSE;
  m_color = h.color;
  // Every object takes at least its 44-byte record: a count that the rest of
  // the file cannot hold is damaged data.
  // Objects are numbered with 16 bits: more cannot be told apart.
  if ((ULONGLONG)h.count * sizeof(OBJECTHEADER) > FileBytesLeft(pFile) || h.count > 0xFFFF) return FALSE;
  // The old objects go only after the count has passed its check. A failure further down leaves
  // the card with the objects read so far.
  m_children.RemoveAll(TRUE);
  for (DWORD i = 0; i < h.count; ++i) {
    OBJECTHEADER oh;
    if (!ReadObjectHeader(pFile, oh)) return FALSE;
    CComDataObject* o = nullptr;
    // Numbers are not read from the record but follow from the order in the file, which restores
    // the stacking order.
    int number = GetCount();
    switch (oh.type) {
      case OBJ_PHOTO: o = new CPictureObject(number); break;
      case OBJ_TEXT: o = new CCaptionObject(number); break;
      case OBJ_LINE: o = new CDrawObject(number); break;
      default: return FALSE;  // its payload's length is unknown: the page is bad
    }
    // The position is checked before use. Until it is added to the card, the new object belongs to
    // this loop and has to be deleted on each failure.
    if (!AlbumLengthsValid({oh.left, oh.top, oh.right, oh.bottom})) {
      delete o;
      return FALSE;
    }
    o->m_pos.SetRect(oh.left, oh.top, oh.right, oh.bottom);
    o->m_group = oh.group;
    o->m_bounds.SetRect(0, 0, m_size.cx, m_size.cy);
    if (!o->LoadPayload(pFile)) {
      delete o;
      return FALSE;
    }
    m_children.Add(o);
  }
  // Has to wait until all objects are loaded, since it compares photos and texts across the whole
  // card.
  FixDuplicateLinks();
  RefreshConstructionTexts();
  return TRUE;
}
