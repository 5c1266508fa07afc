// The input pages of one drawing of the mechanical works (ordered drawings
// and D construction drawings): name and delivered file name, location,
// plane coordinates, reference point, descriptions and reserve fields. The
// pages sit in a drawing sheet (a CDrawingSheetBase), which hands them the
// definition, explanation, history and candidate nodes of its data kind.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include <vector>

#include "AttrPageCycle.h"
#include "ClrCtrls.h"
#include "DrawingPage1.h"

class CNodeOb;

// What the five plain pages share: their coloured controls in one table,
// started, bound, searched, switched and saved the same way.
class CMechAttrPage : public CPropertyPage {
  DECLARE_DYNAMIC(CMechAttrPage)

 public:
  ~CMechAttrPage() override;

  // Shows the node's elements in the bound controls (null: nothing); 0.
  virtual int SetData(CNodeOb* pData);
  // Activates this page and focuses the first control bound to the path
  // (and to the number where the page compares it): 1; else 0.
  int SelectEditCtrl(CString strDataPath, int nDataNo);
  void ReadOnlyCon(int bReadOnly);
  void SaveHistoryCandidate();

  CWnd* m_pParentSheet = nullptr;

  // One control of the table.
  struct Entry {
    CWnd* pWnd;
    int nId;
    const char* pszName;
    unsigned nLists;   // attrpage::kExplain, kHistory, kCandidate
    bool bReadOnly;    // switched by ReadOnlyCon
    bool bTarget;      // bound and searched by SelectEditCtrl
  };

 protected:
  explicit CMechAttrPage(UINT nIDTemplate);

  virtual std::vector<Entry> Entries() = 0;
  // Whether SelectEditCtrl compares the data number as well.
  virtual bool ComparesNumber() const { return false; }
  // The four nodes of the page's data kind.
  virtual attrpage::Trees PageTrees();

  std::vector<attrpage::CtrlEntry> Table();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  DECLARE_MESSAGE_MAP()
};

// Drawing name, file name parts, completion date, facility and device
// codes. The file name group is the framework's; this page adds its own
// three fields.
class CMechDrawPage1 : public CDrawingNamePage {
  DECLARE_DYNCREATE(CMechDrawPage1)

 public:
  enum {
    IDD = 25143,
    IDC_FINISHDATE = 25219, IDC_INSTCODE = 25224, IDC_APPCODE = 25225,
    IDC_INSTCODE_BTN = 25226, IDC_APPCODE_BTN = 25227
  };
  CMechDrawPage1();
  ~CMechDrawPage1() override;

  int SetData(CNodeOb* pData);
  int SelectEditCtrl(CString strDataPath, int nDataNo);
  void ReadOnlyCon(int bReadOnly);
  void SaveHistoryCandidate();

  CClrDateTimeCtrl m_dtcFinishDate;
  CClrEdit m_edtInstCode;
  CClrEdit m_edtAppCode;
  CButton m_btnInstCode;
  CButton m_btnAppCode;

 protected:
  std::vector<attrpage::CtrlEntry> FullTable();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnInstCodeBtn();
  afx_msg void OnAppCodeBtn();
  afx_msg void OnChangedDate(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// Stations, distance marks, boundary coordinates and the geodetic system.
class CMechDrawPage2 : public CMechAttrPage {
  DECLARE_DYNCREATE(CMechDrawPage2)

 public:
  enum { IDD = 25144, IDC_SURVEY = 25158, IDC_SURVEYSTR = 25173 };
  CMechDrawPage2();
  int SetData(CNodeOb* pData) override;

  CClrEdit m_edtPos[8];        // 1150-1157: start and finish stations and distance marks, n and m
  CClrEdit m_edtBoundary[4];   // west, east, north, south
  CClrEdit m_edtSurvey;        // the system's two-character code
  CClrComboBox m_cmbSurveyStr; // the systems by name

 protected:
  std::vector<Entry> Entries() override;
  afx_msg void OnSelSurvey(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// Plane rectangular coordinates and the detailed address.
class CMechDrawPage3 : public CMechAttrPage {
  DECLARE_DYNCREATE(CMechDrawPage3)

 public:
  enum { IDD = 25145 };
  CMechDrawPage3();
  CClrEdit m_edt[6];

 protected:
  std::vector<Entry> Entries() override;
};

// Reference point.
class CMechDrawPage4 : public CMechAttrPage {
  DECLARE_DYNCREATE(CMechDrawPage4)

 public:
  enum { IDD = 25146 };
  CMechDrawPage4();
  CClrEdit m_edt[5];

 protected:
  std::vector<Entry> Entries() override;
};

// Descriptions and the keeping place of the deliverable.
class CMechDrawPage5 : public CMechAttrPage {
  DECLARE_DYNCREATE(CMechDrawPage5)

 public:
  enum { IDD = 25149 };
  CMechDrawPage5();
  CClrEdit m_edt[3];

 protected:
  std::vector<Entry> Entries() override;
};

// Three reserve fields on one element path, told apart by their number.
class CMechDrawPage6 : public CMechAttrPage {
  DECLARE_DYNCREATE(CMechDrawPage6)

 public:
  enum { IDD = 25148 };
  CMechDrawPage6();
  CClrEdit m_edt[3];

 protected:
  std::vector<Entry> Entries() override;
  bool ComparesNumber() const override { return true; }
};

// The mechanical-works standards' names for the six drawing pages: one
// set of classes serves Mekan16 and AgrinMekan17, whose pages differ
// only by their control definitions.
using CDrawMekan16Page1 = CMechDrawPage1;
using CDrawMekan16Page2 = CMechDrawPage2;
using CDrawMekan16Page3 = CMechDrawPage3;
using CDrawMekan16Page4 = CMechDrawPage4;
using CDrawMekan16Page5 = CMechDrawPage5;
using CDrawMekan16Page6 = CMechDrawPage6;

namespace mech {

// The six drawing pages in tab order, for the drawing sheet of the
// drawings and D construction drawings kinds. The sheet adds them with
// AddPage and calls the four operations on each.
struct DrawPages {
  CMechDrawPage1 page1;
  CMechDrawPage2 page2;
  CMechDrawPage3 page3;
  CMechDrawPage4 page4;
  CMechDrawPage5 page5;
  CMechDrawPage6 page6;

  void AddTo(CPropertySheet& sheet);
  int SetData(CNodeOb* pData);
  void SelectEditCtrl(CString strDataPath, int nDataNo);
  int SaveHistoryCandidate();
  void ReadOnlyCon(int bReadOnly);
};

}  // namespace mech
