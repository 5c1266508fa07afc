// Dialogs built from compiled templates: layout in dialog units, the modal
// loop, keyboard navigation (Tab, Enter, Escape) and the default button.
#include "internal.h"

#include <afxdlgs.h>

#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QVariant>
#include <QtWidgets/QApplication>

#include <map>
#include <tuple>
#include <vector>

using namespace afxq;

namespace {

// One font object per distinct template font; templates are few and the
// fonts live as long as the program.
HFONT TemplateFont(const rc::DialogTemplate* t) {
  // A template without a font of its own uses the common GUI font and skips the cache.
  if (!t->fontFace || !*t->fontFace) return DefaultGuiFont();
  static std::map<std::tuple<std::string, int, int, int, int>, HFONT> cache;
  // A negative height asks for the character height without internal leading. At 96 dots per inch
  // 9 points give -MulDiv(9, 96, 72) = -12; a size of 0 counts as 9.
  int height = -MulDiv(t->pointSize ? t->pointSize : 9, 96, 72);
  // The key holds each template value that goes into the font below, so two templates share a font
  // only if all of these agree.
  auto key = std::make_tuple(std::string(t->fontFace), height, (int)t->weight, (int)t->italic, (int)t->charset);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  LOGFONT lf = {};
  lf.lfHeight = height;
  lf.lfWeight = t->weight ? t->weight : FW_NORMAL;
  lf.lfItalic = t->italic;
  lf.lfCharSet = t->charset ? t->charset : SHIFTJIS_CHARSET;
  // lf was zeroed, so copying at most LF_FACESIZE - 1 characters leaves a terminator even when a
  // long name is cut.
  strncpy(lf.lfFaceName, t->fontFace, LF_FACESIZE - 1);
  HFONT f = CreateFontIndirect(&lf);
  cache[key] = f;
  return f;
}

// Tests whether Tab may stop here: the control must exist and be a tab stop, visible and enabled.
bool IsTabStop(HWND h) {
  CWnd::Impl* w = ImplOf(h);
  return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && ::IsWindowEnabled(h);
}

bool IsPushButton(CWnd::Impl* w) {
  if (!w || w->className != "Button") return false;
  DWORD t = w->style & 0x0F;
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}

// Sets the default push button look of the dialog's buttons.
void MarkDefaultButton(HWND hDlg, UINT defId) {
  for (HWND c : ChildrenOf(hDlg)) {
    CWnd::Impl* w = ImplOf(c);
    if (!IsPushButton(w)) continue;
    DWORD want = w->id == defId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    // Only buttons whose look changes get the message, which spares the others a redraw. Other
    // button types were skipped above, since a new style would turn a check box into a push
    // button.
    if ((w->style & 0x0F) != want) ::SendMessage(c, BM_SETSTYLE, want, TRUE);
  }
}

// A window of any class for a template item: the registered factory's
// object, the standard control wrapper, or a plain CWnd.
HWND CreateItem(HWND hDlg, const rc::DialogItem& it, int bx, int by) {
  std::string cls = it.className ? it.className : "Static";
  // The object is made on the heap before its window. If no window comes of it, it is deleted
  // below; otherwise autoDelete is set on the window's data, as no caller keeps a pointer to it.
  CWnd* obj = NewWindowObject(cls);
  if (!obj) obj = new CWnd;
  // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
  // height. With a base of 8 by 16, a place of (10, 10) becomes (20, 20) pixels.
  int x = MulDiv(it.x, bx, 4), y = MulDiv(it.y, by, 8);
  int cx = MulDiv(it.cx, bx, 4), cy = MulDiv(it.cy, by, 8);
  const char* text = it.text ? it.text : "";
  DWORD style = it.style | WS_CHILD;
  if (!CreateWindowFor(obj, it.exStyle, cls.c_str(), text, style, x, y, cx, cy, hDlg, it.id,
                       (LPVOID)it.creationData, true)) {
    // A failed creation may still have left a window attached, and then the object must not be
    // deleted under it.
    if (!obj->m_hWnd) delete obj;
    return nullptr;
  }
  HWND h = obj->m_hWnd;
  if (CWnd::Impl* w = ImplOf(h)) w->autoDelete = true;
  // An ordinal in place of a text names a picture. The low five bits of a static control's style
  // say whether it is an icon or a bitmap; other types ignore the ordinal.
  if (it.textOrdinal && cls == "Static") {
    DWORD type = it.style & 0x1F;
    LPCTSTR name = MAKEINTRESOURCE(it.textOrdinal);
    if (type == SS_ICON) {
      if (HICON ic = ::LoadIcon(AfxFindResourceHandle(name, MAKEINTRESOURCE(14)), name))
        ::SendMessage(h, STM_SETICON, (WPARAM)ic, 0);
    } else if (type == SS_BITMAP) {
      if (HBITMAP bm = ::LoadBitmap(AfxFindResourceHandle(name, MAKEINTRESOURCE(2)), name))
        ::SendMessage(h, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bm);
    }
  }
  return h;
}

// Keeps a dialog's menu bar across the dialog's width as it is resized.
class MenuBarFollower : public QObject {
 public:
  // The dialog's widget is passed as the parent, so Qt deletes the follower together with it.
  MenuBarFollower(HWND hDlg, QObject* parent) : QObject(parent), m_hDlg(hDlg) {}
  bool eventFilter(QObject* obj, QEvent* e) override {
    // The widget can outlive the dialog's window data, so the handle is looked up again on each
    // resize.
    if (e->type() == QEvent::Resize && obj == parent() && ImplOf(m_hDlg)) afxq::SyncMenuBar(m_hDlg);
    // The event is only watched; returning true would keep the widget from handling its own
    // resize.
    return false;
  }

 private:
  HWND m_hDlg;
};

// A dialog whose template names a menu shows it as a menu bar above its
// client area, as a frame does: the bar takes the top of the window, the
// controls keep their template places below it (client coordinates start
// under the bar) and the window grows by the bar's height. The bar's
// commands come to the dialog as WM_COMMAND.
void ShowMenuBar(HWND hDlg) {
  QWidget* qw = WidgetOf(hDlg);
  // An offset above 0 means the bar is already in place; going on would push the controls down a
  // second time.
  if (!qw || afxq::ClientTop(qw) > 0) return;
  int height = afxq::SyncMenuBar(hDlg);
  if (height <= 0) return;
  std::vector<QWidget*> children;
  for (HWND c = ::GetWindow(hDlg, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (QWidget* cw = WidgetOf(c)) children.push_back(cw);
  // From here on ClientTop reports the bar's height for this widget, which is how client
  // coordinates come to start below the bar.
  qw->setProperty("afxClientTop", height);
  // With a bar 20 pixels high, a control at widget position y = 10 moves to 30, which is still 10
  // in client coordinates.
  for (QWidget* cw : children) cw->move(cw->x(), cw->y() + height);
  qw->installEventFilter(new MenuBarFollower(hDlg, qw));
  qw->resize(qw->width(), qw->height() + height);
}

}  // namespace

namespace afxq {

// Gives 0 for a widget without a menu bar, so callers can add or subtract the result without
// asking first.
int ClientTop(const QWidget* qw) {
  if (!qw) return 0;
  QVariant v = qw->property("afxClientTop");
  return v.isValid() ? v.toInt() : 0;
}

// A widget that is a window of its own is placed on the screen and not inside its parent, so no
// offset applies to it.
int ParentClientTop(const QWidget* child) {
  return child && !child->isWindow() ? ClientTop(child->parentWidget()) : 0;
}

}  // namespace afxq

namespace afxq {
// Fills an existing window with a template's controls and returns the template's size in pixels,
// or 0 by 0 if there is no window or template. The window itself is not resized here.
CSize CreateTemplateChildren(CWnd* pWnd, const rc::DialogTemplate* t) {
  if (!pWnd || !pWnd->m_hWnd || !t) return CSize(0, 0);
  HFONT font = TemplateFont(t);
  int bx = 8, by = 16;
  DialogBaseUnits(FontFromHandle(font), bx, by);
  CWnd::Impl* w = pWnd->GetImpl();
  // Kept with the window so that MapDialogRect later scales by the same units as the controls were
  // placed with.
  w->dialogBaseX = bx;
  w->dialogBaseY = by;
  w->font = font;
  ApplyFont(w);
  HWND h = pWnd->m_hWnd;
  // Creating a control can run program code that destroys the parent, so the parent is looked up
  // before each item.
  for (int i = 0; i < t->itemCount && ImplOf(h); ++i) CreateItem(h, t->items[i], bx, by);
  return CSize(MulDiv(t->cx, bx, 4), MulDiv(t->cy, by, 8));
}
}  // namespace afxq

namespace afxq {
// Adds the DLGINIT strings of a template to its list and combo boxes.
bool RunDlgInit(HWND hDlg, HINSTANCE hInst, LPCTSTR name) {
  const rc::DlgInitTable* t = rc::FindDlgInit(hInst, name);
  if (!t) return false;
  for (int i = 0; i < t->count; ++i) {
    const rc::DlgInitItem& d = t->items[i];
    // The resource stores its own message codes for adding strings: 0x0403 is sent as CB_ADDSTRING
    // and 0x0401 as LB_ADDSTRING. Other codes are sent unchanged.
    UINT msg = d.message == 0x0403 ? CB_ADDSTRING : d.message == 0x0401 ? LB_ADDSTRING : d.message;
    // The copy gets a terminator of its own, so the text is bounded by its stored size.
    std::string s(d.text ? d.text : "", d.size);
    ::SendDlgItemMessage(hDlg, d.controlId, msg, 0, (LPARAM)s.c_str());
  }
  return true;
}
}  // namespace afxq

BOOL CWnd::ExecuteDlgInit(LPCTSTR lpszResourceName) {
  // A missing name or table is no error: a template need not have any list strings.
  if (!lpszResourceName) return TRUE;
  RunDlgInit(m_hWnd, AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCE(240)), lpszResourceName);
  return TRUE;
}

// Gives null for a null pointer and for windows that are not dialogs, so callers can test the
// result alone.
CDialog* AfxWndAccess::AsDialog(CWnd* w) {
  return w && w->IsKindOf(RUNTIME_CLASS(CDialog)) ? static_cast<CDialog*>(w) : nullptr;
}

// ---------------------------------------------------------------------------
// CDialog

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_nIDHelp(0), m_lpszTemplateName(nullptr), m_lpDialogTemplate(nullptr), m_pTemplate(nullptr),
      m_pParentWnd(nullptr), m_hResource(nullptr) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog() {
  m_pParentWnd = pParentWnd;
  // A small integer passed as the name is a resource ID: it is kept as it is and also serves as
  // the help ID.
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_nIDHelp = (UINT)(ULONG_PTR)lpszTemplateName;
    m_lpszTemplateName = lpszTemplateName;
  } else if (lpszTemplateName) {
    // A real name is copied and the pointer aimed at the copy, so the caller's string may go away
    // before the dialog is created.
    m_strTemplateName = lpszTemplateName;
    m_lpszTemplateName = m_strTemplateName;
  }
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog() {
  m_pParentWnd = pParentWnd;
  m_nIDHelp = nIDTemplate;
  m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
}

CDialog::~CDialog() {
  // Derived parts of the object are already destroyed here, so virtual calls made while the window
  // goes down end in CDialog's versions.
  if (m_hWnd && ImplOf(m_hWnd)) DestroyWindow();
}

// A template given directly wins over one found by name. For a name, the module that holds the
// resource is searched first, then the lookup is repeated without a module.
const rc::DialogTemplate* CDialog::FindTemplate() const {
  if (m_pTemplate) return m_pTemplate;
  if (m_lpDialogTemplate) return static_cast<const rc::DialogTemplate*>(m_lpDialogTemplate);
  if (!m_lpszTemplateName) return nullptr;
  HINSTANCE h = m_hResource ? m_hResource : AfxFindResourceHandle(m_lpszTemplateName, MAKEINTRESOURCE(5));
  const rc::DialogTemplate* t = rc::FindDialog(h, m_lpszTemplateName);
  if (!t) t = rc::FindDialog(nullptr, m_lpszTemplateName);
  return t;
}

// Builds the window and its controls, fills the lists, then sends WM_INITDIALOG. A modal dialog is
// left hidden for DoModal to show. Returns FALSE without a template, if the object already has a
// window, or if the window is destroyed on the way.
BOOL CDialog::CreateFromTemplate(const rc::DialogTemplate* t, CWnd* pParentWnd, BOOL bModal) {
  if (!t || m_hWnd) return FALSE;
  EnsureApplication();
  HFONT font = TemplateFont(t);
  int bx = 8, by = 16;
  DialogBaseUnits(FontFromHandle(font), bx, by);
  DWORD style = t->style;
  // Taken from the template before the modal case strips WS_CHILD.
  bool child = (style & WS_CHILD) != 0;
  // A modal dialog is a popup whatever its template says, and WS_VISIBLE is dropped so that it
  // can't appear half built.
  if (bModal) style = (style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  // A modeless dialog without a parent belongs to the main window.
  if (!bModal && !pParentWnd) {
    CWnd* main = AfxGetMainWnd();
    // The test against this keeps a dialog that is itself the main window from becoming its own
    // owner.
    if (main && main != this && main->GetSafeHwnd()) pParentWnd = main;
  }
  HWND hParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
  if (!child || bModal) {
    // Owned by the top-level window of the given parent.
    if (CWnd* top = pParentWnd ? pParentWnd->GetTopLevelParent() : nullptr) hParent = top->m_hWnd;
  }
  int x = MulDiv(t->x, bx, 4), y = MulDiv(t->y, by, 8);
  int cx = MulDiv(t->cx, bx, 4), cy = MulDiv(t->cy, by, 8);
  // With the owner's client area starting at (100, 80) on the screen, a template place of (20, 10)
  // pixels becomes (120, 90). DS_ABSALIGN means the template already holds screen coordinates.
  if (!(style & WS_CHILD) && hParent && !(style & DS_ABSALIGN)) {
    // Template positions of a popup are relative to the owner's client area.
    POINT p = {x, y};
    ::ClientToScreen(hParent, &p);
    x = p.x;
    y = p.y;
  }
  const char* cls = t->className && *t->className ? t->className : "#32770";
  // Created without WS_VISIBLE in every case; a visible modeless dialog is shown at the end, when
  // OnInitDialog has run.
  if (!CreateWindowFor(this, t->exStyle, cls, t->caption ? t->caption : "", style & ~WS_VISIBLE, x, y, cx, cy,
                       hParent, 0, nullptr)) {
    return FALSE;
  }
  CWnd::Impl* w = GetImpl();
  w->isDialog = true;
  w->dialogBaseX = bx;
  w->dialogBaseY = by;
  w->font = font;
  // IDOK stays the default unless a control below is a BS_DEFPUSHBUTTON; the first of these sets
  // the ID.
  w->defId = IDOK;
  ApplyFont(w);
  // A copy of the handle, so that the checks below can still ask about the window after it has
  // been destroyed.
  HWND hDlg = m_hWnd;
  bool haveDefault = false;
  for (int i = 0; i < t->itemCount; ++i) {
    const rc::DialogItem& it = t->items[i];
    HWND c = CreateItem(hDlg, it, bx, by);
    // Code run by a control's creation may have destroyed the dialog; w would then no longer be
    // usable.
    if (!ImplOf(hDlg)) return FALSE;
    if (c && !haveDefault && IsPushButton(ImplOf(c)) && (it.style & 0x0F) == BS_DEFPUSHBUTTON) {
      w->defId = it.id;
      haveDefault = true;
    }
  }
  if (t->menuName || t->menuOrdinal) {
    LPCTSTR mn = t->menuName ? t->menuName : MAKEINTRESOURCE(t->menuOrdinal);
    if (HMENU m = ::LoadMenu(AfxFindResourceHandle(mn, MAKEINTRESOURCE(4)), mn)) {
      ::SetMenu(hDlg, m);
      // Comes after the controls are created, because it moves the existing ones down below the
      // bar.
      ShowMenuBar(hDlg);
      if (!ImplOf(hDlg)) return FALSE;
    }
  }
  // The lists must be filled before WM_INITDIALOG: OnInitDialog loads the members through
  // UpdateData, and a list exchange can only select a string that is already there.
  if (m_lpszTemplateName) RunDlgInit(hDlg, m_hResource ? m_hResource : AfxFindResourceHandle(m_lpszTemplateName, MAKEINTRESOURCE(240)), m_lpszTemplateName);
  OnSetFont(CFont::FromHandle(font));
  // A modal dialog is centred whatever its template says, a modeless popup only with DS_CENTER, a
  // child not at all.
  bool center = !(style & WS_CHILD) && (bModal || (style & DS_CENTER));
  if (center) CenterWindow();
  // Remembered so that a move made by OnInitDialog shows up as a difference afterwards.
  CRect before;
  GetWindowRect(&before);
  HWND first = ::GetNextDlgTabItem(hDlg, nullptr, FALSE);
  // Runs OnInitDialog through the message map. A result other than 0 asks for the focus to be set
  // here; 0 means the handler has set it.
  LRESULT focus = ::SendMessage(hDlg, WM_INITDIALOG, (WPARAM)first, 0);
  if (!ImplOf(hDlg)) return FALSE;
  CRect after;
  GetWindowRect(&after);
  // A dialog its OnInitDialog placed itself stays there; the others are
  // centred again once shown (the window frame is known then).
  w = GetImpl();
  // If the rectangle differs, OnInitDialog chose a place or size of its own and the second
  // centring is left out.
  w->centerOnShow = center && before == after;
  if (focus) {
    // Looked up again, as OnInitDialog may have hidden, disabled or added controls.
    first = ::GetNextDlgTabItem(hDlg, nullptr, FALSE);
    if (first) GotoDlgCtrl(CWnd::FromHandle(first));
  }
  if (!bModal && (t->style & WS_VISIBLE)) {
    ShowWindow(SW_SHOW);
    if (w->centerOnShow) CenterWindow();
  }
  return TRUE;
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_nIDHelp = (UINT)(ULONG_PTR)lpszTemplateName;
    m_lpszTemplateName = lpszTemplateName;
  } else if (lpszTemplateName) {
    m_strTemplateName = lpszTemplateName;
    m_lpszTemplateName = m_strTemplateName;
  }
  // A null parent keeps the one given to the constructor.
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return CreateFromTemplate(FindTemplate(), m_pParentWnd, FALSE);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(const void* lpDialogTemplate, CWnd* pParentWnd) {
  return CreateIndirect(static_cast<const rc::DialogTemplate*>(lpDialogTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(const rc::DialogTemplate* pTemplate, CWnd* pParentWnd) {
  // Only the pointer is kept, and FindTemplate prefers it from now on, so the template must
  // outlive its use by this object.
  m_pTemplate = pTemplate;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return CreateFromTemplate(pTemplate, m_pParentWnd, FALSE);
}

BOOL CDialog::InitModalIndirect(const void* lpDialogTemplate, CWnd* pParentWnd) {
  return InitModalIndirect(static_cast<const rc::DialogTemplate*>(lpDialogTemplate), pParentWnd);
}

// Only stores what DoModal needs; the window is created there.
BOOL CDialog::InitModalIndirect(const rc::DialogTemplate* pTemplate, CWnd* pParentWnd) {
  m_pTemplate = pTemplate;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return pTemplate != nullptr;
}

// Runs the dialog and returns the value given to EndDialog, or -1 if there is no template or the
// window could not be created. The window is destroyed before the return, but the object and its
// members remain for the caller to read.
int CDialog::DoModal() {
  if (QCoreApplication::instance() && !IsGuiThread()) {
    // From a worker thread: the GUI thread runs the dialog, the worker waits.
    int r = -1;
    // The inner call finds itself on the GUI thread and takes the normal path. r can be captured
    // by reference because this thread waits for the call to finish.
    RunOnGuiThread([&] { r = DoModal(); });
    return r;
  }
  const rc::DialogTemplate* t = FindTemplate();
  if (!t) return -1;
  EnsureApplication();
  CWnd* owner = CWnd::GetSafeOwner(m_pParentWnd, nullptr);
  HWND hOwner = owner ? owner->GetSafeHwnd() : nullptr;
  // The owner is enabled again only if it was enabled on entry. A dialog opened over an already
  // blocked owner thus leaves it to the outer one to release it.
  bool reenable = hOwner && ::IsWindowEnabled(hOwner);
  // Done before the window is created, so the owner takes no input while OnInitDialog runs.
  if (reenable) ::EnableWindow(hOwner, FALSE);
  m_nModalResult = -1;
  int result = -1;
  // Set before creation, so that an EndDialog call inside OnInitDialog is treated as the end of a
  // modal dialog.
  m_bInModalLoop = TRUE;
  if (CreateFromTemplate(t, owner, TRUE)) {
    CWnd::Impl* w = GetImpl();
    // EndDialog may already have been called from OnInitDialog.
    bool ended = w->modalEnded;
    if (!ended) {
      ShowWindow(SW_SHOW);
      if (w->centerOnShow) CenterWindow();
      ::SetActiveWindow(m_hWnd);
      // A test hook that accepts the dialog stands in for the modal loop. Its own value is the
      // result unless the dialog was ended meanwhile, in which case the value given to EndDialog
      // counts.
      AfxTestHook* hook = AfxTestHook::Current();
      int hooked = 0;
      if (hook && hook->OnModalDialog(this, hooked)) {
        // Fetched again because the hook may have destroyed the window, which would leave the old
        // pointer dangling.
        w = GetImpl();
        result = w && w->modalEnded ? w->modalResult : hooked;
      } else if ((w = GetImpl()) && !w->modalEnded) {
        result = RunModal(w);
      } else if (w) {
        result = w->modalResult;
      }
    } else {
      result = w->modalResult;
    }
    if (CWnd::Impl* still = GetImpl()) {
      if (!still->modalEnded) still->modalResult = result;
      ::ShowWindow(m_hWnd, SW_HIDE);
    }
  }
  m_bInModalLoop = FALSE;
  // The owner must be enabled before the dialog is destroyed. With a disabled owner, the system
  // would hand activation to some other window.
  if (reenable && ImplOf(hOwner)) ::EnableWindow(hOwner, TRUE);
  if (m_hWnd && ImplOf(m_hWnd)) DestroyWindow();
  // The owner may have been closed while the dialog was open, so it is looked up before it is
  // activated.
  if (hOwner && ImplOf(hOwner)) ::SetActiveWindow(hOwner);
  m_nModalResult = result;
  return result;
}

// Does not destroy the window. A modal dialog has its loop ended and DoModal does the cleaning up;
// a modeless one only stores the result and is hidden.
void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  CWnd::Impl* w = GetImpl();
  if (!w) return;
  if (m_bInModalLoop || w->modalLoop) {
    EndModal(w, nResult);
  } else {
    // Modeless: the window is hidden; the caller destroys it.
    w->modalResult = nResult;
    w->modalEnded = true;
    ::ShowWindow(m_hWnd, SW_HIDE);
  }
}

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

void CDialog::NextDlgCtrl() const { CWnd::NextDlgCtrl(); }
void CDialog::PrevDlgCtrl() const { CWnd::PrevDlgCtrl(); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) { CWnd::GotoDlgCtrl(pWndCtrl); }

// Goes by message, so the handler in DefWindowProc stores the ID and also moves the default look
// to the new button.
void CDialog::SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessage(m_hWnd, DM_GETDEFID, 0, 0); }

BOOL CDialog::OnInitDialog() {
  // Loads the members into the controls. Overrides that touch objects attached by DDX_Control must
  // call this first, since the first exchange attaches them.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnSetFont(CFont*) {}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg || !m_hWnd) return FALSE;
  // A dialog inside another dialog (a page) leaves the keys to the outer one.
  // A property sheet is such an outer dialog without a dialog's key handling
  // of its own: its pages run it for it, so that Tab, Enter and Escape work
  // there as in any dialog.
  if (CWnd::Impl* w = GetImpl()) {
    // Only a child dialog has a containing window here; for a popup the parent is its owner and
    // must not take over its keys.
    CWnd::Impl* p = (w->style & WS_CHILD) ? ImplOf(w->parent) : nullptr;
    if (p && p->isDialog) {
      // The sheet's handle is passed on, so Tab moves through the sheet's own buttons as well as
      // the page's controls.
      if (p->wnd && p->wnd->IsKindOf(RUNTIME_CLASS(CPropertySheet)) && pMsg->message >= WM_KEYFIRST &&
          pMsg->message <= WM_KEYLAST)
        return ::IsDialogMessage(p->wnd->m_hWnd, pMsg);
      return FALSE;
    }
  }
  // Only keyboard messages are tried; mouse and other messages take their normal way.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) return ::IsDialogMessage(m_hWnd, pMsg);
  return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd::Impl* w = GetImpl();
  switch (message) {
    case DM_GETDEFID:
      // The ID is in the low word, and DC_HASDEFID in the high word marks it as valid.
      return w ? MAKELONG(w->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (w) {
        w->defId = (UINT)wParam;
        MarkDefaultButton(m_hWnd, w->defId);
      }
      return TRUE;
    case WM_CLOSE:
      // Closing a dialog's window is its Cancel button.
      ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(m_hWnd, IDCANCEL));
      // The window is not destroyed here: OnCancel decides, so an override that does not end the
      // dialog keeps it open.
      return 0;
    case WM_ERASEBKGND: {
      // The background is the brush the dialog answers to WM_CTLCOLORDLG.
      HBRUSH br = (HBRUSH)::SendMessage(m_hWnd, WM_CTLCOLORDLG, wParam, (LPARAM)m_hWnd);
      if (!br) return CWnd::DefWindowProc(message, wParam, lParam);
      RECT rc;
      ::GetClientRect(m_hWnd, &rc);
      ::FillRect((HDC)wParam, &rc, br);
      // Tells the sender that the background is already painted.
      return 1;
    }
    case WM_INITDIALOG:
      return TRUE;
    case WM_GETDLGCODE:
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

void CDialog::OnOK() {
  // UpdateData gives FALSE when a check failed; the user has then been told, and the dialog stays
  // open for a correction.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

// Skips UpdateData, so the members keep the values they had before the user's last edits.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

// ---------------------------------------------------------------------------
// Dialog keyboard and navigation (Win32 functions)

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
  // Works only for a window whose base units were stored at its creation. With a width base of 8,
  // a right edge of 50 units becomes 100 pixels.
  CWnd::Impl* w = ImplOf(hDlg);
  if (!w || !lpRect) return FALSE;
  int bx = w->dialogBaseX, by = w->dialogBaseY;
  lpRect->left = MulDiv(lpRect->left, bx, 4);
  lpRect->right = MulDiv(lpRect->right, bx, 4);
  lpRect->top = MulDiv(lpRect->top, by, 8);
  lpRect->bottom = MulDiv(lpRect->bottom, by, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  EnsureApplication();
  int bx = 8, by = 16;
  DialogBaseUnits(FontFromHandle((HFONT)GetStockObject(SYSTEM_FONT)), bx, by);
  // The width is in the low word and the height in the high word.
  return MAKELONG(bx, by);
}

namespace {
// Controls of a dialog in tab order; the controls of an embedded control
// parent (a property page, a child form) take its place in the order.
void TabOrder(HWND parent, std::vector<HWND>& out) {
  for (HWND h : ChildrenOf(parent)) {
    CWnd::Impl* w = ImplOf(h);
    if (!w) continue;
    // A container is replaced by its own controls, at any depth. One that is hidden or disabled is
    // listed as a single entry, so its controls stay out of reach, and IsTabStop then refuses the
    // entry itself.
    bool container = (w->exStyle & WS_EX_CONTROLPARENT) || (w->isDialog && (w->style & DS_CONTROL));
    if (container && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) TabOrder(h, out);
    else out.push_back(h);
  }
}
}  // namespace

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> all;
  TabOrder(hDlg, all);
  // hCtl is kept even if it is no tab stop, for example when it was just disabled, so that the
  // search knows where to start.
  std::vector<HWND> stops;
  for (HWND h : all)
    if (IsTabStop(h) || h == hCtl) stops.push_back(h);
  if (stops.empty()) return nullptr;
  int n = (int)stops.size();
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (stops[i] == hCtl) at = i;
  // With no starting control, or one outside the dialog, the answer is the first stop, or the last
  // one when going backwards.
  if (at < 0) {
    for (int i = 0; i < n; ++i) {
      HWND h = bPrevious ? stops[n - 1 - i] : stops[i];
      if (IsTabStop(h)) return h;
    }
    return nullptr;
  }
  for (int k = 1; k <= n; ++k) {
    // The double remainder keeps the index in range when going back: with n = 4 and at = 0, a step
    // of -1 gives (-1 % 4 + 4) % 4 = 3, the last stop. The last round, k = n, comes back to hCtl
    // itself.
    HWND h = stops[((at + (bPrevious ? -k : k)) % n + n) % n];
    if (IsTabStop(h)) return h;
  }
  return hCtl;
}

// Moves within one group and wraps at its ends. Unlike the tab search it looks only at direct
// children and does not ask for WS_TABSTOP.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> all = ChildrenOf(hDlg);
  int n = (int)all.size(), at = -1;
  for (int i = 0; i < n; ++i)
    if (all[i] == hCtl) at = i;
  if (at < 0) return nullptr;
  // The group: from the nearest WS_GROUP item at or before hCtl to the next one.
  int first = at;
  while (first > 0 && !(ImplOf(all[first])->style & WS_GROUP)) --first;
  // Starts one past hCtl, so a WS_GROUP on hCtl itself opens its group and does not close it. last
  // is the index after the group's end.
  int last = at + 1;
  while (last < n && !(ImplOf(all[last])->style & WS_GROUP)) ++last;
  int count = last - first;
  for (int k = 1; k < count; ++k) {
    // Wraps inside the group: with first = 2, last = 5 and at = 4, one step forward gives 2 + (2 +
    // 1) % 3 = 2, the group's first item.
    int i = first + (((at - first) + (bPrevious ? -k : k)) % count + count) % count;
    CWnd::Impl* w = ImplOf(all[i]);
    if ((w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return all[i];
  }
  // No other item of the group can be used, so the caller stays where it is.
  return hCtl;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  CWnd::Impl* w = ImplOf(hDlg);
  if (!w || !w->wnd) return FALSE;
  // A CDialog goes through its member function, which also records the result and handles the
  // modeless case.
  if (CDialog* d = AfxWndAccess::AsDialog(w->wnd)) d->EndDialog((int)nResult);
  else EndModal(w, (int)nResult);
  return TRUE;
}

// TRUE means the key was used up here and must not be dispatched to the control. Keys for windows
// outside the dialog are left alone.
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
  CWnd::Impl* dw = ImplOf(hDlg);
  if (!dw || !lpMsg) return FALSE;
  HWND hCtl = lpMsg->hwnd;
  if (hCtl != hDlg && !::IsChild(hDlg, hCtl)) return FALSE;
  CWnd::Impl* cw = ImplOf(hCtl);
  // Asks the focused control which keys it wants for itself. With the focus on the dialog itself
  // there is no control to ask, so no key is held back.
  UINT code = (hCtl && hCtl != hDlg) ? (UINT)::SendMessage(hCtl, WM_GETDLGCODE, lpMsg->wParam, (LPARAM)lpMsg) : 0;
  // Enter in a multiline edit with ES_WANTRETURN starts a new line and does not press the default
  // button.
  bool multilineEdit = cw && cw->className == "Edit" && (cw->style & ES_MULTILINE);
  UINT vk = (UINT)lpMsg->wParam;
  if (lpMsg->message == WM_CHAR) {
    // The characters of keys the dialog handled never reach the control.
    if (vk == '\t') return !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS));
    // Follows the same test as the key press below, so an Escape the dialog acted on does not
    // arrive a second time as a character.
    if (vk == 0x1b) return !(code & DLGC_WANTALLKEYS);
    if (vk == '\r') return !(code & DLGC_WANTALLKEYS) && !(multilineEdit && (cw->style & ES_WANTRETURN));
    return FALSE;
  }
  // The work is done on the key press; key releases pass through.
  if (lpMsg->message != WM_KEYDOWN) return FALSE;
  switch (vk) {
    case VK_TAB: {
      if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return FALSE;
      // The high bit of the key state says that Shift is down, which reverses the direction.
      bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
      HWND focus = ::GetFocus();
      // A focus outside this dialog is no starting point; with null the search begins at the first
      // or last stop.
      if (focus && focus != hDlg && !::IsChild(hDlg, focus)) focus = nullptr;
      // Focus may rest on an inner widget of a composite control.
      HWND from = hCtl != hDlg ? hCtl : focus;
      HWND next = ::GetNextDlgTabItem(hDlg, from, back);
      if (next) {
        if (dw->wnd) dw->wnd->GotoDlgCtrl(CWnd::FromHandle(next));
        else ::SetFocus(next);
      }
      // Tab is used up even if there is no control to go to.
      return TRUE;
    }
    case VK_ESCAPE:
      if (code & DLGC_WANTALLKEYS) return FALSE;
      ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(hDlg, IDCANCEL));
      // The command is sent even if the dialog has no Cancel button, so Escape still reaches
      // OnCancel.
      return TRUE;
    case VK_RETURN: {
      if (code & DLGC_WANTALLKEYS) return FALSE;
      if (multilineEdit && (cw->style & ES_WANTRETURN)) return FALSE;
      UINT id = dw->defId;
      // A push button that has the focus takes Enter in place of the default button, but only if
      // it is a direct child, as its ID is looked up in this dialog.
      if (IsPushButton(cw) && cw->parent == hDlg) id = cw->id;
      HWND hBtn = ::GetDlgItem(hDlg, (int)id);
      // A disabled button must not be triggered by Enter: the key is used up with a beep. A
      // missing button does not stop the command, so OnOK runs even in a dialog without an OK
      // button.
      if (hBtn && !::IsWindowEnabled(hBtn)) {
        MessageBeep(0);
        return TRUE;
      }
      ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)hBtn);
      return TRUE;
    }
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: {
      if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) return FALSE;
      // Arrow keys move only between buttons placed directly in this dialog; other controls get
      // them as normal input.
      if (!cw || cw->parent != hDlg || cw->className != "Button") return FALSE;
      HWND next = ::GetNextDlgGroupItem(hDlg, hCtl, vk == VK_LEFT || vk == VK_UP);
      if (next && next != hCtl) {
        ::SetFocus(next);
        // Selecting a radio button follows the focus, so the arrows also change the choice. For
        // other buttons only the focus moves, since a click would carry out their action.
        if (::SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) ::SendMessage(next, BM_CLICK, 0, 0);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}
