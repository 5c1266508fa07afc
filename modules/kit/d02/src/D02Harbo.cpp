// The ports and harbours module's own ways: binders of a new tree typed
// "tree" until the first opening converts them, a new empty original file
// laid out as the general civil works module lays it out, built-in
// other-document kinds with folder options of their own, and the file-place
// page last in its option dialog.
#include "D02Module.h"

namespace d02 {

namespace {
// The three confirmation and inspection kinds share the prefix and its counter.
const char* const kOthrsKinds[] = {"その他", "工事履行報告書", "業務確認書", "検査書", "段階確認書", nullptr};
const char* const kOthrsPrefixes[] = {"OTH", "PRG", "CHK", "CHK", "CHK", nullptr};
const char* const kFolderKeys[] = {"drawings", "spec",     "meet",  "instruct",    "assent", "confer",
                                   "submit",   "bring",    "report", "notice",     "plan",   "drawingf",
                                   "othrs",    "constreport", "work", "inspect",  "check",  nullptr};
// The file-place rows: one per folder key.
const char* const kPlaceRows[][2] = {
    {"発注図面", "drawings"},        {"発注図面 - 特記仕様書", "spec"},  {"打合せ簿", "meet"},
    {"打合せ簿 - 指示", "instruct"}, {"打合せ簿 - 承諾", "assent"},      {"打合せ簿 - 協議", "confer"},
    {"打合せ簿 - 提出", "submit"},   {"打合せ簿 - 提示", "bring"},       {"打合せ簿 - 報告", "report"},
    {"打合せ簿 - 通知", "notice"},   {"施工計画書", "plan"},             {"完成図面", "drawingf"},
    {"その他資料", "othrs"},         {"その他資料 - 工事履行報告書", "constreport"},
    {"その他資料 - 業務確認書", "work"}, {"その他資料 - 検査書", "inspect"},
    {"その他資料 - 段階確認書", "check"}, {nullptr, nullptr}};
const char* const kOthrsTabs[][2] = {{"工事履行報告書", "constreport"},
                                     {"業務確認書", "work"},
                                     {"検査書", "inspect"},
                                     {"段階確認書", "check"},
                                     {nullptr, nullptr}};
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
    0,               // othrsFolder
    kPlaceRows,      // placeRows
    1,               // placesLast
    kOthrsTabs,      // othrsTabs
    nullptr,         // drawingView
};

}  // namespace d02
