// Date picker, media name dialog, bitmap button, radio-button groups,
// minimum window size and modifier keys.
#include "SmallDlgs.h"
#include "common_res.h"

#include <cstdio>
#include <cstring>

// ---- date picker -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDateCtrlDialog, CDialog)
  ON_NOTIFY(MCN_SELECT, IDC_DATE_CALENDAR, OnSelect)
  ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CDateCtrlDialog::CDateCtrlDialog(CWnd* pParent) : CDialog(IDD, pParent), m_x(-1), m_y(-1), m_bPicked(0) {}

CDateCtrlDialog::~CDateCtrlDialog() {}

void CDateCtrlDialog::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CDateCtrlDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect frame(0, 0, 0, 0);
  if (CWnd* pFrame = GetDlgItem(IDC_DATE_FRAME)) {
    pFrame->GetWindowRect(&frame);
    ScreenToClient(&frame);
    pFrame->DestroyWindow();
  }
  m_calendar.Create(WS_CHILD | WS_VISIBLE, frame, this, IDC_DATE_CALENDAR);
  CRect rc;
  m_calendar.GetMinReqRect(&rc);
  m_calendar.SetWindowPos(nullptr, frame.left, frame.top, rc.Width(), rc.Height(), SWP_NOZORDER);

  // The window is the calendar plus the dialog's own frame.
  CRect win, client;
  GetWindowRect(&win);
  GetClientRect(&client);
  int cx = frame.left + rc.Width() + (win.Width() - client.Width());
  int cy = frame.top + rc.Height() + (win.Height() - client.Height());
  if (m_x >= 0 && m_y >= 0)
    SetWindowPos(nullptr, m_x, m_y, cx, cy, SWP_NOZORDER);
  else
    SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);

  if (m_strDate.GetLength() == 10) {
    SYSTEMTIME st;
    memset(&st, 0, sizeof st);
    st.wYear = WORD(atoi(m_strDate.Mid(0, 4)));
    st.wMonth = WORD(atoi(m_strDate.Mid(5, 2)));
    st.wDay = WORD(atoi(m_strDate.Mid(8, 2)));
    m_calendar.SetCurSel(&st);
  }
  return TRUE;
}

void CDateCtrlDialog::OnSelect(NMHDR*, LRESULT* pResult) {
  SYSTEMTIME st;
  memset(&st, 0, sizeof st);
  m_calendar.GetCurSel(&st);
  m_strDate.Format("%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
  m_bPicked = 1;
  if (pResult) *pResult = 0;
  EndDialog(IDOK);
}

void CDateCtrlDialog::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_INACTIVE && !m_bPicked) EndDialog(IDCANCEL);
}

// ---- media name ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMediaDlg, CDialog)
END_MESSAGE_MAP()

CMediaDlg::CMediaDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CMediaDlg::~CMediaDlg() {}

void CMediaDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MEDIA_NAME, m_edit);
  DDX_Control(pDX, IDC_MEDIA_ICON, m_icon);
}

BOOL CMediaDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_edit.LimitText(64);
  m_icon.SetIcon(::LoadIcon(nullptr, IDI_EXCLAMATION));
  return TRUE;
}

void CMediaDlg::OnOK() {
  m_edit.GetWindowText(m_strMediaName);
  CDialog::OnOK();
}

// ---- bitmap button ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBmpButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CBmpButton::CBmpButton()
    : m_clrBack(0x8000000F), m_clrText(0x80000012), m_pImageList(nullptr), m_cxBitmap(0), m_cyBitmap(0), m_bPressed(0) {}

CBmpButton::~CBmpButton() { delete m_pImageList; }

COLORREF CBmpButton::ResolveColor(COLORREF clr) {
  if (clr & 0x80000000) return ::GetSysColor(int(clr & 0x7FFFFFFF));
  return clr;
}

COLORREF CBmpButton::SetBackColor(COLORREF clr) {
  COLORREF old = m_clrBack;
  m_clrBack = clr;
  if (GetSafeHwnd()) Invalidate();
  return old;
}

COLORREF CBmpButton::SetTextColor(COLORREF clr) {
  COLORREF old = m_clrText;
  m_clrText = clr;
  if (GetSafeHwnd()) Invalidate();
  return old;
}

BOOL CBmpButton::LoadBitmapA(WORD nIDBitmap) {
  CBitmap bmp;
  if (!bmp.LoadBitmap(nIDBitmap)) return FALSE;
  BITMAP bm;
  memset(&bm, 0, sizeof bm);
  bmp.GetBitmap(&bm);
  delete m_pImageList;
  m_pImageList = new CImageList;
  m_pImageList->Create(bm.bmWidth, bm.bmHeight, ILC_COLOR32 | ILC_MASK, 1, 0);
  m_pImageList->Add(&bmp, RGB(0xC0, 0xC0, 0xC0));
  m_cxBitmap = bm.bmWidth;
  m_cyBitmap = bm.bmHeight;
  return TRUE;
}

void CBmpButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  CRect rc(lpDIS->rcItem);
  pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  bool pressed = (lpDIS->itemState & ODS_SELECTED) != 0;
  if (pressed) {
    pDC->Draw3dRect(&rc, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    m_bPressed = 1;
  } else if (!m_bPressed && GetCapture() == this) {
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(pt)) pDC->Draw3dRect(&rc, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  }
  if (m_pImageList) {
    int x = rc.left + (rc.Width() - m_cxBitmap) / 2, y = rc.top + (rc.Height() - m_cyBitmap) / 2;
    if (pressed) {
      x++;
      y++;
    }
    m_pImageList->Draw(pDC, 0, CPoint(x, y), ILD_TRANSPARENT);
  } else {
    CRect inner = rc;
    inner.DeflateRect(2, 2);
    pDC->FillSolidRect(&inner, ResolveColor(m_clrBack));
    CString text;
    GetWindowText(text);
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF oldColor = pDC->SetTextColor(ResolveColor(m_clrText));
    pDC->DrawText(text, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetTextColor(oldColor);
    pDC->SetBkMode(oldMode);
  }
}

void CBmpButton::OnMouseMove(UINT nFlags, CPoint point) {
  CButton::OnMouseMove(nFlags, point);
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) {
    if (GetCapture() != this) SetCapture();
  } else {
    ReleaseCapture();
  }
  m_bPressed = 0;
  Invalidate();
}

void CBmpButton::OnLButtonUp(UINT nFlags, CPoint point) {
  CButton::OnLButtonUp(nFlags, point);
  Invalidate();
}

// ---- window functions ---------------------------------------------------------------------

int GetDlgOption(CWnd* pDlg, const UINT* ids) {
  for (int i = 0; ids[i]; i++) {
    CButton* button = dynamic_cast<CButton*>(pDlg->GetDlgItem(int(ids[i])));
    if (button && button->GetCheck() == BST_CHECKED) return i;
  }
  return -1;
}

void SetDlgOption(CWnd* pDlg, const UINT* ids, int index) {
  for (int i = 0; i < index; i++)
    if (!ids[i]) return;
  if (!ids[index]) return;
  CButton* button = dynamic_cast<CButton*>(pDlg->GetDlgItem(int(ids[index])));
  if (button) button->SetCheck(BST_CHECKED);
}

RECT* MinimumSizing(UINT nSide, RECT* pRect, int minWidth, int minHeight) {
  if (pRect->bottom - pRect->top < minHeight) {
    if (nSide == WMSZ_TOP || nSide == WMSZ_TOPLEFT || nSide == WMSZ_TOPRIGHT)
      pRect->top = pRect->bottom - minHeight;
    else if (nSide == WMSZ_BOTTOM || nSide == WMSZ_BOTTOMLEFT || nSide == WMSZ_BOTTOMRIGHT)
      pRect->bottom = pRect->top + minHeight;
  }
  if (pRect->right - pRect->left < minWidth) {
    if (nSide == WMSZ_LEFT || nSide == WMSZ_TOPLEFT || nSide == WMSZ_BOTTOMLEFT)
      pRect->left = pRect->right - minWidth;
    else if (nSide == WMSZ_RIGHT || nSide == WMSZ_TOPRIGHT || nSide == WMSZ_BOTTOMRIGHT)
      pRect->right = pRect->left + minWidth;
  }
  return pRect;
}

WORD KeyState::Get() {
  WORD keys = 0;
  if (::GetKeyState(VK_SHIFT) < 0) keys |= 4;
  if (::GetKeyState(VK_CONTROL) < 0) keys |= 8;
  if (::GetKeyState(VK_MENU) < 0) keys |= 0x20;
  return keys;
}
