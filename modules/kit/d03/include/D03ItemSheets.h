// The property sheets the item views of the 2004-2005 family host:
// drawings, meeting records, other documents and construction plans, each
// on the framework's attribute pages of the family's data layout. A sheet
// lives as a member of its view; the view asks it, through one interface,
// to show a node, to jump to the control of a data element, to record input
// history and candidates and to switch read-only.
#pragma once

#include <afxdlgs.h>

#include "DrawingPage1.h"
#include "DrawingPages.h"
#include "ItemSheets.h"
#include "MeetPages.h"
#include "OthrsPages.h"
#include "PlanPages.h"
#include "SheetBases.h"

class CNodeOb;

// What an item view asks of its sheet: the interface every family's
// sheets answer.
using CD03ItemSheet = CItemSheet;

// Drawing entries of the ordered and the completion drawings: name and file
// name, reference point, descriptions, new layers, reserve fields.
class CD03DrawingSheet : public CItemSheetOf<CDrawingSheetBase> {
  DECLARE_DYNAMIC(CD03DrawingSheet)

 public:
  explicit CD03DrawingSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CD03DrawingSheet() override;
  void SetKind(const CString& strDataName) override { SetDataName(strDataName); }

  CDrawing16Page1 m_page1;
  CDrawing16Page2 m_page2;
  CDrawing16Page3 m_page3;
  CDrawing16Page4 m_page4;
  CDrawing16Page5 m_page5;
};

using CD03MeetSheet = CRecordSheet<CMeetSheetBase, CMeet16Page1, CMeet16Page2, CMeet16Page3>;
using CD03OthrsSheet = CRecordSheet<COthrsSheetBase, COthrs16Page1, COthrs16Page2>;
// Construction plans: the shared sheet on the pages of this layout.
using CD03PlanSheet = CPlan16Sheet;
