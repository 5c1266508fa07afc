// Driving a module's document window in the test process as a user does:
// message loops, clicks on the binder tree, the frame's commands and the
// messages shown to the user.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxtesthook.h>

#include <string>

namespace kittest {

// Runs the Qt and the window message loops once over.
void Pump();
// Whether the window exists and is visible.
bool Shown(CWnd* pWnd);

// A left click on the item's label, the item scrolled into view first.
void ClickItem(CTreeCtrl& t, HTREEITEM h);
// The frame's command, as its menu gives it.
void SendCommand(CWnd* pFrame, UINT nID);
// Whether the frame enables a command now.
bool Enabled(CCmdTarget* pFrame, UINT nID);

// The messages shown so far, one a line in brackets.
std::string Messages(const AfxTestHook& hook);
// How many of them hold the text.
int MessagesWith(const AfxTestHook& hook, const std::string& text);

}  // namespace kittest
