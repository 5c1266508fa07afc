// The document management program's application object: the construction
// it serves, the standard modules beside it, the construction's lock file
// and the running signals other programs of the suite look for.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include <ConLock.h>
#include <LanchChk.h>

#include <win/pathinside.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

class DLLwrapper;
class CNodeOb;
class CFile;

namespace docdesk {

// What the command line asks for. Switches start with "-" or "/", the
// letter in either case: "c:<number>", "k:<code>", "d..." (no login prompt).
struct CommandLine {
  bool hasConNumber = false;   // a "c:" switch whose number parsed
  long conNumber = 0;
  bool hasCriterion = false;   // a "k:" switch
  CString criterion;
  bool noLogin = false;        // a "d" switch
  bool inputCheck = false;     // an "n" switch: the window opens on the input check's findings
};
CommandLine ParseCommandLine(const char* line);

using conlock::LockPathOf;
using conlock::LockResult;
using conlock::TakeLock;

// One data item of an older archive whose file no longer exists.
struct NoLinkEntry {
  CString binder;   // the binder's element name, as shown
  CString path;     // the path the data refers to
  CNodeOb* node;    // the node whose "file_path" child holds the path
  bool chosen = false;  // the path is a file the user chose in the repair list
};
using NoLinkList = std::vector<std::unique_ptr<NoLinkEntry>>;

// A folder the conversion copies files into: its path, and when the
// conversion made it, the names it put there (folded as the file layer
// compares names), so that a copy needs no look at the folder first.
struct CopyTarget {
  CString path;           // as the suite writes it
  std::string linuxPath;  // empty when the path does not map
  bool made = false;      // made by this conversion
  std::unordered_set<std::u16string> names;
};

}  // namespace docdesk

class CDocDeskApp : public CWinApp {
 public:
  CDocDeskApp();
  ~CDocDeskApp() override;

  // ---- Host interface the standard modules read ------------------------------
  CString GetDataPath() const { return m_strDataPath; }
  CString GetSettingPath() const { return m_strSettingPath; }
  CString GetDlvFilePath() const { return m_strDlvFilePath; }
  long GetConNumber() const { return m_lConNumber; }
  CImageList* GetSysImageList() { return &m_SysImageList; }
  // 1 when the construction's lock is another user's, and in a further
  // window on the construction this program already shows (only the
  // first window's document saves). Virtual: modules reach it through the
  // application object without linking the program.
  virtual int IsLockedByOther() const;
  CString GetEnterName() const { return m_strEnterName; }

  // ---- Start-up and end ---------------------------------------------------------
  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // ---- Start-up pieces ------------------------------------------------------
  // Reads m_lpCmdLine into the members.
  void ReadCommandLine();
  void ReadCommandLine(const char* line);

  void AttachSystemImageList();
  // The standard modules of the program folder: the libraries that export
  // the document template and the window entries the program calls.
  void EnumStandardModules();
  // Index of the module whose GetCriterion equals the code, or -1.
  int FindModuleIndex(const CString& strCriterion) const;
  // The construction from the command line, or from the construction list.
  BOOL ChooseConstruction();
  BOOL SelectConstruction();
  BOOL InitDataPath();
  // Minimises (or restores) the photo management and album windows.
  void MinimizePhotoWindows();
  void RestorePhotoWindows();
  // Makes sure the construction's data tree file exists: converts an
  // older archive, or writes the module's empty tree marked as new.
  BOOL PrepareDlvFile(CString strCriterion);
  BOOL CreateNewDlvFile(CString strCriterion);
  BOOL SetResourceHandle();
  BOOL SelectModule();
  BOOL OpenFirstDocument();
  // Starts the program again on the construction list ("-D"), after
  // closing the only window and letting go of the construction.
  void RestartProgram();

  // ---- Running signals ----------------------------------------------------------
  // 1 when no other instance runs; otherwise the running one on this
  // desktop is brought to the front (or the other account is named) and 0.
  int CheckSingleInstance();
  // 1 when the database utility does not run; otherwise its message and 0.
  int CheckUtility();
  // The refusal when a check's name is held outside this login: the
  // program's own text for another account; the check's own description
  // for the places only this platform has (another display or login of the
  // same account, a check folder that is not safe).
  static CString RunningElsewhereMessage(int nPlace, const CString& strCheckText, LPCTSTR pszOtherAccount);
  // "DOCDESK_RUNNING", held from the moment a construction's folders exist.
  void HoldRunningSignal();
  void ReleaseRunningSignal();

  // ---- Lock file ---------------------------------------------------------------------
  // Creates and holds the lock of the data tree file; 0 for an empty path.
  int CreateLockFile(CString strDlvPath);
  // 1 when the lock exists (owner text = its first line, empty when it
  // cannot be read), 0 when it does not.
  int ReadLockOwner(CString strDlvPath, CString& strOwner);
  // 1 when a lock file was found and deleted (the held file closed first).
  int ReleaseLockFile(CString strDlvPath);
  CString GetLockFileName() const;
  // Takes the lock of the current construction at start-up. FALSE when
  // another owner holds it (the message was shown; the caller restarts
  // into the construction list).
  BOOL TakeConstructionLock();
  // 6124: tells the asking window (wParam) the construction number by a
  // sent 6024.
  LRESULT OnQueryConNumber(WPARAM wParam, LPARAM lParam);
  // This user's owner text ("[computer]user"), from the photo database.
  virtual CString OwnerText();

  // ---- Older archive conversion ---------------------------------------------
  int ConvertLgcFile(long lConNumber);
  int MoveOrgFiles(CNodeOb* pTree, CString strConFolder);
  int FindNoLinkFiles(CString strBinder, CNodeOb* pBinder, docdesk::NoLinkList& list);
  int FindNoLinkOrgFiles(CString strBinder, CNodeOb* pBinder, docdesk::NoLinkList& list);
  int CopyBinderFiles(CString strFolder, CString strConFolder, CNodeOb* pBinder);
  int CopyDataFolderFiles(CString strFolder, CString strConFolder, CNodeOb* pBinder);
  int CopyOrgFile(CNodeOb* pPath, CString strFolder);
  int CopyOrgFile(CNodeOb* pPath, docdesk::CopyTarget& target);
  // The archive's path as a regular file of this machine inside the data
  // folder (relative paths are taken from it, full paths must lie below
  // it); empty when the path is refused, pFault then holds the reason
  // (Missing for a file that is simply not there).
  CString SourcePathOf(const CString& strText, win::InsideFault* pFault = nullptr) const;
  // The same as the path on this machine (UTF-8); None when it is taken.
  win::InsideFault ResolveSource(const CString& strText, std::string& linuxPath) const;
  // A file the user chose in the repair list, taken where it is when it is
  // a regular file; empty otherwise.
  static CString ChosenPathOf(const CString& strText);

  // ---- Commands and thread messages ---------------------------------------------
  afx_msg void OnAppAbout();
  afx_msg void OnSelectConstruction();
  afx_msg void OnAppExit();
  afx_msg void OnThreadEnded(WPARAM wParam, LPARAM lParam);
  afx_msg void OnThreadQuit(WPARAM wParam, LPARAM lParam);
  afx_msg void OnOpenAtomFile(WPARAM wParam, LPARAM lParam);
  afx_msg void OnThreadsChanged(WPARAM wParam, LPARAM lParam);

  // ---- Members, in their order ----------------------------------------------------
  CLanchChk m_LanchChk;          // "DOCDESK"
  CLanchChk m_UtilChk;           // "NXUTL"
  CLanchChk m_RunningChk;        // "DOCDESK_RUNNING"
  DLLwrapper* m_pDLLwrapper;     // module table, owned
  int m_nDLLCount;
  int m_nSelDLL;
  CString m_strCriterion;
  CString m_strDlvFilePath;
  CString m_strDLLPath;
  CString m_strSettingPath;
  long m_lConNumber;
  CImageList m_SysImageList;
  int m_bLockedByOther;
  CString m_strDataPath;
  // The archive's nodes whose file the user chose in the repair list of the
  // conversion under way.
  std::set<const CNodeOb*> m_chosenNodes;
  // The source files the conversion under way found for the archive's
  // nodes in its first pass (their paths on this machine), so that the
  // copy does not look them up again.
  std::map<const CNodeOb*, std::string> m_foundSources;
  CString m_strEnterName;
  int m_bKeepPhotoWindows;
  int m_bAskLogin;
  // The first window runs the input check and shows its first finding.
  int m_bStartInputCheck = 0;
  CFile* m_pLockFile;            // owned
  int m_bDBInit;                 // the photo database connection was opened by us

  DECLARE_MESSAGE_MAP()
};
