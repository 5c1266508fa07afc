// The object commands of the current card: clipboard, deletion, order,
// selection, grouping, frame shape and colour, and the arrangement of the
// selection, run by the card editor on the current card window's card.
#include <afxdlgs.h>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "CardEdit.h"
#include "CardWnd.h"
#include "DrawBar.h"
#include "DrawTextLayout.h"
#include "PathFunc.h"
#include "PhotoLoader.h"
#include "TextPropSheet.h"
#include "ViewDialogs.h"
#include "imgcodec.h"

namespace {
struct ObjectCommand {
  UINT id;
  // What the command needs: 0 a current card, 1 a selection (one selection
  // unit at least), 2 more than one selected object, 4 a selected text, 5
  // three selection units.
  int kind;
};
const ObjectCommand kObjectCommands[] = {
    {IDV_OBJ_CUT, 1},        {IDV_OBJ_COPY, 1},       {IDV_OBJ_PASTE, 0},      {IDV_OBJ_SELECT_ALL, 0},
    {IDV_OBJ_INVERT, 0},     {IDV_OBJ_FRONT, 1},      {IDV_OBJ_BACK, 1},       {IDV_OBJ_RELATED, 1},
    {IDV_OBJ_FRAME, 1},      {IDV_OBJ_DELETE, 1},     {IDV_OBJ_CLEAR_PHOTOS, 1}, {IDV_OBJ_GROUP, 2},
    {IDV_OBJ_UNGROUP, 1},    {IDV_OBJ_NEXT, 0},       {IDV_ALIGN_LEFT, 1},     {IDV_ALIGN_RIGHT, 1},
    {IDV_ALIGN_TOP, 1},      {IDV_ALIGN_BOTTOM, 1},   {IDV_SAME_WIDTH, 1},     {IDV_SAME_HEIGHT, 1},
    {IDV_SAME_SIZE, 1},      {IDV_SAME_FONT, 4},      {IDV_SPACE_H, 5},        {IDV_SPACE_V, 5},
    {IDV_CENTRE_H, 1},       {IDV_CENTRE_V, 1},       {IDV_CENTRE, 1},         {IDV_FIT_WIDTH, 4},
    {IDV_FIT_HEIGHT, 4},     {IDV_FIT_BOTH, 4},       {IDV_FIT_FONT, 4},       {IDV_OBJ_PATTERN, 0},
    {IDV_ROTATE_RIGHT, 1},   {IDV_ROTATE_LEFT, 1},    {IDV_SERVICE_SIZE, 1},
    {IDV_OBJ_NEW_TEXT, 0},   {IDV_OBJ_EDIT_TEXT, 3},
    {IDV_ROTATE_MINUS1, 1},  {IDV_ROTATE_MINUS10, 1}, {IDV_ROTATE_MINUS900, 1}, {IDV_ROTATE_PLUS1, 1},
    {IDV_ROTATE_PLUS10, 1},  {IDV_ROTATE_PLUS900, 1}, {IDV_NUDGE_UP, 1},       {IDV_NUDGE_DOWN, 1},
    {IDV_NUDGE_LEFT, 1},     {IDV_NUDGE_RIGHT, 1},
};

// Tenths of a degree of the turning commands.
int RotationOf(UINT id) {
  switch (id) {
    case IDV_ROTATE_RIGHT:
    case IDV_ROTATE_PLUS900: return 900;
    case IDV_ROTATE_LEFT:
    case IDV_ROTATE_MINUS900: return -900;
    case IDV_ROTATE_PLUS10: return 10;
    case IDV_ROTATE_MINUS10: return -10;
    case IDV_ROTATE_PLUS1: return 1;
    case IDV_ROTATE_MINUS1: return -1;
  }
  return 0;
}

int ReferenceCodeOf(UINT id) {
  switch (id) {
    case IDV_ALIGN_LEFT: return REF_ALIGN_LEFT;
    case IDV_ALIGN_RIGHT: return REF_ALIGN_RIGHT;
    case IDV_ALIGN_TOP: return REF_ALIGN_TOP;
    case IDV_ALIGN_BOTTOM: return REF_ALIGN_BOTTOM;
    case IDV_SAME_WIDTH: return REF_SAME_WIDTH;
    case IDV_SAME_HEIGHT: return REF_SAME_HEIGHT;
    case IDV_SAME_SIZE: return REF_SAME_SIZE;
    case IDV_SAME_FONT: return REF_FONT_SIZE;
  }
  return 0;
}
// The card window's active object while it is still on its card.
CComDataObject* ActiveObject(CCardWnd* w) {
  for (int i = 0; w->m_pActive && i < w->m_pCard->GetCount(); ++i)
    if (w->m_pCard->GetObject(i) == w->m_pActive) return w->m_pActive;
  return nullptr;
}

// The object whose properties the command shows: the one the context menu
// was opened on, else the text selected last.
CComDataObject* PropertiesObject(CCardWnd* w) {
  if (CComDataObject* a = ActiveObject(w)) return a;
  return CQVView::ActiveText(w->m_pCard);
}
}  // namespace

BOOL CQVView::IsObjectCommand(UINT id) {
  if (id == IDV_OBJ_SELECT_ACTIVE || id == IDV_OBJ_DESELECT_ACTIVE) return TRUE;
  for (const ObjectCommand& c : kObjectCommands)
    if (c.id == id) return TRUE;
  return FALSE;
}

BOOL CQVView::IsObjectCommandEnabled(UINT id) {
  CCardWnd* w = GetCardWnd(m_card);
  if (!w || !w->m_pCard || GetAlbumState().editLocked) return FALSE;
  CCardEditor ed(w->m_pCard, nullptr);
  if (id == IDV_OBJ_SELECT_ACTIVE || id == IDV_OBJ_DESELECT_ACTIVE) {
    // The active object, in the other selection state.
    CComDataObject* a = ActiveObject(w);
    return a && (a->m_selected != 0) == (id == IDV_OBJ_DESELECT_ACTIVE);
  }
  CCardObject* card = w->m_pCard;
  switch (id) {
    case IDV_OBJ_FRONT:
    case IDV_OBJ_BACK: {
      // Some of the objects, not all of them: the order has room to change.
      const int n = card->GetSelectedCount();
      return n > 0 && n < card->GetCount();
    }
    case IDV_OBJ_FRAME:
    case IDV_ROTATE_RIGHT:
    case IDV_ROTATE_LEFT:
    case IDV_ROTATE_PLUS900:
    case IDV_ROTATE_MINUS900: return CountSelectedObjectsOfType(OBJ_PHOTO, FALSE) > 0;
    case IDV_SERVICE_SIZE: return CountSelectedObjectsOfType(OBJ_PHOTO, TRUE) > 0;
    case IDV_OBJ_CLEAR_PHOTOS: return CountSelectedPhotos(FALSE) == 1;
    case IDV_OBJ_RELATED: {
      CComDataObject* a = ActiveObject(w);
      return a && a->m_selected && a->IsPhoto();
    }
    case IDV_OBJ_UNGROUP:
      for (int i = 0; i < card->GetCount(); ++i) {
        CComDataObject* o = card->GetObject(i);
        if (o && o->m_selected && o->m_group != 0) return TRUE;
      }
      return FALSE;
  }
  for (const ObjectCommand& c : kObjectCommands) {
    if (c.id != id) continue;
    if (id == IDV_OBJ_PASTE) return m_objectClip.GetCount() > 0 || CanPasteClipboardPhotos();
    if (id == IDV_OBJ_SELECT_ALL || id == IDV_OBJ_INVERT || id == IDV_OBJ_NEXT) return w->m_pCard->GetCount() > 0;
    if (c.kind == 1) return w->m_pCard->GetSelectedCount() > 0;
    if (c.kind == 2) return w->m_pCard->GetSelectedCount() > 1;
    if (c.kind == 5) return ed.GetSelectionUnits() >= 3;
    if (c.kind == 4) {
      for (int i = 0; i < w->m_pCard->GetCount(); ++i) {
        CComDataObject* o = w->m_pCard->GetObject(i);
        if (o && o->m_selected && o->GetType() == OBJ_TEXT) return TRUE;
      }
      return FALSE;
    }
    if (c.kind == 3) {
      // The object the context menu was opened on: not a ruled line, and a
      // photo only with the key of its record or drawing.
      CComDataObject* o = PropertiesObject(w);
      if (!o) return TRUE;
      if (o->GetType() == OBJ_LINE) return FALSE;
      if (!o->IsPhoto()) return TRUE;
      const CPictureObject* p = (const CPictureObject*)o;
      return p->m_photoKey != "0" && (!p->m_photoKey.IsEmpty() || !p->m_drawingKey.IsEmpty());
    }
    return TRUE;
  }
  return FALSE;
}

BOOL CQVView::RunObjectCommand(UINT id) {
  CCardWnd* w = GetCardWnd(m_card);
  if (!w || !w->m_pCard) return FALSE;
  if (id >= IDV_NUDGE_UP && id <= IDV_NUDGE_RIGHT) {
    // A run of nudges is one step to undo.
    CQVDoc* doc = GetDocument();
    CCardEditor nudge(w->m_pCard, [doc] { doc->SaveUndo(TRUE, FALSE); });
    static const UINT keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
    // The page's thumbnail follows unless its updates are being reduced.
    if (nudge.Nudge(keys[id - IDV_NUDGE_UP])) w->Redraw(!m_thumbMode);
    return TRUE;
  }
  CCardEditor ed(w->m_pCard, [w] { w->SaveUndo(); });
  CDCTextMetrics metrics;
  BOOL changed = FALSE;
  if (int code = ReferenceCodeOf(id)) {
    // The next object clicked in the card is the reference.
    w->BeginReference(code);
    return TRUE;
  }
  switch (id) {
    case IDV_OBJ_CUT:
      m_photoBlockAtObjectCopy = ClipboardPhotoBlock();
      changed = ed.Cut(m_objectClip);
      break;
    case IDV_OBJ_COPY:
      m_photoBlockAtObjectCopy = ClipboardPhotoBlock();
      ed.Copy(m_objectClip);
      return TRUE;
    case IDV_OBJ_PASTE:
      // Photos copied in the photo management program after the objects.
      if (PasteClipboardPhotos()) return TRUE;
      changed = ed.Paste(m_objectClip);
      break;
    case IDV_OBJ_SELECT_ALL: ed.SelectAll(); w->DeselectAll(TRUE); return TRUE;
    case IDV_OBJ_INVERT: ed.InvertSelection(); w->DeselectAll(TRUE); return TRUE;
    case IDV_OBJ_FRONT: changed = ed.BringToFront(); break;
    case IDV_OBJ_BACK: changed = ed.SendToBack(); break;
    case IDV_OBJ_RELATED: ed.SelectRelatedTexts(w->m_pActive); w->DeselectAll(TRUE); return TRUE;
    case IDV_OBJ_DELETE: changed = ed.Delete(); break;
    case IDV_OBJ_CLEAR_PHOTOS: changed = ed.ClearPhotos(); break;
    case IDV_OBJ_GROUP: changed = ed.Group(); break;
    case IDV_OBJ_UNGROUP: changed = ed.Ungroup(); break;
    case IDV_OBJ_SELECT_ACTIVE:
    case IDV_OBJ_DESELECT_ACTIVE:
      // The active object with its group.
      if (CComDataObject* a = ActiveObject(w)) {
        const int state = id == IDV_OBJ_SELECT_ACTIVE ? 1 : 0;
        if ((a->m_selected != 0) != (state != 0)) {
          ed.UpdateSelection(a, state);
          w->DeselectAll(TRUE);
        }
      }
      return TRUE;
    case IDV_OBJ_NEXT:
      // Ctrl adds the object found to the selection.
      w->m_pActive = ed.SelectNext(w->m_pActive, GetKeyState(VK_CONTROL) < 0);
      w->DeselectAll(TRUE);
      return TRUE;
    case IDV_OBJ_FRAME: {
      // The topmost selected photo gives the starting shape and border.
      CComDataObject* top = w->m_pCard->FindTopObject(1, OBJ_PHOTO, FALSE);
      if (!top) return TRUE;
      const DWORD f = ((CPictureObject*)top)->m_flags;
      CFrameShapeDlg dlg(this, (int)(f & 0x0F), (int)((f >> 4) & 0x0F));
      if (dlg.DoModal() != IDOK) return TRUE;
      changed = ed.SetFrameShape(dlg.GetShape(), dlg.GetBorder());
      break;
    }
    case IDV_SPACE_H: changed = ed.SpaceEvenly(1); break;
    case IDV_SPACE_V: changed = ed.SpaceEvenly(4); break;
    case IDV_CENTRE_H: changed = ed.Centre(1); break;
    case IDV_CENTRE_V: changed = ed.Centre(2); break;
    case IDV_CENTRE: changed = ed.Centre(3); break;
    case IDV_FIT_WIDTH: changed = ed.FitTextFrames(metrics, 1, 10); break;
    case IDV_FIT_HEIGHT: changed = ed.FitTextFrames(metrics, 2, 10); break;
    case IDV_FIT_BOTH: changed = ed.FitTextFrames(metrics, 3, 10); break;
    case IDV_FIT_FONT: changed = ed.FitFontSizes(metrics); break;
    case IDV_OBJ_PATTERN: PatternCommand(w, FALSE); return TRUE;
    case IDV_OBJ_NEW_TEXT: NewTextCommand(w, w->m_contextPoint); return TRUE;
    case IDV_OBJ_EDIT_TEXT: {
      CComDataObject* o = PropertiesObject(w);
      if (!o) return TRUE;
      if (o->IsPattern())
        PatternCommand(w, TRUE);
      else if (o->GetType() == OBJ_PHOTO)
        ImageInfoCommand((CPictureObject*)o);
      else if (o->GetType() == OBJ_TEXT)
        EditTextCommand(w, (CCaptionObject*)o);
      return TRUE;
    }
    case IDV_ROTATE_RIGHT:
    case IDV_ROTATE_LEFT:
    case IDV_ROTATE_MINUS1:
    case IDV_ROTATE_MINUS10:
    case IDV_ROTATE_MINUS900:
    case IDV_ROTATE_PLUS1:
    case IDV_ROTATE_PLUS10:
    case IDV_ROTATE_PLUS900: {
      // Group 4 TIFF photos refuse turning.
      ed.isTiffG4 = [](const char* path) { return ImgFormatOf(path) == IMG_TIFF && TiffCompression(path) == 4; };
      changed = ed.RotateSelectedPhotos(RotationOf(id));
      if (changed)
        for (CComDataObject* o : ed.Selected())
          if (o->GetType() == OBJ_PHOTO) o->FreeImage();
      break;
    }
    case IDV_SERVICE_SIZE:
      changed = ed.SetServiceSize([](CPictureObject* p) {
        if (p->GetImage()) return TRUE;
        CPictureLoader loader;
        CString path = p->GetDrawPath();
        int w = 0, h = 0, bits = 0;
        return !path.IsEmpty() && loader.GetImageSize(path, &w, &h, &bits) ? TRUE : FALSE;
      });
      break;
    default: return FALSE;
  }
  if (changed) w->Redraw(TRUE);
  return TRUE;
}

BOOL CQVView::RunReferenceClick(CCardWnd* w, CComDataObject* pRef) {
  int code = w->m_referenceCommand;
  if (!code || !pRef) return FALSE;
  CCardEditor ed(w->m_pCard, [w] { w->SaveUndo(); });
  if (code == REF_FONT_SIZE && pRef->GetType() != OBJ_TEXT) {
    w->EndReference(TRUE);
    return FALSE;
  }
  BOOL changed = ed.RunReferenceCommand(code, pRef);
  w->EndReference(FALSE);
  if (changed) w->Redraw(TRUE);
  return changed;
}

void CQVView::PatternCommand(CCardWnd* w, BOOL bEdit) {
  CCardObject* card = w->m_pCard;
  std::vector<CPictureObject*> patterns;
  for (int i = 0; i < card->GetCount(); ++i) {
    CComDataObject* o = card->GetObject(i);
    if (o && o->IsPattern() && o->m_selected) patterns.push_back((CPictureObject*)o);
  }
  if (bEdit && !patterns.empty()) {
    // The topmost selected pattern gives the starting values.
    CPictureObject* top = patterns.back();
    m_patternKind = (int)((top->m_flags >> 20) & 0x0F);
    m_patternVariant = (int)((top->m_flags >> 16) & 0x0F);
    m_patternColor = top->GetColor();
  }
  CPatternDlg dlg(this, m_patternKind, m_patternVariant, m_patternColor);
  if (dlg.DoModal() != IDOK) return;
  m_patternKind = dlg.m_kind;
  m_patternVariant = dlg.m_variant;
  m_patternColor = dlg.m_color;
  DWORD flags = (DWORD)(m_patternVariant | m_patternKind * 16) * 0x10000 + 0x100;
  CString name = dlg.GetFileName();
  w->SaveUndo();
  if (!bEdit) {
    w->DeselectAll(FALSE);
    CString dir = GetHomeDir();
    if (!dir.IsEmpty() && dir[dir.GetLength() - 1] != '\\' && dir[dir.GetLength() - 1] != '/') dir += "\\";
    CPictureObject* p = card->AddPictureObject(nullptr, dir + "PATTERN\\" + name, nullptr, CPoint(0, 0), FALSE, FALSE,
                                               FALSE, TRUE);
    if (p) {
      p->m_selected = 1;
      p->SetColor(m_patternColor);
      p->m_flags = flags;
      p->m_path = name;
      p->FreeImage();
      p->m_pos.right = p->m_pos.left + p->m_pos.Width() / 2;
      p->m_pos.bottom = p->m_pos.top + p->m_pos.Height() / 2;
    }
  } else {
    for (CPictureObject* p : patterns) {
      p->FreeImage();
      p->SetColor(m_patternColor);
      p->m_flags = flags;
      p->m_path = name;
    }
  }
  w->Redraw(TRUE);
}

// ------------------------------------------------------------------ colour

namespace {
// The colour dialog keeps the program's custom colours between runs of it.
BOOL PickColor(CWnd* parent, COLORREF* pColor) {
  CColorDialog dlg(*pColor, CC_RGBINIT, parent);
  if (dlg.DoModal() != IDOK) return FALSE;
  *pColor = dlg.GetColor();
  return TRUE;
}
}  // namespace

void CQVView::ColorCommand() {
  if (GetAlbumState().editLocked) return;
  CCardWnd* w = GetCardWnd(m_card);
  if (!w || !w->m_pCard) {
    // No current card: every card of the page.
    if (m_cards.empty() || !m_cards.front()->m_pCard) return;
    COLORREF c = m_cards.front()->m_pCard->GetColor();
    if (!PickColor(this, &c)) return;
    GetDocument()->SaveUndo(TRUE, TRUE);
    for (CCardWnd* cw : m_cards)
      if (cw->m_pCard) cw->m_pCard->SetColor(c);
    for (CCardWnd* cw : m_cards) cw->Redraw(TRUE);
    return;
  }
  if (w->m_pCard->GetSelectedCount() > 0) {
    // The selected objects, starting from the topmost one's colour; texts
    // also give their colour to the texts made next.
    CComDataObject* top = w->m_pCard->FindTopObject(1, -1, TRUE);
    COLORREF c = top ? top->GetColor() : RGB(0, 0, 0);
    if (!PickColor(this, &c)) return;
    CCardEditor ed(w->m_pCard, [w] { w->SaveUndo(); });
    if (ed.SetColor(c, &m_textFormat)) w->Redraw(TRUE);
    return;
  }
  COLORREF c = w->m_pCard->GetColor();
  if (!PickColor(this, &c)) return;
  GetDocument()->SaveUndo(TRUE, TRUE);
  w->m_pCard->SetColor(c);
  w->Redraw(TRUE);
}

// ------------------------------------------------------------------- texts

CCaptionObject* CQVView::ActiveText(CCardObject* pCard) {
  if (!pCard) return nullptr;
  for (int i = pCard->GetCount() - 1; i >= 0; --i) {
    CComDataObject* o = pCard->GetObject(i);
    if (o && o->m_selected && o->GetType() == OBJ_TEXT) return (CCaptionObject*)o;
  }
  return nullptr;
}

BOOL CQVView::RunTextSheet(CCardWnd* w, CCaptionObject* t, BOOL bTakeCurrent) {
  if (bTakeCurrent) t->m_format = m_textFormat;
  CString shown = t->m_text;
  CString trimmed = shown;
  trimmed.Trim();
  // A bound text without a text of its own shows its item's name.
  if (t->IsBound() && trimmed.IsEmpty()) shown = t->m_itemName;
  const BOOL valueMode = t->IsBound() && t->m_showValue == 1;
  CCaptionProperty sheet("文字入力", this);
  sheet.SetFormat(&t->m_format);
  sheet.SetText(shown);
  sheet.m_frame = t->m_border ? TRUE : FALSE;
  sheet.m_gap = t->m_gap;
  sheet.m_readOnly = valueMode;
  if (sheet.DoModal() != IDOK) return FALSE;
  std::vector<char> buffer(kCaptionTextMax + 1);
  sheet.GetText(buffer.data());
  CString text = buffer.data();
  // An empty text is as good as cancel, but the gap and frame chosen stay.
  if (text.IsEmpty()) {
    t->m_gap = sheet.m_gap;
    t->m_border = sheet.m_frame ? 1 : 0;
    return FALSE;
  }
  w->SaveUndo();
  if (text != shown) {
    if (!t->IsBound()) {
      t->m_text = text;
    } else if (!valueMode) {
      // A bound text showing its item's name becomes a plain text.
      t->m_description.Empty();
      t->m_itemName.Empty();
      t->m_linkNo = -1;
      t->m_showValue = -1;
      t->m_text = text;
    }
  }
  sheet.GetFormat(&t->m_format);
  t->m_gap = sheet.m_gap;
  t->m_border = sheet.m_frame ? 1 : 0;
  m_textFormat = t->m_format;
  return TRUE;
}

void CQVView::NewTextCommand(CCardWnd* w, CInchPoint pt) {
  if (!w || !w->m_pCard || GetAlbumState().editLocked) return;
  CCardObject* card = w->m_pCard;
  CCardEditor ed(card, nullptr);
  ed.DeselectAll();
  w->Redraw(TRUE);
  CCaptionObject* t = new CCaptionObject(card->GetCount());
  if (!RunTextSheet(w, t, !m_firstNewText)) {
    delete t;
    return;
  }
  CClientDC dc(w);
  CDCTextMetrics metrics;
  ed.PlaceNewText(metrics, t, pt);
  m_firstNewText = FALSE;
  w->Redraw(TRUE);
}

void CQVView::EditTextCommand(CCardWnd* w, CCaptionObject* t) {
  if (!w || !w->m_pCard || !t || GetAlbumState().editLocked) return;
  if (!RunTextSheet(w, t, FALSE)) return;
  // Every selected text takes the edited format and frame.
  CCardObject* card = w->m_pCard;
  for (int i = 0; i < card->GetCount(); ++i) {
    CComDataObject* o = card->GetObject(i);
    if (!o || o->GetType() != OBJ_TEXT || !(o->m_selected || o == t)) continue;
    CCaptionObject* c = (CCaptionObject*)o;
    c->m_format = t->m_format;
    c->m_border = t->m_border;
    c->m_bounds.SetRect(0, 0, card->GetSize().cx, card->GetSize().cy);
    c->ClipToCard(10);
  }
  w->Redraw(TRUE);
}
