// Smaller common controls over Qt widgets: progress bar, up-down, trackbar,
// date/time picker, month calendar, tab, IP address and status windows.
#include "internal.h"

#include <cmath>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtGui/QIntValidator>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QSlider>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>



#ifndef MCM_GETMINREQRECT
// Supplied just when the headers lack it; MonthCalProc answers this message and
// CMonthCalCtrl::GetMinReqRect sends it, so both must see the same value.
#define MCM_GETMINREQRECT 0x1009
#endif

namespace afxq {
namespace {

// ---- Progress -------------------------------------------------------------------

class ProgressProc : public ControlProc {
 public:
  QProgressBar* bar = nullptr;
  // Amount PBM_STEPIT adds. PBM_SETSTEP stores it unchecked, so it may be zero or negative.
  int step = 10;
  // Turns each PBM_ message into calls on the Qt bar, which holds the range and position; the step
  // is the one value kept here. The position is read before the switch because several messages
  // must answer the value from before their change. Leaving handled false tells the caller that
  // the message was not dealt with here.
  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    int old = bar->value();
    switch (msg) {
      // Both limits travel as unsigned 16-bit halves of lp, low word first, so a range with
      // negative or larger limits has to come through PBM_SETRANGE32.
      case PBM_SETRANGE: bar->setRange(LOWORD(lp), HIWORD(lp)); return MAKELONG(bar->minimum(), bar->maximum());
      case PBM_SETRANGE32: bar->setRange((int)wp, (int)lp); return 0;
      // QProgressBar ignores a value outside its range, so the position is clamped first: with a
      // range of 0 to 100, a request for 130 ends at 100 instead of leaving the bar where it was.
      case PBM_SETPOS: bar->setValue(std::max(bar->minimum(), std::min((int)wp, bar->maximum()))); return old;
      case PBM_DELTAPOS: bar->setValue(std::max(bar->minimum(), std::min(old + (int)wp, bar->maximum()))); return old;
      case PBM_SETSTEP: {
        int s = step;
        step = (int)wp;
        return s;
      }
      // Steps past the end wrap round. With a range of 0 to 100 and a step of 10, 95 becomes 105
      // and then 105 % 100 = 5. Landing exactly on 100 is not past the end, so the full bar is
      // shown; the next step gives 110 and wraps to 10.
      case PBM_STEPIT: {
        int v = old + step;
        // The second test keeps the modulo below from dividing by zero when both limits are equal.
        if (v > bar->maximum() && bar->maximum() > bar->minimum())
          v = (v - bar->minimum()) % (bar->maximum() - bar->minimum()) + bar->minimum();
        // The lower clamp serves negative steps: from 5 with a step of -10 the value would be -5
        // and becomes 0. Stepping backwards stops at the minimum and does not wrap.
        bar->setValue(std::max(bar->minimum(), v));
        return old;
      }
      case PBM_GETPOS: return old;
      // The bar's filled part is painted with the palette's highlight colour. The former colour is
      // not looked up; the answer is CLR_DEFAULT whatever was set before.
      case PBM_SETBARCOLOR: {
        QPalette p = bar->palette();
        p.setColor(QPalette::Highlight, QC((COLORREF)lp));
        bar->setPalette(p);
        return CLR_DEFAULT;
      }
      default: break;
    }
    handled = false;
    return 0;
  }
};

// Builds the widget and its ProgressProc. The proc is handed to w->control, which owns it from
// then on, while the widget belongs to its Qt parent; the other New functions divide ownership in
// the same way.
QWidget* NewProgress(CWnd::Impl* w, QWidget* parent) {
  auto* p = new ProgressProc;
  w->control.reset(p);
  p->bar = new QProgressBar(parent);
  p->bar->setOrientation((w->style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
  p->bar->setRange(0, 100);
  // A fresh QProgressBar stands below its minimum, so it is put at 0 for the first PBM_SETPOS or
  // PBM_STEPIT to answer a real position.
  p->bar->setValue(0);
  p->bar->setTextVisible(false);
  return p->bar;
}

// ---- Up-down ----------------------------------------------------------------------

class UpDownProc : public ControlProc {
 public:
  QWidget* box = nullptr;
  CWnd::Impl* self = nullptr;
  // The default range runs backwards, with lower above upper. Code that clamps therefore orders
  // the two with min and max first, and Step takes its direction from their order.
  int lower = 100, upper = 0, pos = 0, base = 10;
  // Window whose text mirrors pos when UDS_SETBUDDYINT is set. It is a plain handle that can
  // outlive its window, which is why ShowBuddy and ReadBuddy look it up with ImplOf before each
  // use.
  HWND buddy = nullptr;
  // Never empty: it starts with one entry and UDM_SETACCEL refuses an empty table. Step relies on
  // this when it reads accel[0], the one entry it uses; the rest are kept for UDM_GETACCEL.
  std::vector<UDACCEL> accel{{0, 1}};

  // Writes pos into the buddy as decimal or, for base 16, as "0x" and capital hex digits. Without
  // UDS_SETBUDDYINT or a living buddy it does nothing.
  void ShowBuddy() {
    if (!(self->style & UDS_SETBUDDYINT) || !buddy || !ImplOf(buddy)) return;
    char buf[32];
    if (base == 16) snprintf(buf, sizeof buf, "0x%X", (unsigned)pos);
    else snprintf(buf, sizeof buf, "%d", pos);
    ::SetWindowText(buddy, buf);
  }
  // Takes pos from the buddy's text, so that a number typed by the user counts before the next
  // step or query. It answers true when there is no buddy to read, and false, with pos untouched,
  // when the text is empty or not wholly a number. The value read is not held to the range here;
  // Step clamps after adding its delta.
  bool ReadBuddy() {
    if (!(self->style & UDS_SETBUDDYINT) || !buddy || !ImplOf(buddy)) return true;
    char buf[64] = {};
    ::GetWindowText(buddy, buf, sizeof buf);
    // Commas are dropped as thousands separators, so "1,234" reads as 1234.
    std::string s;
    for (char* c = buf; *c; ++c)
      if (*c != ',') s += *c;
    char* end = nullptr;
    // With base 16 strtol also accepts a leading "0x", so the text ShowBuddy writes can be read
    // back.
    long v = strtol(s.c_str(), &end, base == 16 ? 16 : 10);
    // Anything left after the digits, such as the "x" of "12x", makes the whole text unreadable.
    if (s.empty() || (end && *end)) return false;
    pos = (int)v;
    return true;
  }
  // Remembers the buddy and, with an alignment style, cuts the arrows' room out of the buddy's own
  // rectangle so that the pair fills the space the buddy had. The handle is stored even when no
  // widget is found, and then nothing is moved.
  void AttachBuddy(HWND b) {
    buddy = b;
    CWnd::Impl* bi = ImplOf(b);
    if (!bi || !bi->widget || !box) return;
    QRect r = bi->widget->geometry();
    int wdt = box->width() > 0 ? box->width() : 16;
    if (self->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
      if (self->style & UDS_ALIGNRIGHT) {
        // QRect::right() is the last pixel inside, hence the + 1. For a buddy at x 10 that is 100
        // wide and arrows 16 wide, the box starts at 109 + 1 - 16 = 94 and the buddy shrinks to
        // 84, ending just before it.
        box->setGeometry(r.right() + 1 - wdt, r.top(), wdt, r.height());
        bi->widget->resize(r.width() - wdt, r.height());
      } else {
        box->setGeometry(r.left(), r.top(), wdt, r.height());
        bi->widget->setGeometry(r.left() + wdt, r.top(), r.width() - wdt, r.height());
      }
    }
    // The buddy's text is left alone until the position is set.
  }
  // An arrow was pressed: UDN_DELTAPOS (which may refuse), then the new
  // position goes to the buddy and to the parent as a scroll message.
  void Step(bool up) {
    // Notifications and messages below run the parent's code, which may destroy this control. The
    // handle is kept in a local so that it can be looked up afterwards without touching members
    // that may be gone.
    HWND h = self->Handle();
    // The result is ignored on purpose of order, not of value: an unreadable buddy simply leaves
    // pos as it was and the step goes on from there.
    ReadBuddy();
    int lo = std::min(lower, upper), hi = std::max(lower, upper);
    // The up arrow moves towards upper, whichever limit is larger. With the default limits, lower
    // 100 and upper 0, up gives a delta of -1; with lower 0 and upper 100 it gives 1.
    int delta = (up ? 1 : -1) * (upper >= lower ? 1 : -1) * (int)accel[0].nInc;
    NMUPDOWN nm = {};
    nm.iPos = pos;
    nm.iDelta = delta;
    // A non-zero answer refuses the step. The parent may also have written another iDelta into nm,
    // which is why the new position is computed from nm.iDelta and not from delta.
    if (NotifyParent(self, UDN_DELTAPOS, &nm.hdr) || !ImplOf(h)) return;
    int np = pos + nm.iDelta;
    // Leaving one end goes to the opposite limit with UDS_WRAP and stays at the end without it. In
    // a range of 0 to 100, 100 + 1 becomes 0 or 100. A large step does not carry its excess over:
    // 98 + 5 also wraps to 0.
    if (np > hi) np = (self->style & UDS_WRAP) ? lo : hi;
    if (np < lo) np = (self->style & UDS_WRAP) ? hi : lo;
    bool moved = np != pos;
    pos = np;
    // The buddy is rewritten when the position has changed, but the scroll messages below go out
    // even if the step was stopped at a limit.
    if (moved) ShowBuddy();
    // Setting the buddy's text can also run foreign code, so the control is looked up again before
    // its parent is used.
    if (!ImplOf(h) || !self->parent) return;
    UINT m = (self->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    ::SendMessage(self->parent, m, MAKEWPARAM(SB_THUMBPOSITION, (WORD)pos), (LPARAM)h);
    // The handler of the first message may have destroyed the control, so the closing message
    // needs a fresh lookup. Both carry the position cut to 16 bits; larger positions have to be
    // asked for with UDM_GETPOS32.
    if (ImplOf(h)) ::SendMessage(self->parent, m, MAKEWPARAM(SB_ENDSCROLL, (WORD)pos), (LPARAM)h);
  }
  LRESULT Proc(CWnd::Impl* w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    switch (msg) {
      case WM_CREATE:
        // The buddy becomes the sibling just before this one in the list from ChildrenOf. The loop
        // starts at 1, since the first child has none before it.
        if (w->style & UDS_AUTOBUDDY) {
          std::vector<HWND> sib = ChildrenOf(w->parent);
          for (size_t i = 1; i < sib.size(); ++i)
            if (sib[i] == w->Handle()) AttachBuddy(sib[i - 1]);
        }
        // The message is left unhandled so that the usual creation work still follows.
        handled = false;
        return 0;
      // The upper limit is in the low word and the lower in the high word, both signed 16-bit;
      // UDM_SETRANGE32 takes them the other way round, lower first. Neither message moves pos into
      // the new range.
      case UDM_SETRANGE: upper = (short)LOWORD(lp); lower = (short)HIWORD(lp); return 0;
      case UDM_SETRANGE32: lower = (int)wp; upper = (int)lp; return 0;
      case UDM_GETRANGE: return MAKELONG((WORD)upper, (WORD)lower);
      case UDM_GETRANGE32:
        if (wp) *(int*)wp = lower;
        if (lp) *(int*)lp = upper;
        return 0;
      case UDM_SETPOS: {
        int old = pos;
        int lo = std::min(lower, upper), hi = std::max(lower, upper);
        // The low word is widened through short, so 0xFFFF means -1 and not 65535, and then
        // clamped between the ordered limits.
        pos = std::max(lo, std::min((int)(short)LOWORD(lp), hi));
        ShowBuddy();
        return old;
      }
      case UDM_SETPOS32: {
        int old = pos;
        int lo = std::min(lower, upper), hi = std::max(lower, upper);
        pos = std::max(lo, std::min((int)lp, hi));
        ShowBuddy();
        return old;
      }
      case UDM_GETPOS32: {
        bool ok = ReadBuddy();
        // The caller's flag reports an error, so it is the opposite of ReadBuddy's result. The
        // last known position is answered either way.
        if (lp) *(BOOL*)lp = ok ? FALSE : TRUE;
        return pos;
      }
      case UDM_GETPOS: {
        bool ok = ReadBuddy();
        // The high word is 1 when the buddy's text could not be read, so a caller has to separate
        // the two halves to get the position.
        return MAKELONG((WORD)pos, ok ? 0 : 1);
      }
      case UDM_SETBUDDY: {
        HWND old = buddy;
        AttachBuddy((HWND)wp);
        return (LRESULT)old;
      }
      case UDM_GETBUDDY: return (LRESULT)buddy;
      case UDM_SETBASE: {
        // Other bases are refused with 0, which no successful call answers, since the former base
        // is 10 or 16.
        if (wp != 10 && wp != 16) return 0;
        int old = base;
        base = (int)wp;
        ShowBuddy();
        return old;
      }
      case UDM_GETBASE: return base;
      case UDM_SETACCEL:
        if (!wp || !lp) return FALSE;
        accel.assign((UDACCEL*)lp, (UDACCEL*)lp + wp);
        return TRUE;
      case UDM_GETACCEL: {
        // Copies no more entries than the caller has room for but answers the full count, so a
        // call with no buffer tells how much room is needed.
        size_t n = std::min((size_t)wp, accel.size());
        if (lp) std::copy(accel.begin(), accel.begin() + n, (UDACCEL*)lp);
        return (LRESULT)accel.size();
      }
      default: break;
    }
    handled = false;
    return 0;
  }
};

// Makes a plain box with two tool buttons that share its room evenly. Both buttons end in
// UpDownProc::Step; the box is what AttachBuddy moves.
QWidget* NewUpDown(CWnd::Impl* w, QWidget* parent) {
  auto* p = new UpDownProc;
  p->self = w;
  w->control.reset(p);
  auto* box = new QWidget(parent);
  p->box = box;
  bool horz = w->style & UDS_HORZ;
  QBoxLayout* lay = horz ? (QBoxLayout*)new QHBoxLayout(box) : (QBoxLayout*)new QVBoxLayout(box);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto* a = new QToolButton(box);
  auto* b = new QToolButton(box);
  a->setArrowType(horz ? Qt::LeftArrow : Qt::UpArrow);
  b->setArrowType(horz ? Qt::RightArrow : Qt::DownArrow);
  a->setAutoRepeat(true);
  b->setAutoRepeat(true);
  for (QToolButton* t : {a, b}) {
    // The buttons never take the focus, so that pressing an arrow leaves it in the field being
    // edited.
    t->setFocusPolicy(Qt::NoFocus);
    // Tool buttons would otherwise insist on their preferred size; ignoring it lets them shrink to
    // the narrow strip beside a buddy.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lay->addWidget(t);
  }
  // Horizontal: the left arrow goes down, the right one up.
  QObject::connect(a, &QToolButton::clicked, box, [w, p, horz]() {
    if (ImplOf(w->Handle())) p->Step(!horz);
  });
  QObject::connect(b, &QToolButton::clicked, box, [w, p, horz]() {
    if (ImplOf(w->Handle())) p->Step(horz);
  });
  a->setObjectName("up");
  b->setObjectName("down");
  return box;
}

// ---- Trackbar ---------------------------------------------------------------------

class TrackProc : public ControlProc {
 public:
  QSlider* s = nullptr;
  // Set while a message is being carried out. QSlider reports every change of value, and this is
  // how its valueChanged handler tells the program's changes, which must not reach the parent,
  // from the user's.
  bool guard = false;
  // Scroll code of the user's latest action, noted by actionTriggered for the valueChanged that
  // follows it.
  UINT pending = TB_ENDTRACK;
  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    // Set for the whole switch because range messages can move the value too: Qt pulls it inside
    // the new limits and reports the change. Each case must break, not return, or the guard would
    // stay set and silence the user's moves.
    guard = true;
    LRESULT r = 0;
    switch (msg) {
      case TBM_GETPOS: r = s->value(); break;
      case TBM_SETPOS: s->setValue((int)lp); break;
      // The minimum is in the low word and the maximum in the high word, both signed 16-bit. The
      // separate TBM_SETRANGEMIN and TBM_SETRANGEMAX carry full ints.
      case TBM_SETRANGE: s->setRange((short)LOWORD(lp), (short)HIWORD(lp)); break;
      case TBM_SETRANGEMIN: s->setMinimum((int)lp); break;
      case TBM_SETRANGEMAX: s->setMaximum((int)lp); break;
      case TBM_GETRANGEMIN: r = s->minimum(); break;
      case TBM_GETRANGEMAX: r = s->maximum(); break;
      // The old size has to be read before the new one replaces it.
      case TBM_SETPAGESIZE: r = s->pageStep(); s->setPageStep((int)lp); break;
      case TBM_GETPAGESIZE: r = s->pageStep(); break;
      case TBM_SETLINESIZE: r = s->singleStep(); s->setSingleStep((int)lp); break;
      case TBM_GETLINESIZE: r = s->singleStep(); break;
      case TBM_SETTICFREQ: s->setTickInterval((int)wp); break;
      case TBM_SETTIC: r = TRUE; break;
      case TBM_CLEARTICS: s->setTickInterval(0); break;
      default: handled = false; break;
    }
    guard = false;
    return r;
  }
};

// Creates the slider and turns Qt's signals into the scroll messages a trackbar sends its parent.
// A key or a click beside the thumb first triggers an action, which sets pending, then a value
// change, which sends that code and TB_ENDTRACK. A drag sends TB_THUMBTRACK for each new value,
// then TB_THUMBPOSITION and TB_ENDTRACK on release.
QWidget* NewTrackbar(CWnd::Impl* w, QWidget* parent) {
  auto* p = new TrackProc;
  w->control.reset(p);
  bool vert = w->style & TBS_VERT;
  auto* s = new QSlider(vert ? Qt::Vertical : Qt::Horizontal, parent);
  p->s = s;
  s->setRange(0, 100);
  s->setPageStep(20);
  // TBS_BOTH is tested before TBS_TOP, so it wins if both are set; ticks below are the default
  // when no style asks otherwise.
  if (w->style & TBS_NOTICKS) s->setTickPosition(QSlider::NoTicks);
  else if (w->style & TBS_BOTH) s->setTickPosition(QSlider::TicksBothSides);
  else if (w->style & TBS_TOP) s->setTickPosition(QSlider::TicksAbove);
  else s->setTickPosition(QSlider::TicksBelow);
  if (w->style & TBS_AUTOTICKS) s->setTickInterval(1);
  // The lambda is copied into each handler and looks the control up on every call, because the
  // parent may destroy it in answer to the first of two messages. The position is cut to 16 bits.
  auto send = [w, vert](UINT code, int pos) {
    HWND h = w->Handle();
    if (ImplOf(h) && w->parent) ::SendMessage(w->parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), (LPARAM)h);
  };
  // Qt emits this before the value changes, so the code is ready when valueChanged runs. Additions
  // map to the "down" codes and subtractions to the "up" codes, since a trackbar's values grow
  // downwards or to the right.
  QObject::connect(s, &QAbstractSlider::actionTriggered, s, [p](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: p->pending = TB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: p->pending = TB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: p->pending = TB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: p->pending = TB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: p->pending = TB_TOP; break;
      case QAbstractSlider::SliderToMaximum: p->pending = TB_BOTTOM; break;
      case QAbstractSlider::SliderMove: p->pending = TB_THUMBTRACK; break;
      default: break;
    }
  });
  QObject::connect(s, &QAbstractSlider::valueChanged, s, [p, s, send](int v) {
    if (p->guard) return;
    // During a drag the end is announced by sliderReleased, so TB_ENDTRACK must not be sent here.
    if (s->isSliderDown()) {
      send(TB_THUMBTRACK, v);
      return;
    }
    // A SliderMove with the thumb not held down, such as one from the mouse wheel, is a finished
    // move, so it is sent as TB_THUMBPOSITION.
    send(p->pending == TB_THUMBTRACK ? TB_THUMBPOSITION : p->pending, v);
    send(TB_ENDTRACK, v);
    p->pending = TB_ENDTRACK;
  });
  QObject::connect(s, &QAbstractSlider::sliderReleased, s, [s, send]() {
    send(TB_THUMBPOSITION, s->value());
    send(TB_ENDTRACK, s->value());
  });
  return s;
}

// ---- Date and time ------------------------------------------------------------------

QDateTime FromSystemTime(const SYSTEMTIME& st) {
  return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}
SYSTEMTIME ToSystemTime(const QDateTime& dt) {
  SYSTEMTIME st = {};
  st.wYear = (WORD)dt.date().year();
  st.wMonth = (WORD)dt.date().month();
  st.wDay = (WORD)dt.date().day();
  // Qt counts Monday as 1 up to Sunday as 7, SYSTEMTIME counts Sunday as 0 up to Saturday as 6.
  // The remainder changes just Sunday: 7 % 7 = 0, while Wednesday stays 3.
  st.wDayOfWeek = (WORD)(dt.date().dayOfWeek() % 7);
  st.wHour = (WORD)dt.time().hour();
  st.wMinute = (WORD)dt.time().minute();
  st.wSecond = (WORD)dt.time().second();
  st.wMilliseconds = (WORD)dt.time().msec();
  return st;
}

// Windows picture format ("yyyy/MM/dd", "H:mm", "tt hh:mm", 'quoted') as a Qt format.
QString QtFormat(const QString& f) {
  // Works on runs of one repeated character. For "tt hh:mm" the runs t, space, h, colon and m give
  // AP' 'hh':'mm: picture letters are translated or copied, and everything else is quoted so that
  // Qt does not take it for a format letter.
  QString out;
  for (int i = 0; i < f.size();) {
    QChar c = f[i];
    if (c == QChar('\'')) {
      int j = f.indexOf(QChar('\''), i + 1);
      // A quote that is never closed takes the rest of the string.
      if (j < 0) j = (int)f.size();
      // Quoted text is copied with its quotes, which mean the same to Qt.
      out += f.mid(i, j - i + 1);
      i = j + 1;
      continue;
    }
    int n = 1;
    while (i + n < f.size() && f[i + n] == c) ++n;
    QString run = f.mid(i, n);
    if (c == QChar('t')) out += "AP";
    else if (c == QChar('y')) out += (n <= 2 ? "yy" : "yyyy");
    else if (c == QChar('g')) {
      // Era names are not shown.
    } else if (QString("dhHmMs").contains(c)) out += run;
    else out += QString("'") + run + QString("'");
    i += n;
  }
  return out;
}

class DateTimeProc : public ControlProc {
 public:
  QWidget* box = nullptr;
  QDateTimeEdit* edit = nullptr;
  // Exists with DTS_SHOWNONE alone. Unchecked it means "no date"; when it is null the control has
  // a date at all times.
  QCheckBox* check = nullptr;
  CWnd::Impl* self = nullptr;
  // Set while a message changes the widgets, so that their signals do not come back to the parent
  // as DTN_DATETIMECHANGE.
  bool guard = false;
  // Reports the state after a user's change. The date is filled in even with GDT_NONE, so a
  // receiver has to look at dwFlags first.
  void Changed() {
    if (guard) return;
    NMDATETIMECHANGE nm = {};
    nm.dwFlags = (check && !check->isChecked()) ? GDT_NONE : GDT_VALID;
    nm.st = ToSystemTime(edit->dateTime());
    NotifyParent(self, DTN_DATETIMECHANGE, &nm.nmhdr);
  }
  void DefaultFormat() {
    DWORD s = self->style;
    // DTS_TIMEFORMAT consists of more than one bit and shares one with DTS_UPDOWN, so the whole
    // mask is compared; a simple non-zero test would turn every up-down date into a time.
    if ((s & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) edit->setDisplayFormat("H:mm:ss");
    else if (s & DTS_LONGDATEFORMAT) edit->setDisplayFormat(QString::fromUtf8(u8"yyyy'年'M'月'd'日'"));
    else edit->setDisplayFormat("yyyy/MM/dd");
  }
  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    switch (msg) {
      case DTM_GETSYSTEMTIME:
        // The caller's structure is left as it was when there is no date.
        if (check && !check->isChecked()) return GDT_NONE;
        if (lp) *(SYSTEMTIME*)lp = ToSystemTime(edit->dateTime());
        return GDT_VALID;
      case DTM_SETSYSTEMTIME:
        guard = true;
        if (wp == GDT_NONE) {
          if (check) check->setChecked(false);
          // Without a check box there is no way to show "no date", so the edit stays enabled and
          // keeps its value, though the call still answers TRUE.
          edit->setEnabled(!check);
        } else if (lp) {
          QDateTime dt = FromSystemTime(*(SYSTEMTIME*)lp);
          // The guard has to be cleared on this early way out as well, or later changes by the
          // user would go unreported.
          if (!dt.isValid()) {
            guard = false;
            return FALSE;
          }
          // The edit is enabled here directly, because toggled does not fire when the box was
          // already checked.
          if (check) check->setChecked(true), edit->setEnabled(true);
          edit->setDateTime(dt);
        }
        guard = false;
        return TRUE;
      case DTM_GETRANGE: {
        auto* st = (SYSTEMTIME*)lp;
        if (st) st[0] = ToSystemTime(edit->minimumDateTime()), st[1] = ToSystemTime(edit->maximumDateTime());
        // QDateTimeEdit has both limits at all times, so both flags are answered even if no range
        // was set.
        return GDTR_MIN | GDTR_MAX;
      }
      case DTM_SETRANGE: {
        auto* st = (SYSTEMTIME*)lp;
        // A narrower range can pull the current value inside it, and that change is not the
        // user's.
        guard = true;
        if (st && (wp & GDTR_MIN)) edit->setMinimumDateTime(FromSystemTime(st[0]));
        if (st && (wp & GDTR_MAX)) edit->setMaximumDateTime(FromSystemTime(st[1]));
        guard = false;
        return TRUE;
      }
      case DTM_SETFORMAT:
        if (lp) edit->setDisplayFormat(QtFormat(Q((LPCTSTR)lp)));
        else DefaultFormat();
        return TRUE;
      default: break;
    }
    handled = false;
    return 0;
  }
};

// Lays out the optional check box and the edit in one box. DateTimeProc must have its edit before
// DefaultFormat is called and before any message arrives, since its handlers use the edit without
// a test.
QWidget* NewDateTime(CWnd::Impl* w, QWidget* parent) {
  auto* p = new DateTimeProc;
  p->self = w;
  w->control.reset(p);
  auto* box = new QWidget(parent);
  p->box = box;
  auto* lay = new QHBoxLayout(box);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  if (w->style & DTS_SHOWNONE) {
    p->check = new QCheckBox(box);
    p->check->setChecked(true);
    lay->addWidget(p->check);
  }
  p->edit = new QDateTimeEdit(QDateTime::currentDateTime(), box);
  // The drop-down calendar is for dates; the up-down and the time styles leave the edit with its
  // arrows.
  p->edit->setCalendarPopup(!(w->style & DTS_UPDOWN) && (w->style & DTS_TIMEFORMAT) != DTS_TIMEFORMAT);
  // January 1601 is where Windows system times begin; Qt's own lower limit for the edit lies
  // later.
  p->edit->setMinimumDateTime(QDateTime(QDate(1601, 1, 1), QTime(0, 0)));
  p->DefaultFormat();
  lay->addWidget(p->edit);
  // Focus given to the control's box goes on to the edit, so that typing works at once.
  box->setFocusProxy(p->edit);
  QObject::connect(p->edit, &QDateTimeEdit::dateTimeChanged, box, [w, p]() {
    if (ImplOf(w->Handle())) p->Changed();
  });
  if (p->check)
    QObject::connect(p->check, &QCheckBox::toggled, box, [w, p](bool on) {
      if (!ImplOf(w->Handle())) return;
      // This runs for changes by the program too; Changed then keeps quiet because of the guard.
      p->edit->setEnabled(on);
      p->Changed();
    });
  return box;
}

// ---- Month calendar -------------------------------------------------------------------

class MonthCalProc : public ControlProc {
 public:
  QCalendarWidget* cal = nullptr;
  CWnd::Impl* self = nullptr;
  bool guard = false;
  // Taken once when the control is made and changed by MCM_SETTODAY alone; it does not move on at
  // midnight.
  QDate today = QDate::currentDate();
  void Notify(UINT code) {
    if (guard) return;
    NMSELCHANGE nm = {};
    QDateTime d(cal->selectedDate(), QTime(0, 0));
    // One day at most can be selected, so the selection starts and ends on the same date, at
    // midnight.
    nm.stSelStart = nm.stSelEnd = ToSystemTime(d);
    NotifyParent(self, code, &nm.nmhdr);
  }
  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    auto* st = (SYSTEMTIME*)lp;
    switch (msg) {
      case MCM_GETCURSEL:
        if (!st) return FALSE;
        *st = ToSystemTime(QDateTime(cal->selectedDate(), QTime(0, 0)));
        return TRUE;
      case MCM_SETCURSEL: {
        if (!st) return FALSE;
        QDate d(st->wYear, st->wMonth, st->wDay);
        // A date outside the range is refused here; QCalendarWidget would move it to the nearest
        // limit and the caller would not learn of it.
        if (!d.isValid() || d < cal->minimumDate() || d > cal->maximumDate()) return FALSE;
        guard = true;
        cal->setSelectedDate(d);
        guard = false;
        return TRUE;
      }
      case MCM_GETTODAY:
        if (st) *st = ToSystemTime(QDateTime(today, QTime(0, 0)));
        return TRUE;
      case MCM_SETTODAY:
        if (st) today = QDate(st->wYear, st->wMonth, st->wDay);
        return 0;
      case MCM_GETRANGE:
        if (st) {
          st[0] = ToSystemTime(QDateTime(cal->minimumDate(), QTime(0, 0)));
          st[1] = ToSystemTime(QDateTime(cal->maximumDate(), QTime(0, 0)));
        }
        return GDTR_MIN | GDTR_MAX;
      case MCM_SETRANGE:
        // New limits can move the selected date inside them, which must not be reported as a
        // choice by the user.
        guard = true;
        if (st && (wp & GDTR_MIN)) cal->setMinimumDate(QDate(st[0].wYear, st[0].wMonth, st[0].wDay));
        if (st && (wp & GDTR_MAX)) cal->setMaximumDate(QDate(st[1].wYear, st[1].wMonth, st[1].wDay));
        guard = false;
        return TRUE;
      case MCM_SETFIRSTDAYOFWEEK: {
        // The messages count from Monday as 0 to Sunday as 6, Qt from Monday as 1 to Sunday as 7.
        // Sunday is read as (7 + 6) % 7 = 6 and Monday as (1 + 6) % 7 = 0; the next line goes back
        // with 6 % 7 + 1 = 7.
        int old = ((int)cal->firstDayOfWeek() + 6) % 7;
        cal->setFirstDayOfWeek((Qt::DayOfWeek)(((int)lp % 7) + 1));
        return MAKELONG(old, 0);
      }
      case MCM_GETFIRSTDAYOFWEEK: return ((int)cal->firstDayOfWeek() + 6) % 7;
      case MCM_GETMINREQRECT: {
        auto* r = (RECT*)lp;
        if (!r) return FALSE;
        QSize s = cal->minimumSizeHint();
        *r = {0, 0, s.width(), s.height()};
        return TRUE;
      }
      default: break;
    }
    handled = false;
    return 0;
  }
};

// Makes the calendar with weeks starting on Sunday. A moved selection sends MCN_SELCHANGE, while a
// click or an activation sends MCN_SELECT; one click on a new day can therefore give both.
QWidget* NewMonthCal(CWnd::Impl* w, QWidget* parent) {
  auto* p = new MonthCalProc;
  p->self = w;
  w->control.reset(p);
  p->cal = new QCalendarWidget(parent);
  p->cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  p->cal->setFirstDayOfWeek(Qt::Sunday);
  QObject::connect(p->cal, &QCalendarWidget::selectionChanged, p->cal, [w, p]() {
    if (ImplOf(w->Handle())) p->Notify(MCN_SELCHANGE);
  });
  QObject::connect(p->cal, &QCalendarWidget::clicked, p->cal, [w, p]() {
    if (ImplOf(w->Handle())) p->Notify(MCN_SELECT);
  });
  QObject::connect(p->cal, &QCalendarWidget::activated, p->cal, [w, p]() {
    if (ImplOf(w->Handle())) p->Notify(MCN_SELECT);
  });
  return p->cal;
}

// ---- Tab ----------------------------------------------------------------------------
//
// The control draws its strip itself, so that the item rectangles it answers,
// its hit tests and its display area are the ones painted. One row of tabs
// sits kEdge pixels below the top, the first kEdge pixels from the left edge;
// the selected tab is drawn kEdge pixels wider on each side and kEdge higher,
// so it reaches the control's edges. Below the row a raised panel fills the
// rest; its inside, kPanel pixels from its edges, is the display area.

struct TabItem {
  std::string text;
  // Index into the image list, or -1 for none. It is not checked when stored; HasIcon tests it
  // against the list on each use.
  int image = -1;
  LPARAM data = 0;
  DWORD state = 0;
};

class TabStrip;

// Holds the tabs and all of their geometry and answers the TCM_ messages; TabStrip paints and
// takes the input. Messages, painting and hit tests all go through ItemWidth, ItemHeight and
// Parts, so a change to the layout belongs there and nowhere else.
class TabProc : public ControlProc {
 public:
  static constexpr int kEdge = 2;
  static constexpr int kPanel = 4;
  static constexpr int kFixedWidth = 96;  // fixed-width tabs before a width is set
  static constexpr int kIconGap = 3;      // between an item's icon and its label
  TabStrip* strip = nullptr;
  CWnd::Impl* self = nullptr;
  std::vector<TabItem> items;
  HIMAGELIST il = nullptr;
  // Index of the selected tab, or -1 for none. Inserting and deleting move it so that it stays on
  // the same tab.
  int cur = -1;
  QSize itemSize;  // TCM_SETITEMSIZE; 0 takes the size from the contents
  QSize padding{6, 3};
  // Least width of a tab sized by its contents; -1 means none was set and counts as 0 in
  // ItemWidth.
  int minWidth = -1;

  // This and Repaint are defined after TabStrip, which is still an incomplete type here.
  QFont Font() const;
  void Repaint();
  bool FixedWidth() const { return (self->style & (TCS_FIXEDWIDTH | TCS_OWNERDRAWFIXED)) != 0; }
  QSize IconSize() const {
    int cx = 0, cy = 0;
    if (il) ImageList_GetIconSize(il, &cx, &cy);
    return QSize(cx, cy);
  }
  bool HasIcon(int i) const { return il && items[i].image >= 0 && items[i].image < ImageList_GetImageCount(il); }
  QString Text(int i) const { return Q(items[i].text.c_str()); }
  int ItemHeight() const {
    if (itemSize.height() > 0) return itemSize.height();
    // The height is common to all tabs, so the list's icon height counts even if no tab shows an
    // icon. A 16-pixel font with padding 3 gives 22; with icons 24 high it becomes 30.
    int h = QFontMetrics(Font()).height();
    if (il) h = std::max(h, IconSize().height());
    return h + 2 * padding.height();
  }
  // Icon and label side by side, the pair centred in the item.
  int ContentWidth(int i) const {
    int w = items[i].text.empty() ? 0 : (int)std::ceil(QFontMetricsF(Font()).horizontalAdvance(Text(i)));
    // The gap is added when there is text as well: a 40-pixel label with a 16-pixel icon takes 40
    // + 16 + 3 = 59, the icon alone 16.
    if (HasIcon(i)) w += IconSize().width() + (w ? kIconGap : 0);
    return w;
  }
  int ItemWidth(int i) const {
    if (FixedWidth()) return itemSize.width() > 0 ? itemSize.width() : kFixedWidth;
    // Padding is added on both sides before the minimum is applied, so contents of 40 with padding
    // 6 give 52, or 60 if the minimum is 60.
    return std::max(ContentWidth(i) + 2 * padding.width(), std::max(minWidth, 0));
  }
  QRect ItemRect(int i) const {
    int x = kEdge;
    for (int k = 0; k < i; ++k) x += ItemWidth(k);
    return QRect(x, kEdge, ItemWidth(i), ItemHeight());
  }
  // Every item's rectangle, each width measured once (a label's width is
  // its text laid out).
  std::vector<QRect> ItemRects() const {
    std::vector<QRect> rects;
    int x = kEdge, h = ItemHeight();
    // Must place tabs as ItemRect does. Widths of 50 and 60 put them at x 2 and 52, with no gap
    // between, and the next one would start at 112.
    for (int i = 0; i < (int)items.size(); ++i) {
      int w = ItemWidth(i);
      rects.emplace_back(x, kEdge, w, h);
      x += w;
    }
    return rects;
  }
  void Parts(int i, QRect* icon, QRect* label) const { Parts(i, ItemRect(i), icon, label); }
  // The same within the item's rectangle r.
  void Parts(int i, const QRect& r, QRect* icon, QRect* label) const {
    // In a tab 96 wide with padding 6 the inner width is 84. Contents of 40 are centred by moving
    // them (84 - 40) / 2 = 22, so they start 28 from the tab's left edge. Contents that are too
    // wide start at the padding, and the drawing shortens the text.
    int inner = std::max(0, r.width() - 2 * padding.width());
    int x = r.left() + padding.width() + std::max(0, (inner - ContentWidth(i)) / 2);
    int iw = HasIcon(i) ? IconSize().width() : 0;
    QSize is = IconSize();
    *icon = iw ? QRect(x, r.top() + (r.height() - is.height()) / 2, iw, is.height()) : QRect();
    if (iw) x += iw + (items[i].text.empty() ? 0 : kIconGap);
    *label = QRect(x, r.top(), std::max(0, r.right() + 1 - padding.width() - x), r.height());
  }
  // Answers the tab under p, or -1. The flags tell what was hit inside it; icon and label are
  // tested before the tab's bare surface. A null flags pointer is allowed, as mousePressEvent uses
  // it.
  int HitTest(QPoint p, UINT* flags) const {
    const std::vector<QRect> rects = ItemRects();
    for (int i = 0; i < (int)items.size(); ++i) {
      if (!rects[i].contains(p)) continue;
      QRect icon, label;
      Parts(i, rects[i], &icon, &label);
      if (flags) *flags = icon.contains(p) ? TCHT_ONITEMICON : label.contains(p) ? TCHT_ONITEMLABEL : TCHT_ONITEM;
      return i;
    }
    if (flags) *flags = TCHT_NOWHERE;
    return -1;
  }
  // The display area for a window rectangle, or the reverse.
  void Adjust(bool larger, RECT* r) const {
    // With tabs 22 high the top inset is 2 + 22 + 4 = 28, so a window of 0, 0, 200, 100 has the
    // display area 4, 28, 196, 96. With larger set the same amounts are added again, so the two
    // directions undo each other.
    int top = kEdge + ItemHeight() + kPanel;
    int s = larger ? -1 : 1;
    r->left += s * kPanel;
    r->right -= s * kPanel;
    r->bottom -= s * kPanel;
    r->top += s * top;
  }
  // Selects without a test of the index and without notifying; callers check i first.
  void SetCur(int i) {
    cur = i;
    Repaint();
  }
  // A choice by the user: the parent may refuse it before it is made.
  void UserSelect(int i) {
    if (i < 0 || i >= (int)items.size() || i == cur) return;
    // The parent runs code twice in this method. After the first notification the control may be
    // gone or have fewer tabs, so both are tested again before the choice is made.
    HWND h = self->Handle();
    if (NotifyParent(self, TCN_SELCHANGING, nullptr)) return;
    if (!ImplOf(h) || i >= (int)items.size()) return;
    SetCur(i);
    NotifyParent(self, TCN_SELCHANGE, nullptr);
  }
  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    int n = (int)items.size();
    // Computed for each message but meaningful just for those whose wp is a tab index. A negative
    // index sent by a wrapper becomes a huge wp and negative again in the cast, so it is refused.
    bool valid = (int)wp >= 0 && (int)wp < n;
    auto* ti = (TCITEM*)lp;
    switch (msg) {
      case TCM_GETITEMCOUNT: return n;
      case TCM_INSERTITEM: {
        if (!ti || (int)wp < 0) return -1;
        // An index past the end appends, and the position really used is answered.
        int pos = std::min((int)wp, n);
        TabItem it;
        if ((ti->mask & TCIF_TEXT) && ti->pszText) it.text = ti->pszText;
        if (ti->mask & TCIF_IMAGE) it.image = ti->iImage;
        if (ti->mask & TCIF_PARAM) it.data = ti->lParam;
        if (ti->mask & TCIF_STATE) it.state = ti->dwState & ti->dwStateMask;
        items.insert(items.begin() + pos, it);
        // With nothing selected, the first tab is selected whichever position was filled.
        // Otherwise a tab inserted at or before the selected one pushes it up: with cur 2, an
        // insertion at 1 makes cur 3.
        if (cur < 0) cur = 0;
        else if (pos <= cur) ++cur;
        Repaint();
        return pos;
      }
      case TCM_GETITEM:
        if (!valid || !ti) return FALSE;
        // The text is cut to the caller's buffer, whose size has to be given in cchTextMax.
        if ((ti->mask & TCIF_TEXT) && ti->pszText && ti->cchTextMax > 0) lstrcpyn(ti->pszText, items[wp].text.c_str(), ti->cchTextMax);
        if (ti->mask & TCIF_IMAGE) ti->iImage = items[wp].image;
        if (ti->mask & TCIF_PARAM) ti->lParam = items[wp].data;
        if (ti->mask & TCIF_STATE) ti->dwState = items[wp].state & ti->dwStateMask;
        return TRUE;
      case TCM_SETITEM:
        if (!valid || !ti) return FALSE;
        if ((ti->mask & TCIF_TEXT) && ti->pszText) items[wp].text = ti->pszText;
        if (ti->mask & TCIF_IMAGE) items[wp].image = ti->iImage;
        if (ti->mask & TCIF_PARAM) items[wp].data = ti->lParam;
        // Bits inside the mask are replaced and the others kept: state 2 with mask 1 and new state
        // 1 becomes 3.
        if (ti->mask & TCIF_STATE) items[wp].state = (items[wp].state & ~ti->dwStateMask) | (ti->dwState & ti->dwStateMask);
        Repaint();
        return TRUE;
      case TCM_DELETEITEM:
        if (!valid) return FALSE;
        items.erase(items.begin() + wp);
        // Deleting the selected tab leaves none selected; no neighbour takes its place and the
        // parent is not told.
        if (cur == (int)wp) cur = -1;
        else if (cur > (int)wp) --cur;
        Repaint();
        return TRUE;
      case TCM_DELETEALLITEMS:
        items.clear();
        cur = -1;
        Repaint();
        return TRUE;
      case TCM_GETITEMRECT: {
        if (!valid || !lp) return FALSE;
        QRect r = ItemRect((int)wp);
        *(RECT*)lp = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return TRUE;
      }
      case TCM_HITTEST: {
        auto* ht = (TCHITTESTINFO*)lp;
        if (!ht) return -1;
        return HitTest(QPoint(ht->pt.x, ht->pt.y), &ht->flags);
      }
      case TCM_GETCURSEL:
      case TCM_GETCURFOCUS: return cur;
      case TCM_SETCURSEL: {
        if (!valid) return -1;
        int old = cur;
        // A selection by the program: the parent is neither asked nor told, unlike with
        // UserSelect.
        SetCur((int)wp);
        return old;
      }
      case TCM_SETCURFOCUS:
        // Moving the focus in a row of tabs selects, with the notifications.
        if (valid) UserSelect((int)wp);
        return 0;
      case TCM_SETITEMSIZE: {
        // The old size has to be worked out before itemSize changes, because ItemHeight reads it.
        LRESULT old = MAKELONG(itemSize.width() > 0 ? itemSize.width() : kFixedWidth, ItemHeight());
        // Either half may be 0 or less, and that dimension then comes from the contents again, or
        // from kFixedWidth for the width of fixed tabs.
        itemSize = QSize((short)LOWORD(lp), (short)HIWORD(lp));
        Repaint();
        return old;
      }
      case TCM_SETPADDING:
        padding = QSize(std::max(0, (int)(short)LOWORD(lp)), std::max(0, (int)(short)HIWORD(lp)));
        Repaint();
        return 0;
      case TCM_SETMINTABWIDTH: {
        int old = minWidth;
        minWidth = (int)lp < 0 ? -1 : (int)lp;
        Repaint();
        return old;
      }
      case TCM_GETROWCOUNT: return 1;
      case TCM_HIGHLIGHTITEM:
        if (!valid) return FALSE;
        if (LOWORD(lp)) items[wp].state |= TCIS_HIGHLIGHTED;
        else items[wp].state &= ~(DWORD)TCIS_HIGHLIGHTED;
        Repaint();
        return TRUE;
      case TCM_GETIMAGELIST: return (LRESULT)il;
      case TCM_SETIMAGELIST: {
        HIMAGELIST old = il;
        // The list is borrowed: the former one is handed back and not destroyed. Its size also
        // enters into the tab height, so the display area may move.
        il = (HIMAGELIST)lp;
        Repaint();
        return (LRESULT)old;
      }
      case TCM_ADJUSTRECT:
        if (lp) Adjust(wp != 0, (RECT*)lp);
        return 0;
      default: break;
    }
    handled = false;
    return 0;
  }
};

// The visible strip. It keeps no tab data of its own: it draws from TabProc, and turns presses and
// keys into UserSelect calls, so that the parent can refuse them.
class TabStrip : public QWidget {
 public:
  explicit TabStrip(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
  }
  // Filled in by NewTab after construction, so events that arrive before then must find it null
  // and be let through.
  TabProc* proc = nullptr;

 protected:
  // The strip is drawn into a picture that is kept while nothing it shows
  // changes: the pages lie over the panel, and each time one of them is
  // painted again the strip around it is painted too. Tabs with images are
  // drawn each time (an image list can change under the same handle).
  void paintEvent(QPaintEvent*) override {
    if (!proc) return;
    // The key holds nothing about the images themselves, so it could not notice a changed one.
    if (proc->il) {
      QPainter p(this);
      Draw(p);
      return;
    }
    QString key = Key();
    const qreal dpr = devicePixelRatioF();
    if (key != cacheKey || cache.isNull()) {
      // The picture is made in device pixels to stay sharp: 200 by 100 at a ratio of 1.5 needs 300
      // by 150. Setting the ratio then lets Draw keep using widget coordinates.
      cache = QPixmap(size() * dpr);
      cache.setDevicePixelRatio(dpr);
      // A new QPixmap has undefined contents, and Draw does not cover the strip beside the tabs.
      cache.fill(Qt::transparent);
      QPainter c(&cache);
      // As a painter on the widget itself starts.
      c.setFont(font());
      c.setPen(palette().color(QPalette::WindowText));
      c.setBackground(palette().brush(QPalette::Window));
      Draw(c);
      cacheKey = key;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, cache);
  }
  void changeEvent(QEvent* e) override {
    // The key tells an enabled strip from a disabled one: a sheet disabled
    // and enabled again while it is hidden keeps its picture.
    if (e->type() != QEvent::EnabledChange) cache = QPixmap();
    QWidget::changeEvent(e);
  }

 private:
  QPixmap cache;
  QString cacheKey;
  // Everything the strip's picture depends on.
  QString Key() const {
    QString k = QString::asprintf("%dx%d %g %lx %d %d %d %p %lld %dx%d %dx%d %d|", width(), height(), devicePixelRatioF(),
                                  (unsigned long)proc->self->style, proc->cur, (int)hasFocus(), (int)isEnabled(), (const void*)style(),
                                  (long long)palette().cacheKey(), proc->itemSize.width(), proc->itemSize.height(),
                                  proc->padding.width(), proc->padding.height(), proc->minWidth);
    k += font().key();
    for (int i = 0; i < (int)proc->items.size(); ++i) {
      k += QString::asprintf("|%lu|", (unsigned long)proc->items[i].state);
      k += proc->Text(i);
    }
    return k;
  }
  void Draw(QPainter& p) {
    QStyle* st = style();
    int h = proc->ItemHeight();
    // The panel begins straight below the row of tabs, the same line from which Adjust measures
    // the display area.
    int panelTop = TabProc::kEdge + h;
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, panelTop, width(), std::max(0, height() - panelTop));
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    st->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
    int n = (int)proc->items.size();
    // The selected tab last, over its neighbours and the panel's top line.
    std::vector<int> order;
    // Tabs are drawn in index order except for the selected one, so that what it overlaps is
    // already there when it is painted.
    for (int i = 0; i < n; ++i)
      if (i != proc->cur) order.push_back(i);
    if (proc->cur >= 0 && proc->cur < n) order.push_back(proc->cur);
    const std::vector<QRect> rects = proc->ItemRects();
    for (int i : order) {
      bool sel = i == proc->cur;
      QRect r = rects[i];
      QStyleOptionTab tab;
      tab.initFrom(this);
      tab.shape = QTabBar::RoundedNorth;
      // A tab at 2, 2 of 50 by 22 is drawn at 0, 0 with 54 by 25 when selected. Its lowest row, y
      // 24, is the panel's first one, so the line between the tab and its panel disappears.
      tab.rect = sel ? r.adjusted(-TabProc::kEdge, -TabProc::kEdge, TabProc::kEdge, 1) : r;
      tab.position = n == 1 ? QStyleOptionTab::OnlyOneTab
                     : i == 0 ? QStyleOptionTab::Beginning
                     : i == n - 1 ? QStyleOptionTab::End
                                  : QStyleOptionTab::Middle;
      if (sel) tab.state |= QStyle::State_Selected;
      else tab.state &= ~QStyle::State_Selected;
      if (sel && hasFocus()) tab.state |= QStyle::State_HasFocus;
      else tab.state &= ~QStyle::State_HasFocus;
      st->drawControl(QStyle::CE_TabBarTabShape, &tab, &p, this);
      const TabItem& it = proc->items[i];
      if (it.state & TCIS_HIGHLIGHTED) p.fillRect(r.adjusted(2, 2, -2, -1), palette().color(QPalette::Highlight).lighter(170));
      QRect icon, label;
      // Uses the tab's unwidened rectangle, so icon and text do not move when the tab is selected,
      // and hit tests agree with the picture.
      proc->Parts(i, r, &icon, &label);
      if (!icon.isNull()) p.drawPixmap(icon.topLeft(), ImageListPixmap(proc->il, it.image));
      if (!it.text.empty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        QString text = QFontMetrics(font()).elidedText(proc->Text(i), Qt::ElideRight, std::max(0, label.width()));
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
      }
    }
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (!proc || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    int i = proc->HitTest(e->position().toPoint(), nullptr);
    if (i < 0) return;
    // The focus is taken before the choice is offered, so the strip keeps it even if the parent
    // refuses.
    if (!(proc->self->style & TCS_FOCUSNEVER)) setFocus(Qt::MouseFocusReason);
    proc->UserSelect(i);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (!proc || proc->items.empty()) return QWidget::keyPressEvent(e);
    int n = (int)proc->items.size();
    int to = -1;
    switch (e->key()) {
      // The ends stop the movement, and UserSelect ignores a move to the tab already selected.
      // With none selected, where cur is -1, both arrows lead to the first tab.
      case Qt::Key_Left: to = std::max(0, proc->cur - 1); break;
      case Qt::Key_Right: to = std::min(n - 1, proc->cur + 1); break;
      case Qt::Key_Home: to = 0; break;
      case Qt::Key_End: to = n - 1; break;
      default: return QWidget::keyPressEvent(e);
    }
    proc->UserSelect(to);
  }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    // The focus mark is part of the picture and hasFocus() part of the key, so this repaint draws
    // the strip anew.
    update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    update();
  }
};

QFont TabProc::Font() const { return strip->font(); }
void TabProc::Repaint() { strip->update(); }

// Ties the two halves together: each holds a plain pointer to the other, and both must be set
// before messages or paint events reach them.
QWidget* NewTab(CWnd::Impl* w, QWidget* parent) {
  auto* p = new TabProc;
  p->self = w;
  w->control.reset(p);
  auto* strip = new TabStrip(parent);
  strip->proc = p;
  p->strip = strip;
  if (w->style & TCS_FOCUSNEVER) strip->setFocusPolicy(Qt::NoFocus);
  return strip;
}

// ---- IP address ---------------------------------------------------------------------

class IPProc : public ControlProc {
 public:
  QLineEdit* f[4] = {};
  // Limits for each field, set by IPM_SETRANGE and applied when editing of a field ends.
  BYTE lo[4] = {0, 0, 0, 0}, hi[4] = {255, 255, 255, 255};
  CWnd::Impl* self = nullptr;
  bool guard = false;
  // Number of fields that hold text; 0 means blank. An empty field is thus told from one that
  // holds 0, which Address cannot do.
  int Count() const {
    int c = 0;
    for (auto* e : f) c += !e->text().isEmpty();
    return c;
  }
  DWORD Address() const {
    DWORD a = 0;
    // The first field ends up in the highest byte: fields 1, 2, 3 and 4 give 0x01020304. An empty
    // field counts as 0, and values above 255 are cut so as not to spill into the neighbouring
    // byte.
    for (int i = 0; i < 4; ++i) a = (a << 8) | (BYTE)std::min(255, f[i]->text().toInt());
    return a;
  }
  void Set(DWORD a) {
    guard = true;
    // Takes the bytes from the top: field 0 uses a shift of 24, field 3 a shift of 0. The fields'
    // own ranges are not applied here.
    for (int i = 0; i < 4; ++i) f[i]->setText(QString::number((a >> (24 - 8 * i)) & 0xFF));
    guard = false;
  }
  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    switch (msg) {
      case IPM_CLEARADDRESS:
        guard = true;
        for (auto* e : f) e->clear();
        guard = false;
        return 0;
      case IPM_SETADDRESS: Set((DWORD)lp); return 0;
      case IPM_GETADDRESS:
        if (lp) *(DWORD*)lp = Address();
        // The address alone does not show whether fields were empty, so the number of filled ones
        // goes with it.
        return Count();
      case IPM_SETRANGE:
        // As wp is unsigned, this also refuses a negative field number.
        if (wp > 3) return FALSE;
        // The lower limit is the low byte and the upper limit the high byte, the order in which
        // SetFieldRange packs them.
        lo[wp] = LOBYTE(LOWORD(lp));
        hi[wp] = HIBYTE(LOWORD(lp));
        f[wp]->setValidator(new QIntValidator(lo[wp], hi[wp], f[wp]));
        return TRUE;
      case IPM_SETFOCUS:
        if (wp < 4) f[wp]->setFocus(), f[wp]->selectAll();
        return 0;
      case IPM_ISBLANK: return Count() == 0;
      case WM_GETTEXT: {
        if (!lp || !wp) return 0;
        char buf[32];
        DWORD a = Address();
        snprintf(buf, sizeof buf, "%u.%u.%u.%u", (a >> 24) & 255, (a >> 16) & 255, (a >> 8) & 255, a & 255);
        lstrcpyn((char*)lp, Count() ? buf : "0.0.0.0", (int)wp);
        return (LRESULT)strlen((char*)lp);
      }
      // A fixed upper bound: four fields of three digits and three dots make 15. The text itself
      // may be shorter, and WM_GETTEXT answers its real length.
      case WM_GETTEXTLENGTH: return 15;
      default: break;
    }
    handled = false;
    return 0;
  }
};

QWidget* NewIPAddress(CWnd::Impl* w, QWidget* parent) {
  auto* p = new IPProc;
  p->self = w;
  w->control.reset(p);
  auto* box = new QFrame(parent);
  box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* lay = new QHBoxLayout(box);
  lay->setContentsMargins(2, 0, 2, 0);
  lay->setSpacing(0);
  for (int i = 0; i < 4; ++i) {
    auto* e = new QLineEdit(box);
    e->setFrame(false);
    e->setAlignment(Qt::AlignCenter);
    e->setMaxLength(3);
    e->setValidator(new QIntValidator(0, 255, e));
    p->f[i] = e;
    lay->addWidget(e);
    if (i < 3) lay->addWidget(new QLabel(".", box));
    // The textEdited signal comes from typing alone, not from setText. It sends EN_CHANGE and
    // moves on to the next field once three digits are in; shorter numbers leave the caret where
    // it is.
    QObject::connect(e, &QLineEdit::textEdited, box, [w, p, i](const QString& t) {
      if (p->guard || !ImplOf(w->Handle())) return;
      HWND h = w->Handle();
      NotifyCommand(w, EN_CHANGE);
      // The parent's handler for EN_CHANGE may have destroyed the control, so it is looked up
      // before the next field is touched.
      if (t.size() == 3 && i < 3 && ImplOf(h)) p->f[i + 1]->setFocus(), p->f[i + 1]->selectAll();
    });
    QObject::connect(e, &QLineEdit::editingFinished, box, [w, p, i]() {
      if (p->guard || !ImplOf(w->Handle())) return;
      NMIPADDRESS nm = {};
      nm.iField = i;
      // An empty field is reported as -1, so the parent can tell it from 0.
      nm.iValue = p->f[i]->text().isEmpty() ? -1 : p->f[i]->text().toInt();
      NotifyParent(w, IPN_FIELDCHANGED, &nm.hdr);
      // The parent may write another value into nm.iValue. That value is held to the field's
      // limits and shown: with limits 0 to 255, an answer of 300 becomes 255. A negative value
      // leaves the text as it is.
      if (nm.iValue >= 0 && ImplOf(w->Handle())) {
        int v = std::max<int>(p->lo[i], std::min<int>(nm.iValue, p->hi[i]));
        p->guard = true;
        p->f[i]->setText(QString::number(v));
        p->guard = false;
      }
    });
  }
  box->setFocusProxy(p->f[0]);
  return box;
}

// ---- Status window --------------------------------------------------------------------

class StatusProc : public ControlProc {
 public:
  QFrame* box = nullptr;
  CWnd::Impl* self = nullptr;
  // Right edge of each pane in pixels; a negative one means the box's right edge. This, texts and
  // types are resized together in SB_SETPARTS and must stay equally long.
  std::vector<int> parts{-1};
  std::vector<std::string> texts{""};
  std::vector<UINT> types{0};
  // One label for each pane, followed by one at index parts.size() for the simple mode. They are
  // made in Layout when first needed and reused later.
  std::vector<QLabel*> labels;
  std::vector<QPixmap> icons;  // SB_SETICON: a pane's icon before its text
  std::vector<QLabel*> iconLabels;
  bool simple = false;
  std::string simpleText;
  // Panes whose new text waits to be shown (see ShowLabelSoon).
  std::vector<size_t> waiting;
  // True from the first text shown by ShowLabelSoon until its timer runs; texts set in that time
  // go to waiting.
  bool showQueued = false;
  // Shows a waiting pane's text before its label paints (a grab paints at
  // once, before the window's events are served).
  struct PaintFirst : QObject {
    StatusProc* proc;
    explicit PaintFirst(StatusProc* p) : proc(p) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && !proc->waiting.empty()) proc->ShowWaiting();
      // The paint event goes on to the label, which now holds the new text.
      return false;
    }
  };
  std::unique_ptr<PaintFirst> paintFirst;

  void Place() {
    CWnd::Impl* par = ImplOf(self->parent);
    // Without this style bit the bar puts itself along the parent's bottom edge, as high as a line
    // of text plus 8 pixels. With it, the box keeps the place it was given and just its panes are
    // laid out.
    if (par && par->widget && !(self->style & 0x0008)) {
      int hgt = box->fontMetrics().height() + 8;
      QWidget* pw = par->widget;
      box->setGeometry(0, pw->height() - hgt, pw->width(), hgt);
    }
    Layout();
  }
  void Layout() {
    while (labels.size() < parts.size() + 1) {
      auto* l = new QLabel(box);
      if (!paintFirst) paintFirst = std::make_unique<PaintFirst>(this);
      l->installEventFilter(paintFirst.get());
      l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      l->show();
      labels.push_back(l);
    }
    // Each pane starts where the one before it ended. Edges of 100, 250 and -1 in a box 400 wide
    // give panes at 0, 100 and 250 with widths of 98, 148 and 148, the 2 pixels being the gap to
    // the next.
    int x = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
      QLabel* l = labels[i];
      bool isSimple = i == parts.size();
      // In simple mode just the simple label shows, otherwise just the panes; the skipped labels
      // take up no width.
      if (simple != isSimple) {
        l->hide();
        continue;
      }
      int right = isSimple ? box->width() : (parts[i] < 0 ? box->width() : std::min(parts[i], box->width()));
      int left = isSimple ? 0 : x;
      l->setGeometry(left, 2, std::max(0, right - left - 2), box->height() - 2);
      ShowLabel(i);
      l->show();
      x = right;
    }
  }
  // A pane's (or the simple mode's) text and border.
  void ShowLabel(size_t i) {
    bool isSimple = i == parts.size();
    labels[i]->setText(Q(isSimple ? simpleText.c_str() : texts[i].c_str()));
    const int frame = (!isSimple && (types[i] & SBT_NOBORDERS)) ? QFrame::NoFrame
                      : (!isSimple && (types[i] & SBT_POPOUT)) ? QFrame::Panel | QFrame::Raised
                                                               : QFrame::Panel | QFrame::Sunken;
    // Set again unchanged, the border lays the label out again.
    if (labels[i]->frameStyle() != frame) labels[i]->setFrameStyle(frame);
    ShowIcon(i);
  }
  // A new text is shown at once; those set after it before the window's
  // events are next served are shown then, once for each pane (as the
  // native bar paints a changed pane once on its next paint): a progress
  // text set for each of thousands of rows in one pass converted and laid
  // out the label every time, and only the last text was ever painted.
  void ShowLabelSoon(size_t i) {
    // Each pane is listed once; the text itself is already in texts, so the latest one is what
    // gets shown.
    if (showQueued) {
      if (std::find(waiting.begin(), waiting.end(), i) == waiting.end()) waiting.push_back(i);
      return;
    }
    ShowLabel(i);
    showQueued = true;
    HWND h = self->Handle();
    // The timer is tied to the box, so Qt drops it if the box is destroyed. The handle is tested
    // before any member is used, in case the control has ended first.
    QTimer::singleShot(0, box, [this, h]() {
      if (!ImplOf(h)) return;
      showQueued = false;
      ShowWaiting();
    });
  }
  void ShowWaiting() {
    std::vector<size_t> panes;
    // The list is emptied before anything is shown, so a text set meanwhile starts a new list and
    // does not disturb this loop.
    panes.swap(waiting);
    for (size_t i : panes)
      if (i < labels.size()) ShowLabel(i);
  }
  // The pane's icon at its left edge inside the border, over the start of
  // its text (a text that leaves room for it begins with blanks).
  void ShowIcon(size_t i) {
    if (i >= labels.size()) return;
    if (iconLabels.size() < labels.size()) iconLabels.resize(labels.size(), nullptr);
    // Panes without an icon are normal: icons grows just as far as the highest pane that was given
    // one. The simple mode shows none.
    bool has = i < icons.size() && !icons[i].isNull() && !simple;
    if (!has) {
      if (iconLabels[i]) iconLabels[i]->hide();
      return;
    }
    if (!iconLabels[i]) iconLabels[i] = new QLabel(labels[i]);
    QLabel* icon = iconLabels[i];
    icon->setPixmap(icons[i]);
    // Centred in the label's height: a 16-pixel icon in a label 20 high sits at y 2. An icon
    // taller than the label starts at the top.
    int y = std::max(0, (labels[i]->height() - icons[i].height()) / 2);
    icon->setGeometry(2, y, icons[i].width(), icons[i].height());
    icon->show();
    icon->raise();
  }
  LRESULT Proc(CWnd::Impl* w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    switch (msg) {
      case SB_SETTEXT: {
        // The low byte of wp is the pane and the next byte its drawing type, which SetText
        // combines with an OR. Pane 255 stands for the simple mode's text, which has no type.
        int part = (int)(wp & 0xFF);
        std::string s = lp ? (LPCTSTR)lp : "";
        if (part == 255) simpleText = s;
        else {
          if (part >= (int)parts.size()) return FALSE;
          texts[part] = s;
          types[part] = (UINT)(wp & 0xFF00);
        }
        // Only the pane's label changes: a progress text set for each of
        // thousands of rows laid every pane out again.
        if (labels.size() >= parts.size() + 1) ShowLabelSoon(part == 255 ? parts.size() : (size_t)part);
        else Layout();
        return TRUE;
      }
      case WM_USER + 15: {  // SB_SETICON
        int part = (int)wp;
        if (part < 0 || part >= (int)parts.size()) return FALSE;
        if ((int)icons.size() <= part) icons.resize(part + 1);
        icons[part] = lp ? IconPixmap((HICON)lp) : QPixmap();
        if (labels.size() >= parts.size() + 1) ShowIcon((size_t)part);
        else Layout();
        return TRUE;
      }
      case SB_GETTEXT:
      case SB_GETTEXTLENGTH: {
        int part = (int)(wp & 0xFF);
        if (part >= (int)parts.size()) return 0;
        // Copies the whole text with its closing zero and takes no buffer size, so the caller has
        // to ask for SB_GETTEXTLENGTH first, as CStatusBarCtrl::GetText does.
        if (msg == SB_GETTEXT && lp) strcpy((char*)lp, texts[part].c_str());
        // Length in the low word, drawing type in the high word; GetTextLength splits them again.
        return MAKELONG(texts[part].size(), types[part]);
      }
      case SB_SETPARTS: {
        // Held to 1 to 256 panes. As a count of 0 becomes 1, lp must point to at least one edge.
        // Panes that remain keep their text and type, new ones start empty.
        int n = std::max(1, std::min((int)wp, 256));
        parts.assign((int*)lp, (int*)lp + n);
        texts.resize(n);
        types.resize(n);
        Layout();
        return TRUE;
      }
      case SB_GETPARTS: {
        if (lp)
          for (int i = 0; i < (int)parts.size() && i < (int)wp; ++i) ((int*)lp)[i] = parts[i];
        return (LRESULT)parts.size();
      }
      case SB_SIMPLE:
        simple = wp != 0;
        Layout();
        return 0;
      case WM_SETTEXT:
        texts[0] = lp ? (LPCTSTR)lp : "";
        // The window's own text is kept equal to that of the first pane.
        w->text = texts[0];
        Layout();
        return TRUE;
      case WM_CREATE:
      case WM_SIZE:
        Place();
        // Left unhandled so that the usual work for creation and sizing still takes place.
        handled = false;
        return 0;
      default: break;
    }
    handled = false;
    return 0;
  }
};

QWidget* NewStatus(CWnd::Impl* w, QWidget* parent) {
  auto* p = new StatusProc;
  p->self = w;
  w->control.reset(p);
  p->box = new QFrame(parent);
  return p->box;
}

}  // namespace

// Picks the builder by the window class name, matched exactly and with regard to case. A null
// result means that the class is not one of these.
QWidget* CreateMiscControl(CWnd::Impl* w, const std::string& cls, QWidget* parent) {
  if (cls == "msctls_progress32") return NewProgress(w, parent);
  if (cls == "msctls_updown32") return NewUpDown(w, parent);
  if (cls == "msctls_trackbar32") return NewTrackbar(w, parent);
  if (cls == "SysDateTimePick32") return NewDateTime(w, parent);
  if (cls == "SysMonthCal32") return NewMonthCal(w, parent);
  if (cls == "SysTabControl32") return NewTab(w, parent);
  if (cls == "SysIPAddress32") return NewIPAddress(w, parent);
  if (cls == "msctls_statusbar32") return NewStatus(w, parent);
  return nullptr;
}

}  // namespace afxq

using namespace afxq;

// For use in members of CWnd classes, as it takes m_hWnd from the scope. The casts let ints and
// pointers alike be passed.
#define SEND(m, w, l) ::SendMessage(m_hWnd, m, (WPARAM)(w), (LPARAM)(l))

// ---- CProgressCtrl ----
BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(PROGRESS_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
void CProgressCtrl::SetRange(short nLower, short nUpper) { SEND(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
void CProgressCtrl::SetRange32(int nLower, int nUpper) { SEND(PBM_SETRANGE32, nLower, nUpper); }
// Reads the limits from the widget itself and not by message, so they come back as full ints. Both
// are 0 when the handle has no progress control behind it.
void CProgressCtrl::GetRange(int& nLower, int& nUpper) {
  auto* p = ProcOf<ProgressProc>(m_hWnd);
  nLower = p ? p->bar->minimum() : 0;
  nUpper = p ? p->bar->maximum() : 0;
}
int CProgressCtrl::GetPos() { return (int)SEND(PBM_GETPOS, 0, 0); }
int CProgressCtrl::OffsetPos(int nPos) { return (int)SEND(PBM_DELTAPOS, nPos, 0); }
int CProgressCtrl::SetStep(int nStep) { return (int)SEND(PBM_SETSTEP, nStep, 0); }
int CProgressCtrl::SetPos(int nPos) { return (int)SEND(PBM_SETPOS, nPos, 0); }
int CProgressCtrl::StepIt() { return (int)SEND(PBM_STEPIT, 0, 0); }
COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar) { return (COLORREF)SEND(PBM_SETBARCOLOR, 0, clrBar); }

// ---- CSpinButtonCtrl ----
BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(UPDOWN_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CSpinButtonCtrl::SetAccel(int nAccel, UDACCEL* pAccel) { return (BOOL)SEND(UDM_SETACCEL, nAccel, pAccel); }
UINT CSpinButtonCtrl::GetAccel(int nAccel, UDACCEL* pAccel) const { return (UINT)SEND(UDM_GETACCEL, nAccel, pAccel); }
int CSpinButtonCtrl::SetBase(int nBase) { return (int)SEND(UDM_SETBASE, nBase, 0); }
UINT CSpinButtonCtrl::GetBase() const { return (UINT)SEND(UDM_GETBASE, 0, 0); }
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
  return CWnd::FromHandle((HWND)SEND(UDM_SETBUDDY, pWndBuddy->GetSafeHwnd(), 0));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle((HWND)SEND(UDM_GETBUDDY, 0, 0)); }
// The position travels as 16 bits both ways; the cast through short restores the sign of a
// negative former position.
int CSpinButtonCtrl::SetPos(int nPos) { return (int)(short)SEND(UDM_SETPOS, 0, MAKELPARAM(nPos, 0)); }
// The whole answer is passed on, so its high word is 1 when the buddy's text could not be read.
int CSpinButtonCtrl::GetPos() const { return (int)SEND(UDM_GETPOS, 0, 0); }
// The arguments are swapped because the message wants the upper limit in the low word. Limits
// beyond 16 bits need SetRange32 and GetRange32.
void CSpinButtonCtrl::SetRange(int nLower, int nUpper) { SEND(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) { SEND(UDM_SETRANGE32, nLower, nUpper); }
DWORD CSpinButtonCtrl::GetRange() const { return (DWORD)SEND(UDM_GETRANGE, 0, 0); }
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
  DWORD r = GetRange();
  lower = (short)HIWORD(r);
  upper = (short)LOWORD(r);
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const { SEND(UDM_GETRANGE32, &lower, &upper); }

// ---- CSliderCtrl ----
BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(TRACKBAR_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CSliderCtrl::GetLineSize() const { return (int)SEND(TBM_GETLINESIZE, 0, 0); }
int CSliderCtrl::SetLineSize(int nSize) { return (int)SEND(TBM_SETLINESIZE, 0, nSize); }
int CSliderCtrl::GetPageSize() const { return (int)SEND(TBM_GETPAGESIZE, 0, 0); }
int CSliderCtrl::SetPageSize(int nSize) { return (int)SEND(TBM_SETPAGESIZE, 0, nSize); }
int CSliderCtrl::GetRangeMax() const { return (int)SEND(TBM_GETRANGEMAX, 0, 0); }
int CSliderCtrl::GetRangeMin() const { return (int)SEND(TBM_GETRANGEMIN, 0, 0); }
void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
  nMin = GetRangeMin();
  nMax = GetRangeMax();
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) { SEND(TBM_SETRANGEMIN, bRedraw, nMin); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) { SEND(TBM_SETRANGEMAX, bRedraw, nMax); }
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw) {
  // Two messages are used because each carries a full int, where a single TBM_SETRANGE has 16 bits
  // for each limit. The order is harmless: going from 0..100 to 200..300, Qt first raises the
  // maximum along to 200, then sets it to 300.
  SetRangeMin(nMin, FALSE);
  SetRangeMax(nMax, bRedraw);
}
int CSliderCtrl::GetPos() const { return (int)SEND(TBM_GETPOS, 0, 0); }
void CSliderCtrl::SetPos(int nPos) { SEND(TBM_SETPOS, TRUE, nPos); }
BOOL CSliderCtrl::SetTic(int nTic) { return (BOOL)SEND(TBM_SETTIC, 0, nTic); }
void CSliderCtrl::SetTicFreq(int nFreq) { SEND(TBM_SETTICFREQ, nFreq, 0); }
void CSliderCtrl::ClearTics(BOOL bRedraw) { SEND(TBM_CLEARTICS, bRedraw, 0); }

// ---- CDateTimeCtrl ----
BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(DATETIMEPICK_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
COLORREF CDateTimeCtrl::GetMonthCalColor(int) const { return GetSysColor(COLOR_WINDOW); }
COLORREF CDateTimeCtrl::SetMonthCalColor(int, COLORREF) { return GetSysColor(COLOR_WINDOW); }
BOOL CDateTimeCtrl::SetFormat(LPCTSTR pstrFormat) { return (BOOL)SEND(DTM_SETFORMAT, 0, pstrFormat); }
CWnd* CDateTimeCtrl::GetMonthCalCtrl() const { return nullptr; }
CFont* CDateTimeCtrl::GetMonthCalFont() const { return GetFont(); }
void CDateTimeCtrl::SetMonthCalFont(HFONT, BOOL) {}
DWORD CDateTimeCtrl::GetRange(CTime* pMinTime, CTime* pMaxTime) const {
  SYSTEMTIME st[2] = {};
  DWORD r = GetRange(&st[0], &st[1]);
  if (pMinTime) *pMinTime = CTime(st[0]);
  if (pMaxTime) *pMaxTime = CTime(st[1]);
  return r;
}
// A limit that is null or cannot be converted leaves its flag out, and the control then keeps the
// limit it has.
BOOL CDateTimeCtrl::SetRange(const CTime* pMinTime, const CTime* pMaxTime) {
  SYSTEMTIME st[2] = {};
  DWORD f = 0;
  if (pMinTime && pMinTime->GetAsSystemTime(st[0])) f |= GDTR_MIN;
  if (pMaxTime && pMaxTime->GetAsSystemTime(st[1])) f |= GDTR_MAX;
  return (BOOL)SEND(DTM_SETRANGE, f, st);
}
DWORD CDateTimeCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const {
  SYSTEMTIME st[2] = {};
  DWORD r = (DWORD)SEND(DTM_GETRANGE, 0, st);
  if (pMinRange) *pMinRange = st[0];
  if (pMaxRange) *pMaxRange = st[1];
  return r;
}
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange) {
  SYSTEMTIME st[2] = {};
  DWORD f = 0;
  if (pMinRange) st[0] = *pMinRange, f |= GDTR_MIN;
  if (pMaxRange) st[1] = *pMaxRange, f |= GDTR_MAX;
  return (BOOL)SEND(DTM_SETRANGE, f, st);
}
DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
  SYSTEMTIME st = {};
  DWORD r = GetTime(&st);
  // With no date chosen, timeDest keeps its former value, so the caller has to look at the result.
  if (r == GDT_VALID) timeDest = CTime(st);
  return r;
}
DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const { return (DWORD)SEND(DTM_GETSYSTEMTIME, 0, pTimeDest); }
BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
  // A null time means "no date", which unchecks the box of a control made with DTS_SHOWNONE.
  if (!pTimeNew) return (BOOL)SEND(DTM_SETSYSTEMTIME, GDT_NONE, nullptr);
  SYSTEMTIME st = {};
  if (!pTimeNew->GetAsSystemTime(st)) return FALSE;
  return SetTime(&st);
}
BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew) {
  return (BOOL)SEND(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, pTimeNew);
}
#ifdef AFX_HAS_OLEDATETIME
BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const {
  SYSTEMTIME st = {};
  if (GetTime(&st) != GDT_VALID) {
    // Unlike the CTime form, the target is changed when there is no date: it is marked null, and
    // SetTime turns such a value back into GDT_NONE.
    timeDest.SetStatus(COleDateTime::null);
    return FALSE;
  }
  timeDest = COleDateTime(st);
  return TRUE;
}
BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew) {
  if (timeNew.GetStatus() != COleDateTime::valid) return (BOOL)SEND(DTM_SETSYSTEMTIME, GDT_NONE, nullptr);
  SYSTEMTIME st = {};
  if (!timeNew.GetAsSystemTime(st)) return FALSE;
  return SetTime(&st);
}
BOOL CDateTimeCtrl::GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const {
  SYSTEMTIME st[2] = {};
  GetRange(&st[0], &st[1]);
  if (pMinRange) *pMinRange = COleDateTime(st[0]);
  if (pMaxRange) *pMaxRange = COleDateTime(st[1]);
  return TRUE;
}
BOOL CDateTimeCtrl::SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange) {
  SYSTEMTIME st[2] = {};
  DWORD f = 0;
  if (pMinRange && pMinRange->GetAsSystemTime(st[0])) f |= GDTR_MIN;
  if (pMaxRange && pMaxRange->GetAsSystemTime(st[1])) f |= GDTR_MAX;
  return (BOOL)SEND(DTM_SETRANGE, f, st);
}
#endif

void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  // The object found may be a plain CWnd. The cast serves because the methods called here use
  // nothing but its window handle.
  CDateTimeCtrl* p = (CDateTimeCtrl*)CWnd::FromHandle(h);
  if (!p) return;
  // When saving with no date chosen, value stays as it was.
  if (pDX->m_bSaveAndValidate) p->GetTime(value);
  else p->SetTime(&value);
}
#ifdef AFX_HAS_OLEDATETIME
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  CDateTimeCtrl* p = (CDateTimeCtrl*)CWnd::FromHandle(h);
  if (!p) return;
  if (pDX->m_bSaveAndValidate) p->GetTime(value);
  else p->SetTime(value);
}
#endif
void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = (int)::SendMessage(h, TBM_GETPOS, 0, 0);
  else ::SendMessage(h, TBM_SETPOS, TRUE, value);
}

// ---- CMonthCalCtrl ----
BOOL CMonthCalCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(MONTHCAL_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CMonthCalCtrl::GetMinReqRect(RECT* pRect) const { return (BOOL)SEND(MCM_GETMINREQRECT, 0, pRect); }
BOOL CMonthCalCtrl::GetCurSel(LPSYSTEMTIME pDateTime) const { return (BOOL)SEND(MCM_GETCURSEL, 0, pDateTime); }
BOOL CMonthCalCtrl::SetCurSel(const LPSYSTEMTIME pDateTime) { return (BOOL)SEND(MCM_SETCURSEL, 0, pDateTime); }
BOOL CMonthCalCtrl::GetCurSel(CTime& refDateTime) const {
  SYSTEMTIME st = {};
  if (!GetCurSel(&st)) return FALSE;
  refDateTime = CTime(st);
  return TRUE;
}
BOOL CMonthCalCtrl::SetCurSel(const CTime& refDateTime) {
  SYSTEMTIME st = {};
  // A time that cannot be converted is refused before any message is sent.
  return refDateTime.GetAsSystemTime(st) && SetCurSel(&st);
}
BOOL CMonthCalCtrl::GetToday(LPSYSTEMTIME pDateTime) const { return (BOOL)SEND(MCM_GETTODAY, 0, pDateTime); }
void CMonthCalCtrl::SetToday(const LPSYSTEMTIME pDateTime) { SEND(MCM_SETTODAY, 0, pDateTime); }
BOOL CMonthCalCtrl::SetRange(const LPSYSTEMTIME pMinRange, const LPSYSTEMTIME pMaxRange) {
  SYSTEMTIME st[2] = {};
  DWORD f = 0;
  // The flag marks which limits are meant; a null one is left as the calendar has it.
  if (pMinRange) st[0] = *pMinRange, f |= GDTR_MIN;
  if (pMaxRange) st[1] = *pMaxRange, f |= GDTR_MAX;
  return (BOOL)SEND(MCM_SETRANGE, f, st);
}
DWORD CMonthCalCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const {
  SYSTEMTIME st[2] = {};
  DWORD r = (DWORD)SEND(MCM_GETRANGE, 0, st);
  if (pMinRange) *pMinRange = st[0];
  if (pMaxRange) *pMaxRange = st[1];
  return r;
}
BOOL CMonthCalCtrl::SetRange(const CTime* pMinRange, const CTime* pMaxRange) {
  SYSTEMTIME st[2] = {};
  DWORD f = 0;
  if (pMinRange && pMinRange->GetAsSystemTime(st[0])) f |= GDTR_MIN;
  if (pMaxRange && pMaxRange->GetAsSystemTime(st[1])) f |= GDTR_MAX;
  return (BOOL)SEND(MCM_SETRANGE, f, st);
}
BOOL CMonthCalCtrl::SetFirstDayOfWeek(int iDay, int* lpnOld) {
  // The former first day comes back in the low word, counted from Monday as 0.
  int old = (int)LOWORD(SEND(MCM_SETFIRSTDAYOFWEEK, 0, iDay));
  if (lpnOld) *lpnOld = old;
  return TRUE;
}
int CMonthCalCtrl::GetFirstDayOfWeek(BOOL* pbLocal) const {
  if (pbLocal) *pbLocal = FALSE;
  return (int)SEND(MCM_GETFIRSTDAYOFWEEK, 0, 0);
}
#ifdef AFX_HAS_OLEDATETIME
BOOL CMonthCalCtrl::GetCurSel(COleDateTime& refDateTime) const {
  SYSTEMTIME st = {};
  if (!GetCurSel(&st)) return FALSE;
  refDateTime = COleDateTime(st);
  return TRUE;
}
BOOL CMonthCalCtrl::SetCurSel(const COleDateTime& refDateTime) {
  SYSTEMTIME st = {};
  return refDateTime.GetAsSystemTime(st) && SetCurSel(&st);
}
#endif

// ---- CTabCtrl ----
BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TABCONTROL, nullptr, dwStyle, rect, pParentWnd, nID);
}
CImageList* CTabCtrl::GetImageList() const { return CImageList::FromHandle((HIMAGELIST)SEND(TCM_GETIMAGELIST, 0, 0)); }
CImageList* CTabCtrl::SetImageList(CImageList* pImageList) {
  // A null pointer takes the images away. The former list is returned, not freed, and stays with
  // its owner.
  return CImageList::FromHandle((HIMAGELIST)SEND(TCM_SETIMAGELIST, 0, pImageList ? pImageList->GetSafeHandle() : nullptr));
}
int CTabCtrl::GetItemCount() const { return (int)SEND(TCM_GETITEMCOUNT, 0, 0); }
BOOL CTabCtrl::GetItem(int nItem, TCITEM* pTabCtrlItem) const { return (BOOL)SEND(TCM_GETITEM, nItem, pTabCtrlItem); }
BOOL CTabCtrl::SetItem(int nItem, TCITEM* pTabCtrlItem) { return (BOOL)SEND(TCM_SETITEM, nItem, pTabCtrlItem); }
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const { return (BOOL)SEND(TCM_GETITEMRECT, nItem, lpRect); }
int CTabCtrl::GetCurSel() const { return (int)SEND(TCM_GETCURSEL, 0, 0); }
int CTabCtrl::SetCurSel(int nItem) { return (int)SEND(TCM_SETCURSEL, nItem, 0); }
int CTabCtrl::GetCurFocus() const { return GetCurSel(); }
void CTabCtrl::SetCurFocus(int nItem) { SetCurSel(nItem); }
int CTabCtrl::GetRowCount() const { return (int)SEND(TCM_GETROWCOUNT, 0, 0); }
LONG CTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem) { return (LONG)SEND(TCM_INSERTITEM, nItem, pTabCtrlItem); }
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
  TCITEM ti = {};
  ti.mask = TCIF_TEXT;
  // The cast drops const just to fit the structure; TCM_INSERTITEM copies the text and does not
  // write to it.
  ti.pszText = const_cast<LPSTR>(lpszItem);
  return InsertItem(nItem, &ti);
}
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  TCITEM ti = {};
  ti.mask = TCIF_TEXT | TCIF_IMAGE;
  ti.pszText = const_cast<LPSTR>(lpszItem);
  ti.iImage = nImage;
  return InsertItem(nItem, &ti);
}
BOOL CTabCtrl::DeleteItem(int nItem) { return (BOOL)SEND(TCM_DELETEITEM, nItem, 0); }
BOOL CTabCtrl::DeleteAllItems() { return (BOOL)SEND(TCM_DELETEALLITEMS, 0, 0); }
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect) { SEND(TCM_ADJUSTRECT, bLarger, lpRect); }
int CTabCtrl::HitTest(TCHITTESTINFO* pHitTestInfo) const { return (int)SEND(TCM_HITTEST, 0, pHitTestInfo); }
CSize CTabCtrl::SetItemSize(CSize size) {
  DWORD old = (DWORD)SEND(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
  // Width and height of the former size come back as two 16-bit halves.
  return CSize((short)LOWORD(old), (short)HIWORD(old));
}
void CTabCtrl::SetPadding(CSize size) { SEND(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy)); }
int CTabCtrl::SetMinTabWidth(int cx) { return (int)SEND(TCM_SETMINTABWIDTH, 0, cx); }
BOOL CTabCtrl::HighlightItem(int idItem, BOOL fHighlight) { return (BOOL)SEND(TCM_HIGHLIGHTITEM, idItem, MAKELONG(fHighlight, 0)); }
DWORD CTabCtrl::GetItemState(int nItem, DWORD dwMask) const {
  TCITEM ti = {};
  ti.mask = TCIF_STATE;
  ti.dwStateMask = dwMask;
  // A bad index also gives 0, so it cannot be told from a tab with none of the asked bits set.
  return SEND(TCM_GETITEM, nItem, &ti) ? ti.dwState : 0;
}
BOOL CTabCtrl::SetItemState(int nItem, DWORD dwMask, DWORD dwState) {
  TCITEM ti = {};
  ti.mask = TCIF_STATE;
  // Just the bits in dwMask change; mask and state must both be given for a bit to be set.
  ti.dwStateMask = dwMask;
  ti.dwState = dwState;
  return (BOOL)SEND(TCM_SETITEM, nItem, &ti);
}

// ---- CIPAddressCtrl ----
BOOL CIPAddressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_IPADDRESS, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CIPAddressCtrl::IsBlank() const { return (BOOL)SEND(IPM_ISBLANK, 0, 0); }
void CIPAddressCtrl::ClearAddress() { SEND(IPM_CLEARADDRESS, 0, 0); }
int CIPAddressCtrl::GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) {
  DWORD a = 0;
  // The result counts the filled fields; the address is split into bytes even if some were empty,
  // which then read as 0.
  int n = GetAddress(a);
  nField0 = (BYTE)FIRST_IPADDRESS(a);
  nField1 = (BYTE)SECOND_IPADDRESS(a);
  nField2 = (BYTE)THIRD_IPADDRESS(a);
  nField3 = (BYTE)FOURTH_IPADDRESS(a);
  return n;
}
int CIPAddressCtrl::GetAddress(DWORD& dwAddress) { return (int)SEND(IPM_GETADDRESS, 0, &dwAddress); }
void CIPAddressCtrl::SetAddress(DWORD dwAddress) { SEND(IPM_SETADDRESS, 0, dwAddress); }
void CIPAddressCtrl::SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3) {
  SetAddress((DWORD)MAKEIPADDRESS(nField0, nField1, nField2, nField3));
}
void CIPAddressCtrl::SetFieldFocus(WORD nField) { SEND(IPM_SETFOCUS, nField, 0); }
void CIPAddressCtrl::SetFieldRange(int nField, BYTE nLower, BYTE nUpper) {
  SEND(IPM_SETRANGE, nField, MAKEWORD(nLower, nUpper));
}

// ---- CStatusBarCtrl ----
BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(STATUSCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID);
}
// The type must lie above the low byte, which holds the pane; nPane 255 sets the simple mode's
// text.
BOOL CStatusBarCtrl::SetText(LPCTSTR lpszText, int nPane, int nType) { return (BOOL)SEND(SB_SETTEXT, nPane | nType, lpszText); }
CString CStatusBarCtrl::GetText(int nPane, int* pType) const {
  // The length is asked for first because SB_GETTEXT copies without a limit; the extra character
  // is for the closing zero.
  int n = GetTextLength(nPane, pType);
  CString s;
  SEND(SB_GETTEXT, nPane, s.GetBuffer(n + 1));
  s.ReleaseBuffer();
  return s;
}
int CStatusBarCtrl::GetTextLength(int nPane, int* pType) const {
  DWORD r = (DWORD)SEND(SB_GETTEXTLENGTH, nPane, 0);
  if (pType) *pType = HIWORD(r);
  return LOWORD(r);
}
BOOL CStatusBarCtrl::SetParts(int nParts, int* pWidths) { return (BOOL)SEND(SB_SETPARTS, nParts, pWidths); }
int CStatusBarCtrl::GetParts(int nParts, int* pParts) const { return (int)SEND(SB_GETPARTS, nParts, pParts); }
void CStatusBarCtrl::SetSimple(BOOL bSimple) { SEND(SB_SIMPLE, bSimple, 0); }
