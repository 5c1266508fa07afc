// Loading a definition file into the tables and lists, and the standards
// list.
#include "SiteFields.h"
#include "testenv.h"

#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <string.h>

namespace {

// The load writes to program-wide tables, so what one test loads is still there for the next. A
// new load replaces it, except in the map service lists.
void LoadFixture(const char* name)
{
    CSiteFieldsNameDef::InitFieldName(TestData(name).c_str());
}

// Reads through GetSize and GetAt, which follow the category chosen with ChgCatName, so the result
// is the table as currently filtered, not necessarily all of its items.
std::vector<std::string> Names(const CSiteFieldsNameDef& t)
{
    std::vector<std::string> out;
    for (int i = 0; i < t.GetSize(); ++i) out.push_back(static_cast<LPCTSTR>(t.GetAt(i).Name()));
    return out;
}

// Copies the whole list so that one comparison checks its length, order and texts together.
std::vector<std::string> List(const CStringArray& a)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) out.push_back(static_cast<LPCTSTR>(a[i]));
    return out;
}

// Literals of this type stand in their own parentheses inside the EXPECT macros. The preprocessor
// would otherwise split the braces at their commas into extra macro arguments.
typedef std::vector<std::string> V;

}  // namespace

TEST(DefinitionFile, FillsEveryTableAndList)
{
    AfxTestHook hook;
    // A load appends to the two map service lists. They are emptied first so that the checks for a
    // single entry hold whatever test ran before.
    aryGSIsrvName.RemoveAll();
    aryGSIsrvURL.RemoveAll();
    LoadFixture("def.xml");
    EXPECT_TRUE(hook.Shown().empty());
    EXPECT_STREQ(TestData("def.xml").c_str(), curXmlFile);

    // Items in file order; categories only directly below the section.
    EXPECT_EQ((V{"発注年度", "工事名称", "工事番号", "住所1"}), Names(fldConstruction));
    ASSERT_EQ(2, fldConstruction.GetCatSize());
    EXPECT_STREQ("基本情報", fldConstruction.GetCatName(0));
    EXPECT_STREQ("場所情報", fldConstruction.GetCatName(1));
    // Choosing a category narrows the table in place: two of the four items belong to this one.
    fldConstruction.ChgCatName("基本情報");
    EXPECT_EQ((V{"工事名称", "工事番号"}), Names(fldConstruction));
    // An unknown category changes nothing. The size stays 2 from the filter before, neither 0 nor
    // 4.
    fldConstruction.ChgCatName("無い区分");
    EXPECT_EQ(2, fldConstruction.GetSize());
    // Null lifts the filter. The checks below need the full table again, with 発注年度 as its first
    // item.
    fldConstruction.ChgCatName(nullptr);
    EXPECT_EQ(4, fldConstruction.GetSize());
    EXPECT_EQ((V{"工事名称"}), Names(fldConstruction2));

    const SITEFIELDSINFO& year = fldConstruction[0];
    EXPECT_STREQ("発注年度", year.View());  // an empty view name shows the name
    EXPECT_EQ(4, year.Type());
    EXPECT_EQ(4, year.Size());
    EXPECT_EQ(2, year.Rank());
    EXPECT_EQ(1, year.Line());  // six values: one line
    const SITEFIELDSINFO& title = fldConstruction[1];
    EXPECT_STREQ("件名", title.View());
    EXPECT_STREQ("○○橋\n下部工", title.Info());
    EXPECT_EQ(2, title.Line());

    // Lookup by view name, by name, and the alias of the construction number.
    EXPECT_EQ(1, fldConstruction.FindIndex("件名"));
    EXPECT_EQ(1, fldConstruction.FindIndex("工事名称"));
    EXPECT_EQ(2, fldConstruction.FindIndex("案件番号"));
    // A name that is not found gives -1, so a result must be checked before it is used as an
    // index.
    EXPECT_EQ(-1, fldConstruction.FindIndex("無い項目"));

    // Photo box items keep no input example; the photo table ends with the two file dates.
    ASSERT_EQ(1, fldCabinet.GetSize());
    EXPECT_TRUE(fldCabinet[0].Info().IsEmpty());
    EXPECT_EQ(0x1000, fldCabinet[0].Attr());
    // The two dates come from the loader and not from the file: a failed load lists them too, as
    // the failure test below shows.
    EXPECT_EQ((V{"撮影箇所", "ファイル更新日付", "Exif撮影日付"}), Names(fldPicture));
    EXPECT_STREQ("A\tB", fldPicture[0].Info());
    EXPECT_EQ(SFT_DATE, fldPicture[2].Type());
    EXPECT_EQ(-1, fldPicture[2].Rank());
    EXPECT_EQ((V{"施設名称", "施設識別コード"}), Names(fldInstitution));
    // A table may stay empty without any message, so a definition need not have items for every
    // table.
    EXPECT_EQ(0, fldBuilding.GetSize());

    EXPECT_EQ((V{"施工状況写真", "着手前及び完成写真"}), List(aryPhotoSelect));
    // Runs parallel to the list above: the short text at an index belongs to the long one at the
    // same index.
    EXPECT_EQ((V{"施工", "着完"}), List(aryPhotoSelSml));
    EXPECT_EQ((V{"必須", "任意"}), List(aryKosyuRank));
    EXPECT_EQ((V{"条件", "任意"}), List(arySyubetuRank));
    EXPECT_EQ((V{"不要", "その他"}), List(arySaibetuRank));
    // Names and addresses are two lists joined by index only, so they must grow and be cleared
    // together.
    EXPECT_EQ((V{"地図"}), List(aryGSIsrvName));
    EXPECT_EQ((V{"https://maps.example.invalid/"}), List(aryGSIsrvURL));
    EXPECT_STREQ("X県土木", localTekiyo);
    EXPECT_STREQ("X県電子納品要領", localBasis);
    EXPECT_EQ((V{"INDEX_C.XML", "INDE_C05.DTD"}), List(aryIndexXmlInfo));
    EXPECT_EQ((V{"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"}), List(aryXmlHeader));
    EXPECT_EQ((V{"適用要領基準"}), List(aryXmlFoundNam));
    EXPECT_EQ((V{"土木201003-01"}), List(aryXmlFoundDat));
    EXPECT_EQ((V{"ソフトメーカ名"}), List(aryXmlSoftNam));
    EXPECT_EQ((V{"既定のメーカ"}), List(aryXmlSoftDat));
    EXPECT_EQ((V{"TAG1"}), List(aryMakerTagDat));
    EXPECT_EQ((V{"基準A", "基準B"}), List(tekiyoKijyun));

    // Folder names keep at most nine bytes, never half a character; missing values are empty.
    ASSERT_EQ(2, aryLibstruct.GetSize());
    EXPECT_STREQ("PHOTO", aryLibstruct[0].szFolder);
    // PHOTO.XML is exactly nine bytes and so is kept whole.
    EXPECT_STREQ("PHOTO.XML", aryLibstruct[0].szXmlFile);
    EXPECT_STREQ("PHOTO05LO", aryLibstruct[0].szDtdName);
    // Each of these characters takes two bytes, so four make eight. A fifth would need bytes nine
    // and ten, one past the limit, and is dropped whole.
    EXPECT_STREQ("写真写真", aryLibstruct[1].szFolder);
    EXPECT_STREQ("写真写真", aryLibstruct[1].szOrgFolder);
    EXPECT_STREQ("", aryLibstruct[1].szXmlFile);
}

TEST(DefinitionFile, SecondLoadReplacesAllButTheMapServices)
{
    aryGSIsrvName.RemoveAll();
    aryGSIsrvURL.RemoveAll();
    LoadFixture("def.xml");
    // Loading the same file twice tells replacing from appending: the construction table must hold
    // 4 items, not 8.
    LoadFixture("def.xml");
    EXPECT_EQ(4, fldConstruction.GetSize());
    EXPECT_EQ(2, fldConstruction.GetCatSize());
    EXPECT_EQ(3, fldPicture.GetSize());
    EXPECT_EQ(2, aryPhotoSelect.GetSize());
    EXPECT_EQ(2, aryLibstruct.GetSize());
    // The map services are the exception: one entry from each load gives two.
    EXPECT_EQ((V{"地図", "地図"}), List(aryGSIsrvName));
    EXPECT_EQ(2, aryGSIsrvURL.GetSize());
}

TEST(DefinitionFile, FailedLoadLeavesEmptyTablesAndThePreviousState)
{
    aryGSIsrvName.RemoveAll();
    aryGSIsrvURL.RemoveAll();
    // A good load comes first, so that there is something to clear and something to keep when the
    // next one fails.
    LoadFixture("def.xml");
    const std::string loaded = TestData("def.xml");
    const char* failures[] = {"broken.xml", "missing.xml"};
    for (const char* f : failures) {
        // A new hook for each file keeps the count of messages to that file's own.
        AfxTestHook hook;
        LoadFixture(f);
        ASSERT_EQ(1u, hook.Shown().size()) << f;
        EXPECT_EQ("基準マスタファイルの読込みに失敗しました。ファイルが破損または削除されている可能性があります。\n"
                  "Norvixの再インストールを行ってください。",
                  hook.Shown()[0].text);
        // Nothing of the broken file stays: only the two file dates are listed.
        EXPECT_EQ((V{"ファイル更新日付", "Exif撮影日付"}), Names(fldPicture)) << f;
        EXPECT_EQ(0, fldConstruction.GetSize());
        EXPECT_EQ(0, fldConstruction.GetCatSize());
        EXPECT_EQ(0, aryPhotoSelect.GetSize());
        EXPECT_EQ((V{"地図"}), List(aryGSIsrvName)) << f;
        EXPECT_STREQ("X県土木", localTekiyo);
        // The path still names the last good file although the tables are empty, so it does not
        // tell whether a definition is loaded.
        EXPECT_STREQ(loaded.c_str(), curXmlFile);
    }
}

TEST(StandardsList, CategoriesFamiliesAndCountedExports)
{
    AfxTestHook hook;
    CSiteFieldsNameDef::InitKijyunArray(TestData("kijyun.xml").c_str());
    EXPECT_TRUE(hook.Shown().empty());
    // A reference to the program's own list, so the size checks further down see each later load
    // and release.
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    ASSERT_EQ(2, list.GetSize());
    ASSERT_NE(nullptr, list[0].pCategory);
    EXPECT_EQ((V{"国土交通省", "土木･工事"}), List(*list[0].pCategory));
    EXPECT_STREQ("土木工事(平成22年)", list[0].strName);
    EXPECT_STREQ("def.xml", list[0].strFile);
    EXPECT_STREQ("LANDOR", list[0].strCriterion);
    EXPECT_STREQ("土木H22", list[0].strKey);
    EXPECT_STREQ("国土交通省", list[0].strMaster);
    EXPECT_EQ(8, list[0].nFamily);
    // Directly below the root: no categories; an unknown family is 0; a
    // missing master name is empty.
    ASSERT_NE(nullptr, list[1].pCategory);
    // In the program's list an entry without categories has an empty array, whereas the copy below
    // has a null pointer for it.
    EXPECT_EQ(0, list[1].pCategory->GetSize());
    EXPECT_EQ(0, list[1].nFamily);
    EXPECT_TRUE(list[1].strMaster.IsEmpty());

    // The copy for callers owns its own category arrays; empty ones are null.
    CKijyunArray copy;
    // The result is the number of entries copied. A null target is accepted and gives 0.
    EXPECT_EQ(2, GetKijyunArray(&copy));
    ASSERT_EQ(2, copy.GetSize());
    ASSERT_NE(nullptr, copy[0].pCategory);
    EXPECT_NE(list[0].pCategory, copy[0].pCategory);
    EXPECT_EQ((V{"国土交通省", "土木･工事"}), List(*copy[0].pCategory));
    EXPECT_EQ(nullptr, copy[1].pCategory);
    EXPECT_EQ(0, GetKijyunArray(nullptr));
    // The caller must delete the category arrays of its copy. Only the first entry has one here.
    delete copy[0].pCategory;

    // The counted exports: the first user loads, the last one frees.
    CSiteFieldsNameDef::ExitKijyunArray();
    EXPECT_EQ(1, InitKijyunArray(TestData("kijyun.xml").c_str()));
    // The result is the number of users. The second user only raises it and its path is not
    // opened, so the made-up name causes no message.
    EXPECT_EQ(2, InitKijyunArray("not read again.xml"));
    EXPECT_EQ(2, list.GetSize());
    EXPECT_EQ(1, ExitKijyunArray());
    EXPECT_EQ(2, list.GetSize());
    EXPECT_EQ(0, ExitKijyunArray());
    EXPECT_EQ(0, list.GetSize());
    // One release too many stays at 0 instead of going negative, which would upset the next user's
    // count.
    EXPECT_EQ(0, ExitKijyunArray());
    // A list the program loaded through the class stays when the counted
    // users leave.
    CSiteFieldsNameDef::InitKijyunArray(TestData("kijyun.xml").c_str());
    // The list is already filled, so this user does not load it, and the release that brings the
    // count back to 0 does not free it.
    EXPECT_EQ(1, InitKijyunArray("not read.xml"));
    EXPECT_EQ(0, ExitKijyunArray());
    EXPECT_EQ(2, list.GetSize());
    EXPECT_TRUE(hook.Shown().empty());
}

TEST(StandardsList, BrokenFileLeavesNoHalfList)
{
    AfxTestHook hook;
    CSiteFieldsNameDef::InitKijyunArray(TestData("broken.xml").c_str());
    EXPECT_EQ(0, CSiteFieldsNameDef::GetKijyunArray().GetSize());
    ASSERT_EQ(1u, hook.Shown().size());
    // Position 0 means that the message begins with this sentence; what follows it is left open.
    EXPECT_EQ(0u, hook.Shown()[0].text.find("基準定義ファイルの読込みに失敗しました。"));
}
