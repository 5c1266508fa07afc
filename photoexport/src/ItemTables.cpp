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

CString CXmlItemTableBase::LoadTitle(UINT id)
{
    m_strTitle = pe::Str(id);
    return m_strTitle;
}

CString CBasicInfoItems::GetTitle() { return LoadTitle(IDS_BASICINFO); }
CString CSoftwareInfoItems::GetTitle() { return LoadTitle(IDS_SOFTINFO); }
CString CPhotoInfoItems::GetTitle() { return LoadTitle(IDS_PHOTOINFO); }
CString CConstructionInfoItems::GetTitle() { return LoadTitle(IDS_CONINFO); }

int CPhotoInfoItems::GetGroupSize(int group) const
{
    static const int sizes[] = {6, 7, 5, 3, 2, 1, 2};
    return group >= 0 && group < 7 ? sizes[group] : 0;
}

int CConstructionInfoItems::GetGroupSize(int group) const
{
    static const int sizes[] = {7, 4, 2, 1};
    return group >= 0 && group < 4 ? sizes[group] : 0;
}

namespace {
// Calls GetXmlDef of the construction information library; the lists stay
// empty when the library or its export is missing.
void XmlDef(int section, CStringArray* first, CStringArray* second)
{
    if (first) first->RemoveAll();
    if (second) second->RemoveAll();
    HMODULE lib = LoadLibrary("sitefields.dll");
    if (!lib) return;
    if (auto get = (PFN_GetXmlDef)GetProcAddress(lib, "GetXmlDef")) get(section, first, second);
    FreeLibrary(lib);
}
}  // namespace

void LoadBasicInfoItems(CBasicInfoItems& table)
{
    CStringArray scratch;
    XmlDef(8, &table.m_header, &scratch);
    XmlDef(9, &table.m_names, &table.m_data);
}

void LoadSoftwareInfoItems(CSoftwareInfoItems& table) { XmlDef(10, &table.m_names, &table.m_data); }

int CMediaReader::Read(const char* field, CString& text)
{
    text.Empty();
    return m_pRecord ? m_pRecord->GetField(field, text) : 0;
}
