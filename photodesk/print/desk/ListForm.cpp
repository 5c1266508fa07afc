// List print forms, their printing and their file.
#include "ListForm.h"

#include "DeskPrint.h"

#include <afxdocview_.h>
#include <afxdlgs.h>

#include <Cabinet.h>
#include <Construction.h>
#include <Draft.h>
#include <PathFunc.h>
#include <PhotoCtrls.h>
#include <Picture.h>
#include <SiteFields.h>
#include <StrExt.h>
#include <win/savefile.h>

#include <algorithm>
#include <cstdio>

IMPLEMENT_SERIAL(CListFormItem, CObject, 0)
IMPLEMENT_SERIAL(CListFormData, CBPrintData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CListFormFile, CObject, 0)

namespace {

const char kPicThumb[] = "写真サムネイル";
const char kDraftThumb[] = "参考図サムネイル";

void Damaged(CArchive& ar)
{
    AfxThrowArchiveException(CArchiveException::badIndex);
    (void)ar;
}

}  // namespace

// ---- Items ---------------------------------------------------------------------------------

void CListFormItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName << (DWORD)m_nWidth << (DWORD)m_nReserved;
    } else {
        DWORD width = 0, reserved = 0;
        ar >> m_strName >> width >> reserved;
        // A column is at least a twip and narrower than any paper.
        if (width < 1 || width > 1440 * 100) Damaged(ar);
        m_nWidth = (int)width;
        m_nReserved = (int)reserved;
    }
}

// ---- Forms ---------------------------------------------------------------------------------

CListFormData::CListFormData() {}

CListFormData::~CListFormData()
{
    ClearItems();
    FreeCaches();
}

void CListFormData::ClearItems()
{
    m_strName.Empty();
    m_bSystem = 0;
    for (int i = 0; i < m_items.GetSize(); i++) delete m_items[i];
    m_items.RemoveAll();
}

void CListFormData::FreeCaches()
{
    m_picCache.clear();
    m_draftCache.clear();
}

void CListFormData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName << (DWORD)m_bSystem << (DWORD)m_nLines << (DWORD)m_items.GetSize();
        for (int i = 0; i < m_items.GetSize(); i++) ar.WriteObject(m_items[i]);
        return;
    }
    UINT schema = ar.GetObjectSchema();
    ClearItems();
    DWORD system = 0, lines = 1, count = 0;
    ar >> m_strName >> system;
    if (schema >= 1) ar >> lines;
    ar >> count;
    if (lines < 1 || lines > 9) Damaged(ar);
    // Each item takes at least its class reference and three fields.
    ar.CheckReadCount(count, 2 + 1 + 4 + 4);
    m_bSystem = system ? 1 : 0;
    m_nLines = (int)lines;
    for (DWORD i = 0; i < count; i++) {
        CObject* item = ar.ReadObject(RUNTIME_CLASS(CListFormItem));
        if (!item || !item->IsKindOf(RUNTIME_CLASS(CListFormItem))) {
            delete item;
            Damaged(ar);
        }
        m_items.Add(item);
    }
}

int CListFormData::SplitColumns(int usableWidth)
{
    m_aStart.RemoveAll();
    int running = usableWidth;
    for (int i = 0; i < m_items.GetSize(); i++) {
        int w = Item(i)->m_nWidth;
        if (running + w >= usableWidth) {
            m_aStart.Add(i);
            running = 0;
        }
        running += w;
    }
    return (int)m_aStart.GetSize();
}

int CListFormData::CalcRowsPerPage(int usableHeight)
{
    int lines = std::max(1, m_nLines);
    m_nRowsPerPage = std::max(0, (usableHeight / 240 - 1) / lines);
    return m_nRowsPerPage;
}

int CListFormData::CountTablePages()
{
    int horizontal = SplitColumns(m_nPageWidth - 960);
    int rows = CalcRowsPerPage(m_nPageHeight - 1440);
    if (horizontal == 0 || rows == 0) return 0;
    return horizontal * CountPages(rows);
}

void CListFormData::BeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CBPrintData::BeginPrinting(pDC, pInfo);
    if (m_font.GetSafeHandle()) m_font.DeleteObject();
    m_font.CreatePointFont(90, "ＭＳ 明朝", pDC);
}

void CListFormData::EndPrinting(CDC*, CPrintInfo*)
{
    if (m_font.GetSafeHandle()) m_font.DeleteObject();
}

CDib* CListFormData::GetCached(std::list<std::pair<long, std::unique_ptr<CDib>>>& cache, long id, CDBRecord* rec)
{
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->first == id) {
            cache.splice(cache.begin(), cache, it);
            return cache.front().second.get();
        }
    size_t keep = (size_t)std::max(0, 2 * m_nRowsPerPage);
    while (cache.size() > keep) cache.pop_back();
    auto dib = std::make_unique<CDib>();
    if (!rec->LoadDib(*dib, 300)) return nullptr;
    cache.emplace_front(id, std::move(dib));
    return cache.front().second.get();
}

void CListFormData::DrawItemImage(CDC* pDC, const CRect& cell, CDib& dib)
{
    // Fitted as a photo into its area on a photo sheet.
    CSize size = dib.GetDimensions();
    CRect dev = ToDevice(cell);
    if (size.cx <= 0 || size.cy <= 0 || dev.Width() <= 0 || dev.Height() <= 0) return;
    double s = std::min((double)dev.Width() / size.cx, (double)dev.Height() / size.cy);
    int w = (int)(size.cx * s), h = (int)(size.cy * s);
    if (w <= 0 || h <= 0) return;
    CDib reduced;
    CDib* draw = &dib;
    if (s < 1) {
        if (!ReduceDibToFit(reduced, dib, w, h)) return;
        draw = &reduced;
    }
    CSize ds = draw->GetDimensions();
    StretchDIBitsEx(pDC, dev.left + (dev.Width() - w) / 2, dev.top + (dev.Height() - h) / 2, w, h, 0, 0, ds.cx, ds.cy,
                    draw->m_lpImage, (const BITMAPINFO*)draw->m_lpBMIH, DIB_RGB_COLORS, SRCCOPY);
}

void CListFormData::DrawItemText(CDC* pDC, const CRect& cell, const CString& text)
{
    CRect dev = ToDevice(cell);
    CStringArray lines;
    CStrExt::DivideString(pDC, dev.Width(), lines, text);
    int height = pDC->GetTextExtent(text.IsEmpty() ? CString(" ") : text).cy;
    for (int i = 0; i < lines.GetSize() && i < m_nLines; i++) {
        CRect r(dev.left, dev.top + i * height, dev.right, dev.top + (i + 1) * height);
        pDC->DrawText(lines[i], r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
}

namespace {

// A column heading wider than its column is set in a narrower cut of the
// table's font, so that the whole name is read instead of its first half.
void DrawHeading(CDC* pDC, CFont& font, const CString& text, const CRect& r)
{
    const UINT format = DT_LEFT | DT_TOP | DT_NOPREFIX;
    int need = pDC->GetTextExtent(text).cx;
    LOGFONT lf;
    TEXTMETRIC tm;
    if (need <= r.Width() || r.Width() <= 0 || !font.GetLogFont(&lf) || !pDC->GetTextMetrics(&tm) ||
        tm.tmAveCharWidth <= 0) {
        pDC->DrawText(text, CRect(r), format);
        return;
    }
    LONG width = MulDiv(tm.tmAveCharWidth, r.Width(), need);
    for (int attempt = 0; attempt < 4 && width > 0; attempt++) {
        lf.lfWidth = width;
        CFont narrow;
        if (!narrow.CreateFontIndirect(&lf)) break;
        CFont* old = pDC->SelectObject(&narrow);
        int got = pDC->GetTextExtent(text).cx;
        if (got <= r.Width() || attempt == 3) {
            pDC->DrawText(text, CRect(r), format);
            pDC->SelectObject(old);
            return;
        }
        pDC->SelectObject(old);
        width = std::max<LONG>(1, MulDiv(width, r.Width(), got) - (attempt > 0 ? 1 : 0));
    }
    pDC->DrawText(text, CRect(r), format);
}

}  // namespace

void CListFormData::PrintPage(CDC* pDC, CPrintInfo* pInfo)
{
    int horizontal = (int)m_aStart.GetSize();
    if (horizontal == 0 || m_nRowsPerPage == 0) return;
    SetStretchMode(pDC);
    CFont* oldFont = pDC->SelectObject(&m_font);
    int P = (int)pInfo->m_nCurPage - 1;
    int v = P / horizontal, h = P % horizontal;
    int firstItem = m_aStart[h];
    int endItem = h + 1 < horizontal ? m_aStart[h + 1] : (int)m_items.GetSize();
    int page = v;
    BoxEntry* entry = FindPageCab(page);
    CCabinet* box = entry && m_pCon ? m_pCon->FindByID((int)entry->box) : nullptr;

    // Header.
    if (m_bConName && m_pCon)
        pDC->DrawText(m_pCon->Name(), ToDevice(CRect(480, 0, m_nPageWidth / 2, 720)),
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    if (m_bPageBreak) {
        CString text;
        if (m_bCabName && box) text.Format("%s(%d)", (LPCTSTR)box->Name(), horizontal * page + h + 1);
        pDC->DrawText(text, ToDevice(CRect(m_nPageWidth / 2, 0, m_nPageWidth - 960, 720)),
                      DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
    // Column headings.
    int x = 480;
    for (int i = firstItem; i < endItem; i++) {
        CListFormItem* item = Item(i);
        DrawHeading(pDC, m_font, item->m_strName, ToDevice(CRect(x + 30, 750, x + item->m_nWidth - 90, 915)));
        x += item->m_nWidth;
    }
    // The photos of this page.
    int from = 0, n = 0;
    if (m_bPageBreak) {
        if (entry) {
            from = entry->first + m_nRowsPerPage * page;
            n = std::min(m_nRowsPerPage, entry->count - m_nRowsPerPage * page);
        }
    } else {
        from = v * m_nRowsPerPage;
        n = std::min(m_nRowsPerPage, (int)m_pics.size() - from);
    }
    n = std::max(0, n);
    const int L = m_nLines;
    bool preview = pInfo->m_bPreview != 0;
    for (int j = 0; j < n; j++) {
        CPicture* pic = TakePicture(m_pCon, m_pics[from + j]);
        if (!pic) continue;  // deleted since the selection: the row stays empty
        int top = 1005 + j * L * 240, bottom = 870 + (j + 1) * L * 240;
        x = 480;
        for (int i = firstItem; i < endItem; i++) {
            CListFormItem* item = Item(i);
            CRect cell(x + 30, top, x + item->m_nWidth - 60, bottom);
            x += item->m_nWidth;
            if (item->m_strName == kPicThumb) {
                CDib full;
                CDib* dib = preview ? GetCached(m_picCache, pic->ID(), pic)
                                    : (LoadPrintDib(pic, full, std::max(ToDevX(cell.Width()), ToDevY(cell.Height()))) ? &full : nullptr);
                if (dib) DrawItemImage(pDC, cell, *dib);
            } else if (item->m_strName.Find(kDraftThumb) == 0) {
                int number = item->m_strName.Right(1)[0] - '0';
                CDraft* draft = pic->GetDraft(number - 1);
                if (!draft) continue;  // no such drawing: the cell stays empty
                CDib full;
                CDib* dib = preview ? GetCached(m_draftCache, draft->ID(), draft)
                                    : (draft->LoadDib(full, -1) ? &full : nullptr);
                if (dib) DrawItemImage(pDC, cell, *dib);
                draft->Exit();
                delete draft;
            } else {
                CString value;
                int fi = sitefields::fldPicture.FindIndex(item->m_strName);
                if (fi >= 0 && fi < sitefields::fldPicture.GetSize()) {
                    pic->GetField(sitefields::fldPicture.GetAt(fi).Name(), value);
                    sitefields::fldPicture.GetAt(fi).ConvValue(value, 0, 1, 0);
                }
                DrawItemText(pDC, cell, value);
            }
        }
        pic->Exit();
        delete pic;
    }
    // Table lines.
    CPen pen(PS_SOLID, (int)(15 / m_dScaleY), RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    int right = 480;
    for (int i = firstItem; i < endItem; i++) right += Item(i)->m_nWidth;
    int lineBottom = (n * L + 4) * 240;
    x = 480;
    DrawLine(pDC, CPoint(x, 720), CPoint(x, lineBottom));
    for (int i = firstItem; i < endItem; i++) {
        x += Item(i)->m_nWidth;
        DrawLine(pDC, CPoint(x, 720), CPoint(x, lineBottom));
    }
    DrawLine(pDC, CPoint(480, 720), CPoint(right, 720));
    for (int i = 0; i <= n; i++) DrawLine(pDC, CPoint(480, (i * L + 4) * 240), CPoint(right, (i * L + 4) * 240));
    pDC->SelectObject(oldPen);
    // Footer.
    CString footer;
    if (m_bPageNo) footer.Format("- %d/%d -", (int)pInfo->m_nCurPage, (int)pInfo->GetMaxPage());
    pDC->DrawText(footer, ToDevice(CRect(480, m_nPageHeight - 720, 480 + m_nPageWidth - 960, m_nPageHeight)),
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    pDC->SelectObject(oldFont);
}

// ---- The form file -------------------------------------------------------------------------

CListFormFile::~CListFormFile()
{
    RemoveAll();
}

void CListFormFile::RemoveAll()
{
    for (int i = 0; i < m_forms.GetSize(); i++) delete m_forms[i];
    m_forms.RemoveAll();
}

void CListFormFile::RemoveForm(CListFormData* form)
{
    for (int i = 0; i < m_forms.GetSize(); i++)
        if (m_forms[i] == form) {
            m_forms.RemoveAt(i);
            delete form;
            return;
        }
}

CListFormData* CListFormFile::FindForm(const char* name, const CListFormData* skip) const
{
    for (int i = 0; i < m_forms.GetSize(); i++)
        if (Form(i) != skip && Form(i)->m_strName == name) return Form(i);
    return nullptr;
}

void CListFormFile::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << (DWORD)m_forms.GetSize();
        for (int i = 0; i < m_forms.GetSize(); i++) ar.WriteObject(m_forms[i]);
        return;
    }
    RemoveAll();
    DWORD count = 0;
    ar >> count;
    // Each form takes at least a class reference, its name and three fields.
    ar.CheckReadCount(count, 2 + 1 + 12);
    for (DWORD i = 0; i < count; i++) {
        CObject* form = ar.ReadObject(RUNTIME_CLASS(CListFormData));
        if (!form || !form->IsKindOf(RUNTIME_CLASS(CListFormData))) {
            delete form;
            Damaged(ar);
        }
        m_forms.Add(form);
    }
}

int CListFormFile::Load(const char* path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        // No file yet: it is written at the first save. What is in memory
        // is the whole list then; reading again later would add the forms
        // that save wrote to those still held.
        m_strPath = path;
        CFileStatus status;
        if (!CFile::GetStatus(path, status)) m_bLoaded = 1;
        return 0;
    }
    CListFormFile read;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        ar.AllowLoadClass(RUNTIME_CLASS(CListFormData));
        ar.AllowLoadClass(RUNTIME_CLASS(CListFormItem));
        read.Serialize(ar);
        ar.Close();
        // Anything after the forms is not ours either.
        if (file.GetPosition() != file.GetLength()) AfxThrowArchiveException(CArchiveException::badIndex, path);
    } catch (CException* e) {
        e->Delete();
        m_strDamaged = path;
        if (m_strPath == path) m_strPath.Empty();
        return 0;
    }
    // The forms read first, then those made in memory meanwhile.
    CObArray forms;
    for (int i = 0; i < read.m_forms.GetSize(); i++) forms.Add(read.m_forms[i]);
    read.m_forms.RemoveAll();
    for (int i = 0; i < m_forms.GetSize(); i++) forms.Add(m_forms[i]);
    m_forms.RemoveAll();
    m_forms.Append(forms);
    m_strPath = path;
    m_strDamaged.Empty();
    m_bLoaded = 1;
    return 1;
}

int CListFormFile::Save(const char* path)
{
    CString target = path && *path ? CString(path) : m_strPath;
    if (target.IsEmpty() || target == m_strDamaged) return 0;
    // Written beside the file and renamed over it: a failed write leaves the
    // old forms whole.
    win::SaveFile save(target);
    if (!save.Begin()) return 0;
    try {
        CFile file(save.TempPath(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store, 4096);
        Serialize(ar);
        ar.Close();
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    if (!save.Commit()) return 0;
    return 1;
}

CString CListFormFile::DefaultPath()
{
    char base[MAX_PATH] = "";
    if (!GetAppDataFolder(base)) return CString();
    CString folder = base;
    if (folder.Right(1) != "\\") folder += "\\";
    folder += "Zelk Arden Inc\\Norvix OSTREL\\ListForm\\";
    spPath maker;
    maker.LmkDir(folder);
    return folder + "listform";
}
