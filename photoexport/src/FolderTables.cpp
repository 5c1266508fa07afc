/*
 * Maps a delivery standard's number to a constant table of folder rows, in which a row's position
 * is its kind number. Table picks the set and its length, and KindCount and Row both go through
 * it, so the two agree on the range. Kind names sit in separate arrays that are chosen by the
 * standard's code text instead of its number and must line up with the rows index by index.
 * Nothing here changes at run time, so calls may come in any order.
 */
#include "FolderTables.h"

#include <cstring>

namespace pe {
namespace {

const FolderRow kDefault[8] = {
    {"", "", "INDEX_C", "INDE_C02"},        {"DRAWINGS", "", "DRAWINGS", "DRAW02"},
    {"MEET", "ORG", "MEET", "MEET02"},      {"PLAN", "ORG", "PLAN", "PLAN02"},
    {"DRAWINGF", "", "DRAWINGF", "DRAW02"}, {"PHOTO", "", "PHOTO", "PHOTO02"},
    {"OTHRS", "ORG", "OTHRS", "OTHRS02"},   {"DRAWINGS", "SPEC", "", ""},
};
// The index and photo DTD names of this set are repeated as literals in DetectStandard's probes in
// ImpJob.cpp, so a change here must be made there too.
const FolderRow kNorin[8] = {
    {"", "", "INDEX_C", "INDEC02N"},         {"DRAWINGS", "", "DRAWINGS", "DRAW02N"},
    {"MEET", "ORG", "MEET", "MEET02N"},      {"PLAN", "ORG", "PLAN", "PLAN02N"},
    {"DRAWINGF", "", "DRAWINGF", "DRAW02N"}, {"PHOTO", "", "PHOTO", "PHOTO02N"},
    {"OTHRS", "ORG", "OTHRS", "OTHRS02N"},   {"DRAWINGS", "SPEC", "", ""},
};
const FolderRow kVoltra[9] = {
    {"", "", "INDEX_C", "INDE_C01"},        {"DRAWINGS", "", "DRAWINGS", "DRAW02"},
    {"MEET", "ORG", "MEET", "MEET02"},      {"PLAN", "ORG", "PLAN", "PLAN02"},
    {"DRAWINGF", "", "DRAWINGF", "DRAW02"}, {"PHOTO", "", "PHOTO", "PHOTO02"},
    {"OTHRS", "ORG", "OTHRS", "OTHRS02"},   {"DRAWINGS", "SPEC", "", ""},
    {"FACILITY", "ORG", "FACILITY", "FCL01"},
};
// Kinds are numbered differently in this set: 1 is PLAN, 5 is PROCESS and 7 is SALVAGE, so
// kKindDrawings, kKindPhoto and kKindSpec do not select those folders here.
const FolderRow kRepra[11] = {
    {"", "", "INDEX_C", "IDXC_B01"},            {"PLAN", "ORG", "PLAN", "PLAN_B01"},
    {"SCHEDULE", "ORG", "SCHEDULE", "SCHD_B01"}, {"MEET", "ORG", "MEET", "MEET_B01"},
    {"MATERIAL", "ORG", "MATERIAL", "MTRL_B01"}, {"PROCESS", "ORG", "PROCESS", "PROC_B01"},
    {"INSPECT", "ORG", "INSPECT", "INSP_B01"},   {"SALVAGE", "ORG", "SALVAGE", "SLVG_B01"},
    {"DRAWINGF", "ORG", "DRAWINGF", "DRAW_B01"}, {"MAINT", "ORG", "MAINT", "MNT_B01"},
    {"OTHRS", "ORG", "OTHRS", "OTHR_B01"},
};
const FolderRow kTerrak[8] = {
    {"", "", "INDEX_C", "INDE_C03"},        {"DRAWINGS", "", "DRAWINGS", "DRAW03"},
    {"MEET", "ORG", "MEET", "MEET03"},      {"PLAN", "ORG", "PLAN", "PLAN03"},
    {"DRAWINGF", "", "DRAWINGF", "DRAW03"}, {"PHOTO", "", "PHOTO", "PHOTO03"},
    {"OTHRS", "ORG001", "OTHRS", "OTHRS03"}, {"DRAWINGS", "SPEC", "", ""},
};
const FolderRow kVoltra16[9] = {
    {"", "", "INDEX_EC", "IND_EC03"},         {"DRAWINGS", "", "DRAWINGS", "DRAW_E03"},
    {"MEET", "ORG", "MEET", "MEET03"},        {"PLAN", "ORG", "PLAN", "PLAN03"},
    {"DRAWINGF", "", "DRAWINGF", "DRAW_E03"}, {"PHOTO", "", "PHOTO", "PHOTO03"},
    {"OTHRS", "", "OTHRS", "OTHRS03"},        {"DRAWINGS", "SPEC", "", ""},
    {"FACILITY", "ORG", "FACILITY", "FCL03"},
};
// The null folders at 4 and 8 hold their places, which keeps PHOTO at 5 and SPEC at 7; removing
// one would shift the later kinds away from kNamesMekan.
const FolderRow kMekan16[22] = {
    {"", "", "INDEX_C", "IND_MC01"},
    {"DRAWINGS", "", "DRAWINGS", "DRW_M01"},
    {"MEET", "ORG", "MEET", "MEET01"},
    {"PLAN", "ORG", "PLAN", "PLAN01"},
    {NULL, "", "", ""},
    {"PHOTO", "", "PHOTO", "PHOTO03"},
    {"OTHRS", "", "OTHRS", "OTHRS01"},
    {"DRAWINGS", "SPEC", "", ""},
    {NULL, "", "", ""},
    {"K_BOOK\\B_SPC", "", "BS", "SPC01"},
    {"K_BOOK\\B_CHECK", "", "BC", "CHECK01"},
    {"K_BOOK\\B_INST", "", "BI", "INST01"},
    {"K_BOOK\\B_DEVICE", "", "BD", "DEVICE01"},
    {"K_BOOK\\B_EXAM", "", "BE", "EXAM01"},
    {"K_BOOK\\B_MANUAL", "", "BM", "MANUAL01"},
    {"K_DRAW\\D_LDR", "", "DL", "LDR01"},
    {"K_DRAW\\D_SPC", "", "DS", "SPC01"},
    {"K_DRAW\\D_CHECK", "", "DC", "CHECK01"},
    {"K_DRAW\\D_DRAWF", "", "D_DRAWF", "DRW_M01"},
    {"K_DRAW\\D_DEVICE", "", "DD", "DEVICE01"},
    {"K_DRAW\\D_EXAM", "", "DE", "EXAM01"},
    {"K_DRAW\\D_MANUAL", "", "DM", "MANUAL01"},
};
// The folder is null because an empty string already means the disk root.
const FolderRow kNone = {NULL, "", "", ""};

const char* const kNamesVoltra[9] = {"index_c", "drawings", "meet", "plan", "drawingf", "", "othrs", "spec", "facility"};
const char* const kNamesRepra[11] = {"index_c", "plan",    "schedule", "meet",  "material", "process",
                                     "inspect", "salvage", "drawingf", "maint", "othrs"};
const char* const kNamesMekan[22] = {"index_c", "drawings", "meet",     "plan",    "",         "",       "othrs",   "spec",
                                     "",        "b_spc",    "b_check",  "b_inst",  "b_device", "b_exam", "b_manual", "d_ldr",
                                     "d_spc",   "d_check",  "d_drawf",  "d_device", "d_exam",  "d_manual"};
const char* const kNamesOther[8] = {"index_c", "drawings", "meet", "plan", "drawingf", "", "othrs", "spec"};

// Each count must equal its array's length, since Row checks its range against nothing else.
// Numbers without a case, such as the 0, 3 and 4 DetectStandard can return, get the default set.
const FolderRow* Table(int standard, int& count)
{
    switch (standard) {
    case 2:
    case 11: count = 8; return kNorin;
    case 6: count = 9; return kVoltra;
    case 7: count = 11; return kRepra;
    case 8: count = 8; return kTerrak;
    case 9: count = 9; return kVoltra16;
    case 10: count = 22; return kMekan16;
    default: count = 8; return kDefault;
    }
}

}  // namespace

int KindCount(int standard)
{
    int n;
    Table(standard, n);
    return n;
}

// A kind outside the set yields kNone: Row(6, 8) is FACILITY, while Row(0, 8) has a null folder
// because the default set ends at 7.
const FolderRow& Row(int standard, int kind)
{
    int n;
    const FolderRow* t = Table(standard, n);
    return kind >= 0 && kind < n ? t[kind] : kNone;
}

// Where the result is above 7, the range still includes rows without an XML name, such as SPEC at
// 7 for standard 6.
int LastTextKind(int standard)
{
    switch (standard) {
    case 6:
    case 9: return 8;
    case 7: return 10;
    case 10: return 21;
    default: return 6;
    }
}

// The caller's array is filled unchecked and needs room for 20 entries with standard 10; kMaxKinds
// is enough.
int GatherKinds(int standard, int* kinds)
{
    int n = 0;
    switch (standard) {
    case 6:
    case 9:
        for (int k = 1; k <= 8; ++k)
            if (k != 7) kinds[n++] = k;
        break;
    case 7:
        for (int k = 1; k <= 10; ++k) kinds[n++] = k;
        break;
    case 10:
        // Only SPEC is skipped, so 4 and 8 are returned although they have no folder and KindName
        // gives an empty text for them.
        for (int k = 1; k <= 21; ++k)
            if (k != 7) kinds[n++] = k;
        break;
    default:
        for (int k = 1; k <= 6; ++k) kinds[n++] = k;
        break;
    }
    return n;
}

// The code must match exactly, including case; a null or unlisted one uses the eight general
// names.
CString KindName(const char* criterion, int kind)
{
    CString code = criterion ? criterion : "";
    const char* const* names = kNamesOther;
    int n = 8;
    if (code == "VOLTRA" || code == "VOLTRA16" || code == "AGRINVOLTRA17") {
        names = kNamesVoltra;
        n = 9;
    } else if (code == "REPRA") {
        names = kNamesRepra;
        n = 11;
    } else if (code == "MEKAN16" || code == "AGRINMEKAN17") {
        names = kNamesMekan;
        n = 22;
    }
    return kind >= 0 && kind < n ? CString(names[kind]) : CString();
}

// Standard 11 shares the rows of 2 but takes the default source here.
const char* DocViewerSource(int standard)
{
    switch (standard) {
    case 2: return "BOOKLENS_OLD";
    case 7: return "BOOKLENS_EI";
    case 10: return "BOOKLENS_KI";
    default: return "BOOKLENS";
    }
}

const char* DocViewerTarget(int standard) { return standard == 10 ? "BKLENS_K" : "BOOKLENS"; }

}  // namespace pe
