// What the binder tree and the data lists ask of the frame of their window
// and of the attribute library, which is built after this one. Each entry
// has a working answer for a plain frame; a module frame or the attribute
// library installs its own at start-up.
#pragma once

#include <afxwin.h>

#include <functional>

class CNodeOb;
class CDataListViewBase;

namespace edelview {

struct FrameLink {
  // Stores the list height of a binder's views.
  std::function<void(CFrameWnd*, const CString& dataName)> saveViewHeight;
  // The data list view and input view the frame shows now.
  std::function<CView*(CFrameWnd*)> showDataListView;
  std::function<CView*(CFrameWnd*)> showInputView;
  // The data list view of a data kind.
  std::function<CDataListViewBase*(CFrameWnd*, const CString& dataName)> dataListView;
  // The assist pane: its text, and the explanation cleared.
  std::function<void(CFrameWnd*, const CString&)> assistText;
  std::function<void(CFrameWnd*)> clearExplain;
  // The status bar's message, and its reading message cleared.
  std::function<void(CFrameWnd*, const CString&)> statusText;
  std::function<void(CFrameWnd*)> eraseStatus;
  // Opens a file with its program; shows its properties.
  std::function<int(CFrameWnd*, const CString& path)> runApli;
  std::function<int(CFrameWnd*, const CString& path)> showFileProp;
  // The sub-folder information dialog on a folder node (1 when confirmed).
  std::function<int(CNodeOb* folder, CWnd* parent)> subFolderEdit;
  // A coloured input control over a dialog's edit box, bound to the named
  // control's definition and explanation (either may be null); the caller
  // deletes it. Null: the box stays a plain edit.
  std::function<CWnd*(CWnd* dialog, UINT id, const char* ctrlName, CNodeOb* ctrlDef, CNodeOb* explain)> colouredEdit;
};

// The process's link, with the plain answers until something else is set.
FrameLink& Link();

// True when opening the file would run it as a program: the executable
// bit, a desktop entry, a script or a Windows program's extension.
bool RunsAsProgram(const CString& path);

}  // namespace edelview
