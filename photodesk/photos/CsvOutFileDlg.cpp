#include "CsvOutFileDlg.h"

IMPLEMENT_DYNAMIC(CCSVOutFileDlg, CFileDialog)

const char* const CCSVOutFileDlg::kTitle = "CSVﾌｧｲﾙの出力先";

CCSVOutFileDlg::CCSVOutFileDlg(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                               LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd)
{
    m_ofn.lpstrTitle = kTitle;
    // The accept button reads "OK", not "保存".
    SetControlText(IDOK, "OK");
}
