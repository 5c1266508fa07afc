// The family's table and its binders.
#include "D02Module.h"

namespace d02 {

// Voltra's binders and name tables (D02Voltra.cpp).
extern const Kind kVoltraKinds[];
extern char* g_voltraData[];
extern char* g_voltraDataJp[];
// The modules' own ways (D02Agrin.cpp, D02Harbo.cpp).
extern const Own kAgrinOwn;
// A module whose table row has a null pointer here uses the defaults that the accessors below fall
// back to.
extern const Own kHarboOwn;

namespace {

// The binders of the DTD 02 layout.
const Kind kKinds02[] = {
    {"drawings", "発注図面", "図面情報", "DRAWINGS.XML", "DRAW02.DTD", "図面ファイル名", "DRAWINGS"},
    {"spec", "特記仕様書", "図面情報", nullptr, nullptr, "図面ファイル名", "SPEC"},
    {"meet", "打合せ簿", "打合せ簿情報", "MEET.XML", "MEET02.DTD", "打合せ簿オリジナルファイル名", "MEET"},
    {"plan", "施工計画書", "施工計画書情報", "PLAN.XML", "PLAN02.DTD", "施工計画書オリジナルファイル名", "PLAN"},
    {"drawingf", "完成図面", "図面情報", "DRAWINGF.XML", "DRAW02.DTD", "図面ファイル名", "DRAWINGF"},
    {"othrs", "その他資料", "その他資料情報", "OTHRS.XML", "OTHRS02.DTD", "その他資料オリジナルファイル名", "OTHRS"},
};

// The agricultural layout: the 特記仕様書 binder under its own
// name, the folder XMLs and DTDs of the 02N set.
const Kind kKinds02N[] = {
    {"drawings", "発注図面", "図面情報", "DRAWINGS.XML", "DRAW02N.DTD", "図面ファイル名", "DRAWINGS"},
    {"spec", "特別仕様書", "図面情報", nullptr, nullptr, "図面ファイル名", "SPEC"},
    {"meet", "打合せ簿", "打合せ簿情報", "MEET.XML", "MEET02N.DTD", "打合せ簿オリジナルファイル名", "MEET"},
    {"plan", "施工計画書", "施工計画書情報", "PLAN.XML", "PLAN02N.DTD", "施工計画書オリジナルファイル名", "PLAN"},
    {"drawingf", "完成図面", "図面情報", "DRAWINGF.XML", "DRAW02N.DTD", "図面ファイル名", "DRAWINGF"},
    {"othrs", "その他資料", "その他資料情報", "OTHRS.XML", "OTHRS02N.DTD", "その他資料オリジナルファイル名", "OTHRS"},
};

// Data names in the same order as kKinds02 and kKinds02N. The empty string marks the end of the
// list, so it has to stay last.
char* g_data[] = {const_cast<char*>("drawings"), const_cast<char*>("spec"),     const_cast<char*>("meet"),
                  const_cast<char*>("plan"),     const_cast<char*>("drawingf"), const_cast<char*>("othrs"),
                  const_cast<char*>("")};
// Display names that pair by position with g_data; a change of order in one has to be made in the
// other.
char* g_dataJp[] = {const_cast<char*>("発注図面"), const_cast<char*>("特記仕様書"), const_cast<char*>("打合せ簿"),
                    const_cast<char*>("施工計画書"), const_cast<char*>("完成図面"), const_cast<char*>("その他資料"),
                    const_cast<char*>("")};

// The ten flat binders of the building repair works layout.
const Kind kKindsB01[] = {
    {"plan", "施工計画書", "資料情報", "PLAN.XML", "PLAN_B01.DTD", "資料ファイル名", "PLAN"},
    {"schedule", "工程表", "資料情報", "SCHEDULE.XML", "SCHD_B01.DTD", "資料ファイル名", "SCHEDULE"},
    {"meet", "打合せ簿", "資料情報", "MEET.XML", "MEET_B01.DTD", "資料ファイル名", "MEET"},
    {"material", "機材関係資料", "資料情報", "MATERIAL.XML", "MTRL_B01.DTD", "資料ファイル名", "MATERIAL"},
    {"process", "施工関係資料", "資料情報", "PROCESS.XML", "PROC_B01.DTD", "資料ファイル名", "PROCESS"},
    {"inspect", "検査関係資料", "資料情報", "INSPECT.XML", "INSP_B01.DTD", "資料ファイル名", "INSPECT"},
    {"salvage", "発生材関係資料", "資料情報", "SALVAGE.XML", "SLVG_B01.DTD", "資料ファイル名", "SALVAGE"},
    {"drawingf", "完成図", "図面情報", "DRAWINGF.XML", "DRAW_B01.DTD", "図面ファイル名", "DRAWINGF"},
    {"maint", "保全に関する資料", "資料情報", "MAINT.XML", "MNT_B01.DTD", "資料ファイル名", "MAINT"},
    {"othrs", "その他資料", "資料情報", "OTHRS.XML", "OTHR_B01.DTD", "資料ファイル名", "OTHRS"},
};

// The same kind of list for kKindsB01: ten names in table order, then the empty end mark.
char* g_dataB01[] = {const_cast<char*>("plan"),    const_cast<char*>("schedule"), const_cast<char*>("meet"),
                     const_cast<char*>("material"), const_cast<char*>("process"), const_cast<char*>("inspect"),
                     const_cast<char*>("salvage"), const_cast<char*>("drawingf"), const_cast<char*>("maint"),
                     const_cast<char*>("othrs"),   const_cast<char*>("")};
// Pairs by position with g_dataB01, so the second entry here, 工程表, belongs to "schedule".
char* g_dataJpB01[] = {const_cast<char*>("施工計画書"),     const_cast<char*>("工程表"),
                       const_cast<char*>("打合せ簿"),       const_cast<char*>("機材関係資料"),
                       const_cast<char*>("施工関係資料"),   const_cast<char*>("検査関係資料"),
                       const_cast<char*>("発生材関係資料"), const_cast<char*>("完成図"),
                       const_cast<char*>("保全に関する資料"), const_cast<char*>("その他資料"),
                       const_cast<char*>("")};

// Differs from g_dataJp only in its second name, 特別仕様書, and is used with the unchanged g_data.
char* g_dataJpAgrin[] = {const_cast<char*>("発注図面"), const_cast<char*>("特別仕様書"),
                         const_cast<char*>("打合せ簿"), const_cast<char*>("施工計画書"),
                         const_cast<char*>("完成図面"), const_cast<char*>("その他資料"), const_cast<char*>("")};

// One row per module. Module() indexes this table directly, so the rows must keep the order of
// ModuleIndex. The number after each kinds table is its length, and FindKind and the reader loop
// by it: too high a number would read past the table, too low a one would hide its last binders.
// Only the first row names a technical index file, so only that module's deliveries are checked
// and read for one.
const D02Module kModules[kModuleCount] = {
    {"AQUOR", "aquor", "Aquor.dll", "CAquorDoc", "CMainFrameAquor", "CAquorView", "CInXmlTreeAquor", 13005, 13006, 5,
     "INDE_C02.DTD", "AQUOR_K.XML", "OTH|PRG|CHK", kKinds02, 6, g_data, g_dataJp, nullptr},
    {"AGRIN", "agrin", "Agrin.dll", "CAgrinDoc", "CMainFrameAgrin", "CAgrinView", "CInXmlTreeAgrin", 26003, 26000, 6,
     "INDEC02N.DTD", nullptr, "OTH|PRG|CHK", kKinds02N, 6, g_data, g_dataJpAgrin, &kAgrinOwn},
    {"LANDOR", "landor", "Landor.dll", "CLandorDoc", "CMainFrameLandor", "CLandorView", "CInXmlTreeLandor", 12052,
     12054, 3, "INDE_C02.DTD", nullptr, "OTH|PRG|CHK", kKinds02, 6, g_data, g_dataJp, nullptr},
    {"HARBO", "harbo", "Harbo.dll", "CHarboDoc", "CMainFrameHarbo", "CHarboView", "CInXmlTreeHarbo", 28018, 28015, 4,
     "INDE_C02.DTD", nullptr, "OTH|PRG|CHK", kKinds02, 6, g_data, g_dataJp, &kHarboOwn},
    {"VOLTRA", "voltra", "Voltra.dll", "CVoltraDoc", "CMainFrameVoltra", "CVoltraView", "CInXmlTreeVoltra", 18014, 18015,
     1, "INDE_C01.DTD", nullptr, "OTH|PRG|CHK", kVoltraKinds, 7, g_voltraData, g_voltraDataJp, nullptr},
    {"REPRA", "repra", "Repra.dll", "CRepraDoc", "CMainFrameRepra", "CRepraView", "CInXmlTreeRepra", 19004, 19001, 0,
     "IDXC_B01.DTD", nullptr, "", kKindsB01, 10, g_dataB01, g_dataJpB01, nullptr},
};

// Element names of the technical index item. The reader renames 保存種別 and 保存期間 to the 保存期間1 and
// 保存期間2 found here, so the spellings must stay the same in both places.
const char* const kTech[] = {
    "作成年度", "担当部署名", "作成者名", "資料区分コード1", "資料区分名称1", "資料区分コード2", "資料区分名称2",
    "大分類", "中分類コード", "中分類", "小分類コード", "小分類", "標準法人文書ファイル名", "件名",
    "施設大分類コード", "施設大分類名称", "施設中分類コード1", "施設中分類名称1", "施設中分類コード2",
    "施設中分類名称2", "施設中分類コード3", "施設中分類名称3", "施設小分類コード1", "施設小分類名称1",
    "施設小分類コード2", "施設小分類名称2", "施設小分類コード3", "施設小分類名称3", "キーワード", "目次", "概要",
    "保存大区分コード", "保存大区分名称", "保存中区分コード", "保存中区分名称", "保存期間1", "保存期間2", "工期",
    "請負金額", "市町村1", "市町村2", "市町村3",
};

}  // namespace

// Written as the data_name attribute of the technical index binder.
const char kTechKind[] = "techinfo";
// Element name of that binder, also shown as the title when its reading is reported.
const char kTechBinder[] = "技術情報インデックス";
// The child that the reader takes from the delivered index; if it is missing, the binder stays
// empty.
const char kTechItem[] = "インデックス情報";
const char kTechDtd[] = "AQUOR_K.DTD";

// An index outside the table gives the first row, so the returned reference is always valid.
const D02Module& Module(ModuleIndex index) { return kModules[index >= 0 && index < kModuleCount ? index : 0]; }

// Compares the whole criterion text and returns null when no row matches, so the caller must test
// the result.
const D02Module* FindModule(const CString& strCriterion) {
  for (const D02Module& m : kModules)
    if (m.criterion && strCriterion == m.criterion) return &m;
  return nullptr;
}

// Joins the module's prefix and the suffix with an underscore.
CString SetupFileName(const D02Module& m, const char* suffix) { return CString(m.prefix) + "_" + suffix; }

// The count may be left out by passing null. In the 02 and 02N tables the spec row has no XML or
// DTD name, so test those two fields before using them.
const Kind* Kinds(const D02Module& m, int* pCount) {
  if (pCount) *pCount = m.kindCount;
  return m.kinds;
}

// A null result also serves as the test for whether a module has a binder at all, as the option
// object does for "facility".
const Kind* FindKind(const D02Module& m, const CString& strDataName) {
  for (int i = 0; i < m.kindCount; ++i)
    if (strDataName == m.kinds[i].dataName) return &m.kinds[i];
  return nullptr;
}

// Null means that the module sets no storage place of its own.
const char* DrawKeepPlace(const D02Module& m) { return m.own ? m.own->drawKeepPlace : nullptr; }
// A module without an Own record counts as the plain variant, 0.
int XmlVariant(const D02Module& m) { return m.own && m.own->variant02N ? 1 : 0; }
const char* OthrsDtdVersion(const D02Module& m) { return XmlVariant(m) ? "02_200304" : "02"; }
// A newFileLayout of 0 counts as not set, and the row's layout number is used instead.
int NewFileLayout(const D02Module& m) {
  return m.own && m.own->newFileLayout ? m.own->newFileLayout : m.layoutNumber;
}
// Takes the name from the module's table, so the 02N layout gives 特別仕様書. A table without a spec
// row, such as the B01 one, gets the usual name.
const char* SpecBinder(const D02Module& m) {
  const Kind* k = FindKind(m, "spec");
  return k ? k->element : "特記仕様書";
}

// The count is worked out from the array itself, so adding a name needs no second change.
const char* const* TechElements(int* pCount) {
  if (pCount) *pCount = static_cast<int>(sizeof kTech / sizeof kTech[0]);
  return kTech;
}

}  // namespace d02
