/*
 * Draws a band with an icon, a bold title and a description across the top of a dialog. Init comes
 * first: it makes the dialog taller by the band's height and creates the band as a child window.
 * MoveCtrls or MoveChildCtrlsWithoutPage then pushes the other children down by that height, and
 * should run once, since each call shifts them again. The setters store a value and call Redraw,
 * which does nothing until the window exists. OnPaint reads the stored values and places the text
 * through TitleRect and DescRect.
 */
#include "DialogHeader.h"

#include <afxdlgs.h>

#include <vector>

namespace {

const COLORREF kGradientStart = RGB(255, 255, 255);
const COLORREF kGradientEnd = RGB(211, 229, 255);
const COLORREF kThemedText = RGB(10, 36, 106);
const char* const kFontFace = "ＭＳ Ｐゴシック";

// The pointer must have been a CWnd* when it became void*, because the cast can neither check nor
// adjust it. A null pointer or a CWnd without a window gives NULL.
CWnd* WindowOf(void* p)
{
    CWnd* wnd = static_cast<CWnd*>(p);
    return wnd && wnd->GetSafeHwnd() ? wnd : NULL;
}

// One channel of gradient band i: the start value for bands 0 and 1, then
// moving towards the end value by 1/255 of the difference per band.
int Channel(int from, int to, int band)
{
    if (band <= 1) return from;
    // Multiplying before dividing matters in whole numbers: 44 / 255 alone would be 0. For red
    // from 255 to 211, band 253 gives 255 - 252 * 44 / 255 = 212.
    return from - (band - 1) * (from - to) / 255;
}

}  // namespace

void DrawGradient(CDC* pDC, int nWidth, int nHeight, COLORREF clrFrom, COLORREF clrTo, BOOL bHorizontal)
{
    if (!pDC) return;
    // Whole pixels per band: a width of 600 gives 2. Below 255 pixels the step is 0 and nothing is
    // drawn, so the caller must have filled the background already.
    int step = (bHorizontal ? nWidth : nHeight) / 255;
    if (step <= 0) return;
    // The bands must be painted in rising order. PatBlt takes a width, not a right edge, so each
    // band reaches past its own strip and the next one paints over the excess; the last one fills
    // what remains.
    for (int i = 0; i < 254; ++i) {
        COLORREF c = RGB(Channel(GetRValue(clrFrom), GetRValue(clrTo), i),
                         Channel(GetGValue(clrFrom), GetGValue(clrTo), i),
                         Channel(GetBValue(clrFrom), GetBValue(clrTo), i));
        CBrush brush;
        brush.CreateSolidBrush(c);
        CBrush* old = pDC->SelectObject(&brush);
        if (bHorizontal)
            pDC->PatBlt(i * step, 0, (i + 1) * step, nHeight, PATCOPY);
        else
            pDC->PatBlt(0, i * step, nWidth, (i + 1) * step, PATCOPY);
        // The brush has to leave the device context before it is destroyed at the end of this
        // pass.
        pDC->SelectObject(old);
    }
}

// Whether visual styles are on. The one answer for every caption band and
// settings dialog of the suite: the platform's controls are always drawn by
// the desktop's style, so they are.
BOOL CheckThemeActive()
{
    return TRUE;
}

BEGIN_MESSAGE_MAP(CDialogHeader, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDialogHeader::CDialogHeader()
    : m_hIcon(NULL), m_nTitleFontSize(15), m_nDescFontSize(13), m_nHeaderHeight(80),
      m_nIconWidth(GetSystemMetrics(SM_CXICON)), m_nIconHeight(GetSystemMetrics(SM_CYICON)),
      m_nEdgeWidth(GetSystemMetrics(SM_CXEDGE)), m_nBottomLine(1), m_nIconOffset(5), m_nTitleOffset(10),
      m_nDescOffset(10), m_nAlign(0), m_bBlankIcon(TRUE), m_clrBackground(GetSysColor(COLOR_WINDOW)),
      m_clrGradientStart(kGradientStart), m_clrGradientEnd(kGradientEnd), m_bThemed(FALSE)
{
    // GetSystemMetrics returns 0 when it fails; the layout then uses these sizes instead.
    if (m_nIconWidth <= 0) m_nIconWidth = 32;
    if (m_nIconHeight <= 0) m_nIconHeight = 32;
    if (m_nEdgeWidth <= 0) m_nEdgeWidth = 2;
}

CDialogHeader::~CDialogHeader()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CDialogHeader::Redraw()
{
    if (GetSafeHwnd()) InvalidateRect(NULL, TRUE);
}

void CDialogHeader::SetTitleText(const char* text)
{
    m_strTitle = text ? text : "";
    Redraw();
}

void CDialogHeader::SetDescText(const char* text)
{
    m_strDesc = text ? text : "";
    Redraw();
}

// The handle is only stored and drawn, never destroyed here, so the icon must stay valid as long
// as the band shows it.
void CDialogHeader::SetIconHandle(HICON icon)
{
    m_hIcon = icon;
    Redraw();
}

void CDialogHeader::SetHeaderData(HICON icon, const char* title, const char* desc)
{
    m_hIcon = icon;
    m_strTitle = title ? title : "";
    m_strDesc = desc ? desc : "";
    Redraw();
}

// The taller of the icon column and the two text lines. With the constructor's values and a
// 32-pixel icon that is 32 + 10 + 1 = 43 against 13 + 10 + 15 + 2 + 1 = 41, so 43.
int CDialogHeader::MinimumHeight() const
{
    int icon = m_nIconHeight + 2 * m_nIconOffset + m_nBottomLine;
    int text = m_nDescFontSize + 2 * m_nIconOffset + m_nTitleFontSize + 2 + m_nBottomLine;
    return icon > text ? icon : text;
}

void CDialogHeader::SetHeaderHeight(int height)
{
    int minimum = MinimumHeight();
    m_nHeaderHeight = height > minimum ? height : minimum;
    Redraw();
}

void CDialogHeader::SetIconOffset(int offset)
{
    m_nIconOffset = offset <= 1 ? 2 : offset;
    Redraw();
}

void CDialogHeader::SetTitleOffset(int offset)
{
    m_nTitleOffset = offset <= 1 ? 2 : offset;
    Redraw();
}

// Relative to the title's edge and, unlike the other two offsets, not held to a minimum of 2.
void CDialogHeader::SetDescOffset(int offset)
{
    m_nDescOffset = offset;
    Redraw();
}

// The values 0, 1 and 2 equal DT_LEFT, DT_CENTER and DT_RIGHT, and OnPaint passes them straight to
// DrawText. Anything else falls back to left.
void CDialogHeader::SetTextAlign(UINT align)
{
    m_nAlign = align <= 2 ? align : 0;
    Redraw();
}

void CDialogHeader::SetBlankIcon(BOOL blank)
{
    m_bBlankIcon = blank;
    Redraw();
}

void CDialogHeader::SetFontSizes(int title, int desc)
{
    m_nTitleFontSize = title < 10 ? 10 : title;
    m_nDescFontSize = desc < 10 ? 10 : desc;
    Redraw();
}

void CDialogHeader::SetBackgroundColor(COLORREF color)
{
    m_clrBackground = color;
    Redraw();
}

BOOL CDialogHeader::Init(void* pDlg)
{
    CWnd* dlg = WindowOf(pDlg);
    if (!dlg) return FALSE;
    // Applies the minimum height again, since font sizes or the icon offset may have changed after
    // the height was set. It must come before the dialog grows by that height.
    SetHeaderHeight(m_nHeaderHeight);
    CRect window;
    dlg->GetWindowRect(&window);
    dlg->SetWindowPos(NULL, 0, 0, window.Width(), window.Height() + m_nHeaderHeight,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    BOOL created = GetSafeHwnd() != NULL ||
                   CreateEx(0, AfxRegisterWndClass(0), NULL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, -1, -1,
                            window.Width(), m_nHeaderHeight, dlg->GetSafeHwnd(), NULL);
    m_bThemed = CheckThemeActive();
    return created;
}

void CDialogHeader::MoveHeader(void* pDlg)
{
    CWnd* dlg = WindowOf(pDlg);
    if (!dlg || !GetSafeHwnd()) return;
    CRect window;
    dlg->GetWindowRect(&window);
    SetWindowPos(NULL, 0, 0, window.Width(), m_nHeaderHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Converts the child's screen position to the parent's client coordinates and lowers it by the
// band's height: a top of 20 becomes 100 with a height of 80.
void CDialogHeader::MoveChildCtrl(CWnd* pChild)
{
    if (!pChild || !pChild->GetSafeHwnd()) return;
    CWnd* parent = pChild->GetParent();
    if (!parent) return;
    CRect r;
    pChild->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    pChild->SetWindowPos(NULL, r.left, r.top + m_nHeaderHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialogHeader::MoveCtrls(void* pDlg)
{
    CWnd* dlg = WindowOf(pDlg);
    if (!dlg) return;
    MoveHeader(dlg);
    // Handles are collected rather than CWnd pointers, because the objects GetWindow returns may
    // be temporary.
    std::vector<HWND> children;
    for (CWnd* child = dlg->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (child->GetSafeHwnd() != GetSafeHwnd()) children.push_back(child->GetSafeHwnd());
    for (HWND h : children) MoveChildCtrl(CWnd::FromHandle(h));
}

// Like MoveCtrls, but property pages stay where they are, and without a band window nothing moves
// at all.
void CDialogHeader::MoveChildCtrlsWithoutPage(void* pDlg)
{
    CWnd* dlg = WindowOf(pDlg);
    if (!dlg || !GetSafeHwnd()) return;
    MoveHeader(dlg);
    std::vector<HWND> children;
    for (CWnd* child = dlg->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (child->GetSafeHwnd() == GetSafeHwnd()) continue;
        // Only the permanent map gives the real C++ object; a temporary wrapper would be a plain
        // CWnd and never pass the page test.
        CWnd* own = CWnd::FromHandlePermanent(child->GetSafeHwnd());
        if (own && own->IsKindOf(RUNTIME_CLASS(CPropertyPage))) continue;
        children.push_back(child->GetSafeHwnd());
    }
    for (HWND h : children) MoveChildCtrl(CWnd::FromHandle(h));
}

CRect CDialogHeader::TitleRect(const CRect& client) const
{
    CRect r;
    r.left = client.left + m_nTitleOffset;
    // With m_bBlankIcon set, the icon's space is kept free even when there is no icon, so titles
    // line up between dialogs.
    if (m_hIcon || m_bBlankIcon) r.left += m_nIconOffset + m_nIconWidth;
    r.top = client.top + m_nIconOffset;
    r.right = client.right - m_nEdgeWidth - m_nIconOffset;
    // Centred text is centred over the whole band.
    if (m_nAlign == 1) r.right -= r.left - client.left;
    r.bottom = r.top + m_nTitleFontSize;
    return r;
}

CRect CDialogHeader::DescRect(const CRect& client) const
{
    CRect r = TitleRect(client);
    // The description is indented from the side the text is aligned to; centred text gets no
    // indent. With a left-aligned title starting at 47, it starts at 57.
    if (m_nAlign == 0) r.left += m_nDescOffset;
    if (m_nAlign == 2) r.right -= m_nDescOffset;
    r.top = r.bottom;
    r.bottom = client.bottom;
    return r;
}

BOOL CDialogHeader::OnEraseBkgnd(CDC*)
{
    // OnPaint covers the whole client area itself, so erasing first would only cause flicker.
    return TRUE;
}

void CDialogHeader::MakeCaptionBitmap()
{
    // Built once and then reused. A later change of the band's size does not rebuild it.
    if (m_bmpCaption.GetSafeHandle()) return;
    CRect client;
    GetClientRect(&client);
    CClientDC wdc(this);
    CDC mem;
    mem.CreateCompatibleDC(&wdc);
    // Made compatible with the window's context, because a new memory context holds a one-colour
    // bitmap and would give a monochrome result.
    m_bmpCaption.CreateCompatibleBitmap(&wdc, client.Width(), client.Height());
    CBitmap* old = mem.SelectObject(&m_bmpCaption);
    mem.FillSolidRect(0, 0, client.Width(), client.Height(), m_clrGradientEnd);
    DrawGradient(&mem, client.Width(), client.Height(), m_clrGradientStart, m_clrGradientEnd, TRUE);
    mem.SelectObject(old);
}

void CDialogHeader::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);

    // The fonts are made anew at each paint, which is how sizes from SetFontSizes take effect.
    if (m_fontTitle.GetSafeHandle()) m_fontTitle.DeleteObject();
    if (m_fontDesc.GetSafeHandle()) m_fontDesc.DeleteObject();
    m_fontTitle.CreateFont(-m_nTitleFontSize, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 6, kFontFace);
    m_fontDesc.CreateFont(-m_nDescFontSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 6, kFontFace);

    if (m_bThemed) {
        dc.SetTextColor(kThemedText);
        // Fills any area the cached bitmap does not cover, as when the band has grown since, in
        // the gradient's end colour.
        dc.FillSolidRect(&client, m_clrGradientEnd);
        MakeCaptionBitmap();
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap* old = mem.SelectObject(&m_bmpCaption);
        BITMAP bm = {};
        m_bmpCaption.GetBitmap(&bm);
        dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
        dc.SetBkMode(TRANSPARENT);
    } else {
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc.Draw3dRect(&client, GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DSHADOW));
        CRect fill = client;
        fill.bottom -= m_nBottomLine;
        dc.FillSolidRect(&fill, m_clrBackground);
        dc.SetBkMode(TRANSPARENT);
    }
    if (m_hIcon) dc.DrawIcon(m_nIconOffset, m_nIconOffset, m_hIcon);

    UINT format = m_nAlign | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS;
    CFont* old = dc.SelectObject(&m_fontTitle);
    CRect title = TitleRect(client);
    dc.DrawText(m_strTitle, &title, format);
    dc.SelectObject(&m_fontDesc);
    CRect desc = DescRect(client);
    dc.DrawText(m_strDesc, &desc, format);
    // Takes m_fontDesc out of the context, so that the next paint can delete it.
    dc.SelectObject(old);
}
