// The facility documents' pages of the family (設備図書): the kit's facility
// sheet and item view (FacilityViews.h) show them; these classes bind the
// pages to the family's dialogs.
#pragma once

#include "FacilityViews.h"

// 設備図書名称・説明文: the title, the contractor's and the orderer's
// descriptions.
class CFacilityPage1 : public CFacilityNamePage {
  DECLARE_DYNCREATE(CFacilityPage1)

 public:
  enum { IDD = 18024 };
  CFacilityPage1() : CFacilityNamePage(IDD) {}
};

// 予備: three reserve fields, numbered 1 to 3.
class CFacilityPage2 : public CFacilityReservePage {
  DECLARE_DYNCREATE(CFacilityPage2)

 public:
  enum { IDD = 18025 };
  CFacilityPage2() : CFacilityReservePage(IDD) {}
};
