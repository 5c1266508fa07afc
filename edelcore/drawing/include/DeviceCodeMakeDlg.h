// The machine code builder: a 14-character machine code composed from the
// cascading lists of the machine code master and three class numbers.
#pragma once
#include <afxwin.h>

#include "DeviceCodeMst.h"

class CDeviceCodeMakeDlg : public CDialog {
public:
    enum { IDD = 25158 };
    enum {
        IDC_WORKS_KIND = 25268, IDC_MAJOR = 25269, IDC_MINOR = 25234, IDC_EQUIP_NO = 25270,
        IDC_MACHINE = 25271, IDC_MACHINE_NO = 25272, IDC_DETAIL = 25273, IDC_DETAIL_NO = 25274,
        IDC_CODE = 25160
    };

    CDeviceCodeMakeDlg(CString code, CWnd* pParent = NULL);
    ~CDeviceCodeMakeDlg() override;

    CString GetCode() const { return m_strCode; }

    CString BuildCode();
    // Whether a code typed whole (when the master has no symbols) has the
    // machine code's form: 14 half-width letters and digits, its three
    // class numbers digits.
    static BOOL IsTypedCode(const CString& code);
    void SplitCode();
    void ShowCode();
    void LoadWorksKinds();
    void LoadMajorClasses();
    void LoadMinorClasses();
    void LoadMachineNames();
    void LoadDetails();

    CComboBox m_cmbWorksKind;
    CComboBox m_cmbMajor;
    CComboBox m_cmbMachine;
    CComboBox m_cmbDetail;
    CEdit m_edtEquipNo;
    CEdit m_edtMachineNo;
    CEdit m_edtDetailNo;
    CEdit m_edtCode;
    // The note under the code that no code table came with the program.
    CStatic m_note;
    CComboBox m_cmbMinor;
    CDeviceCodeMst m_mst;
    CString m_strCode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDestroy();
    afx_msg void OnWorksKind();
    afx_msg void OnMajor();
    afx_msg void OnMachine();
    afx_msg void OnMinorOrDetail();
    afx_msg void OnNumberChange(UINT id);
    afx_msg void OnNumberUpdate(UINT id);
    afx_msg void OnNumberKillFocus(UINT id);
    DECLARE_MESSAGE_MAP()
};

// Opens the builder on code (the preset, and the result: 15 bytes). -1 for a
// null buffer or when the dialog cannot be shown, else the dialog's result
// (1: the code was copied into the buffer, 2: left as it was).
extern "C" int GetDeviceCode(CWnd* pParent, char* code);
