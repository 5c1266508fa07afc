// The attribute pages of other documents, both data generations: the name
// (and on the older one the kind and keeping place), the descriptions and
// the reserve fields.
#pragma once

#include "PageMembers.h"

class COthrs16Page1 : public CPropertyPage {
 public:
  CClrEdit m_edtName;  // 1100 othrs_name
  EDEL_ATTR_PAGE_MEMBERS(COthrs16Page1, 25107)
  EDEL_ATTR_PAGE_LISTS
 protected:
  afx_msg void OnChangedCtrls(NMHDR* pNMHDR, LRESULT* pResult);
};

class COthrsPage1 : public CPropertyPage {
 public:
  CClrEdit m_edtName;       // 1100 othrs_name
  CClrEdit m_edtKeepPlace;  // 1101 othrs_keepplace
  CClrComboBox m_cmbType;   // 12021 othrs_type
  EDEL_ATTR_PAGE_MEMBERS(COthrsPage1, 14014)
  EDEL_ATTR_PAGE_LISTS
 protected:
  afx_msg void OnChangedCtrls(NMHDR* pNMHDR, LRESULT* pResult);
};

class COthrs16Page2 : public CPropertyPage {
 public:
  CClrEdit m_edtContNote;   // 1102 othrs_contnote
  CClrEdit m_edtOrderNote;  // 1103 othrs_ordernote
  EDEL_ATTR_PAGE_MEMBERS(COthrs16Page2, 25108)
};

class COthrsPage2 : public CPropertyPage {
 public:
  CClrEdit m_edtContNote;   // 1102 othrs_contnote
  CClrEdit m_edtOrderNote;  // 1103 othrs_ordernote
  EDEL_ATTR_PAGE_MEMBERS(COthrsPage2, 14015)
};

// Takes its definitions and explanations from the document, not the sheet.
class COthrs16Page3 : public CPropertyPage {
 public:
  CClrEdit m_edtReserve3;  // 1032 othrs_reserve3
  CClrEdit m_edtReserve2;  // 1229 othrs_reserve2
  CClrEdit m_edtReserve1;  // 1103 othrs_reserve1
  EDEL_ATTR_PAGE_MEMBERS(COthrs16Page3, 25109)
};

class COthrsPage3 : public CPropertyPage {
 public:
  CClrEdit m_edtReserve3;  // 1032 othrs_reserve3
  CClrEdit m_edtReserve2;  // 1229 othrs_reserve2
  CClrEdit m_edtReserve1;  // 1103 othrs_reserve1
  EDEL_ATTR_PAGE_MEMBERS(COthrsPage3, 14016)
};
