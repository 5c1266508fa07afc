// The slide show window and its settings dialog.
#include "SlideShow.h"

#include <afxtesthook.h>

#include <Cabinet.h>
#include <Construction.h>
#include <DBRecord.h>
#include <Picture.h>
#include <XRegKey.h>

#include "DocCommands.h"
#include "MainOption.h"
#include "DeskPrint.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "SlideShowRes.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CSlideShow, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSlideShow::CSlideShow() {}

CSlideShow::~CSlideShow() {}

CRect CSlideShow::FitRect(CSize image, CSize client)
{
    CSize size = image;
    if (image.cx > 0 && image.cy > 0 && (image.cx >= client.cx || image.cy >= client.cy)) {
        // To the full width when the height then fits, else to the full height.
        int h = (int)((double)image.cy * client.cx / image.cx);
        if (h <= client.cy)
            size = CSize(client.cx, h);
        else
            size = CSize((int)((double)image.cx * client.cy / image.cy), client.cy);
    }
    CPoint at((client.cx - size.cx) / 2, (client.cy - size.cy) / 2);
    return CRect(at, size);
}

CString CSlideShow::Caption() const
{
    CString text;
    text.Format("%s 『 %s 』(%d/%d)", (LPCTSTR)m_strTitle, (LPCTSTR)m_strName, m_nPos, m_nCount);
    return text;
}

int CSlideShow::Gather()
{
    if (m_nSource == SRC_DRAWINGS) {
        m_nCount = (int)m_drawings.GetSize();
        return m_nCount;
    }
    if (m_nSource != SRC_LIST) {
        m_ids.RemoveAll();
        CConstructionPhotos photos(m_pCon);
        CBPrintData selection;
        selection.m_pSource = &photos;
        int box = m_nSource == SRC_CONSTRUCTION ? (m_pCon ? (int)m_pCon->RootID() : 0) : m_nBoxId;
        selection.SelectPictures(box, m_nSource == SRC_BOX ? PSEL_BOX : 1);
        for (long id : selection.m_pics) m_ids.Add((DWORD)id);
    }
    m_nCount = (int)m_ids.GetSize();
    return m_nCount;
}

void CSlideShow::EndShow()
{
    m_bEnded = true;
    if (m_hWnd) DestroyWindow();
}

// Moves the position to the next candidate; the index of the item, -1
// when the show ends there.
int CSlideShow::ChooseNext(int direction, bool& ended)
{
    ended = false;
    if (direction) {
        if (m_nPos >= m_nCount) {
            if (!m_bRepeat) {
                ended = true;
                return -1;
            }
            m_nPos = 0;
        }
        return m_nPos++;
    }
    if (m_nPos <= 1) {
        if (!m_bRepeat) {
            ended = true;
            return -1;
        }
        m_nPos = m_nCount;
    } else {
        m_nPos--;
    }
    return m_nPos - 1;
}

int CSlideShow::Advance(int direction)
{
    if (m_nCount <= 0) return 0;
    // Every item is tried at most once per step, so that a show of
    // unreadable items ends.
    for (int tries = 0; tries <= m_nCount; tries++) {
        bool ended = false;
        int index = ChooseNext(direction, ended);
        if (ended) {
            EndShow();
            return 0;
        }
        CDBRecord* rec = nullptr;
        CPicture* pic = nullptr;
        if (m_nSource == SRC_DRAWINGS) {
            rec = reinterpret_cast<CDBRecord*>(m_drawings[index]);
            rec->Init();
        } else {
            if (!m_pCon) return 0;
            pic = m_pCon->GetByIDPic((long)m_ids[index], 1);
            pic->Init(0);
            if (pic->GetOpenCount() == 0) {  // no such photo
                delete pic;
                return 0;
            }
            rec = pic;
        }
        m_bLoaded = 0;
        if (rec->LoadDib(m_image, -1)) {
            m_bLoaded = 1;
            m_strName = pic ? pic->Name() : rec->DraName();
            rec->Exit();
            delete pic;
            return 1;
        }
        rec->Exit();
        delete pic;
        if (m_bRepeat) {
            m_bRepeat = 0;
            AfxMessageBox(m_nSource == SRC_DRAWINGS ? "エラーの参考図があるためリピートはされません。"
                                                    : "エラーの写真があるためリピートはされません。",
                          MB_OK);
        }
    }
    EndShow();
    return 0;
}

BOOL CSlideShow::CreateShow(CWnd* main)
{
    m_pMain = main;
    // The items and the first of them before there is a window: a show
    // with nothing to show never opens (and deletes itself).
    if (Gather() == 0) {
        AfxMessageBox("表示する写真がありません。", MB_OK);
        delete this;
        return FALSE;
    }
    if (!Advance(1)) {
        delete this;
        return FALSE;
    }
    CRect rc;
    ::GetClientRect(::GetDesktopWindow(), &rc);
    if (rc.IsRectEmpty()) rc.SetRect(0, 0, 1024, 768);
    if (!Create(nullptr, m_strTitle, WS_BORDER | WS_SYSMENU, rc, main)) return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

int CSlideShow::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    ModifyStyle(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
    ModifyStyleEx(WS_EX_WINDOWEDGE, 0);
    if (m_pMain && m_pMain->GetSafeHwnd()) m_pMain->EnableWindow(FALSE);
    ::SetProp(m_hWnd, "SlideShow", (HANDLE)1);
    return 0;
}

void CSlideShow::OnPaint()
{
    CPaintDC dc(this);
    if (!m_image.m_lpBMIH) return;
    CRect client;
    GetClientRect(&client);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bm;
    bm.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* old = mem.SelectObject(&bm);
    mem.FillSolidRect(client, RGB(0, 0, 0));
    mem.SetStretchBltMode(GetRegStretchBltMode() ? HALFTONE : COLORONCOLOR);
    CSize size = m_image.GetDimensions();
    CRect r = FitRect(size, client.Size());
    StretchDIBitsEx(&mem, r.left, r.top, r.Width(), r.Height(), 0, 0, size.cx, size.cy, m_image.m_lpImage,
                    (const BITMAPINFO*)m_image.m_lpBMIH, DIB_RGB_COLORS, SRCCOPY);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    SetWindowText(Caption());
    if (m_nAdvance == 1 && m_bLoaded) SetTimer(1, (UINT)std::max(1, m_nInterval) * 1000, nullptr);
}

BOOL CSlideShow::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CSlideShow::OnTimer(UINT id)
{
    if (id != 1) return;
    KillTimer(1);
    if (Advance(1) && m_hWnd) Invalidate(FALSE);
}

void CSlideShow::OnLButtonDown(UINT, CPoint)
{
    if (Advance(1) && m_hWnd) Invalidate();
}

void CSlideShow::OnRButtonDown(UINT, CPoint)
{
    if (Advance(0) && m_hWnd) Invalidate();
}

BOOL CSlideShow::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_RETURN) {
            if (Advance(1)) {
                if (m_hWnd) Invalidate();
                return FALSE;
            }
            return TRUE;
        }
        if (pMsg->wParam == VK_ESCAPE) {
            PostMessage(WM_CLOSE);
            return TRUE;
        }
    }
    return CFrameWnd::PreTranslateMessage(pMsg);
}

void CSlideShow::OnDestroy()
{
    if (m_pMain && m_pMain->GetSafeHwnd()) {
        m_pMain->EnableWindow(TRUE);
        m_pMain->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    ::RemoveProp(m_hWnd, "SlideShow");
    CFrameWnd::OnDestroy();
}

void CSlideShow::PostNcDestroy()
{
    delete this;
}

// ---- Settings dialog -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgSlideShowSet, CDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgSlideShowSet::CDlgSlideShowSet(CWnd* parent) : CDialog(IDD_SLIDESHOW_SET, parent)
{
    m_nAdvance = MainOption.m_aSlideShow[0];
    m_nScope = MainOption.m_aSlideShow[1];
    m_nInterval = MainOption.m_aSlideShow[2];
    m_nEnd = MainOption.m_aSlideShow[3];
    if (m_nAdvance < 0 || m_nAdvance > 1) m_nAdvance = 0;
    if (m_nScope < 0 || m_nScope > 3) m_nScope = 1;
    if (m_nInterval < 1 || m_nInterval > 999) m_nInterval = 1;
    if (m_nEnd < 0 || m_nEnd > 1) m_nEnd = 0;
}

BOOL CDlgSlideShowSet::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_bUnsorted) {
        SetDlgItemText(IDC_SS_ALL, "全未整理箱内の全写真");
        SetDlgItemText(IDC_SS_BOX, "未整理箱内の全写真");
        SetDlgItemText(IDC_SS_BELOW, "未整理箱以下の全写真");
    }
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SS_SPIN))) {
        spin->SetBuddy(GetDlgItem(IDC_SS_INTERVAL));
        spin->SetRange(1, 999);
        spin->SetPos(m_nInterval);
    }
    EnableInterval();
    return TRUE;
}

void CDlgSlideShowSet::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    static const UINT scopes[4] = {IDC_SS_ALL, IDC_SS_BOX, IDC_SS_BELOW, IDC_SS_SELECTED};
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 4; i++)
            if (IsDlgButtonChecked(scopes[i])) m_nScope = i;
        m_nAdvance = IsDlgButtonChecked(IDC_SS_AUTO) ? 1 : 0;
        m_nEnd = IsDlgButtonChecked(IDC_SS_REPEAT) ? 1 : 0;
    } else {
        for (int i = 0; i < 4; i++) CheckDlgButton(scopes[i], i == m_nScope);
        CheckRadioButton(IDC_SS_CLICK, IDC_SS_AUTO, m_nAdvance ? IDC_SS_AUTO : IDC_SS_CLICK);
        CheckRadioButton(IDC_SS_END, IDC_SS_REPEAT, m_nEnd ? IDC_SS_REPEAT : IDC_SS_END);
    }
    DDX_Text(pDX, IDC_SS_INTERVAL, m_nInterval);
    DDV_MinMaxInt(pDX, m_nInterval, 1, 999);
    EnableInterval();
}

void CDlgSlideShowSet::EnableInterval()
{
    BOOL on = m_hWnd && IsDlgButtonChecked(IDC_SS_AUTO);
    for (UINT id : {IDC_SS_GAP_LABEL, IDC_SS_UNIT, IDC_SS_INTERVAL, IDC_SS_SPIN})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

BOOL CDlgSlideShowSet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    if (id == IDC_SS_CLICK || id == IDC_SS_AUTO) {
        UpdateData(TRUE);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgSlideShowSet::OnDestroy()
{
    if (m_hWnd) {
        CString text;
        GetDlgItemText(IDC_SS_INTERVAL, text);
        int v = atoi(text);
        if (v >= 1 && v <= 999) m_nInterval = v;
        static const UINT scopes[4] = {IDC_SS_ALL, IDC_SS_BOX, IDC_SS_BELOW, IDC_SS_SELECTED};
        for (int i = 0; i < 4; i++)
            if (IsDlgButtonChecked(scopes[i])) m_nScope = i;
        m_nAdvance = IsDlgButtonChecked(IDC_SS_AUTO) ? 1 : 0;
        m_nEnd = IsDlgButtonChecked(IDC_SS_REPEAT) ? 1 : 0;
    }
    MainOption.m_aSlideShow[0] = m_nAdvance;
    MainOption.m_aSlideShow[1] = m_nScope;
    MainOption.m_aSlideShow[2] = m_nInterval;
    MainOption.m_aSlideShow[3] = m_nEnd;
    CDialog::OnDestroy();
}

// ---- The commands --------------------------------------------------------------------------

int ShowSlideShowCommand(CWnd* main, CQvDBMainDoc* doc, int unsorted)
{
    CDlgSlideShowSet dlg(main);
    dlg.m_bUnsorted = unsorted;
    if (dlg.DoModal() != IDOK) return 0;
    auto* show = new CSlideShow;
    show->m_nAdvance = dlg.m_nAdvance;
    show->m_nInterval = dlg.m_nInterval;
    show->m_bRepeat = dlg.m_nEnd;
    show->m_nSource = dlg.m_nScope;
    show->m_pCon = unsorted && doc->GetNoFilling() ? doc->GetNoFilling() : doc->GetConstruction();
    show->m_pBox = docview::Cab(doc);
    show->m_nBoxId = doc->m_nCurCab;
    if (dlg.m_nScope == CSlideShow::SRC_LIST) {
        CArray<long, long&> ids;
        docview::SelectedIds(doc, ids);
        // The view lists its selection from the last item to the first.
        for (int i = (int)ids.GetSize() - 1; i >= 0; i--) show->m_ids.Add((DWORD)ids[i]);
    }
    return show->CreateShow(main) ? 1 : 0;
}

int ShowFullScreen(CWnd* main, CConstruction* con, CBCabinet* box, CArray<long, long&>* ids,
                   CArray<CObject*, CObject*>* drawings, int start, const char* title)
{
    auto* show = new CSlideShow;
    show->m_pCon = con;
    show->m_pBox = box;
    if (title && *title) show->m_strTitle = title;
    if (drawings) {
        show->m_nSource = CSlideShow::SRC_DRAWINGS;
        show->m_drawings.Copy(*drawings);
    } else if (ids) {
        show->m_nSource = CSlideShow::SRC_LIST;
        for (int i = 0; i < ids->GetSize(); i++) show->m_ids.Add((DWORD)(*ids)[i]);
    }
    show->m_nPos = std::max(0, start);
    return show->CreateShow(main) ? 1 : 0;
}
