// The selection of a business, a construction of a business, or a business
// or construction to delete, from the photo database: businesses on the
// left, the selected business's constructions on the right, under a header
// band. Businesses and constructions are renamed in place. Resizable; its
// placement is kept in the photo management program's options.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include "SizingDlg.h"

class CDBSystem;
class CDialogHeader;

#define IDD_SELCON 132
#define IDC_SELCON_ENTLIST 1001
#define IDC_SELCON_CONLIST 1002
#define IDC_SELCON_DBSWITCH 1025
#define IDC_SELCON_OWNER 1026
#define IDC_SELCON_DBGROUP 1027
#define IDC_SELCON_DBNAME 1028
#define IDC_SELCON_KBNGROUP 1029
#define IDC_SELCON_ENTLABEL 1030
#define IDC_SELCON_CONLABEL 1256
#define IDC_SELCON_RENAME 1257

#define IDD_ENTCONNAME 252
#define IDC_ENTCON_ENT 1260
#define IDC_ENTCON_CON 1261

class PHOTOBASE_API CDlgSelCon : public CSizingDlg {
public:
    CDlgSelCon(CDBSystem* sys, CWnd* pParent = NULL, int noDbSwitch = 1);
    ~CDlgSelCon() override;

    // Mode 2: a business. 1 when the dialog ended with OK.
    int ShowSelEnt(long& business);
    // Mode 0: a construction (the caller makes the library's resources
    // current); the last construction selected, also after Cancel.
    int ShowSelCon(long& construction);
    // Mode 1: a construction, the given numbers preselected.
    int ShowSelCon(long& business, long& construction);
    // Mode 3: a business or a construction to delete; a business without
    // constructions gives the construction number -1.
    int ShowSelConDel(long& business, long& construction);

    RECT m_rcWindow;
    RECT m_rcMin;
    RECT m_rcClient;
    CDBSystem* m_pDBSystem;
    WINDOWPLACEMENT m_wp;
    int m_bNoDBSwitch;
    CDialogHeader* m_pHeader;
    CListCtrl m_lstEnt;
    CListCtrl m_lstCon;
    CButton m_btnCancel;
    CButton m_btnOK;
    CString m_strDBName;
    long m_nEntNo;
    long m_nConNo;
    int m_nMode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnEdit();
    afx_msg void OnDestroy();
    afx_msg void OnItemchangedLstEnt(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemchangedLstCon(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblclkLstCon(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void BtnEnable();
    void ResizeWindow(int cx, int cy);
    int CanEditEntCon(const char* business, const char* construction);
    // Reads (load 1) or writes (load 0) the placement "SELCON_PLACE".
    void RegistData(HKEY root, const char* path, int load);

private:
    int Run(int mode);
    int SelectedEnt() const;
    int SelectedCon() const;
};

// "事業名称・工事名称変更": the new name of a business or of a construction.
class PHOTOBASE_API CDlgEntConName : public CDialog {
public:
    CDlgEntConName(CDBSystem* sys, CWnd* pParent = NULL);

    CString m_strEntName;
    CString m_strConName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CDBSystem* m_pDBSystem;
    CString m_strOldEnt;
    CString m_strOldCon;
};
