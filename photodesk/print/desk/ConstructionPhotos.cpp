// The photos of a construction in the photo database as a print source.
#include "ConstructionPhotos.h"

#include <afxdlgs.h>

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <Picture.h>
#include <Recset.h>
#include <SiteFields.h>
#include <imgfile.h>

#include <algorithm>

// ---- The construction's photos -------------------------------------------------------------

int CConstructionPhotos::SelectPictures(CBPrintData& job, DWORD_PTR box, int mode)
{
    int kind = (mode >> 2) & 3;
    if ((mode & 3) == 2) return SelectBox(job, (int)box, kind, (mode & 0xF00) == PSEL_SELECTED);
    return SelectTree(job, (int)box, kind);
}

void CConstructionPhotos::AddTreeEntries(CBPrintData& job, CCabinet* box)
{
    if (!box) return;
    job.m_boxes.push_back(CBPrintData::BoxEntry{(DWORD_PTR)box->ID(), -1, 0, 0});
    for (int i = 0; i < box->CountCab(); i++) {
        CCabinet* child = box->ItemCab(i);
        if (!child && m_pCon) child = m_pCon->FindByID((int)box->ItemIDCab(i));
        AddTreeEntries(job, child);
    }
}

namespace {

CString KindFilter(int kind)
{
    if (kind == 1) return " AND ([写真整理フラグ] = '0' OR [写真整理フラグ] = '1' )";
    if (kind == 2) return " AND [写真整理フラグ] = '1' ";
    return CString();
}

CDatabase* Database()
{
    return CDBSystem::m_pdb;
}

}  // namespace

int CConstructionPhotos::SelectTree(CBPrintData& job, int boxId, int kind)
{
    if (!m_pCon) return 0;
    AddTreeEntries(job, m_pCon->FindByID(boxId));
    if (job.m_boxes.empty()) return 0;
    CRecset rs(Database());
    rs.m_strFilter.Format("%s = %d", "CON_RECNO", (int)m_pCon->ID());
    rs.m_strFilter += KindFilter(kind);
    rs.m_strSort = "CAB_RECNO, PIC_SORT";
    try {
        if (!rs.Open("SELECT PIC_RECNO, CAB_RECNO, PIC_SORT FROM PICTURE")) return 0;
        int lastCab = 0;
        CBPrintData::BoxEntry* entry = nullptr;
        while (!rs.IsEOF()) {
            int pic = 0, cab = 0;
            rs.GetField((short)0, pic);
            rs.GetField((short)1, cab);
            if (cab != lastCab) {
                // The box changes only between runs of rows: one lookup each.
                lastCab = cab;
                entry = nullptr;
                for (CBPrintData::BoxEntry& e : job.m_boxes)
                    if (e.box == (DWORD_PTR)cab) {
                        entry = &e;
                        break;
                    }
                if (entry) {
                    entry->count = 0;
                    entry->first = (int)job.m_pics.size();
                }
            }
            if (entry) {
                job.m_pics.push_back(pic);
                entry->count++;
            }
            rs.MoveNext();
        }
        rs.Close();
    } catch (CDBException* e) {
        e->Delete();
        job.m_pics.clear();
        for (CBPrintData::BoxEntry& b : job.m_boxes) b = CBPrintData::BoxEntry{b.box, -1, 0, 0};
        return 0;
    }
    return (int)job.m_pics.size();
}

int CConstructionPhotos::SelectBox(CBPrintData& job, int boxId, int kind, int selectedOnly)
{
    job.m_boxes.push_back(CBPrintData::BoxEntry{(DWORD_PTR)boxId, 0, 0, 0});
    CRecset rs(Database());
    rs.m_strFilter.Format("%s = %d", "CAB_RECNO", boxId);
    rs.m_strFilter += KindFilter(kind);
    rs.m_strSort = "CAB_RECNO, PIC_SORT";
    try {
        if (!rs.Open("SELECT PIC_RECNO, CAB_RECNO, PIC_SORT FROM PICTURE")) return 0;
        while (!rs.IsEOF()) {
            int pic = 0;
            rs.GetField((short)0, pic);
            if (!selectedOnly || IsPicSelected(pic)) {
                job.m_pics.push_back(pic);
                job.m_boxes[0].count++;
            }
            rs.MoveNext();
        }
        rs.Close();
    } catch (CDBException* e) {
        e->Delete();
        job.m_pics.clear();
        job.m_boxes[0].count = 0;
        return 0;
    }
    return (int)job.m_pics.size();
}

CPicture* TakePicture(CConstruction* con, long id)
{
    if (!con) return nullptr;
    CPicture* pic = con->GetByIDPic(id, 1);
    if (!pic) return nullptr;
    // A photo deleted since the selection: its cell stays empty.
    pic->Init(0);
    if (pic->GetOpenCount() == 0) {
        delete pic;
        return nullptr;
    }
    return pic;
}

int LoadPrintDib(CPicture* pic, CDib& dib, int size)
{
    // The image library decodes a JPEG at the scale nearest the size asked
    // for and resamples it itself: a 12-megapixel photo is never held whole.
    CString path = pic->GetPicFileName(0);
    if (!path.IsEmpty() && FileCheck::LoadDib(dib, path, std::max(0, size), 1)) return 1;
    return pic->LoadDib(dib, size > 0 ? size : -1);
}

namespace {

class CDeskPhoto : public CPrintPhoto {
public:
    explicit CDeskPhoto(CPicture* pic) : m_pic(pic) {}
    ~CDeskPhoto() override
    {
        m_pic->Exit();
        delete m_pic;
    }
    CString Title() override { return m_pic->Name(); }
    BOOL LoadDib(CDib& dib, int size) override { return LoadPrintDib(m_pic, dib, size); }
    CSize ImageSize() override
    {
        CString path = m_pic->GetPicFileName(0);
        unsigned long w = 0, h = 0, bits = 0;
        if (path.IsEmpty() || !CFileRead::GetInfoImage(path, w, h, bits)) return CSize(0, 0);
        return CSize((int)w, (int)h);
    }
    CString Field(const CString& name) override
    {
        // The shown value; empty for a name the photo fields do not define.
        int i = sitefields::fldPicture.FindIndex(name);
        if (i < 0 || i >= sitefields::fldPicture.GetSize()) return CString();
        CString value;
        m_pic->GetField(sitefields::fldPicture.GetAt(i).Name(), value);
        sitefields::fldPicture.GetAt(i).ConvValue(value, 0, 1, 0);
        return value;
    }

private:
    CPicture* m_pic;
};

}  // namespace

std::unique_ptr<CPrintPhoto> CConstructionPhotos::OpenPhoto(long id)
{
    CPicture* pic = TakePicture(m_pCon, id);
    if (!pic) return nullptr;
    return std::make_unique<CDeskPhoto>(pic);
}

CString CConstructionPhotos::ConstructionName()
{
    return m_pCon ? CString(m_pCon->Name()) : CString();
}

CString CConstructionPhotos::BoxName(DWORD_PTR box)
{
    CCabinet* cab = m_pCon ? m_pCon->FindByID((int)box) : nullptr;
    return cab ? CString(cab->Name()) : CString();
}

void CConstructionPhotos::LoadInfoTexts(CPrintInfoData& job)
{
    auto rows = [](const CStringArray& names, const CStringArray& values, std::vector<CPrintInfoData::Row>& out) {
        out.clear();
        for (int i = 0; i < names.GetSize(); i++)
            out.push_back({names[i], i < values.GetSize() ? values[i] : CString()});
    };
    rows(sitefields::aryXmlFoundNam, sitefields::aryXmlFoundDat, job.m_basic);
    rows(sitefields::aryXmlSoftNam, sitefields::aryXmlSoftDat, job.m_soft);
    job.m_strBasicTitle = CPrintInfoData::InfoTitle(!job.m_basic.empty(), !job.m_soft.empty());
    job.m_construction.clear();
    for (int i = 0; i < sitefields::fldConstruction.GetSize(); i++) {
        CString name = sitefields::fldConstruction.GetAt(i).Name(), value;
        if (m_pCon) m_pCon->GetFieldData(name, value);
        job.m_construction.push_back({sitefields::fldConstruction.GetAt(i).View(), CPrintInfoData::DateValue(name, value)});
    }
    job.m_nFormatKind = m_pCon ? m_pCon->GetEnterKbn() : 0;
}

