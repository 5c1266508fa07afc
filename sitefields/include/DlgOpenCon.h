// The construction list of the construction field library: the dialog, its
// summary pane and its commands.
#pragma once
#include "SiteFieldsDlgs.h"
#include "SizingDlg.h"

#include <memory>

namespace dbms { class Stmt; }

class SITEFIELDS_API CDlgOpenCon : public CSizingDlg {
public:
    CDlgOpenCon(CDBSystem* pDBSystem, int nUnused = 0, CWnd* pParent = NULL);
    ~CDlgOpenCon() override;

    // Photo management program: the business and construction chosen.
    int ShowSelCon(long& nEnt, long& nCon);
    // Document tools: the construction chosen (also after Cancel).
    int ShowSelCon(long& nCon);

    static int IsValidDlvLockFile(int nCon, char* pszUser, int nSize = 256);
    // The summary of a construction; pszDataFolder is the data folder when
    // the caller has it expanded already.
    // A caller that asks for many in turn passes its statement of the
    // summary's read, kept for the connection (made when empty or of
    // another connection), so that the read is not prepared every time.
    static void GetConInfo(CDBSystem* pDBSystem, long nEnt, long nCon, CString& text,
                           const char* pszDataFolder = NULL, std::unique_ptr<dbms::Stmt>* pReuse = NULL);
    static void GetTekiyoInfo(int nIndex, CString& text);
    static int GetPicCount(CConstruction* pCon);
    static int GetAlbCount(CConstruction* pCon);
    static unsigned ConInfoThreadProc(void* pDlg);
    int GetDlvAccessUser(long nCon, CString& text);
    int GetConAccessUser(long nCon, CString& text);
    int CanEditEntCon(long nEnt, long nCon);
    void SetConInfo(long nEnt, long nCon, int bAsync = 0);

    // Row data: the business and the construction, full width.
    static DWORD_PTR RowData(long nEnt, long nCon) { return ((DWORD_PTR)(DWORD)nEnt << 32) | (DWORD)nCon; }
    static long RowEnt(DWORD_PTR data) { return (long)(DWORD)(data >> 32); }
    static long RowCon(DWORD_PTR data) { return (long)(DWORD)(data & 0xFFFFFFFFu); }

    CInfoStatic m_infoPane;
    CComboBox m_cmbEnt;
    CConListCtrl m_listCon;
    CString m_strInfo;
    CString m_strDBName;
    CRect m_rcWindow, m_rcInitial, m_rcClient;
    CImageList m_images;
    CDBSystem* m_pDBSystem;
    WINDOWPLACEMENT m_placement;
    CDialogHeader m_header;
    int m_colWidth[4];
    CString m_strSameUser;
    int m_bDocTool;
    HACCEL m_hAccel;
    int m_bFilling;
    int m_bSecond;
    long m_nInfoEnt, m_nInfoCon;
    CMap<long, long, CString*, CString*> m_infoCache;
    // Read once per fill: the user each other session's construction shows,
    // and the data folder.
    CMap<long, long, CString, LPCTSTR> m_conUsers;
    CString m_strDataFolder;
    // The summary's read, kept while the list stays as filled.
    std::unique_ptr<dbms::Stmt> m_infoStmt;
    long m_nSelEnt;
    long m_nSelCon;
    long m_nOpenCon;
    CString m_strDefFile;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void SetDBName();
    void LoadSettings();
    void SaveSettings();
    void ResetOpenCon();
    // Widens the standard column to its longest text, taking the room from
    // the name column while that keeps a usable width.
    void FitStandardColumn();
    void ChangeEnt();
    int SetConstList(CEnterprise* pEnt);
    void ReadSessions();
    void BtnEnable();
    void ShowInfoText(const CString& text);
    int Choose(int row, int fromOK);
    long GetIdEnterFromIdConst(long nCon);
    int IfOpenConstAskClose(int askAlways);
    // Whether the photo program runs beside this dialog.
    bool PhotoProgramRuns();
    void Refresh();
    void DropInfo(long nCon);
    int CommandBusiness(long& nEnt);
    // The business chosen in the combo box; all businesses ask for one.
    CEnterprise* ChosenBusiness(const char* prompt, int& sel, long& nEnt);
    int SelectedRow() const;
    int OtherUsers(long nCon, int extended);
    int TakeMark(CConstruction* pCon, int bit, int mask, const char* operation);
    // The mark taken when no other user is in the construction either.
    // extended: the exports' filter, which also lets another session of the
    // current user (m_strSameUser) pass.
    int TakeMarkAlone(CConstruction* pCon, int bit, const char* operation, UINT usersText, int extended);
    void MarkMessage(CConstruction* pCon, int mask, const char* operation);
    int DocLocked(CConstruction* pCon, const char* format);
    int GetCategory(long nEnt, long nCon);

    // Delivery data and conversion.
    void ExportDelivery(int photos);
    void ExportPhotos(CEnterprise* pEnt, CConstruction* pCon);
    void ExportLibrary(CEnterprise* pEnt, CConstruction* pCon);
    int XmlExpChecks(CEnterprise* pEnt, CConstruction* pCon, int photoStandard);
    int ToolNoinp(CConstruction* pCon);
    int ToolExif(CConstruction* pCon);
    void ImportXml(int kind);

    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnInitMenu(CMenu* pMenu);
    // The dialog's menu as a pop-up menu of the list: the class library shows
    // no menu bar on a dialog.
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemchangedList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnColumnclickList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelchangeCombo();
    afx_msg void OnUpdateNone(CCmdUI* pCmdUI);
    afx_msg void OnFileNewcon();
    afx_msg void OnFileInfomation();
    afx_msg void OnFileDelete();
    afx_msg void OnFileDelphoto();
    afx_msg void OnFileDellgc();
    afx_msg void OnEntNew();
    afx_msg void OnEntEdit();
    afx_msg void OnEntDelete();
    afx_msg void OnEntChg();
    afx_msg void OnToolBackup();
    afx_msg void OnToolRestore();
    afx_msg void OnToolMovfld();
    afx_msg void OnXmlExpphoto();
    afx_msg void OnXmlExplib();
    afx_msg void OnXmlImpphoto();
    afx_msg void OnXmlImplib();
    afx_msg void OnFileOld2new();
    DECLARE_MESSAGE_MAP()

    void DeleteCommand(int kind);
};

