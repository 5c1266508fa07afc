// The system's message box: Japanese button texts, renamable buttons, an
// optional check box, sized to its text.
#include "MessageDlg.h"
#include "common_res.h"

#include <rc/resources.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Shows message boxes built from the flags of the system's MessageBox. The low bits of the flags
// choose a button set, which supplies texts, results and a default icon; OnInitDialog applies it
// and the caller's changes, then Layout measures the text and fits the window around it. The
// MessageDlg functions wrap this in a scope that switches the resource module and restores it. The
// ComMessageBox overload with button names also ends here, while the others use the system's own
// box.
struct ButtonSet {
  const char* text[3];
  int result[3];
  int count;
  LPCTSTR icon;
};

// Indexed by the button type of the flags, MB_OK (0) to MB_RETRYCANCEL (5), so the order is fixed.
const ButtonSet kSets[6] = {
  {{"OK", nullptr, nullptr}, {IDOK, 0, 0}, 1, IDI_HAND},
  {{"OK", "キャンセル", nullptr}, {IDOK, IDCANCEL, 0}, 2, IDI_QUESTION},
  {{"失敗", "再試行", "無視"}, {IDABORT, IDRETRY, IDIGNORE}, 3, IDI_EXCLAMATION},
  {{"はい", "いいえ", "キャンセル"}, {IDYES, IDNO, IDCANCEL}, 3, IDI_QUESTION},
  {{"はい", "いいえ", nullptr}, {IDYES, IDNO, 0}, 2, IDI_QUESTION},
  {{"再試行", "キャンセル", nullptr}, {IDRETRY, IDCANCEL, 0}, 2, IDI_EXCLAMATION},
};

const ButtonSet& SetOf(UINT flags) {
  // The low four bits hold the button type: MB_YESNO | MB_ICONQUESTION is 0x24 and gives 4. Types
  // above 5 fall back to the single OK button.
  UINT set = flags & 0x0F;
  return kSets[set <= 5 ? set : 0];
}

// Makes the common library the source of resources for its lifetime.
struct ResourceScope {
  // The previous handle is put back rather than a fixed one, so scopes can nest.
  HINSTANCE old;
  ResourceScope() : old(AfxGetResourceHandle()) { AfxSetResourceHandle(rc::ThisModule()); }
  ~ResourceScope() { AfxSetResourceHandle(old); }
};

}  // namespace

BEGIN_MESSAGE_MAP(CMessageDlg, CDialog)
  ON_BN_CLICKED(IDC_MSG_BUTTON1, OnButton1)
  ON_BN_CLICKED(IDC_MSG_BUTTON2, OnButton2)
  ON_BN_CLICKED(IDC_MSG_BUTTON3, OnButton3)
  ON_BN_CLICKED(IDC_MSG_CHECK, OnCheck)
END_MESSAGE_MAP()

CMessageDlg::CMessageDlg(CWnd* pParent, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nFlags, int* pCheck,
                         const char* const* ppButtonNames, LPCTSTR lpszCheckText)
    : CDialog(IDD, pParent),
      m_strText(lpszText ? lpszText : ""),
      m_strCaption(lpszCaption ? lpszCaption : ""),
      m_nFlags(nFlags),
      m_nButtons(1),
      m_lpszDefIcon(IDI_HAND),
      m_cx(0),
      m_cy(0),
      m_pCheck(pCheck),
      m_ppButtonNames(ppButtonNames),
      m_strCheckText(lpszCheckText ? lpszCheckText : "") {}

CMessageDlg::~CMessageDlg() {}

void CMessageDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MSG_CHECK, m_chkCheck);
  DDX_Control(pDX, IDC_MSG_ICON, m_ctlIcon);
  DDX_Control(pDX, IDC_MSG_TEXT, m_ctlText);
  DDX_Control(pDX, IDC_MSG_BUTTON3, m_btn3);
  DDX_Control(pDX, IDC_MSG_BUTTON2, m_btn2);
  DDX_Control(pDX, IDC_MSG_BUTTON1, m_btn1);
}

LRESULT CMessageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Answering "QueryCancelAutoPlay" with 1 keeps AutoPlay from starting
  // while the box is shown.
  static UINT s_autoPlay = 0;
  // The number is the same for the whole session, so one registration serves all boxes.
  if (!s_autoPlay) s_autoPlay = RegisterWindowMessage("QueryCancelAutoPlay");
  if (message == s_autoPlay) return 1;
  return CDialog::WindowProc(message, wParam, lParam);
}

// The button index must be 0 to 2. Results come from the set, so renaming a button does not change
// what the caller receives.
int CMessageDlg::ResultOf(int button) const { return SetOf(m_nFlags).result[button]; }

void CMessageDlg::OnButton1() { EndDialog(ResultOf(0)); }
void CMessageDlg::OnButton2() { EndDialog(ResultOf(1)); }
void CMessageDlg::OnButton3() { EndDialog(ResultOf(2)); }

void CMessageDlg::OnCheck() {
  // The caller's variable changes with each click, not when the box closes, so it holds the last
  // state whichever button ends the dialog. Layout sets the box from the same variable, which
  // keeps the two in step.
  if (m_pCheck) *m_pCheck = *m_pCheck ? 0 : 1;
}

BOOL CMessageDlg::OnInitDialog() {
  // The base call runs the data exchange that attaches the control members; they cannot be used
  // before it.
  CDialog::OnInitDialog();
  if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
  m_ctlText.SetWindowText(m_strText);

  const ButtonSet& set = SetOf(m_nFlags);
  CButton* buttons[3] = {&m_btn1, &m_btn2, &m_btn3};
  // Layout uses this count for the width and the button positions, so it must be set before Layout
  // runs.
  m_nButtons = set.count;
  m_lpszDefIcon = set.icon;
  for (int i = 0; i < 3; i++) {
    if (i < set.count) {
      buttons[i]->SetWindowText(set.text[i]);
      buttons[i]->ShowWindow(SW_SHOW);
    } else {
      buttons[i]->ShowWindow(SW_HIDE);
    }
  }
  // The array must have three entries even for fewer buttons, because all three are read. A null
  // entry keeps the standard text.
  if (m_ppButtonNames)
    for (int i = 0; i < 3; i++)
      if (m_ppButtonNames[i]) buttons[i]->SetWindowText(m_ppButtonNames[i]);

  // The set's icon applies only when the flags name none of the four icons.
  LPCTSTR icon = m_lpszDefIcon;
  switch (m_nFlags & 0xF0) {
    case MB_ICONHAND: icon = IDI_HAND; break;
    case MB_ICONQUESTION: icon = IDI_QUESTION; break;
    case MB_ICONEXCLAMATION: icon = IDI_EXCLAMATION; break;
    case MB_ICONASTERISK: icon = IDI_ASTERISK; break;
    default: break;
  }
  m_ctlIcon.SetIcon(::LoadIcon(nullptr, icon));

  int def = 0;
  if ((m_nFlags & 0xF00) == MB_DEFBUTTON2) def = 1;
  else if ((m_nFlags & 0xF00) == MB_DEFBUTTON3) def = 2;
  buttons[def]->SetButtonStyle(BS_DEFPUSHBUTTON, TRUE);
  // The button style only draws the frame; the dialog's default ID is what makes Enter press this
  // button.
  SetDefID(buttons[def]->GetDlgCtrlID());

  Layout();
  return FALSE;  // the focus is not moved
}

void CMessageDlg::Layout() {
  // Text size: the widest line, and the height of one line times the lines.
  CClientDC dc(&m_ctlText);
  // The text must be measured in the control's own font, since a new device context starts with
  // another. The old font goes back before the context is released.
  CFont* oldFont = dc.SelectObject(m_ctlText.GetFont());
  int textW = 0, lineH = 0, lines = 0;
  int start = 0;
  for (;;) {
    int nl = m_strText.Find('\n', start);
    CString line = nl < 0 ? m_strText.Mid(start) : m_strText.Mid(start, nl - start);
    // An empty text has no height to measure, so a space stands in for it and its width is then
    // discarded. "ab\n\ncd" thus counts three full lines.
    CSize ext = dc.GetTextExtent(line.IsEmpty() ? CString(" ") : line);
    if (line.IsEmpty()) ext.cx = 0;
    if (ext.cx > textW) textW = ext.cx;
    lineH = ext.cy;
    lines++;
    // The test comes after the count, so even an empty text has one line and lineH is set.
    if (nl < 0) break;
    start = nl + 1;
  }
  dc.SelectObject(oldFont);
  int textH = lineH * lines;

  CRect rc;
  m_ctlIcon.GetWindowRect(&rc);
  CSize icon(rc.Width(), rc.Height());
  // The first button's size stands for all three in the calculations below.
  m_btn1.GetWindowRect(&rc);
  CSize button(rc.Width(), rc.Height());
  // Stays zero without a check box, so the box drops out of the width and height.
  CSize check(0, 0);
  if (m_pCheck) {
    if (!m_strCheckText.IsEmpty()) m_chkCheck.SetWindowText(m_strCheckText);
    m_chkCheck.SetCheck(*m_pCheck ? BST_CHECKED : BST_UNCHECKED);
    m_chkCheck.GetWindowRect(&rc);
    check = CSize(rc.Width(), rc.Height());
    m_chkCheck.ShowWindow(SW_SHOW);
  } else {
    m_chkCheck.ShowWindow(SW_HIDE);
  }

  // The 30 is three gaps of 10: left of the icon, between icon and text, and right of the text.
  int W = icon.cx + textW + 30;
  // Each button brings a gap of 10, plus one more at the end: three buttons of 80 need at least
  // 280.
  W = std::max(W, int((button.cx + 10) * m_nButtons + 10));
  W = std::max(W, int(check.cx + 20));
  // With button 24, check box 16, text 40 and icon 32 this gives 115. The buttons then start at 86
  // and the check box at 60, below the text that ends at 55.
  int H = button.cy + check.cy + std::max(int(textH), int(icon.cy)) + 35;
  m_cx = W;
  m_cy = H;

  m_ctlIcon.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_ctlText.SetWindowPos(nullptr, icon.cx + 20, 15, textW, textH, SWP_NOZORDER);

  int top = H - 5 - button.cy;
  int x = 0;
  // Centres the row with gaps of 10: in a width of 280, two buttons of 80 start at 55 and 145,
  // leaving 55 on the right.
  if (m_nButtons == 1) x = (W - button.cx) / 2;
  else if (m_nButtons == 2) x = (W - 2 * button.cx - 10) / 2;
  else x = (W - 3 * button.cx - 20) / 2;
  CButton* buttons[3] = {&m_btn1, &m_btn2, &m_btn3};
  for (int i = 0; i < m_nButtons; i++) {
    buttons[i]->SetWindowPos(nullptr, x, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    x += button.cx + 10;
  }
  if (m_pCheck) m_chkCheck.SetWindowPos(nullptr, (W - check.cx) / 2, top - 10 - check.cy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

  // Resize the window so that its client area is W x H, top-left unchanged.
  CRect win, client;
  GetWindowRect(&win);
  GetClientRect(&client);
  // Window minus client size is the frame and caption, which must be added because SetWindowPos
  // takes the outer size.
  int frameW = win.Width() - client.Width(), frameH = win.Height() - client.Height();
  SetWindowPos(nullptr, 0, 0, W + frameW, H + frameH, SWP_NOMOVE | SWP_NOZORDER);
}

// ---- functions ----------------------------------------------------------------

int MessageDlg(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nFlags, int* pCheck, const char* const* ppButtonNames) {
  // Declared before the dialog, so the resource module is switched until the dialog has been
  // destroyed.
  ResourceScope scope;
  CMessageDlg dlg(nullptr, lpszText, lpszCaption, nFlags, pCheck, ppButtonNames, nullptr);
  return int(dlg.DoModal());
}

// Takes an owner window but offers no check box.
int MessageDlg2(CWnd* pOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nFlags, const char* const* ppButtonNames) {
  ResourceScope scope;
  CMessageDlg dlg(pOwner, lpszText, lpszCaption, nFlags, nullptr, ppButtonNames, nullptr);
  return int(dlg.DoModal());
}

// The check box appears only if pCheck is given; its value sets the first state and receives the
// clicks. An empty check text keeps the template's.
int MessageDlg3(CWnd* pOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nFlags, int* pCheck, LPCTSTR lpszCheckText) {
  ResourceScope scope;
  CMessageDlg dlg(pOwner, lpszText, lpszCaption, nFlags, pCheck, nullptr, lpszCheckText);
  return int(dlg.DoModal());
}

int ComMessageBox(LPCTSTR lpszText, UINT nType) {
  return ::MessageBox(::GetForegroundWindow(), lpszText, AfxGetAppName(), nType);
}

int ComMessageBox(UINT nIDString, UINT nType) {
  CString text;
  // A missing string shows an empty box rather than none, so the caller still gets an answer.
  if (!text.LoadString(nIDString)) text.Empty();
  return ComMessageBox((LPCTSTR)text, nType);
}

int ComMessageBox(LPCTSTR lpszText, UINT nType, const char* const* ppButtonNames, CWnd* pOwner) {
  // Without an owner the foreground window is used, as in the plain overload.
  if (!pOwner) pOwner = CWnd::FromHandle(::GetForegroundWindow());
  return MessageDlg2(pOwner, lpszText, AfxGetAppName(), nType, ppButtonNames);
}

int GSysErrorMsgBox(DWORD dwError) {
  char buf[256] = "";
  // Inserts are ignored because no arguments are passed; a placeholder such as %1 stays in the
  // text.
  DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError,
                          MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buf, sizeof buf - 1, nullptr);
  CString text = n ? CString(buf) : CString("不明なエラー");
  return AfxMessageBox(text, MB_OK);
}

int GSysErrorMsgBox(CException* e) {
  char buf[256] = "";
  // A null exception shows an empty message. The exception is not deleted here and remains the
  // caller's to dispose of.
  if (e) e->GetErrorMessage(buf, sizeof buf - 1);
  return AfxMessageBox(buf, MB_OK);
}
