// Dialogs around sending and writing picture files: the choice of the size
// in which pictures are mailed, and the question before an existing file is
// overwritten. Both are built from this library's templates.
#pragma once
#include <afxwin.h>

#include "DialogHeader.h"

class CDlgMailSize : public CDialog {
public:
    enum { IDD = 4124 };
    struct SIZEENTRY {
        UINT nID;
        int cx;
        int cy;
    };
    // No conversion, then the four sizes.
    static const SIZEENTRY m_sizeTable[5];

    explicit CDlgMailSize(CWnd* pParent = NULL);
    // The texts and icon of the header band (by default those for photos).
    void SetHeader(LPCTSTR title, LPCTSTR desc, HICON icon = NULL);
    int DoModal() override;

    // After IDOK: the chosen entry (0 no conversion) and the check box.
    int GetIndex() const { return m_nIndex; }
    int GetWidth() const { return m_nIndex > 0 ? m_sizeTable[m_nIndex].cx : -1; }
    int GetHeight() const { return m_nIndex > 0 ? m_sizeTable[m_nIndex].cy : -1; }
    // Whether a picture of this size is sent as it is: no conversion was
    // chosen, or it already fits (its longer side against the width) and
    // pictures are not to be enlarged.
    BOOL KeepsSize(long width, long height) const;

    int m_nIndex;
    int m_bNoEnlarge;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

    CDialogHeader m_header;
    CString m_strTitle;
    CString m_strDesc;
    HICON m_hIcon;
};

class CDlgFileOverwrite : public CDialog {
public:
    enum { IDD = 208 };
    // IDYES, IDNO, IDCANCEL, or this for "すべて上書きする".
    enum { IDOVERWRITEALL = 1182 };

    explicit CDlgFileOverwrite(CWnd* pParent = NULL);
    void SetFilePath(LPCTSTR path) { m_strPath = path; }
    int DoModal() override;

    // The description of an existing file: name, size in kilobytes and time
    // of the last change.
    static CString DescribeFile(LPCTSTR path);

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnYes();
    afx_msg void OnNo();
    afx_msg void OnAll();
    DECLARE_MESSAGE_MAP()

    CString m_strPath;
};
