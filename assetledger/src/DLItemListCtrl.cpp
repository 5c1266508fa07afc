/*
 * Shows a ledger's item tree as list rows and edits the values behind them. BuildRoot has to run
 * before AddItem, which hangs rows under the root and stores the item pointer in value rows. Edits
 * therefore land in the ledger's own items, which must outlive the rows. A click or key is routed
 * by cell kind to a text edit, a choice list, the date dialog or a lookup library. Item and
 * displayed text are separate copies, kept in step by ShowValue. Changes set m_nModified, and
 * selection changes are sent to the parent window.
 */
#include "DLItemListCtrl.h"

#include "DLCellEdit.h"
#include "DLData.h"
#include "DLDateDlg.h"
#include "DLItem.h"

#include <win/module.h>
#include <win/pathmap.h>

#include <algorithm>
#include <string>

#ifndef CB_SETHORIZONTALEXTENT
#define CB_SETHORIZONTALEXTENT 0x015E
#endif

namespace {
// Running numbers of repeated items in the equipment list: one for groups,
// one for values, kept for the life of the library.
int g_nGroupCounter = 0;
int g_nValueCounter = 0;

// Gives the next number of a repeated item and wraps at the repeat count: with nRepeat 3
// successive calls return 1, 2, 3, 1. A count below 2 resets the counter and returns 0, which
// callers take as "show no number".
int NextNumber(int& counter, int nRepeat) {
  if (nRepeat < 2) {
    counter = 0;
    return 0;
  }
  if (++counter > nRepeat) counter = 1;
  return counter;
}

const char* RankMark(int nRank) {
  switch (nRank) {
    case 1: return "◎";
    case 2: return "○";
    default: return "△";
  }
}

void Warn(CWnd* pWnd, const CString& strText) { pWnd->MessageBox(strText, nullptr, MB_OK | MB_ICONEXCLAMATION); }
}  // namespace

BEGIN_MESSAGE_MAP(CDLItemListCtrl, CDLTreeListCtrl)
  ON_WM_CREATE()
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChangedList)
  ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndEdit)
  ON_NOTIFY_REFLECT(LVN_KEYDOWN, OnKeyDownItems)
  ON_MESSAGE(WM_DL_RELATEDCHANGE, OnRelatedChange)
  ON_MESSAGE(WM_DL_DATESELECT, OnDateSelect)
  ON_WM_SETFOCUS()
  ON_COMMAND(IDC_DL_LOOKUP, OnLookup)
END_MESSAGE_MAP()

CDLItemListCtrl::~CDLItemListCtrl() {
  FreeChkStringData();
  m_images.DeleteImageList();
}

BOOL CDLItemListCtrl::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= LVS_NOSORTHEADER;
  return CDLTreeListCtrl::PreCreateWindow(cs);
}

int CDLItemListCtrl::OnCreate(LPCREATESTRUCT lpcs) {
  if (CDLTreeListCtrl::OnCreate(lpcs) == -1) return -1;
  if (!m_images.Create(IDB_DL_IMAGES, 16, 1, RGB(0, 255, 255))) return -1;
  SetImageList(&m_images, LVSIL_SMALL);
  IMAGEINFO info = {};
  if (m_images.GetImageInfo(0, &info)) SetImageSize(info.rcImage.right - info.rcImage.left, info.rcImage.bottom - info.rcImage.top);
  else SetImageSize(16, 16);
  return 0;
}

BOOL CDLItemListCtrl::IsLookupMethod(const CString& strMethod) const {
  return strMethod == "institution_code" || strMethod == "institution_name";
}

// A method added here also needs a branch in LookupValue, which otherwise returns 0 and leaves the
// cell unchanged.
BOOL CDLAItemListCtrl::IsLookupMethod(const CString& strMethod) const {
  return CDLItemListCtrl::IsLookupMethod(strMethod) || strMethod == "apparatus_code";
}

// Can be called again on a filled list: rows and columns are removed before the new ones go in.
// Columns are deleted from the last to the first so that the remaining indexes stay valid.
void CDLItemListCtrl::BuildRoot() {
  DeleteAll();
  m_pRootNode = nullptr;
  CHeaderCtrl* pHeader = GetHeaderCtrl();
  for (int c = (pHeader ? pHeader->GetItemCount() : 0) - 1; c >= 0; --c) DeleteColumn(c);
  SetExtendedStyle(LVS_EX_GRIDLINES);
  InsertColumn(0, "項目名", LVCFMT_LEFT, 240);
  InsertColumn(1, "必", LVCFMT_CENTER, 30);
  InsertColumn(2, "内容", LVCFMT_LEFT, 300);
  auto* pRow = new CDLTreeRow;
  pRow->SetCellKind(2, DLCELL_READONLY);
  if (m_pData) pRow->m_strLabel = m_pData->GetTitle();
  m_pRootNode = AddRoot(pRow);
  Expand(m_pRootNode, 0);
}

// Adds one item and, for a group, its children by recursion; a null parent means the root row. The
// group's node is inserted before the children because they need it as their parent. m_nDisplay of
// 0 hides a value but is not looked at for a group.
void CDLItemListCtrl::AddItem(CDLItem* pItem, CDLTreeNode* pParent) {
  if (!pParent) pParent = m_pRootNode;
  if (!pParent || !pItem) return;
  if (pItem->IsGroup()) {
    auto* pRow = new CDLTreeRow;
    pRow->SetCellKind(2, DLCELL_READONLY);
    pRow->m_strLabel = pItem->m_strName;
    if (NumbersRepeats()) {
      int n = NextNumber(g_nGroupCounter, pItem->m_nRepeat);
      if (n) pRow->m_strLabel.Format("%s (%d)", (LPCSTR)pItem->m_strName, n);
    }
    CDLTreeNode* pNode = InsertNode(pParent, pRow);
    if (CDLItemArray* pChildren = pItem->GetChildren())
      for (int i = 0; i < pChildren->GetSize(); ++i) AddItem(pChildren->GetAt(i), pNode);
    return;
  }
  if (pItem->m_nDisplay == 0) return;
  auto* pRow = new CDLTreeRow;
  pRow->m_strLabel = pItem->m_strName;
  if (NumbersRepeats()) {
    int n = NextNumber(g_nValueCounter, pItem->m_nRepeat);
    if (n) pRow->m_strLabel.Format("%s (%d)", (LPCSTR)pItem->m_strName, n);
  }
  // The corrected rank is written back into the item, so IsRowFaulty later sees 3 and accepts an
  // empty value there.
  if (pItem->m_nRank < 1 || pItem->m_nRank > 3) pItem->m_nRank = 3;
  pRow->SetText(1, RankMark(pItem->m_nRank));
  pRow->m_pItem = static_cast<CDLValueItem*>(pItem);
  const CString& method = pItem->m_strMethod;
  // This item stores a number as text while the cell shows the matching name. The "なし" set by
  // ResetValue is not numeric, so atoi turns it into 0 for the name lookup.
  if (method == "individual_no") {
    pRow->SetCellKind(2, DLCELL_CHOICE);
    pRow->SetText(2, m_pData ? m_pData->GetRelatedName(atoi(pItem->m_strValue), FALSE) : pItem->m_strValue);
    auto* pChoices = new CStringList(10);
    GetRelatedChoices(*pChoices);
    pRow->SetChoices(2, pChoices);
  } else if (method == "date") {
    pRow->SetCellKind(2, DLCELL_DATE);
    pRow->SetText(2, pItem->m_strValue);
  } else if (IsLookupMethod(method)) {
    pRow->SetCellKind(2, DLCELL_LOOKUP);
    pRow->SetText(2, pItem->m_strValue);
  } else {
    pRow->SetText(2, pItem->m_strValue);
  }
  InsertNode(pParent, pRow);
}

// Names are added in the order of m_relatedInfo; OnRelatedChange relies on this when it uses the
// chosen position as an index into that array.
void CDLItemListCtrl::GetRelatedChoices(CStringList& list) const {
  list.RemoveAll();
  if (!m_pData) return;
  for (int i = 0; i < m_pData->m_relatedInfo.GetSize(); ++i)
    list.AddTail(m_pData->GetRelatedName(m_pData->m_relatedInfo[i].nId, FALSE));
}

void CDLItemListCtrl::ExpandAll() {
  if (!m_pRootNode) return;
  int nLast = 0;
  ExpandSubtree(m_pRootNode, nLast);
}

void CDLItemListCtrl::SelectRow(int nRow) {
  SetFocusColumn(2);
  int n = SelectNode(GetNodeOfRow(nRow));
  if (n >= 0) EnsureVisible(n, FALSE);
}

CDLValueItem* CDLItemListCtrl::GetRowItem(int nRow) const {
  CDLTreeNode* pNode = GetNodeOfRow(nRow);
  return pNode ? pNode->GetRow()->m_pItem : nullptr;
}

CDLValueItem* CDLItemListCtrl::GetSelectedItem() const { return GetRowItem(GetSelectedRow()); }

// Image 2 marks a value row, 1 a collapsed group and 0 an open one.
int CDLItemListCtrl::GetRowImage(CDLTreeNode* pNode) {
  if (pNode->GetRow()->m_pItem) return 2;
  return pNode->IsCollapsed() ? 1 : 0;
}

// Group rows are never faulty, and an empty value is faulty only at rank 1. Other values go to the
// checker, where only a result of 0 counts as a fault; IsTextFaulty is stricter and accepts
// nothing but 1.
BOOL CDLItemListCtrl::IsRowFaulty(CDLTreeNode* pNode) {
  CDLValueItem* pItem = pNode->GetRow()->m_pItem;
  if (!pItem) return FALSE;
  if (pItem->m_strValue.IsEmpty()) return pItem->m_nRank == 1;
  if (pItem->m_strType.IsEmpty()) return FALSE;  // no class: any text
  CString str = pItem->m_strValue;
  const int code = GetCharTypeCode(pItem->m_strType);
  // No box for a missing checker here: rows are checked while they are
  // painted, and a box per painted row would stack up; the ledger checks
  // name the missing library.
  return CallChkStringData(str, code, GetCharByteLimit(code, pItem->m_nLength), 0, FALSE) == 0;
}

BOOL CDLItemListCtrl::IsTextFaulty(int nRow, const CString& strText) {
  CDLValueItem* pItem = GetRowItem(nRow);
  if (!pItem) return FALSE;
  if (pItem->m_strType.IsEmpty()) return FALSE;  // no class: any text
  // The checker gets a copy because it can rewrite its argument, as OnEndEdit makes use of.
  CString str = strText;
  const int code = GetCharTypeCode(pItem->m_strType);
  return CallChkStringData(str, code, GetCharByteLimit(code, pItem->m_nLength), 0, FALSE) != 1;
}

void CDLItemListCtrl::OnItemChangedList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // The item pointer is null when a group row or no row is selected, so the receiver has to allow
  // for that.
  if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_DL_ITEMSELECT, 0, (LPARAM)GetSelectedItem());
}

// Writes the text to the row object and to the list control, since both hold their own copy. The
// item's value is not touched; callers set it beforehand.
void CDLItemListCtrl::ShowValue(int nRow, int nCol, const CString& str) {
  if (CDLTreeNode* pNode = GetNodeOfRow(nRow)) pNode->GetRow()->SetText(nCol, str);
  SetItemText(nRow, nCol, str);
}

void CDLItemListCtrl::EditOnClick(UINT, CPoint point, LVHITTESTINFO* pHit) {
  CDLTreeNode* pNode = GetNodeOfRow(pHit->iItem);
  if (!pNode || pHit->iSubItem < 1) return;
  const int nCol = pHit->iSubItem;
  switch (pNode->GetRow()->GetCellKind(nCol)) {
    case DLCELL_CHOICE: OpenChoice(pHit->iItem, nCol, pNode->GetRow()->GetChoices(nCol)); break;
    case DLCELL_READONLY: break;
    case DLCELL_DATE: {
      CRect rc;
      CellRect(pHit->iItem, nCol, rc);
      ClientToScreen(rc);
      OpenDateDlg(rc, pHit->iItem, nCol, pNode->GetRow()->m_pItem);
      break;
    }
    case DLCELL_LOOKUP: {
      CRect rc;
      CellRect(pHit->iItem, nCol, rc);
      // The rightmost 20 pixels of a lookup cell do not open the editor: in a cell ending at x =
      // 570, a click at 549 edits and one at 550 does not.
      if (point.x < rc.right - 20) EditCell(pHit->iItem, nCol);
      break;
    }
    default:
      // Column 1 holds the rank mark and must not become editable, hence the test for a column
      // above 1.
      if (nCol > 1) EditCell(pHit->iItem, nCol);
      break;
  }
}

// Returns TRUE when the key has been dealt with here, which includes read-only cells where nothing
// opens. FALSE means no row is selected or the cell is plain text, and the caller decides what
// follows.
BOOL CDLItemListCtrl::EditSelectedByKey() {
  const int nRow = GetSelectedRow();
  CDLTreeNode* pNode = GetNodeOfRow(nRow);
  if (!pNode) return FALSE;
  if (pNode->HasChildren()) {
    // The row toggles as by numeric-pad + or -.
    SendMessage(WM_KEYDOWN, pNode->IsCollapsed() ? VK_ADD : VK_SUBTRACT, 0);
    return TRUE;
  }
  int nCol = GetFocusColumn();
  if (nCol < 2) {
    SetFocusColumn(2);
    nCol = 2;
  }
  CDLTreeRow* pRow = pNode->GetRow();
  switch (pRow->GetCellKind(nCol)) {
    case DLCELL_CHOICE: OpenChoice(nRow, nCol, pRow->GetChoices(nCol)); return TRUE;
    case DLCELL_READONLY: return TRUE;
    case DLCELL_DATE: {
      CRect rc;
      CellRect(nRow, nCol, rc);
      ClientToScreen(rc);
      OpenDateDlg(rc, nRow, nCol, pRow->m_pItem);
      return TRUE;
    }
    case DLCELL_LOOKUP:
      // By key the lookup runs at once, whereas a click in the same cell opens the text editor.
      if (pRow->m_pItem && LookupValue(pRow->m_pItem) == 1) ShowValue(nRow, nCol, pRow->m_pItem->m_strValue);
      return TRUE;
    default: return FALSE;
  }
}

// Typing goes into the value cell of a value row whose value is text or a
// code that may be typed (a lookup cell); a list, date or group row takes
// no typing.
BOOL CDLItemListCtrl::EditSelectedByTyping() {
  const int nRow = GetSelectedRow();
  CDLTreeNode* pNode = GetNodeOfRow(nRow);
  if (!pNode || pNode->HasChildren() || !pNode->GetRow()->m_pItem) return FALSE;
  if (GetFocusColumn() < 2) SetFocusColumn(2);
  const int kind = pNode->GetRow()->GetCellKind(2);
  if (kind != DLCELL_TEXT && kind != DLCELL_LOOKUP) return FALSE;
  return EditCell(nRow, 2) != nullptr;
}

void CDLItemListCtrl::OnKeyDownItems(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  // Delete stops here and does not reach the base class's key handling.
  if (reinterpret_cast<NMLVKEYDOWN*>(pNMHDR)->wVKey == VK_DELETE) return;
  OnKeyDownList(pNMHDR, pResult);
}

int CDLItemListCtrl::GetChoiceWidth(CComboBox* pCombo, CStringList* pChoices) {
  CClientDC dc(pCombo);
  CFont* pOld = dc.SelectObject(pCombo->GetFont());
  int w = 0;
  POSITION pos = pChoices->GetHeadPosition();
  while (pos) w = std::max<int>(w, dc.GetTextExtent(pChoices->GetNext(pos)).cx);
  dc.SelectObject(pOld);
  return w + 6;
}

void CDLItemListCtrl::OpenChoice(int nRow, int nCol, CStringList* pChoices) {
  CRect rc;
  if (!pChoices || !EditorRect(nRow, nCol, rc)) return;
  // The height given to a drop-down combo includes its open list, so the cell's height is
  // multiplied: a cell 18 pixels high gives 198 in all.
  rc.bottom = rc.top + 11 * rc.Height();
  auto* pCombo = new CDLRelatedCombo(nRow, nCol, *pChoices);
  if (!pCombo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DISABLENOSCROLL | CBS_DROPDOWNLIST, rc, this,
                      IDC_DL_CHOICE)) {
    delete pCombo;
    return;
  }
  pCombo->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  pCombo->SendMessage(CB_SETHORIZONTALEXTENT, (WPARAM)GetChoiceWidth(pCombo, pChoices), 0);
  pCombo->ShowDropDown(TRUE);
  const CString current = GetItemText(nRow, nCol);
  for (int i = 0; i < pCombo->GetCount(); ++i) {
    CString s;
    pCombo->GetLBText(i, s);
    // Preselects the first choice that begins with the cell's text. An empty text has to be
    // excluded, because Left(0) equals it for every entry and the first one would be picked.
    if (!current.IsEmpty() && s.Left(current.GetLength()) == current) {
      pCombo->SetCurSel(i);
      break;
    }
  }
}

void CDLItemListCtrl::OnEndEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  auto* pInfo = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
  CDLValueItem* pItem = GetSelectedItem();
  CString corrected;
  // A null pszText means the edit was cancelled, so the item keeps its value. Items of method
  // individual_no are left out because they store a number, not the text shown in the cell.
  if (pItem && pItem->m_strMethod != "individual_no" && pInfo->item.pszText) {
    corrected = pInfo->item.pszText;
    // A value without a character class is taken as typed, as reading takes
    // it: the checker would cut it to nothing.
    if (!pItem->m_strType.IsEmpty()) {
      const int code = GetCharTypeCode(pItem->m_strType);
      CallChkStringData(corrected, code, GetCharByteLimit(code, pItem->m_nLength), 1, FALSE);
    }
    if (corrected != pItem->m_strValue) m_nModified = 1;
    pItem->m_strValue = corrected;
    // The notification now points into corrected, so that string must live until OnEndLabelEdit
    // has run; this is why it is declared outside the block.
    pInfo->item.pszText = const_cast<LPTSTR>((LPCTSTR)corrected);
  }
  OnEndLabelEdit(pNMHDR, pResult);
  Invalidate();
}

// Takes the position chosen in the combo and returns 1 only if the related number was changed. A
// bad index, the number already set or any answer but yes returns 0 and leaves ledger and item
// alone.
LRESULT CDLItemListCtrl::OnRelatedChange(WPARAM, LPARAM lParam) {
  if (!m_pData) return 0;
  const int index = (int)lParam;
  if (index < 0 || index >= m_pData->m_relatedInfo.GetSize()) return 0;
  const int id = m_pData->m_relatedInfo[index].nId;
  if (id == m_pData->m_nRelatedNo) return 0;
  CString caption;
  if (CWnd* pParent = GetParent()) pParent->GetWindowText(caption);
  if (MessageBox(LedgerString(RelatedQuestion()), caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return 0;
  m_pData->SetRelatedNo(id);
  if (CDLValueItem* pItem = GetSelectedItem()) {
    // The value is taken from m_nRelatedNo after SetRelatedNo, not from the chosen id, and 0 is
    // stored as an empty string.
    if (m_pData->m_nRelatedNo == 0) pItem->m_strValue.Empty();
    else pItem->m_strValue.Format("%d", m_pData->m_nRelatedNo);
  }
  m_nModified = 1;
  return 1;
}

// Works as a toggle: if a date dialog is open, the call only closes it, whichever cell was
// clicked. The dialog gets the address of m_pDateDlg as its owner slot. When Show fails, the
// pointer is cleared before the object is deleted, so no later call uses it.
void CDLItemListCtrl::OpenDateDlg(const CRect& rcScreen, int nRow, int nCol, CDLValueItem* pItem) {
  if (m_pDateDlg) {
    m_pDateDlg->DestroyWindow();
    return;
  }
  auto* pDlg = new CDLDateDlg;
  m_pDateDlg = pDlg;
  pDlg->SetOwnerSlot(&m_pDateDlg);
  pDlg->m_record = {nRow, nCol, pItem};
  if (!pDlg->Show(this, rcScreen.left, rcScreen.top, rcScreen.right, rcScreen.bottom)) {
    m_pDateDlg = nullptr;
    delete pDlg;
  }
}

void CDLItemListCtrl::OnSetFocus(CWnd* pOldWnd) {
  CDLTreeListCtrl::OnSetFocus(pOldWnd);
  // Focus coming back to the list closes a date dialog that is still open.
  if (m_pDateDlg) m_pDateDlg->DestroyWindow();
}

LRESULT CDLItemListCtrl::OnDateSelect(WPARAM, LPARAM lParam) {
  auto* pRecord = reinterpret_cast<DL_DATESELECT*>(lParam);
  if (pRecord && pRecord->pItem) ShowValue(pRecord->nRow, pRecord->nCol, pRecord->pItem->m_strValue);
  m_nModified = 1;
  return 0;
}

// Runs the library function for the item's method and returns 1 only if a value was taken. Missing
// libraries or functions are reported in a box and return 0, as does an unknown method. The caller
// then shows the value of this item's own row.
int CDLItemListCtrl::LookupValue(CDLValueItem* pItem) {
  if (!pItem) return 0;
  const CString method = pItem->m_strMethod;
  if (method == "institution_code" || method == "institution_name") {
    const char* file = "photobase.dll";
    HMODULE h = ::LoadLibrary(ProgramFolderPath("libphotobase.so"));
    if (!h) {
      CString msg;
      msg.Format("%sが見つかりません。", file);
      Warn(this, msg);
      return 0;
    }
    auto pfn = reinterpret_cast<PFN_GetConstInfo>(::GetProcAddress(h, "GetConstInfo"));
    if (!pfn) {
      ::FreeLibrary(h);
      CString msg;
      msg.Format("%s内に%s関数が見つかりません。", file, "GetConstInfo");
      Warn(this, msg);
      return 0;
    }
    char name[64] = {}, code[64] = {};
    int r = pfn(m_pData ? m_pData->m_nConstNo : -1, "施設名称", name, code);
    ::FreeLibrary(h);
    // Both buffers are terminated by force, so the strings end inside them whatever the library
    // wrote.
    name[63] = code[63] = 0;
    if (!r) return 0;
    const bool isCode = method == "institution_code";
    pItem->m_strValue = isCode ? code : name;
    const char* other = isCode ? "institution_name" : "institution_code";
    // One lookup yields both code and name, so the counterpart rows are filled too and the pair
    // stays consistent. Looking up the code, for example, also sets the rows of method
    // institution_name.
    for (int i = 0; i < GetItemCount(); ++i) {
      CDLValueItem* p = GetRowItem(i);
      if (p && p->m_strMethod == other) {
        p->m_strValue = isCode ? name : code;
        ShowValue(i, 2, p->m_strValue);
      }
    }
    Invalidate();
    m_nModified = 1;
    return 1;
  }
  if (method == "apparatus_code") {
    const char* file = "EdelCore.dll";
    HMODULE h = ::LoadLibrary(ProgramFolderPath("libEdelCore.so"));
    if (!h) {
      CString msg;
      msg.Format("%sが見つかりません。", file);
      Warn(this, msg);
      return 0;
    }
    typedef int (*PFN_GetDeviceCode)(CWnd*, char*);
    auto pfn = reinterpret_cast<PFN_GetDeviceCode>(::GetProcAddress(h, "GetDeviceCode"));
    if (!pfn) {
      ::FreeLibrary(h);
      CString msg;
      msg.Format("%s内に%s関数が見つかりません。", file, "GetDeviceCode");
      Warn(this, msg);
      return 0;
    }
    // The builder writes at most its 15-byte code; the buffer holds more.
    char code[256] = {};
    // The buffer is passed in holding the present code, cut to 255 characters if longer, and comes
    // back with the result.
    lstrcpyn(code, pItem->m_strValue, sizeof code);
    int r = pfn(this, code);
    ::FreeLibrary(h);
    code[sizeof code - 1] = 0;
    if (r != 1) return 0;
    // The comparison has to come before the assignment; getting the same code back does not mark
    // the ledger as modified.
    if (pItem->m_strValue != code) m_nModified = 1;
    pItem->m_strValue = code;
    return 1;
  }
  return 0;
}

void CDLItemListCtrl::OnLookup() {
  const int nRow = GetSelectedRow();
  CDLValueItem* pItem = GetRowItem(nRow);
  if (pItem && LookupValue(pItem) == 1) ShowValue(nRow, 2, pItem->m_strValue);
}
