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
class CPhotoDragBlock;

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

// Commands of the box tree's context menu; they act on the right-clicked box.
#define ID_TREE_ADDCAB 32846
#define ID_TREE_DELCAB 32847
#define ID_TREE_RENAMECAB 32848
#define ID_TREE_BULKADD 32849
#define ID_TREE_EXPANDALL 32872
#define ID_TREE_CABINFO 32873
#define ID_TREE_EMPTYTRASH 32874
#define ID_TREE_MARKJUMP 32889
#define ID_TREE_SENDMESSAGE 32898
#define ID_TREE_EXPORT 32915
#define ID_TREE_IMPORT 32916
#define ID_TREE_LISTEDITOR 33086

// Names of the box tree for the list editor: one column per tree level 1..5.
enum { LIST_EDITOR_LEVELS = 5 };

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
  void AddCabItem(int nCab);
  void RemoveCabItem(int nCab);
  HTREEITEM FindCabItem(int nCab, HTREEITEM hStart = nullptr);
  void SelectCab(int nCab);
  void JumpToCab(int nCab);
  void EditCabName();
  // Re-reads the box and marks it modified (the idle refresh writes its name).
  void RefreshCab(int nCab);
  void RefreshCabNames(HTREEITEM hStart = nullptr);
  void UpdateTrashImage();
  int GetNextCabID(int nCab, int nDirection);
  HTREEITEM GetNextTreeItem(HTREEITEM hItem, int nKind);
  void ExpandAll(HTREEITEM hItem, UINT nCode);
  BOOL HasOtherUserItem(HTREEITEM hItem, BOOL bSiblings);
  // Whether the box's item, or with bSubTree an item below it, shows another
  // user's mark.
  // Whether nAncestor lies above nCab in the tree.
  BOOL IsAncestorCab(int nAncestor, int nCab);
  BOOL HasOtherUserMark(int nCab, BOOL bSubTree);
  void OnCabSelected(HTREEITEM hItem);
  void ApplyTreeMode();
  // The first tab (the boxes as they are, no narrowing), without the
  // place list; the document's flags say so already.
  void ShowFirstTab();

  // ---- drag and drop, clipboard ------------------------------------------------------
  DROPEFFECT GetCabDropEffect(const CPhotoDragBlock& node, HTREEITEM hTarget, DWORD dwKeyState);
  DROPEFFECT GetPicDropEffect(const CPhotoDragBlock& node, HTREEITEM hTarget, DWORD dwKeyState);
  BOOL DropCabinet(const CPhotoDragBlock& node, HTREEITEM hTarget, DROPEFFECT effect);
  BOOL DropPictures(const CPhotoDragBlock& node, HTREEITEM hTarget, DROPEFFECT effect);
  DROPEFFECT DropFiles(COleDataObject* pData, HTREEITEM hTarget);
  // Moves a box above the target (among the target's siblings) or into it
  // as its last child; the moved box's new item, null when nothing moved.
  HTREEITEM MoveCabBefore(int nTarget, int nSource, BOOL* pRenamed);
  HTREEITEM MoveCabInto(int nTarget, int nSource, BOOL* pRenamed);
  BOOL CanPaste();
  void PastePictures(HGLOBAL hBlock);
  HTREEITEM GetDragCandidate(CPoint point);
  void BeginCabDrag();
  void NotifyOtherUsers();

  // ---- context commands ---------------------------------------------------------------
  // The mark-and-jump dialog for a box; a jump selects the box it chose.
  void ShowMarkJump(int nCab);
  BOOL IsOtherUserCab(int nCab) { return HasOtherUserMark(nCab, TRUE); }
  // The box is the context box, one of its ancestors or one of its descendants.
  BOOL IsOnCabPath(CCabinet* pCab);
  // Names of the boxes on the context box's path by tree level (columns
  // 0..4 = levels 1..5), depth first in child-list order.
  void CollectListEditorNames(CCabinet* pCab, int nDepth, CStringArray* pColumns);
  // Whether the camera maker's list editor is installed.
  static int (*s_pfnListEditorAvailable)();
  // Makes the item's box the context box and shows the box menu at the point.
  void ShowContextMenu(HTREEITEM hItem, CPoint ptScreen);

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
  // Brings the item next to the cursor's into view for a drag; TRUE when the
  // tree scrolled (the item is then drop-highlighted).
  BOOL ScrollForDrop(HTREEITEM hItem);
  CCabinet* ContextCab();  // the context box of an open construction
  HTREEITEM FindOpenableItem(HTREEITEM hItem);
  int CabOf(HTREEITEM h) const { return h ? (int)m_tree.GetItemData(h) : 0; }
  // The box selected in the tree becomes the document's current one when it is not.
  void MakeSelectedCurrent();
  int TrashID();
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
  afx_msg void OnAddCab();
  afx_msg void OnUpdateAddCab(CCmdUI* pCmdUI);
  afx_msg void OnDeleteCab();
  afx_msg void OnUpdateDeleteCab(CCmdUI* pCmdUI);
  afx_msg void OnRenameCab();
  afx_msg void OnUpdateRenameCab(CCmdUI* pCmdUI);
  afx_msg void OnBulkAdd();
  afx_msg void OnUpdateBulkAdd(CCmdUI* pCmdUI);
  afx_msg void OnCabInfo();
  afx_msg void OnUpdateCabInfo(CCmdUI* pCmdUI);
  afx_msg void OnExpandAllCmd();
  afx_msg void OnUpdateExpandAll(CCmdUI* pCmdUI);
  afx_msg void OnMarkJump();
  afx_msg void OnUpdateMarkJump(CCmdUI* pCmdUI);
  afx_msg void OnSendMessage();
  afx_msg void OnUpdateSendMessage(CCmdUI* pCmdUI);
  afx_msg void OnEmptyTrash();
  afx_msg void OnUpdateEmptyTrash(CCmdUI* pCmdUI);
  afx_msg void OnBoxExport();
  afx_msg void OnUpdateBoxExport(CCmdUI* pCmdUI);
  afx_msg void OnBoxImport();
  afx_msg void OnUpdateBoxImport(CCmdUI* pCmdUI);
  afx_msg void OnListEditor();
  afx_msg void OnUpdateListEditor(CCmdUI* pCmdUI);
  afx_msg void OnCopy();
  afx_msg void OnCut();
  DECLARE_MESSAGE_MAP()
};
