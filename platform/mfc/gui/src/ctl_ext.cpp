// Extension classes: bitmap buttons, and tool and status bars that keep
// themselves at the top or bottom of their parent.
#include "internal.h"

#include <afxext.h>

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include <strings.h>

namespace afxq {
namespace {

// Keeps a bar at the top or bottom edge of its parent when the parent
// resizes; a frame window lays its bars out itself.
class BarDocker : public QObject {
 public:
  BarDocker(HWND bar, bool top) : m_bar(bar), m_top(top) {}
  HWND m_bar;
  bool m_top;
  void Place() {
    // The bar is looked up by its handle on each call, so a bar without a window or a parent
    // widget is simply left alone.
    CWnd::Impl* b = ImplOf(m_bar);
    if (!b || !b->widget || !b->widget->parentWidget()) return;
    if (dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(b->parent))) return;
    // The bar's current style names its edge (it may be re-docked later).
    bool top = m_top;
    if (auto* cb = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(m_bar))) {
      DWORD align = cb->GetBarStyle() & CBRS_ALIGN_ANY;
      if (align & CBRS_ALIGN_BOTTOM) top = false;
      else if (align & CBRS_ALIGN_TOP) top = true;
    }
    // The bar keeps its height and takes the parent's full width. In a parent of 400 by 300, a bar
    // 28 high goes to y 0 at the top or y 272 at the bottom.
    QWidget* pw = b->widget->parentWidget();
    int h = b->widget->height();
    ::MoveWindow(m_bar, 0, top ? 0 : pw->height() - h, pw->width(), h, TRUE);
  }
  // Returning false lets the parent widget still handle its own resize.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) Place();
    return false;
  }
};

// The docker watches the parent's widget but is a child of the bar's widget, so it is deleted with
// the bar and Qt then drops the filter. Place runs once here because no resize need follow the
// creation.
void Dock(HWND bar, bool top) {
  CWnd::Impl* b = ImplOf(bar);
  if (!b || !b->widget || !b->widget->parentWidget()) return;
  auto* d = new BarDocker(bar, top);
  d->setParent(b->widget);
  b->widget->parentWidget()->installEventFilter(d);
  d->Place();
}

// One entry of the bar, button or separator. The widget pointer only records a child of the bar's
// box; Rebuild decides whether that widget is reused or deleted.
struct TbButton {
  UINT id = 0;
  UINT style = TBBS_BUTTON;
  int image = -1;
  QString text;  // drawn under the image
  QString tip;   // tooltip
  QWidget* widget = nullptr;
  int width = 8;  // of a separator
};

// The control's side of a tool bar. CToolBar writes into it through ApplyToolbar and SetStyle, and
// window messages reach the same buttons through Proc. Positions in buttons match the positions in
// CToolBar's own data.
class ToolbarProc : public ControlProc {
 public:
  QFrame* box = nullptr;
  QHBoxLayout* lay = nullptr;
  CWnd::Impl* self = nullptr;
  std::vector<TbButton> buttons;
  std::vector<QImage> images;
  QSize button{23, 22}, image{16, 15};
  // Image lists set through the control (they take precedence over images).
  HIMAGELIST normalList = nullptr, hotList = nullptr, disabledList = nullptr;

  // The normal picture comes from the image list if one is set, otherwise from the cut strip. Hot
  // and disabled lists fill the Active and Disabled modes; where they give nothing, Qt derives
  // those modes from the normal picture. A negative index or a missing picture gives a null icon,
  // which Rebuild tests for.
  QIcon IconFor(int index) const {
    QIcon icon;
    if (index < 0) return icon;
    if (normalList) {
      QPixmap pm = ImageListPixmap(normalList, index);
      if (!pm.isNull()) icon.addPixmap(pm, QIcon::Normal);
    } else if (index < (int)images.size()) {
      icon.addPixmap(QPixmap::fromImage(images[index]), QIcon::Normal);
    }
    if (hotList) {
      QPixmap pm = ImageListPixmap(hotList, index);
      if (!pm.isNull()) icon.addPixmap(pm, QIcon::Active);
    }
    if (disabledList) {
      QPixmap pm = ImageListPixmap(disabledList, index);
      if (!pm.isNull()) icon.addPixmap(pm, QIcon::Disabled);
    }
    return icon;
  }
  // Separators are passed over, since their ID need not name a command. The first match wins, and
  // -1 means none.
  int FindId(UINT id) const {
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i].id == id && !(buttons[i].style & TBBS_SEPARATOR)) return (int)i;
    return -1;
  }
  // Stores the style and carries it to the widget. The cast gives null for a separator, whose
  // style is then only stored. Checkable has to be set before checked, because Qt ignores
  // setChecked on a button that is not checkable. Neither call emits clicked, so no WM_COMMAND
  // goes out.
  void SetStyle(int i, UINT style) {
    buttons[i].style = style;
    if (auto* t = qobject_cast<QToolButton*>(buttons[i].widget)) {
      // A checked push button shows pressed, as a check box button does.
      t->setCheckable(style & (TBBS_CHECKBOX | TBBS_CHECKED));
      t->setChecked(style & (TBBS_CHECKED | TBBS_PRESSED));
      t->setEnabled(!(style & TBBS_DISABLED));
    }
  }

  // The bar's widgets made again from buttons. A widget of the same kind in
  // the same place is kept and set anew (texts, sizes and image lists change
  // every button at once, often a dozen times while a bar is being set up);
  // the others go and new ones are made.
  void Rebuild() {
    // The pointers move out of buttons first, so that each old widget is either claimed again by
    // position or deleted at the end.
    std::vector<QWidget*> old;
    for (auto& b : buttons) old.push_back(b.widget), b.widget = nullptr;
    Rebuild(std::move(old));
  }
  // Taking items out of the layout deletes only the layout items, the last stretch among them; the
  // widgets live on in old. The vector is taken by value because its slots are emptied as widgets
  // are claimed.
  void Rebuild(std::vector<QWidget*> old) {
    while (lay->count()) delete lay->takeAt(0);
    // A claimed slot is set to null so that the final loop does not delete a widget in use.
    // Positions beyond the old set give null, which leads to a new widget.
    auto take = [&old](size_t i) {
      QWidget* w = i < old.size() ? old[i] : nullptr;
      if (w) old[i] = nullptr;
      return w;
    };
    for (size_t i = 0; i < buttons.size(); ++i) {
      TbButton& b = buttons[i];
      QWidget* prev = take(i);
      if (b.style & TBBS_SEPARATOR) {
        // A tool button is no QFrame, so a place that changes from button to separator fails this
        // cast, and its old widget is deleted. Deleting a null prev does nothing.
        auto* sep = qobject_cast<QFrame*>(prev);
        if (!sep) {
          delete prev;
          sep = new QFrame(box);
          sep->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        }
        sep->setFixedWidth(b.width);
        b.widget = sep;
      } else {
        QIcon icon = IconFor(b.image);
        // A button without an image is made new, with the style's icon size.
        auto* t = icon.isNull() ? nullptr : qobject_cast<QToolButton*>(prev);
        if (t) {
          // A kept button still has its earlier connection. Without this, one click would send the
          // old command as well as the new one.
          QObject::disconnect(t, &QToolButton::clicked, nullptr, nullptr);
        } else {
          delete prev;
          t = new QToolButton(box);
          t->setAutoRaise(true);
          // A click on the bar leaves the keyboard focus where it was.
          t->setFocusPolicy(Qt::NoFocus);
        }
        t->setFixedSize(button);
        if (!icon.isNull()) {
          t->setIcon(icon);
          t->setIconSize(image);
        }
        t->setToolButtonStyle(b.text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        t->setText(b.text);
        t->setToolTip(b.tip);
        t->setCheckable(b.style & (TBBS_CHECKBOX | TBBS_CHECKED));
        t->setChecked(b.style & TBBS_CHECKED);
        t->setEnabled(!(b.style & TBBS_DISABLED));
        // The ID is copied for the lambda, because b refers into the buttons vector, whose entries
        // are replaced when the bar is set again.
        UINT id = b.id;
        CWnd::Impl* w = self;
        QObject::connect(t, &QToolButton::clicked, t, [w, id]() {
          if (!ImplOf(w->Handle())) return;
          // An owner set for the bar gets the commands in place of the parent.
          HWND target = w->owner ? w->owner : w->parent;
          ::SendMessage(target, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)w->Handle());
        });
        b.widget = t;
      }
      lay->addWidget(b.widget);
      // Qt leaves a child hidden when it is added to a parent that is already visible, so it is
      // shown explicitly.
      b.widget->show();
    }
    // Whatever was not claimed goes now: with five old widgets and three new buttons, the last two
    // are deleted. Claimed slots are null.
    for (QWidget* w : old) delete w;
    // The stretch takes the spare width and keeps the buttons packed at the left.
    lay->addStretch(1);
  }
  // Every known message counts as handled; only the default case takes that back.
  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    switch (msg) {
      case TB_SETIMAGELIST:
      case TB_SETHOTIMAGELIST:
      case TB_SETDISABLEDIMAGELIST: {
        // The message picks which of the three lists is replaced. The earlier handle goes back to
        // the caller, and nothing here destroys either list. The icons hold pixmaps taken from the
        // lists, so the bar has to be rebuilt to show new ones.
        HIMAGELIST& slot = msg == TB_SETIMAGELIST ? normalList : msg == TB_SETHOTIMAGELIST ? hotList : disabledList;
        HIMAGELIST old = slot;
        slot = (HIMAGELIST)lp;
        Rebuild();
        return (LRESULT)old;
      }
      case TB_GETIMAGELIST: return (LRESULT)normalList;
      case TB_GETHOTIMAGELIST: return (LRESULT)hotList;
      case TB_GETDISABLEDIMAGELIST: return (LRESULT)disabledList;
      case TB_SETBUTTONSIZE:
      case TB_SETBITMAPSIZE: {
        // Width is in the low word and height in the high word. A size with a zero side is refused
        // and leaves the bar as it was.
        QSize sz(LOWORD(lp), HIWORD(lp));
        if (sz.width() <= 0 || sz.height() <= 0) return FALSE;
        (msg == TB_SETBUTTONSIZE ? button : image) = sz;
        Rebuild();
        return TRUE;
      }
      case TB_GETBUTTONSIZE: return MAKELONG(button.width(), button.height());
      case TB_BUTTONCOUNT: return (LRESULT)buttons.size();
      case TB_ENABLEBUTTON:
      case TB_CHECKBUTTON: {
        int i = FindId((UINT)wp);
        if (i < 0) return FALSE;
        UINT st = buttons[i].style;
        // The wanted state is the low word of lp. Only its own bit changes, so a disabled button
        // keeps its check mark and the reverse.
        if (msg == TB_ENABLEBUTTON) st = LOWORD(lp) ? st & ~TBBS_DISABLED : st | TBBS_DISABLED;
        else st = LOWORD(lp) ? st | TBBS_CHECKED : st & ~TBBS_CHECKED;
        SetStyle(i, st);
        return TRUE;
      }
      case TB_ISBUTTONENABLED: {
        int i = FindId((UINT)wp);
        return i >= 0 && !(buttons[i].style & TBBS_DISABLED);
      }
      case TB_ISBUTTONCHECKED: {
        int i = FindId((UINT)wp);
        return i >= 0 && (buttons[i].style & TBBS_CHECKED);
      }
      default:
        handled = false;
        return 0;
    }
  }
};

// The window's control pointer takes ownership of the ToolbarProc, while the box and its layout
// belong to the Qt parent.
QWidget* NewToolbar(CWnd::Impl* w, QWidget* parent) {
  auto* p = new ToolbarProc;
  p->self = w;
  w->control.reset(p);
  p->box = new QFrame(parent);
  p->lay = new QHBoxLayout(p->box);
  p->lay->setContentsMargins(2, 2, 2, 2);
  p->lay->setSpacing(0);
  return p->box;
}

}  // namespace

// A null result means that the class name is not one made here.
QWidget* CreateExtControl(CWnd::Impl* w, const std::string& cls, QWidget* parent) {
  if (cls == "ToolbarWindow32") return NewToolbar(w, parent);
  return nullptr;
}

}  // namespace afxq

using namespace afxq;

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

// ---- CBitmapButton ------------------------------------------------------------------

CBitmapButton::CBitmapButton() {}

// All four old images go first, so a failed main image leaves the button with none. A missing
// optional image makes the result FALSE, but the others are still tried and those that load are
// used.
BOOL CBitmapButton::LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel,
                                LPCTSTR lpszBitmapResourceFocus, LPCTSTR lpszBitmapResourceDisabled) {
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!lpszBitmapResource || !m_bitmap.LoadBitmap(lpszBitmapResource)) return FALSE;
  BOOL ok = TRUE;
  if (lpszBitmapResourceSel) ok &= m_bitmapSel.LoadBitmap(lpszBitmapResourceSel);
  if (lpszBitmapResourceFocus) ok &= m_bitmapFocus.LoadBitmap(lpszBitmapResourceFocus);
  if (lpszBitmapResourceDisabled) ok &= m_bitmapDisabled.LoadBitmap(lpszBitmapResourceDisabled);
  if (m_hWnd) Invalidate();
  return ok;
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel, UINT nIDBitmapResourceFocus,
                                UINT nIDBitmapResourceDisabled) {
  return LoadBitmaps(MAKEINTRESOURCE(nIDBitmapResource), nIDBitmapResourceSel ? MAKEINTRESOURCE(nIDBitmapResourceSel) : nullptr,
                     nIDBitmapResourceFocus ? MAKEINTRESOURCE(nIDBitmapResourceFocus) : nullptr,
                     nIDBitmapResourceDisabled ? MAKEINTRESOURCE(nIDBitmapResourceDisabled) : nullptr);
}

// The button's caption is the base of the resource names: a button with the text "OK" needs "OKU"
// and "OKD", and takes "OKF" and "OKX" if they exist. The subclassing comes first because the
// caption is read through the attached window.
BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
  if (!SubclassDlgItem(nID, pParent)) return FALSE;
  CString name;
  GetWindowText(name);
  if (name.IsEmpty()) return FALSE;
  // The focused and disabled images are optional.
  if (!LoadBitmaps(name + "U", name + "D")) return FALSE;
  // Loading into a temporary lets a missing image pass without touching the result. Detach hands
  // the handle over, so the temporary does not delete it when it goes.
  CBitmap tmp;
  if (tmp.LoadBitmap(name + "F")) m_bitmapFocus.Attach(tmp.Detach());
  if (tmp.LoadBitmap(name + "X")) m_bitmapDisabled.Attach(tmp.Detach());
  SizeToContent();
  return TRUE;
}

// Only the size changes, to that of the main image; position, order and activation stay. Without a
// main image nothing happens.
void CBitmapButton::SizeToContent() {
  BITMAP bm = {};
  if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&bm)) return;
  SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Pressed comes before focused, and focused before disabled, but a state counts only if its image
// is loaded. A pressed and focused button without a pressed image thus shows the focused one, and
// the main image is the last resort.
void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (!lpDIS) return;
  CBitmap* pick = &m_bitmap;
  UINT state = lpDIS->itemState;
  if ((state & ODS_SELECTED) && m_bitmapSel.GetSafeHandle()) pick = &m_bitmapSel;
  else if ((state & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle()) pick = &m_bitmapFocus;
  else if ((state & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle()) pick = &m_bitmapDisabled;
  if (!pick->GetSafeHandle()) return;
  // The image is copied unscaled from its top left corner. The old object is selected back before
  // the DC is deleted, so that the bitmap is no longer held by a DC.
  HDC mem = ::CreateCompatibleDC(lpDIS->hDC);
  HGDIOBJ old = ::SelectObject(mem, pick->GetSafeHandle());
  const RECT& r = lpDIS->rcItem;
  ::BitBlt(lpDIS->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}

// ---- CControlBar ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::CControlBar() : m_dwStyle(0), m_dwDockStyle(0) {}
void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}
LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // Visible bars update their items from the owner's handlers.
  if (!m_hWnd || !IsWindowVisible()) return 0;
  CWnd* target = GetOwner();
  if (!target) target = GetParent();
  // The target may be any window, not only a frame; the cast just fits the signature.
  // CToolBar::OnUpdateCmdUI turns it back into a CCmdTarget, and another override should not rely
  // on frame members either.
  if (target) OnUpdateCmdUI(reinterpret_cast<CFrameWnd*>(target), (BOOL)wParam);
  return 0;
}
// Reports the window's present size whatever the flags ask for; CDialogBar replaces this with its
// template size.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CRect r;
  if (m_hWnd) GetWindowRect(&r);
  return CSize(r.Width(), r.Height());
}

// ---- CToolBar ----------------------------------------------------------------------------

struct CToolBar::Data {
  // ids and styles always have one entry per button. texts and widths may be shorter, as
  // SetButtons clears them, so they are resized or checked against their length before use.
  std::vector<UINT> ids;
  std::vector<UINT> styles;
  std::vector<std::string> texts;
  std::vector<QImage> images;
  std::vector<int> widths;  // separator widths, 0 = the standard one
  std::vector<int> imageOf; // each button's image, fixed when the buttons are set
  QSize button{23, 22}, image{16, 15};
};

CToolBar::CToolBar() : m_pData(new Data) {}
CToolBar::~CToolBar() { delete m_pData; }

// The bar as tall as its buttons and as wide as its parent.
static void PlaceToolbar(CToolBar* tb, CToolBar::Data* d) {
  tb->SetWindowPos(nullptr, 0, 0, tb->GetParent() ? CRect().Width() : 0, d->button.height() + 6,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (CWnd::Impl* w = ImplOf(tb->m_hWnd))
    if (w->widget && w->widget->parentWidget())
      w->widget->resize(w->widget->parentWidget()->width(), d->button.height() + 6);
}

// Copies everything the bar's data holds into the control and rebuilds its widgets. Without a
// window there is no ToolbarProc and only the data stays changed.
static void ApplyToolbar(CToolBar* tb, CToolBar::Data* d) {
  auto* p = ProcOf<ToolbarProc>(tb->m_hWnd);
  if (!p) return;
  p->images = d->images;
  p->button = d->button;
  p->image = d->image;
  // The buttons of an earlier set hand their widgets on to the new set,
  // which keeps those it can use and removes the rest (a bar whose buttons
  // are set again would otherwise keep the old ones under the new).
  std::vector<QWidget*> old;
  for (auto& b : p->buttons) old.push_back(b.widget);
  p->buttons.clear();
  // Counts the buttons that are not separators. It gives the image for a place without a fixed
  // one, such as a separator that SetButtonInfo has turned into a button.
  int img = 0;
  d->texts.resize(d->ids.size());
  for (size_t i = 0; i < d->ids.size(); ++i) {
    TbButton b;
    b.id = d->ids[i];
    b.style = d->styles[i];
    // A width of 0 leaves the default from TbButton, 8 pixels.
    if (i < d->widths.size() && d->widths[i] > 0) b.width = d->widths[i];
    if (!(b.style & TBBS_SEPARATOR)) {
      b.image = i < d->imageOf.size() && d->imageOf[i] >= 0 ? d->imageOf[i] : img;
      ++img;
      b.text = Q(d->texts[i].c_str());
      // The tooltip is the part of the command's string after the newline.
      if (tb->GetBarStyle() & CBRS_TOOLTIPS) {
        // The string "Open a file\nOpen" gives the tooltip "Open". A string without a newline
        // gives none.
        CString full;
        full.LoadString(b.id);
        int nl = full.Find('\n');
        if (nl >= 0) b.tip = Q((LPCTSTR)full.Mid(nl + 1));
      }
    }
    p->buttons.push_back(b);
  }
  p->Rebuild(std::move(old));
  PlaceToolbar(tb, d);
}

// A new text for one button whose bar is otherwise as its data says and
// keeps its button size: only that button is set anew, not the whole bar
// (a bar's texts are set one by one, a dozen times while it is set up).
// False when anything else differs, for the whole bar to be made again.
static bool ApplyToolbarText(CToolBar* tb, CToolBar::Data* d, int index) {
  // The control must agree with the data in count, sizes and images before a single button may be
  // changed on its own.
  auto* p = ProcOf<ToolbarProc>(tb->m_hWnd);
  if (!p || p->buttons.size() != d->ids.size() || p->button != d->button || p->image != d->image ||
      p->images.size() != d->images.size())
    return false;
  // Copies of a QImage share their cache key until one is modified, so equal keys show the same
  // picture without comparing pixels.
  for (size_t i = 0; i < d->images.size(); ++i)
    if (p->images[i].cacheKey() != d->images[i].cacheKey()) return false;
  for (size_t i = 0; i < d->ids.size(); ++i) {
    const TbButton& b = p->buttons[i];
    if (b.id != d->ids[i] || b.style != d->styles[i]) return false;
    // A separator's width is compared only if one was given. For buttons, the text at index is
    // left out of the comparison, since it is the one expected to differ.
    if (b.style & TBBS_SEPARATOR) {
      if (i < d->widths.size() && d->widths[i] > 0 && b.width != d->widths[i]) return false;
    } else if ((int)i != index && b.text != Q(d->texts[i].c_str())) {
      return false;
    }
  }
  TbButton& b = p->buttons[index];
  auto* t = qobject_cast<QToolButton*>(b.widget);
  // Nothing has been changed up to here, so the caller can still rebuild the whole bar.
  if (!t) return false;
  b.text = Q(d->texts[index].c_str());
  t->setToolButtonStyle(b.text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
  t->setText(b.text);
  PlaceToolbar(tb, d);
  return true;
}

// The low word of dwStyle holds the bar styles and the high word the window styles. m_dwStyle is
// set before the docking, which reads the alignment from it. The width of 100 is only a start;
// outside a frame window, Dock stretches the bar to its parent.
BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  m_dwStyle = dwStyle & 0xFFFF;
  CRect r(0, 0, 100, m_pData->button.height() + 6);
  if (!CWnd::Create(TOOLBARCLASSNAME, nullptr, (dwStyle & 0xFFFF0000u) | WS_CHILD, r, pParentWnd, nID)) return FALSE;
  Dock(m_hWnd, !(m_dwStyle & CBRS_ALIGN_BOTTOM));
  return TRUE;
}
BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID) { return Create(pParentWnd, dwStyle, nID); }

// The sizes must be set before LoadBitmap, which cuts the strip by the image width. Each button is
// 7 pixels larger than its image both ways, so 16 by 15 gives 23 by 22. SetButtons comes last and
// puts images and commands together.
BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName) {
  const rc::ToolbarTemplate* t =
      rc::FindToolbar(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCE(rc::kToolbar)), lpszResourceName);
  if (!t) return FALSE;
  m_pData->image = QSize(t->width, t->height);
  m_pData->button = QSize(t->width + 7, t->height + 7);
  std::vector<UINT> ids;
  for (int i = 0; i < t->count; ++i) ids.push_back(t->items[i]);
  if (!LoadBitmap(lpszResourceName)) return FALSE;
  return SetButtons(ids.data(), (int)ids.size());
}
BOOL CToolBar::LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName) {
  CBitmap bmp;
  if (!bmp.LoadBitmap(lpszResourceName)) return FALSE;
  QImage* img = BitmapImage((HBITMAP)bmp.GetSafeHandle());
  if (!img) return FALSE;
  // The button face colour of the strip (light grey) is transparent, and in
  // true-colour strips magenta as well.
  BITMAP bm = {};
  bmp.GetBitmap(&bm);
  bool trueColour = bm.bmBitsPixel >= 24;
  QImage src = img->convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < src.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(src.scanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      // The mask removes the alpha byte so that only the colour is compared. Writing 0 makes the
      // pixel fully transparent.
      QRgb c = line[x] & 0xFFFFFF;
      if (c == 0xC0C0C0 || (trueColour && c == 0xFF00FF)) line[x] = 0;
    }
  }
  m_pData->images.clear();
  // The lower bound of 1 keeps the loop moving when the image width is 0. A strip 88 wide with
  // images of 16 gives five pictures, and the last 8 columns are dropped.
  int cx = std::max(1, m_pData->image.width());
  for (int x = 0; x + cx <= src.width(); x += cx) m_pData->images.push_back(src.copy(x, 0, cx, src.height()));
  // Without buttons the pictures just wait in the data; SetButtons brings them to the control.
  if (!m_pData->ids.empty()) ApplyToolbar(this, m_pData);
  return TRUE;
}
BOOL CToolBar::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }

// Starts the bar afresh, dropping earlier texts and widths. ID 0 makes a separator and uses up no
// picture: 101, 0, 102 get images 0, -1 and 1. A null array makes nIDCount separators, which
// SetButtonInfo can fill in later.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  m_pData->ids.clear();
  m_pData->styles.clear();
  m_pData->texts.clear();
  m_pData->widths.clear();
  m_pData->imageOf.clear();
  int image = 0;
  for (int i = 0; i < nIDCount; ++i) {
    UINT id = lpIDArray ? lpIDArray[i] : 0;
    m_pData->ids.push_back(id);
    m_pData->styles.push_back(id == 0 ? TBBS_SEPARATOR : TBBS_BUTTON);
    m_pData->imageOf.push_back(id == 0 ? -1 : image++);
  }
  ApplyToolbar(this, m_pData);
  return TRUE;
}
int CToolBar::GetCount() const { return (int)m_pData->ids.size(); }
// The first match wins, so a search for 0 finds the first separator made by SetButtons. The result
// is -1 if there is none.
int CToolBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_pData->ids.size(); ++i)
    if (m_pData->ids[i] == nIDFind) return (int)i;
  return -1;
}
UINT CToolBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_pData->ids[nIndex] : 0;
}
// The rectangle is emptied before the other checks, so a bad index or a bar without its control
// gives an empty one.
void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  auto* p = ProcOf<ToolbarProc>(m_hWnd);
  if (!lpRect) return;
  *lpRect = {0, 0, 0, 0};
  if (!p || nIndex < 0 || nIndex >= (int)p->buttons.size() || !p->buttons[nIndex].widget) return;
  // Buttons set again (SetButtonInfo, SetSizes) have their places only once
  // the bar's layout ran: it runs now, so that a control put over a
  // separator lands there and not over the first buttons.
  if (p->lay) p->lay->activate();
  // QRect's right and bottom are the last pixels inside, while a RECT ends one past them. A button
  // at left 2 with width 23 has right() 24 and so gives 25.
  QRect r = p->buttons[nIndex].widget->geometry();
  *lpRect = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}
UINT CToolBar::GetButtonStyle(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return 0;
  // The control's state (changed through GetToolBarCtrl too) when it exists.
  auto* p = ProcOf<ToolbarProc>(m_hWnd);
  if (p && nIndex < (int)p->buttons.size()) return p->buttons[nIndex].style;
  return m_pData->styles[nIndex];
}
// The style goes into both the bar's data and the control. If only the control had it, the next
// ApplyToolbar would bring the old style back.
void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  m_pData->styles[nIndex] = nStyle;
  auto* p = ProcOf<ToolbarProc>(m_hWnd);
  if (!p || nIndex >= (int)p->buttons.size()) return;
  p->SetStyle(nIndex, nStyle);
}
void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  m_pData->ids[nIndex] = nID;
  m_pData->styles[nIndex] = nStyle;
  // New entries are 0, which stands for the standard width. Giving a separator 120 here makes a
  // gap of 120 pixels, whose place GetItemRect then tells for a control to be put there.
  m_pData->widths.resize(m_pData->ids.size());
  // A separator takes iImage as its width.
  m_pData->widths[nIndex] = (nStyle & TBBS_SEPARATOR) ? iImage : 0;
  ApplyToolbar(this, m_pData);
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  m_pData->button = QSize(sizeButton.cx, sizeButton.cy);
  m_pData->image = QSize(sizeImage.cx, sizeImage.cy);
  if (!m_pData->ids.empty()) ApplyToolbar(this, m_pData);
}

// Separators take no text, and a null text counts as empty. The button size is worked out anew
// from the image and the texts, which replaces a size given through SetSizes.
BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText) {
  if (nIndex < 0 || nIndex >= GetCount() || (m_pData->styles[nIndex] & TBBS_SEPARATOR)) return FALSE;
  m_pData->texts.resize(m_pData->ids.size());
  m_pData->texts[nIndex] = lpszText ? lpszText : "";
  // Every button takes the size of the widest text under the image.
  auto* p = ProcOf<ToolbarProc>(m_hWnd);
  // Measured with the bar's own font when the control exists, otherwise with the default font.
  QFontMetrics fm(p && p->box ? p->box->font() : QFont());
  int textW = 0;
  bool any = false;
  for (const std::string& t : m_pData->texts) {
    if (t.empty()) continue;
    any = true;
    textW = std::max(textW, fm.horizontalAdvance(Q(t.c_str())));
  }
  QSize img = m_pData->image;
  const QSize before = m_pData->button;
  // With a 16 by 15 image, a widest text of 40 and a font height of 14, the size is max(23, 48) by
  // 15 + 7 + 14, so 48 by 36. Once no text is left it falls back to 23 by 22.
  m_pData->button = any ? QSize(std::max(img.width() + 7, textW + 8), img.height() + 7 + fm.height())
                        : QSize(img.width() + 7, img.height() + 7);
  // A new size concerns every button, so the short way is open only when the size stayed the same.
  // It may still decline, and then the whole bar is made again.
  if (m_pData->button == before && ApplyToolbarText(this, m_pData, nIndex)) return TRUE;
  ApplyToolbar(this, m_pData);
  return TRUE;
}
// texts can be shorter than the button list, so the index is checked against texts itself.
CString CToolBar::GetButtonText(int nIndex) const {
  if (nIndex < 0 || nIndex >= (int)m_pData->texts.size()) return CString();
  return CString(m_pData->texts[nIndex].c_str());
}
void CToolBar::GetButtonText(int nIndex, CString& rString) const { rString = GetButtonText(nIndex); }

CToolBarCtrl& CToolBar::GetToolBarCtrl() const {
  // The bar is the control's window: the control class only adds messages.
  return *reinterpret_cast<CToolBarCtrl*>(const_cast<CToolBar*>(this));
}

namespace {
// Command UI of one tool bar button: enabled and checked states become the
// button's style.
class CToolButtonCmdUI : public CCmdUI {
 public:
  CToolBar* bar = nullptr;
  // m_bEnableChanged tells DoUpdate that a handler has decided the state, so the button is not
  // disabled for want of one.
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
    UINT style = bar->GetButtonStyle((int)m_nIndex);
    UINT want = bOn ? style & ~TBBS_DISABLED : style | TBBS_DISABLED;
    // These updates run again and again while the program is idle, so the widget is touched only
    // when the style really changes.
    if (want != style) bar->SetButtonStyle((int)m_nIndex, want);
  }
  void SetCheck(int nCheck) override {
    m_nCheck = nCheck;
    UINT style = bar->GetButtonStyle((int)m_nIndex);
    // Any value other than 0 counts as checked; a button has no third state here.
    UINT want = nCheck ? style | TBBS_CHECKED : style & ~TBBS_CHECKED;
    if (want != style) bar->SetButtonStyle((int)m_nIndex, want);
  }
  void SetText(LPCTSTR) override {}
};
}  // namespace

// One command object serves all buttons in turn, with index and ID set before each DoUpdate. With
// bDisableIfNoHndler, a button whose command has no handler is disabled. Separators carry no
// command and are skipped.
void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CCmdTarget* target = reinterpret_cast<CCmdTarget*>(pTarget);
  if (!target) return;
  CToolButtonCmdUI ui;
  ui.bar = this;
  ui.m_pOther = this;
  ui.m_nIndexMax = (UINT)GetCount();
  for (int i = 0; i < GetCount(); ++i) {
    UINT id = GetItemID(i);
    if (id == 0 || (GetButtonStyle(i) & TBBS_SEPARATOR)) continue;
    ui.m_nIndex = (UINT)i;
    ui.m_nID = id;
    ui.DoUpdate(target, bDisableIfNoHndler);
  }
}

// ---- CToolBarCtrl ------------------------------------------------------------------------

#define TBSEND(m, w, l) ::SendMessage(m_hWnd, m, (WPARAM)(w), (LPARAM)(l))
// Returns the list that was set before. A null p clears the list, after which the buttons show the
// pictures of the strip again.
CImageList* CToolBarCtrl::SetImageList(CImageList* p) {
  return CImageList::FromHandle((HIMAGELIST)TBSEND(TB_SETIMAGELIST, 0, p ? p->GetSafeHandle() : nullptr));
}
CImageList* CToolBarCtrl::GetImageList() const { return CImageList::FromHandle((HIMAGELIST)TBSEND(TB_GETIMAGELIST, 0, 0)); }
CImageList* CToolBarCtrl::SetHotImageList(CImageList* p) {
  return CImageList::FromHandle((HIMAGELIST)TBSEND(TB_SETHOTIMAGELIST, 0, p ? p->GetSafeHandle() : nullptr));
}
CImageList* CToolBarCtrl::GetHotImageList() const {
  return CImageList::FromHandle((HIMAGELIST)TBSEND(TB_GETHOTIMAGELIST, 0, 0));
}
CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* p) {
  return CImageList::FromHandle((HIMAGELIST)TBSEND(TB_SETDISABLEDIMAGELIST, 0, p ? p->GetSafeHandle() : nullptr));
}
CImageList* CToolBarCtrl::GetDisabledImageList() const {
  return CImageList::FromHandle((HIMAGELIST)TBSEND(TB_GETDISABLEDIMAGELIST, 0, 0));
}
// Each side has to fit in 16 bits. The control refuses a zero side and rebuilds its buttons for
// any other size.
BOOL CToolBarCtrl::SetButtonSize(CSize size) { return (BOOL)TBSEND(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
BOOL CToolBarCtrl::SetBitmapSize(CSize size) { return (BOOL)TBSEND(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
DWORD CToolBarCtrl::GetButtonSize() const { return (DWORD)TBSEND(TB_GETBUTTONSIZE, 0, 0); }
BOOL CToolBarCtrl::EnableButton(int nID, BOOL bEnable) { return (BOOL)TBSEND(TB_ENABLEBUTTON, nID, MAKELONG(bEnable, 0)); }
BOOL CToolBarCtrl::CheckButton(int nID, BOOL bCheck) { return (BOOL)TBSEND(TB_CHECKBUTTON, nID, MAKELONG(bCheck, 0)); }
// An ID that is not on the bar reads as disabled, just as it reads as unchecked below.
BOOL CToolBarCtrl::IsButtonEnabled(int nID) const { return (BOOL)TBSEND(TB_ISBUTTONENABLED, nID, 0); }
BOOL CToolBarCtrl::IsButtonChecked(int nID) const { return (BOOL)TBSEND(TB_ISBUTTONCHECKED, nID, 0); }
int CToolBarCtrl::GetButtonCount() const { return (int)TBSEND(TB_BUTTONCOUNT, 0, 0); }
#undef TBSEND

// ---- CStatusBar -----------------------------------------------------------------------------

struct CStatusBar::Data {
  // cx is the width of the content alone; LayoutPanes adds 6 pixels to it for each fixed pane.
  struct Pane {
    UINT id;
    UINT style;
    int cx;
  };
  std::vector<Pane> panes;
};

CStatusBar::CStatusBar() : m_pData(new Data) {}
CStatusBar::~CStatusBar() { delete m_pData; }

// Right edges of the panes: fixed panes at their width, the stretchy one
// (SBPS_STRETCH, or the first) takes what is left.
static void LayoutPanes(CStatusBar* bar, CStatusBar::Data* d) {
  // In a client 400 wide, a stretchy pane followed by panes of 40 and 30 leaves 400 - 46 - 36 =
  // 318. The edges are then 318, 364 and -1, the last meaning the right end of the bar.
  if (!bar->m_hWnd || d->panes.empty()) return;
  CRect rc;
  bar->GetClientRect(&rc);
  int fixed = 0, stretch = -1;
  for (size_t i = 0; i < d->panes.size(); ++i) {
    if (d->panes[i].style & SBPS_STRETCH) stretch = (int)i;
    else fixed += d->panes[i].cx + 6;
  }
  // Without a stretchy pane the first one takes that part, so its own width is taken out of the
  // fixed sum again.
  if (stretch < 0) stretch = 0, fixed -= d->panes[0].cx + 6;
  std::vector<int> edges;
  int x = 0;
  for (size_t i = 0; i < d->panes.size(); ++i) {
    // On a bar narrower than its fixed panes the stretchy pane shrinks to 0 and does not go
    // negative.
    x += (int)i == stretch ? std::max(0, (int)rc.Width() - fixed) : d->panes[i].cx + 6;
    edges.push_back(i + 1 == d->panes.size() ? -1 : x);
  }
  ::SendMessage(bar->m_hWnd, WM_USER + 4, (WPARAM)edges.size(), (LPARAM)edges.data());
}

namespace {
class StatusResize : public QObject {
 public:
  StatusResize(CStatusBar* b) : bar(b) {}
  CStatusBar* bar;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize && bar->m_hWnd && ImplOf(bar->m_hWnd)) {
      // Panes follow the bar's width.
      struct Access : CStatusBar {
        // m_pData is not open to this class. Naming the member through a derived class is allowed
        // and yields a pointer to a member of CStatusBar, which then works on the bar itself.
        static CStatusBar::Data* Of(CStatusBar* s) { return s->*(&Access::m_pData); }
      };
      LayoutPanes(bar, Access::Of(bar));
    }
    return false;
  }
};
}  // namespace

// The height follows the font, with 8 pixels added; outside a frame window the width comes from
// Dock. The resize filter belongs to the bar's widget and goes with it.
BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  m_dwStyle = dwStyle & 0xFFFF;
  if (!CWnd::Create(STATUSCLASSNAME, nullptr, (dwStyle & 0xFFFF0000u) | WS_CHILD, CRect(0, 0, 100, 20), pParentWnd, nID))
    return FALSE;
  if (CWnd::Impl* w = ImplOf(m_hWnd)) {
    if (w->widget) {
      int h = w->widget->fontMetrics().height() + 8;
      w->widget->resize(w->widget->width(), h);
      auto* f = new StatusResize(this);
      f->setParent(w->widget);
      w->widget->installEventFilter(f);
    }
  }
  // The bar sits at the bottom unless its style names the top edge.
  Dock(m_hWnd, false);
  return TRUE;
}

namespace {
// A pane's text with the drawing type of its style.
BOOL SendPaneText(HWND hBar, int nIndex, UINT nStyle, LPCTSTR lpszNewText) {
  // No borders wins over a raised look if both are set. SB_SETTEXT takes the drawing type in the
  // same parameter as the pane's index, hence the combination below.
  UINT type = (nStyle & SBPS_NOBORDERS) ? SBT_NOBORDERS : (nStyle & SBPS_POPOUT) ? SBT_POPOUT : 0;
  return (BOOL)::SendMessage(hBar, SB_SETTEXT, (WPARAM)(nIndex | type), (LPARAM)(lpszNewText ? lpszNewText : ""));
}
}  // namespace
// Works in two passes, because a text can only go to a pane that the control already has: first
// all panes are measured and laid out, then the texts are sent. ID 0 makes a borderless stretchy
// pane without text. The other panes are as wide as their string.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  m_pData->panes.clear();
  CWnd::Impl* w = ImplOf(m_hWnd);
  for (int i = 0; i < nIDCount; ++i) {
    UINT id = lpIDArray ? lpIDArray[i] : 0;
    CString text;
    if (id) text.LoadString(id);
    // Without a widget to measure with, 7 pixels per character are assumed, so "CAP" counts as 21.
    int cx = w && w->widget ? w->widget->fontMetrics().horizontalAdvance(Q(text)) : (int)text.GetLength() * 7;
    m_pData->panes.push_back({id, id == 0 ? (UINT)(SBPS_NOBORDERS | SBPS_STRETCH) : (UINT)SBPS_NORMAL, cx});
  }
  LayoutPanes(this, m_pData);
  for (int i = 0; i < nIDCount; ++i) {
    CString text;
    if (m_pData->panes[i].id) text.LoadString(m_pData->panes[i].id);
    SendPaneText(m_hWnd, i, m_pData->panes[i].style, text);
  }
  return TRUE;
}
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL) {
  if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
  // An unchanged text is left alone: no repaint for a status that a timer
  // sets again and again.
  if (GetPaneText(nIndex) == (lpszNewText ? lpszNewText : "")) return TRUE;
  return SendPaneText(m_hWnd, nIndex, m_pData->panes[nIndex].style, lpszNewText);
}
CString CStatusBar::GetPaneText(int nIndex) const {
  CString s;
  GetPaneText(nIndex, s);
  return s;
}
void CStatusBar::GetPaneText(int nIndex, CString& s) const {
  s.Empty();
  if (nIndex < 0 || nIndex >= GetCount()) return;
  // The length is asked first to size the buffer, with one more character for the terminator.
  // ReleaseBuffer then fixes the string at that length.
  int n = LOWORD(::SendMessage(m_hWnd, WM_USER + 3, nIndex, 0));
  ::SendMessage(m_hWnd, WM_USER + 2, nIndex, (LPARAM)s.GetBuffer(n + 1));
  s.ReleaseBuffer(n);
}
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  // The text is read first and sent again at the end, because the drawing type travels with the
  // text and a new style would not show otherwise.
  CString text = GetPaneText(nIndex);
  m_pData->panes[nIndex] = {nID, nStyle, cxWidth};
  LayoutPanes(this, m_pData);
  SendPaneText(m_hWnd, nIndex, nStyle, text);
}
// A bad index gives zeros in all three results, so the caller never reads unset values.
void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  if (nIndex < 0 || nIndex >= GetCount()) {
    nID = nStyle = 0;
    cxWidth = 0;
    return;
  }
  nID = m_pData->panes[nIndex].id;
  nStyle = m_pData->panes[nIndex].style;
  cxWidth = m_pData->panes[nIndex].cx;
}
int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_pData->panes.size(); ++i)
    if (m_pData->panes[i].id == nIDFind) return (int)i;
  return -1;
}
UINT CStatusBar::GetItemID(int nIndex) const { return nIndex >= 0 && nIndex < GetCount() ? m_pData->panes[nIndex].id : 0; }
int CStatusBar::GetCount() const { return (int)m_pData->panes.size(); }

// ---- CDialogBar -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

// The registered spelling of a standard class named in a template.
static std::string CanonicalClassName(const char* name) {
  static const char* const kStd[] = {"Button", "Edit", "Static", "ListBox", "ComboBox", "ScrollBar",
                                     "SysListView32", "SysTreeView32", "msctls_progress32", "msctls_updown32",
                                     "msctls_trackbar32", "SysDateTimePick32", "SysMonthCal32", "SysTabControl32",
                                     "SysIPAddress32", "msctls_statusbar32", "ComboBoxEx32"};
  if (!name) return std::string();
  for (const char* k : kStd)
    if (strcasecmp(k, name) == 0) return k;
  return name;
}

CDialogBar::CDialogBar() : m_sizeDefault(0, 0) {}
CDialogBar::~CDialogBar() {}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
  return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID) {
  const rc::DialogTemplate* t =
      rc::FindDialog(AfxFindResourceHandle(lpszTemplateName, MAKEINTRESOURCE(rc::kDialog)), lpszTemplateName);
  // A template not found in the module that the resource search named is looked for once more
  // without a module.
  if (!t) t = rc::FindDialog(nullptr, lpszTemplateName);
  if (!t || !pParentWnd) return FALSE;
  m_dwStyle = nStyle & 0xFFFF;
  // Dialog units of the template's font.
  LOGFONT lf = {};
  // Points become pixels at 96 per inch: 9 points give 12. The negative sign asks for the height
  // of the characters and not of the whole cell.
  lf.lfHeight = -MulDiv(t->pointSize ? t->pointSize : 9, 96, 72);
  lf.lfWeight = t->weight ? t->weight : FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lstrcpyn(lf.lfFaceName, t->fontFace ? t->fontFace : "MS Shell Dlg", LF_FACESIZE);
  HFONT font = ::CreateFontIndirect(&lf);
  int bx = 8, by = 16;
  DialogBaseUnits(FontFromLogFont(lf), bx, by);
  // A horizontal dialog unit is a quarter of bx and a vertical one an eighth of by. With bx 6 and
  // by 12, a template of 200 by 20 becomes 300 by 30 pixels; the items below are converted the
  // same way.
  m_sizeDefault = CSize(MulDiv(t->cx, bx, 4), MulDiv(t->cy, by, 8));
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | (nStyle & 0xFFFF0000u), 0, 0, m_sizeDefault.cx,
                m_sizeDefault.cy, pParentWnd->m_hWnd, (HMENU)(UINT_PTR)nID))
    return FALSE;
  if (CWnd::Impl* w = ImplOf(m_hWnd)) {
    w->isDialog = true;
    w->font = font;
  }
  for (int i = 0; i < t->itemCount; ++i) {
    const rc::DialogItem& it = t->items[i];
    CWnd* obj = NewControlObject(CanonicalClassName(it.className));
    // A class without a wrapper of its own still gets a plain CWnd, so its window can be made and
    // reached like the others.
    if (!obj) obj = new CWnd;
    if (!CreateWindowFor(obj, it.exStyle, it.className, it.text ? it.text : "", it.style | WS_CHILD,
                         MulDiv(it.x, bx, 4), MulDiv(it.y, by, 8), MulDiv(it.cx, bx, 4), MulDiv(it.cy, by, 8), m_hWnd,
                         it.id, nullptr, true)) {
      // An item that cannot be made is left out and the rest of the bar still comes up.
      delete obj;
      continue;
    }
    // No pointer to obj is kept here, so the flag leaves its deletion to the window. The font sent
    // next is the one the dialog units were measured with, which keeps texts in step with their
    // boxes.
    if (CWnd::Impl* c = ImplOf(obj->m_hWnd)) c->autoDelete = true;
    ::SendMessage(obj->m_hWnd, WM_SETFONT, (WPARAM)font, FALSE);
  }
  Dock(m_hWnd, !(m_dwStyle & CBRS_ALIGN_BOTTOM));
  return TRUE;
}

// The template's size is reported, not the window's, which docking may have stretched.
CSize CDialogBar::CalcFixedLayout(BOOL, BOOL) { return m_sizeDefault; }

// The commands of the bar's controls go on to the owner, or to the parent if none is set. TRUE
// ends the handling here, and the base class is not called.
BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  CWnd* owner = GetOwner() ? GetOwner() : GetParent();
  if (owner) owner->SendMessage(WM_COMMAND, wParam, lParam);
  return TRUE;
}

// Forwarded like the commands, but the owner's answer is handed back, since the sender of a
// notification may act on it. Without an owner or parent the answer is 0.
BOOL CDialogBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CWnd* owner = GetOwner() ? GetOwner() : GetParent();
  LRESULT r = owner ? owner->SendMessage(WM_NOTIFY, wParam, lParam) : 0;
  if (pResult) *pResult = r;
  return TRUE;
}
