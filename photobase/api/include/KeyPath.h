// Data folder keys: a stored path begins with a key between percent signs
// ("%Pic%picfld0001\PIC00001.JPG"); each workstation registers, per data
// source, the folder each key stands for.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "FieldInfo.h"

// Replaces every "%key%" of the path's key by the key's folder (ended by a
// backslash) registered for the current data source of the application key
// (NULL: this application). 1 when replaced, 0 when the path has no key or
// the key has no folder.
PHOTOBASE_API int ExpandKeyPath(CString& path, const char* appKey = NULL);
// The first non-empty text between two consecutive percent signs.
PHOTOBASE_API CString GetPathKeyName(const char* path);
// Replaces every occurrence of the photo data folder by its key; 1 when the
// folder was found.
PHOTOBASE_API int CollapseKeyPath(CString& path);

// Exported key functions. Those that fill a caller's buffer take its size
// and leave it untouched (answering 0) when the text does not fit.
// ChgKeyValue expands the buffer's key path in place: 1 when the text
// (changed or not) fits, else 0.
PHOTOBASE_API int ChgKeyValue(char* path, int size);
PHOTOBASE_API int GetKeysReg(CString& role);
PHOTOBASE_API int GetDirReg(CString& key);
PHOTOBASE_API int SetDirReg(CString& key, CString& folder);
PHOTOBASE_API int GetEnumKeysReg(CStringArray& keys);
PHOTOBASE_API int GetDBPath(char* buffer, int size);
PHOTOBASE_API int GetPicPath(char* path, int size);
PHOTOBASE_API int InitializeFolder();
