// The layer name dialog: a layer name of the CAD drafting standard built
// from responsible subject, drawing object and drawing element, or picked
// from the names a ".p21" drawing declares.
#pragma once
#include <afxwin.h>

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

    // The entries of the responsible subject and drawing object lists, as
    // their control definitions give them.
    void SetComboEntries(const CStringArray& responsible, const CStringArray& objects);
    // The file the "取得" button reads: the first file selected in the
    // data list shown (empty when none is selected).
    void SetSelectedFile(CString path) { m_strSelectedFile = path; }

    void SetInputMode(BOOL manual);
    void ApplyInitialLayerName();
    void BuildLayerName();
    int ReadP21LayerNames(CString path);

    CStatic m_stcLayerName;
    CComboBox m_cmbResponsible;
    CComboBox m_cmbObject;
    CEdit m_edtElement;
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
    afx_msg void OnResponsibleChange();
    afx_msg void OnObjectSelChange();
    afx_msg void OnObjectEditChange();
    afx_msg void OnElementChange();
    afx_msg void OnInputUpdate();
    DECLARE_MESSAGE_MAP()

    CStringArray m_responsibleEntries;
    CStringArray m_objectEntries;
    CString m_strSelectedFile;
};
