// The list view ("SysListView32") and tree view ("SysTreeView32") controls
// over Qt item views, and CListCtrl / CTreeCtrl. The items live here; the
// Qt widget shows them and reports what the user did.
#include "internal.h"
#include <afxtreemark.h>

#include <memory>

#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#ifndef LVM_SETITEMCOUNT
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#endif
#ifndef ODT_LISTVIEW
#define ODT_LISTVIEW 102
#endif

namespace afxq {
namespace {

// A missing list, a negative index and a picture that cannot be made all end in a null icon, which
// the callers test with isNull or pass on to Qt to show no picture.
QIcon IconOf(HIMAGELIST il, int image) {
  if (!il || image < 0) return QIcon();
  QPixmap pm = ImageListPixmap(il, image);
  return pm.isNull() ? QIcon() : QIcon(pm);
}

// ---- List view ------------------------------------------------------------------

struct LvItem {
  // One text per column, by insertion index. It may be shorter than the column count: SetText
  // grows it when a later cell is set, Text answers an empty string past its end, and the items of
  // an owner-data list start with no texts at all.
  std::vector<std::string> text;
  // LVIS_* bits. The check box is kept here as a state image index in bits 12 to 15: index 1
  // (0x1000) is unchecked and index 2 (0x2000) is checked.
  UINT state = 0;
  LPARAM data = 0;
  int image = -1;
  int indent = 0;
};
struct LvColumn {
  std::string text;
  // The LVCFMT_* alignment. The messages that set it keep the low two bits of what they are given;
  // the remaining header bits live in headerFmt.
  int fmt = LVCFMT_LEFT;
  // The width asked for. The width on screen is the tree's own column width, and a resize in the
  // header is written back here by the sectionResized handler.
  int cx = 60;
  // The header item's format flags (HDF_*) and image, -1 none.
  int headerFmt = 0;
  // An index into the header's image list, shown when headerFmt has HDF_IMAGE, on the side that
  // HDF_BITMAP_ON_RIGHT chooses.
  int image = -1;
};

// A list row as the view sees it. Its texts are the control's, converted
// when the view asks for them (only the rows it paints), and its icon is
// kept here; a plain tree item keeps a list of values per column, grown a
// cell at a time, each text stored twice and converted ahead. The control
// tells the view once for the rows changed (TextChanged); the column
// alignment is the delegate's. Other roles (the check box) stay with the
// tree item.
class LvRow : public QTreeWidgetItem {
 public:
  // The row keeps the window handle and not the control object, so data and setData look the
  // control up at each call and give nothing once it is gone.
  explicit LvRow(HWND list) : QTreeWidgetItem(QTreeWidgetItem::UserType), owner(list) {}
  const HWND owner;
  // Set from RowIcon when the row is shown or its image changes; it stays null in an owner-data
  // list, where the delegate asks for the image while painting.
  QIcon icon;

  QVariant data(int column, int role) const override;
  void setData(int column, int role, const QVariant& value) override;
};

// The list's tree: it finds a row's place from the row (its guess is
// right unless rows moved).
class ListTree : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  // An item that is not in the tree has an invalid index, whose row is -1, so the callers check
  // for a negative row before they index the items.
  int RowOf(const QTreeWidgetItem* q) const { return indexFromItem(q).row(); }
};

// A cell's text for the view: ASCII (most numbers, names and dates) as it
// is, other text through UTF-8.
QString CellText(const std::string& s) {
  if (s.empty()) return QString();
  // Below 0x80 Latin-1 and ASCII are the same, so such bytes can be widened directly. A single
  // byte of 0x80 or above sends the whole string through the code page conversion.
  for (unsigned char ch : s)
    if (ch >= 0x80) return QString::fromStdString(win::ToUtf8(s));
  return QString::fromLatin1(s.data(), (qsizetype)s.size());
}

// State and message handling of one list. Messages change items, cols and order first and then
// push the result into the tree; FromWidget carries the user's changes the other way. An owner's
// handler may close the window during a notification, so methods take the handle into a local
// beforehand and ask ImplOf with it before going on with their members.
class ListViewProc : public ControlProc {
 public:
  // Row i of the tree stands for items[i]. Whoever inserts, erases or reorders items must change
  // the tree as well before a row is next looked up by index.
  ListTree* tree = nullptr;
  CWnd::Impl* self = nullptr;
  std::vector<LvItem> items;
  std::vector<LvColumn> cols;
  // The LVS_EX_* bits as last set. Check boxes, grid lines and header dragging act on the widget
  // from here; other bits are kept and handed back.
  DWORD ex = 0;
  // Indexed by the LVSIL_* type, 0 to 2. The handles are borrowed: the destructor destroys none of
  // them.
  HIMAGELIST il[3] = {};
  HIMAGELIST headerImages = nullptr;
  // Made at the first GetHeaderCtrl. It carries the list's own window handle, which is why Proc
  // answers HDM_* messages too.
  std::unique_ptr<CHeaderCtrl> header;
  // True while the control itself changes the widget, so that the signals this raises are not read
  // as the user's input. It is a plain flag and not a count: a nested section that clears it ends
  // the outer one as well.
  bool guard = false;
  // The label's edit window while a label is being edited, else null; GetEditControl hands it out.
  HWND labelEdit = nullptr;
  int tracking = -1;  // column whose edge the user drags
  // Display order: the column shown at each position, left to right.
  // Indexes stay those of insertion; the header shows this order and the
  // rows, hit tests and cell rectangles follow the header.
  std::vector<int> order;
  // True while ApplyOrder moves header sections. The sectionMoved handler checks it, so the
  // control's own moves do not look like a title dragged by the user.
  bool ordering = false;
  // A press on an item arms a drag: moved past the drag distance with the
  // button still down, the owner gets LVN_BEGINDRAG (left) or
  // LVN_BEGINRDRAG (right) for the pressed item, as the Windows control
  // reports it. The release after a drag is no click.
  UINT dragButton = 0;  // MK_LBUTTON or MK_RBUTTON while armed
  // The pressed row. Rows can go between the press and the drag, so the index is checked against
  // items again before it is used.
  int dragItem = -1;
  QPoint dragFrom;
  bool dragged = false;
  // A plain press on one of several selected items keeps the selection
  // until the release, so that all of them can be dragged; a release
  // without a drag then selects that item alone.
  int deferredSelect = -1;
  bool pressTaken = false;  // the view never saw the press: it sees no release either

  // The cast holds because Insert and Rebuild put nothing but LvRow objects at the top level. An
  // index outside the tree gives null.
  LvRow* Row(int i) const { return static_cast<LvRow*>(tree->topLevelItem(i)); }
  // Input the control takes itself: the view does not see it.
  LRESULT Taken() {
    self->defCalled = false;
    return 0;
  }
  int SelectedCount() const {
    int c = 0;
    for (const LvItem& it : items) c += (it.state & LVIS_SELECTED) ? 1 : 0;
    return c;
  }
  // Brings the widget's row in line with items[i]: icon, check box, selection and focus. No text
  // is copied, since LvRow::data reads it from the items; TextChanged schedules the repaint. An
  // index without a row does nothing.
  void ShowRow(int i) {
    LvRow* q = Row(i);
    if (!q) return;
    guard = true;
    const LvItem& it = items[i];
    ShowCells(q, it);
    q->setSelected(it.state & LVIS_SELECTED);
    // NoUpdate moves the current item and leaves the selection alone. The default command could
    // select the row as well, depending on the selection mode, and drop other selected rows.
    if (it.state & LVIS_FOCUSED) tree->setCurrentItem(q, 0, QItemSelectionModel::NoUpdate);
    guard = false;
    TextChanged(i);
  }
  // The row's icon and check box, stored without a change signal (the
  // caller tells the view). A new item (fresh) has no check state to
  // clear.
  void ShowCells(LvRow* q, const LvItem& it, bool fresh = false) {
    // An owner-data list asks its owner for texts and icons as rows are
    // painted (DispInfo); its rows hold none.
    q->icon = OwnerData() ? QIcon() : RowIcon(it.image);
    // The flags are built afresh instead of added to, so a row stops being checkable when
    // LVS_EX_CHECKBOXES is switched off.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (ex & LVS_EX_CHECKBOXES) {
      f |= Qt::ItemIsUserCheckable;
      q->setFlags(f);
      // The state image index decides: 0x2000 >> 12 is 2 and shows a checked box, while 1 or 0
      // shows an empty one.
      q->setCheckState(0, ((it.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
    } else {
      q->setFlags(f);
      // An invalid value takes the box away altogether, where Unchecked would leave an empty one.
      // The qualified call goes straight to the base and skips the row lookup in LvRow::setData.
      if (!fresh) q->QTreeWidgetItem::setData(0, Qt::CheckStateRole, QVariant());
    }
  }
  // The alignment of a column's cells.
  Qt::Alignment CellAlignment(int c) const {
    // The tree shows one column even when cols is empty, so column 0 may have no entry here; it is
    // then aligned left.
    int fmt = c >= 0 && c < (int)cols.size() ? cols[c].fmt : LVCFMT_LEFT;
    return fmt == LVCFMT_RIGHT    ? Qt::AlignRight | Qt::AlignVCenter
           : fmt == LVCFMT_CENTER ? Qt::AlignHCenter | Qt::AlignVCenter
                                  : Qt::AlignLeft | Qt::AlignVCenter;
  }
  // The icon of a row image, one for all the rows that show the same
  // picture (an icon made per row costs each row its own engine).
  std::unordered_map<int, std::pair<qint64, QIcon>> rowIcons;
  // Rows that show the same image index share one icon through rowIcons. Without a list for the
  // current view, or with a negative index, the row has no icon.
  QIcon RowIcon(int image) {
    HIMAGELIST list = ImageList();
    if (!list || image < 0) return QIcon();
    QPixmap pm = ImageListPixmap(list, image);
    if (pm.isNull()) return QIcon();
    auto& kept = rowIcons[image];
    // The kept icon is good for as long as the pixmap's cacheKey is the same. Another picture
    // under the same index has another key, so the entry is replaced and a change of image list
    // needs no clearing here.
    if (kept.first != pm.cacheKey() || kept.second.isNull()) kept = {pm.cacheKey(), QIcon(pm)};
    return kept.second;
  }
  bool OwnerData() const { return (self->style & LVS_OWNERDATA) != 0; }
  // The large images serve the icon view; report, list and small icon views share the small ones.
  HIMAGELIST ImageList() const { return il[(self->style & LVS_TYPEMASK) == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL]; }
  // An owner-data list's text and image of a cell, from its owner
  // (LVN_GETDISPINFO): the owner fills the buffer or points at a text of
  // its own.
  std::string DispInfo(int i, int sub, UINT mask, int* image) {
    // The answer is read through di.item.pszText and not from buf, because the owner may have
    // pointed it at a text of its own. It is copied into the returned string before buf goes out
    // of scope.
    char buf[1024] = "";
    NMLVDISPINFO di = {};
    di.item.mask = mask;
    di.item.iItem = i;
    di.item.iSubItem = sub;
    di.item.pszText = buf;
    di.item.cchTextMax = (int)sizeof buf;
    // Starting at -1 means that an owner who leaves the field alone gets no icon instead of image
    // 0.
    di.item.iImage = -1;
    if (i >= 0 && i < (int)items.size()) di.item.lParam = items[i].data;
    // The owner may close the window in here. Nothing of the control is read after this call, and
    // callers that go on must ask ImplOf themselves.
    NotifyParent(self, LVN_GETDISPINFO, &di.hdr);
    if (image) *image = di.item.iImage;
    return (mask & LVIF_TEXT) && di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACK ? di.item.pszText : "";
  }
  // Custom draw at paint time, as the owner asks for it, one cell at a
  // time: the stages of a row (item, then the cell's sub-item, then their
  // post-paint stages when asked for) run for each cell painted. The owner
  // paints through a device context holding the list's font; a stage that
  // answers CDRF_NEWFONT has the cell's text drawn in the font it left
  // selected there. Colours set at the item stage hold for every cell, the
  // sub-item stage starting from them. A selected row's owner may take the
  // selected state away for the painting (uItemState without
  // CDIS_SELECTED): the cell is then painted as unselected, in the owner's
  // colours (unselect). False when the owner leaves the cell to the control.
  struct CellLook {
    COLORREF text = CLR_DEFAULT;
    COLORREF back = CLR_DEFAULT;
    bool hasFont = false;
    QFont font;
    bool unselect = false;
  };
  // Made at the first custom draw and shared by the cells painted after that; the destructor
  // deletes it.
  HDC drawDC = nullptr;
  // Each answer opens the next stage: CDRF_NOTIFYITEMDRAW the item stage, CDRF_NOTIFYSUBITEMDRAW
  // the cell's, CDRF_NOTIFYPOSTPAINT the closing ones. The caller applies look after a return of
  // true; on false it may be half filled and is ignored.
  bool CustomDraw(int i, int c, bool selected, bool focused, CellLook& look) {
    if (i < 0 || i >= (int)items.size()) return false;
    PaintScope painting;
    HWND h = self->Handle();
    if (!drawDC) drawDC = ::CreateCompatibleDC(nullptr);
    HDC dc = drawDC;
    // Selected before the first stage, so that a cell starts from the list's font and not from one
    // the owner left selected for the cell before.
    HGDIOBJ listFont = self->font ? (HGDIOBJ)self->font : ::GetStockObject(DEFAULT_GUI_FONT);
    ::SelectObject(dc, listFont);
    QRect cell = CellRect(i, c);
    // QRect's right and bottom lie inside the rectangle and RECT's lie just outside. A cell at x
    // 10 with a width of 50 has right() 59 and a RECT right of 60.
    RECT rc = {cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1};
    NMLVCUSTOMDRAW cd = {};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    if (!(NotifyParent(self, NM_CUSTOMDRAW, &cd.nmcd.hdr) & CDRF_NOTIFYITEMDRAW) || !ImplOf(h)) return false;
    // An item is reported as focused when it has the focus bit and the list itself has the
    // keyboard focus.
    const UINT state = (selected ? CDIS_SELECTED : 0) | (focused && (items[i].state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
    // Each stage starts from a cleared structure, so what an earlier stage left reaches the owner
    // through the arguments alone. Afterwards cd holds the owner's answers until the next stage
    // wipes them.
    auto stage = [&](DWORD what, UINT itemState, COLORREF text, COLORREF back) {
      cd = {};
      cd.nmcd.dwDrawStage = what;
      cd.nmcd.hdc = dc;
      cd.nmcd.rc = rc;
      cd.nmcd.dwItemSpec = (DWORD_PTR)i;
      cd.nmcd.lItemlParam = items[i].data;
      cd.nmcd.uItemState = itemState;
      cd.clrText = text;
      cd.clrTextBk = back;
      // The column is given at the sub-item stages; the item stages report 0, since they speak for
      // the whole row.
      cd.iSubItem = (what & CDDS_SUBITEM) ? c : 0;
      return NotifyParent(self, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    };
    // Reads the font now selected in the device context. It has to run before anything else is
    // selected there, the list's font at the end included.
    auto takeFont = [&]() {
      look.hasFont = true;
      look.font = FontFromHandle((HFONT)::GetCurrentObject(dc, OBJ_FONT));
    };
    LRESULT item = stage(CDDS_ITEMPREPAINT, state, CLR_DEFAULT, CLR_DEFAULT);
    if (!ImplOf(h)) return false;
    // Copied out now, as the sub-item stage clears cd and needs this state as its own starting
    // point.
    const UINT itemState = cd.nmcd.uItemState;
    look.text = cd.clrText;
    look.back = cd.clrTextBk;
    if (item & CDRF_NEWFONT) takeFont();
    // Either stage may take the selected state away: the item stage here for the row, the sub-item
    // stage below for its own cell.
    bool cleared = selected && !(itemState & CDIS_SELECTED);
    if (item & CDRF_NOTIFYSUBITEMDRAW) {
      LRESULT sub = stage(CDDS_ITEMPREPAINT | CDDS_SUBITEM, itemState, look.text, look.back);
      if (!ImplOf(h)) return false;
      look.text = cd.clrText;
      look.back = cd.clrTextBk;
      if (selected && !(cd.nmcd.uItemState & CDIS_SELECTED)) cleared = true;
      if (sub & CDRF_NEWFONT) takeFont();
      // The answer of a post-paint stage is not read. The colours and font were taken into look
      // beforehand, so what the owner writes now changes nothing.
      if (sub & CDRF_NOTIFYPOSTPAINT) stage(CDDS_ITEMPOSTPAINT | CDDS_SUBITEM, itemState, look.text, look.back);
      if (!ImplOf(h)) return false;
    }
    if (item & CDRF_NOTIFYPOSTPAINT) stage(CDDS_ITEMPOSTPAINT, itemState, look.text, look.back);
    if (!ImplOf(h)) return false;
    ::SelectObject(dc, listFont);
    look.unselect = cleared;
    return true;
  }
  // A cell's rectangle in the list's client coordinates, where its column
  // stands in display order.
  QRect CellRect(int i, int c) const {
    // Column 0 is accepted even without columns, since the tree then shows one. The horizontal
    // position comes from the header, so it follows both scrolling and the display order, and the
    // viewport's offset turns it into the list's coordinates.
    QRect r = RowRect(i);
    if (r.isNull() || c < 0 || c >= std::max(1, (int)cols.size())) return QRect();
    int x = tree->columnViewportPosition(c) + tree->viewport()->x();
    return QRect(x, r.top(), tree->columnWidth(c), r.height());
  }
  // The user let go of a column edge: the control tells itself, as its
  // header tells a list view; a handler may set the width it keeps.
  void EndTrack(int c) {
    if (c < 0 || c >= (int)cols.size()) return;
    HDITEM hi = {};
    hi.mask = HDI_WIDTH;
    hi.cxy = tree->columnWidth(c);
    NMHEADER nm = {};
    // The header has no window of its own, so the list names itself as the sender and sends the
    // message to itself.
    nm.hdr.hwndFrom = self->Handle();
    nm.hdr.idFrom = 0;
    nm.hdr.code = HDN_ENDTRACKA;
    nm.iItem = c;
    nm.pitem = &hi;
    ::SendMessage(self->Handle(), WM_NOTIFY, 0, (LPARAM)&nm);
  }
  // Makes the widget's rows anew from items. The rows join the tree in one call and are filled
  // afterwards, as ShowRow finds a row by its index. Selection, focus and check boxes come back
  // from each item's state.
  void Rebuild() {
    guard = true;
    tree->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve((qsizetype)items.size());
    for (size_t i = 0; i < items.size(); ++i) rows.append(new LvRow(self->Handle()));
    tree->addTopLevelItems(rows);
    // Cleared before the loop because ShowRow sets and clears the flag for itself.
    guard = false;
    for (size_t i = 0; i < items.size(); ++i) ShowRow((int)i);
  }
  ~ListViewProc() override {
    // The header object answers through this window; it owns no window.
    if (header) header->m_hWnd = nullptr;
    if (drawDC) ::DeleteDC(drawDC);
  }
  // The image a header item shows right of its text; null none.
  QPixmap RightHeaderImage(int c) const {
    // An image is painted at the right when both HDF_IMAGE and HDF_BITMAP_ON_RIGHT are set;
    // ShowColumns gives the header its own icon in the opposite case, so a column does not show
    // its image twice.
    if (c < 0 || c >= (int)cols.size()) return QPixmap();
    const LvColumn& col = cols[c];
    if (!(col.headerFmt & HDF_IMAGE) || !(col.headerFmt & HDF_BITMAP_ON_RIGHT) || !headerImages || col.image < 0)
      return QPixmap();
    return ImageListPixmap(headerImages, col.image);
  }
  // Pushes cols into the tree: count, titles, widths and left icons, then the display order, then
  // the rows. guard keeps the widths set here from coming back through sectionResized as a drag of
  // a column edge.
  void ShowColumns() {
    guard = true;
    // At least one column, so that items inserted before any column still have a cell to show
    // their first text in.
    int n = std::max(1, (int)cols.size());
    tree->setColumnCount(n);
    QStringList labels;
    for (auto& c : cols) labels << Q(c.text.c_str());
    tree->setHeaderLabels(labels);
    for (int c = 0; c < (int)cols.size(); ++c) {
      tree->setColumnWidth(c, cols[c].cx);
      // An image on the left is the header's own icon; one on the right is
      // painted by the header after the text.
      const bool left = (cols[c].headerFmt & HDF_IMAGE) && !(cols[c].headerFmt & HDF_BITMAP_ON_RIGHT);
      tree->headerItem()->setIcon(c, left ? IconOf(headerImages, cols[c].image) : QIcon());
    }
    tree->header()->viewport()->update();
    guard = false;
    // Runs after the column count is set, since a section must exist before it can be moved.
    ApplyOrder();
    for (size_t i = 0; i < items.size(); ++i) ShowRow((int)i);
  }
  // Settles the positions from left to right; a move into position v shifts later sections but
  // leaves those before v alone. With order {2, 0, 1} and an unmoved header, section 2 goes to the
  // front, the header reads 2, 0, 1 and no further move is needed.
  void ApplyOrder() {
    QHeaderView* hv = tree->header();
    ordering = true;
    for (int v = 0; v < (int)order.size() && v < hv->count(); ++v) {
      int from = hv->visualIndex(order[v]);
      if (from >= 0 && from != v) hv->moveSection(from, v);
    }
    ordering = false;
  }
  // Takes nothing but a full permutation of the column indexes. Sorted, it must read 0, 1, 2 and
  // so on: {0, 0, 2} fails at the second place, and the order stays as it was.
  bool SetOrder(int n, const int* want) {
    if (!want || n != (int)cols.size()) return false;
    std::vector<int> next(want, want + n);
    std::vector<int> sorted = next;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < n; ++k)
      if (sorted[k] != k) return false;
    order = next;
    ApplyOrder();
    return true;
  }
  // The inverse of order: with {2, 0, 1}, column 0 stands at position 1. An index that is not
  // there gives -1.
  int PositionOf(int c) const {
    auto it = std::find(order.begin(), order.end(), c);
    return it == order.end() ? -1 : (int)(it - order.begin());
  }
  // The column is taken out first and put in afterwards, so the target counts positions as they
  // are in the end: moving column 0 to 2 in {0, 1, 2} gives {1, 2, 0}. A target out of range goes
  // to the nearest end.
  void MoveColumn(int c, int to) {
    int from = PositionOf(c);
    if (from < 0) return;
    to = std::max(0, std::min(to, (int)order.size() - 1));
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, c);
    ApplyOrder();
  }
  // The user dragged a column title to another place (the header lets
  // titles move with LVS_EX_HEADERDRAGDROP): the list hears of it as of a
  // header's finished drag, and an answer of TRUE puts the column back.
  void UserMovedColumn(int c, int to) {
    std::vector<int> before = order;
    QHeaderView* hv = tree->header();
    // The header has already moved its section. Its order is read back before the message goes
    // out, so a handler that asks for the column order gets the new one; the old one is kept in
    // before to restore it.
    for (int v = 0; v < (int)order.size() && v < hv->count(); ++v) order[v] = hv->logicalIndex(v);
    HDITEM hi = {};
    hi.mask = HDI_ORDER;
    hi.iOrder = to;
    NMHEADER nm = {};
    nm.hdr.hwndFrom = self->Handle();
    nm.hdr.code = HDN_ENDDRAG;
    nm.iItem = c;
    nm.pitem = &hi;
    HWND h = self->Handle();
    // The window is checked after the handler's answer, as the handler may have closed it and
    // there would be no order left to restore.
    if (::SendMessage(h, WM_NOTIFY, 0, (LPARAM)&nm) && ImplOf(h)) {
      order = before;
      ApplyOrder();
    }
  }

  LRESULT Notify(UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed) {
    NMLISTVIEW nm = {};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    // A notification for the whole list passes -1 as the item, as for a column click or a delete
    // of all items, and leaves lParam at 0.
    if (item >= 0 && item < (int)items.size()) nm.lParam = items[item].data;
    return NotifyParent(self, code, &nm.hdr);
  }

  // Changes the state of one item with LVN_ITEMCHANGING (which may refuse)
  // and LVN_ITEMCHANGED, as every state change of the control does.
  bool ChangeState(int i, UINT state, UINT mask) {
    if (i < 0 || i >= (int)items.size()) return false;
    UINT old = items[i].state;
    // Bits outside the mask keep their value: old 0x2001 with state 0x0002 and mask 0x0003 becomes
    // 0x2002, so the check box survives a change of focus and selection.
    UINT now = (old & ~mask) | (state & mask);
    // A call that changes nothing succeeds without any notification, which also ends the round
    // trip when the widget reports what the control has just set.
    if (now == old) return true;
    HWND h = self->Handle();
    if (Notify(LVN_ITEMCHANGING, i, 0, now, old, LVIF_STATE)) return false;
    // The handler may have closed the window or deleted rows, so the index is checked again before
    // the write.
    if (!ImplOf(h) || i >= (int)items.size()) return false;
    items[i].state = now;
    ShowRow(i);
    Notify(LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE);
    return true;
  }
  bool SetState(int i, UINT state, UINT mask) {
    HWND h = self->Handle();
    // Index -1 addresses all the items. Each one still goes through ChangeState, so the owner is
    // told of them, and may refuse them, one by one.
    if (i == -1) {
      for (int k = 0; k < (int)items.size() && ImplOf(h); ++k) ChangeState(k, state, mask);
      return TRUE;
    }
    if (i < 0 || i >= (int)items.size()) return FALSE;
    // One focused item; one selected item in a single-selection list.
    UINT exclusive = (mask & state & LVIS_FOCUSED) | ((self->style & LVS_SINGLESEL) ? (mask & state & LVIS_SELECTED) : 0);
    // The former holders lose the bit before item i gains it, so the owner hears of the loss first
    // and does not see two focused items, or two selected ones in a single-selection list, in
    // between.
    if (exclusive)
      for (int k = 0; k < (int)items.size() && ImplOf(h); ++k)
        if (k != i && (items[k].state & exclusive)) ChangeState(k, 0, exclusive);
    return ImplOf(h) && ChangeState(i, state, mask);
  }
  // The user changed selection, focus or a check box in the widget.
  void FromWidget() {
    // Compares the widget with items instead of trusting one signal. The states shown are gathered
    // in want before the first notification, since a handler may change the widget while the
    // differences are being sent out.
    if (guard) return;
    HWND h = self->Handle();
    QTreeWidgetItem* curItem = tree->currentItem();
    std::vector<UINT> want(items.size());
    for (int i = 0; i < (int)items.size(); ++i) {
      QTreeWidgetItem* q = tree->topLevelItem(i);
      // Starts from the kept state, so bits the widget knows nothing of, such as the drop
      // highlight, come through unchanged.
      UINT s = items[i].state & ~(LVIS_SELECTED | LVIS_FOCUSED);
      if (q && q->isSelected()) s |= LVIS_SELECTED;
      if (q && q == curItem) s |= LVIS_FOCUSED;
      if (q && (ex & LVS_EX_CHECKBOXES))
        s = (s & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(q->checkState(0) == Qt::Checked ? 2 : 1);
      want[i] = s;
    }
    // Items losing state first, then the ones gaining it.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < (int)items.size() && ImplOf(h); ++i) {
        UINT old = items[i].state;
        if (old == want[i]) continue;
        // When the selection moves from row 3 to row 5, row 3 is sent in the first pass and row 5
        // in the second. A change of a check box alone loses neither bit and goes out in the
        // second pass.
        bool losing = (old & ~want[i] & (LVIS_SELECTED | LVIS_FOCUSED)) != 0;
        if ((pass == 0) != losing) continue;
        // When the owner refuses, the widget has already changed; showing the row again puts it
        // back to the state the item still has.
        if (!ChangeState(i, want[i], ~0u)) ShowRow(i);
      }
  }

  int Insert(const LVITEM* p) {
    if (!p) return -1;
    LvItem it;
    // At least one text, so that text[0] exists for the sorted insert below even when the list has
    // no columns yet.
    it.text.resize(std::max<size_t>(1, cols.size()));
    if ((p->mask & LVIF_TEXT) && p->pszText && p->pszText != LPSTR_TEXTCALLBACK) it.text[0] = p->pszText;
    if (p->mask & LVIF_PARAM) it.data = p->lParam;
    if (p->mask & LVIF_IMAGE) it.image = p->iImage;
    if (p->mask & LVIF_STATE) it.state = p->state & p->stateMask;
    if (p->mask & LVIF_INDENT) it.indent = p->iIndent;
    // With check boxes on, a new item starts as unchecked (index 1) unless the caller gave it a
    // state image of its own.
    if (ex & LVS_EX_CHECKBOXES && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
    // A position past the end appends and a negative one goes to the front. The place really taken
    // is returned.
    int pos = std::max(0, std::min(p->iItem, (int)items.size()));
    // A sorted list ignores the requested position. The new item stops before the first one that
    // must follow it, so it lands behind items with an equal text: "b" put into a, b, c goes to
    // position 2.
    if (self->style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
      bool desc = self->style & LVS_SORTDESCENDING;
      pos = 0;
      while (pos < (int)items.size()) {
        int c = CompareAnsi(items[pos].text[0].c_str(), it.text[0].c_str(), true);
        if (desc ? c < 0 : c > 0) break;
        ++pos;
      }
    }
    // Kept aside because the item is moved into the vector on the next line.
    UINT state = it.state;
    items.insert(items.begin() + pos, std::move(it));
    guard = true;
    auto* q = new LvRow(self->Handle());
    // Filled before it joins the tree, so setting its fields raises no change signals.
    ShowCells(q, items[pos], true);
    tree->insertTopLevelItem(pos, q);
    // The selection belongs to the view, so it can be set once the row is in the tree and not
    // before.
    if (state & LVIS_SELECTED) q->setSelected(true);
    if (state & LVIS_FOCUSED) tree->setCurrentItem(q, 0, QItemSelectionModel::NoUpdate);
    guard = false;
    // Sent last, with the item and its row both in place, so a handler can read or change the new
    // item at once.
    Notify(LVN_INSERTITEM, pos, 0, 0, 0, 0);
    return pos;
  }
  // The owner is told while the item still exists, so it can free what lParam points to. Its
  // handler may delete rows itself, which is why the index is checked a second time.
  BOOL Delete(int i) {
    if (i < 0 || i >= (int)items.size()) return FALSE;
    HWND h = self->Handle();
    Notify(LVN_DELETEITEM, i, 0, 0, 0, 0);
    if (!ImplOf(h) || i >= (int)items.size()) return FALSE;
    items.erase(items.begin() + i);
    guard = true;
    // takeTopLevelItem hands the row over to the caller, who must delete it. guard is on because
    // taking out a selected or current row makes the view report a new selection.
    delete tree->takeTopLevelItem(i);
    guard = false;
    return TRUE;
  }
  BOOL DeleteAll() {
    HWND h = self->Handle();
    // A non-zero answer to LVN_DELETEALLITEMS spares the owner the notification for each item;
    // otherwise each one is announced while all of them are still there.
    bool quiet = Notify(LVN_DELETEALLITEMS, -1, 0, 0, 0, 0) != 0;
    if (!quiet)
      for (int i = 0; i < (int)items.size() && ImplOf(h); ++i) Notify(LVN_DELETEITEM, i, 0, 0, 0, 0);
    if (!ImplOf(h)) return FALSE;
    items.clear();
    guard = true;
    tree->clear();
    guard = false;
    return TRUE;
  }
  BOOL SetText(int i, int sub, const char* s) {
    if (i < 0 || i >= (int)items.size() || sub < 0) return FALSE;
    auto& t = items[i].text;
    // Setting a cell beyond the texts held so far fills the gap with empty strings; sub may even
    // lie past the last column, where the text is kept but not shown.
    if ((int)t.size() <= sub) t.resize(sub + 1);
    // A null text or LPSTR_TEXTCALLBACK empties the cell.
    t[sub] = s && s != LPSTR_TEXTCALLBACK ? s : "";
    // Only the cell changed: showing the whole row again for each of its
    // cells made filling a wide list's rows cost the square of its columns.
    LvRow* q = OwnerData() ? nullptr : Row(i);
    if (!q) {
      ShowRow(i);
      return TRUE;
    }
    // The view hears of the change later, once for all the cells set
    // until then (a row's fill sets each of its cells in turn).
    if (sub < std::max(1, (int)cols.size())) TextChanged(i);
    return TRUE;
  }
  // The rows whose cells changed since the view last heard of it.
  int changedFirst = -1, changedLast = -1;
  // Gathers changes into one range of rows: setting rows 3 and 90 reports 3 to 90. The first
  // change after a report starts the timer, and later ones just widen the range.
  void TextChanged(int row) {
    if (changedFirst < 0) {
      HWND h = self->Handle();
      // A timer of zero runs when control is back in the event loop. It is tied to the tree, so it
      // does not fire after the tree is gone, and the handle is checked before this is used.
      QTimer::singleShot(0, tree, [this, h]() {
        if (ImplOf(h)) TellTextChanges();
      });
      changedFirst = changedLast = row;
    }
    changedFirst = std::min(changedFirst, row);
    changedLast = std::max(changedLast, row);
  }
  void TellTextChanges() {
    // Rows may have been deleted since the change was noted, so the end of the range is cut to the
    // rows that are left.
    int first = changedFirst, last = std::min(changedLast, tree->topLevelItemCount() - 1);
    // Reset before the view is told, so a change made meanwhile starts a report of its own.
    changedFirst = changedLast = -1;
    if (first < 0 || first > last) return;
    QAbstractItemModel* model = tree->model();
    int nc = std::max(1, model->columnCount());
    // A shown list hears only of the changed rows it shows: it reads every
    // cell from the items when it paints it, and its rows are of one height,
    // so a row out of sight keeps nothing to refresh. Told of a timer's fill
    // of thousands of rows, it measured each one against its viewport.
    if (tree->isVisible()) {
      QModelIndex top = tree->indexAt(QPoint(0, 0));
      if (top.isValid()) {
        QModelIndex bottom = tree->indexAt(QPoint(0, std::max(0, tree->viewport()->height() - 1)));
        // Cuts the range to the rows in sight: changes in rows 3 to 90 with rows 10 to 40 showing
        // are reported as 10 to 40. When the last row ends above the bottom edge, the end is the
        // last row.
        first = std::max(first, top.row());
        last = std::min(last, bottom.isValid() ? bottom.row() : tree->topLevelItemCount() - 1);
        if (first > last) return;
      }
    }
    // The flag keeps a change signal that follows from this report from reaching FromWidget as if
    // the user had acted.
    guard = true;
    emit model->dataChanged(model->index(first, 0), model->index(last, nc - 1));
    guard = false;
  }
  // An owner-data list asks its owner each time; the others read the stored text. A row or column
  // out of range gives an empty string in both cases.
  std::string Text(int i, int sub) {
    if (OwnerData()) return i >= 0 && i < (int)items.size() && sub >= 0 ? DispInfo(i, sub, LVIF_TEXT, nullptr) : "";
    if (i < 0 || i >= (int)items.size() || sub < 0 || sub >= (int)items[i].text.size()) return std::string();
    return items[i].text[sub];
  }
  BOOL GetItem(LVITEM* p) {
    if (!p || p->iItem < 0 || p->iItem >= (int)items.size()) return FALSE;
    // Fields are filled as the mask asks for them and the others stay as the caller left them.
    const LvItem& it = items[p->iItem];
    if ((p->mask & LVIF_TEXT) && p->pszText && p->cchTextMax > 0) lstrcpyn(p->pszText, Text(p->iItem, p->iSubItem).c_str(), p->cchTextMax);
    if (p->mask & LVIF_PARAM) p->lParam = it.data;
    if (p->mask & LVIF_IMAGE) {
      p->iImage = it.image;
      // For an owner-data list the owner's answer replaces the stored image, which is merely the
      // default there.
      if (OwnerData()) DispInfo(p->iItem, p->iSubItem, LVIF_IMAGE, &p->iImage);
    }
    if (p->mask & LVIF_STATE) p->state = it.state & p->stateMask;
    if (p->mask & LVIF_INDENT) p->iIndent = it.indent;
    return TRUE;
  }
  BOOL SetItem(const LVITEM* p) {
    if (!p || p->iItem < 0 || p->iItem >= (int)items.size()) return FALSE;
    LvItem& it = items[p->iItem];
    if (p->mask & LVIF_TEXT) SetText(p->iItem, p->iSubItem, p->pszText);
    if (p->mask & LVIF_PARAM) it.data = p->lParam;
    if (p->mask & LVIF_IMAGE) it.image = p->iImage;
    if (p->mask & LVIF_INDENT) it.indent = p->iIndent;
    // True when the mask has no bit besides image and item data, so the full ShowRow below is
    // skipped. A new image then costs one icon and a pending repaint; item data alone is not shown
    // anywhere.
    if (!(p->mask & ~(LVIF_IMAGE | LVIF_PARAM))) {
      // Only the image (and the item data) changed: the row's other cells
      // stay as they are.
      LvRow* q = OwnerData() ? nullptr : Row(p->iItem);
      if (q && (p->mask & LVIF_IMAGE)) {
        q->icon = RowIcon(it.image);
        TextChanged(p->iItem);
      }
      return TRUE;
    }
    ShowRow(p->iItem);
    // The state goes through SetState and not straight into the item, so the owner can refuse it
    // and other rows give up the focus or a single selection.
    if (p->mask & LVIF_STATE) return SetState(p->iItem, p->state, p->stateMask);
    return TRUE;
  }
  // The search starts beside start and not on it, so -1 begins at row 0. With rows 2 and 5
  // selected, the calls with -1, 2 and 5 give 2, 5 and -1. Without state flags the first neighbour
  // matches.
  int Next(int start, UINT flags) const {
    int n = (int)items.size();
    UINT need = flags & (LVNI_SELECTED | LVNI_FOCUSED | LVNI_CUT | LVNI_DROPHILITED);
    bool up = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) != 0;
    for (int i = start + (up ? -1 : 1); i >= 0 && i < n; i += up ? -1 : 1)
      if ((items[i].state & need) == need) return i;
    return -1;
  }
  // The view gives rectangles relative to its viewport. Adding the viewport's position makes them
  // relative to the list, as the messages need; the viewport starts below a visible header.
  QRect RowRect(int i) const {
    QTreeWidgetItem* q = tree->topLevelItem(i);
    if (!q) return QRect();
    QRect r = tree->visualItemRect(q);
    return r.translated(tree->viewport()->pos());
  }
  // Takes a point in the list's coordinates and fills the caller's structure. Any hit on a row
  // counts as a hit on the label; a miss gives item -1 and LVHT_NOWHERE.
  int HitTest(LVHITTESTINFO* p) const {
    if (!p) return -1;
    QPoint pt = tree->viewport()->mapFrom(tree, QPoint(p->pt.x, p->pt.y));
    QTreeWidgetItem* q = tree->itemAt(pt);
    p->iItem = q ? tree->indexOfTopLevelItem(q) : -1;
    p->iSubItem = q ? tree->columnAt(pt.x()) : 0;
    p->flags = q ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
    return p->iItem;
  }
  void Activate(UINT code, LPARAM lp) {
    NMITEMACTIVATE nm = {};
    // The coordinates are signed: while the mouse is captured it may be left of or above the list,
    // and without the cast to short -1 would read as 65535.
    LVHITTESTINFO ht = {{(short)LOWORD(lp), (short)HIWORD(lp)}, 0, -1, 0};
    HitTest(&ht);
    nm.iItem = ht.iItem;
    nm.iSubItem = ht.iSubItem;
    nm.ptAction = ht.pt;
    if (ht.iItem >= 0) nm.lParam = items[ht.iItem].data;
    NotifyParent(self, code, &nm.hdr);
  }
  void EditLabel(int i) {
    if (i < 0 || i >= (int)items.size()) return;
    NMLVDISPINFO di = {};
    di.item.iItem = i;
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    // A local copy, which pszText points into while the owner is asked.
    std::string text = Text(i, 0);
    di.item.pszText = const_cast<char*>(text.c_str());
    di.item.lParam = items[i].data;
    HWND h = self->Handle();
    // A non-zero answer refuses the edit. Nothing has been created by then, so there is nothing to
    // undo.
    if (NotifyParent(self, LVN_BEGINLABELEDIT, &di.hdr) || !ImplOf(h)) return;
    QRect r = cols.empty() ? RowRect(i) : CellRect(i, 0);
    labelEdit = CreateLabelEdit(h, r, text, [this, h, i](bool ok, const std::string& s) {
      if (!ImplOf(h)) return;
      HWND e = labelEdit;
      // Cleared before the owner is told, so GetEditControl no longer hands out the edit that is
      // closing, and a handler that starts another edit is not overwritten afterwards.
      labelEdit = nullptr;
      NMLVDISPINFO end = {};
      end.item.iItem = i;
      end.item.mask = LVIF_TEXT;
      std::string copy = s;
      // A null text tells the owner that the edit was given up. The new label is taken when the
      // edit was confirmed and the owner also answers non-zero.
      end.item.pszText = ok ? const_cast<char*>(copy.c_str()) : nullptr;
      if (NotifyParent(self, LVN_ENDLABELEDIT, &end.hdr) && ok && ImplOf(h)) SetText(i, 0, copy.c_str());
      // Closed later: this runs inside the edit's own key or focus handling.
      if (e && ImplOf(e)) {
        ::ShowWindow(e, SW_HIDE);
        DestroyWindowLater(e);
      }
    });
  }

  // A case that returns has answered the message. One that breaks reaches the end, where handled
  // becomes false, so most mouse, key and focus messages notify the owner here and still get their
  // usual handling.
  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    switch (msg) {
      case LVM_GETITEMCOUNT: return (LRESULT)items.size();
      case LVM_SETITEMCOUNT:
        // An owner-data list has as many rows as its owner says; the others
        // take their rows as they are inserted, with room made for as many.
        if (!OwnerData()) {
          if ((int)wp > 0) items.reserve((size_t)wp);
          return TRUE;
        }
        // The rows start anew: selection, focus and other states of the previous rows do not
        // survive a new count.
        items.assign(std::max(0, (int)wp), LvItem());
        Rebuild();
        return TRUE;
      case LVM_INSERTITEM: return Insert((const LVITEM*)lp);
      case LVM_DELETEITEM: return Delete((int)wp);
      case LVM_DELETEALLITEMS: return DeleteAll();
      case LVM_GETITEM: return GetItem((LVITEM*)lp);
      case LVM_SETITEM: return SetItem((const LVITEM*)lp);
      case LVM_GETNEXTITEM: return Next((int)wp, (UINT)lp);
      case LVM_SETITEMSTATE: {
        auto* p = (LVITEM*)lp;
        return p ? SetState((int)wp, p->state, p->stateMask) : FALSE;
      }
      case LVM_GETITEMSTATE: return ((int)wp >= 0 && (int)wp < (int)items.size()) ? items[wp].state & (UINT)lp : 0;
      case LVM_GETSELECTEDCOUNT: {
        int c = 0;
        for (auto& it : items) c += (it.state & LVIS_SELECTED) ? 1 : 0;
        return c;
      }
      case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = ex;
        // A wParam of 0 stands for all the bits, so the styles are replaced; otherwise the bits
        // outside the mask stay.
        DWORD mask = wp ? (DWORD)wp : ~0u;
        ex = (ex & ~mask) | ((DWORD)lp & mask);
        tree->setAllColumnsShowFocus(true);
        tree->header()->setSectionsMovable((ex & LVS_EX_HEADERDRAGDROP) != 0);
        tree->setStyleSheet((ex & LVS_EX_GRIDLINES) ? "QTreeView::item { border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; }" : "");
        // When the boxes first appear, items without a state image get the unchecked one. Items
        // that already have one, say from an earlier time with boxes, keep it.
        if ((ex & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
          for (auto& it : items)
            if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
        // Each row is shown again so that it gains or loses its check box.
        for (size_t i = 0; i < items.size(); ++i) ShowRow((int)i);
        return old;
      }
      case LVM_GETEXTENDEDLISTVIEWSTYLE: return ex;
      case LVM_GETCOLUMNWIDTH: return ((int)wp >= 0 && (int)wp < (int)cols.size()) ? tree->columnWidth((int)wp) : 0;
      case LVM_SETCOLUMNWIDTH: {
        int c = (int)wp;
        if (c < 0 || c >= (int)cols.size()) return FALSE;
        // The width travels in the low word and is read as signed, since the autosize requests are
        // negative: 0xFFFF becomes -1, which is LVSCW_AUTOSIZE.
        int cx = (short)LOWORD(lp);
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
          tree->resizeColumnToContents(c);
          cx = tree->columnWidth(c);
          if (cx == LVSCW_AUTOSIZE_USEHEADER) cx = std::max(cx, tree->header()->sectionSizeHint(c));
        }
        // The width that was worked out is stored as well, because ShowColumns sets the widths
        // from cols and would otherwise bring back the old one.
        cols[c].cx = cx;
        tree->setColumnWidth(c, cx);
        return TRUE;
      }
      case LVM_INSERTCOLUMN: {
        auto* p = (const LVCOLUMN*)lp;
        if (!p) return -1;
        LvColumn c;
        if ((p->mask & LVCF_TEXT) && p->pszText) c.text = p->pszText;
        if (p->mask & LVCF_FMT) c.fmt = p->fmt & 3;
        if (p->mask & LVCF_WIDTH) c.cx = p->cx;
        int pos = std::max(0, std::min((int)wp, (int)cols.size()));
        cols.insert(cols.begin() + pos, c);
        // Columns at or behind the new one move up by one index before the new index joins the
        // order. With order {1, 0}, a column inserted at 1 first makes it {2, 0} and then, without
        // a position of its own, {2, 1, 0}.
        for (int& o : order)
          if (o >= pos) ++o;
        int at = (p->mask & LVCF_ORDER) && p->iOrder >= 0 ? p->iOrder : pos;
        order.insert(order.begin() + std::min(at, (int)order.size()), pos);
        // The very first column takes over the text that items inserted earlier already hold at
        // index 0. Later columns push the texts behind them along, so each text stays with its
        // column.
        if (cols.size() > 1)
          for (auto& it : items)
            if ((int)it.text.size() > pos) it.text.insert(it.text.begin() + pos, std::string());
        ShowColumns();
        return pos;
      }
      case LVM_DELETECOLUMN: {
        int c = (int)wp;
        if (c < 0 || c >= (int)cols.size()) return FALSE;
        cols.erase(cols.begin() + c);
        // order holds each column index exactly once, so the position is found here; it is taken
        // out before the indexes above c come down.
        order.erase(order.begin() + PositionOf(c));
        // Closes the gap in the numbering: deleting column 0 from {2, 0, 1} leaves {2, 1}, which
        // becomes {1, 0}.
        for (int& o : order)
          if (o > c) --o;
        // The last text of an item stays even when the last column goes, so text[0] remains for
        // the code that reads it.
        for (auto& it : items)
          if ((int)it.text.size() > c && it.text.size() > 1) it.text.erase(it.text.begin() + c);
        ShowColumns();
        return TRUE;
      }
      case LVM_GETITEMTEXT: {
        auto* p = (LVITEM*)lp;
        if (!p || !p->pszText || p->cchTextMax <= 0) return 0;
        // lstrcpyn cuts the text to the buffer and ends it with a zero, so the length returned is
        // that of the text copied and not of the full one.
        lstrcpyn(p->pszText, Text((int)wp, p->iSubItem).c_str(), p->cchTextMax);
        return (LRESULT)strlen(p->pszText);
      }
      case LVM_SETITEMTEXT: {
        auto* p = (LVITEM*)lp;
        return p ? SetText((int)wp, p->iSubItem, p->pszText) : FALSE;
      }
      case LVM_ENSUREVISIBLE:
        if (QTreeWidgetItem* q = tree->topLevelItem((int)wp)) tree->scrollToItem(q);
        return TRUE;
      case LVM_GETITEMRECT: {
        QRect r = RowRect((int)wp);
        if (r.isNull() || !lp) return FALSE;
        // On the way in, left holds the LVIR_* code of the part wanted. It has to be read before
        // the rectangle is written over it.
        UINT code = ((RECT*)lp)->left;
        // The icon part is the first 20 pixels of the row, or less in a narrower one; the label is
        // the cell of column 0, and other codes get the whole row.
        if (code == LVIR_ICON) r.setWidth(std::min(r.width(), 20));
        else if (code == LVIR_LABEL && !cols.empty()) r = CellRect((int)wp, 0);
        *(RECT*)lp = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return TRUE;
      }
      case LVM_HITTEST: return HitTest((LVHITTESTINFO*)lp);
      case LVM_SETIMAGELIST: {
        int t = (int)wp;
        if (t < 0 || t > 2) return 0;
        HIMAGELIST old = il[t];
        il[t] = (HIMAGELIST)lp;
        // Rows keep their icon, so a new list is seen once each row has been shown again.
        for (size_t i = 0; i < items.size(); ++i) ShowRow((int)i);
        return (LRESULT)old;
      }
      case LVM_GETIMAGELIST: return ((int)wp >= 0 && (int)wp <= 2) ? (LRESULT)il[wp] : 0;
      case LVM_SETCOLUMNORDERARRAY:
      case HDM_SETORDERARRAY: return SetOrder((int)wp, (const int*)lp);
      case LVM_GETCOLUMNORDERARRAY:
      case HDM_GETORDERARRAY: {
        // The caller's array must have room for all the columns; a smaller one gets nothing
        // instead of a part.
        if (!lp || (int)wp < (int)order.size()) return FALSE;
        std::copy(order.begin(), order.end(), (int*)lp);
        return TRUE;
      }
      // The header's messages, answered for it by the list.
      case HDM_ORDERTOINDEX: return (int)wp >= 0 && (int)wp < (int)order.size() ? order[wp] : (LRESULT)wp;
      case HDM_GETITEMCOUNT: return (LRESULT)cols.size();
      case HDM_SETIMAGELIST: {
        HIMAGELIST old = headerImages;
        headerImages = (HIMAGELIST)lp;
        ShowColumns();
        return (LRESULT)old;
      }
      case HDM_GETIMAGELIST: return (LRESULT)headerImages;
      case HDM_GETITEM: {
        auto* p = (HDITEM*)lp;
        int c = (int)wp;
        if (!p || c < 0 || c >= (int)cols.size()) return FALSE;
        if (p->mask & HDI_WIDTH) p->cxy = tree->columnWidth(c);
        if ((p->mask & HDI_TEXT) && p->pszText && p->cchTextMax > 0)
          lstrcpyn(p->pszText, cols[c].text.c_str(), p->cchTextMax);
        // The alignment comes from fmt and the other bits from headerFmt. This works because the
        // LVCFMT_* and HDF_* alignments use the same values in the low two bits.
        if (p->mask & HDI_FORMAT) p->fmt = (cols[c].headerFmt & ~3) | (cols[c].fmt & 3) | HDF_STRING;
        if (p->mask & HDI_IMAGE) p->iImage = cols[c].image;
        if (p->mask & HDI_ORDER) p->iOrder = PositionOf(c);
        return TRUE;
      }
      case HDM_SETITEM: {
        auto* p = (const HDITEM*)lp;
        int c = (int)wp;
        if (!p || c < 0 || c >= (int)cols.size()) return FALSE;
        if (p->mask & HDI_WIDTH) cols[c].cx = p->cxy;
        if ((p->mask & HDI_TEXT) && p->pszText) cols[c].text = p->pszText;
        if (p->mask & HDI_FORMAT) {
          // The whole word is kept for the image bits, and the alignment is copied to fmt, which
          // the cells and GetColumn read.
          cols[c].headerFmt = p->fmt;
          cols[c].fmt = p->fmt & 3;
        }
        if (p->mask & HDI_IMAGE) cols[c].image = p->iImage;
        if (p->mask & HDI_ORDER) {
          order.erase(order.begin() + PositionOf(c));
          // The limit is taken after the erase, so the largest position is the end of the
          // shortened list. ShowColumns then moves the header's sections to match.
          order.insert(order.begin() + std::max(0, std::min(p->iOrder, (int)order.size())), c);
        }
        ShowColumns();
        return TRUE;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN: {
        const QPoint at((short)LOWORD(lp), (short)HIWORD(lp));
        LVHITTESTINFO ht = {{at.x(), at.y()}, 0, -1, 0};
        HitTest(&ht);
        // A press beside the rows arms nothing. A later move then starts no drag, and the view
        // handles the press as usual.
        dragButton = ht.iItem >= 0 ? (msg == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON) : 0;
        dragItem = ht.iItem;
        dragFrom = at;
        dragged = false;
        deferredSelect = -1;
        pressTaken = false;
        // Shift and Ctrl presses change the selection in the view's own way, and a press on a lone
        // or unselected item may select at once; a plain press on one of several selected items
        // has to wait.
        if (msg == WM_LBUTTONDOWN && ht.iItem >= 0 && !(wp & (MK_SHIFT | MK_CONTROL)) &&
            (items[ht.iItem].state & LVIS_SELECTED) && SelectedCount() > 1) {
          deferredSelect = ht.iItem;
          pressTaken = true;
          // The view does not see this press, so it would not take the keyboard focus by itself.
          tree->setFocus(Qt::MouseFocusReason);
          return Taken();  // the view does not reselect on the press
        }
        break;
      }
      case WM_MOUSEMOVE:
        // The button held must be the one that armed the drag, and the pointer must have gone the
        // system's drag distance; smaller movements still count as a click.
        if (dragButton && (wp & dragButton) &&
            (QPoint((short)LOWORD(lp), (short)HIWORD(lp)) - dragFrom).manhattanLength() >= QApplication::startDragDistance()) {
          const UINT code = dragButton == MK_LBUTTON ? LVN_BEGINDRAG : LVN_BEGINRDRAG;
          const int item = dragItem;
          // Disarmed before the owner is told, so one press gives one LVN_BEGINDRAG however far
          // the mouse moves.
          dragButton = 0;
          dragged = true;
          deferredSelect = -1;
          if (item >= 0 && item < (int)items.size()) {
            NMLISTVIEW nm = {};
            nm.iItem = item;
            // The owner gets the point of the press and not the present one, since that is where
            // the dragged item was taken hold of.
            nm.ptAction = {dragFrom.x(), dragFrom.y()};
            nm.lParam = items[item].data;
            HWND h = self->Handle();
            NotifyParent(self, code, &nm.hdr);
            if (!ImplOf(h)) return 0;  // the owner's drag closed the window
          }
          return Taken();  // the view does not drag-select meanwhile
        }
        // Moves are kept from the view after a drag has begun and while a press is deferred, as it
        // would otherwise change the selection under the mouse. Once no button is held they pass
        // again.
        if ((dragged || deferredSelect >= 0) && (wp & (MK_LBUTTON | MK_RBUTTON))) return Taken();
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        // The press is copied into locals and cleared before any notification, so a handler that
        // closes the window or runs a message loop leaves no half-finished press behind.
        const bool wasDrag = dragged;
        const bool taken = pressTaken && msg == WM_LBUTTONUP;
        const int reselect = deferredSelect;
        dragButton = 0;
        dragged = false;
        deferredSelect = -1;
        if (msg == WM_LBUTTONUP) pressTaken = false;
        HWND h = self->Handle();
        if (!wasDrag) {
          // No drag came of the deferred press, so it now acts as a plain click and selects this
          // row alone. The change comes back through FromWidget, which sends the state
          // notifications ahead of the click.
          if (reselect >= 0 && reselect < (int)items.size())
            if (LvRow* q = Row(reselect))
              tree->setCurrentItem(q, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
          Activate(msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK, lp);
          if (!ImplOf(h)) return 0;  // the click closed the window
        }
        // A view that did not get the press must not get its release either.
        if (taken) return Taken();
        break;
      }
      case WM_LBUTTONDBLCLK: Activate(NM_DBLCLK, lp); break;
      case WM_KEYDOWN: {
        // The key goes to the owner first and then on to the view, whatever the owner answers.
        NMLVKEYDOWN kd = {};
        kd.wVKey = (WORD)wp;
        NotifyParent(self, LVN_KEYDOWN, &kd.hdr);
        break;
      }
      case WM_SETFOCUS: NotifyParent(self, NM_SETFOCUS, nullptr); break;
      case WM_KILLFOCUS: NotifyParent(self, NM_KILLFOCUS, nullptr); break;
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      default: break;
    }
    handled = false;
    return 0;
  }
  void OnStyleChanged(CWnd::Impl* w) override {
    // Column titles belong to the report view; the other views hide them, as does
    // LVS_NOCOLUMNHEADER.
    tree->setHeaderHidden((w->style & LVS_TYPEMASK) != LVS_REPORT || (w->style & LVS_NOCOLUMNHEADER));
    tree->setSelectionMode((w->style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
  }
};

QVariant LvRow::data(int column, int role) const {
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      // Asked of the handle at each call. An owner-data list gives nothing here, because its texts
      // come from the owner in the delegate's initStyleOption.
      auto* proc = ProcOf<ListViewProc>(owner);
      auto* t = static_cast<ListTree*>(treeWidget());
      if (!proc || !t || proc->OwnerData()) return QVariant();
      int row = t->RowOf(this);
      if (row < 0 || row >= (int)proc->items.size() || column < 0) return QVariant();
      const std::vector<std::string>& text = proc->items[row].text;
      // An empty cell and one past the item's texts look the same to the view: neither has a
      // value.
      if (column >= (int)text.size() || text[column].empty()) return QVariant();
      return CellText(text[column]);
    }
    // The icon belongs to the first column, wherever that stands in display order.
    case Qt::DecorationRole: return column == 0 && !icon.isNull() ? QVariant(icon) : QVariant();
    default: return QTreeWidgetItem::data(column, role);
  }
}

// A text or icon set through the item (not by the control): the control
// takes it, and the view is told at once.
void LvRow::setData(int column, int role, const QVariant& value) {
  // A row outside a tree has no index. It can still take an icon, but a text is dropped, as the
  // place for it is found through the index.
  auto* t = static_cast<ListTree*>(treeWidget());
  int row = t ? t->RowOf(this) : -1;
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    auto* proc = ProcOf<ListViewProc>(owner);
    if (!proc || row < 0 || row >= (int)proc->items.size() || column < 0) return;
    std::vector<std::string>& text = proc->items[row].text;
    if ((int)text.size() <= column) text.resize(column + 1);
    text[column] = AS(value.toString());
  } else if (role == Qt::DecorationRole && column == 0) {
    icon = value.value<QIcon>();
  } else {
    return QTreeWidgetItem::setData(column, role, value);
  }
  // The row is not in a tree, so there is no view to tell.
  if (row < 0) return;
  QAbstractItemModel* model = t->model();
  QModelIndex at = model->index(row, column);
  emit model->dataChanged(at, at);
}

// The list's header: Qt's, with the image a column shows right of its text.
class ListViewHeader : public QHeaderView {
 public:
  ListViewHeader(ListViewProc* proc, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_proc(proc) {}

 protected:
  // Qt paints the section first and the picture goes on top of it.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    QPixmap pm = m_proc->RightHeaderImage(logicalIndex);
    if (pm.isNull()) return;
    QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    int x = rect.left() + margin + fontMetrics().horizontalAdvance(text) + margin;
    // The picture follows the text but stays inside the section. In one from 0 to 99 with a margin
    // of 4, a picture 16 wide stands at 38 after a text of 30 and no further right than 79, where
    // it may cover the end of a long title.
    x = std::max(rect.left(), std::min(x, rect.right() - pm.width() - margin));
    painter->save();
    // Without the clip, a picture wider than a narrow column would be painted over the
    // neighbouring title.
    painter->setClipRect(rect);
    painter->drawPixmap(x, rect.top() + (rect.height() - pm.height()) / 2, pm);
    painter->restore();
  }

 private:
  ListViewProc* m_proc;
};

// Builds the widget, its handler and the links between them. w->control owns the handler, and the
// parent widget owns the tree. The signals are connected after the set-up calls, so those cause no
// notifications.
QWidget* NewListView(CWnd::Impl* w, QWidget* parent) {
  auto* proc = new ListViewProc;
  proc->self = w;
  w->control.reset(proc);
  auto* t = new ListTree(parent);
  proc->tree = t;
  auto* header = new ListViewHeader(proc, t);
  // As the tree view's own header: texts at the left.
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  t->setHeader(header);
  t->setRootIsDecorated(false);
  // TellTextChanges relies on this: with rows of one height, a changed row that is out of sight
  // needs no measuring.
  t->setUniformRowHeights(true);
  t->setSortingEnabled(false);
  t->setItemsExpandable(false);
  t->setAllColumnsShowFocus(true);
  t->header()->setSectionsMovable(false);
  // Any column may be dragged to the front, column 0 too.
  t->header()->setFirstSectionMovable(true);
  t->header()->setStretchLastSection(false);
  // Titles that cannot be clicked raise no sectionClicked, so with LVS_NOSORTHEADER the owner gets
  // no LVN_COLUMNCLICK.
  t->header()->setSectionsClickable(!(w->style & LVS_NOSORTHEADER));
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setColumnCount(1);
  t->setHeaderLabels(QStringList());
  proc->OnStyleChanged(w);
  // One action of the user can raise several of the signals connected here and below. Each leads
  // to FromWidget, which compares states, so a repeated call finds nothing left to send.
  QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [w, proc]() {
    if (ImplOf(w->Handle())) proc->FromWidget();
  });
  QObject::connect(t, &QTreeWidget::currentItemChanged, t, [w, proc]() {
    if (ImplOf(w->Handle())) proc->FromWidget();
  });
  QObject::connect(t, &QTreeWidget::itemChanged, t, [w, proc]() {
    if (ImplOf(w->Handle())) proc->FromWidget();
  });
  // order is rewritten from the header when the user moves a title; moves made by ApplyOrder are
  // told apart by ordering.
  QObject::connect(t->header(), &QHeaderView::sectionMoved, t, [w, proc](int c, int, int to) {
    if (!proc->ordering && ImplOf(w->Handle())) proc->UserMovedColumn(c, to);
  });
  QObject::connect(t->header(), &QHeaderView::sectionClicked, t, [w, proc](int c) {
    if (ImplOf(w->Handle())) proc->Notify(LVN_COLUMNCLICK, -1, c, 0, 0, 0);
  });
  // The list tells itself of every move of its scroll bars (bar, wheel,
  // keys or a program), as a list with window scroll bars does, so a class
  // over it can keep what it lays on the cells in place.
  for (QScrollBar* bar : {t->verticalScrollBar(), t->horizontalScrollBar()}) {
    const UINT msg = bar == t->verticalScrollBar() ? WM_VSCROLL : WM_HSCROLL;
    QObject::connect(bar, &QScrollBar::valueChanged, t, [w, bar, msg](int value) {
      HWND h = w->Handle();
      if (!ImplOf(h)) return;
      // While the slider is held, each step is a thumb track and the end of scrolling follows at
      // its release. Any other move is a thumb position followed at once by SB_ENDSCROLL. The
      // message carries just the low 16 bits of the position.
      const WORD code = bar->isSliderDown() ? SB_THUMBTRACK : SB_THUMBPOSITION;
      ::SendMessage(h, msg, MAKEWPARAM(code, (WORD)value), 0);
      if (ImplOf(h) && !bar->isSliderDown()) ::SendMessage(h, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, t, [w, msg]() {
      HWND h = w->Handle();
      if (ImplOf(h)) ::SendMessage(h, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    });
  }
  QObject::connect(t->header(), &QHeaderView::sectionResized, t, [proc](int c, int, int n) {
    // Widths set by ShowColumns arrive with guard on and are ignored. Otherwise the new width is
    // kept and the column remembered, so that TrackEnd can report it when the button is released.
    if (proc->guard || c >= (int)proc->cols.size()) return;
    proc->cols[c].cx = n;
    proc->tracking = c;
  });
  // Cells ask their owner for custom colours when they are painted.
  struct DrawDelegate : QStyledItemDelegate {
    // Paints the cells. Unless the owner draws whole rows, each cell is put together in
    // initStyleOption, which asks the owner for text, image and colours, and is then drawn by
    // PaintCell.
    ListViewProc* proc;
    CWnd::Impl* w;
    DrawDelegate(ListViewProc* p, CWnd::Impl* wi, QObject* parent) : QStyledItemDelegate(parent), proc(p), w(wi) {}
    // An owner-drawn report list (LVS_OWNERDRAWFIXED) has its owner paint
    // each whole row on WM_DRAWITEM: rcItem spans every column from the
    // row's left end. The row is drawn once, at its first column, and the
    // later columns take their slice of that picture.
    mutable QImage rowImage;
    // The row the kept picture shows, -1 for none. It is mutable like its neighbours, because
    // painting and measuring are const in Qt.
    mutable int rowOfImage = -1;
    mutable int rowHeight = -1;
    bool OwnerDrawn() const {
      return (w->style & LVS_OWNERDRAWFIXED) && (w->style & LVS_TYPEMASK) == LVS_REPORT;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
      if (!OwnerDrawn()) return PaintCell(p, opt, idx);
      int row = idx.row();
      if (!ImplOf(w->Handle()) || row < 0 || row >= (int)proc->items.size()) return;
      QHeaderView* hv = proc->tree->header();
      // Column 0 has the row drawn anew, as its state may have changed. Another column uses the
      // kept picture unless that shows another row or height, which happens when column 0 is not
      // among the cells painted.
      if (idx.column() == 0 || rowOfImage != row || rowImage.height() != opt.rect.height()) {
        int total = 0;
        for (const LvColumn& c : proc->cols) total += c.cx;
        total = std::max(total, opt.rect.width());
        const LvItem& it = proc->items[row];
        UINT state = (it.state & LVIS_SELECTED) ? ODS_SELECTED : 0;
        if ((it.state & LVIS_FOCUSED) && proc->tree->hasFocus()) state |= ODS_FOCUS;
        // Marked as empty before the owner draws, so a picture that was not finished is not taken
        // for this row's.
        rowOfImage = -1;
        QImage img = OwnerDraw(w, ODT_LISTVIEW, (UINT)row, ODA_DRAWENTIRE, state, it.data,
                               QSize(total, opt.rect.height()));
        if (!ImplOf(w->Handle())) return;
        rowImage = img;
        rowOfImage = row;
      }
      // The position counts from the row's left end and ignores scrolling. Columns of 60, 100 and
      // 40 in this order take their slices at 0, 60 and 160.
      int x = hv->sectionPosition(idx.column());
      p->drawImage(opt.rect.topLeft(), rowImage, QRect(x, 0, opt.rect.width(), opt.rect.height()));
    }
    // The cell's background is laid first: the grid lines' style sheet
    // draws the item's border but not the brush a handler chose.
    // A selected cell painted as unselected covers the row's highlight the
    // view laid under it.
    void PaintCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& idx) const {
      // option is what the view laid under the cell and opt is what the cell becomes after the
      // owner's say; the difference between them decides about the background below.
      QStyleOptionViewItem opt = option;
      initStyleOption(&opt, idx);
      if (opt.backgroundBrush.style() != Qt::NoBrush) p->fillRect(opt.rect, opt.backgroundBrush);
      else if ((option.state & QStyle::State_Selected) && !(opt.state & QStyle::State_Selected))
        p->fillRect(opt.rect, opt.palette.brush(QPalette::Base));
      QStyle* style = option.widget ? option.widget->style() : QApplication::style();
      style->drawControl(QStyle::CE_ItemViewItem, &opt, p, option.widget);
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
      QSize s = QStyledItemDelegate::sizeHint(opt, idx);
      if (!OwnerDrawn()) return s;
      // The owner gives the row height once (WM_MEASUREITEM), as a fixed
      // owner-drawn list asks when it first lays out its rows.
      if (rowHeight < 0 && ImplOf(w->Handle())) {
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_LISTVIEW;
        mis.CtlID = w->id;
        // Qt's height is offered first, so an owner that does not answer keeps it. The outcome is
        // stored in rowHeight, and a height of 0 is later ignored in favour of Qt's.
        mis.itemHeight = (UINT)s.height();
        if (w->parent) ::SendMessage(w->parent, WM_MEASUREITEM, (WPARAM)w->id, (LPARAM)&mis);
        rowHeight = (int)mis.itemHeight;
      }
      if (rowHeight > 0) s.setHeight(rowHeight);
      return s;
    }
    // The order matters: Qt's defaults, the alignment, the owner's text and image, its custom
    // colours, and last the selection, whose colours override custom ones. After each question to
    // the owner the window is looked up again.
    void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& idx) const override {
      QStyledItemDelegate::initStyleOption(opt, idx);
      if (!ImplOf(w->Handle())) return;
      opt->displayAlignment = proc->CellAlignment(idx.column());
      if (proc->OwnerData() && idx.row() < (int)proc->items.size()) {
        // The image is asked for together with the text of column 0; other columns ask for the
        // text alone.
        int image = -1;
        opt->text = Q(proc->DispInfo(idx.row(), idx.column(), LVIF_TEXT | (idx.column() == 0 ? LVIF_IMAGE : 0),
                                     idx.column() == 0 ? &image : nullptr).c_str());
        if (!ImplOf(w->Handle())) return;
        if (idx.column() == 0) {
          QIcon icon = IconOf(proc->ImageList(), image);
          if (!icon.isNull()) {
            opt->icon = icon;
            // Without this feature flag the style would neither make room for the icon nor draw
            // it.
            opt->features |= QStyleOptionViewItem::HasDecoration;
          }
        }
      }
      const bool focused = proc->tree->hasFocus();
      bool selected = (opt->state & QStyle::State_Selected) != 0;
      ListViewProc::CellLook look;
      if (proc->CustomDraw(idx.row(), idx.column(), selected, focused, look)) {
        if (look.unselect) selected = false;
        // CLR_DEFAULT means that the owner left the colour alone, so the cell keeps the list's
        // own.
        if (look.back != CLR_DEFAULT) opt->backgroundBrush = QBrush(QC(look.back));
        if (look.text != CLR_DEFAULT) opt->palette.setColor(QPalette::Text, QC(look.text));
        if (look.hasFont) {
          opt->font = look.font;
          // Has to go along with the font, as the style measures and places the text by these
          // metrics.
          opt->fontMetrics = QFontMetrics(look.font);
        }
      }
      if (!ImplOf(w->Handle())) return;
      // Selected rows in the system's colours: the highlight while the list
      // has the focus; without it the button face with the window text when
      // the list shows its selection always, else no selection at all (the
      // row keeps its own colours).
      // The cell is painted as an unselected one in those colours: a style
      // sheet on the items (grid lines) would otherwise paint the style's
      // own selection under the highlight text.
      if (selected && !focused && !(w->style & LVS_SHOWSELALWAYS)) selected = false;
      opt->state &= ~QStyle::State_Selected;
      if (selected) {
        const QColor back = QC(GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        const QColor text = QC(GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        opt->backgroundBrush = QBrush(back);
        // Set for both groups, since which one is used depends on whether the window is active.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) opt->palette.setColor(g, QPalette::Text, text);
      }
    }
  };
  t->setItemDelegate(new DrawDelegate(proc, w, t));
  // A drag of a column edge ends with the mouse button's release.
  struct TrackEnd : QObject {
    ListViewProc* proc;
    CWnd::Impl* w;
    TrackEnd(ListViewProc* p, CWnd::Impl* wi) : proc(p), w(wi) {}
    // Returns false so the header still handles the release itself. The filter runs for each event
    // of the header's viewport and acts when a column edge was moved beforehand.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonRelease && proc->tracking >= 0 && ImplOf(w->Handle())) {
        int c = proc->tracking;
        // Cleared before the notification, because a handler that sets a width may start the
        // tracking afresh.
        proc->tracking = -1;
        proc->EndTrack(c);
      }
      return false;
    }
  };
  auto* f = new TrackEnd(proc, w);
  f->setParent(t->header()->viewport());
  t->header()->viewport()->installEventFilter(f);
  return t;
}

// ---- Tree view --------------------------------------------------------------------

// The tree's insert mark: a line painted in its colour, whatever the style
// sheet gives plain widgets as background.
class InsertMarkLine : public QWidget {
 public:
  explicit InsertMarkLine(QWidget* parent) : QWidget(parent) {
    // The line lies over the rows, so mouse input has to go through it to the item beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  QColor color = Qt::black;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), color);
  }
};

// One item of the tree. Its address is the HTREEITEM handed to callers, and the nodes own their
// kids. The root is a node of the same type without a widget item or a parent.
struct TvNode {
  std::string text;
  LPARAM data = 0;
  int image = 0, selImage = 0;
  UINT state = 0;
  // What the owner says about children. Above 0 it shows the expand button before any kid exists,
  // so that the kids can be filled in when the user opens the item.
  int cChildren = 0;
  TvNode* parent = nullptr;
  std::vector<TvNode*> kids;
  // The matching item in the widget. The tree owns it, so deleting a node does not delete it:
  // Delete takes care of both.
  QTreeWidgetItem* q = nullptr;
  // Its place among its parent's kids; valid unless the parent's kids were
  // put in or taken out other than at the end since they were numbered.
  size_t pos = 0;
  // Set on a parent when its kids' positions no longer match; Sibling numbers them again when it
  // next needs them.
  bool kidsRenumber = false;
  // What the widget's item shows, so that only what changed is set again.
  struct Shown {
    // False until the first Show, which then sets the fields regardless of the values kept below.
    bool valid = false;
    std::string text;
    // The cacheKey of the pixmap shown, 0 for none; it changes with the picture even when the
    // index stays the same.
    qint64 icon = 0;
    int check = -1;
    bool bold = false;
    bool indicator = false;
  } shown;
};

// The nodes hold the items and the widget's items mirror them through Show. live and byQ must be
// kept in step with each insert and delete: live tells whether a handle or a pointer held across a
// notification is still good, and byQ leads from the widget's item to its node.
class TreeViewProc : public ControlProc {
 public:
  QTreeWidget* tree = nullptr;
  CWnd::Impl* self = nullptr;
  // Not a member of live, so N does not find it. Methods that accept TVI_ROOT or a null handle
  // test for those themselves.
  TvNode root;
  std::unordered_set<TvNode*> live;
  std::unordered_map<QTreeWidgetItem*, TvNode*> byQ;
  TvNode* selected = nullptr;
  HIMAGELIST il[2] = {};
  bool guard = false;
  bool dragArmed = false;
  QPoint pressAt;
  HWND labelEdit = nullptr;
  // The insert mark: a line over the viewport at the top or bottom edge of
  // the marked item, moved with the rows when they scroll or fold.
  TvNode* mark = nullptr;
  bool markAfter = false;
  COLORREF markColor = RGB(0, 0, 0);
  InsertMarkLine* markLine = nullptr;
  // The column is fitted to its widest shown label once per burst of
  // changes, not on each one: Qt's fit to contents measures every shown
  // item again for each changed item, which made building a tree of a few
  // hundred items take seconds. Whatever reads the geometry fits first.
  mutable bool fitPending = false;
  // WM_SETREDRAW: while off, items change without the column being fitted;
  // turned on again, it is fitted once.
  bool redraw = true;

  void Refit() {
    // A fit is already due, so a burst of changes starts a single timer.
    if (fitPending) return;
    fitPending = true;
    // With redraw off the flag alone is left set, and WM_SETREDRAW starts the timer when painting
    // is turned on again.
    if (!redraw) return;
    HWND window = self->Handle();
    QTreeWidget* t = tree;
    QTimer::singleShot(0, t, [window, t]() {
      CWnd::Impl* w = ImplOf(window);
      // The timer keeps no pointer to the control. It finds it again from the handle and makes
      // sure that it is a tree view with the same widget.
      auto* p = w ? dynamic_cast<TreeViewProc*>(w->control.get()) : nullptr;
      if (p && p->tree == t) p->FitNow();
    });
  }
  void FitNow() const {
    if (!fitPending) return;
    // Whoever reads geometry calls this first. A timer that comes later finds the flag cleared and
    // does nothing.
    fitPending = false;
    tree->resizeColumnToContents(0);
  }

  void PlaceMark() {
    // The marked item may have been deleted. The pointer is looked up in live without being
    // followed, and then forgotten.
    if (mark && !live.count(mark)) mark = nullptr;
    if (mark) FitNow();
    QRect r = mark && mark->q ? tree->visualItemRect(mark->q) : QRect();
    // An item inside a folded parent has no rectangle. The line is hidden but mark is kept, so the
    // line returns when the parent opens.
    if (r.isEmpty()) {
      if (markLine) markLine->hide();
      return;
    }
    if (!markLine) markLine = new InsertMarkLine(tree->viewport());
    markLine->color = QColor(GetRValue(markColor), GetGValue(markColor), GetBValue(markColor));
    markLine->update();
    int y = markAfter ? r.bottom() : r.top();
    // Two pixels high, starting one above the edge: for a row from 20 to 39 it covers 19 and 20
    // before the item, or 38 and 39 after it. At the very top it starts at 0 so as not to be cut
    // off.
    markLine->setGeometry(r.left(), std::max(0, y - 1), std::max(r.width(), tree->viewport()->width() - r.left()), 2);
    markLine->show();
    markLine->raise();
  }
  // A null item removes the mark, since PlaceMark then finds no rectangle and hides the line.
  LRESULT SetInsertMark(TvNode* n, bool after) {
    mark = n;
    markAfter = after;
    PlaceMark();
    return TRUE;
  }

  ~TreeViewProc() override { Free(&root, false); }
  // Deletes the nodes below n, kids first, without telling the owner and without touching the
  // widget's items. The root is a member and not allocated, so the destructor passes false for it.
  void Free(TvNode* n, bool self_) {
    for (TvNode* k : n->kids) Free(k, true);
    n->kids.clear();
    if (self_) {
      live.erase(n);
      delete n;
    }
  }
  // Turns a caller's handle into a node. The address is looked up before it is followed, so a
  // handle of a deleted item, null or TVI_ROOT gives null.
  TvNode* N(HTREEITEM h) const {
    auto* n = reinterpret_cast<TvNode*>(h);
    return live.count(n) ? n : nullptr;
  }
  static HTREEITEM H(TvNode* n) { return reinterpret_cast<HTREEITEM>(n); }
  // Brings the widget's item up to date with the node; only what changed
  // is set, as every change makes the view measure and paint again.
  void Show(TvNode* n) {
    if (!n || !n->q) return;
    guard = true;
    TvNode::Shown& s = n->shown;
    if (!s.valid || s.text != n->text) {
      n->q->setText(0, Q(n->text.c_str()));
      s.text = n->text;
    }
    // The picture depends on whether the item is the selected one, so a change of selection has to
    // show both the old and the new item again.
    int image = n == selected ? n->selImage : n->image;
    QPixmap pm = il[TVSIL_NORMAL] && image >= 0 ? ImageListPixmap(il[TVSIL_NORMAL], image) : QPixmap();
    qint64 icon = pm.isNull() ? 0 : pm.cacheKey();
    if (!s.valid || s.icon != icon) {
      n->q->setIcon(0, pm.isNull() ? QIcon() : QIcon(pm));
      s.icon = icon;
    }
    if (self->style & TVS_CHECKBOXES) {
      int check = ((n->state & TVIS_STATEIMAGEMASK) >> 12) == 2 ? 1 : 0;
      if (!s.valid || s.check != check) {
        // The item must be checkable for the user to change its box; the flag is added to those it
        // already has.
        n->q->setFlags(n->q->flags() | Qt::ItemIsUserCheckable);
        n->q->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
        s.check = check;
      }
    }
    bool bold = (n->state & TVIS_BOLD) != 0;
    if (!s.valid || s.bold != bold) {
      QFont f = n->q->font(0);
      f.setBold(bold);
      n->q->setFont(0, f);
      s.bold = bold;
    }
    // The button is forced when the owner claims children that are not there yet. Once real kids
    // exist Qt shows it by itself, and without either there is none.
    bool indicator = n->cChildren > 0 && n->kids.empty();
    if (!s.valid || s.indicator != indicator) {
      n->q->setChildIndicatorPolicy(indicator ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
      s.indicator = indicator;
    }
    s.valid = true;
    guard = false;
  }
  // The user may have checked or unchecked the item in the widget.
  void Checked(TvNode* n, bool on) { n->shown.check = on ? 1 : 0; }
  LRESULT Notify(UINT code, UINT action, TvNode* oldN, TvNode* newN, QPoint pt = QPoint()) {
    NMTREEVIEW nm = {};
    nm.action = action;
    auto fill = [](TVITEM& t, TvNode* n) {
      // A missing item leaves its half of the notification zeroed, so the owner sees a null
      // handle.
      if (!n) return;
      t.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      t.hItem = H(n);
      t.lParam = n->data;
      t.state = n->state;
      // Points into the node's own text, with no copy made; the pointer is good for as long as the
      // node and its text stay unchanged.
      t.pszText = const_cast<char*>(n->text.c_str());
      t.iImage = n->image;
      t.iSelectedImage = n->selImage;
    };
    fill(nm.itemOld, oldN);
    fill(nm.itemNew, newN);
    nm.ptDrag = {pt.x(), pt.y()};
    return NotifyParent(self, code, &nm.hdr);
  }

  HTREEITEM Insert(const TVINSERTSTRUCT* p) {
    if (!p) return nullptr;
    TvNode* par = (p->hParent == TVI_ROOT || !p->hParent) ? &root : N(p->hParent);
    // A parent handle that is not a live item inserts nothing and gives null.
    if (!par) return nullptr;
    auto* n = new TvNode;
    const TVITEM& it = p->item;
    if ((it.mask & TVIF_TEXT) && it.pszText && it.pszText != LPSTR_TEXTCALLBACK) n->text = it.pszText;
    if (it.mask & TVIF_PARAM) n->data = it.lParam;
    if (it.mask & TVIF_IMAGE) n->image = it.iImage;
    if (it.mask & TVIF_SELECTEDIMAGE) n->selImage = it.iSelectedImage;
    if (it.mask & TVIF_STATE) n->state = it.state & it.stateMask;
    if (it.mask & TVIF_CHILDREN) n->cChildren = it.cChildren;
    if ((self->style & TVS_CHECKBOXES) && !(n->state & TVIS_STATEIMAGEMASK)) n->state |= INDEXTOSTATEIMAGEMASK(1);
    n->parent = par;
    // TVI_LAST, the usual case, takes no search.
    int pos = (int)par->kids.size();
    if (p->hInsertAfter == TVI_LAST) {
    } else if (p->hInsertAfter == TVI_FIRST) pos = 0;
    else if (p->hInsertAfter == TVI_SORT) {
      // Goes behind all leading kids that are not greater, so items with equal texts stay in the
      // order they were inserted.
      pos = 0;
      while (pos < (int)par->kids.size() && CompareAnsi(par->kids[pos]->text.c_str(), n->text.c_str(), true) <= 0) ++pos;
    } else if (p->hInsertAfter != TVI_LAST) {
      // When the item to insert after is unknown or sits under another parent, it is not found
      // among these kids and the new one goes to the end.
      TvNode* after = N(p->hInsertAfter);
      auto f = std::find(par->kids.begin(), par->kids.end(), after);
      if (f != par->kids.end()) pos = (int)(f - par->kids.begin()) + 1;
    }
    // Appending keeps the numbering valid, so the new kid just takes the next number. An insert
    // further up shifts the others and marks the parent for renumbering.
    if (pos == (int)par->kids.size()) n->pos = par->kids.size();
    else par->kidsRenumber = true;
    par->kids.insert(par->kids.begin() + pos, n);
    live.insert(n);
    // The widget's item is filled before it joins the view, which then
    // takes it in with one change instead of one per field.
    n->q = new QTreeWidgetItem;
    // Entered before the item joins the view, so that a signal about it can already be traced to
    // its node.
    byQ[n->q] = n;
    Show(n);
    guard = true;
    if (par == &root) tree->insertTopLevelItem(pos, n->q);
    else par->q->insertChild(pos, n->q);
    guard = false;
    // The parent's first real kid ends the need for the forced expand button.
    if (par != &root) Show(par);
    return H(n);
  }
  // Announces and deletes n and all below it, deepest items first. It neither takes n out of its
  // parent's kids nor deletes the widget's item, so the caller has to do both.
  void Unlink(TvNode* n, bool notify) {
    for (TvNode* k : std::vector<TvNode*>(n->kids)) Unlink(k, notify);
    if (notify) Notify(TVN_DELETEITEM, 0, n, nullptr);
    if (selected == n) selected = nullptr;
    byQ.erase(n->q);
    live.erase(n);
    delete n;
  }
  BOOL Delete(HTREEITEM h) {
    if (h == TVI_ROOT || !h) {
      // Each item is told of in the same order as one by one; the widget
      // then drops its items at once, which it does far faster than each
      // top-level item with its own removal.
      std::vector<QTreeWidgetItem*> gone;
      for (TvNode* k : std::vector<TvNode*>(root.kids)) {
        // A handler called for an earlier item may already have deleted this one.
        if (!live.count(k)) continue;
        root.kids.erase(std::find(root.kids.begin(), root.kids.end(), k));
        root.kidsRenumber = true;
        gone.push_back(k->q);
        guard = true;
        Unlink(k, true);
        guard = false;
      }
      guard = true;
      // Clearing at once is right when the tree holds just the items collected here. If a handler
      // added new ones meanwhile, the old ones are deleted one by one and the new ones stay.
      if (root.kids.empty() && tree->topLevelItemCount() == (int)gone.size()) tree->clear();
      else
        for (QTreeWidgetItem* q : gone) delete q;
      guard = false;
      PlaceMark();
      return TRUE;
    }
    TvNode* n = N(h);
    if (!n) return FALSE;
    TvNode* par = n->parent;
    // Taken out of the parent first, so a handler that walks the siblings during TVN_DELETEITEM
    // does not meet the item.
    par->kids.erase(std::find(par->kids.begin(), par->kids.end(), n));
    par->kidsRenumber = true;
    guard = true;
    // Read now, because Unlink deletes the node. Deleting the widget's item afterwards takes its
    // children and its place in the tree with it.
    QTreeWidgetItem* q = n->q;
    Unlink(n, true);
    delete q;
    guard = false;
    // A parent that lost its last kid may need the forced expand button again.
    if (par != &root) Show(par);
    PlaceMark();
    return TRUE;
  }
  // Selects an item with TVN_SELCHANGING (may refuse) and TVN_SELCHANGED.
  BOOL Select(TvNode* n, UINT action) {
    // Selecting the selected item again sends nothing.
    if (n == selected) return TRUE;
    HWND h = self->Handle();
    TvNode* old = selected;
    if (Notify(TVN_SELCHANGING, action, old, n)) {
      // When the user made the choice, the widget has already moved to the new item; this moves it
      // back.
      ShowSelection();
      return FALSE;
    }
    if (!ImplOf(h)) return FALSE;
    if (old) old->state &= ~TVIS_SELECTED;
    selected = n;
    if (n) n->state |= TVIS_SELECTED;
    // The item's parents are opened so that it can be seen, up to but without the root. This sends
    // no expand notifications.
    for (TvNode* p = n ? n->parent : nullptr; p && p != &root; p = p->parent) SetExpanded(p, true);
    ShowSelection();
    ScrollLabelIntoView(n);
    Show(old);
    Show(n);
    Notify(TVN_SELCHANGED, action, old, n);
    return TRUE;
  }
  // The item's label is brought into view sideways as well, as the tree
  // does on Windows: deep folders' names start beyond the right edge of a
  // narrow tree. Done once the column has taken its width.
  void ScrollLabelIntoView(TvNode* n) {
    if (!n) return;
    HTREEITEM h = H(n);
    // Taken by value along with the item's handle, since both the control and the item may be gone
    // when the timer runs.
    HWND window = self->Handle();
    QTreeWidget* t = tree;
    // The control may be gone by then: it is looked up again by its handle.
    QTimer::singleShot(0, t, [window, t, h]() {
      CWnd::Impl* w = ImplOf(window);
      auto* p = w ? dynamic_cast<TreeViewProc*>(w->control.get()) : nullptr;
      if (!p || p->tree != t) return;
      TvNode* n = p->N(h);
      if (!n || !n->q || !p->Visible(n)) return;
      p->FitNow();
      // Makes the view work out its scroll bars' range now. Otherwise the range would still belong
      // to the old column width and cut the values set below.
      QMetaObject::invokeMethod(t, "updateGeometries");
      QRect r = t->visualItemRect(n->q);
      if (r.isEmpty()) return;
      // The room the label needs: its text, the icon and 8 pixels of spacing.
      int label = QFontMetrics(n->q->font(0)).horizontalAdvance(n->q->text(0)) + t->iconSize().width() + 8;
      int width = t->viewport()->width();
      QScrollBar* bar = t->horizontalScrollBar();
      // A row that starts left of the view is brought back to its start. Otherwise the view moves
      // right just far enough: with a width of 200, a label of 120 starting at 150 moves it by 70.
      // A label wider than the view ends up with its start at the left edge.
      if (r.left() < 0) bar->setValue(bar->value() + r.left());
      else if (r.left() + std::min(label, width) > width) bar->setValue(bar->value() + r.left() + std::min(label, width) - width);
    });
  }
  void ShowSelection() {
    guard = true;
    // Moves the widget's current item to the selected node, with guard on so that this does not
    // come back as the user's choice and run Select again.
    tree->setCurrentItem(selected ? selected->q : nullptr);
    if (!selected) tree->clearSelection();
    guard = false;
  }
  void SetExpanded(TvNode* n, bool on) {
    // TVIS_EXPANDEDONCE stays set after a collapse and records that the item has been open before;
    // just a collapse with reset clears it.
    if (on) n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else n->state &= ~TVIS_EXPANDED;
    guard = true;
    n->q->setExpanded(on);
    guard = false;
  }
  BOOL Expand(TvNode* n, UINT code) {
    if (!n) return FALSE;
    // The low two bits name the action: 1 collapses, 2 expands and 3 toggles. Unlike a click by
    // the user, which goes through UserExpand, this sends no TVN_ITEMEXPANDING.
    bool on = (code & 3) == TVE_EXPAND ? true : (code & 3) == TVE_COLLAPSE ? false : !(n->state & TVIS_EXPANDED);
    SetExpanded(n, on);
    if ((code & TVE_COLLAPSERESET) == TVE_COLLAPSERESET && !on) {
      // The kids are walked in a copy, since Delete takes each one out of n->kids. Afterwards the
      // item counts as not yet opened.
      for (TvNode* k : std::vector<TvNode*>(n->kids)) Delete(H(k));
      n->state &= ~TVIS_EXPANDEDONCE;
    }
    return TRUE;
  }
  // The user expanded or collapsed an item in the widget.
  void UserExpand(QTreeWidgetItem* q, bool on) {
    // Called after the widget has already opened or closed the item, so a refusal has to be
    // undone. Changes made by SetExpanded arrive with guard on and are skipped.
    if (guard) return;
    auto f = byQ.find(q);
    if (f == byQ.end()) return;
    TvNode* n = f->second;
    HWND h = self->Handle();
    UINT action = on ? TVE_EXPAND : TVE_COLLAPSE;
    if (Notify(TVN_ITEMEXPANDING, action, nullptr, n)) {
      // The owner refused, so the item goes back to the state it had before; it may also have been
      // deleted in the handler.
      if (ImplOf(h) && live.count(n)) SetExpanded(n, !on);
      return;
    }
    if (!ImplOf(h) || !live.count(n)) return;
    if (on) n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else n->state &= ~TVIS_EXPANDED;
    Notify(TVN_ITEMEXPANDED, action, nullptr, n);
  }
  // The next or previous kid of the same parent, from the kid's place.
  TvNode* Sibling(TvNode* n, int d) const {
    if (!n) return nullptr;
    TvNode* par = n->parent;
    // The kids are numbered once after a change and not searched at each step, so walking through
    // all the siblings takes time in proportion to their number.
    if (par->kidsRenumber) {
      for (size_t i = 0; i < par->kids.size(); ++i) par->kids[i]->pos = i;
      par->kidsRenumber = false;
    }
    // Signed, so that the place before the first kid comes out as -1 and is refused.
    long i = (long)n->pos + d;
    return (i >= 0 && i < (long)par->kids.size()) ? par->kids[(size_t)i] : nullptr;
  }
  // Says whether all parents are open, and not whether the item is scrolled into view.
  bool Visible(TvNode* n) const {
    for (TvNode* p = n->parent; p && p != &root; p = p->parent)
      if (!(p->state & TVIS_EXPANDED)) return false;
    return true;
  }
  // Lists the items from top to bottom as the tree shows them, each one before its kids. With
  // visibleOnly, the kids of a folded item are left out but the item itself is listed.
  void Flatten(TvNode* n, std::vector<TvNode*>& out, bool visibleOnly) const {
    for (TvNode* k : n->kids) {
      out.push_back(k);
      if (!visibleOnly || (k->state & TVIS_EXPANDED)) Flatten(k, out, visibleOnly);
    }
  }
  HTREEITEM Next(HTREEITEM h, UINT code) const {
    TvNode* n = N(h);
    switch (code) {
      case TVGN_ROOT: return root.kids.empty() ? nullptr : H(root.kids[0]);
      case TVGN_CARET: return H(selected);
      case TVGN_CHILD:
        // The children of the root are the top-level items, so TVI_ROOT or a null handle gives the
        // first of them. A handle of a deleted item gives null.
        if (!n && (h == TVI_ROOT || !h)) return root.kids.empty() ? nullptr : H(root.kids[0]);
        return n && !n->kids.empty() ? H(n->kids[0]) : nullptr;
      case TVGN_NEXT: return H(Sibling(n, 1));
      case TVGN_PREVIOUS: return H(Sibling(n, -1));
      // The root is not an item for callers, so a top-level item has no parent to report.
      case TVGN_PARENT: return n && n->parent != &root ? H(n->parent) : nullptr;
      case TVGN_FIRSTVISIBLE: {
        FitNow();
        // A point just inside the top left corner, which hits the first row in view. If it hits
        // none, the first top-level item is given.
        QTreeWidgetItem* q = tree->itemAt(2, 2);
        auto f = byQ.find(q);
        return f != byQ.end() ? H(f->second) : (root.kids.empty() ? nullptr : H(root.kids[0]));
      }
      case TVGN_NEXTVISIBLE:
      case TVGN_PREVIOUSVISIBLE: {
        if (!n) return nullptr;
        std::vector<TvNode*> v;
        Flatten(const_cast<TvNode*>(&root), v, true);
        auto f = std::find(v.begin(), v.end(), n);
        // An item inside a folded parent is not in the list and has no visible neighbour.
        if (f == v.end()) return nullptr;
        int i = (int)(f - v.begin()) + (code == TVGN_NEXTVISIBLE ? 1 : -1);
        return (i >= 0 && i < (int)v.size()) ? H(v[i]) : nullptr;
      }
      case TVGN_DROPHILITE: {
        std::vector<TvNode*> v;
        Flatten(const_cast<TvNode*>(&root), v, false);
        for (TvNode* k : v)
          if (k->state & TVIS_DROPHILITED) return H(k);
        return nullptr;
      }
    }
    return nullptr;
  }
  void Sort(TvNode* n, PFNTVCOMPARE fn, LPARAM lp) {
    if (!n) return;
    // Sorts the direct kids and not those below them. With a callback the items' data are
    // compared, else their texts; equal items keep their order.
    std::stable_sort(n->kids.begin(), n->kids.end(), [&](TvNode* a, TvNode* b) {
      return fn ? fn(a->data, b->data, lp) < 0 : CompareAnsi(a->text.c_str(), b->text.c_str(), true) < 0;
    });
    n->kidsRenumber = true;
    guard = true;
    for (TvNode* k : n->kids) {
      QTreeWidgetItem* par = k->q->parent();
      // The view forgets whether an item is open once it is taken out, so this is read first and
      // set again after the item is back. Taking out each kid in sorted order and adding it at the
      // end leaves the widget in the same order as the nodes.
      bool exp = k->q->isExpanded();
      if (par) par->removeChild(k->q);
      else tree->takeTopLevelItem(tree->indexOfTopLevelItem(k->q));
      if (n == &root) tree->addTopLevelItem(k->q);
      else n->q->addChild(k->q);
      k->q->setExpanded(exp);
    }
    guard = false;
  }
  QRect ItemRect(TvNode* n) const {
    if (!n || !n->q) return QRect();
    // The column is fitted before it is measured, or the rectangle would belong to the old width.
    FitNow();
    return tree->visualItemRect(n->q).translated(tree->viewport()->pos());
  }
  TvNode* At(QPoint p, UINT* flags) const {
    FitNow();
    QPoint vp = tree->viewport()->mapFrom(tree, p);
    QTreeWidgetItem* q = tree->itemAt(vp);
    auto f = byQ.find(q);
    // Empty space gives a null item, which byQ does not know, so the answer is null and the flag
    // stays TVHT_NOWHERE.
    TvNode* n = f != byQ.end() ? f->second : nullptr;
    if (flags) {
      *flags = TVHT_NOWHERE;
      if (n) {
        QRect r = tree->visualItemRect(q);
        int indent = tree->indentation() * (Depth(n) + (tree->rootIsDecorated() ? 1 : 0));
        *flags = vp.x() < r.left() + indent - tree->indentation() ? TVHT_ONITEMINDENT
                 : vp.x() < r.left() + indent                     ? TVHT_ONITEMBUTTON
                                                                  : TVHT_ONITEMLABEL;
      }
    }
    return n;
  }
  // Counts the parents below the root: 0 for a top-level item and 2 for a grandchild of one.
  static int Depth(TvNode* n) {
    int d = 0;
    for (TvNode* p = n->parent; p && p->parent; p = p->parent) ++d;
    return d;
  }
  void EditLabel(TvNode* n) {
    if (!n) return;
    HWND h = self->Handle();
    // The edit box exists while the parent is asked, as its handler may
    // limit or change the text through GetEditControl.
    auto refused = std::make_shared<bool>(false);
    labelEdit = CreateLabelEdit(h, ItemRect(n), n->text, [this, h, n, refused](bool ok, const std::string& s) {
      // refused is shared with the code below. An edit that the owner turned down closes without a
      // TVN_ENDLABELEDIT.
      if (*refused || !ImplOf(h)) return;
      HWND e = labelEdit;
      labelEdit = nullptr;
      // The item may have been deleted while its label was being edited. The edit window is still
      // closed in that case.
      if (live.count(n)) {
        NMTVDISPINFO end = {};
        end.item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
        end.item.hItem = H(n);
        end.item.lParam = n->data;
        std::string copy = s;
        end.item.pszText = ok ? const_cast<char*>(copy.c_str()) : nullptr;
        // The new text is taken when the edit was confirmed and the owner agrees; the item is
        // checked once more because the handler may have deleted it.
        if (NotifyParent(self, TVN_ENDLABELEDIT, &end.hdr) && ok && ImplOf(h) && live.count(n)) {
          n->text = copy;
          Show(n);
        }
      }
      // Closed later: this runs inside the edit's own key or focus handling.
      if (e && ImplOf(e)) {
        ::ShowWindow(e, SW_HIDE);
        DestroyWindowLater(e);
      }
    });
    NMTVDISPINFO di = {};
    di.item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
    di.item.hItem = H(n);
    di.item.pszText = const_cast<char*>(n->text.c_str());
    di.item.lParam = n->data;
    // Here the edit already exists when the owner refuses, unlike in the list, so it has to be
    // hidden and destroyed again.
    if (NotifyParent(self, TVN_BEGINLABELEDIT, &di.hdr) || !ImplOf(h) || !live.count(n)) {
      *refused = true;
      HWND e = labelEdit;
      labelEdit = nullptr;
      if (e && ImplOf(e)) {
        ::ShowWindow(e, SW_HIDE);
        DestroyWindowLater(e);
      }
    }
  }
  void Click(UINT code, LPARAM lp) {
    (void)lp;
    NotifyParent(self, code, nullptr);
  }

  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    switch (msg) {
      case TVM_INSERTITEM: return (LRESULT)Insert((const TVINSERTSTRUCT*)lp);
      case TVM_DELETEITEM: return Delete((HTREEITEM)lp);
      case TVM_EXPAND: return Expand(N((HTREEITEM)lp), (UINT)wp);
      // The root is not in live, so its size is the number of items at all levels.
      case TVM_GETCOUNT: return (LRESULT)live.size();
      case TVM_GETNEXTITEM: return (LRESULT)Next((HTREEITEM)lp, (UINT)wp);
      case TVM_SETINSERTMARK:
        // A null handle removes the mark; any other value must be a live item.
        if (lp && !N((HTREEITEM)lp)) return FALSE;
        return SetInsertMark(N((HTREEITEM)lp), wp != 0);
      case TVM_SETINSERTMARKCOLOR: {
        COLORREF old = markColor;
        markColor = (COLORREF)lp;
        PlaceMark();
        return (LRESULT)old;
      }
      case TVM_GETINSERTMARKCOLOR: return (LRESULT)markColor;
      // Read without touching the palette, which would repaint the tree.
      case TVM_GETBKCOLOR: return (LRESULT)CR(tree->palette().color(QPalette::Base));
      case TVM_SELECTITEM:
        if (wp == TVGN_CARET) return Select(N((HTREEITEM)lp), TVC_UNKNOWN);
        if (wp == TVGN_FIRSTVISIBLE) {
          if (TvNode* n = N((HTREEITEM)lp)) tree->scrollToItem(n->q, QAbstractItemView::PositionAtTop);
          return TRUE;
        }
        if (wp == TVGN_DROPHILITE) {
          std::vector<TvNode*> v;
          Flatten(&root, v, false);
          // The highlight is cleared on all the items first, so it moves instead of spreading. A
          // null or unknown handle leaves none highlighted.
          for (TvNode* k : v) k->state &= ~TVIS_DROPHILITED;
          if (TvNode* n = N((HTREEITEM)lp)) n->state |= TVIS_DROPHILITED;
          return TRUE;
        }
        return FALSE;
      case WM_LBUTTONDOWN:
        dragArmed = true;
        pressAt = QPoint((short)LOWORD(lp), (short)HIWORD(lp));
        break;
      case WM_MOUSEMOVE:
        if (dragArmed && (wp & MK_LBUTTON) &&
            (QPoint((short)LOWORD(lp), (short)HIWORD(lp)) - pressAt).manhattanLength() >= QApplication::startDragDistance()) {
          // Disarmed before the notification, so a press starts one drag at most.
          dragArmed = false;
          // The item is looked up at the point of the press, as the pointer may be over another
          // row by now. A press on empty space drags nothing.
          if (TvNode* n = At(pressAt, nullptr))
            if (!(self->style & TVS_DISABLEDRAGDROP)) Notify(TVN_BEGINDRAG, 0, nullptr, n, pressAt);
        }
        break;
      case WM_LBUTTONUP:
        dragArmed = false;
        Click(NM_CLICK, lp);
        break;
      case WM_LBUTTONDBLCLK:
        // A non-zero answer keeps the item as it is (no expand or collapse).
        if (tree) tree->setExpandsOnDoubleClick(NotifyParent(self, NM_DBLCLK, nullptr) == 0);
        break;
      case WM_RBUTTONUP: Click(NM_RCLICK, lp); break;
      case WM_KEYDOWN: {
        NMTVKEYDOWN kd = {};
        kd.wVKey = (WORD)wp;
        NotifyParent(self, TVN_KEYDOWN, &kd.hdr);
        break;
      }
      case WM_SETREDRAW:
        // Passed on: the window's own handling stops and starts painting.
        redraw = wp != 0;
        if (redraw && fitPending) {
          // Refit returns at once when a fit is marked as due, so the mark is taken away first to
          // have the timer started.
          fitPending = false;
          Refit();
        }
        break;
      case WM_SETFOCUS: NotifyParent(self, NM_SETFOCUS, nullptr); break;
      case WM_KILLFOCUS: NotifyParent(self, NM_KILLFOCUS, nullptr); break;
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      default: break;
    }
    handled = false;
    return 0;
  }
};

// Runs a function before the viewport it watches paints.
class TreeFitFilter : public QObject {
 public:
  TreeFitFilter(QObject* parent, std::function<void()> fn) : QObject(parent), m_fn(std::move(fn)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) m_fn();
    // Returning false lets the paint go on after the function has run.
    return false;
  }

 private:
  std::function<void()> m_fn;
};

// Sets up the widget and its handler in the same way as for the list. The signals go three ways:
// user actions to Select, UserExpand and the check box state, model changes to Refit, and
// scrolling and folding to PlaceMark.
QWidget* NewTreeView(CWnd::Impl* w, QWidget* parent) {
  auto* proc = new TreeViewProc;
  proc->self = w;
  w->control.reset(proc);
  auto* t = new QTreeWidget(parent);
  proc->tree = t;
  t->setHeaderHidden(true);
  t->setColumnCount(1);
  // Labels are shown whole: the one column is as wide as its widest shown
  // item and the tree scrolls sideways when that is wider than the window
  // (a column held to the window's width cut deep folders' names short).
  t->header()->setStretchLastSection(false);
  // Leaves the column's width to FitNow and does not have the header work it out by itself.
  t->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  // Rows are all of one height, as in the native tree; Qt then measures
  // no row to lay them out.
  t->setUniformRowHeights(true);
  t->setTextElideMode(Qt::ElideNone);
  t->setRootIsDecorated((w->style & TVS_LINESATROOT) != 0);
  t->setItemsExpandable(true);
  t->setExpandsOnDoubleClick(true);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  QObject::connect(t, &QTreeWidget::currentItemChanged, t, [w, proc](QTreeWidgetItem* q) {
    if (proc->guard || !ImplOf(w->Handle())) return;
    auto f = proc->byQ.find(q);
    // No button is down while the current item changes, so the keyboard is taken to be the cause;
    // the owner is told which it was.
    bool key = QApplication::mouseButtons() == Qt::NoButton;
    // When the widget has no current item left, the lookup fails and the selection becomes empty.
    proc->Select(f != proc->byQ.end() ? f->second : nullptr, key ? TVC_BYKEYBOARD : TVC_BYMOUSE);
  });
  QObject::connect(t, &QTreeWidget::itemExpanded, t, [w, proc](QTreeWidgetItem* q) {
    if (ImplOf(w->Handle())) proc->UserExpand(q, true);
    // Done even when the change came from the control itself, because the rows below have moved
    // either way.
    if (ImplOf(w->Handle())) proc->PlaceMark();
  });
  QObject::connect(t, &QTreeWidget::itemCollapsed, t, [w, proc](QTreeWidgetItem* q) {
    if (ImplOf(w->Handle())) proc->UserExpand(q, false);
    if (ImplOf(w->Handle())) proc->PlaceMark();
  });
  QObject::connect(t->verticalScrollBar(), &QScrollBar::valueChanged, t, [w, proc]() {
    if (ImplOf(w->Handle())) proc->PlaceMark();
  });
  QObject::connect(t->horizontalScrollBar(), &QScrollBar::valueChanged, t, [w, proc]() {
    if (ImplOf(w->Handle())) proc->PlaceMark();
  });
  QAbstractItemModel* model = t->model();
  // All of these signals can change the widest label shown. Refit merges them into one fit.
  auto refit = [w, proc]() {
    if (ImplOf(w->Handle())) proc->Refit();
  };
  QObject::connect(model, &QAbstractItemModel::dataChanged, t, refit);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, t, refit);
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, t, refit);
  QObject::connect(model, &QAbstractItemModel::layoutChanged, t, refit);
  QObject::connect(model, &QAbstractItemModel::modelReset, t, refit);
  QObject::connect(t, &QTreeWidget::itemExpanded, t, refit);
  QObject::connect(t, &QTreeWidget::itemCollapsed, t, refit);
  // A paint before the fit's turn shows the fitted column all the same.
  t->viewport()->installEventFilter(new TreeFitFilter(t, [w, proc]() {
    if (ImplOf(w->Handle())) proc->FitNow();
  }));
  QObject::connect(t, &QTreeWidget::itemChanged, t, [w, proc](QTreeWidgetItem* q) {
    // Show sets items with guard on, so what remains here are changes made in the widget, such as
    // a click on a check box.
    if (proc->guard || !ImplOf(w->Handle())) return;
    auto f = proc->byQ.find(q);
    if (f == proc->byQ.end() || !(w->style & TVS_CHECKBOXES)) return;
    TvNode* n = f->second;
    bool on = q->checkState(0) == Qt::Checked;
    n->state = (n->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
    // Records what the widget now shows, so that the next Show does not set the box again.
    proc->Checked(n, on);
  });
  return t;
}

}  // namespace

// The class name has to match exactly, case included; any other name gives null.
QWidget* CreateViewControl(CWnd::Impl* w, const std::string& cls, QWidget* parent) {
  if (cls == "SysListView32") return NewListView(w, parent);
  if (cls == "SysTreeView32") return NewTreeView(w, parent);
  return nullptr;
}

}  // namespace afxq

using namespace afxq;

// ---- CListCtrl ------------------------------------------------------------------

#define LV() ProcOf<ListViewProc>(m_hWnd)
// Sends the call through the window, so a class that handles the list's messages sees it too.
// Methods that use LV() read the control's state directly and have to allow for null.
#define LVSEND(m, w, l) ::SendMessage(m_hWnd, m, (WPARAM)(w), (LPARAM)(l))

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}
COLORREF CListCtrl::GetBkColor() const {
  auto* p = LV();
  return p ? CR(p->tree->palette().color(QPalette::Base)) : 0;
}
// The background is the palette's Base colour. A copy of the palette is changed and set again, so
// its other colours stay.
BOOL CListCtrl::SetBkColor(COLORREF cr) {
  auto* p = LV();
  if (!p) return FALSE;
  QPalette pal = p->tree->palette();
  pal.setColor(QPalette::Base, QC(cr));
  p->tree->setPalette(pal);
  return TRUE;
}
COLORREF CListCtrl::GetTextColor() const {
  auto* p = LV();
  return p ? CR(p->tree->palette().color(QPalette::Text)) : 0;
}
BOOL CListCtrl::SetTextColor(COLORREF cr) {
  auto* p = LV();
  if (!p) return FALSE;
  QPalette pal = p->tree->palette();
  pal.setColor(QPalette::Text, QC(cr));
  p->tree->setPalette(pal);
  return TRUE;
}
COLORREF CListCtrl::GetTextBkColor() const { return GetBkColor(); }
BOOL CListCtrl::SetTextBkColor(COLORREF) { return TRUE; }
CImageList* CListCtrl::GetImageList(int nImageList) const {
  return CImageList::FromHandle((HIMAGELIST)LVSEND(LVM_GETIMAGELIST, nImageList, 0));
}
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  // The message returns the list that was set before, and a null argument takes the present one
  // away.
  return CImageList::FromHandle(
      (HIMAGELIST)LVSEND(LVM_SETIMAGELIST, nImageListType, pImageList ? pImageList->GetSafeHandle() : nullptr));
}
int CListCtrl::GetItemCount() const { return (int)LVSEND(LVM_GETITEMCOUNT, 0, 0); }
BOOL CListCtrl::SetItemCount(int nItems) { return (BOOL)LVSEND(LVM_SETITEMCOUNT, nItems, 0); }
BOOL CListCtrl::GetItem(LVITEM* pItem) const { return (BOOL)LVSEND(LVM_GETITEM, 0, pItem); }
BOOL CListCtrl::SetItem(const LVITEM* pItem) { return (BOOL)LVSEND(LVM_SETITEM, 0, pItem); }
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  LVITEM it = {};
  it.mask = nMask;
  it.iItem = nItem;
  it.iSubItem = nSubItem;
  it.pszText = const_cast<LPSTR>(lpszItem);
  it.iImage = nImage;
  it.state = nState;
  it.stateMask = nStateMask;
  it.lParam = lParam;
  return SetItem(&it);
}
UINT CListCtrl::GetCallbackMask() const { return 0; }
BOOL CListCtrl::SetCallbackMask(UINT) { return TRUE; }
int CListCtrl::GetNextItem(int nItem, int nFlags) const { return (int)LVSEND(LVM_GETNEXTITEM, nItem, nFlags); }
// The position is the row number plus one, because row 0 would otherwise be the null that means
// the end.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int i = GetNextItem(-1, LVNI_SELECTED);
  return i < 0 ? nullptr : (POSITION)(INT_PTR)(i + 1);
}
// Gives the row that pos stands for and moves pos on to the next selected one. With rows 0 and 4
// selected, pos goes 1, 5, null while the calls return 0 and 4. pos must not be null on entry.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int i = (int)(INT_PTR)pos - 1;
  int n = GetNextItem(i, LVNI_SELECTED);
  pos = n < 0 ? nullptr : (POSITION)(INT_PTR)(n + 1);
  return i;
}
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  if (!lpRect) return FALSE;
  // The part wanted travels in the left field, where the message expects it, and is then
  // overwritten with the answer.
  lpRect->left = (LONG)nCode;
  return (BOOL)LVSEND(LVM_GETITEMRECT, nItem, lpRect);
}
BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int, CRect& ref) {
  auto* p = LV();
  if (!p) return FALSE;
  QRect r = p->RowRect(iItem);
  if (r.isNull() || iSubItem < 0 || iSubItem >= std::max(1, (int)p->cols.size())) return FALSE;
  int x = p->tree->columnViewportPosition(iSubItem) + p->tree->viewport()->x();
  // The right and bottom edges lie just outside the cell. The width is the one on screen, and the
  // position follows scrolling and display order.
  ref.SetRect(x, r.top(), x + p->tree->columnWidth(iSubItem), r.bottom() + 1);
  return TRUE;
}
BOOL CListCtrl::SetItemPosition(int, POINT) { return FALSE; }
BOOL CListCtrl::GetItemPosition(int nItem, LPPOINT lpPoint) const {
  CRect r;
  if (!GetItemRect(nItem, &r, LVIR_BOUNDS) || !lpPoint) return FALSE;
  *lpPoint = r.TopLeft();
  return TRUE;
}
int CListCtrl::GetStringWidth(LPCTSTR lpsz) const {
  auto* p = LV();
  return p ? p->tree->fontMetrics().horizontalAdvance(Q(lpsz)) : 0;
}
CEdit* CListCtrl::GetEditControl() const {
  auto* p = LV();
  return p && p->labelEdit ? (CEdit*)CWnd::FromHandle(p->labelEdit) : nullptr;
}
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const {
  auto* p = LV();
  if (!p || !pColumn || nCol < 0 || nCol >= (int)p->cols.size()) return FALSE;
  const LvColumn& c = p->cols[nCol];
  if (pColumn->mask & LVCF_FMT) pColumn->fmt = c.fmt;
  // The width now on screen and not the one stored in cols.
  if (pColumn->mask & LVCF_WIDTH) pColumn->cx = p->tree->columnWidth(nCol);
  if ((pColumn->mask & LVCF_TEXT) && pColumn->pszText && pColumn->cchTextMax > 0)
    lstrcpyn(pColumn->pszText, c.text.c_str(), pColumn->cchTextMax);
  if (pColumn->mask & LVCF_SUBITEM) pColumn->iSubItem = nCol;
  if (pColumn->mask & LVCF_ORDER) pColumn->iOrder = p->PositionOf(nCol);
  return TRUE;
}
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn) {
  auto* p = LV();
  if (!p || !pColumn || nCol < 0 || nCol >= (int)p->cols.size()) return FALSE;
  LvColumn& c = p->cols[nCol];
  if (pColumn->mask & LVCF_FMT) c.fmt = pColumn->fmt & 3;
  if (pColumn->mask & LVCF_WIDTH) c.cx = pColumn->cx;
  if ((pColumn->mask & LVCF_TEXT) && pColumn->pszText) c.text = pColumn->pszText;
  // The column is shown with its new settings first. A new position is applied afterwards by
  // MoveColumn, which moves the header's sections itself.
  p->ShowColumns();
  if (pColumn->mask & LVCF_ORDER) p->MoveColumn(nCol, pColumn->iOrder);
  return TRUE;
}
int CListCtrl::GetColumnWidth(int nCol) const { return (int)LVSEND(LVM_GETCOLUMNWIDTH, nCol, 0); }
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) { return (BOOL)LVSEND(LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0)); }
BOOL CListCtrl::SetColumnOrderArray(int iCount, LPINT piArray) {
  return (BOOL)LVSEND(LVM_SETCOLUMNORDERARRAY, iCount, piArray);
}
BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount) {
  // A count of -1 means all the columns; piArray must then have room for as many.
  if (iCount == -1) iCount = GetColumnCount();
  return (BOOL)LVSEND(LVM_GETCOLUMNORDERARRAY, iCount, piArray);
}
int CListCtrl::GetColumnCount() const {
  auto* p = LV();
  return p ? (int)p->cols.size() : 0;
}
BOOL CListCtrl::GetViewRect(LPRECT lpRect) const {
  auto* p = LV();
  if (!p || !lpRect) return FALSE;
  int h = 0;
  // The height is added up row by row, so this takes longer the more rows the list has.
  for (int i = 0; i < (int)p->items.size(); ++i) h += p->RowRect(i).height();
  int wsum = 0;
  for (int c = 0; c < (int)p->cols.size(); ++c) wsum += p->tree->columnWidth(c);
  *lpRect = {0, 0, wsum, h};
  return TRUE;
}
int CListCtrl::GetTopIndex() const {
  auto* p = LV();
  if (!p) return 0;
  QTreeWidgetItem* q = p->tree->itemAt(2, 2);
  return q ? p->tree->indexOfTopLevelItem(q) : 0;
}
int CListCtrl::GetCountPerPage() const {
  auto* p = LV();
  if (!p) return 0;
  // Without a row to measure, the height is estimated from the font plus 4 pixels. The answer is
  // at least 1, even in a very low window.
  int rh = p->items.empty() ? p->tree->fontMetrics().height() + 4 : std::max(1, p->RowRect(0).height());
  return std::max(1, p->tree->viewport()->height() / rh);
}
BOOL CListCtrl::GetOrigin(LPPOINT lpPoint) const {
  auto* p = LV();
  if (!p || !lpPoint) return FALSE;
  lpPoint->x = p->tree->horizontalScrollBar()->value();
  lpPoint->y = p->tree->verticalScrollBar()->value();
  return TRUE;
}
BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem) { return (BOOL)LVSEND(LVM_SETITEMSTATE, nItem, pItem); }
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEM it = {};
  it.state = nState;
  it.stateMask = nMask;
  return SetItemState(nItem, &it);
}
UINT CListCtrl::GetItemState(int nItem, UINT nMask) const { return (UINT)LVSEND(LVM_GETITEMSTATE, nItem, nMask); }
CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  auto* p = LV();
  return p ? CString(p->Text(nItem, nSubItem).c_str()) : CString();
}
int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
  LVITEM it = {};
  it.iSubItem = nSubItem;
  it.pszText = lpszText;
  it.cchTextMax = nLen;
  return (int)LVSEND(LVM_GETITEMTEXT, nItem, &it);
}
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
  LVITEM it = {};
  it.iSubItem = nSubItem;
  it.pszText = const_cast<LPSTR>(lpszText);
  return (BOOL)LVSEND(LVM_SETITEMTEXT, nItem, &it);
}
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, (LPARAM)dwData);
}
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEM it = {};
  it.mask = LVIF_PARAM;
  it.iItem = nItem;
  return GetItem(&it) ? (DWORD_PTR)it.lParam : 0;
}
UINT CListCtrl::GetSelectedCount() const { return (UINT)LVSEND(LVM_GETSELECTEDCOUNT, 0, 0); }
// The list keeps no separate mark: the focused item serves as one, and setting the mark moves the
// focus.
int CListCtrl::GetSelectionMark() { return GetNextItem(-1, LVNI_FOCUSED); }
int CListCtrl::SetSelectionMark(int iIndex) {
  int old = GetSelectionMark();
  SetItemState(iIndex, LVIS_FOCUSED, LVIS_FOCUSED);
  return old;
}
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) { return (DWORD)LVSEND(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle); }
DWORD CListCtrl::GetExtendedStyle() { return (DWORD)LVSEND(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0); }
BOOL CListCtrl::GetCheck(int nItem) const {
  // Checked is index 2, and 2 - 1 gives 1. Unchecked gives 0, and an item without a state image
  // wraps round to a huge unsigned number, so both answer FALSE.
  return (BOOL)(((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1);
}
BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck) {
  return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}
int CListCtrl::GetHotItem() { return -1; }
int CListCtrl::SetHotItem(int) { return -1; }
CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
  auto* p = LV();
  if (!p) return nullptr;
  if (!p->header) {
    p->header = std::make_unique<CHeaderCtrl>();
    // The header object shares the list's handle, so its messages arrive in ListViewProc::Proc.
    // The list keeps the object and returns the same one at each call.
    p->header->m_hWnd = m_hWnd;
  }
  return p->header.get();
}
int CListCtrl::InsertItem(const LVITEM* pItem) { return (int)LVSEND(LVM_INSERTITEM, 0, pItem); }
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEM it = {};
  it.mask = nMask;
  it.iItem = nItem;
  it.pszText = const_cast<LPSTR>(lpszItem);
  it.state = nState;
  it.stateMask = nStateMask;
  it.iImage = nImage;
  it.lParam = lParam;
  return InsertItem(&it);
}
BOOL CListCtrl::DeleteItem(int nItem) { return (BOOL)LVSEND(LVM_DELETEITEM, nItem, 0); }
BOOL CListCtrl::DeleteAllItems() { return (BOOL)LVSEND(LVM_DELETEALLITEMS, 0, 0); }
int CListCtrl::FindItem(LVFINDINFO* pFindInfo, int nStart) const {
  auto* p = LV();
  if (!p || !pFindInfo) return -1;
  int n = (int)p->items.size();
  // The search begins after nStart, so -1 covers the whole list. An item matches by its data or by
  // the text of its first column, depending on the flags.
  for (int i = nStart + 1; i < n; ++i) {
    const LvItem& it = p->items[i];
    if ((pFindInfo->flags & LVFI_PARAM) && it.data == pFindInfo->lParam) return i;
    if ((pFindInfo->flags & (LVFI_STRING | LVFI_PARTIAL)) && pFindInfo->psz) {
      size_t len = strlen(pFindInfo->psz);
      const std::string& t = it.text[0];
      // A partial search compares the start of the text: "ab" is held against the first two
      // characters of "abc", and a text shorter than the search string does not match.
      if ((pFindInfo->flags & LVFI_PARTIAL) ? t.size() >= len && CompareAnsi(t.substr(0, len).c_str(), pFindInfo->psz, true) == 0
                                            : CompareAnsi(t.c_str(), pFindInfo->psz, true) == 0)
        return i;
    }
  }
  return -1;
}
int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const { return (int)LVSEND(LVM_HITTEST, 0, pHitTestInfo); }
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO ht = {};
  ht.pt = pt;
  int r = HitTest(&ht);
  if (pFlags) *pFlags = ht.flags;
  return r;
}
int CListCtrl::SubItemHitTest(LPLVHITTESTINFO pInfo) { return HitTest(pInfo); }
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) { return (BOOL)LVSEND(LVM_ENSUREVISIBLE, nItem, bPartialOK); }
BOOL CListCtrl::Scroll(CSize size) {
  auto* p = LV();
  if (!p) return FALSE;
  p->tree->horizontalScrollBar()->setValue(p->tree->horizontalScrollBar()->value() + size.cx);
  // The pixels asked for are turned into rows: 50 with rows 20 high moves the bar by 2, and less
  // than one row does not move it. The bar itself stops at its ends.
  p->tree->verticalScrollBar()->setValue(p->tree->verticalScrollBar()->value() + size.cy / std::max(1, p->RowRect(0).height()));
  return TRUE;
}
BOOL CListCtrl::RedrawItems(int nFirst, int nLast) {
  auto* p = LV();
  if (!p) return FALSE;
  // The range is cut to the rows that exist, so a caller may pass a last row beyond the end.
  for (int i = std::max(0, nFirst); i <= nLast && i < (int)p->items.size(); ++i) p->ShowRow(i);
  return TRUE;
}
BOOL CListCtrl::Arrange(UINT) { return TRUE; }
CEdit* CListCtrl::EditLabel(int nItem) {
  auto* p = LV();
  if (!p) return nullptr;
  p->EditLabel(nItem);
  // Null when the owner refused the edit or the row does not exist, as no edit window was made
  // then.
  return GetEditControl();
}
int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) { return (int)LVSEND(LVM_INSERTCOLUMN, nCol, pColumn); }
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN c = {};
  c.mask = LVCF_FMT | LVCF_TEXT;
  c.fmt = nFormat;
  c.pszText = const_cast<LPSTR>(lpszColumnHeading);
  // A width of -1 stands for none given, and the column gets the 60 pixels a new LvColumn starts
  // with.
  if (nWidth != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = nWidth;
  }
  if (nSubItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &c);
}
BOOL CListCtrl::DeleteColumn(int nCol) { return (BOOL)LVSEND(LVM_DELETECOLUMN, nCol, 0); }
BOOL CListCtrl::Update(int nItem) { return RedrawItems(nItem, nItem); }
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
  auto* p = LV();
  if (!p || !pfnCompare) return FALSE;
  // The callback gets the items' data and not their indexes. Equal items keep their order, and
  // each item's selection, focus and check box move along with it, so Rebuild shows them at the
  // new places.
  std::stable_sort(p->items.begin(), p->items.end(), [&](const LvItem& a, const LvItem& b) {
    return pfnCompare(a.data, b.data, (LPARAM)dwData) < 0;
  });
  p->Rebuild();
  return TRUE;
}

// ---- CTreeCtrl --------------------------------------------------------------------

#define TV() ProcOf<TreeViewProc>(m_hWnd)

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TREEVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
  auto* p = TV();
  TvNode* n = p ? p->N(hItem) : nullptr;
  // An item inside a folded parent has no place on screen, so there is no rectangle for it.
  if (!n || !lpRect || !p->Visible(n)) return FALSE;
  QRect r = p->ItemRect(n);
  // Without bTextOnly the rectangle is widened to the whole row across the tree.
  if (!bTextOnly) r.setLeft(0), r.setRight(p->tree->width() - 1);
  *lpRect = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  return TRUE;
}
UINT CTreeCtrl::GetCount() const { return (UINT)::SendMessage(m_hWnd, TVM_GETCOUNT, 0, 0); }
UINT CTreeCtrl::GetIndent() const {
  auto* p = TV();
  return p ? (UINT)p->tree->indentation() : 0;
}
void CTreeCtrl::SetIndent(UINT nIndent) {
  if (auto* p = TV()) p->tree->setIndentation((int)nIndent);
}
CImageList* CTreeCtrl::GetImageList(UINT nImageList) const {
  auto* p = TV();
  return p && nImageList < 2 ? CImageList::FromHandle(p->il[nImageList]) : nullptr;
}
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  auto* p = TV();
  if (!p || nImageListType < 0 || nImageListType > 1) return nullptr;
  HIMAGELIST old = p->il[nImageListType];
  p->il[nImageListType] = pImageList ? pImageList->GetSafeHandle() : nullptr;
  // Show compares pictures by key, so items whose picture is the same in the new list are left
  // alone.
  for (TvNode* n : p->live) p->Show(n);
  return CImageList::FromHandle(old);
}
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
  return (HTREEITEM)::SendMessage(m_hWnd, TVM_GETNEXTITEM, nCode, (LPARAM)hItem);
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
HTREEITEM CTreeCtrl::GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const {
  auto* p = TV();
  TvNode* n = p && pItem ? p->N(pItem->hItem) : nullptr;
  if (!n) return FALSE;
  if ((pItem->mask & TVIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0)
    lstrcpyn(pItem->pszText, n->text.c_str(), pItem->cchTextMax);
  if (pItem->mask & TVIF_PARAM) pItem->lParam = n->data;
  if (pItem->mask & TVIF_IMAGE) pItem->iImage = n->image;
  if (pItem->mask & TVIF_SELECTEDIMAGE) pItem->iSelectedImage = n->selImage;
  // A state mask of 0 is taken as all the bits, so a caller that forgot to set it still gets the
  // state.
  if (pItem->mask & TVIF_STATE) pItem->state = n->state & (pItem->stateMask ? pItem->stateMask : ~0u);
  // Real kids count as children whatever the owner claimed; the claim is used while there are
  // none.
  if (pItem->mask & TVIF_CHILDREN) pItem->cChildren = n->kids.empty() ? n->cChildren : 1;
  return TRUE;
}
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  auto* p = TV();
  TvNode* n = p ? p->N(hItem) : nullptr;
  return n ? CString(n->text.c_str()) : CString();
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  auto* p = TV();
  TvNode* n = p ? p->N(hItem) : nullptr;
  if (!n) return FALSE;
  nImage = n->image;
  nSelectedImage = n->selImage;
  return TRUE;
}
UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
  auto* p = TV();
  TvNode* n = p ? p->N(hItem) : nullptr;
  return n ? n->state & nStateMask : 0;
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  auto* p = TV();
  TvNode* n = p ? p->N(hItem) : nullptr;
  return n ? (DWORD_PTR)n->data : 0;
}
BOOL CTreeCtrl::SetItem(TVITEM* pItem) {
  auto* p = TV();
  TvNode* n = p && pItem ? p->N(pItem->hItem) : nullptr;
  if (!n) return FALSE;
  if ((pItem->mask & TVIF_TEXT) && pItem->pszText) n->text = pItem->pszText;
  if (pItem->mask & TVIF_PARAM) n->data = pItem->lParam;
  if (pItem->mask & TVIF_IMAGE) n->image = pItem->iImage;
  if (pItem->mask & TVIF_SELECTEDIMAGE) n->selImage = pItem->iSelectedImage;
  if (pItem->mask & TVIF_CHILDREN) n->cChildren = pItem->cChildren;
  if (pItem->mask & TVIF_STATE) {
    UINT m = pItem->stateMask;
    UINT st = (n->state & ~m) | (pItem->state & m);
    // Gaining the selection goes through Select, so the owner is asked and told. A request that
    // takes the selected bit away does not change the selection here.
    if ((m & TVIS_SELECTED) && (st & TVIS_SELECTED) && p->selected != n) p->Select(n, TVC_UNKNOWN);
    if ((m & TVIS_EXPANDED) && ((st ^ n->state) & TVIS_EXPANDED)) p->SetExpanded(n, st & TVIS_EXPANDED);
    // The selected and expanded bits are kept as Select and SetExpanded left them, and the rest
    // comes from the request. Setting bold (0x10) on an item with state 0x22 gives 0x32, so it
    // stays selected (0x02) and open (0x20).
    n->state = (n->state & (TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE)) |
               (st & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE));
    if (m & TVIS_EXPANDED) n->state = (n->state & ~TVIS_EXPANDED) | (st & TVIS_EXPANDED);
  }
  p->Show(n);
  return TRUE;
}
BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  TVITEM it = {};
  it.hItem = hItem;
  it.mask = nMask;
  it.pszText = const_cast<LPSTR>(lpszItem);
  it.iImage = nImage;
  it.iSelectedImage = nSelectedImage;
  it.state = nState;
  it.stateMask = nStateMask;
  it.lParam = lParam;
  return SetItem(&it);
}
BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) { return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0); }
BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
  return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
}
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
  return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
}
BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) { return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, (LPARAM)dwData); }
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  auto* p = TV();
  TvNode* n = p ? p->N(hItem) : nullptr;
  // A claim of children counts as well, so an item whose kids are filled in at its first opening
  // already answers TRUE.
  return n && (!n->kids.empty() || n->cChildren > 0);
}
CEdit* CTreeCtrl::GetEditControl() const {
  auto* p = TV();
  return p && p->labelEdit ? (CEdit*)CWnd::FromHandle(p->labelEdit) : nullptr;
}
UINT CTreeCtrl::GetVisibleCount() const {
  auto* p = TV();
  if (!p) return 0;
  // Worked out from the font's height plus 2 pixels, so it says how many whole rows fit and not
  // how many items there are.
  int rh = std::max(1, p->tree->fontMetrics().height() + 2);
  return (UINT)(p->tree->viewport()->height() / rh);
}
// As in the list: index 2 minus 1 is 1 and means checked, while an unknown item or one without a
// state image wraps round to a large number and is not.
BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const { return ((GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck) {
  return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}
COLORREF CTreeCtrl::SetBkColor(COLORREF clr) {
  auto* p = TV();
  // CLR_NONE says that there is no control; otherwise the former colour is returned.
  if (!p) return CLR_NONE;
  QPalette pal = p->tree->palette();
  COLORREF old = CR(pal.color(QPalette::Base));
  pal.setColor(QPalette::Base, QC(clr));
  p->tree->setPalette(pal);
  return old;
}
COLORREF CTreeCtrl::SetTextColor(COLORREF clr) {
  auto* p = TV();
  if (!p) return CLR_NONE;
  QPalette pal = p->tree->palette();
  COLORREF old = CR(pal.color(QPalette::Text));
  pal.setColor(QPalette::Text, QC(clr));
  p->tree->setPalette(pal);
  return old;
}
HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
  return (HTREEITEM)::SendMessage(m_hWnd, TVM_INSERTITEM, 0, (LPARAM)lpInsertStruct);
}
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCT is = {};
  is.hParent = hParent;
  is.hInsertAfter = hInsertAfter;
  is.item.mask = nMask;
  is.item.pszText = const_cast<LPSTR>(lpszItem);
  is.item.iImage = nImage;
  is.item.iSelectedImage = nSelectedImage;
  is.item.state = nState;
  is.item.stateMask = nStateMask;
  is.item.lParam = lParam;
  return InsertItem(&is);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                    hInsertAfter);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) { return (BOOL)::SendMessage(m_hWnd, TVM_DELETEITEM, 0, (LPARAM)hItem); }
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) { return (BOOL)::SendMessage(m_hWnd, TVM_EXPAND, nCode, (LPARAM)hItem); }
BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode) { return (BOOL)::SendMessage(m_hWnd, TVM_SELECTITEM, nCode, (LPARAM)hItem); }
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }
CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem) {
  auto* p = TV();
  if (!p) return nullptr;
  // A handle that is no longer good becomes null here and starts no edit, so the answer is then
  // whatever edit is already open, or null.
  p->EditLabel(p->N(hItem));
  return GetEditControl();
}
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  auto* p = TV();
  if (!p) return nullptr;
  return TreeViewProc::H(p->At(QPoint(pt.x, pt.y), pFlags));
}
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const {
  if (!pHitTestInfo) return nullptr;
  // The item and the flags are both written back into the caller's structure, and the item is also
  // returned.
  pHitTestInfo->hItem = HitTest(CPoint(pHitTestInfo->pt), &pHitTestInfo->flags);
  return pHitTestInfo->hItem;
}
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM) { return nullptr; }
BOOL CTreeCtrl::SortChildren(HTREEITEM hItem) {
  auto* p = TV();
  if (!p) return FALSE;
  // TVI_ROOT or a null handle sorts the top-level items; any other handle has to be a live item.
  TvNode* n = (hItem == TVI_ROOT || !hItem) ? &p->root : p->N(hItem);
  if (!n) return FALSE;
  p->Sort(n, nullptr, 0);
  return TRUE;
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
  auto* p = TV();
  TvNode* n = p ? p->N(hItem) : nullptr;
  if (!n) return FALSE;
  // The parents are opened first, as a row inside a folded item has no position to scroll to.
  // Nothing is notified and the selection stays where it is.
  for (TvNode* a = n->parent; a && a != &p->root; a = a->parent) p->SetExpanded(a, true);
  p->FitNow();
  p->tree->scrollToItem(n->q);
  // Runs later from a timer and takes care of the sideways part, once the column has its new
  // width.
  p->ScrollLabelIntoView(n);
  return TRUE;
}
BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort) {
  auto* p = TV();
  if (!p || !pSort) return FALSE;
  TvNode* n = (pSort->hParent == TVI_ROOT || !pSort->hParent) ? &p->root : p->N(pSort->hParent);
  if (!n) return FALSE;
  // A null compare function makes Sort fall back to comparing the texts.
  p->Sort(n, pSort->lpfnCompare, pSort->lParam);
  return TRUE;
}
