// The view's small dialogs: the confirmation of a photo drop, the choice
// between overwriting and inserting a pasted card, and the zoom percentage;
// and the list box of the item-selection dialogs.
#pragma once
#include <afxwin.h>

#include <vector>

#include "DialogHeader.h"

class CDropConfirmDlg : public CDialog {
 public:
  CDropConfirmDlg(CWnd* pParent, const char* caption, const char* message, BOOL bCheck);
  BOOL m_bCheck;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  CString m_caption, m_message;
};

class CCardPasteDlg : public CDialog {
 public:
  explicit CCardPasteDlg(CWnd* pParent = nullptr) : CDialog(217, pParent) {}
  // 1 overwrite, 3 insert.
  int GetResult() const { return m_result; }

 protected:
  afx_msg void OnOverwrite();
  afx_msg void OnInsert();
  DECLARE_MESSAGE_MAP()
  int m_result = 0;
};

class CZoomDlg : public CDialog {
 public:
  explicit CZoomDlg(CWnd* pParent = nullptr) : CDialog(283, pParent) {}
  int m_zoom = 100;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// Page jump: the page number (1 .. page count).
class CPageJumpDlg : public CDialog {
 public:
  explicit CPageJumpDlg(CWnd* pParent = nullptr) : CDialog(287, pParent) {}
  int m_page = 1;
  int m_count = 1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  CDialogHeader m_header;
};

// Pattern selection: kind 0..4 (arrows, ring), variant 0..15 (direction),
// colour; the preview draws the PATTERN bitmap as a mark in the colour.
class CPatternDlg : public CDialog {
 public:
  CPatternDlg(CWnd* pParent, int kind, int variant, COLORREF color);
  int m_kind, m_variant;
  COLORREF m_color;
  CString GetFileName() const;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnKind(UINT id);
  afx_msg void OnDirection(UINT id);
  afx_msg void OnRotateRight();
  afx_msg void OnRotateLeft();
  afx_msg void OnColor();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  void RedrawPreview();
  CDialogHeader m_header;
};

// Entries "name (number)", each owning a record of both.
class CItemListBox : public CListBox {
 public:
  struct Item {
    CString name;
    int number;
  };
  ~CItemListBox() override {}
  int AddItem(const char* name, int number);
  int InsertItem(int index, const char* name, int number);
  int DeleteItem(int index);
  void DeleteAllItems();
  void SwapItems(int a, int b);
  void UpdateItem(int index);
  Item* GetItem(int index) const;
  static CString TextOf(const Item& item);
};

// The item choice of the dialogs that build a list of database items: the
// available fields (list 1169), the chosen items with their line counts
// (list 1178) and the line count field (1006, 1 to 20).
class CItemChoice {
 public:
  CItemChoice(CDialog* pDlg, CListBox& fields, CItemListBox& items) : m_pDlg(pDlg), m_fields(fields), m_items(items) {}
  // The selected chosen entries, in list order.
  std::vector<int> SelectedItems() const;
  void SelectOnly(const std::vector<int>& rows);
  // Appends the selected fields, or inserts them at the first selected
  // entry (nothing without one), one line each and selected; FALSE when
  // nothing was added.
  BOOL AddFields(BOOL bInsert);
  // The entry with the focus changes place with its neighbour.
  BOOL MoveItem(int step);
  BOOL RemoveItems();
  // Exactly one selected entry shows its line count.
  void ShowSelectedLines();
  // Reads the line count field, corrected to 1..20 in the field, into the
  // one selected entry; FALSE while the dialog writes the field itself.
  BOOL TakeLineCount();
  void ShowLines(int n);
  // 追加 and 挿入 with a selected field, ↑, ↓ and the line count with one
  // selected entry, 削除 with a selected entry, クリア with entries.
  void EnableButtons();

 private:
  CDialog* m_pDlg;
  CListBox& m_fields;
  CItemListBox& m_items;
  BOOL m_writing = FALSE;
};
