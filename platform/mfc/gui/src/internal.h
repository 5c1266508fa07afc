// Internal state of the windowing library: one Impl per window (its handle
// is the Impl's address), the Qt widget behind it, control behaviour, and
// the helpers shared by the library's sources.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtesthook.h>
#include <commdlg.h>
#include "win/codepage.h"
#include "rc/resources.h"

#include <QtCore/QObject>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QList>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace afxq {

inline QString Q(LPCTSTR s) { return s ? QString::fromStdString(win::ToUtf8(s)) : QString(); }
inline QString Q(LPCTSTR s, int n) { return s ? QString::fromStdString(win::ToUtf8(std::string(s, (size_t)n))) : QString(); }
inline CString A(const QString& q) { return CString(win::FromUtf8(q.toStdString()).c_str()); }
inline std::string AS(const QString& q) { return win::FromUtf8(q.toStdString()); }
// The text the user put into a control with every character that code page
// 932 has no form for (an emoji, a rare kanji) taken out, so that it never
// comes out as a '?' nobody typed; rejected tells whether one was.
QString KeepCp932(const QString& typed, bool& rejected);
// A file chosen in a file dialog as the program sees it: a name that code
// page 932 cannot hold is given by its short alias, which the file
// functions take for it.
std::string ChosenPath(const QString& file);
// Whether the program can name a chosen file: a name code page 932 holds,
// or an existing file, which its alias names. A new name with a character
// outside the code page would come out with a '?' nobody typed.
bool NameableFile(const QString& file);
// The message that refuses such a name, asking for another.
std::string UnnameableFileText(const QString& file);
// One entry of a file dialog's type list: the description as the program
// wrote it, followed by its patterns in brackets (which the dialog reads)
// unless the description already ends with them, as "XML Files (*.xml)" does.
QString FileFilterEntry(const std::string& name, const std::string& patterns);
inline QColor QC(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF CR(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Behaviour of a window class implemented natively (the standard controls).
// Proc handles the class's own messages (BM_*, EM_*, LB_*, ...); handled is
// set when the message belongs to the control.
class ControlProc {
 public:
  virtual ~ControlProc() {}
  virtual LRESULT Proc(CWnd::Impl* w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) = 0;
  virtual void OnTextChanged(CWnd::Impl* w) {}
  virtual void OnStyleChanged(CWnd::Impl* w) {}
  // Whether the generic window paints (owner-drawn and custom windows).
  virtual bool CustomPaint() const { return false; }
  // The control's text, font or size changed: the text is fitted again.
  virtual void Refit(CWnd::Impl* w) {}
};

struct TimerEntry;
class EventBridge;

// Printers (print.cpp): the default printer ("PDF" when there is none), the
// default paper (DMPAPER_*) of a printer and the default orientation
// (DMORIENT_*), then a printer DC for a choice (paper and orientation 0:
// the defaults).
QString DefaultPrinterDevice();
bool IsPdfDevice(const QString& device);
// The suite's own PDF writer is the device "PDF". A printer queue of that
// name (the usual name of a PDF printer of the printing system) is listed
// with a mark, which a queue's name cannot hold (queue names have no
// blanks), so both are offered and told apart.
inline QString QueueMark() { return QString::fromUtf8(u8" (プリンタ)"); }
QString QueueOf(const QString& device);         // the queue a listed name stands for
QString ListedQueueName(const QString& queue);  // the listed name of a queue
// Hands a finished PDF job to a printer queue through the printing system's
// client; false when it could not be handed over.
bool SendToQueue(const QString& queue, const QString& file, const QString& title, int copies);
int DefaultPaperCode(const QString& device);
int DefaultOrientation();
HDC CreatePrinterDCFor(const QString& device, const QString& output, int paperCode, int orientation, int copies);
void SetCommDlgError(DWORD error);

}  // namespace afxq

struct CWnd::Impl {
  CWnd* wnd = nullptr;              // the object the messages go to
  bool tempObject = false;          // created by the framework, replaced by Attach/Subclass
  bool autoDelete = false;          // deleted after WM_NCDESTROY (framework-owned)
  std::vector<CWnd*> retired;       // framework objects replaced by a caller's object
  QPointer<QWidget> widget;
  afxq::EventBridge* bridge = nullptr;
  std::unique_ptr<afxq::ControlProc> control;
  std::string className;            // as registered ("Button", "Edit", "AfxWnd"...)
  std::string text;                 // window text (CP932), kept for windows without a native text
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  LONG_PTR userData = 0;
  std::map<std::string, HANDLE> props;
  HFONT font = nullptr;
  HICON iconBig = nullptr, iconSmall = nullptr;
  HMENU menu = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  SCROLLINFO scroll[2] = {};       // the window's own bars (SB_HORZ, SB_VERT); nTrackPos while dragging
  QPointer<QWidget> bars[2];        // their widgets, made when a bar is first shown
  QPointer<QWidget> barCorner;      // the square between the two
  int barSizing = 0;                // WM_SIZE sends caused by bars showing or hiding, nested
  std::map<UINT_PTR, QObject*> timers;
  QImage surface;                   // backing image of windows that paint themselves
  bool destroyed = false;
  bool inPaint = false;
  bool redraw = true;
  bool isDialog = false;
  int dialogBaseX = 8, dialogBaseY = 16;  // dialog base units (pixels) for MapDialogRect
  UINT defId = IDOK;
  bool centerOnShow = false;        // a dialog OnInitDialog did not move: centred when shown
  MSG lastMsg = {};
  bool defCalled = false;           // DefWindowProc was reached for the message being translated
  int modalResult = 0;
  bool modalEnded = false;
  void* modalLoop = nullptr;        // QEventLoop* of a running modal loop
  CWinThread* uiThread = nullptr;   // user-interface thread object the window belongs to
  std::vector<CWnd::Impl*> children;  // windows whose parent this is, top of the z-order first
  HWND Handle() { return reinterpret_cast<HWND>(this); }
};

namespace afxq {

CWnd::Impl* ImplOf(HWND h);              // null when not a live window
inline CWnd::Impl* ImplOf(const CWnd* w) { return w ? ImplOf(w->m_hWnd) : nullptr; }
QWidget* WidgetOf(HWND h);
HWND HandleOfWidget(const QWidget* w);   // nearest framework window of a widget
std::vector<CWnd::Impl*> AllWindows();
std::vector<HWND> ChildrenOf(HWND parent);  // top of the z-order first
// Places a child among its parent's children: insertAfter is HWND_TOP,
// HWND_BOTTOM or a sibling (the window goes right below it). Unlinking
// takes the window out of its parent's list.
void LinkChild(CWnd::Impl* w, HWND insertAfter);
void UnlinkChild(CWnd::Impl* w);

// Creates a window of a class for pWnd: builds the Qt widget (standard
// controls by class name, registered classes, generic windows), sets up
// the Impl and sends WM_CREATE. Returns FALSE on failure (the window is
// destroyed again when OnCreate returns -1).
BOOL CreateWindowFor(CWnd* pWnd, DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                     int cx, int cy, HWND parent, UINT id, LPVOID param, bool tempObject = false);
// Control widgets for the standard classes (controls.cpp). Returns null for
// a class that is not a standard control.
QWidget* CreateControlWidget(CWnd::Impl* w, const std::string& cls, QWidget* parent);
CWnd* NewControlObject(const std::string& cls);  // wrapper object of a standard class, or null
// The object for a window of a class: the registered factory's, else the
// standard control wrapper, else null.
CWnd* NewWindowObject(const std::string& cls);
// Creates a template's controls as children of a window that is no dialog
// (a form view) and gives it the template's font; answers the template's size
// in pixels.
CSize CreateTemplateChildren(CWnd* pWnd, const rc::DialogTemplate* t);
// Adds a template's DLGINIT strings to its list and combo boxes.
bool RunDlgInit(HWND hDlg, HINSTANCE hInst, LPCTSTR name);
// The generic widget of windows that paint themselves.
QWidget* CreateGenericWidget(CWnd::Impl* w, QWidget* parent);
// Gives a window's own enabled flag (WS_DISABLED) to its widget. Controls and
// top-level windows take it as Qt's enabled state. A child window that paints
// itself keeps Qt's state, so the windows inside it keep their look and their
// own flag (Qt would disable each of them); the input they would get is
// refused while the window is disabled.
void ApplyEnabled(CWnd::Impl* w);
// Whether a window and each window it lies in are enabled, that is whether
// input may reach it.
bool EnabledInTree(HWND h);
// A child window that paints itself, hidden while a message is handled, is
// hidden in Qt only before the next paint or turn of the loop (the window
// functions already treat it as hidden): shown again before that, it never
// left the screen, and neither it nor what lies under it is laid out or
// painted again. DeferHide answers whether it took the window; ResumeHidden
// takes a pending hide back; FlushHides makes the pending ones.
bool DeferHide(CWnd::Impl* w);
bool HidePending(const CWnd::Impl* w);
bool ResumeHidden(CWnd::Impl* w);
void FlushHides();
// Control notification helpers (send WM_COMMAND / WM_NOTIFY to the parent).
void NotifyCommand(CWnd::Impl* w, UINT code);
LRESULT NotifyParent(CWnd::Impl* w, UINT code, NMHDR* hdr);

void ApplyFont(CWnd::Impl* w);
QFont FontFromHandle(HFONT h);
QFont FontFromLogFont(const LOGFONT& lf);
QString MapFaceName(const char* face);
// Dialog base units of a font (pixels): average character width and height.
void DialogBaseUnits(const QFont& f, int& baseX, int& baseY);
HFONT DefaultGuiFont();
// Makes the font list and the standard faces, the screen's blank image and
// the program's icon set ready on a thread of its own while the program goes
// on with its start; FinishFontWarmUp waits for it.
void StartFontWarmUp();
void FinishFontWarmUp();
// The black image of the screen's size display DCs start from.
QImage BlankScreenImage(const QSize& size);
// The files of the program's icon set, by size, and their images (read once
// per set; a size whose file is missing or unreadable has a null image).
struct ProgramIcons {
  std::vector<std::pair<int, QString>> files;
};
ProgramIcons ProgramIconFiles();
std::vector<QImage> ProgramIconImages(const ProgramIcons& icons);

// Runs one modal loop until the window's modal state ends.
int RunModal(CWnd::Impl* w);
void EndModal(CWnd::Impl* w, int result);

// GDI: a DC painting into an image (the window surface or a bitmap).
HDC CreateSurfaceDC(HWND hWnd, bool paint);
void DeleteSurfaceDC(HDC hdc);
QImage* BitmapImage(HBITMAP h);
// Text as a memory DC draws it, in the DC's device pixels: where the
// baseline starts, the font and the clip in force (none when `clipped` is
// false). The printer DCs listen, to keep their pages' text as text.
struct DrawnText {
  QPointF baseline;
  QFont font;
  QColor color;  // the ink it was drawn in
  QString text;
  QRegion clip;
  bool clipped = false;
};
using TextListener = void (*)(HDC hdc, const DrawnText& text);
void SetTextListener(TextListener listener);
// A printer's page DC also draws into `page` (a painter on the page's vector
// copy, in device pixels) and sets *rasterOnly when it draws something only
// its image can show; null: the image alone.
void SetVectorPage(HDC hdc, QPainter* page, bool* rasterOnly);
HBITMAP NewBitmapFromImage(const QImage& img);
QPixmap IconPixmap(HICON h);
int CursorShapeOf(HCURSOR h);          // Qt::CursorShape of a system cursor, -1 for an image cursor
void MarkStockObject(HGDIOBJ h);       // DeleteObject leaves it alone
HICON NewIconFromImage(const QImage& img);
bool DibToImage(const BITMAPINFO* bmi, const void* bits, QImage& out, int startScan = 0, int scanLines = -1);

// Registered clipboard formats as MIME types (clipboard.cpp): the type of a
// registered format, empty for another; the format of such a type, else 0.
QString MimeOfFormat(UINT format);
UINT FormatOfMime(const QString& mime);

// A file drop list (a DROPFILES block, narrow or wide names) as the files'
// URLs, and URLs as a block of wide names (ole.cpp).
QList<QUrl> UrlsOfDropFiles(const std::string& block);
std::string DropFilesOfUrls(const QList<QUrl>& urls);

// Message boxes shown by the framework (user.cpp).
int ShowMessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);
int DefaultMessageBoxAnswer(UINT type);

// Key translation.
UINT VirtualKeyFromQt(int key);
int QtKeyFromVirtual(UINT vk);
extern bool g_shiftDown, g_ctrlDown, g_altDown;
extern HWND g_capture;  // SetCapture's window
// Repainting of windows that paint themselves (wnd.cpp).
void MarkInvalid(CWnd::Impl* w);
void MarkValid(CWnd::Impl* w);
void PaintNow(CWnd::Impl* w);
// Whether the window paints itself (the generic widget, not a Qt control).
bool PaintsItself(CWnd::Impl* w);
// An input method's composition going on in a window that paints itself
// keeps Qt's keyboard focus there: moved, Qt would commit the unfinished
// composition and the input method would start over. The focus the window
// gives meanwhile to a window inside it (the editor it opens on the
// composition) waits here, and that window shows the composition, until the
// composition ends (wnd.cpp, winfuncs.cpp SetFocus).
QPointer<QWidget>& ComposingWidget();
QPointer<QWidget>& PendingFocus();
// The scroll bars of a window that paints itself (winfuncs.cpp). They sit
// at the right and bottom edges, inside the widget and outside the client
// area. SyncScrollBars shows, hides and sets them from the style bits and
// the scroll state, and sends WM_SIZE when the client area changed;
// LayoutScrollBars only places them for the widget's size.
void SyncScrollBars(CWnd::Impl* w, bool notify = true);
void LayoutScrollBars(CWnd::Impl* w);
QSize ClientSizeOf(CWnd::Impl* w);
// Paint events of the framework's widgets in progress (they call into the
// windows' code): while one runs nothing may paint synchronously or pump
// Qt's events, which would nest painting.
int& PaintDepth();
struct PaintScope {
  PaintScope() { ++PaintDepth(); }
  ~PaintScope() { --PaintDepth(); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
};

bool IsGuiThread();

// The GUI thread's message queue (queue.cpp).
// Whether a PeekMessage or GetMessage at the current event loop level is
// collecting: input and timer ticks then wait in the queue as messages.
bool Collecting();
// Keeps a copy of an input event as the message msg until it is dispatched.
void HoldInput(const MSG& msg, QObject* target, QEvent* e);
// Whether e is a held event being delivered now; dispatchOnly is set when the
// caller of DispatchMessage already ran the pre-translation.
bool IsRedelivery(QEvent* e, bool* dispatchOnly);
// A character the bridge has made from a key and delivers next; a handler
// may take it out first with PeekMessage. Returns its serial.
unsigned long long QueueInput(const MSG& msg);
bool TakeQueuedInput(unsigned long long serial, MSG* out);
// The input event whose message the PreTranslateMessage chain is looking at.
// A DispatchMessage of that very message from the chain (a window that
// routes its keys itself) delivers the event to its window once, characters
// and all, as the message would be on Windows.
struct PreTranslating {
  MSG msg{};
  QPointer<QObject> target;
  QEvent* event = nullptr;
  bool dispatched = false;
};
PreTranslating*& CurrentPreTranslate();
// A timer tick while collecting (one per timer waits at a time).
void QueueTimer(HWND hWnd, UINT_PTR id, TIMERPROC proc);
bool QuitPending();
std::vector<QEventLoop*>& ModalLoops();
// Runs fn on the GUI thread and waits for it (direct call on the GUI thread).
void RunOnGuiThread(const std::function<void()>& fn);
void EnsureApplication();
// Starts following which keys are held down (for GetAsyncKeyState).
void WatchHeldKeys();
// Disabled texts in the system's grey text colour: Qt's own light grey
// vanishes on the dialog face.
void UseSystemDisabledText();
// The menu bar of a top-level window with a menu, laid across its top; its
// height (0 without a menu), which a frame keeps free of its bars.
int SyncMenuBar(HWND hWnd);
// The height a dialog's menu bar takes from the top of its widget: the
// dialog's client area starts below it (0 for every other window).
int ClientTop(const QWidget* qw);
// The same for the parent of a child window, whose position is given in
// its parent's client coordinates.
int ParentClientTop(const QWidget* child);
void UseOffscreenWithoutDisplay();  // before a QApplication is made
// Answers `--help` and `--version` (exit code 0) and refuses to start
// without a display (1); -1 when the program goes on (cmdline.cpp).
int AnswerCommandLine(int argc, char** argv);
// Whether the environment named a window system before the program touched it.
bool DisplayGivenAtStart();

// The window whose message this thread is serving (null outside any), and
// a scope that serves another (null: none, as in a thread's InitInstance).
HWND ServingWindow();
struct ServingScope {
  explicit ServingScope(HWND h);
  ~ServingScope();
  ServingScope(const ServingScope&) = delete;
  ServingScope& operator=(const ServingScope&) = delete;
  HWND saved;
};
// The user-interface thread object a window belongs to (through its parents
// and owners), or null; the one a window made now under parent belongs to.
CWinThread* UiThreadOfWindow(HWND h);
CWinThread* UiThreadForNewWindow(HWND parent);

// The run loop's watch while it waits for messages: whether a message the
// event loop delivered restarts idle processing (the thread's
// IsIdleMessage decides). Only messages delivered from the event loop count,
// not those a handler sends on.
struct IdleWatch {
  CWinThread* thread = nullptr;
  bool restart = false;
};
IdleWatch*& CurrentIdleWatch();
// A message the event loop delivers: noted by the watch, if one is active.
void NoteDelivered(const MSG& msg);

}  // namespace afxq

// Access to protected CWnd members from the library's own code.
struct AfxWndAccess {
  static LRESULT WndProc(CWnd* w, UINT m, WPARAM wp, LPARAM lp) { return w->WindowProc(m, wp, lp); }
  static int& ModalResult(CWnd* w) { return w->m_nModalResult; }
  static CDialog* AsDialog(CWnd* w);
  static const AFX_MSGMAP* MessageMap(const CCmdTarget* t) { return t->GetMessageMap(); }
};

// ---- controls (G2)
// Helpers shared by the sources of the standard and common controls.
#include <functional>
namespace afxq {
// The behaviour object of a control window, when it is of type P.
template <class P>
P* ProcOf(HWND h) {
  CWnd::Impl* w = ImplOf(h);
  return w ? dynamic_cast<P*>(w->control.get()) : nullptr;
}
// Positions in code page 932 bytes (what ANSI controls report) and back.
int QIndexToBytes(const QString& s, int qIndex);
int BytesToQIndex(const QString& s, int bytes);
// CP932-aware comparison (double-byte characters compare as byte pairs;
// ignoreCase folds ASCII letters only), like the ANSI list sorting.
int CompareAnsi(const char* a, const char* b, bool ignoreCase);
// Image of an image list entry (null pixmap for a bad handle or index).
QPixmap ImageListPixmap(HIMAGELIST h, int index);
// Sends WM_DRAWITEM for an owner-drawn control into an image of the
// control's size and returns it.
QImage OwnerDraw(CWnd::Impl* w, UINT ctlType, UINT itemId, UINT action, UINT state, DWORD_PTR itemData,
                 const QSize& size);
// Factories of the control sources (null when the class is not theirs).
QWidget* CreateStdControl(CWnd::Impl* w, const std::string& cls, QWidget* parent);
QWidget* CreateListControl(CWnd::Impl* w, const std::string& cls, QWidget* parent);
QWidget* CreateViewControl(CWnd::Impl* w, const std::string& cls, QWidget* parent);
QWidget* CreateMiscControl(CWnd::Impl* w, const std::string& cls, QWidget* parent);
// An edit window of the tree/list label editing; done(ok, text) runs once.
HWND CreateLabelEdit(HWND parent, const QRect& rc, const std::string& text,
                     std::function<void(bool, const std::string&)> done);
// Destroys a window once the current event is done (a handle posted to
// later could name a newer window at the same address).
void DestroyWindowLater(HWND h);
// Stores the chosen file names in an OPENFILENAME as the file dialogs
// answer them; FALSE when the buffer is too small.
BOOL StoreFileNames(LPOPENFILENAME ofn, const std::vector<std::string>& paths);
// The image combo box "ComboBoxEx32" (ctl_imagecombo.cpp).
QWidget* NewImageCombo(CWnd::Impl* w, QWidget* parent);
// The size grip of a "ScrollBar" with SBS_SIZEGRIP (ctl_sizegrip.cpp).
QWidget* NewSizeGrip(CWnd::Impl* w, QWidget* parent);
// Tool bar windows ("ToolbarWindow32") of the extension classes.
QWidget* CreateExtControl(CWnd::Impl* w, const std::string& cls, QWidget* parent);
}  // namespace afxq

// ---- metafiles (metafile.cpp)
namespace afxq {
// What a metafile handle holds: the recorded picture's bytes and the window
// it was drawn in (mapMode MM_ISOTROPIC / MM_ANISOTROPIC with its extents,
// else MM_TEXT).
struct MetaFileContent {
  QByteArray picture;
  int mapMode = MM_TEXT;
  SIZE winExt = {1, 1};
};
HMETAFILE NewMetaFile(const MetaFileContent& content);
bool MetaFileOf(HMETAFILE h, MetaFileContent& out);  // false for a handle that is no metafile
}  // namespace afxq
