// Helpers the dialogs of the library share, and control shifting.
#include "DlgUtil.h"

#include "Construction.h"
#include "DialogHeader.h"
#include "PhotobaseApp.h"
#include "SiteFields.h"
#include "SiteFieldsDlgs.h"

#include <string.h>

namespace sfdlg {

CString Text(UINT id)
{
    // Until it goes out of scope on return, this object keeps the library's module current, so
    // LoadString searches the library's own string table.
    OwnResources own;
    CString s;
    s.LoadString(id);
    return s;
}

CString Format(UINT id, const char* a, const char* b)
{
    CString s;
    // The argument count follows b, so a string used without b may hold only one text placeholder.
    if (b)
        s.Format(Text(id), a ? a : "", b);
    else
        s.Format(Text(id), a ? a : "");
    return s;
}

int Message(const char* text, UINT type) { return AfxMessageBox(text, type); }

int Message(UINT id, UINT type) { return AfxMessageBox(Text(id), type); }

CString SkipBlanks(const char* text)
{
    const char* p = text ? text : "";
    for (;;) {
        // The full-width blank is compared as two bytes, which relies on the literal being
        // compiled in a double-byte code page.
        if (*p == ' ')
            ++p;
        else if (strncmp(p, "　", 2) == 0)
            p += 2;
        else
            break;
    }
    return p;
}

CString TrimBlanks(const char* text)
{
    CString s = SkipBlanks(text);
    // Trailing blanks go from the end, a full-width one as two bytes; a
    // trail byte is never taken for the start of a blank.
    for (;;) {
        int n = s.GetLength();
        int last = 0, pos = 0;
        const char* p = s;
        // Lead bytes can only be told apart by walking from the start, so each pass rescans to
        // find where the last character begins. "AB " gives last = 2 and loses its blank; the next
        // pass finds "B" and stops.
        while (pos < n) {
            last = pos;
            pos += (IsDBCSLeadByte((BYTE)p[pos]) && pos + 1 < n) ? 2 : 1;
        }
        if (n == 0) break;
        CString tail = s.Mid(last);
        if (tail == " " || tail == "　")
            s = s.Left(last);
        else
            break;
    }
    return s;
}

int CutLength(const char* text, int limit)
{
    int n = 0;
    const char* p = text ? text : "";
    int len = (int)strlen(p);
    while (n < len) {
        int step = IsDBCSLeadByte((BYTE)p[n]) && n + 1 < len ? 2 : 1;
        // With "A" followed by a double-byte character and a limit of 2, n stays 1, since 1 + 2
        // exceeds the limit.
        if (n + step > limit) break;
        n += step;
    }
    return n;
}

// LoadIcon returns a shared icon, so callers must not destroy it.
HICON Icon(UINT id) { return ::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(id)); }

void AttachHeader(CDialogHeader& header, CWnd* dlg, const char* title, const char* desc, UINT icon, int height)
{
    header.SetTitleText(title);
    header.SetDescText(desc);
    header.SetIconHandle(Icon(icon));
    header.SetHeaderHeight(height);
    header.Init(dlg);
    header.MoveCtrls(dlg);
}

void LayoutHeader(CDialogHeader& header, CWnd* dlg)
{
    if (!header.GetSafeHwnd() || !dlg || !dlg->GetSafeHwnd()) return;
    CRect client, band;
    dlg->GetClientRect(&client);
    header.GetWindowRect(&band);
    // SWP_NOMOVE makes the zero position ignored; only the width changes.
    header.SetWindowPos(NULL, 0, 0, client.Width(), band.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    header.Invalidate();
}

ScreenMeasures& Screen()
{
    static ScreenMeasures s;
    return s;
}

void MeasureScreen()
{
    HDC dc = ::GetDC(NULL);
    int dpiX = ::GetDeviceCaps(dc, LOGPIXELSX), dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(NULL, dc);
    // An inch is 1440 twips: 96 dpi gives 15, 120 dpi gives 12, and fractions are dropped.
    Screen().twipsX = 1440 / (dpiX > 0 ? dpiX : 96);
    Screen().twipsY = 1440 / (dpiY > 0 ? dpiY : 96);
    Screen().vScroll = ::GetSystemMetrics(SM_CXVSCROLL);
    Screen().hScroll = ::GetSystemMetrics(SM_CYHSCROLL);
}

CString KijyunFile(int index)
{
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    // This must precede the fallback to index 0, which needs at least one entry.
    if (list.GetSize() == 0) return CString();
    if (index < 0 || index >= list.GetSize()) index = 0;
    return list[index].strFile;
}

int Family(CConstruction* con) { return con ? con->GetEnterKbn() : 12; }

int FindStandard(const CString& key)
{
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    // The first match wins. StandardText turns a -1 into empty text, but KijyunFile would take it
    // as the first entry.
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i].strKey == key) return (int)i;
    return -1;
}

CString StandardText(int index)
{
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    if (index < 0 || index >= list.GetSize()) return CString();
    const KIJYUNINFO& k = list[index];
    CString text;
    // A null category list leaves just the name.
    for (INT_PTR i = 0; k.pCategory && i < k.pCategory->GetSize(); ++i) text += k.pCategory->GetAt(i) + " ";
    return text + k.strName;
}

}  // namespace sfdlg

BOOL ShiftDlgItem(CWnd* pDlg, UINT nID, int dx, int dy, int mode)
{
    CWnd* item = pDlg ? pDlg->GetDlgItem((int)nID) : NULL;
    if (!item) return FALSE;
    // Any other mode skips the shift but still repaints the item.
    if (mode >= 0 && mode <= 2) OffsetDlgItem(pDlg, (int)nID, dx, dy, mode);
    return ::InvalidateRect(item->GetSafeHwnd(), NULL, TRUE);
}
