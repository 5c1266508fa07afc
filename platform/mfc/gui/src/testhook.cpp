// The test hook: scripted answers for message boxes, modal dialogs, common
// dialogs, property sheets and popup menus, and the record of what was shown.
#include "internal.h"

#include <afxdlgs.h>

#include <QtWidgets/QWidget>

#include <deque>
#include <mutex>

using namespace afxq;

// Keeps one queue of scripted answers for each kind of message box, dialog, sheet, menu or drag,
// and a record of what the program tried to show. The Answer methods push onto the back of a
// queue, so a test must call them before the code that opens the dialog. The On methods build a
// record, take a fitting answer, report the result through a reference and return true. With no
// fitting answer they mark the record as unanswered and cancel, or give a message box its default
// button. Scripts work on the live dialog through Click, SetText and GetText.
struct AfxTestHook::Impl {
  struct Box {
    int result;
    std::string contains;
    // When this is set, its return value is the answer and result is not used.
    BoxScript script;
  };
  struct Dlg {
    // 0 fits any dialog, provided neither printForms nor byName is set; those two are looked at
    // first.
    UINT id = 0;
    std::string name;  // template name or class name; empty = by id
    bool byName = false;
    bool printForms = false;  // the library's print and set-up forms
    DialogScript script;
    // Used when script is empty, and even then a dialog that has ended itself has the last word.
    int result = IDCANCEL;
  };
  std::deque<Box> boxes;
  std::deque<Dlg> dialogs;
  std::deque<AfxFileAnswer> files;
  std::deque<std::pair<BOOL, std::string>> folders;
  std::deque<std::pair<BOOL, COLORREF>> colors;
  std::deque<std::pair<BOOL, LOGFONT>> fonts;
  std::deque<SheetScript> sheets;
  std::deque<UINT> menus;
  struct Drag {
    HWND target;
    POINT pt;
    DWORD keys;
  };
  std::deque<Drag> drags;
};

namespace {
AfxTestHook* g_hook = nullptr;
std::recursive_mutex g_hookMutex;

// A numeric template comes back as decimal digits, so a dialog with resource 130 can be answered
// by the name "130". A dialog without a template name gives an empty string.
std::string TemplateText(CDialog* d) {
  LPCTSTR n = d->GetTemplateName();
  if (!n) return std::string();
  if (IS_INTRESOURCE(n)) return std::to_string((UINT)(ULONG_PTR)n);
  return n;
}

std::string WindowText(HWND h) {
  int n = ::GetWindowTextLength(h);
  // One extra place for the terminator: a text of 5 needs 6, and the resize below cuts back to the
  // 5 copied.
  std::string s((size_t)n + 1, '\0');
  n = ::GetWindowText(h, &s[0], n + 1);
  s.resize((size_t)std::max(n, 0));
  return s;
}
}  // namespace

AfxTestHook::AfxTestHook() : m_impl(new Impl) {
  std::lock_guard<std::recursive_mutex> lock(g_hookMutex);
  g_hook = this;
}

AfxTestHook::~AfxTestHook() {
  {
    std::lock_guard<std::recursive_mutex> lock(g_hookMutex);
    // A newer hook may have taken over in the meantime, and destroying the older one must not
    // switch it off.
    if (g_hook == this) g_hook = nullptr;
  }
  delete m_impl;
}

AfxTestHook* AfxTestHook::Current() { return g_hook; }

void AfxTestHook::AnswerMessageBox(int nResult, const char* textContains) {
  // An empty filter fits any text, so a null one turns into "answer the next box whatever it
  // says".
  m_impl->boxes.push_back({nResult, textContains ? textContains : ""});
}

void AfxTestHook::AnswerMessageBox(BoxScript script, const char* textContains) {
  // IDCANCEL takes effect only if the script passed in is empty.
  m_impl->boxes.push_back({IDCANCEL, textContains ? textContains : "", std::move(script)});
}

void AfxTestHook::AnswerDialog(UINT nIDTemplate, DialogScript script) {
  Impl::Dlg d;
  d.id = nIDTemplate;
  d.script = std::move(script);
  m_impl->dialogs.push_back(std::move(d));
}

void AfxTestHook::AnswerDialog(UINT nIDTemplate, int nResult) {
  Impl::Dlg d;
  d.id = nIDTemplate;
  d.result = nResult;
  m_impl->dialogs.push_back(std::move(d));
}

void AfxTestHook::AnswerPrintDialog(const AfxPrintAnswer& answer, UINT nIDTemplate) {
  Impl::Dlg d;
  d.id = nIDTemplate;
  // Without a template number the answer is tied to the print and set-up forms; a plain id of 0
  // would fit any dialog.
  d.printForms = nIDTemplate == 0;
  // The answer is captured by value because the script runs long after this call has returned.
  d.script = [answer](CDialog* dlg) { return ChoosePrint(dlg, answer); };
  m_impl->dialogs.push_back(std::move(d));
}

// Fills in the form the way a user would and then presses OK or Cancel. Returns the result of that
// last click: the dialog's modal result, or -1 if there is no window or the dialog stays open, for
// instance because it refused the input.
int AfxTestHook::ChoosePrint(CDialog* dlg, const AfxPrintAnswer& a) {
  if (!dlg || !dlg->GetSafeHwnd()) return -1;
  if (!a.bOK) return Click(dlg, IDCANCEL);
  auto* pd = dlg->IsKindOf(RUNTIME_CLASS(CPrintDialog)) ? static_cast<CPrintDialog*>(dlg) : nullptr;
  const bool setup = pd && (pd->m_pd.Flags & PD_PRINTSETUP);
  // Selecting an entry from code sends no CBN_SELCHANGE, so the notification is sent by hand to
  // let the dialog react as it does to a user. A negative index, such as a printer name that was
  // not found, leaves the box alone.
  auto choose = [dlg](UINT id, int index) {
    auto* box = static_cast<CComboBox*>(dlg->GetDlgItem((int)id));
    if (!box || index < 0) return;
    box->SetCurSel(index);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)box->GetSafeHwnd());
  };
  if (!a.printer.empty()) {
    // The two forms use different ids for the printer list, so both are tried and the absent one
    // is skipped.
    for (UINT id : {(UINT)PDC_PRINTER, (UINT)PDC_SETUP_PRINTER})
      if (auto* box = static_cast<CComboBox*>(dlg->GetDlgItem((int)id)))
        choose(id, box->FindStringExact(-1, a.printer.c_str()));
  }
  if (a.paper || a.orientation) {
    if (setup || dlg->GetDlgItem(PDC_PAPER)) {
      // Papers are found by the code stored as item data, not by their displayed names.
      if (auto* box = static_cast<CComboBox*>(dlg->GetDlgItem(PDC_PAPER)))
        for (int i = 0; i < box->GetCount(); ++i)
          if (a.paper && (int)box->GetItemData(i) == a.paper) choose(PDC_PAPER, i);
      if (a.orientation) Click(dlg, a.orientation == DMORIENT_LANDSCAPE ? PDC_LANDSCAPE : PDC_PORTRAIT);
    } else if (AfxTestHook* hook = Current()) {
      // The print form reaches paper and orientation through the set-up form.
      AfxPrintAnswer props;
      props.paper = a.paper;
      props.orientation = a.orientation;
      // This must be queued before the click, since the click opens the set-up form and
      // OnModalDialog looks for its answer at once, inside the click.
      hook->AnswerPrintDialog(props);
      Click(dlg, PDC_PROPERTIES);
    }
  }
  if (!setup) {
    if (a.copies > 0) SetText(dlg, PDC_COPIES, std::to_string(a.copies).c_str());
    // A range needs both ends, such as 2 to 5. With one of them missing the form's own choice
    // stays.
    if (a.fromPage > 0 && a.toPage > 0) {
      Click(dlg, PDC_PAGES);
      SetText(dlg, PDC_FROM, std::to_string(a.fromPage).c_str());
      SetText(dlg, PDC_TO, std::to_string(a.toPage).c_str());
    }
    // A click toggles the check box, so an already checked one must be left alone.
    if (a.bPrintToFile && !::IsDlgButtonChecked(dlg->GetSafeHwnd(), PDC_PRINT_TO_FILE)) Click(dlg, PDC_PRINT_TO_FILE);
  }
  return Click(dlg, IDOK);
}

void AfxTestHook::AnswerDialogNamed(const char* name, DialogScript script) {
  Impl::Dlg d;
  d.byName = true;
  d.name = name ? name : "";
  d.script = std::move(script);
  m_impl->dialogs.push_back(std::move(d));
}

void AfxTestHook::AnswerFileDialog(const AfxFileAnswer& answer) { m_impl->files.push_back(answer); }
void AfxTestHook::AnswerFolderDialog(BOOL bOK, const char* path) { m_impl->folders.push_back({bOK, path ? path : ""}); }
void AfxTestHook::AnswerColorDialog(BOOL bOK, COLORREF color) { m_impl->colors.push_back({bOK, color}); }
void AfxTestHook::AnswerFontDialog(BOOL bOK, const LOGFONT& lf) { m_impl->fonts.push_back({bOK, lf}); }
void AfxTestHook::AnswerPropertySheet(SheetScript script) { m_impl->sheets.push_back(std::move(script)); }
void AfxTestHook::AnswerPopupMenu(UINT nCmd) { m_impl->menus.push_back(nCmd); }
void AfxTestHook::AddPrinterQueue(const char* queue, const char* lpProgram) {
  // Each call replaces the queue and program set before; there is room for one pair.
  m_queue = queue ? queue : "";
  m_queueProgram = lpProgram ? lpProgram : "";
}
void AfxTestHook::AnswerDragDrop(HWND hTarget, POINT ptClient, DWORD dwKeyState) {
  m_impl->drags.push_back({hTarget, ptClient, dwKeyState});
}
// Returns false and leaves the arguments untouched when no drag is scripted.
bool AfxTestHook::TakeDragAnswer(HWND& hTarget, POINT& ptClient, DWORD& dwKeyState) {
  if (m_impl->drags.empty()) return false;
  hTarget = m_impl->drags.front().target;
  ptClient = m_impl->drags.front().pt;
  dwKeyState = m_impl->drags.front().keys;
  m_impl->drags.pop_front();
  return true;
}

// A count above zero at the end of a test means that some expected dialog, menu or drag did not
// come up.
size_t AfxTestHook::PendingAnswers() const {
  return m_impl->boxes.size() + m_impl->dialogs.size() + m_impl->files.size() + m_impl->folders.size() +
         m_impl->colors.size() + m_impl->fonts.size() + m_impl->sheets.size() + m_impl->menus.size() +
         m_impl->drags.size();
}

void AfxTestHook::Clear() {
  // The printer queue set by AddPrinterQueue is not touched here.
  m_shown.clear();
  *m_impl = Impl();
}

// Takes a snapshot of the child controls, with positions relative to the window passed in.
// Children without a widget or window data are left out, and a window without a widget gives an
// empty list.
std::vector<AfxShownControl> AfxTestHook::Controls(CWnd* pWnd) {
  std::vector<AfxShownControl> out;
  HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  QWidget* top = WidgetOf(h);
  if (!top) return out;
  for (HWND c : ChildrenOf(h)) {
    CWnd::Impl* w = ImplOf(c);
    QWidget* qw = WidgetOf(c);
    if (!w || !qw) continue;
    AfxShownControl sc;
    sc.id = w->id;
    sc.className = w->className;
    sc.text = WindowText(c);
    sc.style = w->style;
    QPoint p = qw->mapTo(top, QPoint(0, 0));
    // Right and bottom lie just outside the control: one of 75 by 23 at (10, 20) gives 10, 20, 85,
    // 43.
    sc.rect = {p.x(), p.y(), p.x() + qw->width(), p.y() + qw->height()};
    // Taken from the style bit, because Qt's own visible state also depends on whether the parents
    // are shown.
    sc.visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    sc.enabled = EnabledInTree(c) ? TRUE : FALSE;  // as the user finds it
    out.push_back(sc);
  }
  return out;
}

// Returns the modal result if the click ended the dialog, and -1 if it is still open, has no
// window or the control is disabled.
int AfxTestHook::Click(CWnd* pDlg, UINT nID) {
  HWND hDlg = pDlg ? pDlg->GetSafeHwnd() : nullptr;
  if (!ImplOf(hDlg)) return -1;
  HWND h = ::GetDlgItem(hDlg, (int)nID);
  CWnd::Impl* cw = ImplOf(h);
  if (cw && !EnabledInTree(h)) return -1;  // a disabled button cannot be pressed
  // A real button gets BM_CLICK and so runs its own click handling. Anything else, including an id
  // without a control such as a missing Cancel button, goes to the dialog as a plain command.
  if (cw && cw->control && cw->className == "Button") ::SendMessage(h, BM_CLICK, 0, 0);
  else ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)h);
  // Looked up again because the command handler may have destroyed the window. The result is then
  // read from the C++ object, which must therefore outlive the click.
  CWnd::Impl* w = ImplOf(hDlg);
  if (!w) return pDlg ? AfxWndAccess::ModalResult(pDlg) : -1;
  return w->modalEnded ? w->modalResult : -1;
}

void AfxTestHook::SetText(CWnd* pDlg, UINT nID, const char* text) {
  if (pDlg) ::SetDlgItemText(pDlg->GetSafeHwnd(), (int)nID, text ? text : "");
}

// A missing control and an empty one both give an empty string.
std::string AfxTestHook::GetText(CWnd* pDlg, UINT nID) {
  HWND h = pDlg ? ::GetDlgItem(pDlg->GetSafeHwnd(), (int)nID) : nullptr;
  return h ? WindowText(h) : std::string();
}

bool AfxTestHook::OnMessageBox(HWND, LPCTSTR text, LPCTSTR caption, UINT type, int& nResult) {
  AfxShownRecord rec;
  rec.kind = AfxShownRecord::MessageBox;
  rec.text = text ? text : "";
  rec.caption = caption ? caption : "";
  rec.type = type;
  rec.icon = type & MB_ICONMASK;
  auto& q = m_impl->boxes;
  // Only the front answer is tried. With "save" and then "quit" queued, a box saying "Really
  // quit?" gets its default button and both answers stay in the queue.
  if (!q.empty() && (q.front().contains.empty() || rec.text.find(q.front().contains) != std::string::npos)) {
    Impl::Box box = q.front();
    // Removed before the script runs, so that a box opened by the script takes the next answer and
    // not this one again.
    q.pop_front();
    nResult = box.script ? box.script(rec.text) : box.result;
  } else {
    nResult = DefaultMessageBoxAnswer(type);
    rec.unanswered = true;
  }
  rec.result = nResult;
  Record(rec);
  return true;
}

bool AfxTestHook::OnModalDialog(CDialog* pDlg, int& nResult) {
  AfxShownRecord rec;
  rec.kind = AfxShownRecord::Dialog;
  HWND h = pDlg->GetSafeHwnd();
  rec.caption = rec.text = WindowText(h);
  rec.dialogId = pDlg->GetTemplateID();
  rec.dialogName = TemplateText(pDlg);
  if (CRuntimeClass* rc = pDlg->GetRuntimeClass()) rec.className = rc->m_lpszClassName;
  rec.controls = Controls(pDlg);
  auto& q = m_impl->dialogs;
  auto it = q.begin();
  // Unlike message boxes, dialogs search the whole queue from the front, so an answer for another
  // dialog does not block this one. Among several that fit, the oldest wins.
  for (; it != q.end(); ++it) {
    if (it->printForms ? (rec.dialogId == AFX_IDD_PRINT || rec.dialogId == AFX_IDD_PRINTSETUP)
        : it->byName   ? (it->name == rec.dialogName || it->name == rec.className)
                       : (it->id == 0 || it->id == rec.dialogId))
      break;
  }
  // Remembers where this record goes, because dialogs opened by the script add theirs behind it.
  size_t index = m_shown.size();
  rec.unanswered = it == q.end();
  rec.result = IDCANCEL;
  // Recorded before the script runs, so the script can already see it and nested dialogs follow in
  // the order shown. IDCANCEL stands until the real result is known.
  Record(rec);
  if (it == q.end()) {
    nResult = IDCANCEL;
    return true;
  }
  // Moved out and erased first, since the script may queue further answers, as ChoosePrint does,
  // and that would invalidate the iterator.
  Impl::Dlg answer = std::move(*it);
  q.erase(it);
  int r = answer.result;
  if (answer.script) r = answer.script(pDlg);
  CWnd::Impl* w = ImplOf(h);
  // A result set by ending the dialog beats the script's return value. If the window is already
  // gone, the script's value counts.
  if (w && w->modalEnded) r = w->modalResult;
  nResult = r;
  // The script may have called Clear, which empties the list.
  if (index < m_shown.size()) m_shown[index].result = r;
  return true;
}

bool AfxTestHook::OnFileDialog(BOOL bOpen, UINT flags, LPCTSTR title, LPCTSTR initial, LPCTSTR filter,
                               AfxFileAnswer& answer, LPCTSTR acceptLabel) {
  AfxShownRecord rec;
  rec.kind = AfxShownRecord::FileDialog;
  // The accept button, as the dialog labels it.
  AfxShownControl accept = {};
  accept.id = IDOK;
  accept.className = "Button";
  accept.text = acceptLabel && *acceptLabel ? acceptLabel : (bOpen ? "開く(&O)" : "保存(&S)");
  accept.style = BS_DEFPUSHBUTTON;
  accept.visible = accept.enabled = TRUE;
  rec.controls.push_back(accept);
  rec.text = title ? title : "";
  rec.caption = bOpen ? "open" : "save";
  rec.type = flags;
  rec.initialPath = initial ? initial : "";
  if (filter) {
    // Filters may be '|'- or NUL-separated lists ending with two separators.
    // A '|'-separated list is one string; only a NUL-separated one is walked
    // up to its empty entry.
    if (strchr(filter, '|')) {
      rec.filter = filter;
    } else {
      const char* p = filter;
      std::string f;
      // Turns the pairs into the '|' form, so tests compare one notation: "Text", "*.txt" and the
      // closing empty entry become "Text|*.txt|".
      while (*p) {
        f += p;
        f += '|';
        p += strlen(p) + 1;
      }
      rec.filter = f;
    }
  }
  if (!m_impl->files.empty()) {
    answer = m_impl->files.front();
    m_impl->files.pop_front();
  } else {
    answer = AfxFileAnswer();
    answer.bOK = FALSE;
    rec.unanswered = true;
  }
  rec.result = answer.bOK ? IDOK : IDCANCEL;
  Record(rec);
  return true;
}

bool AfxTestHook::OnFolderDialog(LPCTSTR title, LPCTSTR initial, BOOL& bOK, std::string& path) {
  AfxShownRecord rec;
  rec.kind = AfxShownRecord::FolderDialog;
  rec.text = title ? title : "";
  rec.initialPath = initial ? initial : "";
  if (!m_impl->folders.empty()) {
    bOK = m_impl->folders.front().first;
    path = m_impl->folders.front().second;
    m_impl->folders.pop_front();
  } else {
    bOK = FALSE;
    rec.unanswered = true;
  }
  rec.result = bOK ? IDOK : IDCANCEL;
  Record(rec);
  return true;
}

bool AfxTestHook::OnColorDialog(COLORREF initial, BOOL& bOK, COLORREF& color) {
  AfxShownRecord rec;
  rec.kind = AfxShownRecord::ColorDialog;
  // The colour the dialog starts with is kept in the type field.
  rec.type = initial;
  if (!m_impl->colors.empty()) {
    bOK = m_impl->colors.front().first;
    color = m_impl->colors.front().second;
    m_impl->colors.pop_front();
  } else {
    bOK = FALSE;
    color = initial;
    rec.unanswered = true;
  }
  rec.result = bOK ? IDOK : IDCANCEL;
  Record(rec);
  return true;
}

bool AfxTestHook::OnFontDialog(const LOGFONT* initial, BOOL& bOK, LOGFONT& lf) {
  AfxShownRecord rec;
  rec.kind = AfxShownRecord::FontDialog;
  if (initial) rec.text = initial->lfFaceName;
  if (!m_impl->fonts.empty()) {
    bOK = m_impl->fonts.front().first;
    lf = m_impl->fonts.front().second;
    m_impl->fonts.pop_front();
  } else {
    bOK = FALSE;
    // Without an initial font the caller's structure stays as it was.
    if (initial) lf = *initial;
    rec.unanswered = true;
  }
  rec.result = bOK ? IDOK : IDCANCEL;
  Record(rec);
  return true;
}

bool AfxTestHook::OnPropertySheet(CWnd* pSheet, LPCTSTR caption, int& nResult) {
  AfxShownRecord rec;
  rec.kind = AfxShownRecord::PropertySheet;
  rec.text = rec.caption = caption ? caption : "";
  if (pSheet) {
    if (CRuntimeClass* rc = pSheet->GetRuntimeClass()) rec.className = rc->m_lpszClassName;
    rec.controls = Controls(pSheet);
  }
  size_t index = m_shown.size();
  rec.result = IDCANCEL;
  if (m_impl->sheets.empty()) {
    rec.unanswered = true;
    // Recorded before the script for the same reason as in OnModalDialog, with the result filled
    // in afterwards.
    Record(rec);
    nResult = IDCANCEL;
    return true;
  }
  Record(rec);
  SheetScript script = std::move(m_impl->sheets.front());
  m_impl->sheets.pop_front();
  HWND h = pSheet ? pSheet->GetSafeHwnd() : nullptr;
  int r = script ? script(pSheet) : IDCANCEL;
  if (CWnd::Impl* w = ImplOf(h))
    if (w->modalEnded) r = w->modalResult;
  nResult = r;
  if (index < m_shown.size()) m_shown[index].result = r;
  return true;
}

bool AfxTestHook::OnPopupMenu(HMENU hMenu, UINT& nCmd) {
  AfxShownRecord rec;
  rec.kind = AfxShownRecord::PopupMenu;
  // The items' texts, one a line, so tests can check the menu.
  int n = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < n; ++i) {
    // Zeroed for each item, so an entry without text, such as a separator, gives an empty line.
    // Longer texts are cut to fit the buffer.
    char buf[256] = {};
    ::GetMenuString(hMenu, (UINT)i, buf, sizeof buf, MF_BYPOSITION);
    if (i) rec.text += '\n';
    rec.text += buf;
  }
  if (!m_impl->menus.empty()) {
    nCmd = m_impl->menus.front();
    m_impl->menus.pop_front();
  } else {
    // 0 means that the menu was closed without a choice.
    nCmd = 0;
    rec.unanswered = true;
  }
  rec.result = (int)nCmd;
  Record(rec);
  return true;
}
