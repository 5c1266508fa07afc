// The panes beside the data views of the document window: the utility pane
// (daily management folder, duplicate drawing names, input check) under
// everything, the assist pane that explains the focused input under the
// binder tree, and the filler views and list of empty places.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxdlgs.h>

class CDrawFallOnList;
class CDrawFallOnPage;
class CFilePageLink;
class CNoInpChkPage;
class CNoInpList;
struct assist_data;

class CUtilitySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CUtilitySheet)

 public:
  CUtilitySheet();
  ~CUtilitySheet() override;

  CPropertyPage* GetFilePage() { return m_pFilePage; }
  CDrawFallOnPage* GetDrawFallOnPage() { return m_pDrawFallOnPage; }
  CNoInpChkPage* GetNoInpChkPage() { return m_pNoInpChkPage; }

 protected:
  CPropertyPage* m_pFilePage;
  CDrawFallOnPage* m_pDrawFallOnPage;
  CNoInpChkPage* m_pNoInpChkPage;
};

class CUtilityView : public CView {
  DECLARE_DYNCREATE(CUtilityView)

 public:
  CUtilityView();
  ~CUtilityView() override;

  // The class of the daily management folder page (a CPropertyPage that
  // is also a CFilePageLink); without one the tab holds an empty page.
  static void SetFilePageClass(CRuntimeClass* pClass);
  static CRuntimeClass* GetFilePageClass();

  CPropertyPage* GetFilePage();
  CFilePageLink* GetFilePageLink();
  CString GetFilePagePath();
  void SetFilePathPath(CString strPath);
  // Makes every page whose tab text is the title the active one.
  void SelectTab(CString strTitle);
  // The caption of the active page's tab.
  CString GetActiveTabText();
  void ShowFallOnList(CDrawFallOnList* p1, CDrawFallOnList* p2, CDrawFallOnList* p3, CDrawFallOnList* p4,
                      CDrawFallOnList* p5);
  void DelFallOnList();
  void ShowNoInpList(CNoInpList* pList);
  void DelNoInpList();
  void ReSizeCtrl();
  CUtilitySheet& GetSheet() { return m_sheet; }

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  virtual void StartProcess();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();

  CUtilitySheet m_sheet;
  CBrush m_brush;
  COLORREF m_crFace;

  DECLARE_MESSAGE_MAP()
};

class CExpPage : public CPropertyPage {
  DECLARE_DYNAMIC(CExpPage)

 public:
  enum { IDD = 25070, IDC_TEXT = 12012 };
  CExpPage();
  CStatic m_ctrlText;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  void PlaceText();
  DECLARE_MESSAGE_MAP()
};

class CExpSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CExpSheet)

 public:
  CExpSheet();
  CExpPage m_page;
  CSize m_sizeMin = CSize(0, 0);
};

class CAssistView : public CScrollView {
  DECLARE_DYNCREATE(CAssistView)

 public:
  CAssistView();
  ~CAssistView() override;

  // The focused control's explanation from its record.
  void ShowExplain(assist_data* pData);
  void ClearExplain();
  void SetText(CString strText);
  CString GetText();
  void ResizeSheet();
  CExpSheet& GetSheet() { return m_sheet; }
  // The text ShowExplain puts into the box for an explanation node.
  static CString ExplainText(class CNodeOb* pExplain);

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  virtual void StartProcess();
  afx_msg void OnSize(UINT nType, int cx, int cy);

  CExpSheet m_sheet;

  DECLARE_MESSAGE_MAP()
};

// Stands where a data kind has no view of its own.
class CEmptyView : public CScrollView {
  DECLARE_DYNCREATE(CEmptyView)

 public:
  CEmptyView();
  ~CEmptyView() override;
  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  CBrush m_brush;
  DECLARE_MESSAGE_MAP()
};

// A list control that shows a text where its rows would be while it has none.
// The list paints its rows itself; the text is a note window over the
// empty area that follows the rows and the size.
class CEmptyListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CEmptyListCtrl)

 public:
  CEmptyListCtrl();
  ~CEmptyListCtrl() override;
  void UpdateNote();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  CStatic m_note;
  DECLARE_MESSAGE_MAP()
};
