// A bench for the item views of a family, as the frame makes and feeds
// them: the program folder with the installed control definitions, a plain
// frame, the input view of a kind under a list view of the kind's name, and
// the list's selection messages.
#pragma once

#include <afxwin.h>
#include <afxtesthook.h>

#include <QtCore/QString>

#include <memory>
#include <string>
#include <vector>

class CDataListViewBase;
class CDocument;
class CItemInputView;
class CMainFrameBase;
class CNodeOb;

namespace kittest {

// The test process's program folder: a fresh "<name>_<pid>" below the
// temporary folder with the installed MastSet copied from mastSet, named by
// SUITE_BIN_DIR and removed at exit.
std::string MakeProgramDir(const std::string& name, const std::string& mastSet);

// The data tree text of a construction of the standard with the binders.
std::string DataTreeText(const std::string& code, const std::string& binders);

// The tree of an XML text (through a private file); null when it does not
// parse.
CNodeOb* ParseXml(const std::string& text);
// A key pressed and released on the control; each ASCII letter typed.
void Key(CWnd* w, int key, const QString& text = QString());
void Type(CWnd* w, const std::string& ascii);

// The share of the control's inner pixels painted in one colour.
double ShareOf(CWnd* w, COLORREF c);

class ItemViewBench {
 protected:
  // The common options as the views' tests expect them (the file kinds'
  // defaults, no version check, no stored window size), a message hook and
  // the frame, made the main window.
  void StartBench();
  void StopBench();
  // The input view of the class for the kind in the frame's first pane,
  // told its list view; the caller gives the initial update.
  CItemInputView* MakeInputView(CDocument* pDoc, CRuntimeClass* pClass, const char* kind);
  // A list selection: one item (shown) or several (null: hidden).
  static void Select(CWnd* v, CNodeOb* pItem);
  // A control of a page of the view's sheet; null while the page has no
  // window.
  static CWnd* Control(CItemInputView* v, int page, UINT id);
  static CString WindowText(CWnd* w);

  std::unique_ptr<AfxTestHook> m_hook;
  CMainFrameBase* m_frame = nullptr;
  std::vector<std::unique_ptr<CDataListViewBase>> m_lists;
};

}  // namespace kittest
