// The photo box tree of the open construction.
#include "LeftView.h"

#include "BoxTreeDialogs.h"
#include "DocCommands.h"
#include "DocSql.h"
#include "PhotoDragBlock.h"
#include "ExtView.h"
#include "MainFrm.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "resource.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <Picture.h>
#include <SiteFields.h>
#include <afxdlgs.h>
#include <SmallDlgs.h>
#include <MessageDlg.h>

#include <afxdesk.h>
#include <afxtreemark.h>

#include <cstring>

// Shows the box tree of the open construction and turns what the user does in it into document
// commands. BuildTree fills the tree from the box objects and stores box numbers as item data, so
// that FindCabItem and CabOf lead from one to the other. A selection passes OnSelChanging, which
// can refuse it, and then OnCabSelected, which makes the box current in the document. OnDragOver
// works out a drop effect and stores it, and OnDrop acts on the stored one. Context menu commands
// work on m_nContextCab, which ShowContextMenu sets before the menu opens.
IMPLEMENT_DYNCREATE(CLeftView, CView)

namespace {

const char kTrashLabel[] = "ごみ箱";
const UINT kPopupBoxes = 1;
const DWORD kAltKey = 0x20;  // the key state bit of Alt during a drag

// Remembers the item a dragged box would be put above and shows the tree's
// insert mark before it; a null item removes the mark.
void ShowInsertMark(CTreeCtrl& tree, HTREEITEM& mark, HTREEITEM item) {
  // Drag-over calls keep coming while the mouse rests, so an unchanged item leaves the drawn mark
  // alone.
  if (item == mark) return;
  mark = item;
  TreeSetInsertMark(tree, item, FALSE);
}

// A payload of the clipboard or a drag, checked against its size.
bool ReadNode(COleDataObject* data, UINT cf, CPhotoDragBlock& node, HGLOBAL& block) {
  // On success the caller holds both the attached node and the memory under it: it must empty the
  // node first and free the block after that, as OnDragOver and OnDrop do. On failure block is
  // null and nothing is left to free, so the caller can try the next format with the same two
  // variables.
  block = nullptr;
  if (!data || !cf || !data->IsDataAvailable((CLIPFORMAT)cf)) return false;
  // Numbers of another database name other photos and boxes here.
  if (IsForeignDragOrigin(data)) return false;
  block = data->GetGlobalData((CLIPFORMAT)cf);
  if (!block) return false;
  if (!node.Attach(block)) {
    ::GlobalFree(block);
    block = nullptr;
    return false;
  }
  return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLeftView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_NOTIFY(TVN_SELCHANGING, IDC_BOXTREE_TREE, OnSelChanging)
  ON_NOTIFY(TVN_SELCHANGED, IDC_BOXTREE_TREE, OnSelChanged)
  ON_NOTIFY(TVN_BEGINLABELEDIT, IDC_BOXTREE_TREE, OnBeginLabelEdit)
  ON_NOTIFY(TVN_ENDLABELEDIT, IDC_BOXTREE_TREE, OnEndLabelEdit)
  ON_NOTIFY(NM_RCLICK, IDC_BOXTREE_TREE, OnRClick)
  ON_NOTIFY(NM_CLICK, IDC_BOXTREE_TREE, OnTreeClick)
  ON_NOTIFY(NTN_LBUTTONDOWN, IDC_BOXTREE_TREE, OnTreeMouse)
  ON_NOTIFY(NTN_RBUTTONDOWN, IDC_BOXTREE_TREE, OnTreeMouse)
  ON_NOTIFY(NTN_MOUSEMOVE, IDC_BOXTREE_TREE, OnTreeMouse)
  ON_NOTIFY(NTN_LBUTTONUP, IDC_BOXTREE_TREE, OnTreeMouse)
  ON_NOTIFY(NTN_RBUTTONUP, IDC_BOXTREE_TREE, OnTreeMouse)
  ON_NOTIFY(NTN_KEYDOWN, IDC_BOXTREE_TREE, OnTreeKey)
  ON_NOTIFY(NTN_SETFOCUS, IDC_BOXTREE_TREE, OnTreeFocus)
  ON_NOTIFY(TCN_SELCHANGE, IDC_BOXTREE_TAB, OnTabChange)
  ON_CBN_SELCHANGE(IDC_BOXTREE_PLACE, OnPlaceChange)
  ON_COMMAND(ID_EDIT_PASTE, OnPaste)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
  ON_COMMAND(ID_MOVE_ABOVE, OnMoveAbove)
  ON_COMMAND(ID_MOVE_CHILD, OnMoveChild)
  ON_COMMAND(ID_TREE_ADDCAB, OnAddCab)
  ON_UPDATE_COMMAND_UI(ID_TREE_ADDCAB, OnUpdateAddCab)
  ON_COMMAND(ID_TREE_DELCAB, OnDeleteCab)
  ON_UPDATE_COMMAND_UI(ID_TREE_DELCAB, OnUpdateDeleteCab)
  ON_COMMAND(ID_TREE_RENAMECAB, OnRenameCab)
  ON_UPDATE_COMMAND_UI(ID_TREE_RENAMECAB, OnUpdateRenameCab)
  ON_COMMAND(ID_TREE_BULKADD, OnBulkAdd)
  ON_UPDATE_COMMAND_UI(ID_TREE_BULKADD, OnUpdateBulkAdd)
  ON_COMMAND(ID_TREE_CABINFO, OnCabInfo)
  ON_UPDATE_COMMAND_UI(ID_TREE_CABINFO, OnUpdateCabInfo)
  ON_COMMAND(ID_TREE_EXPANDALL, OnExpandAllCmd)
  ON_UPDATE_COMMAND_UI(ID_TREE_EXPANDALL, OnUpdateExpandAll)
  ON_COMMAND(ID_TREE_MARKJUMP, OnMarkJump)
  ON_UPDATE_COMMAND_UI(ID_TREE_MARKJUMP, OnUpdateMarkJump)
  ON_COMMAND(ID_TREE_SENDMESSAGE, OnSendMessage)
  ON_UPDATE_COMMAND_UI(ID_TREE_SENDMESSAGE, OnUpdateSendMessage)
  ON_COMMAND(ID_TREE_EMPTYTRASH, OnEmptyTrash)
  ON_UPDATE_COMMAND_UI(ID_TREE_EMPTYTRASH, OnUpdateEmptyTrash)
  ON_COMMAND(ID_TREE_EXPORT, OnBoxExport)
  ON_UPDATE_COMMAND_UI(ID_TREE_EXPORT, OnUpdateBoxExport)
  ON_COMMAND(ID_TREE_IMPORT, OnBoxImport)
  ON_UPDATE_COMMAND_UI(ID_TREE_IMPORT, OnUpdateBoxImport)
  ON_COMMAND(ID_TREE_LISTEDITOR, OnListEditor)
  ON_UPDATE_COMMAND_UI(ID_TREE_LISTEDITOR, OnUpdateListEditor)
  ON_COMMAND(ID_EDIT_COPY, OnCopy)
  ON_COMMAND(ID_EDIT_CUT, OnCut)
END_MESSAGE_MAP()

CLeftView::CLeftView() {}
CLeftView::~CLeftView() {}

CQvDBMainDoc* CLeftView::GetDocument() const { return (CQvDBMainDoc*)m_pDocument; }

BOOL CLeftView::LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
void CLeftView::UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }

// Gives 0 while no construction is open. The callers compare box numbers with the result to keep
// the trash out of renaming, box dragging and file drops.
int CLeftView::TrashID() {
  CQvDBMainDoc* doc = GetDocument();
  return doc && doc->m_pCon ? (int)doc->m_pCon->TrashBoxID() : 0;
}

// ---- creation and layout -----------------------------------------------------------------

int CLeftView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  // Returning -1 makes the creation of the window fail, so the view does not open without a
  // registered drop target.
  if (!m_dropTarget.Register(this)) return -1;
  // The three children are created without WS_VISIBLE and with token sizes. OnInitialUpdate shows
  // the tab and the tree, ApplyTreeMode shows or hides the combo box, and Layout gives them their
  // real places.
  m_tab.Create(WS_CHILD | TCS_SINGLELINE | TCS_FIXEDWIDTH, CRect(0, 0, 10, 10), this, IDC_BOXTREE_TAB);
  m_tree.Create(WS_CHILD | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                CRect(0, 0, 10, 10), this, IDC_BOXTREE_TREE);
  // The height of 200 covers the list that drops down, not just the closed box. With a height of
  // one line the list would have no room to open.
  m_place.Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 10, 200), this, IDC_BOXTREE_PLACE);
  CClientDC dc(this);
  TEXTMETRIC tm;
  // OnDragOver uses this height as the width of the strips at the top and bottom edge in which a
  // drag scrolls the tree.
  if (dc.GetTextMetrics(&tm)) m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
  return 0;
}

void CLeftView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  m_tab.ShowWindow(SW_HIDE);
  m_tree.ShowWindow(SW_HIDE);
  m_place.ShowWindow(SW_HIDE);
  m_tree.SetIndent(20);
  // The image list and the two tabs are added only while they are missing, so a second initial
  // update of the same view does not double them.
  if (!m_images.GetSafeHandle() && m_images.Create(IDB_EXTTREE, 20, 0, RGB(255, 255, 255)))
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  if (m_tab.GetItemCount() == 0) {
    m_tab.InsertItem(0, " 通　常 ");
    m_tab.InsertItem(1, "撮影箇所");
  }
  m_tab.SetItemSize(CSize(100, 22));
  m_tab.ShowWindow(SW_SHOW);
  m_tree.ShowWindow(SW_SHOW);
  Layout();
}

void CLeftView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  Layout();
}

void CLeftView::Layout() {
  // WM_SIZE can arrive before OnCreate has made the children, and there is nothing to place then.
  if (!m_tab.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  m_tab.MoveWindow(&rc);
  CRect area = rc;
  // AdjustRect turns the whole window rectangle of the tab control into the display area that its
  // tabs leave free. The combo box and the tree are placed in that area.
  m_tab.AdjustRect(FALSE, &area);
  CQvDBMainDoc* doc = GetDocument();
  int mode = doc ? doc->m_nDispFlags & 0x0F : 0;
  // The low four bits are 0 for the plain tree, 1 for shooting places and 3 for representative
  // photos. The combo box has a place in mode 1 alone, so bit 1 has to be set and bit 2 clear.
  if ((mode & 1) && !(mode & 2)) {
    CRect combo;
    m_place.GetWindowRect(&combo);
    int h = 22;
    m_place.MoveWindow(area.left, area.top + 3, area.Width(), 200);
    // The combo box takes 28 pixels off the top, 22 for itself and 6 for the gaps. An area 300
    // high leaves 272 for the tree, and one only 20 high gives 0 and not a negative height.
    m_tree.MoveWindow(area.left, area.top + h + 6, area.Width(), std::max(0, area.Height() - h - 6));
  } else {
    m_tree.MoveWindow(&area);
  }
}

void CLeftView::OnDraw(CDC*) {}

void CLeftView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon) {
    // Without a construction the tree is emptied and its remembered handles and numbers are
    // cleared. With m_nBuiltCon at 0 the next construction that opens gets a fresh BuildTree.
    m_tree.SelectItem(nullptr);
    m_tree.DeleteAllItems();
    m_hTrash = nullptr;
    m_nBuiltCon = 0;
    if (m_place.GetSafeHwnd()) m_place.ResetContent();
    return;
  }
  int kind = doc->m_pCon->GetEnterKbn();
  // The third tab exists only for constructions of kinds 8 to 10. Both branches test the number of
  // tabs first, so repeated updates neither add it twice nor delete one of the two fixed tabs.
  if (kind >= 8 && kind <= 10) {
    if (m_tab.GetItemCount() < 3) m_tab.InsertItem(2, "代表写真");
  } else if (m_tab.GetItemCount() > 2) {
    m_tab.DeleteItem(2);
  }
  // A construction opened afresh is built once; later updates keep the tree.
  if (m_nBuiltCon != (int)doc->m_pCon->ID() || lHint == PD_HINT_RELOAD || !m_tree.GetRootItem()) BuildTree();
  else if (HTREEITEM h = FindCabItem(doc->m_nCurCab)) {
    if (m_tree.GetSelectedItem() != h) m_tree.SelectItem(h);
  }
}

// ---- building ----------------------------------------------------------------------------------

HTREEITEM CLeftView::InsertCabTree(CCabinet* pCab, HTREEITEM hParent, HTREEITEM hAfter) {
  // Inserts the box under hParent behind hAfter and then its sub-boxes by recursion, each at the
  // end, so that the items keep the order of the box objects. A null hParent means the top level
  // and a null hAfter the last place. The handle returned is that of the box itself, not of a
  // descendant.
  if (!pCab) return nullptr;
  CQvDBMainDoc* doc = GetDocument();
  pCab->SetModify(1);
  CString label;
  // The root box stands for the whole construction and therefore shows the construction's name in
  // place of its own. OnEndLabelEdit and RefreshCabNames apply the same rule when they write a
  // label again.
  if (pCab->IsRootCab() && doc && doc->m_pCon) label = doc->m_pCon->Name();
  else label.Format("%s", (LPCTSTR)pCab->Name());
  HTREEITEM h = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, label, BOX_IMG_NORMAL,
                                  BOX_IMG_SELECTED, 0, 0, (LPARAM)pCab->ID(), hParent ? hParent : TVI_ROOT,
                                  hAfter ? hAfter : TVI_LAST);
  for (int i = 0; i < pCab->CountCab(); i++) InsertCabTree(pCab->ItemCab(i), h, TVI_LAST);
  return h;
}

void CLeftView::BuildTree() {
  CQvDBMainDoc* doc = GetDocument();
  CWaitCursor wait;
  if (!doc || !doc->m_pCon) return;
  ::LockWindowUpdate(m_hWnd);
  // Dropping the selection first keeps the control from moving it from item to item while the
  // items are deleted. Such a move would reach OnCabSelected and change the document's current
  // box, whereas a null item is ignored there.
  m_tree.SelectItem(nullptr);
  m_tree.DeleteAllItems();
  m_hTrash = nullptr;
  HTREEITEM root = InsertCabTree(doc->m_pCon->ItemCab(0), TVI_ROOT, TVI_LAST);
  if (root) {
    // A nonzero m_nTreeOpen opens just the first level below the root; zero opens the whole tree.
    if (MainOption.m_nTreeOpen) m_tree.Expand(root, TVE_EXPAND);
    else ExpandAll(root, TVE_EXPAND);
  }
  m_nTrashImage = 0;
  // The trash is not part of the root's box objects, so it gets an item of its own on the top
  // level, after the root. Its handle is kept because UpdateTrashImage and GetDragCandidate need
  // to recognise it.
  m_hTrash = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, kTrashLabel, BOX_IMG_NORMAL,
                               BOX_IMG_NORMAL, 0, 0, (LPARAM)TrashID(), TVI_ROOT, TVI_LAST);
  m_nBuiltCon = (int)doc->m_pCon->ID();
  if (root) {
    HTREEITEM current = FindCabItem(doc->m_nCurCab);
    // The current box may be missing from the tree just read, for instance after a filter was
    // changed. The root is selected then.
    m_tree.SelectItem(current ? current : root);
  }
  ::LockWindowUpdate(nullptr);
}

void CLeftView::ReloadCab(int nCab) {
  CQvDBMainDoc* doc = GetDocument();
  HTREEITEM h = FindCabItem(nCab);
  CCabinet* cab = doc ? doc->FindCab(nCab) : nullptr;
  if (!h || !cab) return;
  // The parent and the item before it are read while the old item still exists, since they mark
  // the place for the new one. With no item before it, the branch goes back in as the first child.
  HTREEITEM parent = m_tree.GetParentItem(h), prev = m_tree.GetPrevSiblingItem(h);
  m_tree.DeleteItem(h);
  HTREEITEM n = InsertCabTree(cab, parent ? parent : TVI_ROOT, prev ? prev : TVI_FIRST);
  if (MainOption.m_nTreeOpen) m_tree.Expand(n, TVE_EXPAND);
  else ExpandAll(n, TVE_EXPAND);
  m_tree.SelectItem(n);
}

void CLeftView::ReloadRoot() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || !doc->m_pCon->RootCab()) return;
  HTREEITEM h = FindCabItem((int)doc->m_pCon->RootID());
  if (!h) return;
  HTREEITEM selected = m_tree.GetSelectedItem();
  // The number of the selected box is kept rather than its handle, because the handle may belong
  // to the branch that is deleted in the next step. If that box is gone afterwards, the selection
  // stays where the control left it.
  int selectedCab = CabOf(selected);
  m_tree.DeleteItem(h);
  HTREEITEM n = InsertCabTree(doc->m_pCon->RootCab(), TVI_ROOT, TVI_FIRST);
  ExpandAll(n, TVE_EXPAND);
  if (HTREEITEM s = FindCabItem(selectedCab)) m_tree.SelectItem(s);
}

void CLeftView::AddCabItem(int nCab) {
  CQvDBMainDoc* doc = GetDocument();
  if (CCabinet* cab = doc ? doc->FindCab(nCab) : nullptr) cab->SetModify(1);
  // The new item goes under the selected one with an empty label. Its name appears when EditLabel
  // starts: OnBeginLabelEdit puts the name of the box into the edit field, and OnEndLabelEdit
  // writes the label when the editing ends.
  HTREEITEM parent = m_tree.GetSelectedItem();
  HTREEITEM h = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, "", BOX_IMG_NORMAL,
                                  BOX_IMG_SELECTED, 0, 0, (LPARAM)nCab, parent ? parent : TVI_ROOT, TVI_LAST);
  m_tree.SelectItem(h);
  m_tree.EditLabel(h);
}

void CLeftView::RemoveCabItem(int nCab) {
  CQvDBMainDoc* doc = GetDocument();
  int next = 0;
  if (HTREEITEM h = FindCabItem(nCab)) {
    // The box that takes the deleted one's place when it was shown: the
    // next one beside it, else the one before, else the box above.
    HTREEITEM after = m_tree.GetNextSiblingItem(h);
    if (!after) after = m_tree.GetPrevSiblingItem(h);
    if (!after) after = m_tree.GetParentItem(h);
    BOOL shown = m_tree.GetSelectedItem() == h || (doc && doc->m_nCurCab == nCab);
    m_tree.DeleteItem(h);
    if (shown && after) {
      next = CabOf(after);
      if (m_tree.GetSelectedItem() != after) m_tree.SelectItem(after);
    }
  }
  if (!doc) return;
  HTREEITEM s = m_tree.GetSelectedItem();
  // The selected item decides which box becomes current. The number saved in next serves only when
  // the tree has no selection after the deletion.
  int cab = s ? CabOf(s) : next;
  if (cab <= 0) return;
  // The tree's own move to the next box may have made it current already
  // while the views still show the deleted one: they are told either way.
  if (cab != doc->m_nCurCab) {
    doc->SetCurrentCab(cab);
  } else {
    doc->m_bCabChanged = 1;
    doc->UpdateAllViews(nullptr, PD_HINT_NONE);
  }
}

HTREEITEM CLeftView::FindCabItem(int nCab, HTREEITEM hStart) {
  // Depth first among the descendants of the start (the whole tree without one).
  HTREEITEM first = hStart ? m_tree.GetChildItem(hStart) : m_tree.GetRootItem();
  // The start item itself is not compared, only what lies below it, so a search for the number of
  // the start box below its own item finds nothing. OnExpandAllCmd relies on this to test for a
  // box strictly inside a branch.
  for (HTREEITEM h = first; h; h = m_tree.GetNextSiblingItem(h)) {
    if (CabOf(h) == nCab) return h;
    if (HTREEITEM c = FindCabItem(nCab, h)) return c;
  }
  return nullptr;
}

// An unknown number clears the selection, because FindCabItem then gives null. JumpToCab differs
// in that it leaves the selection as it was.
void CLeftView::SelectCab(int nCab) { m_tree.SelectItem(FindCabItem(nCab)); }

void CLeftView::JumpToCab(int nCab) {
  for (HTREEITEM h = m_tree.GetRootItem(); h; h = GetNextTreeItem(h, 0))
    if (CabOf(h) == nCab) {
      m_tree.SelectItem(h);
      return;
    }
}

void CLeftView::EditCabName() {
  HTREEITEM h = m_tree.GetSelectedItem();
  // The trash has a fixed label, so it is not opened for editing.
  if (h && CabOf(h) != TrashID()) m_tree.EditLabel(h);
}

void CLeftView::RefreshCab(int nCab) {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* cab = doc ? doc->FindCab(nCab) : nullptr;
  if (!cab || !FindCabItem(nCab)) return;
  cab->Init(0);
  cab->SetModify(1);
  cab->Exit();
}

void CLeftView::RefreshCabNames(HTREEITEM hStart) {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc) return;
  // A given start covers that item, the siblings after it and everything below them, not just its
  // own branch. The recursion depends on this, as it passes on only the first child.
  for (HTREEITEM h = hStart ? hStart : m_tree.GetRootItem(); h; h = m_tree.GetNextSiblingItem(h)) {
    if (CCabinet* cab = doc->FindCab(CabOf(h)))
      m_tree.SetItemText(h, cab->IsRootCab() && doc->m_pCon ? doc->m_pCon->Name() : cab->Name());
    if (HTREEITEM c = m_tree.GetChildItem(h)) RefreshCabNames(c);
  }
}

void CLeftView::UpdateTrashImage() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || !doc->m_pCon->TrashBox() || !m_hTrash) return;
  // Counting is a statement of its own; the box's row is not read for it.
  int count = doc->m_pCon->TrashBox()->CountPicture();
  int state = count > 0 ? BOX_IMG_TRASH_FULL : BOX_IMG_TRASH_EMPTY;
  // The image last set is remembered, so the item is touched only when the trash changes between
  // empty and full.
  if (state != m_nTrashImage) {
    m_nTrashImage = state;
    m_tree.SetItemImage(m_hTrash, state, state);
  }
}

// Walks the tree in the order in which it reads when fully expanded. Kind 0 gives the next item,
// kind 1 the one before, and kind 2 the last item of the branch, which is h itself when it has no
// children. With A holding B and C, and D after A, the item after C is D and the one before D is
// C. Null marks either end of the tree or an unknown kind.
HTREEITEM CLeftView::GetNextTreeItem(HTREEITEM h, int nKind) {
  if (!h) return nullptr;
  switch (nKind) {
    case 0: {
      if (HTREEITEM c = m_tree.GetChildItem(h)) return c;
      // With no child to go to, the walk climbs from h upwards until some level has a next
      // sibling. At the very last item the climb runs past the top level and ends with null.
      for (HTREEITEM p = h; p; p = m_tree.GetParentItem(p))
        if (HTREEITEM n = m_tree.GetNextSiblingItem(p)) return n;
      return nullptr;
    }
    case 1: {
      HTREEITEM prev = m_tree.GetPrevSiblingItem(h);
      if (!prev) return m_tree.GetParentItem(h);
      // The item shown just above h is the deepest last one in the branch of the previous sibling,
      // not that sibling itself, unless it has no children.
      return GetNextTreeItem(prev, 2);
    }
    case 2: {
      HTREEITEM last = h;
      // Each round goes to the last child of the level and then one level down, until an item
      // without children is reached.
      for (HTREEITEM c = m_tree.GetChildItem(last); c; c = m_tree.GetChildItem(last)) {
        while (HTREEITEM n = m_tree.GetNextSiblingItem(c)) c = n;
        last = c;
      }
      return last;
    }
    default:
      return nullptr;
  }
}

// A nonzero direction goes backwards and zero goes forwards. The result is -1 both at the end of
// the tree and for a box that has no item.
int CLeftView::GetNextCabID(int nCab, int nDirection) {
  HTREEITEM n = GetNextTreeItem(FindCabItem(nCab), nDirection ? 1 : 0);
  return n ? CabOf(n) : -1;
}

void CLeftView::ExpandAll(HTREEITEM h, UINT nCode) {
  if (!h) return;
  m_tree.Expand(h, nCode);
  for (HTREEITEM c = m_tree.GetChildItem(h); c; c = m_tree.GetNextSiblingItem(c)) ExpandAll(c, nCode);
}

BOOL CLeftView::HasOtherUserItem(HTREEITEM h, BOOL bSiblings) {
  // A null start means the first top-level item. With bSiblings off the loop ends after that one
  // item and its branch, while the recursion below turns it on to cover a whole row of children.
  if (!h) h = m_tree.GetRootItem();
  for (; h; h = bSiblings ? m_tree.GetNextSiblingItem(h) : nullptr) {
    int image = 0, selected = 0;
    m_tree.GetItemImage(h, image, selected);
    // The marks of other users are item images, and the constants from BOX_IMG_OTHER_OPEN to
    // BOX_IMG_OTHER_REG are tested as one range. An image added between them would count as such a
    // mark too.
    if (image >= BOX_IMG_OTHER_OPEN && image <= BOX_IMG_OTHER_REG) return TRUE;
    // Below the item only: a leaf has nothing more to test.
    if (HTREEITEM child = m_tree.GetChildItem(h))
      if (HasOtherUserItem(child, TRUE)) return TRUE;
  }
  return FALSE;
}

BOOL CLeftView::HasOtherUserMark(int nCab, BOOL bSubTree) {
  HTREEITEM h = nullptr;
  for (HTREEITEM i = m_tree.GetRootItem(); i; i = GetNextTreeItem(i, 0))
    if (CabOf(i) == nCab) {
      h = i;
      break;
    }
  if (!h) return FALSE;
  // With bSubTree on, a mark on any box below counts as well. Renaming and moving ask this way,
  // because they affect the whole branch and not just the one box.
  if (bSubTree) return HasOtherUserItem(h, FALSE);
  int image = 0, selected = 0;
  m_tree.GetItemImage(h, image, selected);
  return image >= BOX_IMG_OTHER_OPEN && image <= BOX_IMG_OTHER_REG;
}

// Climbs the items from the parent of nCab upwards, so a box is not its own ancestor and a box
// without an item has none. Callers that must also refuse the box itself compare the two numbers
// separately.
BOOL CLeftView::IsAncestorCab(int nAncestor, int nCab) {
  HTREEITEM h = FindCabItem(nCab);
  for (HTREEITEM p = h ? m_tree.GetParentItem(h) : nullptr; p; p = m_tree.GetParentItem(p))
    if (CabOf(p) == nAncestor) return TRUE;
  return FALSE;
}

// ---- selection ----------------------------------------------------------------------------------

HTREEITEM CLeftView::FindOpenableItem(HTREEITEM h) {
  // Looks through h, its later siblings and their branches for the first box that no user holds
  // for moving photos. An item whose number leads to no box object counts as open, since the user
  // name stays empty. Null means that every box looked at is held.
  CQvDBMainDoc* doc = GetDocument();
  for (; h; h = m_tree.GetNextSiblingItem(h)) {
    CString user;
    if (CCabinet* cab = doc ? doc->FindCab(CabOf(h)) : nullptr) cab->GetPicMoveUser(user);
    if (user.IsEmpty()) return h;
    if (HTREEITEM c = m_tree.GetChildItem(h))
      if (HTREEITEM found = FindOpenableItem(c)) return found;
  }
  return nullptr;
}

void CLeftView::OnSelChanging(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* tv = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  CQvDBMainDoc* doc = GetDocument();
  HTREEITEM next = tv->itemNew.hItem;
  if (next && doc && doc->m_pCon && g_bTaskIdle) {
    if (CCabinet* cab = doc->FindCab(CabOf(next))) {
      CString user;
      cab->GetPicMoveUser(user);
      if (!user.IsEmpty()) {
        *pResult = 1;
        // With an earlier selection the change is refused with a message and the old box stays
        // selected. Without one, as when the tree has just been built, there is nothing to stay
        // on, so the first box that can be opened is selected and no message appears.
        if (tv->itemOld.hItem) {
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
      int box = CabOf(next);
      // The number of the box being opened is written to the user table under the current user's
      // ID.
      CDBSystem::SetUserTbl("CAB_RECNO", box, id);
    }
  }
  *pResult = doc && doc->m_nLockUpdate > 0 ? 1 : 0;
}

void CLeftView::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  OnCabSelected(reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.hItem);
  *pResult = 0;
}

void CLeftView::OnCabSelected(HTREEITEM h) {
  CQvDBMainDoc* doc = GetDocument();
  if (!h || !doc || !doc->m_pCon) return;
  int box = CabOf(h);
  // Remembers that this tree was used last. OnTreeFocus sets the same field when the keyboard
  // comes back here.
  doc->m_pLastTree = this;
  doc->SetCurrentCab(box);
  // The trash becomes the current box like any other, but its image shows whether it is full and
  // must not be replaced by the normal box images.
  if (box == TrashID()) return;
  // Selecting a box also takes away the image that DropPictures puts on a box that has received
  // photos.
  m_tree.SetItemImage(h, BOX_IMG_NORMAL, BOX_IMG_SELECTED);
  // With no reload interval set, the selection itself is the moment at which the box is read
  // again.
  if (MainOption.m_nReloadTime <= 0) {
    if (CCabinet* cab = doc->FindCab(box)) {
      cab->Init(1);
      cab->Exit();
      cab->SetModify(1);
    }
  }
}

// ---- renaming ----------------------------------------------------------------------------------------

void CLeftView::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* tv = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
  CQvDBMainDoc* doc = GetDocument();
  int box = CabOf(tv->item.hItem);
  CCabinet* cab = doc ? doc->FindCab(box) : nullptr;
  // A nonzero result cancels the edit before its field opens. The root is refused because its
  // label is the construction's name, and HasOtherUserMark is asked with the whole branch, so
  // another user in a box further down blocks the renaming as well.
  if (!cab || box == 0 || box == TrashID() || cab->IsRootCab() || (doc->m_pCon && !doc->m_pCon->CanEdit(1)) ||
      HasOtherUserMark(box, TRUE) || CDBSystem::IsLock(20) || CDBSystem::IsLock(1) || doc->m_bReadOnly) {
    *pResult = 1;
    return;
  }
  // The edit field starts with the stored name of the box and not with the label, which can be
  // empty, as it is for an item made by AddCabItem.
  if (CEdit* edit = m_tree.GetEditControl()) edit->SetWindowText(cab->Name());
  *pResult = 0;
}

void CLeftView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* tv = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  int box = CabOf(tv->item.hItem);
  CCabinet* cab = doc ? doc->FindCab(box) : nullptr;
  // pszText is null when the user cancelled the edit. The name is left alone then, and only the
  // label is written again below.
  if (tv->item.pszText && cab) {
    CString text = tv->item.pszText;
    text.TrimLeft();
    text.TrimRight();
    // The name is checked and converted as the box field "写真箱名称" is.
    int field = sitefields::fldCabinet.FindIndex("写真箱名称");
    if (field >= 0 && !sitefields::fldCabinet.GetAt(field).ConvValue(text, 1, 1, 0)) {
      MessageBox("入力した内容に禁則文字が含まれています。", nullptr, MB_OK);
      return;
    }
    if (text.IsEmpty() || !cab->IsRightCabName(text, nullptr)) {
      MessageBox("写真箱の名称が重なっているか、不正です", nullptr, MB_OK);
    } else if (box != TrashID()) {
      CString old = cab->Name();
      // Other users are told only when the name was stored and really differs. Ending the edit
      // with the same text makes no one reload.
      if (CQvDBMainDoc::StoreCabName(cab, text) && old != text) NotifyOtherUsers();
    }
  }
  if (cab) {
    cab->SetModify(1);
    // The result of 0 tells the control to drop the typed text, so the label is always set here
    // from the box itself. An accepted name appears this way, and a refused one falls back to the
    // old name.
    m_tree.SetItemText(tv->item.hItem, cab->IsRootCab() && doc->m_pCon ? doc->m_pCon->Name() : cab->Name());
  }
}

void CLeftView::NotifyOtherUsers() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon) return;
  CString name, text;
  CDBSystem::GetCurName(name);
  text.Format("%sによって写真箱の内容が変更されました。\n写真箱を再ロードします。", (LPCTSTR)("『" + name + "』さん"));
  CDBSystem::QueSameConUserMsg((int)doc->m_pCon->ID(), UMSG_CABCHANGED, text);
}

// ---- tabs and places --------------------------------------------------------------------------------------

void CLeftView::ApplyTreeMode() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc) return;
  int tab = m_tab.GetCurSel();
  // Only the low four bits hold the tab. The first tab leaves them at 0, the second sets 1 and the
  // third sets 3, that is, its own bit 2 together with bit 1.
  doc->m_nDispFlags &= ~0x0F;
  if (tab == 1) doc->m_nDispFlags |= 1;
  if (tab == 2) doc->m_nDispFlags |= 3;
  if (doc->m_pCon) {
    CConstruction* con = doc->m_pCon;
    // The construction keeps its higher mode bits, one of which GetPicDropEffect tests. A mode of
    // 0x10 becomes 0x13 on the third tab.
    con->SetTreeDspMode((con->GetTreeDspMode() & ~0x0F) | (doc->m_nDispFlags & 0x0F));
    // The photo pane lets go of a box of the tree that is about to be read again.
    if (CQvDBMainView* view = doc->GetMainView())
      if (view->GetCurrentCabID() > 0 && !doc->IsNoFillingCab(view->GetCurrentCabID())) view->ForgetCabinet();
    con->Exit();
    // The filter the tree is read with: representative photos, or the
    // shooting place chosen in the combo box (none chosen yet).
    BOOL representative = (doc->m_nDispFlags & 2) != 0;
    con->m_strTreeField = representative ? "代表写真" : "撮影箇所";
    con->m_strTreeValue = representative ? "1" : "(指定なし)";
    // The filter field and value are set before this call because the tree is read with them. The
    // box objects from before should not be used across it.
    con->Init(1, 1);
    // The filtered tree need not contain the former current box, so the root takes over.
    // OnTabChange saved the old number beforehand and jumps back to it if it is still there.
    if (doc->m_pCon->RootCab()) doc->m_nCurCab = (int)doc->m_pCon->RootID();
  }
  BOOL places = (doc->m_nDispFlags & 1) && !(doc->m_nDispFlags & 2);
  m_place.ShowWindow(places ? SW_SHOW : SW_HIDE);
  Layout();
  m_place.ResetContent();
  if (doc->m_pCon) {
    m_place.AddString("(指定なし)");
    CStringArray list;
    doc->m_pCon->GetSokutenArray(list);
    for (INT_PTR i = 0; i < list.GetSize(); i++) m_place.AddString(list[i]);
    m_place.SetCurSel(0);
  }
}

void CLeftView::ShowFirstTab() {
  if (!m_tab.GetSafeHwnd()) return;
  if (m_tab.GetCurSel() != 0) m_tab.SetCurSel(0);
  if (m_place.GetSafeHwnd()) m_place.ShowWindow(SW_HIDE);
  Layout();
}

void CLeftView::OnTabChange(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (!doc) return;
  int mode = doc->m_nDispFlags & 0x0F;
  // Turns the mode bits back into a tab index, the reverse of ApplyTreeMode: 0 gives tab 0, 1
  // gives tab 1, and 3 gives tab 2 because bit 2 is tested first. Choosing the tab already in
  // force then does nothing.
  int current = mode == 0 ? 0 : (mode & 2) ? 2 : 1;
  if (m_tab.GetCurSel() == current) return;
  // ApplyTreeMode makes the root current, so the number has to be saved before it runs.
  int box = doc->m_nCurCab;
  ApplyTreeMode();
  BuildTree();
  doc->UpdateAllViews(nullptr, PD_HINT_NONE);
  JumpToCab(box);
  // Alone on the database, the selected box is shown at once; with other
  // users the idle refresh shows it once their marks are read.
  if (!g_pDBSystem || g_pDBSystem->CountAllNetUser() <= 0)
    if (HTREEITEM sel = m_tree.GetSelectedItem()) OnCabSelected(sel);
  m_tree.SetFocus();
}

void CLeftView::OnPlaceChange() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon) return;
  int box = doc->m_nCurCab;
  CString place;
  if (m_place.GetCurSel() >= 0) m_place.GetLBText(m_place.GetCurSel(), place);
  // The chosen text becomes the filter value before BuildTree reads the boxes. The construction
  // stays as it is otherwise, unlike a change of tab, which also sets the filter field.
  doc->m_pCon->m_strTreeValue = place;
  BuildTree();
  doc->m_pCon->CountPictureAll();
  JumpToCab(box);
  m_tree.SetFocus();
}

// ---- mouse, keys and the context menu --------------------------------------------------------------------

void CLeftView::OnTreeClick(NMHDR*, LRESULT* pResult) {
  CQvDBMainDoc* doc = GetDocument();
  *pResult = doc && doc->m_nLockUpdate > 0 ? 1 : 0;
  // A click on the box already selected picks it again (the focus may not
  // have come here first, when the window was not the active one).
  if (doc && doc->m_nLockUpdate <= 0) MakeSelectedCurrent();
}

void CLeftView::MakeSelectedCurrent() {
  CQvDBMainDoc* doc = GetDocument();
  // Runs the selection step by hand when the selected box is not the document's current one. The
  // control sends no change notification for an item that is already selected, so a click on it
  // would otherwise have no effect. When the two agree nothing happens, which keeps repeated
  // clicks cheap.
  if (HTREEITEM h = m_tree.GetSelectedItem())
    if (doc && doc->m_pCon && CabOf(h) > 0 && CabOf(h) != doc->m_nCurCab) OnCabSelected(h);
}

void CLeftView::OnRClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || doc->m_nLockUpdate > 0) return;
  CPoint pt;
  ::GetCursorPos(&pt);
  CPoint c = pt;
  m_tree.ScreenToClient(&c);
  UINT flags = 0;
  // A right click leaves the selection alone: the box hit is handed to the menu as its context
  // box. A click beside the items opens no menu.
  if (HTREEITEM h = m_tree.HitTest(c, &flags)) ShowContextMenu(h, pt);
}

// The box a drag would start from at the point: the item hit, never the
// trash. Hitting an item also tells the database system whether another
// user shows in it or below it, so that the commands that follow may refuse.
HTREEITEM CLeftView::GetDragCandidate(CPoint point) {
  UINT flags = 0;
  HTREEITEM h = m_tree.HitTest(point, &flags);
  if (!h) return nullptr;
  CDBSystem::SetOtherAccessMode(HasOtherUserItem(h, FALSE) ? 1 : 0);
  return h != m_hTrash ? h : nullptr;
}

void CLeftView::OnTreeMouse(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* n = reinterpret_cast<NMNOTIFYTREE*>(pNMHDR);
  *pResult = 0;
  CPoint pt(n->x, n->y);
  switch ((int)pNMHDR->code) {
    case NTN_LBUTTONDOWN:
    case NTN_RBUTTONDOWN: {
      // The press only records a point and a candidate. The drag itself starts in the mouse move
      // branch, so a plain click never starts one.
      m_ptDown = pt;
      m_hDragCandidate = GetDragCandidate(pt);
      break;
    }
    case NTN_MOUSEMOVE:
      // A move without a pressed button means that the release went to another window. The
      // candidate is dropped, or the next press elsewhere could drag a box left over from before.
      if (!(n->flags & (MK_LBUTTON | MK_RBUTTON))) {
        m_hDragCandidate = nullptr;
      } else if (m_hDragCandidate && std::abs(pt.x - m_ptDown.x) + std::abs(pt.y - m_ptDown.y) > 16) {
        BeginCabDrag();
      }
      break;
    default:
      // The remaining codes are the two button releases, which end a possible drag and remove the
      // insert mark.
      ShowInsertMark(m_tree, m_hInsertMark, nullptr);
      m_hDragCandidate = nullptr;
      break;
  }
}

void CLeftView::OnTreeKey(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* n = reinterpret_cast<NMNOTIFYTREE*>(pNMHDR);
  *pResult = 0;
  if (KeyState::Get() != 8) return;
  UINT cmd = 0;
  switch (n->keyCode) {
    case 'A': cmd = 32782; break;
    case 'C': cmd = ID_EDIT_COPY; break;
    case 'V': cmd = ID_EDIT_PASTE; break;
    case 'X': cmd = ID_EDIT_CUT; break;
    default: return;
  }
  CQvDBMainDoc* doc = GetDocument();
  // The command is sent to the photo view and not to this view, so the keys work on the photos
  // although the keyboard focus is in the tree.
  if (CQvDBMainView* view = doc ? doc->GetMainView() : nullptr) view->SendMessage(WM_COMMAND, cmd);
}

void CLeftView::OnTreeFocus(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (!doc) return;
  if (CExtView* ext = doc->GetExtView()) ext->GetTreeCtrl().SelectItem(nullptr);
  doc->m_pLastTree = this;
  // The unsorted tree may have made one of its boxes current while this tree
  // kept its selection (it selects a box of its own when it gets the focus
  // with none selected). With the keyboard back here, the box shown selected
  // is the one the commands work on, even when a click picks it again.
  MakeSelectedCurrent();
}

// ---- drag and drop ---------------------------------------------------------------------------------------------

void CLeftView::BeginCabDrag() {
  CQvDBMainDoc* doc = GetDocument();
  int box = CabOf(m_hDragCandidate);
  // The candidate is cleared before anything else, because DoDragDrop runs its own message loop
  // and a further mouse move must not start a second drag.
  m_hDragCandidate = nullptr;
  if (!doc || !doc->m_pCon || box <= 0) return;
  HGLOBAL cabBlock = nullptr, picBlock = nullptr;
  {
    // This inner block ends before the drag begins, so the wait cursor is gone by the time the
    // drag shows its own cursors.
    CWaitCursor wait;
    CPhotoDragBlock node;
    node.Alloc(64);
    // A box drag is described by the header alone: construction, box and sender. No entry is
    // added, and the receiving side reads just lCon and lCab for a box.
    node.Header()->lCon = (LONG)doc->m_pCon->ID();
    node.Header()->lCab = box;
    node.Header()->dwSender = (DWORD)(ULONG_PTR)AfxGetInstanceHandle();
    // The handle is taken out of the node before the node goes out of scope, because the data
    // source keeps the memory from here on.
    cabBlock = node.Detach();
    if (CQvDBMainView* view = doc->GetMainView()) picBlock = view->BuildCabinetPictureBlock(box);
    m_dataSource.Empty();
    if (cabBlock) m_dataSource.CacheGlobalData((CLIPFORMAT)g_cfDragCabinet, cabBlock);
    // A box drag offers the photos of the box as a second format, for targets that take photos.
    // Readers that know both formats must therefore ask for the box format first.
    if (picBlock) m_dataSource.CacheGlobalData((CLIPFORMAT)g_cfDragPicture, picBlock);
    OfferDragOrigin(m_dataSource);
  }
  // COPY and LINK do not mean copying and linking a box here. For a box they stand for the two
  // ways of moving it, into the target or above it.
  m_dataSource.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_LINK, nullptr, &m_dropSource);
}

BOOL CLeftView::ScrollForDrop(HTREEITEM hItem) {
  if (!hItem) return FALSE;
  HTREEITEM top = m_tree.GetFirstVisibleItem();
  m_tree.EnsureVisible(hItem);
  // An unchanged top item means that hItem was already in view and nothing scrolled. FALSE then
  // lets OnDragOver go on with its normal work.
  if (m_tree.GetFirstVisibleItem() == top) return FALSE;
  m_tree.SelectDropTarget(hItem);
  return TRUE;
}

HTREEITEM CLeftView::TargetAt(CPoint point) {
  // The point comes in the coordinates of this view, while the hit test needs those of the tree,
  // which lies inside the tab. The way between them goes over screen coordinates.
  CPoint c = point;
  ClientToScreen(&c);
  m_tree.ScreenToClient(&c);
  UINT flags = 0;
  return m_tree.HitTest(c, &flags);
}

DROPEFFECT CLeftView::GetCabDropEffect(const CPhotoDragBlock& node, HTREEITEM hTarget, DWORD dwKeyState) {
  CQvDBMainDoc* doc = GetDocument();
  // Items on the top level are refused as targets. These are the root and the trash, and no box
  // may be placed beside or in them by a drag.
  if (!hTarget || !m_tree.GetParentItem(hTarget) || !doc || !doc->m_pCon || !node.Header()) return DROPEFFECT_NONE;
  int source = (int)node.Header()->lCab, target = CabOf(hTarget);
  // A box cannot go onto itself or into its own branch, since the branch would then hang below
  // itself and lose its link to the root.
  if (node.Header()->lCon != (LONG)doc->m_pCon->ID() || target == source || IsAncestorCab(source, target))
    return DROPEFFECT_NONE;
  // Both boxes must be unsorted or both sorted; a box does not change between the two kinds by a
  // drag.
  if (doc->IsNoFillingCab(source) != doc->IsNoFillingCab(target)) return DROPEFFECT_NONE;
  if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(doc->m_pCon->ID(), source)) return DROPEFFECT_NONE;
  if (HasOtherUserMark(source, TRUE) || CDBSystem::IsLock(20) || doc->m_bReadOnly) return DROPEFFECT_NONE;
  DWORD mods = dwKeyState & (MK_SHIFT | MK_CONTROL | kAltKey);
  // A drag with the right button reports both effects at once. DropCabinet takes that combination
  // as the sign to ask with a menu.
  if (dwKeyState & MK_RBUTTON) return DROPEFFECT_COPY | DROPEFFECT_LINK;
  // Without a key the box goes above the target (LINK), and with Shift it goes into the target
  // (COPY). Control and Alt, alone or combined with Shift, are refused.
  if (mods == 0) return CDBSystem::IsLock(1) ? DROPEFFECT_NONE : DROPEFFECT_LINK;
  if (mods == MK_SHIFT) return CDBSystem::IsLock(0) ? DROPEFFECT_NONE : DROPEFFECT_COPY;
  return DROPEFFECT_NONE;
}

DROPEFFECT CLeftView::GetPicDropEffect(const CPhotoDragBlock& node, HTREEITEM hTarget, DWORD dwKeyState) {
  CQvDBMainDoc* doc = GetDocument();
  if (!hTarget || !doc || !doc->m_pCon || !node.Header()) return DROPEFFECT_NONE;
  CQvDBMainView* view = doc->GetMainView();
  CCabinet* current = doc->FindCab(doc->m_nCurCab);
  // The photos must come from the construction of the current box. That one is asked first because
  // it can differ from the open construction; the open one serves when the box names none.
  // DropPictures makes the same test again on the drop.
  long currentCon = current && current->ItemCon() ? current->ItemCon()->ID() : doc->m_pCon->ID();
  if (node.Header()->lCon != (LONG)currentCon) return DROPEFFECT_NONE;
  int source = (int)node.Header()->lCab, target = CabOf(hTarget);
  BOOL unsorted = doc->IsNoFillingCab(source);
  // In this tree mode a single photo that may not be moved refuses the whole drag. Photos from
  // unsorted boxes or from the trash skip the test.
  if (!unsorted && source != TrashID() && (doc->m_pCon->GetTreeDspMode() & 0x10) && view) {
    for (int i = 0; i < node.GetCount(); i++)
      if (!view->CanMovePicture((long)node.GetPic(i))) return DROPEFFECT_NONE;
  }
  if (target == source) return DROPEFFECT_NONE;
  if (unsorted) {
    CExtView* ext = doc->GetExtView();
    // When the pane of the unsorted boxes cannot be edited, its photos may be copied out but not
    // moved, whichever keys are held.
    if (ext && !ext->IsEditable()) return CDBSystem::IsLock(0) ? DROPEFFECT_NONE : DROPEFFECT_COPY;
  }
  if (g_pDBSystem && (g_pDBSystem->IsOtherUserAccessCab(doc->m_pCon->ID(), source) ||
                      g_pDBSystem->IsOtherUserAccessCab(-1, source)))
    return DROPEFFECT_NONE;
  if (CDBSystem::IsLock(30) || doc->m_bReadOnly) return DROPEFFECT_NONE;
  DWORD mods = dwKeyState & (MK_SHIFT | MK_CONTROL | kAltKey);
  if (mods == 0 || mods == MK_SHIFT) {
    if (unsorted) return DROPEFFECT_LINK;
    // Moving photos to the trash is a deletion and asks another lock than a move to a box, 2
    // instead of 1.
    return CDBSystem::IsLock(target == TrashID() ? 2 : 1) ? DROPEFFECT_NONE : DROPEFFECT_LINK;
  }
  if (mods == MK_CONTROL) return unsorted || !CDBSystem::IsLock(0) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return DROPEFFECT_NONE;
}

DROPEFFECT CLeftView::OnDragEnter(COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  CQvDBMainDoc* doc = GetDocument();
  // A new drag may begin over the item where the last one ended. Without this reset OnDragOver
  // would take that item's stored effect for the new data.
  m_hHover = nullptr;
  if (!doc || doc->m_nLockUpdate > 0) return m_dwLastEffect = DROPEFFECT_NONE;
  return m_dwLastEffect = OnDragOver(pData, dwKeyState, point);
}

void CLeftView::OnDragLeave() {
  m_hHover = nullptr;
  m_tree.SelectDropTarget(nullptr);
  m_dwLastEffect = DROPEFFECT_NONE;
  ShowInsertMark(m_tree, m_hInsertMark, nullptr);
}

DROPEFFECT CLeftView::OnDragOver(COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  CQvDBMainDoc* doc = GetDocument();
  CMainFrame* frame = doc ? doc->GetMainFrame() : nullptr;
  CPoint c = point;
  ClientToScreen(&c);
  m_tree.ScreenToClient(&c);
  CRect rc;
  m_tree.GetClientRect(&rc);
  UINT flags = 0;
  HTREEITEM h = frame ? frame->TrackDragOverTree(m_tree, c) : m_tree.HitTest(c, &flags);
  if (!doc || doc->m_nLockUpdate > 0) return m_dwLastEffect = DROPEFFECT_NONE;
  // Near the top or bottom edge the tree scrolls by one item, when it can.
  if (h && c.y < m_nLineHeight && ScrollForDrop(m_tree.GetPrevVisibleItem(h)))
    return m_dwLastEffect = DROPEFFECT_SCROLL;
  if (h && c.y > rc.bottom - m_nLineHeight && ScrollForDrop(m_tree.GetNextVisibleItem(h)))
    return m_dwLastEffect = DROPEFFECT_SCROLL;
  m_tree.SelectDropTarget(h);
  // On the same item the stored effect holds, so the payload is not fetched again with each mouse
  // move. After a scroll step the stored value says nothing about the item, so the effect is
  // worked out anew.
  if (h && h == m_hHover && m_dwLastEffect != DROPEFFECT_SCROLL) return m_dwLastEffect;
  m_hHover = h;
  CPhotoDragBlock node;
  HGLOBAL block = nullptr;
  DROPEFFECT effect = DROPEFFECT_NONE;
  // The box format is asked first because a drag started by BeginCabDrag also carries the photos
  // of the box. In the other order a dragged box would be treated as a set of photos.
  if (ReadNode(pData, g_cfDragCabinet, node, block)) {
    effect = GetCabDropEffect(node, h, dwKeyState);
    ShowInsertMark(m_tree, m_hInsertMark, effect != DROPEFFECT_NONE ? h : nullptr);
  } else if (ReadNode(pData, g_cfDragPicture, node, block)) {
    effect = GetPicDropEffect(node, h, dwKeyState);
  } else if (pData && pData->IsDataAvailable(CF_HDROP)) {
    // Files the document would not take are refused while they are dragged.
    if (HGLOBAL files = pData->GetGlobalData(CF_HDROP)) {
      CStringArray list;
      for (const std::string& f : COleDataSource::FilesOfDropBlock(files)) list.Add(f.c_str());
      ::GlobalFree(files);
      effect = doc->CanDropFiles(list) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
  }
  // The node looks into the memory of block, so it lets go before that memory is freed. Both steps
  // do nothing harmful when no format matched, as block is null then.
  node.Empty();
  if (block) ::GlobalFree(block);
  return m_dwLastEffect = effect;
}

BOOL CLeftView::OnDrop(COleDataObject* pData, DROPEFFECT, CPoint point) {
  HTREEITEM h = TargetAt(point);
  // The drop acts on the effect that the last drag-over stored, not on the one passed in. It is
  // read before the reset at the end of this method.
  DROPEFFECT effect = m_dwLastEffect;
  m_tree.SelectDropTarget(nullptr);
  m_hHover = nullptr;
  CPhotoDragBlock node;
  HGLOBAL block = nullptr;
  BOOL result = FALSE;
  // The formats are asked in the same order as in OnDragOver, so the stored effect belongs to the
  // payload that is read here.
  if (ReadNode(pData, g_cfDragCabinet, node, block)) {
    result = DropCabinet(node, h, effect);
    ShowInsertMark(m_tree, m_hInsertMark, nullptr);
  } else if (ReadNode(pData, g_cfDragPicture, node, block)) {
    result = DropPictures(node, h, effect);
  } else if (pData && pData->IsDataAvailable(CF_HDROP)) {
    result = DropFiles(pData, h) != DROPEFFECT_NONE;
  }
  node.Empty();
  if (block) ::GlobalFree(block);
  m_dwLastEffect = DROPEFFECT_NONE;
  return result;
}

BOOL CLeftView::DropCabinet(const CPhotoDragBlock& node, HTREEITEM hTarget, DROPEFFECT effect) {
  CQvDBMainDoc* doc = GetDocument();
  if (!hTarget || !doc || !doc->m_pCon || node.Header()->lCon != (LONG)doc->m_pCon->ID()) return FALSE;
  int source = (int)node.Header()->lCab, target = CabOf(hTarget);
  // The branch test is repeated here, since the target is found anew from the drop point and need
  // not be the item the effect was worked out for.
  if (IsAncestorCab(source, target)) return FALSE;
  BOOL renamed = FALSE;
  HTREEITEM moved = nullptr;
  // COPY puts the box into the target and LINK puts it above the target, as GetCabDropEffect
  // assigned them. In both cases the box is moved and no second one is made.
  if (effect == DROPEFFECT_COPY) {
    moved = MoveCabInto(target, source, &renamed);
  } else if (effect == DROPEFFECT_LINK) {
    moved = MoveCabBefore(target, source, &renamed);
  } else if (effect == (DROPEFFECT_COPY | DROPEFFECT_LINK)) {
    if (doc->m_nLockUpdate <= 0) {
      // The two numbers are stored because the move is made later, by OnMoveAbove or OnMoveChild,
      // when the user picks a command from this menu. If the menu is dismissed nothing moves.
      m_nRightDropSource = source;
      m_nRightDropTarget = target;
      CPoint pt;
      ::GetCursorPos(&pt);
      if (QvApp()) QvApp()->TrackContextMenu(2, pt.x, pt.y, this);
    }
    return TRUE;
  }
  if (moved) {
    m_tree.SelectItem(moved);
    // The user agreed to change a name that clashes, so the label editor opens on the moved box at
    // once.
    if (renamed) EditCabName();
  }
  return TRUE;
}

namespace {
// The two questions before a box moves; FALSE when the user declines.
BOOL ConfirmBoxMove(CQvDBMainDoc* doc) {
  // A ticked check box in the message switches the question off in the options, but only together
  // with a Yes: a No returns before the tick is looked at.
  if (MainOption.m_bMoveCheck) {
    int check = 0;
    if (MessageDlg("指定された写真箱を移動します。よろしいですか？", "移動の確認", MB_YESNO, &check) != IDYES)
      return FALSE;
    if (check) MainOption.m_bMoveCheck = 0;
  }
  // The second question appears only if photo titles would be overwritten: automatic titles are
  // on, this warning is still on, bit 1 of m_nTitleUpd is clear and the construction is not of
  // kind 7. No is its default button.
  if (doc->m_pCon->GetEnterKbn() != 7 && MainOption.m_nAutoTitle && MainOption.m_bTitleUpdMsg &&
      !(MainOption.m_nTitleUpd & 1)) {
    int check = 0;
    if (MessageDlg("オプション設定で「写真タイトルの自動登録」が有効になっているため、写真箱に含まれるすべての写真の写真タイトルは変更されます。\n"
                   "（既存の写真タイトルを変更したくない場合は、「入力済のタイトルは上書きしない」を有効にしてください）\n"
                   "このまま写真箱を移動してもよろしいですか？",
                   "写真タイトルの自動登録の確認", MB_YESNO | MB_DEFBUTTON2, &check) != IDYES)
      return FALSE;
    if (check) MainOption.m_bTitleUpdMsg = 0;
  }
  return TRUE;
}
}  // namespace

HTREEITEM CLeftView::ReinsertMoved(int nSource, HTREEITEM hParent, HTREEITEM hAfter) {
  CQvDBMainDoc* doc = GetDocument();
  // The old item is looked up before the new branch is inserted. Afterwards two items carry the
  // same number for a moment, and a search could return the new one, which would then be deleted.
  HTREEITEM old = FindCabItem(nSource);
  HTREEITEM n = InsertCabTree(doc->FindCab(nSource), hParent, hAfter ? hAfter : TVI_FIRST);
  if (old) m_tree.DeleteItem(old);
  NotifyOtherUsers();
  return n;
}

HTREEITEM CLeftView::MoveCabBefore(int nTarget, int nSource, BOOL* pRenamed) {
  CQvDBMainDoc* doc = GetDocument();
  if (pRenamed) *pRenamed = FALSE;
  if (!doc || !doc->m_pCon) return nullptr;
  CCabinet* source = doc->FindCab(nSource);
  CCabinet* target = doc->FindCab(nTarget);
  HTREEITEM hSource = FindCabItem(nSource), hTarget = FindCabItem(nTarget);
  if (!source || !target || !hSource || !hTarget || !ConfirmBoxMove(doc)) return nullptr;
  if (!source->CanMovePic()) {
    CString text;
    text.Format("%sが%sため移動できません。", "他のユーザ", "写真編集中");
    MessageBox(text, nullptr, MB_OK);
    return nullptr;
  }
  HTREEITEM hParent = m_tree.GetParentItem(hTarget);
  // The box goes beside the target, so its new parent is the box above the target. A target that
  // has no such box gives no place to move to.
  CCabinet* parent = doc->FindCab(CabOf(hParent));
  if (!parent) return nullptr;
  // The name is checked only when the parent changes, since a box that stays among its siblings
  // already has its name there. Yes does not rename anything here; it only sets pRenamed, and the
  // caller opens the label editor after the move.
  if (CabOf(m_tree.GetParentItem(hSource)) != CabOf(hParent) && !source->IsRightCabName(source->Name(), parent)) {
    if (MessageBox("既に同じ名称の写真箱があります。名称を変更して、移動しますか？", nullptr,
                   MB_YESNO | MB_ICONWARNING) != IDYES)
      return nullptr;
    if (pRenamed) *pRenamed = TRUE;
  }
  // The item before the target is the one the moved box will follow. Among A, B and C, dropping C
  // on B gives A, so the new order is A, C, B. Dropping A on B gives A itself, and the order
  // stays.
  HTREEITEM hPrev = m_tree.GetPrevSiblingItem(hTarget);
  if (hPrev == hSource) return hSource;  // already just above the target
  // Both boxes are opened here and closed by the Exit calls below in reverse order. A failed move
  // returns only after them, and a new return must not be put in between.
  parent->Init(1);
  source->Init(1);
  int moved = doc->m_pCon->MoveCab(parent, source, target);
  // The new place is written with the record still open for writing.
  if (moved) source->UpdateCabinet();
  doc->m_pCon->CountPictureAll();
  // The order among the siblings has changed, so the parent's sub-boxes get new numbers while the
  // parent is still open. MoveCabInto has no such step.
  if (moved) RenumberSubCabs(parent);
  source->Exit();
  parent->Exit();
  if (!moved) return nullptr;
  // A null hPrev means that the target was the first child, and ReinsertMoved then puts the box in
  // front.
  return ReinsertMoved(nSource, hParent, hPrev);
}

HTREEITEM CLeftView::MoveCabInto(int nTarget, int nSource, BOOL* pRenamed) {
  CQvDBMainDoc* doc = GetDocument();
  if (pRenamed) *pRenamed = FALSE;
  if (!doc || !doc->m_pCon) return nullptr;
  CCabinet* source = doc->FindCab(nSource);
  CCabinet* target = doc->FindCab(nTarget);
  HTREEITEM hTarget = FindCabItem(nTarget);
  // All refusals and questions come before the first Init, so a No leaves both boxes unopened and
  // the tree unchanged.
  if (!source || !target || !hTarget || !ConfirmBoxMove(doc)) return nullptr;
  if (!source->CanMovePic()) {
    CString text;
    text.Format("%sが%sため移動できません。", "他のユーザ", "写真編集中");
    MessageBox(text, nullptr, MB_OK);
    return nullptr;
  }
  // Every move into a box checks the name against the boxes already in it. As in MoveCabBefore,
  // Yes only reports through pRenamed that the label has to be edited afterwards.
  if (!source->IsRightCabName(source->Name(), target)) {
    if (MessageBox("既に同じ名称の写真箱があります。名称を変更して、移動しますか？", nullptr,
                   MB_YESNO | MB_ICONWARNING) != IDYES)
      return nullptr;
    if (pRenamed) *pRenamed = TRUE;
  }
  target->Init(1);
  source->Init(1);
  // The null in the last place means that no sibling is named to go before. The item is
  // accordingly inserted as the last child of the target.
  int moved = doc->m_pCon->MoveCab(target, source, nullptr);
  // The new place is written with the record still open for writing.
  if (moved) source->UpdateCabinet();
  doc->m_pCon->CountPictureAll();
  source->Exit();
  target->Exit();
  if (!moved) return nullptr;
  return ReinsertMoved(nSource, hTarget, TVI_LAST);
}

void CLeftView::OnMoveAbove() {
  BOOL renamed = FALSE;
  // Runs from the menu that DropCabinet opened and uses the numbers stored there. MoveCabBefore
  // looks both boxes up again, so one that has disappeared in the meantime gives null and nothing
  // happens.
  if (HTREEITEM h = MoveCabBefore(m_nRightDropTarget, m_nRightDropSource, &renamed)) {
    m_tree.SelectItem(h);
    if (renamed) EditCabName();
  }
}

void CLeftView::OnMoveChild() {
  BOOL renamed = FALSE;
  if (HTREEITEM h = MoveCabInto(m_nRightDropTarget, m_nRightDropSource, &renamed)) {
    m_tree.SelectItem(h);
    if (renamed) EditCabName();
  }
}

BOOL CLeftView::DropPictures(const CPhotoDragBlock& node, HTREEITEM hTarget, DROPEFFECT effect) {
  CQvDBMainDoc* doc = GetDocument();
  if (!hTarget || !doc || !doc->m_pCon) return FALSE;
  CCabinet* current = doc->FindCab(doc->m_nCurCab);
  long currentCon = current && current->ItemCon() ? current->ItemCon()->ID() : doc->m_pCon->ID();
  if (node.Header()->lCon != (LONG)currentCon) return FALSE;
  int target = CabOf(hTarget), source = (int)node.Header()->lCab;
  if (target != TrashID()) {
    m_tree.SetItemImage(hTarget, BOX_IMG_DROPPED, BOX_IMG_SELECTED);
    // The number of the box that shows the drop image is remembered. The trash is left out because
    // its image tells whether it is full.
    m_nDropImageCab = target;
  }
  if (target == source) return FALSE;
  // For photos the effects have their plain sense, unlike for boxes: COPY copies them to the
  // target and LINK moves them there. Any other value is refused.
  if (effect == DROPEFFECT_COPY) {
    doc->StartPhotoCopy(target, source, node.GetCount(), node.Entries(), -1);
    return TRUE;
  }
  if (effect == DROPEFFECT_LINK) {
    doc->MovePhotos(target, source, node.GetCount(), node.Entries(), -1);
    return TRUE;
  }
  return FALSE;
}

DROPEFFECT CLeftView::DropFiles(COleDataObject* pData, HTREEITEM hTarget) {
  CQvDBMainDoc* doc = GetDocument();
  // Raises the main window without moving or sizing it before a message can appear, since the
  // files usually come from another program's window that lies in front.
  if (CWnd* main = AfxGetMainWnd()) ::SetWindowPos(main->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (!hTarget) {
    MessageBox("ドロップ先の箱を選択してください。", nullptr, MB_OK);
    return DROPEFFECT_NONE;
  }
  if (CabOf(hTarget) == TrashID()) {
    MessageBox("ごみ箱に新規の写真を登録することはできません。", nullptr, MB_OK);
    return DROPEFFECT_NONE;
  }
  HGLOBAL block = pData->GetGlobalData(CF_HDROP);
  if (!block || !doc) return DROPEFFECT_NONE;
  CStringArray files;
  // The names are copied into a list of their own, so the global block can be freed before the
  // document starts to work on the files.
  for (const std::string& f : COleDataSource::FilesOfDropBlock(block)) files.Add(f.c_str());
  ::GlobalFree(block);
  int added = doc->DropFiles(files, CabOf(hTarget), -1);
  return m_dwLastEffect = added > 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// ---- clipboard ----------------------------------------------------------------------------------------------------

BOOL CLeftView::CanPaste() {
  CQvDBMainDoc* doc = GetDocument();
  return doc && doc->m_pCon && doc->m_nLockUpdate <= 0 && !CDBSystem::IsLock(30) && !CDBSystem::IsLock(0) &&
         !doc->m_bReadOnly;
}

void CLeftView::OnUpdatePaste(CCmdUI* pCmdUI) {
  BOOL on = FALSE;
  if (CanPaste() && OpenClipboard()) {
    // Registered formats are compared by their low 16 bits. Photos of this program or a list of
    // files is enough to enable the command; the content is checked only by the paste itself.
    on = ::IsClipboardFormatAvailable(g_cfDragPicture & 0xFFFF) || ::IsClipboardFormatAvailable(CF_HDROP);
    ::CloseClipboard();
  }
  pCmdUI->Enable(on);
}

void CLeftView::OnPaste() {
  CQvDBMainDoc* doc = GetDocument();
  if (!CanPaste() || !OpenClipboard()) return;
  bool refused = false;
  HANDLE block = ClipboardPhotoBlock(this, &refused);
  if (refused) return;
  if (HANDLE h = block) {
    // The clipboard stays open during the paste, because the handles it gives out are valid only
    // until it is closed. They belong to the clipboard and are not freed here.
    PastePictures((HGLOBAL)h);
  } else if (HANDLE files = ::GetClipboardData(CF_HDROP)) {
    if (HTREEITEM sel = m_tree.GetSelectedItem()) {
      CStringArray list;
      for (const std::string& f : COleDataSource::FilesOfDropBlock((HGLOBAL)files)) list.Add(f.c_str());
      doc->DropFiles(list, CabOf(sel), -1);
    }
  }
  ::CloseClipboard();
}

void CLeftView::PastePictures(HGLOBAL hBlock) {
  CQvDBMainDoc* doc = GetDocument();
  CPhotoDragBlock node;
  if (!doc || !doc->m_pCon || !node.Attach(hBlock)) return;
  // The memory belongs to the clipboard. Emptying the node must not free it, so the node is marked
  // as not being the owner.
  node.m_bOwner = 0;
  CConstruction* unsorted = CDBSystem::GetNoFillingCab();
  LONG con = node.Header()->lCon;
  // Photos may come from the open construction or from the one that holds the unsorted boxes.
  // Numbers from any other construction would name the wrong photos here, so the paste is refused.
  if (con != (LONG)doc->m_pCon->ID() && !(unsorted && con == (LONG)unsorted->ID())) {
    MessageBox("異なる工事同士での写真データのペーストはできません。", nullptr, MB_OK);
    node.Empty();
    return;
  }
  HTREEITEM sel = m_tree.GetSelectedItem();
  if (sel) {
    CWaitCursor wait;
    doc->StartPhotoPasteSet(CabOf(sel), node, doc->m_strCurTabKey);
    // The view loads the target box after the paste so that the pasted photos appear in it.
    if (CQvDBMainView* view = doc->GetMainView()) view->LoadCabinet(CabOf(sel), 1);
  }
  node.Empty();
}

// ---- context commands ------------------------------------------------------------------------------------------
// The commands of the box tree's context menu act on the right-clicked box
// (the context box), whichever box is selected.

namespace {

// Clears a construction access mark taken for one command on every path out.
class HeldAccess {
 public:
  HeldAccess(CConstruction* con, int mask) : m_con(con), m_mask(mask) {}
  ~HeldAccess() { Release(); }
  void Release() {
    if (m_con) m_con->ClrAccess(m_mask);
    // Clearing the pointer makes a second Release, such as the one in the destructor, do nothing.
    // Otherwise it could clear a mark that someone else has taken in the meantime.
    m_con = nullptr;
  }

 private:
  CConstruction* m_con;
  int m_mask;
};

int DefaultEditorAvailable() {
  CRicohDCMemo memo;
  return memo.IsAvailable();
}

}  // namespace

// The test for the list editor is held in a pointer so that it can be exchanged. OnListEditor
// treats a null pointer like an editor that is not installed.
int (*CLeftView::s_pfnListEditorAvailable)() = DefaultEditorAvailable;

void CLeftView::ShowContextMenu(HTREEITEM hItem, CPoint ptScreen) {
  CQvDBMainDoc* doc = GetDocument();
  if (!hItem || !doc || doc->m_nLockUpdate > 0) return;
  m_nContextCab = CabOf(hItem);
  // The popup's commands come back through the frame to the active view.
  if (CFrameWnd* frame = GetParentFrame())
    if (frame->GetActiveView() != this) frame->SetActiveView(this, FALSE);
  int saved = doc->m_nCurCab;
  // The context box stands in as the current box while the menu is open, so that code which
  // enables the entries by the current box judges the right one. The old number is back before the
  // command runs.
  doc->m_nCurCab = m_nContextCab;
  UINT cmd = QvApp() ? QvApp()->TrackContextMenu(kPopupBoxes, ptScreen.x, ptScreen.y, this, FALSE) : 0;
  doc->m_nCurCab = saved;
  // The command runs after the menu, with the current box as it was.
  if (cmd) {
    // The main window routes the command on to the active view, which is why this view was made
    // active above. Without a main window the command comes straight here.
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, cmd, 0);
    else SendMessage(WM_COMMAND, cmd, 0);
  }
}

CCabinet* CLeftView::ContextCab() {
  CQvDBMainDoc* doc = GetDocument();
  // A box returned from here also proves that the document and its construction exist. The command
  // handlers depend on this when they use doc->m_pCon after testing nothing but the box.
  return doc && doc->m_pCon && m_nContextCab ? doc->FindCab(m_nContextCab) : nullptr;
}

void CLeftView::OnAddCab() {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* context = ContextCab();
  HTREEITEM hContext = FindCabItem(m_nContextCab);
  if (!context || !hContext) return;
  CConstruction* con = doc->m_pCon;
  // Taken only when no one holds it, in one statement.
  if (!doccmd::TakeAccess(con, ACCESS_CABCREATE)) {
    MessageBox(doc->AccessMessage(ACCESS_CABCREATE, "他のユーザ", "写真の追加"), AfxGetAppName(), MB_OK);
    return;
  }
  // From here on every return clears the mark, including those after a declined question. The
  // explicit Release calls only do it earlier.
  HeldAccess held(con, ACCESS_CABCREATE);
  if (con->GetEnterKbn() == 4) {
    if (context->IsRootCab()) {
      if (MessageBox("日本道路公団の「電子媒体チェックシステム」では、工種、種別、細別の内容もチェックします。\n"
                     "「電子媒体チェックシステム」を使用する工事については、事業マスターより写真箱を作成することを推奨します。\n"
                     "事業マスターより写真箱を作成しますか？",
                     AfxGetAppName(), MB_YESNO) == IDYES) {
        // The mark is given back before the business master opens, so it is not held for as long
        // as the user works there.
        held.Release();
        doc->EditBusinessMaster();
        return;
      }
    } else if (context->GetTreeLevel() < 4) {
      if (MessageBox("日本道路公団の工事では、工種、種別、細別の内容が決められています。\n"
                     "任意の写真箱を作成する場合は種別箱（４階層目の写真箱）の下（５階層目）に作成することを推奨します。\n"
                     "新規写真箱の作成を中止しますか？",
                     AfxGetAppName(), MB_YESNO) == IDYES)
        return;
    }
  } else if (context->IsRootCab() && context->CountCab() == 0) {
    if (MessageBox("事業マスタより写真箱を一括して取り込むことができます。取り込みを実行しますか？", AfxGetAppName(),
                   MB_YESNO) == IDYES) {
      held.Release();
      doc->EditBusinessMaster();
      return;
    }
  }
  CCabinet* created = context->CreateCab(nullptr, 0);
  if (!created) return;
  CString parentName = context->IsRootCab() ? con->Name() : context->Name();
  // The name is read before the label editor opens, so the log shows the name the box was created
  // with, not the one the user types afterwards.
  CString newName = created->Name();
  HTREEITEM h = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, newName, BOX_IMG_NORMAL,
                                  BOX_IMG_SELECTED, 0, 0, (LPARAM)created->ID(), hContext, TVI_LAST);
  m_tree.SelectItem(h);
  m_tree.EditLabel(h);
  // EditLabel only opens the edit field and returns at once. The mark is therefore released and
  // the others are told while the user may still be typing; a new name is announced by
  // OnEndLabelEdit.
  held.Release();
  NotifyOtherUsers();
  CString log;
  log.Format("%sの写真箱へ%sの追加をしました。", (LPCTSTR)parentName, (LPCTSTR)newName);
  doc->WriteLog(log);
}

void CLeftView::OnUpdateAddCab(CCmdUI* pCmdUI) {
  CCabinet* cab = ContextCab();
  pCmdUI->Enable(cab && !cab->IsTrashBox() && !CDBSystem::IsLock(20) && !CDBSystem::IsLock(0));
}

void CLeftView::OnDeleteCab() {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* cab = ContextCab();
  if (!cab || !FindCabItem(m_nContextCab)) return;
  int box = m_nContextCab;
  SelectCab(box);
  CString log;
  // The log text is made before the deletion, since the name cannot be read from the box
  // afterwards.
  log.Format("%sの写真箱を削除しました。", (LPCTSTR)cab->Name());
  doc->DeleteCab(box, 1);
  // The log line reports a deletion that happened.
  if (!doc->FindCab(box)) doc->WriteLog(log);
}

void CLeftView::OnUpdateDeleteCab(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* cab = ContextCab();
  pCmdUI->Enable(cab && !cab->IsTrashBox() && !cab->IsRootCab() && doc->m_pCon->CanEdit(1) &&
                 !CDBSystem::IsLock(20) && !CDBSystem::IsLock(2));
}

void CLeftView::OnRenameCab() {
  if (!ContextCab() || !FindCabItem(m_nContextCab)) return;
  // EditCabName works on the selected item, so the context box has to be selected first.
  SelectCab(m_nContextCab);
  EditCabName();
}

void CLeftView::OnUpdateRenameCab(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* cab = ContextCab();
  pCmdUI->Enable(cab && !cab->IsTrashBox() && !cab->IsRootCab() && doc->m_pCon->CanEdit(1) &&
                 !CDBSystem::IsLock(20) && !CDBSystem::IsLock(1));
}

void CLeftView::OnBulkAdd() {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* context = ContextCab();
  if (m_strMultiAdd.IsEmpty() || !context || context->IsTrashBox() || !FindCabItem(m_nContextCab)) return;
  if (!doccmd::TakeAccess(doc->m_pCon, ACCESS_CABCREATE)) {
    MessageBox(doc->AccessMessage(ACCESS_CABCREATE, "他のユーザ", "写真箱の追加"), AfxGetAppName(), MB_OK);
    return;
  }
  HeldAccess held(doc->m_pCon, ACCESS_CABCREATE);
  CString text = m_strMultiAdd;
  ApplyCabTreeText(doc, context, text);
  // The mark is needed only while the boxes are created. It is released before the branch is read
  // into the tree again.
  held.Release();
  ReloadCab(m_nContextCab);
}

void CLeftView::OnUpdateBulkAdd(CCmdUI* pCmdUI) {
  CCabinet* cab = ContextCab();
  pCmdUI->Enable(cab && !cab->IsTrashBox() && !m_strMultiAdd.IsEmpty() && !CDBSystem::IsLock(20) &&
                 !CDBSystem::IsLock(0));
}

void CLeftView::OnCabInfo() {
  CCabinet* cab = ContextCab();
  if (!cab || !g_toolDialogs.CabProp) return;
  SelectCab(m_nContextCab);
  g_toolDialogs.CabProp(this, GetDocument(), cab);
}

void CLeftView::OnUpdateCabInfo(CCmdUI* pCmdUI) {
  CCabinet* cab = ContextCab();
  pCmdUI->Enable(g_toolDialogs.CabProp && cab && !cab->IsTrashBox() && !CDBSystem::IsLock(20));
}

void CLeftView::OnExpandAllCmd() {
  CQvDBMainDoc* doc = GetDocument();
  HTREEITEM h = FindCabItem(m_nContextCab);
  if (!h || !doc) return;
  BOOL expanded = (m_tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  // The state of the context item alone decides the direction: an expanded one closes its whole
  // branch, even if parts of it were closed already, and a closed one opens all of it.
  ExpandAll(h, expanded ? TVE_COLLAPSE : TVE_EXPAND);
  if (expanded && doc->m_nCurCab != m_nContextCab && FindCabItem(doc->m_nCurCab, h)) {
    // The current box went out of sight: the collapsed box takes its place.
    m_tree.SelectItem(h);
    // The control may already have moved the selection to h when the branch closed, and SelectItem
    // then sends no notification. The direct call makes sure that the document follows.
    if (doc->m_nCurCab != m_nContextCab) OnCabSelected(h);
  }
}

void CLeftView::OnUpdateExpandAll(CCmdUI* pCmdUI) {
  HTREEITEM h = FindCabItem(m_nContextCab);
  pCmdUI->Enable(h && m_tree.GetChildItem(h) != nullptr);
}

void CLeftView::ShowMarkJump(int nCab) {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || !g_toolDialogs.MarkJump || !FindCabItem(nCab)) return;
  int chosen = 0;
  // The tree moves only when the dialog ends with the result 1236 and has set a box number above
  // 0. Any other ending leaves the selection alone.
  if (g_toolDialogs.MarkJump(this, doc->m_pCon, nCab, &chosen) == 1236 && chosen > 0) JumpToCab(chosen);
}

void CLeftView::OnMarkJump() { ShowMarkJump(m_nContextCab); }

void CLeftView::OnUpdateMarkJump(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  pCmdUI->Enable(g_toolDialogs.MarkJump && doc && doc->m_pCon && doc->m_nLockUpdate <= 0);
}

void CLeftView::OnSendMessage() {
  if (!g_toolDialogs.BoxUsers || !FindCabItem(m_nContextCab)) return;
  g_toolDialogs.BoxUsers(this, m_nContextCab);
}

void CLeftView::OnUpdateSendMessage(CCmdUI* pCmdUI) {
  HTREEITEM h = FindCabItem(m_nContextCab);
  int image = 0, selected = 0;
  if (h) m_tree.GetItemImage(h, image, selected);
  // Only the image BOX_IMG_OTHER_OPEN enables the command, not the whole range of marks that
  // HasOtherUserMark accepts.
  pCmdUI->Enable(g_toolDialogs.BoxUsers && h && image == BOX_IMG_OTHER_OPEN);
}

void CLeftView::OnEmptyTrash() {
  if (CQvDBMainDoc* doc = GetDocument()) doc->EmptyTrash();
}

void CLeftView::OnUpdateEmptyTrash(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  pCmdUI->Enable(doc && doc->m_pCon && doc->HasTrashPictures());
}

void CLeftView::OnBoxExport() {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* cab = ContextCab();
  if (!cab) return;
  CConstruction* con = doc->m_pCon;
  const char* busy = "%sがアクセス中のため写真箱のエクスポートはできません。";
  // The export mark is taken only when no one holds it.
  if (!doccmd::TakeAccess(con, ACCESS_DELIVERY)) {
    doccmd::ShowOtherUser(doc, busy);
    return;
  }
  HeldAccess held(con, ACCESS_DELIVERY);
  // The box is tested for other users after the mark is taken, so that no second export can start
  // between the test and the work.
  if ((g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(con->ID(), m_nContextCab)) || IsOtherUserCab(m_nContextCab)) {
    // The mark is cleared before the message appears, or it would stay set until the user closes
    // the message.
    held.Release();
    doccmd::ShowOtherUser(doc, busy);
    return;
  }
  doccmd::RunBoxTransfer("DtExport", con, m_nContextCab);
}

void CLeftView::OnUpdateBoxExport(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* cab = ContextCab();
  pCmdUI->Enable(doccmd::HaveBackupLibrary() && cab && !cab->IsTrashBox() && doc->m_pCon->IsLock() == 0 &&
                 doc->m_nLockUpdate <= 0 && !CDBSystem::IsLock(0));
}

void CLeftView::OnBoxImport() {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* cab = ContextCab();
  if (!cab) return;
  CConstruction* con = doc->m_pCon;
  const char* busy = "%sがアクセス中のため写真箱のインポートはできません。";
  if (!doccmd::TakeAccess(con, ACCESS_IMPORT)) {
    doccmd::ShowOtherUser(doc, busy);
    return;
  }
  int box = m_nContextCab, result = -1;
  {
    // The inner block clears the mark when the transfer is over, before the others are told to
    // reload and the tree is read again.
    HeldAccess held(con, ACCESS_IMPORT);
    // Only while this client is the construction's one user.
    if (doccmd::OtherUsers(con)) {
      held.Release();
      doccmd::ShowOtherUser(doc, busy);
      return;
    }
    result = doccmd::RunBoxTransfer("DtImport", con, box);
  }
  // A negative result means that the import did not take place, so no one has to reload.
  if (result < 0) return;
  NotifyOtherUsers();
  con->CountPictureAll();
  ReloadCab(box);
}

void CLeftView::OnUpdateBoxImport(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* cab = ContextCab();
  pCmdUI->Enable(doccmd::HaveBackupLibrary() && cab && !cab->IsTrashBox() && doc->m_nLockUpdate <= 0 &&
                 !CDBSystem::IsLock(10) && !CDBSystem::IsLock(20) && !CDBSystem::IsLock(30) &&
                 !CDBSystem::IsLock(0));
}

BOOL CLeftView::IsOnCabPath(CCabinet* pCab) {
  if (!pCab) return FALSE;
  int box = (int)pCab->ID();
  // True for the context box, the boxes above it and the boxes below it. Boxes in side branches
  // are left out.
  return box == m_nContextCab || IsAncestorCab(box, m_nContextCab) || IsAncestorCab(m_nContextCab, box);
}

void CLeftView::CollectListEditorNames(CCabinet* pCab, int nDepth, CStringArray* pColumns) {
  // A box off the path ends the recursion for its whole branch. With A and D below the root, B and
  // C below A, and B as the context box, the names of A, B and the boxes under B are collected,
  // while C and D are skipped.
  if (!pCab || nDepth > LIST_EDITOR_LEVELS || !IsOnCabPath(pCab)) return;
  // Depth 0 is the root, whose name is not listed, so depth 1 fills column 0. The depth limit
  // above keeps the index within the LIST_EDITOR_LEVELS columns of the caller.
  if (nDepth >= 1) pColumns[nDepth - 1].Add(pCab->Name());
  for (int i = 0; i < pCab->CountCab(); i++) CollectListEditorNames(pCab->ItemCab(i), nDepth + 1, pColumns);
}

void CLeftView::OnListEditor() {
  CQvDBMainDoc* doc = GetDocument();
  if (!g_toolDialogs.ListEditorOut || !doc || !doc->m_pCon) return;
  if (!s_pfnListEditorAvailable || !s_pfnListEditorAvailable()) {
    MessageBox("「リストエディター編集」を行うには、RICOH Caplio SoftwareのList Editorがインストールされている必要があります。\n"
               "List Editorはリコーデジタルカメラ Caplio 400G wide等に付属されているカメラメモをご使用になるためのソフトウェアです。",
               AfxGetAppName(), MB_OK | MB_ICONWARNING);
    return;
  }
  CFileDialog dlg(FALSE, "mta", "新規リスト", OFN_HIDEREADONLY | OFN_EXPLORER, "MTAﾌｧｲﾙ(*.mta)|*.mta||", this);
  if (dlg.DoModal() != IDOK) return;
  CString path = dlg.GetPathName();
  CStringArray columns[LIST_EDITOR_LEVELS];
  CollectListEditorNames(doc->m_pCon->RootCab(), 0, columns);
  // The writer keeps 50 names a level and reports the names too long for the editor.
  g_toolDialogs.ListEditorOut(path, columns);
}

void CLeftView::OnUpdateListEditor(CCmdUI* pCmdUI) { pCmdUI->Enable(g_toolDialogs.ListEditorOut != nullptr); }

void CLeftView::OnCopy() {
  CQvDBMainDoc* doc = GetDocument();
  // Copying is left to the photo view: the command is passed on, and nothing of the tree itself is
  // put on the clipboard here.
  if (CQvDBMainView* view = doc ? doc->GetMainView() : nullptr) view->SendMessage(WM_COMMAND, ID_EDIT_COPY);
}

void CLeftView::OnCut() {
  CQvDBMainDoc* doc = GetDocument();
  if (CQvDBMainView* view = doc ? doc->GetMainView() : nullptr) view->SendMessage(WM_COMMAND, ID_EDIT_CUT);
}
