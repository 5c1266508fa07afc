// The item sheets every standard family hosts in its item views, and what
// an item view asks of a sheet. A sheet lives as a member of its view; the
// view asks it, through one interface, to show a node, to jump to the
// control of a data element, to record input history and candidates and to
// switch read-only.
#pragma once

#include <afxdlgs.h>

#include "MeetPages.h"
#include "OthrsPages.h"
#include "SheetBases.h"

class CNodeOb;

class CItemSheet {
 public:
  virtual ~CItemSheet() = default;
  virtual CPropertySheet* SheetWnd() = 0;
  // Every page shows the node (null: nothing). 0.
  virtual int SetData(CNodeOb* pData) = 0;
  // The first page that has a control bound to the path (and number, where
  // the page compares it) makes itself active and focuses the control.
  virtual void SelectEditCtrl(CString strDataPath, int nDataNo) = 0;
  // Records the input history and candidates of the page controls. 1.
  virtual int SaveHistoryCandidate() = 0;
  virtual void ReadOnlyCon(int bReadOnly) = 0;
  // The size the view scrolls by: the first page's window, recorded when
  // the sheet's window was initialised.
  virtual CSize SheetSize() const = 0;
  // The binder kind, before the window is made, for sheets whose pages
  // bind the definitions of their kind.
  virtual void SetKind(const CString& strDataName) { (void)strDataName; }
};

// The first page's window: the size a view scrolls its sheet by.
CSize FirstPageSize(CPropertySheet* pSheet);

class CMeetSheet : public CMeetSheetBase, public CItemSheet {
  DECLARE_DYNAMIC(CMeetSheet)

 public:
  explicit CMeetSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CMeetSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return m_size; }

  BOOL OnInitDialog() override;

  CMeetPage1 m_page1;
  CMeetPage2 m_page2;
  CMeetPage3 m_page3;

 protected:
  CSize m_size{0, 0};
};

class COthrsSheet : public COthrsSheetBase, public CItemSheet {
  DECLARE_DYNAMIC(COthrsSheet)

 public:
  explicit COthrsSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~COthrsSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return m_size; }

  BOOL OnInitDialog() override;

  COthrsPage1 m_page1;
  COthrsPage2 m_page2;
  COthrsPage3 m_page3;

 protected:
  CSize m_size{0, 0};
};
