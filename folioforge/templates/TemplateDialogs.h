// The registered templates of a card layout in a sortable list whose titles
// are renamed in place, the dialog that saves a card as a template, and
// the rename dialog.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "DialogHeader.h"
#include "EditListCtrl.h"
#include "TemplateList.h"
#include "widgets/ResizingDialog.h"

class CPageListObject;

// Titles are renamed in place through the base list's cell editor.
class CTemplateListCtrl : public CEditListCtrl {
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

  // The header shows the sort column's arrow, right of its text: image 0
  // ascending, 1 descending.
  void ShowSortArrows();

  int m_sortColumn = -1;
  BOOL m_descending[4] = {};
  int m_columns = 1, m_rows = 1;
  int m_direction = 1;

 protected:
  std::vector<std::unique_ptr<TemplateEntry>> m_entries;
  CImageList m_arrows;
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

// What the dialogs with a template list share: the list (1189) with its
// refresh (1295), delete (1293) and rename (1294) buttons, renaming in
// place, the header band, the tool tips and the stored column widths.
class CTemplateListDialog : public CResizingDialog {
 public:
  CTemplateListDialog(UINT nID, CWnd* pParent) : CResizingDialog(nID, pParent) {}
  CTemplateListCtrl& List() { return m_list; }
  // The end of an in-place edit of a title; TRUE when the file was renamed.
  BOOL EndTitleEdit(int item, const char* text);

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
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

 protected:
  // Subclasses the list and fills it for the layout.
  void SetupList(int columns, int rows);
  void ReadColumnWidths();
  // Window rectangle under a key; written unless minimised or maximised.
  void RestoreRect(const char* key);
  void StoreRect(const char* key);
  virtual void OnSelectionChanged() {}
  virtual void UpdateButtons();
  void AddTips(std::initializer_list<std::pair<UINT, const char*>> texts);

  CTemplateListCtrl m_list;
  CDialogHeader m_header;
  CToolTipCtrl m_tips;
};

// A page's card drawn scaled and centred into a picture control, from the
// control's own painting.
class CCardPreview : public CStatic {
 public:
  void ShowCard(const CPageListObject* pages, int page, int card, int columns, int rows);

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  const CPageListObject* m_pages = nullptr;
  int m_page = 0, m_card = -1, m_columns = 1, m_rows = 1;
};

// Saves the selected card of a page as a template.
class CTemplateCardSaveDlg : public CTemplateListDialog {
 public:
  enum { IDD = 375 };
  CTemplateCardSaveDlg(CWnd* pParent, const CPageListObject& pages, int page, int card);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  void OnSelectionChanged() override;
  CString Folder() const;
  CCardPreview m_preview;

  const CPageListObject& m_pages;
  int m_page, m_card;
  int m_columns = 1, m_rows = 1;
};

// A registered template for the cards of a layout: change (mode 0), the
// detail step of a new album (1) or the selected pages (2).
class CTemplateLayoutDlg : public CTemplateListDialog {
 public:
  enum { IDD = 373 };
  CTemplateLayoutDlg(CWnd* pParent, int columns, int rows);
  int m_mode = 0;
  BOOL m_cardOnly = FALSE;
  BOOL m_automatic = FALSE;
  // The chosen template after OK (empty path: none).
  const TemplateEntry& GetLayoutInfo() const { return m_result; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  void OnSelectionChanged() override;
  void UpdateButtons() override;
  BOOL AutoLayoutElsewhere() const;

  int m_columns, m_rows;
  TemplateEntry m_result;
  class CTemplatePreview* m_pPreview = nullptr;
};
