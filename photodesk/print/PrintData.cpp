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

CRect PaperInset(CDC* pDC)
{
    if (!pDC || !pDC->GetSafeHdc()) return CRect();
    const int paperW = pDC->GetDeviceCaps(PHYSICALWIDTH), paperH = pDC->GetDeviceCaps(PHYSICALHEIGHT);
    const int w = pDC->GetDeviceCaps(HORZRES), h = pDC->GetDeviceCaps(VERTRES);
    const int dpiX = pDC->GetDeviceCaps(LOGPIXELSX), dpiY = pDC->GetDeviceCaps(LOGPIXELSY);
    // A screen or memory DC knows no paper: nothing to keep.
    if (paperW <= 0 || paperH <= 0 || dpiX <= 0 || dpiY <= 0) return CRect();
    const int left = pDC->GetDeviceCaps(PHYSICALOFFSETX), top = pDC->GetDeviceCaps(PHYSICALOFFSETY);
    const int right = paperW - w - left, bottom = paperH - h - top;
    // A device that leaves margins of its own prints inside them.
    if (left > 0 || top > 0 || right > 0 || bottom > 0) return CRect();
    const int x = MulDiv(kSheetMarginTwips, dpiX, 1440), y = MulDiv(kSheetMarginTwips, dpiY, 1440);
    // A sheet too small for the margins keeps its whole area.
    if (2 * x >= w || 2 * y >= h) return CRect();
    return CRect(x, y, x, y);
}

CSize PrintableTwips(CDC* pDC)
{
    CSize size = GetDeviceSize(pDC);
    CRect inset = PaperInset(pDC);
    if (inset.IsRectNull()) return size;
    const int dpiX = pDC->GetDeviceCaps(LOGPIXELSX), dpiY = pDC->GetDeviceCaps(LOGPIXELSY);
    const int w = pDC->GetDeviceCaps(HORZRES) - inset.left - inset.right;
    const int h = pDC->GetDeviceCaps(VERTRES) - inset.top - inset.bottom;
    return CSize(w * 1440 / dpiX, h * 1440 / dpiY);
}

void MoveToPrintableArea(CDC* pDC)
{
    CRect inset = PaperInset(pDC);
    if (!inset.IsRectNull()) pDC->OffsetViewportOrg(inset.left, inset.top);
}

int ReduceDibToFit(CDib& dst, CDib& src, int width, int height)
{
    // The image library's own resampling first; the drawing path (in two
    // stages when one fails) after it.
    int longer = std::max(width, height);
    if (longer > 0 && FileCheck::_ConvThumbnail(dst, src, longer, 24)) return 1;
    return ReducePrintImage(dst, src, CSize(width, height));
}
