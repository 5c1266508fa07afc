// A report list whose cells, rows and columns each carry their own text
// colour, background, font style or font, with separate settings for the
// selected state. The style records replace each row's item data, so the
// control offers its own item-data operations.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#define LS_BOLD 0x01
#define LS_ITALIC 0x02
#define LS_UNDERLINE 0x04
#define LS_STRIKEOUT 0x08
#define LS_TEXTCOLOR 0x10
#define LS_BKCOLOR 0x20
#define LS_NOCOLSTYLE 0x40  // on a cell or a row: the column's settings do not apply
#define LS_NOROWSTYLE 0x80  // on a cell or a column: the row's settings do not apply

// One style record: of a cell, a row, a column, or the selected variant of
// one of them.
struct iLS_item {
  iLS_item() {}
  ~iLS_item();
  iLS_item(const iLS_item&) = delete;
  iLS_item& operator=(const iLS_item&) = delete;
  void FreeFonts();

  DWORD_PTR userData = 0;  // the caller's item data (row records only)
  int hasUserData = 0;
  DWORD style = 0;
  int fontFlag = 0;  // the record defines a font
  COLORREF txtColor = 0;
  COLORREF bgColor = 0;
  CPtrArray subItems;          // row record: the records of columns 1..n-1
  iLS_item* row = nullptr;     // row record: the record that styles the whole row
  iLS_item* selected = nullptr;
  CFont* font = nullptr;
  int fontOwned = 0;
  CFont* merged = nullptr;  // cell records: the font merged from cell, row and column
};

class CListCtrlStyled : public CListCtrl {
 public:
  CListCtrlStyled();
  ~CListCtrlStyled() override;

  int InsertItem(const LVITEM* pItem);
  int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
  int InsertItem(int nItem, LPCTSTR lpszItem);
  int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  BOOL SetItem(const LVITEM* pItem);
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam);
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam, int nIndent);
  BOOL GetItem(LVITEM* pItem) const;
  DWORD_PTR GetItemData(int nItem) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const;
  BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
  int InsertColumn(int nCol, const LVCOLUMN* pColumn);
  int InsertColumn(int nCol, LPCTSTR lpszHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
  BOOL DeleteColumn(int nCol);
  BOOL SetColumnOrderArray(int nCount, LPINT piArray);

  void SetItemStyle(int nItem, int nSubItem, DWORD style, BOOL bRedraw = TRUE);
  void SetRowStyle(int nItem, DWORD style, BOOL bRedraw = TRUE);
  void SetColStyle(int nCol, DWORD style, BOOL bRedraw = TRUE);
  void SetItemTxtColor(int nItem, int nSubItem, COLORREF color, BOOL bRedraw = TRUE);
  void SetRowTxtColor(int nItem, COLORREF color, BOOL bRedraw = TRUE);
  void SetColTxtColor(int nCol, COLORREF color, BOOL bRedraw = TRUE);
  void SetItemBgColor(int nItem, int nSubItem, COLORREF color, BOOL bRedraw = TRUE);
  void SetRowBgColor(int nItem, COLORREF color, BOOL bRedraw = TRUE);
  void SetColBgColor(int nCol, COLORREF color, BOOL bRedraw = TRUE);
  void SetItemFont(int nItem, int nSubItem, CFont* pFont, BOOL bRedraw = TRUE);
  void SetRowFont(int nItem, CFont* pFont, BOOL bRedraw = TRUE);
  void SetColFont(int nCol, CFont* pFont, BOOL bRedraw = TRUE);
  void SetItemSelectedStyle(int nItem, int nSubItem, DWORD style, BOOL bRedraw = TRUE);
  void SetRowSelectedStyle(int nItem, DWORD style, BOOL bRedraw = TRUE);
  void SetColSelectedStyle(int nCol, DWORD style, BOOL bRedraw = TRUE);
  void SetItemSelectedTxtColor(int nItem, int nSubItem, COLORREF color, BOOL bRedraw = TRUE);
  void SetRowSelectedTxtColor(int nItem, COLORREF color, BOOL bRedraw = TRUE);
  void SetColSelectedTxtColor(int nCol, COLORREF color, BOOL bRedraw = TRUE);
  void SetItemSelectedBgColor(int nItem, int nSubItem, COLORREF color, BOOL bRedraw = TRUE);
  void SetRowSelectedBgColor(int nItem, COLORREF color, BOOL bRedraw = TRUE);
  void SetColSelectedBgColor(int nCol, COLORREF color, BOOL bRedraw = TRUE);
  void SetItemSelectedFont(int nItem, int nSubItem, CFont* pFont, BOOL bRedraw = TRUE);
  void SetRowSelectedFont(int nItem, CFont* pFont, BOOL bRedraw = TRUE);
  void SetColSelectedFont(int nCol, CFont* pFont, BOOL bRedraw = TRUE);
  void SetHighlightTextColor(COLORREF color) { m_clrHighlightText = color; }
  void SetHighlightColor(COLORREF color) { m_clrHighlight = color; }

  // What a cell is painted with: its text and background colours and its
  // font (null: the list's own).
  void ResolveCell(int nItem, int nSubItem, BOOL bSelected, COLORREF& text, COLORREF& back, CFont** ppFont);

 protected:
  CPtrArray m_columns;  // iLS_item* per column, null until set
  CFont* m_pItemFont = nullptr;
  CFont* m_pSubItemFont = nullptr;
  // What the painting context held before the item's and the sub-item's
  // fonts were selected into it.
  HGDIOBJ m_hOldItemFont = nullptr;
  HGDIOBJ m_hOldSubItemFont = nullptr;
  CFont* m_pBaseFont = nullptr;
  LOGFONT m_lfBase;
  COLORREF m_clrHighlight;
  COLORREF m_clrHighlightText;
  BOOL m_bSelectedPainting = FALSE;

  iLS_item* RowRecord(int nItem) const;
  iLS_item* CellRecord(int nItem, int nSubItem, bool selected);
  iLS_item* RowStyleRecord(int nItem, bool selected);
  iLS_item* ColRecord(int nCol, bool selected);
  static iLS_item* Selected(iLS_item* p);
  void SetStyle(iLS_item* p, DWORD style);
  void SetFont(iLS_item* p, CFont* pFont);
  CFont* FontOf(iLS_item* p);
  void RedrawRow(int nItem, BOOL bRedraw);
  void RedrawAll(BOOL bRedraw);
  void EnsureBaseFont(HDC hdc = nullptr);

  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
