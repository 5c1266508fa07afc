// Bulk update of photo information: which photos, and per field whether to
// leave it, overwrite it with a typed value or set it from the photo box.
#pragma once
#include <afxwin.h>
#include <afxtempl.h>

#include <DialogHeader.h>
#include <ExGridCtrl.h>
#include <RecordTypes.h>

class CConstruction;

class CDlgBatchUpdate : public CDialog {
public:
    enum { IDD = 201 };
    // Operations of a row.
    enum { kReadOnly = -1, kKeep = 0, kOverwrite = 1, kStandard = 2 };
    // Scopes.
    enum { kConstruction = 0, kBoxTree = 1, kBox = 2, kSelected = 3, kSearched = 4 };

    explicit CDlgBatchUpdate(CWnd* parent = nullptr, CConstruction* con = nullptr);

    int m_bHasSelection = 0;
    int m_bHasSearch = 0;
    int m_nScope = kSelected;
    // Operations 1 and 2 only, values in their stored form (handed to bound
    // statements as they are); null until "実行".
    CArray<PICTUPDATE, PICTUPDATE&>* GetResult() { return m_bHaveResult ? &m_result : nullptr; }

    static CString GetOpName(int op);
    CExGridCtrl& Grid() { return m_grid; }
    // What a click or Enter on the operation column does.
    void CycleOperation(int row);
    // What a click, a character (0 for none) or Delete on the value column does.
    void BeginValueEdit(int row, int ch);
    // The end of an edit of the value column; text becomes what the grid keeps.
    void EndValueEdit(int row, CString& text);
    void OnExecute();
    int RowOp(int row) { return (int)m_grid.GetCellData(row, 2); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void SetRowOp(int row, int op);
    bool Refused(int row);
    void UpdateExecButton();
    void FitValueColumn();

    afx_msg void OnExec() { OnExecute(); }
    afx_msg void OnClickCell(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClickCell(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyPress(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndEditing(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CConstruction* m_pCon;
    CExGridCtrl m_grid;
    CDialogHeader m_header;
    CArray<PICTUPDATE, PICTUPDATE&> m_result;
    BOOL m_bHaveResult = FALSE;
};
