// The design document sheet of the twelve B and D binders that hold titles:
// the document name with the two descriptions, and the three reserve
// fields. One sheet class serves every binder; its control names are formed
// from the binder's data kind ("b_spc" gives "b_spc_name"), so the control
// definition file rules each binder apart.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include "MechDrawPages.h"

class CBaseDoc;
class CNodeOb;

class CMechDesignPage1 : public CMechAttrPage {
  DECLARE_DYNCREATE(CMechDesignPage1)

 public:
  enum { IDD = 25141, IDC_NAME = 1090, IDC_CONTNOTE = 1091, IDC_ORDERNOTE = 1092 };
  CMechDesignPage1();

  CClrEdit m_edtName;
  CClrEdit m_edtContNote;
  CClrEdit m_edtOrderNote;

 protected:
  std::vector<Entry> Entries() override;
  attrpage::Trees PageTrees() override;
  afx_msg void OnChangedName(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  CString m_names[3];
};

class CMechDesignPage2 : public CMechAttrPage {
  DECLARE_DYNCREATE(CMechDesignPage2)

 public:
  enum { IDD = 25142, IDC_RESERVE1 = 1228, IDC_RESERVE2 = 1032, IDC_RESERVE3 = 1103 };
  CMechDesignPage2();

  CClrEdit m_edtReserve[3];

 protected:
  std::vector<Entry> Entries() override;
  attrpage::Trees PageTrees() override;
  bool ComparesNumber() const override { return true; }

 private:
  CString m_names[3];
};

class CMechDesignSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CMechDesignSheet)

 public:
  explicit CMechDesignSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CMechDesignSheet() override;

  // The binder's data kind; set before the window is created (the pages
  // name their controls with it when they are initialised).
  void SetDataName(const CString& strDataName) { m_strDataName = strDataName; }
  CString GetDataName() const { return m_strDataName; }
  // The document the definitions come from: the current thread's document
  // frame's, else the parent view's.
  CBaseDoc* GetBaseDoc() const;

  int SetData(CNodeOb* pData);
  void SelectEditCtrl(CString strDataPath, int nDataNo);
  int SaveHistoryCandidate();
  // The document's read-only state: every edit of both pages follows it.
  void ReadOnlyCon(int bReadOnly);

  int SheetWidth() const { return m_nWidth; }
  int SheetHeight() const { return m_nHeight; }

  CMechDesignPage1 m_page1;
  CMechDesignPage2 m_page2;

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  CString m_strDataName;
  int m_nWidth = 0;
  int m_nHeight = 0;
};

// The mechanical-works standards' names for the design-document sheet and
// its two pages, one set for the family.
using CMekan16Sheet = CMechDesignSheet;
using CMekan16Page1 = CMechDesignPage1;
using CMekan16Page2 = CMechDesignPage2;
