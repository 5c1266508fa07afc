// The TWAIN source manager over SANE. Every SANE device is a data source;
// the source's user interface is a small settings dialog of this library.
// A source tells the application that it wants attention by posting a
// registered message to the application's parent window (or the thread);
// the application hands each message to MSG_PROCESSEVENT, which answers
// MSG_XFERREADY or MSG_CLOSEDSREQ for the messages of its sources.
#include <afxwin.h>
#include <sane/sane.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "rc/resources.h"
#include "sanedib.h"
#include "scan_res.h"
#include "twain.h"
#include "win/codepage.h"

namespace {

// Events a source posts to its application (the lParam of the message).
enum Event { kShowUI = 1, kXferReady = 2, kCloseRequest = 3 };

// Registering the same string gives the same number throughout the Windows session, so Post and
// the comparison in MSG_PROCESSEVENT agree on it. The static registers it at the first call and
// keeps it.
UINT EventMessage() {
  static UINT msg = RegisterWindowMessage("NxTwainSourceEvent");
  return msg;
}

// ---- Settings kept between sessions ---------------------------------------------------

enum Mode { kColor = 0, kGray = 1, kLineart = 2 };

// The initial values stand when the file or a key is absent. An empty paper leaves the device's
// "source" option as it is.
struct Settings {
  std::string device;  // SANE device name of the default source
  int mode = kColor;
  int resolution = 200;
  std::string paper;   // value of the device's "source" option (UTF-8)
};

// A non-empty XDG_CONFIG_HOME wins over HOME. With neither variable set there is no path, and
// SaveSettings then writes nothing.
std::string SettingsFile() {
  std::string base;
  if (const char* c = getenv("XDG_CONFIG_HOME"); c && *c)
    base = c;
  else if (const char* home = getenv("HOME"))
    base = std::string(home) + "/.config";
  else
    return "";
  return base + "/nxsuite/scan.conf";
}

// Each line is split at its first '=', so a value may itself contain one. Out-of-range numbers are
// tamed here: "mode=7" becomes 2, while "resolution=0" or a non-number keeps 200.
Settings LoadSettings() {
  Settings s;
  std::ifstream in(SettingsFile());
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "device") s.device = value;
    else if (key == "mode") s.mode = std::max(0, std::min(2, atoi(value.c_str())));
    else if (key == "resolution" && atoi(value.c_str()) > 0) s.resolution = atoi(value.c_str());
    else if (key == "paper") s.paper = value;
  }
  return s;
}

// Rewrites the whole file, so callers that change one field load the settings first and pass the
// rest back unchanged.
void SaveSettings(const Settings& s) {
  std::string file = SettingsFile();
  if (file.empty()) return;
  std::string dir = file.substr(0, file.rfind('/'));
  // Creates the parents from the top, since mkdir makes one level at a time. For
  // "/home/u/.config/nxsuite" the loop makes "/home", "/home/u" and "/home/u/.config", and the
  // call after it makes the last level. Results are ignored because existing directories report an
  // error too.
  for (size_t pos = 1; (pos = dir.find('/', pos)) != std::string::npos; ++pos) mkdir(dir.substr(0, pos).c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  std::ofstream out(file, std::ios::trunc);
  out << "device=" << s.device << "\nmode=" << s.mode << "\nresolution=" << s.resolution << "\npaper=" << s.paper
      << "\n";
}

// ---- SANE options ---------------------------------------------------------------------

int FindOption(SANE_Handle h, const char* name, const SANE_Option_Descriptor** out = nullptr) {
  // In SANE, option 0 holds the number of options, itself included, so the real ones run from 1 to
  // count - 1. A result of -1 means absent, inactive or unreadable.
  SANE_Int count = 0;
  if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    // Group headings may have no name, hence the null check. Inactive options count as missing,
    // and the answer can change once another option, such as the mode, has been set.
    if (d && d->name && strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) {
      if (out) *out = d;
      return i;
    }
  }
  return -1;
}

// An empty result covers both a missing option and one without a list of allowed strings. ModesOf
// relies on this to tell "unknown" from "not offered".
std::vector<std::string> StringChoices(SANE_Handle h, const char* name) {
  std::vector<std::string> v;
  const SANE_Option_Descriptor* d = nullptr;
  if (FindOption(h, name, &d) < 0 || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return v;
  // SANE ends a string list with a null pointer instead of giving its length.
  for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) v.push_back(*s);
  return v;
}

bool HasChoice(const std::vector<std::string>& v, const char* s) {
  for (const std::string& x : v)
    if (strcasecmp(x.c_str(), s) == 0) return true;
  return false;
}

// Returns false for an option that is missing, read-only or of another type; ApplySettings ignores
// this, and the device then keeps its present value.
bool SetString(SANE_Handle h, const char* name, const std::string& value) {
  const SANE_Option_Descriptor* d = nullptr;
  int i = FindOption(h, name, &d);
  if (i < 0 || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap)) return false;
  // The backend may use the full d->size bytes of the buffer, even to write back the value it
  // chose, so a short string needs padding: "Gray" with size 32 gets 32 bytes. A longer value gets
  // its own length plus the terminator.
  std::vector<char> buf((size_t)std::max<SANE_Int>(d->size, (SANE_Int)value.size() + 1), 0);
  memcpy(buf.data(), value.c_str(), value.size());
  return sane_control_option(h, i, SANE_ACTION_SET_VALUE, buf.data(), nullptr) == SANE_STATUS_GOOD;
}

// Sets an integer or fixed-point option to the allowed value nearest to v.
bool SetNumber(SANE_Handle h, const char* name, int v) {
  const SANE_Option_Descriptor* d = nullptr;
  int i = FindOption(h, name, &d);
  if (i < 0 || !SANE_OPTION_IS_SETTABLE(d->cap) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return false;
  // Fixed-point options count in 1/65536, so 300 becomes 19660800. The constraint values of such
  // an option use the same unit, so the conversion must come before the comparisons.
  SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : v;
  if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
    const SANE_Range* r = d->constraint.range;
    w = std::max(r->min, std::min(r->max, w));
  } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list[0] > 0) {
    // Element 0 is the length and the values start at 1. With 75, 150, 300 and 600 allowed, a wish
    // for 200 gives 150 (50 away against 100). On a tie the earlier entry stays.
    SANE_Word best = d->constraint.word_list[1];
    for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k)
      if (labs((long)d->constraint.word_list[k] - w) < labs((long)best - w)) best = d->constraint.word_list[k];
    w = best;
  }
  return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &w, nullptr) == SANE_STATUS_GOOD;
}

std::string GetString(SANE_Handle h, const char* name) {
  const SANE_Option_Descriptor* d = nullptr;
  int i = FindOption(h, name, &d);
  if (i < 0 || d->type != SANE_TYPE_STRING || d->size <= 0) return "";
  // The additional zero byte keeps the text terminated even if the backend fills all d->size
  // bytes.
  std::vector<char> buf((size_t)d->size + 1, 0);
  if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD) return "";
  return buf.data();
}

// Whether the paper comes from a document feeder, which holds several pages.
bool IsFeeder(SANE_Handle h) {
  // Matches part of the name in any case, so "ADF Duplex" and "Automatic Document Feeder" both
  // count. A device without a readable "source" option gives an empty string and is treated as
  // having no feeder.
  std::string paper = GetString(h, "source");
  for (char& c : paper) c = (char)tolower((unsigned char)c);
  return paper.find("feeder") != std::string::npos || paper.find("adf") != std::string::npos;
}

int GetNumber(SANE_Handle h, const char* name) {
  const SANE_Option_Descriptor* d = nullptr;
  int i = FindOption(h, name, &d);
  if (i < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return 0;
  SANE_Word w = 0;
  if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD) return 0;
  // Adding 0.5 before the cut rounds a fixed-point value to the nearest integer: 299.99 gives 300.
  // Callers see 0 when the option can't be read.
  return d->type == SANE_TYPE_FIXED ? (int)(SANE_UNFIX(w) + 0.5) : w;
}

// The modes a device offers, in the order of the Mode enumeration.
std::vector<int> ModesOf(SANE_Handle h) {
  // A device that lists no modes is offered colour and grey, because nothing rules them out. Black
  // and white needs evidence: a mode of that name, or 1 among the listed depths.
  std::vector<std::string> modes = StringChoices(h, "mode");
  std::vector<int> out;
  if (modes.empty() || HasChoice(modes, "Color")) out.push_back(kColor);
  if (modes.empty() || HasChoice(modes, "Gray")) out.push_back(kGray);
  bool depth1 = false;
  const SANE_Option_Descriptor* d = nullptr;
  if (FindOption(h, "depth", &d) >= 0 && d->constraint_type == SANE_CONSTRAINT_WORD_LIST)
    for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k) depth1 |= d->constraint.word_list[k] == 1;
  if (HasChoice(modes, "Lineart") || HasChoice(modes, "Binary") || depth1) out.push_back(kLineart);
  return out;
}

// The mode is set before the depth because the depths a backend allows can depend on the mode.
// Single failures are ignored, so a device lacking an option still scans with what it has.
void ApplySettings(SANE_Handle h, const Settings& s) {
  std::vector<std::string> modes = StringChoices(h, "mode");
  switch (s.mode) {
    case kColor:
      SetString(h, "mode", "Color");
      SetNumber(h, "depth", 8);
      break;
    case kGray:
      SetString(h, "mode", "Gray");
      SetNumber(h, "depth", 8);
      break;
    default:
      if (HasChoice(modes, "Lineart")) SetString(h, "mode", "Lineart");
      else if (HasChoice(modes, "Binary")) SetString(h, "mode", "Binary");
      else {
        // Without a black-and-white mode, grey at 1 bit per sample gives the same kind of picture;
        // this is the case ModesOf admits through the "depth" list.
        SetString(h, "mode", "Gray");
        SetNumber(h, "depth", 1);
      }
  }
  SetNumber(h, "resolution", s.resolution);
  if (!s.paper.empty()) SetString(h, "source", s.paper);
}

// ---- The manager ----------------------------------------------------------------------

struct Source {
  // A copy of the identity handed to the application. Its Id is the key in Manager::sources and
  // the wParam of posted events.
  TW_IDENTITY id{};
  std::string device;
  SANE_Handle handle = nullptr;
  // MSG_ENABLEDS leads from 4 to 5, answering MSG_XFERREADY to 6, and a finished or cancelled
  // transfer to 7. MSG_ENDXFER goes back to 6 if another page has started, else to 5;
  // MSG_DISABLEDS returns to 4.
  int state = 4;            // 4 open, 5 enabled, 6 transfer ready, 7 transferring
  bool showUI = true;
  HWND parent = nullptr;
  bool started = false;     // the next page is already started (document feeder)
  bool feeder = false;
};

// Holds copies of the strings, since SANE's own device list is valid just until the next
// sane_get_devices or sane_exit.
struct Device {
  std::string name, vendor, model;
};

struct Manager {
  bool open = false;
  bool sane = false;  // SANE started: only when a source is asked for
  TW_IDENTITY app{};
  HWND parent = nullptr;
  // One counter numbers both the application and the sources. It starts at 1 because an Id of 0
  // means not yet assigned.
  TW_UINT32 nextId = 1;
  std::map<TW_UINT32, Source> sources;
  // Set by Fail and cleared when a DAT_STATUS call reads it, so an application gets the reason of
  // a failure once.
  TW_UINT16 cc = TWCC_SUCCESS;
  std::vector<Device> devices;
  size_t enumPos = 0;
};

// A single manager serves the whole process; a second MSG_OPENDSM is refused until the first is
// closed.
Manager& M() {
  static Manager m;
  return m;
}

// Runs when SANE is initialised, so a scanner connected later appears after the manager has been
// closed and opened again. SANE_FALSE asks for network devices as well as local ones. On an error
// the list stays empty, which callers report as TWCC_NODS.
void ListDevices() {
  Manager& m = M();
  m.devices.clear();
  const SANE_Device** list = nullptr;
  if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return;
  for (const SANE_Device** d = list; *d; ++d)
    m.devices.push_back({(*d)->name ? (*d)->name : "", (*d)->vendor ? (*d)->vendor : "", (*d)->model ? (*d)->model : ""});
}

// Keeps up to 33 characters and a terminator in the 34 bytes. DeviceOf has to compare with the
// same limit, or a cut name would no longer match its device.
void Copy32(TW_STR32 out, const std::string& s) {
  memset(out, 0, sizeof(TW_STR32));
  strncpy(out, s.c_str(), sizeof(TW_STR32) - 1);
}

// Leaves id.Id alone; MSG_OPENDS assigns it afterwards.
void FillIdentity(TW_IDENTITY& id, const Device& d) {
  id.Version.MajorNum = 1;
  id.Version.Language = TWLG_JAPANESE;
  id.Version.Country = TWCY_JAPAN;
  Copy32(id.Version.Info, "SANE");
  id.ProtocolMajor = TWON_PROTOCOLMAJOR;
  id.ProtocolMinor = TWON_PROTOCOLMINOR;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  Copy32(id.Manufacturer, d.vendor);
  Copy32(id.ProductFamily, d.model);
  Copy32(id.ProductName, d.name);
}

// The device an identity names (its product name is the device name, cut to
// the record's length), else the default one.
const Device* DeviceOf(const TW_IDENTITY* id) {
  // A name that isn't in the list gives null instead of the default, so that a different scanner
  // isn't opened in its place. The pointer leads into Manager::devices and holds until that list
  // is refilled.
  Manager& m = M();
  if (m.devices.empty()) return nullptr;
  if (id && id->ProductName[0]) {
    for (const Device& d : m.devices)
      if (strncmp(d.name.c_str(), id->ProductName, sizeof(TW_STR32) - 1) == 0) return &d;
    return nullptr;
  }
  // The saved device may be unplugged; the first one listed then stands in.
  std::string def = LoadSettings().device;
  for (const Device& d : m.devices)
    if (d.name == def) return &d;
  return &m.devices[0];
}

// With no valid parent window the message goes to the queue of the calling thread, so the
// application's message loop there must pass it to MSG_PROCESSEVENT.
void Post(const Source& s, Event e) {
  HWND target = s.parent && IsWindow(s.parent) ? s.parent : nullptr;
  PostMessage(target, EventMessage(), (WPARAM)s.id.Id, (LPARAM)e);
}

// ---- Dialogs ----------------------------------------------------------------------

const char* const kModeNames[] = {"カラー", "グレー", "白黒"};

// Works on the caller's Settings by reference but writes to them in OnOK alone, so a cancelled
// dialog leaves them as loaded. The source must be open, since the lists come from its handle.
class CScanSourceDlg : public CDialog {
 public:
  CScanSourceDlg(Source& s, Settings& settings, CWnd* parent)
      : CDialog(IDD_SCAN_SOURCE, parent), m_source(s), m_settings(settings) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_SCAN_DEVICE, win::FromUtf8(m_source.device).c_str());
    auto* mode = static_cast<CComboBox*>(GetDlgItem(IDC_SCAN_MODE));
    // The mode travels as item data because its position in the list differs between devices: one
    // with just grey and black and white shows grey first.
    for (int k : ModesOf(m_source.handle)) {
      int i = mode->AddString(kModeNames[k]);
      mode->SetItemData(i, (DWORD_PTR)k);
      if (k == m_settings.mode) mode->SetCurSel(i);
    }
    if (mode->GetCurSel() < 0) mode->SetCurSel(0);
    auto* res = static_cast<CComboBox*>(GetDlgItem(IDC_SCAN_RESOLUTION));
    static const int dpis[] = {75, 100, 150, 200, 300, 400, 600};
    for (int d : dpis) {
      CString t;
      t.Format("%d dpi", d);
      int i = res->AddString(t);
      res->SetItemData(i, (DWORD_PTR)d);
      if (d == m_settings.resolution) res->SetCurSel(i);
    }
    // Index 3 of dpis is 200, the same as the default in Settings. A saved value outside the list,
    // such as 240, ends up here.
    if (res->GetCurSel() < 0) res->SetCurSel(3);
    auto* paper = static_cast<CComboBox*>(GetDlgItem(IDC_SCAN_PAPER));
    for (const std::string& p : StringChoices(m_source.handle, "source")) {
      int i = paper->AddString(win::FromUtf8(p).c_str());
      if (p == m_settings.paper) paper->SetCurSel(i);
    }
    if (paper->GetCount() > 0 && paper->GetCurSel() < 0) paper->SetCurSel(0);
    // A device with no choice of paper source shows an empty, disabled box, and OnOK then leaves
    // the saved paper unchanged.
    paper->EnableWindow(paper->GetCount() > 0);
    return TRUE;
  }
  void OnOK() override {
    auto* mode = static_cast<CComboBox*>(GetDlgItem(IDC_SCAN_MODE));
    auto* res = static_cast<CComboBox*>(GetDlgItem(IDC_SCAN_RESOLUTION));
    auto* paper = static_cast<CComboBox*>(GetDlgItem(IDC_SCAN_PAPER));
    if (mode->GetCurSel() >= 0) m_settings.mode = (int)mode->GetItemData(mode->GetCurSel());
    if (res->GetCurSel() >= 0) m_settings.resolution = (int)res->GetItemData(res->GetCurSel());
    if (paper->GetCurSel() >= 0) {
      CString t;
      paper->GetLBText(paper->GetCurSel(), t);
      // Turned back to UTF-8 because the value is later given to SANE and compared with SANE's own
      // strings.
      m_settings.paper = win::ToUtf8((LPCTSTR)t);
    }
    CDialog::OnOK();
  }

 private:
  Source& m_source;
  Settings& m_settings;
};

// m_choice carries the device name both ways: the entry to preselect going in, the chosen one
// after IDOK.
class CScanSelectDlg : public CDialog {
 public:
  CScanSelectDlg(const std::string& current, CWnd* parent) : CDialog(IDD_SCAN_SELECT, parent), m_choice(current) {}
  std::string m_choice;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SCAN_LIST));
    const std::vector<Device>& devices = M().devices;
    for (size_t k = 0; k < devices.size(); ++k) {
      std::string label = devices[k].vendor + " " + devices[k].model + " (" + devices[k].name + ")";
      int i = list->AddString(win::FromUtf8(label).c_str());
      // Stores the index into Manager::devices, since a sorted list box may show another order.
      // OnOK looks the name up through it, so the device list must not change while the dialog is
      // open.
      list->SetItemData(i, (DWORD_PTR)k);
      if (devices[k].name == m_choice) list->SetCurSel(i);
    }
    if (list->GetCurSel() < 0 && list->GetCount() > 0) list->SetCurSel(0);
    return TRUE;
  }
  void OnOK() override {
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SCAN_LIST));
    int sel = list->GetCurSel();
    // With nothing selected the dialog stays open.
    if (sel < 0) return;
    m_choice = M().devices[list->GetItemData(sel)].name;
    CDialog::OnOK();
  }
};

// ---- Scanning ----------------------------------------------------------------------

TW_UINT16 Fail(TW_UINT16 cc) {
  // The return code says just that the call failed; the reason waits here for DAT_STATUS.
  // TWRC_CANCEL and TWRC_ENDOFLIST are returned without Fail and leave the condition code as it
  // was.
  M().cc = cc;
  return TWRC_FAILURE;
}

// Reads one page (all its frames) of a started scan.
TW_UINT16 ScanPage(Source& s, HGLOBAL& out) {
  // The handle is set on TWRC_XFERDONE alone. The other exits call sane_cancel first, which SANE
  // requires to end a scan before a new one can begin.
  out = nullptr;
  // MSG_ENDXFER may already have started this page while asking the feeder for more paper; a
  // second sane_start must then be skipped.
  if (!s.started) {
    SANE_Status st = sane_start(s.handle);
    // An empty feeder or a stop at the device counts as a cancel by the user, not as an error.
    if (st == SANE_STATUS_NO_DOCS || st == SANE_STATUS_CANCELLED) {
      sane_cancel(s.handle);
      return TWRC_CANCEL;
    }
    if (st != SANE_STATUS_GOOD) {
      sane_cancel(s.handle);
      return Fail(TWCC_OPERATIONERROR);
    }
  }
  // Cleared before reading, so that a failure further down doesn't leave the flag set for a scan
  // that has been cancelled.
  s.started = false;
  std::vector<scan::Frame> frames;
  std::vector<uint8_t> buffer(64 * 1024);
  for (;;) {
    scan::Frame f;
    // SANE guarantees exact parameters only after sane_start, and each frame has its own.
    if (sane_get_parameters(s.handle, &f.params) != SANE_STATUS_GOOD) {
      sane_cancel(s.handle);
      return Fail(TWCC_OPERATIONERROR);
    }
    for (;;) {
      SANE_Int n = 0;
      SANE_Status st = sane_read(s.handle, buffer.data(), (SANE_Int)buffer.size(), &n);
      if (st == SANE_STATUS_EOF) break;
      if (st == SANE_STATUS_CANCELLED) {
        sane_cancel(s.handle);
        return TWRC_CANCEL;
      }
      if (st != SANE_STATUS_GOOD) {
        sane_cancel(s.handle);
        return Fail(TWCC_OPERATIONERROR);
      }
      // Checked before appending, so a device that keeps sending data can't grow the frame without
      // end. The limit applies to each frame separately.
      if (f.data.size() + (size_t)n > scan::kMaxImageBytes * 2) {
        sane_cancel(s.handle);
        return Fail(TWCC_LOWMEMORY);
      }
      f.data.insert(f.data.end(), buffer.data(), buffer.data() + n);
    }
    bool last = f.params.last_frame;
    frames.push_back(std::move(f));
    // Three-pass scanners send red, green and blue as separate frames, each needing its own
    // sane_start. Stopping at three also ends the loop for a device that doesn't mark its last
    // frame.
    if (last || frames.size() >= 3) break;
    if (sane_start(s.handle) != SANE_STATUS_GOOD) {
      sane_cancel(s.handle);
      return Fail(TWCC_OPERATIONERROR);
    }
  }
  // The resolution is read back from the device because SetNumber may have settled on a
  // neighbouring value.
  out = scan::MakePackedDib(frames, GetNumber(s.handle, "resolution"));
  if (!out) {
    sane_cancel(s.handle);
    return Fail(TWCC_LOWMEMORY);
  }
  // No sane_cancel on success: a feeder must stay in its batch until MSG_ENDXFER has tried the
  // next page.
  return TWRC_XFERDONE;
}

// After the last pending transfer the source asks to be shown again (with
// its user interface) or closed.
void AfterTransfers(Source& s) {
  // The state must be 5 again before the event is handled, as MSG_PROCESSEVENT discards events in
  // any other state.
  s.state = 5;
  Post(s, s.showUI ? kShowUI : kCloseRequest);
}

TW_UINT16 SourceCall(Source& s, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  Manager& m = M();
  if (dg == DG_CONTROL && dat == DAT_USERINTERFACE) {
    auto* ui = static_cast<pTW_USERINTERFACE>(data);
    if (msg == MSG_ENABLEDS) {
      if (s.state != 4 || !ui) return Fail(TWCC_SEQERROR);
      s.showUI = ui->ShowUI != 0;
      s.parent = static_cast<HWND>(ui->hParent);
      s.state = 5;
      // Saved settings are applied even when the dialog will follow, so a source enabled without
      // it scans with the user's last choice.
      ApplySettings(s.handle, LoadSettings());
      Post(s, s.showUI ? kShowUI : kXferReady);
      return TWRC_SUCCESS;
    }
    if (msg == MSG_DISABLEDS) {
      // From state 6 or 7 the application must first finish with MSG_ENDXFER or MSG_RESET.
      if (s.state != 5) return Fail(TWCC_SEQERROR);
      if (s.started) sane_cancel(s.handle);
      s.started = false;
      s.state = 4;
      return TWRC_SUCCESS;
    }
  }
  if (dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT) {
    auto* ev = static_cast<pTW_EVENT>(data);
    if (!ev) return Fail(TWCC_BADVALUE);
    // Set before the tests, so the application reads MSG_NULL for messages that belong to someone
    // else.
    ev->TWMessage = MSG_NULL;
    const MSG* wm = static_cast<const MSG*>(ev->pEvent);
    // The Id in wParam separates several open sources. TWRC_NOTDSEVENT tells the application to
    // dispatch the message itself.
    if (!wm || wm->message != EventMessage() || (TW_UINT32)wm->wParam != s.id.Id) return TWRC_NOTDSEVENT;
    if (s.state != 5) return TWRC_DSEVENT;  // a stale request
    Event e = (Event)wm->lParam;
    if (e == kShowUI) {
      Settings settings = LoadSettings();
      CScanSourceDlg dlg(s, settings, CWnd::FromHandle(s.parent));
      INT_PTR r;
      {
        rc::ModuleScope scope(rc::ThisModule());
        r = dlg.DoModal();
      }
      if (r == IDOK) {
        // Confirming the dialog also makes this device the default for later sessions. Cancelling
        // saves nothing and becomes a request to close.
        settings.device = s.device;
        SaveSettings(settings);
        ApplySettings(s.handle, settings);
        e = kXferReady;
      } else {
        e = kCloseRequest;
      }
    }
    if (e == kXferReady) {
      s.state = 6;
      // Read after the settings have been applied, since the dialog may have switched between
      // flatbed and feeder.
      s.feeder = IsFeeder(s.handle);
      ev->TWMessage = MSG_XFERREADY;
    } else {
      ev->TWMessage = MSG_CLOSEDSREQ;
    }
    return TWRC_DSEVENT;
  }
  if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER && msg == MSG_GET) {
    if (s.state != 6 || !data) return Fail(TWCC_SEQERROR);
    HGLOBAL h = nullptr;
    TW_UINT16 rc = ScanPage(s, h);
    if (rc == TWRC_XFERDONE) *static_cast<TW_HANDLE*>(data) = h;
    // A cancelled page moves on to 7 like a finished one, so the application closes it with
    // MSG_ENDXFER. After a failure the state remains 6, from where MSG_ENDXFER and MSG_RESET are
    // both accepted.
    if (rc == TWRC_XFERDONE || rc == TWRC_CANCEL) s.state = 7;
    return rc;
  }
  if (dg == DG_CONTROL && dat == DAT_PENDINGXFERS) {
    auto* p = static_cast<pTW_PENDINGXFERS>(data);
    if (!p) return Fail(TWCC_BADVALUE);
    if (msg == MSG_ENDXFER) {
      if (s.state != 7 && s.state != 6) return Fail(TWCC_SEQERROR);
      p->Count = 0;
      // A document feeder goes on while it holds paper.
      if (s.feeder && sane_start(s.handle) == SANE_STATUS_GOOD) {
        // Starting the next page is how the feeder is asked for paper, and ScanPage goes on with
        // that scan. Count 1 means "at least one more": five sheets give 1 four times, then 0.
        s.started = true;
        p->Count = 1;
        s.state = 6;
        return TWRC_SUCCESS;
      }
      sane_cancel(s.handle);
      AfterTransfers(s);
      return TWRC_SUCCESS;
    }
    if (msg == MSG_RESET) {
      // Drops the remaining pages, including one already started by MSG_ENDXFER.
      if (s.state != 6) return Fail(TWCC_SEQERROR);
      sane_cancel(s.handle);
      s.started = false;
      p->Count = 0;
      AfterTransfers(s);
      return TWRC_SUCCESS;
    }
    if (msg == MSG_GET) {
      p->Count = s.state >= 6 ? 1 : 0;
      return TWRC_SUCCESS;
    }
  }
  if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET && data) {
    static_cast<pTW_STATUS>(data)->ConditionCode = m.cc;
    m.cc = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 ManagerCall(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  Manager& m = M();
  if (dg != DG_CONTROL) return Fail(TWCC_BADPROTOCOL);
  if (dat == DAT_PARENT && msg == MSG_OPENDSM) {
    if (m.open) return Fail(TWCC_SEQERROR);
    // SANE starts with the first question about sources: programs open the
    // manager at start, and SANE's backends set up network libraries then.
    m.open = true;
    m.parent = data ? *static_cast<HWND*>(data) : nullptr;
    // An application without an Id gets one written into its own record, and the manager's copy is
    // brought in line.
    m.app = *origin;
    if (!origin->Id) origin->Id = m.nextId++;
    m.app.Id = origin->Id;
    return TWRC_SUCCESS;
  }
  if (!m.open) return Fail(TWCC_SEQERROR);
  if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) {
    // Open sources hold SANE handles, which sane_exit would invalidate.
    if (!m.sources.empty()) return Fail(TWCC_SEQERROR);
    if (m.sane) sane_exit();
    m.sane = false;
    m.open = false;
    m.devices.clear();
    return TWRC_SUCCESS;
  }
  if (dat == DAT_STATUS && msg == MSG_GET && data) {
    static_cast<pTW_STATUS>(data)->ConditionCode = m.cc;
    m.cc = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  if (dat != DAT_IDENTITY || !data) return Fail(TWCC_BADPROTOCOL);
  auto* id = static_cast<pTW_IDENTITY>(data);
  // Closing needs no device list, and a source can't be open before SANE has started. If sane_init
  // fails the flag stays false, so the next request tries again.
  if (msg != MSG_CLOSEDS && !m.sane) {
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return Fail(TWCC_BUMMER);
    m.sane = true;
    ListDevices();
  }
  switch (msg) {
    case MSG_GETDEFAULT: {
      const Device* d = DeviceOf(nullptr);
      if (!d) return Fail(TWCC_NODS);
      FillIdentity(*id, *d);
      return TWRC_SUCCESS;
    }
    case MSG_GETFIRST:
    case MSG_GETNEXT: {
      // With two devices, MSG_GETFIRST gives the first, MSG_GETNEXT the second, and another
      // MSG_GETNEXT TWRC_ENDOFLIST.
      if (msg == MSG_GETFIRST) m.enumPos = 0;
      if (m.enumPos >= m.devices.size()) return TWRC_ENDOFLIST;
      FillIdentity(*id, m.devices[m.enumPos++]);
      return TWRC_SUCCESS;
    }
    case MSG_USERSELECT: {
      if (m.devices.empty()) return Fail(TWCC_NODS);
      const Device* current = DeviceOf(id->ProductName[0] ? id : nullptr);
      CScanSelectDlg dlg(current ? current->name : std::string(), CWnd::FromHandle(m.parent));
      INT_PTR r;
      {
        rc::ModuleScope scope(rc::ThisModule());
        r = dlg.DoModal();
      }
      if (r != IDOK) return TWRC_CANCEL;
      // Loaded afresh so that saving the new device keeps the stored mode, resolution and paper.
      Settings s = LoadSettings();
      s.device = dlg.m_choice;
      SaveSettings(s);
      for (const Device& d : m.devices)
        if (d.name == dlg.m_choice) FillIdentity(*id, d);
      return TWRC_SUCCESS;
    }
    case MSG_OPENDS: {
      const Device* d = DeviceOf(id);
      if (!d) return Fail(TWCC_NODS);
      SANE_Handle h = nullptr;
      if (sane_open(d->name.c_str(), &h) != SANE_STATUS_GOOD) return Fail(TWCC_OPERATIONERROR);
      Source s;
      s.device = d->name;
      s.handle = h;
      // Filled after sane_open has succeeded, so a failed open leaves the application's record
      // untouched. The Id written next is what DSM_Entry uses to find the source in later calls.
      FillIdentity(*id, *d);
      id->Id = m.nextId++;
      s.id = *id;
      m.sources[id->Id] = s;
      return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS: {
      auto it = m.sources.find(id->Id);
      if (it == m.sources.end()) return Fail(TWCC_BADDEST);
      // The source must be disabled first. The map entry owns the SANE handle, so both go
      // together.
      if (it->second.state != 4) return Fail(TWCC_SEQERROR);
      sane_close(it->second.handle);
      m.sources.erase(it);
      return TWRC_SUCCESS;
    }
    default:
      return Fail(TWCC_BADPROTOCOL);
  }
}

}  // namespace

// A null pDest addresses the manager itself, any other an open source by its Id. A null pOrigin
// fails without recording a condition code.
extern "C" TW_UINT16 WINAPI DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                                      TW_UINT16 MSG_, TW_MEMREF pData) {
  if (!pOrigin) return TWRC_FAILURE;
  if (!pDest) return ManagerCall(pOrigin, DG, DAT, MSG_, pData);
  Manager& m = M();
  auto it = m.sources.find(pDest->Id);
  if (!m.open || it == m.sources.end()) return Fail(TWCC_BADDEST);
  // Passes the map entry by reference. Opening further sources meanwhile, for example while a
  // dialog runs, doesn't move entries of a std::map.
  return SourceCall(it->second, DG, DAT, MSG_, pData);
}
