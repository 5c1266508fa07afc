// Modeless progress windows for work done in the main thread: the caller
// steps them between units of work; each step lets the waiting messages
// through so that the program stays painted. The owner is disabled while
// one is shown.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include "ApiLocalDB.h"

// Their templates and captions (the controls' resources).
enum : UINT {
  IDD_ALBUM_PROGRESS_DLG = 112,
  IDD_CANCEL_PROGRESS_DLG = 109,
  IDS_PROGRESS_PASTE_TEXT = 111,
  IDS_PROGRESS_REFRESH_TEXT = 113,
  IDS_PROGRESS_WRITE_TEXT = 116,
};

// Without a Cancel button (writing, refreshing, tidying up).
class CAlbumProgressDlg : public CDlgProgress {
 public:
  explicit CAlbumProgressDlg(UINT captionId = 0);
  ~CAlbumProgressDlg() override;
  BOOL Create(CWnd* parent);
  BOOL DestroyWindow() override;
  void SetStatusText(const char* text) { SetStatus(text); }
  void SetStep(int step);
  // Advances one step and shows the percentage; gives the previous position.
  int StepIt();
  // The percentage text of a position ("%d%%"); 100 shows as 100, more
  // wraps; an empty range counts as 0.
  static CString PercentText(int position, int lower, int upper);

 protected:
  explicit CAlbumProgressDlg(UINT dialogId, UINT captionId);
  BOOL OnInitDialog() override;
  UINT m_dialogId;
  UINT m_captionId;
};

// With a Cancel button that only raises a flag (pasting photos).
class CCancelProgressDlg : public CAlbumProgressDlg {
 public:
  explicit CCancelProgressDlg(UINT captionId = 0);
  // Lets the waiting messages through; TRUE once for each press of Cancel
  // since the last call.
  BOOL CheckCancel() { return IsCanceled(); }
};
