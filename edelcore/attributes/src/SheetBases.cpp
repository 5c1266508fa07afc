#include "SheetBases.h"

#include <afxcmn.h>

#include "BaseDoc.h"
#include "MainFrameBase.h"

namespace {
// The document of a sheet's parent window when that is a view.
CBaseDoc* ViewDoc(const CWnd* pSheet) {
  CWnd* pParent = pSheet->GetParent();
  CView* pView = pParent ? DYNAMIC_DOWNCAST(CView, pParent) : nullptr;
  CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
  return pDoc ? DYNAMIC_DOWNCAST(CBaseDoc, pDoc) : nullptr;
}

CBaseDoc* FrameDoc() {
  CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame();
  return pFrame ? pFrame->GetDoc() : nullptr;
}

// The data kind's nodes of the four set-up trees (all null without a document).
void PickNodes(CBaseDoc* pDoc, const CString& strKind, CNodeOb*& pCtrl, CNodeOb*& pExplain, CNodeOb*& pHistory,
               CNodeOb*& pCandidate) {
  pCtrl = pDoc ? pDoc->GetCtrlData(strKind) : nullptr;
  pExplain = pDoc ? pDoc->GetExplainData(strKind) : nullptr;
  pHistory = pDoc ? pDoc->GetHistoryData(strKind) : nullptr;
  pCandidate = pDoc ? pDoc->GetCandidateData(strKind) : nullptr;
}

void FitTabs(CPropertySheet* pSheet) {
  if (CTabCtrl* pTab = pSheet->GetTabControl()) pTab->SetItemSize(CSize(100, 22));
}

// The tab strip takes the sheet's whole client area and the active page is
// activated again so that it fits the new tab area.
void SizeSheet(CPropertySheet* pSheet, int cx, int cy) {
  CTabCtrl* pTab = pSheet->GetTabControl();
  if (!pTab || !::IsWindow(pTab->GetSafeHwnd())) return;
  pTab->MoveWindow(0, 0, cx, cy, TRUE);
  if (CPropertyPage* pPage = pSheet->GetActivePage()) pSheet->SetActivePage(pPage);
}
}  // namespace

// ---- Drawings ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDrawingSheetBase, CPropertySheet)
BEGIN_MESSAGE_MAP(CDrawingSheetBase, CPropertySheet)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDrawingSheetBase::CDrawingSheetBase(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}
CDrawingSheetBase::CDrawingSheetBase(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}
CDrawingSheetBase::CDrawingSheetBase(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("図面情報", pParentWnd, iSelectPage) {}
CDrawingSheetBase::~CDrawingSheetBase() = default;

CBaseDoc* CDrawingSheetBase::GetBaseDoc() const { return ViewDoc(this); }

BOOL CDrawingSheetBase::OnInitDialog() {
  PickNodes(GetBaseDoc(), m_strDataName, m_pCtrlData, m_pExplainData, m_pHistoryData, m_pCandidateData);
  BOOL bResult = CPropertySheet::OnInitDialog();
  FitTabs(this);
  return bResult;
}

// The pages are made before the sheet's initialisation; they find the
// nodes picked as soon as the sheet's window exists.
int CDrawingSheetBase::OnCreate(LPCREATESTRUCT lpcs) {
  if (CPropertySheet::OnCreate(lpcs) == -1) return -1;
  PickNodes(GetBaseDoc(), m_strDataName, m_pCtrlData, m_pExplainData, m_pHistoryData, m_pCandidateData);
  return 0;
}

void CDrawingSheetBase::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  SizeSheet(this, cx, cy);
}

// ---- Meeting records -------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMeetSheetBase, CPropertySheet)
BEGIN_MESSAGE_MAP(CMeetSheetBase, CPropertySheet)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CMeetSheetBase::CMeetSheetBase(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}
CMeetSheetBase::CMeetSheetBase(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}
CMeetSheetBase::CMeetSheetBase(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("打合せ簿", pParentWnd, iSelectPage) {}
CMeetSheetBase::~CMeetSheetBase() = default;

BOOL CMeetSheetBase::OnInitDialog() {
  PickNodes(FrameDoc(), "meet", m_pCtrlData, m_pExplainData, m_pHistoryData, m_pCandidateData);
  BOOL bResult = CPropertySheet::OnInitDialog();
  FitTabs(this);
  return bResult;
}

// The pages are made before the sheet's initialisation; they find the
// nodes picked as soon as the sheet's window exists.
int CMeetSheetBase::OnCreate(LPCREATESTRUCT lpcs) {
  if (CPropertySheet::OnCreate(lpcs) == -1) return -1;
  PickNodes(FrameDoc(), "meet", m_pCtrlData, m_pExplainData, m_pHistoryData, m_pCandidateData);
  return 0;
}

void CMeetSheetBase::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  SizeSheet(this, cx, cy);
}

// ---- Other documents -------------------------------------------------------------

IMPLEMENT_DYNAMIC(COthrsSheetBase, CPropertySheet)
BEGIN_MESSAGE_MAP(COthrsSheetBase, CPropertySheet)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

COthrsSheetBase::COthrsSheetBase(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}
COthrsSheetBase::COthrsSheetBase(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}
COthrsSheetBase::COthrsSheetBase(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("その他資料", pParentWnd, iSelectPage) {}
COthrsSheetBase::~COthrsSheetBase() = default;

CBaseDoc* COthrsSheetBase::GetBaseDoc() const { return ViewDoc(this); }

BOOL COthrsSheetBase::OnInitDialog() {
  PickNodes(FrameDoc(), "othrs", m_pCtrlData, m_pExplainData, m_pHistoryData, m_pCandidateData);
  BOOL bResult = CPropertySheet::OnInitDialog();
  FitTabs(this);
  return bResult;
}

// The pages are made before the sheet's initialisation; they find the
// nodes picked as soon as the sheet's window exists.
int COthrsSheetBase::OnCreate(LPCREATESTRUCT lpcs) {
  if (CPropertySheet::OnCreate(lpcs) == -1) return -1;
  PickNodes(FrameDoc(), "othrs", m_pCtrlData, m_pExplainData, m_pHistoryData, m_pCandidateData);
  return 0;
}

void COthrsSheetBase::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  SizeSheet(this, cx, cy);
}

// ---- Construction plans ------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPlanSheetBase, CPropertySheet)
BEGIN_MESSAGE_MAP(CPlanSheetBase, CPropertySheet)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CPlanSheetBase::CPlanSheetBase(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}
CPlanSheetBase::CPlanSheetBase(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}
CPlanSheetBase::CPlanSheetBase(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("施工計画書", pParentWnd, iSelectPage) {}
CPlanSheetBase::~CPlanSheetBase() = default;

CBaseDoc* CPlanSheetBase::GetBaseDoc() const { return ViewDoc(this); }

BOOL CPlanSheetBase::OnInitDialog() {
  PickNodes(FrameDoc(), "plan", m_pCtrlData, m_pExplainData, m_pHistoryData, m_pCandidateData);
  BOOL bResult = CPropertySheet::OnInitDialog();
  FitTabs(this);
  return bResult;
}

// The pages are made before the sheet's initialisation; they find the
// nodes picked as soon as the sheet's window exists.
int CPlanSheetBase::OnCreate(LPCREATESTRUCT lpcs) {
  if (CPropertySheet::OnCreate(lpcs) == -1) return -1;
  PickNodes(FrameDoc(), "plan", m_pCtrlData, m_pExplainData, m_pHistoryData, m_pCandidateData);
  return 0;
}

void CPlanSheetBase::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  SizeSheet(this, cx, cy);
}
