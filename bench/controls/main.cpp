// Paints a thumbnail control of 10,000 cards and a grid of 100,000 rows by
// 20 columns page by page from top to bottom on the offscreen platform, and
// Qt's icon list view and table view over the same data, and prints the
// times and our time as a ratio of Qt's.
//
//   bench_controls [cards] [rows] [hatch style of the background, 5 by default]
#include "ExGridCtrl.h"
#include "Thumbnail.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int kWidth = 800, kHeight = 600, kPictures = 16, kCols = 20;

// Answers the thumbnail control's picture requests from memory.
class Host : public CWnd {
 public:
  // Null until main sets it, and OnNotify tests it first, so a notification that comes earlier is
  // answered without touching a control.
  CThumbnail* thumb = nullptr;
  // Needs kPictures entries before the first request, since OnNotify takes the index modulo
  // kPictures: card 17 gets picture 1. main releases them at the end.
  std::vector<IPictureDisp*> pictures;
  long requests = 0;

 protected:
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // The grid and the empty thumbnail control have the same parent, so the sender is compared
    // too. lParam may be read as the larger structure only after the code has matched.
    if (thumb && hdr->hwndFrom == thumb->m_hWnd && (int)hdr->code == THN_REQUESTIMAGE) {
      auto* nm = reinterpret_cast<tagNM_THUMBVIEW*>(lParam);
      thumb->SetListImage(nm->index, pictures[nm->index % kPictures]);
      ++requests;
    }
    *pResult = 0;
    return TRUE;
  }
};

QImage Picture(int i) {
  QImage img(128, 96, QImage::Format_RGB32);
  // Hues are spread over the colour circle in whole degrees: picture 1 gets 22, picture 15 gets
  // 337. The ellipse also moves right by i pixels and at i = 15 ends at 95, still inside the 128
  // pixels.
  img.fill(QColor::fromHsv((i * 360 / kPictures) % 360, 160, 220));
  QPainter p(&img);
  p.drawEllipse(20 + i, 10, 60, 60);
  return img;
}

HBITMAP ToBitmap(const QImage& img) {
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = img.width();
  // The negative height means that the first row is the top one, as in a QImage; a positive height
  // would turn the picture upside down.
  bmi.bmiHeader.biHeight = -img.height();
  bmi.bmiHeader.biPlanes = 1;
  // Matches Format_RGB32: four bytes a pixel, so the rows need no padding and constBits can be
  // handed over whole.
  bmi.bmiHeader.biBitCount = 32;
  HDC screen = ::GetDC(nullptr);
  HBITMAP h = ::CreateCompatibleBitmap(screen, img.width(), img.height());
  ::SetDIBits(screen, h, 0, (UINT)img.height(), img.constBits(), &bmi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return h;
}

class TableModel : public QAbstractTableModel {
 public:
  explicit TableModel(int rows) : m_rows(rows) {}
  int rowCount(const QModelIndex& = QModelIndex()) const override { return m_rows; }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return kCols; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return QVariant();
    // Made anew at each call, nothing is stored. Model indexes start at 0, so row 0, column 0
    // gives "1-1", the text of the grid's cell (1, 1).
    return QString("%1-%2").arg(index.row() + 1).arg(index.column() + 1);
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return QVariant();
    return o == Qt::Horizontal ? QString("C%1").arg(section + 1) : QString::number(section + 1);
  }

 private:
  int m_rows;
};

double Ratio(qint64 ours, qint64 qt) { return qt > 0 ? double(ours) / double(qt) : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  int cards = argc > 1 ? atoi(argv[1]) : 10000;
  int rows = argc > 2 ? atoi(argv[2]) : 100000;
  if (!AfxWinInit(argc, argv)) {
    fprintf(stderr, "no GUI platform\n");
    return 1;
  }
  Host host;
  if (!host.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, kWidth + 40, kHeight + 40),
                     nullptr, 0)) {
    fprintf(stderr, "cannot create the host window\n");
    return 1;
  }
  std::vector<QImage> images;
  for (int i = 0; i < kPictures; ++i) {
    images.push_back(Picture(i));
    host.pictures.push_back(CreateThumbPicture(ToBitmap(images.back())));
  }

  // ---- thumbnails ----
  CThumbnail thumb;
  host.thumb = &thumb;
  thumb.Create("ThumbnailCtrl", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1);
  thumb.SetBackGroundPattern(0xC0C0C0, 0xFFFFFF, (short)(argc > 3 ? atoi(argv[3]) : 5));
  for (int i = 0; i < cards; ++i) {
    CString s;
    s.Format("IMG_%05d.JPG", i);
    // No picture is given here. Host::OnNotify sets it when the control asks for it, so that work
    // falls into the paints.
    thumb.AddItem(s, -1);
    thumb.SetIsReqImage(i, 1);
  }
  auto* thumbWidget = static_cast<QWidget*>(AfxGetQWidget(thumb.m_hWnd));
  int page = thumb.GetVisibleCols() * thumb.GetVisibleRows();
  int thumbPages = 0;
  QElapsedTimer t;
  // One paint before timing, as Qt's view gets below: the first paint loads
  // the fonts and makes the control's page and background images.
  t.start();
  thumb.SetTopIndex(0);
  // grab paints at once into a pixmap, so the work is done when it returns and does not wait for
  // the event loop.
  thumbWidget->grab();
  qint64 thumbFirst = t.nsecsElapsed();
  t.restart();
  // A step is one full page. With 24 cards a page, 10,000 cards would take 417 pages, the last one
  // starting at card 9984.
  for (int top = 0; top < cards; top += page) {
    thumb.SetTopIndex(top);
    thumbWidget->grab();
    ++thumbPages;
  }
  qint64 oursThumb = t.nsecsElapsed();

  QStandardItemModel listModel;
  std::vector<QIcon> icons;
  for (const QImage& img : images) icons.emplace_back(QPixmap::fromImage(img));
  for (int i = 0; i < cards; ++i) {
    auto* item = new QStandardItem(icons[i % kPictures], QString("IMG_%1.JPG").arg(i, 5, 10, QChar('0')));
    listModel.appendRow(item);
  }
  QListView list;
  list.setViewMode(QListView::IconMode);
  list.setIconSize(QSize(128, 128));
  // Same cell size as the control's, so that a page of each view holds about the same number of
  // cards.
  list.setGridSize(QSize(thumb.GetItemWidth(), thumb.GetItemHeight()));
  list.setUniformItemSizes(true);
  list.setMovement(QListView::Static);
  list.setResizeMode(QListView::Adjust);
  list.setModel(&listModel);
  list.resize(kWidth, kHeight);
  list.show();
  // The view lays itself out (items, scroll bars) from posted events, as it
  // would on screen before its first paint; without them it paints no scroll
  // bar, which the thumbnail control does paint on every page.
  QApplication::sendPostedEvents();
  t.restart();
  list.grab();
  qint64 listFirst = t.nsecsElapsed();
  int listPages = 0;
  t.restart();
  QScrollBar* lsb = list.verticalScrollBar();
  // setValue cuts v down to the maximum, so the end is painted once and the loop stops after it.
  // With a maximum of 1000 and a viewport of 600, v runs 0, 600, 1200: three pages, the last at
  // 1000. Without a scroll range one page is painted.
  for (int v = 0;; v += list.viewport()->height()) {
    lsb->setValue(v);
    list.grab();
    ++listPages;
    if (v >= lsb->maximum()) break;
  }
  qint64 qtList = t.nsecsElapsed();
  if (!lsb->isVisible()) fprintf(stderr, "warning: the icon view shows no scroll bar, so its pages cost less than on screen\n");

  // ---- grid ----
  CExGridCtrl grid;
  grid.SetRows(rows + 1);
  grid.SetCols(kCols + 1);
  for (int r = 1; r <= rows; ++r) {
    CString s;
    s.Format("%d", r);
    grid.SetTextMatrix(r, 0, s);
    for (int c = 1; c <= kCols; ++c) {
      s.Format("%d-%d", r, c);
      grid.SetTextMatrix(r, c, s);
    }
  }
  for (int c = 1; c <= kCols; ++c) {
    CString s;
    s.Format("C%d", c);
    grid.SetTextMatrix(0, c, s);
  }
  grid.Create("ExGridCtrl", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 2);
  auto* gridWidget = static_cast<QWidget*>(AfxGetQWidget(grid.m_hWnd));
  int gridPages = 0;
  t.restart();
  for (int top = 1; top <= rows;) {
    grid.SetTopRow(top);
    gridWidget->grab();
    ++gridPages;
    // The control itself tells how far a page goes: its top row is read before and after a page
    // down. SendMessage returns once the message is handled, and a top row that has not moved
    // means the end is reached.
    int next = grid.GetTopRow();
    grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    if (grid.GetTopRow() == next) break;
    top = grid.GetTopRow();
  }
  qint64 oursGrid = t.nsecsElapsed();

  TableModel tableModel(rows);
  QTableView table;
  table.setModel(&tableModel);
  // At these sizes 600 pixels hold at most 35 full rows and 800 pixels at most 8 full columns, so
  // one paint asks the model for a small part of the data only.
  table.verticalHeader()->setDefaultSectionSize(17);
  table.horizontalHeader()->setDefaultSectionSize(97);
  table.resize(kWidth, kHeight);
  table.show();
  QApplication::sendPostedEvents();
  table.grab();
  int tablePages = 0;
  QScrollBar* tsb = table.verticalScrollBar();
  t.restart();
  for (int v = 0;; v += tsb->pageStep()) {
    tsb->setValue(v);
    table.grab();
    ++tablePages;
    if (v >= tsb->maximum()) break;
  }
  qint64 qtTable = t.nsecsElapsed();

  // The cost of one paint of an empty control on each side, for reference.
  CThumbnail emptyThumb;
  emptyThumb.Create("ThumbnailCtrl", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 3);
  emptyThumb.SetBackGroundPattern(0xC0C0C0, 0xFFFFFF, (short)(argc > 3 ? atoi(argv[3]) : 5));
  auto* emptyWidget = static_cast<QWidget*>(AfxGetQWidget(emptyThumb.m_hWnd));
  QListView emptyList;
  emptyList.resize(kWidth, kHeight);
  emptyList.show();
  const int kEmptyPaints = 200;
  t.restart();
  // A single paint is short, so many are timed and the printed value is the mean: 400,000,000 ns
  // in all would be 2 ms each.
  for (int i = 0; i < kEmptyPaints; ++i) emptyWidget->grab();
  qint64 oursEmpty = t.nsecsElapsed();
  t.restart();
  for (int i = 0; i < kEmptyPaints; ++i) emptyList.grab();
  qint64 qtEmpty = t.nsecsElapsed();

  printf("empty control, one paint: ours %.3f ms, Qt %.3f ms\n", oursEmpty / 1e6 / kEmptyPaints,
         qtEmpty / 1e6 / kEmptyPaints);
  printf("thumbnails: %d cards, %d pages in %.1f ms (%ld pictures asked); Qt icon view: %d pages in %.1f ms\n", cards,
         thumbPages, oursThumb / 1e6, host.requests, listPages, qtList / 1e6);
  printf("first paint (not timed in the pages): thumbnails %.1f ms, Qt icon view %.1f ms\n", thumbFirst / 1e6,
         listFirst / 1e6);
  printf("grid: %d rows x %d columns, %d pages in %.1f ms; Qt table view: %d pages in %.1f ms\n", rows, kCols,
         gridPages, oursGrid / 1e6, tablePages, qtTable / 1e6);
  // Compared per page because the page counts can differ. max keeps the division valid when no
  // page was painted, as with 0 cards.
  printf("ratio thumbnails/QListView per page: %.2f\n",
         Ratio(oursThumb / std::max(1, thumbPages), qtList / std::max(1, listPages)));
  printf("ratio grid/QTableView per page: %.2f\n",
         Ratio(oursGrid / std::max(1, gridPages), qtTable / std::max(1, tablePages)));
  // The cards go first, while main still holds its references to the pictures.
  thumb.RemoveAll();
  for (IPictureDisp* p : host.pictures) p->Release();
  return 0;
}
