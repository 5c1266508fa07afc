/*
 * Drives the project tree: what the selected item may receive, and the commands that add, fill or
 * delete its folders, files and titles. Each tree item carries its data node, and the node's
 * data_name decides nearly everything: the CanX methods test it, and the commands use it to pick a
 * document method. The document changes the data; the view then rebuilds or relabels its items, so
 * the document call has to come first. Facility documents count only when the document's module
 * has them.
 */
#include "D03TreeView.h"

#include <initializer_list>

#include "BaseDoc.h"
#include "D03Doc.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CD03TreeView, CLeftViewBase)

namespace {

const char kSubFolder[] = "サブフォルダ情報";
const char kSubJpName[] = "その他サブフォルダ日本語名";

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

struct AssistText {
  const char* dataName;
  const char* text;
};

// Help texts by data_name. Kinds whose text depends on the module or on the node, "facility" and
// "sub_folder", are answered in GetShowSelectedItem before this table is searched.
const AssistText kAssist[] = {
    {"drawings", "DRAWINGS"},
    {"spec", "SPEC"},
    {"meet", "MEET"},
    {"plan", "PLAN"},
    {"drawingf", "DRAWINGF"},
    {"othrs", "OTHRS"},
    {"othrs_folder",
     "OTHRS\n地方整備局または北海道開発局などの場合で、完成図面オリジナルファイルの電子納品が受発注者協議において必要で"
     "あると判断された場合に限る"},
};

bool ShownInTree(CNodeOb* pNode) {
  CString strType = Att(pNode, "item_type");
  return strType == "binder" || strType == "folder";
}

// The frame of the view's window.
CMainFrameBase* FrameOf(CWnd* pWnd) {
  // A parent frame of another class counts as none; the thread's main frame is then used, so the
  // result need not be the window's own parent.
  if (auto* p = DYNAMIC_DOWNCAST(CMainFrameBase, pWnd ? pWnd->GetParentFrame() : nullptr)) return p;
  return CMainFrameBase::GetThreadMainFrame();
}

void ReplaceAtt(CNodeOb* pNode, const char* name, const char* value) {
  // Deleted first, so that the node does not end up with two attributes of the same name.
  pNode->DelAtt(CString(name), 1);
  pNode->AddAtt(CString(name), CString(value));
}

}  // namespace

namespace d03 {

bool IsFileKind(const CString& strDataName) {
  return OneOf(strDataName, {"drawings", "spec", "drawingf", "othrs_folder", "org_folder"});
}

// Takes the module because "facility" is a title kind in some modules and unknown in others; the
// other names hold for the whole family.
bool IsTitleKind(const D03Module& module, const CString& strDataName) {
  if (strDataName == "facility") return module.facility;
  return OneOf(strDataName, {"meet", "plan", "othrs", "sub_folder"});
}

}  // namespace d03

CD03TreeView::CD03TreeView() = default;
CD03TreeView::~CD03TreeView() = default;

// Null when no document is attached or it is of another class, so callers test the result before
// use.
CD03Doc* CD03TreeView::GetD03Doc() const { return DYNAMIC_DOWNCAST(CD03Doc, m_pDocument); }

bool CD03TreeView::HasFacility() const {
  CD03Doc* pDoc = GetD03Doc();
  return pDoc && pDoc->Module().facility;
}

void CD03TreeView::OnDraw(CDC*) {}

// Gives the item_type that children of this node are counted by: "file", "hyoudai", or empty for a
// node that takes neither. Without a document of this family the module is unknown, and "facility"
// then counts as neither.
CString CD03TreeView::GetChildItemType(CNodeOb* pNode) {
  if (!pNode) return CString();
  CString strName = Att(pNode, "data_name");
  if (d03::IsFileKind(strName)) return "file";
  CD03Doc* pDoc = GetD03Doc();
  if (pDoc ? d03::IsTitleKind(pDoc->Module(), strName) : OneOf(strName, {"meet", "plan", "othrs", "sub_folder"}))
    return "hyoudai";
  return CString();
}

// An item without a data node gets the INDEX_C text, which says that construction information
// cannot be entered here. A sub-folder answers with its othrs_fname attribute, for example "PRG"
// or "CHK" as set by AddNamedFolder. A kind found nowhere gives an empty string.
CString CD03TreeView::GetShowSelectedItem() {
  if (!GetSelectedItemData()) return "INDEX_C\n工事情報は入力できません";
  CString strName = GetSelectedItemDataName();
  if (strName == "facility" && HasFacility()) return "FACILITY";
  if (strName == "sub_folder") return Att(GetSelectedItemData(), "othrs_fname");
  for (const AssistText& a : kAssist)
    if (strName == a.dataName) return a.text;
  return CString();
}

// Relabels the given item, the siblings after it and everything below them; null starts at the
// root. Siblings before the given item are not touched. The recursion passes the first child, and
// the loop then walks on from there.
void CD03TreeView::UpdateTreeItemText(HTREEITEM hItem) {
  CTreeCtrl& tree = GetTreeCtrl();
  if (!tree.GetSafeHwnd()) return;
  for (HTREEITEM h = hItem ? hItem : tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h)) {
    if (HTREEITEM hChild = tree.GetChildItem(h)) UpdateTreeItemText(hChild);
    auto* pNode = reinterpret_cast<CNodeOb*>(tree.GetItemData(h));
    if (!ShownInTree(pNode)) continue;  // the construction's own item keeps its name
    // The element name is the starting value. The three folder kinds below ask for a Japanese name
    // of their own, each from a different child element.
    CString strName = pNode->EleName();
    CString strKind = Att(pNode, "data_name");
    if (strKind == "sub_folder")
      pNode->GetChildText(CString(kSubJpName), &strName);
    else if (strKind == "othrs_folder")
      pNode->GetChildText(CString("othrs_jpname"), &strName);
    else if (strKind == "org_folder")
      pNode->GetChildText(CString("org_jpname"), &strName);
    CString strText;
    // The count covers direct children of the type this node takes: a meet binder with three
    // titles is shown as its name followed by "[3]".
    strText.Format("%s [%d]", static_cast<LPCTSTR>(strName),
                   pNode->GetChildCntAtt(CString("item_type"), GetChildItemType(pNode)));
    tree.SetItemText(h, strText);
  }
}

// Counts files or titles depending on the selected kind. A kind not listed, such as a single
// sub-folder, gives 0.
int CD03TreeView::GetChildDataCnt() {
  CNodeOb* pNode = GetSelectedItemData();
  if (!pNode) return 0;
  CString strName = GetSelectedItemDataName();
  if (OneOf(strName, {"drawings", "drawingf", "spec"}))
    return pNode->GetChildCntAtt(CString("item_type"), CString("file"));
  if (OneOf(strName, {"meet", "plan"}) || (strName == "facility" && HasFacility()))
    return pNode->GetChildCntAtt(CString("item_type"), CString("hyoudai"));
  if (strName == "othrs") {
    // Every title of its sub-folders.
    int n = 0;
    // The titles lie one level deeper here, so the counts of the children are added up:
    // sub-folders with two and three titles give 5.
    for (int i = 0; i < pNode->GetChildCnt(); ++i)
      if (CNodeOb* pChild = pNode->GetChild(i)) n += pChild->GetChildCntAtt(CString("item_type"), CString("hyoudai"));
    return n;
  }
  return 0;
}

// ---- Folders ---------------------------------------------------------------------------------

// No command of this tree makes an original folder: it lists, edits,
// deletes and fills those the data holds.
int CD03TreeView::CanAddOrgFolder() { return 0; }
int CD03TreeView::AddOrgFolder() { return 1; }

int CD03TreeView::CanAddOthrsFolder() {
  CNodeOb* pNode = GetSelectedItemData();
  // The drawingf binder takes one such folder: once a child OTHRS exists, the command is off.
  return pNode && GetSelectedItemDataName() == "drawingf" && !pNode->GetChild("OTHRS");
}

// Returns 1 on all paths, also when nothing was added, so callers cannot read success from it.
int CD03TreeView::AddOthrsFolder() {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pNode = GetSelectedItemData();
  if (!CanAddOthrsFolder() || !pDoc || !pNode) return 1;
  CNodeOb* pFolder = pDoc->OthrsFolderAdd(pNode);
  if (!pFolder) return 1;
  pDoc->DocModified(1);
  // The new node has no tree item until the tree is updated, so this must come before the search
  // for it.
  UpdateChildItem(nullptr);
  if (HTREEITEM h = SearchItem(pFolder, GetTreeCtrl().GetSelectedItem())) GetTreeCtrl().SelectItem(h);
  return 1;
}

int CD03TreeView::CanFolderAdd() { return GetSelectedItemData() && GetSelectedItemDataName() == "othrs"; }

// Matches by part of the name, which covers sub_folder, othrs_folder and org_folder. A new kind
// with "folder" in its data_name would become deletable as well.
int CD03TreeView::CanFolderDel() { return GetSelectedItemDataName().Find("folder") >= 0; }

// Leaves out othrs_folder, which can be deleted but not edited.
int CD03TreeView::CanFolderEdit() { return OneOf(GetSelectedItemDataName(), {"sub_folder", "org_folder"}); }

int CD03TreeView::FolderAdd() {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pNode = GetSelectedItemData();
  if (!CanFolderAdd() || !pDoc || !pNode) return 1;
  CNodeOb* pFolder = pDoc->FolderAdd(pNode);
  if (!pFolder) return 1;
  pDoc->DocModified(1);
  UpdateChildItem(nullptr);
  if (HTREEITEM h = SearchItem(pFolder, GetTreeCtrl().GetSelectedItem())) {
    GetTreeCtrl().SelectItem(h);
    // The new folder is named at once.
    CLeftViewBase::FolderEdit();
  }
  return 1;
}

int CD03TreeView::FolderDel() {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pNode = GetSelectedItemData();
  if (!CanFolderDel() || !pDoc || !pNode) return 1;
  CTreeCtrl& tree = GetTreeCtrl();
  // The node was fetched above, before the selection moves, since afterwards the selected item is
  // the parent. Moving first means that the selection does not rest on an item whose node is being
  // deleted.
  if (HTREEITEM hParent = tree.GetParentItem(tree.GetSelectedItem())) tree.SelectItem(hParent);
  if (pDoc->FolderDel(pNode)) {
    pDoc->DocModified(1);
    UpdateChildItem(nullptr);
  }
  return 1;
}

// Offered on the othrs binder as long as it has no sub-folder with this Japanese name, so the
// command does not make a second one.
int CD03TreeView::CanCreateChkFolder() {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pNode = GetSelectedItemData();
  return pDoc && pNode && GetSelectedItemDataName() == "othrs" && !pDoc->FindSubJpFolder(pNode, "段階確認書", nullptr);
}

int CD03TreeView::CanCreatePrgFolder() {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pNode = GetSelectedItemData();
  return pDoc && pNode && GetSelectedItemDataName() == "othrs" &&
         !pDoc->FindSubJpFolder(pNode, "工事履行報告書", nullptr);
}

// Needs no test for existing folders, because CreateHarboFolder replaces those that are there.
int CD03TreeView::CanCreateHarboFolder() { return GetSelectedItemData() && GetSelectedItemDataName() == "othrs"; }

// Adds a folder under the selected item and gives it a Japanese name and its othrs_fname word. It
// leaves the tree control alone: callers update and select afterwards, which lets
// CreateHarboFolder add several in a row. Null means that no folder was made.
CNodeOb* CD03TreeView::AddNamedFolder(const char* pszJpName, const char* pszWord) {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pFolder = pDoc ? pDoc->FolderAdd(GetSelectedItemData()) : nullptr;
  if (!pFolder) return nullptr;
  pFolder->SetChildText(CString(kSubJpName), CString(pszJpName));
  ReplaceAtt(pFolder, "othrs_fname", pszWord);
  pDoc->DocModified(1);
  return pFolder;
}

// Unlike FolderAdd, this reports the outcome: 1 when the folder was made, 0 when not. It does not
// repeat the test of CanCreatePrgFolder, so a caller has to ask that first to avoid a second
// folder of the same name.
int CD03TreeView::CreatePrgFolder() {
  if (!GetDocument() || !GetSelectedItemData()) return 0;
  CNodeOb* pFolder = AddNamedFolder("工事履行報告書", "PRG");
  if (!pFolder) return 0;
  UpdateChildItem(nullptr);
  SelectItem(pFolder);
  return 1;
}

int CD03TreeView::CreateChkFolder() {
  if (!GetDocument() || !GetSelectedItemData()) return 0;
  CNodeOb* pFolder = AddNamedFolder("段階確認書", "CHK");
  if (!pFolder) return 0;
  UpdateChildItem(nullptr);
  SelectItem(pFolder);
  return 1;
}

// The three folders of a port construction replace every sub-folder the
// binder has, after the user agreed.
int CD03TreeView::CreateHarboFolder() {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pBinder = GetSelectedItemData();
  if (!pDoc || !pBinder) return 0;
  CNodeList subs(0);
  // The question is asked only when there is something to lose. On cancel the method returns
  // before anything has changed.
  if (pBinder->GetChildNodes(kSubFolder, &subs) > 0) {
    if (AfxMessageBox("今あるサブフォルダを全て削除します。よろしいですか？", MB_OKCANCEL) != IDOK) return 0;
    // Works from the list collected above, so deleting folders from the binder does not disturb
    // the loop.
    for (int i = 0; i < subs.GetCount(); ++i) pDoc->FolderDel(subs.GetObjectA(i));
    subs.RemoveAll(0);
    pDoc->DocModified(1);
  }
  struct Row {
    const char* name;
    const char* word;
  };
  const Row kRows[] = {{"業務確認書", "CHK"}, {"検査書", "CHK"}, {"履行報告書", "PRG"}};
  CNodeOb* pLast = nullptr;
  // AddNamedFolder adds to the selected item, so the binder has to stay selected through the loop;
  // the update and the new selection wait until all rows are done. A row that fails is skipped,
  // and the last folder that was made gets selected.
  for (const Row& r : kRows)
    if (CNodeOb* p = AddNamedFolder(r.name, r.word)) pLast = p;
  UpdateChildItem(nullptr);
  if (pLast) SelectItem(pLast);
  return 1;
}

// ---- Files and titles ------------------------------------------------------------------------

CString CD03TreeView::DefaultData(const CString& strDataName) {
  // The preset values come from the list view that belongs to the kind. Without a frame or such a
  // view the string is empty, and the add commands go on with that.
  CMainFrameBase* pFrame = FrameOf(this);
  CDataListViewBase* pList = pFrame ? pFrame->GetDataListView(strDataName) : nullptr;
  return pList ? pList->GetDefaultDataFromTab() : CString();
}

// Shown when a command reaches a kind it has no branch for. The class name follows the document's
// module, with plain "CLeftView" when there is no document of this family.
void CD03TreeView::ShowKindError(const char* pszOperation, const char* pszText) {
  CD03Doc* pDoc = GetD03Doc();
  CString strClass = pDoc ? d03::ClassName(pDoc->Module(), "CLeftView", "") : CString("CLeftView");
  CString strMsg;
  strMsg.Format("%s::%s\n%s", static_cast<LPCTSTR>(strClass), pszOperation, pszText);
  AfxMessageBox(strMsg, MB_OK);
}

int CD03TreeView::CanFileAdd() {
  CBaseDoc* pDoc = GetDocument();
  // A read-only document refuses new files whatever is selected.
  if (!GetSelectedItemData() || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  return d03::IsFileKind(GetSelectedItemDataName());
}

// Titles go into the title binders and into the sub-folders of その他資料,
// not into その他資料 itself.
int CD03TreeView::CanHyodaiAdd() {
  CBaseDoc* pDoc = GetDocument();
  if (!GetSelectedItemData() || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  CString strName = GetSelectedItemDataName();
  return OneOf(strName, {"meet", "plan", "sub_folder"}) || (strName == "facility" && HasFacility());
}

// Returns 0 when the node, the document or the path list is missing. An unsuitable kind shows a
// message but still returns 1. The othrs binder itself is accepted here, although CanHyodaiAdd
// does not offer the command for it.
int CD03TreeView::HyodaiAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) {
  CNodeOb* pNode = GetSelectedItemData();
  CD03Doc* pDoc = GetD03Doc();
  if (!pNode || !pDoc || !pPaths) return 0;
  CString strName = GetSelectedItemDataName();
  CString strDefault = DefaultData(strName);
  if (strName == "meet")
    pDoc->AddMeet16Hyodai(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else if (strName == "plan")
    pDoc->AddPlan16Hyodai(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else if (strName == "othrs" || strName == "sub_folder")
    pDoc->AddOthrs16Hyodai(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else if (strName == "facility" && HasFacility())
    pDoc->AddFacilityItems(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else
    ShowKindError("HyodaiAdd", "標題追加ｴﾗｰ");
  // Brings the count in the item's label up to date after the document has added the titles.
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

// Mirrors HyodaiAdd for the kinds that hold plain files, with the same return values. An
// org_folder is filled by the same document method as spec, while othrs_folder has one of its own.
int CD03TreeView::FileAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) {
  CNodeOb* pNode = GetSelectedItemData();
  CD03Doc* pDoc = GetD03Doc();
  if (!pNode || !pDoc || !pPaths) return 0;
  CString strName = GetSelectedItemDataName();
  CString strDefault = DefaultData(strName);
  if (strName == "drawings")
    pDoc->AddDrawings16(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else if (strName == "drawingf")
    pDoc->AddDrawingf16(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else if (strName == "spec" || strName == "org_folder")
    pDoc->AddSpecFiles(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else if (strName == "othrs_folder")
    pDoc->AddOthrsDrawFiles(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else
    ShowKindError("FileAdd", "ﾌｧｲﾙ追加ｴﾗｰ\n\n[virtual function]");
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

// Adds a single entry made from a template, for file kinds and title kinds alike. The grouping
// differs from FileAdd: here othrs_folder shares the method of spec and org_folder. strCreated is
// passed on by reference to the document method.
int CD03TreeView::AddDataNew(CString strName, CString strTemplate, CString& strCreated) {
  CNodeOb* pNode = GetSelectedItemData();
  CD03Doc* pDoc = GetD03Doc();
  if (!pNode || !pDoc) return 0;
  CString strKind = GetSelectedItemDataName();
  CString strDefault = DefaultData(strKind);
  if (strKind == "drawings")
    pDoc->TempDrawings16(pNode, strName, strTemplate, strCreated, strDefault, 1);
  else if (OneOf(strKind, {"spec", "othrs_folder", "org_folder"}))
    pDoc->TempSpecFiles(pNode, strName, strTemplate, strCreated, strDefault, 1);
  else if (strKind == "meet")
    pDoc->TempMeet16Hyodai(pNode, strName, strTemplate, strCreated, strDefault, 1);
  else if (strKind == "plan")
    pDoc->TempPlan16Hyodai(pNode, strName, strTemplate, strCreated, strDefault, 1);
  else if (strKind == "drawingf")
    pDoc->TempDrawingf16(pNode, strName, strTemplate, strCreated, strDefault, 1);
  else if (strKind == "othrs" || strKind == "sub_folder")
    pDoc->TempOthrs16Hyodai(pNode, strName, strTemplate, strCreated, strDefault, 1);
  else if (strKind == "facility" && HasFacility())
    pDoc->AddFacilityItem(pNode, strName, strTemplate, strCreated, strDefault, 1);
  else
    ShowKindError("AddDataNew", "ﾌｧｲﾙ追加ｴﾗｰ\n[virtual function]");
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

// The counterpart of AddDataNew without a template, with the same choice of kinds. A kind without
// a branch again gives a message and the result 1.
int CD03TreeView::CreateDataNew(CString strName, CString& strCreated) {
  CNodeOb* pNode = GetSelectedItemData();
  CD03Doc* pDoc = GetD03Doc();
  if (!pNode || !pDoc) return 0;
  CString strKind = GetSelectedItemDataName();
  CString strDefault = DefaultData(strKind);
  if (strKind == "drawings")
    pDoc->CreateDrawings16(pNode, strName, strCreated, strDefault, 1);
  else if (OneOf(strKind, {"spec", "othrs_folder", "org_folder"}))
    pDoc->CreateSpecFiles(pNode, strName, strCreated, strDefault, 1);
  else if (strKind == "meet")
    pDoc->CreateMeet16Hyodai(pNode, strName, strCreated, strDefault, 1);
  else if (strKind == "plan")
    pDoc->CreatePlan16Hyodai(pNode, strName, strCreated, strDefault, 1);
  else if (strKind == "drawingf")
    pDoc->CreateDrawingf16(pNode, strName, strCreated, strDefault, 1);
  else if (strKind == "othrs" || strKind == "sub_folder")
    pDoc->CreateOthrs16Hyodai(pNode, strName, strCreated, strDefault, 1);
  else if (strKind == "facility" && HasFacility())
    pDoc->CreateFacilityItem(pNode, strName, strCreated, strDefault, 1);
  else
    ShowKindError("CreateDataNew", "ﾌｧｲﾙ追加ｴﾗｰ\n[virtual function]");
  // Null relabels the whole tree from the root, where the other add commands start at the selected
  // item.
  UpdateTreeItemText(nullptr);
  return 1;
}
