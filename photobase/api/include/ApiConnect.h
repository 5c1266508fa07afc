// The exported functions' own database connection: one per process, taken
// and dropped by reference, and while it is held the process's current
// connection for the record classes. The construction information library
// is bound while the connection is held.
#pragma once
#include <afxdb.h>

#include "FieldInfo.h"

// Takes one reference on the connection, opening it at the first one with
// the login of this workstation's client user. A failed open raises the
// database exception and takes no reference.
PHOTOBASE_API void DB3Init();
// Drops one reference; the last one closes the connection, ends the open
// construction and the current album, removes a temporary data source and
// unbinds the construction information library.
PHOTOBASE_API void DB3Exit();

// As DB3Init with a login of the caller's choice; null takes the client's.
// The login takes effect only for the first reference.
PHOTOBASE_API void AcquireApiDatabase(const char* login = NULL, const char* password = NULL);
PHOTOBASE_API void ReleaseApiDatabase();
// Opens a new connection on the current data source (or the temporary one,
// Algorithms of the connection) with that login; the caller closes and
// deletes it. Raises the database exception of a failed open.
PHOTOBASE_API CDatabase* OpenApiDatabase(const char* login, const char* password);

// The temporary data source "SERVERUTILTYDSN": this computer's server with
// the local account's own authentication, made current while it exists.
PHOTOBASE_API int AddSqlServerDsn(const char* name);
PHOTOBASE_API int IsSqlServerDsn(const char* name);
PHOTOBASE_API int RemoveSqlServerDsn(const char* name);

// The administrator login (a setting), for the login and rights functions.
PHOTOBASE_API BOOL GetApiAdminLogin(CString& login, CString& password);
