// The resource runtime: every module (program or shared library) that has a
// resource script carries its compiled tables (rc/resdata.h) and registers
// them here when it is loaded. Resources are found by module handle, or,
// when the handle is null, along the resource chain: the current resource
// module, then the executable, then every other loaded module in load order.
#pragma once

#include "win/types.h"
#include "rc/resdata.h"

namespace rc {

// Called by the compiler's generated code at static initialisation and when
// the module is unloaded. The module's handle is the one of the executable
// or shared library that contains the table.
void RegisterModule(const Module* module);
void UnregisterModule(const Module* module);

// The handle of the module that contains the given address.
HINSTANCE ModuleOf(const void* address);

// The calling module's own handle. Every module with a resource script gets
// its own definition (generated with the script), so a library can make
// itself the current resource module: AfxSetResourceHandle(rc::ThisModule()).
__attribute__((visibility("hidden"))) HINSTANCE ThisModule();

// The registered table of a module, or null.
const Module* FindModule(HINSTANCE instance);

// Looks a resource up. type and name are ordinals (MAKEINTRESOURCE) or
// names (compared without regard to case; "#123" means ordinal 123).
// language 0 takes the best match (Japanese, then neutral, then any).
// A null instance searches the resource chain.
const Entry* FindEntry(HINSTANCE instance, LPCSTR type, LPCSTR name, WORD language = 0);
// As FindEntry, and tells which module it came from.
const Entry* FindEntryInChain(LPCSTR type, LPCSTR name, HINSTANCE* found);

// Typed accessors. A null instance searches the resource chain.
const DialogTemplate* FindDialog(HINSTANCE instance, LPCSTR name);
const MenuTemplate* FindMenu(HINSTANCE instance, LPCSTR name);
const AccelTable* FindAccel(HINSTANCE instance, LPCSTR name);
const ToolbarTemplate* FindToolbar(HINSTANCE instance, LPCSTR name);
const DlgInitTable* FindDlgInit(HINSTANCE instance, LPCSTR name);
const VersionInfo* FindVersion(HINSTANCE instance);
// A string of a string table (CP932), or null.
const char* FindString(HINSTANCE instance, UINT id);
// Raw bytes: a packed DIB (BITMAPINFOHEADER, colours, bits) for bitmaps,
// the whole .ico/.cur file for icons and cursors, the data of custom types.
bool FindBitmapBytes(HINSTANCE instance, LPCSTR name, const BYTE** data, DWORD* size);
bool FindIcon(HINSTANCE instance, LPCSTR name, const BYTE** data, DWORD* size);
bool FindCursor(HINSTANCE instance, LPCSTR name, const BYTE** data, DWORD* size);
bool FindRawData(HINSTANCE instance, LPCSTR type, LPCSTR name, const BYTE** data, DWORD* size);

}  // namespace rc

// ---- Win32 resource functions --------------------------------------------

typedef BOOL (CALLBACK* ENUMRESNAMEPROCA)(HMODULE hModule, LPCSTR lpType, LPSTR lpName, LONG_PTR lParam);
typedef ENUMRESNAMEPROCA ENUMRESNAMEPROC;

// A null module means the executable. LoadResource/LockResource give the
// table of rc/resdata.h for typed resources and the bytes for the others;
// strings are kept one by one, so an RT_STRING block (name (id >> 4) + 1)
// is found but locks to the first string of the block that exists.
HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HRSRC FindResourceEx(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);
BOOL EnumResourceNames(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROC lpEnumFunc, LONG_PTR lParam);
// Copies string table entry uID (CP932) of the module (null: the executable)
// into lpBuffer, never splitting a
// double-byte character; returns the number of bytes copied, 0 if absent.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
#define LoadStringA LoadString
#define FindResourceA FindResource
#define FindResourceExA FindResourceEx
#define EnumResourceNamesA EnumResourceNames

// ---- The resource chain ----------------------------------------------------
#ifndef AFX_RESOURCE_CHAIN_DECLARED
#define AFX_RESOURCE_CHAIN_DECLARED

HINSTANCE AfxGetInstanceHandle();            // the executable
HINSTANCE AfxGetResourceHandle();            // current resource module (default: the executable)
void AfxSetResourceHandle(HINSTANCE hInstResource);
// The module that holds the resource: the current resource module, then the
// executable, then the other modules in load order; the current resource
// module when none has it.
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);
#endif

namespace rc {
// Makes a module the current resource module for a scope: a library that
// shows its own windows or loads its own texts does so in one.
class ModuleScope {
 public:
  explicit ModuleScope(HINSTANCE module) : m_old(AfxGetResourceHandle()) { AfxSetResourceHandle(module); }
  ~ModuleScope() { AfxSetResourceHandle(m_old); }
  ModuleScope(const ModuleScope&) = delete;
  ModuleScope& operator=(const ModuleScope&) = delete;

 private:
  HINSTANCE m_old;
};
}  // namespace rc

// ---- Version information -------------------------------------------------

typedef struct tagVS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

// A module is named by its path or file name ("C:\\...\\PhotoDesk.exe",
// "common.dll", "libcommon.so"); its version block comes from the module's
// table when it is loaded, otherwise from the version table the build writes
// into the program folder.
DWORD GetFileVersionInfoSize(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfo(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// lpSubBlock: "\\", "\\VarFileInfo\\Translation",
// "\\StringFileInfo\\041104b0\\FileVersion".
BOOL VerQueryValue(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
#define GetFileVersionInfoSizeA GetFileVersionInfoSize
#define GetFileVersionInfoA GetFileVersionInfo
#define VerQueryValueA VerQueryValue
