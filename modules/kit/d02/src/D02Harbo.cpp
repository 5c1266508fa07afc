// The ports and harbours module's own ways: binders of a new tree typed
// "tree" until the first opening converts them, a new empty original file
// laid out as the general civil works module lays it out, and built-in
// other-document kinds with folder options of their own.
#include "D02Module.h"

namespace d02 {

namespace {
// The three confirmation and inspection kinds share the prefix and its counter.
const char* const kOthrsKinds[] = {"その他", "工事履行報告書", "業務確認書", "検査書", "段階確認書", nullptr};
const char* const kOthrsPrefixes[] = {"OTH", "PRG", "CHK", "CHK", "CHK", nullptr};
const char* const kFolderKeys[] = {"drawings", "spec",     "meet",  "instruct",    "assent", "confer",
                                   "submit",   "bring",    "report", "notice",     "plan",   "drawingf",
                                   "othrs",    "constreport", "work", "inspect",  "check",  nullptr};
}  // namespace

extern const Own kHarboOwn;
const Own kHarboOwn = {
    nullptr,         // drawKeepPlace
    nullptr,         // meetTypes
    0,               // variant02N
    "tree",          // binderItemType
    3,               // newFileLayout
    kOthrsKinds,     // othrsKinds
    kOthrsPrefixes,  // othrsPrefixes
    kFolderKeys,     // folderKeys
    0,               // binderRepairDropsNames
};

}  // namespace d02
