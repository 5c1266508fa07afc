// The main window of a DTD 02 construction: the kit's frame with the
// technical information index and the six binder kinds, the add-file
// folders, its CSV and option dialog, and its answers to the selection
// messages of the check pages. Each module of the family
// derives its own frame class from it, named with the module's word.
#pragma once

#include <afxwin.h>

#include "D02Module.h"
#include "KitFrame.h"

class CD02Doc;
class CD02Option;
class CNodeOb;

namespace d02 {

// The classes of one module's views.
struct ViewClasses {
  CRuntimeClass* (*tree)();
  CRuntimeClass* (*list)();
  CRuntimeClass* (*orgFile)();
  // The view of the technical information index; null: the family's own
  // (the empty view for a module without the index).
  CRuntimeClass* (*techInfo)();
  // Runs the module's option dialog over the frame; null: the family's.
  void (*options)(CWnd* pParent, CD02Doc* pDoc);
};

// The options dialog "オプション設定" of the module: the creating software of
// each extension, the default values, the add-file folders and the start-up
// window. IDOK or IDCANCEL.
int RunOptionDialog(CWnd* pParent, const D02Module& module);

}  // namespace d02

class CD02Frame : public CKitFrame {
  DECLARE_DYNAMIC(CD02Frame)

 public:
  CD02Frame(const d02::D02Module& module, const d02::ViewClasses& views);
  ~CD02Frame() override;

  enum : UINT {
    WM_SELECT_ITEM = WM_SELECT_DRAWING,  // wParam: an item node to select in the tree and the list
  };

  const d02::D02Module& Module() const { return m_module; }
  CD02Option& Option() const;
  // The view at the current index of the right pane when it is the data
  // list or the technical information view; null otherwise.
  CView* GetCurrentView();

  CString GetFileAddDlgOpenPath() override;
  CWnd* SwitchView(CString strDataName, CNodeOb* pNode) override;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  CD02Doc* GetD02Doc();

  bool TitleAddAllowed(CLeftViewBase* pTree) override;
  bool FoldersPerKind() override;
  CString& LastAddFolder() override;
  CBaseDoc* CsvDoc() override;
  void WriteCsv(CBaseDoc* pDoc, COutputCsvDlg& dlg) override;
  void RunOptions() override;
  void StoreFrameState() override;
  // The item selection and the required-item check's findings go to the
  // current list, or to the technical information view.
  LRESULT OnSelectData(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSelectNoInp(WPARAM wParam, LPARAM lParam) override;

  const d02::D02Module& m_module;
  const d02::ViewClasses& m_views;
};
