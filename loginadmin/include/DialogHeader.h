// The header band of a dialog: an icon, a bold title and a description on a
// white band across the top of the dialog. Init makes room for the band and
// creates it; MoveCtrls moves the dialog's other children below it.
#pragma once
#include <afxwin.h>

#include "AdminLogin.h"

class LOGINADMIN_API CDialogHeader : public CWnd {
public:
    CDialogHeader();
    ~CDialogHeader() override;

    void SetTitleText(const char* text);
    void SetDescText(const char* text);
    void SetIconHandle(HICON icon);
    // Raised to at least what the icon and the two text lines need.
    void SetHeaderHeight(int height);
    int GetHeaderHeight() const { return m_nHeight; }
    const CString& GetTitleText() const { return m_strTitle; }
    const CString& GetDescText() const { return m_strDesc; }

    // Enlarges the dialog by the header height and creates the band across
    // its top, full width.
    BOOL Init(CWnd* pDlg);
    // Moves every other child of the dialog down by the header height.
    void MoveCtrls(CWnd* pDlg);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    int MinimumHeight() const;
    void Refresh();

    CString m_strTitle;
    CString m_strDesc;
    HICON m_hIcon;
    int m_nHeight;
    CFont m_fontTitle;
    CFont m_fontDesc;
};
