// The information sheet: the basic and software information, then the
// construction information, as ruled two-column tables (label, value). A
// trial run of the first page, drawing nothing, finds where the
// construction table breaks onto further pages.
#include "PrintJobs.h"

#include <afxdlgs.h>

#include <DiskInfo.h>
#include <PhotoCtrls.h>
#include <StrExt.h>

#include <algorithm>
#include <cmath>

namespace {

// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX prints an ampersand as it
// stands. Labels and headings use these flags and stay on one line; values go through WrapText.
const UINT kText = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

}  // namespace

void CPrintInfoData::BeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CBPrintData::BeginPrinting(pDC, pInfo);
    // A CFont takes a new font only while it holds none, so one left from an earlier BeginPrinting
    // goes first.
    if (m_font.GetSafeHandle()) m_font.DeleteObject();
    // The size is in tenths of a point, 9 points here, scaled to the resolution of the DC passed
    // in.
    m_font.CreatePointFont(90, "ＭＳ 明朝", pDC);
    m_sizePage = PrintableTwips(pDC);
    if (m_pSource) m_pSource->LoadInfoTexts(*this);
}

void CPrintInfoData::EndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CBPrintData::EndPrinting(pDC, pInfo);
    if (m_font.GetSafeHandle()) m_font.DeleteObject();
}

// Leaves one page with the empty row range [0, 0). Until a trial run has filled m_end, a drawing
// run prints no construction rows.
void CPrintInfoData::ResetPages(int kind)
{
    m_kinds.assign(1, kind);
    m_first.assign(1, 0);
    m_end.assign(1, 0);
    m_nPageCount = 1;
}

// Both give "基礎・ソフトウェア情報", the software alone "ソフトウェア情報". With neither the title stays empty, and
// PrintPage then leaves out the gap below the tables.
CString CPrintInfoData::InfoTitle(bool basic, bool soft)
{
    CString title;
    if (basic) title = "基礎";
    if (soft) title += title.IsEmpty() ? "ソフトウェア" : "・ソフトウェア";
    if (!title.IsEmpty()) title += "情報";
    return title;
}

CString CPrintInfoData::DateValue(const CString& label, const CString& value)
{
    // "20240315" becomes "2024-03-15"; a value of another length, or under a label without "日", is
    // returned unchanged.
    if (value.GetLength() == 8 && label.Find("日") >= 0)
        return value.Left(4) + "-" + value.Mid(4, 2) + "-" + value.Mid(6, 2);
    return value;
}

int CPrintInfoData::GetPenWidth() const
{
    return std::max(1, ToDevX(15));
}

// Works in device units and returns rc with its bottom set by the number of lines. The height
// doesn't depend on draw, so the trial run and the drawing run agree on it.
CRect CPrintInfoData::WrapText(CDC* pDC, CRect rc, LPCTSTR text, BOOL draw)
{
    int width = std::max(1, rc.Width());
    CString joined;
    const char* rest = text ? text : "";
    int left = (int)strlen(rest);
    int lines = 0;
    while (left > 0) {
        // Each line starts from all the remaining text and is cut back from the end until it fits
        // the width.
        int take = left;
        while (take > 1) {
            CRect m(0, 0, width, 0);
            pDC->DrawText(CString(rest, take), m, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            if (m.Width() <= width) break;
            // One byte shorter, two when the cut would split a character.
            take -= GetDbcsCutState(rest, take - 1) == 2 ? 2 : 1;
        }
        // A line always takes at least one character, so that the wrap ends.
        if (take < 1 || GetDbcsCutState(rest, take) == 2) take = std::min(left, GetDbcsCutState(rest, 1) == 2 ? 2 : 1);
        // The final DrawText has neither DT_SINGLELINE nor DT_WORDBREAK, so it breaks lines only
        // at line breaks in the text.
        if (!joined.IsEmpty()) joined += "\n";
        joined += CString(rest, take);
        rest += take;
        left -= take;
        lines++;
    }
    TEXTMETRIC tm = {};
    pDC->GetTextMetrics(&tm);
    int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : ToDevY(180);
    CRect out = rc;
    // An empty text still takes one line. The 72 twips are the padding, of which 36 go above the
    // text: at 15 twips per pixel, two lines of 12 pixels give 24 + 5 = 29.
    out.bottom = rc.top + std::max(lines, 1) * lineHeight + ToDevY(72);
    if (draw) {
        CRect t(rc.left, rc.top + ToDevY(36), rc.right, out.bottom);
        pDC->DrawText(joined, t, DT_LEFT | DT_NOPREFIX);
    }
    return out;
}

// Takes twips, works in pixels and returns the row's height in twips, which the callers add to y.
int CPrintInfoData::DrawInfoRow(CDC* pDC, int left, int top, int right, LPCTSTR label, LPCTSTR value, BOOL last)
{
    int pen = GetPenWidth();
    CString l = label && *label ? label : " ", v = value && *value ? value : " ";
    double labelWidth = (m_nFormatKind >= 8 && m_nFormatKind <= 10) ? 2.0 * 1440 : 1.3 * 1440;
    int L = ToDevX(left), T = ToDevY(top), R = ToDevX(right), G = ToDevX(left + labelWidth);
    BOOL draw = !m_bPaginate;
    // The value alone sets the row's height. Its box starts flat at T, one pen width clear of the
    // rules on both sides.
    CRect box = WrapText(pDC, CRect(G + pen, T, R - pen, T), v, draw);
    int B = box.bottom;
    if (draw) {
        CRect lr(L + pen, T, G - pen, B);
        pDC->DrawText(l, &lr, kText | DT_LEFT);
        CPen p(PS_SOLID, pen, RGB(0, 0, 0));
        CPen* old = pDC->SelectObject(&p);
        pDC->MoveTo(L, B);
        pDC->LineTo(L, T);
        pDC->LineTo(R, T);
        pDC->LineTo(R, B);
        // Other rows leave their bottom open, as the next row's top rule closes them.
        if (last) {
            pDC->MoveTo(L, B);
            pDC->LineTo(R, B);
        }
        pDC->MoveTo(G, T);
        pDC->LineTo(G, B);
        // The pen must leave the DC before p is destroyed.
        pDC->SelectObject(old);
    }
    // With 15 twips per pixel, a row of 29 pixels returns 435.
    return (int)std::lround((B - T) * m_dScaleY);
}

int CPrintInfoData::DrawTable(CDC* pDC, int x, int x1, int y, const std::vector<Row>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        y += DrawInfoRow(pDC, x, y, x1, rows[i].label, rows[i].value, i + 1 == rows.size());
    return y;
}

int CPrintInfoData::DrawConstructionTable(CDC* pDC, int x, int x1, int y, int page, int limit)
{
    const std::vector<Row>& rows = m_construction;
    int n = (int)rows.size();
    if (m_bPaginate) {
        // Every row is measured; the row that takes y past the limit ends
        // its page, and the next page goes on after it, as many pages as
        // the table takes.
        m_kinds.resize(1);
        // Only the first page's kind is kept, since ResetPages chose it; the row ranges are found
        // anew.
        m_first.assign(1, 0);
        m_end.assign(1, 0);
        for (int r = 0; r < n; ++r) {
            y += DrawInfoRow(pDC, x, y, x1, rows[r].label, rows[r].value, FALSE);
            // The crossing row stays on its page. If row 19 of 30 crosses, the page ends at 20 and
            // the next begins there. A crossing last row opens no further page.
            if (y > limit && r + 1 < n) {
                m_end.back() = r + 1;
                m_kinds.push_back(INFO_CONSTRUCTION);
                m_first.push_back(r + 1);
                m_end.push_back(r + 1);
                // Must match where PrintPage starts the table on a page of construction
                // information alone, 735 plus the 288 of the heading, or the breaks found would
                // not fit the pages drawn.
                y = 735 + 288;
            }
        }
        m_end.back() = n;
        return (int)m_kinds.size() - 1;
    }
    if (page < 0 || page >= (int)m_first.size()) return 0;
    int first = m_first[page], end = std::min(m_end[page], n);
    // The last row of each page counts as last, so a table split over pages is closed at the
    // bottom of every part.
    for (int r = first; r < end; ++r)
        y += DrawInfoRow(pDC, x, y, x1, rows[r].label, rows[r].value, r + 1 == end);
    return 0;
}

void CPrintInfoData::PrintPage(CDC* pDC, CPrintInfo* pInfo)
{
    SetStretchMode(pDC);
    if (m_sizePage.cx <= 0) m_sizePage = PrintableTwips(pDC);
    int x1 = m_sizePage.cx - 480, limit = m_sizePage.cy - 720;
    CFont* oldFont = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    int p = (int)(pInfo ? pInfo->m_nCurPage : 1);
    // Pages count from 1, the vectors from 0. A page past the recorded ones is taken as
    // construction information, for which DrawConstructionTable then draws no rows.
    int kind = p - 1 < (int)m_kinds.size() ? m_kinds[p - 1] : INFO_CONSTRUCTION;
    int y = 735;
    if (kind == INFO_ALL || kind == INFO_BASIC) {
        if (!m_bPaginate) {
            CRect head(ToDevX(480), ToDevY(735), ToDevX(x1), ToDevY(1023));
            pDC->DrawText(m_strBasicTitle, &head, kText | DT_LEFT);
        }
        // Runs in the trial too, because the y it returns decides how much of the first page is
        // left for the construction table.
        y = DrawTable(pDC, 480, x1, 1023, m_basic);
        if (!m_soft.empty()) y = DrawTable(pDC, 480, x1, y, m_soft);
        if (!m_strBasicTitle.IsEmpty()) y += 576;
    }
    if (kind == INFO_ALL || kind == INFO_CONSTRUCTION) {
        if (!m_bPaginate) {
            CRect head(ToDevX(480), ToDevY(y), ToDevX(x1), ToDevY(y + 288.0));
            pDC->DrawText("工事情報", &head, kText | DT_LEFT);
        }
        int more = DrawConstructionTable(pDC, 480, x1, y + 288, p - 1, limit);
        if (m_bPaginate) {
            // The trial run passes the page count on to the print information, whose last page
            // bounds the printing loop.
            m_nPageCount = 1 + more;
            if (pInfo) pInfo->SetMaxPage((UINT)m_nPageCount);
        }
    }
    // EndPrinting deletes m_font, so it must not stay selected in the DC.
    pDC->SelectObject(oldFont);
}
