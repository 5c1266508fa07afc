// Dialog data exchange: DDX_ moves values between members and controls,
// DDV_ checks them; a failed check tells the user, focuses the control and
// keeps the dialog open.
#include "internal.h"

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>

using namespace afxq;

namespace {

// Standard texts of the validation messages.
const char kParseInt[] = "整数を入力してください。";
const char kParseReal[] = "数値を入力してください。";
const char kParseIntRange[] = "%1 から %2 までの整数を入力してください。";
const char kParseRealRange[] = "%1 から %2 までの数値を入力してください。";
const char kParseStringSize[] = "%1 文字以内で入力してください。";
const char kParseUIntRange[] = "%1 から %2 までの正の整数を入力してください。";

// Each placeholder is replaced wherever it occurs, so a pattern without %2 ignores b. With 1 and
// 10, "%1 から %2 まで" becomes "1 から 10 まで".
CString Format2(const char* pattern, const CString& a, const CString& b) {
  CString s(pattern);
  s.Replace("%1", a);
  s.Replace("%2", b);
  return s;
}

CString GetText(HWND h) {
  CString s;
  // The length leaves out the terminator, so the buffer and the copy limit are both n + 1.
  // ReleaseBuffer then sets the string's length from the terminator that was copied.
  int n = ::GetWindowTextLength(h);
  ::GetWindowText(h, s.GetBuffer(n + 1), n + 1);
  s.ReleaseBuffer();
  return s;
}

// Accepts a text only if it is one whole decimal number, with blanks around it ignored. "12a"
// stops at the a and fails, as do an empty text and a number beyond 64 bits. On failure out keeps
// its old value.
bool ParseLong(const CString& text, long long& out, bool isUnsigned) {
  CString t = text;
  t.Trim();
  if (t.IsEmpty()) return false;
  const char* p = t;
  // strtoll takes a minus sign by itself, so it is refused here for unsigned fields, which turns
  // away "-0" as well.
  if (isUnsigned && *p == '-') return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success. Without this reset an earlier
  // error would make a good number fail.
  errno = 0;
  long long v = strtoll(p, &end, 10);
  if (errno || end == p || *end) return false;
  out = v;
  return true;
}

// As with integers, the whole trimmed text must be used up: "1.5x" is refused, while "1e3" gives
// 1000 because strtod reads exponents.
bool ParseDouble(const CString& text, double& out) {
  CString t = text;
  t.Trim();
  if (t.IsEmpty()) return false;
  const char* p = t;
  char* end = nullptr;
  double v = strtod(p, &end);
  if (end == p || *end) return false;
  out = v;
  return true;
}

// Shared body of the integer overloads of DDX_Text. lo and hi are the limits each overload passes
// for its type, and the value travels as long long so that they can be checked before it is
// narrowed.
template <class T>
void TextInteger(CDataExchange* pDX, int nIDC, T& value, bool isUnsigned, long long lo, long long hi) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  // With no such control in the dialog the member stays as it is and no error is raised.
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    // For a BYTE the limits are 0 and 255, so "300" parses but is refused here, with the same
    // message as text that is no number.
    if (!ParseLong(GetText(h), v, isUnsigned) || v < lo || v > hi) {
      AfxMessageBox(kParseInt, MB_ICONEXCLAMATION);
      // Fail leaves by an exception, so the assignment below runs only for an accepted number.
      pDX->Fail();
    }
    value = (T)v;
  } else {
    // A 64-bit number needs at most 20 characters including its sign, so 32 bytes leave room for
    // the terminator.
    char buf[32];
    if (isUnsigned) snprintf(buf, sizeof buf, "%llu", (unsigned long long)value);
    else snprintf(buf, sizeof buf, "%lld", (long long)value);
    ::SetWindowText(h, buf);
  }
}

// Shared body of the float and double overloads; digits is the number of significant digits shown.
// It keeps binary noise out of the control: 0.1f widened to double is 0.100000001..., and with 6
// digits it appears as "0.1".
template <class T>
void TextFloat(CDataExchange* pDX, int nIDC, T& value, int digits) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseDouble(GetText(h), v)) {
      AfxMessageBox(kParseReal, MB_ICONEXCLAMATION);
      pDX->Fail();
    }
    value = (T)v;
  } else {
    char buf[64];
    snprintf(buf, sizeof buf, "%.*g", digits, (double)value);
    ::SetWindowText(h, buf);
  }
}

// Takes the widest signed type, so a BYTE limit is printed as a number and not as a character.
CString Num(long long v) {
  CString s;
  s.Format("%lld", v);
  return s;
}
CString NumU(unsigned long long v) {
  CString s;
  s.Format("%llu", v);
  return s;
}
// Prints a limit with the same format as TextFloat, so the message shows it the way the control
// would.
CString NumF(double v, int digits) {
  CString s;
  s.Format("%.*g", digits, v);
  return s;
}

// Does not return to its caller: the message is shown first, then Fail moves the focus and throws.
void RangeFail(CDataExchange* pDX, const char* pattern, const CString& lo, const CString& hi) {
  AfxMessageBox(Format2(pattern, lo, hi), MB_ICONEXCLAMATION);
  pDX->Fail();
}

// The button's type sits in the low four bits of the style, so flags such as WS_GROUP or
// WS_TABSTOP must be masked off before comparing.
bool IsRadio(HWND h) {
  CWnd::Impl* w = ImplOf(h);
  if (!w || w->className != "Button") return false;
  DWORD t = w->style & 0x0F;
  return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

}  // namespace

// Until a Prepare call has named a control, Fail has nothing to focus and only throws.
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(nullptr), m_bEditLastControl(FALSE) {}

// Remembers the control for the checks that follow. A DDV_ call has no control ID of its own, so
// it must come right after the DDX_ call for its value, or Fail would focus another control. A
// missing control is recorded too, as null.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = ::GetDlgItem(m_pDlgWnd ? m_pDlgWnd->GetSafeHwnd() : nullptr, nIDC);
  m_hWndLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  // Set after PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return h;
}

// Ends the exchange by an exception, so the DDX_ and DDV_ calls after the failed one do not run.
// Members read before it keep their new values.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl && ImplOf(m_hWndLastControl)) {
    // The control at fault gets the focus, an edit control with its text selected.
    ::SetFocus(m_hWndLastControl);
    // The range 0 to -1 selects the whole text, so typing replaces the wrong entry.
    if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { TextInteger(pDX, nIDC, value, true, 0, 255); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value) { TextInteger(pDX, nIDC, value, false, -32768, 32767); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextInteger(pDX, nIDC, value, false, INT32_MIN, INT32_MAX); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextInteger(pDX, nIDC, value, true, 0, UINT32_MAX); }
// Held to the 32-bit range even where long has 64 bits, as on Windows.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  TextInteger(pDX, nIDC, value, false, INT32_MIN, INT32_MAX);
}
// DWORD is UINT on this system: one function serves both.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value) { TextFloat(pDX, nIDC, value, FLT_DIG); }
// DBL_DIG is 15, so a decimal text of up to 15 significant digits keeps its digits on the way to a
// double and back.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value) { TextFloat(pDX, nIDC, value, DBL_DIG); }

// The text is passed as it stands, with no trimming, unlike the numeric overloads.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) value = GetText(h);
  else ::SetWindowText(h, value);
}

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) value = (int)::SendMessage(h, BM_GETCHECK, 0, 0);
  else ::SendMessage(h, BM_SETCHECK, (WPARAM)value, 0);
}

// The value is the position of the checked button among the group's radio buttons, or -1 for none.
// nIDC must name the first button of the group, since counting starts there.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  // Stays -1 if the loop below finds no checked button.
  if (pDX->m_bSaveAndValidate) value = -1;
  // The group: the radio buttons from nIDC up to the next WS_GROUP item.
  std::vector<HWND> kids = ChildrenOf(pDX->m_pDlgWnd->GetSafeHwnd());
  // If the control is not among the dialog's direct children, at ends at the list's size and the
  // loop below does nothing.
  size_t at = 0;
  while (at < kids.size() && kids[at] != h) ++at;
  int index = 0;
  for (size_t i = at; i < kids.size(); ++i) {
    CWnd::Impl* w = ImplOf(kids[i]);
    // The first button normally carries WS_GROUP itself, so only a later item with it ends the
    // group.
    if (i > at && (w->style & WS_GROUP)) break;
    // Other items inside the group take no number: with radio, label, radio, the second radio
    // button has index 1.
    if (!IsRadio(kids[i])) continue;
    if (pDX->m_bSaveAndValidate) {
      // The test for value < 0 lets the first checked button win.
      if (::SendMessage(kids[i], BM_GETCHECK, 0, 0) && value < 0) value = index;
    } else {
      ::SendMessage(kids[i], BM_SETCHECK, index == value, 0);
    }
    ++index;
  }
}

void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    int i = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
    // A list without a selection gives a negative index, which is saved as an empty string.
    if (i < 0) {
      value.Empty();
      return;
    }
    int n = (int)::SendMessage(h, LB_GETTEXTLEN, i, 0);
    ::SendMessage(h, LB_GETTEXT, i, (LPARAM)value.GetBuffer(n + 1));
    // The list wrote straight into the buffer, so the string's length has to be taken again from
    // the terminator.
    value.ReleaseBuffer();
  } else {
    ::SendMessage(h, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
  }
}

void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    DDX_LBString(pDX, nIDC, value);
  } else {
    // With no match the index is LB_ERR, which is -1, and LB_SETCURSEL with -1 clears the
    // selection.
    int i = (int)::SendMessage(h, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
    ::SendMessage(h, LB_SETCURSEL, (WPARAM)i, 0);
  }
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    // Reads the window text and not the list entry, so a text typed into the edit part is saved as
    // well.
    value = GetText(h);
  } else if (::SendMessage(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value) == CB_ERR) {
    // Not in the list: a drop-down's edit shows the text.
    ::SetWindowText(h, value);
  }
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    value = GetText(h);
  } else {
    int i = (int)::SendMessage(h, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
    if (i != CB_ERR) ::SendMessage(h, CB_SETCURSEL, (WPARAM)i, 0);
    else ::SetWindowText(h, value);
  }
}

// An index of -1 means no selection in both directions.
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
  else ::SendMessage(h, LB_SETCURSEL, (WPARAM)index, 0);
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(h, CB_GETCURSEL, 0, 0);
  else ::SendMessage(h, CB_SETCURSEL, (WPARAM)index, 0);
}

// Only the position is exchanged; the scroll bar's range must be set before the position is
// loaded.
void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) value = ::GetScrollPos(h, SB_CTL);
  else ::SetScrollPos(h, SB_CTL, value, TRUE);
}

// Attaches the C++ object once, in whichever direction the first exchange runs. Later exchanges
// return at once and leave the remembered control unchanged.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.GetSafeHwnd()) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (h) rControl.SubclassWindow(h);
}

void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars) {
  // Saving checks the length; loading sets the limit in the edit control instead, so the user
  // can't type past it. That works only after a DDX_Text call, since the other exchanges clear the
  // edit flag.
  if (pDX->m_bSaveAndValidate) {
    if (value.GetLength() > nChars) {
      CString n = Num(nChars);
      // The pattern has only %1, so the second argument merely fills its place.
      AfxMessageBox(Format2(kParseStringSize, n, n), MB_ICONEXCLAMATION);
      pDX->Fail();
    }
  } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
    ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
  }
}

// As in the other range checks, both limits are allowed values and nothing is checked while
// loading, so a member may start outside its range.
void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) RangeFail(pDX, kParseIntRange, Num(minVal), Num(maxVal));
}
void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) RangeFail(pDX, kParseIntRange, Num(minVal), Num(maxVal));
}
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) RangeFail(pDX, kParseIntRange, Num(minVal), Num(maxVal));
}
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) RangeFail(pDX, kParseIntRange, Num(minVal), Num(maxVal));
}
// Limits go through NumU with the message for positive integers, so 4294967295 is printed as such.
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) RangeFail(pDX, kParseUIntRange, NumU(minVal), NumU(maxVal));
}
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
    RangeFail(pDX, kParseRealRange, NumF(minVal, FLT_DIG), NumF(maxVal, FLT_DIG));
}
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
    RangeFail(pDX, kParseRealRange, NumF(minVal, DBL_DIG), NumF(maxVal, DBL_DIG));
}
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  DDV_MinMaxUInt(pDX, value, minVal, maxVal);
}
