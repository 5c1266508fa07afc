// The drawing name and output file name page of both drawing families: the
// drawing's name, software, scale, author and number, and the parts of the
// delivered drawing file name (life cycle, sort number, drawing kind,
// number, revision) from which the page builds that name. The DTD 03 page
// adds the target work type.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include "AttrPageCycle.h"
#include "ClrCtrls.h"

class CNodeOb;

// What the two drawing name pages share; each exported page is this page on
// its own template.
class CDrawingNamePage : public CPropertyPage {
  DECLARE_DYNAMIC(CDrawingNamePage)

 public:
  enum {
    IDC_NUMBER_RO = 1150, IDC_LAST = 1186, IDC_DRAWTYPE_BTN = 1098, IDC_CONKIND_BTN = 25152,
    IDC_SORTNUM = 1242, IDC_LIFECYCLE = 1129, IDC_HISTORY = 1184, IDC_DRAWTYPE = 1131, IDC_SOFT = 1148,
    IDC_SCALE = 1105, IDC_NUM = 1149, IDC_NAME = 1145, IDC_FILENAME = 1206, IDC_DRAWER = 1147,
    IDC_CONKINDNUM = 25150, IDC_CONKIND = 25151,
    IDC_LABEL_NUMBER_RO = 14004, IDC_GROUP = 14005, IDC_LABEL_LIFECYCLE = 14006, IDC_LABEL_SORTNUM = 14007,
    IDC_LABEL_DRAWTYPE = 14008, IDC_LABEL_NUM = 14009, IDC_LABEL_HISTORY = 14010
  };

  ~CDrawingNamePage() override;

  int SetData(CNodeOb* pData);
  int SelectEditCtrl(CString strDataPath, int nDataNo);
  void ReadOnlyCon(int bReadOnly);
  void SaveHistoryCandidate();

  CEdit m_edtNumberRO;
  CButton m_btnLast;
  CButton m_btnDrawType;
  CButton m_btnConKind;
  CClrComboBox m_cmbSortNum;
  CClrComboBox m_cmbLifeCycle;
  CClrComboBox m_cmbHistory;
  CClrEdit m_edtDrawType;
  CClrEdit m_edtSoft;
  CClrEdit m_edtScale;
  CClrEdit m_edtNum;
  CClrEdit m_edtName;
  CClrEdit m_edtFileName;
  CClrEdit m_edtDrawer;
  CClrEdit m_edtConKindNum;
  CClrEdit m_edtConKind;

  CWnd* m_pParentSheet = nullptr;
  CNodeOb* m_pData = nullptr;
  int m_bSettingData = 0;
  CNodeOb* m_pFileNameNode = nullptr;

 protected:
  CDrawingNamePage(UINT nIDTemplate, bool b16);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  // The page's coloured controls: bound ones first, in binding order.
  int Table(attrpage::CtrlEntry* pOut);
  attrpage::Trees SheetTrees() const;

  void SetLifeCycle();
  void SetSortNum();
  void SetDrawType();
  void SetHistory();
  void GetLifeCycle();
  void GetSortNum();
  void GetDrawType();
  void GetHistory();
  void EraseDrawFileCtrl();
  int CanCreateDrawFile();
  int CreateDrawFileFromCtrl();
  void UpdateDrawFileName();

  afx_msg void OnDrawtypeBtn();
  afx_msg void OnLastbtn();
  afx_msg void OnConKindBtn();
  afx_msg void OnUpdateDrawType(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnUpdateLifeCycle(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnUpdateSortNum(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnUpdateHistory(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnChangedCtrls(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 protected:
  bool m_b16;
};

// DTD 03 family (dialog 25113).
class CDrawing16Page1 : public CDrawingNamePage {
  DECLARE_DYNCREATE(CDrawing16Page1)

 public:
  enum { IDD = 25113 };
  CDrawing16Page1();
  ~CDrawing16Page1() override;

 protected:
  DECLARE_MESSAGE_MAP()
};

// DTD 02 family (dialog 25032).
class CDrawingPage1 : public CDrawingNamePage {
  DECLARE_DYNCREATE(CDrawingPage1)

 public:
  enum { IDD = 25032 };
  CDrawingPage1();
  ~CDrawingPage1() override;

 protected:
  DECLARE_MESSAGE_MAP()
};
