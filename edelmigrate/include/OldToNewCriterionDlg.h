// The conversion of a construction's data tree file from an old standard to
// its successor: the dialog reads the file, shows the two standards, converts
// a copy of the tree in a worker thread on the start button and writes it
// over the file when the conversion ended well and was not stopped.
#pragma once
#include <afxwin.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "DialogHeader.h"

class CNodeOb;

class COldToNewCriterionDlg : public CDialog {
 public:
  explicit COldToNewCriterionDlg(const CString& strPath, CWnd* pParent = nullptr);
  ~COldToNewCriterionDlg() override;

  // Shows the dialog with this library's templates.
  int DoModal() override;

  CString m_strPath;
  CString m_strSrcCode;
  CString m_strTargetCode;  // empty: the conversion's default
  CString m_strSrcName;     // empty: the names of the conversion table
  CString m_strTargetName;
  int m_bCancel = 0;
  int m_nResult = 0;
  CNodeOb* m_pSrcTree = nullptr;  // handed to the conversion when it starts
  CNodeOb* m_pNewTree = nullptr;

  // The pause after every converted item, in milliseconds; the program keeps
  // 50 so that the progress can be followed.
  static int s_nItemPauseMs;

  bool IsRunning() const { return m_bAlive.load() != 0; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnClose();
  afx_msg LRESULT OnProgressNote(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatusNote(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void Prepare();
  void Refuse(const char* pszText);
  void Worker(HWND hWnd, CNodeOb* pTree);
  bool WaitGo();
  void AskStop();
  void PumpUntilEnded();
  void StopWorker();
  int WriteTree();

  CDialogHeader m_header;
  CFont m_fontBold;
  std::thread m_thread;
  std::atomic<int> m_bRunning{0};
  std::atomic<int> m_bAlive{0};
  std::atomic<int> m_nConverted{0};
  // Set while the stop question is up: the worker waits before its next item.
  bool m_bHold = false;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  CString m_strStatus;  // guarded by m_mutex
};
