// The list form dialog.
#include "DlgListForm.h"

#include <SiteFields.h>

#include "ListForm.h"
#include "print_res.h"

#include <algorithm>
#include <cstdlib>

namespace {
const char kNewRow[] = "<新規項目>";
const char* const kThumbItems[] = {"写真サムネイル", "参考図サムネイル1", "参考図サムネイル2", "参考図サムネイル3"};
}  // namespace

CDlgListFormSet::CDlgListFormSet(CListFormData* form, CListFormFile* file, CWnd* parent)
    : CDialog(IDD_LIST_FORM, parent), m_pForm(form), m_pFile(file)
{
}

CString CDlgListFormSet::WidthText(int twips)
{
    CString s;
    s.Format("%5.1f", twips * 0.017638888888888888);
    return s;
}

int CDlgListFormSet::WidthTwips(double mm)
{
    return (int)(mm * 56.69291338582677);
}

CString CDlgListFormSet::CleanWidth(const CString& typed)
{
    CString t = typed;
    t.Trim();
    double v;
    if (t.IsEmpty()) {
        v = 25.0;
    } else {
        char* end = nullptr;
        v = strtod(t, &end);
        if (end == (const char*)t || v < 5) v = 5.0;
        if (v > 100) v = 100.0;
    }
    CString s;
    s.Format("%4.1f", v);
    return s;
}

int CDlgListFormSet::CleanLines(const CString& typed)
{
    int v = atoi(typed);
    if (v < 1) return 1;
    if (v > 9) return 9;
    return v;
}

BOOL CDlgListFormSet::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The form keeps its own name until the user confirms.
    SetDlgItemText(IDC_LF_NAME, m_pForm->m_strName.IsEmpty() ? CString("新規一覧フォーム") : m_pForm->m_strName);
    m_nLines = std::min(9, std::max(1, m_pForm->m_nLines));
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_LF_SPIN))) {
        spin->SetBuddy(GetDlgItem(IDC_LF_LINES));
        spin->SetRange(1, 9);
        spin->SetPos(m_nLines);
        spin->ShowWindow(SW_HIDE);
    }
    SetDlgItemInt(IDC_LF_LINES, m_nLines);

    m_items.SubclassDlgItem(IDC_LF_ITEMS, this);
    m_items.SetCols(1);
    m_items.SetFixedCols(0);
    m_items.SetFixedRows(1);
    int rows = 1 + 4 + sitefields::fldPicture.GetSize();
    m_items.SetRows(rows);
    m_items.SetScrollBars(2);
    m_items.SetTextMatrix(0, 0, "項目名");
    m_items.SetCellAlignment(0, 0, 9);
    int r = 1;
    for (const char* n : kThumbItems) m_items.SetTextMatrix(r++, 0, n);
    for (int i = 0; i < sitefields::fldPicture.GetSize(); i++)
        m_items.SetTextMatrix(r++, 0, sitefields::fldPicture.GetAt(i).View());
    m_items.SetRow(1);

    m_columns.SubclassDlgItem(IDC_LF_COLUMNS, this);
    m_columns.SetCols(2);
    m_columns.SetFixedCols(0);
    m_columns.SetFixedRows(1);
    m_columns.SetRows(m_pForm->ItemCount() + 2);
    m_columns.SetTextMatrix(0, 0, "印刷項目");
    m_columns.SetTextMatrix(0, 1, "幅(mm)");
    m_columns.SetCellAlignment(0, 0, 9);
    m_columns.SetCellAlignment(0, 1, 9);
    m_columns.SetScrollBars(2);
    m_columns.SetSelectMode(0);
    for (int i = 0; i < m_pForm->ItemCount(); i++) {
        m_columns.SetTextMatrix(i + 1, 0, m_pForm->Item(i)->m_strName);
        m_columns.SetTextMatrix(i + 1, 1, WidthText(m_pForm->Item(i)->m_nWidth));
    }
    m_columns.SetTextMatrix(m_columns.GetRows() - 1, 0, kNewRow);
    m_columns.SetRow(1);
    m_columns.SetCol(1);
    FitColumns();
    // The system flag starts cleared: confirming asks for it again.
    CheckDlgButton(IDC_LF_SYSTEM, 0);
    UpdateOkButton();
    return TRUE;
}

void CDlgListFormSet::FitColumns()
{
    // Each column takes a grid line of one pixel after it; the columns and
    // their lines stay narrower than the client area, so that the grid has
    // nothing to scroll sideways (columns that fill it exactly leave one
    // pixel to scroll, and the bar shows).
    CRect rc;
    m_columns.GetClientRect(&rc);
    long widthTwips = MulDiv(std::max(0, (int)rc.Width() - 3), 1440, 96);
    m_columns.SetColWidth(0, 2160);
    m_columns.SetColWidth(1, std::max(360L, widthTwips - 2160));
    m_items.GetClientRect(&rc);
    m_items.SetColWidth(0, MulDiv(std::max(0, (int)rc.Width() - 2), 1440, 96));
}

void CDlgListFormSet::UpdateOkButton()
{
    if (m_bUpdating || !m_hWnd) return;
    m_bUpdating = true;
    CString name;
    GetDlgItemText(IDC_LF_NAME, name);
    CString lines;
    GetDlgItemText(IDC_LF_LINES, lines);
    int n = atoi(lines);
    BOOL ok = !name.IsEmpty() && m_columns.GetRows() > 2 && n >= 1 && n <= 9;
    if (CWnd* w = GetDlgItem(IDOK)) w->EnableWindow(ok);
    m_bUpdating = false;
}

void CDlgListFormSet::AddColumn(const char* name)
{
    int row = std::max(1, m_columns.GetRow());
    if (row >= m_columns.GetRows()) row = m_columns.GetRows() - 1;
    m_columns.InsertRow(row, 1);
    m_columns.SetTextMatrix(row, 0, name);
    CString w;
    w.Format("%5.1f", 25.0);
    m_columns.SetTextMatrix(row, 1, w);
    m_columns.SetRow(row + 1);
    FitColumns();
    if (strstr(name, "サムネイル")) {
        CString lines;
        GetDlgItemText(IDC_LF_LINES, lines);
        if (CleanLines(lines) < 3) SetDlgItemInt(IDC_LF_LINES, 3);
    }
    UpdateOkButton();
}

void CDlgListFormSet::RemoveColumn(int row)
{
    if (row < 1 || row >= m_columns.GetRows() - 1) return;
    m_columns.DeleteRow(row, 1);
    FitColumns();
    UpdateOkButton();
}

BOOL CDlgListFormSet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_LF_LINES && code == EN_KILLFOCUS) {
        CString text;
        GetDlgItemText(IDC_LF_LINES, text);
        int v = CleanLines(text);
        CString clean;
        clean.Format("%d", v);
        if (clean != text) SetDlgItemText(IDC_LF_LINES, clean);
    }
    // The whole number is selected on entry, so that typing replaces it.
    if (id == IDC_LF_LINES && code == EN_SETFOCUS)
        if (auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_LF_LINES))) edit->SetSel(0, -1);
    if ((id == IDC_LF_LINES || id == IDC_LF_NAME) && code == EN_CHANGE) UpdateOkButton();
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgListFormSet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(lParam);
    if (!nm) return CDialog::OnNotify(wParam, lParam, pResult);
    int code = (int)nm->hdr.code;
    if (nm->hdr.idFrom == IDC_LF_ITEMS && code == EXGN_DBLCLICKCELL && nm->row >= 1) {
        AddColumn(m_items.GetTextMatrix(nm->row, 0));
        *pResult = 0;
        return TRUE;
    }
    if (nm->hdr.idFrom == IDC_LF_COLUMNS) {
        bool dataRow = nm->row >= 1 && nm->row < m_columns.GetRows() - 1;
        if (code == EXGN_DBLCLICKCELL && dataRow) {
            if (nm->col == 1) {
                m_columns.ShowEdit(nm->row, 1, 0);
                if (m_columns.GetVisibleCtrl()) m_columns.SetSelControl(-1, -1);
            } else
                RemoveColumn(nm->row);
            *pResult = 0;
            return TRUE;
        }
        // On the width column Enter or a blank opens the cell for editing with
        // its text selected, and a digit starts it anew with that digit.
        int cur = m_columns.GetRow();
        if (code == EXGN_KEYPRESS && cur >= 1 && cur < m_columns.GetRows() - 1 && m_columns.GetCol() == 1) {
            int key = nm->keyCode;
            if (key == VK_RETURN || key == ' ' || (key >= '0' && key <= '9')) {
                m_columns.ShowEdit(cur, 1, 0);
                if (key >= '0' && key <= '9') {
                    char digit[2] = {(char)key, 0};
                    m_columns.SetControlText(digit);
                    m_columns.SetSelControl(1, 1);
                } else {
                    m_columns.SetSelControl(-1, -1);
                }
                *pResult = 0;
                return TRUE;
            }
        }
        if (code == EXGN_ENDEDITING && dataRow) {
            // The grid stores the text handed back in the notification.
            nm->text = CleanWidth(nm->text);
            m_columns.SetTextMatrix(nm->row, 1, nm->text);
            UpdateOkButton();
            *pResult = 0;
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CDlgListFormSet::PreTranslateMessage(MSG* pMsg)
{
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam != VK_TAB &&
        pMsg->wParam != VK_RETURN) {
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgListFormSet::OnOK()
{
    // A width being typed is taken first (its rules apply); the dialog stays.
    if (m_columns.GetVisibleCtrl()) {
        m_columns.HideControl();
        UpdateOkButton();
        return;
    }
    CString lines;
    GetDlgItemText(IDC_LF_LINES, lines);
    m_pForm->m_nLines = CleanLines(lines);
    CString name;
    GetDlgItemText(IDC_LF_NAME, name);
    if (m_pFile && m_pFile->FindForm(name, m_pForm)) {
        AfxMessageBox(IDS_LF_DUPNAME, MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* w = GetDlgItem(IDC_LF_NAME)) w->SetFocus();
        return;
    }
    int last = m_columns.GetRows() - 1;
    for (int r = 1; r < last; r++)
        if (WidthTwips(atof(m_columns.GetTextMatrix(r, 1))) <= 0) {
            m_columns.SetFocus();
            m_columns.MoveCurrent(r, 1);
            AfxMessageBox(IDS_LF_BADWIDTH, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    int lineCount = m_pForm->m_nLines;
    m_pForm->ClearItems();
    m_pForm->m_nLines = lineCount;
    for (int r = 1; r < last; r++)
        m_pForm->AddItem(m_columns.GetTextMatrix(r, 0), WidthTwips(atof(m_columns.GetTextMatrix(r, 1))));
    m_pForm->m_strName = name;
    m_pForm->m_bSystem = IsDlgButtonChecked(IDC_LF_SYSTEM) ? 1 : 0;
    EndDialog(IDOK);
}
