#include "D02ItemSheets.h"

#include "NodeOb.h"

// ---- Drawings ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CD02DrawingSheet, CDrawingSheetBase)

CD02DrawingSheet::CD02DrawingSheet(CWnd* pParentWnd, UINT iSelectPage) : CDrawingSheetBase(pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
  AddPage(&m_page3);
  AddPage(&m_page4);
  AddPage(&m_page5);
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
  m_page5.SetData(pData);
  m_page6.SetData(pData);
  return 0;
}

void CD02DrawingSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (m_page1.SelectEditCtrl(strDataPath, nDataNo)) return;
  if (m_page2.SelectEditCtrl(strDataPath, nDataNo)) return;
  if (m_page3.SelectEditCtrl(strDataPath, nDataNo)) return;
  if (m_page4.SelectEditCtrl(strDataPath, nDataNo)) return;
  if (m_page5.SelectEditCtrl(strDataPath, nDataNo)) return;
  m_page6.SelectEditCtrl(strDataPath, nDataNo);
}

int CD02DrawingSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  m_page2.SaveHistoryCandidate();
  m_page3.SaveHistoryCandidate();
  m_page4.SaveHistoryCandidate();
  m_page5.SaveHistoryCandidate();
  m_page6.SaveHistoryCandidate();
  return 1;
}

void CD02DrawingSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
  m_page3.ReadOnlyCon(bReadOnly);
  m_page4.ReadOnlyCon(bReadOnly);
  m_page5.ReadOnlyCon(bReadOnly);
  m_page6.ReadOnlyCon(bReadOnly);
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
