// The program's document manager and its construction threads. Every
// opened construction lives in a thread object of its own (on this system an
// object on the GUI thread) with its own document manager, its own binding
// of the standard module and its own frame. The program's manager keeps the
// list of these objects and ends the program when the last one has gone.
#pragma once

#include <afxwin.h>
#include <afxmt.h>

class DLLwrapper;
class CDocTempThread;

// Thread messages between the construction threads and the main thread.
enum : UINT {
  WM_DOCTHREAD_ENDED = 0x401,    // wParam: the ending CDocTempThread
  WM_DOCTHREAD_OPENATOM = 0x402, // wParam: a global atom naming a file, or 0 for a new document
  WM_DOCTHREAD_CHANGED = 0x403,  // wParam: 1 a thread was added, 2 one was removed
  WM_DOCTHREAD_QUIT = 0x404,     // wParam: a CDocTempThread whose frame has gone
};

// Commands of the window list: the n-th construction window comes forward.
enum : UINT { ID_WINDOW_LIST_FIRST = 65280, ID_WINDOW_LIST_LAST = 65288 };

class CNxDocManager : public CDocManager {
  DECLARE_DYNCREATE(CNxDocManager)

 public:
  CNxDocManager();
  ~CNxDocManager() override;

  // With a file name, in a construction thread whose document is not
  // modified: the file replaces that document, which is returned. Otherwise
  // a new construction thread opens the file (or, without a name, a new
  // document) and the result is null.
  CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
  void OnFileNew() override;
  // The file dialog of the calling construction thread's own manager, which
  // knows the standard module's template.
  BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                        CDocTemplate* pTemplate) override;

  // The handler of WM_DOCTHREAD_ENDED in the main thread: the thread leaves
  // the list; an empty list ends the program.
  void RemoveThread(CDocTempThread* pThread);
  void PostToThreads(UINT message, WPARAM wParam, LPARAM lParam);

  // The n-th running thread (from 0), or null.
  CDocTempThread* GetThreadAt(int n);
  int GetThreadCount();

  CPtrList m_ThreadList;        // running CDocTempThread objects, in start order
  CCriticalSection m_csList;    // guards m_ThreadList
  int m_nNextNewNumber;         // number of the next thread started without a file name
};

class CDocTempThread : public CWinThread {
  DECLARE_DYNCREATE(CDocTempThread)

 public:
  CDocTempThread();
  ~CDocTempThread() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // The construction thread the calling code runs for, or null.
  static CDocTempThread* GetCurrent();

  afx_msg void OnWindowList(UINT nID);

  CString m_strFileName;        // the data tree file to open; empty for a new document
  int m_nNewNumber;             // the manager's number for a thread without a file name
  CSemaphore m_Release;         // taken at construction, released by the main thread
  CDocManager* m_pThreadDocManager;  // owned: owns the module's template
  DLLwrapper* m_pDLLwrapper;    // owned: this thread's binding of the module
  CWnd* m_pWatch;               // a hidden child of the frame that reports the frame's end
  BOOL m_bEnded;
  BOOL m_bReadOnly;             // a further window on the construction: its document does not save

  DECLARE_MESSAGE_MAP()
};
