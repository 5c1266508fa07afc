// The item views of the DTD 02 family: drawings, meeting records,
// construction plans and other documents. Each hosts its sheet in the
// shared item view shell and adds the document operations of its kind
// with the module's element layout number.
#pragma once

#include <afxwin.h>

#include "D02Module.h"
#include "ItemViews.h"

class CD02Doc;

namespace d02 {
// The layout number of a new empty original file for a module's element
// layout number.
unsigned NewFileLayout(int nLayoutNumber);
// The item view class of a data kind; null for a kind without one.
CRuntimeClass* ItemViewClass(const CString& strDataName);
// The same for a module whose drawings have a view of their own.
CRuntimeClass* ItemViewClass(const D02Module& module, const CString& strDataName);
}  // namespace d02

// The family's record views: the module's element layout number.
class CD02ItemView : public CItemInputView {
  DECLARE_DYNAMIC(CD02ItemView)

 protected:
  using CItemInputView::CItemInputView;
  CD02Doc* GetD02Doc() const;
  // The module's element layout number (5 when the document is not of the
  // family).
  unsigned Layout() const;
  RecordLayouts FileLayouts() const override { return {Layout(), d02::NewFileLayout(Layout()), false}; }
};

class CD02DrawingView : public CItemDrawingView {
  DECLARE_DYNCREATE(CD02DrawingView)

 public:
  CD02DrawingView();

 protected:
  explicit CD02DrawingView(CItemSheet* pSheet) : CItemDrawingView(pSheet) {}
};

// The drawing view of a module whose drawings keep their storage place as
// 成果物保存場所.
KIT_ITEM_VIEW(CD02OwnPlaceDrawingView, CD02DrawingView);
KIT_ITEM_VIEW(CD02MeetView, CD02ItemView);
KIT_ITEM_VIEW(CD02PlanView, CD02ItemView);
KIT_ITEM_VIEW(CD02OthrsView, CD02ItemView);
