// The search window and its result.
#include "PshQuery.h"

#include <Construction.h>
#include <QueryCab.h>
#include <SmallDlgs.h>

#include "DlgPlacement.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

namespace {

const char kPlacement[] = "PSH_QUERY_PLACEMENT";

}  // namespace

BEGIN_MESSAGE_MAP(CPshQuery, CPropertySheet)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SIZING()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPshQuery::CPshQuery(CQvDBMainDoc* doc)
    : CPropertySheet("検索", nullptr, 0), m_pResult(nullptr), m_pDoc(doc), m_bDescending(0), m_nDispMax(0)
{
    CExGridCtrl::RegisterWindowClass();
    CThumbnail::RegisterWindowClass();
    AddPage(&m_pageQuery);
    AddPage(&m_pageThumb);
    AddPage(&m_pageList);
    m_pageQuery.m_pSheet = this;
    m_pageThumb.m_pSheet = this;
    m_pageList.m_pSheet = this;
}

CPshQuery::~CPshQuery()
{
    if (GetSafeHwnd()) DestroyWindow();
    SetResult(nullptr);
}

CConstruction* CPshQuery::GetConstruction() const
{
    return m_pDoc ? m_pDoc->GetConstruction() : nullptr;
}

void CPshQuery::SetResult(CQueryCab* result)
{
    if (m_pResult && m_pResult != result) {
        m_pResult->ClearLock();
        if (CConstruction* con = GetConstruction())
            con->DeleteQueryCab(m_pResult);
        else
            delete m_pResult;
    }
    m_pResult = result;
}

void CPshQuery::Reset()
{
    SetResult(nullptr);
    if (GetSafeHwnd()) SetActivePage(0);
}

int CPshQuery::GetResultCount()
{
    if (!m_pResult) return 0;
    int n = m_pResult->CountPic();
    if (m_nDispMax > 0 && m_nDispMax < n) n = m_nDispMax;
    return n;
}

int CPshQuery::GetResultPics(CDWordArray& pics)
{
    pics.RemoveAll();
    int n = GetResultCount();
    pics.SetSize(n);
    for (int i = 0; i < n; ++i) pics[i] = (DWORD)m_pResult->ItemIDPic(i);
    return n;
}

void CPshQuery::SetSort(const char* field, int direction)
{
    if (!field || strcmp(field, "Exif撮影日付") == 0 || strcmp(field, "ファイル更新日付") == 0) {
        m_strSortColumn.Empty();
        m_bDescending = 0;
        return;
    }
    if (direction < 0)
        m_bDescending = (m_strSortColumn == field && m_bDescending == 0) ? 1 : 0;
    else
        m_bDescending = direction > 0 ? 1 : 0;
    m_strSortColumn = field;
    if (m_pageList.GetSafeHwnd()) m_pageList.Refill();
}

BOOL CPshQuery::Open(CWnd* parent)
{
    if (!GetSafeHwnd()) {
        m_psh.dwFlags |= PSH_NOAPPLYNOW;
        if (!Create(parent, WS_OVERLAPPEDWINDOW)) return FALSE;
        // The stored placement wins over the centred start.
        LoadPlacement();
    }
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    return TRUE;
}

void CPshQuery::SetHeader(const char* title, const char* desc)
{
    m_header.SetTitleText(title);
    m_header.SetDescText(desc);
}

int CPshQuery::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPropertySheet::OnCreate(lpCreateStruct) == -1) return -1;
    HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(162) : nullptr;
    if (icon) SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
    return 0;
}

BOOL CPshQuery::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(162) : nullptr;
    m_header.SetIconHandle(icon);
    m_header.Init(this);
    // The sheet has no buttons of its own: the pages act at once.
    for (UINT id : {(UINT)IDOK, (UINT)IDCANCEL, (UINT)ID_APPLY_NOW, (UINT)IDHELP})
        if (CWnd* b = GetDlgItem(id)) b->ShowWindow(SW_HIDE);
    CRect rc;
    GetClientRect(&rc);
    OnSize(SIZE_RESTORED, rc.Width(), rc.Height());
    return result;
}

BOOL CPshQuery::PreTranslateMessage(MSG* pMsg)
{
    // Enter and Escape reach the pages' controls instead of closing the sheet.
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam != VK_TAB)
        return CWnd::PreTranslateMessage(pMsg);
    return CPropertySheet::PreTranslateMessage(pMsg);
}

void CPshQuery::OnSize(UINT nType, int cx, int cy)
{
    CPropertySheet::OnSize(nType, cx, cy);
    static bool inside = false;
    if (inside || (nType != SIZE_RESTORED && nType != SIZE_MAXIMIZED)) return;
    CTabCtrl* tab = GetTabControl();
    if (!tab || !tab->GetSafeHwnd() || !m_header.GetSafeHwnd()) return;
    inside = true;
    m_header.MoveHeader(this);
    CRect rc;
    GetClientRect(&rc);
    rc.DeflateRect(4, 4);
    rc.top += m_header.GetHeaderHeight();
    tab->MoveWindow(&rc);
    CRect page = rc;
    tab->AdjustRect(FALSE, &page);
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* p = GetPage(i);
        if (p && p->GetSafeHwnd()) p->MoveWindow(&page);
    }
    inside = false;
}

void CPshQuery::OnSizing(UINT nSide, LPRECT lpRect)
{
    CPropertySheet::OnSizing(nSide, lpRect);
    int tx = g_nTwipsPerPixelX > 0 ? g_nTwipsPerPixelX : 15;
    int ty = g_nTwipsPerPixelY > 0 ? g_nTwipsPerPixelY : 15;
    MinimumSizing(nSide, lpRect, 7680 / tx, 4500 / ty);
}

void CPshQuery::OnDestroy()
{
    if (CWnd* main = AfxGetMainWnd()) main->SetForegroundWindow();
    SavePlacement();
    CPropertySheet::OnDestroy();
}

void CPshQuery::SavePlacement() { StoreDlgPlacement(this, kPlacement); }

void CPshQuery::LoadPlacement() { RestoreDlgPlacement(this, kPlacement); }
