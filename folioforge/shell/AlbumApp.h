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

  // Byte blocks in the profile as two hex digits per byte; a stored text
  // shorter than the block leaves the bytes as they are.
  void GetProfileHex(LPCTSTR section, LPCTSTR key, void* bytes, int length);
  BOOL WriteProfileHex(LPCTSTR section, LPCTSTR key, const void* bytes, int length);
  // Loads (TRUE) or saves the program's own keys of the "Env" section.
  void ExchangeEnvSettings(BOOL bLoad);

  BOOL IsEditLocked() const;
  void SetEditLock(BOOL lock);

  ALBUMCOMMANDLINE m_cmd;
  int m_dropCheckMsg = 1;
  int m_showSelectLayout = 1;
  int m_alwaysOnTop = 0;
  HANDLE m_hInstanceMutex = nullptr;
  BOOL m_bDuplicate = FALSE;

 protected:
  afx_msg void OnEditLock();
  afx_msg void OnUpdateEditLock(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

CAlbumApp* GetAlbumApp();

// For WM_SIZING: keeps a window at least as large as the minimum, moving
// only the dragged edges (edge codes 1 left ... 8 bottom right).
void AdjustSizingRect(UINT edge, RECT* pRect, RECT minimum);
