// Loading libraries by name; module handles are load addresses.
#include "internal.h"
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "win/modentry.h"

namespace {

// Guards LoadedModules() and FailedFiles(). LoadLibraryEx does not hold it across dlopen, because
// a library's initialisation may call LoadLibrary itself and would block on this non-recursive
// mutex.
std::mutex g_mutex;
// A module loaded through LoadLibrary. Each load adds one reference here and one inside dlopen,
// and FreeLibrary gives back one of each, so the two counts must move together.
struct Loaded {
  void* handle;
  int refs;
};
std::map<uintptr_t, Loaded>& LoadedModules() {
  static auto* m = new std::map<uintptr_t, Loaded>;
  return *m;
}
// Kept for SetErrorMode; its address also tells LayerModule which module this code is in.
UINT g_errorMode = 0;

// Start-up failures reported while LoadLibrary maps a library on this thread
// (its static initialisation and that of its dependencies runs inside
// dlopen).
struct StartState {
  // How many LoadLibrary calls are inside dlopen on this thread; above 1 when a library's
  // initialisation loads another one.
  int depth = 0;
  bool failed = false;
};
thread_local StartState t_start;
// Files whose start-up failed: a failed library may stay mapped (another
// object holds it), and its initialisation would not run again.
std::set<std::string>& FailedFiles() {
  static auto* s = new std::set<std::string>;
  return *s;
}

HMODULE BaseOfAddress(const void* addr) {
  Dl_info info;
  if (!addr || dladdr(addr, &info) == 0) return nullptr;
  return reinterpret_cast<HMODULE>(info.dli_fbase);
}

// The dynamic section (l_ld) lies inside the mapped module, so looking up its address gives the
// load address that serves as the HMODULE.
HMODULE BaseOfHandle(void* handle) {
  struct link_map* lm = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return nullptr;
  return BaseOfAddress(lm->l_ld);
}

// Found once and kept. The handle from dlopen(nullptr) is not closed; it stands for the program
// itself, which stays mapped anyway.
HMODULE MainModule() {
  static HMODULE main = [] {
    void* self = dlopen(nullptr, RTLD_LAZY);
    HMODULE m = self ? BaseOfHandle(self) : nullptr;
    return m;
  }();
  return main;
}

// The suffix is matched in any case. A name that is only ".dll" stays whole, so the result is
// empty only for an empty name.
std::string StripDll(const std::string& name) {
  if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".dll") == 0) return name.substr(0, name.size() - 4);
  return name;
}

// File names a library name may have on disk, compared without regard to case.
std::vector<std::string> FileNamesFor(const std::string& utf8Name) {
  std::string base = StripDll(utf8Name);
  std::vector<std::string> names;
  if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0) {
    names.push_back(base);
  } else {
    // Order is preference, since FindInFolder takes the earliest match: "Foo.dll" gives
    // "libFoo.so", "Foo.so", "Foo.dll".
    names.push_back("lib" + base + ".so");
    names.push_back(base + ".so");
  }
  names.push_back(utf8Name);
  return names;
}

// Returns the full path of the entry with the best rank, or "" when the folder cannot be opened or
// nothing matches. The whole folder is read, because readdir's order is arbitrary and a better
// name may come later.
std::string FindInFolder(const std::string& folder, const std::vector<std::string>& names) {
  DIR* d = opendir(folder.c_str());
  if (!d) return std::string();
  std::string found;
  int bestRank = 1000;
  while (dirent* e = readdir(d)) {
    for (size_t i = 0; i < names.size(); ++i) {
      // A strictly lower rank is needed, so of two entries that differ only in case, the one read
      // first stays.
      if ((int)i < bestRank && strcasecmp(e->d_name, names[i].c_str()) == 0) {
        bestRank = (int)i;
        found = folder + "/" + e->d_name;
      }
    }
  }
  closedir(d);
  return found;
}

struct Match {
  std::vector<std::string> names;
  HMODULE found = nullptr;
};

// Callback of dl_iterate_phdr: 0 goes on to the next module, 1 stops. Only the file name is
// compared, not the folder. The main program is reported with an empty name and skipped, so
// GetModuleHandle checks for it separately.
int FindLoaded(struct dl_phdr_info* info, size_t, void* data) {
  auto* m = static_cast<Match*>(data);
  const char* path = info->dlpi_name;
  if (!path || !*path) return 0;
  const char* slash = strrchr(path, '/');
  const char* file = slash ? slash + 1 : path;
  for (const std::string& n : m->names) {
    if (strcasecmp(file, n.c_str()) == 0) {
      for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
          // An address in the first loadable segment is turned into the base by dladdr, so that
          // the result equals the handle LoadLibrary gives for the same module.
          m->found = BaseOfAddress(reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr));
          return 1;
        }
    }
  }
  return 0;
}

// Names of the system libraries whose functions this layer provides.
bool IsSystemLibrary(const std::string& cp932Name) {
  std::string n = cp932Name;
  const char* lastSep = nullptr;
  // Steps by whole characters, so that a trail byte 0x5C of a double-byte character is not taken
  // for a separator.
  for (const char* p = n.c_str(); *p; p += win::CharLen(p))
    if (*p == '\\' || *p == '/') lastSep = p;
  if (lastSep) n = lastSep + 1;
  n = StripDll(n);
  for (const char* sys : {"kernel32", "ntdll", "advapi32", "kernelbase"})
    if (_stricmp(n.c_str(), sys) == 0) return true;
  return false;
}

HMODULE LayerModule() {
  // The address of a variable in this file leads to the module this code was linked into.
  static HMODULE self = BaseOfAddress(reinterpret_cast<const void*>(&g_errorMode));
  return self;
}

// Functions looked up by name in the system libraries (where a Windows
// program asks GetProcAddress for a function that older systems lack).
FARPROC SystemProc(const char* name) {
  struct Entry {
    const char* name;
    FARPROC proc;
  };
  static const Entry table[] = {
      {"VerifyVersionInfoA", reinterpret_cast<FARPROC>(&VerifyVersionInfo)},
      {"VerSetConditionMask", reinterpret_cast<FARPROC>(&VerSetConditionMask)},
      {"GetVersionExA", reinterpret_cast<FARPROC>(static_cast<BOOL (*)(LPOSVERSIONINFO)>(&GetVersionEx))},
      {"GetNativeSystemInfo", reinterpret_cast<FARPROC>(&GetNativeSystemInfo)},
      {"GlobalMemoryStatusEx", reinterpret_cast<FARPROC>(&GlobalMemoryStatusEx)},
      {"GetDiskFreeSpaceExA", reinterpret_cast<FARPROC>(&GetDiskFreeSpaceEx)},
      {"GetLongPathNameA", reinterpret_cast<FARPROC>(&GetLongPathName)},
      {"GetTickCount64", reinterpret_cast<FARPROC>(&GetTickCount64)},
      {"GetComputerNameExA", reinterpret_cast<FARPROC>(&GetComputerNameEx)},
  };
  // Names match exactly, with case. On null, GetProcAddress goes on to search the module's own
  // symbols.
  for (const Entry& e : table)
    if (strcmp(e.name, name) == 0) return e.proc;
  return nullptr;
}

}  // namespace

namespace win {
// While LoadLibrary is mapping on this thread, the failure is only noted, and LoadLibraryEx turns
// it into ERROR_DLL_INIT_FAILED. Otherwise the library was linked into the program and no caller
// can receive an error, so the reason is printed and the process ends.
void ModuleStartFailed(HMODULE module, const char* reason) {
  if (t_start.depth > 0) {
    t_start.failed = true;
    return;
  }
  std::string file = ModulePath(module);
  fprintf(stderr, "%s: %s\n", file.empty() ? "library" : file.c_str(), reason ? reason : "start-up failed");
  fflush(stderr);
  // Ends at once, without exit handlers or static destructors.
  _exit(127);
}

HMODULE ModuleFromAddress(const void* addr) { return BaseOfAddress(addr); }
std::string ModulePath(HMODULE module) {
  if (!module || module == MainModule()) {
    char buf[PATH_MAX];
    // readlink does not terminate the buffer, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, (size_t)n);
  }
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(module), &info) == 0 || !info.dli_fname) return std::string();
  char real[PATH_MAX];
  if (realpath(info.dli_fname, real)) return real;
  return info.dli_fname;
}
}  // namespace win

// Finds the file by its possible names, maps it and counts the load by its base address. A system
// library name gives this layer's own module, uncounted. A name without a folder is looked for in
// the program folder only.
HMODULE LoadLibraryEx(LPCSTR name, HANDLE, DWORD) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string n = name;
  if (IsSystemLibrary(n)) return LayerModule();
  std::string path;
  // Split off a folder (separators "\" and "/", never a trail byte).
  const char* lastSep = nullptr;
  for (const char* p = name; *p; p += win::CharLen(p))
    if (*p == '\\' || *p == '/' || (*p == ':' && p == name + 1)) lastSep = p;
  if (lastSep) {
    // The separator stays with the folder: "plugins\foo.dll" splits into "plugins\" and "foo.dll",
    // and "C:foo.dll" into "C:" and "foo.dll".
    std::string folderWin(name, lastSep + 1 - name);
    std::string file = win::ToUtf8(lastSep + 1);
    std::string folder;
    if (win::ToLinuxPath(folderWin.c_str(), folder)) path = FindInFolder(folder, FileNamesFor(file));
  } else {
    path = FindInFolder(win::ProgramFolder(), FileNamesFor(win::ToUtf8(n)));
  }
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  char realPath[PATH_MAX];
  // The resolved path is the key, so that a library that failed under one name is also refused
  // through a link to it.
  std::string fileKey = realpath(path.c_str(), realPath) ? std::string(realPath) : path;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (FailedFiles().count(fileKey)) {
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
  }
  // This call may run inside the initialisation of another library being loaded. The outer call's
  // flag is put aside and restored after dlopen, so that neither failure is taken for the other.
  bool outerFailed = t_start.failed;
  t_start.failed = false;
  ++t_start.depth;
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  --t_start.depth;
  bool startFailed = t_start.failed;
  // A library's dependencies start inside the same dlopen and report into the
  // same flag; a nested LoadLibrary that fails is the caller's to handle.
  t_start.failed = outerFailed;
  if (h && startFailed) {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      // Recorded before the handle is closed, so that the next attempt fails at the check above
      // instead of finding a library that is still mapped but did not start.
      FailedFiles().insert(fileKey);
    }
    dlclose(h);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  if (!h) {
    if (getenv("NX_DEBUG_DLOPEN")) fprintf(stderr, "LoadLibrary: %s\n", dlerror());
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  HMODULE base = BaseOfHandle(h);
  if (!base) {
    dlclose(h);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& m = LoadedModules();
  auto it = m.find((uintptr_t)base);
  if (it == m.end()) {
    m[(uintptr_t)base] = Loaded{h, 1};
  } else {
    // dlopen counted this load on the same handle.
    ++it->second.refs;
  }
  return base;
}

HMODULE LoadLibrary(LPCSTR name) { return LoadLibraryEx(name, nullptr, 0); }

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& m = LoadedModules();
  auto it = m.find((uintptr_t)module);
  // LoadLibrary hands this module out without counting it, so there is nothing to release.
  if (module && module == LayerModule()) return TRUE;
  if (it == m.end()) {
    // A module this layer did not load (linked at start): nothing to release.
    if (module && BaseOfAddress(module)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The handle is read first, because erasing the entry invalidates the iterator. dlclose runs on
  // each call, not just the last, to match the dlopen of each load.
  void* h = it->second.handle;
  if (--it->second.refs == 0) m.erase(it);
  dlclose(h);
  return TRUE;
}

// For this layer's module the table of system functions is asked first, then dlsym. A module that
// LoadLibrary did not record, such as the program or a library linked at start, gets a handle just
// for the lookup.
FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!name || IS_INTRESOURCE(name)) {
    // Exports by ordinal do not exist here.
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (module == LayerModule()) {
    if (FARPROC p = SystemProc(name)) return p;
  }
  void* handle = nullptr;
  bool temporary = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = LoadedModules().find((uintptr_t)module);
    if (it != LoadedModules().end()) handle = it->second.handle;
  }
  if (!handle) {
    if (!module || module == MainModule()) {
      handle = dlopen(nullptr, RTLD_LAZY);
    } else {
      Dl_info info;
      // The value must be exactly a load address; an address elsewhere in a module is refused as a
      // handle.
      if (dladdr(reinterpret_cast<void*>(module), &info) == 0 || info.dli_fbase != (void*)module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      // RTLD_NOLOAD gives a handle only when the library is already mapped, so a lookup does not
      // load anything.
      handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    }
    temporary = handle != nullptr;
  }
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  dlerror();
  void* sym = dlsym(handle, name);
  // Gives back only the reference taken above; the module was mapped before and the symbol's
  // address stays valid.
  if (temporary) dlclose(handle);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  FARPROC proc;
  static_assert(sizeof proc == sizeof sym, "function and object pointers differ");
  // The bytes are copied because C++ does not promise a cast from an object pointer to a function
  // pointer; the assertion above makes sure the sizes agree.
  memcpy(&proc, &sym, sizeof proc);
  return proc;
}

// Looks only among modules already mapped and adds no reference, so the result needs no
// FreeLibrary. Null means the program itself.
HMODULE GetModuleHandle(LPCSTR name) {
  if (!name) return MainModule();
  if (IsSystemLibrary(name)) return LayerModule();
  std::string file = name;
  const char* lastSep = nullptr;
  for (const char* p = name; *p; p += win::CharLen(p))
    if (*p == '\\' || *p == '/') lastSep = p;
  if (lastSep) file = lastSep + 1;
  Match m;
  m.names = FileNamesFor(win::ToUtf8(file));
  dl_iterate_phdr(FindLoaded, &m);
  if (!m.found) {
    // The executable by its own name ("Program.exe" or "Program").
    std::string exe = win::ModulePath(nullptr);
    // Without a '/' rfind gives npos, and npos + 1 wraps to 0, so the whole string is taken.
    std::string exeName = exe.substr(exe.rfind('/') + 1);
    std::string want = win::ToUtf8(file);
    if (want.size() > 4 && strcasecmp(want.c_str() + want.size() - 4, ".exe") == 0) want.resize(want.size() - 4);
    if (strcasecmp(exeName.c_str(), want.c_str()) == 0) return MainModule();
    SetLastError(ERROR_MOD_NOT_FOUND);
  }
  return m.found;
}

DWORD GetModuleFileName(HMODULE module, LPSTR buf, DWORD size) {
  std::string path = win::ModulePath(module);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  std::string w = win::ToWindowsPath(path);
  if (!buf || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The terminator needs room too: a path of 10 bytes in a buffer of 10 is cut to 9 bytes plus
  // NUL, and the return value is 10. A buffer of 11 holds it whole and also returns 10, so the
  // last error tells the two apart.
  if (w.size() + 1 > size) {
    // Truncated and terminated, as Windows does.
    memcpy(buf, w.data(), size - 1);
    buf[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  memcpy(buf, w.c_str(), w.size() + 1);
  // Clears an older error, so that a caller who tests the last error does not take a full result
  // for a cut one.
  SetLastError(ERROR_SUCCESS);
  return (DWORD)w.size();
}

UINT SetErrorMode(UINT mode) {
  UINT old = g_errorMode;
  g_errorMode = mode;
  return old;
}
