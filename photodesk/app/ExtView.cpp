// The unsorted box tree.
#include "ExtView.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>

#include <SmallDlgs.h>
#include <afxole.h>

#include "BoxTreeDialogs.h"
#include "CabTreeText.h"
#include "DocCommands.h"
#include "PhotoDragBlock.h"
#include "LeftView.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "resource.h"

#include <vector>

// Shows the unsorted boxes as a tree and turns selection, menu, label editing and clipboard
// actions on it into calls to the document. Each item holds its box id as item data, and methods
// find items again by that id because refreshing deletes and recreates them. Selecting an item
// makes its box the document's current one, while the context menu records its box in
// m_nContextCab for the commands it sends. The selection is shared with CLeftView: this tree
// clears the other's when it takes the focus, and m_pLastTree remembers which was used last. New
// and renamed boxes are marked modified so that the idle refresh writes their captions.
IMPLEMENT_DYNCREATE(CExtView, CView)

BEGIN_MESSAGE_MAP(CExtView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_COMMAND(ID_EXT_ADDCAB, OnAddCab)
  ON_UPDATE_COMMAND_UI(ID_EXT_ADDCAB, OnUpdateAddCab)
  ON_COMMAND(ID_EXT_DELCAB, OnDeleteCab)
  ON_UPDATE_COMMAND_UI(ID_EXT_DELCAB, OnUpdateDeleteCab)
  ON_COMMAND(ID_EXT_RENAMECAB, OnRenameCab)
  ON_UPDATE_COMMAND_UI(ID_EXT_RENAMECAB, OnUpdateAddCab)
  ON_COMMAND(ID_EXT_EXPANDALL, OnExpandAll)
  ON_UPDATE_COMMAND_UI(ID_EXT_EXPANDALL, OnUpdateExpandAll)
  ON_COMMAND(ID_EXT_BULKADD, OnBulkAdd)
  ON_UPDATE_COMMAND_UI(ID_EXT_BULKADD, OnUpdateBulkAdd)
  ON_COMMAND(ID_EXT_CABINFO, OnCabInfo)
  ON_COMMAND(ID_EXT_EMPTYTRASH, OnEmptyTrash)
  ON_UPDATE_COMMAND_UI(ID_EXT_EMPTYTRASH, OnUpdateEmptyTrash)
  ON_UPDATE_COMMAND_UI(ID_EXT_CABINFO, OnUpdateCabInfo)
  ON_COMMAND(ID_EXT_MARKJUMP, OnMarkJump)
  ON_UPDATE_COMMAND_UI(ID_EXT_MARKJUMP, OnUpdateMarkJump)
  ON_COMMAND(ID_EXT_SENDMESSAGE, OnSendMessage)
  ON_UPDATE_COMMAND_UI(ID_EXT_SENDMESSAGE, OnUpdateSendMessage)
  ON_COMMAND(ID_EDIT_PASTE, OnPaste)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
  ON_NOTIFY(NM_RCLICK, 1, OnRClick)
  ON_NOTIFY(NTN_LBUTTONDOWN, 1, OnTreeMouse)
  ON_NOTIFY(NTN_RBUTTONDOWN, 1, OnTreeMouse)
  ON_NOTIFY(NTN_MOUSEMOVE, 1, OnTreeMouse)
  ON_NOTIFY(NTN_LBUTTONUP, 1, OnTreeMouse)
  ON_NOTIFY(NTN_RBUTTONUP, 1, OnTreeMouse)
  ON_COMMAND(ID_MOVE_ABOVE, OnMoveAbove)
  ON_COMMAND(ID_MOVE_CHILD, OnMoveChild)
  ON_NOTIFY(TVN_KEYDOWN, 1, OnKeyDown)
  ON_NOTIFY(NM_SETFOCUS, 1, OnSetFocusTree)
  ON_NOTIFY(TVN_SELCHANGING, 1, OnSelChanging)
  ON_NOTIFY(TVN_SELCHANGED, 1, OnSelChanged)
  ON_NOTIFY(TVN_BEGINLABELEDIT, 1, OnBeginLabelEdit)
  ON_NOTIFY(TVN_ENDLABELEDIT, 1, OnEndLabelEdit)
END_MESSAGE_MAP()

// Item images of the unsorted tree: 9/10 unsorted box, 0/1 ordinary box,
// 11 to 13 other users' marks.
enum { IMG_CAB = 0, IMG_CAB_SEL = 1, IMG_UNSORTED = 9, IMG_UNSORTED_SEL = 10, IMG_MARK_FIRST = 11, IMG_MARK_LAST = 13 };

// A context box of 0 means that no context menu has been opened yet; adding, deleting and renaming
// then fall back to the current box or the selected item.
CExtView::CExtView() : m_nContextCab(0) {}
CExtView::~CExtView() {}
CQvDBMainDoc* CExtView::GetDocument() const { return (CQvDBMainDoc*)m_pDocument; }

int CExtView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  // Registering needs the window, so it follows the base class. Returning -1 makes the creation of
  // the view fail.
  if (!m_dropTarget.Register(this)) return -1;
  CClientDC dc(this);
  TEXTMETRIC tm;
  if (dc.GetTextMetrics(&tm)) m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
  // The last argument is the control id 1, which the ON_NOTIFY entries of the message map name.
  // With another id the tree's notifications would not arrive.
  m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS |
                    TVS_SHOWSELALWAYS,
                CRect(0, 0, 10, 10), this, 1);
  return 0;
}

// Size messages can come before the tree has been created, hence the test of its window handle.
void CExtView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  if (m_tree.GetSafeHwnd()) m_tree.MoveWindow(0, 0, cx, cy);
}

void CExtView::OnDraw(CDC*) {}

void CExtView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  m_tree.SetIndent(20);
  // A view can be given its initial update more than once, so the image list is created only while
  // it has no handle.
  if (!m_images.GetSafeHandle() && m_images.Create(IDB_EXTTREE, 20, 0, RGB(255, 255, 255)))
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
}

void CExtView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint == PD_HINT_RELOAD) {
    m_tree.SelectItem(nullptr);
  } else if (!GetDocument() || !GetDocument()->m_pCon) {
    m_tree.SelectItem(nullptr);
    m_tree.DeleteAllItems();
  }
}

// The tree's background colour is the only record of its read-only state: the button face colour
// means read-only. Painting the tree in that colour for looks alone would disable its editing
// commands.
BOOL CExtView::IsEditable() { return GetTreeBkColor(m_tree) != ::GetSysColor(COLOR_BTNFACE); }

// Inserts a box and, by recursion, all boxes below it, children in box order. A null hAfter means
// last place, and a null box inserts nothing. The id in the item data is what FindCabItem searches
// for.
HTREEITEM CExtView::InsertCab(CCabinet* pCab, HTREEITEM hParent, HTREEITEM hAfter) {
  if (!pCab) return nullptr;
  pCab->SetModify(1);  // the idle refresh writes the caption
  BOOL unsorted = pCab->ItemCon() && pCab->ItemCon()->IsNoFilling();
  int img = unsorted ? IMG_UNSORTED : IMG_CAB, sel = unsorted ? IMG_UNSORTED_SEL : IMG_CAB_SEL;
  HTREEITEM h = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, pCab->Name(), img, sel, 0,
                                  0, (LPARAM)pCab->ID(), hParent, hAfter ? hAfter : TVI_LAST);
  for (int i = 0; i < pCab->CountCab(); i++) InsertCab(pCab->ItemCab(i), h, TVI_LAST);
  return h;
}

void CExtView::Rebuild() {
  CQvDBMainDoc* pDoc = GetDocument();
  if (!pDoc || !pDoc->m_pCon) return;
  // Deselecting first makes OnSelChanged see an empty selection, which it ignores. Otherwise boxes
  // could become current one after another while their items are being deleted.
  m_tree.SelectItem(nullptr);
  m_tree.DeleteAllItems();
  CConstruction* pNo = pDoc->m_pNoFilling;
  if (!pNo || !pNo->RootCab()) return;
  HTREEITEM h = InsertCab(pNo->RootCab(), TVI_ROOT, TVI_LAST);
  m_tree.Expand(h, TVE_EXPAND);
}

// Searches the item, its children and its following siblings, depth first. A null start gives
// null, so an empty tree or an item without children needs no test.
HTREEITEM CExtView::FindCabItemFrom(HTREEITEM h, int nCab) {
  for (; h; h = m_tree.GetNextSiblingItem(h)) {
    if ((int)m_tree.GetItemData(h) == nCab) return h;
    if (HTREEITEM c = FindCabItemFrom(m_tree.GetChildItem(h), nCab)) return c;
  }
  return nullptr;
}

HTREEITEM CExtView::FindCabItem(int nCab) { return FindCabItemFrom(m_tree.GetRootItem(), nCab); }

void CExtView::SelectCab(int nCab) {
  if (HTREEITEM h = FindCabItem(nCab)) m_tree.SelectItem(h);
}

// Replaces the branch of one box with a fresh one in the same place and selects it, which also
// makes the box current. When the box no longer exists, the branch is removed and nothing is
// selected here.
void CExtView::RefreshCab(int nCab) {
  HTREEITEM h = FindCabItem(nCab);
  CQvDBMainDoc* pDoc = GetDocument();
  if (!h || !pDoc) return;
  CCabinet* pCab = pDoc->FindCab(nCab);
  HTREEITEM parent = m_tree.GetParentItem(h);
  // Parent and previous sibling are read before the item is deleted, as they cannot be asked of a
  // deleted item.
  HTREEITEM prev = m_tree.GetPrevSiblingItem(h);
  m_tree.DeleteItem(h);
  // Without a previous sibling the box was the first one and goes back there through TVI_FIRST.
  // Passing null would make InsertCab append it at the end.
  HTREEITEM n = InsertCab(pCab, parent ? parent : TVI_ROOT, prev ? prev : TVI_FIRST);
  if (n) {
    m_tree.SelectItem(n);
    m_tree.Expand(n, TVE_EXPAND);
  }
}

void CExtView::RefreshRoot() {
  CQvDBMainDoc* pDoc = GetDocument();
  if (pDoc && pDoc->m_pNoFilling && pDoc->m_pNoFilling->RootCab()) RefreshCab((int)pDoc->m_pNoFilling->RootID());
}

// Adds an item for a box that already exists, below the selected item or the root, and opens its
// label editor. The caption is empty for now: OnBeginLabelEdit puts the box name into the editor
// and OnEndLabelEdit stores the result.
void CExtView::AddNewCabItem(int nCab) {
  CQvDBMainDoc* pDoc = GetDocument();
  CCabinet* pCab = pDoc ? pDoc->FindCab(nCab) : nullptr;
  HTREEITEM parent = m_tree.GetSelectedItem();
  if (!parent) parent = m_tree.GetRootItem();
  int img = IMG_UNSORTED, sel = IMG_UNSORTED_SEL;
  if (pCab && pCab->IsTrashBox()) img = sel = -1;
  HTREEITEM h = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, "", img, sel, 0, 0,
                                  (LPARAM)nCab, parent, TVI_LAST);
  m_tree.SelectItem(h);
  m_tree.EditLabel(h);
}

void CExtView::RemoveCabItem(int nCab) {
  if (HTREEITEM h = FindCabItem(nCab)) m_tree.DeleteItem(h);
  // Deleting the selected item may make the control select a neighbour, so the selection is read
  // afterwards and the document follows it.
  HTREEITEM sel = m_tree.GetSelectedItem();
  if (sel && GetDocument()) GetDocument()->SetCurrentCab((int)m_tree.GetItemData(sel));
}

void CExtView::BeginRename() {
  HTREEITEM h = m_tree.GetSelectedItem();
  CQvDBMainDoc* pDoc = GetDocument();
  if (!h || !pDoc) return;
  CCabinet* pCab = pDoc->FindCab((int)m_tree.GetItemData(h));
  if (pCab && pCab->IsTrashBox()) return;
  m_tree.EditLabel(h);
}

// Steps through the boxes in the order of a fully expanded tree, whether branches are open or not.
// Direction 0 goes forward, any other value back; -1 means that the box is not in the tree or has
// no neighbour on that side.
int CExtView::GetNextCabID(int nCab, int nDirection) {
  HTREEITEM h = FindCabItem(nCab);
  if (!h) return -1;
  HTREEITEM n = nullptr;
  if (nDirection == 0) {
    n = m_tree.GetChildItem(h);
    if (!n) n = m_tree.GetNextSiblingItem(h);
    // Climbs until an ancestor has a next sibling. With A holding A1 and A2, followed by B, a step
    // forward from A2 finds neither child nor sibling, goes up to A and returns B.
    for (HTREEITEM p = h; !n && p; p = m_tree.GetParentItem(p)) {
      HTREEITEM parent = m_tree.GetParentItem(p);
      if (!parent) break;
      n = m_tree.GetNextSiblingItem(parent);
    }
  } else {
    n = m_tree.GetPrevSiblingItem(h);
    if (n) {
      // The box before is the last one at the bottom of the previous sibling's branch. With A
      // holding A1 and A2, a step back from B goes to A, then to its first child A1 and along to
      // A2.
      for (HTREEITEM c = m_tree.GetChildItem(n); c; c = m_tree.GetChildItem(n)) {
        n = c;
        while (HTREEITEM s = m_tree.GetNextSiblingItem(n)) n = s;
      }
    } else {
      n = m_tree.GetParentItem(h);
    }
  }
  return n ? (int)m_tree.GetItemData(n) : -1;
}

// Tells whether nCab lies above nOther by climbing from nOther. The climb starts with the box
// above nOther, so two equal ids give FALSE.
BOOL CExtView::IsDescendantCab(int nCab, int nOther) {
  CQvDBMainDoc* pDoc = GetDocument();
  CConstruction* pCon = pDoc ? pDoc->m_pCon : nullptr;
  if (!pCon) return FALSE;
  CCabinet* p = pCon->FindByID(nOther);
  // The limit of 10000 steps ends the climb even if the parent links form a ring.
  for (int guard = 0; p && guard < 10000; guard++) {
    p = pCon->FindByPID((int)p->ID());
    if (p && (int)p->ID() == nCab) return TRUE;
  }
  return FALSE;
}

// Marks are read from the item images 11 to 13, not from the database, so the answer is only as
// fresh as the images. Without bSubTree only the item itself counts.
BOOL CExtView::HasMarkFrom(HTREEITEM h, BOOL bSubTree) {
  int img = -1, sel = -1;
  m_tree.GetItemImage(h, img, sel);
  if (img >= IMG_MARK_FIRST && img <= IMG_MARK_LAST) return TRUE;
  if (!bSubTree) return FALSE;
  for (HTREEITEM c = m_tree.GetChildItem(h); c; c = m_tree.GetNextSiblingItem(c))
    if (HasMarkFrom(c, TRUE)) return TRUE;
  return FALSE;
}

BOOL CExtView::HasOtherUserMark(int nCab) {
  HTREEITEM h = FindCabItem(nCab);
  return h && HasMarkFrom(h, TRUE);
}

BOOL CExtView::IsMarkedCab(int nCab) {
  HTREEITEM h = FindCabItem(nCab);
  return h && HasMarkFrom(h, FALSE);
}

void CExtView::RefreshCabName(CCabinet* pCab) {
  if (!pCab) return;
  CString name;
  pCab->GetFieldData("CAB_NAME", name);
  // Name() returns a reference, so this replaces the name held by the box object. The caption is
  // blanked below and, with the box marked modified, left to the idle refresh.
  pCab->Name() = name;
  pCab->SetModify(1);
  if (HTREEITEM h = FindCabItem((int)pCab->ID())) m_tree.SetItemText(h, "");
}

// Writes each box's position below its parent into CAB_SORT, counted from 0: three boxes get 0, 1
// and 2. A null entry is skipped but still uses up its number.
void RenumberSubCabs(CCabinet* pParent) {
  if (!pParent) return;
  for (int i = 0; i < pParent->CountCab(); i++) {
    CCabinet* pSub = pParent->ItemCab(i);
    if (!pSub) continue;
    pSub->Init(0);
    CString pos;
    pos.Format("%d", i);
    pSub->SetFieldData("CAB_SORT", pos);
    pSub->Exit();
  }
}

// ---- Commands ------------------------------------------------------------------------
void CExtView::OnAddCab() {
  CQvDBMainDoc* pDoc = GetDocument();
  if (!pDoc) return;
  // AddCab is given no box, so the box of the context menu has to be made current first.
  if (m_nContextCab) pDoc->SetCurrentCab(m_nContextCab);
  pDoc->AddCab(TRUE);
}

// The message map uses this for renaming as well, and OnUpdateBulkAdd builds on it, so a changed
// condition affects all three commands.
void CExtView::OnUpdateAddCab(CCmdUI* pCmdUI) {
  CQvDBMainDoc* pDoc = GetDocument();
  CCabinet* pCab = pDoc ? pDoc->FindCab(m_nContextCab ? m_nContextCab : pDoc->m_nCurCab) : nullptr;
  pCmdUI->Enable(pDoc && pDoc->m_pCon && pCab && !pCab->IsTrashBox() && IsEditable() && g_pDBSystem &&
                 !g_pDBSystem->IsDBLock());
}

void CExtView::OnDeleteCab() {
  CQvDBMainDoc* pDoc = GetDocument();
  int nCab = m_nContextCab ? m_nContextCab : (pDoc ? pDoc->m_nCurCab : 0);
  CCabinet* pCab = pDoc ? pDoc->FindCab(nCab) : nullptr;
  if (!pCab) return;
  // The log text is made before the deletion, because the name cannot be read from the box
  // afterwards. It is written only when the box can no longer be found, so a deletion that did not
  // happen leaves no entry.
  CString log;
  log.Format("未整理箱から%sの写真箱を削除しました。", (LPCTSTR)pCab->Name());
  pDoc->DeleteCab(nCab, 1);
  if (!pDoc->FindCab(nCab)) pDoc->WriteLog(log);
}

void CExtView::OnUpdateDeleteCab(CCmdUI* pCmdUI) {
  CQvDBMainDoc* pDoc = GetDocument();
  int nCab = m_nContextCab ? m_nContextCab : (pDoc ? pDoc->m_nCurCab : 0);
  // The root of the unsorted boxes cannot be deleted.
  BOOL ok = pDoc && pDoc->m_pNoFilling && nCab != (int)pDoc->m_pNoFilling->RootID() && IsEditable() && g_pDBSystem &&
            !g_pDBSystem->IsDBLock();
  pCmdUI->Enable(ok);
}

void CExtView::OnRenameCab() {
  // BeginRename works on the selected item, so the context box is selected first.
  if (m_nContextCab) SelectCab(m_nContextCab);
  BeginRename();
}

void CExtView::OnExpandAll() {
  HTREEITEM h = FindCabItem(m_nContextCab);
  if (!h) h = m_tree.GetSelectedItem();
  if (!h) return;
  // The state of the start item decides for the whole branch: when it is open, all items below are
  // collapsed too, otherwise all are expanded.
  BOOL expand = !(m_tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED);
  struct Walk {
    CTreeCtrl& t;
    UINT code;
    void Run(HTREEITEM x) {
      t.Expand(x, code);
      for (HTREEITEM c = t.GetChildItem(x); c; c = t.GetNextSiblingItem(c)) Run(c);
    }
  } walk{m_tree, expand ? (UINT)TVE_EXPAND : (UINT)TVE_COLLAPSE};
  walk.Run(h);
  CQvDBMainDoc* pDoc = GetDocument();
  int ctx = (int)m_tree.GetItemData(h);
  if (!expand && pDoc && pDoc->m_pNoFilling) {
    // The current box hidden below the collapsed one gives way to it.
    CCabinet* p = pDoc->m_pNoFilling->FindByID(pDoc->m_nCurCab);
    for (int guard = 0; p && guard < 10000; guard++) {
      p = pDoc->m_pNoFilling->FindByPID((int)p->ID());
      if (p && (int)p->ID() == ctx) {
        m_tree.SelectItem(h);
        // Called explicitly because SelectItem sends no change notification when the item is
        // already selected.
        pDoc->SetCurrentCab(ctx);
        break;
      }
    }
  }
}

void CExtView::OnUpdateExpandAll(CCmdUI* pCmdUI) {
  HTREEITEM h = FindCabItem(m_nContextCab);
  if (!h) h = m_tree.GetSelectedItem();
  pCmdUI->Enable(h && m_tree.GetChildItem(h) != nullptr);
}

void CExtView::OnSelChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  HTREEITEM h = m_tree.GetSelectedItem();
  CQvDBMainDoc* pDoc = GetDocument();
  // An emptied selection changes neither the current box nor the tree used last, so this tree can
  // be cleared for CLeftView without side effects.
  if (h && pDoc) {
    pDoc->m_pLastTree = this;
    pDoc->SetCurrentCab((int)m_tree.GetItemData(h));
  }
}

void CExtView::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  NMTVDISPINFO* info = (NMTVDISPINFO*)pNMHDR;
  CQvDBMainDoc* pDoc = GetDocument();
  CCabinet* pCab = pDoc ? pDoc->FindCab((int)info->item.lParam) : nullptr;
  // The trash box and a read-only tree keep their names.
  *pResult = (!pCab || pCab->IsTrashBox() || !IsEditable()) ? 1 : 0;
  // The caption may still be blank or waiting for the idle refresh, so the editor is filled with
  // the name held by the box.
  if (!*pResult && pCab) {
    if (CEdit* edit = m_tree.GetEditControl()) edit->SetWindowText(pCab->Name());
  }
}

void CExtView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  NMTVDISPINFO* info = (NMTVDISPINFO*)pNMHDR;
  *pResult = 0;
  CQvDBMainDoc* pDoc = GetDocument();
  CCabinet* pCab = pDoc ? pDoc->FindCab((int)info->item.lParam) : nullptr;
  if (!pCab) return;
  // The text is null when editing was cancelled. An empty name is treated the same way, and the
  // old one stays.
  if (info->item.pszText && *info->item.pszText) {
    CString name = info->item.pszText;
    // Other users are told only when the name differs and has been stored.
    if (name != pCab->Name() && CQvDBMainDoc::StoreCabName(pCab, name)) {
      CString user;
      CDBSystem::GetCurName(user);
      CDBSystem::QueAllUserMsg(UMSG_UNSORTED_USER, user);
    }
  }
  pCab->SetModify(1);
  // The result 0 makes the control drop the typed text, so the caption is set here from the box.
  // After a failed store this brings the old name back.
  m_tree.SetItemText(info->item.hItem, pCab->Name());
}

// ---- Context menu, keys, paste -------------------------------------------------------------
void CExtView::ShowContextMenu(HTREEITEM hItem, CPoint ptScreen) {
  CQvDBMainDoc* pDoc = GetDocument();
  if (!hItem || !pDoc || pDoc->m_nLockUpdate > 0) return;
  m_nContextCab = (int)m_tree.GetItemData(hItem);
  // The chosen command is sent to the main window, which routes it through the active view. This
  // view therefore has to be active for its own handlers to be reached.
  if (CFrameWnd* frame = GetParentFrame())
    if (frame->GetActiveView() != this) frame->SetActiveView(this, FALSE);
  int saved = pDoc->m_nCurCab;
  pDoc->m_nCurCab = m_nContextCab;  // the menu of unsorted boxes
  UINT cmd = QvApp() ? QvApp()->TrackContextMenu(1, ptScreen.x, ptScreen.y, this, FALSE) : 0;
  // Put back before the command is sent: the swap is only for the menu's update handlers, and the
  // commands read m_nContextCab.
  pDoc->m_nCurCab = saved;
  if (cmd) {
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, cmd, 0);
    else SendMessage(WM_COMMAND, cmd, 0);
  }
}

void CExtView::OnRClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CPoint pt;
  ::GetCursorPos(&pt);
  // The menu needs screen coordinates and the hit test client coordinates, so a copy is converted.
  CPoint c = pt;
  m_tree.ScreenToClient(&c);
  UINT flags = 0;
  if (HTREEITEM h = m_tree.HitTest(c, &flags)) ShowContextMenu(h, pt);
}

void CExtView::OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  if (!(KeyState::Get() & 8)) return;
  UINT cmd = 0;
  switch (reinterpret_cast<NMTVKEYDOWN*>(pNMHDR)->wVKey) {
    case 'A': cmd = 32782; break;
    case 'C': cmd = ID_EDIT_COPY; break;
    case 'V': cmd = ID_EDIT_PASTE; break;
    case 'X': cmd = ID_EDIT_CUT; break;
    default: return;
  }
  CQvDBMainDoc* pDoc = GetDocument();
  // These keys go to the photo view and not to this tree, so pasting by key does not run OnPaste
  // of this view directly.
  if (CQvDBMainView* view = pDoc ? pDoc->GetMainView() : nullptr) view->SendMessage(WM_COMMAND, cmd);
}

void CExtView::OnSetFocusTree(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CQvDBMainDoc* pDoc = GetDocument();
  if (!pDoc) return;
  // Focus coming back with nothing selected returns to the tree used last.
  CView* last = pDoc->m_pLastTree;
  if (last && last != this && !m_tree.GetSelectedItem() && last->GetSafeHwnd()) {
    last->SetFocus();
    return;
  }
  // Only one of the two trees keeps a selection, so the box shown as selected belongs to the tree
  // in use.
  if (CLeftView* left = pDoc->GetLeftView()) left->GetTreeCtrl().SelectItem(nullptr);
  pDoc->m_pLastTree = this;
}

// Returns the first item, from h onward and depth first, whose box has no user moving or
// registering photos. It does not climb, so it gives null when all items from h on are busy, even
// if one further up is free.
HTREEITEM CExtView::FindOpenableItem(HTREEITEM h) {
  CQvDBMainDoc* pDoc = GetDocument();
  for (; h; h = m_tree.GetNextSiblingItem(h)) {
    CString user;
    if (CCabinet* cab = pDoc ? pDoc->FindCab((int)m_tree.GetItemData(h)) : nullptr) cab->GetPicMoveUser(user);
    if (user.IsEmpty()) return h;
    if (HTREEITEM c = m_tree.GetChildItem(h))
      if (HTREEITEM found = FindOpenableItem(c)) return found;
  }
  return nullptr;
}

void CExtView::OnSelChanging(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* tv = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  CQvDBMainDoc* pDoc = GetDocument();
  HTREEITEM next = tv->itemNew.hItem;
  // The check for other users is skipped while a photo task is running and when no construction is
  // open.
  if (next && pDoc && pDoc->m_pCon && g_bTaskIdle) {
    int box = (int)m_tree.GetItemData(next);
    if (CCabinet* cab = pDoc->FindCab(box)) {
      CString user;
      cab->GetPicMoveUser(user);
      if (!user.IsEmpty()) {
        *pResult = 1;
        // A box chosen by mouse or keyboard is refused with a message naming the user. A selection
        // made by the program moves on silently to the next box that can be opened, which passes
        // this check in a nested notification.
        if (tv->action == TVC_BYMOUSE || tv->action == TVC_BYKEYBOARD) {
          CString text;
          text.Format("指定の写真箱は『%s』さんが写真の移動または登録中のため開けません。", (LPCTSTR)user);
          MessageBox(text, nullptr, MB_OK);
        } else {
          m_tree.SelectItem(FindOpenableItem(next));
        }
        return;
      }
      CString id;
      CDBSystem::GetCurUser(id);
      // Records the box about to be opened in this user's own row of the user table.
      CDBSystem::SetUserTbl("CAB_RECNO", box, id);
    }
  }
  *pResult = pDoc && pDoc->m_nLockUpdate > 0 ? 1 : 0;
}

// The tree's own text comes first; the left tree's text is used only while this one is empty.
CString CExtView::BulkAddText() {
  if (!m_strBulkAdd.IsEmpty()) return m_strBulkAdd;
  CQvDBMainDoc* pDoc = GetDocument();
  CLeftView* left = pDoc ? pDoc->GetLeftView() : nullptr;
  return left ? left->m_strMultiAdd : CString();
}

void CExtView::OnBulkAdd() {
  CQvDBMainDoc* pDoc = GetDocument();
  CCabinet* under = pDoc ? pDoc->FindCab(m_nContextCab) : nullptr;
  CString rest = BulkAddText();
  if (rest.IsEmpty() || !under || under->IsTrashBox() || !FindCabItem(m_nContextCab)) return;
  std::vector<CCabinet*> created;
  AddCabTreeLevel(under, rest, &created);
  // Other users are notified only if at least one box was created, while the branch is refreshed
  // in either case.
  if (!created.empty()) {
    CString user;
    CDBSystem::GetCurName(user);
    CDBSystem::QueAllUserMsg(UMSG_UNSORTED_USER, user);
  }
  RefreshCab(m_nContextCab);
}

void CExtView::OnUpdateBulkAdd(CCmdUI* pCmdUI) {
  // The common rule runs first and the second test can only switch the command off, so it does not
  // loosen that rule.
  OnUpdateAddCab(pCmdUI);
  if (BulkAddText().IsEmpty()) pCmdUI->Enable(FALSE);
}

// Emptying the unsorted boxes' trash from its context menu.
void CExtView::OnEmptyTrash() {
  CQvDBMainDoc* pDoc = GetDocument();
  CCabinet* cab = pDoc ? pDoc->FindCab(m_nContextCab) : nullptr;
  CConstruction* con = cab ? cab->ItemCon() : nullptr;
  if (!cab || !cab->IsTrashBox() || !con || !IsEditable()) return;
  // The construction is passed explicitly, because the default would empty the trash of the open
  // construction instead of the unsorted boxes' trash.
  pDoc->EmptyTrash(con);
  RefreshCab(m_nContextCab);
}

void CExtView::OnUpdateEmptyTrash(CCmdUI* pCmdUI) {
  CQvDBMainDoc* pDoc = GetDocument();
  CCabinet* cab = pDoc ? pDoc->FindCab(m_nContextCab) : nullptr;
  CConstruction* con = cab ? cab->ItemCon() : nullptr;
  // The question about trash pictures comes last, so it is asked only once the cheaper tests have
  // passed and the construction is known.
  pCmdUI->Enable(cab && cab->IsTrashBox() && con && IsEditable() && !(g_pDBSystem && g_pDBSystem->IsDBLock()) &&
                 pDoc->HasTrashPictures(con));
}

void CExtView::OnCabInfo() {
  CQvDBMainDoc* pDoc = GetDocument();
  CCabinet* pCab = pDoc ? pDoc->FindCab(m_nContextCab) : nullptr;
  if (!pCab || !g_toolDialogs.CabProp) return;
  SelectCab(m_nContextCab);
  g_toolDialogs.CabProp(this, pDoc, pCab);
}

void CExtView::OnUpdateCabInfo(CCmdUI* pCmdUI) {
  CQvDBMainDoc* pDoc = GetDocument();
  CCabinet* pCab = pDoc && pDoc->m_pCon ? pDoc->FindCab(m_nContextCab) : nullptr;
  pCmdUI->Enable(g_toolDialogs.CabProp && pCab && !pCab->IsTrashBox() && g_pDBSystem && !g_pDBSystem->IsDBLock());
}

void CExtView::OnMarkJump() {
  CQvDBMainDoc* pDoc = GetDocument();
  if (!pDoc || !pDoc->m_pNoFilling || !g_toolDialogs.MarkJump || !FindCabItem(m_nContextCab)) return;
  int chosen = 0;
  // The jump needs both the dialog result 1236 and a box number above 0; any other ending leaves
  // the selection as it was.
  if (g_toolDialogs.MarkJump(this, pDoc->m_pNoFilling, m_nContextCab, &chosen) == 1236 && chosen > 0) SelectCab(chosen);
}

void CExtView::OnUpdateMarkJump(CCmdUI* pCmdUI) {
  CQvDBMainDoc* pDoc = GetDocument();
  pCmdUI->Enable(g_toolDialogs.MarkJump && pDoc && pDoc->m_pCon && pDoc->m_nLockUpdate <= 0);
}

void CExtView::OnSendMessage() {
  if (g_toolDialogs.BoxUsers && FindCabItem(m_nContextCab)) g_toolDialogs.BoxUsers(this, m_nContextCab);
}

void CExtView::OnUpdateSendMessage(CCmdUI* pCmdUI) {
  HTREEITEM h = FindCabItem(m_nContextCab);
  int img = -1, sel = -1;
  if (h) m_tree.GetItemImage(h, img, sel);
  // Only image 11 enables the command; 12 and 13 count as marks for HasMarkFrom but not here.
  // Without an item the image stays -1.
  pCmdUI->Enable(g_toolDialogs.BoxUsers && h && img == IMG_MARK_FIRST);
}

namespace {
// A clipboard that another window holds open counts as empty, so the command stays disabled until
// a later update. The mask keeps the 16 bits of a clipboard format number.
bool ClipboardHasPhotosOrFiles(CWnd* owner) {
  bool on = false;
  if (owner->OpenClipboard()) {
    on = ::IsClipboardFormatAvailable(g_cfDragPicture & 0xFFFF) || ::IsClipboardFormatAvailable(CF_HDROP);
    ::CloseClipboard();
  }
  return on;
}
}  // namespace

void CExtView::OnUpdatePaste(CCmdUI* pCmdUI) {
  CQvDBMainDoc* pDoc = GetDocument();
  // A read-only tree blocks pasting only while the current box is an unsorted one; for an ordinary
  // box its colour does not matter.
  BOOL on = pDoc && pDoc->m_pCon && pDoc->m_nLockUpdate <= 0 &&
            (!pDoc->IsNoFillingCab(pDoc->m_nCurCab) || IsEditable());
  pCmdUI->Enable(on && ClipboardHasPhotosOrFiles(this));
}

void CExtView::OnPaste() {
  CQvDBMainDoc* pDoc = GetDocument();
  if (!pDoc || !pDoc->m_pCon || pDoc->m_nLockUpdate > 0 || (g_pDBSystem && g_pDBSystem->IsDBLock())) return;
  if (!OpenClipboard()) return;
  HTREEITEM sel = m_tree.GetSelectedItem();
  bool refused = false;
  HANDLE block = ClipboardPhotoBlock(this, &refused);
  if (refused) return;
  if (HANDLE h = block) {
    CPhotoDragBlock node;
    if (node.Attach((HGLOBAL)h)) {
      // The handle belongs to the clipboard, so ownership is cleared before Empty is called below.
      node.m_bOwner = 0;
      CConstruction* unsorted = CDBSystem::GetNoFillingCab();
      LONG con = node.Header()->lCon;
      // Photos are accepted from the open construction or from the unsorted boxes, whose
      // construction has its own id. A block from any other construction is refused.
      if (con != (LONG)pDoc->m_pCon->ID() && !(unsorted && con == (LONG)unsorted->ID())) {
        MessageBox("異なる工事同士での写真データのペーストはできません。", nullptr, MB_OK);
      } else if (sel) {
        CWaitCursor wait;
        int box = (int)m_tree.GetItemData(sel);
        pDoc->StartPhotoPaste(box, node);
        if (CQvDBMainView* view = pDoc->GetMainView()) view->LoadCabinet(box, 1);
      }
      node.Empty();
    }
  } else if (HANDLE files = ::GetClipboardData(CF_HDROP)) {
    if (sel) {
      CStringArray list;
      for (const std::string& f : COleDataSource::FilesOfDropBlock((HGLOBAL)files)) list.Add(f.c_str());
      // The position -1 names no photo to insert before. DropFiles then handles the list like a
      // shell drop, including the question for a single folder.
      pDoc->DropFiles(list, (int)m_tree.GetItemData(sel), -1);
    }
  }
  ::CloseClipboard();
}
