#include "ShellFolderTree.h"

#include <afxdlgs.h>
#include <shell/shell.h>
#include <shlobj.h>
#include <win/codepage.h>
#include <win/displayname.h>
#include <win/pathmap.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "PathFunc.h"
#include "common_res.h"
#include "StrExt.h"

namespace {

const int kEditId = IDC_NEWFOLDER_NAME;
const int kImgFolder = 0, kImgOpen = 1, kImgDrive = 2, kImgComputer = 3;

// Every record the tree made, so that those of items that vanish without a
// delete notification (the window going away) are freed with the tree.
struct Records {
    std::set<CShellFolderTree::FolderInfo*> all;
    ~Records()
    {
        for (auto* r : all) delete r;
    }
};
std::map<const CShellFolderTree*, Records>& RecordTable()
{
    static std::map<const CShellFolderTree*, Records> table;
    return table;
}

CString SpecialPath(int csidl)
{
    std::string p;
    if (!shell::SpecialFolder(csidl, false, p)) return CString();
    CString s(p.c_str());
    path::RemovePathDelimiter(s);
    return s;
}

CString Join(const CString& folder, const CString& name)
{
    CString s = folder;
    path::AddPathDelimiter(s);
    return s + name;
}

// Sub-folder names of a folder, hidden ones left out, in the shell's order.
std::vector<CString> SubFolders(const CString& folder, bool firstOnly = false)
{
    std::vector<CString> names;
    if (folder.IsEmpty()) return names;
    // Folders only: the files of a folder of thousands are not looked at.
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFileEx(Join(folder, "*.*"), FindExInfoStandard, &fd, FindExSearchLimitToDirectories, NULL, 0);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            CString name = fd.cFileName;
            if (name == "." || name == ".." || !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
                continue;
            names.push_back(name);
            if (firstOnly) break;
        } while (FindNextFile(h, &fd));
        FindClose(h);
    }
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    return names;
}

bool IsFolder(const CString& path)
{
    DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A mounted disk as a Linux user knows it: the file system's root as
// such, any other disk by its label, else by the name of the folder it is
// mounted on (which desktops name after the label), as file managers show
// them; a mount point's long path would widen the tree.
CString DriveLabel(const win::DriveEntry& d)
{
    if (d.root == "/") return "ファイルシステム (/)";
    char root[4] = {d.letter, ':', '\\', 0};
    char label[MAX_PATH] = "";
    GetVolumeInformation(root, label, sizeof label, NULL, NULL, NULL, NULL, 0);
    CString name = label;
    if (name.IsEmpty()) {
        std::string::size_type slash = d.root.find_last_of('/');
        name = win::FromUtf8(slash == std::string::npos ? d.root : d.root.substr(slash + 1)).c_str();
    }
    return name;
}

// Splits a path into its components ("C:", "a", "b").
std::vector<CString> Components(const CString& path)
{
    std::vector<CString> parts;
    CString cur;
    for (const char* p = path; *p;) {
        if (IsSjisLead((unsigned char)*p) && p[1]) {
            cur += CString(p, 2);
            p += 2;
            continue;
        }
        if (*p == '\\' || *p == '/') {
            if (!cur.IsEmpty()) parts.push_back(cur);
            cur.Empty();
        } else {
            cur += *p;
        }
        ++p;
    }
    if (!cur.IsEmpty()) parts.push_back(cur);
    return parts;
}

// The path relative to a base folder (components), or false when the path
// is not the base or below it.
bool RelativeTo(const CString& path, const CString& base, std::vector<CString>& rest)
{
    if (base.IsEmpty()) return false;
    std::vector<CString> p = Components(path), b = Components(base);
    if (p.size() < b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (p[i].CompareNoCase(b[i]) != 0) return false;
    rest.assign(p.begin() + b.size(), p.end());
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CShellFolderTree, CTreeCtrl)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, OnItemExpanding)
    ON_NOTIFY_REFLECT(TVN_DELETEITEM, OnDeleteItem)
    ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndLabelEdit)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRClick)
END_MESSAGE_MAP()

CShellFolderTree::CShellFolderTree() : m_nHideFlags(7), m_nEnumFlags(96)
{
    m_strDesktop = SpecialPath(CSIDL_DESKTOPDIRECTORY);
    m_strDocuments = SpecialPath(CSIDL_PROFILE);
}

CShellFolderTree::~CShellFolderTree()
{
    if (GetSafeHwnd()) DestroyWindow();
    RecordTable().erase(this);
}

CShellFolderTree::FolderInfo* CShellFolderTree::GetItemInfo(HTREEITEM item) const
{
    return item ? reinterpret_cast<FolderInfo*>(GetItemData(item)) : NULL;
}

void CShellFolderTree::InstallImages()
{
    if (m_images.GetSafeHandle()) {
        SetImageList(&m_images, TVSIL_NORMAL);
        return;
    }
    const COLORREF mask = RGB(255, 0, 255);
    if (!m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0)) {
        AfxMessageBox("ImageList creation failed.");
        return;
    }
    CClientDC screen(NULL);
    for (int i = 0; i < 4; ++i) {
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&screen, 16, 16);
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, 16, 16, mask);
        if (i == kImgFolder || i == kImgOpen) {
            dc.FillSolidRect(1, 3, 6, 2, RGB(200, 160, 40));
            dc.FillSolidRect(1, 5, 14, 9, i == kImgOpen ? RGB(255, 230, 140) : RGB(240, 200, 80));
        } else if (i == kImgDrive) {
            dc.FillSolidRect(1, 6, 14, 6, RGB(150, 150, 150));
            dc.FillSolidRect(11, 9, 2, 1, RGB(0, 200, 0));
        } else {
            dc.FillSolidRect(2, 2, 12, 9, RGB(60, 90, 160));
            dc.FillSolidRect(4, 12, 8, 2, RGB(150, 150, 150));
        }
        dc.SelectObject(old);
        m_images.Add(&bmp, mask);
    }
    SetImageList(&m_images, TVSIL_NORMAL);
}

HTREEITEM CShellFolderTree::InsertFolder(HTREEITEM parent, Kind kind, const CString& path, const CString& label)
{
    FolderInfo* info = new FolderInfo{kind, path, FALSE};
    RecordTable()[this].all.insert(info);
    int image = kind == kDrive ? kImgDrive : kind == kMyComputer ? kImgComputer : kImgFolder;
    int selected = kind == kFolder || kind == kMyDocuments || kind == kDesktop ? kImgOpen : image;
    TVINSERTSTRUCT tvi = {};
    tvi.hParent = parent;
    tvi.hInsertAfter = TVI_LAST;
    tvi.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    // A folder is shown as the user knows it, not by the alias that reaches
    // a name code page 932 cannot hold (the path keeps the alias).
    const CString shown = kind == kFolder ? CString(win::DisplayNameOf(path).c_str()) : label;
    tvi.item.pszText = const_cast<char*>((LPCTSTR)shown);
    tvi.item.lParam = (LPARAM)info;
    tvi.item.iImage = image;
    tvi.item.iSelectedImage = selected;
    // A folder shows its expand button until it is filled when it has sub-folders.
    tvi.item.cChildren = kind == kFolder ? (SubFolders(path, true).empty() ? 0 : 1) : 1;
    return InsertItem(&tvi);
}

int CShellFolderTree::FillChildren(HTREEITEM item)
{
    FolderInfo* info = GetItemInfo(item);
    if (!info) return 0;
    HTREEITEM child;
    while ((child = GetChildItem(item)) != NULL) DeleteItem(child);
    int count = 0;
    if (info->kind == kMyComputer) {
        for (const win::DriveEntry& d : win::DriveTable()) {
            CString root;
            root.Format("%c:\\", d.letter);
            InsertFolder(item, kDrive, root, DriveLabel(d));
            ++count;
        }
    } else {
        if (info->kind == kDesktop) {
            // The home folder, and the mounted disks with the file system's root.
            if (!m_strDocuments.IsEmpty()) InsertFolder(item, kMyDocuments, m_strDocuments, "ホーム");
            InsertFolder(item, kMyComputer, CString(), "デバイス");
            count += 2;
        }
        for (const CString& name : SubFolders(info->path)) {
            InsertFolder(item, kFolder, Join(info->path, name), name);
            ++count;
        }
    }
    info->filled = TRUE;
    if (count == 0 && info->kind == kFolder) {
        TVITEM tv = {};
        tv.mask = TVIF_HANDLE | TVIF_CHILDREN;
        tv.hItem = item;
        tv.cChildren = 0;
        SetItem(&tv);
    }
    return count;
}

HTREEITEM CShellFolderTree::FindChild(HTREEITEM item, const CString& name)
{
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c)) {
        FolderInfo* info = GetItemInfo(c);
        if (!info) continue;
        CString own = info->kind == kDrive ? info->path.Left(2) : splitename(info->path);
        if (own.CompareNoCase(name) == 0) return c;
    }
    return NULL;
}

void CShellFolderTree::SortChildrenByName(HTREEITEM item)
{
    TVSORTCB sort = {};
    sort.hParent = item;
    sort.lParam = 0;
    sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM) -> int {
        auto* x = reinterpret_cast<FolderInfo*>(a);
        auto* y = reinterpret_cast<FolderInfo*>(b);
        // Special items first, in their fixed order; folders by name.
        if (x->kind != y->kind && (x->kind != kFolder || y->kind != kFolder)) return (int)x->kind - (int)y->kind;
        return x->path.CompareNoCase(y->path);
    };
    SortChildrenCB(&sort);
}

void CShellFolderTree::SyncBranch(HTREEITEM item)
{
    FolderInfo* info = GetItemInfo(item);
    if (!info) return;
    if (!info->filled) return;
    if (info->kind == kMyComputer) {
        // Drives come and go as media are mounted: list them again.
        std::vector<CString> wanted;
        for (const win::DriveEntry& d : win::DriveTable()) {
            CString root;
            root.Format("%c:\\", d.letter);
            wanted.push_back(root);
        }
        for (HTREEITEM c = GetChildItem(item); c;) {
            HTREEITEM next = GetNextSiblingItem(c);
            FolderInfo* ci = GetItemInfo(c);
            auto f = std::find_if(wanted.begin(), wanted.end(), [&](const CString& w) { return ci && w == ci->path; });
            if (f == wanted.end()) DeleteItem(c);
            else wanted.erase(f);
            c = next;
        }
        for (const win::DriveEntry& d : win::DriveTable()) {
            CString root;
            root.Format("%c:\\", d.letter);
            if (std::find(wanted.begin(), wanted.end(), root) != wanted.end()) InsertFolder(item, kDrive, root, DriveLabel(d));
        }
    } else {
        std::vector<CString> names = SubFolders(info->path);
        for (HTREEITEM c = GetChildItem(item); c;) {
            HTREEITEM next = GetNextSiblingItem(c);
            FolderInfo* ci = GetItemInfo(c);
            if (ci && ci->kind == kFolder) {
                CString name = splitename(ci->path);
                auto f = std::find_if(names.begin(), names.end(), [&](const CString& n) { return n == name; });
                // A hidden folder is not listed, but one that a chosen path
                // went through stays while it is there.
                if (f == names.end() && !IsFolder(ci->path)) {
                    DeleteItem(c);
                } else {
                    if (f != names.end()) names.erase(f);
                    TVITEM tv = {};
                    tv.mask = TVIF_HANDLE | TVIF_CHILDREN;
                    tv.hItem = c;
                    tv.cChildren = SubFolders(ci->path, true).empty() ? 0 : 1;
                    if (!tv.cChildren) Expand(c, TVE_COLLAPSE);
                    SetItem(&tv);
                }
            }
            c = next;
        }
        for (const CString& n : names) InsertFolder(item, kFolder, Join(info->path, n), n);
    }
    SortChildrenByName(item);
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c)) SyncBranch(c);
}

int CShellFolderTree::InitTree()
{
    CSingleLock lock(&m_lock, TRUE);
    if (!GetSafeHwnd()) return 0;
    InstallImages();
    DeleteAllItems();
    HTREEITEM root = InsertFolder(TVI_ROOT, kDesktop, m_strDesktop, "デスクトップ");
    FillChildren(root);
    Expand(root, TVE_EXPAND);
    SelectItem(root);
    for (HTREEITEM c = GetChildItem(root); c; c = GetNextSiblingItem(c)) {
        FolderInfo* info = GetItemInfo(c);
        if (info && info->kind == kMyComputer) {
            FillChildren(c);
            Expand(c, TVE_EXPAND);
        }
    }
    return 1;
}

CString CShellFolderTree::GetSelectedPath()
{
    FolderInfo* info = GetItemInfo(GetSelectedItem());
    if (!info || info->kind == kMyComputer) return CString();
    return info->path;
}

int CShellFolderTree::SelectPath(const char* path, BOOL bSpecial)
{
    HTREEITEM root = GetRootItem();
    if (!path || !root) return 0;
    // Cut the path back to its nearest existing folder.
    CString target = path;
    path::RemovePathDelimiter(target);
    while (!target.IsEmpty() && !IsFolder(target + (target.GetLength() == 2 ? "\\" : ""))) {
        int cut = target.ReverseFind('\\');
        if (cut < 0) {
            target.Empty();
            break;
        }
        target = target.Left(cut);
    }
    if (target.IsEmpty()) return 0;

    // The item to start from and the components below it.
    HTREEITEM start = NULL;
    std::vector<CString> rest;
    if (bSpecial) {
        if (RelativeTo(target, m_strDesktop, rest)) {
            start = root;
        } else if (RelativeTo(target, m_strDocuments, rest)) {
            if (!GetItemInfo(root)->filled) FillChildren(root);
            for (HTREEITEM c = GetChildItem(root); c && !start; c = GetNextSiblingItem(c))
                if (GetItemInfo(c)->kind == kMyDocuments) start = c;
        }
    }
    if (!start) {
        if (!GetItemInfo(root)->filled) FillChildren(root);
        HTREEITEM computer = NULL;
        for (HTREEITEM c = GetChildItem(root); c && !computer; c = GetNextSiblingItem(c))
            if (GetItemInfo(c)->kind == kMyComputer) computer = c;
        if (!computer) return 0;
        start = computer;
        rest = Components(target);
    }
    HTREEITEM cur = start;
    for (const CString& part : rest) {
        FolderInfo* info = GetItemInfo(cur);
        if (!info->filled) FillChildren(cur);
        Expand(cur, TVE_EXPAND);
        HTREEITEM next = FindChild(cur, part);
        if (!next) {
            SyncBranch(cur);
            Expand(cur, TVE_EXPAND);
            next = FindChild(cur, part);
        }
        // A hidden folder (a name that starts with a dot) is not listed, but
        // a path through it is selected to its end, never cut at its parent.
        if (!next && info->kind != kMyComputer && IsFolder(Join(info->path, part))) {
            next = InsertFolder(cur, kFolder, Join(info->path, part), part);
            SortChildrenByName(cur);
        }
        if (!next) break;
        cur = next;
    }
    SelectItem(cur);
    EnsureVisible(cur);
    return 1;
}

int CShellFolderTree::Refresh()
{
    CSingleLock lock(&m_lock, TRUE);
    HTREEITEM root = GetRootItem();
    if (!root) return 0;
    CWaitCursor wait;
    CString selected = GetSelectedPath();
    HTREEITEM before = GetSelectedItem();
    SetRedraw(FALSE);
    InstallImages();
    SyncBranch(root);
    if (!GetSelectedItem() || GetSelectedItem() != before) {
        if (!selected.IsEmpty()) SelectPath(selected, TRUE);
        if (GetSelectedItem()) EnsureVisible(GetSelectedItem());
    }
    SetRedraw(TRUE);
    return 1;
}

void CShellFolderTree::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* tv = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    *pResult = 0;
    FolderInfo* info = GetItemInfo(tv->itemNew.hItem);
    if (!info || info->filled || tv->action != TVE_EXPAND) return;
    CWaitCursor wait;
    if (info->kind != kMyComputer && info->kind != kDrive && !IsFolder(info->path)) {
        *pResult = 1;  // the folder cannot be listed: no expansion
        return;
    }
    FillChildren(tv->itemNew.hItem);
    SortChildrenByName(tv->itemNew.hItem);
}

void CShellFolderTree::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* tv = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    auto* info = reinterpret_cast<FolderInfo*>(tv->itemOld.lParam);
    auto& all = RecordTable()[this].all;
    if (info && all.erase(info)) delete info;
    *pResult = 0;
}

// A name typed for a folder stays one folder below its parent: no drive,
// no separator, not "." or "..".
static bool IsOneFolderName(const char* name)
{
    CString n = name ? name : "";
    CString trimmed = n;
    trimmed.TrimRight(" .");
    return !n.IsEmpty() && !trimmed.IsEmpty() && IsVaidFileName(n);
}

void CShellFolderTree::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    FolderInfo* info = GetItemInfo(di->item.hItem);
    // Only folders of the file system may be renamed.
    if (!info || info->kind != kFolder) {
        *pResult = TRUE;
        return;
    }
    if (CEdit* edit = GetEditControl()) edit->LimitText(MAX_PATH);
    *pResult = FALSE;
}

void CShellFolderTree::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    *pResult = FALSE;
    FolderInfo* info = GetItemInfo(di->item.hItem);
    if (!di->item.pszText || !info || info->kind != kFolder) return;
    CString folder = info->path;
    int cut = folder.ReverseFind('\\');
    CString renamed = Join(cut >= 0 ? folder.Left(cut) : CString(), di->item.pszText);
    if (IsOneFolderName(di->item.pszText) && MoveFile(folder, renamed)) {
        Refresh();
        SelectPath(renamed, TRUE);
    } else {
        AfxMessageBox("フォルダ名の変更に失敗しました。");
    }
}

void CShellFolderTree::OnRClick(NMHDR*, LRESULT* pResult) { *pResult = 0; }

BOOL CShellFolderTree::PreTranslateMessage(MSG* pMsg)
{
    // While a label is edited its keys belong to the edit control, not to
    // the dialog's OK, Cancel or accelerators.
    if (GetEditControl() && pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_DELETE ||
         (GetKeyState(VK_CONTROL) & 0x8000))) {
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        return TRUE;
    }
    return CTreeCtrl::PreTranslateMessage(pMsg);
}

CDlgNewFolder::CDlgNewFolder(CWnd* pParent) : CDialog(IDD, pParent) {}

void CDlgNewFolder::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kEditId, m_strName);
}

BOOL CDlgNewFolder::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* edit = GetDlgItem(kEditId)) edit->SetFocus();
    return FALSE;
}

void CreateSubFolder(CWnd* pOwner, CShellFolderTree* pTree)
{
    if (!pTree || !pTree->GetSafeHwnd()) return;
    CString selected = pTree->GetSelectedPath();
    CDlgNewFolder dlg(pOwner);
    if (dlg.DoModal() != IDOK) return;
    CString path = selected;
    path::AddPathDelimiter(path);
    path += dlg.m_strName;
    if (selected.IsEmpty() || !IsOneFolderName(dlg.m_strName) || !CreateDirectory(path, NULL)) {
        AfxMessageBox("フォルダを作成出来ませんでした。", MB_OK | MB_ICONSTOP);
        return;
    }
    pTree->Refresh();
    pTree->SelectPath(path, TRUE);
}
