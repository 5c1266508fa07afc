// The facility documents' input view (設備図書): a sheet with the title and
// its descriptions on one page and three reserve fields on the other, above
// the original-file view of the title. The pages always bind the control
// definitions of the data kind "facility", whatever view hosts them.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include "ClrCtrls.h"
#include "D03ItemViews.h"

class CBaseDoc;
class CNodeOb;

// 設備図書名称・説明文: the title, the contractor's and the orderer's
// descriptions.
class CFacility16Page1 : public CPropertyPage {
  DECLARE_DYNCREATE(CFacility16Page1)

 public:
  enum { IDD = 25125, IDC_NAME = 1090, IDC_CONTNOTE = 1091, IDC_ORDERNOTE = 1092 };
  CFacility16Page1();
  ~CFacility16Page1() override;

  int SetData(CNodeOb* pData);
  int SelectEditCtrl(CString strDataPath, int nDataNo);
  void SaveHistoryCandidate();
  void ReadOnlyCon(int bReadOnly);

  CClrEdit m_edtName;
  CClrEdit m_edtContNote;
  CClrEdit m_edtOrderNote;
  CWnd* m_pParentSheet = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  afx_msg void OnChangedName(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// 予備: three reserve fields, numbered 1 to 3.
class CFacility16Page2 : public CPropertyPage {
  DECLARE_DYNCREATE(CFacility16Page2)

 public:
  enum { IDD = 25126, IDC_RESERVE1 = 1228, IDC_RESERVE2 = 1032, IDC_RESERVE3 = 1103 };
  CFacility16Page2();
  ~CFacility16Page2() override;

  int SetData(CNodeOb* pData);
  int SelectEditCtrl(CString strDataPath, int nDataNo);
  void ReadOnlyCon(int bReadOnly);

  CClrEdit m_edtReserve1;
  CClrEdit m_edtReserve2;
  CClrEdit m_edtReserve3;
  CWnd* m_pParentSheet = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  DECLARE_MESSAGE_MAP()
};

class CFacilitySheet : public CPropertySheet, public CD03ItemSheet {
  DECLARE_DYNAMIC(CFacilitySheet)

 public:
  explicit CFacilitySheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CFacilitySheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return CSize(m_nWidth, m_nHeight); }

  BOOL OnInitDialog() override;

  CFacility16Page1 m_page1;
  CFacility16Page2 m_page2;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  int m_nWidth = 0;
  int m_nHeight = 0;
};

// The input view of a facility title: the document's facility operations
// for its original files.
class CFacilityView : public CD03InputView {
  DECLARE_DYNCREATE(CFacilityView)

 public:
  CFacilityView();

 protected:
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  // The document's facility file operations show the title again.
  UINT ReloadHint() const override { return 2225; }
};
