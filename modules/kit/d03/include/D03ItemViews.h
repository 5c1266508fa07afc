// The input views of the 2004-2005 family: the pane under a binder's data
// list that shows and edits the one item selected there, hosting the item's
// property sheet, and passes the frame's file commands (add, delete, new
// file, new file from a template, confirm the file order) on to the
// document and the original-file page below it.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include "BaseDoc.h"
#include "D03ItemSheets.h"
#include "ItemViews.h"

class CD03Doc;
class CNodeList;
class CNodeOb;

// The family's input views on the shared shell: the family's document and
// sheets; the records of the 2004 layout.
class CD03InputView : public CItemInputView {
  DECLARE_DYNAMIC(CD03InputView)

 public:
  CD03Doc* GetD03Doc() const;

 protected:
  CD03InputView(CD03ItemSheet* pSheet, RecordKind kind) : CItemInputView(pSheet, kind) {}
  RecordLayouts FileLayouts() const override { return {0, 0, true}; }
};

class CD03DrawingView : public CItemDrawingView {
  DECLARE_DYNCREATE(CD03DrawingView)

 public:
  CD03DrawingView();

 protected:
  CNodeOb* NumberedNode(CNodeOb* pLast) const override;
};

KIT_ITEM_VIEW(CD03MeetView, CD03InputView);
KIT_ITEM_VIEW(CD03PlanView, CD03InputView);

// The titles of an other-documents sub-folder.
class CD03OthrsView : public CD03InputView {
  DECLARE_DYNCREATE(CD03OthrsView)

 public:
  CD03OthrsView();

 protected:
  CNodeOb* DataPath(CNodeOb** ppChain, CString& strPath, int& nNo) override;
};

namespace d03 {
// The views the frame makes for a binder kind: the input view class and
// whether an original-file view goes under it. A null class: the kind has
// no input view of its own (the frame shows an empty view, or for
// othrs_folder the framework's drawing-file view). The frame asks only for
// the kinds its module has (facility with the electrical modules).
struct ItemViewClasses {
  CRuntimeClass* input;
  bool orgFileView;
};
ItemViewClasses ItemViews(const CString& strDataName);
}  // namespace d03
