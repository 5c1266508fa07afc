// Business masters: imported from and exported to master CSV files,
// deleted, listed and named. An import reads the whole file first and
// replaces the master's categories and items in one transaction, so a file
// that is not a master file leaves the master as it was.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "FieldInfo.h"

class CWnd;

// The library's master file "体系DATA.CSV" of the current folder, else one
// the user chooses. 1 read, 0 not read or cancelled.
PHOTOBASE_API int InitializeMst(CWnd* parent, int master);
// A file the user chooses.
PHOTOBASE_API int ImportMst(CWnd* parent, int master);
// A new master of that name from a file of the program folder: 0 when the
// name exists (nothing imported), 1 for a new name without a file, else the
// import's result. Bound by name.
extern "C" PHOTOBASE_API int ImportMst(const char* name, const char* file);
// 1 written, 0 failed, 2 the user cancelled the file dialog.
PHOTOBASE_API int ExportMst(CWnd* parent, int master);
PHOTOBASE_API int DeleteMst(int master);
PHOTOBASE_API int IsExistMst(int master);
// On the exported functions' connection, which the caller holds.
PHOTOBASE_API int GetMasterName(CStringArray& names, CDWordArray& numbers);
PHOTOBASE_API int AddMasterName(const char* name);
PHOTOBASE_API int DelMasterName(const char* name);
// The largest value of a column of a table, 0 for an empty table, an
// unknown table or column, or on failure.
PHOTOBASE_API long GetMstCount(const char* column, const char* table);
