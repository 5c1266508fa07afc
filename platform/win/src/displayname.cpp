// The name of a file as the user knows it (win/displayname.h).
#include "win/displayname.h"

#include <cstdio>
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

// One changed character as the user is told it: "U+00E9→e".
void NoteChange(std::string* changes, char32_t c, const std::string& to) {
  if (!changes) return;
  char code[16];
  snprintf(code, sizeof code, "U+%04X", (unsigned)c);
  if (!changes->empty()) *changes += "、";
  *changes += code;
  *changes += "→";
  *changes += to;
}

// The name with its closest letters, and what was changed.
std::string Closest(const std::string& utf8, std::string* changes) {
  std::string direct = FromUtf8(utf8);
  if (ToUtf8(direct) == utf8) return direct;
  std::u16string wide = Utf8ToUtf16(utf8);
  std::string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    char16_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF) {  // beyond the first plane: no code page 932 letter
      char32_t full = c;
      if (i + 1 < wide.size()) full = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
      out += '_';
      NoteChange(changes, full, "_");
      continue;
    }
    std::string one = FromUtf16(&c, 1);
    if (!one.empty() && (one != "?" || c == u'?')) {
      out += one;
    } else {
      std::string near = Nearest(c);
      out += near;
      NoteChange(changes, c, near);
    }
  }
  return out;
}

// The last name of a path as written and, when it is an alias, the UTF-8
// name it stands for; false when it is no alias.
bool AliasedName(const char* winPath, std::string& written, std::string& real) {
  written.clear();
  if (!winPath || !*winPath) return false;
  const size_t len = std::strlen(winPath);
  ForEachPathName(winPath, len, 0, [&](const std::string& name) {
    written = name;
    return true;
  });
  // Only an alias stands for another name ("~" and a number in it).
  std::string linux;
  if (written.find('~') == std::string::npos || !ToLinuxPath(winPath, linux)) return false;
  size_t slash = linux.find_last_of('/');
  real = slash == std::string::npos ? linux : linux.substr(slash + 1);
  // The mapping keeps a name it found nothing for as written; a name code
  // page 932 holds needs no alias, and is the name itself.
  return !real.empty() && FromUtf8(real) != written && ToUtf8(FromUtf8(real)) != real;
}

}  // namespace

std::string NearestCp932(const std::string& utf8) { return Closest(utf8, nullptr); }

std::string DisplayNameOf(const char* winPath) {
  std::string written, real;
  return AliasedName(winPath, written, real) ? Closest(real, nullptr) : written;
}

std::string DisplayNameChanges(const char* winPath) {
  std::string written, real, changes;
  if (AliasedName(winPath, written, real)) Closest(real, &changes);
  return changes;
}

}  // namespace win
