// Editing on the thumbnails: the parts of an item a press lands in, the
// small label's editor (a second click or the title edit command), the
// field grids of large, medium and card items, the requests of the control
// for item grids and can-move marks, and the drawing strip of a card.
#include "QvDBMainView.h"

#include "FieldGrid.h"
#include "MainOption.h"
#include "PicPropSheet.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "resource.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <Dib.h>
#include <Draft.h>
#include <PicPart.h>
#include <Picture.h>
#include <Recset.h>
#include <SiteFields.h>
#include <StrExt.h>

#include <memory>
#include <vector>

namespace {

const char kFlagField[] = "写真整理フラグ";
const char kKeyField[] = "代表写真";
const char kClassField[] = "写真区分";
const COLORREF kRed = RGB(255, 0, 0);

// These two fields also drive the item's colour and marks, so both end-edit handlers set those
// again after storing one of them.
bool IsMarkField(const CString& name) { return name == kFlagField || name == kKeyField; }

}  // namespace

bool CQvDBMainView::StorePicture(CPicture* pPic) { return pPic->GetRecset() && pPic->GetRecset()->Dispose() > 0; }

// ---- fields shown on the items ------------------------------------------------------------------

const SITEFIELDSINFO* CQvDBMainView::LabelField() {
  // Entry 3 of the title list, else the first photo field.
  return ThumbTitleField(3, 0);
}

int CQvDBMainView::ItemGridRows() {
  if (m_nViewMode == PV_CARD) return MainOption.m_pCardList ? (int)MainOption.m_pCardList->GetSize() : 0;
  return 3;
}

const SITEFIELDSINFO* CQvDBMainView::ItemGridField(int nRow) {
  if (nRow < 0 || nRow >= ItemGridRows()) return nullptr;
  if (m_nViewMode == PV_CARD) return fieldgrid::PhotoField((*MainOption.m_pCardList)[nRow]);
  CQvDBMainDoc* doc = GetDocument();
  BOOL repair = doc && doc->m_pCon && doc->m_pCon->GetEnterKbn() == 7;
  // Outside the card view ItemGridRows gives 3, so nRow is 0 to 2 and fits either table. Row 1
  // passes 4, or 7 when GetEnterKbn is 7.
  static const int fallback[2][3] = {{0, 4, 12}, {0, 7, 8}};
  return ThumbTitleField(nRow, fallback[repair ? 1 : 0][nRow]);
}

COLORREF CQvDBMainView::ItemValueColor(const SITEFIELDSINFO& f, const CString& value, const CString& major,
                                       const CString& cls) {
  CString copy = value;
  bool valid = f.ConvValue(copy, 1, 1, major == "工事");
  // A work kind the photo class does not use.
  if (valid && fieldgrid::WorkTypeLevel(f.Name()) >= 0 && fieldgrid::WorkTypeLevel(f.Name()) < 3) {
    CPicPart parts;
    valid = parts.GetRank(f.Name(), major, cls) != 3;
  }
  return valid ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed;
}

// ---- press zones ----------------------------------------------------------------------------------

int CQvDBMainView::PressZones(const ItemMetrics& m, int x, int y) {
  if (m.width <= 0 || m.height <= 0 || x < 0 || y < 0) return 0;
  int zones = 0;
  // The press is taken relative to its own item, shifted by 7: with width 100, x 215 gives xp 22,
  // inside the plain icon range of 17 to 61.
  int xp = x % m.width + 7, yp = y % m.height + 7;
  BOOL sub = m.subBoxPhoto && !m.card;
  if (sub ? (20 < xp && xp < 70 && 30 < yp && yp < 60) : (16 < xp && xp < 62 && 17 < yp && yp < 35))
    zones |= kZoneIcon;
  if (m.labelHeight > 0 && m.labelLines > 0) {
    int line = m.labelHeight / m.labelLines;
    // Counts label lines up from the bottom. With height 150 and two lines in 30 pixels, yp 101
    // gives 29 / 15 = 1 and hits the label, while yp 100 gives 2 and misses.
    if (line > 0 && (m.height - yp - 20) / line < m.labelLines) zones |= kZoneLabel;
  }
  if (m.subBoxMode) {
    // Distance to the left of the item's right edge, or of the label on a card: width 100 and x
    // 285 give 8, inside the range for a photo that is not from a sub box. The card form uses x as
    // it came, so x and labelLeft need the same origin.
    int f = m.card ? m.labelLeft - x - 4 : m.width - x % m.width - 7;
    if (sub ? (5 < f && f < 25 && 35 < yp && yp < 60) : (0 < f && f < 20 && 15 < yp && yp < 40)) zones |= kZoneJump;
  }
  return zones;
}

CQvDBMainView::ItemMetrics CQvDBMainView::MetricsAt(int nItem) {
  CQvDBMainDoc* doc = GetDocument();
  ItemMetrics m;
  m.width = m_thumbs.GetItemWidth();
  m.height = m_thumbs.GetItemHeight();
  m.labelHeight = (int)m_thumbs.GetLabelHeight();
  m.labelLines = m_thumbs.GetLabelCount();
  m.card = m_nViewMode == PV_CARD && m_thumbs.GetViewMode() == 1;
  CConstruction* con = doc ? doc->m_pCon : nullptr;
  m.subBoxMode = con && (con->GetTreeDspMode() & 0x10) && !doc->IsNoFillingCab(m_nCurCab);
  // Photos from CountOwnPic on count as sub box photos: with 10 own ones, item 10 is the first.
  m.subBoxPhoto = m.subBoxMode && m_pCab && nItem >= m_pCab->CountOwnPic();
  RECT rc = {0, 0, 0, 0};
  if (m.card && nItem >= 0 && m_thumbs.GetLabelRect(rc, nItem, 0)) m.labelLeft = rc.left;
  return m;
}

// ---- edit locks and refusals ------------------------------------------------------------------------

BOOL CQvDBMainView::HoldForEdit(CPicture* pPic) {
  if (!pPic) return FALSE;
  // The lock is tried first and its state read back. Below 2 the edit may go on, and the caller
  // must call ClearLock on every way out; 2 names the holder, and anything higher is refused
  // without a message.
  pPic->SetLock();
  int state = pPic->IsLock(0);
  if (state == 2) {
    CString owner, text;
    pPic->GetOwnerName(owner);
    text.Format("選択の写真は%sが編集中のため、参照以外の編集操作はできません。", (LPCTSTR)owner);
    MessageBox(text, AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
  }
  return state < 2;
}

BOOL CQvDBMainView::IsThumbFieldEditable(const SITEFIELDSINFO& f) {
  CQvDBMainDoc* doc = GetDocument();
  if (MainOption.m_bNoEditKosyu && fieldgrid::WorkTypeLevel(f.Name()) >= 0) return FALSE;
  if (f.Name() == fieldgrid::NarrowingField(doc ? doc->m_pCon : nullptr)) return FALSE;
  return f.Rank() >= 0;
}

void CQvDBMainView::ShowClassMenu() {
  CPoint pt;
  ::GetCursorPos(&pt);
  if (QvApp()) QvApp()->TrackContextMenu(7, pt.x, pt.y, this);
}

// ---- the small label's editor --------------------------------------------------------------------------

BOOL CQvDBMainView::BeginLabelEdit(int nItem) {
  // Returns TRUE only with the label editor open; the photo's lock is then kept until
  // OnThumbEndLabelEdit gives it up. The failing paths after HoldForEdit release it here.
  CQvDBMainDoc* doc = GetDocument();
  CPicture* pic = PictureAt(nItem);
  const SITEFIELDSINFO* f = LabelField();
  if (!doc || !doc->m_pCon || !pic || !f || m_nViewMode != PV_SMALL) return FALSE;
  if (g_pDBSystem && g_pDBSystem->IsDBLock()) return FALSE;
  if (!HoldForEdit(pic)) {
    m_thumbs.SetListIndex(nItem);
    return FALSE;
  }
  // This field is chosen from a menu, not typed, so the lock goes before the menu opens.
  if (f->Name() == kClassField) {
    pic->ClearLock();
    ShowClassMenu();
    return FALSE;
  }
  if (!IsThumbFieldEditable(*f)) {
    pic->ClearLock();
    ::MessageBeep(MB_ICONINFORMATION);
    return FALSE;
  }
  // The label is shown again from the photo before its editor opens.
  pic->Init(1);
  SetThumbnailLabel(nItem, pic);
  pic->Exit();
  // Set before EditLabel so that the item is already known while the editor opens, and taken back
  // if it does not open.
  m_nLabelEditItem = nItem;
  m_thumbs.EditLabel(nItem);
  if (!m_thumbs.IsEditing()) {
    m_nLabelEditItem = -1;
    pic->ClearLock();
    return FALSE;
  }
  return TRUE;
}

void CQvDBMainView::OnThumbEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  int item = nm->index;
  // Cleared ahead of the early return, so a photo that is gone does not leave the view marked as
  // editing.
  m_nLabelEditItem = -1;
  CPicture* pic = PictureAt(item);
  const SITEFIELDSINFO* f = LabelField();
  if (!doc || !pic || !f) return;
  // Full-width letters, digits and symbols become half-width, half-width
  // katakana full-width.
  CString text = nm->text;
  CStrExt::ConvStdString(text);
  pic->Init(1);
  // The old value must be read before SetField, as the comparison further down decides whether the
  // document is told of a change.
  CString old = FieldOf(pic, *f);
  bool valid = f->ConvValue(text, 1, 0, 0);
  // The text is turned back into its display form below, so the stored form is kept apart for the
  // comparison. A value that fails ConvValue is stored too, and then shown as it stands.
  CString stored = text;
  pic->SetField(f->Name(), stored);
  StorePicture(pic);
  if (IsMarkField(f->Name())) {
    m_thumbs.SetItemColor(item, GetPicFlagColor(pic));
    SetItemMarks(item, pic);
  }
  pic->Exit();
  if (valid) f->ConvValue(text, 0, 1, 0);
  nm->text = text;  // the control shows what the view gives back
  if (stored != old) doc->NotifyCabChanged(m_nCurCab);
  pic->ClearLock();
  if (m_nTooltipItem == item) {
    m_strTooltip = ItemTooltip(item);
    if (m_tooltip.GetSafeHwnd()) m_tooltip.UpdateTipText(m_strTooltip, &m_thumbs);
  }
}

// The title edit command: the label editor on the right-clicked item.
void CQvDBMainView::OnUpdateTitleEdit(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  int item = m_nRClickedItem;
  int top = m_thumbs.GetTopIndex(), shown = m_thumbs.GetVisibleCols() * m_thumbs.GetVisibleRows();
  // The item must be in view for the command to be enabled: with top 8, 4 columns and 3 rows, that
  // is items 8 to 19.
  BOOL on = doc && doc->m_pCon && m_pCab && m_nViewMode == PV_SMALL && SelectedItems().size() == 1 && item >= 0 &&
            item < m_thumbs.GetCount() && item >= top && item < top + shown && doc->m_nLockUpdate <= 0 &&
            !(g_pDBSystem && g_pDBSystem->IsDBLock());
  if (on && !doc->IsNoFillingCab(m_nCurCab)) on = !CDBSystem::IsLock(30) && !CDBSystem::IsLock(1);
  pCmdUI->Enable(on);
}

void CQvDBMainView::OnTitleEdit() {
  if (m_nRClickedItem >= 0) BeginLabelEdit(m_nRClickedItem);
}

// ---- field grids of the items ------------------------------------------------------------------------------

void CQvDBMainView::OnThumbTableFill(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  CPicture* pic = PictureAt(nm->index);
  if (!pic) return;
  pic->Init(1);
  SetThumbnailLabel(nm->index, pic);
  pic->Exit();
}

void CQvDBMainView::OnThumbTableStartEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 1;  // refused unless every check passes
  CQvDBMainDoc* doc = GetDocument();
  int item = nm->index;
  CPicture* pic = PictureAt(item);
  if (!doc || !doc->m_pCon || !pic || doc->IsNoFillingCab(m_nCurCab)) return;
  // The item is selected before the checks below, so a press that they refuse still leaves it
  // selected and current.
  m_thumbs.ClearSelectItem();
  m_thumbs.SetIsItemSelected(item, 1);
  m_thumbs.SetListIndex(item);
  m_nRClickedItem = item;
  const SITEFIELDSINFO* f = ItemGridField(nm->gridRow);
  if (!f || nm->gridCol != 1 || (g_pDBSystem && g_pDBSystem->IsDBLock())) return;
  if (!HoldForEdit(pic)) return;
  if (f->Name() == kClassField) {
    pic->ClearLock();
    ShowClassMenu();
    return;
  }
  if (!IsThumbFieldEditable(*f)) {
    pic->ClearLock();
    ::MessageBeep(MB_ICONINFORMATION);
    return;
  }
  // The lock taken above stays held while the cell is edited; OnThumbTableEndEdit releases it.
  m_nGridEditItem = item;
  *pResult = 0;
}

void CQvDBMainView::OnThumbTableEndEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  int item = nm->index;
  m_nGridEditItem = -1;
  CPicture* pic = PictureAt(item);
  const SITEFIELDSINFO* f = ItemGridField(nm->gridRow);
  if (!doc || !pic || !f) return;
  CString text = nm->text;
  bool valid = f->ConvValue(text, 1, 0, 0);
  pic->Init(1);
  CString old = FieldOf(pic, *f);
  // The typed text has been through ConvValue, so it is compared in its stored form. An unchanged
  // value writes nothing and notifies nobody, but the lock still has to go.
  if (text == old) {
    pic->Exit();
    pic->ClearLock();
    // The grid shows the stored value again (the editor may have cut it).
    if (valid) f->ConvValue(text, 0, 1, 0);
    m_thumbs.SetGridValue(item, nm->gridRow, 1, text);
    return;
  }
  CString stored = text;
  pic->SetField(f->Name(), stored);
  StorePicture(pic);
  // Read after the store and before Exit, so the colours below follow the values as they now stand
  // in the photo.
  CString major, cls;
  pic->GetField("写真-大分類", major);
  pic->GetField(kClassField, cls);
  if (IsMarkField(f->Name())) {
    m_thumbs.SetItemColor(item, GetPicFlagColor(pic));
    SetItemMarks(item, pic);
  }
  pic->Exit();
  CString shown = text;
  if (valid) f->ConvValue(shown, 0, 1, 0);
  // Every row of the item showing the field gets the text; every row is
  // checked again, as a change of class or major class moves the others.
  for (int r = 0, rows = ItemGridRows(); r < rows; r++) {
    const SITEFIELDSINFO* rf = ItemGridField(r);
    if (!rf) continue;
    // Rows match by field pointer: where rows 1 and 4 of a card give the same one, both get the
    // new text. The other rows keep theirs and are only coloured again from what the grid holds.
    if (rf == f) m_thumbs.SetGridValue(item, r, 1, shown);
    m_thumbs.SetGridTextClr(item, r, 1, ItemValueColor(*rf, m_thumbs.GetGridValue(item, r, 1), major, cls));
  }
  doc->NotifyCabChanged(m_nCurCab);
  pic->ClearLock();
}

// ---- other requests of the control ---------------------------------------------------------------------------

void CQvDBMainView::OnThumbAfterSort(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  if (nm->index >= 0 && nm->index < m_thumbs.GetCount()) SetCanMoveMark(nm->index);
}

void CQvDBMainView::OnThumbDrawingDblClick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  if (nm->index < 0 || nm->index >= m_thumbs.GetCount()) return;
  m_thumbs.SetListIndex(nm->index);
  ShowPictureInfoAt(nm->index, 2, nm->listItem);
}

// ---- the drawing strip of a card ------------------------------------------------------------------------------

void CQvDBMainView::SetCardDrawings(int nItem, CPicture* pPic) {
  CListCtrl* list = m_thumbs.GetDraListCtrl(nItem);
  CImageList* images = m_thumbs.GetDraImageList(nItem);
  if (!list || !images || !pPic) return;
  pPic->GetItemDlk();
  // List and images are emptied together, as the new rows refer to images by index, starting again
  // from 0.
  list->DeleteAllItems();
  while (images->GetImageCount() > 0) images->Remove(images->GetImageCount() - 1);
  if (pPic->CountDlk() == 0) return;
  CRect strip = m_thumbs.GetDraRect(nItem);
  int w = strip.Width(), h = strip.Height();
  // A wide strip is sized by its height, others by half the width: 400 by 100 gives 78, 200 by 100
  // gives 45. A strip 100 wide and 60 high would give -5, so the size is held at 1 or more for the
  // bitmap.
  int size = 3 * h < w ? h - 22 : w / 2 - 55;
  if (size < 1) size = 1;
  // Counts the drawings shown, not the links: a link without a drawing is skipped and the list
  // rows stay without gaps.
  int row = 0;
  for (int i = 0; i < pPic->CountDlk(); i++) {
    CDraftLink* link = pPic->ItemDlk(i);
    std::unique_ptr<CDraft> drawing(link ? link->GetDraft() : nullptr);
    if (!drawing) continue;
    drawing->Init();
    CDib dib;
    // Stays -1 if loading, converting or adding fails, and each of these leads to the grey
    // picture.
    int image = -1;
    if (drawing->LoadDib(dib, size) > 0) {
      std::unique_ptr<CBitmap> bitmap(GraphUtil::ConvBitmap(dib));
      if (bitmap) image = images->Add(bitmap.get(), (CBitmap*)nullptr);
    }
    if (image < 0) {
      // A drawing whose image cannot be read keeps its place in the strip
      // with a plain grey picture.
      std::vector<DWORD> grey((size_t)size * size, 0x00E0E0E0);
      CBitmap blank;
      // One DWORD per pixel matches 1 plane of 32 bits, so the buffer must hold size * size
      // entries.
      if (blank.CreateBitmap(size, size, 1, 32, grey.data())) image = images->Add(&blank, (CBitmap*)nullptr);
    }
    list->InsertItem(row++, drawing->DraName(), image);
    drawing->Exit();
  }
}
