// The bases of the attribute sheets of drawings, meeting records, other
// documents and construction plans. A sheet picks, when its window is
// initialised, its data kind's nodes of the document's four set-up trees so
// that every page can hand them to its controls; it keeps the minimum page
// size the module's view scrolls by and fits its tab strip to its size.
#pragma once

#include <afxdlgs.h>

// Four property sheets, one for each group of data, repeat one pattern and share no base below
// CPropertySheet. Each stores four node pointers and a minimum page size that start as null and
// zero, so its getters have nothing to give until the window has been set up. The getters carry
// the group's name, so a page has to be written for the sheet class it sits in. Pages read the
// nodes from here, while the view reads the sizes.
class CBaseDoc;
class CNodeOb;

// One class serves two kinds of drawing, so unlike the other three sheets it has to be told which
// one. SetDataName only stores the string: a call after initialisation leaves the node pointers as
// they were.
class CDrawingSheetBase : public CPropertySheet {
  DECLARE_DYNAMIC(CDrawingSheetBase)

 public:
  CDrawingSheetBase(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  CDrawingSheetBase(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  // Being explicit, it keeps a CWnd pointer from turning silently into a sheet.
  explicit CDrawingSheetBase(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CDrawingSheetBase() override;

  // "drawings" or "drawingf"; set before the window is created.
  void SetDataName(CString strDataName) { m_strDataName = strDataName; }
  CNodeOb* GetDrawingCtrlData() const { return m_pCtrlData; }
  CNodeOb* GetDrawingExplainData() const { return m_pExplainData; }
  CNodeOb* GetDrawingHistoryData() const { return m_pHistoryData; }
  CNodeOb* GetDrawingCandidateData() const { return m_pCandidateData; }
  int MinPageWidth() const { return m_nMinPageWidth; }
  int MinPageHeight() const { return m_nMinPageHeight; }
  // The document of the parent window when that is a view.
  CBaseDoc* GetBaseDoc() const;

  BOOL OnInitDialog() override;

 protected:
  // Runs on WM_CREATE, ahead of OnInitDialog; a return of -1 makes the window creation fail.
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  // WM_SIZE can arrive while the window is still being created, so the handler cannot count on
  // OnInitDialog having finished.
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  CString m_strDataName;
  // The initialisers here cover all three constructors, so an early caller reads 0 and not a
  // random size.
  int m_nMinPageWidth = 0;
  int m_nMinPageHeight = 0;
  // These point into the document's trees, so they must not be used once those trees are gone.
  CNodeOb* m_pCtrlData = nullptr;
  CNodeOb* m_pExplainData = nullptr;
  CNodeOb* m_pHistoryData = nullptr;
  CNodeOb* m_pCandidateData = nullptr;
};

// Handles a single kind of data, so no name has to be set first. It is the one sheet of the four
// that declares no GetBaseDoc.
class CMeetSheetBase : public CPropertySheet {
  DECLARE_DYNAMIC(CMeetSheetBase)

 public:
  CMeetSheetBase(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  CMeetSheetBase(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CMeetSheetBase(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CMeetSheetBase() override;

  CNodeOb* GetMeetCtrlData() const { return m_pCtrlData; }
  CNodeOb* GetMeetExplainData() const { return m_pExplainData; }
  // Among the meeting pages only CMeet16Page1 and CMeetPage1 use EDEL_ATTR_PAGE_LISTS, which
  // declares the steps for history and candidates.
  CNodeOb* GetMeetHistoryData() const { return m_pHistoryData; }
  CNodeOb* GetMeetCandidateData() const { return m_pCandidateData; }
  int MinPageWidth() const { return m_nMinPageWidth; }
  int MinPageHeight() const { return m_nMinPageHeight; }

  BOOL OnInitDialog() override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  int m_nMinPageWidth = 0;
  int m_nMinPageHeight = 0;
  CNodeOb* m_pCtrlData = nullptr;
  CNodeOb* m_pExplainData = nullptr;
  CNodeOb* m_pHistoryData = nullptr;
  CNodeOb* m_pCandidateData = nullptr;
};

class COthrsSheetBase : public CPropertySheet {
  DECLARE_DYNAMIC(COthrsSheetBase)

 public:
  COthrsSheetBase(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  COthrsSheetBase(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit COthrsSheetBase(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~COthrsSheetBase() override;

  CNodeOb* GetOthrsCtrlData() const { return m_pCtrlData; }
  CNodeOb* GetOthrsExplainData() const { return m_pExplainData; }
  CNodeOb* GetOthrsHistoryData() const { return m_pHistoryData; }
  CNodeOb* GetOthrsCandidateData() const { return m_pCandidateData; }
  int MinPageWidth() const { return m_nMinPageWidth; }
  int MinPageHeight() const { return m_nMinPageHeight; }
  // Const for the sheet only: the document comes back non-const, so a caller with a const sheet
  // can still change it.
  CBaseDoc* GetBaseDoc() const;

  BOOL OnInitDialog() override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  int m_nMinPageWidth = 0;
  int m_nMinPageHeight = 0;
  CNodeOb* m_pCtrlData = nullptr;
  CNodeOb* m_pExplainData = nullptr;
  CNodeOb* m_pHistoryData = nullptr;
  CNodeOb* m_pCandidateData = nullptr;
};

// Has the same shape as COthrsSheetBase but is an unrelated type, so a pointer to one must not be
// cast to the other. DECLARE_DYNAMIC lets IsKindOf tell them apart.
class CPlanSheetBase : public CPropertySheet {
  DECLARE_DYNAMIC(CPlanSheetBase)

 public:
  CPlanSheetBase(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  CPlanSheetBase(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPlanSheetBase(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPlanSheetBase() override;

  CNodeOb* GetPlanCtrlData() const { return m_pCtrlData; }
  CNodeOb* GetPlanExplainData() const { return m_pExplainData; }
  CNodeOb* GetPlanHistoryData() const { return m_pHistoryData; }
  CNodeOb* GetPlanCandidateData() const { return m_pCandidateData; }
  int MinPageWidth() const { return m_nMinPageWidth; }
  int MinPageHeight() const { return m_nMinPageHeight; }
  CBaseDoc* GetBaseDoc() const;

  BOOL OnInitDialog() override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  int m_nMinPageWidth = 0;
  int m_nMinPageHeight = 0;
  CNodeOb* m_pCtrlData = nullptr;
  CNodeOb* m_pExplainData = nullptr;
  CNodeOb* m_pHistoryData = nullptr;
  CNodeOb* m_pCandidateData = nullptr;
};
