// The report list of the data list view and the original-file pages:
// clicking a column title sorts the rows by that column (numerically for the
// size, number and file-count columns), Enter and Delete are reported to the
// parent (WM_NOTIFY codes 1525 and 1524), and an optional colouring marks
// rows whose record is flagged or whose file is missing.
#pragma once
#include <afxcmn.h>
#include <afxcoll.h>
#include <afxole.h>

class CSortListCtrl : public CListCtrl {
 public:
  enum { NM_SORTLIST_DELETE = 1524, NM_SORTLIST_ENTER = 1525 };
  // What the colouring needs of a row: the record's "no" attribute, the
  // document's data folder and the row's file path (relative to it). The
  // list views that own the row records install it; FALSE when the row
  // carries no record.
  typedef BOOL (*RowResolver)(DWORD_PTR itemData, CString& no, CString& dataPath, CString& filePath);
  static void SetRowResolver(RowResolver resolver);
  // The colours of a row under the colouring: FALSE when it keeps the
  // list's own.
  static BOOL RowColours(DWORD_PTR itemData, COLORREF& text, COLORREF& back);

  CSortListCtrl();
  void SetPaintNo1Item(BOOL bPaint) { m_bPaintNo1 = bPaint; }
  int GetSelectedItems(CDWordArray* pItems);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  int GetSortColumn() const { return m_nSortCol; }
  BOOL IsDescending() const { return m_bDescending; }

  COleDataSource m_DataSource;

  static int CALLBACK LvCompareFunc(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

 protected:
  afx_msg void OnColumnclick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCustomdraw(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
  void NotifyParent(UINT code);

  BOOL m_bPaintNo1 = FALSE;
  int m_nSortCol = 0;
  BOOL m_bDescending = FALSE;
};
