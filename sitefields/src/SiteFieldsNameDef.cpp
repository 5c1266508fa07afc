// Item tables and the lists that come with them, filled from one definition
// file of a delivery standard.
#include "SiteFields.h"
#include "SiteFieldsLoad.h"

#include <afxwin.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "PathFunc.h"
#include "StrExt.h"
#include "VerUtils.h"
#include <rc/resources.h>
#include <win/module.h>
#include <win/pathmap.h>

namespace sitefields {
// Constructed in this order; the standards list and fldDraft have their own.
CSiteFieldsNameDef fldPicture, fldCabinet, fldConstruction, fldConstruction2, fldInstitution, fldBuilding,
    fldWaterRoute, fldSokuten, fldKyorihyo;
CStringArray tekiyoKijyun;
// A load doesn't empty these two. They change only when a file has a "地方自治体" item, so a file
// without one leaves the values of an earlier load in place.
CString localTekiyo, localBasis;
CStringArray aryXmlHeader, aryXmlFoundNam, aryXmlFoundDat, aryXmlSoftNam, aryXmlSoftDat, aryPhotoSelect,
    aryPhotoSelSml, aryKosyuRank, arySyubetuRank, arySaibetuRank, aryGSIsrvName, aryGSIsrvURL, aryMakerTagDat;
CLibFolderArray aryLibstruct;
CStringArray aryIndexXmlInfo;
CString curXmlFile;
CSiteFieldsNameDef fldDraft;
long msxml3Error = 0;
}  // namespace sitefields

namespace {

const char kAnkenNo[] = "案件番号";
const char kKojiNo[] = "工事番号";

// The tables in the order a load empties them.
CSiteFieldsNameDef* const kTables[] = {&fldConstruction, &fldConstruction2, &fldCabinet, &fldPicture,
                                       &fldInstitution, &fldBuilding, &fldDraft, &fldWaterRoute,
                                       &fldSokuten, &fldKyorihyo};

// Lists a load replaces.
CStringArray* const kLists[] = {&aryXmlHeader, &aryXmlFoundNam, &aryXmlFoundDat, &aryXmlSoftNam, &aryXmlSoftDat,
                                &aryPhotoSelect, &aryPhotoSelSml, &aryMakerTagDat, &aryKosyuRank,
                                &arySyubetuRank, &arySaibetuRank, &aryIndexXmlInfo, &tekiyoKijyun};

// Routes a section of the definition file to the table that takes its items. Several sections may
// name the same table, as the two facility sections do with fldInstitution.
struct SectionTable {
    const char* section;
    CSiteFieldsNameDef* table;
};
const SectionTable kSections[] = {
    {"工事情報1", &fldConstruction}, {"工事情報2", &fldConstruction2}, {"写真箱情報", &fldCabinet},
    {"写真情報", &fldPicture},       {"営繕施設情報", &fldInstitution}, {"機械施設情報", &fldInstitution},
    {"営繕建築物情報", &fldBuilding}, {"参考図情報", &fldDraft},       {"水系-路線情報", &fldWaterRoute},
    {"測点情報", &fldSokuten},       {"距離標情報", &fldKyorihyo},
};

// Deletes the items of every table, so SITEFIELDSINFO pointers taken before a load are invalid
// after it. The map service lists and the two local texts are not touched here; InitFieldName
// restores those itself when a load fails.
void EmptyAll()
{
    for (CSiteFieldsNameDef* t : kTables) t->RemoveAllNames();
    for (CStringArray* a : kLists) a->RemoveAll();
    aryLibstruct.RemoveAll();
}

// The i-th value, or an empty text when the item has fewer.
CString Value(const CStringArray& values, int i) { return i < values.GetSize() ? values[i] : CString(); }

// Leading decimal digits as a number; 0 when there are none.
int Number(const CString& text) { return atoi(text); }

// Copies at most nine bytes, never half a character.
void CopyFolderName(char (&dst)[10], const CString& src)
{
    // The limit is 9 for the ten-byte field, which leaves dst[n] for the terminator. Five
    // double-byte characters (10 bytes) are cut to four, so n is 8.
    int n = sfload::CharBoundary(src, sizeof dst - 1);
    memcpy(dst, static_cast<LPCTSTR>(src), static_cast<size_t>(n));
    dst[n] = 0;
}

// The version text of the photo management program for the names that the
// delivery's software section reports; empty when the program has none.
CString ProgramVersionValue(const CString& name)
{
    // Any other name gets an empty result, which makes GetElementProc keep the value written in
    // the definition file.
    const char* key = name == "ソフトウェア名" ? "ProductName" : name == "バージョン情報" ? "FileVersion" : nullptr;
    if (!key) return CString();
    char value[128];
    return verutils::GetResourceVersionInfo("PhotoDesk.exe", value, key) ? CString(value) : CString();
}

// Builds an item from values by position: name, view, three numbers, info, line. The item is
// allocated here and belongs to the table it is then added to.
SITEFIELDSINFO* MakeItem(const CStringArray& values, bool withInfo)
{
    CString name = Value(values, 0);
    CString view = Value(values, 1);
    if (view.IsEmpty()) view = name;
    int line = values.GetSize() >= 7 ? Number(values[6]) : 1;
    return new SITEFIELDSINFO(name, view, Number(Value(values, 2)), Number(Value(values, 3)),
                              Number(Value(values, 4)), withInfo ? Value(values, 5) : CString(), nullptr, nullptr,
                              line, -1);
}

}  // namespace

// Walks from the start because a Shift-JIS trail byte can't be told from a single byte by looking
// at it alone.
int sfload::CharBoundary(const char* text, int limit)
{
    int pos = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (p[pos]) {
        // A lead byte directly before the terminator counts as one byte; counting two would step
        // past the end of the text.
        int len = (IsSjisLead(p[pos]) && p[pos + 1]) ? 2 : 1;
        if (pos + len > limit) break;
        pos += len;
    }
    return pos;
}

unsigned sfload::fieldNameLoads = 0;
bool sfload::fieldNameLoadOk = false;

// A null or empty name yields the definition folder itself. A leading slash of either kind, or a
// colon as second character, makes the name count as absolute.
CString sfload::ResolveFile(const char* file)
{
    CString name(file ? file : "");
    bool absolute = name.GetLength() > 0 && (name[0] == '\\' || name[0] == '/' ||
                                             (name.GetLength() > 1 && name[1] == ':'));
    return absolute ? name : CSiteFieldsNameDef::GetDefFolder() + name;
}

void sfload::ShowError(const char* text) { AfxMessageBox(text, MB_OK); }

// ---- CSiteFieldsNameDef ----------------------------------------------------------

CSiteFieldsNameDef::CSiteFieldsNameDef() : m_pCur(this) {}

CSiteFieldsNameDef::CSiteFieldsNameDef(const char* category) : m_strCat(category ? category : ""), m_pCur(this) {}

CSiteFieldsNameDef::~CSiteFieldsNameDef() { RemoveAllNames(); }

// The table without a category name owns the items; a category table holds the same pointers and
// must not delete them. That is why m_strCat decides here.
void CSiteFieldsNameDef::RemoveAllNames()
{
    if (m_strCat.IsEmpty())
        for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete static_cast<SITEFIELDSINFO*>(m_items[i]);
    m_items.RemoveAll();
    // Each category's destructor runs this method again, but with its name set it only drops its
    // pointers, which are already deleted at this point.
    for (INT_PTR i = 0; i < m_cats.GetSize(); ++i) delete static_cast<CSiteFieldsNameDef*>(m_cats[i]);
    m_cats.RemoveAll();
    // m_pCur may point to a category deleted just above, so it has to return to the whole table.
    m_pCur = this;
}

// The item goes into the full list and also into the list of its category, which is created on
// first use. Categories therefore keep the order in which they first appear.
int CSiteFieldsNameDef::Add(const char* category, SITEFIELDSINFO* info)
{
    m_items.Add(info);
    for (INT_PTR i = 0; i < m_cats.GetSize(); ++i) {
        CSiteFieldsNameDef* cat = static_cast<CSiteFieldsNameDef*>(m_cats[i]);
        if (cat->m_strCat == category) return static_cast<int>(cat->m_items.Add(info));
    }
    CSiteFieldsNameDef* cat = new CSiteFieldsNameDef(category);
    cat->m_items.Add(info);
    return static_cast<int>(m_cats.Add(cat));
}

CString CSiteFieldsNameDef::GetCatName(int i) const
{
    if (i < 0 || i >= m_cats.GetSize()) return CString();
    return static_cast<CSiteFieldsNameDef*>(m_cats[i])->m_strCat;
}

// Selects the list that FindView and FindIndex search: null means the whole table. An unknown
// category leaves the previous selection in force.
void CSiteFieldsNameDef::ChgCatName(const char* category)
{
    if (!category) {
        m_pCur = this;
        return;
    }
    for (INT_PTR i = 0; i < m_cats.GetSize(); ++i) {
        CSiteFieldsNameDef* cat = static_cast<CSiteFieldsNameDef*>(m_cats[i]);
        if (cat->m_strCat == category) {
            m_pCur = cat;
            return;
        }
    }
}

// Two passes, so a match on the view text wins even over an earlier item whose name matches. The
// index counts within the list ChgCatName selected, not always within the whole table.
int CSiteFieldsNameDef::FindView(const char* name) const
{
    const CPtrArray& items = m_pCur->m_items;
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        if (static_cast<SITEFIELDSINFO*>(items[i])->View() == name) return static_cast<int>(i);
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        if (static_cast<SITEFIELDSINFO*>(items[i])->Name() == name) return static_cast<int>(i);
    return -1;
}

int CSiteFieldsNameDef::FindIndex(const char* name) const
{
    if (!name) return -1;
    int i = FindView(name);
    // Tables that list only "工事番号" still answer a search for "案件番号". The fallback works in this
    // direction only.
    if (i < 0 && strcmp(name, kAnkenNo) == 0) i = FindView(kKojiNo);
    return i;
}

CString CSiteFieldsNameDef::GetDefFolder()
{
    // The library does not move while it is loaded: its folder is found once.
    static const std::string folder = [] {
        // Its address lies inside this library, so the module found from it is the library and not
        // the program that loaded it.
        static int anchor;
        char file[MAX_PATH] = "";
        HMODULE self = win::ModuleFromAddress(&anchor);
        // If the library's path can't be read, the folder of the running program is used.
        if (!GetModuleFileName(self, file, sizeof file)) GetModuleFileName(nullptr, file, sizeof file);
        CString dir(file);
        int cut = dir.ReverseFind('\\');
        dir = cut >= 0 ? dir.Left(cut) : CString();
        path::AddPathDelimiter(dir);
        dir += "MastSet\\";
        return std::string(static_cast<LPCTSTR>(dir));
    }();
    return CString(folder.c_str());
}

// Called by the reader for each item during Parse. pathNames[1] is the section and decides the
// target; values are taken by position, and missing ones become empty texts.
void CSiteFieldsNameDef::GetElementProc(CStringArray& pathNames, const CString&, CStringArray& values)
{
    // An item directly below the root belongs to no section.
    if (pathNames.GetSize() < 2) return;
    const CString& section = pathNames[1];
    if (section == "XML出力情報") {
        LibFolder folder;
        CopyFolderName(folder.szFolder, Value(values, 0));
        CopyFolderName(folder.szOrgFolder, Value(values, 1));
        CopyFolderName(folder.szXmlFile, Value(values, 2));
        CopyFolderName(folder.szDtdName, Value(values, 3));
        aryLibstruct.Add(folder);
    } else if (section == "INDEX_C情報") {
        aryIndexXmlInfo.Append(values);
    } else if (section == "ヘッダ情報") {
        aryXmlHeader.Append(values);
    } else if (section == "適用基準") {
        tekiyoKijyun.Append(values);
    } else if (section == "基礎情報") {
        // Name and data lists are parallel: both grow by one per item, even when a value is
        // missing, so an index fits both.
        aryXmlFoundNam.Add(Value(values, 0));
        aryXmlFoundDat.Add(Value(values, 1));
    } else if (section == "ソフトウェア情報") {
        CString name = Value(values, 0);
        CString version = ProgramVersionValue(name);
        aryXmlSoftNam.Add(name);
        // The version read from the program takes precedence over the text in the file.
        aryXmlSoftDat.Add(version.IsEmpty() ? Value(values, 1) : version);
    } else if (section == "写真区分") {
        aryPhotoSelect.Add(Value(values, 0));
        aryPhotoSelSml.Add(Value(values, 1));
        aryKosyuRank.Add(Value(values, 2));
        arySyubetuRank.Add(Value(values, 3));
        arySaibetuRank.Add(Value(values, 4));
    } else if (section == "地図サービス情報") {
        // These lists are not emptied before a load, so the services of successive successful
        // loads accumulate.
        aryGSIsrvName.Add(Value(values, 0));
        aryGSIsrvURL.Add(Value(values, 1));
    } else if (section == "地方自治体") {
        localTekiyo = Value(values, 0);
        localBasis = Value(values, 1);
    } else if (section == "ソフトメーカ用TAG") {
        aryMakerTagDat.Add(Value(values, 0));
    } else {
        for (const SectionTable& s : kSections) {
            if (section != s.section) continue;
            // Created only after the section matched, so an item of an unknown section is dropped
            // without an allocation. Cabinet items are built without their info value.
            SITEFIELDSINFO* item = MakeItem(values, s.table != &fldCabinet);
            bool categorised = s.table == &fldConstruction || s.table == &fldConstruction2;
            // A third path level names the category. Construction items directly below their
            // section go to the full list only.
            if (categorised && pathNames.GetSize() > 2)
                s.table->Add(pathNames[2], item);
            else
                s.table->AddItem(item);
            break;
        }
    }
}

void CSiteFieldsNameDef::InitFieldName(const char* file)
{
    // A load is all or nothing: what a failed load appended to the lists it
    // does not empty (the map services, the local standard) is undone, and
    // the tables are left empty rather than half filled.
    INT_PTR services = aryGSIsrvName.GetSize();
    CString tekiyo = localTekiyo, basis = localBasis;
    // Counted before the tables are emptied and whatever the outcome, since a failed load also
    // invalidates the tables a caller remembers.
    ++sfload::fieldNameLoads;
    EmptyAll();
    CItemSaxReader reader(sfload::ResolveFile(file));
    reader.SetItemProc(GetElementProc);
    reader.Reset();
    sfload::fieldNameLoadOk = reader.Parse();
    if (sfload::fieldNameLoadOk) {
        // Changes only on success; after a failed load it still names the last file read whole,
        // although the tables have been emptied.
        curXmlFile = file ? file : "";
    } else {
        // Parse may have delivered items before it failed, so the tables are emptied a second
        // time.
        EmptyAll();
        // Cuts off what this load appended. One count serves both lists because they always grow
        // together.
        aryGSIsrvName.SetSize(services);
        aryGSIsrvURL.SetSize(services);
        localTekiyo = tekiyo;
        localBasis = basis;
        sfload::ShowError(
            "基準マスタファイルの読込みに失敗しました。ファイルが破損または削除されている可能性があります。\n"
            "Norvixの再インストールを行ってください。");
    }
    // Added after success and failure alike, so fldPicture ends with these two items even when the
    // file could not be read. Coming last, they don't shift the indexes of the file's items.
    for (const char* name : {"ファイル更新日付", "Exif撮影日付"})
        fldPicture.AddItem(new SITEFIELDSINFO(name, name, SFT_DATE, 10, -1, CString(), nullptr, nullptr, 1, -1));
}
