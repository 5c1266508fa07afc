#include "ViewDialogs.h"

#include <afxcmn.h>

#include <utility>

// ---------------------------------------------------------------- drop

CDropConfirmDlg::CDropConfirmDlg(CWnd* pParent, const char* caption, const char* message, BOOL bCheck)
    : CDialog(211, pParent), m_bCheck(bCheck), m_caption(caption), m_message(message) {}

BOOL CDropConfirmDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_caption);
  SetDlgItemText(1141, m_message);
  CheckDlgButton(1142, m_bCheck ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CDropConfirmDlg::OnOK() {
  m_bCheck = IsDlgButtonChecked(1142) == BST_CHECKED;
  CDialog::OnOK();
}

void CDropConfirmDlg::OnCancel() {
  m_bCheck = IsDlgButtonChecked(1142) == BST_CHECKED;
  CDialog::OnCancel();
}

// ---------------------------------------------------------------- card paste

BEGIN_MESSAGE_MAP(CCardPasteDlg, CDialog)
  ON_BN_CLICKED(1, OnOverwrite)
  ON_BN_CLICKED(3, OnInsert)
END_MESSAGE_MAP()

void CCardPasteDlg::OnOverwrite() {
  m_result = 1;
  EndDialog(IDOK);
}

void CCardPasteDlg::OnInsert() {
  m_result = 3;
  EndDialog(IDOK);
}

// ---------------------------------------------------------------- zoom

BOOL CZoomDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* spin = GetDlgItem(1193)) spin->SendMessage(UDM_SETRANGE, 0, MAKELPARAM(200, 1));
  SetDlgItemInt(1192, m_zoom, TRUE);
  return TRUE;
}

void CZoomDlg::OnOK() {
  BOOL ok = FALSE;
  int v = (int)GetDlgItemInt(1192, &ok, TRUE);
  if (!ok) v = 0;
  if (v <= 0) {
    AfxMessageBox("指定した値が最小値を超えています。", MB_ICONINFORMATION);
    return;
  }
  if (v > 200) {
    AfxMessageBox("指定した値が最大値を超えています。", MB_ICONINFORMATION);
    return;
  }
  m_zoom = v;
  CDialog::OnOK();
}

// ---------------------------------------------------------------- item list

CString CItemListBox::TextOf(const Item& item) {
  CString s;
  s.Format("%s (%d)", (LPCSTR)item.name, item.number);
  return s;
}

CItemListBox::Item* CItemListBox::GetItem(int index) const {
  DWORD_PTR d = GetItemData(index);
  if (d == (DWORD_PTR)LB_ERR) return nullptr;
  return (Item*)d;
}

int CItemListBox::AddItem(const char* name, int number) { return InsertItem(-1, name, number); }

int CItemListBox::InsertItem(int index, const char* name, int number) {
  Item* item = new Item{name, number};
  int at = index < 0 ? AddString(TextOf(*item)) : InsertString(index, TextOf(*item));
  if (at < 0) {
    // No entry, no record.
    delete item;
    return LB_ERR;
  }
  SetItemData(at, (DWORD_PTR)item);
  return at;
}

int CItemListBox::DeleteItem(int index) {
  DWORD_PTR d = GetItemData(index);
  if (d == (DWORD_PTR)LB_ERR) return -1;
  delete (Item*)d;
  return DeleteString(index);
}

void CItemListBox::DeleteAllItems() {
  for (int i = GetCount() - 1; i >= 0; --i) DeleteItem(i);
}

void CItemListBox::SwapItems(int a, int b) {
  if (a == b) return;
  if (a < b) std::swap(a, b);
  DWORD_PTR da = GetItemData(a), db = GetItemData(b);
  if (da == (DWORD_PTR)LB_ERR || db == (DWORD_PTR)LB_ERR) return;
  CString ta, tb;
  GetText(a, ta);
  GetText(b, tb);
  DeleteString(b);
  InsertString(b, ta);
  SetItemData(b, da);
  DeleteString(a);
  InsertString(a, tb);
  SetItemData(a, db);
}

void CItemListBox::UpdateItem(int index) {
  int sel = GetCurSel();
  Item* item = GetItem(index);
  if (!item) return;
  DeleteString(index);
  InsertString(index, TextOf(*item));
  SetItemData(index, (DWORD_PTR)item);
  if (sel == index) SetCurSel(index);
}
