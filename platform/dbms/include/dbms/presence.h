// Whether a client session of the suite still runs, as every login can
// tell. A session's connection id (its server process number and login
// time) is what the suite writes into its user row and its record locks;
// the server's session list does not show other logins' sessions in full,
// so liveness is decided by the engine's own means (PostgreSQL: an
// advisory lock each session holds for its lifetime; SQLite: the session
// row of the file and its process).
#pragma once
#include "dbms/sqlinc.h"
#include <string>

namespace dbms {

// True while the session of that process number and login time runs. The
// asking connection's own session is live. Throws dbms::Error when the
// engine cannot be asked.
bool SessionAlive(SQLHDBC dbc, int spid, const std::string& loginTime);

}  // namespace dbms
