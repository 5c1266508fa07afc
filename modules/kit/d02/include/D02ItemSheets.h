// The item sheets of this family that differ from the shared ones: the
// drawing sheet with the six drawing pages of the DTD 02 layout and the
// construction plan sheet on the family's plan pages.
#pragma once

#include <afxdlgs.h>

#include "DrawingPage1.h"
#include "DrawingPages.h"
#include "ItemSheets.h"
#include "PlanPages.h"

class CD02DrawingSheet : public CDrawingSheetBase, public CItemSheet {
  DECLARE_DYNAMIC(CD02DrawingSheet)

 public:
  explicit CD02DrawingSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CD02DrawingSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return m_size; }
  void SetKind(const CString& strDataName) override { SetDataName(strDataName); }

  BOOL OnInitDialog() override;

  CDrawingPage1 m_page1;
  CDrawingPage2 m_page2;
  CDrawingPage3 m_page3;
  CDrawingPage4 m_page4;
  CDrawingPage5 m_page5;
  CDrawingPage6 m_page6;

 protected:
  CSize m_size{0, 0};
};

class CD02PlanSheet : public CPlanSheetBase, public CItemSheet {
  DECLARE_DYNAMIC(CD02PlanSheet)

 public:
  explicit CD02PlanSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CD02PlanSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return m_size; }

  BOOL OnInitDialog() override;

  CPlanPage1 m_page1;
  CPlanPage2 m_page2;

 protected:
  CSize m_size{0, 0};
};
