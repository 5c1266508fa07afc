// The binder tree view of the document window: one item for the
// construction and one for every binder and folder of its data tree, each
// keeping its node as item data.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

class CBaseDoc;
class CNodeOb;

class CLeftViewBase : public CView {
  DECLARE_DYNCREATE(CLeftViewBase)

 public:
  CLeftViewBase();
  ~CLeftViewBase() override;

  CTreeCtrl& GetTreeCtrl() { return m_tree; }
  CBaseDoc* GetDocument() const;

  // Rebuilds the items from the document's data tree; 0 when there is no
  // tree control or no data tree.
  virtual int CreateTree();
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

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  void InsertChildItems(CNodeOb* pParent, HTREEITEM hParent, int nDepth);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);

  CTreeCtrl m_tree;

  DECLARE_MESSAGE_MAP()
};
