// The drawing attribute pages after the name and file name page, both data
// generations: reference point, location, descriptions, new layers and
// reserve fields.
#pragma once

#include "PageMembers.h"

// Reference point with the geodetic system.
class CDrawing16Page2 : public CPropertyPage {
 public:
  CClrEdit m_edtLongitude;      // 1121 draw_longitudepoint
  CClrEdit m_edtLatitude;       // 1120 draw_latitudepoint
  CClrEdit m_edtFlatY;          // 1124 draw_flatcrspoint_y
  CClrEdit m_edtFlatX;          // 1122 draw_flatcrspoint_x
  CClrEdit m_edtFlatNum;        // 1123 draw_flatcrsnum
  CClrComboBox m_cmbSurveyStr;  // 25173 draw_surveystr (the name, never bound)
  CClrEdit m_edtSurvey;         // 25158 draw_survey (the code)
  EDEL_ATTR_PAGE_MEMBERS(CDrawing16Page2, 25116)
  EDEL_ATTR_PAGE_LISTS
 protected:
  afx_msg void OnUpdateSurveyStr(NMHDR* pNMHDR, LRESULT* pResult);
};

class CDrawing16Page3 : public CPropertyPage {
 public:
  CClrEdit m_edtReciverNote;  // 1125 draw_recivernote
  CClrEdit m_edtOrderNote;    // 1126 draw_ordernote
  EDEL_ATTR_PAGE_MEMBERS(CDrawing16Page3, 25117)
 public:
  void SaveHistoryCandidate() {}
};

// Ten new layers: a layer name built in the layer name dialog and what the
// layer holds, each row bound to the layer node of its number.
class CDrawing16Page4 : public CPropertyPage {
 public:
  enum { kRows = 10 };
  CClrEdit m_edtLayer[kRows];      // content edits, rows 1-10
  CClrEdit m_edtLayerName[kRows];  // layer name edits, rows 1-10
  CButton m_btnSelect[kRows];      // "選択" of rows 1-10
  EDEL_ATTR_PAGE_MEMBERS(CDrawing16Page4, 25130)
 public:
  void SaveHistoryCandidate() {}
  // The ids of row k (0-based): name edit, select button, delete button, content edit.
  static int NameId(int k);
  static int SelectId(int k);
  static int DeleteId(int k);
  static int ContentId(int k);

 protected:
  afx_msg void OnDrawLayerBtn1();
  afx_msg void OnDrawLayerBtn2();
  afx_msg void OnDrawLayerBtn3();
  afx_msg void OnDrawLayerBtn4();
  afx_msg void OnDrawLayerBtn5();
  afx_msg void OnDrawLayerBtn6();
  afx_msg void OnDrawLayerBtn7();
  afx_msg void OnDrawLayerBtn8();
  afx_msg void OnDrawLayerBtn9();
  afx_msg void OnDrawLayerBtn10();
  afx_msg void OnLayerDelBtn1();
  afx_msg void OnLayerDelBtn2();
  afx_msg void OnLayerDelBtn3();
  afx_msg void OnLayerDelBtn4();
  afx_msg void OnLayerDelBtn5();
  afx_msg void OnLayerDelBtn6();
  afx_msg void OnLayerDelBtn7();
  afx_msg void OnLayerDelBtn8();
  afx_msg void OnLayerDelBtn9();
  afx_msg void OnLayerDelBtn10();

 private:
  CNodeOb* GetLayerNode(CNodeOb* pData, CString strNo);
  void SelectLayerName(int k);
  void DeleteLayerName(int k);
};

// Reserve fields, both generations.
class CDrawing16Page5 : public CPropertyPage {
 public:
  CClrEdit m_edtReserve3;  // 1103 draw_reserve3
  CClrEdit m_edtReserve2;  // 1032 draw_reserve2
  CClrEdit m_edtReserve1;  // 1230 draw_reserve1
  EDEL_ATTR_PAGE_MEMBERS(CDrawing16Page5, 25118)
 public:
  void SaveHistoryCandidate() {}
};

class CDrawingPage6 : public CPropertyPage {
 public:
  CClrEdit m_edtReserve3;  // 1103 draw_reserve3
  CClrEdit m_edtReserve2;  // 1032 draw_reserve2
  CClrEdit m_edtReserve1;  // 1230 draw_reserve1
  EDEL_ATTR_PAGE_MEMBERS(CDrawingPage6, 25037)
 public:
  void SaveHistoryCandidate() {}
};

// Location (1): stations and distance marks (n + m), boundary coordinates.
class CDrawingPage2 : public CPropertyPage {
 public:
  CClrEdit m_edtStartPosN;        // 1150
  CClrEdit m_edtStartPosM;        // 1151
  CClrEdit m_edtStartDistnsN;     // 1154
  CClrEdit m_edtStartDistnsM;     // 1155
  CClrEdit m_edtFinishPosN;       // 1152
  CClrEdit m_edtFinishPosM;       // 1153
  CClrEdit m_edtFinishDistnsN;    // 1156
  CClrEdit m_edtFinishDistnsM;    // 1157
  CClrEdit m_edtWestPoint;        // 1158
  CClrEdit m_edtSouthPoint;       // 1167
  CClrEdit m_edtEastPoint;        // 1161
  CClrEdit m_edtNorthPoint;       // 1164
  EDEL_ATTR_PAGE_MEMBERS(CDrawingPage2, 25033)
  EDEL_ATTR_PAGE_LISTS
};

// Location (2): plane rectangular coordinates and the detailed address.
class CDrawingPage3 : public CPropertyPage {
 public:
  CClrEdit m_edtWestFltCrs;   // 1115
  CClrEdit m_edtSouthFltCrs;  // 1118
  CClrEdit m_edtNorthFltCrs;  // 1117
  CClrEdit m_edtFlatCross;    // 1170
  CClrEdit m_edtEastFltCrs;   // 1116
  CClrEdit m_edtDetailAdrs;   // 1119
  EDEL_ATTR_PAGE_MEMBERS(CDrawingPage3, 25034)
  EDEL_ATTR_PAGE_LISTS
};

// Reference point.
class CDrawingPage4 : public CPropertyPage {
 public:
  CClrEdit m_edtLongitude;  // 1121 draw_longitudepoint
  CClrEdit m_edtLatitude;   // 1120 draw_latitudepoint
  CClrEdit m_edtFlatY;      // 1124 draw_flatcrspoint_y
  CClrEdit m_edtFlatX;      // 1122 draw_flatcrspoint_x
  CClrEdit m_edtFlatNum;    // 1123 draw_flatcrsnum
  EDEL_ATTR_PAGE_MEMBERS(CDrawingPage4, 25035)
  EDEL_ATTR_PAGE_LISTS
};

// Descriptions and the keeping place of the deliverable.
class CDrawingPage5 : public CPropertyPage {
 public:
  CClrEdit m_edtReciverNote;  // 1125 draw_recivernote
  CClrEdit m_edtOrderNote;    // 1126 draw_ordernote
  CClrEdit m_edtKeepPlace;    // 1127 draw_keepplace
  EDEL_ATTR_PAGE_MEMBERS(CDrawingPage5, 25036)
  EDEL_ATTR_PAGE_LISTS
};
