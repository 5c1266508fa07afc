// The view's small dialogs: the confirmation of a photo drop, the choice
// between overwriting and inserting a pasted card, and the zoom percentage;
// and the list box of the item-selection dialogs.
#pragma once
#include <afxwin.h>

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
