// The photo view's mouse and keys on the thumbnails, its context menu and
// the photo commands it handles itself: submission flag, key photo, photo
// class, sorting into the boxes of the work kinds, the jump to a photo's
// own box and mail.
#include "QvDBMainView.h"

#include "DocCommands.h"
#include "LeftView.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "resource.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <DlgCancel.h>
#include <IMapi.h>
#include <Picture.h>
#include <Recset.h>
#include <SiteFields.h>
#include <XRegKey.h>
#include <dbms/odbc.h>
#include <imgfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// All three are picture fields reached through GetField and SetField. In this code an empty
// submission flag means not submitted and "0" means submitted, while the key photo field holds "1"
// or nothing.
const char kFlagField[] = "写真整理フラグ";
const char kKeyField[] = "代表写真";
const char kClassField[] = "写真区分";

// Clears an activity bit of this client's user row on every path out.
class OwnFlag {
 public:
  explicit OwnFlag(int bits) : m_bits(bits) { doccmd::AddOwnFlag(bits); }
  ~OwnFlag() { Clear(); }
  // Zeroing m_bits makes a second call do nothing, so SortIntoBoxes can drop the mark early and
  // the destructor does not remove it again.
  void Clear() {
    if (m_bits) doccmd::RemoveOwnFlag(m_bits);
    m_bits = 0;
  }

 private:
  int m_bits;
};

}  // namespace

// ---- selection helpers ----------------------------------------------------------------------------

std::vector<int> CQvDBMainView::SelectedItems() {
  // The result is a snapshot of item positions in ascending order. Positions hold only for the
  // current filling of the thumbnails, so code that outlives a refill has to keep the picture ids
  // instead.
  std::vector<int> items;
  for (int i = 0; i < m_thumbs.GetCount(); i++)
    if (m_thumbs.GetIsItemSelected(i)) items.push_back(i);
  return items;
}

// Reloads the selected pictures, or the whole box when bSelectedOnly is false, and returns how
// many were reloaded. The verb chosen here goes into both the progress text and the closing
// report, which appears even when nothing was done.
int CQvDBMainView::RecreateThumbnails(BOOL bSelectedOnly) {
  const char* verb = bSelectedOnly ? "作成" : "更新";
  std::vector<int> items;
  {
    CWaitCursor wait;
    if (bSelectedOnly) {
      items = SelectedItems();
    } else {
      for (int i = 0; i < m_thumbs.GetCount(); i++) items.push_back(i);
    }
  }
  const int total = (int)items.size();
  int done = 0;
  if (m_pCab && total > 0) {
    CWnd* main = AfxGetMainWnd();
    CDlgCancel cancel(main);
    cancel.DoCreate(main);
    cancel.ShowWindow(SW_SHOW);
    cancel.m_progress.SetRange32(0, total);
    for (int item : items) {
      // Cancelling takes effect between two pictures. Those already reloaded stay so and are
      // counted in the report.
      if (cancel.IsCancel()) break;
      CPicture* pic = m_pCab->FindByIDPic((int)m_thumbs.GetItemData(item));
      if (!pic) continue;
      // The picture is read again with thumbnail creation on, whatever the
      // option says, and the option is put back at once.
      if (g_pDBSystem) g_pDBSystem->SetCreateThumbOption(1);
      pic->Init(1);
      pic->ReloadPicture();
      pic->Exit();
      if (g_pDBSystem) g_pDBSystem->SetCreateThumbOption(MainOption.m_bCreateThumb);
      m_thumbs.SetIsReqImage(item, 1);
      done++;
      CString text;
      text.Format("「サムネイル%s中(%d/%d)」", verb, done, total);
      cancel.m_strMessage = text;
      cancel.m_progress.SetPos(done);
      cancel.UpdateData(FALSE);
    }
    cancel.DoExit();
  }
  CString report;
  if (done > 0)
    report.Format("%d件の写真のサムネイルを%sしました。", done, verb);
  else
    report.Format("サムネイルを%sした写真はありませんでした。", verb);
  AfxMessageBox(report, MB_OK | MB_ICONINFORMATION);
  Invalidate();
  return done;
}

BOOL CQvDBMainView::IsSelectionHeldByOthers() {
  // One picture with a lock level of 2 or more is enough to make the whole selection count as
  // held. ClearSelectedCells draws the line at the same level, but skips single pictures instead
  // of refusing them all.
  if (!m_pCab) return FALSE;
  for (int i : SelectedItems())
    if (CPicture* pic = m_pCab->FindByIDPic((int)m_thumbs.GetItemData(i)))
      if (pic->IsLock(1) >= 2) return TRUE;
  return FALSE;
}

// ---- mouse and keys on the thumbnails -----------------------------------------------------------------

void CQvDBMainView::OnThumbMouseDown(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  // Any button other than 2 is recorded as 1. The move and release handlers decide by this value,
  // and the grid's handlers share the member, using 3 for a press on a row number.
  m_nPressButton = nm->button == 2 ? 2 : 1;
  m_ptPress = CPoint(nm->x, nm->y);
  int item = m_thumbs.HitTest(nm->x, nm->y);
  // The zones are taken at the press because the release may come at another point; OnThumbMouseUp
  // asks where the press lay before it opens a label edit.
  m_nPressZones = PressZones(MetricsAt(item), nm->x, nm->y);
  if (item < 0) {
    // A press beside the items drops the selection and the current item.
    m_thumbs.ClearSelectItem();
    m_thumbs.SetListIndex(-1);
  }
  if (m_thumbs.IsEditing()) m_thumbs.HideEdit();
  m_thumbs.SetFocus();
}

void CQvDBMainView::OnThumbMouseUp(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || doc->m_nLockUpdate > 0) return;
  int item = m_thumbs.HitTest(nm->x, nm->y);
  if (nm->button == 2) {
    // Kept beyond the menu: SetPhotoClass makes this item the current one before it refreshes. A
    // right click beside the items stores a negative value, which it ignores.
    m_nRClickedItem = item;
    if (item >= 0) {
      m_thumbs.SetListIndex(item);
      // A right click inside the selection keeps it, so the menu's commands act on all the
      // selected photos. Outside it, the clicked photo becomes the whole selection.
      if (!m_thumbs.GetIsItemSelected(item)) {
        m_thumbs.ClearSelectItem();
        m_thumbs.SetIsItemSelected(item, 1);
      }
    }
    m_nClickedItem = item;
    CPoint pt(nm->x, nm->y);
    m_thumbs.ClientToScreen(&pt);
    ShowPhotoMenu(pt);
  } else {
    // A second click on a selected, visible item whose press lay in its
    // icon or label edits the small label.
    int top = m_thumbs.GetTopIndex(), shown = m_thumbs.GetVisibleCols() * m_thumbs.GetVisibleRows();
    // m_nClickedItem still holds the item of the previous release here. If that was 2, a release
    // on 5 only records 5, and the next release on 5 starts the edit. The visible range is counted
    // from the top item: with top 8, 4 columns and 3 rows, items 8 to 19 qualify.
    if (m_nPressButton == 1 && item >= 0 && item == m_nClickedItem && (m_nPressZones & (kZoneIcon | kZoneLabel)) &&
        m_nViewMode == PV_SMALL && m_thumbs.GetIsItemSelected(item) && item >= top && item < top + shown &&
        !doc->IsNoFillingCab(m_nCurCab)) {
      m_thumbs.SetListIndex(item);
      BeginLabelEdit(item);
    }
    // The item released on becomes the current photo.
    if (item >= 0 && item < m_thumbs.GetCount() && m_thumbs.GetListIndex() != item) m_thumbs.SetListIndex(item);
    m_nClickedItem = item;
  }
  m_nPressButton = 0;
}

void CQvDBMainView::OnThumbMouseMove(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (m_nPressButton != 1 || !doc || !doc->m_pCon || doc->m_nLockUpdate > 0) return;
  // The button field is a mask of held buttons here, not a button number as in the press handler.
  // If the left button is no longer down, the release was missed and the pending drag is dropped.
  if (!(nm->button & MK_LBUTTON)) {
    m_nPressButton = 0;
    return;
  }
  // A drag starts 12 pixels away from the press, in either direction.
  if (std::abs(nm->x - m_ptPress.x) < 12 && std::abs(nm->y - m_ptPress.y) < 12) return;
  // The press point decides, not the present one, so a press on empty space that moves over a
  // photo starts no drag.
  if (m_thumbs.HitTest(m_ptPress.x, m_ptPress.y) < 0) return;
  // Disarmed before the drag begins, so later moves cannot start a second one and a release that
  // follows it cannot open a label edit, which needs the value 1.
  m_nPressButton = 0;
  BeginPictureDrag();
}

void CQvDBMainView::OnThumbDblClick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (!doc) return;
  // The release that follows a double click starts no label edit.
  m_nClickedItem = -1;
  m_ptPress = CPoint(nm->x, nm->y);
  int item = m_thumbs.HitTest(nm->x, nm->y);
  int zones = PressZones(MetricsAt(item), nm->x, nm->y);
  // The jump is tested before the update lock, so it works while updates are locked; opening the
  // information sheet does not.
  if (zones & kZoneJump) {
    if (item >= 0) JumpToOwnBox(item);
    return;
  }
  if (doc->m_nLockUpdate > 0) return;
  // A double click beside the items falls back on the current photo.
  int index = m_thumbs.GetListIndex();
  if (item >= 0) index = item;
  // On the drawing icon the sheet opens at its drawing page.
  ShowPictureInfoAt(index, (zones & kZoneIcon) ? 2 : 1, -1);
}

// A command as the menu would run it: only while its update handler enables it.
BOOL CQvDBMainView::RunIfEnabled(UINT nID) {
  CCmdUI ui;
  ui.m_nID = nID;
  // With TRUE, a command that has no update or command handler is disabled too. The key shortcuts
  // go through here so that they obey the same conditions as the menu entries.
  ui.DoUpdate(this, TRUE);
  if (!ui.m_bEnabled) return FALSE;
  SendMessage(WM_COMMAND, nID);
  return TRUE;
}

void CQvDBMainView::OnThumbKeyDown(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || doc->m_nLockUpdate > 0) return;
  int key = nm->keyCode;
  // Shift state 2 takes the four letter shortcuts and swallows everything else. Any other nonzero
  // state is ignored below, so Return and Delete work only without a modifier.
  if (nm->shift == 2) {
    switch (key) {
      case 'A': SelectAllPictures(); break;
      case 'C': RunIfEnabled(ID_EDIT_COPY); break;
      case 'V': RunIfEnabled(ID_EDIT_PASTE); break;
      case 'X': RunIfEnabled(ID_EDIT_CUT); break;
    }
    return;
  }
  if (nm->shift) return;
  if (key == VK_RETURN) {
    int current = m_thumbs.GetListIndex();
    // In the thumbnail modes Return first narrows the selection to the current photo. The list and
    // the file list keep their selection.
    if (current >= 0 && m_nViewMode != PV_LIST && m_nViewMode != PV_FILES) {
      m_thumbs.ClearSelectItem();
      m_thumbs.SetIsItemSelected(current, 1);
    }
    OnPicInfo();
  } else if (key == VK_DELETE) {
    // In the unsorted box the right to edit is enough. In other boxes neither of the two locks may
    // be set either.
    BOOL unsorted = doc->IsNoFillingCab(m_nCurCab);
    if (doc->m_pCon->CanEdit(1) && (unsorted || (!CDBSystem::IsLock(30) && !CDBSystem::IsLock(2))))
      DeleteSelectedPictures(TRUE);
  }
}

void CQvDBMainView::ShowPhotoMenu(CPoint ptScreen) {
  // Menu commands are routed through the frame's active view, so this view has to be the active
  // one before the menu opens.
  if (CFrameWnd* frame = GetParentFrame())
    if (frame->GetActiveView() != this) frame->SetActiveView(this, FALSE);
  if (QvApp()) QvApp()->TrackContextMenu(0, ptScreen.x, ptScreen.y, this);
}

// ---- submission flag, key photo, photo class --------------------------------------------------------

void CQvDBMainView::OnUpdateFlagCommand(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  // Requires an open box, a selection nobody else holds, and a tree mode without bit 0x02, the bit
  // by which IsFieldWritable picks the key photo field as the narrowing one.
  BOOL on = doc && doc->m_pCon && m_pCab && !(doc->m_pCon->GetTreeDspMode() & 0x02) && !SelectedItems().empty() &&
            !IsSelectionHeldByOthers();
  if (on && doc->IsNoFillingCab(m_nCurCab)) on = !CDBSystem::IsLock(30) && !CDBSystem::IsLock(1);
  pCmdUI->Enable(on);
}

// Writes the flag to each selected photo and returns how many were stored. Clearing it also clears
// the key photo mark, which keeps the rule that a key photo is a submitted one; SetKeyPhoto keeps
// the same rule from the other side.
int CQvDBMainView::SetSubmissionFlag(const char* lpszValue) {
  CQvDBMainDoc* doc = GetDocument();
  std::vector<int> items = SelectedItems();
  if (!doc || !m_pCab || items.empty()) return 0;
  CWaitCursor wait;
  int answer = 0;  // the key photo question, asked once per command
  int changed = 0;
  BOOL told = FALSE;
  for (int i : items) {
    CPicture* pic = PictureAt(i);
    if (!pic) continue;
    pic->Init(1);
    CString value = lpszValue;
    BOOL write = TRUE;
    if (value.IsEmpty()) {
      CString key;
      pic->GetField(kKeyField, key);
      if (key == "1") {
        // The answer stays 0 until the first key photo is met, and then serves for all later ones.
        // On No, key photos keep both fields while the others are still cleared: with five
        // selected and two of them key photos, three lose the flag.
        if (!answer)
          answer = MessageBox("代表写真も解除されますが、よろしいですか？", AfxGetAppName(), MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES) {
          CString empty;
          pic->SetField(kKeyField, empty);
        } else {
          write = FALSE;
        }
      }
    }
    if (write) {
      // The colour is read before the write so that a visible change can be told from a mere
      // rewrite. The document is notified at the first change only, however many photos follow.
      COLORREF before = m_thumbs.GetItemColor(i);
      pic->SetField(kFlagField, value);
      if (StorePicture(pic)) changed++;
      SetThumbnailLabel(i, pic);
      COLORREF after = GetPicFlagColor(pic);
      m_thumbs.SetItemColor(i, after);
      if (after != before && !told) {
        doc->NotifyCabChanged(m_nCurCab);
        told = TRUE;
      }
      pic->SetTouch(1);
    }
    pic->Exit();
  }
  UpdateChangedPictures();
  m_thumbs.Invalidate();
  return changed;
}

void CQvDBMainView::OnSubmit() { SetSubmissionFlag("0"); }
void CQvDBMainView::OnUnsubmit() { SetSubmissionFlag(""); }

int CQvDBMainView::SetKeyPhoto(BOOL bOn) {
  std::vector<int> items = SelectedItems();
  if (!m_pCab || items.empty()) return 0;
  CWaitCursor wait;
  int changed = 0;
  for (int i : items) {
    CPicture* pic = PictureAt(i);
    if (!pic) continue;
    pic->Init(1);
    CString key = bOn ? "1" : "";
    pic->SetField(kKeyField, key);
    // Turning the mark on also submits a photo whose flag is empty, but leaves a flag that already
    // has a value. Turning it off does not touch the submission flag.
    if (bOn) {
      CString flag;
      pic->GetField(kFlagField, flag);
      if (flag.IsEmpty()) {
        flag = "0";
        pic->SetField(kFlagField, flag);
      }
    }
    if (StorePicture(pic)) changed++;
    SetThumbnailLabel(i, pic);
    m_thumbs.SetItemColor(i, GetPicFlagColor(pic));
    pic->Exit();
    pic->SetTouch(1);
  }
  UpdateChangedPictures();
  m_thumbs.Invalidate();
  return changed;
}

void CQvDBMainView::OnKeyPhotoOn() { SetKeyPhoto(TRUE); }
void CQvDBMainView::OnKeyPhotoOff() { SetKeyPhoto(FALSE); }

void CQvDBMainView::OnUpdatePhotoClass(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  // The command's offset from the first id selects tab k + 1, because tab 0 stands for no class
  // here. With four tabs, offsets 0 to 2 are enabled and 3 fails the bound, as 4 is not below 4.
  int k = (int)pCmdUI->m_nID - ID_PICKIND_FIRST;
  BOOL on = doc && doc->m_pCon && m_pCab && m_nCurCab != (int)doc->m_pCon->TrashBoxID() && m_nViewMode != PV_LIST &&
            m_nViewMode != PV_FILES && !SelectedItems().empty() && !IsSelectionHeldByOthers() &&
            doc->m_nLockUpdate <= 0 && !(g_pDBSystem && g_pDBSystem->IsDBLock()) && k + 1 < doc->m_aryTabs.GetSize();
  // The entry that opens the class submenu is greyed by its place in the menu.
  if (pCmdUI->m_pSubMenu && pCmdUI->m_pMenu) {
    // CCmdUI::Enable leaves an entry that opens a submenu unchanged, so the menu has to be
    // addressed directly. The return keeps the ordinary path for plain entries.
    pCmdUI->m_pMenu->EnableMenuItem(pCmdUI->m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    return;
  }
  pCmdUI->Enable(on);
}

int CQvDBMainView::SetPhotoClass(int k) {
  CQvDBMainDoc* doc = GetDocument();
  // Repeats the bounds of the update handler, since k comes straight from a command id and indexes
  // m_aryTabs one place further on.
  if (!doc || !doc->m_pCon || !m_pCab || k < 0 || k + 1 >= doc->m_aryTabs.GetSize()) return 0;
  CString cls = doc->m_aryTabs[k + 1]->strKey;
  std::vector<long> ids;
  // Ids are collected up front, so the loop looks photos up in the box and does not depend on item
  // positions or on the selection staying as it is.
  for (int i : SelectedItems()) ids.push_back(m_thumbs.GetItemData(i));
  int changed = 0;
  for (long id : ids) {
    CPicture* pic = m_pCab->FindByIDPic((int)id);
    if (!pic) continue;
    pic->Init(0);
    CString value = cls;
    pic->SetField(kClassField, value);
    if (StorePicture(pic)) changed++;
    pic->Exit();
  }
  // The right-clicked photo becomes the current one for the refresh.
  if (m_nRClickedItem >= 0 && m_nRClickedItem < m_thumbs.GetCount()) m_thumbs.SetListIndex(m_nRClickedItem);
  // The box is marked as modified before this view refreshes and the document is notified of the
  // change. The recount follows, as the class of several photos may have changed.
  if (CCabinet* box = doc->FindCab(m_nCurCab)) box->SetModify(1);
  RefreshCabinet();
  doc->NotifyCabChanged(m_nCurCab);
  doc->m_pCon->CountPictureAll();
  if (ShowsField(kClassField)) m_thumbs.RelloadGridData();
  return changed;
}

// Tells whether a field is among the captions of the present mode: three rows in large and medium,
// the single label in small, and as many rows as the card has. Other modes answer FALSE, so
// SetPhotoClass reloads no caption data for them.
BOOL CQvDBMainView::ShowsField(const char* lpszName) {
  auto is = [lpszName](const SITEFIELDSINFO* f) { return f && f->Name() == lpszName; };
  switch (m_nViewMode) {
    case PV_LARGE:
    case PV_MEDIUM:
      for (int r = 0; r < 3; r++)
        if (is(ItemGridField(r))) return TRUE;
      return FALSE;
    case PV_SMALL: return is(LabelField());
    case PV_CARD:
      for (int r = 0, rows = ItemGridRows(); r < rows; r++)
        if (is(ItemGridField(r))) return TRUE;
      return FALSE;
  }
  return FALSE;
}

void CQvDBMainView::OnPhotoClass(UINT nID) { SetPhotoClass((int)nID - ID_PICKIND_FIRST); }

// ---- sorting into the boxes of the work kinds ----------------------------------------------------------

void CQvDBMainView::OnUpdateSortIntoBoxes(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  BOOL on = doc && doc->m_pCon && m_pCab && m_nViewMode != PV_FILES && doc->m_nLockUpdate <= 0 &&
            doc->m_pCon->CanEdit(1);
  // In the list only whole selected rows count, the same test SortIntoBoxes applies; a selection
  // of single cells leaves the command off.
  if (on) on = m_nViewMode == PV_LIST ? GetWholeRowIds().size() > 0 : !SelectedItems().empty();
  if (on && !doc->IsNoFillingCab(m_nCurCab))
    on = !CDBSystem::IsLock(20) && !CDBSystem::IsLock(30) && !CDBSystem::IsLock(1) && !CDBSystem::IsLock(0);
  pCmdUI->Enable(on);
}

std::vector<long> CQvDBMainView::GetWholeRowIds() {
  std::vector<long> ids;
  if (!m_pCab) return ids;
  // Indexed by grid row, with row 0, the header, never marked. Marking first makes overlapping
  // ranges yield each photo once and in row order: ranges 5 to 3 and 4 to 6 mark rows 3 to 6,
  // which are pictures 2 to 5.
  std::vector<char> marked(m_grid.GetRows() + 1, 0);
  for (short k = 0; k < (short)m_grid.GetSelRangeCount(); k++) {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // Whole rows only.
    if (m_grid.GetSelRange(k, &r1, &c1, &r2, &c2) != 1) continue;
    for (int r = std::max(1, std::min(r1, r2)); r <= std::max(r1, r2) && r < (int)marked.size(); r++) marked[r] = 1;
  }
  // Grid row r shows picture r - 1. Rows past the last picture are dropped here.
  for (int r = 1; r < (int)marked.size(); r++)
    if (marked[r] && r - 1 < m_pCab->CountPic()) ids.push_back(m_pCab->ItemIDPic(r - 1));
  return ids;
}

// The title a photo gets in its new box from the automatic title option.
static CString AutoTitle(CConstruction* con, CCabinet* box) {
  int mode = MainOption.m_nAutoTitle;
  if (mode <= 0 || !box) return CString();
  static const char* const kSep[] = {" ", ":", "-", "/"};
  static const char* const kSepRepair[] = {" ", " ", "-", " "};
  // A separator setting outside 0 to 3 falls back to entry 0, a space. The second table, used when
  // GetEnterKbn gives 7, knows only the space and the hyphen.
  int s = MainOption.m_nTitleSep >= 0 && MainOption.m_nTitleSep < 4 ? MainOption.m_nTitleSep : 0;
  const char* sep = con && con->GetEnterKbn() == 7 ? kSepRepair[s] : kSep[s];
  box->Init(0);
  CString title;
  // A box with fewer fields than the option asks for yields an empty string, which the joining
  // loop then skips.
  auto field = [box](int index) {
    CString v;
    if (index >= 0 && index < box->FieldCount()) box->GetField(box->FieldName(index), v);
    return v;
  };
  // Modes 4 and 5 take one field alone and mode 6 the box's name. Modes 1 to 3 join fields 11 up
  // to 10 + mode, so mode 1 uses field 11 and mode 3 uses 11, 12 and 13.
  if (mode == 4) title = field(12);
  else if (mode == 5) title = field(13);
  else if (mode == 6) title = box->Name();
  else
    for (int f = 11; f <= 10 + mode; f++) {
      CString v = field(f);
      if (v.IsEmpty()) continue;
      // Empty fields add no separator, and neither does the first text found. In mode 3 with "A",
      // nothing and "C" and a hyphen, the title is "A-C".
      if (f != 11 && !title.IsEmpty()) title += sep;
      title += v;
    }
  box->Exit();
  return title;
}

int CQvDBMainView::MovePictureToClassBox(CPicture* pic) {
  CQvDBMainDoc* doc = GetDocument();
  CConstruction* con = doc ? doc->m_pCon : nullptr;
  CDatabase* db = CDBSystem::GetDatabase();
  if (!con || !pic) return 0;
  static const char* const kKinds[] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"};
  int moved = 0;
  pic->Init(1);
  CString values[6];
  // These pointers refer to the text held in values, so values must stay unchanged until
  // CreateXmlCab has returned. The null pushed after the loop ends the list.
  std::vector<const char*> names;
  for (int k = 0; k < 6; k++) {
    pic->GetField(kKinds[k], values[k]);
    if (!values[k].IsEmpty()) names.push_back(values[k]);
  }
  names.push_back(nullptr);
  CCabinet* box = con->CreateXmlCab(names.data());
  // A photo whose box is already the view's current one is left alone and does not count as moved.
  // The same goes for a missing box or a closed database.
  if (box && (int)box->ID() != m_nCurCab && db && db->IsOpen()) {
    // The photo goes to the end of its new box: a count of 7 gives it sort number 8.
    int sort = con->CountPicture((int)box->ID()) + 1;
    try {
      dbms::Stmt st(db->m_hdbc);
      // The values are bound in the order of the question marks: box, sort number, picture.
      st.Exec((LPCTSTR)db->TranslateSQL("UPDATE PICTURE SET CAB_RECNO = ?, PIC_SORT = ? WHERE PIC_RECNO = ?"),
              {(long)box->ID(), (long)sort, (long)pic->ID()});
      moved = 1;
    } catch (const dbms::Error&) {
      // Exit is called here as well, so Init stays paired on the failure path. The photo counts as
      // not moved and SortIntoBoxes carries on with the next one.
      pic->Exit();
      return 0;
    }
    box->SetModify(1);
    // A negative setting names no title to make: the title stays.
    if (MainOption.m_nAutoTitle > 0) {
      CString title;
      pic->GetField("写真タイトル", title);
      // With bit 1 of the setting, only empty titles are filled. Without it, each moved photo gets
      // a new title, even where it had one.
      if (title.IsEmpty() || !(MainOption.m_nTitleUpd & 1)) {
        CString made = AutoTitle(con, box);
        pic->SetField("写真タイトル", made);
        StorePicture(pic);
      }
    }
  }
  pic->Exit();
  return moved;
}

int CQvDBMainView::SortIntoBoxes() {
  CQvDBMainDoc* doc = GetDocument();
  CConstruction* con = doc ? doc->m_pCon : nullptr;
  if (!con || !m_pCab) return 0;
  if (con->IsAccess(ACCESS_CABCREATE)) {
    MessageBox(doc->AccessMessage(ACCESS_CABCREATE, "他のユーザ", "写真の振分け"), AfxGetAppName(), MB_OK);
    return 0;
  }
  // Raised before the question is put, so the mark stands while the dialog is open as well. The
  // early returns below rely on the destructor to take it down.
  OwnFlag sorting(0x800);
  std::vector<long> ids;
  if (m_nViewMode == PV_LIST) {
    ids = GetWholeRowIds();
    if (ids.empty()) return 0;
  } else {
    for (int i : SelectedItems()) ids.push_back(m_thumbs.GetItemData(i));
  }
  CString ask;
  ask.Format("選択された%d件の写真を振分けます。よろしいですか？", (int)ids.size());
  if (MessageBox(ask, AfxGetAppName(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) return 0;
  // Remembered because the tree is built anew after the move and the views reload; the tree is
  // then sent back to this box.
  int current = m_nCurCab, moved = 0;
  {
    CWaitCursor wait;
    for (long id : ids)
      if (CPicture* pic = m_pCab->FindByIDPic((int)id)) moved += MovePictureToClassBox(pic);
  }
  con->CountPictureAll();
  if (CLeftView* tree = doc->GetLeftView()) tree->BuildTree();
  doc->UpdateAllViews(nullptr, PD_HINT_RELOAD);
  if (CLeftView* tree = doc->GetLeftView()) tree->JumpToCab(current);
  // The mark goes before the others are told to read the boxes again.
  sorting.Clear();
  CString text = CQvDBMainDoc::CabChangedText();
  CDBSystem::QueSameConUserMsg((int)con->ID(), UMSG_CABCHANGED, text);
  return moved;
}

void CQvDBMainView::OnSortIntoBoxes() { SortIntoBoxes(); }

// ---- the jump to a photo's own box -----------------------------------------------------------------------

void CQvDBMainView::OnUpdateJumpToOwnBox(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  pCmdUI->Enable(doc && doc->m_pCon && (doc->m_pCon->GetTreeDspMode() & 0x10) && !SelectedItems().empty());
}

void CQvDBMainView::JumpToOwnBox(int nItem) {
  CQvDBMainDoc* doc = GetDocument();
  CPicture* pic = PictureAt(nItem);
  CLeftView* tree = doc ? doc->GetLeftView() : nullptr;
  if (!pic || !tree) return;
  // The id has to be read before the jump, which shows another box. There the photo has a
  // different item position, and only the id finds it.
  long id = m_thumbs.GetItemData(nItem);
  pic->Init(0);
  CString box;
  pic->GetField("CAB_RECNO", box);
  pic->Exit();
  int cab = atoi(box);
  // An empty or non-numeric field becomes 0 through atoi and ends here, as does a box the tree
  // does not show.
  if (cab <= 0 || !tree->FindCabItem(cab)) return;
  tree->JumpToCab(cab);
  ShowPictureById(id);
}

void CQvDBMainView::OnJumpToOwnBox() {
  // The photo under the last press is preferred, which is the right-clicked one when the command
  // comes from the menu. The current photo serves when the press lay beside the items.
  int item = m_thumbs.HitTest(m_ptPress.x, m_ptPress.y);
  if (item < 0) item = m_thumbs.GetListIndex();
  if (item >= 0) JumpToOwnBox(item);
}

// ---- mail -------------------------------------------------------------------------------------------------------

void CQvDBMainView::OnUpdateMail(CCmdUI* pCmdUI) {
  // In the list and the file list the current row selects its thumbnail.
  pCmdUI->Enable(g_toolDialogs.MailSize && m_pCab && !SelectedItems().empty());
}

namespace {
// Work copies of the photos for one mail, in a private folder of the
// user's temporary folder; gone with the object, whatever happened.
class MailCopies {
 public:
  MailCopies() {
    const char* tmp = getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/nxmailXXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
    // buffer. If it fails, m_dir stays empty, Make returns an empty path, and the mail gets the
    // stored files.
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) m_dir = name.data();
  }
  ~MailCopies() {
    // The files go first, because a folder can only be removed when it is empty.
    for (const CString& f : m_files) ::DeleteFile(f);
    if (!m_dir.IsEmpty()) ::RemoveDirectory(m_dir);
  }
  // "<name>_tmp<ext>" of the stored file, inside the private folder.
  CString Make(const CString& stored) {
    if (m_dir.IsEmpty()) return CString();
    int slash = std::max(stored.ReverseFind('/'), stored.ReverseFind('\\'));
    CString file = stored.Mid(slash + 1);
    int dot = file.ReverseFind('.');
    // Only a dot after the first character starts an extension: "IMG1.jpg" becomes "IMG1_tmp.jpg",
    // while ".jpg" becomes ".jpg_tmp".
    CString name = dot > 0 ? file.Left(dot) : file, ext = dot > 0 ? file.Mid(dot) : CString();
    CString path = m_dir + "/" + name + "_tmp" + ext;
    // Noted before the copy is written, so a half-written file is deleted too.
    m_files.push_back(path);
    return path;
  }
  const CString& Dir() const { return m_dir; }

 private:
  CString m_dir;
  std::vector<CString> m_files;
};
}  // namespace

int CQvDBMainView::MailSelectedPictures() {
  std::vector<int> items = SelectedItems();
  if (!m_pCab || items.empty() || !g_toolDialogs.MailSize) return 0;
  if (IsSetToHotmail()) {
    MessageBox("Hotmailには対応していません。", AfxGetAppName(), MB_OK);
    return 0;
  }
  SIZE size = {0, 0};
  int keepSmaller = 0;
  if (g_toolDialogs.MailSize(this, &size, &keepSmaller) != IDOK) return 0;
  // Declared before the mail object and therefore destroyed after it, so the work copies exist for
  // as long as the mail does.
  MailCopies copies;
  CIMapi mail;
  if (mail.Error()) return 0;
  int attached = 0;
  for (int i : items) {
    CPicture* pic = PictureAt(i);
    if (!pic) continue;
    pic->Init(1);
    // The receiver sees the Japanese name with the stored file's extension,
    // or the stored file's own name.
    CString stored = pic->GetPicFileName(1), japanese = pic->GetPicJpnName(), attach = stored;
    if (size.cx > 0 && size.cy > 0) {
      CString w, h;
      pic->GetField("PIC_WIDTH", w);
      pic->GetField("PIC_HEIGHT", h);
      int longSide = std::max(atoi(w), atoi(h)), shortSide = std::min(atoi(w), atoi(h));
      // Comparing long side with width and short side with height makes the test independent of
      // orientation: a 768 by 1024 portrait fits a size of 1024 by 768.
      BOOL fits = size.cx >= longSide && size.cy >= shortSide;
      // A photo that fits is attached as stored only when keeping smaller ones was chosen;
      // otherwise it goes through ResizeCopy too.
      if (!(keepSmaller && fits)) {
        CString work = copies.Make(stored);
        std::vector<char> dst(work.GetLength() + 1);
        memcpy(dst.data(), (LPCTSTR)work, dst.size());
        // ResizeCopy receives a pointer, so it gets a copy and the chosen size stays intact for
        // the next photo. If the work path is empty or the resize fails, attach still names the
        // stored file.
        SIZE box = size;
        if (!work.IsEmpty() && ResizeCopy(stored, dst.data(), 0, 80, &box)) attach = work;
      }
    }
    pic->Exit();
    int slash = std::max(japanese.ReverseFind('/'), japanese.ReverseFind('\\'));
    CString shown = japanese.Mid(slash + 1);
    if (mail.Attach(attach, shown.IsEmpty() ? nullptr : (LPCTSTR)shown)) attached++;
  }
  if (attached) mail.Send();
  return attached;
}

void CQvDBMainView::OnMail() { MailSelectedPictures(); }

// ---- the list grid: header sort, row numbers, keys, clearing cells, drag ---------------------------------

namespace {
// These are the same six fields from which MovePictureToClassBox finds a photo's box, so the two
// lists have to be changed together.
bool IsWorkKind(const CString& name) {
  static const char* const kKinds[] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"};
  for (const char* k : kKinds)
    if (name == k) return true;
  return false;
}
}  // namespace

// Whether the list may change the field's cells in place.
BOOL CQvDBMainView::IsFieldWritable(const SITEFIELDSINFO& f) {
  CQvDBMainDoc* doc = GetDocument();
  if (f.Attr() & 0x8000) return FALSE;
  if (MainOption.m_bNoEditKosyu && IsWorkKind(f.Name())) return FALSE;
  // The field the construction's photos are narrowed by.
  if (doc && doc->m_pCon && (doc->m_pCon->GetTreeDspMode() & 0x01)) {
    // Editing the field that narrows the view could take the photo out of the set being shown. Bit
    // 0x02 tells which of the two fields that is, and counts only together with bit 0x01.
    const char* narrowing = (doc->m_pCon->GetTreeDspMode() & 0x02) ? "代表写真" : "撮影箇所";
    if (f.Name() == narrowing) return FALSE;
  }
  return TRUE;
}

void CQvDBMainView::OnGridClickCell(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (nm->row > 0) return OnGridDataClick(*nm);
  // Column 0 holds the row numbers, so column c belongs to picture field c - 1. Clicks outside the
  // field columns do nothing.
  if (nm->row != 0 || nm->col < 1 || nm->col > sitefields::fldPicture.GetSize()) return;
  if (!doc || !doc->m_pCon || !doc->m_pCon->CanEdit(1)) return;
  // A header click sorts the box by the field, the other way on a second click.
  const SITEFIELDSINFO& f = sitefields::fldPicture.GetAt(nm->col - 1);
  // The scroll position is noted before the sort and put back after it, so that the clicked column
  // stays where it was.
  int left = m_grid.GetLeftCol();
  doc->SetPhotoSort(f.Name(), f.View(), -1);
  if (m_grid.GetRows() > 1) {
    m_grid.SetLeftCol(left);
    m_grid.MoveCurrent(1, nm->col);
  }
  doc->NotifyCabChanged(m_nCurCab);
}

void CQvDBMainView::OnGridDblClickCell(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (nm->col != 0 || nm->row < 1 || !doc || (doc->m_pCon && doc->m_nLockUpdate > 0)) return;
  m_thumbs.SetListIndex(nm->row - 1);
  OnPicInfo();
}

void CQvDBMainView::OnGridChangeRow(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
  *pResult = 0;
  // The current photo follows the grid's current row in every mode.
  if (nm->row < 1 || nm->row - 1 >= m_thumbs.GetCount()) return;
  // The photo commands work on the thumbnails' selection, so the grid's current row is mirrored
  // there as a selection of exactly one.
  m_thumbs.ClearSelectItem();
  m_thumbs.SetListIndex(nm->row - 1);
  m_thumbs.SetIsItemSelected(nm->row - 1, 1);
}

void CQvDBMainView::OnGridKeyDown(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || doc->m_nLockUpdate > 0) return;
  if (nm->shift == 2) {
    BOOL used = TRUE;
    switch (nm->keyCode) {
      case 'A': SelectAllPictures(); break;
      case 'C': RunIfEnabled(ID_EDIT_COPY); break;
      case 'V': RunIfEnabled(ID_EDIT_PASTE); break;
      case 'X': RunIfEnabled(ID_EDIT_CUT); break;
      default: used = FALSE;
    }
    if (used) *pResult = 1;
    return;
  }
  // OnGridDataKey gets the first chance at an unmodified key. A result of 1 marks the key as used,
  // also for Delete.
  if (nm->shift == 0 && OnGridDataKey(nm->keyCode)) {
    *pResult = 1;
    return;
  }
  if (nm->shift == 0 && nm->keyCode == VK_DELETE) {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    short kind = m_grid.GetSelRange(0, &r1, &c1, &r2, &c2);
    // Several ranges, or a single one of kind 3, are cleared here. For other selections the result
    // stays 0 and Delete is left to the grid.
    if (m_grid.GetSelRangeCount() > 1 || kind == 3) {
      ClearSelectedCells();
      *pResult = 1;
    }
  }
}

void CQvDBMainView::OnGridMouseDown(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
  *pResult = 0;
  m_ptPress = CPoint(nm->x, nm->y);
  int row = -1, col = -1;
  // A press on a row number arms a drag of the selected rows.
  m_nPressButton = m_grid.HitTest(nm->x, nm->y, &row, &col) == 2 || (row >= 1 && col == 0) ? 3 : 0;
}

void CQvDBMainView::OnGridMouseMove(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (m_nPressButton != 3 || !doc || !doc->m_pCon || doc->m_nLockUpdate > 0) return;
  // Rows start to drag after 3 pixels in either direction, against 12 for thumbnails.
  if (std::abs(nm->x - m_ptPress.x) < 3 && std::abs(nm->y - m_ptPress.y) < 3) return;
  m_nPressButton = 0;
  // The comparison is exact: a second held button or a modifier key gives up the drag, and the
  // press is already disarmed by then.
  if (nm->button != MK_LBUTTON || nm->shift != 0) return;
  // A move leaves the box changed; unless the view was filled again meanwhile
  // it is brought up to date here.
  if (BeginPictureDrag() == DROPEFFECT_LINK && m_bRefresh) RefreshCabinet();
}

void CQvDBMainView::OnUpdateClearCells(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  BOOL on = doc && doc->m_pCon && m_pCab && m_nViewMode == PV_LIST && doc->m_nLockUpdate <= 0 &&
            !(g_pDBSystem && g_pDBSystem->IsDBLock()) && doc->m_pCon->CanEdit(1);
  if (on) {
    // One cell, one block or mixed ranges; never whole rows alone.
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // Starts as TRUE so that a grid without any selected range also leaves the command off.
    BOOL rowsOnly = TRUE;
    for (short k = 0; k < (short)m_grid.GetSelRangeCount(); k++)
      if (m_grid.GetSelRange(k, &r1, &c1, &r2, &c2) != 1) rowsOnly = FALSE;
    on = !rowsOnly;
  }
  if (on && !doc->IsNoFillingCab(m_nCurCab)) on = !CDBSystem::IsLock(30) && !CDBSystem::IsLock(2);
  pCmdUI->Enable(on);
}

void CQvDBMainView::OnClearCells() {
  if (m_nViewMode != PV_LIST) {
    MessageBox("複数の選択範囲をコピーまたは、切り取りすることはできません。", AfxGetAppName(), MB_OK);
    return;
  }
  ClearSelectedCells();
}

int CQvDBMainView::ClearSelectedCells() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !m_pCab) return 0;
  if (MessageBox("選択された項目を削除します。削除された項目は元に戻せません。\n処理を続けてもよろしいですか？",
                 AfxGetAppName(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
    return 0;
  // The last column is bounded by the field table as well as by the grid, because c - 1 is used as
  // an index into that table.
  int lastRow = m_grid.GetRows() - 1, lastCol = std::min(m_grid.GetCols() - 1, (int)sitefields::fldPicture.GetSize());
  std::vector<std::pair<int, int>> cells;
  for (short k = 0; k < (short)m_grid.GetSelRangeCount(); k++) {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    short kind = m_grid.GetSelRange(k, &r1, &c1, &r2, &c2);
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    // Kind 1 is stretched over all field columns and kind 2 over all data rows. Columns 3 to 4 of
    // a grid with 11 rows thus give rows 1 to 10, or 20 cells.
    if (kind == 1) c1 = 1, c2 = lastCol;
    if (kind == 2) r1 = 1, r2 = lastRow;
    for (int r = std::max(1, r1); r <= std::min(r2, lastRow); r++)
      for (int c = std::max(1, c1); c <= std::min(c2, lastCol); c++) cells.emplace_back(r, c);
  }
  int cleared = 0;
  BOOL classCleared = FALSE;
  // Set during the whole run of edits and reset after it. The loop must not be left by a return,
  // or the mark would stay on.
  m_bGridWriting = 1;
  for (auto [r, c] : cells) {
    const SITEFIELDSINFO& f = sitefields::fldPicture.GetAt(c - 1);
    CPicture* pic = PictureAt(r - 1);
    // The row is filled before its text is read; a row not yet loaded would otherwise look empty
    // and be skipped.
    FillRequestedRows(r, r);
    if (!pic || !IsFieldWritable(f) || pic->IsLock(0) > 1) continue;
    // Empty cells are not counted. This also covers overlapping ranges, where a cell is listed
    // twice but is already empty the second time.
    if (m_grid.GetTextMatrix(r, c).IsEmpty()) continue;
    if (EditField(r, c, "")) {
      cleared++;
      if (f.Name() == kClassField) classCleared = TRUE;
    }
  }
  m_bGridWriting = 0;
  // Sent once after the loop, however many class cells were cleared, and posted so that it is
  // handled after this command has finished.
  if (classCleared)
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(1034, 400);
  return cleared;
}

// ---- tooltips ------------------------------------------------------------------------------------------------------

CString CQvDBMainView::TooltipText(LPCTSTR lpszTitle, LPCTSTR lpszMime, int nColor, int nWidth, int nHeight,
                                   long lFileSize, LPCTSTR lpszStored, BOOL bUnsorted) {
  // The number is a colour depth in bits. One without a case, such as the 0 that atoi makes of an
  // empty field, is shown as unknown.
  const char* colours;
  switch (nColor) {
    case 1: colours = "MONO"; break;
    case 4: colours = "16"; break;
    case 8: colours = "256"; break;
    case 16: colours = "High color"; break;
    case 24:
    case 32: colours = "True color"; break;
    default: colours = "不明"; break;
  }
  CString stored = lpszStored ? lpszStored : "";
  int slash = std::max(stored.ReverseFind('/'), stored.ReverseFind('\\'));
  CString file = stored.Mid(slash + 1);
  // Sizes are rounded up to whole kilobytes: 1 byte gives 1, 1024 bytes give 1, 1025 give 2, and 0
  // stays 0.
  long kb = (lFileSize + 1023) / 1024;
  CString text;
  if (bUnsorted)
    text.Format("MIME    %s\n色数     %s\n解像度  %dx%d\nサイズ   %ldKB\n内部ファイル名\n%s", lpszMime ? lpszMime : "",
                colours, nWidth, nHeight, kb, (LPCTSTR)file);
  else
    text.Format("ﾀｲﾄﾙ    %s\nMIME    %s\n色数     %s\n解像度  %dx%d\nサイズ   %ldKB\n内部ファイル名\n%s",
                lpszTitle ? lpszTitle : "", lpszMime ? lpszMime : "", colours, nWidth, nHeight, kb, (LPCTSTR)file);
  return text;
}

CString CQvDBMainView::ItemTooltip(int nItem) {
  CQvDBMainDoc* doc = GetDocument();
  if (nItem < 0 || m_nViewMode == PV_LIST || m_nViewMode == PV_FILES || !doc) return CString();
  CPicture* pic = PictureAt(nItem);
  if (!pic) return CString();
  // Everything needed is copied into local strings between Init and Exit, so the text can be put
  // together after the picture has been released.
  pic->Init(0);
  CString title = pic->Name(), path, colour, width, height, size;
  pic->GetField("PIC_SAVEPATH", path);
  pic->GetField("PIC_COLOR", colour);
  pic->GetField("PIC_WIDTH", width);
  pic->GetField("PIC_HEIGHT", height);
  pic->GetField("PIC_FILESIZE", size);
  CString file = pic->GetPicFileName(1);
  pic->Exit();
  return TooltipText(title, FileCheck::GetMime(file), atoi(colour), atoi(width), atoi(height), atol(size), path,
                     doc->IsNoFillingCab(m_nCurCab));
}
