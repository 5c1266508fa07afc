// Table-driven conversion between code page 932 and UTF-16.  The tables are
// built once per process from iconv's "CP932" converter, so every text the
// readers hand over and the writer's UTF-16 output use the same mapping as
// the rest of the platform layer.
#include "xml/pfxml.h"
#include "source.h"

#include <iconv.h>

#if PFXML_HAVE_WIN_PATHS
#include "win/pathmap.h"
#endif

#include <cerrno>
#include <cstring>
#include <vector>

namespace pfxml {
namespace {

struct Tables {
  // CP932 code (single byte in 0..0xFF, or lead*256+trail) -> UTF-16 unit; 0 = unmapped.
  char16_t toUnicode[65536];
  // UTF-16 unit -> CP932 code (0x00..0xFF single, otherwise double); 0xFFFF = unmapped.
  uint16_t fromUnicode[65536];
};

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The converter's answer for one code: the one UTF-16 unit it decodes to, or
// 0 when it decodes to anything else or not at all.
char16_t DecodeOne(iconv_t cd, const char* in, size_t inLen) {
  char inBuf[2];
  std::memcpy(inBuf, in, inLen);
  char outBuf[8];
  char* ip = inBuf;
  char* op = outBuf;
  size_t il = inLen, ol = sizeof outBuf;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return 0;
  if (sizeof outBuf - ol != 2) return 0;
  return static_cast<char16_t>(static_cast<unsigned char>(outBuf[0]) | (static_cast<unsigned char>(outBuf[1]) << 8));
}

// Decodes the double-byte codes of one lead byte, a whole row per call to the
// converter. A code the converter refuses is left unmapped and the row goes
// on after it; a row whose output does not come out as one unit per code is
// asked code by code.
void DecodeRow(iconv_t cd, int lead, Tables* t) {
  std::vector<int> codes;
  std::vector<char> in;
  for (int trail = 0x40; trail <= 0xFC; ++trail) {
    if (trail == 0x7F) continue;
    codes.push_back(lead * 256 + trail);
    in.push_back(static_cast<char>(lead));
    in.push_back(static_cast<char>(trail));
  }
  std::vector<char16_t> decoded(codes.size(), 0);
  std::vector<char> out(codes.size() * 8);
  size_t k = 0;
  bool whole = true;
  while (k < codes.size() && whole) {
    char* ip = &in[2 * k];
    size_t il = 2 * (codes.size() - k);
    char* op = out.data();
    size_t ol = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const bool stopped = iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1);
    const size_t pairs = static_cast<size_t>(ip - &in[2 * k]);
    const size_t units = static_cast<size_t>(op - out.data());
    if (pairs % 2 != 0 || units != pairs) {
      whole = false;
      break;
    }
    for (size_t j = 0; j < pairs / 2; ++j)
      decoded[k + j] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * j]) |
                                             (static_cast<unsigned char>(out[2 * j + 1]) << 8));
    k += pairs / 2;
    if (stopped && k < codes.size()) {
      // A code refused in the row is refused alone too: the code page keeps no state.
      decoded[k] = errno == EILSEQ ? 0 : DecodeOne(cd, &in[2 * k], 2);
      ++k;
    }
  }
  for (size_t j = 0; j < codes.size(); ++j) {
    char16_t u = whole ? decoded[j] : DecodeOne(cd, &in[2 * j], 2);
    if (u == 0) continue;
    t->toUnicode[codes[j]] = u;
    if (t->fromUnicode[u] == 0xFFFF) t->fromUnicode[u] = static_cast<uint16_t>(codes[j]);
  }
}

// The encoder's code for one character: 1 or 2 bytes, else 0xFFFF.
uint16_t EncodeOne(iconv_t enc, char16_t u) {
  char inBuf[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  char outBuf[4];
  char* ip = inBuf;
  char* op = outBuf;
  size_t il = 2, ol = sizeof outBuf;
  iconv(enc, nullptr, nullptr, nullptr, nullptr);
  if (iconv(enc, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return 0xFFFF;
  size_t n = sizeof outBuf - ol;
  if (n == 1) return static_cast<unsigned char>(outBuf[0]);
  if (n == 2) return static_cast<uint16_t>(static_cast<unsigned char>(outBuf[0]) * 256 + static_cast<unsigned char>(outBuf[1]));
  return 0xFFFF;
}

// The encoder's preferred codes for the characters in chars, in one call to
// the converter: its output is split back into codes by their lead bytes
// (a code page 932 lead byte never stands alone). A character it refuses
// keeps the code it decodes from and the rest goes on after it; output that does not split into
// one code per character is asked character by character.
void EncodeAll(iconv_t enc, const std::vector<char16_t>& chars, Tables* t) {
  std::vector<uint16_t> codes(chars.size(), 0xFFFF);
  std::vector<char> out(chars.size() * 4 + 4);
  size_t k = 0;
  bool whole = true;
  while (k < chars.size() && whole) {
    char* ip = reinterpret_cast<char*>(const_cast<char16_t*>(&chars[k]));
    size_t il = 2 * (chars.size() - k);
    char* op = out.data();
    size_t ol = out.size();
    iconv(enc, nullptr, nullptr, nullptr, nullptr);
    const bool stopped = iconv(enc, &ip, &il, &op, &ol) == static_cast<size_t>(-1);
    const size_t done = static_cast<size_t>(ip - reinterpret_cast<const char*>(&chars[k])) / 2;
    const auto* b = reinterpret_cast<const unsigned char*>(out.data());
    const auto* e = reinterpret_cast<const unsigned char*>(op);
    size_t j = 0;
    while (b < e && j < done) {
      if (IsLead(*b)) {
        if (e - b < 2) break;
        codes[k + j] = static_cast<uint16_t>(b[0] * 256 + b[1]);
        b += 2;
      } else {
        codes[k + j] = *b;
        b += 1;
      }
      ++j;
    }
    if (b != e || j != done) {
      whole = false;
      break;
    }
    k += done;
    if (stopped && k < chars.size()) {
      codes[k] = errno == EILSEQ ? 0xFFFF : EncodeOne(enc, chars[k]);
      ++k;
    }
  }
  for (size_t j = 0; j < chars.size(); ++j) {
    uint16_t c = whole ? codes[j] : EncodeOne(enc, chars[j]);
    if (c != 0xFFFF) t->fromUnicode[chars[j]] = c;
  }
}

// Built on first use. The look-up is made for every character a document
// decodes: a static's guard costs a load, where std::call_once would set
// thread-local state on each call.
const Tables* BuildTables() {
  auto* t = new Tables;
  std::memset(t->toUnicode, 0, sizeof t->toUnicode);
  std::memset(t->fromUnicode, 0xFF, sizeof t->fromUnicode);
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  for (int b = 0; b < 256; ++b) {
    if (IsLead(static_cast<unsigned char>(b))) continue;
    char c = static_cast<char>(b);
    char16_t u = (b == 0) ? 0 : DecodeOne(cd, &c, 1);
    if (b != 0 && u == 0) continue;
    t->toUnicode[b] = u;
    if (t->fromUnicode[u] == 0xFFFF) t->fromUnicode[u] = static_cast<uint16_t>(b);
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead)
    if (IsLead(static_cast<unsigned char>(lead))) DecodeRow(cd, lead, t);
  iconv_close(cd);
  // The encoder's preferred code for characters that the code page holds
  // twice (NEC and IBM extension rows) is the one iconv chooses.
  std::vector<char16_t> chars;
  for (uint32_t u = 0x80; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    if (t->fromUnicode[u] != 0xFFFF) chars.push_back(static_cast<char16_t>(u));
  }
  iconv_t enc = iconv_open("CP932", "UTF-16LE");
  EncodeAll(enc, chars, t);
  iconv_close(enc);
  return t;
}

const Tables& GetTables() {
  static const Tables* const tables = BuildTables();
  return *tables;
}

}  // namespace

namespace detail {
char16_t DecodeCp932(unsigned code) { return code < 65536 ? GetTables().toUnicode[code] : 0; }
const char16_t* Cp932ToUnicodeTable() { return GetTables().toUnicode; }
}  // namespace detail

void Utf16ToCp932(const char16_t* text, size_t length, std::string& out) {
  const Tables& t = GetTables();
  // At most two bytes a unit, stored through a pointer: the text of every
  // element and attribute a document holds comes this way.
  out.resize(length * 2);
  char* const start = &out[0];
  char* p = start;
  for (size_t i = 0; i < length; ++i) {
    char16_t u = text[i];
    if (u < 0x80) {
      *p++ = static_cast<char>(u);
      continue;
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      // A character outside the basic plane has no code in this code page.
      if (u <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      *p++ = '?';
      continue;
    }
    uint16_t c = t.fromUnicode[u];
    if (c == 0xFFFF) {
      *p++ = '?';
    } else if (c < 0x100) {
      *p++ = static_cast<char>(c);
    } else {
      *p++ = static_cast<char>(c >> 8);
      *p++ = static_cast<char>(c & 0xFF);
    }
  }
  out.resize(static_cast<size_t>(p - start));
}

void Cp932ToUtf16(const char* text, size_t length, std::u16string& out) {
  const Tables& t = GetTables();
  out.clear();
  out.reserve(length);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length; ++i) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(b);
    } else if (IsLead(b)) {
      if (i + 1 >= length) {
        out.push_back(u'\xFFFD');
        continue;
      }
      char16_t u = t.toUnicode[b * 256 + s[i + 1]];
      if (u == 0) {
        out.push_back(u'\xFFFD');
      } else {
        out.push_back(u);
        ++i;
      }
    } else {
      char16_t u = t.toUnicode[b];
      out.push_back(u ? u : u'\xFFFD');
    }
  }
}

std::string Utf16ToCp932(const std::u16string& text) {
  std::string out;
  Utf16ToCp932(text.data(), text.size(), out);
  return out;
}

std::u16string Cp932ToUtf16(const std::string& text) {
  std::u16string out;
  Cp932ToUtf16(text.data(), text.size(), out);
  return out;
}

std::string Utf16ToUtf8Path(const std::u16string& wide) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (char32_t c : wide) {
    if (c == u'\\') c = u'/';
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return utf8;
}

std::string LocalPathFromSuitePath(const char* path) {
#if PFXML_HAVE_WIN_PATHS
  // The file layer's mapping: drive table, UNC map and names matched without
  // regard to case, as the rest of the suite opens files.
  std::string mapped;
  if (!path || !*path) return mapped;
  win::ResolvePath(path, mapped);
  return mapped;
#else
  std::u16string wide = Cp932ToUtf16(std::string(path ? path : ""));
  // "C:" is the root file system; other drive letters are left for the
  // file layer's drive table.
  if (wide.size() >= 2 && (wide[0] == u'C' || wide[0] == u'c') && wide[1] == u':') wide.erase(0, 2);
  return Utf16ToUtf8Path(wide);
#endif
}

}  // namespace pfxml
