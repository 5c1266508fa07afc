// The "ListBox" and "ComboBox" controls over Qt widgets, and their wrappers.
// Items are kept here (CP932 text, item data, selection); the Qt widget
// shows them.
#include "internal.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyledItemDelegate>

namespace afxq {
// Window messages for the list box and combo box arrive in a per-control proc, which changes its
// item vector first and then mirrors the change into the Qt widget. User actions travel the other
// way: Qt signals update the proc's selection, and the parent is then told through NotifyCommand.
// A guard flag, raised while the code itself alters the widget, keeps those changes from coming
// back as user actions. Because a notified parent may destroy the control, the handle is looked up
// again before the control is used further. The CListBox and CComboBox methods hold no state and
// mostly just send the matching message.
void ApplyControlColours(CWnd::Impl* w, QWidget* q, UINT msg);
namespace {

// One row of either control. When the control keeps strings, text is filled; otherwise data takes
// the value passed in place of the string pointer. Only multi-selection list boxes use sel;
// single-selection lists and combo boxes rely on cur instead.
struct Item {
  std::string text;
  DWORD_PTR data = 0;
  bool sel = false;
};

// Sorted insertion position (after equal items, as the ANSI list does).
int SortedPos(const std::vector<Item>& items, const char* s) {
  // The scan stops at the first greater item, so it relies on the vector already being in order.
  // For items a, c, d and a new c it passes index 1 and returns 2.
  int i = 0;
  while (i < (int)items.size() && CompareAnsi(items[i].text.c_str(), s, true) <= 0) ++i;
  return i;
}

// Circular search that begins just after startAfter and tests that item last. With three items and
// startAfter 1 the order is 2, 0, 1. A null string or an empty list finds nothing.
int FindIn(const std::vector<Item>& items, int startAfter, const char* s, bool exact) {
  int n = (int)items.size();
  if (n == 0 || !s) return LB_ERR;
  size_t len = strlen(s);
  // An index out of range counts as -1, so the search starts at item 0. This also keeps the modulo
  // below from seeing a negative number.
  int start = (startAfter < -1 || startAfter >= n) ? -1 : startAfter;
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    const std::string& t = items[i].text;
    // A prefix match cuts the item to the length of s in bytes and then uses the same comparison
    // as an exact match. Items shorter than s are ruled out first.
    if (exact ? CompareAnsi(t.c_str(), s, true) == 0
              : (t.size() >= len && CompareAnsi(t.substr(0, len).c_str(), s, true) == 0))
      return i;
  }
  // The combo box uses this result as CB_ERR too, which works because both constants are -1.
  return LB_ERR;
}

// Owner-drawn rows: the parent paints each item on WM_DRAWITEM.
class OwnerDelegate : public QStyledItemDelegate {
 public:
  // The delegate holds pointers to the proc's vector and height, not copies, so later insertions
  // and height changes are seen without telling it. The vector may reallocate freely, since the
  // pointer is to the vector itself and not to an element.
  OwnerDelegate(CWnd::Impl* w, UINT type, std::vector<Item>* items, int* height, QObject* parent)
      : QStyledItemDelegate(parent), m_w(w), m_type(type), m_items(items), m_height(height) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    int row = idx.row();
    // Deletion and reset shrink the vector before the widget's rows go, so a row asked for here
    // need not exist in it. A window whose handle no longer resolves is not painted either.
    if (!ImplOf(m_w->Handle()) || row < 0 || row >= (int)m_items->size()) return;
    UINT state = (opt.state & QStyle::State_Selected) ? ODS_SELECTED : 0;
    if (opt.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
    // The owner draws into an image of exactly the row's size, so the image can be placed at the
    // row's corner without scaling.
    QImage img = OwnerDraw(m_w, m_type, (UINT)row, ODA_DRAWENTIRE, state, (*m_items)[row].data, opt.rect.size());
    p->drawImage(opt.rect.topLeft(), img);
  }
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    QSize s = QStyledItemDelegate::sizeHint(opt, idx);
    // A height of zero or less means none was set, and Qt's own hint stands.
    if (*m_height > 0) s.setHeight(*m_height);
    return s;
  }
  CWnd::Impl* m_w;
  UINT m_type;
  std::vector<Item>* m_items;
  int* m_height;
};

// Asks the parent for the item height of an owner-drawn list (WM_MEASUREITEM).
int MeasureOwnerItem(CWnd::Impl* w, UINT type, int deflt) {
  // The structure goes out with the default height already filled in, so a parent that ignores the
  // message, or a missing parent, yields deflt.
  MEASUREITEMSTRUCT mis = {};
  mis.CtlType = type;
  mis.CtlID = w->id;
  mis.itemHeight = (UINT)deflt;
  if (w->parent) ::SendMessage(w->parent, WM_MEASUREITEM, (WPARAM)w->id, (LPARAM)&mis);
  return (int)mis.itemHeight;
}

// ---- ListBox ------------------------------------------------------------------

class ListBoxProc : public ControlProc {
 public:
  QListWidget* list = nullptr;
  std::vector<Item> items;
  int cur = -1;  // single selection / caret
  // Zero means no height has been set; LB_GETITEMHEIGHT then measures a real row.
  int itemHeight = 0;
  // True while this class changes the widget itself. The selection handler in NewListBox returns
  // at once when it is set, so programmatic changes send no LBN_SELCHANGE.
  bool guard = false;
  CWnd::Impl* self = nullptr;

  bool Multi() const { return (self->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  // False only for an owner-drawn list without LBS_HASSTRINGS. In that mode the "string" argument
  // of add, insert and find messages is a plain value, and must not be read as text.
  bool HasStrings() const { return !(self->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (self->style & LBS_HASSTRINGS); }

  // Pushes the stored selection to the widget; FromWidget goes the other way. Call it after
  // changing cur or any sel flag, or the display falls behind.
  void ShowSel() {
    guard = true;
    for (int i = 0; i < (int)items.size(); ++i) {
      if (QListWidgetItem* it = list->item(i)) it->setSelected(Multi() ? items[i].sel : i == cur);
    }
    // NoUpdate moves only the caret row. A plain setCurrentRow would alter the selection that the
    // loop has just set.
    if (cur >= 0 && cur < list->count()) list->setCurrentRow(cur, QItemSelectionModel::NoUpdate);
    guard = false;
  }
  // Shared by LB_ADDSTRING and LB_INSERTSTRING. A position outside 0 to size, such as -1, means
  // append, and the position really used is returned.
  int Insert(int pos, const char* s, DWORD_PTR data) {
    if (pos < 0 || pos > (int)items.size()) pos = (int)items.size();
    Item it;
    if (HasStrings()) it.text = s ? s : "";
    else it.data = (DWORD_PTR)s;
    // Without strings the pointer value itself becomes the item data unless explicit data is
    // given; both callers pass 0.
    if (!HasStrings()) it.data = data ? data : (DWORD_PTR)s;
    items.insert(items.begin() + pos, it);
    guard = true;
    // The widget row must be added at the same index as the vector entry, since rows are matched
    // by number alone. Lists without strings get a blank row that the owner paints.
    list->insertItem(pos, HasStrings() ? Q(it.text.c_str()) : QString());
    guard = false;
    // Keeps cur on the same item: with cur 2, an insertion at 1 makes it 3. A cur of -1 is never
    // shifted, because pos is at least 0 here.
    if (cur >= pos) ++cur;
    ShowSel();
    return pos;
  }
  // Copies the user's selection from the widget into the stored state. With multiple selection cur
  // follows the caret row, selected or not; otherwise it is the selected row, or -1 if there is
  // none.
  void FromWidget() {
    if (Multi()) {
      for (int i = 0; i < (int)items.size(); ++i) items[i].sel = list->item(i) && list->item(i)->isSelected();
      cur = list->currentRow();
    } else {
      auto sel = list->selectedItems();
      cur = sel.isEmpty() ? -1 : list->row(sel.first());
    }
  }

  LRESULT Proc(CWnd::Impl* w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    int n = (int)items.size();
    // Applies only to messages that carry the item index in wp. LB_SETSEL and the range messages
    // take indexes elsewhere and check or clamp them on their own.
    bool valid = (int)wp >= 0 && (int)wp < n;
    switch (msg) {
      case LB_ADDSTRING:
        // Sorting affects LB_ADDSTRING alone, and only when there are strings to compare;
        // LB_INSERTSTRING keeps the position the caller asks for.
        return Insert((w->style & LBS_SORT) && HasStrings() ? SortedPos(items, (LPCTSTR)lp) : n, (LPCTSTR)lp, 0);
      case LB_INSERTSTRING: return Insert((int)wp, (LPCTSTR)lp, 0);
      case LB_DELETESTRING: {
        if (!valid) return LB_ERR;
        int i = (int)wp;
        // Filled and sent before the erase, while the item's data still exists, so the owner can
        // release what it attached to the item.
        DELETEITEMSTRUCT dis = {ODT_LISTBOX, w->id, (UINT)i, w->Handle(), items[i].data};
        if (!HasStrings() && w->parent) ::SendMessage(w->parent, WM_DELETEITEM, w->id, (LPARAM)&dis);
        items.erase(items.begin() + i);
        guard = true;
        // takeItem removes the row and hands its ownership to the caller, so it has to be deleted
        // here.
        delete list->takeItem(i);
        guard = false;
        // Deleting the current item leaves no selection; deleting one above it shifts cur down by
        // one, for example from 3 to 2.
        if (cur == i) cur = -1;
        else if (cur > i) --cur;
        ShowSel();
        return (LRESULT)items.size();
      }
      case LB_RESETCONTENT:
        items.clear();
        cur = -1;
        guard = true;
        list->clear();
        guard = false;
        return 0;
      case LB_GETCOUNT: return n;
      case LB_GETCURSEL:
        // With multiple selection this answers the caret, or item 0 when there is no caret but the
        // list has items.
        if (Multi()) return cur >= 0 && cur < n ? cur : (n ? 0 : LB_ERR);
        return cur >= 0 ? cur : LB_ERR;
      case LB_SETCURSEL:
        if (Multi()) return LB_ERR;
        cur = valid ? (int)wp : -1;
        ShowSel();
        if (cur >= 0) list->scrollToItem(list->item(cur));
        // LB_ERR answers both a deliberate clear with -1 and a bad index. The selection has been
        // removed in both cases.
        return (int)wp == -1 ? LB_ERR : (valid ? cur : LB_ERR);
      case LB_GETTEXT:
        if (!valid) return LB_ERR;
        if (!HasStrings()) {
          // Without strings the caller's buffer receives the data value, so it needs room for a
          // DWORD_PTR, not for characters.
          if (lp) *(DWORD_PTR*)lp = items[wp].data;
          return sizeof(DWORD_PTR);
        }
        // The buffer must hold the length from LB_GETTEXTLEN plus one byte for the terminator,
        // which that length leaves out.
        if (lp) strcpy((char*)lp, items[wp].text.c_str());
        return (LRESULT)items[wp].text.size();
      case LB_GETTEXTLEN: return valid ? (HasStrings() ? (LRESULT)items[wp].text.size() : (LRESULT)sizeof(DWORD_PTR)) : LB_ERR;
      case LB_GETITEMDATA: return valid ? (LRESULT)items[wp].data : LB_ERR;
      case LB_SETITEMDATA:
        if (!valid) return LB_ERR;
        items[wp].data = (DWORD_PTR)lp;
        return TRUE;
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
        // Lists without strings are searched by data value from the top. The start index is
        // ignored, and both find messages behave alike.
        if (!HasStrings()) {
          for (int i = 0; i < n; ++i)
            if (items[i].data == (DWORD_PTR)lp) return i;
          return LB_ERR;
        }
        return FindIn(items, (int)wp, (LPCTSTR)lp, msg == LB_FINDSTRINGEXACT);
      case LB_SELECTSTRING: {
        int i = FindIn(items, (int)wp, (LPCTSTR)lp, false);
        if (i == LB_ERR) return LB_ERR;
        // With multiple selection the found item joins those already selected; otherwise it
        // replaces the current one.
        if (Multi()) items[i].sel = true, cur = i;
        else cur = i;
        ShowSel();
        return i;
      }
      case LB_GETSEL:
        if ((int)wp < 0 || (int)wp >= n) return LB_ERR;
        return Multi() ? items[wp].sel : (int)wp == cur;
      case LB_SETSEL:
        if (!Multi()) return LB_ERR;
        // An index of -1 sets or clears every item and leaves the caret alone; a single index also
        // moves the caret to that item.
        if ((int)lp == -1) {
          for (auto& it : items) it.sel = wp != 0;
        } else {
          if ((int)lp < 0 || (int)lp >= n) return LB_ERR;
          items[lp].sel = wp != 0;
          cur = (int)lp;
        }
        ShowSel();
        return 0;
      case LB_GETSELCOUNT: {
        if (!Multi()) return LB_ERR;
        int c = 0;
        for (auto& it : items) c += it.sel;
        return c;
      }
      case LB_GETSELITEMS: {
        if (!Multi()) return LB_ERR;
        int c = 0;
        // wp is the capacity of the caller's array, so the loop stops once it is full even if more
        // items are selected.
        for (int i = 0; i < n && c < (int)wp; ++i)
          if (items[i].sel) ((LPINT)lp)[c++] = i;
        return c;
      }
      case LB_SELITEMRANGE:
      case LB_SELITEMRANGEEX: {
        if (!Multi()) return LB_ERR;
        // The two messages pack their arguments differently. LB_SELITEMRANGE has the on/off flag
        // in wp and both ends as words in lp; the EX form has one end in each parameter and shows
        // on or off by their order: 2 then 5 selects, 5 then 2 clears.
        int a = msg == LB_SELITEMRANGE ? LOWORD(lp) : (int)wp, b = msg == LB_SELITEMRANGE ? HIWORD(lp) : (int)lp;
        bool on = msg == LB_SELITEMRANGE ? wp != 0 : a <= b;
        if (a > b) std::swap(a, b);
        // Ends beyond the list are cut to the existing items, so an oversized range is no error.
        for (int i = std::max(a, 0); i <= b && i < n; ++i) items[i].sel = on;
        ShowSel();
        return 0;
      }
      case LB_GETTOPINDEX: {
        // Finds the top row by asking which item lies just inside the viewport's corner; a list
        // with nothing there reports 0.
        QListWidgetItem* it = list->itemAt(2, 2);
        return it ? list->row(it) : 0;
      }
      case LB_SETTOPINDEX:
        if (!valid) return LB_ERR;
        list->scrollToItem(list->item((int)wp), QAbstractItemView::PositionAtTop);
        return 0;
      case LB_GETCARETINDEX: return cur;
      case LB_SETCARETINDEX:
        if (!valid) return LB_ERR;
        cur = (int)wp;
        ShowSel();
        return 0;
      case LB_GETITEMRECT: {
        if (!valid || !lp) return LB_ERR;
        QRect r = list->visualItemRect(list->item((int)wp));
        // visualItemRect counts from the viewport, while callers expect coordinates of the whole
        // control, frame included.
        r.translate(list->viewport()->pos());
        *(RECT*)lp = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return 0;
      }
      case LB_SETITEMHEIGHT:
        // One height serves all rows, so the item index in wp is ignored. The fresh layout makes
        // the owner-draw delegate's sizeHint run again with the new value.
        itemHeight = LOWORD(lp);
        list->doItemsLayout();
        return 0;
      // Without a set height the first row is measured, and an empty list answers 16.
      case LB_GETITEMHEIGHT: return itemHeight > 0 ? itemHeight : (n ? list->visualItemRect(list->item(0)).height() : 16);
      case LB_ITEMFROMPOINT: {
        // The casts to short keep negative coordinates negative, as happens when the mouse is left
        // of or above the control.
        QPoint p((short)LOWORD(lp), (short)HIWORD(lp));
        QListWidgetItem* it = list->itemAt(list->viewport()->mapFrom(list, p));
        // A point that hits no item gives the last row, or 0 in an empty list, with 1 in the high
        // word to mark it as outside.
        int row = it ? list->row(it) : std::max(n - 1, 0);
        return MAKELONG(row, it ? 0 : 1);
      }
      case LB_DIR: return LB_ERR;
      case WM_SETFOCUS:
        if (w->style & LBS_NOTIFY) NotifyCommand(w, LBN_SETFOCUS);
        // Leaving handled false lets the normal focus processing go on after the notification.
        handled = false;
        return 0;
      case WM_KILLFOCUS:
        if (w->style & LBS_NOTIFY) NotifyCommand(w, LBN_KILLFOCUS);
        handled = false;
        return 0;
      // Tells the dialog code to leave arrow keys and characters to the list, instead of using
      // them to move between controls.
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      default: break;
    }
    handled = false;
    return 0;
  }
};

QWidget* NewListBox(CWnd::Impl* w, QWidget* parent) {
  auto* proc = new ListBoxProc;
  proc->self = w;
  // w->control takes ownership of the proc, while the widget belongs to its Qt parent. The signal
  // handlers below hold the raw proc pointer and so check the window handle before touching it.
  w->control.reset(proc);
  auto* l = new QListWidget(parent);
  proc->list = l;
  // Qt may then measure one row and use that for all, which fits the single itemHeight kept by the
  // proc.
  l->setUniformItemSizes(true);
  // The order decides when several styles are set: LBS_NOSEL wins over extended, and extended over
  // multiple.
  if (w->style & LBS_NOSEL) l->setSelectionMode(QAbstractItemView::NoSelection);
  else if (w->style & LBS_EXTENDEDSEL) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  else if (w->style & LBS_MULTIPLESEL) l->setSelectionMode(QAbstractItemView::MultiSelection);
  else l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setVerticalScrollBarPolicy((w->style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  if (!(w->style & WS_BORDER) && !(w->exStyle & WS_EX_CLIENTEDGE)) l->setFrameStyle(QFrame::NoFrame);
  if (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
    // Measured once at creation, before the delegate that reads the height is installed.
    proc->itemHeight = MeasureOwnerItem(w, ODT_LISTBOX, 16);
    l->setItemDelegate(new OwnerDelegate(w, ODT_LISTBOX, &proc->items, &proc->itemHeight, l));
  }
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [w, proc]() {
    if (proc->guard || !ImplOf(w->Handle())) return;
    int oldCur = proc->cur;
    // The old flags are saved because FromWidget overwrites them. Comparing afterwards lets a
    // signal that changed nothing in the stored state pass without LBN_SELCHANGE.
    std::vector<bool> old;
    for (auto& it : proc->items) old.push_back(it.sel);
    proc->FromWidget();
    bool changed = proc->cur != oldCur;
    for (size_t i = 0; i < proc->items.size(); ++i) changed |= old[i] != proc->items[i].sel;
    if (changed && (w->style & LBS_NOTIFY)) NotifyCommand(w, LBN_SELCHANGE);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, l, [w](QListWidgetItem*) {
    if (ImplOf(w->Handle()) && (w->style & LBS_NOTIFY)) NotifyCommand(w, LBN_DBLCLK);
  });
  return l;
}

// ---- ComboBox -----------------------------------------------------------------

class ComboProc;

// Overrides the opening and closing of the popup so that both user actions and CB_SHOWDROPDOWN
// produce the same CBN notifications.
class Combo : public QComboBox {
 public:
  Combo(CWnd::Impl* w, QWidget* parent) : QComboBox(parent), m_w(w) {}
  CWnd::Impl* m_w;
  // Tracks the open state separately from Qt, so repeated show or hide calls notify the parent
  // only once.
  bool dropped = false;
  QObject* m_clickThrough = nullptr;
  void showPopup() override;
  void hidePopup() override;
  // A drop-down combo is as high as its closed box whatever height it is
  // given: the height in a dialog template is that of the open list.
  void FitClosedHeight() {
    // The low two style bits hold the combo type. A simple combo keeps the height it was given.
    if ((m_w->style & 3) == CBS_SIMPLE) return;
    setMaximumHeight(sizeHint().height());
  }

 protected:
  // The box paints with the colours its owner answers (its edit field too).
  void paintEvent(QPaintEvent* e) override {
    // Colours are asked for again at each paint, before the base class draws, so a changed answer
    // from the owner shows at the next repaint. A disabled box asks as a static control does.
    ApplyControlColours(m_w, this, isEnabled() ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    if (QLineEdit* field = lineEdit()) field->setPalette(palette());
    QComboBox::paintEvent(e);
  }
  void changeEvent(QEvent* e) override {
    QComboBox::changeEvent(e);
    // A new font or style changes the size hint, so the height cap is worked out again, after the
    // base class has taken in the change.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) FitClosedHeight();
  }
};

class ComboProc : public ControlProc {
 public:
  Combo* box = nullptr;
  std::vector<Item> items;
  int cur = -1;
  // Greatest length of typed text, counted in converted bytes and not in Qt characters; 0 means no
  // limit.
  UINT limit = 0;
  int itemHeight = 0;
  // hasFocus records that CBN_SETFOCUS was sent and not yet matched by CBN_KILLFOCUS, so focus
  // moves inside the combo do not repeat the notifications.
  bool guard = false, hasFocus = false;
  CWnd::Impl* self = nullptr;

  bool HasEdit() const { return (self->style & 3) != CBS_DROPDOWNLIST; }
  bool HasStrings() const { return !(self->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (self->style & CBS_HASSTRINGS); }
  // Shows cur in the box, and in the edit field when an item is current. With cur at -1 the field
  // is not written explicitly, so CB_SETCURSEL clears it on its own.
  void ShowCur() {
    guard = true;
    box->setCurrentIndex(cur);
    if (HasEdit() && cur >= 0) box->setEditText(Q(items[cur].text.c_str()));
    guard = false;
  }
  // A drop-down list has no field to read, so its text is that of the current item, or empty
  // without one.
  std::string EditText() const { return HasEdit() ? AS(box->currentText()) : (cur >= 0 ? items[cur].text : ""); }

  LRESULT Proc(CWnd::Impl* w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    int n = (int)items.size();
    bool valid = (int)wp >= 0 && (int)wp < n;
    switch (msg) {
      case CB_ADDSTRING:
      case CB_INSERTSTRING: {
        int pos = msg == CB_INSERTSTRING ? (int)wp
                  : ((w->style & CBS_SORT) && HasStrings()) ? SortedPos(items, (LPCTSTR)lp) : n;
        if (pos < 0 || pos > n) pos = n;
        Item it;
        if (HasStrings()) it.text = lp ? (LPCTSTR)lp : "";
        else it.data = (DWORD_PTR)lp;
        items.insert(items.begin() + pos, it);
        guard = true;
        // Inserting and setting the index can overwrite the edit field, so what the user had typed
        // is saved here and put back afterwards.
        QString keep = box->currentText();
        box->insertItem(pos, Q(it.text.c_str()));
        if (cur >= pos) ++cur;
        // Qt makes the first item added to an empty combo current by itself. Setting cur again,
        // possibly -1, undoes that.
        box->setCurrentIndex(cur);
        if (HasEdit()) box->setEditText(keep);
        guard = false;
        return pos;
      }
      case CB_DELETESTRING: {
        if (!valid) return CB_ERR;
        items.erase(items.begin() + wp);
        guard = true;
        box->removeItem((int)wp);
        guard = false;
        if (cur == (int)wp) cur = -1;
        else if (cur > (int)wp) --cur;
        ShowCur();
        return (LRESULT)items.size();
      }
      case CB_RESETCONTENT:
        items.clear();
        cur = -1;
        guard = true;
        box->clear();
        if (HasEdit()) box->setEditText(QString());
        guard = false;
        return 0;
      case CB_GETCOUNT: return n;
      case CB_GETCURSEL: return cur >= 0 ? cur : CB_ERR;
      case CB_SETCURSEL:
        cur = valid ? (int)wp : -1;
        ShowCur();
        if (cur < 0 && HasEdit()) {
          guard = true;
          box->setEditText(QString());
          guard = false;
        }
        return valid ? cur : CB_ERR;
      case CB_GETLBTEXT:
        if (!valid) return CB_ERR;
        // As with the list box, the buffer needs one byte more than the length returned.
        if (lp) strcpy((char*)lp, items[wp].text.c_str());
        return (LRESULT)items[wp].text.size();
      case CB_GETLBTEXTLEN: return valid ? (LRESULT)items[wp].text.size() : CB_ERR;
      case CB_GETITEMDATA: return valid ? (LRESULT)items[wp].data : CB_ERR;
      case CB_SETITEMDATA:
        if (!valid) return CB_ERR;
        items[wp].data = (DWORD_PTR)lp;
        return TRUE;
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT: return FindIn(items, (int)wp, (LPCTSTR)lp, msg == CB_FINDSTRINGEXACT);
      case CB_SELECTSTRING: {
        int i = FindIn(items, (int)wp, (LPCTSTR)lp, false);
        if (i == CB_ERR) return CB_ERR;
        cur = i;
        ShowCur();
        return i;
      }
      case CB_LIMITTEXT:
        limit = (UINT)wp;
        return TRUE;
      case CB_GETEDITSEL: {
        QLineEdit* e = box->lineEdit();
        int s = 0, en = 0;
        if (e) {
          // Qt reports a selection start of -1 when nothing is selected, so the caret serves as
          // both ends then.
          s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
          // The end must be computed before s is converted, since the selected length is in Qt
          // characters. Where the first character takes two bytes, Qt index 1 becomes offset 2.
          en = s + (int)e->selectedText().size();
          s = QIndexToBytes(e->text(), s);
          en = QIndexToBytes(e->text(), en);
        }
        if (wp) *(DWORD*)wp = (DWORD)s;
        if (lp) *(DWORD*)lp = (DWORD)en;
        return MAKELONG(s, en);
      }
      case CB_SETEDITSEL: {
        QLineEdit* e = box->lineEdit();
        if (!e) return CB_ERR;
        // Read as signed words so that -1 keeps its meaning: a negative start removes the
        // selection, and a negative end means up to the end of the text. Thus 0 and -1 select
        // everything.
        int s = (short)LOWORD(lp), en = (short)HIWORD(lp);
        QString t = e->text();
        if (s < 0) {
          e->deselect();
          return TRUE;
        }
        int qs = BytesToQIndex(t, s), qe = en < 0 ? (int)t.size() : BytesToQIndex(t, en);
        e->setSelection(qs, qe - qs);
        return TRUE;
      }
      case CB_SHOWDROPDOWN:
        if (wp && !box->dropped) box->showPopup();
        else if (!wp && box->dropped) box->hidePopup();
        return TRUE;
      case CB_GETDROPPEDSTATE: return box->dropped;
      case CB_SETITEMHEIGHT:
        // Only indexes from 0 up set the list's row height; -1, which stands for the closed box,
        // is accepted without effect.
        if ((int)wp >= 0) itemHeight = LOWORD(lp);
        return 0;
      case CB_GETITEMHEIGHT: return itemHeight > 0 ? itemHeight : box->fontMetrics().height() + 2;
      case CB_SETDROPPEDWIDTH:
        box->view()->setMinimumWidth((int)wp);
        return (LRESULT)wp;
      case CB_GETDROPPEDCONTROLRECT: {
        QRect r = box->geometry();
        // The box's geometry is relative to its parent, so the corner is mapped through the parent
        // to screen coordinates. The 100 pixels added below are a fixed allowance, not the open
        // list's measured height.
        QPoint g = box->parentWidget() ? box->parentWidget()->mapToGlobal(r.topLeft()) : r.topLeft();
        if (lp) *(RECT*)lp = {g.x(), g.y(), g.x() + r.width(), g.y() + r.height() + 100};
        return TRUE;
      }
      case CB_DIR: return CB_ERR;
      case WM_SETTEXT:
        w->text = lp ? (LPCTSTR)lp : "";
        if (HasEdit()) {
          guard = true;
          box->setEditText(Q(w->text.c_str()));
          guard = false;
          return TRUE;
        }
        return CB_ERR;
      case WM_GETTEXT: {
        if (!lp || !wp) return 0;
        std::string s = EditText();
        // wp counts the terminator, so at most wp - 1 bytes are copied. With wp 4 the text "hello"
        // gives "hel" and the answer 3.
        size_t c = std::min(s.size(), (size_t)wp - 1);
        memcpy((char*)lp, s.data(), c);
        ((char*)lp)[c] = 0;
        return (LRESULT)c;
      }
      case WM_GETTEXTLENGTH: return (LRESULT)EditText().size();
      case WM_CUT:
      case WM_COPY:
      case WM_PASTE:
      case WM_CLEAR:
        // A drop-down list has no line edit, so these four messages do nothing there.
        if (QLineEdit* e = box->lineEdit()) {
          if (msg == WM_CUT) e->cut();
          else if (msg == WM_COPY) e->copy();
          else if (msg == WM_PASTE) e->paste();
          else e->del();
        }
        return 0;
      case WM_SETFOCUS:
        if (!hasFocus) {
          hasFocus = true;
          NotifyCommand(w, CBN_SETFOCUS);
        }
        handled = false;
        return 0;
      case WM_KILLFOCUS:
        // Focus that stays in the box, or is lost while its list is open, does not count as
        // leaving the combo, so CBN_KILLFOCUS is held back.
        if (hasFocus && !box->hasFocus() && !box->dropped) {
          hasFocus = false;
          NotifyCommand(w, CBN_KILLFOCUS);
        }
        handled = false;
        return 0;
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      default: break;
    }
    handled = false;
    return 0;
  }
};

// A click outside the open list closes it and lands where it was aimed, as
// on Windows: the window system here would let the closing swallow it, so
// the press is given again to the widget under it once the list has gone (a
// click meant for the next field would otherwise leave the keyboard in the
// combo box, and the typing after it there).
class ClickThroughPopup : public QObject {
 public:
  // The combo box is the parent and so deletes the filter; one filter serves all later openings of
  // the list.
  explicit ClickThroughPopup(QComboBox* box) : QObject(box), m_box(box) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress || !o->isWidgetType()) return false;
    auto* popup = static_cast<QWidget*>(o);
    auto* me = static_cast<QMouseEvent*>(e);
    // The position and button are copied now, because the event no longer exists when the timer
    // fires.
    const QPoint global = me->globalPosition().toPoint();
    if (popup->rect().contains(popup->mapFromGlobal(global))) return false;
    const Qt::MouseButton button = me->button();
    QPointer<QComboBox> box = m_box;
    // A zero delay runs this after the current event is done, by which time Qt has closed the
    // popup. The combo as context drops the call if it is destroyed first.
    QTimer::singleShot(0, m_box, [box, global, button] {
      QWidget* under = QApplication::widgetAt(global);
      // A press on the combo itself is not repeated, as it would reopen the list just closed.
      // Nothing is sent while another popup is open either.
      if (!box || !under || under == box || box->isAncestorOf(under) || QApplication::activePopupWidget()) return;
      const QPointF local = under->mapFromGlobal(global);
      // The keyboard goes where the click lands, as a click that the window
      // system delivers moves it there.
      for (QWidget* w = under; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
          w->setFocus(Qt::MouseFocusReason);
          break;
        }
      QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), button, button, Qt::NoModifier);
      QApplication::sendEvent(under, &press);
      // The press may have changed what is on screen, so the release is sent only if a widget is
      // still at that point.
      if (!QApplication::widgetAt(global)) return;
      QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), button, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(under, &release);
    });
    // The press is left to Qt, whose own handling closes the popup.
    return false;
  }

 private:
  QComboBox* m_box;
};

void Combo::showPopup() {
  if (dropped) return;
  // The handle is saved first because the CBN_DROPDOWN handler may destroy the combo; after that
  // only the local copy may be used for the check.
  HWND h = m_w->Handle();
  NotifyCommand(m_w, CBN_DROPDOWN);
  if (!ImplOf(h)) return;
  dropped = true;
  QComboBox::showPopup();
  // The popup window is looked up only after the base class has shown it. The comparison with
  // window() keeps the filter off the combo's own top-level window.
  if (QWidget* popup = view() ? view()->window() : nullptr; popup && popup != window() && !m_clickThrough) {
    m_clickThrough = new ClickThroughPopup(this);
    popup->installEventFilter(m_clickThrough);
  }
}

void Combo::hidePopup() {
  bool was = dropped;
  // Cleared before the base call, so that a nested hidePopup finds the list already closed and
  // sends nothing.
  dropped = false;
  QComboBox::hidePopup();
  if (!was) return;
  auto* proc = dynamic_cast<ComboProc*>(m_w->control.get());
  HWND h = m_w->Handle();
  int viewRow = view()->currentIndex().row();
  // A highlighted row that differs from cur counts as a choice: with cur 1 and row 3 the parent
  // gets CBN_SELENDOK, with row 1 CBN_SELENDCANCEL.
  NotifyCommand(m_w, proc && viewRow >= 0 && viewRow != proc->cur ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (ImplOf(h)) NotifyCommand(m_w, CBN_CLOSEUP);
}

QWidget* NewCombo(CWnd::Impl* w, QWidget* parent) {
  auto* proc = new ComboProc;
  proc->self = w;
  w->control.reset(proc);
  auto* b = new Combo(w, parent);
  proc->box = b;
  b->setEditable(proc->HasEdit());
  b->FitClosedHeight();
  // Otherwise Enter in the edit field could add a row to the Qt widget that the item vector lacks,
  // and the two would no longer match by index.
  b->setInsertPolicy(QComboBox::NoInsert);
  b->setMaxVisibleItems(std::max(1, 12));
  // Removes Qt's automatic completion, which would add to what the user types. Only an editable
  // box has a field to hold a completer.
  if (b->isEditable()) b->setCompleter(nullptr);
  if (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    proc->itemHeight = MeasureOwnerItem(w, ODT_COMBOBOX, 16);
    b->setItemDelegate(new OwnerDelegate(w, ODT_COMBOBOX, &proc->items, &proc->itemHeight, b));
  }
  QObject::connect(b, QOverload<int>::of(&QComboBox::activated), b, [w, proc](int i) {
    if (proc->guard || !ImplOf(w->Handle())) return;
    // Choosing the current item again restores its text over anything typed, but sends no
    // CBN_SELCHANGE.
    if (i == proc->cur) {
      proc->ShowCur();
      return;
    }
    // cur is updated before the notification, so a parent that asks for the selection in its
    // handler gets the new one.
    proc->cur = i;
    proc->ShowCur();
    NotifyCommand(w, CBN_SELCHANGE);
  });
  if (QLineEdit* e = b->lineEdit()) {
    // textEdited fires for user edits only, not for setText, so text set by the program is neither
    // limited nor announced here.
    QObject::connect(e, &QLineEdit::textEdited, e, [w, proc, e](const QString& t) {
      if (proc->guard || !ImplOf(w->Handle())) return;
      // As in an edit control: a character without a code page 932 form,
      // typed or pasted, is refused with a beep.
      bool rejected = false;
      QString cut = KeepCp932(t, rejected);
      // Length is measured after conversion, and whole Qt characters are removed from the end.
      // With limit 3, two characters of two bytes each are cut to one.
      if (proc->limit)
        while (!cut.isEmpty() && AS(cut).size() > proc->limit) cut.chop(1);
      if (cut != t) {
        // setText moves the caret to the end, so its place is worked out first, less the
        // characters removed: caret 4 with one refused becomes 3. The clamp below keeps it inside
        // the new text.
        int at = e->cursorPosition() - (int)(t.size() - cut.size());
        proc->guard = true;
        e->setText(cut);
        e->setCursorPosition(std::max(0, std::min(at, (int)cut.size())));
        proc->guard = false;
      }
      if (rejected) ::MessageBeep(MB_OK);
      // Saved because the CBN_EDITUPDATE handler may destroy the control, in which case
      // CBN_EDITCHANGE is not sent.
      HWND h = w->Handle();
      NotifyCommand(w, CBN_EDITUPDATE);
      if (ImplOf(h)) NotifyCommand(w, CBN_EDITCHANGE);
    });
  }
  return b;
}

}  // namespace

// Class names must match exactly, including case. Null means that the class is not one of the two
// handled here.
QWidget* CreateListControl(CWnd::Impl* w, const std::string& cls, QWidget* parent) {
  if (cls == "ListBox") return NewListBox(w, parent);
  if (cls == "ComboBox") return NewCombo(w, parent);
  return nullptr;
}

}  // namespace afxq

// ---- Wrappers -------------------------------------------------------------------

#define LBS(m, w, l) ((int)::SendMessage(m_hWnd, m, (WPARAM)(w), (LPARAM)(l)))

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const { return LBS(LB_GETCOUNT, 0, 0); }
int CListBox::GetHorizontalExtent() const { return 0; }
void CListBox::SetHorizontalExtent(int) {}
int CListBox::GetTopIndex() const { return LBS(LB_GETTOPINDEX, 0, 0); }
int CListBox::SetTopIndex(int nIndex) { return LBS(LB_SETTOPINDEX, nIndex, 0); }
// Sends the message directly because LBS casts to int, which would cut a pointer-sized value in a
// 64-bit build. A bad index comes back as LB_ERR cast to DWORD_PTR.
DWORD_PTR CListBox::GetItemData(int nIndex) const { return (DWORD_PTR)::SendMessage(m_hWnd, LB_GETITEMDATA, nIndex, 0); }
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) { return LBS(LB_SETITEMDATA, nIndex, dwItemData); }
void* CListBox::GetItemDataPtr(int nIndex) const { return (void*)GetItemData(nIndex); }
int CListBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const { return LBS(LB_GETITEMRECT, nIndex, lpRect); }
int CListBox::GetSel(int nIndex) const { return LBS(LB_GETSEL, nIndex, 0); }
int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const { return LBS(LB_GETTEXT, nIndex, lpszBuffer); }
// Asks for the length first, reserves one more character for the terminator, and lets
// ReleaseBuffer find the final length. A bad index empties the string.
void CListBox::GetText(int nIndex, CString& rString) const {
  int n = GetTextLen(nIndex);
  if (n == LB_ERR) {
    rString.Empty();
    return;
  }
  GetText(nIndex, rString.GetBuffer(n + 1));
  rString.ReleaseBuffer();
}
int CListBox::GetTextLen(int nIndex) const { return LBS(LB_GETTEXTLEN, nIndex, 0); }
void CListBox::SetColumnWidth(int) {}
BOOL CListBox::SetTabStops(int, LPINT) { return TRUE; }
void CListBox::SetTabStops() {}
int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight) { return LBS(LB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0)); }
int CListBox::GetItemHeight(int nIndex) const { return LBS(LB_GETITEMHEIGHT, nIndex, 0); }
int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return LBS(LB_FINDSTRINGEXACT, nIndexStart, lpszFind); }
int CListBox::GetCaretIndex() const { return LBS(LB_GETCARETINDEX, 0, 0); }
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll) { return LBS(LB_SETCARETINDEX, nIndex, bScroll); }
int CListBox::GetCurSel() const { return LBS(LB_GETCURSEL, 0, 0); }
int CListBox::SetCurSel(int nSelect) { return LBS(LB_SETCURSEL, nSelect, 0); }
// The message takes the flag in wParam and the index in lParam, the reverse of this method's
// order. Index -1 addresses all items.
int CListBox::SetSel(int nIndex, BOOL bSelect) { return LBS(LB_SETSEL, bSelect, nIndex); }
int CListBox::GetSelCount() const { return LBS(LB_GETSELCOUNT, 0, 0); }
int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const { return LBS(LB_GETSELITEMS, nMaxItems, rgIndex); }
// The flag is carried by the order of the ends: FALSE with 2 and 5 sends 5 and 2, which clears
// items 2 to 5.
int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem) {
  return bSelect ? LBS(LB_SELITEMRANGEEX, nFirstItem, nLastItem) : LBS(LB_SELITEMRANGEEX, nLastItem, nFirstItem);
}
int CListBox::AddString(LPCTSTR lpszItem) { return LBS(LB_ADDSTRING, 0, lpszItem); }
int CListBox::DeleteString(UINT nIndex) { return LBS(LB_DELETESTRING, nIndex, 0); }
int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) { return LBS(LB_INSERTSTRING, nIndex, lpszItem); }
void CListBox::ResetContent() { ::SendMessage(m_hWnd, LB_RESETCONTENT, 0, 0); }
int CListBox::Dir(UINT attr, LPCTSTR lpszWildCard) { return LBS(LB_DIR, attr, lpszWildCard); }
int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const { return LBS(LB_FINDSTRING, nStartAfter, lpszItem); }
int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem) { return LBS(LB_SELECTSTRING, nStartAfter, lpszItem); }
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  DWORD r = (DWORD)::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
  // The high word is 1 when the point hit no item, and the returned index is then only the last
  // row or 0.
  bOutside = HIWORD(r);
  return LOWORD(r);
}
// The four item hooks do nothing here; a derived class overrides them, and OnChildNotify calls
// them.
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}
// Hands owner-draw messages meant for the parent to the control's own virtual methods. TRUE marks
// them as handled; everything else goes to the base class.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM: DrawItem((LPDRAWITEMSTRUCT)lParam); return TRUE;
    case WM_MEASUREITEM: MeasureItem((LPMEASUREITEMSTRUCT)lParam); return TRUE;
    case WM_COMPAREITEM:
      if (pResult) *pResult = CompareItem((LPCOMPAREITEMSTRUCT)lParam);
      return TRUE;
    case WM_DELETEITEM: DeleteItem((LPDELETEITEMSTRUCT)lParam); return TRUE;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
}

void CCheckListBox::SetCheck(int nIndex, int nCheck) {
  DWORD_PTR d = GetItemData(nIndex);
  (void)d;
  // The check mark is the item's selection state, so this takes effect only in a
  // multiple-selection list; LB_SETSEL refuses others.
  SetSel(nIndex, nCheck != 0);
}
// The test for greater than zero turns LB_ERR, given for a bad index, into unchecked.
int CCheckListBox::GetCheck(int nIndex) { return GetSel(nIndex) > 0 ? 1 : 0; }

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { return LBS(CB_GETCOUNT, 0, 0); }
int CComboBox::GetCurSel() const { return LBS(CB_GETCURSEL, 0, 0); }
int CComboBox::SetCurSel(int nSelect) { return LBS(CB_SETCURSEL, nSelect, 0); }
// Both pointers are null, so the result comes only from the return value: start in the low word,
// end in the high word, in bytes.
DWORD CComboBox::GetEditSel() const { return (DWORD)::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0); }
BOOL CComboBox::LimitText(int nMaxChars) { return LBS(CB_LIMITTEXT, nMaxChars, 0); }
// The ends are packed into 16-bit words; -1 survives this because CB_SETEDITSEL reads them as
// signed.
BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) { return LBS(CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar)); }
// Avoids LBS for the same reason as the list box version: the int cast would shorten pointer-sized
// data.
DWORD_PTR CComboBox::GetItemData(int nIndex) const { return (DWORD_PTR)::SendMessage(m_hWnd, CB_GETITEMDATA, nIndex, 0); }
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) { return LBS(CB_SETITEMDATA, nIndex, dwItemData); }
void* CComboBox::GetItemDataPtr(int nIndex) const { return (void*)GetItemData(nIndex); }
int CComboBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const { return LBS(CB_GETLBTEXT, nIndex, lpszText); }
// Same two steps as CListBox::GetText: the length decides the buffer size, and CB_ERR empties the
// string.
void CComboBox::GetLBText(int nIndex, CString& rString) const {
  int n = GetLBTextLen(nIndex);
  if (n == CB_ERR) {
    rString.Empty();
    return;
  }
  GetLBText(nIndex, rString.GetBuffer(n + 1));
  rString.ReleaseBuffer();
}
int CComboBox::GetLBTextLen(int nIndex) const { return LBS(CB_GETLBTEXTLEN, nIndex, 0); }
int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight) { return LBS(CB_SETITEMHEIGHT, nIndex, cyItemHeight); }
int CComboBox::GetItemHeight(int nIndex) const { return LBS(CB_GETITEMHEIGHT, nIndex, 0); }
int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return LBS(CB_FINDSTRINGEXACT, nIndexStart, lpszFind); }
int CComboBox::SetDroppedWidth(UINT nWidth) { return LBS(CB_SETDROPPEDWIDTH, nWidth, 0); }
int CComboBox::GetDroppedWidth() const { return 0; }
void CComboBox::ShowDropDown(BOOL bShowIt) { ::SendMessage(m_hWnd, CB_SHOWDROPDOWN, bShowIt, 0); }
BOOL CComboBox::GetDroppedState() const { return LBS(CB_GETDROPPEDSTATE, 0, 0); }
void CComboBox::GetDroppedControlRect(LPRECT lprect) const { ::SendMessage(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)lprect); }
int CComboBox::AddString(LPCTSTR lpszString) { return LBS(CB_ADDSTRING, 0, lpszString); }
int CComboBox::DeleteString(UINT nIndex) { return LBS(CB_DELETESTRING, nIndex, 0); }
int CComboBox::InsertString(int nIndex, LPCTSTR lpszString) { return LBS(CB_INSERTSTRING, nIndex, lpszString); }
void CComboBox::ResetContent() { ::SendMessage(m_hWnd, CB_RESETCONTENT, 0, 0); }
int CComboBox::Dir(UINT attr, LPCTSTR lpszWildCard) { return LBS(CB_DIR, attr, lpszWildCard); }
int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const { return LBS(CB_FINDSTRING, nStartAfter, lpszString); }
int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString) { return LBS(CB_SELECTSTRING, nStartAfter, lpszString); }
// The clipboard methods act on the edit field and have no effect on a drop-down list.
void CComboBox::Clear() { ::SendMessage(m_hWnd, WM_CLEAR, 0, 0); }
void CComboBox::Copy() { ::SendMessage(m_hWnd, WM_COPY, 0, 0); }
void CComboBox::Cut() { ::SendMessage(m_hWnd, WM_CUT, 0, 0); }
void CComboBox::Paste() { ::SendMessage(m_hWnd, WM_PASTE, 0, 0); }
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}
// Same routing as in CListBox: a derived combo draws and measures its own items by overriding the
// empty hooks above.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM: DrawItem((LPDRAWITEMSTRUCT)lParam); return TRUE;
    case WM_MEASUREITEM: MeasureItem((LPMEASUREITEMSTRUCT)lParam); return TRUE;
    case WM_COMPAREITEM:
      if (pResult) *pResult = CompareItem((LPCOMPAREITEMSTRUCT)lParam);
      return TRUE;
    case WM_DELETEITEM: DeleteItem((LPDELETEITEMSTRUCT)lParam); return TRUE;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
}
