// The main window of the connection checker.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include "DialogHeader.h"
#include "LinkChecks.h"

// The version box.
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};

class CLinkProbeDlg : public CDialog {
public:
    explicit CLinkProbeDlg(CWnd* pParent = NULL);

    CString m_strComputer;
    // Set before DoModal: the name is looked up as the window opens, but no check runs until asked
    // for.
    CString m_strCommandLine;   // the computer given at start
    HICON m_hIcon;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    // Colours a result label red unless it is empty or reports success; for PING, success may be
    // followed by the RTT lines.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnGetList();
    afx_msg void OnSelectComputer();
    afx_msg void OnSearch();
    afx_msg void OnClear();
    // Does nothing while the computer name is empty. An ODBC check that returns 0 does not stop
    // the run; the SQL check still follows.
    afx_msg void OnAllCheck();
    afx_msg void OnPingCheck();
    afx_msg void OnOdbcCheck();
    afx_msg void OnSqlCheck();
    afx_msg void OnShareCheck();
    DECLARE_MESSAGE_MAP()

private:
    void ShowHost(const std::string& official, const std::string& address);
    void SetAddressText(UINT id, const std::string& address);
    CString AddressText(UINT id);
    void Reset(UINT progress, UINT label);
    // The check returns 1 or 0 and fills the label's text, but a connection that cannot be opened
    // leaves it as a CDBException.
    void RunCheck(UINT progress, UINT label, const std::function<int(CString&)>& check);

    CDialogHeader m_header;
    CTreeCtrl m_tree;
    CLinkChecks m_checks;
    BOOL m_bCheckFailed;   // the last check ended with an error box
};
