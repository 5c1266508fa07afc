// The list form dialog: a form's name, its text lines per photo row, the
// system flag and its columns with their widths in millimetres.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <ExGridCtrl.h>

class CListFormData;
class CListFormFile;

class CDlgListFormSet : public CDialog {
public:
    CDlgListFormSet(CListFormData* form, CListFormFile* file, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // Widths: the form keeps twips, the dialog shows millimetres.
    static CString WidthText(int twips);
    static int WidthTwips(double mm);
    // A typed width: empty 25.0, below 5 (or no number) 5.0, above 100 100.0.
    static CString CleanWidth(const CString& typed);
    // Typed lines per row: empty or 0 and below 1, above 9 9.
    static int CleanLines(const CString& typed);

    // Adds a column before the current row of the columns grid.
    void AddColumn(const char* name);
    void RemoveColumn(int row);
    void UpdateOkButton();
    // Keys other than Tab and Enter go straight to the focused control, so
    // that the grids get arrows, digits and blanks.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CListFormData* m_pForm;
    CListFormFile* m_pFile;
    CExGridCtrl m_columns;
    CExGridCtrl m_items;
    int m_nLines = 1;

protected:
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void FitColumns();
    bool m_bUpdating = false;
};
