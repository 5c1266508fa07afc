// Registry layout of the photo database (current data source, data folders
// per data source) and the naming of new data files in the data folder.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "FieldInfo.h"

#define PB_ROOT_KEY "Software/Zelk Arden Inc./NxOstrel/"
#define PB_DB_KEY "Software/Zelk Arden Inc./NxOstrel/ＤＢ/"

PHOTOBASE_API LONG RegGetODBCINFODsn(CString& out);
PHOTOBASE_API LONG RegGetODBCINFOServer(CString& out);
PHOTOBASE_API LONG RegGetCurDsn(CString& out);
PHOTOBASE_API LONG RegSetCurDsn(CString& name);
PHOTOBASE_API LONG RegGetAppDsn(CString& out, const char* appKey);
PHOTOBASE_API LONG RegGetDir(CString& name);
PHOTOBASE_API LONG RegGetAppDir(CString& name, const char* appKey);
PHOTOBASE_API LONG RegSetDir(CString& name, CString& folder);
PHOTOBASE_API LONG RegGetKeys(CString& name);
PHOTOBASE_API LONG RegSetKeys(CString& name, CString& value);
PHOTOBASE_API LONG RegEnumDirs(CStringArray& names);
PHOTOBASE_API LONG RegSetDataFolder(CString& dsn, const char* folder);
PHOTOBASE_API LONG RegGetPicDir(CString& out);
PHOTOBASE_API LONG RegSetMasterFlag(int value);
PHOTOBASE_API LONG RegGetDsnServer(CString& out);
PHOTOBASE_API LONG RegGetMdbPath(CString& out);
PHOTOBASE_API LONG RegGetDsnMdbPath(const char* dsn, CString& out);

// While an object of this class lives, the settings read through these
// functions on this thread are read once and then remembered, and data
// folders made or found by the file naming are not looked for again: a
// transfer names and expands a path per row, and every settings read is a
// transaction of the settings store. Writes through these functions drop
// what was remembered. Scopes nest.
class PHOTOBASE_API CRegReadScope {
public:
    CRegReadScope();
    ~CRegReadScope();
    CRegReadScope(const CRegReadScope&) = delete;
    CRegReadScope& operator=(const CRegReadScope&) = delete;
};

// The volume serial and drive type of a file's drive (GetDiskVol); within a
// CRegReadScope the answer for a folder is remembered, so that the files a
// transfer writes into one folder do not each read the mount table.
PHOTOBASE_API int ScopedDiskVol(const char* path, DWORD& serial, UINT& driveType);

// Five base-36 digits of the record number (taken as unsigned).
PHOTOBASE_API CString MakeRecordCode(int record);
PHOTOBASE_API int MakeAlbFileName(CString& path, CString& dataFolder, char* extension, int record);
PHOTOBASE_API int MakePicFileName(CString& path, CString& dataFolder, char* extension, int record);
PHOTOBASE_API int MakeDraFileName(CString& path, CString& dataFolder, char* extension, int record);
PHOTOBASE_API void AddLetterSuffix(char* path);
