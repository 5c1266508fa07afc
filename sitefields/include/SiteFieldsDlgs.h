// The dialogs of the construction field library: the construction list with
// its commands, new constructions and businesses, the construction
// information editor, the CORINS code dialogs and record import, the
// business dialogs and the data folder move; and the plain functions that
// show them to other programs.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtempl.h>

#include "CorinsMst.h"
#include "DialogHeader.h"
#include "ExGridCtrl.h"
#include "FieldHistory.h"
#include "InfoStatic.h"
#include "SiteFieldsExports.h"

class CDBSystem;
class CEnterprise;
class CConstruction;
class CInstitution;
class CSiteFieldsNameDef;
class SITEFIELDSINFO;
struct INSTITUTIONINFO;
struct WATERROUTEINFO;

// Moves or sizes a control of a dialog by the amounts: mode 0 grows it,
// 1 moves it, 2 grows its width and moves it down; then repaints it whole.
SITEFIELDS_API BOOL ShiftDlgItem(CWnd* pDlg, UINT nID, int dx, int dy, int mode);

// ------------------------------------------------------------ business dialogs

// The list view of the construction list: greys the third column for a
// local, unshared database and keeps columns at least 24 pixels wide.
class SITEFIELDS_API CConListCtrl : public CListCtrl {
public:
    CConListCtrl();
    ~CConListCtrl() override;
    // 1 for a local database that is not shared; found once per process.
    static int IsGreyColumn();

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()
};

// "事業変更": the business a construction moves to.
class SITEFIELDS_API CDlgChgEnterprise : public CDialog {
public:
    CDlgChgEnterprise(CDBSystem* pDBSystem, int nEnt, const char* pszConName, CWnd* pParent = NULL);
    int DoModal() override;

    CDBSystem* m_pDBSystem;
    int m_nEnt;
    CString m_strConName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    CComboBox m_cmbEnt;
};

// "事業名称変更": a new name for a business, neither empty nor another's.
class SITEFIELDS_API CDlgEnterpriseRename : public CDialog {
public:
    CDlgEnterpriseRename(CDBSystem* pDBSystem, CWnd* pParent = NULL);
    int DoModal() override;

    CString m_strName;
    CString m_strNote;
    CDBSystem* m_pDBSystem;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void Refuse(const char* text, const CString& previous);
};

// "事業名入力": the name of a new business.
class SITEFIELDS_API CDlgNewEnterprise : public CDialog {
public:
    explicit CDlgNewEnterprise(CWnd* pParent = NULL);
    int DoModal() override;
    // 1 when a business was made (m_nNewEnt), 2 when the name is taken,
    // else the dialog's result.
    int ShowNewEnt(CDBSystem* pDBSystem);

    CButton m_btnOK;
    CEdit m_edit;
    CString m_strEdit;
    CString m_strName;
    long m_nNewEnt;
    CDBSystem* m_pDBSystem;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnChangeEdit();
    DECLARE_MESSAGE_MAP()
};

// ------------------------------------------------------------ CORINS dialogs

// Work field (kind 0) or business type (other kinds).
class SITEFIELDS_API CDlgCorinsGyoBun : public CDialog {
public:
    CDlgCorinsGyoBun(CWnd* pParent, CCorinsMst* pMst, int nKind);
    ~CDlgCorinsGyoBun() override;
    int DoModal() override;

    int m_nKind;
    CString m_strLabel;
    CString m_strResult;  // in: the current value; out: the chosen name

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelchangeList1();
    afx_msg void OnDblclkList1();
    DECLARE_MESSAGE_MAP()

    CCorinsMst* m_pMst;
    CListBox m_list;
};

// "発注者情報": the orderer by category and three classes.
class SITEFIELDS_API CDlgCorinsHatyu : public CDialog {
public:
    CDlgCorinsHatyu(CWnd* pParent, CCorinsMst* pMst);
    ~CDlgCorinsHatyu() override;
    int DoModal() override;

    CString m_strDai, m_strCyu, m_strSho;  // in: preselection; out: the chosen names
    CString m_strCode;                     // out: the four codes joined
    CString m_strCatCode, m_strDaiCode, m_strCyuCode, m_strShoCode;
    CStringArray m_aryCatCode, m_aryDaiCode, m_aryCyuCode, m_aryShoCode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelchangeCombo1();
    afx_msg void OnSelchangeList1();
    afx_msg void OnSelchangeList2();
    afx_msg void OnSelchangeList3();
    afx_msg void OnDblclkList3();
    DECLARE_MESSAGE_MAP()

    static int SelectText(CListBox& list, const CString& text);
    CCorinsMst* m_pMst;
    CComboBox m_cmbCat;
    CListBox m_listDai, m_listCyu, m_listSho;
};

// Two linked lists: work type and method (kind 0), prefecture and
// municipality (1), prefecture and water route of the harbour table (2).
class SITEFIELDS_API CDlgCorinsJyuKou : public CDialog {
public:
    CDlgCorinsJyuKou(CWnd* pParent, CCorinsMst* pMst, int nKind);
    ~CDlgCorinsJyuKou() override;
    int DoModal() override;

    int m_nKind;
    CString m_strLeft, m_strRight;  // in: preselection; out: the results
    CStringArray m_aryLeftCode, m_aryRightCode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelchangeList1();
    afx_msg void OnSelchangeList2();
    afx_msg void OnDblclkList2();
    DECLARE_MESSAGE_MAP()

    void SetTitle();
    void FillRight();
    CCorinsMst* m_pMst;
    CListBox m_listLeft, m_listRight;
};

// Reads a CORINS record file ("カルテ") into records of 28 texts with the
// codes turned into names; switches the master to the 5.0 code set for a
// file of another data version. 0 when the file cannot be read.
SITEFIELDS_API int ReadCorinsFile(const char* path, CCorinsMst* pMst, CString& version,
                                  CArray<CStringArray*, CStringArray*>& records);

// "CORINSデータの取り込み": one record of a record file.
class SITEFIELDS_API CDlgCorinsKarte : public CDialog {
public:
    CDlgCorinsKarte(const char* pszPath, CCorinsMst* pMst, CWnd* pParent = NULL);
    ~CDlgCorinsKarte() override;
    int DoModal() override;

    CString m_strPath;
    CCorinsMst* m_pMst;
    CString m_strVersion;
    CArray<CStringArray*, CStringArray*> m_aryRecords;  // owned
    int m_nSelect;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDblclkList();
    DECLARE_MESSAGE_MAP()
    CListBox m_list;
};

// Asks where the record file is (the removable drive "A:" first when the
// user says so) and lets the user pick a record; IDOK with the record.
SITEFIELDS_API int ChooseCorinsRecord(CWnd* pOwner, CCorinsMst* pMst, CStringArray& record);

// ------------------------------------------------------------ new construction

class SITEFIELDS_API CDlgNewCons : public CDialog {
public:
    CDlgNewCons(CDBSystem* pDBSystem, int nUnused = -1, CWnd* pParent = NULL);
    ~CDlgNewCons() override;
    // 1 created, 100 created from a CORINS record (m_aryCorins), else the
    // dialog's result.
    int ShowNewCon(long& nEnt, long& nCon);

    void InitKbnInformation();
    HTREEITEM GetKijyunTree(HTREEITEM hParent, CStringArray& words);
    void SetDBName();

    CTreeCtrl m_treeStd;
    CComboBox m_cmbEnt;
    CString m_strConName;
    CString m_strConHint;
    CString m_strEntHint;
    CString m_strStd;
    CEdit m_editCon;
    CStringArray m_aryCorins;
    CDialogHeader m_header;
    long m_nNewEnt, m_nNewCon;
    CEnterprise* m_pEnt;
    CConstruction* m_pCon;
    CDBSystem* m_pDBSystem;
    // Applicable-standard lines, one slot per standards-list entry.
    CArray<CStringArray*, CStringArray*> m_aryStdLines;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnKillfocusCombo();
    afx_msg void OnEditupdateCombo();
    afx_msg void OnSelchangeCombo();
    afx_msg void OnButton1();
    afx_msg void OnSelchangedTree(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnUpdateEdit();
    DECLARE_MESSAGE_MAP()

    int CreateData();
    void Enable(const CString& entText);
    CString EntText();
};

// ------------------------------------------------------------ information editor

class SITEFIELDS_API CDlgTreeConInfo : public CDialog {
public:
    CDlgTreeConInfo(CDBSystem* pDBSystem, int bDocMode = 1, CWnd* pParent = NULL);
    ~CDlgTreeConInfo() override;

    int ShowInfo(CEnterprise* pEnt, CConstruction* pCon);
    int IsModify() const { return m_nModify; }
    void SetModify(int n) { m_nModify = n; }
    void SaveInfo();
    void SaveInfoIns();
    void SaveInfoBld(CInstitution* pIns);
    void SaveInfoRou();
    int CheckConstName(const char* name);
    int CheckLatitudeAndLongitude(const char* name, int bMessage);
    int CheckLatLongData(const char* datum, const char* name, const char* value, int bShow);
    void Edit(int row, int key);
    void BtnEnabled();

    CDBSystem* m_pDBSystem;
    CEnterprise* m_pEnterprise;
    CConstruction* m_pConstruction;
    CRect m_rcWindow, m_rcInitial;
    CSiteFieldsNameDef* m_pFieldDef;
    int m_nDspMode;
    int m_bDocMode;
    int m_nModify;
    int m_bNoShare;
    CExGridCtrl m_grid;
    CDialogHeader m_header;
    int m_bCorinsImport;
    CStringArray m_aryCorinsData;
    CMapStringToString m_mapValue;
    // The items typed since the editor opened: shown names and field names.
    CStringArray m_aryTypedView, m_aryTypedName;
    // Values typed into the tables of the facilities, buildings, routes,
    // survey points and distance markers: "item - field" and the text, the
    // last typed for each (kept should the program have to end).
    CStringArray m_aryTypedItem, m_aryTypedItemText;
    CCorinsMst m_corinsMst;
    CSiteFieldsNameDef* m_pDocFields;
    CSiteFieldsNameDef* m_pPhotoFields;
    CString m_strLastOwner;
    int m_bReadOnly;
    // Set by the delivery's construction check: the value cells of required
    // items left empty are marked with a background of their own until they
    // are filled (values that fail their check are red in any case).
    int m_bMarkMissing = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void InitConTree();
    void SetGridData(CSiteFieldsNameDef& table, int bReload);
    void SetInputInfo(const SITEFIELDSINFO& info);
    void SetFieldData(int index, CString& value);
    int GetFieldRow(const char* view);
    void GetCorinsData(CStringArray& record);
    void ResizeWindow();
    void SaveWindow();
    void RestoreWindow();
    int Family() const;

    // Facilities, buildings and water routes.
    void InitInstTree();
    void ExitInstTree();
    void InitRouteTree(HTREEITEM hPlace);
    void ExitRouteTree();
    void InsertRouteItems(HTREEITEM hParent, WATERROUTEINFO* info, const CString& text);
    void SetGridDataIns(INSTITUTIONINFO* info);
    void SetGridDataRou(WATERROUTEINFO* info);
    void SetGridDataSok(int n, WATERROUTEINFO* info);
    void SetGridDataKyo(int n, WATERROUTEINFO* info);
    void EndEditIns(NM_EXGRIDVIEW* nm, INSTITUTIONINFO* info);
    void EndEditRou(NM_EXGRIDVIEW* nm, WATERROUTEINFO* info);
    void EndEditSok(NM_EXGRIDVIEW* nm, int n, WATERROUTEINFO* info);
    void EndEditKyo(NM_EXGRIDVIEW* nm, int n, WATERROUTEINFO* info);
    void EndEditItem(NM_EXGRIDVIEW* nm, CSiteFieldsNameDef& table, CStringArray& values, int fieldFirst,
                     int valueFirst, int flags);
    void SetInsData(int row, CString& value);
    void SetRouData(int index, CString& value);
    CSiteFieldsNameDef* ItemTable(HTREEITEM hItem);
    int IsInsItem(HTREEITEM hItem);
    int IsRouItem(HTREEITEM hItem);
    void ShowItemGrid(HTREEITEM hItem);
    void RebuildGrid();

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnDestroy();
    afx_msg void OnSelchangeDspCombo();
    afx_msg void OnRadio1();
    afx_msg void OnRadio2();
    afx_msg void OnSelchangedConTree(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelchangingConTree(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRclickConTree(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBtnAddins();
    afx_msg void OnBtnDelins();
    afx_msg void OnButton1();
    afx_msg void OnClickCellGridprop(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClickCellGridprop(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyDownGridprop(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyPressGridprop(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndEditingGridprop(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnChangeCellGridprop(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnClickEditButton(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CTreeCtrl m_tree;
    CComboBox m_cmbDsp;
    CInfoStatic m_infoPane;
    CFieldHistory m_history;
    int m_nRouteAdded;  // routes added in this run (their item texts count on)
};

// ------------------------------------------------------------ data folder move

class SITEFIELDS_API CDlgMoveDataFolder : public CDialog {
public:
    explicit CDlgMoveDataFolder(CWnd* pParent = NULL);
    int DoModal() override;

    CString m_strDest;
    CString m_strCurrent;
    CString m_strUsed;
    CString m_strFree;
    CDialogHeader m_header;

    // Size of a folder in kilobytes, whole clusters per file; symbolic
    // links are not followed.
    static double GetFolderSize(const char* folder);
    // "ディスク空き容量: ..." of a number of free megabytes.
    static CString FreeSpaceText(ULONGLONG megabytes);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
    int m_bReady;
};

// ------------------------------------------------------------ plain functions

// Shows the construction list to the document tools; the chosen
// construction, or 0.
SITEFIELDS_API long SelectCon(CWnd* pParent, long nCon, int nFlag);

extern "C" {
// Shows the construction information editor of the construction; its
// number when shown, else 0.
SITEFIELDS_API int InformationCon(CWnd* pParent, int nCon);
// Lets the user choose an orderer; IDOK with the code in the buffer (of
// nSize bytes), -1 for no buffer or a code that does not fit.
SITEFIELDS_API int GetCorinsOrderCode(CWnd* pParent, char* pszCode, int nSize);
}
typedef int (*PFN_InformationCon)(CWnd*, int);
typedef int (*PFN_GetCorinsOrderCode)(CWnd*, char*, int);
