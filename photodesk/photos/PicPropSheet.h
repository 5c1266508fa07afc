// The photo information sheet: the photos of a list described one at a
// time. For a box of a construction its page is the field grid with the
// photo, whose lock the page holds while it shows it; for the unsorted
// boxes the only page shows the image and its technical data.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxtempl.h>

#include <Dib.h>
#include <DialogHeader.h>
#include <ExGridCtrl.h>
#include <ImageWnd.h>
#include <InfoStatic.h>
#include <PhotoCtrls.h>
#include <PlanSheet.h>

#include <vector>

#include <UnsavedInput.h>

class CQvDBMainDoc;
class CBCabinet;
class CPicture;
class CPshPicProp;

// Program-wide values kept between openings; the application reads them at
// start and the frame stores them at its end (MAIN/PHOTO).
extern DWORD& g_nPicPropSplit;              // split of the information page, twips
extern WINDOWPLACEMENT& g_wpPicProp;        // last placement of the sheet
extern int& g_bPicPropPlaced;               // whether g_wpPicProp holds one

class CPpgPictImg : public CPropertyPage {
    DECLARE_DYNCREATE(CPpgPictImg)
public:
    enum { IDD = 140 };
    CPpgPictImg();
    ~CPpgPictImg() override;

    // Releases the lock of the photo shown and forgets the photo.
    void ReleasePicture();
    // Writes the grid into the photo when something was changed, tells the
    // other users when needed, and releases the photo's lock.
    void SavePicture();
    // Moves to position p (1-based) as the navigator reports it.
    void MoveToPosition(int p);
    // Page Up / Page Down / Home / End with the Shift state.
    void MoveByKey(UINT key, BOOL shift);
    // Previous (0) or next (1) photo box.
    void MoveToBox(int direction);

    // Editing as the grid's notifications drive it (also used by tests):
    // ch 0 for a click or Enter, kDeleteKey for the Delete key, else the
    // character typed (a typed "." is a character like any other).
    enum { kDeleteKey = -1 };
    BOOL BeginEdit(int row, int ch);
    void EndEdit(int row, CString& text);
    void OnSubmit(int submit);

    CExGridCtrl& Grid() { return m_grid; }
    CPicture* Picture() const { return m_pPic; }
    int ShownIndex() const { return m_nShown; }
    BOOL IsModifiedPage() const { return m_bModified; }
    int LockState() const { return m_nLockState; }
    BOOL IsPicOnly() const { return m_bPicOnly; }
    int SplitTwips() const { return m_nSplit; }
    int Position() const { return m_recMove.GetSafeHwnd() ? m_recMove.GetPos() : 0; }

    CPshPicProp* m_pSheet = nullptr;

    // The fields typed and not yet written into the photo shown, and the
    // open editor's text.
    void AddUnsaved(std::vector<unsaved::Entry>& out);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    void ShowPicture();
    void ClearPicture();
    void ShowImageInfo();
    void ShowFieldInfo();
    void RecalcLayout();
    void PlaceRecMove();
    void PlaceHint();
    void UpdateControls();
    bool IsEditBlocked(const CString& item);

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg void OnPicOnly(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSplitDragged();
    afx_msg void OnSubmitOn() { OnSubmit(1); }
    afx_msg void OnSubmitOff() { OnSubmit(0); }
    afx_msg void OnClickCell(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClickCell(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyPress(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndEditing(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRecMove(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPrevBox(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnNextBox(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CExGridCtrl m_grid;
    CImage m_viewer;
    CInfoStatic m_desc;
    CDragBar m_dragBar;
    CRecMoveCtrl m_recMove;
    CStatic m_hint;
    CDib m_dib;
    CPicture* m_pPic = nullptr;
    int m_nShown = -1;
    int m_nLockState = 0;
    int m_nSplit = 4440;
    BOOL m_bModified = FALSE, m_bSubmitChanged = FALSE, m_bNotify = FALSE;
    std::vector<int> m_editedRows;   // rows changed since the photo was shown or written
    BOOL m_bPicOnly = FALSE;
    double m_fLastZoom = -1;
    int m_nEnterKbn = 0;
    COLORREF m_crDesc = 0;
};

// The single page of the sheet for photos of the unsorted boxes.
class CPpgPicDraft : public CPropertyPage {
    DECLARE_DYNCREATE(CPpgPicDraft)
public:
    enum { IDD = 205 };
    CPpgPicDraft();

    void SetPicture(CPicture* pic);
    void ShowImage();
    void ShowNoImage();
    void MoveToPosition(int p);
    // Page Up / Page Down / Home / End with the Shift state.
    void MoveByKey(UINT key, BOOL shift);
    // Previous (0) or next (1) photo box.
    void MoveToBox(int direction);
    int Position() const { return m_recMove.GetSafeHwnd() ? m_recMove.GetPos() : 0; }
    const CString& InfoText() const { return m_strInfo; }
    CPicture* Picture() const { return m_pPic; }

    // The image information text of a photo's stored values.
    static CString BuildInfo(const CString& mime, int colors, int width, int height, long bytes, const CString& file);

    CPshPicProp* m_pSheet = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void UpdateControls();
    void PlaceRecMove();
    void SetEmptyCaption();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg void OnRecMove(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPrevBox(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnNextBox(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CImage m_viewer;
    CRecMoveCtrl m_recMove;
    CDib m_dib;
    CPicture* m_pPic = nullptr;
    CString m_strInfo;
    double m_fLastZoom = -1;
};

class CPshPicProp : public CPropertySheet {
    DECLARE_DYNAMIC(CPshPicProp)
public:
    CPshPicProp(CWnd* parent);

    void SetBox(CBCabinet* box, CArray<long, long&>& ids);
    CPicture* GotoIndex(int index);
    // Asks the document for the previous (0) or next (1) photo box and takes
    // it with its photos; FALSE when there is none (or no document).
    BOOL StepBox(int direction);
    // Enables the navigator's box buttons as the document has boxes before
    // and after the current one.
    void EnableBoxButtons(CRecMoveCtrl& nav);
    // Moves the navigator to the bottom right of the tab control.
    void PlaceNavigator(CWnd* page, CRecMoveCtrl& nav);
    // Writes the edits of the photo shown (unless discarded), clears its
    // lock and forgets the box and its photos, so that nothing the sheet
    // does until it is gone reads records that were deleted; then ends.
    void LetGoOfRecords();

    CDWordArray m_ids;
    int m_nIndex = 0;
    CBCabinet* m_pCab = nullptr;
    CQvDBMainDoc* m_pDoc = nullptr;
    CPpgPicDraft m_imagePage;
    CPpgPictImg* m_pInfoPage = nullptr;
    // The photo's reference drawings (second page of a construction's sheet).
    CDraftPage m_draftPage;
    // The owner last told of a photo held by another user (once per opening).
    CString m_strLastOwner;

    CPpgPictImg* InfoPage() const { return m_pInfoPage; }
    const CDialogHeader& Header() const { return m_header; }
    // Hands the drawing page the drawings linked to a photo (or none) and
    // shows their number on its tab; initial while the sheet is built.
    void SetDraftLinks(CPicture* pic, int initial);
    ~CPshPicProp() override;
    // The sheet's own close-box handling (also used by tests).
    BOOL QueryClose();

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void Layout();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnContextMenu(CWnd*, CPoint) {}
    afx_msg void OnDraftLinksChanged();
    DECLARE_MESSAGE_MAP()

    void FreeDrafts();

    CDialogHeader m_header;
    CPtrArray m_drafts;  // the drawing objects (CDraft) handed to the drawing page
    BOOL m_bInSize = FALSE;
    BOOL m_bDiscard = FALSE;
    CSize m_minSize;
};

// Shows the sheet modally for the photos of ids in box; page is 1-based
// (0 leaves the first). Returns the sheet's result.
int ShowPicProp(CWnd* parent, CQvDBMainDoc* doc, CBCabinet* box, CArray<long, long&>& ids, int index, int page,
                int drawing);
