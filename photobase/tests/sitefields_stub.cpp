// A construction information library with a small fixed standard, put in
// the program folder of the record tests: three photo categories with the
// ranks of their work-kind items, the photo fields that the input check
// examines, and the box field whose value is always passed on.
#include <afx.h>
#include <afxcoll.h>

#include <ctype.h>
#include <string.h>

extern "C" {

__attribute__((visibility("default"))) int GetXmlDef(int kind, CStringArray* first, CStringArray* second)
{
    if (first) first->RemoveAll();
    if (second) second->RemoveAll();
    if (kind == 11 && first) {
        first->Add("着手前及び完成写真");
        first->Add("施工状況写真");
        first->Add("その他");
    }
    return 0;
}

// 工種, 種別 and 細別 per category: required, not wanted, conditional...
__attribute__((visibility("default"))) int GetPhotoRank(CDWordArray* kou, CDWordArray* syu, CDWordArray* sai)
{
    const DWORD k[] = {1, 1, 2}, s[] = {3, 1, 2}, d[] = {3, 2, 4};
    kou->RemoveAll(), syu->RemoveAll(), sai->RemoveAll();
    for (int i = 0; i < 3; ++i) kou->Add(k[i]), syu->Add(s[i]), sai->Add(d[i]);
    return 0;
}

// The photo box field "撮影箇所" is passed on to photos even when empty.
__attribute__((visibility("default"))) int GetSiteFieldsAttr(int table, const char* name)
{
    return table == 2 && name && strcmp(name, "撮影箇所") == 0 ? 0x100 : 0;
}

__attribute__((visibility("default"))) int GetSiteFieldsNameDef(int, int kind, CStringArray* views, CStringArray* names)
{
    if (views) views->RemoveAll();
    if (names) names->RemoveAll();
    if (kind != 2) return 0;
    const char* const fields[] = {"写真区分", "写真タイトル", "工種", "撮影年月日"};
    for (const char* f : fields) {
        if (views) views->Add(f);
        if (names) names->Add(f);
    }
    return 0;
}

// The title is required, the others optional.
__attribute__((visibility("default"))) int GetSiteFieldsRank(int table, const char* name)
{
    return table == 3 && name && strcmp(name, "写真タイトル") == 0 ? 2 : 0;
}

// A shooting date is eight digits; a category must be one of the three.
__attribute__((visibility("default"))) int GetSiteFieldsConvValue(int table, const char* name, CString* value, int, int list)
{
    if (table != 3 || !name || !value) return 0;
    if (strcmp(name, "撮影年月日") == 0) {
        if (value->GetLength() != 8) return 0;
        for (int i = 0; i < 8; ++i)
            if (!isdigit((unsigned char)(*value)[i])) return 0;
        return 1;
    }
    if (strcmp(name, "写真区分") == 0 && list)
        return *value == "着手前及び完成写真" || *value == "施工状況写真" || *value == "その他";
    return 1;
}
}
