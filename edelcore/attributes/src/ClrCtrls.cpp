// The coloured input controls: binding to the data tree, colours, correction,
// history and candidate browsing, and the messages to the main window.
#include "ClrCtrls.h"

#include "NodeOb.h"
#include "StrChk.h"

namespace {
const UINT kHelpCommand = 0xE146;  // ID_HELP

// Falls back from the current thread's main window to the application's, and gives null unless the
// result is a live window. SendMain then returns 0 and PostHelp does nothing.
CWnd* MainWnd() {
  CWinThread* pThread = AfxGetThread();
  CWnd* pMain = pThread ? pThread->GetMainWnd() : nullptr;
  if (!pMain) pMain = AfxGetMainWnd();
  return pMain && ::IsWindow(pMain->GetSafeHwnd()) ? pMain : nullptr;
}

LRESULT SendMain(UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0) {
  CWnd* pMain = MainWnd();
  return pMain ? pMain->SendMessage(nMsg, wParam, lParam) : 0;
}

void PostHelp() {
  if (CWnd* pMain = MainWnd()) pMain->PostMessage(WM_COMMAND, kHelpCommand, 0);
}

// The reflected handlers consume the Windows notifications, so the parent learns of a change
// through this WM_NOTIFY. It is sent, not posted: the header on the stack lives long enough, but
// the parent's handler may destroy the control before the call returns.
void NotifyParent(CWnd* pCtrl, UINT nCode) {
  CWnd* pParent = pCtrl->GetParent();
  if (!pParent || !::IsWindow(pParent->GetSafeHwnd())) return;
  NMHDR nm;
  nm.hwndFrom = pCtrl->GetSafeHwnd();
  nm.idFrom = static_cast<UINT_PTR>(pCtrl->GetDlgCtrlID());
  nm.code = nCode;
  pParent->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Writes a value into a bound node: its children are replaced by one text.
// A node whose name is not part of the data path is a stale binding and is
// left alone.
void WriteNode(CNodeOb* pNode, const CString& strPath, const CString& strValue, int bWithAtt) {
  if (!pNode) return;
  CString strName = pNode->GetEleName(bWithAtt);
  // This is a substring test on the whole path, so the name may match at any level of it.
  if (strName.IsEmpty() || strPath.Find(strName) < 0) return;
  pNode->DelAllChild(1);
  // An empty value leaves the node in the tree without a child, not with an empty text.
  if (!strValue.IsEmpty()) pNode->AddChild(strValue, static_cast<UINT>(CNodeOb::NODE_TEXT));
}

// Replaces the text of an element (its first child) or adds one.
void SetElementText(CNodeOb* pNode, const CString& strValue) {
  if (!pNode) return;
  CNodeOb* pFirst = pNode->GetChild(0);
  if (pFirst && pFirst->GetNodeType() == CNodeOb::NODE_TEXT) {
    // A text node carries its text as its element name, so renaming it changes the value while the
    // node stays in place.
    pFirst->SetEleName(strValue);
  } else if (pFirst) {
    // A first child that is not a text is removed, and a text node takes its place at index 0.
    pNode->DelChild(pFirst, 1);
    pNode->InsertChild(new CNodeOb(strValue, nullptr), 0)->SetNodeType(CNodeOb::NODE_TEXT);
  } else if (!strValue.IsEmpty()) {
    pNode->AddChild(strValue, static_cast<UINT>(CNodeOb::NODE_TEXT));
  }
}

// Looks the element up by path and creates the path if it is absent, even for an empty value.
// Unlike WriteNode it needs no earlier binding.
void WriteBelow(CNodeOb* pData, const CString& strPath, const CString& strValue) {
  if (!pData || strPath.IsEmpty()) return;
  CNodeOb* pNode = pData->GetChildByPath(strPath);
  if (!pNode) pNode = pData->AddChildByPath(strPath);
  SetElementText(pNode, strValue);
}

bool ShiftOrCtrl() { return (::GetKeyState(VK_SHIFT) & 0x8000) || (::GetKeyState(VK_CONTROL) & 0x8000); }

// The help key posts the help command to the main window and goes on.
void HelpKey(const MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1) PostHelp();
}
}  // namespace

// ---- CClrEdit ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CClrEdit, CEdit)

BEGIN_MESSAGE_MAP(CClrEdit, CEdit)
  ON_WM_CTLCOLOR_REFLECT()
  ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
  ON_CONTROL_REFLECT(EN_SETFOCUS, OnSetfocus)
  ON_CONTROL_REFLECT(EN_KILLFOCUS, OnKillfocus)
  ON_CONTROL_REFLECT(EN_UPDATE, OnUpdate)
  ON_WM_SETFOCUS()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_EDEL_SHOWHISTORYDLG, OnShowInpHistoryDlg)
  ON_MESSAGE(WM_EDEL_CANSHOWHISTORYDLG, OnCanShowInpHistoryDlg)
END_MESSAGE_MAP()

CClrEdit::CClrEdit() = default;
CClrEdit::~CClrEdit() = default;

// The record holds pointers to copies that the control owns and may replace or delete, and the
// callers keep the record itself on the stack. A receiver can therefore use it during the message
// but must not keep it.
void CClrEdit::FillAssist(assist_data& ad) {
  ad.pExplain = m_pExplain;
  ad.pHistory = m_pHistory;
  ad.pCandidate = m_pCandidate;
  ad.pEdit = this;
  ad.bHistoryOn = m_bHistoryOn;
  ad.bCandidateOn = m_bCandidateOn;
  ad.bExplainOn = m_bExplainOn;
}

// A null brush leaves the choice of brush to the parent. Read-only edits take that way, so they
// show neither the normal nor the error colours.
HBRUSH CClrEdit::CtlColor(CDC* pDC, UINT) {
  if (m_bReadOnly) return nullptr;
  if (m_bBackOn) pDC->SetBkColor(m_crBack);
  if (m_bTextOn) pDC->SetTextColor(m_crText);
  if (m_pBrush && m_bBackOn) return static_cast<HBRUSH>(m_pBrush->GetSafeHandle());
  return nullptr;
}

void CClrEdit::RedrawCtrl() {
  if (!::IsWindow(GetSafeHwnd())) return;
  Invalidate(TRUE);
  UpdateWindow();
}

// A data number below 1 binds to the element at the path; from 1 up, the binding goes to the
// element there whose "no" attribute equals the number. When nothing is found the edit is emptied
// and unbound.
void CClrEdit::SetDataToCtrl(CNodeOb* pData) {
  if (!pData || m_strDataPath.IsEmpty()) return;
  CString strText;
  if (m_nDataNo < 1) {
    m_pDataNode = pData->GetChildByPathText(m_strDataPath, strText);
  } else {
    CNodeList list(0);
    pData->GetChildNodesByPath(m_strDataPath, &list);
    m_pDataNode = GetCtrlNumData(&list, m_nDataNo);
    if (m_pDataNode) m_pDataNode->GetChildText(&strText);
  }
  // The node is bound before the text is set, because setting the text of a single-line edit
  // raises EN_CHANGE, and OnChange would otherwise write the new text into the previously bound
  // node.
  SetWindowText(strText);
}

// Returns 0 for an unbound control. 1 means that the write was passed to WriteNode, which can
// still leave a stale node alone.
int CClrEdit::SetCtrlToData() {
  if (!m_pDataNode || m_strDataPath.IsEmpty()) return 0;
  CString strText;
  GetWindowText(strText);
  WriteNode(m_pDataNode, m_strDataPath, strText, 0);
  return 1;
}

void CClrEdit::SetReadOnlyCtrl(int bReadOnly) {
  m_bReadOnly = bReadOnly;
  if (::IsWindow(GetSafeHwnd())) SetReadOnly(bReadOnly ? TRUE : FALSE);
}

// Runs on typed and on programmatic changes: it checks the text, sets the colours, writes the
// bound node, then tells the parent and the main window.
void CClrEdit::OnChange() {
  CString strText;
  GetWindowText(strText);
  // The edit paints its new text itself; it is redrawn here when its
  // colours change with the check.
  const COLORREF crText = m_crText, crBack = m_crBack;
  const CBrush* pBrush = m_pBrush;
  SetColorState(CheckString(strText));
  if (crText != m_crText || crBack != m_crBack || pBrush != m_pBrush) RedrawCtrl();
  // Text equal to that at focus time, with the modified flag clear, counts as no change. Escape
  // relies on this when it sets the old text back.
  if (strText == m_strFocusText && !GetModify()) return;
  WriteNode(m_pDataNode, m_strDataPath, strText, 0);
  // The parent's handler may destroy this control, so the handle is kept beforehand and tested
  // before the main window is told.
  HWND hSelf = GetSafeHwnd();
  NotifyParent(this, CLRN_CHANGE);
  if (::IsWindow(hSelf)) SendMain(WM_EDEL_EDITMODIFIED);
}

// Setting the text back clears the modified flag, so the change handling
// writes nothing: the node gets the restored text here.
void CClrEdit::RestoreNode() {
  if (!m_pDataNode) return;
  CString strNode;
  m_pDataNode->GetChildText(&strNode);
  if (strNode == m_strFocusText) return;
  WriteNode(m_pDataNode, m_strDataPath, m_strFocusText, 0);
  HWND hSelf = GetSafeHwnd();
  NotifyParent(this, CLRN_CHANGE);
  if (::IsWindow(hSelf)) SendMain(WM_EDEL_EDITMODIFIED);
}

// Answers WM_SETFOCUS and keeps the text that Escape restores and OnChange compares with.
// OnSetfocus, which differs in one letter's case, answers EN_SETFOCUS and reports to the main
// window.
void CClrEdit::OnSetFocus(CWnd* pOldWnd) {
  CEdit::OnSetFocus(pOldWnd);
  GetWindowText(m_strFocusText);
}

void CClrEdit::OnSetfocus() {
  assist_data ad;
  FillAssist(ad);
  SendMain(WM_EDEL_SHOWEXPLAIN, reinterpret_cast<WPARAM>(&ad), static_cast<LPARAM>(GetDlgCtrlID()));
}

void CClrEdit::OnUpdate() { NotifyParent(this, CLRN_UPDATE); }

// Hides the base method in order to send the refreshed lists to the main window. The message goes
// out even when the base added nothing, and carries 0 where OnSetfocus passes the control id.
void CClrEdit::AddHistory(CString strText) {
  CCtrlInfo::AddHistory(strText);
  assist_data ad;
  FillAssist(ad);
  SendMain(WM_EDEL_SHOWEXPLAIN, reinterpret_cast<WPARAM>(&ad), 0);
}

// The text goes into the history first; the base method corrects its own copy of it. The visible
// text is then corrected and brought to length, and the parent is told last, when the text is
// final.
void CClrEdit::OnKillfocus() {
  CString strText;
  GetWindowText(strText);
  AddHistory(strText);
  if (m_bCorrectOn && !strText.IsEmpty()) {
    CorrectString(strText);
    SetWindowText(strText);
    // A multiline edit sends no EN_CHANGE when its text is set by the program, so the change
    // handling is called directly.
    if (GetStyle() & ES_MULTILINE) OnChange();
  }
  if (m_bZeroFill && m_nInputLimit > 0) {
    CStrChk::CorrectNumLen(strText, static_cast<unsigned>(m_nInputLimit));
    SetWindowText(strText);
  }
  NotifyParent(this, CLRN_KILLFOCUS);
}

// An empty entry leaves the current text in place. All text is selected, so that typing replaces
// it.
void CClrEdit::ShowEntry(CString strText) {
  if (!strText.IsEmpty()) SetWindowText(strText);
  SetSel(0, -1);
}

// The position wraps at both ends. With three entries, a step down from 2 gives 3 and becomes 0,
// and a step up from 0 gives -1 and becomes 2. Browse can thus add its step without a range check.
void CClrEdit::ShowHistoryString() {
  if (!m_bHistoryOn) return;
  int n = GetHistoryCnt();
  if (n <= 0) return;
  if (m_nHistoryPos >= n) m_nHistoryPos = 0;
  if (m_nHistoryPos < 0) m_nHistoryPos = n - 1;
  ShowEntry(GetHistory(m_nHistoryPos));
}

void CClrEdit::ShowCandidateString() {
  if (!m_bCandidateOn) return;
  int n = GetCandidateCnt();
  if (n <= 0) return;
  if (m_nCandidatePos >= n) m_nCandidatePos = 0;
  if (m_nCandidatePos < 0) m_nCandidatePos = n - 1;
  ShowEntry(GetCandidate(m_nCandidatePos));
}

// The current text is added to the history before it is replaced, so text typed by the user can be
// browsed back to.
void CClrEdit::Browse(int bCandidates, int nStep) {
  CString strText;
  GetWindowText(strText);
  AddHistory(strText);
  if (bCandidates) {
    m_nCandidatePos += nStep;
    ShowCandidateString();
  } else {
    m_nHistoryPos += nStep;
    ShowHistoryString();
  }
}

BOOL CClrEdit::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->hwnd == GetSafeHwnd() && pMsg->message == WM_KEYDOWN) {
    HelpKey(pMsg);
    // A read-only edit keeps the help key but neither browses nor restores.
    if (!m_bReadOnly) {
      if (pMsg->wParam == VK_DOWN || pMsg->wParam == VK_UP) {
        // Down moves to the next entry and Up to the previous one; with Shift or Ctrl held they
        // walk the candidates in place of the history. The key still goes on to the base class.
        Browse(ShiftOrCtrl() ? 1 : 0, pMsg->wParam == VK_DOWN ? 1 : -1);
      } else if (pMsg->wParam == VK_ESCAPE) {
        SetWindowText(m_strFocusText);
        RestoreNode();
        // Returning TRUE ends the handling here, so the dialog does not also take Escape as
        // Cancel.
        return TRUE;
      }
    }
  }
  return CEdit::PreTranslateMessage(pMsg);
}

BOOL CClrEdit::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Turning the wheel towards the user gives a negative delta and moves to the next entry, like
  // the Down key.
  if (!m_bReadOnly) Browse((nFlags & (MK_SHIFT | MK_CONTROL)) ? 1 : 0, zDelta < 0 ? 1 : -1);
  return CEdit::OnMouseWheel(nFlags, zDelta, pt);
}

void CClrEdit::OpenAssistDlg() {
  assist_data ad;
  FillAssist(ad);
  SendMain(WM_EDEL_OPENASSISTDLG, reinterpret_cast<WPARAM>(&ad), 0);
}

// A double click selects the word under the pointer, as in every edit on the
// desktop; the history and candidate dialog stays on the edit menu's
// 履歴・入力候補 command (and the utility pane), so a double click meant to
// pick a word no longer opens a dialog over the page.
void CClrEdit::OnLButtonDblClk(UINT nFlags, CPoint point) { CEdit::OnLButtonDblClk(nFlags, point); }

LRESULT CClrEdit::OnShowInpHistoryDlg(WPARAM, LPARAM) {
  OpenAssistDlg();
  return 1;
}

LRESULT CClrEdit::OnCanShowInpHistoryDlg(WPARAM, LPARAM) { return 1; }

// Returns the first node whose "no" attribute consists of digits and has the value nNo. StrToNum
// would read "12a" as 12, so the digit test rejects such texts, while "007" does match 7.
CNodeOb* CClrEdit::GetCtrlNumData(CNodeList* pList, int nNo) {
  if (!pList || nNo < 0) return nullptr;
  for (int i = 0; i < pList->GetSize(); ++i) {
    CNodeOb* pNode = pList->GetObjectA(i);
    CString strNo;
    if (pNode && pNode->GetAttValue(CString("no"), &strNo) && strNo.GetLength() > 0 &&
        static_cast<int>(StrToNum(strNo)) == nNo && strNo.SpanIncluding("0123456789") == strNo)
      return pNode;
  }
  return nullptr;
}

// Searches the given tree anew and does not use m_pDataNode, so it can write into a tree to which
// the control is not bound. If no element has the number, one is added and given its "no"
// attribute.
void CClrEdit::SaveCtrlNumData(CNodeOb* pData, CString strText) {
  if (!pData || m_strDataPath.IsEmpty()) return;
  CNodeList list(0);
  pData->GetChildNodesByPath(m_strDataPath, &list);
  if (CNodeOb* pNode = GetCtrlNumData(&list, m_nDataNo)) {
    SetElementText(pNode, strText);
    return;
  }
  CNodeOb* pNode = pData->AddChildByPath(m_strDataPath);
  if (!pNode) return;
  CString strNo;
  strNo.Format("%d", m_nDataNo);
  pNode->AddAtt(CString("no"), strNo);
  SetElementText(pNode, strText);
}

// ---- CClrComboBox ------------------------------------------------------------

IMPLEMENT_DYNAMIC(CClrComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CClrComboBox, CComboBox)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_CTLCOLOR()
  ON_CONTROL_REFLECT(CBN_EDITCHANGE, OnEditchange)
  ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelchange)
  ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnKillfocus)
  ON_CONTROL_REFLECT(CBN_SETFOCUS, OnSetfocus)
  ON_CONTROL_REFLECT(CBN_EDITUPDATE, OnEditupdate)
  ON_CONTROL_REFLECT(CBN_DROPDOWN, OnDropdown)
END_MESSAGE_MAP()

CClrComboBox::CClrComboBox() = default;
CClrComboBox::~CClrComboBox() = default;

// The list can be filled only once the window exists, so this has to run after the control is
// created. The old entries are cleared even if the definition has no "combo_data".
void CClrComboBox::SetCtrlInfo(CNodeOb* pCtrlData) {
  CCtrlInfo::SetCtrlInfo(pCtrlData);
  CNodeOb* pOwn = GetOwnData(pCtrlData);
  if (!pOwn || !::IsWindow(GetSafeHwnd())) return;
  ResetContent();
  if (CNodeOb* pList = pOwn->GetChild("combo_data"))
    for (int i = 0; i < pList->GetChildCnt(); ++i) {
      CNodeOb* pItem = pList->GetChild(i);
      // Texts and other non-element children are no list entries.
      if (!pItem || pItem->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
      CString strItem;
      pItem->GetChildText(&strItem);
      AddString(strItem);
    }
}

// Serves both the combo box itself and its child windows. Without a definition there is no brush,
// and null lets the caller fall back to the default.
HBRUSH CClrComboBox::AnswerColours(CDC* pDC) {
  // A definition without background colours paints the window colour (its
  // colour values would read as black).
  const bool bBack = HasBackgroundDef() != 0;
  if (!m_bReadOnly) {
    pDC->SetBkColor(bBack ? m_crBack : ::GetSysColor(COLOR_WINDOW));
    pDC->SetTextColor(m_crText);
  }
  if (!m_pBrush) return nullptr;
  return bBack ? static_cast<HBRUSH>(m_pBrush->GetSafeHandle()) : ::GetSysColorBrush(COLOR_WINDOW);
}

HBRUSH CClrComboBox::CtlColor(CDC* pDC, UINT) { return AnswerColours(pDC); }

HBRUSH CClrComboBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The base class runs first because it may set colours in the device context, which the
  // control's own colours then override.
  HBRUSH hDefault = CComboBox::OnCtlColor(pDC, pWnd, nCtlColor);
  HBRUSH hOwn = AnswerColours(pDC);
  return hOwn ? hOwn : hDefault;
}

void CClrComboBox::RedrawCtrl() {
  if (!::IsWindow(GetSafeHwnd())) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CClrComboBox::Repaint() { RedrawCtrl(); }

// Selects the first entry equal to the stored text; a text that is not in the list goes into the
// edit field. SetCurSel sends no CBN_SELCHANGE, so selecting an entry here does not write the node
// back.
void CClrComboBox::SetDataToCtrl(CNodeOb* pData) {
  if (!pData || m_strDataPath.IsEmpty()) return;
  CString strText;
  m_pDataNode = pData->GetChildByPathText(m_strDataPath, strText);
  for (int i = 0, n = GetCount(); i < n; ++i) {
    CString strItem;
    GetLBText(i, strItem);
    if (strItem == strText) {
      SetCurSel(i);
      return;
    }
  }
  if (!strText.IsEmpty()) SetWindowText(strText);
  else SetCurSel(-1);
}

// Writes below the given tree and not into the bound node, unlike the change handlers.
void CClrComboBox::SetCtrlToData(CNodeOb* pData) {
  CString strText;
  GetWindowText(strText);
  WriteBelow(pData, m_strDataPath, strText);
}

void CClrComboBox::SetReadOnlyCtrl(int bReadOnly) {
  m_bReadOnly = bReadOnly;
  // A combo box has no read-only state for its list, so the whole control is disabled.
  if (::IsWindow(GetSafeHwnd())) EnableWindow(bReadOnly ? FALSE : TRUE);
}

BOOL CClrComboBox::PreTranslateMessage(MSG* pMsg) {
  HelpKey(pMsg);
  return CComboBox::PreTranslateMessage(pMsg);
}

void CClrComboBox::OnSetfocus() {
  // The values follow the member order of assist_data. The edit pointer is null because this
  // control is not a CClrEdit.
  assist_data ad = {m_pExplain, m_pHistory, m_pCandidate, nullptr, m_bHistoryOn, m_bCandidateOn, m_bExplainOn};
  SendMain(WM_EDEL_SHOWEXPLAIN, reinterpret_cast<WPARAM>(&ad), static_cast<LPARAM>(GetDlgCtrlID()));
}

void CClrComboBox::OnSelchange() {
  CString strText;
  GetWindowText(strText);
  int nSel = GetCurSel();
  if (nSel != CB_ERR) {
    // While CBN_SELCHANGE is handled, the window text is still the previous one, so the new text
    // is read from the list.
    GetLBText(nSel, strText);
    SetColorState(CheckString(strText));
    Repaint();
  }
  WriteNode(m_pDataNode, m_strDataPath, strText, 1);
  HWND hSelf = GetSafeHwnd();
  NotifyParent(this, CLRN_SELCHANGE);
  if (::IsWindow(hSelf)) SendMain(WM_EDEL_COMBOMODIFIED);
}

// In the input view, typing is treated like a selection and writes the node here. Otherwise this
// sets the colours and tells the parent, and the node has already been written by OnEditupdate,
// whose notification comes first.
void CClrComboBox::OnEditchange() {
  if (m_bForInputView) {
    OnSelchange();
    return;
  }
  CString strText;
  GetWindowText(strText);
  SetColorState(CheckString(strText));
  Repaint();
  NotifyParent(this, CLRN_EDITCHANGE);
}

void CClrComboBox::OnEditupdate() {
  CString strText;
  GetWindowText(strText);
  SetColorState(CheckString(strText));
  Repaint();
  WriteNode(m_pDataNode, m_strDataPath, strText, 1);
  HWND hSelf = GetSafeHwnd();
  NotifyParent(this, CLRN_EDITUPDATE);
  if (::IsWindow(hSelf)) SendMain(WM_EDEL_COMBOMODIFIED);
}

void CClrComboBox::OnKillfocus() {
  CString strText;
  GetWindowText(strText);
  if (m_bCorrectOn && !strText.IsEmpty()) {
    CorrectString(strText);
    SetWindowText(strText);
    if (m_bForInputView && (GetStyle() & 2)) OnSelchange();
  }
  // If a correction ran, strText holds the corrected text, so the colours are judged on that.
  SetColorState(CheckString(strText));
  Repaint();
}

// The empty handler still consumes the reflected notification, so the parent's own handler for it
// is not called.
void CClrComboBox::OnDropdown() {}

// ---- CClrDateTimeCtrl --------------------------------------------------------

IMPLEMENT_DYNAMIC(CClrDateTimeCtrl, CDateTimeCtrl)

BEGIN_MESSAGE_MAP(CClrDateTimeCtrl, CDateTimeCtrl)
  ON_WM_ERASEBKGND()
  ON_NOTIFY_REFLECT(NM_SETFOCUS, OnSetfocus)
  ON_NOTIFY_REFLECT(DTN_DROPDOWN, OnDropdown)
  ON_NOTIFY_REFLECT(DTN_CLOSEUP, OnCloseup)
  ON_NOTIFY_REFLECT(DTN_DATETIMECHANGE, OnDatetimechange)
END_MESSAGE_MAP()

CClrDateTimeCtrl::CClrDateTimeCtrl() = default;
CClrDateTimeCtrl::~CClrDateTimeCtrl() = default;

void CClrDateTimeCtrl::SetCtrlInfo(CNodeOb* pCtrlData) {
  CCtrlInfo::SetCtrlInfo(pCtrlData);
  if (::IsWindow(GetSafeHwnd())) SetFormat("yyyy-MM-dd");
}

// Gives an empty text when the control shows no date, which then empties the data element.
CString CClrDateTimeCtrl::ShownDateText() {
  SYSTEMTIME st{};
  CString strText;
  if (GetTime(&st) == GDT_VALID) CStrChk::DateToStr(st, &strText);
  return strText;
}

void CClrDateTimeCtrl::SetDataToCtrl(CNodeOb* pData) {
  if (!pData || m_strDataPath.IsEmpty()) return;
  CString strText;
  m_pDataNode = pData->GetChildByPathText(m_strDataPath, strText);
  SYSTEMTIME st{};
  // A text that is no date of the stored form shows no date.
  if (strText.GetLength() == 10) {
    CStrChk::StrToDate(&st, strText);
    // The ranges are a first filter: the 31st of any month passes, and SetTime has to accept the
    // full date. If it refuses, the code goes on to show no date.
    if (st.wYear >= 1601 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 && st.wDay <= 31 && SetTime(&st)) return;
  }
  // A null time selects the "no date" state, which a date control has only with the DTS_SHOWNONE
  // style.
  SetTime(static_cast<LPSYSTEMTIME>(nullptr));
}

// Writes the bound node, whereas SetCtrlToData writes below a tree given by the caller.
void CClrDateTimeCtrl::UpdateDataNode() { WriteNode(m_pDataNode, m_strDataPath, ShownDateText(), 1); }

void CClrDateTimeCtrl::SetCtrlToData(CNodeOb* pData) { WriteBelow(pData, m_strDataPath, ShownDateText()); }

void CClrDateTimeCtrl::SetReadOnlyCtrl(int bReadOnly) {
  m_bReadOnly = bReadOnly;
  if (::IsWindow(GetSafeHwnd())) EnableWindow(bReadOnly ? FALSE : TRUE);
}

BOOL CClrDateTimeCtrl::PreTranslateMessage(MSG* pMsg) {
  HelpKey(pMsg);
  return CDateTimeCtrl::PreTranslateMessage(pMsg);
}

BOOL CClrDateTimeCtrl::OnEraseBkgnd(CDC* pDC) {
  if (m_pBrush) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, m_pBrush);
  }
  // TRUE reports the background as erased, so Windows does not erase it again, even when there is
  // no brush yet.
  return TRUE;
}

void CClrDateTimeCtrl::OnSetfocus(NMHDR*, LRESULT* pResult) {
  assist_data ad = {m_pExplain, m_pHistory, m_pCandidate, nullptr, m_bHistoryOn, m_bCandidateOn, m_bExplainOn};
  SendMain(WM_EDEL_SHOWEXPLAIN, reinterpret_cast<WPARAM>(&ad), static_cast<LPARAM>(GetDlgCtrlID()));
  if (pResult) *pResult = 0;
}

// Remembers the date shown before the calendar opens, as the baseline for OnDatetimechange.
void CClrDateTimeCtrl::OnDropdown(NMHDR*, LRESULT* pResult) {
  SYSTEMTIME st{};
  m_bRemembered = GetTime(&st) == GDT_VALID ? 1 : 2;  // 2: no date shown
  m_stRemembered = st;
  if (pResult) *pResult = 0;
}

void CClrDateTimeCtrl::OnCloseup(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
}

void CClrDateTimeCtrl::OnDatetimechange(NMHDR*, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  SYSTEMTIME st{};
  const int nShown = GetTime(&st) == GDT_VALID ? 1 : 2;
  // The notification can arrive more than once for one change, so an unchanged state is dropped.
  // Year, month and day are compared, not the time of day; two "no date" states are equal.
  const bool bSame = m_bRemembered == nShown &&
                     (nShown == 2 || (st.wYear == m_stRemembered.wYear && st.wMonth == m_stRemembered.wMonth &&
                                      st.wDay == m_stRemembered.wDay));
  if (bSame) return;
  // The written date is remembered, so that going back to the earlier one
  // is a change again and the node keeps in step with the control.
  m_bRemembered = nShown;
  m_stRemembered = st;
  HWND hSelf = GetSafeHwnd();
  // The main window is told only if there is a bound node. The parent is told of a changed date in
  // either case, provided the control still exists.
  if (m_pDataNode) {
    WriteNode(m_pDataNode, m_strDataPath, ShownDateText(), 1);
    SendMain(WM_EDEL_DATEMODIFIED);
  }
  if (::IsWindow(hSelf)) NotifyParent(this, CLRN_DATECHANGE);
}
