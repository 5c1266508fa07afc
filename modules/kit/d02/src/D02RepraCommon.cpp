// The input view of the document binders and its sheet.
#include <afxcmn.h>

#include "D02RepraDoc.h"
#include "D02RepraViews.h"
#include "NodeOb.h"

namespace repra {

// Returns null for a null name, an unknown kind and the drawing kind, so a caller has to handle
// null before creating a view.
CRuntimeClass* CommonViewClass(const char* pszDataName) {
  const RepraKind* pKind = pszDataName ? FindKind(CString(pszDataName)) : nullptr;
  return pKind && !pKind->drawing ? RUNTIME_CLASS(CCommonView) : nullptr;
}

}  // namespace repra

// ---- The sheet -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCommonSheet, CPropertySheet)
BEGIN_MESSAGE_MAP(CCommonSheet, CPropertySheet)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CCommonSheet::CCommonSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("営繕工事", pParentWnd, iSelectPage) {
  // The pages are members of the sheet, so AddPage only stores pointers to them and nothing here
  // is allocated.
  AddPage(&m_page1);
  AddPage(&m_page2);
  AddPage(&m_page3);
}

CCommonSheet::~CCommonSheet() {
  // The window goes first, while the pages it shows still exist. The pages are then taken out from
  // the last to the first, so the remaining indexes do not shift and the base destructor finds no
  // pointer to a destroyed member.
  if (GetSafeHwnd()) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

BOOL CCommonSheet::OnInitDialog() {
  BOOL b = CPropertySheet::OnInitDialog();
  if (CTabCtrl* pTab = GetTabControl()) pTab->SetItemSize(CSize(100, 22));
  CSize size = FirstPageSize(this);
  m_nWidth = size.cx;
  m_nHeight = size.cy;
  return b;
}

// The tab strip takes the whole sheet; the active page is activated again
// to fit the new tab area.
void CCommonSheet::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  CTabCtrl* pTab = GetTabControl();
  // WM_SIZE can arrive while the sheet is still being created, before there is a tab control.
  if (!pTab || !::IsWindow(pTab->GetSafeHwnd())) return;
  pTab->MoveWindow(0, 0, cx, cy, TRUE);
  if (CPropertyPage* pPage = GetActivePage()) SetActivePage(pPage);
}

// The result is 0 in both cases and says nothing about success. A null node leaves the pages on
// their earlier data.
int CCommonSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  m_page3.SetData(pData);
  return 0;
}

// The second page is asked only when the first does not find the path; the third is not asked.
void CCommonSheet::SelectEditCtrl(CString strDataPath, int) {
  if (m_page1.SelectEditCtrl(strDataPath)) return;
  m_page2.SelectEditCtrl(strDataPath);
}

// Only the first two pages take part; the third is left out here as in SelectEditCtrl.
int CCommonSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  m_page2.SaveHistoryCandidate();
  return 1;
}

void CCommonSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
  m_page3.ReadOnlyCon(bReadOnly);
}

// ---- The view ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CCommonView, CItemInputView)

CCommonView::CCommonView() : CItemInputView(new CCommonSheet) {}

// Null while no document is attached or when it is of another class; the Doc methods below then do
// nothing.
CRepraDoc* CCommonView::GetRepraDoc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CRepraDoc, pDoc) : nullptr;
}

void CCommonView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  if (CRepraDoc* pDoc = GetRepraDoc())
    pDoc->AddShiryouOrgFiles(m_pNode, pPaths, m_strDataName, pProc, lUser, pNew, nHint);
}

void CCommonView::DocNewFile(const CString& strName, CString& strCreated) {
  if (CRepraDoc* pDoc = GetRepraDoc()) pDoc->AddShiryouNewOrgFile(m_pNode, strName, strCreated, m_strDataName, 1);
}

void CCommonView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  if (CRepraDoc* pDoc = GetRepraDoc())
    pDoc->AddShiryouOrgFromTemplate(m_pNode, strName, strTemplate, m_strDataName, strCreated, 1);
}

void CCommonView::DocUpdateIndex(CNodeList* pRecords) {
  if (CRepraDoc* pDoc = GetRepraDoc()) pDoc->SetOrgFileOrder(pRecords, m_strDataName);
}

// The refresh hint of the view's own kind; the drawings' hint is never
// one of them.
UINT CCommonView::ReloadHint() const {
  // The result is 0 for an unknown kind as well as for the drawings, so 0 means there is no list
  // to refresh.
  const repra::RepraKind* pKind = repra::FindKind(m_strDataName);
  return pKind && !pKind->drawing ? static_cast<UINT>(pKind->listHint) : 0;
}
