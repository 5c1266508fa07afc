// Window classes of the standard and common controls: creation by class
// name, the wrapper objects the framework makes for them, and the
// notification helpers the controls share.
#include "internal.h"

#include <QtGui/QPixmap>

namespace afxq {

// Connects window class names with the Qt widgets and MFC objects behind them, and holds helpers
// the controls share. One function makes the widget for a class name and another the matching C++
// wrapper. The notification helpers send WM_COMMAND and WM_NOTIFY synchronously to the parent, and
// owner drawing likewise has the parent paint through WM_DRAWITEM. The text helpers exist because
// callers count in bytes of the ANSI code page while Qt counts in UTF-16 units.
QWidget* CreateControlWidget(CWnd::Impl* w, const std::string& cls, QWidget* parent) {
  // Each factory returns null for a class it does not make, so the first one that answers wins and
  // the last one's result, null or not, is final.
  if (QWidget* q = CreateStdControl(w, cls, parent)) return q;
  if (QWidget* q = CreateListControl(w, cls, parent)) return q;
  if (QWidget* q = CreateViewControl(w, cls, parent)) return q;
  if (QWidget* q = CreateMiscControl(w, cls, parent)) return q;
  if (cls == "ComboBoxEx32") return NewImageCombo(w, parent);
  return CreateExtControl(w, cls, parent);
}

// Names must match exactly, case included. Null means there is no special wrapper; otherwise the
// new object is the caller's to keep.
CWnd* NewControlObject(const std::string& cls) {
  if (cls == "Button") return new CButton;
  if (cls == "Edit") return new CEdit;
  if (cls == "Static") return new CStatic;
  if (cls == "ListBox") return new CListBox;
  if (cls == "ComboBox") return new CComboBox;
  if (cls == "ComboBoxEx32") return new CComboBoxEx;
  if (cls == "ScrollBar") return new CScrollBar;
  if (cls == "SysListView32") return new CListCtrl;
  if (cls == "SysTreeView32") return new CTreeCtrl;
  if (cls == "msctls_progress32") return new CProgressCtrl;
  if (cls == "msctls_updown32") return new CSpinButtonCtrl;
  if (cls == "msctls_trackbar32") return new CSliderCtrl;
  if (cls == "SysDateTimePick32") return new CDateTimeCtrl;
  if (cls == "SysMonthCal32") return new CMonthCalCtrl;
  if (cls == "SysTabControl32") return new CTabCtrl;
  if (cls == "SysIPAddress32") return new CIPAddressCtrl;
  if (cls == "msctls_statusbar32") return new CStatusBarCtrl;
  return nullptr;
}

void NotifyCommand(CWnd::Impl* w, UINT code) {
  // A control whose parent is missing or has no Impl sends nothing.
  if (!w || !w->parent || !ImplOf(w->parent)) return;
  ::SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), (LPARAM)w->Handle());
}

LRESULT NotifyParent(CWnd::Impl* w, UINT code, NMHDR* hdr) {
  if (!w || !w->parent || !ImplOf(w->parent)) return 0;
  NMHDR local = {};
  // A caller with more to tell passes the NMHDR at the head of its larger structure; without one a
  // bare header on the stack will do, since SendMessage returns only after the parent has handled
  // it.
  if (!hdr) hdr = &local;
  hdr->hwndFrom = w->Handle();
  hdr->idFrom = w->id;
  hdr->code = code;
  return ::SendMessage(w->parent, WM_NOTIFY, (WPARAM)w->id, (LPARAM)hdr);
}

// An index outside the text is clamped. In "aあb" index 2 gives 3, as あ takes two bytes.
int QIndexToBytes(const QString& s, int qIndex) {
  qIndex = std::max(0, std::min(qIndex, (int)s.size()));
  return (int)AS(s.left(qIndex)).size();
}

// In "aあb" byte 3 gives index 2. Byte 2, in the middle of あ, gives 2 as well: a position inside a
// character moves to its end. Anything past the text gives its length.
int BytesToQIndex(const QString& s, int bytes) {
  int acc = 0;
  for (int i = 0; i < s.size(); ++i) {
    if (acc >= bytes) return i;
    // A surrogate pair is converted as one character, since its halves mean nothing alone.
    int n = (s[i].isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
    acc += (int)AS(s.mid(i, n)).size();
    if (n == 2) ++i;
  }
  return (int)s.size();
}

// Lead bytes of two-byte CP932 characters; the gap from 0xA0 to 0xDF holds single-byte katakana.
static bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

int CompareAnsi(const char* a, const char* b, bool ignoreCase) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
  while (*p && *q) {
    // A lead byte right before the terminator counts as a single byte, so that the step of two
    // cannot jump over the NUL.
    bool lp = IsLead(*p) && p[1], lq = IsLead(*q) && q[1];
    int cp = *p, cq = *q;
    if (!lp && ignoreCase && cp >= 'A' && cp <= 'Z') cp += 32;
    if (!lq && ignoreCase && cq >= 'A' && cq <= 'Z') cq += 32;
    if (cp != cq) return cp < cq ? -1 : 1;
    if (lp && lq) {
      // Second bytes are compared unfolded, since they may look like letters: 83 41 and 83 61 are
      // different characters even when case is ignored.
      if (p[1] != q[1]) return p[1] < q[1] ? -1 : 1;
      p += 2;
      q += 2;
    } else {
      p += lp ? 2 : 1;
      q += lq ? 2 : 1;
    }
  }
  // With all else equal, the longer string sorts after its prefix.
  if (*p) return 1;
  if (*q) return -1;
  return 0;
}

QImage OwnerDraw(CWnd::Impl* w, UINT ctlType, UINT itemId, UINT action, UINT state, DWORD_PTR itemData,
                 const QSize& size) {
  // At least one pixel each way, so there is always a bitmap to draw on; rcItem still reports the
  // size asked for.
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  img.fill(QColor(GetSysColor(COLOR_3DFACE)));
  if (!w || !w->parent) return img;
  PaintScope painting;
  HBITMAP bmp = NewBitmapFromImage(img);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
  // The parent draws text in the control's own font without having to select it.
  HGDIOBJ oldFont = w->font ? ::SelectObject(dc, w->font) : nullptr;
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ctlType;
  dis.CtlID = w->id;
  dis.itemID = itemId;
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = w->Handle();
  dis.hDC = dc;
  dis.rcItem = {0, 0, size.width(), size.height()};
  dis.itemData = itemData;
  ::SendMessage(w->parent, WM_DRAWITEM, (WPARAM)w->id, (LPARAM)&dis);
  // The original objects go back in first, because a bitmap should not be deleted while it is
  // selected into a DC.
  if (oldFont) ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBmp);
  ::DeleteDC(dc);
  // Copied before the bitmap that owns the pixels is deleted.
  if (QImage* out = BitmapImage(bmp)) img = out->copy();
  ::DeleteObject(bmp);
  return img;
}

}  // namespace afxq

// These supply the runtime class data behind IsKindOf, so the second name must be the real base
// class, as with CCheckListBox on CListBox. They do not add creation by class name through
// CRuntimeClass.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CMonthCalCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
