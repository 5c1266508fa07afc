// The waiting animation shown while a construction's data tree is read or
// saved, and the dialog that holds input while the binder tree is built.
#pragma once

#include <afxwin.h>

#include <atomic>

// The animation's own small window, made when no target window is given.
class CAnimeDlg : public CDialog {
  DECLARE_DYNAMIC(CAnimeDlg)
 public:
  explicit CAnimeDlg(CWnd* pParent = nullptr);
};

// Draws a five-frame animation into a window until it is told to stop. The
// object lives on the user-interface thread: CreateThread starts a 100 ms
// timer that draws the next frame once more than 125 ms have passed since
// the last one, so the animation keeps moving while that thread waits for a
// worker and dispatches messages.
class CReadAnimeThread : public CWinThread {
  DECLARE_DYNCREATE(CReadAnimeThread)
 public:
  explicit CReadAnimeThread(int nKind = 1, CWnd* pWnd = nullptr);
  ~CReadAnimeThread() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  // Stops the animation; returns at once. Harmless when called again.
  void ExitThread();
  // Whether the animation still runs (started and not stopped).
  BOOL IsRunning() const { return m_nRunFlg != 0; }
  CWnd* GetTargetWnd() const { return m_pWnd; }

  enum { kFrameWidth = 230, kFrameHeight = 46, kFrames = 5, kTurnMs = 100, kFrameMs = 125 };
  // The bitmap of frame nIndex (0 to 4) of an animation kind.
  static UINT FrameBitmap(int nKind, int nIndex);

 protected:
  // Written by whoever stops the animation, read on every turn.
  std::atomic<int> m_nRunFlg;
  CWnd* m_pWnd;
  int m_nKind;
  int m_nGivenWnd;

 private:
  static void CALLBACK OnTurn(HWND hWnd, UINT nMsg, UINT_PTR nID, DWORD dwTime);
  void Turn();
  void DrawFrame();

  HWND m_hTimerWnd;
  DWORD m_dwLastTick;
  int m_nFrame;
};

// Shown modally while a worker fills the binder tree; it closes only once
// the worker has allowed it.
class CMakeTreeDlg : public CDialog {
 public:
  explicit CMakeTreeDlg(CWnd* pParent = nullptr);
  // The line under the picture: the item being inserted.
  void SetText(CString strText);
  void AllowClose() { m_nCloseFlg = 1; }
  int m_nCloseFlg;

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};
