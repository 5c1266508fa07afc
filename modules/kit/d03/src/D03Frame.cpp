#include "D03Frame.h"

#include <string>

#include "ApiDataSource.h"
#include "ChangeViewWnd.h"
#include "D03Doc.h"
#include "D03Option.h"
#include "D03OutCsv.h"
#include "DataListViewBase.h"
#include "DrawFileNameView.h"
#include "LeftViewBase.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "OrgFilePage.h"
#include "OutputCsvDlg.h"
#include "UtilityView.h"

IMPLEMENT_DYNAMIC(CD03Frame, CMainFrameBase)

BEGIN_MESSAGE_MAP(CD03Frame, CMainFrameBase)
  ON_WM_CLOSE()
  ON_COMMAND(32773, OnHyodaiAdd)
  ON_UPDATE_COMMAND_UI(32773, OnUpdateHyodaiAdd)
  ON_COMMAND(32786, OnShowUtility)
  ON_UPDATE_COMMAND_UI(32786, OnUpdateShowUtility)
  ON_COMMAND(32787, OnOutputCsv)
  ON_COMMAND(32788, OnOption)
  ON_MESSAGE(CD03Frame::WM_SELECT_DRAWING, OnSelectData)
  ON_MESSAGE(CD03Frame::WM_SELECT_NOINPUT, OnSelectNoInp)
END_MESSAGE_MAP()

namespace {

// Whether the utility pane was shown when the module's last window closed
// (the module's own copy: every module links the family once).
int g_bUtilityShown = 0;

// The input and original-file panes of each kind: "lookup" asks the
// module, "empty" is the empty view, "drawfile" the OTHRS folder's file view.
enum Pane { kEmpty, kLookup, kDrawFile };
struct KindRow {
  const char* dataName;
  Pane input;
  Pane orgFile;
};
const KindRow kKinds[] = {
    {"drawings", kLookup, kEmpty},   {"spec", kEmpty, kEmpty},         {"meet", kLookup, kLookup},
    {"plan", kLookup, kLookup},      {"drawingf", kLookup, kEmpty},    {"facility", kLookup, kLookup},
    {"sub_folder", kLookup, kLookup}, {"othrs_folder", kDrawFile, kEmpty}, {"org_folder", kEmpty, kEmpty},
};

CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

CString JpName(CNodeOb* pSub) {
  CString s;
  if (pSub) pSub->GetChildText(CString("その他サブフォルダ日本語名"), &s);
  return s;
}

// The remembered folder of a meeting record's tab.
CString* MeetFolder(CD03Option& o, const CString& strTab) {
  struct Row {
    const char* tab;
    CString CD03Option::*path;
  };
  static const Row kTabs[] = {
      {"指示", &CD03Option::m_strInstructPath}, {"承諾", &CD03Option::m_strAssentPath},
      {"協議", &CD03Option::m_strConferPath},   {"提出", &CD03Option::m_strSubmitPath},
      {"提示", &CD03Option::m_strBringPath},    {"報告", &CD03Option::m_strReportPath},
      {"通知", &CD03Option::m_strNoticePath},
  };
  for (const Row& r : kTabs)
    if (strTab == r.tab) return &(o.*r.path);
  return &o.m_strMeetPath;
}

// The remembered folder of an other-documents sub-folder by its name.
CString* SubFolderFolder(CD03Option& o, CNodeOb* pSub) {
  CString strName = JpName(pSub);
  if (strName == "工事履行報告書") return &o.m_strConstReportPath;
  if (strName == "段階確認書") return &o.m_strConfirmPath;
  return &o.m_strOthrsPath;
}

}  // namespace

namespace d03 {
int FrameKinds(const D03Module& module, const char** pNames, int nMax) {
  int n = 0;
  for (const KindRow& k : kKinds) {
    if (!module.facility && std::string(k.dataName) == "facility") continue;
    if (pNames && n < nMax) pNames[n] = k.dataName;
    ++n;
  }
  return n;
}
}  // namespace d03

CD03Frame::CD03Frame(const d03::D03Module& module, const d03::ViewClasses& views)
    : m_module(module), m_views(views) {}

CD03Frame::~CD03Frame() = default;

CD03Option& CD03Frame::Option() const { return d03::Options(m_module); }

int CD03Frame::UtilityPaneShown() { return g_bUtilityShown; }
void CD03Frame::SetUtilityPaneShown(int bShown) { g_bUtilityShown = bShown ? 1 : 0; }

CD03Doc* CD03Frame::GetD03Doc() { return DYNAMIC_DOWNCAST(CD03Doc, GetDoc()); }

// ---- Panes -------------------------------------------------------------------------------

BOOL CD03Frame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  CRuntimeClass* pTree = m_views.tree ? m_views.tree() : nullptr;
  CRuntimeClass* pList = m_views.list ? m_views.list() : nullptr;
  if (!pTree || !pList || !CreateSplitterWnd(pTree, pContext)) return FALSE;
  CRuntimeClass* pEmpty = RUNTIME_CLASS(CEmptyView);
  m_pRightWnd->AddView(0, pEmpty, pContext);
  m_pBottomWnd->AddView(0, pEmpty, pContext);
  m_pBottomWnd->AddView(1, pEmpty, pContext);
  for (const KindRow& k : kKinds) {
    if (!m_module.facility && std::string(k.dataName) == "facility") continue;
    CRuntimeClass* pInput = nullptr;
    if (k.input == kLookup && m_views.input) pInput = m_views.input(k.dataName);
    if (k.input == kDrawFile) pInput = RUNTIME_CLASS(CDrawFileView);
    CRuntimeClass* pOrg = k.orgFile == kLookup && m_views.orgFile ? m_views.orgFile() : nullptr;
    AddDataView(k.dataName, pList, pInput ? pInput : pEmpty, pOrg ? pOrg : pEmpty, pContext);
  }
  m_pBaseWnd->SetInitialStatus();
  m_pMainWnd->ToggleSide(1);
  m_pBottomWnd->ToggleSide(1);
  if (!g_bUtilityShown) m_pBaseWnd->ToggleSide(1);
  return TRUE;
}

void CD03Frame::OnClose() {
  if (m_pBaseWnd && m_pBaseWnd->GetSafeHwnd()) g_bUtilityShown = m_pBaseWnd->IsSideHidden(1) ? 0 : 1;
  CMainFrameBase::OnClose();
}

// The selected kind's list with its input view above and, for the title
// kinds, the original-file view below; 特記仕様書 and the original folders
// have no input view; その他資料 itself has no view set (its titles live
// in its sub-folders) and shows the empty view.
CWnd* CD03Frame::SwitchView(CString strDataName, CNodeOb* pNode) {
  m_nCurDataView = GetViewNum(strDataName);
  if (!m_pRightWnd || !m_pBottomWnd) return nullptr;
  CDataListViewBase* pList = m_nCurDataView > 0 ? GetDataListViewFromNum(m_nCurDataView) : nullptr;
  if (pList) pList->InitViewListData(pNode);
  if (strDataName != "spec" && strDataName != "org_folder" && m_nCurDataView > 0) {
    if (m_pRightWnd->IsSideHidden(1)) m_pRightWnd->ToggleSide(1);
    m_pRightWnd->SwitchToView(0, m_nCurDataView);
    m_pBottomWnd->SwitchToView(0, m_nCurDataView);
    if (strDataName != "drawings" && strDataName != "drawingf" && strDataName != "othrs_folder") {
      if (m_pBottomWnd->IsSideHidden(1)) m_pBottomWnd->ToggleSide(1);
      m_pBottomWnd->SwitchToView(1, m_nCurDataView);
    } else if (!m_pBottomWnd->IsSideHidden(1)) {
      m_pBottomWnd->ToggleSide(1);
    }
    SetViewHeight(strDataName);
    return pList;
  }
  if (!m_pRightWnd->IsSideHidden(1)) m_pRightWnd->ToggleSide(1);
  m_pRightWnd->SwitchToView(0, m_nCurDataView);
  return m_pRightWnd->GetViewPtr(0, m_nCurDataView);
}

// ---- Add-file folders and the title-add command ------------------------------------------

CString CD03Frame::GetFileAddDlgOpenPath() {
  CD03Option& o = Option();
  if (!o.m_bEnablePath) return o.m_strAddPath;
  CLeftViewBase* pTree = GetLeftViewBase();
  CNodeOb* pNode = pTree ? pTree->GetSelectedItemData() : nullptr;
  if (!pNode) return CString();
  CString strEle = pNode->EleName();
  CString* pFolder = nullptr;
  if (strEle == "発注図面") {
    pFolder = &o.m_strDrawingsPath;
  } else if (strEle == "特記仕様書") {
    pFolder = &o.m_strSpecPath;
  } else if (strEle == "打合せ簿") {
    CString strTab;
    if (CDataListViewBase* pList = GetShowDataListView()) pList->GetSelectTabName(strTab);
    pFolder = MeetFolder(o, strTab);
  } else if (strEle == "施工計画書") {
    pFolder = &o.m_strPlanPath;
  } else if (strEle == "完成図面" || strEle == "OTHRS") {
    pFolder = &o.m_strDrawingfPath;
  } else if (strEle == "サブフォルダ情報") {
    pFolder = SubFolderFolder(o, pNode);
  } else if (strEle == "設備図書" && m_module.facility) {
    pFolder = &o.m_strFacilityPath;
  } else if (strEle == "ORG") {
    // An original folder opens where its holder opens: a facility item's
    // in the facility folder, a sub-folder's in the other sub-folders'
    // folder whatever its kind.
    for (CNodeOb* p = pNode->GetParentPtr(); p && !pFolder; p = p->GetParentPtr()) {
      CString strUp = p->EleName();
      if (strUp == "設備図書" && m_module.facility)
        pFolder = &o.m_strFacilityPath;
      else if (strUp == "サブフォルダ情報")
        pFolder = &o.m_strOthrsPath;
    }
  }
  return pFolder ? *pFolder : CString();
}

void CD03Frame::OnHyodaiAdd() {
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pTree || !pTree->CanHyodaiAdd()) return;
  CString strFolder = GetFileAddDlgOpenPath();
  CStringArray paths;
  if (GetAddPathNameAry("標題の追加", strFolder, &paths) < 1) return;
  if (!Option().m_bEnablePath) Option().m_strAddPath = strFolder;
  StartProgressDlg("標題追加中・・・");
  pTree->HyodaiAdd(&paths, &CMainFrameBase::ProgressFunction, reinterpret_cast<long>(this));
  EndProgressDlg();
}

void CD03Frame::OnUpdateHyodaiAdd(CCmdUI* pCmdUI) {
  CLeftViewBase* pTree = GetLeftViewBase();
  pCmdUI->Enable(pTree && pTree->CanHyodaiAdd());
}

// ---- Utility pane, CSV and options ---------------------------------------------------------

void CD03Frame::OnShowUtility() {
  if (m_pBaseWnd && m_pBaseWnd->GetSafeHwnd()) m_pBaseWnd->ToggleSide(1);
}

void CD03Frame::OnUpdateShowUtility(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_pBaseWnd && m_pBaseWnd->GetSafeHwnd() && !m_pBaseWnd->IsSideHidden(1));
}

void CD03Frame::OnOutputCsv() {
  CD03Doc* pDoc = DYNAMIC_DOWNCAST(CD03Doc, GetActiveDocument());
  if (!pDoc) return;
  COutputCsvDlg dlg(pDoc, this);
  if (dlg.DoModal() != IDOK) return;
  COutCsvD03 csv(m_module);
  csv.OutPut(pDoc, dlg.GetPathName(), dlg.GetDataName(), dlg.GetNodeList());
}

void CD03Frame::OnOption() {
  if (m_views.options) m_views.options(this, GetD03Doc());
}

// ---- Selections of the check pages ------------------------------------------------------

LRESULT CD03Frame::OnSelectData(WPARAM wParam, LPARAM) {
  auto* pNode = reinterpret_cast<CNodeOb*>(wParam);
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pNode || !pTree) return 0;
  pTree->SelectItem(pNode->GetParentPtr());
  if (CDataListViewBase* pList = GetShowDataListView()) pList->SelectItem(pNode);
  if (CView* pInput = GetShowInputView()) pInput->SendMessage(WM_INPUT_GOTOITEM);
  return 0;
}

LRESULT CD03Frame::OnSelectNoInp(WPARAM wParam, LPARAM) {
  auto* pData = reinterpret_cast<NOINPCHK_DATA*>(wParam);
  if (!pData) return 0;
  SelectTreeItem(pData);
  // The row: the record (title or file) among the finding's nodes; its own
  // binder or folder is selected when it is not the one shown.
  CNodeOb* pRow = nullptr;
  for (CNodeOb* pNode : pData->pNode) {
    if (!pNode) break;
    CString strType = Att(pNode, "item_type");
    if (strType == "hyoudai" || strType == "file") {
      pRow = pNode;
      break;
    }
  }
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pRow || !pTree) return 0;
  if (pTree->GetSelectedItemData() != pRow->GetParentPtr()) pTree->SelectItem(pRow->GetParentPtr());
  if (CDataListViewBase* pList = GetShowDataListView()) pList->SelectItem(pRow);
  return 0;
}

// ---- New files ---------------------------------------------------------------------------------

// Every binder of the family takes new files while a list or an
// original-file view of this generation is active on a writable document.
int CD03Frame::CanDataNew() {
  CView* pView = GetActiveView();
  CBaseDoc* pDoc = GetDoc();
  if (!pView || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  return DYNAMIC_DOWNCAST(CDataListViewBase, pView) || DYNAMIC_DOWNCAST(COrgFileView16Base, pView) ? 1 : 0;
}

int CD03Frame::CanNewFileData() { return CanDataNew(); }

void CD03Frame::GetCurDsn(char* pszDsn) {
  if (pszDsn) ::GetCurDSN(pszDsn, 256);
}

long CD03Frame::GetServerName(CString& strName) { return ::GetServerName(strName); }
