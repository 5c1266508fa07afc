// Path separators of code page 932 paths and the pointer list.
#include "widgets/PathDelim.h"

#include <windows.h>

#include <cstring>

namespace {
// Code page 932 lead and trail byte ranges.
bool CanLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool CanTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
}  // namespace

namespace path {

int GetByteType(const unsigned char* start, const unsigned char* position) {
  unsigned char b = *position;
  if (position > start && CanTrail(b)) {
    int leads = 0;
    for (const unsigned char* p = position - 1; p >= start && CanLead(*p); --p) {
      ++leads;
      if (p == start) break;
    }
    if (leads % 2 == 1) return 2;
  }
  if (CanLead(b)) return 1;
  return b >= 0x80 ? 0 : 4;
}

BOOL IsLastBackSlash(const char* s) {
  if (!s) return FALSE;
  size_t n = strlen(s);
  if (n == 0 || s[n - 1] != '\\') return FALSE;
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  if (n > 1 && GetByteType(u, u + n - 1) == 2) return FALSE;
  return TRUE;
}

char* RemovePathDelimiter(char* s) {
  if (IsLastBackSlash(s)) s[strlen(s) - 1] = '\0';
  return s;
}

const char* RemovePathDelimiter(CString& s) {
  if (IsLastBackSlash(s)) s = s.Left(s.GetLength() - 1);
  return s;
}

char* AddPathDelimiter(char* s) {
  if (!s) return nullptr;
  if (!*s) {
    strcpy(s, "\\");
    return s;
  }
  if (!IsLastBackSlash(s)) strcat(s, "\\");
  return s;
}

const char* AddPathDelimiter(CString& s) {
  if (s.IsEmpty())
    s = "\\";
  else if (!IsLastBackSlash(s))
    s += '\\';
  return s;
}

namespace {
// Offset just after the last single-byte "\" or "/", 0 when none.
size_t FileStart(const char* s) {
  size_t start = 0;
  for (size_t i = 0; s[i];) {
    unsigned char c = (unsigned char)s[i];
    if (CanLead(c) && s[i + 1]) {
      i += 2;
      continue;
    }
    if (c == '\\' || c == '/') start = i + 1;
    ++i;
  }
  return start;
}
}  // namespace

char* RemoveFileSpec(char* s) {
  if (!s) return nullptr;
  s[FileStart(s)] = '\0';
  return s;
}

void SplitFileSpec(const char* s, char* folder, char* name) {
  if (!s) s = "";
  size_t start = FileStart(s);
  if (folder) {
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
