// The photo box tree of the open construction. Every item carries its box
// number as item data.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

class CQvDBMainDoc;

class CLeftView : public CView {
  DECLARE_DYNCREATE(CLeftView)
 public:
  CLeftView();
  ~CLeftView() override;
  CQvDBMainDoc* GetDocument() const;
  CTreeCtrl& GetTreeCtrl() { return m_tree; }

  // Inserts an item for a new box below the selected item and starts its
  // label edit; removes a box's item; selects a box; rebuilds a subtree.
  void AddNewCabItem(int nCab);
  void RemoveCabItem(int nCab);
  void SelectCab(int nCab);
  void RefreshCab(int nCab);
  void RefreshTrashImage();
  // Whether the box's item (bSubTree: or an item below it) shows another
  // user's mark.
  BOOL HasOtherUserMark(int nCab, BOOL bSubTree);

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  CTreeCtrl m_tree;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
