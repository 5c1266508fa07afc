// The registered templates of a card layout in a sortable list whose titles
// are renamed in place, the dialog that saves a card as a template, and
// the rename dialog.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <vector>

#include "DialogHeader.h"
#include "TemplateList.h"
#include "widgets/ResizingDialog.h"

class CPageListObject;

class CTemplateListCtrl : public CListCtrl {
 public:
  CTemplateListCtrl();
  void SetLayout(int columns, int rows) {
    m_columns = columns;
    m_rows = rows;
  }
  void SetupColumns();
  // Reads the entries of the layout's folder again.
  void Refresh();
  void FillItems();
  void Resort();
  // A heading click: the column's order turns (the first is descending).
  void SortByColumn(int column);
  TemplateEntry* GetItemEntry(int item) const;
  int GetSelectedItem() const { return GetNextItem(-1, LVNI_SELECTED); }
  // Writes an entry's cells again.
  void UpdateItem(int item);

  int m_sortColumn = -1;
  BOOL m_descending[4] = {};
  int m_columns = 1, m_rows = 1;
  int m_direction = 1;

 protected:
  std::vector<std::unique_ptr<TemplateEntry>> m_entries;
};

// The rename form of one template.
class CTemplateRenameDlg : public CDialog {
 public:
  enum { IDD = 374 };
  explicit CTemplateRenameDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  void SetTemplateEntry(const TemplateEntry& e) { m_entry = e; }
  const TemplateEntry& GetTemplateEntry() const { return m_entry; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  TemplateEntry m_entry;
};

// Saves the selected card of a page as a template.
class CTemplateCardSaveDlg : public CResizingDialog {
 public:
  enum { IDD = 375 };
  CTemplateCardSaveDlg(CWnd* pParent, const CPageListObject& pages, int page, int card);
  CTemplateListCtrl& List() { return m_list; }
  // The end of an in-place edit of a title; TRUE when the file was renamed.
  BOOL EndTitleEdit(int item, const char* text);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRefresh();
  afx_msg void OnDelete();
  afx_msg void OnRename();
  DECLARE_MESSAGE_MAP()
  void UpdateButtons();
  void DrawCardImage();
  CString Folder() const;

  const CPageListObject& m_pages;
  int m_page, m_card;
  int m_columns = 1, m_rows = 1;
  CTemplateListCtrl m_list;
  CDialogHeader m_header;
  CToolTipCtrl m_tips;
};
