/*
 * Serves the tree on the left: it describes the selected binder and adds documents beneath it.
 * Documents come from existing files, a template or a new file, and the three routes share one
 * pattern. Each takes the selected node and its data name, fetches default data from the matching
 * list view, calls CRepraDoc and then refreshes the text of the tree item. Drawings ("drawingf")
 * go to document methods of their own, while other kinds share the Shiryou ones. HyodaiAdd also
 * checks CanHyodaiAdd, which refuses read-only documents and unknown kinds.
 */
#include "BaseDoc.h"
#include "D02RepraDoc.h"
#include "D02RepraFrame.h"
#include "NodeOb.h"

IMPLEMENT_DYNCREATE(CLeftViewRepra, CLeftViewBase)

namespace {

// Starts with a line break because it is appended directly to the folder name.
const char kPdf[] = "\nPDF形式で登録する必要があります。";

// One row per data name. The folder forms the first line of the description, so a text has to
// bring its own leading line break.
struct Description {
  const char* dataName;
  const char* folder;
  const char* text;
};

const Description kDescriptions[] = {
    {"plan", "PLAN", kPdf},
    {"schedule", "SCHEDULE", kPdf},
    {"meet", "MEET", kPdf},
    {"material", "MATERIAL", kPdf},
    {"process", "PROCESS", kPdf},
    {"inspect", "INSPECT", kPdf},
    {"salvage", "SALVAGE", kPdf},
    {"drawingf", "DRAWINGF",
     "\n｢建築CAD図面作成要領（案）｣に従い作成したSXF形式の図面データを登録します。独自のデータ形式も併せてオリジナルファイル"
     "として登録します\nレイヤーリストファイルは提出データ作成時に指定します。"},
    {"maint", "MAINT",
     "\nPDF形式で登録する必要があります。\n資料小分類が主要材料機器一覧表、官公署届出書類一覧表、鍵・備品工具リストの場合は元"
     "になったファイルはオリジナルファイルへ登録します"},
    {"othrs", "OTHRS", kPdf},
};

// Falls back to the thread's main frame when the window is null or its parent frame is of another
// class. That can be null as well, so callers test the result.
CMainFrameBase* FrameOf(CWnd* pWnd) {
  if (auto* p = DYNAMIC_DOWNCAST(CMainFrameBase, pWnd ? pWnd->GetParentFrame() : nullptr)) return p;
  return CMainFrameBase::GetThreadMainFrame();
}

}  // namespace

namespace repra {
// bRoot wins over the name. Otherwise "plan" gives "PLAN" followed by the PDF notice, and an
// unknown name gives an empty string.
CString BinderDescription(const CString& strDataName, bool bRoot) {
  if (bRoot) return "INDEX_C\n工事情報は入力できません";
  for (const Description& d : kDescriptions)
    if (strDataName == d.dataName) return CString(d.folder) + d.text;
  return CString();
}
}  // namespace repra

CLeftViewRepra::CLeftViewRepra() = default;
CLeftViewRepra::~CLeftViewRepra() = default;

CRepraDoc* CLeftViewRepra::GetRepraDoc() const { return DYNAMIC_DOWNCAST(CRepraDoc, m_pDocument); }

// The same type text is counted in GetChildDataCnt, so the two must change together.
CString CLeftViewRepra::GetChildItemType(CNodeOb*) { return "hyoudai"; }

// Having nothing selected is treated like the root item.
CString CLeftViewRepra::GetShowSelectedItem() {
  CNodeOb* pNode = GetSelectedItemData();
  CString strName = GetSelectedItemDataName();
  // The construction's own item carries no data name.
  return repra::BinderDescription(strName, !pNode || strName.IsEmpty());
}

// Children with another item_type are not counted.
int CLeftViewRepra::GetChildDataCnt() {
  CNodeOb* pNode = GetSelectedItemData();
  return pNode ? pNode->GetChildCntAtt(CString("item_type"), CString("hyoudai")) : 0;
}

int CLeftViewRepra::CanHyodaiAdd() {
  CBaseDoc* pDoc = GetDocument();
  if (!GetSelectedItemData() || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  return repra::FindKind(GetSelectedItemDataName()) ? 1 : 0;
}

// Returns an empty string when there is no frame or no list view for the name; the document is
// then called with that empty default.
CString CLeftViewRepra::DefaultData(const CString& strDataName) {
  CMainFrameBase* pFrame = FrameOf(this);
  CDataListViewBase* pList = pFrame ? pFrame->GetDataListView(strDataName) : nullptr;
  return pList ? pList->GetDefaultDataFromTab() : CString();
}

int CLeftViewRepra::HyodaiAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) {
  CNodeOb* pNode = GetSelectedItemData();
  CRepraDoc* pDoc = GetRepraDoc();
  // Everything is checked before the document is touched. A document of another class makes
  // GetRepraDoc return null and ends the call here as well.
  if (CanHyodaiAdd() != 1 || !pNode || !pDoc || !pPaths || !FrameOf(this)) return 0;
  CString strKind = GetSelectedItemDataName();
  // Read once before adding, so all files of one call get the same defaults.
  CString strDefault = DefaultData(strKind);
  if (strKind == "drawingf")
    pDoc->AddDrawingfFiles(pNode, pPaths, strKind, strDefault, pProgress, lProgressData, nullptr, 1);
  else
    pDoc->AddShiryouFiles(pNode, pPaths, strKind, strDefault, pProgress, lProgressData, nullptr, 1);
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

// The document receives strCreated by reference. The 1 returned means that the document was
// called; the result of that call isn't looked at.
int CLeftViewRepra::AddDataNew(CString strName, CString strTemplate, CString& strCreated) {
  CNodeOb* pNode = GetSelectedItemData();
  CRepraDoc* pDoc = GetRepraDoc();
  if (!pNode || !pDoc || !FrameOf(this)) return 0;
  CString strKind = GetSelectedItemDataName();
  CString strDefault = DefaultData(strKind);
  if (strKind == "drawingf")
    pDoc->AddDrawingfFromTemplate(pNode, strTemplate, strName, strCreated, strKind, strDefault, 1);
  else
    pDoc->AddShiryouFromTemplate(pNode, strTemplate, strName, strCreated, strKind, strDefault, 1);
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}

// Follows AddDataNew without a template. Unlike HyodaiAdd, neither asks CanHyodaiAdd, so the
// read-only check is left to the caller or the document.
int CLeftViewRepra::CreateDataNew(CString strName, CString& strCreated) {
  CNodeOb* pNode = GetSelectedItemData();
  CRepraDoc* pDoc = GetRepraDoc();
  if (!pNode || !pDoc || !FrameOf(this)) return 0;
  CString strKind = GetSelectedItemDataName();
  CString strDefault = DefaultData(strKind);
  if (strKind == "drawingf")
    pDoc->AddDrawingfNewFile(pNode, strName, strCreated, strKind, strDefault, 1);
  else
    pDoc->AddShiryouNewFile(pNode, strName, strCreated, strKind, strDefault, 1);
  UpdateTreeItemText(GetTreeCtrl().GetSelectedItem());
  return 1;
}
