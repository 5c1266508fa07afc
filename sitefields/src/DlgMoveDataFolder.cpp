// "データ管理フォルダ移動": copies the data folder to another place and
// registers the new place; the files at the old place stay.
#include "SiteFieldsDlgs.h"

#include "ApiLocalDB.h"
#include "DiskInfo.h"
#include "DlgUtil.h"
#include "KeyPath.h"
#include "PathFunc.h"
#include "SiteFieldsRes.h"
#include "shell/shell.h"
#include "shlobj.h"
#include "win/pathmap.h"

#include <sys/stat.h>

namespace {

// Bytes per cluster, taken once per process from the first file measured.
int g_clusterBytes = 0;

CString WithBackslash(CString path)
{
    if (path.Right(1) != "\\") path += "\\";
    return path;
}

// Takes kilobytes and changes the unit at 1024 MB: 512000 gives 500.00 MB, 1572864 gives 1536 MB
// and so 1.50 GB. The precision 2 is passed as the argument for the star in the format.
CString UsedSpaceText(double kilobytes)
{
    double megabytes = kilobytes / 1024.0;
    CString text;
    if (megabytes >= 1024.0)
        text.Format("ディスク使用容量: %.*f %cB", 2, megabytes / 1024.0, 'G');
    else
        text.Format("ディスク使用容量: %.*f %cB", 2, megabytes, 'M');
    return text;
}

// Uses the space available to the calling user, which a quota can make smaller than the free space
// of the disk. The shift by 20 turns bytes into whole megabytes, rounded down. When the query
// fails, known is false and the result 0.
ULONGLONG FreeMegabytes(const CString& folder, bool& known)
{
    CString dir = folder;
    // A root such as "C:\" has length 3 and keeps its backslash, since "C:" alone would mean the
    // current folder of that drive.
    if (dir.GetLength() > 3 && dir.Right(1) == "\\") dir = dir.Left(dir.GetLength() - 1);
    ULARGE_INTEGER avail = {}, total = {}, free = {};
    known = GetDiskFreeSpaceEx(dir, &avail, &total, &free) != FALSE;
    return known ? avail.QuadPart >> 20 : 0;
}

}  // namespace

// Adds up, in kilobytes, the disk space of the files in a folder and, by calling itself, in its
// subfolders. A folder that is empty or can't be listed gives 0.
double CDlgMoveDataFolder::GetFolderSize(const char* folder)
{
    double kilobytes = 0;
    CFileFind find;
    BOOL more = find.FindFile(WithBackslash(folder) + "*.*");
    while (more) {
        // FindNextFile makes the next entry current and tells whether another follows, so it comes
        // before the entry is read, and the last entry is still handled when it returns FALSE.
        more = find.FindNextFile();
        // The entries "." and ".." would lead the recursion back into the same folder or up out of
        // it.
        if (find.IsDots()) continue;
        CString path = find.GetFilePath();
        // A link is not followed: the data it points at is counted where it lies.
        std::string linux = win::ToLinuxPath(path);
        struct stat st;
        // lstat looks at the link itself, where stat would look at its target. A path without a
        // Linux counterpart skips this test.
        if (!linux.empty() && lstat(linux.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) continue;
        if (find.IsDirectory()) {
            kilobytes += GetFolderSize(path);
            continue;
        }
        // The cluster size is asked for again with each file until one query succeeds; from then
        // on the stored value serves for the whole process.
        if (g_clusterBytes <= 0) {
            int total = 0, freeClusters = 0, cluster = 0;
            if (GetDiskFree(MakeGetPath(path), total, freeClusters, cluster) && cluster > 0) g_clusterBytes = cluster;
        }
        // Without a cluster size the file adds nothing, and the division below can't meet a zero.
        if (g_clusterBytes <= 0) continue;
        ULONGLONG length = find.GetLength64();
        // Rounds up to whole clusters. With clusters of 4096 bytes, a file of 5000 gives (5000 +
        // 4095) / 4096 = 2 clusters, or 8 KB; an empty file takes none.
        ULONGLONG clusters = (length + (ULONGLONG)g_clusterBytes - 1) / (ULONGLONG)g_clusterBytes;
        kilobytes += (double)(clusters * (ULONGLONG)g_clusterBytes) / 1024.0;
    }
    find.Close();
    return kilobytes;
}

CString CDlgMoveDataFolder::FreeSpaceText(ULONGLONG megabytes)
{
    CString text;
    if (megabytes >= 1024)
        text.Format("ディスク空き容量: %.*f %cB", 2, (double)megabytes / 1024.0, 'G');
    else
        text.Format("ディスク空き容量: %.*f %cB", 1, (double)megabytes, 'M');
    return text;
}

BEGIN_MESSAGE_MAP(CDlgMoveDataFolder, CDialog)
ON_BN_CLICKED(IDC_SF_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CDlgMoveDataFolder::CDlgMoveDataFolder(CWnd* pParent) : CDialog(IDD_SF_MOVEDATAFOLDER, pParent), m_bReady(0) {}

int CDlgMoveDataFolder::DoModal()
{
    sfdlg::OwnResources own;
    return CDialog::DoModal();
}

void CDlgMoveDataFolder::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SF_DESTFOLDER, m_strDest);
    DDX_Text(pDX, IDC_SF_CURFOLDER, m_strCurrent);
    DDX_Text(pDX, IDC_SF_USEDSPACE, m_strUsed);
    DDX_Text(pDX, IDC_SF_FREESPACE, m_strFree);
}

BOOL CDlgMoveDataFolder::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString key = "Picture";
    // The string goes in as a key name and comes out as the folder. If either call fails, m_bReady
    // stays 0 and OnOK does nothing.
    if (!GetKeysReg(key) || !GetDirReg(key)) return TRUE;
    m_bReady = 1;
    m_strCurrent = key;
    m_strUsed = UsedSpaceText(GetFolderSize(m_strCurrent));
    UpdateData(FALSE);
    // OK stays grey until OnBrowse has accepted a folder.
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    sfdlg::AttachHeader(m_header, this, "データ管理フォルダの移動",
                        "現在のデータ管理フォルダ（写真・参考図などが保存されているフォルダ）を別なフォルダに移動します。\n\n"
                        "移動先のフォルダを指定してください。\n"
                        "（指定された位置に「」というサブフォルダが自動で作成されます）",
                        IDI_SF_MOVEFOLDER, 120);
    return TRUE;
}

// Each refusal returns before m_strDest is touched, so a folder accepted earlier stays in place.
void CDlgMoveDataFolder::OnBrowse()
{
    std::string documents;
    shell::SpecialFolder(CSIDL_PERSONAL, true, documents);
    const char* chosen = SelectFolder("移動先フォルダの選択", documents.c_str(), 0x41, this);
    if (!chosen || !*chosen) return;
    CString path = WithBackslash(chosen);
    // The backslash was added above, so a drive root has exactly three characters here, as in
    // "D:\".
    if (path.GetLength() == 3 && path[1] == ':') {
        AfxMessageBox("データ管理フォルダをルートドライブに移動することはできません。\n"
                      "新規にフォルダを作成してその中に移動してください。",
                      MB_OK | MB_ICONSTOP);
        return;
    }
    char root[MAX_PATH] = {0};
    UINT type = 0;
    DrvInit(path, root, type);
    if (type == DRIVE_REMOTE) {
        // Both questions have No as the default button, so pressing Enter without reading does not
        // accept a network folder.
        if (AfxMessageBox("【警告！】ネットワーク上のフォルダを選択しようとしています。\n\n"
                          "ネットワーク上での運用は同時更新によるデータベース破損などの危険を伴います。\n"
                          "データ管理フォルダは使用しているパソコンのローカルディスク上に移動することを強く推奨します。\n"
                          "ネットワーク上のデータを共有したい場合は「データベースの共有」機能をご利用ください。\n"
                          "  （詳細についてはマニュアルを参照してください。）\n"
                          "このまま処理を実行してもよろしいですか？",
                          MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return;
        if (AfxMessageBox("【注意！】\n\n"
                          "ネットワーク上のデータベースは、複数のユーザが同時に更新しますと破損する可能性があります。\n"
                          "ネットワーク上でデータ管理フォルダを運用する場合は、必ずプログラム終了前に工事のバックアップをとるようにしてください。\n"
                          "このまま処理を実行してもよろしいですか？",
                          MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return;
    }
    m_strDest = path;
    bool known = false;
    ULONGLONG free = FreeMegabytes(path, known);
    if (known) m_strFree = FreeSpaceText(free);
    UpdateData(FALSE);
    GetDlgItem(IDOK)->EnableWindow(TRUE);
}

void CDlgMoveDataFolder::OnOK()
{
    if (!m_bReady) return;
    UpdateData(TRUE);
    if (m_strDest.IsEmpty() || m_strCurrent.IsEmpty()) return;
    // The closing backslash keeps the prefix test below exact: "C:\DATA2\" does not begin with
    // "C:\DATA\", though "C:\DATA2" begins with "C:\DATA".
    CString dest = WithBackslash(m_strDest), current = WithBackslash(m_strCurrent);
    CString upperDest = dest, upperCurrent = current;
    upperDest.MakeUpper();
    upperCurrent.MakeUpper();
    // Comes before the prefix test, which equal folders would also meet, so that they get their
    // own message.
    if (dest.CompareNoCase(current) == 0) {
        AfxMessageBox("移動先フォルダが現在のデータ管理フォルダと同じです。\n他のフォルダを指定してください。\n",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (upperDest.Find(upperCurrent) == 0) {
        AfxMessageBox("移動先フォルダが現在のデータ管理フォルダの配下になっています。\n他のフォルダを指定してください。\n",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CFileFind find;
    bool occupied = false;
    // A destination that doesn't exist yet finds nothing and counts as empty.
    for (BOOL more = find.FindFile(dest + "*.*"); more;) {
        more = find.FindNextFile();
        if (!find.IsDots()) occupied = true;
    }
    find.Close();
    if (occupied && AfxMessageBox("移動先のフォルダに、ファイルまたはフォルダが存在しています。\n"
                                  "無関係なデータと混在してしまいますので、通常は空のフォルダを指定してください。\n"
                                  "このまま、データ管理フォルダの移動を行いますか？\n",
                                  MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    bool known = false;
    ULONGLONG free = FreeMegabytes(dest, known);
    // The size is measured again, as files may have been added since the dialog opened. Kilobytes
    // become megabytes to match the free space. A free space that couldn't be read arrives as 0,
    // so a source with measured contents is refused.
    double needed = GetFolderSize(current) / 1024.0;
    if (needed > (double)free) {
        AfxMessageBox("指定された移動先フォルダの空き容量が不足しています。\n"
                      "不必要なデータを削除するか、他のフォルダを指定してください。\n",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    spPath maker;
    maker.LmkDir(dest);
    if (AfxMessageBox("指定されたフォルダに写真ファイルを移動します。\n"
                      "データ管理フォルダの移動の処理中は編集作業を一切行わないように注意してください。\n"
                      "（移動元のファイルは元の位置に残ります。\n"
                      "　正常に移動されたことを確認の上、\n"
                      "　不要の場合は手動で削除してください。）\n\n"
                      "処理を実行してもよろしいですか？",
                      MB_YESNO) != IDYES)
        return;
    int done;
    {
        // The block ends before the result is shown, so the wait cursor is gone when the message
        // box opens.
        CWaitCursor wait;
        CString key = "pic", folder = dest;
        // The new place is registered only after the copy reports success; after a failed copy
        // SetDirReg is not called and the dialog stays open.
        done = CopyPicFolder("pic", dest, m_hWnd) && SetDirReg(key, folder);
    }
    if (done) {
        AfxMessageBox("フォルダの移動は正常に終了しました。", MB_OK);
        EndDialog(IDOK);
    } else {
        AfxMessageBox("エラーの為、処理を中断します。", MB_OK | MB_ICONSTOP);
    }
}
