// The photo add dialog 233 "写真追加": a folder tree, the picture files of
// the chosen folder with a preview, and the choice between picking files
// and taking a whole folder ("一括登録をする"), optionally with its
// sub-folders and a new photo box per folder ("箱の作成"). The dialog writes
// nothing to the database: the caller registers what it chose.
#pragma once
#include <afxcmn.h>
#include <afxext.h>
#include <afxtempl.h>

#include "PicFileImport.h"
#include "ShellFolderTree.h"
#include "SizingDlg.h"
#include "Dib.h"

class CConstruction;
class CImage;
class CDragBar;

class CDlgPicAdd : public CSizingDlg, public CPicFileImport {
public:
    enum { IDD = 233 };
    enum { kTypeCount = 6 };
    // Indexes of the file type checks, in the order of their options.
    enum { kBmp, kJpeg, kFlashPix, kPhotoCd, kTiff, kDxf };

    CDlgPicAdd(CConstruction* con, CWnd* parent);
    ~CDlgPicAdd() override;

    // Whether a file counts as a picture file under the ticked types.
    BOOL IsTargetFile(const char* path) override;

    // The result after IDOK: mode 0 a list of files (m_aryResult), mode 1 a
    // folder tree held by the import base (bulk with box creation).
    int m_nResultMode;
    int m_nResultCount;
    CStringArray m_aryResult;
    BOOL m_bBulk;
    BOOL m_bSubFolders;
    BOOL m_bCreateBoxes;
    // The folder of the list, with a trailing backslash.
    CString m_strListFolder;

    // One entry of the file list.
    struct Entry {
        CString display;   // shown name
        CString fileName;  // name with extension
        CString typeName;
        CTime modified;
        DWORD size;
        DWORD attrs;       // kAttrFolder, kAttrLink
        int icon;          // in the system's small icons, -1 without
        CString text[5];   // the texts of the five columns
    };
    enum { kAttrFolder = 0x1, kAttrLink = 0x2 };

    // The last folder of this run of the program.
    static CString s_strLastFolder;

    // Helpers that tests and the layout use.
    CListCtrl& List() { return m_list; }
    CShellFolderTree& Tree() { return m_tree; }
    const Entry* ItemEntry(int item) const;
    int CollectFiles(const CString& folder, BOOL subFolders);
    void FillList(const CString& folder);
    void SortByColumn(int column);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnDestroy();
    afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTypeCheck();
    afx_msg void OnBulk();
    afx_msg void OnSubFolders();
    afx_msg void OnCount();
    afx_msg void OnListView();
    afx_msg void OnDetailView();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

    void ReadTypeChecks();
    void UpdatePreview();
    void UpdateOkButton();
    void RebuildNameEdit(int changedItem);
    void ClearEntries();
    void SortBuiltIn();
    void Layout();
    void SetCountText(int count);

    static int CALLBACK CompareBuiltIn(LPARAM a, LPARAM b, LPARAM self);
    static int CALLBACK CompareColumn(LPARAM a, LPARAM b, LPARAM self);

    CShellFolderTree m_tree;
    CListCtrl m_list;
    CBitmapButton m_btnList;
    CBitmapButton m_btnDetail;
    // The system's small icons, shared with the shell: never destroyed here.
    HIMAGELIST m_hSysIcons;
    CImage* m_pPreview;
    CDragBar* m_pDragBar;
    CDib m_dib;
    CArray<Entry*, Entry*> m_entries;
    int m_aTypes[kTypeCount];
    int m_nSortColumn;
    int m_bSortDescending;
    int m_bInSelectionFix;
    CSize m_sizeMin;
    CSize m_sizeClient;
};

// The ids of the dialog's controls.
#define IDC_ADD_FOLDER 1229
#define IDC_ADD_LISTVIEW 1069
#define IDC_ADD_DETAILVIEW 1089
#define IDC_ADD_TREE 1088
#define IDC_ADD_DRAGBAR 1298
#define IDC_ADD_LIST 1083
#define IDC_ADD_NAMELABEL 1201
#define IDC_ADD_NAME 1087
#define IDC_ADD_BULK 1230
#define IDC_ADD_SUBFOLDERS 1221
#define IDC_ADD_BOXES 1342
#define IDC_ADD_COUNT 102
#define IDC_ADD_TYPEGROUP 1280
#define IDC_ADD_JPEG 1224
#define IDC_ADD_BMP 1223
#define IDC_ADD_PCD 1226
#define IDC_ADD_FPX 1227
#define IDC_ADD_TIFF 1228
#define IDC_ADD_DXF 1231
#define IDC_ADD_PREVIEW 1311
