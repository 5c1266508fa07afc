// Helpers the parts of the library share.
#pragma once
#include <afx.h>

namespace sfload {
// Byte count of the longest prefix of text that ends on a character boundary
// and is not longer than limit.
int CharBoundary(const char* text, int limit);
// A definition file name as a path: relative names are taken from the
// definition folder.
CString ResolveFile(const char* file);
// An OK box with the text.
void ShowError(const char* text);
// Counts the loads of a definition file, successful or not: whoever keeps
// tables it loaded knows they are still the ones in memory while this is
// unchanged.
extern unsigned fieldNameLoads;
// Whether the last of those loads read its file whole.
extern bool fieldNameLoadOk;
}  // namespace sfload
