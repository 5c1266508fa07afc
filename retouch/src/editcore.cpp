#include "editcore.h"

#include "imagefile.h"

const char* const kEditorOptionsPath = "Software/Zelk Arden Inc./NorvixPRO OSTREL/MAIN/OPTIONS";

void ParseEditorCommandLine(LPCTSTR cmdLine, CString& path, BOOL& saveWithoutAsking) {
  CString line = cmdLine ? cmdLine : "";
  CString options;
  path.Empty();
  saveWithoutAsking = FALSE;
  if (!line.IsEmpty() && line[0] == '"') {
    int end = line.Find('"', 1);
    if (end < 0) {
      path = line.Mid(1);
    } else {
      path = line.Mid(1, end - 1);
      options = line.Mid(end + 1);
    }
  } else {
    options = line;
  }
  options.TrimLeft(' ');
  int pos = 0;
  while (pos <= options.GetLength()) {
    int blank = options.Find(' ', pos);
    CString word = blank < 0 ? options.Mid(pos) : options.Mid(pos, blank - pos);
    if (word.GetLength() > 1 && word[0] == '-' && word.Mid(1).CompareNoCase("D") == 0) saveWithoutAsking = TRUE;
    if (blank < 0) break;
    pos = blank + 1;
  }
}

BOOL CEditorInstance::Acquire(LPCTSTR name) {
  Release();
  // One call creates or finds the mutex, so two editors started together
  // cannot both miss each other.
  HANDLE h = CreateMutex(nullptr, FALSE, name);
  if (!h) return FALSE;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    return FALSE;
  }
  m_hMutex = h;
  return TRUE;
}

void CEditorInstance::Release() {
  if (m_hMutex) {
    ReleaseMutex(m_hMutex);
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
  }
}

void ReadEditorOptions(EditorOptions& options) {
  HKEY key = HKEY_CURRENT_USER;
  bool opened = false;
  CString rest = kEditorOptionsPath;
  while (!rest.IsEmpty()) {
    int slash = rest.Find('/');
    CString part = slash < 0 ? rest : rest.Left(slash);
    rest = slash < 0 ? CString() : rest.Mid(slash + 1);
    if (part.IsEmpty()) continue;
    HKEY next = nullptr;
    LONG rc = RegOpenKeyEx(key, part, 0, KEY_READ, &next);
    if (opened) RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return;
    key = next;
    opened = true;
  }
  if (!opened) return;
  auto read = [&](LPCTSTR name, int& target) {
    DWORD type = 0, value = 0, size = sizeof(value);
    if (RegQueryValueEx(key, name, nullptr, &type, (LPBYTE)&value, &size) == ERROR_SUCCESS &&
        (type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && size == sizeof(value))
      target = (int)value;
  };
  read("FILE_COPY_QUALITY", options.copyQuality);
  read("FILE_PCD_QUALITY", options.pcdQuality);
  RegCloseKey(key);
}

void CExitCodeTracker::SavedTo(LPCTSTR savedPath) {
  CString saved = savedPath;
  if (saved.CompareNoCase(m_original) == 0)
    m_code = 1;
  else if (saved.CompareNoCase(JpegSiblingPath(m_original)) == 0) {
    m_code = 2;
    m_wroteSibling = TRUE;
  }
  else
    m_code = 0;  // a file the caller does not know about
}

BOOL CExitCodeTracker::RenamedSaveWouldOverwrite() const {
  if (m_original.IsEmpty() || GetImageFormat(m_original) == fmtJpeg || m_wroteSibling) return FALSE;
  return GetFileAttributes(JpegSiblingPath(m_original)) != INVALID_FILE_ATTRIBUTES;
}
