// Single-instance check by named mutexes, and the platform tests run at start.
#pragma once
#include <afx.h>

class CLanchChk {
public:
  CLanchChk();
  virtual ~CLanchChk();

  void SetAppName(LPCTSTR name) { m_strAppName = name; }
  int IsXP() const { return m_bXP; }
  int IsLocal() const { return m_bLocal; }

  // 1 when another instance holds the name (or the check cannot be made);
  // on 0 this object holds the mutexes. On 1, HolderPlace() tells where the
  // other instance runs.
  int IsAppAlreadyRunning(int bGlobal);
  void LetAnotherInstanceRun();

  // Where the instance that holds the name runs, seen from this process.
  enum Place {
    kHeldHere,          // this account, this display: bring it to the front
    kHeldOtherDisplay,  // this account, another display of the same login folders
    kHeldOtherLogin,    // this account, another login (its own runtime folder)
    kHeldOtherAccount,  // another account
    kHeldUnknown,       // held, by an instance that left no record
    kCheckRefused,      // the folder of the check is unsafe or missing
  };
  int HolderPlace() const { return m_nHolderPlace; }
  // The holder's account name and display ("" when unknown).
  const CString& HolderAccount() const { return m_strHolderAccount; }
  const CString& HolderDisplay() const { return m_strHolderDisplay; }
  // The message that refuses this start, naming where the product runs;
  // "" when it runs on this display (it is brought to the front instead).
  CString RunningElsewhereText(LPCTSTR product) const;

  static int ValidateProductSuite(LPCTSTR suiteName);
  static int bIsWindowsVersionOK(WORD major9x, WORD minor9x, WORD majorNT, WORD minorNT, WORD spMajorNT);
  static int IsWindosXP();
  static int IsTerminalServicesEnabled();

  int m_bXP;
  int m_bLocal;
  HANDLE m_hLocal;
  HANDLE m_hGlobal;
  CString m_strAppName;
  int m_nHolderPlace;
  CString m_strHolderAccount, m_strHolderDisplay, m_strRefusal;

 private:
  void FindHolder(const CString& name, bool global);
};

int IsWinNT();
int CheckExplore(int major, int minor);
int CheckOcx(int enabled);
