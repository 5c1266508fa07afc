// Drawing boxes: the box tree, its menu and label editing, and moving
// drawings between boxes by drag and drop of a drawing block.
#include "PlanInternal.h"

#include "Construction.h"
#include "DBSystem.h"
#include "DraCab.h"
#include "Draft.h"
#include "ExGridCtrl.h"
#include "Thumbnail.h"
#include "resource.h"

#include <memory>

namespace {

// Registered when the library is loaded; the box format is known but never
// offered or taken.
struct DragFormats {
    // Windows gives the same number for the same name in every process, so a block dragged from
    // another running copy is recognised.
    UINT draft, cabinet;
    DragFormats()
        : draft(RegisterClipboardFormat("HolloDB DragDrop Draft")),
          cabinet(RegisterClipboardFormat("HolloDB DragDrop DraCab"))
    {
    }
};
const DragFormats& Formats()
{
    static DragFormats f;
    return f;
}
// Binding this reference calls Formats() while the library loads. The static inside the function
// is built at the first call, so even an earlier caller gets registered numbers.
const DragFormats& s_formatsAtLoad = Formats();

CString BoxLabel(const CString& name, int count)
{
    CString label;
    label.Format("%s (%d)", (LPCTSTR)name, count);
    return label;
}

}  // namespace

UINT DraftDragFormat() { return Formats().draft; }
UINT DraCabDragFormat() { return Formats().cabinet; }

// Reads a block written by MakeDragBlock. On failure numbers is left empty and box untouched. The
// block is unlocked again but not freed; that is up to the caller.
bool ReadDragBlock(HGLOBAL block, DWORD& box, CDWordArray& numbers)
{
    numbers.RemoveAll();
    if (!block) return false;
    SIZE_T size = ::GlobalSize(block);
    const BYTE* p = static_cast<const BYTE*>(::GlobalLock(block));
    if (!p) return false;
    bool ok = false;
    if (size >= sizeof(DRAGBLOCKHEAD)) {
        DRAGBLOCKHEAD head;
        memcpy(&head, p, sizeof head);
        // The header's own counts must fit the block that arrived.
        unsigned long long need = sizeof(DRAGBLOCKHEAD) + (unsigned long long)head.count * kDragEntrySize;
        // The block may be larger than its contents, as GlobalAlloc can round up, so the sizes are
        // compared with <=. The needed size is computed in 64 bits so that a huge count cannot
        // wrap round and pass.
        if (head.count <= head.capacity && need <= size && head.size <= size) {
            box = head.box;
            for (DWORD i = 0; i < head.count; ++i) {
                DWORD number = 0;
                // Only the first 4 bytes of an entry are the drawing's number. memcpy reads them
                // whatever their alignment.
                memcpy(&number, p + sizeof(DRAGBLOCKHEAD) + (size_t)i * kDragEntrySize, 4);
                numbers.Add(number);
            }
            ok = true;
        }
    }
    ::GlobalUnlock(block);
    return ok;
}

// ================================================================ The tree

void CDraftPage::InitCabinetTree()
{
    m_tree.DeleteAllItems();
    if (!m_pConstruction) return;
    CDraCab* root = m_pConstruction->ItemDraCab(0);
    if (!root) return;
    HTREEITEM item = InsertTree(root, TVI_ROOT, TVI_LAST);
    // The open box is closed and forgotten before the root is selected. Otherwise ReLoadThumb(1)
    // would take the root for already loaded and skip it when it was the open box.
    if (m_pDraCab) {
        m_pDraCab->Exit();
        m_pDraCab = NULL;
    }
    m_tree.Expand(item, TVE_EXPAND);
    m_tree.SelectItem(item);
}

HTREEITEM CDraftPage::InsertTree(CDraCab* box, HTREEITEM parent, HTREEITEM after)
{
    // The box is opened just long enough to count its drawings for the label.
    box->SetModify(1);
    box->Init(1);
    CString label = BoxLabel(box->Name(), box->CountDra());
    box->Exit();
    HTREEITEM item = m_tree.InsertItem(label, 0, 1, parent, after);
    // An item carries the box's ID and not a pointer. The other methods look the box up again, so
    // an item never holds the address of a deleted box.
    m_tree.SetItemData(item, (DWORD_PTR)box->ID());
    for (int i = 0; i < box->CountCab(); ++i)
        if (CDraCab* child = box->ItemCab(i)) InsertTree(child, item, TVI_LAST);
    return item;
}

// Refreshes the label and returns the number of drawings. The label shows only the box's own ones,
// the result includes the boxes below if recursive is set: 2 in the box and 1 and 3 in its
// children show 2 and return 6.
int CDraftPage::CountTree(HTREEITEM item, int recursive)
{
    if (!item || !m_pConstruction) return 0;
    CDraCab* box = m_pConstruction->FindByIDDra((int)m_tree.GetItemData(item));
    int count = 0;
    if (box) {
        // The current box holds its drawings open: it is asked as it stands.
        BOOL open = box == m_pDraCab;
        if (!open) {
            box->SetModify(1);
            box->Init(1);
        }
        count = box->CountDra();
        m_tree.SetItemText(item, BoxLabel(box->Name(), count));
        if (!open) box->Exit();
    }
    if (recursive)
        for (HTREEITEM c = m_tree.GetChildItem(item); c; c = m_tree.GetNextSiblingItem(c)) count += CountTree(c, 1);
    return count;
}

void CDraftPage::DeleteTree(HTREEITEM item)
{
    for (HTREEITEM c = m_tree.GetChildItem(item); c;) {
        // The next sibling is fetched first because the recursive call removes the current item
        // from the tree.
        HTREEITEM next = m_tree.GetNextSiblingItem(c);
        DeleteTree(c);
        c = next;
    }
    CDraCab* box = m_pConstruction ? m_pConstruction->FindByIDDra((int)m_tree.GetItemData(item)) : NULL;
    if (box) {
        // The open box is closed and forgotten before it is deleted, so that a later ReLoadThumb
        // does not call Exit on it.
        if (box == m_pDraCab) {
            m_pDraCab->Exit();
            m_pDraCab = NULL;
        }
        m_pConstruction->DeleteDraCab(box);
    }
    // The item goes last, since its data was needed to find the box.
    m_tree.DeleteItem(item);
}

// Shows the drawings of the selected box. With onlyIfChanged set, a box that is already open is
// left alone; 0 forces a reload when its contents have changed.
void CDraftPage::ReLoadThumb(int onlyIfChanged)
{
    HTREEITEM sel = m_tree.GetSelectedItem();
    if (!sel || !m_pConstruction) return;
    CDraCab* box = m_pConstruction->FindByIDDra((int)m_tree.GetItemData(sel));
    if (onlyIfChanged && box == m_pDraCab) return;
    if (m_pDraCab) {
        // Its records go with it: the views let go of them first.
        for (int i = (int)m_arDraft.GetSize() - 1; i >= 0; --i) {
            if (i == m_nDspIndex) UnLoadDraft();
            m_pThumb->RemoveAt(i);
            m_list.DeleteItem(i);
        }
        m_arDraft.RemoveAll();
        m_pDraCab->Exit();
        m_pDraCab = NULL;
    } else {
        UnLoadDraft();
        m_pThumb->RemoveAll();
        m_list.DeleteAllItems();
        m_arDraft.RemoveAll();
    }
    if (box) {
        box->SetModify(1);
        // This box is left open: m_arDraft holds pointers to its records, so Exit waits until the
        // next reload has emptied the views.
        box->Init(1);
        for (int i = 0; i < box->CountDra(); ++i) m_arDraft.Add(reinterpret_cast<CObject*>(box->ItemDra(i)));
    }
    // The box may be NULL when its ID is no longer found; the page is then empty and no box is
    // open.
    m_pDraCab = box;
    CreateDraThumb();
}

void CDraftPage::OnTreeSelChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    ReLoadThumb(1);
}

void CDraftPage::OnTreeSelChanging(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // This message comes before the selection changes, so the grid's control is put away while the
    // records of the old box are still loaded.
    if (m_pGrid && ::IsWindow(m_pGrid->GetSafeHwnd())) m_pGrid->HideControl();
}

// Looks at an item, then at everything below it, then at its next sibling. A NULL start, as for an
// item without children, gives NULL.
HTREEITEM CDraftPage::FindTreeItem(HTREEITEM from, long id)
{
    for (HTREEITEM i = from; i; i = m_tree.GetNextSiblingItem(i)) {
        if ((long)m_tree.GetItemData(i) == id) return i;
        if (HTREEITEM c = FindTreeItem(m_tree.GetChildItem(i), id)) return c;
    }
    return NULL;
}

// The menu commands act on the box that was under the pointer at the right click, which need not
// be the selected one. The stored point is in screen coordinates and is converted in a copy, so
// that it can be used again.
HTREEITEM CDraftPage::ItemAtStoredPoint()
{
    CPoint pt = m_ptTreeMenu;
    m_tree.ScreenToClient(&pt);
    return m_tree.HitTest(pt);
}

void CDraftPage::RecountAll()
{
    if (HTREEITEM root = m_tree.GetRootItem()) CountTree(root, 1);
}

void CDraftPage::OnTreeRClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (!m_bManage) return;
    ::GetCursorPos(&m_ptTreeMenu);
    ShowPopup(3, m_ptTreeMenu);
}

void CDraftPage::EnableBoxMenu(CMenu* pMenu)
{
    BOOL readOnly = m_bReadOnly;
    // IsLock is asked separately for adding (0), editing (1) and deleting (2). A read-only page
    // disables all three.
    BOOL canAdd = !readOnly && !CDBSystem::IsLock(0), canEdit = !readOnly && !CDBSystem::IsLock(1),
         canDelete = !readOnly && !CDBSystem::IsLock(2);
    HTREEITEM item = ItemAtStoredPoint();
    // The root is the item without a parent: it can take new boxes but cannot be renamed or
    // deleted.
    BOOL root = item && !m_tree.GetParentItem(item);
    auto set = [pMenu](UINT id, BOOL on) { pMenu->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    set(ID_DRACAB_ADD, item && canAdd);
    set(ID_DRACAB_RENAME, item && canEdit && !root);
    set(ID_DRACAB_DEL, item && canDelete && !root);
}

void CDraftPage::OnDracabAdd()
{
    HTREEITEM parent = ItemAtStoredPoint();
    if (!parent || !m_pConstruction) return;
    CDraCab* box = m_pConstruction->FindByIDDra((int)m_tree.GetItemData(parent));
    if (!box) return;
    CDraCab* child = box->CreateCab(NULL, 0);
    if (!child) return;
    // A new box has no drawings, so the count is written as 0 without opening the box.
    HTREEITEM item = m_tree.InsertItem(BoxLabel(child->Name(), 0), 0, 1, parent, TVI_LAST);
    m_tree.SetItemData(item, (DWORD_PTR)child->ID());
    m_tree.Expand(parent, TVE_EXPAND);
    m_tree.SelectItem(item);
    // The tree must have the focus before EditLabel, which otherwise does not start.
    m_tree.SetFocus();
    m_tree.EditLabel(item);
}

void CDraftPage::OnDracabRename()
{
    HTREEITEM item = ItemAtStoredPoint();
    if (!item) return;
    m_tree.SelectItem(item);
    m_tree.SetFocus();
    m_tree.EditLabel(item);
}

void CDraftPage::OnTreeBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    HTREEITEM item = di->item.hItem;
    // The root box keeps its name.
    if (!m_tree.GetParentItem(item) || !m_pConstruction) {
        *pResult = TRUE;
        return;
    }
    *pResult = FALSE;
    // The edit field would begin with the whole label, such as "A (3)". It is given the bare name
    // so that the count does not become part of it.
    if (CDraCab* box = m_pConstruction->FindByIDDra((int)m_tree.GetItemData(item)))
        if (CEdit* edit = m_tree.GetEditControl()) edit->SetWindowText(box->Name());
}

void CDraftPage::OnTreeEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    *pResult = FALSE;
    // The text is null when the user has cancelled the editing.
    if (!di->item.pszText || !m_pConstruction) return;
    HTREEITEM item = di->item.hItem;
    CDraCab* box = m_pConstruction->FindByIDDra((int)m_tree.GetItemData(item));
    if (!box) return;
    CString name = di->item.pszText;
    name.TrimLeft();
    name.TrimRight();
    // An empty or unchanged name is dropped without a message, and the old label stays because the
    // result is FALSE.
    if (name.IsEmpty() || name == box->Name()) return;
    if (!box->IsRightCabName(name, NULL)) {
        ::MessageBox(m_hWnd, "名称が重複しています。", AppCaption(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    box->Init(0);
    box->SetField("DCB_NAME", name);
    box->Exit();
    // The stored field and the name in memory are both updated. This must come before CountTree,
    // which builds the new label, count included, from Name().
    box->SetName(name);
    CountTree(item, 0);
}

void CDraftPage::OnDracabDel()
{
    HTREEITEM item = ItemAtStoredPoint();
    if (!item || !m_tree.GetParentItem(item)) return;
    // The whole branch must be free of drawings, not just this box. The count is taken afresh from
    // the boxes and not from the labels.
    if (CountTree(item, 1) > 0) {
        ::MessageBox(m_hWnd, "削除しようとしている参考図箱以下に参考図があるため削除できません。", AppCaption(),
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    DeleteTree(item);
}

// ================================================================ Dragging drawings

HGLOBAL CDraftPage::MakeDragBlock(const CDWordArray& indexes)
{
    // Room is reserved in steps of kDragGrow, with one step as the minimum: one entry more than
    // kDragGrow already reserves two steps.
    DWORD capacity = kDragGrow;
    while (capacity < (DWORD)indexes.GetSize()) capacity += kDragGrow;
    SIZE_T size = sizeof(DRAGBLOCKHEAD) + (SIZE_T)capacity * kDragEntrySize;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) return NULL;
    BYTE* p = static_cast<BYTE*>(::GlobalLock(block));
    DRAGBLOCKHEAD head = {};
    head.size = (DWORD)size;
    head.box = m_pDraCab ? (DWORD)m_pDraCab->ID() : 0;
    head.capacity = capacity;
    head.instance = (DWORD)(ULONG_PTR)AfxGetInstanceHandle();
    for (int i = 0; i < indexes.GetSize(); ++i) {
        auto* drawing = static_cast<CDraft*>(ItemRecord((int)indexes[i]));
        if (!drawing) continue;
        DWORD number = (DWORD)drawing->ID();
        // Entries are placed by head.count and not by i, so a skipped index leaves no gap.
        memcpy(p + sizeof(DRAGBLOCKHEAD) + (size_t)head.count * kDragEntrySize, &number, 4);
        ++head.count;
    }
    // The header is written last because its count is known only after the loop.
    memcpy(p, &head, sizeof head);
    ::GlobalUnlock(block);
    return block;
}

HGLOBAL CDraftPage::copyDragDropThumbnail()
{
    CDWordArray sel;
    for (int i = 0; i < m_pThumb->GetCount(); ++i)
        if (m_pThumb->GetIsItemSelected(i)) sel.Add((DWORD)i);
    return MakeDragBlock(sel);
}

HGLOBAL CDraftPage::copyDragDropList()
{
    CDWordArray sel;
    for (POSITION pos = m_list.GetFirstSelectedItemPosition(); pos;) sel.Add((DWORD)m_list.GetNextSelectedItem(pos));
    return MakeDragBlock(sel);
}

void CDraftPage::StartDrag(HGLOBAL block, DWORD effects)
{
    if (!block) return;
    COleDataSource source;
    // The data source takes over the block and releases it, so the block must not be freed here.
    source.CacheGlobalData((CLIPFORMAT)DraftDragFormat(), block);
    CDraDropSource feedback;
    // The resulting effect is not needed: DropOnTree changes the records itself.
    source.DoDragDrop(effects, NULL, &feedback);
}

void CDraftPage::OnListBeginDrag(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (!m_pDraCab) return;
    // The tree answers with DROPEFFECT_LINK, so that effect must be among those offered, or the
    // drop would be refused.
    StartDrag(copyDragDropList(), DROPEFFECT_COPY | DROPEFFECT_LINK);
}

// A link shows the move cursor, since the tree reports a link for what the user sees as a move.
// Returning 0 tells OLE that the cursor has been set; the base class asks for the standard ones.
SCODE CDraDropSource::GiveFeedback(DROPEFFECT dropEffect)
{
    UINT id = 0;
    if (dropEffect & DROPEFFECT_COPY)
        id = IDC_DRAG_COPY;
    else if (dropEffect & (DROPEFFECT_MOVE | DROPEFFECT_LINK))
        id = IDC_DRAG_MOVE;
    if (!id) return COleDropSource::GiveFeedback(dropEffect);
    if (HCURSOR cursor = ::LoadCursor(rc::ThisModule(), MAKEINTRESOURCE(id))) {
        ::SetCursor(cursor);
        return 0;
    }
    return COleDropSource::GiveFeedback(dropEffect);
}

// ---- The drop on the tree ---------------------------------------------------------------

DROPEFFECT CDraftPage::DragOverTree(COleDataObject* data, CPoint point)
{
    HTREEITEM item = m_tree.HitTest(point);
    // A NULL item removes the highlight when the pointer is beside the boxes.
    m_tree.SelectDropTarget(item);
    m_hDropItem = item;
    if (!item || !data->IsDataAvailable((CLIPFORMAT)DraftDragFormat())) return DROPEFFECT_NONE;
    HGLOBAL block = data->GetGlobalData((CLIPFORMAT)DraftDragFormat());
    DWORD box = 0;
    CDWordArray numbers;
    bool ok = ReadDragBlock(block, box, numbers);
    ::GlobalFree(block);
    // A drop on the box the drawings come from would change nothing, so it is not offered.
    if (!ok || (DWORD)m_tree.GetItemData(item) == box) return DROPEFFECT_NONE;
    return DROPEFFECT_LINK;
}

BOOL CDraftPage::DropOnTree(COleDataObject* data, CPoint point)
{
    if (::MessageBox(m_hWnd, "指定された参考図を移動します。よろしいですか？", "移動の確認",
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    LeaveTree();
    HTREEITEM item = m_tree.HitTest(point);
    if (!item || !m_pConstruction) return FALSE;
    HGLOBAL block = data->GetGlobalData((CLIPFORMAT)DraftDragFormat());
    DWORD from = 0;
    CDWordArray numbers;
    bool ok = ReadDragBlock(block, from, numbers);
    ::GlobalFree(block);
    CDraCab* target = m_pConstruction->FindByIDDra((int)m_tree.GetItemData(item));
    if (!ok || !target || (DWORD)target->ID() == from) return FALSE;
    // A block may come from another window showing another construction:
    // every number must be a drawing of this one, or nothing moves.
    for (int i = 0; i < numbers.GetSize(); ++i) {
        // ItemDra returns an object that the caller must delete. The pointer does so on each way
        // out, including the return after the message.
        std::unique_ptr<CDraft> drawing(m_pConstruction->ItemDra((long)numbers[i]));
        bool mine = false;
        if (drawing) {
            drawing->Init();
            mine = drawing->GetRecset() != NULL;
            drawing->Exit();
        }
        if (!mine) {
            ::MessageBox(m_hWnd, "この工事の参考図ではないため移動できません。", "移動の確認", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    // The second pass starts only when all numbers have passed the first, so a foreign number
    // cannot leave half the drawings moved.
    for (int i = 0; i < numbers.GetSize(); ++i) {
        CDraft* drawing = m_pConstruction->ItemDra((long)numbers[i]);
        if (!drawing) continue;
        target->SetModify(1);
        target->Init(1);
        // The count is read again for each drawing, so that each goes to the end: in a box with 4
        // drawings the first gets 5 and the next 6.
        int count = target->CountDra();
        target->Exit();
        drawing->Init();
        int box = (int)target->ID(), sort = count + 1;
        drawing->SetField("DCB_RECNO", box);
        drawing->SetField("DRA_SORT", sort);
        drawing->Exit();
        delete drawing;
    }
    // The selected box is still the open one, so the reload has to be forced. The recount then
    // corrects the labels of both boxes.
    ReLoadThumb(0);
    RecountAll();
    // Nothing is reported back: the source keeps its drawings shown until
    // it reloads.
    return FALSE;
}

void CDraftPage::LeaveTree()
{
    m_tree.SelectDropTarget(NULL);
    m_hDropItem = NULL;
}

// No effect is given on entering; OnDragOver decides as soon as the pointer's position is
// evaluated.
DROPEFFECT CDraDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT CDraDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint point)
{
    return m_pPage->DragOverTree(data, point);
}
BOOL CDraDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint point)
{
    return m_pPage->DropOnTree(data, point);
}
void CDraDropTarget::OnDragLeave(CWnd*) { m_pPage->LeaveTree(); }
