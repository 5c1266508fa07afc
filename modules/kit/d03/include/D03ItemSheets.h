// The property sheets the item views of the 2004-2005 family host:
// drawings, meeting records, other documents and construction plans, each
// on the framework's attribute pages of the family's data layout. A sheet
// lives as a member of its view; the view asks it, through one interface,
// to show a node, to jump to the control of a data element, to record input
// history and candidates and to switch read-only.
#pragma once

#include <afxdlgs.h>

#include "DrawingPage1.h"
#include "DrawingPages.h"
#include "MeetPages.h"
#include "OthrsPages.h"
#include "PlanPages.h"
#include "SheetBases.h"

class CNodeOb;

// What an item view asks of its sheet.
class CD03ItemSheet {
 public:
  virtual ~CD03ItemSheet() = default;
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
  // The binder kind, before the window is made (drawing sheets bind the
  // definitions of their kind).
  virtual void SetKind(const CString& strDataName) { (void)strDataName; }
};

// Drawing entries of the ordered and the completion drawings: name and file
// name, reference point, descriptions, new layers, reserve fields.
class CD03DrawingSheet : public CDrawingSheetBase, public CD03ItemSheet {
  DECLARE_DYNAMIC(CD03DrawingSheet)

 public:
  explicit CD03DrawingSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CD03DrawingSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return m_size; }
  void SetKind(const CString& strDataName) override { SetDataName(strDataName); }

  BOOL OnInitDialog() override;

  CDrawing16Page1 m_page1;
  CDrawing16Page2 m_page2;
  CDrawing16Page3 m_page3;
  CDrawing16Page4 m_page4;
  CDrawing16Page5 m_page5;

 protected:
  CSize m_size{0, 0};
};

class CD03MeetSheet : public CMeetSheetBase, public CD03ItemSheet {
  DECLARE_DYNAMIC(CD03MeetSheet)

 public:
  explicit CD03MeetSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CD03MeetSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return m_size; }

  BOOL OnInitDialog() override;

  CMeet16Page1 m_page1;
  CMeet16Page2 m_page2;
  CMeet16Page3 m_page3;

 protected:
  CSize m_size{0, 0};
};

class CD03OthrsSheet : public COthrsSheetBase, public CD03ItemSheet {
  DECLARE_DYNAMIC(CD03OthrsSheet)

 public:
  explicit CD03OthrsSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CD03OthrsSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return m_size; }

  BOOL OnInitDialog() override;

  COthrs16Page1 m_page1;
  COthrs16Page2 m_page2;

 protected:
  CSize m_size{0, 0};
};

class CD03PlanSheet : public CPlanSheetBase, public CD03ItemSheet {
  DECLARE_DYNAMIC(CD03PlanSheet)

 public:
  explicit CD03PlanSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CD03PlanSheet() override;

  CPropertySheet* SheetWnd() override { return this; }
  int SetData(CNodeOb* pData) override;
  void SelectEditCtrl(CString strDataPath, int nDataNo) override;
  int SaveHistoryCandidate() override;
  void ReadOnlyCon(int bReadOnly) override;
  CSize SheetSize() const override { return m_size; }

  BOOL OnInitDialog() override;

  CPlan16Page1 m_page1;
  CPlan16Page2 m_page2;

 protected:
  CSize m_size{0, 0};
};
