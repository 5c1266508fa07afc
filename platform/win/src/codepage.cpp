// Code page conversion over iconv, and the character-string functions.
#include "internal.h"
#include <iconv.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace {

// Converts text between code page 932, UTF-8, UTF-16LE, CP1252 and ASCII through iconv, and builds
// the Win32 conversion and character-string calls on code page 932 text. A code page number
// becomes an Enc through EncodingOf. Convert then borrows a descriptor from ScopedDescriptor and
// reports whether the text came through without replacements. Descriptors live in a per-thread
// cache, so conversions need no lock. The string functions do not use iconv: where character
// boundaries matter they test lead bytes, so that a trail byte is not taken for a letter or a
// backslash.
enum class Enc { Cp932, Utf8, Utf16, Cp1252, Ascii };

// UTF-16LE names its byte order, so iconv writes no byte-order mark and the output bytes can be
// copied straight into 16-bit units.
const char* IconvName(Enc e) {
  switch (e) {
    case Enc::Cp932: return "CP932";
    case Enc::Utf8: return "UTF-8";
    case Enc::Utf16: return "UTF-16LE";
    case Enc::Cp1252: return "CP1252";
    case Enc::Ascii: return "ASCII";
  }
  return "UTF-8";
}

// iconv descriptors are kept per thread (a descriptor is not thread-safe)
// and closed when the thread ends.
struct DescriptorCache {
  // The key is (from, to). A failed iconv_open is stored as -1 too, so a pair iconv does not
  // support is tried once per thread; the destructor has to skip those entries.
  std::map<std::pair<int, int>, iconv_t> open;
  ~DescriptorCache() {
    for (auto& entry : open)
      if (entry.second != (iconv_t)-1) iconv_close(entry.second);
  }
};
// A raw pointer and a plain flag have no destructors of their own, so they can still be read while
// the thread's other objects are being destroyed.
thread_local DescriptorCache* t_cache = nullptr;
thread_local bool t_cacheClosed = false;

// Runs at thread end. The flag is set along with the delete so that a later conversion on this
// thread does not build a new cache that nobody would free.
struct CacheCloser {
  ~CacheCloser() {
    delete t_cache;
    t_cache = nullptr;
    t_cacheClosed = true;
  }
};

// The descriptor for one conversion: the thread's cached one, or, once the
// thread's cache is closed (destructors that convert at thread or program
// end), one of its own that is closed after the conversion.
class ScopedDescriptor {
 public:
  ScopedDescriptor(Enc from, Enc to) {
    if (t_cacheClosed) {
      cd_ = iconv_open(IconvName(to), IconvName(from));
      owned_ = true;
      return;
    }
    if (!t_cache) {
      // Construction happens when control first passes here, and that registers the destructor
      // which frees the cache created on the next line.
      thread_local CacheCloser closer;  // registered on this thread's first conversion
      t_cache = new DescriptorCache;
    }
    auto key = std::make_pair((int)from, (int)to);
    auto it = t_cache->open.find(key);
    if (it == t_cache->open.end()) {
      it = t_cache->open.emplace(key, iconv_open(IconvName(to), IconvName(from))).first;
    } else if (it->second != (iconv_t)-1) {
      // A reused descriptor may still hold state from a conversion that stopped midway; the call
      // with null arguments puts it back to its initial state.
      iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    }
    cd_ = it->second;
  }
  ~ScopedDescriptor() {
    // Cached descriptors belong to the thread's cache and stay open; only one opened after the
    // cache was closed is closed here.
    if (owned_ && cd_ != (iconv_t)-1) iconv_close(cd_);
  }
  // A copy would close an owned descriptor a second time.
  ScopedDescriptor(const ScopedDescriptor&) = delete;
  ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_ = (iconv_t)-1;
  bool owned_ = false;
};

// How many input bytes an undecodable sequence at p occupies.
size_t BadSequenceLength(Enc from, const unsigned char* p, size_t left) {
  // For left > 0 the result is at least 1 and at most left, which is what makes the loop in
  // Convert advance and end.
  switch (from) {
    case Enc::Cp932:
      // A lead byte with a proper trail byte is one (unmapped) character;
      // otherwise only the stray byte is dropped so the next one is kept.
      if (left >= 2 && win::IsLeadByte(p[0]) && win::IsTrailByte(p[1])) return 2;
      return 1;
    case Enc::Utf16: {
      // A well-formed surrogate pair is one character.
      if (left >= 4) {
        // Units are little-endian: bytes 3D D8 00 DE give hi = 0xD83D and lo = 0xDE00, a pair, so
        // 4 bytes are skipped and one replacement is written instead of two.
        unsigned hi = p[0] | p[1] << 8, lo = p[2] | p[3] << 8;
        if (hi >= 0xD800 && hi < 0xDC00 && lo >= 0xDC00 && lo < 0xE000) return 4;
      }
      // A lone surrogate takes one unit; a single odd byte at the end takes just itself.
      return left >= 2 ? 2 : left;
    }
    case Enc::Utf8: {
      // A well-formed sequence that the target cannot hold is skipped whole.
      size_t n = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 && p[0] <= 0xDF ? 2 : 1;
      // Bytes that cannot start a sequence, and sequences cut off by the end of input, lose one
      // byte only. With E3 81 61, n is 3 but 61 is no continuation byte, so 1 is returned and the
      // letter 'a' survives.
      if (p[0] >= 0xF5 || n > left) return 1;
      for (size_t i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 1;
      return n;
    }
    default:
      return 1;
  }
}

// The replacement is written in the target's own bytes: U+FFFD as FD FF in UTF-16LE and as EF BF
// BD in UTF-8, and '?' where the target has no such character.
std::string Replacement(Enc to) {
  switch (to) {
    case Enc::Utf16: return std::string("\xFD\xFF", 2);
    case Enc::Utf8: return "\xEF\xBF\xBD";
    default: return "?";
  }
}

// Converts len bytes; invalid or unrepresentable input becomes the target's
// replacement character and conversion goes on. Returns false when something
// had to be replaced.
bool Convert(Enc from, Enc to, const char* in, size_t len, std::string& out) {
  out.clear();
  if (len == 0) return true;
  bool exact = true;
  // Equal encodings are copied without being decoded, so true here says nothing about whether the
  // bytes are valid.
  if (from == to) {
    out.assign(in, len);
    return true;
  }
  ScopedDescriptor descriptor(from, to);
  iconv_t cd = descriptor.get();
  // Without a converter the bytes pass through unchanged and the result is reported as inexact.
  if (cd == (iconv_t)-1) {
    out.assign(in, len);
    return false;
  }
  // A guess that normally fits: a half-width katakana byte, for example, grows to 3 bytes in
  // UTF-8. The E2BIG branch covers the rest.
  std::string buf(len * 4 + 16, '\0');
  char* src = const_cast<char*>(in);
  size_t srcLeft = len;
  size_t used = 0;
  const std::string repl = Replacement(to);
  while (srcLeft > 0) {
    // Taken anew on each turn, because a resize can move the buffer.
    char* dst = &buf[used];
    size_t dstLeft = buf.size() - used;
    // On failure iconv has still advanced src and srcLeft past what it converted, so src points at
    // the offending sequence.
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = buf.size() - dstLeft;
    if (r != (size_t)-1) break;
    if (errno == E2BIG) {
      // What is already written is kept, and the next turn goes on from the current src.
      buf.resize(buf.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: skip the bad sequence, write a replacement.
    exact = false;
    size_t skip = BadSequenceLength(from, reinterpret_cast<unsigned char*>(src), srcLeft);
    src += skip;
    srcLeft -= skip;
    // The replacement is copied in by hand, past iconv's own bounds check, so room for it is made
    // first.
    if (buf.size() - used < repl.size() + 8) buf.resize(buf.size() * 2);
    memcpy(&buf[used], repl.data(), repl.size());
    used += repl.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // Flush any shift state.
  char* dst = &buf[used];
  size_t dstLeft = buf.size() - used;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  used = buf.size() - dstLeft;
  buf.resize(used);
  out.swap(buf);
  return exact;
}

// On false, e is left unset and the caller must report the error. Some numbers share an encoding:
// the ANSI, OEM, thread and Mac defaults are all 932, and 28591 is treated as 1252.
bool EncodingOf(UINT cp, Enc& e) {
  switch (cp) {
    case CP_ACP: case CP_OEMCP: case CP_THREAD_ACP: case CP_MACCP: case 932: e = Enc::Cp932; return true;
    case CP_UTF8: e = Enc::Utf8; return true;
    case 1252: case 28591: e = Enc::Cp1252; return true;
    case 20127: e = Enc::Ascii; return true;
    default: return false;
  }
}

// An odd last byte is dropped by the division; an empty input copies nothing.
std::u16string BytesToU16(const std::string& b) {
  std::u16string s(b.size() / 2, u'\0');
  memcpy(&s[0], b.data(), s.size() * 2);
  return s;
}

}  // namespace

namespace win {

std::string ToUtf8(const char* s, size_t len) {
  // Code page 932 keeps the ASCII range as it is: a text of ASCII alone
  // (most paths and many texts) is its own UTF-8.
  size_t i = 0;
  while (i < len && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  if (i == len) return std::string(s, len);
  std::string out;
  Convert(Enc::Cp932, Enc::Utf8, s, len, out);
  return out;
}
// In these overloads a null pointer gives an empty string.
std::string ToUtf8(const char* s) { return s ? ToUtf8(s, strlen(s)) : std::string(); }
std::string ToUtf8(const std::string& s) { return ToUtf8(s.data(), s.size()); }
std::string FromUtf8(const char* s, size_t len) {
  std::string out;
  // The result of Convert is dropped: characters that code page 932 lacks become '?' and the
  // caller is not told.
  Convert(Enc::Utf8, Enc::Cp932, s, len, out);
  return out;
}
std::string FromUtf8(const char* s) { return s ? FromUtf8(s, strlen(s)) : std::string(); }
std::string FromUtf8(const std::string& s) { return FromUtf8(s.data(), s.size()); }
std::u16string ToUtf16(const char* s, size_t len) {
  std::string out;
  Convert(Enc::Cp932, Enc::Utf16, s, len, out);
  return BytesToU16(out);
}
std::u16string ToUtf16(const char* s) { return s ? ToUtf16(s, strlen(s)) : std::u16string(); }
std::u16string ToUtf16(const std::string& s) { return ToUtf16(s.data(), s.size()); }
std::string FromUtf16(const char16_t* s, size_t len) {
  std::string out;
  // Convert counts bytes, so the length in 16-bit units is doubled.
  Convert(Enc::Utf16, Enc::Cp932, reinterpret_cast<const char*>(s), len * 2, out);
  return out;
}
std::string FromUtf16(const char16_t* s) {
  if (!s) return std::string();
  size_t n = 0;
  while (s[n]) ++n;
  return FromUtf16(s, n);
}
std::string FromUtf16(const std::u16string& s) { return FromUtf16(s.data(), s.size()); }
std::u16string Utf8ToUtf16(const std::string& s) {
  std::string out;
  Convert(Enc::Utf8, Enc::Utf16, s.data(), s.size(), out);
  return BytesToU16(out);
}
std::string Utf16ToUtf8(const std::u16string& s) {
  std::string out;
  Convert(Enc::Utf16, Enc::Utf8, reinterpret_cast<const char*>(s.data()), s.size() * 2, out);
  return out;
}
// The target must differ from the source, since Convert copies equal encodings undecoded. Empty
// text counts as valid.
bool IsValidCp932(const char* s, size_t len) {
  std::string out;
  return Convert(Enc::Cp932, Enc::Utf16, s, len, out);
}
bool IsValidUtf8(const char* s, size_t len) {
  std::string out;
  return Convert(Enc::Utf8, Enc::Utf16, s, len, out);
}

}  // namespace win

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
  Enc from;
  if (!EncodingOf(CodePage, from)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!lpMultiByteStr || cbMultiByte == 0 || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative count takes in the terminator, so the result counts it too: "abc" with -1 converts
  // 4 bytes and returns 4. With an explicit count no terminator is added.
  size_t len = cbMultiByte < 0 ? strlen(lpMultiByteStr) + 1 : (size_t)cbMultiByte;
  std::string out;
  bool exact = Convert(from, Enc::Utf16, lpMultiByteStr, len, out);
  if (!exact && (dwFlags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  int units = (int)(out.size() / 2);
  // A size of 0 asks for the needed length in 16-bit units; a character outside the basic plane
  // counts as 2.
  if (cchWideChar == 0) return units;
  // A short buffer is filled as far as it goes, without a terminator, but the call still fails
  // with 0.
  if (units > cchWideChar) {
    memcpy(lpWideCharStr, out.data(), (size_t)cchWideChar * 2);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpWideCharStr, out.data(), out.size());
  return units;
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  Enc to;
  if (!EncodingOf(CodePage, to)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!lpWideCharStr || cchWideChar == 0 || cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // UTF-8 can hold every character, so, as in Win32, a default character or its flag is refused
  // for it.
  if (to == Enc::Utf8 && (lpDefaultChar || lpUsedDefaultChar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t len = 0;
  if (cchWideChar < 0) {
    while (lpWideCharStr[len]) ++len;
    // Counts the terminator, so that it is converted and included in the result.
    ++len;
  } else {
    len = (size_t)cchWideChar;
  }
  std::string out;
  bool exact = Convert(Enc::Utf16, to, reinterpret_cast<const char*>(lpWideCharStr), len * 2, out);
  if (!exact) {
    if (dwFlags & WC_ERR_INVALID_CHARS) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    // '?' is what Convert already wrote for these targets, so the slower second pass is needed
    // only for another character.
    if (lpDefaultChar && *lpDefaultChar && *lpDefaultChar != '?') {
      // Redo with the caller's default character.
      std::string again;
      for (size_t i = 0; i < len; ++i) {
        // A surrogate pair is converted as one piece, so it gives one default character instead of
        // two.
        size_t n = (lpWideCharStr[i] >= 0xD800 && lpWideCharStr[i] < 0xDC00 && i + 1 < len) ? 2 : 1;
        std::string piece;
        if (Convert(Enc::Utf16, to, reinterpret_cast<const char*>(lpWideCharStr + i), n * 2, piece))
          again += piece;
        else
          again += *lpDefaultChar;
        i += n - 1;
      }
      out.swap(again);
    }
  }
  // Set before the size query returns, so a caller asking only for the length also learns about
  // replacements.
  if (lpUsedDefaultChar) *lpUsedDefaultChar = exact ? FALSE : TRUE;
  if (cbMultiByte == 0) return (int)out.size();
  if ((int)out.size() > cbMultiByte) {
    memcpy(lpMultiByteStr, out.data(), (size_t)cbMultiByte);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpMultiByteStr, out.data(), out.size());
  return (int)out.size();
}

UINT GetACP() { return 932; }
UINT GetOEMCP() { return 932; }
BOOL IsDBCSLeadByte(BYTE c) { return win::IsLeadByte(c) ? TRUE : FALSE; }
BOOL IsDBCSLeadByteEx(UINT cp, BYTE c) {
  Enc e;
  if (!EncodingOf(cp, e)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The other supported encodings have no lead bytes, so for them the answer is FALSE whatever the
  // byte.
  return e == Enc::Cp932 && win::IsLeadByte(c);
}

LPSTR CharNext(LPCSTR p) {
  // At the terminator the pointer stays where it is, so a loop cannot step past the end.
  if (!p || !*p) return const_cast<LPSTR>(p);
  return const_cast<LPSTR>(p + win::CharLen(p));
}
LPSTR CharNextExA(WORD, LPCSTR p, DWORD) { return CharNext(p); }

// For bytes 83 5C 41 and cur = start + 2, the walk jumps from start to cur and returns start;
// stepping back one byte would have landed on 5C, which reads as a backslash.
LPSTR CharPrev(LPCSTR start, LPCSTR cur) {
  if (!start || !cur || cur <= start) return const_cast<LPSTR>(start);
  // Walk from the start so that a trail byte is never taken for a character.
  const char* p = start;
  const char* prev = start;
  while (p < cur && *p) {
    prev = p;
    p += win::CharLen(p);
  }
  return const_cast<LPSTR>(prev);
}

namespace {
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }
template <class F>
DWORD MapBuff(LPSTR s, DWORD n, F f) {
  for (DWORD i = 0; i < n && s[i];) {
    if (win::IsLeadByte((unsigned char)s[i]) && i + 1 < n && s[i + 1]) {
      i += 2;
    } else {
      s[i] = f(s[i]);
      ++i;
    }
  }
  return n;
}
}  // namespace

LPSTR CharUpper(LPSTR s) {
  if (!s) return s;
  // By the Win32 convention a value below 0x10000 is a character and not an address: 0x61 comes
  // back as 0x41, and no memory is touched.
  if (((ULONG_PTR)s >> 16) == 0) return (LPSTR)(ULONG_PTR)(BYTE)UpperAscii((char)(ULONG_PTR)s);
  MapBuff(s, (DWORD)strlen(s), UpperAscii);
  return s;
}
LPSTR CharLower(LPSTR s) {
  if (!s) return s;
  if (((ULONG_PTR)s >> 16) == 0) return (LPSTR)(ULONG_PTR)(BYTE)LowerAscii((char)(ULONG_PTR)s);
  MapBuff(s, (DWORD)strlen(s), LowerAscii);
  return s;
}
DWORD CharUpperBuff(LPSTR s, DWORD n) { return s ? MapBuff(s, n, UpperAscii) : 0; }
DWORD CharLowerBuff(LPSTR s, DWORD n) { return s ? MapBuff(s, n, LowerAscii) : 0; }
BOOL IsCharAlpha(CHAR c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
BOOL IsCharAlphaNumeric(CHAR c) { return IsCharAlpha(c) || (c >= '0' && c <= '9'); }
BOOL IsCharUpper(CHAR c) { return c >= 'A' && c <= 'Z'; }
BOOL IsCharLower(CHAR c) { return c >= 'a' && c <= 'z'; }

int lstrlen(LPCSTR s) { return s ? (int)strlen(s) : 0; }
int lstrlenW(LPCWSTR s) {
  int n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}
LPSTR lstrcpy(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return strcpy(d, s);
}
// max includes the terminator, which is written whenever the arguments are accepted. A double-byte
// character that would be cut is left out: 'a' 83 5C with max 3 gives "a", since 1 + 2 exceeds 2.
LPSTR lstrcpyn(LPSTR d, LPCSTR s, int max) {
  if (!d || !s || max <= 0) return nullptr;
  int i = 0;
  while (s[i] && i < max - 1) {
    int n = (int)win::CharLen(s + i);
    if (i + n > max - 1) break;
    memcpy(d + i, s + i, n);
    i += n;
  }
  d[i] = '\0';
  return d;
}
LPSTR lstrcat(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return strcat(d, s);
}

namespace {
// Full-width ASCII (0x8260.. letters, 0x824F.. digits) -> half-width character, or 0.
int HalfOfFullWidth(unsigned char l, unsigned char t) {
  if (l != 0x82) return 0;
  if (t >= 0x4F && t <= 0x58) return '0' + (t - 0x4F);
  if (t >= 0x60 && t <= 0x79) return 'A' + (t - 0x60);
  if (t >= 0x81 && t <= 0x9A) return 'a' + (t - 0x81);
  return 0;
}

// Splits into characters, each a key (for comparison) built by the flags.
int CompareCp932(const char* a, size_t na, const char* b, size_t nb, DWORD flags, bool tieBreakCase) {
  size_t i = 0, j = 0;
  int caseDiff = 0;
  while (i < na && j < nb) {
    unsigned ca, cb;
    // A lead byte at the very end has no trail byte to read, so it counts as a single character.
    size_t la = (win::IsLeadByte((unsigned char)a[i]) && i + 1 < na) ? 2 : 1;
    size_t lb = (win::IsLeadByte((unsigned char)b[j]) && j + 1 < nb) ? 2 : 1;
    ca = la == 2 ? ((unsigned char)a[i] << 8 | (unsigned char)a[i + 1]) : (unsigned char)a[i];
    cb = lb == 2 ? ((unsigned char)b[j] << 8 | (unsigned char)b[j + 1]) : (unsigned char)b[j];
    if (flags & NORM_IGNOREWIDTH) {
      if (la == 2) {
        int h = HalfOfFullWidth((unsigned char)a[i], (unsigned char)a[i + 1]);
        if (h) ca = (unsigned)h;
      }
      if (lb == 2) {
        int h = HalfOfFullWidth((unsigned char)b[j], (unsigned char)b[j + 1]);
        if (h) cb = (unsigned)h;
      }
    }
    // This comes after the width folding, so with NORM_IGNOREWIDTH full-width letters also take
    // part in the case folding.
    unsigned fa = ca < 0x80 ? (unsigned)(unsigned char)LowerAscii((char)ca) : ca;
    unsigned fb = cb < 0x80 ? (unsigned)(unsigned char)LowerAscii((char)cb) : cb;
    if (fa != fb) return fa < fb ? -1 : 1;
    if (ca != cb && caseDiff == 0 && !(flags & NORM_IGNORECASE)) {
      // Lower case sorts before upper case when that is the only difference.
      caseDiff = (ca > cb) ? -1 : 1;
    }
    i += la;
    j += lb;
  }
  // When one text is the beginning of the other, the shorter one sorts first.
  if (i < na) return 1;
  if (j < nb) return -1;
  return tieBreakCase ? caseDiff : 0;
}
}  // namespace

int lstrcmp(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  return CompareCp932(a, strlen(a), b, strlen(b), 0, true);
}
int lstrcmpi(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  return CompareCp932(a, strlen(a), b, strlen(b), NORM_IGNORECASE, false);
}

// 0 is kept for errors, so the three-way result is turned into the CSTR_ constants. An explicit
// length is an upper limit: the text still ends at a NUL.
int CompareString(LCID, DWORD flags, LPCSTR a, int na, LPCSTR b, int nb) {
  if (!a || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t la = na < 0 ? strlen(a) : strnlen(a, (size_t)na);
  size_t lb = nb < 0 ? strlen(b) : strnlen(b, (size_t)nb);
  int r = CompareCp932(a, la, b, lb, flags, !(flags & NORM_IGNORECASE));
  return r < 0 ? CSTR_LESS_THAN : r > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

int wvsprintf(LPSTR out, LPCSTR fmt, va_list args) {
  if (!out || !fmt) return 0;
  std::string f = win::MsvcFormatToPosix(fmt);
  // wsprintf writes at most 1024 bytes.
  int n = vsnprintf(out, 1025, f.c_str(), args);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  // vsnprintf returns the length the full text would have had, so it is cut to what was written.
  return n > 1024 ? 1024 : n;
}
int wsprintf(LPSTR out, LPCSTR fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = wvsprintf(out, fmt, ap);
  va_end(ap);
  return n;
}
