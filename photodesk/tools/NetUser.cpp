// Network users and short messages; the entry of a new business name.
#include "NetUser.h"

#include <DBSystem.h>
#include <Enterprise.h>
#include <XRegKey.h>

#include <cstring>

#include "QvDBMainApp.h"

namespace {

// Shows the other network users and queues a short message to the selected rows or to all of them;
// a second dialog takes a new business name. CDlgNetUser fills its list once in OnInitDialog,
// where each row gets an index into m_aryRowIds, and OnOK uses that index to find the user id
// whatever the sort order. OnDestroy stores placement, column widths and sort for the next
// OnInitDialog. CDlgEnterpriseName is run through CreateEnterprise, which creates the business and
// leaves its record number in m_nEntRecNo.
const char kEnvKey[] = "Software/Zelk Arden Inc./NxOstrel/Norvix/UserDlgEnv";
const char kSection[] = "UserDlgEnv";

CString LeftTrimmed(const CString& text) {
  CString t = text;
  t.TrimLeft();
  return t;
}

struct SortData {
  CListCtrl* list;
  int column;
  int dir;
};

// The two values are the rows' item data, not row numbers, so each row is first looked up by its
// data before the cell texts can be read. The texts are compared byte by byte; dir 0 sorts
// ascending, any other value descending.
int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM data) {
  const SortData* s = reinterpret_cast<const SortData*>(data);
  LVFINDINFO fa = {}, fb = {};
  fa.flags = fb.flags = LVFI_PARAM;
  fa.lParam = a;
  fb.lParam = b;
  int ia = s->list->FindItem(&fa), ib = s->list->FindItem(&fb);
  CString ta = s->list->GetItemText(ia, s->column), tb = s->list->GetItemText(ib, s->column);
  int c = strcmp(ta, tb);
  return s->dir == 0 ? c : -c;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgNetUser, CSizingDlg)
  ON_NOTIFY(LVN_ITEMCHANGED, 1246, OnItemChanged)
  ON_NOTIFY(LVN_COLUMNCLICK, 1246, OnColumnClick)
  ON_EN_UPDATE(1247, OnTextUpdate)
  ON_BN_CLICKED(1249, OnChosenUsers)
  ON_BN_CLICKED(1248, OnAllUsers)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CDlgNetUser::CDlgNetUser(const char* to, const char* text, const int* box, CWnd* parent)
    : CSizingDlg(IDD, parent),
      m_nSendResult(0),
      m_nSortCol(0),
      m_nSortDir(0),
      m_strTo(to ? to : ""),
      m_strText(text ? text : ""),
      m_bHasBox(box != nullptr),
      m_nBox(box ? *box : 0),
      m_rcMin(0, 0, 0, 0),
      m_rcLast(0, 0, 0, 0) {}

// A text made of white space alone counts as empty, which keeps the OK button disabled.
bool CDlgNetUser::HasText() {
  CString text;
  GetDlgItemText(1247, text);
  return !LeftTrimmed(text).IsEmpty();
}

// The steps depend on their order: the rows come first, then the header band, which has to be in
// place before the minimum size is taken, then the stored placement and sort.
BOOL CDlgNetUser::OnInitDialog() {
  CSizingDlg::OnInitDialog();
  m_list.SubclassDlgItem(1246, this);
  m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
  if (HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(437) : nullptr) m_images.Add(icon);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, "ユーザ名", LVCFMT_LEFT, 150);
  m_list.InsertColumn(1, " 事業名 ", LVCFMT_LEFT, 180);
  m_list.InsertColumn(2, " 工事名 ", LVCFMT_LEFT, 180);

  CStringArray ids, names;
  CDBSystem::GetAllUser(ids, names);
  CString self;
  CDBSystem::GetCurUser(self);
  int show = -1;
  for (INT_PTR i = 0; i < ids.GetSize(); i++) {
    const CString& id = ids[i];
    if (id == self) continue;
    int cab = 0;
    CString userId;
    // With a box given, the user's CAB_RECNO is read for the comparison below; otherwise the
    // lookup only tests for the user's entry. Result 100 leaves the user out of the list.
    short rc = m_bHasBox ? CDBSystem::GetUserTbl("CAB_RECNO", cab, id) : CDBSystem::GetUserTbl("USER_ID", userId, id);
    if (rc == 100) continue;
    int conNo = 0;
    CString business, construction;
    if (CDBSystem::GetUserTbl("CON_RECNO", conNo, id) != 100 && g_pDBSystem)
      g_pDBSystem->GetEntConNameFromConID(conNo, business, construction);
    int row = m_list.InsertItem(m_list.GetItemCount(), i < names.GetSize() ? names[i] : CString(), 0);
    m_list.SetItemText(row, 1, business);
    m_list.SetItemText(row, 2, construction);
    // Add returns the index of the new id. It stays with the row when the list is sorted, so
    // m_aryRowIds must not be reordered or shortened while the dialog is open.
    m_list.SetItemData(row, (DWORD_PTR)m_aryRowIds.Add(id));
    // Several users can have the same box, and each of them is selected; show keeps the last one.
    // Without a box, the row whose id equals m_strTo is remembered and selected after the loop.
    if (m_bHasBox && cab == m_nBox) {
      m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      show = row;
    } else if (!m_bHasBox && !m_strTo.IsEmpty() && id == m_strTo) {
      show = row;
    }
  }
  if (show >= 0) {
    if (!m_bHasBox) m_list.SetItemState(show, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(show, FALSE);
    GetDlgItem(1247)->EnableWindow(TRUE);
    // With a preset recipient the choice of all users is disabled, so the message goes to selected
    // rows only.
    GetDlgItem(1248)->EnableWindow(FALSE);
  } else {
    GetDlgItem(1247)->EnableWindow(m_list.GetSelectedCount() > 0);
  }
  if (!m_strText.IsEmpty()) SetDlgItemText(1250, m_strText);
  CheckRadioButton(1249, 1248, 1249);
  static_cast<CEdit*>(GetDlgItem(1247))->LimitText(255);
  GetDlgItem(1247)->SetFocus();

  SetWindowText("ネットワークユーザ一覧");
  GetWindowRect(&m_rcLast);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(436) : nullptr, "ネットワークユーザ一覧",
                         "vazuvedを起動しているユーザの一覧を表示します。\n各ユーザに対して簡易メッセージを送ることができます。\n"
                         "（一回に送信できるメッセージの文字数は全角で127（半角文字で254）文字です。）");
  m_header.SetHeaderHeight(80);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  GetWindowRect(&m_rcMin);
  // Relayout works from the difference to m_rcLast, so it must hold the size the controls are laid
  // out for before the stored placement below resizes the window.
  m_rcLast = m_rcMin;

  // Placement, column widths and sort of the last time.
  {
    CXRegKey key;
    if (key.OpenPath(HKEY_CURRENT_USER, kEnvKey) == ERROR_SUCCESS) {
      BYTE buf[64];
      DWORD type = 0, size = sizeof buf;
      // Only a binary value of exactly 44 bytes, the size OnDestroy writes, is taken; anything
      // else leaves the window where it is.
      if (key.GetKeyValue("UserPlace", &type, buf, &size) == ERROR_SUCCESS && type == REG_BINARY && size == 44) {
        WINDOWPLACEMENT wp;
        memcpy(&wp, buf, 44);
        SetWindowPlacement(&wp);
      }
    }
  }
  if (CWinApp* app = AfxGetApp()) {
    for (int c = 0; c < 4; c++) {
      CString name;
      name.Format("%s%d", "UserColumn", c);
      // The present width is the default, so a column without a stored value keeps it. The list
      // has three columns; the value with index 3 is read but not applied.
      int width = app->GetProfileInt(kSection, name, m_list.GetColumnWidth(c));
      if (c < 3) m_list.SetColumnWidth(c, width);
    }
    m_nSortDir = app->GetProfileInt(kSection, "UserSort", m_nSortDir);
    m_nSortCol = app->GetProfileInt(kSection, "UserSortCol", m_nSortCol);
  }
  SortRows();
  // FALSE keeps the focus set above instead of letting the framework move it to the first control.
  return FALSE;
}

void CDlgNetUser::SortRows() {
  SortData data{&m_list, m_nSortCol, m_nSortDir};
  m_list.SortItems(CompareRows, (DWORD_PTR)&data);
}

// The text box needs a recipient, that is a selected row or the choice of all users; the OK button
// needs a recipient and a text.
void CDlgNetUser::OnItemChanged(NMHDR*, LRESULT* pResult) {
  bool all = IsDlgButtonChecked(1248) != 0;
  bool can = all || m_list.GetSelectedCount() > 0;
  GetDlgItem(1247)->EnableWindow(can);
  GetDlgItem(IDOK)->EnableWindow(can && HasText());
  *pResult = 0;
}

// The direction flips at every click, also when the column changes: after an ascending sort by
// column 0, a click on column 2 sorts that column descending.
void CDlgNetUser::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLISTVIEW* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  m_nSortCol = nm->iSubItem;
  m_nSortDir = m_nSortDir ? 0 : 1;
  SortRows();
  *pResult = 0;
}

void CDlgNetUser::OnTextUpdate() { GetDlgItem(IDOK)->EnableWindow(HasText()); }

void CDlgNetUser::OnChosenUsers() {
  m_list.SetBkColor(::GetSysColor(COLOR_WINDOW));
  m_list.SetTextBkColor(::GetSysColor(COLOR_WINDOW));
  m_list.Invalidate();
  bool selected = m_list.GetSelectedCount() > 0;
  GetDlgItem(1247)->EnableWindow(selected);
  GetDlgItem(IDOK)->EnableWindow(selected && HasText());
}

// The list takes the button face colour to show that the selection does not count now;
// OnChosenUsers restores the window colour. Here a single row in the list is enough to allow a
// text.
void CDlgNetUser::OnAllUsers() {
  m_list.SetBkColor(::GetSysColor(COLOR_BTNFACE));
  m_list.SetTextBkColor(::GetSysColor(COLOR_BTNFACE));
  m_list.Invalidate();
  bool rows = m_list.GetItemCount() > 0;
  GetDlgItem(1247)->EnableWindow(rows);
  GetDlgItem(IDOK)->EnableWindow(rows && HasText());
  GetDlgItem(1247)->SetFocus();
}

// An empty text queues nothing and still closes the dialog with IDOK. Otherwise the rows are
// walked in display order, and a failure does not stop the loop.
void CDlgNetUser::OnOK() {
  CString text;
  GetDlgItemText(1247, text);
  if (!text.IsEmpty()) {
    bool chosen = IsDlgButtonChecked(1249) != 0;
    for (int row = 0; row < m_list.GetItemCount(); row++) {
      if (chosen && !(m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
      INT_PTR index = (INT_PTR)m_list.GetItemData(row);
      if (index < 0 || index >= m_aryRowIds.GetSize()) continue;
      const CString& id = m_aryRowIds[index];
      // The text goes to the queue as a bound value.
      CString name;
      short rc = CDBSystem::GetUserTbl("USER_NAME", name, id);
      // A user whose name can no longer be read is treated as a failed recipient, and no message
      // is queued for that row.
      if (rc == 100 || name.IsEmpty())
        m_nSendResult = 100;
      else
        m_nSendResult = CDBSystem::QueUserMsg(text, 0, id);
      if (m_nSendResult == 100) m_strFailedUser = m_list.GetItemText(row, 0);
    }
  }
  CSizingDlg::OnOK();
}

void CDlgNetUser::OnDestroy() {
  // A minimized window stores nothing, neither placement nor columns nor sort. The values are read
  // before the base class call, while the list still exists.
  if (!IsIconic() && m_list.GetSafeHwnd()) {
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (GetWindowPlacement(&wp)) {
      CXRegKey key;
      if (key.CreatePath(HKEY_CURRENT_USER, kEnvKey) == ERROR_SUCCESS) key.SetKeyValue("UserPlace", REG_BINARY, &wp, 44);
    }
    if (CWinApp* app = AfxGetApp()) {
      for (int c = 0; c < 4; c++) {
        CString name;
        name.Format("%s%d", "UserColumn", c);
        app->WriteProfileInt(kSection, name, c < 3 ? m_list.GetColumnWidth(c) : 0);
      }
      app->WriteProfileInt(kSection, "UserSort", m_nSortDir);
      app->WriteProfileInt(kSection, "UserSortCol", m_nSortCol);
    }
  }
  CSizingDlg::OnDestroy();
}

void CDlgNetUser::OnGetMinMaxInfo(MINMAXINFO* info) {
  // The rectangle is empty until OnInitDialog has measured the window, so no limit applies before
  // that.
  if (m_rcMin.Width() > 0) {
    info->ptMinTrackSize.x = m_rcMin.Width();
    info->ptMinTrackSize.y = m_rcMin.Height();
  }
}

void CDlgNetUser::OnSize(UINT nType, int cx, int cy) {
  CSizingDlg::OnSize(nType, cx, cy);
  if (nType == SIZE_MINIMIZED || !m_list.GetSafeHwnd() || m_rcLast.IsRectEmpty()) return;
  Relayout();
}

// Moves the controls by the change in window size since the last layout. From 600x400 to 650x430,
// dx is 50 and dy is 30: the list 1246 grows by both, the text box 1247 moves down 30 and widens
// by 50, and the OK button moves 50 right and 30 down.
void CDlgNetUser::Relayout() {
  CRect now;
  GetWindowRect(&now);
  int dx = now.Width() - m_rcLast.Width(), dy = now.Height() - m_rcLast.Height();
  if (!dx && !dy) return;
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
  struct Rule {
    UINT id;
    bool grow, growH, right, down;
  } rules[] = {
      {1253, true, true, false, false},  {1246, true, true, false, false},   {1254, false, false, false, true},
      {1249, false, false, false, true}, {1248, false, false, false, true},  {1251, true, false, false, true},
      {1252, true, false, false, true},  {1250, true, false, false, true},   {1247, true, false, false, true},
      {IDOK, false, false, true, true},  {IDCANCEL, false, false, true, true},
  };
  for (const Rule& r : rules) {
    CWnd* w = GetDlgItem(r.id);
    if (!w) continue;
    CRect rc;
    w->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // Without the header's window the rules do not apply and the controls are only shifted
    // vertically.
    if (!m_header.GetSafeHwnd()) {
      rc.OffsetRect(0, dy);
    } else {
      if (r.right) rc.OffsetRect(dx, 0);
      if (r.down) rc.OffsetRect(0, dy);
      if (r.grow) rc.right += dx;
      if (r.growH) rc.bottom += dy;
    }
    w->MoveWindow(&rc);
  }
  if (m_header.GetSafeHwnd()) m_rcLast = now;
}

// ---- Business name -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgEnterpriseName, CDialog)
  ON_EN_CHANGE(1009, OnNameChange)
END_MESSAGE_MAP()

CDlgEnterpriseName::CDlgEnterpriseName(CWnd* parent) : CDialog(IDD, parent), m_nEntRecNo(0) {}

BOOL CDlgEnterpriseName::OnInitDialog() {
  CDialog::OnInitDialog();
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  GetDlgItem(1009)->SetFocus();
  return FALSE;
}

void CDlgEnterpriseName::OnNameChange() {
  CString text;
  GetDlgItemText(1009, text);
  // Half-width and full-width blanks at the start do not count.
  for (;;) {
    if (text.Left(1) == " ")
      text.Delete(0, 1);
    else if (text.Left(2) == "　")
      text.Delete(0, 2);
    else
      break;
  }
  GetDlgItem(IDOK)->EnableWindow(!text.IsEmpty());
}

static CString EntExistsText() {
  CString text;
  if (!text.LoadString(40019)) text = "すでに同じ事業名称があります";
  return text;
}

// Refuses a name that is already in the rebuilt list. The comparison is exact, so names differing
// only in case are different. On a match the dialog stays open with the entry selected for
// retyping.
void CDlgEnterpriseName::OnOK() {
  GetDlgItemText(1009, m_strName);
  m_strName.TrimLeft(" \t\r\n");
  m_strName.TrimRight(" \t\r\n");
  if (g_pDBSystem) {
    g_pDBSystem->ReBuildEnt();
    for (int i = 0; i < g_pDBSystem->GetItemCount(); i++) {
      if (strcmp(g_pDBSystem->m_aryEnt[i].strName, m_strName) == 0) {
        AfxMessageBox(EntExistsText(), MB_OK | MB_ICONEXCLAMATION);
        CEdit* edit = static_cast<CEdit*>(GetDlgItem(1009));
        edit->SetFocus();
        edit->SetSel(0, -1);
        return;
      }
    }
  }
  CDialog::OnOK();
}

// Runs the dialog itself, so callers use this instead of DoModal. m_nEntRecNo is set only when
// IDOK is returned; if no business could be created, the user gets a message and the result is
// IDCANCEL.
int CDlgEnterpriseName::CreateEnterprise() {
  int result = (int)DoModal();
  if (result != IDOK) return result;
  CEnterprise* ent = g_pDBSystem ? g_pDBSystem->Create(m_strName) : nullptr;
  if (!ent) {
    AfxMessageBox(EntExistsText(), MB_OK | MB_ICONEXCLAMATION);
    return IDCANCEL;
  }
  m_nEntRecNo = ent->ID();
  return IDOK;
}
