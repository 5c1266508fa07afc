// The CSV text of the program's lists: every field in double quotes with
// inner quotes doubled, fields separated by ",", lines ended by CR LF, the
// program's own Shift-JIS text without a byte-order mark. A text that a
// spreadsheet would take as a formula (it begins with "=", "+", "-" or "@"
// and is not a number) gets a leading "'".
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <string>

namespace csvtext {

bool IsNumber(const char* text);
bool NeedsGuard(const char* text);
// One quoted field.
CString Field(const char* text);
// One line of quoted fields, CR LF included.
CString Line(const CStringArray& fields);
// The same, added to the end of a text: a field after the first of its
// line gets its "," (first false), a line its CR LF by EndLine.
void AppendField(std::string& out, const char* text, size_t length, bool first);
inline void EndLine(std::string& out) { out += "\r\n"; }

}  // namespace csvtext
