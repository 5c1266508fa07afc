// The delivery library's settings (registry sections "XML" and "XML/Dirs")
// and the file helpers its writers share.
#pragma once
#include <afx.h>

class CNodeOb;

CString GetXmlRegData(const char* name);
int SetXmlRegData(const char* name, const char* text);
// The folder of "XML/Dirs": the user's My Documents when empty, for
// "ExPath" its folder "提出" (created).
CString GetXmlDirsRegData(const char* name);
int SetXmlDirsRegData(const char* folder, const char* name);
// 1 when the path exists and is a folder (flag 1) or a file (flag 0).
int IsPathExist(const char* path, int folder);
// The tree of an XML file (the caller owns it), null when it cannot be read.
CNodeOb* LoadXmlTreeSax(const char* path);

namespace pe {
// Appends one of this library's resources: -1 missing, 0 empty, 1 appended.
int WriteOwnResource(CFile* file, const char* type, UINT id);
// Appends a whole file; a file that does not open appends nothing.
int AppendFileToMemFile(CFile* file, const char* path);
}  // namespace pe
