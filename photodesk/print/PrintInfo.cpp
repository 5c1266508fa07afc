// The construction information as ruled two-column tables (item, value):
// the basic and software information of the delivery standard, then the
// construction's own fields. A trial run of the first page finds where the
// construction part breaks onto a second page.
#include "PrintJobs.h"

#include <afxdocview_.h>
#include <afxdlgs.h>

#include <Construction.h>
#include <PhotoCtrls.h>
#include <SiteFields.h>

#include <algorithm>

CPrintInfoData::CPrintInfoData()
{
    for (int i = 0; i < 10; i++) {
        m_aKind[i] = INFO_ALL;
        m_aFirst[i] = m_aEnd[i] = 0;
    }
}

void CPrintInfoData::BeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CBPrintData::BeginPrinting(pDC, pInfo);
    if (m_font.GetSafeHandle()) m_font.DeleteObject();
    m_font.CreatePointFont(90, "ＭＳ 明朝", pDC);
}

void CPrintInfoData::EndPrinting(CDC*, CPrintInfo*)
{
    if (m_font.GetSafeHandle()) m_font.DeleteObject();
}

void CPrintInfoData::LoadTexts()
{
    m_basicNames.Copy(sitefields::aryXmlFoundNam);
    m_basicValues.Copy(sitefields::aryXmlFoundDat);
    m_softNames.Copy(sitefields::aryXmlSoftNam);
    m_softValues.Copy(sitefields::aryXmlSoftDat);
    m_fieldNames.RemoveAll();
    m_fieldViews.RemoveAll();
    for (int i = 0; i < sitefields::fldConstruction.GetSize(); i++) {
        m_fieldNames.Add(sitefields::fldConstruction.GetAt(i).Name());
        m_fieldViews.Add(sitefields::fldConstruction.GetAt(i).View());
    }
}

CString CPrintInfoData::FieldValue(int index)
{
    CString value;
    if (m_pCon && index >= 0 && index < m_fieldNames.GetSize()) m_pCon->GetFieldData(m_fieldNames[index], value);
    return value;
}

CString CPrintInfoData::InfoTitle(const CStringArray& basic, const CStringArray& soft)
{
    CString title;
    if (basic.GetSize() > 0) title = "基礎";
    if (soft.GetSize() > 0) title += title.IsEmpty() ? "ソフトウェア" : "・ソフトウェア";
    if (!title.IsEmpty()) title += "情報";
    return title;
}

int CPrintInfoData::PenWidth() const
{
    return std::max(1, (int)(15 / m_dScaleX));
}

void CPrintInfoData::PrintPage(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_pCon) m_nEnterKbn = m_pCon->GetEnterKbn();
    SetStretchMode(pDC);
    int p = std::min(9, std::max(0, (int)pInfo->m_nCurPage - 1));
    m_nRight = (int)(pDC->GetDeviceCaps(HORZRES) * m_dScaleX) - 480;
    int bottomLimit = (int)(pDC->GetDeviceCaps(VERTRES) * m_dScaleY) - 720;
    int pw = PenWidth();
    CFont* old = pDC->SelectObject(&m_font);
    int y = 735;
    int kind = m_aKind[p];
    if (kind == INFO_ALL || kind == INFO_BASIC) {
        CString title = InfoTitle(m_basicNames, m_softNames);
        pDC->DrawText(title, ToDevice(CRect(480 + pw, 735, m_nRight, 1023)),
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        y = 1023;
        for (int i = 0; i < m_basicNames.GetSize(); i++) {
            CString value = i < m_basicValues.GetSize() ? m_basicValues[i] : CString();
            y += DrawRow(pDC, ToDevice(CRect(480, y, m_nRight, y)), value, m_basicNames[i],
                         i == m_basicNames.GetSize() - 1);
        }
        for (int i = 0; i < m_softNames.GetSize(); i++) {
            CString value = i < m_softValues.GetSize() ? m_softValues[i] : CString();
            y += DrawRow(pDC, ToDevice(CRect(480, y, m_nRight, y)), value, m_softNames[i],
                         i == m_softNames.GetSize() - 1);
        }
        if (!title.IsEmpty()) y += 576;
    }
    if (kind == INFO_ALL || kind == INFO_CONSTRUCTION) {
        int n = (int)m_fieldNames.GetSize();
        if (m_bSplit && p == 0) {
            m_aFirst[0] = 0;
            m_aEnd[0] = n;
        }
        pDC->DrawText("工事情報", ToDevice(CRect(480 + pw, y, m_nRight, y + 288)),
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        y += 288;
        int end = std::min(m_aEnd[p], n);
        for (int i = std::max(0, m_aFirst[p]); i < end; i++) {
            CString value = FieldValue(i);
            if (value.GetLength() == 8 && m_fieldNames[i].Find("日") >= 0)
                value = value.Left(4) + "-" + value.Mid(4, 2) + "-" + value.Right(2);
            y += DrawRow(pDC, ToDevice(CRect(480, y, m_nRight, y)), value, m_fieldViews[i], i == end - 1);
            if (m_bSplit && y > bottomLimit && i + 1 < end && p + 1 < 10) {
                m_aKind[p + 1] = INFO_CONSTRUCTION;
                m_aFirst[p + 1] = i + 1;
                m_aEnd[p + 1] = n;
                m_aEnd[p] = i + 1;
                pInfo->SetMaxPage(pInfo->m_nCurPage + 1);
                break;
            }
        }
    }
    pDC->SelectObject(old);
}

int CPrintInfoData::DrawRow(CDC* pDC, const CRect& rect, CString value, CString name, bool last)
{
    int pw = PenWidth();
    CPen pen(PS_SOLID, pw, RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    if (name.IsEmpty()) name = " ";
    if (value.IsEmpty()) value = " ";
    int nameWidth = (m_nEnterKbn >= 8 && m_nEnterKbn <= 10) ? 2880 : 1872;
    int divider = rect.left + ToDevX(nameWidth);
    CRect cell = WrapText(pDC, CRect(divider + pw, rect.top, rect.right - pw, rect.top), value);
    int bottom = cell.bottom;
    pDC->DrawText(name, CRect(rect.left + pw, rect.top, divider - pw, bottom),
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    pDC->MoveTo(rect.left, bottom);
    pDC->LineTo(rect.left, rect.top);
    pDC->LineTo(rect.right, rect.top);
    pDC->LineTo(rect.right, bottom);
    if (last) {
        pDC->MoveTo(rect.left, bottom);
        pDC->LineTo(rect.right, bottom);
    }
    pDC->MoveTo(divider, rect.top);
    pDC->LineTo(divider, bottom);
    pDC->SelectObject(oldPen);
    return (int)((bottom - rect.top) * m_dScaleY);
}

CRect CPrintInfoData::WrapText(CDC* pDC, CRect cell, const CString& text)
{
    int width = std::max(1, cell.Width());
    CString joined;
    const char* rest = text;
    int left = (int)strlen(rest);
    while (left > 0) {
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
        if (!joined.IsEmpty()) joined += "\n";
        joined += CString(rest, take);
        rest += take;
        left -= take;
    }
    CRect m(cell.left, cell.top, cell.right, cell.top);
    pDC->DrawText(joined, m, DT_CALCRECT | DT_NOPREFIX);
    cell.bottom = cell.top + m.Height() + ToDevY(72);
    CRect draw(cell.left, cell.top + ToDevY(36), cell.right, cell.bottom);
    pDC->DrawText(joined, draw, DT_NOPREFIX);
    return cell;
}
