// The input view of a drawing file's name: the file name of eight
// characters built from life cycle, sort number, drawing kind, drawing
// number and revision. The view hosts a sheet of one page; the data list of
// the drawing files shows, hides and feeds it as its selection changes, and
// every change is written into the file's node at once.
#pragma once
#include <afxdlgs.h>
#include <afxwin.h>

#include "ClrCtrls.h"

class CBaseDoc;
class CNodeOb;

class CDrawFilePage : public CPropertyPage {
    DECLARE_DYNCREATE(CDrawFilePage)

public:
    enum { IDD = 25160 };
    enum {
        IDC_FILENAME = 1206, IDC_LIFECYCLE = 1129, IDC_SORTNUM = 1242, IDC_KIND = 1131, IDC_KIND_SELECT = 1098,
        IDC_NUMBER = 1149, IDC_HISTORY = 1184, IDC_LAST = 1186
    };

    CDrawFilePage();
    ~CDrawFilePage() override;

    int SetData(CNodeOb* pNode);
    int CanComposeFileName();
    int ComposeFileName();
    void OnDrawFileItemChanged();

    CClrEdit m_edtFileName;
    CClrComboBox m_cmbLifeCycle;
    CClrComboBox m_cmbSortNum;
    CClrEdit m_edtKind;
    CClrEdit m_edtNumber;
    CClrComboBox m_cmbHistory;
    CWnd* m_pParentSheet = nullptr;
    CNodeOb* m_pNode = nullptr;
    CNodeOb* m_pNameNode = nullptr;  // the node's "図面ファイル名", null when missing
    int m_bLoading = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    afx_msg void OnKindSelect();
    afx_msg void OnLast();
    afx_msg void OnNumberUpdate(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTextChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLifeCycleChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSortNumChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnHistoryChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    // Rewrites one attribute of the name node from its input.
    void WriteAttribute(const char* pszName);
};

class CDrawFileSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CDrawFileSheet)

public:
    explicit CDrawFileSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CDrawFileSheet() override;

    BOOL OnInitDialog() override;
    int SetData(CNodeOb* pNode);
    // The data kind and its control and explanation nodes; the page asks
    // for them when its window is made before the sheet's initialisation.
    void FindSetupNodes();
    // The first child of the tree whose "data_name" is the data kind.
    CNodeOb* FindDataKind(CNodeOb* pTree);
    // The document of the view the sheet sits in; null in any other window.
    CBaseDoc* GetDocument();

    CDrawFilePage m_page;
    CString m_strDataName;
    int m_nPageWidth = 0;
    int m_nPageHeight = 0;
    CNodeOb* m_pCtrlData = nullptr;
    CNodeOb* m_pExplainData = nullptr;
};

class CDrawFileView : public CScrollView {
    DECLARE_DYNCREATE(CDrawFileView)

protected:
    CDrawFileView();

public:
    ~CDrawFileView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void ReSizeCtrl();
    void ShowView(int bShow);
    int SetData();

    CDrawFileSheet m_sheet;
    COLORREF m_crBack;
    CBrush m_brBack;
    CNodeOb* m_pNode = nullptr;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnShowInfputView(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetDataInfputView(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
