/*
 * Supplies the Japanese element names and section titles of the photo XML in two layouts: flat
 * lists read by index, and grouped lists in which the names of consecutive groups lie end to end
 * in one array. The group sizes are the only record of where a group starts, so sizes and names
 * have to change together. Those lists are fixed at compile time, while the header, name and data
 * lists of the basic and software tables are filled at run time from sitefields.dll by the load
 * functions. A small reader at the end fetches single fields from a database record.
 */
#include "ItemTables.h"

#include <windows.h>

#include "DBRecord.h"
#include "PeResource.h"
#include "PeStrings.h"
#include "SiteFieldsBind.h"

CBasicInfoItems g_basicInfoItems;
CSoftwareInfoItems g_softwareInfoItems;
CPhotoInfoItems g_photoInfoItems;
CConstructionInfoItems g_constructionInfoItems;

// Looks the string up again on each call and keeps a copy in the table, so m_strTitle holds the
// title last asked for.
CString CXmlItemTableBase::LoadTitle(UINT id)
{
    m_strTitle = pe::Str(id);
    return m_strTitle;
}

CString CBasicInfoItems::GetTitle() { return LoadTitle(IDS_BASICINFO); }
CString CSoftwareInfoItems::GetTitle() { return LoadTitle(IDS_SOFTINFO); }
CString CPhotoInfoItems::GetTitle() { return LoadTitle(IDS_PHOTOINFO); }
CString CConstructionInfoItems::GetTitle() { return LoadTitle(IDS_CONINFO); }

namespace {
const char* const kOldBasic[] = {"DTDバージョン", "写真フォルダ名", "参考図フォルダ名",  "媒体情報予備",     "ソフトウェア名",
                                 "バージョン情報", "メーカ名",       "メーカ連絡先", "ソフトメーカ用TAG"};
const char* const kOldPhoto[] = {
    "シリアル番号",   "写真ファイル名", "メディア番号",   "写真整理フラグ", "写真ファイル情報予備", "写真-大分類",
    "写真区分",       "工種",           "種別",           "細別",           "写真タイトル",         "工種区分予備1",
    "工種区分予備2",  "工種区分予備3",  "参考図1",        "参考図2",        "参考図3",              "撮影箇所",
    "付加情報予備",   "撮影年月日",     "フィルム番号",   "コマ番号",       "撮影情報予備",         "施工管理値",
    "施工管理値予備", "状況説明予備",   "請負者説明文",   "発注者説明文",   "写真情報予備1",        "写真情報予備2",
    "写真情報予備3",  "写真MIME",       "参考図1-MIME",   "参考図2-MIME",   "参考図3-MIME"};
// The current format's photo groups one after the other (6, 7, 5, 3, 2, 1, 2).
const int kPhotoGroups[] = {6, 7, 5, 3, 2, 1, 2};
const char* const kPhotoGroupItems[] = {
    "シリアル番号", "写真ファイル名", "写真ファイル日本語名", "メディア番号", "写真MIME", "写真ファイル情報予備",
    "写真-大分類", "写真区分", "工種", "種別", "細別", "写真タイトル", "工種区分予備",
    "参考図ファイル名", "参考図ファイル日本語名", "参考図タイトル", "参考図MIME", "付加情報予備",
    "撮影箇所", "撮影年月日", "撮影情報予備",
    "施工管理値", "施工管理値予備",
    "状況説明予備",
    "請負者説明文", "写真情報予備"};
const char* const kOldConstruction[] = {"発注年度",      "工事番号",      "河川路線名等",  "工事名称", "工事箇所",
                                        "工期開始日",    "工期終了日",    "発注者-大分類", "発注者-中分類",
                                        "発注者-小分類", "発注者コード",  "請負者名",      "請負者コード",
                                        "発注者備考",    "請負者備考"};
const int kConstructionGroups[] = {7, 4, 2, 1};
const char* const kConstructionGroupItems[] = {
    "発注年度", "工事番号", "河川-路線名等", "工事名称", "工事箇所", "工期開始日", "工期終了日",
    "発注者-大分類", "発注者-中分類", "発注者-小分類", "発注者コード",
    "請負者名", "請負者コード",
    "請負者備考"};

static_assert(sizeof kOldBasic / sizeof *kOldBasic == 9 && sizeof kOldPhoto / sizeof *kOldPhoto == 35 &&
                  sizeof kOldConstruction / sizeof *kOldConstruction == 15,
              "the 1999 format's element lists");
// Only the totals are checked (6+7+5+3+2+1+2 = 26 and 7+4+2+1 = 14). A name moved across a group
// border still compiles but shifts the groups, so keep the order by hand.
static_assert(sizeof kPhotoGroupItems / sizeof *kPhotoGroupItems == 26 &&
                  sizeof kConstructionGroupItems / sizeof *kConstructionGroupItems == 14,
              "every group's names, group after group");

// N comes from the array itself, so the bound follows the list when it grows. An index outside it
// gives an empty string, not NULL: index 9 of the nine basic names yields "".
template <size_t N>
const char* Nth(const char* const (&names)[N], int i)
{
    return i >= 0 && i < (int)N ? names[i] : "";
}

// The names of group `group` in a list laid out group after group.
template <size_t G>
const char* const* GroupStart(const int (&sizes)[G], const char* const* names, int group)
{
    if (group < 0 || group >= (int)G) return NULL;
    int at = 0;
    // Sums the sizes of the groups before this one. Photo group 3 starts at 6+7+5 = 18, which is
    // "撮影箇所".
    for (int g = 0; g < group; ++g) at += sizes[g];
    // The result has no terminator and runs on into the next group, so callers must take the
    // length from GetGroupSize for the same group.
    return names + at;
}
}  // namespace

const char* CBasicInfoItems::GetOldItemName(int i) const { return Nth(kOldBasic, i); }

int CPhotoInfoItems::GetGroupSize(int group) const
{
    // Size 0 for an unknown group matches the NULL that GetGroupItems returns for it, so a loop
    // over the size never touches the pointer.
    return group >= 0 && group < GetGroupCount() ? kPhotoGroups[group] : 0;
}

const char* CPhotoInfoItems::GetItemName(int i) const { return Nth(kOldPhoto, i); }

const char* const* CPhotoInfoItems::GetGroupItems(int group) const
{
    return GroupStart(kPhotoGroups, kPhotoGroupItems, group);
}

int CConstructionInfoItems::GetGroupSize(int group) const
{
    return group >= 0 && group < GetGroupCount() ? kConstructionGroups[group] : 0;
}

const char* CConstructionInfoItems::GetItemName(int i) const { return Nth(kOldConstruction, i); }

const char* const* CConstructionInfoItems::GetGroupItems(int group) const
{
    return GroupStart(kConstructionGroups, kConstructionGroupItems, group);
}

namespace {
// Calls GetXmlDef of the construction information library; the lists stay
// empty when the library or its export is missing.
void XmlDef(int section, CStringArray* first, CStringArray* second)
{
    // Clearing comes before the library is loaded, so a failed load leaves empty lists and not the
    // entries of an earlier call.
    if (first) first->RemoveAll();
    if (second) second->RemoveAll();
    HMODULE lib = LoadLibrary("sitefields.dll");
    if (!lib) return;
    if (auto get = (PFN_GetXmlDef)GetProcAddress(lib, "GetXmlDef")) get(section, first, second);
    // Released only after the call, since the function pointer is valid only while the library
    // stays loaded.
    FreeLibrary(lib);
}
}  // namespace

void LoadBasicInfoItems(CBasicInfoItems& table)
{
    CStringArray scratch;
    // Only the first list of section 8 is kept, as the header; the second goes to scratch so that
    // m_data comes from section 9 alone.
    XmlDef(8, &table.m_header, &scratch);
    XmlDef(9, &table.m_names, &table.m_data);
}

void LoadSoftwareInfoItems(CSoftwareInfoItems& table) { XmlDef(10, &table.m_names, &table.m_data); }

int CMediaReader::Read(const char* field, CString& text)
{
    // Emptied first so that without a record the caller gets empty text along with the 0, not the
    // previous field's value.
    text.Empty();
    return m_pRecord ? m_pRecord->GetField(field, text) : 0;
}
