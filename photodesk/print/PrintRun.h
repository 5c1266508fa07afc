// Running a print job through a printer DC.
#pragma once
#include <afxwin.h>

class CBPrintData;
class CPrintInfo;

// The printer the print dialog starts from: $NX_PRINTER, else the PDF
// printer.
CString DefaultPrinterName();
// Where a preview is written.
CString PreviewFileName();
// Prints the pages of the info's range (its printer DC, made for the
// default printer when it has none). A PDF printer writes the info's output
// file; without one a preview goes to PreviewFileName() and a print asks
// for a file. TRUE when every page was printed.
BOOL RunPrintJob(CBPrintData* job, CPrintInfo* info, const char* title);
// Prints pages 1 to pages of a job into a PDF file.
BOOL PrintJobToPdf(CBPrintData* job, int pages, const char* pdf, BOOL preview = FALSE);
