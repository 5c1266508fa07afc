// The copy progress dialog 501: plays the file-copy animation, starts the
// worker that writes a delivery (or reads one back), shows its progress and
// lets the user stop it.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <memory>

#include "XmlExpJob.h"

#define WM_PE_PROGRESS (WM_USER + 301)
#define WM_PE_ANIMATE (WM_USER + 302)

class CXmlCopyDlg : public CDialog {
public:
    enum { IDD = 501 };
    CXmlCopyDlg(AFX_THREADPROC worker, CXmlFolderBase* job, CWnd* parent = NULL);
    ~CXmlCopyDlg() override;
    // Runs the dialog; returns once the worker has ended as well, so that
    // nothing of the delivery runs on after its caller returns.
    int DoModal() override;
    // Whether the dialog has ended (for scripts that wait for the worker).
    BOOL IsEnded() const { return m_bEnded; }

    CAnimateCtrl m_anim;
    CProgressCtrl m_progress;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnStop();
    afx_msg void OnClose();
    afx_msg LRESULT OnProgressMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAnimateMsg(WPARAM wParam, LPARAM lParam);
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

    AFX_THREADPROC m_pfnWorker;
    CXmlFolderBase* m_pJob;
    std::shared_ptr<pe::CopyLink> m_link;
    BOOL m_bEnded;
    CWinThread* m_pThread = NULL;
    void WaitForWorker();
};
