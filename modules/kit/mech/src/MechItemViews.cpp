// The input views: the item sheet at the top of a scroll view, and the
// messages of the data list, the frame and the original-file page.
#include "MechItemViews.h"

#include <cstdlib>
#include <cstring>
#include <widgets/SheetInPane.h>

#include "BaseDoc.h"
#include "DataListViewBase.h"
#include "DocUtil.h"
#include "MainFrameBase.h"
#include "MechDoc.h"
#include "MechModule.h"
#include "MechOrgFilePages.h"
#include "NodeOb.h"
#include "OrgFilePage.h"

namespace {

// Messages of the list view and the module frame the views answer besides
// the framework frame's.
enum : UINT {
  WM_ITEM_SHOWINPUT = WM_DLV_SHOWINPUT,  // 1124
  WM_ITEM_LOADITEM = WM_DLV_LOADITEM,    // 1126
  WM_ITEM_FORGET = WM_DLV_FORGETITEM,    // 1127
  WM_ITEM_GOTO = WM_DLV_GOTOITEM,        // 1141
  WM_ITEM_FIRSTPAGE = 1152,
};

// The part of the request buffer of 1147 and 1148 that the framework frame
// and the module frame share: the name, then the template path in / the
// created path out.
constexpr int kNameBytes = 256;
constexpr int kPathBytes = 256;

}  // namespace

// ---- Shared part ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMechInputView, CScrollView)
BEGIN_MESSAGE_MAP(CMechInputView, CScrollView)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CMechInputView::CMechInputView(CMechItemSheet* pSheet) : m_pSheet(pSheet) {
  m_clrBrush = ::GetSysColor(COLOR_BTNFACE);
  m_brush.CreateSolidBrush(m_clrBrush);
}

CMechInputView::~CMechInputView() {
  delete m_pSheet;
  m_brush.DeleteObject();
}

CBaseDoc* CMechInputView::GetBaseDoc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CBaseDoc, pDoc) : nullptr;
}

COrgFilePageCommon* CMechInputView::GetOrgFilePage() const {
  if (!m_pOrgFileView) return nullptr;
  COrgFilePageCommon* pPage = m_pOrgFileView->GetFilePage();
  return pPage && pPage->GetSafeHwnd() ? pPage : nullptr;
}

bool CMechInputView::PrepareSheet() {
  if (m_pListView) m_strDataName = m_pListView->GetDataName();
  if (!m_pSheet || m_pSheet->SheetWnd()->GetSafeHwnd()) return false;
  m_pSheet->SetKind(m_strDataName);
  return true;
}

void CMechInputView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  if (!m_pSheet) {
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    return;
  }
  if (!PrepareSheet()) return;
  CPropertySheet* pSheet = m_pSheet->SheetWnd();
  pSheet->m_psh.dwFlags |= PSH_NOAPPLYNOW;
  pSheet->m_psh.dwFlags &= ~PSH_HASHELP;
  if (!pSheet->Create(this, WS_CHILD | WS_VISIBLE, 0)) return;
  // The sheet lives inside the pane: it has no buttons of its own, and
  // Enter or Esc in a field must not end it.
  HideSheetButtons(*pSheet);
  pSheet->ModifyStyle(0, WS_TABSTOP);
  pSheet->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  pSheet->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  pSheet->BringWindowToTop();
  // Every page once, so that all controls exist and are initialised.
  int nActive = pSheet->GetActiveIndex();
  for (int i = 0; i < pSheet->GetPageCount(); ++i) pSheet->SetActivePage(i);
  if (nActive >= 0) pSheet->SetActivePage(nActive);
  SetScrollSizes(MM_TEXT, m_pSheet->SheetSize());
  ShowSheet(0);
}

void CMechInputView::ShowSheet(int bShow) {
  if (!m_pSheet || !m_pSheet->SheetWnd()->GetSafeHwnd()) return;
  CPropertySheet* pSheet = m_pSheet->SheetWnd();
  EnableWindow(bShow);
  pSheet->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  pSheet->EnableWindow(bShow);
  SetScrollSizes(MM_TEXT, bShow ? m_pSheet->SheetSize() : CSize(0, 0));
  if (bShow) {
    // The sheet fills the pane as far as it is larger than the sheet.
    CRect rc;
    GetClientRect(&rc);
    OnSize(SIZE_RESTORED, rc.Width(), rc.Height());
  }
  if (m_pOrgFileView && m_pOrgFileView->GetSafeHwnd()) m_pOrgFileView->ShowView(bShow);
}

void CMechInputView::ShowNode(CNodeOb* pNode) {
  m_pNode = pNode;
  if (m_pSheet && m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SetData(pNode);
  if (COrgFilePageCommon* pPage = GetOrgFilePage()) {
    pPage->SetData(pNode);
    pPage->SelectItemIndex(0);
  }
}

void CMechInputView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  (void)pSender;
  (void)pHint;
  bool bSheet = m_pSheet && m_pSheet->SheetWnd()->GetSafeHwnd();
  if (ReloadHint() && lHint == static_cast<LPARAM>(ReloadHint())) {
    if (m_pNode) ShowNode(m_pNode);
  } else if (lHint == HINT_READONLY_ON || lHint == HINT_READONLY_OFF) {
    if (bSheet && FollowsReadOnly()) m_pSheet->ReadOnlyCon(lHint == HINT_READONLY_ON ? 1 : 0);
  } else if (lHint == HINT_SAVE_HISTORY) {
    if (m_pNode && m_pSheet) m_pSheet->SaveHistoryCandidate();
  }
}

void CMechInputView::OnDraw(CDC* pDC) {
  COLORREF clr = ::GetSysColor(COLOR_BTNFACE);
  if (clr != m_clrBrush) {
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(clr);
    m_clrBrush = clr;
  }
  CRect rc;
  GetClientRect(&rc);
  pDC->FillRect(&rc, &m_brush);
}

void CMechInputView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  if (!m_pSheet || !m_pSheet->SheetWnd()->GetSafeHwnd()) return;
  CSize size = m_pSheet->SheetSize();
  CPoint pos = GetScrollPosition();
  m_pSheet->SheetWnd()->MoveWindow(-pos.x, -pos.y, size.cx > cx ? size.cx : cx, size.cy > cy ? size.cy : cy, TRUE);
}

LRESULT CMechInputView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ITEM_SHOWINPUT:
      ShowSheet(lParam != 0);
      return 0;
    case WM_ITEM_LOADITEM:
      if (wParam) ShowNode(reinterpret_cast<CNodeOb*>(wParam));
      return 0;
    case WM_ITEM_FORGET:
      m_pNode = nullptr;  // the pages keep what they show
      return 0;
    case WM_FRAME_SETLISTVIEW:
      if (wParam) m_pListView = DYNAMIC_DOWNCAST(CDataListViewBase, reinterpret_cast<CWnd*>(wParam));
      return 0;
    case WM_ITEM_GOTO:
      if (wParam) GotoElement(reinterpret_cast<CNodeOb**>(wParam));
      return 0;
    default:
      break;
  }
  if (HasOrgFiles()) {
    switch (message) {
      case WM_FRAME_SETORGFILEVIEW:
        if (wParam) m_pOrgFileView = DYNAMIC_DOWNCAST(COrgFileViewCommon, reinterpret_cast<CWnd*>(wParam));
        return 0;
      case WM_FRAME_ADDFILES:
        AddFiles(wParam, lParam);
        return 0;
      case WM_FRAME_DELORGFILE:
        DeleteFiles();
        return 0;
      case WM_FRAME_NEWFROMTEMPLATE:
        NewFile(wParam, true);
        return 0;
      case WM_FRAME_NEWEMPTYFILE:
        NewFile(wParam, false);
        return 0;
      case WM_FRAME_FILELISTSET:
        ConfirmOrder();
        return 0;
      case WM_FRAME_CANFILELISTSET:
        if (COrgFilePageCommon* pPage = GetOrgFilePage())
          if (wParam) *reinterpret_cast<int*>(wParam) = pPage->UpdateFilelistSet();
        return 0;
      default:
        break;
    }
  }
  return CScrollView::WindowProc(message, wParam, lParam);
}

// The control of the target element: the path from the item down, and the
// number of a reserve field directly below the item; a target inside an
// original-file record is selected on the original-file page.
void CMechInputView::GotoElement(CNodeOb** ppChain) {
  CString strPath;
  int nSpare = 0;
  CNodeOb* pRecord = CreateDataPath(ppChain, strPath, nSpare);
  // The reserve fields of these layouts lie under その他, one level deeper
  // than the path builder looks: the target's own number tells them apart.
  if (nSpare == 0) {
    CNodeOb* pLast = nullptr;
    for (int i = 0; ppChain[i]; ++i) pLast = ppChain[i];
    CString strNo;
    if (pLast && pLast->EleName() == "予備" && pLast->GetAttValue(CString("no"), &strNo) && !strNo.IsEmpty())
      nSpare = atoi(strNo);
  }
  COrgFilePageCommon* pPage = GetOrgFilePage();
  if (pRecord && pPage) {
    pPage->SelectEditCtrl(strPath, pRecord);
    return;
  }
  if (m_pSheet && m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SelectEditCtrl(strPath, nSpare);
}

void CMechInputView::RefreshListText() {
  if (m_pListView && m_pListView->GetSafeHwnd()) m_pListView->UpdateSelectedItemText();
}

void CMechInputView::AddFiles(WPARAM wParam, LPARAM lParam) {
  auto* pRequest = reinterpret_cast<FRAME_ADDFILES_DATA*>(wParam);
  if (!pRequest || !pRequest->ppPaths) return;
  auto* pPaths = static_cast<CStringArray*>(*pRequest->ppPaths);
  // The sender takes the list of the new records in place of its paths.
  auto* pNew = new CNodeList(0);
  *pRequest->ppPaths = pNew;
  COrgFilePageCommon* pPage = GetOrgFilePage();
  if (!pPaths || !pPage || !GetBaseDoc() || !m_pNode || !pPage->UpdateFileAddOrg()) return;
  DocAddFiles(pPaths, pRequest->pfnProgress, reinterpret_cast<long>(pRequest->pFrame), pNew, static_cast<int>(lParam));
  RefreshListText();
}

void CMechInputView::DeleteFiles() {
  COrgFilePageCommon* pPage = GetOrgFilePage();
  CBaseDoc* pDoc = GetBaseDoc();
  if (!pPage || !pDoc || !m_pNode || !pPage->UpdateFileDelOrg()) return;
  CNodeList nodes(0);
  pPage->GetSelectedItemNodes(&nodes);
  // From the bottom row up: a refused record keeps its row, the others go.
  for (int i = nodes.GetCount() - 1; i >= 0; --i) {
    CNodeOb* pRecord = nodes.GetObjectA(i);
    if (!pDoc->DelOrgFile(pRecord)) continue;
    // The family's page also lets go of the fields bound to the record.
    if (auto* pMechPage = DYNAMIC_DOWNCAST(CMechOrgFilePage, pPage))
      pMechPage->DelItem(pRecord);
    else
      pPage->DelItem(pRecord);
  }
  RefreshListText();
}

void CMechInputView::NewFile(WPARAM wParam, bool bTemplate) {
  char* pBuffer = reinterpret_cast<char*>(wParam);
  if (!GetBaseDoc() || !pBuffer) return;
  // A name that fills its whole field has lost its end on the way.
  if (strnlen(pBuffer, kNameBytes) == static_cast<size_t>(kNameBytes)) {
    AfxMessageBox("ファイル名が長すぎるため、ファイルを作成できません。", MB_OK | MB_ICONEXCLAMATION);
    pBuffer[kNameBytes] = '\0';
    return;
  }
  CString strName(pBuffer);
  CString strTemplate;
  if (bTemplate) strTemplate = CString(pBuffer + kNameBytes, static_cast<int>(strnlen(pBuffer + kNameBytes, kPathBytes)));
  CString strCreated;
  if (!strName.IsEmpty() && m_pNode) {
    if (bTemplate)
      DocTempFile(strName, strTemplate, strCreated);
    else
      DocNewFile(strName, strCreated);
  }
  // The frame opens the created file; a path the buffer cannot hold whole
  // is not handed back cut short.
  if (strCreated.GetLength() >= kPathBytes) {
    AfxMessageBox("作成したファイルのパスが長すぎるため、ファイルを開けません。\n" + strCreated, MB_OK | MB_ICONEXCLAMATION);
    strCreated.Empty();
  }
  std::memcpy(pBuffer + kNameBytes, static_cast<LPCTSTR>(strCreated), strCreated.GetLength() + 1);
}

void CMechInputView::ConfirmOrder() {
  COrgFilePageCommon* pPage = GetOrgFilePage();
  if (!pPage || !GetBaseDoc()) return;
  CNodeList records(0);
  pPage->FilelistSet(&records);
  DocUpdateIndex(&records);
  RefreshListText();
}

// ---- Drawings ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDrawingView, CMechInputView)

CDrawingView::CDrawingView() : CMechInputView(new CDrawingSheet) {}

bool CDrawingView::PrepareSheet() {
  if (m_pSheet->SheetWnd()->GetSafeHwnd()) return false;
  if (m_pListView) m_strDataName = m_pListView->GetDataName();
  // Before the window exists: the sheet picks the definitions of its kind.
  m_pSheet->SetKind(m_strDataName);
  return true;
}

void CDrawingView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (lHint == HINT_START_PROCESS) {
    StartProcess();
    return;
  }
  CMechInputView::OnUpdate(pSender, lHint, pHint);
}

LRESULT CDrawingView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ITEM_FIRSTPAGE) {
    if (m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SheetWnd()->SetActivePage(0);
    return 0;
  }
  return CMechInputView::WindowProc(message, wParam, lParam);
}

// The drawing pages bind paths that begin with the item's element
// (図面情報); repeated elements are told apart by their "no".
void CDrawingView::GotoElement(CNodeOb** ppChain) {
  if (!ppChain[0] || !ppChain[1]) return;
  CString strPath;
  CNodeOb* pLast = nullptr;
  for (int i = 1; ppChain[i]; ++i) {
    if (i > 1) strPath += "\\";
    strPath += ppChain[i]->EleName();
    pLast = ppChain[i];
  }
  CString strNo;
  pLast->GetAttValue(CString("no"), &strNo);
  int nNo = strNo.IsEmpty() ? 0 : atoi(strNo);
  if (m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SelectEditCtrl(strPath, nNo);
}

// ---- Meeting records, plans, other documents ---------------------------------------------
// The records' children are named as in the newer layouts (kind 2).

IMPLEMENT_DYNCREATE(CMeetView, CMechInputView)
CMeetView::CMeetView() : CMechInputView(new CMeetSheet) {}
void CMeetView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddMeetOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, 2);
}
void CMeetView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreateMeetOrgFile(m_pNode, strName, strCreated, 1, 2);
}
void CMeetView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempMeetOrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CMeetView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexMeetOrgFile(pRecords); }

IMPLEMENT_DYNCREATE(CPlanView, CMechInputView)
CPlanView::CPlanView() : CMechInputView(new CPlanSheet) {}
void CPlanView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddPlanOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, 2);
}
void CPlanView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreatePlanOrgFile(m_pNode, strName, strCreated, 1, 2);
}
void CPlanView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempPlanOrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CPlanView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexPlanOrgFile(pRecords); }

IMPLEMENT_DYNCREATE(COthrsView, CMechInputView)
COthrsView::COthrsView() : CMechInputView(new COthrsSheet) {}
void COthrsView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddOthrsOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, 2);
}
void COthrsView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreateOthrsOrgFile(m_pNode, strName, strCreated, 1, 2);
}
void COthrsView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempOthrsOrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void COthrsView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexOthrsOrgFile(pRecords); }

// ---- Design and completion documents -----------------------------------------------------

IMPLEMENT_DYNCREATE(CMechDesignView, CMechInputView)

CMechDesignView::CMechDesignView() : CMechInputView(mech::NewDesignSheet()) {}

int CMechDesignView::DeviceFlag() const { return mech::HasDeviceCode(m_strDataName) ? 1 : 0; }

CMechDoc* CMechDesignView::MechDoc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CMechDoc, pDoc) : nullptr;
}

// The kind is taken before the sheet window is made: the pages name their
// controls after it.
bool CMechDesignView::PrepareSheet() { return CMechInputView::PrepareSheet(); }

void CMechDesignView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (lHint == HINT_DESIGN_ORGFILE_RELOAD) {
    if (m_pNode && reinterpret_cast<CNodeOb*>(pHint) == m_pNode) ShowNode(m_pNode);
    return;
  }
  CMechInputView::OnUpdate(pSender, lHint, pHint);
}

void CMechDesignView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew,
                                  int nHint) {
  if (CMechDoc* pDoc = MechDoc()) pDoc->AddOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, DeviceFlag());
}
void CMechDesignView::DocNewFile(const CString& strName, CString& strCreated) {
  if (CMechDoc* pDoc = MechDoc()) pDoc->CreateOrgFile(m_pNode, strName, strCreated, 1, DeviceFlag());
}
void CMechDesignView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  if (CMechDoc* pDoc = MechDoc()) pDoc->TempOrgFile(m_pNode, strName, strTemplate, strCreated, 1, DeviceFlag());
}
void CMechDesignView::DocUpdateIndex(CNodeList* pRecords) {
  if (CMechDoc* pDoc = MechDoc()) pDoc->UpdateIndexOrgFile(pRecords);
}

// ---- Which view serves which kind ----------------------------------------------------------

namespace mech {

ItemViewClasses ItemViews(const CString& strDataName) {
  CRuntimeClass* pOrg = OrgFileViewClass(strDataName);
  if (strDataName == "drawings" || strDataName == "d_drawf") return {RUNTIME_CLASS(CDrawingView), false, nullptr};
  if (strDataName == "meet") return {RUNTIME_CLASS(CMeetView), true, pOrg};
  if (strDataName == "plan") return {RUNTIME_CLASS(CPlanView), true, pOrg};
  if (strDataName == "othrs") return {RUNTIME_CLASS(COthrsView), true, pOrg};
  for (const char* k : {"b_spc", "d_spc", "b_check", "d_check", "b_device", "d_device", "b_exam", "d_exam",
                        "b_manual", "d_manual", "b_inst", "d_ldr"})
    if (strDataName == k) return {RUNTIME_CLASS(CMechDesignView), true, pOrg};
  return {nullptr, false, nullptr};
}

}  // namespace mech
