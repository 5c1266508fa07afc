// The target work type selection dialog.
#include "WorkTypeDlg.h"

#include <cstdlib>
#include <cstring>

#include "AttrPageCycle.h"
#include "NodeOb.h"
#include "PathFunc.h"
#include "ReadXml.h"
#include "SmallDlgs.h"

namespace {
const char kPlacement[] = "ConTypeSelectDlg_Placement";
const char kColumns[] = "ConTypeSelectDlg_Column";
const UINT kSetColumnOrder = 0x1000 + 58;  // LVM_SETCOLUMNORDERARRAY

// A null node or an attribute that is not found gives the empty string as far as this helper is
// concerned, so callers can compare the result without checking the node first.
CString Att(const CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetAttValue(CString(pszName), &s);
  return s;
}
}  // namespace

BEGIN_MESSAGE_MAP(CConTypeSelectDlg, edeldoc::CSizingDlg)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_BN_CLICKED(IDC_LIST_RADIO, OnListRadio)
  ON_BN_CLICKED(IDC_OTHER_RADIO, OnOtherRadio)
  ON_CBN_SELCHANGE(IDC_GROUP, OnSelchangeGroup)
  ON_NOTIFY(NM_DBLCLK, IDC_LIST, OnDblclkList)
END_MESSAGE_MAP()

CConTypeSelectDlg::CConTypeSelectDlg(CWnd* pParent) : edeldoc::CSizingDlg(IDD, pParent) {}

// Covers a tree still held when the object goes; after OnDestroy the pointer is null and the
// delete does nothing.
CConTypeSelectDlg::~CConTypeSelectDlg() { delete m_pConType; }

void CConTypeSelectDlg::DoDataExchange(CDataExchange* pDX) {
  edeldoc::CSizingDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_lstConType);
  DDX_Control(pDX, IDC_NUM, m_edtNum);
  DDX_Control(pDX, IDC_TARGET, m_edtTarget);
  DDX_Control(pDX, IDC_GROUP, m_cmbGroup);
}

BOOL CConTypeSelectDlg::OnInitDialog() {
  edeldoc::CSizingDlg::OnInitDialog();
  UpdateData(FALSE);

  CString strCode = attrpage::Criterion();
  // The criterion sets the lowest number accepted for free entry. With HARBOTERRAK 600 is refused
  // and 601 accepted; with AGRINTERRAK 600 is accepted too. Other criteria keep the value m_nMin
  // already has.
  if (strCode.CompareNoCase("AGRINTERRAK") == 0) {
    m_nMin = 600;
  } else if (strCode.CompareNoCase("HARBOTERRAK") == 0) {
    m_nMin = 601;
  }
  m_nMax = 999;

  HINSTANCE hRes = AfxFindResourceHandle(MAKEINTRESOURCE(25120), RT_GROUP_ICON);
  m_header.SetHeaderData(::LoadIcon(hRes, MAKEINTRESOURCE(25120)), "工種選択ダイアログ",
                         "工種を選択してください。下記以外を設定したい場合はその他ボタンをクリックしてください。");
  m_header.Init(this);
  m_header.SetHeaderHeight(30);
  m_header.MoveHeader(this);

  m_lstConType.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  m_lstConType.SetExtendedStyle(m_lstConType.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | 0x200);
  m_imgList.Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 10);
  HINSTANCE hIcon = AfxFindResourceHandle(MAKEINTRESOURCE(25081), RT_GROUP_ICON);
  m_imgList.Add(::LoadIcon(hIcon, MAKEINTRESOURCE(25081)));
  m_lstConType.SetImageList(&m_imgList, LVSIL_SMALL);
  m_lstConType.InsertColumn(0, "対象工種", LVCFMT_LEFT, 250);
  m_lstConType.InsertColumn(1, "No", LVCFMT_CENTER, 30);
  m_lstConType.InsertColumn(2, "入力数値", LVCFMT_CENTER, 100);
  // Shows "No" first, then the work type, then the number. Only the display order changes: item
  // texts are still read and written by the original indexes 0, 1 and 2.
  int order[3] = {1, 0, 2};
  m_lstConType.SendMessage(kSetColumnOrder, 3, reinterpret_cast<LPARAM>(order));

  LoadConTypeList();
  ArrangeControls();

  attrpage::RestorePlacement(this, kPlacement);
  if (CWinApp* pApp = AfxGetApp()) {
    LPBYTE pData = nullptr;
    UINT nSize = 0;
    if (pApp->GetProfileBinary("Placement", kColumns, &pData, &nSize) && pData) {
      // Three 4-byte ints make 12 bytes; a stored value of another size is ignored. Widths of 20
      // or less are skipped, so a column dragged almost shut comes back at its default width.
      if (nSize == 12) {
        int widths[3];
        std::memcpy(widths, pData, sizeof widths);
        for (int i = 0; i < 3; ++i)
          if (widths[i] > 20) m_lstConType.SetColumnWidth(i, widths[i]);
      }
      // GetProfileBinary allocates the buffer with new[], and the caller has to free it whether or
      // not the size matched.
      delete[] pData;
    }
  }

  CheckDlgButton(IDC_LIST_RADIO, BST_CHECKED);
  SetListMode(1);

  m_edtNum.SetCtrlName("contype_num");
  m_edtTarget.SetCtrlName("contype_target");
  CNodeOb* pCtrl = attrpage::EtcCtrlData();
  CNodeOb* pExplain = attrpage::EtcExplainData();
  m_edtNum.SetCtrlInfo(pCtrl);
  m_edtTarget.SetCtrlInfo(pCtrl);
  m_edtNum.SetExplainData(pExplain);
  m_edtTarget.SetExplainData(pExplain);

  // Brings back an earlier choice. A number within m_nMin to m_nMax is taken as free entry, any
  // other is looked up in the list: with a minimum of 600, "650" fills the edit fields and "120"
  // selects a row.
  if (!m_strTarget.IsEmpty() && !m_strNum.IsEmpty()) {
    int nNum = std::atoi(m_strNum);
    if (nNum >= m_nMin && nNum <= m_nMax) {
      SetListMode(0);
      CheckDlgButton(IDC_OTHER_RADIO, BST_CHECKED);
      CheckDlgButton(IDC_LIST_RADIO, BST_UNCHECKED);
      m_edtNum.SetWindowText(m_strNum);
      m_edtTarget.SetWindowText(m_strTarget);
    } else {
      SelectConTypeEntry(m_strNum, m_strTarget);
    }
  }
  return TRUE;
}

// Reads the work type file and fills the group box. The combo items hold bare pointers into
// m_pConType, so the tree must outlive their use. If reading fails, any partial tree is freed and
// the box stays empty.
void CConTypeSelectDlg::LoadConTypeList() {
  CReadXml reader(0);
  CString strPath = GetHomeDir() + "MastSet\\contype.cfg";
  if (!reader.ReadFileSax(strPath, false) || !reader.GetObTree()) {
    delete reader.GetObTree();
    return;
  }
  delete m_pConType;
  m_pConType = reader.GetObTree();
  CString strCode = attrpage::Criterion();
  for (int i = 0; i < m_pConType->GetChildCnt(); ++i) {
    CNodeOb* pGroup = m_pConType->GetChild(i);
    if (!pGroup || pGroup->GetNodeType() != CNodeOb::NODE_ELEMENT || pGroup->EleName() != "対象工種一覧") continue;
    // Without a criterion no group is offered at all, and the list stays empty.
    if (strCode.IsEmpty()) continue;
    int n = m_cmbGroup.AddString(Att(pGroup, "criterion"));
    m_cmbGroup.SetItemDataPtr(n, pGroup);
  }
  ShowConTypeGroup(strCode);
}

// Looks for the group by its internalname, not by the criterion text shown in the box. The list is
// cleared only after a match, so an unknown code leaves the present rows and selection alone.
void CConTypeSelectDlg::ShowConTypeGroup(CString strCode) {
  for (int i = 0; i < m_cmbGroup.GetCount(); ++i) {
    auto* pGroup = static_cast<CNodeOb*>(m_cmbGroup.GetItemDataPtr(i));
    if (!pGroup || Att(pGroup, "internalname") != strCode) continue;
    m_cmbGroup.SetCurSel(i);
    m_lstConType.DeleteAllItems();
    // Rows are counted apart from j, because children that are not elements are skipped and would
    // leave gaps in the numbering.
    int nRow = 0;
    for (int j = 0; j < pGroup->GetChildCnt(); ++j) {
      CNodeOb* pEntry = pGroup->GetChild(j);
      if (!pEntry || pEntry->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
      m_lstConType.InsertItem(nRow, Att(pEntry, "対象工種"), 0);
      m_lstConType.SetItemText(nRow, 1, Att(pEntry, "No"));
      m_lstConType.SetItemText(nRow, 2, Att(pEntry, "入力数値"));
      ++nRow;
    }
    return;
  }
}

// Searches the tree itself rather than the combo box. Name and number must both match exactly; the
// first hit wins, and an empty result means none was found or no tree is loaded.
CString CConTypeSelectDlg::FindConTypeGroup(CString strNum, CString strTarget) {
  for (int i = 0; m_pConType && i < m_pConType->GetChildCnt(); ++i) {
    CNodeOb* pGroup = m_pConType->GetChild(i);
    if (!pGroup || pGroup->EleName() != "対象工種一覧") continue;
    for (int j = 0; j < pGroup->GetChildCnt(); ++j) {
      CNodeOb* pEntry = pGroup->GetChild(j);
      if (Att(pEntry, "対象工種") == strTarget && Att(pEntry, "入力数値") == strNum) return Att(pGroup, "internalname");
    }
  }
  return CString();
}

// The group has to be shown before the rows are searched, since the list holds one group at a
// time. If the entry is in no group, the view does not change.
void CConTypeSelectDlg::SelectConTypeEntry(CString strNum, CString strTarget) {
  CString strCode = FindConTypeGroup(strNum, strTarget);
  if (strCode.IsEmpty()) return;
  ShowConTypeGroup(strCode);
  for (int i = 0; i < m_lstConType.GetItemCount(); ++i) {
    if (m_lstConType.GetItemText(i, 2) != strNum) continue;
    if (!strTarget.IsEmpty() && m_lstConType.GetItemText(i, 0) != strTarget) continue;
    m_lstConType.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_lstConType.EnsureVisible(i, FALSE);
    return;
  }
}

// Switches the two sets of fields against each other but leaves the radio buttons alone;
// OnInitDialog sets their checks itself when it opens in free entry.
void CConTypeSelectDlg::SetListMode(int bList) {
  attrpage::EnableCtrls(this, {IDC_GROUP, IDC_LIST}, bList != 0);
  attrpage::EnableCtrls(this, {IDC_NUM, IDC_TARGET}, bList == 0);
}

void CConTypeSelectDlg::OnListRadio() { SetListMode(1); }
void CConTypeSelectDlg::OnOtherRadio() { SetListMode(0); }

void CConTypeSelectDlg::OnSelchangeGroup() {
  int nSel = m_cmbGroup.GetCurSel();
  if (nSel == CB_ERR) return;
  ShowConTypeGroup(Att(static_cast<CNodeOb*>(m_cmbGroup.GetItemDataPtr(nSel)), "internalname"));
}

// Takes the same path as the OK button, so a double click with no row selected gives the message
// and keeps the dialog open.
void CConTypeSelectDlg::OnDblclkList(NMHDR*, LRESULT* pResult) {
  OnOK();
  if (pResult) *pResult = 0;
}

void CConTypeSelectDlg::OnOK() {
  // A dialog without the list radio button is treated as being in list mode.
  if (!GetDlgItem(IDC_LIST_RADIO) || IsDlgButtonChecked(IDC_LIST_RADIO)) {
    int nRow = m_lstConType.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0 || m_lstConType.GetSelectedCount() != 1) {
      AfxMessageBox("対象工種が選択されていません。");
      return;
    }
    m_strTarget = m_lstConType.GetItemText(nRow, 0);
    m_strNum = m_lstConType.GetItemText(nRow, 2);
    m_bFromList = 1;
    EndDialog(IDOK);
    return;
  }
  CString strNum, strTarget;
  m_edtNum.GetWindowText(strNum);
  m_edtTarget.GetWindowText(strTarget);
  if (strNum.IsEmpty() || strTarget.IsEmpty()) {
    AfxMessageBox("数値または概要が入力されていません。");
    return;
  }
  // atoi gives 0 for text that does not start with a number, so with a minimum of 600 "abc" is
  // refused by the range check.
  int nNum = std::atoi(strNum);
  if (nNum < m_nMin || nNum > m_nMax) {
    CString strMsg;
    strMsg.Format("%d～%dの数値で入力してください。", m_nMin, m_nMax);
    AfxMessageBox(strMsg);
    m_edtNum.SetWindowText("");
    return;
  }
  m_strNum = strNum;
  m_strTarget = strTarget;
  m_bFromList = 0;
  EndDialog(IDOK);
}

void CConTypeSelectDlg::ArrangeControls() {
  const int ids[] = {IDOK, IDCANCEL, IDC_LIST, IDC_LIST_RADIO, IDC_OTHER_RADIO, IDC_TARGET,
                     IDC_NUM, IDC_LABEL_NUM, IDC_LABEL_TARGET, IDC_GROUP, IDC_LABEL_GROUP};
  // Size messages can arrive before the controls exist, and place() uses GetDlgItem without a
  // check, so nothing is moved until every control is there.
  for (int id : ids)
    if (!GetDlgItem(id)) return;
  CRect rc, rcOk;
  GetClientRect(&rc);
  GetDlgItem(IDOK)->GetWindowRect(&rcOk);
  const int W = rc.Width(), H = rc.Height(), bw = rcOk.Width(), bh = rcOk.Height();
  int h = 0;
  if (::IsWindow(m_header.GetSafeHwnd())) {
    m_header.MoveHeader(this);
    CRect rcHeader;
    m_header.GetWindowRect(&rcHeader);
    h = rcHeader.Height();
  }
  auto place = [this](int id, int x, int y, int w, int hh) { GetDlgItem(id)->MoveWindow(x, y, w, hh, FALSE); };
  place(IDC_LIST_RADIO, 10, h + 10, W - 20, bh);
  place(IDC_LABEL_GROUP, 10, h + bh + 15, 70, bh);
  // A drop-down list keeps its own field height (the 13 pixels are its list).
  CRect rcGroup;
  GetDlgItem(IDC_GROUP)->GetWindowRect(&rcGroup);
  place(IDC_GROUP, 90, h + bh + 10, W - 100, rcGroup.Height() > 13 ? rcGroup.Height() : 13);
  // The height is what remains between the group row and the lower block. With H = 400, h = 30 and
  // bh = 20 the list starts at 90 and is 200 high, ending at 290, 10 above the other radio button
  // at 300. A change to one row's offset must be matched here.
  place(IDC_LIST, 10, h + 2 * bh + 20, W - 20, H - 6 * bh - h - 50);
  place(IDC_OTHER_RADIO, 10, H - 4 * bh - 20, W - 20, bh);
  place(IDC_LABEL_NUM, 10, H - 3 * bh - 20, 50, bh);
  place(IDC_LABEL_TARGET, 60, H - 3 * bh - 20, W - 20, bh);
  place(IDC_NUM, 10, H - 2 * bh - 20, 50, bh);
  place(IDC_TARGET, 60, H - 2 * bh - 20, W - 70, bh);
  place(IDCANCEL, W - bw - 20, H - bh - 10, bw, bh);
  place(IDOK, W - 2 * bw - 30, H - bh - 10, bw, bh);
  // place() moves the controls without repainting, so the whole dialog is redrawn once at the end.
  Invalidate(TRUE);
}

void CConTypeSelectDlg::OnSize(UINT nType, int cx, int cy) {
  edeldoc::CSizingDlg::OnSize(nType, cx, cy);
  ArrangeControls();
}

void CConTypeSelectDlg::OnSizing(UINT nSide, LPRECT pRect) {
  edeldoc::CSizingDlg::OnSizing(nSide, pRect);
  MinimumSizing(nSide, pRect, 350, 400);
}

void CConTypeSelectDlg::OnDestroy() {
  edeldoc::CSizingDlg::OnDestroy();
  delete m_pConType;
  // Cleared so that the destructor does not free the tree a second time.
  m_pConType = nullptr;
  attrpage::SavePlacement(this, kPlacement);
  if (CWinApp* pApp = AfxGetApp()) {
    // The child windows still exist while WM_DESTROY is handled, so the widths can be read here;
    // in the destructor it would be too late.
    if (::IsWindow(m_lstConType.GetSafeHwnd())) {
      int widths[3];
      for (int i = 0; i < 3; ++i) widths[i] = m_lstConType.GetColumnWidth(i);
      pApp->WriteProfileBinary("Placement", kColumns, reinterpret_cast<LPBYTE>(widths), sizeof widths);
    }
  }
}
