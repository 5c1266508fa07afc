// The input pane of the nine document binders of the building repair works
// module (everything but the completed drawings): the view under a binder's
// list, its sheet with the three pages of a document's attributes, and the
// options dialog's page of the values new documents receive.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include <vector>

#include "AttrPageCycle.h"
#include "ClrCtrls.h"
#include "ItemSheets.h"
#include "ItemViews.h"
#include "KitOptionPages.h"

class CBaseDoc;
class CNodeOb;
class CRepraDoc;

namespace repra {
// The input view of a document binder; null for the completed drawings and
// any other kind.
CRuntimeClass* CommonViewClass(const char* pszDataName);
// The options dialog's default-values page of the document binders.
kit::OptionPage CommonDefaultsPage();
// The small classes of the other documents under a large class, in list
// order; none for a class the standard does not name.
std::vector<CString> OthrsSmallGroups(const CString& strBigGroup);
// The large class whose small class is typed in freely.
extern const char kOthrsFreeBigGroup[];
}  // namespace repra

// What the three document pages share: the data kind of the hosting view,
// its document's set-up trees of that kind, and the page cycle over a table
// of the page's controls.
class CRepraPageBase : public CPropertyPage {
  DECLARE_DYNAMIC(CRepraPageBase)

 public:
  // The controls show the node's values (null: nothing). 0.
  virtual int SetData(CNodeOb* pData);
  // Focuses the control bound to the data path and makes the page active:
  // 1; 0 when no control of the page edits it.
  virtual int SelectEditCtrl(CString strDataPath);
  virtual void ReadOnlyCon(int bReadOnly);
  CString GetDataName() const { return m_strDataName; }

  CWnd* m_pParentSheet = nullptr;

 protected:
  explicit CRepraPageBase(UINT nIDTemplate);

  // The page's controls: id, member, name suffix after "<kind>_".
  struct Ctl {
    int nId;
    CWnd* pWnd;
    const char* pszSuffix;
  };
  virtual std::vector<Ctl> Ctls() = 0;
  // The lists the controls take besides their definitions.
  virtual unsigned Lists() const { return attrpage::kExplain; }
  std::vector<attrpage::CtrlEntry> Table();
  attrpage::Trees Trees() const;
  CItemInputView* HostView() const;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  DECLARE_MESSAGE_MAP()

 protected:
  CString m_strDataName;
  std::vector<CString> m_names;  // the control names, kept for the table
};

// 資料情報: large and small class, name, subtitle, creating software and
// date. On the other documents the small classes follow the large class,
// and the large class その他の資料 takes a typed small class instead.
class CRepraPage1 : public CRepraPageBase {
  DECLARE_DYNCREATE(CRepraPage1)

 public:
  enum {
    IDD = 25083,
    IDC_BIGGROUP = 25061,
    IDC_SMALLGROUP = 25057,
    IDC_SMALLEDIT = 25080,
    IDC_NAME = 25058,
    IDC_SECONDNAME = 25065,
    IDC_SOFTNAME = 25060,
    IDC_MAKEDATE = 25059,
  };
  CRepraPage1();

  int SetData(CNodeOb* pData) override;
  int SelectEditCtrl(CString strDataPath) override;
  void ReadOnlyCon(int bReadOnly) override;
  void SaveHistoryCandidate();
  // Whether the typed small class is in use in place of the list.
  bool FreeSmallGroup() const { return m_bFreeSmall; }

  CClrComboBox m_cmbBigGroup;
  CClrComboBox m_cmbSmallGroup;
  CClrEdit m_edtSmallGroup;
  CClrEdit m_edtName;
  CClrEdit m_edtSecondName;
  CClrEdit m_edtSoftName;
  CClrDateTimeCtrl m_dtcMakeDate;

 protected:
  std::vector<Ctl> Ctls() override;
  unsigned Lists() const override { return attrpage::kExplain | attrpage::kLists; }
  BOOL OnInitDialog() override;
  // The small-class inputs for the large class shown; bClear empties the
  // typed small class when it comes into use.
  void RebuildSmallGroups(bool bClear);
  void ShowFreeSmallGroup(bool bFree);

  afx_msg void OnChangedCtrls(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBigGroupChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  bool m_bFreeSmall = false;
};

// 受注者説明文: the contractor's explanation, kept out of the history.
class CRepraPage2 : public CRepraPageBase {
  DECLARE_DYNCREATE(CRepraPage2)

 public:
  enum { IDD = 25087, IDC_RECEIVENOTE = 25056 };
  CRepraPage2();
  void SaveHistoryCandidate() {}

  CClrEdit m_edtReceiveNote;

 protected:
  std::vector<Ctl> Ctls() override;
};

// 予備: the three reserve fields.
class CRepraPage3 : public CRepraPageBase {
  DECLARE_DYNCREATE(CRepraPage3)

 public:
  enum { IDD = 25088, IDC_RESERVE1 = 25062, IDC_RESERVE2 = 25063, IDC_RESERVE3 = 25064 };
  CRepraPage3();
  // The reserve fields are not searched.
  int SelectEditCtrl(CString) override { return 0; }

  CClrEdit m_edtReserve1;
  CClrEdit m_edtReserve2;
  CClrEdit m_edtReserve3;

 protected:
  std::vector<Ctl> Ctls() override;
};

class CCommonSheet : public CPropertySheet, public CItemSheet {
  DECLARE_DYNAMIC(CCommonSheet)

 public:
  explicit CCommonSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CCommonSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return CSize(m_nWidth, m_nHeight); }

  BOOL OnInitDialog() override;

  CRepraPage1 m_page1;
  CRepraPage2 m_page2;
  CRepraPage3 m_page3;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  int m_nWidth = 0;
  int m_nHeight = 0;
};

class CCommonView : public CItemInputView {
  DECLARE_DYNCREATE(CCommonView)

 public:
  CCommonView();
  CCommonSheet* GetSheet() const { return static_cast<CCommonSheet*>(m_pSheet); }
  CRepraDoc* GetRepraDoc() const;

 protected:
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  UINT ReloadHint() const override;
  // The repair documents' pages store their history on close whether or
  // not an item is still selected.
  int SavesHistoryOnlyWithNode() const override { return 0; }
};

// 既定値の設定: the small class each document binder gives its new
// documents, and the other documents' large class; stored into the module's
// options when the dialog closes with OK.
class CRepraDefOp : public CPropertyPage {
  DECLARE_DYNCREATE(CRepraDefOp)

 public:
  enum {
    IDD = 25089,
    IDC_ENABLE = 25069,
    IDC_PLAN = 25070,  // 25070 … 25077: the eight small classes in binder order
    IDC_OTHRS_BIG = 25078,
    IDC_OTHRS_SMALL = 25079,
  };
  CRepraDefOp();
  ~CRepraDefOp() override;

  CButton m_chkEnable;
  CClrComboBox m_cmb[10];  // IDC_PLAN … IDC_OTHRS_SMALL

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  afx_msg void OnEnable();
  afx_msg void OnBigGroupChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  // The option value each list stands for.
  CString* Target(int n) const;
  void EnableLists(bool bEnable);
  // Selects the stored value; one the list lacks is added, so that it is
  // shown and kept.
  void SelectStored(CComboBox& box, const CString& strValue);
  void RebuildOthrsSmall();
};
