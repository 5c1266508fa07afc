// The size-grip scroll bar ("ScrollBar" with SBS_SIZEGRIP): a small square
// in the corner of a resizable window; dragging it resizes the top-level
// window it belongs to, which then gets its size messages as usual.
#include "internal.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QSizeGrip>

namespace afxq {

namespace {

// The scroll bar messages have nothing to move on a grip.
class GripProc : public ControlProc {
 public:
  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM, LPARAM, bool& handled) override {
    switch (msg) {
      case SBM_SETPOS: case SBM_GETPOS: case SBM_SETRANGE: case SBM_SETSCROLLINFO:
        handled = true;
        return 0;
      case SBM_GETRANGE: case SBM_GETSCROLLINFO:
        handled = true;
        return FALSE;
      default:
        handled = false;
        return 0;
    }
  }
};

// Qt's grip hides itself in windows that are not resizable top-level
// windows; this one stays visible as the Windows control does.
class Grip : public QSizeGrip {
 public:
  explicit Grip(QWidget* parent) : QSizeGrip(parent) { setCursor(Qt::SizeFDiagCursor); }
  void setVisible(bool visible) override { QWidget::setVisible(visible); }
};

}  // namespace

QWidget* NewSizeGrip(CWnd::Impl* w, QWidget* parent) {
  w->control.reset(new GripProc);
  return new Grip(parent);
}

}  // namespace afxq
