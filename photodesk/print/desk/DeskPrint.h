// Printing in the photo management program: the photos of a construction
// in the photo database as the print jobs' source, the list form tab, the
// print settings of the program run and the print command.
#pragma once
#include <afxwin.h>

#include "ConstructionPhotos.h"
#include "ListForm.h"
#include "PrintDlg.h"

class CConstruction;
class CCabinet;
class CPicture;
class CQvDBMainDoc;

// What printing keeps for the program run: the settings, the jobs, their
// photo sources and the list form file.
struct PrintRunState {
    PrintRunState();
    CPrintSettings m_settings;
    CConstructionPhotos m_photos;  // the construction printed (the unsorted boxes' while in them)
    CConstructionPhotos m_infoSource;  // the construction itself, for its information
    CPrintPictData m_thumb;
    CPrintImageData m_photo;
    CPrintInfoData m_info;
    CListFormFile m_forms;
};
PrintRunState& ThePrintState();

// The construction printed and the box "all boxes" starts from: the
// unsorted boxes while the current box is one of them.
CConstruction* PrintConstruction(CQvDBMainDoc* doc);

class CListPrintPage : public CPrintPage {
public:
    CListPrintPage(CPrintInfo* info, CPrintHost* host, CQvDBMainDoc* doc);
    BOOL OnInitDialog() override;
    void OnActivatePage() override;
    CBPrintData* GetPrintData(CPrintInfo* info) override;
    void Layout() override;
    bool CanPrint() const override { return HasForm() && m_nPages > 0; }
    bool HasForm() const { return m_pForm != nullptr; }
    int m_nScope = 0, m_nKind = 0, m_bBreak = 1;
    CListFormData* m_pForm = nullptr;

protected:
    CQvDBMainDoc* m_pDoc;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Read();
    void UpdateButtons();
    void NewForm();
    void EditForm();
    void DeleteForm();
};

// The program side of the print dialog for a document.
class CDeskPrintHost : public CPrintHost {
public:
    // The dialog starts from the choices of the option record and leaves
    // its own there, so that they outlive the program run.
    CDeskPrintHost(CQvDBMainDoc* doc, CPrintInfo* info);
    ~CDeskPrintHost() override;
    CPrintSettings& Settings() override;
    CPrintPictData& ThumbJob() override;
    CPrintImageData& PhotoJob() override;
    CPrintInfoData& InfoJob() override;
    DWORD_PTR ScopeBox(int scope) override;
    bool Unsorted() override;
    bool HeaderChoices() const override { return true; }
    void AddPages(CDlgPrintMain& dlg) override;
    void PrepareThumbJob(CPrintPictData& job) override;
    CString PaperText(int code) override { return PaperName(code); }

    CQvDBMainDoc* m_pDoc;
    CListPrintPage m_list;
};

// Runs the print dialog for the document on a print information (its
// printer DC, page range and copies; its printer settings are left as the
// dialog ended) and gives the job of the chosen tab, or null when the
// dialog was cancelled or there is nothing to print.
CBPrintData* RunPrintDialog(CQvDBMainDoc* doc, CPrintInfo* info);
// Runs the print dialog for the document and prints (print 1) or writes
// and shows the preview (print 0). TRUE when something was printed.
int RunPrintCommand(CQvDBMainDoc* doc, int print);
// Sets the print entries of the photo tools' dialog table.
void InstallPrintDialogs();
