// The design document sheet and its two pages.
#include "MechDesignPages.h"

#include <afxcmn.h>

#include "BaseDoc.h"
#include "NodeOb.h"

using attrpage::kCandidate;
using attrpage::kExplain;
using attrpage::kHistory;

namespace {
// The binder's data kind, from the sheet the page sits on.
CString KindOf(CWnd* pSheet) {
  // The cast gives null for a parent of another class, so a page outside a design sheet gets an
  // empty kind, which callers take as not ready.
  auto* p = DYNAMIC_DOWNCAST(CMechDesignSheet, pSheet);
  return p ? p->GetDataName() : CString();
}

// The four nodes of the kind from the sheet's document (none without one).
attrpage::Trees KindTrees(CWnd* pSheet) {
  attrpage::Trees t;
  auto* p = DYNAMIC_DOWNCAST(CMechDesignSheet, pSheet);
  CBaseDoc* pDoc = p ? p->GetBaseDoc() : nullptr;
  CString strKind = KindOf(pSheet);
  if (!pDoc || strKind.IsEmpty()) return t;
  t.pCtrl = pDoc->GetCtrlData(strKind);
  t.pExplain = pDoc->GetExplainData(strKind);
  t.pHistory = pDoc->GetHistoryData(strKind);
  t.pCandidate = pDoc->GetCandidateData(strKind);
  return t;
}

// "<kind><suffix>", kept in the page so that the table can point at it.
void FormNames(CString (&names)[3], CWnd* pSheet, const char* const (&suffixes)[3]) {
  CString strKind = KindOf(pSheet);
  for (int i = 0; i < 3; ++i) names[i] = strKind + suffixes[i];
}
}  // namespace

// ---- Page 1: document name and descriptions ---------------------------------------------

IMPLEMENT_DYNCREATE(CMechDesignPage1, CMechAttrPage)
BEGIN_MESSAGE_MAP(CMechDesignPage1, CMechAttrPage)
  ON_NOTIFY(CLRN_CHANGE, IDC_NAME, OnChangedName)
END_MESSAGE_MAP()

CMechDesignPage1::CMechDesignPage1() : CMechAttrPage(IDD) {}

std::vector<CMechAttrPage::Entry> CMechDesignPage1::Entries() {
  static const char* const kSuffixes[3] = {"_name", "_contnote", "_ordernote"};
  // The names are formed on the first call that finds a kind and kept from then on; until then
  // they stay empty. The kind spec gives spec_name, spec_contnote and spec_ordernote, so the order
  // note is index 2 although its row comes second.
  if (m_names[0].IsEmpty() && !KindOf(GetParent()).IsEmpty()) FormNames(m_names, GetParent(), kSuffixes);
  // Search order: the name, the orderer's description, the contractor's.
  return {{&m_edtName, IDC_NAME, m_names[0], kExplain | kHistory | kCandidate, true, true},
          {&m_edtOrderNote, IDC_ORDERNOTE, m_names[2], kExplain, true, true},
          {&m_edtContNote, IDC_CONTNOTE, m_names[1], kExplain, true, true}};
}

attrpage::Trees CMechDesignPage1::PageTrees() { return KindTrees(m_pParentSheet ? m_pParentSheet : GetParent()); }

void CMechDesignPage1::OnChangedName(NMHDR*, LRESULT* pResult) {
  attrpage::RefreshShownList();
  if (pResult) *pResult = 0;
}

// ---- Page 2: reserve fields ---------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMechDesignPage2, CMechAttrPage)

CMechDesignPage2::CMechDesignPage2() : CMechAttrPage(IDD) {}

std::vector<CMechAttrPage::Entry> CMechDesignPage2::Entries() {
  static const char* const kSuffixes[3] = {"_reserve1", "_reserve2", "_reserve3"};
  // Formed once, as on page 1. These fields have explanations but no history or candidate lists.
  if (m_names[0].IsEmpty() && !KindOf(GetParent()).IsEmpty()) FormNames(m_names, GetParent(), kSuffixes);
  return {{&m_edtReserve[0], IDC_RESERVE1, m_names[0], kExplain, true, true},
          {&m_edtReserve[1], IDC_RESERVE2, m_names[1], kExplain, true, true},
          {&m_edtReserve[2], IDC_RESERVE3, m_names[2], kExplain, true, true}};
}

attrpage::Trees CMechDesignPage2::PageTrees() { return KindTrees(m_pParentSheet ? m_pParentSheet : GetParent()); }

// ---- Sheet ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMechDesignSheet, CPropertySheet)
BEGIN_MESSAGE_MAP(CMechDesignSheet, CPropertySheet)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CMechDesignSheet::CMechDesignSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("設計図書", pParentWnd, iSelectPage) {
  // The pages are members and live as long as the sheet. Page 1 is added first and so has index 0,
  // as iSelectPage counts.
  AddPage(&m_page1);
  AddPage(&m_page2);
}

CMechDesignSheet::~CMechDesignSheet() = default;

CBaseDoc* CMechDesignSheet::GetBaseDoc() const {
  // The document attrpage supplies comes first; the view the sheet lies in is the fallback. Null
  // when neither yields a CBaseDoc.
  if (CBaseDoc* pDoc = attrpage::Doc()) return pDoc;
  CView* pView = DYNAMIC_DOWNCAST(CView, GetParent());
  CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
  return pDoc ? DYNAMIC_DOWNCAST(CBaseDoc, pDoc) : nullptr;
}

BOOL CMechDesignSheet::OnInitDialog() {
  BOOL bResult = CPropertySheet::OnInitDialog();
  if (CTabCtrl* pTab = GetTabControl()) pTab->SetItemSize(CSize(100, 22));
  // A page normally gets its window when first shown. If the sheet opens on page 2, page 1 has
  // none yet and the stored size stays as it was.
  if (m_page1.GetSafeHwnd()) {
    CRect rc;
    m_page1.GetWindowRect(&rc);
    m_nWidth = rc.Width();
    m_nHeight = rc.Height();
  }
  return bResult;
}

void CMechDesignSheet::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  CTabCtrl* pTab = GetTabControl();
  // WM_SIZE can arrive while the sheet is still being created, before there is a tab control to
  // move.
  if (!pTab || !::IsWindow(pTab->GetSafeHwnd())) return;
  pTab->MoveWindow(0, 0, cx, cy, TRUE);
  if (CPropertyPage* pPage = GetActivePage()) SetActivePage(pPage);
}

int CMechDesignSheet::SetData(CNodeOb* pData) {
  // A null node leaves both pages on the data they had; the result is 0 either way.
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  return 0;
}

void CMechDesignSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  // Page 2 is asked only when page 1 returns 0 for the path.
  if (!m_page1.SelectEditCtrl(strDataPath, nDataNo)) m_page2.SelectEditCtrl(strDataPath, nDataNo);
}

int CMechDesignSheet::SaveHistoryCandidate() {
  // Page 1 alone has a field marked for history and candidates, the name; the reserve fields carry
  // just kExplain.
  m_page1.SaveHistoryCandidate();
  return 1;
}

void CMechDesignSheet::ReadOnlyCon(int bReadOnly) {
  // Before a page has its window there are no controls to switch.
  if (m_page1.GetSafeHwnd()) m_page1.ReadOnlyCon(bReadOnly);
  if (m_page2.GetSafeHwnd()) m_page2.ReadOnlyCon(bReadOnly);
}
