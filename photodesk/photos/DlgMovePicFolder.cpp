#include "DlgMovePicFolder.h"

#include <ApiLocalDB.h>
#include <DiskInfo.h>
#include <KeyPath.h>
#include <PathFunc.h>
#include <win/pathmap.h>

#include <sys/stat.h>

namespace {

enum {
    IDC_CHOOSE = 1265,
    IDC_CURRENT = 1266,
    IDC_DEST = 1267,
    IDC_USED = 1310,
    IDC_FREE = 1311,
    IDI_MOVE = 400
};

CString WithBackslash(CString path)
{
    if (!path.IsEmpty() && path.Right(1) != "\\") path += "\\";
    return path;
}

// The volume a file lies on: its drive root, or the mount point of the
// folder it maps to.
std::string VolumeOf(const CString& file)
{
    char letter = win::DriveLetterOf(file);
    if (letter) return std::string(1, letter);
    return std::string(MakeGetPath(file));
}

}  // namespace

std::map<std::string, int>& CDlgMovePicFolder::ClusterSizes()
{
    static std::map<std::string, int> sizes;
    return sizes;
}

double CDlgMovePicFolder::UsedKilobytes(const char* folder)
{
    double kilobytes = 0;
    CFileFind find;
    BOOL more = find.FindFile(WithBackslash(folder) + "*.*");
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        CString path = find.GetFilePath();
        std::string linux = win::ToLinuxPath(path);
        struct stat st;
        if (!linux.empty() && lstat(linux.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) continue;
        if (find.IsDirectory()) {
            kilobytes += UsedKilobytes(path);
            continue;
        }
        std::string volume = VolumeOf(path);
        auto known = ClusterSizes().find(volume);
        int cluster = known != ClusterSizes().end() ? known->second : 0;
        if (cluster <= 0) {
            int total = 0, freeClusters = 0;
            if (GetDiskFree(MakeGetPath(path), total, freeClusters, cluster) && cluster > 0)
                ClusterSizes()[volume] = cluster;
        }
        if (cluster <= 0) continue;
        ULONGLONG length = find.GetLength64();
        ULONGLONG clusters = (length + (ULONGLONG)cluster - 1) / (ULONGLONG)cluster;
        kilobytes += (double)(clusters * (ULONGLONG)cluster) / 1024.0;
    }
    find.Close();
    return kilobytes;
}

CString CDlgMovePicFolder::UsedSpaceText(double kilobytes)
{
    double megabytes = kilobytes / 1024.0;
    CString text;
    if (megabytes >= 1024.0)
        text.Format("ディスク使用容量: %.*f %cB", 2, megabytes / 1024.0, 'G');
    else
        text.Format("ディスク使用容量: %.*f %cB", 2, megabytes, 'M');
    return text;
}

bool CDlgMovePicFolder::FreeMegabytes(const char* folder, ULONGLONG& megabytes)
{
    CString dir = folder;
    if (dir.GetLength() > 3 && dir.Right(1) == "\\") dir = dir.Left(dir.GetLength() - 1);
    ULARGE_INTEGER avail = {}, total = {}, free = {};
    if (dir.IsEmpty() || !GetDiskFreeSpaceEx(dir, &avail, &total, &free)) return false;
    megabytes = avail.QuadPart >> 20;
    return true;
}

BEGIN_MESSAGE_MAP(CDlgMovePicFolder, CDlgMoveDataFolder)
ON_BN_CLICKED(IDC_CHOOSE, OnChooseFolder)
END_MESSAGE_MAP()

CDlgMovePicFolder::CDlgMovePicFolder(CWnd* pParent) : CDlgMoveDataFolder(pParent) {}

BOOL CDlgMovePicFolder::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString key = "Picture";
    if (!GetKeysReg(key) || !GetDirReg(key)) return TRUE;  // OK then fails the space check
    m_strCurrent = key;
    m_strUsed = UsedSpaceText(UsedKilobytes(m_strCurrent));
    UpdateData(FALSE);
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    m_header.SetTitleText("データ管理フォルダの移動");
    m_header.SetDescText("現在のデータ管理フォルダ（写真・参考図・完成図書などが保存されているフォルダ）を別なフォルダに移動します。\n"
                         "（データ管理フォルダ内にデータベースファイルがある場合はデータベースファイルも移動します）\n\n"
                         "移動先のフォルダを指定してください。");
    m_header.SetIconHandle(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_MOVE)));
    m_header.SetHeaderHeight(120);
    m_header.Init(this);
    m_header.MoveCtrls(this);
    return TRUE;
}

void CDlgMovePicFolder::OnChooseFolder()
{
    UpdateData(TRUE);
    CString start = !m_strDest.IsEmpty() ? m_strDest : m_strCurrent;
    const char* chosen = SelectFolder("移動先フォルダの選択", start, 65, this);
    if (!chosen || !*chosen) return;
    m_strDest = WithBackslash(chosen);
    ULONGLONG free = 0;
    if (FreeMegabytes(m_strDest, free)) m_strFree = CDlgMoveDataFolder::FreeSpaceText(free);
    UpdateData(FALSE);
    GetDlgItem(IDOK)->EnableWindow(TRUE);
}

void CDlgMovePicFolder::OnOK()
{
    UpdateData(TRUE);
    CString dest = WithBackslash(m_strDest), current = WithBackslash(m_strCurrent);
    ULONGLONG free = 0;
    if (!dest.IsEmpty()) FreeMegabytes(dest, free);
    double needed = UsedKilobytes(current) / 1024.0;
    if (dest.IsEmpty() || current.IsEmpty() || (double)free < needed) {
        AfxMessageBox("指定された移動先フォルダの空き容量が不足しています。\n"
                      "不必要なデータを削除するか、他のフォルダを指定してください。\n",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A folder cannot be copied into itself or below itself.
    CString upperDest = dest, upperCurrent = current;
    upperDest.MakeUpper();
    upperCurrent.MakeUpper();
    if (upperDest == upperCurrent) {
        AfxMessageBox("移動先フォルダが現在のデータ管理フォルダと同じです。\n他のフォルダを指定してください。\n",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (upperDest.Find(upperCurrent) == 0) {
        AfxMessageBox("移動先フォルダが現在のデータ管理フォルダの配下になっています。\n他のフォルダを指定してください。\n",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (AfxMessageBox("指定されたフォルダにデータ管理フォルダのデータを移動します。\n"
                      "（移動元のデータ管理フォルダ内のファイルは元の位置に残ります。\n"
                      "　正常に移動されたことを確認の上、\n"
                      "　不要の場合は手動で削除してください。）\n\n"
                      "処理を実行してもよろしいですか？",
                      MB_YESNO) != IDYES)
        return;
    int done;
    {
        CWaitCursor wait;
        CString key = "pic", folder = dest;
        done = CopyPicFolder("pic", dest, NULL) && SetDirReg(key, folder);
    }
    if (done) {
        AfxMessageBox("フォルダの移動は正常に終了しました。", MB_OK);
        EndDialog(IDOK);
    } else {
        AfxMessageBox("エラーの為、処理を中断します。", MB_OK | MB_ICONSTOP);
    }
}
