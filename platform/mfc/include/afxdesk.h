// Services of the desktop beyond the common window functions: monitors and
// work areas, the one-window drawing lock, and where a message from another
// process of the suite came from.
#pragma once
#include <windows.h>

// Display monitors and work areas (the screens of the desktop; the work area
// of a monitor is its geometry less the desktop's panels).
#ifndef SPI_GETWORKAREA
#define SPI_GETWORKAREA 0x0030
#endif
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
#define MONITORINFOF_PRIMARY 0x00000001
typedef struct tagMONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR, HDC, LPRECT, LPARAM);
BOOL EnumDisplayMonitors(HDC hdc, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData);
BOOL GetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO lpmi);

// Stops drawing in one window (one at a time, as on the desktop) until it is
// called with null; FALSE while another window is locked.
BOOL LockWindowUpdate(HWND hWndLock);

// Messages from other processes of the suite. While the GUI thread handles a
// message that another process sent or posted, the sender's process id (0
// for a message of this process). A window handle that another process
// passed as a message parameter names a window only together with that
// process: the second function finds it among the windows that process lists
// (null when it lists none by that handle).
DWORD AfxGetMessageSenderProcessId();
HWND AfxFindWindowOfProcess(DWORD pid, ULONG_PTR handleValue);
