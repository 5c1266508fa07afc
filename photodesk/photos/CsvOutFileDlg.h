// The save dialog of the program's CSV outputs: the system's file dialog
// with its own title and an "OK" button.
#pragma once
#include <afxdlgs.h>

class CCSVOutFileDlg : public CFileDialog {
    DECLARE_DYNAMIC(CCSVOutFileDlg)
public:
    CCSVOutFileDlg(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = NULL, LPCTSTR lpszFileName = NULL,
                   DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = NULL,
                   CWnd* pParentWnd = NULL);

    static const char* const kTitle;
};
