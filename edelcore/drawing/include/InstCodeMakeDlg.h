// The facility code builder: a 17-character facility code composed from the
// orderer code, the major class, a four-digit number, the minor class and a
// three-digit number.
#pragma once
#include <afxwin.h>

class CInstCodeMakeDlg : public CDialog {
public:
    enum { IDD = 25157 };
    enum {
        IDC_ORDERER = 25261, IDC_ORDERER_INPUT = 25262, IDC_MAJOR = 25263, IDC_NUMBER4 = 25264,
        IDC_MINOR = 25265, IDC_NUMBER3 = 25266, IDC_CODE = 25221
    };
    enum { kCodeLength = 17 };

    CInstCodeMakeDlg(CString code, CWnd* pParent = NULL);
    ~CInstCodeMakeDlg() override;

    CString GetCode() const { return m_strCode; }

    CString BuildCode();
    void SplitCode();
    void ShowCode();
    void FillClassLists();

    CEdit m_edtOrderer;
    CComboBox m_cmbMajor;
    CEdit m_edtNumber4;
    CComboBox m_cmbMinor;
    CEdit m_edtNumber3;
    CEdit m_edtCode;
    CString m_strCode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnOrdererInput();
    afx_msg void OnPartChanged();
    afx_msg void OnNumber4KillFocus();
    afx_msg void OnNumber3KillFocus();
    DECLARE_MESSAGE_MAP()
};

// Opens the builder on code (the preset, and the result: 18 bytes). -1 for a
// null buffer or when the dialog cannot be shown, else the dialog's result
// (1: the code was copied into the buffer, 2: left as it was).
extern "C" int GetInstCode(CWnd* pParent, char* code);
