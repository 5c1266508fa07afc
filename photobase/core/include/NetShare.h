// Folder shares, the network connection of the data folder and folder
// rights.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "FieldInfo.h"

// Only pointers to it appear below, so this declaration is enough; code that creates one needs the
// full class.
class CDlgCancel;

PHOTOBASE_API int AddShare(const char* name, const char* folder);
PHOTOBASE_API int AddShareNt(const char* name, const char* folder);
PHOTOBASE_API int AddShare9x(const char* name, const char* folder);
PHOTOBASE_API int DelShare(const char* name);
PHOTOBASE_API int DelShareNt(const char* name);
PHOTOBASE_API int DelShare9x(const char* name);
// The names come back through the caller's array. This form and EnumNetworkComputers return
// nothing, so the return value cannot separate a failure from an empty list; the Nt and 9x forms
// do return an int.
PHOTOBASE_API void EnumShares(const char* server, CStringArray& names, CDlgCancel* cancel);
PHOTOBASE_API int EnumSharesNt(const char* server, CStringArray& names, CDlgCancel* cancel);
PHOTOBASE_API int EnumShares9x(const char* server, CStringArray& names, CDlgCancel* cancel);
PHOTOBASE_API void EnumNetworkComputers(CStringArray& names, CDlgCancel* cancel);
PHOTOBASE_API LONG RegAddLanManShare(const char* name, const char* folder);
PHOTOBASE_API LONG RegDelLanManShare(const char* name);
PHOTOBASE_API int SetFolderAclEveryone(const char* folder, int grant);
PHOTOBASE_API int SetFolderAclUsers(const char* folder, int grant);
PHOTOBASE_API int IsNtfsVolume(const char* path);
PHOTOBASE_API int ConnectDataFolder(const char* folder);
