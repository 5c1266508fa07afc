// Values of a program's version resource ("ProductName", "FileVersion",
// "LegalCopyright", ...), as the about boxes, the splash window and the
// delivery's software section show them.
#pragma once
#include <afxwin.h>

namespace verutils {

// Reads the string value `name` of the first language and code page that
// the version resource lists under "\VarFileInfo\Translation" into `out`
// (128 bytes, cut at a character boundary). `file` names a program in the
// folder of the running program ("PhotoDesk.exe" and "PhotoDesk" alike);
// null reads the running program's own resource. 1 when copied; 0 (and an
// empty text) when there is no version resource, no translation list or no
// such value.
int GetResourceVersionInfo(const char* file, char* out, const char* name);

// The same value as a text.
CString VersionValue(const char* file, const char* name);

}  // namespace verutils
