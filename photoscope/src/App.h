// The viewer's application object and its start-up helpers.
#pragma once
#include <afxwin.h>

#include <BCMenu.h>

class CDb3XmlApp : public CWinApp {
 public:
  CDb3XmlApp();
  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL ShowContextMenu(int x, int y);
  BCMenu m_contextMenu;
  CString m_strCurDir;
  HANDLE m_hMutex = nullptr;

 protected:
  afx_msg void OnAppAbout();
  afx_msg void OnHelpViewer();
  DECLARE_MESSAGE_MAP()
};

CDb3XmlApp* ViewerApp();

// Twips per screen pixel, and the folder the program started in.
extern int g_nTwipsPerPixelX;
extern int g_nTwipsPerPixelY;
extern char g_szStartFolder[MAX_PATH];

// Places a child window by a rectangle in twips of its parent's client area;
// a negative coordinate counts back from the right or bottom edge.
void MoveWindowTwips(CWnd* wnd, int left, int top, int right, int bottom);
// The folder browser that accepts only folders holding a PHOTO.XML: 1 with
// the folder (and a trailing backslash) in folder, 2 when cancelled.
int SelectPhotoFolder(CString& folder, LPCTSTR prompt);
// The help page of the viewer (a file in the program folder).
CString HelpFilePath();
