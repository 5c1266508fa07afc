// The registry: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each hive one SQLite
// database (HKEY_CLASSES_ROOT is HKLM\Software\Classes, HKEY_CURRENT_CONFIG is
// HKLM\System\CurrentControlSet\Hardware Profiles\Current, HKEY_USERS opens
// the current user's hive):
//   HKCU: $XDG_CONFIG_HOME/nxsuite/registry/HKCU.db (default ~/.config/...),
//         folder mode 0700, file mode 0600 (passwords may be stored per user).
//   HKLM: $NX_SYSTEM_CONFIG_DIR/registry/HKLM.db; without that variable
//         /var/lib/nxsuite/registry/HKLM.db when that folder can be written,
//         else the per-user fallback $XDG_CONFIG_HOME/nxsuite/registry/HKLM.db.
// Each call is one transaction (busy timeout 10 s), so several processes may
// use a hive at once. Key and value names are compared without regard to case
// and keep the case they were created with; "\" separates key names.
// Error codes are the Win32 ones: ERROR_FILE_NOT_FOUND (2) for a missing key
// or value, ERROR_MORE_DATA (234) when a buffer is too small (the needed size
// is returned), ERROR_NO_MORE_ITEMS (259) at the end of an enumeration,
// ERROR_ACCESS_DENIED (5) when RegDeleteKey is asked to delete a key that has
// subkeys, ERROR_KEY_DELETED (1018) on a handle whose key was deleted,
// ERROR_INVALID_HANDLE (6) on a bad handle, ERROR_CANTOPEN/CANTREAD/CANTWRITE
// (1011/1012/1013) when the store cannot be used, ERROR_REGISTRY_CORRUPT (1015)
// when the store is damaged.
#pragma once
#include "win/types.h"
#include "win/fileapi.h"
#include <string>

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)((LONG)0x80000005))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11

#define REG_OPTION_RESERVED 0x00000000
#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

typedef DWORD REGSAM;

LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                    LPDWORD lpdwDisposition);
LONG RegCloseKey(HKEY hKey);
LONG RegFlushKey(HKEY hKey);
// Deletes the key and its values; ERROR_ACCESS_DENIED when it has subkeys.
LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);
// Deletes the key with everything under it (lpSubKey NULL: what is under hKey).
LONG RegDeleteTree(HKEY hKey, LPCSTR lpSubKey);
LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData);
// Win 3.1 forms: the default (unnamed) REG_SZ value of a subkey.
LONG RegQueryValue(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData);
LONG RegSetValue(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData);
LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                  LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     PFILETIME lpftLastWriteTime);

#define RegOpenKeyA RegOpenKey
#define RegOpenKeyExA RegOpenKeyEx
#define RegCreateKeyA RegCreateKey
#define RegCreateKeyExA RegCreateKeyEx
#define RegDeleteKeyA RegDeleteKey
#define RegDeleteValueA RegDeleteValue
#define RegQueryValueExA RegQueryValueEx
#define RegSetValueExA RegSetValueEx
#define RegQueryValueA RegQueryValue
#define RegSetValueA RegSetValue
#define RegEnumKeyA RegEnumKey
#define RegEnumKeyExA RegEnumKeyEx
#define RegEnumValueA RegEnumValue
#define RegQueryInfoKeyA RegQueryInfoKey

namespace win {
// The Linux path of a hive's database file (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE).
std::string RegistryHivePath(HKEY hive);
// Forgets open database connections (after tests changed the environment).
void ResetRegistryStore();
}  // namespace win
