// The transfer progress dialog 3000 and the transfer objects it runs: the
// disk set writer (backup, export), the disk set reader (restore, import of
// a construction, photo box import) and the merge. The dialog starts a
// worker thread that runs the transfer while the dialog shows its status,
// progress and animation; the transfer reports through the callbacks the
// photo database's engines take.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <atomic>
#include <memory>
#include <mutex>

#define WM_SK_PROGRESS (WM_USER + 311)
#define WM_SK_STATUS (WM_USER + 312)
#define WM_SK_ANIMATE (WM_USER + 313)

namespace sk {

// What the dialog (GUI thread) and the transfer (worker) share. The running
// flag is written by the dialog and read by the engine through the
// is-running callback; the success flag is cleared by either side.
struct Link {
    std::mutex lock;
    HWND window = NULL;        // the dialog while the transfer is attached
    bool attached = false;     // the transfer object is alive and attached
    CString status;            // the latest status text
    bool statusPending = false;  // a status message is on its way to the dialog
    int progress = -1;           // the position last sent
    std::atomic<int> running{1};
    std::atomic<int> success{1};
};

}  // namespace sk

// The base of every transfer: the callbacks handed to the engines and the
// worker's way back to the dialog.
class CTransferBase {
public:
    virtual ~CTransferBase() {}
    // Runs in the worker; nonzero when the transfer succeeded.
    virtual int Run() = 0;
    virtual const char* SuccessText() const = 0;

    // Engine callbacks; ctx is the transfer object.
    static int IsRunning(void* ctx);
    static void OnProgress(void* ctx, int percent);
    static void OnStatus(void* ctx, const char* text);
    static void OnAnimate(void* ctx, int on);
    static int Fits(void* ctx, long long a, long long b, long long c, long long d);

    int Running() const { return m_link && m_link->running.load() ? 1 : 0; }
    void Animate(bool on);
    // A message box of the worker, shown by the GUI thread.
    int Message(const char* text, UINT type);

    std::shared_ptr<sk::Link> m_link;

protected:
    virtual int FitsBytes(long long, long long, long long, long long) { return 1; }
    void Post(UINT msg, WPARAM wParam);
};

// Writes a backup over "Disk%d" folders with BACKUP.INF, or an export over
// "Export%d" folders with Export.INF.
class CDiskSetWriter : public CTransferBase {
public:
    // backup 1: backup (split size in MB, 0 for none); 0: export.
    CDiskSetWriter(int backup, const char* folder, int splitMB, const int options[4]);
    int Run() override;
    const char* SuccessText() const override;

    // Capacity state (public for the tests of the arithmetic).
    int CheckDrive();
    int FreeSpace();
    int WaitDisk();
    int FitsBytes(long long a, long long b, long long c, long long d) override;
    // The index file of the current disk (BACKUP.INF, Export.INF), written
    // into folder: the engine's new data set, before it takes the disk
    // folder's name.
    int WriteInf(int state, const char* folder);
    static int OnIndex(void* ctx, const char* folder, int state);

    int m_bBackup;
    int m_options[4];
    unsigned m_nSetId;
    int m_nDisk = 0;
    long long m_nFreeClusters = 0;
    long long m_nClusterBytes = 2048;
    DWORD m_nSectorsPerCluster = 0, m_nBytesPerSector = 0, m_nDriveFree = 0, m_nDriveTotal = 0;
    UINT m_nDriveType = 0;
    long long m_nLastRequest = 0;
    long long m_nSplitClusters = 0;
    bool m_bSpaceFailed = false;   // the free space of the drive could not be read
    bool m_bIndexed = false;       // the current disk's index file was written
    CString m_strFolder, m_strBase;
    char m_szRoot[MAX_PATH] = "";
};

// Reads a backup ("Disk%d", BACKUP.INF) or an export ("Export%d",
// Export.INF) folder by folder.
class CDiskSetReader : public CTransferBase {
public:
    enum Kind { kRestore, kImportCon, kImport };
    CDiskSetReader(Kind kind, const char* base, int overwrite);
    // The base folder of a chosen folder (its parent when the Disk1 or
    // Export1 folder itself was chosen); FALSE after the missing-set message.
    static BOOL FindBase(Kind kind, CString& folder);
    int Run() override;
    const char* SuccessText() const override;
    int FindDisk();
    // 1 the index file of disk n belongs to the set, 0 not (or no file), -1
    // written by a newer version.
    int ReadInf();
    // 1 when every folder of the set already there is whole; 0 after the
    // message naming the first damaged one.
    int CheckFolders();

    Kind m_kind;
    CString m_strBase, m_strFolder;
    int m_nDisk = 0;
    unsigned m_nSetId = 0;
    int m_nState = 0;
    int m_bOverwrite;
    int m_options[4] = {0, 0, 0, 0};
};

// The merge of another construction; no disks.
class CMergeRun : public CTransferBase {
public:
    int Run() override;
    const char* SuccessText() const override;
};

class CDlgTransfer : public CDialog {
public:
    enum { IDD = 3000 };
    // The dialog takes the transfer; its worker deletes it.
    explicit CDlgTransfer(CTransferBase* transfer, CWnd* parent = NULL);
    ~CDlgTransfer() override;
    // Returns once the worker has ended as well: the engine's exit call
    // follows the dialog.
    int DoModal() override;
    BOOL IsEnded() const { return m_bEnded; }

    CAnimateCtrl m_anim;
    CProgressCtrl m_progress;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnStop();
    afx_msg void OnClose();
    afx_msg LRESULT OnProgressMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStatusMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAnimateMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void WaitForWorker();
    CTransferBase* m_pTransfer;
    std::shared_ptr<sk::Link> m_link;
    CWinThread* m_pThread = NULL;
    BOOL m_bEnded = FALSE;
};

// Runs a transfer under the progress dialog; 1 when the dialog ended with
// OK. The transfer is deleted by the worker (or here when no worker ran).
int RunTransfer(CTransferBase* transfer);
