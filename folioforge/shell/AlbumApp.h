// The album program's application object: whether the program may start
// (the database utility "NXUTL" must not run, one album program per user),
// the document template, the command line of the photo management program,
// and the hand-back to that program on every exit.
#pragma once
#include <afxwin.h>

#include <memory>

#include "CommandLine.h"
#include "PrintSetup.h"

class CAlbumApp : public CWinApp {
 public:
  CAlbumApp();
  ~CAlbumApp() override;
  BOOL InitInstance() override;
  BOOL OnIdle(LONG lCount) override;
  int ExitInstance() override;

  // Refuses to start while the database utility runs; reports why.
  static BOOL UtilityAllowsStart();
  // One album program per user: claims the name and answers the mutex that
  // holds it; null when another copy holds it. A copy on this display is
  // brought to the front; one on another display, login or account is named
  // in a message, so a second start never ends without a word.
  static HANDLE ClaimSingleInstance(LPCTSTR name);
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

  // Page operations of the page manager and the layout dialogs, pages
  // numbered from 1; each does nothing without a view.
  int GetPageCount();
  int GetCurrentPage();
  void SetCurrentPage(int n);
  // Before page n, or at the end for 0; reports its own failure.
  BOOL InsertBlankPage(int n);
  BOOL CopyPage(int from, int to);
  BOOL MovePage(int from, int to);
  void SetCurrentLayout(int columns, int rows) {
    m_layoutColumns = columns;
    m_layoutRows = rows;
  }

  // Field names of the command line's construction and of the photo table.
  void LoadConstructionFieldNames();
  void LoadPictureFieldNames();
  void FreeConstructionFieldNames() { m_constructionFields.RemoveAll(); }
  void FreePictureFieldNames() { m_pictureFields.RemoveAll(); }
  CString GetPictureFieldName(int i) const;
  CStringArray m_constructionFields;
  CStringArray m_pictureFields;

  ALBUMCOMMANDLINE m_cmd;
  int m_dropCheckMsg = 1;
  int m_showSelectLayout = 1;
  int m_alwaysOnTop = 0;
  int m_largeBar = 1;
  // The live print settings and the number printed on the first page.
  PRINTSETUPINFO m_printSetup;
  int m_printStartNumber = 1;
  int m_fullScreen = 0;
  int m_layoutColumns = 1;
  int m_layoutRows = 3;
  HANDLE m_hInstanceMutex = nullptr;
  // The page manager bar of the main frame.
  std::unique_ptr<class CPageManagerBarLink> m_pageManager;
  BOOL m_bDuplicate = FALSE;

 protected:
  afx_msg void OnAppAbout();
  afx_msg void OnHelp();
  afx_msg void OnFilePrintSetup();
  afx_msg void OnEditLock();
  afx_msg void OnUpdateEditLock(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

CAlbumApp* GetAlbumApp();

// For WM_SIZING: keeps a window at least as large as the minimum, moving
// only the dragged edges (edge codes 1 left ... 8 bottom right).
void AdjustSizingRect(UINT edge, RECT* pRect, RECT minimum);

// The main window's rectangle at start: the stored "WindowRect" text
// ("left,top,right,bottom"), or the right half of the work area when the
// photo management program took the left half (-D), when nothing usable is
// stored, or when the stored rectangle is empty. The right half: from
// (maximised width - 2 frame widths) / 2 to that width, from 0 to the
// maximised height less 2 frame heights.
CRect AlbumWindowRect(const char* stored, BOOL rightHalf, int maxWidth, int maxHeight, int frameWidth,
                      int frameHeight);

// The help file: the program's folder and file title with ".CHM".
BOOL GetHelpFilePath(char* out, int size);
