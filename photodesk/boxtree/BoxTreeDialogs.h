// The box tree's dialogs offered to the document's commands, and the
// application of a box tree text.
#pragma once
#include <afx.h>

class CQvDBMainDoc;
class CCabinet;

void InstallBoxTreeDialogs();
// Creates under the box the boxes of the text that do not exist yet and
// tells the construction's other users once per created box; the text is
// kept for the tree's command that applies it again. The number created.
int ApplyCabTreeText(CQvDBMainDoc* doc, CCabinet* under, const CString& text);
