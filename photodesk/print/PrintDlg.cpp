// The print dialog and its thumbnail, photo and information pages.
#include "PrintDlg.h"

#include <afxdlgs.h>

#include <DiskInfo.h>
#include <MessageDlg.h>

#include "PrintRun.h"
#include "print_res.h"

#include <algorithm>
#include <cmath>

void CPrintHost::AddPages(CDlgPrintMain& dlg)
{
    dlg.m_tab.AddPage(&dlg.m_infoPage, "基礎・工事情報");
}

CString CPrintHost::PaperText(int code)
{
    return GetPaperName(code);
}

CString PaperName(int code)
{
    static const struct {
        int code;
        const char* name;
    } table[] = {
        {1, "Letter、8 1/2 × 11 インチ"}, {5, "Legal、8 1/2 × 14 インチ"}, {9, "A4 シート、210 × 297 mm"},
        {24, "C シート、17 × 22 インチ"}, {25, "D シート、22 × 34 インチ"}, {26, "E シート、34 × 44 インチ"},
        {2, "Letter Small、8 1/2 × 11 インチ"}, {3, "Tabloid、11 × 17 インチ"}, {4, "Ledger、17 × 11 インチ"},
        {6, "Statement、5 1/2 × 8 1/2 インチ"}, {7, "Executive、7 1/4 × 10 1/2 インチ"},
        {8, "A3 シート、297 × 420 mm"}, {10, "A4 small シート、210 × 297 mm"}, {11, "A5 シート、148 × 210 mm"},
        {12, "B4 シート、250 × 354 mm"}, {13, "B5 シート、182 × 257 mm"}, {14, "Folio、8 1/2 × 13 インチ"},
        {15, "Quarto、215 × 275 mm"}, {16, "10 × 14 インチ シート"}, {17, "11 × 17 インチ シート"},
        {18, "Note、 8 1/2 × 11 インチ"}, {19, "#9 Envelope、3 7/8 × 8 7/8 インチ"},
        {20, "#10 Envelope、4 1/8 × 9 1/2 インチ"}, {21, "#11 Envelope、4 1/2 × 10 3/8 インチ"},
        {22, "#12 Envelope、4 3/4 × 11 インチ"}, {23, "#14 Envelope、5 × 11 1/2 インチ"},
        {27, "DL Envelope、110 × 220 mm"}, {28, "C5 Envelope、162 × 229 mm"}, {29, "C3 Envelope、324 × 458 mm"},
        {30, "C4 Envelope、229 × 324 mm"}, {31, "C6 Envelope、114 × 162 mm"}, {32, "C65 Envelope、114 × 229 mm"},
        {33, "B4 Envelope、250 × 353 mm"}, {34, "B5 Envelope、176 × 250 mm"}, {35, "B6 Envelope、176 × 125 mm"},
        {36, "Italy Envelope、110 × 230 mm"}, {37, "Monarch Envelope、3 7/8 × 7 1/2 インチ"},
        {38, "6 3/4 Envelope、3 5/8 × 6 1/2 インチ"}, {39, "US Std Fanfold、14 7/8 × 11 インチ"},
        {40, "German Std Fanfold、8 1/2 × 12 インチ"}, {41, "German Legal Fanfold、8 1/2 × 13 インチ "},
        {69, "往復はがき 200 x 148 mm"}, {70, "A6 105 x 148 mm"}, {71, "角２号封筒"}, {72, "角３号封筒"},
        {73, "中３号封筒"}, {74, "中４号封筒"}, {75, "Letter Rotated 11 x 8 1/2 11 in"},
        {76, "A3 Rotated 420 x 297 mm"}, {77, "A4 Rotated 297 x 210 mm"}, {78, "A5 Rotated 210 x 148 mm"},
        {79, "B4 (JIS) Rotated 364 x 257 mm"}, {80, "B5 (JIS) Rotated 257 x 182 mm"}, {81, "はがき横 148 x 100 mm"},
        {82, "往復はがき横 148 x 200 mm"}, {83, "A6 Rotated 148 x 105 mm"}, {84, "Japanese Envelope Kaku #2 Rotated"},
        {85, "Japanese Envelope Kaku #3 Rotated"}, {86, "Japanese Envelope Chou #3 Rotated"},
        {87, "Japanese Envelope Chou #4 Rotated"}, {88, "B6 (JIS) 128 x 182 mm"}, {89, "B6 (JIS) Rotated 182 x 128 mm"},
        {90, "12 x 11 in"}, {91, "Japanese Envelope You #4"}, {92, "Japanese Envelope You #4 Rotate"},
    };
    for (const auto& row : table)
        if (row.code == code) return row.name;
    return "サイズ不明の用紙";
}

// ---- Common to the pages -------------------------------------------------------------------

CSize CPrintPage::PageTwips() const
{
    HDC hdc = Main() ? Main()->PrinterDC() : nullptr;
    if (!hdc) return CSize(0, 0);
    CDC dc;
    dc.Attach(hdc);
    CSize size = PrintableTwips(&dc);
    dc.Detach();
    return size;
}

int CPrintPage::Scope() const
{
    if (IsDlgButtonChecked(IDC_PR_SCOPE_BELOW)) return 1;
    if (IsDlgButtonChecked(IDC_PR_SCOPE_BOX)) return 2;
    return 0;
}

void CPrintPage::SetScope(int scope)
{
    CheckRadioButton(IDC_PR_SCOPE_ALL, IDC_PR_SCOPE_BOX, IDC_PR_SCOPE_ALL + std::min(2, std::max(0, scope)));
}

bool CPrintPage::KindIsSelection() const
{
    return m_hWnd && GetDlgItem(IDC_PR_KIND_SEL) && !GetDlgItem(IDC_PR_KIND_SUBMIT);
}

void CPrintPage::ShowShared(UINT conId)
{
    if (!m_pHost->HeaderChoices()) return;
    CPrintSettings& st = m_pHost->Settings();
    CheckDlgButton(IDC_PR_PAGENO, st.m_bPageNo);
    CheckDlgButton(conId, st.m_bConName);
    CheckDlgButton(IDC_PR_CABNAME, st.m_bCabName);
    if (CWnd* w = GetDlgItem(IDC_PR_CABNAME)) w->EnableWindow(IsDlgButtonChecked(IDC_PR_BREAK));
}

void CPrintPage::StoreShared(UINT conId)
{
    if (!m_pHost->HeaderChoices()) return;
    CPrintSettings& st = m_pHost->Settings();
    st.m_bPageNo = IsDlgButtonChecked(IDC_PR_PAGENO) ? 1 : 0;
    st.m_bConName = IsDlgButtonChecked(conId) ? 1 : 0;
    st.m_bCabName = IsDlgButtonChecked(IDC_PR_CABNAME) ? 1 : 0;
}

void CPrintPage::PutShared(CBPrintData& job)
{
    if (!m_pHost->HeaderChoices()) {
        job.m_bPageNo = job.m_bConName = job.m_bCabName = 1;
        return;
    }
    CPrintSettings& st = m_pHost->Settings();
    job.m_bPageNo = st.m_bPageNo;
    job.m_bConName = st.m_bConName;
    job.m_bCabName = st.m_bCabName;
}

void CPrintPage::SetNumber(UINT id, int n)
{
    CString s;
    s.Format("%d", n);
    SetDlgItemText(id, s);
}

void CPrintPage::SetPageNumbers(CPrintInfo* info, int pages)
{
    info->SetMinPage(1);
    info->SetMaxPage(pages);
    if (!(info->m_pPD->m_pd.Flags & PD_PAGENUMS)) {
        info->m_pPD->m_pd.nFromPage = 1;
        info->m_pPD->m_pd.nToPage = (WORD)pages;
    }
}

void CPrintPage::UnsortedCaptions()
{
    if (!m_pHost->Unsorted()) return;
    SetDlgItemText(IDC_PR_SCOPE_ALL, "すべての未整理箱の写真");
    SetDlgItemText(IDC_PR_SCOPE_BELOW, "現在の未整理箱以下の写真");
    SetDlgItemText(IDC_PR_SCOPE_BOX, "現在の未整理箱の写真");
}

// ---- Thumbnail sheets ----------------------------------------------------------------------

CThumbPrintPage::CThumbPrintPage(CPrintInfo* info, CPrintHost* host) : CPrintPage(IDD_PRINT_THUMB, info, host)
{
    CPrintSettings& st = host->Settings();
    m_nScope = std::min(2u, st.m_nSetting & 3);
    m_nKind = host->Unsorted() ? 0 : std::min(2u, (st.m_nSetting >> 2) & 3);
    m_nSize = std::min(2u, (st.m_nSetting >> 4) & 3);
    m_bBreak = (st.m_nSetting & 0xF000) ? 0 : 1;
    m_bInfo = st.m_bThumbInfo;
}

BOOL CThumbPrintPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    UnsortedCaptions();
    if (m_pHost->Unsorted()) {
        for (UINT id : {IDC_PR_KIND_GROUP, IDC_PR_KIND_ALL, IDC_PR_KIND_SUBMIT, IDC_PR_KIND_ALBUM, IDC_PR_INFO_GROUP,
                        IDC_PR_ITEMS})
            if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
        m_nKind = 0;
    }
    SetScope(m_nScope);
    if (KindIsSelection()) {
        // The selected photos of the box alone.
        if (m_nScope != 2) m_nKind = 0;
        m_nKind = std::min(m_nKind, 1);
        CheckRadioButton(IDC_PR_KIND_ALL, IDC_PR_KIND_SEL, m_nKind ? IDC_PR_KIND_SEL : IDC_PR_KIND_ALL);
        GetDlgItem(IDC_PR_KIND_SEL)->EnableWindow(m_nScope == 2);
    } else {
        CheckRadioButton(IDC_PR_KIND_ALL, IDC_PR_KIND_ALBUM, IDC_PR_KIND_ALL + std::min(m_nKind, 2));
    }
    static const UINT sizes[3] = {IDC_PR_SIZE_L, IDC_PR_SIZE_M, IDC_PR_SIZE_S};
    for (int i = 0; i < 3; i++) CheckDlgButton(sizes[i], i == m_nSize);
    CheckDlgButton(IDC_PR_BREAK, m_bBreak);
    CheckDlgButton(IDC_PR_ITEMS, m_bInfo);
    ShowShared(IDC_PR_CONNAME);
    return TRUE;
}

void CThumbPrintPage::Read()
{
    if (!m_hWnd) return;
    m_nScope = Scope();
    if (KindIsSelection()) {
        if (CWnd* w = GetDlgItem(IDC_PR_KIND_SEL)) w->EnableWindow(m_nScope == 2);
        if (m_nScope != 2) CheckRadioButton(IDC_PR_KIND_ALL, IDC_PR_KIND_SEL, IDC_PR_KIND_ALL);
        m_nKind = IsDlgButtonChecked(IDC_PR_KIND_SEL) ? 1 : 0;
    } else {
        m_nKind = IsDlgButtonChecked(IDC_PR_KIND_ALBUM) ? 2 : IsDlgButtonChecked(IDC_PR_KIND_SUBMIT) ? 1 : 0;
    }
    if (m_pHost->Unsorted()) m_nKind = 0;
    m_nSize = IsDlgButtonChecked(IDC_PR_SIZE_S) ? 2 : IsDlgButtonChecked(IDC_PR_SIZE_M) ? 1 : 0;
    m_bBreak = IsDlgButtonChecked(IDC_PR_BREAK) ? 1 : 0;
    m_bInfo = IsDlgButtonChecked(IDC_PR_ITEMS) ? 1 : 0;
}

void CThumbPrintPage::Count()
{
    Read();
    CPrintPictData& job = m_pHost->ThumbJob();
    int n = job.SelectPictures(m_pHost->ScopeBox(m_nScope), m_nKind * 4 + m_nScope);
    if (m_hWnd) SetNumber(IDC_PR_COUNT, n);
}

void CThumbPrintPage::Layout()
{
    Read();
    CSize page = PageTwips();
    if (page.cx <= 0) return;
    CPrintPictData& job = m_pHost->ThumbJob();
    job.SetThumbLayout(page.cx, page.cy, m_nSize, m_bInfo);
    job.m_bPageBreak = m_bBreak;
    PutShared(job);
    m_nPages = job.CountPages(job.m_nPerPage);
    if (job.m_nPerPage == 0 && Main()) Main()->ReportNoRoom(false);
    if (m_hWnd) {
        CString s;
        s.Format("%d(%dx%d)", job.m_nPerPage, job.m_nCols, job.m_nRows);
        SetDlgItemText(IDC_PR_PERPAGE, s);
        SetNumber(IDC_PR_PAGES, m_nPages);
    }
}

unsigned CThumbPrintPage::GetMode()
{
    Read();
    m_pHost->Settings().m_bThumbInfo = m_bInfo;
    return m_nSize * 16 + m_nKind * 4 + m_nScope + (m_bBreak ? 0 : 0x1000);
}

CBPrintData* CThumbPrintPage::GetPrintData(CPrintInfo* info)
{
    Layout();
    CPrintPictData& job = m_pHost->ThumbJob();
    m_pHost->PrepareThumbJob(job);
    m_nPages = job.CountPages(job.m_nPerPage);
    SetPageNumbers(info, m_nPages);
    return &job;
}

void CThumbPrintPage::OnActivatePage()
{
    ShowShared(IDC_PR_CONNAME);
    Count();
    Layout();
    if (Main()) {
        Main()->UpdateOkButton();
        Main()->UpdatePageRange();
    }
}

BOOL CThumbPrintPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    switch (id) {
        case IDC_PR_SIZE_L: case IDC_PR_SIZE_M: case IDC_PR_SIZE_S:
            Layout();
            break;
        case IDC_PR_SCOPE_ALL: case IDC_PR_SCOPE_BELOW: case IDC_PR_SCOPE_BOX:
        case IDC_PR_KIND_ALL: case IDC_PR_KIND_SUBMIT: case IDC_PR_KIND_ALBUM: case IDC_PR_KIND_SEL:
        case IDC_PR_BREAK: case IDC_PR_ITEMS:
            if (id == IDC_PR_BREAK) ShowShared(IDC_PR_CONNAME);
            Count();
            Layout();
            break;
        case IDC_PR_PAGENO: case IDC_PR_CONNAME: case IDC_PR_CABNAME:
            StoreShared(IDC_PR_CONNAME);
            Layout();
            return TRUE;
        default:
            return CFormTabPage::OnCommand(wParam, lParam);
    }
    if (Main()) {
        Main()->UpdateOkButton();
        Main()->UpdatePageRange();
    }
    return TRUE;
}

// ---- Photo sheets --------------------------------------------------------------------------

CPhotoPrintPage::CPhotoPrintPage(CPrintInfo* info, CPrintHost* host) : CPrintPage(IDD_PRINT_PHOTO, info, host)
{
    CPrintSettings& st = host->Settings();
    m_nScope = std::min(2u, st.m_nSetting & 3);
    m_nPerSheet = std::min(3u, ((st.m_nSetting >> 4) & 3) + 1);
    m_bSelected = (st.m_nSetting & 0xF00) ? 0 : 1;
    m_bBreak = (st.m_nSetting & 0xF000) ? 0 : 1;
    // The selected photos only within one box.
    if (m_nScope != 2) m_bSelected = 0;
}

BOOL CPhotoPrintPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    UnsortedCaptions();
    SetScope(m_nScope);
    CheckRadioButton(IDC_PR_KIND_ALL, IDC_PR_KIND_SEL, m_bSelected ? IDC_PR_KIND_SEL : IDC_PR_KIND_ALL);
    CheckRadioButton(IDC_PR_ONE, IDC_PR_THREE, IDC_PR_ONE + m_nPerSheet - 1);
    CheckDlgButton(IDC_PR_BREAK, m_bBreak);
    ShowShared(IDC_PR_ITEMS);
    if (CWnd* w = GetDlgItem(IDC_PR_KIND_SEL)) w->EnableWindow(m_nScope == 2);
    return TRUE;
}

void CPhotoPrintPage::Read()
{
    if (!m_hWnd) return;
    m_nScope = Scope();
    m_bSelected = IsDlgButtonChecked(IDC_PR_KIND_SEL) ? 1 : 0;
    m_nPerSheet = IsDlgButtonChecked(IDC_PR_THREE) ? 3 : IsDlgButtonChecked(IDC_PR_TWO) ? 2 : 1;
    m_bBreak = IsDlgButtonChecked(IDC_PR_BREAK) ? 1 : 0;
}

void CPhotoPrintPage::Count()
{
    Read();
    CPrintImageData& job = m_pHost->PhotoJob();
    int n = job.SelectPictures(m_pHost->ScopeBox(m_nScope), m_nScope + (m_bSelected ? PSEL_SELECTED : 0));
    if (m_hWnd) SetNumber(IDC_PR_COUNT, n);
}

void CPhotoPrintPage::Layout()
{
    Read();
    CSize page = PageTwips();
    if (page.cx <= 0) return;
    CPrintImageData& job = m_pHost->PhotoJob();
    job.SetLayout(page.cx, page.cy, m_nPerSheet);
    job.m_bPageBreak = m_bBreak;
    PutShared(job);
    m_nPages = job.CountPages(job.m_nPerPage);
    if (job.m_nPerPage == 0 && Main()) Main()->ReportNoRoom(false);
    if (m_hWnd) SetNumber(IDC_PR_PAGES, m_nPages);
}

unsigned CPhotoPrintPage::GetMode()
{
    Read();
    return (m_nPerSheet - 1) * 16 + m_nScope + (m_bSelected ? 0 : 0x100) + (m_bBreak ? 0 : 0x1000);
}

CBPrintData* CPhotoPrintPage::GetPrintData(CPrintInfo* info)
{
    SetPageNumbers(info, m_nPages);
    return &m_pHost->PhotoJob();
}

void CPhotoPrintPage::OnActivatePage()
{
    Read();
    if (m_hWnd) {
        if (CWnd* w = GetDlgItem(IDC_PR_KIND_SEL)) w->EnableWindow(m_nScope == 2);
        if (m_nScope != 2) CheckRadioButton(IDC_PR_KIND_ALL, IDC_PR_KIND_SEL, IDC_PR_KIND_ALL);
    }
    Count();
    Layout();
    ShowShared(IDC_PR_ITEMS);
    if (Main()) {
        Main()->UpdateOkButton();
        Main()->UpdatePageRange();
    }
}

BOOL CPhotoPrintPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    switch (id) {
        case IDC_PR_SCOPE_ALL: case IDC_PR_SCOPE_BELOW: case IDC_PR_SCOPE_BOX:
        case IDC_PR_ONE: case IDC_PR_TWO: case IDC_PR_THREE:
        case IDC_PR_KIND_ALL: case IDC_PR_KIND_SEL: case IDC_PR_BREAK:
            OnActivatePage();
            return TRUE;
        case IDC_PR_PAGENO: case IDC_PR_ITEMS: case IDC_PR_CABNAME:
            StoreShared(IDC_PR_ITEMS);
            Layout();
            return TRUE;
        default:
            return CFormTabPage::OnCommand(wParam, lParam);
    }
}

// ---- The information sheet -----------------------------------------------------------------

CInfoPrintPage::CInfoPrintPage(CPrintInfo* info, CPrintHost* host) : CPrintPage(IDD_PRINT_INFO, info, host) {}

BOOL CInfoPrintPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckRadioButton(IDC_PR_INFO_ALL, IDC_PR_INFO_CON, IDC_PR_INFO_ALL);
    m_nKind = INFO_ALL;
    Layout();
    if (Main()) Main()->UpdatePageRange();
    return TRUE;
}

void CInfoPrintPage::Layout()
{
    // A trial run of the first page, drawing nothing, on the printer's DC
    // finds where the construction table breaks.
    HDC hdc = Main() ? Main()->PrinterDC() : nullptr;
    if (!hdc) return;
    CPrintInfoData& job = m_pHost->InfoJob();
    job.ResetPages(m_nKind);
    CDC* pDC = CDC::FromHandle(hdc);
    CPrintInfo trial;
    trial.m_nCurPage = 1;
    trial.SetMaxPage(1);
    job.m_bPaginate = 1;
    job.BeginPrinting(pDC, &trial);
    job.PrintPage(pDC, &trial);
    job.EndPrinting(pDC, &trial);
    job.m_bPaginate = 0;
    m_nPages = job.m_nPageCount;
}

CBPrintData* CInfoPrintPage::GetPrintData(CPrintInfo* info)
{
    Layout();
    CPrintInfoData& job = m_pHost->InfoJob();
    if (m_pHost->InfoPrintsWhole()) {
        // Every page of this sheet prints, whatever range was chosen.
        info->m_pPD->m_pd.Flags &= ~PD_PAGENUMS;
    }
    SetPageNumbers(info, m_nPages);
    job.m_kinds[0] = m_nKind;
    return &job;
}

void CInfoPrintPage::OnActivatePage()
{
    int id = GetCheckedRadioButton(IDC_PR_INFO_ALL, IDC_PR_INFO_CON);
    if (id) m_nKind = id;
    Layout();
    if (Main()) {
        Main()->UpdatePageRange();
        Main()->UpdateOkButton();
    }
}

BOOL CInfoPrintPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    if (id >= IDC_PR_INFO_ALL && id <= IDC_PR_INFO_CON && HIWORD(wParam) == BN_CLICKED) {
        OnActivatePage();
        return TRUE;
    }
    return CFormTabPage::OnCommand(wParam, lParam);
}

// ---- The dialog ----------------------------------------------------------------------------

CDlgPrintMain::CDlgPrintMain(CPrintInfo* info, CPrintHost* host, CWnd* parent)
    : CDialog(IDD_PRINT_MAIN, parent),
      m_pInfo(info),
      m_pHost(host),
      m_thumb(info, host),
      m_photo(info, host),
      m_infoPage(info, host)
{
    m_tab.AddPage(&m_thumb, "サムネイル");
    m_tab.AddPage(&m_photo, "写真印刷");
    host->AddPages(*this);
}

HDC CDlgPrintMain::PrinterDC() const
{
    return m_pInfo->m_pPD->m_pd.hDC;
}

CPrintPage* CDlgPrintMain::CurrentPage() const
{
    return static_cast<CPrintPage*>(m_tab.GetPage(m_nTab));
}

void CDlgPrintMain::ReportNoRoom(bool rows)
{
    if (m_bNoRoomShown) return;
    m_bNoRoomShown = true;
    AfxMessageBox(rows ? "用紙が小さすぎるため、1ページに1行も印刷できません。行数または用紙を変更してください。"
                       : "用紙が小さすぎるため、写真を配置できません。用紙またはサイズを変更してください。",
                  MB_OK | MB_ICONEXCLAMATION);
}

int CDlgPrintMain::GetPageCount() const
{
    CPrintPage* page = CurrentPage();
    return page ? page->m_nPages : 0;
}

void PrinterPaper(HDC hdc, int& paper, int& orientation)
{
    paper = 9;
    orientation = 1;
    if (!hdc) return;
    CDC* dc = CDC::FromHandle(hdc);
    int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    int w = dc->GetDeviceCaps(PHYSICALWIDTH), h = dc->GetDeviceCaps(PHYSICALHEIGHT);
    if (dpiX <= 0 || dpiY <= 0 || w <= 0 || h <= 0) return;
    double mmW = w * 25.4 / dpiX, mmH = h * 25.4 / dpiY;
    orientation = mmW > mmH ? 2 : 1;
    double shortSide = std::min(mmW, mmH), longSide = std::max(mmW, mmH);
    // The papers the printers offer, by their sides in millimetres.
    static const struct {
        int code;
        double shortSide, longSide;
    } papers[] = {{9, 210, 297}, {8, 297, 420}, {12, 257, 364}, {13, 182, 257}, {1, 215.9, 279.4}, {5, 215.9, 355.6},
                  {11, 148, 210}};
    for (const auto& p : papers)
        if (std::fabs(p.shortSide - shortSide) < 2 && std::fabs(p.longSide - longSide) < 2) {
            paper = p.code;
            return;
        }
    paper = 0;  // a size of its own
}

void CDlgPrintMain::ShowPrinter()
{
    PrinterPaper(PrinterDC(), m_nPaper, m_nOrientation);
    SetDlgItemText(IDC_PR_PRINTER, m_strDevice);
    SetDlgItemText(IDC_PR_PAPER, m_pHost->PaperText(m_nPaper));
    SetDlgItemText(IDC_PR_ORIENT, CString("印刷の向き：") + (m_nOrientation == 2 ? "横" : "縦"));
}

BOOL CDlgPrintMain::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_pInfo->m_bPreview ? "印刷ﾌﾟﾚﾋﾞｭｰ" : "印刷");
    m_strDevice = DefaultPrinterName();
    if (!m_pInfo->m_pPD->m_pd.hDC) m_pInfo->m_pPD->m_pd.hDC = CreateProgramPrinterDC();
    if (!m_pInfo->m_pPD->m_pd.hDC) {
        EndDialog(IDCANCEL);
        AfxMessageBox("通常使うﾌﾟﾘﾝﾀが設定されてません。\nﾌﾟﾘﾝﾀをｲﾝｽﾄｰﾙして通常使うﾌﾟﾘﾝﾀを選ぶには、[ｽﾀｰﾄ]ﾒﾆｭｰの[設定]－[ﾌﾟﾘﾝﾀ]を選んで、[ﾌﾟﾘﾝﾀの追加]をﾀﾞﾌﾞﾙｸﾘｯｸしてください。",
                      MB_ICONWARNING);
        return TRUE;
    }
    ShowPrinter();
    m_tab.SubclassDlgItem(IDC_PR_TAB, this);
    m_tab.CreatePages(this);
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PR_COPIES_SPIN))) {
        spin->SetBuddy(GetDlgItem(IDC_PR_COPIES));
        spin->SetRange(1, 100);
        spin->SetPos(1);
    }
    SetDlgItemText(IDC_PR_COPIES, "1");
    if (m_pInfo->m_bPreview)
        for (UINT id : {IDC_PR_COPIES, IDC_PR_COPIES_SPIN, IDC_PR_COPIES_LABEL})
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
    m_thumb.Count();
    m_thumb.Layout();
    int tab = m_pHost->Settings().m_nTab;
    if (tab < 0 || tab >= m_tab.GetPageCount()) tab = 0;
    m_nTab = tab;
    m_tab.CTabCtrl::SetCurSel(tab);
    m_tab.SetCurSel(tab);
    UpdateOkButton();
    if (auto* s = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PR_FROM_SPIN))) s->SetBuddy(GetDlgItem(IDC_PR_FROM));
    if (auto* s = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PR_TO_SPIN))) s->SetBuddy(GetDlgItem(IDC_PR_TO));
    UpdatePageRange();
    CheckRadioButton(IDC_PR_ALL, IDC_PR_RANGE, IDC_PR_ALL);
    EnableRange(FALSE);
    return TRUE;
}

void CDlgPrintMain::UpdateOkButton()
{
    if (!m_hWnd) return;
    int sel = m_tab.CTabCtrl::GetCurSel();
    if (sel >= 0) m_nTab = sel;
    CPrintPage* page = CurrentPage();
    BOOL ok = page && page->CanPrint();
    if (CWnd* w = GetDlgItem(IDOK)) w->EnableWindow(ok);
}

void CDlgPrintMain::EnableRange(BOOL on)
{
    for (UINT id : {IDC_PR_FROM_LABEL, IDC_PR_TO_LABEL, IDC_PR_FROM, IDC_PR_TO, IDC_PR_FROM_SPIN, IDC_PR_TO_SPIN})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void CDlgPrintMain::UpdatePageRange()
{
    if (!m_hWnd) return;
    if (m_pInfo->m_bPreview) {
        for (UINT id : {IDC_PR_ALL, IDC_PR_RANGE})
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
        EnableRange(FALSE);
        return;
    }
    int n = GetPageCount();
    if (n <= 0) {
        for (UINT id : {IDC_PR_ALL, IDC_PR_RANGE})
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
        CheckRadioButton(IDC_PR_ALL, IDC_PR_RANGE, IDC_PR_ALL);
        EnableRange(FALSE);
        SetDlgItemText(IDC_PR_FROM, "");
        SetDlgItemText(IDC_PR_TO, "");
        return;
    }
    for (UINT id : {IDC_PR_ALL, IDC_PR_RANGE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(TRUE);
    EnableRange(IsDlgButtonChecked(IDC_PR_RANGE));
    for (UINT id : {IDC_PR_FROM_SPIN, IDC_PR_TO_SPIN})
        if (auto* s = static_cast<CSpinButtonCtrl*>(GetDlgItem(id))) {
            s->SetRange(1, (short)std::min(n, 32767));
            s->SetPos(1);
        }
    SetDlgItemInt(IDC_PR_FROM, 1);
    SetDlgItemInt(IDC_PR_TO, n);
}

void CDlgPrintMain::ClampCopies()
{
    CString text;
    GetDlgItemText(IDC_PR_COPIES, text);
    int v = atoi(text);
    if (v > 100)
        SetDlgItemText(IDC_PR_COPIES, "100");
    else if (v <= 0)
        SetDlgItemText(IDC_PR_COPIES, "1");
}

void CDlgPrintMain::OnPrinterSetup()
{
    // The set-up form starts from the program's printer, paper and
    // orientation; what it chooses holds for every later print of the run.
    CPrintDialog setup(TRUE, PD_PRINTSETUP, this);
    AfxGetPrinterSettings(&setup.m_pd.hDevNames, &setup.m_pd.hDevMode);
    if (setup.DoModal() != IDOK) {
        if (DWORD err = CommDlgExtendedError()) GSysErrorMsgBox(err);
        return;
    }
    AfxSetPrinterSettings(setup.m_pd.hDevNames, setup.m_pd.hDevMode);
    m_strDevice = setup.GetDeviceName();
    if (HDC dc = setup.GetPrinterDC() ? setup.GetPrinterDC() : setup.CreatePrinterDC()) {
        HDC old = m_pInfo->m_pPD->m_pd.hDC;
        m_pInfo->m_pPD->m_pd.hDC = dc;
        if (old) {
            AfxDeletePrinterDC(old);
            ::DeleteDC(old);
        }
    }
    ShowPrinter();
    if (CPrintPage* page = CurrentPage()) page->Layout();
    UpdatePageRange();
    CheckRadioButton(IDC_PR_ALL, IDC_PR_RANGE, IDC_PR_ALL);
    EnableRange(FALSE);
}

BOOL CDlgPrintMain::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
        case IDC_PR_ALL:
            EnableRange(FALSE);
            return TRUE;
        case IDC_PR_RANGE:
            EnableRange(TRUE);
            return TRUE;
        case IDC_PR_SETUP:
            OnPrinterSetup();
            return TRUE;
        case IDC_PR_COPIES:
            if (code == EN_KILLFOCUS) ClampCopies();
            return TRUE;
        default:
            return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CDlgPrintMain::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->idFrom == IDC_PR_TAB && hdr->code == (UINT)TCN_SELCHANGE) {
        int sel = m_tab.CTabCtrl::GetCurSel();
        if (sel >= 0) m_nTab = sel;
        m_bNoRoomShown = false;
        UpdatePageRange();
        UpdateOkButton();
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CDlgPrintMain::OnOK()
{
    CPrintSettings& st = m_pHost->Settings();
    int sel = m_tab.CTabCtrl::GetCurSel();
    if (sel >= 0) m_nTab = sel;
    st.m_nTab = m_nTab;
    if (m_nTab == 0) st.m_nSetting = m_thumb.GetMode();
    if (m_nTab == 1) st.m_nSetting = m_photo.GetMode();
    CString text;
    GetDlgItemText(IDC_PR_COPIES, text);
    int copies = atoi(text);
    m_pInfo->m_pPD->m_pd.nCopies = (WORD)(copies > 1 ? std::min(copies, 100) : 1);
    m_pInfo->m_pPD->m_pd.Flags &= ~0xFu;
    m_pInfo->m_pPD->m_pd.Flags &= ~PD_PAGENUMS;
    if (!IsDlgButtonChecked(IDC_PR_RANGE)) {
        EndDialog(IDOK);
        return;
    }
    int n = GetPageCount();
    int from = (int)GetDlgItemInt(IDC_PR_FROM, nullptr, FALSE), to = (int)GetDlgItemInt(IDC_PR_TO, nullptr, FALSE);
    if (from != 0 && to != 0 && from <= n && to <= n) {
        m_pInfo->m_pPD->m_pd.Flags |= PD_PAGENUMS | PD_NOSELECTION;
        if (to < from) to = from;
        m_pInfo->m_pPD->m_pd.nFromPage = (WORD)from;
        m_pInfo->m_pPD->m_pd.nToPage = (WORD)to;
        EndDialog(IDOK);
        return;
    }
    CString msg;
    msg.Format("ページ範囲が無効です。\n1 から %d までの数値を指定してください。", n);
    AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
}

CBPrintData* CDlgPrintMain::GetPrintData(CPrintInfo* info)
{
    CPrintPage* page = CurrentPage();
    return page ? page->GetPrintData(info) : nullptr;
}

