// Drag and drop of the unsorted box tree: boxes dragged within the tree,
// photos dropped onto a box, files from the file manager.
#include "ExtView.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <MessageDlg.h>

#include <cstdlib>

#include "PhotoDragBlock.h"
#include "MainFrm.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "resource.h"

namespace {

// The Alt bit of the OLE key state. It is masked together with Shift and Ctrl so that a left drag
// with Alt held matches none of the accepted combinations and is refused.
const DWORD kAltKey = 0x20;

// A payload of the drag, checked against its size.
bool ReadNode(COleDataObject* data, UINT cf, CPhotoDragBlock& node, HGLOBAL& block) {
  // Cleared first so that a false return leaves null here. Callers try two formats in a row with
  // the same variable and free whatever is left in it at the end.
  block = nullptr;
  if (!data || !cf || !data->IsDataAvailable((CLIPFORMAT)cf)) return false;
  // Numbers of another database name other photos and boxes here.
  if (IsForeignDragOrigin(data)) return false;
  // GetGlobalData hands over a block that the receiver must free. On success that duty passes to
  // the caller, who needs the block for as long as the node is attached to it; when Attach refuses
  // it, it is freed here.
  block = data->GetGlobalData((CLIPFORMAT)cf);
  if (!block) return false;
  if (!node.Attach(block)) {
    ::GlobalFree(block);
    block = nullptr;
    return false;
  }
  return true;
}

// Asks before a box move unless the option is off. A ticked check box turns the question off for
// later moves only when the answer is Yes; after No the function has already returned and the tick
// is ignored.
bool ConfirmMove() {
  if (!MainOption.m_bMoveCheck) return true;
  int check = 0;
  if (MessageDlg("指定された写真箱を移動します。よろしいですか？", "移動の確認", MB_YESNO, &check) != IDYES) return false;
  if (check) MainOption.m_bMoveCheck = 0;
  return true;
}

}  // namespace

// The point comes in the view's client coordinates while HitTest wants the tree's, so it is
// converted by way of the screen. The result is null where there is no item.
HTREEITEM CExtView::TargetAt(CPoint point) {
  CPoint c = point;
  ClientToScreen(&c);
  m_tree.ScreenToClient(&c);
  UINT flags = 0;
  return m_tree.HitTest(c, &flags);
}

// The message carries the current user's name, because an unsorted tree belongs to one user.
void CExtView::NotifyUnsortedChanged() {
  CString user;
  CDBSystem::GetCurName(user);
  CDBSystem::QueAllUserMsg(UMSG_UNSORTED_USER, user);
}

// ---- starting a box drag ---------------------------------------------------------------------------

void CExtView::OnTreeMouse(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* n = reinterpret_cast<NMNOTIFYTREE*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* pDoc = GetDocument();
  CPoint pt(n->x, n->y);
  switch ((int)pNMHDR->code) {
    case NTN_LBUTTONDOWN:
    case NTN_RBUTTONDOWN: {
      // The press only records the start point and a candidate item; the drag itself begins in the
      // mouse move case once the pointer has travelled far enough.
      m_ptDown = pt;
      UINT flags = 0;
      HTREEITEM h = m_tree.HitTest(pt, &flags);
      int box = h ? (int)m_tree.GetItemData(h) : 0;
      CCabinet* cab = pDoc && box ? pDoc->FindCab(box) : nullptr;
      if (h) CDBSystem::SetOtherAccessMode(HasOtherUserMark(box) ? 1 : 0);
      // The unsorted root box and the trash box are never dragged.
      m_hDragCandidate = cab && !cab->IsRootCab() && !cab->IsTrashBox() ? h : nullptr;
      break;
    }
    case NTN_MOUSEMOVE:
      // A move without a button held means the release was missed, so the candidate is dropped.
      // The distance is the sum of both axes and must exceed 16: 10 across and 6 down does nothing
      // yet, 10 across and 7 down starts the drag.
      if (!(n->flags & (MK_LBUTTON | MK_RBUTTON))) m_hDragCandidate = nullptr;
      else if (m_hDragCandidate && std::abs(pt.x - m_ptDown.x) + std::abs(pt.y - m_ptDown.y) > 16) BeginCabDrag();
      break;
    default:
      m_hDragCandidate = nullptr;
      break;
  }
}

void CExtView::BeginCabDrag() {
  CQvDBMainDoc* pDoc = GetDocument();
  int box = m_hDragCandidate ? (int)m_tree.GetItemData(m_hDragCandidate) : 0;
  // Cleared before DoDragDrop, which runs its own message loop until the drop, so that later mouse
  // moves cannot start a second drag from the same press.
  m_hDragCandidate = nullptr;
  CCabinet* cab = pDoc ? pDoc->FindCab(box) : nullptr;
  if (!cab || !cab->ItemCon()) return;
  {
    CWaitCursor wait;
    CPhotoDragBlock node;
    node.Alloc(64);
    // The construction and box numbers are what GetCabDropEffect later compares with the document
    // before it accepts the drop.
    node.Header()->lCon = (LONG)cab->ItemCon()->ID();
    node.Header()->lCab = box;
    node.Header()->dwSender = (DWORD)(ULONG_PTR)AfxGetInstanceHandle();
    HGLOBAL cabBlock = node.Detach();
    HGLOBAL picBlock = nullptr;
    // A box drag also offers the box's photos as a second format. Targets that understand both
    // must therefore look for the box format first, as OnDragOver and OnDrop do.
    if (CQvDBMainView* view = pDoc->GetMainView()) picBlock = view->BuildCabinetPictureBlock(box);
    // The data source is a member reused by each drag, so what the previous one cached has to go
    // first.
    m_dataSource.Empty();
    if (cabBlock) m_dataSource.CacheGlobalData((CLIPFORMAT)g_cfDragCabinet, cabBlock);
    if (picBlock) m_dataSource.CacheGlobalData((CLIPFORMAT)g_cfDragPicture, picBlock);
    OfferDragOrigin(m_dataSource);
  }
  // The two effects stand for places, not for copying: LINK puts the box above the target and COPY
  // puts it inside.
  m_dataSource.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_LINK, nullptr, &m_dropSource);
}

// ---- effects ----------------------------------------------------------------------------------------------

DROPEFFECT CExtView::GetCabDropEffect(const CPhotoDragBlock& node, HTREEITEM hTarget, DWORD dwKeyState) {
  CQvDBMainDoc* pDoc = GetDocument();
  // An item without a parent is refused as a target, since nothing can be placed beside the root.
  if (!hTarget || !m_tree.GetParentItem(hTarget) || !pDoc || !pDoc->m_pCon || !node.Header()) return DROPEFFECT_NONE;
  int source = (int)node.Header()->lCab, target = (int)m_tree.GetItemData(hTarget);
  CCabinet* src = pDoc->FindCab(source);
  if (!src || !src->ItemCon() || node.Header()->lCon != (LONG)src->ItemCon()->ID()) return DROPEFFECT_NONE;
  // A box can't go into or beside its own sub-boxes; that would cut the branch off from the tree.
  if (target == source || IsDescendantCab(source, target)) return DROPEFFECT_NONE;
  // Unsorted boxes stay among unsorted boxes, either way.
  if (pDoc->IsNoFillingCab(source) != pDoc->IsNoFillingCab(target)) return DROPEFFECT_NONE;
  if (g_pDBSystem && (g_pDBSystem->IsDBLock() || g_pDBSystem->IsOtherUserAccessCab(-1, source)))
    return DROPEFFECT_NONE;
  if (HasOtherUserMark(source) || !IsEditable()) return DROPEFFECT_NONE;
  DWORD mods = dwKeyState & (MK_SHIFT | MK_CONTROL | kAltKey);
  // Tested before the modifiers: a right drag answers with both effects at once, and OnDrop takes
  // that combination as the sign to show the menu.
  if (dwKeyState & MK_RBUTTON) return DROPEFFECT_COPY | DROPEFFECT_LINK;
  // With the left button, no key means above the target and Shift means into it. Any other
  // combination is refused.
  if (mods == 0) return DROPEFFECT_LINK;
  if (mods == MK_SHIFT) return DROPEFFECT_COPY;
  return DROPEFFECT_NONE;
}

DROPEFFECT CExtView::GetPicDropEffect(const CPhotoDragBlock& node, HTREEITEM hTarget, DWORD dwKeyState) {
  CQvDBMainDoc* pDoc = GetDocument();
  if (!hTarget || !pDoc || !pDoc->m_pCon || !node.Header()) return DROPEFFECT_NONE;
  // The photos must come from the construction of the box now shown; when that box can't be found,
  // the document's own construction is used for the comparison.
  CCabinet* current = pDoc->FindCab(pDoc->m_nCurCab);
  long currentCon = current && current->ItemCon() ? current->ItemCon()->ID() : pDoc->m_pCon->ID();
  if (node.Header()->lCon != (LONG)currentCon) return DROPEFFECT_NONE;
  int source = (int)node.Header()->lCab, target = (int)m_tree.GetItemData(hTarget);
  BOOL unsorted = pDoc->IsNoFillingCab(source);
  // In this display mode a single photo that may not be moved refuses the whole drop. Photos from
  // an unsorted box skip the check.
  if (!unsorted && (pDoc->m_pCon->GetTreeDspMode() & 0x10))
    if (CQvDBMainView* view = pDoc->GetMainView())
      for (int i = 0; i < node.GetCount(); i++)
        if (!view->CanMovePicture((long)node.GetPic(i))) return DROPEFFECT_NONE;
  if (target == source || pDoc->m_bReadOnly) return DROPEFFECT_NONE;
  // Photos land in an unsorted box only while this tree may be changed.
  if (!IsEditable()) return DROPEFFECT_NONE;
  if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(-1, source)) return DROPEFFECT_NONE;
  if (!unsorted && CDBSystem::IsLock(30)) return DROPEFFECT_NONE;
  DWORD mods = dwKeyState & (MK_SHIFT | MK_CONTROL | kAltKey);
  // Here LINK means move and COPY means copy, unlike in a box drag. Shift makes no difference to a
  // photo move.
  if (mods == 0 || mods == MK_SHIFT) {
    if (unsorted) return DROPEFFECT_LINK;
    CCabinet* t = pDoc->FindCab(target);
    // Moving to the trash box is governed by a different lock from moving to an ordinary box.
    return CDBSystem::IsLock(t && t->IsTrashBox() ? 2 : 1) ? DROPEFFECT_NONE : DROPEFFECT_LINK;
  }
  if (mods == MK_CONTROL) return unsorted || !CDBSystem::IsLock(0) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return DROPEFFECT_NONE;
}

// ---- the drop target ------------------------------------------------------------------------------------

DROPEFFECT CExtView::OnDragEnter(COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  // Forgetting the last item makes the OnDragOver call below work out a fresh effect instead of
  // reusing one from an earlier drag.
  m_hHover = nullptr;
  CQvDBMainDoc* pDoc = GetDocument();
  if (!pDoc || pDoc->m_nLockUpdate > 0) return m_dwLastEffect = DROPEFFECT_NONE;
  return m_dwLastEffect = OnDragOver(pData, dwKeyState, point);
}

void CExtView::OnDragLeave() {
  m_hHover = nullptr;
  m_tree.SelectDropTarget(nullptr);
  m_dwLastEffect = DROPEFFECT_NONE;
}

DROPEFFECT CExtView::OnDragOver(COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  CQvDBMainDoc* pDoc = GetDocument();
  CMainFrame* frame = pDoc ? pDoc->GetMainFrame() : nullptr;
  CPoint c = point;
  ClientToScreen(&c);
  m_tree.ScreenToClient(&c);
  UINT flags = 0;
  HTREEITEM h = frame ? frame->TrackDragOverTree(m_tree, c) : m_tree.HitTest(c, &flags);
  if (!pDoc || pDoc->m_nLockUpdate > 0) return m_dwLastEffect = DROPEFFECT_NONE;
  m_tree.SelectDropTarget(h);
  // The effect is kept while the pointer stays on one item, which spares fetching the payload on
  // each move. With no item under the pointer it is worked out again.
  if (h && h == m_hHover && m_dwLastEffect != DROPEFFECT_SCROLL) return m_dwLastEffect;
  m_hHover = h;
  CPhotoDragBlock node;
  HGLOBAL block = nullptr;
  DROPEFFECT effect = DROPEFFECT_NONE;
  // The box format comes first because a box drag carries photos too; the other order would treat
  // it as a photo drop.
  if (ReadNode(pData, g_cfDragCabinet, node, block)) {
    effect = GetCabDropEffect(node, h, dwKeyState);
  } else if (ReadNode(pData, g_cfDragPicture, node, block)) {
    effect = GetPicDropEffect(node, h, dwKeyState);
  } else if (h && pData && pData->IsDataAvailable(CF_HDROP) && IsEditable()) {
    if (HGLOBAL files = pData->GetGlobalData(CF_HDROP)) {
      CStringArray list;
      for (const std::string& f : COleDataSource::FilesOfDropBlock(files)) list.Add(f.c_str());
      ::GlobalFree(files);
      effect = pDoc->CanDropFiles(list) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
  }
  // The node lets go of the block before the block is freed.
  node.Empty();
  if (block) ::GlobalFree(block);
  return m_dwLastEffect = effect;
}

BOOL CExtView::OnDrop(COleDataObject* pData, DROPEFFECT, CPoint point) {
  CQvDBMainDoc* pDoc = GetDocument();
  HTREEITEM h = TargetAt(point);
  // Saved before the reset below. The decision rests on the effect OnDragOver last worked out, not
  // on the one passed in.
  DROPEFFECT effect = m_dwLastEffect;
  m_tree.SelectDropTarget(nullptr);
  m_hHover = nullptr;
  m_dwLastEffect = DROPEFFECT_NONE;
  if (!pDoc) return FALSE;
  CPhotoDragBlock node;
  HGLOBAL block = nullptr;
  BOOL result = FALSE;
  if (ReadNode(pData, g_cfDragCabinet, node, block)) {
    int source = (int)node.Header()->lCab, target = h ? (int)m_tree.GetItemData(h) : 0;
    CCabinet* t = pDoc->FindCab(target);
    if (h && t && effect != DROPEFFECT_NONE) {
      BOOL renamed = FALSE;
      HTREEITEM moved = nullptr;
      result = TRUE;
      // The trash box is tested before the effect, so a box dropped there is deleted whichever
      // button or key was used, and no menu appears.
      if (t->IsTrashBox()) {
        pDoc->DeleteCab(source, 1);
      } else if (effect == DROPEFFECT_COPY) {
        moved = MoveCabInto(target, source, &renamed);
      } else if (effect == DROPEFFECT_LINK) {
        moved = MoveCabAbove(target, source, &renamed);
      } else if (effect == (DROPEFFECT_COPY | DROPEFFECT_LINK) && pDoc->m_nLockUpdate <= 0) {
        // The menu commands take no arguments, so OnMoveAbove and OnMoveChild read the two boxes
        // from these members.
        m_nRightDropSource = source;
        m_nRightDropTarget = target;
        CPoint pt;
        ::GetCursorPos(&pt);
        if (QvApp()) QvApp()->TrackContextMenu(2, pt.x, pt.y, this);
      }
      if (moved) {
        m_tree.SelectItem(moved);
        // The user agreed to change a clashing name, so the label is opened for editing at once.
        if (renamed) m_tree.EditLabel(moved);
      }
    }
  } else if (ReadNode(pData, g_cfDragPicture, node, block)) {
    int source = (int)node.Header()->lCab, target = h ? (int)m_tree.GetItemData(h) : 0;
    CCabinet* t = pDoc->FindCab(target);
    if (h && t && target != source && (effect == DROPEFFECT_COPY || effect == DROPEFFECT_LINK)) {
      if (!t->IsTrashBox()) m_tree.SetItemImage(h, 2, 10);
      if (effect == DROPEFFECT_COPY) pDoc->StartPhotoCopy(target, source, node.GetCount(), node.Entries(), -1);
      else pDoc->MovePhotos(target, source, node.GetCount(), node.Entries(), -1);
      result = TRUE;
    }
  } else if (pData && pData->IsDataAvailable(CF_HDROP)) {
    // Files come from another program's window, so the main window is raised, without moving or
    // resizing it, before a message may appear.
    if (CWnd* main = AfxGetMainWnd()) ::SetWindowPos(main->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CCabinet* t = h ? pDoc->FindCab((int)m_tree.GetItemData(h)) : nullptr;
    if (!h) {
      MessageBox("ドロップ先の箱を選択してください。", nullptr, MB_OK);
    } else if (t && t->IsTrashBox()) {
      MessageBox("ごみ箱に新規の写真を登録することはできません。", nullptr, MB_OK);
    } else if (HGLOBAL files = pData->GetGlobalData(CF_HDROP)) {
      CStringArray list;
      for (const std::string& f : COleDataSource::FilesOfDropBlock(files)) list.Add(f.c_str());
      ::GlobalFree(files);
      result = pDoc->DropFiles(list, (int)m_tree.GetItemData(h), -1) > 0;
    }
  }
  node.Empty();
  if (block) ::GlobalFree(block);
  return result;
}

// ---- moving boxes -------------------------------------------------------------------------------------------

HTREEITEM CExtView::ReinsertMoved(int nSource, HTREEITEM hParent, HTREEITEM hAfter) {
  CQvDBMainDoc* pDoc = GetDocument();
  // Looked up before the insert, because afterwards two items carry the same box number and the
  // search could find the new one. A null hAfter means the box becomes the first child.
  HTREEITEM old = FindCabItem(nSource);
  HTREEITEM n = InsertCab(pDoc->FindCab(nSource), hParent, hAfter ? hAfter : TVI_FIRST);
  if (old) m_tree.DeleteItem(old);
  NotifyUnsortedChanged();
  return n;
}

HTREEITEM CExtView::MoveCabAbove(int nTarget, int nSource, BOOL* pRenamed) {
  CQvDBMainDoc* pDoc = GetDocument();
  if (pRenamed) *pRenamed = FALSE;
  CCabinet* source = pDoc ? pDoc->FindCab(nSource) : nullptr;
  CCabinet* target = pDoc ? pDoc->FindCab(nTarget) : nullptr;
  HTREEITEM hSource = FindCabItem(nSource), hTarget = FindCabItem(nTarget);
  CConstruction* owner = source ? source->ItemCon() : nullptr;
  if (!source || !target || !hSource || !hTarget || !owner || !ConfirmMove()) return nullptr;
  HTREEITEM hParent = m_tree.GetParentItem(hTarget);
  CCabinet* parent = hParent ? pDoc->FindCab((int)m_tree.GetItemData(hParent)) : nullptr;
  if (!parent) return nullptr;
  // The name is checked only when the parent changes; reordering among the same siblings adds no
  // new name.
  if (m_tree.GetParentItem(hSource) != hParent && !source->IsRightCabName(source->Name(), parent)) {
    if (MessageBox("既に同じ名称の写真箱があります。名称を変更して、移動しますか？", nullptr, MB_YESNO | MB_ICONWARNING) !=
        IDYES)
      return nullptr;
    if (pRenamed) *pRenamed = TRUE;
  }
  HTREEITEM hPrev = m_tree.GetPrevSiblingItem(hTarget);
  // With children A, B, C, dropping A above B finds A as B's previous sibling, so nothing is
  // written and the existing item is returned.
  if (hPrev == hSource) return hSource;  // already just above the target
  parent->Init(1);
  source->Init(1);
  int moved = owner->MoveCab(parent, source, target);
  // The new place is written with the record still open for writing.
  if (moved) source->UpdateCabinet();
  owner->CountPictureAll();
  // A box inserted between others shifts those after it, so the sort positions of the parent's
  // sub-boxes are written again.
  if (moved) RenumberSubCabs(parent);
  source->Exit();
  parent->Exit();
  // hPrev is still valid here: it was shown not to be the source's item, which is the one
  // ReinsertMoved deletes.
  return moved ? ReinsertMoved(nSource, hParent, hPrev) : nullptr;
}

HTREEITEM CExtView::MoveCabInto(int nTarget, int nSource, BOOL* pRenamed) {
  CQvDBMainDoc* pDoc = GetDocument();
  if (pRenamed) *pRenamed = FALSE;
  CCabinet* source = pDoc ? pDoc->FindCab(nSource) : nullptr;
  CCabinet* target = pDoc ? pDoc->FindCab(nTarget) : nullptr;
  HTREEITEM hTarget = FindCabItem(nTarget);
  CConstruction* owner = source ? source->ItemCon() : nullptr;
  if (!source || !target || !hTarget || !owner || !ConfirmMove()) return nullptr;
  if (!source->IsRightCabName(source->Name(), target)) {
    if (MessageBox("既に同じ名称の写真箱があります。名称を変更して、移動しますか？", nullptr, MB_YESNO | MB_ICONWARNING) !=
        IDYES)
      return nullptr;
    if (pRenamed) *pRenamed = TRUE;
  }
  target->Init(1);
  source->Init(1);
  // The null third argument names no sibling to go before, so the box becomes the last child,
  // matching TVI_LAST below.
  int moved = owner->MoveCab(target, source, nullptr);
  // The new place is written with the record still open for writing.
  if (moved) source->UpdateCabinet();
  owner->CountPictureAll();
  source->Exit();
  target->Exit();
  return moved ? ReinsertMoved(nSource, hTarget, TVI_LAST) : nullptr;
}

// Runs from the right-drop menu with the boxes OnDrop stored. If either can no longer be found, or
// the user declines, the move returns null and the selection stays.
void CExtView::OnMoveAbove() {
  BOOL renamed = FALSE;
  if (HTREEITEM h = MoveCabAbove(m_nRightDropTarget, m_nRightDropSource, &renamed)) {
    m_tree.SelectItem(h);
    if (renamed) m_tree.EditLabel(h);
  }
}

// The menu's counterpart for placing the box inside the target, as a left drag with Shift does.
void CExtView::OnMoveChild() {
  BOOL renamed = FALSE;
  if (HTREEITEM h = MoveCabInto(m_nRightDropTarget, m_nRightDropSource, &renamed)) {
    m_tree.SelectItem(h);
    if (renamed) m_tree.EditLabel(h);
  }
}
