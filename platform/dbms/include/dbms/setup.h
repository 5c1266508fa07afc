// The set-up of a new user data source with a small dialog (what the ODBC
// installer's create-data-source wizard does on Windows): the driver
// (PostgreSQL or SQLite), the name, and the server and database or the
// database file.
#pragma once
#include <windows.h>

namespace dbms {

// Shows the dialog over the owner with the suggested name; TRUE when a data
// source was created.
BOOL SQLCreateDataSource(HWND owner, const char* suggestedName);

}  // namespace dbms
