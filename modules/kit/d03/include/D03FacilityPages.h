// The facility documents' pages of the family (設備図書): the kit's facility
// sheet and item view (FacilityViews.h) show them; these classes bind the
// pages to the family's dialogs.
#pragma once

#include "FacilityViews.h"

// 設備図書名称・説明文: the title, the contractor's and the orderer's
// descriptions.
class CFacility16Page1 : public CFacilityNamePage {
  DECLARE_DYNCREATE(CFacility16Page1)

 public:
  enum { IDD = 25125 };
  CFacility16Page1() : CFacilityNamePage(IDD) {}
};

// 予備: three reserve fields, numbered 1 to 3.
class CFacility16Page2 : public CFacilityReservePage {
  DECLARE_DYNCREATE(CFacility16Page2)

 public:
  enum { IDD = 25126 };
  CFacility16Page2() : CFacilityReservePage(IDD) {}
};
