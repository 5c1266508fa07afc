// The one test hook of the framework. When a test installs it, nothing waits
// for a person: message boxes (MessageBox, AfxMessageBox, CWnd::MessageBox),
// modal dialogs (CDialog::DoModal of any dialog, built from its template as
// usual with OnInitDialog run), file and folder dialogs, property sheets and
// popup menus take their answers from a script and are recorded.
//
//   AfxTestHook hook;                                  // installs; uninstalls at scope end
//   hook.AnswerMessageBox(IDNO);                       // next message box answers IDNO
//   hook.AnswerDialog(1000, [](CDialog* dlg) {         // dialog 1000: run code in it...
//     dlg->SetDlgItemText(1001, "x");
//     return AfxTestHook::Click(dlg, IDOK);            // ...and end by clicking OK
//   });
//   ... code under test ...
//   hook.Shown()[0].text, .caption, .type, .controls ...
//
// A box or dialog with no scripted answer is recorded with unanswered = true
// and gets the default answer: a message box its default button (MB_DEFBUTTON*),
// a dialog IDCANCEL, a file dialog "cancelled".
#pragma once
#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

class CDialog;

struct AfxShownControl {
  UINT id;
  std::string className;  // window class, e.g. "Button", "Edit"
  std::string text;       // window text at the time (CP932)
  DWORD style;
  RECT rect;              // in the dialog's client coordinates, pixels
  BOOL visible;
  BOOL enabled;
};

struct AfxShownRecord {
  enum Kind { MessageBox, Dialog, FileDialog, FolderDialog, PropertySheet, ColorDialog, FontDialog, PrintDialog, PopupMenu,
              DragDrop };
  Kind kind;
  std::string text;          // message text; dialog or sheet caption; file dialog title
  std::string caption;       // message box caption; dialog window text
  UINT type = 0;             // MB_* flags of a message box; OFN_* flags of a file dialog
  UINT icon = 0;             // MB_ICON* part of the type
  UINT dialogId = 0;         // template id of a dialog (0 when by name)
  std::string dialogName;    // template name or id as text; runtime class name of the dialog object
  std::string className;     // C++ class of the dialog (CRuntimeClass name when known)
  std::vector<AfxShownControl> controls;  // the dialog's controls when it was shown
  std::string initialPath;   // file/folder dialogs: the starting file name or folder
  std::string filter;        // file dialogs: the filter string
  int result = 0;            // what the framework returned
  bool unanswered = false;   // no scripted answer was queued
};

// Scripted answer of a file dialog: bOK false = cancelled. paths: one path, or
// several for a multi-selection dialog.
struct AfxFileAnswer {
  BOOL bOK = TRUE;
  std::vector<std::string> paths;
  int filterIndex = 0;  // 1-based; 0 keeps the dialog's
};

// Scripted answer of a print or print set-up dialog: what to choose before
// pressing OK (bOK) or Cancel. Empty or 0 keeps the dialog's value. A print
// form without a paper list takes paper and orientation through its
// "プロパティ" button (the set-up form, answered the same way).
struct AfxPrintAnswer {
  BOOL bOK = TRUE;
  std::string printer;   // "PDF" or a printer's name
  int paper = 0;         // DMPAPER_* code
  int orientation = 0;   // DMORIENT_PORTRAIT / DMORIENT_LANDSCAPE
  int copies = 0;
  int fromPage = 0, toPage = 0;  // both set: that range; otherwise all pages
  BOOL bPrintToFile = FALSE;
};

class AfxTestHook {
 public:
  typedef std::function<int(CDialog*)> DialogScript;
  // Property sheets are windows of their own class (not dialogs).
  typedef std::function<int(CWnd*)> SheetScript;

  AfxTestHook();   // installs the hook (only one at a time)
  ~AfxTestHook();  // uninstalls it
  AfxTestHook(const AfxTestHook&) = delete;
  AfxTestHook& operator=(const AfxTestHook&) = delete;

  static AfxTestHook* Current();
  static bool IsInstalled() { return Current() != nullptr; }

  // Message boxes: answers are used in order. textContains, when given, must
  // be found in the box's text; otherwise the box stays unanswered.
  void AnswerMessageBox(int nResult, const char* textContains = nullptr);
  // A message box answered by code that runs while the box is up (for
  // instance to press a button of a modeless window shown at that moment);
  // the script gets the box's text and returns the answer.
  typedef std::function<int(const std::string& text)> BoxScript;
  void AnswerMessageBox(BoxScript script, const char* textContains = nullptr);
  // Modal dialogs: nIDTemplate = 0 matches any dialog. The script runs with
  // the dialog created and initialised; its return value ends the dialog
  // (the dialog's own EndDialog during the script wins, e.g. after Click).
  void AnswerDialog(UINT nIDTemplate, DialogScript script);
  void AnswerDialog(UINT nIDTemplate, int nResult);
  // Dialogs by template name or by C++ class name (CRuntimeClass).
  void AnswerDialogNamed(const char* name, DialogScript script);
  // File and folder dialogs, colour/font dialogs and property sheets.
  void AnswerFileDialog(const AfxFileAnswer& answer);
  void AnswerFolderDialog(BOOL bOK, const char* path);
  void AnswerColorDialog(BOOL bOK, COLORREF color);
  void AnswerFontDialog(BOOL bOK, const LOGFONT& lf);
  void AnswerPropertySheet(SheetScript script);
  // Print dialogs: nIDTemplate is the program's template, or 0 for the
  // standard forms (print and set-up alike).
  void AnswerPrintDialog(const AfxPrintAnswer& answer, UINT nIDTemplate = 0);
  // Makes a shown print or set-up dialog choose as the answer says and
  // press its button; the dialog's result (-1 when it stayed open).
  static int ChoosePrint(CDialog* pDlg, const AfxPrintAnswer& answer);
  // Popup menus (TrackPopupMenu): the command id chosen (0 = dismissed).
  void AnswerPopupMenu(UINT nCmd);
  // Drags (COleDataSource::DoDragDrop): the mouse goes to the point of the
  // window (client coordinates) with the keys held and is released there;
  // the window's drop target sees enter, over and drop (or leave). The
  // record's type is the effect the target showed, its result the drop's.
  void AnswerDragDrop(HWND hTarget, POINT ptClient, DWORD dwKeyState = MK_LBUTTON);
  bool TakeDragAnswer(HWND& hTarget, POINT& ptClient, DWORD& dwKeyState);
  // Printers: a printer queue that printer DCs take as the printing system's
  // own, whose jobs are handed to lpProgram (called as lp is: -d QUEUE -n
  // COPIES [-t TITLE] -- FILE) in place of the printing system's lp.
  void AddPrinterQueue(const char* queue, const char* lpProgram);
  const std::string& PrinterQueue() const { return m_queue; }
  const std::string& PrinterQueueProgram() const { return m_queueProgram; }

  const std::vector<AfxShownRecord>& Shown() const { return m_shown; }
  const AfxShownRecord* Last() const { return m_shown.empty() ? nullptr : &m_shown.back(); }
  size_t PendingAnswers() const;
  void Clear();

  // Helpers for scripts: press a button of a dialog through the real control
  // (the control sends BN_CLICKED to the dialog as a click would); returns
  // the dialog's result if it ended, otherwise -1.
  static int Click(CWnd* pDlg, UINT nID);
  static void SetText(CWnd* pDlg, UINT nID, const char* text);
  static std::string GetText(CWnd* pDlg, UINT nID);
  // The controls of a window as the hook records them.
  static std::vector<AfxShownControl> Controls(CWnd* pWnd);

  // Used by the framework and other platform libraries.
  struct Impl;
  Impl* GetImpl() { return m_impl; }
  // Returns true and fills nResult when the hook handles this message box.
  bool OnMessageBox(HWND hOwner, LPCTSTR text, LPCTSTR caption, UINT type, int& nResult);
  // Called by DoModal with the created dialog; returns true and the result when handled.
  bool OnModalDialog(CDialog* pDlg, int& nResult);
  bool OnFileDialog(BOOL bOpen, UINT flags, LPCTSTR title, LPCTSTR initial, LPCTSTR filter, AfxFileAnswer& answer,
                    LPCTSTR acceptLabel = nullptr);
  bool OnFolderDialog(LPCTSTR title, LPCTSTR initial, BOOL& bOK, std::string& path);
  bool OnColorDialog(COLORREF initial, BOOL& bOK, COLORREF& color);
  bool OnFontDialog(const LOGFONT* initial, BOOL& bOK, LOGFONT& lf);
  bool OnPropertySheet(CWnd* pSheet, LPCTSTR caption, int& nResult);
  bool OnPopupMenu(HMENU hMenu, UINT& nCmd);
  void Record(const AfxShownRecord& rec) { m_shown.push_back(rec); }

 private:
  Impl* m_impl;
  std::vector<AfxShownRecord> m_shown;
  std::string m_queue, m_queueProgram;
};
