// The main frame of the photo management program.
#pragma once
#include <afxwin.h>
#include <afxext.h>

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Network bar: index of the user whose unsorted boxes are shown (0 = the
  // logged-in user), that entry's text, and refilling the list.
  int GetNetUserIndex();
  CString GetNetUserName();
  void RefillNetUsers();
  // The change-notice block of the frame owning hOwner (this frame's own is
  // writable); null when it cannot be mapped.
  void* GetChangeView(HWND hOwner);
  // Sends a message to every top-level window of this frame's class.
  int BroadcastToFrames(UINT message, WPARAM wParam, LPARAM lParam);
  // The idle text of the status bar, and the context-menu tracking mark.
  void SetIdleStatusText();
  void SetTrackingContextMenu(BOOL bTracking);

 protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnChangeNotice(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
