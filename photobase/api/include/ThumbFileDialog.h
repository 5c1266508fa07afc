// The file open dialog with the preview of the selected bitmap, the
// background dialog of the photo management program's thumbnail view, and
// the file location prompt (the core's class).
#pragma once
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include "FieldInfo.h"
#include "PhotobaseApp.h"

typedef CFileLocationDlg CDlgFileLocate;

#define IDD_THUMBFILE 1019
#define IDC_THUMBFILE_PREVIEW 1003

class PHOTOBASE_API CThumbFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(CThumbFileDialog)
public:
    CThumbFileDialog(BOOL bOpen, const char* defExt = NULL, const char* fileName = NULL,
                     unsigned long flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = NULL,
                     CWnd* pParent = NULL);
    ~CThumbFileDialog() override;

    // The preview of a BMP file at that height (its width following the
    // picture's proportions): the width, -1 when the file cannot be read or
    // drawn, 0 after an error while reading.
    static int GetUserBmp(const char* path, CBitmap& bitmap, int height);

    CBitmap m_bmpPreview;

protected:
    BOOL OnInitDialog() override;
    void OnFileNameChange() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

#define IDD_BACKIMAGE 1018
#define IDC_BACK_PATH 1010
#define IDC_BACK_LIST 1019
#define IDC_BACK_BROWSE 1020
#define IDC_BACK_GROUP 1021
#define IDC_BACK_USE 1005
#define IDC_BACK_NONE 1006

// "背景の設定": no background, the own bitmap, or one of the library's.
class PHOTOBASE_API CDlgBackImage : public CDialog {
public:
    explicit CDlgBackImage(CWnd* pParent = NULL);
    ~CDlgBackImage() override;

    // The bitmap fitted into 64 by 64 (longer side 64), drawn at the top
    // left of a 64 by 64 picture; its size in fitted. FALSE when the file
    // is not a readable bitmap.
    static BOOL MakeThumb(const char* path, CBitmap& out, CSize* fitted);

    CComboBoxEx m_cmbImage;
    CString m_strPath;
    CImageList m_imageList;
    int m_nSelect;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnUse();
    afx_msg void OnNone();
    afx_msg void OnSelchangeImage();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    void EnableControls();
    void SetOwnImage();
};
