// The small dialogs of the search window, and the compare and preview
// windows of the photo commands.
#pragma once
#include <afxwin.h>

#include <Dib.h>
#include <ImageWnd.h>
#include <SizingDlg.h>

class CPicture;
class CDraft;

// A chooser over a list of names (dialog 165).
class CDlgHistory : public CDialog {
public:
    enum { IDD = 165, IDC_LIST = 1069 };
    explicit CDlgHistory(CWnd* parent = nullptr);
    // Offers the names in order, the last one equal to text selected; on
    // OK text becomes the chosen name (empty when none). 1 on OK.
    int SelectString(CString& text, const CStringArray& names);

    CStringArray m_names;
    CString m_strSelected;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The choice between all found photos and the first hundred (dialog 230).
class CDlgQueryResult : public CDialog {
public:
    enum { IDD = 230, IDC_MESSAGE = 1181, IDC_FIRST = 1207, IDC_ALL = 1208 };
    explicit CDlgQueryResult(CWnd* parent = nullptr);
    CString m_strMessage;
    int m_nChoice;  // 0 the first hundred, 1 all

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Two photos side by side (dialog 271).
class CDlgPicCompare : public CSizingDlg {
public:
    enum { IDD = 271, IDC_LEFT = 1272, IDC_RIGHT = 1273, IDC_LEFTNAME = 1275, IDC_RIGHTNAME = 1276,
           IDC_LEFTZOOM = 1306, IDC_RIGHTZOOM = 1208, TIMER_ZOOM = 102 };
    CDlgPicCompare(CWnd* parent, CPicture* left, CPicture* right);

    CPicture* m_pPic[2];
    CDib m_dib[2];
    CImage m_view[2];
    double m_zoomShown[2];
    CRect m_rcClient;
    CRect m_rcMin;
    // Shows the zoom of each side when it changed (the timer's work).
    void UpdateZoomLabels();

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

// A modeless window showing one photo or one drawing (dialog 213). It frees
// itself when its window ends.
class CDlgPreview : public CDialog {
public:
    enum { IDD = 213, IDC_VIEW = 1480 };
    CDlgPreview(CPicture* pic, CDraft* drawing);
    CPicture* m_pPic;
    CDraft* m_pDraft;
    CDib m_dib;
    CImage m_view;
    // Number of preview windows alive.
    static int s_nAlive;

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void OnCancel() override;
    void OnOK() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

CDlgPreview* ShowPicPreview(CWnd* parent, CPicture* pic);
CDlgPreview* ShowDraftPreview(CWnd* parent, CDraft* drawing);
