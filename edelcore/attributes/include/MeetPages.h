// The meeting record attribute pages of both data generations: name, kind,
// writer, addressee and dates; descriptions; reserve fields. The newer name
// page also links a record to an upper and a lower record of its binder.
#pragma once

#include "PageMembers.h"

class CMeet16Page1 : public CPropertyPage {
 public:
  CClrEdit m_edtName;               // 1070 meet_name
  CClrComboBox m_cmbDivide;         // 12017 meet_divide
  CClrComboBox m_cmbType;           // 12016 meet_type
  CClrComboBox m_cmbWriter;         // 1072 meet_writer
  CClrComboBox m_cmbSubmit;         // 1073 meet_submit
  CClrDateTimeCtrl m_dtIssue;       // 12018 meet_issuedate
  CClrDateTimeCtrl m_dtComplete;    // 12020 meet_completedate
  CClrDateTimeCtrl m_dtAccept;      // 12019 meet_acceptdate
  CClrEdit m_edtUpNum;              // 25141 meet_upnum
  CClrEdit m_edtLowNum;             // 25142 meet_lownum
  CClrEdit m_edtUpName;             // 25143 meet_upname
  CClrEdit m_edtLowName;            // 25144 meet_lowname
  CNodeOb* m_pData = nullptr;       // the bound record, not owned

  EDEL_ATTR_PAGE_MEMBERS(CMeet16Page1, 25104)
  EDEL_ATTR_PAGE_LISTS

 protected:
  afx_msg void OnChangedCtrls(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnChangedDateTimeCtrl(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnUpMeetbtn();
  afx_msg void OnLowMeetbtn();
  afx_msg void OnUpMeetDelbtn();
  afx_msg void OnLowMeetDelbtn();

 private:
  void ChooseLink(int bUpper);
  void DelMeetLinkInfo(CNodeOb* pRecord, int bUpper);
};

class CMeetPage1 : public CPropertyPage {
 public:
  CClrEdit m_edtNumber;             // 1071 meet_number
  CClrEdit m_edtName;               // 1070 meet_name
  CClrComboBox m_cmbDivide;         // 12017 meet_divide
  CClrComboBox m_cmbType;           // 12016 meet_type
  CClrComboBox m_cmbWriter;         // 1072 meet_writer
  CClrComboBox m_cmbSubmit;         // 1073 meet_submit
  CClrDateTimeCtrl m_dtIssue;       // 12018 meet_issuedate
  CClrDateTimeCtrl m_dtComplete;    // 12020 meet_completedate
  CClrDateTimeCtrl m_dtAccept;      // 12019 meet_acceptdate

  EDEL_ATTR_PAGE_MEMBERS(CMeetPage1, 14009)
  EDEL_ATTR_PAGE_LISTS

 protected:
  afx_msg void OnChangedCtrls(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnChangedDateTimeCtrl(NMHDR* pNMHDR, LRESULT* pResult);
};

class CMeet16Page2 : public CPropertyPage {
 public:
  CClrEdit m_edtOrderNote;  // 12007 meet_ordernote
  CClrEdit m_edtContNote;   // 1074 meet_contnote
  EDEL_ATTR_PAGE_MEMBERS(CMeet16Page2, 25105)
};

class CMeetPage2 : public CPropertyPage {
 public:
  CClrEdit m_edtOrderNote;  // 12007 meet_ordernote
  CClrEdit m_edtContNote;   // 1074 meet_contnote
  EDEL_ATTR_PAGE_MEMBERS(CMeetPage2, 14010)
};

class CMeet16Page3 : public CPropertyPage {
 public:
  CClrEdit m_edtReserve1;  // 1104 meet_reserve1
  CClrEdit m_edtReserve2;  // 1226 meet_reserve2
  CClrEdit m_edtReserve3;  // 1227 meet_reserve3
  EDEL_ATTR_PAGE_MEMBERS(CMeet16Page3, 25106)
};

class CMeetPage3 : public CPropertyPage {
 public:
  CClrEdit m_edtReserve1;  // 1104 meet_reserve1
  CClrEdit m_edtReserve2;  // 1226 meet_reserve2
  CClrEdit m_edtReserve3;  // 1227 meet_reserve3
  EDEL_ATTR_PAGE_MEMBERS(CMeetPage3, 14011)
};
