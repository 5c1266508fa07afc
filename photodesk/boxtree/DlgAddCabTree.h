// A tree of photo boxes to create at once, edited as a tree and kept as
// its text (see CabTreeText.h); the last texts are the history "/ADDTREE".
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include <PhotoCtrls.h>

class CDlgAddCabTree : public CDialog {
public:
    enum { IDD = 203 };
    explicit CDlgAddCabTree(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    CString m_strResult;     // the tree's text after OK
    CString m_strHistory;    // the history text shown, or empty
    int m_nHistory = -1;

    CTreeCtrl& Tree() { return m_tree; }
    // The text of an item with its children, and of the whole tree.
    CString ItemText(HTREEITEM item);
    CString TreeText();
    // Builds items from a text under parent after insertAfter; false on a
    // grammar error (the items read so far stay).
    bool BuildTree(HTREEITEM parent, HTREEITEM insertAfter, CString& text, HTREEITEM* first = nullptr);
    // A label edit ending with name: false when a sibling has that name.
    bool RenameItem(HTREEITEM item, const CString& name);

    // Enables the buttons for the tree and its selection.
    void UpdateButtons();

    afx_msg void OnAddTop();
    afx_msg void OnAddChild();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnDelete();
    afx_msg void OnDeleteAll();
    afx_msg void OnNextHistory();
    afx_msg void OnRemoveHistory();
    afx_msg void OnRename();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    CString FreeName(HTREEITEM parent);
    int HistoryCount();
    afx_msg void OnSelChanged(NMHDR*, LRESULT* pResult);
    afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClk(NMHDR*, LRESULT* pResult);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CImageList m_images;
    CNotifyTreeCtrl m_tree;
};
