// The album view: one page of the album at a time, the paper centred on a
// patterned background and every card of the page a child window over its
// cell. The view owns the card windows, the current page and card, the
// display scale and scrolling, the page and card commands, printing and
// page images, and the drop of photos from the photo management program.
#pragma once
#include <afxwin.h>
#include <afxdocview_.h>
#include <afxole.h>

#include <functional>
#include <string>
#include <vector>

#include "AlbumDoc.h"
#include "DropData.h"

class CCardWnd;
class CPictureObject;
class CMainStatusBar;
class CViewDropTarget;

// Command ids of the view.
enum : UINT {
  IDV_CARD_CUT = 5007,
  IDV_DISP_ACTUAL = 5003,
  IDV_DISP_WHOLE = 5004,
  IDV_DISP_WIDTH = 5005,
  IDV_DISP_PERCENT = 5006,
  IDV_START_UP = 32769,
  IDV_CARD_COLOR = 32778,
  IDV_CARD_INSERT = 32781,
  IDV_CARD_DELETE = 32782,
  IDV_EDIT_LOCK = 32804,
  IDV_PAGE_INSERT = 32805,
  IDV_PAGE_COPY = 32807,
  IDV_PAGE_PASTE = 32808,
  IDV_PAGE_NEW = 32815,
  IDV_CARD_COPY = 32816,
  IDV_CARD_PASTE = 32817,
  IDV_CARD_CLEAR = 32826,
  IDV_SCROLL_UP = 32852,
  IDV_SCROLL_DOWN = 32853,
  IDV_SCROLL_LEFT = 32854,
  IDV_SCROLL_RIGHT = 32855,
  IDV_PAGE_CUT = 32856,
  IDV_PAGE_PREV = 32857,
  IDV_PAGE_NEXT = 32858,
  IDV_PAGE_FIRST = 32859,
  IDV_PAGE_LAST = 32860,
  IDV_PAGE_CLEAR = 32878,
  IDV_GRID_SETTINGS = 32903,
  IDV_GRID = 32904,
  IDV_NEXT_CARD = 32928,
  IDV_LEAVE_CARD = 32930,
  IDV_PAPER_LANDSCAPE = 32941,
  IDV_PAPER_PORTRAIT = 32942,
  IDV_THUMB_MODE = 32958,
  IDV_PAGE_DELETE = 32960,
  IDV_CARD_FORWARD = 32979,
  IDV_CARD_BACK = 32980,
  IDV_PAGE_JUMP = 32981,
  IDV_FILE_NEW = 57600,
  IDV_FILE_SAVE = 57603,
  IDV_FILE_PRINT = 57607,
  IDV_FILE_PRINT_PREVIEW = 57609,
  IDV_EDIT_UNDO = 57643,
  IDV_FULL_SCREEN = 33000,
  IDV_FREE_LAYOUT = 33018,
  IDV_ZOOM_IN = 33024,
  IDV_ZOOM_OUT = 33025,
  IDV_LAYOUT_1x1 = 33026,
  IDV_LAYOUT_1x2 = 33027,
  IDV_LAYOUT_1x3 = 33028,
  IDV_LAYOUT_2x3 = 33029,
  IDV_LAYOUT_1x4 = 33032,
  IDV_LAYOUT_4x5 = 33033,
  IDV_LAYOUT_3x4 = 33034,
  // Object commands of the current card.
  IDV_OBJ_CUT = 57635,
  IDV_OBJ_COPY = 57634,
  IDV_OBJ_PASTE = 57637,
  IDV_OBJ_SELECT_ALL = 32874,
  IDV_OBJ_INVERT = 32990,
  IDV_OBJ_FRONT = 32776,
  IDV_OBJ_BACK = 32777,
  IDV_OBJ_RELATED = 32889,
  IDV_OBJ_FRAME = 32773,
  IDV_OBJ_DELETE = 32982,
  IDV_OBJ_CLEAR_PHOTOS = 32968,
  IDV_OBJ_GROUP = 32951,
  IDV_OBJ_UNGROUP = 32952,
  IDV_OBJ_NEXT = 32929,
  IDV_OBJ_SELECT_ACTIVE = 32876,
  IDV_OBJ_DESELECT_ACTIVE = 32877,
  IDV_ALIGN_LEFT = 32827,
  IDV_ALIGN_RIGHT = 32828,
  IDV_ALIGN_TOP = 32829,
  IDV_ALIGN_BOTTOM = 32830,
  IDV_SAME_WIDTH = 32794,
  IDV_SAME_HEIGHT = 32795,
  IDV_SAME_SIZE = 32797,
  IDV_SAME_FONT = 32798,
  IDV_SPACE_H = 32791,
  IDV_SPACE_V = 32792,
  IDV_CENTRE_H = 32789,
  IDV_CENTRE_V = 32790,
  IDV_CENTRE = 32814,
  IDV_FIT_WIDTH = 32923,
  IDV_FIT_HEIGHT = 32925,
  IDV_FIT_BOTH = 32864,
  IDV_FIT_FONT = 33004,
  IDV_OBJ_PATTERN = 32812,
  IDV_ROTATE_RIGHT = 32926,
  IDV_ROTATE_LEFT = 32927,
  IDV_SERVICE_SIZE = 32865,
  IDV_OBJ_NEW_TEXT = 32772,
  IDV_OBJ_EDIT_TEXT = 32989,
  IDV_FIND = 32883,
  IDV_PASTE_CON_INFO = 32862,
  IDV_PASTE_PIC_INFO = 32811,
  IDV_IMAGE_INFO = 32851,
  IDV_PHOTO_FLAGS = 32879,
  IDV_COVER_PAGE = 32984,
  IDV_PHOTO_PROPERTY = 32956,
  IDV_REFERENCE_DRAWINGS = 32937,
  // Keys: small turns of the selected photos and nudges of the selection.
  IDV_ROTATE_MINUS1 = 32882,
  IDV_ROTATE_MINUS10 = 32884,
  IDV_ROTATE_MINUS900 = 32885,
  IDV_ROTATE_PLUS1 = 32886,
  IDV_ROTATE_PLUS10 = 32887,
  IDV_ROTATE_PLUS900 = 32888,
  IDV_NUDGE_UP = 32866,
  IDV_NUDGE_DOWN = 32867,
  IDV_NUDGE_LEFT = 32868,
  IDV_NUDGE_RIGHT = 32869,
  // Templates, layouts, the database and the album files.
  IDV_AUTO_LAYOUT = 33036,
  IDV_TEMPLATE_LAYOUT = 33037,
  IDV_SAVE_TEMPLATE = 33039,
  IDV_RELEASE_LAYOUT = 33017,
  IDV_REFRESH_DB = 32861,
  IDV_CLEAN_UP = 33045,
  IDV_FILE_PARTIAL = 32799,
  IDV_FILE_OLD_ALBUM = 32880,
  IDV_FILE_PROPERTY = 32944,
  IDV_SLIDE_SHOW = 32988,
  IDV_PHOTO_SLIDE = 32991,
  IDV_TEMPLATE_EXPORT = 32953,
  IDV_CROP = 32824,
  IDV_FILE_APPEND = 32784,
  IDV_FILE_DELETE = 32939,
  IDV_FILE_JPEG = 32787,
  IDV_FILE_WEB = 32786,
  IDV_FILE_MERGE = 33002,
  IDV_TEMPLATE_IMPORT = 32954,
  // The template windows and the template commands.
  IDV_TEMPLATE_WINDOW = 32825,
  IDV_TEMPLATE_MANAGER = 32966,
  IDV_TEMPLATE_SAVE_AS = 32943,
  IDV_TEMPLATE_POSITION = 32947,
  IDV_AUTO_TEMPLATE = 32983,
};

// The message the drop posts to the view: the photos are pasted after the
// drag has returned.
const UINT WM_PHOTO_DROP = 0x8002;

class CQVView : public CView, public CAlbumViewLink {
  DECLARE_DYNCREATE(CQVView)
 public:
  CQVView();
  ~CQVView() override;
  CQVDoc* GetDocument() const { return (CQVDoc*)m_pDocument; }
  static CQVView* GetView();

  // CAlbumViewLink
  int GetCurrentPage() override { return m_page; }
  void SetCurrentPage(int page) override { m_page = page; }
  void SelectCard(int card) override { m_card = card; }
  void DestroyCardWindows() override { DestroyCardWnds(); }
  void BuildCardWindows() override { CreateCardWnds(); }
  void RelinkCardWindows() override { RebindCardWnds(m_page, 0); }
  void RefreshDBData() override;
  // The database data of every page read again; with bRedraw the card
  // windows are rebuilt, and an undo step is saved unless bNoUndo. Albums
  // of more than one page show the progress meanwhile.
  void RefreshFromDatabase(BOOL bRedraw, BOOL bNoUndo);
  void SetPaperDirection(int direction) override;
  void AfterSave(const char* path) override;
  // Marks the photos the album uses in the photo database, when the
  // database's option asks for it.
  void UpdateAlbumFlags();

  CPageListObject& GetPageList() { return GetDocument()->Pages(); }
  int GetPageCount() { return GetPageList().GetCount(); }
  CCardWnd* GetCardWnd(int index) const;
  int GetCardWndCount() const { return (int)m_cards.size(); }
  int IndexOfCardWnd(const CCardWnd* p) const;
  CCardWnd* CardWndFromScreenPoint(CPoint screen) const;
  // TRUE when the page is larger than the window in either direction.
  BOOL CanScroll() const;
  // The view's settings of the "Env" section: read at creation (TRUE),
  // written at destruction (FALSE).
  void ExchangeSettings(BOOL bLoad);
  // A 4-byte value under HKEY_CURRENT_USER; the registry's error code.
  static LONG ReadRegValue(const char* subKey, const char* valueName, void* buffer);
  // The background brush from the photo management program's options
  // (made on first use; again after a change of them).
  void CreateBackgroundBrush();
  CBrush m_backBrush;
  int m_backMode = 5;
  COLORREF m_backColor = 0xFFFFFF;
  BOOL m_backBrushMade = FALSE;
  void CreateCardWnds();
  void DestroyCardWnds();
  void CreateCardWnd(CCardObject* pCard, int column, int row, BOOL bCurrent);
  BOOL EndCardEdits(BOOL bResetToFirst);
  int SetCurrentCard(CCardWnd* pWnd, BOOL bRedrawWhole);
  void LayoutPage(int cx, int cy);
  void UpdateScrollBars();
  void MoveCardWnds();
  void ScrollBy(int dx, int dy);
  void RefreshCardWnds();
  void RebindCardWnds(int page, int first);
  void AfterCardEdit(int pageBefore);
  CRect GetCardRect(const CCardWnd* pWnd) const;
  CRect GetPageRect() const;
  int GetZoomPercent(int mode);
  void NewAlbum(int columns, int rows);
  void ResetAlbum(int columns, int rows);
  int NewAlbumWithLayout();
  // Opens the album of the construction whose row has the name, category
  // and user the command line gave; TRUE when one was opened.
  BOOL OpenAlbumFromSwitches();
  void UpdateStatusTexts();
  void UpdatePageManager(BOOL bInvalidate = FALSE);
  void GetDefaultLayout(int* pColumns, int* pRows) const;

  // Page and card operations of the commands.
  BOOL AppendNewPage();
  BOOL InsertNewPage();
  void CutPage();
  void CopyPage();
  void PastePage();
  void ClearPage();
  void DeleteCurrentPage();
  BOOL ChangePageLayout();
  BOOL CanChangePaperDirection();
  void GoToPage(int page);

  // Display and the scale of the page.
  void SetDisplayMode(int mode, int percent = 0);
  // Sets the display mode and lays the page out; the scroll rule: 0 keep
  // the relative position (0 without range), 1 the same (middle without
  // range), 2 top left, 3 keep the absolute positions.
  void SetZoom(int mode, int percent, int rule);
  // (percent, mode) pairs from the largest: the fixed steps with the
  // fit-width and whole-page percentages at their places.
  std::vector<std::pair<int, int>> BuildZoomSteps();
  static std::vector<std::pair<int, int>> MergeZoomSteps(int fitWidth, int wholePage);
  void EnterFullScreen();
  void LeaveFullScreen();
  BOOL SetPresetLayout(int columns, int rows);
  BOOL IsCurrentLayout(int columns, int rows) const;
  BOOL m_fullScreen = FALSE;
  int m_savedMode = 0, m_savedPercent = 100, m_savedScrollX = 0, m_savedScrollY = 0;
  double GetScale() const;

  // Print settings the page drawing reads (the print settings block).
  struct PrintSettings {
    double offsetXmm = 0, offsetYmm = 0, bindingMm = 0;
    int headerSize = 10;
    DWORD flags = 0;
    int firstPageNumber = 1;
  };
  PrintSettings m_printSettings;
  enum {
    PF_PAGE_NUMBER = 0x01, PF_DATE = 0x02, PF_TIME = 0x04, PF_BIND_RIGHT = 0x20, PF_CONSTRUCTION = 0x40,
    PF_ALBUM_NAME = 0x80, PF_CARD_FRAME = 0x100, PF_COVER = 0x200, PF_ALTERNATE = 0x400
  };
  void PrintHeaderFooter(CDC* pDC, const CRect& rc, int number, double scale);
  // Whether a page index is bound at the left.
  BOOL IsBoundLeft(int page) const;

  // Printing and page images.
  void PrintPage(CDC* pDC, int page, const CRect& rc, BOOL bHeader, BOOL bThumbnail, BOOL bOffsets);
  void PrintPageInRect(CDC* pDC, int page, const CRect& rc);
  // The part of the printable area that keeps the unprintable margin.
  static CRect PrintableRect(CDC* pDC, const CRect& rectDraw);
  void DrawCard(CDC* pDC, CCardObject* pCard, const CRect& rc, double scale, BOOL bAll);
  int SavePageImage(const char* path, int page, int qualityIndex, BOOL bFlashPix, double dpi);
  int SavePageImages(const char* prefix, int first, int last, int qualityIndex, BOOL bFlashPix, double dpi);
  // Whether a 1-based page number prints under the page parity.
  BOOL PrintsPageNumber(int number) const;

  // Object commands on the current card window.
  static BOOL IsObjectCommand(UINT id);
  BOOL IsObjectCommandEnabled(UINT id);
  BOOL RunObjectCommand(UINT id);
  // A click on the reference object of a pending arrangement command.
  BOOL RunReferenceClick(CCardWnd* w, CComDataObject* pRef);
  CObjectList m_objectClip;
  // The pattern choice remembered for the program's run.
  int m_patternKind = 0, m_patternVariant = 0;
  COLORREF m_patternColor = 0;
  void PatternCommand(CCardWnd* w, BOOL bEdit);
  // Texts: a new one at a point of the card, or the edit of one; both run
  // the text property sheet.
  void NewTextCommand(CCardWnd* w, CInchPoint pt);
  void EditTextCommand(CCardWnd* w, CCaptionObject* pText);
  BOOL RunTextSheet(CCardWnd* w, CCaptionObject* pText, BOOL bTakeCurrent);
  // The text selected last (highest object number), or null.
  static CCaptionObject* ActiveText(CCardObject* pCard);
  // Find, image information, photo flags and the cover page.
  static BOOL IsDialogCommand(UINT id);
  BOOL IsDialogCommandEnabled(UINT id);
  BOOL RunDialogCommand(UINT id);
  void FindCommand();
  // The image information of a photo: the one selected photo with a file
  // when none is given.
  void ImageInfoCommand(CPictureObject* pPhoto = nullptr);
  void PhotoFlagsCommand();
  void CoverPageCommand();
  // The photo's database information, edited in the photo management
  // window; the album's data is refreshed when it was changed.
  void PhotoPropertyCommand();
  // The reference drawings of the selected photo, chosen in the photo
  // database's drawing selection, become pictures of the current card.
  void ReferenceDrawingsCommand();
  void AddReferenceDrawings(CCardWnd* w, CPictureObject* pPhoto);
  // The selected photos of the current card with a file (bKey FALSE) or
  // with a photo key (bKey TRUE); the first of them in pFirst.
  int CountSelectedPhotos(BOOL bKey, CPictureObject** pFirst = nullptr) const;
  // The selected objects of the current card of a type: all of them with
  // bAll, else only photos (no patterns, no other type).
  int CountSelectedObjectsOfType(int type, BOOL bAll) const;
  // Adds the object's key once: a photo's photo key (its drawing key when
  // it has none), a text's photo key; nothing for an empty key.
  static void AddObjectKey(CStringArray& list, const CComDataObject* pObject);
  // Colour of the selected objects, of the current card, or of every card
  // of the page when no card is current.
  void ColorCommand();
  // Construction or photo information pasted on the current card as a
  // table of texts, through dialog 1563 or 1564.
  void InfoPasteCommand(BOOL bConstruction);
  // The photo a photo information paste is for: the first selected photo
  // with a file and without a drawing key, when it is the only one.
  CPictureObject* InfoPastePhoto() const;
  // Puts a new cover in front (replacing the cover made before) and shows it.
  BOOL InsertCoverPage(const struct CoverSettings& s);
  // The one selected photo with a file (and no drawing, when asked), or none.
  class CPictureObject* SelectedPhotoWithPath(BOOL bNoDrawings = FALSE) const;
  // The find results window, created hidden with the view.
  class CFindResultDlg* m_pFindResults = nullptr;
  BOOL m_findExact = FALSE;
  void CreateFindResults();
  void DestroyFindResults();
  // The format new texts start from, once the first new text was made.
  CAPTIONFORMAT m_textFormat{};
  BOOL m_firstNewText = TRUE;

  // The drop of photos.
  int GetDropMode(DWORD keyState) const;
  DROPEFFECT CheckDragData(HGLOBAL hData, DWORD keyState, CPoint point);
  void ShowDropFeedback(CPoint point);
  void ClearDropFeedback();
  int GetPerCardDropIcon(int* pIcon);
  // Where the drop feedback's icon goes (its top left in client pixels)
  // for the drop card, by the drop mode and, one per card, by the result of
  // GetPerCardDropIcon: centred on the card, or at the edge towards the
  // card that receives the photo.
  CPoint GetDropIconPoint(int mode, int result);
  BOOL PrepareDropCard(int startPage, int columns, int rows);
  // TRUE when the photo was placed in a card.
  BOOL DropOnePhoto(long record, CPoint point, int index, BOOL bOnePerCard, int startPage, COLORREF* pColor);
  CComDataObject* PhotoObjectAtPoint(CCardObject* pCard, CPoint point) const;
  // Runs the paste of dropped photos (the posted message's work).
  void PastePhotos(CPoint point, int dropCard);
  // Whether photos of this origin may come into the album: not while the
  // edit lock is on; of the album's construction, of the unsorted box (to
  // be refused with its message), or of any construction while the album
  // has none (it takes the photos' construction).
  BOOL AcceptsPhotosOf(const DROPPHOTOS& drop) const;
  // The photo block the clipboard holds now (a copy of its bytes), empty
  // when it holds none.
  std::string ClipboardPhotoBlock() const;
  // Photos copied in the photo management program, pasted into the current
  // card as a drop there without keys would place them. The object
  // clipboard wins when objects were copied after the photos.
  BOOL CanPasteClipboardPhotos() const;
  BOOL PasteClipboardPhotos();
  // The photo block on the clipboard when objects were last cut or copied.
  std::string m_photoBlockAtObjectCopy;

  std::vector<CCardWnd*> m_cards;
  int m_scrollX = 0, m_scrollY = 0;
  int m_originX = 8, m_originY = 8;
  int m_pageWidth = 0, m_pageHeight = 0;
  int m_dispMode = 0;
  int m_zoomPercent = 100;
  int m_page = 0;
  int m_card = -1;
  CPageObject* m_pPageClip = nullptr;
  CCardObject* m_pCardClip = nullptr;
  int m_defColumns = 1, m_defRows = 1;
  int m_thumbMode = 0;
  int m_printParity = 2;
  int m_printingPage = 0;
  // The print preview's page picture: the paper at 150 pixels an inch, kept
  // while the same page is shown.
  class CDibSection* m_pPreviewBitmap = nullptr;
  int m_previewPage = -1;
  void FreePreviewBitmap();
  // The ruled-line tool: style (0 selection) and fill.
  int m_drawStyle = 0;
  BOOL m_drawFill = FALSE;
  double m_drawLineWidth = 0.01;
  COLORREF m_drawColor = 0;
  BOOL m_drawBarShown = FALSE;
  int m_drawRows = 1, m_drawColumns = 1;
  // The main frame's ruled-line tool bar, when it has one: its settings are
  // taken before a drag draws.
  class CDrawBar* m_pDrawBar = nullptr;
  void SyncDrawBar();
  // The screen point of the last context menu of a card.
  CPoint m_menuPoint;
  // The drop.
  DROPEFFECT m_lastDragResult = 0;
  DWORD m_dragKeyState = 0;
  HGLOBAL m_hDropData = nullptr;
  CPoint m_dropPoint;
  int m_dropCard = -1;
  CObjectList m_dropObjects;
  // Whether the paste of dropped photos asks first; the application's
  // option when it gives one.
  static int* s_pDropCheckMsg;
  // The photo information items of the album's photo table, when the
  // application has read them.
  static const CStringArray* s_pPhotoItemNames;
  // Whether a new album starts with the choice of its layout; the
  // application's option when it gives one (none: never).
  static int* s_pShowSelectLayout;
  // The application's always-on-top option and the frame's placing in the
  // z-order after it changed (keep: leave a window that is not on top as it
  // is), when the program gives them.
  static int* s_pAlwaysOnTop;
  static std::function<void(BOOL keep)> s_updateZOrder;
  // Switches the painting of the page manager off and on around work that
  // changes many pages, when the program has one.
  static std::function<void(BOOL redraw)> s_setPageManagerRedraw;
  // The program's lists of the photo table's and the construction's field
  // names: read when the view is created (the photo database is open by
  // then) and freed when it is destroyed.
  // (Held in a function so that the application object may set it while
  // the program's statics are being made.)
  static std::function<void(BOOL load)>& FieldNamesHook();

  // Commands that open the template, layout, output and album dialogs.
  static BOOL IsToolCommand(UINT id);
  BOOL IsToolCommandEnabled(UINT id);
  BOOL RunToolCommand(UINT id);
  void AutoLayoutCommand();
  void TemplateLayoutCommand();
  void FreeLayoutCommand();
  void PartialOutputCommand();
  void OldAlbumCommand();
  void SlideShowCommand(BOOL bFromSelection);
  void TemplateTransferCommand(BOOL bExport);
  // The folder the templates were last exported to.
  CString m_templateExportFolder;
  void AfterLayoutChange();
  // The template window and the template manager (at most one each), and
  // the commands of templates.
  static BOOL IsTemplateCommand(UINT id);
  BOOL IsTemplateCommandEnabled(UINT id, int* pCheck);
  BOOL RunTemplateCommand(UINT id);
  // The chosen template of the window onto the current card; 1 pasted.
  int PasteTemplateToCard(class CTemplateChooser* pFrom);
  // The manager's chosen template onto the current card, or as the default
  // templates onto every card of its layout; 1 done.
  int ApplyTemplateToCards(BOOL bDefault);
  void SaveCardAsTemplateCommand();
  void AutoTemplateCommand();
  void CloseTemplateWindows();
  // Tells the template windows that the card windows were built again.
  void NotifyTemplateWindows();
  void ReapTemplateWindows();
  class CTemplateWnd* m_pTemplateWnd = nullptr;
  class CTemplateManageDlg* m_pTemplateManager = nullptr;
  // Objects carried from one card by a drag: the card window hands them
  // over when the mouse leaves it for anything but another card; the view
  // drops them into the card the button comes up over, or puts them back.
  BOOL m_objectDrag = FALSE;
  CObjectList m_dragObjects;
  // Photos a card forgot because the database no longer has them; an undo
  // that brings one back is left alone.
  std::vector<CString> m_forgottenPhotos;
  void BeginObjectDrag();
  void EndObjectDrag();
  // While objects are carried: a pause over the page outside the cards
  // turns to the previous page (left half) or the next one, at most one
  // page a second. TRUE when the page was turned.
  BOOL FlipPageWhileDragging(CPoint client, DWORD tick);
  enum { IDC_OBJECT_OVER_CARD = 222 };

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC* pDC) override {}
  void OnInitialUpdate() override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg LRESULT OnPhotoDropMessage(WPARAM, LPARAM);
  afx_msg void OnStartUp();
  afx_msg void OnCommandRange(UINT id);
  afx_msg void OnUpdateCommandRange(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 public:
  // Runs one of the view's commands; FALSE for an id it does not know.
  BOOL RunCommand(UINT id);
  // Whether a command is enabled now, and its check mark (-1 none).
  BOOL IsCommandEnabled(UINT id, int* pCheck = nullptr);

 private:
  void Scroll(int bar, UINT code, int pos);
  void FitWholePage(int cx, int cy, double* pScale);
  void DrawBackground(CDC* pDC, const CRect& client);
  void DrawPageFrame(CDC* pDC);
  void MoveCard(BOOL bForward);
  void EditLock();
  void UndoCommand();
  void NewAlbumCommand();
  void CardCommand(UINT id);
  CViewDropTarget* m_pDropTarget = nullptr;
  DWORD m_lastFlip = 0;
  BOOL m_flipped = FALSE;
  BOOL m_initialUpdateDone = FALSE;
  // The photo database was opened by this view (closed with it).
  BOOL m_databaseOpen = FALSE;
  // LayoutPage is running (it hides and shows the view once).
  BOOL m_layingOut = FALSE;
  double m_scale = 96;
};
