#include "D02ItemSheets.h"

#include "AttrPageCycle.h"
#include "NodeOb.h"

// ---- Drawings ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CD02DrawingSheet, CDrawingSheetBase)

CD02DrawingSheet::CD02DrawingSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CD02DrawingSheet(nullptr, pParentWnd, iSelectPage) {}

CD02DrawingSheet::CD02DrawingSheet(CDrawingPage5* pFifth, CWnd* pParentWnd, UINT iSelectPage)
    : CDrawingSheetBase(pParentWnd, iSelectPage), m_pFifth(pFifth ? pFifth : &m_page5), m_ownFifth(pFifth) {
  AddPage(&m_page1);
  AddPage(&m_page2);
  AddPage(&m_page3);
  AddPage(&m_page4);
  AddPage(m_pFifth);
  AddPage(&m_page6);
}

CD02DrawingSheet::~CD02DrawingSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

BOOL CD02DrawingSheet::OnInitDialog() {
  BOOL b = CDrawingSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

int CD02DrawingSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  m_page3.SetData(pData);
  m_page4.SetData(pData);
  m_pFifth->SetData(pData);
  m_page6.SetData(pData);
  return 0;
}

void CD02DrawingSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (m_page1.SelectEditCtrl(strDataPath, nDataNo)) return;
  if (m_page2.SelectEditCtrl(strDataPath, nDataNo)) return;
  if (m_page3.SelectEditCtrl(strDataPath, nDataNo)) return;
  if (m_page4.SelectEditCtrl(strDataPath, nDataNo)) return;
  if (m_pFifth->SelectEditCtrl(strDataPath, nDataNo)) return;
  m_page6.SelectEditCtrl(strDataPath, nDataNo);
}

int CD02DrawingSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  m_page2.SaveHistoryCandidate();
  m_page3.SaveHistoryCandidate();
  m_page4.SaveHistoryCandidate();
  m_pFifth->SaveHistoryCandidate();
  m_page6.SaveHistoryCandidate();
  return 1;
}

void CD02DrawingSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
  m_page3.ReadOnlyCon(bReadOnly);
  m_page4.ReadOnlyCon(bReadOnly);
  m_pFifth->ReadOnlyCon(bReadOnly);
  m_page6.ReadOnlyCon(bReadOnly);
}

// ---- The storage place as 成果物保存場所 ------------------------------------------

IMPLEMENT_DYNCREATE(CD02OwnPlaceDrawingPage5, CDrawingPage5)

namespace {
enum { IDC_KEEPPLACE_LABEL = 25138 };

// The two descriptions, which the family's page gives no lists.
std::vector<attrpage::CtrlEntry> Descriptions(CD02OwnPlaceDrawingPage5& page) {
  return {{&page.m_edtReciverNote, "draw_recivernote", attrpage::kLists, true},
          {&page.m_edtOrderNote, "draw_ordernote", attrpage::kLists, true}};
}

// The sheet's history and candidate trees alone.
attrpage::Trees ListTrees(CWnd* pSheet) {
  attrpage::Trees t = attrpage::SheetTrees(pSheet);
  t.pCtrl = nullptr;
  t.pExplain = nullptr;
  return t;
}

void SaveDescriptionLists(CD02OwnPlaceDrawingPage5& page) {
  std::vector<attrpage::CtrlEntry> entries = Descriptions(page);
  attrpage::SaveLists(entries.data(), static_cast<int>(entries.size()), ListTrees(page.m_pParentSheet));
}
}  // namespace

CD02OwnPlaceDrawingPage5::CD02OwnPlaceDrawingPage5() = default;
CD02OwnPlaceDrawingPage5::~CD02OwnPlaceDrawingPage5() = default;

BOOL CD02OwnPlaceDrawingPage5::OnInitDialog() {
  BOOL b = CDrawingPage5::OnInitDialog();
  SetDlgItemText(IDC_KEEPPLACE_LABEL, "成果物保存場所");
  std::vector<attrpage::CtrlEntry> entries = Descriptions(*this);
  attrpage::StartControls(entries.data(), static_cast<int>(entries.size()), ListTrees(m_pParentSheet));
  return b;
}

void CD02OwnPlaceDrawingPage5::SaveHistoryCandidate() {
  CDrawingPage5::SaveHistoryCandidate();
  SaveDescriptionLists(*this);
}

IMPLEMENT_DYNAMIC(CD02OwnPlaceDrawingSheet, CD02DrawingSheet)

CD02OwnPlaceDrawingSheet::CD02OwnPlaceDrawingSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CD02DrawingSheet(new CD02OwnPlaceDrawingPage5, pParentWnd, iSelectPage) {}

int CD02OwnPlaceDrawingSheet::SaveHistoryCandidate() {
  // The family's sheet saves the storage place with the other pages.
  CD02DrawingSheet::SaveHistoryCandidate();
  SaveDescriptionLists(*static_cast<CD02OwnPlaceDrawingPage5*>(m_pFifth));
  return 1;
}

// ---- Construction plans ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CD02PlanSheet, CPlanSheetBase)

CD02PlanSheet::CD02PlanSheet(CWnd* pParentWnd, UINT iSelectPage) : CPlanSheetBase(pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
}

CD02PlanSheet::~CD02PlanSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  RemovePage(&m_page2);
  RemovePage(&m_page1);
}

BOOL CD02PlanSheet::OnInitDialog() {
  BOOL b = CPlanSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

int CD02PlanSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  return 0;
}

void CD02PlanSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (m_page1.SelectEditCtrl(strDataPath, nDataNo)) return;
  m_page2.SelectEditCtrl(strDataPath, nDataNo);
}

int CD02PlanSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  return 1;
}

void CD02PlanSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
}
