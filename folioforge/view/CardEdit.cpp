#include "CardEdit.h"

#include <algorithm>
#include <set>

#include "AlbumState.h"
#include "MessageDlg.h"
#include "RotatedPicture.h"

const char* const kMsgDeleteLinkedPhoto =
    "写真情報と連携している写真を削除しようとしています。\n写真の内容だけクリアしますか？";
const char* const kMsgDeleteLinkedTexts = "関連する写真情報も削除します。\nよろしいですか？";

namespace {
CCaptionObject* AsText(CComDataObject* o) { return o && o->GetType() == OBJ_TEXT ? (CCaptionObject*)o : nullptr; }
CPictureObject* AsPicture(CComDataObject* o) { return o && o->GetType() == OBJ_PHOTO ? (CPictureObject*)o : nullptr; }

CInchRect Union(const CInchRect& a, const CInchRect& b) {
  return CInchRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom));
}
}  // namespace

std::vector<CComDataObject*> CCardEditor::Objects() const {
  std::vector<CComDataObject*> v;
  CObjectList& list = m_pCard->Children();
  for (POSITION pos = list.GetHeadPosition(); pos;) v.push_back((CComDataObject*)list.GetNext(pos));
  std::stable_sort(v.begin(), v.end(), [](CComDataObject* a, CComDataObject* b) { return a->GetNumber() < b->GetNumber(); });
  return v;
}

std::vector<CComDataObject*> CCardEditor::Selected() const {
  std::vector<CComDataObject*> v;
  for (CComDataObject* o : Objects())
    if (o->m_selected) v.push_back(o);
  return v;
}

void CCardEditor::Renumber() {
  int n = 0;
  for (CComDataObject* o : Objects()) o->SetNumber(n++);
}

void CCardEditor::RemoveObject(CComDataObject* pObj) {
  CObjectList& list = m_pCard->Children();
  POSITION pos = list.Find(pObj);
  if (!pos) return;
  list.RemoveAtPosition(pos, TRUE);
  Renumber();
}

void CCardEditor::UnlinkTexts(int linkNo, BOOL bClearValues) {
  if (linkNo < 0) return;
  for (CComDataObject* o : Objects()) {
    CCaptionObject* t = AsText(o);
    if (!t || t->m_linkNo != linkNo) continue;
    if (bClearValues) {
      // The text stays paired with the emptied frame but shows no photo.
      t->m_photoKey = "0";
      if (t->m_showValue == 1) {
        t->m_text.Empty();
        t->m_description.Empty();
      }
    } else {
      t->m_linkNo = -1;
    }
  }
}

void CCardEditor::PrepareBounds(CComDataObject* o) const {
  o->m_bounds.SetRect(0, 0, m_pCard->GetSize().cx, m_pCard->GetSize().cy);
}

CString GetPatternFileName(int kind, int variant) {
  kind = std::min(std::max(kind, 0), 4);
  variant = std::min(std::max(variant, 0), 15);
  CString name;
  if (kind == 4)
    name.Format("maru_%d.bmp", variant + 1);
  else
    name.Format("arw%d_%d.bmp", kind + 1, variant + 1);
  return name;
}

void SetPatternChoice(CPictureObject* p, int kind, int variant) {
  kind = std::min(std::max(kind, 0), 4);
  variant = std::min(std::max(variant, 0), 15);
  p->m_flags = (p->m_flags & ~0x00FF0000u) | CPictureObject::PATTERN | ((DWORD)(variant + kind * 16) << 16);
}

// ---------------------------------------------------------------- clipboard

BOOL CCardEditor::Copy(CObjectList& list) const {
  if (m_pCard->GetSelectedCount() == 0) return FALSE;
  m_pCard->CopySelectedObjects(list, TRUE);
  return TRUE;
}

BOOL CCardEditor::Cut(CObjectList& list, BOOL bUndo) {
  if (m_pCard->GetSelectedCount() == 0) return FALSE;
  if (bUndo) TakeUndo();
  m_pCard->CopySelectedObjects(list, TRUE);
  std::vector<CComDataObject*> all = Objects();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    CComDataObject* o = *it;
    if (!o->m_selected) continue;
    CPictureObject* p = AsPicture(o);
    if (p && !p->IsPattern() && p->m_linkNo >= 0) UnlinkTexts(p->m_linkNo, FALSE);
    m_pCard->Children().RemoveAtPosition(m_pCard->Children().Find(o), TRUE);
  }
  Renumber();
  return TRUE;
}

BOOL CCardEditor::Paste(CObjectList& list) {
  if (list.IsEmpty()) return FALSE;
  TakeUndo();
  DeselectAll();
  m_pCard->PasteObjects(list);
  return TRUE;
}

// ------------------------------------------------------------------ delete

DeleteMode CCardEditor::ChooseDeleteMode() {
  static const char* const first[] = {"写真クリア(&C)", "写真削除(&D)", "キャンセル"};
  int r = ComMessageBox(kMsgDeleteLinkedPhoto, MB_YESNOCANCEL | MB_ICONQUESTION, first);
  if (r == IDYES) return DELETE_CLEAR_PHOTO;
  if (r != IDNO) return DELETE_CANCEL;
  static const char* const second[] = {"はい(&Y)", "キャンセル"};
  r = ComMessageBox(kMsgDeleteLinkedTexts, MB_OKCANCEL | MB_ICONQUESTION, second);
  return r == IDOK ? DELETE_WITH_TEXTS : DELETE_CANCEL;
}

BOOL CCardEditor::Delete() {
  if (m_pCard->GetSelectedCount() == 0) return FALSE;
  std::set<int> links;
  for (CComDataObject* o : Objects()) {
    CPictureObject* p = AsPicture(o);
    if (p && p->m_selected && p->m_linkNo >= 0) links.insert(p->m_linkNo);
  }
  bool linkedTexts = false;
  for (CComDataObject* o : Objects()) {
    CCaptionObject* t = AsText(o);
    if (t && !t->m_selected && links.count(t->m_linkNo)) linkedTexts = true;
  }
  DeleteMode mode = linkedTexts ? ChooseDeleteMode() : DELETE_PLAIN;
  if (mode == DELETE_CANCEL) return FALSE;
  TakeUndo();
  std::vector<CComDataObject*> all = Objects();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    CComDataObject* o = *it;
    CPictureObject* p = AsPicture(o);
    CCaptionObject* t = AsText(o);
    if (o->m_selected) {
      if (mode == DELETE_CLEAR_PHOTO && p && !p->IsPattern()) {
        UnlinkTexts(p->m_linkNo, TRUE);
        int number = p->GetNumber(), link = p->m_linkNo;
        p->FreeImage();
        p->Initialize(number, FALSE);
        p->m_linkNo = link;
        p->m_description.Empty();
        continue;
      }
      m_pCard->Children().RemoveAtPosition(m_pCard->Children().Find(o), TRUE);
    } else if (mode == DELETE_WITH_TEXTS && t && t->IsBound() && links.count(t->m_linkNo)) {
      m_pCard->Children().RemoveAtPosition(m_pCard->Children().Find(o), TRUE);
    }
  }
  Renumber();
  return TRUE;
}

BOOL CCardEditor::ClearPhotos() {
  if (m_pCard->GetSelectedCount() == 0) return FALSE;
  TakeUndo();
  std::vector<CComDataObject*> all = Objects();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    CPictureObject* p = AsPicture(*it);
    if (!p || !p->m_selected || p->IsPattern()) continue;
    UnlinkTexts(p->m_linkNo, TRUE);
    int number = p->GetNumber(), link = p->m_linkNo;
    p->FreeImage();
    p->Initialize(number, FALSE);
    p->m_linkNo = link;
    p->m_description.Empty();
  }
  return TRUE;
}

// ---------------------------------------------------------- stacking order

BOOL CCardEditor::BringToFront() {
  std::vector<CComDataObject*> all = Objects();
  if (all.empty()) return FALSE;
  TakeUndo();
  int n = (int)all.size();
  int next = n - 1;
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->m_selected) (*it)->SetNumber(next--);
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (!(*it)->m_selected) (*it)->SetNumber(next--);
  return TRUE;
}

BOOL CCardEditor::SendToBack() {
  std::vector<CComDataObject*> all = Objects();
  if (all.empty()) return FALSE;
  TakeUndo();
  int next = 0;
  for (CComDataObject* o : all)
    if (o->m_selected) o->SetNumber(next++);
  for (CComDataObject* o : all)
    if (!o->m_selected) o->SetNumber(next++);
  return TRUE;
}

// --------------------------------------------------------------- selection

void CCardEditor::SelectAll() {
  for (CComDataObject* o : Objects()) o->m_selected = 1;
}

void CCardEditor::InvertSelection() {
  for (CComDataObject* o : Objects()) o->m_selected = o->m_selected ? 0 : 1;
}

void CCardEditor::DeselectAll() {
  for (CComDataObject* o : Objects()) o->m_selected = 0;
}

void CCardEditor::UpdateSelection(CComDataObject* pObj, int state) {
  if (!pObj) return;
  pObj->m_selected = (WORD)state;
  if (pObj->m_group == 0) return;
  for (CComDataObject* o : Objects())
    if (o->m_group == pObj->m_group) o->m_selected = (WORD)state;
}

void CCardEditor::SelectRelatedTexts(CComDataObject* pActive) {
  CPictureObject* p = AsPicture(pActive);
  if (!p) return;
  WORD before = p->m_selected;
  DeselectAll();
  p->m_selected = 1;
  if (p->m_linkNo != -1)
    for (CComDataObject* o : Objects()) {
      CCaptionObject* t = AsText(o);
      if (t && t->m_linkNo == p->m_linkNo) t->m_selected = p->m_selected;
    }
  p->m_selected = before;
}

CComDataObject* CCardEditor::SelectNext(CComDataObject* pActive, BOOL bAdd) {
  std::vector<CComDataObject*> all = Objects();
  if (all.empty()) return nullptr;
  CComDataObject* found = nullptr;
  if (m_pCard->GetSelectedCount() > 0) {
    CComDataObject* start = pActive ? pActive : m_pCard->FindTopObject(1, -1, TRUE);
    if (!start) start = all.back();
    int n = (int)all.size();
    int i = start->GetNumber();
    for (int step = 1; step < n; ++step) {
      i = (i + n - 1) % n;
      CComDataObject* o = all[i];
      if (o == start) break;
      if (start->m_group != 0 && o->m_group == start->m_group) continue;
      found = o;
      break;
    }
    if (!found) found = start;
  } else {
    found = all.back();
  }
  if (!bAdd) DeselectAll();
  UpdateSelection(found, 1);
  return found;
}

// -------------------------------------------------------- colour and frame

BOOL CCardEditor::SetFrameShape(int shape, int border) {
  if (!m_pCard->FindTopObject(1, OBJ_PHOTO, FALSE)) return FALSE;
  TakeUndo();
  for (CComDataObject* o : Selected()) {
    CPictureObject* p = AsPicture(o);
    if (!p || p->IsPattern()) continue;
    p->m_flags = (p->m_flags & ~0xFFu) | (DWORD)((shape & 0xF) | ((border & 0xF) << 4));
    if (shape != 3) continue;
    // A perfect circle: the longer side keeps as much as the shorter one.
    double w = p->m_pos.Width(), h = p->m_pos.Height();
    if (w <= 0 || h <= 0) continue;
    if (h >= w) {
      double v = 100.0 - p->m_trim.top - p->m_trim.bottom;
      double cut = (v - v * (w / h)) / 2;
      p->m_trim.top += cut;
      p->m_trim.bottom += cut;
    } else {
      double v = 100.0 - p->m_trim.left - p->m_trim.right;
      double cut = (v - v * (h / w)) / 2;
      p->m_trim.left += cut;
      p->m_trim.right += cut;
    }
    p->FreeImage();  // reloaded at the current zoom when drawn
  }
  return TRUE;
}

BOOL CCardEditor::SetColor(COLORREF color, CAPTIONFORMAT* pCurrentFormat) {
  if (m_pCard->GetSelectedCount() == 0) return FALSE;
  TakeUndo();
  for (CComDataObject* o : Selected()) {
    o->SetColor(color);
    if (AsText(o) && pCurrentFormat) pCurrentFormat->textColor = color;
  }
  return TRUE;
}

BOOL CCardEditor::Group(BOOL bUndo) {
  if (m_pCard->GetSelectedCount() == 0) return FALSE;
  if (bUndo) TakeUndo();
  DWORD g = m_pCard->GetFreeGroupNo();
  for (CComDataObject* o : Selected()) o->m_group = g;
  return TRUE;
}

BOOL CCardEditor::Ungroup() {
  if (m_pCard->GetSelectedCount() == 0) return FALSE;
  TakeUndo();
  for (CComDataObject* o : Selected()) o->m_group = 0;
  DeselectAll();
  return TRUE;
}

// ------------------------------------------------------------------- texts

double CCardEditor::GapMargin(int gap) { return gap == 1 ? 0.1 : gap == 2 ? 0.2 : 0.0; }

void CCardEditor::MeasureText(CTextMetrics& m, const CCaptionObject* pText, double* pWidth, double* pHeight) {
  CTextLayout layout;
  layout.CalcTextSize(m, pText->m_text, pWidth, pHeight, pText->m_format);
  double margin = GapMargin(pText->m_gap);
  *pWidth += margin;
  *pHeight += margin;
}

void CCardEditor::PlaceNewText(CTextMetrics& m, CCaptionObject* pText, CInchPoint pt) {
  double w = 0, h = 0;
  MeasureText(m, pText, &w, &h);
  pText->m_selected = 1;
  pText->m_pos.SetRect(pt.x, pt.y, pt.x + w, pt.y + h);
  PrepareBounds(pText);
  pText->MoveIntoCard();
  pText->ClipToCard(10);
  m_pCard->AddObject(pText);
}

// ------------------------------------------------------------- arrangement

DWORD CCardEditor::HighestGroup() const {
  DWORD g = 0;
  for (CComDataObject* o : Objects()) g = std::max(g, o->m_group);
  return g;
}

int CCardEditor::GetSelectionUnits() const {
  std::set<DWORD> groups;
  int units = 0;
  for (CComDataObject* o : Selected()) {
    if (o->m_group == 0)
      ++units;
    else if (groups.insert(o->m_group).second)
      ++units;
  }
  return units;
}

CComDataObject* CCardEditor::ExtremeOfGroup(DWORD g, int edge, BOOL bSelectedOnly) const {
  CComDataObject* best = nullptr;
  CObjectList& list = m_pCard->Children();
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    CComDataObject* o = (CComDataObject*)list.GetNext(pos);
    if (o->m_group != g || (bSelectedOnly && !o->m_selected)) continue;
    if (!best) {
      best = o;
      continue;
    }
    CInchRect r = o->GetRect(), b = best->GetRect();
    if ((edge == 1 && r.left < b.left) || (edge == 2 && r.right > b.right) || (edge == 4 && r.top < b.top) ||
        (edge == 8 && r.bottom > b.bottom))
      best = o;
  }
  return best;
}

BOOL CCardEditor::RunReferenceCommand(int code, CComDataObject* pRef) {
  if (!pRef) return FALSE;
  switch (code) {
    case REF_ALIGN_LEFT: return AlignTo(pRef, 1);
    case REF_ALIGN_RIGHT: return AlignTo(pRef, 2);
    case REF_ALIGN_TOP: return AlignTo(pRef, 4);
    case REF_ALIGN_BOTTOM: return AlignTo(pRef, 8);
    case REF_SAME_WIDTH:
    case REF_SAME_HEIGHT:
    case REF_SAME_SIZE: return SameSize(pRef, code);
    case REF_FONT_SIZE: return CopyFontSize(pRef);
  }
  return FALSE;
}

BOOL CCardEditor::AlignTo(CComDataObject* pRef, int edge) {
  if (pRef->m_group != 0) pRef = ExtremeOfGroup(pRef->m_group, edge, FALSE);
  CInchRect rr = pRef->GetRect();
  CInchPoint pt = (edge & (1 | 4)) ? CInchPoint(rr.left, rr.top) : CInchPoint(rr.right, rr.bottom);
  TakeUndo();
  const double cw = m_pCard->GetSize().cx, ch = m_pCard->GetSize().cy;
  for (CComDataObject* o : Selected()) {
    if (o->m_group != 0) continue;
    o->MoveTo(edge, pt);
    PrepareBounds(o);
    o->MoveIntoCard();
  }
  for (DWORD g = 1, last = HighestGroup(); g <= last; ++g) {
    CComDataObject* anchor = ExtremeOfGroup(g, edge, TRUE);
    if (!anchor) continue;
    CObjectList members;
    for (CComDataObject* o : Selected())
      if (o->m_group == g) {
        PrepareBounds(o);
        members.AddTail(o);
      }
    anchor->SetGroupMoveBounds(members, cw, ch, TRUE);
    members.RemoveAll(FALSE);
    CInchRect before = anchor->GetRect();
    anchor->MoveTo(edge, pt);
    anchor->MoveIntoCard();
    CInchRect after = anchor->GetRect();
    CInchPoint d(after.left - before.left, after.top - before.top);
    for (CComDataObject* o : Selected()) {
      if (o->m_group != g || o == anchor) continue;
      o->MoveBy(d);
      o->MoveIntoCard();
    }
  }
  return TRUE;
}

BOOL CCardEditor::SameSize(CComDataObject* pRef, int code) {
  TakeUndo();
  const double cw = m_pCard->GetSize().cx, ch = m_pCard->GetSize().cy;
  CInchRect rr = pRef->GetRect();
  for (CComDataObject* o : Selected()) {
    if (o == pRef) continue;
    double tw = (code & 1) ? rr.Width() : 0, th = (code & 2) ? rr.Height() : 0;
    CInchRect r = o->GetRect();
    double w, h;
    if (o->IsPhoto()) {
      CInchRect s(0, 0, r.Width(), r.Height());
      s.ScaleToFit(tw, th);
      w = s.Width();
      h = s.Height();
    } else {
      w = tw != 0 ? tw : r.Width();
      h = th != 0 ? th : r.Height();
    }
    if (w > cw && w > 0) {
      h = h * cw / w;
      w = cw;
    }
    if (h > ch && h > 0) {
      w = w * ch / h;
      h = ch;
    }
    o->SetSize(CInchRect(0, 0, w, h), 10);
    PrepareBounds(o);
    o->MoveIntoCard();
  }
  return TRUE;
}

BOOL CCardEditor::CopyFontSize(CComDataObject* pRef) {
  CCaptionObject* ref = AsText(pRef);
  if (!ref) return FALSE;
  TakeUndo();
  for (CComDataObject* o : Selected())
    if (CCaptionObject* t = AsText(o)) t->m_format.size = ref->m_format.size;
  return TRUE;
}

BOOL CCardEditor::SpaceEvenly(int direction) {
  if (m_pCard->GetCount() == 0) return FALSE;
  struct Item {
    CComDataObject* obj;
    DWORD group;
  };
  std::vector<Item> items;
  double totalW = 0, totalH = 0;
  for (CComDataObject* o : Selected()) {
    if (o->m_group != 0) continue;
    items.push_back({o, 0});
    totalW += o->GetRect().Width();
    totalH += o->GetRect().Height();
  }
  const int edge = direction == 4 ? 4 : 1;
  for (DWORD g = 1, last = HighestGroup(); g <= last; ++g) {
    CComDataObject* anchor = ExtremeOfGroup(g, edge, TRUE);
    if (!anchor) continue;
    items.push_back({anchor, g});
    CInchRect u = m_pCard->GetObjectsRect(1, (int)g);
    totalW += u.Width();
    totalH += u.Height();
  }
  if (items.size() < 2) return FALSE;
  TakeUndo();
  CInchRect all = m_pCard->GetObjectsRect(1, -1);
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    return edge == 1 ? a.obj->GetRect().left < b.obj->GetRect().left : a.obj->GetRect().top < b.obj->GetRect().top;
  });
  const double gap = edge == 1 ? (all.Width() - totalW) / (items.size() - 1) : (all.Height() - totalH) / (items.size() - 1);
  CInchPoint cursor(items[0].obj->GetRect().left, items[0].obj->GetRect().top);
  for (const Item& it : items) {
    CInchRect before = it.obj->GetRect();
    it.obj->MoveTo(edge, cursor);
    PrepareBounds(it.obj);
    it.obj->MoveIntoCard();
    CInchRect advance = it.obj->GetRect();
    if (it.group != 0) {
      CInchRect after = it.obj->GetRect();
      CInchPoint d(after.left - before.left, after.top - before.top);
      for (CComDataObject* o : Selected()) {
        if (o->m_group != it.group || o == it.obj) continue;
        o->MoveBy(d);
        PrepareBounds(o);
        o->MoveIntoCard();
      }
      advance = m_pCard->GetObjectsRect(1, (int)it.group);
    }
    if (edge == 1)
      cursor.x += advance.Width() + gap;
    else
      cursor.y += advance.Height() + gap;
  }
  return TRUE;
}

BOOL CCardEditor::Centre(int how) {
  if (m_pCard->GetSelectedCount() == 0) return FALSE;
  TakeUndo();
  CInchRect u = m_pCard->GetObjectsRect(1, -1);
  const double cw = m_pCard->GetSize().cx, ch = m_pCard->GetSize().cy;
  double dx = (how & 1) ? cw / 2 - u.Width() / 2 - u.left : 0;
  double dy = (how & 2) ? ch / 2 - u.Height() / 2 - u.top : 0;
  for (CComDataObject* o : Selected()) o->MoveBy(CInchPoint(dx, dy));
  return TRUE;
}

BOOL CCardEditor::FitTextFrames(CTextMetrics& m, int direction, int handle) {
  TakeUndo();
  for (CComDataObject* o : Selected()) {
    CCaptionObject* t = AsText(o);
    if (!t || t->m_text.IsEmpty()) continue;
    double w = 0, h = 0;
    MeasureText(m, t, &w, &h);
    CInchRect r = t->GetRect();
    double nw = (direction & 1) ? w : r.Width(), nh = (direction & 2) ? h : r.Height();
    t->SetSize(CInchRect(0, 0, nw, nh), handle);
    PrepareBounds(t);
    t->MoveIntoCard();
    t->ClipToCard(handle);
  }
  return TRUE;
}

BOOL CCardEditor::FitFontSizes(CTextMetrics& m) {
  TakeUndo();
  CTextLayout layout;
  for (CComDataObject* o : Selected()) {
    CCaptionObject* t = AsText(o);
    if (!t || t->m_text.IsEmpty()) continue;
    CString text = IsBlankString(t->m_text) ? t->m_itemName : t->m_text;
    double margin = GapMargin(t->m_gap);
    double w = t->m_pos.Width() - margin, h = t->m_pos.Height() - margin;
    layout.FitFontSize(m, text, &w, &h, t->m_format);
  }
  return TRUE;
}

BOOL CCardEditor::SetServiceSize(const std::function<BOOL(CPictureObject*)>& loadable) {
  BOOL changed = FALSE;
  const double cw = m_pCard->GetSize().cx, ch = m_pCard->GetSize().cy;
  for (CComDataObject* o : Selected()) {
    CPictureObject* p = AsPicture(o);
    if (!p || !(p->GetImage() || (loadable && loadable(p)))) continue;
    if (!changed) TakeUndo();
    changed = TRUE;
    CInchRect v = p->GetRect();
    CInchRect r;
    r.SetDefaultPhotoRect(v.Width(), v.Height());
    if (r.Width() > cw) r.ScaleToFit(cw, 0);
    if (r.Height() > ch) r.ScaleToFit(0, ch);
    p->SetSize(r, 10);
    PrepareBounds(p);
    p->MoveIntoCard();
  }
  return changed;
}

// ---------------------------------------------------------------- rotation

BOOL CCardEditor::RotatePhoto(CPictureObject* p, int angle) {
  if (isTiffG4 && isTiffG4(p->m_path)) {
    AfxMessageBox("TIFF(G4)画像の回転処理はできません。", MB_OK);
    return FALSE;
  }
  CInchRect vis = p->GetRect();
  const double cx = (vis.left + vis.right) / 2, cy = (vis.top + vis.bottom) / 2;
  if (angle == 900 || angle == -900) {
    if (angle < 0)
      p->m_trim.RotateLeft();
    else
      p->m_trim.RotateRight();
    // The whole picture turns: its sides exchange, so that the visible part
    // keeps its size whatever the crop.
    double w = p->m_pos.Width(), h = p->m_pos.Height();
    p->m_pos.SetRect(p->m_pos.left, p->m_pos.top, p->m_pos.left + h, p->m_pos.top + w);
    CInchRect now = p->GetRect();
    p->MoveTo(1 | 4, CInchPoint(cx - now.Width() / 2, cy - now.Height() / 2));
    p->m_rotation = (p->m_rotation + angle + 3600) % 3600;
  } else {
    const double dpi = GetAlbumState().displayDpi;
    RECT px = p->m_pos.ToPixels(dpi);
    CSize fit = FitRotatedSize(px.right - px.left, px.bottom - px.top, p->m_rotation, p->m_imageWidth,
                               p->m_imageHeight);
    p->m_rotation = ((p->m_rotation + angle) % 3600 + 3600) % 3600;
    CRect b = GetRotatedBounds(fit.cx, fit.cy, p->m_rotation);
    double w = b.Width() / dpi, h = b.Height() / dpi;
    if (w > 0 && h > 0) p->m_pos.SetRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
  }
  PrepareBounds(p);
  p->MoveIntoCard();
  p->ClipToCard(10);
  return TRUE;
}

BOOL CCardEditor::RotateSelectedPhotos(int angle) {
  if (m_pCard->GetCount() == 0 || !m_pCard->FindTopObject(1, OBJ_PHOTO, FALSE)) return FALSE;
  TakeUndo();
  for (CComDataObject* o : Selected())
    if (o->IsPhoto()) RotatePhoto((CPictureObject*)o, angle);
  return TRUE;
}

void CCardEditor::NudgeStep(UINT vk, double* pDx, double* pDy) {
  const AlbumState& st = GetAlbumState();
  double sx = st.gridOn ? st.gridXmm / 25.4 : 0.05, sy = st.gridOn ? st.gridYmm / 25.4 : 0.05;
  *pDx = vk == VK_LEFT ? -sx : vk == VK_RIGHT ? sx : 0;
  *pDy = vk == VK_UP ? -sy : vk == VK_DOWN ? sy : 0;
}

BOOL CCardEditor::Nudge(UINT vk) {
  if (m_pCard->GetSelectedCount() == 0) return FALSE;
  double dx = 0, dy = 0;
  NudgeStep(vk, &dx, &dy);
  if (dx == 0 && dy == 0) return FALSE;
  TakeUndo();
  // A moved selection stays inside the card as a whole.
  CObjectList selection;
  for (CComDataObject* o : Selected()) selection.AddTail(o);
  for (CComDataObject* o : Selected())
    o->SetGroupMoveBounds(selection, m_pCard->GetSize().cx, m_pCard->GetSize().cy, TRUE);
  selection.RemoveAll(FALSE);
  for (CComDataObject* o : Selected()) {
    o->MoveBy(CInchPoint(dx, dy));
    o->AdjustPosition();
  }
  return TRUE;
}
