// The server utility's window side: the start of the program, the page tree
// dialog, the one-page sheet of the single-task modes, and the pages.
#pragma once
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ServerCreate.h"
#include "ServerTools.h"

// The server key of the server utility in the system store and the logins
// every page works with.
namespace hostadmin {

extern const char* const kServerKey;

// A value of the server key; FALSE when it cannot be read.
BOOL GetServerValue(const char* name, CString& value);
BOOL SetServerValue(const char* name, const CString& value);

struct Logins {
    CString computer;      // the computer name, which is the database's name
    ServerLogin sa;        // the maintenance login on the server's maintenance database
    ServerLogin saOnDb;    // the maintenance login on the photo database
    ServerLogin admin;     // the suite's administrator login on the photo database
};
// The logins from the stored settings; FALSE when the maintenance password
// or the administrator login is missing.
BOOL LoadLogins(Logins& logins);

// Sets keys of [server] in hostadmin.ini of the system settings folder
// (making the folder when missing), keeping every other line. FALSE when
// the file cannot be written.
BOOL WriteServerSettings(const std::vector<std::pair<std::string, std::string>>& values);

// Whether this account may administer the computer: root, or a member of
// the system's administrator groups ("sudo", "wheel", "admin").
bool IsAdministrator();

// Whether a photo program of that computer is connected to the database.
bool IsClientConnected(const ServerLogin& admin, const CString& host);

// Whether a folder (or the nearest of its parents that exists) lies on a
// fixed disk of this computer: not on a network, optical, user-space or
// removable file system.
bool IsFixedDisk(const CString& folder);

// Shares the folder under the name; with messages the reason of a failure
// is shown ("エラー"). In both cases the suite's users group gets change
// rights on the folder. 1 when the share was made.
int CreateDataShare(const CString& name, const CString& folder, BOOL messages);

// The character checks of the user dialogs: a password of half-width
// digits, letters and "_"; a user name of those and double-byte
// characters. Both accept an empty text.
int IsValidPassword(const char* text);
int IsValidUserName(const char* text);

// The free space line of a folder's drive.
CString FreeSpaceText(const CString& folder);
// The sum of the sizes of every file below a folder, in bytes (0 when
// there is none or the folder cannot be listed).
double GetFolderSize(const CString& folder);

// The simple file sharing setting ("forceguest" in the system store). On
// this system no network user is forced to the guest account, so the value
// only records what was chosen.
bool IsSimpleSharingOn();
void ResetSimpleSharing();
// The question asked when sharing is on (closing the page tree, install check).
void AskSimpleSharing(CWnd* owner);
// Serves the queue while a page waits on a worker: windows repaint and
// take their posted messages, keyboard and mouse input is dropped. Runs
// until done() is true, looking every 50 ms.
void WaitServing(const std::function<bool()>& done);

}  // namespace hostadmin

// The band above the page that shows its description.
class CCaptionBand : public CStatic {
public:
    CCaptionBand();
    void SetTextFont(const CString& face, int height, int weight, COLORREF color);
    CString m_face;
    int m_height;
    int m_weight;
    COLORREF m_color;
    CString m_caption;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

// The page tree dialog: every page in a tree on the left, the chosen one on
// the right under the band with its description.
class CPageTreeDlg : public CDialog {
public:
    explicit CPageTreeDlg(CWnd* parent = nullptr);
    ~CPageTreeDlg() override;

    // Only before the window exists. The dialog owns the page.
    CPropertyPage* AddPage(CPropertyPage* page, const CString& title, UINT dialogId, const CString& description,
                           BOOL child);
    // The twelve pages of the normal mode, in their order.
    void AddAllPages();

    int GetPageCount() const { return (int)m_entries.size(); }
    CPropertyPage* GetPage(int index) const { return m_entries[index].page; }
    // Shows an entry through its tree item, as a click would.
    BOOL SelectPage(int index);
    int GetShownPage() const { return m_shown; }
    CString GetCaptionText() const;
    CTreeCtrl& Tree() { return m_tree; }

protected:
    struct Entry {
        CPropertyPage* page;
        UINT dialogId;
        CString title;
        CString description;
        BOOL child;
        HTREEITEM item;
        BOOL created;
    };
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void ShowEntry(int index, BOOL show);
    afx_msg void OnSelChanged(NMHDR* nm, LRESULT* result);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    std::vector<Entry> m_entries;
    CTreeCtrl m_tree;
    CCaptionBand m_band;
    CRect m_pageRect;
    int m_shown = -1;
};

// The sheet of the single-task modes with its one page.
class CHostAdminSheet : public CPropertySheet {
public:
    CHostAdminSheet(LPCTSTR caption, int mode);
    ~CHostAdminSheet() override;
    CPropertyPage* GetOnlyPage() const { return m_page.get(); }

protected:
    BOOL OnInitDialog() override;
    std::unique_ptr<CPropertyPage> m_page;
};

// ---- pages ------------------------------------------------------------------

// The base of the pages: fills its controls whenever it is shown.
class CHostAdminPage : public CPropertyPage {
public:
    explicit CHostAdminPage(UINT id) : CPropertyPage(id) {}
    // Reads the page's data again (on every show).
    virtual void Refresh() {}

protected:
    BOOL OnSetActive() override;
    // In a sheet: OK shown with that text (hidden for null), Cancel reading "閉じる".
    void SetSheetButtons(const char* okText);
};

class CMGRCaption : public CHostAdminPage {
public:
    CMGRCaption() : CHostAdminPage(152) {}
    void Refresh() override;
    // Creates the share again from the stored settings; 1 done, 0 nothing stored, -1 failed.
    virtual int RepairShare();

protected:
    afx_msg void OnRepair();
    DECLARE_MESSAGE_MAP()
};

// Removes a master's classification rows (all masters for -1), and its
// name row with withName. 1 done; 0 when a statement failed or the
// database could not be reached.
int DeleteMasterData(int master, BOOL withName);

class CMasterNameDlg : public CDialog {
public:
    CMasterNameDlg(CComboBox* existing, CWnd* parent = nullptr);
    CString m_name;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()
    CComboBox* m_existing;
};

class CJmst_Dlg : public CHostAdminPage {
public:
    CJmst_Dlg() : CHostAdminPage(145) {}
    void Refresh() override;

protected:
    void UpdateButtons();
    afx_msg void OnSelChange();
    afx_msg void OnInitialize();
    afx_msg void OnRead();
    afx_msg void OnWrite();
    afx_msg void OnDelete();
    DECLARE_MESSAGE_MAP()
    int m_index = 0;
};

class CPicRepair : public CHostAdminPage {
public:
    CPicRepair() : CHostAdminPage(147) {}

protected:
    afx_msg void OnRepair();
    DECLARE_MESSAGE_MAP()
};

class CDBRepair : public CHostAdminPage {
public:
    CDBRepair() : CHostAdminPage(149) {}
    // Optimises the database (the server's vacuum and statistics); 1 done,
    // 0 no connection, -1 failed.
    int Optimize();

protected:
    afx_msg void OnStart();
    DECLARE_MESSAGE_MAP()
};

class CDBInit : public CHostAdminPage {
public:
    CDBInit() : CHostAdminPage(150) {}
    void Refresh() override;

protected:
    afx_msg void OnInitialize();
    afx_msg void OnResetReadOnly();
    DECLARE_MESSAGE_MAP()
};

// The standard business masters found in the program folder, the first count of them.
std::vector<MasterFile> StandardMasters(size_t count);
// Creates the photo database again (asking first when it exists, and then
// emptying the data folder with it); the progress moves on step by step as
// the work goes, ten steps in all. 1 done, 2 cancelled, -1 failed (message).
int InitializeServerDatabase(const hostadmin::Logins& logins, const CString& share, const CString& dataFolder,
                             CProgressCtrl* progress, int step, CString& message);
// The same with the stored settings: the computer's database, the share and
// the data folder ("share", "picpath").
int InitializeWithStoredSettings(CProgressCtrl* progress, int step, CString& message);

class CSharePersonal : public CHostAdminPage {
public:
    CSharePersonal() : CHostAdminPage(156) {}
    BOOL OnInitDialog() override;

protected:
    afx_msg void OnCheck();
    DECLARE_MESSAGE_MAP()
};

// A user as the user dialog edits it.
struct USEREDITINFO {
    CString name;
    CString password;
    bool add = true;
    bool update = true;
    bool remove = true;
    int mode = 1;   // 1 add, 2 update
};

class CUserEditDlg : public CDialog {
public:
    CUserEditDlg(USEREDITINFO& info, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    USEREDITINFO& m_info;
};

class CPasswordDlg : public CDialog {
public:
    CPasswordDlg(const CString& user, const hostadmin::Logins& logins, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    CString m_user;
    hostadmin::Logins m_logins;
};

class CUserDlg : public CHostAdminPage {
public:
    CUserDlg() : CHostAdminPage(1004) {}
    void Refresh() override;
    BOOL OnSetActive() override;
    // The rights word of a list row, read back from its marks.
    int RowWord(int row);

    BOOL m_inSheet = FALSE;

protected:
    void FillUserList();
    void UpdateButtons();
    int SelectedRow();
    int InsertRow(int at, const CString& name, const CString& password, int word);
    afx_msg void OnAdd();
    afx_msg void OnUpdate();
    afx_msg void OnDelete();
    afx_msg void OnPassword();
    afx_msg void OnEntry();
    afx_msg void OnEntryKey();
    afx_msg void OnItemChanged(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    CListCtrl m_list;
    hostadmin::Logins m_logins;
};

#include "Agent.h"

// The backup job's schedule: one run at a date and time, or a recurring
// schedule edited in the recurring-schedule dialog.
class CScheduleDlg : public CDialog {
public:
    // Reads whether the backup job exists and loads its schedule.
    CScheduleDlg(const ServerLogin& sa, const JobTarget& target, CWnd* parent = nullptr);
    CJobSchedule m_schedule;
    CSqlJob m_job;
    int m_scheduleExists = 0;

    // The backup job for the dialog's places (kept when it exists); 1 done.
    int CreateJob() { return m_job.CreateBackupJob(m_target); }
    // Stores the schedule under the job; the result is kept as m_scheduleExists.
    int SaveSchedule();
    int JobExists() { return m_job.Exists(); }
    int IsJobEnabled() { return m_job.IsEnabled(); }
    int EnableJob(int on) { return m_job.SetEnabled(on); }
    int StartJob() { return m_job.Start(); }
    int WaitJob(CString* message = nullptr) { return m_job.WaitForEnd(message); }
    // Removes the job with its schedule.
    int DeleteJob();
    // The text of the stored schedule, empty when there is none.
    CString GetScheduleText();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ShowKind(bool once);
    afx_msg void OnOnce();
    afx_msg void OnRecurring();
    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()
    ServerLogin m_sa;
    JobTarget m_target;
};

class CJobScheduleDlg : public CDialog {
public:
    CJobScheduleDlg(CJobSchedule& schedule, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ShowKind(int freqType);
    void ShowSubday(bool once);
    afx_msg void OnDaily() { ShowKind(4); }
    afx_msg void OnWeekly() { ShowKind(8); }
    afx_msg void OnMonthly() { ShowKind(16); }
    afx_msg void OnByDay();
    afx_msg void OnByOrdinal();
    afx_msg void OnOnceADay() { ShowSubday(true); }
    afx_msg void OnInterval() { ShowSubday(false); }
    afx_msg void OnEnd();
    DECLARE_MESSAGE_MAP()
    CJobSchedule& m_schedule;
};

// Stores the places of a backup under its name (empty values stay as they are).
void SaveBackupSettings(const CString& name, const CString& file, const CString& data, const CString& dataBackup);

class CBackupDBPage : public CHostAdminPage {
public:
    CBackupDBPage() : CHostAdminPage(1007) {}
    void Refresh() override;
    // The immediate backup through the agent; 1 when it ran, 0 when it stopped before.
    int RunBackup();
    // The sheet's OK: the immediate backup after a question; the sheet stays open.
    BOOL OnApply() override;

protected:
    void ShowSizes();
    void ShowSchedule();
    afx_msg void OnStart();
    afx_msg void OnFileFolder();
    afx_msg void OnDataFolder();
    afx_msg void OnStartStop();
    // Starts the stopped schedule, making its job again when it was made
    // for another backup file.
    void StartSchedule(CSqlJob& job);
    // The status in blue while running, red while stopped.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDeleteSchedule();
    afx_msg void OnClear();
    afx_msg void OnEditSchedule();
    DECLARE_MESSAGE_MAP()
    hostadmin::Logins m_logins;
};

class CRestoreDBPage : public CHostAdminPage {
public:
    CRestoreDBPage() : CHostAdminPage(1008) {}
    void Refresh() override;
    // The restore through the agent; 1 when it succeeded.
    int RunRestore();
    // The sheet's OK: the restore after the first question; the sheet stays open.
    BOOL OnApply() override;

protected:
    bool MayRestore();
    void UpdateStart();
    afx_msg void OnStart();
    afx_msg void OnFileFolder();
    afx_msg void OnDataFolder();
    DECLARE_MESSAGE_MAP()
    hostadmin::Logins m_logins;
    CString m_storedBackup;
};

class CMoveDBPage : public CHostAdminPage {
public:
    CMoveDBPage() : CHostAdminPage(142) {}
    void Refresh() override;
    // Copies the source's contents into the destination; 1 when whole.
    static int CopyDataFolder(const CString& source, const CString& destination);
    // Moves the data share to the destination and records it as the data
    // folder; 1 recorded, 0 when the old share could not be removed
    // (nothing recorded). shared: 1 when the share was made on the
    // destination.
    static int MoveShare(const CString& destination, int* shared = nullptr);
    // The sheet's OK becomes "転送開始", its Cancel "閉じる".
    BOOL OnSetActive() override;
    // "転送開始" of the sheet: copies and moves the share; the sheet stays open.
    BOOL OnApply() override;

protected:
    bool CheckFolders(const CString& source, const CString& dest, bool copyOnly);
    bool Transfer(const CString& source, const CString& dest, const char* doneText, bool takeSource);
    afx_msg void OnSource();
    afx_msg void OnDestination();
    afx_msg void OnStart();
    DECLARE_MESSAGE_MAP()
};

class CLogOutPut : public CHostAdminPage {
public:
    CLogOutPut() : CHostAdminPage(157) {}
    BOOL OnInitDialog() override;
    void Refresh() override;
    CString m_path;

protected:
    afx_msg void OnSet();
    afx_msg void OnBrowse();
    afx_msg void OnOpenFolder();
    afx_msg void OnStart();
    DECLARE_MESSAGE_MAP()
};

class CConvDlg : public CHostAdminPage {
public:
    CConvDlg() : CHostAdminPage(158) {}
    void Refresh() override;
    // The conversion with the page's source and photo folder; copy: the
    // photos are copied into the data folder. 1 when the older data was
    // converted, 2 stopped before anything changed, -1 failed.
    int RunConversion(bool copy);
    // In the sheet: only "閉じる".
    BOOL OnSetActive() override;

protected:
    afx_msg void OnFile();
    afx_msg void OnPhotos();
    afx_msg void OnStart();
    afx_msg void OnChanged();
    DECLARE_MESSAGE_MAP()
};

// The login of the maintenance login when its stored password does not connect.
// The first start's set-up: the database server (host and port) and its
// administrator account, tried on the server before they are kept (the
// address in hostadmin.ini, the password in the owner-only hostadmin.secret).
class CServerSetupDlg : public CDialog {
public:
    explicit CServerSetupDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class CLoginDlg : public CDialog {
public:
    CLoginDlg(const CString& message, CString& login, CString& password, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    CString m_message;
    CString& m_login;
    CString& m_password;
};

class CCreateDBPage : public CHostAdminPage {
public:
    CCreateDBPage() : CHostAdminPage(1006) {}
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;
    // The whole creation: folder, share, stored settings, database, masters
    // and the administrator login. 1 done, 2 cancelled, -1 failed.
    int RunCreation();

protected:
    void UpdateOk();
    afx_msg void OnFileFolder();
    afx_msg void OnShareFolder();
    afx_msg void OnChanged();
    DECLARE_MESSAGE_MAP()
};

// ---- the start ----------------------------------------------------------------

// The connecting window shown while the start checks run: the picture at
// its own size in the middle of the screen, faded in, with the two lines
// naming the computer written over its lower half.
class CConnectingWnd : public CDialog {
public:
    explicit CConnectingWnd(const CString& computer);
    // Creates the window, fades it in over fadeMs and serves it as long
    // again before the checks go on; FALSE when it could not be made.
    BOOL Open(DWORD fadeMs = 500);
    CSize PictureSize();

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT id);
    DECLARE_MESSAGE_MAP()
    CString m_computer;
    CBitmap m_picture;
};

// The start checks in their order, the container of the mode, and the
// stop. Run returns the process's exit code: 1 when the one-page sheet
// ended with OK, 0 otherwise.
class CHostAdminStart {
public:
    CHostAdminStart();
    ~CHostAdminStart();
    int Run(const CString& commandLine);

    // Replaceable for tests: the administrator check.
    std::function<bool()> m_isAdministrator;
    // The connecting window's fade in milliseconds (tests set 0: the window
    // is shown at once and nothing waits).
    DWORD m_connectingFadeMs = 500;
    // What the run did: the mode it chose and whether a window was shown.
    int m_mode = 0;
    bool m_install = false;
    bool m_shown = false;

private:
    void Stop();
    HANDLE m_mutex = nullptr;
    bool m_denyOn = false;
    hostadmin::Logins m_logins;
    std::unique_ptr<CDialog> m_splash;
};
