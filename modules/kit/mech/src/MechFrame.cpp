/*
 * Builds the frame window of a mechanical-works module and carries out its commands; the module
 * and its view classes are handed in, and the frame asks them for what differs. On creation a
 * table of data kinds gives each kind its list, input and original-file panes, and SwitchView
 * later shows the set for a kind. A new file runs from AddNewFile through AddFileNew to RunApli,
 * with the d_ldr binder taking its own way at the first and last step. Whether the utility pane is
 * shown is kept in a variable that one window leaves for the next.
 */
#include "MechFrame.h"

#include <afxmenuchar.h>
#include <sys/stat.h>

#include <cstring>

#include "ApiDataSource.h"
#include "AssetLedger.h"
#include "ChangeViewWnd.h"
#include "DataListViewBase.h"
#include "DrawFileNameView.h"
#include "LeftViewBase.h"
#include "MechDoc.h"
#include "MechItemViews.h"
#include "MechOption.h"
#include "MechOrgFilePages.h"
#include "MechOutCsv.h"
#include "MechTreeView.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "OutputCsvDlg.h"
#include "UtilityView.h"
#include "win/pathmap.h"

IMPLEMENT_DYNAMIC(CMechFrame, CKitFrame)

BEGIN_MESSAGE_MAP(CMechFrame, CKitFrame)
  ON_WM_CREATE()
  ON_WM_MENUCHAR()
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
    {"drawings", kLookup, kEmpty}, {"spec", kEmpty, kEmpty},    {"meet", kLookup, kLookup},
    {"plan", kLookup, kLookup},    {"b_spc", kLookup, kLookup}, {"d_spc", kLookup, kLookup},
    {"b_check", kLookup, kLookup}, {"d_check", kLookup, kLookup}, {"b_device", kLookup, kLookup},
    {"d_device", kLookup, kLookup}, {"b_exam", kLookup, kLookup}, {"d_exam", kLookup, kLookup},
    {"b_manual", kLookup, kLookup}, {"d_manual", kLookup, kLookup}, {"b_inst", kLookup, kLookup},
    {"d_ldr", kLookup, kLookup},   {"d_drawf", kLookup, kEmpty}, {"othrs", kLookup, kLookup},
    {"othrs_folder", kDrawFile, kEmpty},
};
// Must name the same kinds as kKinds in the same order. The assertion below compares only the
// counts, so a renamed or moved kind has to be changed in both by hand.
const char* const kKindNames[] = {"drawings", "spec",     "meet",     "plan",   "b_spc",    "d_spc",    "b_check",
                                  "d_check",  "b_device", "d_device", "b_exam", "d_exam",   "b_manual", "d_manual",
                                  "b_inst",   "d_ldr",    "d_drawf",  "othrs",  "othrs_folder"};
static_assert(sizeof kKindNames / sizeof kKindNames[0] == sizeof kKinds / sizeof kKinds[0], "one name per kind");

// Null for a null view and for a view that is not a list, so it also serves as the test for
// whether the list is the active view.
CDataListViewBase* AsList(CView* pView) { return DYNAMIC_DOWNCAST(CDataListViewBase, pView); }

bool ExistsFile(const CString& strPath) {
  struct stat st = {};
  // The path is a Windows one and is mapped for stat; a path that maps to nothing counts as no
  // file. stat follows links, so a link to a regular file counts as a file, while a folder does
  // not.
  std::string path = win::ToLinuxPath(strPath);
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

namespace mech {
const char* const* FrameKinds(int* pCount) {
  if (pCount) *pCount = static_cast<int>(sizeof kKindNames / sizeof kKindNames[0]);
  return kKindNames;
}
}  // namespace mech

CMechFrame::CMechFrame(const mech::MechModule& module, const mech::ViewClasses& views)
    : m_module(module), m_views(views) {}

CMechFrame::~CMechFrame() = default;

CMechOption& CMechFrame::Option() const { return mech::Options(m_module); }

int CMechFrame::UtilityPaneShown() { return g_bUtilityShown; }
void CMechFrame::SetUtilityPaneShown(int bShown) { g_bUtilityShown = bShown ? 1 : 0; }

CMechDoc* CMechFrame::GetMechDoc() { return DYNAMIC_DOWNCAST(CMechDoc, GetDoc()); }

// ---- Panes -------------------------------------------------------------------------------

BOOL CMechFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  CRuntimeClass* pTree = m_views.tree ? m_views.tree() : nullptr;
  CRuntimeClass* pList = m_views.list ? m_views.list() : nullptr;
  // A list class is required, and its absence stops the creation of the window; a missing tree
  // class is left to CreatePanes.
  if (!pList || !CreatePanes(pTree, pContext)) return FALSE;
  CRuntimeClass* pEmpty = RUNTIME_CLASS(CEmptyView);
  // A lookup that is missing or finds no class ends in the empty view, so both panes of a kind get
  // a class. For drawings the input class comes from m_views.input and the original-file class is
  // CEmptyView; for othrs_folder the input class is CDrawFileView without a lookup.
  auto paneClass = [&](Pane pane, CRuntimeClass* (*lookup)(const char*), const char* pszKind) {
    CRuntimeClass* p = nullptr;
    if (pane == kLookup && lookup) p = lookup(pszKind);
    if (pane == kDrawFile) p = RUNTIME_CLASS(CDrawFileView);
    return p ? p : pEmpty;
  };
  for (const KindRow& k : kKinds) {
    AddDataView(k.dataName, pList, paneClass(k.input, m_views.input, k.dataName),
                paneClass(k.orgFile, m_views.orgFile, k.dataName), pContext);
    // The original-file pane learns its binder before its page is made: the
    // page's code fields and their definitions are the binder's own (D台帳
    // has 施設コード only).
    if (auto* pOrg = DYNAMIC_DOWNCAST(CMechOrgFileView, GetOrgFileView(k.dataName))) pOrg->SetDataName(k.dataName);
  }
  FinishPanes(g_bUtilityShown != 0);
  return TRUE;
}

int CMechFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  return CKitFrame::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

LRESULT CMechFrame::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }

void CMechFrame::StoreFrameState() {
  // A negative state is not stored, and the earlier value stays for the next window's
  // OnCreateClient.
  int nShown = UtilityPaneState();
  if (nShown >= 0) g_bUtilityShown = nShown;
}

CWnd* CMechFrame::SwitchView(CString strDataName, CNodeOb* pNode) {
  m_nCurDataView = GetViewNum(strDataName);
  if (!m_pRightWnd || !m_pBottomWnd) return nullptr;
  CDataListViewBase* pList = m_nCurDataView > 0 ? GetDataListViewFromNum(m_nCurDataView) : nullptr;
  if (pList) pList->InitViewListData(pNode);
  // spec, org_folder and a kind without a positive view number do not get the full set, and the
  // returned view then comes from m_pRightWnd instead of being the list.
  bool bFull = strDataName != "spec" && strDataName != "org_folder" && m_nCurDataView > 0;
  ShowViewSet(strDataName, bFull,
              strDataName != "drawings" && strDataName != "d_drawf" && strDataName != "othrs_folder",
              m_nCurDataView);
  return bFull ? pList : m_pRightWnd->GetViewPtr(0, m_nCurDataView);
}

// ---- Add-file folders and the title-add command ------------------------------------------

CString CMechFrame::GetFileAddDlgOpenPath() {
  CMechOption& option = Option();
  // With one folder for all kinds the answer is the shared path. Otherwise it depends on the
  // selected tree item and the list's selected tab, and is empty when nothing is selected or
  // FolderOf gives no folder.
  if (!option.m_bEnablePath) return option.m_strAddPath;
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pTree || !pTree->GetSelectedItemData()) return CString();
  CString strTab;
  if (CDataListViewBase* pList = GetShowDataListView()) pList->GetSelectTabName(strTab);
  CString* pFolder = option.FolderOf(pTree->GetSelectedItemDataName(), strTab);
  return pFolder ? *pFolder : CString();
}

bool CMechFrame::FoldersPerKind() { return Option().m_bEnablePath; }
CString& CMechFrame::LastAddFolder() { return Option().m_strAddPath; }

// ---- CSV and options ---------------------------------------------------------------------

CBaseDoc* CMechFrame::CsvDoc() { return DYNAMIC_DOWNCAST(CMechDoc, GetActiveDocument()); }

void CMechFrame::WriteCsv(CBaseDoc* pDoc, COutputCsvDlg& dlg) {
  COutCsvMech csv;
  csv.OutPut(static_cast<CMechDoc*>(pDoc), dlg.GetPathName(), dlg.GetDataName(), dlg.GetNodeList());
}

void CMechFrame::RunOptions() {
  if (m_views.options) m_views.options(this, GetMechDoc());
}

// ---- New files ---------------------------------------------------------------------------------

int CMechFrame::CanDataNew() {
  CView* pView = WritableActiveView();
  if (!pView) return 0;
  CString strName = GetLeftViewBase() ? GetLeftViewBase()->GetSelectedItemDataName() : CString();
  // This test and CanNewFileData differ only in d_ldr, which is refused here and allowed there.
  if (strName == "d_ldr" || strName == "othrs_folder") return 0;
  return AsList(pView) || dynamic_cast<COrgFileViewLink*>(pView) ? 1 : 0;
}

int CMechFrame::CanNewFileData() {
  CView* pView = WritableActiveView();
  if (!pView) return 0;
  CString strName = GetLeftViewBase() ? GetLeftViewBase()->GetSelectedItemDataName() : CString();
  if (strName == "othrs_folder") return 0;
  return AsList(pView) || dynamic_cast<COrgFileViewLink*>(pView) ? 1 : 0;
}

// Gives 1 or 2 for the two ledger kinds, which AddNewFile turns into 施設台帳.XML and 機器台帳.XML; for 0
// it makes no file. In the dialog IDOK gives kind 1 and IDCANCEL gives kind 2, and other results
// give 0.
int CMechFrame::ChooseLedgerKind() {
  auto* pInput = DYNAMIC_DOWNCAST(CMechDesignView, GetShowInputView());
  if (!pInput) return 0;
  // The shown title's first original file tells the kind, unless the list
  // has the focus; a ledger library that cannot answer leaves it to the user.
  CNodeOb* pTitle = pInput->GetCurrentNode();
  CNodeOb* pRecord = pTitle ? pTitle->GetChild("オリジナルファイル情報") : nullptr;
  CBaseDoc* pDoc = GetDoc();
  if (pRecord && pDoc && !AsList(GetActiveView())) {
    CString strFile;
    pRecord->GetChildText(CString("file_path"), &strFile);
    CString strPath;
    strPath.Format("%s\\%s", static_cast<LPCTSTR>(pDoc->GetDataPath()), static_cast<LPCTSTR>(strFile));
    int nKind = mech::LedgerKind(m_module, strPath);
    if (nKind >= 0) return nKind;
  }
  CLdrSelectDlg dlg(this);
  switch (dlg.DoModal()) {
    case IDOK:
      return 1;
    case IDCANCEL:
      return 2;
    default:
      return 0;
  }
}

void CMechFrame::AddNewFile() {
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pTree || pTree->GetSelectedItemDataName() != "d_ldr") {
    CKitFrame::AddNewFile();
    return;
  }
  int nKind = ChooseLedgerKind();
  const char* pszName = nKind == 1 ? "施設台帳.XML" : nKind == 2 ? "機器台帳.XML" : nullptr;
  if (!pszName) return;
  CWinApp* pApp = AfxGetApp();
  // An unset profile value counts as 1, so a new ledger is opened after it is made unless the
  // setting says 0.
  AddFileNew(pszName, pApp ? pApp->GetProfileInt("Setting", "NewFileDataDlg_RunApli", 1) : 1);
}

void CMechFrame::AddFileNew(CString strFileName, int nRun) {
  if (strFileName.IsEmpty()) return;
  CString strCreated;
  // With the list active the tree makes the file; otherwise the shown input view does, through a
  // message whose request carries the name there and the path back.
  if (AsList(GetActiveView())) {
    if (CLeftViewBase* pTree = GetLeftViewBase()) pTree->CreateDataNew(strFileName, strCreated);
  } else if (CView* pInput = GetShowInputView()) {
    mech::NewFileRequest request = {};
    // A name as long as the field is refused too, because one byte must remain for the closing
    // zero. The copy below does not bring that zero; it comes from the zero-filled request.
    if (strFileName.GetLength() >= static_cast<int>(sizeof request.szFileName)) {
      CString strMsg;
      strMsg.Format("ファイル名が長すぎるため、ファイルを作成できません。\n%s", static_cast<LPCTSTR>(strFileName));
      MessageBox(strMsg, nullptr, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    std::memcpy(request.szFileName, static_cast<LPCTSTR>(strFileName), strFileName.GetLength());
    auto* pTree = dynamic_cast<CMechTreeView*>(GetLeftViewBase());
    request.nDeviceCode = pTree ? pTree->IsDeviceCodeBinder() : 0;
    // SendMessage returns only after the view has handled the message, so the request may live on
    // the stack and szPathName can be read at once.
    pInput->SendMessage(WM_FRAME_NEWEMPTYFILE, reinterpret_cast<WPARAM>(&request));
    // A path that fills its field has lost its end: it names no file made.
    if (std::memchr(request.szPathName, '\0', sizeof request.szPathName)) strCreated = request.szPathName;
  }
  // No file at the path: nothing was made (a cancel), nothing to open.
  if (!strCreated.IsEmpty() && nRun && ExistsFile(strCreated)) RunApli(strCreated);
}

// ---- Opening files ---------------------------------------------------------------------------

void CMechFrame::RunApli(CString strPath) {
  if (strPath.IsEmpty()) return;
  CLeftViewBase* pTree = GetLeftViewBase();
  // The ledger editor takes over only for an existing file in the d_ldr binder whose kind is 1 or
  // 2, with a CMechDoc open. LedgerKind is asked only after the file is known to exist.
  if (pTree && pTree->GetSelectedItemDataName() == "d_ldr" && ExistsFile(strPath)) {
    int nKind = mech::LedgerKind(m_module, strPath);
    auto* pDoc = dynamic_cast<CMechDoc*>(GetDoc());
    if ((nKind == 1 || nKind == 2) && pDoc) {
      pDoc->EditLedger(strPath, nKind);
      return;
    }
  }
  // Every other file (and a ledger the ledger library cannot tell) opens
  // with its program, as the framework opens files.
  CKitFrame::RunApli(strPath);
}
