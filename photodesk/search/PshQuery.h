// The search window: a modeless sheet with the condition page, the result
// as thumbnails and the result as an editable list. The sheet owns the
// current result, a query box of the photo database library, which the
// document's bulk update and output of found photos also take.
#pragma once
#include <afxdlgs.h>
#include <afxole.h>
#include <afxtempl.h>

#include <DialogHeader.h>
#include <ExGridCtrl.h>
#include <Thumbnail.h>

class CQvDBMainDoc;
class CQueryCab;
class CConstruction;
class CPicture;
class CPshQuery;
class SITEFIELDSINFO;

// Controls of the pages.
enum {
    IDC_PQ_SCOPE = 1190,
    IDC_PQ_SIMPLE = 1193,
    IDC_PQ_FIELD = 1194,
    IDC_PQ_OPERATOR = 1195,
    IDC_PQ_KEY1 = 1196,
    IDC_PQ_KEY2 = 1108,
    IDC_PQ_DETAIL = 1197,
    IDC_PQ_EXECUTE = 1043,
    IDC_PQ_GRID = 1039,
    IDC_PT_THUMBS = 1018,
    IDC_PL_GRID = 1039
};

// One operator of the simple search: caption, format with a leading blank,
// number of keys.
struct SimpleOperator {
    const char* caption;
    const char* format;
    int keys;
};
extern const SimpleOperator g_textOperators[14];
extern const SimpleOperator g_otherOperators[7];

// ---- condition page ---------------------------------------------------------------------------

class CPpgQuery : public CPropertyPage {
public:
    enum { IDD = 147, ROWS = 15, COLS = 16 };
    CPpgQuery();

    void MakeSimpleCondition(CStringArray& fields, CStringArray& conds);
    void MakeDetailConditions(CStringArray& fields, CStringArray& conds);
    // Checks every condition with the library's reader before anything is
    // queried; names the first refused cell's row and field. TRUE when all read.
    BOOL CheckConditions(const CStringArray& fields, const CStringArray& conds, BOOL detail);
    BOOL EditCell(int row, int col);
    BOOL CanEditCell(int row, int col);
    static BOOL IsCondText(const char* header, const char* text);
    void UpdateCtrls();
    BOOL CanExecuteDetail();
    // Field table of the simple search for a list entry (null: none).
    void SelectField();
    const SimpleOperator* CurrentOperator();
    int LastNamedColumn();

    CPshQuery* m_pSheet;
    CExGridCtrl m_grid;
    int m_nScope;
    const SimpleOperator* m_pTable;
    int m_nTableSize;

    afx_msg void OnExecute();

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void RecolourColumn(int col);
    static CString FieldNameOf(const CString& header);
    afx_msg void OnSimple();
    afx_msg void OnDetail();
    afx_msg void OnFieldChange();
    afx_msg void OnScopeChange();
    afx_msg void OnCtrlChange();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridCtrlKeyPress(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridEndEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridChangeCell(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// ---- result as thumbnails -----------------------------------------------------------------------

class CPpgThumb : public CPropertyPage {
public:
    enum { IDD = 149 };
    CPpgThumb();
    void Refill();
    // Starts the drag of the selected thumbnails; the drop's effect.
    DROPEFFECT BeginDrag();

    CPshQuery* m_pSheet;
    CThumbnail m_thumbs;
    COleDataSource m_dataSource;
    int m_bArmed;
    CPoint m_ptDown;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnThumbMouseDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnThumbMouseMove(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnThumbRequestImage(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// ---- result as a list ---------------------------------------------------------------------------

class CPpgListView : public CPropertyPage {
public:
    enum { IDD = 163 };
    CPpgListView();
    void Refill();
    // Fills a row with the photo; marked when its mark was already taken.
    void FillRow(int row, CPicture* pic, BOOL marked = FALSE);
    // Stores an edited cell; the final text of the cell.
    CString EndEdit(int row, int col, const CString& text);
    BOOL BeginEdit(int row, int col, short key);
    BOOL CheckRank(int row, int col, const CString& value);
    void ClearField(int row, int col);
    void SortBy(int col);
    DROPEFFECT BeginDrag();
    CPicture* PictureOfRow(int row);
    const SITEFIELDSINFO* FieldOfCol(int col);

    CPshQuery* m_pSheet;
    CExGridCtrl m_grid;
    COleDataSource m_dataSource;
    int m_bArmed;
    CPoint m_ptDown;

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void ColourRowCells(int row, CPicture* pic);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGridMouseDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridMouseMove(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridKeyPress(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridEndEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridRequestValue(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// ---- the sheet ----------------------------------------------------------------------------------

class CPshQuery : public CPropertySheet {
public:
    explicit CPshQuery(CQvDBMainDoc* doc);
    ~CPshQuery() override;

    void SetResult(CQueryCab* result);
    void Reset();
    int GetResultPics(CDWordArray& pics);
    int GetResultCount();
    void SetSort(const char* field, int direction);
    CConstruction* GetConstruction() const;
    // Opens the window (again after the user closed it) and shows it.
    BOOL Open(CWnd* parent = nullptr);
    void SetHeader(const char* title, const char* desc);

    CPpgQuery m_pageQuery;
    CPpgThumb m_pageThumb;
    CPpgListView m_pageList;
    CDialogHeader m_header;
    CQueryCab* m_pResult;
    CQvDBMainDoc* m_pDoc;
    CString m_strSortColumn;
    int m_bDescending;
    int m_nDispMax;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void LoadPlacement();
    void SavePlacement();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
