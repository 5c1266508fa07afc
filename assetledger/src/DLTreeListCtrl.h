// A report list that shows trees of nodes as indented rows, with connector
// lines, expand boxes and a focus cell that moves across the columns of the
// selected row. The ledger item lists derive from it and decide which cells
// are edited and how.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxtempl.h>

class CDLValueItem;
class CDLCellEdit;

// Cell kinds of a row's columns above 0 (keyed by column - 1).
enum {
  DLCELL_TEXT = 0,
  DLCELL_CHOICE = 2,
  DLCELL_READONLY = 3,
  DLCELL_DATE = 4,
  DLCELL_LOOKUP = 5,
};

// Control id of the in-place text edit and of the lookup button.
#define IDC_DL_CELLEDIT 4660
#define IDC_DL_LOOKUP 4660

class CDLTreeRow {
 public:
  CDLTreeRow() = default;
  ~CDLTreeRow();
  CDLTreeRow(const CDLTreeRow&) = delete;
  CDLTreeRow& operator=(const CDLTreeRow&) = delete;

  // The kind of column nCol (>= 1); DLCELL_TEXT when the column has none.
  int GetCellKind(int nCol) const;
  void SetCellKind(int nCol, int nKind) { m_kinds.SetAt(nCol - 1, nKind); }
  // The choices of column nCol (>= 1), or null; the row owns the list.
  CStringList* GetChoices(int nCol) const;
  void SetChoices(int nCol, CStringList* pList);
  CString GetText(int nCol) const;
  void SetText(int nCol, const CString& str);

  CDLValueItem* m_pItem = nullptr;
  CMap<int, int, int, int> m_kinds;
  CMap<int, int, CStringList*, CStringList*> m_choices;
  CString m_strLabel;
  CStringArray m_texts;
};

class CDLTreeNode : public CObject {
 public:
  CDLTreeNode(CDLTreeRow* pRow, CDLTreeNode* pParent, int nLevel);
  ~CDLTreeNode() override;

  BOOL HasChildren() const { return !m_children.IsEmpty(); }
  CDLTreeNode* GetParent() const { return m_pParent; }
  CDLTreeRow* GetRow() const { return m_pRow; }
  int GetLevel() const { return m_nLevel; }
  BOOL IsCollapsed() const { return m_bCollapsed; }

  CObList m_children{10};
  CDLTreeNode* m_pParent = nullptr;
  CDLTreeRow* m_pRow = nullptr;
  BOOL m_bCollapsed = FALSE;
  int m_nRow = 0;
  int m_nLevel = 1;
};

class CDLTreeListCtrl : public CListCtrl {
 public:
  CDLTreeListCtrl();
  ~CDLTreeListCtrl() override;

  // Overridable behaviour of the derived lists.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDis);
  virtual int GetRowImage(CDLTreeNode* pNode);
  virtual COLORREF GetFocusCellColor();
  virtual void StoreEditedText(CDLTreeNode* pNode, LVITEM* pItem);
  virtual void EditOnClick(UINT nFlags, CPoint point, LVHITTESTINFO* pHit);
  virtual BOOL CanExpand(CDLTreeNode* pNode, int nRow);
  virtual void OnExpanded(CDLTreeNode* pNode, int nRow);
  virtual BOOL CanCollapse(CDLTreeNode* pNode);
  virtual void OnCollapsed(CDLTreeNode* pNode);
  virtual BOOL CanExpandAll(CDLTreeNode* pNode, int nRow);
  virtual BOOL CanCollapseByKey(CDLTreeNode* pNode, int nRow);
  virtual BOOL CanExpandByKey(CDLTreeNode* pNode, int nRow);
  virtual BOOL EditSelectedByKey();
  // Typing on the selected row: opens the editor of its text cell, which
  // then takes the typed character (and the rest of an input method's text)
  // in place of the cell's text. FALSE when the row has no cell to type in.
  virtual BOOL EditSelectedByTyping();
  virtual BOOL AcceptClick(LVHITTESTINFO* pHit);
  virtual BOOL IsRowFaulty(CDLTreeNode* pNode);
  // Whether a text typed into the cell editor of a row breaks the rules of
  // the row's value; the editor shows it red while it does.
  virtual BOOL IsTextFaulty(int nRow, const CString& strText);

  CDLTreeNode* AddRoot(CDLTreeRow* pRow);
  CDLTreeNode* InsertNode(CDLTreeNode* pParent, CDLTreeRow* pRow);
  int Expand(CDLTreeNode* pNode, int nRow);
  void Collapse(CDLTreeNode* pNode);
  void ExpandSubtree(CDLTreeNode* pNode, int& nLast);
  void DeleteNode(CDLTreeNode* pNode, int nRow);
  void DeleteAll();
  // Removes the lookup button of the selected row.
  void DropLookupButton();
  int SelectNode(CDLTreeNode* pNode);
  int GetNodeRow(CDLTreeNode* pNode) const;
  void RenumberRows();
  int CountNodes() const;
  CEdit* EditCell(int nRow, int nCol);

  CDLTreeNode* GetNodeOfRow(int nRow) const;
  int GetSelectedRow() const;
  int GetFocusColumn() const { return m_nFocusCol; }
  void SetFocusColumn(int nCol) { m_nFocusCol = nCol; }
  // The size of one image of the small image list (set by the derived list
  // once it has attached its images).
  void SetImageSize(int cx, int cy) {
    m_cxImage = cx;
    m_cyImage = cy;
  }
  const CObList& GetRoots() const { return m_roots; }
  // The "..." button of the selected row's lookup cell, or null.
  CButton* GetLookupButton() const { return m_pLookup; }

  static CString FitText(CDC* pDC, const CString& str, int nWidth, int nMargin);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  void MeasureItem(LPMEASUREITEMSTRUCT lpMis);
  void DrawTreeLines(CDC* pDC, CDLTreeNode* pNode, int nRow, const CRect& rcRow);
  void DrawFocusCell(CDC* pDC, const CRect& rcCell);
  void DrawCellDecoration(CDC* pDC, int nRow, int nCol, const CRect& rcCell);
  void RemoveDescendantRows(CDLTreeNode* pNode, int nPos);
  BOOL ExpandPathTo(CDLTreeNode* pFrom, CDLTreeNode* pNode);
  // Handles a click on a row; TRUE when the click ends there.
  BOOL HandleClick(UINT nFlags, CPoint point, LVHITTESTINFO* pHit);
  BOOL InExpandBox(CDLTreeNode* pNode, int nRow, CPoint point);
  void ScrollColumnIntoView(int nCol);
  void CellRect(int nRow, int nCol, CRect& rc);
  // Where an editor goes over a cell: the row and, when it lies off to a
  // side, the column scrolled into view; the width cut at the client area.
  // FALSE when the row cannot be shown.
  BOOL EditorRect(int nRow, int nCol, CRect& rc);
  void InsertRowOf(CDLTreeNode* pNode, int nAt, int nIndent);
  void RedrawRow(int nRow);

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnDblClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnKeyDownList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnSysColorChange();
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

  CObList m_roots{10};
  int m_cxImage = 0;
  int m_cyImage = 0;
  int m_nFocusCol = 0;
  CImageList* m_pImages = nullptr;
  CPen m_penLine;
  CPen m_penBox;
  CPen m_penSign;
  CBrush m_brBox;
  CButton* m_pLookup = nullptr;
  int m_nLookupRow = -1;
  BOOL m_bPressPassed = FALSE;
};
