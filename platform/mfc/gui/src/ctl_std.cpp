// The standard controls "Button", "Static", "Edit" and "ScrollBar" over Qt
// widgets, and their wrapper classes.
#include "internal.h"

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <functional>

namespace afxq {

// Builds Qt widgets that act as the Windows controls of four classes. CreateStdControl picks the
// widget and puts a ControlProc in w->control, whose Proc answers window messages from state it
// keeps and mirrors that state to the widget. Qt signals run the other way: they update the state
// and notify the parent. Guard flags stop the first path from setting off the second. A parent's
// handler may destroy the window, so code that goes on after a notification tests ImplOf on a
// saved handle. The wrapper classes at the end turn method calls into messages.
QString KeepCp932(const QString& typed, bool& rejected) {
  QString held;
  for (int i = 0; i < typed.size(); ++i) {
    // A surrogate pair is tested as one character, since half a pair has no form in any code page.
    // A high surrogate at the very end of the text is taken alone.
    int n = typed[i].isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
    QString one = typed.mid(i, n);
    // The loop's own step covers the first unit, so just the second unit of a pair is skipped
    // here.
    i += n - 1;
    // The conversion has no output buffer: it runs for this flag alone, which is set when a
    // character had to be replaced by the default one.
    BOOL lost = FALSE;
    ::WideCharToMultiByte(932, 0, reinterpret_cast<LPCWSTR>(one.utf16()), (int)one.size(), nullptr, 0, nullptr, &lost);
    if (lost)
      rejected = true;
    else
      held += one;
  }
  return held;
}

// An edit or a combo box asks its parent for its colours as it paints
// (WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC while read-only or disabled, which
// the parent may reflect to the control): a solid brush other than the
// default answer becomes the background and the text colour set on the
// question's DC the text's. The palette changes only when the answer does.
void ApplyControlColours(CWnd::Impl* w, QWidget* q, UINT msg) {
  // Without a live parent there is nobody to ask, and the palette stays as it is.
  if (!w || !ImplOf(w->Handle()) || !w->parent || !ImplOf(w->parent)) return;
  QColor back, text;
  {
    // The inner block ends the paint scope before the palette is touched. The colours leave it in
    // back and text, which stay invalid for "default answer".
    PaintScope painting;
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The DC starts with the default text colour, so a different colour read back after the
    // message shows that the parent set one. A parent that sets this same colour cannot be told
    // from one that sets none.
    const COLORREF defaultText = ::GetSysColor(COLOR_WINDOWTEXT);
    ::SetTextColor(dc, defaultText);
    HBRUSH br = (HBRUSH)::SendMessage(w->parent, msg, (WPARAM)dc, (LPARAM)w->Handle());
    const COLORREF t = ::GetTextColor(dc);
    ::DeleteDC(dc);
    // The parent's handler may have destroyed the control, in which case q must not be touched any
    // more.
    if (!ImplOf(w->Handle())) return;
    LOGBRUSH lb{};
    // The brush that counts as the default depends on the question: the dialog face for
    // WM_CTLCOLORSTATIC, the window colour for the others. Getting it back leaves the background
    // to the palette.
    const HBRUSH plain = ::GetSysColorBrush(msg == WM_CTLCOLORSTATIC ? COLOR_3DFACE : COLOR_WINDOW);
    if (br && br != plain && ::GetObject(br, sizeof lb, &lb) == (int)sizeof lb && lb.lbStyle == BS_SOLID)
      back = QC(lb.lbColor);
    if (t != defaultText && t != CLR_INVALID) text = QC(t);
  }
  QPalette pal = q->palette();
  // The fallback colours come from the application's palette and not from the widget's own, which
  // may still hold an earlier answer. That is how a control returns to its normal look when the
  // parent stops colouring it.
  const QPalette base = QApplication::palette(q);
  // A read-only or disabled single-line edit left to the default answer is
  // painted in the dialog face, as on Windows: a white box would look as if
  // it took typing.
  const bool quietLine = msg == WM_CTLCOLORSTATIC && qobject_cast<QLineEdit*>(q);
  QColor wantBack = back.isValid() ? back : base.color(quietLine ? QPalette::Window : QPalette::Base);
  QColor wantText = text.isValid() ? text : base.color(QPalette::Text);
  // Setting a palette asks for a repaint, and this function runs inside one. Without this test
  // each paint would bring on the next and the control would repaint for ever.
  if (pal.color(QPalette::Base) == wantBack && pal.color(QPalette::Text) == wantText &&
      pal.color(QPalette::Button) == (back.isValid() ? back : base.color(QPalette::Button)))
    return;
  pal.setColor(QPalette::Base, wantBack);
  pal.setColor(QPalette::Text, wantText);
  // The Button roles follow the same answer as Base and Text, for widgets that paint their field
  // with the button colours. The test above has to cover Button too, or a difference there would
  // go unnoticed.
  pal.setColor(QPalette::Button, back.isValid() ? back : base.color(QPalette::Button));
  pal.setColor(QPalette::ButtonText, text.isValid() ? text : base.color(QPalette::ButtonText));
  q->setPalette(pal);
}

namespace {


// ---- Button -----------------------------------------------------------------

// Check boxes and radio buttons react to a click anywhere in their window,
// not only on the box and its text.
template <class B>
class WholeRect : public B {
 public:
  using B::B;
 protected:
  // Qt's own test accepts just the indicator and the caption beside it, so a click in the empty
  // part of a wide check box would do nothing.
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

// ---- Captions that fit ---------------------------------------------------------

// The IPA fonts that stand in for the Windows Japanese fonts set kana and
// Latin letters a little wider than those, so a caption laid out for the
// Windows font may overrun its control by a few per cent. Such a caption is
// set condensed (down to 85 % of its width) so that it fits again; one that
// would need more keeps the control's font.
void FitCaption(QWidget* q, CWnd::Impl* w, const std::function<bool(const QFont&)>& fits) {
  // A control without a size has nothing to fit into; its font is left alone until a later call
  // finds it laid out.
  if (!q || q->width() <= 0 || q->height() <= 0) return;
  // The search starts from the font the window was given, not from the widget's present one, which
  // may be condensed already. A caption that has become shorter, or a control that has grown, so
  // gets its full width back.
  QFont base = FontFromHandle(w->font);
  QFont f = base;
  if (!fits(f)) {
    bool found = false;
    // The widths tried are 97, 94, 91, 88 and 85 per cent, and the first that fits wins, so the
    // caption is squeezed no more than it needs.
    for (int stretch = 97; stretch >= 85 && !found; stretch -= 3) {
      f.setStretch(stretch);
      found = fits(f);
    }
    if (!found) f = base;
  }
  // Setting an equal font would still make the widget work out its layout again for nothing.
  if (q->font() != f) q->setFont(f);
}

// Measures the label's text in the candidate font without setting it. An empty label or one that
// shows a picture counts as fitting, so its font is not condensed. The height of 100000 leaves the
// measured text free to grow downwards; the result is then compared with the real contents
// rectangle.
bool LabelFits(QLabel* l, const QFont& f) {
  if (l->text().trimmed().isEmpty() || !l->pixmap().isNull()) return true;
  QRect cr = l->contentsRect();
  int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
  QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, cr.width(), 100000), flags, l->text());
  return need.width() <= cr.width() && need.height() <= cr.height();
}

// Declared early because the fitting helpers measure captions without their mnemonic marks; the
// body stands with the static control.
QString StripPrefix(const QString& s);

// Where a button's style sets its caption, for a font.
QRect ButtonContents(QAbstractButton* b, const QFont& f) {
  // The option is filled by hand so that the style answers for font f, while the button itself
  // still has its old font. The style then takes off what the indicator or the push button's
  // border needs.
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.rect = b->rect();
  opt.fontMetrics = QFontMetrics(f);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  QStyle::SubElement se = qobject_cast<QCheckBox*>(b)      ? QStyle::SE_CheckBoxContents
                          : qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                           : QStyle::SE_PushButtonContents;
  return b->style()->subElementRect(se, &opt, b);
}

// Qt's buttons set their caption on one line. A BS_MULTILINE caption is
// broken into lines at the width of the control's text area, as Windows
// breaks it: between words, else between any two characters (Japanese has
// no spaces).
QString WrappedCaption(QAbstractButton* b, const QFont& f, const QString& text) {
  int width = ButtonContents(b, f).width();
  // With no room for text there is no width to break at, and a layout of width zero could give one
  // line per character.
  if (width <= 0) return text;
  QStringList lines;
  for (const QString& para : text.split('\n')) {
    QTextLayout layout(para, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    bool any = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      // The space at which a line was broken stays at its end in the layout. It is trimmed so that
      // it neither shifts a centred line nor counts in the width that LinesFit measures.
      lines << para.mid(line.textStart(), line.textLength()).trimmed();
      any = true;
    }
    layout.endLayout();
    // A paragraph that yields no line still adds an empty one, so blank lines in the caption keep
    // their height.
    if (!any) lines << QString();
  }
  return lines.join('\n');
}

// Whether a caption fits its button on the lines its own line breaks give.
bool LinesFit(QAbstractButton* b, const QFont& f) {
  QRect cr = ButtonContents(b, f);
  QFontMetrics fm(f);
  // The marks are removed before measuring because a lone "&" is drawn as an underline and takes
  // no width.
  const QStringList lines = StripPrefix(b->text()).split('\n');
  for (const QString& line : lines)
    if (fm.horizontalAdvance(line) > cr.width()) return false;
  // The lines are one line spacing apart and the last needs just its height. With a spacing of 15
  // and a height of 14, two lines need 15 * 1 + 14 = 29 pixels.
  return fm.lineSpacing() * ((int)lines.size() - 1) + fm.height() <= cr.height();
}

// Tests a caption against the area the style leaves for it, as ButtonContents does, with the text
// measured without its mnemonic marks. A blank caption fits at once, which keeps the control's own
// font.
bool ButtonFits(QAbstractButton* b, const QFont& f, bool wrap) {
  QString text = StripPrefix(b->text());
  if (text.trimmed().isEmpty()) return true;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.fontMetrics = QFontMetrics(f);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  QStyle::SubElement se = qobject_cast<QCheckBox*>(b)      ? QStyle::SE_CheckBoxContents
                          : qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                           : QStyle::SE_PushButtonContents;
  QRect cr = b->style()->subElementRect(se, &opt, b);
  if (!opt.icon.isNull() && se == QStyle::SE_PushButtonContents) cr.setWidth(cr.width() - opt.iconSize.width() - 4);
  QFontMetrics fm(f);
  QRect need = wrap ? fm.boundingRect(QRect(0, 0, cr.width(), 100000), Qt::TextWordWrap, text)
                    : QRect(0, 0, fm.horizontalAdvance(text), fm.height());
  return need.width() <= cr.width() && need.height() <= cr.height();
}

// A group box drawn as the Windows control draws it: the etched frame's top
// line runs through the middle of the caption's first line, and the caption
// is set on the dialog face over it, a little in from the left. (Qt's styles
// put the caption above the frame and the frame's top line lower down,
// through the controls laid out inside the box for the Windows geometry.)
constexpr int kGroupCaptionLeft = 8;

// Paints the whole box itself and never calls QGroupBox's painting. The title, font and enabled
// state are still those of the base class, so WM_SETTEXT and FitCaption work on it as on any group
// box.
class WinGroupBox : public QGroupBox {
 public:
  WinGroupBox(CWnd::Impl* w, QWidget* parent) : QGroupBox(parent), m_w(w) {
    // The form walk reads where the caption starts.
    setProperty("afx-caption-left", kGroupCaptionLeft);
  }
  // The y of the frame's top line for a font.
  static int FrameTop(const QFontMetrics& fm) { return std::max(0, fm.height() / 2 - 1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFontMetrics fm(font());
    const QPalette& pal = palette();
    int top = FrameTop(fm);
    // The two pixels taken off make room for both lines. A one-pixel outline reaches one pixel
    // past the rectangle's size, so in a box 100 wide the dark frame runs from x = 0 to 98 and the
    // light one, moved by one, from 1 to 99, the last pixel there is.
    QRect frame(0, top, width() - 2, height() - top - 2);
    // Etched: a shadow line and a light line one pixel right and below.
    p.setPen(QPen(pal.color(QPalette::Light), 1));
    p.drawRect(frame.translated(1, 1));
    p.setPen(QPen(pal.color(QPalette::Dark), 1));
    p.drawRect(frame);
    QString text = title();
    if (StripPrefix(text).isEmpty()) return;
    QRect caption(kGroupCaptionLeft, 0, fm.horizontalAdvance(StripPrefix(text)), fm.height());
    // The order matters: the fill wipes the frame's top line behind the caption, with two pixels
    // to spare on either side, and the text is then drawn on the cleared ground.
    p.fillRect(caption.adjusted(-2, 0, 2, 0), CaptionBack());
    // The style gets the text with its marks, because TextShowMnemonic turns "&" into the
    // underline. The rectangle was measured without them.
    style()->drawItemText(&p, caption, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic), pal, isEnabled(),
                          text, QPalette::WindowText);
  }

 private:
  // The caption's ground: the brush the owner answers for it
  // (WM_CTLCOLORSTATIC, as the Windows group box asks), else the dialog face.
  QColor CaptionBack() const {
    COLORREF face = ::GetSysColor(COLOR_3DFACE);
    CWnd::Impl* w = m_w;
    // The dialog face also serves while the box has no live parent to ask.
    if (!w || !ImplOf(w->Handle()) || !w->parent || !ImplOf(w->parent)) return QC(face);
    PaintScope painting;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBRUSH br = (HBRUSH)::SendMessage(w->parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)w->Handle());
    ::DeleteDC(dc);
    LOGBRUSH lb{};
    // The brush is read and not deleted; it belongs to the window that answered. A brush that is
    // null or not solid gives no single colour, so the face is used.
    if (br && ::GetObject(br, sizeof lb, &lb) == (int)sizeof lb && lb.lbStyle == BS_SOLID) return QC(lb.lbColor);
    return QC(face);
  }

  CWnd::Impl* m_w;
};

// The caption starts at kGroupCaptionLeft and has two pixels of cleared ground after it, so a text
// 80 wide needs a box of at least 8 + 80 + 2 = 90.
bool GroupFits(QGroupBox* g, const QFont& f) {
  QString text = StripPrefix(g->title());
  if (text.trimmed().isEmpty()) return true;
  return kGroupCaptionLeft + QFontMetrics(f).horizontalAdvance(text) + 2 <= g->width();
}

// State and messages of a "Button" of any type. NewButton sets exactly one of btn, group and
// drawn, and the code tests these pointers to learn which kind of widget it has. The type is read
// from w->style at each message, so a BM_SETSTYLE takes effect without a new widget.
class ButtonProc : public ControlProc {
 public:
  QAbstractButton* btn = nullptr;
  QGroupBox* group = nullptr;
  QWidget* drawn = nullptr;  // owner-drawn buttons paint through the parent
  // This is the check state that counts. Qt's own state is a copy that Sync writes, and it changes
  // here just through BM_SETCHECK and Clicked.
  int check = BST_UNCHECKED;
  // tracking means that a press began on an owner-drawn button and its release is still to come.
  // guard is set while Sync writes to the widget. skipClick makes the clicked handler swallow one
  // click after a double click has been reported.
  bool pushed = false, tracking = false, focus = false, guard = false, skipClick = false;
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;

  static UINT Type(CWnd::Impl* w) { return w->style & BS_TYPEMASK; }
  static bool IsCheckType(UINT t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
  }
  static bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

  // Copies check to whichever widget shows it. Qt toggles a checkable button by itself before it
  // reports the click, so this call also undoes that toggle for types whose check the program
  // manages, such as BS_CHECKBOX.
  void Sync(CWnd::Impl* w) {
    guard = true;
    if (auto* cb = qobject_cast<QCheckBox*>(btn)) {
      cb->setTristate(Type(w) == BS_3STATE || Type(w) == BS_AUTO3STATE);
      cb->setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                                         : Qt::Unchecked);
    } else if (auto* rb = qobject_cast<QRadioButton*>(btn)) {
      rb->setChecked(check == BST_CHECKED);
    } else if (btn && btn->isCheckable()) {
      btn->setChecked(check == BST_CHECKED);  // BS_PUSHLIKE check boxes and radio buttons
    }
    guard = false;
    if (drawn) drawn->update();
  }

  // Auto radio buttons: the others of the group (WS_GROUP bounds it) lose the check.
  void Refit(CWnd::Impl* w) override {
    if (group) FitCaption(group, w, [this](const QFont& f) { return GroupFits(group, f); });
    else if (btn && btn->icon().isNull()) {
      // The lines are first given the caption's own breaks again, because an earlier call may have
      // left breaks made for another width or font in the widget.
      if ((w->style & BS_MULTILINE) && !(w->style & (BS_ICON | BS_BITMAP))) {
        // The caption's own lines, set a little narrower if need be; when
        // they still do not fit, broken at the width as well.
        const QString own = Q(w->text.c_str());
        auto fits = [this](const QFont& f) { return LinesFit(btn, f); };
        if (btn->text() != own) btn->setText(own);
        FitCaption(btn, w, fits);
        if (!fits(btn->font())) {
          // The breaks are worked out for the full-width font, and FitCaption then starts from
          // that font again. If the wrapped lines are too high, it may still condense them.
          btn->setText(WrappedCaption(btn, FontFromHandle(w->font), own));
          FitCaption(btn, w, fits);
        }
      } else {
        FitCaption(btn, w, [this](const QFont& f) { return ButtonFits(btn, f, false); });
      }
    }
  }

  // Takes the check from the other auto radio buttons between two WS_GROUP marks. With siblings A
  // (WS_GROUP), B, C (WS_GROUP) and D, a click on B walks back to A, then forward, and stops at C,
  // so D keeps its check. If no sibling before this one has the style, the group starts at the
  // first child.
  void UncheckGroup(CWnd::Impl* w) {
    std::vector<HWND> sib = ChildrenOf(w->parent);
    int me = -1;
    for (size_t i = 0; i < sib.size(); ++i)
      if (sib[i] == w->Handle()) me = (int)i;
    if (me < 0) return;
    int first = me;
    while (first > 0 && !(ImplOf(sib[first])->style & WS_GROUP)) --first;
    for (int i = first; i < (int)sib.size(); ++i) {
      CWnd::Impl* o = ImplOf(sib[i]);
      // The messages sent in this loop may end in program code that destroys a sibling, so handles
      // from the list are looked up again as they are reached.
      if (!o) continue;
      if (i > first && (o->style & WS_GROUP)) break;
      // Plain BS_RADIOBUTTON siblings are left alone, since the program sets their checks.
      // BM_SETCHECK does not notify the parent, so the buttons that lose the check send no
      // BN_CLICKED.
      if (i == me || o->className != "Button" || Type(o) != BS_AUTORADIOBUTTON) continue;
      ::SendMessage(sib[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }

  // The one place where a user's click changes the check, for Qt buttons and owner-drawn ones
  // alike. The new state is stored and shown before BN_CLICKED goes out, so a handler that calls
  // GetCheck reads the new value.
  void Clicked(CWnd::Impl* w) {
    HWND h = w->Handle();
    switch (Type(w)) {
      case BS_AUTOCHECKBOX: check = check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
      // Runs through unchecked (0), checked (1) and indeterminate (2), then back to 0.
      case BS_AUTO3STATE: check = (check + 1) % 3; break;
      case BS_AUTORADIOBUTTON:
        check = BST_CHECKED;
        UncheckGroup(w);
        break;
      default: break;
    }
    Sync(w);
    // UncheckGroup sends messages, and the window may not have outlived them.
    if (ImplOf(h)) NotifyCommand(w, BN_CLICKED);
  }

  LRESULT Proc(CWnd::Impl* w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    UINT t = Type(w);
    switch (msg) {
      case BM_GETCHECK: return (IsCheckType(t) || IsRadioType(t)) ? check : 0;
      case BM_SETCHECK:
        if (IsCheckType(t) || IsRadioType(t)) {
          check = (int)wp;
          // A two-state button has no third look, so 2 becomes a plain check.
          if (check == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) check = BST_CHECKED;
          Sync(w);
        }
        return 0;
      // The check fills the two lowest bits and the flags lie above it, so a checked button with
      // the focus gives 1 | 8 = 9.
      case BM_GETSTATE: return check | (pushed ? BST_PUSHED : 0) | (focus ? BST_FOCUS : 0);
      case BM_SETSTATE:
        pushed = wp != 0;
        if (btn) btn->setDown(pushed);
        if (drawn) drawn->update();
        return 0;
      case BM_SETSTYLE: {
        // The message carries button styles in the low word; the window styles in the high word,
        // such as WS_VISIBLE and WS_GROUP, have to survive it.
        w->style = (w->style & 0xFFFF0000u) | (DWORD)(wp & 0xFFFF);
        OnStyleChanged(w);
        return 0;
      }
      case BM_CLICK:
        if (!w->widget || !w->widget->isEnabled()) return 0;
        // A Qt button is clicked through Qt, so its clicked signal leads to Clicked as with the
        // mouse. An owner-drawn one has no such signal and is called directly. A group box ignores
        // the message.
        if (btn) btn->click();
        else if (!group) Clicked(w);
        return 0;
      case BM_SETIMAGE: {
        // The old handle goes back to the caller and is not deleted here. The widget gets a pixmap
        // made from the image, while the handle is kept to answer BM_GETIMAGE.
        HANDLE old = image;
        image = (HANDLE)lp;
        imageType = (UINT)wp;
        if (btn) {
          QPixmap pm;
          if (image && imageType == IMAGE_ICON) pm = IconPixmap((HICON)image);
          else if (image) if (QImage* img = BitmapImage((HBITMAP)image)) pm = QPixmap::fromImage(*img);
          // With a null handle the pixmap is empty, which takes the icon off the button.
          btn->setIcon(QIcon(pm));
          btn->setIconSize(pm.size());
          if (w->style & (BS_ICON | BS_BITMAP)) btn->setText(QString());
        }
        return (LRESULT)old;
      }
      case BM_GETIMAGE: return (LRESULT)image;
      case WM_SETTEXT:
        // The text is stored before Refit runs, which takes a multi-line caption from w->text and
        // not from the widget.
        w->text = lp ? (LPCTSTR)lp : "";
        // An icon or bitmap button shows its image only, never its text.
        if (btn && !(w->style & (BS_ICON | BS_BITMAP))) btn->setText(Q(w->text.c_str()));
        if (group) group->setTitle(Q(w->text.c_str()));
        if (drawn) drawn->update();
        Refit(w);
        return TRUE;
      case WM_SETFOCUS:
        focus = true;
        if (w->style & BS_NOTIFY) NotifyCommand(w, BN_SETFOCUS);
        if (drawn) drawn->update();
        handled = false;
        return 0;
      case WM_KILLFOCUS:
        focus = false;
        if (w->style & BS_NOTIFY) NotifyCommand(w, BN_KILLFOCUS);
        if (drawn) drawn->update();
        handled = false;
        return 0;
      case WM_LBUTTONDBLCLK:
        if (IsRadioType(t) || t == BS_OWNERDRAW || (w->style & BS_NOTIFY)) {
          NotifyCommand(w, BN_DOUBLECLICKED);
          // With a Qt button the double click is followed by a clicked signal of its own. The flag
          // makes the handler in NewButton drop it, so the parent does not get BN_CLICKED on top
          // of BN_DOUBLECLICKED.
          skipClick = btn != nullptr;
          return 0;
        }
        if (drawn) return Proc(w, WM_LBUTTONDOWN, wp, lp, handled);
        break;
      case WM_LBUTTONDOWN:
        if (drawn) {
          pushed = tracking = true;
          drawn->update();
          return 0;
        }
        break;
      case WM_LBUTTONUP:
        if (drawn && tracking) {
          tracking = false;
          pushed = false;
          drawn->update();
          // The casts keep the sign: a release one pixel left of the button arrives as 0xFFFF and
          // must read as -1, outside the rectangle, and not as 65535.
          QPoint p((short)LOWORD(lp), (short)HIWORD(lp));
          // A release outside the button lets it come up without a click, which is how a user
          // takes a press back.
          if (drawn->rect().contains(p)) Clicked(w);
          return 0;
        }
        break;
      case WM_KEYUP:
        if (drawn && wp == VK_SPACE) Clicked(w);
        break;
      case WM_GETDLGCODE: {
        UINT c = DLGC_BUTTON;
        if (t == BS_DEFPUSHBUTTON) c |= DLGC_DEFPUSHBUTTON;
        else if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) c |= DLGC_UNDEFPUSHBUTTON;
        if (IsRadioType(t)) c |= DLGC_RADIOBUTTON;
        if (t == BS_GROUPBOX) c = DLGC_STATIC;
        return c;
      }
      default: break;
    }
    handled = false;
    return 0;
  }

  void OnStyleChanged(CWnd::Impl* w) override {
    // The default look can move from button to button while a dialog runs; this brings Qt's flag
    // in line with the style.
    if (auto* pb = qobject_cast<QPushButton*>(btn)) pb->setDefault(Type(w) == BS_DEFPUSHBUTTON);
    if (drawn) drawn->update();
  }
  bool CustomPaint() const override { return drawn != nullptr; }
};

// Owner-drawn buttons and statics: the parent draws them on WM_DRAWITEM.
class OwnerDrawWidget : public QWidget {
 public:
  OwnerDrawWidget(CWnd::Impl* w, UINT type, QWidget* parent) : QWidget(parent), m_w(w), m_type(type) {
    // The image covers the whole widget, so Qt need not clear it first, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (type == ODT_BUTTON) setFocusPolicy(Qt::StrongFocus);
  }
  CWnd::Impl* m_w;
  UINT m_type;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!ImplOf(m_w->Handle())) return;
    PaintScope painting;
    UINT state = 0;
    // A static has another kind of ControlProc, so the cast gives null and just the disabled state
    // can be reported for it.
    if (auto* bp = dynamic_cast<ButtonProc*>(m_w->control.get())) {
      if (bp->pushed) state |= ODS_SELECTED;
      if (bp->focus) state |= ODS_FOCUS;
    }
    if (!isEnabled()) state |= ODS_DISABLED;
    QImage img = OwnerDraw(m_w, m_type, 0, ODA_DRAWENTIRE, state, 0, size());
    QPainter p(this);
    p.drawImage(0, 0, img);
  }
};

QWidget* NewButton(CWnd::Impl* w, QWidget* parent) {
  auto* proc = new ButtonProc;
  // From here the window's control pointer owns the proc. The lambdas below hold it as a raw
  // pointer, with the button as their context, so they are disconnected when the widget goes.
  w->control.reset(proc);
  UINT t = ButtonProc::Type(w);
  QWidget* q = nullptr;
  if (t == BS_OWNERDRAW) {
    proc->drawn = new OwnerDrawWidget(w, ODT_BUTTON, parent);
    return proc->drawn;
  }
  if (t == BS_GROUPBOX) {
    proc->group = new WinGroupBox(w, parent);
    // A group box lies over the controls inside it as a sibling, so the mouse has to pass through
    // to them.
    proc->group->setAttribute(Qt::WA_TransparentForMouseEvents);
    proc->group->setFocusPolicy(Qt::NoFocus);
    return proc->group;
  }
  if (ButtonProc::IsCheckType(t) && !(w->style & BS_PUSHLIKE)) {
    proc->btn = new WholeRect<QCheckBox>(parent);
  } else if (ButtonProc::IsRadioType(t) && !(w->style & BS_PUSHLIKE)) {
    auto* rb = new WholeRect<QRadioButton>(parent);
    // Qt would make all radio buttons under one parent exclude each other. Groups are bounded by
    // WS_GROUP instead, and UncheckGroup does that work.
    rb->setAutoExclusive(false);
    proc->btn = rb;
  } else {
    auto* pb = new QPushButton(parent);
    // Otherwise Qt would give the default role to a push button with the focus in a dialog,
    // although its style does not say so.
    pb->setAutoDefault(false);
    pb->setDefault(t == BS_DEFPUSHBUTTON);
    // A check box or radio button with BS_PUSHLIKE ends up here and shows its check as a button
    // that stays down.
    pb->setCheckable(ButtonProc::IsCheckType(t) || ButtonProc::IsRadioType(t));
    proc->btn = pb;
  }
  q = proc->btn;
  QObject::connect(proc->btn, &QAbstractButton::clicked, proc->btn, [w, proc]() {
    if (proc->guard || !ImplOf(w->Handle())) return;
    if (proc->skipClick) {
      proc->skipClick = false;
      // Qt has toggled the button for the click that is dropped, so the stored check is written
      // back.
      proc->Sync(w);
      return;
    }
    proc->Clicked(w);
  });
  // Qt tracks the mouse for its own buttons; the two signals keep pushed right for BM_GETSTATE, as
  // the mouse messages do for drawn ones.
  QObject::connect(proc->btn, &QAbstractButton::pressed, proc->btn, [proc]() { proc->pushed = true; });
  QObject::connect(proc->btn, &QAbstractButton::released, proc->btn, [proc]() { proc->pushed = false; });
  return q;
}

// ---- Static -----------------------------------------------------------------

// Removes the mnemonic prefix characters ("&&" stays one ampersand).
QString StripPrefix(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QChar('&')) {
      // The second "&" of a pair is skipped along with the first, so "A&&B&C" becomes "A&BC". A
      // lone mark at the end of the text is dropped.
      if (i + 1 < s.size() && s[i + 1] == QChar('&')) out += QChar('&'), ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

// A static text asks its parent for its colours as it paints
// (WM_CTLCOLORSTATIC, which the parent may reflect to the control): a brush
// other than the dialog face fills the control (colour swatches and
// information panes are statics that answer with a brush of their own), and
// the text colour set on the question's DC is the text's.
class ColorLabel : public QLabel {
 public:
  ColorLabel(CWnd::Impl* w, QWidget* parent) : QLabel(parent), m_w(w) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    CWnd::Impl* w = m_w;
    if (w && ImplOf(w->Handle()) && w->parent && ImplOf(w->parent)) {
      PaintScope painting;
      HDC dc = ::CreateCompatibleDC(nullptr);
      const COLORREF defaultText = ::GetSysColor(COLOR_WINDOWTEXT);
      ::SetTextColor(dc, defaultText);
      HBRUSH br = (HBRUSH)::SendMessage(w->parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)w->Handle());
      const COLORREF text = ::GetTextColor(dc);
      ::DeleteDC(dc);
      LOGBRUSH lb{};
      if (br && br != ::GetSysColorBrush(COLOR_3DFACE) && ::GetObject(br, sizeof lb, &lb) == (int)sizeof lb &&
          lb.lbStyle == BS_SOLID) {
        // The painter must be gone before QLabel's painting opens its own on the same widget, so
        // it lives in this block. The fill comes first and the text is drawn over it.
        QPainter p(this);
        p.fillRect(rect(), QC(lb.lbColor));
      }
      // The palette changes only when the answer does, so the repaint it
      // asks for finds nothing more to change.
      QColor want = text == defaultText || text == CLR_INVALID ? QColor() : QC(text);
      // An invalid colour stands for the default in both want and m_text, so a label that is never
      // coloured does not touch its palette.
      if (want != m_text) {
        m_text = want;
        QPalette pal = palette();
        if (want.isValid()) pal.setColor(QPalette::WindowText, want);
        else pal.setColor(QPalette::WindowText, QApplication::palette(this).color(QPalette::WindowText));
        setPalette(pal);
      }
    }
    QLabel::paintEvent(e);
  }

 private:
  CWnd::Impl* m_w;
  QColor m_text;
};

// State and messages of a "Static". NewStatic sets either label or drawn. The image handle is kept
// whatever the type is, so that STM_GETIMAGE can return it even when ShowImage has nothing to
// show.
class StaticProc : public ControlProc {
 public:
  QLabel* label = nullptr;
  QWidget* drawn = nullptr;
  HANDLE image = nullptr;

  void ShowImage(CWnd::Impl* w) {
    if (!label) return;
    UINT t = w->style & SS_TYPEMASK;
    // The pixmap stays empty unless the image and the static's type agree, and setting an empty
    // one clears the label.
    QPixmap pm;
    if (image && t == SS_ICON) pm = IconPixmap((HICON)image);
    else if (image && t == SS_BITMAP)
      if (QImage* img = BitmapImage((HBITMAP)image)) pm = QPixmap::fromImage(*img);
    label->setPixmap(pm);
    // A picture static takes the size of its picture. SS_CENTERIMAGE and SS_REALSIZECONTROL keep
    // the size the control was given.
    if (!pm.isNull() && !(w->style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) && label->parentWidget())
      label->resize(pm.size());
  }

  LRESULT Proc(CWnd::Impl* w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    UINT t = w->style & SS_TYPEMASK;
    switch (msg) {
      case STM_SETICON:
      case STM_SETIMAGE: {
        HANDLE old = image;
        // The two messages carry the handle in different places: STM_SETICON in wParam,
        // STM_SETIMAGE in lParam, with the image type in wParam.
        image = msg == STM_SETICON ? (HANDLE)wp : (HANDLE)lp;
        ShowImage(w);
        return (LRESULT)old;
      }
      case STM_GETICON:
      case STM_GETIMAGE: return (LRESULT)image;
      case WM_SETTEXT: {
        w->text = lp ? (LPCTSTR)lp : "";
        // A picture or frame keeps its text in w->text but does not show it, since setting a text
        // on a QLabel would remove its pixmap.
        if (label && (t <= SS_RIGHT || t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP)) {
          QString s = Q(w->text.c_str());
          label->setText((w->style & SS_NOPREFIX) ? s : StripPrefix(s));
        }
        if (drawn) drawn->update();
        Refit(w);
        return TRUE;
      }
      case WM_LBUTTONUP:
        if (w->style & SS_NOTIFY) NotifyCommand(w, STN_CLICKED);
        break;
      case WM_LBUTTONDBLCLK:
        if (w->style & SS_NOTIFY) NotifyCommand(w, STN_DBLCLK);
        break;
      case WM_GETDLGCODE: return DLGC_STATIC;
      default: break;
    }
    handled = false;
    return 0;
  }
  bool CustomPaint() const override { return drawn != nullptr; }
  void Refit(CWnd::Impl* w) override {
    if (label) FitCaption(label, w, [this](const QFont& f) { return LabelFits(label, f); });
  }
};

QWidget* NewStatic(CWnd::Impl* w, QWidget* parent) {
  auto* proc = new StaticProc;
  w->control.reset(proc);
  UINT t = w->style & SS_TYPEMASK;
  // A static without SS_NOTIFY is transparent to the mouse: a click goes to
  // the window beneath it (a page under a frame, the dialog itself).
  const bool transparent = !(w->style & SS_NOTIFY);
  if (t == SS_OWNERDRAW) {
    proc->drawn = new OwnerDrawWidget(w, ODT_STATIC, parent);
    proc->drawn->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    return proc->drawn;
  }
  // Pictures and frames keep their own look; texts (and empty texts that
  // stand as swatches) take the colours their parent answers.
  QLabel* l = (t <= SS_RIGHT || t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP) ? new ColorLabel(w, parent) : new QLabel(parent);
  proc->label = l;
  l->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
  // A QLabel otherwise guesses the format, and a caption that looks like HTML would lose its tags.
  l->setTextFormat(Qt::PlainText);
  switch (t) {
    // The centred, right and left types break long text into lines; the two types below stay on
    // one line and are cut off at the edge.
    case SS_CENTER: l->setAlignment(Qt::AlignHCenter | Qt::AlignTop); l->setWordWrap(true); break;
    case SS_RIGHT: l->setAlignment(Qt::AlignRight | Qt::AlignTop); l->setWordWrap(true); break;
    case SS_LEFT: l->setAlignment(Qt::AlignLeft | Qt::AlignTop); l->setWordWrap(true); break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: l->setAlignment(Qt::AlignLeft | Qt::AlignTop); break;
    case SS_ICON:
    case SS_BITMAP:
      l->setAlignment((w->style & SS_CENTERIMAGE) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
      break;
    case SS_ETCHEDHORZ: l->setFrameStyle(QFrame::HLine | QFrame::Sunken); break;
    case SS_ETCHEDVERT: l->setFrameStyle(QFrame::VLine | QFrame::Sunken); break;
    case SS_ETCHEDFRAME: l->setFrameStyle(QFrame::Box | QFrame::Sunken); break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      int sys = t == SS_BLACKFRAME ? COLOR_WINDOWFRAME : t == SS_GRAYFRAME ? COLOR_3DSHADOW : COLOR_3DHIGHLIGHT;
      l->setStyleSheet(QString("QLabel { border: 1px solid %1; }").arg(QC(GetSysColor(sys)).name()));
      break;
    }
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
      int sys = t == SS_BLACKRECT ? COLOR_WINDOWFRAME : t == SS_GRAYRECT ? COLOR_3DSHADOW : COLOR_3DHIGHLIGHT;
      // A label does not paint its background by default, so the palette colour alone would not
      // show.
      l->setAutoFillBackground(true);
      QPalette pal = l->palette();
      pal.setColor(QPalette::Window, QC(GetSysColor(sys)));
      l->setPalette(pal);
      break;
    }
    default: break;
  }
  // This comes after the switch because it replaces the frame style chosen there.
  if (w->style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return l;
}

// ---- Edit -------------------------------------------------------------------

class EditProc : public ControlProc {
 public:
  // NewEdit sets either line or multi, and the methods below hide the difference. They work with
  // Qt positions (UTF-16 units, one per line end), while messages use byte positions of the
  // Windows text (two bytes per line end). ToBytes and ToQ convert between the two.
  QLineEdit* line = nullptr;
  QPlainTextEdit* multi = nullptr;
  UINT limit = 0x7FFFFFFE;  // bytes the user may type (EM_LIMITTEXT)
  // guard is set while the class changes the widget itself. created holds back notifications until
  // the first WM_SETTEXT is done. hasFocus keeps a repeated focus message from notifying the
  // parent again.
  bool modified = false, guard = false, created = false, hasFocus = false;
  QString prev;             // text before the user's last edit
  char passwordChar = '*';
  // One level of undo, as the Windows edit keeps; undoing again redoes. A
  // run of typing keeps the whole text before it (undoAt < 0); a replacement
  // keeps only what it took out (undoText) and put in (undoPut) at undoAt.
  QString undoText, undoPut;
  int undoAt = -1;
  bool undoValid = false, typing = false;
  // Length of the Windows text in bytes (CP932, CR LF line ends), or -1
  // when it has to be counted again. Replacements keep it up to date, so a
  // log that grows line by line never converts its whole text.
  mutable int bytes = -1;
  // Set by CreateLabelEdit for an edit that renames something in place; empty in an ordinary edit.
  // FinishLabel calls it once, with true to accept the text.
  std::function<void(bool, const std::string&)> labelDone;

  bool Multi() const { return multi != nullptr; }
  QString Text() const { return multi ? multi->toPlainText() : line->text(); }
  // Length of Text() without building it.
  int QLength() const { return multi ? multi->document()->characterCount() - 1 : (int)line->text().size(); }
  int Bytes() const {
    if (bytes < 0) bytes = TextBytes(Text());
    return bytes;
  }
  // Windows text: lines end with CR LF in multi-line edits.
  std::string WinText() const {
    std::string s = AS(Text());
    if (!multi) return s;
    std::string out;
    for (char c : s) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }
  static QString FromWin(const std::string& s) {
    std::string t;
    // A CR goes just when an LF follows it, since Qt's text has a single character for a line end.
    // A CR on its own is kept.
    for (size_t i = 0; i < s.size(); ++i)
      if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) t += s[i];
    return Q(t.c_str());
  }
  // A Qt position becomes a byte offset; each line end before it adds one byte for its CR. In "a",
  // a two-byte kana, a line end and "b", position 3 becomes 1 + 2 + 1 + 1 = 5.
  int ToBytes(int qi) const {
    if (qi >= QLength()) return Bytes();
    QString t = Text();
    int b = QIndexToBytes(t, qi);
    if (multi) b += (int)t.left(qi).count(QChar('\n'));
    return b;
  }
  // Rounds an offset inside a character up to the position after it. With "a", a two-byte kana and
  // "b", offset 2 passes the sums 0 and 1 and stops at 3, which is position 2, behind the kana.
  int ToQ(int bytes) const {
    if (bytes >= Bytes()) return QLength();
    QString t = Text();
    int acc = 0;
    for (int i = 0; i < t.size(); ++i) {
      if (acc >= bytes) return i;
      acc += (int)AS(t.mid(i, 1)).size() + ((multi && t[i] == QChar('\n')) ? 1 : 0);
    }
    return (int)t.size();
  }
  int TextBytes(const QString& s) const {
    return (int)AS(s).size() + (multi ? (int)s.count(QChar('\n')) : 0);
  }
  void GetSel(int& s, int& e) const {
    if (multi) {
      QTextCursor c = multi->textCursor();
      s = c.selectionStart();
      e = c.selectionEnd();
    } else if (line->hasSelectedText()) {
      s = line->selectionStart();
      e = s + (int)line->selectedText().size();
    } else {
      s = e = line->cursorPosition();
    }
  }
  void SetSelQ(int s, int e) {
    if (multi) {
      QTextCursor c = multi->textCursor();
      c.setPosition(s);
      // The anchor goes to s and the caret to e, so a later Shift and arrow key moves the end of
      // the selection.
      c.setPosition(e, QTextCursor::KeepAnchor);
      multi->setTextCursor(c);
    } else {
      line->setSelection(s, e - s);
      // An empty selection does not say where the caret goes, so it is placed separately.
      if (s == e) line->setCursorPosition(s);
    }
  }
  void SetTextQ(const QString& s) {
    guard = true;
    if (multi) multi->setPlainText(s);
    else if (line->text() == s) line->deselect();  // the same text is not painted again
    else line->setText(s);
    guard = false;
    // prev has to follow a change made by the program as well; otherwise UserEdited would take
    // this text for part of the user's next edit.
    prev = Text();
    bytes = -1;
  }
  void Notify(CWnd::Impl* w, bool change) {
    if (!created) return;
    // The handle is saved because w may be gone once the EN_UPDATE handler returns.
    HWND h = w->Handle();
    NotifyCommand(w, EN_UPDATE);
    if (change && ImplOf(h)) NotifyCommand(w, EN_CHANGE);
  }

  // Filters what the user typed: ES_NUMBER, case styles and the byte limit.
  void UserEdited(CWnd::Impl* w) {
    if (guard) return;
    bytes = -1;
    // The edit has already happened in the widget, so what was typed is found by comparing the new
    // text with prev: a common start of length pre, a common end of length suf, and the inserted
    // part between them.
    QString before = prev;
    QString now = Text();
    int pre = 0;
    while (pre < now.size() && pre < prev.size() && now[pre] == prev[pre]) ++pre;
    int suf = 0;
    // The bounds keep the common end from running into the common start. When "aa" becomes "aaa",
    // pre is 2 and suf must stay 0, which leaves one "a" as the insertion.
    while (suf < now.size() - pre && suf < prev.size() - pre && now[now.size() - 1 - suf] == prev[prev.size() - 1 - suf])
      ++suf;
    QString ins = now.mid(pre, now.size() - pre - suf);
    QString fixed = ins;
    bool rejected = false, maxed = false;
    if (w->style & ES_NUMBER) {
      QString d;
      for (QChar c : fixed)
        if (c >= QChar('0') && c <= QChar('9')) d += c;
        else rejected = true;
      fixed = d;
    }
    // The program reads the text in code page 932: a character without a
    // form there is refused with a beep as it is typed or pasted.
    fixed = KeepCp932(fixed, rejected);
    if (w->style & ES_UPPERCASE) fixed = fixed.toUpper();
    if (w->style & ES_LOWERCASE) fixed = fixed.toLower();
    QString rest = prev.left(pre) + prev.mid(prev.size() - suf);
    if (prev.size() - suf < pre) rest = now.left(pre) + now.mid(now.size() - suf);
    // Room is the limit less the bytes that stay. With a limit of 5 and "abcd" before, a two-byte
    // kana has 1 byte of room, so it is taken out again and EN_MAXTEXT follows. If the program has
    // set a longer text, room is negative and nothing can be typed.
    int room = (int)limit - TextBytes(prev.left(pre)) - TextBytes(prev.mid(std::max(pre, (int)prev.size() - suf)));
    while (!fixed.isEmpty() && TextBytes(fixed) > room) {
      // A surrogate pair is cut as a whole, so that half a character is never left behind.
      fixed.chop(fixed.back().isLowSurrogate() && fixed.size() > 1 ? 2 : 1);
      maxed = true;
    }
    if (fixed != ins) {
      // Just the insertion is exchanged. With ES_NUMBER, typing "a" into "1234" after the 2 gives
      // "12a34", and "12" + "" + "34" restores the old text with the caret after the 2.
      QString repl = now.left(pre) + fixed + now.mid(now.size() - suf);
      SetTextQ(repl);
      SetSelQ(pre + (int)fixed.size(), pre + (int)fixed.size());
    }
    prev = Text();
    HWND h = w->Handle();
    if (maxed) NotifyCommand(w, EN_MAXTEXT);
    if (rejected) ::MessageBeep(MB_OK);
    // An edit that was refused in full leaves the text as before; it sets neither the modified
    // flag nor an undo step and sends no EN_CHANGE.
    if (!ImplOf(h) || Text() == before) return;
    // Just the first edit of a run stores the text, so one undo takes back all that was typed
    // since the last selection message, replacement or undo.
    if (!typing) {
      undoText = before;
      undoAt = -1;
      undoValid = true;
    }
    typing = true;
    modified = true;
    Notify(w, true);
  }

  // The text between s and e (Qt positions), as Text() has it.
  QString Between(int s, int e) const {
    if (s >= e) return QString();
    if (!multi) return line->text().mid(s, e - s);
    QTextCursor c(multi->document());
    c.setPosition(s);
    c.setPosition(e, QTextCursor::KeepAnchor);
    // A text cursor gives paragraph separators where Text() has line feeds. Without the exchange
    // the byte counts and the undo text would not agree with Text().
    return c.selectedText().replace(QChar::ParagraphSeparator, QChar('\n'));
  }

  // Puts ins in place of the text between s and e through the widget (so
  // that its own undo knows it), leaving the caret after it. Only the
  // changed part is converted: a replacement at the end of a long text
  // costs what it inserts.
  void Splice(int s, int e, const QString& ins) {
    // The removed part has to be measured before it is replaced, and just when a known total can
    // be carried on.
    const int removedBytes = bytes >= 0 && multi ? TextBytes(Between(s, e)) : 0;
    SetSelQ(s, e);
    // The guard keeps the change signal from throwing away the byte count and from treating the
    // insertion as typing.
    guard = true;
    if (line) {
      line->insert(ins);
    } else {
      multi->textCursor().insertText(ins);
      // As the Windows edit does, the caret is scrolled into view.
      multi->ensureCursorVisible();
    }
    guard = false;
    if (multi) {
      // Repeats the same replacement on the copy, which spares building the whole text again.
      prev.replace(s, e - s, ins);
      if (bytes >= 0) bytes += TextBytes(ins) - removedBytes;
    } else {
      // A line edit may refuse part of it; it is short, count it again.
      prev = Text();
      bytes = -1;
    }
  }

  // The common path of EM_REPLACESEL, cut, clear and paste. It replaces the selection, records one
  // undo step and notifies the parent.
  void ReplaceSel(CWnd::Impl* w, const QString& textIn, bool canUndo = true) {
    int s, e;
    GetSel(s, e);
    QString ins = textIn;
    // A multi-line edit makes a line break of a CR on its own as well.
    if (multi) ins.replace(QChar('\r'), QChar('\n'));
    const QString removed = Between(s, e);
    // The selected bytes are given back before the limit is applied: with a limit of 10, 9 bytes
    // in the edit and 4 of them selected, 10 - 9 + 4 = 5 bytes may go in.
    int room = (int)limit - Bytes() + TextBytes(removed);
    while (!ins.isEmpty() && TextBytes(ins) > room) ins.chop(ins.back().isLowSurrogate() && ins.size() > 1 ? 2 : 1);
    undoText = removed;
    undoPut = ins;
    undoAt = s;
    undoValid = canUndo;
    // Ends the run of typing, so that the next key stores a new undo text and does not rely on
    // this replacement's.
    typing = false;
    Splice(s, e, ins);
    modified = true;
    Notify(w, true);
  }

  LRESULT Proc(CWnd::Impl* w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    switch (msg) {
      case WM_SETTEXT: {
        SetTextQ(FromWin(lp ? (LPCTSTR)lp : ""));
        // As on Windows the caret goes to the start: a number wider than a
        // narrow box shows its first digits, not its last.
        if (line) line->setCursorPosition(0);
        w->text = lp ? (LPCTSTR)lp : "";
        modified = false;
        undoValid = typing = false;
        // created is set after this call, so the first text, which the window starts with, is not
        // reported as a change.
        Notify(w, true);
        created = true;
        return TRUE;
      }
      case WM_GETTEXT: {
        if (!lp || wp == 0) return 0;
        std::string s = WinText();
        // One byte of the buffer is kept for the terminator: a buffer of 5 gets "hell" of "hello",
        // and 4 is returned.
        size_t n = std::min(s.size(), (size_t)wp - 1);
        memcpy((char*)lp, s.data(), n);
        ((char*)lp)[n] = 0;
        return (LRESULT)n;
      }
      case WM_GETTEXTLENGTH: return (LRESULT)Bytes();
      case EM_GETSEL: {
        int s, e;
        GetSel(s, e);
        int bs = ToBytes(s), be = ToBytes(e);
        if (wp) *(DWORD*)wp = (DWORD)bs;
        if (lp) *(DWORD*)lp = (DWORD)be;
        // The return value has 16 bits for each end, so positions past 65535 are capped there. The
        // two pointers receive the full values, and either may be null.
        return MAKELONG(std::min(bs, 0xFFFF), std::min(be, 0xFFFF));
      }
      case EM_SETSEL: {
        // Text typed after the selection was set starts an undo step of its own.
        typing = false;
        int s = (int)wp, e = (int)lp;
        int len = QLength();
        if (s == -1) {
          // Only the selection goes: the caret stays where it is.
          int caret = multi ? multi->textCursor().position() : line->cursorPosition();
          SetSelQ(caret, caret);
          return 0;
        }
        // A negative end means the end of the text, so 0 and -1 together select everything.
        int qs = ToQ(s), qe = (e < 0) ? len : ToQ(e);
        SetSelQ(std::min(qs, len), std::min(qe, len));
        return 0;
      }
      case EM_REPLACESEL: ReplaceSel(w, FromWin(lp ? (LPCTSTR)lp : ""), wp != 0); return 0;
      case EM_LIMITTEXT:
        limit = wp ? (UINT)wp : 0x7FFFFFFE;
        return 0;
      case EM_GETLIMITTEXT: return limit;
      case EM_GETLINECOUNT: {
        if (!multi) return 1;
        int n = 0;
        // A block that is wrapped counts as the number of rows it is laid out in, and one without
        // a layout as a single line.
        for (QTextBlock b = multi->document()->begin(); b.isValid(); b = b.next())
          n += (b.layout() && b.layout()->lineCount() > 0) ? b.layout()->lineCount() : 1;
        return std::max(n, 1);
      }
      case EM_LINEINDEX:
      case EM_LINELENGTH:
      case EM_LINEFROMCHAR:
      case EM_GETLINE: return LineMsg(msg, wp, lp);
      case EM_GETMODIFY: return modified;
      case EM_SETMODIFY: modified = wp != 0; return 0;
      case EM_CANUNDO: return undoValid;
      case EM_UNDO:
      case WM_UNDO: {
        if (!undoValid) return FALSE;
        if (undoAt >= 0) {
          // The replacement is reversed in place, its text left selected;
          // undoing again puts it back.
          const QString put = undoPut;
          // Leaves the undo alone if the text has become too short to hold what was put in.
          if (undoAt + (int)put.size() > QLength()) return FALSE;
          Splice(undoAt, undoAt + (int)put.size(), undoText);
          SetSelQ(undoAt, undoAt + (int)undoText.size());
          // The two texts change places and undoAt stays, so the next undo finds the restored text
          // in position and puts the other back.
          undoPut = undoText;
          undoText = put;
        } else {
          QString cur = Text();
          SetTextQ(undoText);
          SetSelQ((int)undoText.size(), (int)undoText.size());
          // The text just replaced becomes the one to return to, which makes a second undo a redo.
          undoText = cur;
        }
        typing = false;
        modified = true;
        Notify(w, true);
        return TRUE;
      }
      case EM_EMPTYUNDOBUFFER:
        undoValid = typing = false;
        return 0;
      case EM_SETREADONLY:
        if (wp) w->style |= ES_READONLY;
        else w->style &= ~(DWORD)ES_READONLY;
        OnStyleChanged(w);
        return TRUE;
      case EM_SETPASSWORDCHAR:
        passwordChar = (char)wp;
        if (line) line->setEchoMode(wp ? QLineEdit::Password : QLineEdit::Normal);
        return 0;
      // Read as unsigned, so a character above 127 does not come back as a negative number.
      case EM_GETPASSWORDCHAR: return (unsigned char)passwordChar;
      case EM_GETFIRSTVISIBLELINE:
        return multi ? multi->cursorForPosition(QPoint(2, 2)).blockNumber() : 0;
      case EM_LINESCROLL:
        if (multi) multi->verticalScrollBar()->setValue(multi->verticalScrollBar()->value() + (int)lp);
        return TRUE;
      case EM_SCROLLCARET:
        if (multi) multi->ensureCursorVisible();
        return TRUE;
      case EM_SETMARGINS:
        if (line) line->setTextMargins((wp & 1) ? LOWORD(lp) : 0, 0, (wp & 2) ? HIWORD(lp) : 0, 0);
        return 0;
      case WM_CUT:
      case WM_CLEAR: {
        if (w->style & ES_READONLY) return 0;
        int s, e;
        GetSel(s, e);
        if (s == e) return 0;
        if (msg == WM_CUT) QGuiApplication::clipboard()->setText(Text().mid(s, e - s));
        // The deletion goes through ReplaceSel, so it can be undone and the parent hears of it
        // like any other change.
        ReplaceSel(w, QString());
        return 0;
      }
      case WM_COPY: {
        int s, e;
        GetSel(s, e);
        if (s != e) QGuiApplication::clipboard()->setText(Text().mid(s, e - s));
        return 0;
      }
      case WM_PASTE: {
        if (w->style & ES_READONLY) return 0;
        QString t = QGuiApplication::clipboard()->text();
        // A single-line edit takes just the first line of the clipboard: "a", CR, LF and "b"
        // pastes "a".
        if (!multi) t = t.section(QChar('\n'), 0, 0).remove(QChar('\r'));
        if (w->style & ES_NUMBER) {
          // One character that is not a digit refuses the whole paste, and no part of it goes in.
          for (QChar c : t)
            if (!c.isDigit()) return 0;
        }
        if (w->style & ES_UPPERCASE) t = t.toUpper();
        if (w->style & ES_LOWERCASE) t = t.toLower();
        ReplaceSel(w, t);
        return 0;
      }
      case WM_SETFOCUS:
        if (!hasFocus) {
          hasFocus = true;
          NotifyCommand(w, EN_SETFOCUS);
        }
        handled = false;
        return 0;
      case WM_KILLFOCUS:
        if (hasFocus) {
          hasFocus = false;
          HWND h = w->Handle();
          NotifyCommand(w, EN_KILLFOCUS);
          // Leaving the edit accepts the label. The EN_KILLFOCUS handler runs first and may have
          // destroyed the window, hence the second test.
          if (labelDone && ImplOf(h)) FinishLabel(true);
        }
        handled = false;
        return 0;
      case WM_KEYDOWN:
        if (labelDone && (wp == VK_RETURN || wp == VK_ESCAPE)) {
          FinishLabel(wp == VK_RETURN);
          return 0;
        }
        break;
      case WM_GETDLGCODE: {
        UINT c = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        // Enter reaches a multi-line edit only with ES_WANTRETURN; otherwise
        // it presses the dialog's default button.
        if (multi && (w->style & ES_WANTRETURN)) c |= DLGC_WANTALLKEYS;
        return c;
      }
      default: break;
    }
    handled = false;
    return 0;
  }

  // The callback is taken out of the member before it runs. It may well move the focus or close
  // the edit, and the WM_KILLFOCUS that follows must find labelDone empty, or the label would be
  // finished twice. The assignment is needed because a moved-from function is not certain to be
  // empty.
  void FinishLabel(bool ok) {
    auto done = std::move(labelDone);
    labelDone = nullptr;
    if (done) done(ok, AS(Text()));
  }

  // Lines of the Windows text (CR LF separated; byte positions).
  LRESULT LineMsg(UINT msg, WPARAM wp, LPARAM lp) {
    std::string t = WinText();
    // The table is built anew for each message. For "ab", CR, LF, "cd" it holds (0, 2) and (4, 2).
    // A single-line edit is one line whatever it contains, and an empty text is one line of length
    // 0.
    std::vector<std::pair<int, int>> lines;  // start, length
    size_t st = 0;
    for (;;) {
      size_t p = multi ? t.find("\r\n", st) : std::string::npos;
      if (p == std::string::npos) {
        lines.push_back({(int)st, (int)(t.size() - st)});
        break;
      }
      lines.push_back({(int)st, (int)(p - st)});
      st = p + 2;
    }
    int s, e;
    GetSel(s, e);
    int caret = ToBytes(s);
    auto lineOf = [&](int ch) {
      for (size_t i = 0; i < lines.size(); ++i)
        if (ch <= lines[i].first + lines[i].second) return (int)i;
      return (int)lines.size() - 1;
    };
    switch (msg) {
      case EM_LINEINDEX: {
        int l = (int)wp == -1 ? lineOf(caret) : (int)wp;
        return (l >= 0 && l < (int)lines.size()) ? lines[l].first : -1;
      }
      // wParam is a character position and not a line number; the answer is the length of the line
      // that holds it.
      case EM_LINELENGTH: {
        if ((int)wp == -1) return lines[lineOf(caret)].second;
        return lines[lineOf((int)wp)].second;
      }
      case EM_LINEFROMCHAR: return lineOf((int)wp == -1 ? caret : (int)wp);
      case EM_GETLINE: {
        int l = (int)wp;
        if (l < 0 || l >= (int)lines.size() || !lp) return 0;
        // The caller puts the size of the buffer in its first two bytes. It has to be read before
        // the copy overwrites it.
        int max = *(WORD*)lp;
        int n = std::min(max, lines[l].second);
        memcpy((char*)lp, t.data() + lines[l].first, (size_t)n);
        // No terminator is written, so the caller needs this count to know where the line ends.
        return n;
      }
    }
    return 0;
  }

  void OnStyleChanged(CWnd::Impl* w) override {
    bool ro = (w->style & ES_READONLY) != 0;
    if (line) {
      line->setReadOnly(ro);
      line->setEchoMode((w->style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    }
    if (multi) multi->setReadOnly(ro);
  }
};

// A single-line edit that paints with the colours its owner answers.
class ColorLineEdit : public QLineEdit {
 public:
  ColorLineEdit(CWnd::Impl* w, QWidget* parent) : QLineEdit(parent), m_w(w) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    bool quiet = isReadOnly() || !isEnabled();
    // The question depends on the state at this moment, so an edit that has just become read-only
    // changes its colours with its next paint. The palette has to be right before the base class
    // paints.
    ApplyControlColours(m_w, this, quiet ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    QLineEdit::paintEvent(e);
  }

 private:
  CWnd::Impl* m_w;
};

QWidget* NewEdit(CWnd::Impl* w, QWidget* parent) {
  auto* proc = new EditProc;
  w->control.reset(proc);
  Qt::Alignment al = (w->style & ES_CENTER) ? Qt::AlignHCenter : (w->style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  if (w->style & ES_MULTILINE) {
    auto* m = new QPlainTextEdit(parent);
    proc->multi = m;
    // Lines are wrapped at the edge unless a style asks for horizontal scrolling.
    m->setLineWrapMode((w->style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    m->setVerticalScrollBarPolicy((w->style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy((w->style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Tab goes to the next control, as dialogs expect, and is not typed into the text.
    m->setTabChangesFocus(true);
    m->setReadOnly(w->style & ES_READONLY);
    QObject::connect(m, &QPlainTextEdit::textChanged, m, [w, proc]() {
      // This signal also comes when the program changes the text, so the guard is what tells the
      // user's edits from those.
      if (proc->guard) return;
      proc->bytes = -1;
      if (ImplOf(w->Handle())) proc->UserEdited(w);
    });
    if (!(w->style & WS_BORDER) && !(w->exStyle & WS_EX_CLIENTEDGE)) m->setFrameStyle(QFrame::NoFrame);
    return m;
  }
  auto* l = new ColorLineEdit(w, parent);
  proc->line = l;
  l->setAlignment(al | Qt::AlignVCenter);
  if (!(w->style & WS_BORDER) && !(w->exStyle & WS_EX_CLIENTEDGE)) l->setFrame(false);
  // Sets the read-only state and the password display from the creation style through the same
  // code that later changes use.
  proc->OnStyleChanged(w);
  // Qt sends textEdited for the user's edits and not for setText, so UserEdited hangs on this
  // signal and not on textChanged.
  QObject::connect(l, &QLineEdit::textEdited, l, [w, proc]() {
    if (!proc->guard && ImplOf(w->Handle())) proc->UserEdited(w);
  });
  // Whatever changes the text outside the messages' own paths (the widget's
  // undo, its context menu) makes its length be counted again.
  QObject::connect(l, &QLineEdit::textChanged, l, [proc]() {
    if (!proc->guard) proc->bytes = -1;
  });
  return l;
}

// ---- ScrollBar --------------------------------------------------------------

class ScrollProc : public ControlProc {
 public:
  QScrollBar* bar = nullptr;
  // The range, page and position the program has set. The widget shows a copy of them, and may
  // differ while the user drags the thumb.
  SCROLLINFO si = {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  bool guard = false;
  void Apply() {
    guard = true;
    // The last position is the one where the final page begins: a range of 0 to 100 with a page of
    // 11 ends at 100 - 10 = 90. A page larger than the range leaves nMin as the one position.
    int maxPos = std::max(si.nMin, si.nMax - std::max((int)si.nPage - 1, 0));
    bar->setRange(si.nMin, maxPos);
    bar->setPageStep(std::max((int)si.nPage, 1));
    bar->setValue(si.nPos);
    guard = false;
  }
  // Called before Apply, so that the stored position and the one the widget shows stay equal after
  // a change of range or page.
  void Clamp() {
    int maxPos = std::max(si.nMin, si.nMax - std::max((int)si.nPage - 1, 0));
    si.nPos = std::max(si.nMin, std::min(si.nPos, maxPos));
  }
  LRESULT Proc(CWnd::Impl*, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
    handled = true;
    switch (msg) {
      case SBM_SETPOS: {
        int old = si.nPos;
        si.nPos = (int)wp;
        Clamp();
        Apply();
        return old;
      }
      case SBM_GETPOS: return si.nPos;
      case SBM_SETRANGE: {
        int old = si.nPos;
        si.nMin = (int)wp;
        si.nMax = (int)lp;
        Clamp();
        Apply();
        return old;
      }
      case SBM_GETRANGE:
        // Either pointer may be null when the caller wants one end alone.
        if (wp) *(LPINT)wp = si.nMin;
        if (lp) *(LPINT)lp = si.nMax;
        return 0;
      case SBM_SETSCROLLINFO: {
        auto* in = (LPSCROLLINFO)lp;
        if (!in) return si.nPos;
        // Fields that the mask does not name keep their old values, so a caller may change the
        // page without knowing the range.
        if (in->fMask & SIF_RANGE) si.nMin = in->nMin, si.nMax = in->nMax;
        if (in->fMask & SIF_PAGE) si.nPage = in->nPage;
        if (in->fMask & SIF_POS) si.nPos = in->nPos;
        Clamp();
        Apply();
        return si.nPos;
      }
      case SBM_GETSCROLLINFO: {
        auto* out = (LPSCROLLINFO)lp;
        if (!out) return FALSE;
        if (out->fMask & SIF_RANGE) out->nMin = si.nMin, out->nMax = si.nMax;
        if (out->fMask & SIF_PAGE) out->nPage = si.nPage;
        if (out->fMask & SIF_POS) out->nPos = si.nPos;
        // Gives the thumb's position during a drag in full, while the scroll message has just 16
        // bits for it.
        if (out->fMask & SIF_TRACKPOS) out->nTrackPos = bar->sliderPosition();
        return TRUE;
      }
      default: break;
    }
    handled = false;
    return 0;
  }
};

QWidget* NewScrollBar(CWnd::Impl* w, QWidget* parent) {
  auto* proc = new ScrollProc;
  w->control.reset(proc);
  bool vert = (w->style & SBS_VERT) != 0;
  auto* b = new QScrollBar(vert ? Qt::Vertical : Qt::Horizontal, parent);
  proc->bar = b;
  proc->si.nMax = 100;
  proc->Apply();
  // The control does not move by itself: the parent answers WM_HSCROLL /
  // WM_VSCROLL with SetScrollPos, as on Windows.
  QObject::connect(b, &QAbstractSlider::actionTriggered, b, [w, proc, b, vert](int action) {
    if (proc->guard || !ImplOf(w->Handle())) return;
    UINT code = SB_ENDSCROLL;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
      default: return;
    }
    int track = b->sliderPosition();
    HWND h = w->Handle();
    ::SendMessage(w->parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)track), (LPARAM)h);
    if (code != SB_THUMBTRACK && ImplOf(h)) {
      ::SendMessage(w->parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), (LPARAM)h);
      // Qt takes over the slider position as its value once this handler returns. Putting the
      // stored position back cancels the step Qt had planned, so the bar shows what the parent
      // set, or stays put if it set nothing.
      if (ImplOf(h)) b->setSliderPosition(proc->si.nPos);
    }
  });
  QObject::connect(b, &QAbstractSlider::sliderReleased, b, [w, proc, b, vert]() {
    if (!ImplOf(w->Handle())) return;
    HWND h = w->Handle();
    ::SendMessage(w->parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, (WORD)b->sliderPosition()),
                  (LPARAM)h);
    if (ImplOf(h)) ::SendMessage(w->parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), (LPARAM)h);
    // During the drag the thumb followed the mouse. Now it goes to the stored position and springs
    // back if the parent did not accept the new one.
    if (ImplOf(h)) proc->Apply();
  });
  return b;
}

}  // namespace

// Names are compared exactly, case included. Null tells the caller that the class is not one of
// these.
QWidget* CreateStdControl(CWnd::Impl* w, const std::string& cls, QWidget* parent) {
  if (cls == "Button") return NewButton(w, parent);
  if (cls == "Static") return NewStatic(w, parent);
  if (cls == "Edit") return NewEdit(w, parent);
  if (cls == "ScrollBar") return (w->style & SBS_SIZEGRIP) ? NewSizeGrip(w, parent) : NewScrollBar(w, parent);
  return nullptr;
}

namespace {
class LabelKeys : public QObject {
 public:
  explicit LabelKeys(EditProc* p) : m_p(p) {}
  EditProc* m_p;
  // Catches the keys that end a label before the edit sees them. They are swallowed even after the
  // callback has been used, so Enter cannot go on to press a default button.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    int k = static_cast<QKeyEvent*>(e)->key();
    if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Escape) return false;
    if (m_p->labelDone) m_p->FinishLabel(k != Qt::Key_Escape);
    return true;
  }
};
}  // namespace

// Destroys the window from the event loop, so that a callback running inside the edit's own event
// handling can ask for it without deleting the widget under its caller.
void DestroyWindowLater(HWND h) {
  QWidget* q = WidgetOf(h);
  if (!q) return;
  // The widget is the timer's context, so nothing happens if it is gone by then. The comparison
  // below covers a handle that by then belongs to another widget.
  QTimer::singleShot(0, q, [h, q]() {
    CWnd::Impl* w = ImplOf(h);
    if (w && w->widget == q) ::DestroyWindow(h);
  });
}

// Opens an edit with a border over rc for renaming in place. Enter or loss of focus calls done
// with true and the text, Escape with false. Neither closes the window, so that is left to the
// callback. If the window cannot be created the result is null and done is not called.
HWND CreateLabelEdit(HWND parent, const QRect& rc, const std::string& text,
                     std::function<void(bool, const std::string&)> done) {
  auto* e = new CEdit;
  if (!CreateWindowFor(e, 0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rc.x(), rc.y(),
                       rc.width(), rc.height(), parent, 1, nullptr, true)) {
    delete e;
    return nullptr;
  }
  HWND h = e->m_hWnd;
  if (CWnd::Impl* w = ImplOf(h)) {
    w->autoDelete = true;
    if (auto* p = dynamic_cast<EditProc*>(w->control.get())) {
      p->labelDone = std::move(done);
      // Enter and Escape end the editing here and go no further.
      if (w->widget) {
        auto* keys = new LabelKeys(p);
        // The widget owns the filter, which holds a plain pointer to the proc and should not
        // outlive the edit.
        keys->setParent(w->widget);
        w->widget->installEventFilter(keys);
      }
    }
    // The focus is given after the callback is in place, and the whole text is then selected so
    // that typing replaces it.
    if (w->widget) w->widget->setFocus();
    ::SendMessage(h, EM_SETSEL, 0, -1);
  }
  return h;
}

}  // namespace afxq

using namespace afxq;

// ---- Wrappers -----------------------------------------------------------------

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
HICON CStatic::SetIcon(HICON hIcon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)hIcon, 0); }
HICON CStatic::GetIcon() const { return (HICON)::SendMessage(m_hWnd, STM_GETICON, 0, 0); }
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) { return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap); }
HBITMAP CStatic::GetBitmap() const { return (HBITMAP)::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0); }
HCURSOR CStatic::SetCursor(HCURSOR hCursor) { return (HCURSOR)SendMessage(STM_SETIMAGE, IMAGE_CURSOR, (LPARAM)hCursor); }
HCURSOR CStatic::GetCursor() { return (HCURSOR)SendMessage(STM_GETIMAGE, IMAGE_CURSOR, 0); }
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}
// none
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  return TRUE;
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
UINT CButton::GetState() const { return (UINT)::SendMessage(m_hWnd, BM_GETSTATE, 0, 0); }
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight, 0); }
int CButton::GetCheck() const { return (int)::SendMessage(m_hWnd, BM_GETCHECK, 0, 0); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, nCheck, 0); }
// The low word holds the button styles, the same part that BM_SETSTYLE replaces.
UINT CButton::GetButtonStyle() const { return (UINT)::GetWindowLong(m_hWnd, GWL_STYLE) & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
HICON CButton::SetIcon(HICON hIcon) { return (HICON)SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)hIcon); }
HICON CButton::GetIcon() const { return (HICON)::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0); }
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) { return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap); }
HBITMAP CButton::GetBitmap() const { return (HBITMAP)::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0); }
HCURSOR CButton::SetCursor(HCURSOR hCursor) { return (HCURSOR)SendMessage(BM_SETIMAGE, IMAGE_CURSOR, (LPARAM)hCursor); }
HCURSOR CButton::GetCursor() { return (HCURSOR)SendMessage(BM_GETIMAGE, IMAGE_CURSOR, 0); }
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
// An owner-draw request that comes back from the parent goes to DrawItem, which does nothing here
// and is meant for derived classes. TRUE marks it as dealt with.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  return TRUE;
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CEdit::CanUndo() const { return (BOOL)::SendMessage(m_hWnd, EM_CANUNDO, 0, 0); }
int CEdit::GetLineCount() const { return (int)::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0); }
BOOL CEdit::GetModify() const { return (BOOL)::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0); }
void CEdit::SetModify(BOOL bModified) { SendMessage(EM_SETMODIFY, bModified, 0); }
void CEdit::GetRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
DWORD CEdit::GetSel() const { return (DWORD)::SendMessage(m_hWnd, EM_GETSEL, 0, 0); }
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD s = 0, e = 0;
  ::SendMessage(m_hWnd, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  nStartChar = (int)s;
  nEndChar = (int)e;
}
// The caller must have put the buffer size in the first two bytes of lpszBuffer; the overload
// below does that itself.
int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer) const {
  return (int)::SendMessage(m_hWnd, EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
}
// The buffer needs room for the two bytes of the size even when nMaxLength is smaller. The line
// comes back without a terminator.
int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
  *(WORD*)lpszBuffer = (WORD)nMaxLength;
  return (int)::SendMessage(m_hWnd, EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
}
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER, 0, 0); }
int CEdit::LineFromChar(int nIndex) const { return (int)::SendMessage(m_hWnd, EM_LINEFROMCHAR, nIndex, 0); }
int CEdit::LineIndex(int nLine) const { return (int)::SendMessage(m_hWnd, EM_LINEINDEX, nLine, 0); }
int CEdit::LineLength(int nLine) const { return (int)::SendMessage(m_hWnd, EM_LINELENGTH, nLine, 0); }
// The message takes the characters in wParam and the lines in lParam, the reverse of the order
// here.
void CEdit::LineScroll(int nLines, int nChars) { SendMessage(EM_LINESCROLL, nChars, nLines); }
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) { SendMessage(EM_REPLACESEL, bCanUndo, (LPARAM)lpszNewText); }
// The cast keeps a character above 127 from being widened to a negative value.
void CEdit::SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, (unsigned char)ch, 0); }
TCHAR CEdit::GetPasswordChar() const { return (TCHAR)::SendMessage(m_hWnd, EM_GETPASSWORDCHAR, 0, 0); }
void CEdit::SetRect(LPCRECT) {}
// The casts to short turn a packed 0xFFFF back into -1, which EM_SETSEL reads as "no selection"
// for the start and "to the end" for the end.
void CEdit::SetSel(DWORD dwSelection, BOOL) { SendMessage(EM_SETSEL, (short)LOWORD(dwSelection), (short)HIWORD(dwSelection)); }
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) { SendMessage(EM_SETSEL, nStartChar, nEndChar); }
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return (BOOL)SendMessage(EM_SETREADONLY, bReadOnly, 0); }
void CEdit::LimitText(int nChars) { SendMessage(EM_LIMITTEXT, nChars, 0); }
void CEdit::SetLimitText(UINT nMax) { SendMessage(EM_SETLIMITTEXT, nMax, 0); }
UINT CEdit::GetLimitText() const { return (UINT)::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0); }
int CEdit::GetFirstVisibleLine() const { return (int)::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0); }
void CEdit::SetMargins(UINT nLeft, UINT nRight) { SendMessage(EM_SETMARGINS, 3, MAKELONG(nLeft, nRight)); }
BOOL CEdit::Undo() { return (BOOL)SendMessage(EM_UNDO, 0, 0); }
void CEdit::Clear() { SendMessage(WM_CLEAR, 0, 0); }
void CEdit::Copy() { SendMessage(WM_COPY, 0, 0); }
void CEdit::Cut() { SendMessage(WM_CUT, 0, 0); }
void CEdit::Paste() { SendMessage(WM_PASTE, 0, 0); }

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("ScrollBar", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CScrollBar::GetScrollPos() const { return (int)::SendMessage(m_hWnd, SBM_GETPOS, 0, 0); }
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) { return (int)SendMessage(SBM_SETPOS, nPos, bRedraw); }
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
  ::SendMessage(m_hWnd, SBM_GETRANGE, (WPARAM)lpMinPos, (LPARAM)lpMaxPos);
}
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL) { SendMessage(SBM_SETRANGE, nMinPos, nMaxPos); }
void CScrollBar::ShowScrollBar(BOOL bShow) { ShowWindow(bShow ? SW_SHOW : SW_HIDE); }
BOOL CScrollBar::EnableScrollBar(UINT nArrowFlags) {
  // The bar is disabled as a whole or not at all: flags that name a single arrow leave it enabled.
  EnableWindow(nArrowFlags != ESB_DISABLE_BOTH);
  return TRUE;
}
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  SendMessage(SBM_SETSCROLLINFO, bRedraw, (LPARAM)lpScrollInfo);
  return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) {
  // The mask in the caller's structure is overwritten with nMask, so the caller need not fill it
  // in.
  lpScrollInfo->fMask = nMask;
  return (BOOL)SendMessage(SBM_GETSCROLLINFO, 0, (LPARAM)lpScrollInfo);
}
int CScrollBar::GetScrollLimit() {
  SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
  GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
  // The same sum as in ScrollProc: the last position that still shows a full page. The structure
  // starts out zeroed, so a control that does not fill it in, such as the size grip, gives 0.
  return std::max(si.nMin, si.nMax - std::max((int)si.nPage - 1, 0));
}
