// The code list dialogs of a drawing of the mechanical equipment works: up
// to ten facility codes or ten machine codes, each row with a button that
// opens its code builder. The rows are written into the drawing's data node
// on OK only.
#pragma once
#include <afxwin.h>

#include "ClrCtrls.h"

class CNodeOb;

// What the two dialogs share; each names its template, rows, element and
// placement.
class CDrawCodeListDlg : public CDialog {
public:
    enum { kRows = 10 };

    CDrawCodeListDlg(UINT nIDTemplate, CNodeOb* pData, CNodeOb* pCtrlData, CNodeOb* pExplainData, CString strCtrlName,
                     CWnd* pParent);
    ~CDrawCodeListDlg() override;

    CClrEdit m_edtCode[kRows];
    CString m_strCtrlName;
    CNodeOb* m_pData;
    CNodeOb* m_pCtrlData;
    CNodeOb* m_pExplainData;

    // The id of the first build button of each row.
    static const UINT s_nInputBtn[kRows];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnDestroy();
    afx_msg void OnInputBtn(UINT nID);
    DECLARE_MESSAGE_MAP()

protected:
    void SetEditCtrl();
    void RestoreWindow();
    void SaveWindow();
    // Rows from the node's codes; the node's codes from the rows.
    void SetCodeData();
    void GetCodeData();

    virtual UINT FirstRowId() const = 0;
    virtual const char* ElementName() const = 0;
    virtual const char* PlacementEntry() const = 0;
    virtual bool KeepsKey(WPARAM vk) const = 0;
    // Opens the row's builder on the text; true with the built code.
    virtual bool BuildRowCode(const CString& preset, CString& code) = 0;
};

class CDrawInstcodeDlg : public CDrawCodeListDlg {
public:
    enum { IDD = 25155, IDC_FIRST_ROW = 25260 };
    static const UINT s_nSelectBtn[kRows];

    CDrawInstcodeDlg(CNodeOb* pData, CNodeOb* pCtrlData, CNodeOb* pExplainData, CString strCtrlName,
                     CWnd* pParent = NULL);
    ~CDrawInstcodeDlg() override;

    void SetInstcodeData() { SetCodeData(); }
    void GetInstcodeData() { GetCodeData(); }

    HMODULE m_hPhotobase = NULL;
    int (*m_pfnGetConstInfo)(int, const char*, char*, char*) = nullptr;
    int m_nConNum = 0;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    afx_msg void OnSelectBtn(UINT nID);
    DECLARE_MESSAGE_MAP()

protected:
    UINT FirstRowId() const override { return IDC_FIRST_ROW; }
    const char* ElementName() const override;
    const char* PlacementEntry() const override { return "DrawInstcodeDlg_Placement"; }
    bool KeepsKey(WPARAM vk) const override { return vk == VK_TAB || vk == VK_ESCAPE || vk == VK_DELETE; }
    bool BuildRowCode(const CString& preset, CString& code) override;
};

class CDrawDevicecodeDlg : public CDrawCodeListDlg {
public:
    enum { IDD = 25156, IDC_FIRST_ROW = 25267 };

    CDrawDevicecodeDlg(CNodeOb* pData, CNodeOb* pCtrlData, CNodeOb* pExplainData, CString strCtrlName,
                       CWnd* pParent = NULL);
    ~CDrawDevicecodeDlg() override;

    void SetDevicecodeData() { SetCodeData(); }
    void GetDevicecodeData() { GetCodeData(); }

protected:
    UINT FirstRowId() const override { return IDC_FIRST_ROW; }
    const char* ElementName() const override;
    const char* PlacementEntry() const override { return "DrawDevicecodeDlg_Placement"; }
    bool KeepsKey(WPARAM vk) const override { return vk == VK_TAB || vk == VK_DELETE; }
    bool BuildRowCode(const CString& preset, CString& code) override;
};
