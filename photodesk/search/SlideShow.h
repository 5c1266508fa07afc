// The slide show: photos, or the reference drawings of one photo, one at a
// time on a black window over the screen, advanced by click, key or timer;
// and its settings dialog.
#pragma once
#include <afxtempl.h>
#include <afxwin.h>

#include <Dib.h>

class CConstruction;
class CBCabinet;
class CQvDBMainDoc;

class CSlideShow : public CFrameWnd {
public:
    enum { SRC_CONSTRUCTION = 0, SRC_BOX = 1, SRC_BOX_TREE = 2, SRC_LIST = 3, SRC_DRAWINGS = 4 };
    CSlideShow();
    ~CSlideShow() override;

    // Shows the first item in a window over the desktop with the main window
    // as parent; FALSE when there is nothing to show (the object is then
    // deleted, as the window deletes it when it closes).
    BOOL CreateShow(CWnd* main);
    // Shows the next item (1) or the previous one (0); 0 when nothing could
    // be shown (the show may have ended).
    int Advance(int direction);
    // Where a picture of a size is drawn on a client area: scaled down to
    // fit with its proportions when it is as wide or as high, else as it is;
    // centred.
    static CRect FitRect(CSize image, CSize client);
    CString Caption() const;

    CDib m_image;
    CString m_strName;
    CDWordArray m_ids;
    CArray<CObject*, CObject*> m_drawings;
    int m_nCount = 0;
    int m_nPos = 0;
    int m_bRepeat = 0;
    int m_nAdvance = 0;
    int m_nInterval = 1;
    int m_nSource = SRC_LIST;
    CConstruction* m_pCon = nullptr;
    CBCabinet* m_pBox = nullptr;
    int m_nBoxId = 0;
    int m_bLoaded = 1;
    CString m_strTitle = "スライドショー";
    bool m_bEnded = false;

    // Gathers the ids of the source mode; the number of items.
    int Gather();

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;
    int ChooseNext(int direction, bool& ended);
    void EndShow();
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    CWnd* m_pMain = nullptr;
};

class CDlgSlideShowSet : public CDialog {
public:
    explicit CDlgSlideShowSet(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    int m_nScope = 1;     // 0 construction, 1 box, 2 box and below, 3 selected photos
    int m_nAdvance = 0;   // 0 click, 1 automatic
    int m_nInterval = 1;  // seconds, 1 to 999
    int m_nEnd = 0;       // 0 end, 1 repeat
    int m_bUnsorted = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    void EnableInterval();
};

// The commands' entries: the settings dialog and the show, and the
// full-screen display of given photos or drawings.
int ShowSlideShowCommand(CWnd* main, CQvDBMainDoc* doc, int unsorted);
int ShowFullScreen(CWnd* main, CConstruction* con, CBCabinet* box, CArray<long, long&>* ids,
                   CArray<CObject*, CObject*>* drawings, int start, const char* title);
