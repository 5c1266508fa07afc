// Loading libraries by name.
//
// LoadLibrary("Name"), ("Name.dll") or ("Name.DLL") loads lib<Name>.so from
// the program folder (the file name matched without regard to case); a name
// with a folder loads that file (".dll" replaced by ".so" with the "lib"
// prefix when the file itself does not exist). An HMODULE (== HINSTANCE) is
// the module's load address, so it is the same value however it was obtained
// (LoadLibrary, GetModuleHandle, win::ModuleFromAddress).
#pragma once
#include "win/types.h"
#include <string>

// FARPROC has no result type so that casting it to the real function type
// (as every caller does) draws no incompatible-cast warning.
typedef void(WINAPI* FARPROC)();
typedef FARPROC PROC;

HMODULE LoadLibrary(LPCSTR lpLibFileName);   // ERROR_MOD_NOT_FOUND
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
HMODULE LoadLibraryEx(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
BOOL FreeLibrary(HMODULE hLibModule);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);  // ERROR_PROC_NOT_FOUND
// NULL: the executable. Otherwise a library already loaded, by the same
// names LoadLibrary takes (no reference is added).
HMODULE GetModuleHandle(LPCSTR lpModuleName);
// The Windows-style path of the module's file ("C:\...\bin\libcommon.so");
// NULL = the executable. Truncates (ERROR_INSUFFICIENT_BUFFER) like Windows.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
#define LoadLibraryA LoadLibrary
#define LoadLibraryExA LoadLibraryEx
#define GetModuleHandleA GetModuleHandle
#define GetModuleFileNameA GetModuleFileName

#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOALIGNMENTFAULTEXCEPT 0x0004
#define SEM_NOOPENFILEERRORBOX 0x8000
UINT SetErrorMode(UINT uMode);  // remembered and returned, no other effect

namespace win {
// The module (executable or shared library) containing addr.
HMODULE ModuleFromAddress(const void* addr);
// Linux path (UTF-8) of a module's file; "" when unknown.
std::string ModulePath(HMODULE module);
}  // namespace win
