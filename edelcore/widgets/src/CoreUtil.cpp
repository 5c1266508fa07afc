/*
 * Puts text on the clipboard, reports whether files or a picture are waiting there, and packs path
 * lists into the memory block used for file drops. Both CreateDropFiles variants have NameList
 * join the paths and DropFilesBlock put a DROPFILES header before them; they differ only in
 * character width. The returned handle belongs to the caller, and is null when memory fails.
 */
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
  // On success the system owns the block, so it is freed here only when the call fails.
  BOOL ok = SetClipboardData(CF_TEXT, h) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(h);
  return ok;
}

namespace {

// A DROPFILES block followed by the given list of names (each ended by a zero
// character, the list by one more).
HGLOBAL DropFilesBlock(const void* names, size_t bytes, BOOL wide) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
  if (!h) return nullptr;
  char* p = static_cast<char*>(GlobalLock(h));
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  DROPFILES df = {};
  // The names start at this offset from the block's start, right behind the header.
  df.pFiles = sizeof(DROPFILES);
  df.fWide = wide;
  memcpy(p, &df, sizeof df);
  memcpy(p + sizeof df, names, bytes);
  GlobalUnlock(h);
  return h;
}

// Paths "a" and "b" become a, 0, b, 0, 0: five characters, or ten bytes as UTF-16.
template <class Text, class Convert>
Text NameList(const CStringArray& paths, Convert convert) {
  Text names;
  for (int i = 0; i < paths.GetSize(); ++i) {
    names += convert((LPCTSTR)paths[i]);
    names += typename Text::value_type(0);
  }
  names += typename Text::value_type(0);
  return names;
}

}  // namespace

HGLOBAL CreateDropFilesData(const CStringArray& paths) {
  std::u16string names = NameList<std::u16string>(paths, [](LPCTSTR s) { return win::ToUtf16(s); });
  return DropFilesBlock(names.data(), names.size() * sizeof(char16_t), TRUE);
}

BOOL IsClipboardEmpty() {
  // A device-independent bitmap counts as a bitmap, as the system converts it.
  return !IsClipboardFormatAvailable(CF_HDROP) && !IsClipboardFormatAvailable(CF_BITMAP) &&
         !IsClipboardFormatAvailable(CF_DIB);
}

HGLOBAL CreateDropFilesW(const CStringArray& paths) { return CreateDropFilesData(paths); }

HGLOBAL CreateDropFilesA(const CStringArray& paths) {
  std::string names = NameList<std::string>(paths, [](LPCTSTR s) { return std::string(s); });
  return DropFilesBlock(names.data(), names.size(), FALSE);
}
