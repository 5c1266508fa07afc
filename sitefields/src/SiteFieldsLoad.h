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
}  // namespace sfload
