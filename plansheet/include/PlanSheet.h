// The drawing library: the reference drawing page (a property page that a
// drawing sheet, or a photo's information sheet, hosts), the drawing sheet
// with its two selection forms, and the history of attribute entries.
#pragma once
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxole.h>
#include <afxtempl.h>

#include "InfoStatic.h"
#include "RecordTypes.h"
#include "Twain.h"

class CConstruction;
class CDBSystem;
class CDBRecord;
class CDraCab;
class CDraft;
class CDib;
class CPicture;
class CThumbnail;
class CExGridCtrl;
class CImage;
class CBmpButton;
class CDraftSheet;
class COleDataObject;
class COleDropTarget;
class SITEFIELDSINFO;
struct tagNM_THUMBVIEW;
struct tagNM_EXGRIDVIEW;

// A splitter bar of the page: dragged with the mouse between its limits,
// it tells its parent the new position.
class CDraSplitter : public CStatic {
public:
    CDraSplitter();
    BOOL m_bVertical;
    int m_nMin;  // limits of the bar's position in the parent's client area
    int m_nMax;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
    BOOL m_bTracking;
};

// Sent by a splitter bar to its parent: wParam the bar's id, lParam its new
// position (left or top edge, parent client pixels).
#define WM_DRA_SPLITMOVED (WM_APP + 0x210)

class CDraftPage : public CPropertyPage, public CTwain {
    DECLARE_DYNCREATE(CDraftPage)
public:
    CDraftPage();
    ~CDraftPage() override;

    // What the hosts set and read.
    CConstruction* m_pConstruction;
    int m_bManage;
    CPicture* m_pPicture;
    CDBSystem* m_pDBSystem;
    CObArray m_arDraft;
    CString m_strTitle;
    CString m_strPageTitle;
    int m_nDraCount;
    int m_nDspIndex;
    int m_nDspMode;
    int m_bReadOnly;
    int m_bFullView;
    int m_bFullViewChanged;
    int m_nSplitX;
    int m_nSplitY;
    CDWordArray m_arSelect;
    CDraCab* m_pDraCab;
    COLORREF m_dwItemColor;
    // Drawing records the page made itself (outside any drawing box).
    CPtrArray m_arOwned;
    static CString m_useid;

    void UnLoadDraft();
    void SetInfoMessage();
    int LoadDraft(int index);
    void LoadInfo(CDBRecord* record);
    void LoadDraImage(CDBRecord* record);
    void LoadDraData(int index);
    void SaveDraData(int index);
    int CreateDraThumb();
    void ReLoadThumb(int onlyIfChanged);
    int CountTree(HTREEITEM item, int recursive);
    void DeleteTree(HTREEITEM item);
    void Edit(int row, short key);
    void SetInputInfo(const SITEFIELDSINFO* field);
    int SetPageTitle(const char* text);
    void ReloadTitle();
    void SetDspIndex(int index) { m_nDspIndex = index; }
    // The tab's text before the page is added to a sheet.
    void SetCaption(const char* text) { m_strCaption = text; }
    BOOL IsTwainAvailable() { return GetState() == 3; }

    // Adding drawings.
    int CreateDraft(const char* path, const char* title);
    CDraft* CreateDraft(CString& title);
    CDraft* CreateDraftFromTw(CString& title, HGLOBAL hDib);
    void AddNewDraftThumb(CDraft* drawing, const char* title);
    int CreateDib(CDib& dib);
    // The bitmap a metafile picture is played into, and the viewport it is
    // played onto, from its mapping mode and extents (hundredths of a
    // millimetre; negative ones give only the aspect ratio): the desktop's
    // size unless the picture scales freely and names its extents. Both
    // sizes are always positive and at most kMaxMetaPixels a side. TRUE when
    // the picture's extents decided the size.
    static BOOL CreateMapMode(LONG mapMode, LONG xExt, LONG yExt, CSize& bitmap, CSize& viewport);
    enum { kMaxMetaPixels = 16384 };
    // Export.
    int DoSaveFile(const char* target, const char* source, int overwriteAll, int resize);
    static int CopyFileSub(const char* source, const char* target, int failIfExists, int resize);
    // Drawing boxes.
    void InitCabinetTree();
    HTREEITEM InsertTree(CDraCab* box, HTREEITEM parent, HTREEITEM after);
    HGLOBAL copyDragDropThumbnail();
    HGLOBAL copyDragDropList();
    // The drop of a drag block onto the box tree (the drop target's work).
    DROPEFFECT DragOverTree(COleDataObject* data, CPoint point);
    BOOL DropOnTree(COleDataObject* data, CPoint point);
    void LeaveTree();

    // The page's controls (valid while the page's window exists).
    CThumbnail* GetThumbnail() { return m_pThumb; }
    CListCtrl& GetList() { return m_list; }
    CTreeCtrl& GetTree() { return m_tree; }
    CExGridCtrl* GetGrid() { return m_pGrid; }
    CImage* GetViewer() { return m_pViewer; }

    // The selected items, from the list in list mode, else the thumbnails.
    void GetSelectedItems(CDWordArray& out);
    // The record behind an item (a drawing or, in photo mode, a link).
    CDBRecord* ItemRecord(int index);

    BOOL IsSheetHost();
    CDraftSheet* GetDraftSheet();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void CloseDsRequest() override;
    void DibReceived(HGLOBAL hDib) override;
    void TwainError(TW_ERR e) override;

    // Commands.
    afx_msg void OnDraftAdd();
    afx_msg void OnDraftClip();
    afx_msg void OnDraftTwain();
    afx_msg void OnLinkDra();
    afx_msg void OnBtnLink();
    afx_msg void OnDarftClr();
    afx_msg void OnLinkPic();
    afx_msg void OnDraftDel();
    afx_msg void OnDraftEditlabel();
    afx_msg void OnPopDrathumbS();
    afx_msg void OnPopDrathumb();
    afx_msg void OnPopDralist();
    afx_msg void OnBtnVw();
    afx_msg void OnBtnAdd();
    afx_msg void OnDraftExp();
    afx_msg void OnSendMail();
    afx_msg void OnDracabAdd();
    afx_msg void OnDracabRename();
    afx_msg void OnDracabDel();
    afx_msg void OnUpdateNothing(CCmdUI* pCmdUI);
    // Notifications.
    afx_msg void OnThumbNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListRClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeRClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGridNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnChangeSize(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnSplitMoved(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    // The page's pieces.
    // A new drawing record in the selected box, else in the construction;
    // a drawing whose picture could not be stored goes again the same way.
    CDraft* NewDraft(const char* title);
    void DiscardDraft(CDraft* record);
    void SetBackGround();
    void LockAll(int lock);
    void EnumLockRecords(CObArray& out, CPtrArray& owned);
    int IsConstructionKind7();
    void AddItemViews(CDBRecord* record, const char* title);
    void RemoveThumb(int index);
    void SelectOnly(int index);
    void MoveCurrent(int index);
    BOOL CanEditLable();
    void EnableContextMenu(CMenu* pMenu);
    void EnableBoxMenu(CMenu* pMenu);
    void ShowPopup(int index, CPoint screen);
    void SendLinkNotice();
    BOOL RefuseSecondDrawing(int adding);
    void LayoutControls();
    void MoveSplit(int x, int y);
    void ResizeSplit();
    void SetHint(const char* text);
    void ShowViewerZoom();
    void UpdateListColumns(CDBRecord* record, int row);
    CString GridTitle();
    // The attribute grid.
    void InitGrid();
    void OnEndEditingGridprop(tagNM_EXGRIDVIEW* nm);
    void OnClickCellGridprop(tagNM_EXGRIDVIEW* nm);
    void OnKeyDownGridprop(tagNM_EXGRIDVIEW* nm);
    void OnKeyPressGridprop(tagNM_EXGRIDVIEW* nm);
    const SITEFIELDSINFO* FieldOfRow(int row);
    // Clipboard pictures.
    int CreateBitmap(CDib& dib);
    int CreateMetaPict(CDib& dib, HANDLE hMetaPict);
    // Drawing boxes.
    HTREEITEM FindTreeItem(HTREEITEM from, long id);
    HTREEITEM ItemAtStoredPoint();
    void RecountAll();
    HGLOBAL MakeDragBlock(const CDWordArray& indexes);
    void StartDrag(HGLOBAL block, DWORD effects);

    CThumbnail* m_pThumb;
    CListCtrl m_list;
    CTreeCtrl m_tree;
    CImage* m_pViewer;
    CExGridCtrl* m_pGrid;
    CInfoStatic m_info;
    CInfoStatic* m_pGuide;
    CStatic m_zoom;
    CDraSplitter m_splitV;
    CDraSplitter m_splitH;
    CBmpButton* m_pBtnView;
    CBmpButton* m_pBtnLink;
    CBmpButton* m_pBtnAdd;
    CStatic m_hint;
    CImageList m_treeImages;
    CMenu m_menu;
    BOOL m_bMenuLoaded;
    COleDropTarget* m_pDropTarget;
    CDib* m_pDib;
    CString m_strInfo;
    CPoint m_ptPress;
    int m_nPressButton;
    CPoint m_ptThumbMenu;
    CPoint m_ptTreeMenu;
    UINT m_nListKey;
    COLORREF m_crGuide;
    double m_dLastZoom;
    CRect m_rcClient;
    int m_bEditStarted;
    BOOL m_bTreeFilled;
    BOOL m_bActive;
    BOOL m_bInitDone;
    HTREEITEM m_hDropItem;
    // Twips per pixel of the desktop.
    static int s_nTwipsX;
    static int s_nTwipsY;
};

class CDraftSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CDraftSheet)
public:
    CDraftSheet(UINT nIDCaption, CWnd* pParentWnd = NULL, UINT iSelectPage = 0);
    CDraftSheet(LPCTSTR pszCaption, CWnd* pParentWnd, CConstruction* construction, CPicture* picture,
                UINT iSelectPage = 0);
    ~CDraftSheet() override;

    // The drawing manager of a construction: one page of all its drawings.
    static int SelDraft(CWnd* parent, CConstruction* construction, long editPicId, CArray<DRAINFO, DRAINFO&>* result,
                        int readOnly, int select);
    // The drawings of a photo and of its construction, without management.
    static int SelDraft(CWnd* parent, CPicture* picture, CConstruction* construction,
                        CArray<DRAINFO, DRAINFO&>* result, int readOnly, int select);
    static int DoModalDra(CDraftSheet& sheet, CArray<DRAINFO, DRAINFO&>* result);

    CDraftPage m_pagePicture;
    CDraftPage m_pageConstruction;
    int m_nActiveIndex;
    long m_lEditPicID;
    int m_bSelect;
    int m_nSplitX;
    int m_nSplitY;
    int m_nListWidth[3];
    WINDOWPLACEMENT m_wndPlacement;

    void EnableOK();

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnDestroy();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()

    static int RunSelection(CWnd* parent, CConstruction* construction, CPicture* picture, long editPicId,
                            CArray<DRAINFO, DRAINFO&>* result, int readOnly, int select);
    void LoadRegistry();
    void SaveRegistry();
    CRect m_rcWindow;
    CRect m_rcClient;
    BOOL m_bInitialised;
};

// The input history of the drawing attributes, shared by every page of the
// process: loaded with each page's grid, written when the library goes.
class CFieldHistory;
CFieldHistory& DraftHistory();

// The photo form of the selection under the plain name of its class and
// member, by which the photo database library binds it: parent window,
// photo, its construction, result array, read-only and picking allowed.
extern "C" int CDraftSheet_SelDraft(CWnd* parent, CPicture* picture, CConstruction* construction,
                                    CArray<DRAINFO, DRAINFO&>* result, int readOnly, int select);
