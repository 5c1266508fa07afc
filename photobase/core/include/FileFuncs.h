// File, media and small helper functions of the photo database library,
// and the server-side administration functions over a connection.
#pragma once
#include <afxdb.h>

#include "FieldInfo.h"

PHOTOBASE_API int FindFileOnMedia(CString& volume, unsigned serial, int driveType, CString& path, int check);
PHOTOBASE_API CString& ReplaceDrive(CString& out, const char* root, const char* path);
PHOTOBASE_API int DeleteFilePath(const char* path);
PHOTOBASE_API int HasFreeSpaceFor(const char* target, const char* source);
// The cluster size and the free clusters of the drive a target path lies
// on, as HasFreeSpaceFor counts them; 0 when the drive does not say.
PHOTOBASE_API int FreeClustersFor(const char* target, unsigned long long& clusterBytes, long long& freeClusters);
PHOTOBASE_API int CopyFileChkSpace(const char* source, const char* target, int failIfExists);
// The message CopyFileChkSpace shows when the target drive lacks the room,
// naming the disk of the target when one is given. CopyFileChkSpace leaves
// ERROR_DISK_FULL as the last error then.
PHOTOBASE_API void ShowNoFreeSpaceMessage(const char* target = NULL);
PHOTOBASE_API char* MbsTok(char* text, const char* delimiters);
PHOTOBASE_API int IsGifFile(const char* path);
PHOTOBASE_API int DeleteDirTree(const char* folder);
PHOTOBASE_API CString FormatKBSize(double kilobytes);
PHOTOBASE_API int AskAlbumFlagUpdate();

// Logins, users and rights of the database.
PHOTOBASE_API void ListSqlLogins(CDatabase* db, CStringArray& logins);
PHOTOBASE_API short AddSqlLogin(CDatabase* db, const char* login, const char* password);
PHOTOBASE_API short DropSqlLogin(CDatabase* db, const char* login);
PHOTOBASE_API short GrantTablePermissions(CDatabase* db, const char* table, const char* user, int rights);
PHOTOBASE_API int GetTablePermissions(CDatabase* db, const char* table, const char* login);
PHOTOBASE_API short GetDataFolderFromDB(CDatabase* db, CString& path);
PHOTOBASE_API void GetDefaultDomain(CDatabase* db, CString& domain);
PHOTOBASE_API void ListNtDbUsers(CDatabase* db, CStringArray& names);
PHOTOBASE_API short GrantWindowsLogin(CDatabase* db);
PHOTOBASE_API LONG RegSetClientAlias(const char* name, const char* value);
PHOTOBASE_API int ConfigDsnTrusted(const char* dsn, const char* server, int trusted);
PHOTOBASE_API LONG RegIsTrustedDsn();
