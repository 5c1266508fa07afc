// "データベースキーの設定": a stored path names a data-folder key that has no
// folder on this computer. The user replaces the key by one of the keys of
// the current data source (perhaps for every later file of the run), or
// keeps it and gives its folder, which the dialog registers.
#pragma once
#include <afxwin.h>

#include "FieldInfo.h"

#define IDD_DBKEY 1012
#define IDC_DBKEY_MESSAGE 1001
#define IDC_DBKEY_REPLACE 1005
#define IDC_DBKEY_FOLDERMODE 1006
#define IDC_DBKEY_APPLYALL 1009
#define IDC_DBKEY_FOLDER 1010
#define IDC_DBKEY_BROWSE 1011
#define IDC_DBKEY_KEYS 1012

class PHOTOBASE_API CDlgDBKey : public CDialog {
public:
    explicit CDlgDBKey(CWnd* pParent = NULL);
    int DoModal() override;

    CComboBox m_cmbKey;
    CButton m_btnBrowse;
    BOOL m_bApplyAll;
    CString m_strFolder;
    CString m_strMessage;
    // In: the missing key. Out: the key to use.
    CString m_strKey;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnBrowse();
    afx_msg void OnRadio();
    DECLARE_MESSAGE_MAP()
};
