// The photo classifications of the standard in use, with the ranks of the
// work-kind items under each, read once from the construction information
// library.
#include "PicPart.h"

#include "DBSystem.h"
#include "RecUtil.h"

namespace {

typedef int (*PFN_GetXmlDef)(int, CStringArray*, CStringArray*);
typedef int (*PFN_GetPhotoRank)(CDWordArray*, CDWordArray*, CDWordArray*);

// A rank the library did not give: the item is then not checked.
const int kUnchecked = 4;

int RankAt(const CDWordArray& ranks, int i) { return i < ranks.GetSize() ? (int)ranks[i] : kUnchecked; }

}  // namespace

CPicPart::CPicPart() : m_nCount(0)
{
    // Every construction that is opened reads the parts: the library stays
    // loaded, as for the photos' box information, instead of being loaded
    // and unloaded each time.
    static rec::SiteFields lib;
    PFN_GetXmlDef xmlDef = lib.Get<PFN_GetXmlDef>("GetXmlDef");
    PFN_GetPhotoRank photoRank = lib.Get<PFN_GetPhotoRank>("GetPhotoRank");
    if (!xmlDef || !photoRank) return;
    CStringArray names, small;
    CDWordArray kou, syu, sai;
    xmlDef(11, &names, &small);
    photoRank(&kou, &syu, &sai);
    for (int i = 0; i < names.GetSize(); ++i)
        m_aryPart.Add(new PICPART(names[i], RankAt(kou, i), RankAt(syu, i), RankAt(sai, i)));
    m_nCount = (int)names.GetSize();
}

CPicPart::~CPicPart()
{
    for (int i = 0; i < m_aryPart.GetSize(); ++i) delete static_cast<PICPART*>(m_aryPart[i]);
    m_aryPart.RemoveAll();
}

int CPicPart::FindIndex(const char* name)
{
    if (m_nCount < 2) return 0;
    CString wanted = name ? name : "";
    for (int i = 0; i < m_nCount - 1; ++i)
        if (GetAt(i).m_strName == wanted) return i;
    return m_nCount - 1;
}

int CPicPart::GetRank(const char* item, const char* majorClass, const char* name)
{
    if (!CDBSystem::m_KouCheck) return 4;
    if (!majorClass || CString(majorClass) != "工事") return 2;
    if (m_nCount == 0) return 0;
    PICPART& part = GetAt(FindIndex(name));
    CString it = item ? item : "";
    if (it == "工種") return part.KouRank();
    if (it == "種別") return part.SyuRank();
    if (it == "細別") return part.SaiRank();
    return 0;
}
