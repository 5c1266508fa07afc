// The item sheets: each adds its pages in tab order; the shared body passes
// the view's requests on to them.
#include "D03ItemSheets.h"

#include "NodeOb.h"

// ---- Drawings ---------------------------------------------------------------------
// Every page records its lists (the pages without lists have nothing to do).

IMPLEMENT_DYNAMIC(CD03DrawingSheet, CDrawingSheetBase)

CD03DrawingSheet::CD03DrawingSheet(CWnd* pParentWnd, UINT iSelectPage) : CItemSheetOf(pParentWnd, iSelectPage) {
  AddListPage(m_page1);
  AddListPage(m_page2);
  AddListPage(m_page3);
  AddListPage(m_page4);
  AddListPage(m_page5);
}

CD03DrawingSheet::~CD03DrawingSheet() { ReleasePages(); }
