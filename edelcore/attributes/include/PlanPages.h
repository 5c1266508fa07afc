// The construction plan attribute pages of both data generations: name and
// descriptions, reserve fields. The two generations' pages are the same on
// different templates.
#pragma once

#include "PageMembers.h"

class CPlan16Page1 : public CPropertyPage {
 public:
  CClrEdit m_edtOrderNote;  // 1092 plan_ordernote
  CClrEdit m_edtName;       // 1090 plan_name
  CClrEdit m_edtContNote;   // 1091 plan_contnote
  EDEL_ATTR_PAGE_MEMBERS(CPlan16Page1, 25110)
  EDEL_ATTR_PAGE_LISTS
 protected:
  afx_msg void OnChangedCtrls(NMHDR* pNMHDR, LRESULT* pResult);
};

class CPlanPage1 : public CPropertyPage {
 public:
  CClrEdit m_edtOrderNote;  // 1092 plan_ordernote
  CClrEdit m_edtName;       // 1090 plan_name
  CClrEdit m_edtContNote;   // 1091 plan_contnote
  EDEL_ATTR_PAGE_MEMBERS(CPlanPage1, 14012)
  EDEL_ATTR_PAGE_LISTS
 protected:
  afx_msg void OnChangedCtrls(NMHDR* pNMHDR, LRESULT* pResult);
};

class CPlan16Page2 : public CPropertyPage {
 public:
  CClrEdit m_edtReserve3;  // 1103 plan_reserve3
  CClrEdit m_edtReserve2;  // 1032 plan_reserve2
  CClrEdit m_edtReserve1;  // 1228 plan_reserve1
  EDEL_ATTR_PAGE_MEMBERS(CPlan16Page2, 25111)
};

class CPlanPage2 : public CPropertyPage {
 public:
  CClrEdit m_edtReserve3;  // 1103 plan_reserve3
  CClrEdit m_edtReserve2;  // 1032 plan_reserve2
  CClrEdit m_edtReserve1;  // 1228 plan_reserve1
  EDEL_ATTR_PAGE_MEMBERS(CPlanPage2, 14013)
};
