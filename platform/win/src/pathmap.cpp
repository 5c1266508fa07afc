// Windows-style paths <-> Linux paths: drive table, UNC hook, case-insensitive lookup.
#include "internal.h"
#include "win/pathstat.h"
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <pthread.h>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>
#include <set>
#include <unordered_map>
#include <sstream>
#include <string_view>

namespace {

std::mutex g_mutex;
bool g_loaded = false;
std::vector<win::DriveEntry> g_drives;
win::UncResolver g_unc;

struct Mount {
  std::string point, fsType, source, majmin;
};

std::string Unescape(const std::string& s) {
  // mountinfo escapes space, tab, newline and backslash as \ooo.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() + 0 && isdigit((unsigned char)s[i + 1])) {
      out += (char)strtol(s.substr(i + 1, 3).c_str(), nullptr, 8);
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<Mount> ReadMounts() {
  std::vector<Mount> out;
  // NX_MOUNTINFO names another file in the mountinfo format (diagnostics, tests).
  const char* alt = getenv("NX_MOUNTINFO");
  std::ifstream in(alt && *alt ? alt : "/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string id, parent, majmin, root, point;
    ss >> id >> parent >> majmin >> root >> point;
    std::string tok;
    while (ss >> tok && tok != "-") {
    }
    Mount m;
    ss >> m.fsType >> m.source;
    m.point = Unescape(point);
    m.source = Unescape(m.source);
    m.majmin = majmin;
    out.push_back(m);
  }
  return out;
}

bool StartsWith(const std::string& s, const char* p) { return s.compare(0, strlen(p), p) == 0; }

bool IsRemoteFs(const std::string& t) {
  return t == "nfs" || t == "nfs4" || t == "cifs" || t == "smb3" || t == "smbfs" || t == "fuse.sshfs" ||
         t == "9p" || t == "afs" || t == "ncpfs" || t == "davfs" || t == "fuse.davfs2";
}
bool IsCdFs(const std::string& t) { return t == "iso9660" || t == "udf"; }

bool IsRemovableDevice(const std::string& majmin) {
  std::string base = "/sys/dev/block/" + majmin;
  for (const char* rel : {"/removable", "/../removable"}) {
    std::ifstream f(base + rel);
    int v = 0;
    if (f >> v) return v == 1;
  }
  return false;
}

UINT TypeOf(const Mount& m) {
  if (IsCdFs(m.fsType)) return DRIVE_CDROM;
  if (IsRemoteFs(m.fsType)) return DRIVE_REMOTE;
  if (m.fsType == "tmpfs" || m.fsType == "ramfs") return DRIVE_RAMDISK;
  if (StartsWith(m.point, "/media/") || StartsWith(m.point, "/run/media/")) return DRIVE_REMOVABLE;
  if (IsRemovableDevice(m.majmin)) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

// The mount that holds a Linux path (longest mount point prefix).
const Mount* MountOf(const std::vector<Mount>& mounts, const std::string& path) {
  const Mount* best = nullptr;
  for (const Mount& m : mounts) {
    const std::string& p = m.point;
    bool match = p == "/" || path == p || (StartsWith(path, p.c_str()) && path.size() > p.size() && path[p.size()] == '/');
    if (match && (!best || p.size() >= best->point.size())) best = &m;
  }
  return best;
}

// Per-letter settings of the table besides the folder.
struct DriveOverride {
  UINT type = DRIVE_UNKNOWN;   // DRIVE_UNKNOWN: from the mount table
  bool hasSerial = false;
  DWORD serial = 0;
  unsigned long long size = 0;  // 0: the file system's own
};

// Capacities of drives that stand in for small media ("X.size=").
std::map<char, unsigned long long> g_sizes;

// Drive types by name, for "X.type=" entries of the drive table.
UINT DriveTypeByName(const std::string& v) {
  if (_stricmp(v.c_str(), "removable") == 0) return DRIVE_REMOVABLE;
  if (_stricmp(v.c_str(), "fixed") == 0) return DRIVE_FIXED;
  if (_stricmp(v.c_str(), "cdrom") == 0) return DRIVE_CDROM;
  if (_stricmp(v.c_str(), "remote") == 0) return DRIVE_REMOTE;
  if (_stricmp(v.c_str(), "ramdisk") == 0) return DRIVE_RAMDISK;
  return DRIVE_UNKNOWN;
}

void ParseConfig(const std::string& text, char sep, std::map<char, std::string>& explicitDrives, bool& autoOn,
                 std::map<char, DriveOverride>& overrides) {
  std::string item;
  std::istringstream ss(text);
  while (std::getline(ss, item, sep)) {
    size_t hash = item.find('#');
    if (sep == '\n' && hash != std::string::npos) item = item.substr(0, hash);
    // trim
    size_t b = item.find_first_not_of(" \t\r");
    size_t e = item.find_last_not_of(" \t\r");
    if (b == std::string::npos) continue;
    item = item.substr(b, e - b + 1);
    size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    std::string k = item.substr(0, eq), v = item.substr(eq + 1);
    b = v.find_first_not_of(" \t");
    v = b == std::string::npos ? "" : v.substr(b);
    while (!k.empty() && (k.back() == ' ' || k.back() == ':')) k.pop_back();
    if (k.size() > 2 && isalpha((unsigned char)k[0]) && k[1] == '.') {
      DriveOverride& o = overrides[(char)toupper((unsigned char)k[0])];
      std::string what = k.substr(2);
      if (_stricmp(what.c_str(), "type") == 0) {
        UINT t = DriveTypeByName(v);
        if (t != DRIVE_UNKNOWN) o.type = t;
      } else if (_stricmp(what.c_str(), "serial") == 0 && !v.empty()) {
        o.hasSerial = true;
        o.serial = (DWORD)strtoul(v.c_str(), nullptr, 16);
      } else if (_stricmp(what.c_str(), "size") == 0) {
        char* end = nullptr;
        unsigned long long n = strtoull(v.c_str(), &end, 10);
        int shift = 0;
        if (end && (*end == 'K' || *end == 'k')) shift = 10;
        else if (end && (*end == 'M' || *end == 'm')) shift = 20;
        else if (end && (*end == 'G' || *end == 'g')) shift = 30;
        o.size = n << shift;
      }
    } else if (_stricmp(k.c_str(), "auto") == 0) {
      autoOn = !(v == "0" || _stricmp(v.c_str(), "off") == 0 || _stricmp(v.c_str(), "no") == 0);
    } else if (k.size() == 1 && isalpha((unsigned char)k[0])) {
      while (v.size() > 1 && v.back() == '/') v.pop_back();
      explicitDrives[(char)toupper((unsigned char)k[0])] = v;
    }
  }
}

std::string ConfigHome() {
  const char* x = getenv("XDG_CONFIG_HOME");
  if (x && *x) return x;
  const char* h = getenv("HOME");
  return std::string(h ? h : "/tmp") + "/.config";
}

void LoadLocked() {
  if (g_loaded) return;
  g_loaded = true;
  g_drives.clear();
  g_sizes.clear();
  std::vector<Mount> mounts = ReadMounts();
  std::map<char, std::string> explicitDrives;
  std::map<char, DriveOverride> overrides;
  bool autoOn = true;
  const char* file = getenv("NX_DRIVES_FILE");
  std::string path = file && *file ? file : ConfigHome() + "/nxsuite/drives.conf";
  std::ifstream in(path);
  if (in) {
    std::stringstream buf;
    buf << in.rdbuf();
    ParseConfig(buf.str(), '\n', explicitDrives, autoOn, overrides);
  }
  const char* env = getenv("NX_DRIVES");
  if (env) ParseConfig(env, ';', explicitDrives, autoOn, overrides);

  std::map<char, win::DriveEntry> table;
  auto add = [&](char letter, const std::string& root) {
    win::DriveEntry d;
    d.letter = letter;
    d.root = root;
    const Mount* m = MountOf(mounts, root);
    if (m) {
      d.fsType = m->fsType;
      d.device = m->source;
      d.driveType = TypeOf(*m);
      // A folder that is not itself a mount point on the root file system is a fixed drive.
    } else {
      d.driveType = DRIVE_FIXED;
    }
    table[letter] = d;
  };
  add('C', "/");
  if (autoOn) {
    char next = 'D';
    std::vector<std::string> seen;
    for (const Mount& m : mounts) {
      if (m.point == "/") continue;
      if (std::find(seen.begin(), seen.end(), m.point) != seen.end()) continue;  // stacked mounts
      seen.push_back(m.point);
      bool wanted = StartsWith(m.point, "/media/") || StartsWith(m.point, "/run/media/") ||
                    StartsWith(m.point, "/mnt/") || IsRemoteFs(m.fsType) || IsCdFs(m.fsType);
      if (!wanted) continue;
      while (next <= 'Z' && (explicitDrives.count(next) || table.count(next))) ++next;
      if (next > 'Z') break;
      add(next, m.point);
      ++next;
    }
  }
  for (auto& kv : explicitDrives) {
    if (kv.second.empty()) table.erase(kv.first);
    else add(kv.first, kv.second);
  }
  for (auto& kv : overrides) {
    auto it = table.find(kv.first);
    if (it == table.end()) continue;
    if (kv.second.type != DRIVE_UNKNOWN) it->second.driveType = kv.second.type;
    it->second.hasSerial = kv.second.hasSerial;
    it->second.serial = kv.second.serial;
    if (kv.second.size) g_sizes[kv.first] = kv.second.size;
  }
  for (auto& kv : table) g_drives.push_back(kv.second);
}

}  // namespace

namespace win {
namespace detail {
bool DriveSizeLimit(char letter, unsigned long long& bytes) {
  letter = (char)toupper((unsigned char)letter);
  std::lock_guard<std::mutex> lock(g_mutex);
  LoadLocked();
  auto it = g_sizes.find(letter);
  if (it == g_sizes.end()) return false;
  bytes = it->second;
  return true;
}
}  // namespace detail
}  // namespace win

// ---- short aliases of names outside code page 932 ----

namespace {

// The alias stem of a name: up to two letters or digits of its own, four
// hexadecimal digits of a hash of the whole name; the extension: up to three
// letters or digits of its own.
void AliasParts(const std::string& utf8Name, std::string& stem, std::string& ext) {
  size_t dot = utf8Name.rfind('.');
  std::string base = dot == std::string::npos || dot == 0 ? utf8Name : utf8Name.substr(0, dot);
  std::string tail = dot == std::string::npos || dot == 0 ? std::string() : utf8Name.substr(dot + 1);
  auto plain = [](const std::string& s, size_t most) {
    std::string out;
    for (char c : s) {
      if (out.size() >= most) break;
      if (isalnum((unsigned char)c) && !((unsigned char)c & 0x80)) out += (char)toupper((unsigned char)c);
    }
    return out;
  };
  stem = plain(base, 2);
  if (stem.empty()) stem = "_";
  uint32_t h = 2166136261u;
  for (unsigned char c : utf8Name) h = (h ^ c) * 16777619u;
  char hex[8];
  snprintf(hex, sizeof hex, "%04X", (unsigned)((h ^ (h >> 16)) & 0xFFFF));
  stem += hex;
  ext = plain(tail, 3);
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (!((unsigned char)c & 0x80)) c = (char)toupper((unsigned char)c);
  return s;
}

}  // namespace

namespace win {
namespace detail {

bool NeedsAlias(const std::string& utf8Name) {
  for (unsigned char c : utf8Name)
    if (c & 0x80) return win::ToUtf8(win::FromUtf8(utf8Name)) != utf8Name;
  return false;
}

std::map<std::string, std::string> FolderAliases(const std::string& folder) {
  std::map<std::string, std::string> out;
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return out;
  std::vector<std::string> needing;
  std::set<std::string> taken;   // names in use, upper case
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (NeedsAlias(name))
      needing.push_back(name);
    else
      taken.insert(UpperAscii(name));
  }
  closedir(d);
  // In name order, each takes the first free number of its stem: the same
  // names give the same aliases.
  std::sort(needing.begin(), needing.end());
  for (const std::string& name : needing) {
    std::string stem, ext;
    AliasParts(name, stem, ext);
    for (int n = 1; n <= 9; ++n) {
      std::string alias = stem + "~" + std::to_string(n) + (ext.empty() ? "" : "." + ext);
      if (taken.insert(alias).second) {
        out[name] = alias;
        break;
      }
    }
  }
  return out;
}

std::string ShortAlias(const std::string& folder, const std::string& utf8Name) {
  if (!NeedsAlias(utf8Name)) return std::string();
  std::map<std::string, std::string> all = FolderAliases(folder);
  auto it = all.find(utf8Name);
  return it == all.end() ? std::string() : it->second;
}

bool AliasTarget(const std::string& folder, const std::string& alias, std::string& utf8Name) {
  if (alias.find('~') == std::string::npos) return false;
  std::string want = UpperAscii(alias);
  for (const auto& a : FolderAliases(folder))
    if (a.second == want) {
      utf8Name = a.first;
      return true;
    }
  return false;
}

}  // namespace detail
}  // namespace win

namespace {


bool FindDrive(char letter, win::DriveEntry& out) {
  letter = (char)toupper((unsigned char)letter);
  std::lock_guard<std::mutex> lock(g_mutex);
  LoadLocked();
  for (auto& d : g_drives)
    if (d.letter == letter) {
      out = d;
      return true;
    }
  return false;
}

// The folder a drive letter stands for, without the rest of its entry.
bool FindDriveRoot(char letter, std::string& root) {
  letter = (char)toupper((unsigned char)letter);
  std::lock_guard<std::mutex> lock(g_mutex);
  LoadLocked();
  for (auto& d : g_drives)
    if (d.letter == letter) {
      root = d.root;
      return true;
    }
  return false;
}

// Appends a code page 932 name as UTF-8; an ASCII name is its own.
void AppendUtf8(std::string& out, std::string_view name) {
  for (unsigned char ch : name)
    if (ch >= 0x80) {
      out += win::ToUtf8(name.data(), name.size());
      return;
    }
  out += name;
}

// Splits a code page 932 path into components at "\" and "/" (never at a
// trail byte); the components point into the path.
std::vector<std::string_view> SplitComponents(const char* p) {
  std::vector<std::string_view> parts;
  size_t seps = 1;
  for (const char* q = p; *q; ++q) seps += *q == '\\' || *q == '/';
  parts.reserve(seps);
  const char* start = p;
  while (*p) {
    size_t n = win::CharLen(p);
    if (n == 1 && (*p == '\\' || *p == '/')) {
      parts.emplace_back(start, (size_t)(p - start));
      start = p + 1;
    }
    p += n;
  }
  parts.emplace_back(start, (size_t)(p - start));
  return parts;
}

// Case folding for name comparison: ASCII and full-width Latin letters.
std::u16string Fold(const std::string& utf8) { return win::FoldName(utf8); }
}  // namespace

std::u16string win::FoldName(const std::string& utf8) {
  // Most names are ASCII: those are widened as they are, without the
  // converter.
  bool ascii = true;
  for (unsigned char c : utf8)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  std::u16string s = ascii ? std::u16string(utf8.begin(), utf8.end()) : win::Utf8ToUtf16(utf8);
  for (char16_t& c : s) {
    if (c >= u'A' && c <= u'Z') c = (char16_t)(c + 32);
    else if (c >= 0xFF21 && c <= 0xFF3A) c = (char16_t)(c + 32);
    else if (c >= 0x0391 && c <= 0x03A9) c = (char16_t)(c + 32);  // Greek
    else if (c >= 0x0410 && c <= 0x042F) c = (char16_t)(c + 32);  // Cyrillic
  }
  return s;
}

namespace {

// Folder listings kept for the case-insensitive lookup of names that are
// not spelled as stored, so that filling a folder of n new files reads it
// once instead of n times. Each listing is watched through inotify and
// follows every change as it is reported (the kernel queues the report
// before the changing call returns, in this process or any other); a
// listing whose folder was replaced, or any listing after the queue
// overflowed, is read again. Folders on network file systems, whose other
// clients' changes are not reported, are read at every lookup.
struct FolderListing {
  dev_t dev = 0;
  ino_t ino = 0;
  int wd = -1;
  std::unordered_map<std::u16string, std::string> names;  // folded -> as stored (first in folder order)
  // Names that matched another one without regard to case when they were
  // added: while there are none, a name that goes away is simply dropped
  // from the listing (a folder that a save renames into is not read again
  // after every save).
  size_t shared = 0;
};

// Adds a name to a listing.
void AddName(FolderListing& listing, const std::string& name) {
  auto added = listing.names.emplace(Fold(name), name);
  if (!added.second && added.first->second != name) ++listing.shared;
}

std::mutex g_listMutex;
int g_inotify = -2;                                    // -2 not opened yet, -1 unavailable
// Set in a forked child, which opens a queue of its own: the one it
// inherited is shared with the parent, which takes its reports.
std::atomic<bool> g_forked{false};
std::unordered_map<std::string, FolderListing> g_listings;
std::unordered_map<int, std::string> g_watched;        // watch -> folder
const size_t kMaxListings = 64;

bool NetworkFileSystem(const std::string& folder) {
  struct statfs fs;
  if (statfs(folder.empty() ? "." : folder.c_str(), &fs) != 0) return true;
  switch ((unsigned long)fs.f_type) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE
    case 0x01021997UL:  // 9P
    case 0x00C36400UL:  // Ceph
    case 0x5346414FUL:  // AFS
    case 0x73757245UL:  // Coda
      return true;
    default:
      return false;
  }
}

void DropListingLocked(const std::string& folder) {
  auto it = g_listings.find(folder);
  if (it == g_listings.end()) return;
  if (it->second.wd >= 0) {
    g_watched.erase(it->second.wd);
    if (g_inotify >= 0) inotify_rm_watch(g_inotify, it->second.wd);
  }
  g_listings.erase(it);
}

void DropAllLocked() {
  for (auto& l : g_listings)
    if (l.second.wd >= 0 && g_inotify >= 0) inotify_rm_watch(g_inotify, l.second.wd);
  g_listings.clear();
  g_watched.clear();
}

// Applies the reported changes to the listings.
void DrainLocked() {
  if (g_inotify < 0) return;
  alignas(struct inotify_event) char buf[16384];
  for (;;) {
    ssize_t n = read(g_inotify, buf, sizeof buf);
    if (n <= 0) return;
    // A read takes every queued report that fits: one that left room for
    // the largest report emptied the queue, and needs no read after it.
    const bool emptied = static_cast<size_t>(n) <= sizeof buf - (sizeof(struct inotify_event) + NAME_MAX + 1);
    for (char* p = buf; p < buf + n;) {
      auto* e = reinterpret_cast<struct inotify_event*>(p);
      p += sizeof(struct inotify_event) + e->len;
      if (e->mask & IN_Q_OVERFLOW) {
        DropAllLocked();
        continue;
      }
      auto w = g_watched.find(e->wd);
      if (w == g_watched.end()) continue;
      std::string folder = w->second;
      if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        DropListingLocked(folder);
        continue;
      }
      auto l = g_listings.find(folder);
      if (l == g_listings.end() || !e->len) continue;
      std::string name = e->name;
      if (e->mask & (IN_CREATE | IN_MOVED_TO)) {
        AddName(l->second, name);
      } else if (e->mask & (IN_DELETE | IN_MOVED_FROM)) {
        auto k = l->second.names.find(Fold(name));
        if (k == l->second.names.end() || k->second != name) continue;
        // Another spelling of the same name may remain: read the folder again.
        if (l->second.shared) DropListingLocked(folder);
        else l->second.names.erase(k);
      }
    }
    if (emptied) return;
  }
}

// Calls f with the name of every entry of a folder but "." and "..". Reads
// into a buffer of its own thread rather than through a directory stream,
// whose 32 KB buffer comes from the heap at every open: in a process that
// holds a large tree in many small blocks, each such allocation makes the
// heap consolidate, which costs more than reading a small folder.
template <class F>
bool ForEachName(const char* dirPath, F f) {
  int fd = open(dirPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  alignas(8) static thread_local char buf[32768];
  for (;;) {
    ssize_t n = getdents64(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return n == 0;
    }
    for (ssize_t off = 0; off < n;) {
      auto* e = reinterpret_cast<struct dirent64*>(buf + off);
      off += e->d_reclen;
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) f(e->d_name);
    }
  }
}

// The name of the folder entry that matches comp without regard to case.
// `listed`, when given, tells whether the folder could be read at all.
// folderStat: the folder's stat(2) when the caller has just taken it.
bool MatchInFolder(const std::string& folder, const std::string& comp, std::string& found, bool* listed = nullptr,
                   const struct stat* folderStat = nullptr) {
  if (listed) *listed = false;
  const char* dirPath = folder.empty() ? "." : folder.c_str();
  struct stat st;
  if (folderStat) st = *folderStat;
  else if (stat(dirPath, &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return false;
  std::u16string want = Fold(comp);
  auto scan = [&](FolderListing& listing) {
    return ForEachName(dirPath, [&](const char* name) { AddName(listing, name); });
  };
  auto answer = [&](const std::unordered_map<std::u16string, std::string>& names) {
    if (listed) *listed = true;
    auto n = names.find(want);
    if (n == names.end()) return false;
    found = n->second;
    return true;
  };
  std::lock_guard<std::mutex> lock(g_listMutex);
  if (g_forked.load(std::memory_order_relaxed)) {
    g_forked = false;
    if (g_inotify >= 0) close(g_inotify);
    g_listings.clear();
    g_watched.clear();
    g_inotify = -2;
  }
  if (g_inotify == -2) {
    static std::once_flag atfork;
    std::call_once(atfork, [] { pthread_atfork(nullptr, nullptr, [] { g_forked = true; }); });
    g_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  }
  // Reports change kept listings only: a folder without one is read below,
  // and the queue is taken when a kept listing is next asked.
  auto it = g_listings.find(folder);
  if (it != g_listings.end()) {
    DrainLocked();
    it = g_listings.find(folder);
  }
  if (it != g_listings.end() && (it->second.dev != st.st_dev || it->second.ino != st.st_ino)) {
    DropListingLocked(folder);
    it = g_listings.end();
  }
  if (it != g_listings.end()) return answer(it->second.names);
  if (g_inotify < 0 || NetworkFileSystem(folder)) {
    FolderListing listing;
    return scan(listing) && answer(listing.names);
  }
  // Watch first, then read: a change made while reading is reported too.
  int wd = inotify_add_watch(g_inotify, dirPath,
                             IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF |
                                 IN_ONLYDIR | IN_EXCL_UNLINK);
  FolderListing listing;
  listing.dev = st.st_dev;
  listing.ino = st.st_ino;
  if (!scan(listing)) {
    if (wd >= 0 && !g_watched.count(wd)) inotify_rm_watch(g_inotify, wd);
    return false;
  }
  if (wd < 0 || g_watched.count(wd)) return answer(listing.names);  // no watch of its own: not kept
  if (g_listings.size() >= kMaxListings) DropAllLocked();
  listing.wd = wd;
  g_watched[wd] = folder;
  auto& kept = g_listings[folder] = std::move(listing);
  return answer(kept.names);
}

// Appends one UTF-8 component to a Linux folder path, matching the existing
// entry without regard to case. Returns false when nothing matches.
// missingIn: the name is known not to exist as written in base, whose
// stat(2) this is.
bool AppendMatching(std::string& base, const std::string& comp, bool resolveCase,
                    const struct stat* missingIn = nullptr) {
  auto join = [&](const std::string& name) {
    return base == "/" ? "/" + name : (base.empty() ? name : base + "/" + name);
  };
  std::string candidate = join(comp);
  struct stat st;
  if (!resolveCase || (!missingIn && lstat(candidate.c_str(), &st) == 0)) {
    base = candidate;
    return true;
  }
  std::string found;
  if (MatchInFolder(base, comp, found, nullptr, missingIn)) {
    struct stat fs;
    std::string path = join(found);
    if (lstat(path.c_str(), &fs) == 0) {
      base = path;
      return true;
    }
  }
  // The short alias of a name that code page 932 cannot hold.
  if (win::detail::AliasTarget(base, comp, found)) {
    base = join(found);
    return true;
  }
  base = candidate;
  return false;
}

bool DefaultUnc(const std::string& server, const std::string& share, std::string& root) {
  // The network layer's own map file: one file for both readers.
  std::string path = ConfigHome() + "/nxsuite/net/unc.ini";
  std::ifstream in(path);
  std::string line;
  std::string want = "\\\\" + server + "\\" + share;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string k = win::FromUtf8(line.substr(0, eq));
    for (char& c : k)
      if (c == '/') c = '\\';
    while (!k.empty() && k.back() == '\\') k.pop_back();
    if (lstrcmpi(k.c_str(), want.c_str()) == 0) {
      root = line.substr(eq + 1);
      return true;
    }
  }
  return false;
}

// Maps; `complete` tells whether every component existed (for ResolvePath).
// `looked`, when given, receives the lstat(2) of the path that was answered
// when the mapping looked at it (the name exists as written).
bool MapImpl(const char* winPath, std::string& out, bool resolveCase, bool* complete,
             struct stat* looked = nullptr, bool* hasLooked = nullptr) {
  if (hasLooked) *hasLooked = false;
  if (complete) *complete = true;
  if (!winPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string p = winPath;
  if (p.compare(0, 4, "\\\\?\\") == 0 || p.compare(0, 4, "\\\\.\\") == 0) p.erase(0, 4);
  // The components point into p, which outlives them.
  std::vector<std::string_view> comps;
  std::string base;
  size_t first = 0;
  if (p.size() >= 2 && p[1] == ':' && isalpha((unsigned char)p[0])) {
    if (!FindDriveRoot(p[0], base)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    comps = SplitComponents(p.c_str() + 2);
  } else if (p.size() >= 2 && p[0] == '\\' && (p[1] == '\\' || p[1] == '/')) {
    // UNC: \\server\share\rest
    comps = SplitComponents(p.c_str() + 2);
    if (comps.size() < 2 || comps[0].empty() || comps[1].empty()) {
      SetLastError(ERROR_BAD_NETPATH);
      return false;
    }
    std::string root;
    bool ok;
    {
      win::UncResolver r;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        r = g_unc;
      }
      const std::string server(comps[0]), share(comps[1]);
      ok = r ? r(server, share, root) : DefaultUnc(server, share, root);
    }
    if (!ok || root.empty()) {
      SetLastError(ERROR_BAD_NETPATH);
      return false;
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    base = root;
    first = 2;
  } else if (!p.empty() && (p[0] == '/' || p[0] == '\\')) {
    // A Linux absolute path; "\dir" without a drive is on the current drive,
    // which for the root file system is the same thing.
    base = "/";
    comps = SplitComponents(p.c_str());
    first = 1;
    if (p[0] == '\\') {
      char cwd[PATH_MAX];
      if (getcwd(cwd, sizeof cwd)) {
        std::string w = win::detail::LinuxToWin(cwd);
        win::DriveEntry d;
        if (w.size() >= 2 && FindDrive(w[0], d)) base = d.root;
      }
    }
  } else {
    comps = SplitComponents(p.c_str());
    base = "";
  }
  // A drive or share root is the floor that ".." does not climb above.
  const std::string floor = base;
  // The path is built in place: one string, room made for it at once (a
  // double-byte character takes at most three bytes in UTF-8).
  auto build = [&](bool resolve, bool& allFound) {
    std::string cur;
    cur.reserve(base.size() + p.size() + p.size() / 2 + 2);
    cur = base;
    allFound = true;
    for (size_t i = first; i < comps.size(); ++i) {
      const std::string_view c = comps[i];
      if (c.empty() || c == ".") continue;
      if (c == "..") {
        bool relativeUp = cur.empty() || cur == ".." ||
                          (cur.size() >= 3 && cur.compare(cur.size() - 3, 3, "/..") == 0);
        if (relativeUp && floor.empty()) {
          cur += cur.empty() ? ".." : "/..";
        } else if (cur != floor && cur != "/") {
          size_t s = cur.rfind('/');
          if (s == std::string::npos) cur.clear();
          else cur.resize(s == 0 ? 1 : s);
          if (!floor.empty() && cur.size() < floor.size()) cur = floor;
        }
        continue;
      }
      if (resolve && allFound) {
        if (!AppendMatching(cur, win::ToUtf8(c.data(), c.size()), true)) allFound = false;
      } else {
        if (!cur.empty() && cur != "/") cur += '/';
        AppendUtf8(cur, c);
      }
    }
    if (cur.empty()) cur = ".";
    return cur;
  };
  bool allFound = true;
  std::string literal = build(false, allFound);
  struct stat st;
  if (!resolveCase || lstat(literal.c_str(), &st) == 0) {
    // The exact name exists (the usual case): no folder scans needed.
    if (resolveCase && looked && hasLooked) {
      *looked = st;
      *hasLooked = true;
    }
    if (complete) *complete = resolveCase || lstat(literal.c_str(), &st) == 0;
    out = std::move(literal);
    return true;
  }
  // Usually only the last name is missing (a file about to be made): when
  // the folder above it exists as written, every name before it matches as
  // written and only the last one is looked for in that folder's listing,
  // without a lookup per level.
  // Empty names (the root's separator after a drive, doubled separators)
  // are skipped by the walk as well.
  bool plain = comps.size() > first && !comps.back().empty();
  for (size_t i = first; plain && i < comps.size(); ++i) plain = comps[i] != "." && comps[i] != "..";
  size_t slash = literal.rfind('/');
  if (plain && slash != std::string::npos && slash + 1 < literal.size()) {
    std::string parent = slash == 0 ? std::string("/") : literal.substr(0, slash);
    if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      // The literal lstat above failed: the name is missing as written.
      bool found = AppendMatching(parent, literal.substr(slash + 1), true, &st);
      out = parent;
      if (complete) *complete = found;
      return true;
    }
  }
  out = build(true, allFound);
  if (complete) *complete = allFound;
  return true;
}

}  // namespace

namespace win {

std::vector<DriveEntry> DriveTable() {
  std::lock_guard<std::mutex> lock(g_mutex);
  LoadLocked();
  return g_drives;
}

void ReloadDriveTable() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_loaded = false;
}

bool ToLinuxPath(const char* winPath, std::string& linuxPath) { return MapImpl(winPath, linuxPath, true, nullptr); }
std::string ToLinuxPath(const char* winPath) {
  std::string s;
  return MapImpl(winPath, s, true, nullptr) ? s : std::string();
}

std::string DisplayPath(const char* winPath) {
  if (!winPath || !*winPath) return std::string();
  std::string linux;
  if (MapImpl(winPath, linux, true, nullptr) && !linux.empty()) return FromUtf8(linux);
  std::string out;
  for (size_t i = 0; winPath[i];) {
    unsigned char c = (unsigned char)winPath[i];
    if (IsLeadByte(c) && winPath[i + 1]) {
      out.append(winPath + i, 2);
      i += 2;
      continue;
    }
    out += c == '\\' ? '/' : (char)c;
    ++i;
  }
  return out;
}

bool StatPath(const char* winPath, struct stat& st, std::string* linuxPath) {
  std::string path;
  bool looked = false;
  if (!MapImpl(winPath, path, true, nullptr, &st, &looked)) return false;
  if (linuxPath) *linuxPath = path;
  // The mapping's look answers for anything but a link, which stat follows.
  if (looked && !S_ISLNK(st.st_mode)) return true;
  return stat(path.c_str(), &st) == 0;
}

bool ResolvePath(const char* winPath, std::string& linuxPath) {
  bool complete = false;
  if (!MapImpl(winPath, linuxPath, true, &complete)) return false;
  if (!complete) SetLastError(ERROR_PATH_NOT_FOUND);
  return complete;
}

bool ResolveNameIn(const std::string& folder, const char* name, std::string& linuxPath, const struct stat* folderStat) {
  if (!name || !*name || std::strchr(name, '/') || folder.empty()) return false;
  struct stat st;
  if (folderStat) st = *folderStat;
  else if (stat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return false;
  std::string base = folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string comp;
  AppendUtf8(comp, name);
  if (!AppendMatching(base, comp, true, &st)) return false;
  linuxPath = std::move(base);
  return true;
}

bool NameSurelyFree(const std::string& folder, const std::string& utf8Name) {
  if (folder.empty() || utf8Name.empty() || utf8Name.back() == '.' || utf8Name.find('~') != std::string::npos ||
      utf8Name.find('/') != std::string::npos)
    return false;
  bool found = true;
  return detail::ListedName(folder, utf8Name, found) && !found;
}

std::string ToWindowsPath(const std::string& linuxPath) {
  std::string abs = linuxPath;
  if (abs.empty() || abs[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) abs = std::string(cwd) + (abs.empty() ? "" : "/" + abs);
  }
  // Normalise "." and ".." lexically.
  std::vector<std::string> parts;
  for (size_t from = 0; from <= abs.size();) {
    size_t slash = abs.find('/', from);
    if (slash == std::string::npos) slash = abs.size();
    const std::string_view item(abs.data() + from, slash - from);
    from = slash + 1;
    if (item.empty() || item == ".") continue;
    if (item == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(item);
  }
  std::string norm = "/";
  for (size_t i = 0; i < parts.size(); ++i) norm += (i ? "/" : "") + parts[i];
  std::vector<DriveEntry> drives = DriveTable();
  const DriveEntry* best = nullptr;
  for (const DriveEntry& d : drives) {
    const std::string& r = d.root;
    bool match = r == "/" || norm == r || (norm.compare(0, r.size(), r) == 0 && norm.size() > r.size() && norm[r.size()] == '/');
    if (match && (!best || r.size() > best->root.size())) best = &d;
  }
  std::string rest = norm;
  char letter = 'C';
  if (best) {
    letter = best->letter;
    rest = best->root == "/" ? norm : norm.substr(best->root.size());
  }
  // Names that code page 932 cannot hold are given by their aliases.
  bool aliased = false;
  for (const std::string& part : parts) aliased = aliased || detail::NeedsAlias(part);
  if (aliased) {
    std::string folder, spelled;
    for (const std::string& part : parts) {
      std::string alias = detail::NeedsAlias(part) ? detail::ShortAlias(folder.empty() ? "/" : folder, part) : "";
      folder += "/" + part;
      if (folder.size() > norm.size() - rest.size()) spelled += "/" + (alias.empty() ? part : alias);
    }
    rest = spelled;
  }
  std::string out;
  out += letter;
  out += ':';
  std::string w = FromUtf8(rest);
  if (w.empty()) w = "/";
  for (char& c : w)
    if (c == '/') c = '\\';
  out += w;
  return out;
}

char DriveLetterOf(const char* p) {
  if (p && isalpha((unsigned char)p[0]) && p[1] == ':') return (char)toupper((unsigned char)p[0]);
  return 0;
}

void SetUncResolver(UncResolver r) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_unc = std::move(r);
}

std::string ProgramFolder() {
  const char* env = getenv("SUITE_BIN_DIR");
  if (env && *env) return env;
  // The program's file stays the same for the life of the process (a
  // forked child runs the same one): it is looked up once.
  static const std::string folder = [] {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string(".");
    buf[n] = '\0';
    std::string s(buf);
    size_t slash = s.rfind('/');
    return slash == 0 ? std::string("/") : s.substr(0, slash);
  }();
  return folder;
}

namespace detail {
std::string MountSourceOfDevice(unsigned long long dev) {
  std::string want = std::to_string(major((dev_t)dev)) + ":" + std::to_string(minor((dev_t)dev));
  for (const Mount& m : ReadMounts())
    if (m.majmin == want) return m.source;
  return std::string();
}
bool MapPath(const char* winPath, std::string& out, bool resolveCase) {
  return MapImpl(winPath, out, resolveCase, nullptr);
}
bool ListedName(const std::string& folder, const std::string& utf8Name, bool& found) {
  std::string name;
  bool listed = false;
  found = MatchInFolder(folder, utf8Name, name, &listed);
  return listed;
}
std::string LinuxToWin(const std::string& linuxPath) { return ToWindowsPath(linuxPath); }
DWORD CopyOut(const std::string& s, LPSTR buf, DWORD size) {
  if (!buf || s.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return (DWORD)s.size() + 1;
  }
  memcpy(buf, s.c_str(), s.size() + 1);
  return (DWORD)s.size();
}
}  // namespace detail

}  // namespace win
