// The album program's status bar: the page and card pane, the message pane
// with a progress bar drawn over it, and the automatic layout pane.
#pragma once
#include <afxwin.h>
#include <afxext.h>
#include <afxcmn.h>

// A progress bar inside a pane of a status bar.
class CStatusProgress {
 public:
  ~CStatusProgress() { Destroy(); }
  // Over the pane's rectangle, as a child of the bar (id 1).
  BOOL Create(HWND hStatusBar, int pane);
  // Range 0..n, at 0, one step at a time.
  void Start(int n);
  void StepIt();
  int GetPos() const;
  // FALSE when there was none.
  BOOL Destroy();
  HWND GetSafeHwnd() const { return m_bar.GetSafeHwnd(); }

 private:
  CProgressCtrl m_bar;
};

class CMainStatusBar : public CStatusBar {
  DECLARE_DYNAMIC(CMainStatusBar)
 public:
  enum { ID_PANE_PAGE = 59143, ID_PANE_AUTOLAYOUT = 20000 };
  // The bar of the main frame, when it is one of these.
  static CMainStatusBar* Find();
  // Creates the bar with its three panes.
  BOOL CreateBar(CWnd* pParent);
  // Pane 1: the text, or the drop hint when null.
  void SetHintText(const char* text);
  void SetTextLock(BOOL lock) { m_textLock = lock; }
  BOOL IsTextLocked() const { return m_textLock; }
  BOOL BeginProgress();
  void SetProgressRange(int n);
  void StepProgress();
  void EndProgress();
  BOOL IsProgressShown() const { return m_progress.GetSafeHwnd() != nullptr; }
  int GetProgressPos() const { return m_progress.GetPos(); }
  void UpdateAutoLayoutPane();
  // "ページ %s - カード %s" in the page pane; the two texts are kept for the
  // pane's update handler.
  void SetPageText(const char* page, const char* cards);
  // The page pane's text from the kept texts; empty before the first page.
  CString GetPageText() const;
  // "%3d/%3d" (current page, page count) and "%d×%d" (columns, rows).
  CString m_pageText;
  CString m_cardText;

 private:
  CStatusProgress m_progress;
  BOOL m_textLock = FALSE;
};

// The drop hint of pane 1.
extern const char* const kDropHint;
