// The editor's application object: single instance, command line, options,
// and the exit code that tells the starting program what was saved.
#pragma once
#include <afxwin.h>

#include "editcore.h"

class CImageEditApp : public CWinApp {
 public:
  CImageEditApp();
  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL OnIdle(LONG lCount) override;

  void SetFrameTitle(LPCTSTR path);
  void ReadOptions();
  // The command line in the editor's form: a path in double quotes first.
  CString EditorCommandLine() const;
  static void SetEditorArguments(int argc, char** argv);

  CEditorInstance m_instance;
  EditorOptions m_options;
  CExitCodeTracker m_exit;

  DECLARE_MESSAGE_MAP()
};

CImageEditApp* EditApp();
