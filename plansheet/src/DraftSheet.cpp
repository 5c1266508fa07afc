// The drawing sheet: its pages, the picking of drawings, its size and place
// kept in the registry, and the two selection entries.
#include "PlanInternal.h"

#include "Construction.h"
#include "Draft.h"
#include "Picture.h"
#include "XRegKey.h"
#include "resource.h"

namespace {

// The titles double as keys: DoModalDra compares a page's m_strTitle with this text to tell the
// photo page from the construction page, so the two must stay different.
const char kPhotoPageTitle[] = "指定写真の参考図";
const char kConstructionPageTitle[] = "工事全体の参考図";

}  // namespace

IMPLEMENT_DYNAMIC(CDraftSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CDraftSheet, CPropertySheet)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CDraftSheet::CDraftSheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage), m_nActiveIndex(0), m_lEditPicID(0), m_bSelect(1),
      m_nSplitX(0), m_nSplitY(0), m_bInitialised(FALSE)
{
    memset(&m_wndPlacement, 0, sizeof m_wndPlacement);
    // -1 stands for a column width that was not stored; LoadRegistry uses the same value as its
    // fallback.
    for (int& w : m_nListWidth) w = -1;
}

// Builds the pages before any window exists. With a photo its page comes first, at index 0, and
// the construction's at index 1; without one the construction's page has index 0.
CDraftSheet::CDraftSheet(LPCTSTR pszCaption, CWnd* pParentWnd, CConstruction* construction, CPicture* picture,
                         UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage), m_nActiveIndex(0), m_lEditPicID(0), m_bSelect(1),
      m_nSplitX(0), m_nSplitY(0), m_bInitialised(FALSE)
{
    CWaitCursor wait;
    memset(&m_wndPlacement, 0, sizeof m_wndPlacement);
    for (int& w : m_nListWidth) w = -1;
    // Must run before the pages are filled, because the splitter positions it reads are copied
    // into them below.
    LoadRegistry();
    if (picture) {
        picture->Init(0);
        picture->GetItemDlk();
        // Null links are skipped, so the page's count is taken from the array and not from
        // CountDlk. The array holds CObject pointers by a reinterpret_cast; a reader has to cast
        // them back to CDraftLink.
        for (int i = 0; i < picture->CountDlk(); ++i)
            if (CDraftLink* link = picture->ItemDlk(i)) m_pagePicture.m_arDraft.Add(reinterpret_cast<CObject*>(link));
        picture->Exit();
        CDraftPage& p = m_pagePicture;
        p.m_strTitle = kPhotoPageTitle;
        p.m_nDraCount = (int)p.m_arDraft.GetSize();
        // The count goes into a separate string, for example "指定写真の参考図  (2)", and m_strTitle stays
        // bare so that the comparison in DoModalDra still matches.
        p.m_strPageTitle.Format("%s  (%d)", kPhotoPageTitle, p.m_nDraCount);
        p.SetCaption(p.m_strPageTitle);
        p.m_nSplitX = m_nSplitX;
        p.m_pConstruction = construction;
        p.m_pPicture = picture;
        p.m_bManage = 0;
        AddPage(&p);
    }
    if (construction) {
        // The enumeration serves just the count in the caption here; the array itself is not
        // handed to the page.
        CArray<DRAINFO, DRAINFO&> all;
        construction->EnumDra(all);
        CDraftPage& p = m_pageConstruction;
        p.m_strTitle = kConstructionPageTitle;
        p.m_nDraCount = (int)all.GetSize();
        p.m_strPageTitle.Format("%s  (%d)", kConstructionPageTitle, p.m_nDraCount);
        p.SetCaption(p.m_strPageTitle);
        p.m_pConstruction = construction;
        p.m_nSplitX = m_nSplitX;
        p.m_nSplitY = m_nSplitY;
        // Managing is switched on when the sheet is opened for the construction alone, and off
        // when it picks for a photo.
        p.m_bManage = picture ? 0 : 1;
        AddPage(&p);
    }
    // The flags are read when the sheet is created, so they have to be set before DoModal. The
    // base constructor may have set the help flag, hence the explicit removal.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~PSH_HASHELP;
}

// Saves after OK and Cancel alike. The window is gone by now, so the placement is the one
// OnDestroy captured.
CDraftSheet::~CDraftSheet() { SaveRegistry(); }

void CDraftSheet::LoadRegistry()
{
    CXRegKey key;
    if (key.CreatePath(HKEY_CURRENT_USER, kOptionsKey) != ERROR_SUCCESS) return;
    DWORD type = 0, size = sizeof m_wndPlacement;
    WINDOWPLACEMENT place;
    // Read into a local first and taken over only if type, size and the structure's own length all
    // agree. Otherwise the length stays 0, which OnInitDialog takes as no stored placement.
    if (key.GetKeyValue("SELDRADLG_PLACE", &type, &place, &size) == ERROR_SUCCESS && type == REG_BINARY &&
        size == sizeof place && place.length == sizeof place)
        m_wndPlacement = place;
    else
        memset(&m_wndPlacement, 0, sizeof m_wndPlacement);
    // A missing value, or one of another type or size, gives the fallback. A stored -1 comes back
    // intact: it is written as 0xFFFFFFFF and cast to int here.
    auto number = [&key](const char* name, int fallback) {
        DWORD type = 0, value = 0, size = sizeof value;
        if (key.GetKeyValue(name, &type, &value, &size) == ERROR_SUCCESS &&
            (type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && size == sizeof value)
            return (int)value;
        return fallback;
    };
    m_nSplitX = number("SELDRASPLIT", 0);
    m_nSplitY = number("SELDRASPLIT2", 0);
    for (int i = 0; i < 3; ++i) {
        CString name;
        name.Format("DRALISTWIDTH%02d", i);
        m_nListWidth[i] = number(name, -1);
    }
}

void CDraftSheet::SaveRegistry()
{
    CXRegKey key;
    if (key.CreatePath(HKEY_CURRENT_USER, kOptionsKey) != ERROR_SUCCESS) return;
    key.SetKeyValue("SELDRADLG_PLACE", REG_BINARY, &m_wndPlacement, sizeof m_wndPlacement);
    key.SetKeyValue("SELDRASPLIT", (DWORD)m_nSplitX);
    key.SetKeyValue("SELDRASPLIT2", (DWORD)m_nSplitY);
    for (int i = 0; i < 3; ++i) {
        CString name;
        name.Format("DRALISTWIDTH%02d", i);
        key.SetKeyValue(name, (DWORD)m_nListWidth[i]);
    }
}

// OK needs both picking allowed and a construction page that is not read-only, even while the
// photo page is the one in front.
void CDraftSheet::EnableOK()
{
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_bSelect && !m_pageConstruction.m_bReadOnly);
}

BOOL CDraftSheet::OnInitDialog()
{
    BOOL r = CPropertySheet::OnInitDialog();
    ModifyStyle(0, WS_THICKFRAME | WS_MAXIMIZEBOX);
    GetWindowRect(&m_rcWindow);
    GetClientRect(&m_rcClient);
    // From here on OnSize acts. The client size had to be recorded first as its baseline, and the
    // stored placement is applied afterwards so that the resulting resize moves the controls too.
    m_bInitialised = TRUE;
    if (m_wndPlacement.length == sizeof m_wndPlacement) SetWindowPlacement(&m_wndPlacement);
    EnableOK();
    return r;
}

void CDraftSheet::OnSize(UINT nType, int cx, int cy)
{
    CPropertySheet::OnSize(nType, cx, cy);
    // Minimising reports an empty client area, which would shrink the controls; skipping it keeps
    // the old baseline, so restoring to the same size gives no difference.
    if (!m_bInitialised || nType == SIZE_MINIMIZED) return;
    // Layout works by differences: from 600 x 400 to 650 x 430 the tab control and pages grow by
    // 50 and 30, and the buttons move by the same amounts.
    int dx = cx - m_rcClient.Width(), dy = cy - m_rcClient.Height();
    if (!dx && !dy) return;
    m_rcClient = CRect(0, 0, cx, cy);
    auto grow = [this, dx, dy](CWnd* w) {
        if (!w) return;
        CRect r;
        w->GetWindowRect(&r);
        ScreenToClient(&r);
        w->MoveWindow(r.left, r.top, r.Width() + dx, r.Height() + dy);
    };
    auto move = [this, dx, dy](CWnd* w) {
        if (!w) return;
        CRect r;
        w->GetWindowRect(&r);
        ScreenToClient(&r);
        w->MoveWindow(r.left + dx, r.top + dy, r.Width(), r.Height());
    };
    grow(GetTabControl());
    // A page without a window, such as one not yet shown, has nothing to resize.
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->GetSafeHwnd()) grow(GetPage(i));
    move(GetDlgItem(IDOK));
    move(GetDlgItem(IDCANCEL));
    for (int i = 0; i < GetPageCount(); ++i)
        if (auto* page = DYNAMIC_DOWNCAST(CDraftPage, GetPage(i)))
            if (page->GetSafeHwnd()) page->SetInfoMessage();
}

void CDraftSheet::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CPropertySheet::OnGetMinMaxInfo(lpMMI);
    int tx = 15, ty = 15;
    if (HDC dc = ::GetDC(NULL)) {
        // Twips per pixel: 15 at 96 dpi, giving a minimum of 740 x 480 pixels; 12 at 120 dpi,
        // giving 925 x 600. The lower bound of 1 avoids a division by zero.
        tx = 1440 / std::max(1, ::GetDeviceCaps(dc, LOGPIXELSX));
        ty = 1440 / std::max(1, ::GetDeviceCaps(dc, LOGPIXELSY));
        ::ReleaseDC(NULL, dc);
    }
    lpMMI->ptMinTrackSize = CPoint(11100 / tx, 7200 / ty);
}

BOOL CDraftSheet::PreTranslateMessage(MSG* pMsg)
{
    // Enter in a page must not end the sheet: only Tab and Esc, and keys
    // aimed at OK or Cancel, are the sheet's.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam != VK_TAB && pMsg->wParam != VK_ESCAPE) {
        CWnd* ok = GetDlgItem(IDOK);
        CWnd* cancel = GetDlgItem(IDCANCEL);
        // Returning FALSE skips the base class's dialog key handling, so the key goes on to the
        // focused control. A missing button counts as not being the target.
        if ((!ok || pMsg->hwnd != ok->GetSafeHwnd()) && (!cancel || pMsg->hwnd != cancel->GetSafeHwnd()))
            return FALSE;
    }
    return CPropertySheet::PreTranslateMessage(pMsg);
}

// Deliberately empty: the message ends here instead of reaching the default handling.
void CDraftSheet::OnContextMenu(CWnd*, CPoint) {}

void CDraftSheet::OnDestroy()
{
    // The length must be set before the call, and the placement must be read while the window
    // still exists; the destructor writes it to the registry.
    m_wndPlacement.length = sizeof m_wndPlacement;
    GetWindowPlacement(&m_wndPlacement);
    CPropertySheet::OnDestroy();
}

int CDraftSheet::DoModalDra(CDraftSheet& sheet, CArray<DRAINFO, DRAINFO&>* result)
{
    int r = sheet.DoModal();
    if (r != IDOK || !result) return r;
    // The windows are gone once DoModal returns, so the pick is read from members: m_nActiveIndex
    // for the page and its m_arSelect for the chosen positions.
    auto* page = DYNAMIC_DOWNCAST(CDraftPage, sheet.GetPage(sheet.m_nActiveIndex));
    if (!page) return r;
    BOOL photoPage = page->m_strTitle == kPhotoPageTitle;
    for (int i = 0; i < page->m_arSelect.GetSize(); ++i) {
        CDBRecord* record = page->ItemRecord((int)page->m_arSelect[i]);
        if (!record) continue;
        record->Init();
        DRAINFO info;
        int number = 0;
        // On the photo page the records are links, so lNo is a link number there and a drawing
        // number on the construction page. GUID and title have the same field names in both.
        record->GetField(photoPage ? "DLK_RECNO" : "DRA_RECNO", number);
        info.lNo = number;
        record->GetField("参考図GUID", info.strGuid);
        record->GetField("参考図タイトル", info.strTitle);
        info.nFlag = 0;
        record->Exit();
        // Picks are appended; entries the caller already had stay in the array.
        result->Add(info);
    }
    return r;
}

int CDraftSheet::RunSelection(CWnd* parent, CConstruction* construction, CPicture* picture, long editPicId,
                              CArray<DRAINFO, DRAINFO&>* result, int readOnly, int select)
{
    // Declared first so that the library's resources are current for the caption and for the
    // sheet's whole life, its destructor included.
    PlanResources res;
    CString caption;
    caption.LoadString(IDS_SHEET_CAPTION);
    CDraftSheet sheet(caption, parent, construction, picture);
    // These must be set before the sheet runs, because OnInitDialog decides the state of OK from
    // them.
    sheet.m_pageConstruction.m_bReadOnly = readOnly;
    sheet.m_lEditPicID = editPicId;
    sheet.m_bSelect = select;
    return DoModalDra(sheet, result);
}

int CDraftSheet::SelDraft(CWnd* parent, CConstruction* construction, long editPicId,
                          CArray<DRAINFO, DRAINFO&>* result, int readOnly, int select)
{
    return RunSelection(parent, construction, NULL, editPicId, result, readOnly, select);
}

int CDraftSheet::SelDraft(CWnd* parent, CPicture* picture, CConstruction* construction,
                          CArray<DRAINFO, DRAINFO&>* result, int readOnly, int select)
{
    return RunSelection(parent, construction, picture, 0, result, readOnly, select);
}

// C linkage keeps the exported name plain for GetProcAddress. Callers cast to their own function
// type, so a changed parameter list here is not caught by their compiler.
extern "C" int CDraftSheet_SelDraft(CWnd* parent, CPicture* picture, CConstruction* construction,
                                    CArray<DRAINFO, DRAINFO&>* result, int readOnly, int select)
{
    return CDraftSheet::SelDraft(parent, picture, construction, result, readOnly, select);
}
