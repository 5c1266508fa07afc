/*
 * Decides what the tree offers and shows for the selected node, going by the node's data_name, and
 * hands the changes to the document. ChildItemType maps a kind to the item_type of its items; the
 * title check and the counts in the item texts both rest on it. The Can... methods say whether an
 * operation applies, and HyodaiAdd, AddOthrsFolder and FolderDel ask them again before acting.
 * Facility titles go to CD02FacilityDoc when the open document is one, other kinds to the
 * framework's base class or CD02Doc. After an addition the item texts are rebuilt so that the
 * counts stay right.
 */
#include "D02TreeView.h"

#include "BaseDoc.h"
#include "D02Doc.h"
#include "D02FacilityDoc.h"
#include "D02Module.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CD02TreeView, CLeftViewBase)

namespace {

// A null node reads as an empty string, so callers can compare the result without a test of their
// own.
CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

// Derived from ChildItemType so that the title kinds are listed in one place: "meet" maps to
// "hyoudai" and passes, "spec" maps to "file" and does not.
bool IsTitleKind(const CString& s) { return d02::ChildItemType(s) == "hyoudai"; }

// The kinds the framework itself makes new items in.
bool IsFrameworkKind(const CString& s) {
  return s == "drawings" || s == "drawingf" || s == "spec" || s == "othrs_folder" || s == "meet" || s == "plan" ||
         s == "othrs";
}

// The delivery name of each binder, shown in the assist pane.
const char* const kAssist[][2] = {
    {"drawings", "DRAWINGS"}, {"spec", "SPEC"},   {"meet", "MEET"},
    {"plan", "PLAN"},         {"drawingf", "DRAWINGF"}, {"othrs", "OTHRS"},
    {"othrs_folder", "OTHRS\n地方整備局または北海道開発局などの場合で、完成図面オリジナルファイルの電子納品が受発注者協議において"
                     "必要であると判断された場合に限る"}};

// A null window, or one whose parent frame is of another class, falls back to the main frame of
// the thread; the result may still be null, and HyodaiAdd tests it.
CMainFrameBase* FrameOf(CWnd* pWnd) {
  if (auto* p = DYNAMIC_DOWNCAST(CMainFrameBase, pWnd ? pWnd->GetParentFrame() : nullptr)) return p;
  return CMainFrameBase::GetThreadMainFrame();
}

}  // namespace

namespace d02 {
// An empty result means the kind has no fixed item type. UpdateItemTexts then counts the children
// without regard to their type.
CString ChildItemType(const CString& s) {
  if (s == "drawings" || s == "spec" || s == "drawingf" || s == "othrs_folder" || s == "org_folder") return "file";
  if (s == "meet" || s == "plan" || s == "othrs" || s == kFacilityKind) return "hyoudai";
  return CString();
}
}  // namespace d02

CD02TreeView::CD02TreeView() = default;
CD02TreeView::~CD02TreeView() = default;

CD02Doc* CD02TreeView::GetD02Doc() const { return DYNAMIC_DOWNCAST(CD02Doc, m_pDocument); }

// ---- Facility documents ------------------------------------------------------------------

bool CD02TreeView::HasFacilityDocs() const { return DYNAMIC_DOWNCAST(CD02FacilityDoc, m_pDocument) != nullptr; }

// The message of an operation asked of a kind it has no step for, naming
// the module's tree class ("CLeftViewAgrin::HyodaiAdd" ...).
void CD02TreeView::ShowKindError(const char* pszOperation, const char* pszText) {
  CD02Doc* pDoc = GetD02Doc();
  // Mid(10) drops a prefix of ten characters such as "CMainFrame", so "CMainFrameAgrin" would
  // leave "Agrin". Without a document the word stays empty.
  CString strWord = pDoc ? CString(pDoc->Module().frameClass).Mid(10) : CString();
  CString strMsg;
  strMsg.Format("CLeftView%s::%s\n%s", static_cast<LPCTSTR>(strWord), pszOperation, pszText);
  AfxMessageBox(strMsg, MB_OK);
}

// Non-null only when both hold: the kind is the facility binder and the open document is a
// facility document. Callers take null as "not a facility operation".
CD02FacilityDoc* CD02TreeView::FacilityDoc(const CString& strKind) const {
  return strKind == d02::kFacilityKind ? DYNAMIC_DOWNCAST(CD02FacilityDoc, m_pDocument) : nullptr;
}

int CD02TreeView::GetChildDataCnt() {
  CNodeOb* pNode = GetSelectedItemData();
  if (pNode && GetSelectedItemDataName() == d02::kFacilityKind)
    return pNode->GetChildCntAtt(CString("item_type"), CString("hyoudai"));
  return CLeftViewBase::GetChildDataCnt();
}

// A new facility title from a template file or with a new empty file; the
// item texts follow from the selected binder on.
int CD02TreeView::AddDataNew(CString strName, CString strTemplate, CString& strCreated) {
  CString strKind = GetSelectedItemDataName();
  CD02FacilityDoc* pDoc = FacilityDoc(strKind);
  CNodeOb* pNode = GetSelectedItemData();
  if (!pDoc) {
    // The base class serves documents without facility binders, the framework's own kinds and an
    // empty selection. What is left, such as org_folder in a facility document, gets the message
    // and still returns 1.
    if (!HasFacilityDocs() || IsFrameworkKind(strKind) || !pNode)
      return CLeftViewBase::AddDataNew(strName, strTemplate, strCreated);
    ShowKindError("AddDataNew", "ﾌｧｲﾙ追加ｴﾗｰ\n[virtual function]");
    UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
    return 1;
  }
  if (!pNode) return 0;
  pDoc->TempFacilityHyodai(pNode, strName, strTemplate, strCreated, CString(), 1);
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

// Takes the same decisions as AddDataNew, but the facility document starts from a new file instead
// of a template.
int CD02TreeView::CreateDataNew(CString strName, CString& strCreated) {
  CString strKind = GetSelectedItemDataName();
  CD02FacilityDoc* pDoc = FacilityDoc(strKind);
  CNodeOb* pNode = GetSelectedItemData();
  if (!pDoc) {
    if (!HasFacilityDocs() || IsFrameworkKind(strKind) || !pNode)
      return CLeftViewBase::CreateDataNew(strName, strCreated);
    ShowKindError("CreateDataNew", "ﾌｧｲﾙ追加ｴﾗｰ\n[virtual function]");
    UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
    return 1;
  }
  if (!pNode) return 0;
  pDoc->CreateFacilityHyodai(pNode, strName, strCreated, CString(), 1);
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

void CD02TreeView::OnDraw(CDC*) {}

CString CD02TreeView::GetChildItemType(CNodeOb* pNode) {
  return pNode ? d02::ChildItemType(Att(pNode, "data_name")) : CString();
}

CString CD02TreeView::GetShowSelectedItem() {
  if (!GetSelectedItemData()) return "INDEX_C\n工事情報は入力できません";
  CString strName = GetSelectedItemDataName();
  for (const auto& a : kAssist)
    if (strName == a[0]) return a[1];
  CD02Doc* pDoc = GetD02Doc();
  // A binder of the module's own: its delivery folder.
  if (const d02::Kind* pKind = pDoc ? d02::FindKind(pDoc->Module(), strName) : nullptr) return pKind->folder;
  // The technical information index: the module's index file of a delivery.
  if (strName == d02::kTechKind && pDoc && pDoc->Module().techIndexFile) {
    CString strFile = pDoc->Module().techIndexFile;
    int nDot = strFile.ReverseFind('.');
    // Cuts the extension: in "AQUOR_K.XML" the dot is at 7, and Left(7) gives "AQUOR_K". A name
    // without a dot, or with its one dot in front, is shown whole.
    return nDot > 0 ? strFile.Left(nDot) : strFile;
  }
  return CString();
}

// Each binder and folder reads "<name> [<items>]", children first; the
// technical information index keeps its plain name. A folder shows the text
// of its name element (the OTHRS folder its Japanese name) and counts its
// files; the folder itself is not counted among the binder's drawings.
void CD02TreeView::UpdateTreeItemText(HTREEITEM) {
  // The item passed in is ignored: the whole tree is renamed from its root, since one addition can
  // change the counts of several levels.
  CTreeCtrl& tree = GetTreeCtrl();
  if (tree.GetSafeHwnd()) UpdateItemTexts(tree.GetRootItem());
}

void CD02TreeView::UpdateItemTexts(HTREEITEM hFirst) {
  static const char* const kFolderNames[][2] = {
      {"sub_folder", "その他サブフォルダ日本語名"}, {"org_folder", "org_jpname"}, {"othrs_folder", "othrs_jpname"}};
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM h = hFirst; h; h = tree.GetNextSiblingItem(h)) {
    if (HTREEITEM hChild = tree.GetChildItem(h)) UpdateItemTexts(hChild);
    auto* pNode = reinterpret_cast<CNodeOb*>(tree.GetItemData(h));
    // Comes after the descent into the children, so skipping this item does not skip those below
    // it.
    if (!pNode || pNode->EleName() == d02::kTechBinder) continue;
    CString strType = Att(pNode, "item_type");
    if (strType != "binder" && strType != "folder") continue;
    CString strName = pNode->EleName();
    CString strKind = Att(pNode, "data_name");
    for (const auto& f : kFolderNames)
      if (strKind == f[0]) pNode->GetChildText(CString(f[1]), &strName);
    CString strChild = GetChildItemType(pNode);
    CString strText;
    // Counting by item_type keeps folders out: a drawingf binder with three files and an OTHRS
    // folder reads "[3]". A sub_folder has no child type and counts its children whole.
    strText.Format("%s [%d]", static_cast<LPCTSTR>(strName),
                   strChild.IsEmpty() ? pNode->GetChildCnt() : pNode->GetChildCntAtt(CString("item_type"), strChild));
    tree.SetItemText(h, strText);
  }
}

int CD02TreeView::CanHyodaiAdd() {
  CBaseDoc* pDoc = GetDocument();
  if (!GetSelectedItemData() || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  CString strName = GetSelectedItemDataName();
  // Tested before IsTitleKind, which accepts the facility kind whatever the document is; otherwise
  // a document without facility binders would offer the addition.
  if (strName == d02::kFacilityKind) return HasFacilityDocs() ? 1 : 0;
  return IsTitleKind(strName) ? 1 : 0;
}

int CD02TreeView::CanFileAdd() {
  CBaseDoc* pDoc = GetDocument();
  if (!GetSelectedItemData() || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  CString s = GetSelectedItemDataName();
  return s == "drawings" || s == "spec" || s == "drawingf" || s == "othrs_folder" ? 1 : 0;
}

// Returns 0 when nothing was attempted and 1 otherwise, also after the message for a kind without
// a branch.
int CD02TreeView::HyodaiAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) {
  CNodeOb* pNode = GetSelectedItemData();
  CD02Doc* pDoc = GetD02Doc();
  CMainFrameBase* pFrame = FrameOf(this);
  if (CanHyodaiAdd() != 1 || !pNode || !pDoc || !pPaths || !pFrame) return 0;
  CString strName = GetSelectedItemDataName();
  CDataListViewBase* pList = pFrame->GetDataListView(strName);
  CString strDefault = pList ? pList->GetDefaultDataFromTab() : CString();
  unsigned nLayout = static_cast<unsigned>(pDoc->Module().layoutNumber);
  // The branches must cover the kinds CanHyodaiAdd lets through; a title kind added to
  // ChildItemType alone would end in the message below.
  if (strName == "meet")
    pDoc->AddMeetHyodai(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1, nLayout);
  else if (strName == "plan")
    pDoc->AddPlanHyodai(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1, nLayout);
  else if (strName == "othrs")
    pDoc->AddOthrsHyodai(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1, nLayout);
  else if (auto* pFacility = FacilityDoc(strName))
    pFacility->AddFacilityHyodai(pNode, pPaths, strDefault, pProgress, lProgressData, nullptr, 1);
  else
    ShowKindError("HyodaiAdd", HasFacilityDocs() ? "標題追加ｴﾗｰ[virtual function]" : "標題追加ｴﾗｰ");
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

// Only a module whose completion drawings may hold the OTHRS folder makes
// one, once per binder.
int CD02TreeView::CanAddOthrsFolder() {
  CD02Doc* pDoc = GetD02Doc();
  CNodeOb* pNode = GetSelectedItemData();
  if (!pDoc || !d02::HasOthrsFolder(pDoc->Module())) return 0;
  return pNode && GetSelectedItemDataName() == "drawingf" && !pNode->GetChild("OTHRS") ? 1 : 0;
}

// Returns 1 whether or not a folder was made, so the result says nothing of success.
int CD02TreeView::AddOthrsFolder() {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pNode = GetSelectedItemData();
  if (!CanAddOthrsFolder() || !pDoc || !pNode) return 1;
  CNodeOb* pFolder = pDoc->OthrsFolderAdd(pNode);
  if (!pFolder) return 1;
  pDoc->DocModified(1);
  // The tree is brought up to date before SearchItem looks below the selected binder for the new
  // folder's item.
  UpdateChildItem(nullptr);
  if (HTREEITEM h = SearchItem(pFolder, GetTreeCtrl().GetSelectedItem())) GetTreeCtrl().SelectItem(h);
  return 1;
}

// Matches by part of the name, which covers sub_folder, org_folder and othrs_folder. A new kind
// with "folder" in its data_name becomes deletable too.
int CD02TreeView::CanFolderDel() { return GetSelectedItemDataName().Find("folder") >= 0 ? 1 : 0; }

int CD02TreeView::FolderDel() {
  CBaseDoc* pDoc = GetDocument();
  CNodeOb* pNode = GetSelectedItemData();
  if (!CanFolderDel() || !pDoc || !pNode) return 1;
  CTreeCtrl& tree = GetTreeCtrl();
  // The selection moves to the parent before the node goes, so no deleted node stays selected.
  // pNode had to be read earlier, because the selection now gives the parent.
  if (HTREEITEM hParent = tree.GetParentItem(tree.GetSelectedItem())) tree.SelectItem(hParent);
  if (pDoc->FolderDel(pNode)) {
    pDoc->DocModified(1);
    UpdateChildItem(nullptr);
  }
  return 1;
}
