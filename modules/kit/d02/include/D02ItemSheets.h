// The item sheets of this family that differ from the shared ones: the
// drawing sheet with the six drawing pages of the DTD 02 layout (and its
// variant with the 成果物保存場所 page) and the construction plan sheet on
// the family's plan pages.
#pragma once

#include <afxdlgs.h>

#include <memory>

#include "DrawingPage1.h"
#include "DrawingPages.h"
#include "ItemSheets.h"
#include "PlanPages.h"

// The descriptions and storage place page of a module whose drawings keep
// their storage place as 成果物保存場所: the label says so, and both
// descriptions keep input history and candidates as the storage place does.
class CD02OwnPlaceDrawingPage5 : public CDrawingPage5 {
  DECLARE_DYNCREATE(CD02OwnPlaceDrawingPage5)

 public:
  CD02OwnPlaceDrawingPage5();
  ~CD02OwnPlaceDrawingPage5() override;
  // The lists of all three edits back into the sheet's trees.
  void SaveHistoryCandidate();

 protected:
  BOOL OnInitDialog() override;
};

class CD02DrawingSheet : public CItemSheetOf<CDrawingSheetBase> {
  DECLARE_DYNAMIC(CD02DrawingSheet)

 public:
  explicit CD02DrawingSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CD02DrawingSheet() override;
  void SetKind(const CString& strDataName) override { SetDataName(strDataName); }

  CDrawingPage1 m_page1;
  CDrawingPage2 m_page2;
  CDrawingPage3 m_page3;
  CDrawingPage4 m_page4;
  CDrawingPage5 m_page5;
  CDrawingPage6 m_page6;
  // The fifth page shown: m_page5, or the module's own.
  CDrawingPage5* FifthPage() const { return m_pFifth; }

 protected:
  // A sheet whose fifth page is pFifth (owned) in place of m_page5.
  CD02DrawingSheet(CDrawingPage5* pFifth, CWnd* pParentWnd, UINT iSelectPage);

  CDrawingPage5* m_pFifth = nullptr;
  std::unique_ptr<CDrawingPage5> m_ownFifth;
};

// The drawing sheet with the fifth page of the storage place 成果物保存場所.
class CD02OwnPlaceDrawingSheet : public CD02DrawingSheet {
  DECLARE_DYNAMIC(CD02OwnPlaceDrawingSheet)

 public:
  explicit CD02OwnPlaceDrawingSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  int SaveHistoryCandidate() override;
};

using CD02PlanSheet = CRecordSheet<CPlanSheetBase, CPlanPage1, CPlanPage2>;
