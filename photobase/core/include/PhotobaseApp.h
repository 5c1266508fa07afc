// The library's own application state, the window functions of the photo
// database library and the file location prompt.
#pragma once
#include <afxwin.h>
#include <afxtempl.h>

#include "FieldInfo.h"

class CAlbum;
class CConstruction;
class CPicture;
class CDatabase;

// One album that the album cursor holds open: its number, the open calls not
// yet matched by a close, 1 when this client took the edit lock at the
// first open (-1 when another client held it), and the record.
struct OPENALBUM {
    long nAlbNo;
    int nRef;
    int nLock;
    CAlbum* pAlbum;
};

// The library's application object: the state of the exported C functions,
// set up when the library is loaded and tidied up when it is unloaded.
// It is a command target, not a second CWinApp: the program's own
// application object stays the one AfxGetApp() returns.
class PHOTOBASE_API CPhotobaseApp : public CCmdTarget {
public:
    CPhotobaseApp();
    ~CPhotobaseApp() override;

    // The photo management window found by the last window enumeration.
    HWND m_hPhotoWnd;
    // The construction information library while the API connection is held.
    HMODULE m_hSiteFields;
    // The exported functions' own connection; null while no reference is held.
    CDatabase* m_pApiDb;
    // Cursor state: the current album, the open construction, the open or
    // iterated picture, the albums held open, and the field labels with
    // their column names (shared by the construction and picture cursors).
    CAlbum* m_pCurAlb;
    CConstruction* m_pOpenCon;
    CPicture* m_pOpenPic;
    CArray<OPENALBUM, OPENALBUM&> m_aryOpenAlb;
    CStringArray m_aryFieldName;
    CStringArray m_aryFieldItem;
    // The current data source that a temporary data source replaced.
    CString m_strSavedDsn;
    // Captions of the top-level windows seen by the last enumeration.
    CStringArray m_aryWndTitle;
    // The process's current connection before the API connection took over.
    CDatabase* m_pSavedDb;
    // 1 when the API connection was opened without a temporary data source.
    int m_bNoTempDsn;
    // References held on the API connection.
    int m_nApiRef;

    // Picture cursor: open calls not yet closed, the owner category of the
    // open picture's construction, the position of the photo-place label,
    // and the trash box of the construction being iterated.
    int m_nPicOpenCount;
    int m_nPicCategory;
    int m_nPhotoPlaceIndex;
    long m_nTrashCab;
    // Album numbers found by the last album listing.
    CDWordArray m_aryAlbNo;

    HMODULE m_hLocalDll;          // optional outside library, when loaded

    // Installed by the exported C functions: drops one reference to their
    // own connection (closing it at the last one).
    static void (*s_pfnReleaseApiDatabase)();

    // The temporary data source of the exported functions and the server
    // utility; a leftover one is removed when the library loads.
    static const char* const s_szServerUtilDsn;

    DECLARE_MESSAGE_MAP()
};
typedef CPhotobaseApp CPhotoBaseApp;

PHOTOBASE_API CPhotobaseApp* GetPhotobaseApp();

// Moves or resizes a dialog control: mode 0 widens by dx and heightens by
// dy, mode 1 moves by dx, dy, mode 2 widens by dx and moves down by dy.
PHOTOBASE_API void OffsetDlgItem(CWnd* dlg, int id, int dx, int dy, int mode);

class CDib;
// A thumbnail of source into out: made directly when the common library can,
// otherwise reduced in stages (16, 8, 4 and 2 times the size, then the size),
// each stage from the previous one. 1 on success, 0 when a stage fails.
PHOTOBASE_API int ConvThumbnailStaged(CDib& out, CDib& source, int size, int bitsPerPixel);

// The prompt shown when a file to copy is missing: "参照" lets the user pick
// the file (IDC_FILELOC_BROWSE, the path in m_strPath), "スキップ" skips it
// (IDC_FILELOC_SKIP), "処理キャンセル" cancels the whole operation (IDCANCEL).
#define IDD_FILELOCATION 4102
#define IDC_FILELOC_TEXT 1001
#define IDC_FILELOC_SKIP 1013
#define IDC_FILELOC_BROWSE 1014
#define IDC_FILELOC_ICON 1015

class PHOTOBASE_API CFileLocationDlg : public CDialog {
public:
    explicit CFileLocationDlg(CWnd* pParent = NULL);

    CString m_strMessage;
    CStatic m_icon;
    CString m_strPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnBrowse();
    afx_msg void OnSkip();
    DECLARE_MESSAGE_MAP()
};

// The progress window of a database initialisation: a progress bar in
// percent, two text lines and the title; modeless, without owner, shown
// without taking the activation.
#define IDD_INITPROGRESS 129
#define IDC_INITPROG_BAR 1000
#define IDC_INITPROG_TEXT1 1001
#define IDC_INITPROG_TEXT2 1002
#define IDC_INITPROG_TITLE 1017

class PHOTOBASE_API CDlgInitProgress : public CDialog {
public:
    explicit CDlgInitProgress(CWnd* pParent = NULL);
    ~CDlgInitProgress() override;
    BOOL Create();
    // The first text in the first line, the second in the second; a null
    // text empties its line.
    void SetTexts(const char* first, const char* second);
    void SetPos(int pos);

protected:
    BOOL OnInitDialog() override;
};
typedef CDlgInitProgress CInitProgressDlg;
