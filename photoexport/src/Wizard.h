// The delivery wizard: four pages (output folder, completion documents,
// photo boxes, preview) over one set of settings, a header band above them,
// and the start numbers each construction keeps for its next delivery.
#pragma once
#include <afxcmn.h>
#include <afxdlgs.h>

#include <vector>

#include "DeliverySettings.h"
#include "DialogHeader.h"
#include "ShellFolderTree.h"

class CConstruction;
class CXmlExpJob;
class CXmlExpWizard;

class CFldSelectPage : public CPropertyPage {
public:
    CFldSelectPage();
    void LoadOptions();
    void SaveOptions();
    void EnableControls();

    CShellFolderTree m_tree;
    BOOL m_bPhotoViewer = FALSE, m_bDocViewer = FALSE, m_bAutorun = FALSE, m_bSplit = FALSE;
    BOOL m_bClassOrder = FALSE, m_bReduce = FALSE, m_bOldFormat = FALSE;
    CString m_strSplitSize;
    int m_nReduceIndex = 4;

protected:
    CXmlExpWizard* Wizard() const;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnMakeFolder();
    afx_msg void OnRefresh();
    afx_msg void OnReduce();
    afx_msg void OnClassOrder();
    DECLARE_MESSAGE_MAP()
};

class CLibSelectPage : public CPropertyPage {
public:
    CLibSelectPage();
    void EnableControls();

    CTreeCtrl m_tree;
    CImageList m_images;
    std::vector<HTREEITEM> m_items;
    std::vector<int> m_slots;
    BOOL m_bUseMedia = FALSE, m_bLayer = FALSE;
    int m_nMediaNo = 1, m_nMediaTotal = 1;
    CString m_strLayerS, m_strLayerO;

protected:
    CXmlExpWizard* Wizard() const;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void TickAll(BOOL tick);
    void Browse(UINT edit);
    afx_msg void OnCheckAll();
    afx_msg void OnClearAll();
    afx_msg void OnBrowseS();
    afx_msg void OnBrowseO();
    afx_msg void OnRefresh();
    DECLARE_MESSAGE_MAP()
};

class CCabSelectPage : public CPropertyPage {
public:
    CCabSelectPage();
    void FillTree();
    void LoadOptions();
    void SaveOptions();
    void EnableControls();
    // Ticks or clears an item and every item below it.
    void TickBelow(HTREEITEM item, BOOL tick);
    // Ticks exactly the boxes listed, from an item and its siblings down.
    void TickBoxes(HTREEITEM item, const std::vector<long>& boxes);
    // The boxes ticked now (none before the page was shown).
    std::vector<long> TickedBoxes();

    CTreeCtrl m_tree;
    CImageList m_images;
    CMenu m_menu;
    HTREEITEM m_hMenuItem = NULL;
    BOOL m_bJpeg = FALSE, m_bNoDate = FALSE, m_bNoJapanese = FALSE, m_bExifDate = FALSE;
    BOOL m_bUseStart = FALSE, m_bUseReserve = FALSE;
    int m_nStartMedia = 1, m_nSerial = 1, m_nTotal = 1;
    CString m_strReserve;

protected:
    CXmlExpWizard* Wizard() const;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void InsertBox(HTREEITEM parent, class CCabinet* box, const void* counts);
    void Ticked(HTREEITEM item, CArray<long, long&>& boxes, int& ticked, int& all);
    afx_msg void OnCheckBelow();
    afx_msg void OnClearBelow();
    afx_msg void OnMenuCheck();
    afx_msg void OnMenuClear();
    afx_msg void OnExifDate();
    afx_msg void OnRefresh();
    afx_msg void OnTreeRClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class CXmlPreviewPage : public CPropertyPage {
public:
    CXmlPreviewPage();
    void ShowSummary(CXmlExpJob* job);
    static CString SummaryText(const CXmlExpJob* job);
    static CString FolderSummary(const class CDiskPlan* plan, int standard, int photoOnly);

    CTreeCtrl m_tree;
    CImageList m_images;

protected:
    CXmlExpWizard* Wizard() const;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    BOOL OnWizardFinish() override;
    afx_msg void OnTreeRClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class CXmlExpWizard : public CPropertySheet {
public:
    CXmlExpWizard(CXmlExpJob* job, CConstruction* con, LPCTSTR caption, CWnd* parent = NULL, UINT first = 0);
    ~CXmlExpWizard() override;

    int Standard() const;
    void LoadStartNumbers();
    void SaveStartNumbers();
    // Hands the settings to the job and plans the delivery: below 1 nothing
    // to deliver, negative when the planning was cancelled or failed.
    int HandOver();
    // The numbers of the next delivery, taken when Finish is pressed.
    void TakeFinishNumbers();
    void SetHeader(const char* title, const char* desc);

    // A planning that stopped at something the user must correct outside
    // the wizard (a photo without its shooting date, a text its standard
    // refuses) keeps the answers of this wizard when it is then cancelled;
    // the next wizard of the same construction and kind of delivery starts
    // from them (RestoreAnswers, 1 when it did). A wizard that ends
    // otherwise forgets them.
    int RestoreAnswers();
    void EndAnswers(bool finished);

    CXmlExpSettings m_set;
    // Set when the answers came from an earlier wizard: the pages show
    // them in place of their start values. The photo boxes ticked then.
    bool m_bRestored = false;
    std::vector<long> m_keptBoxes;
    // The last planning stopped for a correction.
    bool m_bStoppedForCorrection = false;
    CXmlExpJob* m_pJob;
    CConstruction* m_pCon;
    // The standard number the delivery is laid out by (see Standard).
    int m_nStandard;
    CDialogHeader m_header;

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()
    CString m_strBusiness, m_strConName;
    CFldSelectPage m_page1;
    CLibSelectPage m_page2;
    CCabSelectPage m_page3;
    CXmlPreviewPage m_page4;
};
