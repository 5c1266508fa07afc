// The left pane: the photo box tree with its filter tabs and the shooting
// location choice.
#pragma once
#include <afxcmn.h>
#include <afxext.h>
#include <afxwin.h>

#include <PhotoCtrls.h>

#include "Db3XmlDoc.h"

class CScopeTabView : public CFormView, public CLeftTabs {
  DECLARE_DYNCREATE(CScopeTabView)
 public:
  CScopeTabView();
  ~CScopeTabView() override;
  CDb3XmlDoc* GetDocument() const { return static_cast<CDb3XmlDoc*>(m_pDocument); }
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  // The bare names from the root to the node, joined by "\".
  CString GetBoxPath(HTREEITEM node) const;
  HTREEITEM FindBoxPath(LPCTSTR path) const;
  // The next (0) or previous (1) box in tree order; null when none.
  HTREEITEM GetNeighbourBox(HTREEITEM node, int direction) const;
  void SelectBox(HTREEITEM node);
  void SelectRoot();
  // The filter tabs on or off (setting SOKUTENTAB).
  void SetFilterTabs(BOOL on);
  void ResetFilter();
  void ApplyFilterMode();
  void SelectFilterTab(int tab);
  void Layout();
  // Reloads keeping the selected box (the root when it no longer exists).
  void ReloadKeepingSelection(BOOL updateViews);

  int TabCount() override;
  void InsertTab(int pos, LPCTSTR label) override;
  void DeleteTab(int pos) override;

  CTabCtrl m_tab;
  CComboBox m_combo;
  CNotifyTreeCtrl m_tree;
  CImageList m_images;
  BOOL m_bTabs = TRUE;
  BOOL m_bSelecting = FALSE;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  // The sheets print from the thumbnail pane, whichever pane is active.
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();
  void OnSelChanged();
  void OnFilterTabChanged();
  void OnLocationChanged();
  DECLARE_MESSAGE_MAP()
};
