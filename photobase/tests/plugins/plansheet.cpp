// A drawings library for the tests: its drawing selection chooses every
// drawing of the construction whose title does not start with "x", and
// answers 1 when it chose one.
#include <afx.h>
#include <afxtempl.h>

#include "RecordTypes.h"

class CPicture;
class CConstruction;

extern "C" __attribute__((visibility("default"))) int SelDraft(void* window, CPicture* picture,
                                                               CConstruction* construction,
                                                               CArray<DRAINFO, DRAINFO&>* chosen, int, int)
{
    if (!chosen) return 0;
    static const struct {
        const char* title;
        const char* guid;
    } kDrawings[] = {{"平面図", "dra-1"}, {"断面図", "dra-2"}};
    for (const auto& d : kDrawings) {
        DRAINFO info;
        info.lNo = 0;
        info.strTitle = d.title;
        info.strGuid = d.guid;
        info.nFlag = 0;
        chosen->Add(info);
    }
    return 1;
}
