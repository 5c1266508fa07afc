/*
 * Builds the view panes of a DTD 02 frame and leads selections from the tree, the lists and the
 * check pages to the views of the matching data kind. OnCreateClient registers the views per kind;
 * SwitchView then turns a kind into a view number kept in m_nCurDataView, from which
 * GetCurrentView and the selection handlers find the view to work on. The module settles which
 * kinds, tabs and option rows exist, while m_views supplies the view classes. Add-file folders and
 * the pane state live in the module's CD02Option, which the option dialog edits through pointers.
 */
#include "D02Frame.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "ApiDataSource.h"
#include "ChangeViewWnd.h"
#include "D02Doc.h"
#include "D02ItemViews.h"
#include "D02Option.h"
#include "D02OutCsv.h"
#include "D02TechPages.h"
#include "KitOptionPages.h"
#include "MeetOptionDlg.h"
#include "DataListViewBase.h"
#include "DrawFileNameView.h"
#include "LeftViewBase.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "OutputCsvDlg.h"
#include "UtilityView.h"
#include "ViewData.h"

IMPLEMENT_DYNAMIC(CD02Frame, CKitFrame)

namespace {

// The data kinds after the technical information index, in the order of
// their views.
const char* const kKinds[] = {"drawings", "spec", "meet", "plan", "drawingf", "othrs"};

// The "spec" kind is the one without an input view; OnCreateClient puts an empty view in its
// place.
bool HasInputView(const CString& s) { return s != "spec"; }
bool HasOrgFileView(const CString& s) {
  return s == "meet" || s == "plan" || s == "othrs" || s == d02::kFacilityKind;
}

// The kinds whose views the frame adds: the family's, then those of the
// module's binders the family does not have (the facility documents).
std::vector<const char*> ViewKinds(const d02::D02Module& m) {
  std::vector<const char*> kinds(std::begin(kKinds), std::end(kKinds));
  int n = 0;
  const d02::Kind* own = d02::Kinds(m, &n);
  // Compares the text through CString, since comparing the pointers would miss an equal name
  // stored elsewhere. A kind already in the list is not added twice, and new ones go to the end,
  // leaving the family's order as it is.
  for (int i = 0; i < n; ++i)
    if (std::find_if(kinds.begin(), kinds.end(), [&](const char* k) { return CString(k) == own[i].dataName; }) ==
        kinds.end())
      kinds.push_back(own[i].dataName);
  return kinds;
}

// Kinds whose rows are drawing files: no original-file view beside their
// input view.
bool IsDrawingKind(const CString& s) { return s == "drawings" || s == "drawingf" || s == "othrs_folder"; }

// The folder key of an other-document tab: the module's tabs with folders
// of their own, or the family's; any other tab takes othrs_path.
const char* OthrsTabFolderKey(const d02::D02Module& m, const CString& strTab) {
  static const char* const kFamily[][2] = {{"工事履行報告書", "constreport"}, {"段階確認書", "confirm"}, {nullptr, nullptr}};
  // A module's table replaces the family's and is not merged with it. With the ports and harbours
  // table "検査書" gives "inspect"; with the family table it falls through to "othrs". Both tables
  // must end with a null row, which stops the loop.
  const char* const(*tabs)[2] = m.own && m.own->othrsTabs ? m.own->othrsTabs : kFamily;
  for (int i = 0; tabs[i][0]; ++i)
    if (strTab == tabs[i][0]) return tabs[i][1];
  return "othrs";
}

}  // namespace

CD02Frame::CD02Frame(const d02::D02Module& module, const d02::ViewClasses& views)
    : m_module(module), m_views(views) {}

CD02Frame::~CD02Frame() = default;

CD02Option& CD02Frame::Option() const { return d02::Options(m_module); }

// Null when there is no document or it is of another class, so callers have to allow for that.
CD02Doc* CD02Frame::GetD02Doc() { return DYNAMIC_DOWNCAST(CD02Doc, GetDoc()); }

// ---- Panes -------------------------------------------------------------------------------

BOOL CD02Frame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // The entries of m_views are optional functions. A null one leaves the class null, which is
  // tolerated for the tree here but not for the list, without which the window is not created.
  CRuntimeClass* pTree = m_views.tree ? m_views.tree() : nullptr;
  CRuntimeClass* pList = m_views.list ? m_views.list() : nullptr;
  if (!pList || !CreatePanes(pTree, pContext)) return FALSE;
  CRuntimeClass* pEmpty = RUNTIME_CLASS(CEmptyView);
  // The technical information index: its view alone in the right pane.
  CRuntimeClass* pTech = m_views.techInfo ? m_views.techInfo() : nullptr;
  // A module with a technical index file but no view class of its own gets the standard one; a
  // module with neither gets an empty view.
  if (!pTech && m_module.techIndexFile) pTech = RUNTIME_CLASS(CTechInfoView);
  m_pRightWnd->AddView(0, pTech ? pTech : pEmpty, pContext);
  m_pBottomWnd->AddView(0, pEmpty, pContext);
  m_pBottomWnd->AddView(1, pEmpty, pContext);
  if (auto* pData = dynamic_cast<CViewData*>(m_pRightWnd->GetViewPtr(0, 1))) pData->SetDataName(d02::kTechKind);
  // The number is fixed at 1, matching the GetViewPtr call above, so this view has to be added
  // before those of the other kinds.
  m_mapViewIndex.SetAt(d02::kTechKind, 1);
  CRuntimeClass* pOrgFile = m_views.orgFile ? m_views.orgFile() : nullptr;
  for (const char* pszKind : ViewKinds(m_module)) {
    // ItemViewClass may give null. An empty view then fills the place, so AddDataView is handed a
    // class for each one.
    CRuntimeClass* pInput = HasInputView(pszKind) ? d02::ItemViewClass(m_module, pszKind) : nullptr;
    CRuntimeClass* pOrg = HasOrgFileView(pszKind) ? pOrgFile : nullptr;
    AddDataView(pszKind, pList, pInput ? pInput : pEmpty, pOrg ? pOrg : pEmpty, pContext);
  }
  // The OTHRS folder of the completion drawings: its files in the list, the
  // drawing file view below, no original-file view.
  if (d02::HasOthrsFolder(m_module)) AddDataView("othrs_folder", pList, RUNTIME_CLASS(CDrawFileView), pEmpty, pContext);
  FinishPanes(Option().m_bShowWnd != 0);
  return TRUE;
}

void CD02Frame::StoreFrameState() {
  CD02Option& option = Option();
  if (CUtilityView* pUtility = GetUtilityView()) option.m_strFilePagePath = pUtility->GetFilePagePath();
  // A negative state leaves the stored setting alone; 0 and above are saved as hidden or shown.
  int nShown = UtilityPaneState();
  if (nShown >= 0) option.m_bShowWnd = nShown ? TRUE : FALSE;
}

// Makes the kind current, fills its list from pNode and then shows the set. Returns the view in
// the right pane, or null when the panes do not exist. The number is stored before that test, so
// it changes even then.
CWnd* CD02Frame::SwitchView(CString strDataName, CNodeOb* pNode) {
  m_nCurDataView = GetViewNum(strDataName);
  if (!m_pRightWnd || !m_pBottomWnd) return nullptr;
  auto* pRight = DYNAMIC_DOWNCAST(CView, m_pRightWnd->GetViewPtr(0, m_nCurDataView));
  if (auto* pList = DYNAMIC_DOWNCAST(CDataListViewBase, pRight)) pList->InitViewListData(pNode);
  // False for "spec", the technical index and a kind whose view number is 0. So "meet" passes true
  // for both flags, "drawings" true and then false because its rows are drawing files, and "spec"
  // false and then true.
  bool bFull = strDataName != "spec" && strDataName != d02::kTechKind && m_nCurDataView != 0;
  ShowViewSet(strDataName, bFull, !IsDrawingKind(strDataName), m_nCurDataView);
  return pRight;
}

CView* CD02Frame::GetCurrentView() {
  if (!m_pRightWnd || m_nCurDataView <= 0) return nullptr;
  auto* pView = DYNAMIC_DOWNCAST(CView, m_pRightWnd->GetViewPtr(0, m_nCurDataView));
  if (DYNAMIC_DOWNCAST(CDataListViewBase, pView)) return pView;
  // The technical index view is no CDataListViewBase, so it is recognised by its number. The
  // CEmptyView test keeps the placeholder of a module without an index from being returned.
  if (m_nCurDataView == GetViewNum(d02::kTechKind) && pView && !DYNAMIC_DOWNCAST(CEmptyView, pView)) return pView;
  return nullptr;
}

// ---- Add-file folders and the title-add command ------------------------------------------

CString CD02Frame::GetFileAddDlgOpenPath() {
  CD02Option& option = Option();
  // With folders per kind switched off, all kinds share the one folder that LastAddFolder exposes.
  if (!option.m_bEnablePath) return option.m_strAddPath;
  CLeftViewBase* pTree = GetLeftViewBase();
  CDataListViewBase* pList = GetShowDataListView();
  if (!pTree || !pTree->GetSelectedItemData() || !pList) return CString();
  CString strKind = pTree->GetSelectedItemDataName();
  CString strTab;
  pList->GetSelectTabName(strTab);
  const char* pszKey = nullptr;
  if (strKind == "drawings" || strKind == "spec" || strKind == "plan" || strKind == "drawingf" ||
      strKind == d02::kFacilityKind) {
    pszKey = strKind;
  } else if (strKind == "meet") {
    static const char* const kTabs[][2] = {{"指示", "instruct"}, {"承諾", "assent"}, {"協議", "confer"},
                                           {"提出", "submit"},   {"提示", "bring"},  {"報告", "report"},
                                           {"通知", "notice"}};
    // Stands unless the tab matches a row: "協議" turns it into "confer", while a tab outside the
    // table keeps the general meeting folder.
    pszKey = "meet";
    for (const auto& t : kTabs)
      if (strTab == t[0]) pszKey = t[1];
  } else if (strKind == "othrs") {
    pszKey = OthrsTabFolderKey(m_module, strTab);
  } else if (strKind == "othrs_folder") {
    // The OTHRS folder has no key of its own and shares that of the completion drawings.
    pszKey = "drawingf";
  }
  // FolderOf can return null for a key, and an unhandled kind leaves pszKey null; both give an
  // empty path.
  CString* pFolder = pszKey ? option.FolderOf(pszKey) : nullptr;
  return pFolder ? *pFolder : CString();
}

bool CD02Frame::TitleAddAllowed(CLeftViewBase* pTree) { return pTree->CanHyodaiAdd() == 1; }
bool CD02Frame::FoldersPerKind() { return Option().m_bEnablePath; }
// Handed out by reference, so a folder written through it lands directly in the module's options.
CString& CD02Frame::LastAddFolder() { return Option().m_strAddPath; }

// ---- CSV and options ---------------------------------------------------------------------

CBaseDoc* CD02Frame::CsvDoc() { return GetD02Doc(); }

void CD02Frame::WriteCsv(CBaseDoc* pDoc, COutputCsvDlg& dlg) {
  COutCsvD02 csv(m_module);
  // The cast is unchecked, so pDoc has to be the kind of document that CsvDoc returns.
  csv.OutPut(static_cast<CD02Doc*>(pDoc), dlg.GetPathName(), dlg.GetDataName(), dlg.GetNodeList());
}

void CD02Frame::RunOptions() {
  if (m_views.options)
    m_views.options(this, GetD02Doc());
  else
    d02::RunOptionDialog(this, m_module);
}

// ---- Selections of the check pages ------------------------------------------------------

LRESULT CD02Frame::OnSelectData(WPARAM wParam, LPARAM) {
  auto* pNode = reinterpret_cast<CNodeOb*>(wParam);
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pNode || !pTree) return 0;
  // The parent is selected first and GetCurrentView asked afterwards, so the list that gets the
  // node is the one shown after the tree has moved.
  pTree->SelectItem(pNode->GetParentPtr());
  if (auto* pList = DYNAMIC_DOWNCAST(CDataListViewBase, GetCurrentView())) pList->SelectItem(pNode);
  if (CView* pInput = GetShowInputView()) pInput->SendMessage(WM_INPUT_GOTOITEM);
  return 0;
}

LRESULT CD02Frame::OnSelectNoInp(WPARAM wParam, LPARAM) {
  auto* pData = reinterpret_cast<NOINPCHK_DATA*>(wParam);
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pData || !pTree) return 0;
  // The finding's chain from its binder down, as the views take it.
  CNodeOb* chain[11] = {pData->pDataNode};
  int nCount = 0;
  while (nCount < 9 && pData->pNode[nCount]) ++nCount;
  // pNode runs from the innermost node outwards, so it is reversed: with three nodes, chain[1] is
  // pNode[2] and chain[3] is pNode[0].
  for (int i = 0; i < nCount; ++i) chain[1 + i] = pData->pNode[nCount - 1 - i];
  // The framework selects the folders on the way; the finding's own binder
  // is selected here when it is not the one shown.
  SelectTreeItem(pData);
  CNodeOb* pItem = nullptr;
  // Stops at the first title or file from the top, which is the row the list can select; deeper
  // nodes travel along in the chain.
  for (int i = 1; i <= nCount && !pItem; ++i) {
    CString strType;
    chain[i]->GetAttValue(CString("item_type"), &strType);
    if (strType == "hyoudai" || strType == "file") pItem = chain[i];
  }
  // Without such a row the finding concerns the binder itself, so the binder is what gets
  // selected.
  CNodeOb* pBinder = pItem ? pItem->GetParentPtr() : pData->pDataNode;
  if (pBinder && pTree->GetSelectedItemData() != pBinder) pTree->SelectItem(pBinder);
  // Fetched after the tree selection, which may have changed the current view.
  CView* pView = GetCurrentView();
  if (auto* pList = DYNAMIC_DOWNCAST(CDataListViewBase, pView)) {
    if (pItem) pList->SelectItem(chain, 0);
  } else if (auto* pTech = DYNAMIC_DOWNCAST(CTechInfoView, pView)) {
    pTech->SelectCheckResult(chain);
  }
  return 0;
}

// ---- The options dialog ---------------------------------------------------------------------

namespace d02 {

// The rows hold pointers to the strings inside o, not copies, so edits made through them change
// the options and o has to outlive the list.
std::vector<CFilePlcOp::Place> OptionPlaces(CD02Option& o) {
  // A module with rows of its own.
  if (const char* const(*rows)[2] = o.Module().own ? o.Module().own->placeRows : nullptr) {
    std::vector<CFilePlcOp::Place> places;
    // Ends at the null row. A row whose key has no folder in the options is left out.
    for (int i = 0; rows[i][0]; ++i)
      if (CString* pFolder = o.FolderOf(rows[i][1])) places.push_back({rows[i][0], pFolder});
    return places;
  }
  return {
      {"発注図面", &o.m_strDrawingsPath},
      {"発注図面 - 特記仕様書", &o.m_strSpecPath},
      {"打合せ簿", &o.m_strMeetPath},
      {"打合せ簿 - 指示", &o.m_strInstructPath},
      {"打合せ簿 - 承諾", &o.m_strAssentPath},
      {"打合せ簿 - 協議", &o.m_strConferPath},
      {"打合せ簿 - 提出", &o.m_strSubmitPath},
      {"打合せ簿 - 提示", &o.m_strBringPath},
      {"打合せ簿 - 報告", &o.m_strReportPath},
      {"打合せ簿 - 通知", &o.m_strNoticePath},
      {"施工計画書", &o.m_strPlanPath},
      {"完成図面", &o.m_strDrawingfPath},
      {"その他資料", &o.m_strOthrsPath},
      {"その他資料 - 工事履行報告書", &o.m_strConstReportPath},
      {"その他資料 - 段階確認書", &o.m_strConfirmPath},
  };
}

int RunOptionDialog(CWnd* pParent, const D02Module& module) {
  CD02Option& o = Options(module);
  // Has to come before the dialog runs, because it tells the file-place page which strings and
  // which switch to edit.
  CFilePlcOp::SetPlaces(OptionPlaces(o), &o.m_bEnablePath);
  const kit::OptionPage defaults = {RUNTIME_CLASS(CMeetOp), "既定値の設定", CMeetOp::IDD, kit::kDefaultsInfo};
  // Changes just the order of the last two pages; the ports and harbours module sets this flag and
  // so gets the file places at the end.
  if (module.own && module.own->placesLast)
    return kit::RunOptionDialog(pParent, {kit::FileVerPage(), defaults, kit::SettingPage(), kit::PlacePage()});
  return kit::RunOptionDialog(pParent, {kit::FileVerPage(), defaults, kit::PlacePage(), kit::SettingPage()});
}

}  // namespace d02
