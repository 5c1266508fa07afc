// Marks on photo boxes with a comment, kept per business and construction,
// and the jump to a marked box.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include <DialogHeader.h>
#include <widgets/ResizingDialog.h>

class CConstruction;
class CCabinet;

// The key of a construction's marks below the program's registry root; the
// business and construction names are made single key components.
CString MarkKeyPath(CConstruction* con);
void LoadMarks(CConstruction* con, CStringArray& paths, CStringArray& comments);
void SaveMarks(CConstruction* con, const CStringArray& paths, const CStringArray& comments);

class CDlgMarkJump : public CResizingDialog {
public:
    enum { IDD = 235, IDC_JUMP = 1236 };
    CDlgMarkJump(CConstruction* con, CCabinet* box, CWnd* parent = nullptr);

    CCabinet* m_pCab;          // the box to mark; after a jump the box to jump to
    CStringArray m_paths, m_comments;
    int m_bSave = 1;

    CListCtrl& List() { return m_list; }
    void Mark();
    void Jump();
    void DeleteSelected();
    void DeleteAll();
    void SortBy(int column);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void InsertRow(int index);
    void RemoveRow(int row);
    void UpdateButtons();
    afx_msg void OnMark() { Mark(); }
    afx_msg void OnJump() { Jump(); }
    afx_msg void OnDelete() { DeleteSelected(); }
    afx_msg void OnDeleteAll() { DeleteAll(); }
    afx_msg void OnListClick(NMHDR*, LRESULT* pResult);
    afx_msg void OnListDblClk(NMHDR*, LRESULT* pResult);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEditFocus();
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    CConstruction* m_pCon;
    CListCtrl m_list;
    CDialogHeader m_header;
    int m_nSort[2] = {0, 0};
};
