// The default photo information of a photo box and its name, with steps to
// the previous and next box.
#pragma once
#include <afxwin.h>

#include <DialogHeader.h>
#include <ExGridCtrl.h>
#include <widgets/ResizingDialog.h>

class CCabinet;
class CQvDBMainDoc;

class CDlgCabProp : public CResizingDialog {
public:
    enum { IDD = 142 };
    explicit CDlgCabProp(CWnd* parent = nullptr) : CResizingDialog(IDD, parent) {}

    int ShowCabProp(CCabinet* box, CQvDBMainDoc* doc);

    CExGridCtrl& Grid() { return m_grid; }
    CCabinet* Box() const { return m_pCab; }
    BOOL IsModifiedDlg() const { return m_bModified; }
    // Editing as the grid drives it: ch 0 click, kDeleteKey the Delete key,
    // else a typed character (a typed "." is a character like any other).
    enum { kDeleteKey = -1 };
    BOOL BeginEdit(int row, int ch);
    void EndEdit(int row, CString& text);
    // The name typed into the edit, taken when it leaves; false when refused.
    BOOL TakeName();
    // Saves, then steps to the previous (0) or next (1) box.
    void StepBox(int direction);
    void Save();
    static const char* ActionText(const CString& value, int attr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void LoadValues();
    void FitValueColumn();
    void SetAction(int row);
    bool CanEdit();
    void UpdateStepButtons();
    int NextBox(int direction);
    void RefreshView();
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPrev() { StepBox(0); }
    afx_msg void OnNext() { StepBox(1); }
    afx_msg void OnNameKillFocus() { TakeName(); }
    afx_msg void OnClickCell(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyPress(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndEditing(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CCabinet* m_pCab = nullptr;
    CQvDBMainDoc* m_pDoc = nullptr;
    CString m_strName;
    CExGridCtrl m_grid;
    CDialogHeader m_header;
    BOOL m_bModified = FALSE;
};
