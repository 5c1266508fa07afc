// User, computer and system information; version answers; UUIDs.
#include "internal.h"
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>
#include <cstdio>
#include <cstring>

namespace {

bool CopyCounted(const std::string& s, LPSTR buf, LPDWORD size, bool countNul) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!buf || s.size() + 1 > *size) {
    *size = (DWORD)s.size() + 1;
    SetLastError(countNul ? ERROR_INSUFFICIENT_BUFFER : ERROR_BUFFER_OVERFLOW);
    return false;
  }
  memcpy(buf, s.c_str(), s.size() + 1);
  *size = (DWORD)s.size() + (countNul ? 1 : 0);
  return true;
}

std::string HostName() {
  char host[256] = {0};
  gethostname(host, sizeof host - 1);
  return host;
}

void GuidFromBytes(const unsigned char* b, GUID& g) {
  g.Data1 = (DWORD)b[0] << 24 | (DWORD)b[1] << 16 | (DWORD)b[2] << 8 | b[3];
  g.Data2 = (WORD)(b[4] << 8 | b[5]);
  g.Data3 = (WORD)(b[6] << 8 | b[7]);
  memcpy(g.Data4, b + 8, 8);
}

std::string GuidText(const GUID& g, bool upper) {
  char buf[40];
  snprintf(buf, sizeof buf, upper ? "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X"
                                  : "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
           (unsigned)g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
           g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

UINT CopyDir(const std::string& w, LPSTR buf, UINT size) {
  if (!buf || w.size() + 1 > size) return (UINT)w.size() + 1;
  memcpy(buf, w.c_str(), w.size() + 1);
  return (UINT)w.size();
}

}  // namespace

BOOL GetUserName(LPSTR buf, LPDWORD size) {
  std::string name;
  if (struct passwd* pw = getpwuid(geteuid())) name = pw->pw_name;
  if (name.empty() && getenv("USER")) name = getenv("USER");
  return CopyCounted(win::FromUtf8(name), buf, size, true);
}

BOOL GetComputerName(LPSTR buf, LPDWORD size) {
  std::string h = HostName();
  h = h.substr(0, h.find('.'));
  if (h.size() > MAX_COMPUTERNAME_LENGTH) h.resize(MAX_COMPUTERNAME_LENGTH);
  for (char& c : h) c = (char)toupper((unsigned char)c);
  return CopyCounted(h, buf, size, false);
}

BOOL GetComputerNameEx(COMPUTER_NAME_FORMAT type, LPSTR buf, LPDWORD size) {
  std::string full = HostName();
  size_t dot = full.find('.');
  std::string host = full.substr(0, dot);
  std::string domain = dot == std::string::npos ? std::string() : full.substr(dot + 1);
  switch (type) {
    case ComputerNameNetBIOS:
    case ComputerNamePhysicalNetBIOS:
      return GetComputerName(buf, size);
    case ComputerNameDnsHostname:
    case ComputerNamePhysicalDnsHostname:
      return CopyCounted(host, buf, size, false);
    case ComputerNameDnsDomain:
    case ComputerNamePhysicalDnsDomain:
      return CopyCounted(domain, buf, size, false);
    case ComputerNameDnsFullyQualified:
    case ComputerNamePhysicalDnsFullyQualified:
      return CopyCounted(full, buf, size, false);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

BOOL GetVersionEx(LPOSVERSIONINFO info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFO) && size != sizeof(OSVERSIONINFOEX)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 19045;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = '\0';
  if (size == sizeof(OSVERSIONINFOEX)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEX>(info);
    ex->wServicePackMajor = 0;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = VER_SUITE_SINGLEUSERTS;
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

DWORD GetVersion() { return (19045u << 16) | 10u; }

void GetSystemInfo(LPSYSTEM_INFO si) {
  if (!si) return;
  memset(si, 0, sizeof *si);
#if defined(__aarch64__)
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#else
  si->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
#endif
  si->dwPageSize = (DWORD)sysconf(_SC_PAGESIZE);
  si->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  si->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFULL);
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  si->dwNumberOfProcessors = n > 0 ? (DWORD)n : 1;
  si->dwActiveProcessorMask = si->dwNumberOfProcessors >= 64 ? ~(DWORD_PTR)0 : (((DWORD_PTR)1 << si->dwNumberOfProcessors) - 1);
  si->dwProcessorType = PROCESSOR_AMD_X8664;
  si->dwAllocationGranularity = 65536;
  si->wProcessorLevel = 6;
}
void GetNativeSystemInfo(LPSYSTEM_INFO si) { GetSystemInfo(si); }

UINT GetWindowsDirectory(LPSTR buf, UINT size) {
  std::string dir;
  const char* env = getenv("NX_WINDOWS_DIR");
  if (env && *env) {
    dir = env;
  } else {
    // A per-user folder, like the per-user store Windows gives programs that
    // write into its folder; profile files without a folder land here.
    const char* x = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    std::string base = x && *x ? x : std::string(home ? home : "/tmp") + "/.config";
    mkdir(base.c_str(), 0700);
    mkdir((base + "/nxsuite").c_str(), 0700);
    dir = base + "/nxsuite/windows";
    mkdir(dir.c_str(), 0700);
  }
  return CopyDir(win::ToWindowsPath(dir), buf, size);
}
UINT GetSystemWindowsDirectory(LPSTR buf, UINT size) { return GetWindowsDirectory(buf, size); }
UINT GetSystemDirectory(LPSTR buf, UINT size) { return CopyDir(win::ToWindowsPath(win::ProgramFolder()), buf, size); }

LCID GetUserDefaultLCID() { return 0x0411; }
LCID GetSystemDefaultLCID() { return 0x0411; }
LANGID GetUserDefaultLangID() { return 0x0411; }
LANGID GetSystemDefaultLangID() { return 0x0411; }
LANGID GetUserDefaultUILanguage() { return 0x0411; }
LCID GetThreadLocale() { return 0x0411; }

RPC_STATUS UuidCreate(UUID* u) {
  if (!u) return RPC_S_INVALID_STRING_UUID;
  uuid_t b;
  uuid_generate_random(b);
  GuidFromBytes(b, *u);
  return RPC_S_OK;
}
RPC_STATUS UuidCreateSequential(UUID* u) {
  if (!u) return RPC_S_INVALID_STRING_UUID;
  uuid_t b;
  uuid_generate_time(b);
  GuidFromBytes(b, *u);
  return RPC_S_OK;
}
RPC_STATUS UuidCreateNil(UUID* u) {
  if (u) memset(u, 0, sizeof *u);
  return RPC_S_OK;
}
RPC_STATUS UuidToString(const UUID* u, RPC_CSTR* out) {
  if (!u || !out) return RPC_S_INVALID_STRING_UUID;
  std::string s = GuidText(*u, false);
  *out = reinterpret_cast<RPC_CSTR>(strdup(s.c_str()));
  return *out ? RPC_S_OK : (RPC_STATUS)ERROR_OUTOFMEMORY;
}
RPC_STATUS UuidFromString(RPC_CSTR text, UUID* u) {
  if (!u) return RPC_S_INVALID_STRING_UUID;
  if (!text) return UuidCreateNil(u);
  std::string t = reinterpret_cast<const char*>(text);
  if (t.size() != 36 || !win::GuidFromString(t.c_str(), *u)) return RPC_S_INVALID_STRING_UUID;
  return RPC_S_OK;
}
RPC_STATUS RpcStringFree(RPC_CSTR* s) {
  if (s) {
    free(*s);
    *s = nullptr;
  }
  return RPC_S_OK;
}
int UuidCompare(const UUID* a, const UUID* b, RPC_STATUS* st) {
  if (st) *st = RPC_S_OK;
  UUID nil;
  memset(&nil, 0, sizeof nil);
  if (!a) a = &nil;
  if (!b) b = &nil;
  if (a->Data1 != b->Data1) return a->Data1 < b->Data1 ? -1 : 1;
  if (a->Data2 != b->Data2) return a->Data2 < b->Data2 ? -1 : 1;
  if (a->Data3 != b->Data3) return a->Data3 < b->Data3 ? -1 : 1;
  int c = memcmp(a->Data4, b->Data4, 8);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
int UuidIsNil(const UUID* u, RPC_STATUS* st) {
  UUID nil;
  memset(&nil, 0, sizeof nil);
  return UuidCompare(u, &nil, st) == 0;
}
HRESULT CoCreateGuid(GUID* g) {
  if (!g) return E_INVALIDARG;
  return UuidCreate(g) == RPC_S_OK ? S_OK : E_FAIL;
}
int StringFromGUID2(const GUID& g, LPWSTR out, int cchMax) {
  std::string s = win::GuidToString(g);
  if (!out || cchMax < (int)s.size() + 1) return 0;
  for (size_t i = 0; i < s.size(); ++i) out[i] = (WCHAR)s[i];
  out[s.size()] = 0;
  return (int)s.size() + 1;
}

namespace win {
std::string GuidToString(const GUID& g) { return "{" + GuidText(g, true) + "}"; }
bool GuidFromString(const char* text, GUID& g) {
  if (!text) return false;
  std::string t = text;
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') return false;
  std::string hex;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) continue;
    if (!isxdigit((unsigned char)t[i])) return false;
    hex += t[i];
  }
  unsigned char b[16];
  for (int i = 0; i < 16; ++i) b[i] = (unsigned char)strtoul(hex.substr(i * 2, 2).c_str(), nullptr, 16);
  GuidFromBytes(b, g);
  return true;
}
}  // namespace win

namespace {
thread_local int t_comCount = 0;
}

HRESULT CoInitialize(LPVOID) { return t_comCount++ == 0 ? S_OK : S_FALSE; }
HRESULT CoInitializeEx(LPVOID p, DWORD) { return CoInitialize(p); }
void CoUninitialize() {
  if (t_comCount > 0) --t_comCount;
}
HRESULT OleInitialize(LPVOID p) { return CoInitialize(p); }
void OleUninitialize() { CoUninitialize(); }
LPVOID CoTaskMemAlloc(SIZE_T cb) { return malloc(cb ? cb : 1); }
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) { return realloc(pv, cb ? cb : 1); }
void CoTaskMemFree(LPVOID pv) { free(pv); }
