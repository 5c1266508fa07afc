// What the data output and data import dialogs share: the item list's
// columns and rows from the list definition, the log pane, the progress bar,
// the layout of their controls, the stored placement, and the posting of
// control updates from their worker threads.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

class CBaseDoc;
class CNodeOb;
class CMainFrameBase;

namespace exchange {

// Posted to an exchange dialog by its worker threads: lParam is a heap
// std::function<void()> that the dialog runs on the GUI thread and frees.
// The import's finish message 0x48F is the one before it.
enum { WM_EXCHANGE_UI = WM_USER + 144 };

// Posts fn to the dialog's window; runs it at once on the GUI thread when
// no window is there to take it.
void PostUi(CWnd* pDlg, std::function<void()> fn);
// The handler's body: runs and frees the posted function.
LRESULT RunPostedUi(LPARAM lParam);

// The main frame of the current thread (the construction's window), or null.
CMainFrameBase* CurrentFrame();
CBaseDoc* CurrentDoc();

// Columns of the item list from the document's list definition: the
// "data_import" child's element named after the data name gives the binder
// file name ("filen_name") and one column per child. FALSE, with no column,
// when the definition is missing.
BOOL SetupColumns(CListCtrl& list, CBaseDoc* pDoc, const CString& strDataName, CString& strBinderFile);

// Rows of the item list from the children of pNode, checked. bExport: a
// column titled "ファイル名" shows the file name part of the child
// "file_path". Returns the number of rows.
int FillRows(CListCtrl& list, CNodeOb* pNode, BOOL bExport);

// Appends text to the log pane ("\n" becomes "\r\n") and scrolls to its end.
void AppendLog(CEdit& log, const CString& strText);
// Advances the bar in single steps up to n, painting it once at the end;
// n = 0 resets it to 0.
void StepProgressTo(CProgressCtrl& bar, int n);
// Where a progress call puts the bar: position * 100 / total when position
// is within total, else position itself; never below the bar's position.
int ProgressTarget(int nCurrent, int nPosition, int nTotal);

// What a worker's progress calls show: each call's line goes to the log
// and the bar moves to where the call puts it. The calls are queued in
// order and shown on the GUI thread a batch at a time, at most once every
// kInterval milliseconds: the lines of a batch go to the log in one change,
// then the bar moves once to where the last of them put it. The log and the
// bar end as they would after one change per call.
class LogFeed {
 public:
  enum { kInterval = 50 };
  LogFeed(CWnd& dlg, CEdit& log, CProgressCtrl& bar) : m_dlg(dlg), m_log(log), m_bar(bar) {}
  ~LogFeed();
  LogFeed(const LogFeed&) = delete;
  LogFeed& operator=(const LogFeed&) = delete;

  // From any thread: a progress call's line, position and total.
  void Add(const CString& strText, int nPos, int nTotal);
  // From any thread: a change of the dialog's controls, made on the GUI
  // thread after the lines and changes queued before it.
  void Post(std::function<void()> fn);
  // On the GUI thread: shows everything queued so far.
  void Flush();
  // On the GUI thread: a progress call's line, position and total, shown at
  // once after everything queued before it.
  void Show(const CString& strText, int nPos, int nTotal);
  // From any thread: everything queued so far is shown when it returns (a
  // worker waits for the GUI thread), so that a question asked next comes
  // after the lines that led to it.
  void Sync();
  // On the GUI thread, before the dialog's window goes: no timer is left.
  void Stop();

 private:
  struct Step {
    CString text;
    int pos, total;
    std::function<void()> fn;  // when set, the step is this change
  };
  void Queue(Step step);
  using Clock = std::chrono::steady_clock;
  void Posted();
  static void CALLBACK OnTimer(HWND hWnd, UINT, UINT_PTR nId, DWORD);

  CWnd& m_dlg;
  CEdit& m_log;
  CProgressCtrl& m_bar;
  std::mutex m_lock;
  std::vector<Step> m_pending;  // under m_lock
  bool m_posted = false;        // under m_lock: a show is on its way
  bool m_timer = false;         // GUI thread
  Clock::time_point m_shown{};  // GUI thread: the last show
};

// The ten controls' places (the layout both dialogs share); the label's
// width and the edit's left edge differ between them.
struct LayoutIds {
  UINT label, edit, browse, group, title, list, log, bar;
  int labelWidth, editLeft;
};
void LayoutControls(CWnd* pDlg, const LayoutIds& ids);

// The placement entry "Placement"/<name>: applied to the window's normal
// rectangle without repaint, and written on destroy.
void ApplyPlacement(CWnd* pDlg, const char* pszEntry);
void SavePlacement(CWnd* pDlg, const char* pszEntry);

// Keeps a sizing rectangle at least w by h, on the side being dragged.
void KeepMinimumSize(UINT nSide, LPRECT pRect, int w, int h);

// The 20-pixel bold title font of the title line.
void MakeTitleFont(CFont& font);

}  // namespace exchange
