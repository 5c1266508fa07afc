// The CSV text of the program's lists: every field in double quotes with
// inner quotes doubled, fields separated by ",", lines ended by CR LF, the
// program's own Shift-JIS text without a byte-order mark. A text that a
// spreadsheet would take as a formula (it begins with "=", "+", "-" or "@"
// and is not a number) gets a leading "'".
#pragma once
#include <afx.h>
#include <afxcoll.h>

namespace csvtext {

bool IsNumber(const char* text);
bool NeedsGuard(const char* text);
// One quoted field.
CString Field(const char* text);
// One line of quoted fields, CR LF included.
CString Line(const CStringArray& fields);

}  // namespace csvtext
