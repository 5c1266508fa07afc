// The resource runtime: the registry of loaded modules' resource tables, the
// resource chain and the Win32 resource and version functions over them.
#include "rc/resources.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "rc/verblock.h"

#if NX_RC_HAVE_WIN_MODULES
#include "win/module.h"
#endif
#if NX_RC_HAVE_PROGRAM_FOLDER
#include "win/pathmap.h"
#endif

// Keeps a process-wide list of resource tables and answers lookups by scanning it. Modules add and
// remove their tables; a lookup turns type and name into Keys, runs a search function over the
// tables of one instance or of the whole chain, and returns a pointer into the module's own table,
// not a copy. The Win32 functions are casts over that: an HRSRC is an Entry pointer, an HGLOBAL
// its data. One recursive lock guards the list and the current resource handle. Version queries
// flatten a table into a block, or read one from disk, for VerQueryValue to parse.
#define PRIMARYLANGID_(l) ((l) & 0x3FF)

namespace {

struct Registered {
  const rc::Module* module;
  HINSTANCE instance;
};

struct Registry {
  // Recursive because lookups nest: SearchChain holds it while AfxGetResourceHandle locks again,
  // and VersionBlockFor holds it across rc::FindVersion. A plain mutex would deadlock there.
  std::recursive_mutex lock;
  std::vector<Registered> modules;  // in load order
  HINSTANCE resourceHandle = nullptr;
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: modules unregister during exit
  return *r;
}

// Registration, ModuleOf and ExecutableHandle all go through here, so their handles compare equal
// for the same binary. In the dladdr variant the handle is the load base, and null for an address
// in no loaded object.
HINSTANCE HandleOfAddress(const void* address) {
#if NX_RC_HAVE_WIN_MODULES
  return (HINSTANCE)win::ModuleFromAddress(address);
#else
  Dl_info info;
  if (address && dladdr(address, &info) && info.dli_fbase) return (HINSTANCE)info.dli_fbase;
  return nullptr;
#endif
}

HINSTANCE ExecutableHandle() {
  // The executable's program headers lie inside its own mapping.
  return HandleOfAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
}

// Compares byte by byte. The loop ends at the first terminator, and the final test is true only if
// both texts ended together, so "Icon" and "Icons" differ. Neither argument may be null.
bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (std::toupper((unsigned char)*a) != std::toupper((unsigned char)*b)) return false;
  }
  return *a == *b;
}

// A resource type or name: an ordinal or a name; "#123" is ordinal 123.
struct Key {
  WORD id = 0;
  const char* name = nullptr;
  std::string storage;
};

Key MakeKey(LPCSTR s) {
  Key k;
  // An ordinal is a small number cast to a pointer, so this test must come before the first read
  // through s.
  if (IS_INTRESOURCE(s)) {
    k.id = (WORD)(ULONG_PTR)s;
    return k;
  }
  if (s[0] == '#' && s[1]) {
    char* end = nullptr;
    unsigned long v = std::strtoul(s + 1, &end, 10);
    // The number must use up the whole text and fit a WORD: "#123" becomes id 123, while "#12a"
    // and "#70000" remain names.
    if (end && *end == '\0' && v <= 0xFFFF) {
      k.id = (WORD)v;
      return k;
    }
  }
  k.storage = s;
  k.name = k.storage.c_str();
  return k;
}

bool Matches(const Key& k, WORD id, const char* name) {
  if (k.name) return name && EqualNoCase(k.name, name);
  return !name && id == k.id;
}

// Strings are stored one entry per string; the Win32 functions name them by
// their block of sixteen ((id >> 4) + 1).
bool IsStringType(const Key& type) { return !type.name && type.id == rc::kString; }

// Scans the whole table and keeps the entry with the lowest language rank; among equal ranks the
// first in the table stays. Language only orders the candidates, so a resource that exists in
// another language alone is still returned.
const rc::Entry* FindInModule(const rc::Module* m, const Key& type, const Key& name, WORD language) {
  const rc::Entry* best = nullptr;
  int bestRank = 99;
  for (int i = 0; i < m->count; ++i) {
    const rc::Entry& e = m->entries[i];
    if (!Matches(type, e.typeId, e.typeName)) continue;
    // String id 0xE001 belongs to block (0xE001 >> 4) + 1 = 0xE01, so asking for 0xE01 accepts ids
    // 0xE000 to 0xE00F. A textual name fits no string.
    if (IsStringType(type)) {
      // Named by block, as Windows keeps strings; single strings: FindString.
      if (name.name || ((e.nameId >> 4) + 1) != name.id) continue;
    } else if (!Matches(name, e.nameId, e.name)) {
      continue;
    }
    int rank;
    if (language) {
      // Exact match, then neutral, then the same primary language, then anything else. The low ten
      // bits are the primary language: 0x0409 and 0x0809 both give 9, so one can stand in for the
      // other at rank 2.
      rank = e.language == language ? 0 : (e.language == 0 ? 1 : (PRIMARYLANGID_(e.language) == PRIMARYLANGID_(language) ? 2 : 3));
    } else {
      rank = e.language == 0x0411 ? 0 : (e.language == 0 ? 1 : ((e.language & 0x3FF) == 0x11 ? 2 : 3));
    }
    if (rank < bestRank) {
      best = &e;
      bestRank = rank;
    }
  }
  return best;
}

}  // namespace



namespace {
const rc::Module* ModuleFor(HINSTANCE instance) {
  Registry& r = registry();
  for (const Registered& reg : r.modules) {
    if (reg.instance == instance) return reg.module;
  }
  return nullptr;
}

// All modules of an instance (a program may hold more than one script).
template <class F>
const rc::Entry* SearchInstance(HINSTANCE instance, F&& find) {
  // The caller must hold the lock, as must callers of ModuleFor. Tables are tried in order of
  // registration and the first hit wins, so a better language match in a later table is not
  // considered.
  Registry& r = registry();
  for (const Registered& reg : r.modules) {
    if (reg.instance != instance) continue;
    if (const rc::Entry* e = find(reg.module)) return e;
  }
  return nullptr;
}

// Builds the search order without repeats, then asks each instance in turn. The first module with
// a match wins, whatever the language of its entry. found may be null and is written only on
// success.
template <class F>
const rc::Entry* SearchChain(F&& find, HINSTANCE* found) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  HINSTANCE current = AfxGetResourceHandle();
  HINSTANCE exe = AfxGetInstanceHandle();
  std::vector<HINSTANCE> order{current};
  if (exe != current) order.push_back(exe);
  for (const Registered& reg : r.modules) {
    if (std::find(order.begin(), order.end(), reg.instance) == order.end()) order.push_back(reg.instance);
  }
  for (HINSTANCE h : order) {
    if (const rc::Entry* e = SearchInstance(h, find)) {
      if (found) *found = h;
      return e;
    }
  }
  return nullptr;
}

// The casts in the callers hold because the type number passed here decides which structure the
// resource compiler put behind data.
const void* FindTyped(HINSTANCE instance, WORD type, LPCSTR name) {
  const rc::Entry* e = rc::FindEntry(instance, MAKEINTRESOURCE(type), name);
  return e ? e->data : nullptr;
}

bool FindBytes(HINSTANCE instance, LPCSTR type, LPCSTR name, const BYTE** data, DWORD* size) {
  const rc::Entry* e = rc::FindEntry(instance, type, name);
  if (!e) return false;
  if (data) *data = static_cast<const BYTE*>(e->data);
  if (size) *size = e->size;
  return true;
}
}  // namespace

namespace rc {

void RegisterModule(const Module* module) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  r.modules.push_back({module, HandleOfAddress(module)});
}

void UnregisterModule(const Module* module) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  for (auto it = r.modules.begin(); it != r.modules.end(); ++it) {
    if (it->module == module) {
      HINSTANCE h = it->instance;
      r.modules.erase(it);
      // The current handle is dropped only when the last table of that instance is gone, which
      // sends AfxGetResourceHandle back to the executable. The erase has to come first, or
      // ModuleFor would still find the entry being removed.
      if (r.resourceHandle == h && !ModuleFor(h)) r.resourceHandle = nullptr;
      return;
    }
  }
}

HINSTANCE ModuleOf(const void* address) { return HandleOfAddress(address); }

const Module* FindModule(HINSTANCE instance) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  return ModuleFor(instance);
}

const Entry* FindEntry(HINSTANCE instance, LPCSTR type, LPCSTR name, WORD language) {
  // Ordinal 0 and a null pointer are the same value, so neither can name a resource.
  if (!type || !name) return nullptr;
  Key t = MakeKey(type), n = MakeKey(name);
  auto find = [&](const Module* m) { return FindInModule(m, t, n, language); };
  if (!instance) return SearchChain(find, nullptr);
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  return SearchInstance(instance, find);
}

const Entry* FindEntryInChain(LPCSTR type, LPCSTR name, HINSTANCE* found) {
  if (!type || !name) return nullptr;
  Key t = MakeKey(type), n = MakeKey(name);
  return SearchChain([&](const Module* m) { return FindInModule(m, t, n, 0); }, found);
}

const DialogTemplate* FindDialog(HINSTANCE instance, LPCSTR name) {
  return static_cast<const DialogTemplate*>(FindTyped(instance, kDialog, name));
}
const MenuTemplate* FindMenu(HINSTANCE instance, LPCSTR name) {
  return static_cast<const MenuTemplate*>(FindTyped(instance, kMenu, name));
}
const AccelTable* FindAccel(HINSTANCE instance, LPCSTR name) {
  return static_cast<const AccelTable*>(FindTyped(instance, kAccelerator, name));
}
const ToolbarTemplate* FindToolbar(HINSTANCE instance, LPCSTR name) {
  return static_cast<const ToolbarTemplate*>(FindTyped(instance, kToolbar, name));
}
const DlgInitTable* FindDlgInit(HINSTANCE instance, LPCSTR name) {
  return static_cast<const DlgInitTable*>(FindTyped(instance, kDlgInit, name));
}

const VersionInfo* FindVersion(HINSTANCE instance) {
  Key t = MakeKey(MAKEINTRESOURCE(kVersion));
  auto find = [&](const Module* m) -> const Entry* {
    for (int i = 0; i < m->count; ++i) {
      if (Matches(t, m->entries[i].typeId, m->entries[i].typeName)) return &m->entries[i];
    }
    return nullptr;
  };
  const Entry* e = nullptr;
  if (!instance) {
    e = SearchChain(find, nullptr);
  } else {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    e = SearchInstance(instance, find);
  }
  return e ? static_cast<const VersionInfo*>(e->data) : nullptr;
}

const char* FindString(HINSTANCE instance, UINT id) {
  if (id > 0xFFFF) return nullptr;
  auto find = [&](const Module* m) -> const Entry* {
    const Entry* best = nullptr;
    for (int i = 0; i < m->count; ++i) {
      const Entry& e = m->entries[i];
      if (e.typeName || e.typeId != kString || e.nameId != id) continue;
      // Japanese replaces anything, even an earlier Japanese entry, and neutral replaces anything
      // but Japanese. Another language stays only if it came first and neither of those follows:
      // English then neutral ends at neutral, neutral then English also at neutral.
      if (!best || e.language == 0x0411 || (best->language != 0x0411 && e.language == 0)) best = &e;
    }
    return best;
  };
  const Entry* e = nullptr;
  if (!instance) {
    e = SearchChain(find, nullptr);
  } else {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    e = SearchInstance(instance, find);
  }
  return e ? static_cast<const char*>(e->data) : nullptr;
}

bool FindBitmapBytes(HINSTANCE instance, LPCSTR name, const BYTE** data, DWORD* size) {
  return FindBytes(instance, MAKEINTRESOURCE(kBitmap), name, data, size);
}
bool FindIcon(HINSTANCE instance, LPCSTR name, const BYTE** data, DWORD* size) {
  return FindBytes(instance, MAKEINTRESOURCE(kIcon), name, data, size);
}
bool FindCursor(HINSTANCE instance, LPCSTR name, const BYTE** data, DWORD* size) {
  return FindBytes(instance, MAKEINTRESOURCE(kCursor), name, data, size);
}
bool FindRawData(HINSTANCE instance, LPCSTR type, LPCSTR name, const BYTE** data, DWORD* size) {
  return FindBytes(instance, type, name, data, size);
}

}  // namespace rc

// ---- Win32 resource functions --------------------------------------------

HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  // Null is replaced here because rc::FindEntry would take it as a request to search the chain.
  // The arguments also change places: name comes first outside, type first inside.
  return (HRSRC)rc::FindEntry(hModule ? hModule : AfxGetInstanceHandle(), lpType, lpName);
}

HRSRC FindResourceEx(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
  return (HRSRC)rc::FindEntry(hModule ? hModule : AfxGetInstanceHandle(), lpType, lpName, wLanguage);
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
  if (!hResInfo) return nullptr;
  return (HGLOBAL)reinterpret_cast<const rc::Entry*>(hResInfo)->data;
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
  return hResInfo ? reinterpret_cast<const rc::Entry*>(hResInfo)->size : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }  // resources live as long as their module

// Collects the distinct names under the lock and calls back after releasing it, so a callback that
// loads or unloads a module does not disturb the loop over the list. Returns FALSE if the type has
// no names, and TRUE even if the callback stopped early.
BOOL EnumResourceNames(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROC lpEnumFunc, LONG_PTR lParam) {
  if (!lpType || !lpEnumFunc) return FALSE;
  Key type = MakeKey(lpType);
  std::vector<std::pair<WORD, std::string>> names;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    HINSTANCE h = hModule ? hModule : AfxGetInstanceHandle();
    for (const Registered& reg : r.modules) {
      if (reg.instance != h) continue;
      for (int i = 0; i < reg.module->count; ++i) {
        const rc::Entry& e = reg.module->entries[i];
        if (!Matches(type, e.typeId, e.typeName)) continue;
        // Strings report their block: ids 16 to 31 all become 2, and the duplicate test below
        // leaves a single call for them.
        WORD id = IsStringType(type) ? WORD((e.nameId >> 4) + 1) : e.nameId;
        std::pair<WORD, std::string> n(e.name ? 0 : id, e.name ? e.name : "");
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
      }
    }
  }
  if (names.empty()) return FALSE;
  for (auto& n : names) {
    LPSTR name = n.second.empty() ? MAKEINTRESOURCE(n.first) : &n.second[0];
    if (!lpEnumFunc(hModule, lpType, name, lParam)) break;
  }
  return TRUE;
}

int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) return 0;
  const char* s = rc::FindString(hInstance ? hInstance : AfxGetInstanceHandle(), uID);
  if (!s) {
    lpBuffer[0] = '\0';
    return 0;
  }
  int n = 0;
  const int limit = cchBufferMax - 1;
  while (s[n] && n < limit) {
    unsigned char c = (unsigned char)s[n];
    // Lead bytes of code page 932. The gap between the two ranges holds the half-width katakana,
    // which are single bytes and advance by one.
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead) {
      // Take a one-byte letter followed by a two-byte character. A buffer of 3 has a limit of 2,
      // and 1 + 2 > 2 stops the copy after 1 byte; a buffer of 4 takes all 3. A lead byte at the
      // very end of the text is dropped.
      if (n + 2 > limit || !s[n + 1]) break;  // never split a double-byte character
      n += 2;
    } else {
      ++n;
    }
  }
  std::memcpy(lpBuffer, s, n);
  lpBuffer[n] = '\0';
  return n;
}

// ---- The resource chain ----------------------------------------------------

HINSTANCE AfxGetInstanceHandle() {
  static HINSTANCE exe = ExecutableHandle();
  return exe;
}

HINSTANCE AfxGetResourceHandle() {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  return r.resourceHandle ? r.resourceHandle : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
  Registry& r = registry();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  r.resourceHandle = hInstResource;
}

HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType) {
  HINSTANCE found = nullptr;
  if (rc::FindEntryInChain(lpszType, lpszName, &found)) return found;
  return AfxGetResourceHandle();
}

// ---- Version information -------------------------------------------------

namespace {

// "C:\\Suite\\PhotoDesk.exe" -> "PhotoDesk"; "libcommon.so" -> "common".
std::string ModuleBaseName(const char* path) {
  std::string s(path);
  size_t slash = s.find_last_of("\\/");
  if (slash != std::string::npos) s = s.substr(slash + 1);
  size_t dot = s.find_last_of('.');
  bool so = false;
  if (dot != std::string::npos && dot > 0) {
    std::string ext = s.substr(dot + 1);
    for (auto& c : ext) c = (char)std::tolower((unsigned char)c);
    if (ext == "exe" || ext == "dll" || ext == "so" || ext == "ocx") {
      so = ext == "so";
      s.erase(dot);
    }
  }
  // The prefix is cut for shared objects alone: "library.dll" stays "library". The length test
  // keeps "lib.so" from becoming empty.
  if (so && s.size() > 3 && s.compare(0, 3, "lib") == 0) s.erase(0, 3);
  return s;
}

std::string ProgramFolderPath() {
#if NX_RC_HAVE_PROGRAM_FOLDER
  return win::ProgramFolder();
#else
  if (const char* env = std::getenv("SUITE_BIN_DIR")) return env;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, size_t(n));
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
#endif
}

// Prefers registered tables to files. A module that is registered but has no version entry falls
// through to the files, and block is written only on success.
bool VersionBlockFor(const char* path, std::string& block) {
  if (!path || !*path) return false;
  std::string base = ModuleBaseName(path);
  if (base.empty()) return false;
  {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    for (const Registered& reg : r.modules) {
      if (!reg.module->moduleName || !EqualNoCase(reg.module->moduleName, base.c_str())) continue;
      if (const rc::VersionInfo* vi = rc::FindVersion(reg.instance)) {
        block = rc::BuildVersionBlock(*vi);
        return true;
      }
    }
  }
  // Not loaded: read the version table beside the module, then the one in
  // the program folder.
  std::vector<std::string> dirs;
  std::string linuxPath;
  if (path[0] == '/') {
    linuxPath = path;
  } else {
#if NX_RC_HAVE_PROGRAM_FOLDER
    linuxPath = win::ToLinuxPath(path);
#endif
  }
  size_t slash = linuxPath.find_last_of('/');
  if (slash != std::string::npos) dirs.push_back(linuxPath.substr(0, slash) + "/versions");
  dirs.push_back(ProgramFolderPath() + "/versions");
  std::string file;
  for (const std::string& dir : dirs) {
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (dirent* de = readdir(d)) {
      std::string n = de->d_name;
      // Linux file names are usually case-sensitive and Windows module names are not, so the
      // folder is listed and compared instead of opening the name directly.
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".ver") == 0 && EqualNoCase(n.substr(0, n.size() - 4).c_str(), base.c_str())) {
        file = dir + "/" + n;
        break;
      }
    }
    closedir(d);
    if (!file.empty()) break;
  }
  if (file.empty()) return false;
  std::ifstream in(file, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DWORD magic = 0, total = 0;
  // The smallest block has 8 bytes of header, 52 of fixed data and two counts of 4, together 68. A
  // file that cannot be opened gives empty data and fails here too.
  if (data.size() < 8 + 4 * rc::kFixedInfoWords + 8) return false;
  std::memcpy(&magic, data.data(), 4);
  std::memcpy(&total, data.data() + 4, 4);
  if (magic != rc::kVersionBlockMagic || total != data.size()) return false;
  block = std::move(data);
  return true;
}

DWORD ReadWord32(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  std::string block;
  if (!VersionBlockFor(lptstrFilename, block)) return 0;
  return DWORD(block.size());
}

BOOL GetFileVersionInfo(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  std::string block;
  if (!lpData || !VersionBlockFor(lptstrFilename, block)) return FALSE;
  size_t n = std::min<size_t>(dwLen, block.size());
  std::memcpy(lpData, block.data(), n);
  // A short buffer gets the head of the block with the copied length as its total: with dwLen 100
  // and a longer block, the total becomes 100. Below 8 bytes there is no room for that field, and
  // the call fails.
  if (n < block.size() && n >= 8) {
    DWORD truncated = DWORD(n);  // VerQueryValue then stays inside what was copied
    std::memcpy(static_cast<BYTE*>(lpData) + 4, &truncated, 4);
  }
  return n >= 8 ? TRUE : FALSE;
}

// Walks the layout that BuildVersionBlock writes. The results point into pBlock, so they last only
// as long as the caller's buffer. The length is in bytes and, for strings, includes the
// terminator.
BOOL VerQueryValue(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (!pBlock || !lpSubBlock || !lplpBuffer) return FALSE;
  const BYTE* base = static_cast<const BYTE*>(pBlock);
  if (ReadWord32(base) != rc::kVersionBlockMagic) return FALSE;
  const DWORD total = ReadWord32(base + 4);
  const DWORD fixedEnd = 8 + 4 * rc::kFixedInfoWords;
  if (total < fixedEnd + 4) return FALSE;

  std::string sub(lpSubBlock);
  for (auto& c : sub) if (c == '/') c = '\\';
  while (sub.size() > 1 && sub.back() == '\\') sub.pop_back();
  if (sub.empty() || sub == "\\") {
    *lplpBuffer = const_cast<BYTE*>(base + 8);
    if (puLen) *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  if (sub[0] == '\\') sub.erase(0, 1);

  DWORD pos = fixedEnd;
  DWORD translations = ReadWord32(base + pos);
  pos += 4;
  // Compared by division because 4 * translations could overflow 32 bits for a large count. The
  // test has to come before pos moves past the array.
  if (translations > (total - pos) / 4) return FALSE;
  const BYTE* transData = base + pos;
  pos += 4 * translations;
  if (EqualNoCase(sub.c_str(), "VarFileInfo\\Translation")) {
    if (translations == 0) return FALSE;
    *lplpBuffer = const_cast<BYTE*>(transData);
    if (puLen) *puLen = 4 * translations;
    return TRUE;
  }
  const char kPrefix[] = "StringFileInfo\\";
  if (sub.size() <= sizeof kPrefix - 1 || !EqualNoCase(sub.substr(0, sizeof kPrefix - 1).c_str(), kPrefix)) return FALSE;
  std::string key = sub.substr(sizeof kPrefix - 1);
  if (pos + 4 > total) return FALSE;
  DWORD strings = ReadWord32(base + pos);
  pos += 4;
  for (DWORD i = 0; i < strings; ++i) {
    if (pos + 8 > total) return FALSE;
    DWORD keySize = ReadWord32(base + pos), valueSize = ReadWord32(base + pos + 4);
    pos += 8;
    // Each size is checked against what remains before it is used, and subtracting in two steps
    // avoids an overflow in keySize + valueSize. Zero is refused because both sizes count a
    // terminator, which is read at size - 1 below.
    if (keySize == 0 || valueSize == 0 || keySize > total - pos || valueSize > total - pos - keySize) return FALSE;
    const char* k = reinterpret_cast<const char*>(base + pos);
    const char* v = k + keySize;
    if (k[keySize - 1] != '\0' || v[valueSize - 1] != '\0') return FALSE;
    if (EqualNoCase(k, key.c_str())) {
      *lplpBuffer = const_cast<char*>(v);
      if (puLen) *puLen = valueSize;
      return TRUE;
    }
    pos += keySize + valueSize;
    // Mirrors PadTo4. A 21-byte key and an 8-byte value take 29 bytes, so from an aligned start
    // the next record lies 32 bytes further on.
    pos = (pos + 3) & ~3u;
  }
  return FALSE;
}
