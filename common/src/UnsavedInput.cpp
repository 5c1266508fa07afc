// Gathering and keeping typed input that could not be stored.
#include "UnsavedInput.h"

#include <shell/shell.h>
#include <shlobj.h>
#include <unistd.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <sys/stat.h>

namespace unsaved {
namespace {

// The map is built on first use, so registration works however early it happens. It holds one
// provider per window.
std::map<HWND, Provider>& Providers() {
  static std::map<HWND, Provider> providers;
  return providers;
}

// A window counts only if this process created it and MFC holds a permanent object for it.
// FromHandlePermanent answers null instead of making a temporary wrapper.
bool IsOurs(HWND h) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  return pid == (DWORD)getpid() && CWnd::FromHandlePermanent(h) != nullptr;
}

// The climb starts at the window itself, so one registration covers the registered window and
// everything nested in it.
bool IsCovered(HWND h) {
  for (HWND p = h; p; p = ::GetParent(p))
    if (Providers().count(p)) return true;
  return false;
}

CString ClassOf(HWND h) {
  char name[64] = {};
  ::GetClassName(h, name, sizeof name);
  return name;
}

CString TextOf(HWND h) {
  CString text;
  if (CWnd* w = CWnd::FromHandle(h)) w->GetWindowText(text);
  return text;
}

// The label a dialog puts before a control: the nearest static text or
// group box title just before it, without its mnemonic mark and colon.
CString LabelOf(HWND control) {
  HWND prev = control;
  for (int i = 0; i < 3 && (prev = ::GetWindow(prev, GW_HWNDPREV)) != nullptr; i++) {
    const CString cls = ClassOf(prev);
    // Group boxes share the window class "Button" with push buttons and check boxes, so only the
    // style's type bits tell them apart.
    const bool group = cls.CompareNoCase("Button") == 0 &&
                       (::GetWindowLong(prev, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    if (cls.CompareNoCase("Static") != 0 && !group) continue;
    CString label = TextOf(prev);
    // "名称(&N)" reads "名称".
    for (int at; (at = label.Find("(&")) >= 0 && at + 3 < label.GetLength() && label[at + 3] == ')';)
      label.Delete(at, 4);
    // This handles the plain form "&Name". It has to follow the loop above, which finds "(&N)" by
    // its ampersand.
    label.Remove('&');
    label.TrimRight();
    label.TrimRight(":：");
    if (!label.IsEmpty()) return label;
  }
  return CString();
}

// Text typed by the user: an edit control's changed text, or the text of a
// combo box's edit part that is none of its list's items.
bool Typed(HWND h, CString& text) {
  const CString cls = ClassOf(h);
  if (cls.CompareNoCase("Edit") == 0) {
    // A password is never written to a file nor shown.
    if (::GetWindowLong(h, GWL_STYLE) & ES_PASSWORD) return false;
    // Setting an edit control's text from code clears this flag, so values the program filled in
    // are not taken for typing.
    if (!::SendMessage(h, EM_GETMODIFY, 0, 0)) return false;
  } else if (cls.CompareNoCase("ComboBox") == 0) {
    // The low two style bits hold the combo type. A drop-down list (3) can only show one of its
    // own items, so it has no typed text.
    if ((::GetWindowLong(h, GWL_STYLE) & 3) != CBS_DROPDOWN) return false;
  } else {
    return false;
  }
  text = TextOf(h);
  if (text.IsEmpty()) return false;
  // Starting at -1 searches the whole list. The match ignores case, so text differing from an item
  // only in case counts as listed.
  return cls.CompareNoCase("Edit") == 0 || ::SendMessage(h, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)text) == CB_ERR;
}

// Travels through the LPARAM of both enumerations. AddTopLevel sets the caption, and AddEdit reads
// it for each control below that window.
struct Walk {
  std::vector<Entry>* out;
  CString caption;
};

// EnumChildWindows descends into nested windows too, so a combo box and its inner edit part both
// arrive here. Returning TRUE even for a skipped window keeps the enumeration going.
BOOL CALLBACK AddEdit(HWND h, LPARAM lp) {
  Walk& walk = *reinterpret_cast<Walk*>(lp);
  CString text;
  if (IsCovered(h) || !Typed(h, text)) return TRUE;
  // A combo box's own edit part is the combo box's text.
  if (HWND parent = ::GetParent(h); parent && ClassOf(parent).CompareNoCase("ComboBox") == 0) return TRUE;
  CString where = walk.caption, label = LabelOf(h);
  if (!label.IsEmpty()) where += (where.IsEmpty() ? "" : " - ") + label;
  walk.out->push_back(Entry{where, text});
  return TRUE;
}

BOOL CALLBACK AddTopLevel(HWND h, LPARAM lp) {
  if (!IsOurs(h)) return TRUE;
  Walk& walk = *reinterpret_cast<Walk*>(lp);
  walk.caption = TextOf(h);
  ::EnumChildWindows(h, AddEdit, lp);
  return TRUE;
}

// At most `chars` characters of a code page 932 text, "…" marking a cut.
CString Shorten(const CString& text, size_t chars) {
  // The cut is made in UTF-8, where a byte of the form 10xxxxxx continues a character. Only the
  // other bytes are counted, so the cut falls between characters: with a limit of 2, three kana of
  // 3 bytes each are cut at byte 6.
  const std::string u = win::ToUtf8((LPCTSTR)text);
  size_t at = 0;
  for (size_t n = 0; at < u.size(); at++)
    if ((u[at] & 0xC0) != 0x80 && n++ == chars) break;
  if (at >= u.size()) return text;
  return CString(win::FromUtf8((u.substr(0, at) + "…").c_str()).c_str());
}

}  // namespace

void Register(HWND covers, Provider provider) {
  if (covers) Providers()[covers] = std::move(provider);
}

void Unregister(HWND covers) { Providers().erase(covers); }

// Providers answer first for the windows they cover. The window walk then skips those windows, so
// their input is not gathered twice.
std::vector<Entry> Collect() {
  std::vector<Entry> out;
  for (auto& [hwnd, provider] : Providers())
    if (::IsWindow(hwnd) && provider) provider(out);
  Walk walk{&out, CString()};
  ::EnumWindows(AddTopLevel, reinterpret_cast<LPARAM>(&walk));
  return out;
}

CString Keep(const std::vector<Entry>& entries, const std::string& folder) {
  if (entries.empty()) return CString();
  std::string dir = folder;
  if (dir.empty()) {
    std::string docs;
    if (!shell::SpecialFolder(CSIDL_PERSONAL, true, docs) || !win::ToLinuxPath(docs.c_str(), dir)) return CString();
  }
  char stamp[32];
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = dir + "/" + win::ToUtf8((std::string(AfxGetAppName() ? AfxGetAppName() : "") + " 未保存の入力 ").c_str()) + stamp;
  std::string path = base + ".txt";
  // A name taken within the same second gets "-2", then "-3", up to "-99".
  for (int n = 2; access(path.c_str(), F_OK) == 0 && n < 100; n++) path = base + "-" + std::to_string(n) + ".txt";
  // The "x" mode refuses an existing file, so one that appears after the check above is not
  // overwritten.
  FILE* f = fopen(path.c_str(), "wx");
  if (!f) return CString();
  std::string text = win::ToUtf8("データベースとの接続が切れたため保存されなかった入力です。\n\n");
  for (const Entry& e : entries) text += win::ToUtf8((LPCTSTR)e.where) + "\n" + win::ToUtf8((LPCTSTR)e.text) + "\n\n";
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  // Flushing hands the data to the system and fsync then pushes it to the disk, so the order
  // matters. With ok tested last, both are tried even after a short write.
  ok = fflush(f) == 0 && fsync(fileno(f)) == 0 && ok;
  ok = fclose(f) == 0 && ok;
  if (!ok) {
    unlink(path.c_str());
    return CString();
  }
  return CString(win::DisplayPath(win::ToWindowsPath(path).c_str()).c_str());
}

CString Describe(const std::vector<Entry>& entries, const CString& file) {
  if (entries.empty()) return CString();
  CString text = file.IsEmpty() ? "保存されていない入力があります（ファイルに書き残せませんでした）。"
                                : "保存されていない入力を次のファイルに書き残しました。\n" + file;
  // With a file, the message is a summary: 8 entries give five shortened lines and "ほか 3 件".
  // Without one, the message is the only copy, so everything is shown in full.
  const size_t shown = file.IsEmpty() ? entries.size() : std::min<size_t>(entries.size(), 5);
  for (size_t i = 0; i < shown; i++)
    text += "\n・" + entries[i].where + "：" + (file.IsEmpty() ? entries[i].text : Shorten(entries[i].text, 40));
  if (shown < entries.size()) {
    CString more;
    more.Format("\nほか %d 件", (int)(entries.size() - shown));
    text += more;
  }
  return text;
}

BOOL TellLostLink(const CString& first, CWnd* owner) {
  // Every call that meets the lost link reports it: once is enough.
  static bool told = false;
  if (told) return FALSE;
  // Set before the message box opens, because the box runs a message loop in which other code can
  // meet the lost link and call this again.
  told = true;
  std::vector<Entry> typed = Collect();
  CString text = first;
  CString more = Describe(typed, Keep(typed));
  if (!more.IsEmpty()) text += "\n\n" + more;
  if (owner && owner->GetSafeHwnd())
    owner->MessageBox(text, AfxGetAppName(), MB_OK | MB_ICONSTOP);
  else
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
  return TRUE;
}

}  // namespace unsaved
