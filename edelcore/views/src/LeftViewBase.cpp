#include "LeftViewBase.h"

#include <commctrl.h>

#include "BaseDoc.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "OrgFolderEditDlg.h"
#include "ReadAnimeThread.h"
#include "ViewFrameLink.h"

#include <edelres/EdelResId.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <chrono>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNCREATE(CLeftViewBase, CView)

namespace {
// A step of the worker that builds the tree, carried out on the window's
// thread (lParam: the InsertBatch). Each step is a round trip between the
// threads: the first one also waits for the dialog and empties the tree,
// the last one also finishes, so a tree read at once takes a single step.
const UINT WM_TREE_BUILDSTEP = WM_USER + 0x2F0;
// Items the worker has read and the window's thread inserts in one step.
// Every item the worker queues has a slot in handles, filled when it is
// inserted; an item's parent is the slot of an earlier item, or -1 for the
// tree's root. An entry without a node expands its parent's branch.
struct InsertBatch {
  struct Item {
    CNodeOb* pNode;
    int nParent;
  };
  std::vector<Item> items;
  std::vector<HTREEITEM> handles;
  size_t nFirst = 0;  // the slot of items[0]
  bool bBegin = true;   // the dialog is waited for and the tree emptied first
  bool bFinish = false; // texts, selection and the dialog's close after
  // Items come in batches without the pause: the tree is not redrawn from
  // the dialog's opening to the last step, so it shows once, whole.
  bool bQuiet = false;
  // Each inserted node's children by their item_type, counted as the
  // worker reads them: the texts of the last step are taken from here
  // rather than by reading every record again.
  std::unordered_map<const CNodeOb*, std::vector<std::pair<std::string_view, int>>> types;
};
struct BuildState {
  HWND hView = nullptr;
  CNodeOb* pBinders = nullptr;
  bool bQuiet = false;  // built without the pause (see InsertBatch::bQuiet)
  std::atomic<bool> done{false};
};
std::atomic<int> g_insertPause{50};
}  // namespace

BEGIN_MESSAGE_MAP(CLeftViewBase, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_MESSAGE(WM_TREE_BUILDSTEP, OnBuildStep)
END_MESSAGE_MAP()

namespace {
const UINT kTreeId = 100;
// Binders hold folders, folders hold folders: a crafted tree nested deeper
// than any real one is not followed further.
const int kMaxDepth = 64;

// The value of a node's attribute as the node's GetAttValue gives it (the
// first attribute of that name, its quotes stripped; empty when there is
// none), read in place: the tree reads the type of every record of every
// binder for its texts.
std::string_view AttValue(const CNodeOb* pNode, std::string_view name) {
  const CNodeList* pAtts = pNode->AttList();
  if (!pAtts) return {};
  for (const CNodeOb* pAtt : pAtts->Items()) {
    const CString& t = pAtt->EleName();
    // "name=..." with this name: the name's length and its "=" first.
    if (static_cast<size_t>(t.GetLength()) <= name.size() || t.GetString()[name.size()] != '=' ||
        std::memcmp(t.GetString(), name.data(), name.size()) != 0)
      continue;
    std::string_view value(t.GetString() + name.size() + 1, static_cast<size_t>(t.GetLength()) - name.size() - 1);
    return value.size() > 2 ? value.substr(1, value.size() - 2) : value;
  }
  return {};
}

std::string_view View(const CString& s) { return {s.GetString(), static_cast<size_t>(s.GetLength())}; }

bool ShownInTree(CNodeOb* pNode) {
  if (!pNode || pNode->GetNodeType() != CNodeOb::NODE_ELEMENT) return false;
  std::string_view type = AttValue(pNode, "item_type");
  return type == "binder" || type == "folder";
}

using TypeCounts = std::unordered_map<const CNodeOb*, std::vector<std::pair<std::string_view, int>>>;
// While the build's last step sets the texts: the view and its children's
// types as the worker counted them.
struct BuildTypes {
  const CLeftViewBase* pView = nullptr;
  const TypeCounts* pTypes = nullptr;
};
thread_local BuildTypes g_buildTypes;

// The node's children whose item_type is the given text (those without one
// when the text is empty), as the node's GetChildCntAtt counts them.
int CountChildrenOfType(const CLeftViewBase* pView, const CNodeOb* pNode, const CString& strType) {
  std::string_view type = View(strType);
  if (g_buildTypes.pView == pView) {
    auto f = g_buildTypes.pTypes->find(pNode);
    if (f != g_buildTypes.pTypes->end()) {
      for (const auto& t : f->second)
        if (t.first == type) return t.second;
      return 0;
    }
  }
  int n = 0;
  if (const CNodeList* pChildren = pNode->ChildList())
    for (const CNodeOb* pChild : pChildren->Items())
      if (AttValue(pChild, "item_type") == type) ++n;
  return n;
}
}  // namespace

CLeftViewBase::CLeftViewBase() = default;

CLeftViewBase::~CLeftViewBase() = default;

CBaseDoc* CLeftViewBase::GetDocument() const { return DYNAMIC_DOWNCAST(CBaseDoc, m_pDocument); }

int CLeftViewBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                         TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                     CRect(0, 0, lpCreateStruct->cx, lpCreateStruct->cy), this, kTreeId))
    return -1;
  if (CMainFrameBase* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, GetParentFrame())) pFrame->SetLeftViewBase(this);
  m_dropTarget.Register(this);
  return 0;
}

HTREEITEM CLeftViewBase::BinderAt(CPoint point) {
  if (!m_tree.GetSafeHwnd()) return nullptr;
  ClientToScreen(&point);
  m_tree.ScreenToClient(&point);
  UINT flags = 0;
  HTREEITEM hItem = m_tree.HitTest(point, &flags);
  if (!hItem || !(flags & TVHT_ONITEM)) return nullptr;
  auto* pNode = reinterpret_cast<CNodeOb*>(m_tree.GetItemData(hItem));
  CString strDataName;
  if (!pNode || !pNode->GetAttValue(CString("data_name"), &strDataName) || strDataName.IsEmpty()) return nullptr;
  // A binder that only holds other binders has no list to take files.
  auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, GetParentFrame());
  return pFrame && pFrame->GetDataListView(strDataName) ? hItem : nullptr;
}

DROPEFFECT CBinderDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
  return OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT CBinderDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
  auto* pView = DYNAMIC_DOWNCAST(CLeftViewBase, pWnd);
  if (!pView) return DROPEFFECT_NONE;
  HTREEITEM hItem = pView->BinderAt(point);
  DROPEFFECT e =
      hItem ? CDataListDropTarget::FilesEffect(pView->GetDocument(), pDataObject, dwKeyState) : DROPEFFECT_NONE;
  pView->m_tree.SelectDropTarget(e != DROPEFFECT_NONE ? hItem : nullptr);
  return e;
}

BOOL CBinderDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) {
  auto* pView = DYNAMIC_DOWNCAST(CLeftViewBase, pWnd);
  if (!pView) return FALSE;
  pView->m_tree.SelectDropTarget(nullptr);
  HTREEITEM hItem = pView->BinderAt(point);
  if (!hItem || CDataListDropTarget::FilesEffect(pView->GetDocument(), pDataObject, 0) == DROPEFFECT_NONE)
    return FALSE;
  // The binder is selected first: the frame then shows its list (made on
  // its first showing), which takes the files and selects them.
  pView->m_tree.SelectItem(hItem);
  auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, pView->GetParentFrame());
  CDataListViewBase* pList = pFrame ? pFrame->GetShowDataListView() : nullptr;
  return pList && CDataListDropTarget::DropAtEnd(pList, pDataObject, dropEffect);
}

void CBinderDropTarget::OnDragLeave(CWnd* pWnd) {
  if (auto* pView = DYNAMIC_DOWNCAST(CLeftViewBase, pWnd)) pView->m_tree.SelectDropTarget(nullptr);
  COleDropTarget::OnDragLeave(pWnd);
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
  if (!m_imageList.GetSafeHandle()) {
    // Ten 32 x 32 images, magenta transparent.
    if (m_imageList.Create(32, 32, ILC_MASK | ILC_COLOR32, 5, 10)) {
      CBitmap bmp;
      if (bmp.LoadBitmap(IDB_EDEL_BINDERTREE)) m_imageList.Add(&bmp, RGB(255, 0, 255));
    }
  }
  if (m_tree.GetSafeHwnd() && m_imageList.GetSafeHandle()) m_tree.SetImageList(&m_imageList, TVSIL_NORMAL);
  if (CBaseDoc* pDoc = GetDocument()) pDoc->ReadOnlyCon(pDoc->IsReadOnlyCon());
}

void CLeftViewBase::OnUpdate(CView*, LPARAM lHint, CObject*) {
  // The items keep the document's nodes: they go before the nodes do.
  if (lHint == HINT_DELETE_CONTENTS && m_tree.GetSafeHwnd()) m_tree.DeleteAllItems();
  if (lHint == 1330) StartProcess();
}

void CLeftViewBase::StartProcess() {
  CreateTree();
  CBaseDoc* pDoc = GetDocument();
  if (!pDoc) return;
  if (!pDoc->ChkLastBinder()) AfxMessageBox("Error : void CLeftViewBase::StartProcess()", MB_OK);
  if (!pDoc->ChkBinder()) {
    if (AfxMessageBox("読込もうとしたデータが破損しているため一部のデータが失われました。\n"
                      "データ修復をする必要があります。修復を実行しますか？\n"
                      "※ ただし失われたデータは復旧することが出来ません。\n"
                      "※ 原因としてネットワークの環境によってデータの転送に時間がかかり破損した可能性があります。\n"
                      "この場合、定期的にデータのバックアップを行うようにして下さい。",
                      MB_YESNO | MB_ICONERROR) == IDYES)
      pDoc->CorrectBinder();
  }
}

void CLeftViewBase::SetInsertPause(int nMs) { g_insertPause = nMs < 0 ? 0 : nMs; }
int CLeftViewBase::GetInsertPause() { return g_insertPause; }

int CLeftViewBase::CreateTree() {
  if (!m_tree.GetSafeHwnd()) return 0;
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pRoot = pDoc ? pDoc->GetTreeData() : nullptr;
  auto state = std::make_shared<BuildState>();
  state->hView = m_hWnd;
  state->pBinders = pRoot ? pRoot->GetChildByPath("dlvdata\\完成図書データ") : nullptr;
  // Without the pause the tree is not painted from the dialog's opening to
  // the last step: the old items would otherwise be painted again (and
  // their column fitted) as the dialog takes the activation from the frame,
  // only to be deleted by the first step.
  state->bQuiet = g_insertPause.load() == 0;
  if (state->bQuiet) m_tree.SetRedraw(FALSE);
  CMakeTreeDlg dlg(this);
  m_pBuildDlg = &dlg;
  auto* pParam = new std::shared_ptr<BuildState>(state);
  if (!AfxBeginThread(&CLeftViewBase::BuildProc, pParam)) {
    delete pParam;
    m_pBuildDlg = nullptr;
    if (state->bQuiet) m_tree.SetRedraw(TRUE);
    return 0;
  }
  // The worker closes the dialog once the tree stands.
  dlg.DoModal();
  m_pBuildDlg = nullptr;
  // Its last steps may still be on their way: they are served here.
  while (!state->done.load()) {
    AfxPumpPendingMessages();
    ::Sleep(1);
  }
  return 1;
}

namespace {
// The worker's insertion: a pause, then the item, then the node's binders
// and folders the same way. With the pause every item goes to the view's
// thread as soon as it is read, and the dialog names each; without it the
// items go in batches of what the worker read in kBatchMs, a step each.
class TreeFeeder {
 public:
  TreeFeeder(HWND hView, bool bQuiet) : m_hView(hView), m_last(Clock::now()) { m_batch.bQuiet = bQuiet; }

  // The item's slot, or -1 when the node is not shown or its parent failed.
  int Insert(CNodeOb* pNode, int nParent, int nDepth) {
    if (!ShownInTree(pNode) || nDepth >= kMaxDepth) return -1;
    int nPause = g_insertPause.load();
    if (nPause) ::Sleep(nPause);
    int nSlot = static_cast<int>(m_batch.handles.size());
    m_batch.items.push_back({pNode, nParent});
    m_batch.handles.push_back(nullptr);
    if (nPause || Clock::now() - m_last >= std::chrono::milliseconds(kBatchMs)) Flush();
    // An item the view could not insert takes its branch with it.
    if (static_cast<size_t>(nSlot) < m_batch.nFirst && !m_batch.handles[nSlot]) return -1;
    auto& types = m_batch.types[pNode];
    const CNodeList* pChildren = pNode->ChildList();
    if (!pChildren) return nSlot;
    for (CNodeOb* pChild : pChildren->Items()) {
      std::string_view type = AttValue(pChild, "item_type");
      auto f = std::find_if(types.begin(), types.end(), [&](const auto& t) { return t.first == type; });
      if (f == types.end()) types.emplace_back(type, 1);
      else ++f->second;
      if (type == "binder" || type == "folder") Insert(pChild, nSlot, nDepth + 1);
    }
    return nSlot;
  }

  // The slot's item and all below it are expanded once inserted.
  void Expand(int nSlot) {
    if (nSlot < 0) return;
    m_batch.items.push_back({nullptr, nSlot});
    m_batch.handles.push_back(nullptr);
  }

  // Sends what was read; the first step is sent again until the dialog
  // stands.
  void Flush(bool bFinish = false) {
    if (m_batch.items.empty() && !bFinish) return;
    m_batch.bFinish = bFinish;
    while (::SendMessage(m_hView, WM_TREE_BUILDSTEP, 0, reinterpret_cast<LPARAM>(&m_batch)) == 0 && m_batch.bBegin)
      ::Sleep(1);
    m_batch.bBegin = false;
    m_batch.nFirst += m_batch.items.size();
    m_batch.items.clear();
    m_last = Clock::now();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static const int kBatchMs = 30;
  HWND m_hView;
  InsertBatch m_batch;
  Clock::time_point m_last;
};
}  // namespace

// The worker: reads the data tree, and reaches the tree control and the
// dialog only through steps sent to the view.
UINT CLeftViewBase::BuildProc(LPVOID pParam) {
  std::shared_ptr<BuildState> state = *static_cast<std::shared_ptr<BuildState>*>(pParam);
  delete static_cast<std::shared_ptr<BuildState>*>(pParam);
  TreeFeeder feeder(state->hView, state->bQuiet);
  if (CNodeOb* pBinders = state->pBinders)
    for (int i = 0; i < pBinders->GetChildCnt(); ++i) feeder.Expand(feeder.Insert(pBinders->GetChild(i), -1, 0));
  feeder.Flush(true);
  state->done = true;
  return 0;
}

LRESULT CLeftViewBase::OnBuildStep(WPARAM, LPARAM lParam) {
  auto* batch = reinterpret_cast<InsertBatch*>(lParam);
  if (!batch) return 0;
  if (batch->bBegin) {
    // Until the dialog has a window (or has gone): then it blocks input to
    // the window without being seen, and the tree starts empty.
    if (m_pBuildDlg && !m_pBuildDlg->GetSafeHwnd()) return 0;
    if (m_pBuildDlg) m_pBuildDlg->MoveWindow(0, 0, 0, 0);
    m_nSelChangePause = 1;
    if (batch->bQuiet) m_tree.SetRedraw(FALSE);
    m_tree.DeleteAllItems();
  }
  for (size_t i = 0; i < batch->items.size(); ++i) {
    const InsertBatch::Item& item = batch->items[i];
    HTREEITEM hParent = item.nParent >= 0 ? batch->handles[item.nParent] : nullptr;
    if (!item.pNode) {
      if (hParent) TreeExpand(hParent, TVE_EXPAND);
      continue;
    }
    if (item.nParent >= 0 && !hParent) continue;  // its parent was not inserted
    // The dialog names the last item of the step.
    batch->handles[batch->nFirst + i] = InsertOne(item.pNode, hParent, i + 1 == batch->items.size());
  }
  if (batch->bFinish) {
    m_nSelChangePause = 0;
    g_buildTypes = {this, &batch->types};
    UpdateTreeItemText(nullptr);
    g_buildTypes = {};
    if (batch->bQuiet) {
      m_tree.SetRedraw(TRUE);
      m_tree.Invalidate();
    }
    // The control may have taken an item itself while it was filled (a tree
    // that gets the focus selects its first item), and the views did not
    // follow then: when that item stays selected they follow it now.
    HTREEITEM hBefore = m_tree.GetSelectedItem();
    SelectRootItem();
    if (hBefore && m_tree.GetSelectedItem() == hBefore) OnSelchanged();
    if (m_pBuildDlg && m_pBuildDlg->GetSafeHwnd()) {
      m_pBuildDlg->AllowClose();
      m_pBuildDlg->SendMessage(WM_CLOSE);
    }
    m_pBuildDlg = nullptr;
  }
  return 1;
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
  std::string_view name = AttValue(pNode, "data_name");
  if (name == "drawings" || name == "drawingf") nImage = 2;
  else if (name == "meet" || name == "plan") nImage = 4;
  else nImage = 6;
  nSelectedImage = nImage + 1;
}

HTREEITEM CLeftViewBase::InsertOne(CNodeOb* pNode, HTREEITEM hParent, int bWaitText) {
  if (!m_tree.GetSafeHwnd()) return nullptr;
  int nImage, nSelected;
  GetSelectImageIndex(pNode, nImage, nSelected);
  HTREEITEM hItem = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, pNode->EleName(),
                                      nImage, nSelected, 0, 0, reinterpret_cast<LPARAM>(pNode),
                                      hParent ? hParent : TVI_ROOT, TVI_LAST);
  if (hItem && bWaitText && m_pBuildDlg && m_pBuildDlg->GetSafeHwnd()) {
    CString strText;
    strText.Format("%s 作成中・・・", (LPCTSTR)pNode->EleName());
    m_pBuildDlg->SetText(strText);
  }
  return hItem;
}

// Inserts a node and its binder and folder descendants, pausing before each
// item as the tree's building does.
HTREEITEM CLeftViewBase::InsertPaced(CNodeOb* pNode, HTREEITEM hParent, int nDepth, HWND) {
  if (!ShownInTree(pNode) || nDepth >= kMaxDepth) return nullptr;
  if (int ms = g_insertPause.load()) ::Sleep(ms);
  HTREEITEM hItem = InsertOne(pNode, hParent, 1);
  if (!hItem) return nullptr;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) InsertPaced(pNode->GetChild(i), hItem, nDepth + 1, nullptr);
  return hItem;
}

HTREEITEM CLeftViewBase::InsertBranch(CNodeOb* pNode, HTREEITEM hParent, int nDepth) {
  if (!ShownInTree(pNode) || nDepth >= kMaxDepth) return nullptr;
  HTREEITEM hItem = InsertOne(pNode, hParent, 0);
  if (!hItem) return nullptr;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) InsertBranch(pNode->GetChild(i), hItem, nDepth + 1);
  return hItem;
}

HTREEITEM CLeftViewBase::InsertItem(CNodeOb* pNode, HTREEITEM hParent) {
  if (!m_tree.GetSafeHwnd()) return nullptr;
  return InsertPaced(pNode, hParent, 0, nullptr);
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
    // "%s [%d]", put together without a format.
    char count[16];
    std::snprintf(count, sizeof count, " [%d]", CountChildrenOfType(this, pNode, GetChildItemType(pNode)));
    CString strText = pNode->EleName();
    strText += count;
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

int CLeftViewBase::CanHyodaiAdd() { return 0; }
int CLeftViewBase::HyodaiAdd(CStringArray*, int (*)(long, int), long) { return 0; }

namespace {
// The frame of this window when it is a document frame.
CMainFrameBase* FrameOf(CWnd* pWnd) {
  if (auto* p = DYNAMIC_DOWNCAST(CMainFrameBase, pWnd ? pWnd->GetParentFrame() : nullptr)) return p;
  return CMainFrameBase::GetThreadMainFrame();
}
}  // namespace

// The three additions dispatch on the selected binder's kind; a kind
// without a branch gets the message and the texts are refreshed all the
// same.
int CLeftViewBase::FileAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) {
  CNodeOb* pNode = GetSelectedItemData();
  CBaseDoc* pDoc = GetDocument();
  CMainFrameBase* pFrame = FrameOf(this);
  if (!pNode || !pDoc || !pFrame || !pPaths) return 0;
  CString strName = GetSelectedItemDataName();
  CDataListViewBase* pList = edelview::Link().dataListView(pFrame, strName);
  CString strCat = pList ? pList->GetDefaultDataFromTab() : CString();
  if (strName == "drawings") pDoc->AddDrawings(pNode, pPaths, strCat, pProgress, lProgressData, nullptr, 1);
  else if (strName == "drawingf") pDoc->AddDrawingf(pNode, pPaths, strCat, pProgress, lProgressData, nullptr, 1);
  else if (strName == "spec") pDoc->AddSpecFiles(pNode, pPaths, strCat, pProgress, lProgressData, nullptr, 1);
  else if (strName == "othrs_folder")
    pDoc->AddOthrsDrawFiles(pNode, pPaths, strCat, pProgress, lProgressData, nullptr, 1);
  else AfxMessageBox("CLeftViewBase::FileAdd\nﾌｧｲﾙ追加ｴﾗｰ\n\n[virtual function]", MB_OK);
  UpdateTreeItemText(nullptr);
  return 1;
}

int CLeftViewBase::AddDataNew(CString strName, CString strTemplate, CString& strCreated) {
  CNodeOb* pNode = GetSelectedItemData();
  CBaseDoc* pDoc = GetDocument();
  CMainFrameBase* pFrame = FrameOf(this);
  if (!pNode || !pDoc || !pFrame) return 0;
  CString strKind = GetSelectedItemDataName();
  CDataListViewBase* pList = edelview::Link().dataListView(pFrame, strKind);
  CString strCat = pList ? pList->GetDefaultDataFromTab() : CString();
  if (strKind == "drawings") pDoc->TempDrawings(pNode, strName, strTemplate, strCreated, strCat, 1);
  else if (strKind == "drawingf") pDoc->TempDrawingf(pNode, strName, strTemplate, strCreated, strCat, 1);
  else if (strKind == "spec" || strKind == "othrs_folder")
    pDoc->TempSpecFiles(pNode, strName, strTemplate, strCreated, strCat, 1);
  else if (strKind == "meet") pDoc->TempMeetHyodai(pNode, strName, strTemplate, strCreated, strCat, 1, 3);
  else if (strKind == "plan") pDoc->TempPlanHyodai(pNode, strName, strTemplate, strCreated, strCat, 1, 3);
  else if (strKind == "othrs") pDoc->TempOthrsHyodai(pNode, strName, strTemplate, strCreated, strCat, 1, 3);
  else AfxMessageBox("CLeftViewBase::AddDataNew\nﾌｧｲﾙ追加ｴﾗｰ\n[virtual function]", MB_OK);
  UpdateTreeItemText(nullptr);
  return 1;
}

int CLeftViewBase::CreateDataNew(CString strName, CString& strCreated) {
  CNodeOb* pNode = GetSelectedItemData();
  CBaseDoc* pDoc = GetDocument();
  CMainFrameBase* pFrame = FrameOf(this);
  if (!pNode || !pDoc || !pFrame) return 0;
  CString strKind = GetSelectedItemDataName();
  CDataListViewBase* pList = edelview::Link().dataListView(pFrame, strKind);
  CString strCat = pList ? pList->GetDefaultDataFromTab() : CString();
  if (strKind == "drawings") pDoc->CreateDrawings(pNode, strName, strCreated, strCat, 1);
  else if (strKind == "drawingf") pDoc->CreateDrawingf(pNode, strName, strCreated, strCat, 1);
  else if (strKind == "spec" || strKind == "othrs_folder") pDoc->CreateSpecFiles(pNode, strName, strCreated, strCat, 1);
  else if (strKind == "meet") pDoc->CreateMeetHyodai(pNode, strName, strCreated, strCat, 1, 3);
  else if (strKind == "plan") pDoc->CreatePlanHyodai(pNode, strName, strCreated, strCat, 1, 3);
  else if (strKind == "othrs") pDoc->CreateOthrsHyodai(pNode, strName, strCreated, strCat, 1, 3);
  else AfxMessageBox("CLeftViewBase::CreateDataNew\nﾌｧｲﾙ追加ｴﾗｰ\n[virtual function]", MB_OK);
  UpdateTreeItemText(nullptr);
  return 1;
}

int CLeftViewBase::FolderEdit() {
  CNodeOb* pNode = GetSelectedItemData();
  if (!pNode) return 0;
  CString strName = GetSelectedItemDataName();
  int nResult = 0;
  if (strName == "sub_folder") {
    nResult = edelview::Link().subFolderEdit(pNode, this) ? IDOK : IDCANCEL;
  } else if (strName == "org_folder") {
    COrgFolderEditDlg dlg(pNode, GetDocument(), this);
    nResult = (int)dlg.DoModal();
  } else {
    return 0;
  }
  if (nResult != IDOK) return 0;
  UpdateTreeItemText(m_tree.GetSelectedItem());
  return 1;
}

void CLeftViewBase::SaveSelectedItemViewHeight() {
  CString strName = GetSelectedItemDataName();
  CMainFrameBase* pFrame = FrameOf(this);
  if (pFrame && !strName.IsEmpty()) edelview::Link().saveViewHeight(pFrame, strName);
}

int CLeftViewBase::SetTarget(CPoint ptScreen) {
  if (!m_tree.GetSafeHwnd()) return 0;
  CPoint pt = ptScreen;
  m_tree.ScreenToClient(&pt);
  UINT uFlags = 0;
  HTREEITEM h = m_tree.HitTest(pt, &uFlags);
  if (!h) return 0;
  m_tree.SelectItem(h);
  return 1;
}

// Tab goes on to the list the frame shows.
BOOL CLeftViewBase::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) {
    if (CMainFrameBase* pFrame = FrameOf(this)) {
      if (CView* pList = edelview::Link().showDataListView(pFrame)) {
        if (auto* p = DYNAMIC_DOWNCAST(CDataListViewBase, pList); p && p->GetListCtrl() && p->GetListCtrl()->GetSafeHwnd())
          p->GetListCtrl()->SetFocus();
        else
          pList->SetFocus();
      }
    }
    return TRUE;
  }
  return CView::PreTranslateMessage(pMsg);
}

// ---- Notifications of the tree ----

BOOL CLeftViewBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kTreeId) {
    switch (hdr->code) {
      case (UINT)TVN_SELCHANGED:
        OnSelchanged();
        return TRUE;
      case (UINT)TVN_SELCHANGING:
        OnSelchanging(hdr);
        if (pResult) *pResult = 0;
        return TRUE;
      case (UINT)NM_CLICK:
        OnClick();
        if (pResult) *pResult = 0;
        return TRUE;
      case (UINT)NM_RCLICK:
        OnRClick();
        if (pResult) *pResult = 1;
        return TRUE;
      case (UINT)NM_RDBLCLK:
        if (pResult) *pResult = 0;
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

// The binder being left keeps its list height.
void CLeftViewBase::OnSelchanging(NMHDR* pNMHDR) {
  auto* pnm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  auto* pNode = pnm && pnm->itemOld.hItem ? reinterpret_cast<CNodeOb*>(m_tree.GetItemData(pnm->itemOld.hItem)) : nullptr;
  CString strName;
  if (pNode) pNode->GetAttValue(CString("data_name"), &strName);
  CMainFrameBase* pFrame = FrameOf(this);
  if (pFrame && !strName.IsEmpty()) edelview::Link().saveViewHeight(pFrame, strName);
}

void CLeftViewBase::OnClick() {
  if (CMainFrameBase* pFrame = FrameOf(this)) edelview::Link().assistText(pFrame, GetShowSelectedItem());
}

void CLeftViewBase::OnRClick() {
  CPoint pt;
  ::GetCursorPos(&pt);
  SetTarget(pt);
  CMenu menu;
  if (!menu.LoadMenu(IDR_EDEL_BINDERTREEMENU)) return;
  CMenu* pPopup = menu.GetSubMenu(0);
  CWnd* pOwner = AfxGetMainWnd();
  if (pPopup && pOwner) pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, pOwner);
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
  edelview::Link().assistText(pFrame, GetShowSelectedItem());
}

