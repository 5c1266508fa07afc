// The option pages "既定値の設定" of the settings dialog: the values that new
// meeting records, other documents and drawings receive when files are
// added, kept in the document's options. One page for each drawing family.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include "ClrCtrls.h"

class CBaseDoc;
class CNodeOb;

class CMeetOpBase : public CPropertyPage {
  DECLARE_DYNAMIC(CMeetOpBase)

 public:
  enum {
    IDC_ENABLE = 12042, IDC_MAKER = 12059, IDC_SUBMIT = 12060, IDC_MEETTYPE = 25118, IDC_OTHRSTYPE = 25119,
    IDC_DRAWS_DRAWER = 25121, IDC_DRAWS_SCALE = 25122, IDC_DRAWF_DRAWER = 25123, IDC_DRAWF_SCALE = 25086,
    IDC_DRAWS_KINDNUM = 25158, IDC_DRAWS_KIND = 25159, IDC_DRAWF_KINDNUM = 25160, IDC_DRAWF_KIND = 25161,
    IDC_DRAWS_SELECT = 25163, IDC_DRAWF_SELECT = 25164, IDC_DRAWS_DELETE = 25165, IDC_DRAWF_DELETE = 25166
  };
  ~CMeetOpBase() override;

  CButton m_chkEnable;
  CClrComboBox m_cmbMaker;
  CClrComboBox m_cmbSubmit;
  CClrComboBox m_cmbMeetType;
  CClrComboBox m_cmbOthrsType;
  CClrEdit m_edtDrawsDrawer;
  CClrEdit m_edtDrawsScale;
  CClrEdit m_edtDrawfDrawer;
  CClrEdit m_edtDrawfScale;
  CClrEdit m_edtDrawsKindNum;
  CClrEdit m_edtDrawsKind;
  CClrEdit m_edtDrawfKindNum;
  CClrEdit m_edtDrawfKind;

 protected:
  CMeetOpBase(UINT nIDTemplate, bool b16);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  void SetComboCtrl();
  void LoadOption();
  void SaveOption();
  void EnableCtrl(int bEnable);
  CNodeOb* GetCtrlDataNode();
  CNodeOb* GetExplainNode();
  CBaseDoc* GetDoc();
  void ChooseWorkType(CClrEdit& num, CClrEdit& kind);

  afx_msg void OnDestroy();
  afx_msg void OnEnable();
  afx_msg void OnDrawsSelect();
  afx_msg void OnDrawfSelect();
  afx_msg void OnDrawsDelete();
  afx_msg void OnDrawfDelete();
  DECLARE_MESSAGE_MAP()

 protected:
  bool m_b16;
};

// DTD 02 family (template 25009).
class CMeetOp : public CMeetOpBase {
  DECLARE_DYNCREATE(CMeetOp)

 public:
  enum { IDD = 25009 };
  CMeetOp();
  ~CMeetOp() override;
};

// DTD 03 family (template 25123).
class CMeet16Op : public CMeetOpBase {
  DECLARE_DYNCREATE(CMeet16Op)

 public:
  enum { IDD = 25123 };
  CMeet16Op();
  ~CMeet16Op() override;
};
