// The completed drawings of the building repair works: the three pages of
// a drawing's attributes, their sheet and the input view that hosts it,
// the floor and construction-kind dialogs of page 1, and the options page
// with the values new drawings receive.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

#include <vector>

#include "AttrPageCycle.h"
#include "ClrCtrls.h"
#include "ItemViews.h"
#include "KitOptionPages.h"
#include "SheetBases.h"

class CNodeOb;
class CRepraDoc;

namespace repra {
// The data kind of the completed drawings.
extern const char kDrawfKind[];
// The texts of the node's children of that name, in document order.
std::vector<CString> ChildTexts(CNodeOb* pNode, const char* pszName);
// Puts the texts in place of all the node's children of that name, where
// the first of them stood (at the end when there was none).
void ReplaceChildren(CNodeOb* pNode, const char* pszName, const std::vector<CString>& texts);
}  // namespace repra

// What the three pages share: the table of their controls and the steps
// every attribute page takes over it.
class CDrawfPageBase : public CPropertyPage {
  DECLARE_DYNAMIC(CDrawfPageBase)

 public:
  int SetData(CNodeOb* pNode);
  // Activates the page and focuses the first control bound to the path: 1;
  // else 0.
  int SelectEditCtrl(CString strDataPath);
  void ReadOnlyCon(int bReadOnly);
  CWnd* m_pParentSheet = nullptr;

 protected:
  explicit CDrawfPageBase(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}
  struct Ctl {
    CWnd* pWnd;
    int nId;
    const char* pszName;
  };
  virtual std::vector<Ctl> Ctls() = 0;
  std::vector<attrpage::CtrlEntry> Table();
  attrpage::Trees Trees();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  DECLARE_MESSAGE_MAP()
};

// 図面情報: name, kind, floors, counts, scale, electronic original, codes
// and construction kind; the two 複数 buttons open the floor and kind
// dialogs.
class CDrawfRepraPage1 : public CDrawfPageBase {
  DECLARE_DYNCREATE(CDrawfRepraPage1)

 public:
  enum {
    IDD = 25091,
    IDC_NAME = 25081, IDC_TYPE = 25082, IDC_FLOOR = 25083, IDC_ALL = 25084, IDC_NUM = 25085, IDC_SCALE = 25086,
    IDC_INSTCODE = 25087, IDC_BUILDCODE = 25088, IDC_KIND = 25089, IDC_CADFILE = 25090,
    IDC_FLOOR_BTN = 25103, IDC_KIND_BTN = 25104
  };
  CDrawfRepraPage1();
  ~CDrawfRepraPage1() override;

  void SaveHistoryCandidate();
  // The drawing the page's view shows, null without.
  CNodeOb* CurrentNode();

  CClrEdit m_edtName, m_edtFloor, m_edtAll, m_edtNum, m_edtScale, m_edtInstCode, m_edtBuildCode;
  CClrComboBox m_cmbType, m_cmbCadFile, m_cmbKind;

  afx_msg void OnDrawfFloorBtn();
  afx_msg void OnDrawfKindBtn();

 protected:
  std::vector<Ctl> Ctls() override;
  afx_msg void OnChangedCtrls(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// 受注者説明文.
class CDrawfRepraPage2 : public CDrawfPageBase {
  DECLARE_DYNCREATE(CDrawfRepraPage2)

 public:
  enum { IDD = 25092, IDC_NOTE = 25094 };
  CDrawfRepraPage2();
  ~CDrawfRepraPage2() override;
  // The explanation is never kept as history or candidate.
  void SaveHistoryCandidate() {}

  CClrEdit m_edtNote;

 protected:
  std::vector<Ctl> Ctls() override;
};

// 予備 1 to 3.
class CDrawfRepraPage3 : public CDrawfPageBase {
  DECLARE_DYNCREATE(CDrawfRepraPage3)

 public:
  enum { IDD = 25093 };
  CDrawfRepraPage3();
  ~CDrawfRepraPage3() override;

  CClrEdit m_edtReserve1, m_edtReserve2, m_edtReserve3;

 protected:
  std::vector<Ctl> Ctls() override;
};

class CDrawfSheet : public CDrawingSheetBase, public CItemSheet {
  DECLARE_DYNAMIC(CDrawfSheet)

 public:
  explicit CDrawfSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CDrawfSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  // Pages 1 and 2; the reserve fields are not searched.
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return m_size; }

  BOOL OnInitDialog() override;

  CDrawfRepraPage1 m_page1;
  CDrawfRepraPage2 m_page2;
  CDrawfRepraPage3 m_page3;

 protected:
  CSize m_size{0, 0};
};

// The input view of "drawingf": the sheet above, the drawing's original
// files in the original-file view below.
class CDrawfView : public CItemInputView {
  DECLARE_DYNCREATE(CDrawfView)

 public:
  CDrawfView();
  CDrawfSheet* GetDrawfSheet() const { return static_cast<CDrawfSheet*>(m_pSheet); }
  // Shows the current node on the sheet and lists its original files;
  // no row is selected.
  int SetData();

 protected:
  CRepraDoc* GetRepraDoc() const;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  UINT ReloadHint() const override { return 3262; }
};

// The floors of a drawing: five edits over the node's first five 階数.
// The node changes only on OK; Esc leaves it as it was.
class CDrawfFloorDlg : public CDialog {
 public:
  enum { IDD = 25097, IDC_FIRST = 25108 };
  explicit CDrawfFloorDlg(CNodeOb* pNode, CWnd* pParent = nullptr);

  CClrEdit m_edt[5];

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CNodeOb* m_pNode;
};

// The construction kinds of a drawing: five lists over the node's first
// five 工事種別, changed only on OK.
class CDrawfKindDlg : public CDialog {
 public:
  enum { IDD = 25098, IDC_FIRST = 25113 };
  explicit CDrawfKindDlg(CNodeOb* pNode, CWnd* pParent = nullptr);

  CClrComboBox m_cmb[5];

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CNodeOb* m_pNode;
};

// 既定値の設定 - 完成図: the values a new completed drawing receives.
class CDrawfDefOp : public CPropertyPage {
  DECLARE_DYNCREATE(CDrawfDefOp)

 public:
  enum {
    IDD = 25096, IDC_ENABLE = 25069, IDC_TYPE = 25096, IDC_FLOOR = 25097, IDC_ALL = 25098, IDC_SCALE = 25099,
    IDC_INSTCODE = 25100, IDC_BUILDCODE = 25101, IDC_KIND = 25102
  };
  CDrawfDefOp();
  ~CDrawfDefOp() override;

  CButton m_chkEnable;
  CClrComboBox m_cmbType, m_cmbKind;
  CClrEdit m_edtFloor, m_edtAll, m_edtScale, m_edtInstCode, m_edtBuildCode;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnEnable();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void EnableCtrls(BOOL bEnable);

  // A stored kind the list does not hold, kept unless another is chosen.
  CString m_strKeptType, m_strKeptKind;
};

namespace repra {
// The input view of the completed drawings; null for another kind.
CRuntimeClass* DrawfViewClass(const char* pszDataName);
// The options page of the drawings' default values, under the page with
// the given caption.
kit::OptionPage DrawfDefPage(const char* pszParentCaption);
}  // namespace repra
