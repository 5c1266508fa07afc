// The binder tree of a DTD 02 construction: which binders hold files and
// which hold titles, the item texts with their counts, the text of the
// assist pane, the OTHRS folder of the completion drawings, and the titles
// added from the frame's command.
#pragma once

#include <afxwin.h>

#include "LeftViewBase.h"

class CD02Doc;
class CD02FacilityDoc;

namespace d02 {
// "file" for the drawing and 特記仕様書 binders and for the folders
// of drawing files, "hyoudai" for the title binders, empty for any other.
CString ChildItemType(const CString& strDataName);
}  // namespace d02

class CD02TreeView : public CLeftViewBase {
  DECLARE_DYNAMIC(CD02TreeView)

 public:
  CD02TreeView();
  ~CD02TreeView() override;

  CD02Doc* GetD02Doc() const;

  void OnDraw(CDC* pDC) override;
  CString GetShowSelectedItem() override;
  void UpdateTreeItemText(HTREEITEM hItem) override;
  int CanHyodaiAdd() override;
  // Files are added to the drawing and 特記仕様書 binders and to the OTHRS
  // folder.
  int CanFileAdd() override;
  int HyodaiAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData) override;
  // The facility documents' binder takes its items here; the other kinds
  // are the framework's.
  int GetChildDataCnt() override;
  int AddDataNew(CString strName, CString strTemplate, CString& strCreated) override;
  int CreateDataNew(CString strName, CString& strCreated) override;
  int CanAddOthrsFolder() override;
  int AddOthrsFolder() override;
  int CanFolderDel() override;
  int FolderDel() override;

 protected:
  // The document's facility operations when the kind is the facility
  // documents' and the document has them; null otherwise.
  CD02FacilityDoc* FacilityDoc(const CString& strKind) const;
  // Whether the document keeps facility documents (Voltra's).
  bool HasFacilityDocs() const;
  void ShowKindError(const char* pszOperation, const char* pszText);
  CString GetChildItemType(CNodeOb* pNode) override;
  void UpdateItemTexts(HTREEITEM hFirst);
};
