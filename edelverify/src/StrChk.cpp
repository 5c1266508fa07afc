/*
 * Checks and corrects Shift-JIS text character by character. A rule, written as keywords joined by
 * '|', is resolved to bit flags; ChkString accepts a text only if its characters all belong to
 * classes the flags allow, while CorrectString runs the conversions and deletions the flags
 * select. Walker underlies both and tells single-byte from double-byte characters, so the second
 * byte of a pair is not mistaken for a character. Filter, Convert and All wrap that walk for the
 * small functions, which supply just a test or a mapping. Helpers for colours, dates and lengths
 * complete the set.
 */
#include "StrChk.h"
#include "DeliveryText.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace strchk {

// Bytes 0xA0 to 0xDF lie between the two ranges on purpose: they are single-byte characters, the
// half-width katakana among them.
bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

namespace {
// Full-width signs singled out from the other symbols: IsZenKigou refuses them and IsNgChar
// reports them. A change here therefore affects both the checks and the deletions.
const unsigned kAsciiPunctuation[27] = {0x8143, 0x8144, 0x8146, 0x8147, 0x8148, 0x8149, 0x814D, 0x814F, 0x8150,
                                        0x8151, 0x815E, 0x8162, 0x8169, 0x816A, 0x816D, 0x816E, 0x816F, 0x8170,
                                        0x817B, 0x8181, 0x818F, 0x8190, 0x8193, 0x8194, 0x8195, 0x8196, 0x8197};
bool IsAsciiPunctuation(unsigned code) {
  for (unsigned c : kAsciiPunctuation)
    if (c == code) return true;
  return false;
}
const unsigned kZenSpace = 0x8140;
}  // namespace

// The full-width space belongs to this class and to the other IsZen classes below, so a text with
// spaces passes whichever of them is allowed. The deletions built on these tests remove the space
// as well.
bool IsZenKanji(unsigned c) { return (c >= 0x889F && c <= 0xEAA4) || c == kZenSpace; }
bool IsZenHira(unsigned c) { return (c >= 0x829F && c <= 0x82F1) || c == kZenSpace; }
bool IsZenKata(unsigned c) { return (c >= 0x8340 && c <= 0x8396) || c == kZenSpace; }
bool IsZenAlpha(unsigned c) { return (c >= 0x8260 && c <= 0x8279) || c == kZenSpace; }
bool IsZenNumber(unsigned c) { return (c >= 0x824F && c <= 0x8258) || c == kZenSpace; }
// The first range lies outside the 0x81 row and needs no exclusion. The long vowel mark 0x815B
// counts as a symbol here and not as katakana.
bool IsZenKigou(unsigned c) {
  if (c >= 0x839F && c <= 0x84BE) return true;
  return c >= 0x8140 && c <= 0x81FC && !IsAsciiPunctuation(c);
}
bool IsNgChar(unsigned c) { return (c >= 0x8740 && c <= 0x879F) || IsAsciiPunctuation(c); }
// The half-width classes treat the ordinary space as a member, just as the full-width ones do with
// theirs.
bool IsHanKata(unsigned char b) { return (b >= 0xA0 && b <= 0xDF) || b == ' '; }
bool IsHanNumber(unsigned char b) { return (b >= '0' && b <= '9') || b == ' '; }
bool IsHanKigou(unsigned char b) {
  return (b >= 0x20 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) || (b >= 0x7B && b <= 0x7F);
}
bool IsHanUpper(unsigned char b) { return (b >= 'A' && b <= 'Z') || b == ' '; }
bool IsHanLower(unsigned char b) { return (b >= 'a' && b <= 'z') || b == ' '; }

}  // namespace strchk

using namespace strchk;

namespace {

// Walks a text character by character.  A lead byte at the very end forms a
// character of its own (code lead * 256, which no class holds).
struct Walker {
  // Borrowed from the CString passed in: that string must stay alive and unchanged until the walk
  // is over.
  const unsigned char* p;
  int n;
  int i = 0;
  Walker(const CString& s) : p(reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(s))), n(s.GetLength()) {}
  bool More() const { return i < n; }
  // Returns the length of the character at i (1 or 2, or 1 for a lone lead
  // byte at the end) and its code.
  int Next(unsigned& code, bool& dbcs) {
    // The second byte is taken as it comes, without testing its range. For the bytes 0x82 0x4F the
    // code is 0x824F and i moves by 2.
    if (IsLeadByte(p[i])) {
      dbcs = true;
      if (i + 1 < n) {
        code = p[i] * 256u + p[i + 1];
        i += 2;
        return 2;
      }
      code = p[i] * 256u;
      i += 1;
      return 1;
    }
    dbcs = false;
    code = p[i];
    i += 1;
    return 1;
  }
};

// Writes the high byte first, the order in which Walker reads it back; a code up to 0xFF becomes a
// single byte.
void PutCode(std::string& out, unsigned code) {
  if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
}

CString ToCString(const std::string& s) { return CString(s.data(), static_cast<int>(s.size())); }

// Rebuilds the text keeping the characters for which keep() is true.
template <class Keep>
void Filter(CString& strText, Keep keep) {
  // The result is collected apart and assigned only after the walk, since w reads from strText's
  // own buffer.
  std::string out;
  Walker w(strText);
  const unsigned char* base = w.p;
  while (w.More()) {
    int at = w.i;
    unsigned code;
    bool dbcs;
    int len = w.Next(code, dbcs);
    if (keep(code, dbcs)) out.append(reinterpret_cast<const char*>(base + at), static_cast<size_t>(len));
  }
  strText = ToCString(out);
}

// Rebuilds the text with each character replaced by map(); returns whether
// any character was of the converted kind.
template <class Map>
int Convert(CString& strText, Map map) {
  if (strText.IsEmpty()) return 0;
  std::string out;
  Walker w(strText);
  int met = 0;
  while (w.More()) {
    int at = w.i;
    unsigned code;
    bool dbcs;
    int len = w.Next(code, dbcs);
    // A map that returns false has its character copied unchanged, so it must not have written to
    // out or moved w. One that returns true has written the replacement itself and may step w past
    // further bytes it used up.
    if (!map(code, dbcs, out, w, met)) out.append(reinterpret_cast<const char*>(w.p + at), static_cast<size_t>(len));
  }
  strText = ToCString(out);
  return met ? 1 : 0;
}

// Half-width katakana 0xA1..0xDF as full-width codes.
const unsigned kHanToZenKata[63] = {0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
// Full-width katakana 0x8340..0x8396 as half-width bytes (empty: none).
const char* const kZenToHanKata[87] = {"\xa7", "\xb1", "\xa8", "\xb2", "\xa9", "\xb3", "\xaa", "\xb4", "\xab", "\xb5", "\xb6", "\xb6\xde", "\xb7", "\xb7\xde", "\xb8", "\xb8\xde", "\xb9", "\xb9\xde", "\xba", "\xba\xde", "\xbb", "\xbb\xde", "\xbc", "\xbc\xde", "\xbd", "\xbd\xde", "\xbe", "\xbe\xde", "\xbf", "\xbf\xde", "\xc0", "\xc0\xde", "\xc1", "\xc1\xde", "\xaf", "\xc2", "\xc2\xde", "\xc3", "\xc3\xde", "\xc4", "\xc4\xde", "\xc5", "\xc6", "\xc7", "\xc8", "\xc9", "\xca", "\xca\xde", "\xca\xdf", "\xcb", "\xcb\xde", "\xcb\xdf", "\xcc", "\xcc\xde", "\xcc\xdf", "\xcd", "\xcd\xde", "\xcd\xdf", "\xce", "\xce\xde", "\xce\xdf", "\xcf", "\xd0", "", "\xd1", "\xd2", "\xd3", "\xac", "\xd4", "\xad", "\xd5", "\xae", "\xd6", "\xd7", "\xd8", "\xd9", "\xda", "\xdb", "", "\xdc", "", "", "\xa6", "\xdd", "\xb3\xde", "", ""};
// Full-width symbols that have a half-width form.
const unsigned kZenToHanKigou[30][2] = {
    {0x8149, 0x21}, {0x8168, 0x22}, {0x8194, 0x23}, {0x8190, 0x24}, {0x8193, 0x25}, {0x8195, 0x26},
    {0x8166, 0x27}, {0x8169, 0x28}, {0x816A, 0x29}, {0x8181, 0x3D}, {0x8196, 0x2A}, {0x817B, 0x2B},
    {0x8143, 0x2C}, {0x8144, 0x2E}, {0x815E, 0x2F}, {0x8146, 0x3A}, {0x8147, 0x3B}, {0x8183, 0x3C},
    {0x8184, 0x3E}, {0x8148, 0x3F}, {0x8197, 0x40}, {0x816D, 0x5B}, {0x816E, 0x5D}, {0x814F, 0x5E},
    {0x8151, 0x5F}, {0x818F, 0x5C}, {0x816F, 0x7B}, {0x8162, 0x7C}, {0x8170, 0x7D}, {0x8150, 0x7E}};
const unsigned kWaveDash = 0x8160;  // has no half-width form: left as it is

struct Keyword {
  const char* name;
  unsigned value;
};
// Each value is the set of bits that ChkString or CorrectString tests. The array bound must match
// the number of entries: a surplus slot would have a null name, from which the constructor would
// build a map key.
const Keyword kKeywords[20] = {
    {"ZEN_KANJI", 0x1},         {"ZEN_HIRA", 0x2},         {"ZEN_KATA", 0x4},          {"ZEN_ALPHA", 0x8},
    {"ZEN_NUMBER", 0x10},       {"HAN_KATA", 0x20},        {"HAN_NUMBER", 0x80},       {"HAN_KIGOU", 0x100},
    {"ZEN_KIGOU", 0x200},       {"HAN_HYPHEN", 0x400},     {"HAN_ALPHA", 0x1800},      {"ZENTOHAN_NUM", 0x1000},
    {"ZENTOHAN_ALP", 0x2000},   {"ZENTOHAN_KATA", 0x4000}, {"ZENTOHAN_KIGOU", 0x8000}, {"HANTOZEN_NUM", 0x10000},
    {"HANTOZEN_ALP", 0x20000},  {"HANTOZEN_KATA", 0x40000}, {"HANALP_UPER", 0x80000},
    {"STRING", 0x100000}};

}  // namespace

CStrChk::CStrChk() {
  m_keywords.reserve(20);
  for (const Keyword& k : kKeywords) m_keywords[k.name] = k.value;
}

CStrChk::~CStrChk() { m_keywords.clear(); }

// Empty pieces vanish but blanks are kept: "ZEN_HIRA| ZEN_KATA" gives a second piece with a
// leading space, which Resolve then does not recognise.
int CStrChk::StringToken(CString strText, CStringArray& out) {
  int nStart = 0;
  for (;;) {
    int nAt = strText.Find('|', nStart);
    if (nAt < 0) break;
    if (nAt > nStart) out.Add(strText.Mid(nStart, nAt - nStart));
    nStart = nAt + 1;
  }
  if (nStart < strText.GetLength()) out.Add(strText.Mid(nStart));
  return 1;
}

// Joins the bits of the known keywords: "ZEN_KANJI|ZEN_HIRA" gives 0x1 | 0x2 = 0x3. Unknown
// keywords are ignored, and a rule made up only of those gives 0, which ChkString answers with a
// refusal of whatever text it is given.
unsigned CStrChk::Resolve(const CString& strRule) const {
  CStringArray pieces;
  StringToken(strRule, pieces);
  unsigned flags = 0;
  for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
    auto it = m_keywords.find(std::string(static_cast<LPCTSTR>(pieces[i]), static_cast<size_t>(pieces[i].GetLength())));
    if (it != m_keywords.end()) flags |= it->second;
  }
  return flags;
}

// ---------------------------------------------------------------------------
// Checks

int CStrChk::ChkString(CString strText, CString strRule) {
  if (strText.IsEmpty() || strRule.IsEmpty()) return 0;
  return ChkString(strText, CStrChk().Resolve(strRule));
}

int CStrChk::ChkString(CString strText, unsigned f) {
  // Empty text fails here, whereas the Chk functions built on All accept it. Callers for which a
  // blank is fine must test for that first.
  if (strText.IsEmpty() || f == 0) return 0;
  Walker w(strText);
  while (w.More()) {
    unsigned c;
    bool dbcs;
    int len = w.Next(c, dbcs);
    bool ok;
    // With this flag set the class flags are not consulted at all.
    if (f & ANY_DELIVERY) {
      // A whole character of the delivery set; the line breaks that
      // IsDeliveryChar lets through for items of several lines are not
      // printable and stay out.
      ok = (!dbcs || len == 2) && c >= 0x20 && IsDeliveryChar(c);
    } else if (dbcs) {
      // The length test is needed because a lone lead byte can fall inside a class range: 0x89 at
      // the end of the text gives 0x8900, which IsZenKanji would accept.
      ok = len == 2 && (((f & ZEN_KANJI) && IsZenKanji(c)) || ((f & ZEN_HIRA) && IsZenHira(c)) ||
                        ((f & ZEN_KATA) && IsZenKata(c)) || ((f & ZEN_ALPHA) && IsZenAlpha(c)) ||
                        ((f & ZEN_NUMBER) && IsZenNumber(c)) || ((f & ZEN_KIGOU) && IsZenKigou(c)));
    } else {
      unsigned char b = static_cast<unsigned char>(c);
      ok = ((f & HAN_KATA) && IsHanKata(b)) || ((f & HAN_UPPER) && IsHanUpper(b)) ||
           ((f & HAN_LOWER) && IsHanLower(b)) || ((f & HAN_NUMBER) && IsHanNumber(b)) ||
           ((f & HAN_KIGOU) && IsHanKigou(b)) || ((f & HAN_HYPHEN) && b == '-');
    }
    if (!ok) return 0;
  }
  return 1;
}

namespace {
// Stops at the first character that fails. An empty text has none and gives 1.
template <class Pred>
int All(const CString& s, Pred pred) {
  Walker w(s);
  while (w.More()) {
    unsigned c;
    bool dbcs;
    int len = w.Next(c, dbcs);
    if (!pred(c, dbcs, len)) return 0;
  }
  return 1;
}
}  // namespace

int CStrChk::ChkZenkaku(CString s) {
  return All(s, [](unsigned, bool dbcs, int len) { return dbcs && len == 2; });
}
int CStrChk::ChkHankakuAllNumber(CString s) {
  return All(s, [](unsigned c, bool dbcs, int) { return !dbcs && c >= '0' && c <= '9'; });
}
int CStrChk::ChkHankakuAlphaNum(CString s) {
  return All(s, [](unsigned c, bool dbcs, int) {
    return !dbcs && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  });
}
int CStrChk::ChkHankakuAllAlpha(CString s) {
  // ASCII letters only: the bytes of the half-width katakana are not letters.
  return All(s, [](unsigned c, bool dbcs, int) { return !dbcs && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')); });
}
int CStrChk::ChkZenkakuAllNumber(CString s) {
  return All(s, [](unsigned c, bool dbcs, int len) { return dbcs && len == 2 && c >= 0x824F && c <= 0x8258; });
}
int CStrChk::ChkZenkakuAllAlpha(CString s) {
  return All(s, [](unsigned c, bool dbcs, int len) {
    return dbcs && len == 2 && ((c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A) || c == 0x815B);
  });
}

int CStrChk::ChkZenkakuNoString(CString strText, CString strForbidden) {
  Walker f(strForbidden);
  std::basic_string<unsigned> codes;
  while (f.More()) {
    unsigned c;
    bool dbcs;
    // Only complete double-byte characters of the forbidden list count; single-byte ones in it
    // have no effect.
    if (f.Next(c, dbcs) == 2) codes.push_back(c);
  }
  return All(strText, [&](unsigned c, bool dbcs, int len) {
    return !(dbcs && len == 2 && codes.find(c) != std::basic_string<unsigned>::npos);
  });
}

int CStrChk::ChkHankakuNoString(CString strText, CString strForbidden) {
  // One mark for each possible single byte; double-byte characters in the forbidden list are left
  // out.
  bool single[256] = {false};
  Walker f(strForbidden);
  while (f.More()) {
    unsigned c;
    bool dbcs;
    f.Next(c, dbcs);
    if (!dbcs) single[c] = true;
  }
  // Testing dbcs first also keeps the index in range, since only single-byte codes are below 256.
  return All(strText, [&](unsigned c, bool dbcs, int) { return dbcs || !single[c]; });
}

// Packs the colour with red in the lowest byte: "RGB(255,128,0)" becomes 255 + 128 * 256 + 0 =
// 33023. The letters are removed only in upper case; in "rgb(1,2,3)" they stay in front of the
// first number and red reads as 0.
unsigned CStrChk::StrRGBToNum(CString strText) {
  if (strText.IsEmpty()) return 0;
  for (char ch : {'R', 'G', 'B', '(', ')'}) strText.Remove(ch);
  CString strRed, strGreen, strBlue;
  int nComma = strText.Find(',');
  // A value without a comma is taken as blue alone; with a single comma the two parts are red and
  // blue, and green stays 0.
  if (nComma < 0) {
    strBlue = strText;
  } else {
    strRed = strText.Left(nComma);
    strText = strText.Mid(nComma + 1);
    nComma = strText.Find(',');
    if (nComma < 0) {
      strBlue = strText;
    } else {
      strGreen = strText.Left(nComma);
      strBlue = strText.Mid(nComma + 1);
    }
  }
  // Keeps each part within one byte so that it cannot spill into its neighbour: 300 becomes 44.
  auto part = [](const CString& s) { return static_cast<unsigned>(std::atoi(s)) % 256u; };
  return part(strRed) + part(strGreen) * 256u + part(strBlue) * 65536u;
}

void CStrChk::StrToDate(SYSTEMTIME* pDate, CString strText) {
  // Any other length leaves *pDate as it was, so the caller should set it beforehand. The
  // separators at positions 4 and 7 are not examined, and "2024/03/15" reads the same as
  // "2024-03-15".
  if (!pDate || strText.GetLength() != 10) return;
  pDate->wYear = static_cast<WORD>(std::atoi(strText.Left(4)));
  pDate->wMonth = static_cast<WORD>(std::atoi(strText.Mid(5, 2)));
  pDate->wDay = static_cast<WORD>(std::atoi(strText.Right(2)));
  // The weekday is not worked out from the date; it is set to 0 along with the time.
  pDate->wDayOfWeek = 0;
  pDate->wHour = 0;
  pDate->wMinute = 0;
  pDate->wSecond = 0;
  pDate->wMilliseconds = 0;
}

void CStrChk::DateToStr(SYSTEMTIME date, CString* pstrOut) {
  if (!pstrOut) return;
  // The year is padded with blanks, not zeros, to four places. A year of up to four digits thus
  // gives the ten characters StrToDate expects.
  pstrOut->Format("%4d-%02d-%02d", static_cast<int>(date.wYear), static_cast<int>(date.wMonth),
                  static_cast<int>(date.wDay));
}

// ---------------------------------------------------------------------------
// Corrections

int CStrChk::CorrectString(CString& strText, CString strRule) {
  if (strText.IsEmpty() || strRule.IsEmpty()) return 0;
  return CorrectString(strText, CStrChk().Resolve(strRule));
}

// The order of the steps matters, as each works on the result of the one before. Conversions come
// before deletions, so with 0x1000 and 0x10 together full-width digits first become half-width and
// survive the removal of full-width digits. Upper-casing comes last and so also reaches letters
// just made half-width.
int CStrChk::CorrectString(CString& strText, unsigned f) {
  if (strText.IsEmpty() || f == 0) return 0;
  int r = 0;
  if (f & 0x1000) r |= ChgZenToHanNumber(strText);
  if (f & 0x2000) r |= ChgZenToHanAlpha(strText);
  if (f & 0x4000) r |= ChgZenToHanKana(strText);
  if (f & 0x8000) r |= ChgZenToHanKigou(strText);
  if (f & 0x10000) r |= ChgHanToZenNumber(strText);
  if (f & 0x20000) r |= ChgHanToZenAlpha(strText);
  if (f & 0x40000) r |= ChgHanToZenKata(strText);
  // The deletions return 1 whether or not they removed something. Once one of them is selected the
  // result is 1 even if the text did not change.
  if (f & 0x1) r |= DelZenKanji(strText);
  if (f & 0x2) r |= DelZenHira(strText);
  if (f & 0x4) r |= DelZenKata(strText);
  if (f & 0x8) r |= DelZenAlpha(strText);
  if (f & 0x10) r |= DelZenNumber(strText);
  if (f & 0x20) r |= DelHanKata(strText);
  if (f & 0x40) r |= DelHanAlpha(strText);
  if (f & 0x80) r |= DelHanNumber(strText);
  if (f & 0x100) r |= DelHanKigou(strText);
  if (f & 0x200) r |= DelZenKigou(strText);
  if (f & 0x400) r |= DelZenkaku(strText);
  if (f & 0x800) r |= DelHankaku(strText);
  if (f & 0x80000) r |= ChgHanAlpUpr(strText);
  return r;
}

int CStrChk::ChgZenToHanNumber(CString& s) {
  return Convert(s, [](unsigned c, bool dbcs, std::string& out, Walker&, int& met) {
    if (!dbcs || c < 0x824F || c > 0x8258) return false;
    // Both digit rows are contiguous, so the offset carries over: 0x8252 - 0x824F = 3 gives '3'.
    out.push_back(static_cast<char>('0' + (c - 0x824F)));
    met = 1;
    return true;
  });
}

int CStrChk::ChgZenToHanAlpha(CString& s) {
  return Convert(s, [](unsigned c, bool dbcs, std::string& out, Walker&, int& met) {
    if (!dbcs) return false;
    if (c >= 0x8260 && c <= 0x8279)
      out.push_back(static_cast<char>('A' + (c - 0x8260)));
    else if (c >= 0x8281 && c <= 0x829A)
      out.push_back(static_cast<char>('a' + (c - 0x8281)));
    else
      return false;
    met = 1;
    return true;
  });
}

int CStrChk::ChgZenToHanKana(CString& s) {
  return Convert(s, [](unsigned c, bool dbcs, std::string& out, Walker&, int& met) {
    if (!dbcs || c < 0x8340 || c > 0x8396) return false;
    // Set before the table is consulted, so a letter without a half-width form still makes the
    // result 1 although it is kept.
    met = 1;
    const char* half = kZenToHanKata[c - 0x8340];
    if (!*half) return false;  // no half-width letter of its own: kept
    out += half;
    return true;
  });
}

int CStrChk::ChgZenToHanKigou(CString& s) {
  return Convert(s, [](unsigned c, bool dbcs, std::string& out, Walker&, int& met) {
    if (!dbcs) return false;
    if (c == kWaveDash) {
      met = 1;
      return false;
    }
    for (auto& pair : kZenToHanKigou)
      if (pair[0] == c) {
        out.push_back(static_cast<char>(pair[1]));
        met = 1;
        return true;
      }
    return false;
  });
}

int CStrChk::ChgHanToZenNumber(CString& s) {
  return Convert(s, [](unsigned c, bool dbcs, std::string& out, Walker&, int& met) {
    if (dbcs || c < '0' || c > '9') return false;
    // The reverse offset: '7' becomes 0x824F + 7 = 0x8256.
    PutCode(out, 0x824F + (c - '0'));
    met = 1;
    return true;
  });
}

int CStrChk::ChgHanToZenAlpha(CString& s) {
  return Convert(s, [](unsigned c, bool dbcs, std::string& out, Walker&, int& met) {
    if (dbcs) return false;
    if (c >= 'A' && c <= 'Z')
      PutCode(out, 0x8260 + (c - 'A'));
    else if (c >= 'a' && c <= 'z')
      PutCode(out, 0x8281 + (c - 'a'));
    else
      return false;
    met = 1;
    return true;
  });
}

// Half-width text writes a voicing mark as a character of its own, where full-width text has one
// combined letter. The map therefore looks one byte ahead and merges the two where a combined
// letter exists.
int CStrChk::ChgHanToZenKata(CString& s) {
  return Convert(s, [](unsigned c, bool dbcs, std::string& out, Walker& w, int& met) {
    if (dbcs || c < 0xA1 || c > 0xDF) return false;
    met = 1;
    unsigned z = kHanToZenKata[c - 0xA1];
    // w already stands behind the current character. At the end of the text 0 is used, which
    // matches neither mark.
    unsigned char next = w.More() ? w.p[w.i] : 0;
    static const unsigned kVoiceable[20] = {0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356,
                                            0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365,
                                            0x8367, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A};
    if (next == 0xDE) {
      bool voiced = false;
      for (unsigned v : kVoiceable)
        if (v == z) voiced = true;
      if (voiced) {
        // The voiced letter directly follows the plain one: 0x834A becomes 0x834B. Stepping w past
        // the mark keeps it from being converted again as a separate character; a mark that does
        // not combine is left for the next round.
        z += 1;
        w.i += 1;
      } else if (z == 0x8345) {
        z = 0x8394;
        w.i += 1;
      }
    } else if (next == 0xDF && (z == 0x836E || z == 0x8371 || z == 0x8374 || z == 0x8377 || z == 0x837A)) {
      // These five letters have three forms in a row, plain, voiced and semi-voiced: 0x836E,
      // 0x836F, 0x8370.
      z += 2;
      w.i += 1;
    }
    PutCode(out, z);
    return true;
  });
}

int CStrChk::DelZenKanji(CString& s) {
  Filter(s, [](unsigned c, bool dbcs) { return !(dbcs && IsZenKanji(c)); });
  return 1;
}
int CStrChk::DelZenHira(CString& s) {
  Filter(s, [](unsigned c, bool dbcs) { return !(dbcs && IsZenHira(c)); });
  return 1;
}
int CStrChk::DelZenKata(CString& s) {
  Filter(s, [](unsigned c, bool dbcs) { return !(dbcs && IsZenKata(c)); });
  return 1;
}
int CStrChk::DelZenAlpha(CString& s) {
  // Uses its own range in place of IsZenAlpha, so the lower-case letters 0x8281 to 0x829A are
  // removed too.
  Filter(s, [](unsigned c, bool dbcs) { return !(dbcs && ((c >= 0x8260 && c <= 0x829A) || c == 0x8140)); });
  return 1;
}
int CStrChk::DelZenNumber(CString& s) {
  Filter(s, [](unsigned c, bool dbcs) { return !(dbcs && IsZenNumber(c)); });
  return 1;
}
int CStrChk::DelZenKigou(CString& s) {
  Filter(s, [](unsigned c, bool dbcs) { return !(dbcs && IsZenKigou(c)); });
  return 1;
}
int CStrChk::DelHanKata(CString& s) {
  // The narrowing cast is harmless because dbcs is tested first and a single-byte code fits in one
  // byte.
  Filter(s, [](unsigned c, bool dbcs) { return dbcs || !IsHanKata(static_cast<unsigned char>(c)); });
  return 1;
}
int CStrChk::DelHanAlpha(CString& s) {
  Filter(s, [](unsigned c, bool dbcs) {
    return dbcs || !(IsHanUpper(static_cast<unsigned char>(c)) || IsHanLower(static_cast<unsigned char>(c)));
  });
  return 1;
}
int CStrChk::DelHanNumber(CString& s) {
  Filter(s, [](unsigned c, bool dbcs) { return dbcs || !IsHanNumber(static_cast<unsigned char>(c)); });
  return 1;
}
int CStrChk::DelHanKigou(CString& s) {
  Filter(s, [](unsigned c, bool dbcs) { return dbcs || !IsHanKigou(static_cast<unsigned char>(c)); });
  return 1;
}
int CStrChk::DelZenkaku(CString& s) {
  Filter(s, [](unsigned, bool dbcs) { return !dbcs; });
  return 1;
}
int CStrChk::DelHankaku(CString& s) {
  // Half-width katakana are single-byte characters too and go along with the ASCII ones.
  Filter(s, [](unsigned, bool dbcs) { return dbcs; });
  return 1;
}
int CStrChk::DelNgSigh(CString& s) {
  Filter(s, [](unsigned c, bool dbcs) { return !(dbcs && IsNgChar(c)); });
  return 1;
}

int CStrChk::ChgHanAlpUpr(CString& s) {
  // Works on single-byte characters only. A plain byte-wise upper-casing would also alter second
  // bytes of double-byte characters that happen to lie between 'a' and 'z'.
  Convert(s, [](unsigned c, bool dbcs, std::string& out, Walker&, int&) {
    if (dbcs || c < 'a' || c > 'z') return false;
    out.push_back(static_cast<char>(c - 'a' + 'A'));
    return true;
  });
  return 1;
}

// Cuts to at most nMax bytes and returns 1 if it had to; a text that fits is left alone.
int CStrChk::CorrectStringLen(CString& strText, unsigned nMax) {
  unsigned n = static_cast<unsigned>(strText.GetLength());
  if (n <= nMax) return 0;
  // The cut point moves back one byte when it would split a character.
  Walker w(strText);
  unsigned nCut = 0;
  while (w.More()) {
    unsigned c;
    bool dbcs;
    int at = w.i;
    int len = w.Next(c, dbcs);
    // With nMax 255, a double-byte character at offset 254 would end at 256, so the loop stops and
    // nCut stays at 254.
    if (static_cast<unsigned>(at + len) > nMax) break;
    nCut = static_cast<unsigned>(at + len);
  }
  strText = strText.Left(static_cast<int>(nCut));
  return 1;
}

int CStrChk::CorrectNumLen(CString& strText, unsigned nWidth) {
  if (strText.IsEmpty() || static_cast<unsigned>(strText.GetLength()) >= nWidth) return 0;
  // A sign, blank or letter prevents the padding. The empty text has to be ruled out earlier,
  // because this test accepts it.
  if (!ChkHankakuAllNumber(strText)) return 0;
  // Pads with zeros on the left: "42" with a width of 5 becomes "00042".
  strText = CString('0', static_cast<int>(nWidth) - strText.GetLength()) + strText;
  return 0;
}
