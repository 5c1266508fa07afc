// Program folder, the user's special folders, the folder browser, shortcut
// targets and the display-line splitter.
#include "StrExt.h"
#include "PathFunc.h"
#include "DiskInfo.h"

#include <afxwin.h>
#include <shlobj.h>
#include <shell/shell.h>
#include <win/pathmap.h>
#include <cstring>

// Finds folders and hands them back as Windows paths, and breaks text into lines that fit a width.
// The home, document and application data folders come back with a closing backslash, whereas the
// browser's choice has none unless it is a drive root. The C-style functions write to caller
// buffers that must hold MAX_PATH characters, except the browser, which returns its own static
// buffer.
CString GetHomeDir() {
  // The program folder: where the suite's programs, libraries and data live.
  CString dir = win::ToWindowsPath(win::ProgramFolder()).c_str();
  // A path without a backslash has no usable Windows form, and callers get an empty string.
  if (dir.Find('\\') < 0) return CString();
  path::AddPathDelimiter(dir);
  return dir;
}

void GetHomeDir(CString& dir) { dir = GetHomeDir(); }

extern "C" const char* SelectFolder(const char* title, const char* initial, UINT flags, CWnd* owner) {
  static char s_result[MAX_PATH];
  // The result lives until the next call, which clears it even if the user then cancels. Callers
  // must copy it, and must not pass an earlier result as initial, which is read only after this.
  memset(s_result, 0, sizeof s_result);
  char start[MAX_PATH] = "";
  if (initial) {
    size_t n = strlen(initial);
    // The limit leaves room for the backslash that "C:" needs to mean the root. "C:\" is kept, and
    // longer paths lose a closing backslash.
    CStrExt::knjcpy(start, initial, MAX_PATH - 2);
    if (n == 2 && initial[1] == ':')
      strcat(start, "\\");
    else if (n >= 4)
      path::RemovePathDelimiter(start);
  }
  if (!owner) owner = AfxGetMainWnd();
  const char* caption = title ? title : "フォルダを選択してください。";
  // OK is offered only for folders of the file system that are not hidden;
  // a hidden drive root is allowed.
  auto selectable = [](const char* folder) -> bool {
    DWORD attr = GetFileAttributes(folder);
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!(attr & FILE_ATTRIBUTE_HIDDEN)) return true;
    CString root = MakeGetPath(folder);
    CString f = folder;
    path::AddPathDelimiter(f);
    // Both sides end in a backslash here: "D:\" equals its root, but "D:\work\" does not and stays
    // refused when hidden.
    return !root.IsEmpty() && root.CompareNoCase(f) == 0;
  };
  std::string chosen;
  if (!shell::BrowseForFolder(owner ? owner->GetSafeHwnd() : nullptr, caption, start, flags, selectable, chosen))
    return nullptr;
  CStrExt::knjcpy(s_result, chosen.c_str(), MAX_PATH - 1);
  // Three characters or fewer is a root such as "C:\", which would stop meaning the root without
  // its backslash.
  if (strlen(s_result) > 3) path::RemovePathDelimiter(s_result);
  return s_result;
}

// Creates the folder if it does not exist yet. On failure out is left unchanged.
static BOOL SpecialFolder(int csidl, char* out) {
  char buf[MAX_PATH] = "";
  if (!SHGetSpecialFolderPath(nullptr, buf, csidl | CSIDL_FLAG_CREATE, TRUE)) return FALSE;
  CStrExt::knjcpy(out, buf, MAX_PATH - 2);
  path::AddPathDelimiter(out);
  return TRUE;
}

extern "C" BOOL GetMyDocumentFolder(char* out) { return SpecialFolder(CSIDL_PERSONAL, out); }

extern "C" BOOL GetAppDataFolder(char* out) {
  // Only the NT family runs here, so the answer is the user's application
  // data folder, never the program's own folder.
  return SpecialFolder(CSIDL_APPDATA, out);
}

HRESULT GetLinkInfo(CWnd* owner, const char* linkFile, char* target, char* description) {
  // Clearing first means that a failed read leaves empty strings. Either output may be null when
  // the caller does not want it.
  if (target) *target = '\0';
  if (description) *description = '\0';
  std::string t, d;
  HRESULT hr = shell::ReadLink(linkFile, &t, &d);
  if (FAILED(hr)) return hr;
  if (target) CStrExt::knjcpy(target, t.c_str(), MAX_PATH - 1);
  if (description) CStrExt::knjcpy(description, d.c_str(), MAX_PATH - 1);
  (void)owner;
  return hr;
}

int CStrExt::DivideString(CDC* pDC, int width, CStringArray& lines, const char* text) {
  lines.RemoveAll();
  std::string copy;
  // Turns CR LF and a lone CR into LF, so the loop below knows one kind of break. Testing single
  // bytes works because no Shift-JIS trail byte has these values.
  for (const char* p = text; p && *p; p++) {
    if (*p == '\r') {
      copy += '\n';
      if (p[1] == '\n') p++;
    } else {
      copy += *p;
    }
  }
  const char* p = copy.c_str();
  while (*p) {
    std::string line;
    for (;;) {
      if (!*p) break;
      if (*p == '\n') {
        p++;
        break;
      }
      // A double-byte character is measured and moved whole, so a line never ends between its two
      // bytes.
      int len = (IsSjisLead((unsigned char)*p) && p[1]) ? 2 : 1;
      std::string candidate = line + std::string(p, size_t(len));
      CSize ext = pDC->GetTextExtent(candidate.c_str(), int(candidate.size()));
      // A line takes at least one character even if that is wider than width; otherwise the loop
      // would not advance. With 10-unit characters and a width of 50, twelve characters split into
      // 5, 5 and 2.
      if (ext.cx > width && !line.empty()) break;
      line = candidate;
      p += len;
    }
    // An empty line between two breaks is kept, but a break at the very end adds none: "a\n" gives
    // one line.
    lines.Add(line.c_str());
  }
  return int(lines.GetSize());
}
