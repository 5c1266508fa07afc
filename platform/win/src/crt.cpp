// The Microsoft C run-time functions on code page 932 text.
#include "internal.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Provides Microsoft run-time functions over POSIX for code page 932 text: path splitting,
// multibyte and single-byte strings, number and printf formatting, and file access. The multibyte
// functions walk from a known character start, because a trail byte can equal a backslash or a
// letter. Format strings are first rewritten by MsvcFormatToPosix. File calls that go straight to
// POSIX first pass their name through Map, which yields the host path or sets errno; directory
// searches and share-mode opens go through the Win32 layer instead.
inline bool Lead(unsigned char c) { return win::IsLeadByte(c); }
inline bool IsSep(char c) { return c == '\\' || c == '/'; }
inline unsigned char ToLowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
inline unsigned char ToUpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// A null destination means the caller does not want that part. max includes the terminator and
// must be at least 1; longer parts are cut.
void CopyPart(char* dst, const char* b, size_t n, size_t max) {
  if (!dst) return;
  n = std::min(n, max - 1);
  memcpy(dst, b, n);
  dst[n] = '\0';
}
}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  if (!path) path = "";
  const char* p = path;
  // The lead-byte test keeps the first half of a double-byte character from being read as a drive
  // letter.
  if (p[0] && p[1] == ':' && !Lead((unsigned char)p[0])) {
    CopyPart(drive, p, 2, _MAX_DRIVE);
    p += 2;
  } else if (drive) {
    drive[0] = '\0';
  }
  // Find the last separator and the last dot, stepping by characters.
  const char* lastSep = nullptr;
  const char* lastDot = nullptr;
  // Stepping by bytes would take the trail byte 5C of a character such as 83 5C for a separator.
  for (const char* q = p; *q; q += win::CharLen(q)) {
    if (IsSep(*q)) lastSep = q;
    else if (*q == '.') lastDot = q;
  }
  // The separator stays with the directory, so a path ending in one has an empty file name.
  const char* nameStart = lastSep ? lastSep + 1 : p;
  CopyPart(dir, p, (size_t)(nameStart - p), _MAX_DIR);
  // A dot in a directory name starts no extension: "C:\a.b\c" gives directory "\a.b\", name "c"
  // and an empty extension. For "C:\c.tar.gz" the last dot counts, giving "c.tar" and ".gz".
  if (lastDot && lastDot < nameStart) lastDot = nullptr;
  const char* nameEnd = lastDot ? lastDot : nameStart + strlen(nameStart);
  CopyPart(fname, nameStart, (size_t)(nameEnd - nameStart), _MAX_FNAME);
  if (lastDot) CopyPart(ext, lastDot, strlen(lastDot), _MAX_EXT);
  else if (ext) ext[0] = '\0';
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  if (!path) return;
  std::string s;
  if (drive && *drive) {
    // Only the first character of drive is used, so "C" and "C:" give the same result.
    s += drive[0];
    s += ':';
  }
  if (dir && *dir) {
    s += dir;
    // The last character (not a trail byte) decides whether a separator is needed.
    const char* last = CharPrev(dir, dir + strlen(dir));
    // The second test asks whether the last character is a single byte. A directory name ending in
    // 83 5C ends in the byte of a backslash, yet it still needs a separator.
    if (!IsSep(*last) || (last + 1 != dir + strlen(dir))) s += '\\';
  }
  if (fname) s += fname;
  if (ext && *ext) {
    // The extension may be given with or without its dot.
    if (ext[0] != '.') s += '.';
    s += ext;
  }
  // A path that is too long is cut to _MAX_PATH - 1 bytes and still terminated.
  if (s.size() >= _MAX_PATH) {
    memcpy(path, s.c_str(), _MAX_PATH - 1);
    path[_MAX_PATH - 1] = '\0';
  } else {
    memcpy(path, s.c_str(), s.size() + 1);
  }
}

char* _fullpath(char* absPath, const char* relPath, size_t maxLength) {
  // A null or empty path stands for the current directory.
  if (!relPath || !*relPath) relPath = ".";
  char buf[4096];
  DWORD n = GetFullPathName(relPath, sizeof buf, buf, nullptr);
  // 0 is a failure; a value that does not fit in buf is a required size, and buf then holds no
  // usable path.
  if (n == 0 || n >= sizeof buf) return nullptr;
  // The copy comes from malloc and belongs to the caller, who must free it; maxLength plays no
  // part here.
  if (!absPath) return strdup(buf);
  // n leaves out the terminator, hence the extra byte here and in the copy.
  if (n + 1 > maxLength) {
    errno = ERANGE;
    return nullptr;
  }
  memcpy(absPath, buf, n + 1);
  return absPath;
}

// ---- multibyte strings ----

unsigned char* _mbschr(const unsigned char* s, unsigned int c) {
  if (!s) return nullptr;
  for (const unsigned char* p = s;; p += win::CharLen((const char*)p)) {
    unsigned int ch = (Lead(*p) && p[1]) ? (unsigned)(*p << 8 | p[1]) : *p;
    if (ch == c) return const_cast<unsigned char*>(p);
    if (!*p) return nullptr;
  }
}
// Walks the whole string and remembers the last match, as characters cannot be found reliably from
// the end. Here too, c = 0 gives the terminator.
unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
  if (!s) return nullptr;
  const unsigned char* found = nullptr;
  for (const unsigned char* p = s;; p += win::CharLen((const char*)p)) {
    unsigned int ch = (Lead(*p) && p[1]) ? (unsigned)(*p << 8 | p[1]) : *p;
    if (ch == c) found = p;
    if (!*p) break;
  }
  return const_cast<unsigned char*>(found);
}
unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub) {
  if (!s || !sub) return nullptr;
  size_t n = strlen((const char*)sub);
  if (n == 0) return const_cast<unsigned char*>(s);
  // Matches are tried at character starts only, so sub cannot match from the middle of a
  // double-byte character.
  for (const unsigned char* p = s; *p; p += win::CharLen((const char*)p))
    if (strncmp((const char*)p, (const char*)sub, n) == 0) return const_cast<unsigned char*>(p);
  return nullptr;
}
unsigned char* _mbsinc(const unsigned char* c) {
  if (!c) return nullptr;
  // A lead byte directly before the terminator counts as one byte, so the terminator is not
  // stepped over. The end itself is not checked: at a NUL this moves past it, so callers test
  // first.
  return const_cast<unsigned char*>(c + ((Lead(*c) && c[1]) ? 2 : 1));
}
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* cur) {
  // There is nothing before the start, so null is returned, where CharPrev would return start
  // itself.
  if (!start || !cur || cur <= start) return nullptr;
  return (unsigned char*)CharPrev((const char*)start, (const char*)cur);
}
unsigned char* _mbsninc(const unsigned char* s, size_t count) {
  if (!s) return nullptr;
  while (count-- && *s) s = _mbsinc(s);
  return const_cast<unsigned char*>(s);
}
unsigned int _mbsnextc(const unsigned char* s) {
  if (!s) return 0;
  // Bytes 83 5C give 0x835C; a lead byte without a trail byte is returned as it is.
  return (Lead(*s) && s[1]) ? (unsigned)(s[0] << 8 | s[1]) : s[0];
}
size_t _mbclen(const unsigned char* c) { return c && Lead(*c) ? 2 : 1; }
// The range test matters because the cast drops the higher bits: 0x183 would otherwise pass as
// 0x83.
int _ismbblead(unsigned int c) { return Lead((unsigned char)c) && c <= 0xFF ? 1 : 0; }
int _ismbbtrail(unsigned int c) { return c <= 0xFF && win::IsTrailByte((unsigned char)c) ? 1 : 0; }
// The same byte value can be a lead or a trail byte, so the answer needs a walk from s. If cur is
// a trail byte the walk jumps over it and 0 is returned; a hit is -1, not 1.
int _ismbslead(const unsigned char* s, const unsigned char* cur) {
  if (!s || !cur) return 0;
  for (const unsigned char* p = s; *p && p <= cur; p += win::CharLen((const char*)p))
    if (p == cur) return Lead(*p) && p[1] ? -1 : 0;
  return 0;
}
int _ismbstrail(const unsigned char* s, const unsigned char* cur) {
  if (!s || !cur) return 0;
  for (const unsigned char* p = s; *p && p <= cur; p += win::CharLen((const char*)p))
    if (Lead(*p) && p[1] && p + 1 == cur) return -1;
  return 0;
}
// 0x8140 is the full-width space. The limit of 0x80 keeps half-width katakana and double-byte
// codes away from isspace.
int _ismbcspace(unsigned int c) { return c == 0x8140 || (c < 0x80 && isspace((int)c)); }
int _ismbcdigit(unsigned int c) { return (c >= 0x824F && c <= 0x8258) || (c >= '0' && c <= '9'); }
int _ismbcalpha(unsigned int c) {
  // Full-width capitals, full-width small letters and ASCII letters; the second line adds
  // half-width katakana.
  return (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A) || (c < 0x80 && isalpha((int)c)) ||
         (c >= 0xA6 && c <= 0xDF);
}
int _ismbchira(unsigned int c) { return c >= 0x829F && c <= 0x82F1; }
// 0x837F is left out because 7F is not a valid trail byte, so the table has a gap there.
int _ismbckata(unsigned int c) { return c >= 0x8340 && c <= 0x8396 && c != 0x837F; }

namespace {
// Shared loop of the comparisons, with SIZE_MAX meaning no limit. Characters compare by code, so a
// double-byte one sorts after any single byte; only ASCII case is folded.
int CompareMb(const unsigned char* a, const unsigned char* b, size_t maxChars, size_t maxBytes, bool icase) {
  size_t chars = 0;
  size_t bytes = 0;
  while (chars < maxChars && bytes < maxBytes) {
    unsigned ca = _mbsnextc(a), cb = _mbsnextc(b);
    if (icase) {
      if (ca < 0x80) ca = ToLowerAscii((unsigned char)ca);
      if (cb < 0x80) cb = ToLowerAscii((unsigned char)cb);
    }
    // Past this line both characters have the same code, up to ASCII case, so a's length serves
    // for both pointers.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
    size_t n = _mbclen(a);
    a += n;
    b += n;
    bytes += n;
    ++chars;
  }
  return 0;
}
}  // namespace

int _mbscmp(const unsigned char* a, const unsigned char* b) { return CompareMb(a, b, SIZE_MAX, SIZE_MAX, false); }
int _mbsicmp(const unsigned char* a, const unsigned char* b) { return CompareMb(a, b, SIZE_MAX, SIZE_MAX, true); }
int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t n) { return CompareMb(a, b, n, SIZE_MAX, false); }
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t n) { return CompareMb(a, b, n, SIZE_MAX, true); }
// Here n counts bytes; in _mbsncmp and _mbsnicmp it counts characters.
int _mbsnbcmp(const unsigned char* a, const unsigned char* b, size_t n) { return CompareMb(a, b, SIZE_MAX, n, false); }
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t n) { return CompareMb(a, b, SIZE_MAX, n, true); }
unsigned char* _mbscpy(unsigned char* d, const unsigned char* s) { return (unsigned char*)strcpy((char*)d, (const char*)s); }
unsigned char* _mbscat(unsigned char* d, const unsigned char* s) { return (unsigned char*)strcat((char*)d, (const char*)s); }

// count is in bytes, and the rest of d is filled with NULs. If s takes up all of count, d gets no
// terminator.
unsigned char* _mbsnbcpy(unsigned char* d, const unsigned char* s, size_t count) {
  if (!d || !s) return d;
  size_t i = 0;
  while (i < count && s[i]) {
    if (Lead(s[i]) && s[i + 1]) {
      // With count 2 and the text 'a' 83 5C, the second character would need byte 3, so d receives
      // 'a' and a NUL rather than half a character.
      if (i + 2 > count) {
        d[i++] = '\0';  // the double-byte character does not fit
        break;
      }
      d[i] = s[i];
      d[i + 1] = s[i + 1];
      i += 2;
    } else {
      d[i] = s[i];
      ++i;
    }
  }
  while (i < count) d[i++] = '\0';
  return d;
}
// count is in characters, so d may need twice as many bytes. A terminator is written only when s
// has fewer than count characters.
unsigned char* _mbsncpy(unsigned char* d, const unsigned char* s, size_t count) {
  if (!d || !s) return d;
  size_t i = 0;
  while (count && s[i]) {
    size_t n = _mbclen(s + i);
    memcpy(d + i, s + i, n);
    i += n;
    --count;
  }
  if (count) d[i] = '\0';
  return d;
}
size_t _mbslen(const unsigned char* s) {
  size_t n = 0;
  if (s)
    for (; *s; s = _mbsinc(s)) ++n;
  return n;
}
// Takes a number of characters and returns bytes, the reverse of _mbsnccnt. For 'a' 83 5C, 2
// characters give 3 here, and 3 bytes give 2 there.
size_t _mbsnbcnt(const unsigned char* s, size_t count) {
  const unsigned char* p = s;
  while (count-- && *p) p = _mbsinc(p);
  return (size_t)(p - s);
}
size_t _mbsnccnt(const unsigned char* s, size_t count) {
  size_t chars = 0, i = 0;
  while (i < count && s[i]) {
    i += _mbclen(s + i);
    ++chars;
  }
  return chars;
}
// CharUpper changes ASCII letters only and leaves trail bytes alone; full-width letters keep their
// case.
unsigned char* _mbsupr(unsigned char* s) { return (unsigned char*)CharUpper((char*)s); }
unsigned char* _mbslwr(unsigned char* s) { return (unsigned char*)CharLower((char*)s); }
// The result is in bytes, so it can be added to s directly. The end is tested first because
// _mbschr would find the terminator of set for a 0.
size_t _mbsspn(const unsigned char* s, const unsigned char* set) {
  const unsigned char* p = s;
  while (*p && _mbschr(set, _mbsnextc(p)) && _mbsnextc(p)) p = _mbsinc(p);
  return (size_t)(p - s);
}
unsigned char* _mbsspnp(const unsigned char* s, const unsigned char* set) {
  size_t n = _mbsspn(s, set);
  // Null means that every character of s belongs to set.
  return s[n] ? const_cast<unsigned char*>(s + n) : nullptr;
}
size_t _mbscspn(const unsigned char* s, const unsigned char* set) {
  const unsigned char* p = s;
  while (*p && !_mbschr(set, _mbsnextc(p))) p = _mbsinc(p);
  return (size_t)(p - s);
}
unsigned char* _mbspbrk(const unsigned char* s, const unsigned char* set) {
  size_t n = _mbscspn(s, set);
  return s[n] ? const_cast<unsigned char*>(s + n) : nullptr;
}
// Splits s in place. For "a,,b" with ",", the first call returns "a" and clears the first comma,
// the second skips the other comma and returns "b", and the third returns null.
unsigned char* _mbstok(unsigned char* s, const unsigned char* delim) {
  // The position is kept per thread, so two strings cannot be split in turns on one thread.
  thread_local unsigned char* next = nullptr;
  if (s) next = s;
  if (!next) return nullptr;
  unsigned char* p = next + _mbsspn(next, delim);
  if (!*p) {
    next = nullptr;
    return nullptr;
  }
  unsigned char* e = p + _mbscspn(p, delim);
  if (*e) {
    size_t n = _mbclen(e);
    // The delimiter may be a double-byte character, so all of its bytes are cleared.
    memset(e, 0, n);
    next = e + n;
  } else {
    // The token reached the end of the string, so the next call with a null s has nothing left and
    // returns null.
    next = nullptr;
  }
  return p;
}
// The text is cut into characters and joined in reverse, which keeps lead and trail bytes in
// order. The byte count does not change, so the result fits and the old terminator stays valid.
unsigned char* _mbsrev(unsigned char* s) {
  if (!s) return s;
  std::string out;
  std::string src((const char*)s);
  size_t i = 0;
  std::vector<std::string> chars;
  while (i < src.size()) {
    size_t n = win::CharLen(src.c_str() + i);
    chars.push_back(src.substr(i, n));
    i += n;
  }
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
  memcpy(s, out.data(), out.size());
  return s;
}
unsigned char* _mbsdup(const unsigned char* s) { return s ? (unsigned char*)strdup((const char*)s) : nullptr; }

namespace {
// Half-width katakana 0xA1..0xDF -> full-width code (without voicing marks).
const unsigned short kKanaToFull[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385,
    0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
    0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384,
    0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
// Full-width ASCII symbols for 0x20..0x7E.
const unsigned short kAsciiToFull[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258,
    0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265,
    0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F, 0x8270, 0x8271, 0x8272,
    0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x8165,
    0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D,
    0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A,
    0x816F, 0x8162, 0x8170, 0x8160};
}  // namespace

// Example: 'A' is 0x41, index 0x21, which holds 0x8260. Codes outside both ranges come back
// unchanged.
unsigned int _mbbtombc(unsigned int c) {
  if (c >= 0x20 && c <= 0x7E) return kAsciiToFull[c - 0x20];
  if (c >= 0xA1 && c <= 0xDF) return kKanaToFull[c - 0xA1];
  return c;
}
// Searches the same tables backwards, so the index gives the single byte. Voiced katakana are not
// in the tables and come back unchanged.
unsigned int _mbctombb(unsigned int c) {
  for (unsigned i = 0; i < 95; ++i)
    if (kAsciiToFull[i] == c) return 0x20 + i;
  for (unsigned i = 0; i < 63; ++i)
    if (kKanaToFull[i] == c) return 0xA1 + i;
  return c;
}
unsigned int _mbctohira(unsigned int c) {
  // Hiragana has no gap where katakana skips 0x837F, so the distance grows by one after it: 0x837E
  // becomes 0x82DD and 0x8380 becomes 0x82DE. Katakana above 0x8393 have no hiragana partner in
  // this code page.
  if (c >= 0x8340 && c <= 0x8393 && c != 0x837F) return c < 0x837F ? c - 0xA1 : c - 0xA2;
  return c;
}
unsigned int _mbctokata(unsigned int c) {
  // The reverse step: from 0x82DE on, one more is added to jump over 0x837F.
  if (c >= 0x829F && c <= 0x82F1) return c < 0x82DE ? c + 0xA1 : c + 0xA2;
  return c;
}
unsigned int _mbctoupper(unsigned int c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // Full-width small letters lie 0x21 above the capitals, not 32 as in ASCII: 0x8281 becomes
  // 0x8260.
  if (c >= 0x8281 && c <= 0x829A) return c - 0x21;
  return c;
}
unsigned int _mbctolower(unsigned int c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0x8260 && c <= 0x8279) return c + 0x21;
  return c;
}
int _getmbcp() { return 932; }
// Nothing is switched: the code page stays 932, and other requests are refused with -1.
int _setmbcp(int cp) { return cp == 932 || cp == -3 || cp == -4 ? 0 : -1; }

// ---- single-byte strings ----

int _stricmp(const char* a, const char* b) {
  const unsigned char* p = (const unsigned char*)a;
  const unsigned char* q = (const unsigned char*)b;
  for (;; ++p, ++q) {
    int d = ToLowerAscii(*p) - ToLowerAscii(*q);
    // If d is 0 and *p is NUL, *q is NUL as well, so one test ends both strings. The result is the
    // byte difference, not just -1 or 1.
    if (d || !*p) return d;
  }
}
int _strnicmp(const char* a, const char* b, size_t n) {
  const unsigned char* p = (const unsigned char*)a;
  const unsigned char* q = (const unsigned char*)b;
  // With n = 0 nothing is read and the strings count as equal.
  for (; n; --n, ++p, ++q) {
    int d = ToLowerAscii(*p) - ToLowerAscii(*q);
    if (d || !*p) return d;
  }
  return 0;
}
int _strcmpi(const char* a, const char* b) { return _stricmp(a, b); }
int _stricoll(const char* a, const char* b) { return _stricmp(a, b); }
char* _strupr(char* s) {
  for (char* p = s; p && *p; ++p) *p = (char)ToUpperAscii((unsigned char)*p);
  return s;
}
char* _strlwr(char* s) {
  for (char* p = s; p && *p; ++p) *p = (char)ToLowerAscii((unsigned char)*p);
  return s;
}
char* _strdup(const char* s) { return s ? strdup(s) : nullptr; }
char* _strrev(char* s) {
  // Reverses single bytes, which would swap the halves of double-byte characters; _mbsrev keeps
  // those together.
  if (s) std::reverse(s, s + strlen(s));
  return s;
}
char* _strset(char* s, int c) {
  if (s) memset(s, c, strlen(s));
  return s;
}
char* _strnset(char* s, int c, size_t n) {
  if (s) memset(s, c, std::min(n, strlen(s)));
  return s;
}

namespace {
// The size of out is not known here, so the caller must provide room: radix 2 can need 64 digits
// and the terminator.
char* UnsignedToText(unsigned long long v, char* out, int radix, bool neg) {
  if (!out) return out;
  // An unsupported radix gives an empty string, and the division below never sees 0.
  if (radix < 2 || radix > 36) {
    out[0] = '\0';
    return out;
  }
  char tmp[72];
  int n = 0;
  // Digits come out lowest first and are turned round below: 255 in radix 16 gives 'f', 'f'. The
  // body runs at least once, so 0 becomes "0".
  do {
    int d = (int)(v % (unsigned)radix);
    tmp[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
    v /= (unsigned)radix;
  } while (v);
  int i = 0;
  if (neg) out[i++] = '-';
  while (n) out[i++] = tmp[--n];
  out[i] = '\0';
  return out;
}
// The magnitude is formed by unsigned subtraction from 0, since negating the smallest long long
// would overflow.
char* SignedToText(long long v, char* out, int radix) {
  // As in the C run-time, only radix 10 shows a sign; others show the two's complement.
  if (radix == 10 && v < 0) return UnsignedToText(0ULL - (unsigned long long)v, out, radix, true);
  return UnsignedToText((unsigned long long)v, out, radix, false);
}
}  // namespace

char* _itoa(int v, char* s, int r) {
  // The cast to 32 bits comes before the widening: -1 in radix 16 gives "ffffffff" and not sixteen
  // digits.
  return r == 10 ? SignedToText(v, s, r) : UnsignedToText((unsigned int)v, s, r, false);
}
char* _ltoa(long v, char* s, int r) {
  // "long" is 32 bits in the Windows code this serves.
  return r == 10 ? SignedToText((int32_t)v, s, r) : UnsignedToText((uint32_t)v, s, r, false);
}
// Cut to 32 bits for the same reason as in _ltoa.
char* _ultoa(unsigned long v, char* s, int r) { return UnsignedToText((uint32_t)v, s, r, false); }
char* _i64toa(long long v, char* s, int r) { return SignedToText(v, s, r); }
char* _ui64toa(unsigned long long v, char* s, int r) { return UnsignedToText(v, s, r, false); }
long long _atoi64(const char* s) { return s ? strtoll(s, nullptr, 10) : 0; }
long long _strtoi64(const char* s, char** e, int b) { return strtoll(s, e, b); }
unsigned long long _strtoui64(const char* s, char** e, int b) { return strtoull(s, e, b); }
char* _gcvt(double v, int digits, char* buf) {
  sprintf(buf, "%.*g", digits, v);
  return buf;
}

namespace win {
// Rewrites each conversion for the host printf: "%I64d" becomes "%lld", "%-5I32u" becomes "%-5u"
// and "%ld" becomes "%d". Only the text changes; the arguments must already have the sizes that
// the rewritten format reads.
std::string MsvcFormatToPosix(const char* f) {
  std::string out;
  if (!f) return out;
  for (const char* p = f; *p;) {
    if (*p != '%') {
      size_t n = CharLen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    out += *p++;
    // "%%" is copied as a pair, so its second sign does not start a conversion.
    if (*p == '%') {
      out += *p++;
      continue;
    }
    // flags, width, precision
    while (*p && strchr("-+ #0", *p)) out += *p++;
    while (*p && (isdigit((unsigned char)*p) || *p == '*')) out += *p++;
    if (*p == '.') {
      out += *p++;
      while (*p && (isdigit((unsigned char)*p) || *p == '*')) out += *p++;
    }
    // The length prefix must be handled after flags, width and precision, since it stands directly
    // before the conversion letter.
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      out += "ll";
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      p += 3;
    } else if (p[0] == 'l' && p[1] == 'l') {
      out += "ll";
      p += 2;
    } else if (p[0] == 'l' && p[1] && strchr("diuxXoc", p[1])) {
      // The 'l' is dropped, because keeping it would make the host printf read a 64-bit value.
      ++p;  // 32-bit long on Windows
    } else if (p[0] == 'l' || p[0] == 'h' || p[0] == 'L' || p[0] == 'z' || p[0] == 'j' || p[0] == 't') {
      out += *p++;
      // Takes the second letter of "hh".
      if (*p == 'h') out += *p++;
    }
    // A format that ends in the middle of a conversion has no letter left to copy.
    if (*p) {
      char conv = *p++;
      if (conv == 'S') conv = 's';  // wide strings are not passed in ANSI code
      if (conv == 'C') conv = 'c';
      out += conv;
    }
  }
  return out;
}
}  // namespace win

int _vsnprintf(char* buf, size_t count, const char* fmt, va_list args) {
  std::string f = win::MsvcFormatToPosix(fmt);
  va_list copy;
  // The measuring pass uses up its argument list, so it works on a copy and args stays fresh for
  // the real output.
  va_copy(copy, args);
  int needed = vsnprintf(nullptr, 0, f.c_str(), copy);
  va_end(copy);
  if (needed < 0) return -1;
  if ((size_t)needed >= count) {
    // Fill the buffer without terminator (the Microsoft behaviour) when it does not fit.
    if (count) {
      // vsnprintf would end a short buffer with a NUL, so the full text is made elsewhere and its
      // first count bytes are copied.
      std::string tmp((size_t)needed + 1, '\0');
      vsnprintf(&tmp[0], tmp.size(), f.c_str(), args);
      memcpy(buf, tmp.data(), count);
    }
    // With count 3, "ab" is terminated and returns 2, "abc" fills the buffer without a terminator
    // and returns 3, and "abcd" leaves "abc" and returns -1.
    return (size_t)needed == count ? needed : -1;
  }
  return vsnprintf(buf, count, f.c_str(), args);
}
int _snprintf(char* buf, size_t count, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = _vsnprintf(buf, count, fmt, ap);
  va_end(ap);
  return n;
}
// Gives the length without the terminator, so a buffer needs one byte more. args is used up by the
// call.
int _vscprintf(const char* fmt, va_list args) {
  std::string f = win::MsvcFormatToPosix(fmt);
  return vsnprintf(nullptr, 0, f.c_str(), args);
}
int _scprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = _vscprintf(fmt, ap);
  va_end(ap);
  return n;
}

// ---- file system ----

namespace {
// Turns a Windows path into a host path. On failure errno is set here, so callers only return
// their own error value.
bool Map(const char* p, std::string& out) {
  if (!p) {
    errno = EINVAL;
    return false;
  }
  if (!win::detail::MapPath(p, out)) {
    errno = ENOENT;
    return false;
  }
  return true;
}
}  // namespace

int _access(const char* path, int mode) {
  std::string p;
  if (!Map(path, p)) return -1;
  // F_OK has no bits of its own, so mode 0 asks only whether the path exists; 2 adds writing and 4
  // adds reading.
  int m = F_OK;
  if (mode & 2) m |= W_OK;
  if (mode & 4) m |= R_OK;
  return access(p.c_str(), m);
}
int _mkdir(const char* path) {
  std::string p;
  if (!Map(path, p)) return -1;
  return mkdir(p.c_str(), 0777);
}
int _rmdir(const char* path) {
  std::string p;
  if (!Map(path, p)) return -1;
  return rmdir(p.c_str());
}
char* _getcwd(char* buffer, int maxlen) {
  char tmp[4096];
  DWORD n = GetCurrentDirectory(sizeof tmp, tmp);
  if (n == 0 || n >= sizeof tmp) return nullptr;
  // The copy must be freed by the caller, and maxlen is not looked at in this case.
  if (!buffer) return strdup(tmp);
  if ((int)n + 1 > maxlen) {
    errno = ERANGE;
    return nullptr;
  }
  memcpy(buffer, tmp, n + 1);
  return buffer;
}
int _chdir(const char* path) {
  std::string p;
  if (!Map(path, p)) return -1;
  // The current directory belongs to the process, so this changes it for all threads.
  return chdir(p.c_str());
}
int _getdrive() {
  char tmp[4096];
  if (!GetCurrentDirectory(sizeof tmp, tmp)) return 0;
  // Clearing bit 0x20 makes the letter upper case: 'c' is 0x63, becomes 0x43, and gives 3.
  return (tmp[0] & ~0x20) - 'A' + 1;
}
int _chdrive(int drive) {
  if (drive < 1 || drive > 26) return -1;
  // Drive 3 becomes "C:\", so the call moves to the root of that drive.
  char root[4] = {(char)('A' + drive - 1), ':', '\\', 0};
  return _chdir(root);
}
int _unlink(const char* path) {
  std::string p;
  if (!Map(path, p)) return -1;
  // POSIX unlink goes by the directory's permissions and not by the file's own, so the layer's
  // check has to come first.
  if (!win::detail::DeleteAllowed(p)) {
    errno = EACCES;
    return -1;
  }
  return unlink(p.c_str());
}
int _rename(const char* a, const char* b) {
  std::string pa, pb;
  if (!Map(a, pa) || !Map(b, pb)) return -1;
  struct stat st;
  // POSIX rename would silently replace an existing target, while the Microsoft function fails, so
  // the target is looked up first.
  if (stat(pb.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  if (!win::detail::DeleteAllowed(pa)) {
    errno = EACCES;
    return -1;
  }
  return rename(pa.c_str(), pb.c_str());
}
// Only the write bit of mode has an effect. Setting it gives the owner write access, and clearing
// it takes write access from everybody: 0644 becomes 0444. Other permission bits stay as they
// were.
int _chmod(const char* path, int mode) {
  std::string p;
  if (!Map(path, p)) return -1;
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return -1;
  mode_t m = st.st_mode & 07777;
  if (mode & _S_IWRITE) m |= S_IWUSR;
  else m &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
  return chmod(p.c_str(), m);
}

// Example: "rt" is opened as "r" and "wb" as "wb"; copying stops at the first comma.
FILE* win_fopen(const char* path, const char* mode) {
  std::string p;
  if (!Map(path, p)) return nullptr;
  // "t" (text) and "c"/"n" (commit) flags of the Microsoft run-time are not
  // known here; ",ccs=" encodings are ignored (text stays code page 932).
  std::string m;
  for (const char* q = mode; q && *q && *q != ','; ++q)
    if (*q != 't' && *q != 'c' && *q != 'n' && *q != 'S' && *q != 'R' && *q != 'T' && *q != 'D') m += *q;
  return fopen(p.c_str(), m.c_str());
}

FILE* _fsopen(const char* path, const char* mode, int shflag) {
  // Starts with full sharing; each deny flag takes away the access that other openers may not
  // have.
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (shflag == _SH_DENYRW) share = 0;
  else if (shflag == _SH_DENYWR) share = FILE_SHARE_READ;
  else if (shflag == _SH_DENYRD) share = FILE_SHARE_WRITE;
  bool plus = strchr(mode, '+') != nullptr;
  DWORD access = 0, disp = OPEN_EXISTING;
  // The first letter chooses what happens to the file: 'r' needs an existing one, 'w' creates or
  // empties it, and 'a' opens it or creates it. A '+' adds the other direction of access.
  switch (mode[0]) {
    case 'r': access = GENERIC_READ | (plus ? GENERIC_WRITE : 0); disp = OPEN_EXISTING; break;
    case 'w': access = GENERIC_WRITE | (plus ? GENERIC_READ : 0); disp = CREATE_ALWAYS; break;
    case 'a': access = GENERIC_WRITE | (plus ? GENERIC_READ : 0); disp = OPEN_ALWAYS; break;
    default: errno = EINVAL; return nullptr;
  }
  // When nothing is denied there is no lock to hold, so the plain open is enough.
  if (share == (FILE_SHARE_READ | FILE_SHARE_WRITE)) return win_fopen(path, mode);
  // Hold the share-mode locks through a layer handle kept open beside the stream.
  HANDLE h = CreateFile(path, access, share, nullptr, disp, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A sharing conflict is reported as EACCES, so a caller can tell a busy file from the other
    // failures, which all become ENOENT.
    errno = GetLastError() == ERROR_SHARING_VIOLATION ? EACCES : ENOENT;
    return nullptr;
  }
  // The stream shares the handle's open file description, which carries the
  // share-mode locks: they last until the stream is closed.
  int fd = win::detail::DupFd(h);
  // Can be closed at once, since the duplicate keeps the file description open; keeping the handle
  // would leak it.
  CloseHandle(h);
  if (fd < 0) return nullptr;
  // fdopen is given only the standard mode letters. A 'w' does not empty the file at this point;
  // CREATE_ALWAYS has already done so.
  std::string m;
  for (const char* q = mode; *q && *q != ','; ++q)
    if (strchr("rwab+", *q)) m += *q;
  FILE* f = fdopen(fd, m.c_str());
  // fdopen takes over the descriptor only when it succeeds; after a failure it must be closed
  // here.
  if (!f) close(fd);
  return f;
}

namespace {
// Translates to the Microsoft layout. Device and inode numbers are cut to the narrower fields, so
// they may not be unique, and times keep whole seconds only.
void FillStat(const struct stat& st, struct _stat* b) {
  memset(b, 0, sizeof *b);
  b->st_dev = (unsigned)st.st_dev;
  b->st_ino = (unsigned short)st.st_ino;
  // Whatever is neither a directory nor a regular file is reported as a character device.
  unsigned short mode = S_ISDIR(st.st_mode) ? _S_IFDIR : S_ISREG(st.st_mode) ? _S_IFREG : _S_IFCHR;
  // Reading is reported for every file, as Windows has no attribute that denies it; writing and
  // executing follow the owner's bits.
  mode |= _S_IREAD;
  if (st.st_mode & S_IWUSR) mode |= _S_IWRITE;
  if (st.st_mode & S_IXUSR) mode |= _S_IEXEC;
  b->st_mode = mode;
  b->st_nlink = (short)st.st_nlink;
  b->st_size = st.st_size;
  b->st_atime = st.st_atim.tv_sec;
  b->st_mtime = st.st_mtim.tv_sec;
  b->st_ctime = st.st_ctim.tv_sec;
}
}  // namespace

int _stat(const char* path, struct _stat* buffer) {
  std::string p;
  if (!Map(path, p) || !buffer) return -1;
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return -1;
  FillStat(st, buffer);
  return 0;
}
int _fstat(int fd, struct _stat* buffer) {
  struct stat st;
  if (!buffer || fstat(fd, &st) != 0) return -1;
  FillStat(st, buffer);
  return 0;
}

namespace {
// Shared by _findfirst and _findnext, so both fill the record in the same way.
void FromFind(const WIN32_FIND_DATA& fd, struct _finddata_t* out) {
  memset(out, 0, sizeof *out);
  auto secs = [](const FILETIME& ft) {
    int64_t s, ns;
    win::detail::FileTimeToUnix(ft, s, ns);
    return (long long)s;
  };
  out->attrib = fd.dwFileAttributes & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR | _A_ARCH);
  out->time_create = secs(fd.ftCreationTime);
  out->time_access = secs(fd.ftLastAccessTime);
  out->time_write = secs(fd.ftLastWriteTime);
  // The high half is widened before the shift, as 32 bits could not hold the result: high 1 and
  // low 0 give 4294967296.
  out->size = ((long long)fd.nFileSizeHigh << 32) | fd.nFileSizeLow;
  // At most size - 1 bytes are copied over the cleared record, so the name keeps its terminator.
  memcpy(out->name, fd.cFileName, std::min(strlen(fd.cFileName), sizeof out->name - 1));
}
}  // namespace

// The search handle travels as an integer and must be given to _findclose in the end. On failure
// info is left untouched.
intptr_t _findfirst(const char* spec, struct _finddata_t* info) {
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(spec, &fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ENOENT;
    return -1;
  }
  FromFind(fd, info);
  return (intptr_t)h;
}
int _findnext(intptr_t handle, struct _finddata_t* info) {
  WIN32_FIND_DATA fd;
  // The end of the list and real errors look the same to the caller: -1 with ENOENT. The handle
  // stays open in both cases.
  if (!FindNextFile((HANDLE)handle, &fd)) {
    errno = ENOENT;
    return -1;
  }
  FromFind(fd, info);
  return 0;
}
// FindClose reports success as nonzero, the run-time as 0, so the result is turned round.
int _findclose(intptr_t handle) { return FindClose((HANDLE)handle) ? 0 : -1; }
