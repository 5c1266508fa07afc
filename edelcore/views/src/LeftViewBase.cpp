#include "LeftViewBase.h"

#include <commctrl.h>

#include "BaseDoc.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "OrgFolderEditDlg.h"

IMPLEMENT_DYNCREATE(CLeftViewBase, CView)

BEGIN_MESSAGE_MAP(CLeftViewBase, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
const UINT kTreeId = 100;
// Binders hold folders, folders hold folders: a crafted tree nested deeper
// than any real one is not followed further.
const int kMaxDepth = 64;

bool ShownInTree(CNodeOb* pNode) {
  if (!pNode || pNode->GetNodeType() != CNodeOb::NODE_ELEMENT) return false;
  CString strType;
  if (!pNode->GetAttValue(CString("item_type"), &strType)) return false;
  return strType == "binder" || strType == "folder";
}
}  // namespace

CLeftViewBase::CLeftViewBase() = default;

CLeftViewBase::~CLeftViewBase() = default;

CBaseDoc* CLeftViewBase::GetDocument() const { return DYNAMIC_DOWNCAST(CBaseDoc, m_pDocument); }

int CLeftViewBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                     CRect(0, 0, lpCreateStruct->cx, lpCreateStruct->cy), this, kTreeId))
    return -1;
  if (CMainFrameBase* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, GetParentFrame())) pFrame->SetLeftViewBase(this);
  return 0;
}

void CLeftViewBase::OnDestroy() {
  if (CMainFrameBase* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, GetParentFrame()))
    if (pFrame->GetLeftViewBase() == this) pFrame->SetLeftViewBase(nullptr);
  CView::OnDestroy();
}

void CLeftViewBase::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  if (m_tree.GetSafeHwnd()) m_tree.MoveWindow(0, 0, cx, cy);
}

void CLeftViewBase::OnDraw(CDC*) {}

void CLeftViewBase::OnInitialUpdate() {
  CView::OnInitialUpdate();
  CreateTree();
}

void CLeftViewBase::OnUpdate(CView*, LPARAM lHint, CObject*) {
  // The items keep the document's nodes: they go before the nodes do.
  if (lHint == HINT_DELETE_CONTENTS && m_tree.GetSafeHwnd()) m_tree.DeleteAllItems();
}

int CLeftViewBase::CreateTree() {
  if (!m_tree.GetSafeHwnd()) return 0;
  // The views switch once the tree stands, not for every item on the way.
  struct Pause {
    int& n;
    int old;
    explicit Pause(int& r) : n(r), old(r) { n = 1; }
    ~Pause() { n = old; }
  } pause(m_nSelChangePause);
  m_tree.DeleteAllItems();
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pRoot = pDoc ? pDoc->GetTreeData() : nullptr;
  if (!pRoot) return 0;
  CString strName;
  if (!pDoc->GetConName(strName)) {
    if (CNodeOb* pConName = pRoot->GetChildByPath("dlvdata\\manage_info\\con_name")) pConName->GetChildText(&strName);
  }
  HTREEITEM hRoot = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, strName, 0, 0, 0, 0, reinterpret_cast<LPARAM>(pRoot),
                                      TVI_ROOT, TVI_LAST);
  if (!hRoot) return 0;
  InsertChildItems(pRoot->GetChildByPath("dlvdata\\完成図書データ"), hRoot, 0);
  m_tree.Expand(hRoot, TVE_EXPAND);
  return 1;
}

void CLeftViewBase::InsertChildItems(CNodeOb* pParent, HTREEITEM hParent, int nDepth) {
  if (!pParent || nDepth >= kMaxDepth) return;
  for (int i = 0; i < pParent->GetChildCnt(); ++i) {
    CNodeOb* pChild = pParent->GetChild(i);
    if (!ShownInTree(pChild)) continue;
    HTREEITEM hItem = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, pChild->EleName(), 0, 0, 0, 0,
                                        reinterpret_cast<LPARAM>(pChild), hParent, TVI_LAST);
    if (hItem) InsertChildItems(pChild, hItem, nDepth + 1);
  }
}

void CLeftViewBase::SelectRootItem() {
  if (!m_tree.GetSafeHwnd()) return;
  if (HTREEITEM hRoot = m_tree.GetRootItem()) m_tree.SelectItem(hRoot);
}

CNodeOb* CLeftViewBase::GetSelectedItemData() {
  if (!m_tree.GetSafeHwnd()) return nullptr;
  HTREEITEM hItem = m_tree.GetSelectedItem();
  return hItem ? reinterpret_cast<CNodeOb*>(m_tree.GetItemData(hItem)) : nullptr;
}

CString CLeftViewBase::GetSelectedItemDataName() {
  CString strName;
  if (CNodeOb* pNode = GetSelectedItemData()) pNode->GetAttValue(CString("data_name"), &strName);
  return strName;
}

HTREEITEM CLeftViewBase::SearchItem(CNodeOb* pNode, HTREEITEM hStart) {
  if (!pNode || !m_tree.GetSafeHwnd()) return nullptr;
  HTREEITEM hItem = hStart ? m_tree.GetChildItem(hStart) : m_tree.GetRootItem();
  for (; hItem; hItem = m_tree.GetNextSiblingItem(hItem)) {
    if (reinterpret_cast<CNodeOb*>(m_tree.GetItemData(hItem)) == pNode) return hItem;
    if (HTREEITEM hFound = SearchItem(pNode, hItem)) return hFound;
  }
  return nullptr;
}

CString CLeftViewBase::GetShowSelectedItem() { return CString(); }

int CLeftViewBase::AddOrgFolder() { return 0; }
int CLeftViewBase::CanAddOrgFolder() { return 0; }
int CLeftViewBase::AddOthrsFolder() { return 0; }
int CLeftViewBase::CanAddOthrsFolder() { return 0; }
int CLeftViewBase::CanFolderAdd() { return 0; }
int CLeftViewBase::CanFolderDel() { return 0; }
int CLeftViewBase::CanFolderEdit() { return 0; }
int CLeftViewBase::FolderAdd() { return 0; }
int CLeftViewBase::FolderDel() { return 0; }
int CLeftViewBase::CanCreateChkFolder() { return 0; }
int CLeftViewBase::CanCreateHarboFolder() { return 0; }
int CLeftViewBase::CanCreatePrgFolder() { return 0; }
int CLeftViewBase::CreateChkFolder() { return 0; }
int CLeftViewBase::CreateHarboFolder() { return 0; }
int CLeftViewBase::CreatePrgFolder() { return 0; }

// ---- Branches, texts and counts ----

CString CLeftViewBase::GetChildItemType(CNodeOb*) { return CString(); }

void CLeftViewBase::GetSelectImageIndex(CNodeOb* pNode, int& nImage, int& nSelectedImage) {
  nImage = nSelectedImage = 0;
  if (!pNode) return;
  CString strName;
  pNode->GetAttValue(CString("data_name"), &strName);
  if (strName == "drawings" || strName == "drawingf") nImage = 2;
  else if (strName == "meet" || strName == "plan") nImage = 4;
  else nImage = 6;
  nSelectedImage = nImage + 1;
}

HTREEITEM CLeftViewBase::InsertBranch(CNodeOb* pNode, HTREEITEM hParent, int nDepth) {
  if (!ShownInTree(pNode) || nDepth >= kMaxDepth) return nullptr;
  int nImage, nSelected;
  GetSelectImageIndex(pNode, nImage, nSelected);
  HTREEITEM hItem = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, pNode->EleName(),
                                      nImage, nSelected, 0, 0, reinterpret_cast<LPARAM>(pNode),
                                      hParent ? hParent : TVI_ROOT, TVI_LAST);
  if (!hItem) return nullptr;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) InsertBranch(pNode->GetChild(i), hItem, nDepth + 1);
  return hItem;
}

HTREEITEM CLeftViewBase::InsertItem(CNodeOb* pNode, HTREEITEM hParent) {
  if (!m_tree.GetSafeHwnd()) return nullptr;
  return InsertBranch(pNode, hParent, 0);
}

HTREEITEM CLeftViewBase::TreeExpand(HTREEITEM hItem, int nCode) {
  if (!hItem || !m_tree.GetSafeHwnd()) return hItem;
  m_tree.Expand(hItem, nCode);
  for (HTREEITEM h = m_tree.GetChildItem(hItem); h; h = m_tree.GetNextSiblingItem(h)) TreeExpand(h, nCode);
  return hItem;
}

void CLeftViewBase::DeleteChildItem(HTREEITEM hItem) {
  if (!hItem || !m_tree.GetSafeHwnd()) return;
  while (HTREEITEM h = m_tree.GetChildItem(hItem)) m_tree.DeleteItem(h);
}

void CLeftViewBase::UpdateTreeItemText(HTREEITEM hItem) {
  if (!m_tree.GetSafeHwnd()) return;
  for (HTREEITEM h = hItem ? hItem : m_tree.GetRootItem(); h; h = m_tree.GetNextSiblingItem(h)) {
    if (HTREEITEM hChild = m_tree.GetChildItem(h)) UpdateTreeItemText(hChild);
    auto* pNode = reinterpret_cast<CNodeOb*>(m_tree.GetItemData(h));
    if (!ShownInTree(pNode)) continue;  // the construction's own item keeps its name
    CString strText;
    strText.Format("%s [%d]", (LPCTSTR)pNode->EleName(),
                   pNode->GetChildCntAtt(CString("item_type"), GetChildItemType(pNode)));
    m_tree.SetItemText(h, strText);
  }
}

void CLeftViewBase::UpdateChildItem(HTREEITEM hItem) {
  if (!m_tree.GetSafeHwnd()) return;
  if (!hItem) hItem = m_tree.GetSelectedItem();
  if (!hItem) return;
  DeleteChildItem(hItem);
  auto* pNode = reinterpret_cast<CNodeOb*>(m_tree.GetItemData(hItem));
  if (pNode)
    for (int i = 0; i < pNode->GetChildCnt(); ++i)
      if (HTREEITEM h = InsertBranch(pNode->GetChild(i), hItem, 1)) UpdateTreeItemText(h);
  TreeExpand(hItem, TVE_EXPAND);
}

int CLeftViewBase::RemoveNode(CNodeOb* pNode) {
  CNodeOb* pParent = pNode ? pNode->GetParentPtr() : nullptr;
  if (!pParent) return 0;
  HTREEITEM hItem = SearchItem(pNode, nullptr);
  HTREEITEM hParent = hItem && m_tree.GetSafeHwnd() ? m_tree.GetParentItem(hItem) : nullptr;
  // The items go first: none may be left pointing at a freed node.
  if (hItem) m_tree.DeleteItem(hItem);
  pParent->DelChild(pNode, 1);
  if (hParent) UpdateChildItem(hParent);
  UpdateTreeItemText(nullptr);
  return 1;
}

int CLeftViewBase::SelectItem(CNodeOb* pNode) {
  HTREEITEM h = SearchItem(pNode, nullptr);
  return h && m_tree.SelectItem(h) ? 1 : 0;
}

CString CLeftViewBase::GetSelectedItemType() {
  CString strType;
  if (CNodeOb* pNode = GetSelectedItemData()) pNode->GetAttValue(CString("item_type"), &strType);
  return strType;
}

int CLeftViewBase::GetChildDataCnt() {
  CNodeOb* pNode = GetSelectedItemData();
  if (!pNode) return 0;
  CString strName = GetSelectedItemDataName();
  if (strName == "drawings" || strName == "drawingf" || strName == "spec")
    return pNode->GetChildCntAtt(CString("item_type"), CString("file"));
  if (strName == "meet" || strName == "plan" || strName == "othrs")
    return pNode->GetChildCntAtt(CString("item_type"), CString("hyoudai"));
  return 0;
}

int CLeftViewBase::CanFileAdd() {
  CBaseDoc* pDoc = GetDocument();
  if (!GetSelectedItemData() || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  CString strName = GetSelectedItemDataName();
  return strName == "drawings" || strName == "spec" || strName == "drawingf";
}

int CLeftViewBase::FolderEdit() {
  CNodeOb* pNode = GetSelectedItemData();
  if (!pNode || GetSelectedItemDataName() != "org_folder") return 0;
  COrgFolderEditDlg dlg(pNode, GetDocument(), this);
  if (dlg.DoModal() != IDOK) return 0;
  UpdateTreeItemText(m_tree.GetSelectedItem());
  return 1;
}

// ---- Notifications of the tree ----

BOOL CLeftViewBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kTreeId) {
    switch (hdr->code) {
      case (UINT)TVN_SELCHANGED:
        OnSelchanged();
        return TRUE;
      case (UINT)TVN_BEGINLABELEDIT:  // labels are never edited
      case (UINT)NM_DBLCLK:           // a double-click neither expands nor collapses
        if (pResult) *pResult = 1;
        return TRUE;
      default:
        break;
    }
  }
  return CView::OnNotify(wParam, lParam, pResult);
}

void CLeftViewBase::OnSelchanged() {
  if (m_nSelChangePause) return;
  CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame();
  if (!pFrame) return;
  CNodeOb* pNode = GetSelectedItemData();
  CString strName = GetSelectedItemDataName();
  if (strName.IsEmpty()) strName = "coninfo";
  CWnd* pView = pFrame->SwitchView(strName, pNode);
  if (auto* pList = DYNAMIC_DOWNCAST(CDataListViewBase, pView)) pList->SelectFirstItem();
  if (m_tree.GetSafeHwnd()) m_tree.SetFocus();
}
