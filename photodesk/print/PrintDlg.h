// The print dialog: printer, paper and orientation, copies and page range,
// and one tab per kind of printout (thumbnail sheets, photo sheets, the
// program's own kinds, the information sheet). The page of the chosen tab
// fills its print job. What the pages print and the settings they start
// from come from the program through its print host (PrintSource.h).
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <PhotoCtrls.h>

#include "PrintJobs.h"

class CPrintInfo;
class CDlgPrintMain;

class CPrintPage : public CFormTabPage {
public:
    CPrintPage(UINT id, CPrintInfo* info, CPrintHost* host) : CFormTabPage(id), m_pInfo(info), m_pHost(host) {}
    CDlgPrintMain* Main() const { return reinterpret_cast<CDlgPrintMain*>(m_pOwner); }
    virtual CBPrintData* GetPrintData(CPrintInfo* info) = 0;
    // The layout for the current printer, with the page count.
    virtual void Layout() = 0;
    // OK may print this page's sheet.
    virtual bool CanPrint() const { return m_nPages > 0; }
    int m_nPages = 0;

protected:
    CPrintInfo* m_pInfo;
    CPrintHost* m_pHost;
    CSize PageTwips() const;
    int Scope() const;  // 0, 1, 2 from the box radios
    void SetScope(int scope);
    // The header and footer choices (page number, construction name on the
    // check box conId, box name), where the program has them.
    void ShowShared(UINT conId);
    void StoreShared(UINT conId);
    void PutShared(CBPrintData& job);
    void SetNumber(UINT id, int n);
    void SetPageNumbers(CPrintInfo* info, int pages);
    void UnsortedCaptions();
    // The kind radios choose the selected photos (the box alone) instead of
    // kinds of photo.
    bool KindIsSelection() const;
};

class CThumbPrintPage : public CPrintPage {
public:
    CThumbPrintPage(CPrintInfo* info, CPrintHost* host);
    BOOL OnInitDialog() override;
    void OnActivatePage() override;
    CBPrintData* GetPrintData(CPrintInfo* info) override;
    void Layout() override;
    void Count();
    unsigned GetMode();
    int m_nScope = 0, m_nKind = 0, m_nSize = 0, m_bBreak = 1, m_bInfo = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Read();
};

class CPhotoPrintPage : public CPrintPage {
public:
    CPhotoPrintPage(CPrintInfo* info, CPrintHost* host);
    BOOL OnInitDialog() override;
    void OnActivatePage() override;
    CBPrintData* GetPrintData(CPrintInfo* info) override;
    void Layout() override;
    void Count();
    unsigned GetMode();
    int m_nScope = 0, m_nPerSheet = 1, m_bSelected = 0, m_bBreak = 1;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Read();
};

class CInfoPrintPage : public CPrintPage {
public:
    CInfoPrintPage(CPrintInfo* info, CPrintHost* host);
    BOOL OnInitDialog() override;
    void OnActivatePage() override;
    CBPrintData* GetPrintData(CPrintInfo* info) override;
    void Layout() override;
    int m_nKind = INFO_ALL;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CDlgPrintMain : public CDialog {
public:
    CDlgPrintMain(CPrintInfo* info, CPrintHost* host, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    CBPrintData* GetPrintData(CPrintInfo* info);
    int GetPageCount() const;
    void UpdateOkButton();
    void UpdatePageRange();
    HDC PrinterDC() const;
    CPrintPage* CurrentPage() const;
    // A sheet without room for one photo or one row: said once a tab.
    void ReportNoRoom(bool rows = false);
    bool m_bNoRoomShown = false;

    CPrintInfo* m_pInfo;
    CPrintHost* m_pHost;
    CFormTabCtrl m_tab;
    CThumbPrintPage m_thumb;
    CPhotoPrintPage m_photo;
    CInfoPrintPage m_infoPage;
    CString m_strDevice;
    // The paper code and orientation of the chosen printer.
    int m_nPaper = 9;            // A4
    int m_nOrientation = 1;      // 1 portrait, 2 landscape
    int m_nTab = 0;

protected:
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void EnableRange(BOOL on);
    void ShowPrinter();
    void OnPrinterSetup();
    void ClampCopies();
};

// The paper code (0 for a size of its own) and the orientation (1 portrait,
// 2 landscape) of a printer DC's pages.
void PrinterPaper(HDC hdc, int& paper, int& orientation);

// The paper name of a paper code ("サイズ不明の用紙" for an unknown code).
CString PaperName(int code);
