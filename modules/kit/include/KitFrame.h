// The main window the module families share: the framework's document
// frame with the title-add, utility pane, CSV and option commands, the
// window state kept on closing, the answers to the check pages' selection
// messages and the pieces of pane building and view switching every family
// repeats. A family's frame derives from it and fills in the hooks.
#pragma once

#include <afxwin.h>

#include "MainFrameBase.h"

class CBaseDoc;
class CLeftViewBase;
class COutputCsvDlg;

class CKitFrame : public CMainFrameBase {
  DECLARE_DYNAMIC(CKitFrame)

 public:
  enum : UINT {
    WM_SELECT_DRAWING = WM_USER + 113,  // wParam: a data node to select in the tree and the list
    WM_SELECT_NOINPUT = WM_USER + 115,  // wParam: a NOINPCHK_DATA of the input check
    WM_INPUT_GOTOITEM = 1152,           // to the input view: show the list's selected record
  };

  CKitFrame();
  ~CKitFrame() override;

  // The number of the data view set shown now (0: the empty views).
  int GetCurDataView() const { return m_nCurDataView; }

  void GetCurDsn(char* pszDsn) override;
  long GetServerName(CString& strName) override;

 protected:
  // ---- Hooks --------------------------------------------------------------------------------
  // Whether the tree's answer lets the title-add command run.
  virtual bool TitleAddAllowed(CLeftViewBase* pTree);
  // Whether the add-file folders are kept per kind; otherwise the one
  // folder of LastAddFolder is used and remembered.
  virtual bool FoldersPerKind() = 0;
  virtual CString& LastAddFolder() = 0;
  // The document the CSV output writes, and the writing itself.
  virtual CBaseDoc* CsvDoc() = 0;
  virtual void WriteCsv(CBaseDoc* pDoc, COutputCsvDlg& dlg) = 0;
  virtual void RunOptions() = 0;
  // Keeps what the next window opens with; called as the window closes.
  virtual void StoreFrameState() {}

  // ---- Helpers ------------------------------------------------------------------------------
  // The splitters with the tree and the empty view set 0; false when the
  // tree class is missing or the splitters cannot be made.
  bool CreatePanes(CRuntimeClass* pTree, CCreateContext* pContext);
  // The panes' start-up state once every view set is added.
  void FinishPanes(bool bShowUtility);
  // 1 when the utility pane is shown, 0 when hidden, -1 without panes.
  int UtilityPaneState();
  // The active view when the document takes changes, else null.
  CView* WritableActiveView();
  // Shows the current view set: with bFull the list with its input view
  // and, with bOrgFile, the original-file view below it; otherwise the
  // right pane's view nSingle alone.
  void ShowViewSet(const CString& strDataName, bool bFull, bool bOrgFile, int nSingle);

  afx_msg void OnClose();
  afx_msg void OnHyodaiAdd();
  afx_msg void OnUpdateHyodaiAdd(CCmdUI* pCmdUI);
  afx_msg void OnShowUtility();
  afx_msg void OnUpdateShowUtility(CCmdUI* pCmdUI);
  afx_msg void OnOutputCsv();
  afx_msg void OnOption();
  afx_msg virtual LRESULT OnSelectData(WPARAM wParam, LPARAM lParam);
  afx_msg virtual LRESULT OnSelectNoInp(WPARAM wParam, LPARAM lParam);

  int m_nCurDataView = 0;

  DECLARE_MESSAGE_MAP()
};
