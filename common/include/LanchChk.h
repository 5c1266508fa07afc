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

  // 1 when another instance holds the name; on 0 this object holds the mutexes.
  int IsAppAlreadyRunning(int bGlobal);
  void LetAnotherInstanceRun();

  static int ValidateProductSuite(LPCTSTR suiteName);
  static int bIsWindowsVersionOK(WORD major9x, WORD minor9x, WORD majorNT, WORD minorNT, WORD spMajorNT);
  static int IsWindosXP();
  static int IsTerminalServicesEnabled();

  int m_bXP;
  int m_bLocal;
  HANDLE m_hLocal;
  HANDLE m_hGlobal;
  CString m_strAppName;
};

int IsWinNT();
int CheckExplore(int major, int minor);
int CheckOcx(int enabled);
