/*
 * Runs the binder tree beside a construction's lists: labels with counts, hints, and the commands
 * that add items or remove folders. The data_name of the selected node steers nearly everything.
 * Two predicates sort the kinds into those holding files directly and those holding titled items,
 * the Can methods build on them, and the add methods pass the work to the matching document call.
 * The document changes the nodes; the view then rewrites its labels from them. Each tree item
 * carries its node as item data, so item and node must not outlive each other.
 */
#include "MechTreeView.h"

#include "BaseDoc.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "MechDoc.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CMechTreeView, CLeftViewBase)

namespace {

// A null node gives an empty string, so callers can compare the result without testing the node
// first.
CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

bool OneOf(const CString& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// Links a binder kind to the element its titled items are made of. The device flag is handed on to
// the document's add calls and is the answer of IsDeviceCodeBinder.
struct TitleKind {
  const char* dataName;
  const char* element;
  int device;
};

// The device, exam and manual binders carry the flag 1 on both the b_ and the d_ side. The kinds
// meet, plan and othrs have no row because the document has separate calls for them.
const TitleKind kTitleKinds[] = {
    {"b_spc", "実施仕様書情報", 0},      {"d_spc", "実施仕様書情報", 0},      {"b_check", "計算書情報", 0},
    {"d_check", "計算書情報", 0},        {"b_inst", "施工図面情報", 0},       {"d_ldr", "台帳情報", 0},
    {"b_device", "機器図情報", 1},       {"d_device", "機器図情報", 1},       {"b_exam", "施工管理記録書情報", 1},
    {"d_exam", "施工管理記録書情報", 1}, {"b_manual", "取扱説明書情報", 1}, {"d_manual", "取扱説明書情報", 1},
};

struct AssistText {
  const char* dataName;
  const char* text;
};

// The first line of each text is the binder's folder name in capitals; a hint follows where there
// is one. A kind without a row, such as sub_folder, shows nothing.
const AssistText kAssist[] = {
    {"drawings", "DRAWINGS"},
    {"spec", "SPEC"},
    {"meet", "MEET"},
    {"plan", "PLAN"},
    {"k_book", "K_BOOK"},
    {"b_spc", "B_SPC\n「実施仕様書」ファイルをPDF形式で格納。"},
    {"b_check", "B_CHECK\n「計算書・検討書・数量表」ファイルをPDF形式で格納。"},
    {"b_inst", "B_INST\n「施工図面」ファイルをPDF形式で格納。"},
    {"b_device", "B_DEVICE\n「機器図」ファイルをPDF形式で格納。"},
    {"b_exam", "B_EXAM\n「施工管理記録書」ファイルをPDF形式で格納。"},
    {"b_manual", "B_MANUAL\n「取扱説明書」ファイルをPDF形式で格納。"},
    {"k_draw", "K_DRAW"},
    {"d_ldr",
     "D_LDR\n「施設台帳」ファイル、「機器台帳」ファイルをXMLファイルで格納。\nXMLファイルの新規作成は、標題リストの表示領域内"
     "をクリックしたうえで編集メニューの「ファイルの新規作成」で行うことができます。"},
    {"d_spc", "D_SPC\n「実施仕様書」ファイルをPDF形式で格納。"},
    {"d_check", "D_CHECK\n「計算書・検討書・数量表」ファイルをPDF形式で格納。"},
    {"d_drawf", "D_DRAWF"},
    {"d_device", "D_DEVICE\n「機器図」ファイルをPDF形式で格納。"},
    {"d_exam", "D_EXAM\n「施工管理記録書」ファイルをPDF形式で格納。"},
    {"d_manual", "D_MANUAL\n「取扱説明書」ファイルをPDF形式で格納。"},
    {"othrs", "OTHRS"},
    {"othrs_folder",
     "OTHRS\n地方整備局または北海道開発局などの場合で、完成図面オリジナルファイルの電子納品が受発注者協議において必要で"
     "あると判断された場合に限る"},
};

// Also false for a null node, whose item_type reads as empty; UpdateTreeItemText relies on this
// before it uses the node.
bool ShownInTree(CNodeOb* pNode) {
  CString strType = Att(pNode, "item_type");
  return strType == "binder" || strType == "folder";
}

// The frame of the view's window.
CMainFrameBase* FrameOf(CWnd* pWnd) {
  // The view's own parent frame is preferred. The thread's main frame is the fallback when the
  // window is null or its parent is of another class.
  if (auto* p = DYNAMIC_DOWNCAST(CMainFrameBase, pWnd ? pWnd->GetParentFrame() : nullptr)) return p;
  return CMainFrameBase::GetThreadMainFrame();
}

}  // namespace

namespace mech {

// Null means that the kind has no row. The device flag is written in that case too, so a caller's
// variable holds 0 and not an old value.
const char* TitleElement(const CString& strDataName, int* pDevice) {
  for (const TitleKind& k : kTitleKinds)
    if (strDataName == k.dataName) {
      if (pDevice) *pDevice = k.device;
      return k.element;
    }
  if (pDevice) *pDevice = 0;
  return nullptr;
}

// Kinds whose children are plain files. A new kind entered here also needs a branch in FileAdd, or
// the user gets the error box.
bool IsFileKind(const CString& strDataName) {
  return OneOf(strDataName, {"drawings", "spec", "d_drawf", "othrs_folder"});
}

// Kinds whose children are titled items: three named ones and all rows of the title table.
// Containers such as k_book are in neither group, so nothing can be added to them directly.
bool IsTitleKind(const CString& strDataName) {
  return OneOf(strDataName, {"meet", "plan", "othrs"}) || TitleElement(strDataName) != nullptr;
}

}  // namespace mech

CMechTreeView::CMechTreeView() = default;
CMechTreeView::~CMechTreeView() = default;

// Null when there is no document or it is of another class; callers must test it.
CMechDoc* CMechTreeView::GetMechDoc() const { return DYNAMIC_DOWNCAST(CMechDoc, m_pDocument); }

void CMechTreeView::OnDraw(CDC*) {}

CString CMechTreeView::GetChildItemType(CNodeOb* pNode) {
  if (!pNode) return CString();
  return mech::IsFileKind(Att(pNode, "data_name")) ? "file" : "hyoudai";
}

CString CMechTreeView::GetShowSelectedItem() {
  if (!GetSelectedItemData()) return CString();
  CString strName = GetSelectedItemDataName();
  for (const AssistText& a : kAssist)
    if (strName == a.dataName) return a.text;
  return CString();
}

// Updates the given item, everything below it and also the siblings after it, since the loop moves
// on along the row. Null starts at the root and so covers the whole tree.
void CMechTreeView::UpdateTreeItemText(HTREEITEM hItem) {
  CTreeCtrl& tree = GetTreeCtrl();
  if (!tree.GetSafeHwnd()) return;
  for (HTREEITEM h = hItem ? hItem : tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h)) {
    // The test for a child is essential: passing null would start again at the root, and the
    // recursion would not end. Children come before the type check below so that a skipped item
    // still has its subtree updated.
    if (HTREEITEM hChild = tree.GetChildItem(h)) UpdateTreeItemText(hChild);
    auto* pNode = reinterpret_cast<CNodeOb*>(tree.GetItemData(h));
    if (!ShownInTree(pNode)) continue;  // the construction's own item keeps its name
    CString strName = pNode->EleName();
    CString strKind = Att(pNode, "data_name");
    // The two folder kinds show the Japanese name kept in a child element; the rest show their
    // element name.
    if (strKind == "sub_folder")
      pNode->GetChildText(CString("その他サブフォルダ日本語名"), &strName);
    else if (strKind == "othrs_folder")
      pNode->GetChildText(CString("othrs_jpname"), &strName);
    CString strText;
    // A 発注図面 binder with two file children reads "発注図面 [2]". Only children of the binder's own
    // item type count, so a folder inside it does not raise the number.
    strText.Format("%s [%d]", static_cast<LPCTSTR>(strName),
                   pNode->GetChildCntAtt(CString("item_type"), GetChildItemType(pNode)));
    tree.SetItemText(h, strText);
  }
}

// Counts by item type and not by all children, so nested folders are left out. No selection, or a
// kind in neither group, gives 0.
int CMechTreeView::GetChildDataCnt() {
  CNodeOb* pNode = GetSelectedItemData();
  if (!pNode) return 0;
  CString strName = GetSelectedItemDataName();
  if (OneOf(strName, {"drawings", "d_drawf", "spec"}))
    return pNode->GetChildCntAtt(CString("item_type"), CString("file"));
  if (mech::IsTitleKind(strName)) return pNode->GetChildCntAtt(CString("item_type"), CString("hyoudai"));
  return 0;
}

// A d_drawf binder can hold one OTHRS folder; the command is off once it exists.
int CMechTreeView::CanAddOthrsFolder() {
  CNodeOb* pNode = GetSelectedItemData();
  return pNode && GetSelectedItemDataName() == "d_drawf" && !pNode->GetChild("OTHRS");
}

// Returns 1 on each path, done or not, so the result does not tell whether a folder was made.
int CMechTreeView::AddOthrsFolder() {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pNode = GetSelectedItemData();
  if (!CanAddOthrsFolder() || !pDoc || !pNode) return 1;
  CNodeOb* pFolder = pDoc->OthrsFolderAdd(pNode);
  if (!pFolder) return 1;
  pDoc->DocModified(1);
  // The tree needs an item for the new folder before SearchItem can find it and select it.
  UpdateChildItem(nullptr);
  if (HTREEITEM h = SearchItem(pFolder, GetTreeCtrl().GetSelectedItem())) GetTreeCtrl().SelectItem(h);
  return 1;
}

// Matches by part of the name, which covers both othrs_folder and sub_folder.
int CMechTreeView::CanFolderDel() { return GetSelectedItemDataName().Find("folder") >= 0; }

int CMechTreeView::FolderDel() {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pNode = GetSelectedItemData();
  if (!CanFolderDel() || !pDoc || !pNode) return 1;
  CTreeCtrl& tree = GetTreeCtrl();
  // The selection moves to the parent before the node goes, so that it does not rest on an item
  // whose node is deleted. The node was fetched earlier, because the selected data changes with
  // this step.
  if (HTREEITEM hParent = tree.GetParentItem(tree.GetSelectedItem())) tree.SelectItem(hParent);
  if (pDoc->FolderDel(pNode)) {
    pDoc->DocModified(1);
    UpdateChildItem(nullptr);
  }
  return 1;
}

// The preset values come from the tab of the list view that belongs to the kind; without a frame
// or list they are empty.
CString CMechTreeView::DefaultData(const CString& strDataName) {
  CMainFrameBase* pFrame = FrameOf(this);
  CDataListViewBase* pList = pFrame ? pFrame->GetDataListView(strDataName) : nullptr;
  return pList ? pList->GetDefaultDataFromTab() : CString();
}

// Reached when a kind has no branch in one of the add methods. The class name shown comes from the
// module, with a general one if there is no document.
void CMechTreeView::ShowKindError(const char* pszOperation, const char* pszText) {
  CMechDoc* pDoc = GetMechDoc();
  CString strMsg;
  strMsg.Format("%s::%s\n%s", pDoc ? pDoc->Module().leftViewClass : "CLeftView", pszOperation, pszText);
  AfxMessageBox(strMsg, MB_OK);
}

// With no matching kind TitleElement writes 0, which then is the answer.
int CMechTreeView::IsDeviceCodeBinder() {
  int nDevice = 0;
  mech::TitleElement(GetSelectedItemDataName(), &nDevice);
  return nDevice;
}

// A construction opened read-only refuses here, before the kind is looked at.
int CMechTreeView::CanFileAdd() {
  CBaseDoc* pDoc = GetDocument();
  if (!GetSelectedItemData() || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  return mech::IsFileKind(GetSelectedItemDataName());
}

int CMechTreeView::CanHyodaiAdd() {
  CBaseDoc* pDoc = GetDocument();
  if (!GetSelectedItemData() || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  return mech::IsTitleKind(GetSelectedItemDataName());
}

// Returns 0 only when a precondition fails and nothing was started. After that the result is 1,
// even if the error box was shown, so it does not count added items.
int CMechTreeView::HyodaiAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) {
  CNodeOb* pNode = GetSelectedItemData();
  CMechDoc* pDoc = GetMechDoc();
  if (CanHyodaiAdd() != 1 || !pNode || !pDoc || !pPaths || !FrameOf(this)) return 0;
  CString strName = GetSelectedItemDataName();
  CString strDefault = DefaultData(strName);
  int nDevice = 0;
  if (strName == "meet")
    pDoc->AddMeetHyodai(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1, 2);
  else if (strName == "plan")
    pDoc->AddPlanHyodai(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1, 2);
  else if (strName == "othrs")
    pDoc->AddOthrsHyodai(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1, 2);
  else if (const char* pszItem = mech::TitleElement(strName, &nDevice))
    pDoc->AddHyodaiItems(pNode, pPaths, pszItem, strDefault, pProgress, lProgressData, nullptr, 1, nDevice);
  else
    ShowKindError("HyodaiAdd", "標題追加ｴﾗｰ");
  // The selected binder's number has changed, so its label is written anew.
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

// The drawings and d_drawf binders share one document call; its last argument tells them apart.
// The final branch is not met while IsFileKind and the branches name the same four kinds.
int CMechTreeView::FileAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) {
  CNodeOb* pNode = GetSelectedItemData();
  CMechDoc* pDoc = GetMechDoc();
  if (CanFileAdd() != 1 || !pNode || !pDoc || !pPaths || !FrameOf(this)) return 0;
  CString strName = GetSelectedItemDataName();
  CString strDefault = DefaultData(strName);
  if (strName == "drawings" || strName == "d_drawf")
    pDoc->AddDrawingFiles(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1, strName == "drawings");
  else if (strName == "spec")
    pDoc->AddSpecFiles(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else if (strName == "othrs_folder")
    pDoc->AddOthrsDrawFiles(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else
    ShowKindError("FileAdd", "ﾌｧｲﾙ追加ｴﾗｰ\n\n[virtual function]");
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

// One entry for both groups of kinds, starting from a template; the document reports the created
// file through strCreated. An othrs_folder, which FileAdd accepts, has no branch here and ends in
// the error box.
int CMechTreeView::AddDataNew(CString strName, CString strTemplate, CString& strCreated) {
  CNodeOb* pNode = GetSelectedItemData();
  CMechDoc* pDoc = GetMechDoc();
  if (!pNode || !pDoc || !FrameOf(this)) return 0;
  CString strKind = GetSelectedItemDataName();
  CString strDefault = DefaultData(strKind);
  int nDevice = 0;
  if (strKind == "drawings" || strKind == "d_drawf")
    pDoc->TempDrawingFile(pNode, strName, strTemplate, strCreated, strDefault, 1, strKind == "drawings");
  else if (strKind == "spec")
    pDoc->TempSpecFile(pNode, strName, strTemplate, strCreated, strDefault, 1);
  else if (strKind == "meet")
    pDoc->TempMeetHyodai(pNode, strName, strTemplate, strCreated, strDefault, 1, 2);
  else if (strKind == "plan")
    pDoc->TempPlanHyodai(pNode, strName, strTemplate, strCreated, strDefault, 1, 2);
  else if (strKind == "othrs")
    pDoc->TempOthrsHyodai(pNode, strName, strTemplate, strCreated, strDefault, 1, 2);
  else if (const char* pszItem = mech::TitleElement(strKind, &nDevice))
    pDoc->TempHyodaiItem(pNode, strName, pszItem, strTemplate, strCreated, strDefault, 1, nDevice);
  else
    ShowKindError("AddDataNew", "ﾌｧｲﾙ追加ｴﾗｰ\n[virtual function]");
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

// Same choice of branches as AddDataNew, but with no template to start from.
int CMechTreeView::CreateDataNew(CString strName, CString& strCreated) {
  CNodeOb* pNode = GetSelectedItemData();
  CMechDoc* pDoc = GetMechDoc();
  if (!pNode || !pDoc || !FrameOf(this)) return 0;
  CString strKind = GetSelectedItemDataName();
  CString strDefault = DefaultData(strKind);
  int nDevice = 0;
  if (strKind == "drawings" || strKind == "d_drawf")
    pDoc->CreateDrawingFile(pNode, strName, strCreated, strDefault, 1, strKind == "drawings");
  else if (strKind == "spec")
    pDoc->CreateSpecFiles(pNode, strName, strCreated, strDefault, 1);
  else if (strKind == "meet")
    pDoc->CreateMeetHyodai(pNode, strName, strCreated, strDefault, 1, 2);
  else if (strKind == "plan")
    pDoc->CreatePlanHyodai(pNode, strName, strCreated, strDefault, 1, 2);
  else if (strKind == "othrs")
    pDoc->CreateOthrsHyodai(pNode, strName, strCreated, strDefault, 1, 2);
  else if (const char* pszItem = mech::TitleElement(strKind, &nDevice))
    pDoc->CreateHyodaiItem(pNode, strName, pszItem, strCreated, strDefault, 1, nDevice);
  else
    ShowKindError("CreateDataNew", "ﾌｧｲﾙ追加ｴﾗｰ\n[virtual function]");
  // Null makes this a refresh of the whole tree, where the other add methods start at the selected
  // item.
  UpdateTreeItemText(nullptr);
  return 1;
}
