// The main window of the document tools: the frame every standard module's
// main window derives from. The document reaches its binder tree view and
// the module's answers through it.
#pragma once

#include <afxwin.h>

#include <atomic>

class CBaseDoc;
class CLeftViewBase;
class CNodeOb;

class CMainFrameBase : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrameBase)

 public:
  CMainFrameBase();
  ~CMainFrameBase() override;

  // The current thread's main window when it is a document frame, else null.
  static CMainFrameBase* GetThreadMainFrame();

  // The binder tree view; the view registers itself when it is created.
  virtual CLeftViewBase* GetLeftViewBase();
  void SetLeftViewBase(CLeftViewBase* pView) { m_pLeftViewBase = pView; }
  // The active document as a data tree document, null when there is none
  // or it is of another class.
  CBaseDoc* GetDoc();

  // Answers a module frame may replace.
  virtual int EnableDrawFileCheck();
  virtual long GetServerName(CString& strName);
  virtual CWnd* SwitchView(CString strDataName, CNodeOb* pNode);

  // Places the frame: its standard rectangle (at most 1024 x 738, centred
  // in the work area) when the document asks for it or nothing is stored,
  // else the stored placement's normal rectangle. The show command: 3 when
  // the stored placement was maximised, else 1.
  int RestoreWindow();
  // Stores the frame's placement in the profile ("Placement").
  void SaveWindowSize();
  // The standard rectangle on this screen.
  static CRect DefaultWindowRect();

  // Whether the frame's edges snap to the screen's: the photo program's
  // option "WINDOWSNAP"; 1 when it is missing or unreadable.
  static int GetWindowSnapFlg();
  int m_nSnapFlg = 1;

  // 1 while a file page, the forms dialog or a shell file operation changes
  // a file list or tree; the list timers load nothing meanwhile. Set and
  // read from more than one thread.
  std::atomic<int> m_nBusy{0};
  void SetBusy(int nBusy) { m_nBusy.store(nBusy); }
  int IsBusy() const { return m_nBusy.load(); }

 public:
  // What the input controls tell the frame: an edit, a combo box or a date
  // control changed its element of the data tree.
  enum { WM_EDIT_MODIFIED = 0x481, WM_COMBO_MODIFIED = 0x482, WM_DATE_MODIFIED = 0x483 };

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg LRESULT OnDocModified(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg void OnClose();

  CLeftViewBase* m_pLeftViewBase;

  DECLARE_MESSAGE_MAP()
};
