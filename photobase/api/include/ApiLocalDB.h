// The local database file: creating it, starting afresh, where it is and
// how big, finding it again on the computer's drives, and copying a data
// folder tree with it.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include "FieldInfo.h"

PHOTOBASE_API int CreateMDB(int);
PHOTOBASE_API int ReConvertMDB();
PHOTOBASE_API int SearchMDBbyLogicalDrive(const char* expected);
PHOTOBASE_API int GetMDBPath(char* buffer, int size);
PHOTOBASE_API int GetLocalDataPath(char* buffer, int size);
PHOTOBASE_API int GetMDBSize(char* buffer, int size);
// Copies the key's data folder tree into the target folder, with a progress
// window over the given window when one is given: 1 copied, 0 when the key
// has no folder or the copy stopped.
PHOTOBASE_API int CopyPicFolder(const char* key, const char* target, HWND window);

#define IDD_PROGRESS 1016
#define IDC_PROGRESS_BAR 1003
#define IDC_PROGRESS_PERCENT 1004
#define IDC_PROGRESS_STATUS 1005

// The modeless progress window "データベースの検索" with a Cancel button
// that only raises a flag, polled by the work.
class PHOTOBASE_API CDlgProgress : public CDialog {
public:
    CDlgProgress();
    BOOL Create(CWnd* pWnd);
    BOOL DestroyWindow() override;
    void SetStatus(const char* text);
    void SetRange(int lower, int upper);
    void SetPos(int pos);
    BOOL IsCanceled();
    void PumpMessages();

    int m_nLower;
    int m_nUpper;
    int m_nStep;
    BOOL m_bCancel;
    CWnd* m_pOwner;
    BOOL m_bOwnerDisabled;
    CProgressCtrl m_progress;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
};

#define IDD_DRIVESEL 1052
#define IDC_DRIVESEL_ALL 1005
#define IDC_DRIVESEL_ONE 1006
#define IDC_DRIVESEL_DRIVE 1081

// "データベースの検索": all drives or one; the answer "ALL" or a drive "C:".
class PHOTOBASE_API CDlgDriveSel : public CDialog {
public:
    explicit CDlgDriveSel(CWnd* pParent = NULL);
    int DoModal() override;

    CString m_strDrive;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnAll();
    afx_msg void OnOne();
    DECLARE_MESSAGE_MAP()
};
