// String splitting and joining, path splitting, and the small file-system
// helpers of the XML library.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CTokenEx {
 public:
  CTokenEx() {}
  virtual ~CTokenEx() {}

  // Appends the pieces of the text between separators (n separators give
  // n + 1 pieces, empty ones included); the array is not emptied first.
  void Split(CString strText, CString strSep, CStringArray& pieces);
  // Each piece followed by the separator, then the last character removed.
  CString Join(CString strSep, CStringArray& pieces);
  // Takes the next token off the front of the text (leading delimiters skipped).
  CString GetString(CString& strText, CString strDelim);
  void SplitPath(int bFolderOnly, CString strPath, CString& strDrive, CString& strDir, CString& strFName,
                 CString& strExt);
};

// 1 when the path exists as a folder (bFolder 1) or as a file (bFolder 0).
int ExistPath(const char* pszPath, int bFolder);
// Removes one trailing backslash byte.
void CutBackslash(CString& strPath);
// Drive and folder of a path, the folder with its trailing backslash.
CString GetDriveDir(const char* pszPath);
// Creates the folder and every missing folder above it; the outcome of the
// last creation attempted (non-zero for success), 0 when nothing was created.
int CreateNestedDir(const char* pszFolder);
