// The folder tree of dialogs that ask for a folder: the desktop at the root,
// My Documents, My Computer with its drives (the drive table of the file
// layer) and the desktop's own folders. Folders only; each branch is filled
// when it is first expanded, the tree can be synchronised with the disk,
// driven to a path given as text and, with TVS_EDITLABELS, lets the user
// rename a folder in place.
#pragma once
#include <afxcmn.h>
#include <afxmt.h>

class CShellFolderTree : public CTreeCtrl {
public:
    // What an item stands for: the desktop (the tree's root), the home
    // folder, the mounted disks' group, a disk (the file system's root
    // among them), a folder.
    enum Kind { kDesktop, kMyDocuments, kMyComputer, kDrive, kFolder };
    struct FolderInfo {
        Kind kind;
        CString path;  // file-system path without trailing backslash ("C:\" for a drive); empty for the disks' group
        BOOL filled;   // the children were listed
    };

    CShellFolderTree();
    ~CShellFolderTree() override;

    // Fills the root items; call from the hosting dialog's OnInitDialog.
    int InitTree();
    // Expands down to the folder of a path and selects it; a path whose last
    // components do not exist selects the nearest existing folder. With
    // bSpecial a folder inside the desktop folder or My Documents is reached
    // through those items. 0 when nothing could be selected.
    int SelectPath(const char* path, BOOL bSpecial);
    // The file-system path of the selected item, empty when it has none.
    CString GetSelectedPath();
    // Re-reads the tree from the disk, keeping the selection; 0 when empty.
    int Refresh();
    FolderInfo* GetItemInfo(HTREEITEM item) const;

    // The hide flags (1 recycle bin, 2 internet, 4 control panel) and the
    // listing flags are kept for callers that read them; this tree lists
    // file-system folders only.
    UINT m_nHideFlags;
    UINT m_nEnumFlags;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    HTREEITEM InsertFolder(HTREEITEM parent, Kind kind, const CString& path, const CString& label);
    int FillChildren(HTREEITEM item);
    void SyncBranch(HTREEITEM item);
    void SortChildrenByName(HTREEITEM item);
    HTREEITEM FindChild(HTREEITEM item, const CString& name);
    void InstallImages();

    CCriticalSection m_lock;
    CImageList m_images;
    CString m_strDesktop;
    CString m_strDocuments;  // the home folder
};

// The folder creation dialog 4001 "フォルダ作成" (edit 1257 under
// "作成フォルダ名").
class CDlgNewFolder : public CDialog {
public:
    enum { IDD = 4001 };  // IDD_NEWFOLDER
    explicit CDlgNewFolder(CWnd* pParent = NULL);
    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};

// The command of a new-folder button beside a folder tree: asks for a name,
// creates the folder below the selected one and selects it.
void CreateSubFolder(CWnd* pOwner, CShellFolderTree* pTree);
