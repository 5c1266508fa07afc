// The bitmap file dialog with its preview and the background dialog.
#include "ThumbFileDialog.h"

#include <afxbmp.h>
#include <stdlib.h>

#include <vector>

#include "ApiInternal.h"
#include "XRegKey.h"

namespace {

// Lets the user pick a bitmap file with a live preview and choose a background that is kept in the
// registry. CheckedBmp loads a file and draws it scaled, for the preview through GetUserBmp and
// for the thumbnail through MakeThumb. CDlgBackImage reads the registry in OnInitDialog, follows
// the chosen entry in m_nSelect while it is open, and writes the registry only in OnOK.
const char kBackKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\BACK";
const char kBmpFilter[] = "ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp||";
const int kThumb = 64;
const UINT kBackground1 = 255, kBackground2 = 1025, kPlaceholder = 1023;

// A BMP file read whole and checked before any of it is used.
struct CheckedBmp {
    // The pixels pointer aims into this buffer, so it is valid only while the buffer is neither
    // resized nor destroyed.
    std::vector<BYTE> file;
    std::vector<DWORD> info;   // the plain header, aligned for its fields
    const BYTE* pixels = nullptr;
    int width = 0, height = 0;

    bool Load(const char* path)
    {
        CFile f;
        if (!path || !f.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
        ULONGLONG size = f.GetLength();
        // 54 bytes is the 14-byte file header plus a 40-byte BITMAPINFOHEADER. Both limits are
        // tested before the resize, so a huge file is refused without allocating memory for it.
        if (size < 54 || size > AFX_BMP_MAX_IMAGE + (1u << 20)) return false;
        file.resize((size_t)size);
        if (f.Read(file.data(), (UINT)size) != size) return false;
        AFX_BMPLAYOUT layout;
        if (!AfxCheckBmpFile(file.data(), file.size(), TRUE, &layout)) return false;
        // Rounds the byte count up to whole DWORDs: 40 bytes take 10 elements, 42 would take 11.
        info.resize((AfxBmpPlainInfoSize(layout) + 3) / 4);
        AfxCopyBmpPlainInfo(file.data() + 14, layout, info.data());
        const BITMAPINFOHEADER* h = reinterpret_cast<const BITMAPINFOHEADER*>(info.data());
        width = h->biWidth;
        // A negative biHeight marks rows stored top-down. Only the row count is kept here; the
        // header in info keeps its sign, which StretchDIBits needs to draw the picture the right
        // way up.
        height = abs(h->biHeight);
        // The offset of the pixels is stored low byte first, so bytes 36 04 00 00 (hex) give
        // 0x436, or 1078.
        DWORD offset = file[10] | (file[11] << 8) | (file[12] << 16) | ((DWORD)file[13] << 24);
        pixels = file.data() + offset;
        return width > 0 && height > 0;
    }

    // Draws the picture into a new bitmap of the canvas size, stretched to
    // w by h at the top left.
    bool Draw(CBitmap& out, CSize canvas, int w, int h, int mode) const
    {
        CDC screen;
        screen.Attach(::GetDC(NULL));
        bool ok = out.CreateCompatibleBitmap(&screen, canvas.cx, canvas.cy) != FALSE;
        if (ok) {
            CDC mem;
            mem.CreateCompatibleDC(&screen);
            CBitmap* old = mem.SelectObject(&out);
            // The white shows wherever the picture does not reach: a 640 by 320 file drawn as 64
            // by 32 leaves the lower half of a 64 by 64 canvas white.
            mem.FillSolidRect(0, 0, canvas.cx, canvas.cy, RGB(255, 255, 255));
            mem.SetStretchBltMode(mode);
            ok = mem.StretchDIBits(0, 0, w, h, 0, 0, width, height, pixels,
                                   reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY) != 0;
            // A bitmap still selected into a DC cannot be deleted, so this must come before the
            // DeleteObject below.
            mem.SelectObject(old);
        }
        ::ReleaseDC(NULL, screen.Detach());
        // On failure the caller gets an empty object, which SetOwnImage relies on when it creates
        // the placeholder in the same CBitmap.
        if (!ok) out.DeleteObject();
        return ok;
    }
};

// A bitmap of the library's resources scaled to 64 by 64.
BOOL ScaledResource(UINT id, CBitmap& out)
{
    CBitmap source;
    if (!source.LoadBitmap(id)) return FALSE;
    BITMAP bm;
    source.GetBitmap(&bm);
    CDC screen;
    screen.Attach(::GetDC(NULL));
    BOOL ok = out.CreateCompatibleBitmap(&screen, kThumb, kThumb);
    if (ok) {
        CDC from, to;
        from.CreateCompatibleDC(&screen);
        to.CreateCompatibleDC(&screen);
        CBitmap* oldFrom = from.SelectObject(&source);
        CBitmap* oldTo = to.SelectObject(&out);
        to.SetStretchBltMode(COLORONCOLOR);
        // Fills the whole square without keeping the proportions, unlike MakeThumb.
        to.StretchBlt(0, 0, kThumb, kThumb, &from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        from.SelectObject(oldFrom);
        to.SelectObject(oldTo);
    }
    ::ReleaseDC(NULL, screen.Detach());
    return ok;
}

}  // namespace

// ------------------------------------------------------------- file dialog

IMPLEMENT_DYNAMIC(CThumbFileDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CThumbFileDialog, CFileDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CThumbFileDialog::CThumbFileDialog(BOOL bOpen, const char* defExt, const char* fileName, unsigned long flags,
                                   const char* filter, CWnd* pParent)
    : CFileDialog(bOpen, defExt, fileName, flags, filter, pParent)
{
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.hInstance = rc::ThisModule();
    m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_THUMBFILE);
}

CThumbFileDialog::~CThumbFileDialog() {}

BOOL CThumbFileDialog::OnInitDialog() { return CFileDialog::OnInitDialog(); }

// Returns the width of the scaled bitmap, -1 if the file cannot be loaded or drawn, or 0 after an
// MFC exception, so only a positive result means success.
int CThumbFileDialog::GetUserBmp(const char* path, CBitmap& bitmap, int height)
{
    try {
        CheckedBmp bmp;
        if (height <= 0 || !bmp.Load(path)) return -1;
        // Keeps the proportions: 640 by 480 at height 200 gives width 266. The product is formed
        // in 64 bits so that it cannot overflow an int. A very narrow picture can come out as 0
        // and is raised to 1.
        int width = (int)((long long)height * bmp.width / bmp.height);
        if (width < 1) width = 1;
        int mode = GetRegStretchBltMode() ? HALFTONE : COLORONCOLOR;
        return bmp.Draw(bitmap, CSize(width, height), width, height, mode) ? width : -1;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}

void CThumbFileDialog::OnFileNameChange()
{
    CWnd* frame = GetDlgItem(IDC_THUMBFILE_PREVIEW);
    if (!frame) return;
    CRect r;
    frame->GetWindowRect(&r);
    ScreenToClient(&r);
    // The old preview has to go first, because a new bitmap can only be created in an empty
    // CBitmap. If the new file cannot be loaded, the object stays empty and OnPaint draws nothing.
    m_bmpPreview.DeleteObject();
    int width = GetUserBmp(GetPathName(), m_bmpPreview, r.Height());
    if (width > 0) frame->SetWindowPos(NULL, 0, 0, width, r.Height(), SWP_NOMOVE | SWP_NOZORDER);
    frame->ShowWindow(SW_SHOW);
    Invalidate();
}

void CThumbFileDialog::OnPaint()
{
    // Constructed before the early return because it validates the update region; otherwise
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    CWnd* frame = GetDlgItem(IDC_THUMBFILE_PREVIEW);
    if (!frame || !m_bmpPreview.GetSafeHandle()) return;
    CRect r;
    frame->GetWindowRect(&r);
    ScreenToClient(&r);
    BITMAP bm;
    m_bmpPreview.GetBitmap(&bm);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&m_bmpPreview);
    dc.BitBlt(r.left, r.top, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}

// ------------------------------------------------------------- background

BEGIN_MESSAGE_MAP(CDlgBackImage, CDialog)
ON_BN_CLICKED(IDC_BACK_USE, OnUse)
ON_BN_CLICKED(IDC_BACK_NONE, OnNone)
ON_CBN_SELCHANGE(IDC_BACK_LIST, OnSelchangeImage)
ON_BN_CLICKED(IDC_BACK_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CDlgBackImage::CDlgBackImage(CWnd* pParent) : CDialog(IDD_BACKIMAGE, pParent), m_nSelect(2) {}

CDlgBackImage::~CDlgBackImage() {}

BOOL CDlgBackImage::MakeThumb(const char* path, CBitmap& out, CSize* fitted)
{
    try {
        CheckedBmp bmp;
        if (!bmp.Load(path)) return FALSE;
        int w = kThumb, h = kThumb;
        // The longer side becomes 64 and the other follows in proportion, but never below 1: 640
        // by 480 gives 64 by 48, and 1000 by 10 gives 64 by 1.
        if (bmp.width >= bmp.height)
            h = (int)std::max<long long>(1, (long long)kThumb * bmp.height / bmp.width);
        else
            w = (int)std::max<long long>(1, (long long)kThumb * bmp.width / bmp.height);
        // Set before drawing, so the size is filled in even when Draw fails.
        if (fitted) *fitted = CSize(w, h);
        return bmp.Draw(out, CSize(kThumb, kThumb), w, h, COLORONCOLOR);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

void CDlgBackImage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BACK_LIST, m_cmbImage);
    DDX_Text(pDX, IDC_BACK_PATH, m_strPath);
}

void CDlgBackImage::SetOwnImage()
{
    CBitmap image;
    if (!MakeThumb(m_strPath, image, NULL)) ScaledResource(kPlaceholder, image);
    // Replace needs an existing entry 0, so OnInitDialog adds the placeholder before calling this
    // method.
    if (image.GetSafeHandle()) m_imageList.Replace(0, &image, (CBitmap*)NULL);
}

BOOL CDlgBackImage::OnInitDialog()
{
    CDialog::OnInitDialog();
    bool use = true;
    HKEY key = NULL;
    m_nSelect = 2;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kBackKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char value[261] = {0};
        // One byte less than the zeroed buffer is offered, so the text stays terminated even if
        // the stored value has no null.
        DWORD type = 0, size = sizeof value - 1;
        if (RegQueryValueEx(key, "BACKTYPE", NULL, &type, (LPBYTE)value, &size) == ERROR_SUCCESS && type == REG_SZ) {
            // Only the first character counts. Any other value, such as "2", keeps the defaults:
            // background on, entry 2.
            if (value[0] == '1') m_nSelect = 1;
            else if (value[0] == 'U') m_nSelect = 0;
            else if (value[0] == 'N') use = false;
        }
        char path[MAX_PATH + 1] = {0};
        // The previous query overwrote size with the length it found, so it must be set again.
        size = sizeof path - 1;
        if (RegQueryValueEx(key, "IMAGEPATH", NULL, &type, (LPBYTE)path, &size) == ERROR_SUCCESS && type == REG_SZ)
            m_strPath = path;
        RegCloseKey(key);
    }
    CheckRadioButton(IDC_BACK_USE, IDC_BACK_NONE, use ? IDC_BACK_USE : IDC_BACK_NONE);

    m_imageList.Create(kThumb, kThumb, ILC_COLOR32, 3, 1);
    CBitmap placeholder, first, second;
    ScaledResource(kPlaceholder, placeholder);
    m_imageList.Add(&placeholder, (CBitmap*)NULL);
    SetOwnImage();
    // The order of adding fixes the indexes: 0 is the user's own image, 1 and 2 the built-in ones.
    // The combo box items and m_nSelect use the same numbers.
    ScaledResource(kBackground1, first);
    m_imageList.Add(&first, (CBitmap*)NULL);
    ScaledResource(kBackground2, second);
    m_imageList.Add(&second, (CBitmap*)NULL);
    m_cmbImage.SetImageList(&m_imageList);
    for (int i = 0; i < 3; ++i) {
        CString text;
        if (i == 0)
            text = "（画像の指定）";
        else
            text.Format("背景 %02d", i);
        COMBOBOXEXITEM item = {};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        item.iItem = i;
        item.pszText = text.GetBuffer(0);
        item.iImage = item.iSelectedImage = i;
        m_cmbImage.InsertItem(&item);
        text.ReleaseBuffer();
    }
    m_cmbImage.SetCurSel(m_nSelect);
    // The base OnInitDialog transferred the data before the path was read from the registry, so a
    // second transfer is needed to show it.
    UpdateData(FALSE);
    EnableControls();
    return TRUE;
}

void CDlgBackImage::EnableControls()
{
    BOOL use = IsDlgButtonChecked(IDC_BACK_USE);
    for (int id : {IDC_BACK_GROUP, IDC_BACK_LIST}) GetDlgItem(id)->EnableWindow(use);
    // The path and browse controls need both the background switched on and entry 0 chosen.
    BOOL own = use && m_nSelect == 0;
    for (int id : {IDC_BACK_PATH, IDC_BACK_BROWSE}) GetDlgItem(id)->EnableWindow(own);
}

void CDlgBackImage::OnUse() { EnableControls(); }

void CDlgBackImage::OnNone() { EnableControls(); }

void CDlgBackImage::OnSelchangeImage()
{
    m_nSelect = m_cmbImage.GetCurSel();
    EnableControls();
}

void CDlgBackImage::OnBrowse()
{
    // Fetches a path typed by hand, so the file dialog starts from it.
    UpdateData(TRUE);
    CThumbFileDialog dlg(TRUE, "*.bmp", m_strPath, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kBmpFilter, this);
    if (dlg.DoModal() != IDOK || dlg.GetPathName().IsEmpty()) return;
    m_strPath = dlg.GetPathName();
    SetOwnImage();
    // SetCurSel sends no selection message, so OnSelchangeImage does not run and m_nSelect must be
    // set here, before EnableControls reads it.
    m_nSelect = 0;
    m_cmbImage.SetCurSel(0);
    UpdateData(FALSE);
    EnableControls();
}

void CDlgBackImage::OnOK()
{
    UpdateData(TRUE);
    HKEY key = NULL;
    DWORD disp = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kBackKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, &disp) == ERROR_SUCCESS) {
        CString type;
        BOOL use = IsDlgButtonChecked(IDC_BACK_USE);
        if (!use)
            type = "N";
        else if (m_nSelect == 0)
            type = "U";
        else
            type.Format("%d", m_nSelect);
        // The length includes the terminating null, as REG_SZ requires. The codes match those
        // OnInitDialog reads: N for none, U for the own image, otherwise the entry number.
        RegSetValueEx(key, "BACKTYPE", 0, REG_SZ, (const BYTE*)(LPCTSTR)type, (DWORD)type.GetLength() + 1);
        // The own image's path is kept whenever it is the chosen entry, so
        // that switching the background off and on again finds it.
        if (m_nSelect == 0)
            RegSetValueEx(key, "IMAGEPATH", 0, REG_SZ, (const BYTE*)(LPCTSTR)m_strPath, (DWORD)m_strPath.GetLength() + 1);
        RegCloseKey(key);
    }
    EndDialog(IDOK);
}
