// The layer name dialog: a layer name of the CAD drafting standard built
// from responsible subject, drawing object and drawing element, or picked
// from the names a ".p21" drawing declares.
#pragma once
#include <afxwin.h>

#include "ClrCtrls.h"
#include "DialogHeader.h"

class CLayerNameDlg : public CDialog {
public:
    enum { IDD = 25121 };
    enum {
        IDC_LAYER_LABEL = 25211, IDC_LAYER_NAME = 25212, IDC_MANUAL = 25213, IDC_FROM_FILE = 25214,
        IDC_RESPONSIBLE = 25180, IDC_OBJECT = 25181, IDC_ELEMENT = 25168, IDC_READ = 25163, IDC_FILE_LIST = 25215
    };

    explicit CLayerNameDlg(CWnd* pParent = NULL);
    ~CLayerNameDlg() override;

    void SetLayerName(CString name) { m_strLayerName = name; }
    CString GetLayerName() const { return m_strLayerName; }

    // The file the "取得" button reads: the first file selected in the
    // data list the main window shows (empty when none is selected).
    static CString GetSelectedFile();

    void SetInputMode(BOOL manual);
    void ApplyInitialLayerName();
    void BuildLayerName();
    int ReadP21LayerNames(CString path);

    CStatic m_stcLayerName;
    CClrComboBox m_cmbResponsible;
    CClrComboBox m_cmbObject;
    CClrEdit m_edtElement;
    CStatic m_stcLabel;
    CListBox m_lstFileLayers;
    CFont m_font;
    CDialogHeader m_header;
    CString m_strLayerName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDestroy();
    afx_msg void OnManual();
    afx_msg void OnFromFile();
    afx_msg void OnRead();
    afx_msg void OnFileSelChange();
    afx_msg void OnFileDblClk();
    afx_msg void OnResponsibleChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnObjectSelChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnObjectEditChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnElementChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnInputUpdate(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
