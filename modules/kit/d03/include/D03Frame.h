// The main window of a construction of the 2004-2005 family: the kit's
// frame with this family's panes per data kind, the add-file folders and
// its CSV and option dialog. Each module of the family
// derives its own frame class from it, named with the module's word, and
// hands it the module's view classes.
#pragma once

#include <afxwin.h>

#include "D03Module.h"
#include "KitFrame.h"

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

class CD03Frame : public CKitFrame {
  DECLARE_DYNAMIC(CD03Frame)

 public:
  CD03Frame(const d03::D03Module& module, const d03::ViewClasses& views);
  ~CD03Frame() override;

  const d03::D03Module& Module() const { return m_module; }
  CD03Option& Option() const;

  // The utility pane's state the next window of the module opens with.
  static int UtilityPaneShown();
  static void SetUtilityPaneShown(int bShown);

  // ---- The framework's operations -----------------------------------------------------
  int CanDataNew() override;
  int CanNewFileData() override;
  CString GetFileAddDlgOpenPath() override;
  CWnd* SwitchView(CString strDataName, CNodeOb* pNode) override;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  CD03Doc* GetD03Doc();

  bool FoldersPerKind() override;
  CString& LastAddFolder() override;
  CBaseDoc* CsvDoc() override;
  void WriteCsv(CBaseDoc* pDoc, COutputCsvDlg& dlg) override;
  void RunOptions() override;
  void StoreFrameState() override;

  const d03::D03Module& m_module;
  const d03::ViewClasses& m_views;
};
