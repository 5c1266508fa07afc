// The album program's application object: whether the program may start
// (the database utility "NXUTL" must not run, one album program per user),
// the document template, the command line of the photo management program,
// and the hand-back to that program on every exit.
#pragma once
#include <afxwin.h>

#include "CommandLine.h"

class CAlbumApp : public CWinApp {
 public:
  CAlbumApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

  // Refuses to start while the database utility runs; reports why.
  static BOOL UtilityAllowsStart();
  // The first top-level window of another program carrying a property.
  static HWND FindWindowWithProp(const char* prop);

  BOOL IsEditLocked() const;
  void SetEditLock(BOOL lock);

  ALBUMCOMMANDLINE m_cmd;
  HANDLE m_hInstanceMutex = nullptr;
  BOOL m_bDuplicate = FALSE;

 protected:
  afx_msg void OnEditLock();
  afx_msg void OnUpdateEditLock(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

CAlbumApp* GetAlbumApp();
