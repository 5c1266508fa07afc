// The drawing library's own pieces: its resources, the file dialog with the
// title panel, the linked-photo list, the drop target and source of the
// box tree, and small helpers the page's parts share.
#pragma once
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxole.h>

#include "PlanSheet.h"
#include "rc/resources.h"

class CConstruction;
class CDib;
class CDraft;
class CImage;
class CThumbnail;
struct IPictureDisp;

// The library's resources are current while it shows its windows or loads
// its images and texts.
class PlanResources : public rc::ModuleScope {
public:
    PlanResources() : rc::ModuleScope(rc::ThisModule()) {}
};

// Registry keys under HKEY_CURRENT_USER.
extern const char kOptionsKey[];  // "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS"
extern const char kHistoryKey[];  // "Software/Zelk Arden Inc./NxOstrel/MAIN/HISTORY"

// The clipboard formats of the drag blocks; registered when the library is
// loaded.
UINT DraftDragFormat();
UINT DraCabDragFormat();

// The header of a drag block of drawings, photos or boxes: 32 bytes, then
// 44 bytes per entry whose first field is the record number.
struct DRAGBLOCKHEAD {
    DWORD size;
    DWORD construction;
    DWORD box;
    DWORD capacity;
    DWORD count;
    DWORD instance;
    DWORD reserved1;
    DWORD reserved2;
};
const int kDragEntrySize = 44;
const int kDragGrow = 64;
// The record numbers of a block from another window or process, after its
// header has been checked against the block's real size; false when the
// block does not hold what its header claims.
bool ReadDragBlock(HGLOBAL block, DWORD& box, CDWordArray& numbers);

// A file name without folder and extension; the name with extension.
CString NameNoExt(const char* path);
CString NameWithExt(const char* path);
CString ExtOf(const char* path);  // ".jpg", or empty
// The main window's title, for message box captions.
CString AppCaption();
// A DWORD option of MAIN/OPTIONS, or the fallback when it is missing.
DWORD ReadOption(const char* name, DWORD fallback);
// The background pattern of a thumbnail control from the options (the
// photo set of values for a photo's drawings).
void SetThumbBackground(CThumbnail* thumb, BOOL photo);
// A thumbnail picture of a DIB (one reference, the caller's); null when
// none could be made.
IPictureDisp* ThumbPictureOf(CDib& dib);

class CDraFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(CDraFileDialog)
public:
    CDraFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags, LPCTSTR lpszFilter,
                   CWnd* pParentWnd);
    ~CDraFileDialog() override;
    CString GetDraName() const { return m_strDraName; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnInitDone() override;
    void OnFileNameChange() override;
    void OnFolderChange() override;
    afx_msg void OnKillFocusTitle();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    CDib* m_pDib;
    CImage* m_pPreview;
    CStatic m_guide;
    CEdit m_title;
    CString m_strDraName;
    char* m_pNames;
};

class CDlgLinkPicList : public CDialog {
public:
    CDlgLinkPicList(CConstruction* construction, long editPicId, CDraft* drawing, CWnd* parent);
    ~CDlgLinkPicList() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnBtnView();
    afx_msg void OnPopThumbS();
    afx_msg void OnPopThumb();
    afx_msg void OnPopList();
    afx_msg void OnUnlink();
    afx_msg void OnThumbNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void FillItems();
    void SetViewMode(int mode);

    CConstruction* m_pConstruction;
    long m_lEditPicID;
    CDraft* m_pDraft;
    int m_nViewMode;
    CMenu m_menu;
    CBmpButton* m_pBtnView;
    CListCtrl m_list;
    CThumbnail* m_pThumb;
    CRect m_rcStart;
    CRect m_rcClientStart;
};

class CDraDropTarget : public COleDropTarget {
public:
    explicit CDraDropTarget(CDraftPage* page) : m_pPage(page) {}
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

private:
    CDraftPage* m_pPage;
};

class CDraDropSource : public COleDropSource {
public:
    SCODE GiveFeedback(DROPEFFECT dropEffect) override;
};
