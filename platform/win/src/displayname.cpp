// The name of a file as the user knows it (win/displayname.h).
#include "win/displayname.h"

#include <cstring>

#include "win/codepage.h"
#include "win/pathmap.h"
#include "win/pathnames.h"

namespace win {

namespace {

// The closest letters of U+00C0..U+017F; '*' marks the ones of two letters.
const char kLatin1[] = "AAAAAA*CEEEEIIIIDNOOOOOxOUUUUY**aaaaaa*ceeeeiiiidnooooo_ouuuuy*y";
const char kLatinExtA[] =
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "Ii**JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo" "Oo**RrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";

const char* TwoLetters(char16_t c) {
  switch (c) {
    case 0xC6: return "AE";
    case 0xDE: return "TH";
    case 0xDF: return "ss";
    case 0xE6: return "ae";
    case 0xFE: return "th";
    case 0x132: return "IJ";
    case 0x133: return "ij";
    case 0x152: return "OE";
    case 0x153: return "oe";
    default: return "_";
  }
}

std::string Nearest(char16_t c) {
  char letter = 0;
  if (c >= 0xC0 && c <= 0xFF) letter = kLatin1[c - 0xC0];
  else if (c >= 0x100 && c <= 0x17F) letter = kLatinExtA[c - 0x100];
  if (letter && letter != '*') return std::string(1, letter);
  return TwoLetters(c);
}

}  // namespace

std::string NearestCp932(const std::string& utf8) {
  std::string direct = FromUtf8(utf8);
  if (ToUtf8(direct) == utf8) return direct;
  std::u16string wide = Utf8ToUtf16(utf8);
  std::string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    char16_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF) {  // beyond the first plane: no code page 932 letter
      if (i + 1 < wide.size()) ++i;
      out += '_';
      continue;
    }
    std::string one = FromUtf16(&c, 1);
    if (!one.empty() && (one != "?" || c == u'?'))
      out += one;
    else
      out += Nearest(c);
  }
  return out;
}

std::string DisplayNameOf(const char* winPath) {
  if (!winPath || !*winPath) return std::string();
  // The path's last name as written.
  std::string written;
  const size_t len = std::strlen(winPath);
  ForEachPathName(winPath, len, 0, [&](const std::string& name) {
    written = name;
    return true;
  });
  // Only an alias stands for another name ("~" and a number in it).
  std::string linux;
  if (written.find('~') == std::string::npos || !ToLinuxPath(winPath, linux)) return written;
  size_t slash = linux.find_last_of('/');
  std::string real = slash == std::string::npos ? linux : linux.substr(slash + 1);
  // The mapping keeps a name it found nothing for as written; a name code
  // page 932 holds needs no alias, and is the name itself.
  if (real.empty() || FromUtf8(real) == written || ToUtf8(FromUtf8(real)) == real) return written;
  return NearestCp932(real);
}

}  // namespace win
