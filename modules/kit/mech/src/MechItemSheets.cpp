// The item sheets: each adds its pages in tab order and passes the view's
// requests on to them.
#include "MechItemSheets.h"

#include "MechDesignPages.h"
#include "MechDrawPages.h"
#include "NodeOb.h"

// ---- Drawings ---------------------------------------------------------------------

struct CDrawingSheet::Pages {
  // The page objects live inside this struct, so deleting it destroys them; the sheet only holds
  // pointers to them once AddTo has run.
  mech::DrawPages pages;
};

IMPLEMENT_DYNAMIC(CDrawingSheet, CDrawingSheetBase)
BEGIN_MESSAGE_MAP(CDrawingSheet, CDrawingSheetBase)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDrawingSheet::CDrawingSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CDrawingSheetBase(pParentWnd, iSelectPage), m_pPages(new Pages) {
  m_pPages->pages.AddTo(*this);
}

// Tear-down runs in a fixed order. The window goes first, while the pages it shows still exist;
// then the pages are taken off the sheet, and only then is the memory that holds them freed.
// Removing from the last index down means no remaining page changes its number during the loop. A
// sheet whose window was never created skips the first step.
CDrawingSheet::~CDrawingSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
  delete m_pPages;
}

BOOL CDrawingSheet::OnInitDialog() {
  BOOL b = CDrawingSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

void CDrawingSheet::OnSize(UINT nType, int cx, int cy) { CDrawingSheetBase::OnSize(nType, cx, cy); }

// A null record leaves the pages as they were instead of clearing them. The result is 0 either
// way, so a caller cannot tell from it whether the record was taken.
int CDrawingSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_pPages->pages.SetData(pData);
  return 0;
}

void CDrawingSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  m_pPages->pages.SelectEditCtrl(strDataPath, nDataNo);
}

int CDrawingSheet::SaveHistoryCandidate() {
  m_pPages->pages.SaveHistoryCandidate();
  return 1;
}

void CDrawingSheet::ReadOnlyCon(int bReadOnly) { m_pPages->pages.ReadOnlyCon(bReadOnly); }

// ---- Design documents ---------------------------------------------------------------------

namespace {

// The design-document sheet as the design view asks it.
class CDesignItemSheet : public CMechDesignSheet, public CItemSheet {
 public:
  CPropertySheet* SheetWnd() override { return this; }
  // The qualified call matters here: an unqualified SetData would find this override again and
  // recurse without end. The forwarding methods below are qualified for the same reason. Null
  // stops here and gives 0.
  int SetData(CNodeOb* pData) override { return pData ? CMechDesignSheet::SetData(pData) : 0; }
  void SelectEditCtrl(CString strDataPath, int nDataNo) override {
    CMechDesignSheet::SelectEditCtrl(strDataPath, nDataNo);
  }
  int SaveHistoryCandidate() override { return CMechDesignSheet::SaveHistoryCandidate(); }
  void ReadOnlyCon(int bReadOnly) override { CMechDesignSheet::ReadOnlyCon(bReadOnly); }
  CSize SheetSize() const override { return CSize(SheetWidth(), SheetHeight()); }
  void SetKind(const CString& strDataName) override { SetDataName(strDataName); }
};

}  // namespace

namespace mech {

// The class sits in an unnamed namespace, so other files can only make one through this function
// and use it through CItemSheet.
CItemSheet* NewDesignSheet() { return new CDesignItemSheet; }

}  // namespace mech
