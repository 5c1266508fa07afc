// The base of the print jobs: the photo selection grouped by photo box and
// the paging per box.
#include "PrintJobs.h"

#include <algorithm>

#include <afxdocview_.h>
#include <afxdlgs.h>

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <Picture.h>
#include <Recset.h>
#include <PhotoCtrls.h>
#include <imgfile.h>
#include <XRegKey.h>

IMPLEMENT_DYNAMIC(CBPrintData, CObject)

CBPrintData::CBPrintData() {}
CBPrintData::~CBPrintData() {}

void CBPrintData::BeginPrinting(CDC* pDC, CPrintInfo*)
{
    int x = pDC->GetDeviceCaps(LOGPIXELSX), y = pDC->GetDeviceCaps(LOGPIXELSY);
    m_dScaleX = x > 0 ? 1440.0 / x : 15.0;
    m_dScaleY = y > 0 ? 1440.0 / y : 15.0;
}

void CBPrintData::EndPrinting(CDC*, CPrintInfo*) {}
void CBPrintData::PrintPage(CDC*, CPrintInfo*) {}

int CBPrintData::SelectPictures(int box, int mode)
{
    m_boxes.clear();
    m_pics.clear();
    int kind = (mode >> 2) & 3;
    if ((mode & 3) == 2) return SelectBox(box, kind, (mode & 0xF00) == PSEL_SELECTED);
    return SelectTree(box, kind);
}

void CBPrintData::AddTreeEntries(CCabinet* box)
{
    if (!box) return;
    m_boxes.push_back(BoxEntry{(int)box->ID(), -1, 0, 0});
    for (int i = 0; i < box->CountCab(); i++) {
        CCabinet* child = box->ItemCab(i);
        if (!child && m_pCon) child = m_pCon->FindByID((int)box->ItemIDCab(i));
        AddTreeEntries(child);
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

int CBPrintData::SelectTree(int boxId, int kind)
{
    if (!m_pCon) return 0;
    AddTreeEntries(m_pCon->FindByID(boxId));
    if (m_boxes.empty()) return 0;
    CRecset rs(Database());
    rs.m_strFilter.Format("%s = %d", "CON_RECNO", (int)m_pCon->ID());
    rs.m_strFilter += KindFilter(kind);
    rs.m_strSort = "CAB_RECNO, PIC_SORT";
    try {
        if (!rs.Open("SELECT PIC_RECNO, CAB_RECNO, PIC_SORT FROM PICTURE")) return 0;
        int lastCab = 0;
        BoxEntry* entry = nullptr;
        while (!rs.IsEOF()) {
            int pic = 0, cab = 0;
            rs.GetField((short)0, pic);
            rs.GetField((short)1, cab);
            if (cab != lastCab) {
                // The box changes only between runs of rows: one lookup each.
                lastCab = cab;
                entry = nullptr;
                for (BoxEntry& e : m_boxes)
                    if (e.id == cab) {
                        entry = &e;
                        break;
                    }
                if (entry) {
                    entry->count = 0;
                    entry->first = (int)m_pics.size();
                }
            }
            if (entry) {
                m_pics.push_back(pic);
                entry->count++;
            }
            rs.MoveNext();
        }
        rs.Close();
    } catch (CDBException* e) {
        e->Delete();
        m_pics.clear();
        for (BoxEntry& b : m_boxes) b = BoxEntry{b.id, -1, 0, 0};
        return 0;
    }
    return (int)m_pics.size();
}

int CBPrintData::SelectBox(int boxId, int kind, int selectedOnly)
{
    m_boxes.push_back(BoxEntry{boxId, 0, 0, 0});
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
                m_pics.push_back(pic);
                m_boxes[0].count++;
            }
            rs.MoveNext();
        }
        rs.Close();
    } catch (CDBException* e) {
        e->Delete();
        m_pics.clear();
        m_boxes[0].count = 0;
        return 0;
    }
    return (int)m_pics.size();
}

int CBPrintData::CountPages(int perPage)
{
    // A page without room for one photo pages nothing.
    if (perPage < 1) {
        for (BoxEntry& b : m_boxes) b.pages = 0;
        return 0;
    }
    int sum = 0;
    for (BoxEntry& b : m_boxes) {
        b.pages = (b.count + perPage - 1) / perPage;
        sum += b.pages;
    }
    if (m_bPageBreak) return sum;
    return ((int)m_pics.size() + perPage - 1) / perPage;
}

CBPrintData::BoxEntry* CBPrintData::FindPageCab(int& page)
{
    for (BoxEntry& b : m_boxes) {
        if (b.pages > page && b.first != -1) return &b;
        page -= b.pages;
    }
    return nullptr;
}

void CBPrintData::DrawLine(CDC* pDC, CPoint from, CPoint to)
{
    pDC->MoveTo(ToDevX(from.x), ToDevY(from.y));
    pDC->LineTo(ToDevX(to.x), ToDevY(to.y));
}

CPicture* CBPrintData::TakePicture(CBCabinet* box, long id, bool& owned)
{
    owned = false;
    CPicture* pic = box ? box->FindByIDPic((int)id) : nullptr;
    if (pic) return pic;
    if (!m_pCon) return nullptr;
    pic = m_pCon->GetByIDPic(id, 1);
    if (!pic) return nullptr;
    // A photo deleted since the selection: its cell stays empty.
    pic->Init(0);
    if (pic->GetOpenCount() == 0) {
        delete pic;
        return nullptr;
    }
    pic->Exit();
    owned = true;
    return pic;
}

void CBPrintData::SetStretchMode(CDC* pDC)
{
    pDC->SetStretchBltMode(GetRegStretchBltMode() ? HALFTONE : COLORONCOLOR);
    pDC->SetBrushOrg(0, 0);
}

int ReduceDibToFit(CDib& dst, CDib& src, int width, int height)
{
    // The image library's own resampling first; the drawing path (in two
    // stages when one fails) after it.
    int longer = std::max(width, height);
    if (longer > 0 && FileCheck::_ConvThumbnail(dst, src, longer, 24)) return 1;
    return ReducePrintImage(dst, src, CSize(width, height));
}

int LoadPrintDib(CPicture* pic, CDib& dib, int size)
{
    // The image library decodes a JPEG at the scale nearest the size asked
    // for and resamples it itself: a 12-megapixel photo is never held whole.
    CString path = pic->GetPicFileName(0);
    if (!path.IsEmpty() && size > 0 && FileCheck::LoadDib(dib, path, size, 1)) return 1;
    return pic->LoadDib(dib, size);
}
