// Voltra's binders: the family's six, then the facility documents. The name
// tables end with a null entry, as the framework's binder check and
// correction read them.
#include "D02Module.h"

namespace d02 {

const char kFacilityKind[] = "facility";

extern const Kind kVoltraKinds[];
const Kind kVoltraKinds[] = {
    {"drawings", "発注図面", "図面情報", "DRAWINGS.XML", "DRAW02.DTD", "図面ファイル名", "DRAWINGS"},
    {"spec", "特記仕様書", "図面情報", nullptr, nullptr, "図面ファイル名", "SPEC"},
    {"meet", "打合せ簿", "打合せ簿情報", "MEET.XML", "MEET02.DTD", "打合せ簿オリジナルファイル名", "MEET"},
    {"plan", "施工計画書", "施工計画書情報", "PLAN.XML", "PLAN02.DTD", "施工計画書オリジナルファイル名", "PLAN"},
    {"drawingf", "完成図面", "図面情報", "DRAWINGF.XML", "DRAW02.DTD", "図面ファイル名", "DRAWINGF"},
    {"othrs", "その他資料", "その他資料情報", "OTHRS.XML", "OTHRS02.DTD", "その他資料オリジナルファイル名", "OTHRS"},
    {"facility", "設備図書", "設備図書情報", "FACILITY.XML", "FCL01.DTD", "設備図書オリジナルファイル名", "FACILITY"},
};

char* g_voltraData[] = {const_cast<char*>("drawings"), const_cast<char*>("spec"),     const_cast<char*>("meet"),
                        const_cast<char*>("plan"),     const_cast<char*>("drawingf"), const_cast<char*>("othrs"),
                        const_cast<char*>("facility"), nullptr};
char* g_voltraDataJp[] = {const_cast<char*>("発注図面"), const_cast<char*>("特記仕様書"), const_cast<char*>("打合せ簿"),
                          const_cast<char*>("施工計画書"), const_cast<char*>("完成図面"), const_cast<char*>("その他資料"),
                          const_cast<char*>("設備図書"), nullptr};

}  // namespace d02
