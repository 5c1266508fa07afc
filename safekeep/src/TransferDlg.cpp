#include "TransferDlg.h"

#include <rc/resources.h>
#include <sys/random.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "DiskInfo.h"
#include "PathFunc.h"
#include "Transfer.h"
#include "resource.h"
#include "win/savefile.h"

namespace {

const char kAborted[] = "処理は中断されました";
const char kDriveTexts[7][48] = {
    "ドライブの種類が判別できません",   "指定のルートディレクトリが存在しません", "ドライブからディスクを抜くことができます",
    "ドライブからディスクを抜くことができません", "リモート (ネットワーク) ドライブです", "CD-ROM ドライブです",
    "RAM ディスクです"};

const char* DriveText(UINT type) { return kDriveTexts[type < 7 ? type : 0]; }

// The identifier all disks of one set carry: eight hexadecimal digits drawn
// from the system's random source, never 0.
unsigned NewSetId()
{
    unsigned id = 0;
    while (id == 0) {
        if (getrandom(&id, sizeof id, 0) != (ssize_t)sizeof id) {
            // No random source: the clock and the process still differ per run.
            id = (unsigned)time(NULL) * 2654435761u ^ (unsigned)clock() ^ ((unsigned)getpid() << 16);
        }
    }
    return id;
}

long long Clusters(long long bytes, long long clusterBytes)
{
    if (bytes <= 0 || clusterBytes <= 0) return 0;
    return (bytes + clusterBytes - 1) / clusterBytes;
}

CString Numbered(const CString& base, const char* format, int n)
{
    CString name, folder = base;
    name.Format(format, n);
    path::AddPathDelimiter(folder);
    return folder + name;
}

UINT TransferWorker(LPVOID param)
{
    CTransferBase* t = static_cast<CTransferBase*>(param);
    std::shared_ptr<sk::Link> link = t->m_link;
    int ok = 0;
    try {
        ok = t->Run();
    } catch (...) {
        ok = 0;
    }
    t->Animate(false);
    if (ok) {
        t->Message(t->SuccessText(), MB_OK | MB_ICONINFORMATION);
    } else {
        link->success = 0;
        t->Message(kAborted, MB_OK | MB_ICONEXCLAMATION);
    }
    HWND window;
    {
        std::lock_guard<std::mutex> guard(link->lock);
        link->attached = false;
        window = link->window;
    }
    delete t;
    if (window) ::PostMessage(window, WM_CLOSE, 0, 0);
    return 0;
}

}  // namespace

// ------------------------------------------------------------ callbacks

int CTransferBase::IsRunning(void* ctx) { return static_cast<CTransferBase*>(ctx)->Running(); }

// The engines report per row; the dialog hears of a new position only, and
// of a new status text when it has shown the last one, so that a fast
// transfer does not wait for the window.
void CTransferBase::OnProgress(void* ctx, int percent)
{
    CTransferBase* t = static_cast<CTransferBase*>(ctx);
    if (!t->m_link) return;
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    std::lock_guard<std::mutex> guard(t->m_link->lock);
    if (percent == t->m_link->progress || !t->m_link->window) return;
    t->m_link->progress = percent;
    ::PostMessage(t->m_link->window, WM_SK_PROGRESS, (WPARAM)percent, 0);
}

void CTransferBase::OnStatus(void* ctx, const char* text)
{
    CTransferBase* t = static_cast<CTransferBase*>(ctx);
    if (!t->m_link) return;
    std::lock_guard<std::mutex> guard(t->m_link->lock);
    t->m_link->status = text ? text : "";
    if (t->m_link->statusPending || !t->m_link->window) return;
    t->m_link->statusPending = true;
    ::PostMessage(t->m_link->window, WM_SK_STATUS, 0, 0);
}

void CTransferBase::OnAnimate(void* ctx, int on) { static_cast<CTransferBase*>(ctx)->Animate(on != 0); }

int CTransferBase::Fits(void* ctx, long long a, long long b, long long c, long long d)
{
    return static_cast<CTransferBase*>(ctx)->FitsBytes(a, b, c, d);
}

void CTransferBase::Animate(bool on) { Post(WM_SK_ANIMATE, on ? 1 : 0); }

void CTransferBase::Post(UINT msg, WPARAM wParam)
{
    if (!m_link) return;
    std::lock_guard<std::mutex> guard(m_link->lock);
    if (m_link->window) ::PostMessage(m_link->window, msg, wParam, 0);
}

int CTransferBase::Message(const char* text, UINT type)
{
    HWND owner = NULL;
    if (m_link) {
        std::lock_guard<std::mutex> guard(m_link->lock);
        owner = m_link->window;
    }
    if (owner) return ::MessageBox(owner, text, AfxGetAppName(), type);
    return AfxMessageBox(text, type);
}

// ------------------------------------------------------------ disk set writer

CDiskSetWriter::CDiskSetWriter(int backup, const char* folder, int splitMB, const int options[4])
    : m_bBackup(backup), m_nSetId(NewSetId()), m_strBase(folder)
{
    for (int i = 0; i < 4; ++i) m_options[i] = options ? options[i] : 0;
    m_nSplitClusters = backup && splitMB > 0 ? (long long)splitMB * 512 : 0;
}

const char* CDiskSetWriter::SuccessText() const
{
    return m_bBackup ? "バックアップ作成は正常に終了しました。\n\n（※バックアップデータをＣＤにコピーする場合は、"
                       "出力されたフォルダごと(disk1,disk2など）コピーしてください）"
                     : "写真箱のエクスポート処理は正常に終了しました。\n\n（※エクスポートデータをＣＤにコピーする場合は、"
                       "出力されたフォルダごと(export1など）コピーしてください）";
}

int CDiskSetWriter::CheckDrive()
{
    int ok = DrvInit(m_strBase, m_szRoot, m_nDriveType);
    if (m_bBackup) {
        if (!ok || m_nDriveType == DRIVE_CDROM) {
            Animate(false);
            Message(DriveText(m_nDriveType), MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        if (m_nDriveType == DRIVE_REMOVABLE && m_nSplitClusters) {
            Animate(false);
            Message("MOなどのリムーバルディスクに対してバックアップする場合は、\n分割指定をしないで実行してください。",
                    MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        return 1;
    }
    // An export reports a CD-ROM drive and goes on.
    if (!ok || m_nDriveType == DRIVE_CDROM) Message(DriveText(m_nDriveType), MB_OK | MB_ICONEXCLAMATION);
    return ok;
}

// The capacity of the current disk. A split set counts its own budget; the
// drive is asked otherwise, and a drive that does not answer stops the
// transfer rather than being taken for an empty one.
int CDiskSetWriter::FreeSpace()
{
    if (m_bBackup && m_nSplitClusters) {
        m_nClusterBytes = 2048;
        m_nFreeClusters -= m_nLastRequest;
        m_nLastRequest = 0;
        return 1;
    }
    if (!GetDiskFreeSpaceSpc(m_szRoot, &m_nSectorsPerCluster, &m_nBytesPerSector, &m_nDriveFree, &m_nDriveTotal) ||
        m_nSectorsPerCluster == 0 || m_nBytesPerSector == 0) {
        if (!m_bSpaceFailed) {
            m_bSpaceFailed = true;
            Animate(false);
            Message(DriveText(m_nDriveType), MB_OK | MB_ICONEXCLAMATION);
        }
        return 0;
    }
    m_nClusterBytes = (long long)m_nSectorsPerCluster * m_nBytesPerSector;
    m_nFreeClusters = m_nDriveFree;
    return 1;
}

int CDiskSetWriter::FitsBytes(long long a, long long b, long long c, long long d)
{
    if (!FreeSpace()) {
        // The engine stops on the running flag; the run sees the failure.
        if (m_link) m_link->running = 0;
        return 0;
    }
    long long clusters = Clusters(a, m_nClusterBytes) + Clusters(b, m_nClusterBytes) + Clusters(c, m_nClusterBytes) +
                         Clusters(d, m_nClusterBytes);
    long long reserve = 4;
    if (m_nDriveType == DRIVE_REMOVABLE && m_nClusterBytes * (long long)m_nDriveTotal > 2097152)
        reserve = 2097152 / m_nClusterBytes + 4;
    int fits = clusters < m_nFreeClusters - reserve;
    // Only a request that was taken is written: a refused one does not use
    // up the budget of the next call.
    m_nLastRequest = fits ? clusters : 0;
    return fits;
}

int CDiskSetWriter::WaitDisk()
{
    for (;;) {
        if (!FreeSpace()) return 0;
        if (m_nDriveType != DRIVE_REMOVABLE || m_nFreeClusters / 4 >= (long long)m_nDriveTotal / 5) return 1;
        Animate(false);
        if (Message("空のディスクを入れて下さい。", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return 0;
        Animate(true);
    }
}

int CDiskSetWriter::OnIndex(void* ctx, const char* folder, int state)
{
    CDiskSetWriter* w = static_cast<CDiskSetWriter*>(ctx);
    // A drive whose free space could not be read stopped the run.
    if (w->m_bSpaceFailed) state = -1;
    w->m_bIndexed = w->WriteInf(state, folder) != 0;
    return w->m_bIndexed ? 1 : 0;
}

int CDiskSetWriter::WriteInf(int state, const char* folder)
{
    CString text, line;
    text.Format("%d,%08X,%d\r\n", m_nDisk, m_nSetId, state);
    if (m_bBackup) {
        line.Format("%d,%d,%d,%d\r\n", m_options[0], m_options[1], m_options[2], m_options[3]);
        text += line;
    }
    text += "Ver7.5\r\n";
    CString path = folder;
    path::AddPathDelimiter(path);
    path += m_bBackup ? "BACKUP.INF" : "Export.INF";
    // Written whole and synced with the set; the set is swapped in after it.
    win::SaveFile save(path);
    if (!save.Begin()) return 0;
    CFile f;
    if (!f.Open(save.TempPath(), CFile::modeCreate | CFile::modeWrite)) return 0;
    try {
        f.Write((LPCTSTR)text, text.GetLength());
        f.Close();
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    return save.Commit() ? 1 : 0;
}

int CDiskSetWriter::Run()
{
    m_nDisk = 0;
    if (!CheckDrive()) return 0;
    for (;;) {
        m_nFreeClusters = m_nSplitClusters;
        ++m_nDisk;
        m_nLastRequest = 0;
        m_strFolder = Numbered(m_strBase, m_bBackup ? "Disk%d" : "Export%d", m_nDisk);
        if (!WaitDisk()) return 0;
        spPath maker;
        maker.LmkDir(m_strFolder);
        DWORD attr = GetFileAttributes(m_strFolder);
        if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) {
            Animate(false);
            Message("ディレクトリーの作成に失敗しました", MB_OK | MB_ICONSTOP);
            return 0;
        }
        // The engine builds the disk's set beside its folder and swaps it in
        // whole, this index file inside; a run that wrote no set (declined,
        // failed before its end) leaves the folder as it was.
        m_bIndexed = false;
        int r = m_bBackup ? StartBackUp(this, m_strFolder, Fits, IsRunning, OnProgress, OnStatus, OnAnimate, OnIndex)
                          : StartExport(this, m_strFolder, Fits, IsRunning, OnProgress, OnStatus, OnAnimate, OnIndex);
        if (m_bSpaceFailed) r = -1;
        if (!m_bIndexed || r != 0) return r == 1 && m_bIndexed;
        if (!m_bBackup || m_nSplitClusters) continue;
        Animate(false);
        if (Message("ディスクがいっぱいです。\nアクセスランプが消えてから\n交換して下さい。", MB_OKCANCEL | MB_ICONEXCLAMATION) !=
            IDOK)
            return 0;
        Animate(true);
    }
}

// ------------------------------------------------------------ disk set reader

CDiskSetReader::CDiskSetReader(Kind kind, const char* base, int overwrite)
    : m_kind(kind), m_strBase(base), m_bOverwrite(overwrite)
{
}

const char* CDiskSetReader::SuccessText() const
{
    switch (m_kind) {
    case kRestore: return "バックアップ回復は正常に終了しました。";
    case kImportCon: return "工事写真の取り込みは正常に終了しました。";
    default: return "写真箱のインポート処理は正常に終了しました。";
    }
}

BOOL CDiskSetReader::FindBase(Kind kind, CString& folder)
{
    const char* first = kind == kImport ? "Export1" : "Disk1";
    CString probe = folder;
    path::AddPathDelimiter(probe);
    probe += first;
    DWORD attr = GetFileAttributes(probe);
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) return TRUE;
    CString chosen = folder;
    if (!chosen.IsEmpty() && (chosen.Right(1) == "\\" || chosen.Right(1) == "/"))
        chosen = chosen.Left(chosen.GetLength() - 1);
    int cut = std::max(chosen.ReverseFind('\\'), chosen.ReverseFind('/'));
    if (cut >= 0 && chosen.Mid(cut + 1).CompareNoCase(first) == 0) {
        folder = chosen.Left(cut);
        if (folder.GetLength() == 2 && folder[1] == ':') folder += "\\";
        return TRUE;
    }
    CString text;
    text.Format(kind == kImport ? "エクスポートフォルダ（%s）が見つかりません。\nフォルダの指定が間違っていないか確認してください。"
                                : "バックアップフォルダ（%s）が見つかりません。\nフォルダの指定が間違っていないか確認してください。",
                first);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return FALSE;
}

int CDiskSetReader::ReadInf()
{
    CString path = m_strFolder;
    path::AddPathDelimiter(path);
    path += m_kind == kImport ? "Export.INF" : "BACKUP.INF";
    CStdioFile f;
    if (!f.Open(path, CFile::modeRead | CFile::typeText)) return 0;
    CString line;
    int disk = 0, state = 0, options[4] = {0, 0, 0, 0};
    unsigned id = 0;
    bool parsed = false;
    try {
        char tail = 0;
        parsed = f.ReadString(line) && sscanf(line, "%d,%8X,%d%c", &disk, &id, &state, &tail) == 3;
        if (parsed && m_kind != kImport) {
            parsed = f.ReadString(line) &&
                     sscanf(line, "%d,%d,%d,%d%c", &options[0], &options[1], &options[2], &options[3], &tail) == 4;
        }
        if (parsed && f.ReadString(line)) {
            line.TrimRight();
            int major = 0, minor = 0;
            if (!line.IsEmpty()) {
                if (sscanf(line, "Ver%d.%d%c", &major, &minor, &tail) != 2)
                    parsed = false;
                else if (major > 7 || (major == 7 && minor > 5))
                    return -1;
            }
        }
    } catch (CException* e) {
        e->Delete();
        parsed = false;
    }
    // An index file that does not read as one is treated as another set's.
    if (parsed && state >= -1 && state <= 1 && disk == m_nDisk && (m_nDisk == 1 || id == m_nSetId)) {
        m_nSetId = id;
        m_nState = state;
        for (int i = 0; i < 4; ++i) m_options[i] = options[i];
        return 1;
    }
    Animate(false);
    Message("メディア番号が違います", MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

int CDiskSetReader::FindDisk()
{
    for (;;) {
        DWORD attr = GetFileAttributes(m_strFolder);
        if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) {
            int r = ReadInf();
            if (r == -1) {
                Animate(false);
                Message(m_kind == kImport ? "上位バージョンで作成されたエクスポートデータのため、読み込むことができません。"
                                          : "上位バージョンで作成されたバックアップデータのため、読み込むことができません。",
                        MB_OK | MB_ICONSTOP);
                return 0;
            }
            if (r == 1) return 1;
        }
        Animate(false);
        DWORD serial = 0;
        UINT type = DRIVE_UNKNOWN;
        GetDiskVol(m_strFolder, serial, type);
        if (type != DRIVE_REMOVABLE && type != DRIVE_CDROM) {
            Message("管理ファイルが見つかりませんでした。\n指定のフォルダにデータが存在するか確認してください。",
                    MB_OK | MB_ICONSTOP);
            return 0;
        }
        CString name, text;
        name.Format(m_kind == kImport ? "Export%d" : "Disk%d", m_nDisk);
        text.Format("アクセスランプが消えてから\n%sのディスクを入れてください", (LPCTSTR)name);
        if (Message(text, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return 0;
        Animate(true);
    }
}

// Every folder of the set that is there already is checked against its
// table index before anything is read: a damaged folder stops the run
// before the first one changed the database.
int CDiskSetReader::CheckFolders()
{
    for (int n = 1;; ++n) {
        CString folder = Numbered(m_strBase, m_kind == kImport ? "Export%d" : "Disk%d", n);
        DWORD attr = GetFileAttributes(folder);
        if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return 1;
        char problem[4096] = "";
        if (CheckDataSet(folder, problem, sizeof problem)) continue;
        CString text;
        text.Format(m_kind == kImport ? "EXPORT%dのエクスポートデータが壊れているため、読み込めません。\n%s"
                                      : "DISK%dのバックアップデータが壊れているため、読み込めません。\n%s",
                    n, problem);
        Animate(false);
        Message(text, MB_OK | MB_ICONSTOP);
        return 0;
    }
}

int CDiskSetReader::Run()
{
    int result = 0;
    if (!CheckFolders()) return 0;
    for (m_nDisk = 1;; ++m_nDisk) {
        m_strFolder = Numbered(m_strBase, m_kind == kImport ? "Export%d" : "Disk%d", m_nDisk);
        if (!FindDisk()) return 0;
        if (m_kind != kImport && m_nState == -1) {
            Animate(false);
            if (Message("指定されたバックアップデータは途中で中断されたもので、このまま復元しても正しく動作しない可能性があります"
                        "。\nこのデータを復元してもよろしいですか？",
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return 0;
            Animate(true);
            m_nState = 1;
        }
        switch (m_kind) {
        case kRestore:
            result = StartRestore(this, m_strFolder, IsRunning, OnProgress, OnStatus, OnAnimate, m_nState == 1);
            break;
        case kImportCon:
            result = StartImportCon(this, m_strFolder, IsRunning, OnProgress, OnStatus, OnAnimate, m_nState == 1);
            break;
        case kImport: result = StartImport(this, m_strFolder, IsRunning, OnProgress, OnStatus, OnAnimate); break;
        }
        if (result == 0 || m_nState != 0) break;
    }
    return result != 0;
}

// ------------------------------------------------------------ merge

int CMergeRun::Run() { return StartMerge(this, IsRunning, OnProgress, OnStatus, OnAnimate) != 0; }

const char* CMergeRun::SuccessText() const { return "工事写真の取り込みは正常に終了しました。"; }

// ------------------------------------------------------------ progress dialog

BEGIN_MESSAGE_MAP(CDlgTransfer, CDialog)
    ON_BN_CLICKED(IDC_XFER_STOP, OnStop)
    ON_WM_CLOSE()
    ON_MESSAGE(WM_SK_PROGRESS, OnProgressMsg)
    ON_MESSAGE(WM_SK_STATUS, OnStatusMsg)
    ON_MESSAGE(WM_SK_ANIMATE, OnAnimateMsg)
END_MESSAGE_MAP()

CDlgTransfer::CDlgTransfer(CTransferBase* transfer, CWnd* parent)
    : CDialog(IDD, parent), m_pTransfer(transfer), m_link(std::make_shared<sk::Link>())
{
    m_hResource = rc::ThisModule();
    if (m_pTransfer) m_pTransfer->m_link = m_link;
}

CDlgTransfer::~CDlgTransfer()
{
    WaitForWorker();
    // A dialog that never started its worker still owns the transfer.
    if (m_pTransfer && !m_pThread) {
        bool mine;
        {
            std::lock_guard<std::mutex> guard(m_link->lock);
            mine = !m_link->attached;
        }
        if (mine) delete m_pTransfer;
    }
    m_pTransfer = NULL;
}

int CDlgTransfer::DoModal()
{
    int r = CDialog::DoModal();
    bool early;
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        m_link->window = NULL;
        early = m_link->attached;
    }
    if (early) {
        // The dialog went while the transfer still ran: the transfer stops.
        m_link->running = 0;
        m_link->success = 0;
    }
    WaitForWorker();
    return m_link->success ? r : IDCANCEL;
}

// The worker may still ask something (the box then has no owner), so the
// wait keeps the GUI thread's messages flowing.
void CDlgTransfer::WaitForWorker()
{
    if (!m_pThread) return;
    while (::WaitForSingleObject(m_pThread->m_hThread, 20) == WAIT_TIMEOUT) AfxPumpPendingMessages();
    delete m_pThread;
    m_pThread = NULL;
    m_pTransfer = NULL;   // deleted by the worker
}

void CDlgTransfer::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_XFER_ANIMATE, m_anim);
    DDX_Control(pDX, IDC_XFER_PROGRESS, m_progress);
}

BOOL CDlgTransfer::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_progress.SetRange(0, 100);
    // The clip is found by its relative name: the install folder is the
    // current directory while a transfer runs.
    if (m_anim.Open("Filecopy.avi")) m_anim.Play(0, (UINT)-1, (UINT)-1);
    if (m_pTransfer) {
        {
            std::lock_guard<std::mutex> guard(m_link->lock);
            m_link->window = m_hWnd;
            m_link->attached = true;
        }
        m_link->running = 1;
        m_pThread = AfxBeginThread(TransferWorker, m_pTransfer, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        if (m_pThread) {
            m_pThread->m_bAutoDelete = FALSE;
            m_pThread->ResumeThread();
        } else {
            std::lock_guard<std::mutex> guard(m_link->lock);
            m_link->attached = false;
            m_link->success = 0;
            PostMessage(WM_CLOSE);
        }
    }
    return TRUE;
}

LRESULT CDlgTransfer::OnProgressMsg(WPARAM wParam, LPARAM)
{
    m_progress.SetPos((int)wParam);
    return 0;
}

LRESULT CDlgTransfer::OnStatusMsg(WPARAM, LPARAM)
{
    CString text;
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        text = m_link->status;
        m_link->statusPending = false;
    }
    SetDlgItemText(IDC_XFER_STATUS, text);
    return 0;
}

LRESULT CDlgTransfer::OnAnimateMsg(WPARAM wParam, LPARAM)
{
    if (wParam)
        m_anim.Play(0, (UINT)-1, (UINT)-1);
    else
        m_anim.Stop();
    return 0;
}

void CDlgTransfer::OnStop()
{
    m_link->success = 0;
    m_link->running = 0;
}

// Enter presses "中止"; Esc acts as Enter.
void CDlgTransfer::OnOK() { OnStop(); }
void CDlgTransfer::OnCancel() { OnStop(); }

// The worker closes the dialog once it has let go of the transfer. A close
// asked for while the transfer is attached stops it; the dialog then ends
// when the worker closes it, so that the worker's last messages still have
// their window.
void CDlgTransfer::OnClose()
{
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        if (m_link->attached) {
            if (m_link->running) m_link->success = 0;
            m_link->running = 0;
            return;
        }
        m_link->window = NULL;
    }
    m_anim.Stop();
    m_bEnded = TRUE;
    EndDialog(m_link->success ? IDOK : IDCANCEL);
}

int RunTransfer(CTransferBase* transfer)
{
    CDlgTransfer dlg(transfer);
    return dlg.DoModal() == IDOK ? 1 : 0;
}
