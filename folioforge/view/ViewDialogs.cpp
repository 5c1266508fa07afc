/*
 * Runs the modal dialogs and the item list logic behind the album view. Each dialog loads its
 * member values into controls by number in OnInitDialog, and a rejected number in the zoom or page
 * dialog keeps it open with the member unchanged. CItemChoice works on lists and a dialog that its
 * owner supplies, while CItemListBox ties a heap record to every entry through the item data, so
 * entries must come and go through its own methods. The pattern dialog keeps its choice as a kind
 * and a direction step, from which both the file name and the painted preview are derived.
 */
#include "ViewDialogs.h"

#include <afxcmn.h>
#include <afxdlgs.h>

#include <algorithm>
#include <cstdlib>

#include "CardEdit.h"
#include "DrawPrimitives.h"
#include "PathFunc.h"
#include "PhotoLoader.h"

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
  // The box is read on cancel as well, because PastePhotos stores its state whichever button
  // closed the dialog. It has to happen before the base call ends the dialog.
  m_bCheck = IsDlgButtonChecked(1142) == BST_CHECKED;
  CDialog::OnCancel();
}

// ---------------------------------------------------------------- card paste

BEGIN_MESSAGE_MAP(CCardPasteDlg, CDialog)
  ON_BN_CLICKED(1, OnOverwrite)
  ON_BN_CLICKED(3, OnInsert)
END_MESSAGE_MAP()

void CCardPasteDlg::OnOverwrite() {
  // Both buttons close with IDOK, so only GetResult tells them apart; it stays 0 when neither was
  // pressed.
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
  // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, hence 200
  // before 1.
  if (CWnd* spin = GetDlgItem(1193)) spin->SendMessage(UDM_SETRANGE, 0, MAKELPARAM(200, 1));
  SetDlgItemInt(1192, m_zoom, TRUE);
  return TRUE;
}

void CZoomDlg::OnOK() {
  BOOL ok = FALSE;
  int v = (int)GetDlgItemInt(1192, &ok, TRUE);
  // Text that is not a number is treated as 0 and so gets the message for values that are too
  // small.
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

// ---------------------------------------------------------- item choice

std::vector<int> CItemChoice::SelectedItems() const {
  std::vector<int> out;
  int n = m_items.GetSelCount();
  if (n > 0) {
    out.resize(n);
    m_items.GetSelItems(n, out.data());
    // Ascending order matters to the callers: front() is the topmost row, and RemoveItems walks
    // the result backwards.
    std::sort(out.begin(), out.end());
  }
  return out;
}

void CItemChoice::SelectOnly(const std::vector<int>& rows) {
  // Guarded because an empty list would give a last row of -1.
  if (m_items.GetCount() > 0) m_items.SelItemRange(FALSE, 0, m_items.GetCount() - 1);
  for (int r : rows) m_items.SetSel(r, TRUE);
  // The caret follows the selection, since MoveItem falls back on it when the selection is not
  // exactly one row.
  if (!rows.empty()) m_items.SetCaretIndex(rows.front());
}

BOOL CItemChoice::AddFields(BOOL bInsert) {
  int n = m_fields.GetSelCount();
  if (n <= 0) return FALSE;
  std::vector<int> fields(n);
  m_fields.GetSelItems(n, fields.data());
  std::sort(fields.begin(), fields.end());
  int at = m_items.GetCount();
  if (bInsert) {
    std::vector<int> sel = SelectedItems();
    if (sel.empty()) return FALSE;
    // The insert position is the topmost selected entry. With entries 2 and 5 selected and three
    // fields chosen, the new rows become 2, 3 and 4.
    at = sel.front();
  }
  std::vector<int> added;
  for (int f : fields) {
    CString name;
    m_fields.GetText(f, name);
    int row = m_items.InsertItem(bInsert ? at : -1, name, 1);
    if (row < 0) continue;
    added.push_back(row);
    // Advanced only after a successful insert, so the fields keep their order and leave no gap.
    if (bInsert) ++at;
  }
  SelectOnly(added);
  ShowLines(1);
  return TRUE;
}

BOOL CItemChoice::MoveItem(int step) {
  int i = m_items.GetCaretIndex();
  std::vector<int> sel = SelectedItems();
  if (sel.size() == 1) i = sel.front();
  int j = i + step;
  // Refuses a move past either end: step -1 on row 0 gives -1, step 1 on the last row gives the
  // count.
  if (i < 0 || j < 0 || j >= m_items.GetCount()) return FALSE;
  m_items.SwapItems(i, j);
  SelectOnly({j});
  return TRUE;
}

BOOL CItemChoice::RemoveItems() {
  std::vector<int> sel = SelectedItems();
  // From the bottom up, so that a deletion does not shift the rows still to be deleted.
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) m_items.DeleteItem(*it);
  return !sel.empty();
}

void CItemChoice::EnableButtons() {
  const int fields = m_fields.GetSafeHwnd() ? m_fields.GetSelCount() : 0;
  const std::vector<int> items = SelectedItems();
  auto enable = [this](UINT id, BOOL on) {
    // A control that the dialog does not have is skipped.
    if (CWnd* w = m_pDlg->GetDlgItem(id)) w->EnableWindow(on);
  };
  enable(1003, fields > 0);
  enable(1000, fields > 0);
  enable(1001, items.size() == 1);
  enable(1002, items.size() == 1);
  enable(1006, items.size() == 1);
  enable(1206, !items.empty());
  enable(1207, m_items.GetCount() > 0);
}

void CItemChoice::ShowLines(int n) {
  // SetDlgItemInt triggers the field's change notification before it returns. The flag makes
  // TakeLineCount ignore that call instead of storing the number into an entry.
  m_writing = TRUE;
  m_pDlg->SetDlgItemInt(1006, (UINT)n);
  m_writing = FALSE;
}

void CItemChoice::ShowSelectedLines() {
  std::vector<int> sel = SelectedItems();
  if (sel.size() == 1)
    if (CItemListBox::Item* item = m_items.GetItem(sel.front())) ShowLines(item->number);
}

BOOL CItemChoice::TakeLineCount() {
  if (m_writing || !m_items.GetSafeHwnd()) return FALSE;
  CString s;
  m_pDlg->GetDlgItemText(1006, s);
  long n = strtol(s, nullptr, 10);
  if (n < 1 || n > 20) {
    // Empty or non-numeric text parses as 0 and becomes 1; 25 becomes 20. The corrected number is
    // written back to the field.
    n = n < 1 ? 1 : 20;
    ShowLines((int)n);
  }
  std::vector<int> sel = SelectedItems();
  if (sel.size() != 1) return TRUE;
  if (CItemListBox::Item* item = m_items.GetItem(sel.front())) {
    item->number = (int)n;
    m_items.UpdateItem(sel.front());
    // UpdateItem removes and reinserts the row, which drops its selection in a multiple-selection
    // list.
    m_items.SetSel(sel.front(), TRUE);
  }
  return TRUE;
}

CString CItemListBox::TextOf(const Item& item) {
  CString s;
  s.Format("%s (%d)", (LPCSTR)item.name, item.number);
  return s;
}

CItemListBox::Item* CItemListBox::GetItem(int index) const {
  DWORD_PTR d = GetItemData(index);
  // LB_ERR marks an invalid index and must not be taken for a pointer.
  if (d == (DWORD_PTR)LB_ERR) return nullptr;
  return (Item*)d;
}

int CItemListBox::AddItem(const char* name, int number) { return InsertItem(-1, name, number); }

int CItemListBox::InsertItem(int index, const char* name, int number) {
  // The record belongs to the entry from here on and is freed by DeleteItem; a plain DeleteString
  // would leave it allocated.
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
  // Makes a the larger index. Each row is deleted and reinserted at its own place, so the other
  // index stays valid in between. Only the pointers change rows; no record is copied or freed, but
  // the selection is lost and MoveItem restores it.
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
  // The text is rebuilt from the record, which must survive the DeleteString, so DeleteItem cannot
  // be used here.
  InsertString(index, TextOf(*item));
  SetItemData(index, (DWORD_PTR)item);
  if (sel == index) SetCurSel(index);
}

// ---------------------------------------------------------------- page jump

namespace {
void SetUpHeader(CDialogHeader& h, CDialog* dlg, const char* title, const char* desc, UINT icon) {
  h.SetTitleText(title);
  h.SetDescText(desc);
  h.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(icon) : nullptr);
  h.SetHeaderHeight(60);
  h.Init(dlg);
  h.MoveCtrls(dlg);
}
}  // namespace

BOOL CPageJumpDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString title;
  GetWindowText(title);
  SetUpHeader(m_header, this, title, "ページ番号を直接指定して表示します。", 128);
  CString count;
  count.Format("/ %d", m_count);
  SetDlgItemText(1198, count);
  SetDlgItemInt(1199, m_page, TRUE);
  if (CEdit* e = (CEdit*)GetDlgItem(1199)) {
    e->SetFocus();
    e->SetSel(0, -1);
  }
  // FALSE tells the dialog manager that the focus was set here; TRUE would move it to the default
  // control.
  return FALSE;
}

void CPageJumpDlg::OnOK() {
  BOOL ok = FALSE;
  int page = (int)GetDlgItemInt(1199, &ok, TRUE);
  if (!ok || page <= 0 || page > m_count) {
    CString msg;
    msg.Format("ページ番号には 1 から %d までの数値を指定してください。", m_count);
    AfxMessageBox(msg, MB_OK);
    return;
  }
  m_page = page;
  CDialog::OnOK();
}

// ---------------------------------------------------------------- pattern

BEGIN_MESSAGE_MAP(CPatternDlg, CDialog)
  ON_COMMAND_RANGE(1244, 1248, OnKind)
  ON_COMMAND_RANGE(1251, 1254, OnDirection)
  ON_COMMAND_RANGE(1257, 1260, OnDirection)
  ON_BN_CLICKED(1250, OnRotateRight)
  ON_BN_CLICKED(1249, OnRotateLeft)
  ON_BN_CLICKED(1213, OnColor)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CPatternDlg::CPatternDlg(CWnd* pParent, int kind, int variant, COLORREF color)
    : CDialog(326, pParent),
      m_kind(std::min(4, std::max(0, kind))),
      m_variant(std::min(15, std::max(0, variant))),
      m_color(color) {}

CString CPatternDlg::GetFileName() const { return GetPatternFileName(m_kind, m_variant); }

BOOL CPatternDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The constructor clamps the kind to 0..4, which keeps this id inside the radio group.
  CheckRadioButton(1244, 1248, 1244 + m_kind);
  SetUpHeader(m_header, this, "パターン選択", "矢印等のパターンオブジェクト作成、または設定変更を行います。", 327);
  return TRUE;
}

void CPatternDlg::RedrawPreview() {
  if (CWnd* w = GetDlgItem(1108)) {
    CRect r;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    // Must match the rectangle OnPaint draws into, or parts of the old pattern would remain.
    r.DeflateRect(4, 4);
    InvalidateRect(&r, TRUE);
  }
  UpdateWindow();
}

void CPatternDlg::OnKind(UINT id) {
  m_kind = (int)(id - 1244);
  RedrawPreview();
}

void CPatternDlg::OnDirection(UINT id) {
  switch (id) {
    // The eight buttons cover the even steps of the 16; odd steps are reached only by rotating or
    // from the constructor.
    case 1252: m_variant = 0; break;
    case 1257: m_variant = 2; break;
    case 1253: m_variant = 4; break;
    case 1258: m_variant = 6; break;
    case 1254: m_variant = 8; break;
    case 1259: m_variant = 10; break;
    case 1251: m_variant = 12; break;
    case 1260: m_variant = 14; break;
  }
  RedrawPreview();
}

void CPatternDlg::OnRotateRight() {
  m_variant = (m_variant + 1) % 16;
  RedrawPreview();
}

void CPatternDlg::OnRotateLeft() {
  // Adding 15 is one step back without a negative remainder: 0 becomes 15, 5 becomes 4.
  m_variant = (m_variant + 15) % 16;
  RedrawPreview();
}

void CPatternDlg::OnColor() {
  CColorDialog dlg(m_color, CC_FULLOPEN, this);
  if (dlg.DoModal() != IDOK) return;
  m_color = dlg.GetColor();
  // The whole dialog is repainted because the colour shows in the preview and in the swatch.
  Invalidate();
}

void CPatternDlg::OnPaint() {
  CPaintDC dc(this);
  if (CWnd* w = GetDlgItem(1108)) {
    CRect r;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    r.DeflateRect(4, 4);
    CString dir = GetHomeDir();
    if (!dir.IsEmpty() && dir[dir.GetLength() - 1] != '\\' && dir[dir.GetLength() - 1] != '/') dir += "\\";
    CPictureLoader loader;
    // A missing bitmap leaves the preview empty.
    if (BITMAPINFO* dib = loader.LoadPicture(dir + "PATTERN\\" + GetFileName(), nullptr, nullptr, nullptr, 0, FALSE)) {
      // The height is taken as an absolute value because a top-down bitmap stores it as negative.
      DrawPictureImage(&dc, r.left, r.top, r.Width(), r.Height(), 0, 0, dib->bmiHeader.biWidth,
                       std::abs(dib->bmiHeader.biHeight), dib, m_color, TRUE);
      FreeDib(dib);
    }
  }
  if (CWnd* w = GetDlgItem(1109)) {
    CRect r;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    r.DeflateRect(1, 1);
    dc.FillSolidRect(r, m_color);
  }
}
