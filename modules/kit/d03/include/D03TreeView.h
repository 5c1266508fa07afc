// The binder tree of a construction of the 2004-2005 family: which binders
// and folders hold files and which titles, the item texts with their
// counts, the text of the assist pane, the folders of the other documents
// (added, deleted, and the three named kinds made on demand), and which
// document operation each add and new command calls for each kind.
#pragma once

#include <afxwin.h>

#include "D03Module.h"
#include "LeftViewBase.h"
#include "ViewData.h"

class CD03Doc;

namespace d03 {
// Kinds whose list shows files; every other kind of a list shows titles.
bool IsFileKind(const CString& strDataName);
// Kinds whose list shows titles, for the module (the facility documents
// only where the module has them).
bool IsTitleKind(const D03Module& module, const CString& strDataName);
}  // namespace d03

class CD03TreeView : public CLeftViewBase, public CViewData {
  DECLARE_DYNAMIC(CD03TreeView)

 public:
  CD03TreeView();
  ~CD03TreeView() override;

  CD03Doc* GetD03Doc() const;

  void OnDraw(CDC* pDC) override;
  CString GetShowSelectedItem() override;
  void UpdateTreeItemText(HTREEITEM hItem) override;
  int GetChildDataCnt() override;
  int AddOrgFolder() override;
  int CanAddOrgFolder() override;
  int AddOthrsFolder() override;
  int CanAddOthrsFolder() override;
  int CanFolderAdd() override;
  int CanFolderDel() override;
  int CanFolderEdit() override;
  int FolderAdd() override;
  int FolderDel() override;
  int AddDataNew(CString strName, CString strTemplate, CString& strCreated) override;
  int CanCreateChkFolder() override;
  int CanCreateHarboFolder() override;
  int CanCreatePrgFolder() override;
  int CanFileAdd() override;
  int CanHyodaiAdd() override;
  int CreateChkFolder() override;
  int CreateHarboFolder() override;
  int CreatePrgFolder() override;
  int CreateDataNew(CString strName, CString& strCreated) override;
  int FileAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) override;
  int HyodaiAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) override;

 protected:
  CString GetChildItemType(CNodeOb* pNode) override;
  // The default data of new entries: the selected tab of the kind's list.
  CString DefaultData(const CString& strDataName);
  // "<class>::<operation>" and the error text, in an OK box.
  void ShowKindError(const char* pszOperation, const char* pszText);
  // A sub-folder of the selected other-documents binder with its Japanese
  // name and delivery folder word; null when it could not be made.
  CNodeOb* AddNamedFolder(const char* pszJpName, const char* pszWord);
  bool HasFacility() const;
};
