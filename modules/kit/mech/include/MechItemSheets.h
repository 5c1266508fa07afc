// The property sheets of the mechanical-works family's item views that are
// its own: drawings, construction plans and design documents (meeting
// records and other documents have the shared sheets).
#pragma once

#include <afxdlgs.h>

#include "ItemSheets.h"
#include "PlanPages.h"
#include "SheetBases.h"

class CNodeOb;

// Drawing entries of the ordered drawings and of the D construction
// drawings. The pages come from the drawing information pages of the
// family; the data name (drawings or d_drawf) is set before the window is
// made so that the pages bind the definitions of their own kind.
class CDrawingSheet : public CDrawingSheetBase, public CItemSheet {
  DECLARE_DYNAMIC(CDrawingSheet)

 public:
  explicit CDrawingSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CDrawingSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return m_size; }
  void SetKind(const CString& strDataName) override { SetDataName(strDataName); }

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:
  struct Pages;
  Pages* m_pPages;
  CSize m_size{0, 0};
};

// Construction plans: the shared sheet on the pages of the 2004 layout.
using CPlanSheet = CPlan16Sheet;

namespace mech {
// The design-document sheet of a binder of titles.
CItemSheet* NewDesignSheet();
}  // namespace mech
