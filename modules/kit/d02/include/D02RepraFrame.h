// The building repair works module's windows: the main frame with the
// panes of the ten binders, the binder tree and the list of a binder's
// items.
#pragma once

#include <afxwin.h>

#include <vector>

#include "DataListViewBase.h"
#include "KitOptionPages.h"
#include "ListViews.h"
#include "LeftViewBase.h"
#include "KitFrame.h"

class CRepraDoc;
class CNodeOb;
class COptionRepra;

namespace repra {
// The input view and the original-file view of a data kind; a lookup that
// is not set, or answers null, leaves the pane to the empty view.
struct PaneClasses {
  CRuntimeClass* (*input)(const char* dataName);
  CRuntimeClass* (*orgFile)(const char* dataName);
  // Runs the options dialog over the frame.
  void (*options)(CWnd* pParent);
};
void SetPaneClasses(const PaneClasses& panes);
const PaneClasses& GetPaneClasses();

// The text the assist pane shows for a binder ("" for the construction).
CString BinderDescription(const CString& strDataName, bool bRoot);
// The options dialog "オプション設定": the creating software page, the
// default-values pages given, the file-place page and the start-up page.
// IDOK or IDCANCEL.
int RunOptionDialog(CWnd* pParent, const std::vector<kit::OptionPage>& defaults);
// Longest path a drop takes.
enum { kMaxDropPath = 256 };
}  // namespace repra

class CMainFrameRepra : public CKitFrame {
  DECLARE_DYNCREATE(CMainFrameRepra)

 public:
  enum : UINT {
    WM_SELECT_DATA = WM_SELECT_DRAWING,  // wParam: a data item
    WM_ORG_CONFIRM = 1149,               // to the input view: confirm the original files' order
    WM_ORG_CANCONFIRM = 1150,            // to the input view: int* answer
  };

  CMainFrameRepra();
  ~CMainFrameRepra() override;

  CRepraDoc* GetRepraDoc();

  int CanDataNew() override;
  int CanNewFileData() override;
  int CanFilelistSet() override;
  int EnableDrawFileCheck() override { return 0; }
  CString GetFileAddDlgOpenPath() override;
  void FilelistSet() override;
  CWnd* SwitchView(CString strDataName, CNodeOb* pNode) override;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  // The input view paired with the active original-file view, or null.
  CView* PairedInputView();
  bool TitleAddAllowed(CLeftViewBase* pTree) override;
  bool FoldersPerKind() override;
  CString& LastAddFolder() override;
  CBaseDoc* CsvDoc() override;
  void WriteCsv(CBaseDoc* pDoc, COutputCsvDlg& dlg) override;
  void RunOptions() override;
  void StoreFrameState() override;
  // The selections go to the current binder's list, titles only.
  LRESULT OnSelectData(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSelectNoInp(WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()
};

class CLeftViewRepra : public CLeftViewBase {
  DECLARE_DYNCREATE(CLeftViewRepra)

 public:
  CLeftViewRepra();
  ~CLeftViewRepra() override;

  CRepraDoc* GetRepraDoc() const;
  void OnDraw(CDC*) override {}
  CString GetShowSelectedItem() override;
  int GetChildDataCnt() override;
  int AddDataNew(CString strName, CString strTemplate, CString& strCreated) override;
  int CanHyodaiAdd() override;
  int CreateDataNew(CString strName, CString& strCreated) override;
  int HyodaiAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) override;

 protected:
  CString GetChildItemType(CNodeOb* pNode) override;
  CString DefaultData(const CString& strDataName);
};

class CDataListViewRepra : public CKitListView {
  DECLARE_DYNCREATE(CDataListViewRepra)

 public:
  CDataListViewRepra();
  ~CDataListViewRepra() override;

  CRepraDoc* GetRepraDoc() const;
  int DeleteSelectedItems() override;
  int CanHyodaiDel() override;
  int DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) override;
  int IsHyoudai() override { return 1; }
};
