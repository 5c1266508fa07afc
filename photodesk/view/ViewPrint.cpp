// Printing and the print preview of the photos: the view's printing
// preparation runs the print dialog (or takes the one the preview's set-up
// ran), the chosen print job draws the pages, and the construction carries
// the print mark from the start until the printing or the preview ends.
#include "QvDBMainView.h"

#include <afxdlgs.h>
#include <afxdocview_.h>

#include <Construction.h>

#include "DeskPrint.h"
#include "DocCmdIds.h"
#include "DocCommands.h"
#include "DocSql.h"
#include "PrintJobs.h"
#include "QvDBMainDoc.h"

namespace {

// A copy of a global memory block (device names or mode).
HGLOBAL CopyGlobal(HGLOBAL h)
{
    if (!h) return nullptr;
    SIZE_T size = ::GlobalSize(h);
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy) return nullptr;
    void* to = ::GlobalLock(copy);
    const void* from = ::GlobalLock(h);
    if (to && from) memcpy(to, from, size);
    ::GlobalUnlock(h);
    ::GlobalUnlock(copy);
    return copy;
}

void ReplaceGlobal(HGLOBAL& h, HGLOBAL by)
{
    if (h) ::GlobalFree(h);
    h = by;
}

}  // namespace

// The print commands are the document's, wherever they come from: it checks
// the other users and keeps their enabling.
BOOL CQvDBMainView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID == ID_FILE_PRINT || nID == ID_FILE_PRINT_PREVIEW) {
        CDocument* doc = GetDocument();
        return doc ? doc->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
    }
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Marks the construction as being printed. Outside the unsorted boxes
// another user working in the construction refuses it, and so does a mark
// that is already set.
BOOL CQvDBMainView::MarkPrinting()
{
    CQvDBMainDoc* doc = GetDocument();
    CConstruction* con = doc ? doc->GetConstruction() : nullptr;
    if (!con || doc->IsNoFillingCab(docview::CabNo(doc))) return TRUE;
    if (doccmd::OtherUsers(con) || !doccmd::TakeAccess(con, ACCESS_PRINT)) {
        CString text;
        text.Format("%sがアクセス中のため印刷または印刷プレビューを実行できません。", "他のユーザ");
        AfxMessageBox(text, MB_OK);
        return FALSE;
    }
    m_nPrintMarkCon = (int)con->ID();
    return TRUE;
}

void CQvDBMainView::ReleasePrintMark()
{
    if (!m_nPrintMarkCon) return;
    CQvDBMainDoc* doc = GetDocument();
    CConstruction* con = doc ? doc->GetConstruction() : nullptr;
    // A construction closed meanwhile lost its marks with its last user.
    if (con && (int)con->ID() == m_nPrintMarkCon) con->ClrAccess(ACCESS_PRINT);
    m_nPrintMarkCon = 0;
}

void CQvDBMainView::EndPrintPreview()
{
    if (CPrintPreviewWnd* open = CPrintPreviewWnd::Of(this)) open->Close();
}

void CQvDBMainView::StartPrint(int print)
{
    // An open preview ends before anything else is printed.
    EndPrintPreview();
    if (print) {
        if (!MarkPrinting()) return;
        m_bPrintRequest = 1;
        CView::OnFilePrint();
        m_bPrintRequest = 0;
        // However the printing ended (the file dialog cancelled after the
        // print dialog, too), the mark goes with it.
        ReleasePrintMark();
        return;
    }
    if (!PrintPreview()) return;
    if (!DoPrintPreview()) {
        m_pSavedPrintInfo.reset();
        ReleasePrintMark();
    }
}

BOOL CQvDBMainView::PrintPreview()
{
    if (!MarkPrinting()) return FALSE;
    m_bPrintRequest = 0;
    // The saved print information starts from the program's printer.
    m_pSavedPrintInfo = std::make_unique<CPrintInfo>();
    m_pSavedPrintInfo->m_bPreview = TRUE;
    CPrintDialog* pd = m_pSavedPrintInfo->m_pPD;
    AfxGetPrinterSettings(&pd->m_pd.hDevNames, &pd->m_pd.hDevMode);
    m_pPrintData = RunPrintDialog(GetDocument(), m_pSavedPrintInfo.get());
    if (!m_pPrintData) {
        m_pSavedPrintInfo.reset();
        ReleasePrintMark();
        return FALSE;
    }
    return TRUE;
}

BOOL CQvDBMainView::OnPreparePrinting(CPrintInfo* pInfo)
{
    if (m_bPrintRequest) {
        m_pPrintData = RunPrintDialog(GetDocument(), pInfo);
        if (!m_pPrintData) ReleasePrintMark();
        return m_pPrintData != nullptr;
    }
    // The preview takes what its set-up chose: printer, page range, options,
    // user data and drawing area, and the printer DC made for them.
    if (!m_pSavedPrintInfo) {
        ReleasePrintMark();
        return FALSE;
    }
    CPrintInfo& saved = *m_pSavedPrintInfo;
    PRINTDLG& from = saved.m_pPD->m_pd;
    PRINTDLG& to = pInfo->m_pPD->m_pd;
    ReplaceGlobal(to.hDevNames, CopyGlobal(from.hDevNames));
    ReplaceGlobal(to.hDevMode, CopyGlobal(from.hDevMode));
    if (to.hDC && to.hDC != from.hDC) {
        AfxDeletePrinterDC(to.hDC);
        ::DeleteDC(to.hDC);
    }
    to.hDC = from.hDC;
    from.hDC = nullptr;
    to.Flags = from.Flags;
    to.nFromPage = from.nFromPage;
    to.nToPage = from.nToPage;
    to.nMinPage = from.nMinPage;
    to.nMaxPage = from.nMaxPage;
    to.nCopies = from.nCopies;
    pInfo->m_dwFlags = saved.m_dwFlags;
    pInfo->m_lpUserData = saved.m_lpUserData;
    pInfo->m_rectDraw = saved.m_rectDraw;
    pInfo->m_strOutputFile = saved.m_strOutputFile;
    m_pSavedPrintInfo.reset();
    return TRUE;
}

void CQvDBMainView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // The pages are laid out for the paper and orientation the print dialog
    // ended with; the copies stay the ones asked for in the dialog.
    if (HGLOBAL mode = pInfo->m_pPD->m_pd.hDevMode) {
        if (const DEVMODE* dm = static_cast<const DEVMODE*>(::GlobalLock(mode))) {
            DEVMODE layout = *dm;
            layout.dmFields &= ~DM_COPIES;
            AfxResetPrinterDC(pDC->GetSafeHdc(), &layout);
            ::GlobalUnlock(mode);
        }
    }
    if (m_pPrintData) m_pPrintData->BeginPrinting(pDC, pInfo);
}

void CQvDBMainView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!m_pPrintData) return;
    int saved = pDC->SaveDC();
    MoveToPrintableArea(pDC);
    m_pPrintData->PrintPage(pDC, pInfo);
    pDC->RestoreDC(saved);
}

void CQvDBMainView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_pPrintData) m_pPrintData->EndPrinting(pDC, pInfo);
    m_pPrintData = nullptr;
    ReleasePrintMark();
}

void CQvDBMainView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CView* pView)
{
    CView::OnEndPrintPreview(pDC, pInfo, point, pView);
    ReleasePrintMark();
}
