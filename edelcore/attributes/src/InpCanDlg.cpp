/*
 * Lets the user pick a text for an input edit from a history list, a candidate list or a free
 * entry. RunForEdit is registered with the main frame during static initialization and runs the
 * dialog on an assist_data. The list boxes are working copies: OnInitDialog fills them from the
 * two nodes, the buttons change the boxes alone, and OnOK writes both back and leaves the choice
 * in m_strResult. Cancelling therefore leaves the nodes as they were. The focus handlers clear the
 * other list's selection, because OnOK accepts a choice from one source only.
 */
#include "InpCanDlg.h"

#include "MainFrameBase.h"
#include "NodeOb.h"

namespace {
// The main window shows this dialog for message 0x470 of the input controls.
const int kAssistDlgRegistered = (CMainFrameBase::SetAssistDlgProc(&CInpCanDlg::RunForEdit), 0);

enum : UINT {
  IDC_HISTORY_LABEL = 1001,
  IDC_CANDIDATE_LABEL = 1002,
  IDC_EDIT_LABEL = 1003,
  IDC_ADD = 1218,
  IDC_DELETE = 1221,
  IDC_CANDIDATES = 25022,
  IDC_DOWN = 25023,
  IDC_CANDIDATE_EDIT = 25025,
  IDC_HISTORY = 12011,
  IDI_HEADER = 25077,
};
// Least width and least height of the whole window, in pixels; OnSizing applies it to both.
const int kMinSize = 400;
// OnDestroy writes the window placement under this section and entry, and OnInitDialog reads it
// back from there.
const char kSection[] = "Placement";
const char kEntry[] = "InpCanDlg_Placement";
const char kDescOpen[] =
    "履歴リスト・入力候補リストからデータを選択し[OK]ボタンをクリックしてください。入力候補リストにデータを追加したい場合は入力候補にデータを入れ[追加]ボタンをクリックしてください。";
const char kDescHistory[] = "履歴は20個を超えると古いものから順番に消えます。";
const char kDescCandidate[] = "入力候補は手動で消さない限り消えません。";
const char kDescEdit[] = "追加ﾎﾞﾀﾝをｸﾘｯｸすると、入力候補に項目が追加されます。";
const char kSameData[] = "同じﾃﾞｰﾀがあります。";
}  // namespace

BEGIN_MESSAGE_MAP(CInpCanDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_DOWN, OnDown)
  ON_BN_CLICKED(IDC_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_ADD, OnAdd)
  ON_LBN_SETFOCUS(IDC_HISTORY, OnSetfocusHistory)
  ON_LBN_SETFOCUS(IDC_CANDIDATES, OnSetfocusCandidate)
  ON_LBN_SELCHANGE(IDC_HISTORY, OnSelchangeHistory)
  ON_LBN_SELCHANGE(IDC_CANDIDATES, OnSelchangeCandidate)
  ON_LBN_DBLCLK(IDC_HISTORY, OnDblclkHistory)
  ON_LBN_DBLCLK(IDC_CANDIDATES, OnDblclkCandidate)
  ON_LBN_KILLFOCUS(IDC_HISTORY, OnKillfocusAny)
  ON_LBN_KILLFOCUS(IDC_CANDIDATES, OnKillfocusAny)
  ON_EN_SETFOCUS(IDC_CANDIDATE_EDIT, OnSetfocusEdit)
  ON_EN_UPDATE(IDC_CANDIDATE_EDIT, OnUpdateEdit)
  ON_EN_KILLFOCUS(IDC_CANDIDATE_EDIT, OnKillfocusAny)
END_MESSAGE_MAP()

CInpCanDlg::CInpCanDlg(assist_data* pAssist, CWnd* pParent) : CDialog(IDD, pParent), m_pAssist(pAssist) {}

CInpCanDlg::~CInpCanDlg() = default;

// Both nodes are required; without them no window opens and the result is IDCANCEL.
INT_PTR CInpCanDlg::RunForEdit(assist_data* pAssist, CWnd* pParent) {
  if (!pAssist || !pAssist->pHistory || !pAssist->pCandidate) return IDCANCEL;
  CInpCanDlg dlg(pAssist, pParent);
  INT_PTR nResult = dlg.DoModal();
  // The edit may have been destroyed while the dialog was open, hence the window check. An OK with
  // nothing chosen leaves its text alone.
  if (nResult == IDOK && !dlg.m_strResult.IsEmpty() && pAssist->pEdit && ::IsWindow(pAssist->pEdit->GetSafeHwnd()))
    pAssist->pEdit->SetWindowText(dlg.m_strResult);
  return nResult;
}

// The list is emptied first, so a missing node or a zero bOn gives an empty list. Children that
// are not elements are skipped.
void CInpCanDlg::FillList(CListBox& list, CNodeOb* pCopy, int bOn) {
  list.ResetContent();
  if (!pCopy || !bOn) return;
  for (int i = 0; i < pCopy->GetChildCnt(); ++i) {
    CNodeOb* pEntry = pCopy->GetChild(i);
    if (!pEntry || pEntry->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    CString s;
    pEntry->GetChildText(&s);
    list.AddString(s);
  }
}

BOOL CInpCanDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_pAssist) {
    m_pHistory = m_pAssist->pHistory;
    m_pCandidate = m_pAssist->pCandidate;
    m_bHistoryOn = m_pAssist->bHistoryOn;
    m_bCandidateOn = m_pAssist->bCandidateOn;
  }
  // Both lists must be switched on. This return comes before the members are attached to their
  // controls, and OnDestroy tests the same flags so that a dialog closed here does not store its
  // placement.
  if (!m_bHistoryOn || !m_bCandidateOn) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // FillList works through these members, so they must be attached before it is called.
  m_lbHistory.SubclassDlgItem(IDC_HISTORY, this);
  m_lbCandidate.SubclassDlgItem(IDC_CANDIDATES, this);
  m_edCandidate.SubclassDlgItem(IDC_CANDIDATE_EDIT, this);
  // Nothing is selected or typed yet. OnUpdateEdit enables Add, and a list selection enables the
  // other two.
  for (UINT id : {IDC_ADD, IDC_DELETE, IDC_DOWN})
    if (CWnd* p = GetDlgItem(id)) p->EnableWindow(FALSE);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(IDI_HEADER) : nullptr, "履歴・入力候補", kDescOpen);
  m_header.SetHeaderHeight(65);
  // Layout does nothing until the header has a window, so Init has to come before it.
  m_header.Init(this);
  FillList(m_lbHistory, m_pHistory, m_bHistoryOn);
  FillList(m_lbCandidate, m_pCandidate, m_bCandidateOn);
  Layout();
  // The size and place of the last time.
  LPBYTE pData = nullptr;
  UINT nBytes = 0;
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->GetProfileBinary(kSection, kEntry, &pData, &nBytes)) {
    // A stored block of another size is ignored. Only the normal rectangle is applied, so a
    // maximized state is not brought back.
    if (nBytes == sizeof(WINDOWPLACEMENT)) {
      WINDOWPLACEMENT wp;
      memcpy(&wp, pData, sizeof wp);
      MoveWindow(&wp.rcNormalPosition);
    }
    // GetProfileBinary allocates the buffer and leaves it to the caller, whether or not the size
    // fitted.
    delete[] pData;
  }
  return TRUE;
}

// Places every control from the client size and the size of the OK button. Spare height goes to
// the history list, spare width to the lists and the edit.
void CInpCanDlg::Layout() {
  const UINT ids[] = {IDC_HISTORY_LABEL, IDC_HISTORY, IDC_CANDIDATE_LABEL, IDC_DOWN, IDC_CANDIDATES, IDC_EDIT_LABEL,
                      IDC_CANDIDATE_EDIT, IDC_ADD, IDC_DELETE, IDOK, IDCANCEL};
  // WM_SIZE can arrive while the dialog is still being created, before its controls exist.
  for (UINT id : ids)
    if (!GetDlgItem(id)) return;
  if (!::IsWindow(m_header.GetSafeHwnd())) return;
  CRect rc, ok;
  GetClientRect(&rc);
  GetDlgItem(IDOK)->GetClientRect(&ok);
  const int W = rc.Width(), H = rc.Height(), w = ok.Width(), h = ok.Height();
  m_header.MoveHeader(this);
  auto place = [this](UINT id, int x, int y, int cx, int cy) { GetDlgItem(id)->MoveWindow(x, y, cx, cy); };
  place(IDC_HISTORY_LABEL, 20, 2 * h + 30, W - 40, 15);
  // With H = 500 and h = 25 the history runs from 95 to 300, the candidate label starts at 309,
  // the candidates run from 325 to 395, the edit from 425 to 450 and the bottom buttons from 465
  // to 490. Changing one offset means checking its neighbours.
  place(IDC_HISTORY, 20, 2 * h + 45, W - 40, H - 5 * h - 170);
  place(IDC_CANDIDATE_LABEL, 20, H - 3 * h - 116, W - 90, 13);
  place(IDC_DOWN, W - 45, H - 3 * h - 120, 24, 17);
  place(IDC_CANDIDATES, 20, H - 3 * h - 100, W - 40, 70);
  place(IDC_EDIT_LABEL, 20, H - 3 * h - 20, W - 40, 15);
  place(IDC_CANDIDATE_EDIT, 20, H - 2 * h - 25, W - w - 50, h);
  place(IDC_ADD, W - w - 20, H - 2 * h - 25, w, h);
  place(IDC_DELETE, W - 3 * w - 40, H - h - 10, w, h);
  place(IDOK, W - 2 * w - 30, H - h - 10, w, h);
  place(IDCANCEL, W - w - 20, H - h - 10, w, h);
  Invalidate();
}

void CInpCanDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  Layout();
}

// Moves the edge being dragged and keeps the opposite one still. Dragging the left edge to 700
// with the right at 1000 gives 300, so left is set back to 600.
void CInpCanDlg::OnSizing(UINT nSide, LPRECT lpRect) {
  CDialog::OnSizing(nSide, lpRect);
  if (lpRect->right - lpRect->left < kMinSize) {
    if (nSide == WMSZ_LEFT || nSide == WMSZ_TOPLEFT || nSide == WMSZ_BOTTOMLEFT) lpRect->left = lpRect->right - kMinSize;
    else lpRect->right = lpRect->left + kMinSize;
  }
  if (lpRect->bottom - lpRect->top < kMinSize) {
    if (nSide == WMSZ_TOP || nSide == WMSZ_TOPLEFT || nSide == WMSZ_TOPRIGHT) lpRect->top = lpRect->bottom - kMinSize;
    else lpRect->bottom = lpRect->top + kMinSize;
  }
}

void CInpCanDlg::OnDestroy() {
  WINDOWPLACEMENT wp;
  // GetWindowPlacement needs the length set beforehand.
  wp.length = sizeof wp;
  if (m_bHistoryOn && m_bCandidateOn && GetWindowPlacement(&wp) && AfxGetApp())
    AfxGetApp()->WriteProfileBinary(kSection, kEntry, reinterpret_cast<LPBYTE>(&wp), sizeof wp);
  CDialog::OnDestroy();
}

void CInpCanDlg::SetDesc(const char* pszText) {
  if (::IsWindow(m_header.GetSafeHwnd())) m_header.SetDescText(pszText);
}

// Delete works on either list, while Down copies from the history and needs a selection there.
void CInpCanDlg::UpdateButtons() {
  const bool bHistory = m_lbHistory.GetCurSel() != LB_ERR;
  const bool bCandidate = m_lbCandidate.GetCurSel() != LB_ERR;
  GetDlgItem(IDC_DELETE)->EnableWindow(bHistory || bCandidate);
  GetDlgItem(IDC_DOWN)->EnableWindow(bHistory);
}

// Compares with case, unlike the list box's own exact search, so "ABC" and "abc" are two entries.
int CInpCanDlg::FindExact(CListBox& list, const CString& strText) {
  for (int i = 0, n = list.GetCount(); i < n; ++i) {
    CString s;
    list.GetText(i, s);
    if (s == strText) return i;
  }
  return -1;
}

// Adds a candidate unless the list holds the text already (then says so).
int CInpCanDlg::AddCandidate(const CString& strText) {
  if (FindExact(m_lbCandidate, strText) >= 0) {
    AfxMessageBox(kSameData, MB_OK);
    return 0;
  }
  m_lbCandidate.AddString(strText);
  return 1;
}

// SetCurSel sends no selection notice, so the button is set by hand here. It comes on again when a
// selection change is reported.
void CInpCanDlg::OnSetfocusHistory() {
  m_lbCandidate.SetCurSel(-1);
  GetDlgItem(IDC_DELETE)->EnableWindow(FALSE);
}

void CInpCanDlg::OnSetfocusCandidate() {
  m_lbHistory.SetCurSel(-1);
  GetDlgItem(IDC_DELETE)->EnableWindow(FALSE);
  GetDlgItem(IDC_DOWN)->EnableWindow(FALSE);
}

void CInpCanDlg::OnSelchangeHistory() {
  const bool bSel = m_lbHistory.GetCurSel() != LB_ERR;
  if (bSel) SetDesc(kDescHistory);
  GetDlgItem(IDC_DELETE)->EnableWindow(bSel);
  GetDlgItem(IDC_DOWN)->EnableWindow(bSel);
}

// Down needs no change, as OnSetfocusCandidate has already disabled it.
void CInpCanDlg::OnSelchangeCandidate() {
  const bool bSel = m_lbCandidate.GetCurSel() != LB_ERR;
  if (bSel) SetDesc(kDescCandidate);
  GetDlgItem(IDC_DELETE)->EnableWindow(bSel);
}

// Clearing both lists makes the typed text the sole choice that OnOK sees.
void CInpCanDlg::OnSetfocusEdit() {
  m_lbHistory.SetCurSel(-1);
  m_lbCandidate.SetCurSel(-1);
  GetDlgItem(IDC_DELETE)->EnableWindow(FALSE);
  GetDlgItem(IDC_DOWN)->EnableWindow(FALSE);
  SetDesc(kDescEdit);
}

void CInpCanDlg::OnUpdateEdit() { GetDlgItem(IDC_ADD)->EnableWindow(m_edCandidate.GetWindowTextLength() > 0); }

void CInpCanDlg::OnKillfocusAny() { SetDesc(""); }

// Copies the selected history text to the candidates; the history entry stays.
void CInpCanDlg::OnDown() {
  int nSel = m_lbHistory.GetCurSel();
  if (nSel == LB_ERR) return;
  CString s;
  m_lbHistory.GetText(nSel, s);
  AddCandidate(s);
}

// The edit is emptied even when the text was a duplicate and nothing was added.
void CInpCanDlg::OnAdd() {
  CString s;
  m_edCandidate.GetWindowText(s);
  AddCandidate(s);
  m_edCandidate.SetWindowText("");
}

void CInpCanDlg::OnDelete() {
  for (CListBox* pList : {&m_lbHistory, &m_lbCandidate}) {
    int nSel = pList->GetCurSel();
    if (nSel == LB_ERR) continue;
    pList->DeleteString(nSel);
    // The selection moves to the entry that took the deleted one's place. Deleting index 1 of
    // three keeps index 1; deleting index 2 leaves two entries, 2 < 2 fails and nothing is
    // selected.
    pList->SetCurSel(nSel < pList->GetCount() ? nSel : -1);
  }
  UpdateButtons();
}

// The Delete key acts on the lists from anywhere in the dialog. While the edit has the focus both
// selections are cleared, so OnDelete finds nothing to remove.
BOOL CInpCanDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE) {
    OnDelete();
    // In the candidate edit the key still deletes a character.
    if (pMsg->hwnd != m_edCandidate.GetSafeHwnd()) return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CInpCanDlg::OnDblclkHistory() {
  int nSel = m_lbHistory.GetCurSel();
  if (nSel != LB_ERR) m_lbHistory.GetText(nSel, m_strResult);
  OnOK();
}

void CInpCanDlg::OnDblclkCandidate() {
  int nSel = m_lbCandidate.GetCurSel();
  if (nSel != LB_ERR) m_lbCandidate.GetText(nSel, m_strResult);
  OnOK();
}

// Rebuilds the node's children from the list, numbered from 1 in list order, so removing the
// second of three leaves 1 and 2 without a gap. An empty text gives an entry without a text child.
void CInpCanDlg::WriteBack(CListBox& list, CNodeOb* pCopy) {
  if (!pCopy) return;
  pCopy->DelAllChild(1);
  for (int i = 0, n = list.GetCount(); i < n; ++i) {
    CString s, no;
    list.GetText(i, s);
    no.Format("%d", i + 1);
    CNodeOb* pEntry = pCopy->AddChild("text");
    pEntry->AddAtt(CString("no"), no);
    if (!s.IsEmpty()) pEntry->AddChild(s, static_cast<UINT>(CNodeOb::NODE_TEXT));
  }
}

void CInpCanDlg::OnOK() {
  const int nHistory = m_lbHistory.GetCurSel();
  const int nCandidate = m_lbCandidate.GetCurSel();
  CString strEdit;
  m_edCandidate.GetWindowText(strEdit);
  m_strResult.Empty();
  // A result is taken when exactly one source is filled: a history selection, a candidate
  // selection or typed text. With none or several it stays empty, yet the lists are still saved
  // and the dialog ends with IDOK.
  if (nHistory != LB_ERR && nCandidate == LB_ERR && strEdit.IsEmpty()) {
    m_lbHistory.GetText(nHistory, m_strResult);
  } else if (nHistory == LB_ERR && nCandidate != LB_ERR && strEdit.IsEmpty()) {
    m_lbCandidate.GetText(nCandidate, m_strResult);
  } else if (nHistory == LB_ERR && nCandidate == LB_ERR && !strEdit.IsEmpty()) {
    m_strResult = strEdit;
    // Typed text joins the candidates even if Add was not pressed. It must happen before
    // WriteBack, and a duplicate is passed over without a message.
    if (FindExact(m_lbCandidate, strEdit) < 0) m_lbCandidate.AddString(strEdit);
  }
  WriteBack(m_lbHistory, m_pHistory);
  WriteBack(m_lbCandidate, m_pCandidate);
  EndDialog(IDOK);
}
