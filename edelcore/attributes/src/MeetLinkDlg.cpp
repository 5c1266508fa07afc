// The meeting record link dialog.
#include "MeetLinkDlg.h"

#include "AttrPageCycle.h"
#include "NodeOb.h"
#include "SmallDlgs.h"

namespace {
const char kPlacement[] = "MeetSelectDlg_Placement";
const char kSerial[] = "シリアル番号";
// Each link holds the folder_name of a sibling record, and the two mirror each other: if record A
// names B as its lower link, B names A as its upper one.
const char kUpperLink[] = "上位打合せ簿シリアル番号";
const char kLowerLink[] = "下位打合せ簿シリアル番号";
const UINT kSetColumnOrder = 0x1000 + 58;  // LVM_SETCOLUMNORDERARRAY

// A null node gives an empty text, so the helpers can be nested without checks in between.
CString Att(const CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetAttValue(CString(pszName), &s);
  return s;
}
// A link of a record: an attribute of its "シリアル番号" child.
CString Link(CNodeOb* pRecord, const char* pszLink) {
  return Att(pRecord ? pRecord->GetChild(kSerial) : nullptr, pszLink);
}
// The sibling whose folder name is the link; null for an empty link.
CNodeOb* Linked(CNodeOb* pParent, const CString& strFolder) {
  // An empty link must not be compared, or it would match a record whose folder_name is empty.
  if (!pParent || strFolder.IsEmpty()) return nullptr;
  for (int i = 0; i < pParent->GetChildCnt(); ++i) {
    CNodeOb* p = pParent->GetChild(i);
    if (p && p->GetNodeType() == CNodeOb::NODE_ELEMENT && Att(p, "folder_name") == strFolder) return p;
  }
  return nullptr;
}
// Replaces one link; an empty value leaves it removed.
void SetLink(CNodeOb* pRecord, const char* pszLink, const CString& strValue) {
  CNodeOb* pSerial = pRecord ? pRecord->GetChild(kSerial) : nullptr;
  if (!pSerial) return;
  // The old attribute goes first, so that the record does not end up with the link twice.
  pSerial->DelAtt(pszLink, 1);
  pSerial->AddAtt(pszLink, strValue);
}
}  // namespace

BEGIN_MESSAGE_MAP(CMeetSelectDlg, edeldoc::CSizingDlg)
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_WM_DESTROY()
  ON_NOTIFY(NM_DBLCLK, IDC_LIST, OnDblclkList)
END_MESSAGE_MAP()

CMeetSelectDlg::CMeetSelectDlg(CNodeOb* pCurrent, int nDirection, CWnd* pParent)
    : edeldoc::CSizingDlg(IDD, pParent),
      m_pCurrent(pCurrent),
      m_pParentNode(pCurrent ? pCurrent->GetParentPtr() : nullptr),
      m_nDirection(nDirection) {}

CMeetSelectDlg::~CMeetSelectDlg() = default;

void CMeetSelectDlg::DoDataExchange(CDataExchange* pDX) {
  edeldoc::CSizingDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_lstMeet);
}

BOOL CMeetSelectDlg::OnInitDialog() {
  edeldoc::CSizingDlg::OnInitDialog();
  UpdateData(FALSE);
  // The icon may lie in another module than the program, so the module that holds it is looked up
  // first.
  HINSTANCE hRes = AfxFindResourceHandle(MAKEINTRESOURCE(25113), RT_GROUP_ICON);
  m_header.SetHeaderData(::LoadIcon(hRes, MAKEINTRESOURCE(25113)),
                         m_nDirection == kUpper ? "上位打合せ簿の選択" : "下位打合せ簿の選択",
                         "リストから打合せ簿を選択してください。");
  m_header.Init(this);
  m_header.SetHeaderHeight(30);
  m_header.MoveHeader(this);

  // Single selection fits OnOK, which acts on exactly one selected row.
  m_lstMeet.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  m_lstMeet.SetExtendedStyle(m_lstMeet.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | 0x200);
  m_imgList.Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 10);
  HINSTANCE hIcon = AfxFindResourceHandle(MAKEINTRESOURCE(25081), RT_GROUP_ICON);
  m_imgList.Add(::LoadIcon(hIcon, MAKEINTRESOURCE(25081)));
  m_lstMeet.SetImageList(&m_imgList, LVSIL_SMALL);
  m_lstMeet.InsertColumn(0, "打合せ簿名称", LVCFMT_LEFT, 200);
  m_lstMeet.InsertColumn(1, "No", LVCFMT_CENTER, 50);
  m_lstMeet.InsertColumn(2, "上位", LVCFMT_CENTER, 70);
  m_lstMeet.InsertColumn(3, "下位", LVCFMT_CENTER, 70);
  // Shows the No column first and the name second. The name stays column 0 because that column
  // carries the item text and its icon.
  int order[4] = {1, 0, 2, 3};
  m_lstMeet.SendMessage(kSetColumnOrder, 4, reinterpret_cast<LPARAM>(order));
  FillList();
  // The stored size is applied first, so that the controls are arranged for the final window.
  attrpage::RestorePlacement(this, kPlacement);
  ArrangeControls();
  return TRUE;
}

void CMeetSelectDlg::FillList() {
  if (!m_pParentNode) return;
  // The record already linked the other way is not offered.
  CNodeOb* pOpposite = Linked(m_pParentNode, Link(m_pCurrent, m_nDirection == kUpper ? kLowerLink : kUpperLink));
  // Counts the rows apart from i, since skipped children leave no row. If the current record is
  // child 1 of four, children 0, 2 and 3 become rows 0, 1 and 2.
  int nRow = 0;
  for (int i = 0; i < m_pParentNode->GetChildCnt(); ++i) {
    CNodeOb* p = m_pParentNode->GetChild(i);
    if (!p || p->GetNodeType() != CNodeOb::NODE_ELEMENT || p == m_pCurrent || p == pOpposite) continue;
    CString strName;
    p->GetChildText(CString("打合せ簿名称"), &strName);
    m_lstMeet.InsertItem(nRow, strName, 0);
    m_lstMeet.SetItemText(nRow, 1, Att(p, "no"));
    // The link columns show the linked record's number rather than its folder name, and stay empty
    // when no sibling matches.
    m_lstMeet.SetItemText(nRow, 2, Att(Linked(m_pParentNode, Link(p, kUpperLink)), "no"));
    m_lstMeet.SetItemText(nRow, 3, Att(Linked(m_pParentNode, Link(p, kLowerLink)), "no"));
    // The row keeps a plain pointer to the record, so the parent's children must not be removed
    // while the dialog is open.
    m_lstMeet.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(p));
    ++nRow;
  }
}

// Links the two records in both directions and then closes. Without a selected row the dialog
// stays open.
void CMeetSelectDlg::OnOK() {
  if (m_lstMeet.GetSelectedCount() != 1) return;
  int nRow = m_lstMeet.GetNextItem(-1, LVNI_SELECTED);
  auto* pSelect = reinterpret_cast<CNodeOb*>(m_lstMeet.GetItemData(nRow));
  if (!pSelect) return;
  const char* pszOwn = m_nDirection == kUpper ? kUpperLink : kLowerLink;
  const char* pszTheirs = m_nDirection == kUpper ? kLowerLink : kUpperLink;
  // When choosing an upper record, the current record's upper link gets the selected folder name
  // and the selected record's lower link gets the current one. For a lower record the roles swap.
  SetLink(m_pCurrent, pszOwn, Att(pSelect, "folder_name"));
  SetLink(pSelect, pszTheirs, Att(m_pCurrent, "folder_name"));
  m_pSelect = pSelect;
  EndDialog(IDOK);
}

void CMeetSelectDlg::OnDblclkList(NMHDR*, LRESULT* pResult) {
  OnOK();
  if (pResult) *pResult = 0;
}

void CMeetSelectDlg::ArrangeControls() {
  CWnd* pOk = GetDlgItem(IDOK);
  CWnd* pCancel = GetDlgItem(IDCANCEL);
  // Sizing messages can come before the list is attached in DoDataExchange, so this waits for it.
  if (!pOk || !pCancel || !::IsWindow(m_lstMeet.GetSafeHwnd())) return;
  if (::IsWindow(m_header.GetSafeHwnd())) m_header.MoveHeader(this);
  CRect rc, rcOk;
  GetClientRect(&rc);
  pOk->GetClientRect(&rcOk);
  const int W = rc.Width(), H = rc.Height(), w = rcOk.Width(), h = rcOk.Height();
  // With a client area of 400 by 300 and buttons of 75 by 25, Cancel starts at x 305, OK at 220,
  // both at y 265. The list runs from y 50 to 255, ten pixels above them.
  pCancel->MoveWindow(W - w - 20, H - h - 10, w, h);
  pOk->MoveWindow(W - 2 * w - 30, H - h - 10, w, h);
  m_lstMeet.MoveWindow(10, 50, W - 20, H - h - 70);
}

void CMeetSelectDlg::OnSize(UINT nType, int cx, int cy) {
  edeldoc::CSizingDlg::OnSize(nType, cx, cy);
  ArrangeControls();
}

void CMeetSelectDlg::OnSizing(UINT nSide, LPRECT pRect) {
  edeldoc::CSizingDlg::OnSizing(nSide, pRect);
  MinimumSizing(nSide, pRect, 300, 200);
}

// The placement is saved before the base class handles the message, while the window still exists.
void CMeetSelectDlg::OnDestroy() {
  attrpage::SavePlacement(this, kPlacement);
  edeldoc::CSizingDlg::OnDestroy();
}
