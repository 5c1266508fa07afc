// The photo add dialog: folder tree, file list with preview, and the choice
// of files or of a whole folder for registration.
#include "DlgPicAdd.h"

#include "ImageWnd.h"
#include "MainOption.h"
#include "PathFunc.h"
#include "PhotoCtrls.h"
#include "StrExt.h"
#include "imgfile.h"
#include "Dib.h"
#include "shell/shell.h"

#include <shellapi.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <win/codepage.h>
#include <win/displayname.h>
#include <win/pathmap.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <cstdlib>

#ifndef INDEXTOOVERLAYMASK
// Lets the user pick photo files or a whole folder, and hands the choice back as a list of paths
// or, when boxes are wanted for a folder, as a count. Selecting a folder in the tree fills the
// list, whose items point to Entry objects the dialog owns; sorting, preview and name field work
// from these entries. The type checks decide which files count as photos, in the list and in a
// folder walk alike. OnInitDialog restores folder, checks, placement and bar position from
// MainOption; OnDestroy saves the folder and layout, and OnOK the checks.
#define INDEXTOOVERLAYMASK(i) ((UINT)(i) << 8)
#endif

// Static, so it outlives the dialog: OnDestroy stores the folder here, and OnInitDialog falls back
// on it when MainOption holds no path.
CString CDlgPicAdd::s_strLastFolder;

namespace {

// The extensions of the six file types, in the order of their checks.
const char* const kTypeExt[CDlgPicAdd::kTypeCount] = {
    ".bmp;.dib", ".jpg;.jpeg;.jpe;.jif;.jiff", ".fpx", ".pcd", ".tif;.tiff", ".dxf",
};
// The check boxes of the six types, same order.
const UINT kTypeIds[CDlgPicAdd::kTypeCount] = {
    IDC_ADD_BMP, IDC_ADD_JPEG, IDC_ADD_FPX, IDC_ADD_PCD, IDC_ADD_TIFF, IDC_ADD_DXF,
};
// Column widths in twips.
const int kColumnTwips[5] = {2160, 1008, 1440, 1152, 720};
// The index of a name is also the index of its text in Entry::text, which CompareColumn relies on.
const char* const kColumnNames[5] = {"名前", "ｻｲｽﾞ", "種類", "更新日付", "属性"};
// In pixels; Layout also uses it as the least width left to the tree and to the list.
const int kDragBarWidth = 4;
// The shortcut overlay of the system's icons.
const int kLinkOverlay = 2;

int TwipsPerPixel()
{
    CDC* dc = CWnd::GetDesktopWindow() ? CWnd::GetDesktopWindow()->GetDC() : NULL;
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSX) : 96;
    if (dc) CWnd::GetDesktopWindow()->ReleaseDC(dc);
    // An inch has 1440 twips, so 96 dpi gives 15 twips per pixel and 120 dpi gives 12.
    return dpi > 0 ? 1440 / dpi : 15;
}

// The folder with its trailing backslash; a name ending in a double-byte
// character whose second byte is 0x5C still gets one.
CString WithSlash(const CString& folder)
{
    CString f(folder);
    if (!f.IsEmpty() && f[f.GetLength() - 1] != '/') path::AddPathDelimiter(f);
    return f;
}

// The type name of a file when the shell gives none.
CString FallbackTypeName(const CString& fileName, DWORD attrs)
{
    // Folder is tested before shortcut and shortcut before extension, so a folder called "a.jpg"
    // is still described as a folder.
    if (attrs & CDlgPicAdd::kAttrFolder) return "ファイル フォルダ";
    if (attrs & CDlgPicAdd::kAttrLink) return "ショートカット";
    CString ext = CStrExt::GetFileNameExt(fileName);
    ext.MakeLower();
    static const struct {
        const char* ext;
        const char* name;
    } kNames[] = {
        {".jpg", "JPEG イメージ"}, {".jpeg", "JPEG イメージ"}, {".jpe", "JPEG イメージ"}, {".jif", "JPEG イメージ"},
        {".jiff", "JPEG イメージ"}, {".bmp", "ビットマップ イメージ"}, {".dib", "ビットマップ イメージ"},
        {".tif", "TIFF イメージ"}, {".tiff", "TIFF イメージ"}, {".pcd", "Photo CD イメージ"},
        {".fpx", "FlashPix イメージ"}, {".dxf", "DXF 図面"}, {".png", "PNG イメージ"}, {".gif", "GIF イメージ"},
    };
    for (const auto& n : kNames)
        if (ext == n.ext) return n.name;
    // The extension includes its dot: ".psd" becomes "PSD ファイル", while a lone dot or no extension
    // gets the plain word.
    if (ext.GetLength() > 1) {
        CString up = ext.Mid(1);
        up.MakeUpper();
        return up + " ファイル";
    }
    return "ファイル";
}

// The date with its four-digit year and the time of day, "2026/12/18 15:40":
// a two-digit year reads ambiguously beside the photos' own dates.
CString TimeText(const CTime& t)
{
    CString text;
    // Fixed widths with the year first make the text sort by date, as CompareColumn needs for the
    // date column.
    text.Format("%04d/%02d/%02d %02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute());
    return text;
}

// Shortcuts are symbolic links and desktop entries; other files are not
// opened to find out, so listing a folder of large photos reads none of them.
bool IsLinkFile(const CString& path, CString* target)
{
    std::string local;
    struct stat st;
    CString tail = path.Right(8);
    // lstat looks at the link itself, where stat would follow it and report the file behind. The
    // path is resolved only when the extension did not match.
    bool candidate = tail.CompareNoCase(".desktop") == 0 ||
                     (win::ResolvePath(path, local) && lstat(local.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    if (!candidate) return false;
    std::string t;
    if (shell::ReadLink(path, &t, NULL) != S_OK) return false;
    if (target) *target = t.c_str();
    return true;
}

bool IsFolderPath(const CString& path)
{
    DWORD attr = ::GetFileAttributes(path);
    // INVALID_FILE_ATTRIBUTES has the directory bit set too, so it is ruled out first; a shortcut
    // to a missing folder is therefore not opened.
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPicAdd, CSizingDlg)
    ON_WM_SIZE()
    ON_WM_SIZING()
    ON_WM_DESTROY()
    ON_NOTIFY(TVN_SELCHANGED, IDC_ADD_TREE, OnTreeSelChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_ADD_LIST, OnItemChanged)
    ON_NOTIFY(NM_CLICK, IDC_ADD_LIST, OnListClick)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_ADD_LIST, OnColumnClick)
    ON_BN_CLICKED(IDC_ADD_JPEG, OnTypeCheck)
    ON_BN_CLICKED(IDC_ADD_BMP, OnTypeCheck)
    ON_BN_CLICKED(IDC_ADD_PCD, OnTypeCheck)
    ON_BN_CLICKED(IDC_ADD_FPX, OnTypeCheck)
    ON_BN_CLICKED(IDC_ADD_TIFF, OnTypeCheck)
    ON_BN_CLICKED(IDC_ADD_DXF, OnTypeCheck)
    ON_BN_CLICKED(IDC_ADD_BULK, OnBulk)
    ON_BN_CLICKED(IDC_ADD_SUBFOLDERS, OnSubFolders)
    ON_BN_CLICKED(IDC_ADD_COUNT, OnCount)
    ON_BN_CLICKED(IDC_ADD_LISTVIEW, OnListView)
    ON_BN_CLICKED(IDC_ADD_DETAILVIEW, OnDetailView)
END_MESSAGE_MAP()

CDlgPicAdd::CDlgPicAdd(CConstruction* con, CWnd* parent)
    : CSizingDlg(IDD, parent),
      CPicFileImport(con),
      m_nResultMode(0),
      m_nResultCount(0),
      m_bBulk(FALSE),
      m_bSubFolders(FALSE),
      m_bCreateBoxes(FALSE),
      m_hSysIcons(NULL),
      m_pPreview(new CImage),
      m_pDragBar(new CDragBar),
      m_nSortColumn(0),
      m_bSortDescending(0),
      m_bInSelectionFix(0),
      m_sizeMin(0, 0),
      m_sizeClient(0, 0)
{
    for (int i = 0; i < kTypeCount; i++) m_aTypes[i] = MainOption.m_aRegImgTypes[i];
}

CDlgPicAdd::~CDlgPicAdd()
{
    ClearEntries();
    delete m_pPreview;
    delete m_pDragBar;
}

void CDlgPicAdd::DoDataExchange(CDataExchange* pDX)
{
    CSizingDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ADD_TREE, m_tree);
    DDX_Control(pDX, IDC_ADD_LIST, m_list);
    DDX_Check(pDX, IDC_ADD_BULK, m_bBulk);
    DDX_Check(pDX, IDC_ADD_SUBFOLDERS, m_bSubFolders);
    DDX_Check(pDX, IDC_ADD_BOXES, m_bCreateBoxes);
}

BOOL CDlgPicAdd::IsTargetFile(const char* path)
{
    CString ext = CStrExt::GetFileNameExt(path);
    if (ext.IsEmpty()) return FALSE;
    for (int type = 0; type < kTypeCount; type++) {
        if (!m_aTypes[type]) continue;
        CString list(kTypeExt[type]);
        // The list is cut at its semicolons: in ".tif;.tiff" the first one is at 4, so ".tif" is
        // compared and the next entry starts at 5. Whole entries are compared, so ".ti" does not
        // match.
        int start = 0;
        for (;;) {
            int semi = list.Find(';', start);
            CString entry = semi < 0 ? list.Mid(start) : list.Mid(start, semi - start);
            if (ext.CompareNoCase(entry) == 0) {
                if (type == kTiff && FileCheck::IsTiffLZW(path)) return FALSE;
                if (FileCheck::IsTiffG3(path)) return FALSE;
                return TRUE;
            }
            if (semi < 0) break;
            start = semi + 1;
        }
    }
    return FALSE;
}

void CDlgPicAdd::ReadTypeChecks()
{
    // Without a window there are no check boxes to read, and the types already set stay.
    if (!GetSafeHwnd()) return;
    for (int i = 0; i < kTypeCount; i++) m_aTypes[i] = IsDlgButtonChecked(kTypeIds[i]) ? 1 : 0;
}

BOOL CDlgPicAdd::OnInitDialog()
{
    CWaitCursor wait;
    CSizingDlg::OnInitDialog();
    m_pPreview->SubclassDlgItem(IDC_ADD_PREVIEW, this);
    m_btnList.SubclassDlgItem(IDC_ADD_LISTVIEW, this);
    m_btnList.LoadBitmaps(183);
    m_btnDetail.SubclassDlgItem(IDC_ADD_DETAILVIEW, this);
    m_btnDetail.LoadBitmaps(182);
    m_pDragBar->SubclassDlgItem(IDC_ADD_DRAGBAR, this);

    // The list shows the five columns in its details style; widths in twips.
    int tpp = TwipsPerPixel();
    // The date column is at least as wide as a whole date and time in the
    // list's font, with the cell's margins.
    const int timeWidth = m_list.GetStringWidth(TimeText(CTime(2026, 12, 31, 23, 59, 0))) + 16;
    for (int i = 0; i < 5; i++) {
        // At 15 twips per pixel the name column gets 2160 / 15 = 144 pixels and the date column
        // 76, which the next step widens if needed.
        int width = kColumnTwips[i] / tpp;
        if (i == 3 && width < timeWidth) width = timeWidth;
        m_list.InsertColumn(i, kColumnNames[i], (i == 1 || i == 4) ? LVCFMT_RIGHT : LVCFMT_LEFT, width);
    }
    // The list shows the system's small icons; a list without them still works.
    SHFILEINFO info;
    // The handle is the shell's own list of small icons, so it is borrowed and not destroyed here;
    // the indexes FillList stores refer to it.
    m_hSysIcons = (HIMAGELIST)::SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    if (m_hSysIcons)
        m_list.SetImageList(CImageList::FromHandle(m_hSysIcons), LVSIL_SMALL);
    else
        AfxMessageBox("ImageList creation failed.");
    m_tree.InitTree();

    // The first time in a run with no folder remembered: the user's
    // pictures, or home (the program's working folder holds no photos).
    if (s_strLastFolder.IsEmpty()) {
        std::string folder;
        if (shell::SpecialFolder(CSIDL_MYPICTURES, false, folder) || shell::SpecialFolder(CSIDL_PROFILE, false, folder))
            s_strLastFolder = folder.c_str();
    }
    // The types must be set before the folder is selected below, since filling the list filters by
    // m_aTypes.
    for (int i = 0; i < kTypeCount; i++) {
        m_aTypes[i] = MainOption.m_aRegImgTypes[i];
        CheckDlgButton(kTypeIds[i], m_aTypes[i] ? BST_CHECKED : BST_UNCHECKED);
    }

    CRect rc;
    GetWindowRect(&rc);
    // Measured before the saved placement is applied, so the least size is that of the dialog as
    // created, and OnSize has a base for its differences.
    m_sizeMin = rc.Size();
    GetClientRect(&rc);
    m_sizeClient = rc.Size();

    CString start = !MainOption.m_strAddPath.IsEmpty() ? MainOption.m_strAddPath : s_strLastFolder;
    // Selecting a folder normally fills the list through OnTreeSelChanged. It is filled directly
    // when the tree cannot select the path or m_strListFolder is still empty.
    if (!m_tree.SelectPath(start, TRUE) || m_strListFolder.IsEmpty()) FillList(start);

    m_bBulk = FALSE;
    CheckDlgButton(IDC_ADD_BULK, BST_UNCHECKED);
    GetDlgItem(IDC_ADD_SUBFOLDERS)->EnableWindow(FALSE);
    GetDlgItem(IDC_ADD_BOXES)->EnableWindow(FALSE);
    UpdateOkButton();
    GetDlgItem(IDC_ADD_COUNT)->EnableWindow(TRUE);

    // A length equal to the structure's size marks a stored placement. A dialog that was closed
    // while minimized comes back in normal size.
    if (MainOption.m_wpAddImg.length == sizeof(WINDOWPLACEMENT)) {
        WINDOWPLACEMENT wp = MainOption.m_wpAddImg;
        if (wp.showCmd == SW_SHOWMINIMIZED) wp.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(&wp);
    }
    m_pDragBar->SetMode(0, 8);
    if (MainOption.m_nAddTree > 0) {
        CRect bar;
        m_pDragBar->GetWindowRect(&bar);
        ScreenToClient(&bar);
        // Layout takes the bar's left edge as the split, so moving the bar first is enough to
        // restore the tree's width.
        m_pDragBar->MoveWindow(MainOption.m_nAddTree, bar.top, kDragBarWidth, bar.Height());
    }
    Layout();
    return TRUE;
}

// Tree and list either side of the drag bar, which runs from the top of the
// tree to the bottom of the list.
void CDlgPicAdd::Layout()
{
    if (!m_tree.GetSafeHwnd() || !m_list.GetSafeHwnd() || !m_pDragBar->GetSafeHwnd()) return;
    CRect tree, bar, list;
    m_tree.GetWindowRect(&tree);
    ScreenToClient(&tree);
    m_pDragBar->GetWindowRect(&bar);
    ScreenToClient(&bar);
    m_list.GetWindowRect(&list);
    ScreenToClient(&list);
    int right = list.right;
    int x = bar.left;
    // Keeps 4 pixels for the list: with right at 500 and the bar at 495, 500 - 499 is below 4, so
    // x becomes 492 and the list starts at 496.
    if (right - (x + kDragBarWidth) < kDragBarWidth) x = right - 8;
    // Applied last, so the tree's least width wins when both limits cannot be met.
    if (x < tree.left + kDragBarWidth) x = tree.left + kDragBarWidth;
    m_tree.MoveWindow(tree.left, tree.top, x - tree.left, list.bottom - tree.top);
    m_pDragBar->MoveWindow(x, tree.top, kDragBarWidth, list.bottom - tree.top);
    m_list.MoveWindow(x + kDragBarWidth, list.top, right - (x + kDragBarWidth), list.Height());
    // Renewed with each layout, because the right limit moves with the window.
    m_pDragBar->SetLimits(CRect(tree.left + kDragBarWidth, 0, right - kDragBarWidth, 0));
}

BOOL CDlgPicAdd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The drag bar reports the end of a drag with code 256.
    if (LOWORD(wParam) == IDC_ADD_DRAGBAR && HIWORD(wParam) == 256) {
        // The drag distance is added to the bar's present position. The bar must be moved before
        // Layout, which reads the split from it and clamps it.
        CRect bar;
        m_pDragBar->GetWindowRect(&bar);
        ScreenToClient(&bar);
        bar.OffsetRect(m_pDragBar->GetDragDistance(), 0);
        m_pDragBar->MoveWindow(&bar);
        Layout();
        return TRUE;
    }
    return CSizingDlg::OnCommand(wParam, lParam);
}

void CDlgPicAdd::OnSize(UINT nType, int cx, int cy)
{
    // Controls move by the change in client size since the last call. A minimized window is left
    // out here and below, so that restoring it compares with the last real size.
    if (m_list.GetSafeHwnd() && m_sizeClient.cx > 0 && nType != SIZE_MINIMIZED) {
        int dx = cx - m_sizeClient.cx;
        int dy = cy - m_sizeClient.cy;
        if (dx || dy) {
            // mx and my shift a control, sx and sy stretch it. Going from 800 to 850 pixels in
            // width gives dx = 50: the OK button moves right by 50 and the list grows by 50.
            auto move = [&](UINT id, int mx, int my, int sx, int sy) {
                CWnd* w = GetDlgItem(id);
                if (!w) return;
                CRect r;
                w->GetWindowRect(&r);
                ScreenToClient(&r);
                w->MoveWindow(r.left + mx, r.top + my, r.Width() + sx, r.Height() + sy);
            };
            move(IDC_ADD_LISTVIEW, dx, 0, 0, 0);
            move(IDC_ADD_DETAILVIEW, dx, 0, 0, 0);
            move(IDC_ADD_FOLDER, 0, 0, dx, 0);
            move(IDC_ADD_TREE, 0, 0, 0, dy);
            move(IDC_ADD_DRAGBAR, 0, 0, 0, dy);
            move(IDC_ADD_LIST, 0, 0, dx, dy);
            move(IDC_ADD_NAMELABEL, 0, dy, 0, 0);
            move(IDC_ADD_NAME, 0, dy, dx, 0);
            move(IDC_ADD_TYPEGROUP, 0, dy, 0, 0);
            for (UINT id : kTypeIds) move(id, 0, dy, 0, 0);
            move(IDC_ADD_BULK, 0, dy, 0, 0);
            move(IDC_ADD_SUBFOLDERS, 0, dy, 0, 0);
            move(IDC_ADD_BOXES, 0, dy, 0, 0);
            move(IDC_ADD_PREVIEW, 0, dy, 0, 0);
            move(IDC_ADD_COUNT, dx, dy, 0, 0);
            move(IDOK, dx, dy, 0, 0);
            move(IDCANCEL, dx, dy, 0, 0);
        }
    }
    if (nType != SIZE_MINIMIZED && cx > 0) m_sizeClient = CSize(cx, cy);
    CSizingDlg::OnSize(nType, cx, cy);
    Layout();
}

void CDlgPicAdd::OnSizing(UINT nSide, LPRECT lpRect)
{
    CSizingDlg::OnSizing(nSide, lpRect);
    if (m_sizeMin.cx <= 0) return;
    if (lpRect->right - lpRect->left < m_sizeMin.cx) {
        // The dragged edge is the one held back, so the opposite edge does not move: with a least
        // width of 600 and right at 900, dragging left to 350 puts it back at 300.
        if (nSide == WMSZ_LEFT || nSide == WMSZ_TOPLEFT || nSide == WMSZ_BOTTOMLEFT)
            lpRect->left = lpRect->right - m_sizeMin.cx;
        else
            lpRect->right = lpRect->left + m_sizeMin.cx;
    }
    if (lpRect->bottom - lpRect->top < m_sizeMin.cy) {
        if (nSide == WMSZ_TOP || nSide == WMSZ_TOPLEFT || nSide == WMSZ_TOPRIGHT)
            lpRect->top = lpRect->bottom - m_sizeMin.cy;
        else
            lpRect->bottom = lpRect->top + m_sizeMin.cy;
    }
}

// WM_DESTROY comes while the child windows still exist, so the bar's position and the tree's
// selection can still be read, after OK and Cancel alike.
void CDlgPicAdd::OnDestroy()
{
    WINDOWPLACEMENT wp;
    wp.length = sizeof wp;
    if (GetWindowPlacement(&wp)) MainOption.m_wpAddImg = wp;
    if (m_pDragBar->GetSafeHwnd()) {
        CRect bar;
        m_pDragBar->GetWindowRect(&bar);
        ScreenToClient(&bar);
        MainOption.m_nAddTree = bar.left;
    }
    CString folder = m_tree.GetSafeHwnd() ? m_tree.GetSelectedPath() : CString();
    if (folder.IsEmpty()) folder = m_strListFolder;
    if (!folder.IsEmpty()) {
        s_strLastFolder = folder;
        MainOption.m_strAddPath = folder;
    }
    // The system's icons stay with the shell.
    if (m_list.GetSafeHwnd()) m_list.SetImageList(NULL, LVSIL_SMALL);
    CSizingDlg::OnDestroy();
}

void CDlgPicAdd::ClearEntries()
{
    for (int i = 0; i < m_entries.GetSize(); i++) delete m_entries[i];
    m_entries.RemoveAll();
}

const CDlgPicAdd::Entry* CDlgPicAdd::ItemEntry(int item) const
{
    // A click beside the items gives item -1, so the range is checked here and callers only test
    // for NULL.
    if (item < 0 || item >= m_list.GetItemCount()) return NULL;
    return reinterpret_cast<const Entry*>(m_list.GetItemData(item));
}

void CDlgPicAdd::FillList(const CString& folder)
{
    // Items go before entries: each item holds a raw pointer to its entry, which must not be used
    // after the delete.
    m_list.DeleteAllItems();
    ClearEntries();
    // folder may be m_strListFolder itself, as from OnTypeCheck; WithSlash makes its own copy
    // before the assignment.
    m_strListFolder = WithSlash(folder);
    // The folder as the system names it (the drive form is the program's own).
    std::string shown = win::ToLinuxPath(m_strListFolder);
    if (!shown.empty() && shown.back() != '/') shown += '/';
    // (Names code page 932 cannot hold with their closest letters, never "?".)
    SetDlgItemText(IDC_ADD_FOLDER, shown.empty() ? (LPCTSTR)m_strListFolder : win::NearestCp932(shown).c_str());

    CFileFind find;
    BOOL more = find.FindFile(m_strListFolder + "*.*");
    while (more) {
        // FindNextFile loads the current entry and tells whether another follows, so the body must
        // still handle this one when more turns false.
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        CString name = find.GetFileName();
        CString path = m_strListFolder + name;
        DWORD attrs = 0;
        if (find.IsDirectory()) attrs |= kAttrFolder;
        else if (IsLinkFile(path, NULL)) attrs |= kAttrLink;
        // Folders and shortcuts are listed whatever the type checks say, so that they can be
        // followed; other files must pass the checks.
        if (!attrs && !IsTargetFile(path)) continue;

        // The shell's icon and type name; folders asked as folders.
        SHFILEINFO info;
        UINT flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME;
        if (attrs & kAttrFolder) flags |= SHGFI_USEFILEATTRIBUTES;
        BOOL known = ::SHGetFileInfo(path, (attrs & kAttrFolder) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL,
                                     &info, sizeof info, flags) != 0;

        Entry* e = new Entry;
        // Shown as the user knows it, not by the alias that reaches a name
        // code page 932 cannot hold; the alias still opens it.
        e->display = win::DisplayNameOf(path).c_str();
        e->fileName = name;
        e->attrs = attrs;
        e->icon = known && m_hSysIcons ? info.iIcon : -1;
        e->typeName = known && info.szTypeName[0] && !(attrs & kAttrLink) ? CString(info.szTypeName)
                                                                           : FallbackTypeName(name, attrs);
        find.GetLastWriteTime(e->modified);
        e->size = (DWORD)find.GetLength();
        e->text[0] = e->display;
        // Rounded up to whole kilobytes: 1 byte and 1024 bytes give 1KB, 1025 give 2KB. The
        // unsigned long long constant keeps the sum from wrapping near the top of DWORD.
        if (!(attrs & kAttrFolder)) e->text[1].Format("%dKB", (int)((e->size + 1023ull) / 1024));
        e->text[2] = e->typeName;
        e->text[3] = TimeText(e->modified);
        if (find.IsReadOnly()) e->text[4] += "R";
        if (find.IsHidden()) e->text[4] += "H";
        if (find.IsArchived()) e->text[4] += "A";
        if (find.IsSystem()) e->text[4] += "S";
        if (find.IsCompressed()) e->text[4] += "C";
        m_entries.Add(e);

        int item = m_list.InsertItem(m_list.GetItemCount(), e->text[0], e->icon);
        // The overlay number goes into the state from bit 8 upwards: 2 becomes 0x200.
        if (attrs & kAttrLink) m_list.SetItemState(item, INDEXTOOVERLAYMASK(kLinkOverlay), LVIS_OVERLAYMASK);
        for (int c = 1; c < 5; c++) m_list.SetItemText(item, c, e->text[c]);
        // The data moves with its item when the list is sorted, so it leads to the right entry
        // whatever the row; the compare functions receive it as their first two arguments.
        m_list.SetItemData(item, (DWORD_PTR)e);
    }
    find.Close();
    UpdatePreview();
    UpdateOkButton();
    SortBuiltIn();
    SetDlgItemText(IDC_ADD_NAME, "");
}

int CALLBACK CDlgPicAdd::CompareBuiltIn(LPARAM a, LPARAM b, LPARAM)
{
    const Entry* x = reinterpret_cast<const Entry*>(a);
    const Entry* y = reinterpret_cast<const Entry*>(b);
    int fx = (x->attrs & kAttrFolder) ? 0 : 1;
    int fy = (y->attrs & kAttrFolder) ? 0 : 1;
    if (fx != fy) return fx - fy;
    return x->fileName.CompareNoCase(y->fileName);
}

int CALLBACK CDlgPicAdd::CompareColumn(LPARAM a, LPARAM b, LPARAM self)
{
    const CDlgPicAdd* dlg = reinterpret_cast<const CDlgPicAdd*>(self);
    const Entry* x = reinterpret_cast<const Entry*>(a);
    const Entry* y = reinterpret_cast<const Entry*>(b);
    int col = dlg->m_nSortColumn;
    int r = 0;
    if (col == 1) {
        // "%dKB": compared as numbers first, the text deciding between equals.
        CString tx = x->text[1], ty = y->text[1];
        // The "KB" at the end is cut off, so that 9KB sorts before 10KB, which text order would
        // reverse. A folder's empty text counts as 0.
        long nx = tx.GetLength() >= 2 ? atol(tx.Left(tx.GetLength() - 2)) : 0;
        long ny = ty.GetLength() >= 2 ? atol(ty.Left(ty.GetLength() - 2)) : 0;
        r = nx < ny ? -1 : nx > ny ? 1 : 0;
        if (r == 0) r = tx.CompareNoCase(ty);
    } else {
        r = x->text[col].CompareNoCase(y->text[col]);
    }
    return dlg->m_bSortDescending ? -r : r;
}

void CDlgPicAdd::SortBuiltIn()
{
    m_list.SortItems(CompareBuiltIn, (DWORD_PTR)this);
}

void CDlgPicAdd::SortByColumn(int column)
{
    // A second click on the same column reverses the order; another column keeps the current
    // direction.
    if (column == m_nSortColumn)
        m_bSortDescending = !m_bSortDescending;
    else
        m_nSortColumn = column;
    m_list.SortItems(CompareColumn, (DWORD_PTR)this);
}

void CDlgPicAdd::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    NMLISTVIEW* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    SortByColumn(nm->iSubItem);
    *pResult = 0;
}

void CDlgPicAdd::OnTreeSelChanged(NMHDR*, LRESULT* pResult)
{
    CString path = m_tree.GetSelectedPath();
    if (!path.IsEmpty()) FillList(path);
    *pResult = 0;
}

void CDlgPicAdd::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    NMLISTVIEW* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // Only state changes matter, and those the dialog makes itself are ignored; otherwise the
    // deselection below would be handled here again.
    if (m_bInSelectionFix || !(nm->uChanged & LVIF_STATE)) return;
    const Entry* e = ItemEntry(nm->iItem);
    if (!e || (e->attrs & (kAttrFolder | kAttrLink))) {
        // Folders and shortcuts are opened by a click, never chosen.
        if (nm->uNewState & LVIS_SELECTED) {
            m_bInSelectionFix = 1;
            m_list.SetItemState(nm->iItem, 0, LVIS_SELECTED);
            m_bInSelectionFix = 0;
        }
        return;
    }
    RebuildNameEdit(nm->iItem);
    UpdatePreview();
    UpdateOkButton();
    // The count follows the selection however it was made (a click, Shift
    // with the arrows, Ctrl+A), not only the last click.
    if (!IsDlgButtonChecked(IDC_ADD_BULK)) SetCountText(m_list.GetSelectedCount());
}

void CDlgPicAdd::RebuildNameEdit(int changedItem)
{
    CString text;
    auto add = [&](int item) {
        const Entry* e = ItemEntry(item);
        if (e) text += "\"" + e->display + "\" ";
    };
    // The item that changed last stands first in the field, followed by the others in list order:
    // with a and c chosen, adding b gives "b" "a" "c".
    if (m_list.GetItemState(changedItem, LVIS_SELECTED) & LVIS_SELECTED) add(changedItem);
    for (int i = 0; i < m_list.GetItemCount(); i++)
        if (i != changedItem && (m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) add(i);
    SetDlgItemText(IDC_ADD_NAME, text);
}

void CDlgPicAdd::OnListClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    NMITEMACTIVATE* nm = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    const Entry* e = ItemEntry(nm->iItem);
    if (e && (e->attrs & (kAttrFolder | kAttrLink))) {
        // Copied out now, since FillList below deletes the entry e points to.
        CString path = m_strListFolder + e->fileName;
        bool open = (e->attrs & kAttrFolder) != 0;
        if (!open) {
            CString target;
            // A shortcut is followed only when its target is a folder; clicking one to a file
            // opens nothing.
            open = IsLinkFile(path, &target) && IsFolderPath(target);
            if (open) path = target;
        }
        if (open) {
            // A successful selection fills the list through OnTreeSelChanged. If the tree ends up
            // on another path than the one asked for, the list is filled directly.
            if (!m_tree.SelectPath(path, TRUE) || WithSlash(m_tree.GetSelectedPath()).CompareNoCase(WithSlash(path)))
                FillList(path);
            SetDlgItemText(IDC_ADD_NAME, "");
        }
    }
    SetCountText(m_list.GetSelectedCount());
}

void CDlgPicAdd::SetCountText(int count)
{
    CString text;
    // A negative count stands for a number not yet known and shows as "-"; the text goes on the
    // count button itself.
    if (count < 0)
        text = "該当件数(-)";
    else
        text.Format("該当件数(%d)", count);
    SetDlgItemText(IDC_ADD_COUNT, text);
}

void CDlgPicAdd::UpdatePreview()
{
    CDib* shown = NULL;
    // With no file or several selected, or one that cannot be loaded, shown stays NULL and the
    // preview gets no picture.
    if (m_list.GetSelectedCount() == 1) {
        POSITION pos = m_list.GetFirstSelectedItemPosition();
        const Entry* e = ItemEntry(m_list.GetNextSelectedItem(pos));
        if (e && !(e->attrs & (kAttrFolder | kAttrLink))) {
            m_dib.Empty();
            if (FileCheck::LoadDib(m_dib, m_strListFolder + e->fileName, 128, 1) > 0) shown = &m_dib;
        }
    }
    if (m_pPreview->GetSafeHwnd()) m_pPreview->SetDib(shown, 0);
}

void CDlgPicAdd::UpdateOkButton()
{
    if (!GetSafeHwnd()) return;
    BOOL bulk = IsDlgButtonChecked(IDC_ADD_BULK) != 0;
    GetDlgItem(IDOK)->EnableWindow(bulk || m_list.GetSelectedCount() > 0);
}

void CDlgPicAdd::OnTypeCheck()
{
    ReadTypeChecks();
    // The filter acts only while the list is built, so a changed check rebuilds it, which also
    // ends the selection.
    FillList(m_strListFolder);
}

void CDlgPicAdd::OnBulk()
{
    BOOL bulk = IsDlgButtonChecked(IDC_ADD_BULK) != 0;
    GetDlgItem(IDC_ADD_SUBFOLDERS)->EnableWindow(bulk);
    GetDlgItem(IDC_ADD_BOXES)->EnableWindow(bulk);
    m_list.EnableWindow(!bulk);
    GetDlgItem(IDC_ADD_NAME)->EnableWindow(!bulk);
    if (bulk) {
        // The flag keeps each deselection from rebuilding the name field, preview and count; the
        // preview is refreshed once afterwards.
        m_bInSelectionFix = 1;
        for (int i = 0; i < m_list.GetItemCount(); i++) m_list.SetItemState(i, 0, LVIS_SELECTED);
        m_bInSelectionFix = 0;
        UpdatePreview();
    } else {
        m_list.SetFocus();
    }
    // The old count belongs to the other mode, so it is shown as unknown until it is taken again.
    SetCountText(-1);
    UpdateOkButton();
}

void CDlgPicAdd::OnSubFolders()
{
    SetCountText(-1);
}

void CDlgPicAdd::OnCount()
{
    CWaitCursor wait;
    ReadTypeChecks();
    if (IsDlgButtonChecked(IDC_ADD_BULK)) {
        // The result list serves as working space here. It is emptied first because CollectFiles
        // returns its whole length, and again afterwards so that a mere count leaves no paths
        // behind.
        m_aryResult.RemoveAll();
        SetCountText(CollectFiles(m_strListFolder, IsDlgButtonChecked(IDC_ADD_SUBFOLDERS) != 0));
        m_aryResult.RemoveAll();
    } else {
        SetCountText(m_list.GetSelectedCount());
    }
}

// Appends the accepted picture files of a folder (and, depth first, of its
// sub-folders) to the result list; returns the length of the list. Each
// folder is visited once, however many links lead to it: a link back to a
// parent folder would otherwise add the same photos again and again.
int CDlgPicAdd::CollectFiles(const CString& folder, BOOL subFolders)
{
    // Device and inode number together identify a folder whatever its path. The set lives for one
    // call, so the next walk starts afresh.
    std::set<std::pair<dev_t, ino_t>> visited;
    std::function<void(const CString&)> collect = [&](const CString& from) {
        CString dir = WithSlash(from);
        struct stat st;
        std::string real = win::ToLinuxPath(dir);
        if (real.empty() || stat(real.c_str(), &st) != 0 || !visited.insert({st.st_dev, st.st_ino}).second) return;
        CStringArray folders;
        CFileFind find;
        BOOL more = find.FindFile(dir + "*.*");
        while (more) {
            more = find.FindNextFile();
            if (find.IsDots()) continue;
            CString path = dir + find.GetFileName();
            if (find.IsDirectory()) {
                if (subFolders) folders.Add(path);
            } else if (IsTargetFile(path)) {
                m_aryResult.Add(path);
            }
        }
        find.Close();
        // Sub-folders wait until the search is closed, so a deep tree keeps one search open at a
        // time and a folder's own files come before those below it.
        for (int i = 0; i < folders.GetSize(); i++) collect(folders[i]);
    };
    collect(folder);
    return (int)m_aryResult.GetSize();
}

void CDlgPicAdd::OnOK()
{
    ReadTypeChecks();
    m_aryResult.RemoveAll();
    m_nResultMode = 0;
    m_bBulk = IsDlgButtonChecked(IDC_ADD_BULK) != 0;
    m_bSubFolders = IsDlgButtonChecked(IDC_ADD_SUBFOLDERS) != 0;
    m_bCreateBoxes = IsDlgButtonChecked(IDC_ADD_BOXES) != 0;
    if (m_bBulk && m_bCreateBoxes) {
        // This choice returns only a number, with mode 1 and an empty list; the other two return
        // paths with mode 0.
        m_nResultCount = CountFiles(m_strListFolder, m_bSubFolders);
        m_nResultMode = 1;
    } else if (m_bBulk) {
        CollectFiles(m_strListFolder, m_bSubFolders);
    } else {
        // The list is walked in its present order, so the current sorting decides the order of the
        // result.
        for (int i = 0; i < m_list.GetItemCount(); i++) {
            if (!(m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
            const Entry* e = ItemEntry(i);
            if (e) m_aryResult.Add(m_strListFolder + e->fileName);
        }
    }
    // Stored before the test below, so the checks are remembered even when nothing was found to
    // add.
    for (int i = 0; i < kTypeCount; i++) MainOption.m_aRegImgTypes[i] = m_aTypes[i];
    if (m_nResultMode == 0) m_nResultCount = (int)m_aryResult.GetSize();
    // Nothing to add: the dialog stays open.
    if (m_nResultCount == 0) return;
    CSizingDlg::OnOK();
}

void CDlgPicAdd::OnCancel()
{
    m_aryResult.RemoveAll();
    CSizingDlg::OnCancel();
}

void CDlgPicAdd::OnListView()
{
    // Only the type bits of the style change; items and columns remain, so switching views needs
    // no refill.
    m_list.ModifyStyle(LVS_TYPEMASK, LVS_LIST);
}

void CDlgPicAdd::OnDetailView()
{
    m_list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
}
