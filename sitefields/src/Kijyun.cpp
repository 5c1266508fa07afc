// The standards list: every applicable standard the system knows, read from
// the standards file of the definition folder.
#include "SiteFields.h"
#include "SiteFieldsLoad.h"

namespace sitefields {
CKijyunArray aryKijyunInfo;

const char* const g_familyCodes[13] = {"LANDORKOTU", "HARBOKYOKU", "NORINSUISAN", "AQUORSIGEN", "DOROKODAN",
                                       "TOKYOGESUI", "VOLTRASETUBI", "REPRA", "TERRAK", "VOLTRA16",
                                       "MEKAN16", "NORINVOLTRA", "LOCAL"};
}  // namespace sitefields

namespace {
CString Value(const CStringArray& values, int i) { return i < values.GetSize() ? values[i] : CString(); }

int FamilyIndex(const CString& code)
{
    for (int i = 0; i < 13; ++i)
        if (code == g_familyCodes[i]) return i;
    return 0;
}
}  // namespace

CKijyunArray& CSiteFieldsNameDef::GetKijyunArray() { return aryKijyunInfo; }

void CSiteFieldsNameDef::ExitKijyunArray()
{
    for (INT_PTR i = 0; i < aryKijyunInfo.GetSize(); ++i) delete aryKijyunInfo[i].pCategory;
    aryKijyunInfo.RemoveAll();
}

void CSiteFieldsNameDef::GetKijyunElementProc(CStringArray& pathNames, const CString&, CStringArray& values)
{
    KIJYUNINFO info;
    if (pathNames.GetSize() > 0) {
        // The root is no category; "_" in a category name shows as "･".
        info.pCategory = new CStringArray;
        for (INT_PTR i = 1; i < pathNames.GetSize(); ++i) {
            CString name = pathNames[i];
            name.Replace("_", "\xA5");
            info.pCategory->Add(name);
        }
    }
    info.strName = Value(values, 0);
    info.strFile = Value(values, 1);
    info.strCriterion = Value(values, 2);
    info.strKey = Value(values, 3);
    info.nFamily = FamilyIndex(Value(values, 4));
    info.strMaster = Value(values, 5);
    aryKijyunInfo.Add(info);
}

void CSiteFieldsNameDef::InitKijyunArray(const char* file)
{
    ExitKijyunArray();
    CItemSaxReader reader(sfload::ResolveFile(file));
    reader.SetItemProc(GetKijyunElementProc);
    reader.Reset();
    if (!reader.Parse()) {
        // Half a standards list would number the standards wrongly.
        ExitKijyunArray();
        sfload::ShowError(
            "基準定義ファイルの読込みに失敗しました。ファイルが破損または削除されている可能性があります。\n"
            "Norvixの再インストールを行ってください。");
    }
}
