// Folder and name of code page 932 paths, and the pointer list.
#include "widgets/PathDelim.h"

#include <windows.h>

#include <StrExt.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <cstring>

namespace path {

namespace {
// Offset just after the last single-byte "\" or "/", 0 when none.
size_t FileStart(const char* s) {
  size_t start = 0;
  for (size_t i = 0; s[i];) {
    unsigned char c = (unsigned char)s[i];
    // A lead byte takes its trail byte with it, because a code page 932 trail byte can be 0x5C,
    // the value of "\". For the bytes 95 5C 5C 61 the scan jumps to 2, finds the real separator
    // there and returns 3. A lead byte just before the terminator counts as one byte, so the scan
    // can't step past the end.
    if (IsSjisLead(c) && s[i + 1]) {
      i += 2;
      continue;
    }
    if (c == '\\' || c == '/') start = i + 1;
    ++i;
  }
  return start;
}
}  // namespace

CString DisplayPath(const char* s) { return CString(win::DisplayPath(s).c_str()); }

char* RemoveFileSpec(char* s) {
  if (!s) return nullptr;
  s[FileStart(s)] = '\0';
  return s;
}

void SplitFileSpec(const char* s, char* folder, char* name) {
  if (!s) s = "";
  size_t start = FileStart(s);
  if (folder) {
    // Clipped to 259 bytes plus the terminator, so folder needs room for 260; name is clipped to
    // 255 below and needs 256.
    size_t n = start > 258 ? 259 : start;
    memcpy(folder, s, n);
    folder[n] = '\0';
  }
  if (name) {
    size_t rest = strlen(s + start);
    size_t n = rest > 254 ? 255 : rest;
    memcpy(name, s + start, n);
    name[n] = '\0';
  }
}

}  // namespace path

// ---- CPointerList ----------------------------------------------------------------------

CPointerList::~CPointerList() {
  if (m_nOwns) RemoveAll(1);
}

void CPointerList::AddTail(void* p) {
  // Null is refused because RemoveAt leaves a null entry linked, which would stall RemoveAll at
  // the head.
  if (p) CPtrList::AddTail(p);
}

void* CPointerList::GetObjectA(int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  POSITION pos = FindIndex(index);
  return pos ? GetAt(pos) : nullptr;
}

void CPointerList::RemoveAt(POSITION pos, int del) {
  if (!pos) return;
  void* p = GetAt(pos);
  if (!p) return;
  CPtrList::RemoveAt(pos);
  // Releases the raw memory only; no destructor runs for the object.
  if (del) ::operator delete(p);
}

void CPointerList::RemoveAt(int index, int del) {
  if (index < 0 || index >= GetSize()) return;
  RemoveAt(FindIndex(index), del);
}

void CPointerList::RemoveAll(int del) {
  int n = GetSize();
  for (int i = 0; i < n; ++i) RemoveAt(0, del);
}
