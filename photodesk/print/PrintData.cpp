// The base of the print jobs: the photo selection grouped by photo box and
// the paging per box.
#include "PrintJobs.h"

#include <algorithm>

#include <afxdlgs.h>

#include <DiskInfo.h>
#include <PhotoCtrls.h>
#include <XRegKey.h>
#include <imgfile.h>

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

int CBPrintData::SelectPictures(DWORD_PTR box, int mode)
{
    m_boxes.clear();
    m_pics.clear();
    return m_pSource ? m_pSource->SelectPictures(*this, box, mode) : 0;
}

int CBPrintData::CountPages(int perPage)
{
    // A page without room for one photo pages nothing.
    if (perPage < 1) {
        for (BoxEntry& b : m_boxes) b.pages = 0;
        return 0;
    }
    int sum = 0, photos = 0;
    for (BoxEntry& b : m_boxes) {
        b.pages = (b.count + perPage - 1) / perPage;
        sum += b.pages;
        photos += b.count;
    }
    if (m_bPageBreak) return sum;
    return (photos + perPage - 1) / perPage;
}

CBPrintData::BoxEntry* CBPrintData::FindPageCab(int& page)
{
    for (BoxEntry& b : m_boxes) {
        if (b.pages > page && b.first != -1) return &b;
        page -= b.pages;
    }
    return nullptr;
}

int CBPrintData::FindBoxEntry(DWORD_PTR box) const
{
    for (size_t i = 0; i < m_boxes.size(); i++)
        if (m_boxes[i].box == box) return (int)i;
    return -1;
}

void CBPrintData::DrawLine(CDC* pDC, CPoint from, CPoint to)
{
    pDC->MoveTo(ToDevX(from.x), ToDevY(from.y));
    pDC->LineTo(ToDevX(to.x), ToDevY(to.y));
}

void CBPrintData::SetStretchMode(CDC* pDC)
{
    pDC->SetStretchBltMode(GetRegStretchBltMode() ? HALFTONE : COLORONCOLOR);
    pDC->SetBrushOrg(0, 0);
}

CSize PrintableTwips(CDC* pDC)
{
    return GetDeviceSize(pDC);
}

int ReduceDibToFit(CDib& dst, CDib& src, int width, int height)
{
    // The image library's own resampling first; the drawing path (in two
    // stages when one fails) after it.
    int longer = std::max(width, height);
    if (longer > 0 && FileCheck::_ConvThumbnail(dst, src, longer, 24)) return 1;
    return ReducePrintImage(dst, src, CSize(width, height));
}
