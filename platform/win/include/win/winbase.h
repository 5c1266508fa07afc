// Other kernel functions: arithmetic, debug output, profile (INI) files,
// version conditions and folder change notifications.
#pragma once
#include "win/types.h"

// (a * b) / c with the 64-bit intermediate, rounded half away from zero; -1
// when c is 0 or the result does not fit.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// Written to standard error when NX_DEBUG_OUTPUT is set, otherwise dropped.
void OutputDebugString(LPCSTR lpOutputString);
#define OutputDebugStringA OutputDebugString
BOOL IsDebuggerPresent();
void DebugBreak();

// Profile (INI) files, code page 932 text. A file name without a folder is
// taken from the Windows folder (GetWindowsDirectory), as on Windows. Section
// and key names are compared without regard to case. Writes replace the file
// through a new file renamed over the old one, and keep CR LF line ends.
// lpAppName NULL lists the section names, lpKeyName NULL the keys of a
// section ("a\0b\0\0"). Results that do not fit are cut and the return value
// is nSize - 1 (nSize - 2 for lists), as on Windows.
DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                              DWORD nSize, LPCSTR lpFileName);
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// lpKeyName NULL deletes the section, lpString NULL deletes the key.
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
// "key=value\0key=value\0\0"
DWORD GetPrivateProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
DWORD GetPrivateProfileSectionNames(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
// The application's own profile: "win.ini" in the Windows folder.
DWORD GetProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize);
UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
#define GetPrivateProfileStringA GetPrivateProfileString
#define GetPrivateProfileIntA GetPrivateProfileInt
#define WritePrivateProfileStringA WritePrivateProfileString
#define GetPrivateProfileSectionA GetPrivateProfileSection
#define GetPrivateProfileSectionNamesA GetPrivateProfileSectionNames
#define GetProfileStringA GetProfileString
#define GetProfileIntA GetProfileInt
#define WriteProfileStringA WriteProfileString

// Version conditions, answered for the version GetVersionEx reports.
#define VER_MINORVERSION 0x0000001
#define VER_MAJORVERSION 0x0000002
#define VER_BUILDNUMBER 0x0000004
#define VER_PLATFORMID 0x0000008
#define VER_SERVICEPACKMINOR 0x0000010
#define VER_SERVICEPACKMAJOR 0x0000020
#define VER_SUITENAME 0x0000040
#define VER_PRODUCT_TYPE 0x0000080
#define VER_EQUAL 1
#define VER_GREATER 2
#define VER_GREATER_EQUAL 3
#define VER_LESS 4
#define VER_LESS_EQUAL 5
#define VER_AND 6
#define VER_OR 7
#define ERROR_OLD_WIN_VERSION 1150L
ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition);
struct _OSVERSIONINFOEX;
BOOL VerifyVersionInfo(struct _OSVERSIONINFOEX* lpVersionInformation, DWORD dwTypeMask, ULONGLONG dwlConditionMask);
#define VerifyVersionInfoA VerifyVersionInfo
#define VER_SET_CONDITION(m, t, c) ((m) = VerSetConditionMask((m), (t), (c)))

// Folder change notifications (inotify): the handle is signalled when
// something in the folder changes; FindNextChangeNotification waits for the
// next change. bWatchSubtree also watches the folders that exist below it.
#define FILE_NOTIFY_CHANGE_FILE_NAME 0x00000001
#define FILE_NOTIFY_CHANGE_DIR_NAME 0x00000002
#define FILE_NOTIFY_CHANGE_ATTRIBUTES 0x00000004
#define FILE_NOTIFY_CHANGE_SIZE 0x00000008
#define FILE_NOTIFY_CHANGE_LAST_WRITE 0x00000010
#define FILE_NOTIFY_CHANGE_LAST_ACCESS 0x00000020
#define FILE_NOTIFY_CHANGE_CREATION 0x00000040
#define FILE_NOTIFY_CHANGE_SECURITY 0x00000100
HANDLE FindFirstChangeNotification(LPCSTR lpPathName, BOOL bWatchSubtree, DWORD dwNotifyFilter);
BOOL FindNextChangeNotification(HANDLE hChangeHandle);
BOOL FindCloseChangeNotification(HANDLE hChangeHandle);
#define FindFirstChangeNotificationA FindFirstChangeNotification
