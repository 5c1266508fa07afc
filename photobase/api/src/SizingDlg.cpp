// The resizable dialog base and its size grip.
#include "SizingDlg.h"

// Keeps a size grip in the bottom right corner of a dialog. OnInitDialog creates the grip as an
// empty child window, and PlaceGrip then gives it its size and its place in the client area.
// OnSize calls PlaceGrip again, so the grip follows the corner.
BEGIN_MESSAGE_MAP(CSizingCtrl, CScrollBar)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSizingCtrl::CSizingCtrl() {}
CSizingCtrl::~CSizingCtrl() {}

void CSizingCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    ::SetCursor(::LoadCursor(NULL, IDC_SIZENWSE));
    CScrollBar::OnMouseMove(nFlags, point);
}

void CSizingCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    ::SetCursor(::LoadCursor(NULL, IDC_SIZENWSE));
    CScrollBar::OnLButtonDown(nFlags, point);
}

BEGIN_MESSAGE_MAP(CSizingDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CSizingDlg::CSizingDlg() {}
CSizingDlg::CSizingDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}
CSizingDlg::~CSizingDlg() {}

void CSizingDlg::DoDataExchange(CDataExchange*) {}

BOOL CSizingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_wndSizing.Create(WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, CRect(0, 0, 0, 0), this, kGripId);
    PlaceGrip();
    m_wndSizing.ShowWindow(SW_SHOW);
    return TRUE;
}

void CSizingDlg::PlaceGrip()
{
    // WM_SIZE can arrive before OnInitDialog has created the grip, so without this test MoveWindow
    // would run on a null window.
    if (!m_wndSizing.GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    m_wndSizing.MoveWindow(client.Width() - kGripSize, client.Height() - kGripSize, kGripSize, kGripSize, TRUE);
}

void CSizingDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    PlaceGrip();
}
