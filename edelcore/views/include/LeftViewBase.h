// The binder tree view of the document window: one item for the
// construction and one for every binder and folder of its data tree, each
// keeping its node as item data.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxole.h>

class CBaseDoc;
class CNodeOb;
class CMakeTreeDlg;

class CDataListViewBase;

// Files dragged onto a binder's item: the binder's list takes them as if
// they were dropped on it, and shows them selected.
class CBinderDropTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
  void OnDragLeave(CWnd* pWnd) override;
};

class CLeftViewBase : public CView {
  DECLARE_DYNCREATE(CLeftViewBase)

 public:
  CLeftViewBase();
  ~CLeftViewBase() override;

  CTreeCtrl& GetTreeCtrl() { return m_tree; }
  CBaseDoc* GetDocument() const;

  // Rebuilds the items from the document's data tree: a worker inserts them
  // (pausing between items) while the tree-building dialog keeps the window
  // modal; returns once the worker has ended. 0 without a tree control.
  virtual int CreateTree();
  // The pause before each inserted item, in milliseconds (50; timing runs
  // set 0).
  static void SetInsertPause(int nMs);
  static int GetInsertPause();
  virtual void SelectRootItem();
  // The node of the item with the caret (null without a tree control or a
  // selection) and its "data_name" attribute.
  CNodeOb* GetSelectedItemData();
  CString GetSelectedItemDataName();
  // The item below hStart (the whole tree for null) that shows the node.
  HTREEITEM SearchItem(CNodeOb* pNode, HTREEITEM hStart);
  virtual CString GetShowSelectedItem();

  // Folder commands a module's view provides; the base has none.
  virtual int AddOrgFolder();
  virtual int CanAddOrgFolder();
  virtual int AddOthrsFolder();
  virtual int CanAddOthrsFolder();
  virtual int CanFolderAdd();
  virtual int CanFolderDel();
  virtual int CanFolderEdit();
  virtual int FolderAdd();
  virtual int FolderDel();
  virtual int CanCreateChkFolder();
  virtual int CanCreateHarboFolder();
  virtual int CanCreatePrgFolder();
  virtual int CreateChkFolder();
  virtual int CreateHarboFolder();
  virtual int CreatePrgFolder();

  // Item texts "name [count]" from the item (the first root item for null)
  // through its later siblings and all their descendants.
  virtual void UpdateTreeItemText(HTREEITEM hItem);
  // Records of the selected binder: files of the drawing and 特記仕様書
  // binders, titles of the meeting, plan and other-document binders.
  virtual int GetChildDataCnt();
  virtual int CanFileAdd();
  virtual int FolderEdit();
  virtual int CanHyodaiAdd();
  // New records and added files, by the selected binder's kind; the
  // default category is the shown tab of that binder's list.
  virtual int FileAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData);
  virtual int HyodaiAdd(CStringArray* pPaths, int (*pProgress)(long, int), long lProgressData);
  virtual int AddDataNew(CString strName, CString strTemplate, CString& strCreated);
  virtual int CreateDataNew(CString strName, CString& strCreated);
  void SaveSelectedItemViewHeight();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Inserts a binder or folder node with its binder and folder descendants
  // under the parent; null for any other node.
  HTREEITEM InsertItem(CNodeOb* pNode, HTREEITEM hParent);
  HTREEITEM TreeExpand(HTREEITEM hItem, int nCode);
  // Rebuilds the item's children (the selected item's for null) from its
  // node.
  void UpdateChildItem(HTREEITEM hItem);
  // Removes a binder or folder node from the data tree together with its
  // items: the branch of its parent is rebuilt at once, so no item keeps
  // the freed node. 0 when the node has no parent.
  int RemoveNode(CNodeOb* pNode);
  int SelectItem(CNodeOb* pNode);
  CString GetSelectedItemType();
  CTreeCtrl* GetTree() { return &m_tree; }
  // While set, selection changes of the tree switch no views (rebuilds).
  void SetSelChangePause(int n) { m_nSelChangePause = n; }

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  // Builds the tree and checks the binders (document hint 1330).
  virtual void StartProcess();
  virtual CString GetChildItemType(CNodeOb* pNode);
  // Selects the item under a screen point; 0 when none is there.
  int SetTarget(CPoint ptScreen);
  void GetSelectImageIndex(CNodeOb* pNode, int& nImage, int& nSelectedImage);
  void DeleteChildItem(HTREEITEM hItem);
  HTREEITEM InsertBranch(CNodeOb* pNode, HTREEITEM hParent, int nDepth);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // The selected binder goes to the frame, which shows its lists.
  void OnSelchanged();
  void OnSelchanging(NMHDR* pNMHDR);
  void OnClick();
  void OnRClick();
  afx_msg LRESULT OnBuildStep(WPARAM wParam, LPARAM lParam);
  HTREEITEM InsertOne(CNodeOb* pNode, HTREEITEM hParent, int bWaitText);
  HTREEITEM InsertPaced(CNodeOb* pNode, HTREEITEM hParent, int nDepth, HWND hView);
  static UINT BuildProc(LPVOID pParam);

  friend class CBinderDropTarget;
  // The item under a point of the view of a binder with a list of its own;
  // null when the point is on no such binder.
  HTREEITEM BinderAt(CPoint point);

  CTreeCtrl m_tree;
  CBinderDropTarget m_dropTarget;
  int m_nSelChangePause = 0;
  CImageList m_imageList;
  // The tree-building dialog while a worker fills the tree.
  CMakeTreeDlg* m_pBuildDlg = nullptr;

  DECLARE_MESSAGE_MAP()
};
