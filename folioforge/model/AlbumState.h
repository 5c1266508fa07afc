// Program-wide state of the album program that the model reads: paper,
// zoom, grid, modes and the automatic layout. The application object owns
// the values; the model and the headless tests reach them here. Services
// that live above the model (the default templates, the page manager's
// thumbnails) are reached through the hooks, which stay empty without them.
#pragma once
#include <afxwin.h>

#include <functional>

class CCardObject;

struct AlbumAutoLayout {
  int mode = 0;        // 0 off, 1 automatic template, 2 registered template
  int arrangement = 0;
  int columns = 1;
  int rows = 1;
  int direction = 1;   // paper direction when the layout was set
};

struct AlbumState {
  // Paper in centimetres; direction 1 portrait, 0 landscape.
  double paperWidthCm = 21.0;
  double paperHeightCm = 29.7;
  int paperDirection = 1;
  // Display resolution of the current zoom, in dots per inch.
  double displayDpi = 96.0;
  BOOL editLocked = FALSE;
  BOOL referenceStart = FALSE;
  // The album row the command line named (-A, -C, -U): opened at start.
  BOOL albumNamed = FALSE;
  CString namedAlbum, namedGroup, namedUser;
  BOOL printing = FALSE;
  BOOL previewing = FALSE;
  BOOL renderingImages = FALSE;
  BOOL halftone = TRUE;
  // Print set-up flags: 0x08 smoothing, 0x10 marks drawn as regions.
  DWORD printFlags = 0;
  // Grid: switch and spacing in millimetres.
  BOOL gridOn = FALSE;
  double gridXmm = 5.0;
  double gridYmm = 5.0;
  COLORREF gridColor = 0xC0C0C0;
  // The custom colours every colour dialog of the program shares.
  COLORREF customColors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                               0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  // Open construction (-1 none) and its classification.
  long constructionNo = -1;
  DWORD constructionKbn = 0;
  int tempPosMode = 0;
  // The photo data folder, with its trailing delimiter, kept from start-up.
  CString dataFolder;
  AlbumAutoLayout autoLayout;

  // Sets the paper size from the direction: A4 portrait or landscape.
  void UpdatePaperSize();
};

// Services that the model calls upward.
struct AlbumHooks {
  // The default template card for even (0, 2, 4 ...) or odd page indexes;
  // a new card owned by the caller, or null.
  std::function<CCardObject*(BOOL bEven, int* pColumns, int* pRows)> loadDefaultTemplate;
  // TRUE when the card equals the default template's card.
  std::function<BOOL(CCardObject*)> matchesDefaultTemplate;
  // The page manager: rebuild thumbnails from a page on; refresh a range
  // (last -1 = to the end); loading state.
  std::function<void(int from)> rebuildThumbnails;
  std::function<void(int first, int last)> refreshThumbnails;
  std::function<void(BOOL loading)> setPageManagerLoading;
  // Clears the page manager's selection and shows the current page there.
  std::function<void(BOOL invalidate)> updatePageManager;
  // The status bar's automatic layout pane after the layout was switched off.
  std::function<void()> autoLayoutChanged;
  // The text of a photo's description from the photo database; FALSE when
  // it cannot be read (the file name is shown instead).
  std::function<BOOL(class CPictureObject*, CString&)> describePhoto;
  // Turns a photo object into an empty template frame (the templates').
  std::function<void(class CComDataObject*)> clearObjectData;
  // The program's text measuring on the screen (owned by the program);
  // null leaves the templates to their nominal metrics.
  std::function<class CTextMetrics*()> textMetrics;
  // The album read may belong to another construction: the program reloads
  // the field names of its construction.
  std::function<void()> reloadConstructionFields;
  // A progress bar in the main window's status bar, n steps of one; FALSE
  // when there is no bar to show it in.
  std::function<BOOL(int n)> beginStatusProgress;
  std::function<void()> stepStatusProgress;
  std::function<void()> endStatusProgress;
};

// The status bar's progress for the life of a scope (nothing without a bar).
class CStatusBarProgress {
 public:
  explicit CStatusBarProgress(int n);
  ~CStatusBarProgress();
  void Step();
  CStatusBarProgress(const CStatusBarProgress&) = delete;
  CStatusBarProgress& operator=(const CStatusBarProgress&) = delete;

 private:
  bool m_shown = false;
};

AlbumState& GetAlbumState();
AlbumHooks& GetAlbumHooks();

// Grid step in inches from a spacing in millimetres.
inline double GridStepInches(double mm) { return mm / 2.54 * 0.1; }
