/*
 * Draws a white band with a title, a description and an optional icon across the top of a dialog.
 * The icon and height are set first, because Init enlarges the dialog by the band's height and
 * creates the band as its child in one go. MoveCtrls then shifts the dialog's other children down
 * by that height. OnPaint draws from the stored texts and icon, so the setters only have to
 * invalidate a band that exists.
 */
#include "DialogHeader.h"

#include <vector>

namespace {
const int kMargin = 8;        // space around the icon and the texts
const int kIconSize = 32;
const int kTitleLine = 18;    // height of the title line
const int kDescLine = 14;     // height of one description line
const int kDefaultHeight = 80;
}  // namespace

BEGIN_MESSAGE_MAP(CDialogHeader, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDialogHeader::CDialogHeader() : m_hIcon(NULL), m_nHeight(kDefaultHeight) {}

CDialogHeader::~CDialogHeader()
{
    if (GetSafeHwnd()) DestroyWindow();
}

// With the constants above both come to 48: 8 + 18 + 14 + 8 for the texts, 8 + 32 + 8 for the
// icon.
int CDialogHeader::MinimumHeight() const
{
    // The icon, or the title and one line of description, whichever is taller.
    int text = kMargin + kTitleLine + kDescLine + kMargin;
    int icon = m_hIcon ? kMargin + kIconSize + kMargin : 0;
    return text > icon ? text : icon;
}

void CDialogHeader::Refresh()
{
    if (GetSafeHwnd()) Invalidate();
}

void CDialogHeader::SetTitleText(const char* text)
{
    m_strTitle = text ? text : "";
    Refresh();
}

void CDialogHeader::SetDescText(const char* text)
{
    m_strDesc = text ? text : "";
    Refresh();
}

// The handle is only stored and nothing here destroys it, so it must stay valid while the band can
// paint. The height is raised when needed but not lowered.
void CDialogHeader::SetIconHandle(HICON icon)
{
    m_hIcon = icon;
    if (m_nHeight < MinimumHeight()) m_nHeight = MinimumHeight();
    Refresh();
}

void CDialogHeader::SetHeaderHeight(int height)
{
    m_nHeight = height < MinimumHeight() ? MinimumHeight() : height;
    Refresh();
}

BOOL CDialogHeader::Init(CWnd* pDlg)
{
    // A second call on a live band is refused, since it would enlarge the dialog again.
    if (!pDlg || !pDlg->GetSafeHwnd() || GetSafeHwnd()) return FALSE;
    CRect window;
    pDlg->GetWindowRect(&window);
    pDlg->SetWindowPos(NULL, 0, 0, window.Width(), window.Height() + m_nHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    pDlg->GetClientRect(&client);
    CRect band(0, 0, client.Width(), m_nHeight);
    if (!Create(NULL, "", WS_CHILD | WS_VISIBLE, band, pDlg, 0xFFFF)) return FALSE;
    m_fontTitle.CreateFont(-14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                           "ＭＳ Ｐゴシック");
    m_fontDesc.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                          "ＭＳ Ｐゴシック");
    return TRUE;
}

// Each call shifts the controls by the full height again, so it belongs once after Init: with the
// default 80, a control at 10 goes to 90.
void CDialogHeader::MoveCtrls(CWnd* pDlg)
{
    if (!pDlg || !pDlg->GetSafeHwnd()) return;
    // Collect first: moving does not change the order, but keep the walk
    // independent of it.
    std::vector<CWnd*> children;
    for (CWnd* child = pDlg->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (child->GetSafeHwnd() != GetSafeHwnd()) children.push_back(child);
    for (CWnd* child : children) {
        CRect r;
        child->GetWindowRect(&r);
        // SetWindowPos takes a child's position in its parent's client coordinates, but
        // GetWindowRect gives screen ones.
        pDlg->ScreenToClient(&r);
        child->SetWindowPos(NULL, r.left, r.top + m_nHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

BOOL CDialogHeader::OnEraseBkgnd(CDC*)
{
    return TRUE;   // the band paints all of itself
}

void CDialogHeader::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    // A dividing line under the band.
    dc.FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, RGB(160, 160, 160));
    int textLeft = kMargin * 2;
    if (m_hIcon) {
        int x = client.right - kMargin - kIconSize;
        dc.DrawIcon(x, kMargin, m_hIcon);
    }
    // In a client area 400 wide the icon starts at 360 and the text ends at 352; without an icon
    // it ends at 392.
    int textRight = client.right - kMargin - (m_hIcon ? kIconSize + kMargin : 0);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CFont* old = dc.SelectObject(m_fontTitle.GetSafeHandle() ? &m_fontTitle : NULL);
    CRect title(textLeft, kMargin, textRight, kMargin + kTitleLine);
    dc.DrawText(m_strTitle, &title, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (m_fontDesc.GetSafeHandle()) dc.SelectObject(&m_fontDesc);
    CRect desc(textLeft + kMargin, title.bottom + 2, textRight, client.bottom - 2);
    dc.DrawText(m_strDesc, &desc, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    if (old) dc.SelectObject(old);
}
