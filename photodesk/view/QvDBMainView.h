// The photo view: the photos of the current box in one of six display modes
// (large, medium and small thumbnails, the list grid, cards, the file list)
// under tabs of photo classifications; drag source, drop target and
// clipboard of photos, and the editing of fields in the list.
#pragma once
#include <map>
#include <afxwin.h>
#include <afxcmn.h>
#include <afxole.h>

#include <memory>
#include <vector>

#include <ExGridCtrl.h>
#include <PhotoCtrls.h>
#include <Thumbnail.h>

#include "CellClipboard.h"

#include "DropSources.h"

class CQvDBMainDoc;
class CBCabinet;
class CCabinet;
class CPicture;
class CPhotoDragBlock;
class CBPrintData;
class SITEFIELDSINFO;

#define IDC_VIEW_TAB 1215
#define IDC_VIEW_THUMBS 1000
#define IDC_VIEW_GRID 1031
#define IDC_VIEW_FILES 1505
#define IDS_ESC_TO_STOP 42004

// Display modes.
enum { PV_LARGE = 0, PV_MEDIUM = 1, PV_SMALL = 2, PV_LIST = 3, PV_CARD = 4, PV_FILES = 5 };

class CQvDBMainView : public CView, public CDropHandler {
  DECLARE_DYNCREATE(CQvDBMainView)
 public:
  CQvDBMainView();
  ~CQvDBMainView() override;
  CQvDBMainDoc* GetDocument() const;

  int m_nViewMode;       // 0..2 thumbnails, 3 list, 4 cards, 5 files; -1 before the first box
  int m_nSavedViewMode;  // -1 when none
  int m_nCurTab;
  int m_nLockedCab;      // box locked for list editing, 0 when none
  int m_bPendingUpdate;  // the information of the selection must be refreshed
  CTabCtrl* GetTabCtrl() { return m_tab.GetSafeHwnd() ? &m_tab : nullptr; }

  // ---- display ---------------------------------------------------------------------------
  void SetViewMode(int nMode);
  int GetViewMode() const { return m_nViewMode; }
  // Gives back the box shown and empties the controls.
  void ClearView();
  // Drawing of the view stops until the unlock (one window at a time).
  BOOL LockWindowUpdate();
  void UnlockWindowUpdate();
  // Makes the box current and fills the control of the current mode.
  void LoadCabinet(int nCab, int nFlag = 0);
  void ReloadCurrentCab();
  void ForgetCabinet();
  void ReloadThumbnailData();
  // Ends an edit in place: the list's cell editor, or the thumbnails' label
  // editor, whose text is kept as when the user leaves it.
  void HideEditors();
  // Shows a photo just added to the current box at position nIndex (-1 the
  // end): a new list row, or a thumbnail whose image is requested later; the
  // file list ignores it (0).
  int AddPictureItem(long lPic, int nIndex);
  // Shows again the photos that carry the modified or moved mark; moved
  // photos make the box refresh and their new boxes recount.
  void UpdateChangedPictures();
  // Reads the current box again and brings the shown control in step with
  // it, keeping the current photo, without rebuilding the control.
  void RefreshCabinet();
  // The thumbnails take the options' card drawing mode and background.
  void ApplyThumbOptions();
  // 1 while the document's thumbnail reload loads the box: the box is held,
  // and the medium and small images are read again from the files at once.
  int m_bThumbReload = 0;
  // Loads the current box again with its thumbnails read from the files.
  void ReloadThumbnailsOfBox();
  // Tells the other users that the current box changed.
  void NotifyBoxChanged();
  // Photos of the current box shown with the tab's filter.
  int GetPictureCount();
  int GetCurrentIndex();
  // The current photo's item (list: row - 1), -1 when none.
  int CurrentItem();
  // Shows the selected thumbnails afresh from their photos (after their
  // images changed), keeping them selected.
  void ReloadSelectedItems();
  int GetCurrentCabID() const { return m_nCurCab; }
  int GetCurrentCabConstruction();
  CString GetPicMoveUser();
  int GetCurrentTab() const { return m_nCurTab; }
  void SelectTab(int nTab);
  void RebuildTabs();
  // Brings the photo into view and selects it alone.
  void ShowPictureById(long lPic);

  // ---- selection -------------------------------------------------------------------------
  int GetSelectedPictureIds(CDWordArray& ids);
  // As above, with the item (list: row - 1) of each photo.
  int GetSelectedPictureIdsAndIndexes(CDWordArray& ids, CDWordArray& indexes);
  int CountSelectedThumbnails(CDWordArray* ids = nullptr);
  // Rebuilds the stored thumbnails of the selected photos (or of all) from
  // their files, with a cancel dialog; reports the count. Returns it.
  int RecreateThumbnails(BOOL bSelectedOnly);
  void ClearThumbnailSelection();
  void SelectAllPictures();
  void SelectPicture(int nIndex);
  // Selects the thumbnails of these photos again, the first of them current.
  void SelectPictureIds(const CDWordArray& ids);
  BOOL CanShowPictureInfo();
  // Photos the deletion command would delete now (0 disables it).
  int CountDeletable();
  BOOL CanMovePicture(long lPic);

  // ---- fields in the list -------------------------------------------------------------------
  // The text and colours of a field of a photo as the list shows them.
  static COLORREF FieldTextColor(const SITEFIELDSINFO* info, const CString& value);
  // Writes a field of the photo in list row (1-based), keeping its input history.
  BOOL EditField(int nRow, int nCol, const CString& value);
  void StoreColumnWidths();
  // Whether a value of the field in column nCol fits its list row as the
  // row's other cells stand: a field the row's photo class does not use
  // holds no value, and each work kind below the first needs the one before
  // it filled and valid. Always TRUE for the building repair standard.
  BOOL IsCellValueValid(int nRow, int nCol, const CString& value);
  // The background of a field's cells; bHeld when another user holds the
  // row's photo or it may not be updated.
  COLORREF CellBackColor(const SITEFIELDSINFO& f, BOOL bHeld);
  // Starts editing a list cell (nKey: 0 for a mouse start, else the key):
  // refused for a photo another user holds, a field never written, the
  // database lock, work kinds set by the boxes, the narrowing field and a
  // field the standard does not use (these three, and key starts, beep).
  // Text fields open the editor (a printable key first empties the cell);
  // a flag field is only emptied, by Delete. FALSE when nothing started.
  BOOL BeginCellEdit(int nRow, int nCol, int nKey);
  // A plain left click on a data cell: the second on the same cell edits it.
  void OnGridDataClick(const NM_EXGRIDVIEW& nm);
  // Return, or Delete with one data cell selected, on the current cell;
  // TRUE when the key was used.
  BOOL OnGridDataKey(short nKey);
  CCellPos m_gridClick{-1, -1};  // the cell of the last plain left click
  // Fills the rows from nFirst to nLast that the grid has not asked for yet.
  void FillRequestedRows(int nFirst, int nLast);
  // The end of an edit of a list cell: the text is checked with messages,
  // stored in the row's photo and given back in its display form; the cell,
  // and the work kinds after a class change, are coloured by validity.
  // FALSE when nothing was stored.
  BOOL EndCellEdit(int nRow, int nCol, CString& text);

  // ---- drag, clipboard, deletion --------------------------------------------------------------
  // Every photo of the box in box order; the caller owns the block.
  HGLOBAL BuildCabinetPictureBlock(int nCab);
  HGLOBAL BuildPictureBlock();
  // The photos of the grid rows selected, first to last; null when none.
  HGLOBAL BuildGridPictureBlock();
  // Marks rows[row - 1] for every grid row inside a selected row range
  // (single cells do not count); the rows marked, or -1 as soon as a range
  // of whole columns or a block is met.
  int GetGridSelectedRows(CByteArray& rows);
  // Scrolls the shown control by one row when a drag is within 20 pixels
  // of the top or bottom of the display area (point in view coordinates);
  // TRUE when it scrolled.
  BOOL AutoScroll(CPoint point);
  // The display area: the client area inside the tabs.
  CRect DisplayRect();
  // The item under a point of the view: a thumbnail, or in the list the
  // row of a data cell or row number less one; -1 for none.
  int ItemAt(CPoint point);
  // The selected photos' files as a dropped-files block; null when none exists.
  HGLOBAL BuildFileDropList();
  // Moves the selected photos to the trash box (out of it for good in the
  // trash box); TRUE when every one went. For a cut (bCut) a refusal also
  // says that the clipboard was cleared.
  BOOL DeleteSelectedPictures(BOOL bConfirm, BOOL bCut = FALSE);
  // Empties the clipboard when it holds this program's photo block.
  void ClearOwnClipboardPhotos();
  void CopySelection(BOOL bCut);
  void PasteFromClipboard();
  // Whether cut may run now (rights, editable construction or unsorted
  // tree, movable photos, no database lock).
  BOOL CanCut();
  // Whether the clipboard holds photos or files the box shown may take.
  BOOL CanPaste();

  // The effect a photo block may have here with these keys: LINK (a move),
  // COPY, or none (another client in its box, another construction, photos
  // of sub-boxes, missing rights).
  DROPEFFECT GetDropEffect(CPhotoDragBlock& node, DWORD dwKeyState);
  // The class tab under a point of the view (-1 none).
  int TabAt(CPoint point);
  // Photos dropped on class tab nTab take its class (a move of photos of
  // the box shown only); the photos treated, 0 when refused.
  int DropPicturesOnTab(CPhotoDragBlock& node, int nTab, DROPEFFECT effect);
  // Whether the block is not of the box shown or another client edits one
  // of its photos.
  BOOL IsBlockHeldByOthers(CPhotoDragBlock& node);
  DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  void OnDragLeave() override;
  BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  // ---- the view's own photo commands ------------------------------------------------------------
  // Shows the photo menu at a screen point.
  void ShowPhotoMenu(CPoint ptScreen);
  // 写真整理フラグ of the selected photos ("0" submitted, empty withdrawn);
  // the photos written.
  int SetSubmissionFlag(const char* lpszValue);
  int SetKeyPhoto(BOOL bOn);
  // The class of the document's tab k + 1 for the selected photos.
  int SetPhotoClass(int k);
  // Whether the items of the current mode show the field (item grids, the
  // small label, the card fields).
  BOOL ShowsField(const char* lpszName);
  // Moves the selected photos into the boxes of their work kinds; the
  // photos moved.
  int SortIntoBoxes();
  // Moves one photo into the box of its work kinds (made when missing),
  // renewing its title by the options; 1 when it moved.
  int MovePictureToClassBox(CPicture* pic);
  void JumpToOwnBox(int nItem);
  int MailSelectedPictures();
  // Empties the list's selected cells that may be changed (after asking);
  // the cells emptied.
  int ClearSelectedCells();
  BOOL IsFieldWritable(const SITEFIELDSINFO& f);
  int m_nClickedItem = -1, m_nRClickedItem = -1;
  // The tooltip of a thumbnail: title (not for unsorted boxes), MIME type,
  // colours, resolution, size in KB and the internal file name.
  static CString TooltipText(LPCTSTR lpszTitle, LPCTSTR lpszMime, int nColor, int nWidth, int nHeight,
                             long lFileSize, LPCTSTR lpszStored, BOOL bUnsorted);
  // The tooltip of the item (empty outside the thumbnail modes or without an item).
  CString ItemTooltip(int nItem);
  CString m_strTooltip;
  int m_nTooltipItem = -1;

  // ---- in-place editing on the thumbnails --------------------------------------------------------
  // Parts of a thumbnail item a press point lies in, from the point (in the
  // control) and the item's metrics.
  enum { kZoneIcon = 1, kZoneLabel = 2, kZoneJump = 4 };
  struct ItemMetrics {
    int width = 0, height = 0;           // item size
    int labelHeight = 0, labelLines = 0;  // label area and its line count
    BOOL subBoxMode = FALSE;             // the construction lists sub-box photos
    BOOL subBoxPhoto = FALSE;            // the item is a sub-box photo in its parent box
    BOOL card = FALSE;                   // card mode
    int labelLeft = 0;                   // card mode: left edge of the item's label rectangle
  };
  static int PressZones(const ItemMetrics& m, int x, int y);
  ItemMetrics MetricsAt(int nItem);
  // Starts editing the small label of the item (by a second click or by the
  // title edit command); FALSE when it did not open.
  BOOL BeginLabelEdit(int nItem);
  // The photo field a thumbnail label or item grid row shows.
  static const SITEFIELDSINFO* ThumbTitleField(int entry, int fallback);
  const SITEFIELDSINFO* LabelField();
  const SITEFIELDSINFO* ItemGridField(int nRow);
  int ItemGridRows();
  // Linked drawings of a card in its drawing strip.
  void SetCardDrawings(int nItem, CPicture* pPic);
  void SetCanMoveMark(int nItem);
  // Opens the photo information sheet on the photos shown, at item nIndex
  // (-1 the current one), on page nPage (0 the first, 1 the photo, 2 the
  // drawings) and drawing nDrawing; then shows what it changed. 0 when the
  // box is empty.
  int ShowPictureInfo(int nIndex, int nPage, int nDrawing);
  void ShowPictureInfoAt(int nIndex, int nPage, int nDrawing) { ShowPictureInfo(nIndex, nPage, nDrawing); }
  // Tooltip over the thumbnails: delays from the options; the marks the
  // thumbnails draw.
  void SetupTooltip();
  void LoadMarkIcons();
  // Mouse and Tab key over the thumbnails go to the tooltip, which is taken
  // down when the item under the cursor changes.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void RelayToTooltip(MSG* pMsg);
  CToolTipCtrl& Tooltip() { return m_tooltip; }
  static bool StorePicture(CPicture* pPic);
  int m_nPressZones = 0;
  int m_nLabelEditItem = -1;  // item whose label is being edited
  int m_nGridEditItem = -1;   // item whose field grid is being edited

  CThumbnail m_thumbs;
  CExGridCtrl m_grid;
  CScrollListCtrl m_files;

  // ---- the file list ---------------------------------------------------------------------------
  // The list holds no texts of its own: each cell asks for its text and the
  // first cell for its icon as it is drawn. Texts and icons asked for are
  // kept per row until the list is filled again ("     " for a text that is
  // empty); the file information of one photo is read once for all its
  // columns.
  std::vector<std::vector<CString>> m_aFileText;  // [column][row]
  std::vector<int> m_aFileIcon;                   // [row], -1 until asked for
  long m_lFileInfoPic = 0;                        // photo whose information was read last
  CString m_strFileInfoPath;
  CStringArray m_aFileInfo;
  // The text or icon of a row of the file list.
  CString FileListText(int nRow, int nCol);
  int FileListIcon(int nRow);

 protected:
  CViewTabCtrl m_tab;
  CToolTipCtrl m_tooltip;
  CHandlerDropTarget m_dropTarget{this};
  COleDataSource m_dataSource;
  CPicDropSource m_dropSource;
  int m_nCurCab;
  CCabinet* m_pCab;  // the shown box (owned by its construction)
  DROPEFFECT m_dwLastEffect = DROPEFFECT_NONE;
  int m_bDeleteConfirm = 1;
  int m_bGridWriting = 0;
  CPoint m_ptPress;
  int m_nPressButton = 0;
  int m_bFileColumns = 0;
  int m_nFileColumns = 0;

  void Layout();
  // Gives back the box shown (lock and open reference) and forgets it.
  void ReleaseCabinet();
  void ShowModeControl();
  void FillThumbnails();
  void LoadGrid();
  void LoadFileList();
  void FillGridRow(int nRow, CPicture* pPic);
  void SetThumbnailLabel(int nItem, CPicture* pPic);
  // Adds the photo's thumbnail at nPosition (-1 the end); without bLoadNow
  // its image, label and marks come when the control asks for them.
  int AddThumbnailItem(CPicture* pPic, BOOL bLoadNow, int nPosition);
  BOOL GiveItemImage(int nItem, CPicture* pPic, int nSize);
  // Drawing icon, can-move mark and key photo mark of an item.
  void SetItemMarks(int nItem, CPicture* pPic);
  CPicture* PictureAt(int nIndex);
  CString FieldOf(CPicture* pPic, const SITEFIELDSINFO& info);
  // Runs the drag of the selected photos; returns the effect it ended with.
  DROPEFFECT BeginPictureDrag();
  // Set when a drag starts; a fill of the grid or of changed photos clears
  // it, so a drag that ended in a move knows whether the view was reloaded.
  BOOL m_bRefresh = FALSE;
  // Box position of each photo shown, for ordering the thumbnails.
  std::map<long, int> m_mapPosition;
  std::vector<int> SelectedItems();  // selected thumbnail items, first to last
  BOOL IsSelectionHeldByOthers();
  std::vector<long> GetWholeRowIds();  // photos of whole grid rows selected
  BOOL RunIfEnabled(UINT nID);

  afx_msg void OnThumbMouseDown(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbMouseUp(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbMouseMove(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbDblClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbTableFill(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbTableStartEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbTableEndEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbDrawingDblClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbAfterSort(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbCompare(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbTopIndexChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTitleEdit();
  afx_msg void OnUpdateTitleEdit(CCmdUI* pCmdUI);
  // Shows the photo class menu at the cursor.
  void ShowClassMenu();
  // Takes the photo's edit lock for an edit on a thumbnail; FALSE (after
  // telling who holds it) when another user edits it.
  BOOL HoldForEdit(CPicture* pPic);
  // Whether a field may be edited on the thumbnails (FALSE: beep).
  BOOL IsThumbFieldEditable(const SITEFIELDSINFO& f);
  // The colour of a value in an item's field grid.
  static COLORREF ItemValueColor(const SITEFIELDSINFO& f, const CString& value, const CString& major,
                                 const CString& cls);
  afx_msg void OnUpdateFlagCommand(CCmdUI* pCmdUI);
  afx_msg void OnSubmit();
  afx_msg void OnUnsubmit();
  afx_msg void OnKeyPhotoOn();
  afx_msg void OnKeyPhotoOff();
  afx_msg void OnPhotoClass(UINT nID);
  afx_msg void OnUpdatePhotoClass(CCmdUI* pCmdUI);
  afx_msg void OnSortIntoBoxes();
  afx_msg void OnUpdateSortIntoBoxes(CCmdUI* pCmdUI);
  afx_msg void OnJumpToOwnBox();
  afx_msg void OnUpdateJumpToOwnBox(CCmdUI* pCmdUI);
  afx_msg void OnMail();
  afx_msg void OnGridClickCell(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnGridDblClickCell(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnGridChangeRow(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnGridKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnGridMouseDown(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnGridMouseMove(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnClearCells();
  afx_msg void OnUpdateClearCells(CCmdUI* pCmdUI);
  afx_msg void OnUpdateMail(CCmdUI* pCmdUI);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  // The controls cover the whole view: its background is never erased.
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTabChanging(NMHDR* pNMHDR, LRESULT* pResult);
  // The list's header row and column widths for the photo fields; widths
  // above 20000 twips are reset only when bCapWidth.
  void SetupGridColumns(BOOL bCapWidth);
  afx_msg void OnFilesNotify(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnFilesGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnFilesDblClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnFilesKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
 public:
  // The photo information sheet open over the main window; null when none.
  static CWnd* OpenPicPropSheet();
 protected:
  // Reads the photo's file path and information unless they are the ones
  // read last.
  void ReadFileInfo(int nRow);
  afx_msg void OnGridEndEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnGridRequestValue(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnGridKeyPress(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnThumbRequestImage(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnGridChangeCell(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnModeLarge();
  afx_msg void OnModeMedium();
  afx_msg void OnModeSmall();
  afx_msg void OnModeList();
  afx_msg void OnModeCard();
  afx_msg void OnModeFiles();
  afx_msg void OnSelectAll();
  afx_msg void OnCopy();
  afx_msg void OnCut();
  afx_msg void OnPaste();
  afx_msg void OnDelete();
  afx_msg void OnUpdateEdit(CCmdUI* pCmdUI);
  afx_msg void OnPicInfo();
  // The list grid's cells through the cell clipboard.
  void CopyCells();
  void PasteCells();
  // ---- printing (ViewPrint.cpp) -----------------------------------------------------------
 public:
  // 1 while the print command runs, 0 for the preview: what the printing's
  // preparation does.
  int m_bPrintRequest = 0;
  // Starts the printing (print 1) or the preview (0) of the photos, under
  // the construction's print mark.
  void StartPrint(int print);
  // The preview's set-up: the print dialog on a saved print information;
  // FALSE (nothing kept, no mark held) when it was cancelled or refused.
  BOOL PrintPreview();
  // Ends an open preview (and with it the print mark it holds).
  void EndPrintPreview();
  // Whether the construction is marked as being printed by this view.
  BOOL HoldsPrintMark() const { return m_nPrintMarkCon != 0; }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CView* pView) override;
  BOOL MarkPrinting();
  void ReleasePrintMark();
  std::unique_ptr<CPrintInfo> m_pSavedPrintInfo;  // the preview's, from its set-up
  CBPrintData* m_pPrintData = nullptr;
  int m_nPrintMarkCon = 0;  // construction marked as being printed, 0 when none
  DECLARE_MESSAGE_MAP()
};
