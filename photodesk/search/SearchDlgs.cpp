// The small dialogs of the search window, and the compare and preview
// windows of the photo commands.
#include "SearchDlgs.h"

#include <Draft.h>
#include <Picture.h>
#include <SmallDlgs.h>

#include <algorithm>
#include <climits>

#include "MainOption.h"

// ---- chooser ----------------------------------------------------------------------------------

CDlgHistory::CDlgHistory(CWnd* parent) : CDialog(IDD, parent) {}

// Works on a copy of the names. The incoming text serves as the preselection, and on cancel it is
// left unchanged.
int CDlgHistory::SelectString(CString& text, const CStringArray& names)
{
    m_names.RemoveAll();
    m_names.Append(names);
    m_strSelected = text;
    if (DoModal() != IDOK) return 0;
    text = m_strSelected;
    return 1;
}

BOOL CDlgHistory::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("項目名選択");
    CListBox* list = (CListBox*)GetDlgItem(IDC_LIST);
    if (!list) return TRUE;
    int select = -1;
    for (int i = 0; i < m_names.GetSize(); ++i) {
        // Index -1 appends without sorting, even in a sorted list box, so row i stays name i and
        // the remembered index is valid for SetCurSel. If no name matches, -1 leaves nothing
        // selected.
        list->InsertString(-1, m_names[i]);
        if (m_names[i] == m_strSelected) select = i;
    }
    list->SetCurSel(select);
    return TRUE;
}

void CDlgHistory::OnOK()
{
    CListBox* list = (CListBox*)GetDlgItem(IDC_LIST);
    // Emptied first, so that OK without a selection returns an empty name instead of the old one.
    m_strSelected.Empty();
    if (list && list->GetCurSel() >= 0) list->GetText(list->GetCurSel(), m_strSelected);
    CDialog::OnOK();
}

// ---- result count choice ------------------------------------------------------------------------

CDlgQueryResult::CDlgQueryResult(CWnd* parent) : CDialog(IDD, parent), m_nChoice(0) {}

void CDlgQueryResult::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MESSAGE, m_strMessage);
    // DDX_Radio stores the position within the radio group that starts at IDC_FIRST, which is how
    // m_nChoice gets 0 or 1.
    DDX_Radio(pDX, IDC_FIRST, m_nChoice);
}

// ---- compare ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPicCompare, CSizingDlg)
    ON_WM_SIZE()
    ON_WM_SIZING()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPicCompare::CDlgPicCompare(CWnd* parent, CPicture* left, CPicture* right) : CSizingDlg(IDD, parent)
{
    m_pPic[0] = left;
    m_pPic[1] = right;
    // Zero means no zoom has been shown yet, so the first nonzero zoom is written to its label.
    m_zoomShown[0] = m_zoomShown[1] = 0;
}

// Loads both images, then records the sizes, then restores the saved placement. The photos are
// used only here; the views work from m_dib afterwards.
BOOL CDlgPicCompare::OnInitDialog()
{
    CSizingDlg::OnInitDialog();
    if (AfxGetApp()) {
        HICON icon = (HICON)::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(339), IMAGE_ICON, 16, 16, 0);
        if (icon) SetIcon(icon, FALSE);
    }
    static const UINT views[2] = {IDC_LEFT, IDC_RIGHT};
    static const UINT names[2] = {IDC_LEFTNAME, IDC_RIGHTNAME};
    for (int i = 0; i < 2; ++i) {
        m_view[i].SubclassDlgItem(views[i], this);
        // A missing photo leaves its side empty, and UpdateZoomLabels keeps that label blank.
        if (!m_pPic[i]) continue;
        m_pPic[i]->Init(1);
        m_pPic[i]->LoadDib(m_dib[i], -1);
        m_pPic[i]->Exit();
        SetDlgItemText(names[i], m_pPic[i]->Name());
        m_view[i].SetDib(&m_dib[i], 0);
        m_view[i].SetMode(3);
        m_view[i].LoadCursorA(1);
    }
    // Taken before the saved placement is applied, so the size from the dialog template becomes
    // the minimum that OnSizing enforces. The client size must be known by then too, because
    // SetWindowPlacement can trigger OnSize, which measures against it.
    GetWindowRect(&m_rcMin);
    GetClientRect(&m_rcClient);
    WINDOWPLACEMENT& wp = MainOption.m_wpPicCmp;
    // A stored length that differs from the structure size means there is no usable placement, and
    // the dialog keeps its template position.
    if (wp.length == sizeof(WINDOWPLACEMENT)) {
        WINDOWPLACEMENT place = wp;
        // A window closed while minimized reopens at normal size. The change is made on a copy, so
        // the stored option stays as it was.
        if (place.showCmd == SW_SHOWMINIMIZED || place.showCmd == SW_MINIMIZE) place.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(&place);
    }
    // The zoom is polled once a second, so a label can lag behind the view by up to that long.
    SetTimer(TIMER_ZOOM, 1000, nullptr);
    return TRUE;
}

void CDlgPicCompare::UpdateZoomLabels()
{
    static const UINT labels[2] = {IDC_LEFTZOOM, IDC_RIGHTZOOM};
    for (int i = 0; i < 2; ++i) {
        if (m_dib[i].GetSizeImage() > 0 && m_view[i].GetSafeHwnd()) {
            double zoom = m_view[i].GetZoom();
            // Only a changed zoom is written, so the label is not redrawn on each tick. A zoom of
            // 0.5 is shown as 50.0 %.
            if (zoom != m_zoomShown[i]) {
                CString text;
                text.Format("倍率  %7.1f %%", zoom * 100.0);
                SetDlgItemText(labels[i], text);
                m_zoomShown[i] = zoom;
            }
        } else {
            SetDlgItemText(labels[i], "");
            m_zoomShown[i] = 0;
        }
    }
}

void CDlgPicCompare::OnTimer(UINT nIDEvent)
{
    if (nIDEvent == TIMER_ZOOM) UpdateZoomLabels();
    CSizingDlg::OnTimer(nIDEvent);
}

// Keeps the outer margins and the gap between the views and gives both sides the new width. With
// cx 810 and a gap of 10, the left view ends at 400 and the right one starts at 410.
void CDlgPicCompare::OnSize(UINT nType, int cx, int cy)
{
    CSizingDlg::OnSize(nType, cx, cy);
    if (!m_view[0].GetSafeHwnd() || !m_view[1].GetSafeHwnd() || m_rcClient.IsRectEmpty()) return;
    int dx = cx - m_rcClient.Width(), dy = cy - m_rcClient.Height();
    CRect l, r;
    m_view[0].GetWindowRect(&l);
    ScreenToClient(&l);
    m_view[1].GetWindowRect(&r);
    ScreenToClient(&r);
    int gap = r.left - l.right;
    // The margins come from the old client size, since the controls still stand where the previous
    // layout put them.
    int rightMargin = m_rcClient.Width() - r.right;
    int bottomL = m_rcClient.Height() - l.bottom, bottomR = m_rcClient.Height() - r.bottom;
    int mid = (cx - gap) / 2;
    CRect nl(l.left, l.top, mid, cy - bottomL);
    CRect nr(mid + gap, r.top, cx - rightMargin, cy - bottomR);
    m_view[0].MoveWindow(&nl);
    m_view[1].MoveWindow(&nr);
    // INT_MIN marks an edge that keeps its position. The name fields follow the edges of their
    // views, while the left zoom label only moves down with the bottom.
    auto place = [this](UINT id, int left, int right, int shiftY) {
        CWnd* w = GetDlgItem(id);
        if (!w) return;
        CRect rc;
        w->GetWindowRect(&rc);
        ScreenToClient(&rc);
        if (left != INT_MIN) rc.left = left;
        if (right != INT_MIN) rc.right = right;
        rc.OffsetRect(0, shiftY);
        w->MoveWindow(&rc);
    };
    place(IDC_LEFTNAME, nl.left, nl.right, 0);
    place(IDC_RIGHTNAME, nr.left, nr.right, 0);
    place(IDC_LEFTZOOM, INT_MIN, INT_MIN, dy);
    if (CWnd* w = GetDlgItem(IDC_RIGHTZOOM)) {
        CRect rc;
        w->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // The right zoom label keeps its width and lines up with the left edge of the right view.
        rc.OffsetRect(nr.left - rc.left, dy);
        w->MoveWindow(&rc);
    }
    if (CWnd* b = GetDlgItem(IDCANCEL)) {
        CRect rc;
        b->GetWindowRect(&rc);
        ScreenToClient(&rc);
        rc.OffsetRect(dx, dy);
        b->MoveWindow(&rc);
    }
    // Must come last: the next call computes its margins and offsets from this size, and an old
    // value would apply the same change twice.
    m_rcClient.SetRect(0, 0, cx, cy);
}

void CDlgPicCompare::OnSizing(UINT nSide, LPRECT lpRect)
{
    CSizingDlg::OnSizing(nSide, lpRect);
    // The limit is a window size, not a client size, matching the rectangle that WM_SIZING passes.
    if (!m_rcMin.IsRectEmpty()) MinimumSizing(nSide, lpRect, m_rcMin.Width(), m_rcMin.Height());
}

BOOL CDlgPicCompare::PreTranslateMessage(MSG* pMsg)
{
    // Windows sends the wheel to the window with the focus. Here it is handed to the first view
    // whose HitTest succeeds, so a view need not have the focus to react.
    if (pMsg->message == WM_MOUSEWHEEL) {
        for (int i = 0; i < 2; ++i)
            if (m_view[i].GetSafeHwnd() && m_view[i].HitTest()) {
                m_view[i].SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
                break;
            }
    }
    return CSizingDlg::PreTranslateMessage(pMsg);
}

void CDlgPicCompare::OnDestroy()
{
    KillTimer(TIMER_ZOOM);
    WINDOWPLACEMENT wp;
    memset(&wp, 0, sizeof wp);
    // GetWindowPlacement needs the length set beforehand, and OnInitDialog later recognises a
    // saved placement by the same value. If the call fails, the earlier placement is kept.
    wp.length = sizeof wp;
    if (GetWindowPlacement(&wp)) MainOption.m_wpPicCmp = wp;
    CSizingDlg::OnDestroy();
}

// ---- preview ----------------------------------------------------------------------------------

int CDlgPreview::s_nAlive = 0;

BEGIN_MESSAGE_MAP(CDlgPreview, CDialog)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgPreview::CDlgPreview(CPicture* pic, CDraft* drawing) : CDialog(), m_pPic(pic), m_pDraft(drawing)
{
    // Counted from construction; PostNcDestroy takes it back when the window ends.
    ++s_nAlive;
}

int CDlgPreview::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Adds a sizing border in code; OnSize then fits the view to the new size.
    ModifyStyle(0, WS_THICKFRAME);
    return CDialog::OnCreate(lpCreateStruct);
}

BOOL CDlgPreview::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString name;
    if (m_pPic) {
        m_pPic->Init(1);
        m_pPic->LoadDib(m_dib, -1);
        m_pPic->Exit();
        name = m_pPic->Name();
    } else if (m_pDraft) {
        m_pDraft->Init();
        m_pDraft->LoadDib(m_dib, -1);
        m_pDraft->Exit();
        name = m_pDraft->DraName();
    }
    // The image is loaded: the caller may free the records now.
    m_pPic = nullptr;
    m_pDraft = nullptr;
    SetWindowText(name);
    m_view.SubclassDlgItem(IDC_VIEW, this);
    m_view.SetDib(&m_dib, 0);
    m_view.SetMode(3);
    m_view.LoadCursorA(1);
    CRect rc;
    GetClientRect(&rc);
    // Sizes that arrived during creation found no view window, so the first layout is done by hand
    // here.
    OnSize(SIZE_RESTORED, rc.Width(), rc.Height());
    return TRUE;
}

void CDlgPreview::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Leaves a margin of 12 on each side: a client width of 424 gives a view 400 wide, and widths
    // under 24 give 0 instead of a negative size.
    if (m_view.GetSafeHwnd()) m_view.MoveWindow(12, 12, std::max(0, cx - 24), std::max(0, cy - 24));
}

// CDialog::OnCancel would only end a modal loop and hide this modeless window. DestroyWindow leads
// to PostNcDestroy, which frees the object; OnOK does the same.
void CDlgPreview::OnCancel()
{
    DestroyWindow();
}

void CDlgPreview::OnOK()
{
    DestroyWindow();
}

// The last call the object receives. It deletes itself, so it must come from new, and no member
// may be touched after this.
void CDlgPreview::PostNcDestroy()
{
    --s_nAlive;
    delete this;
}

namespace {

CDlgPreview* Open(CDlgPreview* dlg)
{
    // Create runs OnInitDialog before it returns, so the image has been loaded by the time the
    // caller gets control back.
    if (!dlg->Create(CDlgPreview::IDD, nullptr)) {
        delete dlg;  // no window: nothing calls PostNcDestroy
        --CDlgPreview::s_nAlive;
        return nullptr;
    }
    dlg->ShowWindow(SW_SHOW);
    // The pointer is valid only until the user closes the window, because the object then deletes
    // itself.
    return dlg;
}

}  // namespace

// A null photo opens nothing and returns null. The parent argument is not used.
CDlgPreview* ShowPicPreview(CWnd*, CPicture* pic)
{
    return pic ? Open(new CDlgPreview(pic, nullptr)) : nullptr;
}

CDlgPreview* ShowDraftPreview(CWnd*, CDraft* drawing)
{
    return drawing ? Open(new CDlgPreview(nullptr, drawing)) : nullptr;
}
