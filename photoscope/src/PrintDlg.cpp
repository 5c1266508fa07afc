// The print dialog and its three sheet pages.
#include "PrintDlg.h"

#include <afxdlgs.h>

#include <DiskInfo.h>
#include <MessageDlg.h>

#include <algorithm>
#include <cstdlib>

#include "Db3XmlDoc.h"
#include "Db3XmlView.h"
#include "LeftView.h"
#include "PrintData.h"
#include "resource.h"

// Runs the print dialog: three tab pages choose what a sheet shows, and the dialog keeps copies
// and page range. A photo page lists the photos, fits cells to the printer's page and counts
// pages, while the information page gets its count from a drawing run without output; the dialog
// sets the OK button and the range from that count. OnOK stores the options in the document and
// the range in the print info, and GetPrintData then sets up and returns the sheet of the current
// tab. Layout needs the printer's device context, so that must exist first.
CString DefaultPrinterName() {
  const char* env = getenv("NX_PRINTER");
  if (env && *env) return env;
  return "PDF";
}

namespace {

// The box the sheets start from: the tree's root for scope 0, else the
// document's current box.
HTREEITEM StartItem(CDb3XmlDoc* doc, int scope) {
  CTreeCtrl* tree = doc ? doc->GetTree() : nullptr;
  if (!tree) return nullptr;
  return scope == 0 ? tree->GetRootItem() : doc->m_hSelBox;
}

void SetNumber(CWnd* page, UINT id, int n) {
  CString s;
  s.Format("%d", n);
  page->SetDlgItemText(id, s);
}

}  // namespace

// ---- Thumbnail page -------------------------------------------------------------------------

CDlgPrintMain* CSheetPrintPage::Main() const { return static_cast<CDlgPrintMain*>(m_pOwner); }

// The order matters: a scope other than the single box first clears the selected-only choice, the
// list is rebuilt before the layout counts its pages, and the cleared choice is then written back
// to the controls.
void CImageSheetPage::Recount() {
  UpdateData(TRUE);
  if (m_nScope != 2) m_nKind = 0;
  UpdatePhotoCount();
  UpdateLayout();
  Main()->UpdateOkButton();
  UpdateData(FALSE);
  Main()->UpdatePageRange();
}

// Copies the layout into a sheet the document owns and returns that same object. UpdatePhotoCount
// and UpdateLayout must have run, since the list and the cell size come from them. A range already
// chosen with PD_PAGENUMS is left alone; otherwise it becomes 1 to the last page.
CBPrintData* CImageSheetPage::ApplyLayout(CPrintImageData& d) {
  d.m_pDoc = m_pDoc;
  d.m_nCellWidth = m_sizeCell.cx;
  d.m_nCellHeight = m_sizeCell.cy;
  d.m_nPageWidth = m_sizePage.cx;
  d.m_nPageHeight = m_sizePage.cy;
  d.m_nPerPage = m_nCols * m_nRows;
  d.m_nCols = m_nCols;
  d.m_nRows = m_nRows;
  m_nPages = d.CountPages(d.m_nPerPage);
  d.m_nTopMargin = 720;
  // Centres the grid with its closing rule: on a page 11000 wide, three cells of 3100 leave (11000
  // - 9345 - 15) / 2 = 820 on the left.
  d.m_nLeftMargin = (m_sizePage.cx - (m_sizeCell.cx + 15) * m_nCols - 15) / 2;
  d.m_nMaxPage = m_nPages;
  m_pInfo->SetMinPage(1);
  m_pInfo->SetMaxPage((UINT)m_nPages);
  if (!(m_pInfo->m_pPD->m_pd.Flags & PD_PAGENUMS)) {
    m_pInfo->m_pPD->m_pd.nFromPage = 1;
    m_pInfo->m_pPD->m_pd.nToPage = (WORD)m_nPages;
  }
  return &d;
}

CThumbPrintPage::CThumbPrintPage(CPrintInfo* info, CDb3XmlDoc* doc) : CImageSheetPage(IDD_PRINT_THUMB, info, doc) {
  int o = doc ? doc->m_nPrintOptions : 0;
  // The saved word packs scope in bits 0-1, kind in 2-3, size in 4-5 and no page break in 4096.
  // Two bits can hold 3, so min keeps scope and size inside the three-entry arrays they index.
  m_nScope = std::min(2, o & 3);
  m_nKind = (o >> 2) & 3 ? 1 : 0;
  m_nSize = std::min(2, (o >> 4) & 3);
  m_bBreak = !(o & 4096);
  m_bInfo = doc ? doc->m_nThumbInfo : 0;
}

// A scope or size group with nothing checked leaves the old value in place. The selected-only
// button is enabled just for the single box, since BuildPhotoList reads the selection for scope 2
// alone.
void CThumbPrintPage::DoDataExchange(CDataExchange* pDX) {
  const UINT scope[] = {IDC_PR_SCOPE_ALL, IDC_PR_SCOPE_BELOW, IDC_PR_SCOPE_BOX};
  const UINT size[] = {IDC_PR_SIZE_L, IDC_PR_SIZE_M, IDC_PR_SIZE_S};
  if (pDX->m_bSaveAndValidate) {
    for (int i = 0; i < 3; ++i)
      if (IsDlgButtonChecked(scope[i])) m_nScope = i;
    m_nKind = IsDlgButtonChecked(IDC_PR_KIND_SEL) ? 1 : 0;
    for (int i = 0; i < 3; ++i)
      if (IsDlgButtonChecked(size[i])) m_nSize = i;
    m_bBreak = IsDlgButtonChecked(IDC_PR_BREAK) ? TRUE : FALSE;
    m_bInfo = IsDlgButtonChecked(IDC_PR_INFOAREA) ? TRUE : FALSE;
  } else {
    CheckRadioButton(IDC_PR_SCOPE_ALL, IDC_PR_SCOPE_BOX, scope[m_nScope]);
    CheckRadioButton(IDC_PR_KIND_ALL, IDC_PR_KIND_SEL, m_nKind ? IDC_PR_KIND_SEL : IDC_PR_KIND_ALL);
    for (int i = 0; i < 3; ++i) CheckDlgButton(size[i], i == m_nSize ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PR_BREAK, m_bBreak ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PR_INFOAREA, m_bInfo ? BST_CHECKED : BST_UNCHECKED);
  }
  if (CWnd* sel = GetDlgItem(IDC_PR_KIND_SEL)) sel->EnableWindow(m_nScope == 2);
}

BOOL CThumbPrintPage::OnInitDialog() {
  CFormTabPage::OnInitDialog();
  UpdateData(FALSE);
  UpdatePhotoCount();
  UpdateLayout();
  if (Main()) Main()->UpdateOkButton();
  return TRUE;
}

// OnPrinterSetup renews just the tab in front, so on a switch this page may still hold the sizes
// of an earlier printer.
void CThumbPrintPage::OnActivatePage() {
  UpdatePhotoCount();
  UpdateLayout();
  if (Main()) {
    Main()->UpdateOkButton();
    Main()->UpdatePageRange();
  }
}

void CThumbPrintPage::UpdatePhotoCount() {
  if (!m_pDoc) return;
  // The kind goes into bits 2-3 as a 1, the form BuildPhotoList tests for: single box with
  // selection is 2 | 4 = 6.
  m_nPhotos = m_pDoc->m_printPict.BuildPhotoList(m_pDoc, StartItem(m_pDoc, m_nScope), m_nScope | m_nKind * 4);
  SetNumber(this, IDC_PR_COUNT, m_nPhotos);
}

void CThumbPrintPage::UpdateLayout() {
  HDC dc = Main() ? Main()->PrinterDC() : nullptr;
  if (!dc || !m_pDoc) return;
  m_sizePage = GetDeviceSize(CDC::FromHandle(dc));
  static const CSize kCells[3] = {CSize(3100, 3300), CSize(2550, 2750), CSize(2040, 2240)};
  m_sizeCell = kCells[m_nSize];
  if (m_bInfo) m_sizeCell.cy += 960;
  // A page 11000 wide takes (11000 - 15) / 3115 = 3 large cells. The 1455 taken from the height
  // are the 720 above the grid, the 720 for the footer and one rule of 15.
  m_nCols = std::max(0, (int)((m_sizePage.cx - 15) / (m_sizeCell.cx + 15)));
  m_nRows = std::max(0, (int)((m_sizePage.cy - 1455) / (m_sizeCell.cy + 15)));
  CString s;
  s.Format("%d(%dx%d)", m_nCols * m_nRows, m_nCols, m_nRows);
  SetDlgItemText(IDC_PR_PERPAGE, s);
  // CountPages reads m_bPageBreak, so it is set first.
  m_pDoc->m_printPict.m_bPageBreak = m_bBreak;
  m_nPages = m_pDoc->m_printPict.CountPages(m_nCols * m_nRows);
  SetNumber(this, IDC_PR_PAGES, m_nPages);
  if (m_nCols * m_nRows == 0 && Main()) Main()->ReportNoRoom();
}

// Packs the word the constructor unpacks. Single box, selected photos, the second size and no
// breaks give 2 | 4 | 16 | 4096 = 4118.
int CThumbPrintPage::GetOptions() const { return m_nScope | m_nKind * 4 | m_nSize * 16 | (m_bBreak ? 0 : 4096); }

CBPrintData* CThumbPrintPage::SetupPrintData() {
  // Decides where the sheet puts caption and picture, and has to agree with the 960 twips that
  // UpdateLayout added to the cell.
  m_pDoc->m_printPict.m_bInfoArea = m_bInfo;
  return ApplyLayout(m_pDoc->m_printPict);
}

BOOL CThumbPrintPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    // A new size leaves the photo list as it is, so just the layout and the count are redone.
    if (id == IDC_PR_SIZE_L || id == IDC_PR_SIZE_M || id == IDC_PR_SIZE_S) {
      UpdateData(TRUE);
      UpdateLayout();
      Main()->UpdateOkButton();
      Main()->UpdatePageRange();
      return TRUE;
    }
    if ((id >= IDC_PR_SCOPE_ALL && id <= IDC_PR_KIND_ALL) || id == IDC_PR_KIND_SEL || id == IDC_PR_BREAK ||
        id == IDC_PR_INFOAREA) {
      Recount();
      return TRUE;
    }
  }
  return CFormTabPage::OnCommand(wParam, lParam);
}

// ---- Photo page ----------------------------------------------------------------------------------

CPhotoPrintPage::CPhotoPrintPage(CPrintInfo* info, CDb3XmlDoc* doc) : CImageSheetPage(IDD_PRINT_PHOTO, info, doc) {
  // Shares the saved word with the thumbnail page but reads it differently: bits 4-5 are photos
  // per page less one, and selected-only is the case where bits 8-11 are zero.
  int o = doc ? doc->m_nPrintOptions : 0;
  m_nScope = std::min(2, o & 3);
  m_nPerPage = std::min(2, (o >> 4) & 3);
  m_nKind = ((o >> 8) & 15) == 0 ? 1 : 0;
  m_bBreak = ((o >> 12) & 15) == 0;
}

void CPhotoPrintPage::DoDataExchange(CDataExchange* pDX) {
  const UINT scope[] = {IDC_PR_SCOPE_ALL, IDC_PR_SCOPE_BELOW, IDC_PR_SCOPE_BOX};
  const UINT per[] = {IDC_PR_ONE, IDC_PR_TWO, IDC_PR_THREE};
  if (pDX->m_bSaveAndValidate) {
    for (int i = 0; i < 3; ++i)
      if (IsDlgButtonChecked(scope[i])) m_nScope = i;
    m_nKind = IsDlgButtonChecked(IDC_PR_KIND_SEL) ? 1 : 0;
    for (int i = 0; i < 3; ++i)
      if (IsDlgButtonChecked(per[i])) m_nPerPage = i;
    m_bBreak = IsDlgButtonChecked(IDC_PR_BREAK) ? TRUE : FALSE;
  } else {
    CheckRadioButton(IDC_PR_SCOPE_ALL, IDC_PR_SCOPE_BOX, scope[m_nScope]);
    CheckRadioButton(IDC_PR_KIND_ALL, IDC_PR_KIND_SEL, m_nKind ? IDC_PR_KIND_SEL : IDC_PR_KIND_ALL);
    CheckRadioButton(IDC_PR_ONE, IDC_PR_THREE, per[m_nPerPage]);
    CheckDlgButton(IDC_PR_BREAK, m_bBreak ? BST_CHECKED : BST_UNCHECKED);
  }
  if (CWnd* sel = GetDlgItem(IDC_PR_KIND_SEL)) sel->EnableWindow(m_nScope == 2);
}

BOOL CPhotoPrintPage::OnInitDialog() {
  CFormTabPage::OnInitDialog();
  if (m_nScope != 2) m_nKind = 0;
  UpdateData(FALSE);
  UpdatePhotoCount();
  UpdateLayout();
  if (Main()) Main()->UpdateOkButton();
  return TRUE;
}

void CPhotoPrintPage::OnActivatePage() {
  UpdateData(TRUE);
  UpdatePhotoCount();
  UpdateLayout();
  if (Main()) {
    Main()->UpdateOkButton();
    // For these scopes BuildPhotoList ignores the kind, so clearing it after the count changes
    // nothing in the list.
    if (m_nScope != 2) {
      m_nKind = 0;
      UpdateData(FALSE);
    }
    Main()->UpdatePageRange();
  }
}

void CPhotoPrintPage::UpdatePhotoCount() {
  if (!m_pDoc) return;
  m_nPhotos = m_pDoc->m_printImage.BuildPhotoList(m_pDoc, StartItem(m_pDoc, m_nScope), m_nScope | (m_nKind ? 256 : 0));
  SetNumber(this, IDC_PR_COUNT, m_nPhotos);
}

void CPhotoPrintPage::UpdateLayout() {
  HDC dc = Main() ? Main()->PrinterDC() : nullptr;
  if (!dc || !m_pDoc) return;
  m_sizePage = GetDeviceSize(CDC::FromHandle(dc));
  int n = m_nPerPage + 1;
  // The cells stand side by side when the height left after the 1440 for header and footer is less
  // than the width, and one below another when not.
  if (m_sizePage.cy - 1440 < m_sizePage.cx) {
    m_nCols = n;
    m_nRows = 1;
  } else {
    m_nCols = 1;
    m_nRows = n;
  }
  m_sizeCell.cx = (m_sizePage.cx - m_nCols * 135 - 15) / m_nCols;
  // Three rows on a page 15000 high get (15000 - 405 - 1455) / 3 = 4380 each. A tiny page can
  // bring this to zero or less, and the grid is then emptied so that no page is counted.
  m_sizeCell.cy = (m_sizePage.cy - m_nRows * 135 - 1455) / m_nRows;
  if (m_sizeCell.cx <= 0 || m_sizeCell.cy <= 0) m_nCols = m_nRows = 0;
  m_pDoc->m_printImage.m_bPageBreak = m_bBreak;
  m_nPages = m_pDoc->m_printImage.CountPages(m_nCols * m_nRows);
  SetNumber(this, IDC_PR_PAGES, m_nPages);
  if (m_nCols * m_nRows == 0 && Main()) Main()->ReportNoRoom();
}

// Here 256 means all photos, the reverse of the 256 that UpdatePhotoCount passes to BuildPhotoList
// for selected ones, so the two words must not be exchanged.
int CPhotoPrintPage::GetOptions() const {
  return m_nScope | m_nPerPage * 16 | (m_nKind ? 0 : 256) | (m_bBreak ? 0 : 4096);
}

CBPrintData* CPhotoPrintPage::SetupPrintData() { return ApplyLayout(m_pDoc->m_printImage); }

BOOL CPhotoPrintPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED &&
      ((id >= IDC_PR_SCOPE_ALL && id <= IDC_PR_KIND_ALL) || id == IDC_PR_KIND_SEL || id == IDC_PR_BREAK ||
       (id >= IDC_PR_ONE && id <= IDC_PR_THREE))) {
    Recount();
    return TRUE;
  }
  return CFormTabPage::OnCommand(wParam, lParam);
}

// ---- Information page -----------------------------------------------------------------------------

CInfoPrintPage::CInfoPrintPage(CPrintInfo* info, CDb3XmlDoc* doc) : CSheetPrintPage(IDD_PRINT_INFO, info, doc) {}

BOOL CInfoPrintPage::OnInitDialog() {
  CFormTabPage::OnInitDialog();
  CheckRadioButton(IDC_PR_INFO_ALL, IDC_PR_INFO_KOJI, IDC_PR_INFO_ALL);
  m_nKindId = IDC_PR_INFO_ALL;
  Paginate();
  if (Main()) Main()->UpdatePageRange();
  return TRUE;
}

void CInfoPrintPage::OnActivatePage() {
  m_nKindId = GetCheckedRadioButton(IDC_PR_INFO_ALL, IDC_PR_INFO_KOJI);
  if (m_nKindId == 0) m_nKindId = IDC_PR_INFO_ALL;
  Paginate();
  if (Main()) {
    Main()->UpdatePageRange();
    Main()->UpdateOkButton();
  }
}

// Runs the sheet without output to learn its pages.
void CInfoPrintPage::Paginate() {
  HDC dc = Main() ? Main()->PrinterDC() : nullptr;
  if (!dc || !m_pDoc) return;
  CPrintInfoData& d = m_pDoc->m_printInfo;
  d.m_pDoc = m_pDoc;
  // DrawConstructionTable keeps just the first kind when it starts over, so the chosen one has to
  // be in place before the run.
  d.m_kinds.assign(1, m_nKindId);
  d.m_first.assign(1, 0);
  d.m_end.assign(1, 0);
  d.m_nPageCount = 1;
  m_pInfo->SetMaxPage(1);
  CDC* pDC = CDC::FromHandle(dc);
  // With this flag PrintPage measures instead of drawing and leaves its result in m_nPageCount. It
  // has to be cleared again after the run, or the real printing would come out blank.
  d.m_bPaginate = 1;
  CPrintInfo info;
  info.m_nCurPage = 1;
  d.BeginPrinting(pDC, &info);
  d.PrintPage(pDC, &info);
  d.EndPrinting(pDC, &info);
  d.m_bPaginate = 0;
  m_nPages = d.m_nPageCount;
  m_pInfo->SetMaxPage((UINT)m_nPages);
}

// Paginates once more so that the recorded breaks fit the printer context now in use.
CBPrintData* CInfoPrintPage::SetupPrintData() {
  Paginate();
  m_pInfo->SetMinPage(1);
  m_pInfo->SetMaxPage((UINT)m_nPages);
  // Every page of this sheet prints, whatever range was chosen.
  m_pInfo->m_pPD->m_pd.Flags &= ~PD_PAGENUMS;
  m_pInfo->m_pPD->m_pd.nFromPage = 1;
  m_pInfo->m_pPD->m_pd.nToPage = (WORD)m_nPages;
  m_pDoc->m_printInfo.m_kinds[0] = m_nKindId;
  return &m_pDoc->m_printInfo;
}

BOOL CInfoPrintPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && id >= IDC_PR_INFO_ALL && id <= IDC_PR_INFO_KOJI) {
    m_nKindId = GetCheckedRadioButton(IDC_PR_INFO_ALL, IDC_PR_INFO_KOJI);
    if (m_nKindId == 0) m_nKindId = (int)id;
    Paginate();
    Main()->UpdatePageRange();
    Main()->UpdateOkButton();
    return TRUE;
  }
  return CFormTabPage::OnCommand(wParam, lParam);
}

// ---- Print dialog ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPrintMain, CDialog)
END_MESSAGE_MAP()

CDlgPrintMain::CDlgPrintMain(CPrintInfo* info, CWnd* pParent)
    : CDialog(IDD_PRINT_MAIN, pParent),
      m_pInfo(info),
      m_pDoc(static_cast<CDb3XmlDoc*>(info->m_lpUserData)),
      m_thumb(info, m_pDoc),
      m_photo(info, m_pDoc),
      m_info(info, m_pDoc) {
  // The order of these calls gives the tab numbers 0, 1 and 2, on which GetPageCount,
  // GetPrintData, OnOK and the stored tab depend.
  m_tab.AddPage(&m_thumb, "サムネイル");
  m_tab.AddPage(&m_photo, "写真印刷");
  m_tab.AddPage(&m_info, "基礎・工事情報");
}

CDlgPrintMain::~CDlgPrintMain() {}

HDC CDlgPrintMain::PrinterDC() const { return m_pInfo->m_pPD->m_pd.hDC; }

void CDlgPrintMain::ShowPrinter() {
  SetDlgItemText(IDC_PR_PRINTER, m_strDevice);
  SetDlgItemText(IDC_PR_PAPER, GetPaperName(m_devMode.paperSize));
  SetDlgItemText(IDC_PR_ORIENT, CString("印刷の向き：") + (m_devMode.orientation == 1 ? "縦" : "横"));
}

// UpdateLayout can run at each change, so the message is held to one showing until the tab
// changes. The flag is set before the box opens, as messages go on being handled while it is up.
void CDlgPrintMain::ReportNoRoom() {
  if (m_bNoRoomShown) return;
  m_bNoRoomShown = TRUE;
  AfxMessageBox("用紙が小さすぎるため、写真を配置できません。用紙またはサイズを変更してください。", MB_ICONEXCLAMATION);
}

BOOL CDlgPrintMain::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_pInfo->m_bPreview ? "印刷ﾌﾟﾚﾋﾞｭｰ" : "印刷");
  // The default printer and its DC.
  m_strDevice = DefaultPrinterName();
  // A context brought in by the caller is kept. It has to exist before CreatePages, because the
  // pages measure it in OnInitDialog.
  if (!m_pInfo->m_pPD->m_pd.hDC) m_pInfo->m_pPD->m_pd.hDC = AfxCreatePrinterDC(m_strDevice, nullptr);
  if (!m_pInfo->m_pPD->m_pd.hDC) {
    CString msg;
    msg.LoadString(IDS_NO_PRINTER);
    EndDialog(IDCANCEL);
    AfxMessageBox(msg, MB_ICONWARNING);
    return TRUE;
  }
  ShowPrinter();
  m_tab.SubclassDlgItem(IDC_PR_TAB, this);
  m_nTab = m_pDoc ? m_pDoc->m_nPrintTab : 0;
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
  int tab = m_nTab >= 0 && m_nTab < m_tab.GetPageCount() ? m_nTab : 0;
  m_thumb.UpdatePhotoCount();
  m_thumb.UpdateLayout();
  // The control's selected tab and the page shown are tracked separately, so both are set;
  // OnNotify compares the same two.
  m_tab.CTabCtrl::SetCurSel(tab);
  m_tab.SetCurSel(tab);
  m_nTab = tab;
  UpdateOkButton();
  if (auto* s = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PR_FROM_SPIN))) s->SetBuddy(GetDlgItem(IDC_PR_FROM));
  if (auto* s = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PR_TO_SPIN))) s->SetBuddy(GetDlgItem(IDC_PR_TO));
  UpdatePageRange();
  CheckRadioButton(IDC_PR_ALL, IDC_PR_RANGE, IDC_PR_ALL);
  EnablePageRange(FALSE);
  return TRUE;
}

// Goes by m_nTab, which must first be brought up to date from the tab control, as UpdateOkButton
// does.
int CDlgPrintMain::GetPageCount() const {
  switch (m_nTab) {
    case 0: return m_thumb.m_nPages;
    case 1: return m_photo.m_nPages;
    case 2: return m_info.m_nPages;
    default: return 0;
  }
}

void CDlgPrintMain::UpdateOkButton() {
  m_nTab = m_tab.GetCurPage();
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_nTab >= 0 && m_nTab <= 2 && GetPageCount() > 0);
}

void CDlgPrintMain::EnablePageRange(BOOL on) {
  for (UINT id : {IDC_PR_FROM_LABEL, IDC_PR_TO_LABEL, IDC_PR_FROM, IDC_PR_TO, IDC_PR_FROM_SPIN, IDC_PR_TO_SPIN})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

// Preview locks the range fields. With no pages they are emptied and the choice returns to all
// pages; otherwise they start again at 1 to n, so a range typed before is lost.
void CDlgPrintMain::UpdatePageRange() {
  if (!m_hWnd) return;
  if (m_pInfo->m_bPreview) {
    GetDlgItem(IDC_PR_ALL)->EnableWindow(FALSE);
    GetDlgItem(IDC_PR_RANGE)->EnableWindow(FALSE);
    EnablePageRange(FALSE);
    return;
  }
  int n = GetPageCount();
  if (n <= 0) {
    GetDlgItem(IDC_PR_ALL)->EnableWindow(FALSE);
    GetDlgItem(IDC_PR_RANGE)->EnableWindow(FALSE);
    CheckRadioButton(IDC_PR_ALL, IDC_PR_RANGE, IDC_PR_ALL);
    EnablePageRange(FALSE);
    SetDlgItemText(IDC_PR_FROM, "");
    SetDlgItemText(IDC_PR_TO, "");
    return;
  }
  GetDlgItem(IDC_PR_ALL)->EnableWindow(TRUE);
  GetDlgItem(IDC_PR_RANGE)->EnableWindow(TRUE);
  EnablePageRange(IsDlgButtonChecked(IDC_PR_RANGE));
  m_nFrom = 1;
  m_nTo = n;
  for (UINT id : {IDC_PR_FROM_SPIN, IDC_PR_TO_SPIN})
    if (auto* s = static_cast<CSpinButtonCtrl*>(GetDlgItem(id))) {
      s->SetRange(1, (short)std::min(n, 32767));
      s->SetPos(1);
    }
  // Written after SetPos, which may put its own 1 into a buddy edit.
  SetDlgItemInt(IDC_PR_FROM, (UINT)m_nFrom);
  SetDlgItemInt(IDC_PR_TO, (UINT)m_nTo);
}

void CDlgPrintMain::OnPrinterSetup() {
  CPrintDialog setup(TRUE, PD_PRINTSETUP, this);
  if (setup.DoModal() != IDOK) {
    // CommDlgExtendedError gives 0 when the user just cancelled, so the error box appears for real
    // failures alone.
    if (DWORD err = CommDlgExtendedError()) GSysErrorMsgBox(err);
    return;
  }
  if (HDC dc = setup.GetPrinterDC()) {
    // The new context is in place before the old one is deleted, so m_pd.hDC does not point at a
    // deleted one.
    HDC old = m_pInfo->m_pPD->m_pd.hDC;
    m_pInfo->m_pPD->m_pd.hDC = dc;
    if (old) {
      AfxDeletePrinterDC(old);
      ::DeleteDC(old);
    }
  }
  ShowPrinter();
  // Just the tab in front is measured anew; the others do this in OnActivatePage.
  switch (m_nTab) {
    case 0: m_thumb.UpdateLayout(); break;
    case 1: m_photo.UpdateLayout(); break;
    case 2: m_info.Paginate(); break;
    default: break;
  }
  UpdatePageRange();
  CheckRadioButton(IDC_PR_ALL, IDC_PR_RANGE, IDC_PR_ALL);
  EnablePageRange(FALSE);
}

BOOL CDlgPrintMain::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_PR_SETUP && code == BN_CLICKED) {
    OnPrinterSetup();
    return TRUE;
  }
  if (id == IDC_PR_ALL && code == BN_CLICKED) {
    EnablePageRange(FALSE);
    return TRUE;
  }
  if (id == IDC_PR_RANGE && code == BN_CLICKED) {
    EnablePageRange(TRUE);
    return TRUE;
  }
  if (id == IDC_PR_COPIES && code == EN_KILLFOCUS) {
    CString text;
    GetDlgItemText(IDC_PR_COPIES, text);
    // atoi gives 0 for text without a number, which becomes 1; the limits match the spin control's
    // 1 to 100.
    int n = atoi(text);
    n = n > 100 ? 100 : (n >= 1 ? n : 1);
    SetDlgItemInt(IDC_PR_COPIES, (UINT)n);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgPrintMain::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_PR_TAB && hdr->code == (UINT)TCN_SELCHANGE) {
    int sel = m_tab.CTabCtrl::GetCurSel();
    if (sel >= 0 && sel != m_tab.GetCurPage()) m_tab.SetCurSel(sel);
    m_nTab = m_tab.GetCurPage();
    m_bNoRoomShown = FALSE;
    UpdatePageRange();
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

// The current tab's choices are stored before the range is checked, so they remain even when a bad
// range keeps the dialog open.
void CDlgPrintMain::OnOK() {
  m_nTab = m_tab.GetCurPage();
  if (m_pDoc) {
    m_pDoc->m_nPrintTab = m_nTab;
    // Both photo pages write the same word, so the last one confirmed replaces the other's; the
    // information page leaves it alone.
    if (m_nTab == 0) m_pDoc->m_nPrintOptions = m_thumb.GetOptions();
    if (m_nTab == 1) m_pDoc->m_nPrintOptions = m_photo.GetOptions();
    if (m_nTab == 0) m_pDoc->m_nThumbInfo = m_thumb.m_bInfo;
  }
  CString text;
  GetDlgItemText(IDC_PR_COPIES, text);
  int copies = atoi(text);
  m_devMode.copies = (short)(copies > 1 ? copies : 1);
  m_devMode.collate = FALSE;
  m_pInfo->m_pPD->m_pd.nCopies = (WORD)m_devMode.copies;
  UpdateData(TRUE);
  m_tab.UpdatePages(TRUE);
  DWORD& flags = m_pInfo->m_pPD->m_pd.Flags;
  // With PD_PAGENUMS cleared and not set again below, ApplyLayout later makes the range all pages.
  flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_NOSELECTION | PD_NOPAGENUMS);
  if (IsDlgButtonChecked(IDC_PR_RANGE)) {
    int n = GetPageCount();
    int from = (int)GetDlgItemInt(IDC_PR_FROM), to = (int)GetDlgItemInt(IDC_PR_TO);
    // Both ends have to lie within 1 to n. Ends given the wrong way round are not refused: 5 to 3
    // becomes 5 to 5, a single page.
    if (from >= 1 && from <= n && to >= 1 && to <= n) {
      flags |= PD_PAGENUMS | PD_NOSELECTION;
      if (to < from) to = from;
      m_pInfo->m_pPD->m_pd.nFromPage = (WORD)from;
      m_pInfo->m_pPD->m_pd.nToPage = (WORD)to;
      CDialog::OnOK();
    } else {
      CString msg;
      msg.Format("ページ範囲が無効です。\n1 から %d までの数値を指定してください。", n);
      AfxMessageBox(msg, MB_ICONEXCLAMATION);
    }
    return;
  }
  CDialog::OnOK();
}

// Goes by the tab that OnOK left in m_nTab. The sheet is a member of the document, so the caller
// must not delete it; an unknown tab gives null.
CBPrintData* CDlgPrintMain::GetPrintData(CPrintInfo*) {
  switch (m_nTab) {
    case 0: return m_thumb.SetupPrintData();
    case 1: return m_photo.SetupPrintData();
    case 2: return m_info.SetupPrintData();
    default: return nullptr;
  }
}
