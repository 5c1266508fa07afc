#include "TokenEx.h"

#include <windows.h>

#include <sys/stat.h>

#include <cstring>

#include "win/crt.h"
#include "win/fileapi.h"
#include "win/pathstat.h"

void CTokenEx::Split(CString strText, CString strSep, CStringArray& pieces) {
  if (strSep.IsEmpty()) {
    pieces.Add(strText);
    return;
  }
  int nStart = 0;
  for (;;) {
    int nAt = strText.Find(strSep, nStart);
    if (nAt < 0) break;
    pieces.Add(strText.Mid(nStart, nAt - nStart));
    nStart = nAt + strSep.GetLength();
  }
  pieces.Add(strText.Mid(nStart));
}

CString CTokenEx::Join(CString strSep, CStringArray& pieces) {
  CString s;
  for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
    s += pieces[i];
    s += strSep;
  }
  if (!s.IsEmpty()) s = s.Left(s.GetLength() - 1);
  return s;
}

CString CTokenEx::GetString(CString& strText, CString strDelim) {
  if (strDelim.IsEmpty()) {
    CString all = strText;
    strText.Empty();
    return all;
  }
  // Leading delimiters go (a multi-character delimiter is matched whole).
  while (!strText.IsEmpty() && strText.Find(strDelim) == 0) strText = strText.Mid(strDelim.GetLength());
  int nAt = strText.Find(strDelim);
  CString token;
  if (nAt < 0) {
    token = strText;
    strText.Empty();
  } else {
    token = strText.Left(nAt);
    strText = strText.Mid(nAt + strDelim.GetLength());
  }
  return token;
}

void CTokenEx::SplitPath(int bFolderOnly, CString strPath, CString& strDrive, CString& strDir, CString& strFName,
                         CString& strExt) {
  int p;
  if (strPath.Left(2) == "\\\\") {
    int nServerEnd = strPath.Find('\\', 3);
    int nShareEnd = nServerEnd < 0 ? -1 : strPath.Find('\\', nServerEnd + 1);
    if (nShareEnd < 0) {
      strDrive = strPath;
      p = -1;
    } else {
      strDrive = strPath.Left(nShareEnd);
      p = nShareEnd;
    }
  } else {
    strDrive = strPath.Left(2);
    p = 2;
  }
  if (bFolderOnly) {
    strDir = (p < 0) ? CString() : strPath.Mid(p + 1);
    strFName.Empty();
    strExt.Empty();
    return;
  }
  int nLastSlash = strPath.ReverseFind('\\');
  strDir = (p >= 0 && nLastSlash > p) ? strPath.Mid(p + 1, nLastSlash - p - 1) : CString();
  int nDot = strPath.ReverseFind('.');
  if (nDot > nLastSlash) {
    strFName = strPath.Mid(nLastSlash + 1, nDot - nLastSlash - 1);
    strExt = strPath.Mid(nDot + 1);
  } else {
    strFName = strPath.Mid(nLastSlash + 1);
    strExt.Empty();
  }
}

int ExistPath(const char* pszPath, int bFolder) {
  if (!pszPath || !*pszPath) return 0;
  // A path ending in a separator, or a bare drive root, names no entry.
  size_t n = std::strlen(pszPath);
  char last = pszPath[n - 1];
  bool bTrailByte = n >= 2 && IsDBCSLeadByte(static_cast<BYTE>(pszPath[n - 2]));
  if ((last == '\\' || last == '/') && !bTrailByte) return 0;
  if (n == 2 && pszPath[1] == ':') return 0;
  // A plain last name (no wildcard, not "." or "..") is answered by one
  // look-up through the path mapping, which also finds another spelling of
  // its case: readers ask this before every file they open.  A wildcard
  // takes the first entry the search matches, and a name the look-up does
  // not find (a link that leads nowhere) is left to the search as well.
  const char* pszName = pszPath;
  for (const char* p = pszPath; *p; p += (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) ? 2 : 1)
    if (*p == '\\' || *p == '/' || (*p == ':' && p == pszPath + 1)) pszName = p + 1;
  if (!std::strpbrk(pszName, "*?") && std::strcmp(pszName, ".") != 0 && std::strcmp(pszName, "..") != 0) {
    struct stat st;
    if (win::StatPath(pszPath, st)) {
      bool bIsDir = S_ISDIR(st.st_mode);
      return (bFolder == 1) ? (bIsDir ? 1 : 0) : (bIsDir ? 0 : 1);
    }
  }
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(pszPath, &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  bool bIsDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return (bFolder == 1) ? (bIsDir ? 1 : 0) : (bIsDir ? 0 : 1);
}

void CutBackslash(CString& strPath) {
  int n = strPath.GetLength();
  if (n > 0 && static_cast<LPCTSTR>(strPath)[n - 1] == '\\') strPath = strPath.Left(n - 1);
}

CString GetDriveDir(const char* pszPath) {
  char szDrive[_MAX_DRIVE + 1] = {0};
  char szDir[_MAX_DIR + 1] = {0};
  char szName[_MAX_FNAME + 1] = {0};
  char szExt[_MAX_EXT + 1] = {0};
  _splitpath(pszPath ? pszPath : "", szDrive, szDir, szName, szExt);
  szDir[255] = '\0';
  CString s;
  s.Format("%s%s", szDrive, szDir);
  return s;
}

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

// Both "\" and "/" separate folders: paths inside the suite may use either.
int CreateNestedDir(const char* pszFolder) {
  CString strFolder(pszFolder ? pszFolder : "");
  while (!strFolder.IsEmpty() && IsSeparator(strFolder[strFolder.GetLength() - 1]) &&
         !(strFolder.GetLength() >= 2 && IsDBCSLeadByte(static_cast<BYTE>(strFolder[strFolder.GetLength() - 2]))))
    strFolder = strFolder.Left(strFolder.GetLength() - 1);
  strFolder += "\\";
  if (strFolder == "\\") return 0;
  int nResult = 0;
  LPCTSTR s = strFolder;
  // Walked from the first byte so that the second byte of a leading
  // double-byte character is never taken for a separator.
  for (int i = 0; i < strFolder.GetLength(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(s[i]))) {
      ++i;
      continue;
    }
    if (i == 0 || !IsSeparator(s[i])) continue;
    CString strPrefix = strFolder.Left(i);
    if (strPrefix.GetLength() == 2 && strPrefix[1] == ':') continue;
    struct _stat st;
    if (_stat(strPrefix, &st) == 0) continue;
    nResult = CreateDirectory(strPrefix, nullptr) ? 1 : 0;
  }
  return nResult;
}
