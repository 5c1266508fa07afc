/*
 * Runs the main window of an album: it keeps the current page and card, shows one child window for
 * each card of that page, and turns menu commands into edits of the document's page list. A
 * command passes from OnCommandRange through IsCommandEnabled to RunCommand. Edits that change
 * pages follow a fixed order: end the card edits, save an undo step, change the page list, then
 * destroy and create or rebind the card windows, since these hold plain pointers to the card
 * objects. LayoutPage sets the pixels-per-inch scale that card rectangles, scrolling and photo
 * loading share.
 */
#include "AlbumView.h"

#include <shlobj.h>

#include "AlbumHelpers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "AlbumObjects.h"
#include "AlbumOps.h"
#include "AlbumState.h"
#include "CardWnd.h"
#include "DrawBar.h"
#include "DrawPrimitives.h"
#include "DropData.h"
#include "KeyPath.h"
#include "LayoutDialogs.h"
#include "MainStatusBar.h"
#include "PageList.h"
#include "ProgressDlg.h"
#include "RotatedPicture.h"
#include "ViewDialogs.h"
#include "TemplateFile.h"
#include "ViewDropTarget.h"
#include "ApiConnect.h"
#include "ApiCursors.h"
#include "ApiKijyun.h"
#include "FlashPix.h"

namespace {
// The view constructed last. Its destructor resets the pointer only while it still names that
// view, so a newer view is not lost when an older one goes.
CQVView* g_pView = nullptr;

const char* const kEnv = "Env";
const char* const kMsgAddPageFailed = "ページの追加に失敗しました。";
const char* const kMsgInsertPageFailed = "ページの挿入に失敗しました。";
const char* const kMsgLayoutClears = "分割数を変更すると現在のページがクリアされます。\nよろしいですか？";
const char* const kMsgLayoutFailed = "ページ分割数を変更できませんでした。";
const char* const kMsgCardSize = "カードサイズが違うため貼り付ける事が出来ません。";
const char* const kMsgDropTarget = "ドロップターゲット登録に失敗しました。";

// The second button, No, is the default, so pressing Enter without reading the question declines
// the action.
BOOL Ask(const char* text) {
  return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// A null card counts as empty, so callers can pass the result of a lookup directly.
BOOL HasObjects(CCardObject* card) { return card && card->GetCount() > 0; }

// The drawing of turned photos is the application's rotation code.
struct RotationInstaller {
  // Runs while the module's globals are initialised, before any view is created. The order against
  // globals of other source files is not fixed, so their constructors must not rely on these
  // hooks.
  RotationInstaller() {
    RotationServices& rs = GetRotationServices();
    rs.fitSize = [](int cx, int cy, int angle, int w, int h) { return FitRotatedSize(cx, cy, angle, w, h); };
    rs.draw = [](CDC* pDC, int x, int y, const BITMAPINFOHEADER* h, const BYTE* bits, int angle) {
      DrawRotatedDib(pDC, x, y, h, bits, angle);
    };
  }
} g_rotationInstaller;
}  // namespace

namespace {
const UINT_PTR kFlipTimer = 1;
}  // namespace

int* CQVView::s_pDropCheckMsg = nullptr;
// May stay null: the new-album dialog then gets an empty list of names.
const CStringArray* CQVView::s_pPhotoItemNames = nullptr;
// Points at an option owned elsewhere. Null or a zero value skips the layout dialog for a new
// album, and the dialog's callback writes 1 or 0 back through it.
int* CQVView::s_pShowSelectLayout = nullptr;
int* CQVView::s_pAlwaysOnTop = nullptr;
std::function<void(BOOL)> CQVView::s_updateZOrder;
std::function<void(BOOL)> CQVView::s_setPageManagerRedraw;
// The function object is a local static, made at the first call, so other globals may set the hook
// during their own initialisation. It is called with TRUE when the view is created and FALSE when
// it is destroyed; an empty hook is skipped.
std::function<void(BOOL)>& CQVView::FieldNamesHook() {
  static std::function<void(BOOL)> hook;
  return hook;
}

namespace {
struct Preset {
  UINT id;
  int columns, rows;
};
// RunCommand and IsCommandEnabled both look up this table, so a new division needs an entry here
// and one in the message map. Columns come first: IDV_LAYOUT_2x3 is two columns by three rows.
const Preset kPresets[] = {{IDV_LAYOUT_1x1, 1, 1}, {IDV_LAYOUT_1x2, 1, 2}, {IDV_LAYOUT_1x3, 1, 3},
                           {IDV_LAYOUT_1x4, 1, 4}, {IDV_LAYOUT_2x3, 2, 3}, {IDV_LAYOUT_3x4, 3, 4},
                           {IDV_LAYOUT_4x5, 4, 5}};
// Must stay in descending order: MergeZoomSteps places the fitted percentages before the first
// step that is not larger, and zooming in walks the merged list from its end.
const int kZoomSteps[] = {200, 150, 125, 100, 75, 66, 50, 33, 25, 13, 8, 6, 1};
}  // namespace

// Commands in the map below are registered as ranges of one id, so that a single pair of handlers
// receives the id and passes it to RunCommand and IsCommandEnabled.
IMPLEMENT_DYNCREATE(CQVView, CView)

#define VIEW_COMMAND(id) ON_COMMAND_RANGE(id, id, OnCommandRange) ON_UPDATE_COMMAND_UI_RANGE(id, id, OnUpdateCommandRange)

BEGIN_MESSAGE_MAP(CQVView, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_TIMER()
  ON_MESSAGE(WM_PHOTO_DROP, OnPhotoDropMessage)
  ON_COMMAND(IDV_START_UP, OnStartUp)
  VIEW_COMMAND(IDV_CARD_CUT)
  VIEW_COMMAND(IDV_DISP_ACTUAL)
  VIEW_COMMAND(IDV_DISP_WHOLE)
  VIEW_COMMAND(IDV_DISP_WIDTH)
  VIEW_COMMAND(IDV_DISP_PERCENT)
  VIEW_COMMAND(IDV_CARD_COLOR)
  VIEW_COMMAND(IDV_CARD_INSERT)
  VIEW_COMMAND(IDV_CARD_DELETE)
  VIEW_COMMAND(IDV_EDIT_LOCK)
  VIEW_COMMAND(IDV_PAGE_INSERT)
  VIEW_COMMAND(IDV_PAGE_COPY)
  VIEW_COMMAND(IDV_PAGE_PASTE)
  VIEW_COMMAND(IDV_PAGE_NEW)
  VIEW_COMMAND(IDV_CARD_COPY)
  VIEW_COMMAND(IDV_CARD_PASTE)
  VIEW_COMMAND(IDV_CARD_CLEAR)
  VIEW_COMMAND(IDV_SCROLL_UP)
  VIEW_COMMAND(IDV_SCROLL_DOWN)
  VIEW_COMMAND(IDV_SCROLL_LEFT)
  VIEW_COMMAND(IDV_SCROLL_RIGHT)
  VIEW_COMMAND(IDV_PAGE_CUT)
  VIEW_COMMAND(IDV_PAGE_PREV)
  VIEW_COMMAND(IDV_PAGE_NEXT)
  VIEW_COMMAND(IDV_PAGE_FIRST)
  VIEW_COMMAND(IDV_PAGE_LAST)
  VIEW_COMMAND(IDV_PAGE_CLEAR)
  VIEW_COMMAND(IDV_GRID_SETTINGS)
  VIEW_COMMAND(IDV_GRID)
  VIEW_COMMAND(IDV_NEXT_CARD)
  VIEW_COMMAND(IDV_LEAVE_CARD)
  VIEW_COMMAND(IDV_PAPER_LANDSCAPE)
  VIEW_COMMAND(IDV_PAPER_PORTRAIT)
  VIEW_COMMAND(IDV_THUMB_MODE)
  VIEW_COMMAND(IDV_PAGE_DELETE)
  VIEW_COMMAND(IDV_CARD_FORWARD)
  VIEW_COMMAND(IDV_CARD_BACK)
  VIEW_COMMAND(IDV_PAGE_JUMP)
  VIEW_COMMAND(IDV_FILE_NEW)
  VIEW_COMMAND(IDV_FILE_PRINT)
  VIEW_COMMAND(IDV_FILE_PRINT_PREVIEW)
  VIEW_COMMAND(IDV_EDIT_UNDO)
  VIEW_COMMAND(IDV_ZOOM_IN)
  VIEW_COMMAND(IDV_ZOOM_OUT)
  VIEW_COMMAND(IDV_FULL_SCREEN)
  VIEW_COMMAND(IDV_FREE_LAYOUT)
  VIEW_COMMAND(IDV_LAYOUT_1x1)
  VIEW_COMMAND(IDV_LAYOUT_1x2)
  VIEW_COMMAND(IDV_LAYOUT_1x3)
  VIEW_COMMAND(IDV_LAYOUT_2x3)
  VIEW_COMMAND(IDV_LAYOUT_1x4)
  VIEW_COMMAND(IDV_LAYOUT_4x5)
  VIEW_COMMAND(IDV_LAYOUT_3x4)
  VIEW_COMMAND(IDV_OBJ_CUT)
  VIEW_COMMAND(IDV_OBJ_NEW_TEXT)
  VIEW_COMMAND(IDV_OBJ_EDIT_TEXT)
  VIEW_COMMAND(IDV_FIND)
  VIEW_COMMAND(IDV_PASTE_CON_INFO)
  VIEW_COMMAND(IDV_PASTE_PIC_INFO)
  VIEW_COMMAND(IDV_IMAGE_INFO)
  VIEW_COMMAND(IDV_PHOTO_FLAGS)
  VIEW_COMMAND(IDV_PHOTO_PROPERTY)
  VIEW_COMMAND(IDV_REFERENCE_DRAWINGS)
  VIEW_COMMAND(IDV_COVER_PAGE)
  VIEW_COMMAND(IDV_TEMPLATE_WINDOW)
  VIEW_COMMAND(IDV_TEMPLATE_MANAGER)
  VIEW_COMMAND(IDV_TEMPLATE_SAVE_AS)
  VIEW_COMMAND(IDV_TEMPLATE_POSITION)
  VIEW_COMMAND(IDV_AUTO_TEMPLATE)
  VIEW_COMMAND(IDV_OBJ_COPY)
  VIEW_COMMAND(IDV_OBJ_PASTE)
  VIEW_COMMAND(IDV_OBJ_SELECT_ALL)
  VIEW_COMMAND(IDV_OBJ_INVERT)
  VIEW_COMMAND(IDV_OBJ_FRONT)
  VIEW_COMMAND(IDV_OBJ_BACK)
  VIEW_COMMAND(IDV_OBJ_RELATED)
  VIEW_COMMAND(IDV_OBJ_FRAME)
  VIEW_COMMAND(IDV_OBJ_DELETE)
  VIEW_COMMAND(IDV_OBJ_CLEAR_PHOTOS)
  VIEW_COMMAND(IDV_OBJ_GROUP)
  VIEW_COMMAND(IDV_OBJ_UNGROUP)
  VIEW_COMMAND(IDV_OBJ_NEXT)
  VIEW_COMMAND(IDV_OBJ_SELECT_ACTIVE)
  VIEW_COMMAND(IDV_OBJ_DESELECT_ACTIVE)
  VIEW_COMMAND(IDV_ALIGN_LEFT)
  VIEW_COMMAND(IDV_ALIGN_RIGHT)
  VIEW_COMMAND(IDV_ALIGN_TOP)
  VIEW_COMMAND(IDV_ALIGN_BOTTOM)
  VIEW_COMMAND(IDV_SAME_WIDTH)
  VIEW_COMMAND(IDV_SAME_HEIGHT)
  VIEW_COMMAND(IDV_SAME_SIZE)
  VIEW_COMMAND(IDV_SAME_FONT)
  VIEW_COMMAND(IDV_SPACE_H)
  VIEW_COMMAND(IDV_SPACE_V)
  VIEW_COMMAND(IDV_CENTRE_H)
  VIEW_COMMAND(IDV_CENTRE_V)
  VIEW_COMMAND(IDV_CENTRE)
  VIEW_COMMAND(IDV_FIT_WIDTH)
  VIEW_COMMAND(IDV_FIT_HEIGHT)
  VIEW_COMMAND(IDV_FIT_BOTH)
  VIEW_COMMAND(IDV_FIT_FONT)
  VIEW_COMMAND(IDV_OBJ_PATTERN)
  VIEW_COMMAND(IDV_ROTATE_RIGHT)
  VIEW_COMMAND(IDV_ROTATE_LEFT)
  VIEW_COMMAND(IDV_SERVICE_SIZE)
  VIEW_COMMAND(IDV_ROTATE_MINUS1)
  VIEW_COMMAND(IDV_ROTATE_MINUS10)
  VIEW_COMMAND(IDV_ROTATE_MINUS900)
  VIEW_COMMAND(IDV_ROTATE_PLUS1)
  VIEW_COMMAND(IDV_ROTATE_PLUS10)
  VIEW_COMMAND(IDV_ROTATE_PLUS900)
  VIEW_COMMAND(IDV_NUDGE_UP)
  VIEW_COMMAND(IDV_NUDGE_DOWN)
  VIEW_COMMAND(IDV_NUDGE_LEFT)
  VIEW_COMMAND(IDV_NUDGE_RIGHT)
  VIEW_COMMAND(IDV_AUTO_LAYOUT)
  VIEW_COMMAND(IDV_TEMPLATE_LAYOUT)
  VIEW_COMMAND(IDV_SAVE_TEMPLATE)
  VIEW_COMMAND(IDV_RELEASE_LAYOUT)
  VIEW_COMMAND(IDV_REFRESH_DB)
  VIEW_COMMAND(IDV_CLEAN_UP)
  VIEW_COMMAND(IDV_FILE_PARTIAL)
  VIEW_COMMAND(IDV_FILE_OLD_ALBUM)
  VIEW_COMMAND(IDV_FILE_PROPERTY)
  VIEW_COMMAND(IDV_SLIDE_SHOW)
  VIEW_COMMAND(IDV_PHOTO_SLIDE)
  VIEW_COMMAND(IDV_TEMPLATE_EXPORT)
  VIEW_COMMAND(IDV_TEMPLATE_IMPORT)
  VIEW_COMMAND(IDV_CROP)
  VIEW_COMMAND(IDV_FILE_APPEND)
  VIEW_COMMAND(IDV_FILE_DELETE)
  VIEW_COMMAND(IDV_FILE_JPEG)
  VIEW_COMMAND(IDV_FILE_WEB)
  VIEW_COMMAND(IDV_FILE_MERGE)
END_MESSAGE_MAP()

CQVView::CQVView() { g_pView = this; }

// The view owns the copied page and card and the drop target, which OnDestroy has already revoked
// while the window still existed.
CQVView::~CQVView() {
  if (g_pView == this) g_pView = nullptr;
  delete m_pPageClip;
  delete m_pCardClip;
  m_dropObjects.RemoveAll(TRUE);
  m_dragObjects.RemoveAll(TRUE);
  m_objectClip.RemoveAll(TRUE);
  FreePreviewBitmap();
  delete m_pDropTarget;
}

CQVView* CQVView::GetView() { return g_pView; }

namespace {
// "GridInfo": the card grid's colour, spacings in millimetres and switch.
struct GRIDINFO {
  COLORREF color;
  int x, y;
  int shown;
};
// The structure goes into the profile as raw bytes, so the order and size of its fields are the
// stored format. Changing them makes settings already saved read back wrongly.
static_assert(sizeof(GRIDINFO) == 16, "GridInfo is a 16-byte block");
}  // namespace

// Loads the settings when the view is created and writes them when it is destroyed. Values read
// are checked against their ranges and replaced by defaults, because the profile can hold
// anything. Without an application object nothing is exchanged.
void CQVView::ExchangeSettings(BOOL bLoad) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  AlbumState& st = GetAlbumState();
  // Filled from the current state for both directions: saving writes it out, and loading starts
  // from the values in force before the stored block is read over them.
  GRIDINFO grid = {st.gridColor, (int)st.gridXmm, (int)st.gridYmm, st.gridOn ? 1 : 0};
  if (bLoad) {
    m_dispMode = app->GetProfileInt(kEnv, "DispMode", 0);
    // LayoutPage treats any mode other than 0, 1 and 2 as the percentage mode, so an unknown
    // number falls back to the whole page here.
    if (m_dispMode < 0 || m_dispMode > 3) m_dispMode = 0;
    m_zoomPercent = app->GetProfileInt(kEnv, "DispPercent", 100);
    if (m_zoomPercent <= 0) m_zoomPercent = 100;
    m_defColumns = app->GetProfileInt(kEnv, "HCardCount", 1);
    m_defRows = app->GetProfileInt(kEnv, "VCardCount", 1);
    // Divisions run from 1 to 5 in each direction. A stored 0 would later divide the paper size by
    // zero.
    if (m_defColumns < 1 || m_defColumns > 5) m_defColumns = 1;
    if (m_defRows < 1 || m_defRows > 5) m_defRows = 1;
    m_thumbMode = app->GetProfileInt(kEnv, "ThumbMode", 0) ? 1 : 0;
    st.tempPosMode = app->GetProfileInt(kEnv, "TempPosMode", 1) ? 1 : 0;
    GetProfileHexBlock(kEnv, "GridInfo", &grid, (int)sizeof grid);
    GetProfileHexBlock(kEnv, "CustColor", st.customColors, (int)sizeof st.customColors);
    st.gridColor = grid.color;
    // Spacings outside what the grid dialog offers keep the defaults.
    if (grid.x > 0 && grid.x <= 100) st.gridXmm = grid.x;
    if (grid.y > 0 && grid.y <= 100) st.gridYmm = grid.y;
    st.gridOn = grid.shown != 0;
    const int direction = app->GetProfileInt(kEnv, "PaperDirection", st.paperDirection);
    st.paperDirection = direction == 0 ? 0 : 1;
    // The paper size is derived from the direction, so it has to follow the assignment; LayoutPage
    // reads only the resulting width and height.
    st.UpdatePaperSize();
    m_templateExportFolder = app->GetProfileString(kEnv, "TempExpPath", "");
    if (m_templateExportFolder.IsEmpty()) {
      // The user's documents folder, else the database's folder.
      char docs[MAX_PATH] = {0};
      // The last argument has the folder created when it does not exist yet.
      if (SHGetSpecialFolderPath(nullptr, docs, CSIDL_PERSONAL, TRUE) && docs[0]) {
        m_templateExportFolder = docs;
      } else {
        char db[MAX_PATH] = {0};
        GetDBPath(db, sizeof db);
        m_templateExportFolder = db;
        // Whichever separator comes last ends the folder; ReverseFind gives -1 for one that does
        // not occur. For C:\data\album.db the cut is 7, which leaves C:\data, and the separator is
        // added again below.
        const int cut = std::max(m_templateExportFolder.ReverseFind('\\'), m_templateExportFolder.ReverseFind('/'));
        if (cut >= 0) m_templateExportFolder = m_templateExportFolder.Left(cut);
      }
      if (!m_templateExportFolder.IsEmpty() && m_templateExportFolder.Right(1) != "\\" &&
          m_templateExportFolder.Right(1) != "/")
        m_templateExportFolder += "\\";
    }
  } else {
    app->WriteProfileInt(kEnv, "DispMode", m_dispMode);
    app->WriteProfileInt(kEnv, "DispPercent", m_zoomPercent);
    app->WriteProfileInt(kEnv, "ThumbMode", m_thumbMode);
    app->WriteProfileInt(kEnv, "TempPosMode", st.tempPosMode);
    WriteProfileHexBlock(kEnv, "GridInfo", &grid, (int)sizeof grid);
    WriteProfileHexBlock(kEnv, "CustColor", st.customColors, (int)sizeof st.customColors);
    app->WriteProfileInt(kEnv, "PaperDirection", st.paperDirection == 0 ? 0 : 1);
    app->WriteProfileString(kEnv, "TempExpPath", m_templateExportFolder);
    // The division saved is that of the page on show, not the view's default. If no layout can be
    // read, the values from the last session stay in the profile.
    int columns = 0, rows = 0;
    if (GetDocument() && GetPageList().GetPageLayout(m_page, &columns, &rows) > 0) {
      app->WriteProfileInt(kEnv, "HCardCount", columns);
      app->WriteProfileInt(kEnv, "VCardCount", rows);
    }
  }
}

// UpdateScrollBars drives the window's own scroll bars, so both styles must be there before the
// window is created.
BOOL CQVView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_HSCROLL | WS_VSCROLL;
  return CView::PreCreateWindow(cs);
}

// Brings up the libraries, then the settings, then the drop target and the timer. OnDestroy undoes
// these steps, so anything opened here needs its counterpart there.
int CQVView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  // The image libraries and the photo database stay open while the view
  // lives. A database that cannot be reached leaves the album usable: its
  // photos keep the data they have.
  FpxInit();
  try {
    DB3Init();
    // Set only after DB3Init returned without throwing, so that OnDestroy calls DB3Exit just for a
    // database that was really opened.
    m_databaseOpen = TRUE;
  } catch (CException* e) {
    e->Delete();
  }
  if (FieldNamesHook()) FieldNamesHook()(TRUE);
  CreateFindResults();
  ExchangeSettings(TRUE);
  RegisterDropFormats();
  m_lastDragResult = 0;
  m_pDropTarget = new CViewDropTarget(this);
  if (!m_pDropTarget->Register(this)) AfxMessageBox(kMsgDropTarget, MB_ICONERROR);
  // Turns the pages while objects carried out of a card wait at the page.
  SetTimer(kFlipTimer, 50, nullptr);
  return 0;
}

// The settings are written first because they read the division of the current page. Card windows
// and their images go before the database and the image library are closed, and the drop target is
// revoked while the window handle is still valid.
void CQVView::OnDestroy() {
  CView::OnDestroy();
  KillTimer(kFlipTimer);
  if (m_objectDrag) EndObjectDrag();
  ExchangeSettings(FALSE);
  if (m_pDropTarget) m_pDropTarget->Revoke();
  DestroyCardWnds();
  CloseTemplateWindows();
  DestroyFindResults();
  if (FieldNamesHook()) FieldNamesHook()(FALSE);
  if (m_databaseOpen) DB3Exit();
  m_databaseOpen = FALSE;
  FpxExit();
}

void CQVView::OnInitialUpdate() {
  CQVDoc* doc = GetDocument();
  // Set before the base class sends the first update: CAlbumOps finds the current page through
  // this pointer and takes page 0 without it.
  doc->m_pView = this;
  CView::OnInitialUpdate();
  // The construction's business kind: the layout settings and the
  // information dialogs are kept per kind.
  AlbumState& st = GetAlbumState();
  if (st.constructionNo != -1) {
    const int kbn = GetEnterKbn(st.constructionNo);
    if (kbn >= 0) st.constructionKbn = (DWORD)kbn;
  }
  // The album to start with is chosen once. Later initial updates of the same view refresh only
  // the business kind and the title.
  if (!m_initialUpdateDone) {
    m_initialUpdateDone = TRUE;
    // An empty album is set up first, so the view has a page to show even if no database row
    // matches the names.
    if (st.albumNamed) {
      ResetAlbum(m_defColumns, m_defRows);
      OpenAlbumFromSwitches();
    } else if (doc->Pages().GetCount() == 0) {
      NewAlbumWithLayout();
    }
  }
  doc->UpdateTitle();
}

// Looks for the construction's album row whose file exists and whose name, group and user match
// the names given, then opens that file together with its row. Returns FALSE without a document, a
// construction or a match. The request is cleared at once, so it is tried a single time.
BOOL CQVView::OpenAlbumFromSwitches() {
  AlbumState& st = GetAlbumState();
  st.albumNamed = FALSE;
  CQVDoc* doc = GetDocument();
  if (!doc || st.constructionNo == -1) return FALSE;
  // A column that cannot be read does not rule the row out.
  auto differs = [](const char* column, const CString& wanted) {
    // TRUE only when the column was read and holds another text; an unreadable or empty column
    // therefore counts as a match.
    char buf[1024] = {0};
    return GetValueAlb(column, buf, sizeof buf) > 0 && wanted != buf;
  };
  const long count = CountAlb(st.constructionNo);
  std::vector<long> rows;
  // Converts list positions 0 to count - 1 into record numbers. OpenAlb and CloseAlb below take
  // record numbers, not positions.
  for (long i = 0; i < count; ++i) rows.push_back(RecordNoAlb((int)i));
  CString path;
  long found = -1;
  for (long row : rows) {
    if (OpenAlb(row) == 0) continue;
    char file[MAX_PATH * 2] = {0};
    const BOOL read = GetValueAlb("ALB_FILENAME", file, sizeof file) > 0;
    const BOOL match = read && *file && GetFileAttributes(file) != INVALID_FILE_ATTRIBUTES &&
                       !differs("ALB_NAME", st.namedAlbum) && !differs("ALB_GROUP", st.namedGroup) &&
                       !differs("ALB_USER", st.namedUser);
    // Closed on a match as well, before the search ends, because OpenAlbum is given the row number
    // and takes the row itself.
    CloseAlb(row);
    if (match) {
      path = file;
      found = row;
      break;
    }
  }
  // Opened with its row, as the open dialog does: the document holds the
  // album while it is open and a user holding it already is named.
  return found != -1 && doc->OpenAlbum(path, found);
}

void CQVView::OnStartUp() {
  if (CMainStatusBar* bar = CMainStatusBar::Find()) {
    bar->BeginProgress();
    bar->EndProgress();
  }
}

// ---------------------------------------------------------------- albums

void CQVView::GetDefaultLayout(int* pColumns, int* pRows) const {
  const AlbumState& st = GetAlbumState();
  // While an automatic layout is on, its division wins over the view's own. SetPresetLayout
  // switches the mode off for a moment to get its own numbers through.
  if (st.autoLayout.mode) {
    *pColumns = st.autoLayout.columns;
    *pRows = st.autoLayout.rows;
  } else {
    *pColumns = m_defColumns;
    *pRows = m_defRows;
  }
}

// Appends one page to the document and shows it. Pages already there are not removed, so a caller
// that wants an empty album goes through ResetAlbum. The page manager is told before and after,
// and its thumbnails are rebuilt at the end.
void CQVView::NewAlbum(int columns, int rows) {
  AlbumHooks& hooks = GetAlbumHooks();
  if (hooks.setPageManagerLoading) hooks.setPageManagerLoading(TRUE);
  CQVDoc* doc = GetDocument();
  doc->SetAlbumName(kNewAlbum);
  // A database opened for reference only leaves the new album to be viewed.
  AlbumState& st = GetAlbumState();
  // Both the lock and the document's reference mode are set: EditLock refuses to unlock while the
  // reference mode is on, so the user cannot switch editing back on.
  if (st.referenceStart) {
    st.editLocked = TRUE;
    doc->m_referenceMode = 1;
    AfxMessageBox("データベースが参照モードのため、アルバムは参照のみの操作が可能です。", MB_OK);
  } else {
    doc->m_referenceMode = 0;
    st.editLocked = FALSE;
  }
  doc->UpdateTitle();
  m_page = 0;
  m_card = 0;
  DestroyCardWnds();
  if (doc->Pages().AppendPage(columns, rows))
    CreateCardWnds();
  else
    AfxMessageBox(kMsgNoMemory, MB_ICONERROR);
  if (hooks.setPageManagerLoading) hooks.setPageManagerLoading(FALSE);
  if (hooks.rebuildThumbnails) hooks.rebuildThumbnails(0);
}

// Drops all pages without asking; NewAlbumCommand asks about unsaved changes beforehand. The card
// windows must go first, because they point at the cards, and because destroying them walks the
// pages to release the images.
void CQVView::ResetAlbum(int columns, int rows) {
  CQVDoc* doc = GetDocument();
  doc->SetModifiedFlag(FALSE);
  DestroyCardWnds();
  doc->Pages().Children().RemoveAll(TRUE);
  NewAlbum(columns, rows);
}

// Starts a new album with the automatic layout's division, or the view's default when that layout
// is off or incomplete, or with what the user picks in the dialog. The return value is 1 on every
// path.
int CQVView::NewAlbumWithLayout() {
  AlbumState& st = GetAlbumState();
  int columns = st.autoLayout.columns, rows = st.autoLayout.rows;
  if (!st.autoLayout.mode || columns == 0 || rows == 0) {
    columns = m_defColumns;
    rows = m_defRows;
  }
  // Switched off only after its division was read above. Applying a layout chosen as automatic
  // below can switch it on again.
  st.autoLayout.mode = 0;
  if (!s_pShowSelectLayout || !*s_pShowSelectLayout) {
    ResetAlbum(columns, rows);
  } else {
    // The user chooses the division and how its cards are laid out.
    NewAlbumLayout choice;
    CStringArray noNames;
    int* option = s_pShowSelectLayout;
    // On cancel the album is still reset, using the division held in the choice but laying no
    // template onto the cards.
    if (!RunNewAlbumLayout(this, s_pPhotoItemNames ? *s_pPhotoItemNames : noNames, choice,
                           [option](BOOL show) { *option = show ? 1 : 0; })) {
      ResetAlbum(choice.columns, choice.rows);
    } else {
      ResetAlbum(choice.columns, choice.rows);
      CAlbumOps ops(GetDocument());
      if (choice.useTemplate) {
        if (!choice.templatePath.IsEmpty()) ops.ApplyTemplateLayout(choice.templatePath, choice.automatic, TRUE, 0);
      } else {
        AUTOCARDINFO info;
        FillAutoCardInfo(choice.autoSettings, s_pPhotoItemNames ? *s_pPhotoItemNames : noNames, choice.group, info);
        // The flag for all pages is TRUE, so the current-card argument of 0 plays no part; the
        // choice's automatic flag decides whether the cards become the default templates.
        ops.ApplyAutoLayout(info, choice.position, choice.columns, choice.rows, choice.automatic, TRUE, 0);
      }
      // A new album is not a change to save.
      GetDocument()->SetModifiedFlag(FALSE);
      // The layout has just been applied to cards that already had windows, so these are made anew
      // to show the new contents.
      DestroyCardWnds();
      CreateCardWnds();
    }
  }
  if (CMainStatusBar* bar = CMainStatusBar::Find()) bar->UpdateAutoLayoutPane();
  return 1;
}

void CQVView::RefreshDBData() {
  RefreshFromDatabase(FALSE, TRUE);
  RefreshCardWnds();
}

// Rereads the database data of all cards. With bRedraw the card windows are removed with the view
// hidden and rebuilt afterwards; without it they stay, and the caller redraws them as
// RefreshDBData does. The undo step is saved only in the redraw case, so bNoUndo has no effect
// otherwise.
void CQVView::RefreshFromDatabase(BOOL bRedraw, BOOL bNoUndo) {
  if (bRedraw) {
    ShowWindow(SW_HIDE);
    if (!bNoUndo) GetDocument()->SaveUndo(TRUE, TRUE);
    DestroyCardWnds();
  }
  std::unique_ptr<CAlbumProgressDlg> progress;
  if (GetPageCount() > 1) {
    progress.reset(new CAlbumProgressDlg(IDS_PROGRESS_REFRESH_TEXT));
    if (progress->Create(this)) {
      progress->SetRange(0, GetPageCount());
      progress->SetStep(1);
    }
  }
  CAlbumOps(GetDocument()).RefreshAllPages(FALSE, [&](int page, int count) {
    // The dialog exists only for albums of more than one page, and its window may have failed to
    // open. The refresh goes on without a display in both cases.
    if (!progress || !progress->GetSafeHwnd()) return;
    CString text;
    // The page index counts from 0 and the text from 1: page index 0 of 12 shows 1/12.
    text.Format("データを更新しています．．．\n[%3d/%3d]", page + 1, count);
    progress->SetStatusText(text);
    progress->StepIt();
  });
  if (progress) progress->DestroyWindow();
  if (bRedraw) {
    CreateCardWnds();
    ShowWindow(SW_SHOW);
    Invalidate();
  }
}

// ---------------------------------------------------------------- card windows

CCardWnd* CQVView::GetCardWnd(int index) const {
  // An index of -1, the value of m_card when no card is current, gives null here, so callers test
  // the window and not the index.
  if (index < 0 || index >= (int)m_cards.size()) return nullptr;
  return m_cards[index];
}

int CQVView::IndexOfCardWnd(const CCardWnd* p) const {
  for (size_t i = 0; i < m_cards.size(); ++i)
    if (m_cards[i] == p) return (int)i;
  return -1;
}

CCardWnd* CQVView::CardWndFromScreenPoint(CPoint screen) const {
  for (CCardWnd* w : m_cards) {
    // CreateCardWnd keeps the entry of a card whose window could not be created; such entries
    // cannot be hit.
    if (!w->GetSafeHwnd()) continue;
    CRect r;
    w->GetWindowRect(&r);
    if (r.PtInRect(screen)) return w;
  }
  return nullptr;
}

void CQVView::UpdateStatusTexts() {
  int count = GetPageCount();
  // Brings the current page back into range after pages were removed: with index 4 and four pages
  // left it becomes 3. CreateCardWnds starts with this call, so deleting and cutting pages need no
  // correction of their own.
  if (m_page >= count) m_page = std::max(0, count - 1);
  int columns = 0, rows = 0;
  GetPageList().GetPageLayout(m_page, &columns, &rows);
  if (CMainStatusBar* bar = CMainStatusBar::Find()) {
    CString page, cards;
    page.Format("%3d/%3d", m_page + 1, count);
    cards.Format("%d×%d", columns, rows);
    bar->SetPageText(page, cards);
  }
}

// Builds the windows for the cards of the current page. The list of windows must be empty, so
// callers run DestroyCardWnds first. The page is laid out before, because the card rectangles need
// the new scale and origin.
void CQVView::CreateCardWnds() {
  CWaitCursor wait;
  UpdateStatusTexts();
  CRect client;
  GetClientRect(&client);
  LayoutPage(client.Width(), client.Height());
  CPageObject* page = GetPageList().GetPage(m_page);
  if (!page) return;
  int columns = page->GetColumns(), rows = page->GetRows();
  CMainStatusBar* bar = CMainStatusBar::Find();
  BOOL progress = bar && bar->BeginProgress();
  if (progress) bar->SetProgressRange(columns * rows);
  AlbumState& st = GetAlbumState();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      CCardObject* card = page->GetCard(c + r * columns);
      // Cards are numbered row by row: with two columns, column 0 of row 1 is card 2. The windows
      // are added in the same order, which lets m_card index both. In a locked album all windows
      // are marked current, otherwise just the one at m_card.
      if (card) CreateCardWnd(card, c, r, st.editLocked || c + r * columns == m_card);
      if (progress) bar->StepProgress();
    }
  if (progress) bar->EndProgress();
  Invalidate();
  NotifyTemplateWindows();
}

// The entry is added before the window is created and stays if creation fails, which is why users
// of m_cards check for a window handle. Column, row and card have to be set before GetCardRect,
// which computes from them.
void CQVView::CreateCardWnd(CCardObject* pCard, int column, int row, BOOL bCurrent) {
  CCardWnd* w = new CCardWnd;
  m_cards.push_back(w);
  w->m_column = column;
  w->m_row = row;
  w->m_pCard = pCard;
  w->m_current = bCurrent;
  CRect rc = GetCardRect(w);
  // GetCardRect leaves scrolling out, so the offsets are taken off here, as MoveCardWnds does.
  rc.OffsetRect(-m_scrollX, -m_scrollY);
  if (w->CreateCard(this, rc)) {
    w->DeselectAll(FALSE);
    w->ShowWindow(SW_SHOW);
    w->UpdateWindow();
  }
}

// Destroys each window and then deletes its object, so CCardWnd must not delete itself when its
// window goes. Afterwards the loaded images of all pages are released, not just those of the page
// on show.
void CQVView::DestroyCardWnds() {
  for (int i = (int)m_cards.size() - 1; i >= 0; --i) {
    if (m_cards[i]->GetSafeHwnd()) m_cards[i]->DestroyWindow();
    delete m_cards[i];
  }
  m_cards.clear();
  // Loaded images are dropped with the windows; the next page loads its own.
  if (!GetDocument()) return;
  CPageListObject& pages = GetPageList();
  for (int p = 0; p < pages.GetCount(); ++p) {
    CPageObject* page = pages.GetPage(p);
    if (!page) continue;
    for (int c = 0; c < page->GetCount(); ++c) {
      CCardObject* card = page->GetCard(c);
      if (!card) continue;
      for (int i = 0; i < card->GetCount(); ++i)
        if (CComDataObject* o = card->GetObject(i)) o->FreeImage();
    }
  }
}

// Reloads the photos of the cards on show for the current display scale, so it must run after
// displayDpi was set. The cached snapshot is marked stale before the redraw, or the old picture
// could be drawn again.
void CQVView::RefreshCardWnds() {
  const double dpi = GetAlbumState().displayDpi;
  for (CCardWnd* w : m_cards) {
    if (w->m_pCard)
      for (int i = 0; i < w->m_pCard->GetCount(); ++i) {
        CComDataObject* o = w->m_pCard->GetObject(i);
        if (o && o->GetType() == OBJ_PHOTO) {
          o->FreeImage();
          ((CPictureObject*)o)->EnsureImage(dpi);
        }
      }
    w->m_snapshotDirty = TRUE;
    w->Redraw(FALSE);
  }
}

// Points the existing windows at the cards of a page whose card objects were replaced or shifted.
// Windows from index first on also lose their selection and current state and are redrawn; the
// earlier ones just get their pointer. The caller then makes a card current again.
void CQVView::RebindCardWnds(int page, int first) {
  CWaitCursor wait;
  CPageObject* p = GetPageList().GetPage(page);
  // The windows are rebuilt only when they do not match the page's cards: a
  // roll back during a card window's own mouse handling (one card on the
  // page too) must leave that window alive.
  if (!p || (int)m_cards.size() != p->GetCount()) {
    DestroyCardWnds();
    CreateCardWnds();
    return;
  }
  for (int i = std::max(0, first); i < (int)m_cards.size(); ++i) {
    CCardWnd* w = m_cards[i];
    w->m_pCard = p->GetCard(i);
    w->DeselectAll(FALSE);
    w->m_current = FALSE;
    w->m_snapshotDirty = TRUE;
    w->Redraw(FALSE);
  }
  // The windows before first point at the new page's cards too.
  for (int i = 0; i < std::min(first, (int)m_cards.size()); ++i) m_cards[i]->m_pCard = p->GetCard(i);
  UpdateStatusTexts();
}

// Inserting or removing a card shifts the cards from the current one on, so rebinding starts
// there. If the page changed as well, all windows are made anew.
void CQVView::AfterCardEdit(int pageBefore) {
  if (m_page != pageBefore) {
    DestroyCardWnds();
    CreateCardWnds();
  } else {
    RebindCardWnds(m_page, std::max(0, m_card));
    if (CCardWnd* w = GetCardWnd(m_card)) SetCurrentCard(w, TRUE);
  }
}

// Makes pWnd the current card and takes the state from the others; null leaves no card current and
// sets m_card to -1. Windows whose state does not change are skipped, though m_card is updated
// first. Returns the number of cards on the page.
int CQVView::SetCurrentCard(CCardWnd* pWnd, BOOL bRedrawWhole) {
  for (size_t i = 0; i < m_cards.size(); ++i) {
    CCardWnd* w = m_cards[i];
    BOOL now = w == pWnd;
    if (now) m_card = (int)i;
    if (w->m_current == now) continue;
    w->m_current = now;
    if (!now) {
      // A card that stops being current leaves its modes without asking.
      if (w->m_cropMode) w->EndCropMode(FALSE);
      if (w->m_referenceCommand) w->EndReference(FALSE);
    }
    if (bRedrawWhole) {
      w->Invalidate(FALSE);
      w->UpdateWindow();
    } else {
      w->DeselectAll(FALSE);
    }
  }
  if (!pWnd) m_card = -1;
  CPageObject* page = GetPageList().GetPage(m_page);
  return page ? page->GetCount() : 0;
}

// With TRUE each card window is asked to finish its edit, and the first one that refuses stops the
// whole command; callers must then change nothing. With FALSE no window is asked and the result is
// TRUE. An m_card of -1 stays -1 either way.
BOOL CQVView::EndCardEdits(BOOL bResetToFirst) {
  if (bResetToFirst)
    for (CCardWnd* w : m_cards)
      if (!w->EndEdit()) return FALSE;
  if (m_card != -1) m_card = bResetToFirst ? 0 : -1;
  return TRUE;
}

// Reached by a click beside the cards. If the edits can be ended, no card stays current.
void CQVView::OnLButtonDown(UINT nFlags, CPoint point) {
  if (GetAlbumState().editLocked) return;
  if (EndCardEdits(TRUE)) {
    m_card = -1;
    SetCurrentCard(nullptr, FALSE);
  }
}

// ---------------------------------------------------------------- objects carried between cards

void CQVView::BeginObjectDrag() {
  m_objectDrag = TRUE;
  m_flipped = FALSE;
  // With the capture, moves and the release arrive here even while the mouse is over a card
  // window. The carried objects and the temporary undo step must be ready by then, because the
  // release finishes both.
  SetCapture();
}

void CQVView::EndObjectDrag() {
  m_dragObjects.RemoveAll(TRUE);
  m_objectDrag = FALSE;
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  ReleaseCapture();
}

void CQVView::OnMouseMove(UINT nFlags, CPoint point) {
  if (!m_objectDrag) {
    CView::OnMouseMove(nFlags, point);
    return;
  }
  CPoint screen = point;
  ClientToScreen(&screen);
  // While the mouse is captured Windows sends no WM_SETCURSOR, so the cursor is chosen here on
  // each move: one for a card under the mouse, another for no target.
  HCURSOR c = CardWndFromScreenPoint(screen)
                  ? (AfxGetApp() ? AfxGetApp()->LoadCursor((UINT)IDC_OBJECT_OVER_CARD) : nullptr)
                  : ::LoadCursor(nullptr, IDC_NO);
  if (c) ::SetCursor(c);
}

// Ends the carrying of objects. Over a card the temporary undo step is kept and the objects are
// pasted there; elsewhere the cut is rolled back.
void CQVView::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!m_objectDrag) {
    CView::OnLButtonUp(nFlags, point);
    return;
  }
  CWaitCursor wait;
  CPoint screen = point;
  ClientToScreen(&screen);
  CQVDoc* doc = GetDocument();
  if (CCardWnd* w = CardWndFromScreenPoint(screen)) {
    // Kept: the cut and the paste are one step to undo.
    doc->EndTemporaryUndo(FALSE);
    // A single object follows the mouse, while several are pasted without being moved first.
    if (m_dragObjects.GetCount() == 1) {
      CComDataObject* o = (CComDataObject*)m_dragObjects.GetHead();
      CPoint p = screen;
      w->ScreenToClient(&p);
      const double dpi = GetAlbumState().displayDpi;
      CInchRect r = o->GetRect();
      // Pixels become inches through the display scale, then the object's own offset is added and
      // half its size taken off. At 100 pixels per inch, a drop at x = 200 with left 0.5 and width
      // 1 gives 2 + 0.5 - 0.5 = 2 inches.
      o->MoveTo(1 | 4, CInchPoint(p.x / dpi + r.left - r.Width() / 2, p.y / dpi + r.top - r.Height() / 2));
    }
    w->m_pCard->PasteObjects(m_dragObjects);
    w->Redraw(TRUE);
    SetCurrentCard(w, TRUE);
  } else {
    // Outside every card the edit is rolled back whole. The windows are
    // bound to the pages that come back, not made anew: the button may come
    // up through the card window that started the drag.
    doc->EndTemporaryUndo(TRUE);
    RebindCardWnds(m_page, 0);
  }
  EndObjectDrag();
}

// The right button cancels a running drag: the cut is rolled back and the windows are bound to the
// pages that return before EndCardEdits touches them.
void CQVView::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_objectDrag) {
    GetDocument()->EndTemporaryUndo(TRUE);
    RebindCardWnds(m_page, 0);
    EndObjectDrag();
  }
  EndCardEdits(TRUE);
}

// A mouse held still sends no move messages, so the timer polls its position for turning pages.
void CQVView::OnTimer(UINT nIDEvent) {
  if (nIDEvent != kFlipTimer || !m_objectDrag) return;
  CPoint p;
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  FlipPageWhileDragging(p, ::GetTickCount());
}

// Turns one page back or forward, by the half of the view the mouse is in, while objects are
// carried and no card lies under the mouse. Returns TRUE only if the page really changed, which it
// does not at either end of the album.
BOOL CQVView::FlipPageWhileDragging(CPoint client, DWORD tick) {
  if (!m_objectDrag) return FALSE;
  // The first turn of a drag comes at once, later ones more than 1000 ms apart: after a turn at
  // 5000 the next is possible at 6001. The unsigned difference stays right when the tick count
  // wraps.
  if (m_flipped && tick - m_lastFlip <= 1000) return FALSE;
  CPoint screen = client;
  ClientToScreen(&screen);
  if (CardWndFromScreenPoint(screen)) return FALSE;
  m_lastFlip = tick;
  m_flipped = TRUE;
  CRect rc;
  GetClientRect(&rc);
  const int before = m_page;
  RunCommand(client.x < rc.Width() / 2 ? IDV_PAGE_PREV : IDV_PAGE_NEXT);
  return m_page != before;
}

// ---------------------------------------------------------------- layout

double CQVView::GetScale() const { return m_scale; }

// Finds the largest scale, in pixels per inch, at which the page fits with 8 pixels free on each
// side. It starts from the full width and goes down a pixel at a time until the height fits too.
// For 21 x 29.7 cm paper in 616 x 816 pixels it stops at a width of 566, where the height is 800.
// A client too narrow to try keeps a scale of 1.
void CQVView::FitWholePage(int cx, int cy, double* pScale) {
  const AlbumState& st = GetAlbumState();
  double pw = st.paperWidthCm / 2.54, ph = st.paperHeightCm / 2.54;
  int n = cx - 16;
  double scale = 1;
  while (n > 1) {
    scale = n / pw;
    int w = (int)(pw * scale), h = (int)(ph * scale);
    if (w <= cx - 16 && h <= cy - 16) break;
    --n;
  }
  *pScale = std::max(scale, 0.01);
}

// Computes scale, page size and origin for the display mode, then moves the card windows and
// reloads their photos. During a print preview the scale and scroll bars are still updated, but
// the final move and the photo reload are left out.
void CQVView::LayoutPage(int cx, int cy) {
  AlbumState& st = GetAlbumState();
  CClientDC dc(this);
  double dpi = dc.GetDeviceCaps(LOGPIXELSX);
  if (dpi <= 0) dpi = 96;
  double pw = st.paperWidthCm / 2.54, ph = st.paperHeightCm / 2.54;
  switch (m_dispMode) {
    case 0: FitWholePage(cx, cy, &m_scale); break;
    case 1: m_scale = dpi; break;
    case 2: m_scale = std::max(0.01, (cx - 16) / pw); break;
    // At 96 dpi a zoom of 150 gives 144 pixels per inch.
    default: m_scale = m_zoomPercent * dpi * 0.01; break;
  }
  // Shared with code outside the view that draws or loads at display size; it must be set before
  // RefreshCardWnds below.
  st.displayDpi = m_scale;
  m_pageWidth = (int)(pw * m_scale);
  m_pageHeight = (int)(ph * m_scale);
  // Centres the page but keeps 8 pixels free at the left: a client of 1000 and a page of 566 give
  // 217, while a page wider than the client starts at 8.
  m_originX = std::max(8, cx / 2 - m_pageWidth / 2);
  m_originY = std::max(8, cy / 2 - m_pageHeight / 2);
  // The cards are moved with the view hidden, so that none is painted at
  // its old place; a print preview leaves the view as it is.
  // Showing the window again may deliver a pending size change, which lays
  // the page out once more inside this call: that one leaves the view be.
  const BOOL hide = !st.previewing && !m_layingOut && IsWindowVisible();
  const BOOL outer = !m_layingOut;
  m_layingOut = TRUE;
  if (hide) ShowWindow(SW_HIDE);
  for (CCardWnd* w : m_cards) {
    w->m_snapshotDirty = TRUE;
    if (w->GetSafeHwnd()) w->MoveWindow(GetCardRect(w), FALSE);
  }
  // Limits the scroll offsets to the new page size, so it has to come before MoveCardWnds, which
  // subtracts them.
  UpdateScrollBars();
  if (!st.previewing) {
    MoveCardWnds();
    if (hide) ShowWindow(SW_SHOW);
    RefreshCardWnds();
  }
  // Only the outermost call clears the flag; a nested one would otherwise let a further nested
  // call hide the view.
  if (outer) m_layingOut = FALSE;
}

CRect CQVView::GetPageRect() const {
  return CRect(m_originX, m_originY, m_originX + m_pageWidth, m_originY + m_pageHeight);
}

// The card's rectangle in view pixels before scrolling. It multiplies the window's column and row
// by its own card size, which assumes cards of one size on the page. With cards 4 inches wide,
// column 1, a scale of 50 and an origin of 20, it runs from 220 to 420. A window without a card
// gets an empty rectangle at the origin.
CRect CQVView::GetCardRect(const CCardWnd* w) const {
  double cw = w->m_pCard ? w->m_pCard->GetSize().cx : 0, ch = w->m_pCard ? w->m_pCard->GetSize().cy : 0;
  CInchRect r(w->m_column * cw, w->m_row * ch, (w->m_column + 1) * cw, (w->m_row + 1) * ch);
  CRect px = r.ToPixels(m_scale);
  px.OffsetRect(m_originX, m_originY);
  return px;
}

// The percentage a mode would give for the present client size, whether or not that mode is
// active, which is how BuildZoomSteps uses it. Mode 3 gives the scale now in use. Fractions are
// cut off, and m_scale is not changed.
int CQVView::GetZoomPercent(int mode) {
  CClientDC dc(this);
  double dpi = dc.GetDeviceCaps(LOGPIXELSX);
  if (dpi <= 0) dpi = 96;
  CRect client;
  GetClientRect(&client);
  double scale = m_scale;
  const AlbumState& st = GetAlbumState();
  if (mode == 0) FitWholePage(client.Width(), client.Height(), &scale);
  if (mode == 1) scale = dpi;
  if (mode == 2) scale = (client.Width() - 16) / (st.paperWidthCm / 2.54);
  return (int)(scale / dpi * 100);
}

void CQVView::SetDisplayMode(int mode, int percent) {
  m_dispMode = mode;
  // The percentage is kept while another mode is active, so it is still there to be saved with the
  // settings.
  if (mode == 3 && percent > 0) m_zoomPercent = percent;
  CRect client;
  GetClientRect(&client);
  LayoutPage(client.Width(), client.Height());
  MoveCardWnds();
  Invalidate();
}

void CQVView::UpdateScrollBars() {
  CRect client;
  GetClientRect(&client);
  int w = client.Width() - 16, h = client.Height() - 16;
  // A page of 800 pixels in 600 visible ones scrolls from 0 to 200. If the page is smaller, the
  // upper bound is negative and the outer limit makes the offset 0.
  m_scrollX = std::max(0, std::min(m_scrollX, m_pageWidth - w));
  m_scrollY = std::max(0, std::min(m_scrollY, m_pageHeight - h));
  // The range ends at size - 1 and the thumb covers the visible part, so the highest position
  // Windows allows is 799 - 600 + 1 = 200, the same limit as above.
  SCROLLINFO si = {sizeof si, SIF_ALL, 0, std::max(0, m_pageWidth - 1), (UINT)std::max(0, w), m_scrollX, 0};
  SetScrollInfo(SB_HORZ, &si, TRUE);
  SCROLLINFO sv = {sizeof sv, SIF_ALL, 0, std::max(0, m_pageHeight - 1), (UINT)std::max(0, h), m_scrollY, 0};
  SetScrollInfo(SB_VERT, &sv, TRUE);
}

BOOL CQVView::CanScroll() const {
  CRect client;
  GetClientRect(&client);
  return m_pageWidth > client.Width() - 16 || m_pageHeight > client.Height() - 16;
}

void CQVView::MoveCardWnds() {
  for (CCardWnd* w : m_cards) {
    CRect rc = GetCardRect(w);
    rc.OffsetRect(-m_scrollX, -m_scrollY);
    if (w->GetSafeHwnd()) w->MoveWindow(rc, TRUE);
  }
}

// Serves both bars, as the horizontal codes have the same values as the vertical ones. The new
// offset may lie outside the page until UpdateScrollBars limits it, so that call must come before
// the cards are moved.
void CQVView::Scroll(int bar, UINT code, int pos) {
  CRect client;
  GetClientRect(&client);
  int visible = bar == SB_HORZ ? client.Width() - 16 : client.Height() - 16;
  int size = bar == SB_HORZ ? m_pageWidth : m_pageHeight;
  int& v = bar == SB_HORZ ? m_scrollX : m_scrollY;
  switch (code) {
    case SB_LINEUP: v -= visible / 8; break;
    case SB_LINEDOWN: v += visible / 8; break;
    case SB_PAGEUP: v -= visible; break;
    case SB_PAGEDOWN: v += visible; break;
    case SB_TOP: v = 0; break;
    case SB_BOTTOM: v = size - visible; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: v = pos; break;
    // Codes such as the end of scrolling change no offset, so nothing is moved or repainted.
    default: return;
  }
  UpdateScrollBars();
  MoveCardWnds();
  Invalidate();
}

void CQVView::OnHScroll(UINT code, UINT pos, CScrollBar*) { Scroll(SB_HORZ, code, (int)pos); }
void CQVView::OnVScroll(UINT code, UINT pos, CScrollBar*) { Scroll(SB_VERT, code, (int)pos); }

BOOL CQVView::OnMouseWheel(UINT, short zDelta, CPoint) {
  CRect client;
  GetClientRect(&client);
  int step = (client.Height() - 16) / 8;
  // One message scrolls an eighth of the visible height whatever the size of the delta; only its
  // sign counts.
  m_scrollY += zDelta < 0 ? step : -step;
  UpdateScrollBars();
  MoveCardWnds();
  Invalidate();
  return TRUE;
}

void CQVView::ScrollBy(int dx, int dy) {
  // The page follows the movement: a positive dx shifts the contents to the right, which lowers
  // the scroll offset.
  m_scrollX -= dx;
  m_scrollY -= dy;
  UpdateScrollBars();
  MoveCardWnds();
  Invalidate();
}

void CQVView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // Minimising reports a size of 0, for which there is nothing to lay out.
  if (cx > 0 && cy > 0 && GetDocument()) LayoutPage(cx, cy);
}

// Draws a one-pixel frame just outside the page and a two-pixel shadow at its right and bottom, so
// the page area itself stays free. The stock brush is merely wrapped and must not be deleted.
void CQVView::DrawPageFrame(CDC* pDC) {
  CRect page = GetPageRect();
  page.OffsetRect(-m_scrollX, -m_scrollY);
  CBrush* black = CBrush::FromHandle((HBRUSH)GetStockObject(BLACK_BRUSH));
  CRect frame = page;
  frame.InflateRect(1, 1);
  pDC->FrameRect(frame, black);
  pDC->FillRect(CRect(page.right + 1, page.top, page.right + 3, page.bottom + 3), black);
  pDC->FillRect(CRect(page.left, page.bottom + 1, page.right + 3, page.bottom + 3), black);
}

// Reads a value of at most 4 bytes, so the buffer must hold a DWORD. If the key cannot be opened
// the buffer is not touched, and a caller that filled in a default beforehand keeps it. Returns
// the Windows error code.
LONG CQVView::ReadRegValue(const char* subKey, const char* valueName, void* buffer) {
  HKEY h;
  LONG r = RegOpenKeyEx(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &h);
  if (r != ERROR_SUCCESS) return r;
  DWORD size = 4, type = 0;
  r = RegQueryValueEx(h, valueName, nullptr, &type, (BYTE*)buffer, &size);
  RegCloseKey(h);
  return r;
}

void CQVView::CreateBackgroundBrush() {
  // The photo management program's background choice: below 0 no brush
  // (stock grey), 0 to 5 a hatch in the fore colour on the back colour,
  // 6 and above the back colour.
  const char* key = "SOFTWARE\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS";
  DWORD back = 0xFFFFFF, fore = 0xFFFFE6, mode = 5;
  ReadRegValue(key, "BACKCOLOR1", &back);
  ReadRegValue(key, "FORECOLOR1", &fore);
  ReadRegValue(key, "BACKMODE", &mode);
  m_backColor = (COLORREF)back;
  m_backMode = (int)mode;
  // A brush object that still holds a handle cannot take a new one, so the old brush is released
  // first.
  m_backBrush.DeleteObject();
  if (m_backMode >= 0 && m_backMode <= 5) m_backBrush.CreateHatchBrush(m_backMode, (COLORREF)fore);
  else if (m_backMode > 5) m_backBrush.CreateSolidBrush(m_backColor);
  // Set even when the mode asks for no brush; otherwise the registry would be read again at each
  // repaint.
  m_backBrushMade = TRUE;
}

void CQVView::DrawBackground(CDC* pDC, const CRect& client) {
  if (!m_backBrushMade) CreateBackgroundBrush();
  if (m_backBrush.GetSafeHandle()) {
    // A hatch lies on the back colour.
    if (m_backMode >= 0 && m_backMode <= 5) pDC->FillSolidRect(client, m_backColor);
    // The gaps of a hatch brush are painted in the device context's background colour.
    pDC->SetBkColor(m_backColor);
    pDC->FillRect(client, &m_backBrush);
  } else {
    pDC->FillRect(client, CBrush::FromHandle((HBRUSH)GetStockObject(GRAY_BRUSH)));
  }
  CRect page = GetPageRect();
  page.OffsetRect(-m_scrollX, -m_scrollY);
  pDC->FillSolidRect(page, RGB(255, 255, 255));
  DrawPageFrame(pDC);
}

BOOL CQVView::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  DrawBackground(pDC, client);
  // The whole client area has been painted, so Windows must not erase it again.
  return TRUE;
}

// ---------------------------------------------------------------- pages

void CQVView::UpdatePageManager(BOOL bInvalidate) {
  if (GetAlbumHooks().updatePageManager) GetAlbumHooks().updatePageManager(bInvalidate);
}

// Pages outside the album are ignored. If a card refuses to end its edit the page stays, but the
// page manager is still updated.
void CQVView::GoToPage(int page) {
  if (page < 0 || page >= GetPageCount()) return;
  if (EndCardEdits(TRUE)) {
    CWaitCursor wait;
    m_page = page;
    DestroyCardWnds();
    CreateCardWnds();
  }
  UpdatePageManager();
}

BOOL CQVView::AppendNewPage() {
  // Edits are ended before the undo step is saved, so that the step holds their finished state.
  if (!EndCardEdits(TRUE)) return FALSE;
  int columns, rows;
  GetDefaultLayout(&columns, &rows);
  GetDocument()->SaveUndo(TRUE, TRUE);
  if (!GetPageList().AppendPage(columns, rows)) {
    AfxMessageBox(kMsgAddPageFailed, MB_ICONERROR);
    return FALSE;
  }
  m_page = GetPageCount() - 1;
  DestroyCardWnds();
  CreateCardWnds();
  UpdatePageManager();
  return TRUE;
}

// The new page takes the current index and becomes the page on show, while the old one moves up by
// one. Later pages are renumbered, hence the rebuilt thumbnails.
BOOL CQVView::InsertNewPage() {
  if (!EndCardEdits(TRUE)) return FALSE;
  int columns, rows;
  GetDefaultLayout(&columns, &rows);
  GetDocument()->SaveUndo(TRUE, TRUE);
  if (!GetPageList().InsertPage(m_page, columns, rows, nullptr)) {
    AfxMessageBox(kMsgInsertPageFailed, MB_ICONERROR);
    return FALSE;
  }
  DestroyCardWnds();
  CreateCardWnds();
  if (GetAlbumHooks().rebuildThumbnails) GetAlbumHooks().rebuildThumbnails(m_page);
  UpdatePageManager();
  return TRUE;
}

void CQVView::CopyPage() {
  CPageObject* page = GetPageList().GetPage(m_page);
  if (!page) return;
  delete m_pPageClip;
  // The view owns this copy, so later changes to the album do not reach it.
  m_pPageClip = page->Clone();
}

void CQVView::CutPage() {
  if (!EndCardEdits(TRUE)) return;
  CopyPage();
  GetDocument()->SaveUndo(TRUE, TRUE);
  // The last page is cleared instead of deleted, so cutting does not leave the album without a
  // page. After a deletion at the end, CreateCardWnds brings the page index back into range.
  if (GetPageCount() <= 1)
    GetPageList().ClearPage(m_page);
  else
    GetPageList().DeletePage(m_page, TRUE);
  DestroyCardWnds();
  CreateCardWnds();
}

void CQVView::PastePage() {
  if (!EndCardEdits(TRUE) || !m_pPageClip) return;
  // A copy of the copy goes into the album, so the same page can be pasted again. Once InsertPage
  // succeeds the page list owns it; on failure it is deleted here.
  CPageObject* clone = m_pPageClip->Clone();
  GetDocument()->SaveUndo(TRUE, TRUE);
  if (!GetPageList().InsertPage(m_page, clone->GetColumns(), clone->GetRows(), clone)) {
    delete clone;
    return;
  }
  BOOL kept = FALSE;
  // The pasted page took the current index and pushed the old page to the next one. The old page
  // is then removed, or kept behind the new one if the user declines.
  CPageObject* old = GetPageList().GetPage(m_page + 1);
  if (old) {
    CCardObject* first = nullptr;
    for (int c = 0; c < old->GetCount() && !first; ++c) first = old->GetCard(c);
    if (first && HasObjects(first) && !Ask("現在のページをクリアします。\nよろしいですか？"))
      kept = TRUE;
    else
      GetPageList().DeletePage(m_page + 1, TRUE);
  }
  DestroyCardWnds();
  CreateCardWnds();
  AlbumHooks& hooks = GetAlbumHooks();
  // A page that was kept makes the album one longer, so the thumbnails are rebuilt; a replaced
  // page needs just an update.
  if (kept && hooks.rebuildThumbnails) hooks.rebuildThumbnails(m_page);
  if (!kept) UpdatePageManager();
}

void CQVView::ClearPage() {
  if (!EndCardEdits(TRUE)) return;
  CString q;
  q.Format("現在表示中のページ(ページ %d)をクリアします。\nよろしいですか？", m_page + 1);
  if (!Ask(q)) return;
  GetDocument()->SaveUndo(TRUE, TRUE);
  if (GetPageList().ClearPage(m_page)) {
    DestroyCardWnds();
    CreateCardWnds();
  }
}

void CQVView::DeleteCurrentPage() {
  if (!EndCardEdits(TRUE)) return;
  CString q;
  q.Format("現在表示中のページ(ページ %d)を削除します。\nよろしいですか？", m_page + 1);
  if (!Ask(q)) return;
  GetDocument()->SaveUndo(TRUE, TRUE);
  GetPageList().DeletePage(m_page, TRUE);
  DestroyCardWnds();
  CreateCardWnds();
  if (GetAlbumHooks().rebuildThumbnails) GetAlbumHooks().rebuildThumbnails(m_page);
}

// Replaces the current page by an empty one with the default division. Returns FALSE when an edit
// would not end or the user declined, which SetPresetLayout takes as the sign to restore its old
// values.
BOOL CQVView::ChangePageLayout() {
  if (!EndCardEdits(TRUE)) return FALSE;
  // One card with objects is enough to ask, and the question comes once for the whole page.
  for (CCardWnd* w : m_cards)
    if (HasObjects(w->m_pCard)) {
      if (!Ask(kMsgLayoutClears)) return FALSE;
      break;
    }
  int columns, rows;
  GetDefaultLayout(&columns, &rows);
  GetDocument()->SaveUndo(TRUE, TRUE);
  // The new page goes in before the old one is deleted, so a failed insertion leaves the old page
  // where it was.
  if (GetPageList().InsertPage(m_page, columns, rows, nullptr)) {
    GetPageList().DeletePage(m_page + 1, FALSE);
    DestroyCardWnds();
    CreateCardWnds();
  } else {
    AfxMessageBox(kMsgLayoutFailed, MB_ICONERROR);
  }
  if (GetAlbumHooks().refreshThumbnails) GetAlbumHooks().refreshThumbnails(m_page, m_page);
  UpdatePageManager();
  return TRUE;
}

// Takes 0 for landscape and 1 for portrait. Only a real change switches the automatic layout off;
// called with the present direction, as UndoCommand does, it just sizes the cards and lays the
// page out again. Only the current page's cards are resized, and the menu command is offered for
// single-page albums alone.
void CQVView::SetPaperDirection(int direction) {
  AlbumState& st = GetAlbumState();
  if (direction != st.paperDirection) {
    st.autoLayout.mode = 0;
    st.paperDirection = direction;
  }
  st.UpdatePaperSize();
  if (CPageObject* page = GetPageList().GetPage(m_page))
    for (int c = 0; c < page->GetCount(); ++c)
      if (CCardObject* card = page->GetCard(c))
        card->SetSize(st.paperWidthCm / 2.54 / page->GetColumns(), st.paperHeightCm / 2.54 / page->GetRows());
  if (GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    LayoutPage(client.Width(), client.Height());
    MoveCardWnds();
    Invalidate();
    UpdateWindow();
  }
  if (GetAlbumHooks().refreshThumbnails) GetAlbumHooks().refreshThumbnails(m_page, m_page);
  UpdatePageManager();
}

// The direction may change while the album is unlocked and has a single page whose cards are all
// empty, since existing objects would not be fitted to the new size.
BOOL CQVView::CanChangePaperDirection() {
  if (GetPageCount() != 1 || GetAlbumState().editLocked) return FALSE;
  CPageObject* page = GetPageList().GetPage(m_page);
  if (page)
    for (int c = 0; c < page->GetCount(); ++c)
      if (HasObjects(page->GetCard(c))) return FALSE;
  return TRUE;
}

// ---------------------------------------------------------------- cards

void CQVView::CardCommand(UINT id) {
  int pageBefore = m_page;
  CPageListObject& pages = GetPageList();
  CCardObject* card = pages.GetCard(m_page, m_card);
  BOOL done = FALSE;
  switch (id) {
    case IDV_CARD_INSERT:
      GetDocument()->SaveUndo(TRUE, TRUE);
      done = pages.InsertCard(m_page, m_card, -1, nullptr);
      break;
    case IDV_CARD_CUT:
      // Comes back into this method to fill the clipboard and must run before the card is deleted.
      RunCommand(IDV_CARD_COPY);
      GetDocument()->SaveUndo(TRUE, TRUE);
      done = pages.DeleteCard(m_page, m_card);
      break;
    case IDV_CARD_DELETE:
      if (!Ask("カードを削除します。\nよろしいですか？")) return;
      GetDocument()->SaveUndo(TRUE, TRUE);
      done = pages.DeleteCard(m_page, m_card);
      break;
    case IDV_CARD_COPY: {
      // Writes the page's division into the view's default, against which a paste compares its
      // target page. As a side effect, new pages take this division too while the automatic layout
      // is off.
      pages.GetPageLayout(m_page, &m_defColumns, &m_defRows);
      if (!card) return;
      delete m_pCardClip;
      m_pCardClip = card->Clone();
      return;
    }
    case IDV_CARD_PASTE: {
      if (!m_pCardClip) return;
      // The clone belongs to this method until InsertCard succeeds, so each way out before that
      // has to delete it.
      CCardObject* clone = m_pCardClip->Clone();
      int columns = 0, rows = 0;
      pages.GetPageLayout(m_page, &columns, &rows);
      if (!card) {
        delete clone;
        return;
      }
      // Cards have the same size only under the same division, so a card copied from a 2 x 3 page
      // is refused on a 1 x 2 page.
      if (columns != m_defColumns || rows != m_defRows) {
        AfxMessageBox(kMsgCardSize, MB_ICONERROR);
        delete clone;
        return;
      }
      BOOL replace = FALSE;
      if (HasObjects(card)) {
        CCardPasteDlg dlg(this);
        if (dlg.DoModal() != IDOK) {
          delete clone;
          return;
        }
        replace = dlg.GetResult() == 1;
      }
      GetDocument()->SaveUndo(TRUE, TRUE);
      // The occupied card is removed first, so that the pasted one can take its index.
      if (replace) pages.DeleteCard(m_page, m_card);
      done = pages.InsertCard(m_page, m_card, -1, clone);
      if (!done) delete clone;
      break;
    }
    case IDV_CARD_CLEAR: {
      CCardWnd* w = GetCardWnd(m_card);
      if (!w || !w->m_pCard) return;
      if (!Ask("カードをクリアします。\nよろしいですか？")) return;
      GetDocument()->SaveUndo(TRUE, TRUE);
      // Only the contents go; the card and its window stay, so no other card shifts and a redraw
      // is enough.
      w->m_pCard->Children().RemoveAll(TRUE);
      w->Redraw(TRUE);
      return;
    }
  }
  if (done) AfterCardEdit(pageBefore);
}

// Exchanges the current card with its neighbour, towards the start of the album when bForward is
// set. At the edge of a page the exchange crosses over: the first card of page 3 changes places
// with the last card of page 2. At either end of the album nothing happens.
void CQVView::MoveCard(BOOL bForward) {
  CPageListObject& pages = GetPageList();
  int tp = m_page, tc = m_card;
  if (bForward) {
    if (m_card > 0) {
      tc = m_card - 1;
    } else if (m_page > 0) {
      tp = m_page - 1;
      CPageObject* prev = pages.GetPage(tp);
      tc = prev ? prev->GetCount() - 1 : -1;
    } else {
      return;
    }
  } else {
    if (m_card + 1 < GetCardWndCount()) {
      tc = m_card + 1;
    } else if (m_page + 1 < GetPageCount()) {
      tp = m_page + 1;
      tc = 0;
    } else {
      return;
    }
  }
  GetDocument()->SaveUndo(TRUE, TRUE);
  if (!pages.ExchangeCards(m_page, m_card, tp, tc)) return;
  int from = std::min(m_page, tp), to = std::max(m_page, tp);
  // The current position follows the moved card, so repeating the command carries it on through
  // the album.
  m_page = tp;
  m_card = tc;
  DestroyCardWnds();
  CreateCardWnds();
  if (GetAlbumHooks().refreshThumbnails) GetAlbumHooks().refreshThumbnails(from, to);
  UpdatePageManager();
}

// Switches the lock, unless the album is open for reference only or an edit refuses to end.
// Locking leaves no card current in m_card but marks all windows as current; unlocking makes the
// first card current.
void CQVView::EditLock() {
  CQVDoc* doc = GetDocument();
  if (doc->m_referenceMode || !EndCardEdits(TRUE)) return;
  AlbumState& st = GetAlbumState();
  st.editLocked = !st.editLocked;
  doc->SetModifiedFlag(TRUE);
  doc->UpdateTitle();
  m_card = st.editLocked ? -1 : 0;
  for (size_t i = 0; i < m_cards.size(); ++i) {
    CCardWnd* w = m_cards[i];
    w->m_current = st.editLocked || i == 0;
    if (!w->m_current) w->m_snapshotDirty = TRUE;
    w->DeselectAll(FALSE);
    w->Redraw(FALSE);
  }
}

// The windows are removed before the page is laid out, and created again afterwards for the cards
// that came back. The direction passed is the one now in the album state, so the automatic layout
// stays as it is.
void CQVView::UndoCommand() {
  CQVDoc* doc = GetDocument();
  if (doc->UndoPages().GetCount() == 0) return;
  doc->Undo(TRUE);
  DestroyCardWnds();
  SetPaperDirection(GetAlbumState().paperDirection);
  CreateCardWnds();
  if (GetAlbumHooks().rebuildThumbnails) GetAlbumHooks().rebuildThumbnails(-1);
}

void CQVView::NewAlbumCommand() {
  CQVDoc* doc = GetDocument();
  if (!doc->ConfirmSave()) return;
  // Saved before the pages are dropped, so the new album can be undone.
  doc->SaveUndo(TRUE, TRUE);
  NewAlbumWithLayout();
  doc->CloseAlbumRow();
}

// ---------------------------------------------------------------- commands

BOOL CQVView::RunCommand(UINT id) {
  // Returns TRUE for a known id even if there was nothing to do, and FALSE for an unknown one. It
  // does not ask IsCommandEnabled; calls from within the view, such as turning pages during a
  // drag, rely on the limits checked in the cases themselves. Ids not handled in the switch go to
  // the divisions and then to the four command groups.
  AlbumState& st = GetAlbumState();
  switch (id) {
    case IDV_PAGE_PREV:
      if (m_page > 0) GoToPage(m_page - 1);
      return TRUE;
    case IDV_PAGE_NEXT:
      if (m_page < GetPageCount() - 1) GoToPage(m_page + 1);
      return TRUE;
    case IDV_PAGE_FIRST: GoToPage(0); return TRUE;
    case IDV_PAGE_LAST: GoToPage(GetPageCount() - 1); return TRUE;
    case IDV_PAGE_NEW: AppendNewPage(); return TRUE;
    case IDV_PAGE_INSERT: InsertNewPage(); return TRUE;
    case IDV_PAGE_CLEAR: ClearPage(); return TRUE;
    case IDV_PAGE_CUT: CutPage(); return TRUE;
    case IDV_PAGE_COPY: CopyPage(); return TRUE;
    case IDV_PAGE_PASTE: PastePage(); return TRUE;
    case IDV_PAGE_DELETE: DeleteCurrentPage(); return TRUE;
    case IDV_PAPER_LANDSCAPE: SetPaperDirection(0); return TRUE;
    case IDV_PAPER_PORTRAIT: SetPaperDirection(1); return TRUE;
    case IDV_CARD_INSERT:
    case IDV_CARD_CUT:
    case IDV_CARD_DELETE:
    case IDV_CARD_COPY:
    case IDV_CARD_PASTE:
    case IDV_CARD_CLEAR: CardCommand(id); return TRUE;
    case IDV_CARD_COLOR: ColorCommand(); return TRUE;
    case IDV_CARD_FORWARD: MoveCard(TRUE); return TRUE;
    case IDV_CARD_BACK: MoveCard(FALSE); return TRUE;
    case IDV_NEXT_CARD:
      // Wraps from the last card to the first: with four cards, 3 leads to 0, and so does -1 when
      // no card is current.
      if (!m_cards.empty()) SetCurrentCard(GetCardWnd((m_card + 1) % (int)m_cards.size()), TRUE);
      return TRUE;
    case IDV_LEAVE_CARD: {
      CCardWnd* w = GetCardWnd(m_card);
      // In one of these modes the card only gets EndEdit and stays current; otherwise it stops
      // being current as well.
      if (w && !w->m_mouseMode && !w->m_cropMode && !w->m_referenceCommand) {
        EndCardEdits(FALSE);
        SetCurrentCard(nullptr, FALSE);
      }
      if (w) w->EndEdit();
      return TRUE;
    }
    case IDV_GRID:
      st.gridOn = !st.gridOn;
      for (CCardWnd* w : m_cards) w->Redraw(TRUE);
      return TRUE;
    case IDV_THUMB_MODE: m_thumbMode = !m_thumbMode; return TRUE;
    case IDV_PAGE_JUMP: {
      CPageJumpDlg dlg(this);
      dlg.m_page = m_page + 1;
      dlg.m_count = GetPageCount();
      // The dialog counts pages from 1; GoToPage ignores a number outside the album.
      if (dlg.DoModal() == IDOK) GoToPage(dlg.m_page - 1);
      return TRUE;
    }
    case IDV_GRID_SETTINGS: {
      CGridDlg dlg(this, (int)(st.gridXmm + 0.5), st.gridColor);
      if (dlg.DoModal() != IDOK) return TRUE;
      // Settings made for a grid not shown: the user may want to see it.
      if (!st.gridOn && AfxMessageBox("グリッド線を表示しますか？", MB_YESNO | MB_ICONQUESTION) == IDYES)
        st.gridOn = TRUE;
      // The dialog has one interval, so both directions get the same spacing.
      st.gridXmm = st.gridYmm = dlg.GetInterval();
      st.gridColor = dlg.GetColor();
      for (CCardWnd* w : m_cards) w->Redraw(TRUE);
      return TRUE;
    }
    case IDV_DISP_ACTUAL: SetDisplayMode(1); return TRUE;
    case IDV_DISP_WHOLE: SetDisplayMode(0); return TRUE;
    case IDV_DISP_WIDTH: SetDisplayMode(2); return TRUE;
    case IDV_DISP_PERCENT: {
      CZoomDlg dlg(this);
      dlg.m_zoom = GetZoomPercent(m_dispMode);
      if (dlg.DoModal() == IDOK) SetDisplayMode(3, dlg.m_zoom);
      return TRUE;
    }
    case IDV_ZOOM_IN:
    case IDV_ZOOM_OUT: {
      // Goes to the nearest step above or below the present percentage. From 75, with the page
      // width fitting at 90, zooming in goes to 90 in width mode, so the page keeps fitting when
      // the window is resized.
      int c = GetZoomPercent(m_dispMode);
      std::vector<std::pair<int, int>> steps = BuildZoomSteps();
      if (id == IDV_ZOOM_IN) {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
          if (it->first >= c + 1) {
            SetZoom(it->second, it->first, 1);
            break;
          }
      } else {
        for (const auto& st2 : steps)
          if (st2.first <= c - 1) {
            SetZoom(st2.second, st2.first, 1);
            break;
          }
      }
      return TRUE;
    }
    case IDV_FULL_SCREEN:
      if (m_fullScreen)
        LeaveFullScreen();
      else
        EnterFullScreen();
      return TRUE;
    case IDV_FILE_PRINT_PREVIEW:
      // The program's own preview window; the printing flags stay set while
      // it is open.
      DoPrintPreview();
      return TRUE;
    case IDV_SCROLL_UP: Scroll(SB_VERT, SB_LINEUP, 0); return TRUE;
    case IDV_SCROLL_DOWN: Scroll(SB_VERT, SB_LINEDOWN, 0); return TRUE;
    case IDV_SCROLL_LEFT: Scroll(SB_HORZ, SB_LINEUP, 0); return TRUE;
    case IDV_SCROLL_RIGHT: Scroll(SB_HORZ, SB_LINEDOWN, 0); return TRUE;
    case IDV_EDIT_LOCK: EditLock(); return TRUE;
    case IDV_EDIT_UNDO: UndoCommand(); return TRUE;
    case IDV_FILE_NEW: NewAlbumCommand(); return TRUE;
    case IDV_FILE_PRINT: CView::OnFilePrint(); return TRUE;
  }
  for (const Preset& p : kPresets)
    if (p.id == id) {
      SetPresetLayout(p.columns, p.rows);
      return TRUE;
    }
  if (IsObjectCommand(id)) return RunObjectCommand(id);
  if (IsDialogCommand(id)) return RunDialogCommand(id);
  if (IsToolCommand(id)) return RunToolCommand(id);
  if (IsTemplateCommand(id)) return RunTemplateCommand(id);
  return FALSE;
}

// Answers both the menu update and the execution of a command, and changes nothing. The check
// value is 1 or 0 for commands with a mark and -1 for those without. The tests after the switch
// override its result for the divisions and the command groups.
BOOL CQVView::IsCommandEnabled(UINT id, int* pCheck) {
  const AlbumState& st = GetAlbumState();
  CQVDoc* doc = GetDocument();
  int check = -1;
  BOOL enabled = TRUE;
  BOOL locked = st.editLocked;
  BOOL card = m_card >= 0 && GetCardWnd(m_card) != nullptr;
  int count = GetPageCount();
  switch (id) {
    case IDV_PAGE_PREV:
    case IDV_PAGE_FIRST: enabled = m_page > 0; break;
    case IDV_PAGE_NEXT:
    case IDV_PAGE_LAST: enabled = m_page < count - 1; break;
    case IDV_PAGE_NEW:
    case IDV_PAGE_INSERT:
    case IDV_PAGE_CLEAR:
    case IDV_PAGE_CUT:
    case IDV_PAGE_COPY:
    case IDV_PAGE_DELETE: enabled = !locked; break;
    case IDV_PAGE_PASTE: enabled = !locked && m_pPageClip; break;
    case IDV_PAPER_LANDSCAPE:
    case IDV_PAPER_PORTRAIT:
      enabled = CanChangePaperDirection();
      // True when the direction and the command agree: in portrait the landscape test is false on
      // both sides for the portrait command, so that one is marked.
      check = (st.paperDirection == 0) == (id == IDV_PAPER_LANDSCAPE) ? 1 : 0;
      break;
    case IDV_CARD_INSERT:
    case IDV_CARD_CUT:
    case IDV_CARD_COPY:
    case IDV_CARD_DELETE: enabled = card && !locked; break;
    case IDV_CARD_PASTE: enabled = card && m_pCardClip && !locked; break;
    case IDV_CARD_CLEAR: enabled = !locked && card && HasObjects(GetCardWnd(m_card)->m_pCard); break;
    case IDV_CARD_FORWARD: enabled = !locked && card && (m_page > 0 || m_card > 0); break;
    case IDV_CARD_BACK:
      enabled = !locked && card && (m_card + 1 < GetCardWndCount() || m_page + 1 < count);
      break;
    case IDV_LEAVE_CARD: enabled = !doc->m_referenceMode && m_card >= 0; break;
    case IDV_GRID: check = st.gridOn ? 1 : 0; break;
    case IDV_THUMB_MODE: check = m_thumbMode ? 1 : 0; break;
    case IDV_DISP_ACTUAL: check = m_dispMode == 1; break;
    case IDV_DISP_WHOLE: check = m_dispMode == 0; break;
    case IDV_DISP_WIDTH: check = m_dispMode == 2; break;
    case IDV_EDIT_LOCK: check = locked ? 1 : 0; break;
    case IDV_EDIT_UNDO: enabled = !locked && !doc->m_referenceMode && doc->UndoPages().GetCount() > 0; break;
    case IDV_FILE_NEW: enabled = !doc->m_referenceMode; break;
    case IDV_DISP_PERCENT: check = m_dispMode == 3; break;
    case IDV_CARD_COLOR: enabled = !locked; break;
    case IDV_FULL_SCREEN: check = m_fullScreen ? 1 : 0; break;
    case IDV_ZOOM_IN: {
      int c = GetZoomPercent(m_dispMode);
      std::vector<std::pair<int, int>> steps = BuildZoomSteps();
      // Zooming in normally ends at 200, but a fitted percentage above it is the first entry of
      // the list and can still be reached.
      enabled = c < 200 || (!steps.empty() && c < steps.front().first);
      break;
    }
    case IDV_ZOOM_OUT: enabled = GetZoomPercent(m_dispMode) > 1; break;
  }
  for (const Preset& p : kPresets)
    if (p.id == id) {
      enabled = !locked;
      check = IsCurrentLayout(p.columns, p.rows) ? 1 : 0;
    }
  if (IsObjectCommand(id)) enabled = IsObjectCommandEnabled(id);
  if (IsDialogCommand(id)) enabled = IsDialogCommandEnabled(id);
  if (IsToolCommand(id)) enabled = IsToolCommandEnabled(id);
  if (IsTemplateCommand(id)) enabled = IsTemplateCommandEnabled(id, &check);
  if (pCheck) *pCheck = check;
  return enabled;
}

void CQVView::OnCommandRange(UINT id) {
  // Tested again here, because a command message can arrive without its menu item having been
  // updated.
  if (IsCommandEnabled(id)) RunCommand(id);
}

void CQVView::OnUpdateCommandRange(CCmdUI* pCmdUI) {
  int check = -1;
  pCmdUI->Enable(IsCommandEnabled(pCmdUI->m_nID, &check));
  if (check >= 0) pCmdUI->SetCheck(check);
}

// ---------------------------------------------------------------- zoom

std::vector<std::pair<int, int>> CQVView::MergeZoomSteps(int w, int p) {
  // Merges the fixed steps with the page-width percentage w and the whole-page percentage p into
  // descending pairs of percentage and display mode. With w = 120 and p = 75 the list runs 200,
  // 150, 125, 120 in mode 2, 100, 75 in mode 0, 66 and so on; the fixed 75 is dropped as a
  // duplicate. The order relies on w not being smaller than p, as w is added first.
  std::vector<std::pair<int, int>> steps;
  bool wDone = false, pDone = false;
  for (int s : kZoomSteps) {
    bool skip = false;
    if (!wDone && w >= s) {
      steps.push_back({w, 2});
      wDone = true;
      skip = w == s;
    }
    if (!pDone && p >= s) {
      steps.push_back({p, 0});
      pDone = true;
      skip = skip || p == s;
    }
    if (!skip) steps.push_back({s, 3});
  }
  return steps;
}

std::vector<std::pair<int, int>> CQVView::BuildZoomSteps() { return MergeZoomSteps(GetZoomPercent(2), GetZoomPercent(0)); }

// Changes mode and percentage and decides where the page is scrolled to afterwards. Rules 0 and 1
// keep the relative position, with 0 or the middle for a direction that did not scroll; rule 2
// goes to the top left; rule 3 keeps the old offsets. The percentage counts only in mode 3.
void CQVView::SetZoom(int mode, int percent, int rule) {
  CWaitCursor wait;
  // Hidden while the page is laid out again, so that the cards are not
  // painted at their old places on the way.
  ShowWindow(SW_HIDE);
  m_dispMode = mode;
  if (mode == 3) m_zoomPercent = percent;
  CRect client;
  GetClientRect(&client);
  // Taken from the old page size, so this must come before LayoutPage.
  int limitX = m_pageWidth - (client.Width() - 16), limitY = m_pageHeight - (client.Height() - 16);
  double rx = 0, ry = 0;
  if (rule != 2) {
    double none = rule == 1 ? 0.5 : 0;
    rx = limitX <= 0 || m_scrollX < 0 ? none : (double)m_scrollX / limitX;
    ry = limitY <= 0 || m_scrollY < 0 ? none : (double)m_scrollY / limitY;
  }
  int oldX = m_scrollX, oldY = m_scrollY;
  m_scrollX = m_scrollY = 0;
  LayoutPage(client.Width(), client.Height());
  if (rule == 3) {
    m_scrollX = oldX;
    m_scrollY = oldY;
  } else {
    // With 400 pixels to scroll and an offset of 100 the share is 0.25; if the new page can scroll
    // by 800, the offset becomes 200. A page that now fits gives a negative value, which
    // UpdateScrollBars limits to 0.
    m_scrollX = (int)((m_pageWidth - (client.Width() - 16)) * rx);
    m_scrollY = (int)((m_pageHeight - (client.Height() - 16)) * ry);
  }
  UpdateScrollBars();
  MoveCardWnds();
  Invalidate();
  UpdateWindow();
  ShowWindow(SW_SHOW);
}

void CQVView::EnterFullScreen() {
  m_savedMode = m_dispMode;
  m_savedPercent = m_zoomPercent;
  m_savedScrollX = m_scrollX;
  m_savedScrollY = m_scrollY;
  // Maximised before SetZoom, so that the page width is fitted to the larger client area.
  if (CWnd* main = AfxGetMainWnd()) main->ShowWindow(SW_MAXIMIZE);
  SetZoom(2, 0, 0);
  m_fullScreen = TRUE;
}

void CQVView::LeaveFullScreen() {
  // Rule 3 takes the offsets it finds in m_scrollX and m_scrollY, so the saved ones are put back
  // before SetZoom is called.
  m_scrollX = m_savedScrollX;
  m_scrollY = m_savedScrollY;
  if (CWnd* main = AfxGetMainWnd()) main->ShowWindow(SW_RESTORE);
  SetZoom(m_savedMode, m_savedPercent, 3);
  m_fullScreen = FALSE;
}

// Compares with the default division of the view, not with that of the page on show.
BOOL CQVView::IsCurrentLayout(int columns, int rows) const { return m_defColumns == columns && m_defRows == rows; }

// Makes the division the view's default and applies it to the current page. If the user refuses,
// the old default returns, so the mark in the menu stays where it was.
BOOL CQVView::SetPresetLayout(int columns, int rows) {
  int oldC = m_defColumns, oldR = m_defRows;
  m_defColumns = columns;
  m_defRows = rows;
  // The default layout of new pages is the view's while the automatic
  // layout is off.
  AlbumState& st = GetAlbumState();
  int autoMode = st.autoLayout.mode;
  // GetDefaultLayout prefers the automatic layout while its mode is set, so the mode is 0 during
  // the change and restored afterwards.
  st.autoLayout.mode = 0;
  BOOL done = ChangePageLayout();
  st.autoLayout.mode = autoMode;
  if (!done) {
    m_defColumns = oldC;
    m_defRows = oldR;
  }
  return done;
}

// Copies the drawing bar's settings into the view. A bar assigned to the view is preferred to the
// one found globally; without a bar window the last values stay.
void CQVView::SyncDrawBar() {
  CDrawBar* bar = m_pDrawBar ? m_pDrawBar : CDrawBar::Find();
  if (!bar || !bar->GetSafeHwnd()) return;
  m_drawBarShown = bar->IsWindowVisible();
  m_drawStyle = bar->m_style;
  m_drawFill = bar->m_fill;
  m_drawLineWidth = CDrawBar::LineWidthOf(bar->m_thickness);
  m_drawColor = bar->m_color;
  m_drawRows = bar->GetRows();
  m_drawColumns = bar->GetColumns();
}
