// The header band at the top of a dialog: an icon, a bold title and a
// description, painted as a white-to-light-blue gradient when visual styles
// are on, else as a flat band with a separator line. The dialog fills it in
// OnInitDialog, lets Init enlarge the dialog and create the band, and then
// moves its controls below it (MoveCtrls) or lays them out itself and only
// re-sizes the band (MoveHeader).
#pragma once
#include <afxwin.h>

// Fills width x height with 254 bands of colour running from clrFrom to clrTo,
// left to right (horizontal) or top to bottom. Bands narrower than one pixel
// (an extent below 255) draw nothing.
void DrawGradient(CDC* pDC, int nWidth, int nHeight, COLORREF clrFrom, COLORREF clrTo, BOOL bHorizontal);
// Whether visual styles are active (the band then paints its gradient).
BOOL CheckThemeActive();

class CDialogHeader : public CWnd {
public:
    CDialogHeader();
    ~CDialogHeader() override;

    void SetTitleText(const char* text);
    void SetDescText(const char* text);
    void SetIconHandle(HICON icon);
    void SetHeaderData(HICON icon, const char* title, const char* desc);
    // At least the height that the icon and the two text lines need.
    void SetHeaderHeight(int height);
    void SetIconOffset(int offset);
    void SetTitleOffset(int offset);
    void SetDescOffset(int offset);
    // 0 left, 1 centred, 2 right; any other value is left.
    void SetTextAlign(UINT align);
    void SetBlankIcon(BOOL blank);
    void SetFontSizes(int title, int desc);
    void SetBackgroundColor(COLORREF color);

    // The dialog arguments are any window (passed untyped); null or a window
    // without a handle does nothing.
    BOOL Init(void* pDlg);
    void MoveHeader(void* pDlg);
    void MoveCtrls(void* pDlg);
    void MoveChildCtrlsWithoutPage(void* pDlg);
    void MoveChildCtrl(CWnd* pChild);

    int GetTitleFontSize() const { return m_nTitleFontSize; }
    int GetDescFontSize() const { return m_nDescFontSize; }
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    HICON GetIconHandle() const { return m_hIcon; }
    int GetIconOffset() const { return m_nIconOffset; }
    int GetTitleOffset() const { return m_nTitleOffset; }
    int GetDescOffset() const { return m_nDescOffset; }
    UINT GetAlign() const { return m_nAlign; }
    BOOL GetBlankIcon() const { return m_bBlankIcon; }
    COLORREF GetBackgroundColor() const { return m_clrBackground; }
    CString GetDescStr() const { return m_strDesc; }
    const CString& GetTitleText() const { return m_strTitle; }
    BOOL IsThemed() const { return m_bThemed; }
    // The rectangles the title and the description are drawn in.
    CRect TitleRect(const CRect& client) const;
    CRect DescRect(const CRect& client) const;
    int MinimumHeight() const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    void MakeCaptionBitmap();
    void Redraw();

    CString m_strTitle;
    CString m_strDesc;
    HICON m_hIcon;
    int m_nTitleFontSize;
    int m_nDescFontSize;
    int m_nHeaderHeight;
    int m_nIconWidth;
    int m_nIconHeight;
    int m_nEdgeWidth;
    int m_nBottomLine;
    int m_nIconOffset;
    int m_nTitleOffset;
    int m_nDescOffset;
    UINT m_nAlign;
    BOOL m_bBlankIcon;
    COLORREF m_clrBackground;
    COLORREF m_clrGradientStart;
    COLORREF m_clrGradientEnd;
    BOOL m_bThemed;
    CFont m_fontTitle;
    CFont m_fontDesc;
    CBitmap m_bmpCaption;
};
