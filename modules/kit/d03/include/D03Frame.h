// The main window of a construction of the 2004-2005 family: the
// framework's document frame with this family's panes per data kind, the
// add-file folders, the title-add, CSV and option commands and the answers
// to the check pages' selection messages. Each module of the family
// derives its own frame class from it, named with the module's word, and
// hands it the module's view classes.
#pragma once

#include <afxwin.h>

#include "D03Module.h"
#include "MainFrameBase.h"

class CD03Doc;
class CD03Option;
class CNodeOb;

namespace d03 {

// The classes of one module's views. A lookup that answers null (or is
// absent) leaves that pane of the kind to the empty view.
struct ViewClasses {
  CRuntimeClass* (*tree)();
  CRuntimeClass* (*list)();
  // The input view of a data kind (its item sheet or drawing pages).
  CRuntimeClass* (*input)(const char* dataName);
  // The module's original-file view of the title kinds.
  CRuntimeClass* (*orgFile)();
  // Runs the module's option dialog over the frame.
  void (*options)(CWnd* pParent, CD03Doc* pDoc);
};

// The data kinds that have their own list, input and original-file views,
// in the order the frame adds them (the facility kind only in a module
// with facility documents).
int FrameKinds(const D03Module& module, const char** pNames, int nMax);

}  // namespace d03

class CD03Frame : public CMainFrameBase {
  DECLARE_DYNAMIC(CD03Frame)

 public:
  CD03Frame(const d03::D03Module& module, const d03::ViewClasses& views);
  ~CD03Frame() override;

  enum : UINT {
    WM_SELECT_DRAWING = WM_USER + 113,  // wParam: a drawing node of the file name check
    WM_SELECT_NOINPUT = WM_USER + 115,  // wParam: a NOINPCHK_DATA of the input check
    WM_INPUT_GOTOITEM = 1152,           // to the input view: show the list's selected record
  };

  const d03::D03Module& Module() const { return m_module; }
  CD03Option& Option() const;
  // The number of the data view set shown now (0: the empty views).
  int GetCurDataView() const { return m_nCurDataView; }

  // The utility pane's state the next window of the module opens with.
  static int UtilityPaneShown();
  static void SetUtilityPaneShown(int bShown);

  // ---- The framework's operations -----------------------------------------------------
  int CanDataNew() override;
  int CanNewFileData() override;
  CString GetFileAddDlgOpenPath() override;
  void GetCurDsn(char* pszDsn) override;
  long GetServerName(CString& strName) override;
  CWnd* SwitchView(CString strDataName, CNodeOb* pNode) override;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  CD03Doc* GetD03Doc();

  afx_msg void OnClose();
  afx_msg void OnHyodaiAdd();
  afx_msg void OnUpdateHyodaiAdd(CCmdUI* pCmdUI);
  afx_msg void OnShowUtility();
  afx_msg void OnUpdateShowUtility(CCmdUI* pCmdUI);
  afx_msg void OnOutputCsv();
  afx_msg void OnOption();
  afx_msg LRESULT OnSelectData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectNoInp(WPARAM wParam, LPARAM lParam);

  const d03::D03Module& m_module;
  const d03::ViewClasses& m_views;
  int m_nCurDataView = 0;

  DECLARE_MESSAGE_MAP()
};
