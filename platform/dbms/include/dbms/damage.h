// A damaged local database file: found when a connection opens (a quick
// check of the file's pages, once per process for a file that has not
// changed since) and when a statement fails with the engine's damage
// error. A connection found damaged refuses every further change, so
// nothing is written into a file that the engine itself no longer trusts.
#pragma once
#include "dbms/odbc.h"

#include <string>

namespace dbms {

// Whether a diagnostic is the engine's report of a damaged file
// ("database disk image is malformed", "file is not a database").
bool IsDamage(const Diag& d);

// The message that names the damaged file and points to the restore.
std::string DamageMessage(const std::string& file, const std::string& reason);

// The quick check of a SQLite connection; throws Error with DamageMessage
// when the file is damaged. Other engines pass.
void CheckIntact(SQLHDBC dbc);

// Marks a connection damaged after a failed statement and gives the
// diagnostic to report in place of the engine's: DamageMessage for the
// connection's file. A diagnostic that is not damage comes back unchanged.
Diag NoteFailure(SQLHDBC dbc, const Diag& d);

// Whether a connection was found damaged; Forget when it closes.
bool IsDamaged(SQLHDBC dbc);
void ForgetDamage(SQLHDBC dbc);

// Whether a statement changes data or schema (anything but a query).
bool IsChange(const std::string& sql);

}  // namespace dbms
