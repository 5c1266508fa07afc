// The installation data: every standard of the installed standards list has
// a definition file that loads, and its items agree with the column tables of
// the photo database; the code master holds its tables.
#include "FieldInfo.h"
#include "SiteFields.h"
#include "testenv.h"

#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <string>

namespace {

// Which column table each item table describes, and which requirement level
// of the column the items carry.
struct Pair {
    const char* what;
    CSiteFieldsNameDef* items;
    CFieldNameDef* columns;
    int rankVariant;
};

// The box name is the box's own system column; the two file dates are
// added by every load and are no columns.
bool IsExtraItem(const CString& name)
{
    return name == "写真箱名称" || name == "ファイル更新日付" || name == "Exif撮影日付";
}

}  // namespace

TEST(InstalledData, EveryStandardLoadsAndAgreesWithTheColumnTables)
{
    AfxTestHook hook;
    CSiteFieldsNameDef::InitKijyunArray("kijyun.xml");
    ASSERT_TRUE(hook.Shown().empty()) << hook.Shown()[0].text;
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    ASSERT_GT(list.GetSize(), 0);

    // At least one standard per family; codes and keys are unique.
    std::set<int> families;
    std::set<std::string> keys;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        families.insert(list[i].nFamily);
        EXPECT_TRUE(keys.insert(static_cast<LPCTSTR>(list[i].strKey)).second) << list[i].strKey;
        EXPECT_FALSE(list[i].strCriterion.IsEmpty()) << list[i].strName;
    }
    EXPECT_EQ(13u, families.size());

    const Pair pairs[] = {
        {"construction 1", &sitefields::fldConstruction, &tblConstruction, 0},
        {"construction 2", &sitefields::fldConstruction2, &tblConstruction, 1},
        {"photo box", &sitefields::fldCabinet, &tblCabinet, 0},
        {"photo", &sitefields::fldPicture, &tblPicture, 0},
        {"facility", &sitefields::fldInstitution, &tblInstitution, 0},
        {"building", &sitefields::fldBuilding, &tblInstitution, 0},
        {"drawing", &sitefields::fldDraft, &tblDraft, 0},
        {"water route", &sitefields::fldWaterRoute, &tblWaterRoute, 0},
        {"survey point", &sitefields::fldSokuten, &tblWaterRoute, 0},
        {"distance post", &sitefields::fldKyorihyo, &tblWaterRoute, 0},
    };
    for (INT_PTR s = 0; s < list.GetSize(); ++s) {
        const std::string file = static_cast<LPCTSTR>(list[s].strFile);
        CSiteFieldsNameDef::InitFieldName(list[s].strFile);
        EXPECT_TRUE(hook.Shown().empty()) << file;
        EXPECT_STREQ(list[s].strFile, curXmlFile);
        EXPECT_GT(sitefields::fldConstruction.GetSize(), 0) << file;
        EXPECT_GT(sitefields::fldPicture.GetSize(), 2) << file;
        EXPECT_GT(sitefields::fldCabinet.GetSize(), 0) << file;
        EXPECT_GT(aryPhotoSelect.GetSize(), 0) << file;
        EXPECT_GT(aryLibstruct.GetSize(), 0) << file;
        EXPECT_GE(sitefields::fldCabinet.FindIndex("写真箱名称"), 0) << file;
        for (const Pair& p : pairs) {
            for (int i = 0; i < p.items->GetSize(); ++i) {
                const SITEFIELDSINFO& item = p.items->GetAt(i);
                if (IsExtraItem(item.Name())) continue;
                const std::string where = file + " " + p.what + " " + static_cast<LPCTSTR>(item.Name());
                int c = p.columns->FindIndex(item.Name());
                ASSERT_GE(c, 0) << where << ": no such column";
                const FIELDINFO& col = p.columns->GetAt(c);
                EXPECT_LT(col.Type(), FIELD_KIND_AUTO) << where << ": not a column users fill in";
                EXPECT_EQ(col.Type(), item.Type()) << where;
                EXPECT_EQ(col.Size(), item.Size()) << where;
                EXPECT_EQ(col.Line(), item.Line()) << where;
                EXPECT_EQ(col.Rank(p.rankVariant), item.Rank()) << where;
                // The help's input example fits the length the help states
                // beside it and is a value the item accepts.
                const CString example = item.Info();
                if (!example.IsEmpty()) {
                    EXPECT_LE(example.GetLength(), item.Size()) << where << ": example " << example;
                    CString typed = example;
                    EXPECT_EQ(item.ConvValue(typed, 1, 1, 0), 1) << where << ": example " << example;
                }
            }
        }
        // Every photo classification carries its three rank texts.
        EXPECT_EQ(aryPhotoSelect.GetSize(), aryKosyuRank.GetSize()) << file;
        EXPECT_EQ(aryPhotoSelect.GetSize(), arySaibetuRank.GetSize()) << file;
    }
    CSiteFieldsNameDef::ExitKijyunArray();
}

TEST(InstalledData, CodeMasterHoldsItsTables)
{
    const std::string db = BinDir() + "/HolloMst.db";
    sqlite3* h = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr)) << db;
    auto count = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(h, sql, -1, &st, nullptr)) << sql << ": " << sqlite3_errmsg(h);
        int n = -1;
        if (st && sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    const char* tables[] = {"DaiBunrui", "ChuBunrui", "SyoBunrui", "SaiBunrui", "DaiBunrui50", "ChuBunrui50",
                            "SyoBunrui50", "SaiBunrui50", "Kousyu", "KohoKeishiki", "Sekou", "Sekou50",
                            "Harbo", "KojiSyurui", "KojiBunya"};
    for (const char* t : tables) EXPECT_GE(count((std::string("SELECT COUNT(*) FROM ") + t).c_str()), 0) << t;
    // Prefectures are the rows with city code 000, in JIS order.
    EXPECT_EQ(47, count("SELECT COUNT(*) FROM Sekou WHERE CityCode = '000'"));
    // The master's texts are UTF-8, as the engine keeps them.
    EXPECT_EQ(1, count(u8"SELECT COUNT(*) FROM Sekou WHERE KenCode = '13' AND CityCode = '000' AND Name = '東京都'"));
    EXPECT_EQ(1, count(u8"SELECT COUNT(*) FROM Sekou WHERE KenCode = '13' AND CityCode = '101' AND Name = '千代田区'"));
    EXPECT_EQ(1, count(u8"SELECT COUNT(*) FROM Sekou WHERE KenCode = '47' AND CityCode = '382' AND Name = '与那国町'"));
    EXPECT_EQ(0, count("SELECT COUNT(*) FROM (SELECT KenCode, CityCode FROM Sekou GROUP BY KenCode, CityCode "
                       "HAVING COUNT(*) > 1)"));
    EXPECT_EQ(0, count("SELECT COUNT(*) FROM Sekou WHERE length(KenCode) <> 2 OR length(CityCode) <> 3"));
    EXPECT_GT(count("SELECT COUNT(*) FROM Sekou WHERE CityCode <> '000'"), 1800);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sekou"), count("SELECT COUNT(*) FROM Sekou50"));
    sqlite3_close(h);
}
