#include "DLCellEdit.h"

#include "DLTreeListCtrl.h"

#include <algorithm>

namespace {
// The end of an in-place edit, as the list control's own label editing
// would report it: to the list's parent, which hands it back to the list.
void SendEndOfEdit(CWnd* pEditor, CWnd* pList, UINT mask, int nRow, int nCol, LPTSTR pszText, int nLen,
                   LPARAM lParam) {
  if (!pList || !::IsWindow(pList->m_hWnd)) return;
  NMLVDISPINFO info = {};
  info.hdr.hwndFrom = pList->m_hWnd;
  info.hdr.idFrom = (UINT_PTR)pEditor->GetDlgCtrlID();
  info.hdr.code = LVN_ENDLABELEDIT;
  info.item.mask = mask;
  info.item.iItem = nRow;
  info.item.iSubItem = nCol;
  info.item.pszText = pszText;
  info.item.cchTextMax = nLen;
  info.item.lParam = lParam;
  if (CWnd* pParent = pList->GetParent())
    pParent->SendMessage(WM_NOTIFY, (WPARAM)pList->GetDlgCtrlID(), (LPARAM)&info);
}

// Escape cancels an in-place edit and Enter ends it; either hands the focus
// back to the list, and losing the focus ends the editor. TRUE when the key
// was one of the two.
BOOL EndsEdit(CWnd* pEditor, UINT nChar, BOOL& bCancelled) {
  if (nChar != VK_ESCAPE && nChar != VK_RETURN) return FALSE;
  if (nChar == VK_ESCAPE) bCancelled = TRUE;
  if (CWnd* pList = pEditor->GetParent()) pList->SetFocus();
  return TRUE;
}
}  // namespace

// ---- text edit -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDLCellEdit, CEdit)
  ON_WM_CREATE()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CDLCellEdit::CDLCellEdit(int nRow, int nCol, const CString& strInit)
    : m_nRow(nRow), m_nCol(nCol), m_strInit(strInit) {
  m_brWhite.CreateSolidBrush(RGB(255, 255, 255));
}

CDLTreeListCtrl* CDLCellEdit::List() const { return static_cast<CDLTreeListCtrl*>(GetParent()); }

void CDLCellEdit::Recheck() {
  CString str;
  GetWindowText(str);
  CDLTreeListCtrl* pList = List();
  m_bFaulty = pList ? pList->IsTextFaulty(pList->GetSelectedRow(), str) : FALSE;
}

int CDLCellEdit::OnCreate(LPCREATESTRUCT lpcs) {
  if (CEdit::OnCreate(lpcs) == -1) return -1;
  if (CWnd* pList = GetParent()) SetFont(pList->GetFont());
  SetWindowText(m_strInit);
  SetFocus();
  SetSel(0, -1);
  Recheck();
  return 0;
}

BOOL CDLCellEdit::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN &&
      (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_DELETE ||
       (::GetKeyState(VK_CONTROL) & 0x8000))) {
    ::TranslateMessage(pMsg);
    ::DispatchMessage(pMsg);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(pMsg);
}

// Widens the edit to the right while its text does not fit, up to the
// list's right edge.
void CDLCellEdit::Widen() {
  CWnd* pList = GetParent();
  if (!pList) return;
  CString str;
  GetWindowText(str);
  CClientDC dc(pList);
  CFont* pOld = dc.SelectObject(pList->GetFont());
  const int w = dc.GetTextExtent(str).cx + 5;
  dc.SelectObject(pOld);
  CRect rc, rcList;
  GetWindowRect(rc);
  pList->ScreenToClient(rc);
  pList->GetClientRect(rcList);
  if (w > rc.Width()) {
    const int right = std::min<int>(rc.left + w, rcList.right);
    if (right > rc.right) SetWindowPos(nullptr, rc.left, rc.top, right - rc.left, rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CDLCellEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (EndsEdit(this, nChar, m_bCancelled)) return;
  CEdit::OnChar(nChar, nRepCnt, nFlags);
  Widen();
  Recheck();
  Invalidate();
}

void CDLCellEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
  if (nChar == VK_DELETE) {
    Widen();
    Recheck();
    Invalidate();
  }
}

HBRUSH CDLCellEdit::CtlColor(CDC* pDC, UINT) {
  pDC->SetBkColor(RGB(255, 255, 255));
  pDC->SetTextColor(m_bFaulty ? RGB(255, 0, 0) : RGB(0, 0, 0));
  return (HBRUSH)m_brWhite.GetSafeHandle();
}

void CDLCellEdit::OnKillFocus(CWnd* pNewWnd) {
  CEdit::OnKillFocus(pNewWnd);
  if (!m_bCancelled) {
    CString str;
    GetWindowText(str);
    // The text travels in a buffer of its own, at least 128 bytes.
    CString buf = str;
    const int len = std::max(128, buf.GetLength() + 1);
    char* pText = new char[len]();
    memcpy(pText, (LPCSTR)buf, buf.GetLength());
    SendEndOfEdit(this, GetParent(), LVIF_TEXT, m_nRow, m_nCol, pText, buf.GetLength(), 0);
    delete[] pText;
  }
  DestroyWindow();
}

void CDLCellEdit::PostNcDestroy() { delete this; }

// ---- choice list ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDLCellCombo, CComboBox)
  ON_WM_CREATE()
  ON_WM_CHAR()
  ON_CONTROL_REFLECT(CBN_CLOSEUP, OnCloseUp)
  ON_MESSAGE(WM_DL_CLOSEUPFOCUS, OnCloseUpFocus)
  ON_WM_KILLFOCUS()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDLCellCombo::CDLCellCombo(int nRow, int nCol, const CStringList& choices) : m_nRow(nRow), m_nCol(nCol) {
  m_choices.AddTail(const_cast<CStringList*>(&choices));
}

int CDLCellCombo::OnCreate(LPCREATESTRUCT lpcs) {
  if (CComboBox::OnCreate(lpcs) == -1) return -1;
  if (CWnd* pList = GetParent()) SetFont(pList->GetFont());
  POSITION pos = m_choices.GetHeadPosition();
  while (pos) AddString(m_choices.GetNext(pos));
  SetFocus();
  return 0;
}

BOOL CDLCellCombo::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    ::TranslateMessage(pMsg);
    ::DispatchMessage(pMsg);
    return TRUE;
  }
  return CComboBox::PreTranslateMessage(pMsg);
}

void CDLCellCombo::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (EndsEdit(this, nChar, m_bCancelled)) return;
  CComboBox::OnChar(nChar, nRepCnt, nFlags);
}

// The focus goes back to the list once the close-up is over: the choice
// the user made may become the combo's selection only after the close-up
// notification (the order of the two is not fixed), and losing the focus
// ends the edit with the selection of that moment.
void CDLCellCombo::OnCloseUp() { PostMessage(WM_DL_CLOSEUPFOCUS); }

LRESULT CDLCellCombo::OnCloseUpFocus(WPARAM, LPARAM) {
  if (CWnd* pList = GetParent())
    if (GetFocus() == this) pList->SetFocus();
  return 0;
}

void CDLCellCombo::SendEnd() {
  CString str;
  GetWindowText(str);
  CString buf = str;
  SendEndOfEdit(this, GetParent(), LVIF_TEXT | LVIF_PARAM, m_nRow, m_nCol,
                m_bCancelled ? nullptr : buf.GetBuffer(), buf.GetLength(), 0);
}

void CDLCellCombo::OnKillFocus(CWnd* pNewWnd) {
  const int sel = GetCurSel();
  CComboBox::OnKillFocus(pNewWnd);
  if (sel != CB_ERR) SendEnd();
  PostMessage(WM_CLOSE);
}

void CDLCellCombo::OnSize(UINT nType, int cx, int cy) { CComboBox::OnSize(nType, cx, cy); }

void CDLCellCombo::PostNcDestroy() { delete this; }

BEGIN_MESSAGE_MAP(CDLRelatedCombo, CDLCellCombo)
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CDLRelatedCombo::OnKillFocus(CWnd* pNewWnd) {
  const int sel = GetCurSel();
  if (m_bCancelled || sel == CB_ERR) {
    CComboBox::OnKillFocus(pNewWnd);
  } else {
    CWnd* pList = GetParent();
    LRESULT ok = pList ? pList->SendMessage(WM_DL_RELATEDCHANGE, 0, (LPARAM)sel) : 0;
    CComboBox::OnKillFocus(pNewWnd);
    if (ok && ::IsWindow(m_hWnd)) SendEnd();
  }
  if (::IsWindow(m_hWnd)) PostMessage(WM_CLOSE);
}
