// The print dialog: printer, paper and orientation, copies and page range,
// and one tab per kind of printout (thumbnail sheets, photo sheets, list
// forms, construction information). The page of the chosen tab fills its
// print job.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <PhotoCtrls.h>

#include "ListForm.h"
#include "PrintJobs.h"

class CQvDBMainDoc;
class CPrintInfo;
class CDlgPrintMain;

// What printing keeps for the program run: the jobs, the last choices and
// the list form file.
struct PrintRunState {
    unsigned m_nSetting = 0;  // the print setting word
    int m_nTab = 0;           // the tab to reopen
    int m_bThumbInfo = 0;     // thumbnails print their display items
    // Header and footer choices shared by every page.
    int m_bPageNo = 0, m_bConName = 0, m_bCabName = 0;
    CPrintPictData m_thumb;
    CPrintImageData m_photo;
    CPrintInfoData m_info;
    CListFormFile m_forms;
};
PrintRunState& ThePrintState();

// The construction printed and the box "all boxes" starts from: the
// unsorted boxes while the current box is one of them.
CConstruction* PrintConstruction(CQvDBMainDoc* doc);

class CPrintPage : public CFormTabPage {
public:
    CPrintPage(UINT id, CPrintInfo* info, CQvDBMainDoc* doc) : CFormTabPage(id), m_pInfo(info), m_pDoc(doc) {}
    CDlgPrintMain* Main() const { return reinterpret_cast<CDlgPrintMain*>(m_pOwner); }
    virtual CBPrintData* GetPrintData(CPrintInfo* info) = 0;
    // The layout for the current printer, with the page count.
    virtual void Layout() = 0;
    int m_nPages = 0;

protected:
    CPrintInfo* m_pInfo;
    CQvDBMainDoc* m_pDoc;
    CSize PageTwips() const;
    int Scope() const;                 // 0, 1, 2 from the box radios
    void SetScope(int scope);
    int ScopeBox(int scope) const;     // the box a scope starts from
    void ShowShared(UINT conId);
    void StoreShared(UINT conId);
    void PutShared(CBPrintData& job);
    void SetNumber(UINT id, int n);
    void SetPageNumbers(CPrintInfo* info, int pages);
    void UnsortedCaptions();
};

class CThumbPrintPage : public CPrintPage {
public:
    CThumbPrintPage(CPrintInfo* info, CQvDBMainDoc* doc);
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
    CPhotoPrintPage(CPrintInfo* info, CQvDBMainDoc* doc);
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

class CListPrintPage : public CPrintPage {
public:
    CListPrintPage(CPrintInfo* info, CQvDBMainDoc* doc);
    BOOL OnInitDialog() override;
    void OnActivatePage() override;
    CBPrintData* GetPrintData(CPrintInfo* info) override;
    void Layout() override;
    bool HasForm() const { return m_pForm != nullptr; }
    int m_nScope = 0, m_nKind = 0, m_bBreak = 1;
    CListFormData* m_pForm = nullptr;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Read();
    void UpdateButtons();
    void NewForm();
    void EditForm();
    void DeleteForm();
};

class CInfoPrintPage : public CPrintPage {
public:
    CInfoPrintPage(CPrintInfo* info, CQvDBMainDoc* doc);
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
    CDlgPrintMain(CPrintInfo* info, CQvDBMainDoc* doc, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    CBPrintData* GetPrintData(CPrintInfo* info);
    int GetPageCount() const;
    void UpdateOkButton();
    void UpdatePageRange();
    HDC PrinterDC() const;
    CPrintPage* CurrentPage() const;
    // A sheet without room for one photo or one row: said once a dialog.
    void ReportNoRoom(bool rows);
    bool m_bNoRoomShown = false;

    CPrintInfo* m_pInfo;
    CQvDBMainDoc* m_pDoc;
    CFormTabCtrl m_tab;
    CThumbPrintPage m_thumb;
    CPhotoPrintPage m_photo;
    CListPrintPage m_list;
    CInfoPrintPage m_infoPage;
    CString m_strDevice;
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

// The paper name of a paper code ("サイズ不明の用紙" for an unknown code).
CString PaperName(int code);

// Runs the print dialog for the document and prints (print 1) or writes
// and shows the preview (print 0). TRUE when something was printed.
int RunPrintCommand(CQvDBMainDoc* doc, int print);
// Sets the print entries of the photo tools' dialog table.
void InstallPrintDialogs();
