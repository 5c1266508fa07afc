// The item views' shell: the item sheet at the top of a scroll view, and
// the messages of the data list, the frame and the original-file page.
#include "ItemViews.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <widgets/SheetInPane.h>

#include "BaseDoc.h"
#include "DataListViewBase.h"
#include "DocUtil.h"
#include "MainFrameBase.h"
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
  WM_ITEM_FIRSTPAGE = 1152,              // the frame: bring the first page forward
};

// The part of the request buffer of 1147 and 1148 that the framework frame
// and the module frame share: the name, then the template path in / the
// created path out.
constexpr int kNameBytes = 256;
constexpr int kPathBytes = 256;

}  // namespace

IMPLEMENT_DYNAMIC(CItemInputView, CScrollView)
BEGIN_MESSAGE_MAP(CItemInputView, CScrollView)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CItemInputView::CItemInputView(CItemSheet* pSheet, RecordKind kind) : m_pSheet(pSheet), m_kind(kind) {
  m_clrBrush = ::GetSysColor(COLOR_BTNFACE);
  m_brush.CreateSolidBrush(m_clrBrush);
}

CItemInputView::~CItemInputView() {
  delete m_pSheet;
  m_brush.DeleteObject();
}

CBaseDoc* CItemInputView::GetBaseDoc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CBaseDoc, pDoc) : nullptr;
}

COrgFilePageCommon* CItemInputView::GetOrgFilePage() const {
  if (!m_pOrgFileView) return nullptr;
  COrgFilePageCommon* pPage = m_pOrgFileView->GetFilePage();
  return pPage && pPage->GetSafeHwnd() ? pPage : nullptr;
}

bool CItemInputView::PrepareSheet() {
  if (m_pListView) m_strDataName = m_pListView->GetDataName();
  if (!m_pSheet || m_pSheet->SheetWnd()->GetSafeHwnd()) return false;
  m_pSheet->SetKind(m_strDataName);
  return true;
}

void CItemInputView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  if (!m_pSheet) {
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    return;
  }
  if (MakesSheetWhenNeeded()) {
    // The frame makes a view for every binder kind and shows one of them:
    // the sheet waits until its view is asked to show or size it, and the
    // view stands as it would with the sheet hidden.
    if (m_pSheet->SheetWnd()->GetSafeHwnd()) return;
    m_bSheetDue = true;
    ShowSheet(0);
    return;
  }
  MakeSheet();
}

bool CItemInputView::EnsureSheet() {
  if (m_bSheetDue) {
    m_bSheetDue = false;
    MakeSheet();
    // The read-only switches the document sent meanwhile, in their order.
    std::vector<int> pending;
    pending.swap(m_pendingReadOnly);
    if (m_pSheet->SheetWnd()->GetSafeHwnd())
      for (int bReadOnly : pending) m_pSheet->ReadOnlyCon(bReadOnly);
  }
  return m_pSheet && m_pSheet->SheetWnd()->GetSafeHwnd();
}

CItemSheet* CItemInputView::GetItemSheet() {
  EnsureSheet();
  return m_pSheet;
}

void CItemInputView::MakeSheet() {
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
  m_sizeNeeded = NeededSize();
  SetScrollSizes(MM_TEXT, m_sizeNeeded);
  ShowSheet(0);
}

// The room the sheet needs: its first page where the sheet places it (below
// the tab strip), with the page's left margin again on the right and below.
// The page's own size alone leaves its last rows out of the scroll range.
CSize CItemInputView::NeededSize() const {
  CSize size = m_pSheet->SheetSize();
  CPropertySheet* pSheet = m_pSheet->SheetWnd();
  CPropertyPage* pPage = pSheet->GetPageCount() > 0 ? pSheet->GetPage(0) : nullptr;
  if (!pPage || !pPage->GetSafeHwnd()) return size;
  CRect rc;
  pPage->GetWindowRect(&rc);
  pSheet->ScreenToClient(&rc);
  const int margin = std::max(0, static_cast<int>(rc.left));
  return CSize(std::max(size.cx, rc.left + size.cx + margin), std::max(size.cy, rc.top + size.cy + margin));
}

void CItemInputView::ShowSheet(int bShow) {
  const bool bSheet = bShow ? EnsureSheet() : m_pSheet && m_pSheet->SheetWnd()->GetSafeHwnd();
  // A sheet still to be made is hidden already; the view and the
  // original-file view below it are put as they are with the sheet hidden.
  if (!bSheet && !(m_bSheetDue && !bShow)) return;
  CPropertySheet* pSheet = m_pSheet->SheetWnd();
  EnableWindow(bShow);
  if (bSheet) {
    pSheet->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    pSheet->EnableWindow(bShow);
  }
  SetScrollSizes(MM_TEXT, bShow ? m_sizeNeeded : CSize(0, 0));
  if (bShow) {
    // The sheet fills the pane as far as it is larger than the sheet.
    CRect rc;
    GetClientRect(&rc);
    OnSize(SIZE_RESTORED, rc.Width(), rc.Height());
  }
  if (m_pOrgFileView && m_pOrgFileView->GetSafeHwnd()) m_pOrgFileView->ShowView(bShow);
}

void CItemInputView::ShowNode(CNodeOb* pNode) {
  m_pNode = pNode;
  if (EnsureSheet()) m_pSheet->SetData(pNode);
  if (COrgFilePageCommon* pPage = GetOrgFilePage()) {
    pPage->SetData(pNode);
    pPage->SelectItemIndex(0);
  }
}

void CItemInputView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  (void)pSender;
  (void)pHint;
  bool bSheet = m_pSheet && m_pSheet->SheetWnd()->GetSafeHwnd();
  if (ReloadHint() && lHint == static_cast<LPARAM>(ReloadHint())) {
    if (m_pNode) ShowNode(m_pNode);
  } else if (lHint == HINT_READONLY_ON || lHint == HINT_READONLY_OFF) {
    if (!FollowsReadOnly()) return;
    const int bReadOnly = lHint == HINT_READONLY_ON ? 1 : 0;
    if (bSheet)
      m_pSheet->ReadOnlyCon(bReadOnly);
    else if (m_bSheetDue)
      m_pendingReadOnly.push_back(bReadOnly);
  } else if (lHint == HINT_SAVE_HISTORY) {
    // A sheet never made has had nothing typed into it.
    if (m_pSheet && !m_bSheetDue && (m_pNode || !SavesHistoryOnlyWithNode())) m_pSheet->SaveHistoryCandidate();
  }
}

void CItemInputView::OnDraw(CDC* pDC) {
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

void CItemInputView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  if (!m_pSheet || !m_pSheet->SheetWnd()->GetSafeHwnd()) return;
  CSize size = m_sizeNeeded;
  CPoint pos = GetScrollPosition();
  m_pSheet->SheetWnd()->MoveWindow(-pos.x, -pos.y, size.cx > cx ? size.cx : cx, size.cy > cy ? size.cy : cy, TRUE);
}

LRESULT CItemInputView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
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
  if (message == InputViewSizeMessage()) {
    EnsureSheet();
    return m_sizeNeeded.cy > 0 ? MAKELRESULT(m_sizeNeeded.cx, m_sizeNeeded.cy) : 0;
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
void CItemInputView::GotoElement(CNodeOb** ppChain) {
  CString strPath;
  int nSpare = 0;
  CNodeOb* pRecord = DataPath(ppChain, strPath, nSpare);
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
  if (EnsureSheet()) m_pSheet->SelectEditCtrl(strPath, nSpare);
}

CNodeOb* CItemInputView::DataPath(CNodeOb** ppChain, CString& strPath, int& nSpare) {
  return CreateDataPath(ppChain, strPath, nSpare);
}

void CItemInputView::RefreshListText() {
  if (m_pListView && m_pListView->GetSafeHwnd()) m_pListView->UpdateSelectedItemText();
}

void CItemInputView::AddFiles(WPARAM wParam, LPARAM lParam) {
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

void CItemInputView::DeleteFiles() {
  COrgFilePageCommon* pPage = GetOrgFilePage();
  CBaseDoc* pDoc = GetBaseDoc();
  if (!pPage || !pDoc || !m_pNode || !pPage->UpdateFileDelOrg()) return;
  CNodeList nodes(0);
  pPage->GetSelectedItemNodes(&nodes);
  // From the bottom row up: a refused record keeps its row, the others go.
  for (int i = nodes.GetCount() - 1; i >= 0; --i) {
    CNodeOb* pRecord = nodes.GetObjectA(i);
    if (!pDoc->DelOrgFile(pRecord)) continue;
    ForgetRecordRow(pPage, pRecord);
  }
  RefreshListText();
}

void CItemInputView::NewFile(WPARAM wParam, bool bTemplate) {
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

void CItemInputView::ConfirmOrder() {
  COrgFilePageCommon* pPage = GetOrgFilePage();
  if (!pPage || !GetBaseDoc()) return;
  CNodeList records(0);
  pPage->FilelistSet(&records);
  DocUpdateIndex(&records);
  RefreshListText();
}

void CItemInputView::ForgetRecordRow(COrgFilePageCommon* pPage, CNodeOb* pRecord) { pPage->DelItem(pRecord); }

// ---- The document's operations of the record kinds ------------------------------------

namespace {

// The document's file operations of one record kind, in the numbered
// layouts and in the 2004 layout's.
struct RecordOps {
  void (CBaseDoc::*add)(CNodeOb*, CStringArray*, FILEPROGRESSPROC, long, CNodeList*, int, unsigned int);
  void (CBaseDoc::*add16)(CNodeOb*, CStringArray*, FILEPROGRESSPROC, long, CNodeList*, int);
  void (CBaseDoc::*create)(CNodeOb*, CString, CString&, int, unsigned int);
  void (CBaseDoc::*create16)(CNodeOb*, CString, CString&, int);
  void (CBaseDoc::*temp)(CNodeOb*, CString, CString, CString&, int);
  void (CBaseDoc::*temp16)(CNodeOb*, CString, CString, CString&, int);
  void (CBaseDoc::*index)(CNodeList*);
};

const RecordOps* OpsOf(RecordKind kind) {
  static const RecordOps kMeet = {&CBaseDoc::AddMeetOrgFiles,   &CBaseDoc::AddMeet16OrgFiles,
                                  &CBaseDoc::CreateMeetOrgFile, &CBaseDoc::CreateMeet16OrgFile,
                                  &CBaseDoc::TempMeetOrgFile,   &CBaseDoc::TempMeet16OrgFile,
                                  &CBaseDoc::UpdateIndexMeetOrgFile};
  static const RecordOps kPlan = {&CBaseDoc::AddPlanOrgFiles,   &CBaseDoc::AddPlan16OrgFiles,
                                  &CBaseDoc::CreatePlanOrgFile, &CBaseDoc::CreatePlan16OrgFile,
                                  &CBaseDoc::TempPlanOrgFile,   &CBaseDoc::TempPlan16OrgFile,
                                  &CBaseDoc::UpdateIndexPlanOrgFile};
  static const RecordOps kOthrs = {&CBaseDoc::AddOthrsOrgFiles,   &CBaseDoc::AddOthrs16OrgFiles,
                                   &CBaseDoc::CreateOthrsOrgFile, &CBaseDoc::CreateOthrs16OrgFile,
                                   &CBaseDoc::TempOthrsOrgFile,   &CBaseDoc::TempOthrs16OrgFile,
                                   &CBaseDoc::UpdateIndexOthrsOrgFile};
  switch (kind) {
    case RecordKind::Meet: return &kMeet;
    case RecordKind::Plan: return &kPlan;
    case RecordKind::Othrs: return &kOthrs;
    case RecordKind::None: break;
  }
  return nullptr;
}

}  // namespace

void CItemInputView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew,
                                 int nHint) {
  CBaseDoc* pDoc = GetBaseDoc();
  const RecordOps* pOps = OpsOf(m_kind);
  if (!pDoc || !pOps) return;
  const RecordLayouts l = FileLayouts();
  if (l.sixteen)
    (pDoc->*pOps->add16)(m_pNode, pPaths, pProc, lUser, pNew, nHint);
  else
    (pDoc->*pOps->add)(m_pNode, pPaths, pProc, lUser, pNew, nHint, l.add);
}

void CItemInputView::DocNewFile(const CString& strName, CString& strCreated) {
  CBaseDoc* pDoc = GetBaseDoc();
  const RecordOps* pOps = OpsOf(m_kind);
  if (!pDoc || !pOps) return;
  const RecordLayouts l = FileLayouts();
  if (l.sixteen)
    (pDoc->*pOps->create16)(m_pNode, strName, strCreated, 1);
  else
    (pDoc->*pOps->create)(m_pNode, strName, strCreated, 1, l.create);
}

void CItemInputView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  CBaseDoc* pDoc = GetBaseDoc();
  const RecordOps* pOps = OpsOf(m_kind);
  if (!pDoc || !pOps) return;
  (pDoc->*(FileLayouts().sixteen ? pOps->temp16 : pOps->temp))(m_pNode, strName, strTemplate, strCreated, 1);
}

void CItemInputView::DocUpdateIndex(CNodeList* pRecords) {
  CBaseDoc* pDoc = GetBaseDoc();
  const RecordOps* pOps = OpsOf(m_kind);
  if (pDoc && pOps) (pDoc->*pOps->index)(pRecords);
}

UINT CItemInputView::ReloadHint() const {
  switch (m_kind) {
    case RecordKind::Meet: return HINT_MEET_ORGFILE_RELOAD;
    case RecordKind::Plan: return HINT_PLAN_ORGFILE_RELOAD;
    case RecordKind::Othrs: return HINT_OTHRS_ORGFILE_RELOAD;
    case RecordKind::None: break;
  }
  return 0;
}

// ---- Drawings ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CItemDrawingView, CItemInputView)

void CItemDrawingView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (lHint == HINT_START_PROCESS) {
    StartProcess();
    return;
  }
  CItemInputView::OnUpdate(pSender, lHint, pHint);
}

LRESULT CItemDrawingView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ITEM_FIRSTPAGE) {
    if (EnsureSheet()) m_pSheet->SheetWnd()->SetActivePage(0);
    return 0;
  }
  return CItemInputView::WindowProc(message, wParam, lParam);
}

// The drawing pages bind paths that begin with the item's element
// (図面情報): the element names after the item's binder, joined.
void CItemDrawingView::GotoElement(CNodeOb** ppChain) {
  if (!ppChain[0] || !ppChain[1]) return;
  CString strPath;
  CNodeOb* pLast = nullptr;
  for (int i = 1; ppChain[i]; ++i) {
    if (i > 1) strPath += "\\";
    strPath += ppChain[i]->EleName();
    pLast = ppChain[i];
  }
  CString strNo;
  CNodeOb* pNumbered = NumberedNode(pLast);
  if (!pNumbered || !pNumbered->GetAttValue(CString("no"), &strNo)) strNo.Empty();
  const int nNo = strNo.IsEmpty() ? 0 : atoi(strNo);
  if (EnsureSheet()) m_pSheet->SelectEditCtrl(strPath, nNo);
}
