// The main window of a mechanical-works construction: the framework's
// document frame with this family's panes per data kind, the add-file
// folders, the title-add, CSV and option commands, the ledger binder's new
// files, and the answers to the check pages' selection messages. Each
// module of the family derives its own frame class from it, named with the
// module's word, and hands it the module's view classes.
#pragma once

#include <afxwin.h>

#include "MainFrameBase.h"
#include "MechModule.h"

class CMechDoc;
class CMechOption;
class CNodeOb;

namespace mech {

// The classes of one module's views. A lookup that answers null (or is
// absent) leaves that pane of the kind to the empty view.
struct ViewClasses {
  CRuntimeClass* (*tree)();
  CRuntimeClass* (*list)();
  // The input view of a data kind (its item sheet or drawing pages).
  CRuntimeClass* (*input)(const char* dataName);
  // The original-file view of a title kind.
  CRuntimeClass* (*orgFile)(const char* dataName);
  // Runs the module's option dialog over the frame.
  void (*options)(CWnd* pParent, CMechDoc* pDoc);
};

// What the frame hands the shown input view with message 1148: the new
// file's name in, the created file's path out (a path that fills its field
// has been cut and is not used), and whether the kind's original-file
// records carry a device code.
struct NewFileRequest {
  char szFileName[256];
  char szPathName[260];
  int nDeviceCode;
};
static_assert(sizeof(NewFileRequest) == 520, "the request is 520 bytes");

// The data kinds that have their own list, input and original-file views,
// in the order the frame adds them.
const char* const* FrameKinds(int* pCount);

}  // namespace mech

class CMechFrame : public CMainFrameBase {
  DECLARE_DYNAMIC(CMechFrame)

 public:
  CMechFrame(const mech::MechModule& module, const mech::ViewClasses& views);
  ~CMechFrame() override;

  enum : UINT {
    WM_SELECT_DRAWING = WM_USER + 113,  // wParam: a drawing node of the file name check
    WM_SELECT_NOINPUT = WM_USER + 115,  // wParam: a NOINPCHK_DATA of the input check
    WM_INPUT_GOTOITEM = 1152,           // to the input view: show the list's selected record
  };

  const mech::MechModule& Module() const { return m_module; }
  CMechOption& Option() const;
  // The number of the data view set shown now (0: the empty views).
  int GetCurDataView() const { return m_nCurDataView; }

  // The utility pane's state the next window of the process opens with.
  static int UtilityPaneShown();
  static void SetUtilityPaneShown(int bShown);

  // ---- The framework's operations -----------------------------------------------------
  int CanDataNew() override;
  int CanNewFileData() override;
  void AddFileNew(CString strFileName, int nRun) override;
  void AddNewFile() override;
  CString GetFileAddDlgOpenPath() override;
  void GetCurDsn(char* pszDsn) override;
  long GetServerName(CString& strName) override;
  void RunApli(CString strPath) override;
  CWnd* SwitchView(CString strDataName, CNodeOb* pNode) override;

  // The ledger kind of a new file in the ledger binder: 1 facility, 2
  // equipment, 0 none. The shown title's first original file tells it
  // (unless the list has the focus), else the user chooses.
  int ChooseLedgerKind();

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  CMechDoc* GetMechDoc();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnHyodaiAdd();
  afx_msg void OnUpdateHyodaiAdd(CCmdUI* pCmdUI);
  afx_msg void OnShowUtility();
  afx_msg void OnUpdateShowUtility(CCmdUI* pCmdUI);
  afx_msg void OnOutputCsv();
  afx_msg void OnOption();
  afx_msg LRESULT OnSelectData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectNoInp(WPARAM wParam, LPARAM lParam);

  const mech::MechModule& m_module;
  const mech::ViewClasses& m_views;
  int m_nCurDataView = 0;

  DECLARE_MESSAGE_MAP()
};
