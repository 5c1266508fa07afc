// System and user information, version answers and UUIDs.
#pragma once
#include "win/types.h"
#include <string>

#define UNLEN 256
#define MAX_COMPUTERNAME_LENGTH 15
// Name of the logged-on user (code page 932). Sizes include the NUL;
// ERROR_INSUFFICIENT_BUFFER with the needed size when the buffer is short.
BOOL GetUserName(LPSTR lpBuffer, LPDWORD pcbBuffer);
// The host name (without domain), upper case as Windows shows it, at most
// MAX_COMPUTERNAME_LENGTH characters; GetComputerNameEx gives the full forms.
BOOL GetComputerName(LPSTR lpBuffer, LPDWORD nSize);
typedef enum _COMPUTER_NAME_FORMAT {
  ComputerNameNetBIOS, ComputerNameDnsHostname, ComputerNameDnsDomain, ComputerNameDnsFullyQualified,
  ComputerNamePhysicalNetBIOS, ComputerNamePhysicalDnsHostname, ComputerNamePhysicalDnsDomain,
  ComputerNamePhysicalDnsFullyQualified, ComputerNameMax
} COMPUTER_NAME_FORMAT;
BOOL GetComputerNameEx(COMPUTER_NAME_FORMAT NameType, LPSTR lpBuffer, LPDWORD nSize);
#define GetUserNameA GetUserName
#define GetComputerNameA GetComputerName
#define GetComputerNameExA GetComputerNameEx

// Version: answered as a current Windows desktop (NT platform, 10.0, build
// 19045, workstation, no service pack).
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003
#define VER_SUITE_SMALLBUSINESS 0x00000001
#define VER_SUITE_ENTERPRISE 0x00000002
#define VER_SUITE_TERMINAL 0x00000010
#define VER_SUITE_SINGLEUSERTS 0x00000100
#define VER_SUITE_PERSONAL 0x00000200
typedef struct _OSVERSIONINFO {
  DWORD dwOSVersionInfoSize; DWORD dwMajorVersion; DWORD dwMinorVersion; DWORD dwBuildNumber;
  DWORD dwPlatformId; CHAR szCSDVersion[128];
} OSVERSIONINFO, *POSVERSIONINFO, *LPOSVERSIONINFO, OSVERSIONINFOA;
struct _OSVERSIONINFOEX {
  DWORD dwOSVersionInfoSize; DWORD dwMajorVersion; DWORD dwMinorVersion; DWORD dwBuildNumber;
  DWORD dwPlatformId; CHAR szCSDVersion[128]; WORD wServicePackMajor; WORD wServicePackMinor;
  WORD wSuiteMask; BYTE wProductType; BYTE wReserved;
};
typedef struct _OSVERSIONINFOEX OSVERSIONINFOEX, *POSVERSIONINFOEX, *LPOSVERSIONINFOEX, OSVERSIONINFOEXA;
// dwOSVersionInfoSize must be sizeof(OSVERSIONINFO) or sizeof(OSVERSIONINFOEX)
// (ERROR_INSUFFICIENT_BUFFER otherwise).
BOOL GetVersionEx(LPOSVERSIONINFO lpVersionInformation);
inline BOOL GetVersionEx(LPOSVERSIONINFOEX lpVersionInformation) { return GetVersionEx((LPOSVERSIONINFO)lpVersionInformation); }
DWORD GetVersion();  // 10.0, build in the high word, NT (high bit clear)
#define GetVersionExA GetVersionEx

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_INTEL_PENTIUM 586
#define PROCESSOR_AMD_X8664 8664
typedef struct _SYSTEM_INFO {
  union { DWORD dwOemId; struct { WORD wProcessorArchitecture; WORD wReserved; }; };
  DWORD dwPageSize; LPVOID lpMinimumApplicationAddress; LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask; DWORD dwNumberOfProcessors; DWORD dwProcessorType;
  DWORD dwAllocationGranularity; WORD wProcessorLevel; WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;
void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo);

// "Windows folder": $NX_WINDOWS_DIR, else the per-user folder
// $XDG_CONFIG_HOME/nxsuite/windows (default ~/.config/nxsuite/windows, created
// on demand); "System folder": the program folder. Both Windows-style.
UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);
UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize);
UINT GetSystemWindowsDirectory(LPSTR lpBuffer, UINT uSize);
#define GetWindowsDirectoryA GetWindowsDirectory
#define GetSystemDirectoryA GetSystemDirectory

// Locale: Japanese (0x0411) throughout.
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultUILanguage();
LCID GetThreadLocale();

// UUIDs (libuuid).
#define RPC_S_OK 0
#define RPC_S_UUID_LOCAL_ONLY 1824
#define RPC_S_INVALID_STRING_UUID 1705
typedef LONG RPC_STATUS;
typedef unsigned char* RPC_CSTR;
RPC_STATUS UuidCreate(UUID* Uuid);
RPC_STATUS UuidCreateSequential(UUID* Uuid);
RPC_STATUS UuidCreateNil(UUID* Uuid);
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (lower case), freed with RpcStringFree.
RPC_STATUS UuidToString(const UUID* Uuid, RPC_CSTR* StringUuid);
RPC_STATUS UuidFromString(RPC_CSTR StringUuid, UUID* Uuid);
RPC_STATUS RpcStringFree(RPC_CSTR* String);
int UuidCompare(const UUID* Uuid1, const UUID* Uuid2, RPC_STATUS* Status);
int UuidIsNil(const UUID* Uuid, RPC_STATUS* Status);
#define UuidToStringA UuidToString
#define UuidFromStringA UuidFromString
#define RpcStringFreeA RpcStringFree
HRESULT CoCreateGuid(GUID* pguid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case) into a UTF-16 buffer;
// returns the characters written including the NUL, 0 when cchMax is too small.
int StringFromGUID2(const GUID& rguid, LPWSTR lpsz, int cchMax);
inline bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         __builtin_memcmp(a.Data4, b.Data4, 8) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
#define IsEqualGUID(a, b) ((a) == (b))

// COM start-up: there are no COM servers here (the outside-library stand-ins
// are plain libraries), so these only keep the per-thread count that callers
// balance. CoInitialize answers S_OK the first time on a thread, S_FALSE after.
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_MULTITHREADED 0x0
#define COINIT_DISABLE_OLE1DDE 0x4
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();
HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();
LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

namespace win {
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case, with braces).
std::string GuidToString(const GUID& guid);
// Accepts the text with or without braces, any case.
bool GuidFromString(const char* text, GUID& guid);
}  // namespace win
