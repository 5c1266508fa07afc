// The unsorted box tree: the box tree of a user's unsorted construction
// (normally the logged-in user's own, read-only when another user's is
// shown). Every item carries its box number as item data.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
#include <afxole.h>

#include <PhotoCtrls.h>

#include "DropSources.h"

class CQvDBMainDoc;
class CCabinet;
class CConstruction;
class CPhotoDragBlock;

class CExtView : public CView, public CDropHandler {
  DECLARE_DYNCREATE(CExtView)
 public:
  CExtView();
  ~CExtView() override;
  CQvDBMainDoc* GetDocument() const;
  CTreeCtrl& GetTreeCtrl() { return m_tree; }

  void Rebuild();
  HTREEITEM InsertCab(CCabinet* pCab, HTREEITEM hParent, HTREEITEM hAfter);
  void RefreshCab(int nCab);
  void RefreshRoot();
  void AddNewCabItem(int nCab);
  void RemoveCabItem(int nCab);
  HTREEITEM FindCabItem(int nCab);
  void SelectCab(int nCab);
  void BeginRename();
  int GetNextCabID(int nCab, int nDirection);
  BOOL IsDescendantCab(int nCab, int nOther);
  BOOL HasOtherUserMark(int nCab);
  BOOL IsMarkedCab(int nCab);
  void RefreshCabName(CCabinet* pCab);
  BOOL IsEditable();

  CString m_strBulkAdd;  // a box tree description for the bulk add
  // The description the bulk add applies: the tree's own when it has one,
  // else the one last applied in the photo box tree.
  CString BulkAddText();
  int m_nContextCab;

  // Makes the item's box the context box and shows the box menu at the point.
  void ShowContextMenu(HTREEITEM hItem, CPoint ptScreen);
  // The first item from hItem on (depth first, into sub-boxes) whose box
  // no other user is moving or registering photos in.
  HTREEITEM FindOpenableItem(HTREEITEM hItem);

  // ---- drag and drop ------------------------------------------------------------------------
  DROPEFFECT GetCabDropEffect(const CPhotoDragBlock& node, HTREEITEM hTarget, DWORD dwKeyState);
  DROPEFFECT GetPicDropEffect(const CPhotoDragBlock& node, HTREEITEM hTarget, DWORD dwKeyState);
  // Moves a box above the target or into it as its last child; the moved
  // box's new item, null when nothing moved.
  HTREEITEM MoveCabAbove(int nTarget, int nSource, BOOL* pRenamed);
  HTREEITEM MoveCabInto(int nTarget, int nSource, BOOL* pRenamed);
  void BeginCabDrag();
  DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  void OnDragLeave() override;
  BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
  int m_nRightDropSource = 0, m_nRightDropTarget = 0;

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  CNotifyTreeCtrl m_tree;
  CImageList m_images;
  CHandlerDropTarget m_dropTarget{this};
  COleDataSource m_dataSource;
  CCabDropSource m_dropSource;
  HTREEITEM m_hDragCandidate = nullptr;
  HTREEITEM m_hHover = nullptr;
  CPoint m_ptDown;
  DROPEFFECT m_dwLastEffect = DROPEFFECT_NONE;
  int m_nLineHeight = 16;
  HTREEITEM TargetAt(CPoint point);
  HTREEITEM ReinsertMoved(int nSource, HTREEITEM hParent, HTREEITEM hAfter);
  void NotifyUnsortedChanged();
  afx_msg void OnTreeMouse(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnMoveAbove();
  afx_msg void OnMoveChild();
  HTREEITEM FindCabItemFrom(HTREEITEM hItem, int nCab);
  BOOL HasMarkFrom(HTREEITEM hItem, BOOL bSubTree);
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnAddCab();
  afx_msg void OnUpdateAddCab(CCmdUI* pCmdUI);
  afx_msg void OnDeleteCab();
  afx_msg void OnUpdateDeleteCab(CCmdUI* pCmdUI);
  afx_msg void OnRenameCab();
  afx_msg void OnExpandAll();
  afx_msg void OnUpdateExpandAll(CCmdUI* pCmdUI);
  afx_msg void OnBulkAdd();
  afx_msg void OnUpdateBulkAdd(CCmdUI* pCmdUI);
  afx_msg void OnCabInfo();
  afx_msg void OnEmptyTrash();
  afx_msg void OnUpdateEmptyTrash(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCabInfo(CCmdUI* pCmdUI);
  afx_msg void OnMarkJump();
  afx_msg void OnUpdateMarkJump(CCmdUI* pCmdUI);
  afx_msg void OnSendMessage();
  afx_msg void OnUpdateSendMessage(CCmdUI* pCmdUI);
  afx_msg void OnPaste();
  afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
  afx_msg void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSetFocusTree(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// Writes each sub-box's position into CAB_SORT (also used by the photo box tree).
void RenumberSubCabs(CCabinet* pParent);
