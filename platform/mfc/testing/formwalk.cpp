// The form walk and the painting warning check (see formwalk.h).
#include "formwalk.h"

#include <afxdlgs.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

#include <link.h>

#include <map>
#include <algorithm>
#include <mutex>
#include <sstream>

#include "paintwarnings.h"
#include "rc/resources.h"

// The class library's own forms, by index (null past the last).
namespace afxq {
const rc::DialogTemplate* LibraryForm(int index, const char** name);
}

namespace formwalk {
namespace {

// Number of templates handed to WalkTemplate by the latest module or library walk. WalkModule and
// WalkLibraryForms start it from zero; WalkTemplate and WalkWindow leave it alone.
int g_walked = 0;

// ---- texts -------------------------------------------------------------------

std::string U8(const QString& s) { return s.toStdString(); }
// Converts code page 932 text. A null pointer gives an empty string, and so does a failed
// conversion: n is then 0 and the buffer holds just one zero character.
QString Q(const char* cp932) {
  if (!cp932) return QString();
  // The length -1 makes the count include the terminator, so the second call fills the buffer with
  // a terminated string and c_str() ends where the text does.
  int n = ::MultiByteToWideChar(932, 0, cp932, -1, nullptr, 0);
  std::u16string w(n > 0 ? n : 1, u'\0');
  if (n > 0) ::MultiByteToWideChar(932, 0, cp932, -1, &w[0], n);
  return QString::fromUtf16(w.c_str());
}

// The text as drawn: mnemonic markers gone ("&&" stays one ampersand).
QString Drawn(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QChar('&')) {
      // The second ampersand of a pair is stepped over here so that it cannot start a marker of
      // its own: "A&&B &C" becomes "A&B C". A lone ampersand at the end is dropped.
      if (i + 1 < s.size() && s[i + 1] == QChar('&')) out += QChar('&'), ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string Size(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// ---- one form ----------------------------------------------------------------

struct Walk {
  std::string form;
  // Not owned. WalkTemplate and WalkWindow pass the same vector to paintcheck::CollectInto, so it
  // has to outlive the walk.
  std::vector<std::string>* out;
  QWidget* top = nullptr;
  // Picture of the whole top window, taken once in Look before any control is checked.
  // CheckPainted reads it in the top window's coordinates.
  QImage shot;

  void Fault(HWND h, const QString& text, const std::string& what) {
    std::ostringstream s;
    s << form << ": control " << ::GetDlgCtrlID(h) << " \"" << U8(text) << "\": " << what;
    out->push_back(s.str());
  }

  // A control's text against the rectangle its style draws it in.
  void CheckFit(HWND h, QWidget* w, DWORD style) {
    QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      QString text = l->text();
      // Blank labels and labels showing a picture have no text to measure.
      if (text.trimmed().isEmpty() || !l->pixmap().isNull()) return;
      QRect cr = l->contentsRect();
      int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
      // The height of 100000 leaves only the width as a limit, so wrapped text reports the full
      // height it wants. Two lines of 15 px need 30, which is a fault in a label 20 px high.
      QRect need = fm.boundingRect(QRect(0, 0, cr.width(), 100000), flags, text);
      if (need.width() > cr.width() || need.height() > cr.height())
        Fault(h, text, "text needs " + Size(need.size()) + " px, the control gives " + Size(cr.size()));
      return;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      QString text = Drawn(g->title());
      if (text.trimmed().isEmpty()) return;
      int need = fm.horizontalAdvance(text);
      // The property holds the x at which the caption starts. A group box without it is measured
      // through its style further down.
      QVariant left = g->property("afx-caption-left");
      if (left.isValid()) {
        // The class library's group box: the caption from that x on the frame's top line.
        if (left.toInt() + need + 2 > g->width() || fm.height() > g->height())
          Fault(h, text, "caption needs " + std::to_string(need) + " px from x=" + std::to_string(left.toInt()) +
                             ", the box is " + Size(g->size()));
        return;
      }
      QStyleOptionGroupBox opt;
      opt.initFrom(g);
      opt.text = g->title();
      opt.textAlignment = g->alignment();
      opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      opt.lineWidth = 1;
      // The style decides where the caption starts, but its width is the one measured from the
      // font, not the width of the returned rectangle.
      QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
      if (label.left() < 0 || label.left() + need > g->width() || label.height() < fm.height())
        Fault(h, text, "caption needs " + std::to_string(need) + " px from x=" + std::to_string(label.left()) +
                           ", the box is " + Size(g->size()));
      return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      QString text = Drawn(b->text());
      if (text.trimmed().isEmpty()) return;
      QStyleOptionButton opt;
      opt.initFrom(b);
      opt.text = b->text();
      opt.icon = b->icon();
      opt.iconSize = b->iconSize();
      // Each kind of button leaves a different area for its text; check boxes and radio buttons
      // lose the part taken by the indicator. Whatever is neither of these is measured as a push
      // button.
      QStyle::SubElement se = qobject_cast<QCheckBox*>(b)      ? QStyle::SE_CheckBoxContents
                              : qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                               : QStyle::SE_PushButtonContents;
      QRect cr = b->style()->subElementRect(se, &opt, b);
      // A push button's icon shares the contents area with the text, so its width and a gap of 4
      // px come off: 80 px with a 16 px icon leaves 60 for the text.
      if (!opt.icon.isNull() && se == QStyle::SE_PushButtonContents) cr.setWidth(cr.width() - opt.iconSize.width() - 4);
      bool wrap = (style & BS_MULTILINE) != 0;
      // With BS_MULTILINE the text may wrap and the height usually decides; otherwise it has to
      // fit on one line.
      QRect need = wrap ? fm.boundingRect(QRect(0, 0, cr.width(), 100000), Qt::TextWordWrap, text)
                        : QRect(0, 0, fm.horizontalAdvance(text), fm.height());
      if (need.width() > cr.width() || need.height() > cr.height())
        Fault(h, text, "text needs " + Size(need.size()) + " px, the control gives " + Size(cr.size()));
    }
  }

  // Something other than one flat colour where a control with text stands.
  void CheckPainted(HWND h, QWidget* w, const QString& text) {
    if (shot.isNull()) return;
    QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
    // Clipped to the picture because pixel() must not be asked for a point outside it. A control
    // lying wholly outside is passed over without a fault.
    r &= shot.rect();
    if (r.isEmpty()) return;
    QRgb first = shot.pixel(r.topLeft());
    // The first pixel that differs from the top left one ends the check, so the whole rectangle is
    // scanned just for a control that is about to be reported.
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (shot.pixel(x, y) != first) return;
    Fault(h, text, "paints nothing where it stands (" + Size(r.size()) + " px of one colour)");
  }

  // Where a label, check box or radio button draws its text, in its
  // parent's coordinates (these controls paint no background of their own).
  static QRect TextRect(QWidget* w) {
    QFontMetrics fm(w->font());
    QRect box;
    QString text;
    // The alignment used for check boxes and radio buttons; a label replaces it with its own.
    int align = Qt::AlignLeft | Qt::AlignVCenter;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (!l->pixmap().isNull()) return QRect();
      text = l->text();
      box = l->contentsRect();
      align = int(l->alignment());
      if (l->wordWrap()) {
        QRect need = fm.boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap | align, text);
        return QRect(box.topLeft() + need.topLeft(), need.size()).translated(w->pos()) & w->geometry();
      }
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      bool check = qobject_cast<QCheckBox*>(b) != nullptr;
      if (!check && !qobject_cast<QRadioButton*>(b)) return QRect();
      text = Drawn(b->text());
      QStyleOptionButton opt;
      opt.initFrom(b);
      opt.text = b->text();
      box = b->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
    } else {
      return QRect();
    }
    // An empty rectangle means there is no text to test, and CheckStruckThrough skips it.
    if (text.trimmed().isEmpty()) return QRect();
    // Text too large for its box is cut to the box here; reporting the overflow is left to
    // CheckFit.
    int tw = std::min(box.width(), fm.horizontalAdvance(text));
    int th = std::min(box.height(), fm.height());
    // QRect::right() is the last column inside the box, hence the + 1. In a box from 0 to 99, text
    // 30 px wide starts at 70 when right aligned and at 35 when centred. The vertical case below
    // works the same way.
    int x = (align & Qt::AlignRight) ? box.right() + 1 - tw : (align & Qt::AlignHCenter) ? box.left() + (box.width() - tw) / 2
                                                                                           : box.left();
    int y = (align & Qt::AlignBottom) ? box.bottom() + 1 - th : (align & Qt::AlignTop) ? box.top()
                                                                                        : box.top() + (box.height() - th) / 2;
    return QRect(x, y, tw, th).translated(w->pos());
  }

  // A group box's frame lines that cross the text of a control beside it.
  void CheckStruckThrough(const std::vector<std::pair<HWND, QWidget*>>& groups,
                          const std::vector<std::pair<HWND, QWidget*>>& texts) {
    for (auto& [gh, gw] : groups) {
      QVariant left = gw->property("afx-caption-left");
      // Just the group boxes carrying this property are tested, since the line positions below are
      // worked out for their frame.
      if (!left.isValid()) continue;
      QRect g = gw->geometry();
      // The top line runs through the middle of the caption rather than along the widget's edge: a
      // font 16 px high puts it 7 px down. The max keeps it inside the box for a tiny font.
      int top = g.top() + std::max(0, QFontMetrics(gw->font()).height() / 2 - 1);
      // Lines one pixel wide (and their light twins one pixel further in).
      const QRect lines[] = {QRect(g.left(), top, g.width() - 1, 2), QRect(g.left(), g.bottom() - 1, g.width() - 1, 2),
                             QRect(g.left(), top, 2, g.bottom() - top), QRect(g.right() - 1, top, 2, g.bottom() - top)};
      for (auto& [th, tw] : texts) {
        QRect t = TextRect(tw);
        if (t.isEmpty()) continue;
        // A pixel of the text's top or bottom row may touch a line.
        QRect core = t.adjusted(1, 1, -1, -1);
        for (const QRect& line : lines)
          if (core.intersects(line)) {
            QString text = qobject_cast<QLabel*>(tw) ? qobject_cast<QLabel*>(tw)->text()
                                                     : Drawn(qobject_cast<QAbstractButton*>(tw)->text());
            Fault(th, text, "the frame of group box " + std::to_string(::GetDlgCtrlID(gh)) + " runs through its text");
            // One fault for each pair of group box and text is enough, even where the text crosses
            // a corner and meets two lines.
            break;
          }
      }
    }
  }

  // Checks the child windows of one parent and calls itself for those that hold children. The two
  // lists are local to each call, so frames are compared only with siblings, whose geometry is in
  // the same parent's coordinates.
  void Controls(HWND parent) {
    std::vector<std::pair<HWND, QWidget*>> groups, texts;
    for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      // Skipping a hidden window also skips everything inside it.
      if (!::IsWindowVisible(h)) continue;
      auto* w = static_cast<QWidget*>(AfxGetQWidget(h));
      if (!w) continue;
      char cls[64] = "";
      ::GetClassName(h, cls, sizeof cls);
      DWORD style = (DWORD)::GetWindowLong(h, GWL_STYLE);
      QString text;
      // A label with a picture gets empty text, which keeps it out of the CheckPainted call below.
      if (auto* l = qobject_cast<QLabel*>(w)) text = l->pixmap().isNull() ? l->text() : QString();
      else if (auto* g = qobject_cast<QGroupBox*>(w)) text = Drawn(g->title());
      else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = Drawn(b->text());
      if (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QAbstractButton*>(w)) {
        CheckFit(h, w, style);
        if (!text.trimmed().isEmpty()) CheckPainted(h, w, text);
        (qobject_cast<QGroupBox*>(w) ? groups : texts).emplace_back(h, w);
      }
      // Pages and other windows holding controls.
      if (::GetWindow(h, GW_CHILD) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w)) Controls(h);
    }
    // Done after the loop because a group box may come before or after its neighbours in the
    // window order.
    CheckStruckThrough(groups, texts);
  }

  // Runs the whole check on a window that already exists and is shown: let it settle, take the
  // picture, then walk the controls against it. The caller creates and destroys the window.
  void Look(HWND topHwnd) {
    top = static_cast<QWidget*>(AfxGetQWidget(topHwnd));
    if (!top) {
      out->push_back(form + ": no window");
      return;
    }
    // Several rounds, because handling one event can post others, and the picture should show the
    // window after these have been dealt with.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // RGB32 has no transparency, so CheckPainted compares colours alone.
    shot = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // FORMWALK_SHOTS=<folder> keeps a picture of every form for a person to look at.
    if (const char* dir = getenv("FORMWALK_SHOTS"); dir && *dir) {
      // Characters awkward in a file name become underscores: the form dialog 101 "Open" is saved
      // as dialog_101__Open_.png. The folder must already exist, as save() does not create it and
      // its result is not looked at.
      std::string file = form;
      for (char& c : file)
        if (c == '/' || c == ' ' || c == '"') c = '_';
      shot.save(QString::fromStdString(std::string(dir) + "/" + file + ".png"));
    }
    Controls(topHwnd);
  }
};

// A page on a template, for child forms.
class WalkPage : public CPropertyPage {
 public:
  WalkPage(const rc::DialogTemplate* t, const char* caption) {
    m_pTemplate = t;
    // A null or empty caption is replaced so that the tab still has a text.
    m_strCaption = caption && *caption ? caption : "page";
  }
};

}  // namespace

// Creates the form, runs Walk on it and destroys it again. Faults found by the walk and whatever
// paintcheck collects meanwhile end up in one list. A null template gives an empty list.
std::vector<std::string> WalkTemplate(const rc::DialogTemplate* t, const std::string& name) {
  std::vector<std::string> faults;
  if (!t) return faults;
  // The previous collector is kept and put back at the end, so walks can be nested.
  std::vector<std::string>* saved = paintcheck::CollectInto(&faults);
  Walk walk{name, &faults};
  // A child template cannot stand as a window of its own, so it is shown as the single page of a
  // property sheet.
  if (t->style & WS_CHILD) {
    // Declared before the sheet, which is given its address, so that the page is destroyed after
    // the sheet.
    WalkPage page(t, t->caption);
    CPropertySheet sheet("walk");
    sheet.AddPage(&page);
    if (sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 0)) {
      walk.Look(sheet.m_hWnd);
      sheet.DestroyWindow();
    } else {
      faults.push_back(name + ": the page could not be created");
    }
  } else {
    CDialog dlg;
    if (dlg.CreateIndirect(t, nullptr)) {
      // Controls passes over windows that are not visible, so without this a template lacking
      // WS_VISIBLE would be walked without checking a single control.
      dlg.ShowWindow(SW_SHOW);
      walk.Look(dlg.m_hWnd);
      dlg.DestroyWindow();
    } else {
      faults.push_back(name + ": the dialog could not be created");
    }
  }
  // Events left over from closing the form are handled while the collector still points at this
  // form's list.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  // Has to happen before returning, since faults is a local vector and the collector must not keep
  // its address.
  paintcheck::CollectInto(saved);
  return faults;
}

// The same check for a window the caller owns; it is neither created, shown nor destroyed here.
std::vector<std::string> WalkWindow(HWND window, const std::string& name) {
  std::vector<std::string> faults;
  std::vector<std::string>* saved = paintcheck::CollectInto(&faults);
  Walk walk{name, &faults};
  walk.Look(window);
  paintcheck::CollectInto(saved);
  return faults;
}

namespace {
BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* names = reinterpret_cast<std::vector<std::string>*>(param);
  // A numbered resource carries its number in the pointer itself and must not be read as a string.
  // It is stored as "#101", which WalkModule turns back into a number.
  names->push_back(IS_INTRESOURCE(name) ? "#" + std::to_string((UINT)(ULONG_PTR)name) : std::string(name));
  // TRUE keeps the enumeration going to the next name.
  return TRUE;
}
}  // namespace

std::vector<std::string> WalkModule(HINSTANCE module) {
  std::vector<std::string> names, faults;
  g_walked = 0;
  ::EnumResourceNames(module, RT_DIALOG, &CollectName, (LONG_PTR)&names);
  // Stays in force for the whole loop, so that every form of the module is created within it. A
  // null module stands for the application's own instance.
  rc::ModuleScope scope(module ? module : AfxGetInstanceHandle());
  for (const std::string& n : names) {
    // For a named dialog the key points into n, which stays alive for the length of this pass.
    LPCSTR key = n[0] == '#' ? MAKEINTRESOURCE(std::stoul(n.substr(1))) : n.c_str();
    const rc::DialogTemplate* t = rc::FindDialog(module ? module : AfxGetInstanceHandle(), key);
    if (!t) continue;
    // Counted before the form is created, so one that fails to open still counts as walked and
    // shows up as a fault.
    ++g_walked;
    std::string name = "dialog " + n.substr(n[0] == '#' ? 1 : 0);
    if (t->caption && *t->caption) name += " \"" + U8(Q(t->caption)) + "\"";
    for (std::string& f : WalkTemplate(t, name)) faults.push_back(std::move(f));
  }
  return faults;
}

namespace {
// Called by dl_iterate_phdr for each loaded object. An address inside the object's first loadable
// segment is used to find its module, which is added if rc::FindModule knows it and it is not in
// the list yet.
int AddModule(dl_phdr_info* info, size_t, void* param) {
  auto* out = static_cast<std::vector<HINSTANCE>*>(param);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
    // p_vaddr is relative to the address the object was loaded at, so the two are added to get an
    // address in memory.
    const void* at = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    HINSTANCE h = rc::ModuleOf(at);
    if (h && rc::FindModule(h) && std::find(out->begin(), out->end(), h) == out->end()) out->push_back(h);
    break;
  }
  // Any other value would stop dl_iterate_phdr at this object.
  return 0;
}
}  // namespace

std::vector<std::string> WalkLoadedModules() {
  std::vector<HINSTANCE> modules;
  dl_iterate_phdr(&AddModule, &modules);
  std::vector<std::string> faults;
  // Summed up separately because WalkModule sets g_walked back to zero on each call; modules with
  // 3 and 5 forms leave 8 in it at the end.
  int walked = 0;
  for (HINSTANCE h : modules) {
    for (std::string& f : WalkModule(h)) {
      const rc::Module* m = rc::FindModule(h);
      faults.push_back(std::string(m && m->moduleName ? m->moduleName : "?") + ": " + f);
    }
    walked += g_walked;
  }
  g_walked = walked;
  return faults;
}

std::vector<std::string> WalkLibraryForms() {
  std::vector<std::string> faults;
  g_walked = 0;
  const char* name = nullptr;
  // The null returned past the last form ends the loop, so the indexes have to run without a gap.
  for (int i = 0; const rc::DialogTemplate* t = afxq::LibraryForm(i, &name); ++i) {
    ++g_walked;
    for (std::string& f : WalkTemplate(t, std::string("library form ") + (name ? name : "?"))) faults.push_back(std::move(f));
  }
  return faults;
}

// Read this after a walk: a count of zero tells an empty fault list with nothing walked from one
// where the forms passed.
int FormsWalked() { return g_walked; }

std::string Report(const std::vector<std::string>& faults) {
  std::string s = std::to_string(faults.size()) + " fault(s):\n";
  for (const std::string& f : faults) s += "  " + f + "\n";
  return s;
}

bool IsPaintWarning(const std::string& m) { return paintcheck::IsPaintWarning(m); }

void InstallPaintWarningCheck() { paintcheck::Install(); }

}  // namespace formwalk
