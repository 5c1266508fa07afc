// The family's table and its binders.
#include "MechModule.h"

namespace mech {

namespace {

// Row order is fixed: Module() takes row 1 for kAgrinMekan17 and row 0 otherwise, so swapping the
// rows would hand out the wrong module.
const MechModule kModules[kModuleCount] = {
    {"MEKAN16", "mekan16", "Mekan16.dll", 0, "CMekan16Doc", "CLeftViewMekan16", "CInXmlTreeMekan16",
     "COrgFilePageMekan16"},
    {"AGRINMEKAN17", "agrinmekan17", "AgrinMekan17.dll", 1, "CAgrinMekan17Doc", "CLeftViewAgrinMekan17",
     "CInXmlTreeAgrinMekan17", "COrgFilePageAgrinMekan17"},
};

// The third column repeats the first column of the row a binder belongs under, and is null at the
// top level. For example, "b_spc" names 完成図書, which is the "k_book" row. The texts must match
// exactly if the two are to be linked. "k_book" and "k_draw" only group other rows and so carry no
// XML or DTD name, and "spec" has an element name but no files of its own.
const BinderRow kBinders[] = {
    {"発注図面", "drawings", nullptr, "図面情報", "DRAWINGS.XML", "DRW_M01.DTD"},
    {"特記仕様書", "spec", "発注図面", "図面情報", nullptr, nullptr},
    {"打合せ簿", "meet", nullptr, "打合せ簿情報", "MEET.XML", "MEET01.DTD"},
    {"施工計画書", "plan", nullptr, "施工計画書情報", "PLAN.XML", "PLAN01.DTD"},
    {"完成図書", "k_book", nullptr, nullptr, nullptr, nullptr},
    {"B実施仕様書", "b_spc", "完成図書", "実施仕様書情報", "BS.XML", "SPC01.DTD"},
    {"B計算書", "b_check", "完成図書", "計算書情報", "BC.XML", "CHECK01.DTD"},
    {"B施工図面", "b_inst", "完成図書", "施工図面情報", "BI.XML", "INST01.DTD"},
    {"B機器図", "b_device", "完成図書", "機器図情報", "BD.XML", "DEVICE01.DTD"},
    {"B施工管理記録書", "b_exam", "完成図書", "施工管理記録書情報", "BE.XML", "EXAM01.DTD"},
    {"B取扱説明書", "b_manual", "完成図書", "取扱説明書情報", "BM.XML", "MANUAL01.DTD"},
    {"施工図", "k_draw", nullptr, nullptr, nullptr, nullptr},
    {"D台帳", "d_ldr", "施工図", "台帳情報", "DL.XML", "LDR01.DTD"},
    {"D実施仕様書", "d_spc", "施工図", "実施仕様書情報", "DS.XML", "SPC01.DTD"},
    {"D計算書", "d_check", "施工図", "計算書情報", "DC.XML", "CHECK01.DTD"},
    {"D施工図面", "d_drawf", "施工図", "図面情報", "D_DRAWF.XML", "DRW_M01.DTD"},
    {"D機器図", "d_device", "施工図", "機器図情報", "DD.XML", "DEVICE01.DTD"},
    {"D施工管理記録書", "d_exam", "施工図", "施工管理記録書情報", "DE.XML", "EXAM01.DTD"},
    {"D取扱説明書", "d_manual", "施工図", "取扱説明書情報", "DM.XML", "MANUAL01.DTD"},
    {"その他資料", "othrs", nullptr, "その他資料情報", "OTHRS.XML", "OTHRS01.DTD"},
};

// The name arrays run in step with their Japanese counterparts: index 3 is "k_book" here and 完成図書
// in g_binderJp. Insert, remove or reorder entries in both together. The casts only fit the char**
// type; the entries are string literals, and writing through them is undefined behaviour.
char* g_binderData[] = {const_cast<char*>("drawings"), const_cast<char*>("meet"), const_cast<char*>("plan"),
                        const_cast<char*>("k_book"), const_cast<char*>("k_draw"), const_cast<char*>("othrs"),
                        const_cast<char*>("")};
char* g_binderJp[] = {const_cast<char*>("発注図面"), const_cast<char*>("打合せ簿"), const_cast<char*>("施工計画書"),
                      const_cast<char*>("完成図書"), const_cast<char*>("施工図"),   const_cast<char*>("その他資料"),
                      const_cast<char*>("")};
// Pairs by index with g_bookData, and lists the children of 完成図書 in the same order as kBinders, so
// index 2 is B施工図面 and "b_inst".
char* g_bookJp[] = {const_cast<char*>("B実施仕様書"),     const_cast<char*>("B計算書"),
                    const_cast<char*>("B施工図面"),       const_cast<char*>("B機器図"),
                    const_cast<char*>("B施工管理記録書"), const_cast<char*>("B取扱説明書"),
                    const_cast<char*>("")};
char* g_bookData[] = {const_cast<char*>("b_spc"),  const_cast<char*>("b_check"),  const_cast<char*>("b_inst"),
                      const_cast<char*>("b_device"), const_cast<char*>("b_exam"), const_cast<char*>("b_manual"),
                      const_cast<char*>("")};
// Pairs by index with g_drawData: index 3 is D施工図面 and "d_drawf". The spellings must stay equal to
// the first column of kBinders.
char* g_drawJp[] = {const_cast<char*>("D台帳"),           const_cast<char*>("D実施仕様書"),
                    const_cast<char*>("D計算書"),         const_cast<char*>("D施工図面"),
                    const_cast<char*>("D機器図"),         const_cast<char*>("D施工管理記録書"),
                    const_cast<char*>("D取扱説明書"),     const_cast<char*>("")};
char* g_drawData[] = {const_cast<char*>("d_ldr"),    const_cast<char*>("d_spc"),  const_cast<char*>("d_check"),
                      const_cast<char*>("d_drawf"),  const_cast<char*>("d_device"), const_cast<char*>("d_exam"),
                      const_cast<char*>("d_manual"), const_cast<char*>("")};

}  // namespace

// Any index other than kAgrinMekan17 falls back to the first row, so a stray value cannot read
// past the table.
const MechModule& Module(ModuleIndex index) { return kModules[index == kAgrinMekan17 ? 1 : 0]; }

// The comparison is exact and case-sensitive, and null means no module has this criterion. The
// pointer refers to the static table, so the caller must not free it.
const MechModule* FindModule(const CString& strCriterion) {
  for (const MechModule& m : kModules)
    if (strCriterion == m.criterion) return &m;
  return nullptr;
}

// The prefix is wrapped in a CString first because two plain char pointers cannot be added. One
// underscore is put between the parts and no extension is appended, so the suffix must bring its
// own.
CString SetupFileName(const MechModule& m, const char* suffix) { return CString(m.prefix) + "_" + suffix; }

// The count is derived from the table, currently 20, and follows when a row is added. Pass null if
// it is not wanted.
const BinderRow* Binders(int* pCount) {
  if (pCount) *pCount = static_cast<int>(sizeof kBinders / sizeof kBinders[0]);
  return kBinders;
}

// Gives null for a name without a row, such as "othrs_folder", which the list view accepts for
// drops, so callers must check the result.
const BinderRow* FindBinder(const CString& strDataName) {
  for (const BinderRow& b : kBinders)
    if (strDataName == b.dataName) return &b;
  return nullptr;
}

// These accessors return the shared arrays themselves, not copies, so a changed entry would be
// seen by every caller.
char** BinderDataNames() { return g_binderData; }
char** BinderElements() { return g_binderJp; }
char** BookElements() { return g_bookJp; }
char** BookDataNames() { return g_bookData; }
char** DrawElements() { return g_drawJp; }
char** DrawDataNames() { return g_drawData; }

// The same three kinds count on both the b_ and d_ sides. CMechDesignView turns the answer into
// the 1 or 0 it passes along when adding or creating files.
bool HasDeviceCode(const CString& s) {
  for (const char* k : {"b_device", "b_exam", "b_manual", "d_device", "d_exam", "d_manual"})
    if (s == k) return true;
  return false;
}

// Each code equals the stem of that kind's XML name in kBinders: "b_check" gives BC, as in BC.XML.
// Keep the two tables in agreement. Kinds without a code, among them "d_drawf" and "meet", give
// null.
const char* NamingPrefix(const CString& s) {
  static const char* const kPrefixes[][2] = {{"b_spc", "BS"},   {"b_check", "BC"},  {"b_inst", "BI"},
                                            {"b_device", "BD"}, {"b_exam", "BE"},   {"b_manual", "BM"},
                                            {"d_ldr", "DL"},    {"d_spc", "DS"},    {"d_check", "DC"},
                                            {"d_device", "DD"}, {"d_exam", "DE"},   {"d_manual", "DM"}};
  for (const auto& p : kPrefixes)
    if (s == p[0]) return p[1];
  return nullptr;
}

}  // namespace mech
