// Running a print job through a printer DC.
#pragma once
#include <afxwin.h>

class CBPrintData;
class CPrintInfo;

// The printer the print dialog starts from: the one the printer set-up
// chose last, else $NX_PRINTER, the desktop's default printer or the PDF
// printer.
CString DefaultPrinterName();
// A printer DC for that printer with the paper and orientation chosen.
HDC CreateProgramPrinterDC();
// Where a preview is written.
CString PreviewFileName();
// Prints the pages of the info's range (its printer DC, made for the
// default printer when it has none). A PDF printer writes the info's output
// file; without one a preview goes to PreviewFileName() and a print asks
// for a file. TRUE when every page was printed.
BOOL RunPrintJob(CBPrintData* job, CPrintInfo* info, const char* title);
// Prints pages 1 to pages of a job into a PDF file.
BOOL PrintJobToPdf(CBPrintData* job, int pages, const char* pdf, BOOL preview = FALSE);
// The area (twips) sheets printed by PrintJobToPdf are laid out in: the PDF
// writer's paper less the sheet margin (PrintableTwips).
CSize PdfPrintableTwips();
