// The printing loop of a job: the pages of the print information's range on
// its printer DC, to a printer or into a PDF file.
#include "PrintRun.h"

#include "PrintJobs.h"

#include <afxdocview_.h>
#include <afxdlgs.h>
#include <afxtesthook.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

CString DefaultPrinterName()
{
    CPrintDialog probe(TRUE);
    AfxGetPrinterSettings(&probe.m_pd.hDevNames, &probe.m_pd.hDevMode);
    return probe.GetDeviceName();
}

HDC CreateProgramPrinterDC()
{
    HGLOBAL names = nullptr, mode = nullptr;
    AfxGetPrinterSettings(&names, &mode);
    HDC hdc = AfxCreatePrinterDCFromSettings(names, mode);
    ::GlobalFree(names);
    ::GlobalFree(mode);
    return hdc;
}

namespace {

// The folder of this process's previews: made once, private (mkdtemp, mode
// 0700) in the user's temporary folder, and removed with every preview in
// it when the program ends (the desktop's viewer shows a preview after the
// print has returned, so a preview lives as long as the program).
std::string PreviewFolder()
{
    static const std::string folder = [] {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) dir = "/tmp";
        std::string tmpl = (dir / "photodesk-XXXXXX").string();
        if (!mkdtemp(&tmpl[0])) return std::string();
        static const std::string* keep = new std::string(tmpl);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*keep, ignored);
        });
        return tmpl;
    }();
    return folder;
}

}  // namespace

CString PreviewFileName()
{
    std::string folder = PreviewFolder();
    if (folder.empty()) return CString();
    // A new file of its own (mkstemps, mode 0600): no name to guess, nothing
    // another account could have put there first.
    std::string tmpl = folder + "/preview-XXXXXX.pdf";
    int fd = mkstemps(&tmpl[0], 4);
    if (fd < 0) return CString();
    close(fd);
    return tmpl.c_str();
}

BOOL RunPrintJob(CBPrintData* job, CPrintInfo* info, const char* title)
{
    if (!job || !info) return FALSE;
    HDC hdc = info->m_pPD->m_pd.hDC;
    if (!hdc) {
        hdc = CreateProgramPrinterDC();
        info->m_pPD->m_pd.hDC = hdc;
    }
    if (!hdc) {
        AfxMessageBox("プリンタが見つかりません。プリンタの設定を確認してください。", MB_ICONEXCLAMATION);
        return FALSE;
    }
    CString output = info->m_strOutputFile;
    if (AfxIsPdfPrinterDC(hdc) && output.IsEmpty()) {
        if (info->m_bPreview) {
            output = PreviewFileName();
            if (output.IsEmpty()) {
                AfxMessageBox("印刷プレビューの一時ファイルを作成できませんでした。", MB_ICONEXCLAMATION);
                return FALSE;
            }
        } else {
            CFileDialog dlg(FALSE, "pdf", CString(title) + ".pdf", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                            "PDF ファイル (*.pdf)|*.pdf||", AfxGetMainWnd());
            if (dlg.DoModal() != IDOK) return FALSE;
            output = dlg.GetPathName();
        }
    }
    if (!output.IsEmpty()) AfxSetPrinterOutput(hdc, output);

    CDC dc;
    dc.Attach(hdc);
    dc.m_bPrinting = TRUE;
    job->BeginPrinting(&dc, info);
    if (AfxPrinterStartDoc(hdc, title && *title ? title : "PhotoDesk") <= 0) {
        job->EndPrinting(&dc, info);
        dc.Detach();
        AfxMessageBox("印刷を開始できませんでした。", MB_ICONEXCLAMATION);
        return FALSE;
    }
    BOOL ok = TRUE;
    UINT from = info->GetFromPage(), to = info->GetToPage();
    // Copies are not collated: each page as many times as asked, one after
    // the other. A file is written once.
    int copies = AfxIsPdfPrinterDC(hdc) ? 1 : std::max(1, (int)info->m_pPD->m_pd.nCopies);
    for (info->m_nCurPage = from; info->m_nCurPage <= to && ok; ++info->m_nCurPage)
        for (int copy = 0; copy < copies && ok; copy++) {
            int saved = dc.SaveDC();
            if (AfxPrinterStartPage(hdc) <= 0) {
                ok = FALSE;
            } else {
                MoveToPrintableArea(&dc);
                job->PrintPage(&dc, info);
                if (AfxPrinterEndPage(hdc) <= 0) ok = FALSE;
            }
            dc.RestoreDC(saved);
        }
    job->EndPrinting(&dc, info);
    if (ok)
        ok = AfxPrinterEndDoc(hdc) > 0;
    else
        AfxPrinterAbortDoc(hdc);
    dc.Detach();
    if (!ok) AfxMessageBox("印刷中にエラーが発生しました。", MB_ICONEXCLAMATION);
    if (ok) info->m_strOutputFile = output;
    return ok;
}

BOOL PrintJobToPdf(CBPrintData* job, int pages, const char* pdf, BOOL preview)
{
    CPrintInfo info;
    info.m_bPreview = preview;
    info.m_pPD->m_pd.hDC = AfxCreatePrinterDC("PDF", pdf);
    info.m_strOutputFile = pdf;
    info.SetMinPage(1);
    info.SetMaxPage(pages);
    if (pages < 1) return FALSE;
    return RunPrintJob(job, &info, "PhotoDesk");
}

CSize PdfPrintableTwips()
{
    HDC hdc = AfxCreatePrinterDC("PDF", nullptr);
    if (!hdc) return CSize(0, 0);
    CDC dc;
    dc.Attach(hdc);
    CSize size = PrintableTwips(&dc);
    dc.Detach();
    ::DeleteDC(hdc);
    return size;
}
