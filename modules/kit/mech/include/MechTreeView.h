// The binder tree of a mechanical-works construction: which binders hold
// files and which hold titles, the item texts with their counts, the text
// of the assist pane, and which document operation each add, new and
// folder command calls for each binder kind.
#pragma once

#include <afxwin.h>

#include "LeftViewBase.h"
#include "ViewData.h"

class CMechDoc;

namespace mech {
// The title element of a book or draw binder's titles and whether their
// original-file records carry a device code; null for other kinds.
const char* TitleElement(const CString& strDataName, int* pDevice = nullptr);
// File binders list files, every other binder titles.
bool IsFileKind(const CString& strDataName);
bool IsTitleKind(const CString& strDataName);
}  // namespace mech

class CMechTreeView : public CLeftViewBase, public CViewData {
  DECLARE_DYNAMIC(CMechTreeView)

 public:
  CMechTreeView();
  ~CMechTreeView() override;

  CMechDoc* GetMechDoc() const;

  void OnDraw(CDC* pDC) override;
  CString GetShowSelectedItem() override;
  void UpdateTreeItemText(HTREEITEM hItem) override;
  int GetChildDataCnt() override;
  int AddOthrsFolder() override;
  int CanAddOthrsFolder() override;
  int CanFolderDel() override;
  int FolderDel() override;
  int AddDataNew(CString strName, CString strTemplate, CString& strCreated) override;
  int CanFileAdd() override;
  int CanHyodaiAdd() override;
  int CreateDataNew(CString strName, CString& strCreated) override;
  int FileAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) override;
  int HyodaiAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) override;

  // 1 when the selected binder's original-file records carry a device code.
  int IsDeviceCodeBinder();

 protected:
  CString GetChildItemType(CNodeOb* pNode) override;
  // The default data of new entries: the selected tab of the binder's list.
  CString DefaultData(const CString& strDataName);
  // "<class>::<operation>" and the error text, in an OK box.
  void ShowKindError(const char* pszOperation, const char* pszText);
};
