// The ledger item list of the two editors: one page of ledger items under a
// root row, in three columns (name, necessity mark, value), edited in place.
// Every accepted edit goes straight into the item tree.
#pragma once

#include "DLTreeListCtrl.h"

class CDLData;
class CDLItem;
class CDLDateDlg;

#define IDB_DL_IMAGES 1003

class CDLItemListCtrl : public CDLTreeListCtrl {
 public:
  CDLItemListCtrl() = default;
  ~CDLItemListCtrl() override;

  void BuildRoot();
  void AddItem(CDLItem* pItem, CDLTreeNode* pParent);
  void ExpandAll();
  void SelectRow(int nRow);
  CDLValueItem* GetSelectedItem() const;
  void GetRelatedChoices(CStringList& list) const;
  int LookupValue(CDLValueItem* pItem);
  CDLValueItem* GetRowItem(int nRow) const;
  CDLTreeNode* GetRootNode() const { return m_pRootNode; }
  CDLDateDlg* GetDateDlg() const { return m_pDateDlg; }

  CDLData* m_pData = nullptr;
  int m_nModified = 0;

 protected:
  // What the two editors' lists do differently.
  virtual BOOL NumbersRepeats() const = 0;
  virtual BOOL IsLookupMethod(const CString& strMethod) const;
  virtual UINT RelatedQuestion() const = 0;

  int GetRowImage(CDLTreeNode* pNode) override;
  BOOL IsRowFaulty(CDLTreeNode* pNode) override;
  BOOL IsTextFaulty(int nRow, const CString& strText) override;
  void EditOnClick(UINT nFlags, CPoint point, LVHITTESTINFO* pHit) override;
  BOOL EditSelectedByKey() override;
  BOOL EditSelectedByTyping() override;

  void OpenChoice(int nRow, int nCol, CStringList* pChoices);
  void OpenDateDlg(const CRect& rcScreen, int nRow, int nCol, CDLValueItem* pItem);
  void ShowValue(int nRow, int nCol, const CString& str);
  int GetChoiceWidth(CComboBox* pCombo, CStringList* pChoices);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnItemChangedList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnKeyDownItems(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnRelatedChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDateSelect(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnLookup();
  DECLARE_MESSAGE_MAP()

  CDLTreeNode* m_pRootNode = nullptr;
  CImageList m_images;
  CDLDateDlg* m_pDateDlg = nullptr;
};

// The equipment ledger's list: repeated items are numbered, the equipment
// code is looked up too.
class CDLAItemListCtrl : public CDLItemListCtrl {
 protected:
  BOOL NumbersRepeats() const override { return TRUE; }
  BOOL IsLookupMethod(const CString& strMethod) const override;
  UINT RelatedQuestion() const override { return 1008; }
};

// The facility ledger's list.
class CDLIItemListCtrl : public CDLItemListCtrl {
 protected:
  BOOL NumbersRepeats() const override { return FALSE; }
  UINT RelatedQuestion() const override { return 1007; }
};
