// File and identifier helpers of the picture and drawing records: parts of
// file paths, volume labels of stored files, the data-folder test of stored
// paths, new identifiers, and statements that read a whole column.
#pragma once
#include <afxdb.h>

#include "dbms/odbc.h"

class CDBRecord;
class CRecset;

namespace rec {

// A statement's ODBC code that reports a failure (an UPDATE or DELETE that
// touched no row is none).
inline bool Failed(SQLRETURN rc) { return !SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA; }

// Parts of a file path: the name without folder and extension, the
// extension with its dot, the name with its extension, the folder with its
// trailing separator.
CString BaseName(const char* path);
CString ExtName(const char* path);
CString FileName(const char* path);
CString FolderOf(const char* path);
// The name of a file with its extension as the user knows it: a short alias
// that reached a name code page 932 cannot hold gives that name with the
// closest letters code page 932 has (win/displayname.h).
CString ShownName(const char* path);

// Volume labels "[serial][drive type]" of stored files.
CString MakeLabel(DWORD serial, UINT driveType);
BOOL ParseLabel(const char* label, DWORD& serial, int& driveType);

// Whether a file exists and can be opened for reading.
BOOL FileReadable(const char* path);
// Deletes a file by suite path; TRUE when it is gone.
BOOL RemoveFile(const char* path);

// Every value of the first column of a statement's result; FALSE when the
// statement failed.
BOOL QueryColumn(CDatabase* db, const CString& sql, const dbms::Params& params, CStringArray& out);

// Ends one use of a record, or closes a recordset, where a pending edit
// that cannot be written is the last thing that can go wrong: the error is
// dropped, the row stays as the database has it.
void SafeExit(CDBRecord* record);
void SafeRClose(CRecset& rs);
// Closes and deletes a record's own row at its last Exit.
void CloseRow(CDBRecord* record);

// Finds a file kept outside the data folders on its removable disk or
// CD-ROM ("[serial][drive type]" label, medium name), asking for the
// medium; FALSE when it is not found. Other files need no medium.
BOOL FindOnMedium(CString& path, const CString& label, CString media);

}  // namespace rec
