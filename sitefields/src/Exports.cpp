// Plain functions for the programs that bind the library by name.
#include "SiteFields.h"
#include "SiteFieldsLoad.h"

#include <string.h>
#include <sys/stat.h>

#include <string>

#include "win/pathmap.h"

namespace {

const char kKijyunFile[] = "kijyun.xml";

// Item functions number the tables one way...
CSiteFieldsNameDef* ItemTable(int table)
{
    static CSiteFieldsNameDef* const kTables[] = {&fldConstruction, &fldConstruction2, &fldCabinet,
                                                  &fldPicture,      &fldInstitution,   &fldBuilding,
                                                  &fldWaterRoute,   &fldSokuten,       &fldKyorihyo};
    return table >= 0 && table < 9 ? kTables[table] : nullptr;
}

// ...and the name lists another.
CSiteFieldsNameDef* KindTable(int kind)
{
    static CSiteFieldsNameDef* const kTables[] = {&fldConstruction, &fldConstruction2, &fldPicture,
                                                  &fldInstitution,  &fldBuilding,      &fldWaterRoute,
                                                  &fldSokuten,      &fldKyorihyo,      &fldCabinet};
    return kind >= 0 && kind < 9 ? kTables[kind] : nullptr;
}

const SITEFIELDSINFO* FindItem(int table, const char* name)
{
    CSiteFieldsNameDef* t = ItemTable(table);
    if (!t || !name) return nullptr;
    int i = t->FindIndex(name);
    return i >= 0 ? &t->GetAt(i) : nullptr;
}

void CopyList(const CStringArray& from, CStringArray* to)
{
    if (to) to->Append(from);
}

int CopyText(const CString& text, char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    int n = sfload::CharBoundary(text, size - 1);
    memcpy(buffer, static_cast<LPCTSTR>(text), static_cast<size_t>(n));
    buffer[n] = 0;
    return 1;
}

int g_kijyunUsers = 0;
// Whether the counted exports loaded the list: a list the program loaded
// through the class's own members is not theirs to free.
bool g_kijyunOwned = false;

}  // namespace

extern "C" {

int GetSiteFieldsName(int nTable, char* pszName, int nSize)
{
    if (!pszName || nSize <= 0 || !memchr(pszName, 0, static_cast<size_t>(nSize))) return 0;
    const SITEFIELDSINFO* item = FindItem(nTable, pszName);
    // A name that does not fit is not handed out cut short.
    if (!item || item->Name().GetLength() >= nSize) return 0;
    memcpy(pszName, static_cast<LPCTSTR>(item->Name()), static_cast<size_t>(item->Name().GetLength()) + 1);
    return 1;
}

int GetSiteFieldsRank(int nTable, const char* pszName)
{
    const SITEFIELDSINFO* item = FindItem(nTable, pszName);
    return item ? item->Rank() : 0;
}

int GetSiteFieldsType(int nTable, const char* pszName)
{
    const SITEFIELDSINFO* item = FindItem(nTable, pszName);
    return item ? item->Type() : 0;
}

int GetSiteFieldsAttr(int nTable, const char* pszName)
{
    const SITEFIELDSINFO* item = FindItem(nTable, pszName);
    return item ? item->Attr() : 0;
}

int GetSiteFieldsConvValue(int nTable, const char* pszName, CString* pValue, int nSave, int nList)
{
    const SITEFIELDSINFO* item = FindItem(nTable, pszName);
    if (!item || !pValue) return 0;
    return item->ConvValue(*pValue, nSave, 1, nList);
}

namespace {
// The tables of a standard's definition file. Asked once for every photo a
// program opens (an album refresh opens hundreds), the file is parsed again
// only when another file was loaded since, or the file itself changed.
struct LoadedDefinition {
    CString file;
    std::string local;  // where the layer mapped it
    struct stat st = {};
    unsigned load = 0;
} s_loaded;

void LoadFieldNames(const CString& file)
{
    // The name is a Windows-style path: it is looked at where the layer
    // maps it, as the parser opens it.
    struct stat st = {};
    std::string local;
    bool known = false;
    if (s_loaded.file == file && !s_loaded.local.empty() && ::stat(s_loaded.local.c_str(), &st) == 0) {
        local = s_loaded.local;
        known = true;
    } else {
        known = win::ResolvePath(sfload::ResolveFile(file), local) && ::stat(local.c_str(), &st) == 0;
    }
    if (known && s_loaded.load == sfload::fieldNameLoads && s_loaded.file == file &&
        s_loaded.st.st_mtim.tv_sec == st.st_mtim.tv_sec && s_loaded.st.st_mtim.tv_nsec == st.st_mtim.tv_nsec &&
        s_loaded.st.st_size == st.st_size && s_loaded.st.st_ino == st.st_ino)
        return;
    CSiteFieldsNameDef::InitFieldName(file);
    s_loaded = LoadedDefinition();
    // Only a load that succeeded is kept: a failed one leaves the tables
    // empty, and the next request tries the file again.
    if (known && sfload::fieldNameLoadOk) {
        s_loaded.file = file;
        s_loaded.local = local;
        s_loaded.st = st;
        s_loaded.load = sfload::fieldNameLoads;
    }
}
}  // namespace

int GetSiteFieldsNameDef(int nKijyun, int nKind, CStringArray* pViews, CStringArray* pNames)
{
    CSiteFieldsNameDef* table = KindTable(nKind);
    if (!table) return 0;
    // A process that has not read the standards list yet reads it now, so the
    // standard number means the same as in the caller's copy of the list.
    if (aryKijyunInfo.GetSize() == 0) CSiteFieldsNameDef::InitKijyunArray(kKijyunFile);
    if (aryKijyunInfo.GetSize() == 0) return 0;
    if (nKijyun < 0 || nKijyun >= aryKijyunInfo.GetSize()) nKijyun = 0;
    LoadFieldNames(aryKijyunInfo[nKijyun].strFile);
    if (pViews) pViews->RemoveAll();
    if (pNames) pNames->RemoveAll();
    for (int i = 0; i < table->GetSize(); ++i) {
        if (pViews) pViews->Add(table->GetAt(i).View());
        if (pNames) pNames->Add(table->GetAt(i).Name());
    }
    return 0;
}

int GetXmlDef(int nKind, CStringArray* pFirst, CStringArray* pSecond)
{
    if (pFirst) pFirst->RemoveAll();
    if (pSecond) pSecond->RemoveAll();
    switch (nKind) {
    case 8:
        CopyList(aryXmlHeader, pFirst);
        break;
    case 9:
        CopyList(aryXmlFoundNam, pFirst);
        CopyList(aryXmlFoundDat, pSecond);
        break;
    case 10:
        CopyList(aryXmlSoftNam, pFirst);
        CopyList(aryXmlSoftDat, pSecond);
        break;
    case 11:
        CopyList(aryPhotoSelect, pFirst);
        CopyList(aryPhotoSelSml, pSecond);
        break;
    case 12:
        CopyList(aryMakerTagDat, pFirst);
        break;
    default:
        break;
    }
    return 0;
}

int GetIndexXmlDef(CStringArray* pIndex, CLibFolderArray* pFolders)
{
    if (pIndex) {
        pIndex->RemoveAll();
        pIndex->Append(aryIndexXmlInfo);
    }
    if (pFolders) {
        pFolders->RemoveAll();
        pFolders->Append(aryLibstruct);
    }
    return 0;
}

int GetPhotoRank(CDWordArray* pKosyu, CDWordArray* pSyubetu, CDWordArray* pSaibetu)
{
    static const char* const kRanks[] = {"必須", "任意", "不要", "条件"};
    struct {
        CDWordArray* out;
        const CStringArray* ranks;
    } lists[] = {{pKosyu, &aryKosyuRank}, {pSyubetu, &arySyubetuRank}, {pSaibetu, &arySaibetuRank}};
    for (auto& l : lists)
        if (l.out) l.out->RemoveAll();
    for (INT_PTR i = 0; i < aryKosyuRank.GetSize(); ++i) {
        for (auto& l : lists) {
            if (!l.out || i >= l.ranks->GetSize()) continue;
            for (DWORD j = 0; j < 4; ++j)
                if ((*l.ranks)[i] == kRanks[j]) l.out->Add(j + 1);
        }
    }
    return 0;
}

int GetLocalTekiyo(char* pszText, int nSize) { return CopyText(localTekiyo, pszText, nSize); }

int GetLocalBasis(char* pszText, int nSize) { return CopyText(localBasis, pszText, nSize); }

int InitKijyunArray(const char* pszFile)
{
    if (g_kijyunUsers++ == 0) {
        g_kijyunOwned = aryKijyunInfo.GetSize() == 0;
        if (g_kijyunOwned) CSiteFieldsNameDef::InitKijyunArray(pszFile);
    }
    return g_kijyunUsers;
}

int ExitKijyunArray()
{
    if (g_kijyunUsers > 0 && --g_kijyunUsers == 0 && g_kijyunOwned) {
        CSiteFieldsNameDef::ExitKijyunArray();
        g_kijyunOwned = false;
    }
    return g_kijyunUsers;
}

int GetKijyunArray(CKijyunArray* pArray)
{
    if (!pArray) return 0;
    pArray->RemoveAll();
    for (INT_PTR i = 0; i < aryKijyunInfo.GetSize(); ++i) {
        KIJYUNINFO copy = aryKijyunInfo[i];
        const CStringArray* path = aryKijyunInfo[i].pCategory;
        copy.pCategory = nullptr;
        if (path && path->GetSize() > 0) {
            copy.pCategory = new CStringArray;
            copy.pCategory->Append(*path);
        }
        pArray->Add(copy);
    }
    return static_cast<int>(pArray->GetSize());
}

}  // extern "C"
