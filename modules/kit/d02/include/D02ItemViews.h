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

class CD02ItemView : public CItemInputView {
  DECLARE_DYNAMIC(CD02ItemView)

 protected:
  using CItemInputView::CItemInputView;
  CD02Doc* GetD02Doc() const;
  // The module's element layout number (5 when the document is not of the
  // family).
  unsigned Layout() const;
};

class CD02DrawingView : public CD02ItemView {
  DECLARE_DYNCREATE(CD02DrawingView)

 public:
  CD02DrawingView();
  int HasOrgFiles() const override { return 0; }
  // Called for the document hint 1330; nothing to do in this family.
  virtual void StartProcess() {}

 protected:
  explicit CD02DrawingView(CItemSheet* pSheet) : CD02ItemView(pSheet) {}
  bool PrepareSheet() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void GotoElement(CNodeOb** ppChain) override;
  void DocAddFiles(CStringArray*, FILEPROGRESSPROC, long, CNodeList*, int) override {}
  void DocNewFile(const CString&, CString&) override {}
  void DocTempFile(const CString&, const CString&, CString&) override {}
  void DocUpdateIndex(CNodeList*) override {}
  UINT ReloadHint() const override { return 0; }
};

// The drawing view of a module whose drawings keep their storage place as
// 成果物保存場所.
class CD02OwnPlaceDrawingView : public CD02DrawingView {
  DECLARE_DYNCREATE(CD02OwnPlaceDrawingView)

 public:
  CD02OwnPlaceDrawingView();
};

class CD02MeetView : public CD02ItemView {
  DECLARE_DYNCREATE(CD02MeetView)

 public:
  CD02MeetView();

 protected:
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  UINT ReloadHint() const override { return 1226; }
};

class CD02PlanView : public CD02ItemView {
  DECLARE_DYNCREATE(CD02PlanView)

 public:
  CD02PlanView();

 protected:
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  UINT ReloadHint() const override { return 1227; }
};

class CD02OthrsView : public CD02ItemView {
  DECLARE_DYNCREATE(CD02OthrsView)

 public:
  CD02OthrsView();

 protected:
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  UINT ReloadHint() const override { return 1228; }
};
