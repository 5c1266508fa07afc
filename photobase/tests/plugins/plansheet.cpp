// A drawings library for the tests: its drawing selection chooses two
// drawings, one of them linked to the test picture, and confirms.
#include <afx.h>
#include <afxtempl.h>

#include "RecordTypes.h"

class CWnd;
class CPicture;
class CConstruction;

extern "C" __attribute__((visibility("default"))) int CDraftSheet_SelDraft(CWnd* window, CPicture* picture,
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
