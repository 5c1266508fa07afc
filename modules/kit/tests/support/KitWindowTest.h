// Driving a module's document window in the test process as a user does:
// message loops, clicks on the binder tree, the frame's commands and the
// messages shown to the user.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxole.h>
#include <afxtesthook.h>

#include "ModuleHost.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class CBaseDoc;
class CDataListViewBase;
class CDocument;
class CMainFrameBase;

namespace kittest {

// A window test's folders below the temporary folder's "<name>_<pid>",
// emptied first: the data folder with its settings folder, and a folder of
// source files; the host values of construction 1 there, handed to the
// module. Returns the test's folder.
std::string StartHost(const std::string& name, modkit::HostValues& host);

// Opens the document's window as the document program does: the frame
// loaded from template 25004 over the opened document, placed at
// 1100 x 760, its views updated and shown, told that processing starts,
// the binder tree active; the frame becomes the main window. Null when the
// frame does not load.
CMainFrameBase* OpenFrame(CMainFrameBase* pFrame, CDocument* pDoc);
// Closes the frame without saving (the document's changes are dropped) and
// forgets it.
void CloseFrame(CMainFrameBase* pFrame, CDocument* pDoc);

// Runs the Qt and the window message loops once over.
void Pump();
// Whether the window exists and is visible.
bool Shown(CWnd* pWnd);

// A left click on the item's label, the item scrolled into view first.
void ClickItem(CTreeCtrl& t, HTREEITEM h);
// The frame's command, as its menu gives it.
void SendCommand(CWnd* pFrame, UINT nID);
// Ctrl and a letter key pressed and released on the window, as a user
// types it (the frame's accelerators see it on its way).
void CtrlKey(CWnd* pWnd, char cLetter);
// Whether the frame enables a command now.
bool Enabled(CCmdTarget* pFrame, UINT nID);

// The texts of a list as they read on screen, left to right (its column
// order): the header for nRow -1, else the row's cells.
std::vector<std::string> ListTextsOnScreen(CListCtrl* pList, int nRow);
// The list's timer fills the rows' cells after the first: waits until
// every cell of every row shows something, a few seconds at most.
void WaitForFilledRows(CListCtrl* pList);

// The field below a window that is bound to the data path; null when none.
CWnd* FieldAt(CWnd* pRoot, const char* pszPath);
// Focuses the field as a user does and expects each line in the frame's
// assist pane.
void ExpectAssistLines(CMainFrameBase* pFrame, CWnd* pField, std::initializer_list<const char*> lines);

// What the Ctrl+S check asks of a module's window.
struct SaveByKey {
  CWnd* pKeys;             // the window the keys are typed on
  CWnd* pFrame;            // the frame whose commands add titles and save
  CBaseDoc* pDoc;          // its document
  AfxTestHook* pHook;      // answers the file dialog of the add command
  std::string file;        // the data tree file
  std::string countXPath;  // the count of the titles the adding makes
  std::string criterion;   // the standard code the file names
  std::function<std::string(const char*)> src;  // makes a source file
};
// Ctrl+S saves the data tree through the document's save: the file on disk
// is whole XML holding the titles added since it opened (as xmllint reads
// it; the titles come from the add command 32773 on the selected binder),
// and no temporary is left beside it; a read-only construction's file is
// not written.
void ExpectCtrlSSavesTheDataTree(const SaveByKey& w);

// Files as the shell drags them, held over the centre of a data list.
class ShellDrop {
 public:
  ShellDrop(CDataListViewBase* pView, const CStringArray& paths);
  ~ShellDrop();
  // The list's drop target takes them with the effect.
  BOOL Drop(DROPEFFECT effect);
  COleDataObject* Data() { return &m_data; }
  CPoint At() const { return m_at; }

 private:
  CDataListViewBase* m_pView;
  std::unique_ptr<COleDataObject::Source> m_pSource;
  COleDataObject m_data;
  CPoint m_at;
};

// The messages shown so far, one a line in brackets.
std::string Messages(const AfxTestHook& hook);
// How many of them hold the text.
int MessagesWith(const AfxTestHook& hook, const std::string& text);

}  // namespace kittest
