// The folder sets of the owners' delivery standards: per standard number the
// numbered folder kinds with their folder, document sub-folder, XML and DTD
// names, and the kind names the standard modules are asked for.
#pragma once
#include <afx.h>

namespace pe {

enum { kMaxKinds = 22, kKindIndex = 0, kKindDrawings = 1, kKindPhoto = 5, kKindSpec = 7 };

struct FolderRow {
    const char* folder;  // relative to the disk root; "" for the root, null for no folder
    const char* sub;     // document sub-folder, "" for none
    const char* xml;     // XML base name, "" for none
    const char* dtd;     // DTD base name, "" for none
};

// The rows of a standard number's set (8, 9, 11 or 22 kinds).
int KindCount(int standard);
const FolderRow& Row(int standard, int kind);
// The last kind the texts and viewers are written for (6, 8, 10 or 21).
int LastTextKind(int standard);
// The kinds gathered from the standard module, in gathering order.
int GatherKinds(int standard, int* kinds);
// Lower-case kind names by the standard code; empty when the kind is not
// asked for.
CString KindName(const char* criterion, int kind);
// The document viewer's source folder and target folder by standard number.
const char* DocViewerSource(int standard);
const char* DocViewerTarget(int standard);
// Whether the standard number belongs to the 2004 generation (8, 9, 10).
inline bool Gen2004(int standard) { return standard >= 8 && standard <= 10; }

}  // namespace pe
