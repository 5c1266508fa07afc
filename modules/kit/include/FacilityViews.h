// The item view of the facility documents (設備図書) that the electrical
// equipment modules of both DTD families show under the facility list: a
// sheet with the title and its descriptions on one page and three reserve
// fields on the other, above the original-file view of the title. The two
// pages behave alike in both families and differ only in their dialog
// templates: each family derives its page classes from the two bases here
// and its document hands them to the view (CFacilityDocHost).
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include <memory>

#include "BaseDoc.h"
#include "ClrCtrls.h"
#include "FacilityDocHost.h"
#include "ItemSheets.h"
#include "ItemViews.h"

class CNodeList;
class CNodeOb;

// 設備図書名称・説明文: the title, the contractor's and the orderer's
// descriptions. The pages always bind the control definitions of the data
// kind "facility", whatever view hosts them.
class CFacilityNamePage : public CPropertyPage {
  DECLARE_DYNAMIC(CFacilityNamePage)

 public:
  enum { IDC_NAME = 1090, IDC_CONTNOTE = 1091, IDC_ORDERNOTE = 1092 };
  ~CFacilityNamePage() override;

  int SetData(CNodeOb* pData);
  // Compares the path with the title, the orderer's and the contractor's
  // description, in this order; 1 when one matched (the page is made active
  // and the edit focused).
  int SelectEditCtrl(CString strDataPath, int nDataNo);
  void SaveHistoryCandidate();
  void ReadOnlyCon(int bReadOnly);

  CClrEdit m_edtName;
  CClrEdit m_edtContNote;
  CClrEdit m_edtOrderNote;
  CWnd* m_pParentSheet = nullptr;

 protected:
  explicit CFacilityNamePage(UINT nIDTemplate);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  afx_msg void OnChangedName(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// 予備: three reserve fields, numbered 1 to 3.
class CFacilityReservePage : public CPropertyPage {
  DECLARE_DYNAMIC(CFacilityReservePage)

 public:
  enum { IDC_RESERVE1 = 1228, IDC_RESERVE2 = 1032, IDC_RESERVE3 = 1103 };
  ~CFacilityReservePage() override;

  int SetData(CNodeOb* pData);
  // The three fields share their path: path and number must both match.
  int SelectEditCtrl(CString strDataPath, int nDataNo);
  void ReadOnlyCon(int bReadOnly);

  CClrEdit m_edtReserve1;
  CClrEdit m_edtReserve2;
  CClrEdit m_edtReserve3;
  CWnd* m_pParentSheet = nullptr;

 protected:
  explicit CFacilityReservePage(UINT nIDTemplate);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  DECLARE_MESSAGE_MAP()
};

// The sheet "設計図書": the family's two pages, added when the view first
// makes its window.
class CFacilitySheet : public CPropertySheet, public CItemSheet {
  DECLARE_DYNAMIC(CFacilitySheet)

 public:
  explicit CFacilitySheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CFacilitySheet() override;

  // Takes the pages (owned) and adds them in this order; once only.
  bool SetPages(CFacilityNamePage* pName, CFacilityReservePage* pReserve);
  CFacilityNamePage* NamePage() const { return m_pName.get(); }
  CFacilityReservePage* ReservePage() const { return m_pReserve.get(); }

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return CSize(m_nWidth, m_nHeight); }

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  std::unique_ptr<CFacilityNamePage> m_pName;
  std::unique_ptr<CFacilityReservePage> m_pReserve;
  int m_nWidth = 0;
  int m_nHeight = 0;
};

// The item view of a facility title.
class CFacilityView : public CItemInputView {
  DECLARE_DYNCREATE(CFacilityView)

 public:
  CFacilityView();
  CFacilitySheet* GetFacilitySheet() const { return static_cast<CFacilitySheet*>(m_pSheet); }

 protected:
  // The pages come from the document before the sheet's window is made.
  bool PrepareSheet() override;
  CFacilityDocHost* Host() const;
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  // The documents' facility file operations show the title again.
  UINT ReloadHint() const override { return 2225; }
};
