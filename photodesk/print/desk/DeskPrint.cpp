// Printing in the photo management program: the construction's photos in
// the photo database as the print jobs' source, the list form tab and the
// print command.
#include "DeskPrint.h"

#include <afxdocview_.h>
#include <afxdlgs.h>

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <MessageDlg.h>
#include <Picture.h>
#include <Recset.h>
#include <SiteFields.h>
#include <afxtesthook.h>
#include <imgfile.h>
#include <shell/shell.h>

#include "DlgListForm.h"
#include "DocCommands.h"
#include "MainOption.h"
#include "PrintRun.h"
#include "QvDBMainDoc.h"
#include "print_res.h"

#include <algorithm>

PrintRunState::PrintRunState()
{
    m_thumb.m_pSource = &m_photos;
    m_photo.m_pSource = &m_photos;
    m_info.m_pSource = &m_infoSource;
    // The header and footer show only what the user ticks.
    m_thumb.m_bPageNo = m_thumb.m_bConName = m_thumb.m_bCabName = 0;
    m_photo.m_bPageNo = m_photo.m_bConName = m_photo.m_bCabName = 0;
    m_thumb.m_bInfoItems = 1;
}

PrintRunState& ThePrintState()
{
    static PrintRunState state;
    return state;
}

CConstruction* PrintConstruction(CQvDBMainDoc* doc)
{
    if (!doc) return nullptr;
    if (doc->GetNoFilling() && doc->IsNoFillingCab(doc->m_nCurCab)) return doc->GetNoFilling();
    return doc->GetConstruction();
}

namespace {

bool Unsorted(CQvDBMainDoc* doc)
{
    return doc && doc->GetNoFilling() && doc->IsNoFillingCab(doc->m_nCurCab);
}

// The photos selected in the photo view.
void TakeSelection(CQvDBMainDoc* doc, CConstructionPhotos& source)
{
    source.m_selected.clear();
    CArray<long, long&> ids;
    docview::SelectedIds(doc, ids);
    for (int i = 0; i < ids.GetSize(); i++) source.m_selected.insert(ids[i]);
}

}  // namespace

// ---- The print dialog's program side -------------------------------------------------------

CDeskPrintHost::CDeskPrintHost(CQvDBMainDoc* doc, CPrintInfo* info) : m_pDoc(doc), m_list(info, this, doc)
{
    PrintRunState& st = ThePrintState();
    st.m_photos.m_pCon = PrintConstruction(doc);
    st.m_infoSource.m_pCon = doc ? doc->GetConstruction() : nullptr;
    TakeSelection(doc, st.m_photos);
    CPrintSettings& s = st.m_settings;
    s.m_bPageNo = MainOption.m_bPrtPageNo ? 1 : 0;
    s.m_bConName = MainOption.m_bPrtConName ? 1 : 0;
    s.m_bCabName = MainOption.m_bPrtCabName ? 1 : 0;
    s.m_nSetting = (unsigned)MainOption.m_nPrtSetting;
    s.m_nTab = std::max(0, MainOption.m_nPrtTab);
    s.m_bThumbInfo = MainOption.m_bPrtThumbInfo ? 1 : 0;
}

CDeskPrintHost::~CDeskPrintHost()
{
    // The header and footer choices are kept as soon as they are clicked,
    // also when the dialog is cancelled; the rest only on OK.
    const CPrintSettings& s = ThePrintState().m_settings;
    MainOption.m_bPrtPageNo = s.m_bPageNo;
    MainOption.m_bPrtConName = s.m_bConName;
    MainOption.m_bPrtCabName = s.m_bCabName;
    MainOption.m_nPrtSetting = (int)s.m_nSetting;
    MainOption.m_nPrtTab = s.m_nTab;
    MainOption.m_bPrtThumbInfo = s.m_bThumbInfo;
}

CPrintSettings& CDeskPrintHost::Settings()
{
    return ThePrintState().m_settings;
}

CPrintPictData& CDeskPrintHost::ThumbJob()
{
    return ThePrintState().m_thumb;
}

CPrintImageData& CDeskPrintHost::PhotoJob()
{
    return ThePrintState().m_photo;
}

CPrintInfoData& CDeskPrintHost::InfoJob()
{
    return ThePrintState().m_info;
}

DWORD_PTR CDeskPrintHost::ScopeBox(int scope)
{
    if (scope == 0) {
        CConstruction* con = PrintConstruction(m_pDoc);
        return con ? (DWORD_PTR)con->RootID() : 0;
    }
    return m_pDoc ? (DWORD_PTR)m_pDoc->m_nCurCab : 0;
}

bool CDeskPrintHost::Unsorted()
{
    return ::Unsorted(m_pDoc);
}

void CDeskPrintHost::AddPages(CDlgPrintMain& dlg)
{
    if (Unsorted()) return;
    dlg.m_tab.AddPage(&m_list, "一覧印刷");
    dlg.m_tab.AddPage(&dlg.m_infoPage, "基礎・工事情報");
}

void CDeskPrintHost::PrepareThumbJob(CPrintPictData& job)
{
    job.m_labelItems.RemoveAll();
    if (MainOption.m_pThumbTitle) job.m_labelItems.Copy(*MainOption.m_pThumbTitle);
}

// ---- List forms ----------------------------------------------------------------------------

CListPrintPage::CListPrintPage(CPrintInfo* info, CPrintHost* host, CQvDBMainDoc* doc)
    : CPrintPage(IDD_PRINT_LIST, info, host), m_pDoc(doc)
{
    CPrintSettings& st = host->Settings();
    m_nScope = std::min(2u, st.m_nSetting & 3);
    m_nKind = std::min(2u, (st.m_nSetting >> 2) & 3);
    m_bBreak = (st.m_nSetting & 0xF000) ? 0 : 1;
}

BOOL CListPrintPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetScope(m_nScope);
    CheckRadioButton(IDC_PR_KIND_ALL, IDC_PR_KIND_ALBUM, IDC_PR_KIND_ALL + m_nKind);
    CheckDlgButton(IDC_PR_BREAK, m_bBreak);
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_PR_FORMS));
    CListFormFile& forms = ThePrintState().m_forms;
    for (int i = 0; list && i < forms.FormCount(); i++) list->AddString(forms.Form(i)->m_strName);
    ShowShared(IDC_PR_ITEMS);
    UpdateButtons();
    return TRUE;
}

void CListPrintPage::Read()
{
    if (!m_hWnd) return;
    m_nScope = Scope();
    m_nKind = IsDlgButtonChecked(IDC_PR_KIND_ALBUM) ? 2 : IsDlgButtonChecked(IDC_PR_KIND_SUBMIT) ? 1 : 0;
    m_bBreak = IsDlgButtonChecked(IDC_PR_BREAK) ? 1 : 0;
}

void CListPrintPage::Layout()
{
    Read();
    CListBox* list = m_hWnd ? static_cast<CListBox*>(GetDlgItem(IDC_PR_FORMS)) : nullptr;
    int sel = list ? list->GetCurSel() : -1;
    CListFormFile& forms = ThePrintState().m_forms;
    if (sel < 0 || sel >= forms.FormCount()) {
        m_nPages = 0;
        return;
    }
    m_pForm = forms.Form(sel);
    m_pForm->m_bPageBreak = m_bBreak;
    PutShared(*m_pForm);
    m_pForm->m_pCon = PrintConstruction(m_pDoc);
    m_pForm->m_pSource = &ThePrintState().m_photos;
    int n = m_pForm->SelectPictures(m_pHost->ScopeBox(m_nScope), m_nKind * 4 + m_nScope);
    SetNumber(IDC_PR_COUNT, n);
    CSize page = PageTwips();
    m_pForm->m_nPageWidth = page.cx;
    m_pForm->m_nPageHeight = page.cy;
    m_nPages = m_pForm->CountTablePages();
    if (m_pForm->m_nRowsPerPage == 0 && Main()) Main()->ReportNoRoom(true);
    SetNumber(IDC_PR_PAGES, m_nPages);
}

void CListPrintPage::UpdateButtons()
{
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_PR_FORMS));
    int sel = list ? list->GetCurSel() : -1;
    CListFormFile& forms = ThePrintState().m_forms;
    bool editable = sel >= 0 && sel < forms.FormCount() && !forms.Form(sel)->m_bSystem;
    if (sel >= 0 && sel < forms.FormCount()) m_pForm = forms.Form(sel);
    for (UINT id : {IDC_PR_FORM_EDIT, IDC_PR_FORM_DELETE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(editable);
    if (Main()) Main()->UpdateOkButton();
}

CBPrintData* CListPrintPage::GetPrintData(CPrintInfo* info)
{
    if (!m_pForm) {
        info->SetMaxPage(0);
        return nullptr;
    }
    m_nPages = m_pForm->CountTablePages();
    SetPageNumbers(info, m_nPages);
    return m_pForm;
}

void CListPrintPage::OnActivatePage()
{
    UpdateButtons();
    ShowShared(IDC_PR_ITEMS);
    Layout();
    if (Main()) Main()->UpdatePageRange();
}

void CListPrintPage::NewForm()
{
    auto* form = new CListFormData;
    form->m_pCon = PrintConstruction(m_pDoc);
    CListFormFile& forms = ThePrintState().m_forms;
    CDlgListFormSet dlg(form, &forms, this);
    if (dlg.DoModal() != IDOK) {
        delete form;
        return;
    }
    forms.AddForm(form);
    forms.Save();
    if (CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_PR_FORMS))) list->AddString(form->m_strName);
    m_pForm = form;
}

void CListPrintPage::EditForm()
{
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_PR_FORMS));
    int sel = list ? list->GetCurSel() : -1;
    CListFormFile& forms = ThePrintState().m_forms;
    if (sel < 0 || sel >= forms.FormCount()) return;
    CListFormData* form = forms.Form(sel);
    // A system form is opened only while Ctrl is held.
    if (form->m_bSystem && !(::GetKeyState(VK_CONTROL) & 0x8000)) return;
    CDlgListFormSet dlg(form, &forms, this);
    if (dlg.DoModal() == IDOK) forms.Save();
    list->DeleteString(sel);
    list->InsertString(sel, form->m_strName);
    list->SetCurSel(sel);
    Layout();
}

void CListPrintPage::DeleteForm()
{
    CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_PR_FORMS));
    int sel = list ? list->GetCurSel() : -1;
    CListFormFile& forms = ThePrintState().m_forms;
    if (sel >= 0 && sel < forms.FormCount() && !forms.Form(sel)->m_bSystem &&
        AfxMessageBox("印刷書式を削除してよろしいですか？", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) {
        forms.RemoveForm(forms.Form(sel));
        forms.Save();
        list->DeleteString(sel);
        m_pForm = nullptr;
        m_nPages = 0;
    }
    UpdateButtons();
}

BOOL CListPrintPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
        case IDC_PR_SCOPE_ALL: case IDC_PR_SCOPE_BELOW: case IDC_PR_SCOPE_BOX:
        case IDC_PR_KIND_ALL: case IDC_PR_KIND_SUBMIT: case IDC_PR_KIND_ALBUM: case IDC_PR_BREAK:
            if (id == IDC_PR_BREAK) ShowShared(IDC_PR_ITEMS);
            Layout();
            UpdateButtons();
            if (Main()) Main()->UpdatePageRange();
            return TRUE;
        case IDC_PR_PAGENO: case IDC_PR_ITEMS: case IDC_PR_CABNAME:
            StoreShared(IDC_PR_ITEMS);
            Layout();
            return TRUE;
        case IDC_PR_FORMS:
            if (code == LBN_SELCHANGE) {
                Layout();
                UpdateButtons();
                if (Main()) Main()->UpdatePageRange();
            } else if (code == LBN_DBLCLK) {
                EditForm();
                UpdateButtons();
            }
            return TRUE;
        case IDC_PR_FORM_NEW:
            NewForm();
            UpdateButtons();
            return TRUE;
        case IDC_PR_FORM_EDIT:
            EditForm();
            UpdateButtons();
            return TRUE;
        case IDC_PR_FORM_DELETE:
            DeleteForm();
            return TRUE;
        default:
            return CFormTabPage::OnCommand(wParam, lParam);
    }
}

// ---- The print command ----------------------------------------------------------------------

CBPrintData* RunPrintDialog(CQvDBMainDoc* doc, CPrintInfo* info)
{
    PrintRunState& st = ThePrintState();
    if (!st.m_forms.m_bLoaded) {
        CString path = CListFormFile::DefaultPath();
        if (!path.IsEmpty()) st.m_forms.Load(path);
    }
    info->m_lpUserData = doc;
    CDeskPrintHost host(doc, info);
    CDlgPrintMain dlg(info, &host, docview::Wnd(doc));
    if (dlg.DoModal() != IDOK) return nullptr;
    // The printer the dialog ended with (its set-up may have changed it)
    // is the one the pages are laid out for.
    CPrintDialog* pd = info->m_pPD;
    if (pd->m_pd.hDevNames) ::GlobalFree(pd->m_pd.hDevNames);
    if (pd->m_pd.hDevMode) ::GlobalFree(pd->m_pd.hDevMode);
    pd->m_pd.hDevNames = pd->m_pd.hDevMode = nullptr;
    AfxGetPrinterSettings(&pd->m_pd.hDevNames, &pd->m_pd.hDevMode);
    // The page range of the dialog decides what is printed; the jobs' own
    // page numbers only fill in what the user left open.
    WORD from = pd->m_pd.nFromPage, to = pd->m_pd.nToPage;
    DWORD ranged = pd->m_pd.Flags & PD_PAGENUMS;
    CBPrintData* job = dlg.GetPrintData(info);
    if (!job) return nullptr;
    if (ranged) {
        pd->m_pd.nFromPage = from;
        pd->m_pd.nToPage = to;
    }
    if (info->GetMaxPage() < 1) {
        AfxMessageBox("印刷するページがありません。", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return job;
}

int RunPrintCommand(CQvDBMainDoc* doc, int print)
{
    CPrintInfo info;
    info.m_bPreview = print ? FALSE : TRUE;
    CBPrintData* job = RunPrintDialog(doc, &info);
    if (!job) return 0;
    CConstruction* con = doc ? doc->GetConstruction() : nullptr;
    CString title = con ? CString(con->Name()) : CString("PhotoDesk");
    BOOL ok = RunPrintJob(job, &info, title);
    // The preview is the PDF shown by the desktop's viewer.
    if (ok && !print && !AfxTestHook::IsInstalled()) shell::Open(nullptr, "open", info.m_strOutputFile);
    return ok ? 1 : 0;
}
