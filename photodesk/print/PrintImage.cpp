// Photo sheets and thumbnail sheets: photos in a grid of cells, sheet after
// sheet, with a header naming the construction and the box and a footer
// with the page number.
#include "PrintJobs.h"

#include <afxdlgs.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CPrintImageData, CBPrintData)
IMPLEMENT_DYNAMIC(CPrintPictData, CPrintImageData)

CPrintImageData::~CPrintImageData() {}

void CPrintImageData::SetLayout(int pageWidth, int pageHeight, int perSheet)
{
    int n = std::min(3, std::max(1, perSheet));
    m_nPageWidth = pageWidth;
    m_nPageHeight = pageHeight;
    if (pageHeight - 1440 < pageWidth) {
        m_nRows = 1;
        m_nCols = n;
    } else {
        m_nRows = n;
        m_nCols = 1;
    }
    m_nCellWidth = (pageWidth - m_nCols * 135 - 15) / m_nCols;
    m_nCellHeight = (pageHeight - m_nRows * 135 - 1455) / m_nRows;
    // A sheet too small for its cells holds no photo at all.
    m_nPerPage = m_nCellWidth > 0 && m_nCellHeight > 0 ? m_nCols * m_nRows : 0;
    m_nLeftMargin = (pageWidth - (m_nCellWidth + 15) * m_nCols - 15) / 2;
    m_nTopMargin = 720;
}

CSize CPrintPictData::CellSize(int size, int info)
{
    static const int widths[3] = {3100, 2550, 2040}, heights[3] = {3300, 2750, 2240};
    int i = std::min(2, std::max(0, size));
    return CSize(widths[i], heights[i] + (info ? 960 : 0));
}

void CPrintPictData::SetThumbLayout(int pageWidth, int pageHeight, int size, int info)
{
    CSize cell = CellSize(size, info);
    m_nPageWidth = pageWidth;
    m_nPageHeight = pageHeight;
    m_nCellWidth = cell.cx;
    m_nCellHeight = cell.cy;
    m_bInfo = info;
    m_nCols = std::max(0, (pageWidth - 15) / (cell.cx + 15));
    m_nRows = std::max(0, (pageHeight - 1455) / (cell.cy + 15));
    m_nPerPage = m_nCols * m_nRows;
    m_nLeftMargin = (pageWidth - (cell.cx + 15) * m_nCols - 15) / 2;
    m_nTopMargin = 720;
}

void CPrintImageData::BeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CBPrintData::BeginPrinting(pDC, pInfo);
    if (m_font.GetSafeHandle()) m_font.DeleteObject();
    m_font.CreatePointFont(90, "ＭＳ 明朝", pDC);
}

void CPrintImageData::EndPrinting(CDC*, CPrintInfo*)
{
    if (m_font.GetSafeHandle()) m_font.DeleteObject();
}

void CPrintImageData::PrintPage(CDC* pDC, CPrintInfo* pInfo)
{
    SetStretchMode(pDC);
    int pageIndex = (int)pInfo->m_nCurPage - 1;
    int page = pageIndex;
    BoxEntry* entry = FindPageCab(page);
    if (!entry) return;  // past the pages of every box: a blank sheet
    DrawHeader(pDC, *entry, page);
    for (int r = 0; r < m_nRows; r++)
        for (int c = 0; c < m_nCols; c++) {
            int k = r * m_nCols + c;
            long id;
            if (m_bPageBreak) {
                k += m_nPerPage * page;
                if (k >= entry->count) continue;
                id = m_pics[entry->first + k];
            } else {
                k += m_nPerPage * pageIndex;
                if (k >= (int)m_pics.size()) continue;
                id = m_pics[k];
            }
            DrawCell(pDC, pInfo, c, r, id);
        }
    DrawFooter(pDC, pInfo);
    DrawGrid(pDC);
}

void CPrintImageData::DrawCell(CDC* pDC, CPrintInfo* pInfo, int c, int r, long id)
{
    std::unique_ptr<CPrintPhoto> photo = m_pSource ? m_pSource->OpenPhoto(id) : nullptr;
    if (!photo) return;  // a photo gone since the selection: its cell stays empty
    int x = m_nLeftMargin + c * (m_nCellWidth + 15), y = m_nTopMargin + r * (m_nCellHeight + 15);
    CRect area = PictureArea(x, y);
    CDib full;
    CDib* dib = nullptr;
    if (pInfo->m_bPreview)
        dib = GetPreviewImage(id, *photo);
    else if (photo->LoadDib(full, PrintSize(area, photo->ImageSize())))
        dib = &full;
    if (dib)
        DrawImage(pDC, *dib, area);
    else if (!pInfo->m_bPreview && !m_pSource->CaptionWithoutPicture())
        return;
    DrawCaption(pDC, *photo, x, y);
}

void CPrintImageData::DrawHeader(CDC* pDC, const BoxEntry& entry, int pageInBox)
{
    CFont* old = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    if (m_bConName && m_pSource) {
        CRect r = ToDevice(CRect(m_nLeftMargin, 0, m_nPageWidth / 2, 720));
        pDC->DrawText(m_pSource->ConstructionName(), r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
    if (m_bPageBreak) {
        CString text;
        if (m_bCabName && m_pSource) text.Format("%s(%d)", (LPCTSTR)m_pSource->BoxName(entry.box), pageInBox + 1);
        CRect r = ToDevice(CRect(m_nPageWidth / 2, 0, m_nPageWidth - 2 * m_nLeftMargin, 720));
        pDC->DrawText(text, r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
    pDC->SelectObject(old);
}

void CPrintImageData::DrawFooter(CDC* pDC, CPrintInfo* pInfo)
{
    CString text;
    if (m_bPageNo)
        text.Format("- %d/%d -", (int)pInfo->m_nCurPage, m_nMaxPage > 0 ? m_nMaxPage : (int)pInfo->GetMaxPage());
    CFont* old = pDC->SelectObject(&m_font);
    CRect r = ToDevice(CRect(m_nLeftMargin, m_nPageHeight - 720, m_nLeftMargin + (m_nPageWidth - 2 * m_nLeftMargin),
                             m_nPageHeight));
    pDC->DrawText(text, r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    pDC->SelectObject(old);
}

void CPrintImageData::DrawGrid(CDC* pDC)
{
    CPen pen(PS_SOLID, std::max(1, (int)(15 / m_dScaleY)), RGB(0, 0, 0));
    CPen* old = pDC->SelectObject(&pen);
    int right = m_nLeftMargin + m_nCols * (m_nCellWidth + 15);
    int bottom = m_nTopMargin + m_nRows * (m_nCellHeight + 15);
    for (int i = 0; i <= m_nRows; i++) {
        int y = m_nTopMargin + i * (m_nCellHeight + 15);
        DrawLine(pDC, CPoint(m_nLeftMargin, y), CPoint(right, y));
    }
    for (int i = 0; i <= m_nCols; i++) {
        int x = m_nLeftMargin + i * (m_nCellWidth + 15);
        DrawLine(pDC, CPoint(x, m_nTopMargin), CPoint(x, bottom));
    }
    pDC->SelectObject(old);
}

void CPrintImageData::DrawImage(CDC* pDC, CDib& dib, const CRect& area)
{
    CSize size = dib.GetDimensions();
    if (size.cx <= 0 || size.cy <= 0) return;
    CRect dev = ToDevice(area);
    if (dev.Width() <= 0 || dev.Height() <= 0) return;
    double s = std::min((double)dev.Width() / size.cx, (double)dev.Height() / size.cy);
    int w = (int)(size.cx * s), h = (int)(size.cy * s);
    if (w <= 0 || h <= 0) return;
    int x = dev.left + (dev.Width() - w) / 2, y = dev.top + (dev.Height() - h) / 2;
    CDib* draw = &dib;
    CDib reduced;
    // A picture already made for its place (a pixel or two of rounding
    // over) is drawn as it is.
    if (s < 1 && (size.cx - w > 2 || size.cy - h > 2)) {
        if (!ReduceDibToFit(reduced, dib, w, h)) {
            int rw = (int)(1948 * std::sqrt((double)size.cx / size.cy));
            int rh = (int)(1948 * std::sqrt((double)size.cy / size.cx));
            if (!ReduceDibToFit(reduced, dib, rw, rh)) return;
        }
        draw = &reduced;
    }
    CSize ds = draw->GetDimensions();
    StretchDIBitsEx(pDC, x, y, w, h, 0, 0, ds.cx, ds.cy, draw->m_lpImage, (const BITMAPINFO*)draw->m_lpBMIH,
                    DIB_RGB_COLORS, SRCCOPY);
}

CDib* CPrintImageData::GetPreviewImage(long id, CPrintPhoto& photo)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        if (it->first == id) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().second.get();
        }
    size_t keep = (size_t)std::max(0, 2 * m_nPerPage);
    while (m_cache.size() > keep) m_cache.pop_back();
    auto dib = std::make_unique<CDib>();
    if (!photo.LoadDib(*dib, CacheSize())) return nullptr;
    m_cache.emplace_front(id, std::move(dib));
    return m_cache.front().second.get();
}

int CPrintImageData::PrintSize(const CRect& area, CSize image) const
{
    int w = ToDevX(area.Width()), h = ToDevY(area.Height());
    if (image.cx <= 0 || image.cy <= 0 || w <= 0 || h <= 0) return std::max(w, h);
    // The picture is decoded and resampled once, straight to the size it is
    // drawn at; one that is drawn enlarged is read whole.
    double s = std::min((double)w / image.cx, (double)h / image.cy);
    if (s >= 1) return 0;
    return std::max(1, (int)(std::max(image.cx, image.cy) * s));
}

CRect CPrintImageData::PictureArea(int x, int y) const
{
    return CRect(CPoint(x + 120, y + 120), CSize(m_nCellWidth - 240, m_nCellHeight - 480));
}

void CPrintImageData::DrawCaption(CDC* pDC, CPrintPhoto& photo, int x, int y)
{
    CFont* old = pDC->SelectObject(&m_font);
    CRect r = ToDevice(CRect(CPoint(x + 120, y + m_nCellHeight - 360), CSize(m_nCellWidth - 240, 240)));
    pDC->DrawText(photo.Title(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    pDC->SelectObject(old);
}

// ---- Thumbnail sheets ----------------------------------------------------------------------

CString CPrintPictData::ShortLabel(const char* field)
{
    static const char* const table[][2] = {
        {"写真タイトル", "タイトル"},     {"写真ファイル日本語名", "写日本語"}, {"写真ファイル情報予備", "写情報予"},
        {"写真-大分類", "写大分類"},       {"写真区分", "写真区分"},           {"工種", "工　種　"},
        {"種別", "種　別　"},             {"細別", "細　別　"},               {"工種区分予備1", "工区予１"},
        {"工種区分予備2", "工区予２"},     {"工種区分予備3", "工区予３"},       {"撮影箇所", "撮影箇所"},
        {"撮影年月日", "撮年月日"},       {"撮影情報予備1", "撮情予１"},       {"撮影情報予備2", "撮情予２"},
        {"撮影情報予備3", "撮情予３"},     {"施工管理値", "施管理値"},         {"施工管理値予備1", "施管予１"},
        {"施工管理値予備2", "施管予２"},   {"施工管理値予備3", "施管予３"},     {"状況説明予備", "状説予備"},
        {"請負者説明文", "請説明文"},     {"写真情報予備1", "写情予１"},       {"写真情報予備2", "写情予２"},
        {"写真情報予備3", "写情予３"},
    };
    for (const auto& row : table)
        if (strcmp(row[0], field) == 0) return row[1];
    return field;
}

CRect CPrintPictData::PictureArea(int x, int y) const
{
    int band = m_bInfo ? 960 : 0;
    return CRect(CPoint(x + 120, y + 120), CSize(m_nCellWidth - 240, m_nCellHeight - band - 360));
}

void CPrintPictData::DrawCaption(CDC* pDC, CPrintPhoto& photo, int x, int y)
{
    CFont* old = pDC->SelectObject(&m_font);
    int t = y + m_nCellHeight - (m_bInfo ? 960 : 0) - 240;
    if (!m_bInfo || !m_bInfoItems) {
        CRect r = ToDevice(CRect(CPoint(x + 120, t), CSize(m_nCellWidth - 240, 240)));
        pDC->DrawText(photo.Title(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    } else {
        // Three lines are always reserved; missing items leave theirs empty.
        for (int k = 0; k < 3 && k < m_labelItems.GetSize(); k++) {
            CString text;
            text.Format("%s:%s", (LPCTSTR)ShortLabel(m_labelItems[k]), (LPCTSTR)photo.Field(m_labelItems[k]));
            CRect r = ToDevice(CRect(x + 120, t + 240 * (k + 1), x + m_nCellWidth - 120, t + 240 * (k + 2)));
            pDC->DrawText(text, r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        }
    }
    pDC->SelectObject(old);
}
