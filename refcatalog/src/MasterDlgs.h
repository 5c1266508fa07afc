// The dialogs of the business master library.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include "DialogHeader.h"

class CDBSystem;
class CDatabase;
class CMasterNameTable;
struct TREEITEM;

// Inserts a master tree (a node, its children in chain order, and so on)
// under a tree item; returns the node's item.
HTREEITEM InsertMasterTree(CTreeCtrl& tree, const TREEITEM* node, HTREEITEM parent, int image, int selImage);

class CDlgSelMaster : public CDialog {
public:
    CDlgSelMaster(CDBSystem* system, CWnd* parent);
    long m_nSelected;
    CString m_strSelected;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSelChangedEmst(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChangedMst(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClkMst(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CDBSystem* m_pSystem;
    CTreeCtrl m_treeEmst;
    CTreeCtrl m_treeMst;
    CImageList m_images;
};

class CDlgEditMaster : public CDialog {
public:
    CDlgEditMaster(CWnd* parent, CDatabase* database, int construction, int category, int readOnly);
    ~CDlgEditMaster() override;
    long m_nChosen;

    enum { IDADDTOBOX = 10 };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnDestroy();
    afx_msg void OnSelChangeMasterSet();
    afx_msg void OnSelChangedEmst(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChangedMst(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginLabelEditEmst(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndLabelEditEmst(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginLabelEditMst(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndLabelEditMst(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginDragMst(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEmstAdd();
    afx_msg void OnEmstEdit();
    afx_msg void OnEmstDel();
    afx_msg void OnMstAdd();
    afx_msg void OnMstEdit();
    afx_msg void OnMstDel();
    afx_msg void OnAddToBox();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg LRESULT OnRestartEdit(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Business categories.
    int ImportHighwayMaster(CMasterNameTable& table);
    void FillEmstTree();
    void ShowEmst(long id, const CString& name);
    void EnableEmstButtons(BOOL any);
    int StoreEmstName(HTREEITEM item, CString name);
    // Construction categories.
    int Depth(HTREEITEM item);
    CString LevelName(HTREEITEM item);
    CString LevelNameAt(int depth);
    int StoreMstName(HTREEITEM item, CString name);
    long CreateNode(const CString& name, HTREEITEM parent);
    void DeleteNodeRows(HTREEITEM item);
    void Renumber(HTREEITEM parent);
    long RootOf(HTREEITEM item);
    void SetNode(long id, const char* field, int value);
    void EnableMstButtons();
    // Drag and drop.
    BOOL CanDrop(HTREEITEM target);
    void UpdateDragCursor();
    void EndDrag();
    void MoveNode(HTREEITEM src, HTREEITEM target, long root, BOOL top);
    void CopyNode(HTREEITEM src, HTREEITEM target);
    HTREEITEM CopyItem(HTREEITEM src, HTREEITEM target);

    void Message(UINT id, const CString& level, UINT type);
    CString Caption();
    BOOL IsNameUsed(CTreeCtrl& tree, HTREEITEM first, HTREEITEM skip, const CString& name);

    CDatabase* m_pDatabase;
    CDBSystem* m_pSystem;
    int m_nConstruction;
    int m_nCategory;
    int m_bReadOnly;
    long m_nMasterSet;
    long m_nEntMaster;
    CString m_strDefName;
    int m_bNewItem;
    int m_bEditByButton;
    int m_bCopy;
    HTREEITEM m_hDragItem;
    HTREEITEM m_hDropItem;
    int m_bDragging;
    int m_bDropAllowed;
    CImageList* m_pDragImage;
    HCURSOR m_hCopyCursor;

    CComboBox m_comboSet;
    CTreeCtrl m_treeEmst;
    CTreeCtrl m_treeMst;
    CImageList m_images;
    CDialogHeader m_header;
};
