// Shift-JIS string functions: bounded copies, character stepping,
// full-width/half-width conversion, normalisation, CSV fields.
#include "StrExt.h"

#include <cstring>
#include <cctype>
#include <vector>

namespace {

// Steps through, copies and converts Shift_JIS text, and splits CSV lines in place. IncChr takes
// one character as a code, at most 0xFF for a single byte and above that for a double-byte one,
// and Put writes such a code back as bytes; the width conversions run between the two. Two forward
// tables give the full-width forms, and reverse tables built from them on first use give the
// single-byte forms. Copying functions leave it to the caller to provide enough room.
typedef unsigned char uchar;

// Full-width forms of the printable ASCII characters 0x20..0x7E.
const WORD kFullAscii[95] = {
  0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,  // ' ' ! " # $ % & '
  0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // ( ) * + , - . /
  0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 0-7
  0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 8 9 : ; < = > ?
  0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // @ A-G
  0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // H-O
  0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // P-W
  0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,  // X Y Z [ \ ] ^ _
  0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // ` a-g
  0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // h-o
  0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // p-w
  0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150           // x y z { | } ~
};

// Full-width forms of the half-width katakana bytes 0xA1..0xDF (JIS X 0201 -> 0208).
const WORD kFullKana[63] = {
  0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348,
  0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A,
  0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360,
  0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374,
  0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,
  0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B
};

inline bool IsLead(uchar c) { return IsSjisLead(c); }

// The single-byte forms of the full-width codes of the two tables, by code:
// every one of them lies in 0x8100..0x83FF. Looked up for each double-byte
// character of a text, so not searched.
struct SingleByteForms {
  static constexpr WORD kFirst = 0x8100, kLast = 0x83FF;
  // Zero means "no such form", which is free to use because the stored values start at 0x20 and
  // 0xA1.
  uchar ascii[kLast - kFirst + 1] = {};
  uchar kana[kLast - kFirst + 1] = {};
  SingleByteForms() {
    // For 'A', i is 33 and kFullAscii[33] is 0x8260, so ascii[0x160] becomes 0x41.
    for (int i = 0; i < 95; i++) ascii[kFullAscii[i] - kFirst] = uchar(0x20 + i);
    for (int i = 0; i < 63; i++) kana[kFullKana[i] - kFirst] = uchar(0xA1 + i);
  }
};
const SingleByteForms& Forms() {
  // A local static is built once, on the first call, even if several threads arrive together.
  static const SingleByteForms forms;
  return forms;
}

// Single-byte form of a full-width ASCII code, or 0.
int AsciiOf(WORD code) {
  // The range test keeps the index inside the table; single-byte codes fall below kFirst and give
  // 0.
  return code >= SingleByteForms::kFirst && code <= SingleByteForms::kLast
             ? Forms().ascii[code - SingleByteForms::kFirst]
             : 0;
}

// Half-width kana byte of a full-width katakana code, or 0.
int KanaOf(WORD code) {
  return code >= SingleByteForms::kFirst && code <= SingleByteForms::kLast
             ? Forms().kana[code - SingleByteForms::kFirst]
             : 0;
}

void Put(std::string& out, WORD code) {
  if (code > 0xFF) out += char(code >> 8);
  out += char(code & 0xFF);
}

// Katakana that take the voiced mark (code + 1) and the semi-voiced mark (code + 2).
bool TakesVoiced(WORD code) {
  static const WORD k[] = {0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C,
                           0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A};
  for (WORD w : k) if (w == code) return true;
  return false;
}
bool TakesSemiVoiced(WORD code) {
  return code == 0x836E || code == 0x8371 || code == 0x8374 || code == 0x8377 || code == 0x837A;
}

}  // namespace

// Copies at most n bytes without splitting a double-byte character, adds no terminator and returns
// the place in src where it stopped. With n = 3 and two double-byte characters it copies 2 bytes
// and returns src + 2.
const char* CStrExt::knjncpy(char* dst, const char* src, int n) {
  const uchar* s = reinterpret_cast<const uchar*>(src);
  int i = 0;
  while (s[i] && i < n) {
    int len = (IsLead(s[i]) && s[i + 1]) ? 2 : 1;
    if (i + len > n) break;
    for (int k = 0; k < len; k++) dst[i + k] = char(s[i + k]);
    i += len;
  }
  return src + i;
}

const char* CStrExt::knjcpy(char* dst, const char* src, int n) {
  const char* end = knjncpy(dst, src, n);
  // The terminator can land on dst[n], so dst needs n + 1 bytes.
  dst[end - src] = '\0';
  return end;
}

// Copies exactly length bytes, looking neither for a terminator nor for character borders: src
// must hold that many and dst one more.
const char* CStrExt::stdcpy(char* dst, const char* src, int length) {
  if (length <= 0) {
    *dst = '\0';
    return src;
  }
  memcpy(dst, src, size_t(length));
  dst[length] = '\0';
  return src + length;
}

// Overwrites the start of dst and writes no terminator, so what follows in dst stays. Returns the
// place after the written bytes, ready for the next piece.
char* CStrExt::strovr(char* dst, const char* src) {
  size_t n = strlen(src);
  memcpy(dst, src, n);
  return dst + n;
}

// Unlike strovr this returns the position in src, where the copying stopped.
const char* CStrExt::strnovr(char* dst, const char* src, int length) {
  int i = 0;
  while (i < length && src[i]) {
    dst[i] = src[i];
    i++;
  }
  return src + i;
}

int CStrExt::StrLenMbs(const char* s) { return s ? int(strlen(s)) : 0; }

CString CStrExt::Asc2Str(WORD code) {
  std::string s;
  Put(s, code);
  return CString(s.c_str());
}

WORD CStrExt::IncChr(const char*& pos) {
  if (!pos) return 0;
  const uchar* p = reinterpret_cast<const uchar*>(pos);
  if (!*p) return 0;
  // A lead byte just before the terminator counts as a single byte; taking two would carry pos
  // past the end of the string.
  if (IsLead(p[0]) && p[1]) {
    pos += 2;
    return WORD(p[0] << 8 | p[1]);
  }
  pos += 1;
  return p[0];
}

WORD CStrExt::IncChr(char*& pos) {
  const char* p = pos;
  WORD c = IncChr(p);
  pos += p - pos;
  return c;
}

void CStrExt::AddChr(CString& s, int code) {
  if (code == 0) return;
  std::string t;
  Put(t, WORD(code));
  s += t.c_str();
}

// The buffer must have room for up to two more bytes and the terminator.
void CStrExt::AddChr(char* s, int code) {
  if (code == 0) return;
  std::string t;
  Put(t, WORD(code));
  strcat(s, t.c_str());
}

int CStrExt::IsIncludeHankaku(const char* s) {
  for (const char* p = s; p && *p;)
    if (IncChr(p) <= 0xFF) return 1;
  return 0;
}

int CStrExt::IsIncludeZenkaku(const char* s) {
  for (const char* p = s; p && *p;)
    if (IncChr(p) > 0xFF) return 1;
  return 0;
}

// Narrows what has a single-byte form and copies the rest unchanged. The result can grow in
// characters, since one voiced katakana becomes two bytes.
CString CStrExt::StrMbcToMbb(const char* s) {
  std::string out;
  for (const char* p = s; p && *p;) {
    WORD c = IncChr(p);
    if (c <= 0xFF) {
      out += char(c);
      continue;
    }
    if (int a = AsciiOf(c)) {
      out += char(a);
      continue;
    }
    if (int k = KanaOf(c)) {
      out += char(k);
      continue;
    }
    // Voiced and semi-voiced katakana become the plain letter and its mark;
    // ヴ becomes ｳﾞ.
    if (c == 0x8394) {
      out += char(0xB3);
      out += char(0xDE);
      continue;
    }
    // The voiced letter follows its plain one in the code: 0x834B minus 1 is 0x834A, which gives
    // 0xB6 and then the mark 0xDE.
    if (TakesVoiced(WORD(c - 1)) && KanaOf(WORD(c - 1))) {
      out += char(KanaOf(WORD(c - 1)));
      out += char(0xDE);
      continue;
    }
    // The semi-voiced letter is two codes on: 0x8370 minus 2 is 0x836E, which gives 0xCA and then
    // 0xDF.
    if (TakesSemiVoiced(WORD(c - 2)) && KanaOf(WORD(c - 2))) {
      out += char(KanaOf(WORD(c - 2)));
      out += char(0xDF);
      continue;
    }
    Put(out, c);
  }
  return CString(out.c_str());
}

CString CStrExt::StrMbcToMbbAlnum(const char* s) {
  std::string out;
  for (const char* p = s; p && *p;) {
    WORD c = IncChr(p);
    // Only the digits, A-Z and a-z are narrowed; full-width punctuation, spaces and katakana keep
    // their form.
    if ((c >= 0x824F && c <= 0x8258) || (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A))
      out += char(AsciiOf(c));
    else
      Put(out, c);
  }
  return CString(out.c_str());
}

// Widens byte by byte and does not join marks: 0xB6 0xDE becomes the two characters 0x834A 0x814A,
// where ConvStdString would make 0x834B.
CString CStrExt::StrMbbToMbc(const char* s) {
  std::string out;
  for (const char* p = s; p && *p;) {
    WORD c = IncChr(p);
    if (c >= 0x20 && c <= 0x7E)
      Put(out, kFullAscii[c - 0x20]);
    else if (c >= 0xA1 && c <= 0xDF)
      Put(out, kFullKana[c - 0xA1]);
    else
      Put(out, c);
  }
  return CString(out.c_str());
}

// Brings text to one form: ASCII narrow, katakana wide with marks joined, trailing white space
// removed. Returns 0 if a code lies in the ranges tested below, although str is converted even
// then, or if the reserve fails, which leaves str untouched.
int CStrExt::ConvStdString(CString& str) {
  const char* src = str;
  size_t len = strlen(src);
  int result = 1;
  std::string out;
  try {
    // A half-width katakana byte grows to two bytes at most, so twice the length is enough.
    out.reserve(len * 2 + 256);
  } catch (...) {
    return 0;
  }
  const uchar* p = reinterpret_cast<const uchar*>(src);
  while (*p) {
    if (IsLead(p[0]) && p[1]) {
      WORD c = WORD(p[0] << 8 | p[1]);
      p += 2;
      int a = AsciiOf(c);
      // The full-width double quote, hyphen and grave accent are kept.
      if (a && a != 0x22 && a != 0x2D && a != 0x60) {
        out += char(a);
        continue;
      }
      if ((c >= 0x8540 && c <= 0x889E) || c >= 0xED40) result = 0;
      Put(out, c);
      continue;
    }
    uchar b = *p++;
    if (b >= 0xA1 && b <= 0xDF) {
      WORD full = kFullKana[b - 0xA1];
      if (*p == 0xDE && TakesVoiced(full)) {
        full = WORD(full + 1);
        // This letter needs its own case because the code after 0x8345 is another plain letter,
        // not its voiced form.
        p++;
      } else if (*p == 0xDE && full == 0x8345) {
        full = 0x8394;
        p++;
      } else if (*p == 0xDF && TakesSemiVoiced(full)) {
        full = WORD(full + 2);
        p++;
      }
      Put(out, full);
      continue;
    }
    out += char(b);
  }
  // Full-width spaces were narrowed above, so they are trimmed here too. None of these byte values
  // can be the second half of a double-byte character.
  while (!out.empty()) {
    char c = out.back();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
      out.pop_back();
    else
      break;
  }
  // Assigned last, because src and p point into the buffer of str until here.
  str = out.c_str();
  return result;
}

// Finds pattern in text ignoring case, comparing byte by byte. Unlike strstr, an empty pattern
// finds nothing.
char* stristr(const char* text, const char* pattern) {
  if (!text || !pattern || !*pattern) return nullptr;
  size_t n = strlen(pattern);
  int first = toupper(uchar(pattern[0]));
  for (const char* p = text; *p; p++) {
    if (toupper(uchar(*p)) != first) continue;
    size_t i = 0;
    while (i < n && p[i] && toupper(uchar(p[i])) == toupper(uchar(pattern[i]))) i++;
    if (i == n) return const_cast<char*>(p);
  }
  return nullptr;
}

// Returns the next field and writes terminators into text, which must be writable and outlive the
// fields. Pass text on the first call and null afterwards. "a,,b" gives "a", "" and "b", while
// "a," gives only "a".
char* csvtok_r(char* text, char** state) {
  char*& next = *state;
  if (text) next = text;
  char* p = next;
  if (!p || !*p) {
    next = nullptr;
    return nullptr;
  }
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') p++;
  if (!*p) {
    next = nullptr;
    return nullptr;
  }
  if (*p == '"') {
    char* field = p + 1;
    char* q = field;
    for (;;) {
      if (!*q) {  // no closing quote: the rest is the field
        next = nullptr;
        return field;
      }
      if (*q == '"') {
        if (q[1] == '"') {
          // Closes the gap over one quote of a doubled pair, so "a""b" in quotes is returned as
          // a"b; q then steps past the quote that stays.
          memmove(q, q + 1, strlen(q + 1) + 1);
          q++;
          continue;
        }
        break;
      }
      // Step over double-byte characters whole.
      if (IsSjisLead(uchar(*q)) && q[1]) q += 2; else q++;
    }
    *q = '\0';
    // Whatever stands between the closing quote and the next comma is dropped.
    char* comma = strchr(q + 1, ',');
    next = comma ? comma + 1 : nullptr;
    return field;
  }
  char* comma = p;
  while (*comma && *comma != ',') {
    if (IsSjisLead(uchar(*comma)) && comma[1]) comma += 2; else comma++;
  }
  if (*comma == ',') {
    *comma = '\0';
    next = comma + 1;
  } else {
    next = nullptr;
  }
  return p;
}

char* csvtok(char* text) {
  // One position per thread: threads splitting their own lines never continue
  // each other's.
  static thread_local char* next = nullptr;
  return csvtok_r(text, &next);
}
