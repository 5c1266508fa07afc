// The family's table and its binders.
#include "D03Module.h"

namespace d03 {

namespace {

// Entries are found by ModuleIndex, so their order must match that enumeration. A {0, -1} pair
// fills an unused work type slot; the count after the pairs keeps it from being tested.
const D03Module kModules[kModuleCount] = {
    {"AGRINVOLTRA17", "agrinvoltra17", "AgrinVoltra17", "AgrinVoltra17.dll", 3000, 3001, "農村振興電通200504-01",
     "INDEX_EC.XML", "IND_EC03.DTD", "DRAW_E03.DTD", true, {{1, 10}, {0, -1}}, 1, {100, 999},
     {25007, 25008, 25123, 25078}, false, false, false, 9},
    {"VOLTRA16", "voltra16", "Voltra16", "Voltra16.dll", 3000, 3001, "電通200406-01", "INDEX_EC.XML",
     "IND_EC03.DTD", "DRAW_E03.DTD", true, {{1, 25}, {0, -1}}, 1, {100, 999}, {25008, 25123, 25007, 25078},
     false, false, false, -1},
    {"TERRAK", "terrak", "Terrak", "Terrak.dll", 1000, 1005, "土木200406-01", "INDEX_C.XML", "INDE_C03.DTD",
     "DRAW03.DTD", false, {{1, 35}, {0, -1}}, 1, {100, 999}, {25008, 25123, 25007, 25078}, true, true, false, -1},
    {"AGRINTERRAK", "agrinterrak17", "AgrinTerrak", "AgrinTerrak.dll", 1000, 1005, "農村振興土木200504-01",
     "INDEX_C.XML", "INDE_C03.DTD", "DRAW03.DTD", false, {{501, 511}, {0, -1}}, 1, {600, 999},
     {25007, 25008, 25123, 25078}, true, true, false, -1},
    {"HARBOTERRAK", "harboterrak", "HarboTerrak", "HarboTerrak.dll", 1000, 1005, "港湾200503-01", "INDEX_C.XML",
     "INDE_C03.DTD", "DRAW03.DTD", false, {{1, 35}, {501, 520}}, 2, {601, 999}, {25007, 25008, 25123, 25078},
     true, true, true, -1},
};

// "facility" must stay the last row, because Binders() hides it from the civil modules just by
// giving a count one lower. A row with an XML name but no DTD takes the module's drawing DTD.
const BinderRow kBinders[] = {
    {"発注図面", "drawings", "図面情報", nullptr, "DRAWINGS.XML", nullptr, "DRAWINGS"},
    {"特記仕様書", "spec", "図面情報", nullptr, nullptr, nullptr, "SPEC"},
    {"打合せ簿", "meet", "打合せ簿情報", "打合せ簿オリジナルファイル名", "MEET.XML", "MEET03.DTD", "MEET"},
    {"施工計画書", "plan", "施工計画書情報", "施工計画書オリジナルファイル名", "PLAN.XML", "PLAN03.DTD", "PLAN"},
    {"完成図面", "drawingf", "図面情報", nullptr, "DRAWINGF.XML", nullptr, "DRAWINGF"},
    {"その他資料", "othrs", "その他資料情報", nullptr, "OTHRS.XML", "OTHRS03.DTD", "OTHRS"},
    {"設備図書", "facility", "設備図書情報", "設備図書オリジナルファイル名", "FACILITY.XML", "FCL03.DTD", "FACILITY"},
};
const int kAllBinders = static_cast<int>(sizeof kBinders / sizeof kBinders[0]);

// Data names and element names are parallel arrays: entry i of one belongs to entry i of the
// other, so change both together. Each ends with an empty string and then a null pointer. The
// casts only fit the char** type; the literals must not be written to.
char* g_data7[] = {const_cast<char*>("drawings"), const_cast<char*>("spec"),  const_cast<char*>("meet"),
                   const_cast<char*>("plan"),     const_cast<char*>("drawingf"), const_cast<char*>("othrs"),
                   const_cast<char*>("facility"), const_cast<char*>(""), nullptr};
char* g_jp7[] = {const_cast<char*>("発注図面"), const_cast<char*>("特記仕様書"), const_cast<char*>("打合せ簿"),
                 const_cast<char*>("施工計画書"), const_cast<char*>("完成図面"), const_cast<char*>("その他資料"),
                 const_cast<char*>("設備図書"), const_cast<char*>(""), nullptr};
char* g_data6[] = {const_cast<char*>("drawings"), const_cast<char*>("spec"),     const_cast<char*>("meet"),
                   const_cast<char*>("plan"),     const_cast<char*>("drawingf"), const_cast<char*>("othrs"),
                   const_cast<char*>(""), nullptr};
char* g_jp6[] = {const_cast<char*>("発注図面"), const_cast<char*>("特記仕様書"), const_cast<char*>("打合せ簿"),
                 const_cast<char*>("施工計画書"), const_cast<char*>("完成図面"), const_cast<char*>("その他資料"),
                 const_cast<char*>(""), nullptr};

}  // namespace

// An index out of range yields the first module, so callers always get a valid reference.
const D03Module& Module(ModuleIndex index) {
  return kModules[index >= 0 && index < kModuleCount ? index : 0];
}

// The criterion must match exactly, including case; null means that no module of the family has
// it.
const D03Module* FindModule(const CString& strCriterion) {
  for (const D03Module& m : kModules)
    if (strCriterion == m.criterion) return &m;
  return nullptr;
}

// Compares addresses, not contents: pass a reference into kModules, as Module() and FindModule()
// give. A copy would match no entry and count as index 0.
int IndexOf(const D03Module& module) {
  for (int i = 0; i < kModuleCount; ++i)
    if (&kModules[i] == &module) return i;
  return 0;
}

// Wrapping the prefix in a CString first makes each + a string concatenation; two plain char
// pointers could not be added.
CString ClassName(const D03Module& m, const char* prefix, const char* suffix) {
  return CString(prefix) + m.word + suffix;
}

CString SetupFileName(const D03Module& m, const char* suffix) { return CString(m.prefix) + "_" + suffix; }

// Tests only the first workTypeRanges pairs, so HARBOTERRAK checks both {1, 35} and {501, 520},
// while TERRAK stops after {1, 35}.
bool IsStandardWorkType(const D03Module& m, int n) {
  for (int i = 0; i < m.workTypeRanges; ++i)
    if (m.workTypes[i].Holds(n)) return true;
  return false;
}

// The rows are shared by all modules, so read no further than *pCount: 7 with facility, 6 without.
const BinderRow* Binders(const D03Module& m, int* pCount) {
  if (pCount) *pCount = m.facility ? kAllBinders : kAllBinders - 1;
  return kBinders;
}

const BinderRow* FindBinder(const D03Module& m, const CString& strDataName) {
  int n = 0;
  const BinderRow* rows = Binders(m, &n);
  for (int i = 0; i < n; ++i)
    if (strDataName == rows[i].dataName) return &rows[i];
  return nullptr;
}

// For "drawings" in TERRAK the row has an XML but no DTD, so the result is DRAW03.DTD; "meet"
// gives its own MEET03.DTD. A kind without XML, such as "spec", or one the module lacks gives an
// empty string.
CString DtdOf(const D03Module& m, const CString& strDataName) {
  const BinderRow* p = FindBinder(m, strDataName);
  if (!p || !p->xml) return CString();
  return p->dtd ? CString(p->dtd) : CString(m.drawDtd);
}

CString XmlOf(const D03Module& m, const CString& strDataName) {
  const BinderRow* p = FindBinder(m, strDataName);
  return p && p->xml ? CString(p->xml) : CString();
}

char** BinderDataNames(const D03Module& m) { return m.facility ? g_data7 : g_data6; }
char** BinderElements(const D03Module& m) { return m.facility ? g_jp7 : g_jp6; }

}  // namespace d03
