// The input views of the mechanical-works family: the pane under a binder's
// data list that shows and edits the one item selected there, hosting the
// item's property sheet, and passes the frame's file commands (add, delete,
// new file, new file from a template, confirm the file order) on to the
// document and the original-file page below it.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include "BaseDoc.h"
#include "ItemViews.h"
#include "MechItemSheets.h"

class CBaseDoc;
class CDataListViewBase;
class CMechDoc;
class CNodeList;
class CNodeOb;
class COrgFilePageCommon;
class COrgFileViewCommon;

// Update hints the input views answer besides the framework's.
enum : UINT {
  HINT_DESIGN_ORGFILE_RELOAD = 1341,  // hint object: the title whose original files changed
};

// The family's item views: the shared shell, with the family's
// original-file page letting go of a deleted record's fields.
class CMechInputView : public CItemInputView {
  DECLARE_DYNAMIC(CMechInputView)

 protected:
  using CItemInputView::CItemInputView;
  void ForgetRecordRow(COrgFilePageCommon* pPage, CNodeOb* pRecord) override;
  bool MakesSheetWhenNeeded() const override { return true; }
};

class CDrawingView : public CItemDrawingView {
  DECLARE_DYNCREATE(CDrawingView)

 public:
  CDrawingView();

 protected:
  bool MakesSheetWhenNeeded() const override { return true; }
};

// The records' children are named as in the newer layouts (kind 2).
KIT_ITEM_VIEW(CMeetView, CMechInputView);
KIT_ITEM_VIEW(CPlanView, CMechInputView);
KIT_ITEM_VIEW(COthrsView, CMechInputView);

// The design and completion document binders (B and D binders of titles).
class CMechDesignView : public CMechInputView {
  DECLARE_DYNCREATE(CMechDesignView)

 public:
  CMechDesignView();
  // 1 for the binders whose original-file records carry 機器コード.
  int DeviceFlag() const;

 protected:
  bool PrepareSheet() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  CMechDoc* MechDoc() const;
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  UINT ReloadHint() const override { return 0; }
};

namespace mech {
// The views the frame makes for a binder kind: the input view class, and
// whether an original-file view goes under it. A null class: the kind has
// no input view of its own (the frame shows an empty view, or for
// othrs_folder the framework's drawing-file view).
struct ItemViewClasses {
  CRuntimeClass* input;
  bool orgFileView;
  CRuntimeClass* orgFile;  // the family's original-file view, when it has one
};
ItemViewClasses ItemViews(const CString& strDataName);
}  // namespace mech
