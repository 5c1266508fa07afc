// The CSV text of the program's lists.
#include "CsvText.h"

#include <cctype>
#include <cstring>

namespace csvtext {

// Builds quoted CSV text: Field and Line feed AppendField, which grows one std::string that they
// then turn into a CString by its length. NeedsGuard looks at the first character and asks
// IsNumber about the whole text, so -1.5 stays as it is while -A1 gets the apostrophe.
bool IsNumber(const char* s) {
  if (!s) return false;
  if (*s == '+' || *s == '-') s++;
  bool digits = false;
  while (isdigit((unsigned char)*s)) s++, digits = true;
  if (*s == '.') {
    s++;
    while (isdigit((unsigned char)*s)) s++, digits = true;
  }
  if (!digits) return false;
  if (*s == 'e' || *s == 'E') {
    s++;
    if (*s == '+' || *s == '-') s++;
    if (!isdigit((unsigned char)*s)) return false;
    while (isdigit((unsigned char)*s)) s++;
  }
  return *s == 0;
}

bool NeedsGuard(const char* text) {
  if (!text) return false;
  char c = text[0];
  return (c == '=' || c == '+' || c == '-' || c == '@') && !IsNumber(text);
}

void AppendField(std::string& out, const char* text, size_t length, bool first) {
  if (!first) out += ',';
  out += '"';
  // The guard test can read up to the terminating null and ignores length, so text must be
  // null-terminated.
  if (length && NeedsGuard(text)) out += '\'';
  // Runs without a quote are copied whole; each quote is doubled.
  const char* end = text + length;
  // The quote found is copied with its run and then added once more: a"b becomes a""b.
  for (const char* p = text; p < end;) {
    const char* q = static_cast<const char*>(memchr(p, '"', (size_t)(end - p)));
    if (!q) {
      out.append(p, (size_t)(end - p));
      break;
    }
    out.append(p, (size_t)(q - p + 1));
    out += '"';
    p = q + 1;
  }
  out += '"';
}

CString Field(const char* text) {
  std::string out;
  AppendField(out, text ? text : "", text ? strlen(text) : 0, true);
  return CString(out.c_str(), (int)out.size());
}

CString Line(const CStringArray& fields) {
  std::string out;
  for (INT_PTR i = 0; i < fields.GetSize(); i++) AppendField(out, fields[i], strlen(fields[i]), i == 0);
  EndLine(out);
  return CString(out.c_str(), (int)out.size());
}

}  // namespace csvtext
