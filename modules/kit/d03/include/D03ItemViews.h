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

class CD03Doc;
class CDataListViewBase;
class CNodeList;
class CNodeOb;
class COrgFilePageCommon;
class COrgFileViewCommon;

// What the views share: the sheet window at the top of a scroll view, shown
// while exactly one item is selected; the current node; the list view above
// and the original-file view below.
class CD03InputView : public CScrollView {
  DECLARE_DYNAMIC(CD03InputView)

 public:
  ~CD03InputView() override;

  // The data kind of the binder the view serves, taken from the list view
  // at the first initial update.
  CString GetDataName() const { return m_strDataName; }
  CNodeOb* GetCurrentNode() const { return m_pNode; }
  CDataListViewBase* GetListView() const { return m_pListView; }
  COrgFileViewCommon* GetOrgFileView() const { return m_pOrgFileView; }
  CD03ItemSheet* GetItemSheet() const { return m_pSheet; }
  COrgFilePageCommon* GetOrgFilePage() const;
  CBaseDoc* GetBaseDoc() const;
  CD03Doc* GetD03Doc() const;
  // Whether the view handles the file messages (all but the drawing view).
  virtual int HasOrgFiles() const { return 1; }
  // Makes the sheet window at the first call (hidden until an item is
  // selected).
  void OnInitialUpdate() override;

 protected:
  explicit CD03InputView(CD03ItemSheet* pSheet);

  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:
  void ShowSheet(int bShow);
  void ShowNode(CNodeOb* pNode);
  // The control of a data element (message 1141); the chain is a null-
  // terminated array of nodes from the binder down.
  virtual void GotoElement(CNodeOb** ppChain);
  // The framework's path builder of the kind's data layout.
  virtual CNodeOb* DataPath(CNodeOb** ppChain, CString& strPath, int& nNo);
  void AddFiles(WPARAM wParam, LPARAM lParam);
  void DeleteFiles();
  void NewFile(WPARAM wParam, bool bTemplate);
  void ConfirmOrder();
  void RefreshListText();

  // The document's file operations of the binder kind.
  virtual void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) = 0;
  virtual void DocNewFile(const CString& strName, CString& strCreated) = 0;
  virtual void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) = 0;
  virtual void DocUpdateIndex(CNodeList* pRecords) = 0;
  // The document's refresh hint of this kind's original files; 0: none.
  virtual UINT ReloadHint() const = 0;

  CD03ItemSheet* m_pSheet;  // owned
  CBrush m_brush;
  COLORREF m_clrBrush;
  CNodeOb* m_pNode = nullptr;
  CDataListViewBase* m_pListView = nullptr;
  COrgFileViewCommon* m_pOrgFileView = nullptr;
  CString m_strDataName;
};

class CD03DrawingView : public CD03InputView {
  DECLARE_DYNCREATE(CD03DrawingView)

 public:
  CD03DrawingView();
  int HasOrgFiles() const override { return 0; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void GotoElement(CNodeOb** ppChain) override;
  void DocAddFiles(CStringArray*, FILEPROGRESSPROC, long, CNodeList*, int) override {}
  void DocNewFile(const CString&, CString&) override {}
  void DocTempFile(const CString&, const CString&, CString&) override {}
  void DocUpdateIndex(CNodeList*) override {}
  UINT ReloadHint() const override { return 0; }
};

class CD03MeetView : public CD03InputView {
  DECLARE_DYNCREATE(CD03MeetView)

 public:
  CD03MeetView();

 protected:
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  UINT ReloadHint() const override { return HINT_MEET_ORGFILE_RELOAD; }
};

class CD03PlanView : public CD03InputView {
  DECLARE_DYNCREATE(CD03PlanView)

 public:
  CD03PlanView();

 protected:
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  UINT ReloadHint() const override { return HINT_PLAN_ORGFILE_RELOAD; }
};

// The titles of an other-documents sub-folder.
class CD03OthrsView : public CD03InputView {
  DECLARE_DYNCREATE(CD03OthrsView)

 public:
  CD03OthrsView();

 protected:
  CNodeOb* DataPath(CNodeOb** ppChain, CString& strPath, int& nNo) override;
  void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) override;
  void DocNewFile(const CString& strName, CString& strCreated) override;
  void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) override;
  void DocUpdateIndex(CNodeList* pRecords) override;
  UINT ReloadHint() const override { return HINT_OTHRS_ORGFILE_RELOAD; }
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
