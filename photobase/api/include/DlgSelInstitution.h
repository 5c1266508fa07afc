// Dialog 1047: the facilities of one construction, one of which the user
// picks; the dialog hands out its name and code.
#pragma once
#include <afxcmn.h>
#include <afxdb.h>
#include <afxwin.h>

#include "FieldInfo.h"

class CDialogHeader;

#define IDD_SELINSTITUTION 1047
#define IDC_SELINS_LIST 1066
#define IDC_SELINS_CONINFO 1067

class PHOTOBASE_API CDlgSelInstitution : public CDialog {
public:
    CDlgSelInstitution(CWnd* pParent, CDatabase* db, int construction);
    ~CDlgSelInstitution() override;
    int DoModal() override;

    CDatabase* m_pDatabase;
    int m_nConNo;
    CString m_strName;
    CString m_strCode;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnItemchangedList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnConInfo();
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    bool TakeSelection();
    CDialogHeader* m_pHeader;
    CListCtrl m_list;
};
