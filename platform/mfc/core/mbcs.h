// Code page 932 character stepping shared by the string and path code.
#pragma once

#include <cstring>

namespace mbcs {

inline bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Bytes of the character at p: 2 for a lead byte followed by a byte, else 1
// (a lead byte before the terminator stands alone).
inline int CharLen(const char* p) { return (IsLead((unsigned char)p[0]) && p[1] != '\0') ? 2 : 1; }

// True when the character (p, c bytes) is one of the characters of set.
inline bool SetContains(const char* set, const char* p, int c) {
  for (const char* s = set; *s;) {
    int sc = CharLen(s);
    if (sc == c && std::memcmp(s, p, (size_t)c) == 0) return true;
    s += sc;
  }
  return false;
}

// Length in bytes of the leading characters that are (not) in set.
inline int SpanIncluding(const char* s, const char* set) {
  int i = 0;
  while (s[i]) {
    int c = CharLen(s + i);
    if (!SetContains(set, s + i, c)) break;
    i += c;
  }
  return i;
}

inline int SpanExcluding(const char* s, const char* set) {
  int i = 0;
  while (s[i]) {
    int c = CharLen(s + i);
    if (SetContains(set, s + i, c)) break;
    i += c;
  }
  return i;
}

// First single-byte character ch, never a trail byte; null when absent.
inline const char* FindChar(const char* s, char ch) {
  for (; *s; s += CharLen(s))
    if (*s == ch && CharLen(s) == 1) return s;
  return nullptr;
}

// Last single-byte character ch; null when absent.
inline const char* FindLastChar(const char* s, char ch) {
  const char* found = nullptr;
  for (; *s; s += CharLen(s))
    if (*s == ch && CharLen(s) == 1) found = s;
  return found;
}

// Byte length of the longest prefix of s not longer than nMax bytes that
// does not cut a double-byte character.
inline int TruncateAt(const char* s, int nMax) {
  int i = 0;
  while (s[i]) {
    int c = CharLen(s + i);
    if (i + c > nMax) break;
    i += c;
  }
  return i;
}

// Compares without regard to case of single-byte letters; double-byte
// characters compare by their bytes.
inline int CompareNoCase(const char* a, const char* b) {
  for (;;) {
    unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
    if (ca == 0 || cb == 0) return ca == cb ? 0 : (ca < cb ? -1 : 1);
    int la = CharLen(a), lb = CharLen(b);
    if (la == 2 || lb == 2) {
      unsigned va = la == 2 ? (ca << 8 | (unsigned char)a[1]) : ca;
      unsigned vb = lb == 2 ? (cb << 8 | (unsigned char)b[1]) : cb;
      // A single byte sorts against a lead byte by its first byte.
      if (la != lb) return ca < cb ? -1 : (ca > cb ? 1 : (la < lb ? -1 : 1));
      if (va != vb) return va < vb ? -1 : 1;
    } else {
      if (ca >= 'A' && ca <= 'Z') ca = (unsigned char)(ca - 'A' + 'a');
      if (cb >= 'A' && cb <= 'Z') cb = (unsigned char)(cb - 'A' + 'a');
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    a += la;
    b += lb;
  }
}

}  // namespace mbcs
