#include "widgets/CoreUtil.h"

#include <windows.h>

#include <cstring>
#include <string>

BOOL SetClipboardText(LPCTSTR text) {
  size_t n = text ? strlen(text) : 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n + 1);
  if (!h) return FALSE;
  char* p = static_cast<char*>(GlobalLock(h));
  if (!p) {
    GlobalFree(h);
    return FALSE;
  }
  memcpy(p, text ? text : "", n + 1);
  GlobalUnlock(h);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(h);
    return FALSE;
  }
  EmptyClipboard();
  BOOL ok = SetClipboardData(CF_TEXT, h) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(h);
  return ok;
}

HGLOBAL CreateDropFilesData(const CStringArray& paths) {
  std::u16string names;
  for (int i = 0; i < paths.GetSize(); ++i) {
    names += win::ToUtf16((LPCTSTR)paths[i]);
    names += u'\0';
  }
  names += u'\0';
  size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(char16_t);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, bytes);
  if (!h) return nullptr;
  char* p = static_cast<char*>(GlobalLock(h));
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  DROPFILES df = {};
  df.pFiles = sizeof(DROPFILES);
  df.fWide = TRUE;
  memcpy(p, &df, sizeof df);
  memcpy(p + sizeof df, names.data(), names.size() * sizeof(char16_t));
  GlobalUnlock(h);
  return h;
}

BOOL IsClipboardEmpty() {
  // A device-independent bitmap counts as a bitmap, as the system converts it.
  return !IsClipboardFormatAvailable(CF_HDROP) && !IsClipboardFormatAvailable(CF_BITMAP) &&
         !IsClipboardFormatAvailable(CF_DIB);
}

HGLOBAL CreateDropFilesW(const CStringArray& paths) { return CreateDropFilesData(paths); }

HGLOBAL CreateDropFilesA(const CStringArray& paths) {
  std::string names;
  for (int i = 0; i < paths.GetSize(); ++i) {
    names += (LPCTSTR)paths[i];
    names += '\0';
  }
  names += '\0';
  size_t bytes = sizeof(DROPFILES) + names.size();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, bytes);
  if (!h) return nullptr;
  char* p = static_cast<char*>(GlobalLock(h));
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  DROPFILES df = {};
  df.pFiles = sizeof(DROPFILES);
  df.fWide = FALSE;
  memcpy(p, &df, sizeof df);
  memcpy(p + sizeof df, names.data(), names.size());
  GlobalUnlock(h);
  return h;
}
