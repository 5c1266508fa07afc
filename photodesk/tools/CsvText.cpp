// The CSV text of the program's lists.
#include "CsvText.h"

#include <cctype>

namespace csvtext {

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

CString Field(const char* text) {
  CString value = text ? text : "";
  if (NeedsGuard(value)) value = "'" + value;
  value.Replace("\"", "\"\"");
  return "\"" + value + "\"";
}

CString Line(const CStringArray& fields) {
  CString line;
  for (INT_PTR i = 0; i < fields.GetSize(); i++) {
    if (i) line += ",";
    line += Field(fields[i]);
  }
  return line + "\r\n";
}

}  // namespace csvtext
