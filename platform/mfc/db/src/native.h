// The SQLite connection under a connection of the SQLite driver. Results
// of the local engine are read through SQLite's own interface on that same
// connection (same transaction, locks and busy wait), which spares the
// driver's copies of every value; everything else still goes through ODBC.
#pragma once
#include "dbms/sqlinc.h"

struct sqlite3;

namespace native {

// Call around connecting a handle: collects the SQLite connection the
// driver opens on this thread meanwhile.
void BeginCapture();
// Ends the collection; returns the connection when exactly one was opened.
sqlite3* EndCapture();

void Remember(SQLHDBC dbc, sqlite3* db);
void Forget(SQLHDBC dbc);
// The SQLite connection of an ODBC connection, null when there is none or
// native reading is switched off.
sqlite3* For(SQLHDBC dbc);

// Native reading is on unless SUITE_SQLITE_ODBC_ROWS is set; tests switch
// it to compare both ways of reading the same result.
void SetEnabled(bool on);
bool Enabled();

}  // namespace native
