// The photo box tree of the open construction: the root box with its boxes
// and the trash box, tabs for the normal and the filtered trees, renaming
// in place, and photos and boxes dragged, dropped and pasted onto boxes.
// Every item carries its box number as item data.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
#include <afxole.h>

#include <PhotoCtrls.h>

#include "DropSources.h"

class CQvDBMainDoc;
class CCabinet;
class CDragDropNode;

// Item images of the tree.
enum {
  BOX_IMG_NORMAL = 0,
  BOX_IMG_SELECTED = 1,
  BOX_IMG_DROPPED = 2,
  BOX_IMG_TRASH_EMPTY = 4,
  BOX_IMG_TRASH_FULL = 5,
  BOX_IMG_OTHER_OPEN = 6,
  BOX_IMG_OTHER_MOVE = 7,
  BOX_IMG_OTHER_REG = 8,
};

#define IDC_BOXTREE_TAB 1394
#define IDC_BOXTREE_TREE 1395
#define IDC_BOXTREE_PLACE 1397

class CLeftView : public CView, public CDropHandler {
  DECLARE_DYNCREATE(CLeftView)
 public:
  CLeftView();
  ~CLeftView() override;
  CQvDBMainDoc* GetDocument() const;
  CTreeCtrl& GetTreeCtrl() { return m_tree; }
  CTreeCtrl* GetTree() { return m_tree.GetSafeHwnd() ? &m_tree : nullptr; }
  // Drawing of the pane stops until the unlock (one window at a time).
  BOOL LockWindowUpdate();
  void UnlockWindowUpdate();

  // ---- the tree -------------------------------------------------------------------
  void BuildTree();
  HTREEITEM InsertCabTree(CCabinet* pCab, HTREEITEM hParent, HTREEITEM hAfter);
  void ReloadCab(int nCab);
  void ReloadRoot();
  // A new box below the selected item, selected and its label opened.
  void AddNewCabItem(int nCab);
  void RemoveCabItem(int nCab);
  HTREEITEM FindCabItem(int nCab, HTREEITEM hStart = nullptr);
  void SelectCab(int nCab);
  void JumpToCab(int nCab);
  void EditCabName();
  // Re-reads the box and marks it modified (the idle refresh writes its name).
  void RefreshCab(int nCab);
  void RefreshCabNames(HTREEITEM hStart = nullptr);
  void RefreshTrashImage();
  int GetNextCabID(int nCab, int nDirection);
  HTREEITEM GetNextTreeItem(HTREEITEM hItem, int nKind);
  void ExpandAll(HTREEITEM hItem, UINT nCode);
  BOOL HasOtherUserItem(HTREEITEM hItem, BOOL bSiblings);
  // Whether the box's item, or with bSubTree an item below it, shows another
  // user's mark.
  BOOL HasOtherUserMark(int nCab, BOOL bSubTree);
  void OnCabSelected(HTREEITEM hItem);
  void ApplyTreeMode();

  // ---- drag and drop, clipboard ------------------------------------------------------
  DROPEFFECT GetCabDropEffect(const CDragDropNode& node, HTREEITEM hTarget, DWORD dwKeyState);
  DROPEFFECT GetPicDropEffect(const CDragDropNode& node, HTREEITEM hTarget, DWORD dwKeyState);
  BOOL DropCabinet(const CDragDropNode& node, HTREEITEM hTarget, DROPEFFECT effect);
  BOOL DropPictures(const CDragDropNode& node, HTREEITEM hTarget, DROPEFFECT effect);
  DROPEFFECT DropFiles(COleDataObject* pData, HTREEITEM hTarget);
  // Moves a box above the target (among the target's siblings) or into it
  // as its last child; the moved box's new item, null when nothing moved.
  HTREEITEM MoveCabBefore(int nTarget, int nSource, BOOL* pRenamed);
  HTREEITEM MoveCabInto(int nTarget, int nSource, BOOL* pRenamed);
  BOOL CanPaste();
  void PastePictures(HGLOBAL hBlock);
  void BeginCabDrag();
  void NotifyOtherUsers();

  DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  void OnDragLeave() override;
  BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  HTREEITEM m_hTrash = nullptr;
  int m_nTrashImage = 0;
  HTREEITEM m_hDragCandidate = nullptr;
  HTREEITEM m_hHover = nullptr;
  HTREEITEM m_hInsertMark = nullptr;  // the box a dragged box would be put above
  CPoint m_ptDown;
  int m_nContextCab = 0;
  int m_nLineHeight = 16;
  int m_nRightDropSource = 0, m_nRightDropTarget = 0;
  DROPEFFECT m_dwLastEffect = DROPEFFECT_NONE;
  int m_nDropImageCab = 0;  // last box marked with the dropped image
  CString m_strMultiAdd;
  int m_nBuiltCon = 0;      // construction the tree was built for

 protected:
  CNotifyTreeCtrl m_tree;
  CTabCtrl m_tab;
  CComboBox m_place;
  CImageList m_images;
  CHandlerDropTarget m_dropTarget{this};
  COleDataSource m_dataSource;
  CCabDropSource m_dropSource;

  HTREEITEM TargetAt(CPoint point);
  HTREEITEM FindOpenableItem(HTREEITEM hItem);
  int CabOf(HTREEITEM h) const { return h ? (int)m_tree.GetItemData(h) : 0; }
  int TrashID();
  BOOL IsAncestorCab(int nAncestor, int nCab);
  HTREEITEM ReinsertMoved(int nSource, HTREEITEM hParent, HTREEITEM hAfter);
  void Layout();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeMouse(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeKey(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeFocus(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnPlaceChange();
  afx_msg void OnPaste();
  afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
  afx_msg void OnMoveAbove();
  afx_msg void OnMoveChild();
  DECLARE_MESSAGE_MAP()
};
