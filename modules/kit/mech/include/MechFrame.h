// The main window of a mechanical-works construction: the kit's frame with
// this family's panes per data kind, the add-file folders, its CSV and
// option dialog, and the ledger binder's new files. Each
// module of the family derives its own frame class from it, named with the
// module's word, and hands it the module's view classes.
#pragma once

#include <afxwin.h>

#include "KitFrame.h"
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

class CMechFrame : public CKitFrame {
  DECLARE_DYNAMIC(CMechFrame)

 public:
  CMechFrame(const mech::MechModule& module, const mech::ViewClasses& views);
  ~CMechFrame() override;

  const mech::MechModule& Module() const { return m_module; }
  CMechOption& Option() const;

  // The utility pane's state the next window of the process opens with.
  static int UtilityPaneShown();
  static void SetUtilityPaneShown(int bShown);

  // ---- The framework's operations -----------------------------------------------------
  int CanDataNew() override;
  int CanNewFileData() override;
  void AddFileNew(CString strFileName, int nRun) override;
  void AddNewFile() override;
  CString GetFileAddDlgOpenPath() override;
  void RunApli(CString strPath) override;
  CWnd* SwitchView(CString strDataName, CNodeOb* pNode) override;

  // The ledger kind of a new file in the ledger binder: 1 facility, 2
  // equipment, 0 none. The shown title's first original file tells it
  // (unless the list has the focus), else the user chooses.
  int ChooseLedgerKind();

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  CMechDoc* GetMechDoc();

  bool FoldersPerKind() override;
  CString& LastAddFolder() override;
  CBaseDoc* CsvDoc() override;
  void WriteCsv(CBaseDoc* pDoc, COutputCsvDlg& dlg) override;
  void RunOptions() override;
  void StoreFrameState() override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // A character typed into the open menu that none of its items takes: the
  // menu's own mnemonics are matched before it is asked, so the frame gives
  // the standard answer.
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);

  const mech::MechModule& m_module;
  const mech::ViewClasses& m_views;

  DECLARE_MESSAGE_MAP()
};
