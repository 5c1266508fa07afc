// The input views: the item sheet at the top of a scroll view, and the
// messages of the data list, the frame and the original-file page.
#include "D03ItemViews.h"

#include <cstdlib>
#include <cstring>

#include "BaseDoc.h"
#include "D03Doc.h"
#include "D03FacilityPages.h"
#include "D03Module.h"
#include "DataListViewBase.h"
#include "DocUtil.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "OrgFilePage.h"

namespace {

// The frame's message that brings the drawing sheet's first page forward.
constexpr UINT WM_ITEM_FIRSTPAGE = 1152;

// The request buffer of 1147 and 1148: the name, then the template path in
// and the created path out.
constexpr int kNameBytes = 256;
constexpr int kPathBytes = 256;

int NumberOf(CNodeOb* pNode) {
  CString strNo;
  if (!pNode || !pNode->GetAttValue(CString("no"), &strNo) || strNo.IsEmpty()) return 0;
  return atoi(strNo);
}

}  // namespace

// ---- Shared part ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CD03InputView, CScrollView)
BEGIN_MESSAGE_MAP(CD03InputView, CScrollView)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CD03InputView::CD03InputView(CD03ItemSheet* pSheet) : m_pSheet(pSheet) {
  m_clrBrush = ::GetSysColor(COLOR_BTNFACE);
  m_brush.CreateSolidBrush(m_clrBrush);
}

CD03InputView::~CD03InputView() {
  delete m_pSheet;
  m_brush.DeleteObject();
}

CBaseDoc* CD03InputView::GetBaseDoc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CBaseDoc, pDoc) : nullptr;
}

CD03Doc* CD03InputView::GetD03Doc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CD03Doc, pDoc) : nullptr;
}

COrgFilePageCommon* CD03InputView::GetOrgFilePage() const {
  if (!m_pOrgFileView) return nullptr;
  COrgFilePageCommon* pPage = m_pOrgFileView->GetFilePage();
  return pPage && pPage->GetSafeHwnd() ? pPage : nullptr;
}

void CD03InputView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  if (!m_pSheet) {
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    return;
  }
  CPropertySheet* pSheet = m_pSheet->SheetWnd();
  if (pSheet->GetSafeHwnd()) return;
  if (m_pListView) m_strDataName = m_pListView->GetDataName();
  // Before the window exists: a drawing sheet picks the definitions of its kind.
  m_pSheet->SetKind(m_strDataName);
  pSheet->m_psh.dwFlags |= PSH_NOAPPLYNOW;
  pSheet->m_psh.dwFlags &= ~PSH_HASHELP;
  if (!pSheet->Create(this, WS_CHILD | WS_VISIBLE, 0)) return;
  // The sheet lives inside the pane: it has no buttons of its own, and
  // Enter or Esc in a field must not end it.
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL), UINT(ID_APPLY_NOW), UINT(IDHELP)})
    if (CWnd* pButton = pSheet->GetDlgItem(id)) {
      pButton->ShowWindow(SW_HIDE);
      pButton->EnableWindow(FALSE);
    }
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

void CD03InputView::ShowSheet(int bShow) {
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

void CD03InputView::ShowNode(CNodeOb* pNode) {
  m_pNode = pNode;
  if (!pNode) return;
  if (m_pSheet && m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SetData(pNode);
  if (COrgFilePageCommon* pPage = GetOrgFilePage()) {
    pPage->SetData(pNode);
    pPage->SelectItemIndex(0);
  }
}

void CD03InputView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  (void)pSender;
  (void)pHint;
  bool bSheet = m_pSheet && m_pSheet->SheetWnd()->GetSafeHwnd();
  if (ReloadHint() && lHint == static_cast<LPARAM>(ReloadHint())) {
    if (m_pNode) ShowNode(m_pNode);
  } else if (lHint == HINT_READONLY_ON || lHint == HINT_READONLY_OFF) {
    if (bSheet) m_pSheet->ReadOnlyCon(lHint == HINT_READONLY_ON ? 1 : 0);
  } else if (lHint == 1326) {  // the document saved and is closing
    if (m_pNode && m_pSheet) m_pSheet->SaveHistoryCandidate();
  }
}

void CD03InputView::OnDraw(CDC* pDC) {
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

void CD03InputView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  if (!m_pSheet || !m_pSheet->SheetWnd()->GetSafeHwnd()) return;
  CSize size = m_pSheet->SheetSize();
  CPoint pos = GetScrollPosition();
  m_pSheet->SheetWnd()->MoveWindow(-pos.x, -pos.y, size.cx > cx ? size.cx : cx, size.cy > cy ? size.cy : cy, TRUE);
}

LRESULT CD03InputView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DLV_SHOWINPUT:
      ShowSheet(lParam != 0);
      return 0;
    case WM_DLV_LOADITEM:
      if (wParam) ShowNode(reinterpret_cast<CNodeOb*>(wParam));
      return 0;
    case WM_DLV_FORGETITEM:
      m_pNode = nullptr;  // the pages keep what they show
      return 0;
    case WM_FRAME_SETLISTVIEW:
      if (wParam) m_pListView = DYNAMIC_DOWNCAST(CDataListViewBase, reinterpret_cast<CWnd*>(wParam));
      return 0;
    case WM_DLV_GOTOITEM:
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

CNodeOb* CD03InputView::DataPath(CNodeOb** ppChain, CString& strPath, int& nNo) {
  return CreateDataPath(ppChain, strPath, nNo);
}

// A target inside an original-file record is selected on the original-file
// page; any other on the sheet.
void CD03InputView::GotoElement(CNodeOb** ppChain) {
  CString strPath;
  int nNo = 0;
  CNodeOb* pRecord = DataPath(ppChain, strPath, nNo);
  // The reserve fields lie under その他, one level deeper than the path
  // builder looks: the target's own number tells them apart.
  if (nNo == 0) {
    CNodeOb* pLast = nullptr;
    for (int i = 0; ppChain[i]; ++i) pLast = ppChain[i];
    if (pLast && pLast->EleName() == "予備") nNo = NumberOf(pLast);
  }
  COrgFilePageCommon* pPage = GetOrgFilePage();
  if (pRecord && pPage) {
    pPage->SelectEditCtrl(strPath, pRecord);
    return;
  }
  if (m_pSheet && m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SelectEditCtrl(strPath, nNo);
}

void CD03InputView::RefreshListText() {
  if (m_pListView && m_pListView->GetSafeHwnd()) m_pListView->UpdateSelectedItemText();
}

void CD03InputView::AddFiles(WPARAM wParam, LPARAM lParam) {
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

void CD03InputView::DeleteFiles() {
  COrgFilePageCommon* pPage = GetOrgFilePage();
  CBaseDoc* pDoc = GetBaseDoc();
  if (!pPage || !pDoc || !m_pNode || !pPage->UpdateFileDelOrg()) return;
  CNodeList nodes(0);
  pPage->GetSelectedItemNodes(&nodes);
  // From the bottom row up: a refused record keeps its row, the others go.
  for (int i = nodes.GetCount() - 1; i >= 0; --i) {
    CNodeOb* pRecord = nodes.GetObjectA(i);
    if (pDoc->DelOrgFile(pRecord)) pPage->DelItem(pRecord);
  }
  RefreshListText();
}

void CD03InputView::NewFile(WPARAM wParam, bool bTemplate) {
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

void CD03InputView::ConfirmOrder() {
  COrgFilePageCommon* pPage = GetOrgFilePage();
  if (!pPage || !GetBaseDoc()) return;
  CNodeList records(0);
  pPage->FilelistSet(&records);
  DocUpdateIndex(&records);
  RefreshListText();
}

// ---- Drawings ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CD03DrawingView, CD03InputView)

CD03DrawingView::CD03DrawingView() : CD03InputView(new CD03DrawingSheet) {}

LRESULT CD03DrawingView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ITEM_FIRSTPAGE) {
    if (m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SheetWnd()->SetActivePage(0);
    return 0;
  }
  return CD03InputView::WindowProc(message, wParam, lParam);
}

// The drawing pages bind paths that begin with the item's element
// (図面情報); repeated elements are told apart by their "no". The
// electrical modules number the abbreviation and the summary of a new
// layer by the layer entry above them; the civil modules by the element
// itself.
void CD03DrawingView::GotoElement(CNodeOb** ppChain) {
  if (!ppChain[0] || !ppChain[1]) return;
  CString strPath;
  CNodeOb* pLast = nullptr;
  for (int i = 1; ppChain[i]; ++i) {
    if (i > 1) strPath += "\\";
    strPath += ppChain[i]->EleName();
    pLast = ppChain[i];
  }
  CNodeOb* pNumbered = pLast;
  CD03Doc* pDoc = GetD03Doc();
  if (pDoc && pDoc->Module().facility &&
      (pLast->EleName() == "新規レイヤ-略語" || pLast->EleName() == "新規レイヤ-概要"))
    pNumbered = pLast->GetParentPtr();
  if (m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SelectEditCtrl(strPath, NumberOf(pNumbered));
}

// ---- Meeting records, plans, other documents ---------------------------------------------

IMPLEMENT_DYNCREATE(CD03MeetView, CD03InputView)
CD03MeetView::CD03MeetView() : CD03InputView(new CD03MeetSheet) {}
void CD03MeetView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddMeet16OrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint);
}
void CD03MeetView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreateMeet16OrgFile(m_pNode, strName, strCreated, 1);
}
void CD03MeetView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempMeet16OrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CD03MeetView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexMeetOrgFile(pRecords); }

IMPLEMENT_DYNCREATE(CD03PlanView, CD03InputView)
CD03PlanView::CD03PlanView() : CD03InputView(new CD03PlanSheet) {}
void CD03PlanView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddPlan16OrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint);
}
void CD03PlanView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreatePlan16OrgFile(m_pNode, strName, strCreated, 1);
}
void CD03PlanView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempPlan16OrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CD03PlanView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexPlanOrgFile(pRecords); }

IMPLEMENT_DYNCREATE(CD03OthrsView, CD03InputView)
CD03OthrsView::CD03OthrsView() : CD03InputView(new CD03OthrsSheet) {}
// The titles sit one level deeper, under their sub-folder.
CNodeOb* CD03OthrsView::DataPath(CNodeOb** ppChain, CString& strPath, int& nNo) {
  return CreateDataPathOthrs16(ppChain, strPath, nNo);
}
void CD03OthrsView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew,
                                int nHint) {
  GetBaseDoc()->AddOthrs16OrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint);
}
void CD03OthrsView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreateOthrs16OrgFile(m_pNode, strName, strCreated, 1);
}
void CD03OthrsView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempOthrs16OrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CD03OthrsView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexOthrsOrgFile(pRecords); }

// ---- Which view serves which kind ----------------------------------------------------------

namespace d03 {

ItemViewClasses ItemViews(const CString& strDataName) {
  if (strDataName == "drawings" || strDataName == "drawingf") return {RUNTIME_CLASS(CD03DrawingView), false};
  if (strDataName == "meet") return {RUNTIME_CLASS(CD03MeetView), true};
  if (strDataName == "plan") return {RUNTIME_CLASS(CD03PlanView), true};
  if (strDataName == "sub_folder") return {RUNTIME_CLASS(CD03OthrsView), true};
  if (strDataName == "facility") return {RUNTIME_CLASS(CFacilityView), true};
  return {nullptr, false};
}

}  // namespace d03
