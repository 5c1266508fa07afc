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

IMPLEMENT_DYNAMIC(CD03Frame, CKitFrame)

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
  if (!pList || !CreatePanes(pTree, pContext)) return FALSE;
  CRuntimeClass* pEmpty = RUNTIME_CLASS(CEmptyView);
  for (const KindRow& k : kKinds) {
    if (!m_module.facility && std::string(k.dataName) == "facility") continue;
    CRuntimeClass* pInput = nullptr;
    if (k.input == kLookup && m_views.input) pInput = m_views.input(k.dataName);
    if (k.input == kDrawFile) pInput = RUNTIME_CLASS(CDrawFileView);
    CRuntimeClass* pOrg = k.orgFile == kLookup && m_views.orgFile ? m_views.orgFile() : nullptr;
    AddDataView(k.dataName, pList, pInput ? pInput : pEmpty, pOrg ? pOrg : pEmpty, pContext);
  }
  FinishPanes(g_bUtilityShown != 0);
  return TRUE;
}

void CD03Frame::StoreFrameState() {
  int nShown = UtilityPaneState();
  if (nShown >= 0) g_bUtilityShown = nShown;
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
  bool bFull = strDataName != "spec" && strDataName != "org_folder" && m_nCurDataView > 0;
  ShowViewSet(strDataName, bFull,
              strDataName != "drawings" && strDataName != "drawingf" && strDataName != "othrs_folder",
              m_nCurDataView);
  return bFull ? pList : m_pRightWnd->GetViewPtr(0, m_nCurDataView);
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

bool CD03Frame::FoldersPerKind() { return Option().m_bEnablePath; }
CString& CD03Frame::LastAddFolder() { return Option().m_strAddPath; }

// ---- CSV and options ---------------------------------------------------------------------

CBaseDoc* CD03Frame::CsvDoc() { return DYNAMIC_DOWNCAST(CD03Doc, GetActiveDocument()); }

void CD03Frame::WriteCsv(CBaseDoc* pDoc, COutputCsvDlg& dlg) {
  COutCsvD03 csv(m_module);
  csv.OutPut(static_cast<CD03Doc*>(pDoc), dlg.GetPathName(), dlg.GetDataName(), dlg.GetNodeList());
}

void CD03Frame::RunOptions() {
  if (m_views.options) m_views.options(this, GetD03Doc());
}

// ---- New files ---------------------------------------------------------------------------------

// Every binder of the family takes new files while a list or an
// original-file view of this generation is active on a writable document.
int CD03Frame::CanDataNew() {
  CView* pView = WritableActiveView();
  return pView && (DYNAMIC_DOWNCAST(CDataListViewBase, pView) || DYNAMIC_DOWNCAST(COrgFileView16Base, pView)) ? 1 : 0;
}

int CD03Frame::CanNewFileData() { return CanDataNew(); }
