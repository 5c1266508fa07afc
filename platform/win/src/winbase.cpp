// MulDiv, debug output, profile (INI) files, version conditions and folder
// change notifications.
#include "internal.h"
#include "win/savefile.h"
#include "win/atom.h"
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>
#include <algorithm>
#include <map>
#include <mutex>
#include <string>

// The product is formed in 64 bits, so two ints cannot overflow it. A negative divisor hands its
// sign to the product, so only p steers the rounding: 7 * 1 / -2 becomes -7 / 2, then -((7 + 1) /
// 2) = -4. A result of -1 can mean a zero divisor, an overflow or a true -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = (long long)a * b;
  long long d = c;
  if (d < 0) {
    d = -d;
    p = -p;
  }
  // Round half away from zero.
  long long q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
  if (q > INT_MAX || q < INT_MIN) return -1;
  return (int)q;
}

void OutputDebugString(LPCSTR s) {
  if (s && getenv("NX_DEBUG_OUTPUT")) fputs(win::ToUtf8(s).c_str(), stderr);
}
BOOL IsDebuggerPresent() { return FALSE; }
void DebugBreak() {}

// ---- profile files ----

namespace {

// Held across a whole load or load-change-save, so threads of this process cannot lose each
// other's writes. It is not recursive: functions that go through GetPrivateProfileString must not
// take it themselves.
std::mutex g_profileMutex;

// A bare name is looked up in the Windows directory. The writer treats an empty result as a path
// not found.
std::string ProfilePath(LPCSTR file) {
  std::string f = file ? file : "win.ini";
  bool hasDir = false;
  // Steps by whole characters, because the second byte of a double-byte character can be 0x5C and
  // would pass for a backslash.
  for (const char* p = f.c_str(); *p; p += win::CharLen(p))
    if (*p == '\\' || *p == '/' || *p == ':') hasDir = true;
  if (!hasDir) {
    char dir[MAX_PATH];
    GetWindowsDirectory(dir, sizeof dir);
    f = std::string(dir) + "\\" + f;
  }
  std::string linux;
  win::ToLinuxPath(f.c_str(), linux);
  return linux;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

struct Line {
  std::string text;     // as in the file (without the line end)
  std::string section;  // for a section header: its name
  std::string key;      // for key=value: the key
  std::string value;
  bool isSection = false;
  bool isKey = false;
};

// A file that cannot be opened yields no lines, so readers use the default. Each line keeps its
// text, which lets comments and unparsed lines survive a rewrite.
std::vector<Line> Load(const std::string& path) {
  std::vector<Line> lines;
  std::ifstream in(path, std::ios::binary);
  std::string raw;
  while (std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    Line l;
    l.text = raw;
    std::string t = Trim(raw);
    if (!t.empty() && t[0] == '[') {
      size_t close = t.find(']');
      l.isSection = true;
      l.section = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else if (!t.empty() && t[0] != ';') {
      size_t eq = t.find('=');
      if (eq != std::string::npos) {
        l.isKey = true;
        l.key = Trim(t.substr(0, eq));
        l.value = Trim(t.substr(eq + 1));
      }
    }
    lines.push_back(l);
  }
  return lines;
}

bool Save(const std::string& path, const std::vector<Line>& lines) {
  win::SaveFile save(path.c_str(), win::SaveFile::kLinuxPath);
  if (!save.Begin()) return false;
  {
    // The inner scope closes the stream before Commit runs, and the flush before the last check
    // brings buffered write errors to light in time.
    std::ofstream out(save.TempLinuxPath(), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const Line& l : lines) out << l.text << "\r\n";
    out.flush();
    if (!out) return false;
  }
  return save.Commit();
}

bool SameName(const std::string& a, const char* b) { return lstrcmpi(a.c_str(), b) == 0; }

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    return v.substr(1, v.size() - 2);
  return v;
}

// Returns the length without the NUL. A cut is reported as size - 1 even if fewer bytes were
// stored: the 4-byte "ab表" with size 4 stores "ab", as the next character needs two bytes and one
// is left beside the NUL, and returns 3.
DWORD CopyString(const std::string& s, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  size_t n = s.size();
  if (n + 1 > size) {
    // Cut on a character boundary.
    n = 0;
    while (n < s.size()) {
      size_t c = win::CharLen(s.c_str() + n);
      if (n + c > size - 1) break;
      n += c;
    }
    memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return size - 1;
  }
  memcpy(buf, s.c_str(), n + 1);
  return (DWORD)n;
}

// Gives each item its own NUL and adds one more at the end: "a" and "bc" take 6 bytes and return
// 5. A cut list ends in two NULs and returns size - 2, which would wrap around for a size of 1.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  if (size == 1) {
    buf[0] = '\0';
    return 0;
  }
  std::string all;
  for (auto& i : items) {
    all += i;
    all += '\0';
  }
  if (all.size() + 1 > size) {
    memcpy(buf, all.data(), size - 2);
    buf[size - 2] = '\0';
    buf[size - 1] = '\0';
    return size - 2;
  }
  memcpy(buf, all.data(), all.size());
  buf[all.size()] = '\0';
  return (DWORD)all.size();
}

}  // namespace

// A null app lists the section names and a null key lists the section's keys; def plays no part in
// either. Of duplicate keys the first wins, and sections repeated under one name are searched as
// one.
DWORD GetPrivateProfileString(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file) {
  std::lock_guard<std::mutex> lock(g_profileMutex);
  std::vector<Line> lines = Load(ProfilePath(file));
  if (!app) {
    std::vector<std::string> names;
    for (auto& l : lines)
      if (l.isSection) names.push_back(l.section);
    return CopyList(names, buf, size);
  }
  bool in = false;
  std::vector<std::string> keys;
  for (auto& l : lines) {
    if (l.isSection) {
      in = SameName(l.section, app);
      continue;
    }
    if (!in || !l.isKey) continue;
    if (!key) {
      keys.push_back(l.key);
    } else if (SameName(l.key, key)) {
      return CopyString(Unquote(l.value), buf, size);
    }
  }
  if (!key) return CopyList(keys, buf, size);
  std::string d = def ? def : "";
  while (!d.empty() && d.back() == ' ') d.pop_back();
  SetLastError(ERROR_FILE_NOT_FOUND);
  return CopyString(d, buf, size);
}

UINT GetPrivateProfileInt(LPCSTR app, LPCSTR key, INT def, LPCSTR file) {
  char buf[64];
  // Passing a marker as the default tells a missing key from an empty one: missing gives def,
  // empty gives 0. Text after the digits is ignored, so "12abc" gives 12.
  const char* marker = "\x01";
  GetPrivateProfileString(app, key, marker, buf, sizeof buf, file);
  if (strcmp(buf, marker) == 0) return (UINT)def;
  return (UINT)strtol(buf, nullptr, 10);
}

// A null key removes the section, a null value removes the key. The file is saved even when
// nothing matched, so deleting an absent key can succeed.
BOOL WritePrivateProfileString(LPCSTR app, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!app) {
    // Flushing a cache: there is none, every write goes to the file.
    return file != nullptr || key == nullptr;
  }
  std::lock_guard<std::mutex> lock(g_profileMutex);
  std::string path = ProfilePath(file);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::vector<Line> lines = Load(path);
  std::vector<Line> out;
  bool in = false, found = false, sectionSeen = false;
  size_t sectionEnd = 0;  // where a new key of the section goes
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& l = lines[i];
    if (l.isSection) {
      in = SameName(l.section, app);
      if (in) sectionSeen = true;
      if (in && !key) continue;  // delete the section header
      out.push_back(l);
      if (in) sectionEnd = out.size();
      continue;
    }
    if (in) {
      if (!key) continue;  // deleting the section's lines
      if (l.isKey && SameName(l.key, key)) {
        found = true;
        if (!value) continue;
        // Keeps the file's spelling of the key but drops blanks around the equals sign. The loop
        // goes on, so duplicates of the key in the section change too.
        l.text = l.key + "=" + value;
        out.push_back(l);
        sectionEnd = out.size();
        continue;
      }
      out.push_back(l);
      // Blank lines do not move the insertion point, so a new key lands before the gap to the next
      // header. With [A], x=1, an empty line and [B], sectionEnd stays 2.
      if (!Trim(l.text).empty()) sectionEnd = out.size();
      continue;
    }
    out.push_back(l);
  }
  if (key && value && !found) {
    Line nl;
    nl.isKey = true;
    nl.key = key;
    nl.text = std::string(key) + "=" + value;
    if (sectionSeen) {
      out.insert(out.begin() + (long)sectionEnd, nl);
    } else {
      Line head;
      head.isSection = true;
      head.text = std::string("[") + app + "]";
      out.push_back(head);
      out.push_back(nl);
    }
  }
  if (!Save(path, out)) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

// Quotes around values stay, unlike in GetPrivateProfileString. Comments and lines without an
// equals sign are left out.
DWORD GetPrivateProfileSection(LPCSTR app, LPSTR buf, DWORD size, LPCSTR file) {
  if (!app) return 0;
  std::lock_guard<std::mutex> lock(g_profileMutex);
  std::vector<Line> lines = Load(ProfilePath(file));
  bool in = false;
  std::vector<std::string> items;
  for (auto& l : lines) {
    if (l.isSection) {
      in = SameName(l.section, app);
      continue;
    }
    if (in && l.isKey) items.push_back(l.key + "=" + l.value);
  }
  return CopyList(items, buf, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR buf, DWORD size, LPCSTR file) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, buf, size, file);
}
DWORD GetProfileString(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) {
  return GetPrivateProfileString(app, key, def, buf, size, "win.ini");
}
UINT GetProfileInt(LPCSTR app, LPCSTR key, INT def) { return GetPrivateProfileInt(app, key, def, "win.ini"); }
BOOL WriteProfileString(LPCSTR app, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(app, key, value, "win.ini");
}

// ---- version conditions ----

ULONGLONG VerSetConditionMask(ULONGLONG mask, DWORD type, BYTE cond) {
  // Each type bit owns a 3-bit field at three times its position: type 2 is bit 1, so cond 3 is
  // stored as 3 << 3 = 24. Clearing the field first lets a later call replace the condition.
  for (int bit = 0; bit < 8; ++bit)
    if (type & (1u << bit)) {
      mask &= ~((ULONGLONG)7 << (bit * 3));
      mask |= (ULONGLONG)(cond & 7) << (bit * 3);
    }
  return mask;
}

namespace {
bool Compare(ULONGLONG have, ULONGLONG want, int cond) {
  switch (cond) {
    case VER_EQUAL: return have == want;
    case VER_GREATER: return have > want;
    case VER_GREATER_EQUAL: return have >= want;
    case VER_LESS: return have < want;
    case VER_LESS_EQUAL: return have <= want;
    default: return false;
  }
}
}  // namespace

BOOL VerifyVersionInfo(struct _OSVERSIONINFOEX* want, DWORD type, ULONGLONG mask) {
  if (!want || type == 0 || mask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  OSVERSIONINFOEX have = {};
  have.dwOSVersionInfoSize = sizeof have;
  GetVersionEx(&have);
  auto cond = [&](DWORD t) {
    for (int bit = 0; bit < 8; ++bit)
      if (t == (1u << bit)) return (int)((mask >> (bit * 3)) & 7);
    return 0;
  };
  bool ok = true;
  // Major, minor and service pack numbers compare as one version, with the
  // condition of the most significant part given.
  const DWORD versionParts = VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR;
  if (type & versionParts) {
    int c = 0;
    for (DWORD t : {(DWORD)VER_MAJORVERSION, (DWORD)VER_MINORVERSION, (DWORD)VER_SERVICEPACKMAJOR,
                    (DWORD)VER_SERVICEPACKMINOR})
      if ((type & t) && !c) c = cond(t);
    // Gives each part 16 bits, major on top, so one integer comparison ranks them in order: 10.0
    // beats 6.1 because 10 > 6 decides before the minor numbers count. Parts not in type stay zero
    // on both sides.
    auto pack = [&](const OSVERSIONINFOEX& v) {
      ULONGLONG r = 0;
      if (type & VER_MAJORVERSION) r |= (ULONGLONG)(v.dwMajorVersion & 0xFFFF) << 48;
      if (type & VER_MINORVERSION) r |= (ULONGLONG)(v.dwMinorVersion & 0xFFFF) << 32;
      if (type & VER_SERVICEPACKMAJOR) r |= (ULONGLONG)v.wServicePackMajor << 16;
      if (type & VER_SERVICEPACKMINOR) r |= (ULONGLONG)v.wServicePackMinor;
      return r;
    };
    ok = ok && Compare(pack(have), pack(*want), c);
  }
  if (type & VER_BUILDNUMBER) ok = ok && Compare(have.dwBuildNumber, want->dwBuildNumber, cond(VER_BUILDNUMBER));
  if (type & VER_PLATFORMID) ok = ok && Compare(have.dwPlatformId, want->dwPlatformId, cond(VER_PLATFORMID));
  if (type & VER_PRODUCT_TYPE) ok = ok && Compare(have.wProductType, want->wProductType, cond(VER_PRODUCT_TYPE));
  if (type & VER_SUITENAME) {
    int c = cond(VER_SUITENAME);
    // VER_OR asks for at least one of the wanted suite bits, other conditions for all of them.
    WORD w = want->wSuiteMask;
    ok = ok && (c == VER_OR ? (have.wSuiteMask & w) != 0 : (have.wSuiteMask & w) == w);
  }
  if (!ok) SetLastError(ERROR_OLD_WIN_VERSION);
  return ok ? TRUE : FALSE;
}

// ---- folder change notifications ----

namespace {

// Owns one inotify descriptor and counts as signaled while events wait unread in it. An fd of -1
// means there is nothing to close.
struct ChangeObj : win::detail::KObject {
  ChangeObj() : KObject(win::detail::Kind::Change) {}
  int fd = -1;
  ~ChangeObj() override {
    if (fd >= 0) close(fd);
  }
  bool Waitable() const override { return true; }
  bool NeedsPolling() const override { return true; }
  bool Signaled() override {
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
  }
  // Acquiring consumes nothing, so the object stays signaled until FindNextChangeNotification
  // drains the queue.
  DWORD TryAcquire() override { return Signaled() ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }
};

// An inotify watch covers one folder and not its subfolders, so a subtree needs a watch per
// folder. With the root at depth 0, folders at depth 33 still get a watch but are not searched.
void AddWatches(int fd, const std::string& dir, uint32_t mask, bool recurse, int depth) {
  inotify_add_watch(fd, dir.c_str(), mask);
  if (!recurse || depth > 32) return;
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    std::string sub = dir + "/" + e->d_name;
    struct stat st;
    // lstat does not follow symbolic links, so a link back to a parent folder cannot cause a loop.
    if (lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) AddWatches(fd, sub, mask, true, depth + 1);
  }
  closedir(d);
}

}  // namespace

HANDLE FindFirstChangeNotification(LPCSTR path, BOOL subtree, DWORD filter) {
  std::string dir;
  struct stat st;
  if (!path || !win::ToLinuxPath(path, dir)) return INVALID_HANDLE_VALUE;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  uint32_t mask = 0;
  // Files and folders share these events, so a filter for file names also fires when a folder is
  // created, deleted or renamed, and the other way round.
  if (filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_CREATION))
    mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY)) mask |= IN_ATTRIB;
  if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) mask |= IN_MODIFY | IN_CLOSE_WRITE;
  if (filter & FILE_NOTIFY_CHANGE_LAST_ACCESS) mask |= IN_ACCESS;
  if (!mask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto obj = std::make_shared<ChangeObj>();
  // FindNextChangeNotification relies on IN_NONBLOCK: its read loop ends when the queue is empty
  // instead of waiting for the next change.
  obj->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (obj->fd < 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  AddWatches(obj->fd, dir, mask, subtree != FALSE, 0);
  return win::detail::NewHandle(obj);
}

BOOL FindNextChangeNotification(HANDLE h) {
  auto o = win::detail::LookupAs<ChangeObj>(h, win::detail::Kind::Change);
  if (!o) return FALSE;
  char buf[4096];
  // Throws the queued events away, since the handle tells just that something changed, not what.
  // Several changes before this call thus count as one.
  while (read(o->fd, buf, sizeof buf) > 0) {
  }
  return TRUE;
}

BOOL FindCloseChangeNotification(HANDLE h) {
  auto o = win::detail::LookupAs<ChangeObj>(h, win::detail::Kind::Change);
  if (!o) return FALSE;
  return CloseHandle(h);
}

// ---- Global atoms

namespace {
// The name keeps the spelling of the first add; refs counts the adds not yet matched by a delete.
struct AtomEntry {
  std::string name;
  int refs = 0;
};
std::mutex g_atomMutex;
std::map<ATOM, AtomEntry> g_atoms;

std::string AtomKey(const std::string& s) {
  std::string k = s;
  for (auto& c : k) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return k;
}

// The caller must hold g_atomMutex. 0 can mean "none" because atoms start at 0xC000.
ATOM FindAtomLocked(const std::string& key) {
  for (const auto& a : g_atoms)
    if (AtomKey(a.second.name) == key) return a.first;
  return 0;
}
}  // namespace

ATOM GlobalAddAtom(LPCSTR lpString) {
  if (!lpString || !*lpString || strlen(lpString) > 255) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_atomMutex);
  ATOM found = FindAtomLocked(AtomKey(lpString));
  if (found) {
    // Adding "Foo" and then "foo" yields the same atom with two references, so it takes two
    // deletes to remove it.
    ++g_atoms[found].refs;
    return found;
  }
  // The counter is wider than ATOM: a 16-bit one would wrap after 0xFFFF and loop forever on a
  // full table. Numbers of deleted atoms are reused, lowest first.
  for (unsigned v = 0xC000; v <= 0xFFFF; ++v) {
    ATOM a = static_cast<ATOM>(v);
    if (g_atoms.count(a)) continue;
    g_atoms[a] = AtomEntry{lpString, 1};
    return a;
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}

ATOM GlobalFindAtom(LPCSTR lpString) {
  if (!lpString) return 0;
  std::lock_guard<std::mutex> lock(g_atomMutex);
  return FindAtomLocked(AtomKey(lpString));
}

UINT GlobalGetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize) {
  std::lock_guard<std::mutex> lock(g_atomMutex);
  auto it = g_atoms.find(nAtom);
  if (it == g_atoms.end() || !lpBuffer || nSize <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  size_t n = std::min(it->second.name.size(), static_cast<size_t>(nSize - 1));
  memcpy(lpBuffer, it->second.name.data(), n);
  lpBuffer[n] = 0;
  return static_cast<UINT>(n);
}

// Returns 0 on success and the atom itself when it is unknown, so a nonzero result means failure.
ATOM GlobalDeleteAtom(ATOM nAtom) {
  std::lock_guard<std::mutex> lock(g_atomMutex);
  auto it = g_atoms.find(nAtom);
  if (it == g_atoms.end()) return nAtom;
  if (--it->second.refs <= 0) g_atoms.erase(it);
  return 0;
}
