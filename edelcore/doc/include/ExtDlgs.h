// The two dialogs of the table of file extensions and their creating
// software: registering a new extension, and changing the software of a
// registered one. The option pages that show them update the table.
#pragma once
#include <afxwin.h>

#include "ClrCtrls.h"
#include "DialogHeader.h"

class CExtAddDlg : public CDialog {
public:
    enum { IDD = 25040, IDC_EXT = 12053, IDC_VER = 12054 };

    explicit CExtAddDlg(CWnd* pParent = NULL);
    ~CExtAddDlg() override;

    // Appends to the extensions already registered.
    void SetExtArray(const CStringArray& exts) { m_aryExt.Append(exts); }
    int DoModal() override;
    CString& Ext() { return m_strExt; }
    CString& Ver() { return m_strVer; }

    // Byte for byte one of the registered extensions.
    BOOL SearchExt(const CString& ext) const;

    CClrEdit m_edtVer;
    CClrEdit m_edtExt;
    CString m_strExt;
    CString m_strVer;
    CStringArray m_aryExt;
    CDialogHeader m_header;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnUpdateExt(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void EnableVersion();
};

class CExtEditDlg : public CDialog {
public:
    enum { IDD = 25041, IDC_EXT = 12053, IDC_VER = 12057 };

    explicit CExtEditDlg(CWnd* pParent = NULL);
    ~CExtEditDlg() override;

    void SetExt(CString ext) { m_strExt = ext; }
    void SetVer(CString ver) { m_strVer = ver; }
    int DoModal() override;
    CString Ext() const { return m_strExt; }
    CString Ver() const { return m_strVer; }

    // The creating software offered for an extension (upper case).
    static void GetCandidates(const CString& ext, CStringArray& candidates);

    CClrComboBox m_cmbVer;
    CEdit m_edtExt;
    CString m_strExt;
    CString m_strVer;
    CDialogHeader m_header;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};
