// Owner standards of constructions, the change of a construction's standard
// with its two dialogs, and the optional local-government plug-in.
#pragma once
#include <afxwin.h>

#include "FieldInfo.h"

// Questions about one construction; with a construction open in the
// construction cursor they answer from it, whatever number is passed.
PHOTOBASE_API int GetEnterKbn(long construction);
PHOTOBASE_API int GetKijyunNo(long construction);
PHOTOBASE_API CString GetDefMasterName(long construction);
PHOTOBASE_API CString GetEnterName(long construction);
PHOTOBASE_API CString GetCriterionName(long construction);
// Display name of the first standard with that criterion code.
PHOTOBASE_API CString GetKijyunNameFromCriterion(const char* criterion);

// Lets the user choose a construction and change its standard: 0 no
// construction chosen, -1 refused, else the category the construction had.
PHOTOBASE_API int ChangeEnterKbn(CWnd* parent);

// The optional local-government plug-in: LoadLocalDLL and GetLocalName
// (ApiFuncs.h).
// The local standard text of the construction information library.
extern "C" PHOTOBASE_API int GetLocalKijyun(CString& text);
// Whether the current data folder's documents hold a lock file written by
// another computer; the user named in it.
extern "C" PHOTOBASE_API int IsDlvFileLocked(CString* user, int flag);

// Standard change dialog (template 1042).
#define IDD_CHGKIJYUN 1042
#define IDC_CHGKIJYUN_CURRENT 1045
#define IDC_CHGKIJYUN_NEW 1046
#define IDC_CHGKIJYUN_NAME 1047

class CConstruction;

class PHOTOBASE_API CDlgChgKijyun : public CDialog {
public:
    CDlgChgKijyun(CConstruction* con, CWnd* pParent = NULL);
    int DoModal() override;

    int m_nCurIndex;
    int m_nCurKbn;
    CString m_strCurCriterion;
    CString m_strConName;
    CString m_strCurName;
    int m_nNewIndex;
    int m_nNewKbn;
    CString m_strNewCriterion;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelchangeNew();
    DECLARE_MESSAGE_MAP()

private:
    void EnableOK();
    CConstruction* m_pConstruction;
};
