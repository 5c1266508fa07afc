// Adding reference drawings: from image files chosen in the file dialog with
// its preview and title panel, from the clipboard, and from a scanner.
#include "PlanInternal.h"

#include <algorithm>
#include <cmath>

#include "Cabinet.h"
#include "Construction.h"
#include "DBSystem.h"
#include "DraCab.h"
#include "Dib.h"
#include "Draft.h"
#include "ImageWnd.h"
#include "Picture.h"
#include "StrExt.h"
#include "Thumbnail.h"
#include "XRegKey.h"
#include "imgfile.h"
#include "win/displayname.h"
#include "win/pathmap.h"
#include "resource.h"

namespace {

// Label and pattern pairs, separated by bars and closed by a double bar, as CFileDialog expects.
// Patterns within one pair are separated by semicolons.
const char kFilter[] =
    "ｻﾎﾟｰﾄﾌｧｲﾙ(*.jpg,*.tif,*.pcd,*.fpx,*.bmp,*.dib,*.dxf)|*.jpg;*.tif;*.pcd;*.fpx;*.bmp;*.dib;*.dxf|"
    "JPEG(*.jpg);TIFF(*.tif)|*.jpg;*tif|PhotoCD(*.pcd)|*.pcd|ﾌﾗｯｼｭPix(*.fpx)|*.fpx|"
    "ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp,*.dib)|*.bmp;*.dib|DXF(*.dxf)|*.dxf||";
// In a multiple selection the folder and all chosen names share one buffer, so it has to be far
// longer than a single path.
const int kNameBuffer = 78000;

// A well-formed header whose picture has no pixels (width or height 0).
bool PackedDibIsEmpty(const void* p, SIZE_T size)
{
    // A block too short to hold a header counts as not empty. In CreateDib it then falls through
    // to PackedDibFits, which refuses it.
    if (!p || size < sizeof(BITMAPINFOHEADER)) return false;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(p);
    return h->biSize >= sizeof(BITMAPINFOHEADER) && h->biSize <= size && h->biPlanes == 1 &&
           (h->biWidth == 0 || h->biHeight == 0);
}

// A packed DIB from outside (the clipboard, a scanner) is used only when
// its header describes a picture that the block really holds.
bool PackedDibFits(const void* p, SIZE_T size)
{
    if (!p || size < sizeof(BITMAPINFOHEADER)) return false;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(p);
    // A negative height is accepted because it marks a picture stored from the top row down; only
    // a height of 0 is refused.
    if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > size || h->biWidth <= 0 || h->biHeight == 0 ||
        h->biPlanes != 1)
        return false;
    switch (h->biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    if (h->biCompression != BI_RGB && h->biCompression != BI_BITFIELDS) return false;
    // A biClrUsed of 0 means the full table for depths up to 8 bits: 2, 16 or 256 entries for 1, 4
    // and 8 bits. Deeper pictures then have no table.
    unsigned long long colors = h->biClrUsed ? h->biClrUsed : (h->biBitCount <= 8 ? (1u << h->biBitCount) : 0);
    if (colors > 256) return false;
    // The pixels begin after the header, the colour table and, with BI_BITFIELDS, three masks of 4
    // bytes each.
    unsigned long long header = h->biSize + colors * sizeof(RGBQUAD) + (h->biCompression == BI_BITFIELDS ? 12 : 0);
    // Rows are padded to a multiple of 4 bytes. A width of 10 at 24 bits is 240 bits: (240 + 31) /
    // 32 * 4 gives 32 bytes, not 30.
    unsigned long long stride = ((unsigned long long)h->biWidth * h->biBitCount + 31) / 32 * 4;
    // The height is widened before its sign is changed, since the lowest 32-bit value has no
    // positive counterpart in 32 bits.
    unsigned long long rows = (unsigned long long)(h->biHeight < 0 ? -(long long)h->biHeight : h->biHeight);
    // With a 40-byte header, 10 by 10 pixels at 24 bits need 40 + 32 * 10 = 360 bytes. Even the
    // largest width, height and depth stay below the 64-bit limit, so the sum cannot wrap round to
    // a small value.
    return header + stride * rows <= size;
}

}  // namespace

// ================================================================ The file dialog

IMPLEMENT_DYNAMIC(CDraFileDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CDraFileDialog, CFileDialog)
ON_EN_KILLFOCUS(IDC_FD_TITLE, OnKillFocusTitle)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDraFileDialog::CDraFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                               LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd), m_pDib(NULL),
      m_pPreview(new CImage), m_pNames(new char[kNameBuffer])
{
    memset(m_pNames, 0, kNameBuffer);
    // The base class has put the name in its own buffer, which is about to be replaced, so it is
    // copied again here. lstrcpyn cuts a long name and still ends it with a null.
    if (lpszFileName) lstrcpyn(m_pNames, lpszFileName, kNameBuffer);
    // From here the dialog reads and writes the larger buffer. It must live as long as the dialog
    // object, because GetNextPathName still walks through it after DoModal has returned.
    m_ofn.lpstrFile = m_pNames;
    m_ofn.nMaxFile = kNameBuffer;
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.hInstance = rc::ThisModule();
    m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_DRAFILEDLG);
    m_strTitle = "参考図の追加";
    // The structure keeps only the pointer, so the text is held in a member and not in a local
    // string.
    m_ofn.lpstrTitle = m_strTitle;
    // The dialog's own OK button adds the chosen files.
    SetControlText(IDOK, "追加");
}

CDraFileDialog::~CDraFileDialog()
{
    // The preview goes first because it may still be showing m_pDib.
    delete m_pPreview;
    delete m_pDib;
    delete[] m_pNames;
}

BOOL CDraFileDialog::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    // Before these three calls the wrappers have no window. OnInitDone and OnFileNameChange test
    // for that, so a size or selection message that comes early does nothing to the panel.
    m_pPreview->SubclassDlgItem(IDC_FD_PREVIEW, this);
    m_title.SubclassDlgItem(IDC_FD_TITLE, this);
    m_guide.SubclassDlgItem(IDC_FD_GUIDE, this);
    // The title can be typed only while a single readable picture is chosen; OnFileNameChange
    // switches the field on and off.
    m_title.EnableWindow(FALSE);
    return TRUE;
}

void CDraFileDialog::OnInitDone()
{
    // The guidance reaches the right edge of the panel.
    if (!m_guide.GetSafeHwnd()) return;
    CRect client, g;
    GetClientRect(&client);
    m_guide.GetWindowRect(&g);
    ScreenToClient(&g);
    // The width ends 4 pixels before the client edge: with a client width of 400 and the left side
    // at 10 it becomes 386. The height is kept.
    m_guide.MoveWindow(g.left, g.top, client.right - g.left - 4, g.Height());
}

void CDraFileDialog::OnSize(UINT nType, int cx, int cy)
{
    CFileDialog::OnSize(nType, cx, cy);
    OnInitDone();
}

void CDraFileDialog::OnFileNameChange()
{
    if (!m_title.GetSafeHwnd()) return;
    CString path = GetPathName();
    std::string linux;
    // Only a path that has an extension and that ResolvePath accepts is tried as a picture.
    // Everything else takes the branch that empties the panel.
    bool single = !ExtOf(path).IsEmpty() && win::ResolvePath(path, linux);
    CDib* dib = new CDib;
    if (single && FileCheck::LoadDib(*dib, path, 128, 1)) {
        // SetDib hands back the picture shown until now. Normally that is m_pDib, which is deleted
        // just below, so it is compared first to avoid deleting it twice.
        CDib* old = m_pPreview->SetDib(dib, 0);
        if (old != m_pDib) delete old;
        delete m_pDib;
        m_pDib = dib;
        // Named as the user knows the file, not by its short alias.
        CString title = NameNoExt(win::DisplayNameOf(path).c_str());
        CStrExt::ConvStdString(title);
        m_title.EnableWindow(TRUE);
        m_title.SetWindowText(title);
    } else {
        delete dib;
        // The preview lets go of the picture before the picture is deleted, so it cannot paint
        // from freed memory.
        m_pPreview->SetDib(NULL, 0);
        delete m_pDib;
        m_pDib = NULL;
        m_title.SetWindowText("");
        m_title.EnableWindow(FALSE);
    }
}

// A new folder starts without a chosen file name.
void CDraFileDialog::OnFolderChange()
{
    if (m_ofn.lpstrFile && m_ofn.nMaxFile) m_ofn.lpstrFile[0] = '\0';
}

// The title is copied to a member as the field loses the focus, since the control's window no
// longer exists when OnDraftAdd carries on after DoModal.
void CDraFileDialog::OnKillFocusTitle()
{
    CString text;
    m_title.GetWindowText(text);
    CStrExt::ConvStdString(text);
    m_strDraName = text;
}

void CDraFileDialog::OnOK() { EndDialog(IDOK); }

// ================================================================ The page's commands

BOOL CDraftPage::RefuseSecondDrawing(int adding)
{
    // The limit holds only when the page belongs to a photo and the construction is of this kind;
    // in other cases any number may be added.
    if (!m_pPicture || !IsConstructionKind7()) return FALSE;
    // With no drawing yet, adding 1 gives 0 + 1 and passes. With one present, 1 + 1 is refused,
    // and choosing three files at once is refused even on an empty page.
    if (m_arDraft.GetSize() + adding <= 1 && adding <= 1) return FALSE;
    ::MessageBox(m_hWnd, "営繕工事では２枚以上の参考図は登録できません。", AppCaption(), MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

void CDraftPage::OnDraftAdd()
{
    // Asked once before the dialog, so that nobody chooses files in vain, and again below when the
    // number of chosen files is known.
    if (RefuseSecondDrawing(1)) return;
    CStringArray paths;
    CString title;
    {
        PlanResources res;
        CDraFileDialog dlg(TRUE, "*.jpg", NULL, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY |
                                                    OFN_OVERWRITEPROMPT, kFilter, this);
        if (dlg.DoModal() != IDOK) return;
        // Paths and title are copied out here because the dialog and its name buffer end with this
        // block.
        for (POSITION pos = dlg.GetStartPosition(); pos;) paths.Add(dlg.GetNextPathName(pos));
        title = dlg.GetDraName();
    }
    if (RefuseSecondDrawing((int)paths.GetSize())) return;
    // A title from the dialog is given to all the files; when it is empty, CreateDraft names each
    // drawing after its own file. The first failure ends the loop, and the drawings added before
    // it stay.
    for (int i = 0; i < paths.GetSize(); ++i)
        if (!CreateDraft(paths[i], title)) break;
}

// The record is made in the open box if there is one, otherwise directly in the construction, and
// the result is NULL when there is neither. The selected box's label is recounted because it shows
// the number of drawings.
CDraft* CDraftPage::NewDraft(const char* title)
{
    if (m_pDraCab) {
        CDraft* record = m_pDraCab->CreateDra(title);
        if (HTREEITEM sel = m_tree.GetSelectedItem()) CountTree(sel, 0);
        return record;
    }
    return m_pConstruction ? m_pConstruction->CreateDra(title) : NULL;
}

// Takes back what NewDraft made when the picture could not be stored. m_pDraCab must be the same
// as at creation, since it decides the ownership: a box's record is left to the box, while a
// record made by the construction is also deleted here.
void CDraftPage::DiscardDraft(CDraft* record)
{
    if (m_pDraCab) {
        m_pDraCab->DeleteDra(record);
        if (HTREEITEM sel = m_tree.GetSelectedItem()) CountTree(sel, 0);
    } else {
        m_pConstruction->DeleteDra(record);
        delete record;
    }
}

int CDraftPage::CreateDraft(const char* path, const char* title)
{
    if (!path || !*path) return 0;
    // Refused formats are sorted out before a record exists, so there is nothing to take back.
    if (FileCheck::IsTiffLZW(path) || FileCheck::IsTiffG3(path)) {
        ::MessageBox(m_hWnd, "サポートされていないファイル形式です。", AppCaption(), MB_OK | MB_ICONERROR);
        return 0;
    }
    CString name = title ? title : "";
    if (name.IsEmpty()) {
        name = NameNoExt(win::DisplayNameOf(path).c_str());
        CStrExt::ConvStdString(name);
    }
    CDraft* record = NewDraft(name);
    if (!record) return 0;
    record->SetLock();
    record->Init();
    // Here 0 counts as success and only a negative result as failure, unlike the calls that pass a
    // bitmap, which need a result above 0. On failure the record is closed before it is discarded.
    if (record->AddDraft(path) < 0) {
        record->Exit();
        DiscardDraft(record);
        return 0;
    }
    record->Exit();
    // Only a drawing with neither box nor photo is kept in m_arOwned. A box keeps its own records,
    // and with a photo AddNewDraftThumb deletes the object once the link is made.
    if (!m_pDraCab && !m_pPicture) m_arOwned.Add(record);
    AddNewDraftThumb(record, name);
    return 1;
}

void CDraftPage::AddNewDraftThumb(CDraft* drawing, const char* title)
{
    // The clipboard and scanner commands pass on their result unchecked, so NULL simply means that
    // nothing was added.
    if (!drawing) return;
    CDBRecord* item = drawing;
    if (m_pPicture) {
        // The new drawing belongs to the photo through its link.
        m_pPicture->Init(0);
        CDraftLink* link = m_pPicture->CreateDlk(drawing, NULL);
        m_pPicture->Exit();
        // The link was made from the drawing, so the object must live until here. Callers must not
        // use their pointer after this call when a photo is open, and the page shows the link in
        // its place.
        if (!m_pDraCab) delete drawing;
        if (!link) return;
        item = link;
    }
    // ReLoadThumb removes entries from this array, the thumbnails and the list by one common
    // index, so the three must be filled in the same order.
    m_arDraft.Add(reinterpret_cast<CObject*>(item));
    AddItemViews(item, title);
    m_pThumb->EnsureVisible(m_pThumb->GetCount() - 1);
    ++m_nDraCount;
    ReloadTitle();
    if (m_pPicture) SendLinkNotice();
}

// Queues a message that names the current user, together with the construction's ID and that of
// the photo's box, or 0 if the photo has no box. Without a database, construction or photo nothing
// is queued.
void CDraftPage::SendLinkNotice()
{
    if (!m_pDBSystem || !m_pConstruction || !m_pPicture) return;
    CString user, format, text;
    CDBSystem::GetCurName(user);
    {
        PlanResources res;
        format.LoadString(IDS_LINK_CHANGED);
    }
    text.Format(format, (LPCTSTR)("『" + user + "』さん"));
    long box = m_pPicture->ItemCab() ? m_pPicture->ItemCab()->ID() : 0;
    CDBSystem::QueSameConUserMsg((int)m_pConstruction->ID(), (int)box, 1024, text);
}

// ---- The clipboard -----------------------------------------------------------------------

void CDraftPage::OnDraftClip()
{
    if (RefuseSecondDrawing(1) || !m_pConstruction) return;
    CString title;
    m_pConstruction->GetDefaultDraName(title);
    // The title goes by reference: CreateDraft may convert it, and the converted text is then used
    // for the thumbnail as well.
    CDraft* drawing = CreateDraft(title);
    if (drawing && !m_pDraCab && !m_pPicture) m_arOwned.Add(drawing);
    AddNewDraftThumb(drawing, title);
}

CDraft* CDraftPage::CreateDraft(CString& title)
{
    if (title.IsEmpty()) return NULL;
    CStrExt::ConvStdString(title);
    CDib dib;
    // The picture is fetched before the record is created, so a clipboard without a usable picture
    // leaves no trace in the database.
    if (!CreateDib(dib)) return NULL;
    CSize size = dib.GetDimensions();
    // CreateDib reports success for a picture without pixels and leaves dib unfilled, so that the
    // user gets this message instead of silence.
    if (size.cx <= 0 || size.cy <= 0) {
        ::MessageBox(m_hWnd, "画像サイズが不正です。", AppCaption(), MB_OK | MB_ICONEXCLAMATION);
        return NULL;
    }
    CDraft* record = NewDraft(title);
    if (!record) return NULL;
    record->Init();
    if (record->AddDraft(dib) <= 0) {
        record->Exit();
        DiscardDraft(record);
        title.Empty();
        return NULL;
    }
    record->Exit();
    return record;
}

int CDraftPage::CreateDib(CDib& dib)
{
    // The clipboard stays open until the end of this method, because CreateBitmap and
    // CreateMetaPict rely on handles that are valid only while it is open.
    if (!::OpenClipboard(m_hWnd)) return 0;
    int made = 0;
    // The order is a preference when several formats are offered: a metafile first, then a DIB,
    // and a device bitmap last.
    if (::IsClipboardFormatAvailable(CF_METAFILEPICT)) {
        made = CreateMetaPict(dib, ::GetClipboardData(CF_METAFILEPICT));
    } else if (::IsClipboardFormatAvailable(CF_DIB)) {
        HANDLE h = ::GetClipboardData(CF_DIB);
        const void* p = h ? ::GlobalLock(h) : NULL;
        SIZE_T size = h ? ::GlobalSize(h) : 0;
        // A DIB with colour masks is taken in its bitmap form when the clipboard offers one.
        // Without that form it goes through the checks below like other DIBs.
        if (p && static_cast<const BITMAPINFOHEADER*>(p)->biCompression == BI_BITFIELDS &&
            ::IsClipboardFormatAvailable(CF_BITMAP)) {
            ::GlobalUnlock(h);
            made = CreateBitmap(dib);
        } else if (p && PackedDibIsEmpty(p, size)) {
            // A picture without pixels: the caller refuses its size.
            ::GlobalUnlock(h);
            made = 1;
        } else if (p && PackedDibFits(p, size)) {
            // The clipboard keeps its block: the picture takes a copy.
            BYTE* copy = new BYTE[size];
            memcpy(copy, p, size);
            ::GlobalUnlock(h);
            made = dib.AttachMemory(copy, TRUE);
        } else if (p) {
            ::GlobalUnlock(h);
        }
    } else if (::IsClipboardFormatAvailable(CF_BITMAP)) {
        made = CreateBitmap(dib);
    }
    ::CloseClipboard();
    return made ? 1 : 0;
}

int CDraftPage::CreateBitmap(CDib& dib)
{
    // The handle remains the clipboard's property: it is selected and read here but not deleted.
    HBITMAP h = (HBITMAP)::GetClipboardData(CF_BITMAP);
    if (!h) return 0;
    BITMAP bm = {};
    if (!::GetObject(h, sizeof bm, &bm)) return 0;
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return 1;  // size-less: the caller refuses it
    CDC screen;
    // The screen's DC must go back through ReleaseDC. It is detached at the end because the CDC
    // destructor would call DeleteDC on it.
    screen.Attach(::GetDC(NULL));
    CDC src, dst;
    src.CreateCompatibleDC(&screen);
    dst.CreateCompatibleDC(&screen);
    CBitmap copy;
    copy.CreateCompatibleBitmap(&screen, bm.bmWidth, bm.bmHeight);
    HGDIOBJ oldSrc = src.SelectObject(h);
    CBitmap* oldDst = dst.SelectObject(&copy);
    dst.SetStretchBltMode(GetRegStretchBltMode() ? HALFTONE : COLORONCOLOR);
    dst.StretchBlt(0, 0, bm.bmWidth, bm.bmHeight, &src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so both old
    // bitmaps go back before it is called.
    src.SelectObject(oldSrc);
    dst.SelectObject(oldDst);
    CSize size(bm.bmWidth, bm.bmHeight);
    BOOL ok = dib.GetDIBits(&dst, &copy, &size, 24);
    ::ReleaseDC(NULL, screen.Detach());
    return ok ? 1 : 0;
}

int CDraftPage::CreateMetaPict(CDib& dib, HANDLE hMetaPict)
{
    if (!hMetaPict || ::GlobalSize(hMetaPict) < sizeof(METAFILEPICT)) return 0;
    const void* p = ::GlobalLock(hMetaPict);
    if (!p) return 0;
    METAFILEPICT pict;
    // The structure is copied so that the block can be unlocked before the drawing starts.
    memcpy(&pict, p, sizeof pict);
    ::GlobalUnlock(hMetaPict);
    if (!pict.hMF) return 0;
    // The desktop's size, or the picture's own for the scalable modes.
    CSize size, viewport;
    CreateMapMode(pict.mm, pict.xExt, pict.yExt, size, viewport);
    CDC screen;
    screen.Attach(::GetDC(NULL));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    BOOL ok = bitmap.CreateCompatibleBitmap(&screen, size.cx, size.cy);
    if (ok) {
        CBitmap* old = dc.SelectObject(&bitmap);
        // A new bitmap has undefined contents and a metafile need not paint everything. A new
        // memory DC has a white brush, so the background becomes white.
        dc.PatBlt(0, 0, size.cx, size.cy, PATCOPY);  // the current brush
        dc.SetMapMode(pict.mm);
        // Only these two modes use a viewport extent; in the others the scale is fixed by the mode
        // itself.
        if (pict.mm == MM_ISOTROPIC || pict.mm == MM_ANISOTROPIC) dc.SetViewportExt(viewport);
        ok = dc.PlayMetaFile(pict.hMF);
        // Back to pixel units, and the bitmap out of the DC, before GetDIBits reads it.
        dc.SetMapMode(MM_TEXT);
        dc.SelectObject(old);
        ok = ok && dib.GetDIBits(&dc, &bitmap, &size, 24);
    }
    ::ReleaseDC(NULL, screen.Detach());
    return ok ? 1 : 0;
}

// Both sizes are filled in on every path. FALSE means that they are the desktop's size, TRUE that
// they come from the metafile's extents; CreateMetaPict uses them either way.
BOOL CDraftPage::CreateMapMode(LONG mapMode, LONG xExt, LONG yExt, CSize& bitmap, CSize& viewport)
{
    int horzRes = 1024, vertRes = 768, horzSize = 270, vertSize = 203;
    if (HDC dc = ::GetDC(NULL)) {
        horzRes = ::GetDeviceCaps(dc, HORZRES);
        vertRes = ::GetDeviceCaps(dc, VERTRES);
        horzSize = ::GetDeviceCaps(dc, HORZSIZE);
        vertSize = ::GetDeviceCaps(dc, VERTSIZE);
        ::ReleaseDC(NULL, dc);
    }
    // All four serve as divisors or factors below, so a device that reports 0 must not lead to a
    // division by zero or an empty picture.
    horzRes = std::max(1, horzRes), vertRes = std::max(1, vertRes);
    horzSize = std::max(1, horzSize), vertSize = std::max(1, vertSize);
    CSize desktop(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    if (desktop.cx <= 0 || desktop.cy <= 0) desktop = CSize(horzRes, vertRes);
    bitmap = viewport = desktop;
    if (mapMode != MM_ISOTROPIC && mapMode != MM_ANISOTROPIC) return FALSE;
    if (xExt == 0 || yExt == 0) return FALSE;
    double w, h;
    // On a display 1920 pixels and 480 mm wide, an extent of 5000 by 2500 (50 by 25 mm) gives 1920
    // * 5000 / 480 / 100 = 200 by 100 pixels.
    if (xExt > 0 && yExt > 0) {
        // Hundredths of a millimetre at the display's pixels per millimetre
        // (the horizontal one for both directions).
        w = (double)horzRes * xExt / horzSize / 100;
        h = (double)horzRes * yExt / horzSize / 100;
    } else {
        // Only the aspect ratio is known: the largest picture of that ratio
        // that fits the desktop, never a negative or empty size.
        double ax = std::fabs((double)xExt), ay = std::fabs((double)yExt);
        double pxPerUnitX = (double)horzRes / horzSize / 100, pxPerUnitY = (double)vertRes / vertSize / 100;
        // The smaller factor is the one at which the first side reaches the desktop's edge. With
        // 1920 by 1080 pixels on 480 by 270 mm and extents of -400 and -300, the factors are 1920
        // / 16 = 120 and 1080 / 12 = 90. The result is 1440 by 1080.
        double e = std::min(desktop.cx / (ax * pxPerUnitX), desktop.cy / (ay * pxPerUnitY));
        w = e * ax * pxPerUnitX;
        h = e * ay * pxPerUnitY;
    }
    // A picture far larger than any screen keeps its shape within the limit.
    double over = std::max(w, h) / kMaxMetaPixels;
    // Both sides are divided by the same number: a picture twice as wide as the limit is halved in
    // both directions.
    if (over > 1) w /= over, h /= over;
    // Rounded to the nearest pixel and at least 1, since a very flat picture could otherwise round
    // to a height of 0.
    bitmap.cx = (LONG)std::max(1.0, std::floor(w + 0.5));
    bitmap.cy = (LONG)std::max(1.0, std::floor(h + 0.5));
    viewport = bitmap;
    return TRUE;
}

// ---- The scanner -------------------------------------------------------------------------

void CDraftPage::OnDraftTwain()
{
    if (RefuseSecondDrawing(1)) return;
    SetShowUI(TRUE);
    // The scanned picture comes back through DibReceived.
    Acquire(AfxGetMainWnd());
}

// The block belongs to this method, which frees it whether or not the drawing could be stored.
void CDraftPage::DibReceived(HGLOBAL hDib)
{
    if (!hDib) return;
    if (m_pConstruction) {
        CString title;
        m_pConstruction->GetDefaultDraName(title);
        CDraft* drawing = CreateDraftFromTw(title, hDib);
        // Unlike the clipboard command, this does not ask for an open box: a scanned record is
        // made by the construction even then.
        if (drawing && !m_pPicture) m_arOwned.Add(drawing);
        AddNewDraftThumb(drawing, title);
    }
    ::GlobalFree(hDib);
}

CDraft* CDraftPage::CreateDraftFromTw(CString& title, HGLOBAL hDib)
{
    if (title.IsEmpty() || !m_pConstruction) return NULL;
    CStrExt::ConvStdString(title);
    const void* bits = ::GlobalLock(hDib);
    // A failed lock gives a null pointer, which PackedDibFits refuses as well.
    if (!PackedDibFits(bits, ::GlobalSize(hDib))) {
        ::GlobalUnlock(hDib);
        title.Empty();
        return NULL;
    }
    // Scanned drawings go to the construction, not to the selected box.
    CDraft* record = m_pConstruction->CreateDra(title);
    if (!record) {
        ::GlobalUnlock(hDib);
        return NULL;
    }
    record->SetLock();
    record->Init();
    // The block stays locked until AddDraft has returned, because the record reads the picture
    // straight from it.
    int stored = record->AddDraft((BITMAPINFO*)bits);
    ::GlobalUnlock(hDib);
    record->Exit();
    if (stored > 0) return record;
    // DiscardDraft would turn to the open box, but this record was made by the construction, so it
    // is taken back here directly.
    m_pConstruction->DeleteDra(record);
    delete record;
    title.Empty();
    return NULL;
}

void CDraftPage::CloseDsRequest() { CloseSource(); }

void CDraftPage::TwainError(TW_ERR e)
{
    static const char* const details[] = {
        "(データソースマネージャのオープンに失敗しました。)",
        "(データソースのオープンに失敗しました。)",
        "(データソースを使用可能な状態に設定できませんでした。)",
        "\"capability set outside state 4 (SOURCE_OPEN)\"",
        "\"capability set failed\""};
    CString text = "TWAIN機器が設定されていません。\n";
    // Codes 0 to 4 pick their text from the table, so its order must follow the values of TW_ERR.
    // Other codes, negative ones included, get the general text.
    text += (int)e >= 0 && (int)e < 5 ? details[e] : "(不明なエラーです。)";
    ::MessageBox(m_hWnd, text, AppCaption(), MB_OK | MB_ICONEXCLAMATION);
}
