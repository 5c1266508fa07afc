/*
 * Turns the start conditions into a path, a flag and option values, and the saves into an exit
 * code. The parser feeds the document, which hands the path to CExitCodeTracker; the tracker
 * compares later saves with it.
 */
#include "editcore.h"

#include "imagefile.h"

#include <XRegKey.h>

const char* const kEditorOptionsPath = "Software/Zelk Arden Inc./NorvixPRO OSTREL/MAIN/OPTIONS";

void ParseEditorCommandLine(LPCTSTR cmdLine, CString& path, BOOL& saveWithoutAsking) {
  CString line = cmdLine ? cmdLine : "";
  CString options;
  path.Empty();
  saveWithoutAsking = FALSE;
  if (!line.IsEmpty() && line[0] == '"') {
    int end = line.Find('"', 1);
    if (end < 0) {
      // Without a closing quote the whole rest is the path and no switch is read.
      path = line.Mid(1);
    } else {
      // For "a.jpg" -d the closing quote is at 6, so five characters form the path and the rest
      // holds the switch.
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
    // Doubled blanks yield empty words, which the length test skips.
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
  // Must directly follow CreateMutex, which returns a valid handle even for an existing name; that
  // handle is closed so that it does not keep the name alive.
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
  CXRegKey key;
  if (key.OpenPath(HKEY_CURRENT_USER, kEditorOptionsPath) != ERROR_SUCCESS || key.m_hKey == nullptr)
    return;
  // A value that is missing or not a number leaves the default in place.
  key.GetKeyValue("FILE_COPY_QUALITY", options.copyQuality);
  key.GetKeyValue("FILE_PCD_QUALITY", options.pcdQuality);
}

void CExitCodeTracker::SavedTo(LPCTSTR savedPath) {
  CString saved = savedPath;
  // Tested first because a.jpg is also its own sibling; it must give 1, while a.bmp saved as a.jpg
  // gives 2.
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
  // Once this run has written the sibling, replacing it again needs no question.
  if (m_original.IsEmpty() || GetImageFormat(m_original) == fmtJpeg || m_wroteSibling) return FALSE;
  return GetFileAttributes(JpegSiblingPath(m_original)) != INVALID_FILE_ATTRIBUTES;
}
