// The plain functions, reached by name as the photo database library and
// the delivery library reach them.
#include "SiteFields.h"
#include "testenv.h"

#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <windows.h>

#include "win/codepage.h"
#include "win/pathmap.h"

namespace sfload {
extern unsigned fieldNameLoads;  // parses of a definition file so far
}

namespace {

class ByName : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibrary("sitefields.dll");
        ASSERT_NE(nullptr, module) << "libSiteFields.so not found in the program folder";
        aryGSIsrvName.RemoveAll();
        aryGSIsrvURL.RemoveAll();
        CSiteFieldsNameDef::InitFieldName(TestData("def.xml").c_str());
    }
    void TearDown() override
    {
        if (module) FreeLibrary(module);
    }
    template <typename T>
    T Get(const char* name)
    {
        FARPROC p = GetProcAddress(module, name);
        EXPECT_NE(nullptr, p) << name;
        return reinterpret_cast<T>(p);
    }
    HMODULE module = nullptr;
};

}  // namespace

TEST_F(ByName, EveryExportIsFoundUnderItsPlainName)
{
    const char* names[] = {"GetSiteFieldsName", "GetSiteFieldsRank",    "GetSiteFieldsType", "GetSiteFieldsAttr",
                           "GetSiteFieldsConvValue", "GetSiteFieldsNameDef", "GetXmlDef",     "GetIndexXmlDef",
                           "GetPhotoRank",      "GetLocalTekiyo",       "GetLocalBasis",     "InitKijyunArray",
                           "ExitKijyunArray",   "GetKijyunArray"};
    for (const char* n : names) EXPECT_NE(nullptr, GetProcAddress(module, n)) << n;
    // The bound function is the library's own.
    EXPECT_EQ(reinterpret_cast<FARPROC>(&GetSiteFieldsRank), GetProcAddress(module, "GetSiteFieldsRank"));
}

TEST_F(ByName, ItemFunctionsFindByViewNameNameAndAlias)
{
    auto name = Get<PFN_GetSiteFieldsName>("GetSiteFieldsName");
    auto rank = Get<PFN_GetSiteFieldsRank>("GetSiteFieldsRank");
    auto type = Get<PFN_GetSiteFieldsType>("GetSiteFieldsType");
    auto attr = Get<PFN_GetSiteFieldsAttr>("GetSiteFieldsAttr");
    auto conv = Get<PFN_GetSiteFieldsConvValue>("GetSiteFieldsConvValue");

    char buf[64] = "件名";
    EXPECT_EQ(1, name(0, buf, sizeof buf));
    EXPECT_STREQ("工事名称", buf);
    strcpy(buf, "案件番号");
    EXPECT_EQ(1, name(0, buf, sizeof buf));
    EXPECT_STREQ("工事番号", buf);
    strcpy(buf, "箱名");
    EXPECT_EQ(1, name(2, buf, sizeof buf));
    EXPECT_STREQ("写真箱名称", buf);
    strcpy(buf, "無い項目");
    EXPECT_EQ(0, name(3, buf, sizeof buf));
    EXPECT_STREQ("無い項目", buf);
    // A buffer too small for the name is left as it was.
    char small[6] = "件名";
    EXPECT_EQ(0, name(0, small, sizeof small));
    EXPECT_STREQ("件名", small);

    EXPECT_EQ(2, rank(0, "発注年度"));
    EXPECT_EQ(1, rank(3, "撮影箇所"));
    EXPECT_EQ(4, type(0, "発注年度"));
    EXPECT_EQ(0x1000, attr(2, "写真箱名称"));
    EXPECT_EQ(0, attr(0, "発注年度"));

    // Quiet: no message for a value that is too long or has forbidden characters.
    AfxTestHook hook;
    CString box("a/b");
    EXPECT_EQ(0, conv(2, "写真箱名称", &box, 1, 0));
    CString year("H17");
    EXPECT_EQ(1, conv(0, "発注年度", &year, 1, 0));
    EXPECT_STREQ("2005", year);
    CString sel("施工状況写真");
    EXPECT_EQ(0, conv(3, "写真区分", &sel, 1, 1));  // not a photo item of this file
    EXPECT_TRUE(hook.Shown().empty());

    // Table numbers outside 0..8, missing names and null values answer 0.
    for (int bad : {-1, 9, 100}) {
        strcpy(buf, "件名");
        EXPECT_EQ(0, name(bad, buf, sizeof buf)) << bad;
        EXPECT_EQ(0, rank(bad, "発注年度")) << bad;
        EXPECT_EQ(0, type(bad, "発注年度")) << bad;
        EXPECT_EQ(0, attr(bad, "発注年度")) << bad;
        EXPECT_EQ(0, conv(bad, "発注年度", &year, 1, 0)) << bad;
    }
    EXPECT_EQ(0, rank(0, nullptr));
    EXPECT_EQ(0, conv(0, "発注年度", nullptr, 1, 0));
    EXPECT_EQ(0, name(0, nullptr, 10));
}

TEST_F(ByName, ListsForTheDeliveryAndThePhotoRanks)
{
    auto xmlDef = Get<PFN_GetXmlDef>("GetXmlDef");
    auto indexDef = Get<PFN_GetIndexXmlDef>("GetIndexXmlDef");
    auto photoRank = Get<PFN_GetPhotoRank>("GetPhotoRank");
    auto tekiyo = Get<PFN_GetLocalTekiyo>("GetLocalTekiyo");
    auto basis = Get<PFN_GetLocalBasis>("GetLocalBasis");

    CStringArray first, second;
    first.Add("old");
    EXPECT_EQ(0, xmlDef(11, &first, &second));
    ASSERT_EQ(2, first.GetSize());
    EXPECT_STREQ("施工状況写真", first[0]);
    EXPECT_STREQ("着完", second[1]);
    EXPECT_EQ(0, xmlDef(9, &first, nullptr));
    ASSERT_EQ(1, first.GetSize());
    EXPECT_STREQ("適用要領基準", first[0]);
    EXPECT_EQ(0, xmlDef(7, &first, &second));
    EXPECT_EQ(0, first.GetSize());
    EXPECT_EQ(0, second.GetSize());

    CStringArray index;
    CLibFolderArray folders;
    EXPECT_EQ(0, indexDef(&index, &folders));
    EXPECT_EQ(2, index.GetSize());
    ASSERT_EQ(2, folders.GetSize());
    EXPECT_STREQ("PHOTO05LO", folders[0].szDtdName);
    EXPECT_EQ(0, indexDef(nullptr, nullptr));

    // 必須 1, 任意 2, 不要 3, 条件 4; other texts append nothing.
    CDWordArray k, s, d;
    EXPECT_EQ(0, photoRank(&k, &s, &d));
    ASSERT_EQ(2, k.GetSize());
    EXPECT_EQ(1u, k[0]);
    EXPECT_EQ(2u, k[1]);
    ASSERT_EQ(2, s.GetSize());
    EXPECT_EQ(4u, s[0]);
    ASSERT_EQ(1, d.GetSize());
    EXPECT_EQ(3u, d[0]);
    EXPECT_EQ(0, photoRank(nullptr, &s, nullptr));

    char text[64];
    EXPECT_EQ(1, basis(text, sizeof text));
    EXPECT_STREQ("X県電子納品要領", text);
    // Cut to the buffer, never inside a character.
    char four[4];
    EXPECT_EQ(1, tekiyo(four, sizeof four));
    EXPECT_STREQ("X県", four);
    char three[3];
    EXPECT_EQ(1, tekiyo(three, sizeof three));
    EXPECT_STREQ("X", three);
    EXPECT_EQ(0, tekiyo(nullptr, 10));
    EXPECT_EQ(0, basis(text, 0));
}

TEST_F(ByName, NameListsOfAStandardLoadItsDefinitionFile)
{
    auto nameDef = Get<PFN_GetSiteFieldsNameDef>("GetSiteFieldsNameDef");
    CSiteFieldsNameDef::InitKijyunArray(TestData("kijyun.xml").c_str());
    // The standards list names its definition file relative to the definition
    // folder; point the entry at the fixture.
    aryKijyunInfo[0].strFile = TestData("def.xml").c_str();

    CStringArray views, names;
    views.Add("old");
    EXPECT_EQ(0, nameDef(0, 0, &views, &names));
    ASSERT_EQ(4, views.GetSize());
    EXPECT_STREQ("件名", views[1]);
    EXPECT_STREQ("工事名称", names[1]);
    // Kind 8 is the photo box; a standard number outside the list takes the first.
    EXPECT_EQ(0, nameDef(57, 8, &views, &names));
    ASSERT_EQ(1, names.GetSize());
    EXPECT_STREQ("写真箱名称", names[0]);
    EXPECT_EQ(0, nameDef(-1, 2, &views, nullptr));
    EXPECT_EQ(3, views.GetSize());
    // A kind outside 0..8 touches nothing.
    EXPECT_EQ(0, nameDef(0, 9, &views, &names));
    EXPECT_EQ(3, views.GetSize());
    EXPECT_EQ(1, names.GetSize());
    CSiteFieldsNameDef::ExitKijyunArray();
}

// Asked for every photo a program opens, the lists come from the tables
// already loaded; a definition file changed since is read again.
TEST_F(ByName, NameListsFollowTheDefinitionFileWhenItChanges)
{
    auto nameDef = Get<PFN_GetSiteFieldsNameDef>("GetSiteFieldsNameDef");
    CSiteFieldsNameDef::InitKijyunArray(TestData("kijyun.xml").c_str());
    std::string copy = ::testing::TempDir() + "names_def_" + std::to_string(getpid()) + ".xml";
    std::string original;
    {
        std::ifstream in(win::ToUtf8(TestData("def.xml")), std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto write = [&](const std::string& text) {
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out << text;
    };
    write(original);
    // The standards list names its files as Windows paths.
    aryKijyunInfo[0].strFile = win::ToWindowsPath(copy).c_str();

    CStringArray views, names;
    EXPECT_EQ(0, nameDef(0, 0, &views, &names));
    ASSERT_EQ(4, views.GetSize());
    EXPECT_STREQ("件名", views[1]);
    // Asked again with the file unchanged, the loaded tables serve.
    unsigned loads = sfload::fieldNameLoads;
    EXPECT_EQ(0, nameDef(0, 0, &views, &names));
    EXPECT_EQ(loads, sfload::fieldNameLoads);
    ASSERT_EQ(4, views.GetSize());
    EXPECT_STREQ("件名", views[1]);

    // The file rewritten under the same name (a new size, so the change shows
    // even within one clock tick): its new text is what the lists show.
    std::string changed = original;
    size_t at = changed.find(u8"件名");
    ASSERT_NE(std::string::npos, at);
    changed.replace(at, strlen(u8"件名"), u8"工事件名");
    write(changed);
    EXPECT_EQ(0, nameDef(0, 0, &views, &names));
    ASSERT_EQ(4, views.GetSize());
    EXPECT_STREQ("工事件名", views[1]);
    CSiteFieldsNameDef::ExitKijyunArray();
    std::remove(copy.c_str());
}
