// The original-file page, sheet and view of the DTD 02 family: the list of
// the original files of the selected meeting record, plan, other document
// or facility document, with the version and content fields of the one
// selected file.
#pragma once

#include <afxdlgs.h>
#include <afxext.h>
#include <afxwin.h>

#include "OrgFilePage.h"

// Drops on the page: shell paths longer than 256 characters are left out
// (the document's file requests carry at most that many).
class CD02OrgFileDropTarget : public COrgFileDropTarget {
 public:
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
};

class CD02OrgFilePage : public COrgFilePageBase {
  DECLARE_DYNCREATE(CD02OrgFilePage)

 public:
  CD02OrgFilePage();
  ~CD02OrgFilePage() override;

  // The kind by the input view that owns the page's view: meetings 0,
  // plans 1, other documents 2, facility documents 3 (any other view);
  // nothing without such a view.
  void SetDataType() override;
  CNodeOb* GetCtrlData() override;
  CNodeOb* GetExplainData() override;
  CNodeOb* GetHistoryData() override;
  CNodeOb* GetCandidateData() override;
  // Deletes the selected rows' files and entries, then numbers the rest
  // in the order of the list.
  void DeleteSelectedItems() override;
  int GetDataType() const { return m_nDataType; }
};

class CD02OrgFileSheet : public COrgFileSheetBase {
  DECLARE_DYNAMIC(CD02OrgFileSheet)

 public:
  explicit CD02OrgFileSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0)
      : COrgFileSheetBase(pParentWnd, iSelectPage) {}
  COrgFilePageCommon* GetFilePage() override { return new CD02OrgFilePage; }
};

class CD02OrgFileView : public COrgFileViewBase {
  DECLARE_DYNAMIC(CD02OrgFileView)

 public:
  CD02OrgFilePage* GetD02Page();

 protected:
  CD02OrgFileView();
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  DECLARE_MESSAGE_MAP()
};
