// Messages for a document or program the desktop's opener could not open,
// by the opener's result (32 or less), as both photo programs show them.
#pragma once
#include <afx.h>

// The message of an opener result; unknown results give "不明なエラーが発生しました。".
LPCTSTR ShellExecuteErrorText(INT_PTR result);
// The message when a PDF document could not be opened: without a program
// for it (31) the reader's installation is advised on a second line.
CString PdfOpenErrorText(INT_PTR result);
