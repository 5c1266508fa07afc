// Top-level windows of other processes of the suite, seen through proxy
// handles. A proxy HWND is a tag of this file, never a CWnd::Impl: ImplOf
// returns null for it, and the free window functions ask IsProxy first and
// route the call here. This process's top-level windows are published for the
// others on creation, title change, show/hide and property changes, and
// withdrawn on destruction.
//
// Messages to a proxy travel by value: wParam and lParam are copied as
// numbers. WM_COPYDATA is the one message whose block is copied (its
// COPYDATASTRUCT is rebuilt in the receiver); any other pointer parameter
// arrives as a meaningless number. SendMessage to a proxy waits at most
// kProxySendTimeoutMs and returns 0 when the receiver did not answer.
#pragma once
#include <windows.h>

class CWnd;

namespace afxipc {

constexpr unsigned kProxySendTimeoutMs = 5000;

// Local windows (no-ops for child windows and for handles that are not live).
void Publish(HWND h);
void Withdraw(HWND h);

bool IsProxy(HWND h);
BOOL IsLive(HWND h);                       // the other process still lists it
BOOL IsVisible(HWND h);
int GetText(HWND h, LPSTR text, int maxCount);
int GetTextLength(HWND h);
int GetClass(HWND h, LPSTR name, int maxCount);
HWND GetOwner(HWND h);
HANDLE GetProp(HWND h, LPCSTR name);
DWORD GetProcessId(HWND h);
// The screen rectangle, minimised and enabled states the owner last published.
BOOL GetRect(HWND h, LPRECT rect);
BOOL IsIconic(HWND h);
BOOL IsEnabled(HWND h);
// Enables or disables the window in its own process (queued there).
BOOL Enable(HWND h, BOOL on);
// Shows the window minimised in its own process (queued there).
BOOL Minimize(HWND h);
// The proxy of the window that process `pid` knows by the handle `value`
// (as it passes its own handles in message parameters); null when that
// process lists no such window. Never resolves to a window of this process.
HWND FromRemoteHandle(DWORD pid, ULONG_PTR value);
// The process whose message is being handled on the GUI thread now; 0 when
// the message came from this process.
DWORD SenderPid();
BOOL Post(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT Send(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, unsigned timeoutMs = kProxySendTimeoutMs,
             bool* answered = nullptr);
// A permanent CWnd whose m_hWnd is the proxy (what CWnd::FromHandle gives
// for it): its member functions reach the window through the free functions.
CWnd* ProxyWnd(HWND h);
// Asks the owning process to restore, raise and focus the window.
BOOL Activate(HWND h);

// Top-level windows of the other processes, for FindWindow and EnumWindows
// after the local ones. Find matches class (case-insensitive) and exact title.
HWND Find(LPCSTR className, LPCSTR title);
BOOL Enum(WNDENUMPROC fn, LPARAM lParam);

}  // namespace afxipc
